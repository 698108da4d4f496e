// Exact decimal arithmetic (see decimal.h).
#include "platform/decimal.h"

#include "platform/erro.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>
#include <limits>
#include <cmath>
#include <stdexcept>

namespace ambrel {

namespace {
constexpr __int128 kUnidade = 10000000000LL;
constexpr int kErroEstouro = 6;
constexpr __int128 kMinimo = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);

// A result beyond the range: error 6, as the suite's runtime raises it ("Estouro").
[[noreturn]] void estouro()
{
    throw ErroSistema(kErroEstouro, "Estouro: o valor excede o limite dos números.");
}

// Checked steps: false when the result leaves the range.
bool soma(__int128 a, __int128 b, __int128& r)
{
    return !__builtin_add_overflow(a, b, &r) && r != kMinimo;
}
bool produto(__int128 a, __int128 b, __int128& r)
{
    return !__builtin_mul_overflow(a, b, &r) && r != kMinimo;
}
__int128 somado(__int128 a, __int128 b)
{
    __int128 r;
    if (!soma(a, b, r)) estouro();
    return r;
}
__int128 multiplicado(__int128 a, __int128 b)
{
    __int128 r;
    if (!produto(a, b, r)) estouro();
    return r;
}

// 10^n for 0 <= n <= 38 (the powers an __int128 holds).
__int128 pot10(int n)
{
    static const auto tabela = [] {
        std::array<__int128, 39> t{};
        t[0] = 1;
        for (size_t k = 1; k < t.size(); ++k)
            t[k] = t[k - 1] * 10;
        return t;
    }();
    return tabela[static_cast<size_t>(n)];
}

// q = a / b rounded half away from zero (b > 0).
__int128 divArred(__int128 a, __int128 b)
{
    bool neg = a < 0;
    __int128 x = neg ? -a : a;
    if (x <= static_cast<__int128>(UINT64_MAX) && b <= static_cast<__int128>(UINT64_MAX)) {
        // the common amounts: 64-bit division, far faster than 128-bit
        const auto x64 = static_cast<unsigned long long>(x), b64 = static_cast<unsigned long long>(b);
        unsigned long long q = x64 / b64, r = x64 % b64;
        if (r >= b64 - r) ++q;
        return neg ? -static_cast<__int128>(q) : static_cast<__int128>(q);
    }
    __int128 q = x / b, r = x % b;
    if (r >= b - r) ++q; // r * 2 >= b, without overflowing for a large b
    return neg ? -q : q;
}

enum class Leitura { Valido, Invalido, ForaDoLimite };

// Parses [sign] digits [ '.' digits ] [ e[sign]digits ] into a count of 10^-10 units, rounding
// half away from zero beyond the tenth decimal. Every number read from the database and every sum of
// the engine passes here: the digits are read in place and added up 18 at a time in 64 bits.
Leitura analisa(std::string_view s, __int128& m)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    size_t fim = s.size();
    while (fim > i && (s[fim - 1] == ' ' || s[fim - 1] == '\t'))
        --fim;
    s = s.substr(i, fim - i);
    if (s.empty()) return Leitura::Invalido;
    i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    const size_t inicioDigitos = i;
    int n = 0;        // all significant digits
    int pontoEm = -1; // count of digits before the point
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            ++n;
        else if (c == '.' && pontoEm < 0)
            pontoEm = n;
        else
            break;
    }
    if (n == 0) return Leitura::Invalido;
    if (pontoEm < 0) pontoEm = n;
    int expo = 0;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E') return Leitura::Invalido;
        ++i;
        if (i < s.size() && s[i] == '+') ++i;
        if (i == s.size() || s[i] == '+') return Leitura::Invalido;
        long long e = 0;
        auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), e);
        if (p != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
            return Leitura::Invalido;
        if (ec == std::errc::result_out_of_range) e = s[i] == '-' ? -100000 : 100000;
        expo = static_cast<int>(std::clamp<long long>(e, -100000, 100000)); // far beyond either end
    }
    // value = 0.digits * 10^(pontoEm + expo); we want round(value * 10^10)
    const int inteiros = pontoEm + expo + Decimal::kEscala; // digits that land in the integer count
    size_t p = inicioDigitos;
    auto proximo = [&] {
        if (s[p] == '.') ++p;
        return s[p++] - '0';
    };
    m = 0;
    unsigned long long bloco = 0;
    int noBloco = 0;
    auto descarrega = [&] {
        const bool ok = produto(m, pot10(noBloco), m) && soma(m, static_cast<__int128>(bloco), m);
        bloco = 0;
        noBloco = 0;
        return ok;
    };
    const int lidos = std::clamp(inteiros, 0, n);
    for (int k = 0; k < lidos; ++k) {
        if (noBloco == 18 && !descarrega()) return Leitura::ForaDoLimite;
        bloco = bloco * 10 + static_cast<unsigned>(proximo());
        ++noBloco;
    }
    if (noBloco > 0 && !descarrega()) return Leitura::ForaDoLimite;
    if (m != 0 && inteiros > n) { // zeros stay zero however far the exponent goes
        if (inteiros - n > 38 || !produto(m, pot10(inteiros - n), m)) return Leitura::ForaDoLimite;
    }
    if (inteiros >= 0 && inteiros < n && proximo() >= 5 && !soma(m, 1, m)) return Leitura::ForaDoLimite;
    if (neg) m = -m;
    return Leitura::Valido;
}
} // namespace

