// The output-invoice writer of SPED block C: one ordered pass over the output items of the file, and
// per document its C100 and C101, the coupons a Paraná coupon invoice refers to (C110/C114), per item
// its C170 and C173, the Rio Grande do Sul C185/C186 lines and its row of the DIFAL record set, then
// the document's analytic lines. A purchase return whose groups the branch's return rule rewrote gets
// its C100's ICMS fields from those lines once they are written (the line is rewritten in place).
#include "taxfiles/sped/blockC/saidas.h"

#include "data/conta_linhas.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/kernel/tabelas_efd.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/datas_servidor.h"

#include <map>
#include <tuple>
#include <vector>

namespace ambrel::fiscal {

namespace {

long long inteiro(const db::Leitor& rs, std::string_view coluna)
{
    return FlagNuloZero(rs[coluna].valor());
}

std::string texto(const db::Leitor& rs, std::string_view coluna)
{
    return rs[coluna].textoOu("");
}

std::string nomeDocumento(const db::Leitor& rs)
{
    return "NF de saída " + texto(rs, "NR_DOC") + " da filial " + texto(rs, "CD_FILIAL");
}

Decimal valor(const db::Leitor& rs, std::string_view coluna)
{
    return LidasSaidasSped().montante(rs[coluna], coluna, nomeDocumento(rs));
}

Decimal aliquota(const db::Leitor& rs, std::string_view coluna)
{
    return ExigeAliquota(valor(rs, coluna), coluna, nomeDocumento(rs));
}

// The item's code as a number: a code that is not one stops naming the document and the column.
long long codigoItem(const db::Leitor& rs)
{
    try {
        return inteiro(rs, "COD_ITEM");
    } catch (const ErroSistema& e) {
        throw ErroSistema(e.numero(), e.descricao() + " (coluna COD_ITEM do documento " + nomeDocumento(rs) + ")",
                          e.origem());
    }
}

// A value written as stored: a plain number with a decimal comma and only the decimals it has.
std::string numero(const db::Leitor& rs, std::string_view coluna)
{
    return rs[coluna].nulo() ? std::string() : formataNumero(rs[coluna].decimal());
}

bool itemDifal(const db::Leitor& rs)
{
    return rs["VLR_DAR_DEST"].decimalOu(Decimal(0)) > Decimal(0);
}

// VL_BC_ICMS and VL_ICMS of an invoice issued for coupons outside Paraná are not reported.
bool icmsZeradoCupom(const db::Leitor& rs, const ContextoGeracao& g, int16_t exportacao)
{
    return inteiro(rs, "TP_MOV") == 28 && exportacao != 1 && g.mUfFilial != "PR";
}

std::string chaveAcesso(const db::Leitor& rs)
{
    return inteiro(rs, "TP_SR_NFE") == 1 ? Apara(texto(rs, "CHAVE")) : std::string();
}

// The movements of documents that no output writer declares. The embedded database's index of their
// outputs (IX_V_SPED_EST_NF_SAI_SEM_REGISTRO) has this list, as written, for its condition: a statement
// takes that index only when it names the list so.
const char* const kMovimentosSemSaida = "(47,45,46,29,63)";

} // namespace

std::string SaidasForaDoArquivoSql(const ContextoGeracao& g, const OpcoesGeracao& o, int16_t exportacao,
                                   const std::string& alias, bool nuloComoZero)
{
    const std::string& a = alias;
    std::string c;
    if (exportacao == 1 && o.CHK_REG_CANC_EXP)
        c += " AND " + (nuloComoZero ? "ISNULL(" + a + "STS_NF, 0)" : a + "STS_NF") + " = 0";
    if (!g.mBloqueiaNfSaiSemChave.empty())
        c += " AND " +
             (nuloComoZero ? "NOT (ISNULL(" + a + "TP_SR_NFE, 0) = 1 AND ISNULL(" + a + "CHAVE_NFE, '') = '')"
                           : ComChaveOuPapelSql(a));
    // the denied and voided flags read as every statement reads them, whatever the caller
    if ((exportacao != 1 && NumeroVersao(g.mCodVersao) >= 17) || g.mBloqueiaDenegadaInutilizada == 1)
        c += " AND " + SemDenegadaInutilizadaSql(a);
    return c;
}

std::string CondicaoSaidasC100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                               int16_t exportacao, const std::string& alias)
{
    const std::string& a = alias;
    std::string c = a + "CD_EMP = " + std::to_string(gCodEmpresa) + " AND " + a + "CD_FILIAL IN ( " +
                    FiliaisSql(filiais) + ") AND " + PeriodoSql(a + "DT_ENT_SAI", o) + " AND " + a +
                    "TP_MOV NOT IN " + kMovimentosSemSaida;
    if (exportacao == 0) c += " AND " + a + "TP_MOV NOT IN (32) ";
    return c + SaidasForaDoArquivoSql(g, o, exportacao, a);
}

