#include "reports/cube/consulta_dinamica.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMenu>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/cuboformula.h"
#include "reports/cube/menu_relatorios.h"
#include "shell/mdi_menu.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

namespace {

// A cell by its row's branch, its column's day ("Total" for the days' total) and its visible fact's
// caption; (-1, -1) when the grid has none.
std::pair<int, int> celula(const cubo::Cubo& c, const std::string& filial, const std::string& dia,
                           const std::string& fato)
{
    const cubo::Grade& g = c.grade();
    int linha = -1, grupo = -1, indiceFato = -1;
    for (int i = 0; i < g.numLinhas(); ++i)
        if (c.rotuloMembro(cubo::kEixoLinhas, g.linhas[static_cast<size_t>(i)], 0) == filial) linha = i;
    for (size_t j = 0; j < g.colunas.size(); ++j)
        if (c.rotuloMembro(cubo::kEixoColunas, g.colunas[j], 0) == dia) grupo = static_cast<int>(j);
    for (size_t k = 0; k < g.fatos.size(); ++k)
        if (c.fatos()[static_cast<size_t>(g.fatos[k])].titulo() == fato) indiceFato = static_cast<int>(k);
    if (linha < 0 || grupo < 0 || indiceFato < 0) return {-1, -1};
    return {linha, grupo * static_cast<int>(g.fatos.size()) + indiceFato};
}

// The period typed: the month of the fixtures' sales.
const RespostaPeriodo kMarco2025{"01/03/2025", "31/03/2025"};

std::string texto(const cubo::Cubo& c, const std::string& filial, const std::string& dia,
                  const std::string& fato)
{
    const auto [linha, coluna] = celula(c, filial, dia, fato);
    return linha < 0 ? "?" : c.textoCelula(linha, coluna);
}

} // namespace

TEST(ConsultaDinamica, OpensTheCubeOnThePointOfSaleSales)
{
    teste::BancoTeste banco(
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) VALUES (1, 1, 1, '2025-03-05', 0), "
        "(1, 1, 2, '2025-03-06', 0), (1, 2, 1, '2025-03-05', 0), (2, 9, 1, '2025-03-05', 0);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
        "VLR_DESC_TOT_RAT) VALUES "
        "(1, 1, 1, 1, '2025-03-05', 10, 1, 12.90, 0.5), (1, 1, 2, 1, '2025-03-06', 11, 1, 7.10, 0), "
        "(1, 2, 1, 1, '2025-03-05', 10, 1, 30, 0), (2, 9, 1, 1, '2025-03-05', 10, 1, 99, 0)");
    teste::UIRoteirizada ui;
    ui.respostasPeriodo = {kMarco2025};
    CUBOAPRESENTACAO* janela = AbreConsultaDinamica();
    ASSERT_NE(janela, nullptr);
    const cubo::Cubo& c = janela->ContourCubeX1->cubo();
    EXPECT_EQ(c.numRegistros(), 3u); // company 1 only
    EXPECT_EQ(c.grade().numLinhas(), 2);
    EXPECT_EQ(c.textoCelula(0, 0), "20,00"); // branch 1: 12,90 + 7,10, days collapsed
    EXPECT_EQ(c.textoCelula(0, 2), "10,00"); // the average per item
    EXPECT_EQ(c.textoCelula(0, 3), "19,50"); // net: 20,00 - 0,50
    EXPECT_EQ(janela->mNomeFrmChamou, kFrmConsultaDinamica);
    EXPECT_TRUE(ui.erros.empty());
    janela->close();
}

TEST(ConsultaDinamica, TheMainWindowsReportsMenuOpensIt)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    ui.respostasPeriodo = {kMarco2025};
    MDI_MENU menu;
    AcrescentaMenuRelatorios(menu);
    AcrescentaMenuRelatorios(menu); // once
    ASSERT_EQ(menu.findChildren<QMenu*>("MNU_RELATORIOS").size(), 1);
    auto* relatorios = menu.findChild<QMenu*>("MNU_RELATORIOS");
    EXPECT_EQ(relatorios->title().toStdString(), "Relatórios");
    QAction* consulta = relatorios->findChild<QAction*>("MNU_CONSULTA_DINAMICA");
    ASSERT_NE(consulta, nullptr);
    EXPECT_EQ(consulta->text().toStdString(), "Consulta dinâmica");
    consulta->trigger();
    CUBOAPRESENTACAO* janela = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<CUBOAPRESENTACAO*>(w); c && !c->isHidden()) janela = c;
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->mNomeFrmChamou, kFrmConsultaDinamica);
    janela->close();
}

