#include "data/compacta_banco.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "data/prc_para_bd.h"
#include "platform/db/motor_sqlite.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

// Two users and 1 MB of free pages, which a compaction gives back.
const char* const kComEspacoLivre = "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'ANA');"
                                    "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (2, 'José');"
                                    "CREATE TABLE LIXO (X TEXT);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                    "INSERT INTO LIXO SELECT printf('%0500d', i) FROM n;"
                                    "DROP TABLE LIXO";

// Another station on the same file, as the stock sqlite3 shell would be.
class OutraEstacao {
  public:
    explicit OutraEstacao(const fs::path& arquivo)
    {
        EXPECT_EQ(sqlite3_open_v2(arquivo.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~OutraEstacao() { sqlite3_close(db_); }
    OutraEstacao(const OutraEstacao&) = delete;
    OutraEstacao& operator=(const OutraEstacao&) = delete;

    int executa(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    long long conta(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }

  private:
    sqlite3* db_ = nullptr;
};

std::set<fs::path> arquivosDaPasta(const fs::path& pasta)
{
    std::set<fs::path> r;
    for (const auto& f : fs::directory_iterator(pasta))
        r.insert(f.path());
    return r;
}

struct EsperaCurta {
    int antes = db::MotorSqlite::esperaBloqueio();
    EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(200); }
    ~EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(antes); }
};

} // namespace

// The file itself is compacted: the same file (inode), its owner, group and mode kept, its rows
// readable again through the program's connection.
TEST(CompactaBancoEmbutido, CompactsTheFileInPlaceKeepingItsOwnerModeAndRows)
{
    teste::BancoTeste banco(kComEspacoLivre);
    gConexao.fecha();
    ASSERT_EQ(::chmod(banco.arquivo().c_str(), 0664), 0);
    if (::geteuid() == 0) { // the shared file usually belongs to another user
        ASSERT_EQ(::chown(banco.arquivo().c_str(), 4321, 4322), 0);
    }
    struct stat antes {};
    ASSERT_EQ(::stat(banco.arquivo().c_str(), &antes), 0);
    const std::set<fs::path> pasta = arquivosDaPasta(banco.arquivo().parent_path());

    CompactaBancoEmbutido(banco.arquivo());

    struct stat depois {};
    ASSERT_EQ(::stat(banco.arquivo().c_str(), &depois), 0);
    EXPECT_LT(depois.st_size, antes.st_size);
    EXPECT_EQ(depois.st_ino, antes.st_ino);
    EXPECT_EQ(depois.st_uid, antes.st_uid);
    EXPECT_EQ(depois.st_gid, antes.st_gid);
    EXPECT_EQ(depois.st_mode, antes.st_mode);
    EXPECT_EQ(arquivosDaPasta(banco.arquivo().parent_path()), pasta) << "nothing left beside it";
    teste::UIRoteirizada ui;
    ASSERT_TRUE(AbreConexao(gConexao));
    db::Recordset rs = gConexao.consulta("SELECT NM_USU FROM GLB_USU ORDER BY CD_USU");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs["NM_USU"].texto(), "ANA");
    rs.moveNext();
    EXPECT_EQ(rs["NM_USU"].texto(), "José");
}

// A damaged database (an index that no longer matches its table) and a file that is no database are
// refused before anything is written.
TEST(CompactaBancoEmbutido, ADamagedFileIsLeftAsItWas)
{
    teste::BancoTeste banco("CREATE TABLE T (X TEXT, Y TEXT);"
                            "INSERT INTO T VALUES ('a', 'z'), ('b', 'y');"
                            "CREATE INDEX IX_T ON T (X)");
    gConexao.fecha();
    {
        OutraEstacao estragada(banco.arquivo());
        ASSERT_EQ(estragada.executa("PRAGMA writable_schema = ON;"
                                    "UPDATE sqlite_master SET sql = 'CREATE INDEX IX_T ON T (Y)' WHERE name = 'IX_T'"),
                  SQLITE_OK);
    }
    const fs::path falso = banco.raiz() / "falso.db";
    teste::gravaBytes(falso, "isto nao e um banco");
    for (const fs::path& arquivo : {banco.arquivo(), falso}) {
        SCOPED_TRACE(arquivo);
        const std::string original = teste::leBytes(arquivo);
        EXPECT_THROW(CompactaBancoEmbutido(arquivo), ErroSistema);
        EXPECT_EQ(teste::leBytes(arquivo), original);
    }
    EXPECT_THROW(CompactaBancoEmbutido(banco.raiz() / "nao_existe.db"), ErroSistema);
    EXPECT_FALSE(fs::exists(banco.raiz() / "nao_existe.db"));
}

