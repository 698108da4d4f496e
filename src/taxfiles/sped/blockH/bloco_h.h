// SPED block H: the inventory. One H005 per inventory motive, each followed by its items (H010) and,
// per item, the ICMS of a change of taxation (H020, motive 02) or the Rio Grande do Sul ICMS-ST
// restitution values (H030, motive 06).
//
// Motives and dates (mDataInventario ends holding the date of the last motive written):
//   case A - RS non-optant branch with "Gerar inventário": 01 at the end of the MSK_DT_INVENT month,
//            then 06;
//   case B - otherwise, with either inventory box: 02 with the change-of-taxation box, else 01, at the
//            end of the MSK_DT_INVENT month;
//   case C - neither box (an RS non-optant branch): 06 alone.
// Motive 06 is dated, valued and itemised at the last day of the month before the MSK_DT2 month.
//
// Each H005 value is the sum of the item values (field 6) of its H010 lines, so the items are read
// before their H005. Motives 01 and 02 are written only when they have items; motive 06 always (an
// empty valuation is "0,00" without items).
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// One item of a motive: the H010 values and, for motives 02 and 06, the child line's values.
struct ItemInventario {
    std::string CD_PROD;
    Decimal QT_EST;
    Decimal VLR_ITEM;
    // motive 02
    long long CD_TRIB_FC = 0;
    Decimal VLR_BASE_ICMS, VLR_ICMS;
    // motive 06
    Decimal VLR_ICMS_OP, VLR_BC_ICMS_ST, VLR_ICMS_ST, VLR_FCP;
};

// The FROM and WHERE of the inventory rows of the file's branches at `dataRef` ("dd/mm/yyyy") in the
// sections ticked in LST_TP_RELA, with a quantity above 0 (`quantidade`: the test of QT_EST) and a
// complement of the branch (the rows the item list of block 0 declares). Shared by blocks H and K.
std::string FonteInventarioSql(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef,
                               const char* quantidade = "> 0");

// A negative stock among the rows of `fonte` (a FonteInventarioSql text whose quantity test is "< 0")
// stops the file naming branch, product and QT_EST: the rows above 0 alone are listed, and a stock
// below 0 is no stock that a file can state. A stock of 0 is left out without a word.
void ExigeEstoqueNaoNegativo(const std::string& fonte, const std::string& dataRef);

// The items of motive 01 and of motive 02 (with the outcome of UFD_EST_PROD_TRIB per inventory row:
// a join on the embedded engine, OUTER APPLY on a server), by product code.
std::string SqlItensInventario(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef,
                               int motivo);
// Builds into mSqlInventarioRS the distinct motive-06 rows valued at `dataRef`: the restitution
// products of the period's documents (view part and entries part), by product code.
void Monta_Sql_Inventario_Restituicao_RS(ContextoGeracao& g, const OpcoesGeracao& o,
                                         const std::string& filiais, const std::string& dataRef);

// Value of an item (H010 field 6): quantity times unit value, rounded to cents.
Decimal ValorItemInventario(const ItemInventario& i);
// H005 of a motive (1, 2 or 6) at `data`; no motive field in layouts that lack it.
Registro RegistroH005(const std::string& data, const Decimal& vlInv, int motivo,
                      const std::string& codVersao);
Registro RegistroH010(const ItemInventario& i, int motivo, const std::string& codVersao);
Registro RegistroH020(const ItemInventario& i);
Registro RegistroH030(const ItemInventario& i);

// Writes block H: H001, the motives with their items, H990. Motive 06 only from layout 014 and with
// `comRestituicao` (the file without movement has no restitution lines to value). An item of the
// restitution lines with a stock at the motive-06 date but no average unit values stops the file.
void GeraReg_Sped_Bloco_H(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                          bool comRestituicao = true);

// The items of one motive at `dataRef`. An inventory row without a UFD_EST_PROD_TRIB result (motive
// 02) stops the file with a message naming the product.
std::vector<ItemInventario> LeItensInventario(ContextoGeracao& g, const OpcoesGeracao& o,
                                              const std::string& filiais, const std::string& dataRef,
                                              int motivo);
// Writes the H010 lines of one motive's items, each followed by its H020 (02) or H030 (06).
void GeraReg_Sped_H010_Itens_Inventario(ContextoGeracao& g, const std::vector<ItemInventario>& itens,
                                        int motivo);

} // namespace ambrel::fiscal
