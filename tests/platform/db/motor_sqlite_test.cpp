// The embedded SQLite engine behind a connection: type mapping, temporary tables, affected rows,
// transactions, time-out, errors, stored procedures (table and C++ bodies) and database creation.
// Statements are plain SQLite so that they run with or without the T-SQL translation.
#include "platform/db/conexao.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/resultados_pendentes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ambrel;
using namespace ambrel::db;
namespace fs = std::filesystem;

namespace {

Decimal dec(const char* s)
{
    return *Decimal::deTexto(s);
}

class MotorSqliteTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        auto nome = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        pasta = fs::temp_directory_path() / ("ambrel_db_" + std::to_string(getpid()) + "_" + nome);
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        arquivo = pasta / "teste.db";
        con.abreSqlite(arquivo, true);
        static_cast<MotorSqlite*>(con.motor())->executaNativo(kDdlProcedimentos);
    }
    void TearDown() override
    {
        con.fecha();
        fs::remove_all(pasta);
    }

    MotorSqlite& motor() { return dynamic_cast<MotorSqlite&>(*con.motor()); }

    static InstrucaoSql exec(std::string proc, std::vector<std::string> args, std::string destino = {})
    {
        InstrucaoSql i;
        i.tipo = destino.empty() ? InstrucaoSql::Tipo::Exec : InstrucaoSql::Tipo::InsertExec;
        i.procedimento = std::move(proc);
        i.argumentos = std::move(args);
        i.destino = std::move(destino);
        return i;
    }

    static int numeroErro(auto&& f)
    {
        try {
            f();
        } catch (const ErroSistema& e) {
            return e.numero();
        }
        return 0;
    }

    fs::path pasta, arquivo;
    Conexao con;
};

} // namespace

TEST_F(MotorSqliteTest, OpensOnlyAnExistingFileUnlessAskedToCreate)
{
    Conexao outra;
    EXPECT_EQ(outra.estado(), EstadoConexao::Fechada);
    try {
        outra.abreSqlite(pasta / "falta.db");
        FAIL();
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.numero(), kErroFalhaGeral);
        EXPECT_NE(e.descricao().find("falta.db"), std::string::npos);
        EXPECT_EQ(outra.errosProvedor().size(), 1u);
    }
    EXPECT_FALSE(fs::exists(pasta / "falta.db"));
    EXPECT_EQ(outra.estado(), EstadoConexao::Fechada);

    {
        std::ofstream(pasta / "lixo.db")
            << "isto não é um banco de dados, mas um texto qualquer bem comprido.....";
    }
    EXPECT_EQ(numeroErro([&] { outra.abreSqlite(pasta / "lixo.db"); }), kErroFalhaGeral);

    outra.abreSqlite(arquivo);
    EXPECT_EQ(outra.estado(), EstadoConexao::Aberta);
    EXPECT_EQ(outra.nomeMotor(), "sqlite");
    outra.fecha();
    EXPECT_EQ(numeroErro([&] { outra.executa("SELECT 1"); }), kErroConexaoFechada);
}

TEST_F(MotorSqliteTest, MapsDeclaredTypesToValueKinds)
{
    con.executa("CREATE TABLE T (I INTEGER, M MONEY, R REAL, N NUMERIC(15,2), TX VARCHAR(10), D DATE, "
                "DT DATETIME, B BLOB)");
    con.executa("INSERT INTO T VALUES (1, 0.1, 2.5, 3, 'abc', '2024-02-29', '2024-02-29 13:45:10', 0x00ff)");
    con.executa("INSERT INTO T VALUES (2, 0.2, NULL, 1.25, '007', '2024-03-01', NULL, NULL)");
    con.executa("INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, 'não é data', NULL, NULL)");

    Recordset rs = con.consulta("SELECT * FROM T ORDER BY I");
    struct Caso {
        const char* campo;
        TipoCampo tipo;
        Valor primeiro;
    } casos[] = {
        {"I", TipoCampo::Inteiro, Valor(1)},
        {"M", TipoCampo::Decimal, Valor(dec("0.1"))},
        {"R", TipoCampo::Decimal, Valor(dec("2.5"))},
        {"N", TipoCampo::Decimal, Valor(Decimal(3))},
        {"TX", TipoCampo::Texto, Valor("abc")},
        {"D", TipoCampo::DataHora, Valor(DataHora{2024, 2, 29})},
        {"DT", TipoCampo::DataHora, Valor(DataHora{2024, 2, 29, 13, 45, 10})},
        {"B", TipoCampo::Binario, Valor(Bytes{0x00, 0xff})},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(rs[c.campo].tipo(), c.tipo) << c.campo;
        EXPECT_EQ(rs[c.campo].valor(), c.primeiro) << c.campo;
    }
    rs.moveNext();
    EXPECT_EQ(rs["TX"].texto(), "007"); // a text column keeps leading zeros
    EXPECT_EQ(rs["N"].decimal(), dec("1.25"));
    EXPECT_TRUE(rs["R"].nulo());
    rs.moveNext();
    EXPECT_EQ(rs["D"].valor(), Valor("não é data")); // kept as stored; reading it as a date fails
    EXPECT_THROW(rs["D"].dataHora(), ErroSistema);

    // Money kept as binary doubles sums to the exact decimal.
    Recordset soma =
        con.consulta("SELECT SUM(M) AS S, COUNT(*) AS N, 'x' AS X, NULL AS Z, MAX(D) AS UD FROM T "
                     "WHERE D < 'n'");
    EXPECT_EQ(soma["S"].decimal(), dec("0.3"));
    EXPECT_EQ(soma["N"].valor(), Valor(2));
    EXPECT_EQ(soma["X"].tipo(), TipoCampo::Variante);
    EXPECT_TRUE(soma["Z"].nulo());
    EXPECT_EQ(soma["UD"].dataHora(), (DataHora{2024, 3, 1})); // a computed ISO date read as a date

    // An empty result still has its fields.
    Recordset vazio = con.consulta("SELECT I, TX AS Texto, D FROM T WHERE I > 99");
    EXPECT_TRUE(vazio.aberto());
    EXPECT_TRUE(vazio.eof());
    ASSERT_EQ(vazio.numCampos(), 3u);
    EXPECT_EQ(vazio.definicao(1).nome, "Texto");
    EXPECT_EQ(vazio.definicao(2).tipo, TipoCampo::DataHora);

    // A batch without a result set gives a closed record set.
    EXPECT_FALSE(con.consulta("UPDATE T SET I = I").aberto());
}

