// Test support: the cross-reference part of the program's SPED check (taxfiles/kernel/confere_sped.h)
// for block 0, for every test that writes one, on a whole file or block 0 alone. Codes are declared
// once, and what block 0 names is declared in block 0: the units of 0200 (UNID_INV) and 0220
// (UNID_CONV) in 0190, the items of 0210 and 0221 in 0200; the children of an item (0205, 0206, 0210,
// 0220, 0221) follow their 0200, and a 0220 converts another unit than its item's own, once each.
#pragma once

#include <string>
#include <vector>

namespace ambrel::teste {

// One message per problem found in the block 0 lines among `linhas` (a whole file or block 0 alone,
// decoded, without line ends); empty when every reference resolves.
std::vector<std::string> confereReferenciasBloco0(const std::vector<std::string>& linhas);

} // namespace ambrel::teste
