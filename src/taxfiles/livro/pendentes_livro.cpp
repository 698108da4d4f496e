// Stand-ins for the electronic book's writers of block E that are not built yet: they
// write nothing. Each is replaced by its writer.
#include "taxfiles/livro/blocos_livro.h"

namespace ambrel::fiscal {

void GeraReg_Livro_E020_LancamentoFiscal(ContextoGeracao&, const OpcoesGeracao&, const std::string&, int16_t,
                                         TelaGeracao&)
{
}
} // namespace ambrel::fiscal
