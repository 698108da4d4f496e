// SPED block C output documents: invoices, NFC-e and SAT coupons.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_C100_MovimentoFiscal_Saida(ContextoGeracao& g, const OpcoesGeracao& o,
                                             const std::string& filiais, int16_t mGeraExportacao);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(ContextoGeracao& g, const OpcoesGeracao& o,
                                                         const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(ContextoGeracao& g, const OpcoesGeracao& o,
                                                      const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(ContextoGeracao& g, const OpcoesGeracao& o,
                                                      const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(ContextoGeracao& g, const OpcoesGeracao& o,
                                                  const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_SAT_MOD59(ContextoGeracao& g, const OpcoesGeracao& o,
                                                       const std::string& filiais);

} // namespace ambrel::fiscal
