// SPED block C consumer-invoice summaries (C300, C310): the branch's output invoices that no
// point-of-sale sale produced, summed per series, issue date and status. No step of the generation
// writes them; the writer is kept with its queries and line rules.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

// One row per series, issue date and status of the branch's invoices of the period.
std::string SqlC300(const ContextoGeracao& g, const OpcoesGeracao& o, int32_t filial);
// The numbers of the branch's cancelled invoices (status 1) of one series whose DT_ENT_SAI is `dia`.
std::string SqlC310(int32_t filial, const std::string& serie, const DataHora& dia);

// One C300 per group of status 0, each followed by the C310 lines of its series and date (each number
// once); groups of another status write nothing of their own.
void GeraReg_Sped_C300_NF_Consumidor_Final(ContextoGeracao& g, const OpcoesGeracao& o, int32_t filial);

} // namespace ambrel::fiscal
