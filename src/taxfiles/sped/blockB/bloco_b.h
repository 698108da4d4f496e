// SPED block B: service-tax documents (B020/B025), simplified notes (B030/B035) and retained totals (B440).
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_B020_Nota_Fiscal_Servico(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& filiais, int16_t mGeraExportacao);
void GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(ContextoGeracao& g, const OpcoesGeracao& o,
                                                        const std::string& filiais);
void GeraReg_Sped_B440_TotaisValoresRetidos(ContextoGeracao& g, const OpcoesGeracao& o,
                                            const std::string& filiais);

} // namespace ambrel::fiscal
