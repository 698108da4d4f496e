// Title links and the history lookup (see vinculos.h).
#include "payables/engines/vinculos.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "payables/engines/comum.h"
#include "platform/decimal.h"

namespace ambrel {

// The row holds nothing but the duplicate's key, so its presence is the mark. The insert is not
// tried when the delete reports failure.
bool GravaRetencaoImpostoPendente(int cdEmpresa, int cdFilial, long nrDp, int ano)
{
    if (!ExcluiRegistro("PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE",
                        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial) +
                            " AND NR_DP = " + Sql(nrDp) + " AND ANO = " + Sql(ano)))
        return false;
    return IncluiPares(
        "PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE",
        {{"CD_EMP", Sql(cdEmpresa)}, {"CD_FILIAL", Sql(cdFilial)}, {"NR_DP", Sql(nrDp)}, {"ANO", Sql(ano)}});
}

bool GravaVinculoPedidoCompra(long cdFilial, long long nrDp, long cdPed)
{
    // No duplicate means no link to make, which counts as success here; GravaVinculoDuplicataNota
    // treats the same case as failure.
    if (nrDp == 0) return true;
    return IncluiPares("PG_CRED_EST_PED_CP", {{"CD_EMP", EmpSql()},
                                              {"CD_FILIAL", Sql(cdFilial)},
                                              {"NR_DP", Sql(nrDp)},
                                              {"ANO", Sql(HojeServidor().ano)},
                                              {"CD_PED", Sql(cdPed)}});
}

bool GravaVinculoDuplicataNota(long cdFilial, long long nrDp, int ano, long cdNf, int pgtoVistaPrazo,
                               int parc)
{
    if (nrDp == 0) return false;
    // Drops only links whose title exists with STS_DP 3, matched on company, branch, year and
    // number. Links to the invoice's other titles stay, so an invoice paid in three instalments
    // keeps one row for each. It runs before the insert, so the new link is not touched by it.
    ExecutaComando(
        "DELETE FROM PG_CRED_EST_NF_ENT WHERE CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial) +
        " AND CD_NF = " + Sql(cdNf) +
        " AND EXISTS (SELECT 1 FROM PG_CRED WHERE PG_CRED.CD_EMP = PG_CRED_EST_NF_ENT.CD_EMP"
        " AND PG_CRED.CD_FILIAL = PG_CRED_EST_NF_ENT.CD_FILIAL AND PG_CRED.ANO = PG_CRED_EST_NF_ENT.ANO"
        " AND PG_CRED.NR_DP = PG_CRED_EST_NF_ENT.NR_DP AND PG_CRED.STS_DP = 3)");
    if (!IncluiPares("PG_CRED_EST_NF_ENT", {{"CD_EMP", EmpSql()},
                                            {"CD_FILIAL", Sql(cdFilial)},
                                            {"NR_DP", Sql(nrDp)},
                                            {"ANO", Sql(ano)},
                                            {"CD_NF", Sql(cdNf)},
                                            {"PARC", Sql(parc)}}))
        return false;
    // The payment form belongs to the whole invoice, so each instalment's call writes it again and
    // the last value given stands. It is reached only once the link is stored.
    return AtualizaPares("EST_NF_ENT", {{"PGTO_VISTA_PRAZO", Sql(pgtoVistaPrazo)}},
                         "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial) +
                             " AND CD_NF = " + Sql(cdNf));
}

bool ExcluiVinculoDevolucaoNota(int cdFilial, long cdNf)
{
    // The condition names no supplier debit, so whichever debit the invoice was linked to, the
    // link goes.
    return ExcluiRegistro("PG_DEB_FORN_EST_NF_ENT", "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " +
                                                        Sql(cdFilial) + " AND CD_NF = " + Sql(cdNf));
}

bool GravaVinculoDevolucaoNota(int cdFilial, long cdNf, const Decimal& vlrDevolucao, long cdDebForn)
{
    if (!ExcluiVinculoDevolucaoNota(cdFilial, cdNf)) return false;
    // Comes after the delete on purpose: returning before it would leave the old link in place
    // when the returned value drops to 0. The value only decides whether a link is written and is
    // not stored in it.
    if (vlrDevolucao.zero() || cdNf <= 0) return true;
    return IncluiPares("PG_DEB_FORN_EST_NF_ENT", {{"CD_EMP", EmpSql()},
                                                  {"CD_FILIAL", Sql(cdFilial)},
                                                  {"CD_DEB_FORN", Sql(cdDebForn)},
                                                  {"CD_NF", Sql(cdNf)}});
}

long BuscaHistoricoPorTipo(long tpHist)
{
    db::Recordset rs = SelecionaFinanceiro(
        "CTB_HIST", "CD_HIST", "CD_EMP = " + EmpSql() + " AND TP_HIST = " + Sql(tpHist), "CD_HIST", true);
    // 0 answers both for a kind without a history and for a CD_HIST that is null, so callers
    // cannot tell the two apart.
    if (!rs.aberto() || rs.eof()) return 0;
    return static_cast<long>(rs["CD_HIST"].inteiroOu(0));
}

} // namespace ambrel
