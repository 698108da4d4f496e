// Test support: the program's check of electronic books on the tests' lines.
#include "support/estrutura_livro.h"

#include "support/conferencia_teste.h"
#include "support/lancamentos_livro.h"
#include "support/pasta_temporaria.h"

#include "taxfiles/kernel/confere_livro.h"

namespace ambrel::teste {

std::string fixtureLivro(const std::string& nome)
{
    return leBytes(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/livro" / nome);
}

const std::map<std::string, int, std::less<>>& camposLivro()
{
    return fiscal::CamposRegistrosLivro();
}

std::vector<std::string> confereEstruturaLivro(const std::vector<std::string>& linhas)
{
    return textos(confereLinhas(linhas, fiscal::TipoArquivoFiscal::Livro),
                  [](const fiscal::Inconsistencia& i) { return !i.aviso && !ehLancamentoLivro(i); });
}

std::vector<std::string> confereArquivoLivro(const std::filesystem::path& arquivo)
{
    return textos(fiscal::ConfereArquivoFiscal(arquivo, fiscal::TipoArquivoFiscal::Livro),
                  [](const fiscal::Inconsistencia& i) { return !i.aviso && !ehLancamentoLivro(i); });
}

} // namespace ambrel::teste
