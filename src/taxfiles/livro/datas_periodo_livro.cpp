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
    // the entry items that E020 sums: those its two parts join (an invoice of the period of a series,
    // of a movement other than services and energy, with an apuração row of entries; an item of a known
    // operation and tax code), the ordinary items apart from the DAR part's
    auto entradasDoPeriodo = [&](const std::string& tabela, const char* notas, const char* movimento) {
        const std::string n(notas);
        return filtro + "CD_NF IN (SELECT N.CD_NF FROM " + n + " N WHERE N.CD_EMP = " + tabela +
               ".CD_EMP AND N.CD_FILIAL = " + tabela + ".CD_FILIAL AND N.DT_ENT " + PeriodoSql(o) +
               " AND N." + movimento +
               " IN (SELECT M.CD_MOV_OP FROM GLB_MOV_OP M WHERE M.TP_MOV NOT IN (32, 45))"
               " AND EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = N.CD_EMP AND A.CD_FILIAL ="
               " N.CD_FILIAL AND A.CD_NF = N.CD_NF AND A.TIPO = 0))";
    };
    const std::string operacaoConhecida = " AND CD_NT_OP IN (SELECT O.CD_NT_OP FROM GLB_NT_OP O)"
                                          " AND CD_TRIB IN (SELECT T.CD_TRIB FROM EST_TRIB T)";
    auto darDoItem = [](const std::string& tabela) {
        return "EXISTS (SELECT 1 FROM EST_NF_ENT_DAR_IT D WHERE D.CD_EMP = " + tabela +
               ".CD_EMP AND D.CD_FILIAL = " + tabela + ".CD_FILIAL AND D.CD_NF = " + tabela +
               ".CD_NF AND D.CD_PROD = " + tabela + ".CD_PROD)";
    };
    ExigeColunasLidas(LidasItensEntradaLivro(),
                      entradasDoPeriodo("EST_NF_ENT_IT", "EST_NF_ENT", "CD_NT_MOV") + operacaoConhecida +
                          " AND CD_NF IN (SELECT N.CD_NF FROM EST_NF_ENT N INNER JOIN EST_NF_SERIE S ON"
                          " S.CD_EMP = N.CD_EMP AND S.CD_NF_SERIE = N.CD_NF_SERIE WHERE N.CD_EMP ="
                          " EST_NF_ENT_IT.CD_EMP AND N.CD_FILIAL = EST_NF_ENT_IT.CD_FILIAL) AND NOT " +
                          darDoItem("EST_NF_ENT_IT"));
    ExigeColunasLidas(LidasItensDarLivro(),
                      entradasDoPeriodo("EST_NF_ENT_DAR_IT", "V_EST_NF_ENT", "CD_MOV_OP") +
                          operacaoConhecida);
    ExigeColunasLidas(LidasEntradasDarLivro(),
                      entradasDoPeriodo("V_EST_NF_ENT", "V_EST_NF_ENT", "CD_MOV_OP") + " AND " +
                          darDoItem("V_EST_NF_ENT"));
    // the coupons of blocks A and C, the reductions Z of blocks B and E
    ExigeCuponsLidos(o, filiais);
    ExigeMapasLidosLivro(o, filiais);
}

} // namespace ambrel::fiscal
