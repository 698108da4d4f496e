// The dialect check at the embedded engine's door: what only SQLite has is refused with the
// construct and the statement named, and the T-SQL the program writes goes through and runs.
#include "data/conexao.h"
#include "platform/db/conexao.h"
#include "platform/db/tsql.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::db;

namespace {

// Each test gets a fresh SQLite file in its own temporary folder, opened through the connection
// class whose check is under test. Columns named DATE, TOTAL and LIMIT share their names with
// SQLite functions or keywords, so the tests can tell a plain name from a construct. The tests
// lean on the two seeded rows, so a change to their values means recalculating the expected
// results further down.
class VerificacaoTsql : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so with the check off the
        // run stops here instead of reporting every refusal case as broken.
        ASSERT_TRUE(VerificacaoTsqlLigada()) << "the test run has the check on";
        con.abreSqlite(raiz.caminho() / "dialeto.db", true);
        // The exemption lasts as long as this object: it ends when SetUp returns, so the test
        // bodies run with the check on again.
        SemVerificacaoTsql esquema; // the test's own table, in SQLite's SQL
        con.executa("CREATE TABLE T (ID INTEGER, NOME TEXT, DATE TEXT, TOTAL REAL, [LIMIT] INTEGER, "
                    "DT_CAD TEXT)");
        con.executa("INSERT INTO T VALUES (1, 'Ana', '2024-05-10', 10.5, 3, '2024-05-10 08:00:00')");
        // The NULLs give ISNULL something to replace, and the whole-number TOTAL keeps sums easy
        // to follow: 10.5 + 2 = 12.5 over both rows, and TOTAL + ID = 2 + 2 = 4 on this one.
        con.executa("INSERT INTO T VALUES (2, NULL, NULL, 2, 4, NULL)");
    }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, while the folder holding its file still exists.
    teste::PastaTemporaria raiz;
    Conexao con;
};

TEST_F(VerificacaoTsql, RefusesWhatOnlySqliteHasNamingConstructAndStatement)
{
    // Each statement is paired with the exact name the check must report. Lower case and a space
    // before the parenthesis still count as a call, and TOTAL(TOTAL) is refused for the function,
    // not for the column.
    const struct {
        const char* sql;
        const char* construcao;
    } casos[] = {
        {"SELECT IFNULL(NOME, '') FROM T", "IFNULL()"},
        {"SELECT ifnull (NOME, '') FROM T", "IFNULL()"},
        {"SELECT SUBSTR(NOME, 1, 2) FROM T", "SUBSTR()"},
        {"SELECT ID FROM T WHERE INSTR(NOME, 'a') > 0", "INSTR()"},
        {"SELECT GROUP_CONCAT(NOME) FROM T", "GROUP_CONCAT()"},
        {"SELECT STRFTIME('%Y', DT_CAD) FROM T", "STRFTIME()"},
        {"SELECT JULIANDAY(DT_CAD) FROM T", "JULIANDAY()"},
        {"SELECT DATE(DT_CAD) FROM T", "DATE()"},
        {"SELECT DATETIME('now')", "DATETIME()"},
        {"SELECT PRINTF('%05d', ID) FROM T", "PRINTF()"},
        {"SELECT TOTAL(TOTAL) FROM T", "TOTAL()"},
        {"SELECT LENGTH(NOME) FROM T", "LENGTH()"},
        {"SELECT ID FROM T ORDER BY ID LIMIT 1", "LIMIT"},
        {"SELECT ID FROM T WHERE (SELECT COUNT(*) FROM T) > 0 LIMIT 1 OFFSET 1", "LIMIT"},
        {"UPDATE T SET ID = 1 WHERE TRUE", "TRUE"},
        {"SELECT ID FROM T WHERE FALSE", "FALSE"},
        {"INSERT OR REPLACE INTO T (ID) VALUES (1)", "INSERT OR REPLACE"},
        {"INSERT OR IGNORE INTO T (ID) VALUES (1)", "INSERT OR IGNORE"},
        {"REPLACE INTO T (ID) VALUES (1)", "REPLACE INTO"},
        {"INSERT INTO T (ID) VALUES (1) ON CONFLICT (ID) DO NOTHING", "ON CONFLICT"},
        {"DELETE FROM T WHERE ID = 1 RETURNING ID", "RETURNING"},
        {"PRAGMA table_info(T)", "PRAGMA"},
        {"CREATE TABLE #X (ID INTEGER PRIMARY KEY AUTOINCREMENT)", "AUTOINCREMENT"},
        {"SELECT ID FROM T WHERE NOME GLOB 'A*'", "GLOB"},
        {"SELECT ID FROM T WHERE ID == 1", "operador =="},
        {"SELECT `ID` FROM T", "nome entre crases"},
        // forms SQL Server does not take, though SQLite runs them
        {"SELECT TOP 1 DISTINCT NOME FROM T", "TOP n DISTINCT"},
        {"Select top (1) distinct NOME FROM T", "TOP n DISTINCT"},
        {"SELECT ROUND(TOTAL) FROM T", "ROUND() com um argumento"},
        {"SELECT SUBSTRING(NOME, 2) FROM T", "SUBSTRING() com dois argumentos"},
        {"SELECT MAX(ID, 3) FROM T", "MAX() com vários argumentos"},
        {"SELECT MIN(ID, (SELECT MAX(ID) FROM T), 0) FROM T", "MIN() com vários argumentos"},
        {"CREATE TABLE IF NOT EXISTS #X (ID INTEGER)", "CREATE TABLE IF NOT EXISTS"},
        {"SELECT CAST(NOME AS BLOB) FROM T", "CAST(... AS BLOB)"},
        {"SELECT NOME || 'x' FROM T", "operador || no dialeto do SQL Server"},
        // one SQLite-only construct in a batch of T-SQL is enough
        {"UPDATE T SET ID = ID; SELECT ISNULL(NOME, '') FROM T WHERE SUBSTR(NOME, 1, 1) = 'A'", "SUBSTR()"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // A plain try block is used because the message text is needed afterwards. ADD_FAILURE is
        // not fatal, so the remaining cases still run.
        try {
            con.executa(c.sql);
            ADD_FAILURE() << "not refused";
        } catch (const ErroBanco& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(std::string("que o SQL Server não aceita: ") + c.construcao), std::string::npos)
                << msg;
            EXPECT_NE(msg.find(c.sql), std::string::npos) << msg;
        }
        // The check has to hold on every way into the engine used here, not just executa, so the
        // query and reader calls must refuse the same text.
        EXPECT_THROW(con.consulta(c.sql), ErroBanco);
        EXPECT_THROW(con.leitor(c.sql), ErroBanco);
        // Exact equality is stricter than the substring search on the message, which would also
        // accept a longer name that merely starts with the expected one.
        EXPECT_EQ(ConstrucaoSoDoSqlite(c.sql), c.construcao);
    }
    // Had the DELETE case run, it would have removed the rows with ID 1 and left a count of 1.
    EXPECT_EQ(con.consulta("SELECT COUNT(*) AS N FROM T")["N"].inteiro(), 2) << "nothing ran";
}

