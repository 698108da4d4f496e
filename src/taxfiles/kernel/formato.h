// The text of every value of a tax-file field, one formatter per kind of value, and the free-text
// steps that each writer chains per field. No locale, no streams, no binary floating point in any
// rounding: the decimal mark is always the comma and no thousands separator is ever written.
#pragma once

#include "platform/data_hora.h"
#include "platform/decimal.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

// Amounts, tax bases, rates carried as amounts: two decimals rounded half away from zero ("2,35",
// "-3,50", "0,00"; a value that rounds to zero has no sign).
std::string formataValor(const Decimal& v);

// The electronic book's item quantities and values: three decimals and no sign, as the book's mask
// "#,####0.000;#,####0.000" writes them ("1,000"; -2.5 -> "2,500"). Every three-decimal field of the
// book goes through here, so none keeps a minus sign that another drops.
std::string formataValor3(const Decimal& v);

// A number written without a mask: its own decimal text with at most 15 significant digits, a decimal
// comma only when there is a fractional part, no trailing zeros ("12,5", "3", 0.1 + 0.2 -> "0,3").
// Always plain digits, never an exponent. ErroSistema 6 for infinity or NaN.
std::string formataNumero(double v);
std::string formataNumero(const Decimal& v);

// A code of fixed width, left-padded with zeros to the width of a mask of zeros ("000": 60 -> "060").
// A longer code is written whole; a negative one keeps its sign in front ("-060").
std::string formataCodigo(long long codigo, std::string_view mascara);
// The same for a code held as text: an integer text (blanks around it ignored) is padded; any other
// text is written as it is.
std::string formataCodigo(std::string_view codigo, std::string_view mascara);

// "ddmmyyyy".
std::string formataData(const DataHora& d);
// Month of reference: "mmyyyy".
std::string formataMes(const DataHora& d);
// CNPJ, CPF, CEP, telephone, CFOP and other codes that may hold punctuation: digits only.
std::string formataDigitos(std::string_view texto);
// A document's series as the writers clean it: its digits alone, blanks and symbols removed, and "U"
// for a series that starts with the capital U where the writer keeps that rule (`unica`). Never cut:
// a series longer than its field stops the file where the field's size is checked.
std::string formataSerie(std::string_view serie, bool unica = true);

// A participant's country as the database keeps it (CD_PAIS, the Central Bank's country code): 1058 is
// Brazil, and a country not recorded (NULL, read as 0, or 0) is Brazil, the country of every participant
// before the column was read.
constexpr long long kPaisBrasil = 1058;
long long PaisParticipante(long long cdPais);
// COD_PAIS of a 0150 line: the country code in five digits ("01058").
std::string formataPais(long long cdPais);

// A free text and the steps that each writer applies to it, field by field and in the order its
// layout gives: `Texto(ds).aparado().limpo().cortado(255)`.
class Texto {
  public:
    explicit Texto(std::string_view s) : s_(s) {}

    // Without leading and trailing blanks.
    Texto aparado() const;
    // Cleaned by RemoveCaracteresEspeciais.
    Texto limpo() const;
    // Its first `largura` characters (not bytes).
    Texto cortado(std::size_t largura) const;

    const std::string& str() const { return s_; }

  private:
    std::string s_;
};

} // namespace ambrel::fiscal