void Decimal::estouro()
{
    ambrel::estouro();
}

Decimal Decimal::deDouble(double v)
{
    if (!std::isfinite(v)) throw std::domain_error("valor numérico inválido");
    // Amounts of up to four decimals, the common case: when v is exactly the double nearest to
    // c / 10^4 for a whole c of at most 15 digits, that decimal is v's shortest round-trip form (two
    // decimals of 15 significant digits never share a double), so the text need not be written.
    if (std::fabs(v) < 1e11) {
        const double c = std::nearbyint(v * 1e4);
        if (c / 1e4 == v) return bruto(static_cast<__int128>(static_cast<long long>(c)) * 1000000);
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest round-trip form
    const std::string_view t(buf, static_cast<size_t>(r.ptr - buf));
    __int128 m;
    if (analisa(t, m) != Leitura::Valido)
        throw ErroSistema(kErroEstouro, "Estouro: o valor " + std::string(t) + " excede o limite dos números.");
    return bruto(m);
}

std::optional<Decimal> Decimal::deTexto(std::string_view s)
{
    __int128 m;
    if (analisa(s, m) != Leitura::Valido) return std::nullopt;
    return bruto(m);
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
    return bruto(multiplicado(unidades, pot10(kEscala - decimais)));
}

Decimal Decimal::arredondado(int n) const
{
    if (n >= kEscala) return *this;
    __int128 p = pot10(kEscala - n);
    return bruto(multiplicado(divArred(m_, p), p));
}

Decimal Decimal::truncado(int n) const
{
    if (n >= kEscala) return *this;
    __int128 p = pot10(kEscala - n);
    return bruto(m_ / p * p);
}

double Decimal::paraDouble() const
{
    // Up to four decimals and 15 digits: c / 10^4 with c and 10^4 exact doubles is the correctly
    // rounded quotient, the same double the text gives.
    if (m_ % 1000000 == 0) {
        const __int128 c = m_ / 1000000;
        if (c < (static_cast<__int128>(1) << 53) && c > -(static_cast<__int128>(1) << 53))
            return static_cast<double>(static_cast<long long>(c)) / 1e4;
    }
    double d = 0;
    std::string t = texto();
    std::from_chars(t.data(), t.data() + t.size(), d);
    return d;
}

long long Decimal::paraInteiro() const
{
    const __int128 q = divArred(m_, kUnidade);
    if (q > std::numeric_limits<long long>::max() || q < std::numeric_limits<long long>::min()) estouro();
    return static_cast<long long>(q);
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
    // a*b/10^10 without overflowing on the way: with a = qa.ra and b = qb.rb (whole units and the
    // rest), a*b/10^10 = qa*b + ra*qb + ra*rb/10^10, where only the last term needs rounding (all
    // terms share a*b's sign, so rounding it alone rounds the whole).
    const __int128 qa = a.m_ / kUnidade, ra = a.m_ % kUnidade;
    const __int128 qb = b.m_ / kUnidade, rb = b.m_ % kUnidade;
    __int128 r = multiplicado(qa, b.m_);
    r = somado(r, multiplicado(ra, qb));
    return Decimal::bruto(somado(r, divArred(ra * rb, kUnidade)));
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    if (b.m_ == 0) throw std::domain_error("divisão por zero");
    __int128 num = a.m_, den = b.m_;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 escalado;
    if (produto(num, kUnidade, escalado)) return Decimal::bruto(divArred(escalado, den));
    // A dividend too large to scale: whole quotient first, then the remainder's ten decimals.
    const __int128 q = num / den, r = num % den;
    return Decimal::bruto(somado(multiplicado(q, kUnidade), divArred(multiplicado(r, kUnidade), den)));
}

} // namespace ambrel
