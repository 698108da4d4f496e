// The optional SQL log: when "Outros Parametros"/"Gerar Log Consulta" of the INI file is on, every
// statement the data helpers send (and every open-banking exchange) is appended to a daily file in
// the "Logs" folder of the program's folder. The switch is read once per opening of the connection.
// A log that cannot be written is reported once per run; the program then goes on without it.
#pragma once

#include <filesystem>
#include <string>

namespace ambrel {

inline constexpr const char* kTituloPrograma = "Ambrel  - Módulo SPED";

// Appends one entry (a line of 100 "-", then "yyyy-mm-dd hh:mm:ss - " and the text) when the log
// is on. The first failure of the run shows "Erro ao registrar o log do Sistema." and turns the log
// off for the rest of the run; the caller goes on either way.
void GravaLog(const std::string& texto);
// Creates the "Logs" folder under the program's folder when missing.
void CriaPastaLog();
// The log file of a day ("ddmmyyyy" date text).
std::filesystem::path ArquivoLog(const std::string& dataDdMmAaaa);
// True when the INI switch is on: its leading number, rounded, is not 0. Read on the first call after
// ReleSwitchLog, which the connection calls at each opening.
bool LogLigado();
void ReleSwitchLog();
// As at the start of a run: the switch read again and an earlier failure forgotten.
void ReiniciaLogSql();

// Replaces by '***' every literal of a statement that names a column whose name holds SENHA, PASSWORD
// or PWD (plain, [bracketed], "quoted" or qualified) or a table holding one (GLB_USU), whatever form
// ties the value to the column, so no secret reaches the log or the error dialog; a statement that
// names a password setting (ACESSO_SENHA_BANCO_DE_DADOS) has every literal but that name masked.
std::string MascaraSegredos(const std::string& sql);

} // namespace ambrel
