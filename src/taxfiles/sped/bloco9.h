// Block 9 of the SPED file (9001, the 9900 list, 9990) and the closing line 9999.
//
// The 9900 list is built as data first (Lista9900), so its order and version conditions are tested
// without a file; ContaBloco9 holds the only arithmetic of the block's self-count.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// One 9900 line: a register and its count in the file.
struct Linha9900 {
    std::string registro;
    int32_t qtd = 0;
    friend bool operator==(const Linha9900&, const Linha9900&) = default;
};

// Counts of block 9 for a list of `linhasListadas` 9900 lines (the line for 9900 itself not among
// them): the 9900 line of 9900 carries n = listed + 1, and 9990 carries n + 3 (9001, the n 9900 lines,
// 9990 and 9999).
struct ContagemBloco9 {
    int32_t qtd9900 = 0;
    int32_t qtd9990 = 0;
};
ContagemBloco9 ContaBloco9(std::size_t linhasListadas);

// The 9900 list of a complete file, in block 9's fixed order (not the order of the file), with the
// version conditions of mCodVersao and the counts of the context's register counters.
std::vector<Linha9900> Lista9900(const ContextoGeracao& g);

// Writes one 9900 line per entry of `lista`, then the 9900 line of 9900 and 9990 (block 9 after its
// opener 9001).
void EscreveLinhas9900(ContextoGeracao& g, const std::vector<Linha9900>& lista);

// Block 9 of a complete file: "|9001|0|", then EscreveLinhas9900 with Lista9900. Changes no field of the
// context besides the counters of the lines it writes.
void GeraReg_Sped_9900_Totalizadores(ContextoGeracao& g);

// The last line: "|9999|" + the number of lines of the file, this one included (counted as written,
// the same number a re-reading of the file gives).
void GeraReg_Sped_9999_Encerramento(ContextoGeracao& g);

} // namespace ambrel::fiscal
