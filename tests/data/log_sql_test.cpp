/*
 * Exercises the log of SQL statements against real files in a temporary program folder: when an
 * entry is written, how it is laid out, what happens when writing fails and which literals are
 * masked. Three tests point gCaminhoIni at an ini file that holds the switch, call GravaLog and
 * read the files back. The switch and the memory of a failure outlive a call, so these tests end
 * by clearing gCaminhoIni and calling ReiniciaLogSql. The masking is also checked alone, text in
 * and text out, and the last test logs through an open connection.
 */
#include "data/consultas.h"
#include "data/globais.h"
#include "data/log_sql.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

using namespace ambrel;

namespace {
// Gives the local day as ddmmyyyy, so 5 March 2025 is 05032025; eight digits and the terminator
// fit in the 16 bytes.
std::string hoje()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d%m%Y", &tm);
    return buf;
}

// The log files written so far, each named for the day of its lines, checked against the days the
// test ran on: a test that runs over midnight finds two, the day it started on first.
std::vector<std::filesystem::path> arquivosLog(const std::string& diaInicio)
{
    std::vector<std::filesystem::path> r;
    const auto pasta = DiretorioPrograma() / "Logs";
    // directory_iterator throws on a missing folder, so a folder not made yet has to be answered
    // here as no log at all.
    if (!std::filesystem::exists(pasta)) return r;
    for (const auto& f : std::filesystem::directory_iterator(pasta))
        r.push_back(f.path());
    const auto primeiro = ArquivoLog(diaInicio);
    // The comparison only pulls the starting day's file to the front. Sorting by the day's text
    // would not do: it begins with the day of the month, so 31012025 would come after 01022025.
    std::sort(r.begin(), r.end(),
              [&](const auto& a, const auto& b) { return a == primeiro && b != primeiro; });
    // Asked for after the folder was listed, so a file begun just after midnight is already
    // covered by this day.
    const auto ultimo = ArquivoLog(hoje());
    for (const auto& f : r) {
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this function returns the list.
        EXPECT_TRUE(f == primeiro || f == ultimo) << f;
    }
    return r;
}

// Joins the bytes of the files, starting day first, so a search works the same when the test ran
// over midnight.
std::string textoLog(const std::string& diaInicio)
{
    std::string r;
    for (const auto& f : arquivosLog(diaInicio))
        r += teste::leBytes(f);
    return r;
}
} // namespace

TEST(GravaLog, SwitchEntryFormAndMaskedPasswords)
{
    teste::RaizTemporaria raiz;
    gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
    const std::string dia = hoje();

    // Each of these leaves the log off: an empty value, zero, text that is no number, and the
    // fraction 0.4, which shows that being different from zero is not enough.
    for (const char* desligado : {"", "0", "abc", "0.4"}) {
        GravaIni("Outros Parametros", "Gerar Log Consulta", desligado, gCaminhoIni);
        ReleSwitchLog(); // as the connection does at each opening
        GravaLog("SELECT 1");
        EXPECT_TRUE(arquivosLog(dia).empty()) << desligado;
    }
    GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
    // The ini file already says 1 here, but ReleSwitchLog has not run since, so the value read
    // before, off, still rules.
    GravaLog("SELECT 1");
    EXPECT_TRUE(arquivosLog(dia).empty()) << "the switch is read once per opening";
    ReleSwitchLog();
    GravaLog("SELECT Não\r\nFROM X");
    GravaLog("UPDATE GLB_USU SET SENHA = 'a''b', NM_USU='X' WHERE SENHA='c'");
    ASSERT_FALSE(arquivosLog(dia).empty());
    std::string bytes = textoLog(dia);
    std::string traco(100, '-');
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. It
    // is an ASSERT because the fixed offsets below count from the end of this line of dashes.
    ASSERT_EQ(bytes.rfind(traco + "\r\n", 0), 0u);
    // The statement arrives as UTF-8 and is logged in Windows-1252, where the accented letter is
    // the single byte E3. Its own line break is kept, and the entry closes with one more.
    EXPECT_NE(bytes.find(" - SELECT N\xE3o\r\nFROM X\r\n"), std::string::npos);
    // The doubled quote belongs to its literal, so 'a''b' becomes one mask and not two. The user's
    // name is masked as well, because the statement names a password.
    EXPECT_NE(bytes.find("SET SENHA = '***', NM_USU='***' WHERE SENHA='***'\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("a''b"), std::string::npos);
    // "yyyy-mm-dd hh:mm:ss - " after the dashes
    EXPECT_EQ(bytes[102 + 4], '-');
    // The dashes and their line break take 102 bytes and the date and time 19, so the separator is
    // expected at byte 121.
    EXPECT_EQ(bytes.substr(102 + 19, 3), " - ");
    // Both are global to the process; left as they are, the next test would start with this test's
    // ini path and log state.
    gCaminhoIni.clear();
    ReiniciaLogSql();
}

TEST(GravaLog, FailureShowsBoxOncePerRunAndGoesOnWithoutTheLog)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
    GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
    // A plain file takes the place of the program folder itself, so no folder can be created
    // beneath it.
    teste::gravaBytes(DiretorioPrograma(), "not a folder"); // the Logs folder cannot be made
    for (int i = 0; i < 3; ++i)
        GravaLog("SELECT 1");
    // Three calls fail but one box appears: after the first failure the log is given up until
    // ReiniciaLogSql.
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto.rfind("Erro ao registrar o log do Sistema.\r\nErro : ", 0), 0u);
    // the next run tries again
    ReiniciaLogSql();
    GravaLog("SELECT 1");
    EXPECT_EQ(ui.caixas.size(), 2u);
    gCaminhoIni.clear();
    ReiniciaLogSql();
}

