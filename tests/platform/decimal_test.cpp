/*
 * Checks Decimal in three ways: hand-picked tables, random texts against digit-by-digit arithmetic
 * done on strings, and random doubles against std::to_chars and std::from_chars. The random tests
 * seed their generators with constants, so a failing case comes back on the next run. Refusal
 * takes two forms: deTexto gives an empty result for a text it cannot hold, while conversions and
 * arithmetic throw.
 */
#include "platform/decimal.h"
#include "platform/erro.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

using ambrel::Decimal;

// A tie goes away from zero on both sides, so 2.345 gives 2.35 and -2.345 gives -2.35. A negative
// that rounds to nothing loses its sign: -0.004 at two places is 0.00.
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

// The parse against a long-hand reading of the same text: the digits moved by the point and the
// exponent, cut at the tenth decimal and rounded half away from zero on the next digit, as text.
// Random numbers of up to 45 digits, points anywhere, exponents either way, both signs and blanks
// around; beyond the 128-bit range of units the parse must refuse, never wrap.
TEST(Decimal, ParseAgreesWithTheLongHandReadingOfTheText)
{
    const std::string limite = "170141183460469231731687303715884105727"; // 2^127 - 1 units
    // Example: digits 12345 with the point at 2 and exponent -9 stand for 12.345e-9. The cut falls
    // at 2 - 9 + 10 = 3, so the units are 123, the next digit 4 does not round, and the text is
    // 0.0000000123.
    auto esperado = [&](bool neg, const std::string& digitos, int pontoEm, int expo) -> std::string {
        // units = digits before position pontoEm + expo + 10, the next digit rounds
        const int inteiros = pontoEm + expo + Decimal::kEscala;
        // A number far below one unit makes inteiros negative: the loop and the rounding are both
        // skipped and u stays empty, which later becomes 0.
        std::string u;
        for (int k = 0; k < inteiros; ++k)
            u += k < static_cast<int>(digitos.size()) ? digitos[static_cast<size_t>(k)] : '0';
        if (inteiros >= 0 && inteiros < static_cast<int>(digitos.size()) &&
            digitos[static_cast<size_t>(inteiros)] >= '5') { // + 1 in the text
            // The carry runs left over the nines: 1299 becomes 1300. When it runs off the front,
            // 99 has become 00 and the inserted 1 makes 100.
            int k = static_cast<int>(u.size()) - 1;
            for (; k >= 0 && u[static_cast<size_t>(k)] == '9'; --k)
                u[static_cast<size_t>(k)] = '0';
            if (k < 0) u.insert(u.begin(), '1'); else ++u[static_cast<size_t>(k)];
        }
        // Leading zeros go first, because the limit test below compares lengths and then
        // characters, which orders numbers correctly only without them.
        const auto primeiro = u.find_first_not_of('0');
        u = primeiro == std::string::npos ? "0" : u.substr(primeiro);
        if (u.size() > limite.size() || (u.size() == limite.size() && u > limite)) return "fora";
        // At least eleven digits are needed so that one is left before the point: 5 becomes
        // 00000000005 and then 0.0000000005.
        while (u.size() <= static_cast<size_t>(Decimal::kEscala))
            u.insert(u.begin(), '0');
        u.insert(u.size() - Decimal::kEscala, ".");
        return (neg && u.find_first_not_of("0.") != std::string::npos ? "-" : "") + u;
    };
    std::mt19937 gerador(20261215);
    auto ate = [&](int n) { return static_cast<int>(gerador() % static_cast<unsigned>(n + 1)); };
    for (int caso = 0; caso < 20000; ++caso) {
        const bool neg = ate(1) == 1;
        std::string digitos;
        // A quarter of the digits are forced to 9, which makes long carries frequent.
        for (int k = ate(44) + 1; k > 0; --k)
            digitos += static_cast<char>('0' + (ate(3) == 0 ? 9 : ate(9)));
        const int pontoEm = ate(static_cast<int>(digitos.size()));
        // The point may be left out only when it falls after the last digit; anywhere else
        // dropping it would change the number.
        const bool comPonto = ate(1) == 1 || pontoEm != static_cast<int>(digitos.size());
        const int expo = ate(3) == 0 ? ate(60) - 30 : 0;
        std::string texto = std::string(static_cast<size_t>(ate(2)), ' ') + (neg ? "-" : ate(1) ? "+" : "") +
                            digitos.substr(0, static_cast<size_t>(pontoEm)) + (comPonto ? "." : "") +
                            digitos.substr(static_cast<size_t>(pontoEm)) +
                            (expo != 0 || ate(5) == 0 ? "e" + std::to_string(expo) : "") +
                            std::string(static_cast<size_t>(ate(1)), '\t');
        const std::string e = esperado(neg, digitos, pontoEm, expo);
        const auto d = Decimal::deTexto(texto);
        if (e == "fora") {
            EXPECT_FALSE(d) << texto;
        } else {
            ASSERT_TRUE(d) << texto;
            EXPECT_EQ(d->textoFixo(Decimal::kEscala), e) << texto;
        }
    }
}

