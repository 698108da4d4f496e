// SPED blocks B, E, H, K and 1: ISS, apuração, inventory, stock and other information.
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
void GeraReg_Sped_E100_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E111_Ajustes_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais);
void GeraReg_Sped_E116_Obrigacoes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E200_Apuracao_ST(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E300_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_Bloco_H(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_Bloco_K(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_1010_Obrigatoriedade(ContextoGeracao& g, const OpcoesGeracao& o);
bool GeraReg_Sped_1600_Total_Op_Cartao(ContextoGeracao& g, const OpcoesGeracao& o,
                                       const std::string& filiais);
bool GeraReg_Sped_1601_Pagamentos_Eletronicos(ContextoGeracao& g, const OpcoesGeracao& o,
                                              const std::string& filiais);

} // namespace ambrel::fiscal
