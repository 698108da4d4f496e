// SPED register 0150: the participants of the period.
#pragma once

#include "taxfiles/contexto_geracao.h"
#include "taxfiles/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

// `filiais` is one string, not a vector: the driver joins the branch codes with commas, so
// branches 1 and 3 of one CNPJ give "1,3".
void GeraReg_Sped_0150_Participantes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_0150_Participantes_Export(ContextoGeracao& g, const OpcoesGeracao& o,
                                            const std::string& filiais);

} // namespace ambrel::fiscal
