// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/blockC/saidas.h"

namespace ambrel::fiscal {

void GeraReg_Sped_C190_Registro_Analitico(ContextoGeracao&, const OpcoesGeracao&, long long, long long,
                                          int16_t, int16_t, int16_t)
{
}

void GeraReg_Sped_C190_Registro_Analitico_Sem_Pesquisa(ContextoGeracao&, const OpcoesGeracao&,
                                                       const AcumuladorSaida&, int16_t)
{
}

} // namespace ambrel::fiscal
