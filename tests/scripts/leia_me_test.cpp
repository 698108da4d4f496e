// The README's commands on the demo database, run as written: only "<root>" is replaced by the root
// folder it stands for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"

namespace fs = std::filesystem;
using namespace ambrel;

namespace {

// The README's indented sqlite3 command line on the demo database that holds `chave`, without its
// indent, with "<root>" replaced by the root folder.
std::string linhaDeComando(const std::string& chave, const fs::path& raiz)
{
    const std::string leiaMe = teste::leBytes(fs::path(AMBREL_TEST_DIR).parent_path() / "README.md");
    const std::string inicio = "\n    sqlite3 <root>/dados/demo.db ";
    for (size_t p = leiaMe.find(inicio); p != std::string::npos; p = leiaMe.find(inicio, p + 1)) {
        std::string linha = leiaMe.substr(p + 5, leiaMe.find('\n', p + 1) - p - 5);
        if (linha.find(chave) == std::string::npos) continue;
        linha.replace(linha.find("<root>"), 6, raiz.string());
        return linha;
    }
    return "";
}

// Runs the command with the stock sqlite3 on a fresh demo database: no output, exit status 0.
void executa(const std::string& comando, const fs::path& raiz)
{
    ASSERT_FALSE(comando.empty());
    const fs::path saida = raiz / "sqlite3.txt";
    EXPECT_EQ(std::system((comando + " >\"" + saida.string() + "\" 2>&1").c_str()), 0) << teste::leBytes(saida);
    EXPECT_EQ(teste::leBytes(saida), "");
}

} // namespace

TEST(LeiaMe, TheBankSlipSwitchRunsAsWrittenWithTheStockSqlite3)
{
    teste::BancoTeste banco("", false);
    fs::remove(banco.ini());
    PreparaBancoDemo();
    executa(linhaDeComando("CONTA_DIGITAL_HABILITADA", banco.raiz()), banco.raiz());

    teste::UIRoteirizada ui;
    AbreConexao(gConexao);
    ASSERT_TRUE(BancoDemoAberto());
    EXPECT_EQ(
        BuscaValorCampo("PRC_EMP_CONFIG", "VALOR", "CD_EMP = 1 AND CD_CHAVE = 'CONTA_DIGITAL_HABILITADA'").textoOu(""),
        "1");
}

// The provision switch and the CEST code that shows a warnings list, run as written.
TEST(LeiaMe, TheProvisionSwitchAndTheWarningsExampleRunAsWritten)
{
    teste::BancoTeste banco("", false);
    fs::remove(banco.ini());
    PreparaBancoDemo();
    executa(linhaDeComando("FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO", banco.raiz()), banco.raiz());
    executa(linhaDeComando("NR_CEST", banco.raiz()), banco.raiz());

    teste::UIRoteirizada ui;
    AbreConexao(gConexao);
    ASSERT_TRUE(BancoDemoAberto());
    EXPECT_EQ(BuscaValorCampo("PRC_EMP_CONFIG", "VALOR",
                              "CD_EMP = 1 AND CD_CHAVE = 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO'")
                  .textoOu(""),
              "1");
    EXPECT_EQ(BuscaValorCampo("EST_NF_ENT_IT_SPED", "NR_CEST", "CD_EMP = 1 AND CD_FILIAL = 1 AND COD_ITEM = 1002")
                  .textoOu(""),
              "1399900");
}
