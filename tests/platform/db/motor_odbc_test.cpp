// The ODBC engine, driven through the SQLite ODBC driver on a database file of the test's own:
// connecting, typed fetch, affected rows, commit and rollback, and the provider-error list.
#include "platform/db/conexao.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

using namespace ambrel;
using namespace ambrel::db;
namespace fs = std::filesystem;

namespace {

const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class MotorOdbcTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!fs::exists(kDriver)) GTEST_SKIP() << "driver ODBC do SQLite ausente: " << kDriver;
        auto nome = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        pasta = fs::temp_directory_path() / ("ambrel_odbc_" + std::to_string(getpid()) + "_" + nome);
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        con.abreOdbc(stringConexao(pasta / "odbc.db"));
    }
    void TearDown() override
    {
        con.fecha();
        fs::remove_all(pasta);
    }
    static std::string stringConexao(const fs::path& arquivo)
    {
        return std::string("DRIVER=") + kDriver + ";Database=" + arquivo.string();
    }

    fs::path pasta;
    Conexao con;
};

} // namespace

TEST_F(MotorOdbcTest, FetchesEachColumnByItsType)
{
    EXPECT_EQ(con.nomeMotor(), "odbc");
    con.executa("CREATE TABLE T (I INTEGER, R REAL, TX VARCHAR(20), D DATE, DT TIMESTAMP)");
    EXPECT_EQ(con.executa("INSERT INTO T VALUES (1, 0.1, 'ação', '2024-02-29', '2024-02-29 13:45:10')"), 1);
    EXPECT_EQ(con.executa("INSERT INTO T VALUES (2, 0.2, NULL, NULL, NULL)"), 1);

    Recordset rs = con.consulta("SELECT I, R, TX, D, DT FROM T ORDER BY I");
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs["I"].tipo(), TipoCampo::Inteiro);
    EXPECT_EQ(rs["I"].valor(), Valor(1));
    EXPECT_EQ(rs["R"].tipo(), TipoCampo::Decimal);
    EXPECT_EQ(rs["R"].valor(), Valor(*Decimal::deTexto("0.1")));
    EXPECT_EQ(rs["TX"].texto(), "ação");
    EXPECT_EQ(rs["D"].tipo(), TipoCampo::DataHora);
    EXPECT_EQ(rs["D"].valor(), Valor(DataHora{2024, 2, 29}));
    EXPECT_EQ(rs["DT"].valor(), Valor(DataHora{2024, 2, 29, 13, 45, 10}));
    rs.moveNext();
    EXPECT_TRUE(rs["TX"].nulo());
    EXPECT_TRUE(rs["D"].nulo());
    EXPECT_EQ(rs["R"].decimal(), *Decimal::deTexto("0.2"));

    Recordset vazio = con.consulta("SELECT I, TX FROM T WHERE I > 9");
    EXPECT_TRUE(vazio.eof());
    EXPECT_EQ(vazio.numCampos(), 2u);
    EXPECT_EQ(vazio.definicao(1).nome, "TX");

    // A column of the table is declared nullable (this driver describes every column so); a computed
    // one has no declaration.
    Recordset calc = con.consulta("SELECT R, R + 1 AS CALC, SUM(I) AS S FROM T GROUP BY R");
    EXPECT_EQ(calc["R"].anulavel(), Anulavel::Sim);
    EXPECT_EQ(calc["CALC"].anulavel(), Anulavel::Desconhecida);
    EXPECT_EQ(calc["S"].anulavel(), Anulavel::Desconhecida);

    EXPECT_EQ(con.executa("UPDATE T SET TX = 'x'"), 2);
    EXPECT_EQ(con.executa("UPDATE T SET TX = 'y' WHERE I > 9"), 0);
    EXPECT_EQ(con.executa("DELETE FROM T WHERE I = 1"), 1);
}

