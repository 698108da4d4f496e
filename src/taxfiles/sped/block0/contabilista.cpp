// SPED accountant register 0100: the pure mapping from the accountant row.
#include "taxfiles/sped/block0/contabilista.h"

#include "data/texto.h"

#include <algorithm>

namespace ambrel::fiscal {

namespace {

// The text without any of the characters of `quais`.
std::string sem(std::string s, std::string_view quais)
{
    std::erase_if(s, [&](char c) { return quais.find(c) != std::string_view::npos; });
    return s;
}

} // namespace

std::string TelefoneContabilista(std::string_view tel)
{
    return Texto(sem(RemoveCaracteresEspeciais(tel), " ()")).cortado(11).str();
}

Registro Registro0100(const DadosContabilista0100& d)
{
    Registro r("0100");
    // NOME holds at most 100 characters in the layout: a longer name makes the file invalid.
    r.campo(Texto(d.RZ_CONTABILISTA).cortado(100).aparado())
        .campoDigitos(d.CGC_CPF)
        .campo(d.CRC)
        .campoVazio()
        .campo(sem(RemoveCaracteresEspeciais(d.CEP), " "))
        .campo(Texto(d.END_CONTABILISTA).cortado(60).aparado())
        .campoVazio()
        .campoVazio()
        .campo(Texto(d.BAIRRO).limpo().aparado())
        .campo(TelefoneContabilista(d.TEL))
        .campo(TelefoneContabilista(d.FAX))
        .campo(Texto(d.EMAIL).aparado());
    if (d.COD_IBGE)
        r.campoCodigo(*d.COD_IBGE, "0000000");
    else
        r.campoVazio();
    return r;
}

void EscreveContabilista(ContextoGeracao& g, const DadosContabilista0100& d)
{
    escreveLinha(g, Registro0100(d));
}

} // namespace ambrel::fiscal