TEST_F(MotorSqliteTest, DescribesWhetherEachColumnIsDeclaredNullable)
{
    con.executa("CREATE TABLE T (K INTEGER NOT NULL, M MONEY NULL, R REAL DEFAULT 0, D DATE NOT NULL)");
    con.executa("CREATE VIEW V AS SELECT K AS CHAVE, M FROM T");
    con.executa("CREATE TEMP TABLE TMP (A MONEY NOT NULL, B MONEY NULL)");
    const char* sql = "SELECT T.K, T.M, T.R, T.D, V.CHAVE, V.M AS VM, TMP.A, TMP.B, T.M + 1 AS CALC, "
                      "SUM(T.M) AS S FROM T, V, TMP GROUP BY T.K, T.M, T.R, T.D, V.CHAVE, V.M, TMP.A, TMP.B";
    const std::pair<const char*, Anulavel> casos[] = {
        {"K", Anulavel::Nao},          {"M", Anulavel::Sim},     {"R", Anulavel::Sim},
        {"D", Anulavel::Nao},          {"CHAVE", Anulavel::Nao}, {"VM", Anulavel::Sim},
        {"A", Anulavel::Nao},          {"B", Anulavel::Sim},     {"CALC", Anulavel::Desconhecida},
        {"S", Anulavel::Desconhecida},
    };
    Recordset rs = con.consulta(sql); // empty: the declaration does not need a row
    Leitor l = con.leitor(sql);
    for (const auto& [campo, esperado] : casos) {
        EXPECT_EQ(rs[campo].anulavel(), esperado) << campo;
        EXPECT_EQ(l.definicao(*l.indiceCampo(campo)).anulavel, esperado) << campo;
    }
    EXPECT_EQ(rs.clone()["M"].anulavel(), Anulavel::Sim);
}

TEST_F(MotorSqliteTest, AMoneyValueBeyondTheRangeStopsItsReaderNamingTheField)
{
    con.executa("CREATE TABLE V (ID INTEGER, VL_DOC REAL, TX TEXT)");
    con.executa("INSERT INTO V VALUES (1, 1e300, '1e300'), (2, -2e28, 'x'), (3, 12.5, '12.5')");
    Recordset rs = con.consulta("SELECT ID, VL_DOC, TX FROM V ORDER BY ID");
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        try {
            rs["VL_DOC"].decimal();
            ADD_FAILURE() << "no error";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), 6);
            EXPECT_NE(e.descricao().find("(campo VL_DOC)"), std::string::npos) << e.descricao();
            EXPECT_NE(e.descricao().find("Estouro"), std::string::npos) << e.descricao();
        }
        EXPECT_THROW(rs["VL_DOC"].inteiro(), ErroSistema);
        rs.moveNext();
    }
    EXPECT_EQ(rs["VL_DOC"].decimal(), dec("12.5"));
    // a text beyond the range read as a number says so too
    rs.moveFirst();
    try {
        rs["TX"].decimal();
        ADD_FAILURE() << "no error";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), 6) << e.descricao();
    }
    // the engine's own arithmetic on it is an error of the statement
    EXPECT_THROW(con.consulta("SELECT SUM(VL_DOC) FROM V"), ErroBanco);
}

