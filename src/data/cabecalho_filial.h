// Texts read from the branch table for headings, and the file copy of the parameters screen.
#pragma once

#include <cstdint>
#include <string>

namespace ambrel {

// The heading of a branch by kind (0, 3, 5, 7, 8, 9, 10; any other kind gives the trade name).
// `filial` 0 is the current branch; a non-blank `prefixoCnpj` chooses the branch whose CGC begins
// with it instead. Empty when the branch is not found.
std::string MontaCabecalhoFilial(uint8_t tipo, int32_t filial = 0, const std::string& prefixoCnpj = "");

// Copies a file over its destination; a failure shows a critical box and the caller goes on.
void CopiaArquivos(const std::string& origem, const std::string& destino);

} // namespace ambrel