// A double-clicked fact goes into the formula as the parser reads it: a name with blanks in braces,
// a plain one bare; either way the check passes.
TEST(ConsultaDinamica, TheFormulaEditorTakesADoubleClickedFactWithBlanks)
{
    teste::BancoTeste banco(
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) VALUES "
        "(1, 1, 1, '2025-03-05', 0);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
        "VLR_DESC_TOT_RAT) VALUES (1, 1, 1, 1, '2025-03-05', 10, 1, 12.90, 0.5)");
    teste::UIRoteirizada ui;
    ui.respostasPeriodo = {kMarco2025};
    CUBOAPRESENTACAO* janela = AbreConsultaDinamica();
    ASSERT_NE(janela, nullptr);
    gCamposCubo = janela->mCampos;
    CUBOFORMULA d;
    d.CarregaFatos(*janela->ContourCubeX1);
    auto duploClique = [&d](const char* fato) {
        const QList<QListWidgetItem*> itens = d.lstAvailFields->findItems(QString::fromUtf8(fato), Qt::MatchExactly);
        ASSERT_EQ(itens.size(), 1) << fato;
        d.lstAvailFields->setCurrentItem(itens[0]);
        emit d.lstAvailFields->itemDoubleClicked(itens[0]);
    };
    d.mFormula->clear();
    duploClique("Valor venda");
    d.mFormula->insert("/2-");
    duploClique("Desconto");
    EXPECT_EQ(d.mFormula->text().toStdString(), "{Valor venda}/2-Desconto");
    d.Check(true);
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "Formula is OK");
    EXPECT_TRUE(d.bbOK->isEnabled());
    janela->close();
}

// The demo's branch 3 has a cancelled sale (7, 12,90): no sale. Each branch's cells equal SQL over the
// valid items of the valid sales, and the shares add up to the branches' sales.
TEST(ConsultaDinamica, TheDemosCellsAreWhatSqlSumsOverTheValidSales)
{
    teste::BancoTeste banco(teste::sqlDemo());
    teste::UIRoteirizada ui;
    ui.respostasPeriodo = {kMarco2025};
    CUBOAPRESENTACAO* janela = AbreConsultaDinamica();
    ASSERT_NE(janela, nullptr);
    cubo::Cubo& c = janela->ContourCubeX1->cubo();
    c.fato("PERCENTTOTOTALVLR_VENDA").visivel = true;
    c.alterado();
    const struct {
        const char *filial, *venda, *parte;
    } casos[] = {{"1", "116,30", "73,42%"}, {"2", "12,90", "8,14%"}, {"3", "29,20", "18,43%"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.filial);
        EXPECT_EQ(texto(c, k.filial, "Total", "Valor venda"), k.venda);
        EXPECT_EQ(texto(c, k.filial, "Total", "% Valor venda"), k.parte);
    }

    db::Recordset sql = AbreConsulta(
        "SELECT V.CD_FILIAL, SUM(I.TOT_IT) AS VENDA, SUM(ISNULL(I.VLR_DESC_TOT_RAT, 0)) AS DESCONTO, "
        "COUNT(*) AS ITENS FROM PDV_VD V INNER JOIN PDV_VD_IT I ON I.CD_EMP = V.CD_EMP AND "
        "I.CD_FILIAL = V.CD_FILIAL AND I.CD_VD = V.CD_VD WHERE V.CD_EMP = 1 AND V.ST_VD = 0 AND I.ST_IT = 1 "
        "GROUP BY V.CD_FILIAL");
    int filiais = 0;
    for (; !sql.eof(); sql.moveNext(), ++filiais) {
        const std::string filial = sql["CD_FILIAL"].valor().texto();
        SCOPED_TRACE(filial);
        const double venda = sql["VENDA"].valor().decimal().paraDouble();
        const double desconto = sql["DESCONTO"].valor().decimal().paraDouble();
        const double itens = sql["ITENS"].valor().decimal().paraDouble();
        const struct {
            const char* fato;
            double valor;
        } fatos[] = {{"Valor venda", venda},
                     {"Desconto", desconto},
                     {"Valor médio por item", venda / itens},
                     {"Valor líquido", venda - desconto}};
        for (const auto& f : fatos) {
            const auto [linha, coluna] = celula(c, filial, "Total", f.fato);
            ASSERT_GE(linha, 0) << f.fato;
            EXPECT_NEAR(c.grade().valor(linha, coluna), f.valor, 1e-9) << f.fato;
        }
    }
    EXPECT_EQ(filiais, 3);
    EXPECT_EQ(c.grade().numLinhas(), 3);
    EXPECT_TRUE(ui.erros.empty());
    janela->close();
}

