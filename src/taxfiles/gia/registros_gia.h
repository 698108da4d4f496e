// The records of São Paulo's GIA import file (".prf", layout "0210"): fixed columns of digits and
// blanks, one record a line. The field table below is the one description of the records: the record
// builder places every value by it and refuses what does not fit, and the check reads a written line
// against it, so a record cannot drift from its columns.
//
// Kinds of field:
//   Constante  - a literal written unchanged;
//   Numero     - digits, zero-filled on the left to the field's width (dates, counts, codes, amounts
//                in cents);
//   Digitos    - digits from the field's first column, blanks up to the next field (IE, CNPJ);
//   NumeroOuBrancos - as Numero, or the whole field blank when there is no value (accountant).
// A value wider than its field, a negative amount or a character that is not a digit is never cut or
// written: the builder raises ErroCampoGia naming the record and the field.
#pragma once

#include "platform/decimal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

enum class TipoCampoGia { Constante, Numero, Digitos, NumeroOuBrancos };

struct CampoGia {
    std::string_view registro; // "01", "05", "07", "10", "14"
    std::string_view nome;
    int inicio;  // 1-based column
    int largura; // characters
    TipoCampoGia tipo;
    std::string_view constante = {}; // for Constante
};

// Every field of every record, by record and then by column.
std::span<const CampoGia> TabelaCamposGia();
// The fields of one record (empty for an unknown record).
std::vector<CampoGia> CamposRegistroGia(std::string_view registro);
// The length of a record's line: the end of its last field (0 for an unknown record).
int TamanhoRegistroGia(std::string_view registro);

// A value that does not fit its field.
class ErroCampoGia : public std::runtime_error {
  public:
    ErroCampoGia(std::string registro, std::string campo, std::string motivo);
    const std::string& registro() const { return registro_; }
    const std::string& campo() const { return campo_; }
    const std::string& motivo() const { return motivo_; }

  private:
    std::string registro_, campo_, motivo_;
};

// One record, its fields set by name; constants are filled from the table.
//   RegistroGia("10").numero("CFOP", 510200).valor("VLR_CONTABIL", vl)...linha()
class RegistroGia {
  public:
    explicit RegistroGia(std::string_view registro);

    // A Numero or NumeroOuBrancos field from a non-negative integer.
    RegistroGia& numero(std::string_view campo, long long n);
    // A Numero or NumeroOuBrancos field from its digits as text (leading zeros kept); for
    // NumeroOuBrancos an empty text leaves the field blank.
    RegistroGia& numero(std::string_view campo, std::string_view digitos);
    // An amount: rounded to cents half away from zero, written as its cents; negative refused.
    RegistroGia& valor(std::string_view campo, const Decimal& v);
    // A Digitos field: digits only, from the first column, blanks after.
    RegistroGia& digitos(std::string_view campo, std::string_view digitos);

    // The line without its CR LF. A field left unset is a programming error (std::logic_error).
    std::string linha() const;
    const std::string& registro() const { return registro_; }

  private:
    size_t indice(std::string_view campo, TipoCampoGia a, TipoCampoGia b) const;
    [[noreturn]] void recusa(const CampoGia& c, const std::string& motivo) const;

    std::string registro_;
    std::vector<CampoGia> campos_;
    std::vector<std::optional<std::string>> valores_;
};

// Checks a written line (without CR LF) against the field table: a known record, its length, every
// constant in place, Numero fields all digits, Digitos fields digits then blanks, NumeroOuBrancos all
// digits or all blanks. nullopt when sound; otherwise what is wrong and where.
std::optional<std::string> ConfereRegistroGia(std::string_view linha);

// The GIA's numeric code of a UF ("SP" -> 26); 0 for any other text (exact, case-sensitive).
int16_t RetornaCodigoUF_Gia(std::string_view uf);
// The UF of a GIA state code (26 -> "SP"); empty for a code that names no state (0 among them).
std::string_view UfDoCodigoGia(int16_t codigo);

} // namespace ambrel::fiscal
