// The table of 0460 observation rules #REG_0460: the rules of the branch's state copied from
// TBL_ICMS_AJUSTES_OBS and TBL_ICMS_AJUSTES once per complete SPED file, read by the 0460 writer.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"

#include <string>
#include <string_view>

namespace ambrel::fiscal {

// The fill statement for a state (its UF quoted).
std::string SqlPreencheReg0460(std::string_view uf);

// Creates or empties #REG_0460, fills it with the 0460 rules of mUfFilial (kept in mSqlAuxiliar) and
// sets mExisteObsDifal. A failing statement raises ErroSistema.
void CriaTabela_Reg_0460(ContextoGeracao& g);

} // namespace ambrel::fiscal
