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

// Summary text of the error dialog for an error number.
std::string ResumoErro(int numero);

// Shows the error dialog and returns True when the caller should repeat the failed statement
// (after "Repe&tir", or after "P&ar.Conexão", which also sets respostaConexao); False to give up.
// Error 438 returns False without a window; "A&bortar" ends the program (EncerraPrograma).
bool TrataErro(const ErroSistema& erro, bool permiteCancelar, bool permiteRepetir, bool desfazTransacao,
               bool& respostaConexao, bool permiteConexao, const std::string& nomeTela);

} // namespace ambrel
