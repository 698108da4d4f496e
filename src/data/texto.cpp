// Text helpers of the screens and the tax files. The cleaning table is part of the tax-file format:
// change it only together with the files it writes.
#include "data/texto.h"

#include "platform/encoding.h"

#include <QChar>
#include <cctype>
#include <cstdlib>

namespace ambrel {

namespace {

// The cleaning table: each character of `de` becomes `para` (one letter, one blank, or nothing).
struct Troca {
    std::u32string_view de, para;
};
constexpr Troca kLimpeza[] = {
    {U"áãâà", U"a"},
    {U"ÁÃÂÀ", U"A"},
    {U"éê", U"e"},
    {U"ÉÊ", U"E"},
    {U"í", U"i"},
    {U"Í", U"I"},
    {U"óõô", U"o"},
    {U"ÓÕÔ", U"O"},
    {U"ú", U"u"},
    {U"Ú", U"U"},
    {U"ç", U"c"},
    {U"Ç€¿", U"C"},
    {U"ªº°§&/\\*?:;-',.\"><[]|", U" "},
    {U"\r\n", U" "}, // a line break inside a field would split the register's line
    {U"\t´`¨", U""},
};

bool ehDigito(char c)
{
    return c >= '0' && c <= '9';
}

char32_t minuscula(char32_t c)
{
    return QChar::toLower(c);
}
char32_t maiuscula(char32_t c)
{
    return QChar::toUpper(c);
}

std::u32string minusculas(std::u32string s)
{
    for (char32_t& c : s)
        c = minuscula(c);
    return s;
}

// Position of the first case-insensitive occurrence of `busca` (already lower case) from `desde`.
std::size_t acha(const std::u32string& texto, const std::u32string& busca, std::size_t desde)
{
    return minusculas(texto).find(busca, desde);
}

} // namespace

std::string RemoveCaracteresEspeciais(std::string_view texto)
{
    std::u32string r;
    for (char32_t c : enc::codepoints(texto)) {
        const Troca* troca = nullptr;
        for (const Troca& t : kLimpeza)
            if (t.de.find(c) != std::u32string_view::npos) troca = &t;
        if (troca)
            r += troca->para;
        else
            r += c;
    }
    return enc::utf8(r);
}

std::string RetornaSomenteNumeros(std::string_view texto)
{
    std::string r;
    for (char c : texto)
        if (ehDigito(c)) r += c; // UTF-8 continuation bytes are never ASCII digits
    return r;
}

std::string ExtraiDigitos(std::string_view texto)
{
    return RetornaSomenteNumeros(texto);
}

std::string FormataNomeProprio(std::string_view texto)
{
    static const std::u32string particulas[] = {U"de", U"da", U"do", U"das", U"dos", U"a", U"e", U"para"};
    std::u32string s = minusculas(enc::codepoints(texto)) + U' ';
    std::u32string r;
    std::size_t pos = 0;
    for (std::size_t esp; (esp = s.find(U' ', pos)) != std::u32string::npos; pos = esp + 1) {
        std::u32string palavra = s.substr(pos, esp - pos);
        bool particula = false;
        for (const auto& p : particulas)
            particula = particula || palavra == p;
        if (!particula && !palavra.empty()) palavra[0] = maiuscula(palavra[0]);
        r += U' ';
        r += palavra;
    }
    return Apara(enc::utf8(r));
}

std::string SubstituiTexto(std::optional<std::string>& texto, const std::optional<std::string>& busca,
                           const std::optional<std::string>& troca)
{
    if (!texto) return {};
    if (!busca || !troca || busca->empty() || troca->empty()) return *texto;
    std::u32string t = enc::codepoints(*texto);
    const std::u32string b = minusculas(enc::codepoints(*busca));
    const std::u32string novo = enc::codepoints(*troca);
    // Each round overwrites the first occurrence, as if searching from the start again (an occurrence
    // before p - |b| + 1 cannot have appeared). When the overwrite cannot remove the occurrence (a
    // shorter replacement, or one that contains the search) the first occurrence stays where it was and
    // the substitution stops instead of looping; the bound on rounds is a last guard.
    std::size_t limite = (t.size() + 1) * (t.size() + 1);
    std::size_t p = acha(t, b, 0);
    while (p != std::u32string::npos && limite-- > 0) {
        for (std::size_t i = 0; i < novo.size() && p + i < t.size(); ++i)
            t[p + i] = novo[i];
        std::size_t prox = acha(t, b, p + 1 > b.size() ? p + 1 - b.size() : 0);
        if (prox == p) break;
        p = prox;
    }
    texto = enc::utf8(t);
    return *texto;
}

std::string Apara(std::string_view texto)
{
    std::size_t ini = texto.find_first_not_of(' ');
    if (ini == std::string_view::npos) return {};
    std::size_t fim = texto.find_last_not_of(' ');
    return std::string(texto.substr(ini, fim - ini + 1));
}

std::string Corta(std::string_view texto, std::size_t largura)
{
    std::u32string cps = enc::codepoints(texto);
    if (cps.size() <= largura) return std::string(texto);
    cps.resize(largura);
    return enc::utf8(cps);
}

std::size_t ContaCaracteres(std::string_view texto)
{
    return enc::codepoints(texto).size();
}

double ValorInicial(std::string_view v)
{
    size_t i = 0;
    while (i < v.size() && v[i] == ' ')
        ++i;
    size_t fim = i;
    if (fim < v.size() && (v[fim] == '-' || v[fim] == '+')) ++fim;
    while (fim < v.size() && (std::isdigit(static_cast<unsigned char>(v[fim])) || v[fim] == '.'))
        ++fim;
    return std::strtod(std::string(v.substr(i, fim - i)).c_str(), nullptr);
}

} // namespace ambrel
