// The expense grid of the payable-title screen: the shares of the chosen accounts, the accounts
// passed over, replacing or appending, the cell checks, the default percentage, and the delete
// button that removes the duplicate's apportionment in one transaction and opens it for editing.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "payables/screens/pg_desp_rat.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/pesquisa.h"
#include "shell/tela_protocolo.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

// Analytic expense accounts 300 to 305 that user 1's group may post to; 310 synthetic; 320 analytic
// but outside the group; 330 a revenue account. Duplicate 2400001/2024 has lines 1 (split over a cost
// centre) and 2; line 3 belongs to another duplicate.
const char* kDespesas = R"SQL(
UPDATE GLB_DESP_REC SET TP_DESP_REC = 0, TP = 1, STS_CNT = 0;
INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, STS_CNT, TP_DESP_REC, TP) VALUES
  (1, 303, 'AGUA', 0, 0, 1), (1, 304, 'TELEFONE', 0, 0, 1), (1, 305, 'LIMPEZA', 0, 0, 1),
  (1, 310, 'DESPESAS GERAIS', 0, 0, 0), (1, 320, 'DIRETORIA', 0, 0, 1), (1, 330, 'VENDAS', 0, 1, 1);
INSERT INTO GLB_GRP_USU (CD_GRP, DS_GRP, TD_PRIV, STS_GRP) VALUES (1, 'FINANCEIRO', 0, 0);
INSERT INTO GLB_USU_GRP (CD_USU, CD_GRP) VALUES (1, 1);
INSERT INTO GLB_GRP_USU_GLB_DESP_REC (CD_EMP, CD_DESP_REC, CD_GRP) VALUES
  (1, 300, 1), (1, 301, 1), (1, 302, 1), (1, 303, 1), (1, 304, 1), (1, 305, 1), (1, 310, 1);
INSERT OR IGNORE INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'USUARIO MASTER');
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES (1, 1, 2400001, 2024, 0);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF, DT_CAD) VALUES
  (1, 1, 1, 300, 60, 60, '2024-03-01', '2024-03-01 09:10:00'), (1, 1, 2, 301, 40, 40, '2024-03-01', '2024-03-01'),
  (1, 1, 3, 301, 100, 50, '2024-03-01', '2024-03-01');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES
  (1, 1, 2400001, 2024, 1), (1, 1, 2400001, 2024, 2), (1, 1, 2400002, 2024, 3);
INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP, DT_CAD, CD_USU) VALUES
  (1, 40, 1, 60, '2024-03-02', 1), (1, 40, 3, 50, '2024-03-02', 1);
)SQL";

// Each test starts from the base fixture's data plus kDespesas. Two column numberings meet here:
// the arrays count columns from 1 and the grid from 0, so a percentage is array column 3 and grid
// column 2. Rows count from 1 in both, while model()->index() counts them from 0.
class DespesasPgCred : public TelaPgCred {
  protected:
    // The base goes first because kDespesas updates and extends tables that must already be there.
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kDespesas);
    }
    // The deletion test leaves an apportionment window open, and it would otherwise live on into
    // the next test. What is still open after the base teardown is destroyed here.
    void TearDown() override
    {
        TelaPgCred::TearDown();
        // Deleting one window may take others with it.
        std::vector<QPointer<QWidget>> abertas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_DESP_RAT*>(w)) abertas.emplace_back(w);
        // A QPointer turns null when its window dies, and deleting null does nothing, so a window
        // already taken along by another is not deleted twice.
        for (QPointer<QWidget>& w : abertas)
            delete w.data();
    }
    GradeDados* grade() { return tela->controle<GradeDados>("TDBGridDespesas"); }
    // A new title emitted on 10/03/2024 whose documents total the amount.
    void novoTitulo(const char* total)
    {
        tela->Acao_momento();
        // A failed ASSERT in a helper leaves the helper alone, not the test that called it, so the
        // checks after it would then run on a screen that is not in new mode.
        ASSERT_EQ(tela->mEstado, 2);
        // The emission date is where the 03/2024 competence expected on the new lines comes from.
        tela->controle<CaixaMascara>("MSK_DTEMISSAO")->defineText("10/03/2024");
        tela->mArrayNotasFiscais.SetValue(1, 1, "000123");
        // The total goes straight into the array, past the document grid's cell checks. It is the
        // amount that the expense percentages are taken from.
        tela->mArrayNotasFiscais.SetValue(1, 3, total);
    }
    // Fills the global selection that PreencheDespesasSelecionadas and GeraPercDesp work from,
    // with one account per row in column 0 and rows from 1. The order matters, since the last
    // chosen account takes the rounding rest. Each call replaces the earlier selection.
    void escolhe(const std::vector<long>& contas)
    {
        gContasSelecionadas.ReDim(1, static_cast<int>(contas.size()), 0, 0);
        for (size_t i = 0; i < contas.size(); ++i)
            gContasSelecionadas.SetValue(static_cast<int>(i) + 1, 0, static_cast<long long>(contas[i]));
    }
    // Code, percentage, value and competence of the lines, up to the first row without a code.
    std::vector<std::string> despesas()
    {
        // A line written below an empty row would not be seen here, so an equal list also shows
        // that the lines sit together from row 1.
        std::vector<std::string> r;
        for (int l = 1; l <= tela->mArrayDespesas.UpperBound(1); ++l) {
            const QString codigo = grade()->celula(l, 0);
            if (codigo.isEmpty()) break;
            r.push_back((codigo + " " + grade()->celula(l, 2) + " " + grade()->celula(l, 3) + " " +
                         grade()->celula(l, 4))
                            .toStdString());
        }
        return r;
    }
};

