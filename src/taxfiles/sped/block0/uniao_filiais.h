// The statements of the tax files that list branches over a table that grows with the history (sales,
// coupon headers, entries, outputs and their items, DAR items, reductions Z), written once for every
// length of the list.
//
// The embedded engine keeps no statistics: with two or more branches in `CD_FILIAL IN (...)` it prefers
// the table's key (CD_EMP, CD_FILIAL, ...) to the period's date index and walks every row the branches
// ever had. There such a statement is sent as one part a branch, each part the statement of that branch
// alone (which seeks its period), joined by UNION ALL, with the same rows, order and first row. A server,
// and a list of one branch, get the one statement as it is written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ambrel::fiscal {

// How the statement takes its rows: the words after its SELECT, its order, and, for a statement that
// sums or groups the branches' rows together, how the parts' rows are taken again over the union.
// Written by its setters: FormaFiliais().primeiras(1).ordenada("CD_FILIAL, CD_VD").
struct FormaFiliais {
    bool distinta = false;    // SELECT DISTINCT: the union is taken DISTINCT again
    int topo = 0;             // SELECT TOP n: the first n rows of the union, in `ordem`; 0, every row
    std::string ordem;        // the statement's ORDER BY, without the words; "" none
    std::string ordemUniao;   // the same order by the parts' column names, where `ordem` names them
                              // through a table ("V.CD_FILIAL"); "" is `ordem`
    std::string colunasUniao; // the columns taken over the union ("CD_CX, SUM(N) AS N"); "" is "*"
    std::string agrupaUniao;  // GROUP BY over the union, without the words; "" none

    FormaFiliais& distintas()
    {
        distinta = true;
        return *this;
    }
    FormaFiliais& primeiras(int n)
    {
        topo = n;
        return *this;
    }
    FormaFiliais& ordenada(std::string o, std::string naUniao = {})
    {
        ordem = std::move(o);
        ordemUniao = std::move(naUniao);
        return *this;
    }
    // a statement that sums over the branches: each part sums its branch, the union sums the parts
    FormaFiliais& somada(std::string colunas, std::string agrupa = {})
    {
        colunasUniao = std::move(colunas);
        agrupaUniao = std::move(agrupa);
        return *this;
    }
};

// "SELECT [DISTINCT ][TOP n ]" + corpo(filiais) + [" ORDER BY " + ordem]: `corpo` writes the statement
// after its SELECT word and before its ORDER BY for a branch list as it goes between the parentheses of
// CD_FILIAL IN (...) (`filiais` itself, or one branch's code). On the embedded engine, with two or more
// branches: "SELECT [DISTINCT ][TOP n ]<colunasUniao or *> FROM (SELECT [DISTINCT ]corpo(f1) UNION ALL
// SELECT [DISTINCT ]corpo(f2) ...) FILIAIS[ GROUP BY agrupaUniao][ ORDER BY ordemUniao]", in the list's
// order; without DISTINCT, TOP, order or grouping, the parts' union alone. A list that is not branch
// codes raises ErroSistema as FiliaisSql does.
//
//   UniaoFiliaisSql("1,2", [](const std::string& f) {
//       return "CD_FILIAL, CD_VD FROM PDV_VD WHERE CD_EMP = 1 AND CD_FILIAL IN (" + f + ") AND " + mes;
//   }, FormaFiliais().primeiras(1).ordenada("CD_FILIAL, CD_VD"));
std::string UniaoFiliaisSql(std::string_view filiais,
                            const std::function<std::string(const std::string&)>& corpo,
                            const FormaFiliais& forma = {});

// Whether UniaoFiliaisSql sends `filiais` in parts (the embedded engine, two or more branches).
bool FiliaisEmPartes(std::string_view filiais);

} // namespace ambrel::fiscal
