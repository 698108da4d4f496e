// Building the embedded database from its scripts.
#include "data/banco_embutido.h"

#include <cstdlib>
#include <fstream>

#include "platform/db/motor_sqlite.h"
#include "platform/erro.h"

namespace ambrel {

std::filesystem::path PastaScriptsBanco()
{
    if (const char* p = std::getenv("AMBREL_DB_DIR"); p && *p) return p;
    return std::filesystem::path(AMBREL_SOURCE_DIR) / "db";
}

void CriaBancoEmbutido(const std::filesystem::path& arquivo, const std::vector<std::filesystem::path>& extras)
{
    const auto esquema = PastaScriptsBanco() / "schema";
    std::ifstream ordem(esquema / "ORDER");
    if (!ordem)
        throw ErroSistema(kErroBancoDados,
                          "Scripts do banco de dados não encontrados em " + esquema.string());
    std::vector<std::string> scripts;
    for (std::string linha; std::getline(ordem, linha);) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' '))
            linha.pop_back();
        if (!linha.empty() && linha[0] != '#') scripts.push_back((esquema / linha).string());
    }
    for (const auto& e : extras)
        scripts.push_back(e.string());
    db::CriaBancoSqlite(arquivo, esquema, scripts);
}

} // namespace ambrel
