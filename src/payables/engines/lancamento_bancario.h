// GeraLancamentoBancario: one BC_LANC row per row of the postings record set, with what surrounds
// them: the input checks, the reconciliation lock, the replacement of an earlier posting, the default
// cash account, the batch number, the CNAB-pending rows, the apportionment hand-off, the supplier
// debit of purchase returns and the link rows of the origin kind (origens_bancarias.h).
//
// It runs inside the caller's transaction and begins nothing; refusals are raised as error 9999 with
// gMsgErro, before anything is written.
#pragma once

#include <string>

#include "platform/db/recordset.h"

namespace ambrel {

// Postings: Cd_Filial, Cd_Cnt, Vlr_Lanc, Hist, Cd_Doc, Cred_Deb, Dt_Lancto, Hist_Lanc_Cpl, Sld_Ini,
// Cd_Tp_Lanc (and Cd_Pg_Cred for kinds 1 and 9, Cd_Rc_Deb for 0 and 12; Dt_Comp when present).
// Written back: the link rows' Cd_Bc_Lanc, a batch's first Hist, lCdFilial, lCdBcLanc and sDtLote.
// Without a batch date, kinds 0 and 1 date each posting with its own Dt_Lancto.
bool GeraLancamentoBancario(db::Recordset& RsLancamentos, db::Recordset& RsVinculos, db::Recordset& RsRateio,
                            long& lCdFilial, long lTipoOrigem, long& lCdBcLanc, int iOrigLanc,
                            std::string& sDtLote, bool iGeraCnabPendente, db::Recordset* RsDevolucoes);

// The default account (cash for type 0) of the branch's economic group; 0 after a warning.
long BuscaContaCaixaPadrao(long& lCdFilial, long lTpCnt);

} // namespace ambrel
