// The settlement reversal, receivables side: one receipt (origin 0), a receipt batch (12), the
// receipts of an entry invoice (15), with the glosa and fund verba the receipts moved (see
// estorno_baixa.h).
#include "data/consultas.h"
#include "data/data_sql.h"
#include "payables/engines/comum.h"
#include "payables/engines/estorno_baixa.h"
#include "platform/formato_exibicao.h"

namespace ambrel {

// Takes receipts off receivables in three ways, chosen by origin in EstornaReceber at the end.
// Each way reads the receipts to undo, passes their titles through RecusaTituloCancelado, and only
// then deletes, so a cancelled title is refused before a row is gone. The single and batch ways
// also return glosa and fund verba through devolveGlosa and EstornaVerbaRecebimento. Once a
// receipt row is deleted, the title's balance is rebuilt and STS_DP becomes 0 (whole value open
// again) or 2 (part still settled). False can come after some deletes have run, so the caller must
// then roll back its transaction.
bool EstornaReceber(long lCdFilial, long lCdDuplicata, long lCdDpLanc, long lCdLote, long lOrigemBaixa,
                    long lCdNf);

namespace {

// What a receipt settled: with a partial payment its discount, glosa and tax count too.
Decimal valorBaixa(const Decimal& vlrDp, const db::Recordset& r)
{
    // A payment equal to the title's value stands alone and the other amounts are ignored.
    // Otherwise, for a title of 1000 with payment 900, discount 20, glosa 50 and tax 30, the
    // result is 900 - 20 + 50 + 30 = 960.
    const Decimal pgto = r["VLR_PGTO"].decimalOu(0);
    if (vlrDp == pgto) return pgto;
    return pgto - r["VL_DESC"].decimalOu(0) + r["VLR_GLOSA"].decimalOu(0) + r["VLR_IMP"].decimalOu(0);
}

// Pairs each receipt row of the view with its title, matching company, branch and title, because
// title codes are matched within a company and branch here. estornaRecebimento appends its own
// LEFT JOIN to this text, so it must stay a bare FROM list without a WHERE.
const char* kTabelaRecebimentos =
    "V_RC_DEB_VLR_PGTO_PARCIAL INNER JOIN RC_DEB ON V_RC_DEB_VLR_PGTO_PARCIAL.CD_EMP = RC_DEB.CD_EMP"
    " AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_FILIAL = RC_DEB.CD_FILIAL AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_RC_DEB = "
    "RC_DEB.CD_RC_DEB";
// Read by both the single and the batch query, so both must have the view and RC_DEB in their FROM
// under these exact names. valorBaixa relies on VLR_PGTO, VL_DESC, VLR_GLOSA and VLR_IMP being in
// this list.
const char* kColunasRecebimento =
    "V_RC_DEB_VLR_PGTO_PARCIAL.CD_FILIAL, V_RC_DEB_VLR_PGTO_PARCIAL.CD_RC_DEB, "
    "V_RC_DEB_VLR_PGTO_PARCIAL.CD_DP_LANC,"
    " RC_DEB.VLR_DP, RC_DEB.SLD_DP, V_RC_DEB_VLR_PGTO_PARCIAL.VLR_PGTO, V_RC_DEB_VLR_PGTO_PARCIAL.VL_DESC,"
    " V_RC_DEB_VLR_PGTO_PARCIAL.VLR_GLOSA, V_RC_DEB_VLR_PGTO_PARCIAL.VLR_IMP";

// Gives the agreement's glosa balance back what the receipt added to it; refused when the balance no
// longer holds that much. False when the link's delete or the balance's update was not done.
bool devolveGlosa(long long filial, long long receber, long long lanc, const Decimal& glosa)
{
    // Starts from the link row that ties this receipt to an agreement and joins to the agreement's
    // current glosa balance. The two agreement keys are selected as well because the update below
    // needs them after the link row is deleted.
    db::Recordset rs = SelecionaFinanceiro(
        "RC_CLI_CONV_GLOSA INNER JOIN RC_CLI_CONV_GLOSA_RC_CRED ON RC_CLI_CONV_GLOSA.CD_EMP = "
        "RC_CLI_CONV_GLOSA_RC_CRED.CD_EMP AND RC_CLI_CONV_GLOSA.CD_GRP_ECON = "
        "RC_CLI_CONV_GLOSA_RC_CRED.CD_GRP_ECON"
        " AND RC_CLI_CONV_GLOSA.CD_CONV = RC_CLI_CONV_GLOSA_RC_CRED.CD_CONV",
        "RC_CLI_CONV_GLOSA.CD_GRP_ECON, RC_CLI_CONV_GLOSA.CD_CONV, RC_CLI_CONV_GLOSA.VLR_SLD_GLOSA",
        CondicaoEmpresa("RC_CLI_CONV_GLOSA_RC_CRED") + " AND RC_CLI_CONV_GLOSA_RC_CRED.CD_FILIAL = " +
            Sql(filial) + " AND RC_CLI_CONV_GLOSA_RC_CRED.CD_RC_DEB = " + Sql(receber) +
            " AND RC_CLI_CONV_GLOSA_RC_CRED.CD_DP_LANC = " + Sql(lanc),
        "RC_CLI_CONV_GLOSA.CD_GRP_ECON, RC_CLI_CONV_GLOSA.CD_CONV");
    // A receipt without a link moved no agreement balance, so there is nothing to take back,
    // whatever glosa amount was passed in.
    if (!rs.aberto() || rs.eof()) return true;
    const Decimal saldo = rs["VLR_SLD_GLOSA"].decimalOu(0);
    // An equal amount passes: a balance of 50 with a glosa of 50 goes down to 0, while a glosa of
    // 50,01 is refused. The test stands before the link's delete and keeps the balance from going
    // negative.
    if (glosa > saldo)
        RecusaFinanceira(
            "Saldo de Glosa de convênio insuficiente para completar a transação.\r\nSaldo Glosa do "
            "convênio................: " +
            FormataExibicao(saldo.paraDouble(), "#,##0.00") +
            "\r\nValor de cancelamento de Glosa ....: " + FormataExibicao(glosa.paraDouble(), "#,##0.00"));
    // A step the database did not do (the link still there, no balance changed) fails the reversal.
    const std::string vinculo = CondicaoLancamentoTitulo("CD_RC_DEB", filial, receber, lanc);
    if (!ExcluiRegistro("RC_CLI_CONV_GLOSA_RC_CRED", vinculo)) return false;
    // Reads the link again instead of relying on the delete's result: a row that is still there
    // would let a second reversal take the same glosa off the balance twice.
    db::Recordset resta = SelecionaFinanceiro("RC_CLI_CONV_GLOSA_RC_CRED", "CD_RC_DEB", vinculo);
    if (!resta.aberto() || !resta.eof()) return false;
    // The row count is checked as well as the result, since an update that matches no agreement
    // can succeed without changing a balance. The subtraction is done in SQL on the stored value,
    // and the parentheses keep a negative amount a valid expression.
    long long afetadas = 0;
    return AtualizaPares("RC_CLI_CONV_GLOSA",
                         {{"VLR_SLD_GLOSA", "VLR_SLD_GLOSA - (" + NumeroSql(glosa) + ")"}},
                         CondicaoEmpresa() + " AND CD_GRP_ECON = " + Sql(rs["CD_GRP_ECON"].inteiro()) +
                             " AND CD_CONV = " + Sql(rs["CD_CONV"].inteiro()),
                         afetadas) &&
           afetadas > 0;
}

// Writes an absolute balance, so the caller must have computed it after the receipt was deleted.
// The status only distinguishes 2 (partly settled) from 0; a cancelled title must already have
// been refused, or this would overwrite its status.
bool atualizaReceber(long long filial, long long receber, const Decimal& saldo, bool parcial)
{
    return AtualizaPares("RC_DEB", {{"STS_DP", parcial ? "2" : "0"}, {"SLD_DP", NumeroSql(saldo)}},
                         CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(filial) +
                             " AND CD_RC_DEB = " + Sql(receber));
}

// Undoes one receipt in dependency order: posting link, glosa, fund verba, the receipt itself, the
// bank posting, then the title's balance and status. The receipt's amounts and the title's old
// balance come from the first query, which is not run again after the deletes.
bool estornaRecebimento(long lCdFilial, long lCdDuplicata, long lCdDpLanc)
{
    // The LEFT JOIN keeps a receipt that has no bank posting in the result; its CD_BC_LANC then
    // reads 0 and the posting steps further down are skipped.
    db::Recordset rs = SelecionaFinanceiro(
        std::string(kTabelaRecebimentos) +
            " LEFT JOIN RC_CRED_BC_LANC ON V_RC_DEB_VLR_PGTO_PARCIAL.CD_EMP = RC_CRED_BC_LANC.CD_EMP"
            " AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_FILIAL = RC_CRED_BC_LANC.CD_FILIAL"
            " AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_RC_DEB = RC_CRED_BC_LANC.CD_RC_DEB"
            " AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_DP_LANC = RC_CRED_BC_LANC.CD_DP_LANC",
        std::string(kColunasRecebimento) + ", ISNULL(RC_CRED_BC_LANC.CD_BC_LANC, 0) AS CD_BC_LANC",
        CondicaoEmpresa("V_RC_DEB_VLR_PGTO_PARCIAL") + " AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_FILIAL = " +
            Sql(lCdFilial) + " AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_RC_DEB = " + Sql(lCdDuplicata) +
            " AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_DP_LANC = " + Sql(lCdDpLanc));
    // A receipt that is not found counts as already undone, so repeating the call succeeds without
    // touching the title.
    if (!rs.aberto() || rs.eof()) return true;
    const long long filial = rs["CD_FILIAL"].inteiro(), lanc = rs["CD_BC_LANC"].inteiroOu(0);
    // Also holds the title's row until the transaction ends, so the balance written at the end
    // cannot race with another run that takes the same lock.
    RecusaTituloCancelado(false, filial, lCdDuplicata);
    // A receipt of a batch shares the batch's one posting: it is reversed with the batch, never alone
    // (alone it would leave the batch naming it and the posting with its amount).
    db::Recordset lote = SelecionaFinanceiro(
        "RC_CRED_LOTE_RC_CRED", "CD_RC_CRED_LOTE",
        CondicaoLancamentoTitulo("CD_RC_DEB", filial, lCdDuplicata, lCdDpLanc), "CD_RC_CRED_LOTE", true);
    if (lote.aberto() && !lote.eof())
        RecusaFinanceira("Recebimento vinculado ao lote de baixa nº " +
                         Sql(lote["CD_RC_CRED_LOTE"].inteiro()) + ".\r\nEstorne o lote inteiro.");
    // Taken before the deletes: what this receipt settled is needed at the end to decide the
    // status.
    const Decimal vlrDp = rs["VLR_DP"].decimalOu(0), baixa = valorBaixa(vlrDp, rs);
    if (!ExcluiRegistro("RC_CRED_BC_LANC", CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(filial) +
                                               " AND CD_BC_LANC = " + Sql(lanc) + " AND CD_RC_DEB = " +
                                               Sql(lCdDuplicata) + " AND CD_DP_LANC = " + Sql(lCdDpLanc)))
        return false;
    if (!devolveGlosa(filial, lCdDuplicata, lCdDpLanc, rs["VLR_GLOSA"].decimalOu(0))) return false;
    if (!EstornaVerbaRecebimento(static_cast<int>(filial), lCdDuplicata, lCdDpLanc)) return false;
    // The receipt row goes after the link rows that name it and before the balance is computed, so
    // that the balance counts only the receipts that remain.
    if (!ExcluiRegistro("RC_CRED", CondicaoLancamentoTitulo("CD_RC_DEB", filial, lCdDuplicata, lCdDpLanc)))
        return false;
    // Clears the rows that still name the posting, this time by posting key alone, and then
    // deletes the posting. ExcluiLancamentoEstorno can still refuse here because of the
    // reconciliation lock, after the receipt was deleted.
    if (lanc > 0) {
        const std::string doLanc = CondicaoEmpresa() + " AND CD_BC_LANC = " + Sql(lanc);
        if (!ExcluiRegistro("RC_CREDIARIO_PARC_CRED_BC_LANC", doLanc) ||
            !ExcluiRegistro("RC_CRED_BC_LANC", doLanc) || !ExcluiLancamentoEstorno(lanc))
            return false;
    }
    const Decimal saldo = BuscaSaldoReceber(static_cast<long>(filial), lCdDuplicata);
    // The status follows from the balance before the reversal plus what the receipt settled. For a
    // title of 1000, a receipt of 400 on a balance of 600 gives 1000, hence status 0; on a balance
    // of 300 it gives 700, so another receipt still counts and the status is 2.
    return atualizaReceber(filial, lCdDuplicata, saldo, baixa + rs["SLD_DP"].decimalOu(0) != vlrDp);
}

// Undoes a whole receipt batch: the batch rows go first, then each receipt with its glosa, verba
// and title balance, and the shared posting last.
bool estornaLoteRecebimento(long lCdLote)
{
    // The inner joins repeat the batch's posting key on every receipt row. A batch with no
    // receipts or no posting link therefore yields no rows and ends below as nothing to do.
    db::Recordset rs = SelecionaFinanceiro(
        "RC_CRED_LOTE_RC_CRED INNER JOIN V_RC_DEB_VLR_PGTO_PARCIAL ON RC_CRED_LOTE_RC_CRED.CD_EMP = "
        "V_RC_DEB_VLR_PGTO_PARCIAL.CD_EMP AND RC_CRED_LOTE_RC_CRED.CD_FILIAL = "
        "V_RC_DEB_VLR_PGTO_PARCIAL.CD_FILIAL"
        " AND RC_CRED_LOTE_RC_CRED.CD_RC_DEB = V_RC_DEB_VLR_PGTO_PARCIAL.CD_RC_DEB"
        " AND RC_CRED_LOTE_RC_CRED.CD_DP_LANC = V_RC_DEB_VLR_PGTO_PARCIAL.CD_DP_LANC"
        " INNER JOIN RC_DEB ON V_RC_DEB_VLR_PGTO_PARCIAL.CD_EMP = RC_DEB.CD_EMP AND "
        "V_RC_DEB_VLR_PGTO_PARCIAL.CD_FILIAL "
        "= RC_DEB.CD_FILIAL AND V_RC_DEB_VLR_PGTO_PARCIAL.CD_RC_DEB = RC_DEB.CD_RC_DEB"
        " INNER JOIN RC_CRED_LOTE_BC_LANC ON RC_CRED_LOTE_RC_CRED.CD_EMP = RC_CRED_LOTE_BC_LANC.CD_EMP"
        " AND RC_CRED_LOTE_RC_CRED.CD_RC_CRED_LOTE = RC_CRED_LOTE_BC_LANC.CD_RC_CRED_LOTE",
        std::string(kColunasRecebimento) + ", RC_CRED_LOTE_BC_LANC.CD_BC_LANC",
        CondicaoEmpresa("RC_CRED_LOTE_RC_CRED") +
            " AND RC_CRED_LOTE_RC_CRED.CD_RC_CRED_LOTE = " + Sql(lCdLote),
        "V_RC_DEB_VLR_PGTO_PARCIAL.CD_FILIAL, V_RC_DEB_VLR_PGTO_PARCIAL.CD_RC_DEB, "
        "V_RC_DEB_VLR_PGTO_PARCIAL.CD_DP_LANC");
    if (!rs.aberto() || rs.eof()) return true;
    // Checks and locks the title of every receipt in a pass of its own, so a cancelled title late
    // in the batch stops the run before the first delete.
    for (; !rs.eof(); rs.moveNext())
        RecusaTituloCancelado(false, rs["CD_FILIAL"].inteiro(), rs["CD_RC_DEB"].inteiro());
    // The check loop left the cursor past the last row; without this rewind the posting key could
    // not be read and the loop below would undo nothing.
    rs.moveFirst();
    const long long lanc = rs["CD_BC_LANC"].inteiroOu(0);
    const std::string doLote = CondicaoEmpresa() + " AND CD_RC_CRED_LOTE = " + Sql(lCdLote);
    // The two link tables name the batch, so their rows go before the batch row itself. The
    // receipts' keys are already in the recordset.
    if (!ExcluiRegistro("RC_CRED_LOTE_BC_LANC", doLote) || !ExcluiRegistro("RC_CRED_LOTE_RC_CRED", doLote) ||
        !ExcluiRegistro("RC_CRED_LOTE", doLote))
        return false;
    for (; !rs.eof(); rs.moveNext()) {
        const long long filial = rs["CD_FILIAL"].inteiro(), receber = rs["CD_RC_DEB"].inteiro(),
                        recebimento = rs["CD_DP_LANC"].inteiro();
        if (!devolveGlosa(filial, receber, recebimento, rs["VLR_GLOSA"].decimalOu(0))) return false;
        if (!EstornaVerbaRecebimento(static_cast<int>(filial), static_cast<long>(receber),
                                     static_cast<long>(recebimento)))
            return false;
        if (!ExcluiRegistro("RC_CRED", CondicaoLancamentoTitulo("CD_RC_DEB", filial, receber, recebimento)))
            return false;
        // The receipt goes back onto the balance the database holds (a relative update, rounded in
        // the statement to the four decimals receipts keep: a receipt of 10,0055 comes back whole);
        // the balance as it then stands decides the status (two receipts of one receivable included).
        const std::string chave =
            CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(filial) + " AND CD_RC_DEB = " + Sql(receber);
        const Decimal baixa = valorBaixa(rs["VLR_DP"].decimalOu(0), rs);
        if (!AtualizaPares("RC_DEB", {{"SLD_DP", "ROUND(SLD_DP + (" + NumeroSql(baixa) + "), 4)"}}, chave))
            return false;
        db::Recordset atual = SelecionaFinanceiro("RC_DEB", "SLD_DP, VLR_DP", chave);
        if (!atual.aberto() || atual.eof()) return false;
        // With two receipts of 400 and 600 on one title of 1000 and a balance of 0, the first pass
        // brings the balance to 400 and sets status 2, and the second brings it to 1000 and sets
        // 0. The balance read at the start would miss the first pass.
        if (!AtualizaPares("RC_DEB",
                           {{"STS_DP", atual["SLD_DP"].decimalOu(0) != atual["VLR_DP"].decimalOu(0) ? "2" : "0"}},
                           chave))
            return false;
    }
    // The posting goes last, once the batch's link to it has been deleted.
    return ExcluiLancamentoEstorno(lanc);
}

// Undoes the receipts that an entry invoice created, found through its link rows. No link rows
// means nothing to do and returns true.
bool estornaNotaEntrada(long lCdFilial, long lCdNf)
{
    db::Recordset rs = SelecionaFinanceiro("RC_CRED_EST_NF_ENT", "CD_RC_DEB, CD_DP_LANC",
                                           CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(lCdFilial) +
                                               " AND CD_NF = " + Sql(lCdNf),
                                           "CD_RC_DEB, CD_DP_LANC");
    for (; rs.aberto() && !rs.eof(); rs.moveNext())
        RecusaTituloCancelado(false, lCdFilial, rs["CD_RC_DEB"].inteiro());
    // Rewinds after the check loop; the count guards against moving in an empty recordset.
    if (rs.aberto() && rs.recordCount() > 0) rs.moveFirst();
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        const long long receber = rs["CD_RC_DEB"].inteiro();
        // The link delete is keyed by invoice, not by receipt, so the first pass clears the
        // invoice's links. Later passes depend on the keys already read into the recordset.
        if (!ExcluiRegistro("RC_CRED_EST_NF_ENT", CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(lCdFilial) +
                                                      " AND CD_NF = " + Sql(lCdNf)) ||
            !ExcluiRegistro("RC_CRED", CondicaoLancamentoTitulo("CD_RC_DEB", lCdFilial, receber,
                                                                rs["CD_DP_LANC"].inteiro())))
            return false;
        // The receivable keeps what its other receipts settled.
        const Decimal saldo = BuscaSaldoReceber(lCdFilial, static_cast<long>(receber));
        db::Recordset titulo = SelecionaFinanceiro("RC_DEB", "VLR_DP",
                                                   CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(lCdFilial) +
                                                       " AND CD_RC_DEB = " + Sql(receber));
        // Partial as soon as the remaining balance differs from the title's value: 1000 with 700
        // open gives status 2, 1000 with 1000 open gives 0.
        const bool parcial = titulo.aberto() && !titulo.eof() && saldo != titulo["VLR_DP"].decimalOu(0);
        if (!atualizaReceber(lCdFilial, receber, saldo, parcial)) return false;
    }
    return true;
}
} // namespace

