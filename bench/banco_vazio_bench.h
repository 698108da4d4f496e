// An empty embedded database of the program's schema, made the program's database (AMBREL_ROOT on a
// folder of its own under the system's temporary folder, with its VEMO2.INI), for the benchmarks that
// fill it with their own rows. The caller removes the folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/banco_embutido.h"
#include "platform/ini.h"

namespace ambrel::bench {

// The folder made, named after `nome` and the process; the database is its "vendas.db".
inline std::filesystem::path CriaBancoVazio(const std::string& nome)
{
    const std::filesystem::path raiz =
        std::filesystem::temp_directory_path() / (nome + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(raiz / "windows");
    ::setenv("AMBREL_ROOT", raiz.c_str(), 1);
    const std::filesystem::path arquivo = raiz / "vendas.db";
    CriaBancoEmbutido(arquivo);
    const std::string ini = (raiz / "windows" / "VEMO2.INI").string();
    GravaIni("Banco de Dados", "Nome", "SQLITE", ini);
    GravaIni("Banco de Dados", "Servidor", "local", ini);
    GravaIni("Banco de Dados", "Arquivo Dados", arquivo.string(), ini);
    return raiz;
}

} // namespace ambrel::bench
