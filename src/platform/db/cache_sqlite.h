// The embedded engine's page caches. SQLite gives each page cache its own budget: the database's
// follows PRAGMA cache_size, but the temporary database (the #tables) and every ephemeral table a
// statement builds (a materialised subquery, an automatic index, DISTINCT, a GROUP BY's groups) get
// the library's compile-time 2 MB, which no PRAGMA reaches. A statement holding a few tables that
// grow with the month then needed megabytes more at a million lines than at a hundred thousand.
#pragma once

namespace ambrel::db {

// Pages of 4 KB any page cache of the embedded engine holds at most (about half a megabyte); the
// rest of a larger table stays in its file (the temporary ones' in the temporary folder).
inline constexpr int kPaginasCacheSqlite = 128;

// Installs, once per process and before SQLite's first use, the library's own page cache with each
// cache bounded by kPaginasCacheSqlite. False when SQLite was already in use: the caches then keep
// the library's sizes, and nothing else changes.
bool LimitaCachesSqlite();

} // namespace ambrel::db
