// The period searches of the apportionment screens (see consultas_rateio.h). Each starts at the
// period's rows, through the date indexes of db/schema/INDICES_CONSULTAS.sql, and only then groups
// or joins: the company's history is never read whole, nor summed, for one period.
#include "payables/screens/consultas_rateio.h"

#include <QString>

#include "data/conexao.h"
#include "data/data_sql.h"
#include "payables/engines/comum.h"

namespace ambrel {

namespace {

// " ON t.CD_EMP = o.CD_EMP AND ..." on a title's four key columns.
std::string mesmoTitulo(const char* t, const char* o)
{
    return QString(" ON %1.CD_EMP = %2.CD_EMP AND %1.CD_FILIAL = %2.CD_FILIAL AND %1.NR_DP = %2.NR_DP AND "
                   "%1.ANO = %2.ANO")
        .arg(t, o)
        .toStdString();
}

} // namespace

std::string SqlFiltroCentroCusto(const DataHora& inicio, const DataHora& fim, const FiltroCentroCusto& f)
{
    const std::string& mais = gOperadorConcat;
    const std::string doc =
        "CAST(V.CD_FILIAL AS VARCHAR(10)) " + mais + " ' - ' " + mais + " CAST(V.DOC_ORIGEM AS VARCHAR(20))";
    // The view's rows of the period, filtered before they are made distinct; each carries its line's
    // split total, read from the line's own split rows.
    std::string condicao = "X.CD_EMP = " + EmpSql() + " AND " +
                           (f.porMesReferencia ? "X.MES_ANO_REF" : "X.DT_EMIS") + " BETWEEN " +
                           FormataDataSql(inicio) + " AND " + FormataDataSql(fim, false, false, true) +
                           " AND X.RATEIO_CENTRO_CUSTO = 1";
    const std::string existe =
        "EXISTS (SELECT 1 FROM PG_DESP_RAT_CTB_CENTRO_CUSTO C WHERE C.CD_EMP = X.CD_EMP AND "
        "C.CD_RAT_DESP = X.CD_RAT_DESP)";
    if (f.semCentro)
        condicao += " AND NOT " + existe;
    else if (f.comCentro)
        condicao += " AND " + existe;
    // The box holds a reduced code; the view gives each row's internal cost centre.
    if (f.centroReduzido != 0)
        condicao += " AND X.CD_CENTRO_CTB IN (SELECT CD_CENTRO_CTB FROM CTB_CENTRO_CUSTO WHERE CD_EMP = " +
                    EmpSql() + " AND CD_CENTRO_CTB_REDU = " + Sql(f.centroReduzido) + ")";
    std::string sql =
        "SELECT V.CD_RAT_DESP, V.NR_CNT, V.DS_DESP_REC, V.DT_EMIS, V.TIPO_LANCTO, " + doc +
        " AS DOC_ORIG, SUM(V.VLR_RAT_DESP) AS VLR_RAT_DESP, V.VLR_DESP FROM (SELECT DISTINCT X.CD_EMP, "
        "X.CD_FILIAL, X.CD_RAT_DESP, X.NR_CNT, X.DS_DESP_REC, X.DT_EMIS, X.TIPO_LANCTO, X.DOC_ORIGEM, "
        "X.VLR_DESP, X.RATEIO_CENTRO_CUSTO, X.MES_ANO_REF, X.CD_CENTRO_CTB, (SELECT SUM(C.VLR_RAT_DESP) FROM "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO C WHERE C.CD_EMP = X.CD_EMP AND C.CD_RAT_DESP = X.CD_RAT_DESP) AS "
        "VLR_RAT_DESP FROM V_PG_DESP_RAT_CENTRO_CUSTO X WHERE " +
        condicao + ") V GROUP BY V.CD_RAT_DESP, V.NR_CNT, V.DS_DESP_REC, V.DT_EMIS, V.TIPO_LANCTO, " + doc +
        ", V.VLR_DESP";
    // A line without any cost centre counts as split for 0.
    if (f.rateioDiferente)
        sql += " HAVING ROUND(SUM(V.VLR_DESP), 2) <> ROUND(ISNULL(SUM(V.VLR_RAT_DESP), 0), 2)";
    // Lines of one account in the order of their codes, as the grouping left them.
    return sql + " ORDER BY V.NR_CNT, V.CD_RAT_DESP, V.DT_EMIS, V.TIPO_LANCTO, DOC_ORIG";
}

