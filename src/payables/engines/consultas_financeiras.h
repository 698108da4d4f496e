// Small lookups of the finance module: a branch's economic group, a document code by kind, whether a
// payable title is blocked, and the due date of a withheld tax. A failed read is raised.
#pragma once

#include <string>

namespace ambrel {

// The branch's economic group (lowest when several), 0 when none. Branch 0 is gCodFilial and the
// argument receives it.
long BuscaGrupoEconomicoFilial(long& cdFilial);
// CD_DOC of the document kind, 0 when none (announced unless quiet).
long BuscaCodigoDocumento(long tpDoc, bool silencioso);
// True when the title has a PG_CRED_BLQ row.
bool ExisteBloqueioDuplicata(long cdFilial, long cdPgCred);
// The due date ("dd/mm/yyyy") of the tax CD_CTR for a base date "dd/mm/yyyy": the tax's due day in
// the month its FLAG_MES_IMPOSTO gives, never before today; "" when the tax has no row.
std::string CalculaVencimentoImposto(const std::string& dataBase, int cdImposto);

} // namespace ambrel
