// SPED item register 0200 of a file with movement: one statement lists every product that the file's
// other registers name (entries, Rio Grande do Sul ICMS-ST views, export and PR/DIFAL outputs, point
// of sale, inventory, simplified block K) and each product gets one 0200 line, followed by its child
// registers 0205, 0220 and 0221 (itens_filhos.h).
//
// Invariant: one 0200 line per item code in a file. The statement orders its rows by product code, so
// the rows of one product, whatever their sources, are always adjacent and only the first writes 0200.
#pragma once

#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// One row of the item list (the columns every source of the statement returns).
struct ItemProduto0200 {
    long long TP_PROD = 0;
    long long CD_PROD = 0;
    std::optional<std::string> DS_PROD;
    std::optional<std::string> BARRA_PROD;
    std::optional<std::string> COD_NCM;
    std::string NR_CEST;               // empty text when missing
    long long ALTERADO = 0;            // 1: the description changed in the period
    Decimal ALIQ_INTERNA_PROD;         // 0 when missing
    std::optional<std::string> UN_MED; // the unit the entry lines write ("UN" for other sources); nullopt for NULL
};

// TIPO_ITEM from the product type: 0 "00", 7 "07", 6 "08", 10 "09", anything else "99".
std::string TipoItem0200(long long tpProd);
// COD_NCM: without blanks and points, its first 8 characters; empty for none and for all zeros (a service).
std::string Ncm0200(const std::optional<std::string>& ncm);
// CEST: empty for an empty text or a value equal to 0, else at least 7 digits ("1234" -> "0001234").
std::string Cest0200(std::string_view cest);
// ALIQ_ICMS: the rate as a plain number with a decimal comma ("17,5", "0") when the branch is a
// non-optant of the Rio Grande do Sul rule (mFilialNaoOptanteRotRS = 1), else empty.
std::string Aliquota0200(const Decimal& aliquota, int16_t filialNaoOptanteRotRS);

// The 0200 line of an item row: 11 fields after REG up to layout version "010", 12 (CEST last) from
// "011". UNID_INV is always "UN".
Registro Registro0200(const ItemProduto0200& item, std::string_view codVersao, int16_t filialNaoOptanteRotRS);
// The 0200 line both item writers build: code, description, bar code and unit as given, then the
// item type, NCM, internal rate and (from layout 011) CEST.
Registro Linha0200(long long cdProd, const std::optional<std::string>& dsProd, const std::string& barra,
                   const std::string& unidade, long long tpProd, const std::optional<std::string>& ncm,
                   const Decimal& aliquota, std::string_view cest, std::string_view codVersao,
                   int16_t filialNaoOptanteRotRS);

// Recomputes mMesInventario and mDataInventario as the item list does, each step only when its
// source is part of the list (the last one computed stays): Rio Grande do Sul (the month before the
// final date's), inventory (MSK_DT_INVENT), block K (the final date). Every date takes the
// period's year, never the current one. ErroSistema 13 for a date or month text that is not one.
void CalculaInventario0200(ContextoGeracao& g, const OpcoesGeracao& o, int16_t FlagExport);

// "(<codes>)" of the inventory sections ticked in LST_TP_RELA, for the inventory and block K sources.
// ErroSistema 5 when no section is ticked (the message asks for one).
std::string SecoesInventarioSql(const std::vector<long long>& codigos);

// The internal ICMS rate of a product in a state, 0 when the suite's function
// UFD_TRIB_PROD_ALIQ_INTERNA(company, product, state) gives none: a scalar subquery over that
// table-valued function on a server, over the table that holds its results in the embedded database.
std::string SqlAliquotaInterna(std::string_view empresa, std::string_view produto, std::string_view uf);

// The item-list statement (T-SQL) for the context's settings, ordered by product code; the inventory
// and block K sources use the reference dates CalculaInventario0200 computes. ErroSistema 5 when `Filiais` is
// not a list of branch codes, or when an inventory source is asked for with no section ticked in LST_TP_RELA.
std::string Sql0200Produtos(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais,
                            int16_t FlagExport, int16_t Servico);

// Block 0 of a file without movement that carries an inventory (MSK_DT_INVENT): the 0190 of the
// stock unit "UN" and the 0200 lines (with their children) of the inventory's items, nothing when the
// inventory has no item or none is asked. Sets mUnidades0190.
void GeraReg_Sped_0190_0200_Inventario(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais);

// Writes the file's 0200 lines with their 0205, 0220 and 0221 children. Resets mQtdReg0200,
// mQtdReg0220 and mQtdReg0221 (not mQtdReg0205) and sets mMesInventario/mDataInventario. An empty
// list writes nothing. A query failure is raised (ErroSistema 9999), never read as "no rows".
void GeraReg_Sped_0200_Produtos(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais,
                                int16_t FlagExport, int16_t Servico);

// True when the 0200 writer writes any line for the same arguments (a row with a product code); stops
// at the first one. Sets mMesInventario/mDataInventario as the writer does.
bool TemItem0200(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& Filiais, int16_t FlagExport,
                 int16_t Servico);

// The units that the 0200 writer will name for the same arguments: "UN" (UNID_INV) when it writes any
// 0200 line, and every UNID_CONV of its 0220 lines. The 0190 register must declare each of them.
// Runs the item list (and sets mMesInventario/mDataInventario as the writer does).
std::vector<std::string> UnidadesItens0200(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& Filiais, int16_t FlagExport, int16_t Servico);

} // namespace ambrel::fiscal
