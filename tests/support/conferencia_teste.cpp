// Test support: the program's file checkers on decoded lines.
#include "support/conferencia_teste.h"

#include "platform/encoding.h"

namespace ambrel::teste {

// Turns decoded lines back into file bytes, each one ended by CR LF, the last included, and hands
// them to the program's checker; textos then reduces the result to messages.
fiscal::ResultadoConferencia confereLinhas(const std::vector<std::string>& linhas, fiscal::TipoArquivoFiscal tipo)
{
    std::string bytes;
    for (const std::string& l : linhas)
        bytes += enc::paraCp1252(l) + "\r\n";
    return fiscal::ConfereBytesFiscais(bytes, tipo);
}

std::vector<std::string> textos(const fiscal::ResultadoConferencia& r,
                                const std::function<bool(const fiscal::Inconsistencia&)>& aceita)
{
    std::vector<std::string> t;
    // A given filter decides alone, so it also receives warnings; without one, warnings are
    // dropped.
    for (const fiscal::Inconsistencia& i : r.inconsistencias)
        if (aceita ? aceita(i) : !i.aviso) t.push_back(i.texto());
    return t;
}

} // namespace ambrel::teste
