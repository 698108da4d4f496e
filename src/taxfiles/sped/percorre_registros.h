// The walk of a writer's query whose rows grow with the month, with the window's status texts and
// progress bar as every such writer shows them:
//   "Registro: <nome> - Pesquisando...<sufixo>" while the query runs (forward-only reader, no
//   command time-out); no row: nothing more, the bar untouched; otherwise the bar restarts from 0 with
//   the query's row count as its maximum (the reader's own count, TotalLinhas),
//   "Registro: <nome> - Gerando...<sufixo>", `linha(rs)` for each row with one step of the bar, and
//   the bar back to 0 after the last row.
//
//     PercorreRegistros(g, "Produtos", Sql0200Produtos(...), [&](const db::Leitor& rs) { ... });
//     PercorreRegistros(g, "Participantes", sql, linha, " Filial  " + Filiais);   // the book's texts
//
// PercorreRegistrosComStatus is the same walk for a writer whose "Gerando" text differs from its
// "Pesquisando" one (`gerando` gives its suffix from the first row) or that leaves the bar at its last
// value.
//
// A failure of the query or of a step is raised (error 9999): it stops the file, never "no rows".
#pragma once

#include "data/conta_linhas.h"
#include "data/consultas.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <string>
#include <string_view>

namespace ambrel::fiscal {

template <class F, class G>
void PercorreRegistrosComStatus(ContextoGeracao& g, std::string_view nome, const std::string& sql, F linha,
                                std::string_view pesquisando, G gerando, bool zeraAoFim)
{
    const std::string registro = "Registro: " + std::string(nome);
    mostraStatus(g, registro + " - Pesquisando..." + std::string(pesquisando));
    db::Leitor rs = AbreLeitorContado(sql, true);
    if (rs.eof()) return;
    iniciaProgresso(g, TotalLinhas(sql, rs));
    mostraStatus(g, registro + " - Gerando..." + std::string(gerando(rs)));
    for (; !rs.eof(); rs.moveNext()) {
        linha(rs);
        avancaProgresso(g);
    }
    if (zeraAoFim) zeraProgresso(g);
}

template <class F>
void PercorreRegistros(ContextoGeracao& g, std::string_view nome, const std::string& sql, F linha,
                       std::string_view sufixo = {})
{
    PercorreRegistrosComStatus(
        g, nome, sql, linha, sufixo, [&](const db::Leitor&) { return std::string(sufixo); }, true);
}

} // namespace ambrel::fiscal
