/*
 * Runs formula texts through Analisa and checks which are accepted. An accepted text yields a tree
 * that NomesUsados walks for the names it reads; a refused one yields a message in erro, and its
 * tree is not touched.
 */
#include "platform/cubo/formula.h"

#include <gtest/gtest.h>

using namespace ambrel::cubo;

TEST(Formula, ReadsTheLanguageAndTellsWhyNot)
{
    // A bare name with a space is accepted inside PercentsToTotal, though "A B" on its own is
    // refused; a sum is refused as its argument. The names are expected in reading order.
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

// Texts a cube file or a saved layout may carry: too long for the formula line, or nested deeper than
// the reader allows, they are refused with a reason and never crash. A long flat sum within the line
// is read and walked.
TEST(Formula, RefusesTextsTooLongOrTooDeep)
{
    auto repete = [](const std::string& s, size_t n) {
        std::string r;
        for (size_t i = 0; i < n; ++i)
            r += s;
        return r;
    };
    const std::string somaLonga = "1" + repete("+1", 200000);
    // The 20000 minus signs make only 20001 characters, so length is not what refuses them. The
    // last text is cut at 32767 characters, an odd count, so it ends on a 1 and not on a dangling
    // plus.
    struct Caso {
        std::string texto;
        bool ok;
    } casos[] = {
        {repete("(", 20000) + "1" + repete(")", 20000), false},
        {repete("-", 20000) + "1", false},
        {repete("2^", 20000) + "2", false},
        {somaLonga, false},
        {std::string(32768, ' ') + "1", false},
        {repete("(", 100) + "A" + repete(")", 100), true},
        {somaLonga.substr(0, 32767), true},
    };
    for (const auto& c : casos) {
        Analise a = Analisa(c.texto);
        EXPECT_EQ(a.ok(), c.ok) << c.texto.substr(0, 40) << ": " << a.erro;
        if (!c.ok) {
            EXPECT_FALSE(a.erro.empty());
        }
    }
    // One A and 16383 pairs make 32767 characters; repeated names are kept, hence 16384 entries.
    Analise a = Analisa("A" + repete("+A", 16383));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(NomesUsados(*a.raiz).size(), 16384u);
}
