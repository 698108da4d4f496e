// SPED register 0190: the units of measure of the period's items.
#pragma once

#include "taxfiles/contexto_geracao.h"
#include "taxfiles/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_0190_Unidade_medida(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
