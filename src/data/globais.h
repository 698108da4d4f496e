// Process-wide values shared by the data layer and the screens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ambrel {

// Company, branch and user: the program always runs as 1, 1, 1 (the suite's master user).
extern int16_t gCodEmpresa;
extern int16_t gCodFilial;
extern int32_t gCodUsuario;
extern bool gFechandoSistema; // the program is closing: screens close without asking

extern std::string gUltimoSql;    // the last statement the data helpers built ("S&ql" shows it)
extern std::string gRespostaErro; // the last decision taken in the error dialog
extern std::string gVersaoBD;     // database version shown by the error dialog (never assigned)
extern std::string gCaminhoIni;   // full path of VEMO2.INI, set by the first connection
extern std::string gMsgErro;      // full message of a refusing finance engine

// Rolls back the shared connection's open transaction: the connection module's DesfazTransacaoAberta.
extern std::function<void()> gDesfazTransacaoAberta;

} // namespace ambrel
