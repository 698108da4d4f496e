// Start-up without a profile and on the demo database: the parameters screen comes first and no demo
// is made behind the user's back; the demo, made on request, says so in the window's caption.
#include <gtest/gtest.h>

#include <QDate>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/procedimentos_embutidos.h"
#include "payables/screens/menu_contas_pagar.h"
#include "platform/caixa_mascara.h"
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

// Another station holding the database file (BEGIN EXCLUSIVE) until it lets go; the program's lock
// waits are short meanwhile.
class EstacaoQueSegura {
  public:
    explicit EstacaoQueSegura(const fs::path& arquivo)
    {
        db::MotorSqlite::defineEsperaBloqueio(100);
        outra_.abreSqlite(arquivo);
        motor().executaNativo("BEGIN EXCLUSIVE");
    }
    ~EstacaoQueSegura() { db::MotorSqlite::defineEsperaBloqueio(espera_); }
    void solta() { motor().executaNativo("ROLLBACK"); }

  private:
    db::MotorSqlite& motor() { return dynamic_cast<db::MotorSqlite&>(*outra_.motor()); }
    const int espera_ = db::MotorSqlite::esperaBloqueio();
    db::Conexao outra_;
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
        EstacaoQueSegura estacao(banco.arquivo());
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
        estacao.solta();
        db::Recordset rs;
        EXPECT_TRUE(AbreRecordset(rs, "GLB_USU", "COUNT(*) AS N"));
        EXPECT_EQ(ui.erros.size(), 2u);
        EXPECT_EQ(ui.caixas.size(), 1u);
    }
}

// The tax-file window whose start-up was cancelled on another station's lock waits for the database:
// the first click asks again while the lock lasts (Cancelar keeps it waiting), and once the other
// station lets go fills the groups, branches and dates. That click does nothing else; the next one
// acts on the filled window.
TEST(Inicio, AfterCancelAtStartUpTheWindowFillsAtTheFirstActionOnceTheDatabaseAnswers)
{
    teste::BancoTeste banco("INSERT INTO GLB_CID (CD_CID, DS_CID, UF) VALUES (1, 'BRASILIA', 'DF');"
                            "INSERT INTO PRC_GRP_ECON VALUES (1, 'Centro', 0);"
                            "INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (1, 1);"
                            "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, CD_CID, ORDEM_LST_FILIAL, "
                            "STS_FILIAL) VALUES (1, 1, 'Asa Sul', 1, 1, 0);"
                            "INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 1, 1);"
                            "INSERT INTO GLB_USU_FILIAL VALUES (1, 1, 1)",
                            false);
    EstacaoQueSegura estacao(banco.arquivo());
    teste::UIRoteirizada ui;
    ui.respostasErro = {kRespostaCancelar};
    GLB_GERA_ARQ janela;
    int geracoes = 0;
    janela.aoGerar = [&](GLB_GERA_ARQ&) { ++geracoes; };
    {
        InicioPrograma inicio;
        janela.Form_Load();
    }
    janela.show();
    auto* grupos = janela.findChild<QListWidget*>("LST_GRP_ECON");
    auto* filiais = janela.findChild<QListWidget*>("LST_FILIAL");
    auto* inicial = janela.findChild<CaixaMascara*>("MSK_DT1");
    auto* final = janela.findChild<CaixaMascara*>("MSK_DT2");
    auto* gerar = janela.findChild<QPushButton*>("CMD_GERA");
    ASSERT_EQ(ui.textos(), std::vector<std::string>{kMsgBancoEmUsoNoInicio});
    EXPECT_TRUE(janela.aguardaBanco());
    EXPECT_EQ(grupos->count(), 0);
    EXPECT_EQ(filiais->count(), 0);
    EXPECT_EQ(inicial->Text().find_first_of("0123456789"), std::string::npos) << inicial->Text();

    // still held: asked again, cancelled, still waiting
    ui.respostasErro = {kRespostaCancelar};
    QTest::mouseClick(gerar, Qt::LeftButton);
    EXPECT_EQ(ui.erros.size(), 2u);
    EXPECT_TRUE(janela.aguardaBanco());
    EXPECT_EQ(grupos->count(), 0);
    EXPECT_EQ(geracoes, 0);

    // freed: filled by the click, which generates nothing
    estacao.solta();
    QTest::mouseClick(gerar, Qt::LeftButton);
    EXPECT_FALSE(janela.aguardaBanco());
    EXPECT_EQ(ui.erros.size(), 2u);
    EXPECT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(geracoes, 0);
    ASSERT_EQ(grupos->count(), 1);
    EXPECT_EQ(grupos->item(0)->checkState(), Qt::Checked);
    ASSERT_EQ(filiais->count(), 1);
    EXPECT_EQ(filiais->item(0)->text(), "ASA SUL");
    EXPECT_EQ(filiais->item(0)->checkState(), Qt::Checked);
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(inicial->Text(), hoje.toString("01/MM/yyyy").toStdString());
    EXPECT_EQ(final->Text(),
              QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString("dd/MM/yyyy").toStdString());

    QTest::mouseClick(gerar, Qt::LeftButton);
    EXPECT_EQ(geracoes, 1);
}

} // namespace
} // namespace ambrel
