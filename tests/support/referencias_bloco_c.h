// Test support: the block C part of the program's SPED check (taxfiles/kernel/confere_sped.h), for
// every test that writes one. What block C names must be declared in block 0 (participants in 0150,
// items in 0200, units in 0190, natures in 0400, complementary information in 0450, observations in
// 0460); every child line stands under the parent the layout tables give, a "1:1" child once per
// parent; one C190 per CST, CFOP and rate of a document.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace ambrel::teste {

// One message per problem among `linhas` (a whole file, decoded, without line ends); empty when every
// reference resolves.
std::vector<std::string> confereReferenciasBlocoC(const std::vector<std::string>& linhas);

// The sums of each document's C190 lines against its C100 (the check's warnings): VL_OPR against
// VL_DOC and VL_ICMS against VL_ICMS, for every C100 with C190 lines except COD_SIT 02 to 05 and the
// documents (NUM_DOC) listed, whose values legitimately differ (DARE, desonerated ICMS, movement type
// 58 with several groups).
std::vector<std::string> confereSomasC190(const std::vector<std::string>& linhas,
                                          const std::set<std::string>& documentosIgnorados = {});

} // namespace ambrel::teste
