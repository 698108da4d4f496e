// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/blockH/bloco_h.h"

namespace ambrel::fiscal {

void GeraReg_Sped_Bloco_H(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

} // namespace ambrel::fiscal
