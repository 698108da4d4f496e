/*
 * Checks the texts and decisions the user meets when something is reported: version texts, message
 * boxes and the error dialog run by TrataErro. UIRoteirizada stands in for the windows: it hands
 * out the queued answers in order and keeps each box in caixas and each error request in erros for
 * the checks. The last test adds a database, to see that the rollback done during error handling
 * really undoes an open transaction.
 */
#include "data/conexao.h"
#include "data/globais.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"
#include "data/versao.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(Versao, TitleVersionText)
{
    // The third number is cut in two: its hundreds, padded to two digits, and its last two digits
    // as written. So 345 gives 03 and 45, and 100 gives 01 and 00, but 5 has one digit only and
    // gives 00 and 5.
    struct {
        Versao v;
        const char* texto;
    } casos[] = {{{1, 2, 345}, "01.02.03.45"},
                 {{1, 2, 1234}, "01.02.12.34"},
                 {{1, 2, 5}, "01.02.00.5"},
                 {{1, 2, 100}, "01.02.01.00"}};
    for (const auto& c : casos)
        EXPECT_EQ(TextoVersao(c.v), c.texto);
    // The error dialog does not cut the third number; it pads it to four digits, so 345 reads
    // 0345.
    EXPECT_EQ(TextoVersaoDialogoErro("", {1, 2, 345}), "Versão.: 01.02.0345     Versão BD: ");
}

TEST(Mensagens, KindsTitlesAndAnswers)
{
    teste::UIRoteirizada ui;
    // Two answers serve four boxes: the two plain messages must take none, or the first question
    // would not get its yes.
    ui.respostasCaixa = {vbYes, vbNo};
    MostraInconsistencia("a");
    MostraTransacaoEfetuada();
    EXPECT_EQ(MostraPergunta("Confirma?"), vbYes);
    EXPECT_EQ(MostraPergunta("Confirma?", true), vbNo);
    ASSERT_EQ(ui.caixas.size(), 4u);
    EXPECT_EQ(ui.caixas[0].titulo, "Inconsistência de dados " + TextoVersao());
    EXPECT_EQ(ui.caixas[0].icone, Icone::Critico);
    EXPECT_EQ(ui.caixas[1].texto, "Transação efetuada com sucesso.");
    EXPECT_EQ(ui.caixas[2].titulo.rfind("Pergunta ", 0), 0u);
    EXPECT_TRUE(ui.caixas[2].simNao);
    EXPECT_FALSE(ui.caixas[2].padraoNao);
    EXPECT_TRUE(ui.caixas[3].padraoNao);
}

TEST(TrataErro, DecisionsAndDialogContents)
{
    teste::UIRoteirizada ui;
    bool conexao = false;
    // 438 passes without a window
    EXPECT_FALSE(TrataErro(ErroSistema(438, "x"), true, true, false, conexao, false, "T"));
    EXPECT_TRUE(ui.erros.empty());

    gUltimoSql = "SELECT 1";
    // One answer for each of the three calls below that open the dialog; error 438 opened none, so
    // it used none.
    ui.respostasErro = {kRespostaCancelar, kRespostaRepetir, kRespostaConexao};
    EXPECT_FALSE(TrataErro(ErroSistema(9999, "sem saldo", "Erro banco de dados"), false, true, false, conexao,
                           false, "  GLB_GERA_ARQ "));
    // Refers to the latest request, so it is read before the next call adds another one.
    const PedidoErro& p = ui.erros.back();
    EXPECT_EQ(p.titulo, "Erro banco de dados");
    // The blanks around the screen name given to TrataErro are trimmed.
    EXPECT_EQ(p.nomeTela, "GLB_GERA_ARQ");
    EXPECT_EQ(p.detalhes, "9999 - sem saldo");
    EXPECT_EQ(p.resumo.rfind("Erro gerado por inconsistência de dados informados pelo usuário.", 0), 0u);
    EXPECT_FALSE(p.abortarHabilitado);
    EXPECT_FALSE(p.cancelarHabilitado);
    EXPECT_TRUE(p.repetirHabilitado);
    EXPECT_EQ(p.ultimoSql, "SELECT 1");

    EXPECT_TRUE(TrataErro(ErroSistema(5, "x"), true, true, false, conexao, true, ""));
    // Repeat and connection both return true; only the connection answer also sets the flag passed
    // by reference.
    EXPECT_FALSE(conexao);
    EXPECT_TRUE(ui.erros.back().abortarHabilitado);
    EXPECT_EQ(ui.erros.back().resumo,
              " Erro não interpretado.\r\n  Clique no botão Detalhes para maiores informações.");
    EXPECT_TRUE(TrataErro(ErroSistema(5, "x"), true, true, false, conexao, true, ""));
    EXPECT_TRUE(conexao);
    EXPECT_EQ(gRespostaErro, kRespostaConexao);
}

TEST(TrataErro, AbortEndsProgramAndRollbackFailuresAreReported)
{
    teste::UIRoteirizada ui;
    bool conexao = false;
    ui.respostasErro = {kRespostaAbortar};
    EXPECT_THROW(TrataErro(ErroSistema(5, "x"), true, true, false, conexao, false, ""), ProgramaEncerrado);

    // A failing rollback is reported in its own box; "no transaction" is passed over.
    std::function<void()> doPrograma = gDesfazTransacaoAberta;
    // The fourth argument of TrataErro, true below, asks for the rollback, which goes through this
    // replaceable function.
    gDesfazTransacaoAberta = [] { throw ErroSistema(-1, "quebrou"); };
    ui.respostasErro = {kRespostaCancelar};
    TrataErro(ErroSistema(5, "x"), true, true, true, conexao, false, "");
    // Put back before the checks, since a failing ASSERT would leave the throwing function in
    // place for later tests.
    gDesfazTransacaoAberta = doPrograma;
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "-1 - quebrou");
    EXPECT_EQ(ui.caixas[0].titulo.rfind("Falha Geral versão ", 0), 0u);
}

// The program's own rollback: an error raised inside a transaction (nested too) leaves none open and
// none of its rows; later statements run on their own. Without a transaction nothing is shown.
TEST(TrataErro, TheProgramsOwnRollbackUndoesTheOpenTransaction)
{
    teste::BancoTeste banco("CREATE TABLE T_ROLL (A INTEGER);");
    teste::UIRoteirizada ui;
    bool conexao = false;
    ui.respostasErro = {kRespostaCancelar, kRespostaCancelar};
    for (int niveis : {1, 2}) {
        for (int i = 0; i < niveis; ++i)
            gConexao.iniciaTransacao();
        gConexao.executa("INSERT INTO T_ROLL VALUES (1)");
        TrataErro(ErroSistema(5, "x"), true, true, true, conexao, false, "");
        // With two levels open the depth must drop to zero, not to one.
        EXPECT_EQ(gConexao.profundidadeTransacao(), 0) << niveis;
        gConexao.executa("INSERT INTO T_ROLL VALUES (2)"); // joins nothing: kept
        EXPECT_EQ(gConexao.consulta("SELECT COUNT(*) N FROM T_ROLL WHERE A = 1")["N"].inteiro(), 0) << niveis;
    }
    // One row per pass. Had the first pass left a transaction open, the rollback of the second
    // would have taken its row away too.
    EXPECT_EQ(gConexao.consulta("SELECT COUNT(*) N FROM T_ROLL")["N"].inteiro(), 2);
    ui.respostasErro = {kRespostaCancelar};
    TrataErro(ErroSistema(5, "x"), true, true, true, conexao, false, "");
    EXPECT_TRUE(ui.caixas.empty());
}
