// The book's invoices whose period date is missing or is not a date. The book's queries take an
// invoice by that date alone, so such an invoice would leave every register and total of the book
// without a word; an invoice that belongs to the run by another of its dates stops the file instead.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/colunas_lidas.h"

#include <functional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// Exits (EST_NF_SAI.DT_EMI_NF, belonging by an item's DT_EMI_NF or the day of a sale the invoice was
// made from, or with neither) and entries (EST_NF_ENT.DT_ENT, belonging by the invoice's DT_EMI_NF, or
// without a readable one) of the branches and period, then the period date, status and key of the
// invoice views of blocks A to C: the first found stops the file (ErroSistema naming branch, invoice
// and column). Invoices that another date places outside the period block nothing. Then what the
// book's writers would read as 0, as "none" or through an inner join that drops the row: the movement
// and series codes of the fiscal entries' invoices, the movement's type and the series' kind, their
// items' product, operation and tax codes and the tax code's flags (ExigeCadastroLido), the exits' ICMS
// base and tax, the DAR part's rows and header, the reductions Z's counters (a map without one named by
// its day, till and control) and rate kinds, the energy invoices' analysis by CFOP, and the apuração's
// adjustments (ExigeApuracaoLivro).
void VerificaDatasPeriodoLivro(const OpcoesGeracao& o, const std::string& filiais);

// A code of the rows of `l.fonte` under `condicao` (a WHERE text, columns unqualified) that the writers
// join to its register with an inner join (`cadastro`.`chave` = the code, and the same value in each of
// the `comuns` columns), and the register's `colunas` that they judge (a flag, a kind, a movement type): a
// NULL code, a code without its register row or a NULL in one of those columns would drop the document, or
// judge it otherwise, without a word. The first found stops the file (ErroSistema kErroValorNulo) naming
// branch, document and column.
void ExigeCadastroLido(const ColunasLidas& l, const std::string& condicao, const std::string& codigo,
                       const std::string& cadastro, const std::string& chave,
                       const std::vector<std::string>& comuns, const std::vector<std::string>& colunas);

// A WHERE text for a list of the run's branches, as the list goes between the parentheses of
// CD_FILIAL IN (...): the run's list itself, or one branch's code.
using CondicaoFiliais = std::function<std::string(const std::string& lista)>;

// The same over the branches of `filiais`, `condicao` written for each list UniaoFiliaisSql hands it:
// on the embedded engine one part a branch, each seeking its branch's period, with the same first row.
void ExigeCadastroLido(const ColunasLidas& l, const std::string& filiais, const CondicaoFiliais& condicao,
                       const std::string& codigo, const std::string& cadastro, const std::string& chave,
                       const std::vector<std::string>& comuns, const std::vector<std::string>& colunas);

// `l` named in a stop as `documento` with the number and series of its invoice of `notas` (EST_NF_SAI or
// EST_NF_ENT), the row of `l.fonte` that shares the invoice's CD_EMP, CD_FILIAL and CD_NF.
ColunasLidas NomeadaPorNota(ColunasLidas l, const std::string& notas, const std::string& documento);

// The adjustments of the book's apuração (E340 and 0450): a row of the branches without its month or
// year, or one of the month without a known adjustment code, stops the file.
void ExigeApuracaoLivro(const OpcoesGeracao& o, const std::string& filiais);

// The statements of the check (one per kind), exposed for the dialect check of the tests.
std::string SqlSaidasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlEntradasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
