// The query and write helpers on the embedded database: statement texts and resulting rows.
#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/globais.h"
#include "data/procedimentos_embutidos.h"
#include "data/trata_erro.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/resultados_pendentes.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace ambrel;

namespace {
const char* kFixture = "CREATE TABLE T (CD INTEGER, NOME TEXT COLLATE LATIN1_CI_AS, OBS TEXT, VLR MONEY);"
                       "INSERT INTO T VALUES (1, 'um', 'a', 1.5);"
                       "INSERT INTO T VALUES (2, 'dois', NULL, 2.25);";

// The wait for another station's lock shortened while it lives.
struct EsperaCurta {
    int antes = db::MotorSqlite::esperaBloqueio();
    EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(200); }
    ~EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(antes); }
};

std::string texto(const char* sql)
{
    db::Recordset rs = gConexao.consulta(sql);
    std::string r;
    for (; !rs.eof(); rs.moveNext()) {
        for (size_t i = 0; i < rs.numCampos(); ++i)
            r += (i ? "|" : "") + rs.campo(i).textoOu("<null>");
        r += ";";
    }
    return r;
}
} // namespace

TEST(Consultas, AbreRecordsetBuildsItsStatement)
{
    teste::BancoTeste banco(kFixture);
    db::Recordset rs;
    EXPECT_TRUE(AbreRecordset(rs, "T", "CD, NOME", "CD > 1", "CD DESC"));
    EXPECT_EQ(gUltimoSql, "Select CD, NOME From T Where CD > 1 Order By CD DESC");
    EXPECT_EQ(rs.campo("NOME").texto(), "dois");
    EXPECT_TRUE(AbreRecordset(rs, "T", "CD", "", "", false, "", true));
    EXPECT_EQ(gUltimoSql, "Select top 1 CD From T");
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_FALSE(AbreRecordset(rs, "T", "CD", "CD = 9"));
    // a whole text wins over the parts; a text of blanks counts as absent
    EXPECT_TRUE(AbreRecordset(rs, "X", "Y", "", "", false, "SELECT NOME FROM T WHERE CD = 1"));
    EXPECT_EQ(gUltimoSql, "SELECT NOME FROM T WHERE CD = 1");
    EXPECT_TRUE(AbreRecordset(rs, "T", "CD", "", "", false, "   "));
    EXPECT_EQ(gUltimoSql, "Select CD From T");
    EXPECT_EQ(gConexao.tempoLimite(), kTempoLimiteDepois);
}

TEST(Consultas, AbreRecordsetFailureShowsTheDialogAndGivesFalse)
{
    teste::BancoTeste banco(kFixture);
    teste::UIRoteirizada ui;
    ui.respostasErro = {kRespostaCancelar};
    db::Recordset rs;
    EXPECT_FALSE(AbreRecordset(rs, "NAO_EXISTE", "X"));
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(ui.erros[0].titulo, "Erro banco de dados");
    EXPECT_EQ(ui.erros[0].detalhes.rfind("9999 - ", 0), 0u);
    EXPECT_FALSE(ui.erros[0].repetirHabilitado);
    EXPECT_FALSE(ui.erros[0].conexaoHabilitado);
}

TEST(Consultas, IncluiAtualizaExcluiStatementRules)
{
    teste::BancoTeste banco(kFixture);
    // pairs after the first with "", "##" or "NULL" are left out; the first is always written
    IncluiRegistro("T", {"CD", "NOME", "OBS", "VLR"}, {"3", "'Maria'", "##", "NULL"});
    EXPECT_EQ(gUltimoSql, "INSERT INTO T(CD,NOME) VALUES (3,'MARIA')");
    IncluiRegistro("T", {"OBS", "CD"}, {"NULL", "4"});
    EXPECT_EQ(gUltimoSql, "INSERT INTO T(OBS,CD) VALUES (NULL,4)");
    IncluiRegistro("T", {"CD", "NOME"}, {"5", "'Élida'"}, true);
    EXPECT_EQ(texto("SELECT NOME FROM T WHERE CD IN (3,5) ORDER BY CD"), "MARIA;Élida;");
    IncluiRegistro("", {}, {}, false, false, "insert into T (CD, NOME) values (6, 'minúsculo')");
    EXPECT_EQ(texto("SELECT NOME FROM T WHERE CD = 6"), "minúsculo;");

    long long n = 0;
    AtualizaRegistro("T", {"NOME", "OBS", "VLR"}, {"'x'", "NULL", "##"}, "CD = 1", n);
    EXPECT_EQ(gUltimoSql, "UPDATE T SET NOME = 'X',OBS = NULL WHERE CD = 1");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(texto("SELECT NOME, OBS, VLR FROM T WHERE CD = 1"), "X|<null>|1.5;");
    AtualizaRegistro("T", {"OBS"}, {"'z'"}, "", n, false, true);
    EXPECT_EQ(n, 6); // no condition: every row

    ExcluiRegistro("T", "CD >= 5");
    EXPECT_EQ(gUltimoSql, "DELETE FROM T WHERE CD >= 5");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM T"), "4;");
    ExcluiRegistro("T", "");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM T"), "0;");

    EXPECT_THROW(IncluiRegistro("NAO_EXISTE", {"A"}, {"1"}), ErroSistema);
    try {
        ExcluiRegistro("NAO_EXISTE", "");
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroBancoDados);
        EXPECT_EQ(e.origem(), "Erro banco de dados");
    }
}