TEST_F(MotorSqliteTest, CountsAffectedRowsAndKeepsTemporaryTables)
{
    EXPECT_EQ(con.executa("CREATE TEMP TABLE X (A INTEGER, B TEXT)"), 0);
    EXPECT_EQ(con.executa("INSERT INTO X VALUES (1,'a'),(2,'b'),(3,'c')"), 3);
    EXPECT_EQ(con.executa("UPDATE X SET B = 'z' WHERE A >= 2"), 2);
    EXPECT_EQ(con.executa("UPDATE X SET B = 'z' WHERE A > 10"), 0);
    EXPECT_EQ(con.executa("CREATE TABLE Y (A INTEGER)"), 0); // DDL after DML does not repeat its count
    EXPECT_EQ(con.executa("SELECT * FROM X"), 0);
    EXPECT_EQ(con.executa("DELETE FROM X WHERE A = 1; INSERT INTO X VALUES (9,'n')"), 2);
    Recordset rs = con.consulta("SELECT COUNT(*) AS N FROM X WHERE B = 'z'");
    EXPECT_EQ(rs["N"].inteiro(), 2); // the temporary table lived across statements
}

TEST_F(MotorSqliteTest, NestedTransactionsBelongToTheOutermostCaller)
{
    con.executa("CREATE TABLE T (A INTEGER)");
    auto conta = [&] { return con.consulta("SELECT COUNT(*) AS N FROM T")["N"].inteiro(); };

    EXPECT_EQ(con.iniciaTransacao(), 1);
    con.executa("INSERT INTO T VALUES (1)");
    EXPECT_EQ(con.iniciaTransacao(), 2); // a helper's own begin/commit...
    con.executa("INSERT INTO T VALUES (2)");
    con.confirma();
    EXPECT_EQ(con.profundidadeTransacao(), 1);
    con.desfaz(); // ...does not end the caller's transaction
    EXPECT_EQ(conta(), 0);

    con.iniciaTransacao();
    con.executa("INSERT INTO T VALUES (1)");
    con.confirma();
    EXPECT_EQ(conta(), 1);

    // An inner rollback undoes everything, and what follows it until the outer end is undone too.
    con.iniciaTransacao();
    con.executa("INSERT INTO T VALUES (2)");
    con.iniciaTransacao();
    con.desfaz();
    con.executa("INSERT INTO T VALUES (3)");
    EXPECT_EQ(numeroErro([&] { con.confirma(); }), kErroTransacaoAbortada);
    EXPECT_EQ(con.profundidadeTransacao(), 0);
    EXPECT_EQ(conta(), 1);

    EXPECT_EQ(numeroErro([&] { con.desfaz(); }), kErroSemTransacao);
    EXPECT_EQ(numeroErro([&] { con.confirma(); }), kErroSemTransacao);

    // Closing with an open transaction undoes it.
    con.iniciaTransacao();
    con.executa("INSERT INTO T VALUES (4)");
    con.fecha();
    con.abreSqlite(arquivo);
    EXPECT_EQ(conta(), 1);
}

TEST_F(MotorSqliteTest, ReportsTheProviderErrorListAndClearsItOnTheNextStatement)
{
    con.executa("CREATE TABLE T (A INTEGER PRIMARY KEY)");
    con.executa("INSERT INTO T VALUES (1)");
    struct Caso {
        const char* sql;
        int numero;
        const char* estado;
    } casos[] = {
        {"SELECT 1 FROM", kErroComando, "42000"},
        {"SELECT * FROM NAO_EXISTE", kErroComando, "42000"},
        {"INSERT INTO T VALUES (1)", kErroIntegridade, "23000"},
    };
    for (const auto& c : casos) {
        try {
            con.executa(c.sql);
            ADD_FAILURE() << c.sql;
        } catch (const ErroBanco& e) {
            EXPECT_EQ(e.numero(), c.numero) << c.sql;
            ASSERT_EQ(e.erros().size(), 1u);
            EXPECT_EQ(e.erros()[0].estadoSql, c.estado) << c.sql;
            EXPECT_NE(e.erros()[0].nativo, 0) << c.sql;
            EXPECT_EQ(e.descricao(), e.erros()[0].descricao);
            EXPECT_FALSE(e.descricao().empty());
            ASSERT_EQ(con.errosProvedor().size(), 1u);
            EXPECT_EQ(con.errosProvedor()[0].descricao, e.descricao());
        }
    }
    con.executa("SELECT 1");
    EXPECT_TRUE(con.errosProvedor().empty());

    // A parameter nobody binds would read as NULL: it is an error naming it.
    try {
        con.consulta("SELECT A FROM T WHERE A = @CD_EMP");
        FAIL();
    } catch (const ErroBanco& e) {
        EXPECT_NE(e.descricao().find("@CD_EMP"), std::string::npos);
    }
}

TEST_F(MotorSqliteTest, HonoursTheCommandTimeOut)
{
    const char* longa =
        "WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C) SELECT MAX(N) FROM C";
    con.defineTempoLimite(1);
    EXPECT_EQ(con.tempoLimite(), 1);
    EXPECT_EQ(numeroErro([&] { con.consulta(longa); }), kErroTempoEsgotado);
    EXPECT_EQ(con.errosProvedor().at(0).estadoSql, "HYT00");
    con.defineTempoLimite(0);
    EXPECT_EQ(con.consulta("SELECT 1 AS N")["N"].inteiro(), 1); // the connection stays usable
}

