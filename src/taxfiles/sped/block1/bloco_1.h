// SPED block 1: other information (1010, 1600, 1601; 1250/1255 are written with the entry documents).
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_1010_Obrigatoriedade(ContextoGeracao& g, const OpcoesGeracao& o);
bool GeraReg_Sped_1600_Total_Op_Cartao(ContextoGeracao& g, const OpcoesGeracao& o,
                                       const std::string& filiais);
bool GeraReg_Sped_1601_Pagamentos_Eletronicos(ContextoGeracao& g, const OpcoesGeracao& o,
                                              const std::string& filiais);

} // namespace ambrel::fiscal
