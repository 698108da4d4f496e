// SPED block 1: 1010, 1600 and 1601.
#include "taxfiles/sped/block1/bloco_1.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/block1/cartoes_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/entradas.h"

#include <array>

namespace ambrel::fiscal {

namespace {

const char* sn(bool sim)
{
    return sim ? "S" : "N";
}

// One administrator customer's total of the card payments of the given administrator types.
std::string parteCartoes(const OpcoesGeracao& o, const std::string& filiais, const std::string& tiposAdm,
                         const std::string& colunas)
{
    // Joins and condition come as a pair from PagamentosCartaoSql, here narrowed by the economic
    // groups of LST_GRP_ECON. The text ends after the WHERE, so that each caller adds its own
    // GROUP BY.
    const FontePagamentosCartao f = PagamentosCartaoSql(o, filiais, &o.LST_GRP_ECON, tiposAdm);
    return "SELECT RC_ADM_CARTAO_RC_CLI.CD_CLI, " + colunas + " FROM PDV_VD" + f.joins + " WHERE " +
           f.condicao;
}

// A card payment that the totals would silently leave out stops the file before they are written.
void exigePagamentosCartao(const OpcoesGeracao& o, const std::string& filiais)
{
    // Only the first row is looked at: one bad payment is enough to stop the file, and its sale
    // and branch go into the message.
    db::Recordset rs = AbreConsulta(SqlPagamentoCartaoNulo(o, filiais), true);
    if (rs.eof()) return;
    const std::string onde = " do pagamento com cartão da venda " + rs["CD_VD"].texto() + " da filial " +
                             formataCodigo(rs["CD_FILIAL"].inteiro(), "000") + ": o arquivo não pode ser gerado.";
    // A row without a column name stands for a VL_CARTAO out of range; otherwise COLUNA names the
    // column that was null.
    if (rs["COLUNA"].nulo())
        throw ErroSistema(kErroEstouro, "Estouro: valor fora do limite na coluna VL_CARTAO" + onde);
    throw ErroSistema(kErroValorNulo, "Valor nulo na coluna " + rs["COLUNA"].texto() + onde);
}

} // namespace

// Finds out which block 1 registers will have lines without writing them, since 1010 announces
// them. It needs mCodVersao set, because the version picks the card query.
Bloco1Escrito Bloco1AEscrever(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    Bloco1Escrito e;
    const int versao = NumeroVersao(g.mCodVersao);
    if (o.OPT_IND_CART_SIM && versao != 16) {
        // The same query text that the 1600 or 1601 writer runs, so the indicator in 1010 agrees
        // with the lines written. Version 15 asks for 1600 and version 17 for 1601; 16 never gets
        // here.
        const std::string sql = versao < 16 ? Sql1600(o, filiais) : Sql1601(o, filiais);
        // An empty text means that no economic group is listed; it is tested first so that no
        // empty statement is opened.
        e.cartoes = !sql.empty() && !AbreConsulta(sql, true).eof();
    }
    if (g.mFilialNaoOptanteRotRS == 1) {
        bool lidos = false;
        // Only whether Registro1250 returns a record counts here; what it leaves in `lidos` is not
        // read.
        e.restituicao = Registro1250(g, o, filiais, lidos).has_value();
    }
    return e;
}

Registro Registro1010(const ContextoGeracao& g, const OpcoesGeracao& o, const Bloco1Escrito& escrito)
{
    const bool pe = g.mUfFilial == "PE";
    // The fields stand in the order of the widest layout and shorter layouts take a prefix, so a
    // position must not move. Up to version 012 the line ends after the ninth field, 013 adds the
    // three Pernambuco indicators, and 014 adds the restitution one.
    const std::array<const char*, 13> campos = {
        sn(o.OPT_IND_EXP_SIM),
        sn(o.OPT_IND_CCRF_SIM),
        "N",
        "N",
        sn(o.OPT_ND_VA_SIM),
        "N",
        NumeroVersao(g.mCodVersao) == 16 ? "N" : sn(escrito.cartoes),
        sn(o.OPT_IND_FORM_SIM),
        "N",
        sn(pe),
        sn(pe),
        sn(pe),
        sn(escrito.restituicao),
    };
    Registro r("1010");
    const int n = camposRegistro1010(g.mCodVersao);
    // The second bound keeps the loop inside the array should the layout table ever count more
    // than 13 fields.
    for (int i = 0; i < n && i < static_cast<int>(campos.size()); ++i)
        r.campo(campos[static_cast<size_t>(i)]);
    return r;
}

std::string Sql1600(const OpcoesGeracao& o, const std::string& filiais)
{
    if (o.LST_GRP_ECON.empty()) return {};
    // Grouping by TP_ADM as well can give one customer several rows in a part; the outer GROUP BY
    // in the statement below adds them up.
    const std::string grupo = " GROUP BY RC_ADM_CARTAO_RC_CLI.CD_CLI, RC_ADM_CARTAO.TP_ADM";
    // Each part puts 0 in the other's column, so the outer sum leaves one row a customer: debit
    // 100 and credit 250 arrive as two rows and leave as one. UNION ALL matters because the rows
    // do not carry TP_ADM: types 1 and 3 with 100 each give two equal rows, and a plain UNION
    // would keep only one. Both parts must list debit before credit, as a union matches columns by
    // position.
    return "SELECT CD_CLI, SUM(VLR_RECBTO_BRUTO_CRED) AS VLR_RECBTO_BRUTO_CRED,"
           " SUM(VLR_RECBTO_BRUTO_DEB) AS VLR_RECBTO_BRUTO_DEB FROM (" +
           parteCartoes(o, filiais, "1, 3",
                        "SUM(PDV_VD_TEF.VL_CARTAO) AS VLR_RECBTO_BRUTO_DEB, 0 AS VLR_RECBTO_BRUTO_CRED") +
           grupo + " UNION ALL " +
           parteCartoes(o, filiais, "0, 2",
                        "0 AS VLR_RECBTO_BRUTO_DEB, SUM(PDV_VD_TEF.VL_CARTAO) AS VLR_RECBTO_BRUTO_CRED") +
           grupo + ") T GROUP BY CD_CLI ORDER BY CD_CLI";
}

std::string Sql1601(const OpcoesGeracao& o, const std::string& filiais)
{
    if (o.LST_GRP_ECON.empty()) return {};
    // Debit and credit share one total here, so a single grouping by customer is enough and no
    // union is needed.
    return parteCartoes(o, filiais, "0, 1, 2, 3", "SUM(PDV_VD_TEF.VL_CARTAO) AS VLR_TOT_BRUTO") +
           " GROUP BY RC_ADM_CARTAO_RC_CLI.CD_CLI ORDER BY RC_ADM_CARTAO_RC_CLI.CD_CLI";
}

void GeraReg_Sped_1010_Obrigatoriedade(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    escreveLinha(g, Registro1010(g, o, Bloco1AEscrever(g, o, filiais)));
}

bool GeraReg_Sped_1600_Total_Op_Cartao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string sql = Sql1600(o, filiais);
    if (sql.empty()) return false;
    // Runs before the first line is written, so a null or out-of-range payment throws without
    // leaving part of the 1600 lines behind.
    exigePagamentosCartao(o, filiais);
    // The rows are held in the context, not in a local, and the loop walks that same recordset
    // through a reference, so it is left at its end. GeraReg_Sped_Operacoes_Com_Cartao replaces
    // the same member.
    g.mRsOperacoesCartao = AbreConsulta(sql, true);
    for (db::Recordset& rs = g.mRsOperacoesCartao; !rs.eof(); rs.moveNext())
        escreveLinha(g, Registro("1600")
                            .campo("CLI-" + rs["CD_CLI"].texto())
                            .campoValor(rs["VLR_RECBTO_BRUTO_CRED"].decimal())
                            .campoValor(rs["VLR_RECBTO_BRUTO_DEB"].decimal()));
    return false;
}

