// Conversions of field values and the text and value ordering shared by Find and Sort.
#include "platform/db/valor.h"

#include "platform/erro.h"

#include <charconv>

namespace ambrel::db {

namespace {

[[noreturn]] void erroNulo(std::string_view como)
{
    throw ErroSistema(kErroUsoNulo, "Uso inválido de Null: valor nulo lido como " + std::string(como) + ".");
}

[[noreturn]] void erroTipo(const std::string& valor, std::string_view como)
{
    throw ErroSistema(kErroTipoIncompativel, "Tipo incompatível: \"" + valor + "\" não pode ser lido como " +
                                                 std::string(como) + ".");
}

std::string_view aparado(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<DataHora> dataDeTexto(std::string_view s)
{
    s = aparado(s);
    if (auto d = DataHora::deIso(s)) return d;
    return DataHora::deTextoBr(s);
}

// Next code point of a UTF-8 text; an invalid byte stands for itself.
char32_t proximo(std::string_view s, size_t& i)
{
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (n <= 0 || i + n >= s.size()) { // ASCII, a stray byte or a cut sequence
        ++i;
        return b;
    }
    char32_t c = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    i += n + 1;
    return c;
}

char32_t dobra(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

void acrescentaUtf8(std::string& s, char32_t c)
{
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <class T> int sinal(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

std::string Valor::texto() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("texto");
    case TipoValor::Inteiro:
        return std::to_string(std::get<long long>(v_));
    case TipoValor::Decimal:
        return std::get<Decimal>(v_).texto();
    case TipoValor::Texto:
        return std::get<std::string>(v_);
    case TipoValor::DataHora: {
        const auto& d = std::get<DataHora>(v_);
        return d.formata(d.hora || d.minuto || d.segundo ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy");
    }
    case TipoValor::Binario: {
        const auto& b = std::get<Bytes>(v_);
        return std::string(b.begin(), b.end());
    }
    }
    return {};
}

long long Valor::inteiro() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("número");
    case TipoValor::Inteiro:
        return std::get<long long>(v_);
    case TipoValor::Decimal: {
        const auto& d = std::get<Decimal>(v_);
        if (d.truncado(0) != d) erroTipo(d.texto(), "número inteiro");
        return d.paraInteiro();
    }
    case TipoValor::Texto: {
        auto s = aparado(std::get<std::string>(v_));
        long long r = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), r);
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return r;
        if (auto d = Decimal::deTexto(s); d && d->truncado(0) == *d) return d->paraInteiro();
        erroTipo(std::string(s), "número inteiro");
    }
    default:
        erroTipo(texto(), "número inteiro");
    }
}

Decimal Valor::decimal() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("número");
    case TipoValor::Inteiro:
        return Decimal(std::get<long long>(v_));
    case TipoValor::Decimal:
        return std::get<Decimal>(v_);
    case TipoValor::Texto: {
        auto s = aparado(std::get<std::string>(v_));
        if (auto d = Decimal::deTexto(s)) return *d;
        erroTipo(std::string(s), "número");
    }
    default:
        erroTipo(texto(), "número");
    }
}

DataHora Valor::dataHora() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("data");
    case TipoValor::DataHora:
        return std::get<DataHora>(v_);
    case TipoValor::Texto:
        if (auto d = dataDeTexto(std::get<std::string>(v_))) return *d;
        [[fallthrough]];
    default:
        erroTipo(texto(), "data");
    }
}

const Bytes& Valor::binario() const
{
    if (nulo()) erroNulo("binário");
    if (tipo() != TipoValor::Binario) erroTipo(texto(), "binário");
    return std::get<Bytes>(v_);
}

int comparaTextoCi(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = dobra(proximo(a, i)), cb = dobra(proximo(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

std::string maiusculasCi(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t ini = i;
        char32_t c = proximo(s, i);
        if (i - ini == 1 && c >= 0x80) // an invalid byte is kept as it was
            r += s[ini];
        else
            acrescentaUtf8(r, dobra(c));
    }
    return r;
}

int comparaValores(const Valor& a, const Valor& b)
{
    if (a.nulo() || b.nulo()) return a.nulo() == b.nulo() ? 0 : a.nulo() ? -1 : 1;
    auto ta = a.tipo(), tb = b.tipo();
    if (a.numerico() && b.numerico()) return sinal(a.decimal(), b.decimal());
    if (a.numerico() && tb == TipoValor::Texto) {
        if (auto d = Decimal::deTexto(aparado(b.texto()))) return sinal(a.decimal(), *d);
    }
    if (ta == TipoValor::Texto && b.numerico()) {
        if (auto d = Decimal::deTexto(aparado(a.texto()))) return sinal(*d, b.decimal());
    }
    if (ta == TipoValor::DataHora || tb == TipoValor::DataHora) {
        auto da = ta == TipoValor::DataHora ? std::optional(a.dataHora())
                  : ta == TipoValor::Texto  ? dataDeTexto(a.texto())
                                            : std::nullopt;
        auto db = tb == TipoValor::DataHora ? std::optional(b.dataHora())
                  : tb == TipoValor::Texto  ? dataDeTexto(b.texto())
                                            : std::nullopt;
        if (da && db) return sinal(*da, *db);
    }
    if (ta == TipoValor::Binario && tb == TipoValor::Binario) return sinal(a.binario(), b.binario());
    return comparaTextoCi(a.texto(), b.texto());
}

} // namespace ambrel::db
