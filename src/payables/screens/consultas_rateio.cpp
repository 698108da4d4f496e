// The period searches of the apportionment screens (see consultas_rateio.h).
#include "payables/screens/consultas_rateio.h"

#include <QString>

#include "data/conexao.h"
#include "data/data_sql.h"
#include "payables/engines/comum.h"

namespace ambrel {

std::string SqlFiltroCentroCusto(const DataHora& inicio, const DataHora& fim, const FiltroCentroCusto& f)
{
    const std::string& mais = gOperadorConcat;
    const std::string doc =
        "CAST(V.CD_FILIAL AS VARCHAR(10)) " + mais + " ' - ' " + mais + " CAST(V.DOC_ORIGEM AS VARCHAR(20))";
    const char* colunaData = f.porMesReferencia ? "V.MES_ANO_REF" : "V.DT_EMIS";
    std::string condicao = "V.CD_EMP = " + EmpSql() + " AND " + colunaData + " BETWEEN " +
                           FormataDataSql(inicio) + " AND " + FormataDataSql(fim, false, false, true) +
                           " AND V.RATEIO_CENTRO_CUSTO = 1";
    const std::string existe =
        "EXISTS (SELECT 1 FROM PG_DESP_RAT_CTB_CENTRO_CUSTO C WHERE C.CD_EMP = V.CD_EMP AND "
        "C.CD_RAT_DESP = V.CD_RAT_DESP)";
    if (f.semCentro)
        condicao += " AND NOT " + existe;
    else if (f.comCentro)
        condicao += " AND " + existe;
    // The box holds a reduced code; the view gives each row's internal cost centre.
    if (f.centroReduzido != 0)
        condicao += " AND V.CD_CENTRO_CTB IN (SELECT CD_CENTRO_CTB FROM CTB_CENTRO_CUSTO WHERE CD_EMP = " +
                    EmpSql() + " AND CD_CENTRO_CTB_REDU = " + Sql(f.centroReduzido) + ")";
    std::string sql =
        "SELECT V.CD_RAT_DESP, V.NR_CNT, V.DS_DESP_REC, V.DT_EMIS, V.TIPO_LANCTO, " + doc +
        " AS DOC_ORIG, SUM(R.VLR_RAT_DESP) AS VLR_RAT_DESP, V.VLR_DESP FROM (SELECT DISTINCT CD_EMP, "
        "CD_FILIAL, "
        "CD_RAT_DESP, NR_CNT, DS_DESP_REC, DT_EMIS, TIPO_LANCTO, DOC_ORIGEM, VLR_DESP, RATEIO_CENTRO_CUSTO, "
        "MES_ANO_REF, CD_CENTRO_CTB FROM V_PG_DESP_RAT_CENTRO_CUSTO) V LEFT JOIN (SELECT CD_EMP, "
        "CD_RAT_DESP, "
        "SUM(VLR_RAT_DESP) AS VLR_RAT_DESP FROM PG_DESP_RAT_CTB_CENTRO_CUSTO GROUP BY CD_RAT_DESP, CD_EMP) R "
        "ON "
        "R.CD_EMP = V.CD_EMP AND R.CD_RAT_DESP = V.CD_RAT_DESP WHERE " +
        condicao + " GROUP BY V.CD_RAT_DESP, V.NR_CNT, V.DS_DESP_REC, V.DT_EMIS, V.TIPO_LANCTO, " + doc +
        ", V.VLR_DESP";
    // A line without any cost centre counts as split for 0.
    if (f.rateioDiferente)
        sql += " HAVING ROUND(SUM(V.VLR_DESP), 2) <> ROUND(ISNULL(SUM(R.VLR_RAT_DESP), 0), 2)";
    return sql + " ORDER BY V.NR_CNT";
}

std::string SqlTitulosSemRateio(const std::string& inicio, const std::string& fim)
{
    const std::string emp = EmpSql();
    const std::string chave =
        " ON %1.CD_EMP = PG_CRED.CD_EMP AND %1.CD_FILIAL = PG_CRED.CD_FILIAL AND %1.NR_DP = "
        "PG_CRED.NR_DP AND %1.ANO = PG_CRED.ANO";
    auto junta = [&](const char* t) { return QString::fromStdString(chave).arg(t).toStdString(); };
    return "SELECT PG_CRED.CD_EMP, PG_CRED.CD_FILIAL, PG_CRED.NR_DP, PG_CRED.VLR_DP, 0 AS VLR_DESP, "
           "PG_CRED.VLR_DP AS "
           "VLR_DIF FROM PG_CRED INNER JOIN PG_CRED_EST_NF_ENT" +
           junta("PG_CRED_EST_NF_ENT") +
           " INNER JOIN EST_NF_ENT ON EST_NF_ENT.CD_EMP = PG_CRED_EST_NF_ENT.CD_EMP AND EST_NF_ENT.CD_FILIAL = "
           "PG_CRED_EST_NF_ENT.CD_FILIAL AND EST_NF_ENT.CD_NF = PG_CRED_EST_NF_ENT.CD_NF INNER JOIN GLB_MOV_OP "
           "ON "
           "EST_NF_ENT.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP LEFT OUTER JOIN PG_DESP_RAT_PG_CRED" +
           junta("PG_DESP_RAT_PG_CRED") +
           " WHERE GLB_MOV_OP.RAT_DESP = 1 AND PG_DESP_RAT_PG_CRED.ANO IS NULL AND GLB_MOV_OP.POSSUI_PROD = 1 "
           "AND "
           "PG_CRED.STS_DP <> 3 AND PG_CRED.CD_EMP = " +
           emp + " AND PG_CRED.DT_EMIS BETWEEN " + inicio + " AND " + fim +
           " UNION ALL SELECT PG_CRED.CD_EMP, PG_CRED.CD_FILIAL, PG_CRED.NR_DP, PG_CRED.VLR_DP, 0 AS VLR_DESP, "
           "PG_CRED.VLR_DP AS VLR_DIF FROM PG_CRED LEFT OUTER JOIN PG_CRED_EST_NF_ENT" +
           junta("PG_CRED_EST_NF_ENT") + " LEFT OUTER JOIN PG_DESP_RAT_PG_CRED" + junta("PG_DESP_RAT_PG_CRED") +
           " WHERE PG_DESP_RAT_PG_CRED.ANO IS NULL AND PG_CRED.CD_EMP = " + emp +
           " AND PG_CRED_EST_NF_ENT.CD_NF IS NULL AND PG_CRED.DT_EMIS BETWEEN " + inicio + " AND " + fim +
           " AND PG_CRED.STS_DP <> 3";
}

std::string SqlDiferencasRateio(const std::string& inicio, const std::string& fim, bool porMes)
{
    // One row per title, compared with its whole apportionment: a row per issue date would set a part
    // of the title against the whole apportionment. The title is in the period when any of its
    // instalments' issue dates is.
    const std::string rat =
        "(SELECT PG_DESP_RAT_PG_CRED.CD_EMP, PG_DESP_RAT_PG_CRED.CD_FILIAL, PG_DESP_RAT_PG_CRED.NR_DP, "
        "PG_DESP_RAT_PG_CRED.ANO, SUM(PG_DESP_RAT.VLR_DESP) AS VLR_DESP FROM PG_DESP_RAT INNER JOIN "
        "PG_DESP_RAT_PG_CRED ON PG_DESP_RAT_PG_CRED.CD_EMP = PG_DESP_RAT.CD_EMP AND "
        "PG_DESP_RAT_PG_CRED.CD_RAT_DESP = "
        "PG_DESP_RAT.CD_RAT_DESP" +
        std::string(porMes ? " WHERE PG_DESP_RAT.MES_ANO_REF BETWEEN " + inicio + " AND " + fim : "") +
        " GROUP BY PG_DESP_RAT_PG_CRED.CD_EMP, PG_DESP_RAT_PG_CRED.CD_FILIAL, PG_DESP_RAT_PG_CRED.NR_DP, "
        "PG_DESP_RAT_PG_CRED.ANO) RAT";
    const std::string pagar =
        "(SELECT CD_EMP, CD_FILIAL, NR_DP, ANO, MAX(CASE WHEN DT_EMIS BETWEEN " + inicio + " AND " + fim +
        " THEN 1 ELSE 0 END) AS NO_PERIODO, SUM(VLR_DP) AS VLR_DP FROM PG_CRED WHERE STS_DP <> 3 GROUP BY "
        "CD_EMP, CD_FILIAL, NR_DP, ANO) PAGAR";
    return "Select PAGAR.CD_FILIAL, PAGAR.NR_DP, ISNULL(PAGAR.VLR_DP, 0) AS VLR_DP, ISNULL(RAT.VLR_DESP, 0) AS "
           "VLR_DESP From " +
           rat + " INNER JOIN " + pagar +
           " ON PAGAR.CD_EMP = RAT.CD_EMP AND PAGAR.CD_FILIAL = RAT.CD_FILIAL AND PAGAR.NR_DP = RAT.NR_DP AND "
           "PAGAR.ANO = RAT.ANO Where PAGAR.CD_EMP = " +
           EmpSql() + (porMes ? std::string() : " AND PAGAR.NO_PERIODO = 1") + " Order By RAT.CD_FILIAL, RAT.NR_DP";
}

} // namespace ambrel
