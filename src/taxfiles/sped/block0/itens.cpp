// SPED item register 0200: the item-list statement, the row-to-line mapping and the writer loop that
// hands each item to its child registers.
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/percorre_registros.h"

#include "taxfiles/sped/block0/filtros_sql.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/itens_filhos.h"
#include "taxfiles/sped/block0/unidades.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/blockK/bloco_k.h"

#include <algorithm>
#include <cctype>

namespace ambrel::fiscal {

namespace {

constexpr int kErroUsoInterno = 5;
constexpr int kErroTipo = 13;

// Sources of the item list, in the order of the union; a product's rows are read in this order, so
// the first source that names a product decides its 0200 line.
enum Origem : int {
    kEntradaEletronica = 1,
    kEntradaPapel,
    kRsC185,
    kRsC181,
    kRsC186,
    kRsH010,
    kExportEntrada,
    kExportSaida,
    kExportDifal,
    kSaidaPr,
    kPdv,
    kInventario,
    kBlocoK,
    kSaidaDifal,
    kEntradaDareMg,
    kSaidaC170,
};

DataHora dataDoTexto(std::string_view texto, std::string_view controle)
{
    std::optional<DataHora> d = DataHora::deTextoBr(texto);
    if (!d)
        throw ErroSistema(kErroTipo,
                          "Data inválida em " + std::string(controle) + ": \"" + std::string(texto) + "\"",
                          "GeraReg_Sped_0200_Produtos");
    return *d;
}

// The reference dates of the item list's stock sources.
struct DatasInventario {
    std::optional<std::string> mesRs, dataRs;
    std::optional<std::string> mesInventario, dataInventario;
    std::optional<std::string> mesBlocoK, dataBlocoK;
};

bool incluiRs(const ContextoGeracao& g, int16_t FlagExport)
{
    return FlagExport == 0 && g.mFilialNaoOptanteRotRS == 1;
}
bool incluiInventario(const OpcoesGeracao& o)
{
    return o.CHK_INVENT || o.CHK_INVENTARIO_TRIB;
}

DatasInventario calculaDatas(const ContextoGeracao& g, const OpcoesGeracao& o, int16_t FlagExport)
{
    DatasInventario d;
    if (incluiRs(g, FlagExport)) {
        DataHora anterior = dataDoTexto(o.MSK_DT2, "MSK_DT2").primeiroDiaMes().maisMeses(-1).ultimoDiaMes();
        d.mesRs = std::to_string(anterior.mes);
        d.dataRs = anterior.textoBr();
    }
    if (incluiInventario(o)) {
        // "mm/yyyy": the last day of that month, in that year.
        DataHora mes = dataDoTexto(o.MSK_DT_INVENT, "MSK_DT_INVENT");
        d.mesInventario = mes.formata("mm");
        d.dataInventario = mes.ultimoDiaMes().textoBr();
    }
    if (o.CHK_BLOCO_K) {
        // K200 is dated the period's final date (each branch's stock is read as EstoquesBlocoK says)
        DataHora fim = dataDoTexto(o.MSK_DT2, "MSK_DT2");
        d.mesBlocoK = fim.formata("mm");
        d.dataBlocoK = fim.textoBr();
    }
    return d;
}

} // namespace

std::string SecoesInventarioSql(const std::vector<long long>& codigos)
{
    if (codigos.empty())
        throw ErroSistema(kErroUsoInterno,
                          "Selecione ao menos uma seção do inventário para gerar o inventário ou o Bloco K.",
                          "GeraReg_Sped_0200_Produtos");
    return "(" + ListaCodigosSql(codigos) + ")";
}

namespace {

// The columns of one source, as SQL expressions.
struct Fonte {
    int origem = 0;
    std::string tpProd, cdProd, dsProd, barra, ncm, cest, aliquota, unidade;
    std::string empresa; // the source's company column, for the audit and bar code lookups
    std::string from;    // FROM and the joins, without the audit join
    std::string where;   // WHERE, without the keyword
    std::string auditoriaExtra;
};

std::string primeiroCodigoBarra(const std::string& empresa, const std::string& produto)
{
    return "ISNULL((SELECT TOP 1 EST_PROD_CD_BARRA.CD_BARRA FROM EST_PROD_CD_BARRA WHERE "
           "EST_PROD_CD_BARRA.CD_EMP = " +
           empresa + " AND EST_PROD_CD_BARRA.CD_PROD = " + produto +
           " ORDER BY EST_PROD_CD_BARRA.CD_BARRA), '')";
}

std::string selecao(const Fonte& f, const OpcoesGeracao& o)
{
    std::string s = "SELECT " + std::to_string(f.origem) + " AS ORIGEM, " + f.tpProd + " AS TP_PROD, " +
                    f.cdProd + " AS CD_PROD, " + f.dsProd + " AS DS_PROD, " + f.barra + " AS BARRA_PROD, " +
                    f.ncm + " AS COD_NCM, ISNULL(" + f.cest +
                    ", '') AS NR_CEST, ISNULL(EST_PROD_AUDIT.CD_EMP, 0) AS ALTERADO, ISNULL(" + f.aliquota +
                    ", 0) AS ALIQ_INTERNA_PROD, 0 AS APRES_QT_CP";
    s += ", " + f.unidade + " AS UN_MED";
    s += " FROM " + f.from + " LEFT JOIN EST_PROD_AUDIT ON EST_PROD_AUDIT.CD_EMP = " + f.empresa +
         " AND EST_PROD_AUDIT.CD_PROD = " + f.cdProd + " AND " +
         PeriodoSql("EST_PROD_AUDIT.DT_ULT_ATU", o) +
         " AND EST_PROD_AUDIT.DS_PROD_ANT <> EST_PROD_AUDIT.DS_PROD" + f.auditoriaExtra;
    s += " WHERE " + f.where;
    return s;
}

// The staging table of entry documents (E1, E2, X1).
Fonte fonteEntradas(int origem)
{
    Fonte f;
    f.origem = origem;
    f.tpProd = "TEMP.TP_PROD";
    f.cdProd = "TEMP.COD_ITEM";
    f.dsProd = "EST_PROD.DS_PROD";
    f.barra = primeiroCodigoBarra("TEMP.CD_EMP", "TEMP.COD_ITEM");
    f.ncm = "TEMP.COD_NCM";
    f.cest = "TEMP.NR_CEST";
    f.aliquota = "TEMP.ALIQ_INTERNA_PROD";
    f.unidade = "TEMP.UN_MED";
    f.empresa = "TEMP.CD_EMP";
    f.from =
        "#ENTRADAS_C100 TEMP INNER JOIN EST_PROD ON EST_PROD.CD_EMP = TEMP.CD_EMP AND EST_PROD.CD_PROD = "
        "TEMP.COD_ITEM";
    return f;
}

// A Rio Grande do Sul view with the branch's product record.
Fonte fonteRs(int origem, const std::string& view, const std::string& produto)
{
    Fonte f;
    f.origem = origem;
    f.tpProd = "EST_PROD_CPL.TP_PROD";
    f.cdProd = produto;
    f.dsProd = "EST_PROD.DS_PROD";
    f.barra = primeiroCodigoBarra("TEMP.CD_EMP", produto);
    f.ncm = "EST_PROD.NR_NCM";
    f.cest = "EST_PROD.NR_CEST";
    f.aliquota = "TEMP.ALIQ_INTERNA_PROD";
    f.unidade = "'UN'";
    f.empresa = "TEMP.CD_EMP";
    f.from =
        view +
        " TEMP INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = TEMP.CD_EMP AND EST_PROD_CPL.CD_FILIAL = "
        "TEMP.CD_FILIAL AND EST_PROD_CPL.CD_PROD = " +
        produto + " INNER JOIN EST_PROD ON EST_PROD.CD_EMP = TEMP.CD_EMP AND EST_PROD.CD_PROD = " + produto;
    return f;
}

// The branch of a source with its city, for the internal rate of the branch's state.
std::string filialComCidade(const std::string& empresa, const std::string& filial)
{
    return " LEFT JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = " + empresa +
           " AND PRC_FILIAL.CD_FILIAL = " + filial +
           " LEFT JOIN GLB_CID ON GLB_CID.CD_CID = PRC_FILIAL.CD_CID";
}

// The output-invoice view (X2, X3, PR, DIFAL).
Fonte fonteSaidas(int origem)
{
    Fonte f;
    f.origem = origem;
    f.tpProd = "TEMP.TP_PROD";
    f.cdProd = "TEMP.COD_ITEM";
    f.dsProd = "TEMP.DS_PROD";
    f.barra = "ISNULL(TEMP.COD_BARRA, '')";
    f.ncm = "TEMP.COD_NCM";
    f.cest = "TEMP.NR_CEST";
    f.aliquota = SqlAliquotaInterna("TEMP.CD_EMP", "TEMP.COD_ITEM", "GLB_CID.UF");
    f.unidade = "'UN'";
    f.empresa = "TEMP.CD_EMP";
    f.from = "V_SPED_EST_NF_SAI TEMP" + filialComCidade("TEMP.CD_EMP", "TEMP.CD_FILIAL");
    return f;
}

// The inventory rows of the ticked sections at a reference date (inventory and block K).
Fonte fonteInventario(int origem, const std::string& secoes, const std::string& dataRef)
{
    Fonte f;
    f.origem = origem;
    f.tpProd = "EST_PROD_CPL.TP_PROD";
    f.cdProd = "EST_PROD_INVENTARIO.CD_PROD";
    f.dsProd = "EST_PROD.DS_PROD COLLATE SQL_Latin1_General_CP1_CI_AS";
    f.barra = primeiroCodigoBarra("EST_PROD_INVENTARIO.CD_EMP", "EST_PROD_INVENTARIO.CD_PROD") +
              " COLLATE SQL_Latin1_General_CP1_CI_AS";
    f.ncm = "EST_PROD.NR_NCM COLLATE SQL_Latin1_General_CP1_CI_AS";
    f.cest = "EST_PROD.NR_CEST";
    f.aliquota =
        SqlAliquotaInterna("EST_PROD_INVENTARIO.CD_EMP", "EST_PROD_INVENTARIO.CD_PROD", "GLB_CID.UF");
    f.unidade = "'UN'";
    f.empresa = "EST_PROD_INVENTARIO.CD_EMP";
    f.from = "EST_PROD_INVENTARIO INNER JOIN EST_PROD ON EST_PROD.CD_EMP = EST_PROD_INVENTARIO.CD_EMP AND "
             "EST_PROD.CD_PROD = EST_PROD_INVENTARIO.CD_PROD"
             " INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = EST_PROD_INVENTARIO.CD_EMP AND "
             "EST_PROD_CPL.CD_FILIAL = EST_PROD_INVENTARIO.CD_FILIAL AND EST_PROD_CPL.CD_PROD = "
             "EST_PROD_INVENTARIO.CD_PROD"
             " INNER JOIN EST_PROD_EST_ARV_MERCADOLOGICA ON EST_PROD_EST_ARV_MERCADOLOGICA.CD_EMP = "
             "EST_PROD_INVENTARIO.CD_EMP AND EST_PROD_EST_ARV_MERCADOLOGICA.CD_PROD = "
             "EST_PROD_INVENTARIO.CD_PROD" +
             filialComCidade("EST_PROD_INVENTARIO.CD_EMP", "EST_PROD_INVENTARIO.CD_FILIAL");
    f.where = "EST_PROD_INVENTARIO.DT_REF = " + FormataDataSql(dataRef) +
              " AND EST_PROD_INVENTARIO.QT_EST > 0 AND EST_PROD_EST_ARV_MERCADOLOGICA.CD_ARV_MERC_LINHA IN " +
              secoes;
    return f;
}

std::string empresaFiliais(const std::string& prefixo, const std::string& filiais)
{
    return prefixo + ".CD_EMP = " + std::to_string(gCodEmpresa) + " AND " + prefixo + ".CD_FILIAL IN (" +
           filiais + ")";
}

ItemProduto0200 leItem(const db::Leitor& rs)
{
    ItemProduto0200 i;
    i.TP_PROD = rs["TP_PROD"].inteiroOu(-1);
    i.CD_PROD = rs["CD_PROD"].inteiroOu(0);
    if (!rs["DS_PROD"].nulo()) i.DS_PROD = rs["DS_PROD"].texto();
    if (!rs["BARRA_PROD"].nulo()) i.BARRA_PROD = rs["BARRA_PROD"].texto();
    if (!rs["COD_NCM"].nulo()) i.COD_NCM = rs["COD_NCM"].texto();
    i.NR_CEST = rs["NR_CEST"].textoOu("");
    i.ALTERADO = rs["ALTERADO"].inteiroOu(0);
    i.ALIQ_INTERNA_PROD = rs["ALIQ_INTERNA_PROD"].decimalOu(Decimal());
    if (!rs["UN_MED"].nulo()) i.UN_MED = rs["UN_MED"].texto();
    return i;
}

// The product query (below); `soInventario`: the inventory's items alone (the file without movement
// that carries an inventory).
std::string sql0200(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais, int16_t FlagExport,
                    int16_t Servico, bool existencia, bool soInventario = false);

// Runs the item list and calls `item` for each row with whether it starts a new item.
template <class F>
void percorreItens(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais, int16_t FlagExport,
                   int16_t Servico, F item, bool soInventario = false)
{
    CalculaInventario0200(g, o, FlagExport);
    long long anterior = 0;
    PercorreRegistros(g, "Produtos", sql0200(g, o, Filiais, FlagExport, Servico, false, soInventario),
                      [&](const db::Leitor& rs) {
                          ItemProduto0200 linha = leItem(rs);
                          bool novo = linha.CD_PROD != anterior;
                          item(linha, novo);
                          anterior = linha.CD_PROD;
                      });
}

} // namespace

std::string TipoItem0200(long long tpProd)
{
    switch (tpProd) {
    case 0:
        return "00";
    case 7:
        return "07";
    case 6:
        return "08";
    case 10:
        return "09";
    default:
        return "99";
    }
}

std::string Ncm0200(const std::optional<std::string>& ncm)
{
    if (!ncm) return {};
    std::string s = *ncm;
    std::erase_if(s, [](char c) { return c == ' ' || c == '.'; });
    // "00" (or all zeros) is what an invoice carries for a service, which has no NCM: nothing is written
    if (std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; })) return {};
    return Texto(s).cortado(8).str();
}

