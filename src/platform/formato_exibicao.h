// Numbers as the screens show them, in Brazilian form (points group thousands, the comma marks
// decimals), by the number patterns the screens store with their fields: "#,##0.00", "##0.000",
// "##0.00%", "#####0.00%", "000000". One place for every screen's display text of a number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/valor.h"
#include "platform/decimal.h"

namespace ambrel {

// Formats `valor` by a pattern: '0' a digit always shown, '#' a digit shown when significant, ',' in
// the integer part groups thousands, '.' the decimal mark, '%' multiplies by 100 and shows the sign;
// any other character is copied. Rounding is half away from zero. An empty pattern gives the general
// form: up to 15 significant digits, no grouping, no trailing zeros ("1234,5").
std::string FormataExibicao(double valor, std::string_view formato);

// A database value by the screens' named formats: "standard" (two decimals, "." grouping, ","
// decimal), a number pattern as above ("0000", "00"), or a date pattern ("dd/mm/yyyy",
// "dd/mm/yyyy hh:mm", "dd/mm/yy hh:mm", "hh:mm", "mm/yyyy"). A null gives "", a text that is no
// number or date is given back as it is.
std::string Formata(const db::Valor& valor, std::string_view formato);

// The one reading of an amount typed or shown on a screen, in Brazilian form ("1.234,56", "1,5",
// "12"): nullopt when the trimmed text is empty or no number. Screen texts never go through the
// plain number reading, where a point is the decimal mark.
std::optional<Decimal> LeValorExibido(std::string_view texto);
// The same, with 0 for a text that is no number.
Decimal ValorExibidoOuZero(std::string_view texto);

} // namespace ambrel
