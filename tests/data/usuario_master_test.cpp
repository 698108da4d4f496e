#include "data/usuario_master.h"

#include <gtest/gtest.h>

#include "data/codifica.h"
#include "data/consultas.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

namespace {

long long conta(const std::string& tabela)
{
    return gConexao.consulta("SELECT COUNT(*) AS N FROM " + tabela)["N"].inteiro();
}

} // namespace

TEST(CriaUsuarioMaster, CompaniesAndBranchesDecideWithoutSeeding)
{
    struct Caso {
        const char* nome;
        const char* sql;
        bool esperado;
        long long usuarios;
    };
    const Caso casos[] = {
        {"one company one branch",
         "INSERT INTO PRC_EMP (CD_EMP) VALUES (1);"
         "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL) VALUES (1, 1)",
         false, 0},
        {"one company two branches",
         "INSERT INTO PRC_EMP (CD_EMP) VALUES (1);"
         "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL) VALUES (1, 1);"
         "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL) VALUES (1, 2)",
         true, 0},
        {"two companies", "INSERT INTO PRC_EMP (CD_EMP) VALUES (1);INSERT INTO PRC_EMP (CD_EMP) VALUES (2)",
         true, 0},
        {"no company, user 1 present", "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'OUTRO')", false, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::BancoTeste banco(c.sql);
        teste::UIRoteirizada ui;
        EXPECT_EQ(CriaUsuarioMaster(), c.esperado);
        EXPECT_EQ(conta("GLB_USU"), c.usuarios);
        EXPECT_EQ(conta("GLB_GRP_USU"), 0);
        EXPECT_EQ(conta("GLB_USU_GRP"), 0);
    }
}

TEST(CriaUsuarioMaster, SeedsMasterUserWithTheInstallationPassword)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    GravaIni("Instalacao", "SenhaMaster", "QWERTY", RetornaDiretorioWindows() + "/AMBREL.INI");
    // Shifts that turn upper-case letters into lower-case ones: the stored text must keep its case.
    DefineDeslocamentosInstalacao(Deslocamentos{32, 32, 32, 32, 32, 32});

    EXPECT_FALSE(CriaUsuarioMaster());
    db::Recordset u = gConexao.consulta("SELECT * FROM GLB_USU");
    ASSERT_EQ(u.recordCount(), 1);
    EXPECT_EQ(u["CD_USU"].inteiro(), 1);
    EXPECT_EQ(u["NM_USU"].texto(), "VEMO");
    EXPECT_EQ(u["SENHA"].texto(), "qwerty");
    EXPECT_EQ(DecodificaTexto(u["SENHA"].texto()), "QWERTY");
    for (const char* c : {"CD_CARGO", "DBA", "SIT", "USU_TELE", "MASTER"})
        EXPECT_EQ(u[c].inteiro(), 0) << c;
    db::Recordset g = gConexao.consulta("SELECT * FROM GLB_GRP_USU");
    ASSERT_EQ(g.recordCount(), 1);
    EXPECT_EQ(g["CD_GRP"].inteiro(), 1);
    EXPECT_EQ(g["DS_GRP"].texto(), "CPD");
    EXPECT_EQ(g["TD_PRIV"].inteiro(), 1);
    EXPECT_EQ(g["STS_GRP"].inteiro(), 0);
    db::Recordset ug = gConexao.consulta("SELECT * FROM GLB_USU_GRP");
    ASSERT_EQ(ug.recordCount(), 1);
    EXPECT_EQ(ug["CD_USU"].inteiro(), 1);
    EXPECT_EQ(ug["CD_GRP"].inteiro(), 1);

    // A second run finds user 1 and inserts nothing.
    EXPECT_FALSE(CriaUsuarioMaster());
    EXPECT_EQ(conta("GLB_USU"), 1);
    DefineDeslocamentosInstalacao(std::nullopt);
}

TEST(CriaUsuarioMaster, FailedReadIsRaisedNotTakenAsEmpty)
{
    teste::BancoTeste banco("DROP TABLE PRC_EMP");
    teste::UIRoteirizada ui;
    EXPECT_THROW(CriaUsuarioMaster(), ErroSistema);
    EXPECT_EQ(conta("GLB_USU"), 0);
}

TEST(CriaUsuarioMaster, WithoutTheInstallationPasswordNothingIsSeeded)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    const std::string ambrel = RetornaDiretorioWindows() + "/AMBREL.INI";
    for (const char* senha : {"", "   "}) {
        SCOPED_TRACE(senha);
        GravaIni("Instalacao", "SenhaMaster", senha, ambrel);
        try {
            CriaUsuarioMaster();
            ADD_FAILURE() << "seeded without the installation's password";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.descricao(), kMsgSemSenhaMaster);
        }
        EXPECT_EQ(conta("GLB_USU"), 0);
        EXPECT_EQ(conta("GLB_GRP_USU"), 0);
        EXPECT_EQ(conta("GLB_USU_GRP"), 0);
    }
}
