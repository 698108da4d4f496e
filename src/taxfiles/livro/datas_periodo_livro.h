// The book's invoices whose period date is missing or is not a date. The book's queries take an
// invoice by that date alone, so such an invoice would leave every register and total of the book
// without a word; an invoice that belongs to the run by another of its dates stops the file instead.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"

#include <string>

namespace ambrel::fiscal {

// Exits (EST_NF_SAI.DT_EMI_NF, belonging by an item's DT_EMI_NF or the day of a sale the invoice was
// made from, or with neither) and entries (EST_NF_ENT.DT_ENT, belonging by the invoice's DT_EMI_NF, or
// without a readable one) of the branches and period, then the period date, status and key of the
// invoice views of blocks A to C: the first found stops the file (ErroSistema naming branch, invoice
// and column). Invoices that another date places outside the period block nothing.
void VerificaDatasPeriodoLivro(const OpcoesGeracao& o, const std::string& filiais);

// The statements of the check (one per kind), exposed for the dialect check of the tests.
std::string SqlSaidasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlEntradasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