// Each chosen account gets 100 divided by the number chosen, rounded to two places, and the last
// one takes what is left. For six accounts that is 16,67 five times, or 83,35, and 16,65 for the
// last, whose share of 1.000,00 is 166,50.
TEST_F(DespesasPgCred, TheChosenAccountsShareTheDocumentsTotal)
{
    struct Caso {
        const char* total;
        std::vector<long> contas;
        std::vector<std::string> linhas;
        std::vector<std::string> mensagens;
    };
    const std::string semAcesso =
        "Este usuário não tem autorização para fazer lançamentos na conta contábil: "
        "\r\n0320 - DIRETORIA";
    const std::string sintetica =
        "Não são permitidos contas sintêticas ! O Sistema descartará as contas sintêticas .";
    // In the third case the divisor is still the five chosen accounts, so each share is 20,00
    // although two lines result. Account 302 keeps 20,00 as percentage but gets 80,00 as value,
    // which is 100,00 less the 20,00 of 301. The repeated 301 and the unknown 999 are dropped
    // without a message; 320 is named in one.
    const Caso casos[] = {
        {"100,00",
         {300, 301, 302},
         {"0300 33,33 33,33 03/2024", "0301 33,33 33,33 03/2024", "0302 33,34 33,34 03/2024"},
         {}},
        {"1.000,00",
         {300, 301, 302, 303, 304, 305},
         {"0300 16,67 166,70 03/2024", "0301 16,67 166,70 03/2024", "0302 16,67 166,70 03/2024",
          "0303 16,67 166,70 03/2024", "0304 16,67 166,70 03/2024", "0305 16,65 166,50 03/2024"},
         {}},
        // Passed over accounts take no row; the last chosen one closes against the whole column.
        {"100,00",
         {301, 320, 301, 999, 302},
         {"0301 20,00 20,00 03/2024", "0302 20,00 80,00 03/2024"},
         {semAcesso}},
        // When the last chosen account is passed over, nothing takes the rest.
        {"100,00", {301, 302, 310}, {"0301 33,33 33,33 03/2024", "0302 33,33 33,33 03/2024"}, {sintetica}},
    };
    for (const Caso& c : casos) {
        novoTitulo(c.total);
        escolhe(c.contas);
        tela->PreencheDespesasSelecionadas();
        EXPECT_EQ(despesas(), c.linhas) << c.contas.size();
        EXPECT_EQ(ui.textos(), c.mensagens);
        // Messages pile up in ui.caixas, so without this the next case would also see the ones
        // from this case.
        ui.caixas.clear();
        tela->Limpar();
    }
}

