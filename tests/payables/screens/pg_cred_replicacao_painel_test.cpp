// The forecast-replication panel of the payable-title screen: the list, its grid rules and the save of
// the forecasts, on the screen's fixture (title 4 is a forecast of supplier 10 for 50,00).
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "data/globais.h"
#include "fixture_pg_cred.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/tela_protocolo.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

class ReplicacaoPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo("INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES "
                      "(1, 1, 992400001, 2024, 5);");
    }
    void TearDown() override
    {
        TelaPgCred::TearDown();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_CENTRO_CUSTO_RAT*>(w)) delete w;
    }
    bool painelAberto() { return !tela->controle<QWidget>("PFProvisionamento")->isHidden(); }
    // The forecast under that title text, shown with one document and one expense line.
    void mostra(const std::string& titulo, const char* competencia = "03/2024")
    {
        AbreConsulta("UPDATE PG_CRED SET NR_TIT = " + TextoSql(titulo) + " WHERE CD_PG_CRED = 4");
        carrega(992400001, 1);
        ASSERT_EQ(texto("Txt_Titulo").toStdString(), titulo);
        ArrayGrade& n = tela->mArrayNotasFiscais;
        n.ReDim(1, 10, 1, 5);
        n.SetValue(1, 1, "000123");
        n.SetValue(1, 2, "01/03/2024");
        n.SetValue(1, 3, "50,00");
        ArrayGrade& d = tela->mArrayDespesas;
        d.ReDim(1, 10, 1, 6);
        d.SetValue(1, 1, "0301");
        d.SetValue(1, 2, "ENERGIA");
        d.SetValue(1, 3, "100,00");
        d.SetValue(1, 4, "50,00");
        d.SetValue(1, 5, competencia);
    }
    // Every 30 days from 15/01/2024.
    void gera(const char* quantidade)
    {
        tela->CMD_DUPL_Click();
        ASSERT_TRUE(painelAberto());
        poe("TxtVenc", "30");
        poe("TxtParcela", quantidade);
        tela->controle<CaixaMascara>("MskDtBase")->defineText("15/01/2024");
        tela->GeraVencimentosReplicacao();
    }
    void grava()
    {
        ui.respostasCaixa.push_back(vbYes);
        tela->CMD_GRV_Click();
    }
    V lista()
    {
        V r;
        const ArrayGrade& a = tela->mArrayReplicacao;
        for (int l = 1; l <= a.UpperBound(1); ++l)
            if (!a.Value(l, 1).nulo() && !a.Value(l, 1).texto().empty())
                r.push_back(a.Value(l, 1).texto() + " " + a.Value(l, 2).texto() + " " +
                            a.Value(l, 3).texto());
        return r;
    }
    V previsoes()
    {
        return linhas("PG_CRED", "NR_TIT, PARC, TP_DP, VLR_DP, DT_VENCTO, DT_EMIS, CD_FORN, ANO, CD_BC",
                      "CD_PG_CRED", "CD_PG_CRED > 4");
    }
};

} // namespace

