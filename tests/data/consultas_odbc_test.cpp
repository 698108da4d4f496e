// The helpers' plain statements sent as written through ODBC (the SQLite ODBC driver stands in for
// a server), on a database file of their own.
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;

// Fills one table through the write helpers and reads it back through the read helpers, all over
// the global connection, which is reset at both ends.
TEST(ConsultasOdbc, HelpersRunThroughAnOdbcConnection)
{
    const char* driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    // The skip returns before any global is changed.
    if (!std::filesystem::exists(driver)) GTEST_SKIP() << "SQLite ODBC driver not installed";
    teste::RaizTemporaria raiz;
    ReiniciaConexaoGlobal();
    gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
    teste::gravaBytes(gCaminhoIni, "[Banco de Dados]\r\nNome=SQL SERVER\r\n");
    gPerfil.gTipoBanco = "SQL SERVER"; // resolved: the connection below is the profile's
    gConexao.abreOdbc(std::string("DRIVER=") + driver + ";Database=" + (raiz.caminho() / "odbc.db").string());
    gConexao.executa("CREATE TABLE PESSOA (CD INTEGER, NOME VARCHAR(30), VLR NUMERIC(10,2), DT DATE)");

    // Without the keep-case argument the helper upper-cases quoted text, so 'Ana' is stored as
    // ANA.
    IncluiRegistro("PESSOA", {"CD", "NOME", "VLR", "DT"}, {"1", "'Ana'", "10.5", "'2024-01-31'"});
    // VLR and DT are not named here, so they stay null until the update below gives VLR a value.
    IncluiRegistro("PESSOA", {"CD", "NOME"}, {"2", "'Bia'"});
    long long n = 0;
    AtualizaRegistro("PESSOA", {"VLR"}, {"20.25"}, "CD = 2", n);
    EXPECT_EQ(n, 1);
    db::Recordset rs;
    // Ordering by CD makes ANA the first row, so one moveNext reaches the updated row.
    ASSERT_TRUE(AbreRecordset(rs, "PESSOA", "CD, NOME, VLR", "", "CD"));
    EXPECT_EQ(rs["NOME"].texto(), "ANA");
    rs.moveNext();
    EXPECT_EQ(rs["VLR"].decimal().texto(), "20.25");
    EXPECT_EQ(BuscaValorCampo("PESSOA", "NOME", "CD = 2").texto(), "BIA");
    ExcluiRegistro("PESSOA", "CD = 1");
    // The aggregate goes in as the field name; two inserts less one delete leave 1.
    EXPECT_EQ(RetornaValorCampo("PESSOA", "COUNT(*)", ""), "1");
    EXPECT_THROW(IncluiRegistro("NAO_EXISTE", {"A"}, {"1"}), ErroSistema);
    // The provider's errors from the failed insert can still be read after the exception is
    // caught.
    EXPECT_FALSE(gConexao.errosProvedor().empty());
    // Runs before raiz is destroyed at the end of the scope.
    ReiniciaConexaoGlobal();
}
