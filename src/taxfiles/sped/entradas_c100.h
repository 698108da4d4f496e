// The entry-document staging table #ENTRADAS_C100: one row per entry-document item of the period and
// branches of the file, filled once per complete SPED file from the database procedure
// P_V_SPED_EST_NF_ENT (or its DANFE variant), and read by the writers of blocks 0, B, C, D and H.
//
// The procedure's rows are inserted by position, so the table's 158 columns and the procedure's result
// must agree in number and order; the driver checks the count before a run.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"

#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

inline constexpr const char* kTabelaEntradasC100 = "#ENTRADAS_C100";
inline constexpr int kQtdColunasEntradas = 158;

struct ColunaEntradas {
    const char* nome;
    const char* tipo; // T-SQL type, NULL where the column is declared nullable
};

// The 158 columns in the procedure's order. Amounts the procedure returns in columns that were once
// declared INT (VLR_ABAT, VLR_SEG, the ISSQN and IRRF values and rate) are MONEY, so cents survive.
const std::vector<ColunaEntradas>& ColunasEntradasC100();

// "CREATE TABLE #ENTRADAS_C100 (...)" with every text column in the server's collation.
std::string SqlCriaEntradasC100();

// "CREATE INDEX ... ON #ENTRADAS_C100 (CD_EMP, CD_FILIAL, CD_DOC, NUM_ITEM)": the writers read the
// table by document, in document order, and per document; the key keeps each of those reads from
// sorting or scanning the whole month. A second index in the grouping of the entry C190 lines spares
// their pre-aggregation a sort of every row.
std::string SqlIndiceEntradasC100();

// The name of the entry-document procedure for the DANFE setting.
std::string ProcedimentoEntradas(int16_t entradasDadosDanfe);

// "INSERT INTO #ENTRADAS_C100 EXEC <procedure> <start>,<end>,'<filiais>'" (dates by FormataDataSql).
std::string SqlInsereEntradasC100(int16_t entradasDadosDanfe, std::string_view dt1, std::string_view dt2,
                                  std::string_view filiais);

// "EXEC <procedure> <01/01/1900>,<01/01/1900>,''": the column check of the driver (no branch, no rows).
std::string SqlColunasEntradas(int16_t entradasDadosDanfe);

// The checks below read the run's company's rows only (CD_EMP = gCodEmpresa), as every writer of the
// table does: the procedure stages every company's documents of the branches.
//
// The first staging row whose item code is not an integer of the column's size (INT): CD_FILIAL,
// CD_DOC, NR_DOC and COD_ITEM as stored.
std::string SqlCodigoItemInvalido();
// Raises ErroSistema (error 13, naming branch, document and the code, cut to 20 characters) for such
// a row: C170 and 0200 would write "0" or nothing in its place.
constexpr int kErroCodigoItemEntrada = 13;
void ConfereCodigosItemEntradas();

// The first staged amount beyond the range of its MONEY column (a REAL such as 1e300 that the
// embedded engine keeps where the server refuses it): CD_FILIAL, CD_DOC, NR_DOC and the column's name
// as COLUNA. The check raises ErroSistema 6 ("Estouro") naming branch, document and column, whether or
// not a writer would read that amount, so no sum or expression of the run meets it.
std::string SqlMontanteForaDoLimiteEntradasC100();
void ConfereMontantesEntradasC100();

// The staged rows without a document key CD_DOC or whose entry date DT_ENT_SAI is NULL, not a date or,
// on the embedded engine, a text no period's range can place (the procedure stages an entry whose issue
// date falls in the period even then, and such a text in every month): the first stops the file naming
// branch, document and column, instead of the document leaving the entry registers, moving to another
// month, or merging with another, without a word.
void VerificaDatasEntradasC100();
// The procedure's entries of the branches and period staged and their dates checked so: the check of a
// month the run writes no file of, where an entry the period places only by a date that is no date
// ('2024-02-30'), or by none, must still stop the run.
void ExigeDatasEntradasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// The staged rows of the file's branches and period whose status a writer or 0150 reads: every
// movement's, a service entry's (movement 32) only where the file reads services (the export file, block
// B or ENVIA_NFE_SERVICOS_ENT_REG_C100_SPED_FISCAL), and not a denied or voided entry (SemSituacaoLidaSql).
// One without its status STS_NF stops the file naming branch, document and column, as an output's does:
// the C100 writer would take it for a regular document while 0150, block B and the bills' COD_SIT take
// it for a cancelled one.
void ExigeSituacaoEntradasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// The term (" AND ...", or empty) that leaves out of that check the entries whose status no writer
// reads: a denied or voided one (either flag at 1, a NULL flag read as 0) of the movements the entries'
// C100 reads, which the file leaves out (from layout 017, or under the blocking setting
// BLOQUEAR_ESCRITURACAO_NFCE_DENEGADA_INUTILIZADA) or writes short with COD_SIT 04 or 05 from its flags
// (up to 016). Not in an export file that keeps such entries (its C190 follows their status, its 0150
// reads it), nor the bills and transport documents (movements 45, 46, 29, 47, 63), which read no flag and
// do read the status, nor, up to 016 with block B, a voided service note, whose B020 and B440 read it.
std::string SemSituacaoLidaSql(const ContextoGeracao& g);

// The amounts that the staging table declares NULL read NULL as 0, so that the sums and expressions of
// every writer over them follow the declaration too: one UPDATE of the filled table. A NULL in any
// other amount that a writer reads stops the file (LidasEntradasC100).
std::string SqlZeraMontantesNulosEntradasC100();

// Creates or empties #ENTRADAS_C100 on the shared connection and fills it for the period of `o` and
// `filiais` ("Preparando Registros..." in the status line), then checks the run's company's item codes,
// amounts, keys, entry dates and required amounts (a row of the branches without its company stops) and
// sets its NULL optional amounts to 0. A failing statement raises ErroSistema, so a file never goes on
// with a table left from another file. Returns true.
bool CriaTabela_Entradas_C100(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                              TelaGeracao& tela);

} // namespace ambrel::fiscal