TEST_F(MotorSqliteTest, RunsProceduresOfTheProcedureTable)
{
    con.executa("CREATE TABLE LOG (A INTEGER, B TEXT)");
    con.executa("INSERT INTO SYS_PROCEDIMENTOS VALUES ('P_SOMA', '@A, @B', 'SELECT @A + @B AS TOTAL')");
    con.executa("INSERT INTO SYS_PROCEDIMENTOS VALUES ('P_REGISTRA', '@a,@Texto', "
                "'INSERT INTO LOG VALUES (@A, @TEXTO); INSERT INTO LOG VALUES (@A + 1, @Texto); "
                "SELECT COUNT(*) AS N, MAX(B) AS B FROM LOG')");
    con.executa("INSERT INTO SYS_PROCEDIMENTOS VALUES ('P_NADA', '', 'DELETE FROM LOG WHERE A < 0')");

    auto r = motor().executaInstrucoes({exec("P_SOMA", {"2", "3.5"})});
    ASSERT_TRUE(r.recordset);
    EXPECT_EQ(r.recordset->campo("TOTAL").decimal(), dec("5.5"));

    // Parameters bind by position and are matched by name without regard to case; the last result
    // set is the procedure's.
    r = motor().executaInstrucoes({exec("p_registra", {"10", "'O''Brien'"})});
    ASSERT_TRUE(r.recordset);
    EXPECT_EQ(r.recordset->campo("N").inteiro(), 2);
    EXPECT_EQ(r.recordset->campo("B").texto(), "O'Brien");
    EXPECT_EQ(r.linhasAfetadas, 2);

    r = motor().executaInstrucoes({exec("P_NADA", {})});
    EXPECT_FALSE(r.recordset);

    try {
        motor().executaInstrucoes({exec("P_NAO_EXISTE", {"1"})});
        FAIL();
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.numero(), kErroComando);
        EXPECT_NE(e.descricao().find("P_NAO_EXISTE"), std::string::npos);
    }
    EXPECT_THROW(motor().executaInstrucoes({exec("P_SOMA", {"1"})}), ErroBanco); // too few arguments
}

TEST_F(MotorSqliteTest, RunsCppProceduresFirstAndInsertsProcedureRowsIntoATemporaryTable)
{
    con.executa("CREATE TABLE PG_CRED (CD_EMP INTEGER, CD_PG_CRED INTEGER)");
    con.executa("INSERT INTO PG_CRED VALUES (1, 7), (1, 41), (2, 99)");
    // The table's body would give another answer: the C++ body wins.
    con.executa(
        "INSERT INTO SYS_PROCEDIMENTOS VALUES ('P_SEQ_TESTE', '@E,@T,@C,@W', 'SELECT -1 AS RetValor')");
    std::vector<Valor> recebidos;
    RegistraProcedimentoNativo("P_SEQ_TESTE", [&](Conexao& c, const std::vector<Valor>& args) {
        recebidos = args;
        Recordset rs =
            c.consulta("SELECT COALESCE(MAX(CD_PG_CRED), 0) + 1 AS RetValor FROM PG_CRED WHERE CD_EMP = " +
                       std::to_string(args.at(0).inteiro()));
        return rs;
    });

    con.executa("CREATE TEMP TABLE \"#TmpRetornoSeq\" (RetValor BIGINT)");
    auto r =
        motor().executaInstrucoes({exec("P_SEQ_TESTE", {"1", "'PG_CRED'", "'CD_PG_CRED'", "'TIPO = >X>'"},
                                        "temp.\"#TmpRetornoSeq\"(RetValor)")});
    EXPECT_EQ(r.linhasAfetadas, 1);
    ASSERT_EQ(recebidos.size(), 4u);
    EXPECT_EQ(recebidos[3], Valor("TIPO = >X>"));

    Recordset rs = con.consulta("SELECT RetValor FROM temp.\"#TmpRetornoSeq\"");
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs["RetValor"].inteiro(), 42);

    // A procedure without rows inserts nothing.
    RegistraProcedimentoNativo("P_VAZIO_TESTE", [](Conexao& c, const std::vector<Valor>&) {
        return c.consulta("SELECT 1 AS RetValor WHERE 0");
    });
    r = motor().executaInstrucoes({exec("P_VAZIO_TESTE", {}, "temp.\"#TmpRetornoSeq\"")});
    EXPECT_EQ(r.linhasAfetadas, 0);
    RemoveProcedimentoNativo("P_SEQ_TESTE");
    RemoveProcedimentoNativo("P_VAZIO_TESTE");

    r = motor().executaInstrucoes({exec("P_SEQ_TESTE", {"1", "'a'", "'b'", "'c'"})});
    EXPECT_EQ(r.recordset->campo("RetValor").inteiro(), -1); // the table's body once the C++ one is gone
}

