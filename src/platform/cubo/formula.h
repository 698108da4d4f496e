// The cube's formula language, in which calculated facts are written:
//
//     numbers          12   0.5
//     fact names       VLR_VENDA   {Valor venda}      (braces hold names with blanks)
//     operators        + - * / ^  (^ binds tightest and to the right), unary minus, parentheses
//     functions        PercentsToTotal(Valor venda)   (its argument is a fact name, bare even with
//                                                      blanks, or in braces)
//
// Names ignore letter case. `Analisa` reads a text into an expression tree or says why it cannot (a
// text longer than the formula line holds, or nested deeper than a fixed limit, is not read);
// `NomesUsados` lists the fact names an expression reads, for the check with field checking.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::cubo {

// The formula line's length.
inline constexpr size_t kTamanhoMaximoFormula = 32767;

struct No {
    No() = default;
    No(const No&) = delete;
    No& operator=(const No&) = delete;
    ~No();
    enum class Tipo { Numero, Nome, Soma, Subtracao, Produto, Divisao, Potencia, Negativo, PercentualTotal };
    Tipo tipo = Tipo::Numero;
    double numero = 0;
    std::string nome; // Nome and PercentualTotal: the fact's name as written
    std::unique_ptr<No> esq, dir;
};

struct Analise {
    std::unique_ptr<No> raiz; // null when the text cannot be read
    std::string erro;         // why, with the position (1-based) where reading stopped
    bool ok() const { return raiz != nullptr; }
};

Analise Analisa(std::string_view texto);

// Every fact name the expression reads, in order of appearance (repeats kept).
std::vector<std::string> NomesUsados(const No& raiz);

} // namespace ambrel::cubo
