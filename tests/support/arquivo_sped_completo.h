// Test support: the program's whole-file check of a complete SPED Fiscal file
// (taxfiles/kernel/confere_sped.h) with the sums the tests ask for: its errors, and, with `somas`, the
// sums it only warns about (C190 against C100, E116 against E110) as problems too, so that a test on
// consistent data (such as the demo's) sees them; without `somas` no sum is reported (H005 and E110's
// formulas neither).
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