bool GeraReg_Sped_1601_Pagamentos_Eletronicos(ContextoGeracao& g, const OpcoesGeracao& o,
                                              const std::string& filiais)
{
    const std::string sql = Sql1601(o, filiais);
    if (sql.empty()) return false;
    exigePagamentosCartao(o, filiais);
    // Unlike the 1600 writer, this one reads through a local recordset and leaves
    // mRsOperacoesCartao as it was.
    for (db::Recordset rs = AbreConsulta(sql, true); !rs.eof(); rs.moveNext())
        escreveLinha(g, Registro("1601")
                            .campo("CLI-" + rs["CD_CLI"].texto())
                            .campoVazio()
                            .campoValor(rs["VLR_TOT_BRUTO"].decimal())
                            .campo("0")
                            .campo("0"));
    return false;
}

bool VendasCartao(const OpcoesGeracao& o, const std::string& filiais)
{
    // No group list is passed, so the answer does not depend on LST_GRP_ECON, whereas Sql1600 and
    // Sql1601 give no statement when that list is empty.
    const FontePagamentosCartao f = PagamentosCartaoSql(o, filiais, nullptr, "0, 1, 2, 3");
    // Only the existence of a row matters; DISTINCT over the company code keeps the result small
    // however many payments match.
    return !AbreConsulta("SELECT DISTINCT PDV_VD.CD_EMP FROM PDV_VD" + f.joins + " WHERE " + f.condicao, true)
                .eof();
}

