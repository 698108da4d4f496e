// Deleting one bank posting with what hangs on it: its apportionment line, company cheque, agreement
// glosa (given back to the balance), supplier debit and CNAB-pending row. A posting under the
// reconciliation lock, or whose company cheque was cleared, is refused.
#pragma once

namespace ambrel {

bool ExcluiLancamentoBancario(long lCdBcLanc);

// The reconciliation-lock refusal of the bank-posting engines.
[[noreturn]] void RecusaDataConciliacao();

} // namespace ambrel
