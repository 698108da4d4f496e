// Test support: the program's check of a written SPED Fiscal file (taxfiles/kernel/confere_sped.h), for
// every test that writes one: its errors as texts (line, register, field, rule).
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
