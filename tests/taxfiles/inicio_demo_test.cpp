// Start-up without a profile and on the demo database: the parameters screen comes first and no demo
// is made behind the user's back; the demo, made on request, says so in the window's caption.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/window/glb_gera_arq.h"

namespace fs = std::filesystem;

namespace ambrel {
namespace {

// A parameters screen that counts its showings and saves one SQLITE profile on `arquivo`.
class TelaParametros {
  public:
    explicit TelaParametros(std::string arquivo) : anterior_(gMostraParametros)
    {
        gMostraParametros = [this, arquivo] {
            ++vezes;
            const std::string ini = RetornaDiretorioWindows() + "/VEMO2.INI";
            GravaIni("Banco de Dados", "Nome", "SQLITE", ini);
            GravaIni("Banco de Dados", "Servidor", "local", ini);
            GravaIni("Banco de Dados", "Arquivo Dados", arquivo, ini);
            GravaIni("Banco de Dados", "Ambiente", "LOJA", ini);
        };
    }
    ~TelaParametros() { gMostraParametros = anterior_; }
    int vezes = 0;

  private:
    std::function<void()> anterior_;
};

TEST(Inicio, WithoutProfileTheParametersScreenComesFirstAndNoDemoIsMade)
{
    teste::BancoTeste banco("", false);
    fs::remove(banco.ini());
    TelaParametros parametros(banco.arquivo().string());
    teste::UIRoteirizada ui;
    GLB_GERA_ARQ janela;
    janela.Form_Load();
    EXPECT_EQ(parametros.vezes, 1);
    EXPECT_TRUE(gConexao.aberta());
    EXPECT_EQ(gPerfil.gBancoDados, banco.arquivo().string());
    EXPECT_FALSE(fs::exists(banco.raiz() / "dados" / "demo.db"));
    EXPECT_FALSE(BancoDemoAberto());
    EXPECT_FALSE(janela.windowTitle().contains(QString::fromUtf8(kCaptionDemo)));
}

TEST(Inicio, TheDemoSwitchMakesTheDemoAndTheCaptionSaysSo)
{
    teste::BancoTeste banco("", false);
    fs::remove(banco.ini());
    PreparaBancoDemo();
    TelaParametros parametros(banco.arquivo().string());
    teste::UIRoteirizada ui;
    GLB_GERA_ARQ janela;
    janela.Form_Load();
    EXPECT_EQ(parametros.vezes, 0);
    EXPECT_TRUE(BancoDemoAberto());
    EXPECT_TRUE(janela.windowTitle().endsWith(QString::fromUtf8(kCaptionDemo)));
    EXPECT_EQ(LeIni("Banco de Dados", "Ambiente", banco.ini()), "DEMO");
}

} // namespace
} // namespace ambrel
