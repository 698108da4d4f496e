// The data grid's edit events and the popup-menu helper: what every editable screen builds on.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "data/interface_usuario.h"
#include "platform/erro.h"
#include "shell/controles.h"
#include "shell/menu_popup.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

TEST(GradeDados, EventsAroundACellEditAndTheKeys)
{
    ArrayGrade a(1, 3, 1, 2);
    GradeDados g;
    g.defineColunas({"A", "B"});
    g.defineArray(&a);
    std::vector<std::string> eventos;
    g.BeforeColUpdate = [&](EdicaoCelula& e) {
        eventos.push_back("antes " + e.valorAntigo.toStdString() + ">" + e.valor.toStdString());
        if (e.valor == "x") e.cancelar = true;
        e.valor = e.valor.toUpper();
        g.defineCelula(e.linha, 1, "outra");
    };
    g.AfterColUpdate = [&](int c) { eventos.push_back("coluna " + std::to_string(c)); };
    g.AfterInsert = [&] { eventos.push_back("inserida"); };
    g.AfterUpdate = [&] { eventos.push_back("atualizada"); };
    g.AfterDelete = [&] { eventos.push_back("excluida"); };
    g.ButtonClick = [&](int) { eventos.push_back("pesquisa"); };
    g.pontoVirgula = true;

    EXPECT_TRUE(g.editaCelula(2, 0, "ab"));
    EXPECT_EQ(g.celula(2, 0), "AB");
    EXPECT_EQ(g.celula(2, 1), "outra");
    EXPECT_FALSE(g.editaCelula(2, 0, "x")); // cancelled: the old text stays
    EXPECT_EQ(g.celula(2, 0), "AB");
    EXPECT_EQ(eventos,
              (std::vector<std::string>{"antes >ab", "coluna 0", "inserida", "atualizada", "antes AB>x"}));

    // F2 is the search; Ctrl+Delete removes the current row; a "." typed in an editor arrives as ",".
    eventos.clear();
    g.show();
    g.setCurrentIndex(g.model()->index(0, 0));
    QTest::keyClick(&g, Qt::Key_F2);
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(eventos, (std::vector<std::string>{"pesquisa", "excluida"}));
    EXPECT_EQ(g.celula(1, 0), "AB");
    EXPECT_EQ(g.celula(3, 0), "");
    g.ButtonClick = nullptr;
    g.setCurrentIndex(g.model()->index(2, 1));
    QTest::keyClick(&g, Qt::Key_F2); // without a search, F2 edits
    auto* editor = g.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "1.5");
    EXPECT_EQ(editor->text(), "1,5");
}

TEST(GradeDados, TheCellButtonOfAColumnRaisesTheSearch)
{
    ArrayGrade a(1, 3, 1, 2);
    GradeDados g;
    g.defineColunas({"A", "B"});
    g.defineArray(&a);
    int pesquisas = 0;
    g.ButtonClick = [&](int) { ++pesquisas; };
    g.defineColunasBotao({0});
    g.show();
    QToolButton* botao = g.botaoCelula();
    ASSERT_NE(botao, nullptr);
    g.setCurrentIndex(g.model()->index(1, 1));
    EXPECT_FALSE(botao->isVisible()); // a column without a button
    g.setCurrentIndex(g.model()->index(1, 0));
    ASSERT_TRUE(botao->isVisible());
    EXPECT_TRUE(g.visualRect(g.currentIndex()).contains(botao->geometry().center()));
    botao->click();
    EXPECT_EQ(pesquisas, 1);
}

// A column the program fills takes no typing; an error raised by a screen's cell check stays in the
// grid: the edit is cancelled, the old text kept, and the error goes to the central handler.
TEST(GradeDados, ProgramColumnsAndAFailingCellCheck)
{
    teste::UIRoteirizada ui;
    ArrayGrade a(1, 2, 1, 2);
    GradeDados g;
    g.defineColunas({"A", "B"});
    g.defineArray(&a);
    g.defineColunasSomenteLeitura({1});
    EXPECT_FALSE(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(g.model()->flags(g.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(g.editaCelula(1, 1, "42"));
    g.defineCelula(1, 1, "40");
    EXPECT_EQ(g.celula(1, 1), "40");

    g.BeforeColUpdate = [](EdicaoCelula& e) {
        if (e.valor == "erro") throw ErroSistema(6, "Estouro: o valor excede o limite dos números.");
    };
    EXPECT_TRUE(g.editaCelula(1, 0, "a"));
    ui.respostasErro.push_back(kRespostaCancelar);
    EXPECT_FALSE(g.editaCelula(1, 0, "erro"));
    EXPECT_EQ(g.celula(1, 0), "a");
    ASSERT_EQ(ui.erros.size(), 1u);
}

// Every column keeps room for its whole title, after a reload of its array too.
TEST(GradeDados, EachColumnKeepsRoomForItsTitle)
{
    ArrayGrade a(1, 3, 1, 2);
    GradeDados g;
    g.defineColunas({QString::fromUtf8("Código"), QString::fromUtf8("Mês/Ano (Competência)")});
    g.defineArray(&a);
    g.modelo()->recarrega();
    auto* h = g.horizontalHeader();
    for (int c = 0; c < 2; ++c)
        EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << c;
    EXPECT_GT(h->sectionSize(1), h->fontMetrics().horizontalAdvance(QString::fromUtf8("Mês/Ano (Competência)")));
}

TEST(MenuPopup, HoldsItsHandleWhileShown)
{
    struct UIMenu : teste::UIRoteirizada {
        long visto = 0;
        int mostraMenu(const std::vector<ItemMenu>& itens) override
        {
            visto = gMenuPopup;
            return teste::UIRoteirizada::mostraMenu(itens);
        }
    } ui;
    ui.respostasMenu = {2, 0};
    EXPECT_EQ(MostraMenuPopup({{1, "Um"}, {2, "Dois"}}), 2);
    EXPECT_NE(ui.visto, 0);
    EXPECT_EQ(gMenuPopup, 0);
    EXPECT_EQ(MostraMenuPopup({{1, "Um"}}), 0); // dismissed
}
