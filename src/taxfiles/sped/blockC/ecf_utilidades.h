// SPED fiscal-printer (C400), utility (C500) and transport (block D) documents.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

// Declares three generators that each take the shared generation context, the options and the
// branch list as one string.
void GeraReg_Sped_C400_EquipamentoECF(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                      int16_t mGeraServicoReducaoZ);
// Writes no line when there are no analytic rows, even if bills exist; `mGeraExportacao` 1 adds
// the C510 lines and writes cancelled bills in full.
void GeraReg_Sped_C500_NF_Energia_Agua(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                       int16_t mGeraExportacao);
void GeraReg_Sped_Bloco_D(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
