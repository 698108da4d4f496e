// SPED block 1: 1010, 1600 and 1601.
#include "taxfiles/sped/block1/bloco_1.h"

#include "data/consultas.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/block1/cartoes_sql.h"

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
    const FontePagamentosCartao f = PagamentosCartaoSql(o, filiais, &o.LST_GRP_ECON, tiposAdm);
    return "SELECT RC_ADM_CARTAO_RC_CLI.CD_CLI, " + colunas + " FROM PDV_VD" + f.joins + " WHERE " +
           f.condicao;
}

} // namespace

Registro Registro1010(const ContextoGeracao& g, const OpcoesGeracao& o)
{
    const bool pe = g.mUfFilial == "PE";
    const std::array<const char*, 13> campos = {
        sn(o.OPT_IND_EXP_SIM),
        sn(o.OPT_IND_CCRF_SIM),
        "N",
        "N",
        sn(o.OPT_ND_VA_SIM),
        "N",
        NumeroVersao(g.mCodVersao) == 16 ? "N" : sn(o.OPT_IND_CART_SIM),
        sn(o.OPT_IND_FORM_SIM),
        "N",
        sn(pe),
        sn(pe),
        sn(pe),
        sn(g.mExisteC185 + g.mExisteC181 > 0 && g.mFilialNaoOptanteRotRS == 1),
    };
    Registro r("1010");
    const int n = camposRegistro1010(g.mCodVersao);
    for (int i = 0; i < n && i < static_cast<int>(campos.size()); ++i)
        r.campo(campos[static_cast<size_t>(i)]);
    return r;
}

std::string Sql1600(const OpcoesGeracao& o, const std::string& filiais)
{
    if (o.LST_GRP_ECON.empty()) return {};
    const std::string grupo = " GROUP BY RC_ADM_CARTAO_RC_CLI.CD_CLI, RC_ADM_CARTAO.TP_ADM";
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
    return parteCartoes(o, filiais, "0, 1, 2, 3", "SUM(PDV_VD_TEF.VL_CARTAO) AS VLR_TOT_BRUTO") +
           " GROUP BY RC_ADM_CARTAO_RC_CLI.CD_CLI ORDER BY RC_ADM_CARTAO_RC_CLI.CD_CLI";
}

void GeraReg_Sped_1010_Obrigatoriedade(ContextoGeracao& g, const OpcoesGeracao& o)
{
    escreveLinha(g, Registro1010(g, o));
}

bool GeraReg_Sped_1600_Total_Op_Cartao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string sql = Sql1600(o, filiais);
    if (sql.empty()) return false;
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
    const FontePagamentosCartao f = PagamentosCartaoSql(o, filiais, nullptr, "0, 1, 2, 3");
    return !AbreConsulta("SELECT DISTINCT PDV_VD.CD_EMP FROM PDV_VD" + f.joins + " WHERE " + f.condicao, true)
                .eof();
}

} // namespace ambrel::fiscal
