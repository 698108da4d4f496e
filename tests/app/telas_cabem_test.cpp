// Every screen of the program opens whole on a 1366 x 768 display: the least size its layout needs,
// and the size it opens at, fit the room such a display leaves beside a title bar and a taskbar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

#include <functional>
#include <memory>
#include <string>

#include "data/glb_err_sist.h"
#include "data/globais.h"
#include "data/prc_para_bd.h"
#include "data/prc_seleciona_banco.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_desp_rat.h"
#include "platform/tela_ajustada.h"
#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/cuboformula.h"
#include "shell/glb_imp_ctb.h"
#include "shell/mdi_menu.h"
#include "shell/pesquisa.h"
#include "shell/prc_filiais_listas.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/window/glb_gera_arq.h"
#include "utilities/mail/glb_email.h"
#include "utilities/masterdata/glb_comum.h"
#include "utilities/reports/glb_relaprev.h"

using namespace ambrel;

namespace {

// The size a top-level opens at: the size set on it, or its size hint within its minimum.
QSize tamanhoAbertura(const QWidget& w)
{
    if (w.testAttribute(Qt::WA_Resized)) return w.size();
    return w.sizeHint().expandedTo(TamanhoMinimoTela(w));
}

} // namespace

TEST(TelasCabem, EveryScreenFitsA1366By768Display)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    const QSize area = AreaTelaMinima();
    ASSERT_LE(area.width(), 1366);
    ASSERT_LE(area.height(), 768 - 60); // a title bar and a taskbar stay free

    PedidoErro erro;
    erro.titulo = "Erro banco de dados";
    erro.resumo = "Ocorreu um erro na comunicação com o banco de dados.";
    erro.detalhes = "9999 - no such table: PRC_EMP";
    using Fabrica = std::function<std::unique_ptr<QWidget>()>;
    const std::pair<const char*, Fabrica> telas[] = {
        {"GLB_ERR_SIST", [&] { return std::make_unique<GLB_ERR_SIST>(erro); }},
        {"PRC_PARA_BD", [] { return std::make_unique<PRC_PARA_BD>(); }},
        {"PRC_SELECIONA_BANCO", [] { return std::make_unique<PRC_SELECIONA_BANCO>(); }},
        {"GLB_GERA_ARQ", [] { return std::make_unique<GLB_GERA_ARQ>(); }},
        {"PG_CRED", [] { return std::make_unique<PG_CRED>(); }},
        {"PG_DESP_RAT", [] { return std::make_unique<PG_DESP_RAT>(); }},
        {"PG_CENTRO_CUSTO_RAT", [] { return std::make_unique<PG_CENTRO_CUSTO_RAT>(); }},
        {"PG_DEB", [] { return std::make_unique<PG_DEB>(); }},
        {"CUBOAPRESENTACAO", [] { return std::make_unique<CUBOAPRESENTACAO>(); }},
        {"CUBOFORMULA", [] { return std::make_unique<CUBOFORMULA>(); }},
        {"GLB_EMAIL", [] { return std::make_unique<GLB_EMAIL>(); }},
        {"GLB_RELAPREV", [] { return std::make_unique<GLB_RELAPREV>(); }},
        {"GLB_COMUM", [] {
             auto t = std::make_unique<GLB_COMUM>();
             t->InicializaVariaveis("Banco,Bancos,o,BC_BANCO,CD_BC,####,DS_BC,,0,1");
             return std::unique_ptr<QWidget>(std::move(t));
         }},
        {"GLB_IMP_CTB", [] { return std::make_unique<GLB_IMP_CTB>(); }},
        {"FRM_PESQUISA", [] { return std::make_unique<FRM_PESQUISA>(); }},
        {"PRC_FILIAIS_LISTAS", [] { return std::make_unique<PRC_FILIAIS_LISTAS>(); }},
    };
    for (const auto& [nome, fabrica] : telas) {
        SCOPED_TRACE(nome);
        std::unique_ptr<QWidget> tela = fabrica();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        const QSize minimo = TamanhoMinimoTela(*tela), abertura = tamanhoAbertura(*tela);
        EXPECT_LE(minimo.width(), area.width()) << minimo.width() << " x " << minimo.height();
        EXPECT_LE(minimo.height(), area.height()) << minimo.width() << " x " << minimo.height();
        EXPECT_LE(abertura.width(), area.width()) << abertura.width() << " x " << abertura.height();
        EXPECT_LE(abertura.height(), area.height()) << abertura.width() << " x " << abertura.height();
        gFechandoSistema = true;
        tela.reset();
        gFechandoSistema = false;
    }
}

// The screens that scroll keep every control: the form's controls are found by name as before, and
// the window's floating panels stay on the window.
TEST(TelasCabem, ALargeFormScrollsInsideItsWindowWithItsControls)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    PG_CRED titulo;
    ASSERT_NE(titulo.findChild<QWidget*>("rolagemTela"), nullptr);
    for (const char* controle : {"TXT_FILIAL", "SSTab1", "SSTab2", "CmdImportaTitulos", "StatusBar1"})
        EXPECT_NE(titulo.findChild<QWidget*>(controle), nullptr) << controle;
    for (const char* painel : {"PFImportacao", "PFProvisionamento", "PIC_GERAR_DUP_IMPOSTOS"})
        EXPECT_EQ(titulo.findChild<QWidget*>(painel)->parentWidget(), &titulo) << painel;
    // the natural size of the form is larger than the window's least size: it scrolls, not clips
    const QWidget* corpo = titulo.findChild<QWidget*>("corpoRolagem");
    ASSERT_NE(corpo, nullptr);
    EXPECT_GT(corpo->minimumSizeHint().height(), TamanhoMinimoTela(titulo).height());
}

// The main window of --menu: every menu of its bar is reachable at its opening size; items with no
// screen are disabled and stay so when HabilitaMenus enables the menus, items with one stay enabled.
TEST(TelasCabem, MainWindowShowsItsMenusAndDisablesItemsWithoutAScreen)
{
    MDI_MENU& m = MdiMenu();
    QAction* comTela = m.menuBar()->actions().front()->menu()->addAction("com tela");
    QObject::connect(comTela, &QAction::triggered, &m, [] {});
    m.PreparaComoJanelaPrincipal();
    EXPECT_GE(m.width(), m.menuBar()->sizeHint().width()) << m.menuBar()->sizeHint().width();
    EXPECT_LE(m.width(), AreaTelaMinima().width());
    EXPECT_TRUE(comTela->isEnabled());
    QAction* browser = m.acaoMenu(QString::fromUtf8("B&rowser"));
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->isEnabled());
    m.HabilitaMenus(true);
    EXPECT_FALSE(browser->isEnabled());
    EXPECT_TRUE(m.acaoMenu(QString::fromUtf8("&Cadastro"))->isEnabled()); // menus keep what it sets
    m.HabilitaMenus(false);
    EXPECT_FALSE(m.acaoMenu(QString::fromUtf8("&Cadastro"))->isEnabled());
    DescarregaMdiMenu();
}
