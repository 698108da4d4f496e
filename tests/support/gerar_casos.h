// Test support: a value put into a copy of the demo database and tried through `gerar`, as a user would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ambrel::teste {

struct CasoGerar {
    std::string sql;
    std::string achado; // part of the message and, when the file's check refused it, of the list
};

// A run of `args` on the demo month, its file `arquivo` kept, then each case on a fresh copy of the
// database under `raiz`: refused naming `achado`, with the earlier file kept and no temporary file
// left; then each sound variant of `aceitos` published.
void ConfereCasosGerar(const std::vector<std::string>& args, const std::filesystem::path& arquivo,
                       const std::vector<CasoGerar>& recusas, const std::vector<const char*>& aceitos,
                       const std::filesystem::path& raiz);

// A file's bytes with field `campo` (the register id being field 1) of the first line that starts with
// `inicio` replaced by `valor`; empty when no line starts so.
std::string trocaCampo(std::string bytes, const std::string& inicio, std::size_t campo,
                       const std::string& valor);

} // namespace ambrel::teste
