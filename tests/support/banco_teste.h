// Test support: a fresh embedded database with the suite's schema (db/schema, in the order of its
// ORDER file) and the rows of fixture scripts, open on a connection.
#pragma once

#include "platform/db/conexao.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ambrel::teste {

// Creates `arquivo` from the schema scripts, opens `con` on it and runs each fixture script (paths
// relative to tests/fixtures) as one batch.
// Whether this build's embedded engine translates T-SQL (ISNULL, the schema's collation); the
// database tests skip until it does.
bool traducaoTsqlDisponivel();

void criaBancoTeste(db::Conexao& con, const std::filesystem::path& arquivo,
                    const std::vector<std::string>& fixtures);

} // namespace ambrel::teste
