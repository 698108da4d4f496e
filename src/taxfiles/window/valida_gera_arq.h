// The checks the tax-file window runs before a generation starts, on plain values, so the order of
// the checks and their messages are tested without a window. The window shows the message and moves
// the focus to the control named.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/datas.h"

namespace ambrel::fiscal {

struct CamposValida {
    std::string LBL_CAMINHO;
    std::vector<long long> filiaisMarcadas; // item data of the ticked branches
    std::string MSK_DT1;                    // texts as the boxes hold them, blanks included
    std::string MSK_DT2;
    bool CHK_INVENT = false;
    std::string MSK_DT_INVENT; // "mm/yyyy"
    // For the section check that keeps a run from building an empty section list.
    bool CHK_BLOCO_K = false;
    bool CHK_INVENTARIO_TRIB = false;
    bool CHK_SEM_MOV = false;
    std::vector<long long> secoesMarcadas;
};

struct FalhaValida {
    std::string mensagem;
    std::string controle; // objectName of the control that takes the focus ("" = none)
};

inline constexpr const char* kMsgSemSecaoInventario =
    "Selecione ao menos uma seção para a geração do inventário (Bloco H e Bloco K)!";

// The first failed check, or nothing when a run may start. The checks, in order: folder, branch,
// start date, end date present, end date valid, start not after end, inventory reference month; then
// an inventory or block K run (with movement) needs at least one inventory section.
std::optional<FalhaValida> ValidaCampos(const CamposValida& c);

// True when the text ("dd/mm/yyyy" or "mm/yyyy", blanks of a mask included) is a date.
using ambrel::EhData;

} // namespace ambrel::fiscal
