// What the embedded SQLite engine registers on every connection so that the suite's SQL runs as on
// the server: the text collation LATIN1_CI_AS (case-insensitive for ASCII and accented Latin-1
// letters alike, accent-sensitive, trailing blanks ignored) and the scalar functions the translated
// statements call (SQL Server's built-ins that SQLite lacks or spells differently, and the suite's
// own F_PAD_STRING). LIKE, REPLACE, UPPER and LOWER are replaced by versions that treat text as
// the server does: LIKE with [sets] and, like REPLACE, case-insensitive for accented letters too.
#pragma once

#include "platform/data_hora.h"

#include <functional>
#include <string>
#include <string_view>

struct sqlite3;

namespace ambrel::db {

inline constexpr const char* kCollation = "LATIN1_CI_AS";

// Registers the collation and the functions and turns off SQLite's reading of an unknown "name"
// as a text literal; returns SQLITE_OK or the first error code.
int RegistraFuncoesSqlite(sqlite3* db);

// The clock GETDATE() reads. An empty function restores the machine's local clock; tests set a
// fixed one. Shared by every connection of the process.
using RelogioSql = std::function<DataHora()>;
void DefineRelogioSql(RelogioSql relogio);

// The collation's order: <0, 0 or >0. Letters compare by their base letter first and by accent
// second ("e" < "é" < "f"), case never counts, trailing blanks are ignored.
int ComparaLatin1CiAs(std::string_view a, std::string_view b);

// Upper and lower case of a UTF-8 text for ASCII and the accented letters of Windows-1252.
std::string MaiusculasLatin1(std::string_view s);
std::string MinusculasLatin1(std::string_view s);

} // namespace ambrel::db
