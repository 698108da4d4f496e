// Every statement a month's grouped file sends over a list of branches seeks the period in the tables
// that grow with the history, whatever the list's length: the SPED file and the DF book of the demo's
// branches 1 and 2 grouped by CNPJ, with branches of the same CNPJ added until the file holds 2, 3, 4, 8
// or 40 branches, and branch 1 alone, each statement planned by the embedded engine as it is sent. The
// engine keeps no statistics: a list of two or more branches in one statement draws it to the table's
// key, every row the branches ever had.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "data/consultas.h"
#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/plano_consulta.h"
#include "support/tela_teste_livro.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

// The tables whose rows grow with the history: the sales, their items, views and coupon headers, the
// entries and outputs and their items, views and DAR rows, the reductions Z and their rates, the GIA's
// analysis (not the invoices' series, a register).
bool daHistoria(const std::string& tabela)
{
    if (tabela == "EST_NF_SERIE") return false;
    for (const char* prefixo : {"PDV_VD", "V_PDV_VD", "EST_NF_", "V_EST_NF_", "V_SPED_EST_NF_",
                                "V_SPED_PDV_VD", "PDV_MAPA_RESUMO", "V_MAPARESUMO", "V_EST_ANALISE_CFOP"})
        if (tabela.rfind(prefixo, 0) == 0) return true;
    return false;
}

struct Indice {
    std::string tabela;
    bool parcial = false; // holds only the rows of its condition (the rows no period holds, ...)
};

// The table of each index of the schema and of the run's temporary tables.
std::map<std::string, Indice> indicesDoBanco()
{
    std::map<std::string, Indice> r;
    for (const char* mestre : {"sqlite_master", "sqlite_temp_master"})
        for (db::Recordset rs = AbreConsulta(
                 std::string("SELECT name, tbl_name, sql FROM ") + mestre + " WHERE type = 'index'", true);
             !rs.eof(); rs.moveNext())
            r[rs["name"].texto()] = {rs["tbl_name"].texto(),
                                     rs["sql"].textoOu("").find(" WHERE ") != std::string::npos};
    return r;
}

// Statements whose reading of a branch's whole table is their own rule, not the list's: the checks of
// the rows whose date is no date wherever they are (the SAT links' day; the entry staging's items without
// a readable entry date), which read every row of the branch at any length.
bool leituraDaFilialPorRegra(const std::string& sql)
{
    return sql.find("THEN 'DT_VENDA' END AS COLUNA_LIDA FROM PDV_VD_VINC_SAT") != std::string::npos ||
           (sql.find("FROM EST_NF_ENT_IT_SPED") != std::string::npos &&
            sql.find("ISDATE(DT_ENT_SAI) = 0") != std::string::npos);
}

// The steps of a statement's plan that read a table of the history by company and branch alone (its key
// or an index walked without the period) or whole; "" when none. A step bound to a NULL company or branch
// (the check of the rows without them) reads those rows alone.
std::string leituraSemPeriodo(const teste::PlanoExecutado& p, const std::map<std::string, Indice>& indices)
{
    if (leituraDaFilialPorRegra(p.sql)) return "";
    const bool chaveNula = p.sql.find("CD_EMP IS NULL") != std::string::npos &&
                           p.sql.find("CD_FILIAL IS NULL") != std::string::npos;
    std::set<std::string> materializadas;
    for (const std::string& passo : p.passos)
        for (const std::string prefixo : {"MATERIALIZE ", "CO-ROUTINE "})
            if (passo.rfind(prefixo, 0) == 0) materializadas.insert(passo.substr(prefixo.size()));
    // the tables the statement names under an alias
    std::map<std::string, std::string> apelidos;
    static const std::regex fonte(
        R"re((?:FROM|JOIN)\s+"?#?([A-Za-z_][A-Za-z0-9_.]*)"?\s+(?:AS\s+)?([A-Za-z_][A-Za-z0-9_]*))re",
        std::regex::icase);
    for (std::sregex_iterator i(p.sql.begin(), p.sql.end(), fonte), fim; i != fim; ++i)
        apelidos[(*i)[2]] = (*i)[1];
    static const std::regex passo(
        R"(^(SCAN|SEARCH) (\S+)(?: USING (?:COVERING )?(INDEX (\S+)|INTEGER PRIMARY KEY))?(?: \((.*)\))?)");
    static const std::regex coluna(R"(([A-Za-z_][A-Za-z0-9_]*)[=<>])");
    std::string r;
    for (const std::string& s : p.passos) {
        if (s.rfind("NOT PLANNED", 0) == 0) {
            r += "\n  " + s;
            continue;
        }
        std::smatch m;
        if (!std::regex_search(s, m, passo) || materializadas.count(m[2])) continue;
        // a row sought by its integer key
        if (m[3] == "INTEGER PRIMARY KEY") continue;
        const std::string indice = m[4];
        std::string tabela = m[2];
        const auto i = indices.find(indice);
        if (i != indices.end())
            tabela = i->second.tabela;
        else if (apelidos.count(tabela) && !daHistoria(tabela))
            tabela = apelidos[tabela];
        if (!daHistoria(tabela)) continue;
        if (m[1] == "SCAN") {
            r += "\n  " + s;
            continue;
        }
        // an index of some rows only (those no period holds, the outputs no register declares)
        if (i != indices.end() && i->second.parcial) continue;
        if (chaveNula) continue;
        const std::string busca = m[5];
        bool outra = false;
        for (std::sregex_iterator c(busca.begin(), busca.end(), coluna), fim; c != fim; ++c)
            outra = outra || ((*c)[1] != "CD_EMP" && (*c)[1] != "CD_FILIAL");
        if (!outra) r += "\n  " + s;
    }
    return r;
}

