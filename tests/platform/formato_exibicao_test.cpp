/*
 * Checks that FormataExibicao turns a double and a pattern into Brazilian text, with a point
 * between thousands and a comma before the decimals.
 */
#include "platform/formato_exibicao.h"

#include <cmath>
#include <gtest/gtest.h>

using ambrel::FormataExibicao;

TEST(FormataExibicao, BrazilianTextByPattern)
{
    // A percent sign multiplies by 100, and an empty pattern shows the number without binary
    // noise, as in 0,3 for 0.1 + 0.2.
    struct Caso {
        double valor;
        const char* formato;
        const char* esperado;
    } casos[] = {
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {0.5, "#,##0.00", "0,50"},
        {-1234.5, "#,##0.000", "-1.234,500"},
        {1234.5678, "##0.000", "1234,568"},
        {0.0005, "##0.000", "0,001"},  // half away from zero
        {-0.0004, "##0.000", "0,000"}, // no sign on a zero
        {0.1234, "##0.00%", "12,34%"},
        {1.5, "#####0.00%", "150,00%"},
        {42, "000000", "000042"},
        {1234.5, "", "1234,5"},
        {0.1 + 0.2, "", "0,3"},
        {12, "#.##", "12"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataExibicao(c.valor, c.formato), c.esperado) << c.formato << " " << c.valor;
    EXPECT_EQ(FormataExibicao(std::nan(""), "#,##0.00"), "");
}
