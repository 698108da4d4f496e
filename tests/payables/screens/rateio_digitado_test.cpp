// The apportionment grids on the demo, driven as a user drives them: clicks and key presses on the
// grid, the focus moving into the cell editor and back. A typed percentage or code takes and saves; a
// cell opened and left keeps its text; the mandatory cost-centre split is typed, saved and closed; the
// program's close is no trap; viewing a title from the split asks nothing while it loads.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "../engines/fixture_pagar.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_desp_rat.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "telas_pagar_abertas.h"
#include "titulo_demo.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

bool ativa(QWidget* w)
{
    TrazParaFrente(*w);
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
}

QPoint centro(GradeDados* g, int linha, int coluna)
{
    return g->visualRect(g->model()->index(linha - 1, coluna)).center();
}

// A double-click as the mouse makes it: a click, then the second press that makes it double.
void duploClique(QWidget* w, QPoint p)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
    QTest::mouseDClick(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

// A click on a cell, and a double-click that opens its editor (rows as the array's, from 1).
void clica(GradeDados* g, int linha, int coluna)
{
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centro(g, linha, coluna));
}

void abre(GradeDados* g, int linha, int coluna)
{
    duploClique(g->viewport(), centro(g, linha, coluna));
}

// A double-click on a row of a list: the split screen's selection of a line.
void duploClique(QTableWidget* lista, int linha)
{
    duploClique(lista->viewport(), lista->visualRect(lista->model()->index(linha, 3)).center());
}

// Keys go where the keyboard is: the first one opens the cell's editor, which takes the rest.
void digita(const char* texto)
{
    for (const char* c = texto; *c; ++c)
        QTest::keyClick(QApplication::focusWidget(), *c);
}

// Enter in the editor: the grid commits it once the key has been handled.
void enter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

// The array row whose first column reads `codigo` as a number (0: none).
int linhaDoCodigo(GradeDados* g, long codigo)
{
    for (int r = 1; r <= g->array()->UpperBound(1); ++r)
        if (numeroTexto(g->celula(r, 0)) == codigo) return r;
    return 0;
}

class RateioDigitado : public ::testing::Test {
  protected:
    explicit RateioDigitado(const std::string& sql = "") : banco(sqlDemo() + sql) {}
    void TearDown() override { FechaTelasPagar(); }
    // The cost-centre screen on the demo month, its 540,00 rent line selected by a double-click:
    // ADMINISTRACAO 44,44 % 240,00 in row 1, LOJA 55,56 % 300,00 in row 2.
    void selecionaAluguel(PG_CENTRO_CUSTO_RAT& tela)
    {
        tela.Acao_momento();
        tela.controle<CaixaMascara>("MSK_DTINI")->defineText("01/03/2025");
        tela.controle<CaixaMascara>("MSK_DTFIM")->defineText("31/03/2025");
        tela.Pesquisar();
        auto* lista = tela.controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
        int linha = 0;
        for (int r = 1; r < lista->rowCount() && !linha; ++r)
            if (CelulaFlex(lista, r, 5) == "540,00") linha = r;
        ASSERT_GT(linha, 0);
        duploClique(lista, linha);
        ASSERT_EQ(tela.mCdRatDesp, 1);
    }
    BancoTeste banco;
    UIRoteirizada ui;
};

std::string totalRateio(PG_CENTRO_CUSTO_RAT& tela)
{
    return tela.controle<QLabel>("LBL_TOT_RATEIO")->text().toStdString();
}
} // namespace

