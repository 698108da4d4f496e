// Apportionment writers: expense lines (PG_DESP_RAT, with a cost-centre row where the origin or the
// account gives one) and revenue lines (RC_RECTA_RAT), each line linked to the document it came from,
// and the agreement glosa balance that a glosa apportionment lowers. They do no arithmetic: the
// lines are stored as the caller gives them, each with a fresh key written back into its
// CD_RAT_DESP / CD_RAT_RECTA cell.
#pragma once

#include <string>

#include "platform/db/recordset.h"
#include "platform/decimal.h"

namespace ambrel {

// Link kinds of the expense writer.
enum VinculoDespesa : int {
    kVincDespPagar = 0,      // payable duplicate: NR_DP, ANO
    kVincDespBancario = 1,   // bank posting: CD_BC_LANC
    kVincDespGlosa = 2,      // agreement glosa: CD_GRP_ECON, CD_CONV, VLR_GLOSA
    kVincDespFechamento = 3, // point-of-sale day closing: CD_EMP, CD_FILIAL, DT_MOV
    kVincDespDar = 4,        // DAR duplicate: NR_DP, ANO
    kVincDespCartao = 5,     // card-administrator movement: CD_EMP, CD_CENTRO_CTB, CD_CTR
};

// Lines: CD_DESP, PERC_DESP, VLR_DESP, MES_ANO_REF, CD_RAT_DESP. Every line is linked to the link
// record set's first row. False when a write reports failure or the link record set is empty.
bool GeraRateioDespesa(db::Recordset& rsRateio, db::Recordset& rsVinculo, long cdFilial, int tpVinculo);

// Lines: CD_RECTA, PERC_RECTA, VLR_RECTA, MES_ANO_REF, CD_RAT_RECTA; link kinds 0 (receivable
// NR_DP, ANO), 1 (CD_BC_LANC), 2 (card movement CD_RAT_RECTA, CD_CTR). Written line, link, line, link.
bool GeraRateioReceita(db::Recordset& rsRateio, db::Recordset& rsVinculo, long cdFilial, int tpVinculo);

// True when a line of the comma-separated CD_RAT_DESP list uses an account apportioned over cost
// centres, and the company's FLAG_RATEIO_CENTRO_CUSTO is on. A list item that is no integer is
// refused.
bool ExisteRateioCentroCusto(const std::string& listaRateios);

// Moves the glosa balance of an agreement: operation 0 subtracts, 1 adds (creating the row), any
// other adds without creating. A write that fails raises "Erro no lançamento de glosa.".
bool AtualizaSaldoGlosa(long lCdGrpEcon, long lCdConv, const Decimal& dVlrGlosa, int iOperacao);

} // namespace ambrel
