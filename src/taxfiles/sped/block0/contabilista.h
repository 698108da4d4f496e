// SPED accountant register 0100: the company's accountant flagged for SPED, at most one line a file.
// The mapping from the accountant row to the line is pure; the query side reads FP_CONTABILISTA.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"

#include <optional>
#include <string>

namespace ambrel::fiscal {

// The columns of the accountant row (text columns read with an empty default for NULL).
struct DadosContabilista0100 {
    std::string RZ_CONTABILISTA;
    std::string CGC_CPF;
    std::string CRC;
    std::string CEP;
    std::string END_CONTABILISTA;
    std::string BAIRRO;
    std::string TEL;
    std::string FAX;
    std::string EMAIL;
    std::optional<std::string> COD_IBGE; // GLB_MUNICIPIO.COD_MUNICIPIO_SINTEGRA; NULL without a link
    std::string UF;                      // GLB_CID.UF (the electronic book's 0100)
};

// The 0100 line. A city without a municipality code leaves COD_MUN empty.
Registro Registro0100(const DadosContabilista0100& d);

// A telephone or fax of the accountant: cleaned, without blanks and parentheses, its first 11
// characters.
std::string TelefoneContabilista(std::string_view tel);

// Writes the 0100 line (its counter becomes 1 in a file reset by ZeraContadores).
void EscreveContabilista(ContextoGeracao& g, const DadosContabilista0100& d);

} // namespace ambrel::fiscal
