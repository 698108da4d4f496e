// The fragments of SQL that the block 0 writers of participants, units, natures and observations share:
// the file's branch list checked and rebuilt from integers, the period as an inclusive range, and the
// text concatenation of the connected engine.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"

#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// The branch list the assembler hands every writer ("1,5,7") rebuilt from its integers, ready to go
// between the parentheses of an IN. Anything but branch codes separated by commas (blanks allowed),
// or an empty list, raises ErroSistema 9999 naming the text: it never reaches the SQL.
std::string FiliaisSql(std::string_view filiais);

// The branch codes of that list, refused as FiliaisSql refuses it.
std::vector<long long> CodigosFiliais(std::string_view filiais);

// The period's condition on a date column: "col BETWEEN ..." as above on a server; on the embedded
// engine the half-open range of PeriodoDiasSql, so that a date written with "T" or fractional
// seconds falls on its own day. A text that is not a date raises ErroSistema 13.
std::string PeriodoSql(const std::string& coluna, const OpcoesGeracao& o);

// The series kind (TP_SR_NFE) of a row of the document views (V_SPED_EST_NF_SAI, V_SPED_EST_NF_ENT)
// aliased `a` ("" or "S."), as every reader of the views takes it: a NULL kind is a paper invoice (0)
// where the document has no access key, as the writers' code reads it. With a key it stays NULL: the
// files' checks stop on such a row, naming it, before a writer reads it.
std::string TipoSerieSql(const std::string& a);
// The views' documents that BLOQUEIA_GERACAO_NF_SAI_SEM_CHAVE_SPED keeps: an NF-e with its access key,
// or a paper invoice.
std::string ComChaveOuPapelSql(const std::string& a);

// A document's denied (NOTA_DENEGADA) and voided (INUTILIZADO) flags of the row aliased `a` ("" or
// "S."), as every statement of the files tests them: a NULL reads 0, as the C100 lines read it, so that
// only a document whose flag says so is left out, by every statement alike. Where the flags are tested
// is each statement's own rule; how a flag reads is this one.
std::string DenegadaSql(const std::string& a);    // "ISNULL(aNOTA_DENEGADA, 0)"
std::string InutilizadoSql(const std::string& a); // "ISNULL(aINUTILIZADO, 0)"
// Neither denied nor voided: "ISNULL(aNOTA_DENEGADA, 0) = 0 AND ISNULL(aINUTILIZADO, 0) = 0".
std::string SemDenegadaInutilizadaSql(const std::string& a);

// The text concatenation operator of the connected engine ("+" on SQL Server).
std::string Concat();

// The layout version code as a number (0 when it is not one).
int NumeroVersao(std::string_view codVersao);

} // namespace ambrel::fiscal
