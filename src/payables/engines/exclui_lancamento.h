// Deleting one bank posting with what hangs on it: every apportionment line (expense lines with their
// cost-centre rows, revenue lines), its company cheque, agreement glosa (given back to the balance),
// supplier debit, the link rows of its origin (settlements, receipts, batches and the others that
// name it) and its CNAB-pending row. A posting under the reconciliation lock, or whose company cheque
// was cleared, is refused.
#pragma once

namespace ambrel {

bool ExcluiLancamentoBancario(long lCdBcLanc);

// The reconciliation-lock refusal of the bank-posting engines.
[[noreturn]] void RecusaDataConciliacao();

} // namespace ambrel
