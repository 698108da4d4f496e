// Supplier debits: an amount held against a supplier (PG_DEB_FORN, per company), inserted or updated
// by GravaDebitoFornecedor, with its links to the outbound return invoice it settled, the supplier
// credit it settled and the inbound invoice it belongs to. They run inside the caller's transaction.
#pragma once

#include <string>

#include "platform/decimal.h"

namespace ambrel {

// Key 0 (or a key without a row) inserts a new debit and writes its key back; an existing key is
// updated (supplier, value, date, history), keeping its user and creation date. The links whose key
// is above 0 follow. The history is stored trimmed and upper-cased.
bool GravaDebitoFornecedor(long& lCdDebForn, long lCdForn, const std::string& sDtDeb, const Decimal& dVlrDeb,
                           const std::string& sHistorico, int iCdFilial, long lCdNfSai,
                           const Decimal& dVlrNotaFiscal, long lCdCredForn, long lCdNfEnt,
                           int iCdFilialNfEnt);

// Insert the link unless the company, debit and invoice already have one. Refused (error 9999) when
// what the invoice's links of the company and branch already settled plus this amount, each rounded to
// the cent, exceed the invoice total; those links are read under an update lock.
bool VinculaDebitoNotaSaida(int iCdFilial, long lCdDebForn, long lCdNf, const Decimal& dVlrNotaFiscal,
                            const Decimal& dVlrBaixado);
bool VinculaDebitoNotaEntrada(int iCdFilial, long lCdDebForn, long lCdNf);
// Always inserts.
bool VinculaDebitoCredito(int iCdFilial, long lCdDebForn, long lCdCredForn, const Decimal& dVlrBaixa);

} // namespace ambrel
