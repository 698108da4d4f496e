// ambrel-screenshots writes a sample VEMO2.INI and the demo database under the root folder: without
// AMBREL_ROOT it would write them over the user's own ~/.ambrel, so it refuses to run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/pasta_temporaria.h"

namespace fs = std::filesystem;

namespace {

// Runs the screenshots tool through a shell with a temporary HOME that already holds a SQL Server
// profile, once with AMBREL_ROOT unset and once with it empty. Each run must exit with a nonzero
// status, name the variable in its output, and leave the profile byte for byte, with neither the
// photo folder nor a data folder created.
TEST(Screenshots, WithoutARootFolderTheToolRefusesAndTheUsersIniStays)
{
    ambrel::teste::PastaTemporaria casa;
    const fs::path ini = casa / ".ambrel/windows/VEMO2.INI";
    fs::create_directories(ini.parent_path());
    const std::string perfil =
        "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=srv01\r\nArquivo Dados=LOJA\r\n";
    ambrel::teste::gravaBytes(ini, perfil);
    for (const char* raiz : {"env -u AMBREL_ROOT", "env AMBREL_ROOT="}) {
        SCOPED_TRACE(raiz);
        // HOME points into the temporary folder, so a run that did not refuse would write there;
        // 2>&1 brings an error message into the captured text.
        const std::string comando = std::string(raiz) + " HOME='" + casa.caminho().string() +
                                    "' QT_QPA_PLATFORM=offscreen '" AMBREL_SCREENSHOTS "' '" +
                                    (casa / "fotos").string() + "' 2>&1";
        std::string saida;
        FILE* p = ::popen(comando.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::array<char, 4096> bloco;
        // Reads to end of file before pclose, so the tool cannot block on a full pipe.
        for (size_t n; (n = std::fread(bloco.data(), 1, bloco.size(), p)) > 0;)
            saida.append(bloco.data(), n);
        const int estado = ::pclose(p);
        ASSERT_TRUE(WIFEXITED(estado));
        EXPECT_NE(WEXITSTATUS(estado), 0);
        EXPECT_NE(saida.find("AMBREL_ROOT"), std::string::npos) << saida;
        EXPECT_EQ(ambrel::teste::leBytes(ini), perfil);
        EXPECT_FALSE(fs::exists(casa / "fotos"));
        EXPECT_FALSE(fs::exists(casa / ".ambrel/dados"));
    }
}

} // namespace
