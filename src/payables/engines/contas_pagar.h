// GeraContasPagar: the one way payable titles reach the database. From four matrices (titles, the
// kind's second record set, typed documents, withheld taxes) and the duplicate's header values it
// checks the input, numbers the duplicate, writes one PG_CRED row per title with its bar code, tax
// link, withheld taxes and supplier return debit, and then what the title kind needs: links to
// entry invoices or purchase orders, document copies, the expense apportionment, the DAR links or
// the forecast marker.
//
// It runs inside the caller's transaction and begins nothing: the caller commits on True and rolls
// back on False or on an error. Business refusals are raised as error 9999 with gMsgErro.
#pragma once

#include <set>

#include "platform/data_hora.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"

namespace ambrel {

// The header values of a call; the fields marked out are written back.
struct ArgumentosContasPagar {
    long cdFilial = 0;             // in/out: 0 becomes gCodFilial
    long cdForn = 0;               // in/out: kind 4 replaces 0 by the DAR configuration's supplier
    long lReservado = 0;           // out: set to 0
    int tpCobranca = 0;            // COB: 0 bank, 1 wallet, 2 cheque, 3 other
    int tpDuplicata = 0;           // title kind 0 to 5 (TipoDuplicata)
    Decimal vlrNf;                 // VLR_NF of every title
    long cdBanco = 0;              // in/out: bearer bank, never 0; kind 4 takes the DAR configuration's
    long long nrDp = 0;            // the number, used when blnNumeroInformado is set
    int anoDp = 0;                 // ANO
    int blnNumeroInformado = 0;    // non-zero: use nrDp and write no control row
    long cdPgCredParc1 = 0;        // out: CD_PG_CRED of the title whose PARC is 1
    int blnVencMaiorPermitido = 0; // out: 1 when FLAG_PERMITE_DT_VENC_MAIOR is above 500
    int tipoFatura = 0;            // TIPO_FATURA
    int blnSemRateio = 0;          // non-zero: no expense apportionment
};

bool GeraContasPagar(db::Recordset& rsTitulos, db::Recordset& rsDespesas, db::Recordset& rsDocumentos,
                     db::Recordset& rsImpostos, ArgumentosContasPagar& a);

// What the titles stage hands to the stage by kind.
struct EstadoContasPagar {
    long long nrDp = 0;
    int termo = 0;            // 1 once a title's due date lies after its emission
    long cdPgCredUltimo = 0;  // the last title written
    long cdDespesaDar = 0;    // kind 4: the DAR expense account
    Decimal vlrPrimeiro;      // the first title's VLR_DP
    DataHora emissaoPrimeiro; // the first title's DT_EMIS
};

// The links, documents and apportionment of the kind, after the titles are written.
bool GravaComplementosPorTipo(db::Recordset& rsDespesas, db::Recordset& rsDocumentos,
                              const ArgumentosContasPagar& a, const EstadoContasPagar& e);

} // namespace ambrel
