// The queries of the NFC-e and SAT consumer sales.
//
// Codes and dates are the program's own values (integers and date literals); the branch list is
// rebuilt from its integers. Text columns are compared with quoted literals. A sale's NFC-e is the
// lowest linked CD_NFCE that has an NFC-e row.
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/blockC/nfce.h"

namespace ambrel::fiscal {

namespace {

std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

const std::string kValor = "(PDV_VD_IT.TOT_IT - ISNULL(PDV_VD_IT.VLR_DESC_TOT_RAT, 0))";
const std::string kFinal = "RIGHT(PDV_VD_IT.CD_TRIB_FC, 2)";
const std::string kTipo = "ISNULL(PDV_VD_IT.TIPO_IMPOSTO, 0)";
const std::string kTaxa = "ISNULL(PDV_VD_IT.TX_ICMS_IT, 0)";
const std::string kReducao = "ISNULL(PDV_VD_IT.TX_RED_IT, 0)";
const std::string kSimples = "PRC_FILIAL.REGIME_TRIBUTARIO IN (1, 2)";

// CFOP, base, rate, tax and reduced base of one item.
std::string colunasItem(const SelecaoVendas& s)
{
    const std::string cfopCodigo = "CASE WHEN " + kSimples +
                                   " THEN CASE WHEN PDV_VD_IT.CD_TRIB_FC = '500' THEN '5405' ELSE '5102' END"
                                   " WHEN " +
                                   kTipo + " = 0 THEN CASE WHEN " + kFinal +
                                   " IN ('10', '60', '70') THEN '5405' ELSE '5102' END ELSE '5933' END";
    if (!s.regrasCompletas) {
        const std::string reduzida = "(" + kReducao + " > 0 AND " + kFinal + " = '20')";
        return cfopCodigo + " AS CFOP, CASE WHEN " + kFinal + " IN ('20', '00') THEN " + kValor +
               " ELSE 0 END AS VLR_TOT_BASE, CASE WHEN " + reduzida + " THEN " + kTaxa + " * " + kReducao +
               " / 100.0 ELSE " + kTaxa + " END AS TX_ICMS_IT, CASE WHEN " + reduzida + " THEN " + kValor +
               " * (" + kReducao + " / 100.0) * (" + kTaxa + " / 100.0) ELSE " + kValor + " * (" + kTaxa +
               " / 100.0) END AS VLR_IMPOSTO, 0 AS VL_RED_BC";
    }
    const std::string semImposto =
        "((" + kSimples + " AND PDV_VD_IT.CD_TRIB_FC = '500') OR " + kTipo + " = 1)";
    const std::string aparado = "LTRIM(" + kFinal + ")";
    auto arredonda = [&](const std::string& e) { return s.tabelaTributos ? "ROUND(" + e + ", 2)" : e; };
    return "CASE WHEN ISNULL(PDV_VD_IT.CFOP, '') NOT IN ('', '0') THEN PDV_VD_IT.CFOP ELSE " + cfopCodigo +
           " END AS CFOP, CASE WHEN " + kTipo + " = 1 THEN 0 WHEN " + kFinal + " IN ('20', '00') THEN " +
           kValor + " ELSE 0 END AS VLR_TOT_BASE, CASE WHEN " + semImposto + " THEN 0 WHEN " + aparado +
           " IN ('00', '20', '02') THEN " + kTaxa + " ELSE 0 END AS TX_ICMS_IT, CASE WHEN " + semImposto +
           " THEN 0 WHEN " + aparado + " = '00' THEN " + arredonda(kValor + " * (" + kTaxa + " / 100.0)") +
           " WHEN " + aparado + " IN ('20', '02') THEN " +
           arredonda(kValor + " * (" + kReducao + " / 100.0) * (" + kTaxa + " / 100.0)") +
           " ELSE 0 END AS VLR_IMPOSTO, " +
           (s.tabelaTributos ? "CASE WHEN " + kFinal + " IN ('20', '70') THEN " + kValor + " * (" + kReducao +
                                   " / 100.0) ELSE 0 END"
                             : std::string("0")) +
           " AS VL_RED_BC";
}

// The sale's NFC-e (the lowest linked CD_NFCE that has an NFC-e row) and its cancellation record.
std::string juncaoNfce()
{
    return " LEFT JOIN PDV_VD_NFCE NFE ON NFE.CD_EMP = PDV_VD.CD_EMP AND NFE.CD_FILIAL = PDV_VD.CD_FILIAL"
           " AND NFE.CD_NFCE = (SELECT MIN(L.CD_NFCE) FROM PDV_VD_PDV_VD_NFCE L INNER JOIN PDV_VD_NFCE N"
           " ON N.CD_EMP = L.CD_EMP AND N.CD_FILIAL = L.CD_FILIAL AND N.CD_NFCE = L.CD_NFCE"
           " WHERE L.CD_EMP = PDV_VD.CD_EMP AND L.CD_FILIAL = PDV_VD.CD_FILIAL AND L.CD_VD = PDV_VD.CD_VD)"
           " LEFT JOIN PDV_VD_NFCE_CANCEL ON PDV_VD_NFCE_CANCEL.CD_NFCE = NFE.CD_NFCE"
           " AND NOT PDV_VD_NFCE_CANCEL.TP_EMIS IS NULL";
}

std::string juncaoSerie()
{
    return " LEFT JOIN PDV_CX_EST_NF_SERIE ON PDV_CX_EST_NF_SERIE.CD_EMP = PDV_CX.CD_EMP"
           " AND PDV_CX_EST_NF_SERIE.CD_FILIAL = PDV_CX.CD_FILIAL AND PDV_CX_EST_NF_SERIE.CD_CTR = "
           "PDV_CX.CD_CTR_SERIE"
           " LEFT JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = PDV_CX_EST_NF_SERIE.CD_EMP"
           " AND EST_NF_SERIE.CD_NF_SERIE = PDV_CX_EST_NF_SERIE.CD_NF_SERIE";
}

// A sale that the SAT coupons' writer declares: a CF-e number and model 59 in the sale's key.
std::string cupomSatSql()
{
    return "ISNULL(PDV_VD.NR_MFE, 0) > 0 AND SUBSTRING(PDV_VD.CHV_NFCE, 21, 2) = '59'";
}

std::string naoExiste(const std::string& tabela, const std::string& condicao)
{
    return " AND NOT EXISTS (SELECT 1 FROM " + tabela + " WHERE " + condicao + ")";
}

// A sale whose NFC-e was denied or voided (a cancellation record with TP_EMIS other than 0) is left out
// from layout 017, and below it when the branch blocks them.
bool bloqueiaNFCeCancelada(const ContextoGeracao& g)
{
    return NumeroVersao(g.mCodVersao) >= 17 || g.mBloqueiaDenegadaInutilizada == 1;
}

// The item's tax code of the branch's regime: inner (items without it are left out) or left.
std::string juncaoTributos(bool interna, const std::string& item = "PDV_VD_IT",
                           const std::string& filial = "PRC_FILIAL")
{
    return std::string(interna ? " INNER" : " LEFT") + " JOIN EST_TRIB ON EST_TRIB.CD_TRIB_FC = " + item +
           ".CD_TRIB_FC AND EST_TRIB.TIPO_REGIME_EMPRESA = CASE WHEN " + filial +
           ".REGIME_TRIBUTARIO = 1 THEN 1 ELSE 0 END";
}

// The item `item` (an alias of PDV_VD_IT) is billed on a service receipt.
std::string reciboServico(const std::string& item)
{
    return "SELECT 1 FROM PDV_VD_IT_EST_RPS RPS WHERE RPS.CD_EMP = " + item + ".CD_EMP AND RPS.CD_FILIAL = " +
           item + ".CD_FILIAL AND RPS.CD_VD = " + item + ".CD_VD AND RPS.CD_IT = " + item + ".CD_IT";
}

std::string semReciboServico(const std::string& item)
{
    return " AND NOT EXISTS (" + reciboServico(item) + ")";
}

// The sale (PDV_VD) has no SAT link of type `tipo` (of its own branch, sale and till) that also meets
// `condicao` (" AND ..." on VINC): " AND NOT EXISTS ...".
std::string semVinculoSat(int tipo, const std::string& condicao = "")
{
    return naoExiste("PDV_VD_VINC_SAT VINC",
                     "VINC.CD_EMP = PDV_VD.CD_EMP AND VINC.CD_FILIAL = PDV_VD.CD_FILIAL"
                     " AND VINC.CD_VD = PDV_VD.CD_VD AND VINC.CD_CX = PDV_VD.CD_CX"
                     " AND VINC.TIPO = " +
                         std::to_string(tipo) + condicao);
}

// The sale (PDV_VD) is one the XML writer declares in this file: held in TMP_ZBT_CUPONS_ICMS and dated in
// the period, unless "Retira" leaves it out for its type-0 link.
std::string declaradaPeloXml(const OpcoesGeracao& o)
{
    std::string sql =
        "SELECT 1 FROM TMP_ZBT_CUPONS_ICMS XML WHERE XML.CD_FILIAL = PDV_VD.CD_FILIAL AND XML.CD_VD ="
        " PDV_VD.CD_VD AND XML.CD_CX = PDV_VD.CD_CX AND " +
        PeriodoSql("PDV_VD.DT_VD", o);
    if (o.CHK_SAT_RETIRA) sql += semVinculoSat(0);
    return sql;
}

} // namespace

std::string Sql_Vendas_NFCe(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                            const SelecaoVendas& s)
{
    (void)g;
    using O = SelecaoVendas::Origem;
    const bool extemporanea = s.origem == O::Extemporanea;
    const std::string lista = FiliaisSql(filiais);
    std::string chave = extemporanea ? "PDV_VD.CHV_NFCE" : "ISNULL(NFE.CH_NFE, '')";
    std::string data = "PDV_VD.DT_VD";
    std::string extemp = "0";
    if (s.origem == O::VinculoSat) {
        data = "CASE WHEN ISNULL(PDV_VD_VINC_SAT.DOC_EXTEMPORANEO, 0) = 0 THEN PDV_VD_VINC_SAT.DT_VENDA"
               " ELSE PDV_VD.DT_VD END";
        extemp = "ISNULL(PDV_VD_VINC_SAT.DOC_EXTEMPORANEO, 0)";
    } else if (extemporanea) {
        extemp = "1";
    }
    // 1 when the SAT coupons' selection (C800) takes the sale: a CF-e number, model 59 in the sale's key
    // and a sale of the period (a SAT-linked sale is dated by its link)
    std::string cfeC800 = "0";
    if (!extemporanea) {
        cfeC800 = "CASE WHEN " + cupomSatSql() +
                  (s.origem == O::VinculoSat ? " AND " + PeriodoSql("PDV_VD.DT_VD", o) : std::string()) +
                  " THEN 1 ELSE 0 END";
    }
    std::string sql =
        "SELECT PDV_VD.CD_VD, " + std::string(extemporanea ? "1" : "0") +
        " AS TIPO_DOC, PDV_VD.CD_FILIAL, PDV_VD.NR_ECF AS NR_DOC, SUBSTRING(PDV_VD.CHV_NFCE, 21, 2) AS "
        "MODELO, " +
        chave + " AS CHAVE, PDV_VD.CHV_NFCE AS CHAVE_PDV, ISNULL(EST_NF_SERIE.SERIE, '') AS SERIE, " + data +
        " AS DT_EMI_NF, PDV_VD.VLR_TOT_PROD AS VLR_MERC, ISNULL(PDV_VD.VLR_DESC_ITENS, 0) AS VLR_DESC,"
        " ISNULL(PDV_VD_IT.VLR_DESC_TOT_RAT, 0) AS VLR_DESC_RATEIO,"
        " ISNULL(V_PDV_VD_CAB.VLR_BASE_ICMS, 0) AS VLR_BASE_ICMS_CAB, ISNULL(V_PDV_VD_CAB.VLR_ICMS, 0) AS "
        "VLR_ICMS_CAB,"
        " PDV_VD.ST_VD AS STS_NF, " +
        std::string(extemporanea ? "0" : "ISNULL(PDV_VD_NFCE_CANCEL.TP_EMIS, 0)") + " AS INUTILIZADO, " +
        extemp + " AS EXTEMP, ISNULL(PDV_VD.NR_MFE, 0) AS NR_MFE, " + cfeC800 +
        " AS CFE_C800, PDV_VD_IT.CD_TRIB_FC AS CST_ICMS, " + kValor + " AS VLR_CONT, " + colunasItem(s) +
        ", PDV_VD_IT.ST_IT, " + kTipo + " AS TIPO_IMPOSTO, " +
        (s.tabelaTributos ? "ISNULL(EST_TRIB.ISENTO, 0) AS ISENTO, ISNULL(EST_TRIB.ICMS, 0) AS ICMS"
         : s.flagsTributos
             ? "CASE WHEN EST_TRIB.CD_TRIB_FC IS NULL THEN 1 ELSE ISNULL(EST_TRIB.ISENTO, 0) END AS "
               "ISENTO, ISNULL(EST_TRIB.ICMS, 0) AS ICMS"
             : "0 AS ISENTO, 0 AS ICMS") +
        (s.marcaRecibosServico ? ", CASE WHEN EXISTS (" + reciboServico("PDV_VD_IT") + ") THEN 1 ELSE 0 END"
                               : std::string(", 0")) +
        " AS RECIBO_SERVICO";
    if (extemporanea) {
        sql += " FROM PDV_VD_SPEED PDV_VD LEFT JOIN PDV_VD_IT_SPEED PDV_VD_IT ON PDV_VD_IT.CD_EMP = "
               "PDV_VD.CD_EMP"
               " AND PDV_VD_IT.CD_FILIAL = PDV_VD.CD_FILIAL AND PDV_VD_IT.CD_VD = PDV_VD.CD_VD"
               " INNER JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = PDV_VD.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
               "PDV_VD.CD_FILIAL"
               " LEFT JOIN V_PDV_VD_CAB_SPEED V_PDV_VD_CAB ON V_PDV_VD_CAB.CD_EMP = PDV_VD.CD_EMP"
               " AND V_PDV_VD_CAB.CD_FILIAL = PDV_VD.CD_FILIAL AND V_PDV_VD_CAB.CD_VD = PDV_VD.CD_VD"
               " LEFT JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL = PDV_VD.CD_FILIAL"
               " AND PDV_CX.CD_CX = PDV_VD.CD_CX" +
               juncaoSerie() + (s.flagsTributos ? juncaoTributos(false) : std::string()) +
               " WHERE PDV_VD_IT.CD_EMP = " + empresa() + " AND PDV_VD.CD_FILIAL IN (" + lista + ") AND " +
               PeriodoSql("PDV_VD.DT_REF", o);
        return sql;
    }
    sql += " FROM PDV_VD LEFT JOIN PDV_VD_IT ON PDV_VD_IT.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_IT.CD_FILIAL = "
           "PDV_VD.CD_FILIAL"
           " AND PDV_VD_IT.CD_VD = PDV_VD.CD_VD AND PDV_VD_IT.DT_VD = PDV_VD.DT_VD"
           " INNER JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = PDV_VD.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
           "PDV_VD.CD_FILIAL"
           " LEFT JOIN V_PDV_VD_CAB ON V_PDV_VD_CAB.CD_EMP = PDV_VD.CD_EMP AND V_PDV_VD_CAB.CD_FILIAL = "
           "PDV_VD.CD_FILIAL"
           " AND V_PDV_VD_CAB.CD_VD = PDV_VD.CD_VD" +
           juncaoNfce() +
           " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL = PDV_VD.CD_FILIAL"
           " AND PDV_CX.CD_CX = PDV_VD.CD_CX" +
           juncaoSerie();
    // the tax table leaves out the items whose code has no row, but not those on a service receipt: their
    // share leaves the C100 whatever their code
    const bool recibosSemTributo = s.tabelaTributos && s.marcaRecibosServico;
    if (s.tabelaTributos || s.flagsTributos) sql += juncaoTributos(s.tabelaTributos && !recibosSemTributo);
    if (s.origem == O::VinculoSat)
        sql += " INNER JOIN PDV_VD_VINC_SAT ON PDV_VD_VINC_SAT.CD_EMP = PDV_VD.CD_EMP"
               " AND PDV_VD_VINC_SAT.CD_FILIAL = PDV_VD.CD_FILIAL AND PDV_VD_VINC_SAT.CD_VD = PDV_VD.CD_VD"
               " AND PDV_VD_VINC_SAT.CD_CX = PDV_VD.CD_CX AND PDV_VD_VINC_SAT.TIPO = 1";
    const std::string tabelaFilial = s.origem == O::VinculoSat ? "PDV_VD_VINC_SAT" : "PDV_VD";
    sql += " WHERE PDV_VD_IT.CD_EMP = " + empresa() + " AND " + tabelaFilial + ".CD_FILIAL IN (" + lista +
           ") AND " + PeriodoSql(s.origem == O::VinculoSat ? "PDV_VD_VINC_SAT.DT_VENDA" : "PDV_VD.DT_VD", o);
    // an item on a service receipt stays whatever its tax, so that its share leaves the C100
    if (s.somenteIcms)
        sql += s.marcaRecibosServico
                   ? " AND (" + kTipo + " = 0 OR EXISTS (" + reciboServico("PDV_VD_IT") + "))"
                   : " AND " + kTipo + " = 0";
    sql += " AND PDV_VD.FLAG_NFCE = 1 AND ISNULL(PDV_CX.CX_IMPORTACAO, 0) = 0 AND ISNULL(PDV_VD.ST_IMPORT, "
           "0) = 0";
    if (recibosSemTributo)
        sql += " AND (EST_TRIB.CD_TRIB_FC IS NOT NULL OR EXISTS (" + reciboServico("PDV_VD_IT") + "))";
    if (s.bloqueiaCancelados) sql += " AND ISNULL(PDV_VD_NFCE_CANCEL.TP_EMIS, 0) = 0";
    if (s.cupomSat) sql += " AND " + cupomSatSql();
    if (s.excluiXml)
        sql += naoExiste("TMP_ZBT_CUPONS_ICMS XML",
                         "XML.CD_FILIAL = PDV_VD.CD_FILIAL AND XML.CD_VD = PDV_VD.CD_VD"
                         " AND XML.CD_CX = PDV_VD.CD_CX");
    if (s.excluiDeclaradasXml) sql += " AND NOT EXISTS (" + declaradaPeloXml(o) + ")";
    if (s.retiraSatTipo0) sql += semVinculoSat(0);
    if (s.excluiVinculadasSat)
        sql +=
            semVinculoSat(1, " AND VINC.CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("VINC.DT_VENDA", o));
    return sql;
}

namespace {

// The outer selection over one or more item selections: one row per group.
std::string agrupa(const std::string& derivada)
{
    return "SELECT CD_VD AS CD_DOC, TIPO_DOC, CD_FILIAL, NR_DOC, MODELO, CHAVE, ISNULL(CHAVE_PDV, '') AS "
           "CHAVE_PDV,"
           " SERIE, DT_EMI_NF, VLR_MERC, VLR_DESC, SUM(VLR_DESC_RATEIO) AS VLR_DESC_RATEIO, "
           "VLR_BASE_ICMS_CAB,"
           " VLR_ICMS_CAB, STS_NF, INUTILIZADO, EXTEMP, NR_MFE, CFE_C800, CST_ICMS, CFOP, TX_ICMS_IT,"
           " CAST(ROUND(SUM(VLR_CONT), 2) AS MONEY) AS VLR_CONT, CAST(ROUND(SUM(VLR_TOT_BASE), 2) AS MONEY) "
           "AS "
           "VLR_BASE_ICMS_IT,"
           " CAST(ROUND(SUM(VLR_IMPOSTO), 2) AS MONEY) AS VLR_ICMS_IT, CAST(ROUND(SUM(VL_RED_BC), 2) AS "
           "MONEY) "
           "AS VL_RED_BC,"
           " ST_IT, TIPO_IMPOSTO, ISENTO, ICMS, CASE WHEN CFOP IN "
           "('5403','5405','6404','5409','6409','5910','6910','5927') THEN 1 ELSE 0 END AS VENDA_FLAG_RESS,"
           " RECIBO_SERVICO FROM (" +
           derivada +
           ") TEMP GROUP BY CD_VD, TIPO_DOC, CD_FILIAL, NR_DOC, MODELO, CHAVE, CHAVE_PDV, SERIE, DT_EMI_NF,"
           " VLR_MERC, VLR_DESC, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, STS_NF, INUTILIZADO, EXTEMP, NR_MFE, "
           "CFE_C800, CST_ICMS,"
           " CFOP, TX_ICMS_IT, ST_IT, TIPO_IMPOSTO, ISENTO, ICMS, RECIBO_SERVICO";
}

} // namespace

namespace {

// A reading of the sales of `filiais`, `selecao(lista)` its statement of a list (a SELECT without its
// order), ordered by `ordem` (" ORDER BY ...", by the statement's column names): one part a branch over
// a list (UniaoFiliaisSql), each seeking its branch's period.
std::string porFiliais(const std::string& filiais,
                       const std::function<std::string(const std::string&)>& selecao,
                       const std::string& ordem)
{
    static const std::string select = "SELECT ", orderBy = " ORDER BY ";
    return UniaoFiliaisSql(
        filiais, [&](const std::string& lista) { return selecao(lista).substr(select.size()); },
        FormaFiliais().ordenada(ordem.substr(orderBy.size())));
}

} // namespace

std::string Sql_Inutilizadas_NFCe(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT EST_NF_NFE_INU.CD_INU AS CD_DOC, 2 AS TIPO_DOC, EST_NF_NFE_INU.CD_FILIAL,"
           " EST_NF_NFE_INU.NR_NF AS NR_DOC, '65' AS MODELO, '' AS CHAVE, '' AS CHAVE_PDV,"
           " ISNULL(EST_NF_SERIE.SERIE, '') AS SERIE, NULL AS DT_EMI_NF, 0 AS VLR_MERC, 0 AS VLR_DESC,"
           " 0 AS VLR_DESC_RATEIO, 0 AS VLR_BASE_ICMS_CAB, 0 AS VLR_ICMS_CAB, 1 AS STS_NF, 1 AS INUTILIZADO,"
           " 0 AS EXTEMP, 0 AS NR_MFE, 0 AS CFE_C800, '' AS CST_ICMS, '' AS CFOP, 0 AS TX_ICMS_IT, 0 AS "
           "VLR_CONT,"
           " 0 AS VLR_BASE_ICMS_IT, 0 AS VLR_ICMS_IT, 0 AS VL_RED_BC, 0 AS ST_IT, 0 AS TIPO_IMPOSTO, 0 AS "
           "ISENTO,"
           " 0 AS ICMS, 0 AS VENDA_FLAG_RESS, 0 AS RECIBO_SERVICO"
           " FROM EST_NF_NFE_INU INNER JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = EST_NF_NFE_INU.CD_EMP"
           " AND EST_NF_SERIE.CD_NF_SERIE = EST_NF_NFE_INU.CD_NF_SERIE"
           " INNER JOIN EST_NF_NFE_INU_VALIDADA ON EST_NF_NFE_INU_VALIDADA.CD_INU = EST_NF_NFE_INU.CD_INU"
           " WHERE EST_NF_NFE_INU.CD_EMP = " +
           empresa() + " AND EST_NF_NFE_INU.CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " +
           PeriodoSql("EST_NF_NFE_INU.DT_CAD", o) +
           " AND EXISTS (SELECT 1 FROM PDV_CX_EST_NF_SERIE S WHERE S.CD_EMP = EST_NF_NFE_INU.CD_EMP"
           " AND S.CD_FILIAL = EST_NF_NFE_INU.CD_FILIAL AND S.CD_NF_SERIE = EST_NF_NFE_INU.CD_NF_SERIE)";
}

std::string Sql_NFCe(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    SelecaoVendas s;
    s.tabelaTributos = true;
    s.marcaRecibosServico = true;
    s.bloqueiaCancelados = bloqueiaNFCeCancelada(g);
    s.excluiXml = g.mGeraSpedXml > 0;
    s.retiraSatTipo0 = o.CHK_SAT_RETIRA;
    return porFiliais(
        filiais,
        [&](const std::string& lista) {
            std::string sql = agrupa(Sql_Vendas_NFCe(g, o, lista, s));
            // voided numbers are declared up to layout 016 only, whatever the branch's setting
            if (!versaoSemNumerosInutilizados(g.mCodVersao))
                sql += " UNION ALL " + Sql_Inutilizadas_NFCe(o, lista);
            return sql;
        },
        kOrdemVendasNFCe);
}

void Monta_Sql_NFCe_Extemporanea(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    SelecaoVendas s;
    s.origem = SelecaoVendas::Origem::Extemporanea;
    s.regrasCompletas = false;
    s.flagsTributos = true;
    s.marcaRecibosServico = true;
    g.mSqlNFCeExtemporanea = " UNION ALL " + Sql_Vendas_NFCe(g, o, filiais, s);
}

std::string Sql_NFCe_Sat(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    SelecaoVendas s;
    s.regrasCompletas = false;
    s.somenteIcms = true;
    s.flagsTributos = true;
    s.marcaRecibosServico = true;
    s.bloqueiaCancelados = bloqueiaNFCeCancelada(g);
    s.excluiXml = g.mGeraSpedXml > 0;
    s.retiraSatTipo0 = o.CHK_SAT_RETIRA;
    s.excluiVinculadasSat = o.CHK_SAT_INCLUI;
    return porFiliais(
        filiais,
        [&](const std::string& lista) {
            std::string sql = agrupa(Sql_Vendas_NFCe(g, o, lista, s));
            if (o.CHK_SAT_INCLUI) {
                SelecaoVendas v = s;
                v.origem = SelecaoVendas::Origem::VinculoSat;
                v.excluiXml = v.retiraSatTipo0 = v.excluiVinculadasSat = false;
                // a sale the XML writer declares by its own date is not declared again by its link
                v.excluiDeclaradasXml = g.mGeraSpedXml > 0;
                // the late sales only when the company asks for them, as the driver reads the setting
                g.mSqlNFCeExtemporanea.clear();
                if (!g.mGeraVendasExtemporaneas.empty()) Monta_Sql_NFCe_Extemporanea(g, o, lista);
                sql += " UNION ALL " + agrupa(Sql_Vendas_NFCe(g, o, lista, v) + g.mSqlNFCeExtemporanea);
            }
            return sql;
        },
        kOrdemVendasNFCe);
}

std::string Sql_Cupons_SAT(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    SelecaoVendas s;
    s.cupomSat = true;
    // the XML writer leaves every CF-e to this one
    s.excluiXml = g.mGeraSpedXml > 0 && !versaoCFeSomenteC800(g.mCodVersao);
    return porFiliais(
        filiais, [&](const std::string& lista) { return agrupa(Sql_Vendas_NFCe(g, o, lista, s)); },
        kOrdemVendasNFCe);
}

namespace {

// The sale's item I is the first active item of its product: the one whose codes its XML item takes.
std::string primeiroItemDoProduto(const std::string& i)
{
    return i + ".CD_IT = (SELECT MIN(P.CD_IT) FROM PDV_VD_IT P WHERE P.CD_EMP = " + i + ".CD_EMP AND P.CD_FILIAL = " +
           i + ".CD_FILIAL AND P.CD_VD = " + i + ".CD_VD AND P.CD_PROD = " + i + ".CD_PROD AND P.ST_IT = 1)";
}

// The items of the row's sale (PDV_VD) as I.
std::string itensDaVenda()
{
    return "FROM PDV_VD_IT I WHERE I.CD_EMP = PDV_VD.CD_EMP AND I.CD_FILIAL = PDV_VD.CD_FILIAL AND I.CD_VD = "
           "PDV_VD.CD_VD AND I.DT_VD = PDV_VD.DT_VD";
}

// The sale (PDV_VD) has nothing left to declare beside its service receipts: every item of it is on a
// receipt, or every active one (ST_IT 1), whatever its items cancelled at the till. The plain and the
// SAT-linked writers judge their sales' groups the same way.
std::string somenteRecibosServico()
{
    const std::string recibo = "EXISTS (" + reciboServico("I") + ")";
    const auto todos = [&](const std::string& itens) {
        return "(EXISTS (SELECT 1 " + itensDaVenda() + itens + " AND " + recibo + ") AND NOT EXISTS (SELECT 1 " +
               itensDaVenda() + itens + " AND NOT " + recibo + "))";
    };
    return "(" + todos("") + " OR " + todos(" AND I.ST_IT = 1") + ")";
}

} // namespace

std::string Sql_NFCe_Xml(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string recibo = "EXISTS (" + reciboServico("I") + ")";
    // The share of the active items billed on a service receipt, which the analytic lines leave out:
    // their value and their discount in the sale.
    const std::string servico = "(SELECT SUM(I.TOT_IT - ISNULL(I.VLR_DESC_TOT_RAT, 0)) " + itensDaVenda() +
                                " AND I.ST_IT = 1 AND " + recibo + ")";
    const std::string descontoServico = "(SELECT SUM(ISNULL(I.VLR_DESC_TOT_RAT, 0)) " + itensDaVenda() +
                                        " AND I.ST_IT = 1 AND " + recibo + ")";
    std::string filtros;
    if (bloqueiaNFCeCancelada(g)) filtros += " AND ISNULL(PDV_VD_NFCE_CANCEL.TP_EMIS, 0) = 0";
    filtros += " AND NOT " + somenteRecibosServico();
    if (o.CHK_SAT_RETIRA) filtros += semVinculoSat(0);
    const auto selecao = [&](const std::string& lista) {
        return "PDV_VD.CD_VD AS CD_DOC, 0 AS TIPO_DOC, PDV_VD.CD_FILIAL, PDV_VD.NR_ECF AS NR_DOC,"
               " SUBSTRING(PDV_VD.CHV_NFCE, 21, 2) AS MODELO, ISNULL(NFE.CH_NFE, '') AS CHAVE,"
               " ISNULL(PDV_VD.CHV_NFCE, '') AS CHAVE_PDV, ISNULL(EST_NF_SERIE.SERIE, '') AS SERIE,"
               " PDV_VD.DT_VD AS DT_EMI_NF, PDV_VD.VLR_TOT_PROD AS VLR_MERC, ISNULL(TMP.VLR_DESSCONTO, 0) AS "
               "VLR_DESC,"
               " 0 AS VLR_DESC_RATEIO, ISNULL(TMP.VLR_BASE_ICMS, 0) AS VLR_BASE_ICMS_CAB,"
               " ISNULL(TMP.VLR_ICMS, 0) AS VLR_ICMS_CAB, PDV_VD.ST_VD AS STS_NF,"
               " ISNULL(PDV_VD_NFCE_CANCEL.TP_EMIS, 0) AS INUTILIZADO, 0 AS EXTEMP, ISNULL(PDV_VD.NR_MFE, 0) "
               "AS "
               "NR_MFE,"
               " CASE WHEN " +
               cupomSatSql() +
               " AND EXISTS (SELECT 1 FROM PDV_VD_IT I WHERE I.CD_EMP = PDV_VD.CD_EMP AND I.CD_FILIAL = "
               "PDV_VD.CD_FILIAL"
               " AND I.CD_VD = PDV_VD.CD_VD AND I.DT_VD = PDV_VD.DT_VD) THEN 1 ELSE 0 END AS CFE_C800, " +
               servico + " AS VLR_SERVICO_RPS, " + descontoServico +
               " AS VLR_DESC_RPS"
               " FROM PDV_VD INNER JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = PDV_VD.CD_EMP"
               " AND PRC_FILIAL.CD_FILIAL = PDV_VD.CD_FILIAL" +
               juncaoNfce() +
               " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL = PDV_VD.CD_FILIAL"
               " AND PDV_CX.CD_CX = PDV_VD.CD_CX" +
               juncaoSerie() +
               " INNER JOIN TMP_ZBT_CUPONS_ICMS TMP ON TMP.CD_FILIAL = PDV_VD.CD_FILIAL AND TMP.CD_VD = "
               "PDV_VD.CD_VD"
               " AND TMP.CD_CX = PDV_VD.CD_CX"
               " WHERE PDV_VD.CD_EMP = " +
               empresa() + " AND PDV_VD.CD_FILIAL IN (" + FiliaisSql(lista) + ") AND " +
               PeriodoSql("PDV_VD.DT_VD", o) +
               " AND PDV_VD.FLAG_NFCE = 1 AND ISNULL(PDV_CX.CX_IMPORTACAO, 0) = 0 AND "
               "ISNULL(PDV_VD.ST_IMPORT, "
               "0) = 0" +
               filtros;
    };
    return UniaoFiliaisSql(filiais, selecao,
                           FormaFiliais().ordenada("PDV_VD.CD_FILIAL, PDV_VD.CD_VD", "CD_FILIAL, CD_DOC"));
}

namespace {

std::string cfopItemXml(const std::string& i)
{
    return "CASE WHEN ISNULL(" + i + ".TIPO_IMPOSTO, 0) = 0 THEN CASE WHEN RIGHT(" + i +
           ".CD_TRIB_FC, 2) IN ('10', '60', '70') THEN '5.405' ELSE '5.102' END ELSE '5.933' END";
}

// The sales of the period that the XML writer may declare, as V, joined to `juncoes`: the NFC-e sales of
// the branches dated in the period and held in TMP_ZBT_CUPONS_ICMS. A superset of its selection: the
// writer takes the groups of the sales it declares.
std::string vendasXmlDoPeriodo(const OpcoesGeracao& o, const std::string& filiais, const std::string& juncoes,
                               const std::string& condicoes)
{
    return " FROM PDV_VD V" + juncoes + " WHERE V.CD_EMP = " + empresa() + " AND V.CD_FILIAL IN (" +
           FiliaisSql(filiais) + ") AND " + PeriodoSql("V.DT_VD", o) +
           " AND V.FLAG_NFCE = 1 AND EXISTS (SELECT 1 FROM TMP_ZBT_CUPONS_ICMS X"
           " WHERE X.CD_FILIAL = V.CD_FILIAL AND X.CD_VD = V.CD_VD AND X.CD_CX = V.CD_CX)" +
           condicoes;
}

// The groups of the XML sales over the derived table RS (one row per item: CD_FILIAL, CD_VD, CST_ICMS,
// CFOP, TX_ICMS_IT, VLR_CONT, VLR_BASE_ICMS, VLR_ICMS_IT and OUTROS), by branch and sale, with the
// exempt-and-other value of the São Paulo closing pair: value less base of the items whose tax code is
// neither exempt nor of ICMS.
// Over a list of branches one part a branch (UniaoFiliaisSql): `derivada(lista)` of a list.
std::string gruposXml(const std::string& filiais,
                      const std::function<std::string(const std::string&)>& derivada)
{
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            return "CD_FILIAL, CD_VD, CST_ICMS, CFOP, TX_ICMS_IT, SUM(VLR_CONT) AS VLR_CONT,"
                   " SUM(VLR_BASE_ICMS) AS VLR_BASE_ICMS, SUM(VLR_ICMS_IT) AS VLR_ICMS_IT,"
                   " SUM(CASE WHEN OUTROS = 1 THEN VLR_CONT - VLR_BASE_ICMS ELSE 0 END) AS VLR_ISENTOS FROM "
                   "(" +
                   derivada(lista) + ") RS GROUP BY CD_FILIAL, CD_VD, CST_ICMS, CFOP, TX_ICMS_IT";
        },
        FormaFiliais().ordenada("CD_FILIAL, CD_VD, CST_ICMS, CFOP, TX_ICMS_IT"));
}

// OUTROS of the item I: its tax code of the branch's regime has its row, with ISENTO and ICMS 0 (a
// code without its row adds nothing).
std::string outrosItemXml()
{
    return ", CASE WHEN EST_TRIB.CD_TRIB_FC IS NOT NULL AND ISNULL(EST_TRIB.ISENTO, 0) = 0 AND "
           "ISNULL(EST_TRIB.ICMS, 0) = 0 THEN 1 ELSE 0 END AS OUTROS";
}

std::string juncaoTributosXml()
{
    return " LEFT JOIN PRC_FILIAL F ON F.CD_EMP = I.CD_EMP AND F.CD_FILIAL = I.CD_FILIAL" +
           juncaoTributos(false, "I", "F");
}

} // namespace

