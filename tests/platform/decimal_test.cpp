#include "platform/decimal.h"
#include "platform/erro.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(Decimal, LeavingTheRangeRaisesOverflowNeverAWrongNumber)
{
    const Decimal grande = *Decimal::deTexto("1e15"), teto = *Decimal::deTexto("1.7e28");
    const auto estoura = [](auto f, const char* caso) {
        try {
            f();
            ADD_FAILURE() << caso << ": no error";
        } catch (const ambrel::ErroSistema& e) {
            EXPECT_EQ(e.numero(), 6) << caso;
        }
    };
    estoura([&] { return grande * grande; }, "1e15 * 1e15");
    estoura([&] { return teto / *Decimal::deTexto("0.5"); }, "quotient");
    estoura([&] { return teto * 2; }, "double");
    estoura([&] { return teto + teto; }, "sum");
    estoura([&] { return -teto - teto; }, "difference");
    estoura(
        [&] {
            Decimal total = teto;
            total += *Decimal::deTexto("1e28");
            return total;
        },
        "running total");
    estoura(
        [&] {
            Decimal total = -teto;
            total -= *Decimal::deTexto("1e28");
            return total;
        },
        "running difference");
    estoura([] { return Decimal::deDouble(1e300); }, "1e300");
    estoura([] { return Decimal::deDouble(-2e28); }, "-2e28");
    estoura([&] { return teto.paraInteiro(); }, "64-bit integer");
    estoura([] { return Decimal::deUnidades(9223372036854775807LL, 0) * Decimal(1000000000000LL); }, "units");
    EXPECT_THROW(Decimal::deDouble(std::nan("")), std::domain_error);

    // a text beyond the range is not read
    EXPECT_FALSE(Decimal::deTexto("1e300"));
    EXPECT_FALSE(Decimal::deTexto("-99999999999999999999999999999"));
    EXPECT_FALSE(Decimal::deTexto("1e99999999999999999999"));
    EXPECT_FALSE(Decimal::deTexto("1e"));
    EXPECT_EQ(Decimal::deTexto("0e99999999999999999999")->texto(), "0");
    EXPECT_EQ(Decimal::deTexto("1e-99999999999999999999")->texto(), "0");

    // at the edges the results stay exact
    EXPECT_EQ((grande * *Decimal::deTexto("1e12")).texto(), "1000000000000000000000000000");
    EXPECT_EQ((*Decimal::deTexto("0.5") * *Decimal::deTexto("3e18")).texto(), "1500000000000000000");
    EXPECT_EQ((*Decimal::deTexto("-0.0000000001") * *Decimal::deTexto("0.5")).texto(), "-0.0000000001");
    EXPECT_EQ((*Decimal::deTexto("1e19") / *Decimal::deTexto("4")).texto(), "2500000000000000000");
    EXPECT_EQ((*Decimal::deTexto("1e27") / *Decimal::deTexto("3")).textoFixo(10),
              "333333333333333333333333333.3333333333");
    EXPECT_EQ(Decimal::deDouble(1e27).texto(), "1000000000000000000000000000");
    EXPECT_EQ(Decimal(-9223372036854775807LL - 1).paraInteiro(), -9223372036854775807LL - 1);
}
