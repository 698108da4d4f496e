// SPED block K in its simplified form: the stock at the end of the period, one K200 per product (summed
// over the file's branches), dated the period's final date MSK_DT2, for the product type 0 only. Each
// branch is read at its own date (EstoquesBlocoK). Sets mMesReferencia and mDataInventario to that
// month and date.
#pragma once

#include "platform/data_hora.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// The product types (EST_PROD_CPL.TP_PROD) whose stock K200 lists: the guide admits in K200 only items
// of TIPO_ITEM 00 to 06 and 10, and of the types block 0 writes (TipoItem0200: 0 as 00, 6 as 08, 10 as
// 09, 1 and 11 as 99) only type 0 is one of them. Block 0 declares the items of the same types.
inline constexpr const char* kTiposProdutoBlocoK = "0";

// Branches of the file whose K200 stock is read at one date.
struct EstoqueFiliaisK200 {
    std::string data;    // "dd/mm/yyyy"
    std::string filiais; // "2,8"
};

// The date each branch of `filiais` has its K200 stock read at, for a period ending `fim`: the stock
// saved for `fim`; without it, the stock saved for the month's last day when nothing of the branch that
// may change its stock falls after `fim` up to that day (SqlMovimentosFilialApos): a branch closed on
// `fim` holds at the month's end what it held then. A branch with stock at neither date is left out. A
// branch with the month-end stock only and such a row stops, naming the branch, both dates and the
// earliest row. The branches read at `fim` come first.
std::vector<EstoqueFiliaisK200> EstoquesBlocoK(const std::string& filiais, const DataHora& fim);

// The earliest row of one kind a branch keys from the day after `fim` to the month's last day (entries
// by DT_ENT, outputs by DT_EMI_NF, sales by DT_VD, stock counts by DT_CAD), as CODIGO and DATA, with
// what a stop calls it ("a NF de entrada"). Left out are the rows known not to change the stock: an
// invoice or sale cancelled (STS_NF, ST_VD set and not 0); an invoice whose nature (GLB_MOV_OP.TP_MOV of
// CD_NT_MOV) is a bill's, a freight bill's or a service's (45, 46, 47, 63, 29, 32); an invoice or sale
// with items (EST_NF_ENT_IT, EST_NF_SAI_IT, PDV_VD_IT of its key) none of which is a product of the
// branch (EST_PROD_CPL) of a kind K200 lists or of no kind. A NULL status or nature, an invoice or sale
// without items, an item without its product and any stock count are kept.
struct MovimentoFilialApos {
    std::string nome;
    std::string sql;
};
std::vector<MovimentoFilialApos> SqlMovimentosFilialApos(long long filial, const DataHora& fim);

// The stock statement at `dataRef` ("dd/mm/yyyy"), by product code.
std::string SqlEstoqueBlocoK(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef);

// K200: the period's final date, the product, the summed quantity.
Registro RegistroK200(const std::string& MSK_DT2, const std::string& produto, const Decimal& quantidade);

// Writes block K: K001, K010 (layout 017 on), K100, the K200 lines and K990; without stock "|K001|1|"
// and "|K990|2|".
void GeraReg_Sped_Bloco_K(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