std::string Cest0200(std::string_view cest)
{
    std::string s = Apara(cest);
    if (s.empty()) return {};
    if (std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; })) return {};
    return formataCodigo(s, "0000000");
}

std::string Aliquota0200(const Decimal& aliquota, int16_t filialNaoOptanteRotRS)
{
    return filialNaoOptanteRotRS == 1 ? formataNumero(aliquota) : std::string();
}

Registro Linha0200(long long cdProd, const std::optional<std::string>& dsProd, const std::string& barra,
                   const std::string& unidade, long long tpProd, const std::optional<std::string>& ncm,
                   const Decimal& aliquota, std::string_view cest, std::string_view codVersao,
                   int16_t filialNaoOptanteRotRS)
{
    Registro r("0200");
    r.campo(std::to_string(cdProd))
        .campo(Texto(dsProd.value_or("")).cortado(100).aparado())
        .campo(barra)
        .campoVazio()
        .campo(unidade)
        .campo(TipoItem0200(tpProd))
        .campo(Ncm0200(ncm))
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campo(Aliquota0200(aliquota, filialNaoOptanteRotRS));
    if (numeroVersao(codVersao) > 10) r.campo(Cest0200(cest));
    return r;
}

Registro Registro0200(const ItemProduto0200& item, std::string_view codVersao, int16_t filialNaoOptanteRotRS)
{
    return Linha0200(item.CD_PROD, item.DS_PROD, RetornaSomenteNumeros(item.BARRA_PROD.value_or("")), "UN",
                     item.TP_PROD, item.COD_NCM, item.ALIQ_INTERNA_PROD, item.NR_CEST, codVersao,
                     filialNaoOptanteRotRS);
}

