// The electronic book's fiscal entries of block E: per pass (entries, then exits) one E020 per
// document of the file's branches and period, followed by one E025 per tax group of a valid document.
//
// A document is (branch, CD_DOC): the order keeps each one's rows together, the DAR part of an entry
// beside its ordinary items. The E020 amounts are the sums of the document's E025 amounts, as they
// are written; a document of a status other than valid (0) or cancelled (1) has no E025 lines, so its
// amounts are zero. A group sum the database leaves NULL reads 0. Every amount is an exact Decimal.
#include "taxfiles/livro/lancamentos_livro.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/leitura_por_documento_livro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/documentos_c.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace ambrel::fiscal {

namespace {

// An item counts as taxed when its tax code carries ICMS, or substitution on a movement of type 11.
std::string tributado(const char* trib)
{
    // The parameter is the alias of the tax table, since the DAR half joins it under another name.
    // The callers place this test in a CASE outside the SUMs, so ICMS, SUBS_TRIB and TP_MOV must
    // stay in their GROUP BY lists. The outer parentheses keep the OR whole if the test is
    // combined with another condition.
    return std::string("(") + trib + ".ICMS = 1 OR (" + trib + ".SUBS_TRIB = 1 AND GLB_MOV_OP.TP_MOV = 11))";
}

std::string serie()
{
    // The concatenation operator is asked for at run time because it depends on the engine. Both
    // parts are guarded against NULL, which could otherwise turn the whole text NULL: 'NF' and '1'
    // give 'NF - 1', and two missing parts give ' - '. SerieLivro later turns this text into the
    // series that is written.
    const std::string c = Concat();
    return "ISNULL(EST_NF_SERIE.ESPC, '') " + c + " ' - ' " + c + " ISNULL(EST_NF_SERIE.SERIE, '')";
}

std::string tipoParticipante(const char* destOrig)
{
    // A NULL matches neither WHEN, so it takes the ELSE branch and reads 'FIL' like any code other
    // than 0 and 1.
    return std::string("CASE ") + destOrig + " WHEN 0 THEN 'CLI' WHEN 1 THEN 'FOR' ELSE 'FIL' END";
}

// On the embedded engine, " AND <documento> IN (<the documents of the period>)" for each column that
// names the document: the statement's grouping draws the engine to a table's key (CD_EMP, CD_FILIAL,
// CD_NF), which walks every document the branches ever had; the period's documents of `fonte`, sought by
// its date index (one part a branch), bind the key's CD_NF so that it seeks them alone. The statement
// keeps its own period condition, so its rows are the same. The server gets no such condition.
std::string documentosDoPeriodo(const OpcoesGeracao& o, std::initializer_list<std::string> documentos,
                                const char* fonte, const char* data, const std::string& filiais)
{
    if (!MotorEmbutidoSql()) return {};
    // Each part's text starts at the column list, so the helper has to supply the SELECT. The list
    // holds bare CD_NF values without their branch, so a number may come from another branch's
    // document; that adds no rows, because the statement still applies its own branch and period
    // conditions.
    const std::string doPeriodo = UniaoFiliaisSql(filiais, [&](const std::string& f) {
        return std::string("P.CD_NF FROM ") + fonte + " P WHERE P.CD_EMP = " + std::to_string(gCodEmpresa) +
               " AND P.CD_FILIAL IN (" + f + ") AND " + PeriodoSql(std::string("P.") + data, o);
    });
    std::string r;
    // The condition is repeated for the header and the item column so that both tables can be
    // sought by document number. The callers append the result unconditionally, which is why the
    // server case returns an empty text.
    for (const std::string& documento : documentos)
        r += " AND " + documento + " IN (" + doPeriodo + ")";
    return r;
}

// Exits: one row per document and tax group of the invoice items. The point-of-sale sales an invoice
// was made from (PDV_VD_EST_NF_SAI) are not joined: nothing of them is read, and an invoice of several
// sales would count each of its items once per sale.
std::string saidas(const OpcoesGeracao& o, const std::string& lista, const std::string& filiais)
{
    // The rate is worked out per item before the outer query regroups, so an item at 0 in a
    // document with ICMS 18.00 on a base of 100.00 gets 18.00 and later joins the items that
    // already carry 18.00. The cast before the division keeps the decimals of the quotient. ISENTO
    // and SUBS_TRIB_ANT are tested outside the SUMs and therefore have to stay in the GROUP BY.
    // DARE is a constant 0, as exits have no DAR half.
    return "SELECT EST_NF_SAI.CD_NF AS CD_DOC, EST_NF_SAI.CD_FILIAL, 1 AS IND_OPER, 1 AS IND_EMIT, " +
           tipoParticipante("DEST_ORIG") +
           " AS TIPO_PART, EST_NF_SAI.CD_CLI AS CD_ORIG, EST_NF_SAI.STS_NF, " + serie() +
           " AS SERIE, EST_NF_SAI.NF_NF AS NR_DOC, EST_NF_SAI.DT_EMI_NF, EST_NF_SAI.DT_EMI_NF AS DT_ENT_SAI,"
           " EST_NF_SAI.VLR_NF, V_APURA_ICMS.VLR_BASE_ICMS_CAB, V_APURA_ICMS.VLR_ICMS_CAB,"
           " V_APURA_ICMS.VLR_ISENTAS_CAB, V_APURA_ICMS.VLR_OUTRAS_DESP_CAB, V_APURA_ICMS.VLR_IPI_CAB,"
           " V_APURA_ICMS.VLR_ICMS_SUBS_CAB, GLB_NT_OP.CD_NT_OP_FC AS CFOP,"
           // an item without a rate in a document with ICMS takes the document's rate
           " CASE WHEN EST_NF_SAI_IT.ALIQ_ICMS = 0 AND EST_NF_SAI.VLR_ICMS > 0 AND EST_NF_SAI.VLR_BASE_ICMS "
           "> 0"
           " THEN ROUND(CAST(EST_NF_SAI.VLR_ICMS AS DECIMAL(19,10)) / EST_NF_SAI.VLR_BASE_ICMS * 100, 2)"
           " ELSE EST_NF_SAI_IT.ALIQ_ICMS END AS ALIQ_ICMS,"
           " EST_NF_SERIE.TP_SR_NFE, GLB_MOV_OP.TP_MOV,"
           " SUM(EST_NF_SAI_IT.QT_IT * EST_NF_SAI_IT.VLR_IT - ISNULL(EST_NF_SAI_IT.VLR_DESC_IT, 0)) AS "
           "VLR_CONT_P,"
           " SUM(EST_NF_SAI_IT.VLR_BASE_ICMS_IT) AS VL_BC_ICMS_P, SUM(EST_NF_SAI_IT.VLR_ICMS_IT) AS "
           "VLR_ICMS_P,"
           " SUM(EST_NF_SAI_IT.VLR_ICMS_SUBS) AS VLR_ST_P,"
           " CASE WHEN EST_TRIB.ISENTO = 1 THEN SUM(EST_NF_SAI_IT.VLR_TOT_IT - "
           "ISNULL(EST_NF_SAI_IT.VLR_DESC_IT, 0))"
           " ELSE 0 END AS VLR_ISNT_ICMS_P,"
           " CASE WHEN EST_TRIB.SUBS_TRIB_ANT = 1 THEN 0"
           " ELSE SUM(ISNULL(EST_NF_SAI_IT.VLR_OUTROS_DESPESAS, 0)) END AS VL_OUT_ICMS_P,"
           " SUM(ISNULL(EST_NF_SAI_IT.VLR_ICMS_DESONERADO, 0)) AS VL_ICMS_DESON_P, 0.00 AS OUTRAS_ICMS, 0 AS "
           "DARE"
           " FROM EST_NF_SAI"
           " INNER JOIN EST_NF_SAI_IT ON EST_NF_SAI_IT.CD_EMP = EST_NF_SAI.CD_EMP"
           " AND EST_NF_SAI_IT.CD_FILIAL = EST_NF_SAI.CD_FILIAL AND EST_NF_SAI_IT.CD_NF = EST_NF_SAI.CD_NF"
           " INNER JOIN V_APURA_ICMS ON V_APURA_ICMS.CD_EMP = EST_NF_SAI.CD_EMP"
           " AND V_APURA_ICMS.CD_FILIAL = EST_NF_SAI.CD_FILIAL AND V_APURA_ICMS.CD_NF = EST_NF_SAI.CD_NF"
           " INNER JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = EST_NF_SAI.CD_EMP"
           " AND EST_NF_SERIE.CD_NF_SERIE = EST_NF_SAI.CD_NF_SERIE"
           " INNER JOIN GLB_NT_OP ON GLB_NT_OP.CD_NT_OP = EST_NF_SAI_IT.CD_NT_OP"
           " INNER JOIN GLB_MOV_OP ON EST_NF_SAI.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP"
           " INNER JOIN EST_TRIB ON EST_TRIB.CD_TRIB = EST_NF_SAI_IT.CD_TRIB"
           " LEFT JOIN EST_NF_SAI_NFE ON EST_NF_SAI_NFE.CD_EMP = EST_NF_SAI.CD_EMP"
           " AND EST_NF_SAI_NFE.CD_FILIAL = EST_NF_SAI.CD_FILIAL AND EST_NF_SAI_NFE.CD_NF = EST_NF_SAI.CD_NF"
           " WHERE EST_NF_SAI.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND EST_NF_SAI.CD_FILIAL IN (" + lista + ") AND " +
           PeriodoSql("EST_NF_SAI.DT_EMI_NF", o) +
           documentosDoPeriodo(o, {"EST_NF_SAI.CD_NF", "EST_NF_SAI_IT.CD_NF"}, "EST_NF_SAI", "DT_EMI_NF", filiais) +
           " AND V_APURA_ICMS.TIPO = 1 AND GLB_MOV_OP.TP_MOV NOT IN (32)"
           " GROUP BY EST_NF_SAI.CD_NF, DEST_ORIG, EST_NF_SAI.CD_CLI, EST_NF_SAI.STS_NF, EST_NF_SERIE.ESPC,"
           " EST_NF_SAI.NF_NF, EST_NF_SAI.DT_EMI_NF, EST_NF_SAI.VLR_NF, EST_NF_SAI.VLR_BASE_ICMS,"
           " EST_NF_SAI.VLR_ICMS, EST_NF_SAI.VLR_ISENTAS, EST_NF_SAI.VLR_OUTROS, EST_NF_SAI.VLR_IPI,"
           " EST_NF_SERIE.SERIE, GLB_NT_OP.CD_NT_OP_FC, EST_NF_SAI_IT.ALIQ_ICMS, EST_TRIB.ICMS,"
           " EST_NF_SAI.CD_FILIAL, GLB_MOV_OP.TP_MOV, VLR_BASE_ICMS_SUBS, V_APURA_ICMS.VLR_CONTABIL,"
           " V_APURA_ICMS.VLR_ICMS_SUBS_CAB, V_APURA_ICMS.VLR_BASE_ICMS_CAB, V_APURA_ICMS.VLR_ICMS_CAB,"
           " V_APURA_ICMS.VLR_ISENTAS_CAB, V_APURA_ICMS.VLR_OUTRAS_DESP_CAB, V_APURA_ICMS.VLR_IPI_CAB,"
           " EST_TRIB.SUBS_TRIB_ANT, EST_NF_SERIE.TP_SR_NFE, EST_TRIB.ISENTO";
}

// The value of an entry item: its total over its quantity (as a decimal of 10 places) times the
// quantity; without a quantity its value or total; a quantity without a positive total has none.
const char* kValorItemEntrada =
    "CASE WHEN EST_NF_ENT_IT.QT_IT > 0 AND EST_NF_ENT_IT.VLR_TOT_IT > 0"
    " THEN ROUND(ROUND(CAST(EST_NF_ENT_IT.VLR_TOT_IT AS DECIMAL(19,10)) / EST_NF_ENT_IT.QT_IT, 10)"
    " * EST_NF_ENT_IT.QT_IT, 2)"
    " WHEN EST_NF_ENT_IT.QT_IT = 0 AND EST_NF_ENT_IT.VLR_TOT_IT = 0 AND EST_NF_ENT_IT.VLR_IT = 0 THEN 0"
    " WHEN EST_NF_ENT_IT.QT_IT = 0 THEN CASE"
    " WHEN EST_NF_ENT_IT.VLR_TOT_IT = 0 AND EST_NF_ENT_IT.VLR_IT > 0 THEN EST_NF_ENT_IT.VLR_IT"
    " WHEN EST_NF_ENT_IT.VLR_IT = 0 AND EST_NF_ENT_IT.VLR_TOT_IT > 0 THEN EST_NF_ENT_IT.VLR_TOT_IT"
    " WHEN EST_NF_ENT_IT.VLR_TOT_IT > 0 AND EST_NF_ENT_IT.VLR_IT > 0 THEN EST_NF_ENT_IT.VLR_TOT_IT"
    " ELSE 0 END"
    " ELSE NULL END";

std::string periodoEntradas(const OpcoesGeracao& o, const char* tabela, const char* itens,
                            const std::string& lista, const std::string& filiais)
{
    // Both entry halves share this clause and go on from it with AND, so it must open the WHERE
    // itself. Entries are selected by DT_ENT, whereas exits go by their issue date. TIPO = 0 picks
    // the entry rows of V_APURA_ICMS, where the exits take 1, so that view has to be joined by the
    // caller. The item table differs per half: the DAR half binds the document number on its DAR
    // rows.
    return std::string(" WHERE ") + tabela + ".CD_EMP = " + std::to_string(gCodEmpresa) + " AND " + tabela +
           ".CD_FILIAL IN (" + lista + ") AND " + PeriodoSql(std::string(tabela) + ".DT_ENT", o) +
           documentosDoPeriodo(o, {std::string(tabela) + ".CD_NF", std::string(itens) + ".CD_NF"}, tabela, "DT_ENT", filiais) + " AND V_APURA_ICMS.TIPO = 0";
}

// Entries, the items without DAR values.
std::string entradas(const OpcoesGeracao& o, const std::string& lista, const std::string& filiais)
{
    const std::string taxado = tributado("EST_TRIB");
    // The LEFT JOIN to the DAR items together with the IS NULL test in the WHERE keeps the items
    // that have no DAR row for their product; entradasDar takes the others through an INNER JOIN.
    // Changing one join without the other would lose items or count them twice. An item that is
    // not taxed still adds to VLR_CONT_P, but its rate, base and ICMS become 0. IND_EMIT is 0 when
    // a linked CD_NF_ENT exists, and 1 when the LEFT JOIN finds none.
    return "SELECT EST_NF_ENT.CD_NF AS CD_DOC, EST_NF_ENT.CD_FILIAL, 0 AS IND_OPER,"
           " CASE WHEN EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT > 0 THEN 0 ELSE 1 END AS IND_EMIT, " +
           tipoParticipante("GLB_MOV_OP.DEST_ORIG") +
           " AS TIPO_PART, EST_NF_ENT.CD_FORN AS CD_ORIG, EST_NF_ENT.STS_NF, " + serie() +
           " AS SERIE, EST_NF_ENT.NR_NF AS NR_DOC, EST_NF_ENT.DT_EMI_NF, EST_NF_ENT.DT_ENT AS DT_ENT_SAI,"
           " EST_NF_ENT.VLR_NF, V_APURA_ICMS.VLR_BASE_ICMS_CAB, V_APURA_ICMS.VLR_ICMS_CAB,"
           " V_APURA_ICMS.VLR_ISENTAS_CAB, V_APURA_ICMS.VLR_OUTRAS_DESP_CAB, V_APURA_ICMS.VLR_IPI_CAB,"
           " V_APURA_ICMS.VLR_ICMS_SUBS_CAB, GLB_NT_OP.CD_NT_OP_FC AS CFOP,"
           " CASE WHEN " +
           taxado +
           " THEN EST_NF_ENT_IT.ALIQ_ICMS ELSE 0 END AS ALIQ_ICMS, EST_NF_SERIE.TP_SR_NFE, "
           "GLB_MOV_OP.TP_MOV," +
           " SUM(" + kValorItemEntrada + ") AS VLR_CONT_P, CASE WHEN " + taxado +
           " THEN SUM(EST_NF_ENT_IT.VLR_BASE_ICMS) ELSE 0 END AS VL_BC_ICMS_P, CASE WHEN " + taxado +
           " THEN SUM(EST_NF_ENT_IT.VLR_ICMS_IT) ELSE 0 END AS VLR_ICMS_P,"
           " SUM(EST_NF_ENT_IT.VLR_ICMS_SUBS) AS VLR_ST_P,"
           " CASE WHEN EST_TRIB.ISENTO = 1"
           " THEN ROUND(SUM(EST_NF_ENT_IT.VLR_TOT_IT - ISNULL(EST_NF_ENT_IT.VLR_DESC, 0)), 2)"
           " ELSE 0 END AS VLR_ISNT_ICMS_P,"
           " SUM(ISNULL(EST_NF_ENT_IT.VLR_OUTRAS_DESPESAS, 0)) AS VL_OUT_ICMS_P,"
           " SUM(ISNULL(EST_NF_ENT_IT.VLR_ICMS_DESONERADO, 0)) AS VL_ICMS_DESON_P,"
           " V_APURA_ICMS.OUTRAS_ICMS, 0 AS DARE"
           " FROM EST_NF_ENT"
           " INNER JOIN EST_NF_ENT_IT ON EST_NF_ENT_IT.CD_EMP = EST_NF_ENT.CD_EMP"
           " AND EST_NF_ENT_IT.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND EST_NF_ENT_IT.CD_NF = EST_NF_ENT.CD_NF"
           " INNER JOIN V_APURA_ICMS ON V_APURA_ICMS.CD_EMP = EST_NF_ENT.CD_EMP"
           " AND V_APURA_ICMS.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND V_APURA_ICMS.CD_NF = EST_NF_ENT.CD_NF"
           " INNER JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = EST_NF_ENT.CD_EMP"
           " AND EST_NF_SERIE.CD_NF_SERIE = EST_NF_ENT.CD_NF_SERIE"
           " INNER JOIN GLB_NT_OP ON GLB_NT_OP.CD_NT_OP = EST_NF_ENT_IT.CD_NT_OP"
           " INNER JOIN GLB_MOV_OP ON EST_NF_ENT.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP"
           " INNER JOIN EST_TRIB ON EST_TRIB.CD_TRIB = EST_NF_ENT_IT.CD_TRIB"
           " LEFT JOIN EST_NF_ENT_DAR_IT ON EST_NF_ENT_DAR_IT.CD_EMP = EST_NF_ENT_IT.CD_EMP"
           " AND EST_NF_ENT_DAR_IT.CD_FILIAL = EST_NF_ENT_IT.CD_FILIAL"
           " AND EST_NF_ENT_DAR_IT.CD_NF = EST_NF_ENT_IT.CD_NF AND EST_NF_ENT_DAR_IT.CD_PROD = "
           "EST_NF_ENT_IT.CD_PROD"
           " LEFT JOIN EST_NF_ENT_EF_NF_CTR_NF ON EST_NF_ENT_EF_NF_CTR_NF.Cd_Emp = EST_NF_ENT.CD_EMP"
           " AND EST_NF_ENT_EF_NF_CTR_NF.CD_FILIAL = EST_NF_ENT.CD_FILIAL"
           " AND EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT = EST_NF_ENT.CD_NF" +
           periodoEntradas(o, "EST_NF_ENT", "EST_NF_ENT_IT", lista, filiais) +
           " AND EST_NF_ENT_DAR_IT.CD_NF IS NULL AND GLB_MOV_OP.TP_MOV NOT IN (32, 45)"
           " GROUP BY EST_NF_ENT.CD_NF, EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT, GLB_MOV_OP.DEST_ORIG,"
           " EST_NF_ENT.CD_FORN, EST_NF_ENT.STS_NF, EST_NF_SERIE.ESPC, EST_NF_SERIE.SERIE, EST_NF_ENT.NR_NF,"
           " EST_NF_ENT.DT_EMI_NF, EST_NF_ENT.DT_ENT, EST_NF_ENT.VLR_NF, EST_NF_ENT.VLR_BASE_ICMS,"
           " EST_NF_ENT.VLR_ICMS, EST_NF_ENT.VRL_ISENTAS, EST_NF_ENT.VLR_OUTROS, EST_NF_ENT.VLR_IPI,"
           " GLB_NT_OP.CD_NT_OP_FC, EST_NF_ENT_IT.ALIQ_ICMS, EST_TRIB.ICMS, EST_TRIB.ISENTO,"
           " EST_NF_ENT.CD_FILIAL, GLB_MOV_OP.TP_MOV, VLR_BASE_ICMS_SUBS, V_APURA_ICMS.VLR_CONTABIL,"
           " V_APURA_ICMS.VLR_ICMS_SUBS_CAB, V_APURA_ICMS.VLR_BASE_ICMS_CAB, V_APURA_ICMS.VLR_ICMS_CAB,"
           " V_APURA_ICMS.VLR_ISENTAS_CAB, V_APURA_ICMS.VLR_OUTRAS_DESP_CAB, V_APURA_ICMS.VLR_IPI_CAB,"
           " EST_NF_SERIE.TP_SR_NFE, EST_TRIB.ICMS_RD, EST_TRIB.SUBS_TRIB, V_APURA_ICMS.OUTRAS_ICMS";
}

// Entries, the items with DAR values, valued from their DAR rows.
std::string entradasDar(const OpcoesGeracao& o, const std::string& lista, const std::string& filiais)
{
    const std::string taxado = tributado("EST_TRIB_DAR");
    // The column order must match that of entradas, because UNION ALL pairs columns by position
    // and not by name. The header's base, ICMS and substitution come from V_EST_NF_ENT_CAB_DAR,
    // and CFOP, rate and tax code from the DAR row. DARE = 1 keeps these groups apart from the
    // ordinary items of the same document and changes how ValoresLivroE025 treats the
    // substitution. The series is joined with LEFT JOIN, so a document without one stays in and
    // reads ' - '.
    return "SELECT V_EST_NF_ENT.CD_NF AS CD_DOC, V_EST_NF_ENT.CD_FILIAL, 0 AS IND_OPER,"
           " CASE WHEN EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT > 0 THEN 0 ELSE 1 END AS IND_EMIT, " +
           tipoParticipante("V_EST_NF_ENT.DEST_ORIG") +
           " AS TIPO_PART, V_EST_NF_ENT.CD_ORIG, V_EST_NF_ENT.STS_NF, " + serie() +
           " AS SERIE, V_EST_NF_ENT.NR_NF AS NR_DOC, V_EST_NF_ENT.DT_EMI_NF, V_EST_NF_ENT.DT_ENT AS "
           "DT_ENT_SAI,"
           " V_EST_NF_ENT.VLR_NF, V_EST_NF_ENT_CAB_DAR.VLR_CAB_BASE_ICMS_DARE AS VLR_BASE_ICMS_CAB,"
           " V_EST_NF_ENT_CAB_DAR.VLR_CAB_ICMS_DARE AS VLR_ICMS_CAB, V_APURA_ICMS.VLR_ISENTAS_CAB,"
           " V_APURA_ICMS.VLR_OUTRAS_DESP_CAB, V_APURA_ICMS.VLR_IPI_CAB,"
           " V_EST_NF_ENT_CAB_DAR.VLR_ICMS_SUBS_DARE AS VLR_ICMS_SUBS_CAB, GLB_NT_OP.CD_NT_OP_FC AS CFOP,"
           " CASE WHEN " +
           taxado + " THEN EST_NF_ENT_DAR_IT.PERC_ICMS ELSE 0 END AS ALIQ_ICMS, EST_NF_SERIE.TP_SR_NFE," +
           " GLB_MOV_OP.TP_MOV, SUM(V_EST_NF_ENT.VLR_TOT_IT - ISNULL(V_EST_NF_ENT.VLR_DESC_IT, 0)) AS "
           "VLR_CONT_P,"
           " CASE WHEN " +
           taxado + " THEN SUM(EST_NF_ENT_DAR_IT.VLR_BASE_ICMS) ELSE 0 END AS VL_BC_ICMS_P, CASE WHEN " +
           taxado +
           " THEN SUM(EST_NF_ENT_DAR_IT.VLR_ICMS) ELSE 0 END AS VLR_ICMS_P,"
           " SUM(EST_NF_ENT_DAR_IT.VLR_ICMS_SUBS) AS VLR_ST_P, SUM(V_EST_NF_ENT.VLR_ISENTO_IT) AS "
           "VLR_ISNT_ICMS_P,"
           " SUM(ISNULL(V_EST_NF_ENT.VLR_OUTRAS_DESPESAS, 0)) AS VL_OUT_ICMS_P,"
           " SUM(ISNULL(V_EST_NF_ENT.VLR_ICMS_DESONERADO, 0)) AS VL_ICMS_DESON_P,"
           " V_APURA_ICMS.OUTRAS_ICMS, 1 AS DARE"
           " FROM V_EST_NF_ENT"
           " INNER JOIN V_APURA_ICMS ON V_APURA_ICMS.CD_EMP = V_EST_NF_ENT.CD_EMP"
           " AND V_APURA_ICMS.CD_FILIAL = V_EST_NF_ENT.CD_FILIAL AND V_APURA_ICMS.CD_NF = V_EST_NF_ENT.CD_NF"
           " INNER JOIN EST_NF_ENT_DAR_IT ON EST_NF_ENT_DAR_IT.CD_EMP = V_EST_NF_ENT.CD_EMP"
           " AND EST_NF_ENT_DAR_IT.CD_FILIAL = V_EST_NF_ENT.CD_FILIAL"
           " AND EST_NF_ENT_DAR_IT.CD_NF = V_EST_NF_ENT.CD_NF AND EST_NF_ENT_DAR_IT.CD_PROD = "
           "V_EST_NF_ENT.CD_PROD"
           " INNER JOIN V_EST_NF_ENT_CAB_DAR ON V_EST_NF_ENT_CAB_DAR.CD_EMP = V_EST_NF_ENT.CD_EMP"
           " AND V_EST_NF_ENT_CAB_DAR.CD_FILIAL = V_EST_NF_ENT.CD_FILIAL"
           " AND V_EST_NF_ENT_CAB_DAR.CD_NF = V_EST_NF_ENT.CD_NF"
           " LEFT JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = V_EST_NF_ENT.CD_EMP"
           " AND EST_NF_SERIE.CD_NF_SERIE = V_EST_NF_ENT.CD_NF_SERIE"
           " INNER JOIN GLB_NT_OP ON GLB_NT_OP.CD_NT_OP = EST_NF_ENT_DAR_IT.CD_NT_OP"
           " INNER JOIN GLB_MOV_OP ON GLB_MOV_OP.CD_MOV_OP = V_EST_NF_ENT.CD_MOV_OP"
           " INNER JOIN EST_TRIB EST_TRIB_DAR ON EST_TRIB_DAR.CD_TRIB = EST_NF_ENT_DAR_IT.CD_TRIB"
           " LEFT JOIN EST_NF_ENT_EF_NF_CTR_NF ON EST_NF_ENT_EF_NF_CTR_NF.Cd_Emp = V_EST_NF_ENT.CD_EMP"
           " AND EST_NF_ENT_EF_NF_CTR_NF.CD_FILIAL = V_EST_NF_ENT.CD_FILIAL"
           " AND EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT = V_EST_NF_ENT.CD_NF" +
           periodoEntradas(o, "V_EST_NF_ENT", "EST_NF_ENT_DAR_IT", lista, filiais) +
           " AND GLB_MOV_OP.TP_MOV NOT IN (32, 45)"
           " GROUP BY V_EST_NF_ENT.CD_NF, EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT, V_EST_NF_ENT.DEST_ORIG,"
           " V_EST_NF_ENT.CD_ORIG, V_EST_NF_ENT.STS_NF, EST_NF_SERIE.ESPC, EST_NF_SERIE.SERIE, "
           "V_EST_NF_ENT.NR_NF,"
           " V_EST_NF_ENT.DT_EMI_NF, V_EST_NF_ENT.DT_ENT, V_EST_NF_ENT.VLR_NF, V_EST_NF_ENT.VLR_BASE_ICMS,"
           " V_EST_NF_ENT.VLR_ICMS, V_EST_NF_ENT.VRL_ISENTAS, V_EST_NF_ENT.VLR_OUTROS, V_EST_NF_ENT.VLR_IPI,"
           " GLB_NT_OP.CD_NT_OP_FC, V_EST_NF_ENT.CD_FILIAL, GLB_MOV_OP.TP_MOV, VLR_BASE_ICMS_SUBS,"
           " V_APURA_ICMS.VLR_CONTABIL, V_EST_NF_ENT_CAB_DAR.VLR_ICMS_SUBS_DARE,"
           " V_EST_NF_ENT_CAB_DAR.VLR_CAB_BASE_ICMS_DARE, V_EST_NF_ENT_CAB_DAR.VLR_CAB_ICMS_DARE,"
           " V_APURA_ICMS.VLR_ISENTAS_CAB, V_APURA_ICMS.VLR_OUTRAS_DESP_CAB, V_APURA_ICMS.VLR_IPI_CAB,"
           " EST_NF_SERIE.TP_SR_NFE, V_EST_NF_ENT.ICMS_RD, V_APURA_ICMS.OUTRAS_ICMS, EST_TRIB_DAR.ICMS,"
           " EST_TRIB_DAR.SUBS_TRIB, EST_NF_ENT_DAR_IT.PERC_ICMS";
}

// The document by its number and its series as the line writes it.
std::string ondeDocumento(const db::Recordset& rs)
{
    // Without a number the internal CD_DOC identifies the document, so a message about a missing
    // NR_DOC can still name it.
    const std::string nota =
        "lançamento fiscal da nota " +
        (rs["NR_DOC"].nulo() ? "sem número (CD_DOC " + rs["CD_DOC"].textoOu("") + ")" : rs["NR_DOC"].texto());
    const std::string filial = " da filial " + rs["CD_FILIAL"].textoOu("");
    // SerieLivro receives the text built so far for its own messages, so number and branch must be
    // ready before the series. The local variable hides the function serie() within this body. A
    // full result reads like "lançamento fiscal da nota 123 série 1 da filial 2".
    const std::string serie = SerieLivro(rs["SERIE"].textoOu(""), nota + filial);
    return nota + (serie.empty() ? std::string() : " série " + serie) + filial;
}

// A group sum; NULL (no item with a value) reads 0.
Decimal soma(const db::Recordset& rs, const char* coluna)
{
    return rs[coluna].decimalOu(Decimal());
}

Decimal centavos(const Decimal& v)
{
    return v.arredondado(2);
}

std::string modelo(const db::Recordset& rs)
{
    // The series flag is tested before the movement type, so a document with TP_SR_NFE 1 is "55"
    // even when its type is 45 or 47. NULLs read 0 and end at "01".
    if (rs["TP_SR_NFE"].inteiroOu(0) == 1) return "55";
    const long long tpMov = rs["TP_MOV"].inteiroOu(0);
    if (tpMov == 45) return "06";
    if (tpMov == 47) return "22";
    return "01";
}

std::pair<long long, long long> chaveDocumento(const db::Recordset& rs)
{
    // The key needs both parts, since CD_DOC alone does not tell the documents of two branches
    // apart. The columns and their order match documentoLido, which does the grouping beforehand;
    // the two have to change together.
    return {ExigeValor(rs["CD_FILIAL"], "lançamento fiscal (CD_FILIAL)").inteiro(),
            ExigeValor(rs["CD_DOC"], "lançamento fiscal (CD_DOC)").inteiro()};
}

// The document of a row as read, NULL parts included: the rows of one document are held together by
// it, and the writer stops on a NULL part when it reaches that row.
std::pair<std::optional<long long>, std::optional<long long>> documentoLido(const db::Leitor& rs)
{
    return {InteiroLido(rs, "CD_FILIAL"), InteiroLido(rs, "CD_DOC")};
}

// One document's E020 and its E025 lines, from its rows alone.
void escreveDocumentoE020(ContextoGeracao& g, db::Recordset& rs, int16_t tipo, TelaGeracao& tela)
{
    std::optional<std::pair<long long, long long>> anterior;
    while (!rs.eof()) {
        const auto documento = chaveDocumento(rs);
        const long long sts = ExigeValor(rs["STS_NF"], ondeDocumento(rs)).inteiro();
        if (documento != anterior) {
            TotaisDocumentoE020 totais;
            if (sts == 0) {
                // The position counts from 1 while move() takes an offset from the first row, so
                // row 1 becomes offset 0.
                const long posicao = rs.absolutePosition() - 1;
                totais = CalculaTotais_E025(rs, posicao);
                // The totals pass leaves the cursor behind the document's last row. It has to
                // return to the first one, or the E025 lines below would be skipped.
                rs.moveFirst();
                rs.move(posicao);
            }
            // The E020 goes out before the first E025 of its document. For a status other than 0
            // the totals are still those of a fresh TotaisDocumentoE020.
            escreveLinha(g, RegistroLivroE020(rs, totais));
        }
        if (sts == 0) {
            const ValoresE025 v = ValoresLivroE025(rs);
            const Registro r = RegistroLivroE025(rs, v);
            // The ICMS totals take the same rounded values that the line carries, so they agree
            // with the written E025 records. The key is the first field of the finished record,
            // which makes the field order in RegistroLivroE025 matter here. The six values are
            // passed by position: accounting value, base, ICMS, substitution, exempt, other.
            AcumulaTotaisIcmsLivro(g, r.campos().front(), tipo == 0 ? '0' : '1',
                                   {v.contabil, v.base, v.icms, v.st, v.isento, v.outros});
            escreveLinha(g, r);
        }
        // The bar advances for rows that write no E025 as well, because its total is the row count
        // of the query.
        tela.avancaProgresso();
        anterior = documento;
        rs.moveNext();
    }
}

} // namespace

