// The block 0 cross-reference check of the tests' support: a sound block passes, and each broken
// reference is named.
#include "support/layout_efd.h"
#include "support/referencias_sped.h"

#include <gtest/gtest.h>

using ambrel::teste::completaLinha;

namespace {

// The check reads fields by the layout: the example's lines are completed to their field counts.
std::vector<std::string> confereReferenciasBloco0(std::vector<std::string> linhas)
{
    for (std::string& l : linhas)
        l = completaLinha(l);
    return ambrel::teste::confereReferenciasBloco0(linhas);
}

} // namespace

namespace {

const std::vector<std::string> kSound = {
    "|0000|019|0|01032025|31032025|X|11222333000181||DF|0712345600123|5300108|||A|1|",
    "|0001|0|",
    "|0150|F-1|FORNECEDOR|01058|33444555000190||||5300108||RUA|||",
    "|0190|CX|CAIXA|",
    "|0190|UN|UNIDADE|",
    "|0200|1001|DIPIRONA||  |UN|00|30049099|||||",
    "|0220|CX|10,000000||",
    "|0200|1002|KIT||  |UN|00|30049099|||||",
    "|0210|1001|2,000000|0,0000|",
    "|0221|1001|2,000000|",
    "|0990|11|",
    "|C001|1|",
    "|C170|1|9999|X|1|ZZ|",
};

} // namespace

TEST(ReferenciasBloco0, SoundBlockPassesAndBrokenReferencesAreNamed)
{
    EXPECT_TRUE(confereReferenciasBloco0(kSound).empty());

    struct Caso {
        size_t linha;       // the line of kSound replaced
        std::string nova;   // its replacement
        std::string achado; // part of the expected message
    };
    const Caso casos[] = {
        {5, "|0200|1001|DIPIRONA||  |KG|00|30049099|||||", "campo UNID_INV: \"KG\" não declarado no registro 0190"},
        {6, "|0220|FD|10,000000||", "campo UNID_CONV: \"FD\" não declarado no registro 0190"},
        {6, "|0220|UN|1,000000||", "converte a própria unidade do item \"UN\""},
        {8, "|0210|1003|2,000000|0,0000|", "campo COD_ITEM_COMP: \"1003\" não declarado no registro 0200"},
        {9, "|0221|1003|2,000000|", "campo COD_ITEM_ATOMICO: \"1003\" não declarado no registro 0200"},
        {4, "|0190|CX|CAIXA|", "registro 0190, campo UNID: \"CX\" já declarado"},
        {7, "|0200|1001|KIT||  |UN|00|30049099|||||", "registro 0200, campo COD_ITEM: \"1001\" já declarado"},
        {5, "|0150|F-2|OUTRO|01058|||||5300108||RUA|||", "registro 0220: deve estar sob o registro 0200"},
    };
    for (const Caso& c : casos) {
        auto linhas = kSound;
        linhas[c.linha] = c.nova;
        auto p = confereReferenciasBloco0(linhas);
        SCOPED_TRACE(c.nova);
        ASSERT_FALSE(p.empty());
        bool achou = false;
        for (const auto& m : p)
            achou = achou || m.find(c.achado) != std::string::npos;
        EXPECT_TRUE(achou) << p.front();
    }
}
