// The options of the tax-file window that the register writers read, as plain values. The window
// fills it from its controls at the start of a run (names are the controls'), so writers never reach
// into the window. A box counts as ticked when its value is 1; an option button when it is selected.
#pragma once

#include <string>
#include <vector>

namespace ambrel::fiscal {

// The file type chosen in the frame "Tipo de Arquivo".
enum class TipoArquivo { SpedFiscal, LivroEletronico, Gia };

struct OpcoesGeracao {
    std::string MSK_DT1;      // first date of the period, "dd/mm/yyyy"
    std::string MSK_DT2;      // final date of the period, "dd/mm/yyyy"
    bool OPT_ORIGINAL = true; // "Original" bookkeeping; false = "Retificadora"
    bool CHK_BLOCO_K = false; // "Gerar Bloco K  -  Simplificado"

    TipoArquivo tipoArquivo = TipoArquivo::SpedFiscal; // OPT_SPED / OPT_LIVRO / OPT_GIA

    // (Members after the first four carry initialisers, so {dt1, dt2, original, blocoK} stays valid.)
    // Ticked items of the lists, in list order (item data). SQL lists are built from them with
    // ListaCodigosSql, never from the item texts.
    std::vector<long long> LST_FILIAL{};   // CD_FILIAL of the branches of the run
    std::vector<long long> LST_GRP_ECON{}; // CD_GRP_ECON of the ticked group (at most one)
    std::vector<long long> LST_TP_RELA{};  // CD_ARV_MERC_LINHA of the inventory sections

    bool CHK_INVENT = false;                  // "Gerar inventário"
    std::string MSK_DT_INVENT{};              // reference month "mm/yyyy" (inventory and GIA)
    bool CHK_INVENTARIO_TRIB = false;         // inventory for a change of ICMS taxation (MOT_INV 2); hidden
    bool CHK_PIS_COFINS = false;              // "Gerar Registro Pis Cofins (Registro C410)"
    bool CHK_NAO_GERAR_CONTROLE_LOTE = false; // "Não Gerar Registro de controle de lote(C173)"
    bool CHK_REG_NOTA_CUPOM = false;          // "Zerar valor para nota fiscal oriunda de cupom (C190)"
    bool CHK_NF_COMPL_DARE = false; // "Gerar Informação complementar da Nota Fiscal - DARE (C112)"
    bool CHK_REG_CANC_EXP = false;  // "Não gerar documentos cancelados quando Exportação - Registro C100"
    bool CHK_SEM_MOV = false;       // "Gerar arquivo sem movimento"
    bool CHK_VALIDA_APURACAO = false; // "Bloquer geração de arquivo caso apuração não esteja gravada"
    bool CHK_GERAR_ISS = false;       // "Não Gerar Bloco ISS"
    bool CHK_SAT_INCLUI = false;      // set by the driver per branch: SAT-linked sales exist
    bool CHK_SAT_RETIRA = false;      // "Retira Vendas SAT do periodo"

    // Block 1 answers ("Sim" = true), written as "S"/"N" in register 1010.
    bool OPT_IND_EXP_SIM = false;  // IND_EXP
    bool OPT_IND_CCRF_SIM = false; // IND_CCRF
    bool OPT_ND_VA_SIM = false;    // IND_VA
    bool OPT_IND_CART_SIM = true;  // IND_CART; also registers 1600/1601 and the card participants
    bool OPT_IND_FORM_SIM = false; // IND_FORM
};

} // namespace ambrel::fiscal
