// Test support: the embedded engine's plan of a statement.
#include "support/plano_consulta.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "data/conexao.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/tsql.h"

namespace ambrel::teste {

std::vector<std::string> planoConsulta(const std::string& tsql)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    EXPECT_NE(motor, nullptr);
    std::vector<std::string> passos;
    if (!motor) return passos;
    for (const db::InstrucaoSql& i : db::TraduzTsql(tsql)) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(
            sqlite3_prepare_v2(motor->handle(), ("EXPLAIN QUERY PLAN " + i.sql).c_str(), -1, &st, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(motor->handle());
        while (st && sqlite3_step(st) == SQLITE_ROW)
            passos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }
    return passos;
}

} // namespace ambrel::teste
