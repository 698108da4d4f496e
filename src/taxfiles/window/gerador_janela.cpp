// "&Gerar Arquivo" of the tax-file window runs the generation driver.
#include "taxfiles/window/gerador_janela.h"

#include "taxfiles/driver/gerador.h"
#include "taxfiles/window/glb_gera_arq.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ambrel {

// Stores in the window a handler that copies its options, narrows the ticked branches to 16-bit
// codes, runs CMD_GERA_Click and reports the outcome. The handler owns aoTerminar, which may be
// empty and is then skipped.
void LigaGeracao(GLB_GERA_ARQ& janela, std::function<void(bool)> aoTerminar)
{
    janela.aoGerar = [aoTerminar = std::move(aoTerminar)](GLB_GERA_ARQ& j) {
        fiscal::OpcoesGeracao o = j.Opcoes();
        std::vector<int16_t> filiais(o.LST_FILIAL.begin(), o.LST_FILIAL.end());
        bool concluiu =
            fiscal::CMD_GERA_Click(j.contexto(), o, filiais, j.tela(), [&j] { return j.Valida(); });
        if (aoTerminar) aoTerminar(concluiu);
    };
}

} // namespace ambrel
