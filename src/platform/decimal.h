// Exact decimal numbers for money and quantities.
//
// A value is an integer count of 10^-10 units held in 128 bits, so sums and comparisons are exact
// and values read from the database (where the embedded engine keeps money as binary doubles) are
// taken by their shortest round-trip text before any rounding. Rounding is half away from zero.
// The range (about 1.7e28) is far beyond any amount of the suite; products and quotients are
// exact to 10 decimals and rounded half away from zero at the last one.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

class Decimal {
  public:
    static constexpr int kEscala = 10;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : m_(static_cast<__int128>(v) * unidade()) {}
    constexpr Decimal(long v) : m_(static_cast<__int128>(v) * unidade()) {}
    constexpr Decimal(long long v) : m_(static_cast<__int128>(v) * unidade()) {}

    // From a double, by its shortest round-trip text (0.1 is exactly 0.1).
    static Decimal deDouble(double v);
    // From plain text with a point as decimal separator: "-12.5", "3", "1e-3" (as written by a database).
    static std::optional<Decimal> deTexto(std::string_view s);
    // From text in the Brazilian form: "1.234,56" (points group thousands, comma is the decimal mark).
    static std::optional<Decimal> deTextoBr(std::string_view s);
    // From a count of 10^-decimais units (e.g. 1234 with 2 -> 12.34).
    static Decimal deUnidades(long long unidades, int decimais);

    // Rounded to n decimals (0..10), half away from zero.
    Decimal arredondado(int n) const;
    // Cut to n decimals (towards zero).
    Decimal truncado(int n) const;

    double paraDouble() const;
    // Integer part after rounding half away from zero.
    long long paraInteiro() const;
    // Plain text, point as decimal mark, no trailing zeros ("12.5", "-3", "0").
    std::string texto() const;
    // Text with exactly n decimals after rounding, with the given decimal mark.
    std::string textoFixo(int n, char marca = '.') const;

    bool zero() const { return m_ == 0; }
    bool negativo() const { return m_ < 0; }
    Decimal abs() const { return m_ < 0 ? -*this : *this; }

    Decimal operator-() const { return bruto(-m_); }
    // A sum or difference beyond the range raises ErroSistema 6 ("Estouro") like the other operations.
    Decimal& operator+=(const Decimal& o)
    {
        if (__builtin_add_overflow(m_, o.m_, &m_) || m_ == kMinimo) estouro();
        return *this;
    }
    Decimal& operator-=(const Decimal& o)
    {
        if (__builtin_sub_overflow(m_, o.m_, &m_) || m_ == kMinimo) estouro();
        return *this;
    }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    Decimal& operator/=(const Decimal& o) { return *this = *this / o; }
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Division by zero throws std::domain_error.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    friend constexpr bool operator==(const Decimal&, const Decimal&) = default;
    friend constexpr auto operator<=>(const Decimal&, const Decimal&) = default;

    // Raw access for serialisation in tests and hashing.
    __int128 bruto() const { return m_; }
    static constexpr Decimal bruto(__int128 m)
    {
        Decimal d;
        d.m_ = m;
        return d;
    }

  private:
    static constexpr __int128 unidade() { return 10000000000LL; }
    // The one value outside the range: its negation does not fit.
    static constexpr __int128 kMinimo = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);
    [[noreturn, gnu::cold]] static void estouro();
    __int128 m_ = 0;
};

} // namespace ambrel
