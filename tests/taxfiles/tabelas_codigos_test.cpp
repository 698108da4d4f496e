// The CFOP and CST tables built into the program.
#include "taxfiles/kernel/tabelas_codigos.h"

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

    EXPECT_TRUE(CodigoCstIcms("A", "0"));
    EXPECT_TRUE(CodigoCstIcms("B", "60"));
    EXPECT_TRUE(CodigoCstIcms("SN", "102"));
    EXPECT_FALSE(CodigoCstIcms("A", "9"));
    EXPECT_FALSE(CodigoCstIcms("B", "01"));
    EXPECT_FALSE(CodigoCstIcms("B", "102"));
}
