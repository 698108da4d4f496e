// The embedded demo database: a small store chain built from db/demo/ (in the order of its ORDER
// file) under the root folder, with a VEMO2.INI that points at it. The program and the test driver
// `gerar` prepare it the same way before they connect.
#pragma once

#include <filesystem>
#include <vector>

namespace ambrel {

// The demo data scripts in the order of db/demo/ORDER (blank lines and "#" comments skipped).
std::vector<std::filesystem::path> ScriptsDemo();

// Builds <root>/dados/demo.db when it is missing, and writes VEMO2.INI with an SQLITE profile on it
// when there is no VEMO2.INI. An existing VEMO2.INI (a configured installation) is never replaced.
void PreparaBancoDemo();

} // namespace ambrel
