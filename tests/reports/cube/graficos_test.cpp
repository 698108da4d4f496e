/*
 * Checks the chart side of the cube window: the type menu, the toolbar's switches and the copying
 * of grid pages into the chart's data grid. After a load the window's Chart1 becomes the global
 * current chart, and the handlers keep the chosen type and options in globals as well as in the
 * chart. A test sets a button's state and calls the handler, then reads the chart's fields back.
 * The first command brings up the hidden chart and ties mView to the cube; Esc undoes both.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "reports/cube/cubo_teste.h"
#include "reports/cube/cuboapresentacao.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
using namespace ambrel::cubo;

namespace {

class Graficos : public ::testing::Test {
  protected:
    void abre(CUBOAPRESENTACAO& j)
    {
        gCamposCubo = teste::DescritoresVendas();
        db::Recordset rs = teste::VendasCubo();
        j.CarregaApresentacao("REL_VENDAS", &rs, "Vendas", "");
    }
    // The checked state is set before the handler is called, as a real click on a checkable button
    // would leave it. The list of buttons can hold null entries, so these are skipped.
    void clica(CUBOAPRESENTACAO& j, const std::string& chave, bool pressionado)
    {
        for (QAction* a : j.botoesGrafico)
            if (a && a->objectName().toStdString() == chave) a->setChecked(pressionado);
        j.ChartToolBar_ButtonClick(chave);
    }
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
};

} // namespace

TEST_F(Graficos, TypeMenuAndThe3DSwitch)
{
    CUBOAPRESENTACAO j;
    abre(j);
    EXPECT_EQ(gGrafico, j.Chart1);
    EXPECT_EQ(gGraficoAtual, 1);
    // isVisibleTo tells whether the chart would appear if the window were shown, so the check does
    // not depend on the window being on screen.
    EXPECT_FALSE(j.Chart1->isVisibleTo(&j));
    EXPECT_EQ(j.botoesGrafico[1]->toolTip().toStdString(), "On\\Off Legend");
    EXPECT_EQ(j.botoesGrafico[4]->toolTip().toStdString(), "Chart in 3D");
    // This global holds the index of the disabled menu entry; it is set to a known value because
    // it outlives a single window.
    gTipoGrafico = 0;

    j.ChartToolBar_ButtonMenuClick("3dBar");
    EXPECT_EQ(j.Chart1->tipo, 0);
    EXPECT_EQ(gTipoGrafico, 5);
    EXPECT_FALSE(j.menuTipos[5]->isEnabled());
    clica(j, "tb3D", false);
    // The 3D and 2D forms of a shape are neighbours: bar is 0 and 1, line is 2 and 3. The switch
    // moves within the pair, here from 0 to 1.
    EXPECT_EQ(j.Chart1->tipo, 1);
    // The entry for chart 1 records the last switch used and its state; 4 is also the index of the
    // 3D button.
    EXPECT_EQ(gOpcoesGrafico[1].codigo, 4);
    EXPECT_FALSE(gOpcoesGrafico[1].estado);
    j.ChartToolBar_ButtonMenuClick("2dLine");
    EXPECT_EQ(j.Chart1->tipo, 3);
    EXPECT_TRUE(j.menuTipos[5]->isEnabled());
    EXPECT_FALSE(j.menuTipos[1]->isEnabled());
    clica(j, "tb3D", true);
    EXPECT_EQ(j.Chart1->tipo, 2);
    // An unknown key keeps the type but still moves the disabled entry.
    j.ChartToolBar_ButtonMenuClick("pizza");
    EXPECT_EQ(j.Chart1->tipo, 2);
    EXPECT_TRUE(j.menuTipos[1]->isEnabled());
    EXPECT_EQ(gTipoGrafico, 0);
    // A type outside those pairs is left alone by the 3D switch.
    j.Chart1->tipo = 10;
    clica(j, "tb3D", false);
    EXPECT_EQ(j.Chart1->tipo, 10);
    EXPECT_TRUE(j.Chart1->opcaoTipo);
}

TEST_F(Graficos, CommandsShowTheChartEscHidesItAndTheSwitches)
{
    CUBOAPRESENTACAO j;
    abre(j);
    // Axes off before they were ever on: the division counts take the remembered zeros.
    clica(j, "tbAxis", false);
    EXPECT_TRUE(j.Chart1->isVisibleTo(&j));
    EXPECT_EQ(j.mView, &j.ContourCubeX1->cubo());
    for (int id : {0, 1, 3}) {
        EXPECT_EQ(j.Chart1->eixos[static_cast<size_t>(id)].divisaoMaior, 0);
        EXPECT_EQ(j.Chart1->eixos[static_cast<size_t>(id)].divisaoMenor, 0);
        EXPECT_EQ(j.Chart1->eixos[static_cast<size_t>(id)].estiloGrade, 1);
        EXPECT_TRUE(j.Chart1->eixos[static_cast<size_t>(id)].escalaOculta);
    }
    // Values of its own for axis 1, to follow them through on and off: switching on stores 7 and 3
    // in md2 and mid2 and sets the major division to 1, switching off brings the 7 back.
    j.Chart1->eixos[1].divisaoMaior = 7;
    j.Chart1->eixos[1].divisaoMenor = 3;
    clica(j, "tbAxis", true);
    EXPECT_EQ(j.md2, 7);
    EXPECT_EQ(j.mid2, 3);
    EXPECT_EQ(j.Chart1->eixos[1].divisaoMaior, 1);
    EXPECT_EQ(j.Chart1->eixos[1].estiloGrade, 0);
    clica(j, "tbAxis", false);
    EXPECT_EQ(j.Chart1->eixos[1].divisaoMaior, 7);
    EXPECT_EQ(gOpcoesGrafico[1].codigo, 3);

    clica(j, "tbLegend", false);
    EXPECT_FALSE(j.Chart1->legenda);
    clica(j, "tbMarks", true);
    // Stops the test here if there is no series, since series[0] below would read past an empty
    // vector.
    ASSERT_FALSE(j.Chart1->series.empty());
    const Grafico::Serie& s = j.Chart1->series[0];
    EXPECT_TRUE(s.marcadorVisivel && !s.marcadorAutomatico);
    EXPECT_EQ(s.estiloMarcador, 15);
    EXPECT_EQ(s.posicaoRotulo, 8);
    EXPECT_EQ(s.corRotulo[2], 255);
    clica(j, "tbMarks", false);
    // Read from the vector again, because `s` would dangle if the click had refilled the series.
    EXPECT_EQ(j.Chart1->series[0].posicaoRotulo, 0);

    QKeyEvent outra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // sendEvent delivers at once, so the effect can be checked on the next line. Keys other than
    // Esc leave the chart up.
    QCoreApplication::sendEvent(j.Chart1, &outra);
    EXPECT_TRUE(j.Chart1->isVisibleTo(&j));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(j.Chart1, &esc);
    EXPECT_FALSE(j.Chart1->isVisibleTo(&j));
    EXPECT_EQ(j.mView, nullptr);
}

TEST_F(Graficos, PagesOfTheGridIntoTheChartsDataGrid)
{
    CUBOAPRESENTACAO j;
    // Nothing is loaded yet, so there is no page to count. The setter still works and holds its
    // value between 2 and 64.
    EXPECT_EQ(j.ColunasNaPagina(), -1);
    j.DefineColunasNaPagina(0);
    EXPECT_EQ(j.mColumnsOnPage, 2);
    j.DefineColunasNaPagina(100);
    EXPECT_EQ(j.mColumnsOnPage, 64);

    // Three branches on the rows, two facts, the days on the columns; branch 3 sold nothing on day 2.
    gCamposCubo = {teste::Descritor(1, "CD_FILIAL", "Filial"), teste::Descritor(1, "DT_VD", "Dia"),
                   teste::Descritor(3, "VLR_VENDA", "Valor"), teste::Descritor(5, "Dobro", "Dobro"),
                   CampoCubo{}};
    // Moves the day from the rows to the columns.
    gCamposCubo[1].Posicao = 1;
    gCamposCubo[3].Formula = "Valor*2";
    db::Recordset rs = teste::VendasCubo();
    rs.addNew();
    rs["CD_FILIAL"] = 3;
    rs["DT_VD"] = "2025-03-01";
    rs["VLR_VENDA"] = Decimal(7);
    rs.update();
    j.CarregaApresentacao("REL_VENDAS", &rs, "", "");
    Cubo& c = j.ContourCubeX1->cubo();
    // The days only show with this level open, and without totals the page holds nothing but days.
    c.defineNivelAberto(kEixoColunas, 1);
    c.dimensao("Dia").mostraTotais = false;
    c.alterado();
    // Set by hand because no chart command was clicked, which would otherwise have done it.
    j.mView = &c;
    j.DefineColunasNaPagina(2);
    EXPECT_EQ(j.ColunasNaPagina(), 2);
    // Page 0 takes two of the three days. The rows are 3 branches * 2 facts = 6.
    j.PreencheGrafico(0);
    const Grafico& g = *j.Chart1;
    EXPECT_EQ(g.linhas(), 6);
    EXPECT_EQ(g.colunas(), 2);
    EXPECT_EQ(g.niveisRotuloLinha(), 2);
    EXPECT_EQ(g.niveisRotuloColuna(), 1);
    // Indexes start at 1. Row 3 is the first row of branch 2; level 2 carries the branch and level
    // 1, the inner one, the fact.
    EXPECT_EQ(g.rotuloLinha(3, 2), "2");
    EXPECT_EQ(g.rotuloLinha(3, 1), "Valor");
    EXPECT_EQ(g.rotuloLinha(4, 1), "Dobro");
    EXPECT_EQ(g.rotuloColuna(2, 1), "02/03/2025");
    EXPECT_EQ(g.valor(1, 1), 100);
    EXPECT_EQ(g.valor(2, 1), 200);
    EXPECT_EQ(g.valor(5, 2), 0); // branch 3, day 2: empty, charted as zero
    EXPECT_EQ(g.valor(5, 1), 7);
    j.DefineColunasNaPagina(1); // 2 per page at least: the same count, nothing prepared again
    EXPECT_EQ(j.ColunasNaPagina(), 2);
}
