// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/blockC/ecf_energia.h"

namespace ambrel::fiscal {

void GeraReg_Sped_C500_NF_Energia_Agua(ContextoGeracao&, const OpcoesGeracao&, const std::string&, int16_t) {}

} // namespace ambrel::fiscal