// Branch 1: a cancelled sale with a valid item; branch 3: a valid sale with an item cancelled inside
// it (the two filters apart). Branch 2's only discount is NULL. Branch 3's sales carry times of day
// (and an item dated otherwise than its sale): one day, the sale's.
TEST(ConsultaDinamica, CountsTheValidItemsOfValidSalesOnTheSalesDay)
{
    teste::BancoTeste banco(
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) VALUES (1, 1, 1, '2025-03-05', 0), "
        "(1, 1, 2, '2025-03-05', 1), (1, 2, 1, '2025-03-06', 0), (1, 3, 1, '2025-03-05 10:30:00', 0), "
        "(1, 3, 2, '2025-03-05T18:00:00', 0), (1, 3, 3, '2025-03-05', 0);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
        "VLR_DESC_TOT_RAT) VALUES (1, 1, 1, 1, '2025-03-05', 10, 1, 10.00, 1.00), "
        "(1, 1, 1, 2, '2025-03-05', 11, 1, 30.00, NULL), (1, 1, 2, 1, '2025-03-05', 10, 1, 50.00, 0), "
        "(1, 2, 1, 1, '2025-03-06', 10, 1, 4.00, NULL), (1, 3, 1, 1, '2025-03-05', 10, 1, 5.00, 0), "
        "(1, 3, 1, 2, '2025-03-05', 20, 2, 99.00, 0), (1, 3, 2, 1, '2025-03-05', 10, 1, 7.00, 0), "
        "(1, 3, 3, 1, '2025-03-04', 10, 1, 62.80, 0)");
    teste::UIRoteirizada ui;
    ui.respostasPeriodo = {kMarco2025};
    CUBOAPRESENTACAO* janela = AbreConsultaDinamica();
    ASSERT_NE(janela, nullptr);
    cubo::Cubo& c = janela->ContourCubeX1->cubo();
    EXPECT_EQ(c.numRegistros(), 6u);
    const struct {
        const char *filial, *venda, *desconto, *medio, *liquido;
    } totais[] = {{"1", "40,00", "1,00", "20,00", "39,00"},
                  {"2", "4,00", "0,00", "4,00", "4,00"},
                  {"3", "74,80", "0,00", "24,93", "74,80"}};
    for (const auto& t : totais) {
        SCOPED_TRACE(t.filial);
        EXPECT_EQ(texto(c, t.filial, "Total", "Valor venda"), t.venda);
        EXPECT_EQ(texto(c, t.filial, "Total", "Desconto"), t.desconto);
        EXPECT_EQ(texto(c, t.filial, "Total", "Valor médio por item"), t.medio);
        EXPECT_EQ(texto(c, t.filial, "Total", "Valor líquido"), t.liquido);
    }

    c.defineNivelAberto(cubo::kEixoColunas, 1); // the days
    ASSERT_EQ(c.grade().colunas.size(), 3u);    // two days and their total
    EXPECT_EQ(texto(c, "3", "05/03/2025", "Valor venda"), "74,80");
    EXPECT_EQ(texto(c, "1", "05/03/2025", "Valor líquido"), "39,00");
    EXPECT_EQ(texto(c, "2", "06/03/2025", "Valor líquido"), "4,00");
    EXPECT_EQ(texto(c, "2", "05/03/2025", "Valor venda"), "");
    EXPECT_TRUE(ui.erros.empty());
    janela->close();
}

