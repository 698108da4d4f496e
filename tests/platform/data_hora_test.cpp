/*
 * Checks conversions between Brazilian text, ISO text and epoch days, and that month and day
 * arithmetic respects month lengths and leap years.
 */
#include "platform/data_hora.h"

#include <gtest/gtest.h>

using ambrel::DataHora;

TEST(DataHora, TextFormsAndCalendar)
{
    EXPECT_EQ(DataHora::deTextoBr("29/02/2024")->iso(), "2024-02-29");
    EXPECT_FALSE(DataHora::deTextoBr("29/02/2023"));
    EXPECT_EQ(DataHora::deTextoBr("02/2023")->iso(), "2023-02-01");
    EXPECT_EQ(DataHora::deTextoBr("  /  /    "), std::nullopt);
    EXPECT_EQ(DataHora::deTextoBr("31/12/2023 23:59:59")->iso(), "2023-12-31 23:59:59");
    EXPECT_EQ(DataHora::deIso("2024-03-05 10:11:12.345")->formata("ddmmyyyy hh:nn:ss"), "05032024 10:11:12");
    // February 2023 has no day 31, so adding a month stops at its last day instead of running into
    // March.
    EXPECT_EQ(DataHora::deTextoBr("31/01/2023")->maisMeses(1).iso(), "2023-02-28");
    EXPECT_EQ(DataHora::deTextoBr("01/03/2024")->maisDias(-1).iso(), "2024-02-29");
    EXPECT_EQ(DataHora::deTextoBr("15/12/2023")->ultimoDiaMes().iso(), "2023-12-31");
    EXPECT_EQ(DataHora::deDiasEpoca(DataHora{2000, 1, 1}.diasEpoca()).iso(), "2000-01-01");
}
