// Building the embedded database from its scripts.
#include "data/banco_embutido.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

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

std::filesystem::path ScriptIndicesPeriodo()
{
    return PastaScriptsBanco() / "schema" / "INDICES_PERIODO.sql";
}

void CompletaIndicesBancoEmbutido(db::Conexao& con)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(con.motor());
    std::ifstream in(ScriptIndicesPeriodo(), std::ios::binary);
    if (!motor || !in) return;
    std::string script;
    for (std::string linha; std::getline(in, linha);)
        if (linha.find_first_not_of(" \t\r") != std::string::npos &&
            linha.compare(linha.find_first_not_of(" \t\r"), 2, "--") != 0)
            script += linha + "\n";
    // a lock held by another program is waited for a few seconds, not for the session's time-out
    const int tempoLimite = con.tempoLimite();
    con.defineTempoLimite(5);
    std::stringstream instrucoes(script);
    for (std::string sql; std::getline(instrucoes, sql, ';');) {
        if (sql.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        try {
            motor->executaNativo(sql);
        } catch (const ErroSistema&) {
            // no such table here, or the database cannot take the index now: it works without it
        }
    }
    con.defineTempoLimite(tempoLimite);
}

} // namespace ambrel