std::string SqlLivroE020(const OpcoesGeracao& o, const std::string& filiais, int16_t tipo)
{
    const std::string lista = FiliaisSql(filiais);
    const bool entradasPasso = tipo == 0;
    // Both forms of the branch list are needed: lista goes into the IN conditions, while filiais
    // is split again into one part per branch for the embedded engine.
    const std::string fontes =
        entradasPasso ? entradas(o, lista, filiais) + " UNION ALL " + entradasDar(o, lista, filiais)
                      : saidas(o, lista, filiais);
    // The same text serves the SELECT and the GROUP BY, so the two cannot drift apart.
    // VLR_OUTRAS_DESP_CAB is left out because it is selected through ISNULL but grouped as it
    // stands.
    const char* comum = "CD_DOC, CD_FILIAL, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, STS_NF, SERIE, NR_DOC,"
                        " DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, VLR_ISENTAS_CAB, ";
    // The sources group more finely than the book does, for instance by the flags of the tax code.
    // This second grouping merges them: two inner groups of CFOP 5102 at 18.00 that differ in a
    // tax flag become one row and one E025, provided their other grouped columns are equal. The
    // ORDER BY is part of the contract: the split by document and the totals both rely on a
    // document's rows being adjacent, and DARE after CD_DOC places the ordinary items before the
    // DAR part.
    return std::string("SELECT ") + comum +
           "ISNULL(VLR_OUTRAS_DESP_CAB, 0) AS VLR_OUTRAS_DESP_CAB, VLR_IPI_CAB, VLR_ICMS_SUBS_CAB, CFOP, "
           "ALIQ_ICMS,"
           " TP_SR_NFE, TP_MOV, SUM(VLR_CONT_P) AS VLR_CONT_P, SUM(VL_BC_ICMS_P) AS VL_BC_ICMS_P,"
           " SUM(VLR_ICMS_P) AS VLR_ICMS_P, SUM(VLR_ST_P) AS VLR_ST_P, SUM(VLR_ISNT_ICMS_P) AS "
           "VLR_ISNT_ICMS_P, " +
           (entradasPasso ? "SUM(ISNULL(VL_OUT_ICMS_P, 0))" : "SUM(VL_OUT_ICMS_P)") +
           " AS VL_OUT_ICMS_P, OUTRAS_ICMS AS ICMS_OUTRAS, SUM(VL_ICMS_DESON_P) AS VL_ICMS_DESON_P, DARE "
           "FROM (" +
           fontes + ") RS GROUP BY " + comum +
           "VLR_OUTRAS_DESP_CAB, VLR_IPI_CAB, VLR_ICMS_SUBS_CAB, CFOP, ALIQ_ICMS, TP_SR_NFE, TP_MOV, "
           "OUTRAS_ICMS,"
           " DARE ORDER BY IND_OPER, CD_FILIAL, CD_DOC, DARE, CFOP, ALIQ_ICMS, TP_MOV";
}