TEST_F(RateioDigitado, ACostCentreCellOpenedAndLeftKeepsItsTextAndTypedPercentagesSave)
{
    PG_CENTRO_CUSTO_RAT tela;
    tela.Form_Load();
    ASSERT_TRUE(ativa(&tela));
    selecionaAluguel(tela);
    auto* g = tela.controle<GradeDados>("TDBGridCentroCusto");
    ASSERT_EQ(g->celula(1, 1), "ADMINISTRACAO");
    ASSERT_EQ(g->celula(1, 2), "44,44");

    // Opened, and left for another cell or for a box outside the grid: no cent changes.
    abre(g, 1, 2);
    ASSERT_TRUE(g->editando());
    clica(g, 2, 0);
    EXPECT_FALSE(g->editando());
    abre(g, 1, 2);
    QTest::mouseClick(tela.controle<QLineEdit>("txtCdCentro"), Qt::LeftButton);
    EXPECT_FALSE(g->editando());
    EXPECT_EQ(g->celula(1, 2), "44,44");
    EXPECT_EQ(g->celula(1, 3), "240,00");
    EXPECT_EQ(totalRateio(tela), "540,00");

    // 50 typed on each line: the cell takes it and the current cell stays where it was typed.
    clica(g, 1, 2);
    digita("50");
    enter();
    EXPECT_EQ(g->celula(1, 2), "50,00");
    EXPECT_EQ(g->celula(1, 3), "270,00");
    EXPECT_EQ(g->currentIndex(), g->model()->index(0, 2));
    EXPECT_EQ(totalRateio(tela), "570,00");
    clica(g, 2, 2);
    digita("50");
    enter();
    EXPECT_EQ(g->celula(2, 3), "270,00");
    EXPECT_EQ(totalRateio(tela), "540,00");
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;

    ui.respostasCaixa.push_back(vbYes);
    tela.Acao_momento();
    EXPECT_EQ(ui.textos(), V{"Deseja gravar a duplicata atual?"});
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, VLR_RAT_DESP", "CD_CENTRO_CTB",
                     "CD_RAT_DESP = 1"),
              (V{"10|270", "11|270"}));
}

// Title 2500001 (documents 900,00: rent 60 % 540,00, energy 40 % 360,00) takes 50 % on each line;
// title 2500011 (800,00, 500,00 apportioned) is completed with a third line typed in an empty row.
TEST_F(RateioDigitado, ExpenseLinesTakeTypedPercentagesAndCodes)
{
    PG_DESP_RAT tela;
    tela.Form_Load();
    ASSERT_TRUE(ativa(&tela));
    tela.Acao_momento();
    auto carrega = [&](const char* numero) {
        tela.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        tela.controle<QLineEdit>("TxtDUP")->setText(numero);
        tela.controle<QLineEdit>("TxtAno")->setText("2025");
        tela.TxtAno_LostFocus();
    };
    auto* g = tela.controle<GradeDados>("TDBGridDespesa");
    carrega("2500001");
    const int aluguel = linhaDoCodigo(g, 400), energia = linhaDoCodigo(g, 401);
    ASSERT_GT(aluguel, 0);
    ASSERT_GT(energia, 0);

    abre(g, aluguel, 2);
    ASSERT_TRUE(g->editando());
    clica(g, energia, 0);
    EXPECT_EQ(g->celula(aluguel, 3), "540,00");
    clica(g, aluguel, 2);
    digita("50");
    enter();
    EXPECT_EQ(g->celula(aluguel, 2), "50,00");
    EXPECT_EQ(g->celula(aluguel, 3), "450,00");
    EXPECT_EQ(g->currentIndex(), g->model()->index(aluguel - 1, 2));
    clica(g, energia, 2);
    digita("50");
    enter();
    EXPECT_EQ(g->celula(energia, 3), "450,00");
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
    ui.respostasCaixa.push_back(vbYes);
    tela.Acao_momento();
    ASSERT_GE(ui.textos().size(), 3u);
    EXPECT_EQ(ui.textos()[1], "Registro gravado com sucesso!");
    // The rent's value changed: its cost-centre split is asked for again, the title left on the screen.
    EXPECT_EQ(ui.textos()[2].rfind("A despesa ALUGUEL teve o valor ou o mês alterado", 0), 0u);
    const char* doTitulo = "PG_DESP_RAT INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_EMP = PG_DESP_RAT.CD_EMP "
                           "AND L.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP";
    EXPECT_EQ(linhas(doTitulo, "CD_DESP_REC, PERC_DESP, VLR_DESP", "CD_DESP_REC", "L.NR_DP = 2500001"),
              (V{"400|50|450", "401|50|450"}));

    // The split screen took the front, on that line; put away here, the expense screen goes on.
    PG_CENTRO_CUSTO_RAT* centro = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<PG_CENTRO_CUSTO_RAT*>(w); c && c->isVisible()) centro = c;
    ASSERT_NE(centro, nullptr);
    EXPECT_EQ(CelulaFlex(centro->controle<QTableWidget>("MSHFlexGridRelacaoDespesas"), 1, 5), "450,00");
    delete centro;
    ASSERT_TRUE(ativa(&tela));

    ui.caixas.clear();
    ASSERT_EQ(tela.mEstado, 2);
    carrega("2500011");
    ASSERT_EQ(g->celula(3, 0), "");
    clica(g, 3, 0);
    digita("402");
    enter();
    EXPECT_EQ(g->celula(3, 1), "DESPESAS ADMINISTRATIVAS");
    EXPECT_EQ(g->celula(3, 4), "03/2025");
    clica(g, 3, 2);
    digita("37,5");
    enter();
    EXPECT_EQ(g->celula(3, 3), "300,00");
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
    ui.respostasCaixa.push_back(vbYes);
    tela.Acao_momento();
    EXPECT_EQ(linhas(doTitulo, "CD_DESP_REC, PERC_DESP, VLR_DESP", "CD_DESP_REC", "L.NR_DP = 2500011"),
              (V{"400|37.5|300", "401|25|200", "402|37.5|300"}));
}