namespace {

// One part of the card operations: `fonte` is the FROM of the payments (alias P for the payment row
// with CD_EMP, CD_FILIAL, CD_ADM_CARTAO and VL_CARTAO), `condicao` its own filter.
std::string parteOperacoes(const std::string& fonte, const std::string& condicao, const std::string& tiposAdm,
                           const char* tipo, int16_t filial)
{
    // Must name the same expressions as `colunas` below, without the aliases: SQL refuses a
    // selected column that is neither grouped nor aggregated, so a column added to one list has to
    // be added to the other.
    const std::string grupo =
        "RC_CLI.CD_CLI, RC_CLI.RZ_CLI, ISNULL(RC_CLI.CGC_CPF, ''), RC_CLI.INSC_EST, RC_CLI.END_CLI,"
        " ISNULL(RC_CLI.NUMERO, '0'), RC_CLI.BAIRRO, GLB_CID.CD_CID, P.CD_FILIAL";
    const std::string colunas =
        "RC_CLI.CD_CLI, RC_CLI.RZ_CLI, ISNULL(RC_CLI.CGC_CPF, '') AS CGC_CPF, RC_CLI.INSC_EST,"
        " RC_CLI.END_CLI, ISNULL(RC_CLI.NUMERO, '0') AS NUMERO, RC_CLI.BAIRRO, GLB_CID.CD_CID,"
        " P.CD_FILIAL";
    // An administrator without instalments counts as one; without a fee rate as no fee.
    const std::string parcela = "P.VL_CARTAO / ISNULL(NULLIF(RC_ADM_CARTAO.PARC, 0), 1)";
    // The net value is the instalment less its fee: 300 in 3 instalments at a rate of 2 gives 100
    // - 100 * 2 / 100 = 98. The city and the rates are LEFT JOINs, so a customer without a city or
    // an administrator without a rate keeps its payments. `condicao` follows an AND and therefore
    // must not be empty.
    return "SELECT " + colunas + ", SUM(" + parcela + ") - SUM(" + parcela +
           " * ISNULL(TAXAS.PERC_TAXA, 0)) / 100 AS VLR_RECBTO_LIQUIDO, '" + tipo + "' AS TIPO FROM " +
           fonte +
           " INNER JOIN RC_ADM_CARTAO ON RC_ADM_CARTAO.CD_EMP = P.CD_EMP AND RC_ADM_CARTAO.CD_ADM_CARTAO = "
           "P.CD_ADM_CARTAO"
           " INNER JOIN RC_ADM_CARTAO_RC_CLI ON RC_ADM_CARTAO_RC_CLI.CD_EMP = P.CD_EMP AND "
           "RC_ADM_CARTAO_RC_CLI.CD_ADM_CARTAO = P.CD_ADM_CARTAO"
           " INNER JOIN RC_CLI ON RC_CLI.CD_EMP = RC_ADM_CARTAO_RC_CLI.CD_EMP AND RC_CLI.CD_CLI = "
           "RC_ADM_CARTAO_RC_CLI.CD_CLI"
           " LEFT JOIN GLB_CID ON GLB_CID.CD_CID = RC_CLI.CD_CID"
           " LEFT JOIN V_RC_ADM_CARTAO_PRC_GRP_ECON_TAXAS TAXAS ON TAXAS.CD_EMP = P.CD_EMP AND "
           "TAXAS.CD_FILIAL = "
           "P.CD_FILIAL AND TAXAS.CD_ADM_CARTAO = P.CD_ADM_CARTAO"
           " WHERE P.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND P.CD_FILIAL = " + std::to_string(filial) +
           " AND P.VL_CARTAO > 0 AND RC_ADM_CARTAO.TP_ADM IN (" + tiposAdm + ") AND " + condicao +
           " GROUP BY " + grupo;
}

} // namespace

