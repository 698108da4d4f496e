// A small in-memory SQLite database for the translation tests: opened with the engine's collation
// and functions, it runs translated statements and returns rows as text ("a|b|NULL").
#pragma once

#include "platform/db/sqlite_funcoes.h"
#include "platform/db/tsql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ambrel::db::teste {

class BancoTeste {
  public:
    BancoTeste()
    {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK || RegistraFuncoesSqlite(db_) != SQLITE_OK)
            throw std::runtime_error("não abriu o banco de teste");
    }
    ~BancoTeste() { sqlite3_close(db_); }
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    sqlite3* db() const { return db_; }

    // Runs one SQLite statement; returns its rows, each as "col1|col2|...". Throws on error.
    std::vector<std::string> sqlite(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " em: " + sql);
        std::vector<std::string> linhas;
        colunas_ = sqlite3_column_count(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string l;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c) l += '|';
                auto t = sqlite3_column_text(st, c);
                l += t ? reinterpret_cast<const char*>(t) : "NULL";
            }
            linhas.push_back(l);
        }
        std::string erro = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        if (!erro.empty()) throw std::runtime_error(erro + " em: " + sql);
        return linhas;
    }

    // Translates a T-SQL batch and runs its statements; the rows of the last statement that has
    // columns. A procedure call in the batch is not this layer's: the test fails.
    std::vector<std::string> tsql(const std::string& lote)
    {
        std::vector<std::string> ultimo;
        for (const auto& i : TraduzTsql(lote)) {
            if (i.tipo != InstrucaoSql::Tipo::Sql) {
                ADD_FAILURE() << "procedimento no lote: " << i.procedimento;
                continue;
            }
            auto linhas = sqlite(i.sql);
            if (colunas_ > 0) ultimo = linhas;
        }
        return ultimo;
    }

  private:
    sqlite3* db_ = nullptr;
    int colunas_ = 0;
};

} // namespace ambrel::db::teste
