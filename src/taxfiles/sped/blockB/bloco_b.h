// SPED block B (Federal District service tax): the service documents B020 with their B025 lines (the
// service entry documents, then the NFC-e sales of services), the simplified notes B030/B035 and the
// retained-tax totals B440.
//
// A service document is declared once. B030 is the branch's own simplified service note (model "3A",
// IND_OPER 1); every other service row of the staging table, each entry above all, is a B020. B440
// totals them all.
//
// Each document is one B020: a new header starts on (part, branch, code), so an entry and a sale with
// the same code never merge, and its totals are those of all its rows. One B025 per row (one per sale,
// rate and service code for NFC-e sales, each item counted once); none under a cancelled or denied
// B020 outside the export file. One B035 per rate of a simplified
// note, adding up to its B030. B440 leaves cancelled and denied documents out, so each of its
// participants is one 0150 declares.
//
// A null amount or date that a line formats or adds stops the file with a message naming branch,
// document (by its number and series) and column. An NFC-e sale needs no client: without one, its row
// or its city, the service's municipality is the branch's.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// One row of B020's source: the document's columns repeated on each of its rows.
struct LinhaB020 {
    int parte = 0; // 0 entries, 1 NFC-e sales
    long long CD_DOC = 0;
    long long CD_FILIAL = 0;
    std::string IND_OPER, IND_EMIT, COD_PART, TIPO_PART, COD_MOD;
    long long COD_SIT = 0;
    std::string SER;
    long long TP_SR_NFE = 0;
    std::string NUM_DOC;
    long long NOTA_DENEGADA = 0;
    std::string CHV_NFE;
    std::optional<DataHora> DT_DOC;
    std::string COD_MUN_SERV;
    std::optional<Decimal> VL_CONT, VL_ISNT_ISS_CAB;
    std::string COD_SERV;
    std::optional<Decimal> VL_CONT_P, VL_BASE_ISS_P, ALIQ_ISS, VL_ISS_P, VL_ISNT_ISS_P;
    long long FLAG_MOV_OP_NFE_CPL = 0;
};

// 1 for a simplified service note of the branch's own (model 3A, a service it rendered) of the staged
// row aliased `a` ("" or "SPED."), which B030 declares; 0 for any other service document, B020's, an
// entry above all.
std::string NotaSimplificadaSql(const std::string& a);

// The document as a message names it: its kind, number, series and branch.
std::string NomeDocumentoB020(const LinhaB020& l);

// The derived values of a B020.
bool CanceladoOuDenegado(const LinhaB020& l);
// Whether the document's B025 lines follow its B020: a cancelled or denied one carries no amount for
// them to add up to, so only the export file (which keeps its own form) writes them.
bool B020ComItens(const LinhaB020& l, int16_t exportacao);
std::string ChaveB020(const LinhaB020& l);
std::string ModeloB020(const LinhaB020& l);
std::string SituacaoB020(const LinhaB020& l, int16_t exportacao);
std::string SerieB020(const LinhaB020& l);

// B020 from the document's rows (the first gives the header; values and bases are summed: the
// accounting value of an NFC-e sale and the exempt value over all its rows, the base over every row).
Registro RegistroB020(const std::vector<LinhaB020>& documento, int16_t exportacao);
Registro RegistroB025(const LinhaB020& l);
// The document's B025 lines: one per rate and service code, the rows of a pair summed.
std::vector<Registro> RegistrosB025(const std::vector<LinhaB020>& documento);

// The two parts of B020's source, each ordered by branch, code and row.
std::string SqlB020Entradas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
std::string SqlB020Nfce(const OpcoesGeracao& o, const std::string& filiais);
// FROM/WHERE of the NFC-e service sale items.
std::string FonteItensServicoNfce(const OpcoesGeracao& o, const std::string& filiais);

std::string SqlB030(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
std::string SqlB440(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

void GeraReg_Sped_B020_Nota_Fiscal_Servico(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& filiais, int16_t mGeraExportacao);
void GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(ContextoGeracao& g, const OpcoesGeracao& o,
                                                        const std::string& filiais);
void GeraReg_Sped_B440_TotaisValoresRetidos(ContextoGeracao& g, const OpcoesGeracao& o,
                                            const std::string& filiais);

} // namespace ambrel::fiscal
