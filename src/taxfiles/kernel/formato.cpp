// Value formatters and free-text steps of the tax files.
#include "taxfiles/kernel/formato.h"

#include "data/texto.h"
#include "platform/erro.h"

#include <charconv>
#include <cmath>

namespace ambrel::fiscal {

namespace {

// Shared by both formataNumero overloads. Fifteen digits are few enough that binary noise in a
// double, as in 0.1 + 0.2, rounds away.
constexpr int kDigitosSignificativos = 15;

std::string comVirgula(std::string s)
{
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// Expects digits without a sign, since the zeros go in at the very front. Text already as wide as
// `largura` comes back whole, never cut.
std::string preenche(std::string digitos, std::size_t largura)
{
    if (digitos.size() < largura) digitos.insert(0, largura - digitos.size(), '0');
    return digitos;
}

} // namespace

std::string formataValor(const Decimal& v)
{
    return v.textoFixo(2, ',');
}

std::string formataValor3(const Decimal& v)
{
    // The book's mask gives negatives a section of their own without the minus sign.
    return v.abs().textoFixo(3, ',');
}

std::string formataNumero(double v)
{
    if (!std::isfinite(v)) throw ErroSistema(6, "Estouro: número não finito em campo de arquivo fiscal");
    // Negative zero compares equal to 0 too, so it leaves here without a sign.
    if (v == 0) return "0";
    // to_chars rounds the exact binary value correctly to 15 significant digits: "-d.dddde+XX".
    char buf[64];
    // In scientific form the precision counts only the digits after the point, hence one less than
    // the significant digits wanted.
    auto [fim, erro] =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, kDigitosSignificativos - 1);
    if (erro != std::errc()) throw ErroSistema(6, "Estouro: número fora do alcance");
    std::string_view s(buf, static_cast<std::size_t>(fim - buf));
    bool neg = s.front() == '-';
    if (neg) s.remove_prefix(1);
    std::size_t e = s.find('e');
    std::string dig;
    for (char c : s.substr(0, e))
        if (c != '.') dig += c;
    int exp = 0;
    std::string_view textoExp = s.substr(e + 1);
    // from_chars accepts no leading plus and would leave `exp` at 0.
    if (textoExp.front() == '+') textoExp.remove_prefix(1);
    std::from_chars(textoExp.data(), textoExp.data() + textoExp.size(), exp);
    // 12.5 arrives as "1.25000000000000e+01" and leaves here as `dig` "125" with `exp` 1.
    while (dig.size() > 1 && dig.back() == '0')
        dig.pop_back();

    // The value is 0.dig x 10^(exp + 1).
    std::string inteiro, fracao;
    if (exp >= 0) {
        std::size_t n = static_cast<std::size_t>(exp) + 1;
        // `n` digits stand before the comma: "125" with `exp` 1 splits into "12" and "5", while
        // "3" with `exp` 2 is filled up to "300".
        inteiro = dig.size() > n ? dig.substr(0, n) : dig + std::string(n - dig.size(), '0');
        fracao = dig.size() > n ? dig.substr(n) : "";
    } else {
        inteiro = "0";
        // 0.05 is "5" with `exp` -2, so one zero goes before it: "0,05".
        fracao = std::string(static_cast<std::size_t>(-exp - 1), '0') + dig;
    }
    return (neg ? "-" : "") + inteiro + (fracao.empty() ? "" : "," + fracao);
}

std::string formataNumero(const Decimal& v)
{
    if (v.zero()) return "0";
    std::string t = v.abs().texto();
    std::size_t ponto = t.find('.');
    std::string_view inteiro = std::string_view(t).substr(0, ponto);
    int decimais;
    if (inteiro != "0") {
        decimais = kDigitosSignificativos - static_cast<int>(inteiro.size());
    } else {
        // Zeros right after the point are not significant: 0.00123 has two, which allows 17
        // decimals before the limit below.
        std::size_t primeiro = t.find_first_not_of('0', ponto + 1); // ponto exists: the value is not 0
        decimais = static_cast<int>(primeiro - ponto - 1) + kDigitosSignificativos;
    }
    // An integer part beyond 15 digits keeps them all here, whereas the double overload turns
    // those past the fifteenth into zeros.
    if (decimais < 0) decimais = 0;
    if (decimais > Decimal::kEscala) decimais = Decimal::kEscala;
    return comVirgula(v.arredondado(decimais).texto());
}

std::string formataCodigo(long long codigo, std::string_view mascara)
{
    std::string digitos = std::to_string(codigo);
    bool neg = codigo < 0;
    // The sign comes off before padding, so -60 under "000" gives "-060".
    if (neg) digitos.erase(0, 1);
    return (neg ? "-" : "") + preenche(digitos, mascara.size());
}

std::string formataCodigo(std::string_view codigo, std::string_view mascara)
{
    std::string t = Apara(codigo);
    std::string_view n = t;
    char sinal = !n.empty() && (n.front() == '-' || n.front() == '+') ? n.front() : 0;
    if (sinal) n.remove_prefix(1);
    // Returns the original text, blanks included, not the trimmed copy; a lone sign or an empty
    // code ends here too.
    if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) return std::string(codigo);
    // Existing zeros go first so that "00060" under "000" becomes "060"; the last digit stays, so
    // "000" remains a zero.
    while (n.size() > 1 && n.front() == '0')
        n.remove_prefix(1);
    bool negativo = sinal == '-' && n != "0";
    return (negativo ? "-" : "") + preenche(std::string(n), mascara.size());
}

std::string formataData(const DataHora& d)
{
    return d.formata("ddmmyyyy");
}

std::string formataMes(const DataHora& d)
{
    return d.formata("mmyyyy");
}

std::string formataDigitos(std::string_view texto)
{
    return RetornaSomenteNumeros(texto);
}

std::string formataSerie(std::string_view serie, bool unica)
{
    if (unica && !serie.empty() && serie.front() == 'U') return "U";
    std::string s = RemoveCaracteresEspeciais(RetornaSomenteNumeros(serie));
    std::erase(s, ' ');
    return s;
}

long long PaisParticipante(long long cdPais)
{
    // Negative codes fall back to Brazil as well.
    return cdPais > 0 ? cdPais : kPaisBrasil;
}

std::string formataPais(long long cdPais)
{
    // Does not apply the Brazil default: 0 would come out as "00000", so PaisParticipante has to
    // run first.
    return formataCodigo(cdPais, "00000");
}

// Each step returns a new Texto, so the chain's order matters: trimming before cortado keeps
// leading blanks from using up the width.
Texto Texto::aparado() const
{
    return Texto(Apara(s_));
}

Texto Texto::limpo() const
{
    return Texto(RemoveCaracteresEspeciais(s_));
}

Texto Texto::cortado(std::size_t largura) const
{
    return Texto(Corta(s_, largura));
}

} // namespace ambrel::fiscal
