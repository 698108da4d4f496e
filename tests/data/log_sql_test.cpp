#include "data/globais.h"
#include "data/log_sql.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"

#include <ctime>
#include <gtest/gtest.h>

using namespace ambrel;

namespace {
std::string hoje()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d%m%Y", &tm);
    return buf;
}
} // namespace

TEST(GravaLog, SwitchEntryFormAndMaskedPasswords)
{
    teste::RaizTemporaria raiz;
    gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
    const auto arquivo = ArquivoLog(hoje());

    for (const char* desligado : {"", "0", "abc", "0.4"}) {
        GravaIni("Outros Parametros", "Gerar Log Consulta", desligado, gCaminhoIni);
        GravaLog("SELECT 1");
        EXPECT_FALSE(std::filesystem::exists(arquivo)) << desligado;
    }
    GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
    GravaLog("SELECT Não\r\nFROM X");
    GravaLog("UPDATE GLB_USU SET SENHA = 'a''b', NM_USU='X' WHERE SENHA='c'");
    std::string bytes = teste::leBytes(arquivo);
    std::string traco(100, '-');
    ASSERT_EQ(bytes.rfind(traco + "\r\n", 0), 0u);
    EXPECT_NE(bytes.find(" - SELECT N\xE3o\r\nFROM X\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("SET SENHA = '***', NM_USU='X' WHERE SENHA='***'\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("a''b"), std::string::npos);
    // "yyyy-mm-dd hh:mm:ss - " after the dashes
    EXPECT_EQ(bytes[102 + 4], '-');
    EXPECT_EQ(bytes.substr(102 + 19, 3), " - ");
    gCaminhoIni.clear();
}

TEST(GravaLog, FailureShowsBoxAndGoesOn)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
    GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
    teste::gravaBytes(DiretorioPrograma(), "not a folder"); // the Logs folder cannot be made
    GravaLog("SELECT 1");
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto.rfind("Erro ao registrar o log do Sistema.\r\nErro : ", 0), 0u);
    gCaminhoIni.clear();
}
