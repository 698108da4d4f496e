// The options of the tax-file window that the register writers read, as plain values. The window
// fills it from its controls at the start of a run (names are the controls'), so writers never reach
// into the window.
#pragma once

#include <string>
#include <vector>

namespace ambrel::fiscal {

struct OpcoesGeracao {
    std::string MSK_DT1;      // first date of the period, "dd/mm/yyyy"
    std::string MSK_DT2;      // final date of the period, "dd/mm/yyyy"
    bool OPT_ORIGINAL = true; // "Original" bookkeeping; false = "Retificadora"
    bool CHK_BLOCO_K = false; // "Gerar Bloco K  -  Simplificado"

    // Inventory.
    std::string MSK_DT_INVENT = {};          // inventory reference month, "mm/yyyy"
    bool CHK_INVENT = false;                 // "Gerar inventário"
    bool CHK_INVENTARIO_TRIB = false;        // "Gerar Inventario de Mudança de Tributação do ICMS"
    std::vector<long long> LST_TP_RELA = {}; // the ticked inventory sections (their codes)
    std::vector<long long> LST_GRP_ECON{};   // codes (ItemData) of the selected economic groups

    // What the generation driver, the SPED assembler and its block sequence read.
    bool OPT_SPED = true;             // "Sped Fiscal"
    bool OPT_LIVRO = false;           // "Livro Eletrônico - Somente para o Distrito Federal"
    bool CHK_SEM_MOV = false;         // "Gerar arquivo sem movimento"
    bool CHK_VALIDA_APURACAO = false; // electronic book: require the saved ICMS apuração
    bool CHK_REG_CANC_EXP = false;  // "Não gerar documentos cancelados quando Exportação - Registro C100"
    bool CHK_NF_COMPL_DARE = false; // "Gerar Informação complementar da Nota Fiscal - DARE (C112)"
    bool OPT_IND_CART_SIM = true;   // block 1 card question answered "Sim" (the default)
    // "Inclui Vendas SAT no periodo": set by the driver for each file (SAT-linked sales exist).
    bool CHK_SAT_INCLUI = false;
};

} // namespace ambrel::fiscal
