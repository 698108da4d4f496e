// Test support: fixture databases built from the schema scripts.
#include "support/banco_teste.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ambrel::teste {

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
        con.executa(s.str());
    }
}

} // namespace ambrel::teste
