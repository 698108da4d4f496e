// The embedded demo database: a small store chain built from db/demo/ (in the order of its ORDER
// file) under the root folder, with a VEMO2.INI that points at it. The program prepares it only when
// started with its demo switch (a workstation that has lost its VEMO2.INI gets the parameters screen,
// never the demo company); the test driver `gerar` prepares it when no database is named.
#pragma once

#include <filesystem>
#include <vector>

namespace ambrel {

// The demo data scripts in the order of db/demo/ORDER (blank lines and "#" comments skipped).
std::vector<std::filesystem::path> ScriptsDemo();

// Builds <root>/dados/demo.db when it is missing, and writes VEMO2.INI with an SQLITE profile on it
// when there is no VEMO2.INI. An existing VEMO2.INI (a configured installation) is never replaced.
void PreparaBancoDemo();

// The program's demo switch.
inline constexpr const char* kOpcaoDemo = "--demo";
// What a window's caption adds while the demo database is open.
inline constexpr const char* kCaptionDemo = " - DEMONSTRAÇÃO";

// True when the shared connection is open on the demo database of the root folder.
bool BancoDemoAberto();

} // namespace ambrel
