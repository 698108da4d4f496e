// The EFD ICMS/IPI layout tables as the writers' tests use them, and lines of the line builder
// checked against them.
#include "support/layout_efd.h"

#include "taxfiles/kernel/registro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;
using ambrel::teste::LayoutEfd;

TEST(LayoutEfd, FieldCountsOfTheLayout)
{
    const LayoutEfd* layout = LayoutEfd::carrega();
    if (!layout) GTEST_SKIP() << "layout tables missing: " << LayoutEfd::pasta();

    EXPECT_EQ(layout->numCampos("0000"), 14);
    EXPECT_EQ(layout->numCampos("0190"), 2);
    EXPECT_EQ(layout->numCampos("C100"), 28);
    EXPECT_EQ(layout->numCampos("9999"), 1);
    EXPECT_EQ(layout->numCampos("ZZZZ"), std::nullopt);

    std::vector<std::string> linhas = {
        Registro("0190").campo("UN").campo("Unidade").linha(),
        Registro("G001").campo("1").linha(),
        Registro("9999").campoNumero(12.0).linha(),
    };
    EXPECT_TRUE(layout->confere(linhas).empty());
    EXPECT_EQ(layout->confere({Registro("0190").campo("UN").linha()}).size(), 1u);
}

TEST(LayoutEfd, AnalisaLinha)
{
    auto l = teste::analisaLinha("|0460|994|ICMS ST Interna - RE|");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->registro, "0460");
    EXPECT_EQ(l->numCampos, 2);
    EXPECT_EQ(teste::analisaLinha("|E250|001|||||")->numCampos, 5);
    EXPECT_FALSE(teste::analisaLinha("0460|994"));
}
