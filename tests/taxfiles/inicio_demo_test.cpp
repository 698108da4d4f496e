// Start-up without a profile and on the demo database: the parameters screen comes first and no demo
// is made behind the user's back; the demo, made on request, says so in the window's caption.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/procedimentos_embutidos.h"
#include "payables/screens/menu_contas_pagar.h"
#include "platform/caminhos.h"
#include "platform/db/motor_sqlite.h"
#include "platform/ini.h"
#include "reports/cube/menu_relatorios.h"
#include "shell/mdi_menu.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/window/glb_gera_arq.h"
#include "utilities/masterdata/menu_cadastro.h"
#include "utilities/menu_utilitarios.h"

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

// The demo start writes its whole profile in one write wherever the root lies, also over a profile a
// start cut short left behind, and the demo connects each time; a profile that names another database
// is a configured installation and stays as it is.
TEST(Inicio, TheDemoStartWritesItsWholeProfileOnce)
{
    struct Caso {
        const char* nome;
        const char* raiz;  // the root folder's name
        std::string antes; // VEMO2.INI before the start ("" = none)
        bool demo;         // the demo profile is written and connects
    };
    const Caso casos[] = {
        {"root with a letter outside Windows-1252", "łukasz", "", true},
        {"profile cut after its first key", "raiz", "[Banco de Dados]\r\nNome=SQLITE\r\n", true},
        {"profile left scrambled without a database", "raiz",
         "[Banco de Dados]\r\nNome=SQLITE\r\nServidor=local\r\nSecurity=1\r\nArquivo Dados=\r\n"
         "[Impressoras]\r\nNota Fiscal=Epson\r\n",
         true},
        {"another server", "raiz", "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=srv01\r\n", false},
        {"another database", "raiz",
         "[Banco de Dados]\r\nNome=SQLITE\r\nServidor=\r\nArquivo Dados=C:\\LOJA\\LOJA.DB\r\n", false},
    };
    teste::PastaTemporaria pasta;
    fs::path demoPronto; // built once, then copied into each root
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path raiz = pasta.caminho() / c.nome / c.raiz;
        fs::create_directories(raiz / "dados");
        teste::RaizTemporaria definida(raiz.string());
        ReiniciaConexaoGlobal();
        RegistraProcedimentosEmbutidos();
        if (!demoPronto.empty()) fs::copy_file(demoPronto, raiz / "dados" / "demo.db");
        const std::string ini = RetornaDiretorioWindows() + "/VEMO2.INI";
        if (!c.antes.empty()) teste::gravaBytes(ini, c.antes);

        PreparaBancoDemo();
        demoPronto = raiz / "dados" / "demo.db";
        if (!c.demo) {
            EXPECT_EQ(teste::leBytes(ini), c.antes);
            continue;
        }
        EXPECT_EQ(LeIni("Banco de Dados", "Arquivo Dados", ini), "../dados/demo.db");
        EXPECT_EQ(LeIni("Banco de Dados", "Security", ini), "");
        EXPECT_EQ(LeIni("Banco de Dados", "Ambiente", ini), "DEMO");
        teste::UIRoteirizada ui;
        EXPECT_TRUE(AbreConexao(gConexao));
        EXPECT_TRUE(BancoDemoAberto());
        EXPECT_TRUE(ui.erros.empty());
        EXPECT_TRUE(ui.caixas.empty());
        if (c.antes.find("Epson") != std::string::npos) {
            EXPECT_EQ(LeIni("Impressoras", "Nota Fiscal", ini), "Epson"); // other sections kept
        }
        ReiniciaConexaoGlobal();
    }
}

// Another station holds the database while the program starts (the tax-file window, or the main
// window of --menu with its menus): "Cancelar" on its dialog ends the start-up's connection, with one
// dialog and one message. The next action that needs the database asks again.
TEST(Inicio, CancelOnAnotherStationsLockEndsTheStartUpsConnection)
{
    for (const bool comMenu : {false, true}) {
        SCOPED_TRACE(comMenu ? "--menu" : "tax-file window");
        teste::BancoTeste banco("", false);
        const int espera = db::MotorSqlite::esperaBloqueio();
        db::MotorSqlite::defineEsperaBloqueio(100);
        db::Conexao outra;
        outra.abreSqlite(banco.arquivo());
        auto& estacao = dynamic_cast<db::MotorSqlite&>(*outra.motor());
        estacao.executaNativo("BEGIN EXCLUSIVE");
        teste::UIRoteirizada ui;
        ui.respostasErro = {kRespostaCancelar};
        {
            InicioPrograma inicio;
            GLB_GERA_ARQ janela;
            janela.Form_Load();
            if (comMenu) {
                AcrescentaMenuContasPagar(MdiMenu());
                AcrescentaMenuRelatorios(MdiMenu());
                AcrescentaMenuUtilitarios(MdiMenu());
                AcrescentaMenuCadastro(MdiMenu());
                MdiMenu().PreparaComoJanelaPrincipal();
            }
            ASSERT_EQ(ui.erros.size(), 1u);
            EXPECT_EQ(ui.erros[0].resumo, db::kMsgBancoEmUso);
            EXPECT_EQ(ui.textos(), std::vector<std::string>{kMsgBancoEmUsoNoInicio});
            EXPECT_FALSE(gConexao.aberta());
        }
        if (comMenu) DescarregaMdiMenu();

        // after the start-up, the next action asks again; once the other station is done it connects
        ui.respostasErro = {kRespostaCancelar};
        EXPECT_FALSE(AbreConexao(gConexao));
        EXPECT_EQ(ui.erros.size(), 2u);
        estacao.executaNativo("ROLLBACK");
        db::Recordset rs;
        EXPECT_TRUE(AbreRecordset(rs, "GLB_USU", "COUNT(*) AS N"));
        EXPECT_EQ(ui.erros.size(), 2u);
        EXPECT_EQ(ui.caixas.size(), 1u);
        db::MotorSqlite::defineEsperaBloqueio(espera);
    }
}

} // namespace
} // namespace ambrel
