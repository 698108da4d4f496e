// The money cells of the payables screens' data grids: what a typed amount reads as, and the refusal
// of a text that reads as none. Kept apart from the screens' other helpers so that every screen file
// can include it whatever short names its own helpers use.
#pragma once

#include <optional>

#include <QString>

#include "platform/decimal.h"

namespace ambrel {

class GradeDados;
struct EdicaoCelula;

// A number typed in a money cell of a data grid (the edit `e`), read as NumeroCelula reads it. When
// it gives none, the edit is cancelled and the cell keeps its value: an empty text says nothing, a
// number the cell cannot hold says why, and a text that is no number (such as "1,000,00", a
// "1.000,00" whose points the grid typed as commas) is refused with a warning naming the column and
// the row, so that no amount typed is dropped without a word.
std::optional<Decimal> ValorDigitadoCelula(const GradeDados& grade, EdicaoCelula& e);

// The same reading of a text typed in a money box or cell, `onde` naming it in the warning ("\"Vlr
// juros\"", "\"Valor Nota\" (linha 2)"): nullopt for an empty text (no message), a number the box
// cannot hold (its message) or a text that is no number (the warning).
std::optional<Decimal> ValorDigitado(const QString& texto, const QString& onde);

} // namespace ambrel
