// SPED observation register 0460 of the state rules: the codes that C195 lines name, taken from the
// candidate table #REG_0460 of the branch's state, and the rule fields of the generation context
// (code, text, adjustment code) that the C195/C197 writers read.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

// The three groups of rules; the assembler runs each at most once per file, under its condition.
enum class GrupoObs0460 {
    Entradas,    // PR or RO: fixed-asset DIFAL, use-and-consumption DIFAL, Simples Nacional credit
    DifalSaidas, // GO or MG with DARE output items: DIFAL of output invoices
    VincCupom,   // PR with coupon-linked output invoices
};

// Whether the group applies to a branch of state `uf` (the state condition only; the assembler adds
// its DARE and coupon probes for the output groups).
bool AplicaGrupoObs0460(GrupoObs0460 grupo, std::string_view uf);

// The 0460 line: CD_OBS with the mask "000000", DS_OBS as stored.
Registro Registro0460(int16_t cdObs, std::string_view dsObs);

// Writes "|0460|code|text|" unless this file already declares the code; true when written.
bool EscreveObs0460(ContextoGeracao& g, int16_t cdObs, std::string_view dsObs);

// The candidates of a rule flag column ("DIFAL", "VINC_CUPOM", ...), lowest CD_OBS first; the first
// row is the rule's. ErroSistema 5 for a column that is not a rule flag.
std::string SqlRegra0460(std::string_view colunaFlag);
// The staging probes of the entry rules.
std::string SqlEntradaDifalAtivo0460(const ContextoGeracao& g, const OpcoesGeracao& o,
                                     std::string_view filiais);
std::string SqlEntradaDifalUsoConsumo0460(const ContextoGeracao& g, const OpcoesGeracao& o,
                                          std::string_view filiais);
// The Simples Nacional credit: a document the entry writer gives its C197 (Sql_Existe_Entrada_Ajuste),
// so that no code is declared for a denied, voided or short entry.
std::string SqlEntradaIcmsSimples0460(const ContextoGeracao& g, const OpcoesGeracao& o,
                                      std::string_view filiais);

// Runs one group: clears its rules' fields, and for each rule whose condition holds takes its
// candidate, sets the fields and writes the 0460 line (a code already written in this file is not
// written again, the fields are still set).
void GeraReg_Sped_0460_OBS_Ajustes(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                   GrupoObs0460 grupo);

} // namespace ambrel::fiscal
