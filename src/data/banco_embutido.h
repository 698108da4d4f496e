// The embedded database of the suite: a SQLite file built from the schema scripts in db/schema (run
// in the order their ORDER file gives) plus any further scripts (demo data, test fixtures).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ambrel {

// The folder of the suite's database scripts (db/ of the installation).
std::filesystem::path PastaScriptsBanco();

// Builds (replacing) `arquivo` from the schema scripts, then each file of `extras` (full paths).
void CriaBancoEmbutido(const std::filesystem::path& arquivo,
                       const std::vector<std::filesystem::path>& extras = {});

} // namespace ambrel
