// Test support: the second company.
#include "support/segunda_empresa.h"

#include "platform/db/sqlite_funcoes.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace ambrel::teste {

namespace fs = std::filesystem;

namespace {

struct Coluna {
    std::string nome, tipo;
    int chave = 0; // position in the primary key, 0 outside it
};

std::vector<std::string> textos(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> r;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return r;
}

std::vector<Coluna> colunas(sqlite3* db, const std::string& tabela)
{
    std::vector<Coluna> r;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("PRAGMA table_info(" + tabela + ")").c_str(), -1, &st, nullptr),
              SQLITE_OK);
    // In a table_info row, field 1 is the column's name, 2 its declared type and 5 its place in
    // the primary key.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        r.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_int(st, 5)});
    sqlite3_finalize(st);
    return r;
}

bool comeca(const std::string& s, const char* inicio)
{
    return s.rfind(inicio, 0) == 0;
}

// The copy of a table's company-1 rows as company 2's; empty when its key cannot hold them.
std::string copia(const std::string& tabela, const std::vector<Coluna>& cols)
{
    std::vector<const Coluna*> chave;
    bool chaveComEmpresa = false;
    for (const Coluna& c : cols)
        if (c.chave > 0) {
            chave.push_back(&c);
            chaveComEmpresa = chaveComEmpresa || c.nome == "CD_EMP";
        }
    // A key without CD_EMP has to change value, or the copied rows would collide with the
    // originals; a table with no primary key needs no shift.
    const bool chavePropria = !chave.empty() && !chaveComEmpresa;
    if (chavePropria && (chave.size() != 1 || chave.front()->tipo != "INTEGER")) return "";
    std::string nomes, valores;
    for (const Coluna& c : cols) {
        // Each v is an SQL expression evaluated per row, the bare column name by default: a key of
        // 5 becomes 100005, an amount of 10.0 becomes 30.0, and a NULL stays NULL through the
        // arithmetic and the concatenation.
        std::string v = c.nome;
        if (c.nome == "CD_EMP")
            v = "2";
        else if (chavePropria && c.chave > 0)
            v = c.nome + " + 100000";
        else if (c.tipo == "REAL")
            v = c.nome + " * 3";
        else if (c.tipo == "TEXT" &&
                 (comeca(c.nome, "RZ_") || comeca(c.nome, "NM_") || comeca(c.nome, "DS_")))
            v = c.nome + " || ' DOIS'";
        nomes += (nomes.empty() ? "" : ", ") + c.nome;
        valores += (valores.empty() ? "" : ", ") + v;
    }
    return "INSERT INTO " + tabela + " (" + nomes + ") SELECT " + valores + " FROM " + tabela +
           " WHERE CD_EMP = 1;\n";
}

} // namespace

void AcrescentaSegundaEmpresa(const fs::path& banco)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(banco.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(db::RegistraFuncoesSqlite(db), SQLITE_OK);
    std::vector<std::string> tabelas;
    for (const std::string& t : textos(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                           "LIKE 'sqlite_%' ORDER BY name")) {
        const std::vector<Coluna> cols = colunas(db, t);
        for (const Coluna& c : cols)
            if (c.nome == "CD_EMP") tabelas.push_back(t);
    }
    // One transaction makes the change whole or absent: sqlite3_exec stops at the first error, the
    // COMMIT is then not reached, and closing the connection rolls everything back.
    std::string sql = "BEGIN;\n";
    for (const std::string& t : tabelas)
        sql += copia(t, colunas(db, t));
    sql += leBytes(fs::path(AMBREL_TEST_DIR) / "fixtures/sped/segunda_empresa.sql");
    // company 1's rows behind company 2's: a scan meets company 2's first
    for (const std::string& t : tabelas)
        sql += "CREATE TEMP TABLE ATRAS AS SELECT * FROM " + t + " WHERE CD_EMP = 1; DELETE FROM " + t +
               " WHERE CD_EMP = 1; INSERT INTO " + t + " SELECT * FROM ATRAS; DROP TABLE ATRAS;\n";
    sql += "COMMIT;";
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    sqlite3_free(erro);
    sqlite3_close(db);
}

} // namespace ambrel::teste