std::string SqlSaidaSemRegistro(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                int16_t exportacao)
{
    // The month by its entry date, and apart the rows without a readable one: each part seeks the index
    // of those movements' outputs alone, which holds none of the month's other outputs (its condition
    // is the movements' list as written here). A flag left NULL leaves no document out: its row stops.
    const std::string fonte = "V_SPED_EST_NF_SAI";
    const std::string selecao = "SELECT CD_FILIAL, CD_DOC, NR_DOC, SERIE, TP_MOV, COD_MOD FROM " + fonte +
                                " WHERE CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN ( " +
                                FiliaisSql(filiais) + ") AND TP_MOV IN " + kMovimentosSemSaida +
                                SaidasForaDoArquivoSql(g, o, exportacao, "", true) + " AND ";
    return "SELECT TOP 1 CD_FILIAL, CD_DOC, NR_DOC, SERIE, TP_MOV, COD_MOD FROM (" + selecao +
           PeriodoSql("DT_ENT_SAI", o) + " UNION ALL " + selecao + SemDataSql(fonte, "DT_ENT_SAI") + " AND (" +
           PeriodoSql("DT_EMI_NF", o) + " OR " + SemDataSql(fonte, "DT_EMI_NF") +
           ")) S ORDER BY CD_FILIAL, CD_DOC";
}

void ExigeSaidasComRegistro(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                            int16_t exportacao)
{
    db::Recordset rs = AbreConsulta(SqlSaidaSemRegistro(g, o, filiais, exportacao), true);
    if (rs.eof()) return;
    const std::string modelo = ModeloDocumento(rs["COD_MOD"].textoOu(""));
    throw ErroSistema(kErroBancoDados,
                      "A " +
                          NomeDocumentoNumerado("NF de saída", Apara(rs["NR_DOC"].textoOu("")),
                                                Apara(rs["SERIE"].textoOu("")), rs["CD_FILIAL"].textoOu("")) +
                          " é do movimento " + rs["TP_MOV"].textoOu("") + " (TP_MOV), modelo " +
                          (modelo.empty() ? std::string("vazio") : "\"" + modelo + "\"") +
                          " (COD_MOD): nenhum registro do arquivo declara a saída desse movimento (frete, "
                          "energia, gás, água ou comunicação). Nenhum arquivo foi gerado.",
                      "GeraReg_Sped_C100_MovimentoFiscal_Saida");
}

namespace {

// The outputs the checks read: the writer's, and those its period would drop for want of a readable
// DT_ENT_SAI (CondicaoPeriodoOuSemData).
std::string condicaoSaidasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                int16_t exportacao)
{
    std::string c = CondicaoSaidasC100(g, o, filiais, exportacao, "");
    const std::string periodo = PeriodoSql("DT_ENT_SAI", o);
    c.replace(c.find(periodo), periodo.size(), CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o));
    // the export file without cancelled outputs keeps STS_NF 0: the check reads that term with NULL as 0,
    // so that an output without its status stops here instead of being left out by the writer
    if (const std::string sts = " AND STS_NF = 0"; exportacao == 1 && o.CHK_REG_CANC_EXP)
        if (const std::size_t p = c.find(sts); p != std::string::npos)
            c.replace(p, sts.size(), " AND ISNULL(STS_NF, 0) = 0");
    return c;
}

} // namespace

void ExigeDatasSaidasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                           int16_t exportacao)
{
    ColunasLidas datas = LidasSaidasSped();
    datas.chaves.clear();
    datas.montantes.clear();
    datas.opcionais.clear();
    ExigeColunasLidasPeriodoOuSemData(datas, condicaoSaidasLidas(g, o, filiais, exportacao), "DT_ENT_SAI",
                                      "DT_EMI_NF", o);
}

void ExigeSaidasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                      int16_t exportacao)
{
    const std::string c = condicaoSaidasLidas(g, o, filiais, exportacao);
    ExigeEmpresaFilialLidas(LidasSaidasSped(), filiais,
                            CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o));
    ExigeColunasLidasPeriodoOuSemData(LidasSaidasSped(), c, "DT_ENT_SAI", "DT_EMI_NF", o);
    // the series kind, of every document the filter on it would judge
    std::string comChave = c;
    const std::string filtroChave = " AND " + ComChaveOuPapelSql("");
    if (const std::size_t p = comChave.find(filtroChave); p != std::string::npos)
        comChave.erase(p, filtroChave.size());
    ExigeTipoSerieLido(LidasSaidasSped(), comChave, "DT_ENT_SAI", "DT_EMI_NF", o);
    // the PIS and COFINS situations of the rows whose C170 the file writes (an own NF-e has none)
    std::string c170 = CondicaoSaidasC170(g, o, filiais, exportacao, "");
    if (exportacao != 1) c170 += " AND " + SemDenegadaInutilizadaSql("");
    ExigeColunasLidas(LidasCodigosSaidasSped(), c170);
    // the items that the analytic lines of the file's valid documents sum
    ColunasLidas analiticos = LidasAnaliticosSaida();
    analiticos.fonte += JuncaoDocumentosSaida(g, o, filiais, exportacao, "", "V_EST_NF_SAI");
    ExigeColunasLidas(analiticos, "CD_EMP = " + std::to_string(gCodEmpresa));
}

std::string JuncaoDocumentosSaida(const ContextoGeracao& g, const OpcoesGeracao& o,
                                  const std::string& filiais, int16_t exportacao, const std::string& tipoMov,
                                  const std::string& itens)
{
    // The documents' columns are renamed: the items' own names stay unambiguous in the statement.
    return " INNER JOIN (SELECT DISTINCT S.CD_EMP AS EMP_DOC, S.CD_FILIAL AS FILIAL_DOC, S.CD_DOC AS NF_DOC "
           "FROM V_SPED_EST_NF_SAI S WHERE S.STS_NF = 0" +
           tipoMov + " AND " + CondicaoSaidasC100(g, o, filiais, exportacao, "S.") +
           ") DOCS ON DOCS.EMP_DOC = " + itens + ".CD_EMP AND DOCS.FILIAL_DOC = " + itens +
           ".CD_FILIAL AND DOCS.NF_DOC = " + itens + ".CD_NF";
}

