// Test support: whole-file check of complete SPED Fiscal files.
#include "support/arquivo_sped_completo.h"

#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/referencias_bloco_c.h"
#include "support/referencias_sped.h"

#include "platform/decimal.h"
#include "taxfiles/kernel/leiaute_efd.h"

#include <algorithm>
#include <map>

namespace ambrel::teste {

namespace {

using Campos = std::vector<std::string>;

const std::string& campo(const Campos& c, std::size_t n)
{
    static const std::string vazio;
    return n < c.size() ? c[n] : vazio;
}

// Position in camposLinha of a field of the current layout by its code (REG is 0); 0 when absent.
std::size_t posicao(std::string_view registro, std::string_view codigo)
{
    for (const fiscal::CampoLeiaute& f : fiscal::LeiauteEfd::efd().campos(registro))
        if (f.codigo == codigo) return static_cast<std::size_t>(f.indice - 1);
    return 0;
}

Decimal valor(const Campos& c, std::string_view codigo)
{
    std::size_t n = posicao(c[0], codigo);
    return n ? Decimal::deTextoBr(campo(c, n)).value_or(Decimal(0)) : Decimal(0);
}

std::string texto(const Decimal& d)
{
    return d.textoFixo(2, ',');
}

// The code fields that block 0 declares, with the register that declares them.
const std::map<std::string, std::string>& declarantes()
{
    static const std::map<std::string, std::string> r = {{"COD_PART", "0150"}, {"COD_ITEM", "0200"},
                                                         {"UNID", "0190"},     {"COD_NAT", "0400"},
                                                         {"COD_OBS", "0460"},  {"COD_INF", "0450"}};
    return r;
}

void confereReferencias(const std::vector<Campos>& regs, std::vector<std::string>& p)
{
    const auto& leiaute = fiscal::LeiauteEfd::efd();
    std::map<std::string, std::set<std::string>> declarados; // declaring register -> codes
    for (const Campos& c : regs)
        for (const auto& [codigo, reg0] : declarantes())
            if (c[0] == reg0 && !declarados[reg0].insert(campo(c, 1)).second)
                p.push_back(reg0 + " repete " + codigo + " " + campo(c, 1));

    for (const Campos& c : regs) {
        const auto& campos = leiaute.campos(c[0]);
        // a line of an older layout whose fields moved is left to the structural check
        if (campos.size() + 1 != c.size()) continue;
        for (const fiscal::CampoLeiaute& f : campos) {
            auto d = declarantes().find(f.codigo);
            if (d == declarantes().end() || d->second == c[0]) continue;
            const std::string& v = campo(c, static_cast<std::size_t>(f.indice - 1));
            if (!v.empty() && !declarados[d->second].count(v))
                p.push_back(c[0] + ": " + f.codigo + " " + v + " sem " + d->second);
        }
    }
}

// Every child under its parent, 1:1 registers once per parent, card-"1" registers once per file,
// and the apuração registers that must follow their period.
void confereHierarquia(const std::vector<Campos>& regs, std::vector<std::string>& p)
{
    const auto& pais = paisRegistrosEfd();
    const auto& registros = registrosLeiauteEfd();
    static const std::map<std::string, std::string> obrigatorios = {
        {"E100", "E110"}, {"E200", "E210"}, {"E300", "E310"}, {"E500", "E520"}};

    struct Ancestral {
        std::string registro;
        std::set<std::string> filhos;
    };
    std::vector<Ancestral> ancestrais;
    std::map<std::string, int> porArquivo;
    auto fechaAte = [&](std::size_t n) { // leaves the ancestors from position n on
        for (std::size_t i = n; i < ancestrais.size(); ++i) {
            auto o = obrigatorios.find(ancestrais[i].registro);
            if (o != obrigatorios.end() && !ancestrais[i].filhos.count(o->second))
                p.push_back(o->first + " sem o seu " + o->second);
        }
        ancestrais.resize(std::min(n, ancestrais.size()));
    };

    for (const Campos& c : regs) {
        const std::string& reg = c[0];
        auto r = registros.find(reg);
        bool umPorArquivo =
            r != registros.end() && (r->second.ocorrencia == "1" || r->second.ocorrencia == "1 por arquivo" ||
                                     (r->second.ocorrencia == "1:1" && !pais.count(reg)));
        if (umPorArquivo && ++porArquivo[reg] == 2) p.push_back(reg + " repetido no arquivo");

        auto pai = pais.find(reg);
        if (pai == pais.end()) {
            fechaAte(0);
            ancestrais.push_back({reg, {}});
            continue;
        }
        auto it = std::find_if(ancestrais.rbegin(), ancestrais.rend(),
                               [&](const Ancestral& a) { return a.registro == pai->second; });
        if (it == ancestrais.rend()) {
            p.push_back(reg + " fora do seu registro pai " + pai->second);
            fechaAte(0);
            ancestrais.push_back({reg, {}});
            continue;
        }
        fechaAte(static_cast<std::size_t>(ancestrais.rend() - it));
        bool novo = ancestrais.back().filhos.insert(reg).second;
        if (!novo && r != registros.end() && r->second.ocorrencia == "1:1")
            p.push_back(reg + " repetido sob o mesmo " + pai->second);
        ancestrais.push_back({reg, {}});
    }
    fechaAte(0);
}

// Inventory totals and the ICMS balance.
void confereSomas(const std::vector<Campos>& regs, std::vector<std::string>& p)
{
    const Campos* h005 = nullptr;
    Decimal itens;
    const Campos* e110 = nullptr;
    Decimal recolher;
    auto fechaH005 = [&] {
        if (h005 && valor(*h005, "VL_INV") != itens)
            p.push_back("H005 de " + campo(*h005, 1) + ": VL_INV " + campo(*h005, 2) + " e soma dos H010 " +
                        texto(itens));
        h005 = nullptr;
    };
    auto fechaE110 = [&] {
        if (!e110) return;
        Decimal esperado = valor(*e110, "VL_ICMS_RECOLHER") + valor(*e110, "DEB_ESP");
        if (recolher != esperado)
            p.push_back("E116: soma " + texto(recolher) + ", E110 VL_ICMS_RECOLHER + DEB_ESP " +
                        texto(esperado));
        e110 = nullptr;
    };

    for (const Campos& c : regs) {
        const std::string& reg = c[0];
        if (reg == "H005" || reg == "H990") fechaH005();
        if (reg == "H005") {
            h005 = &c;
            itens = Decimal(0);
        }
        if (reg == "H010" && h005) itens += valor(c, "VL_ITEM");

        if (reg != "E111" && reg != "E112" && reg != "E113" && reg != "E115" && reg != "E116") fechaE110();
        if (reg == "E116" && e110) recolher += valor(c, "VL_OR");
        if (reg != "E110") continue;
        e110 = &c;
        recolher = Decimal(0);
        Decimal debitos = valor(c, "VL_TOT_DEBITOS") + valor(c, "VL_AJ_DEBITOS") +
                          valor(c, "VL_TOT_AJ_DEBITOS") + valor(c, "VL_ESTORNOS_CRED");
        Decimal creditos = valor(c, "VL_TOT_CREDITOS") + valor(c, "VL_AJ_CREDITOS") +
                           valor(c, "VL_TOT_AJ_CREDITOS") + valor(c, "VL_ESTORNOS_DEB") +
                           valor(c, "VL_SLD_CREDOR_ANT");
        Decimal zero(0);
        Decimal apurado = debitos > creditos ? debitos - creditos : zero;
        Decimal transportar = creditos > debitos ? creditos - debitos : zero;
        auto exige = [&](std::string_view codigo, const Decimal& esperado) {
            if (valor(c, codigo) != esperado)
                p.push_back("E110: " + std::string(codigo) + " " + campo(c, posicao("E110", codigo)) +
                            ", esperado " + texto(esperado));
        };
        exige("VL_SLD_APURADO", apurado);
        exige("VL_ICMS_RECOLHER", apurado - valor(c, "VL_TOT_DED"));
        exige("VL_SLD_CREDOR_TRANSPORTAR", transportar);
    }
    fechaH005();
    fechaE110();
}

} // namespace

std::vector<std::string> confereSpedCompleto(const std::vector<std::string>& linhas,
                                             const OpcoesArquivoCompleto& opcoes)
{
    std::vector<std::string> p = confereEstruturaSped(linhas);
    if (!p.empty() && p.front().rfind("linha sem as barras", 0) == 0) return p;

    std::vector<Campos> regs;
    for (const std::string& l : linhas) {
        regs.push_back(camposLinha(l));
        if (regs.back().empty() || regs.back()[0].size() != 4) return p; // reported by the structure
    }
    for (std::string& m : confereReferenciasBloco0(linhas))
        p.push_back(std::move(m));
    for (std::string& m : confereReferenciasBlocoC(linhas))
        p.push_back(std::move(m));
    confereReferencias(regs, p);
    confereHierarquia(regs, p);
    if (opcoes.somas) {
        for (std::string& m : confereSomasC190(linhas, opcoes.documentosSemSoma))
            p.push_back(std::move(m));
        confereSomas(regs, p);
    }

    // the block checks overlap with the whole-file ones: each problem once
    std::vector<std::string> unicos;
    std::set<std::string> vistos;
    for (std::string& m : p)
        if (vistos.insert(m).second) unicos.push_back(std::move(m));
    return unicos;
}

std::vector<std::string> confereArquivoSpedCompleto(const std::filesystem::path& arquivo,
                                                    const OpcoesArquivoCompleto& opcoes)
{
    std::vector<std::string> p;
    for (std::string& m : confereArquivoSped(arquivo)) // bytes and structure
        p.push_back(std::move(m));
    std::vector<std::string> resto = confereSpedCompleto(leLinhasFiscais(arquivo), opcoes);
    std::set<std::string> vistos(p.begin(), p.end());
    for (std::string& m : resto)
        if (vistos.insert(m).second) p.push_back(std::move(m));
    return p;
}

} // namespace ambrel::teste