// The repair button with another station connected: idle, it sees the compacted file and its next
// save lands; inside a read or a write transaction, the engine refuses the repair, nothing changes,
// the user is asked to have everybody close the system, and the other station's save still lands.
TEST(PRC_PARA_BD, RepairWithAnotherStationConnected)
{
    struct Caso {
        const char* nome;
        const char* inicio; // what the other station has under way when the repair runs
        const char* fim;    // and what it does after
        bool recusado;
    };
    const Caso casos[] = {
        {"idle", "", "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (9, 'OUTRA')", false},
        {"read transaction", "BEGIN; SELECT count(*) FROM GLB_USU",
         "COMMIT; INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (9, 'OUTRA')", true},
        {"write transaction", "BEGIN IMMEDIATE; INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (9, 'OUTRA')", "COMMIT",
         true},
    };
    EsperaCurta espera;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::BancoTeste banco(kComEspacoLivre);
        teste::UIRoteirizada ui;
        OutraEstacao outra(banco.arquivo());
        ASSERT_EQ(outra.conta("SELECT count(*) FROM GLB_USU"), 2);
        PRC_PARA_BD t; // its opening writes to the database
        ASSERT_EQ(outra.executa(c.inicio), SQLITE_OK);
        const std::string antes = teste::leBytes(banco.arquivo());

        t.findChild<QPushButton*>("CMD_REPA_BD")->click();

        const QString informacao = t.findChild<QLabel*>("LBLInf")->text();
        if (c.recusado) {
            ASSERT_EQ(ui.caixas.size(), 1u);
            EXPECT_EQ(ui.caixas[0].texto, "Solicite a todos os usuários que fechem os sistemas!");
            EXPECT_NE(informacao, QString::fromUtf8("Verificação efetuada com sucesso"));
            EXPECT_EQ(teste::leBytes(banco.arquivo()), antes);
        } else {
            EXPECT_TRUE(ui.caixas.empty());
            EXPECT_EQ(informacao, QString::fromUtf8("Verificação efetuada com sucesso"));
            EXPECT_LT(fs::file_size(banco.arquivo()), antes.size());
            EXPECT_EQ(outra.conta("SELECT count(*) FROM GLB_USU"), 2);
        }
        ASSERT_EQ(outra.executa(c.fim), SQLITE_OK);
        // the other station's save is in the file the program reads
        ASSERT_TRUE(gConexao.aberta());
        EXPECT_EQ(gConexao.consulta("SELECT NM_USU FROM GLB_USU WHERE CD_USU = 9")["NM_USU"].texto(), "OUTRA");
        EXPECT_EQ(gConexao.consulta("SELECT count(*) AS N FROM GLB_USU")["N"].texto(), "3");
    }
}

// The red label beside the buttons never moves them: while the repair says "aguarde" and after it, the
// buttons keep the place they had, so a second click lands on the button. A refused repair leaves the
// label empty; a repair done says so.
TEST(PRC_PARA_BD, TheRepairsLabelMovesNoButton)
{
    struct UiComEventos : teste::UIRoteirizada {
        std::function<void()> aoProcessar;
        void processaEventos() override
        {
            QApplication::processEvents();
            if (aoProcessar) aoProcessar();
        }
    };
    EsperaCurta espera;
    for (const bool recusado : {true, false}) {
        SCOPED_TRACE(recusado ? "refused" : "done");
        teste::BancoTeste banco(kComEspacoLivre);
        UiComEventos ui;
        OutraEstacao outra(banco.arquivo());
        PRC_PARA_BD t;
        t.show();
        QApplication::processEvents();
        auto* gravar = t.findChild<QPushButton*>("Cmd_Grv");
        auto* reparar = t.findChild<QPushButton*>("CMD_REPA_BD");
        auto* informacao = t.findChild<QLabel*>("LBLInf");
        const QRect lugarGravar = gravar->geometry(), lugarReparar = reparar->geometry();
        ASSERT_TRUE(lugarReparar.isValid());
        if (recusado) {
            ASSERT_EQ(outra.executa("BEGIN IMMEDIATE; INSERT INTO GLB_USU (CD_USU) VALUES (9)"), SQLITE_OK);
        }
        std::vector<QString> vistos;
        ui.aoProcessar = [&] {
            if (!informacao->isVisible()) return;
            vistos.push_back(informacao->text());
            EXPECT_EQ(gravar->geometry(), lugarGravar) << informacao->text().toStdString();
            EXPECT_EQ(reparar->geometry(), lugarReparar) << informacao->text().toStdString();
            // the label shows its whole text
            EXPECT_LE(informacao->heightForWidth(informacao->width()), informacao->height());
        };
        reparar->click();
        ui.aoProcessar = nullptr;
        QApplication::processEvents();
        ASSERT_FALSE(vistos.empty());
        EXPECT_EQ(vistos[0], QString::fromUtf8("Verificando integridade do banco de dados, aguarde..."));
        EXPECT_EQ(gravar->geometry(), lugarGravar);
        EXPECT_EQ(reparar->geometry(), lugarReparar);
        if (recusado) {
            EXPECT_EQ(ui.textos(),
                      std::vector<std::string>{"Solicite a todos os usuários que fechem os sistemas!"});
            EXPECT_TRUE(informacao->text().isEmpty());
            EXPECT_FALSE(informacao->isVisible());
            outra.executa("ROLLBACK");
        } else {
            EXPECT_TRUE(ui.caixas.empty());
            EXPECT_EQ(informacao->text(), QString::fromUtf8("Verificação efetuada com sucesso"));
            EXPECT_EQ(vistos.back(), informacao->text());
        }
        t.reject();
    }
}
