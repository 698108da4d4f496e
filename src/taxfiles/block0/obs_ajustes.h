// SPED register 0460 of the state observation rules (#REG_0460).
#pragma once

#include "taxfiles/contexto_geracao.h"
#include "taxfiles/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_0460_OBS_Ajustes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