namespace {

// The statement of the window before it asked a period: every valid sale item the company ever had.
const char* const kSqlHistoriaToda =
    "SELECT I.CD_FILIAL, CONVERT(DATE, V.DT_VD) AS DT_VD, I.TOT_IT AS VLR_VENDA, "
    "ISNULL(I.VLR_DESC_TOT_RAT, 0) AS VLR_DESCONTO, I.TOT_IT AS VLR_MEDIO_ITEM, I.CD_PROD "
    "FROM PDV_VD_IT I INNER JOIN PDV_VD V ON V.CD_EMP = I.CD_EMP AND V.CD_FILIAL = I.CD_FILIAL "
    "AND V.CD_VD = I.CD_VD WHERE I.CD_EMP = 1 AND V.ST_VD = 0 AND I.ST_IT = 1 ORDER BY I.CD_FILIAL, V.DT_VD";

} // namespace

// Two months of sales (the edges of March included: a sale late on its last day, one at the first hour
// of April, one late on the last day of February). Asked for March, the window proposes the current
// month, reads March only, and each of its days shows what the window over the whole history showed
// for that day; a layout saved on the window over the whole history applies to it.
TEST(ConsultaDinamica, OneMonthOfTwoShowsThatMonthsFiguresAndAnEarlierLayoutApplies)
{
    teste::BancoTeste banco(
        "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'MASTER');"
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) VALUES (1, 1, 1, '2025-02-10', 0), "
        "(1, 1, 2, '2025-02-28 23:59:00', 0), (1, 1, 3, '2025-03-01', 0), (1, 1, 4, '2025-03-31T18:00:00', 0), "
        "(1, 1, 5, '2025-04-01', 0), (1, 2, 1, '2025-02-14', 0), (1, 2, 2, '2025-03-14 09:00:00', 0), "
        "(1, 2, 3, '2025-03-14', 1), (1, 3, 1, '2025-02-03', 0), (2, 1, 9, '2025-03-14', 0);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
        "VLR_DESC_TOT_RAT) VALUES (1, 1, 1, 1, '2025-02-10', 10, 1, 11.00, 1.00), "
        "(1, 1, 2, 1, '2025-02-28', 10, 1, 13.00, 0), (1, 1, 3, 1, '2025-03-01', 10, 1, 20.00, 2.00), "
        "(1, 1, 3, 2, '2025-03-01', 11, 1, 5.50, NULL), (1, 1, 4, 1, '2025-03-31', 10, 1, 7.25, 0.25), "
        "(1, 1, 5, 1, '2025-04-01', 10, 1, 99.00, 0), (1, 2, 1, 1, '2025-02-14', 10, 1, 40.00, 0), "
        "(1, 2, 2, 1, '2025-03-14', 10, 1, 8.00, 0), (1, 2, 2, 2, '2025-03-14', 11, 2, 50.00, 0), "
        "(1, 2, 3, 1, '2025-03-14', 10, 1, 70.00, 0), (1, 3, 1, 1, '2025-02-03', 10, 1, 3.00, 0), "
        "(2, 1, 9, 1, '2025-03-14', 10, 1, 1000.00, 0)");
    teste::UIRoteirizada ui;
    const auto relogio = gRelogioServidor;
    gRelogioServidor = [] { return DataHora{2026, 2, 11, 9, 30, 0}; };

    // The window as it was, over the whole history, with a layout saved on it: the days open and the
    // discount hidden.
    gCamposCubo = DescritoresConsultaDinamica();
    db::Recordset tudo = AbreConsulta(kSqlHistoriaToda);
    CUBOAPRESENTACAO antes;
    antes.CarregaApresentacao(kFrmConsultaDinamica, &tudo, "Consulta dinâmica de vendas",
                              "Vendas do ponto de venda por filial e dia");
    cubo::Cubo& a = antes.ContourCubeX1->cubo();
    a.defineNivelAberto(cubo::kEixoColunas, 1);
    a.fato("Desconto").visivel = false;
    a.alterado();
    antes.GravaCenario(true, "POR DIA");

    ui.respostasPeriodo = {kMarco2025};
    CUBOAPRESENTACAO* janela = AbreConsultaDinamica();
    gRelogioServidor = relogio;
    ASSERT_NE(janela, nullptr);
    ASSERT_EQ(ui.periodos.size(), 1u);
    EXPECT_EQ(ui.periodos[0].inicial, "01/02/2026");
    EXPECT_EQ(ui.periodos[0].final, "28/02/2026");
    cubo::Cubo& c = janela->ContourCubeX1->cubo();
    EXPECT_EQ(c.numRegistros(), 4u); // branch 1's three March items, branch 2's valid one
    EXPECT_EQ(janela->mDsHeader, "Vendas do ponto de venda por filial e dia, de 01/03/2025 a 31/03/2025");
    c.defineNivelAberto(cubo::kEixoColunas, 1);
    a.fato("Desconto").visivel = true;
    a.alterado();

    const char* const fatos[] = {"Valor venda", "Desconto", "Valor médio por item", "Valor líquido"};
    const struct {
        const char *filial, *dia;
    } diasMarco[] = {{"1", "01/03/2025"}, {"1", "31/03/2025"}, {"2", "14/03/2025"}};
    for (const auto& d : diasMarco)
        for (const char* f : fatos) {
            SCOPED_TRACE(std::string(d.filial) + " " + d.dia + " " + f);
            EXPECT_NE(texto(a, d.filial, d.dia, f), "?");
            EXPECT_EQ(texto(c, d.filial, d.dia, f), texto(a, d.filial, d.dia, f));
        }
    for (const char* dia : {"10/02/2025", "28/02/2025", "01/04/2025", "03/02/2025"})
        EXPECT_EQ(texto(c, "1", dia, "Valor venda"), "?") << dia; // no column for a day outside March
    EXPECT_EQ(texto(c, "3", "Total", "Valor venda"), "?");        // branch 3 sold in February only
    EXPECT_EQ(texto(c, "1", "Total", "Valor venda"), "32,75");
    EXPECT_EQ(texto(c, "1", "Total", "Valor líquido"), "30,50");
    EXPECT_EQ(texto(c, "2", "Total", "Valor venda"), "8,00");

    // The layout saved on the whole history: applied, the March rows kept.
    janela->GridToolBar_ButtonClick("cmd_abre_cenario");
    bool achou = false;
    for (int l = 1; l < janela->Grid_Cenarios->rowCount(); ++l)
        if (janela->Grid_Cenarios->item(l, 0)->text() == "POR DIA") {
            janela->Grid_Cenarios->setCurrentCell(l, 0);
            achou = true;
        }
    ASSERT_TRUE(achou);
    c.defineNivelAberto(cubo::kEixoColunas, 0);
    janela->Grid_Cenarios_DblClick();
    EXPECT_TRUE(ui.caixas.empty()) << (ui.caixas.empty() ? "" : ui.caixas[0].texto);
    EXPECT_EQ(janela->mCenarioAtual, "POR DIA");
    EXPECT_FALSE(janela->isHidden());
    EXPECT_EQ(c.numRegistros(), 4u);
    EXPECT_FALSE(c.fato("Desconto").visivel);
    EXPECT_EQ(texto(c, "1", "31/03/2025", "Valor venda"), "7,25");
    EXPECT_EQ(texto(c, "1", "Total", "Valor líquido"), "30,50");
    EXPECT_TRUE(ui.erros.empty());
    janela->close();
}