void CalculaInventario0200(ContextoGeracao& g, const OpcoesGeracao& o, int16_t FlagExport)
{
    DatasInventario d = calculaDatas(g, o, FlagExport);
    for (const auto& [mes, data] :
         {std::pair{d.mesRs, d.dataRs}, std::pair{d.mesInventario, d.dataInventario},
          std::pair{d.mesBlocoK, d.dataBlocoK}}) {
        if (!mes) continue;
        g.mMesInventario = *mes;
        g.mDataInventario = *data;
    }
}

std::string SqlAliquotaInterna(std::string_view empresa, std::string_view produto, std::string_view uf)
{
    const std::string e(empresa), p(produto), u(uf);
    if (gConexao.nomeMotor() == "sqlite")
        return "ISNULL((SELECT UFD_TRIB_PROD_ALIQ_INTERNA.PERC_ICMS FROM UFD_TRIB_PROD_ALIQ_INTERNA WHERE "
               "UFD_TRIB_PROD_ALIQ_INTERNA.CD_EMP = " +
               e + " AND UFD_TRIB_PROD_ALIQ_INTERNA.CD_PROD = " + p +
               " AND UFD_TRIB_PROD_ALIQ_INTERNA.UF = " + u + "), 0)";
    return "ISNULL((SELECT TOP 1 F.PERC_ICMS FROM DBO.UFD_TRIB_PROD_ALIQ_INTERNA(" + e + ", " + p + ", " + u +
           ") F), 0)";
}

