// The toolbar and its keys follow the screen in front: a screen that closes because the user brought
// another one to the front leaves that screen its toolbar and keys; one closed with no other screen
// active turns them off. Driven on the demo with the main window's menu and the function keys.
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "../engines/fixture_pagar.h"
#include "payables/screens/menu_contas_pagar.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_desp_rat.h"
#include "shell/mdi_menu.h"
#include "telas_pagar_abertas.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

class BarraTelaFrente : public ::testing::Test {
  protected:
    BarraTelaFrente() : banco(sqlDemo()) {}
    void TearDown() override { FechaTelasPagar(); }
    // A screen opened from the "Contas a pagar" menu, in front.
    template <class Tela> Tela* abre(const char* entrada, Tela& (*tela)(QWidget*))
    {
        MdiMenu().findChild<QAction*>(entrada)->trigger();
        Tela* t = &tela(&MdiMenu());
        EXPECT_TRUE(QTest::qWaitFor([t] { return QApplication::activeWindow() == t; }));
        return t;
    }
    static void tecla(QWidget* tela, Qt::Key k)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && foco->window() == tela ? foco : tela, k);
        QApplication::processEvents();
    }
    BancoTeste banco;
    UIRoteirizada ui;
};
} // namespace

TEST_F(BarraTelaFrente, TheSplitClosedBySwitchingLeavesTheScreenInFrontItsKeys)
{
    MDI_MENU& menu = MdiMenu();
    AcrescentaMenuContasPagar(menu);
    menu.show();
    QPointer<PG_DESP_RAT> rateio = abre("MNU_PG_DESP_RAT", &AbrePgDespRat);
    tecla(rateio, Qt::Key_F2); // "Incluir"
    ASSERT_EQ(rateio->mEstado, 2);
    QPointer<PG_CENTRO_CUSTO_RAT> centro = abre("MNU_PG_CENTRO_CUSTO_RAT", &AbrePgCentroCustoRat);
    tecla(centro, Qt::Key_F2);
    ASSERT_EQ(centro->mEstado, 2);

    // "Rateio de despesas" brought to the front: the split screen asks, and closes on Yes.
    ui.respostasCaixa.push_back(vbYes);
    TrazParaFrente(*rateio);
    EXPECT_TRUE(QTest::qWaitFor([&] { return centro.isNull() || !centro->isVisible(); }));
    EXPECT_EQ(ui.textos(), V{"Deseja Realmente Sair?"});
    ASSERT_EQ(QApplication::activeWindow(), rateio.data());
    EXPECT_TRUE(menu.Toolbar1(1)->isEnabled());
    EXPECT_TRUE(menu.Toolbar1(9)->isEnabled());
    EXPECT_TRUE(menu.MNU_ATALHOS(0)->isEnabled());

    // Its keys work at once: F2 saves (declined here), F7 closes it.
    ui.caixas.clear();
    ui.respostasCaixa.push_back(vbNo);
    tecla(rateio, Qt::Key_F2);
    EXPECT_EQ(ui.textos(), V{"Deseja gravar a duplicata atual?"});
    ui.respostasCaixa.push_back(vbYes);
    tecla(rateio, Qt::Key_F7);
    EXPECT_TRUE(rateio.isNull() || !rateio->isVisible());
    // No screen is active any more: the toolbar is off.
    EXPECT_FALSE(menu.Toolbar1(1)->isEnabled());
    EXPECT_FALSE(menu.MNU_ATALHOS(0)->isEnabled());
}
