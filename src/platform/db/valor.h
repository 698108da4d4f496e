// One field value of a record set: null, 64-bit integer, exact decimal, UTF-8 text, date-time or
// binary. The accessors convert as the suite's code expects of a database value (a number read as
// text, a text holding a number read as a number, an ISO or "dd/mm/yyyy" text read as a date), but
// a null never turns silently into 0 or "": `texto()`, `inteiro()`, `decimal()` and `dataHora()`
// raise error 94 on null, and the `...Ou(padrao)` forms return the caller's default instead.
#pragma once

#include "platform/data_hora.h"
#include "platform/decimal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ambrel::db {

constexpr int kErroTipoIncompativel = 13; // a value that cannot be read as the kind asked for
constexpr int kErroUsoNulo = 94;          // a null read as a number, text or date

enum class TipoValor { Nulo, Inteiro, Decimal, Texto, DataHora, Binario };

using Bytes = std::vector<unsigned char>;

class Valor {
  public:
    Valor() = default;
    Valor(std::nullptr_t) {}
    Valor(int v) : v_(static_cast<long long>(v)) {}
    Valor(long v) : v_(static_cast<long long>(v)) {}
    Valor(long long v) : v_(v) {}
    Valor(const Decimal& v) : v_(v) {}
    Valor(std::string v) : v_(std::move(v)) {}
    Valor(std::string_view v) : v_(std::string(v)) {}
    Valor(const char* v) : v_(std::string(v)) {}
    Valor(const DataHora& v) : v_(v) {}
    Valor(Bytes v) : v_(std::move(v)) {}
    // Doubles enter by their shortest round-trip text, as everything read from a binary column.
    static Valor deDouble(double v) { return Valor(Decimal::deDouble(v)); }

    TipoValor tipo() const { return static_cast<TipoValor>(v_.index()); }
    bool nulo() const { return tipo() == TipoValor::Nulo; }
    bool numerico() const { return tipo() == TipoValor::Inteiro || tipo() == TipoValor::Decimal; }

    // Text: numbers with a point as decimal mark and no trailing zeros; dates as "dd/mm/yyyy"
    // (with " hh:mm:ss" when they carry a time); binary as its bytes.
    std::string texto() const;
    std::string textoOu(std::string_view padrao) const { return nulo() ? std::string(padrao) : texto(); }
    // Integer: an integer, a decimal without fraction, or a text holding one. A fraction raises
    // error 13: rounding is the caller's decision (decimal().arredondado(0) or paraInteiro()).
    long long inteiro() const;
    long long inteiroOu(long long padrao) const { return nulo() ? padrao : inteiro(); }
    // Exact decimal: a number, or a text holding one written with a point ("12.5", "-3", "1e-3").
    Decimal decimal() const;
    Decimal decimalOu(const Decimal& padrao) const { return nulo() ? padrao : decimal(); }
    // Date-time: a date, or a text in ISO ("yyyy-mm-dd[ hh:mm:ss]") or "dd/mm/yyyy[ hh:mm[:ss]]" form.
    DataHora dataHora() const;
    DataHora dataHoraOu(const DataHora& padrao) const { return nulo() ? padrao : dataHora(); }
    const Bytes& binario() const;

    // Exact equality of kind and content (an integer 1 and a decimal 1 differ); see comparaValores.
    friend bool operator==(const Valor&, const Valor&) = default;

  private:
    std::variant<std::monostate, long long, Decimal, std::string, DataHora, Bytes> v_;
};

// Case-insensitive comparison of UTF-8 texts, folding ASCII and the accented Latin-1 letters
// (á and Á compare equal, a and á do not): <0, 0, >0.
int comparaTextoCi(std::string_view a, std::string_view b);
// Upper case by the same folding, for name lookups.
std::string maiusculasCi(std::string_view s);

// Orders two non-null values as the record set's Find and Sort do: numbers numerically, dates
// chronologically, texts by comparaTextoCi; a text is read as a number or a date when compared
// with one and can be. Nulls sort first. Returns <0, 0, >0.
int comparaValores(const Valor& a, const Valor& b);

} // namespace ambrel::db
