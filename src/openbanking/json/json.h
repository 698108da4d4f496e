// The JSON reader of the open-banking answers (JsonParse and its value tree) and its error text
// gJsonErro.
//
// The reader is lenient: besides standard JSON it takes comments, parentheses between tokens,
// strings in single quotes, member names without quotes (blanks in names are dropped), members and
// elements without commas and a leading "+" on numbers. It never raises: each fault appends a line
// to gJsonErro and the tree built so far is returned. Text is read as UTF-16 code units, so the
// positions in the messages count them (1-based).
#pragma once

#include "platform/decimal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ambrel {

// An exact decimal number of up to 28 significant digits: mantissa x 10^-escala, the mantissa
// below 2^96 and the scale from 0 to 28 (the range of the platform's decimal type).
class NumeroJson {
  public:
    NumeroJson() = default;
    // Converts a number's text: optional sign, digits with at most one point, optional exponent.
    // Digits beyond the 28th are rounded half away from zero; a magnitude of 2^96 or more raises
    // error 6, a text that is no such number error 13.
    static NumeroJson deTexto(std::u16string_view texto);

    __int128 mantissa() const { return mantissa_; }
    int escala() const { return escala_; }
    // Plain text with a point, without trailing zeros ("12.5", "1000", "-0.01").
    std::string texto() const;
    // The program's decimal (ten places, rounded half away from zero); error 6 beyond its range.
    Decimal paraDecimal() const;
    friend bool operator==(const NumeroJson& a, const NumeroJson& b) { return a.texto() == b.texto(); }

  private:
    __int128 mantissa_ = 0;
    int escala_ = 0;
};

class ValorJson;
using MembrosJson = std::vector<std::pair<std::u16string, ValorJson>>;
using ElementosJson = std::vector<ValorJson>;

class ValorJson {
  public:
    enum class Tipo { Vazio, Nulo, Logico, Numero, Texto, Objeto, Lista };
    struct Nulo {};

    ValorJson() = default; // empty (no value)
    static ValorJson nulo();
    static ValorJson logico(bool b);
    static ValorJson numero(NumeroJson n);
    static ValorJson texto(std::u16string s);
    static ValorJson objeto();
    static ValorJson lista();

    Tipo tipo() const;
    bool vazio() const { return tipo() == Tipo::Vazio; }
    bool eNulo() const { return tipo() == Tipo::Nulo; }

    // Object: the members in the order read. Lookup is exact (case-sensitive); an absent member is
    // an empty value. On a value that is not an object, Item raises error 13 (91 when empty).
    const ValorJson& Item(std::string_view nome) const;
    bool Exists(std::string_view nome) const;
    const MembrosJson& membros() const;
    // Adds a member; raises error 457 when the name is already present.
    void Add(std::u16string nome, ValorJson valor);

    // List: elements numbered from 1; Item(i) outside 1..Count raises error 9.
    const ValorJson& Item(int i) const;
    const ElementosJson& elementos() const;
    void Add(ValorJson valor);

    // Members of an object or elements of a list; 0 for the other kinds.
    int Count() const;

    bool logico() const { return std::get<bool>(v_); }
    const NumeroJson& numero() const { return std::get<NumeroJson>(v_); }
    const std::u16string& textoUtf16() const { return std::get<std::u16string>(v_); }
    // The value as text, as the callers convert it: "" for an empty value, the string (UTF-8), the
    // number's text, "True"/"False". Error 94 for null, 13 for an object or a list.
    std::string comoTexto() const;

  private:
    struct Objeto {
        MembrosJson membros;
        std::map<std::u16string, size_t> indice;
    };
    std::variant<std::monostate, Nulo, bool, NumeroJson, std::u16string, std::shared_ptr<Objeto>,
                 std::shared_ptr<ElementosJson>>
        v_;
};

// The error text of the last JsonParse: one line (ending in CR LF) per fault, or "Invalid JSON".
extern std::string gJsonErro;

// The root object or list of the text; an empty value ("nothing") when the text does not begin,
// after blanks and comments, with "{" or "[".
ValorJson JsonParse(std::u16string_view texto);
ValorJson JsonParse(std::string_view textoUtf8);

std::u16string ParaUtf16(std::string_view utf8);
std::string DeUtf16(std::u16string_view utf16);

} // namespace ambrel