TEST_F(ReplicacaoPgCred, WritesOneForecastPerRowAndRefusesASecondReplication)
{
    mostra("NF 123");
    gera("3");
    EXPECT_EQ(lista(), (V{"001 14/02/2024 50,00", "002 15/03/2024 50,00", "003 14/04/2024 50,00"}));
    EXPECT_EQ(rotulo("LBL_TOTAL_PARC"), "150,00");
    EXPECT_FALSE(tela->controle<QWidget>("picFrame1")->isEnabled());

    // The grid: a due date that is no date is refused, a value is re-written and totalled.
    auto* grade = tela->controle<GradeDados>("TDBGridReplicacaoDuplicata");
    EXPECT_FALSE(grade->editaCelula(1, 1, "31/02/2024"));
    EXPECT_EQ(ui.caixas.back().texto, "Data informada inválida!");
    EXPECT_TRUE(grade->editaCelula(1, 2, "60"));
    EXPECT_EQ(grade->celula(1, 2), "60,00");
    EXPECT_EQ(rotulo("LBL_TOTAL_PARC"), "160,00");
    EXPECT_FALSE(grade->editaCelula(1, 2, "1,000,00"));
    EXPECT_EQ(ui.caixas.back().texto,
              "O valor digitado em \"Valor\" (linha 1) não é um número: 1,000,00\r\n\r\n"
              "Digite o valor sem separador de milhar, como 1000,00.");
    EXPECT_EQ(grade->celula(1, 2), "60,00");
    EXPECT_EQ(rotulo("LBL_TOTAL_PARC"), "160,00");

    grava();
    EXPECT_EQ(ui.caixas[ui.caixas.size() - 1].texto,
              "Deseja Gravar as previsões de contas a pagar para a Filial: 001");
    EXPECT_EQ(previsoes(), (V{"NF 123-2|1|5|60|14/02/2024|14/02/2024|10|2024|237",
                              "NF 123-3|1|5|50|15/03/2024|15/03/2024|10|2024|237",
                              "NF 123-4|1|5|50|14/04/2024|14/04/2024|10|2024|237"}));
    // Each its own duplicate, with its documents issued on its due date and its expense line in
    // its due month.
    EXPECT_EQ(linhas("PG_CRED", "COUNT(DISTINCT NR_DP)", "1", "CD_PG_CRED > 4"), (V{"3"}));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF, DT_EMI_NF, VLR_NF", "DT_EMI_NF"),
              (V{"123|14/02/2024|50", "123|15/03/2024|50", "123|14/04/2024|50"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_DESP_REC, VLR_DESP, MES_ANO_REF", "MES_ANO_REF"),
              (V{"301|50|01/02/2024", "301|50|01/03/2024", "301|50|01/04/2024"}));
    EXPECT_EQ(contaLinhas("PG_CRED_PREVISAO"), 3);
    // The first forecast written is the one the tax payables link to.
    EXPECT_EQ(tela->mCdPgCredGravado, 5);
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_FALSE(painelAberto());

    // The same title again: refused while one of its forecasts is stored.
    mostra("NF 123");
    gera("2");
    const auto antes = estadoTabelas();
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Já existe provisão gerada para o Título N° NF 123, Verifique!");
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(painelAberto());
}

// The existing-forecast check sends the server the pattern alone: no bound on the title text, whose
// place among the texts would depend on how the server's collation weighs "-" and "." (a Windows
// collation all but ignores the hyphen, so "NF 123-2" may sort after "NF 123."). It finds a
// forecast whatever the case of its text.
TEST_F(ReplicacaoPgCred, TheExistingForecastCheckSendsThePatternAlone)
{
    mostra("NF 123");
    for (bool existe : {false, true}) {
        SCOPED_TRACE(existe);
        if (existe)
            AbreConsulta(
                "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, "
                "VLR_DP, STS_DP, TP_DP, CD_HIST, CD_BC) VALUES (1, 1, 90, 2024, 992400090, 1, 10, "
                "'nf 123-2', 50, 0, 5, 7, 237)");
        gUltimoSql.clear();
        EXPECT_EQ(tela->ExisteProvisaoTitulo(), existe);
        EXPECT_NE(gUltimoSql.find("NR_TIT LIKE 'NF 123-%' ESCAPE '\\'"), std::string::npos) << gUltimoSql;
        EXPECT_EQ(gUltimoSql.find("NR_TIT >"), std::string::npos) << gUltimoSql;
        EXPECT_EQ(gUltimoSql.find("NR_TIT <"), std::string::npos) << gUltimoSql;
    }
}

TEST_F(ReplicacaoPgCred, TheTitleTextIsMatchedAsTextNotAsAPattern)
{
    // A forecast that the raw pattern "NF_1%" would take for a replica of "NF_1".
    AbreConsulta("INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, "
                 "VLR_DP, STS_DP, TP_DP, CD_HIST, CD_BC) VALUES (1, 1, 90, 2024, 992400090, 1, 10, 'NFX1-2', "
                 "50, 0, 5, 7, 237)");
    // A title whose text holds "-" is not its own replica, and each is replicated once.
    for (const char* titulo : {"NF-123", "NF_1"}) {
        SCOPED_TRACE(titulo);
        mostra(titulo);
        gera("1");
        grava();
        EXPECT_EQ(linhas("PG_CRED", "COUNT(*)", "1", "NR_TIT = '" + std::string(titulo) + "-2'"), (V{"1"}));
        EXPECT_EQ(tela->mEstado, 1);

        mostra(titulo);
        gera("1");
        grava();
        EXPECT_EQ(ui.caixas.back().texto,
                  "Já existe provisão gerada para o Título N° " + std::string(titulo) + ", Verifique!");
        tela->CMD_VLT_DUPL_Click();
        EXPECT_FALSE(painelAberto());
        EXPECT_TRUE(tela->controle<QWidget>("picFrame1")->isEnabled());
    }
}

TEST_F(ReplicacaoPgCred, AFailingForecastWritesNone)
{
    // A competence that is no month stops the save at the first forecast.
    mostra("NF 9", "13/2024");
    gera("3");
    const auto antes = estadoTabelas();
    grava();
    EXPECT_EQ(ui.textos(), (V{"Deseja Gravar as previsões de contas a pagar para a Filial: 001",
                              "Mês/Ano referência inválidos.", "Transação não efetuada."}));
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(painelAberto());

    // The writer failing on the second forecast takes the first back with it.
    executaNativo("CREATE TRIGGER SEGUNDA_PREVISAO BEFORE INSERT ON PG_CRED WHEN NEW.NR_TIT = 'NF 9-3' "
                  "BEGIN SELECT RAISE(ABORT, 'recusada'); END;");
    tela->mArrayDespesas.SetValue(1, 5, "03/2024");
    ui.respostasErro.push_back(kRespostaCancelar);
    grava();
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(painelAberto());
}

TEST_F(ReplicacaoPgCred, ThePanelWaitsForTheCostCentreSplit)
{
    // The forecast's expense line of account 300 asks for cost centres and has none yet.
    executaNativo(R"SQL(
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_RATEIO_CENTRO_CUSTO', '1');
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF) VALUES
  (1, 1, 31, 300, 100, 50, '2024-03-01');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES (1, 1, 992400001, 2024, 31);
)SQL");
    mostra("NF 7");
    tela->mListaRatDesp = "31";
    tela->CMD_DUPL_Click();
    EXPECT_FALSE(painelAberto());
    EXPECT_EQ(ui.caixas.back().texto,
              "Duplicata possui lançamento de despesa sem efetuar rateio de centro de custo.");
    PG_CENTRO_CUSTO_RAT* centros = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<PG_CENTRO_CUSTO_RAT*>(w)) centros = c;
    ASSERT_NE(centros, nullptr);
    EXPECT_TRUE(centros->boolObrigaCentroCusto);

    // Once split, the panel opens; leaving the quantity counts the list from the emission date.
    executaNativo(
        "INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_RAT_DESP, CD_CENTRO_CTB, VLR_RAT_DESP) "
        "VALUES (1, 31, 40, 50)");
    tela->CMD_DUPL_Click();
    ASSERT_TRUE(painelAberto());
    poe("TxtVenc", "15");
    poe("TxtParcela", "2");
    tela->TxtParcela_LostFocus();
    ASSERT_EQ(lista().size(), 2u);
    EXPECT_EQ(lista()[0].substr(3), " 16/03/2024 50,00");
    EXPECT_EQ(lista()[1].substr(3), " 31/03/2024 50,00");
    EXPECT_EQ(std::stoi(lista()[1].substr(0, 3)), std::stoi(lista()[0].substr(0, 3)) + 1);
}

