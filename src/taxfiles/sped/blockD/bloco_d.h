// SPED block D: transport (D100) and telecom (D500) documents.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include "platform/data_hora.h"

#include "platform/decimal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// D001, then the freight and communication writers when the period has such documents.
void GeraReg_Sped_Bloco_D(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// D100 and its D190 lines per CT-e; D500 and its D590 lines per communication invoice.
void GeraReg_Sped_D100_Conhecimento_Frete(ContextoGeracao& g, const OpcoesGeracao& o,
                                          const std::string& filiais);
void GeraReg_Sped_D500_NF_Telecomunicacao(ContextoGeracao& g, const OpcoesGeracao& o,
                                          const std::string& filiais);

// The queries: the opener's probe and the document rows, ordered by issue date, branch, document and
// item, so that the rows of one document come together.
std::string SqlBlocoD(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlD100(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlD500(const OpcoesGeracao& o, const std::string& filiais);

// `total` (in cents) shared out by `pesos`: each part in proportion to its weight, rounded down to the
// cent, and the cents that rounding leaves go one each to the parts it cut most (the largest
// remainders), so the parts add up to `total`, each within a cent of its exact share, and none is below
// 0 when neither the total nor a weight is (all of it to the last part when the weights add up to 0).
std::vector<Decimal> RateiaPorPeso(const Decimal& total, const std::vector<Decimal>& pesos);

// A bill's ICMS-ST base and value shared over its analytic groups (CST, rate and item value of each):
// the base goes by item value to the groups that carry a tax base (a rate above 0 and a CST whose last
// two digits are not 30, 40, 41, 50 or 60), and the tax by each group's base times its rate, so that a
// group's tax is its base times its rate wherever the bill's tax is the sum of those; the groups add
// up to the bill and none is below 0. When no group carries a base, both are shared by item value over
// all groups. Nothing (nullopt) where that cannot be done: a negative base, tax or item value, or a
// base or tax with nothing to share it by; the writer then stops naming the bill.
struct GrupoRateioD590 {
    std::string cst;
    Decimal aliquota, valor;
};
struct ParteRateioD590 {
    Decimal base, icms;
};
std::optional<std::vector<ParteRateioD590>> RateiaIcmsD590(const Decimal& base, const Decimal& icms,
                                                           const std::vector<GrupoRateioD590>& grupos);

// The model D100 writes for a paper freight bill (TP_SR_NFE 0) of the staging model `codMod` issued on
// `emissao`: 08 or 8B, or 07, 09, 10, 11, 26 or 27 issued before 01/01/2019 (two digits, capitals);
// nothing for any other model, an empty one or an electronic one (57, 63, 67) among them.
std::optional<std::string> ModeloFretePapel(std::string_view codMod, const DataHora& emissao);

// The model D500 declares a communication bill of movement `tpMov` (47 or 63) under: its staged model
// `codMod` when it is 21 or 22, 22 (47) or 21 (63) without one; nothing for any other model.
std::optional<std::string> ModeloD500(long long tpMov, std::string_view codMod);

// Late entry: two or more calendar months from issue to entry (COD_SIT "01").
bool EntradaExtemporanea(const DataHora& emissao, const DataHora& entrada);

} // namespace ambrel::fiscal