TEST(Consultas, LookupsTableProbeAndQuoting)
{
    teste::BancoTeste banco(kFixture);
    EXPECT_EQ(BuscaValorCampo("T", "NOME", "CD = 2").texto(), "dois");
    EXPECT_EQ(gUltimoSql, "Select NOME From T Where CD = 2");
    EXPECT_TRUE(BuscaValorCampo("T", "OBS", "CD = 2").nulo());
    EXPECT_TRUE(BuscaValorCampo("T", "NOME", "CD = 9").nulo());
    EXPECT_EQ(BuscaValorCampo("COUNT(*) FROM T", "", "", true).inteiro(), 2);
    EXPECT_EQ(BuscaValorCampo("T", "VLR", "CD = 1", false, true).decimal().texto(), "1.5");
    EXPECT_EQ(RetornaValorCampo("T", "NOME", "CD = 1"), "um");
    EXPECT_EQ(RetornaValorCampo("T", "OBS", "CD = 2"), "");

    teste::UIRoteirizada ui;
    EXPECT_EQ(RetornaValorCampo("NAO_EXISTE", "X", ""), "");
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto.rfind("Erro ao buscar valor do campo X na tabela NAO_EXISTE.\r\nErro ", 0),
              0u);

    EXPECT_TRUE(ExisteTabela("T"));
    EXPECT_FALSE(ExisteTabela("#NAO_EXISTE"));
    EXPECT_EQ(TextoSql("D'Ávila"), "'D''Ávila'");
    IncluiRegistro("T", {"CD", "NOME"}, {"7", TextoSql("o'); DROP TABLE T; --")});
    EXPECT_TRUE(ExisteTabela("T"));
    EXPECT_EQ(ListaCodigosSql({1, 5, 7}), "1,5,7");
}

TEST(Consultas, GeraSequenciaNextKeyInsideACallersTransaction)
{
    teste::BancoTeste banco("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (4, 'A');"
                            "INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (9, 'B');");
    EXPECT_EQ(GeraSequencia("GLB_FRMS", "CD_FRM", ""), "10");
    EXPECT_EQ(GeraSequencia("GLB_FRMS", "CD_FRM", "NM_FRM = 'A'"), "5");
    EXPECT_EQ(GeraSequencia("GLB_CHAVE_FRM", "CD_FRM", ""), "1");
    EXPECT_FALSE(ExisteTabela("#TmpRetornoSeq"));

    gConexao.iniciaTransacao();
    IncluiRegistro("GLB_FRMS", {"CD_FRM", "NM_FRM"}, {GeraSequencia("GLB_FRMS", "CD_FRM", ""), "'C'"});
    EXPECT_EQ(gConexao.profundidadeTransacao(), 1);
    gConexao.desfaz();
    EXPECT_EQ(BuscaValorCampo("GLB_FRMS", "COUNT(*)", "").inteiro(), 2);
}

TEST(Consultas, AbreConsultaRaisesInsteadOfReadingNoRows)
{
    teste::BancoTeste banco(kFixture);
    EXPECT_EQ(AbreConsulta("SELECT CD FROM T ORDER BY CD").recordCount(), 2);
    try {
        AbreConsulta("SELECT X FROM NAO_EXISTE");
        FAIL() << "a failed query must raise";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroBancoDados);
        EXPECT_EQ(gUltimoSql, "SELECT X FROM NAO_EXISTE");
    }
}

