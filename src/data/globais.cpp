// Storage of the process-wide values.
#include "data/globais.h"

#include "data/conexao.h"

namespace ambrel {

int16_t gCodEmpresa = 1;
int16_t gCodFilial = 1;
int32_t gCodUsuario = 1;
bool gFechandoSistema = false;
std::string gUltimoSql;
std::string gRespostaErro;
std::string gVersaoBD;
std::string gMsgErro;
std::string gCaminhoIni;
std::function<void()> gDesfazTransacaoAberta = DesfazTransacaoAberta; // the connection's own

} // namespace ambrel
