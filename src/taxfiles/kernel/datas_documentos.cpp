// The C020 documents' dates by key, packed (datas_documentos.h).
#include "taxfiles/kernel/datas_documentos.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace ambrel::fiscal {

namespace {

void poeNumero(std::string& s, std::size_t v)
{
    for (; v >= 0x80; v >>= 7)
        s += static_cast<char>((v & 0x7F) | 0x80);
    s += static_cast<char>(v);
}

std::size_t leNumero(const unsigned char*& p)
{
    std::size_t v = 0;
    for (int desloca = 0;; desloca += 7) {
        const unsigned char b = *p++;
        v |= static_cast<std::size_t>(b & 0x7F) << desloca;
        if (!(b & 0x80)) return v;
    }
}

bool soDigitos(std::string_view v)
{
    for (const char c : v)
        if (c < '0' || c > '9') return false;
    return !v.empty();
}

// A field: its length twice plus 1 when it is digits, then its digits two a byte (the odd last in the
// high half) or its bytes as they are. Two fields pack alike only when they are the same.
void poeCampo(std::string& s, std::string_view v)
{
    const bool digitos = soDigitos(v);
    poeNumero(s, v.size() * 2 + (digitos ? 1 : 0));
    if (!digitos) {
        s.append(v);
        return;
    }
    for (std::size_t i = 0; i < v.size(); i += 2) {
        const int alto = v[i] - '0', baixo = i + 1 < v.size() ? v[i + 1] - '0' : 0;
        s += static_cast<char>(alto << 4 | baixo);
    }
}

// The entry or exit date the same as the issue date: the code of an empty field of digits, which no
// field packs to.
constexpr std::size_t kMesmaData = 1;

std::string leCampo(const unsigned char*& p)
{
    const std::size_t n = leNumero(p);
    const std::size_t tamanho = n / 2;
    std::string v;
    if (!(n & 1)) {
        v.assign(reinterpret_cast<const char*>(p), tamanho);
        p += tamanho;
        return v;
    }
    v.reserve(tamanho);
    for (std::size_t i = 0; i < tamanho; i += 2, ++p) {
        v += static_cast<char>('0' + (*p >> 4));
        if (i + 1 < tamanho) v += static_cast<char>('0' + (*p & 0x0F));
    }
    return v;
}

void empacota(std::string& s, const DatasDocumentos::Chave& chave)
{
    s.clear();
    for (const std::string_view c : chave)
        poeCampo(s, c);
}

} // namespace

const unsigned char* DatasDocumentos::registro(std::uint32_t endereco) const
{
    return blocos_[endereco >> 16].get() + (endereco & 0xFFFF);
}

// A record: the packed key's length, the packed key, then the two dates packed as its fields (the
// second as kMesmaData when it repeats the first).
std::string_view DatasDocumentos::chaveDe(std::uint32_t endereco) const
{
    const unsigned char* p = registro(endereco);
    const std::size_t n = leNumero(p);
    return {reinterpret_cast<const char*>(p), n};
}

std::size_t DatasDocumentos::lugar(std::string_view chave, std::size_t hash) const
{
    const std::size_t mascara = lugares_.size() - 1;
    for (std::size_t i = hash & mascara;; i = (i + 1) & mascara)
        if (lugares_[i] == kVazio || chaveDe(lugares_[i]) == chave) return i;
}

void DatasDocumentos::cresce()
{
    std::vector<std::uint32_t> antigos(lugares_.empty() ? 1024 : lugares_.size() * 2, kVazio);
    antigos.swap(lugares_);
    for (const std::uint32_t e : antigos)
        if (e != kVazio) {
            const std::string_view c = chaveDe(e);
            lugares_[lugar(c, std::hash<std::string_view>{}(c))] = e;
        }
}

void DatasDocumentos::insere(const Chave& chave, std::string_view dtDoc, std::string_view dtES)
{
    if ((quantos_ + 1) * 4 > lugares_.size() * 3) cresce();
    empacota(chave_, chave);
    const std::size_t i = lugar(chave_, std::hash<std::string_view>{}(chave_));
    if (lugares_[i] != kVazio) return;
    std::string r;
    poeNumero(r, chave_.size());
    r += chave_;
    poeCampo(r, dtDoc);
    if (dtES == dtDoc && !dtES.empty())
        poeNumero(r, kMesmaData);
    else
        poeCampo(r, dtES);
    // a record stays whole in one block; one larger than a block has a block of its own
    if (usadoNoBloco_ + r.size() > kBloco) {
        if (blocos_.size() >= 0xFFFF) throw std::length_error("datas dos documentos: blocos demais");
        blocos_.push_back(std::make_unique<unsigned char[]>(std::max(kBloco, r.size())));
        usadoNoBloco_ = 0;
    }
    std::memcpy(blocos_.back().get() + usadoNoBloco_, r.data(), r.size());
    lugares_[i] = static_cast<std::uint32_t>((blocos_.size() - 1) << 16 | usadoNoBloco_);
    usadoNoBloco_ += r.size();
    ++quantos_;
}

std::optional<std::pair<std::string, std::string>> DatasDocumentos::busca(const Chave& chave) const
{
    if (lugares_.empty()) return std::nullopt;
    empacota(chave_, chave);
    const std::size_t i = lugar(chave_, std::hash<std::string_view>{}(chave_));
    if (lugares_[i] == kVazio) return std::nullopt;
    const unsigned char* p = registro(lugares_[i]);
    const std::size_t n = leNumero(p);
    p += n;
    std::string dtDoc = leCampo(p);
    if (*p == kMesmaData) return std::pair{dtDoc, dtDoc};
    return std::pair{std::move(dtDoc), leCampo(p)};
}

} // namespace ambrel::fiscal
