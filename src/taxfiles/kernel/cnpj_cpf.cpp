// CNPJ and CPF check digits.
#include "taxfiles/kernel/cnpj_cpf.h"

#include "data/mensagens.h"

#include "data/texto.h"

#include <initializer_list>

namespace ambrel {

namespace {

// Modulo-11 digit of digitos[0..pesos.size()) with the given weights.
char digitoMod11(std::string_view digitos, std::initializer_list<int> pesos)
{
    int soma = 0;
    std::size_t i = 0;
    // Reads one digit per weight without testing the length, so callers first make sure the text
    // has at least as many digits as there are weights.
    for (int p : pesos)
        soma += (digitos[i++] - '0') * p;
    int r = soma % 11;
    // Remainders 0 and 1 give the digit 0, because 11 - r would be 11 or 10 and not fit one
    // character. For 111444777 with the weights 10 down to 2, the sum is 162, the remainder 8 and
    // the digit 3.
    return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
}

bool repetido(std::string_view d)
{
    return !d.empty() && d.find_first_not_of(d.front()) == std::string_view::npos;
}

// "True" when the last two characters are the computed digits.
std::string confere(std::string_view d, char dv1, char dv2)
{
    return d.size() >= 2 && d[d.size() - 2] == dv1 && d.back() == dv2 ? "True" : "False";
}

} // namespace

std::string ValidaCnpj(std::string_view texto, bool estrito)
{
    std::string d = RetornaSomenteNumeros(texto);
    if (estrito) {
        if (d == "00000000000000" || d == "11111111111111" || d == "99999999999999") return "False";
        if (d.size() != 14) return "False";
    }
    // The first digit needs twelve positions. Strict calls have already returned for any length
    // but 14, so the empty answer comes only from lenient ones.
    if (d.size() < 12) return "";
    char dv1 = digitoMod11(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    // The second digit is computed over the first one as calculated, not as it stands in the text.
    std::string base = d.substr(0, 12) + dv1;
    char dv2 = digitoMod11(base, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return confere(d, dv1, dv2);
}

std::string ValidaCpf(std::string_view texto, bool estrito)
{
    std::string d = RetornaSomenteNumeros(texto);
    // Repeated digits need their own refusal because they pass the arithmetic: for eleven 1s the
    // sums are 54 and 65, both with remainder 10, which gives 1 and 1.
    if (estrito && (repetido(d) || d.size() != 11)) return "False";
    if (d.size() < 9) return "";
    char dv1 = digitoMod11(d, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    std::string base = d.substr(0, 9) + dv1;
    char dv2 = digitoMod11(base, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return confere(d, dv1, dv2);
}

const char* textoMensagem(MensagemCnpjCpf m)
{
    switch (m) {
    case MensagemCnpjCpf::Incorreto:
        return "CGC ou CPF Incorreto, Por favor Verifique!";
    case MensagemCnpjCpf::NumeroCaracteres:
        return "Número incorreto de caracteres!";
    case MensagemCnpjCpf::Nenhuma:
        break;
    }
    return "";
}

ResultadoCnpjCpf DecideVerificaCnpjCpf(std::string_view texto, bool semMensagem, bool estrito)
{
    std::string d = RetornaSomenteNumeros(texto);
    std::string r;
    // Text without digits counts as incorrect; a lenient ValidaCpf would answer "" and lead to the
    // character-count message.
    if (d.empty())
        r = "False";
    else if (d.size() == 14)
        r = ValidaCnpj(d, estrito);
    else
        r = ValidaCpf(d, estrito);
    if (r == "True") return {true, MensagemCnpjCpf::Nenhuma};
    if (semMensagem) return {false, MensagemCnpjCpf::Nenhuma};
    // Only a lenient check of one to eight digits gets the character-count message.
    return {false, r == "False" ? MensagemCnpjCpf::Incorreto : MensagemCnpjCpf::NumeroCaracteres};
}

ResultadoCnpjCpf DecideValidaCnpjCpf(std::string_view texto)
{
    std::string d = RetornaSomenteNumeros(texto);
    bool semMensagem;
    if (d.size() == 11)
        semMensagem = true;
    else if (d.size() == 14)
        semMensagem = false;
    else
        return {};
    // All zeros would pass the lenient arithmetic, since a sum of 0 gives the check digits 0 and
    // 0.
    if (d.find_first_not_of('0') == std::string::npos) return {};
    return DecideVerificaCnpjCpf(d, semMensagem, false);
}

} // namespace ambrel

namespace ambrel {

namespace {
bool mostra(const ResultadoCnpjCpf& r)
{
    if (r.mensagem != MensagemCnpjCpf::Nenhuma) MostraInconsistencia(textoMensagem(r.mensagem));
    return r.valido;
}
} // namespace

bool VerificaCnpjCpf(std::string_view texto, bool semMensagem, bool estrito)
{
    return mostra(DecideVerificaCnpjCpf(texto, semMensagem, estrito));
}

bool ValidaCnpjCpf(std::string_view texto)
{
    return mostra(DecideValidaCnpjCpf(texto));
}

} // namespace ambrel