// Works out the amounts of one tax group from its row alone, without moving the cursor.
// CalculaTotais_E025 and the line writer both call it on the same rows, so the result must depend
// on nothing but the row; otherwise the E020 would no longer equal the sum of its E025 lines.
ValoresE025 ValoresLivroE025(const db::Recordset& rs)
{
    const bool saida = rs["IND_OPER"].inteiroOu(0) == 1;
    const bool dare = rs["DARE"].inteiroOu(0) == 1;
    const Decimal cont = soma(rs, "VLR_CONT_P"), base = soma(rs, "VL_BC_ICMS_P"), st = soma(rs, "VLR_ST_P"),
                  isento = soma(rs, "VLR_ISNT_ICMS_P"), outras = soma(rs, "VL_OUT_ICMS_P"),
                  desonerado = soma(rs, "VL_ICMS_DESON_P");
    ValoresE025 v;
    // never 0,00 beside an ICMS
    v.aliquota =
        rs["ALIQ_ICMS"].nulo() ? DecimalExigido(rs, "ALIQ_ICMS", ondeDocumento(rs)) : soma(rs, "ALIQ_ICMS");
    if (v.aliquota.negativo() || v.aliquota > Decimal(100))
        ExigeAliquota(v.aliquota, "ALIQ_ICMS", ondeDocumento(rs));
    // the DAR part's substitution is paid apart and stays out of the accounting value
    v.contabil = centavos(cont + (dare ? Decimal() : st) + outras - desonerado);
    v.base = centavos(base);
    v.icms = centavos(soma(rs, "VLR_ICMS_P"));
    // Without this flag v.st keeps its initial value and the line shows a bare "0", although the
    // substitution has still entered the accounting value above.
    v.temSt = saida || dare || rs["TP_MOV"].inteiroOu(0) == 11;
    if (v.temSt) v.st = centavos(st);
    const bool baseDiferente = base > Decimal() && v.contabil != v.base;
    // A negative exempt sum is settled first and gives 0 whatever the base. Next, a positive base
    // that differs from the accounting value makes the exempt value the remainder: for an exit
    // with goods 100, substitution 10 and base 60, the accounting value is 110 and the exempt part
    // 110 - 10 - 60 = 40. Otherwise the group's own exempt sum counts, less the relieved ICMS.
    if (isento < Decimal())
        v.isento = Decimal();
    else if (baseDiferente)
        v.isento = centavos(v.contabil - st - v.base);
    else
        v.isento = centavos(isento - desonerado);
    // no book holds a negative exempt or other value: a base above the accounting value (an ICMS
    // complement invoice, whose goods are 0) leaves none, and the other value is worked out from the
    // exempt value as written
    if (v.isento.negativo()) v.isento = Decimal();
    if (saida) {
        v.outros = centavos(outras);
        if (v.outros.negativo()) v.outros = Decimal();
    } else {
        // The entry's other value does not come from the expenses column. It stays 0 unless the
        // accounting value is below the base and differs from the exempt value. With 80 against a
        // base of 100 and an exempt value of 0 the result is -20, which is written as 0.
        Decimal o;
        if (baseDiferente && !(v.contabil - v.base > Decimal() || v.contabil == v.isento))
            o = v.contabil - v.base + v.isento;
        v.outros = o < Decimal() ? Decimal() : centavos(o);
    }
    return v;
}

