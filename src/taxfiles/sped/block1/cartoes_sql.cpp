// The period's card payments: the one filter of 0150, 1600, 1601 and VendasCartao.
#include "taxfiles/sped/block1/cartoes_sql.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

namespace {

// The period's sales of the company's branches, joined first to PDV_VD: read apart from the month's date
// index (taken DISTINCT, they lead the plan), each then seeks its own sale, card payments and
// cancellation by key, so that a month costs its own sales, never the branch's card payments or its
// sales walked in key order. The sales' columns are renamed: the other tables' names stay unambiguous.
std::string vendasDoPeriodo(const OpcoesGeracao& o, const std::string& filiais)
{
    // over a list of branches, one part a branch (UniaoFiliaisSql)
    return " INNER JOIN (" +
           UniaoFiliaisSql(
               filiais,
               [&](const std::string& lista) {
                   return "V.CD_EMP AS EMP_VD, V.CD_FILIAL AS FILIAL_VD, V.CD_VD AS VD_PERIODO"
                          " FROM PDV_VD V WHERE V.CD_EMP = " +
                          std::to_string(gCodEmpresa) + " AND V.CD_FILIAL IN (" + FiliaisSql(lista) +
                          ") AND " + PeriodoSql("V.DT_VD", o);
               },
               FormaFiliais().distintas()) +
           ") PERIODO ON PDV_VD.CD_EMP = PERIODO.EMP_VD AND PDV_VD.CD_FILIAL = PERIODO.FILIAL_VD"
           " AND PDV_VD.CD_VD = PERIODO.VD_PERIODO";
}

} // namespace

FontePagamentosCartao PagamentosCartaoSql(const OpcoesGeracao& o, const std::string& filiais,
                                          const std::vector<long long>* grupos, const std::string& tiposAdm)
{
    FontePagamentosCartao f;
    f.joins = vendasDoPeriodo(o, filiais) +
              " INNER JOIN PDV_VD_TEF ON PDV_VD_TEF.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_TEF.CD_FILIAL = "
              "PDV_VD.CD_FILIAL"
              " AND PDV_VD_TEF.CD_VD = PDV_VD.CD_VD"
              " INNER JOIN RC_ADM_CARTAO_RC_CLI ON RC_ADM_CARTAO_RC_CLI.CD_EMP = PDV_VD_TEF.CD_EMP"
              " AND RC_ADM_CARTAO_RC_CLI.CD_ADM_CARTAO = PDV_VD_TEF.CD_ADM_CARTAO"
              " INNER JOIN RC_ADM_CARTAO ON RC_ADM_CARTAO.CD_EMP = RC_ADM_CARTAO_RC_CLI.CD_EMP"
              " AND RC_ADM_CARTAO.CD_ADM_CARTAO = RC_ADM_CARTAO_RC_CLI.CD_ADM_CARTAO";
    if (grupos)
        f.joins += " INNER JOIN PRC_GRP_ECON_PRC_FILIAL ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = PDV_VD.CD_EMP"
                   " AND PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = PDV_VD.CD_FILIAL"
                   " INNER JOIN RC_CLI ON RC_CLI.CD_EMP = RC_ADM_CARTAO_RC_CLI.CD_EMP"
                   " AND RC_CLI.CD_CLI = RC_ADM_CARTAO_RC_CLI.CD_CLI";
    f.joins +=
        " LEFT JOIN PDV_VD_CANCEL_TEF ON PDV_VD_CANCEL_TEF.CD_EMP = PDV_VD.CD_EMP"
        " AND PDV_VD_CANCEL_TEF.CD_FILIAL = PDV_VD.CD_FILIAL AND PDV_VD_CANCEL_TEF.CD_VD = PDV_VD.CD_VD";
    f.condicao = "PDV_VD.CD_EMP = " + std::to_string(gCodEmpresa) + " AND PDV_VD.CD_FILIAL IN (" +
                 FiliaisSql(filiais) +
                 ") AND PDV_VD_CANCEL_TEF.CD_VD IS NULL AND PDV_VD_TEF.VL_CARTAO > 0 AND PDV_VD.ST_VD = 0"
                 " AND ISNULL(PDV_VD_TEF.CANCEL_TEF, 0) <> 1 AND RC_ADM_CARTAO.TP_ADM IN (" +
                 tiposAdm + ")";
    if (grupos)
        f.condicao += " AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON IN (" + ListaCodigosSql(*grupos) + ")";
    return f;
}

std::string SqlPagamentoCartaoNulo(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string foraDoLimite = ForaDoLimiteMoney("PDV_VD_TEF.VL_CARTAO");
    return "SELECT TOP 1 PDV_VD.CD_FILIAL, PDV_VD.CD_VD, CASE WHEN PDV_VD_TEF.VL_CARTAO IS NULL THEN"
           " 'VL_CARTAO' WHEN PDV_VD_TEF.CD_ADM_CARTAO IS NULL THEN 'CD_ADM_CARTAO'"
           " WHEN RC_ADM_CARTAO.CD_ADM_CARTAO IS NOT NULL AND RC_ADM_CARTAO.TP_ADM IS NULL THEN 'TP_ADM'"
           " ELSE NULL END AS COLUNA,"
           " CASE WHEN " +
           foraDoLimite + " THEN 1 ELSE 0 END AS FORA_DO_LIMITE FROM PDV_VD" + vendasDoPeriodo(o, filiais) +
           " INNER JOIN PDV_VD_TEF ON PDV_VD_TEF.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_TEF.CD_FILIAL ="
           " PDV_VD.CD_FILIAL AND PDV_VD_TEF.CD_VD = PDV_VD.CD_VD"
           // an administrator without its kind would leave 1600 and 1601 without the payment
           " LEFT JOIN RC_ADM_CARTAO ON RC_ADM_CARTAO.CD_EMP = PDV_VD_TEF.CD_EMP"
           " AND RC_ADM_CARTAO.CD_ADM_CARTAO = PDV_VD_TEF.CD_ADM_CARTAO"
           " LEFT JOIN PDV_VD_CANCEL_TEF ON PDV_VD_CANCEL_TEF.CD_EMP = PDV_VD.CD_EMP"
           " AND PDV_VD_CANCEL_TEF.CD_FILIAL = PDV_VD.CD_FILIAL AND PDV_VD_CANCEL_TEF.CD_VD = PDV_VD.CD_VD"
           " WHERE PDV_VD.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND PDV_VD.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND PDV_VD_CANCEL_TEF.CD_VD IS NULL AND PDV_VD.ST_VD = 0 AND ISNULL(PDV_VD_TEF.CANCEL_TEF, 0) "
           "<> 1"
           " AND (PDV_VD_TEF.VL_CARTAO IS NULL OR PDV_VD_TEF.CD_ADM_CARTAO IS NULL OR " +
           foraDoLimite +
           " OR RC_ADM_CARTAO.CD_ADM_CARTAO IS NOT NULL AND RC_ADM_CARTAO.TP_ADM IS NULL)"
           " ORDER BY PDV_VD.CD_FILIAL, PDV_VD.CD_VD";
}

} // namespace ambrel::fiscal