namespace {
// Expense 402 needs a cost-centre split: a title saved on it opens the mandatory split. Both accounts
// have their number, which the split's list shows and its closing rule reads.
class RateioObrigatorio : public RateioDigitado {
  protected:
    RateioObrigatorio()
        : RateioDigitado("UPDATE GLB_DESP_REC SET RATEIO_CENTRO_CUSTO = 1, NR_CNT = '3.1.1.02' "
                         "WHERE CD_EMP = 1 AND CD_DESP_REC = 402; UPDATE GLB_DESP_REC SET NR_CNT = "
                         "'3.1.1.01' WHERE CD_EMP = 1 AND CD_DESP_REC = 400;")
    {
    }
    // The main window shown, and in it the split screen made mandatory on the demo's rent line.
    PG_CENTRO_CUSTO_RAT* abreAluguelNoMenu(MDI_MENU& menu)
    {
        menu.show();
        PG_CENTRO_CUSTO_RAT* centro = &AbrePgCentroCustoRat(&menu);
        centro->boolObrigaCentroCusto = true;
        centro->InicializaVariaveis("1", 0);
        return centro;
    }
    // A title of 100,00 on expense 402, saved.
    void gravaTitulo(PG_CRED& titulo)
    {
        titulo.Form_Load();
        titulo.Acao_momento();
        DigitaTituloDemo(titulo, "100,00");
        ui.respostasCaixa = {vbYes, vbYes}; // the save, and the title as a provision
        titulo.Acao_momento();
    }
};
} // namespace

// The split screen left minimised earlier comes back in front, restored; it insists while no split
// is saved; typed and saved, it closes and gives the title screen back.
TEST_F(RateioObrigatorio, TheMandatorySplitIsTypedSavedAndClosed)
{
    QPointer<PG_CENTRO_CUSTO_RAT> centro = &AbrePgCentroCustoRat(nullptr);
    centro->showMinimized();
    PG_CRED titulo;
    gravaTitulo(titulo);
    const V textos = ui.textos();
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Registro gravado com sucesso."), textos.end());
    ASSERT_EQ(centro.data(), &AbrePgCentroCustoRat(nullptr));
    EXPECT_TRUE(centro->isVisible());
    EXPECT_FALSE(centro->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(centro->boolObrigaCentroCusto);
    EXPECT_FALSE(titulo.isEnabled());
    auto* lista = centro->controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    ASSERT_EQ(CelulaFlex(lista, 1, 5), "100,00");

    ui.caixas.clear();
    EXPECT_FALSE(centro->close());
    EXPECT_EQ(ui.textos(), V{"Centro de custos não foi informado!"});

    ASSERT_TRUE(ativa(centro));
    duploClique(lista, 1);
    auto* g = centro->controle<GradeDados>("TDBGridCentroCusto");
    clica(g, 1, 0);
    digita("11");
    enter();
    EXPECT_EQ(g->celula(1, 1), "ADMINISTRACAO");
    clica(g, 1, 2);
    digita("100");
    enter();
    EXPECT_EQ(g->celula(1, 3), "100,00");
    ui.caixas.clear();
    ui.respostasCaixa.push_back(vbYes);
    centro->Acao_momento();
    EXPECT_EQ(ui.textos(), V{"Deseja gravar a duplicata atual?"});
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO C INNER JOIN PG_DESP_RAT R ON R.CD_EMP = C.CD_EMP AND "
                     "R.CD_RAT_DESP = C.CD_RAT_DESP",
                     "R.CD_DESP_REC, C.CD_CENTRO_CTB, C.VLR_RAT_DESP", "C.CD_CENTRO_CTB",
                     "R.CD_DESP_REC = 402"),
              V{"402|11|100"});

    ui.respostasCaixa.push_back(vbYes);
    EXPECT_TRUE(centro->close());
    EXPECT_EQ(ui.textos().back(), "Deseja Realmente Sair?");
    EXPECT_TRUE(titulo.isEnabled());
}

