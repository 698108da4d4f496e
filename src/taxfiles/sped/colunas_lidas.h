// The columns each writer reads from the sources it sums or filters, as the sources declare them, and
// the check that no row of the period leaves a file unseen.
//
// A required column (an amount the source declares without NULL; where no declaration is given, a
// document's or item's total, base, tax, rate or quantity; a date that places a row in the period; a
// status or key that a filter tests) stops the file on a NULL, naming branch, document and column. An
// optional amount (declared NULL, or read through ISNULL by the writer's query) reads 0. The staged
// entries (#ENTRADAS_C100) keep their declarations in ColunasEntradasC100 instead.
#pragma once

#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

struct ColunasLidas {
    std::string fonte;                  // table or view
    std::string documento;              // what a stop calls one row's document ("NF de saída")
    std::string numero;                 // column of the document's number
    std::vector<std::string> datas;     // dates that place a row in the period: NULL or not a date stops
    std::vector<std::string> chaves;    // required keys, status and codes
    std::vector<std::string> montantes; // required amounts: NULL or beyond MONEY's range stops
    std::vector<std::string> opcionais; // optional amounts, 0 when NULL: beyond MONEY's range stops
    bool somados = false;               // the writer sums the amounts in SQL: their NULLs are checked first
    // Where `numero` is an internal key: the document's number and series as a stop names them, SQL
    // expressions on the row (a subquery on its invoice); empty, the stop names `numero`.
    std::string numeroNomeado = {}, serieNomeada = {};

    // An amount of the writer's row: an optional one's NULL reads 0, any other NULL stops.
    Decimal montante(const db::Campo& c, std::string_view coluna, std::string_view documento) const;
};

// The output invoices of the SPED file and of the book (V_SPED_EST_NF_SAI), the items their analytic
// lines sum (V_EST_NF_SAI), the staged entries of the SPED file (#ENTRADAS_C100), the entry invoices
// and the output invoices of the book's blocks A to C (period date and status), the output items the book's
// E020 sums (EST_NF_SAI_IT), the inventory (EST_PROD_INVENTARIO) and the GIA's analysis by CFOP
// (V_EST_ANALISE_CFOP).
const ColunasLidas& LidasSaidasSped();
const ColunasLidas& LidasAnaliticosSaida();
const ColunasLidas& LidasEntradasC100();
const ColunasLidas& LidasEntradasLivro();
const ColunasLidas& LidasSaidasLivro();
const ColunasLidas& LidasItensSaidaLivro();
// The entry items the book's E020 sums: the ordinary items (EST_NF_ENT_IT), the DAR rows
// (EST_NF_ENT_DAR_IT) and the view's items of the DAR part (V_EST_NF_ENT).
const ColunasLidas& LidasItensEntradaLivro();
const ColunasLidas& LidasItensDarLivro();
const ColunasLidas& LidasEntradasDarLivro();
// The coupons' sums: sale items (PDV_VD_IT and its view V_PDV_VD_IT), the reductions Z
// (PDV_MAPA_RESUMO) and their rate rows (PDV_MAPA_RESUMO_CPL).
const ColunasLidas& LidasItensVenda();
const ColunasLidas& LidasVisaoItensVenda();
const ColunasLidas& LidasMapasResumo();
const ColunasLidas& LidasTaxasMapasResumo();
// The Rio Grande do Sul restitution rows that 1250 and 1255 sum (V_SPED_FISCAL_REG_C181, _C185).
const ColunasLidas& LidasRestituicaoEntradasRS();
const ColunasLidas& LidasRestituicaoSaidasRS();
const ColunasLidas& LidasInventario();
const ColunasLidas& LidasGia();

// The rows of the period that a filter on the first date would drop: those whose first date is NULL or
// not a date while the second (the issue date) falls in the period, is NULL or is not a date.
std::string CondicaoPeriodoOuSemData(const std::string& data, const std::string& dataAlternativa,
                                     const OpcoesGeracao& o);

// The test of a column holding a value beyond MONEY's range, which the server refuses and the embedded
// engine keeps: written as it is, it would have more digits than its field allows.
std::string ForaDoLimiteMoney(const std::string& coluna);

// The columns a stop reads to name a row's document (", <expression> AS ..." or ""), and the name from
// the row read with them: "<documento> <number>[ série <series>] da filial <branch>".
std::string ColunasDocumentoLido(const ColunasLidas& l);
std::string DocumentoLido(const ColunasLidas& l, const db::Recordset& rs);

