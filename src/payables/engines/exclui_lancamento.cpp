// Deleting a bank posting (see exclui_lancamento.h).
#include "payables/engines/exclui_lancamento.h"

#include "data/consultas.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/engines/rateio.h"

namespace ambrel {

namespace {

// The first value of a column of the posting's rows, or 0.
long long primeiro(const std::string& tabela, const std::string& coluna, const std::string& condicao)
{
    db::Recordset rs = SelecionaFinanceiro(tabela, coluna, condicao, coluna, true);
    return rs.aberto() && !rs.eof() ? rs.campo(size_t{0}).inteiroOu(0) : 0;
}
} // namespace

void RecusaDataConciliacao()
{
    RecusaFinanceira("Data bloqueado para lançamento bancário,\r\nEntre em contato com o setor financeiro.",
                     "Erro gravação lançamento bancário");
}

bool ExcluiLancamentoBancario(long lCdBcLanc)
{
    const std::string doLanc = "CD_EMP = " + EmpSql() + " AND CD_BC_LANC = " + Sql(lCdBcLanc);
    db::Recordset lanc = SelecionaFinanceiro("BC_LANC", "DT_LANCTO, VLR_LANC", doLanc);
    if (lanc.aberto() && !lanc.eof() && !lanc["DT_LANCTO"].nulo() &&
        ExisteBloqueioConciliacao(lanc["DT_LANCTO"].dataHora().textoBr()))
        RecusaDataConciliacao();

    const long long rateioDesp = primeiro("PG_DESP_RAT_BC_LANC", "CD_RAT_DESP", doLanc);
    const long long rateioRecta = primeiro("RC_RECTA_RAT_BC_LANC", "CD_RAT_RECTA", doLanc);
    const long long cheque = primeiro("BC_LANC_BC_CHQ_LANC", "CD_CHQ_LANC", doLanc);

    if (!ExcluiRegistro("PG_DESP_RAT_BC_LANC", doLanc)) return false;
    if (!ExcluiRegistro("RC_RECTA_RAT_BC_LANC", doLanc)) return false;
    if (rateioDesp > 0 &&
        !ExcluiRegistro("PG_DESP_RAT", "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP = " + Sql(rateioDesp)))
        return false;
    if (rateioRecta > 0 &&
        !ExcluiRegistro("RC_RECTA_RAT", "CD_EMP = " + EmpSql() + " AND CD_RAT_RECTA = " + Sql(rateioRecta)))
        return false;

    if (cheque > 0) {
        const std::string doCheque = "CD_EMP = " + EmpSql() + " AND CD_CHQ_LANC = " + Sql(cheque);
        if (primeiro("BC_CHQ_LANC_COMPES", "CD_CHQ_LANC", doCheque) > 0)
            RecusaFinanceira(
                "Cheque com compensação realizada, exclua a mesma para continuar com o processo de "
                "exclusão.\r\n[BC_LANC_BC_CHQ_LANC]",
                "Exclusão de lançamento bancário");
        if (!ExcluiRegistro("BC_LANC_BC_CHQ_LANC", doCheque)) return false;
        if (!ExcluiRegistro("BC_CHQ_LANC", doCheque)) return false;
    }

    db::Recordset glosa = SelecionaFinanceiro(
        "RC_CLI_CONV_GLOSA_BC_LANC INNER JOIN BC_LANC ON RC_CLI_CONV_GLOSA_BC_LANC.CD_EMP = BC_LANC.CD_EMP"
        " AND RC_CLI_CONV_GLOSA_BC_LANC.CD_BC_LANC = BC_LANC.CD_BC_LANC",
        "RC_CLI_CONV_GLOSA_BC_LANC.CD_GRP_ECON, RC_CLI_CONV_GLOSA_BC_LANC.CD_CONV, BC_LANC.VLR_LANC",
        "RC_CLI_CONV_GLOSA_BC_LANC.CD_EMP = " + EmpSql() +
            " AND RC_CLI_CONV_GLOSA_BC_LANC.CD_BC_LANC = " + Sql(lCdBcLanc));
    if (glosa.aberto() && !glosa.eof()) {
        if (!ExcluiRegistro("RC_CLI_CONV_GLOSA_BC_LANC", doLanc)) return false;
        if (!AtualizaSaldoGlosa(static_cast<long>(glosa["CD_GRP_ECON"].inteiroOu(0)),
                                static_cast<long>(glosa["CD_CONV"].inteiroOu(0)),
                                glosa["VLR_LANC"].decimalOu(0), 1))
            return false;
    }

    db::Recordset debito = SelecionaFinanceiro("PG_DEB_FORN_BC_LANC", "CD_DEB_FORN, CD_CRED_FORN", doLanc);
    if (debito.aberto() && !debito.eof()) {
        const std::string doDebito =
            "CD_EMP = " + EmpSql() + " AND CD_DEB_FORN = " + Sql(debito["CD_DEB_FORN"].inteiroOu(0));
        if (!ExcluiRegistro("PG_DEB_FORN_BC_LANC", doLanc)) return false;
        if (!ExcluiRegistro("PG_DEB_FORN_EST_NF_SAI", doDebito)) return false;
        if (!ExcluiRegistro("PG_DEB_FORN", doDebito)) return false;
    }
    // A posting waiting for a CNAB remittance stops waiting when it is gone.
    if (!ExcluiRegistro("BC_LANC_CNAB_PEND", doLanc)) return false;
    return ExcluiRegistro("BC_LANC", doLanc);
}

} // namespace ambrel