Registro RegistroLivroE025(const db::Recordset& rs, const ValoresE025& v)
{
    const std::string cfop = formataDigitos(rs["CFOP"].textoOu(""));
    // A group without a CFOP stops the generation with its document named, instead of writing a
    // line that belongs to no operation.
    if (cfop.empty())
        throw ErroSistema(kErroBancoDados,
                          "Livro Eletrônico: " + ondeDocumento(rs) +
                              " sem CFOP: o arquivo não pode ser gerado.",
                          "GeraReg_Livro_E020_LancamentoFiscal");
    Registro r("E025");
    r.campo(cfop)
        .campoValor(v.contabil)
        .campoValor(v.base)
        .campoValor(v.aliquota)
        .campoValor(v.icms)
        .campo(v.temSt ? formataValor(v.st) : std::string("0"))
        .campo("0")
        .campoValor(v.isento)
        .campoValor(v.outros);
    // Counting the record name as field 1, the nine fields above are 2 to 10, so these zeros fill
    // 11 to 14.
    for (int i = 11; i <= 14; ++i)
        r.campo("0");
    return r;
}

// Sums one document from the row at offset posicao, which must be an existing row because its key
// is read at once. The cursor ends on the next document's first row or past the end; putting it
// back is the caller's task.
TotaisDocumentoE020 CalculaTotais_E025(db::Recordset& rs, long posicao)
{
    TotaisDocumentoE020 t;
    rs.moveFirst();
    rs.move(posicao);
    const auto documento = chaveDocumento(rs);
    for (; !rs.eof() && chaveDocumento(rs) == documento; rs.moveNext()) {
        const ValoresE025 v = ValoresLivroE025(rs);
        // The values added are already rounded, as on the lines. Two groups with a base of 10.004
        // each are written as 10.00 and total 20.00, whereas rounding the raw sum would give 20.01
        // and disagree with the lines.
        t.contabil += v.contabil;
        t.base += v.base;
        t.icms += v.icms;
        t.st += v.st;
        t.isento += v.isento;
        t.outros += v.outros;
    }
    return t;
}

