// Test support: the program's check of GIA files.
#include "support/estrutura_gia.h"

#include "support/conferencia_teste.h"

namespace ambrel::teste {

std::vector<std::string> ConfereArquivoGia(const std::string& bytes)
{
    return textos(fiscal::ConfereBytesFiscais(bytes, fiscal::TipoArquivoFiscal::Gia));
}

} // namespace ambrel::teste
