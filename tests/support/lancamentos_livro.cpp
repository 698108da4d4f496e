// Test support: the fiscal entries' part of the program's book check.
#include "support/lancamentos_livro.h"

#include "support/conferencia_teste.h"

namespace ambrel::teste {

bool ehLancamentoLivro(const fiscal::Inconsistencia& i)
{
    return i.registro == "E020" && (i.regra.find("soma dos E025") != std::string::npos ||
                                    i.regra.find("cancelado") != std::string::npos);
}

std::vector<std::string> confereLancamentosLivro(const std::vector<std::string>& linhas)
{
    return textos(confereLinhas(linhas, fiscal::TipoArquivoFiscal::Livro), ehLancamentoLivro);
}

} // namespace ambrel::teste
