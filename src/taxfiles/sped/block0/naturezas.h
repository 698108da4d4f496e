// SPED natures of operation 0400 (the natures that the item lines name in COD_NAT) and the 0450 writer
// of the complementary-information texts, which the generation does not call (the assembler writes its
// own fixed 0450 lines).
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

// The 0400 line: CD_NT_OP with the mask "000", DS_NT_OP as stored.
Registro Registro0400(long long cdNtOp, std::string_view dsNtOp);

// The union of the natures of the file, ordered by nature number (then description).
std::string Sql0400(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                    int16_t exportacao);

// One 0400 line per nature number (the first description of a number wins).
void GeraReg_Sped_0400_NaturezaOp(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                  int16_t exportacao);

// The fixed text of a 0450 code ("999", "CANNFE", "DARE"); empty for any other code.
std::string TextoInformacaoComplementar(std::string_view codigo);
// The probe of a 0450 code: rows when the line is due; empty text for an unknown code.
std::string Sql0450(const OpcoesGeracao& o, std::string_view filiais, std::string_view codigo);

// Writes "|0450|code|text|" when the code's probe finds a row. Not called by the generation.
void GeraReg_Sped_0450_Informacao_Complementar(ContextoGeracao& g, const OpcoesGeracao& o,
                                               std::string_view filiais, std::string_view codigo);

} // namespace ambrel::fiscal
