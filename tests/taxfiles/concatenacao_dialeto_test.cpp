// Text concatenation is the dialect's operator: "||" on the embedded database, "+" on SQL Server. The
// embedded engine cannot tell "+" on texts from a sum, so the statements that join texts are built
// under the SQL Server profile's dialect here and must hold no "||"; and no statement of the program
// writes "||" by hand.
#include "data/conexao.h"
#include "support/banco_teste.h"
#include "taxfiles/livro/bloco0_livro.h"
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/lancamentos_livro.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/blockB/bloco_b.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

void usaDialeto(const std::string& tipo)
{
    PerfilConexao perfil;
    perfil.gTipoBanco = tipo;
    perfil.gServidor = "srv";
    perfil.gBancoDados = "AMBREL";
    const Dialeto d = MontaConexao(perfil).dialeto;
    gDelimitadorDataIni = d.delimitadorIni;
    gDelimitadorDataFim = d.delimitadorFim;
    gFormatoDataSql = d.formatoData;
    gOperadorConcat = d.operadorConcat;
}

} // namespace

TEST(ConcatenacaoDialeto, StatementsBuiltForSqlServerHoldNoDoublePipe)
{
    teste::BancoTeste banco;
    ContextoGeracao g;
    g.mCodVersao = "017";
    const OpcoesGeracao o{"01/03/2025", "31/03/2025"};
    const std::string filiais = "1,2";
    const std::vector<std::pair<const char*, std::function<std::string()>>> montagens = {
        {"SqlLivroE100", [&] { return SqlLivroE100(o, filiais); }},
        {"SqlLivroE020", [&] { return SqlLivroE020(o, filiais, 0) + SqlLivroE020(o, filiais, 1); }},
        {"SqlLivro0150", [&] { return SqlLivro0150(o, filiais); }},
        {"SqlLivroC020", [&] { return SqlLivroC020(o, filiais, 0) + SqlLivroC020(o, filiais, 1); }},
        {"SqlLivroC700", [&] { return SqlLivroC700(o, filiais); }},
        {"Sql0150", [&] { return Sql0150(g, o, filiais); }},
        {"Sql0150Export", [&] { return Sql0150Export(g, o, filiais); }},
        {"SqlB440", [&] { return SqlB440(g, o, filiais); }},
    };
    for (const auto& [nome, monta] : montagens) {
        SCOPED_TRACE(nome);
        usaDialeto("SQLITE");
        EXPECT_NE(monta().find("||"), std::string::npos) << "the statement joins texts";
        usaDialeto("SQL SERVER");
        const std::string sql = monta();
        EXPECT_EQ(sql.find("||"), std::string::npos) << sql;
    }
}

// A "||" inside a string literal of the program's sources is a concatenation written by hand (the
// literal "||" alone is the embedded profile's operator, where the dialect values are set).
TEST(ConcatenacaoDialeto, NoSourceWritesTheDoublePipeInAStatement)
{
    const std::filesystem::path src = std::filesystem::path(AMBREL_SOURCE_DIR) / "src";
    std::vector<std::string> achados;
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        if (e.path().string().find("/platform/db/") != std::string::npos) continue; // the translator's own
        std::ifstream in(e.path());
        std::string linha;
        for (int n = 1; std::getline(in, linha); ++n) {
            // the string literals of the line ("..." with escapes; raw strings are not used for SQL)
            bool dentro = false;
            std::string literal;
            for (size_t i = 0; i < linha.size(); ++i) {
                const char c = linha[i];
                if (!dentro) {
                    if (c == '/' && i + 1 < linha.size() && linha[i + 1] == '/') break;
                    if (c == '\'' && i + 2 < linha.size()) {
                        i += linha[i + 1] == '\\' ? 3 : 2; // a character literal
                        continue;
                    }
                    if (c == '"') dentro = true, literal.clear();
                } else if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    dentro = false;
                    if (literal != "||" && literal.find("||") != std::string::npos)
                        achados.push_back(e.path().string() + ":" + std::to_string(n) + ": " + literal);
                } else {
                    literal += c;
                }
            }
        }
    }
    EXPECT_TRUE(achados.empty()) << ::testing::PrintToString(achados);
}
