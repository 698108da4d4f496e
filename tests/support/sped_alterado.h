// Test support: a sound complete SPED file (the Rio Grande do Sul branch's, fixtures/sped/completo) changed
// line by line, with its closers and block 9 made again from its data lines, as a sound writer would, so
// that only the change is left for the check to judge.
#pragma once

#include <string>
#include <vector>

namespace ambrel::teste {

// The lines of fixtures/sped/completo/filial_rs.txt.
std::vector<std::string> exemploSpedRs();

// The closers, the 9900 lines, 9990 and 9999 made again from the data lines.
std::vector<std::string> recontado(const std::vector<std::string>& linhas);

// A 44-digit access key from its first 43 digits, with its check digit.
std::string comDv(const std::string& k43);

struct Mudanca {
    std::string de;         // beginning of the line to change
    std::string para;       // its new beginning ("" = the line goes)
    std::string acrescenta; // a line added after it ("" = none)
};

// The example file with the changes made in turn, recounted.
std::vector<std::string> muda(const std::vector<Mudanca>& mudancas);

} // namespace ambrel::teste
