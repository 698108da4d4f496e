// Building the embedded database from its scripts.
#include "data/banco_embutido.h"

#include <cstdlib>
#include <fstream>
#include <optional>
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

// A view's statement of the script ("CREATE VIEW IF NOT EXISTS NOME AS ..."): the view's name and its
// text as the database keeps it ("CREATE VIEW NOME AS ...", blanks made single). Nothing for any other
// statement.
std::optional<std::pair<std::string, std::string>> definicaoVisao(const std::string& sql)
{
    static constexpr std::string_view kPrefixo = "CREATE VIEW IF NOT EXISTS ";
    const std::string texto = espacosUnicos(sql);
    if (texto.rfind(kPrefixo, 0) != 0) return std::nullopt;
    const std::string resto = texto.substr(kPrefixo.size());
    return std::pair{resto.substr(0, resto.find(' ')), "CREATE VIEW " + resto};
}

// Replaces the view the database holds under the statement's name when its definition is another:
// in one transaction, so that a definition the database cannot take leaves the old one in place. A
// database without that view (one made without the suite's payables) is left without it.
void substituiVisao(db::Conexao& con, db::MotorSqlite& motor, const std::string& sql, const std::string& nome,
                    const std::string& definicao)
{
    db::Recordset atual = con.consulta("SELECT SQL AS DEFINICAO FROM SQLITE_MASTER WHERE TYPE = 'view' AND NAME = '" +
                                       nome + "'");
    if (atual.eof() || espacosUnicos(atual["DEFINICAO"].textoOu("")) == definicao) return;
    con.iniciaTransacao();
    try {
        motor.executaNativo("DROP VIEW " + nome);
        motor.executaNativo(sql);
        con.consulta("SELECT * FROM " + nome + " WHERE 1 = 0"); // it reads its tables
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
                if (const auto visao = definicaoVisao(sql))
                    substituiVisao(con, *motor, sql, visao->first, visao->second);
                else
                    motor->executaNativo(sql);
            } catch (const ErroSistema&) {
                // no such table here, or the database cannot take the index now: it works without it
            }
        }
    con.defineTempoLimite(tempoLimite);
}

} // namespace ambrel
