// Test support: fixture databases built from the schema scripts.
#include "support/banco_teste.h"

#include "data/banco_demo.h"
#include "platform/db/tsql.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ambrel::teste {

// Creates the database file, opens the connection on it and runs the fixtures in the order given,
// each file as one batch; a missing file throws, with the earlier ones already applied. sqlDemo
// touches no database and only joins the demo scripts into one text.
void criaBancoTeste(db::Conexao& con, const std::filesystem::path& arquivo,
                    const std::vector<std::string>& fixtures)
{
    CriaBancoEmbutido(arquivo);
    con.abreSqlite(arquivo);
    con.defineTipoBanco("SQLITE");
    for (const std::string& f : fixtures) {
        std::ifstream in(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures" / f, std::ios::binary);
        if (!in) throw std::runtime_error("fixture missing: " + f);
        std::ostringstream s;
        s << in.rdbuf();
        db::SemVerificacaoTsql fixtureDoSqlite; // the fixture's own SQL, not a statement of the program
        con.executa(s.str());
    }
}

std::string sqlDemo()
{
    std::string sql;
    for (const auto& arquivo : ScriptsDemo()) {
        std::ifstream in(arquivo, std::ios::binary);
        if (!in) throw std::runtime_error("demo script missing: " + arquivo.string());
        std::ostringstream s;
        s << in.rdbuf();
        // The added line end keeps a script that finishes in a "--" comment from swallowing the
        // next one's first line.
        sql += s.str() + "\n";
    }
    return sql;
}

} // namespace ambrel::teste
