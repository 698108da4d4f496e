// The condition of a date column over whole days, for the engine the program is connected to.
//
// The embedded engine compares dates as text: a last day's "2025-03-31T18:30:00" (the form its own
// CONVERT style 126 writes) or "2025-03-31 18:30:00.250" sorts after "2025-03-31 23:59:59". There the
// range is half-open, "(col >= 'first day' AND col < 'day after the last')", the same rows for every
// form it writes. Elsewhere "col BETWEEN <first day> AND <last day 23:59:59>" as FormataDataSql writes
// them. The column is never wrapped in a function, so that an index on it still serves.
#pragma once

#include "platform/data_hora.h"

#include <string>
#include <string_view>

namespace ambrel {

// Whether the program is connected to the embedded engine.
bool MotorEmbutidoSql();

// The days `inicio` to `fim`, their times ignored.
std::string PeriodoDiasSql(const std::string& coluna, const DataHora& inicio, const DataHora& fim);
// The same from texts "dd/mm/yyyy" (a time after it ignored); an empty text is the server's date, and
// a text that is not a date raises ErroSistema 13, as FormataDataSql does.
std::string PeriodoDiasSql(const std::string& coluna, std::string_view inicio, std::string_view fim);
// Up to the end of the day `fim` ("dd/mm/yyyy"), its time ignored: the upper bound alone of the period.
std::string AteODiaSql(const std::string& coluna, std::string_view fim);

} // namespace ambrel
