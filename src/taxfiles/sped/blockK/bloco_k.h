// SPED block K in its simplified form: the stock at the end of the period, one K200 per product of the
// inventory saved for the period's final date MSK_DT2 (summed over the file's branches), for the
// product type 0 only. Sets mMesReferencia and mDataInventario to that month and date. A period that
// ends before the month's last day, with no stock saved for its final date but stock on the month's
// last day, stops naming K200, the branch and both dates.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

// The product types (EST_PROD_CPL.TP_PROD) whose stock K200 lists: the guide admits in K200 only items
// of TIPO_ITEM 00 to 06 and 10, and of the types block 0 writes (TipoItem0200: 0 as 00, 6 as 08, 10 as
// 09, 1 and 11 as 99) only type 0 is one of them. Block 0 declares the items of the same types.
inline constexpr const char* kTiposProdutoBlocoK = "0";

// The stock statement at `dataRef` ("dd/mm/yyyy"), by product code.
std::string SqlEstoqueBlocoK(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef);

// K200: the period's final date, the product, the summed quantity.
Registro RegistroK200(const std::string& MSK_DT2, const std::string& produto, const Decimal& quantidade);

// Writes block K: K001, K010 (layout 017 on), K100, the K200 lines and K990; without stock "|K001|1|"
// and "|K990|2|".
void GeraReg_Sped_Bloco_K(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
