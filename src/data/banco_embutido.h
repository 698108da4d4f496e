// The embedded database of the suite: a SQLite file built from the schema scripts in db/schema (run
// in the order their ORDER file gives) plus any further scripts (demo data, test fixtures).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ambrel::db {
class Conexao;
}

namespace ambrel {

// The folder of the suite's database scripts (db/ of the installation).
std::filesystem::path PastaScriptsBanco();

// Builds (replacing) `arquivo` from the schema scripts, then each file of `extras` (full paths).
void CriaBancoEmbutido(const std::filesystem::path& arquivo,
                       const std::vector<std::filesystem::path>& extras = {});

// The schema script of the indexes by branch and period date (db/schema/INDICES_PERIODO.sql).
std::filesystem::path ScriptIndicesPeriodo();
// The schema script of the indexes (and the view) by which the screens' look-ups, the search lists, the
// sales cube and the GIA seek their rows (db/schema/INDICES_CONSULTAS.sql).
std::filesystem::path ScriptIndicesConsultas();

// Brings `con`, an embedded database just opened, up to the two scripts above, one statement at a
// time: creates the indexes it lacks (a database made before them), drops the one they replace, and
// replaces a view of the scripts that the database holds with another definition. A statement whose
// table the database does not have is passed over, and so is one the database cannot take now (a
// read-only file, another program holding it for a few seconds): the database works as before, only
// slower.
void CompletaIndicesBancoEmbutido(db::Conexao& con);

} // namespace ambrel
