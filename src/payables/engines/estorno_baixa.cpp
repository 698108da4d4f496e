// The settlement reversal, payables side (see estorno_baixa.h). The receivables side is in
// estorno_receber.cpp.
#include "payables/engines/estorno_baixa.h"

#include "data/consultas.h"
#include "data/texto.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/engines/exclui_lancamento.h"
#include "platform/db/valor.h"

namespace ambrel {

// Defined in the receivables file. The parameter types must stay equal to that definition, since a
// difference would only show up when linking.
bool EstornaReceber(long lCdFilial, long lCdDuplicata, long lCdDpLanc, long lCdLote, long lOrigemBaixa,
                    long lCdNf);

namespace {

// The title gets the settled amount back by a relative update, so that a change made to the balance
// by another workstation between this reversal's reads and its write is kept; the sum is rounded in
// the statement, where money may be a binary floating-point column, to the four decimals that
// settlements and V_PG_DEB keep (a settlement of 10,005 comes back whole). The status then follows
// the balance the title now has (0 when it is the whole value and other charges, else 2; a cheque
// reversal gives 2 only while the balance is below that).
bool restauraTitulo(long long filial, long long titulo, const Decimal& valor, bool comparacaoCheque)
{
    // One condition serves the balance update, the read that follows and the status update, so all
    // three act on the same title.
    const std::string chave =
        CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(filial) + " AND CD_PG_CRED = " + Sql(titulo);
    if (!AtualizaPares("PG_CRED", {{"SLD_DP", "ROUND(SLD_DP + (" + NumeroSql(valor) + "), 4)"}}, chave))
        return false;
    db::Recordset rs = SelecionaFinanceiro("PG_CRED", "SLD_DP, VLR_DP, VLR_DESP_OUTR", chave);
    // No row here means the update above had no title to change, so the reversal fails instead of
    // ending with the settlement gone and no balance restored.
    if (!rs.aberto() || rs.eof()) return false;
    const Decimal saldo = rs["SLD_DP"].decimalOu(0);
    const Decimal total = rs["VLR_DP"].decimalOu(0) + rs["VLR_DESP_OUTR"].decimalOu(0);
    // With a value of 1,000 and other charges of 50 the total is 1,050. A balance of 1,050 gives
    // status 0 and one of 600 gives 2 in both modes. A balance of 1,060 gives 2 in the normal
    // comparison but 0 for a cheque.
    const bool parcial = comparacaoCheque ? total > saldo : saldo != total;
    return AtualizaPares("PG_CRED", {{"STS_DP", parcial ? "2" : "0"}}, chave);
}

// The withheld-tax rows carry the settlement's key, so they go before the settlement itself. If
// their deletion fails, the settlement is not touched.
bool excluiImpostosEBaixa(long long filial, long long titulo, long long lanc)
{
    return ExcluiRegistro("PG_DEB_IMPOSTO", CondicaoLancamentoTitulo("CD_PG_CRED", filial, titulo, lanc)) &&
           ExcluiRegistro("PG_DEB", CondicaoLancamentoTitulo("CD_PG_CRED", filial, titulo, lanc));
}

// Every title the selection names, checked before the first delete.
void recusaCancelados(db::Recordset& rs)
{
    // Each call also takes an update lock on the title, so a title that passed cannot be cancelled
    // by another workstation before the caller's transaction ends.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        RecusaTituloCancelado(true, rs["CD_FILIAL"].inteiro(), rs["CD_PG_CRED"].inteiro());
    // The callers read the first row straight afterwards, and the batch and cheque reversals loop
    // from the current row, so the cursor must be back at the start.
    rs.moveFirst();
}

// Origin 1: one settlement; its posting goes through the posting deletion (lock, CNAB row).
bool estornaBaixa(long lCdFilial, long lCdDuplicata, long lCdDpLanc)
{
    // The left join keeps a settlement that has no bank posting; it then comes back with
    // CD_BC_LANC 0. An inner join would make such a settlement impossible to reverse.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DEB INNER JOIN PG_CRED ON PG_DEB.CD_EMP = PG_CRED.CD_EMP AND PG_DEB.CD_FILIAL = PG_CRED.CD_FILIAL"
        " AND PG_DEB.CD_PG_CRED = PG_CRED.CD_PG_CRED LEFT JOIN PG_DEB_BC_LANC ON PG_DEB.CD_EMP = "
        "PG_DEB_BC_LANC.CD_EMP"
        " AND PG_DEB.CD_FILIAL = PG_DEB_BC_LANC.CD_FILIAL AND PG_DEB.CD_PG_CRED = PG_DEB_BC_LANC.CD_PG_CRED"
        " AND PG_DEB.CD_DP_LANC = PG_DEB_BC_LANC.CD_DP_LANC",
        "PG_CRED.CD_FILIAL, PG_CRED.CD_PG_CRED, PG_DEB.CD_DP_LANC, ISNULL(PG_DEB_BC_LANC.CD_BC_LANC, 0) AS "
        "CD_BC_LANC,"
        " ISNULL(PG_DEB.VL_PGTO, 0) AS VLR_BAIXA",
        CondicaoEmpresa("PG_CRED") + " AND PG_CRED.CD_FILIAL = " + Sql(lCdFilial) +
            " AND PG_CRED.CD_PG_CRED = " + Sql(lCdDuplicata) + " AND PG_DEB.CD_DP_LANC = " + Sql(lCdDpLanc));
    // An unknown settlement ends here with false, before anything has been changed.
    if (!rs.aberto() || rs.eof()) return false;
    recusaCancelados(rs);
    const long long filial = rs["CD_FILIAL"].inteiro(), lanc = rs["CD_BC_LANC"].inteiroOu(0);
    // Zero means there is no posting to delete. Otherwise the posting goes first, so that a
    // refusal over it comes before the settlement's own rows are deleted.
    if (lanc > 0 && !ExcluiLancamentoBancario(static_cast<long>(lanc))) return false;
    if (!ExcluiRegistro("PG_DEB_BC_LANC", CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(filial) +
                                              " AND CD_BC_LANC = " + Sql(lanc) + " AND CD_PG_CRED = " +
                                              Sql(lCdDuplicata) + " AND CD_DP_LANC = " + Sql(lCdDpLanc)))
        return false;
    if (!excluiImpostosEBaixa(filial, lCdDuplicata, lCdDpLanc)) return false;
    // The PG_DEB row no longer exists at this point, so the amount comes from the set read at the
    // start.
    return restauraTitulo(filial, lCdDuplicata, rs["VLR_BAIXA"].decimalOu(0), false);
}

// Origin 5: every settlement a company cheque paid.
bool estornaCheque(long lCdLote)
{
    // The argument holds the cheque's key CD_CHQ_LANC here, not a batch number. The result has a
    // row for each settlement tied to the cheque, and the left join keeps cheques that have no
    // bank posting.
    db::Recordset rs = SelecionaFinanceiro(
        "BC_CHQ_LANC INNER JOIN BC_CHQ_LANC_CPL ON BC_CHQ_LANC.CD_EMP = BC_CHQ_LANC_CPL.CD_EMP"
        " AND BC_CHQ_LANC.CD_CHQ_LANC = BC_CHQ_LANC_CPL.CD_CHQ_LANC"
        " INNER JOIN PG_DEB ON BC_CHQ_LANC_CPL.CD_EMP = PG_DEB.CD_EMP AND BC_CHQ_LANC_CPL.CD_FILIAL = "
        "PG_DEB.CD_FILIAL"
        " AND BC_CHQ_LANC_CPL.CD_PG_CRED = PG_DEB.CD_PG_CRED AND BC_CHQ_LANC_CPL.CD_DP_LANC = "
        "PG_DEB.CD_DP_LANC"
        " LEFT JOIN BC_LANC_BC_CHQ_LANC ON BC_CHQ_LANC.CD_EMP = BC_LANC_BC_CHQ_LANC.CD_EMP"
        " AND BC_CHQ_LANC.CD_CHQ_LANC = BC_LANC_BC_CHQ_LANC.CD_CHQ_LANC",
        "PG_DEB.CD_FILIAL, PG_DEB.CD_PG_CRED, PG_DEB.CD_DP_LANC, ISNULL(BC_LANC_BC_CHQ_LANC.CD_BC_LANC, 0) "
        "AS "
        "CD_BC_LANC, PG_DEB.VL_PGTO AS VLR_PGTO",
        CondicaoEmpresa("BC_CHQ_LANC") + " AND BC_CHQ_LANC.CD_CHQ_LANC = " + Sql(lCdLote),
        "PG_DEB.CD_FILIAL, PG_DEB.CD_PG_CRED");
    if (!rs.aberto() || rs.eof()) return false;
    recusaCancelados(rs);
    // The posting is joined through the cheque and not through a settlement, so the first row's
    // value stands for the whole set.
    const long long lanc = rs["CD_BC_LANC"].inteiroOu(0);
    if (lanc > 0 && !ExcluiLancamentoEstorno(lanc)) return false;
    const std::string doCheque = CondicaoEmpresa() + " AND CD_CHQ_LANC = " + Sql(lCdLote);
    // The rows that refer to the cheque go before the cheque itself: the posting link, then the
    // cheque's settlement lines, then BC_CHQ_LANC.
    if (!ExcluiRegistro("BC_LANC_BC_CHQ_LANC", doCheque) || !ExcluiRegistro("BC_CHQ_LANC_CPL", doCheque) ||
        !ExcluiRegistro("BC_CHQ_LANC", doCheque))
        return false;
    // A title may appear more than once, and the relative update adds each amount in turn. For a
    // title of 1,000 with balance 500 and two settlements of 300 and 200, the balance goes to 800
    // with status 2 and then to 1,000 with status 0.
    for (; !rs.eof(); rs.moveNext()) {
        const long long filial = rs["CD_FILIAL"].inteiro(), titulo = rs["CD_PG_CRED"].inteiro();
        if (!excluiImpostosEBaixa(filial, titulo, rs["CD_DP_LANC"].inteiro())) return false;
        if (!restauraTitulo(filial, titulo, rs["VLR_PGTO"].decimalOu(0), true)) return false;
    }
    return true;
}

// Origin 9: a payment batch with its posting.
bool estornaLote(long lCdLote)
{
    // The joins are all inner, so a batch without a posting link or without settlements yields no
    // row and the reversal returns false. There is one row per settlement, each repeating the
    // batch's posting.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DEB_LOTE INNER JOIN PG_DEB_LOTE_BC_LANC ON PG_DEB_LOTE.CD_EMP = PG_DEB_LOTE_BC_LANC.CD_EMP"
        " AND PG_DEB_LOTE.CD_PG_DEB_LOTE = PG_DEB_LOTE_BC_LANC.CD_PG_DEB_LOTE"
        " INNER JOIN PG_DEB_LOTE_PG_DEB ON PG_DEB_LOTE.CD_EMP = PG_DEB_LOTE_PG_DEB.CD_EMP"
        " AND PG_DEB_LOTE.CD_PG_DEB_LOTE = PG_DEB_LOTE_PG_DEB.CD_PG_DEB_LOTE"
        " INNER JOIN PG_DEB ON PG_DEB_LOTE_PG_DEB.CD_EMP = PG_DEB.CD_EMP AND PG_DEB_LOTE_PG_DEB.CD_FILIAL = "
        "PG_DEB.CD_FILIAL AND PG_DEB_LOTE_PG_DEB.CD_PG_CRED = PG_DEB.CD_PG_CRED AND "
        "PG_DEB_LOTE_PG_DEB.CD_DP_LANC = "
        "PG_DEB.CD_DP_LANC",
        "PG_DEB.CD_FILIAL, PG_DEB.CD_PG_CRED, PG_DEB.CD_DP_LANC, PG_DEB_LOTE_BC_LANC.CD_BC_LANC, "
        "PG_DEB.VL_PGTO AS "
        "VLR_PGTO",
        CondicaoEmpresa("PG_DEB_LOTE") + " AND PG_DEB_LOTE_PG_DEB.CD_PG_DEB_LOTE = " + Sql(lCdLote),
        "PG_DEB.CD_FILIAL, PG_DEB.CD_PG_CRED, PG_DEB.CD_DP_LANC");
    if (!rs.aberto() || rs.eof()) return false;
    recusaCancelados(rs);
    // The remittance check has to come before the first delete, because BuscaLoteCnab reaches the
    // remittance through the batch links that are deleted below.
    const long long cnab = BuscaLoteCnab(static_cast<int>(rs["CD_FILIAL"].inteiro()),
                                         static_cast<long>(rs["CD_PG_CRED"].inteiro()));
    if (cnab > 0) {
        std::string n = Sql(cnab);
        // Pads the number to six digits for the message, so 42 becomes 000042. Longer numbers stay
        // whole, and the size test keeps the unsigned subtraction from wrapping around.
        if (n.size() < 6) n = std::string(6 - n.size(), '0') + n;
        RecusaFinanceira("Exclusão não permitida!\r\nDuplicata(s) vínculada(s) com DOC/TED Lote nº..: " + n);
    }
    const long long lanc = rs["CD_BC_LANC"].inteiroOu(0);
    const std::string doLote = CondicaoEmpresa() + " AND CD_PG_DEB_LOTE = " + Sql(lCdLote);
    // No test for zero is needed, because the function succeeds at once for a key of 0 or below.
    if (!ExcluiLancamentoEstorno(lanc)) return false;
    // Both link tables are emptied before the batch row they refer to.
    if (!ExcluiRegistro("PG_DEB_LOTE_BC_LANC", doLote + " AND CD_BC_LANC = " + Sql(lanc)) ||
        !ExcluiRegistro("PG_DEB_LOTE_PG_DEB", doLote) || !ExcluiRegistro("PG_DEB_LOTE", doLote))
        return false;
    // Runs on the rows read at the start, since the batch links that led to them are already gone.
    // The exact comparison is used here, so a balance that differs from the total in either
    // direction gives status 2.
    for (; !rs.eof(); rs.moveNext()) {
        const long long filial = rs["CD_FILIAL"].inteiro(), titulo = rs["CD_PG_CRED"].inteiro();
        if (!excluiImpostosEBaixa(filial, titulo, rs["CD_DP_LANC"].inteiro())) return false;
        if (!restauraTitulo(filial, titulo, rs["VLR_PGTO"].decimalOu(0), false)) return false;
    }
    return true;
}

