// Test support: gerar as a process.
#include "support/gerar_processo.h"

#include "platform/caminhos.h"
#include "platform/db/sqlite_funcoes.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace ambrel::teste {

namespace fs = std::filesystem;

namespace {

// Quotes a text as one shell word. Inside single quotes only the quote itself is special, so it
// closes the word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string aspas(const std::string& s)
{
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

} // namespace

Saida gerar(const std::vector<std::string>& argumentos)
{
    std::string comando = aspas(AMBREL_GERAR);
    for (const std::string& a : argumentos)
        comando += " " + aspas(a);
    // popen reads only standard output, so standard error is joined to it.
    comando += " 2>&1";
    Saida s;
    FILE* p = ::popen(comando.c_str(), "r");
    // Without a process the result keeps its initial code -1 and an empty text.
    if (!p) return s;
    std::array<char, 4096> bloco;
    // The output is read to its end before pclose waits; a process blocked on a full pipe would
    // otherwise never finish.
    for (size_t n; (n = std::fread(bloco.data(), 1, bloco.size(), p)) > 0;)
        s.texto.append(bloco.data(), n);
    int estado = ::pclose(p);
    // An end other than a normal exit is reported as -1, which no exit status can equal.
    s.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return s;
}

bool contem(const std::string& texto, const std::string& parte)
{
    return texto.find(parte) != std::string::npos;
}

// A missing folder gives an empty list. The names are sorted because directory iteration has no
// set order, which lets tests compare whole lists.
std::vector<std::string> arquivos(const fs::path& pasta)
{
    std::vector<std::string> nomes;
    if (fs::exists(pasta))
        for (const auto& e : fs::directory_iterator(pasta))
            nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

std::vector<std::string> publicados(const fs::path& pasta)
{
    std::vector<std::string> r;
    for (const std::string& n : arquivos(pasta)) {
        // The suffix has 20 characters, and the strict comparison asks for at least one more
        // before it.
        if (n.size() > 20 && n.compare(n.size() - 20, 20, ".inconsistencias.txt") == 0) {
            const std::string l = leBytes(pasta / n);
            EXPECT_TRUE(contem(l, ", que foi gerado") && !contem(l, "erro: ")) << n << "\n" << l;
            continue;
        }
        r.push_back(n);
    }
    return r;
}

void alteraBanco(const fs::path& original, const fs::path& banco, const std::string& sql)
{
    // The copy comes before the opening, so each call starts from the original and changes of
    // earlier calls don't add up.
    fs::copy_file(original, banco, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(banco.c_str(), &db), SQLITE_OK);
    // the schema's text collation and the suite's functions, as the program's engine has them
    EXPECT_EQ(db::RegistraFuncoesSqlite(db), SQLITE_OK);
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    sqlite3_free(erro);
    // SQLite counts only the last INSERT, UPDATE or DELETE completed, so with several statements
    // in `sql` it is the last of these that must change a row.
    EXPECT_GT(sqlite3_changes(db), 0);
    sqlite3_close(db);
}

// Asks the program's own CaminhoArquivoSped for the path and keeps the last part, so the naming
// rule isn't repeated here. The period is fixed, and only group, branch and the export flag vary.
std::string nomeSped(const std::string& grupo, int16_t filial, bool exportacao)
{
    fiscal::ContextoGeracao g;
    g.mNomeGrupoEconomico = grupo;
    g.mFilialAtual = filial;
    g.mGeraExportacao = exportacao ? 1 : 0;
    fiscal::OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    return MapeiaCaminhoWindows(fiscal::CaminhoArquivoSped(g, o)).filename().string();
}

} // namespace ambrel::teste