TEST_F(MotorSqliteTest, CreatesADatabaseFromScripts)
{
    {
        std::ofstream(pasta / "01_tabelas.sql") << "\xEF\xBB\xBF"
                                                   "CREATE TABLE PRC_EMP (CD_EMP INTEGER, NM_FANT TEXT);\r\n"
                                                   "go\r\n"
                                                   "INSERT INTO PRC_EMP VALUES (1, 'Loja Um');\r\n"
                                                   "INSERT INTO PRC_EMP VALUES (2, 'Loja Dois');\r\n";
        std::ofstream(pasta / "02_procs.sql") << "INSERT INTO SYS_PROCEDIMENTOS VALUES ('P_EMP', '@CD', "
                                                 "'SELECT NM_FANT FROM PRC_EMP WHERE CD_EMP = @CD');\n"
                                                 "  GO  \n";
        std::ofstream(pasta / "03_erro.sql")
            << "INSERT INTO PRC_EMP VALUES (3, 'x');\nINSERT INTO NADA VALUES (1);\n";
    }
    fs::path novo = pasta / "novo.db";
    {
        std::ofstream(novo) << "arquivo antigo";
    }
    CriaBancoSqlite(novo, pasta, {"01_tabelas.sql", "02_procs.sql"});

    Conexao c;
    c.abreSqlite(novo);
    EXPECT_EQ(c.consulta("SELECT COUNT(*) AS N FROM PRC_EMP")["N"].inteiro(), 2);
    auto r = dynamic_cast<MotorSqlite&>(*c.motor()).executaInstrucoes({exec("P_EMP", {"2"})});
    EXPECT_EQ(r.recordset->campo("NM_FANT").texto(), "Loja Dois");
    c.fecha();

    try {
        CriaBancoSqlite(novo, pasta, {"01_tabelas.sql", "03_erro.sql"});
        FAIL();
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("03_erro.sql"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(novo)); // no half-built database is left behind
    EXPECT_THROW(CriaBancoSqlite(novo, pasta, {"falta.sql"}), ErroSistema);
}

// The forward-only reader steps the engine's result: rows come as the buffered set has them, and a
// failure on a later row is raised by the step that reaches it (the rows before it were already read,
// which a buffered read could not do).
TEST_F(MotorSqliteTest, ReaderStepsTheResultOneRowAtATime)
{
    // the engine's readers side by side: the connection allows several active result sets
    PermiteVariosResultados(con, true);
    con.executa("CREATE TABLE T (I INTEGER, V REAL, TX TEXT)");
    con.executa("INSERT INTO T VALUES (1, 0.1, 'um'), (2, NULL, 'dois'), (3, 2.5, 'três')");
    const char* sql = "SELECT I, V, TX AS Texto, TX FROM T ORDER BY I";
    Recordset esperado = con.consulta(sql);
    Leitor rs = con.leitor(sql);
    ASSERT_TRUE(rs.aberto());
    ASSERT_EQ(rs.numCampos(), 4u);
    EXPECT_EQ(rs.definicao(0).tipo, TipoCampo::Inteiro);
    EXPECT_EQ(rs.definicao(1).tipo, TipoCampo::Decimal);
    for (; !esperado.eof(); esperado.moveNext(), rs.moveNext()) {
        ASSERT_FALSE(rs.eof());
        for (size_t c = 0; c < esperado.numCampos(); ++c)
            EXPECT_EQ(rs.campo(c).valor(), esperado.campo(c).valor());
        EXPECT_EQ(rs[" texto "].valor(), esperado["TEXTO"].valor()); // any case, first of equal names
    }
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.campo("I").nome(), "I"); // the fields stay known at EOF

    struct Caso {
        const char* nome;
        std::function<void(Leitor&)> faz;
        int erro;
    };
    for (const Caso& c : {Caso{"past EOF", [](Leitor& l) { l.moveNext(); }, kErroSemRegistroAtual},
                          Caso{"read at EOF", [](Leitor& l) { l["I"].valor(); }, kErroSemRegistroAtual},
                          Caso{"unknown field", [](Leitor& l) { l["NADA"]; }, kErroCampoInexistente}}) {
        Leitor l = con.leitor("SELECT I FROM T WHERE I > 5");
        try {
            c.faz(l);
            ADD_FAILURE() << c.nome;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), c.erro) << c.nome;
        }
    }
    Leitor l = con.leitor("SELECT I FROM T");
    EXPECT_THROW(l["I"] = Valor(9), ErroSistema) << "read-only";

    // Names are looked up by their text, whatever buffer holds it: one buffer rewritten with another
    // name finds the other field, also after the reader moved; the reader moved from knows none.
    Leitor origem = con.leitor("SELECT I, TX FROM T ORDER BY I");
    char nome[3] = "I";
    EXPECT_EQ(origem[nome].valor(), Valor(1LL));
    std::strcpy(nome, "TX");
    EXPECT_EQ(origem[nome].valor(), Valor(std::string("um")));
    Leitor destino = std::move(origem);
    EXPECT_EQ(destino[nome].valor(), Valor(std::string("um")));
    std::strcpy(nome, "I");
    EXPECT_EQ(destino[nome].valor(), Valor(1LL));
    EXPECT_FALSE(origem.indiceCampo(nome).has_value()); // NOLINT(bugprone-use-after-move)

    // abs() of the smallest integer overflows on the third row only (rows in insertion order: no sort,
    // which would compute every row first)
    Leitor falha =
        con.leitor("SELECT CASE WHEN I = 3 THEN abs(-9223372036854775807 - 1) ELSE I END AS X FROM T");
    EXPECT_EQ(falha["X"].inteiro(), 1);
    falha.moveNext();
    EXPECT_EQ(falha["X"].inteiro(), 2);
    EXPECT_THROW(falha.moveNext(), ErroBanco);
    EXPECT_THROW(con.consulta("SELECT abs(-9223372036854775807 - 1)"), ErroBanco);

    // other statements run on a connection that allows several active result sets while a reader is open
    PermiteVariosResultados(con, true);
    Leitor aberto = con.leitor("SELECT I FROM T ORDER BY I");
    con.executa("CREATE TEMP TABLE X (A INTEGER)");
    con.executa("INSERT INTO X SELECT I FROM T");
    EXPECT_EQ(con.consulta("SELECT COUNT(*) N FROM X")["N"].inteiro(), 3);
    EXPECT_EQ(aberto["I"].inteiro(), 1);
}

