// CNPJ and CPF check digits (modulo 11) and the decision of the tax-file window's checks. The checks
// are pure: they answer the result and which message the caller would show, and the caller (the data
// layer, or a writer that stays silent) decides how to show it.
#pragma once

#include <string>
#include <string_view>

namespace ambrel {

// The inner checks answer "True", "False", or "" when the text lacks a digit position that the
// computation needs (a failed computation). Only the digits of the text count.
// Strict: refuse "00000000000000", "11111111111111", "99999999999999" and lengths other than 14.
std::string ValidaCnpj(std::string_view texto, bool estrito);
// Strict: refuse the ten repeated-digit numbers and lengths other than 11.
std::string ValidaCpf(std::string_view texto, bool estrito);

enum class MensagemCnpjCpf {
    Nenhuma,
    Incorreto,        // "CGC ou CPF Incorreto, Por favor Verifique!"
    NumeroCaracteres, // "Número incorreto de caracteres!"
};

// The message's text ("" for Nenhuma).
const char* textoMensagem(MensagemCnpjCpf m);

struct ResultadoCnpjCpf {
    bool valido = false;
    MensagemCnpjCpf mensagem = MensagemCnpjCpf::Nenhuma; // to show in the inconsistency box
};

// Reduces the text to digits and checks it as a CNPJ (14 digits) or a CPF (any other count);
// on failure names the message unless `semMensagem`.
ResultadoCnpjCpf DecideVerificaCnpjCpf(std::string_view texto, bool semMensagem, bool estrito);

// The coupon writers' check: 11 digits are a CPF judged silently, 14 a CNPJ whose failure has its
// message; anything else, and all-zero digits, is not valid, silently. Never strict.
ResultadoCnpjCpf DecideValidaCnpjCpf(std::string_view texto);

// The same checks showing the named message in the inconsistency box.
bool VerificaCnpjCpf(std::string_view texto, bool semMensagem, bool estrito);
bool ValidaCnpjCpf(std::string_view texto);

} // namespace ambrel
