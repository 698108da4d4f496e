#include "data/compacta_banco.h"

#include <gtest/gtest.h>

#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
namespace fs = std::filesystem;

TEST(CompactaBancoEmbutido, ReplacesTheFileWithACompactCopyOfTheSameRows)
{
    teste::BancoTeste banco("INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'ANA');"
                            "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (2, 'José');"
                            "CREATE TABLE LIXO (X TEXT);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "INSERT INTO LIXO SELECT printf('%0500d', i) FROM n;"
                            "DROP TABLE LIXO");
    gConexao.fecha();
    const auto antes = fs::file_size(banco.arquivo());
    const fs::path pasta = RetornaDiretorioWindows();

    CompactaBancoEmbutido(banco.arquivo(), pasta);

    EXPECT_LT(fs::file_size(banco.arquivo()), antes);
    EXPECT_FALSE(fs::exists(pasta / kArquivoCompactado));
    fs::path provisorio = banco.arquivo();
    provisorio += ".compactado";
    EXPECT_FALSE(fs::exists(provisorio));
    teste::UIRoteirizada ui;
    ASSERT_TRUE(AbreConexao(gConexao));
    db::Recordset rs = gConexao.consulta("SELECT NM_USU FROM GLB_USU ORDER BY CD_USU");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs["NM_USU"].texto(), "ANA");
    rs.moveNext();
    EXPECT_EQ(rs["NM_USU"].texto(), "José");
}

TEST(CompactaBancoEmbutido, FailedCopyLeavesTheOriginalUntouched)
{
    teste::BancoTeste banco("INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'ANA')");
    gConexao.fecha();
    const std::string original = teste::leBytes(banco.arquivo());
    const fs::path semPasta = banco.raiz() / "nao_existe";

    EXPECT_THROW(CompactaBancoEmbutido(banco.arquivo(), semPasta), ErroSistema);
    EXPECT_EQ(teste::leBytes(banco.arquivo()), original);
    EXPECT_FALSE(fs::exists(semPasta / kArquivoCompactado));

    // A file that is no database is refused before anything is replaced.
    const fs::path falso = banco.raiz() / "falso.db";
    teste::gravaBytes(falso, "isto nao e um banco");
    EXPECT_THROW(CompactaBancoEmbutido(falso, RetornaDiretorioWindows()), ErroSistema);
    EXPECT_EQ(teste::leBytes(falso), "isto nao e um banco");
    EXPECT_FALSE(fs::exists(fs::path(RetornaDiretorioWindows()) / kArquivoCompactado));
}
