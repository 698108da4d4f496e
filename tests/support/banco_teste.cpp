// Test support: fixture databases built from the schema scripts.
#include "support/banco_teste.h"

#include "platform/db/motor_sqlite.h"
#include "platform/db/tsql.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ambrel::teste {

namespace {

std::string leTexto(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("fixture missing: " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

bool traducaoTsqlDisponivel()
{
    const std::string t = "SELECT ISNULL(NULL, 1)";
    std::vector<db::InstrucaoSql> i = db::TraduzTsql(t);
    return !(i.size() == 1 && i[0].sql == t);
}

void criaBancoTeste(db::Conexao& con, const std::filesystem::path& arquivo,
                    const std::vector<std::string>& fixtures)
{
    const std::filesystem::path schema = std::filesystem::path(AMBREL_SOURCE_DIR) / "db" / "schema";
    std::vector<std::string> scripts;
    std::istringstream ordem(leTexto(schema / "ORDER"));
    for (std::string linha; std::getline(ordem, linha);) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' '))
            linha.pop_back();
        if (!linha.empty() && linha[0] != '#') scripts.push_back(linha);
    }
    db::CriaBancoSqlite(arquivo, schema, scripts);
    con.abreSqlite(arquivo);
    con.defineTipoBanco("SQLITE");
    for (const std::string& f : fixtures)
        con.executa(leTexto(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures" / f));
}

} // namespace ambrel::teste
