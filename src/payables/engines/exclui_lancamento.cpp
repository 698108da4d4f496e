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
    // The column is read by position because its name changes with the caller. No row and a null
    // value both come back as 0, so callers treat only keys above 0 as found.
    return rs.aberto() && !rs.eof() ? rs.campo(size_t{0}).inteiroOu(0) : 0;
}
} // namespace

// Raises and does not return, so callers need no return statement after it.
void RecusaDataConciliacao()
{
    RecusaFinanceira("Data bloqueado para lançamento bancário,\r\nEntre em contato com o setor financeiro.",
                     "Erro gravação lançamento bancário");
}

bool ExcluiLancamentoBancario(long lCdBcLanc)
{
    const std::string doLanc = "CD_EMP = " + EmpSql() + " AND CD_BC_LANC = " + Sql(lCdBcLanc);
    // Read first because the lock is judged by the posting's own date. A posting that is missing
    // or has no date skips the check, and the deletes still clear whatever rows carry its key.
    db::Recordset lanc = SelecionaFinanceiro("BC_LANC", "DT_LANCTO, VLR_LANC", doLanc);
    if (lanc.aberto() && !lanc.eof() && !lanc["DT_LANCTO"].nulo() &&
        ExisteBloqueioConciliacao(lanc["DT_LANCTO"].dataHora().textoBr()))
        RecusaDataConciliacao();

    // Fetched now because the cheque is deleted further down by its own key, which only this link
    // row supplies.
    const long long cheque = primeiro("BC_LANC_BC_CHQ_LANC", "CD_CHQ_LANC", doLanc);

    // Every apportionment line of the posting goes, expense lines with their cost-centre rows (a key
    // drawn again later must not inherit them), before the link rows that name the lines.
    auto linhas = [&](const std::string& vinculo, const std::string& chave) {
        // Builds a condition that finds apportionment lines through their link table, for example
        // the CD_RAT_DESP values that PG_DESP_RAT_BC_LANC holds for this posting. It is evaluated
        // at each delete, so it matches nothing once the link rows are gone.
        return "CD_EMP = " + EmpSql() + " AND " + chave + " IN (SELECT " + vinculo + "." + chave + " FROM " +
               vinculo + " WHERE " + vinculo + ".CD_EMP = " + EmpSql() + " AND " + vinculo +
               ".CD_BC_LANC = " + Sql(lCdBcLanc) + ")";
    };
    const std::string linhasDespesa = linhas("PG_DESP_RAT_BC_LANC", "CD_RAT_DESP");
    const std::string linhasReceita = linhas("RC_RECTA_RAT_BC_LANC", "CD_RAT_RECTA");
    // Cost-centre rows go before the expense lines they belong to. Both deletes use the same
    // subquery, which is why the link tables are emptied only afterwards.
    if (!ExcluiRegistro("PG_DESP_RAT_CTB_CENTRO_CUSTO", linhasDespesa) ||
        !ExcluiRegistro("PG_DESP_RAT", linhasDespesa) || !ExcluiRegistro("RC_RECTA_RAT", linhasReceita))
        return false;
    if (!ExcluiRegistro("PG_DESP_RAT_BC_LANC", doLanc)) return false;
    if (!ExcluiRegistro("RC_RECTA_RAT_BC_LANC", doLanc)) return false;

    if (cheque > 0) {
        const std::string doCheque = "CD_EMP = " + EmpSql() + " AND CD_CHQ_LANC = " + Sql(cheque);
        // A cleared cheque stops the deletion by raising, after the apportionment rows were
        // already deleted; the caller's rollback is what brings them back.
        if (primeiro("BC_CHQ_LANC_COMPES", "CD_CHQ_LANC", doCheque) > 0)
            RecusaFinanceira(
                "Cheque com compensação realizada, exclua a mesma para continuar com o processo de "
                "exclusão.\r\n[BC_LANC_BC_CHQ_LANC]",
                "Exclusão de lançamento bancário");
        if (!ExcluiRegistro("BC_LANC_BC_CHQ_LANC", doCheque)) return false;
        if (!ExcluiRegistro("BC_CHQ_LANC", doCheque)) return false;
    }

    // The amount to give back is the posting's own value, so this join needs the BC_LANC row to be
    // still there.
    db::Recordset glosa = SelecionaFinanceiro(
        "RC_CLI_CONV_GLOSA_BC_LANC INNER JOIN BC_LANC ON RC_CLI_CONV_GLOSA_BC_LANC.CD_EMP = BC_LANC.CD_EMP"
        " AND RC_CLI_CONV_GLOSA_BC_LANC.CD_BC_LANC = BC_LANC.CD_BC_LANC",
        "RC_CLI_CONV_GLOSA_BC_LANC.CD_GRP_ECON, RC_CLI_CONV_GLOSA_BC_LANC.CD_CONV, BC_LANC.VLR_LANC",
        "RC_CLI_CONV_GLOSA_BC_LANC.CD_EMP = " + EmpSql() +
            " AND RC_CLI_CONV_GLOSA_BC_LANC.CD_BC_LANC = " + Sql(lCdBcLanc));
    if (glosa.aberto() && !glosa.eof()) {
        if (!ExcluiRegistro("RC_CLI_CONV_GLOSA_BC_LANC", doLanc)) return false;
        // The agreement keys and the amount were read before the link row was deleted just above.
        if (!AtualizaSaldoGlosa(static_cast<long>(glosa["CD_GRP_ECON"].inteiroOu(0)),
                                static_cast<long>(glosa["CD_CONV"].inteiroOu(0)),
                                glosa["VLR_LANC"].decimalOu(0), 1))
            return false;
    }

    db::Recordset debito = SelecionaFinanceiro("PG_DEB_FORN_BC_LANC", "CD_DEB_FORN, CD_CRED_FORN", doLanc);
    if (debito.aberto() && !debito.eof()) {
        // The supplier debit is found through the posting's link. That link goes first, then the
        // debit's invoice link, then the debit, so no row is left naming a deleted one.
        const std::string doDebito =
            "CD_EMP = " + EmpSql() + " AND CD_DEB_FORN = " + Sql(debito["CD_DEB_FORN"].inteiroOu(0));
        if (!ExcluiRegistro("PG_DEB_FORN_BC_LANC", doLanc)) return false;
        if (!ExcluiRegistro("PG_DEB_FORN_EST_NF_SAI", doDebito)) return false;
        if (!ExcluiRegistro("PG_DEB_FORN", doDebito)) return false;
    }
    // What the posting's origin linked to it: a posting written again under this key is named only
    // by the run that writes it.
    for (const char* vinculo : {"PG_DEB_BC_LANC", "RC_CRED_BC_LANC", "PG_DEB_LOTE_BC_LANC",
                                "RC_CRED_LOTE_BC_LANC", "BC_LANC_CHQ_LANC", "BC_LANC_PDV_VD_FECHA_MOV_TES",
                                "BC_LANC_RC_ADM_CARTAO_MOV", "RC_VD_CONV_RC_DEB_BC_LANC"})
        if (!ExcluiRegistro(vinculo, doLanc)) return false;
    // A posting waiting for a CNAB remittance stops waiting when it is gone.
    if (!ExcluiRegistro("BC_LANC_CNAB_PEND", doLanc)) return false;
    // The posting goes last, after the rows that name it and after the glosa query that joins to
    // it.
    return ExcluiRegistro("BC_LANC", doLanc);
}

} // namespace ambrel
