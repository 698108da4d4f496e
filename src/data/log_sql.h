// The optional SQL log: when "Outros Parametros"/"Gerar Log Consulta" of the INI file is on, every
// statement the data helpers send (and every open-banking exchange) is appended to a daily file in
// the "Logs" folder of the program's folder. The switch is read on every call.
#pragma once

#include <filesystem>
#include <string>

namespace ambrel {

inline constexpr const char* kTituloPrograma = "Ambrel  - Módulo SPED";

// Appends one entry (a line of 100 "-", then "yyyy-mm-dd hh:mm:ss - " and the text) when the log
// is on. A failure shows "Erro ao registrar o log do Sistema." and the caller goes on.
void GravaLog(const std::string& texto);
// Creates the "Logs" folder under the program's folder when missing.
void CriaPastaLog();
// The log file of a day ("ddmmyyyy" date text).
std::filesystem::path ArquivoLog(const std::string& dataDdMmAaaa);
// True when the INI switch is on: its leading number, rounded, is not 0.
bool LogLigado();

// Replaces the value of every password-like assignment or comparison in a statement
// (SENHA, PASSWORD, PWD = '...') by '***', so no secret reaches the log or the error dialog.
std::string MascaraSegredos(const std::string& sql);

} // namespace ambrel