// Origin 8: a supplier-debit batch. Its settlements and its supplier debits are found by company and
// batch only (batches are numbered per company): the writer stores the debit link with the first
// settlement's branch, whatever branches the batch's titles are of. Each settlement is reversed once
// and each debit deleted once.
bool estornaLoteDebito(long lCdLote)
{
    const std::string doLote = CondicaoEmpresa() + " AND CD_PG_DEB_LOTE = " + Sql(lCdLote);
    // The list of debits is read up front because the link rows that name them are the first thing
    // deleted below. Without it the debits of the batch could no longer be found.
    db::Recordset debitos =
        SelecionaFinanceiro("PG_DEB_FORN_PG_DEB", "DISTINCT CD_DEB_FORN", doLote, "CD_DEB_FORN");
    if (!debitos.aberto() || debitos.eof()) return false;
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DEB_LOTE_PG_DEB INNER JOIN PG_DEB ON PG_DEB_LOTE_PG_DEB.CD_EMP = PG_DEB.CD_EMP"
        " AND PG_DEB_LOTE_PG_DEB.CD_FILIAL = PG_DEB.CD_FILIAL AND PG_DEB_LOTE_PG_DEB.CD_PG_CRED = "
        "PG_DEB.CD_PG_CRED"
        " AND PG_DEB_LOTE_PG_DEB.CD_DP_LANC = PG_DEB.CD_DP_LANC",
        "DISTINCT PG_DEB.CD_FILIAL, PG_DEB.CD_PG_CRED, PG_DEB.CD_DP_LANC, PG_DEB.VL_PGTO AS VLR_BAIXA",
        CondicaoEmpresa("PG_DEB_LOTE_PG_DEB") + " AND PG_DEB_LOTE_PG_DEB.CD_PG_DEB_LOTE = " + Sql(lCdLote),
        "PG_DEB.CD_FILIAL, PG_DEB.CD_PG_CRED, PG_DEB.CD_DP_LANC");
    if (!rs.aberto() || rs.eof()) return false;
    recusaCancelados(rs);
    // These rows tie the debits to the batch, so they go before the debits and before the batch
    // itself.
    if (!ExcluiRegistro("PG_DEB_FORN_PG_DEB", doLote)) return false;
    for (; !debitos.eof(); debitos.moveNext()) {
        const std::string doDebito =
            CondicaoEmpresa() + " AND CD_DEB_FORN = " + Sql(debitos["CD_DEB_FORN"].inteiro());
        // Deleting the outbound invoice links gives the return invoice its room back:
        // VinculaDebitoNotaSaida adds up VLR_BAIXADO from this table to find what is already
        // settled. The condition has no branch, so the debit's links go whatever branch they were
        // stored under.
        if (!ExcluiRegistro("PG_DEB_FORN_EST_NF_SAI", doDebito) || !ExcluiRegistro("PG_DEB_FORN", doDebito))
            return false;
    }
    if (!ExcluiRegistro("PG_DEB_LOTE_PG_DEB", doLote) || !ExcluiRegistro("PG_DEB_LOTE", doLote)) return false;
    // The settlements come last, with the values read before the deletes; the balance and status
    // of each title are restored as soon as its settlement is gone.
    for (; !rs.eof(); rs.moveNext()) {
        const long long filial = rs["CD_FILIAL"].inteiro(), titulo = rs["CD_PG_CRED"].inteiro();
        if (!excluiImpostosEBaixa(filial, titulo, rs["CD_DP_LANC"].inteiro()) ||
            !restauraTitulo(filial, titulo, rs["VLR_BAIXA"].decimalOu(0), false))
            return false;
    }
    return true;
}
} // namespace

