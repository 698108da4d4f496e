// Test support: the program's check of electronic books on the tests' lines.
#include "support/estrutura_livro.h"

#include "support/conferencia_teste.h"
#include "support/lancamentos_livro.h"
#include "support/pasta_temporaria.h"

#include "taxfiles/kernel/confere_livro.h"

#include <set>

namespace ambrel::teste {

std::string fixtureLivro(const std::string& nome)
{
    // The folder comes from a build-time macro, so the tests find it whatever directory they run
    // in.
    return leBytes(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/livro" / nome);
}

const std::map<std::string, int, std::less<>>& camposLivro()
{
    return fiscal::CamposRegistrosLivro();
}

bool ehConteudoLivro(const fiscal::Inconsistencia& i)
{
    // These are field names as the check reports them. A problem in one of them counts as content
    // whatever its rule; in another field only the negative-value rule does.
    static const std::set<std::string, std::less<>> campos = {
        "CNPJ",     "CPF",     "IE",   "COD_MUN",  "DT_INI",  "DT_FIN",    "DT_DOC", "DT_E_S",    "COD_PART",
        "COD_ITEM", "COD_NAT", "CFOP", "ALIQ_ISS", "VL_CONT", "VL_BC_ISS", "VL_ISS", "VL_ISS_ST", "VL_OR"};
    return campos.count(i.campo) > 0 || i.regra.find("valor negativo") != std::string::npos;
}

namespace {
// Works by exclusion: warnings, the E020 sums and the content problems are dropped and the rest
// counts as structure. A rule newly added to the check therefore fails these tests until one of
// the two filters recognizes it.
bool daEstrutura(const fiscal::Inconsistencia& i)
{
    return !i.aviso && !ehLancamentoLivro(i) && !ehConteudoLivro(i);
}
} // namespace

std::vector<std::string> confereEstruturaLivro(const std::vector<std::string>& linhas)
{
    return textos(confereLinhas(linhas, fiscal::TipoArquivoFiscal::Livro), daEstrutura);
}

std::vector<std::string> confereArquivoLivro(const std::filesystem::path& arquivo)
{
    // Goes through the same filter as the check on lines, so both report the same kinds of
    // problem.
    return textos(fiscal::ConfereArquivoFiscal(arquivo, fiscal::TipoArquivoFiscal::Livro), daEstrutura);
}

} // namespace ambrel::teste
