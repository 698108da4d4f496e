// SPED registers 0200, 0205, 0220 and 0221: the items of the period.
#pragma once

#include "taxfiles/contexto_geracao.h"
#include "taxfiles/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_0200_Produtos(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                int16_t mGeraExportacao, int16_t mGeraServicoReducaoZ);
// `somenteReducaoZ` comes before the two flags that GeraReg_Sped_0200_Produtos also takes. All
// three are int16_t, so arguments passed in the wrong order still compile; check the positions
// when switching a call between the two.
void GeraReg_Sped_0200_Produtos_Reducao(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais, int16_t somenteReducaoZ,
                                        int16_t mGeraExportacao, int16_t mGeraServicoReducaoZ);

} // namespace ambrel::fiscal