// The first row of `condicao` (a WHERE text, columns unqualified) with a required column NULL, a date
// that is NULL or not a date, or an amount beyond MONEY's range stops the file (ErroSistema
// kErroValorNulo; for a date that is no date, or that no period's range places, kErroBancoDados under
// the window's caption, with the text as stored; kErroEstouro), naming branch, document and column.
// A statement whose text lists branches ("CD_FILIAL IN (1,2)", every list of it the same) goes on the
// embedded engine one part a branch (UniaoFiliaisSql), each part that branch's statement, which seeks
// its period; the first row is taken over the parts in the same order, by branch and document.
void ExigeColunasLidas(const ColunasLidas& l, const std::string& condicao);
// The statement by which ExigeColunasLidas reads that first row.
std::string SqlColunasLidas(const ColunasLidas& l, const std::string& condicao);
// The same check over rows already taken for the period (a staging table's), whose first date
// `l.datas.front()` stops also, on the embedded engine, where no period's range can place it
// (SemDataForaDoIntervaloSql): such a text was taken by another month's range or by none.
void ExigeColunasLidasSituadas(const ColunasLidas& l, const std::string& condicao);

// The same check over the rows of `l.fonte` (a table) that a run of the period must see, `filtro` (a
// WHERE text on its columns, unqualified: company and branches) on all of them: the period's rows by the
// date `data`, and those whose `data` no period holds. On the embedded engine, which keeps whatever a
// date column is given, these are the rows the table's index of rows without a date holds
// (SemDataForaDoIntervaloSql): each part is sought in its own index, the period's in the date's, never
// every row of the branches. A text inside the dates' range that is no date ('2024-02-30') is then one
// of the period's rows of the run whose period holds it as text, and stops that run alone. On a server,
// the period's rows and those that are NULL or no date (SemDataSql).
void ExigeColunasLidasPeriodo(const ColunasLidas& l, const std::string& data, const std::string& filtro,
                              const OpcoesGeracao& o);
std::string SqlColunasLidasPeriodo(const ColunasLidas& l, const std::string& data, const std::string& filtro,
                                   const OpcoesGeracao& o);
// The rows of the embedded engine whose date `coluna` no period can hold: NULL, not a text (a number
// sorts before every text, a BLOB after), a text outside the dates' textual range, before the first
// day '0001-01-01' or after every text of the last day '9999-12-31', or a text not written as the
// engine writes a date ('31/03/2025'), which no period's range would hold. The condition of the partial
// indexes of those rows (INDICES_PERIODO.sql), as written there: a statement that names it seeks them.
std::string SemDataForaDoIntervaloSql(const std::string& coluna);

// The same check over the rows of `condicao` (a WHERE text without company and branch) of the company's
// branches `filiais` ("1,2"): ExigeColunasLidas of the company, the branches and `condicao`.
void ExigeColunasLidasFiliais(const ColunasLidas& l, const std::string& filiais, const std::string& condicao);
std::string SqlColunasLidasFiliais(const ColunasLidas& l, const std::string& filiais,
                                   const std::string& condicao);

// The same check over `condicao`, a WHERE text that holds CondicaoPeriodoOuSemData(data, dataAlternativa,
// o) as that function writes it. On the embedded engine the rows of that term are read in three parts,
// each in its own index: the period's rows by `data`; the period's rows by `dataAlternativa` whose `data`
// is no date; and the rows whose `data` no period can hold (SemDataForaDoIntervaloSql, the condition of
// the table's partial index of them in INDICES_PERIODO.sql): a text there, whatever `dataAlternativa`,
// and a NULL whose `dataAlternativa` is no date or no period holds it either. `data` stops also where no
// period holds it, as in ExigeColunasLidasPeriodo: such a text stops the run of every month, naming it.
// A `data` text inside the dates' range that is no date ('2024-02-30') while `dataAlternativa` cannot
// place it stops the run whose period holds it as text, not every run. A server, or a condition without
// that term, takes the one statement of ExigeColunasLidas.
void ExigeColunasLidasPeriodoOuSemData(const ColunasLidas& l, const std::string& condicao,
                                       const std::string& data, const std::string& dataAlternativa,
                                       const OpcoesGeracao& o);
std::string SqlColunasLidasPeriodoOuSemData(const ColunasLidas& l, const std::string& condicao,
                                            const std::string& data, const std::string& dataAlternativa,
                                            const OpcoesGeracao& o);