TEST(Consultas, LoggedAndShownStatementsMaskPasswords)
{
    teste::BancoTeste banco;
    IncluiRegistro("GLB_USU", {"CD_USU", "NM_USU", "SENHA"}, {"7", "'X'", "'SEGREDO'"});
    EXPECT_EQ(gUltimoSql.find("SEGREDO"), std::string::npos);
    EXPECT_EQ(BuscaValorCampo("GLB_USU", "SENHA", "CD_USU = 7").texto(), "SEGREDO");
}

TEST(Consultas, GeneralFailureReopensAndIsReportedNotReadAsNoRows)
{
    teste::BancoTeste banco(kFixture);
    db::RegistraProcedimentoNativo("P_FALHA_GERAL",
                                   [](db::Conexao&, const std::vector<db::Valor>&) -> db::Recordset {
                                       db::ErroProvedor e;
                                       e.numero = db::kErroFalhaGeral;
                                       e.descricao = "conexão perdida";
                                       throw db::ErroBanco({e});
                                   });
    gConexao.executa("CREATE TABLE #TEMP_DA_CONEXAO (A INTEGER)");
    teste::UIRoteirizada ui;
    ui.respostasErro = {kRespostaCancelar};
    db::Recordset rs;
    EXPECT_FALSE(AbreRecordset(rs, "", "", "", "", false, "EXEC P_FALHA_GERAL"));
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(ui.erros[0].detalhes, "9999 - conexão perdida");
    EXPECT_TRUE(gConexao.aberta());                 // reopened
    EXPECT_FALSE(ExisteTabela("#TEMP_DA_CONEXAO")); // ... without the old connection's temporary tables
    EXPECT_THROW(AbreConsulta("EXEC P_FALHA_GERAL"), ErroSistema);
    db::RemoveProcedimentoNativo("P_FALHA_GERAL");
}

// The count ahead of a forward-only read: the statement's final ORDER BY is left out (one inside
// parentheses or quotes stays), and a statement whose columns a derived table would refuse (an
// expression without a name, a name twice) is not counted: -1, the bar's busy form.
TEST(Consultas, ContaLinhasCountsStatementsWithNamedColumns)
{
    const std::pair<const char*, const char*> semOrdem[] = {
        {"SELECT CD FROM T ORDER BY CD", "SELECT CD FROM T "},
        {"SELECT CD FROM T order  by CD DESC", "SELECT CD FROM T "},
        {"SELECT A FROM (SELECT TOP 1 CD AS A FROM T ORDER BY CD) X",
         "SELECT A FROM (SELECT TOP 1 CD AS A FROM T ORDER BY CD) X"},
        {"SELECT 'ORDER BY' AS X FROM T", "SELECT 'ORDER BY' AS X FROM T"},
        {"SELECT CD FROM T UNION SELECT CD FROM T ORDER BY CD", "SELECT CD FROM T UNION SELECT CD FROM T "},
        {"SELECT CD AS REORDER FROM T", "SELECT CD AS REORDER FROM T"},
    };
    for (auto [sql, esperado] : semOrdem)
        EXPECT_EQ(SemOrdenacaoSql(sql), esperado) << sql;

    teste::BancoTeste banco(kFixture);
    // The count beside its own open reader, as for an engine whose cursor gives none: a connection
    // that allows several active result sets.
    db::PermiteVariosResultados(gConexao, true);
    const std::pair<const char*, long> casos[] = {
        {"SELECT T.CD, NOME AS N, VLR FROM T ORDER BY CD", 2},
        {"SELECT CD FROM T WHERE CD > 1 UNION ALL SELECT CD FROM T ORDER BY CD", 3},
        {"SELECT CD, CD + 1 FROM T", -1},
        {"SELECT CD, NOME AS cd FROM T", -1},
    };
    for (auto [sql, n] : casos) {
        db::Leitor rs = AbreLeitor(sql);
        EXPECT_EQ(ContaLinhas(sql, rs), n) << sql;
    }
    db::PermiteVariosResultados(gConexao, false);
}

