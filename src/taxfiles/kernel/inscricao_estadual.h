// Check digits of a state registration (inscrição estadual) for each of the 27 states, by the rules the
// states publish through SINTEGRA, and the state of an IBGE municipality code. The checks of the tax
// files and the writers that refuse an IE call these.
#pragma once

#include <string_view>

namespace ambrel {

// True when `ie` is a registration of state `uf` (two capital letters, "SP", "DF", ...) with the size,
// fixed prefix and check digits that state uses. `ie` is the text as the file carries it: digits only,
// no dots, dashes or blanks, except São Paulo's rural producer form "P" + 12 digits. "ISENTO" and an
// empty IE are the caller's to judge (a field may allow them); here they are not valid. An unknown
// state is not valid either.
// Accepted forms: SP 12 digits or "P" + 12; BA 8 or 9; PE 9 (e-Fisco) or 14 (the older form); RO 9 (before
// August 2000) or 14; RN 9 or 10; TO 9 or 11; MT up to 11 (read with zeros on the left).
bool InscricaoEstadualValida(std::string_view uf, std::string_view ie);

// The state of an IBGE municipality (or state) code by its first two digits: "35..." is "SP", "53..."
// is "DF". Empty when the code does not start with a state's digits.
std::string_view UfDoCodigoIbge(std::string_view codigo);

// True for the abbreviation of one of the 27 states ("SP", "DF", ...).
bool UfValida(std::string_view uf);

} // namespace ambrel
