// The README's run and test commands, played in a copy of the scripts folder with stand-ins for the
// machine set-up, cmake, ctest and the program: which build each command asks for.
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace ambrel;

namespace {

// A repository copy holding the real run, test and build scripts; set-up, cmake, ctest and the
// program only note their arguments in chamadas.txt.
class Comandos : public ::testing::Test {
  protected:
    Comandos()
    {
        const fs::path origem = fs::path(AMBREL_TEST_DIR).parent_path() / "scripts";
        fs::create_directories(pasta / "scripts");
        for (const char* s : {"run.sh", "test.sh", "build.sh", "test-sanitizer.sh"})
            fs::copy_file(origem / s, pasta.caminho() / "scripts" / s);
        fs::create_directories(pasta / "bin");
        fs::create_directories(pasta.caminho() / "build/src/app");
        fs::create_directories(pasta.caminho() / "build-asan");
        const std::string nota = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" +
                                 (pasta / "chamadas.txt").string() + "\"\n";
        for (const fs::path& p : {pasta.caminho() / "scripts/setup.sh", pasta.caminho() / "bin/cmake",
                                  pasta.caminho() / "bin/ctest", pasta.caminho() / "build/src/app/ambrel-sped"}) {
            teste::gravaBytes(p, nota);
            fs::permissions(p, fs::perms::owner_all);
        }
        for (const char* s : {"run.sh", "test.sh", "build.sh", "test-sanitizer.sh"})
            fs::permissions(pasta.caminho() / "scripts" / s, fs::perms::owner_all);
    }

    // Runs one command of the copy and returns the calls it made, one per line.
    std::string executa(const std::string& script)
    {
        const std::string cmd = "PATH=\"" + (pasta / "bin").string() + ":$PATH\" bash \"" +
                                (pasta.caminho() / "scripts" / script).string() + "\" >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << script;
        return teste::leBytes(pasta / "chamadas.txt");
    }

    teste::PastaTemporaria pasta;
};

} // namespace

TEST_F(Comandos, RunBuildsOnlyTheProgramAndTestBuildsEverything)
{
    // the build line of each command: "cmake --build <root>/build -j <n>[ --target ...]"
    auto construcao = [](const std::string& chamadas) {
        const auto inicio = chamadas.find("cmake --build ");
        if (inicio == std::string::npos) return std::string();
        return chamadas.substr(inicio, chamadas.find('\n', inicio) - inicio);
    };
    const std::string run = executa("run.sh");
    EXPECT_EQ(run.rfind("setup.sh", 0), 0u) << run;
    EXPECT_TRUE(construcao(run).ends_with(" --target ambrel-sped")) << run;
    EXPECT_TRUE(run.ends_with("\nambrel-sped --demo\n")) << run;

    fs::remove(pasta / "chamadas.txt");
    const std::string test = executa("test.sh");
    EXPECT_FALSE(construcao(test).empty()) << test;
    EXPECT_EQ(construcao(test).find("--target"), std::string::npos) << test;
    EXPECT_NE(test.find("\nctest --output-on-failure"), std::string::npos) << test;
    // then the platform, kernel and payables tests alone under the sanitizers
    EXPECT_NE(test.find("-DAMBREL_SANITIZE=ON"), std::string::npos) << test;
    EXPECT_NE(test.find("--target ambrel_tests_nucleo\nctest --output-on-failure"), std::string::npos)
        << test;
    EXPECT_TRUE(test.ends_with(" -R ^nucleo/\n")) << test;
}

// AMBREL_JOBS limits the build's parallel jobs (and the tests'), for a machine with little memory.
TEST_F(Comandos, TheBuildsParallelJobsCanBeLimited)
{
    ::setenv("AMBREL_JOBS", "2", 1);
    const std::string test = executa("test.sh");
    ::unsetenv("AMBREL_JOBS");
    for (const char* parte : {"cmake --build ", "ctest --output-on-failure"}) {
        std::size_t i = test.find(parte);
        ASSERT_NE(i, std::string::npos) << test;
        for (; i != std::string::npos; i = test.find(parte, i + 1)) {
            const std::string linha = test.substr(i, test.find('\n', i) - i);
            EXPECT_NE(linha.find(" -j 2"), std::string::npos) << linha;
        }
    }
}
