// What the book's document registers read of the document views and of the energy invoices before
// they are written, and the documents block C lists that the apuração leaves out of block E.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <string>

namespace ambrel::fiscal {

// The rows of the document views (V_SPED_EST_NF_ENT, V_SPED_EST_NF_SAI) of the branches and period that
// C020 and C300 write: one of the period without its movement type (a NULL the filter on it drops),
// one of C020 without its operation or issuer indicator, one of C020 or block A without its series kind
// (the model) while it has an access key (without one it is paper, model "01"), a valid one
// without its participant or freight indicator, an item of a valid one without its tax situation
// where no electronic one replaces it; and an energy invoice that E100 reads without its series, or an
// item of it without its product complement (EST_PROD_CPL), both joined by inner joins: the first found
// stops the file naming branch, document and column.
void ExigeDocumentosLidosLivro(const OpcoesGeracao& o, const std::string& filiais);

// The invoices of the branches and period that C020 (or C700) lists, and those of E020's own tables
// (EST_NF_SAI by DT_EMI_NF, EST_NF_ENT by DT_ENT, of a movement E020 writes; a paper invoice is in no
// view), whose apuração row (V_APURA_ICMS, of their direction) is missing, so that E020 (or E100) leaves
// them out: each is a warning listed beside the published file, once, naming it (a table's invoice by
// number and series). The view decides what the apuração covers, so they refuse nothing.
void AvisaDocumentosSemApuracaoLivro(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