namespace {

// The product query; `existencia`: for asking only whether it has a row, its sources joined by
// UNION ALL and unordered, so that the engine hands the first row of the first source that has one
// without building and sorting the whole list.
std::string sql0200(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais, int16_t FlagExport,
                    int16_t Servico, bool existencia, bool soInventario)
{
    const std::string filiais = FiliaisSql(Filiais);
    // The period ends with its last day: a document with a time on that day belongs to it.
    auto periodo = [&o](const std::string& coluna) { return PeriodoSql(coluna, o); };
    const DatasInventario datas = calculaDatas(g, o, FlagExport);

    const std::string movimento = g.mEnviaNfeServicosEntC100 == 1
                                      ? " AND TEMP.TP_MOV NOT IN (47,45,46,29,63)"
                                      : " AND TEMP.TP_MOV NOT IN (47,45,46,29,63,32)";
    const std::string denegada = FiltroEntradasComItens(g, "TEMP.");
    const std::string entradas = empresaFiliais("TEMP", filiais) + " AND " + periodo("TEMP.DT_ENT_SAI");
    const std::string saidas = empresaFiliais("TEMP", filiais) + " AND " + periodo("TEMP.DT_ENT_SAI");

    std::vector<Fonte> fontes;
    if (FlagExport == 0) {
        Fonte e1 = fonteEntradas(kEntradaEletronica);
        // With the Rio Grande do Sul rules the own-issued electronic entries get C170 lines too.
        e1.where = entradas + " AND TEMP.STS_NF = 0 AND TEMP.TP_SR_NFE = 1 AND " +
                   (g.mFilialNaoOptanteRotRS == 1 ? CondicaoItemListadoRS(g, o, "TEMP.") : "TEMP.IND_EMIT = 1") +
                   movimento + denegada;
        fontes.push_back(e1);
        Fonte e2 = fonteEntradas(kEntradaPapel);
        e2.where = entradas + " AND TEMP.STS_NF = 0 AND TEMP.TP_SR_NFE = 0" + movimento + denegada;
        fontes.push_back(e2);
        if (g.mFilialNaoOptanteRotRS == 1) {
            // A view whose register the file's layout lacks (C185 before 014, C181 and C186 before 015)
            // names no item.
            const std::tuple<Fonte, std::string, const char*> rs[] = {
                {fonteRs(kRsC185, "V_SPED_FISCAL_REG_C185", "TEMP.CD_PROD"), "TEMP.DT_SAIDA", "C185"},
                {fonteRs(kRsC181, "V_SPED_FISCAL_REG_C181", "TEMP.NR_ITEM_SAIDA"), "TEMP.DT_ENT", "C181"},
                {fonteRs(kRsC186, "V_SPED_FISCAL_REG_C186", "TEMP.CD_PROD_SAI"), "TEMP.DT_EMI_NF_SAI",
                 "C186"},
                {fonteRs(kRsH010, "V_SPED_FISCAL_REG_H010", "TEMP.CD_PROD"), "TEMP.DATA_DOC", nullptr},
            };
            for (auto [f, data, registro] : rs) {
                if (registro && !RegistroNoLeiaute(g, registro)) continue;
                f.where = empresaFiliais("TEMP", filiais) + " AND " + periodo(data);
                fontes.push_back(f);
            }
        }
    } else {
        Fonte x1 = fonteEntradas(kExportEntrada);
        x1.where = entradas;
        fontes.push_back(x1);
        Fonte x2 = fonteSaidas(kExportSaida);
        x2.where = saidas + " AND TEMP.STS_NF = 0 AND TEMP.TP_MOV NOT IN (47,29,63)";
        if (!g.mBloqueiaNfSaiSemChave.empty())
            x2.where += " AND " + ComChaveOuPapelSql("TEMP.");
        fontes.push_back(x2);
        Fonte x3 = fonteSaidas(kExportDifal);
        x3.where = saidas + " AND TEMP.STS_NF = 0 AND TEMP.DIFAL > 0";
        fontes.push_back(x3);
    }
    // An MG file's C197 lines name the DARE items of every entry, own-issued electronic ones included.
    if (FlagExport == 0 && g.mUfFilial == "MG") {
        Fonte dare = fonteEntradas(kEntradaDareMg);
        dare.where = entradas + " AND TEMP.STS_NF = 0 AND TEMP.POSSUI_DARE = 1" + movimento + denegada;
        dare.unidade = "'UN'"; // the C197 lines name no unit, and own-issued entries have no C170
        fontes.push_back(dare);
    }
    if (g.mUfFilial == "PR") {
        Fonte pr = fonteSaidas(kSaidaPr);
        pr.where = saidas + " AND TEMP.STS_NF = 0 AND TEMP.TP_MOV IN (28)";
        fontes.push_back(pr);
    }
    {
        Fonte f;
        f.origem = kPdv;
        f.tpProd = "EST_PROD_CPL.TP_PROD";
        f.cdProd = "PDV_VD_IT.CD_PROD";
        f.dsProd = "EST_PROD.DS_PROD";
        f.barra = primeiroCodigoBarra("PDV_VD_IT.CD_EMP", "PDV_VD_IT.CD_PROD");
        f.ncm = "EST_PROD.NR_NCM";
        f.cest = "EST_PROD.NR_CEST";
        f.aliquota = SqlAliquotaInterna("PDV_VD.CD_EMP", "PDV_VD_IT.CD_PROD", "GLB_CID.UF");
        f.unidade = "'UN'";
        f.empresa = "PDV_VD_IT.CD_EMP";
        // CROSS JOIN with the items' key in the WHERE: the embedded engine then reads the period's sales
        // first and their items by key, not the branch's every item (the same rows on any server)
        f.from =
            "PDV_VD CROSS JOIN PDV_VD_IT"
            " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL = PDV_VD.CD_FILIAL AND "
            "PDV_CX.CD_CX = PDV_VD.CD_CX"
            " INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = PDV_VD_IT.CD_EMP AND EST_PROD_CPL.CD_FILIAL = "
            "PDV_VD_IT.CD_FILIAL AND EST_PROD_CPL.CD_PROD = PDV_VD_IT.CD_PROD"
            " INNER JOIN EST_PROD ON EST_PROD.CD_EMP = PDV_VD_IT.CD_EMP AND EST_PROD.CD_PROD = "
            "PDV_VD_IT.CD_PROD" +
            filialComCidade("PDV_VD.CD_EMP", "PDV_VD.CD_FILIAL");
        // An item linked to a service receipt keeps its row, only without the description history.
        f.auditoriaExtra =
            " AND NOT EXISTS (SELECT 1 FROM PDV_VD_IT_EST_RPS WHERE PDV_VD_IT_EST_RPS.CD_EMP = "
            "PDV_VD_IT.CD_EMP AND PDV_VD_IT_EST_RPS.CD_FILIAL = PDV_VD_IT.CD_FILIAL AND "
            "PDV_VD_IT_EST_RPS.CD_VD = PDV_VD_IT.CD_VD AND PDV_VD_IT_EST_RPS.CD_IT = PDV_VD_IT.CD_IT)";
        f.where = "PDV_VD_IT.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_IT.CD_FILIAL = PDV_VD.CD_FILIAL AND"
                  " PDV_VD_IT.CD_VD = PDV_VD.CD_VD AND " +
                  empresaFiliais("PDV_VD", filiais) + " AND " + periodo("PDV_VD.DT_VD");
        if (FlagExport == 0) {
            f.where += " AND PDV_VD.FLAG_NFCE = 0";
            if (Servico == 0) f.where += " AND ISNULL(PDV_VD_IT.TIPO_IMPOSTO, 0) = 0";
        }
        // The export file writes a C170 for every active item of its NFC-e sales, cancelled ones included.
        f.where += std::string(FlagExport == 1 && !o.CHK_REG_CANC_EXP
                                   ? " AND (PDV_VD.ST_VD = 0 OR PDV_VD.FLAG_NFCE = 1)"
                                   : " AND PDV_VD.ST_VD = 0") +
                   " AND PDV_VD_IT.ST_IT = 1 AND ISNULL(PDV_CX.CX_IMPORTACAO, 0) = 0";
        fontes.push_back(f);
    }
    if (incluiInventario(o)) {
        Fonte f = fonteInventario(kInventario, SecoesInventarioSql(o.LST_TP_RELA), *datas.dataInventario);
        f.where = empresaFiliais("EST_PROD_INVENTARIO", filiais) + " AND " + f.where;
        fontes.push_back(f);
    }
    // K200's items: each branch's stock at the date block K reads it
    if (o.CHK_BLOCO_K && !soInventario) {
        for (const EstoqueFiliaisK200& e : EstoquesBlocoK(Filiais, dataDoTexto(o.MSK_DT2, "MSK_DT2"))) {
            Fonte f = fonteInventario(kBlocoK, SecoesInventarioSql(o.LST_TP_RELA), e.data);
            f.where = empresaFiliais("EST_PROD_INVENTARIO", FiliaisSql(e.filiais)) + " AND " + f.where +
                      " AND EST_PROD_CPL.TP_PROD IN (" + kTiposProdutoBlocoK + ")";
            fontes.push_back(f);
        }
    }
    // The C197 lines of an MG or GO DIFAL invoice name every product of the invoice.
    if ((g.mUfFilial == "MG" || g.mUfFilial == "GO") && g.mExisteObsDifal == 1) {
        Fonte f = fonteSaidas(kSaidaDifal);
        f.where = saidas +
                  " AND TEMP.STS_NF = 0 AND EXISTS (SELECT 1 FROM V_SPED_EST_NF_SAI D WHERE D.CD_EMP = "
                  "TEMP.CD_EMP AND D.CD_FILIAL = TEMP.CD_FILIAL AND D.CD_DOC = TEMP.CD_DOC AND D.DIFAL = 1)";
        fontes.push_back(f);
    }
    // The items of the output C170 lines.
    {
        Fonte f = fonteSaidas(kSaidaC170);
        f.where = CondicaoSaidasC170(g, o, Filiais, FlagExport, "TEMP.");
        fontes.push_back(f);
    }

    if (soInventario) std::erase_if(fontes, [](const Fonte& f) { return f.origem != kInventario; });
    std::string sql;
    for (const Fonte& f : fontes) {
        if (!sql.empty()) sql += existencia ? " UNION ALL " : " UNION ";
        sql += selecao(f, o);
    }
    if (existencia) return sql;
    // Product code first, so that every row of a product is adjacent; then the source order and the
    // values, so that the row that decides the 0200 line is always the same.
    sql += " ORDER BY CD_PROD, ORIGEM, DS_PROD, COD_NCM, NR_CEST, BARRA_PROD, ALIQ_INTERNA_PROD, ALTERADO, UN_MED";
    return sql;
}

} // namespace