// A write that fails part-way keeps no part of its entry (the next run's first entry starts on a line
// of its own), and the box names a full disk.
TEST(GravaLog, AFailedWriteKeepsNoPartOfTheEntry)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
    GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
    const std::string dia = hoje();
    const std::filesystem::path log = ArquivoLog(dia);
    // At 309 characters the statement cannot fit in the 50 bytes left by the first case. It names
    // no password on purpose: masked, the long literal would shrink to three asterisks.
    const std::string longo = "SELECT '" + std::string(300, 'x') + "'";
    struct Caso {
        const char* nome;
        std::function<void()> falha; // makes the next write fail
        std::string descricao;       // the error's description in the box
    };
    // Kept so that the limit can be put back after each case. Only the soft limit is lowered,
    // which lets an ordinary process raise it again.
    struct rlimit limiteAntes {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limiteAntes), 0);
    const Caso casos[] = {
        // the file may grow by 50 bytes only: the entry is written in part before the write fails
        {"a short write",
         [&] {
             struct rlimit r = limiteAntes;
             // The limit is on the size of the whole file, not on one write, hence the current
             // size is added: a log of 134 bytes may grow to 184.
             r.rlim_cur = std::filesystem::file_size(log) + 50;
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &r), 0);
         },
         "57-Erro de entrada/saída ao gravar " + log.string() + ": " + std::strerror(EFBIG)},
        {"a full disk",
         [&] {
             // The file has to go first, since create_symlink fails when the name exists. Writes
             // to the Linux device /dev/full fail with the error of a full disk.
             std::filesystem::remove(log);
             std::filesystem::create_symlink("/dev/full", log);
         },
         "61-Disco cheio: não há espaço para gravar " + log.string() + "."},
    };
    auto* const sinalAntes = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Forgets the failure of the case before; without it the log would stay given up and the
        // next failure would show no box.
        ReiniciaLogSql();
        ui.caixas.clear();
        // An entry that succeeds first proves that the log works, and it creates the file whose
        // size the first case reads.
        GravaLog("SELECT 1");
        ASSERT_TRUE(ui.caixas.empty());
        const std::string antes = teste::leBytes(log);
        c.falha();
        GravaLog(longo);
        // Put back before the other checks, because a failing ASSERT leaves the test at once and
        // the process would go on with the tiny limit.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limiteAntes), 0);
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto, "Erro ao registrar o log do Sistema.\r\nErro : " + c.descricao);
        // The device has no content to compare, and reading it yields zero bytes without end.
        // Removing the path deletes the link, not the device.
        if (std::filesystem::is_symlink(log)) {
            std::filesystem::remove(log);
            continue;
        }
        EXPECT_EQ(teste::leBytes(log), antes);
        ReiniciaLogSql(); // the next run
        GravaLog("SELECT 2");
        const std::string depois = teste::leBytes(log);
        // The old content must be intact before the offsets below, counted from its end, mean
        // anything.
        ASSERT_EQ(depois.substr(0, antes.size()), antes);
        EXPECT_EQ(depois.substr(antes.size(), 102), std::string(100, '-') + "\r\n");
        // The last 13 bytes are the separator (3), the statement (8) and the line break (2).
        EXPECT_EQ(depois.substr(depois.size() - 13), " - SELECT 2\r\n");
    }
    std::signal(SIGXFSZ, sinalAntes);
    gCaminhoIni.clear();
    ReiniciaLogSql();
}

