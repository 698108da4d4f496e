// The test of a date column that is NULL or no date, as the connected engine can answer it: on SQL
// Server a column its catalog declares with a date type holds nothing else, read once per run.
#pragma once

#include <set>
#include <string>

namespace ambrel::fiscal {

// The test that `coluna` of `fonte` (a table or view; the column as the statement names it, with the
// table's alias if it has one) is NULL or no date. On SQL Server a column of a table that the server's
// catalog declares with a date type holds a date or NULL and nothing else: IS NULL alone, which an
// index of the column can seek. Any other column (of a view, of a temporary table, a column of text)
// keeps ISDATE, and so does every column on the embedded engine, which keeps whatever it is given, and
// every column outside a run.
std::string SemDataSql(const std::string& fonte, const std::string& coluna);

// A run of the generation: while one lives, the server's catalog of date columns is read at the first
// test that needs it and kept to the run's end.
class ExecucaoDatasServidor {
  public:
    ExecucaoDatasServidor();
    // The catalog's answer given ("TABLE.COLUMN" in capitals) instead of read.
    explicit ExecucaoDatasServidor(std::set<std::string> colunasData);
    ~ExecucaoDatasServidor();
    ExecucaoDatasServidor(const ExecucaoDatasServidor&) = delete;
    ExecucaoDatasServidor& operator=(const ExecucaoDatasServidor&) = delete;
};

} // namespace ambrel::fiscal