// A layout saved in one window, closed, is offered by a new window of another period ("Cenários"
// enabled, the layout listed) and applies there.
TEST(ConsultaDinamica, ALayoutSavedIsOfferedByTheNextWindowOfAnotherPeriod)
{
    teste::BancoTeste banco(
        "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'MASTER');"
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) VALUES (1, 1, 1, '2025-02-10', 0), "
        "(1, 1, 2, '2025-03-05', 0), (1, 2, 1, '2025-03-06', 0);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
        "VLR_DESC_TOT_RAT) VALUES (1, 1, 1, 1, '2025-02-10', 10, 1, 11.00, 1.00), "
        "(1, 1, 2, 1, '2025-03-05', 10, 1, 20.00, 2.00), (1, 2, 1, 1, '2025-03-06', 10, 1, 8.00, 0)");
    teste::UIRoteirizada ui;
    CUBOAPRESENTACAO* marco =
        AbreConsultaDinamica(PeriodoRelatorio{DataHora{2025, 3, 1}, DataHora{2025, 3, 31}});
    ASSERT_NE(marco, nullptr);
    EXPECT_FALSE(marco->Botao("cmd_abre_cenario")->isEnabled());
    cubo::Cubo& m = marco->ContourCubeX1->cubo();
    m.fato("Desconto").visivel = false;
    m.alterado();
    ui.respostasEntrada = {"sem desconto"};
    marco->GridToolBar_ButtonClick("cmd_salva_cenario");
    marco->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CUBOAPRESENTACAO* fevereiro =
        AbreConsultaDinamica(PeriodoRelatorio{DataHora{2025, 2, 1}, DataHora{2025, 2, 28}});
    ASSERT_NE(fevereiro, nullptr);
    EXPECT_TRUE(fevereiro->Botao("cmd_abre_cenario")->isEnabled());
    ASSERT_EQ(fevereiro->Grid_Cenarios->rowCount(), 2);
    EXPECT_EQ(fevereiro->Grid_Cenarios->item(1, 0)->text(), "SEM DESCONTO");
    cubo::Cubo& f = fevereiro->ContourCubeX1->cubo();
    ASSERT_TRUE(f.fato("Desconto").visivel);
    fevereiro->GridToolBar_ButtonClick("cmd_abre_cenario");
    fevereiro->Grid_Cenarios->setCurrentCell(1, 0);
    fevereiro->Grid_Cenarios_DblClick();
    EXPECT_TRUE(ui.caixas.empty()) << (ui.caixas.empty() ? "" : ui.caixas[0].texto);
    EXPECT_EQ(fevereiro->mCenarioAtual, "SEM DESCONTO");
    EXPECT_FALSE(f.fato("Desconto").visivel);
    EXPECT_EQ(f.numRegistros(), 1u); // February's one item
    fevereiro->close();
}