// Works the balance out from the title's value and the receipts now in the view, without reading
// SLD_DP. A reversal must therefore call it after deleting its receipt. A missing title gives 0,
// which the caller cannot tell from a settled one.
Decimal BuscaSaldoReceber(long lCdFilial, long lCdRcDeb)
{
    const std::string chave = " AND CD_FILIAL = " + Sql(lCdFilial) + " AND CD_RC_DEB = " + Sql(lCdRcDeb);
    db::Recordset titulo = SelecionaFinanceiro("RC_DEB", "VLR_DP, VLR_DESP_OUTR", CondicaoEmpresa() + chave);
    if (!titulo.aberto() || titulo.eof()) return Decimal(0);
    const Decimal vlrDp = titulo["VLR_DP"].decimalOu(0), outras = titulo["VLR_DESP_OUTR"].decimalOu(0);
    Decimal saldo = vlrDp;
    db::Recordset rs = SelecionaFinanceiro("V_RC_DEB_VLR_PGTO_PARCIAL", "VLR_PGTO, VLR_GLOSA, VLR_IMP",
                                           CondicaoEmpresa() + chave);
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        const Decimal pgto = rs["VLR_PGTO"].decimalOu(0);
        // A partial payment also takes off glosa, tax and the title's other expenses: 1000 with a
        // payment of 300, glosa 50, tax 10 and expenses 5 leaves 1000 - 365 = 635. A payment equal
        // to the title's value, or one of 0, takes off just itself.
        saldo -= vlrDp != pgto && pgto > Decimal(0)
                     ? pgto + rs["VLR_GLOSA"].decimalOu(0) + rs["VLR_IMP"].decimalOu(0) + outras
                     : pgto;
    }
    return saldo;
}

