// The body of a SPED file without movement: everything after the opening registers 0000, 0001, 0005
// and the accountant 0100, up to the closing line 9999.
//
// Every count is taken from what the file really holds: the block 0 closer counts the lines of
// block 0 that were written (5 with an accountant, 4 without), the 9900 lines carry the counts of
// the file, and 9999 its number of lines, so the file stays consistent when no accountant is flagged.
#pragma once

#include "taxfiles/sped/bloco9.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <vector>

namespace ambrel::fiscal {

// Writes the body to the open file: block 0's closer, the empty or minimal blocks B (from version
// 13), C, D, E, G, H, K (with a K100 period line when CHK_BLOCO_K is ticked) and 1, block 9 and 9999.
// Reads mCodVersao and the period; ErroSistema 13 when a date of the period is not a date.
void GeraArquivo_Sped_SemMovimento(ContextoGeracao& g, const OpcoesGeracao& opcoes);

// The 9900 list of the file without movement, in its own order, with the counts of the lines that
// `arquivo` holds (9990 and 9999, written after the list, count 1).
std::vector<Linha9900> Lista9900SemMovimento(const ArquivoFiscal& arquivo, std::string_view codVersao,
                                             bool blocoK);

} // namespace ambrel::fiscal
