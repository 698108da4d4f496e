// The money cells of the payable-title screen's grids: "1.000,00" typed key by key arrives as
// "1,000,00" (a "." typed in a grid is a ","), which reads as no amount; it, and a text such as "abc",
// is refused with a warning that names the cell, and the cell keeps its value.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "shell/controles.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

std::string recusa(const char* coluna, int linha, const char* digitado)
{
    return std::string("O valor digitado em \"") + coluna + "\" (linha " + std::to_string(linha) +
           ") não é um número: " + digitado + "\r\n\r\nDigite o valor sem separador de milhar, como 1000,00.";
}

class CelulasValorPgCred : public TelaPgCred {
  protected:
    // A new title of supplier 10 with a document of 300,00, a withheld tax and an expense line.
    void SetUp() override
    {
        TelaPgCred::SetUp();
        tela->Acao_momento();
        ASSERT_EQ(tela->mEstado, 2);
        tela->controle<QLineEdit>("TxtCd_Forn")->setText("00010");
        for (auto [c, v] : {std::pair{1, "000900"}, {2, "10/03/2024"}, {3, "300,00"}})
            tela->mArrayNotasFiscais.SetValue(1, c, v);
        int c = 1;
        for (const char* v : {"0007", "X", "300,00", "1,50", "4,50", "Não", "1,50"})
            tela->mArrayImpostos.SetValue(1, c++, v);
        c = 1;
        for (const char* v : {"0300", "ALUGUEL", "100,00", "300,00", "03/2024"})
            tela->mArrayDespesas.SetValue(1, c++, v);
        for (const char* g : {"TDBGridNotasFiscais", "DBG_IMPOSTO", "TDBGridDespesas"})
            grade(g)->modelo()->recarrega();
    }
    GradeDados* grade(const char* nome) { return tela->controle<GradeDados>(nome); }
};

} // namespace

TEST_F(CelulasValorPgCred, ATextThatIsNoAmountIsRefusedNamingTheCell)
{
    const struct {
        const char* grade;
        int coluna;
        const char* titulo;
    } celulas[] = {
        {"TDBGridNotasFiscais", 2, "Valor Nota"}, {"DBG_IMPOSTO", 2, "Base Imposto"},
        {"DBG_IMPOSTO", 3, "% cobrado"},          {"DBG_IMPOSTO", 4, "Valor Retido"},
        {"TDBGridDespesas", 2, "% Perc"},         {"TDBGridDespesas", 3, "Valor Rateio"},
    };
    for (const auto& c : celulas) {
        GradeDados* g = grade(c.grade);
        for (const char* digitado : {"1,000,00", "abc"}) {
            SCOPED_TRACE(std::string(c.titulo) + " " + digitado);
            ui.caixas.clear();
            const V antes{g->celula(1, 2).toStdString(), g->celula(1, 3).toStdString(),
                          g->celula(1, 4).toStdString()};
            EXPECT_FALSE(g->editaCelula(1, c.coluna, digitado));
            EXPECT_EQ(ui.textos(), V{recusa(c.titulo, 1, digitado)});
            EXPECT_EQ((V{g->celula(1, 2).toStdString(), g->celula(1, 3).toStdString(),
                         g->celula(1, 4).toStdString()}),
                      antes);
        }
    }
    // The same amount typed without the thousands point is taken.
    ui.caixas.clear();
    EXPECT_TRUE(grade("TDBGridNotasFiscais")->editaCelula(2, 2, "1000,00"));
    EXPECT_EQ(grade("TDBGridNotasFiscais")->celula(2, 2), "1.000,00");
    EXPECT_TRUE(ui.textos().empty());
}

TEST_F(CelulasValorPgCred, AnAmountTypedKeyByKeyWithThousandsPointsIsNotDroppedSilently)
{
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    GradeDados* g = grade("TDBGridNotasFiscais");
    g->setFocus();
    // Row 1 holds 300,00; row 2 is a new line.
    for (int linha : {1, 2}) {
        for (const char* digitado : {"1.000,00", "abc"}) {
            SCOPED_TRACE(std::to_string(linha) + " " + digitado);
            ui.caixas.clear();
            const QString antes = g->celula(linha, 2);
            g->setCurrentIndex(g->model()->index(linha - 1, 2));
            g->edit(g->currentIndex());
            QLineEdit* editor = nullptr;
            for (auto* e : g->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) editor = e; // the one just opened, not a closed one yet to go
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, digitado);
            const std::string chegou = editor->text().toStdString();
            if (std::string(digitado) == "1.000,00") {
                EXPECT_EQ(chegou, "1,000,00");
            }
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the editor commits after the key
            EXPECT_EQ(ui.textos(), V{recusa("Valor Nota", linha, chegou.c_str())});
            EXPECT_EQ(g->celula(linha, 2), antes);
        }
    }
    EXPECT_EQ(g->celula(1, 2), "300,00");
    EXPECT_EQ(g->celula(2, 2), "");
}
