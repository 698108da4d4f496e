// Dates never enter a SQL text directly: FormataDataSql writes a date as a literal of the engine the
// program is connected to, or fetches the server's current date (the machine's, for the engines that
// have no server date) as a literal or as plain text.
//
// The embedded SQLite engine writes ISO literals: 'yyyy-mm-dd', with the time 'yyyy-mm-dd hh:mm:ss'
// and the end of a day 'yyyy-mm-dd 23:59:59' (so a period's last day includes its times); its server
// date comes from GETDATE() on the connection.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data_hora.h"

namespace ambrel {

// The server's and the machine's clocks. By default the server's is read with the engine's own query
// on the shared connection; tests replace both.
extern std::function<DataHora()> gRelogioServidor;
extern std::function<DataHora()> gRelogioMaquina;

// The server's current date and time by the engine's query (SELECT GETDATE(), SYSDATE, Current_Date).
DataHora DataServidor();

// No date: the server's current date as a literal; `bare` gives it as plain text ("dd/mm/yyyy"
// and, with `comHora`, the time).
std::string FormataDataSql(bool bare = false, bool comHora = false, bool fimDia = false);
// A date given as a value; nullopt is a null date.
std::string FormataDataSql(const std::optional<DataHora>& data, bool bare = false, bool comHora = false,
                           bool fimDia = false);
// A date given as text "dd/mm/yyyy" (perhaps with " hh:mm:ss", or "mm/yyyy"); an empty text counts
// as no date. A text that is not a date raises ErroSistema 13.
std::string FormataDataSql(std::string_view texto, bool bare = false, bool comHora = false,
                           bool fimDia = false);
// (a literal text must not fall to the overload without a date through bool)
inline std::string FormataDataSql(const char* texto, bool bare = false, bool comHora = false,
                                  bool fimDia = false)
{
    return FormataDataSql(std::string_view(texto), bare, comHora, fimDia);
}
inline std::string FormataDataSql(const std::string& texto, bool bare = false, bool comHora = false,
                                  bool fimDia = false)
{
    return FormataDataSql(std::string_view(texto), bare, comHora, fimDia);
}

} // namespace ambrel