std::string Sql_NFCe_Xml_Itens(const OpcoesGeracao& o, const std::string& filiais)
{
    // Each XML item counts once, with the codes of the sale's first active item of its product.
    return gruposXml(filiais, [&](const std::string& lista) {
        return "SELECT V.CD_FILIAL, V.CD_VD, I.CD_TRIB_FC AS CST_ICMS, " + cfopItemXml("I") +
               " AS CFOP, ISNULL(T.PERC_ICMS, 0) AS TX_ICMS_IT,"
               " T.VLR_UNITARIO - ISNULL(T.VLR_DESC, 0) AS VLR_CONT,"
               " ISNULL(T.VLR_BASE_ICMS, 0) AS VLR_BASE_ICMS, ISNULL(T.VLR_ICMS, 0) AS VLR_ICMS_IT" +
               outrosItemXml() +
               vendasXmlDoPeriodo(o, lista,
                                  " INNER JOIN TMP_ZBT_CUPONS_ICMS_IT T ON T.CD_FILIAL = V.CD_FILIAL"
                                  " AND T.CD_VD = V.CD_VD INNER JOIN PDV_VD_IT I ON I.CD_EMP = V.CD_EMP"
                                  " AND I.CD_FILIAL = T.CD_FILIAL AND I.CD_VD = T.CD_VD"
                                  " AND I.CD_PROD = T.CD_PROD" +
                                      juncaoTributosXml(),
                                  " AND I.ST_IT = 1 AND " + primeiroItemDoProduto("I") +
                                      semReciboServico("I"));
    });
}