// With lines already in the grid, the screen asks whether to replace them. No keeps them and
// appends the new ones; Yes leaves the new selection alone in the grid.
TEST_F(DespesasPgCred, ANewChoiceReplacesOrFollowsTheLines)
{
    // No: appended; the new lines share what the kept lines leave, never below 0.
    const struct {
        const char* total;
        const char* percAntigo;
        const char* valorAntigo;
        std::vector<std::string> linhas;
    } casos[] = {
        {"100,00",
         "100,00",
         "100,00",
         {"0300 100,00 100,00 03/2024", "0301 0,00 0,00 03/2024", "0302 0,00 0,00 03/2024"}},
        {"300,00",
         "60,00",
         "180,00",
         {"0300 60,00 180,00 03/2024", "0301 20,00 60,00 03/2024", "0302 20,00 60,00 03/2024"}},
        {"100,00",
         "40,00",
         "40,00",
         {"0300 40,00 40,00 03/2024", "0301 30,00 30,00 03/2024", "0302 30,00 30,00 03/2024"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.percAntigo);
        novoTitulo(c.total);
        escolhe({300});
        tela->PreencheDespesasSelecionadas();
        // Overwriting the kept line directly sets how much is left to share. With 60,00 kept of
        // 300,00, 40,00 % remains, so two accounts get 20,00 % each, which is 60,00 in value. With
        // 100,00 kept, both get 0,00.
        tela->mArrayDespesas.SetValue(1, 3, c.percAntigo);
        tela->mArrayDespesas.SetValue(1, 4, c.valorAntigo);
        escolhe({301, 302});
        // The answer has to be queued before the call, because the question is asked inside it.
        ui.respostasCaixa = {vbNo};
        tela->PreencheDespesasSelecionadas();
        EXPECT_EQ(despesas(), c.linhas);
        tela->Limpar();
    }
    novoTitulo("100,00");
    escolhe({300});
    tela->PreencheDespesasSelecionadas();
    ui.respostasCaixa = {vbYes};
    escolhe({303});
    tela->PreencheDespesasSelecionadas();
    EXPECT_EQ(despesas(), std::vector<std::string>{"0303 100,00 100,00 03/2024"});
    EXPECT_EQ(ui.caixas.back().texto, "Deseja Substituir os itens existente pela nova seleção?");
}

// Row 1 is filled with account 301 first, so that the table of cases typed in row 2 has a line to
// collide with. The last part returns to row 1 to follow percentage and value as each recalculates
// the other.
TEST_F(DespesasPgCred, CellChecks)
{
    // With a zero total there is nothing to share, so even a valid account is refused until the
    // documents have a value.
    novoTitulo("0,00");
    EXPECT_FALSE(grade()->editaCelula(1, 0, "301"));
    EXPECT_EQ(ui.textos(),
              std::vector<std::string>{"Informe o valor total da nota fiscal para rateio de despesas."});
    ui.caixas.clear();

    tela->mArrayNotasFiscais.SetValue(1, 3, "200,00");
    ASSERT_TRUE(grade()->editaCelula(1, 0, "301"));
    EXPECT_EQ(grade()->celula(1, 1), "ENERGIA");
    EXPECT_EQ(grade()->celula(1, 4), "03/2024");
    EXPECT_TRUE(grade()->editaCelula(1, 0, "0301")); // the row's own code
    struct Caso {
        int coluna;
        const char* digitado;
        bool aceito;
        const char* mensagem;
    };
    // A null message means that no box may appear at all, so the text, the unknown account and the
    // revenue account are refused silently. The competence limit includes its own month: 03/2024
    // is taken and 04/2024 refused.
    const Caso casos[] = {
        {0, "301", false, "Conta de despesa já informada."},
        {0, "abc", false, nullptr},
        {0, "9999", false, nullptr},
        {0, "330", false, nullptr}, // a revenue account
        {0, "310", false, "Esta conta não é analitica ! Por favor, informe uma conta analitica ."},
        {0, "320", false, "Este usuário não tem autorização para fazer lançamentos nesta conta contábil ."},
        {4, "13/2024", false, "Mês/Ano escolhido incorreto."},
        {4, "04/2024", false, "Mês/Ano escolhido maior que o mês corrente."},
        {4, "03/2024", true, nullptr},
        {4, "12/2023", true, nullptr},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(grade()->editaCelula(2, c.coluna, c.digitado), c.aceito) << c.digitado;
        EXPECT_EQ(ui.textos(), c.mensagem ? std::vector<std::string>{c.mensagem} : std::vector<std::string>{})
            << c.digitado;
        ui.caixas.clear();
    }

    // A percentage sets the value and a value the percentage; a text that is no number is refused,
    // naming the cell, and changes nothing.
    EXPECT_TRUE(grade()->editaCelula(1, 2, "25"));
    EXPECT_EQ(grade()->celula(1, 2), "25,00");
    EXPECT_EQ(grade()->celula(1, 3), "50,00");
    // The value is rounded to 33,33 and then divided by 200,00, giving 16,665 %, which rounds up
    // to 16,67.
    EXPECT_TRUE(grade()->editaCelula(1, 3, "33,333"));
    EXPECT_EQ(grade()->celula(1, 3), "33,33");
    EXPECT_EQ(grade()->celula(1, 2), "16,67");
    EXPECT_FALSE(grade()->editaCelula(1, 2, "x"));
    EXPECT_EQ(ui.textos(),
              std::vector<std::string>{"O valor digitado em \"% Perc\" (linha 1) não é um número: x\r\n\r\n"
                                       "Digite o valor sem separador de milhar, como 1000,00."});
    EXPECT_EQ(grade()->celula(1, 2), "16,67");
    EXPECT_EQ(grade()->celula(1, 3), "33,33");
    // The value follows the percentage as shown: 33,335 shows 33,34, which is 66,68 of 200,00.
    EXPECT_TRUE(grade()->editaCelula(1, 2, "33,335"));
    EXPECT_EQ(grade()->celula(1, 2), "33,34");
    EXPECT_EQ(grade()->celula(1, 3), "66,68");
    // And the percentage the value as shown: 100,005 shows 100,01, which is 50,01 % (not 50,00).
    EXPECT_TRUE(grade()->editaCelula(1, 3, "100,005"));
    EXPECT_EQ(grade()->celula(1, 3), "100,01");
    EXPECT_EQ(grade()->celula(1, 2), "50,01");

    tela->Limpar();
    // The same competence was accepted in the loop above, so this refusal comes from the cleared
    // screen and not from the text.
    EXPECT_FALSE(grade()->editaCelula(1, 4, "03/2024"));
}

// The proposal depends on how many accounts are chosen and on what the lines already hold. Three
// accounts on an empty grid give 33,33; once two lines hold 66,66, the third is offered the
// remaining 33,34, so the column closes at 100,00.
TEST_F(DespesasPgCred, TheDefaultPercentageOfANewLine)
{
    novoTitulo("100,00");
    escolhe({300, 301, 302});
    EXPECT_EQ(tela->GeraPercDesp(), Decimal::deTexto("33.33").value());
    tela->mArrayDespesas.SetValue(1, 1, "0300");
    tela->mArrayDespesas.SetValue(1, 3, "33,33");
    tela->mArrayDespesas.SetValue(2, 1, "0301");
    tela->mArrayDespesas.SetValue(2, 3, "33,33");
    EXPECT_EQ(tela->GeraPercDesp(), Decimal::deTexto("33.34").value());
}

TEST_F(DespesasPgCred, TheSearchOpensOnTheCellButtonInNewAndShownModes)
{
    int pesquisas = 0;
    // The hook stands in for the search window, so openings can be counted without a dialog
    // waiting for input.
    gExibePesquisa = [&](FRM_PESQUISA&) { ++pesquisas; };
    grade()->ButtonClick(0);
    EXPECT_EQ(pesquisas, 0); // idle screen
    novoTitulo("100,00");
    tela->show();
    // The cell button belongs to the current cell, so the account cell of the first row is made
    // current before asking for it.
    grade()->setCurrentIndex(grade()->model()->index(0, 0));
    QToolButton* botao = grade()->botaoCelula();
    ASSERT_NE(botao, nullptr);
    botao->click();
    EXPECT_EQ(pesquisas, 1);
}

// F2 typed in the grid is the shortcut menu's "Incluir", which saves, as everywhere on the screen;
// Enter on a row without an account still opens the account search.
TEST_F(DespesasPgCred, F2InTheGridSavesAndEnterOnAnIncompleteRowSearches)
{
    int pesquisas = 0;
    gExibePesquisa = [&](FRM_PESQUISA&) { ++pesquisas; };
    MDI_MENU& menu = MdiMenu();
    LigaProtocoloTelas(menu);
    novoTitulo("100,00");
    DefineTelaAtiva(tela.get()); // the shortcut menu's keys act in the screen's window
    tela->show();
    tela->activateWindow();
    // Qt matches a window's shortcuts while that window is active, so F2 must wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    grade()->setFocus();
    // The percentage cell is chosen on purpose: Enter has to open the account search from here
    // too, because the row has no account.
    grade()->setCurrentIndex(grade()->model()->index(0, 2));

    // Answering No stops at the question, which is enough to show that F2 reached the save action,
    // and nothing is written.
    ui.respostasCaixa.push_back(vbNo);
    QTest::keyClick(grade(), Qt::Key_F2);
    ASSERT_FALSE(ui.caixas.empty());
    EXPECT_EQ(ui.caixas.back().texto, "Deseja gravar a duplicata atual?");
    EXPECT_EQ(pesquisas, 0);

    QTest::keyClick(grade(), Qt::Key_Return);
    EXPECT_EQ(pesquisas, 1);
    DescarregaMdiMenu();
}

// Three presses of the same button run in turn: declined, failing halfway, and successful. The
// first two must leave the tables as they were, so that the third still has everything to delete.
TEST_F(DespesasPgCred, DeletingRemovesLinesSplitsAndLinksAndOpensTheApportionment)
{
    // Takes the line codes from the three apportionment tables, so one comparison covers lines,
    // links and cost centre splits together.
    auto rateio = [] {
        return std::vector<std::vector<std::string>>{
            linhas("PG_DESP_RAT", "CD_RAT_DESP", "CD_RAT_DESP"),
            linhas("PG_DESP_RAT_PG_CRED", "CD_RAT_DESP", "CD_RAT_DESP"),
            linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_RAT_DESP", "CD_RAT_DESP")};
    };
    carrega(2400001, 1);
    auto* botao = tela->controle<QPushButton>("CmdExcluirDespesas");
    ASSERT_TRUE(botao->isEnabled());
    const auto antes = rateio();

    ui.respostasCaixa = {vbNo};
    botao->click();
    EXPECT_EQ(rateio(), antes);

    // A refused delete rolls back the rows already deleted.
    executaNativo("CREATE TRIGGER recusa BEFORE DELETE ON PG_DESP_RAT WHEN OLD.CD_RAT_DESP = 2 "
                  "BEGIN SELECT RAISE(ABORT, 'recusado'); END;");
    ui.respostasCaixa = {vbYes};
    ui.respostasErro = {kRespostaCancelar};
    botao->click();
    EXPECT_EQ(rateio(), antes);
    // The title must stay shown after the failure, or the next press would have nothing to act on.
    EXPECT_EQ(tela->mEstado, 4);
    executaNativo("DROP TRIGGER recusa;");

    ui.respostasCaixa = {vbYes};
    botao->click();
    using L = std::vector<std::string>;
    EXPECT_EQ(rateio(), (std::vector<L>{L{"3"}, L{"3"}, L{"3"}}));
    EXPECT_EQ(tela->mEstado, 1);
    PG_DESP_RAT* aberta = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<PG_DESP_RAT*>(w)) aberta = d;
    ASSERT_NE(aberta, nullptr);
    EXPECT_TRUE(aberta->isVisible());
    // The fields are compared as numbers, so leading zeros in them make no difference.
    EXPECT_EQ(aberta->controle<QLineEdit>("TxtDUP")->text().toLong(), 2400001);
    EXPECT_EQ(aberta->controle<QLineEdit>("TxtAno")->text().toLong(), 2024);
}

} // namespace

// Renaming the table makes the account query itself fail. That must show up as an error naming the
// table, and not pass for an unknown account, which is refused silently.
TEST_F(DespesasPgCred, AFailingLookupIsReportedAndRefusesTheCell)
{
    novoTitulo("200,00");
    executaNativo("ALTER TABLE GLB_DESP_REC RENAME TO GLB_DESP_REC_FORA");
    ui.respostasErro = {kRespostaCancelar};
    EXPECT_FALSE(grade()->editaCelula(1, 0, "301"));
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_NE(ui.erros[0].detalhes.find("GLB_DESP_REC"), std::string::npos) << ui.erros[0].detalhes;
    EXPECT_EQ(grade()->celula(1, 0), "");
    // With the table back, the same edit succeeds, which shows that the failure left the row and
    // the screen usable.
    executaNativo("ALTER TABLE GLB_DESP_REC_FORA RENAME TO GLB_DESP_REC");
    EXPECT_TRUE(grade()->editaCelula(1, 0, "301"));
    EXPECT_EQ(grade()->celula(1, 1), "ENERGIA");
}
