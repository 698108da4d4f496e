// The whole-file check of complete SPED files: a sound file passes, and each broken file (one fault,
// with its closers and block 9 recounted so that only that fault remains) is reported.
#include "support/arquivo_sped_completo.h"

#include "support/layout_efd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ambrel;

namespace {

std::vector<std::string> exemplo()
{
    return teste::leLinhasFiscais(std::filesystem::path(AMBREL_TEST_DIR) /
                                  "fixtures/sped/completo/filial_rs.txt");
}

// The closers, the 9900 lines, 9990 and 9999 made again from the data lines, as a sound writer would.
std::vector<std::string> recontado(const std::vector<std::string>& linhas)
{
    std::vector<std::string> dados;
    for (const std::string& l : linhas) {
        std::string reg = l.substr(1, 4);
        if (reg[0] != '9' && reg.substr(1) != "990") dados.push_back(l);
    }
    std::vector<std::string> r;
    std::map<char, long> porBloco;
    std::map<std::string, long> qtd;
    auto fecha = [&](char b) {
        std::string fecho = std::string("|") + b + "990|" + std::to_string(porBloco[b] + 1) + "|";
        r.push_back(fecho);
        ++qtd[std::string(1, b) + "990"];
    };
    for (std::size_t i = 0; i < dados.size(); ++i) {
        char b = dados[i][1];
        r.push_back(dados[i]);
        ++porBloco[b];
        ++qtd[dados[i].substr(1, 4)];
        if (i + 1 == dados.size() || dados[i + 1][1] != b) fecha(b);
    }
    qtd["9001"] = qtd["9990"] = qtd["9999"] = 1;
    qtd["9900"] = static_cast<long>(qtd.size()) + 1;
    r.push_back("|9001|0|");
    for (const auto& [reg, n] : qtd)
        r.push_back("|9900|" + reg + "|" + std::to_string(n) + "|");
    r.push_back("|9990|" + std::to_string(qtd.size() + 3) + "|");
    r.push_back("|9999|" + std::to_string(r.size() + 1) + "|");
    return r;
}

void troca(std::vector<std::string>& linhas, const std::string& de, const std::string& para)
{
    auto it =
        std::find_if(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.rfind(de, 0) == 0; });
    ASSERT_NE(it, linhas.end()) << de;
    *it = para + it->substr(de.size());
}

} // namespace

TEST(ArquivoSpedCompleto, SoundFilePasses)
{
    EXPECT_EQ(teste::confereSpedCompleto(exemplo()), std::vector<std::string>{});
    EXPECT_EQ(teste::confereSpedCompleto(recontado(exemplo())), std::vector<std::string>{});
    EXPECT_EQ(teste::confereArquivoSpedCompleto(std::filesystem::path(AMBREL_TEST_DIR) /
                                                "fixtures/sped/completo/filial_rs.txt"),
              std::vector<std::string>{});
}

TEST(ArquivoSpedCompleto, EachFaultIsReported)
{
    struct Caso {
        const char* de;         // beginning of the line to change ("" = none)
        const char* para;       // its new beginning ("" = the line goes)
        const char* acrescenta; // a line added after it ("" = none)
        const char* mensagem;   // beginning of the expected message
    };
    const Caso casos[] = {
        // references to block 0
        {"|C170|1|1002|", "|C170|1|9999|", "", "C170: COD_ITEM 9999 sem 0200"},
        {"|C100|0|1|FOR-903|", "|C100|0|1|FOR-999|", "", "C100: COD_PART FOR-999 sem 0150"},
        {"|H010|1002|UN|", "|H010|1002|KG|", "", "H010: UNID KG sem 0190"},
        {"|1255|RS100|", "|1255|RS100|", "", ""}, // unchanged: control case
        {"|0400|003|", "|0400|001|", "", "0400 repete COD_NAT 001"},
        // hierarchy and cards
        {"|E110|", "|E110|", "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "E110 repetido sob o mesmo E100"},
        {"|E110|", "", "", "E100 sem o seu E110"},
        {"|C100|0|1|", "", "", "C170 fora do seu registro pai C100"},
        {"|0005|", "|0005|",
         "|0005|Ambrel Moinhos|90570000|RUA PADRE CHAGAS 200|||MOINHOS DE VENTO|5132221000||x@y.br|",
         "0005 repetido no arquivo"},
        // sums
        {"|C190|060|1403|0|600,00|", "|C190|060|1403|0|599,00|", "", "documento 4401: VL_DOC 600,00"},
        {"|H005|28022025|708,00|", "|H005|28022025|709,00|", "", "H005 de 28022025: VL_INV 709,00"},
        {"|E110|0|", "|E110|5|", "", "E110: VL_SLD_APURADO 0, esperado 5,00"},
        {"|E110|", "|E110|", "|E116|000|1,00|10042025|X|||||032025|", "E116: soma 1,00"},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> l = exemplo();
        auto it =
            std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(c.de, 0) == 0; });
        ASSERT_NE(it, l.end()) << c.de;
        if (*c.acrescenta) it = l.insert(it + 1, c.acrescenta) - 1;
        if (!*c.para)
            l.erase(it);
        else
            troca(l, c.de, c.para);
        std::vector<std::string> p = teste::confereSpedCompleto(recontado(l));
        if (!*c.mensagem) {
            EXPECT_TRUE(p.empty()) << c.de << ": " << (p.empty() ? "" : p.front());
            continue;
        }
        EXPECT_TRUE(std::any_of(p.begin(), p.end(),
                                [&](const std::string& m) { return m.rfind(c.mensagem, 0) == 0; }))
            << c.de << " -> " << c.para << ": " << (p.empty() ? std::string("nada") : p.front());
    }
}

TEST(ArquivoSpedCompleto, SumsCanBeLeftOutAndDocumentsExempted)
{
    std::vector<std::string> l = exemplo();
    troca(l, "|H005|28022025|708,00|", "|H005|28022025|709,00|");
    troca(l, "|C190|060|1403|0|600,00|", "|C190|060|1403|0|599,00|");
    l = recontado(l);
    EXPECT_EQ(teste::confereSpedCompleto(l, {.somas = false, .documentosSemSoma = {}}),
              std::vector<std::string>{});
    std::vector<std::string> p =
        teste::confereSpedCompleto(l, {.somas = true, .documentosSemSoma = {"4401"}});
    ASSERT_EQ(p.size(), 1u) << p.front();
    EXPECT_EQ(p.front().rfind("H005", 0), 0u) << p.front();
}
