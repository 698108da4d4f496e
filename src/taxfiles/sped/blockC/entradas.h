// SPED block C input documents: entry C100 and its children, the RS ICMS-ST sources, 1250/1255.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ambrel::fiscal {

void Monta_Sql_C181(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void Monta_Sql_C185(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais, int16_t tipo);
void Monta_Sql_C186(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Entrada(ContextoGeracao& g, const OpcoesGeracao& o,
                                               const std::string& filiais, int16_t mGeraExportacao);
// The Rio Grande do Sul totals of block 1 (from layout 014): the texts of their two queries, and the
// 1250 line with one 1255 per motive when the totals are not all 0.
void Monta_Sql_1250(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void Monta_Sql_1255(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
bool GeraReg_Sped_1250_1255_Saldo_Restituicao_Ressarc_Compl_Icms(ContextoGeracao& g, const OpcoesGeracao& o,
                                                                 const std::string& filiais);
// The 1250 line that writer writes (none outside its layouts or with totals all 0); `totaisLidos` is
// false when it writes no 1255 either.
std::optional<Registro> Registro1250(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                     bool& totaisLidos);

// The pre-aggregation texts of the analytic lines: one row per document (key COD_CONTROLE,
// "company-branch-document") and CST, CFOP and rate, each into its context field (mSqlC190 or
// mSqlC590).
void Monta_Sql_C190_Entrada(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void Monta_Sql_C190_NFCe(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void Monta_Sql_C190_Energia_Agua(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// The condition (" AND ...", or empty) of the entries whose C100 keeps its child lines: all of them in
// the export file, else those that C100EntradaCurta does not write as the short line.
std::string CondicaoEntradaComFilhos(const ContextoGeracao& g, int16_t exportacao, const std::string& alias);

// Whether a document that the entry writer reads, and whose C100 keeps its child lines, has the flag
// column at 1 (POSSUI_DARE, CANCEL_FORA_PRAZO): the probes of the 0450 lines that its C110 lines name.
bool ExisteEntradaC100Com(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                          const std::string& coluna);

// A document the entry writer gives its adjustments (C195, C197) whose last item row (the values the
// writer keeps) meets `condicao` on the staging table under "SPED.": one it reads, valid (STS_NF, NULL as
// 0) and with its child lines. Rows when there is one.
std::string Sql_Existe_Entrada_Ajuste(const ContextoGeracao& g, const OpcoesGeracao& o,
                                      const std::string& filiais, const std::string& condicao);

// A document of movement type `tpMov` (27 fixed asset, 21 use and consumption) that gets the DIFAL C195
// of its rule: one the entry writer reads, valid and with its child lines, from another state (UF), whose
// last item's internal rate (ALIQ_ICMS_INTERNO, NULL as 0) differs from the branch's (`aliquotaFilial`,
// 0 when the branch has none). Rows when there is one.
std::string Sql_Existe_Entrada_Difal(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                     int tpMov, const Decimal& aliquotaFilial);

// The DIFAL log of the window: appends "<number as 0000000>;<value>" CR LF to "c:\LogDIFAL.txt" (under
// the root folder). Nothing in the generation calls it.
void Gera_LogErro(const std::string& numero, const Decimal& valor);

} // namespace ambrel::fiscal
