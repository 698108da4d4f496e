// Test support: the program's check of SPED Fiscal files on the tests' lines.
#include "support/estrutura_sped.h"

#include "support/conferencia_teste.h"

namespace ambrel::teste {

std::vector<std::string> confereEstruturaSped(const std::vector<std::string>& linhas)
{
    if (linhas.empty()) return {"arquivo vazio"};
    return textos(confereLinhas(linhas, fiscal::TipoArquivoFiscal::Sped));
}

std::vector<std::string> confereArquivoSped(const std::filesystem::path& arquivo)
{
    return textos(fiscal::ConfereArquivoFiscal(arquivo, fiscal::TipoArquivoFiscal::Sped));
}

} // namespace ambrel::teste