TEST_F(VerificacaoTsql, LetsThroughTsqlAndNamesThatLookLikeSqlitesWords)
{
    // Results are compared as text. For example, ROUND(10.5, 0) must read "11", and CHARINDEX
    // finds the 'n' of 'Ana' at position 2, counting from 1. In the case with a line comment, the
    // \n ends the comment, so the WHERE after it still applies.
    const struct {
        const char* sql;
        const char* primeira; // first column of the first row
    } casos[] = {
        {"SELECT ISNULL(NOME, '') AS V FROM T WHERE ID = 2", ""},
        {"SELECT TOP 1 ID FROM T ORDER BY ID DESC", "2"},
        {"SELECT CONVERT(VARCHAR, DT_CAD, 103) FROM T WHERE ID = 1", "10/05/2024"},
        {"SELECT SUBSTRING(NOME, 1, 2) FROM T WHERE ID = 1", "An"},
        {"SELECT CHARINDEX('n', NOME) FROM T WHERE ID = 1", "2"},
        {"SELECT LEN(NOME) FROM T WHERE ID = 1", "3"},
        {"SELECT ID + 1 FROM T WHERE ID = 1", "2"},
        {"SELECT TOTAL + ID FROM T WHERE ID = 2", "4"},
        {"SELECT N'texto' FROM T WHERE ID = 1", "texto"},
        // texts, comments, brackets and qualified names are not constructs
        {"SELECT 'IFNULL(a, b) LIMIT 1 TRUE' FROM T WHERE ID = 1", "IFNULL(a, b) LIMIT 1 TRUE"},
        {"SELECT ID /* LIMIT 1, SUBSTR(x) */ FROM T -- ORDER BY ID LIMIT 1\n WHERE ID = 1", "1"},
        {"SELECT [LIMIT] FROM T WHERE ID = 1", "3"},
        {"SELECT T.[DATE] FROM T WHERE ID = 1", "2024-05-10"},
        {"SELECT DATE FROM T WHERE ID = 1", "2024-05-10"},
        {"SELECT T.TOTAL FROM T WHERE ID = 1", "10.5"},
        {"SELECT SUM(TOTAL) AS TOTAL FROM T", "12.5"},
        {"SELECT \"TOTAL\" FROM T WHERE ID = 1", "10.5"},
        {"SELECT COUNT(*) FROM T WHERE DT_CAD >= '2024-01-01' AND DATEDIFF(DAY, DT_CAD, '2024-05-11') = 1", "1"},
        {"SELECT ID FROM T WHERE NOME LIKE 'replace into%' OR ID = 1", "1"},
        {"SELECT DISTINCT TOP 1 NOME FROM T WHERE ID = 1", "Ana"},
        {"SELECT TOP 1 ROUND(TOTAL, 0) FROM T WHERE ID = 1", "11"},
        {"SELECT SUBSTRING(NOME, 2, 2) FROM T WHERE ID = 1", "na"},
        {"SELECT MAX(ID) FROM T", "2"},
        {"SELECT MIN(ISNULL(NOME, 'Z')) FROM T", "Ana"},
        {"SELECT CAST(ID AS VARCHAR(5)) FROM T WHERE ID = 1", "1"},
        {"SELECT 'a||b' FROM T WHERE ID = 1", "a||b"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // An empty string means no SQLite-only construct was found. The query is then run as well,
        // since passing the check does not prove that the engine accepts the statement.
        EXPECT_EQ(ConstrucaoSoDoSqlite(c.sql), "");
        Recordset rs = con.consulta(c.sql);
        // Fatal on purpose: without a row there is no first field to read.
        ASSERT_FALSE(rs.eof());
        // The field is read by position because many of these expressions have no alias.
        EXPECT_EQ(rs.campo(size_t{0}).valor().texto(), c.primeira);
    }
    // #temp tables, their DDL types and a transaction inside a batch
    con.executa("CREATE TABLE #TOTAIS (DATE DATETIME, TOTAL MONEY, NOME VARCHAR(20))");
    // Three statements in one batch with no semicolons between them. DATE and TOTAL in the column
    // list must be taken as names although they sit next to parentheses and commas.
    con.executa("BEGIN TRAN INSERT INTO #TOTAIS (DATE, TOTAL, NOME) SELECT DT_CAD, TOTAL, NOME FROM T "
                "WHERE ID = 1 COMMIT");
    EXPECT_EQ(con.consulta("SELECT TOP 1 NOME FROM #TOTAIS")["NOME"].texto(), "Ana");
    // The DROP must report 0 rows, even though the earlier insert on this connection wrote one.
    EXPECT_EQ(con.executa("IF OBJECT_ID('tempdb..#TOTAIS') IS NOT NULL DROP TABLE #TOTAIS"), 0);
}

// "||" joins texts on the embedded profile only: the data layer's dialect decides.
TEST_F(VerificacaoTsql, DoublePipeOnlyUnderTheEmbeddedProfilesDialect)
{
    std::string operador = "||";
    // The dialect keeps the address, not a copy: the later changes to operador take effect without
    // registering it again.
    DefineOperadorConcatDialeto(&operador);
    EXPECT_EQ(con.consulta("SELECT NOME || 'x' AS V FROM T WHERE ID = 1")["V"].texto(), "Anax");
    operador = "+";
    EXPECT_EQ(ConstrucaoSoDoSqlite("SELECT NOME || 'x' FROM T"), "operador || no dialeto do SQL Server");
    operador.clear(); // no profile opened yet: the program builds with "+"
    EXPECT_THROW(con.consulta("SELECT NOME || 'x' FROM T"), ErroBanco);
    // With no operator registered at all, the result is the same as with an empty one: "||" is
    // refused.
    DefineOperadorConcatDialeto(nullptr);
    EXPECT_THROW(con.consulta("SELECT NOME || 'x' FROM T"), ErroBanco);
    // Points the dialect back at the global operator before the local string goes out of scope,
    // otherwise later tests would read through a dangling pointer. The checks above are EXPECT, so
    // a failed comparison still reaches this line.
    DefineOperadorConcatDialeto(&gOperadorConcat);
}

// Uses no fixture, so the switch can be observed before, during and after the guard's lifetime.
TEST(VerificacaoTsqlDesligada, TheSwitchAndItsGuard)
{
    ASSERT_TRUE(VerificacaoTsqlLigada());
    {
        SemVerificacaoTsql fixture;
        EXPECT_FALSE(VerificacaoTsqlLigada());
        teste::PastaTemporaria raiz;
        Conexao con;
        con.abreSqlite(raiz.caminho() / "x.db", true);
        // IFNULL is refused in the first test; under the guard it reaches SQLite, which replaces
        // the NULL with 7.
        EXPECT_EQ(con.consulta("SELECT IFNULL(NULL, 7) AS V")["V"].inteiro(), 7);
    }
    // The guard's destructor ran at the closing brace and must have restored the check, or later
    // tests would run without it.
    EXPECT_TRUE(VerificacaoTsqlLigada());
}

} // namespace