// With the rule on, no statement goes to a connection while a reader on it holds
// unread rows (SQL Server without several active result sets): a reader on its last row still holds
// them; one that read its end, was closed or destroyed frees the connection; a connection declared
// to allow several result sets takes the statement.
TEST_F(MotorSqliteTest, NoStatementWhileAReadersRowsArePending)
{
    struct Regra {
        bool antes = RegraResultadosPendentesLigada();
        Regra() { DefineRegraResultadosPendentes(true); }
        ~Regra() { DefineRegraResultadosPendentes(antes); }
    } regra;
    con.executa("CREATE TABLE T (I INTEGER)");
    con.executa("INSERT INTO T VALUES (1), (2)");
    const std::vector<std::function<void()>> instrucoes = {
        [&] { con.executa("UPDATE T SET I = I"); },
        [&] { con.consulta("SELECT COUNT(*) AS N FROM T"); },
        [&] { con.leitor("SELECT I FROM T"); },
        [&] { con.leitor("EXEC P_NADA"); },
    };
    {
        Leitor rs = con.leitor("SELECT I FROM T ORDER BY I");
        rs.moveNext();
        ASSERT_FALSE(rs.eof());
        for (const auto& f : instrucoes) {
            try {
                f();
                ADD_FAILURE() << "not refused";
            } catch (const ErroBanco& e) {
                EXPECT_NE(std::string(e.what()).find("SELECT I FROM T ORDER BY I"), std::string::npos)
                    << e.what();
            }
        }
        rs.moveNext();
        EXPECT_TRUE(rs.eof());
        EXPECT_EQ(con.executa("UPDATE T SET I = I"), 2);
    }
    {
        Leitor rs = con.leitor("SELECT I FROM T");
        rs.fecha();
        EXPECT_EQ(con.executa("UPDATE T SET I = I"), 2);
    }
    {
        Leitor rs = con.leitor("SELECT I FROM T");
        Leitor movido = std::move(rs);
    }
    EXPECT_EQ(con.executa("UPDATE T SET I = I"), 2);
    Leitor vazio = con.leitor("SELECT I FROM T WHERE I > 5");
    EXPECT_EQ(con.executa("UPDATE T SET I = I"), 2);
    // a batch's result comes from memory here but streams from the server: it holds the connection
    Leitor lote = con.leitor("UPDATE T SET I = I; SELECT I FROM T");
    EXPECT_THROW(con.executa("UPDATE T SET I = I"), ErroBanco);
    lote.fecha();

    PermiteVariosResultados(con, true);
    Leitor rs = con.leitor("SELECT I FROM T ORDER BY I");
    EXPECT_EQ(con.executa("UPDATE T SET I = I"), 2);
    EXPECT_EQ(rs["I"].inteiro(), 1);
}

// What cannot be stepped (a batch, a procedure) runs whole and its last result set is read; a
// statement without a result set gives a closed reader.
TEST_F(MotorSqliteTest, ReaderOfABatchOrProcedureOrStatement)
{
    con.executa(
        "INSERT INTO SYS_PROCEDIMENTOS VALUES ('P_DOIS', '@N', 'SELECT @N AS N UNION SELECT @N + 1')");
    Leitor p = con.leitor("EXEC P_DOIS 7");
    EXPECT_EQ(p["N"].inteiro(), 7);
    p.moveNext();
    EXPECT_EQ(p["N"].inteiro(), 8);
    p.moveNext();
    EXPECT_TRUE(p.eof());

    Leitor lote = con.leitor("CREATE TABLE U (A INTEGER); INSERT INTO U VALUES (4); SELECT A FROM U");
    EXPECT_EQ(lote["A"].inteiro(), 4);
    lote.fecha();

    Leitor nada = con.leitor("INSERT INTO U VALUES (5)");
    EXPECT_FALSE(nada.aberto());
    EXPECT_TRUE(nada.eof());
    EXPECT_EQ(con.consulta("SELECT COUNT(*) N FROM U")["N"].inteiro(), 2);
}

