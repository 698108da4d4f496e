// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/block1/bloco_1.h"

namespace ambrel::fiscal {

void GeraReg_Sped_1010_Obrigatoriedade(ContextoGeracao&, const OpcoesGeracao&) {}

bool GeraReg_Sped_1600_Total_Op_Cartao(ContextoGeracao&, const OpcoesGeracao&, const std::string&)
{
    return false;
}

bool GeraReg_Sped_1601_Pagamentos_Eletronicos(ContextoGeracao&, const OpcoesGeracao&, const std::string&)
{
    return false;
}

} // namespace ambrel::fiscal
