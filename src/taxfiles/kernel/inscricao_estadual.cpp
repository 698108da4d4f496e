// State registration check digits, one rule per state. Most states use a modulo-11 digit over weights
// that fall from 9 (or a cycle 2..9 from the right); they differ in the weights, in which remainders give
// 0, and in the fixed digits at the start.
#include "taxfiles/kernel/inscricao_estadual.h"

#include <initializer_list>
#include <string>

namespace ambrel {

namespace {

int digito(char c)
{
    return c - '0';
}

// Sum of d[i] * pesos[i] over the weights given (d holds at least as many digits).
int soma(std::string_view d, std::initializer_list<int> pesos)
{
    int s = 0;
    std::size_t i = 0;
    for (int p : pesos)
        s += digito(d[i++]) * p;
    return s;
}

// Weights falling from `de` to 2 over the first de-1 digits.
int somaDescendo(std::string_view d, int de)
{
    int s = 0;
    for (int p = de, i = 0; p >= 2; --p, ++i)
        s += digito(d[static_cast<std::size_t>(i)]) * p;
    return s;
}

// The two common forms of the modulo-11 digit: remainder 0 or 1 gives 0, or 11 - remainder where 10 and
// 11 give 0 (the same result, kept apart to read like each state's rule).
int restoMenorQue2(int s)
{
    int r = s % 11;
    return r < 2 ? 0 : 11 - r;
}

int onzeMenosResto(int s)
{
    int d = 11 - s % 11;
    return d >= 10 ? 0 : d;
}

bool tamanho(std::string_view ie, std::size_t n)
{
    return ie.size() == n;
}

bool comeca(std::string_view ie, std::string_view prefixo)
{
    return ie.substr(0, prefixo.size()) == prefixo;
}

// 9 digits, the last over the eight before with weights 9..2.
bool nove(std::string_view ie, int (*regra)(int))
{
    return tamanho(ie, 9) && regra(somaDescendo(ie, 9)) == digito(ie[8]);
}

// AC and DF: 13 digits, two digits over weights cycling 2..9 from the right.
bool treze(std::string_view ie, std::string_view prefixo)
{
    return tamanho(ie, 13) && comeca(ie, prefixo) &&
           onzeMenosResto(soma(ie, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == digito(ie[11]) &&
           onzeMenosResto(soma(ie, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == digito(ie[12]);
}

// AL and RN: the sum times 10, modulo 11, where 10 gives 0.
bool vezesDez(std::string_view ie)
{
    std::size_t n = ie.size() - 1;
    int d = somaDescendo(ie, static_cast<int>(n) + 1) * 10 % 11;
    return (d == 10 ? 0 : d) == digito(ie[n]);
}

bool ap(std::string_view ie)
{
    if (!tamanho(ie, 9) || !comeca(ie, "03")) return false;
    long numero = std::stol(std::string(ie.substr(0, 8)));
    int p = 0, dd = 0; // by the range the number falls in
    if (numero <= 3017000) {
        p = 5;
    } else if (numero <= 3019022) {
        p = 9;
        dd = 1;
    }
    int d = 11 - (p + somaDescendo(ie, 9)) % 11;
    if (d == 10) d = 0;
    if (d == 11) d = dd;
    return d == digito(ie[8]);
}

bool am(std::string_view ie)
{
    if (!tamanho(ie, 9)) return false;
    int s = somaDescendo(ie, 9);
    int d = s < 11 ? 11 - s : restoMenorQue2(s);
    return d == digito(ie[8]);
}

// BA: 8 or 9 digits; the last digit is computed first, then the one before it over the same digits
// plus that last one; modulo 10 or 11 by the first digit (8 digits) or the second (9 digits).
bool ba(std::string_view ie)
{
    if (!tamanho(ie, 8) && !tamanho(ie, 9)) return false;
    std::size_t n = ie.size() - 2;
    char guia = ie.size() == 8 ? ie[0] : ie[1];
    bool mod10 = std::string_view("0123458").find(guia) != std::string_view::npos;
    auto calcula = [mod10](int s) {
        if (mod10) return s % 10 == 0 ? 0 : 10 - s % 10;
        return restoMenorQue2(s);
    };
    int d2 = calcula(somaDescendo(ie, static_cast<int>(n) + 1));
    std::string base(ie.substr(0, n));
    base += static_cast<char>('0' + d2);
    int d1 = calcula(somaDescendo(base, static_cast<int>(n) + 2));
    return d1 == digito(ie[n]) && d2 == digito(ie[n + 1]);
}

bool go(std::string_view ie)
{
    if (!tamanho(ie, 9)) return false;
    if (!comeca(ie, "10") && !comeca(ie, "11") && !comeca(ie, "15") && ie[0] != '2') return false;
    if (ie.substr(0, 8) == "11094402") return ie[8] == '0' || ie[8] == '1';
    int r = somaDescendo(ie, 9) % 11;
    int d = 11 - r;
    if (r == 0) {
        d = 0;
    } else if (r == 1) {
        long numero = std::stol(std::string(ie.substr(0, 8)));
        d = numero >= 10103105 && numero <= 10119997 ? 1 : 0;
    }
    return d == digito(ie[8]);
}

bool mt(std::string_view ie)
{
    if (ie.size() < 9 || ie.size() > 11) return false;
    std::string d = std::string(11 - ie.size(), '0') + std::string(ie);
    return restoMenorQue2(soma(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == digito(d[10]);
}

bool ms(std::string_view ie)
{
    if (!tamanho(ie, 9) || (!comeca(ie, "28") && !comeca(ie, "50"))) return false;
    int r = somaDescendo(ie, 9) % 11;
    int d = r == 0 || 11 - r > 9 ? 0 : 11 - r;
    return d == digito(ie[8]);
}

// MG: 13 digits. The first digit over the 11 with a 0 put after the municipality's three, weights 1, 2
// alternating, adding the digits of each product; the second over the 12 with weights 3, 2, 11..2.
bool mg(std::string_view ie)
{
    if (!tamanho(ie, 13)) return false;
    std::string x = std::string(ie.substr(0, 3)) + "0" + std::string(ie.substr(3, 8));
    int s = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        int p = digito(x[i]) * (i % 2 == 0 ? 1 : 2);
        s += p / 10 + p % 10;
    }
    int d1 = (10 - s % 10) % 10;
    return d1 == digito(ie[11]) &&
           restoMenorQue2(soma(ie, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})) == digito(ie[12]);
}

bool pr(std::string_view ie)
{
    return tamanho(ie, 10) && restoMenorQue2(soma(ie, {3, 2, 7, 6, 5, 4, 3, 2})) == digito(ie[8]) &&
           restoMenorQue2(soma(ie, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == digito(ie[9]);
}

// PE: e-Fisco 9 digits (two digits); the older CACEPE form 14 digits (one digit, 10 and 11 less 10).
bool pe(std::string_view ie)
{
    if (tamanho(ie, 9))
        return restoMenorQue2(somaDescendo(ie, 8)) == digito(ie[7]) &&
               restoMenorQue2(somaDescendo(ie, 9)) == digito(ie[8]);
    if (!tamanho(ie, 14)) return false;
    int d = 11 - soma(ie, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    return (d > 9 ? d - 10 : d) == digito(ie[13]);
}

// RO: 9 digits before August 2000 (the digit over the five of the company, after three of the
// municipality), 14 since; 10 and 11 less 10.
bool ro(std::string_view ie)
{
    int d = 0;
    if (tamanho(ie, 9))
        d = 11 - soma(ie.substr(3), {6, 5, 4, 3, 2}) % 11;
    else if (tamanho(ie, 14))
        d = 11 - soma(ie, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    else
        return false;
    return (d >= 10 ? d - 10 : d) == digito(ie.back());
}

bool rr(std::string_view ie)
{
    return tamanho(ie, 9) && comeca(ie, "24") && soma(ie, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == digito(ie[8]);
}

// SP: the digit over the first eight with weights 1, 3..8, 10, modulo 11, its units digit; the
// industrial and commercial form has a second at the end, the rural producer's "P" form only the first.
bool sp(std::string_view ie)
{
    bool rural = comeca(ie, "P");
    std::string_view d = rural ? ie.substr(1) : ie;
    if (!tamanho(d, 12)) return false;
    if (soma(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 != digito(d[8])) return false;
    return rural || soma(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10 == digito(d[11]);
}

// TO: 9 digits, or the older 11 where the 3rd and 4th name the kind (01, 02, 03, 99) and stay out of
// the sum.
bool to(std::string_view ie)
{
    if (tamanho(ie, 9)) return nove(ie, restoMenorQue2);
    if (!tamanho(ie, 11)) return false;
    std::string_view tipo = ie.substr(2, 2);
    if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99") return false;
    std::string base = std::string(ie.substr(0, 2)) + std::string(ie.substr(4, 6));
    return restoMenorQue2(somaDescendo(base, 9)) == digito(ie[10]);
}

bool somenteDigitos(std::string_view t)
{
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Estado {
    const char* uf;
    const char* ibge;
};

constexpr Estado estados[] = {
    {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
    {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
    {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
    {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"},
};

} // namespace

bool InscricaoEstadualValida(std::string_view uf, std::string_view ie)
{
    bool rural = uf == "SP" && comeca(ie, "P");
    if (!somenteDigitos(rural ? ie.substr(1) : ie)) return false;
    if (uf == "AC") return treze(ie, "01");
    if (uf == "DF") return treze(ie, "07");
    if (uf == "AL") return tamanho(ie, 9) && comeca(ie, "24") && vezesDez(ie);
    if (uf == "RN") return (tamanho(ie, 9) || tamanho(ie, 10)) && comeca(ie, "20") && vezesDez(ie);
    if (uf == "AP") return ap(ie);
    if (uf == "AM") return am(ie);
    if (uf == "BA") return ba(ie);
    if (uf == "CE" || uf == "PB" || uf == "PI" || uf == "SE") return nove(ie, onzeMenosResto);
    if (uf == "ES" || uf == "SC") return nove(ie, restoMenorQue2);
    if (uf == "MA") return comeca(ie, "12") && nove(ie, restoMenorQue2);
    if (uf == "PA") return comeca(ie, "15") && nove(ie, restoMenorQue2);
    if (uf == "GO") return go(ie);
    if (uf == "MT") return mt(ie);
    if (uf == "MS") return ms(ie);
    if (uf == "MG") return mg(ie);
    if (uf == "PR") return pr(ie);
    if (uf == "PE") return pe(ie);
    if (uf == "RJ") return tamanho(ie, 8) && restoMenorQue2(soma(ie, {2, 7, 6, 5, 4, 3, 2})) == digito(ie[7]);
    if (uf == "RS")
        return tamanho(ie, 10) && onzeMenosResto(soma(ie, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == digito(ie[9]);
    if (uf == "RO") return ro(ie);
    if (uf == "RR") return rr(ie);
    if (uf == "SP") return sp(ie);
    if (uf == "TO") return to(ie);
    return false;
}

std::string_view UfDoCodigoIbge(std::string_view codigo)
{
    if (codigo.size() < 2) return {};
    for (const Estado& e : estados)
        if (codigo.substr(0, 2) == e.ibge) return e.uf;
    return {};
}

bool UfValida(std::string_view uf)
{
    for (const Estado& e : estados)
        if (uf == e.uf) return true;
    return false;
}

} // namespace ambrel
