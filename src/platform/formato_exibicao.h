// Numbers as the screens show them, in Brazilian form (points group thousands, the comma marks
// decimals), by the number patterns the screens store with their fields: "#,##0.00", "##0.000",
// "##0.00%", "#####0.00%", "000000". One place for every screen's display text of a number.
#pragma once

#include <string>
#include <string_view>

namespace ambrel {

// Formats `valor` by a pattern: '0' a digit always shown, '#' a digit shown when significant, ',' in
// the integer part groups thousands, '.' the decimal mark, '%' multiplies by 100 and shows the sign;
// any other character is copied. Rounding is half away from zero. An empty pattern gives the general
// form: up to 15 significant digits, no grouping, no trailing zeros ("1234,5").
std::string FormataExibicao(double valor, std::string_view formato);

} // namespace ambrel