Registro RegistroLivroE020(const db::Recordset& rs, const TotaisDocumentoE020& t)
{
    const std::string onde = ondeDocumento(rs);
    const long long sts = ExigeValor(rs["STS_NF"], onde).inteiro();
    const bool cancelado = sts == 1;
    Registro r("E020");
    // The participant is the type followed by its code, so type CLI and code 45 give "CLI45". It
    // is filled for status 0 alone, and CD_ORIG is therefore not demanded of other documents. The
    // situation is "02" for a cancelled document and "00" for any other status, while number, both
    // dates and both indicators are required whatever the status.
    r.campo(ExigeValor(rs["IND_OPER"], onde).texto())
        .campo(ExigeValor(rs["IND_EMIT"], onde).texto())
        .campo(sts == 0 ? rs["TIPO_PART"].textoOu("") + TextoExigido(rs, "CD_ORIG", onde) : std::string())
        .campo(modelo(rs))
        .campo(cancelado ? "02" : "00")
        .campo(SerieLivro(rs["SERIE"].textoOu(""), onde))
        .campo(TextoExigido(rs, "NR_DOC", onde))
        .campoData(ExigeValor(rs["DT_EMI_NF"], onde).dataHora())
        .campoVazio()
        .campoData(ExigeValor(rs["DT_ENT_SAI"], onde).dataHora());
    // A cancelled document leaves its amounts empty, which differs from zero: a document of
    // another status without E025 lines still prints zero amounts. The constant zeros below pass
    // through the same lambda so that they go blank too.
    auto valor = [&](const Decimal& v) { return cancelado ? std::string() : formataValor(v); };
    r.campo(valor(t.contabil))
        .campo(valor(t.base))
        .campo(valor(t.icms))
        .campo(valor(t.st))
        .campo(valor(Decimal()))
        .campo("00")
        .campo(valor(t.isento))
        .campo(valor(t.outros))
        .campo(valor(Decimal()))
        .campo(valor(Decimal()))
        .campo(valor(Decimal()))
        .campo(cancelado ? "" : "0")
        .campoVazio();
    return r;
}

