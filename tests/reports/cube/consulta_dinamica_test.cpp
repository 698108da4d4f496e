#include "reports/cube/consulta_dinamica.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMenu>

#include "data/consultas.h"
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
