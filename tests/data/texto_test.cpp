// Text helpers: the cleaning table of the tax files, digits, proper case, the "#" substitution and
// the per-field primitives.
#include "data/texto.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(RemoveCaracteresEspeciais, FullTable)
{
    struct Caso {
        const char* de;
        const char* para;
    };
    const Caso casos[] = {
        {"áãâà", "aaaa"},
        {"ÁÃÂÀ", "AAAA"},
        {"éê", "ee"},
        {"ÉÊ", "EE"},
        {"í", "i"},
        {"Í", "I"},
        {"óõô", "ooo"},
        {"ÓÕÔ", "OOO"},
        {"ú", "u"},
        {"Ú", "U"},
        {"ç", "c"},
        {"Ç€¿", "CCC"},
        // each becomes one blank, the bar included
        {"ªº°§&/\\*?:;-',.\"><[]|", "                     "},
        // removed
        {"a\t´`¨b", "ab"},
        // line breaks become one blank each, so a cleaned field never splits a line
        {"a\r\nb\nc\rd", "a  b c d"},
        // pass unchanged: other accents, diaeresis, ñ, remaining punctuation, digits, case
        {"èìòùÈÌÒÙ äëïöüÿÄËÏÖÜ ñÑ !#$%()+=@_{}~^ 0123456789",
         "èìòùÈÌÒÙ äëïöüÿÄËÏÖÜ ñÑ !#$%()+=@_{}~^ 0123456789"},
        {"Lâmpada", "Lampada"},
        {"D'Ávila", "D Avila"},
        {"Peças & Acessórios", "Pecas   Acessorios"},
        {"  Müller  ", "  Müller  "},
        {"e\xCC\x81", "e\xCC\x81"}, // a separate combining accent is not in the table
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RemoveCaracteresEspeciais(c.de), c.para) << c.de;
}

TEST(TextoHelpers, DigitsOnly)
{
    EXPECT_EQ(RetornaSomenteNumeros("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(RetornaSomenteNumeros("sem dígitos"), "");
    EXPECT_EQ(RetornaSomenteNumeros(""), "");
    EXPECT_EQ(ExtraiDigitos("(61) 3333-4444 ½ ²"), "6133334444"); // only 0-9 count
}

TEST(TextoHelpers, ProperName)
{
    EXPECT_EQ(FormataNomeProprio("JOSÉ DA SILVA E SOUZA"), "José da Silva e Souza");
    EXPECT_EQ(FormataNomeProprio("DE OLIVEIRA"), "de Oliveira");
    EXPECT_EQ(FormataNomeProprio("  ÁLVARO  PARA   TODOS "), "Álvaro  para   Todos");
    EXPECT_EQ(FormataNomeProprio(""), "");
}

TEST(TextoHelpers, SubstituiTexto)
{
    std::optional<std::string> mascara = "##.###-#";
    EXPECT_EQ(SubstituiTexto(mascara, "#", "0"), "00.000-0");
    EXPECT_EQ(mascara, "00.000-0"); // the caller's text is changed too

    std::optional<std::string> nulo;
    EXPECT_EQ(SubstituiTexto(nulo, "#", "0"), "");

    std::optional<std::string> t = "Abc abc";
    EXPECT_EQ(SubstituiTexto(t, "B", "X"), "AXc aXc");   // ignores case
    EXPECT_EQ(SubstituiTexto(t, "c", "123"), "AX123X1"); // never beyond the end
    EXPECT_EQ(SubstituiTexto(t, std::nullopt, "0"), "AX123X1");

    // Outside the contract: returns without looping.
    for (auto [busca, troca] : {std::pair{"", "0"}, {"x", ""}, {"a", "A"}, {"ax", "a"}, {"a", "aa"}}) {
        std::optional<std::string> s = "axaxa";
        std::string r = SubstituiTexto(s, busca, troca);
        EXPECT_EQ(ContaCaracteres(r), 5u) << busca << " -> " << troca;
    }
    std::optional<std::string> vazio = "abc";
    EXPECT_EQ(SubstituiTexto(vazio, "", "0"), "abc");
    EXPECT_EQ(SubstituiTexto(vazio, "b", ""), "abc");
}

TEST(TextoHelpers, TrimAndCutCountCharacters)
{
    EXPECT_EQ(Apara("  a b  "), "a b");
    EXPECT_EQ(Apara("\ta "), "\ta"); // only blanks
    EXPECT_EQ(Apara("   "), "");
    EXPECT_EQ(Corta("Ação é", 4), "Ação");
    EXPECT_EQ(Corta("ÇÃO", 10), "ÇÃO");
    EXPECT_EQ(Corta("abc", 0), "");
    EXPECT_EQ(ContaCaracteres("Não"), 3u);
}
