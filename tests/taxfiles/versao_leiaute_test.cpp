// The layout version code by final date and the version predicates.
#include "taxfiles/sped/block0/versao_leiaute.h"

#include "platform/erro.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

TEST(VersaoLeiaute, CodeAndCaptionByFinalDate)
{
    struct Caso {
        const char* data;
        const char* codigo;
        std::string_view legenda;
    };
    // The dates sit on both sides of a change: 30/06/2012 still gives "005" and the next day
    // "006", the one change in mid-year; the others tried fall on 1 January. The caption changes
    // along with "017", and 2031 still gets "020", the last code here.
    for (Caso c :
         {Caso{"30/06/2012", "005", kLegendaCartao}, Caso{"01/07/2012", "006", kLegendaCartao},
          Caso{"31/12/2012", "006", kLegendaCartao}, Caso{"01/01/2013", "007", kLegendaCartao},
          Caso{"31/12/2018", "012", kLegendaCartao}, Caso{"01/01/2019", "013", kLegendaCartao},
          Caso{"31/12/2022", "016", kLegendaCartao}, Caso{"15/03/2023", "017", kLegendaInstrumentos},
          Caso{"31/12/2024", "018", kLegendaInstrumentos}, Caso{"31/12/2025", "019", kLegendaInstrumentos},
          Caso{"01/01/2026", "020", kLegendaInstrumentos}, Caso{"31/12/2031", "020", kLegendaInstrumentos}}) {
        // A new context for each row, so that a code left by the row before cannot satisfy the
        // check.
        ContextoGeracao g;
        EXPECT_EQ(DefineVersaoLeiaute(g, c.data), c.legenda) << c.data;
        EXPECT_EQ(g.mCodVersao, c.codigo) << c.data;
    }
}

TEST(VersaoLeiaute, BadFinalDateChangesNothing)
{
    ContextoGeracao g;
    // Differs from the "017" that a real date in March 2023 gives, so a code written before the
    // date is refused would show.
    g.mCodVersao = "016";
    try {
        DefineVersaoLeiaute(g, "31/02/2023");
        FAIL() << "a date that does not exist was accepted";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), 13);
    }
    EXPECT_EQ(g.mCodVersao, "016");
}

TEST(VersaoLeiaute, Predicates)
{
    EXPECT_EQ(numeroVersao("017"), 17);
    // The code must have its three digits: "17" throws just as the empty text does.
    EXPECT_THROW(numeroVersao(""), ErroSistema);
    EXPECT_THROW(numeroVersao("17"), ErroSistema);
    // Each pair below takes the versions on either side of a change.
    EXPECT_FALSE(versaoTemBlocoB("012"));
    EXPECT_TRUE(versaoTemBlocoB("013"));
    EXPECT_FALSE(versaoTemDifal("009"));
    EXPECT_TRUE(versaoTemDifal("010"));
    EXPECT_FALSE(versaoTemBlocoK("009"));
    EXPECT_TRUE(versaoTemBlocoK("010"));
    EXPECT_FALSE(versaoTemK010("016"));
    EXPECT_TRUE(versaoTemK010("017"));
    EXPECT_FALSE(versaoTem1010("005"));
    EXPECT_TRUE(versaoTem1010("006"));
    EXPECT_EQ(camposRegistro1010("012"), 9);
    EXPECT_EQ(camposRegistro1010("013"), 12);
    EXPECT_EQ(camposRegistro1010("014"), 13); // IND_REST_RESSARC_COMPL_ICMS from 014
    EXPECT_EQ(camposRegistro1010("016"), 13);
    // 1600 ends with "015" and 1601 starts with "017", so version "016" has neither.
    EXPECT_TRUE(versaoTem1600("015"));
    EXPECT_FALSE(versaoTem1600("016"));
    EXPECT_FALSE(versaoTem1601("016"));
    EXPECT_TRUE(versaoTem1601("017"));
}
