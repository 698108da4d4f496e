// CNPJ and CPF check digits and the decisions of the window's checks.
#include "support/ui_roteirizada.h"
#include "taxfiles/kernel/cnpj_cpf.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(CnpjCpf, CheckDigits)
{
    // Both tables share this struct, so in the CPF table below the field cnpj holds the result
    // expected from ValidaCpf.
    struct Caso {
        const char* texto;
        bool estrito;
        // The result is text with three outcomes: "True", "False", or empty when there are too few
        // digits to compute.
        const char* cnpj;
    };
    // Fourteen ones fail on the check digits themselves, since 111111111111 yields 80, not 11.
    // Thirteen digits under estrito give "False", not the empty text.
    const Caso cnpjs[] = {
        {"11222333000181", false, "True"},    {"11.222.333/0001-81", true, "True"},
        {"04.567.890/0001-79", true, "True"}, {"11222333000182", false, "False"},
        {"11222333000118", false, "False"},   {"11111111111111", true, "False"},
        {"11111111111180", false, "True"},    {"11111111111180", true, "True"}, // only three are refused
        {"22222222222222", true, "False"},    {"22222222222259", true, "True"},
        {"1122233300018", true, "False"},     {"1234", false, ""}, // lacks the digits to compute
    };
    for (const Caso& c : cnpjs)
        EXPECT_EQ(ValidaCnpj(c.texto, c.estrito), c.cnpj) << c.texto;

    // Eleven ones do carry matching check digits (54 mod 11 and 65 mod 11 are both 10, giving 1
    // and 1), so only estrito refuses them.
    const Caso cpfs[] = {
        {"52998224725", false, "True"},   {"529.982.247-25", true, "True"},
        {"123.456.789-09", true, "True"}, {"52998224726", false, "False"},
        {"11111111111", false, "True"},   {"11111111111", true, "False"},
        {"5299822472", true, "False"},    {"1234", false, ""},
    };
    for (const Caso& c : cpfs)
        EXPECT_EQ(ValidaCpf(c.texto, c.estrito), c.cnpj) << c.texto;
}

TEST(CnpjCpf, VerificaCnpjCpfMessages)
{
    using M = MensagemCnpjCpf;
    // The last argument picks the computation: true for CNPJ, false for CPF.
    auto r = DecideVerificaCnpjCpf("11.222.333/0001-81", false, true);
    EXPECT_TRUE(r.valido);
    EXPECT_EQ(r.mensagem, M::Nenhuma);

    r = DecideVerificaCnpjCpf("11.222.333/0001-80", false, true);
    EXPECT_FALSE(r.valido);
    EXPECT_EQ(r.mensagem, M::Incorreto);
    EXPECT_STREQ(textoMensagem(r.mensagem), "CGC ou CPF Incorreto, Por favor Verifique!");

    // With the second argument true, the same wrong digits bring no message; valido is not
    // asserted here.
    EXPECT_EQ(DecideVerificaCnpjCpf("11.222.333/0001-80", true, true).mensagem, M::Nenhuma);
    EXPECT_EQ(DecideVerificaCnpjCpf("", false, false).mensagem, M::Incorreto); // no digits: "False"

    r = DecideVerificaCnpjCpf("1234", false, false); // the CPF computation lacks digits
    EXPECT_FALSE(r.valido);
    EXPECT_EQ(r.mensagem, M::NumeroCaracteres);
    EXPECT_STREQ(textoMensagem(r.mensagem), "Número incorreto de caracteres!");
}

TEST(CnpjCpf, ValidaCnpjCpfOfTheCouponWriters)
{
    using M = MensagemCnpjCpf;
    struct Caso {
        const char* texto;
        bool valido;
        M mensagem;
    };
    // Zeros need their own refusal, because their check digits compute to 00 and would match. It
    // comes without a message even at 14 digits, unlike a CNPJ with wrong digits.
    const Caso casos[] = {
        {"", false, M::Nenhuma},
        {"123456789012", false, M::Nenhuma}, // 12 digits
        {"00000000000", false, M::Nenhuma},  // all zeros
        {"00.000.000/0000-00", false, M::Nenhuma},
        {"11111111111", true, M::Nenhuma}, // never strict here
        {"529.982.247-25", true, M::Nenhuma},
        {"529.982.247-24", false, M::Nenhuma}, // a CPF fails silently
        {"11.222.333/0001-81", true, M::Nenhuma},
        {"11.222.333/0001-80", false, M::Incorreto}, // a CNPJ failure has its message
    };
    for (const Caso& c : casos) {
        ResultadoCnpjCpf r = DecideValidaCnpjCpf(c.texto);
        EXPECT_EQ(r.valido, c.valido) << c.texto;
        EXPECT_EQ(r.mensagem, c.mensagem) << c.texto;
    }
}

TEST(CnpjCpf, ChecksShowTheirMessageInTheInconsistencyBox)
{
    // Must exist before the checks run, as the boxes they open are read from its caixas.
    ambrel::teste::UIRoteirizada ui;
    EXPECT_FALSE(ValidaCnpjCpf("11.222.333/0001-80"));
    EXPECT_FALSE(ValidaCnpjCpf("111.444.777-34")); // a CPF fails silently
    EXPECT_TRUE(ValidaCnpjCpf("11.222.333/0001-81"));
    // One box after three calls proves that the CPF failure and the valid CNPJ opened none. ASSERT
    // stops the test before caixas[0] could be read from an empty list.
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "CGC ou CPF Incorreto, Por favor Verifique!");
    EXPECT_FALSE(VerificaCnpjCpf("1234", false, false));
    EXPECT_EQ(ui.caixas.back().texto, "Número incorreto de caracteres!");
}
