// The period condition of a date column by engine: the server keeps its BETWEEN to the last second,
// the embedded engine a half-open range of whole days that the column's index still serves.
#include "data/periodo_sql.h"

#include "data/conexao.h"
#include "data/data_sql.h"
#include "platform/erro.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(PeriodoDiasSql, BetweenOnTheServerAndAHalfOpenRangeOnTheEmbeddedEngine)
{
    teste::BancoTeste banco;
    gRelogioServidor = [] { return DataHora{2024, 2, 29, 14, 5, 9}; };
    struct Caso {
        const char* tipo;
        const char* formato;
        std::string mes, anoBissexto, dia, ate;
    } casos[] = {
        {"SQL SERVER", "mm/dd/yyyy", "DT BETWEEN '03/01/2025' AND '03/31/2025 23:59:59'",
         "DT BETWEEN '02/01/2024' AND '02/29/2024 23:59:59'",
         "DT BETWEEN '02/29/2024' AND '02/29/2024 23:59:59'", "DT <= '03/31/2025 23:59:59'"},
        {"SQLITE", "yyyy-mm-dd", "(DT >= '2025-03-01' AND DT < '2025-04-01')",
         "(DT >= '2024-02-01' AND DT < '2024-03-01')", "(DT >= '2024-02-29' AND DT < '2024-03-01')",
         "DT < '2025-04-01'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        gPerfil.gTipoBanco = c.tipo;
        gDelimitadorDataIni = "'";
        gFormatoDataSql = c.formato;
        EXPECT_EQ(PeriodoDiasSql("DT", std::string_view("01/03/2025"), std::string_view("31/03/2025")),
                  c.mes);
        // a time after the date and the last day of a leap February; an empty text is the server's day
        EXPECT_EQ(PeriodoDiasSql("DT", DataHora{2024, 2, 1, 8, 0, 0}, DataHora{2024, 2, 29, 18, 30, 0}),
                  c.anoBissexto);
        EXPECT_EQ(PeriodoDiasSql("DT", std::string_view(""), std::string_view(" ")), c.dia);
        EXPECT_THROW(PeriodoDiasSql("DT", std::string_view("01/03/2025"), std::string_view("32/03/2025")),
                     ErroSistema);
        // the upper bound alone (a "T" time on the last day sorts after "23:59:59" on the embedded engine)
        EXPECT_EQ(AteODiaSql("DT", "31/03/2025"), c.ate);
        EXPECT_THROW(AteODiaSql("DT", "32/03/2025"), ErroSistema);
    }
}