std::string CondicaoSaidasC170(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                               int16_t exportacao, const std::string& alias)
{
    std::string c = CondicaoSaidasC100(g, o, filiais, exportacao, alias);
    if (exportacao != 1) c += " AND " + alias + "STS_NF = 0 AND (" + TipoSerieSql(alias) + ") = 0";
    return c;
}

std::string Sql_Saidas_C100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                            int16_t exportacao)
{
    std::string sql =
        "SELECT CD_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_MOD, STS_NF, SERIE, NR_DOC,"
        " CHAVE_NFE AS CHAVE, DT_EMI_NF, DT_ENT_SAI, VLR_NF, IND_PAGTO, VLR_DESC, VLR_ABAT, VLR_MERC, "
        "TP_FRETE,"
        " VLR_FRETE, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, VLR_BASE_ICMS_SUBS_CAB,"
        " VLR_ICMS_SUBS_CAB, VLR_IPI_CAB, NUM_ITEM, COD_ITEM, DS_PROD, QT_IT, VLR_DESC_IT, CD_NT_OP,"
        " VLR_BASE_ICMS, ALIQ_ICMS, VLR_BASE_SUBS, VLR_ICMS_SUBS, CST_PIS, CST_COFINS, VLR_BASE_PIS,"
        " PERC_ALIQ_PIS, VLR_PIS, VLR_BASE_COFINS, PERC_ALIQ_COFINS, VLR_COFINS, NR_LOTE, DT_FABR, DT_VALID,"
        " TIPO_MEDIC, VLR_TABELA, FLAG_OPERADOR_LOG, PROD_MEDICAM, TP_SR_NFE, PIS_NF, COFINS_NF, VLR_ITEM,"
        " CASE WHEN TP_MOV = 28 THEN 1 ELSE 0 END AS NOTA_CUPOM, CD_FILIAL, COD_PED, PERC_IPI, VLR_IPI_IT,"
        " CANCEL_FORA_PRAZO, PROTOCOLO_CANCEL, TP_MOV, NOTA_DENEGADA, DIFAL, VLR_BASE_ICMS_DIFAL,"
        " ALIQ_ICMS_DIFAL, VLR_ICMS_DIFAL, VLR_DAR_DEST, 0 AS VLR_DAR_ORIG, CONTRIBUINTE, UF, VLR_FECOP,"
        " INUTILIZADO, CST_ICMS, CFOP, VLR_ICMS_IT, ISENTO, VLR_ICMS_RET, ICMS, VLR_PROD_FRETE,"
        " VLR_OUTRAS_DESPESAS, VLR_FECOP_ST, BUSCAR_C190"
        " FROM V_SPED_EST_NF_SAI WHERE " +
        CondicaoSaidasC100(g, o, filiais, exportacao, "");
    return sql + " ORDER BY CD_FILIAL,CD_DOC, NUM_ITEM";
}

namespace {

// The sales an invoice refers to directly (PDV_VD_EST_NF_SAI) or through its grouped order
// (PDV_VD_EST_PED_VD_AGRUPAMENTO), each with its till: the FROM of the coupon queries.
std::string fonteCuponsDiretos()
{
    return " FROM PDV_VD INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL ="
           " PDV_VD.CD_FILIAL AND PDV_CX.CD_CX = PDV_VD.CD_CX"
           " INNER JOIN PDV_VD_EST_NF_SAI ON PDV_VD_EST_NF_SAI.CD_VD = PDV_VD.CD_VD AND"
           " PDV_VD_EST_NF_SAI.CD_FILIAL = PDV_VD.CD_FILIAL AND PDV_VD_EST_NF_SAI.CD_EMP = "
           "PDV_VD.CD_EMP";
}

std::string fonteCuponsAgrupados()
{
    return " FROM PDV_VD_EST_PED_VD_AGRUPAMENTO INNER JOIN PDV_VD ON PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_VD ="
           " PDV_VD.CD_VD AND PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_FILIAL_VD = PDV_VD.CD_FILIAL AND"
           " PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_EMP = PDV_VD.CD_EMP AND"
           " PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_FILIAL_VD = PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_FILIAL_PED"
           " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL = PDV_VD.CD_FILIAL AND"
           " PDV_CX.CD_CX = PDV_VD.CD_CX";
}

} // namespace