std::string Sql_NFCe_Xml_Itens_Venda(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string v = "(I.TOT_IT - ISNULL(I.VLR_DESC_TOT_RAT, 0))";
    const std::string reduzida = "(ISNULL(I.TX_RED_IT, 0) > 0 AND RIGHT(I.CD_TRIB_FC, 2) = '20')";
    const std::string taxa = "ISNULL(I.TX_ICMS_IT, 0)";
    return gruposXml(filiais, [&](const std::string& lista) {
        return "SELECT V.CD_FILIAL, V.CD_VD, I.CD_TRIB_FC AS CST_ICMS, " + cfopItemXml("I") +
               " AS CFOP, CASE WHEN " + reduzida + " THEN " + taxa + " * I.TX_RED_IT / 100.0 ELSE " + taxa +
               " END AS TX_ICMS_IT, " + v +
               " AS VLR_CONT, CASE WHEN RIGHT(I.CD_TRIB_FC, 2) IN ('20', '00') THEN " + v +
               " ELSE 0 END AS VLR_BASE_ICMS, CASE WHEN " + reduzida + " THEN " + v +
               " * (I.TX_RED_IT / 100.0) * (" + taxa + " / 100.0) ELSE " + v + " * (" + taxa +
               " / 100.0) END AS VLR_ICMS_IT" + outrosItemXml() +
               vendasXmlDoPeriodo(
                   o, lista,
                   " INNER JOIN PDV_VD_IT I ON I.CD_EMP = V.CD_EMP AND I.CD_FILIAL = V.CD_FILIAL"
                   " AND I.CD_VD = V.CD_VD" +
                       juncaoTributosXml(),
                   " AND I.ST_IT = 1" + semReciboServico("I"));
    });
}