// A save that meets another station's lock is undone whole before the dialog opens (which names the
// lock, without "Repetir") and succeeds when saved again after the lock is gone. The lock is met on
// the save's own write (a read raised into a write: refused at once) or inside a helper's reading,
// whose dialog then ends the save without a second one.
TEST(Consultas, SaveMeetingAnotherStationsLockIsUndoneWholeAndSavesAgainLater)
{
    teste::BancoTeste banco(kFixture);
    teste::UIRoteirizada ui;
    EsperaCurta espera;
    auto salva = [] {
        try {
            gConexao.iniciaTransacao();
            db::Recordset rs;
            AbreRecordset(rs, "T", "CD", "CD = 1"); // the save reads before it writes
            IncluiRegistro("T", {"CD", "NOME"}, {"10", "'A'"});
            IncluiRegistro("T", {"CD", "NOME"}, {"11", "'B'"});
            gConexao.confirma();
            return true;
        } catch (const ErroSistema& e) {
            bool conexao = false;
            TrataErro(e, true, false, gConexao.profundidadeTransacao() > 0, conexao, false, "");
            return false;
        }
    };
    db::Conexao outra;
    outra.abreSqlite(banco.arquivo());
    auto& estacao = dynamic_cast<db::MotorSqlite&>(*outra.motor());
    for (const char* trava : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(trava);
        ui.erros.clear();
        estacao.executaNativo(std::string(trava) + "; INSERT INTO T VALUES (3, 'outra', NULL, 0)");
        ui.respostasErro = {kRespostaCancelar};
        EXPECT_FALSE(salva());
        ASSERT_EQ(ui.erros.size(), 1u);
        EXPECT_EQ(ui.erros[0].resumo, db::kMsgBancoEmUso);
        EXPECT_FALSE(ui.erros[0].repetirHabilitado);
        EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
        estacao.executaNativo("ROLLBACK");
        EXPECT_EQ(texto("SELECT COUNT(*) FROM T WHERE CD >= 3"), "0;");
    }
    EXPECT_TRUE(salva());
    EXPECT_EQ(texto("SELECT CD, NOME FROM T WHERE CD >= 3 ORDER BY CD"), "10|A;11|B;");
}

// Outside a transaction a reading that met another station's lock offers "Repetir", which runs it
// again: once the other station is done it reads.
TEST(Consultas, ReadingMeetingAnotherStationsLockRepeatsOnRepetir)
{
    teste::BancoTeste banco(kFixture);
    EsperaCurta espera;
    db::Conexao outra;
    outra.abreSqlite(banco.arquivo());
    auto& estacao = dynamic_cast<db::MotorSqlite&>(*outra.motor());
    struct UiLibera : teste::UIRoteirizada {
        db::MotorSqlite* estacao = nullptr;
        std::string mostraErro(const PedidoErro& p) override
        {
            estacao->executaNativo("COMMIT"); // the other station finishes while the dialog is open
            return UIRoteirizada::mostraErro(p);
        }
    } ui;
    ui.estacao = &estacao;
    estacao.executaNativo("BEGIN EXCLUSIVE; INSERT INTO T VALUES (3, 'outra', NULL, 0)");
    ui.respostasErro = {kRespostaRepetir};
    db::Recordset rs;
    EXPECT_TRUE(AbreRecordset(rs, "T", "NOME", "CD = 3"));
    EXPECT_EQ(rs["NOME"].texto(), "outra");
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(ui.erros[0].resumo, db::kMsgBancoEmUso);
    EXPECT_TRUE(ui.erros[0].repetirHabilitado);
}

// The readings that hand their failure to the error handler and return an empty value: another
// station's lock met inside the caller's transaction shows one dialog (the transaction undone before
// it) and raises the stop to the caller instead of the empty value, which would let it write on
// outside the transaction. Outside a transaction each keeps its own answer: the empty value after its
// dialog or box.
TEST(Consultas, ALockMetByAReadingInsideATransactionStopsTheCaller)
{
    teste::BancoTeste banco(std::string(kFixture) +
                            "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'CHAVE', '7');");
    EsperaCurta espera;
    db::Conexao outra;
    outra.abreSqlite(banco.arquivo());
    auto& estacao = dynamic_cast<db::MotorSqlite&>(*outra.motor());
    struct Caso {
        const char* nome;
        std::function<std::string()> le;
        size_t dialogosFora; // outside a transaction (RetornaValorCampo shows a warning box instead)
    };
    const Caso casos[] = {
        {"BuscaConfiguracao", [] { return BuscaConfiguracao("MDI_MENU", "CHAVE"); }, 2}, // its 2 readings
        {"RetornaValorCampo", [] { return RetornaValorCampo("T", "NOME", "CD = 1"); }, 0},
        {"BuscaValorCampo", [] { return BuscaValorCampo("T", "NOME", "CD = 1").textoOu(""); }, 1},
        {"AbreRecordset",
         [] {
             db::Recordset rs;
             return AbreRecordset(rs, "T", "NOME", "CD = 1") ? rs["NOME"].texto() : std::string();
         },
         1},
    };
    ExecutaComando("CREATE TABLE #ANTES (A INTEGER)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        estacao.executaNativo("BEGIN EXCLUSIVE");
        {
            teste::UIRoteirizada ui;
            ui.respostasErro = {kRespostaCancelar};
            gConexao.iniciaTransacao();
            IncluiRegistro("#ANTES", {"A"}, {"1"}); // what the caller wrote before the reading
            bool parou = false;
            try {
                c.le();
            } catch (const ErroJaMostrado&) {
                parou = true;
            }
            EXPECT_TRUE(parou);
            ASSERT_EQ(ui.erros.size(), 1u);
            EXPECT_EQ(ui.erros[0].resumo, db::kMsgBancoEmUso);
            EXPECT_TRUE(ui.caixas.empty());
            EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
            EXPECT_EQ(texto("SELECT COUNT(*) FROM #ANTES"), "0;");
        }
        {
            teste::UIRoteirizada ui;
            ui.respostasErro.assign(c.dialogosFora, kRespostaCancelar);
            EXPECT_EQ(c.le(), "");
            EXPECT_EQ(ui.erros.size(), c.dialogosFora);
            EXPECT_EQ(ui.caixas.size(), c.dialogosFora == 0 ? 1u : 0u);
        }
        estacao.executaNativo("ROLLBACK");
    }
}

