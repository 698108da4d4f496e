// One register of a tax file and the one line builder that turns it into "|REG|f1|...|fn|".
//
// Invariant: whatever steps a field went through, a built line holds no "|" inside a field and no
// control character, so one register is always one line: "|", CR and LF become a blank and the other
// characters below 32, 127 and the C1 controls U+0080..U+009F are dropped; a field so cleaned loses
// the blanks left at its ends.
#pragma once

#include "taxfiles/kernel/formato.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// The field text made safe for a line (see the invariant above).
std::string campoSeguro(std::string_view campo);

// "|" + id + "|" + each field + "|": the only place where a line is put together.
std::string montaLinha(std::string_view id, const std::vector<std::string>& campos);

// Block of a register: the first character of its id.
inline char blocoDe(std::string_view id)
{
    return id.empty() ? '\0' : id.front();
}

// A register's fields in layout order, each added through the formatter of its kind:
//   Registro("0190").campo(un).campo(Texto(ds).aparado().limpo().cortado(255))
class Registro {
  public:
    // `id` is the layout's four-character code ("0000", "C100"); its first character must be one of the
    // blocks 0, A, B, C, D, E, G, H, K, 1, 8, 9 (ErroSistema 5 otherwise: a writer's mistake).
    explicit Registro(std::string_view id);

    // A text as given (a code, an indicator, a value stored ready for the file).
    Registro& campo(std::string_view valor);
    // A free text after the steps its layout gives. Marked as free text: the layout's size check cuts it
    // (AplicaTamanhosLeiaute), where a longer code, number or date stops the file.
    Registro& campo(const Texto& texto)
    {
        campo(std::string_view(texto.str()));
        livres_.back() = true;
        return *this;
    }
    // An empty field.
    Registro& campoVazio() { return campo(std::string_view()); }
    Registro& campoValor(const Decimal& v) { return campo(formataValor(v)); }
    // A three-decimal field of the electronic book, whose layout has no sign: a negative value stops
    // the file, naming the register, the field and `onde` (the document or item it belongs to).
    Registro& campoValor3(const Decimal& v, std::string_view onde);
    Registro& campoNumero(double v) { return campo(formataNumero(v)); }
    Registro& campoNumero(const Decimal& v) { return campo(formataNumero(v)); }
    Registro& campoCodigo(long long codigo, std::string_view mascara)
    {
        return campo(formataCodigo(codigo, mascara));
    }
    Registro& campoCodigo(std::string_view codigo, std::string_view mascara)
    {
        return campo(formataCodigo(codigo, mascara));
    }
    Registro& campoData(const DataHora& d) { return campo(formataData(d)); }
    // An empty field when there is no date.
    Registro& campoData(const std::optional<DataHora>& d) { return d ? campoData(*d) : campoVazio(); }
    Registro& campoMes(const DataHora& d) { return campo(formataMes(d)); }
    Registro& campoDigitos(std::string_view texto) { return campo(formataDigitos(texto)); }

    const std::string& id() const { return id_; }
    char bloco() const { return blocoDe(id_); }
    const std::vector<std::string>& campos() const { return campos_; }
    // True when the i-th value (0 = first after REG) was added as a free text.
    bool textoLivre(std::size_t i) const { return i < livres_.size() && livres_[i]; }
    // Replaces the i-th value (0 = first after REG), keeping how it was added.
    void trocaCampo(std::size_t i, std::string valor) { campos_.at(i) = std::move(valor); }
    std::string linha() const { return montaLinha(id_, campos_); }

  private:
    std::string id_;
    std::vector<std::string> campos_;
    std::vector<bool> livres_;
};

} // namespace ambrel::fiscal
