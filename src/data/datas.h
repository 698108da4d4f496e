// Month-boundary date helpers of the screens and the tax files. Date texts are "dd/mm/yyyy"; a text of
// only "mm/yyyy" stands for the first day of that month. A text that is not a date raises ErroSistema
// 13 instead of giving a wrong date.
#pragma once

#include "platform/data_hora.h"

#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

constexpr int kErroTipoIncompativel = 13;

// The date of a "dd/mm/yyyy" or "mm/yyyy" text; ErroSistema 13 when it is not a date.
DataHora LeData(std::string_view texto);

// True when the text ("dd/mm/yyyy" or "mm/yyyy", blanks of a mask included) is a date.
bool EhData(const std::string& texto);

// A period typed as two dates (texts as the boxes hold them): its first fault, in the order the
// screens check them (start date, end date present, end date, start not after end), or nothing.
struct FalhaPeriodo {
    std::string mensagem;
    bool dataFinal = false; // the fault is the end date's; otherwise the start date's
};
std::optional<FalhaPeriodo> ValidaPeriodo(const std::string& inicial, const std::string& final);

// "01/mm/yyyy" of the date's month; the argument is rewritten as "dd/mm/yyyy".
std::string RetornaPrimeiroDiaMes(std::string& data);

// One calendar month after the date, less one day, as "dd/mm/yyyy" (the month's last day for the
// first day of a month or a "mm/yyyy" text; 31/01/2023 gives 27/02/2023).
std::string RetornaUltimaDataMes(std::string_view data);

// The date, unchanged.
DataHora RetornaData(const DataHora& data);

// Number of the last day of month `mes` (1..12) of year `ano`. The caller passes the year of the
// period or reference month it works on, never today's year: February of a period in 2024 has 29 days
// whatever the clock says. ErroSistema 13 for a month outside 1..12.
int RetornaUltimoDiaMes(int mes, int ano);

} // namespace ambrel
