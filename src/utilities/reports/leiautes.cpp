// The four report layouts (see leiautes.h). Each lists its sections in the layout's order, outer
// groups first; the places on the page are this program's own.
#include "utilities/reports/leiautes.h"

#include <algorithm>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "platform/db/valor.h"
#include "platform/erro.h"
#include "platform/formato_exibicao.h"

namespace ambrel {

using namespace relatorio;

namespace {

// Builds one section from its name, type, height and controls. The last argument changes meaning
// with the type: for a group header it is the field whose change starts a new group, for a group
// footer it is the name of the header it closes. For any other type it is dropped without notice,
// so passing it there has no effect.
Secao S(std::string nome, TipoSecao tipo, double altura, std::vector<Controle> controles,
        std::string quebraOuCabecalho = "")
{
    Secao s;
    s.nome = std::move(nome);
    s.tipo = tipo;
    s.altura = altura;
    s.controles = std::move(controles);
    // S("GroupHeader1", CabecalhoGrupo, ..., "CD_PROD") breaks on the field CD_PROD, while
    // S("GroupFooter1", RodapeGrupo, ..., "GroupHeader1") points back at that section. A footer
    // given a field name instead would name no header.
    if (tipo == TipoSecao::CabecalhoGrupo) s.quebra = quebraOuCabecalho;
    if (tipo == TipoSecao::RodapeGrupo) s.cabecalho = quebraOuCabecalho;
    return s;
}

// Draws a horizontal rule as text. The count is cut down to a whole number, so the rule never runs
// past its width: 190 / 0.9 = 211.1 gives 211 dashes, and 80 / 0.9 = 88.9 gives 88.
Controle Tracos(std::string nome, double x, double largura, double y = 0)
{
    // As many dashes as the width holds at 7 points (a dash is about 0,9 mm wide).
    Controle c = Rotulo(std::move(nome), std::string(static_cast<size_t>(largura / 0.9), '-'), x, largura, y);
    // The 0.9 divisor holds for this size alone; change one and the other must follow, or the rule
    // comes out too long or too short.
    c.tamanhoFonte = 7;
    return c;
}

// A number read from a value as the rules compare it; null or unreadable: none.
std::optional<Decimal> numero(const db::Valor& v)
{
    // A numeric value is taken as it is. A text goes first to deTexto and reaches the Brazilian
    // reader only when that fails, so a text both can read takes the first one's meaning. Any
    // other type gives none, and callers must test for that before comparing.
    if (v.numerico()) return v.decimal();
    if (v.tipo() == db::TipoValor::Texto) {
        if (auto d = Decimal::deTexto(v.texto())) return d;
        return Decimal::deTextoBr(v.texto());
    }
    return std::nullopt;
}

// True when the text holds "SEM" anywhere, whatever its case. It is a plain substring search, so a
// longer word with those letters inside also matches. Null is tested first, so its text is never
// asked for and the answer is false.
bool contemSem(const db::Valor& v)
{
    return !v.nulo() && db::maiusculasCi(v.texto()).find("SEM") != std::string::npos;
}

// Stock request: one group per PEDIOFILIAL, inside it one per product, and a Detail line for each
// lot. The title, customer and column headings sit in GroupHeader2 and the page header has no
// height, so the whole heading comes again with each request rather than with each page.
Leiaute leiauteEST107()
{
    Leiaute l;
    l.nome = "EST107";
    l.secoes.push_back(S("ReportHeader", TipoSecao::CabecalhoRelatorio, 0, {}));
    l.secoes.push_back(S("PageHeader", TipoSecao::CabecalhoPagina, 0, {}));
    // Two controls here have no text or field of their own: LBL_PAGINA and txt_Cd_Ped are filled
    // by GroupHeader2_Format, which finds them by name. Each column heading shares its x and width
    // with the field under it, for example Label81 and txtQT_IT at 92 and 18, so they must be
    // moved together.
    l.secoes.push_back(S("GroupHeader2", TipoSecao::CabecalhoGrupo, 34,
                         {Negrito(Rotulo("Label112", "Validade", 131, 18, 29)),
                          Negrito(Rotulo("LBL_TITULO", kTituloEST107, 0, 130, 0, 6), 11),
                          Tracos("Label59", 0, 190, 25),
                          Rotulo("LBL_NR_PED", "Solicitação:", 0, 22, 8),
                          Rotulo("LBL_DATA_EMIS", "Data Emissão:", 60, 22, 8),
                          Rotulo("Label63", "Cliente:........", 0, 22, 14),
                          Campo("txtNM_FANT", "NM_FANT", "", 34, 90, 14),
                          Negrito(Rotulo("Label76", "Código", 0, 16, 29)),
                          Negrito(Rotulo("Label77", "Descrição", 17, 50, 29)),
                          ADireita(Negrito(Rotulo("Label81", "Quant.", 92, 18, 29))),
                          Rotulo("LBL_DATA_IMP", "Data Impressão: 10/10/2001", 135, 55, 8),
                          Rotulo("LBL_PAGINA", "", 180, 10, 0),
                          Rotulo("Label109", "Pagina..:", 166, 14, 0),
                          Campo("txtCD_CLI", "CD_CLI", "0000", 23, 10, 14),
                          Negrito(Rotulo("Label110", "Marca", 68, 24, 29)),
                          Campo("txt_Cd_Ped", "", "", 23, 20, 8),
                          Campo("txtDT_EMI_PED", "DT_EMI_PED", "dd/mm/yyyy", 83, 25, 8),
                          Negrito(Rotulo("Label111", "Número lote", 113, 18, 29)),
                          Negrito(Rotulo("Label113", "Fabricação", 150, 19, 29)),
                          ADireita(Negrito(Rotulo("Label114", "Qtde produto", 171, 19, 29)))},
                         "PEDIOFILIAL"));
    l.secoes.push_back(
        S("GroupHeader1", TipoSecao::CabecalhoGrupo, 5,
          {Campo("txtCD_PROD", "CD_PROD", "000000", 0, 16), Campo("txtDS_PROD", "DS_PROD", "", 17, 50),
           Campo("txtDS_MC", "DS_MC", "", 68, 24), ADireita(Campo("txtQT_IT", "QT_IT", "#,##0.00", 92, 18))},
          "CD_PROD"));
    l.secoes.push_back(S("Detail", TipoSecao::Detalhe, 4.5,
                         {DadosDeProjeto("CN"), Campo("txtNR_LOTE", "NR_LOTE", "", 113, 18),
                          Campo("txtDT_VALID", "DT_VALID", "dd/mm/yyyy", 131, 18),
                          Campo("txtDT_FABR", "DT_FABR", "dd/mm/yyyy", 150, 19),
                          ADireita(Campo("txtQTDE_PROD", "QTDE_PROD", "", 171, 19))}));
    // Footers come innermost first, the reverse of the headers. These two print nothing, having no
    // height and no controls, but they pair each header with its close.
    l.secoes.push_back(S("GroupFooter1", TipoSecao::RodapeGrupo, 0, {}, "GroupHeader1"));
    l.secoes.push_back(S("GroupFooter2", TipoSecao::RodapeGrupo, 0, {}, "GroupHeader2"));
    l.secoes.push_back(
        S("PageFooter", TipoSecao::RodapePagina, 30,
          {Rotulo("Label97", "Solicite seu documento fiscal.", 0, 100, 0),
           Rotulo("Label94", "Sem efeito fiscal, impressão meramente controle de estoque.", 0, 120, 5),
           Rotulo("Label93", "Conferente:", 0, 20, 14), Tracos("Label105", 20, 80, 14),
           Tracos("Label107", 0, 190, 20),
           Rotulo("Label98", "Não poderá ser entregue ao cliente, como comprovante de entrega de mercadoria.",
                  0, 150, 24)}));
    l.secoes.push_back(S("ReportFooter", TipoSecao::RodapeRelatorio, 0, {}));
    return l;
}

// Accounting postings, grouped by branch, movement, operation and posting (CD_LANC). The posting
// itself prints in GroupHeader1, and Detail holds its cost-centre rows, so one posting can cover
// several rows of data.
Leiaute leiauteEST100()
{
    Leiaute l;
    l.nome = "EST100";
    // The rules on this page are 277 wide, which is this width less 20; a change of paper size
    // means changing them and the right-hand columns too.
    l.largura = 297; // landscape: twelve columns
    l.altura = 210;
    l.secoes.push_back(S("ReportHeader", TipoSecao::CabecalhoRelatorio, 0, {}));
    // "Conta Contábil" and "Red." appear twice: the pair at 0 and 12 is the credit account, the
    // pair at 42 and 54 the debit one, as Label48 and Label49 say one line above them.
    l.secoes.push_back(S(
        "PageHeader", TipoSecao::CabecalhoPagina, 22,
        {Negrito(Rotulo("Label9", kTituloEST100, 40, 200, 0, 6), 11), Rotulo("LBL_DATA", "", 255, 22, 0),
         Rotulo("Label12", "DATA:", 243, 12, 0), Tracos("Label36", 0, 277, 6.5),
         Tracos("Label40", 0, 277, 17), Negrito(Rotulo("Label3", "Histórico", 102, 58, 12)),
         Negrito(Rotulo("Label4", "Conta Contábil", 12, 28, 12)),
         Negrito(Rotulo("Label6", "Red.", 0, 12, 12)), Negrito(Rotulo("Label37", "Data Lancto", 82, 19, 12)),
         ADireita(Negrito(Rotulo("Label39", "Valor", 160, 24, 12))),
         Negrito(Rotulo("Label46", "Conta Contábil", 54, 28, 12)),
         Negrito(Rotulo("Label47", "Red.", 42, 12, 12)), Negrito(Rotulo("Label48", "Crédito", 12, 20, 8)),
         Negrito(Rotulo("Label49", "Débito", 54, 20, 8)),
         Negrito(Rotulo("Label50", "Origem conta", 188, 30, 12)),
         Negrito(Rotulo("Label51", "Tipo", 220, 20, 12)),
         Negrito(Rotulo("Label52", "Filial", 262, 15, 12))}));
    l.secoes.push_back(S("GRP_FILIAL", TipoSecao::CabecalhoGrupo, 6,
                         {Campo("txtCD_FILIAL_EXPORT", "CD_FILIAL_EXPORT", "00", 16, 10),
                          Negrito(Rotulo("Label41", "FILIAL.:", 0, 16))},
                         "CD_FILIAL_EXPORT"));
    l.secoes.push_back(S("GRP_MOVIMENTO", TipoSecao::CabecalhoGrupo, 6,
                         {Forma("Shape1", 0, 0.3, 277, 5), Campo("txtMOVIMENTO", "MOVIMENTO", "", 48, 120),
                          Negrito(Rotulo("Label43", "FORMA DE MOVIMENTAÇÃO:", 2, 46))},
                         "MOVIMENTO"));
    l.secoes.push_back(S("GRP_OPERACAO", TipoSecao::CabecalhoGrupo, 5,
                         {Campo("txtOPERACAO", "OPERACAO", "", 2, 150)}, "OPERACAO"));
    // Credit account in txtCD_CNT_RED and txtCD_CNT, debit account in Field2 and Field3. The two
    // alert shapes at the right edge also belong to this section, although Detail_Format is what
    // turns them on.
    l.secoes.push_back(
        S("GroupHeader1", TipoSecao::CabecalhoGrupo, 5,
          {Forma("shpAlerta2", 272, 0.5, 4, 3.5), Forma("shpAlerta", 267, 0.5, 4, 3.5),
           Campo("txtCD_CNT_RED", "CD_CNT_RED", "", 0, 12), Campo("txtCD_CNT", "CD_CNT", "", 12, 30),
           Campo("txtDT_MOV", "DT_MOV", "dd/mm/yy", 82, 18), Campo("txtHIST", "HIST", "", 102, 58),
           ADireita(Campo("txtVLR_LANC", "VLR_LANC", "standard", 160, 24)),
           Campo("txtTP_TRANSA", "TP_TRANSA", "", 220, 40), Campo("Field2", "CD_CNT_RED_DEBITO", "", 42, 12),
           Campo("Field3", "CD_CNT_DEBITO", "", 54, 30), Campo("txtORIG_CONTA", "ORIG_CONTA", "", 188, 14),
           Campo("txtCOD_CONTA", "COD_CONTA", "", 202, 18), Campo("txtCD_FILIAL", "CD_FILIAL", "", 262, 10)},
          "CD_LANC"));
    Controle rotuloCentro = Rotulo("Field4", "Centro custo..:", 102, 22);
    // The type has to be changed before the section is built below, since the control list takes a
    // copy; a change made afterwards would not reach the layout.
    rotuloCentro.tipo = TipoControle::Campo; // a field holding a fixed text
    l.secoes.push_back(S("Detail", TipoSecao::Detalhe, 4.5,
                         {DadosDeProjeto("CN"), Campo("txtCNT_CENTRO_CUSTO", "CNT_CENTRO_CUSTO", "", 82, 12),
                          ADireita(Campo("txtVLR_CENTRO_CUSTO", "VLR_CENTRO_CUSTO", "standard", 160, 24)),
                          rotuloCentro, Campo("txtDS_CENTRO_CUSTO", "DS_CENTRO_CUSTO", "", 124, 36)}));
    // The footer numbers do not follow the header numbers: GroupFooter3 closes GroupHeader1,
    // GroupFooter1 closes GRP_OPERACAO and GroupFooter2 closes GRP_MOVIMENTO. The last argument
    // makes the pairing, not the name.
    l.secoes.push_back(S("GroupFooter3", TipoSecao::RodapeGrupo, 0, {}, "GroupHeader1"));
    // Operation total, taking each posting once. A posting of 100,00 split over three cost centres
    // arrives as three rows that each carry 100,00; a plain sum over the rows would give 300,00.
    // Like rotuloCentro, it must be complete before it is copied into the section.
    Controle total = Total("txtVLR_LANC_Total", "VLR_LANC", "#,##0.00", "GRP_OPERACAO", 160, 24, 1);
    total.somaPorGrupo = "GroupHeader1"; // VLR_LANC repeats on each cost-centre row of its posting
    l.secoes.push_back(S("GroupFooter1", TipoSecao::RodapeGrupo, 7,
                         {Negrito(total), Negrito(Rotulo("Label44", "Total", 2, 12, 1)),
                          Rotulo("Label45", "===>", 14, 10, 1), Campo("Field1", "OPERACAO", "", 25, 120, 1),
                          Linha("Line1", 150, 0.5, 127)},
                         "GRP_OPERACAO"));
    l.secoes.push_back(S("GroupFooter2", TipoSecao::RodapeGrupo, 0, {}, "GRP_MOVIMENTO"));
    l.secoes.push_back(S("F_FILIAL", TipoSecao::RodapeGrupo, 4, {Tracos("Label42", 0, 277)}, "GRP_FILIAL"));
    l.secoes.push_back(S("PageFooter", TipoSecao::RodapePagina, 8,
                         {Rotulo("LBL_PAG", "", 250, 27, 3.5), Rotulo("PG004", "EST100", 0, 20, 3.5),
                          Tracos("Label17", 0, 277, 0)}));
    l.secoes.push_back(S("ReportFooter", TipoSecao::RodapeRelatorio, 0, {}));
    return l;
}

// Invoices and returns, one Detail line each, grouped by branch and then by operation. VLR_NF is
// totalled per operation in GroupFooter2; the branch footer is empty, so no branch total is
// printed.
Leiaute leiauteEST_114_01()
{
    Leiaute l;
    l.nome = "EST_114_01";
    l.secoes.push_back(S("ReportHeader", TipoSecao::CabecalhoRelatorio, 0, {}));
    l.secoes.push_back(S("PageHeader", TipoSecao::CabecalhoPagina, 20,
                         {Negrito(Rotulo("Label9", kTituloEST_114_01, 0, 170, 0, 6), 9),
                          ADireita(Rotulo("LBL_DATA", "", 165, 25, 4)), Tracos("Label59", 0, 190, 14),
                          Negrito(Rotulo("Label2", "Nota fiscal", 0, 20, 9)),
                          Negrito(Rotulo("Label3", "Data Nota", 22, 20, 9)),
                          ADireita(Negrito(Rotulo("Label4", "Valor", 80, 25, 9))),
                          Negrito(Rotulo("Label61", "Data devo", 44, 20, 9)),
                          ADireita(Negrito(Rotulo("Label64", "Valor venda", 110, 25, 9))),
                          Negrito(Rotulo("Label65", "Data contabil", 140, 25, 9))}));
    l.secoes.push_back(S("GroupHeader1", TipoSecao::CabecalhoGrupo, 6,
                         {Negrito(Rotulo("Label1", "Filial....:", 0, 18)),
                          Negrito(Campo("Field4", "cd_filial", "00", 18, 10))},
                         "CD_FILIAL"));
    l.secoes.push_back(S("GroupHeader2", TipoSecao::CabecalhoGrupo, 5,
                         {Campo("txtOPERACAO", "OPERACAO", "", 4, 150)}, "OPERACAO"));
    l.secoes.push_back(S("Detail", TipoSecao::Detalhe, 4.5,
                         {DadosDeProjeto("DataControl1"), Campo("txtNR_NF", "NR_NF", "000000", 0, 20),
                          Campo("txtDT_ENT", "DT_ENT", "dd/mm/yy", 22, 20),
                          Campo("txtDT_DEVO", "DT_DEVO", "dd/mm/yy", 44, 20),
                          ADireita(Campo("txtVLR_NF", "VLR_NF", "standard", 80, 25)),
                          ADireita(Campo("txtVLR_LIQ_VD", "VLR_LIQ_VD", "standard", 110, 25)),
                          Campo("txtDT_CONTABILIZAR", "DT_CONTABILIZAR", "dd/mm/yy", 140, 20)}));
    l.secoes.push_back(S("GroupFooter2", TipoSecao::RodapeGrupo, 6,
                         {Negrito(Total("Field5", "VLR_NF", "standard", "GroupHeader2", 80, 25, 0.5)),
                          Negrito(Rotulo("Label62", "Total operação", 44, 30, 0.5))},
                         "GroupHeader2"));
    l.secoes.push_back(S("GroupFooter1", TipoSecao::RodapeGrupo, 0, {}, "GroupHeader1"));
    l.secoes.push_back(S("PageFooter", TipoSecao::RodapePagina, 8,
                         {Tracos("Label60", 0, 190, 0), Rotulo("LBL_PAG", "", 150, 20, 3.5),
                          Rotulo("Label63", "de", 171, 5, 3.5), Campo("Field6", "", "", 177, 13, 3.5)}));
    // Puts the page count in place of the Field6 entry just listed. It relies on PageFooter being
    // the last section pushed and Field6 the last control in it: a control added after Field6, or
    // a section pushed in between, would be overwritten instead. With LBL_PAG and "de" it reads as
    // page x of y.
    l.secoes.back().controles.back() = ContagemDePaginas("Field6", 177, 13, 3.5);
    l.secoes.push_back(S("ReportFooter", TipoSecao::RodapeRelatorio, 0, {}));
    return l;
}

// Movements per branch with debit, credit and balance. The amounts keep x at 95, 127 and 157 from
// the column headings through Detail, the branch totals and the report totals, so a column is
// moved in all four sections or its figures no longer line up.
Leiaute leiauteEST114()
{
    Leiaute l;
    l.nome = "EST114";
    l.secoes.push_back(S("ReportHeader", TipoSecao::CabecalhoRelatorio, 0, {}));
    l.secoes.push_back(S("PageHeader", TipoSecao::CabecalhoPagina, 20,
                         {Negrito(Rotulo("Label9", kTituloEST114, 0, 170, 0, 6), 9),
                          ADireita(Rotulo("LBL_DATA", "", 165, 25, 4)), Tracos("Label59", 0, 190, 14),
                          Negrito(Rotulo("Label2", "Dt. Mov.", 14, 16, 9)),
                          Negrito(Rotulo("Label3", "Movimento", 32, 60, 9)),
                          ADireita(Negrito(Rotulo("Label4", "Débito", 95, 30, 9))),
                          ADireita(Negrito(Rotulo("Label5", "Crédito", 127, 30, 9))),
                          ADireita(Negrito(Rotulo("Label6", "Saldo", 157, 30, 9)))}));
    l.secoes.push_back(S("GroupHeader1", TipoSecao::CabecalhoGrupo, 6,
                         {Negrito(Campo("Field4", "cd_filial", "00", 18, 10)),
                          Negrito(Rotulo("Label1", "Filial....:", 0, 18))},
                         "cd_filial"));
    // Shape1 is the mark at the right edge of a line. It starts hidden, and Detail_Format then
    // sets it for each row.
    l.secoes.push_back(
        S("Detail", TipoSecao::Detalhe, 4.5,
          {Oculto(Forma("Shape1", 188.5, 0.5, 1.5, 3.5)), Campo("txtds_mov", "ds_mov", "", 32, 60),
           ADireita(Campo("txtcredito", "credito", "standard", 127, 30)), DadosDeProjeto("DataControl1"),
           Campo("txtcd_filial", "cd_filial", "00", 0, 8), Campo("txtdt_mov", "dt_mov", "dd/mm/yy", 14, 16),
           ADireita(Campo("txtsaldo", "saldo", "standard", 157, 30)),
           ADireita(Campo("txtdebito", "debito", "standard", 95, 30))}));
    l.secoes.push_back(S("GroupFooter1", TipoSecao::RodapeGrupo, 7,
                         {Negrito(Rotulo("Label62", "TOTAL FILIAL:", 32, 40, 1)),
                          Negrito(Total("Field5", "debito", "standard", "GroupHeader1", 95, 30, 1)),
                          Negrito(Total("Field6", "credito", "standard", "GroupHeader1", 127, 30, 1)),
                          Negrito(Total("Field7", "saldo", "standard", "GroupHeader1", 157, 30, 1))},
                         "GroupHeader1"));
    l.secoes.push_back(S("PageFooter", TipoSecao::RodapePagina, 8,
                         {Tracos("Label60", 0, 190, 0), Rotulo("LBL_PAG", "", 150, 20, 3.5),
                          Rotulo("Label63", "de", 171, 5, 3.5), ContagemDePaginas("Field9", 177, 13, 3.5)}));
    l.secoes.push_back(S("ReportFooter", TipoSecao::RodapeRelatorio, 7,
                         {Negrito(Total("Field2", "debito", "standard", "", 95, 30, 1)),
                          Negrito(Total("Field3", "credito", "standard", "", 127, 30, 1)),
                          Negrito(Rotulo("Label61", "TOTAL......:", 32, 40, 1)),
                          Negrito(Total("Field8", "saldo", "standard", "", 157, 30, 1))}));
    return l;
}

} // namespace

// A number that is not negative gets an extra space where a minus sign would stand, so 3 gives
// "Página  3" with two spaces and -1 gives "Página -1" with one.
std::string TextoPagina(int pagina)
{
    return "Página " + std::string(pagina < 0 ? "" : " ") + std::to_string(pagina);
}

// Today's date as FormataDataSql gives it, cut to its first ten characters, which must read as
// day/month/year. Anything after them is ignored. A text that is no date raises error 13 instead
// of printing a wrong date.
std::string DataImpressao()
{
    const std::string texto = FormataDataSql(true);
    const auto d = DataHora::deTextoBr(texto.substr(0, 10));
    if (!d) throw ErroSistema(13, "Type mismatch: data do servidor ilegível (" + texto + ")");
    return d->formata("dd/mm/yyyy");
}

namespace {

// Has to run while the page footer is being formatted, because pageNumber() is read at that
// moment. The layout must have a control named LBL_PAG.
void PaginaNoRodape(Relatorio& r)
{
    r.controle("LBL_PAG").texto = TextoPagina(r.pageNumber());
}

void DataNoCabecalho(Relatorio& r)
{
    Controle& data = r.controle("LBL_DATA");
    // The date is asked for again at each page header, and an unreadable one raises its error from
    // here, in the middle of the run.
    data.texto = DataImpressao();
}

} // namespace

EST107::EST107() : Relatorio(leiauteEST107())
{
    // Unlike the other three constructors, this one binds the rows itself, to the global
    // recordset. Its handlers read that same recordset directly, so they depend on it standing at
    // the row being formatted, and nothing else may move it while the report runs.
    defineLinhas(&gRecordset);
    // The handlers capture this, so the report must stay at the same address once built; a copied
    // or moved object would still call the first one. The same holds for the other reports below.
    secao("GroupHeader2").aoFormatar = [this] { GroupHeader2_Format(); };
    secao("Detail").aoFormatar = [this] { Detail_Format(); };
}

void EST107::GroupHeader2_Format()
{
    // Page number padded to three digits, so page 7 shows as 007.
    controle("LBL_PAGINA").texto = FormataExibicao(pageNumber(), "000");
    // Past the last row there is no current record to read Cd_Ped from, so the order number then
    // keeps the text it already had.
    if (!gRecordset.eof()) {
        Controle& pedido = controle("txt_Cd_Ped");
        pedido.texto = FormataCampo(gRecordset["Cd_Ped"].valor(), "000000");
    }
}

// Prints a lot line only when its quantity is above zero. Zero, negative, null and unreadable
// quantities stay hidden, while the product line in GroupHeader1 is not affected.
void EST107::Detail_Format()
{
    Secao& d = secao("Detail");
    // Visibility stays on the section from one row to the next, so it is cleared first; otherwise
    // one printed lot would leave the following empty ones visible.
    d.visivel = false;
    const auto q = numero(gRecordset["QTDE_PROD"].valor());
    if (q && *q > Decimal()) d.visivel = true;
}

EST100::EST100() : Relatorio(leiauteEST100())
{
    secao("Detail").aoFormatar = [this] { Detail_Format(); };
    secao("GroupHeader1").aoFormatar = [this] { GroupHeader1_Format(); };
    secao("PageFooter").aoFormatar = [this] { PageFooter_Format(); };
    secao("PageHeader").aoFormatar = [this] { PageHeader_Format(); };
}

// Resets what the previous posting left behind: its cost-centre line and both alerts start hidden,
// and Detail_Format turns on what the new rows call for.
void EST100::GroupHeader1_Format()
{
    secao("Detail").visivel = false;
    controle("shpAlerta2").visivel = false;
    controle("shpAlerta").visivel = false;
}

// Decides per cost-centre row what is shown. The line itself needs a value above zero. With a
// value of 50 the line appears; with 0 it stays hidden, and shpAlerta2 may appear instead.
void EST100::Detail_Format()
{
    secao("Detail").visivel = false;
    controle("shpAlerta").visivel = false;
    controle("shpAlerta2").visivel = false;
    // Reads the control's value, not its displayed text, so the comparison does not depend on the
    // "standard" format or its rounding.
    const auto valor = numero(controle("txtVLR_CENTRO_CUSTO").valor);
    if (valor && *valor > Decimal()) secao("Detail").visivel = true;
    // First alert: either the credit account (txtCD_CNT) or the debit account (Field3) contains
    // "SEM". It does not depend on the cost-centre value.
    if (contemSem(controle("txtCD_CNT").valor) || contemSem(controle("Field3").valor))
        controle("shpAlerta").visivel = true;
    const auto centro = numero(controle("txtCNT_CENTRO_CUSTO").valor);
    // Second alert: the value is exactly zero and the cost centre is the number 1. Both must be
    // readable, so a null value raises no alert even though its line is hidden as well.
    if (valor && valor->zero() && centro && *centro == Decimal::deUnidades(1, 0))
        controle("shpAlerta2").visivel = true;
}

void EST100::PageFooter_Format()
{
    PaginaNoRodape(*this);
}

void EST100::PageHeader_Format()
{
    DataNoCabecalho(*this);
}

EST_114_01::EST_114_01() : Relatorio(leiauteEST_114_01())
{
    secao("PageFooter").aoFormatar = [this] { PageFooter_Format(); };
    secao("PageHeader").aoFormatar = [this] { PageHeader_Format(); };
}

void EST_114_01::PageFooter_Format()
{
    PaginaNoRodape(*this);
}

void EST_114_01::PageHeader_Format()
{
    DataNoCabecalho(*this);
}

EST114::EST114() : Relatorio(leiauteEST114())
{
    secao("Detail").aoFormatar = [this] { Detail_Format(); };
    secao("PageFooter").aoFormatar = [this] { PageFooter_Format(); };
}

// Rows with a balance other than zero, negative ones included, are set in bold and get the mark at
// the right edge.
void EST114::Detail_Format()
{
    Controle& saldo = controle("txtsaldo");
    // Tests the text as displayed, so rounding counts: a balance of 0,004 shows as 0,00 in the
    // "standard" format and is treated as zero. The text has a decimal comma, hence the Brazilian
    // reader.
    auto valor = Decimal::deTextoBr(saldo.texto);
    // A balance that does not read as a number stops the report with error 13 rather than passing
    // as zero.
    if (!valor) throw ErroSistema(13, "Type mismatch: saldo \"" + saldo.texto + "\" não é um número");
    const bool marca = !valor->zero();
    // Bold is set to true or false on every row, since a control keeps the last setting. Field4
    // belongs to GroupHeader1, not to this section, so the branch code changes along with the
    // rows.
    for (const char* nome : {"Field4", "txtds_mov", "txtdt_mov", "txtcredito", "txtdebito", "txtsaldo"})
        controle(nome).negrito = marca;
    controle("Shape1").visivel = marca;
}

void EST114::PageFooter_Format()
{
    PaginaNoRodape(*this);
}

// The codes and titles of the layouts, built on the first call and kept until the program ends, so
// the reference may be held. Each code must also be known to CriaLeiaute: a new layout needs an
// entry in both.
const std::vector<LeiauteRelatorio>& LeiautesRelatorio()
{
    static const std::vector<LeiauteRelatorio> r{{"EST107", kTituloEST107},
                                                 {"EST100", kTituloEST100},
                                                 {"EST_114_01", kTituloEST_114_01},
                                                 {"EST114", kTituloEST114}};
    return r;
}

// Makes a new report on each call and hands it to the caller, who owns it. The code must match
// exactly, case and underscores included; any other gives null, which the caller has to test
// before use.
std::unique_ptr<Relatorio> CriaLeiaute(const std::string& codigo)
{
    if (codigo == "EST107") return std::make_unique<EST107>();
    if (codigo == "EST100") return std::make_unique<EST100>();
    if (codigo == "EST_114_01") return std::make_unique<EST_114_01>();
    if (codigo == "EST114") return std::make_unique<EST114>();
    return nullptr;
}

} // namespace ambrel
