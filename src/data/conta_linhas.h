// The row count of a generation query ahead of its forward-only read, for the progress bars that go
// from 0 to the row count while a writer walks its rows.
#pragma once

#include "platform/db/contagem_sql.h"
#include "platform/db/leitor.h"

#include <string>

namespace ambrel {

// The number of rows `sql` returns, for the bar's maximum: one COUNT over the statement as a derived
// table, its final ORDER BY left out (a derived table may not hold one). `aberto` is the statement's
// reader, already open: a derived table wants every column named, once, so a statement whose columns
// (as the reader names them) are not all distinct plain names is not counted and -1 comes back (the
// bar's busy form) rather than a statement the server refuses. A failing count stops the caller as
// AbreConsulta's does.
long ContaLinhas(const std::string& sql, const db::Leitor& aberto);

// The row count of `rs`, the reader of `sql` itself: the count the reader came with (AbreLeitorContado
// on an engine that gives one), else ContaLinhas.
long TotalLinhas(const std::string& sql, const db::Leitor& rs);

using db::SemOrdenacaoSql;

} // namespace ambrel
