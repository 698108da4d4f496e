// Test support: the structural check of a written SPED Fiscal file, for every test that writes one.
// It checks the line format (bars, CR LF, Windows-1252), the block openers and closers with their
// indicators and counts, the 9900 counts against the lines really present, 9990, 9999, and the field
// count of every line against the layout tables (by COD_VER where a register's fields changed).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ambrel::teste {

// One message per problem found in the lines of a SPED file (already decoded, without line ends);
// empty when the file is sound.
std::vector<std::string> confereEstruturaSped(const std::vector<std::string>& linhas);

// The same for a file on disk, with its bytes checked too: every line, the last one included, ends
// with CR LF and there is no other CR or LF.
std::vector<std::string> confereArquivoSped(const std::filesystem::path& arquivo);

} // namespace ambrel::teste
