// The balance the payable-title screen shows comes from V_PG_CRED_VLR_PGTO. A database made when that
// view read V_PG_DEB (every title's balance, built whole for the one title looked up) takes the view
// over the title's own row when the program opens it, and the screen shows the same balances.
#include <QLineEdit>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include "data/consultas.h"
#include "payables/screens/pg_cred.h"
#include "platform/db/motor_sqlite.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

long long versaoEsquema()
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    sqlite3_stmt* st = nullptr;
    long long v = -1;
    if (motor && sqlite3_prepare_v2(motor->handle(), "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

std::string definicaoSaldo()
{
    return AbreConsulta("SELECT SQL AS DEFINICAO FROM SQLITE_MASTER WHERE NAME = 'V_PG_CRED_VLR_PGTO'")["DEFINICAO"]
        .textoOu("");
}

// Each demo title as the screen shows it: its key and the balance box.
std::vector<std::string> saldosNaTela()
{
    std::vector<std::string> r;
    PG_CRED tela;
    tela.Form_Load();
    for (long titulo = 1; titulo <= 13; ++titulo) {
        tela.BuscaPgCred(titulo);
        EXPECT_EQ(tela.mCdPgCred, titulo);
        r.push_back(std::to_string(titulo) + ": " + tela.controle<QLineEdit>("Txt_Saldo")->text().toStdString());
    }
    return r;
}

} // namespace

TEST(SaldoTitulo, TheScreenShowsTheSameBalancesAfterTheOldViewIsReplacedOnOpening)
{
    BancoTeste banco(sqlDemo());
    UIRoteirizada ui;
    // Other charges and a settlement on an open title, and a title without its value.
    AbreConsulta("UPDATE PG_CRED SET VLR_DESP_OUTR = 3.33 WHERE CD_EMP = 1 AND CD_PG_CRED = 4");
    AbreConsulta("UPDATE PG_CRED SET VLR_DP = NULL WHERE CD_EMP = 1 AND CD_PG_CRED = 5");
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    ASSERT_NE(motor, nullptr);
    motor->executaNativo("DROP VIEW V_PG_CRED_VLR_PGTO");
    motor->executaNativo("CREATE VIEW V_PG_CRED_VLR_PGTO AS\n"
                         "SELECT CD_EMP, CD_FILIAL, CD_PG_CRED, VLR_SLD FROM V_PG_DEB");
    const std::string antiga = definicaoSaldo();
    const std::vector<std::string> antes = saldosNaTela();

    gConexao.fecha();
    ASSERT_TRUE(AbreConexao(gConexao));
    const std::string nova = definicaoSaldo();
    EXPECT_NE(nova, antiga);
    EXPECT_EQ(nova.find("V_PG_DEB"), std::string::npos) << nova;
    EXPECT_EQ(saldosNaTela(), antes);
    EXPECT_TRUE(ui.erros.empty());
    // Every title's balance, the one V_PG_DEB gives.
    EXPECT_EQ(AbreConsulta("SELECT COUNT(*) AS N FROM PG_CRED INNER JOIN V_PG_CRED_VLR_PGTO S ON S.CD_EMP = "
                           "PG_CRED.CD_EMP AND S.CD_FILIAL = PG_CRED.CD_FILIAL AND S.CD_PG_CRED = PG_CRED.CD_PG_CRED "
                           "INNER JOIN V_PG_DEB D ON D.CD_EMP = PG_CRED.CD_EMP AND D.CD_FILIAL = PG_CRED.CD_FILIAL "
                           "AND D.CD_PG_CRED = PG_CRED.CD_PG_CRED WHERE S.VLR_SLD = D.VLR_SLD OR "
                           "(S.VLR_SLD IS NULL AND D.VLR_SLD IS NULL)")["N"]
                  .inteiro(),
              AbreConsulta("SELECT COUNT(*) AS N FROM PG_CRED")["N"].inteiro());

    // Opened again, the view (already the one of the schema) is not written again.
    const long long versao = versaoEsquema();
    gConexao.fecha();
    ASSERT_TRUE(AbreConexao(gConexao));
    EXPECT_EQ(versaoEsquema(), versao);
    EXPECT_EQ(definicaoSaldo(), nova);
}
