#include "platform/decimal.h"

#include <gtest/gtest.h>

using ambrel::Decimal;

TEST(Decimal, ParsesAndRoundsHalfAwayFromZero)
{
    struct Caso {
        const char* entrada;
        int casas;
        const char* esperado;
    } casos[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"-3.5", 2, "-3.50"},
        {"0", 2, "0.00"},     {"0.005", 2, "0.01"},   {"-0.004", 2, "0.00"},
        {"1e-3", 3, "0.001"}, {"12.5", 0, "13"},      {"123456789012345.678", 2, "123456789012345.68"},
    };
    for (const auto& c : casos) {
        auto d = Decimal::deTexto(c.entrada);
        ASSERT_TRUE(d) << c.entrada;
        EXPECT_EQ(d->textoFixo(c.casas), c.esperado) << c.entrada;
    }
    EXPECT_FALSE(Decimal::deTexto("abc"));
    EXPECT_FALSE(Decimal::deTexto(""));
    EXPECT_FALSE(Decimal::deTexto("1.2.3"));
}

TEST(Decimal, FromDoubleUsesShortestText)
{
    EXPECT_EQ((Decimal::deDouble(0.1) + Decimal::deDouble(0.2)).texto(), "0.3");
    EXPECT_EQ(Decimal::deDouble(2.345).textoFixo(2), "2.35"); // the double is 2.34499999...
    EXPECT_EQ(Decimal::deDouble(-0.0).texto(), "0");
    EXPECT_EQ(Decimal::deDouble(1e-11).texto(), "0");
}

TEST(Decimal, BrazilianTextAndArithmetic)
{
    EXPECT_EQ(Decimal::deTextoBr("1.234,56")->texto(), "1234.56");
    EXPECT_EQ(Decimal::deTextoBr("-0,5")->textoFixo(2, ','), "-0,50");
    Decimal a = *Decimal::deTexto("10");
    EXPECT_EQ((a / 3).textoFixo(10), "3.3333333333");
    EXPECT_EQ((a * *Decimal::deTexto("0.18")).texto(), "1.8");
    EXPECT_EQ((*Decimal::deTexto("-1.5")).paraInteiro(), -2);
    EXPECT_THROW(a / 0, std::domain_error);
    EXPECT_LT(Decimal(1), *Decimal::deTexto("1.0000000001"));
}
