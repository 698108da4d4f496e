// What the bank-posting engine does for each origin kind (what the postings come from): the columns
// its link record set must carry, the step right after each BC_LANC row (the posting key written back
// into the link rows, or a row of the kind's own), and the links step after all postings, whose result
// is the engine's result. One table keyed by kind; a kind without an entry is refused.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/recordset.h"

namespace ambrel {

// The state of one run of GeraLancamentoBancario that the origin steps read and change.
struct ExecucaoLancamentoBancario {
    db::Recordset& lancamentos; // standing on the posting just written (posting step)
    db::Recordset& vinculos;
    db::Recordset& rateio;
    long& cdFilial;
    long& cdBcLanc;
    std::string& dtLote;
    long long lote = 0; // batch number of kinds 9 and 12
};

struct OrigemBancaria {
    int tipo;
    std::vector<std::string> colunasVinculo;
    bool variosLancamentos;   // one posting per link row (kinds 0 and 1); the others write one
    const char* colunaTitulo; // the title column that pairs a posting with its link row, or null
    std::function<bool(ExecucaoLancamentoBancario&)> aposLancamento;
    std::function<bool(ExecucaoLancamentoBancario&)> vinculos;
};

// The entry of an origin kind, or null for a kind the engine does not post.
const OrigemBancaria* BuscaOrigemBancaria(long tipo);

// The first link row of the posting's branch and title whose Cd_Bc_Lanc is still 0: its position
// (1-based) in the link record set, or 0 when there is none. The link set's cursor is left there.
long BuscaVinculoLivre(db::Recordset& vinculos, const char* colunaTitulo, long long filial, long long titulo,
                       const std::vector<long>& ocupados = {});

// Writes a text into a cell, cut to the cell's declared size.
void GravaTextoCelula(db::Campo c, const std::string& texto);

} // namespace ambrel
