// The block C reference check of the test support finds what it is there to find.
#include "support/layout_efd.h"
#include "support/referencias_bloco_c.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel::teste;

namespace {

// Declares one code of each kind that the block C lines refer to: participant FOR-1, unit UN, item
// 10, nature 001, information DARE and observation 993. Changing one here breaks the sound block
// too.
const std::vector<std::string> kBloco0 = {"|0150|FOR-1|A|",    "|0190|UN|UN|",  "|0200|10|X|||UN|",
                                          "|0400|001|COMPRA|", "|0450|DARE|X|", "|0460|993|X|"};

// The example's lines completed to their registers' field counts (the check reads fields by the layout).
std::vector<std::string> com(std::vector<std::string> blocoC)
{
    std::vector<std::string> r = kBloco0;
    r.push_back("|C001|0|");
    r.insert(r.end(), blocoC.begin(), blocoC.end());
    for (std::string& l : r)
        l = completaLinha(l);
    return r;
}

// Document number 7 with a VL_DOC of 10,00, the amount that the VL_OPR of its C190 lines must add
// up to.
const char* kC100 =
    "|C100|0|1|FOR-1|55|00|001|7||01032024|01032024|10,00|0|0,00|0,00|10,00|9|0,00|0|0,00|10,00|1,80|0|0|0|"
    "0,00|0,00|0|0|";
const char* kC170 = "|C170|1|10||1|UN|10,00|0,00|0|000|1102|001|";

} // namespace

TEST(ReferenciasBlocoC, SoundBlockPasses)
{
    // Must come before com(), which completes the lines from the layout tables.
    if (!LayoutEfd::carrega()) GTEST_SKIP() << "tabelas do leiaute ausentes";
    // Order matters: the C180 (level 4) belongs to the C170 (level 3) before it.
    std::vector<std::string> l =
        com({kC100, "|C110|DARE||", kC170, "|C180|01|1|UN|1,00|0|0|",
             "|C190|000|1102|18|10,00|10,00|1,80|0|0|0|0||", "|C195|993||", "|C197|X|Y|10|0|0|0|0|"});
    EXPECT_TRUE(confereReferenciasBlocoC(l).empty());
    EXPECT_TRUE(confereSomasC190(l).empty());
}

TEST(ReferenciasBlocoC, FindsUndeclaredCodesMisplacedChildrenAndRepeatedGroups)
{
    if (!LayoutEfd::carrega()) GTEST_SKIP() << "tabelas do leiaute ausentes";
    struct Caso {
        std::vector<std::string> bloco;
        // Part of the expected message, not the whole text.
        const char* acha;
    };
    // The wrong codes are near misses of those in kBloco0, such as item 11 for 10. In the repeated
    // C190 case the two lines of 5,00 still add up to VL_DOC, so the repetition is the fault, not
    // the sum.
    const std::vector<Caso> casos = {
        {{"|C100|0|1|FOR-2|55|00|001|7||||||||||||||||||||||"}, "campo COD_PART: \"FOR-2\" não declarado"},
        {{kC100, "|C170|1|11||1|UN|10,00|0,00|0|000|1102|001|"}, "campo COD_ITEM: \"11\" não declarado"},
        {{kC100, "|C170|1|10||1|CX|10,00|0,00|0|000|1102|001|"}, "campo UNID: \"CX\" não declarado"},
        {{kC100, "|C170|1|10||1|UN|10,00|0,00|0|000|1102|002|"}, "campo COD_NAT: \"002\" não declarado"},
        {{kC100, "|C110|CANNFE||"}, "campo COD_INF: \"CANNFE\" não declarado"},
        {{kC100, "|C195|994||"}, "campo COD_OBS: \"994\" não declarado"},
        {{kC100, "|C180|01|1|UN|1,00|0|0|"}, "registro C180: registro de nível 4 sem um registro pai de nível 3"},
        {{kC100, kC170, "|C180|01|1|UN|1,00|0|0|", "|C180|01|1|UN|1,00|0|0|"}, "registro C180: ocorre mais de 1 vez(es) sob o mesmo C170"},
        {{kC100, "|C190|000|1102|18|5,00|5,00|0,90|0|0|0|0||", "|C190|000|1102|18|5,00|5,00|0,90|0|0|0|0||"},
         "registro C190: C190 repetido"},
        {{"|C101|0,00|0,00|1,00|"}, "registro C101: registro de nível 3 sem um registro pai de nível 2"},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> p = confereReferenciasBlocoC(com(c.bloco));
        // Ends the test on an empty result, as the failure text below reads p[0].
        ASSERT_FALSE(p.empty()) << c.acha;
        // Other findings may accompany the expected one.
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const std::string& m) { return m.find(c.acha) != std::string::npos; }))
            << c.acha << ": " << p[0];
    }
    // VL_OPR is the 9,00; the 10,00 after it does not count towards the sum.
    std::vector<std::string> somas =
        confereSomasC190(com({kC100, "|C190|000|1102|18|9,00|10,00|1,80|0|0|0|0||"}));
    ASSERT_EQ(somas.size(), 1u);
    EXPECT_NE(somas[0].find("campo VL_DOC: 10,00, a soma de VL_OPR dos C190 é 9,00"), std::string::npos) << somas[0];
    // The same mismatch gives no finding when document number 7 is passed as the second argument.
    EXPECT_TRUE(confereSomasC190(com({kC100, "|C190|000|1102|18|9,00|10,00|1,80|0|0|0|0||"}), {"7"}).empty());
}
