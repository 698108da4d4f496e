// The guide's rules on amounts that are a base times a rate ("igual ao produto da base de cálculo pela
// alíquota", "corresponde à multiplicação", "menor ou igual ao produto"). The guide gives no rounding
// margin: a result may differ from the product by 0,01, the rounding of one written amount, plus what
// the rate's own rounding to two decimals moves it (half a hundredth of a point on the base: the ECF's
// effective rate of a reduced base, 18 x 33,33 %, is written 6,00).
#include "taxfiles/kernel/confere_sped.h"

#include <algorithm>

namespace ambrel::fiscal {

// result = base x factor (/ 100 for a percentage) [- minus]; or, for a ceiling, result <= that.
struct RegraProduto {
    const char* registro;
    const char* resultado;
    const char* base;
    const char* fator;
    bool percentual;
    const char* menos; // nullptr: nothing subtracted
    bool teto;
};

namespace {

constexpr RegraProduto kRegrasProduto[] = {
    {"B035", "VL_ISS_P", "VL_BC_ISS_P", "ALIQ_ISS", true, nullptr, false},
    {"B350", "VL_ISS", "VL_BC_ISS", "ALIQ_ISS", true, nullptr, false},
    // "multiplicação da carga tributária efetiva pelo valor da base de cálculo": the ECF's rate is its load
    {"C490", "VL_ICMS", "VL_BC_ICMS", "ALIQ_ICMS", true, nullptr, false},
    {"C176", "VL_UNIT_ICMS_ULT_E", "VL_UNIT_LIMITE_BC_ICMS_ULT_E", "ALIQ_ICMS_ULT_E", true, nullptr, false},
    {"C176", "VL_UNIT_RES", "VL_UNIT_BC_ST", "ALIQ_ST_ULT_E", true, "VL_UNIT_ICMS_ULT_E", false},
    // IND_PER_SAI is an index (0 to 1), not a percentage
    {"G110", "ICMS_APROP", "SOM_PARC", "IND_PER_SAI", false, nullptr, false},
    {"1960", "G1_09", "G1_08", "G1_01", true, nullptr, true},
    {"1970", "G3_07", "G3_06", "G3_04", true, nullptr, true},
    {"1975", "G3_12", "G3_11", "ALIQ_IMP_BASE", true, nullptr, true},
    {"1980", "G4_08", "G4_03", "G4_01", true, nullptr, true},
    {"1980", "G4_09", "G4_06", "G4_04", true, nullptr, true},
};

// An amount of the file; nullopt when empty or unreadable (the form check reports that) or too long
// for a product to be taken safely.
std::optional<Decimal> montante(std::string_view s)
{
    if (s.empty() || s.substr(0, s.find(',')).size() > 13) return std::nullopt;
    return Decimal::deTextoBr(s);
}

} // namespace

void ConferenciaSped::preparaProdutos(Registro& r)
{
    for (const RegraProduto& p : kRegrasProduto)
        if (r.codigo == p.registro &&
            std::any_of(r.campos->begin(), r.campos->end(),
                        [&](const CampoLeiaute& c) { return c.codigo == p.resultado; }))
            r.regrasProduto.push_back(&p);
}

void ConferenciaSped::produtos(long n, const Registro& r, const std::string& doc)
{
    static const Decimal cem(100), centavo = Decimal::deTextoBr("0,01").value_or(Decimal(0)),
                         meioCentesimo = Decimal::deTextoBr("0,005").value_or(Decimal(0));
    for (const RegraProduto* p : r.regrasProduto) {
        const std::string_view texto = valor(r, p->resultado);
        const std::optional<Decimal> resultado = montante(texto), base = montante(valor(r, p->base)),
                                     fator = montante(valor(r, p->fator));
        const std::optional<Decimal> menos = p->menos ? montante(valor(r, p->menos)) : Decimal(0);
        if (!resultado || !base || !fator || !menos) continue; // a conditional field left empty
        Decimal produto = *base * *fator;
        if (p->percentual) produto = produto / cem;
        produto -= *menos;
        const Decimal diferenca = *resultado - produto;
        const Decimal margem = p->percentual ? centavo + base->abs() * meioCentesimo / cem : centavo;
        if (p->teto ? diferenca <= margem : diferenca.abs() <= margem) continue;
        const std::string conta = std::string("o produto ") + p->base + " x " + p->fator +
                                  (p->percentual ? " / 100" : "") +
                                  (p->menos ? std::string(" - ") + p->menos : "");
        const auto campo = std::find_if(r.campos->begin(), r.campos->end(),
                                        [&](const CampoLeiaute& c) { return c.codigo == p->resultado; });
        const int casas = campo->casasValor > 0 ? campo->casasValor : 2;
        const std::string esperado = produto.arredondado(casas).textoFixo(casas, ',');
        erro(n, r.codigo, p->resultado,
             ValorCitado(texto) +
                 (p->teto ? ": deve ser no máximo " + conta + ", que dá " : ", " + conta + " dá ") + esperado,
             doc);
    }
}

} // namespace ambrel::fiscal
