// Building the embedded database from its scripts.
#include "data/banco_embutido.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <sqlite3.h>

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

std::filesystem::path ScriptIndicesConsultas()
{
    return PastaScriptsBanco() / "schema" / "INDICES_CONSULTAS.sql";
}

namespace {

// The statements of a schema script, one per ';', its comment lines left out.
std::vector<std::string> instrucoesScript(const std::filesystem::path& arquivo)
{
    std::vector<std::string> r;
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return r;
    std::string script;
    for (std::string linha; std::getline(in, linha);)
        if (linha.find_first_not_of(" \t\r") != std::string::npos &&
            linha.compare(linha.find_first_not_of(" \t\r"), 2, "--") != 0)
            script += linha + "\n";
    std::stringstream instrucoes(script);
    for (std::string sql; std::getline(instrucoes, sql, ';');)
        if (sql.find_first_not_of(" \t\r\n") != std::string::npos) r.push_back(sql);
    return r;
}

// The text with every run of blanks and line ends as one blank, trimmed.
std::string espacosUnicos(std::string_view texto)
{
    std::string r;
    for (char c : texto) {
        const bool branco = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!branco)
            r += c;
        else if (!r.empty() && r.back() != ' ')
            r += ' ';
    }
    if (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

// A view's or an index's statement of the script ("CREATE VIEW IF NOT EXISTS NOME AS ...", "CREATE INDEX
// IF NOT EXISTS NOME ON ..."): the kind as the engine's catalogue names it, the name and the text as the
// database keeps it ("CREATE VIEW NOME AS ...", blanks made single). Nothing for any other statement.
struct Definicao {
    std::string tipo, nome, texto;
};

std::optional<Definicao> definicao(const std::string& sql)
{
    const std::string texto = espacosUnicos(sql);
    for (const auto& [tipo, criacao] : {std::pair<std::string, std::string>{"view", "CREATE VIEW "},
                                        std::pair<std::string, std::string>{"index", "CREATE INDEX "}}) {
        const std::string prefixo = criacao + "IF NOT EXISTS ";
        if (texto.rfind(prefixo, 0) != 0) continue;
        const std::string resto = texto.substr(prefixo.size());
        return Definicao{tipo, resto.substr(0, resto.find(' ')), criacao + resto};
    }
    return std::nullopt;
}

// Replaces the view or index the database holds under the statement's name when its definition is
// another (an index whose condition the statements no longer name would serve none of them): in one
// transaction, so that a definition the database cannot take leaves the old one in place. A database
// without that view (one made without the suite's payables) is left without it; an index it lacks is
// made.
void substituiDefinicao(db::Conexao& con, db::MotorSqlite& motor, const std::string& sql, const Definicao& d)
{
    // The engine's own catalogue, read natively: one row, read whole before anything else is sent.
    sqlite3_stmt* st = nullptr;
    std::optional<std::string> atual;
    if (sqlite3_prepare_v2(motor.handle(), "SELECT sql FROM sqlite_master WHERE type = ?1 AND name = ?2", -1,
                           &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, d.tipo.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_bind_text(st, 2, d.nome.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* texto = sqlite3_column_text(st, 0);
        atual = texto ? reinterpret_cast<const char*>(texto) : "";
    }
    sqlite3_finalize(st);
    const bool visao = d.tipo == "view";
    if (!atual) {
        if (!visao) motor.executaNativo(sql);
        return;
    }
    if (espacosUnicos(*atual) == d.texto) return;
    con.iniciaTransacao();
    try {
        motor.executaNativo((visao ? "DROP VIEW " : "DROP INDEX ") + d.nome);
        motor.executaNativo(sql);
        // the new definition reads tables this database has
        sqlite3_stmt* prova = nullptr;
        const bool le = !visao || sqlite3_prepare_v2(motor.handle(), ("SELECT * FROM " + d.nome).c_str(), -1,
                                                     &prova, nullptr) == SQLITE_OK;
        sqlite3_finalize(prova);
        if (!le) throw ErroSistema(kErroBancoDados, "A view that reads no table of this database: " + d.nome);
        con.confirma();
    } catch (const ErroSistema&) {
        con.desfaz();
    }
}

} // namespace

void CompletaIndicesBancoEmbutido(db::Conexao& con)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(con.motor());
    if (!motor) return;
    // a lock held by another program is waited for a few seconds, not for the session's time-out
    const int tempoLimite = con.tempoLimite();
    con.defineTempoLimite(5);
    for (const auto& script : {ScriptIndicesPeriodo(), ScriptIndicesConsultas()})
        for (const std::string& sql : instrucoesScript(script)) {
            try {
                if (const auto d = definicao(sql))
                    substituiDefinicao(con, *motor, sql, *d);
                else
                    motor->executaNativo(sql);
            } catch (const ErroSistema&) {
                // no such table here, or the database cannot take the index now: it works without it
            }
        }
    con.defineTempoLimite(tempoLimite);
}

} // namespace ambrel
