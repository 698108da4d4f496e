// Value formatters, free-text steps and the line builder of the tax files.
#include "taxfiles/kernel/registro.h"

#include "platform/erro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {
Decimal dec(const char* s)
{
    return *Decimal::deTexto(s);
}
} // namespace

TEST(FormatoFiscal, Amounts)
{
    const std::pair<const char*, const char*> casos[] = {
        {"2.345", "2,35"}, {"-3.5", "-3,50"}, {"0", "0,00"},      {"-2.345", "-2,35"},
        {"12.5", "12,50"}, {"0.005", "0,01"}, {"-0.004", "0,00"}, {"1234567.891", "1234567,89"},
        {"0.125", "0,13"},
    };
    for (auto [v, t] : casos)
        EXPECT_EQ(formataValor(dec(v)), t) << v;
    EXPECT_EQ(formataValor(Decimal::deDouble(2.675)), "2,68"); // by its decimal text, not its binary value
    // the book's three-decimal mask has a negative section without the sign: every such field drops it
    const std::pair<const char*, const char*> tres[] = {
        {"1", "1,000"}, {"1234.5678", "1234,568"}, {"-2.5", "2,500"}, {"-1234.5678", "1234,568"},
        {"-0.0004", "0,000"}, {"0", "0,000"},
    };
    for (auto [v, t] : tres)
        EXPECT_EQ(formataValor3(dec(v)), t) << v;
}

TEST(FormatoFiscal, UnmaskedNumbers)
{
    const std::pair<double, const char*> doubles[] = {
        {0.1 + 0.2, "0,3"},
        {12.5, "12,5"},
        {3, "3"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {1e15, "1000000000000000"},
        {0.00001, "0,00001"},
        {123456.7890, "123456,789"},
    };
    for (auto [v, t] : doubles)
        EXPECT_EQ(formataNumero(v), t) << v;
    EXPECT_THROW(formataNumero(1.0 / 0.0), ErroSistema);

    const std::pair<const char*, const char*> decimais[] = {
        {"12.50", "12,5"},
        {"3", "3"},
        {"0", "0"},
        {"-0.25", "-0,25"},
        {"1234567890.1234567891", "1234567890,12346"},
    };
    for (auto [v, t] : decimais)
        EXPECT_EQ(formataNumero(dec(v)), t) << v;
}

TEST(FormatoFiscal, CodesDatesDigits)
{
    EXPECT_EQ(formataCodigo(60, "000"), "060");
    EXPECT_EQ(formataCodigo(0, "00"), "00");
    EXPECT_EQ(formataCodigo(1234, "000"), "1234");
    EXPECT_EQ(formataCodigo(7, "0000000"), "0000007");
    EXPECT_EQ(formataCodigo(-60, "000"), "-060");
    EXPECT_EQ(formataCodigo("60", "000"), "060");
    EXPECT_EQ(formataCodigo(" 060 ", "00"), "60");
    EXPECT_EQ(formataCodigo("A1", "000"), "A1");
    EXPECT_EQ(formataData(DataHora{2024, 2, 9}), "09022024");
    EXPECT_EQ(formataData(DataHora{2023, 12, 31, 23, 59, 0}), "31122023");
    EXPECT_EQ(formataMes(DataHora{2024, 3, 15}), "032024");
    EXPECT_EQ(formataDigitos("70.040-010"), "70040010");
}

TEST(FormatoFiscal, FreeTextStepsAreSeparate)
{
    const std::string ds = "  Peça/Ação   ";
    EXPECT_EQ(Texto(ds).aparado().limpo().cortado(6).str(), "Peca A");
    EXPECT_EQ(Texto(ds).cortado(6).aparado().str(), "Peça"); // cut, then trimmed
    EXPECT_EQ(Texto(ds).limpo().str(), "  Peca Acao   ");    // cleaned only
    EXPECT_EQ(Texto("Ação").cortado(2).str(), "Aç");         // characters, not bytes
}

TEST(LinhaFiscal, BuilderAndLineSafety)
{
    EXPECT_EQ(Registro("0190").campo("UN").campo(Texto(" Unidade ").aparado()).linha(), "|0190|UN|Unidade|");
    EXPECT_EQ(Registro("0460").campoCodigo(994, "000").campo("ICMS ST Interna - RE").linha(),
              "|0460|994|ICMS ST Interna - RE|");
    EXPECT_EQ(Registro("E250").campo("001").campoVazio().campoVazio().linha(), "|E250|001|||");
    EXPECT_EQ(Registro("C100")
                  .campoValor(dec("2.345"))
                  .campoNumero(12.5)
                  .campoData(DataHora{2024, 2, 29})
                  .campoData(std::optional<DataHora>())
                  .campoMes(DataHora{2024, 2, 1})
                  .campoDigitos("11.222.333/0001-81")
                  .linha(),
              "|C100|2,35|12,5|29022024||022024|11222333000181|");
    EXPECT_EQ(Registro("G001").linha(), "|G001|");

    // Whatever the field's own steps, no bar or control character reaches the line.
    EXPECT_EQ(Registro("0200")
                  .campo("a|b\r\nc\td\x01\x7f"
                         "e")
                  .linha(),
              "|0200|a b  cde|");
    // A trimmed text whose bar or line break stood at an end keeps no blank there; a text without
    // anything to clean keeps its blanks.
    EXPECT_EQ(campoSeguro("Não|"), "Não");
    EXPECT_EQ(Registro("0200").campo(Texto(" R|\n").aparado()).campo("|\r\nX Y\x01 ").campo(" A ").linha(),
              "|0200|R|X Y| A |");
    // C1 controls go too (U+0081 and U+009D would be written as the bytes 81 and 9D); the letters and
    // signs that share their first UTF-8 byte stay.
    EXPECT_EQ(campoSeguro("a\u0081b\u009Dc\u0085d"), "abcd");
    EXPECT_EQ(campoSeguro("\u00A1\u00A7\u00C2\u00FF"), "\u00A1\u00A7\u00C2\u00FF");

    for (const char* id : {"", "X001", "c100", "C10", "C1000", "C|00"})
        EXPECT_THROW(Registro{id}, ErroSistema) << id;
    EXPECT_EQ(Registro("A100").bloco(), 'A');
    EXPECT_EQ(Registro("8020").bloco(), '8');
}
