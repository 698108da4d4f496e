// Translation of the suite's SQL (SQL Server's dialect, T-SQL) for the embedded SQLite engine.
//
// A T-SQL batch becomes a list of instructions that the SQLite engine runs in order: plain SQLite
// statements, and calls of the stored procedures that the embedded database keeps as SQL bodies
// (a bare EXEC, or INSERT INTO ... EXEC whose rows go into a table). Temporary tables "#x" keep
// their name, quoted, in SQLite's temp schema. A construct the translator does not know raises
// ErroTraducao naming it; it never guesses.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::db {

class ErroTraducao : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct InstrucaoSql {
    enum class Tipo {
        Sql,        // `sql` is one SQLite statement
        Exec,       // run procedure `procedimento` with `argumentos`; its last result set is the result
        InsertExec, // run the procedure and insert its rows into `destino`
    };
    Tipo tipo = Tipo::Sql;
    std::string sql;
    std::string procedimento;            // upper case, without owner prefix
    std::vector<std::string> argumentos; // each a SQLite literal or expression text: 'abc', 12, NULL
    std::string destino;                 // table (SQLite name, quoted when temporary) and optional "(cols)"
};

// Translates one T-SQL batch (one or more statements separated by ';' or by statement keywords).
std::vector<InstrucaoSql> TraduzTsql(std::string_view tsql);

} // namespace ambrel::db