std::string Sql_Cupons_C114(long long filial, long long documento, long long codPed)
{
    const std::string emp = std::to_string(gCodEmpresa);
    const std::string serie =
        "   CASE WHEN ISNULL(PDV_CX.FLAG_NFCE,0) = 1 AND ISNULL(PDV_CX.CD_CTR_SERIE ,0)>  0 THEN"
        " EST_NF_SERIE.SERIE ELSE PDV_CX.NR_SERIE_IMP END AS NR_SERIE_IMP";
    const std::string series =
        " LEFT JOIN PDV_CX_EST_NF_SERIE ON PDV_CX_EST_NF_SERIE.CD_EMP = PDV_CX.CD_EMP AND"
        " PDV_CX_EST_NF_SERIE.CD_FILIAL = PDV_CX.CD_FILIAL AND PDV_CX_EST_NF_SERIE.CD_CTR = "
        "PDV_CX.CD_CTR_SERIE"
        " LEFT JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = PDV_CX_EST_NF_SERIE.CD_EMP AND"
        " EST_NF_SERIE.CD_NF_SERIE = PDV_CX_EST_NF_SERIE.CD_NF_SERIE";
    const std::string colunas = " PDV_CX.CD_CX, PDV_VD.NR_ECF, PDV_VD.DT_VD," + serie;
    // A till without a series link still has its coupons: the series table is left-joined in both.
    if (codPed == 0)
        return "SELECT" + colunas + fonteCuponsDiretos() + series + " WHERE PDV_VD_EST_NF_SAI.CD_EMP = " + emp +
               " AND PDV_VD_EST_NF_SAI.CD_FILIAL = " + std::to_string(filial) +
               " AND PDV_VD_EST_NF_SAI.CD_NF = " + std::to_string(documento);
    return "SELECT DISTINCT" + colunas + fonteCuponsAgrupados() + series +
           " WHERE PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_EMP = " + emp +
           " AND PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_FILIAL_PED = " + std::to_string(filial) +
           " AND PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_PED = " + std::to_string(codPed);
}

std::string Sql_Existe_Nota_Cupons(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // the invoices the coupons' writer reads (its C100 lines, STS_NF 0, movement type 28), without the
    // short C100 of a denied number (no child line); COD_PED NULL reads as 0 there too
    std::string sql = "SELECT TOP 1 N.CD_DOC FROM V_SPED_EST_NF_SAI N WHERE " +
                      CondicaoSaidasC100(g, o, filiais, g.mGeraExportacao, "N.") +
                      " AND N.STS_NF = 0 AND N.TP_MOV = 28";
    if (g.mGeraExportacao == 0) sql += " AND " + DenegadaSql("N.") + " = 0";
    return sql + " AND ((ISNULL(N.COD_PED, 0) = 0 AND EXISTS (SELECT 1" + fonteCuponsDiretos() +
           " WHERE PDV_VD_EST_NF_SAI.CD_EMP = N.CD_EMP AND PDV_VD_EST_NF_SAI.CD_FILIAL = N.CD_FILIAL"
           " AND PDV_VD_EST_NF_SAI.CD_NF = N.CD_DOC)) OR (ISNULL(N.COD_PED, 0) <> 0 AND EXISTS (SELECT 1" +
           fonteCuponsAgrupados() +
           " WHERE PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_EMP = N.CD_EMP"
           " AND PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_FILIAL_PED = N.CD_FILIAL"
           " AND PDV_VD_EST_PED_VD_AGRUPAMENTO.CD_PED = N.COD_PED)))";
}

std::string SerieSaida(const std::string& serie)
{
    const std::string s = formataSerie(serie);
    return s.empty() || s == "U" ? s : formataCodigo(s, "000");
}