TEST_F(ReplicacaoPgCred, TheGridStartsAtItsFirstColumnAndTheSearchKeyMovesToTheDueDate)
{
    mostra("NF 1");
    gera("3");
    auto* g = tela->controle<GradeDados>("TDBGridReplicacaoDuplicata");
    g->setCurrentIndex(g->model()->index(2, 2));
    QFocusEvent entrar(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(g, &entrar);
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(g->currentIndex().column(), 0);
    // F2 in "Controle" or "Vencto" goes to "Vencto"; in "Valor" it does nothing.
    for (auto [de, para] : {std::pair{0, 1}, {1, 1}, {2, 2}}) {
        g->setCurrentIndex(g->model()->index(1, de));
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(g->currentIndex().column(), para) << de;
        EXPECT_EQ(g->currentIndex().row(), 1) << de;
    }
}

// F2 typed inside the open panel, with the title screen active, is the panel's own: in its grid (also
// in a cell's editor) the grid's search event, in its other controls "Gravar" with its question;
// never the title's save under the panel.
TEST_F(ReplicacaoPgCred, F2InsideThePanelDoesThePanelsOwnAction)
{
    MDI_MENU& menu = MdiMenu();
    LigaProtocoloTelas(menu);
    mostra("NF 1");
    gera("3");
    DefineTelaAtiva(tela.get()); // the shortcut menu's keys act in the screen's window
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    const auto antes = estadoTabelas();
    const size_t caixas = ui.caixas.size();
    auto* g = tela->controle<GradeDados>("TDBGridReplicacaoDuplicata");

    g->setFocus();
    g->setCurrentIndex(g->model()->index(1, 0));
    QTest::keyClick(g, Qt::Key_F2);
    EXPECT_EQ(g->currentIndex().column(), 1);
    g->setCurrentIndex(g->model()->index(2, 0));
    g->edit(g->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && g->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_F2);
    EXPECT_EQ(g->currentIndex().column(), 1);
    EXPECT_EQ(g->currentIndex().row(), 2);
    EXPECT_EQ(ui.caixas.size(), caixas);

    for (const char* campo : {"TxtVenc", "MskDtBase", "chkFixarDia"}) {
        SCOPED_TRACE(campo);
        QWidget* w = tela->controle<QWidget>(campo);
        w->setFocus();
        ui.respostasCaixa = {vbNo};
        QTest::keyClick(w, Qt::Key_F2);
        ASSERT_GT(ui.caixas.size(), caixas);
        EXPECT_EQ(ui.caixas.back().texto, "Deseja Gravar as previsões de contas a pagar para a Filial: 001");
    }
    for (size_t i = caixas; i < ui.caixas.size(); ++i)
        EXPECT_EQ(ui.caixas[i].texto.find("Deseja gravar a duplicata"), std::string::npos) << ui.caixas[i].texto;
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(painelAberto());
    DescarregaMdiMenu();
}

// The panel's own save writes the forecasts of the title as loaded: a branch, year or number typed
// over it is refused before the question, and nothing is written.
TEST_F(ReplicacaoPgCred, AKeyTypedOverTheShownTitleIsRefused)
{
    for (const auto& [campo, valor] : {std::pair{"TXT_FILIAL", "002"}, {"TXT_ANO", "2023"}, {"TxtDUP", "992400002"}}) {
        SCOPED_TRACE(campo);
        poe("TXT_FILIAL", "001");
        mostra("NF 123");
        gera("2");
        const auto antes = estadoTabelas();
        poe(campo, valor);
        tela->CMD_GRV_Click();
        EXPECT_NE(ui.caixas.back().texto.find("Localize o título novamente antes de gravar."), std::string::npos)
            << ui.caixas.back().texto;
        EXPECT_EQ(estadoTabelas(), antes);
        EXPECT_EQ(previsoes(), V{});
        tela->Limpar();
    }
}

namespace {

// The forecast withholds IRRF at 1,5 % (0,75 of its 50,00), whose payable goes to the tax collector.
class ReplicacaoComImposto : public ReplicacaoPgCred {
  protected:
    void SetUp() override
    {
        ReplicacaoPgCred::SetUp();
        executaNativo(R"SQL(
UPDATE GLB_DESP_REC SET TP_DESP_REC = 0, TP = 1, RATEIO_CENTRO_CUSTO = 0, STS_CNT = 0;
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 20, 'RECEITA FEDERAL', 'RFB');
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 301, CD_FORN = 20, CD_HIST = 7 WHERE CD_CTR = 1;
INSERT INTO PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP) VALUES
  (1, 1, 4, 1, 50, 1.5, 0.75);
)SQL");
    }
    QWidget* painelImpostos() { return tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS"); }
    // The main toolbar's save, twice: the first shows the withheld-tax panel, the second is its save.
    void gravaPelaBarra(bool geraDuplicatas)
    {
        ui.respostasCaixa = {vbYes};
        tela->Acao_momento();
        ASSERT_FALSE(painelImpostos()->isHidden()) << testing::PrintToString(ui.textos());
        tela->controle<QRadioButton>(geraDuplicatas ? "optGerarDupSim" : "optGerarDupNao")->setChecked(true);
        ui.respostasCaixa = {vbYes};
        tela->Acao_momento();
    }
    V impostosPagos(const std::string& titulo)
    {
        return linhas("PG_CRED_PG_CRED_IMP_RETIDO INNER JOIN PG_CRED ON PG_CRED.CD_EMP = "
                      "PG_CRED_PG_CRED_IMP_RETIDO.CD_EMP AND PG_CRED.CD_FILIAL = "
                      "PG_CRED_PG_CRED_IMP_RETIDO.CD_FILIAL AND PG_CRED.CD_PG_CRED = "
                      "PG_CRED_PG_CRED_IMP_RETIDO.CD_PG_CRED_IMP",
                      "PG_CRED.CD_FORN, PG_CRED.VLR_DP", "PG_CRED.CD_PG_CRED",
                      "PG_CRED_PG_CRED_IMP_RETIDO.CD_PG_CRED IN (SELECT CD_PG_CRED FROM PG_CRED WHERE NR_TIT "
                      "LIKE '" +
                          titulo + "-%')");
    }
};

} // namespace

