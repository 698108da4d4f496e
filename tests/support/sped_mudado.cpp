// Test support: a sound complete SPED file changed line by line, recounted.
#include "support/sped_mudado.h"

#include "support/layout_efd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace ambrel::teste {

// Derives variants of a sound SPED file: muda edits the fixture's lines in turn, then recontado
// discards the counting lines and rebuilds them to fit. Lines are "|REG|..." text, with the
// register code at positions 1 to 4.
std::vector<std::string> exemploSpedCompleto()
{
    return leLinhasFiscais(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/sped/completo/filial_rs.txt");
}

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
        // The closer counts itself: 9 lines in block C give "|C990|10|".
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
    // The size is taken before the "9900" key exists, hence the + 1: 20 registers give 21 lines of
    // 9900.
    qtd["9900"] = static_cast<long>(qtd.size()) + 1;
    r.push_back("|9001|0|");
    for (const auto& [reg, n] : qtd)
        r.push_back("|9900|" + reg + "|" + std::to_string(n) + "|");
    // The 3 are 9001, 9990 and 9999.
    r.push_back("|9990|" + std::to_string(qtd.size() + 3) + "|");
    r.push_back("|9999|" + std::to_string(r.size() + 1) + "|");
    return r;
}

std::string comDv(const std::string& k43)
{
    int soma = 0;
    // Weights run 2 to 9 from the right, then repeat; a sum of 25 leaves 3 and gives digit 8.
    for (int i = 0; i < 43; ++i)
        soma += (k43[static_cast<std::size_t>(42 - i)] - '0') * (2 + i % 8);
    const int dv = 11 - soma % 11;
    return k43 + std::to_string(dv >= 10 ? 0 : dv);
}

std::vector<std::string> muda(const std::vector<Mudanca>& mudancas)
{
    std::vector<std::string> l = exemploSpedCompleto();
    for (const Mudanca& m : mudancas) {
        auto it = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(m.de, 0) == 0; });
        EXPECT_NE(it, l.end()) << m.de;
        if (it == l.end()) continue;
        // Inserting may move the vector's storage, so it is taken again from insert's result.
        if (!m.acrescenta.empty()) it = l.insert(it + 1, m.acrescenta) - 1;
        if (m.para.empty())
            l.erase(it);
        else
            *it = m.para + it->substr(m.de.size());
    }
    return recontado(l);
}

} // namespace ambrel::teste
