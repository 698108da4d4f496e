// The row count of a statement as a statement of its own, for a walk that wants it before its first
// row (the progress bars of the generation).
#pragma once

#include <string>

namespace ambrel::db {

// The statement without its final ORDER BY clause (one outside parentheses and quotes).
std::string SemOrdenacaoSql(const std::string& sql);

// "SELECT COUNT(*) AS QTD_LINHAS FROM (<sql without its final ORDER BY>) CONTAGEM": a derived table
// may not hold an ORDER BY, and wants every column named, once.
std::string SqlContagem(const std::string& sql);

} // namespace ambrel::db