// The branches of a file of `n` (1: branch 1 alone; more: 1 and 2 grouped by CNPJ with branches 51, 52
// ... of the same CNPJ and state), and the demo made so.
std::string filiaisDoArquivo(int n)
{
    std::string sql = "UPDATE PRC_FILIAL SET CGC = '11.222.333/0001-81' WHERE CD_EMP = 1 AND CD_FILIAL = 2;";
    if (n > 1)
        sql +=
            "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'USA_AGRUPAMENTO_FILIAL', '1');";
    for (int f = 51; f < 51 + n - 2; ++f)
        sql += "CREATE TEMP TABLE F AS SELECT * FROM PRC_FILIAL WHERE CD_EMP = 1 AND CD_FILIAL = 2;"
               "UPDATE F SET CD_FILIAL = " +
               std::to_string(f) +
               ";INSERT INTO PRC_FILIAL SELECT * FROM F;DROP TABLE F;"
               // its person row, which gives a grouped file's representative branch its UF
               "CREATE TEMP TABLE P AS SELECT * FROM V_GLB_PESSOA WHERE CD_PESSOA = 2 AND DEST_ORIG = 2;"
               "UPDATE P SET CD_PESSOA = " +
               std::to_string(f) + ";INSERT INTO V_GLB_PESSOA SELECT * FROM P;DROP TABLE P;";
    return sql;
}

// Each statement of the month's file (the SPED file or the DF book of March 2025) that lists branches,
// for files of 1, 2, 3, 4, 8 and 40 branches, that reads a table of the history without the period:
// the file's length, the statement and the steps.
std::string statementsWithoutThePeriod(bool livro)
{
    std::string falhas;
    for (int n : {1, 2, 3, 4, 8, 40}) {
        teste::BancoTeste banco(teste::sqlDemo() + ";" + filiaisDoArquivo(n));
        teste::UIRoteirizada ui;
        gCodEmpresa = 1;
        ContextoGeracao g;
        g.mNomeGrupoEconomico = "GRUPO";
        OpcoesGeracao o;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
        o.OPT_SPED = !livro;
        o.OPT_LIVRO = livro;
        o.LST_GRP_ECON = {1};
        teste::TelaRegistro tela;
        bool gerado = false;
        const std::vector<teste::PlanoExecutado> planos = teste::planosExecutados(
            [&] {
                gerado =
                    GeraArquivos(g, o, n == 1 ? std::vector<int16_t>{1} : std::vector<int16_t>{1, 2}, tela);
            },
            [](const std::string& sql) { return sql.find("CD_FILIAL IN (") != std::string::npos; });
        EXPECT_TRUE(gerado) << n << " branches: " << (tela.status.empty() ? "" : tela.status.back());
        EXPECT_FALSE(planos.empty());
        const std::map<std::string, Indice> indices = indicesDoBanco();
        for (const teste::PlanoExecutado& p : planos)
            if (const std::string passos = leituraSemPeriodo(p, indices); !passos.empty())
                falhas += "\n" + std::to_string(n) + " branches: " + p.sql + passos;
    }
    return falhas;
}

} // namespace

TEST(PlanosFiliais, TheGroupedSpedFilesStatementsOverTheBranchesSeekThePeriodAtEveryLength)
{
    const std::string falhas = statementsWithoutThePeriod(false);
    EXPECT_EQ(falhas, "");
}

// The DF book's own statements (src/taxfiles/livro) are planned apart, so that its part is told from the
// SPED file's.
TEST(PlanosFiliais, TheGroupedDfBooksStatementsOverTheBranchesSeekThePeriodAtEveryLength)
{
    const std::string falhas = statementsWithoutThePeriod(true);
    EXPECT_EQ(falhas, "");
}
