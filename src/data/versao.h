// The program's version numbers and the texts built from them for titles and labels.
#pragma once

#include <string>

namespace ambrel {

struct Versao {
    int maior = 1, menor = 0, revisao = 0;
};

// The running program's version.
Versao VersaoPrograma();

// Title version: major and minor in two digits, the first two characters of the revision written in
// four digits, then the last two characters of the plain revision (1.2.345 -> 01.02.03.45,
// 1.2.5 -> 01.02.00.5).
std::string TextoVersao(const Versao& v = VersaoPrograma());

// "Versão.: 01.02.0345     Versão BD: " + versaoBD (the error dialog's label).
std::string TextoVersaoDialogoErro(const std::string& versaoBD, const Versao& v = VersaoPrograma());

} // namespace ambrel
