// Block A service invoices (A100, in the register layout of the EFD-Contribuições) and the NF-e
// situation lookup that gives their keys. No step of the generation writes block A into the SPED
// Fiscal file; the writer is kept with its query and line rule, and writes into whatever file is open.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ambrel::fiscal {

// The situation query of an output (saida true) or entry invoice: one row per status table that
// speaks of it, in the order pending ("0", "2"), authorised ("3"), contingency ("A"), cancelled ("5")
// and, for an entry, the supplier validation ("3").
std::string SqlSituacaoNfe(int32_t filial, int32_t cdNf, bool saida);
// (situation code, key) of the first row; both empty when no table speaks of the invoice.
std::pair<std::string, std::string> BuscaSituacaoNfe(int32_t filial, int32_t cdNf, int16_t saida);

// The entry invoices of the period and branches whose movement type is service (TP_MOV 32), one row
// per item, ordered by branch, invoice and product.
std::string SqlA100(const OpcoesGeracao& o, const std::string& filiais);
// "|A001|1|" without invoices; otherwise "|A001|0|" and one A100 line per invoice.
void GeraReg_Sped_A100_NF_Servico(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
