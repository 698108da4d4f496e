// ExcluiBaixa: undoes settlements of payable titles (one settlement, a company cheque, a payment
// batch, a supplier-debit batch) and of receivables (one receipt, a receipt batch, the receipts of an
// entry invoice): the settlement rows with their taxes, links, bank postings, batches, cheques and
// supplier debits, the glosa and fund verba a receipt moved, and each title's balance and status.
// It runs inside the caller's transaction; a refusal is raised as error 9999.
#pragma once

#include "platform/decimal.h"

namespace ambrel {

// lTipoConta 1 (payables): origins 1, 5, 8, 9; 0 (receivables): origins 0, 12, 15. False when the
// payable settlement is not found or a step is not done; True when done or nothing to do.
bool ExcluiBaixa(long lCdFilial, long lCdDuplicata, long lCdDpLanc, long lCdLote, long lOrigemBaixa,
                 long lTipoConta, long lCdNf);

// The CD_LOTE of a CNAB batch not in status 2 holding a posting of a settlement of the title, or 0.
long long BuscaLoteCnab(int iCdFilial, long lCdPgCred);
// CD_DOC of the settlement, 0 without a row.
long BuscaDocumentoBaixa(long lCdFilial, long lCdPgCred, long lCdDpLanc);

// The receivable's open balance once its receipts are counted.
Decimal BuscaSaldoReceber(long lCdFilial, long lCdRcDeb);
// Takes back the fund-verba receipt tied to a receivable receipt (none: True).
bool EstornaVerbaRecebimento(int iCdFilial, long lCdRcDeb, long lCdDpLanc);

// Refuses the reversal of a cancelled title (STS_DP 3) of payables (true) or receivables, naming
// it: no reversal reopens a cancelled title. The title's row stays held with an update lock until
// the caller's transaction ends. Called before the reversal deletes anything.
void RecusaTituloCancelado(bool pagar, long long filial, long long titulo);

// Deletes a posting that a reversal takes back as a row: refused under the reconciliation lock; its
// CNAB-pending row goes with it.
bool ExcluiLancamentoEstorno(long long cdBcLanc);

} // namespace ambrel