std::string Sql0200Produtos(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais,
                            int16_t FlagExport, int16_t Servico)
{
    return sql0200(g, o, Filiais, FlagExport, Servico, false);
}

namespace {

void escreveItens(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais, int16_t FlagExport,
                  int16_t Servico, bool soInventario)
{
    g.mUltimaLinha.clear();
    g.mQtdReg["0200"] = 0;
    g.mQtdReg["0220"] = 0;
    g.mQtdReg["0221"] = 0;
    std::vector<std::string> unidadesItem;
    bool itemAberto = false;
    const HistoricoDescricoes0205 historico = LeHistorico0205(o);
    percorreItens(g, o, Filiais, FlagExport, Servico, [&](const ItemProduto0200& item, bool novo) {
        if (novo) {
            itemAberto = item.CD_PROD != 0;
            if (!itemAberto) return;
            unidadesItem.clear();
            escreveLinha(g, Registro0200(item, g.mCodVersao, g.mFilialNaoOptanteRotRS));
            if (item.ALTERADO != 0) GeraReg_Sped_0205_Alteracao_Item(g, historico, item);
            GeraReg_Sped_0220_Unidade01(g, unidadesItem);
            GeraReg_Sped_0220_Fator_Conversao(g, item.UN_MED, unidadesItem);
            if (TipoItem0200(item.TP_PROD) == "00" && g.mGeraReg0221 == 1 &&
                versaoTem0221(g.mCodVersao))
                GeraReg_Sped_0221_Item_Atomico(g, item.CD_PROD);
        } else if (itemAberto) {
            GeraReg_Sped_0220_Fator_Conversao(g, item.UN_MED, unidadesItem);
        }
    }, soInventario);
}

} // namespace

