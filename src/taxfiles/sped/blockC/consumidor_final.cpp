// SPED block C consumer-invoice summaries (C300, C310).
#include "taxfiles/sped/blockC/consumidor_final.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"

namespace ambrel::fiscal {

// Turns the branch's output invoices into summary lines: SqlC300 groups them in the database, and
// the writer walks those groups in date, series and status order. For each group it keeps, the
// writer sends the C300 first and then runs SqlC310 with that group's series and date, so the C310
// lines follow their own header. The outer recordset stays open while one inner query runs per
// written group. A null issue date or total stops the run with an error, while null tax sums are
// written as zero.
std::string SqlC300(const ContextoGeracao& g, const OpcoesGeracao& o, int32_t filial)
{
    const std::string emp = std::to_string(gCodEmpresa), fil = std::to_string(filial);
    // Builds a correlated subselect that totals one item column per invoice, under the column's
    // own name so the outer level can sum it again. Items of 1.50, null and 2.00 give 3.50.
    // Joining the items instead would repeat VLR_NF once per item and inflate the group's total.
    auto soma = [&](const char* coluna) {
        return std::string("(SELECT SUM(ISNULL(I.") + coluna +
               ",0)) FROM EST_NF_SAI_IT I WHERE I.CD_EMP = EST_NF_SAI.CD_EMP AND I.CD_FILIAL = "
               "EST_NF_SAI.CD_FILIAL"
               " AND I.CD_NF = EST_NF_SAI.CD_NF) AS " +
               coluna;
    };
    // Each invoice is one row of the inner level, so its total counts once in the group's sum.
    std::string notas =
        "SELECT EST_NF_SERIE.SERIE, EST_NF_SAI.NF_NF, EST_NF_SAI.VLR_NF, EST_NF_SAI.DT_EMI_NF, "
        "EST_NF_SAI.STS_NF, " +
        soma("VLR_PIS") + ", " + soma("VLR_COFINS") +
        " FROM EST_NF_SAI INNER JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = EST_NF_SAI.CD_EMP AND"
        " EST_NF_SERIE.CD_NF_SERIE = EST_NF_SAI.CD_NF_SERIE LEFT JOIN EST_NF_SAI_NFE ON "
        "EST_NF_SAI_NFE.CD_EMP ="
        " EST_NF_SAI.CD_EMP AND EST_NF_SAI_NFE.CD_FILIAL = EST_NF_SAI.CD_FILIAL AND EST_NF_SAI_NFE.CD_NF ="
        " EST_NF_SAI.CD_NF WHERE EST_NF_SAI.CD_EMP = " +
        emp + " AND EST_NF_SAI.CD_FILIAL = " + fil + " AND " + PeriodoSql("EST_NF_SAI.DT_EMI_NF", o) +
        " AND EXISTS (SELECT 1 FROM EST_NF_SAI_IT I WHERE I.CD_EMP = EST_NF_SAI.CD_EMP AND I.CD_FILIAL ="
        " EST_NF_SAI.CD_FILIAL AND I.CD_NF = EST_NF_SAI.CD_NF)"
        " AND NOT EXISTS (SELECT 1 FROM PDV_VD_EST_NF_SAI P WHERE P.CD_EMP = EST_NF_SAI.CD_EMP AND "
        "P.CD_FILIAL ="
        " EST_NF_SAI.CD_FILIAL AND P.CD_NF = EST_NF_SAI.CD_NF)";
    // Any non-empty setting turns this filter on. Invoices of a series with TP_SR_NFE 1 then need
    // an NR_AUTORIZADOR, those with 0 or null pass without one, and other values drop out.
    if (!g.mBloqueiaNfSaiSemChave.empty())
        notas += " AND ((EST_NF_SAI_NFE.NR_AUTORIZADOR IS NOT NULL AND EST_NF_SERIE.TP_SR_NFE = 1) OR"
                 " (ISNULL(EST_NF_SERIE.TP_SR_NFE,0) = 0))";
    // Status is part of the grouping, so a number range can span invoices of another group. With
    // invoices 10 and 12 in status 0 and 11 in status 1, all of one series and day, the first
    // group reads 10 to 12 but sums only those two.
    return "SELECT SERIE, MIN(NF_NF) AS NR_DOC_INI, MAX(NF_NF) AS NR_DOC_FIN, SUM(VLR_NF) AS VLR_DOC, "
           "DT_EMI_NF,"
           " SUM(VLR_PIS) AS VLR_PIS, SUM(VLR_COFINS) AS VLR_COFINS, STS_NF FROM (" +
           notas + ") NOTAS GROUP BY SERIE, DT_EMI_NF, STS_NF ORDER BY DT_EMI_NF, SERIE, STS_NF";
}

std::string SqlC310(int32_t filial, const std::string& serie, const DataHora& dia)
{
    return "SELECT DISTINCT EST_NF_SAI.NF_NF FROM EST_NF_SAI INNER JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP ="
           " EST_NF_SAI.CD_EMP AND EST_NF_SERIE.CD_NF_SERIE = EST_NF_SAI.CD_NF_SERIE WHERE EST_NF_SAI.CD_EMP "
           "= " +
           std::to_string(gCodEmpresa) + " AND EST_NF_SAI.CD_FILIAL = " + std::to_string(filial) +
           " AND EST_NF_SERIE.SERIE = " + TextoSql(serie) + " AND " +
           PeriodoDiasSql("EST_NF_SAI.DT_ENT_SAI", dia, dia) +
           " AND EST_NF_SAI.STS_NF = 1 ORDER BY EST_NF_SAI.NF_NF";
}

void GeraReg_Sped_C300_NF_Consumidor_Final(ContextoGeracao& g, const OpcoesGeracao& o, int32_t filial)
{
    for (const char* r : {"C300", "C310", "C320", "C321"})
        g.mQtdReg[r] = 0;
    // The counters above are set before this query, so a branch without invoices still leaves them
    // at zero. It returns before the progress display starts.
    db::Recordset rs = AbreConsulta(SqlC300(g, o, filial), true);
    if (rs.eof()) return;
    iniciaProgresso(g, rs.recordCount());
    mostraStatus(g, "Exportando Notas Fiscais de venda a consumidor final... Aguarde!!!");
    for (; !rs.eof(); rs.moveNext()) {
        // A null status reads as 0, so its group is written too.
        if (rs["STS_NF"].inteiroOu(0) != 0) continue;
        const std::string serie = rs["SERIE"].textoOu("");
        // A group has no single document number, so errors name the branch and series only.
        const std::string doc = "filial " + std::to_string(filial) + ", série " + serie;
        const DataHora dia = DataExigida(rs["DT_EMI_NF"], "DT_EMI_NF", doc);
        escreveLinha(g, Registro("C300")
                            .campo("02")
                            .campo(serie)
                            .campoVazio()
                            .campo(rs["NR_DOC_INI"].textoOu(""))
                            .campo(rs["NR_DOC_FIN"].textoOu(""))
                            .campoData(dia)
                            .campoValor(ValorExigido(rs["VLR_DOC"], "VLR_NF", doc))
                            .campoValor(rs["VLR_PIS"].decimalOu(Decimal(0)))
                            .campoValor(rs["VLR_COFINS"].decimalOu(Decimal(0)))
                            .campoVazio());
        avancaProgresso(g);
        for (db::Recordset c = AbreConsulta(SqlC310(filial, serie, dia), true); !c.eof(); c.moveNext())
            escreveLinha(g, Registro("C310").campo(c["NF_NF"].textoOu("")));
    }
    zeraProgresso(g);
}

} // namespace ambrel::fiscal