// Removes the link, lowers the fund's received total, then deletes the fund's receipt row. The
// amount and both keys come from the query made before the deletes.
bool EstornaVerbaRecebimento(int iCdFilial, long lCdRcDeb, long lCdDpLanc)
{
    db::Recordset rs = SelecionaFinanceiro(
        "CG_FND_VERBA_RC_CRED INNER JOIN CG_FND_VERBA_RECB ON CG_FND_VERBA_RC_CRED.CD_EMP = "
        "CG_FND_VERBA_RECB.CD_EMP"
        " AND CG_FND_VERBA_RC_CRED.CD_FND_VERBA = CG_FND_VERBA_RECB.CD_FND_VERBA"
        " AND CG_FND_VERBA_RC_CRED.CD_FND_VERBA_RECB = CG_FND_VERBA_RECB.CD_FND_VERBA_RECB",
        "CG_FND_VERBA_RC_CRED.CD_FND_VERBA, CG_FND_VERBA_RECB.CD_FND_VERBA_RECB, CG_FND_VERBA_RECB.VLR_RECB",
        CondicaoEmpresa("CG_FND_VERBA_RC_CRED") + " AND CG_FND_VERBA_RC_CRED.CD_FILIAL = " + Sql(iCdFilial) +
            " AND CG_FND_VERBA_RC_CRED.CD_RC_DEB = " + Sql(lCdRcDeb) +
            " AND CG_FND_VERBA_RC_CRED.CD_DP_LANC = " + Sql(lCdDpLanc),
        "CG_FND_VERBA_RC_CRED.CD_FND_VERBA");
    if (!rs.aberto() || rs.eof()) return true;
    const std::string verba = Sql(rs["CD_FND_VERBA"].inteiro());
    if (!ExcluiRegistro("CG_FND_VERBA_RC_CRED", CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(iCdFilial) +
                                                    " AND CD_RC_DEB = " + Sql(lCdRcDeb) +
                                                    " AND CD_DP_LANC = " + Sql(lCdDpLanc) +
                                                    " AND CD_FND_VERBA = " + verba))
        return false;
    // VLR_RECB on the right is the fund's own running total, while the amount taken off is the
    // fund receipt's: a total of 500 less a receipt of 120 leaves 380.
    if (!AtualizaPares("CG_FND_VERBA",
                       {{"DT_RECEB", FormataDataSql()},
                        {"VLR_RECB", "VLR_RECB - " + NumeroSql(rs["VLR_RECB"].decimalOu(0))}},
                       CondicaoEmpresa() + " AND CD_FND_VERBA = " + verba))
        return false;
    return ExcluiRegistro("CG_FND_VERBA_RECB",
                          CondicaoEmpresa() + " AND CD_FND_VERBA = " + verba +
                              " AND CD_FND_VERBA_RECB = " + Sql(rs["CD_FND_VERBA_RECB"].inteiro()));
}

// Origin 0 uses the title and receipt keys, 12 only the batch, 15 the branch and the invoice; the
// arguments an origin does not use are ignored. Another origin deletes nothing and still returns
// true.
bool EstornaReceber(long lCdFilial, long lCdDuplicata, long lCdDpLanc, long lCdLote, long lOrigemBaixa,
                    long lCdNf)
{
    switch (lOrigemBaixa) {
    case 0:
        return estornaRecebimento(lCdFilial, lCdDuplicata, lCdDpLanc);
    case 12:
        return estornaLoteRecebimento(lCdLote);
    case 15:
        return estornaNotaEntrada(lCdFilial, lCdNf);
    default:
        return true;
    }
}

} // namespace ambrel
