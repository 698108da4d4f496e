// What the finance engines share: the form under which their settings are registered, the refusal
// they raise, the SQL text of their values, the reads that must never read a failure as "no rows",
// and the insert of one row from (column, value) pairs through the generic insert.
//
// The engines run inside their caller's transaction on the shared connection and begin nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/data_hora.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"

namespace ambrel {

// The main window's form name, under which the engines' settings are registered.
inline constexpr const char* kFormSettingsFinanceiro = "MDI_MENU";
inline constexpr const char* kOrigemErroGravacao = "Erro gravação";

// Puts the text in gMsgErro and raises error 9999 with it as the description.
[[noreturn]] void RecusaFinanceira(const std::string& mensagem,
                                   const std::string& origem = kOrigemErroGravacao);

// Today by the database server's clock (FormataDataSql's date), without a time.
DataHora HojeServidor();
// The current company as SQL text.
std::string EmpSql();
// An integer as SQL text.
std::string Sql(long long v);
// "CD_EMP = <company>", qualified by the table when one is given.
std::string CondicaoEmpresa(const char* tabela = nullptr);
// The condition of one settlement (or receipt) CD_DP_LANC of a title of the branch.
std::string CondicaoLancamentoTitulo(const char* colunaTitulo, long long filial, long long titulo,
                                     long long lanc);
// An integer cell of a record set's current row; an unset cell is 0.
long long InteiroDe(const db::Recordset& rs, const char* nome);
// A number in invariant form (point as decimal mark, no grouping), from the exact decimal.
std::string NumeroSql(const Decimal& v);
// A cell of a matrix as a number; an unset cell is 0.
Decimal DecimalCelula(const db::Campo& c);
long long InteiroCelula(const db::Campo& c);
// A date cell as a date literal; an unset cell gives "" (the generic insert leaves the column out).
std::string DataCelulaSql(const db::Campo& c);

// "Select [top 1] campos From tabela [Where condicao] [Order By ordem]": a failure is raised.
db::Recordset SelecionaFinanceiro(const std::string& tabela, const std::string& campos,
                                  const std::string& condicao = "", const std::string& ordem = "",
                                  bool top1 = false);

using ParesCampos = std::vector<std::pair<std::string, std::string>>;
// The generic insert of one row (through gNomesCampos and gValoresCampos, upper-cased).
bool IncluiPares(const std::string& tabela, const ParesCampos& pares);
// The generic update of the rows meeting the condition.
bool AtualizaPares(const std::string& tabela, const ParesCampos& pares, const std::string& condicao);
// The same, telling how many rows it changed.
bool AtualizaPares(const std::string& tabela, const ParesCampos& pares, const std::string& condicao,
                   long long& afetadas);

} // namespace ambrel
