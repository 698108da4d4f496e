/*
 * Opens the demo reports in the real preview window, from the reports menu or by a direct call,
 * and checks what the window and its report hold. No file is exported; the pages are read from the
 * report behind the viewer. Each window is closed and its pending deletion carried out before the
 * test goes on.
 */
#include "utilities/reports/relatorios_demo.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "reports/cube/menu_relatorios.h"
#include "shell/mdi_menu.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "utilities/reports/glb_relaprev.h"
#include "utilities/reports/leiautes.h"

namespace ambrel {
namespace {

TEST(RelatoriosDemo, EachLayoutOpensFromTheReportsMenuOnItsDemoRows)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    MDI_MENU menu;
    AcrescentaMenuRelatorios(menu);
    // The repeated call must add nothing; the search by name below expects exactly one action for
    // each layout.
    AcrescentaMenuRelatorios(menu); // once
    auto* relatorios = menu.findChild<QMenu*>("MNU_RELATORIOS");
    ASSERT_NE(relatorios, nullptr);
    for (const LeiauteRelatorio& l : LeiautesRelatorio()) {
        SCOPED_TRACE(l.codigo);
        const auto itens = menu.findChildren<QAction*>(QString("MNU_REL_") + l.codigo);
        ASSERT_EQ(itens.size(), 1);
        itens[0]->trigger();
        GLB_RELAPREV* janela = nullptr;
        // Triggering the action hands back no window, so it is looked up among the visible
        // top-level ones.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<GLB_RELAPREV*>(w); p && p->isVisible()) janela = p;
        ASSERT_NE(janela, nullptr);
        EXPECT_EQ(janela->windowTitle().toStdString(), l.titulo);
        const relatorio::Relatorio* r = janela->Arv->relatorio();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->leiaute().nome, l.codigo);
        EXPECT_TRUE(r->erro().empty()) << r->erro();
        EXPECT_FALSE(r->paginas().empty());
        janela->close();
        // No event loop runs here, so a deletion posted by the close is carried out by hand;
        // otherwise the old window could linger into the next layout's turn.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(ui.caixas.empty());
}

// EST107's print date is the server's date, set by its caller, on every order.
TEST(RelatoriosDemo, TheOrdersCarryTheServersDateAsTheirPrintDate)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    gRelogioServidor = [] { return DataHora{2026, 3, 15, 9, 30}; }; // the bank restores it
    GLB_RELAPREV* janela = AbreRelatorioDemo("EST107");
    ASSERT_NE(janela, nullptr);
    const relatorio::Relatorio* r = janela->Arv->relatorio();
    ASSERT_NE(r, nullptr);
    std::vector<std::string> datas;
    for (const relatorio::Pagina& p : r->paginas())
        for (const relatorio::Item& i : p.itens)
            if (i.controle == "LBL_DATA_IMP") datas.push_back(i.texto);
    // The time of day is left out of the caption. The design text would stay if the caller did not
    // set the date.
    EXPECT_EQ(datas, std::vector<std::string>(2, "Data Impressão: 15/03/2026")); // two orders
    EXPECT_TRUE(ui.caixas.empty());
    janela->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace ambrel