// An error already shown that a statement's procedure raises reaches the caller as it is, not as a
// new error 9999 that its owner would show again.
TEST(Consultas, AnErrorAlreadyShownPassesThroughTheHelpersAsItIs)
{
    teste::BancoTeste banco(kFixture);
    db::RegistraProcedimentoNativo("P_MOSTRADO",
                                   [](db::Conexao&, const std::vector<db::Valor>&) -> db::Recordset {
                                       throw ErroJaMostrado(ErroSistema(kErroBancoDados, "mostrado"));
                                   });
    db::RegistraProcedimentoNativo("P_CONTROLE_SEQUENCIA",
                                   [](db::Conexao&, const std::vector<db::Valor>&) -> db::Recordset {
                                       throw ErroJaMostrado(ErroSistema(kErroBancoDados, "mostrado"));
                                   });
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"IncluiRegistro", [] { IncluiRegistro("T", {}, {}, false, false, "EXEC P_MOSTRADO"); }},
        {"ExecutaComando", [] { ExecutaComando("EXEC P_MOSTRADO"); }},
        {"AbreConsulta", [] { AbreConsulta("EXEC P_MOSTRADO"); }},
        {"AbreLeitor", [] { AbreLeitor("EXEC P_MOSTRADO"); }},
        {"AbreRecordset",
         [] {
             db::Recordset rs;
             AbreRecordset(rs, "", "", "", "", false, "EXEC P_MOSTRADO");
         }},
        {"GeraSequencia", [] { GeraSequencia("T", "CD", ""); }},
    };
    teste::UIRoteirizada ui;
    for (const auto& [nome, chama] : casos) {
        std::string tipo = "nenhum";
        try {
            chama();
        } catch (const ErroJaMostrado& e) {
            tipo = "já mostrado " + e.descricao();
        } catch (const ErroSistema& e) {
            tipo = "outro " + e.descricao();
        }
        EXPECT_EQ(tipo, "já mostrado mostrado") << nome;
    }
    EXPECT_TRUE(ui.erros.empty());
    EXPECT_TRUE(ui.caixas.empty());
    db::RemoveProcedimentoNativo("P_MOSTRADO");
    RegistraProcedimentosEmbutidos();
}

// GeraSequencia's batch (BEGIN TRAN ... COMMIT) failing on another station's lock outside a
// transaction leaves the connection outside any: the next save's transaction begins and draws the key.
TEST(Consultas, GeraSequenciaFailingOnALockLeavesNoTransactionOpen)
{
    teste::BancoTeste banco("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (4, 'A');");
    EsperaCurta espera;
    db::Conexao outra;
    outra.abreSqlite(banco.arquivo());
    auto& estacao = dynamic_cast<db::MotorSqlite&>(*outra.motor());
    estacao.executaNativo("BEGIN EXCLUSIVE");
    bool falhou = false;
    try {
        GeraSequencia("GLB_FRMS", "CD_FRM", "");
    } catch (const ErroSistema& e) {
        falhou = db::ErroBancoEmUso(e);
    }
    EXPECT_TRUE(falhou);
    EXPECT_TRUE(sqlite3_get_autocommit(static_cast<db::MotorSqlite*>(gConexao.motor())->handle()));
    estacao.executaNativo("ROLLBACK");
    gConexao.iniciaTransacao();
    EXPECT_EQ(GeraSequencia("GLB_FRMS", "CD_FRM", ""), "5");
    gConexao.confirma();
}