// Serves both sides: pagar selects the table, the key column and the party column together. It
// returns normally when the title may be changed and raises the refusal otherwise, so callers have
// no result to test.
void RecusaTituloCancelado(bool pagar, long long filial, long long titulo)
{
    const std::string parte = pagar ? "CD_FORN" : "CD_CLI";
    db::Recordset rs =
        SelecionaFinanceiro(std::string(pagar ? "PG_CRED" : "RC_DEB") + " WITH (UPDLOCK, ROWLOCK)",
                            "STS_DP, NR_DP, PARC, " + parte,
                            CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(filial) + " AND " +
                                (pagar ? "CD_PG_CRED" : "CD_RC_DEB") + " = " + Sql(titulo));
    // Status 3 is the cancelled one. A null status counts as 0 and passes, and so does a title
    // that is not found, which leaves its absence for the caller to notice.
    if (!rs.aberto() || rs.eof() || rs["STS_DP"].inteiroOu(0) != 3) return;
    // The name is needed only for the message, so it is looked up after the status test. The
    // second argument of BuscaRazaoSocial follows the side, 1 for suppliers and 0 for customers,
    // and the name is cut to 25 characters.
    const std::string razao = db::maiusculasCi(
        Corta(BuscaRazaoSocial(static_cast<long>(rs[parte].inteiroOu(0)), pagar ? 1 : 0), 25));
    RecusaFinanceira(std::string(pagar ? "Duplicata do contas a pagar cancelada."
                                       : "Duplicata do contas a receber cancelada.") +
                     LinhasTitulo(filial, rs["NR_DP"].inteiroOu(0), rs["PARC"].inteiroOu(0),
                                  pagar ? "Fornecedor" : "Cliente", razao));
}

