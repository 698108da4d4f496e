// The wiring of the tax-file window to the generation driver: what "&Gerar Arquivo" runs. The program
// and the test driver `gerar` install the same wiring, so a run checked by hand is the program's run.
#pragma once

#include <functional>

namespace ambrel {

class GLB_GERA_ARQ;

// Installs the window's aoGerar: CMD_GERA_Click on the window's options, ticked branches, context and
// status door, with the window's Valida. `aoTerminar`, when given, receives the outcome of each click
// (true when the run went to its end, every file written).
void LigaGeracao(GLB_GERA_ARQ& janela, std::function<void(bool)> aoTerminar = {});

} // namespace ambrel
