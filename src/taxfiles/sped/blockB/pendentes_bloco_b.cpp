// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/blockB/bloco_b.h"

namespace ambrel::fiscal {

void GeraReg_Sped_B020_Nota_Fiscal_Servico(ContextoGeracao&, const OpcoesGeracao&, const std::string&,
                                           int16_t)
{
}

void GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(ContextoGeracao&, const OpcoesGeracao&,
                                                        const std::string&)
{
}

void GeraReg_Sped_B440_TotaisValoresRetidos(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

} // namespace ambrel::fiscal
