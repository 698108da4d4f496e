// Stand-in for the electronic-book assembler until it is built: it refuses to run, so that no run
// reports a file it did not write.
#include "taxfiles/livro/livro.h"

#include "platform/erro.h"

namespace ambrel::fiscal {

constexpr int kErroLivroIndisponivel = 5; // invalid procedure call

void GeraArquivo_Livro(ContextoGeracao&, const OpcoesGeracao&, const std::string&, int16_t, TelaGeracao&)
{
    throw ErroSistema(kErroLivroIndisponivel, "A geração do Livro Eletrônico ainda não está disponível.",
                      "GeraArquivo_Livro");
}

} // namespace ambrel::fiscal
