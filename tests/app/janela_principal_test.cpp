// The main window of --menu as a user meets it: the screens its menus open come up whole and take
// the keyboard, and closing it ends the program with the windows it opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "payables/screens/fixture_pg_cred.h"
#include "payables/screens/menu_contas_pagar.h"
#include "payables/screens/pg_cred.h"
#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/menu_relatorios.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/tela_protocolo.h"
#include "utilities/reports/glb_relaprev.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

class JanelaPrincipal : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        AcrescentaMenuContasPagar(MdiMenu());
        AcrescentaMenuRelatorios(MdiMenu());
        MdiMenu().show();
    }
    void TearDown() override
    {
        // Whatever a test left open goes without its questions.
        gFechandoSistema = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        gFechandoSistema = false;
        DescarregaMdiMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TelaPgCred::TearDown();
    }
    void escolhe(const char* item)
    {
        QAction* a = MdiMenu().findChild<QAction*>(item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    template <class Tela> Tela* aberta()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<Tela*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
};

} // namespace

// Every menu item of a screen makes it the active window, with the keyboard in it: when it opens,
// and when it is chosen again while the main window is in front.
TEST_F(JanelaPrincipal, AScreenChosenFromTheMenuIsActivatedWithTheKeyboard)
{
    MDI_MENU& menu = MdiMenu();
    // QWidget::isActiveWindow (and so qWaitForWindowActive) also holds for a window whose transient
    // parent is active: the application's active window is what counts.
    auto ativa = [](QWidget* w) {
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    };
    auto frenteMenu = [&] {
        menu.windowHandle()->requestActivate();
        return ativa(&menu);
    };
    const char* itens[] = {"MNU_PG_CRED", "MNU_PG_DESP_RAT", "MNU_PG_CENTRO_CUSTO_RAT", "MNU_PG_DEB"};
    std::vector<QWidget*> telas;
    for (const char* item : itens) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(frenteMenu());
        escolhe(item);
        QWidget* tela = nullptr;
        for (QWidget* w : menu.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isWindow() && w->isVisible() && std::find(telas.begin(), telas.end(), w) == telas.end())
                tela = w;
        ASSERT_NE(tela, nullptr);
        telas.push_back(tela);
        EXPECT_TRUE(ativa(tela));
    }
    for (size_t i = 0; i < telas.size(); ++i) {
        SCOPED_TRACE(itens[i]);
        ASSERT_TRUE(frenteMenu());
        escolhe(itens[i]);
        EXPECT_TRUE(ativa(telas[i]));
        QWidget* foco = QApplication::focusWidget();
        EXPECT_TRUE(foco && telas[i]->isAncestorOf(foco))
            << (foco ? foco->objectName().toStdString() : "none");
    }
}

// The payable-title screen's grids show their whole column titles the first time it is shown, as
// the menu opens it, before any reload of their rows.
TEST_F(JanelaPrincipal, TheTitleScreensGridsShowWholeColumnTitlesAtTheFirstShowing)
{
    escolhe("MNU_PG_CRED");
    auto* titulo = aberta<PG_CRED>();
    ASSERT_NE(titulo, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(titulo));
    int grades = 0;
    for (GradeDados* g : titulo->findChildren<GradeDados*>()) {
        if (!g->isVisible()) continue;
        ++grades;
        const QHeaderView* h = g->horizontalHeader();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            const QString texto = g->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << g->objectName().toStdString() << " " << c;
            EXPECT_GT(h->sectionSize(c), h->fontMetrics().horizontalAdvance(texto))
                << g->objectName().toStdString() << " " << texto.toStdString();
        }
    }
    EXPECT_GE(grades, 1); // the expense grid, on the tab the screen opens at
}

// With the title screen, the cube and a preview open, closing the main window asks about the typed
// title: "Não" keeps the program (every window) open; "Sim" ends it, no window of it left shown.
TEST_F(JanelaPrincipal, ClosingTheMainWindowAsksForTheDraftAndThenEndsEveryWindow)
{
    MDI_MENU& menu = MdiMenu();
    escolhe("MNU_PG_CRED");
    QPointer<PG_CRED> titulo = aberta<PG_CRED>();
    ASSERT_FALSE(titulo.isNull());
    menu.MNU_ATALHOS(0)->trigger(); // F2: a new title
    ASSERT_EQ(titulo->mEstado, 2);
    titulo->controle<QLineEdit>("Txt_Titulo")->setText("RASCUNHO");
    ui.respostasPeriodo = {RespostaPeriodo{"01/03/2025", "31/03/2025"}};
    escolhe("MNU_CONSULTA_DINAMICA");
    QPointer<CUBOAPRESENTACAO> cubo = aberta<CUBOAPRESENTACAO>();
    escolhe("MNU_REL_EST107");
    QPointer<GLB_RELAPREV> previa = aberta<GLB_RELAPREV>();
    ASSERT_FALSE(cubo.isNull());
    ASSERT_FALSE(previa.isNull());

    ui.respostasCaixa = {vbNo};
    EXPECT_FALSE(menu.close());
    ASSERT_FALSE(ui.caixas.empty());
    EXPECT_EQ(ui.caixas.back().texto, "Registro não foi Salvo Deseja Realmente Sair?");
    for (QWidget* w : {static_cast<QWidget*>(&menu), static_cast<QWidget*>(titulo.data()),
                       static_cast<QWidget*>(cubo.data()), static_cast<QWidget*>(previa.data())})
        EXPECT_TRUE(w && w->isVisible()) << (w ? w->objectName().toStdString() : "gone");
    EXPECT_EQ(titulo->controle<QLineEdit>("Txt_Titulo")->text(), "RASCUNHO");

    ui.respostasCaixa = {vbYes};
    EXPECT_TRUE(menu.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(titulo.isNull() && cubo.isNull() && previa.isNull());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->objectName().toStdString();
}
