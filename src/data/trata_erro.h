// The central error handler: every procedure that talks to the database or the user hands its
// failure here with the ways out it allows, and gets back the user's decision.
#pragma once

#include <string>

#include "platform/erro.h"

namespace ambrel {

// Error numbers the handler knows by name.
inline constexpr int kErroMetodoNaoSuportado = 438;
inline constexpr int kErroFalhaGeralProvedor = -2147467259; // 80004005
inline constexpr int kErroTextoComando = -2147217900;       // 80040E14
inline constexpr int kErroValorForaDeFaixa = -2147217833;   // 80040E57
inline constexpr int kErroSemTransacaoAtiva = -2147168242;  // 8004D00E

// An error of a tax-file run that the user has already seen in its dialog (or warning box): it stops
// the run as a failed one, without a second dialog.
class ErroJaMostrado : public ErroSistema {
  public:
    explicit ErroJaMostrado(const ErroSistema& e) : ErroSistema(e) {}
};

// While one lives, a tax-file run is under way (SPED, electronic book, GIA): any error shown during it
// stops it. TrataErro and the helpers' warning boxes for failed reads raise ErroJaMostrado after the
// user has seen the error instead of returning to the caller, so a run never goes on with an empty
// value and never reports success after an error dialog. Declare it inside the run's try block, so
// that it has ended when the run's own handler shows or reports the error.
class ExecucaoGeracao {
  public:
    ExecucaoGeracao();
    ~ExecucaoGeracao();
    ExecucaoGeracao(const ExecucaoGeracao&) = delete;
    ExecucaoGeracao& operator=(const ExecucaoGeracao&) = delete;
};
bool EmExecucaoGeracao();
// During a run: raises ErroJaMostrado for an error already shown. Does nothing outside a run.
void InterrompeExecucaoSeHouver(const ErroSistema& mostrado);

// Summary text of the error dialog for an error number.
std::string ResumoErro(int numero);

// Shows the error dialog and returns True when the caller should repeat the failed statement
// (after "Repe&tir", or after "P&ar.Conexão", which also sets respostaConexao); False to give up.
// Error 438 returns False without a window; "A&bortar" ends the program (EncerraPrograma). During a
// tax-file run (ExecucaoGeracao) it raises ErroJaMostrado after the dialog whatever the answer, and an
// ErroJaMostrado handed to it is passed on without a second dialog. Another station's lock
// (db::ErroBancoEmUso) is shown as "O banco de dados está em uso por outra estação."; met inside a
// transaction, the transaction is undone before the dialog, "Repetir" is off, and when the caller did
// not ask for the undo (a helper within its caller's transaction) ErroJaMostrado is raised after the
// dialog, so the caller's operation ends instead of writing on without its transaction. "Cancelar"
// on that lock during the program's start-up ends the start-up's connection (InicioPrograma), whose
// closed connection the later reads of the start-up then meet without a dialog.
bool TrataErro(const ErroSistema& erro, bool permiteCancelar, bool permiteRepetir, bool desfazTransacao,
               bool& respostaConexao, bool permiteConexao, const std::string& nomeTela);

} // namespace ambrel