Registro RegistroC100Saida(const db::Leitor& rs, const ContextoGeracao& g, int16_t exportacao)
{
    const std::string doc = nomeDocumento(rs);
    const long long tpSrNfe = inteiro(rs, "TP_SR_NFE"), sts = inteiro(rs, "STS_NF");
    const long long denegada = inteiro(rs, "NOTA_DENEGADA"), inutilizado = inteiro(rs, "INUTILIZADO");
    const long long cupom = inteiro(rs, "NOTA_CUPOM"), foraPrazo = inteiro(rs, "CANCEL_FORA_PRAZO");
    const std::string chave = chaveAcesso(rs);
    const bool semChave = tpSrNfe == 1 && sts == 1 && chave.empty();

    std::string codSit;
    if (NumeroVersao(g.mCodVersao) > 16 && exportacao != 1)
        codSit = cupom == 1 && sts == 0 ? "08" : foraPrazo == 1 ? "03" : sts == 0 ? "00" : "02";
    else
        codSit = denegada == 1                  ? "04"
                 : cupom == 1 && sts == 0       ? "08"
                 : semChave || inutilizado == 1 ? "05"
                 : foraPrazo == 1               ? "03"
                 : sts == 0                     ? "00"
                                                : "02";

    Registro r("C100");
    r.campo(texto(rs, "IND_OPER"))
        .campo(texto(rs, "IND_EMIT"))
        .campo(sts == 1 || denegada == 1 || inutilizado == 1
                   ? std::string()
                   : texto(rs, "TIPO_PART") + "-" + texto(rs, "CD_ORIG"))
        .campo(tpSrNfe == 1 ? std::string("55") : formataCodigo(texto(rs, "COD_MOD"), "00"))
        .campo(codSit)
        // an NF-e without a series writes "000", the layout's three positions
        .campo(tpSrNfe == 1 && SerieSaida(texto(rs, "SERIE")).empty() ? std::string("000")
                                                                      : SerieSaida(texto(rs, "SERIE")))
        .campo(texto(rs, "NR_DOC"))
        // an unused number has no key (the export file keeps what it writes)
        .campo(codSit == "05" && exportacao == 0 ? std::string() : chave);

    bool datas = false, valores = false;
    if (semChave || denegada == 1 || inutilizado == 1)
        datas = exportacao == 1;
    else if (exportacao == 0 && g.mUfFilial != "PR" && (sts == 1 || cupom == 1))
        datas = cupom == 1 && sts == 0;
    else {
        valores = sts == 0;
        datas = sts == 0 || exportacao == 1;
    }

    if (datas)
        r.campoData(DataExigida(rs["DT_EMI_NF"].valor(), "DT_EMI_NF", doc))
            .campoData(DataExigida(rs["DT_ENT_SAI"].valor(), "DT_ENT_SAI", doc));
    else
        r.campoVazio().campoVazio();
    if (!valores) {
        for (int i = 12; i <= 29; ++i)
            r.campoVazio();
        return r;
    }

    const Decimal merc = valor(rs, "VLR_MERC"), outras = valor(rs, "VLR_OUTRAS_DESP_CAB");
    const Decimal vlDoc =
        inteiro(rs, "IND_OPER") == 0 ? merc + outras + valor(rs, "VLR_ICMS_SUBS_CAB") : valor(rs, "VLR_NF");
    const long long indPagto = inteiro(rs, "IND_PAGTO");
    const bool antesJulho2012 =
        DataExigida(rs["DT_ENT_SAI"].valor(), "DT_ENT_SAI", doc) < DataHora{2012, 7, 1};
    const std::string indPgto = !rs["IND_PAGTO"].nulo() && (indPagto == 0 || indPagto == 1)
                                    ? std::to_string(indPagto)
                                : antesJulho2012 ? "9"
                                                 : "2";
    const bool semIcms = icmsZeradoCupom(rs, g, exportacao);
    r.campoValor(vlDoc)
        .campo(indPgto)
        .campoValor(valor(rs, "VLR_DESC"))
        .campoValor(valor(rs, "VLR_ABAT"))
        .campoValor(merc + valor(rs, "VLR_DESC"))
        .campo(texto(rs, "TP_FRETE"))
        .campoValor(valor(rs, "VLR_FRETE"))
        .campo("0")
        .campoValor(outras)
        .campo(semIcms ? std::string("0,00") : formataValor(valor(rs, "VLR_BASE_ICMS_CAB")))
        .campo(semIcms ? std::string("0,00") : formataValor(valor(rs, "VLR_ICMS_CAB")))
        .campoValor(valor(rs, "VLR_BASE_ICMS_SUBS_CAB"))
        .campoValor(valor(rs, "VLR_ICMS_SUBS_CAB"))
        .campoValor(valor(rs, "VLR_IPI_CAB"))
        .campoValor(valor(rs, "PIS_NF"))
        .campoValor(valor(rs, "COFINS_NF"))
        .campo("0")
        .campo("0");
    return r;
}

std::optional<Registro> RegistroC101Saida(const db::Leitor& rs, const ContextoGeracao& g)
{
    if (!(ApuraC101(g) && inteiro(rs, "STS_NF") == 0 && itemDifal(rs)))
        return std::nullopt;
    Registro r("C101");
    r.campoValor(valor(rs, "VLR_FECOP")).campoValor(valor(rs, "VLR_DAR_DEST")).campoValor(Decimal(0));
    return r;
}

Registro RegistroC170Saida(const db::Leitor& rs, const ContextoGeracao& g, int16_t exportacao)
{
    const bool semIcms = icmsZeradoCupom(rs, g, exportacao);
    const Decimal baseSt = valor(rs, "VLR_BASE_SUBS"), icmsSt = valor(rs, "VLR_ICMS_SUBS");
    const Decimal ipi = valor(rs, "VLR_IPI_IT"), percIpi = valor(rs, "PERC_IPI");
    const Decimal zero(0);
    Registro r("C170");
    r.campo(texto(rs, "NUM_ITEM"))
        .campo(texto(rs, "COD_ITEM"))
        .campo(Texto(texto(rs, "DS_PROD")).aparado())
        .campo(numero(rs, "QT_IT"))
        .campo("01")
        .campoValor(valor(rs, "VLR_ITEM") + valor(rs, "VLR_DESC_IT"))
        .campoValor(valor(rs, "VLR_DESC_IT"))
        .campo("0")
        .campoCodigo(texto(rs, "CST_ICMS"), "000")
        .campoDigitos(texto(rs, "CFOP"))
        .campoCodigo(inteiro(rs, "CD_NT_OP"), "000")
        .campo(semIcms ? std::string("0") : formataValor(valor(rs, "VLR_BASE_ICMS")))
        .campo(semIcms ? std::string("0") : formataValor(aliquota(rs, "ALIQ_ICMS")))
        .campo(semIcms ? std::string("0") : formataValor(valor(rs, "VLR_ICMS_IT")))
        .campoValor(baseSt)
        .campoValor(ExigeAliquota(baseSt > zero && icmsSt > zero ? icmsSt / baseSt * Decimal(100) : zero,
                                  "ALIQ_ST (VLR_ICMS_SUBS sobre VLR_BASE_SUBS)", nomeDocumento(rs)))
        .campoValor(icmsSt)
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campoValor(percIpi > zero ? ipi * Decimal(100) / percIpi : zero)
        .campoValor(percIpi)
        .campoValor(ipi)
        .campoCodigo(texto(rs, "CST_PIS"), "00")
        .campoValor(valor(rs, "VLR_BASE_PIS"))
        .campo(numero(rs, "PERC_ALIQ_PIS"))
        .campoVazio()
        .campoVazio()
        .campoValor(valor(rs, "VLR_PIS"))
        .campoCodigo(texto(rs, "CST_COFINS"), "00")
        .campoValor(valor(rs, "VLR_BASE_COFINS"))
        .campoValor(valor(rs, "PERC_ALIQ_COFINS"))
        .campoVazio()
        .campoVazio()
        .campoValor(valor(rs, "VLR_COFINS"))
        .campoVazio();
    // VL_ABAT_NT exists from layout 013.
    if (NumeroVersao(g.mCodVersao) > 12) r.campoValor(valor(rs, "VLR_ABAT"));
    return r;
}