TEST(Decimal, FromDoubleUsesShortestText)
{
    // every double agrees with its shortest text, whichever way it is read
    std::mt19937_64 gerador(15122026);
    for (int caso = 0; caso < 200000; ++caso) {
        double v;
        // Cents up to ten billion, four decimals up to a million, 53 random bits scaled down by up
        // to 59 binary places, and four decimals with alternating sign.
        switch (caso % 4) {
        case 0: v = static_cast<double>(static_cast<long long>(gerador() % 2000000000001ULL) - 1000000000000LL) / 100; break;
        case 1: v = static_cast<double>(static_cast<long long>(gerador() % 20000000001ULL) - 10000000000LL) / 10000; break;
        case 2: v = std::ldexp(static_cast<double>(gerador() >> 11), -static_cast<int>(gerador() % 60)); break;
        default: v = static_cast<double>(gerador() % 1000000000000000ULL) / 1e4 * (caso % 8 == 3 ? -1 : 1);
        }
        char t[64];
        const std::string texto(t, std::to_chars(t, t + sizeof t, v).ptr);
        EXPECT_EQ(Decimal::deDouble(v), *Decimal::deTexto(texto)) << texto;
        // The way back is compared with the double nearest to the Decimal's own text, not with v,
        // since v may have more than the ten decimals kept.
        const Decimal d = *Decimal::deTexto(texto);
        double esperado = 0;
        const std::string exato = d.texto();
        std::from_chars(exato.data(), exato.data() + exato.size(), esperado);
        EXPECT_EQ(d.paraDouble(), esperado) << texto;
    }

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
    // teto sits just under the limit of about 1.7014e28, so it is valid itself while doubling it,
    // or adding 1e28, leaves the range.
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
    // This exponent does not fit 64 bits. It is refused after a digit other than zero, yet below
    // such an exponent gives 0 when the digits are zero or its sign is negative.
    EXPECT_FALSE(Decimal::deTexto("1e99999999999999999999"));
    EXPECT_FALSE(Decimal::deTexto("1e"));
    EXPECT_EQ(Decimal::deTexto("0e99999999999999999999")->texto(), "0");
    EXPECT_EQ(Decimal::deTexto("1e-99999999999999999999")->texto(), "0");

    // at the edges the results stay exact
    EXPECT_EQ((grande * *Decimal::deTexto("1e12")).texto(), "1000000000000000000000000000");
    EXPECT_EQ((*Decimal::deTexto("0.5") * *Decimal::deTexto("3e18")).texto(), "1500000000000000000");
    // Half a unit is a tie, so the smallest negative stays at one unit instead of vanishing.
    EXPECT_EQ((*Decimal::deTexto("-0.0000000001") * *Decimal::deTexto("0.5")).texto(), "-0.0000000001");
    // Ten decimals in the quotient call for 1e29 units times 1e10, which is 1e39 and past 128
    // bits, though the result fits.
    EXPECT_EQ((*Decimal::deTexto("1e19") / *Decimal::deTexto("4")).texto(), "2500000000000000000");
    EXPECT_EQ((*Decimal::deTexto("1e27") / *Decimal::deTexto("3")).textoFixo(10),
              "333333333333333333333333333.3333333333");
    EXPECT_EQ(Decimal::deDouble(1e27).texto(), "1000000000000000000000000000");
    // The lowest long long is written as a subtraction because its magnitude has no long long
    // literal.
    EXPECT_EQ(Decimal(-9223372036854775807LL - 1).paraInteiro(), -9223372036854775807LL - 1);
}
