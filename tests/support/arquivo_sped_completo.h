// Test support: the whole-file check of a complete SPED Fiscal file. It joins the structural check
// (form, frames, block 9, field counts by COD_VER) and the block 0 and block C reference checks, and
// adds, for every block:
//   - hierarchy: each child register stands under its parent (from the layout's register levels), a
//     1:1 register once per parent, a register of card "1" once in the file;
//   - references: every COD_PART, COD_ITEM, UNID, COD_NAT, COD_OBS and COD_INF named anywhere is
//     declared once in block 0 (0150, 0200, 0190, 0400, 0460, 0450);
//   - sums (only for consistent data, such as the demo's): C190 against C100, H010 against H005, the
//     E110 balance and its E116 lines.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ambrel::teste {

struct OpcoesArquivoCompleto {
    bool somas = true;
    // NUM_DOC of C100 documents whose C190 lines legitimately differ from the document's totals.
    std::set<std::string> documentosSemSoma;
};

// One message per problem in the lines of a SPED file (decoded, without line ends); empty when sound.
std::vector<std::string> confereSpedCompleto(const std::vector<std::string>& linhas,
                                             const OpcoesArquivoCompleto& opcoes = {});

// The same for a file on disk, with its bytes checked too (CR LF, Windows-1252).
std::vector<std::string> confereArquivoSpedCompleto(const std::filesystem::path& arquivo,
                                                    const OpcoesArquivoCompleto& opcoes = {});

} // namespace ambrel::teste
