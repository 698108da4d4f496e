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

// The README's indented command line that starts with `inicio`, without its indent.
std::string linhaDeComando(const std::string& inicio)
{
    const std::string leiaMe = teste::leBytes(fs::path(AMBREL_TEST_DIR).parent_path() / "README.md");
    const size_t p = leiaMe.find("\n    " + inicio);
    if (p == std::string::npos) return "";
    return leiaMe.substr(p + 5, leiaMe.find('\n', p + 1) - p - 5);
}

} // namespace

TEST(LeiaMe, TheBankSlipSwitchRunsAsWrittenWithTheStockSqlite3)
{
    teste::BancoTeste banco("", false);
    fs::remove(banco.ini());
    PreparaBancoDemo();
    std::string comando = linhaDeComando("sqlite3 <root>/dados/demo.db ");
    ASSERT_FALSE(comando.empty());
    comando.replace(comando.find("<root>"), 6, banco.raiz().string());
    const fs::path saida = banco.raiz() / "sqlite3.txt";
    EXPECT_EQ(std::system((comando + " >\"" + saida.string() + "\" 2>&1").c_str()), 0) << teste::leBytes(saida);
    EXPECT_EQ(teste::leBytes(saida), "");

    teste::UIRoteirizada ui;
    AbreConexao(gConexao);
    ASSERT_TRUE(BancoDemoAberto());
    EXPECT_EQ(
        BuscaValorCampo("PRC_EMP_CONFIG", "VALOR", "CD_EMP = 1 AND CD_CHAVE = 'CONTA_DIGITAL_HABILITADA'").textoOu(""),
        "1");
}
