// Company and branch settings: text values by key from PRC_EMP_CONFIG (kind 0) or PRC_FILIAL_CONFIG
// (kind 1). The first time a registered screen reads a key, the pair is recorded in GLB_CHAVE_FRM.
#pragma once

#include <string>

namespace ambrel {

// The setting's value, or "" when the key has no row. `filial` 0 means the current branch.
std::string BuscaConfiguracao(const std::string& nomeTela, const std::string& chave, int tipo = 0,
                              int filial = 0);

} // namespace ambrel
