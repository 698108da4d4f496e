// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/blockE/apuracao.h"

namespace ambrel::fiscal {

void GeraReg_Sped_E100_Apuracao(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E111_Ajustes_Apuracao(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E116_Obrigacoes(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E200_Apuracao_ST(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E300_Difal(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

} // namespace ambrel::fiscal