std::optional<Registro> RegistroC173Saida(const db::Leitor& rs, const OpcoesGeracao& o)
{
    if (o.CHK_NAO_GERAR_CONTROLE_LOTE) return std::nullopt;
    if (inteiro(rs, "FLAG_OPERADOR_LOG") != 1 || inteiro(rs, "PROD_MEDICAM") != 1) return std::nullopt;
    if (!LoteInformado(rs["NR_LOTE"].valor())) return std::nullopt;
    auto data = [&](std::string_view coluna) -> std::optional<DataHora> {
        if (rs[coluna].nulo()) return std::nullopt;
        return rs[coluna].dataHora();
    };
    Registro r("C173");
    r.campo(rs["NR_LOTE"].texto())
        .campo("0")
        .campoData(data("DT_FABR"))
        .campoData(data("DT_VALID"))
        .campo("0")
        .campo(texto(rs, "TIPO_MEDIC"))
        .campoValor(rs["VLR_TABELA"].decimalOu(Decimal(0)));
    return r;
}

void CriaRecordset_C197(ContextoGeracao& g)
{
    g.mRsDifalC197.clear();
}

void AcrescentaDifalC197(ContextoGeracao& g, long long nota, long long prod, bool itemDifal,
                         const Decimal& base, const Decimal& icms, const Decimal& aliquota,
                         const Decimal& vlrItem)
{
    auto outro = [&](const Decimal& anterior) {
        Decimal v = anterior + vlrItem - base;
        return itemDifal ? v.abs() : v;
    };
    for (LinhaDifalC197& l : g.mRsDifalC197)
        if (l.prod == prod) {
            l.vlBcIcms += base;
            l.vlIcms += icms;
            l.vlOutIcms = outro(l.vlOutIcms);
            return;
        }
    g.mRsDifalC197.push_back({nota, prod, base, icms, aliquota, outro(Decimal(0))});
}

namespace {

struct EscritorSaidas {
    ContextoGeracao& g;
    const OpcoesGeracao& o;
    const std::string& filiais;
    int16_t exportacao;
    AnaliticosSaida& analiticos;
    IndiceChaves indiceC185, indiceC186;
    std::string ultimoC186;
    AcumuladorSaida acumulador;
    std::map<std::pair<long long, long long>, db::Recordset> cuponsPorNota;
    // The finished document's values that its analytic lines need.
    long long filial = 0, documento = 0;
    int16_t stsNf = 0, indOper = 0, notaCupom = 0;
    // The open document's C100 is the short line of a cancelled, denied or unused number: no child line.
    bool semFilhos = false;
    // The open document's C100 as written, where it starts in the file, and the document's name.
    Registro c100{"C100"};
    long posicaoC100 = -1;
    std::string nomeC100{};

    bool cfopEm(const db::Leitor& rs, std::initializer_list<const char*> lista)
    {
        const std::string cfop = RetornaSomenteNumeros(texto(rs, "CFOP"));
        for (const char* c : lista)
            if (cfop == c) return true;
        return false;
    }

    // The coupons of the period's valid coupon invoices in Paraná, by branch and number: the invoices'
    // keys first, then each invoice's coupons, read before the outputs' walk opens.
    void leCupons()
    {
        cuponsPorNota.clear();
        if (g.mUfFilial != "PR") return;
        std::vector<std::tuple<long long, long long, long long>> notas;
        {
            db::Leitor rs = AbreLeitor("SELECT CD_FILIAL, CD_DOC, COD_PED FROM V_SPED_EST_NF_SAI WHERE " +
                                           CondicaoSaidasC100(g, o, filiais, exportacao, "") +
                                           " AND STS_NF = 0 AND TP_MOV = 28 ORDER BY CD_FILIAL, CD_DOC, NUM_ITEM",
                                       true);
            QuebraDocumento quebra;
            for (; !rs.eof(); rs.moveNext()) {
                const long long f = inteiro(rs, "CD_FILIAL"), d = inteiro(rs, "CD_DOC");
                if (quebra.novo(f, d)) notas.emplace_back(f, d, inteiro(rs, "COD_PED"));
                quebra.avanca(f, d);
            }
        }
        for (const auto& [f, d, pedido] : notas)
            cuponsPorNota[{f, d}] = AbreConsulta(Sql_Cupons_C114(f, d, pedido), true);
    }