std::string SqlTitulosSemRateio(const std::string& inicio, const std::string& fim)
{
    const std::string emp = EmpSql();
    // The invoice links are reached from the period's titles, by the title alone: the unary plus keeps
    // the engine from starting at the company's links.
    return std::string("SELECT PG_CRED.CD_EMP, PG_CRED.CD_FILIAL, PG_CRED.NR_DP, PG_CRED.VLR_DP, 0 AS VLR_DESP, "
                       "PG_CRED.VLR_DP AS VLR_DIF FROM PG_CRED INNER JOIN PG_CRED_EST_NF_ENT ON "
                       "+PG_CRED_EST_NF_ENT.CD_EMP = PG_CRED.CD_EMP AND PG_CRED_EST_NF_ENT.CD_FILIAL = "
                       "PG_CRED.CD_FILIAL AND PG_CRED_EST_NF_ENT.NR_DP = PG_CRED.NR_DP AND PG_CRED_EST_NF_ENT.ANO = "
                       "PG_CRED.ANO") +
           " INNER JOIN EST_NF_ENT ON EST_NF_ENT.CD_EMP = PG_CRED_EST_NF_ENT.CD_EMP AND EST_NF_ENT.CD_FILIAL = "
           "PG_CRED_EST_NF_ENT.CD_FILIAL AND EST_NF_ENT.CD_NF = PG_CRED_EST_NF_ENT.CD_NF INNER JOIN GLB_MOV_OP "
           "ON EST_NF_ENT.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP LEFT OUTER JOIN PG_DESP_RAT_PG_CRED" +
           mesmoTitulo("PG_DESP_RAT_PG_CRED", "PG_CRED") +
           " WHERE GLB_MOV_OP.RAT_DESP = 1 AND PG_DESP_RAT_PG_CRED.ANO IS NULL AND GLB_MOV_OP.POSSUI_PROD = 1 "
           "AND PG_CRED.STS_DP <> 3 AND PG_CRED.CD_EMP = " +
           emp + " AND PG_CRED.DT_EMIS BETWEEN " + inicio + " AND " + fim +
           " UNION ALL SELECT PG_CRED.CD_EMP, PG_CRED.CD_FILIAL, PG_CRED.NR_DP, PG_CRED.VLR_DP, 0 AS VLR_DESP, "
           "PG_CRED.VLR_DP AS VLR_DIF FROM PG_CRED LEFT OUTER JOIN PG_CRED_EST_NF_ENT" +
           mesmoTitulo("PG_CRED_EST_NF_ENT", "PG_CRED") + " LEFT OUTER JOIN PG_DESP_RAT_PG_CRED" +
           mesmoTitulo("PG_DESP_RAT_PG_CRED", "PG_CRED") +
           " WHERE PG_DESP_RAT_PG_CRED.ANO IS NULL AND PG_CRED.CD_EMP = " + emp +
           " AND PG_CRED_EST_NF_ENT.CD_NF IS NULL AND PG_CRED.DT_EMIS BETWEEN " + inicio + " AND " + fim +
           " AND PG_CRED.STS_DP <> 3";
}

std::string SqlDiferencasRateio(const std::string& inicio, const std::string& fim, bool porMes)
{
    const std::string emp = EmpSql();
    // One row per title, compared with its whole apportionment: a row per issue date would set a part
    // of the title against the whole apportionment. The title is in the period when any of its
    // instalments' issue dates is; by reference month, when one of its lines' months is, and only
    // those lines are summed. Both sums start at the period's rows, each title once.
    //
    // By reference month the lines of the month come first and their links are reached by the line
    // alone: the unary plus keeps the engine from starting at the company's links, which it would walk
    // in the order of their titles to spare itself a sort.
    const std::string linhasDoMes =
        " FROM PG_DESP_RAT D INNER JOIN PG_DESP_RAT_PG_CRED L ON +L.CD_EMP = D.CD_EMP AND L.CD_RAT_DESP = "
        "D.CD_RAT_DESP WHERE D.CD_EMP = " +
        emp + " AND D.MES_ANO_REF BETWEEN " + inicio + " AND " + fim;
    const std::string titulos =
        porMes ? "(SELECT DISTINCT L.CD_EMP, L.CD_FILIAL, L.NR_DP, L.ANO" + linhasDoMes + ") T"
               : "(SELECT DISTINCT CD_EMP, CD_FILIAL, NR_DP, ANO FROM PG_CRED WHERE CD_EMP = " + emp +
                     " AND DT_EMIS BETWEEN " + inicio + " AND " + fim + " AND STS_DP <> 3) T";
    const std::string rat =
        "(SELECT L.CD_EMP, L.CD_FILIAL, L.NR_DP, L.ANO, SUM(D.VLR_DESP) AS VLR_DESP" +
        (porMes ? linhasDoMes
                : " FROM " + titulos + " INNER JOIN PG_DESP_RAT_PG_CRED L" + mesmoTitulo("L", "T") +
                      " INNER JOIN PG_DESP_RAT D ON D.CD_EMP = L.CD_EMP AND D.CD_RAT_DESP = L.CD_RAT_DESP") +
        " GROUP BY L.CD_EMP, L.CD_FILIAL, L.NR_DP, L.ANO) RAT";
    const std::string pagar = "(SELECT P.CD_EMP, P.CD_FILIAL, P.NR_DP, P.ANO, SUM(P.VLR_DP) AS VLR_DP FROM " +
                              titulos + " INNER JOIN PG_CRED P" + mesmoTitulo("P", "T") +
                              " WHERE P.STS_DP <> 3 GROUP BY P.CD_EMP, P.CD_FILIAL, P.NR_DP, P.ANO) PAGAR";
    return "Select PAGAR.CD_FILIAL, PAGAR.NR_DP, ISNULL(PAGAR.VLR_DP, 0) AS VLR_DP, ISNULL(RAT.VLR_DESP, 0) AS "
           "VLR_DESP From " +
           rat + " INNER JOIN " + pagar + mesmoTitulo("PAGAR", "RAT") +
           " Order By RAT.CD_FILIAL, RAT.NR_DP, RAT.ANO";
}

} // namespace ambrel
