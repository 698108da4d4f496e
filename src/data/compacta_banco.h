// Compaction of the embedded database file (the repair of the parameters screen).
//
// The database is compacted in place ("VACUUM" on the file itself, under the engine's own lock), so
// the file keeps its owner, group and mode, and every station connected to it sees the compacted
// database: the file is never replaced. The integrity of the database is checked before (a damaged
// database is not compacted) and after. Another station inside a read or write transaction makes
// the engine refuse the compaction; nothing is then changed.
#pragma once

#include <filesystem>

namespace ambrel {

// Raises ErroSistema (9999) when any step fails (the database in use by another station, a damaged
// database, a failed compaction); the file is then as it was, for the engine rolls the compaction
// back. The caller's own connection to the file is closed first and reopened afterwards.
void CompactaBancoEmbutido(const std::filesystem::path& arquivo);

} // namespace ambrel