    void cupons(const db::Leitor& rs)
    {
        if (inteiro(rs, "STS_NF") != 0 || g.mUfFilial != "PR" || inteiro(rs, "NOTA_CUPOM") != 1) return;
        auto lidos = cuponsPorNota.find({inteiro(rs, "CD_FILIAL"), inteiro(rs, "CD_DOC")});
        if (lidos == cuponsPorNota.end()) return;
        db::Leitor c(db::CursorDeRecordset(std::move(lidos->second)));
        cuponsPorNota.erase(lidos);
        if (c.eof()) return;
        mostraStatus(g, "Registro: Cupom Fiscal referenciado - Gerando... Filial " +
                            formataCodigo(inteiro(rs, "CD_FILIAL"), "000"));
        mostraStatus(g, "Registro: Informação complementar - Gerando... Filial  " + filiais);
        escreveLinha(g, Registro("C110").campo("999").campo("CUPONS REFERENCIADOS NA NF"));
        for (; !c.eof(); c.moveNext()) {
            Registro r("C114");
            r.campo("2D")
                .campo(c["NR_SERIE_IMP"].textoOu(""))
                .campo(c["CD_CX"].textoOu(""))
                .campo(c["NR_ECF"].textoOu(""))
                .campoData(DataExigida(c["DT_VD"].valor(), "DT_VD", nomeDocumento(rs)));
            escreveLinha(g, r);
        }
    }

    void cabecalho(const db::Leitor& rs)
    {
        CriaRecordset_C197(g);
        c100 = RegistroC100Saida(rs, g, exportacao);
        nomeC100 = NomeDocumentoNumerado("NF de saída", rs);
        // where a return the rule rewrites would have its C100 written again (only under the rule)
        posicaoC100 = g.mZeraIcmsDevCompras != 0 && g.mNumArquivo ? g.mNumArquivo->posicao() : -1;
        escreveLinha(g, c100, nomeC100);
        semFilhos = exportacao == 0 && SituacaoSemValores(c100.campos().at(4));
        if (semFilhos) return;
        if (auto r = RegistroC101Saida(rs, g)) escreveLinha(g, *r);
        cupons(rs);
    }

    void restituicao(const db::Leitor& rs)
    {
        if (g.mFilialNaoOptanteRotRS != 1) return;
        const std::string filialDoc = texto(rs, "CD_FILIAL") + "-";
        if (g.mExisteC185 == 1 && cfopEm(rs, {"5927", "6910", "5910", "6404", "5405", "5403"})) {
            // Every row of the item, wherever the source put it.
            const std::string chave = filialDoc + "NFE-" + texto(rs, "CD_DOC") + "-" + texto(rs, "COD_ITEM");
            ParaCadaLinhaDaChave(g.mRsC185, indiceC185, chave, [&](const db::Recordset& r) {
                GeraReg_Sped_C185_Compl_ICMS_ST(g, LeC185(r));
            });
        }
        const std::string chaveDoc = filialDoc + texto(rs, "CD_DOC");
        if (g.mExisteC186 == 1 && chaveDoc != ultimoC186 && cfopEm(rs, {"5209", "6411", "5411"})) {
            ParaCadaLinhaDaChave(g.mRsC186, indiceC186, chaveDoc, [&](const db::Recordset& r) {
                const ValoresC186 v = LeC186(r);
                ExigeChaveDoDevolvido(v.chaveEntrada, "55", "C186", "CHV_DFE_ENTRADA", nomeDocumento(rs));
                GeraReg_Sped_C186_Compl_ICMS_ST(g, v);
                ultimoC186 = chaveDoc;
            });
        }
    }

    void item(const db::Leitor& rs)
    {
        // The rows CondicaoSaidasC170 selects; nothing under a short C100.
        if (semFilhos) return;
        if ((inteiro(rs, "STS_NF") == 0 && inteiro(rs, "TP_SR_NFE") == 0) || exportacao == 1) {
            escreveLinha(g, RegistroC170Saida(rs, g, exportacao));
            if (auto r = RegistroC173Saida(rs, o)) escreveLinha(g, *r);
        }
        restituicao(rs);
        // Only a document of status 0 writes its analytic lines and adjustments, the one use of the
        // DIFAL set: the amounts of any other document are not read here.
        if (inteiro(rs, "STS_NF") != 0) return;
        const bool difal = itemDifal(rs);
        AcrescentaDifalC197(g, inteiro(rs, "CD_DOC"), codigoItem(rs), difal,
                            valor(rs, difal ? "VLR_BASE_ICMS_DIFAL" : "VLR_BASE_ICMS"),
                            valor(rs, difal ? "VLR_ICMS_DIFAL" : "VLR_ICMS_IT"),
                            valor(rs, difal ? "ALIQ_ICMS_DIFAL" : "ALIQ_ICMS"), valor(rs, "VLR_ITEM"));
    }

    void acumula(const db::Leitor& rs)
    {
        if (inteiro(rs, "STS_NF") != 0) return;
        AcumuladorSaida& a = acumulador;
        a.notaCupom = static_cast<int16_t>(inteiro(rs, "NOTA_CUPOM"));
        a.cfop = texto(rs, "CFOP");
        a.tpMov = static_cast<int16_t>(inteiro(rs, "TP_MOV"));
        // Any item with a DAR item makes the invoice a DIFAL invoice, whatever the items' order.
        if (inteiro(rs, "DIFAL") != 0) a.difal = 1;
        a.cstIcms = texto(rs, "CST_ICMS");
        a.aliqIcms = aliquota(rs, "ALIQ_ICMS");
        a.isento = static_cast<int16_t>(inteiro(rs, "ISENTO"));
        a.icms = static_cast<int16_t>(inteiro(rs, "ICMS"));
        a.buscarC190 = static_cast<int16_t>(inteiro(rs, "BUSCAR_C190"));
        a.vlrItem += valor(rs, "VLR_ITEM");
        a.vlrOutrasDespesas += valor(rs, "VLR_OUTRAS_DESPESAS");
        a.vlrBaseIcms += valor(rs, "VLR_BASE_ICMS");
        a.vlrIcmsIt += valor(rs, "VLR_ICMS_IT");
        a.vlrProdFrete += valor(rs, "VLR_PROD_FRETE");
        a.vlrIpiIt += valor(rs, "VLR_IPI_IT");
        a.vlrFecopSt += valor(rs, "VLR_FECOP_ST");
        a.vlrBaseSubs += valor(rs, "VLR_BASE_SUBS");
        a.vlrIcmsSubs += valor(rs, "VLR_ICMS_SUBS");
        a.vlrIcmsRet += valor(rs, "VLR_ICMS_RET");
    }

