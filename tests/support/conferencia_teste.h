// Test support: the program's file checkers (taxfiles/kernel/conferencia.h) run on the decoded lines
// of a file, as the tests hold them, and their problems as texts.
#pragma once

#include "taxfiles/kernel/conferencia.h"

#include <functional>
#include <string>
#include <vector>

namespace ambrel::teste {

// Switches the check of files before publication on for a test's scope (the suite runs with it off).
struct ConferenciaLigada {
    ConferenciaLigada() { fiscal::DefineConferenciaAntesDePublicar(true); }
    ~ConferenciaLigada() { fiscal::DefineConferenciaAntesDePublicar(false); }
    ConferenciaLigada(const ConferenciaLigada&) = delete;
    ConferenciaLigada& operator=(const ConferenciaLigada&) = delete;
};

// The program's check of the lines (joined with CR LF, in Windows-1252).
fiscal::ResultadoConferencia confereLinhas(const std::vector<std::string>& linhas, fiscal::TipoArquivoFiscal tipo);

// The texts of the problems that `aceita` keeps (every error by default), in line order.
std::vector<std::string> textos(const fiscal::ResultadoConferencia& r,
                                const std::function<bool(const fiscal::Inconsistencia&)>& aceita = {});

} // namespace ambrel::teste
