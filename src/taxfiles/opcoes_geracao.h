// The options of the tax-file window that the register writers read, as plain values. The window
// fills it from its controls at the start of a run (names are the controls'), so writers never reach
// into the window.
#pragma once

#include <string>
#include <vector>

namespace ambrel::fiscal {

struct OpcoesGeracao {
    std::string MSK_DT1;                     // first date of the period, "dd/mm/yyyy"
    std::string MSK_DT2;                     // final date of the period, "dd/mm/yyyy"
    bool OPT_ORIGINAL = true;                // "Original" bookkeeping; false = "Retificadora"
    bool CHK_BLOCO_K = false;                // "Gerar Bloco K  -  Simplificado"
    std::string MSK_DT_INVENT = {};          // inventory month, "mm/yyyy"
    bool CHK_INVENT = false;                 // "Gerar inventário"
    bool CHK_INVENTARIO_TRIB = false;        // "Gerar Inventario de Mudança de Tributação do ICMS"
    std::vector<long long> LST_TP_RELA = {}; // the ticked inventory sections (their codes)
    bool OPT_IND_CART_SIM = true;            // block 1 card question answered "Sim" (the default)
    std::vector<long long> LST_GRP_ECON{};   // codes (ItemData) of the selected economic groups
};

} // namespace ambrel::fiscal
