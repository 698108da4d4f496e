// The check of the book's invoices without a readable period date.
#include "taxfiles/livro/datas_periodo_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

std::string SqlSaidasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT TOP 1 S.CD_FILIAL, S.CD_NF, S.NF_NF AS NR_DOC, S.DT_EMI_NF AS DATA FROM EST_NF_SAI S"
           " WHERE S.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND S.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND (S.DT_EMI_NF IS NULL OR ISDATE(S.DT_EMI_NF) = 0)"
           " AND (EXISTS (SELECT 1 FROM EST_NF_SAI_IT I WHERE I.CD_EMP = S.CD_EMP AND I.CD_FILIAL = S.CD_FILIAL"
           " AND I.CD_NF = S.CD_NF AND I.DT_EMI_NF " +
           PeriodoSql(o) +
           ") OR EXISTS (SELECT 1 FROM PDV_VD_EST_NF_SAI L INNER JOIN PDV_VD V ON V.CD_EMP = L.CD_EMP"
           " AND V.CD_FILIAL = L.CD_FILIAL AND V.CD_VD = L.CD_VD WHERE L.CD_EMP = S.CD_EMP"
           " AND L.CD_FILIAL = S.CD_FILIAL AND L.CD_NF = S.CD_NF AND V.DT_VD " +
           PeriodoSql(o) +
           // nothing else dates it: it cannot be placed outside the period either
           ") OR NOT EXISTS (SELECT 1 FROM EST_NF_SAI_IT I WHERE I.CD_EMP = S.CD_EMP AND I.CD_FILIAL ="
           " S.CD_FILIAL AND I.CD_NF = S.CD_NF AND I.DT_EMI_NF IS NOT NULL)"
           " AND NOT EXISTS (SELECT 1 FROM PDV_VD_EST_NF_SAI L WHERE L.CD_EMP = S.CD_EMP"
           " AND L.CD_FILIAL = S.CD_FILIAL AND L.CD_NF = S.CD_NF)) ORDER BY S.CD_FILIAL, S.CD_NF";
}

std::string SqlEntradasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT TOP 1 E.CD_FILIAL, E.CD_NF, E.NR_NF AS NR_DOC, E.DT_ENT AS DATA FROM EST_NF_ENT E"
           " WHERE E.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND E.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND (E.DT_ENT IS NULL OR ISDATE(E.DT_ENT) = 0) AND (E.DT_EMI_NF " + PeriodoSql(o) +
           " OR E.DT_EMI_NF IS NULL OR ISDATE(E.DT_EMI_NF) = 0) ORDER BY E.CD_FILIAL, E.CD_NF";
}

void VerificaDatasPeriodoLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::pair<std::string, const char*> verificacoes[] = {
        {SqlSaidasSemDataLivro(o, filiais), "DT_EMI_NF"},
        {SqlEntradasSemDataLivro(o, filiais), "DT_ENT"},
    };
    for (const auto& [sql, coluna] : verificacoes) {
        db::Recordset rs = AbreConsulta(sql, true);
        if (rs.eof()) continue;
        ExigeDataPeriodo(rs["DATA"].valor(), coluna,
                         "NF " + rs["NR_DOC"].textoOu("") + " (CD_NF " + rs["CD_NF"].textoOu("") +
                             ") da filial " + rs["CD_FILIAL"].textoOu(""));
    }
    // the invoice views of blocks A to C: their period date and status
    const std::string filtro =
        "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND ";
    ExigeColunasLidas(LidasEntradasLivro(), filtro + CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o));
    ExigeColunasLidas(LidasSaidasLivro(), filtro + CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o));
    // the output items that E020 sums
    ExigeColunasLidas(LidasItensSaidaLivro(),
                      filtro + "CD_NF IN (SELECT S.CD_NF FROM EST_NF_SAI S WHERE S.CD_EMP = EST_NF_SAI_IT.CD_EMP"
                               " AND S.CD_FILIAL = EST_NF_SAI_IT.CD_FILIAL AND S.DT_EMI_NF " +
                          PeriodoSql(o) + ")");
}

} // namespace ambrel::fiscal
