// The guide's rules on ranges of document numbers: the first number not above the last where the guide
// says so, no two ranges of the same model, series and subseries overlapping ("não é permitida a
// sobreposição de intervalos"), and a cancelled number within the range of its register. Only the
// ranges are kept (three numbers each, by register and series) and compared once the file ends.
#include "taxfiles/kernel/confere_sped.h"

#include "platform/encoding.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace ambrel::fiscal {

// One register's range: the fields of the series its numbers belong to, the first and last number,
// whether the ranges must not overlap and whether the first must not be above the last.
struct RegraIntervalo {
    const char* registro;
    const char* serie;
    const char* inicio;
    const char* fim;
    bool semSobreposicao;
    bool emOrdem;
};

namespace {

// C700 and D695: "para a mesma série"; their order numbers are counted per model and series, so the
// model is part of the series here too.
constexpr RegraIntervalo kRegrasIntervalo[] = {
    {"B030", "COD_MOD SER", "NUM_DOC_INI", "NUM_DOC_FIN", false, true},
    {"C300", "COD_MOD SER SUB", "NUM_DOC_INI", "NUM_DOC_FIN", true, true},
    {"C700", "COD_MOD SER", "NRO_ORD_INI", "NRO_ORD_FIN", true, true},
    {"C860", "COD_MOD NR_SAT", "DOC_INI", "DOC_FIM", false, true},
    {"D300", "COD_MOD SER SUB", "NUM_DOC_INI", "NUM_DOC_FIN", true, false},
    {"D410", "COD_MOD SER SUB", "NUM_DOC_INI", "NUM_DOC_FIN", false, false},
    {"D695", "COD_MOD SER", "NRO_ORD_INI", "NRO_ORD_FIN", true, false},
};

// Cancelled numbers, within the range of their parent (C300, D410).
constexpr const char* kCancelados[] = {"C310", "D411"};

int posicao(const std::vector<CampoLeiaute>& campos, std::string_view nome)
{
    for (std::size_t i = 0; i < campos.size(); ++i)
        if (campos[i].codigo == nome) return static_cast<int>(i);
    return -1;
}

// A document number of the file; nullopt when it is not one (the form check reports that).
std::optional<long long> numeroDoc(std::string_view s)
{
    if (s.empty() || s.size() > 18 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// "COD_MOD SER SUB" as "COD_MOD, SER e SUB"
std::string enumera(std::string_view lista)
{
    std::string t;
    for (std::size_t fim = lista.find(' '); !lista.empty(); fim = lista.find(' ')) {
        const bool ultimo = fim == std::string_view::npos;
        if (!t.empty()) t += ultimo ? " e " : ", ";
        t += lista.substr(0, fim);
        lista.remove_prefix(ultimo ? lista.size() : fim + 1);
    }
    return t;
}

} // namespace

void ConferenciaSped::preparaIntervalos(Registro& r)
{
    for (const char* cancelado : kCancelados)
        if (r.codigo == cancelado) r.numCancelado = posicao(*r.campos, "NUM_DOC_CANC");
    const auto regra = std::find_if(std::begin(kRegrasIntervalo), std::end(kRegrasIntervalo),
                                    [&](const RegraIntervalo& c) { return r.codigo == c.registro; });
    if (regra == std::end(kRegrasIntervalo)) return;
    r.intervaloIni = posicao(*r.campos, regra->inicio);
    r.intervaloFim = posicao(*r.campos, regra->fim);
    if (r.intervaloIni < 0 || r.intervaloFim < 0) return;
    r.regraIntervalo = regra;
    for (std::string_view lista = regra->serie; !lista.empty();) {
        const std::size_t fim = std::min(lista.find(' '), lista.size());
        const int p = posicao(*r.campos, lista.substr(0, fim));
        if (p >= 0) r.camposSerie.push_back(p);
        lista.remove_prefix(std::min(fim + 1, lista.size()));
    }
}

void ConferenciaSped::intervalos(long n, const Registro& r, const std::string& doc)
{
    auto em = [&](int pos) { return v_[static_cast<std::size_t>(pos)]; };
    if (r.numCancelado >= 0) {
        const std::optional<long long> num = numeroDoc(em(r.numCancelado));
        const std::size_t nv = static_cast<std::size_t>(std::max(r.info->nivel, 1));
        const long pai = pilha_.size() >= nv && pilha_[nv - 1].registro ? pilha_[nv - 1].linha : 0;
        if (num && pai > 0 && pai == intervaloPai_.linha &&
            (*num < intervaloPai_.ini || *num > intervaloPai_.fim))
            erro(n, r.codigo, "NUM_DOC_CANC",
                 ValorCitado(em(r.numCancelado)) + " fora do intervalo " + std::to_string(intervaloPai_.ini) +
                     " a " + std::to_string(intervaloPai_.fim) + " do " + intervaloPai_.registro +
                     " da linha " + std::to_string(pai),
                 doc);
        return;
    }
    if (!r.regraIntervalo) return;
    const RegraIntervalo& regra = *r.regraIntervalo;
    const std::optional<long long> ini = numeroDoc(em(r.intervaloIni)), fim = numeroDoc(em(r.intervaloFim));
    if (!ini || !fim) return;
    intervaloPai_ = {n, std::min(*ini, *fim), std::max(*ini, *fim), r.codigo};
    if (regra.emOrdem && *fim < *ini)
        erro(n, r.codigo, regra.fim,
             ValorCitado(em(r.intervaloFim)) + ": deve ser maior ou igual a " + regra.inicio + " (" +
                 std::string(em(r.intervaloIni)) + ")",
             doc);
    if (!regra.semSobreposicao) return;
    if (r.codigo == "C700" && r.codMod >= 0 && em(r.codMod) == "66") return; // the guide's exception
    chave_ = r.codigo;
    for (int p : r.camposSerie) {
        chave_ += '|';
        chave_ += em(p);
    }
    auto it = intervalos_.find(chave_);
    if (it == intervalos_.end())
        it = intervalos_
                 .emplace(chave_, Intervalos{r.codigo, std::string(r.serie >= 0 ? em(r.serie) : ""), {}})
                 .first;
    it->second.lista.push_back({std::min(*ini, *fim), std::max(*ini, *fim), n});
}

void ConferenciaSped::fechaIntervalos()
{
    for (auto& [chave, grupo] : intervalos_) {
        const std::string& reg = grupo.registro;
        const RegraIntervalo& regra = *registros_.find(reg)->second.regraIntervalo;
        std::vector<Intervalo>& lista = grupo.lista;
        std::sort(lista.begin(), lista.end(), [](const Intervalo& a, const Intervalo& b) {
            return std::tie(a.ini, a.fim, a.linha) < std::tie(b.ini, b.fim, b.linha);
        });
        // each range against the one reaching farthest among those that start before it
        const Intervalo* maior = nullptr;
        for (const Intervalo& i : lista) {
            // equal ranges are the duplicate-key rule's (confere_sped_chaves.cpp)
            if (maior && i.ini <= maior->fim && (i.ini != maior->ini || i.fim != maior->fim)) {
                const Intervalo& depois = i.linha > maior->linha ? i : *maior;
                const Intervalo& antes = i.linha > maior->linha ? *maior : i;
                erro(depois.linha, reg, regra.inicio,
                     "o intervalo " + std::to_string(depois.ini) + " a " + std::to_string(depois.fim) +
                         " sobrepõe o intervalo " + std::to_string(antes.ini) + " a " +
                         std::to_string(antes.fim) + " da linha " + std::to_string(antes.linha) +
                         " (mesmos " + enumera(regra.serie) + ")",
                     "documentos " + std::to_string(depois.ini) + " a " + std::to_string(depois.fim) +
                         (grupo.serie.empty() ? std::string() : " série " + enc::deCp1252(grupo.serie)));
            }
            if (!maior || i.fim > maior->fim) maior = &i;
        }
    }
    intervalos_.clear();
}

} // namespace ambrel::fiscal
