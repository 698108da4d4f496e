#include "reports/cube/consulta_dinamica.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMenu>

#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/cuboformula.h"
#include "reports/cube/menu_relatorios.h"
#include "shell/mdi_menu.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

TEST(ConsultaDinamica, OpensTheCubeOnThePointOfSaleSales)
{
    teste::BancoTeste banco(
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
    EXPECT_EQ(c.textoCelula(0, 2), "10,00"); // the average ticket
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
    teste::BancoTeste banco("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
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
