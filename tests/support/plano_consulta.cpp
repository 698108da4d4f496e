// Test support: the embedded engine's plan of a statement.
#include "support/plano_consulta.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <set>

#include "data/conexao.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/tsql.h"

namespace ambrel::teste {

// Gathers query plans from the SQLite engine behind gConexao, for statements given as text or for
// those it starts while a callback runs. planoConsulta translates its input and hands each
// resulting statement to planoExecutado; instrucoesExecutadas and planosExecutados share
// comRastro, which sets a trace around the callback and passes it the collector as a raw pointer.
// With another kind of engine the result is empty.
std::vector<std::string> planoExecutado(const std::string& sql)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    EXPECT_NE(motor, nullptr);
    std::vector<std::string> passos;
    // EXPECT_NE records the failure but does not stop the function, so null must still be turned
    // away.
    if (!motor) return passos;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(motor->handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(motor->handle());
    // A failed prepare leaves st null and skips the loop; column 3 holds the step's description.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        passos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return passos;
}

std::vector<std::string> planoConsulta(const std::string& tsql)
{
    std::vector<std::string> passos;
    for (const db::InstrucaoSql& i : db::TraduzTsql(tsql)) {
        const std::vector<std::string> p = planoExecutado(i.sql);
        passos.insert(passos.end(), p.begin(), p.end());
    }
    return passos;
}

namespace {

using Rastro = int (*)(unsigned, void*, void*, void*);

// Runs `f` with `rastro` called on each statement the shared connection's embedded engine starts.
void comRastro(const std::function<void()>& f, Rastro rastro, void* dados)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    EXPECT_NE(motor, nullptr);
    if (!motor) return;
    // A connection has a single trace callback, so this replaces one set earlier, and calls of
    // comRastro must not be nested.
    sqlite3_trace_v2(motor->handle(), SQLITE_TRACE_STMT, rastro, dados);
    try {
        f();
    } catch (...) {
        // Removed on a throw too, because dados points to a local variable of the caller that is
        // about to go away.
        sqlite3_trace_v2(motor->handle(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(motor->handle(), 0, nullptr, nullptr);
}

// What the trace callback needs, reached through its void pointer; escolhe is borrowed from the
// caller and must outlive the run.
struct Planos {
    sqlite3* handle;
    const std::function<bool(const std::string&)>* escolhe;
    std::vector<PlanoExecutado> planos;
    std::set<std::string> vistos;
};

} // namespace

std::vector<std::string> instrucoesExecutadas(const std::function<void()>& f)
{
    std::vector<std::string> enviadas;
    comRastro(
        f,
        [](unsigned, void* destino, void* st, void*) {
            if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st)))
                static_cast<std::vector<std::string>*>(destino)->push_back(sql);
            return 0;
        },
        &enviadas);
    return enviadas;
}

std::vector<PlanoExecutado> planosExecutados(const std::function<void()>& f,
                                             const std::function<bool(const std::string&)>& escolhe)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    if (!motor) return {};
    Planos p{motor->handle(), &escolhe, {}, {}};
    // planned as it starts: a temporary table it reads may be gone by the end of `f`
    comRastro(
        f,
        [](unsigned, void* dados, void* st, void*) {
            auto* planos = static_cast<Planos*>(dados);
            const char* texto = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
            if (!texto) return 0;
            const std::string sql = texto;
            // Plans of plans are left out and a text already taken is not planned again. A text
            // that escolhe refuses is not remembered, so it is asked about each time it runs.
            if (sql.rfind("EXPLAIN", 0) == 0 || planos->vistos.count(sql) || !(*planos->escolhe)(sql))
                return 0;
            planos->vistos.insert(sql);
            PlanoExecutado plano{sql, {}};
            sqlite3_stmt* explica = nullptr;
            // A statement that cannot be planned stays in the list, with the engine's message as
            // its only step.
            if (sqlite3_prepare_v2(planos->handle, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explica,
                                   nullptr) == SQLITE_OK)
                while (sqlite3_step(explica) == SQLITE_ROW)
                    plano.passos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(explica, 3)));
            else
                plano.passos.push_back(std::string("NOT PLANNED: ") + sqlite3_errmsg(planos->handle));
            sqlite3_finalize(explica);
            planos->planos.push_back(std::move(plano));
            return 0;
        },
        &p);
    return p.planos;
}

} // namespace ambrel::teste
