// Test support: a sound complete SPED file (fixtures/sped/completo/filial_rs.txt) changed line by line,
// with its closers and block 9 made again from its data lines, as a sound writer would, so that the
// check finds only the fault a test puts in.
#pragma once

#include <string>
#include <vector>

namespace ambrel::teste {

// The lines of the sound file.
std::vector<std::string> exemploSpedCompleto();

// The closers, the 9900 lines, 9990 and 9999 made again from the data lines.
std::vector<std::string> recontado(const std::vector<std::string>& linhas);

// A 44-digit access key from its first 43 digits, with its check digit.
std::string comDv(const std::string& k43);

struct Mudanca {
    std::string de;         // beginning of the line to change
    std::string para;       // its new beginning ("" = the line goes)
    std::string acrescenta; // a line added after it ("" = none)
};

// The sound file with the changes, each on the first line that begins with its `de`, recounted.
std::vector<std::string> muda(const std::vector<Mudanca>& mudancas);

} // namespace ambrel::teste
