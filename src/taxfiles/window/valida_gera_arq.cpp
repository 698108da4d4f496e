// Checks of the tax-file window before a generation.
#include "taxfiles/window/valida_gera_arq.h"

#include "data/datas.h"
#include "data/texto.h"
#include "platform/erro.h"

namespace ambrel::fiscal {

std::optional<FalhaValida> ValidaCampos(const CamposValida& c)
{
    if (Apara(c.LBL_CAMINHO).empty()) return FalhaValida{"Informe a caminho do arquivo!", ""};

    // Branch codes taken together as one number: only code-0 items count as no branch.
    bool algumaFilial = false;
    for (long long f : c.filiaisMarcadas)
        algumaFilial = algumaFilial || f != 0;
    if (!algumaFilial) return FalhaValida{"Informe a filial!", "LST_FILIAL"};

    if (const auto falha = ValidaPeriodo(c.MSK_DT1, c.MSK_DT2))
        return FalhaValida{falha->mensagem, falha->dataFinal ? "MSK_DT2" : "MSK_DT1"};
    if (c.CHK_INVENT && !EhData(c.MSK_DT_INVENT))
        return FalhaValida{"Data de referência do inventário inválida!", "MSK_DT_INVENT"};

    // Inventory and block K limit their items by the ticked sections; with none the run would build
    // an empty list into its statements. The file without movement writes no K200, but carries an
    // inventory asked.
    bool usaSecoes = c.CHK_INVENT || c.CHK_INVENTARIO_TRIB || (c.CHK_BLOCO_K && !c.CHK_SEM_MOV);
    if (usaSecoes && c.secoesMarcadas.empty()) return FalhaValida{kMsgSemSecaoInventario, "LST_TP_RELA"};
    return std::nullopt;
}

} // namespace ambrel::fiscal