bool ExcluiLancamentoEstorno(long long cdBcLanc)
{
    // A settlement without a bank posting arrives here as 0 and has nothing to delete, which
    // counts as success.
    if (cdBcLanc <= 0) return true;
    const std::string doLanc = CondicaoEmpresa() + " AND CD_BC_LANC = " + Sql(cdBcLanc);
    db::Recordset rs = SelecionaFinanceiro("BC_LANC", "DT_LANCTO", doLanc);
    // The reconciliation lock is tested by the posting's own date. A posting without a date has
    // nothing to test and goes on to the delete.
    if (rs.aberto() && !rs.eof() && !rs["DT_LANCTO"].nulo() &&
        ExisteBloqueioConciliacao(rs["DT_LANCTO"].dataHora().textoBr()))
        RecusaDataConciliacao();
    // The pending CNAB row refers to the posting, so it is deleted first, and the posting stays if
    // that fails.
    return ExcluiRegistro("BC_LANC_CNAB_PEND", doLanc) && ExcluiRegistro("BC_LANC", doLanc);
}

// Both look-ups start at the title and reach its postings' remittance links by the posting
// (IX_BC_LANC_CNAB_LOTE_BC_LANC_LANCAMENTO), whatever the company's remittances and links hold. The title's
// company is named beside the remittance's so that the title is sought by its key; in the payment batches'
// look-up the unary plus on the batch postings' company keeps the engine from starting at the company's
// batch postings: it reaches them from the title's batches.
long long BuscaLoteCnab(int iCdFilial, long lCdPgCred)
{
    // Shared by both look-ups. In SQL a null STS_LOTE does not satisfy the <> 2 test, so a
    // remittance without a status is passed over as well.
    const std::string cond = CondicaoEmpresa("BC_LANC_CNAB_LOTE") + " AND " + CondicaoEmpresa("PG_CRED") +
                             " AND PG_CRED.CD_FILIAL = " + Sql(iCdFilial) +
                             " AND PG_CRED.CD_PG_CRED = " + Sql(lCdPgCred) +
                             " AND BC_LANC_CNAB_LOTE.STS_LOTE <> 2";
    const std::string lote =
        "BC_LANC_CNAB_LOTE INNER JOIN BC_LANC_CNAB_LOTE_BC_LANC ON BC_LANC_CNAB_LOTE.CD_EMP = "
        "BC_LANC_CNAB_LOTE_BC_LANC.CD_EMP AND BC_LANC_CNAB_LOTE.CD_LOTE = BC_LANC_CNAB_LOTE_BC_LANC.CD_LOTE";
    // First route: the settlement has a bank posting of its own in PG_DEB_BC_LANC, and that
    // posting is in a remittance.
    db::Recordset rs = SelecionaFinanceiro(
        lote + " INNER JOIN PG_DEB_BC_LANC ON BC_LANC_CNAB_LOTE_BC_LANC.CD_EMP = PG_DEB_BC_LANC.CD_EMP"
               " AND BC_LANC_CNAB_LOTE_BC_LANC.CD_BC_LANC = PG_DEB_BC_LANC.CD_BC_LANC"
               " INNER JOIN PG_CRED ON PG_DEB_BC_LANC.CD_EMP = PG_CRED.CD_EMP AND PG_DEB_BC_LANC.CD_FILIAL = "
               "PG_CRED.CD_FILIAL AND PG_DEB_BC_LANC.CD_PG_CRED = PG_CRED.CD_PG_CRED",
        "BC_LANC_CNAB_LOTE.CD_LOTE", cond, "BC_LANC_CNAB_LOTE.CD_LOTE", true);
    if (rs.aberto() && !rs.eof()) return rs["CD_LOTE"].inteiroOu(0);
    // Second route, tried only when the first finds nothing: the title was paid in a batch, so the
    // posting hangs on the batch and is reached through PG_DEB_LOTE_PG_DEB and
    // PG_DEB_LOTE_BC_LANC.
    rs = SelecionaFinanceiro(
        lote + " INNER JOIN PG_DEB_LOTE_BC_LANC ON BC_LANC_CNAB_LOTE_BC_LANC.CD_EMP = "
               "+PG_DEB_LOTE_BC_LANC.CD_EMP"
               " AND BC_LANC_CNAB_LOTE_BC_LANC.CD_BC_LANC = PG_DEB_LOTE_BC_LANC.CD_BC_LANC"
               " INNER JOIN PG_DEB_LOTE_PG_DEB ON +PG_DEB_LOTE_BC_LANC.CD_EMP = PG_DEB_LOTE_PG_DEB.CD_EMP"
               " AND PG_DEB_LOTE_BC_LANC.CD_PG_DEB_LOTE = PG_DEB_LOTE_PG_DEB.CD_PG_DEB_LOTE"
               " INNER JOIN PG_CRED ON PG_DEB_LOTE_PG_DEB.CD_EMP = PG_CRED.CD_EMP AND "
               "PG_DEB_LOTE_PG_DEB.CD_FILIAL = "
               "PG_CRED.CD_FILIAL AND PG_DEB_LOTE_PG_DEB.CD_PG_CRED = PG_CRED.CD_PG_CRED",
        "BC_LANC_CNAB_LOTE.CD_LOTE", cond, "BC_LANC_CNAB_LOTE.CD_LOTE", true);
    // Zero means that neither route found a remittance; estornaLote refuses only on a value above
    // 0.
    return rs.aberto() && !rs.eof() ? rs["CD_LOTE"].inteiroOu(0) : 0;
}