void GeraReg_Sped_0200_Produtos(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais,
                                int16_t FlagExport, int16_t Servico)
{
    escreveItens(g, o, Filiais, FlagExport, Servico, false);
}

void GeraReg_Sped_0190_0200_Inventario(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais)
{
    g.mUnidades0190.clear();
    if (!incluiInventario(o)) return;
    CalculaInventario0200(g, o, 0);
    bool temItem = false;
    for (db::Leitor rs = AbreLeitor(sql0200(g, o, Filiais, 0, g.mGeraServicoReducaoZ, true, true), true);
         !rs.eof() && !temItem; rs.moveNext())
        temItem = rs["CD_PROD"].inteiroOu(0) != 0;
    if (!temItem) return;
    // the inventory lines write the stock unit "UN" alone
    escreveLinha(g, Registro0190("UN"));
    g.mUnidades0190.push_back("UN");
    escreveItens(g, o, Filiais, 0, g.mGeraServicoReducaoZ, true);
}

std::vector<std::string> UnidadesItens0200(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& Filiais, int16_t FlagExport, int16_t Servico)
{
    std::vector<std::string> unidades;
    auto acrescenta = [&](const std::string& u) {
        if (std::find(unidades.begin(), unidades.end(), u) == unidades.end()) unidades.push_back(u);
    };
    percorreItens(g, o, Filiais, FlagExport, Servico, [&](const ItemProduto0200& item, bool) {
        if (item.CD_PROD == 0) return;
        acrescenta("UN");
        if (Unidade01Declarada(g)) acrescenta("01");
        if (item.UN_MED && *item.UN_MED != "UN") acrescenta(*item.UN_MED);
    });
    return unidades;
}

bool TemItem0200(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais, int16_t FlagExport,
                 int16_t Servico)
{
    CalculaInventario0200(g, o, FlagExport);
    // Any product row with a code will do: the first such row ends the walk.
    for (db::Leitor rs = AbreLeitor(sql0200(g, o, Filiais, FlagExport, Servico, true), true); !rs.eof();
         rs.moveNext())
        if (rs["CD_PROD"].inteiroOu(0) != 0) return true;
    return false;
}

} // namespace ambrel::fiscal