// Text is decoded once where it is read: raw bytes that are not UTF-8 come out as their Windows-1252
// characters, the five bytes Windows-1252 leaves undefined as "?", in both kinds of record set.
TEST_F(MotorSqliteTest, TextIsDecodedWhereItIsRead)
{
    con.executa("CREATE TABLE T (TX TEXT)");
    dynamic_cast<MotorSqlite&>(*con.motor())
        .executaNativo("INSERT INTO T VALUES (CAST(X'41819D42E9C3' AS TEXT))");
    const std::string esperado = "A??B\xC3\xA9\xC3\x83"; // "A??BéÃ"
    EXPECT_EQ(con.consulta("SELECT TX FROM T")["TX"].texto(), esperado);
    EXPECT_EQ(con.leitor("SELECT TX FROM T")["TX"].texto(), esperado);
}

// A walk that wants its row count first: the result is set apart once, so the reader comes with its
// count and gives the same rows, in the same order, with the same kinds of value as the plain reader.
// Two counted walks may be open at once; one left half-read leaves nothing behind for the next; a
// failure of the query is raised when the reader opens.
TEST_F(MotorSqliteTest, CountedReaderKnowsItsRowsBeforeTheWalk)
{
    // the engine's readers side by side: the connection allows several active result sets
    PermiteVariosResultados(con, true);
    con.executa("CREATE TABLE T (I INTEGER, V MONEY, D DATETIME, TX VARCHAR(10), N VARCHAR(5))");
    con.executa("INSERT INTO T VALUES (3, '2.50', '2025-03-31 00:00:00', '007', NULL),"
                " (1, '0.10', '2025-03-01 00:00:00', 'um', 'x'), (2, NULL, NULL, '', NULL)");
    const char* sql = "SELECT I, V, D, TX, N, I * 2 AS DOBRO FROM T ORDER BY I DESC";
    Leitor plano = con.leitor(sql);
    EXPECT_FALSE(plano.totalLinhas());
    Leitor contado(con.cursor(sql, true));
    ASSERT_TRUE(contado.totalLinhas());
    EXPECT_EQ(*contado.totalLinhas(), 3);
    for (size_t c = 0; c < plano.numCampos(); ++c) {
        EXPECT_EQ(contado.definicao(c).nome, plano.definicao(c).nome);
        EXPECT_EQ(contado.definicao(c).tipo, plano.definicao(c).tipo);
    }
    for (; !plano.eof(); plano.moveNext(), contado.moveNext()) {
        ASSERT_FALSE(contado.eof());
        for (size_t c = 0; c < plano.numCampos(); ++c)
            EXPECT_EQ(contado.campo(c).valor(), plano.campo(c).valor()) << plano.definicao(c).nome;
    }
    EXPECT_TRUE(contado.eof());

    {
        Leitor meio(con.cursor("SELECT I, TX FROM T ORDER BY I", true));
        Leitor outro(con.cursor("SELECT TX, I FROM T WHERE I > 1 ORDER BY I", true));
        EXPECT_EQ(*meio.totalLinhas(), 3);
        EXPECT_EQ(*outro.totalLinhas(), 2);
        EXPECT_EQ(meio["I"].inteiro(), 1);
        EXPECT_EQ(outro["I"].inteiro(), 2);
        meio.moveNext();
        EXPECT_EQ(meio["I"].inteiro(), 2);
    } // both closed half-read
    Leitor depois(con.cursor("SELECT I, TX FROM T WHERE I = 2", true));
    EXPECT_EQ(*depois.totalLinhas(), 1);
    depois.moveNext();
    EXPECT_TRUE(depois.eof());

    Leitor vazio(con.cursor("SELECT I FROM T WHERE I > 9", true));
    EXPECT_EQ(*vazio.totalLinhas(), 0);
    EXPECT_TRUE(vazio.eof());

    EXPECT_THROW(Leitor(con.cursor("SELECT abs(-9223372036854775807 - 1) AS X FROM T", true)), ErroBanco);
    EXPECT_EQ(*Leitor(con.cursor("SELECT I FROM T", true)).totalLinhas(), 3); // usable after the failure

    // what runs whole (a procedure) is counted in memory
    con.executa(
        "INSERT INTO SYS_PROCEDIMENTOS VALUES ('P_DOIS', '@N', 'SELECT @N AS N UNION SELECT @N + 1')");
    EXPECT_EQ(*Leitor(con.cursor("EXEC P_DOIS 7", true)).totalLinhas(), 2);
}