// The toolbar's save with the replication panel open goes through the withheld-tax panel, whose save
// asks what the replication panel's "Gravar" asks: a second replication of the same forecast is
// refused, nothing written, whether or not the tax payables are generated.
TEST_F(ReplicacaoComImposto, TheToolbarsSaveReplicatesOnce)
{
    for (const bool sim : {true, false}) {
        const std::string titulo = sim ? "PREV S" : "PREV N";
        SCOPED_TRACE(titulo);
        mostra(titulo);
        ASSERT_EQ(tela->mArrayImpostos.Value(1, 5).textoOu(""), "0,75");
        gera("2");
        ASSERT_NO_FATAL_FAILURE(gravaPelaBarra(sim));
        ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
        EXPECT_EQ(linhas("PG_CRED", "NR_TIT, VLR_DP, DT_VENCTO", "NR_TIT", "NR_TIT LIKE '" + titulo + "-%'"),
                  (V{titulo + "-2|50|14/02/2024", titulo + "-3|50|15/03/2024"}));
        EXPECT_EQ(impostosPagos(titulo), sim ? V{"20|0.75"} : V{});

        mostra(titulo);
        gera("2");
        const auto antes = estadoTabelas();
        ASSERT_NO_FATAL_FAILURE(gravaPelaBarra(sim));
        EXPECT_EQ(ui.caixas.back().texto,
                  "Já existe provisão gerada para o Título N° " + titulo + ", Verifique!");
        EXPECT_EQ(estadoTabelas(), antes);
        EXPECT_EQ(impostosPagos(titulo), sim ? V{"20|0.75"} : V{});
        // The list stays open to be corrected or left; the proposal is gone.
        EXPECT_TRUE(painelImpostos()->isHidden());
        EXPECT_TRUE(painelAberto());
        tela->CMD_VLT_DUPL_Click();
        tela->Limpar();
    }
}

