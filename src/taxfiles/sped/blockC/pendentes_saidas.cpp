// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/blockC/saidas.h"

namespace ambrel::fiscal {

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(ContextoGeracao&, const OpcoesGeracao&,
                                                         const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(ContextoGeracao&, const OpcoesGeracao&,
                                                      const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(ContextoGeracao&, const OpcoesGeracao&,
                                                      const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(ContextoGeracao&, const OpcoesGeracao&, const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_SAT_MOD59(ContextoGeracao&, const OpcoesGeracao&,
                                                       const std::string&)
{
}

} // namespace ambrel::fiscal