std::string Sql_NFCe_Export(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    auto selecao = [&](const std::string& lista) {
        std::string sql =
            "CD_FILIAL, CD_VD AS CD_DOC, ST_VD AS STS_NF, 'CLI' AS TIPO_PART, CD_CLI AS CD_ORIG, SERIE,"
            " NR_ECF AS NR_DOC, NR_AUTORIZADOR AS CHAVE, DT_VD AS DT_EMI_NF, VLR_VD AS VLR_MERC,"
            " VLR_DESC_CORPO AS Vlr_Desc, VLR_BASE_ICMS AS VLR_BASE_ICMS_CAB, VLR_ICMS AS VLR_ICMS_CAB, "
            "VLR_LIQ_VD,"
            " CD_IT AS NUM_IT, CD_PROD AS COD_ITEM, DS_PROD, QT_IT, VLR_IT AS VLR_ITEM, VLR_DESC_IT,"
            " CD_TRIB AS CST_ICMS, CFOP, 0 AS CD_NT_OP, VLR_BASE_ICMS_IT AS VLR_BASE_ICMS, ALIQ_ICMS, "
            "VLR_ICMS_IT,"
            " VLR_BASE_SUBS_IT AS VLR_BASE_SUBS, 0 AS VLR_ICMS_SUBS, CST_PIS, VLR_BASE_PIS_IT AS "
            "VLR_BASE_PIS,"
            " PERC_ALIQ_PIS, VLR_PIS_IT AS VLR_PIS, CST_COFINS, VLR_BASE_COFINS_IT AS VLR_BASE_COFINS,"
            " PERC_ALIQ_COFINS, VLR_COFINS_IT AS VLR_COFINS, INUTILIZADO, CONSUMIDOR_FINAL"
            " FROM V_PDV_VD_NFCE WHERE CD_EMP = " +
            empresa() + " AND CD_FILIAL IN (" + FiliaisSql(lista) + ") AND " + PeriodoSql("DT_VD", o) +
            " AND ST_IT = 1";
        if (g.mGeraExportacao == 1 && o.CHK_REG_CANC_EXP) sql += " AND V_PDV_VD_NFCE.ST_VD = 0";
        if (g.mBloqueiaDenegadaInutilizada == 1) sql += " AND " + InutilizadoSql("") + " = 0";
        return sql;
    };
    // one part a branch over a list (UniaoFiliaisSql), each seeking its branch's period
    const std::string sql = UniaoFiliaisSql(
        filiais, selecao, FormaFiliais().ordenada("CD_FILIAL, CD_VD, CD_IT", "CD_FILIAL, CD_DOC, NUM_IT"));
    if (g.mCliConsFinalExport != "1") return sql;
    // The customer as the export 0150 reads it from the sale: registered (CLI_CADASTRADO), its CONS_FINAL and
    // its document number.
    return "SELECT N.*, CASE WHEN RC_CLI.CD_CLI IS NULL THEN 0 ELSE 1 END AS CLI_CADASTRADO, " +
           ConsumidorFinalClienteSql() + " AS CLI_CONS_FINAL, " +
           DocumentoClienteSql("(SELECT TOP 1 P.CGC_CPF FROM PDV_VD P WHERE P.CD_EMP = " + empresa() +
                               " AND P.CD_FILIAL = N.CD_FILIAL AND P.CD_VD = N.CD_DOC)") +
           " AS CLI_DOCUMENTO FROM (" + UniaoFiliaisSql(filiais, selecao) +
           ") N LEFT JOIN RC_CLI ON RC_CLI.CD_EMP = " + empresa() +
           " AND RC_CLI.CD_CLI = N.CD_ORIG ORDER BY N.CD_FILIAL, N.CD_DOC, N.NUM_IT";
}

