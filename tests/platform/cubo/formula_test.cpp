#include "platform/cubo/formula.h"

#include <gtest/gtest.h>

using namespace ambrel::cubo;

TEST(Formula, ReadsTheLanguageAndTellsWhyNot)
{
    struct Caso {
        const char* texto;
        bool ok;
        std::vector<std::string> nomes;
    } casos[] = {
        {"VLR_VENDA + 5000", true, {"VLR_VENDA"}},
        {"(VLR_VENDA/ Cbqtde_count )", true, {"VLR_VENDA", "Cbqtde_count"}},
        {"PercentsToTotal(Valor venda)", true, {"Valor venda"}},
        {"PercentsToTotal({Valor venda}) * 100", true, {"Valor venda"}},
        {"{Valor venda} - -2 ^ 2", true, {"Valor venda"}},
        {"Lucro/Custo*100", true, {"Lucro", "Custo"}},
        {"A +", false, {}},
        {"(A + B", false, {}},
        {"A B", false, {}},
        {"A + {B", false, {}},
        {"PercentsToTotal(A + B)", false, {}},
        {"1.2.3", false, {}},
        {"", false, {}},
        {"A $ B", false, {}},
    };
    for (const auto& c : casos) {
        Analise a = Analisa(c.texto);
        EXPECT_EQ(a.ok(), c.ok) << c.texto << ": " << a.erro;
        if (a.ok())
            EXPECT_EQ(NomesUsados(*a.raiz), c.nomes) << c.texto;
        else
            EXPECT_NE(a.erro.find("position"), std::string::npos) << a.erro;
    }
}
