// The GIA search: stages the period's CFOP totals per branch, UF, state registration and CNPJ in the
// temporary table #CFOP on the shared connection, and reads the interstate totals per CNPJ,
// destination UF and CFOP. The panel shows the staged rows; the writer reads #CFOP and the interstate
// totals (gera_arquivo_gia.h). Each query's text is a function of its own.
#pragma once

#include "platform/db/recordset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// What a search selects: company, branches and period ("dd/mm/yyyy" texts of MSK_DT3 and MSK_DT4).
// The writer builds its debit and credit table for the selection of the search that staged the data.
struct SelecaoGia {
    int16_t empresa = 1;
    std::vector<long long> filiais;
    std::string dataInicial;
    std::string dataFinal;
};

// "V.CD_EMP = 1 AND V.CD_FILIAL IN (3,7) AND DT_ENT BETWEEN ... AND ..." of a selection; the branch
// list is built from integers. ErroSistema 9999 for an empty branch list or a date that is not one.
std::string CondicaoGia(const SelecaoGia& s);

// A CFOP column read by its digits: the blanks around it and its point dropped, so that "5.929 ",
// "5929" and "5.929" are one code ("5929").
std::string CfopDigitosSql(const std::string& coluna);
// The same CFOP in its pointed form ("5.929") whatever its stored one: the form the staged rows carry.
std::string CfopPontuadoSql(const std::string& coluna);

std::string SqlCriaCfop();
std::string SqlInsereCfop(const SelecaoGia& s);
// The staged rows as the grid shows them.
std::string SqlCfopEstagiado();
// The interstate totals: rows whose destination UF is not the branch's.
std::string Monta_Sql_Gia_Interestaduais(const SelecaoGia& s);

struct ResultadoPesquisaGia {
    db::Recordset cfop;           // #CFOP by branch and CFOP
    db::Recordset interestaduais; // only read when cfop has rows
    std::string sqlInterestaduais;
};

// Empties (or creates) #CFOP, fills it for the selection and reads it back; when it holds rows, also
// reads the interstate totals. Runs without a command time-out. A failing statement raises
// ErroSistema; no statement runs for a selection without branches.
ResultadoPesquisaGia PesquisaGia(const SelecaoGia& s);

} // namespace ambrel::fiscal
