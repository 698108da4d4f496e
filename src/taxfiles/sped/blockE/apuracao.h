// SPED block E: ICMS, ICMS-ST and DIFAL/FCP apuração.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_E100_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E111_Ajustes_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais);
void GeraReg_Sped_E116_Obrigacoes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E200_Apuracao_ST(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E300_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
