// Display text of numbers by pattern, in Brazilian form.
#include "platform/formato_exibicao.h"

#include <cmath>
#include <cstdio>

#include "platform/decimal.h"

namespace ambrel {

namespace {

std::string geral(double valor)
{
    // Fifteen significant digits hide the noise of binary doubles, so 0.1 + 0.2 shows as "0,3".
    // From 1e15 upwards the text takes the exponent form.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", valor);
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// The digits of |valor| rounded to `decimais` places: integer part and fraction part.
void digitos(double valor, int decimais, std::string& inteiro, std::string& fracao)
{
    // The sign is dropped here; FormataExibicao puts it back once it knows whether any nonzero
    // digit is left.
    valor = std::fabs(valor);
    // Decimal gives the half-away-from-zero rounding, but it holds only 10 decimals and about
    // 1.7e28. Larger values, infinity and longer fractions take the printf route below.
    if (valor < 1e26 && decimais <= Decimal::kEscala) {
        std::string t = Decimal::deDouble(valor).textoFixo(decimais);
        auto ponto = t.find('.');
        inteiro = t.substr(0, ponto);
        fracao = ponto == std::string::npos ? "" : t.substr(ponto + 1);
        return;
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimais, valor);
    std::string t = buf;
    auto ponto = t.find('.');
    inteiro = t.substr(0, ponto);
    fracao = ponto == std::string::npos ? "" : t.substr(ponto + 1);
}

} // namespace

std::string FormataExibicao(double valor, std::string_view formato)
{
    if (std::isnan(valor)) return {};
    if (formato.empty()) return geral(valor);

    // The pattern's parts: literal prefix, the number's placeholders, literal suffix.
    size_t ini = formato.find_first_of("#0.,"), fim = formato.find_last_of("#0.,");
    // A pattern with no placeholder is returned as it is, without the number.
    if (ini == std::string_view::npos) return std::string(formato);
    // The number runs from the first placeholder to the last, so "#,##0.00%" splits into an empty
    // prefix, "#,##0.00" and the suffix "%".
    std::string_view prefixo = formato.substr(0, ini), numero = formato.substr(ini, fim - ini + 1),
                     sufixo = formato.substr(fim + 1);
    bool percentual = formato.find('%') != std::string_view::npos;
    auto ponto = numero.find('.');
    std::string_view parteInteira = numero.substr(0, ponto);
    std::string_view parteFracao = ponto == std::string_view::npos ? "" : numero.substr(ponto + 1);
    bool agrupa = parteInteira.find(',') != std::string_view::npos;
    int minimoInteiro = 0;
    for (char c : parteInteira)
        if (c == '0') ++minimoInteiro;
    // casas is the number of decimals to round to; obrigatorias reaches up to the last '0'. With
    // "0.0#" they are 2 and 1, so 1.5 shows "1,5" and 1.25 shows "1,25".
    int casas = 0, obrigatorias = 0;
    for (char c : parteFracao) {
        if (c == '0' || c == '#') ++casas;
        if (c == '0') obrigatorias = casas;
    }

    // Scaling comes before rounding, so 0.1234 under "##0.00%" keeps its decimals and shows
    // "12,34%".
    double v = percentual ? valor * 100 : valor;
    std::string inteiro, fracao;
    digitos(v, casas, inteiro, fracao);
    while (static_cast<int>(fracao.size()) > obrigatorias && !fracao.empty() && fracao.back() == '0')
        fracao.pop_back();
    // Without a '0' before the mark a zero integer part vanishes: 0.5 under "#.00" shows ",50".
    if (inteiro == "0" && minimoInteiro == 0) inteiro.clear();
    // Padding comes before grouping, so added zeros are grouped too; 42 under "000000" shows
    // "000042".
    if (static_cast<int>(inteiro.size()) < minimoInteiro)
        inteiro = std::string(static_cast<size_t>(minimoInteiro) - inteiro.size(), '0') + inteiro;
    if (agrupa) {
        std::string agrupado;
        for (size_t i = 0; i < inteiro.size(); ++i) {
            // A point goes in wherever the digits still to come are a multiple of three: "1234567"
            // becomes "1.234.567".
            if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado.push_back('.');
            agrupado.push_back(inteiro[i]);
        }
        inteiro = agrupado;
    }
    // A value that rounds to zero must lose its minus: -0.004 under "0.00" shows "0,00". The '.'
    // is in the set because grouping may have put points among the zeros.
    bool zero = inteiro.find_first_not_of("0.") == std::string::npos &&
                fracao.find_first_not_of('0') == std::string::npos;

    std::string s;
    if (v < 0 && !zero) s += '-';
    s += prefixo;
    s += inteiro;
    if (!fracao.empty()) {
        s.push_back(',');
        s += fracao;
    }
    s += sufixo;
    return s;
}

std::string Formata(const db::Valor& valor, std::string_view formato)
{
    if (valor.nulo()) return "";
    // "mm" alone doesn't mark a date pattern; a year or an hour must be there too.
    const bool data =
        formato.find("yy") != std::string_view::npos || formato.find("hh") != std::string_view::npos;
    try {
        if (data) {
            // The change is made on a copy, and only to the first "hh:mm": "dd/mm/yyyy hh:mm"
            // becomes "dd/mm/yyyy hh:nn", with the month untouched.
            std::string padrao(formato);
            // Minutes follow the hours ("hh:mm"); a lone "mm" is the month.
            if (auto p = padrao.find("hh:mm"); p != std::string::npos) padrao.replace(p + 3, 2, "nn");
            return valor.dataHora().formata(padrao);
        }
        const Decimal n = valor.decimal();
        if (formato == "standard" || formato == "Standard")
            return FormataExibicao(n.paraDouble(), "#,##0.00");
        return FormataExibicao(n.paraDouble(), formato);
    } catch (const std::exception&) {
        // A conversion that throws ends here, and the value's own text is shown instead of an
        // error.
        return valor.texto();
    }
}

std::optional<Decimal> LeValorExibido(std::string_view texto)
{
    size_t i = 0, f = texto.size();
    while (i < f && (texto[i] == ' ' || texto[i] == '\t'))
        ++i;
    while (f > i && (texto[f - 1] == ' ' || texto[f - 1] == '\t'))
        --f;
    if (i == f) return std::nullopt;
    return Decimal::deTextoBr(texto.substr(i, f - i));
}

Decimal ValorExibidoOuZero(std::string_view texto)
{
    // Empty or unreadable text gives the same 0 as a typed zero; a caller that must tell them
    // apart needs LeValorExibido.
    return LeValorExibido(texto).value_or(Decimal(0));
}

} // namespace ambrel
