// The root folder that stands in for the Windows disks and folders of the original program.
// Everything the program reads and writes outside the database lives under it:
//   $AMBREL_ROOT (when set and not empty), otherwise ~/.ambrel;
//   "C:\X\Y"                -> <root>/C/X/Y
//   the Windows folder      -> <root>/windows   (VEMO2.INI, LOMAR.INI, AMBREL.INI)
//   the program's folder    -> <root>/program   (its "Logs" folder)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ambrel {

// The root folder, absolute. Raises ErroSistema when neither AMBREL_ROOT nor HOME is set.
std::filesystem::path RaizAmbrel();

// Maps an absolute Windows drive path ("C:\X\Y", "c:/x/y", the drive letter in any case) under the
// root: <root>/C/X/Y. A trailing separator (a folder) is kept. Anything else (relative paths,
// "C:X", UNC paths, a ".." component) is refused with ErroSistema, so no path leaves the root.
std::filesystem::path MapeiaCaminhoWindows(std::string_view caminho);

// The Windows folder, <root>/windows, as text without a trailing separator; created when missing.
std::string RetornaDiretorioWindows();

// The program's folder, <root>/program, where its "Logs" folder lives.
std::filesystem::path DiretorioPrograma();

} // namespace ambrel
