// Version texts of titles and labels.
#include "data/versao.h"

#include <cstdio>

namespace ambrel {

// Supplies the program's version as three numbers and turns a version into zero-padded text, one
// form for titles and one for the error dialog.
Versao VersaoPrograma()
{
    return Versao{1, 0, 0};
}

namespace {
std::string zeros(int v, int largura)
{
    char buf[32];
    // The width is a minimum: 7 in two digits gives "07", but 123 keeps all three.
    std::snprintf(buf, sizeof buf, "%0*d", largura, v);
    return buf;
}
} // namespace

std::string TextoVersao(const Versao& v)
{
    std::string rev4 = zeros(v.revisao, 4);
    std::string plano = std::to_string(v.revisao);
    // The length test matters: for a one-digit text size() - 2 would wrap round and substr would
    // throw.
    std::string ultimos = plano.size() > 2 ? plano.substr(plano.size() - 2) : plano;
    return zeros(v.maior, 2) + "." + zeros(v.menor, 2) + "." + rev4.substr(0, 2) + "." + ultimos;
}

std::string TextoVersaoDialogoErro(const std::string& versaoBD, const Versao& v)
{
    return "Versão.: " + zeros(v.maior, 2) + "." + zeros(v.menor, 2) + "." + zeros(v.revisao, 4) +
           "     Versão BD: " + versaoBD;
}

} // namespace ambrel