// Closing the program is not trapped by a split still waiting: told, the user may stay or leave.
TEST_F(RateioObrigatorio, TheProgramsCloseWithASplitWaitingAsksAndMayLeave)
{
    MDI_MENU& menu = MdiMenu();
    QPointer<PG_CENTRO_CUSTO_RAT> centro = abreAluguelNoMenu(menu);
    ASSERT_EQ(CelulaFlex(centro->controle<QTableWidget>("MSHFlexGridRelacaoDespesas"), 1, 5), "540,00");

    ui.respostasCaixa.push_back(vbNo);
    EXPECT_FALSE(menu.close());
    EXPECT_EQ(ui.textos(), (V{"Centro de custos não foi informado!", "Deseja Realmente Sair?"}));
    ASSERT_FALSE(centro.isNull());
    EXPECT_TRUE(centro->isVisible());
    // Its own close still refuses.
    EXPECT_FALSE(centro->close());

    ui.respostasCaixa.push_back(vbYes);
    EXPECT_TRUE(menu.close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(centro.isNull());
}

// "Visualizar dados da duplicata" on a typed mandatory split, the title screen not yet open: a window
// manager activates the title as it shows, while it loads (the split deactivated, then the title
// activated, before the load ends). Nothing is asked; the split stays behind it as typed.
TEST_F(RateioObrigatorio, ViewingTheTitleAsksNothingWhenTheActivationArrivesDuringItsLoad)
{
    MDI_MENU& menu = MdiMenu();
    QPointer<PG_CENTRO_CUSTO_RAT> centro = abreAluguelNoMenu(menu);
    ASSERT_TRUE(ativa(centro));
    auto* lista = centro->controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    duploClique(lista, 1);
    ASSERT_EQ(centro->mEstado, 2);
    auto* g = centro->controle<GradeDados>("TDBGridCentroCusto");
    clica(g, 1, 2);
    digita("50");
    enter();
    ASSERT_EQ(g->celula(1, 3), "270,00");

    struct Gerenciador : QObject {
        QPointer<QWidget> titulo;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* cred = qobject_cast<PG_CRED*>(o);
            if (cred && e->type() == QEvent::Show && !titulo) {
                titulo = cred;
                QApplication::setActiveWindow(cred);
                QTest::qWait(20);
            }
            return false;
        }
    } gerenciador;
    qApp->installEventFilter(&gerenciador);
    ui.respostasMenu.push_back(1);
    centro->MenuLista();
    QTest::qWait(50);
    qApp->removeEventFilter(&gerenciador);

    ASSERT_NE(gerenciador.titulo, nullptr);
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
    EXPECT_EQ(QApplication::activeWindow(), gerenciador.titulo.data());
    auto* titulo = static_cast<PG_CRED*>(gerenciador.titulo.data());
    EXPECT_EQ(titulo->controle<QLineEdit>("TxtDUP")->text(), "2500001");
    ASSERT_FALSE(centro.isNull());
    EXPECT_TRUE(centro->isVisible());
    EXPECT_EQ(g->celula(1, 3), "270,00");

    // Back on the split, a move to the title asks again.
    ASSERT_TRUE(ativa(centro));
    TrazParaFrente(*gerenciador.titulo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.caixas.empty(); }));
    ASSERT_FALSE(ui.caixas.empty());
    EXPECT_EQ(ui.caixas.front().texto, "Centro de custos não foi informado!");
}
