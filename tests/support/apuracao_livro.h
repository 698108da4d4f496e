// Test support: the apuração part of the program's book check (taxfiles/kernel/confere_livro.h). The
// E320 lines of each direction add up to the E330 total of that direction (4 entries, 8 exits) field by
// field, and so do the E310 lines of the direction's CFOPs; E360 is written at most once and its VL_01
// is the ICMS of the exits total (0 without one); each E340 names a 0450 line.
#pragma once

#include <string>
#include <vector>

namespace ambrel::teste {

// One message per disagreement found in the decoded lines of a book; empty when sound.
std::vector<std::string> confereApuracaoLivro(const std::vector<std::string>& linhas);

} // namespace ambrel::teste