// Each forecast is issued on its due date, which the title save's locks must leave open (the title's
// branch): the accounting lock, the fiscal export and the bank-reconciliation lock. The first forecast
// (14/02/2024) under a lock of 29/02/2024 refuses the whole series, from either save; a lock that ends
// before it lets the series be written.
TEST_F(ReplicacaoComImposto, AForecastUnderALockRefusesTheSeries)
{
    const struct {
        const char* bloqueio;
        const char* mensagem;
    } casos[] = {
        {"INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, '%s', "
         "'N')",
         "Data com exportação contábil já realizada."},
        {"INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 1, '%s', 0, 'N')",
         "Data com exportação fiscal já realizada."},
        {"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('%s')",
         "Data com fechamento de conciliação bancária."},
    };
    auto bloqueia = [](const char* modelo, const char* data) {
        std::string sql = modelo;
        sql.replace(sql.find("%s"), 2, data);
        executaNativo(sql + ";");
    };
    mostra("PREV");
    gera("2");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        bloqueia(c.bloqueio, "2024-02-29");
        const auto antes = estadoTabelas();
        grava();
        EXPECT_EQ(ui.caixas.back().texto, c.mensagem);
        EXPECT_EQ(estadoTabelas(), antes);
        EXPECT_TRUE(painelAberto());
        ui.caixas.clear();
        ASSERT_NO_FATAL_FAILURE(gravaPelaBarra(true));
        EXPECT_EQ(ui.caixas.back().texto, c.mensagem);
        EXPECT_EQ(estadoTabelas(), antes);
        EXPECT_TRUE(painelImpostos()->isHidden());
        executaNativo(
            "DELETE FROM CTB_CONTROLE_EXPORTACAO; DELETE FROM CTB_EXP_CTR; DELETE FROM BC_LANC_DT_CONC_BLQ;");
    }
    // Every lock in January: the February and March forecasts are written.
    for (const auto& c : casos)
        bloqueia(c.bloqueio, "2024-01-31");
    grava();
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT, DT_EMIS", "NR_TIT", "NR_TIT LIKE 'PREV-%'"),
              (V{"PREV-2|14/02/2024", "PREV-3|15/03/2024"}));
    EXPECT_EQ(tela->mEstado, 1);
}
