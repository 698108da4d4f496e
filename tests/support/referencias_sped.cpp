// Test support: cross-references of block 0 of SPED Fiscal files.
#include "support/referencias_sped.h"
#include "support/layout_efd.h"

#include <set>
#include <string_view>

namespace ambrel::teste {

namespace {

// Field n (REG is field 0) or "" when the line is shorter.
const std::string& campo(const std::vector<std::string>& c, std::size_t n)
{
    static const std::string vazio;
    return n < c.size() ? c[n] : vazio;
}

constexpr std::size_t kUnidInv = 5; // field of 0200 after COD_ITEM, DESCR_ITEM, COD_BARRA, COD_ANT_ITEM

} // namespace

std::vector<std::string> confereReferenciasBloco0(const std::vector<std::string>& linhas)
{
    std::vector<std::vector<std::string>> bloco0;
    for (const std::string& l : linhas) {
        auto c = camposLinha(l);
        if (!c.empty() && c[0].size() == 4 && c[0][0] == '0') bloco0.push_back(std::move(c));
    }

    std::vector<std::string> p;
    std::set<std::string> unidades, itens, participantes;
    for (const auto& c : bloco0) {
        auto declara = [&](std::set<std::string>& codigos, const char* nome) {
            if (campo(c, 1).empty())
                p.push_back(c[0] + " sem " + nome);
            else if (!codigos.insert(campo(c, 1)).second)
                p.push_back(c[0] + " repete " + nome + " " + campo(c, 1));
        };
        if (c[0] == "0150") declara(participantes, "COD_PART");
        if (c[0] == "0190") declara(unidades, "UNID");
        if (c[0] == "0200") declara(itens, "COD_ITEM");
    }

    static const std::set<std::string> filhosItem = {"0205", "0206", "0210", "0220", "0221"};
    const std::vector<std::string>* item = nullptr; // the 0200 whose children follow
    std::set<std::string> conversoes;               // units converted by the current item's 0220s
    for (const auto& c : bloco0) {
        const std::string& reg = c[0];
        if (reg == "0200") {
            item = &c;
            conversoes.clear();
            if (!unidades.count(campo(c, kUnidInv)))
                p.push_back("0200 " + campo(c, 1) + ": UNID_INV " + campo(c, kUnidInv) + " sem 0190");
            continue;
        }
        if (!filhosItem.count(reg)) {
            item = nullptr;
            continue;
        }
        if (!item) {
            p.push_back(reg + " fora de um 0200: |" + campo(c, 1) + "|");
            continue;
        }
        const std::string& pai = campo(*item, 1);
        if (reg == "0210" && !itens.count(campo(c, 1)))
            p.push_back("0210 do item " + pai + ": COD_ITEM_COMP " + campo(c, 1) + " sem 0200");
        if (reg == "0221" && !itens.count(campo(c, 1)))
            p.push_back("0221 do item " + pai + ": COD_ITEM_ATOMICO " + campo(c, 1) + " sem 0200");
        if (reg == "0220") {
            const std::string& u = campo(c, 1);
            if (!unidades.count(u)) p.push_back("0220 do item " + pai + ": UNID_CONV " + u + " sem 0190");
            if (u == campo(*item, kUnidInv))
                p.push_back("0220 do item " + pai + " converte a própria unidade " + u);
            if (!conversoes.insert(u).second) p.push_back("0220 do item " + pai + " repete a unidade " + u);
        }
    }
    return p;
}

} // namespace ambrel::teste
