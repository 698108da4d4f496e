// What the embedded SQLite engine registers on every connection so that the suite's SQL runs as on
// the server: the text collation LATIN1_CI_AS (case-insensitive for ASCII and accented Latin-1
// letters alike, accent-sensitive, trailing blanks ignored) and the scalar functions the translated
// statements call.
#pragma once

struct sqlite3;

namespace ambrel::db {

inline constexpr const char* kCollation = "LATIN1_CI_AS";

// Registers the collation and the functions; returns SQLITE_OK or the first error code.
int RegistraFuncoesSqlite(sqlite3* db);

} // namespace ambrel::db
