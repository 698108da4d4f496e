// The options of the tax-file window that the register writers read, as plain values. The window
// fills it from its controls at the start of a run (names are the controls'), so writers never reach
// into the window. A box counts as ticked when its value is 1; an option button when it is selected.
#pragma once

#include <string>
#include <vector>

namespace ambrel::fiscal {

struct OpcoesGeracao {
    std::string MSK_DT1;      // first date of the period, "dd/mm/yyyy"
    std::string MSK_DT2;      // final date of the period, "dd/mm/yyyy"
    bool OPT_ORIGINAL = true; // "Original" bookkeeping; false = "Retificadora"
    bool CHK_BLOCO_K = false; // "Gerar Bloco K  -  Simplificado"
    // (Members below carry initialisers, so {dt1, dt2, original, blocoK} stays valid.)

    // Inventory.
    std::string MSK_DT_INVENT = {};          // inventory reference month, "mm/yyyy"
    bool CHK_INVENT = false;                 // "Gerar inventário"
    bool CHK_INVENTARIO_TRIB = false;        // "Gerar Inventario de Mudança de Tributação do ICMS"
    std::vector<long long> LST_TP_RELA = {}; // the ticked inventory sections (their codes)
    std::vector<long long> LST_GRP_ECON{};   // codes (ItemData) of the selected economic groups
    std::vector<long long> LST_FILIAL{};     // codes (ItemData) of the ticked branches, in list order

    // What the generation driver, the SPED assembler and its block sequence read.
    bool OPT_SPED = true;             // "Sped Fiscal"
    bool OPT_LIVRO = false;           // "Livro Eletrônico - Somente para o Distrito Federal"
    bool OPT_GIA = false;             // "GIA" (no run starts from "&Gerar Arquivo")
    bool CHK_SEM_MOV = false;         // "Gerar arquivo sem movimento"
    bool CHK_VALIDA_APURACAO = false; // electronic book: require the saved ICMS apuração
    bool CHK_REG_CANC_EXP = false;  // "Não gerar documentos cancelados quando Exportação - Registro C100"
    bool CHK_NF_COMPL_DARE = false; // "Gerar Informação complementar da Nota Fiscal - DARE (C112)"
    bool OPT_IND_CART_SIM = true;   // block 1 card question answered "Sim" (the default)
    // "Inclui Vendas SAT no periodo": set by the driver for each file (SAT-linked sales exist).
    bool CHK_SAT_INCLUI = false;

    // Further options the writers read.
    bool CHK_PIS_COFINS = false;              // "Gerar Registro Pis Cofins (Registro C410)"
    bool CHK_NAO_GERAR_CONTROLE_LOTE = false; // "Não Gerar Registro de controle de lote(C173)"
    bool CHK_REG_NOTA_CUPOM = false;          // "Zerar valor para nota fiscal oriunda de cupom (C190)"
    bool CHK_GERAR_ISS = false;               // "Não Gerar Bloco ISS" (electronic book)
    bool CHK_SAT_RETIRA = false;              // "Retira Vendas SAT do periodo"

    // The other block 1 answers ("Sim" = true), written as "S"/"N" in register 1010.
    bool OPT_IND_EXP_SIM = false;  // IND_EXP
    bool OPT_IND_CCRF_SIM = false; // IND_CCRF
    bool OPT_ND_VA_SIM = false;    // IND_VA
    bool OPT_IND_FORM_SIM = false; // IND_FORM
};

} // namespace ambrel::fiscal
