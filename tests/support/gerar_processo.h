// Test support: the test driver `gerar` run as a process (build/tests/gerar), with what it prints, and
// the small helpers of the tests that run it on a root and edit its database between runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ambrel::teste {

struct Saida {
    int codigo = -1;
    std::string texto; // stdout and stderr together
};

// Runs gerar with the arguments and waits for it.
Saida gerar(const std::vector<std::string>& argumentos);

bool contem(const std::string& texto, const std::string& parte);

// The files in a folder, by name.
std::vector<std::string> arquivos(const std::filesystem::path& pasta);

// The files of a folder but the lists of warnings published beside them, each of which must hold
// warnings only.
std::vector<std::string> publicados(const std::filesystem::path& pasta);

// Puts `original` back over `banco` and runs the statements on it (SQLite's own SQL, with the
// program's collation and functions); fails the test when they fail or change no row.
void alteraBanco(const std::filesystem::path& original, const std::filesystem::path& banco,
                 const std::string& sql);

// The name of the SPED file of March 2025 that a run writes for the group and branch (its export file's
// name when `exportacao`).
std::string nomeSped(const std::string& grupo, int16_t filial, bool exportacao = false);

} // namespace ambrel::teste