void GeraReg_Livro_E020_LancamentoFiscal(ContextoGeracao& g, const OpcoesGeracao& o,
                                         const std::string& filiais, int16_t tipo, TelaGeracao& tela)
{
    const std::string passo = tipo == 0 ? "Entrada" : "Saída";
    tela.LBL_STATUS("Registro: Notas Fiscais de " + passo + " - Pesquisando... Filial(is) " + filiais);
    const std::string sql = SqlLivroE020(o, filiais, tipo);
    // The same SQL text is kept for TotalLinhas below, so the count and the reading refer to one
    // query.
    db::Leitor rs = AbreLeitorContado(sql, true);
    if (rs.eof()) {
        tela.zeraProgresso();
        return;
    }
    tela.iniciaProgresso(TotalLinhas(sql, rs));
    // This reads the first row, so it has to come after the empty check. The branch shown is that
    // of the first document, even when the pass covers several.
    tela.LBL_STATUS("Registro: Notas Fiscais de " + passo + " - Gerando... Filial " +
                    formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000"));
    // an E020 carries the sums of its E025 lines: one document's rows at a time
    PorDocumentoLivro(rs, documentoLido,
                      [&](db::Recordset& doDocumento) { escreveDocumentoE020(g, doDocumento, tipo, tela); });
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