// Another station's lock: the opening and every statement wait a short while for it (whatever the
// statement's own time limit, 0 included) and then fail as "in use"; a read raised into a write
// inside a transaction fails at once the same way; all succeed once the lock is gone.
TEST_F(MotorSqliteTest, AnotherStationsLockWaitsBrieflyThenSaysTheDatabaseIsInUse)
{
    const int antes = MotorSqlite::esperaBloqueio();
    MotorSqlite::defineEsperaBloqueio(300);
    struct Restaura {
        int ms;
        ~Restaura() { MotorSqlite::defineEsperaBloqueio(ms); }
    } restaura{antes};
    con.executa("CREATE TABLE T (A INTEGER)");
    auto emUso = [](auto&& f) {
        try {
            f();
        } catch (const ErroBanco& e) {
            return e.numero() == kErroBancoEmUso && ErroBancoEmUso(e) &&
                   e.descricao().rfind(kMsgBancoEmUso, 0) == 0;
        }
        return false;
    };

    Conexao outra;
    outra.abreSqlite(arquivo);
    auto& motorOutra = dynamic_cast<MotorSqlite&>(*outra.motor());
    motorOutra.executaNativo("BEGIN EXCLUSIVE; INSERT INTO T VALUES (1)");
    for (int limite : {0, 500}) {
        con.defineTempoLimite(limite);
        auto inicio = std::chrono::steady_clock::now();
        EXPECT_TRUE(emUso([&] { con.executa("INSERT INTO T VALUES (2)"); })) << limite;
        EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(250)); // it waited
    }
    Conexao terceira;
    EXPECT_TRUE(emUso([&] { terceira.abreSqlite(arquivo); }));
    EXPECT_FALSE(terceira.aberta());

    // Released while the opening waits: the opening goes through.
    MotorSqlite::defineEsperaBloqueio(5000);
    std::thread libera([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        motorOutra.executaNativo("COMMIT");
    });
    EXPECT_NO_THROW(terceira.abreSqlite(arquivo));
    libera.join();
    MotorSqlite::defineEsperaBloqueio(300);

    // Read first, then write while another station holds its write: refused at once.
    motorOutra.executaNativo("BEGIN IMMEDIATE; INSERT INTO T VALUES (3)");
    con.iniciaTransacao();
    EXPECT_EQ(con.consulta("SELECT COUNT(*) AS N FROM T")["N"].inteiro(), 1);
    EXPECT_TRUE(emUso([&] { con.executa("INSERT INTO T VALUES (4)"); }));
    con.desfaz();
    motorOutra.executaNativo("COMMIT");
    con.executa("INSERT INTO T VALUES (4)");
    EXPECT_EQ(terceira.consulta("SELECT COUNT(*) AS N FROM T")["N"].inteiro(), 3);
}

// A batch that fails after its own BEGIN TRAN (another station's lock met half-way) undoes what it did
// since and ends its savepoint before the error is raised: outside a transaction the connection is
// left outside any, so the next transaction begins; inside the caller's, that transaction goes on
// with what it wrote before the batch.
TEST_F(MotorSqliteTest, ABatchFailingAfterItsOwnBeginTranLeavesNoTransactionBehind)
{
    const int antes = MotorSqlite::esperaBloqueio();
    MotorSqlite::defineEsperaBloqueio(100);
    struct Restaura {
        int ms;
        ~Restaura() { MotorSqlite::defineEsperaBloqueio(ms); }
    } restaura{antes};
    con.executa("CREATE TABLE T (A INTEGER); CREATE TABLE #X (A INTEGER)");
    Conexao outra;
    outra.abreSqlite(arquivo);
    auto& motorOutra = dynamic_cast<MotorSqlite&>(*outra.motor());
    auto* motor = dynamic_cast<MotorSqlite*>(con.motor());
    const char* lote = "BEGIN TRAN; INSERT INTO #X VALUES (1); BEGIN TRAN; INSERT INTO T VALUES (2); COMMIT; "
                       "COMMIT;";

    motorOutra.executaNativo("BEGIN EXCLUSIVE");
    EXPECT_EQ(numeroErro([&] { con.executa(lote); }), kErroBancoEmUso);
    EXPECT_TRUE(sqlite3_get_autocommit(motor->handle()));
    EXPECT_EQ(con.consulta("SELECT COUNT(*) AS N FROM #X")["N"].inteiro(), 0);
    motorOutra.executaNativo("ROLLBACK");
    EXPECT_EQ(con.iniciaTransacao(), 1);
    con.executa("INSERT INTO T VALUES (5)");
    con.confirma();

    // The same inside the caller's transaction (another station holding its writing).
    motorOutra.executaNativo("BEGIN IMMEDIATE");
    con.iniciaTransacao();
    con.executa("INSERT INTO #X VALUES (7)");
    EXPECT_EQ(numeroErro([&] { con.executa(lote); }), kErroBancoEmUso);
    EXPECT_FALSE(sqlite3_get_autocommit(motor->handle()));
    EXPECT_EQ(con.profundidadeTransacao(), 1);
    EXPECT_EQ(con.consulta("SELECT A FROM #X")["A"].inteiro(), 7);
    con.confirma();
    motorOutra.executaNativo("ROLLBACK");
    EXPECT_TRUE(sqlite3_get_autocommit(motor->handle()));
    con.executa(lote);
    EXPECT_EQ(con.consulta("SELECT COUNT(*) AS N FROM T")["N"].inteiro(), 2);
}
