// The guide's rules on ICMS amounts that depend on the line's CST_ICMS: base, rate and tax zero or above
// zero by the tax situation, the ST amounts zero without substitution, the base reduction only (or
// always) for the reduced situations, the FCP amounts of C191/C591 by their analytic line's CST and the
// origin 0 of the registers that admit no other.
#include "taxfiles/kernel/confere_sped.h"

#include "platform/encoding.h"

#include <algorithm>
#include <cstddef>

namespace ambrel::fiscal {

// What the guide says of one register's amounts by CST. The lists hold the situations (the CST's last
// two digits), separated by blanks; nullptr when the guide gives no such rule for the register.
struct RegraCst {
    const char* registro;
    bool soSaidas;            // applied only under an output document (C170)
    const char* zero;         // base, rate and tax zero
    const char* livre;        // base, rate and tax zero or above
    const char* positivo;     // base, rate and tax above zero; "*" = every other situation of table 4.3.1
    bool st;                  // ST base, rate and tax zero unless the situation is 10, 30 or 70
    bool origemZero;          // the CST's first character is 0
    const char* reducao;      // VL_RED_BC may be filled only for these situations
    const char* exigeReducao; // VL_RED_BC above zero for these situations
};

namespace {

constexpr const char* kIsentos = "30 40 41 50 60";

// clang-format off
constexpr RegraCst kRegrasCst[] = {
    // register outputs zero         free        above zero  ST     origin 0  reduction only  reduction required
    {"C170", true,  kIsentos,      "20 51 90", "*",     true,  false,    nullptr,    nullptr},
    {"C190", false, nullptr,       nullptr,    nullptr, false, false,    nullptr,    "20 70"},
    {"C320", false, nullptr,       nullptr,    nullptr, false, true,     nullptr,    nullptr},
    {"C390", false, nullptr,       nullptr,    nullptr, false, true,     nullptr,    nullptr},
    {"C490", false, kIsentos,      "51 90",    "*",     false, false,    nullptr,    nullptr},
    {"C510", false, kIsentos,      "51 90",    "*",     true,  false,    nullptr,    nullptr},
    {"C590", false, kIsentos,      "51 90",    "*",     true,  false,    "20 70",    nullptr},
    {"C610", false, kIsentos,      "51 90",    "*",     true,  false,    nullptr,    nullptr},
    {"C690", false, nullptr,       nullptr,    nullptr, false, false,    "20 70",    nullptr},
    {"C790", false, nullptr,       nullptr,    nullptr, false, false,    "20 70",    nullptr},
    {"C850", false, "40 41 50 60", "20 90",    "00",    false, false,    nullptr,    nullptr},
    {"D190", false, nullptr,       nullptr,    nullptr, false, true,     "20 70",    nullptr},
    {"D300", false, kIsentos,      "51 90",    "*",     false, true,     "20 70 90", nullptr},
    {"D390", false, kIsentos,      "51 90",    "*",     false, true,     nullptr,    nullptr},
    {"D410", false, nullptr,       nullptr,    nullptr, false, true,     nullptr,    nullptr},
    {"D510", false, nullptr,       nullptr,    nullptr, false, true,     nullptr,    nullptr},
    {"D590", false, nullptr,       nullptr,    nullptr, false, true,     nullptr,    "20 70"},
    {"D610", false, kIsentos,      "51 90",    "*",     false, true,     nullptr,    nullptr},
    {"D690", false, kIsentos,      "51 90",    "*",     false, true,     nullptr,    "20 70"},
    {"D696", false, kIsentos,      "51 90",    "*",     false, false,    nullptr,    "20 70"},
    {"D730", false, nullptr,       nullptr,    nullptr, false, false,    nullptr,    "20"},
    {"D760", false, nullptr,       nullptr,    nullptr, false, false,    nullptr,    "20"},
};
// clang-format on

// The situations of table B of 4.3.1: a CST of origin and one of these is subject to the rules above;
// a Simples Nacional code (101, 201, 900 ...) is not.
constexpr const char* kSituacoes = "00 10 20 30 40 41 50 51 60 70 90";

// FCP amounts of C191 and C591 and the CSTs of their analytic line that admit them ("x00": any origin).
struct RegraFcp {
    const char* registro;
    const char* campo;
    const char* csts;
};
constexpr RegraFcp kRegrasFcp[] = {
    {"C191", "VL_FCP_OP", "x00 x10 x20 x51 x70 x90"},
    {"C191", "VL_FCP_ST", "x10 x30 x70 x90 201 202 203 900"},
    {"C191", "VL_FCP_RET", "x60 500"},
    {"C591", "VL_FCP_OP", "x00 x20"},
    {"C591", "VL_FCP_ST", "x10"},
};

// Positions in Registro::camposCst.
enum { kBase, kAliquota, kImposto, kBaseSt, kAliquotaSt, kImpostoSt, kReducao, kCamposCst };

// A code in a blank-separated list; "x" at the start of an item stands for any origin.
bool naLista(const char* lista, std::string_view codigo)
{
    if (!lista) return false;
    std::string_view l(lista);
    while (!l.empty()) {
        const std::size_t fim = std::min(l.find(' '), l.size());
        std::string_view item = l.substr(0, fim);
        if (item == codigo ||
            (item.size() == 3 && item[0] == 'x' && codigo.size() == 3 && item.substr(1) == codigo.substr(1)))
            return true;
        l.remove_prefix(std::min(fim + 1, l.size()));
    }
    return false;
}

// An amount of the file that is zero (an empty field reads as zero).
bool nulo(std::string_view v)
{
    return std::all_of(v.begin(), v.end(), [](char c) { return c == '0' || c == ',' || c == '-'; });
}

std::string listaLegivel(const char* lista)
{
    std::string t(lista);
    std::replace(t.begin(), t.end(), ' ', '/');
    return t;
}

} // namespace

void ConferenciaSped::preparaCst(Registro& r)
{
    const auto regra = std::find_if(std::begin(kRegrasCst), std::end(kRegrasCst),
                                    [&](const RegraCst& c) { return r.codigo == c.registro; });
    const bool fcp = std::any_of(std::begin(kRegrasFcp), std::end(kRegrasFcp),
                                 [&](const RegraFcp& c) { return r.codigo == c.registro; });
    if (regra == std::end(kRegrasCst) && !fcp) return;
    if (regra != std::end(kRegrasCst)) r.regraCst = regra;
    r.camposCst.assign(kCamposCst, -1);
    for (std::size_t i = 0; i < r.campos->size(); ++i) {
        const std::string& c = (*r.campos)[i].codigo;
        const int pos = static_cast<int>(i);
        if (c == "VL_BC_ICMS") r.camposCst[kBase] = pos;
        if (c == "ALIQ_ICMS") r.camposCst[kAliquota] = pos;
        if (c == "VL_ICMS") r.camposCst[kImposto] = pos;
        if (c == "VL_BC_ICMS_ST" || c == "VL_BC_ST") r.camposCst[kBaseSt] = pos;
        if (c == "ALIQ_ST") r.camposCst[kAliquotaSt] = pos;
        if (c == "VL_ICMS_ST") r.camposCst[kImpostoSt] = pos;
        if (c == "VL_RED_BC") r.camposCst[kReducao] = pos;
    }
}

void ConferenciaSped::regrasCst(long n, const Registro& r, const std::string& doc)
{
    if (r.camposCst.empty()) return;
    const CodigoRegistro& reg = r.codigo;
    auto em = [&](int pos) { return pos >= 0 ? v_[static_cast<std::size_t>(pos)] : std::string_view(); };
    auto nome = [&](int pos) -> const std::string& {
        return (*r.campos)[static_cast<std::size_t>(pos)].codigo;
    };

    // C191/C591: the FCP amounts by the CST of their C190/C590
    if (!r.regraCst) {
        for (const RegraFcp& f : kRegrasFcp) {
            if (reg != f.registro) continue;
            std::string_view v = valor(r, f.campo);
            if (!nulo(v) && !naLista(f.csts, cstAnalitico_))
                erro(n, reg, f.campo,
                     ValorCitado(v) + ": só pode ser preenchido com CST_ICMS " + listaLegivel(f.csts) +
                         " no registro pai (é " + ValorCitado(cstAnalitico_) + ")",
                     doc);
        }
        return;
    }
    const RegraCst& regra = *r.regraCst;
    const std::string_view cst = em(r.cst);
    if (reg == "C190" || reg == "C590") cstAnalitico_ = std::string(cst);
    if (cst.size() != 3) return; // the form and table checks report it
    const std::string_view sit = cst.substr(1);
    const std::string cstTexto(cst);

    if (regra.origemZero && cst[0] != '0')
        erro(n, reg, "CST_ICMS", ValorCitado(cst) + ": o primeiro caractere deve ser 0 neste registro", doc);

    const bool tabelaB = naLista(kSituacoes, sit);
    const bool aplica = !regra.soSaidas || operacao_ == '1';
    if (tabelaB && aplica && regra.zero) {
        const bool zero = naLista(regra.zero, sit), livre = naLista(regra.livre, sit);
        const bool positivo =
            !zero && !livre && (std::string_view(regra.positivo) == "*" || naLista(regra.positivo, sit));
        for (int k : {kBase, kAliquota, kImposto}) {
            const int pos = r.camposCst[static_cast<std::size_t>(k)];
            if (pos < 0) continue;
            std::string_view v = em(pos);
            if (zero && !nulo(v))
                erro(n, reg, nome(pos), ValorCitado(v) + ": com CST_ICMS " + cstTexto + " deve ser zero",
                     doc);
            // C170's rate above zero is the rule of its ALIQ_ICMS field (confere_sped_regras.cpp)
            else if (positivo && nulo(v) && !(reg == "C170" && k == kAliquota))
                erro(n, reg, nome(pos),
                     ValorCitado(v) + ": com CST_ICMS " + cstTexto + " deve ser maior que zero", doc);
        }
    }
    if (tabelaB && aplica && regra.st && !naLista("10 30 70", sit)) {
        for (int k : {kBaseSt, kAliquotaSt, kImpostoSt}) {
            const int pos = r.camposCst[static_cast<std::size_t>(k)];
            if (pos >= 0 && !nulo(em(pos)))
                erro(n, reg, nome(pos),
                     ValorCitado(em(pos)) + ": sem substituição tributária (CST_ICMS " + cstTexto +
                         ") deve ser zero",
                     doc);
        }
    }
    const int red = r.camposCst[kReducao];
    if (red >= 0) {
        std::string_view v = em(red);
        if (regra.reducao && !nulo(v) && !naLista(regra.reducao, sit))
            erro(n, reg, "VL_RED_BC",
                 ValorCitado(v) + ": só pode ser preenchido com CST_ICMS terminado em " +
                     listaLegivel(regra.reducao) + " (é " + cstTexto + ")",
                 doc);
        // C190: for a regular or extemporaneous document only
        const bool regular = reg != "C190" || sitDoc_ == "00" || sitDoc_ == "01";
        if (regra.exigeReducao && regular && nulo(v) && naLista(regra.exigeReducao, sit))
            erro(n, reg, "VL_RED_BC",
                 ValorCitado(v) + ": com CST_ICMS " + cstTexto + " deve ser maior que zero", doc);
    }
}

} // namespace ambrel::fiscal
