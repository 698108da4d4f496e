// Compaction of the embedded database file (the repair of the parameters screen).
//
// The database is copied compacted ("VACUUM INTO") to "bdtemp.db" in a work folder, the copy is
// checked, and only then replaces the original, through a file beside it and a rename, so the
// database file is never missing and never half written. The caller closes every connection to the
// file first and reopens afterwards.
#pragma once

#include <filesystem>

namespace ambrel {

inline constexpr const char* kArquivoCompactado = "bdtemp.db";

// Raises ErroSistema (9999) when any step fails; the original file is then left as it was and no
// copy is left behind.
void CompactaBancoEmbutido(const std::filesystem::path& arquivo, const std::filesystem::path& pastaTrabalho);

} // namespace ambrel