std::string SqlOperacoesCartao(const OpcoesGeracao& o, int16_t filial)
{
    const std::string vendas =
        "PDV_VD_TEF P INNER JOIN PDV_VD ON PDV_VD.CD_EMP = P.CD_EMP AND PDV_VD.CD_FILIAL = P.CD_FILIAL AND "
        "PDV_VD.CD_VD = P.CD_VD";
    // ISNULL keeps payments whose CANCEL_TEF is null, which a bare <> 1 would drop. The NOT EXISTS
    // works on the whole sale: one cancellation row removes all the payments of that sale, not
    // just one.
    const std::string vendaValida =
        PeriodoSql("P.DT_VD_ADM", o) +
        " AND PDV_VD.ST_VD = 0 AND ISNULL(P.CANCEL_TEF, 0) <> 1 AND NOT EXISTS (SELECT 1 FROM "
        "PDV_VD_CANCEL_TEF C "
        "WHERE C.CD_EMP = P.CD_EMP AND C.CD_FILIAL = P.CD_FILIAL AND C.CD_VD = P.CD_VD)";
    // The receipts take the alias P too, as parteOperacoes expects. Date and status come from the
    // coupon header, which is reached through the link table by CD_RECTO_TEF and then CD_CTR.
    const std::string cupons = "PDV_RECBTO_TEF P INNER JOIN PDV_CUPOM_NAO_FISCAL_TEF ON "
                               "PDV_CUPOM_NAO_FISCAL_TEF.CD_EMP = P.CD_EMP AND "
                               "PDV_CUPOM_NAO_FISCAL_TEF.CD_FILIAL = P.CD_FILIAL AND "
                               "PDV_CUPOM_NAO_FISCAL_TEF.CD_RECTO_TEF = P.CD_RECTO_TEF"
                               " INNER JOIN PDV_CUPOM_NAO_FISCAL ON PDV_CUPOM_NAO_FISCAL.CD_EMP = "
                               "PDV_CUPOM_NAO_FISCAL_TEF.CD_EMP AND "
                               "PDV_CUPOM_NAO_FISCAL.CD_FILIAL = PDV_CUPOM_NAO_FISCAL_TEF.CD_FILIAL AND "
                               "PDV_CUPOM_NAO_FISCAL.CD_CTR = "
                               "PDV_CUPOM_NAO_FISCAL_TEF.CD_CTR";
    // The parts are joined but not summed again, so a customer with debit payments from both sales
    // and coupons has two DEB rows. Ordering by TIPO puts CRED before DEB within a customer.
    return "SELECT * FROM (" + parteOperacoes(vendas, vendaValida, "1, 3", "DEB", filial) + " UNION ALL " +
           parteOperacoes(cupons,
                          PeriodoSql("PDV_CUPOM_NAO_FISCAL.DT_CUPOM", o) +
                              " AND PDV_CUPOM_NAO_FISCAL.ST_CUPOM = 0",
                          "1, 3", "DEB", filial) +
           " UNION ALL " + parteOperacoes(vendas, vendaValida, "0, 2, 4", "CRED", filial) +
           ") OPERACOES ORDER BY CD_CLI, TIPO";
}

bool GeraReg_Sped_Operacoes_Com_Cartao(ContextoGeracao& g, const OpcoesGeracao& o, int16_t filial)
{
    // The recordset stays open in the context for the caller to read; the test for rows does not
    // move it, so reading starts at the first row.
    g.mRsOperacoesCartao = AbreConsulta(SqlOperacoesCartao(o, filial), true);
    return !g.mRsOperacoesCartao.eof();
}

} // namespace ambrel::fiscal