TEST(MascaraSegredos, EveryLiteralOfAStatementThatNamesAPassword)
{
    struct Caso {
        const char* sql;
        const char* esperado;
    };
    // One password name outside the literals is enough to mask every literal of the statement,
    // numbers too: the 1 of SELECT 1 becomes a quoted mask. Names match in any case, inside longer
    // names, and within brackets or double quotes. The N prefix stays in front of the mask, and a
    // literal that is never closed comes out closed. An INSERT into GLB_USU without a column list
    // is masked although no password column is named.
    const Caso casos[] = {
        {"UPDATE GLB_USU SET SENHA = 'a''b', NM_USU='X' WHERE SENHA='c'",
         "UPDATE GLB_USU SET SENHA = '***', NM_USU='***' WHERE SENHA='***'"},
        {"SELECT 1 FROM T WHERE SENHA <> 'x' OR SENHA != 'y'",
         "SELECT '***' FROM T WHERE SENHA <> '***' OR SENHA != '***'"},
        {"SELECT 1 FROM T WHERE SENHA LIKE 'x%' AND PASSWORD NOT LIKE 'y'",
         "SELECT '***' FROM T WHERE SENHA LIKE '***' AND PASSWORD NOT LIKE '***'"},
        {"SELECT 1 FROM T WHERE SENHA IN ('a', 'b') AND PWD NOT IN (N'c')",
         "SELECT '***' FROM T WHERE SENHA IN ('***', '***') AND PWD NOT IN (N'***')"},
        {"SELECT 1 FROM T WHERE 'x' = SENHA AND 'y'<>U.SENHA",
         "SELECT '***' FROM T WHERE '***' = SENHA AND '***'<>U.SENHA"},
        {"SELECT 1 FROM T WHERE SENHA = N'x'", "SELECT '***' FROM T WHERE SENHA = N'***'"},
        {"SELECT SENHA, NM_USU FROM GLB_USU WHERE CD_USU = 1 AND DS = 'troca de senha'",
         "SELECT SENHA, NM_USU FROM GLB_USU WHERE CD_USU = '***' AND DS = '***'"},
        {"SELECT 1 FROM T WHERE [SENHA] = 'x' AND \"Password\" = 'y' AND T.[pwd]='z'",
         "SELECT '***' FROM T WHERE [SENHA] = '***' AND \"Password\" = '***' AND T.[pwd]='***'"},
        {"UPDATE T SET SENHA_MASTER = 'x', DS_SENHA_ANTIGA = UPPER('y') WHERE ID = 1",
         "UPDATE T SET SENHA_MASTER = '***', DS_SENHA_ANTIGA = UPPER('***') WHERE ID = '***'"},
        {"SELECT 1 FROM T WHERE SENHA BETWEEN 'a' AND 'b' AND SENHA = 99",
         "SELECT '***' FROM T WHERE SENHA BETWEEN '***' AND '***' AND SENHA = '***'"},
        {"INSERT INTO GLB_USU (CD_USU, NM_USU, SENHA) VALUES (1, 'ANA', 'x'), (2, 'BIA', CONCAT('y', 'z'))",
         "INSERT INTO GLB_USU (CD_USU, NM_USU, SENHA) VALUES ('***', '***', '***'), ('***', '***', CONCAT('***', "
         "'***'))"},
        {"INSERT INTO dbo.GLB_USU VALUES (1, 'ANA', 3, 'x', 0, 0, 0, 1)",
         "INSERT INTO dbo.GLB_USU VALUES ('***', '***', '***', '***', '***', '***', '***', '***')"},
        // forms that no rule for a single comparison catches
        {"INSERT INTO T (CD, SENHA) SELECT 1, 'x' FROM U", "INSERT INTO T (CD, SENHA) SELECT '***', '***' FROM U"},
        {"UPDATE T SET SENHA = 'seg' + 'redo'", "UPDATE T SET SENHA = '***' + '***'"},
        {"SELECT 1 FROM T WHERE UPPER(SENHA) = 'X' AND LTRIM(RTRIM(pwd)) = N'y'",
         "SELECT '***' FROM T WHERE UPPER(SENHA) = '***' AND LTRIM(RTRIM(pwd)) = N'***'"},
        {"UPDATE T SET SENHA = CASE WHEN ID = 1 THEN 'a' ELSE 'b' END",
         "UPDATE T SET SENHA = CASE WHEN ID = '***' THEN '***' ELSE '***' END"},
        {"SELECT 'it''s' FROM T WHERE SENHA='", "SELECT '***' FROM T WHERE SENHA='***'"},
        // the database password setting: every value but the setting's name, whatever the form
        {"UPDATE PRC_EMP_CONFIG SET VALOR = 'x' WHERE CD_CHAVE = 'ACESSO_SENHA_BANCO_DE_DADOS'",
         "UPDATE PRC_EMP_CONFIG SET VALOR = '***' WHERE CD_CHAVE = 'ACESSO_SENHA_BANCO_DE_DADOS'"},
        {"INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'ACESSO_SENHA_BANCO_DE_DADOS', "
         "'x')",
         "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES ('***', 'ACESSO_SENHA_BANCO_DE_DADOS', "
         "'***')"},
        {"INSERT INTO PRC_EMP_CONFIG VALUES (1, 'ACESSO_SENHA_BANCO_DE_DADOS', 'x')",
         "INSERT INTO PRC_EMP_CONFIG VALUES ('***', 'ACESSO_SENHA_BANCO_DE_DADOS', '***')"},
        {"UPDATE PRC_EMP_CONFIG SET VALOR = 'x' + 'y' WHERE CD_CHAVE IN ('ACESSO_SENHA_BANCO_DE_DADOS')",
         "UPDATE PRC_EMP_CONFIG SET VALOR = '***' + '***' WHERE CD_CHAVE IN ('ACESSO_SENHA_BANCO_DE_DADOS')"},
        // left alone: other settings, names that only look alike, literals that merely mention a
        // password
        {"UPDATE PRC_EMP_CONFIG SET VALOR = 'x' WHERE CD_CHAVE = 'ACESSO_USUARIO_BANCO_DE_DADOS'",
         "UPDATE PRC_EMP_CONFIG SET VALOR = 'x' WHERE CD_CHAVE = 'ACESSO_USUARIO_BANCO_DE_DADOS'"},
        {"SELECT NM_USU FROM T WHERE CD_USU = 1 AND DS = 'troca de senha'",
         "SELECT NM_USU FROM T WHERE CD_USU = 1 AND DS = 'troca de senha'"},
        {"INSERT INTO PRC_FILIAL (CD_FILIAL, NM_FANT) VALUES (1, 'x')",
         "INSERT INTO PRC_FILIAL (CD_FILIAL, NM_FANT) VALUES (1, 'x')"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MascaraSegredos(c.sql), c.esperado) << c.sql;
}

TEST(GravaLog, TheSwitchIsReadAtEachOpeningOfTheConnectionNotPerStatement)
{
    teste::BancoTeste banco; // log off
    const std::string dia = hoje();
    GravaIni("Outros Parametros", "Gerar Log Consulta", "1", banco.ini());
    // The connection was opened with the switch off, so this statement must leave no file although
    // the ini file now says 1.
    BuscaValorCampo("GLB_USU", "COUNT(*)", "CD_USU = 1");
    EXPECT_TRUE(arquivosLog(dia).empty());
    gConexao.fecha();
    // Reopening is the only step between the two queries, so it must be what reads the switch
    // again.
    ASSERT_TRUE(AbreConexao(gConexao));
    BuscaValorCampo("GLB_USU", "COUNT(*)", "CD_USU = 2");
    EXPECT_NE(textoLog(dia).find("GLB_USU"), std::string::npos); // its literals masked
}
