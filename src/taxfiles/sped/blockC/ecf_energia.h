// SPED block C fiscal-printer (C400) and electricity and water (C500) documents.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_C400_EquipamentoECF(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                      int16_t mGeraServicoReducaoZ);
void GeraReg_Sped_C500_NF_Energia_Agua(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                       int16_t mGeraExportacao);

} // namespace ambrel::fiscal
