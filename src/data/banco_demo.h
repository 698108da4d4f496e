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

// Builds <root>/dados/demo.db when it is missing, and writes the demo profile into VEMO2.INI when the
// file is missing or its "Nome", "Servidor" or (for SQLITE) "Arquivo Dados" is empty, as a start cut
// short leaves it: in one write, "Nome" SQLITE, "Servidor" local, "Arquivo Dados" the demo
// database relative to the Windows folder, "Ambiente" DEMO, and the credentials, "Conexao",
// "Autentica Windows" and "Security" emptied (a profile a failed start left scrambled must not stay
// marked so); the file's other keys and sections are kept. Raises ErroSistema when the database
// cannot be built or the profile cannot be written (an INI that cannot be read is never written).
// A profile that names another database, or another type's server, is a configured installation:
// never replaced.
void PreparaBancoDemo();

// The program's demo switch.
inline constexpr const char* kOpcaoDemo = "--demo";
// What a window's caption adds while the demo database is open.
inline constexpr const char* kCaptionDemo = " - DEMONSTRAÇÃO";

// True when the shared connection is open on the demo database of the root folder.
bool BancoDemoAberto();

} // namespace ambrel
