// SPED register 0400: the natures of operation of the period.
#pragma once

#include "taxfiles/contexto_geracao.h"
#include "taxfiles/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_0400_NaturezaOp(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                  int16_t mGeraExportacao);

} // namespace ambrel::fiscal
