// Enter in the search dialog, pressed where the user is: in the list it takes the row chosen (one
// choice) or the rows ticked (several), as the double-click and OK do; in the filter box it searches
// once. The dialog is shown and active, so a key the boxes leave over reaches its default button.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "data/globais.h"
#include "shell/fixture_shell.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

namespace {

class PesquisaTeclas : public ::testing::Test {
  protected:
    PesquisaTeclas()
        : banco(std::string(kFixtureShell) +
                "INSERT INTO GLB_IMPOSTOS (CD_CTR, DS_IMP) VALUES (12, 'ISS'), (7, 'IPI');")
    {
        gCodEmpresa = 1;
        gCodUsuario = 1;
        anterior = gExibePesquisa;
        gExibePesquisa = [this](FRM_PESQUISA& f) {
            f.show();
            QApplication::setActiveWindow(&f);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            roteiro(f);
            aceito = f.result() == QDialog::Accepted && !f.isVisible();
        };
    }
    ~PesquisaTeclas() override { gExibePesquisa = anterior; }

    static QTableView* grade(FRM_PESQUISA& f) { return f.findChild<QTableView*>("GRD_RESULTADO"); }
    static void clica(FRM_PESQUISA& f, int linha)
    {
        QTableView* g = grade(f);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(linha, 1)).center());
    }
    int buscas(const char* texto) const
    {
        int n = 0;
        for (const auto& c : ui.caixas)
            n += c.texto == texto;
        return n;
    }

    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    std::function<void(FRM_PESQUISA&)> roteiro;
    std::function<void(FRM_PESQUISA&)> anterior;
    bool aceito = false;
};

} // namespace

// One choice: the arrows go down to the third tax and Enter takes it, as a double-click would.
TEST_F(PesquisaTeclas, EnterInTheListTakesTheRowChosen)
{
    roteiro = [](FRM_PESQUISA& f) {
        ASSERT_TRUE(f.Pesquisa());
        QTableView* g = grade(f);
        ASSERT_EQ(g->model()->rowCount(), 5);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Down);
        ASSERT_EQ(g->currentIndex().row(), 2);
        QTest::keyClick(g, Qt::Key_Return);
    };
    PesquisaImposto(0);
    EXPECT_TRUE(aceito);
    EXPECT_EQ(gRetornoPesquisa.textoOu("null"), "3");

    // Several: two rows ticked by clicks, Enter takes both, in the order of the rows.
    roteiro = [](FRM_PESQUISA& f) {
        ASSERT_TRUE(f.Pesquisa());
        QTableView* g = grade(f);
        clica(f, 4);
        clica(f, 1);
        ASSERT_EQ(g->selectionModel()->selectedRows().size(), 2);
        QTest::keyClick(g, Qt::Key_Enter);
    };
    PesquisaImposto(1);
    EXPECT_TRUE(aceito);
    ASSERT_EQ(gContasSelecionadas.UpperBound(1), 2);
    EXPECT_EQ(gContasSelecionadas.Value(1, 0).inteiro(), 2);
    EXPECT_EQ(gContasSelecionadas.Value(2, 0).inteiro(), 12);
}

// Enter in the filter box searches once: a date that is no date is told once, and a good filter
// lists its rows with the dialog still open; in the list with no rows listed, Enter searches.
TEST_F(PesquisaTeclas, EnterInTheFilterBoxSearchesOnce)
{
    int16_t tipo = 0;
    roteiro = [this](FRM_PESQUISA& f) {
        auto* campo = f.findChild<QComboBox*>("CBO_CAMPO");
        auto* texto = f.findChild<QLineEdit*>("TXT_PESQUISA");
        campo->setCurrentIndex(3); // "Data Vencto", a range of dates
        texto->setText("31/02/2024");
        texto->setFocus();
        QTest::keyClick(texto, Qt::Key_Return);
        EXPECT_EQ(buscas("Data informada inválida!"), 1);
        EXPECT_TRUE(f.isVisible());

        texto->setText("10/05/2024");
        QTest::keyClick(texto, Qt::Key_Return);
        EXPECT_EQ(buscas("Data informada inválida!"), 1);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(grade(f)->model()->rowCount(), 1);

        // The list emptied by a filter that finds nothing: Enter there lists again.
        campo->setCurrentIndex(0);
        texto->setText("NADA");
        QTest::keyClick(texto, Qt::Key_Return);
        ASSERT_EQ(grade(f)->model()->rowCount(), 0);
        texto->clear();
        QTest::keyClick(grade(f), Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(grade(f)->model()->rowCount(), 1);
        f.reject();
    };
    PesquisaContasPagar(tipo, 0);
    EXPECT_FALSE(aceito);
}