TEST_F(MotorOdbcTest, CommitsAndRollsBack)
{
    con.executa("CREATE TABLE T (A INTEGER)");
    auto conta = [&] { return con.consulta("SELECT COUNT(*) AS N FROM T")["N"].inteiro(); };
    con.iniciaTransacao();
    con.executa("INSERT INTO T VALUES (1)");
    con.desfaz();
    EXPECT_EQ(conta(), 0);
    con.iniciaTransacao();
    con.executa("INSERT INTO T VALUES (1)");
    con.executa("INSERT INTO T VALUES (2)");
    con.confirma();
    EXPECT_EQ(conta(), 2);
    con.executa("INSERT INTO T VALUES (3)"); // autocommit again after the transaction
    con.fecha();
    con.abreOdbc(stringConexao(pasta / "odbc.db"));
    EXPECT_EQ(conta(), 3);
}

TEST_F(MotorOdbcTest, GivesTheProviderErrorList)
{
    try {
        con.executa("SELECT * FROM NAO_EXISTE");
        FAIL();
    } catch (const ErroBanco& e) {
        ASSERT_FALSE(e.erros().empty());
        EXPECT_EQ(e.erros()[0].estadoSql.size(), 5u);
        EXPECT_NE(e.descricao().find("NAO_EXISTE"), std::string::npos);
        EXPECT_EQ(e.numero(), e.erros()[0].numero);
        EXPECT_EQ(con.errosProvedor().size(), e.erros().size());
    }
    con.executa("SELECT 1");
    EXPECT_TRUE(con.errosProvedor().empty());

    Conexao outra;
    try {
        outra.abreOdbc("DRIVER=/nao/existe/driver.so;Database=x.db");
        FAIL();
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.numero(), kErroFalhaGeral);
        EXPECT_FALSE(e.erros().empty());
    }
    EXPECT_EQ(outra.estado(), EstadoConexao::Fechada);
}

// The reader fetches row by row: a driver error on a later row comes from the step that reaches it,
// and a reader left open when the connection closes is harmless.
TEST_F(MotorOdbcTest, ReaderFetchesOneRowAtATime)
{
    con.executa("CREATE TABLE T (I INTEGER, TX VARCHAR(20))");
    con.executa("INSERT INTO T VALUES (1, 'um')");
    con.executa("INSERT INTO T VALUES (2, 'dois')");
    Leitor rs = con.leitor("SELECT I, TX FROM T ORDER BY I");
    ASSERT_TRUE(rs.aberto());
    EXPECT_EQ(rs["I"].valor(), Valor(1));
    EXPECT_EQ(rs["tx"].texto(), "um");
    rs.moveNext();
    EXPECT_EQ(rs["TX"].texto(), "dois");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());

    Leitor nada = con.leitor("INSERT INTO T VALUES (3, 'três')");
    EXPECT_FALSE(nada.aberto());

    Leitor aberto = con.leitor("SELECT I FROM T ORDER BY I");
    EXPECT_EQ(aberto["I"].inteiro(), 1);
    con.fecha();
    EXPECT_THROW(aberto.moveNext(), ErroBanco);
}

// The counted reader knows its rows before the walk from a count sent ahead of it, so the
// connection never takes a statement while the reader's rows are pending (the rule is on for the
// test run); a statement that cannot be a derived table is walked without a count.
TEST_F(MotorOdbcTest, CountedReaderCountsBeforeItOpens)
{
    con.executa("CREATE TABLE T (I INTEGER, TX VARCHAR(20))");
    con.executa("INSERT INTO T VALUES (1, 'um'), (2, 'dois'), (3, 'três')");
    const std::pair<const char*, std::optional<long long>> casos[] = {
        {"SELECT I, TX FROM T ORDER BY I DESC", 3},
        {"SELECT I FROM T WHERE I > 1 UNION ALL SELECT I FROM T ORDER BY I", 5},
        {"SELECT I FROM T WHERE I > 9", 0},
        {"PRAGMA table_info(T)", std::nullopt},
    };
    for (auto [sql, total] : casos) {
        Leitor rs(con.cursor(sql, true));
        EXPECT_EQ(rs.totalLinhas(), total) << sql;
        long long linhas = 0;
        for (; !rs.eof(); rs.moveNext())
            ++linhas;
        EXPECT_EQ(linhas, total.value_or(2)) << sql;
    }
    EXPECT_FALSE(Leitor(con.cursor("SELECT I FROM T", false)).totalLinhas());
}
