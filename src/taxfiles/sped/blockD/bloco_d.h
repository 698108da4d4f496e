// SPED block D: transport (D100) and telecom (D500) documents.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_Bloco_D(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
