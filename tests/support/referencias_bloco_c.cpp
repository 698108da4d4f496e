// Test support: cross-references and sums of block C of SPED Fiscal files.
#include "support/referencias_bloco_c.h"
#include "support/layout_efd.h"

#include "platform/decimal.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace ambrel::teste {

namespace {

const std::string& campo(const std::vector<std::string>& c, std::size_t n)
{
    static const std::string vazio;
    return n < c.size() ? c[n] : vazio;
}

Decimal numero(const std::string& s)
{
    return Decimal::deTextoBr(s).value_or(Decimal(0));
}

} // namespace

std::vector<std::string> confereReferenciasBlocoC(const std::vector<std::string>& linhas)
{
    std::vector<std::vector<std::string>> todas;
    for (const std::string& l : linhas)
        todas.push_back(camposLinha(l));

    std::map<std::string, std::set<std::string>> declarados; // register -> codes of its field 1
    for (const auto& c : todas)
        if (!c.empty() && (c[0] == "0150" || c[0] == "0190" || c[0] == "0200" || c[0] == "0400" ||
                           c[0] == "0450" || c[0] == "0460"))
            declarados[c[0]].insert(campo(c, 1));

    std::vector<std::string> p;
    auto exige = [&](const std::vector<std::string>& c, std::size_t n, const char* nome, const char* reg0) {
        const std::string& v = campo(c, n);
        if (!v.empty() && !declarados[reg0].count(v))
            p.push_back(c[0] + ": " + nome + " " + v + " sem " + reg0);
    };

    const auto& parentes = paisRegistrosEfd();
    std::vector<std::string> ancestrais; // the chain of block C registers above the current line
    int c180PorC170 = 0;
    std::set<std::tuple<std::string, std::string, std::string>> analiticas;
    std::string documento;
    for (const auto& c : todas) {
        if (c.empty() || c[0].empty() || c[0][0] != 'C') continue;
        const std::string& reg = c[0];
        if (reg == "C100") {
            exige(c, 3, "COD_PART", "0150");
            analiticas.clear();
            documento = campo(c, 7);
        }
        if (reg == "C170") {
            exige(c, 2, "COD_ITEM", "0200");
            exige(c, 5, "UNID", "0190");
            exige(c, 11, "COD_NAT", "0400");
            c180PorC170 = 0;
        }
        if (reg == "C180" && ++c180PorC170 > 1) p.push_back("C180 repetido sob o mesmo C170");
        if (reg == "C180" || reg == "C181") exige(c, 3, "UNID", "0190");
        if (reg == "C185" || reg == "C186") {
            exige(c, 2, "COD_ITEM", "0200");
            exige(c, 7, "UNID", "0190");
        }
        if (reg == "C110") exige(c, 1, "COD_INF", "0450");
        if (reg == "C195") exige(c, 1, "COD_OBS", "0460");
        if (reg == "C197") exige(c, 3, "COD_ITEM", "0200");
        if (reg == "C190" && !analiticas.insert({campo(c, 1), campo(c, 2), campo(c, 3)}).second)
            p.push_back("C190 repetido no documento " + documento + ": " + campo(c, 1) + " " + campo(c, 2) +
                        " " + campo(c, 3));

        // hierarchy: a child stands under the last line of its parent's register in the chain
        auto pai = parentes.find(reg);
        if (pai == parentes.end()) {
            ancestrais.assign(1, reg);
            continue;
        }
        auto it = std::find(ancestrais.rbegin(), ancestrais.rend(), pai->second);
        if (it == ancestrais.rend()) {
            p.push_back(reg + " fora do seu registro pai " + pai->second);
            ancestrais.assign(1, reg);
            continue;
        }
        ancestrais.erase(it.base(), ancestrais.end());
        ancestrais.push_back(reg);
    }
    return p;
}

std::vector<std::string> confereSomasC190(const std::vector<std::string>& linhas,
                                          const std::set<std::string>& documentosIgnorados)
{
    std::vector<std::string> p;
    std::vector<std::string> c100;
    Decimal opr, icms;
    auto fecha = [&] {
        if (c100.empty()) return;
        const std::string& sit = campo(c100, 5);
        bool confere = !campo(c100, 11).empty() && sit != "02" && sit != "03" && sit != "04" && sit != "05" &&
                       !documentosIgnorados.count(campo(c100, 7));
        if (confere && opr != numero(campo(c100, 11)))
            p.push_back("documento " + campo(c100, 7) + ": VL_DOC " + campo(c100, 11) + " e soma de VL_OPR " +
                        opr.textoFixo(2, ','));
        if (confere && icms != numero(campo(c100, 21)))
            p.push_back("documento " + campo(c100, 7) + ": VL_ICMS " + campo(c100, 21) + " e soma dos C190 " +
                        icms.textoFixo(2, ','));
        c100.clear();
    };
    for (const std::string& l : linhas) {
        auto c = camposLinha(l);
        if (c.empty()) continue;
        if (c[0] == "C100" || c[0] == "C990") {
            fecha();
            if (c[0] == "C100") c100 = c;
            opr = icms = Decimal(0);
        }
        if (c[0] == "C190") {
            opr += numero(campo(c, 4));
            icms += numero(campo(c, 6));
        }
    }
    fecha();
    return p;
}

} // namespace ambrel::teste