// The rows of a document view (V_SPED_EST_NF_SAI, V_SPED_EST_NF_ENT) of `condicao` whose series kind
// TP_SR_NFE is NULL while the document has an access key: the first stops naming branch, document and
// column. Without a key a NULL kind is a paper invoice (TipoSerieSql), which every reader takes alike.
// Given the dates of a `condicao` that holds CondicaoPeriodoOuSemData, read as
// ExigeColunasLidasPeriodoOuSemData reads it.
void ExigeTipoSerieLido(const ColunasLidas& l, const std::string& condicao);
void ExigeTipoSerieLido(const ColunasLidas& l, const std::string& condicao, const std::string& data,
                        const std::string& dataAlternativa, const OpcoesGeracao& o);

// The coupon sources of the branches and period that the SPED file's and the book's writers sum
// (sales, reductions Z and their rates): a value beyond MONEY's range stops naming branch, sale or
// reduction, and column, before the engine's sum overflows; an item without its status (ST_IT) or its
// product (CD_PROD), and an ICMS rate row without its rate (TX_ICMS), stop too. The sales are checked first (ExigeVendasLidas).
void ExigeCuponsLidos(const OpcoesGeracao& o, const std::string& filiais);

// --- Rows a filter, a join or a CASE would judge: checked before it, never through it ---
// A date that is NULL or no date cannot be placed in any period, so the rows of the branches are looked
// at whatever their date; the other columns on the rows of the period and of no date.

// The sales of the branches (PDV_VD, the items of PDV_VD_IT and the late sales of PDV_VD_SPEED) that
// the coupon writers and the map preparation place by day, till and status: a sale whose DT_VD is NULL
// or no date, a sale of the period (or of no date) without CD_CX or ST_VD, an item of an NFC-e of the
// period whose DT_VD is NULL or no date, or an item of a fiscal-printer coupon of the period without
// QT_IT stops naming branch, sale and column.
void ExigeVendasLidas(const OpcoesGeracao& o, const std::string& filiais);
// The rows of `l.fonte` that the filter on company and branch would drop, for `condicao` (a WHERE text):
// one without its company on a branch of the list, or without its branch in the company, stops naming
// the column.
void ExigeEmpresaFilialLidas(const ColunasLidas& l, const std::string& filiais, const std::string& condicao);
// The codes C170 writes from an output invoice row whose C170 the file writes (V_SPED_EST_NF_SAI): the
// PIS and COFINS situations, which would otherwise go out as "00". A NULL payment indicator is written
// "2" ("9" before 07/2012) and a NULL PIS rate empty, as the layout allows: no stop.
const ColunasLidas& LidasCodigosSaidasSped();
// The staged entries that C100 writes (`condicaoS` is their filter with the alias "S."): with `c101`, a
// DAR row of the company's linked output invoice that one of them returns, without UF_DESTINO, which
// places it on either side of C101, or paid to the destination (UF_DESTINO 1, the rows C101 sums)
// without its amount stops. A row paid to the origin is in no sum: its amount is not read. The statement of
// that check (SqlDarEntradasC100Lidas) is led by the staged entries, each seeking its invoice's DAR rows.
void ExigeEntradasC100Lidas(const std::string& condicaoS, bool c101);
std::string SqlDarEntradasC100Lidas(const std::string& condicaoS);
// The NFC-e sales of the export file (V_PDV_VD_NFCE): a row of the branches whose DT_VD is NULL or no
// date, or of the period without its status ST_VD or its item's ST_IT, or an active item of the period
// without CST_PIS or CST_COFINS, stops naming branch, sale and column; so does a row of the period
// without its company or branch.
void ExigeVendasNFCeLidas(const OpcoesGeracao& o, const std::string& filiais);
// The SAT links of type 1 (PDV_VD_VINC_SAT), dated by DT_VENDA: one without a readable date stops.
void ExigeVinculosSatLidos(const std::string& filiais);
// The inventory rows of the branches (EST_PROD_INVENTARIO), taken by DT_REF: one without a readable
// date stops naming branch, product and column.
void ExigeDatasInventarioLidas(const std::string& filiais);
// The GIA rows of an interstate CFOP (2.xxx, 6.xxx) whose UF the interstate totals compare: a NULL
// UF_DEST or UF_FILIAL stops naming branch, document and column. Internal rows may lack UF_DEST.
const ColunasLidas& LidasGiaInterestaduais();
// The book's reductions Z: the book writes the maps' amounts and their rate rows without a default
// (E060, E065, E080), so they are required there, where the SPED file reads them through ISNULL; the
// accounting value, which selects the maps, is required on every map of the period.
const ColunasLidas& LidasMapasResumoLivro();
const ColunasLidas& LidasTaxasMapasResumoLivro();
void ExigeMapasLidosLivro(const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
