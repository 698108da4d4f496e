// Exact decimal arithmetic (see decimal.h).
#include "platform/decimal.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>
#include <cmath>
#include <stdexcept>

namespace ambrel {

namespace {
constexpr __int128 kUnidade = 10000000000LL;

__int128 pot10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// q = a / b rounded half away from zero (b > 0).
__int128 divArred(__int128 a, __int128 b)
{
    bool neg = a < 0;
    __int128 x = neg ? -a : a;
    __int128 q = x / b, r = x % b;
    if (r * 2 >= b) ++q;
    return neg ? -q : q;
}

// Parses [sign] digits [ '.' digits ] [ e[sign]digits ] into a count of 10^-10 units, rounding
// half away from zero beyond the tenth decimal.
std::optional<__int128> analisa(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    size_t fim = s.size();
    while (fim > i && (s[fim - 1] == ' ' || s[fim - 1] == '\t'))
        --fim;
    s = s.substr(i, fim - i);
    if (s.empty()) return std::nullopt;
    i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    std::string digitos; // all significant digits
    int pontoEm = -1;    // count of digits before the point
    bool algum = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digitos += c;
            algum = true;
        } else if (c == '.' && pontoEm < 0) {
            pontoEm = static_cast<int>(digitos.size());
        } else {
            break;
        }
    }
    if (!algum) return std::nullopt;
    if (pontoEm < 0) pontoEm = static_cast<int>(digitos.size());
    int expo = 0;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
        ++i;
        auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), expo);
        if (s[i] == '+') {
            auto r = std::from_chars(s.data() + i + 1, s.data() + s.size(), expo);
            p = r.ptr;
            ec = r.ec;
        }
        if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    }
    // value = 0.digitos * 10^(pontoEm + expo); we want round(value * 10^10)
    int inteiros = pontoEm + expo + Decimal::kEscala; // digits that land in the integer count
    __int128 m = 0;
    int n = static_cast<int>(digitos.size());
    for (int k = 0; k < n && k < inteiros; ++k) {
        if (m > (static_cast<__int128>(1) << 120) / 10) return std::nullopt; // out of range
        m = m * 10 + (digitos[k] - '0');
    }
    for (int k = n; k < inteiros; ++k) {
        if (m > (static_cast<__int128>(1) << 120) / 10) return std::nullopt;
        m *= 10;
    }
    if (inteiros >= 0 && inteiros < n && digitos[inteiros] >= '5') ++m;
    return neg ? -m : m;
}
} // namespace

Decimal Decimal::deDouble(double v)
{
    if (!std::isfinite(v)) throw std::domain_error("valor numérico inválido");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest round-trip form
    return bruto(*analisa(std::string_view(buf, r.ptr - buf)));
}

std::optional<Decimal> Decimal::deTexto(std::string_view s)
{
    auto m = analisa(s);
    if (!m) return std::nullopt;
    return bruto(*m);
}

std::optional<Decimal> Decimal::deTextoBr(std::string_view s)
{
    std::string t;
    for (char c : s) {
        if (c == '.') continue;
        t += c == ',' ? '.' : c;
    }
    if (t.find_first_of("eE") != std::string::npos) return std::nullopt;
    return deTexto(t);
}

Decimal Decimal::deUnidades(long long unidades, int decimais)
{
    if (decimais < 0 || decimais > kEscala) throw std::domain_error("casas decimais fora do limite");
    return bruto(static_cast<__int128>(unidades) * pot10(kEscala - decimais));
}

Decimal Decimal::arredondado(int n) const
{
    if (n >= kEscala) return *this;
    __int128 p = pot10(kEscala - n);
    return bruto(divArred(m_, p) * p);
}

Decimal Decimal::truncado(int n) const
{
    if (n >= kEscala) return *this;
    __int128 p = pot10(kEscala - n);
    return bruto(m_ / p * p);
}

double Decimal::paraDouble() const
{
    double d = 0;
    std::string t = texto();
    std::from_chars(t.data(), t.data() + t.size(), d);
    return d;
}

long long Decimal::paraInteiro() const
{
    return static_cast<long long>(divArred(m_, kUnidade));
}

std::string Decimal::textoFixo(int n, char marca) const
{
    if (n < 0) n = 0;
    if (n > kEscala) n = kEscala;
    __int128 q = divArred(m_, pot10(kEscala - n));
    const bool neg = q < 0;
    if (neg) q = -q;
    // Digits from the right into a buffer; in 64 bits while they fit (the common amounts), since
    // 128-bit division is far slower.
    char buf[64];
    char* const fimBuf = buf + sizeof buf;
    char* p = fimBuf;
    if (q <= static_cast<__int128>(UINT64_MAX)) {
        auto v = static_cast<unsigned long long>(q);
        do {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
    } else {
        do {
            *--p = static_cast<char>('0' + static_cast<int>(q % 10));
            q /= 10;
        } while (q > 0);
    }
    while (fimBuf - p <= n)
        *--p = '0';
    const std::string_view dig(p, static_cast<size_t>(fimBuf - p));
    std::string r;
    r.reserve(dig.size() + 2);
    if (neg) r += '-';
    r.append(dig.substr(0, dig.size() - static_cast<size_t>(n)));
    if (n > 0) {
        r += marca;
        r.append(dig.substr(dig.size() - static_cast<size_t>(n)));
    }
    if (r == "-0" || (neg && r.find_first_not_of("-0.,") == std::string::npos)) r.erase(0, 1);
    return r;
}

std::string Decimal::texto() const
{
    std::string r = textoFixo(kEscala);
    if (r.find('.') != std::string::npos) {
        while (r.back() == '0')
            r.pop_back();
        if (r.back() == '.') r.pop_back();
    }
    return r;
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    // a*b/10^10 without overflowing: split a into whole units and the rest.
    __int128 q = a.m_ / kUnidade, r = a.m_ % kUnidade;
    return Decimal::bruto(q * b.m_ + divArred(r * b.m_, kUnidade));
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    if (b.m_ == 0) throw std::domain_error("divisão por zero");
    __int128 num = a.m_ * kUnidade, den = b.m_;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return Decimal::bruto(divArred(num, den));
}

} // namespace ambrel
