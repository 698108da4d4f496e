// The child registers of a SPED 0200 line, written right behind it by the item writer (itens.h):
// 0205 (an earlier description of the item), 0220 (a unit conversion factor of the invoice's unit)
// and 0221 (the correlation of the item with its atomic item).
#pragma once

#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// The company's description audit rows up to the final date, trimmed earlier description
// different from the trimmed new one, by product and in date order, of every product whose
// description changed in the period (the products the item list marks ALTERADO).
std::string Sql0205(const OpcoesGeracao& o);

// One audit row as the history step reads it.
struct AuditoriaProduto0205 {
    DataHora DT_CAD_AUDIT;
    std::optional<std::string> DS_PROD_ANT;
};

// The 0205 line: the earlier description cleaned (RemoveCaracteresEspeciais) and trimmed, the audit
// date as both DT_INI and DT_FIM, COD_ANT_ITEM empty.
Registro Registro0205(std::string_view dsProdAnt, const DataHora& data);

// The audit row that gives the item's 0205 line, or nullopt: with one row, that row when its
// description (cut to 100 and trimmed) differs from the item's; with two or more, the second row.
// Rows whose cleaned earlier description is empty are not counted.
std::optional<AuditoriaProduto0205> Escolhe0205(const std::vector<AuditoriaProduto0205>& linhas,
                                                const std::optional<std::string>& dsProdItem);

// The audit rows of Sql0205 by product. They are read before the item list: while the list's reader
// is open its connection takes no other statement.
using HistoricoDescricoes0205 = std::map<long long, std::vector<AuditoriaProduto0205>>;
HistoricoDescricoes0205 LeHistorico0205(const OpcoesGeracao& o);

// Description history step: writes at most one 0205 line from the item's audit rows.
void GeraReg_Sped_0205_Alteracao_Item(ContextoGeracao& g, const HistoricoDescricoes0205& historico,
                                      const ItemProduto0200& item);

// Unit conversion step: a 0220 line for the row's unit when it is not NULL, not "UN" and not yet
// written for the item (in the form 0190 declares); `unidadesItem` holds the units written for the
// current item and is emptied by the caller at each new item. The entry lines write the staging unit
// whatever ENTRADAS_SPED_FISCAL_DADOS_DANFE says, so the step runs with it off too.
// Factor 1: with the invoice's own units the system keeps no other factor; without them the staging
// unit is the stock's own, which 0200 names "UN". COD_BARRA (empty) only in the layouts that have it.
void GeraReg_Sped_0220_Fator_Conversao(ContextoGeracao& g, const std::optional<std::string>& UN_MED,
                                       std::vector<std::string>& unidadesItem);

// Whether 0190 declares "01": the unit the output, coupon, bill and Rio Grande do Sul item lines write,
// one stock unit.
bool Unidade01Declarada(const ContextoGeracao& g);
// The conversion of "01" (factor 1) for an item, when the file declares that unit: any of the lines
// that write it may name the item, and the official validator wants a 0220 for a unit other than
// UNID_INV.
void GeraReg_Sped_0220_Unidade01(ContextoGeracao& g, std::vector<std::string>& unidadesItem);

// Correlation step: the item as its own atomic item, quantity 1 (the caller writes it only in the
// layouts that have 0221).
void GeraReg_Sped_0221_Item_Atomico(ContextoGeracao& g, long long CD_PROD);

} // namespace ambrel::fiscal
