// The block sequence of a complete SPED Fiscal file: blocks 0, B, C, D, E, G, H, K, 1 and 9, each
// between its opener and closer, calling the register writers in their fixed order and under their
// conditions, and writing the lines that belong to no writer (openers, closers, the fixed 0450 and
// 0460 lines of some states, the empty blocks, the MG ICMS-ST apuração).
//
// Every query here runs through AbreConsulta: a failure stops the file, never reads as "no rows".
#pragma once

#include "taxfiles/driver/tela_geracao.h"

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <string>

namespace ambrel::fiscal {

// The facts the assembler probes before the sequence; they live for one file.
struct SondasArquivo {
    bool cupomComNota = false; // Paraná: an invoice issued for coupons that refers to them (C110 999)
    bool dareEntradas = false; // entry documents with DARE
    bool dareSaidas = false;   // output documents with DARE for another state
};

// The MG adjustment and revenue codes of the branches; the SP adjustment codes; the block C probe.
std::string SqlCodigosMG(const std::string& filiais);
std::string SqlCodigosSP(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlSondaBlocoC(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// Writes every block of the file after the staging, block 9 included (not the 9999 line).
// The window's C460 label follows the branch's profile (see GeraReg_Sped_0000_Abertura).
void GeraBlocos_Sped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                     const SondasArquivo& sondas, TelaGeracao& tela);

} // namespace ambrel::fiscal