    // A return whose groups the rule rewrote carries in its C100 the sums of the C190 lines just written
    // (and their ICMS-ST where the rule cleared it); its other fields, and every other C100, stay.
    void somasNoCabecalho(const SomasC190Devolucao& somas)
    {
        constexpr std::size_t kVlBcIcms = 19; // field 21 among the values after REG
        if (posicaoC100 < 0 || c100.campos().size() <= kVlBcIcms + 3 || c100.campos()[kVlBcIcms].empty())
            return;
        Registro r = c100;
        r.trocaCampo(kVlBcIcms, formataValor(somas.baseIcms));
        r.trocaCampo(kVlBcIcms + 1, formataValor(somas.icms));
        if (somas.zeraSt) {
            r.trocaCampo(kVlBcIcms + 2, formataValor(somas.baseSt));
            r.trocaCampo(kVlBcIcms + 3, formataValor(somas.icmsSt));
        }
        if (r.campos() != c100.campos()) reescreveLinha(g, posicaoC100, r, nomeC100);
    }

    void fechaDocumento()
    {
        if (stsNf == 0 && !semFilhos) {
            const std::optional<SomasC190Devolucao> somas =
                acumulador.buscarC190 == 1
                    ? analiticos.pesquisa(g, o, filial, documento, indOper, notaCupom, exportacao)
                    : analiticos.semPesquisa(g, o, acumulador, exportacao);
            if (somas) somasNoCabecalho(*somas);
        }
        acumulador = AcumuladorSaida();
    }

    void executa()
    {
        if (g.mFilialNaoOptanteRotRS == 1) {
            g.mExisteC185 = 0;
            g.mRsC185 = db::Recordset();
            Monta_Sql_C185(g, o, filiais, 0);
            g.mRsC185 = AbreConsulta(g.mSqlC185, true);
            if (!g.mRsC185.eof()) {
                g.mExisteC185 = 1;
                indiceC185 = IndiceChaves(g.mRsC185, "COD_CONTROLE");
            }
            if (g.mExisteC186 == 1) indiceC186 = IndiceChaves(g.mRsC186, "COD_CONTROLE");
        }

        mostraStatus(g, "Registro: Notas Fiscais de Saida - Pesquisando... Filial(is) " + filiais);
        ExigeSaidasLidas(g, o, filiais, exportacao);
        analiticos.lePeriodo(g, o, filiais, exportacao);
        leCupons();
        const std::string sql = Sql_Saidas_C100(g, o, filiais, exportacao);
        db::Leitor rs = AbreLeitorContado(sql, true);
        if (rs.eof()) {
            zeraProgresso(g);
            return;
        }
        iniciaProgresso(g, TotalLinhas(sql, rs));
        mostraStatus(g, "Registro: Notas Fiscais de Saida - Gerando... Filial " +
                            formataCodigo(inteiro(rs, "CD_FILIAL"), "000"));
        QuebraDocumento quebra;
        for (; !rs.eof(); rs.moveNext()) {
            const long long f = inteiro(rs, "CD_FILIAL"), d = inteiro(rs, "CD_DOC");
            if (quebra.novo(f, d)) {
                if (quebra.temAnterior()) fechaDocumento();
                cabecalho(rs);
            }
            item(rs);
            filial = f;
            documento = d;
            stsNf = static_cast<int16_t>(inteiro(rs, "STS_NF"));
            indOper = static_cast<int16_t>(inteiro(rs, "IND_OPER"));
            notaCupom = static_cast<int16_t>(inteiro(rs, "NOTA_CUPOM"));
            quebra.avanca(f, d);
            avancaProgresso(g);
            acumula(rs);
        }
        if (quebra.temAnterior()) fechaDocumento();
        zeraProgresso(g);
    }
};

} // namespace

void GeraReg_Sped_C100_MovimentoFiscal_Saida(ContextoGeracao& g, const OpcoesGeracao& o,
                                             const std::string& filiais, int16_t mGeraExportacao,
                                             AnaliticosSaida& analiticos)
{
    EscritorSaidas e{g, o, filiais, mGeraExportacao, analiticos, {}, {}, {}, {}, {}};
    e.executa();
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida(ContextoGeracao& g, const OpcoesGeracao& o,
                                             const std::string& filiais, int16_t mGeraExportacao)
{
    AnaliticosSaida analiticos;
    GeraReg_Sped_C100_MovimentoFiscal_Saida(g, o, filiais, mGeraExportacao, analiticos);
}

} // namespace ambrel::fiscal
