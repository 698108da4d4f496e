// SPED block 0 (this folder): the opening registers, the accountant, the participants, the units, the
// items and their children, the natures of operation, the observations and the layout version.
//
// SPED opening registers 0000, 0001 and 0005 of the branch, and the branch values of the generation
// context that they set (state, SPED profile, C460 CPF flag).
//
// The mapping from the branch row to the lines is pure (DadosFilial0000 -> Registro) so that it is
// tested without a database; the query side fills DadosFilial0000 from PRC_FILIAL and its city.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ambrel::fiscal {

// The columns of the branch row that 0000 and 0005 use; nullopt is a NULL of the database.
struct DadosFilial0000 {
    int32_t CD_FILIAL = 0; // the branch, named by the messages
    std::optional<std::string> RZ_FILIAL;
    std::optional<std::string> CGC;
    std::optional<std::string> UF; // GLB_CID.UF
    std::optional<std::string> COD_MUNICIPIO_SINTEGRA;
    std::optional<std::string> NM_FANT;
    std::optional<std::string> CEP;
    std::optional<std::string> END_FILILAL;
    std::optional<std::string> BAIRRO;
    std::optional<std::string> TEL;
    std::optional<std::string> FAX;
    std::optional<std::string> EMAIL;
    std::optional<std::string> INSC_EST;
    std::optional<std::string> INSC_MUNI;
    std::optional<std::string> PERFIL_SPED_FISCAL;
};

// The 0000 line: version, purpose (0 original, 1 rectifying), the period, the branch's identity.
// NOME is cut to the layout's 100 characters; COD_MUN, IM and IND_PERFIL are written as stored; CNPJ and
// IE as their digits. A NULL in UF, CGC, INSC_EST or PERFIL_SPED_FISCAL stops the file (ErroSistema 94
// naming the branch and the column); a NULL in a column written as stored gives an empty field; a city
// without a municipality gives COD_MUN "0".
Registro Registro0000(const DadosFilial0000& d, std::string_view codVersao, const OpcoesGeracao& opcoes);

// The 0005 line: trade name, address and district cut to 60 characters then trimmed, CEP, phone and
// fax as digits, e-mail trimmed. A NULL in CEP (required) stops the file (ErroSistema 94 naming the
// branch); FONE and FAX are optional: a NULL writes an empty field.
Registro Registro0005(const DadosFilial0000& d);

// Sets mUfFilial and mPerfilSped from the branch row and mCpfCupom to 0.
void AplicaDadosFilial(ContextoGeracao& g, const DadosFilial0000& d);

// Writes 0000, "|0001|0|" and 0005 for a branch whose row was read (values set by AplicaDadosFilial
// and, for profile "A", the C460 flag, beforehand).
void EscreveAbertura(ContextoGeracao& g, const OpcoesGeracao& opcoes, const DadosFilial0000& d);

// The C460 CPF flag from the text of the branch setting FLAG_CPF_CUPOM_SPED_FISCAL: its number rounded
// to an integer, 0 for an empty or non-numeric text.
int16_t ValorFlagCpfCupom(std::string_view valor);

constexpr int kErroUsoInvalidoNulo = 94;

} // namespace ambrel::fiscal
