// The keys of the duplicate-key rules, whole while few and as hashes beyond (chaves_repetidas.h).
#include "taxfiles/kernel/chaves_repetidas.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace ambrel::fiscal {

namespace {

constexpr std::size_t kLimitePadrao = 4096;
std::size_t gLimite = 0;

constexpr std::size_t kPalavras = (std::size_t{4} << 20) / sizeof(std::uint64_t); // 4 MB
constexpr std::size_t kPalavrasBloco = 8;                                        // 512 bits
constexpr std::size_t kBlocos = kPalavras / kPalavrasBloco;                      // 2^16
constexpr int kBitsPorChave = 7;

// A 64-bit mixing step (splitmix64's): every input bit moves every output bit.
std::uint64_t mistura(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

void DefineLimiteChavesInteiras(std::size_t limite)
{
    gLimite = limite;
}

bool FiltroChaves::insere(std::uint64_t conjunto, std::string_view chave)
{
    if (bits_.empty()) bits_.assign(kPalavras, 0);
    const std::uint64_t h = mistura(std::hash<std::string_view>{}(chave) ^ mistura(conjunto));
    std::uint64_t* bloco = bits_.data() + (h >> 48) % kBlocos * kPalavrasBloco;
    std::uint64_t posicoes = mistura(h);
    bool visto = true;
    for (int i = 0; i < kBitsPorChave; ++i, posicoes >>= 9) {
        const unsigned p = static_cast<unsigned>(posicoes & 511);
        const std::uint64_t bit = std::uint64_t{1} << (p % 64);
        visto = visto && (bloco[p / 64] & bit);
        bloco[p / 64] |= bit;
    }
    return visto;
}

ChaveRepetida ChavesDoRegistro::linha(long n, long pai, const std::string& chave, const std::string* aviso,
                                      bool proprio, const std::string& documento)
{
    if (pai != pai_) {
        encerraEscopo(n);
        pai_ = pai;
    }
    if (!resumido_ && filtro_ && chaves_.size() >= (gLimite ? gLimite : kLimitePadrao)) resume();
    ChaveRepetida p;
    if (!resumido_) {
        // the keys whole: a key is copied only when it is new
        const auto [vista, nova] = chaves_.try_emplace(chave, n);
        if (!nova) {
            atual_.repetidasInteiras.insert(n);
            p = {n, vista->second, false, proprio, documento};
        } else if (aviso) {
            const auto [outra, unica] = avisos_.try_emplace(*aviso, n);
            if (!unica) p = {n, outra->second, true, proprio, documento};
        }
        return p;
    }
    // the hashes only: a key maybe seen waits for the second reading; the warning key is added whatever
    // the key turns out to be (a line whose key repeats is left out then)
    const bool talvezChave = filtro_->insere(idChave_, chave);
    const bool talvezAviso = aviso && filtro_->insere(idAviso_, *aviso);
    if (talvezChave || talvezAviso) {
        Duvida& d = atual_.linhas[n];
        d = {talvezChave, talvezAviso, proprio, documento};
        if (talvezChave) atual_.chaves.try_emplace(chave, 0);
        if (talvezAviso) atual_.avisos.try_emplace(*aviso, 0);
    }
    return p;
}

void ChavesDoRegistro::resume()
{
    resumido_ = true;
    idChave_ = filtro_->novoConjunto();
    idAviso_ = filtro_->novoConjunto();
    for (const auto& [chave, linha] : chaves_)
        filtro_->insere(idChave_, chave);
    for (const auto& [chave, linha] : avisos_)
        filtro_->insere(idAviso_, chave);
    chaves_ = {}; // the memory goes too
    avisos_ = {};
}

void ChavesDoRegistro::encerraEscopo(long fim)
{
    if (resumido_ && !atual_.linhas.empty()) {
        atual_.ini = pai_;
        atual_.fim = fim;
        duvidas_.push_back(std::move(atual_));
    }
    atual_ = Escopo{};
    chaves_.clear(); // a small set keeps its buckets for the next parent
    avisos_.clear();
    resumido_ = false;
}

void ChavesDoRegistro::fim()
{
    encerraEscopo(std::numeric_limits<long>::max());
    pai_ = -1;
}

void ChavesDoRegistro::relida(long n, const std::string& chave, const std::string* aviso)
{
    while (proximo_ < duvidas_.size() && duvidas_[proximo_].fim <= n)
        ++proximo_;
    if (proximo_ == duvidas_.size() || n <= duvidas_[proximo_].ini) return;
    Escopo& e = duvidas_[proximo_];
    const auto d = e.linhas.find(n);
    // The first line of each key in doubt; a line whose key repeats has no warning key. A key no line
    // is in doubt about repeats only where the whole set found it so (a repeated key among the hashes
    // is always in doubt: the filter never forgets a key).
    bool repetida = false;
    if (const auto c = e.chaves.find(chave); c != e.chaves.end()) {
        repetida = c->second != 0;
        if (!repetida)
            c->second = n;
        else if (d != e.linhas.end() && d->second.chave)
            resolvidas_.push_back({n, c->second, false, d->second.proprio, d->second.documento});
    } else {
        repetida = e.repetidasInteiras.count(n) > 0;
    }
    if (repetida || !aviso) return;
    const auto a = e.avisos.find(*aviso);
    if (a == e.avisos.end()) return;
    if (a->second == 0)
        a->second = n;
    else if (d != e.linhas.end() && d->second.aviso)
        resolvidas_.push_back({n, a->second, true, d->second.proprio, d->second.documento});
}

std::vector<ChaveRepetida> ChavesDoRegistro::resolvidas()
{
    std::stable_sort(resolvidas_.begin(), resolvidas_.end(),
                     [](const ChaveRepetida& a, const ChaveRepetida& b) { return a.linha < b.linha; });
    duvidas_.clear();
    proximo_ = 0;
    return std::move(resolvidas_);
}

} // namespace ambrel::fiscal