std::string Sql_Itens_C190_NFCe(const std::string& condicao)
{
    const std::string v = "(PDV_VD_IT.TOT_IT - ISNULL(PDV_VD_IT.VLR_DESC_TOT_RAT, 0))";
    const std::string c = "RIGHT(PDV_VD_IT.CD_TRIB_FC, 2)";
    const std::string reducao = "(PDV_VD_IT.TX_RED_IT > 0 AND " + c + " = '20')";
    return "SELECT PDV_VD.CD_EMP, PDV_VD.CD_FILIAL, PDV_VD.CD_VD, " + v + " AS VLR_CONT, " + c +
           " AS CST_ICMS, CASE WHEN " + c +
           " IN ('10', '60', '70') THEN '5.405' ELSE '5.102' END AS CFOP,"
           " CASE WHEN " +
           c + " IN ('20', '00') THEN " + v + " ELSE 0 END AS VLR_TOT_BASE, CASE WHEN " + reducao +
           " THEN PDV_VD_IT.TX_ICMS_IT * PDV_VD_IT.TX_RED_IT / 100.0 ELSE PDV_VD_IT.TX_ICMS_IT END AS "
           "TX_ICMS_IT,"
           " CASE WHEN " +
           reducao + " THEN " + v +
           " * (PDV_VD_IT.TX_RED_IT / 100.0) * (PDV_VD_IT.TX_ICMS_IT / 100.0) ELSE " + v +
           " * (PDV_VD_IT.TX_ICMS_IT / 100.0) END AS VLR_IMPOSTO"
           " FROM PDV_VD INNER JOIN PDV_VD_IT ON PDV_VD_IT.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_IT.CD_FILIAL = "
           "PDV_VD.CD_FILIAL AND PDV_VD_IT.CD_VD = PDV_VD.CD_VD AND PDV_VD_IT.DT_VD = PDV_VD.DT_VD"
           " WHERE " +
           condicao +
           // a sale with an NFC-e: its items count once, however many NFC-e rows it links
           " AND EXISTS (SELECT 1 FROM PDV_VD_PDV_VD_NFCE L INNER JOIN PDV_VD_NFCE N ON N.CD_EMP = L.CD_EMP"
           " AND N.CD_FILIAL = L.CD_FILIAL AND N.CD_NFCE = L.CD_NFCE WHERE L.CD_EMP = PDV_VD.CD_EMP"
           " AND L.CD_FILIAL = PDV_VD.CD_FILIAL AND L.CD_VD = PDV_VD.CD_VD)";
}

std::string Sql_C190_NFCe_Venda(long long filial, long long venda)
{
    return "SELECT CST_ICMS, CD_VD, CFOP, CAST(ROUND(SUM(VLR_CONT), 2) AS MONEY) AS VLR_CONT,"
           " CAST(ROUND(SUM(VLR_TOT_BASE), 2) AS MONEY) AS VLR_TOT_BASE, CAST(TX_ICMS_IT AS MONEY) AS "
           "TX_ICMS_IT,"
           " CAST(ROUND(SUM(VLR_IMPOSTO), 2) AS MONEY) AS Vlr_Imposto FROM (" +
           Sql_Itens_C190_NFCe("PDV_VD.CD_EMP = " + empresa() + " AND PDV_VD.CD_FILIAL = " +
                               std::to_string(filial) + " AND PDV_VD.CD_VD = " + std::to_string(venda)) +
           ") TEMP GROUP BY TX_ICMS_IT, CST_ICMS, CD_VD, CFOP";
}

} // namespace ambrel::fiscal
