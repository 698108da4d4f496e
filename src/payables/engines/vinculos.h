// Links of a payable duplicate (branch, NR_DP, ANO) to what it pays: entry-invoice instalments,
// purchase orders, the supplier debit raised by returned goods, the marker of withheld taxes still
// without a tax payable; and the default accounting history of a kind. They run inside the caller's
// transaction; a failing statement is raised by the data helpers.
#pragma once

#include "platform/decimal.h"

namespace ambrel {

// Marks the duplicate's withheld taxes as pending (deleted and written again, never twice).
bool GravaRetencaoImpostoPendente(int cdEmpresa, int cdFilial, long nrDp, int ano);
// Links the duplicate to a purchase order; NR_DP 0 writes nothing and answers True. The link's year
// is the server date's.
bool GravaVinculoPedidoCompra(long cdFilial, long long nrDp, long cdPed);
// Links the duplicate to instalment PARC of an entry invoice (first dropping the invoice's links to
// cancelled titles) and records on the invoice whether it is paid in term (1) or at sight (0).
// NR_DP 0 writes nothing and answers False.
bool GravaVinculoDuplicataNota(long cdFilial, long long nrDp, int ano, long cdNf, int pgtoVistaPrazo,
                               int parc);
// Replaces the entry invoice's link to a supplier debit; a returned value of 0 or an invoice of 0
// only removes the old link.
bool GravaVinculoDevolucaoNota(int cdFilial, long cdNf, const Decimal& vlrDevolucao, long cdDebForn);
bool ExcluiVinculoDevolucaoNota(int cdFilial, long cdNf);
// CD_HIST of the company's lowest history of the kind (0 purchases, 6 DAR); 0 when none.
long BuscaHistoricoPorTipo(long tpHist);

} // namespace ambrel
