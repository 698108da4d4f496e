// SPED block C fiscal-printer (C400) and electricity and water (C500) documents.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

void GeraReg_Sped_C400_EquipamentoECF(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                      int16_t mGeraServicoReducaoZ);
void GeraReg_Sped_C500_NF_Energia_Agua(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                       int16_t mGeraExportacao);

// The bill rows of C500/C510 (one per item, ordered by branch, document and item); the C500 field
// count of a layout version (27, 33 or 40); the C500 series (its digits, uncut: the layout's four
// characters are checked when the line is written).
std::string SqlC500(const OpcoesGeracao& o, const std::string& filiais);
int CamposC500(std::string_view codVersao);
// The model C500 declares a bill of movement `tpMov` under: a water bill (46) is 29, of model 29 or
// without one; an electricity or gas bill (45) its own staged model where C500 takes it at the layout
// (06, 28, and 66 from "014"), 06 without one; nothing for any other model (a water movement's 66 or 55,
// an electricity movement's 29 or 55): the writer then stops naming it.
std::optional<std::string> ModeloC500(long long tpMov, std::string_view codMod, std::string_view codVersao);
std::string SerieC500(std::string_view serie);

} // namespace ambrel::fiscal
