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

#include <functional>
#include <vector>

namespace ambrel::fiscal {

// What the database adds to the fixed body, each written by the assembler in its place; an empty
// part keeps the fixed lines.
struct PartesSemMovimento {
    // Block 0's lines before 0990: the inventory's units and items (0190, 0200 and children).
    std::function<void()> itens;
    // E001, E100, E110 (from the month's saved apuração) and its E111/E116 lines, in place of the
    // fixed E110 of zeros.
    std::function<void()> apuracao;
    // Block H from H001 to H990 (an inventory asked), in place of the empty block.
    std::function<void()> inventario;
};

// Writes the body to the open file: block 0's closer, the empty or minimal blocks B (from version
// 13), C, D, E, G, H, K (with K010 from version 17 and a K100 period line when CHK_BLOCO_K is ticked)
// and 1, block 9 and 9999. Reads mCodVersao and the period; ErroSistema 13 when a date of the period
// is not a date.
void GeraArquivo_Sped_SemMovimento(ContextoGeracao& g, const OpcoesGeracao& opcoes,
                                   const PartesSemMovimento& partes = {});

// The 9900 list of the file without movement, in its own order, with the counts of the lines that
// `arquivo` holds (9990 and 9999, written after the list, count 1); the registers of the parts only
// when the file has them.
std::vector<Linha9900> Lista9900SemMovimento(const ArquivoFiscal& arquivo, std::string_view codVersao,
                                             bool blocoK);

} // namespace ambrel::fiscal
