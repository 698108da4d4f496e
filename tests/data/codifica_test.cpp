/*
 * Checks the text scrambling, which adds one of six shifts to each character's Windows-1252 code
 * by position and subtracts it to decode. The shifts come from the caller or from the
 * installation's setting in AMBREL.INI, which is read once and kept.
 * DefineDeslocamentosInstalacao(nullopt) drops the kept value, so it has to be called before a
 * changed INI can take effect.
 */
#include "data/codifica.h"
#include "platform/erro.h"
#include "platform/ini.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {

TEST(Codifica, SlotsEIdaEVolta)
{
    // seven characters use the slots 1, 2, 3, 4, 5, 0, 1
    const Deslocamentos d{1, 2, 3, 4, 5, 6};
    // Slot 0 holds the sixth shift: the sixth character is a + 6 = g, and the seventh starts over
    // with a + 1 = b.
    EXPECT_EQ(CodificaTexto("aaaaaaa", d), "bcdefgb");
    EXPECT_EQ(DecodificaTexto("bcdefgb", d), "aaaaaaa");
    EXPECT_EQ(CodificaTexto("", d), "");
    EXPECT_EQ(DecodificaTexto("", d), "");
    // Windows-1252 codes, not UTF-8 bytes: "Õ" (D5) + 2 is "×" (D7)
    EXPECT_EQ(CodificaTexto("Õ", Deslocamentos{2, 0, 0, 0, 0, 0}), "×");

    for (const char* t : {"sa", "Senha#2024", "SERVIDOR\\INSTANCIA", "Não é ×÷ ção€", "  brancos  ", "x"}) {
        EXPECT_EQ(DecodificaTexto(CodificaTexto(t, kDeslocamentosPadrao), kDeslocamentosPadrao), t) << t;
        // None of the default shifts is 0, so a text that is not empty has to change.
        EXPECT_NE(CodificaTexto(t, kDeslocamentosPadrao), t) << t;
    }
}

TEST(Codifica, TextoForaDaFaixaERecusado)
{
    // Gives the error's number, or 0 when nothing was thrown, so a missing refusal fails the
    // comparison with 9999.
    const auto numero = [](auto&& f) {
        try {
            f();
        } catch (const ErroSistema& e) {
            EXPECT_NE(e.descricao().find("posição"), std::string::npos) << e.descricao();
            return e.numero();
        }
        return 0;
    };
    EXPECT_EQ(numero([] { CodificaTexto("ÿ", kDeslocamentosPadrao); }), 9999);      // 255 + 3
    EXPECT_EQ(numero([] { CodificaTexto("a\x01", kDeslocamentosPadrao); }), 9999);  // 1 - 2
    EXPECT_EQ(numero([] { DecodificaTexto("\x01", kDeslocamentosPadrao); }), 9999); // 1 - 3
    // This character has no Windows-1252 code to shift.
    EXPECT_EQ(numero([] { CodificaTexto("日", kDeslocamentosPadrao); }), 9999);
}

TEST(Codifica, DeslocamentosDaInstalacao)
{
    EXPECT_EQ(InterpretaDeslocamentos("3,-2,5,-4,1,2"), kDeslocamentosPadrao);
    // Spaces and a plus sign are accepted, and -255 is within range, while 256 below is not.
    EXPECT_EQ(InterpretaDeslocamentos(" 1, +2 ,3,4,5,-255"), (Deslocamentos{1, 2, 3, 4, 5, -255}));
    for (const char* ruim : {"", "1,2,3,4,5", "1,2,3,4,5,6,7", "1,2,,4,5,6", "1,2,3,4,5,x", "1,2,3,4,5,256",
                             "1;2;3;4;5;6", "0,0,0,0,0,0", "1,2,3,0,5,6"}) // a 0 leaves its slot in the clear
        EXPECT_FALSE(InterpretaDeslocamentos(ruim)) << ruim;

    teste::RaizTemporaria raiz;
    const auto ini = raiz.caminho() / "windows" / "AMBREL.INI";

    // Drops shifts an earlier test may have left loaded.
    DefineDeslocamentosInstalacao(std::nullopt);
    EXPECT_EQ(DeslocamentosInstalacao(), kDeslocamentosPadrao); // no AMBREL.INI

    GravaIni("Instalacao", "Deslocamentos", "7,6,5,4,3,2", ini);
    EXPECT_EQ(DeslocamentosInstalacao(), kDeslocamentosPadrao); // read once per run
    DefineDeslocamentosInstalacao(std::nullopt);
    EXPECT_EQ(DeslocamentosInstalacao(), (Deslocamentos{7, 6, 5, 4, 3, 2}));
    // Without explicit shifts the installation's apply: a + 7 = h.
    EXPECT_EQ(CodificaTexto("a"), "h");

    // a malformed setting is refused, naming it, at every use; never the default in its place
    for (const char* ruim : {"7,6,5", "0,0,0,0,0,0"}) {
        GravaIni("Instalacao", "Deslocamentos", ruim, ini);
        DefineDeslocamentosInstalacao(std::nullopt);
        // No reset between the two passes: the second shows that the first failure did not leave
        // usable shifts behind.
        for (int vez = 0; vez < 2; ++vez) {
            try {
                CodificaTexto("a");
                ADD_FAILURE() << ruim;
            } catch (const ErroSistema& e) {
                EXPECT_EQ(e.numero(), 9999);
                EXPECT_NE(e.descricao().find("\"Deslocamentos\""), std::string::npos) << e.descricao();
                EXPECT_NE(e.descricao().find(ruim), std::string::npos) << e.descricao();
            }
        }
    }
    GravaIni("Instalacao", "Deslocamentos", "  ", ini);
    DefineDeslocamentosInstalacao(std::nullopt);
    EXPECT_EQ(DeslocamentosInstalacao(), kDeslocamentosPadrao); // empty: the default

    // Shifts given here are used without reading the INI, whose setting is blank at this point.
    DefineDeslocamentosInstalacao(Deslocamentos{1, 1, 1, 1, 1, 1});
    EXPECT_EQ(CodificaTexto("ab"), "bc");
    EXPECT_EQ(DecodificaTexto("bc"), "ab");
    // The value is shared by the whole process, so it is cleared for the tests that follow.
    DefineDeslocamentosInstalacao(std::nullopt);
}

} // namespace