// A period typed wrong is said, and asked again as typed; a cancelled question opens no window.
TEST(ConsultaDinamica, AWrongPeriodIsSaidAndAskedAgainAsTypedCancelOpensNothing)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    const auto relogio = gRelogioServidor;
    gRelogioServidor = [] { return DataHora{2024, 2, 20}; };
    ui.respostasPeriodo = {RespostaPeriodo{"31/02/2024", "29/02/2024"}, RespostaPeriodo{"01/02/2024", "  /  /    "},
                           RespostaPeriodo{"10/02/2024", "09/02/2024"}, std::nullopt};
    EXPECT_EQ(AbreConsultaDinamica(), nullptr);
    gRelogioServidor = relogio;
    EXPECT_EQ(ui.textos(), (std::vector<std::string>{"Data inválida!", "Informe a data final!",
                                                     "Data final menor que a data inicial!"}));
    ASSERT_EQ(ui.periodos.size(), 4u);
    EXPECT_EQ(ui.periodos[0].inicial, "01/02/2024"); // February of a leap year
    EXPECT_EQ(ui.periodos[0].final, "29/02/2024");
    EXPECT_EQ(ui.periodos[1].inicial, "31/02/2024"); // what was typed
    EXPECT_EQ(ui.periodos[3].inicial, "10/02/2024");
    EXPECT_EQ(ui.periodos[3].final, "09/02/2024");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CUBOAPRESENTACAO*>(w) && !w->isHidden(), false);
}
