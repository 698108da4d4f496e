// The cost-centre split of the expense lines a payable save replaces. The title screen and the
// expense-apportionment screen delete a duplicate's lines and have the apportionment writer insert
// them again under new keys. The split a user made on a line (PG_DESP_RAT_CTB_CENTRO_CUSTO) goes
// with the line it belongs to: a line written again with the same account, value and month takes
// its old split under its new key; a line of an account apportioned over cost centres whose value
// or month changed takes none, not even the account's default centre, so that its split is asked
// for again. Nothing of a deleted line stays behind under no title.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/data_hora.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"

namespace ambrel {

// One cost centre of a stored line's split, as stored.
struct CentroRateioGuardado {
    long long cdCentroCtb = 0;
    Decimal valor;
    std::optional<DataHora> cadastro;
    std::optional<long long> usuario;
};

// A stored expense line deleted by a save, with what makes a line written again the same line.
struct LinhaRateioGuardada {
    long long cdRatDesp = 0;
    long long conta = 0;
    std::string descricao;
    Decimal valor;
    std::optional<DataHora> mes;
    std::vector<CentroRateioGuardado> centros;
};

// Deletes the expense lines linked to the branch's duplicate (number, year): the links, the lines'
// cost-centre rows and the lines themselves. With `guardadas`, each deleted line is kept there with
// its split first. False when a delete reports failure; a failing statement raises.
bool ExcluiRateioDuplicata(long cdFilial, long long nrDp, long long ano,
                           std::vector<LinhaRateioGuardada>* guardadas = nullptr);

// What became of the deleted lines' splits.
struct RateiosTransferidos {
    std::vector<long long> mantidos;         // new keys of the lines that took their old split back
    std::vector<long long> desfeitos;        // new keys of changed lines whose split is to be made again
    std::vector<std::string> nomesDesfeitos; // the accounts of those lines
};

// After the writer has inserted `linhas` (CD_DESP, VLR_DESP, MES_ANO_REF, and CD_RAT_DESP holding
// each line's new key): a line with the account, value and month of a deleted line that had a split
// takes that split in place of what the writer gave it; a line whose account had a split on a deleted
// line but whose value or month changed loses the writer's default centre when its account requires
// a split (ExisteRateioCentroCusto). A line with no deleted line of its account keeps what the writer
// gave it. False when a write reports failure.
bool TransfereRateiosCentroCusto(db::Recordset& linhas, const std::vector<LinhaRateioGuardada>& guardadas,
                                 RateiosTransferidos& resultado);

// The warning shown after the save when lines lost their split ("" when none did).
std::string AvisoRateiosDesfeitos(const RateiosTransferidos& t);

} // namespace ambrel
