// Month-boundary date helpers: results independent of today's date, and non-dates refused.
#include "data/datas.h"

#include "platform/erro.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(Datas, MonthBoundaries)
{
    // Each expected value fits the given date moved one month on, less one day: 31/01/2023 is held
    // to 28/02 and so gives 27/02, while 02/2023 counts from 01/02.
    EXPECT_EQ(RetornaUltimaDataMes("01/02/2024"), "29/02/2024");
    EXPECT_EQ(RetornaUltimaDataMes("31/01/2023"), "27/02/2023");
    EXPECT_EQ(RetornaUltimaDataMes("02/2023"), "28/02/2023");
    EXPECT_EQ(RetornaUltimaDataMes("01/12/2023"), "31/12/2023");

    std::string data = "15/03/2024";
    EXPECT_EQ(RetornaPrimeiroDiaMes(data), "01/03/2024");
    EXPECT_EQ(data, "15/03/2024");
    data = "5/3/2024";
    EXPECT_EQ(RetornaPrimeiroDiaMes(data), "01/03/2024");
    EXPECT_EQ(data, "05/03/2024"); // rewritten as dd/mm/yyyy

    EXPECT_EQ(RetornaData(DataHora{2024, 2, 29}), (DataHora{2024, 2, 29}));
}

TEST(Datas, LastDayUsesTheCallersYear)
{
    EXPECT_EQ(RetornaUltimoDiaMes(2, 2024), 29);
    EXPECT_EQ(RetornaUltimoDiaMes(2, 2023), 28);
    // 2100 divides by 100 but not by 400, so it is no leap year.
    EXPECT_EQ(RetornaUltimoDiaMes(2, 2100), 28);
    EXPECT_EQ(RetornaUltimoDiaMes(12, 2023), 31);
    EXPECT_EQ(RetornaUltimoDiaMes(4, 2025), 30);
}

TEST(Datas, NotADateRaisesTypeMismatch)
{
    for (const char* texto : {"", "  /  /    ", "31/02/2024", "abc", "13/2024"}) {
        try {
            RetornaUltimaDataMes(texto);
            // Reached only when nothing was thrown; the failure is recorded with its text and the
            // loop goes on.
            ADD_FAILURE() << texto;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroTipoIncompativel);
        }
    }
    // The helper can rewrite its argument, so a refused text must leave the caller's string as it
    // was.
    std::string ruim = "xx";
    EXPECT_THROW(RetornaPrimeiroDiaMes(ruim), ErroSistema);
    EXPECT_EQ(ruim, "xx");
    EXPECT_THROW(RetornaUltimoDiaMes(13, 2024), ErroSistema);
    EXPECT_THROW(RetornaUltimoDiaMes(0, 2024), ErroSistema);
}
