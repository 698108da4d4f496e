// The due dates of a payment-forecast replication and the texts that tie the forecasts to their title.
// The generators never fail on what the panel's fields can hold: a quantity or a day count that does
// not read as a number gives an empty list, and no date is carried past the calendar's last year.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_hora.h"

namespace ambrel {

// At most this many forecasts in one replication (the quantity is a 16-bit count).
inline constexpr int kMaxReplicacoes = 32767;

struct VencimentoReplicacao {
    int controle = 0; // the "Controle" number shown in the list
    DataHora vencimento;
};

// The quantity field: its leading number (point as decimal mark), rounded half to even, 0 when it
// is empty or not a number, capped at kMaxReplicacoes.
int QuantidadeReplicacoes(std::string_view texto);

// The list of the "Processar vencto" button. nullopt when the day field is empty (nothing changes).
// Otherwise N dates one step after another from the base date, which is never a due date itself:
// with `fixarDia` each one the base plus i months (the month's last day when the base's day is
// missing), else the previous one plus the day count. Controls run 1..N.
std::optional<std::vector<VencimentoReplicacao>> GeraVencimentosReplicacao(const DataHora& base,
                                                                           std::string_view quantidade,
                                                                           std::string_view dias,
                                                                           bool fixarDia);

// The list made when the quantity field loses the focus: nullopt unless both fields are filled;
// empty when the emission date is missing. Dates every `dias` days from the emission date, controls
// counted from `primeiroControle` (the title's next instalment number).
std::optional<std::vector<VencimentoReplicacao>>
GeraVencimentosEmissao(const std::optional<DataHora>& emissao, std::string_view quantidade,
                       std::string_view dias, int primeiroControle);

// The title text of the forecast in list position `posicao` (from 1): "NF 123" and 1 give "NF 123-2".
std::string TituloReplica(std::string_view titulo, int posicao);

// The LIKE pattern, with "\" as escape character, that finds the forecasts replicated from a title
// text: the text with its wildcards escaped, "-" and any ending. The title itself never matches.
std::string PadraoReplicas(std::string_view titulo);

// The condition on a title column that finds those forecasts: the column LIKE the pattern, with its
// escape, and nothing whose result depends on the collation's order.
std::string CondicaoReplicas(std::string_view coluna, std::string_view titulo);

} // namespace ambrel
