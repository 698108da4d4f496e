/*
 * Maps Windows-style paths onto directories below a root and checks where that root and its system
 * directories lie. A RaizTemporaria comes first in each test, because the functions under test
 * take no root argument and the expected paths depend on it.
 */
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {

TEST(Caminhos, MapeiaCaminhosDeDisco)
{
    teste::RaizTemporaria raiz;
    const std::string r = raiz.caminho().string();
    struct Caso {
        const char* windows;
        std::string esperado;
    };
    // The drive letter becomes an upper-case directory; doubled separators and "." segments
    // vanish, so d:\A\\B\.\c.txt ends in /D/A/B/c.txt.
    const Caso casos[] = {
        {"C:\\SPED_FISCAL\\", r + "/C/SPED_FISCAL/"},
        {"c:\\LIVRO_FISCAL", r + "/C/LIVRO_FISCAL"},
        {"C:/GIA/arq.prf", r + "/C/GIA/arq.prf"},
        {"d:\\A\\\\B\\.\\c.txt", r + "/D/A/B/c.txt"},
        {"C:\\", r + "/C/"},
        {"C:\\LogDIFAL.txt", r + "/C/LogDIFAL.txt"},
        {"C:\\a..b\\...", r + "/C/a..b/..."},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MapeiaCaminhoWindows(c.windows).string(), c.esperado) << c.windows;

    // C:\SPED\.. is refused although it would resolve to the drive's own directory.
    for (const char* recusado : {"", "C:", "C:SPED", "SPED\\X", "\\\\servidor\\pasta", "/etc/passwd", "1:\\X",
                                 "C:\\..\\..\\etc", "C:\\SPED\\..", "C:/a/../../b"})
        EXPECT_THROW(MapeiaCaminhoWindows(recusado), ErroSistema) << recusado;
}

TEST(Caminhos, PastasDoSistema)
{
    teste::RaizTemporaria raiz;
    EXPECT_EQ(RaizAmbrel(), raiz.caminho());
    const std::string windows = RetornaDiretorioWindows();
    EXPECT_EQ(windows, (raiz.caminho() / "windows").string());
    EXPECT_TRUE(std::filesystem::is_directory(windows));
    EXPECT_EQ(DiretorioPrograma(), raiz.caminho() / "program");
}

TEST(Caminhos, SemAmbrelRootUsaAPastaPessoal)
{
    teste::RaizTemporaria vazia(std::string{});
    const char* home = std::getenv("HOME");
    // Building a path from a null pointer is undefined, so the test stops here without HOME.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(RaizAmbrel(), std::filesystem::absolute(std::filesystem::path(home) / ".ambrel"));
}

} // namespace
