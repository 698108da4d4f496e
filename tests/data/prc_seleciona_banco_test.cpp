/*
 * Fills the selection dialog with server and bank pairs, then checks the grid layout and the index
 * left behind by a double click or by Esc.
 */
#include "data/prc_seleciona_banco.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ambrel;

TEST(PRC_SELECIONA_BANCO, DoubleClickChoosesRowAndEscChoosesNone)
{
    PRC_SELECIONA_BANCO dlg;
    dlg.preenche({{"srv1", "banco1"}, {"srv2", "banco2"}});
    auto* grid = dlg.findChild<QTableWidget*>("Grid_Bancos");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, 0)->text(), "srv2");
    EXPECT_TRUE(grid->horizontalHeaderItem(0)->text().startsWith(QString::fromUtf8("Endereço do servidor ")));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(grid->item(1, 0)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(grid->verticalHeader()->isHidden()); // two visible columns, no row numbers
    // -1 means that nothing was chosen. A choice counts from one, so row 1 of the grid, the
    // second, gives 2.
    EXPECT_EQ(dlg.gIndiceBanco(), -1);
    // Emitting the signal directly avoids mouse coordinates, so the dialog need not be shown.
    emit grid->cellDoubleClicked(1, 0);
    EXPECT_EQ(dlg.gIndiceBanco(), 2);

    PRC_SELECIONA_BANCO outro;
    outro.preenche({{"a", "b"}});
    outro.show();
    QTest::keyClick(&outro, Qt::Key_Escape);
    EXPECT_EQ(outro.gIndiceBanco(), -1);
    EXPECT_FALSE(outro.isVisible());
}
