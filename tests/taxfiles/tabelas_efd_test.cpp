// The CFOP and CST tables built into the program.
#include "taxfiles/kernel/tabelas_efd.h"

#include <gtest/gtest.h>

using namespace ambrel::fiscal;

TEST(TabelasCodigos, CfopAndCst)
{
    EXPECT_EQ(DirecaoCfop("1102"), 'E');
    EXPECT_EQ(DirecaoCfop("3102"), 'E');
    EXPECT_EQ(DirecaoCfop("5405"), 'S');
    EXPECT_EQ(DirecaoCfop("7101"), 'S');
    EXPECT_EQ(DirecaoCfop("1000"), '\0'); // a group heading, not a code
    EXPECT_EQ(DirecaoCfop("5102 "), '\0');
    EXPECT_EQ(DirecaoCfop(""), '\0');

    EXPECT_TRUE(CstIcmsValido("000"));
    EXPECT_TRUE(CstIcmsValido("060"));
    EXPECT_TRUE(CstIcmsValido("102")); // Simples Nacional
    EXPECT_FALSE(CstIcmsValido("960")); // origin 9
    EXPECT_FALSE(CstIcmsValido("001")); // situation 01
    EXPECT_FALSE(CstIcmsValido("0102"));
}