long BuscaDocumentoBaixa(long lCdFilial, long lCdPgCred, long lCdDpLanc)
{
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DEB", "CD_DOC", CondicaoLancamentoTitulo("CD_PG_CRED", lCdFilial, lCdPgCred, lCdDpLanc));
    // Zero stands both for a settlement that does not exist and for one without a document. The
    // value must be read before the reversal, which deletes the PG_DEB row.
    return rs.aberto() && !rs.eof() ? static_cast<long>(rs["CD_DOC"].inteiroOu(0)) : 0;
}

// Entry point of the reversal: lTipoConta picks the side (0 receivables, 1 payables) and
// lOrigemBaixa the way the settlement was made. On the payables side, origin 1 uses the branch,
// title and settlement keys, while 5, 8 and 9 use lCdLote alone. A false or an error can come
// after some deletes, so the caller has to roll back.
bool ExcluiBaixa(long lCdFilial, long lCdDuplicata, long lCdDpLanc, long lCdLote, long lOrigemBaixa,
                 long lTipoConta, long lCdNf)
{
    if (lTipoConta == 0)
        return EstornaReceber(lCdFilial, lCdDuplicata, lCdDpLanc, lCdLote, lOrigemBaixa, lCdNf);
    // Other account types have nothing to reverse here and succeed without touching the database.
    if (lTipoConta != 1) return true;
    switch (lOrigemBaixa) {
    case 1:
        return estornaBaixa(lCdFilial, lCdDuplicata, lCdDpLanc);
    case 5:
        // For a cheque, lCdLote carries the cheque's key.
        return estornaCheque(lCdLote);
    case 8:
        return estornaLoteDebito(lCdLote);
    case 9:
        return estornaLote(lCdLote);
    // An origin without a case changes nothing and still returns true, so a true result alone does
    // not prove that a settlement was removed.
    default:
        return true;
    }
}

} // namespace ambrel
