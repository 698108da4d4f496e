// The expense apportionment screen offscreen: the title lookup and display, the lines grid and its
// save, the period analysis, the document correction and the issue-date change; the default share
// and the checks before saving as plain functions.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "../engines/fixture_pagar.h"
#include "data/versao.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_desp_rat.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

const char* kTitulo = R"SQL(
DELETE FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO;
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 1, 1);
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 10, 'FORNECEDOR DEZ', 'DEZ');
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES
  (1, 1, 2400001, 2024, 2), (1, 1, 2400001, 2023, 2), (1, 1, 2400002, 2024, 2);
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, VLR_DP, SLD_DP, STS_DP, DT_EMIS,
                     CD_HIST, TP_DP) VALUES
  (1, 1, 1, 2400001, 2024, 1, 10, 500, 500, 0, '2024-03-01', 7, 2),
  (1, 1, 2, 2400001, 2024, 2, 10, 500, 0, 1, '2024-03-05', 5, 2),
  (1, 1, 3, 2400001, 2024, 3, 10, 100, 100, 3, '2024-03-05', 5, 2),
  (1, 1, 4, 2400001, 2023, 1, 10, 50, 50, 0, '2023-05-01', 7, 2),
  (1, 1, 5, 2400002, 2024, 1, 10, 10, 10, 0, '2024-03-02', 7, 2),
  (1, 1, 6, 2400002, 2024, 2, 10, 20, 20, 0, '2024-03-02', 7, 2),
  (1, 1, 7, 2400002, 2024, 3, 10, 30, 30, 6, '2024-03-02', 7, 2);
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
  (1, 1, 2400001, 2024, 1001, '2024-03-01', 600, 1), (1, 1, 2400001, 2024, 1002, '2024-03-01', 400, 1),
  (1, 1, 2400001, 2023, 999, '2023-05-01', 50, 1);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF) VALUES
  (1, 1, 20, 301, 50, 500, '2024-03-01'), (1, 1, 21, 300, 50, 500, '2024-03-01'),
  (1, 1, 22, 301, 100, 50, '2023-05-01');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES
  (1, 1, 2400001, 2024, 20), (1, 1, 2400001, 2024, 21), (1, 1, 2400001, 2023, 22);
INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_LANCTO) VALUES
  (1, 40, 4, 'LOJA', 1);
INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP) VALUES (1, 40, 21, 500);
)SQL";

// An array of lines: code, percentage, value; a line with a code has the month the grid gives it.
ArrayGrade linhasRateio(const std::vector<std::array<const char*, 3>>& linhas, const char* mes = "03/2024")
{
    ArrayGrade a(1, 10, 1, 5);
    for (size_t i = 0; i < linhas.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            if (*linhas[i][c])
                a.SetValue(static_cast<int>(i) + 1, c == 0 ? 1 : c + 2, db::Valor(std::string(linhas[i][c])));
        if (*linhas[i][0]) a.SetValue(static_cast<int>(i) + 1, kRatMes, db::Valor(std::string(mes)));
    }
    return a;
}

class TelaDespRat : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        executaNativo(kTitulo);
        tela = std::make_unique<PG_DESP_RAT>();
        tela->Form_Load();
    }
    void TearDown() override
    {
        tela.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_CENTRO_CUSTO_RAT*>(w)) delete w;
    }
    QString rotulo(const char* n) { return tela->controle<QLabel>(n)->text(); }
    QString campo(const char* n) { return tela->controle<QLineEdit>(n)->text(); }
    GradeDados* despesas() { return tela->controle<GradeDados>("TDBGridDespesa"); }
    QTableWidget* parcelas() { return tela->controle<QTableWidget>("MSHFlexGridParcelas"); }
    void carrega(long numero)
    {
        tela->controle<QLineEdit>("TXT_FILIAL")->setText("1");
        tela->controle<QLineEdit>("TxtDUP")->setText(QString::number(numero));
        tela->controle<QLineEdit>("TxtAno")->setText("1");
        tela->TxtAno_LostFocus();
    }
    void periodo()
    {
        tela->controle<CaixaMascara>("MSK_DTINI")->defineText("01/03/2024");
        tela->controle<CaixaMascara>("MSK_DTFIM")->defineText("31/03/2024");
    }
    std::unique_ptr<PG_DESP_RAT> tela;
};
} // namespace

TEST(RateioDespesa, DefaultShareAndChecksBeforeSaving)
{
    // Three accounts picked on an empty grid: 33,33, then 66,67, then 0,00.
    ArrayGrade a = linhasRateio({{"0301", "", ""}});
    EXPECT_EQ(GeraPercDesp(a, 3).texto(), "33.33");
    a = linhasRateio({{"0301", "33,33", ""}, {"0302", "", ""}});
    EXPECT_EQ(GeraPercDesp(a, 3).texto(), "66.67");
    a = linhasRateio({{"0301", "33,33", ""}, {"0302", "66,67", ""}, {"0300", "", ""}});
    EXPECT_EQ(GeraPercDesp(a, 3).texto(), "0");

    struct Caso {
        std::string historico;
        ArrayGrade linhas;
        std::optional<std::string> mensagem;
    };
    const Decimal mil(1000);
    const std::vector<Caso> casos = {
        {"0", linhasRateio({{"0301", "100,00", "1.000,00"}}), "Informe um histórico!"},
        {"7", linhasRateio({}), "Informe o rateio de despesas!"},
        // A row without a code is not saved, so it does not count towards the total.
        {"7", linhasRateio({{"0301", "60,00", "600,00"}, {"", "40,00", "400,00"}}),
         "Valor do rateio de despesa não confere com o valor total nota fiscal!"},
        {"7", linhasRateio({{"0301", "60,01", "600,00"}, {"0300", "40,00", "400,00"}}),
         "O rateio da despesa está diferente de 100%"},
        // A blank row between lines: the save writes both lines, and so do the checks read them.
        {"7", linhasRateio({{"0301", "60,00", "600,00"}, {"", "", ""}, {"0300", "40,00", "400,00"}}),
         std::nullopt},
        // A month that makes no date is refused here, before the save's transaction.
        {"7", linhasRateio({{"0301", "100,00", "1.000,00"}}, "13/2024"), "Mês/Ano referência inválidos!"},
        {"7", linhasRateio({{"0301", "100,00", "1.000,00"}}, ""), "Mês/Ano referência inválidos!"},
    };
    for (const Caso& c : casos) {
        auto falha = ValidaRateio(c.linhas, c.historico, mil);
        EXPECT_EQ(falha ? std::optional(falha->mensagem) : std::nullopt, c.mensagem);
    }
}

TEST_F(TelaDespRat, ShowsTheTitleWithItsInstalmentsAndLines)
{
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(rotulo("StatusBar1_1"), "15/03/2024");
    carrega(2400001);
    // The latest year; the whole value of its instalments that are not cancelled; the lowest one's date.
    EXPECT_EQ(campo("TxtAno"), "2024");
    EXPECT_EQ(rotulo("LBL_VLR_DP"), "1.000,00");
    EXPECT_EQ(rotulo("LBL_DT_EMIS"), "01/03/2024");
    EXPECT_EQ(rotulo("LBL_VLR_NF"), "1.000,00"); // the 2023 title's document is not this one's
    EXPECT_EQ(rotulo("LBL_PARC_TOT"), "3");
    EXPECT_EQ(rotulo("LBL_HIST"), "COMPRAS");
    ASSERT_EQ(parcelas()->rowCount(), 4);
    EXPECT_EQ(CelulaFlex(parcelas(), 3, 0), "003");
    EXPECT_EQ(CelulaFlex(parcelas(), 3, 2), "0,00");
    EXPECT_EQ(CelulaFlex(parcelas(), 3, 3), "CANCELADA");
    EXPECT_EQ(rotulo("LBL_VLR_PARCELAMENTO"), "1.000,00");
    EXPECT_EQ(despesas()->celula(1, 0).isEmpty(), false);
    EXPECT_EQ(despesas()->celula(3, 0), "");
    EXPECT_TRUE(
        tela->controle<QPushButton>("CmdVisualizarDup")->isEnabledTo(tela->controle<QWidget>("Frame1")));

    // "Visualizar duplicata" shows instalment 1 on the title screen.
    PG_CRED cred;
    cred.Form_Load();
    tela->CmdVisualizarDup_Click();
    EXPECT_EQ(cred.mCdPgCred, 1);

    // A title not found clears the screen.
    carrega(2409999);
    EXPECT_EQ(ui.caixas.back().texto, "Registro solicitado não localizado.");
    EXPECT_EQ(campo("TxtDUP"), "0000");
    EXPECT_FALSE(
        tela->controle<QPushButton>("CmdVisualizarDup")->isEnabledTo(tela->controle<QWidget>("Frame1")));
}

TEST_F(TelaDespRat, CellRulesAndASaveThatReplacesTheLines)
{
    carrega(2400001);
    EXPECT_FALSE(despesas()->editaCelula(1, 2, "25")); // nothing is edited outside mode 2
    tela->Acao_momento();
    ASSERT_EQ(tela->mEstado, 2);
    struct Caso {
        int linha, coluna;
        const char* digitado;
        bool aceito;
        const char* mensagem;
    };
    for (const Caso& c :
         {Caso{1, 2, "25", true, nullptr}, Caso{1, 4, "13/2024", false, "Mês/Ano escolhido incorreto!"},
          Caso{1, 4, "04/2024", false, "Mês/Ano escolhido maior que o mês corrente!"},
          Caso{1, 4, "03/2024", true, nullptr}, Caso{2, 3, "300", true, nullptr},
          Caso{3, 0, "301", false, "Conta de despesa já informada!"}, Caso{3, 0, "9999", false, nullptr}}) {
        const size_t caixas = ui.caixas.size();
        EXPECT_EQ(despesas()->editaCelula(c.linha, c.coluna, c.digitado), c.aceito) << c.digitado;
        if (c.mensagem)
            EXPECT_EQ(ui.caixas.back().texto, c.mensagem);
        else
            EXPECT_EQ(ui.caixas.size(), caixas) << c.digitado;
    }
    EXPECT_EQ(despesas()->celula(1, 2), "25,00");
    EXPECT_EQ(despesas()->celula(1, 3), "250,00");
    EXPECT_EQ(despesas()->celula(2, 2), "30,00");
    EXPECT_EQ(despesas()->celula(2, 3), "300,00");

    // 60 / 40: the old lines go with their cost-centre rows; the other year's line stays.
    despesas()->editaCelula(1, 2, "60");
    despesas()->editaCelula(2, 2, "40");
    AbreConsulta(
        "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_RATEIO_CENTRO_CUSTO', '1')");
    ui.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    EXPECT_EQ(ui.textos()[ui.textos().size() - 2], "Registro gravado com sucesso!");
    // The rent line's value changed: the split it had is undone, named and asked for again.
    EXPECT_EQ(ui.caixas.back().texto,
              "A despesa ALUGUEL teve o valor ou o mês alterado: o seu rateio de centro "
              "de custo foi desfeito e deve ser feito novamente.");
    EXPECT_EQ(
        linhas("PG_DESP_RAT INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP",
               "L.ANO, CD_DESP_REC, PERC_DESP, VLR_DESP", "L.ANO, CD_DESP_REC"),
        (V{"2023|301|100|50", "2024|300|40|400", "2024|301|60|600"}));
    EXPECT_EQ(contaLinhas("PG_DESP_RAT_CTB_CENTRO_CUSTO"), 0);
    // The cost-centre screen lists the new line of the account that needs a split.
    PG_CENTRO_CUSTO_RAT* centro = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((centro = qobject_cast<PG_CENTRO_CUSTO_RAT*>(w))) break;
    ASSERT_NE(centro, nullptr);
    EXPECT_TRUE(centro->boolObrigaCentroCusto);
    auto* lista = centro->controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    ASSERT_EQ(lista->rowCount(), 2);
    EXPECT_EQ(CelulaFlex(lista, 1, 5), "400,00");
    EXPECT_EQ(campo("TxtDUP"), "2400001"); // the title stays on the screen

    // A row with a value but no code is not saved, so the amount check refuses it.
    tela->mArrDespesas.SetValue(2, kRatCodigo, db::Valor(std::string()));
    ui.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    EXPECT_EQ(ui.caixas.back().texto,
              "Valor do rateio de despesa não confere com o valor total nota fiscal!");
}

TEST_F(TelaDespRat, TheAnalysisListsTitlesAndOpensOne)
{
    tela->Pesquisar();
    EXPECT_EQ(ui.caixas.back().texto, "Data inicial Inválida ou não informada.");
    periodo();
    tela->controle<QCheckBox>("ChkDuplicatasSemRateio")->setChecked(true);
    tela->Pesquisar();
    auto* analise = tela->controle<QTableWidget>("MSHFlexGridAnalise");
    // One row per instalment of the title without apportionment.
    EXPECT_EQ(rotulo("LBL_QTDE_REG"), "000003");
    EXPECT_EQ(CelulaFlex(analise, 2, 1), "2400002");
    EXPECT_EQ(CelulaFlex(analise, 2, 4), "20,00");
    EXPECT_EQ(tela->mEstado, 2);

    // Differences: the title with two issue dates is one row, against its whole apportionment.
    AbreConsulta("UPDATE PG_DESP_RAT SET VLR_DESP = 450 WHERE CD_RAT_DESP = 21");
    tela->controle<QCheckBox>("ChkDuplicatasSemRateio")->setChecked(false);
    tela->Pesquisar();
    ASSERT_EQ(analise->rowCount(), 2);
    EXPECT_EQ(CelulaFlex(analise, 1, 2), "1.000,00");
    EXPECT_EQ(CelulaFlex(analise, 1, 3), "950,00");
    EXPECT_EQ(CelulaFlex(analise, 1, 4), "50,00");
    // A period that holds only the later instalment's issue date still lists the whole title.
    tela->controle<CaixaMascara>("MSK_DTINI")->defineText("02/03/2024");
    tela->Pesquisar();
    ASSERT_EQ(analise->rowCount(), 2);
    EXPECT_EQ(CelulaFlex(analise, 1, 1), "2400001");
    EXPECT_EQ(CelulaFlex(analise, 1, 2), "1.000,00");
    EXPECT_EQ(CelulaFlex(analise, 1, 4), "50,00");
    tela->controle<CaixaMascara>("MSK_DTINI")->defineText("06/03/2024");
    tela->Pesquisar();
    EXPECT_EQ(rotulo("LBL_QTDE_REG"), "000000");
    periodo();
    tela->Pesquisar();
    analise->setCurrentCell(1, 1);
    tela->AnaliseDuploClique();
    EXPECT_EQ(campo("TxtAno"), "2024");
    EXPECT_EQ(rotulo("LBL_VLR_DP"), "1.000,00");
}

TEST_F(TelaDespRat, DocumentsAreCorrectedForTheTitlesYearOnly)
{
    carrega(2400001);
    tela->cmdCorrigir_Click();
    auto* notas = tela->controle<GradeDados>("TDBGridNotasFiscais");
    EXPECT_EQ(notas->celula(1, 0), "001001");
    EXPECT_EQ(notas->celula(3, 0), "");
    EXPECT_EQ(notas->array()->UpperBound(1), 12);
    EXPECT_EQ(rotulo("LBL_TOT_NF"), "1.000,00");
    EXPECT_FALSE(notas->editaCelula(3, 0, "1002"));
    EXPECT_EQ(ui.caixas.back().texto, "Nota já informada.");
    EXPECT_FALSE(notas->editaCelula(3, 0, "ABC"));
    EXPECT_TRUE(notas->editaCelula(3, 0, "123"));
    EXPECT_EQ(notas->celula(3, 0), "000123");
    EXPECT_FALSE(notas->editaCelula(3, 2, "abc"));
    EXPECT_EQ(ui.caixas.back().texto,
              "O valor digitado em \"Valor Nota\" (linha 3) não é um número: abc\r\n\r\n"
              "Digite o valor sem separador de milhar, como 1000,00.");
    EXPECT_TRUE(notas->editaCelula(3, 2, "1,5"));
    EXPECT_EQ(notas->celula(3, 2), "1,50");
    // A value without a number is not saved, so it is not counted.
    EXPECT_TRUE(notas->editaCelula(4, 2, "7"));
    EXPECT_EQ(rotulo("LBL_TOT_NF"), "1.001,50");
    EXPECT_TRUE(notas->editaCelula(2, 2, "398,50"));
    EXPECT_TRUE(notas->editaCelula(3, 1, "02/03/2024"));

    ui.respostasCaixa.push_back(vbYes);
    tela->CmdGravar_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso!");
    EXPECT_EQ(linhas("PG_CRED_NF", "ANO, NR_NF, VLR_NF", "ANO, NR_NF"),
              (V{"2023|999|50", "2024|123|1.5", "2024|1001|600", "2024|1002|398.5"}));
    EXPECT_EQ(rotulo("LBL_VLR_NF"), "1.000,00");
}

TEST_F(TelaDespRat, TheIssueDateChangeMovesTheInstalmentAndTheLinesTogether)
{
    carrega(2400001);
    parcelas()->setCurrentCell(1, 0);
    const V antes = linhas("PG_CRED", "CD_PG_CRED, DT_EMIS", "CD_PG_CRED");
    const V linhasAntes = linhas("PG_DESP_RAT", "CD_RAT_DESP, MES_ANO_REF", "CD_RAT_DESP");

    // Dismissed, or an answer that is no date: nothing.
    ui.respostasMenu.push_back(0);
    tela->MenuParcelas();
    ui.respostasMenu.push_back(1);
    ui.respostasEntrada.push_back("0");
    tela->MenuParcelas();
    EXPECT_EQ(
        ui.entradas.back().titulo, "Ambrel contábil " + [] {
            const Versao v = VersaoPrograma();
            return zeros(v.maior, 2) + "." + zeros(v.menor, 2) + "." + zeros(v.revisao, 4);
        }());
    // A lock on the current date refuses it; a trigger refusing the lines' update undoes the instalment.
    AbreConsulta("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                 "(1, 1, '2024-03-01', 'N')");
    ui.respostasMenu.push_back(1);
    ui.respostasEntrada.push_back("10/03/2024");
    tela->MenuParcelas();
    EXPECT_EQ(ui.caixas.back().texto.rfind("Esta data está bloqueada pela contabilidade", 0), 0u);
    AbreConsulta("DELETE FROM CTB_CONTROLE_EXPORTACAO");
    executaNativo(
        "CREATE TRIGGER falha BEFORE UPDATE ON PG_DESP_RAT BEGIN SELECT RAISE(ABORT, 'falha'); END;");
    ui.respostasMenu.push_back(1);
    ui.respostasEntrada.push_back("10/03/2024");
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->MenuParcelas();
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, DT_EMIS", "CD_PG_CRED"), antes);
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_RAT_DESP, MES_ANO_REF", "CD_RAT_DESP"), linhasAntes);
    executaNativo("DROP TRIGGER falha;");

    ui.respostasMenu.push_back(1);
    ui.respostasEntrada.push_back("10/03/2024");
    tela->MenuParcelas();
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, DT_EMIS", "CD_PG_CRED", "CD_PG_CRED IN (1, 2)"),
              (V{"1|10/03/2024", "2|05/03/2024"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_RAT_DESP, MES_ANO_REF", "CD_RAT_DESP"),
              (V{"20|10/03/2024", "21|10/03/2024", "22|01/05/2023"}));
    EXPECT_EQ(CelulaFlex(parcelas(), 1, 1), "10/03/2024");
}

// The corrections act on the title shown. With its header typed over (branch 2, whose title of the
// same number holds instalment keys of its own), or set back to the default branch by a double-click
// on a row of a branch the user may not post in, the document save, the panel's opening and the
// issue-date change are refused before anything is asked or written.
namespace {
const char* kCabecalhoAlterado = "A filial, o controle interno ou o ano não são mais os do título "
                                 "mostrado.\r\nLocalize o título novamente.";

const char* kTituloFilialDois = R"SQL(
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 2, 1);
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES (1, 2, 2400002, 2024, 2);
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, VLR_DP, SLD_DP, STS_DP, DT_EMIS,
                     CD_HIST, TP_DP) VALUES (1, 2, 5, 2400002, 2024, 1, 10, 80, 80, 0, '2024-03-04', 7, 2);
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
  (1, 2, 2400002, 2024, 77, '2024-03-04', 80, 1);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF) VALUES
  (1, 2, 30, 301, 100, 80, '2024-03-01');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES (1, 2, 2400002, 2024, 30);
)SQL";

// What the corrections write.
V linhasCorrecoes()
{
    return linhasDasTabelas({"PG_CRED", "PG_CRED_NF", "PG_DESP_RAT", "PG_DESP_RAT_PG_CRED"});
}

struct CabecalhoTrocado {
    const char* nome;
    int filialMostrada;
    bool duploClique; // else the branch field is typed over
};
} // namespace

class DespRatCabecalhoTrocado : public TelaDespRat, public ::testing::WithParamInterface<CabecalhoTrocado> {};

TEST_P(DespRatCabecalhoTrocado, TheCorrectionsRefuseAHeaderThatNoLongerNamesTheTitle)
{
    const CabecalhoTrocado& c = GetParam();
    executaNativo(kTituloFilialDois);
    tela->controle<QLineEdit>("TXT_FILIAL")->setText(QString::number(c.filialMostrada));
    tela->TXT_FILIAL_LostFocus();
    tela->controle<QLineEdit>("TxtDUP")->setText("2400002");
    tela->controle<QLineEdit>("TxtAno")->setText("2024");
    tela->TxtAno_LostFocus();
    ASSERT_EQ(rotulo("LBL_VLR_DP"), c.filialMostrada == 1 ? "60,00" : "80,00");
    // The panel opened and closed on the title shown: its documents stay loaded.
    tela->cmdCorrigir_Click();
    ASSERT_EQ(tela->controle<GradeDados>("TDBGridNotasFiscais")->celula(1, 0),
              c.filialMostrada == 1 ? "" : "000077");
    tela->CmdFechar_Click();
    if (c.duploClique) {
        auto* analise = tela->controle<QTableWidget>("MSHFlexGridAnalise");
        AcrescentaLinhaFlex(analise, {"003", "2400009", "1,00", "0,00", "1,00"});
        RemovePrimeiraLinhaVazia(analise);
        tela->show();
        const QPoint p = analise->visualItemRect(analise->item(1, 1)).center();
        QTest::mouseClick(analise->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(analise->viewport(), Qt::LeftButton, {}, p);
        EXPECT_EQ(ui.caixas.back().texto,
                  "Usuário não autorizado a efetuar lançamentos na filial solicitada!");
        EXPECT_EQ(campo("TxtDUP"), "2400002"); // the title stays shown
    } else {
        tela->controle<QLineEdit>("TXT_FILIAL")->setText("2");
        tela->TXT_FILIAL_LostFocus();
    }
    ASSERT_NE(numeroTexto(campo("TXT_FILIAL")), c.filialMostrada);
    const V antes = linhasCorrecoes();

    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->CmdGravar_Click();
    tela->cmdCorrigir_Click();
    parcelas()->setCurrentCell(1, 0);
    uiA.respostasMenu.push_back(1); // no date is asked for
    tela->MenuParcelas();
    EXPECT_EQ(uiA.textos(),
              (V{"Deseja iniciar gravação?", kCabecalhoAlterado, kCabecalhoAlterado, kCabecalhoAlterado}));
    EXPECT_FALSE(tela->controle<QWidget>("PFNotaFiscal")->isVisibleTo(tela.get()));
    EXPECT_EQ(linhasCorrecoes(), antes);
}

INSTANTIATE_TEST_SUITE_P(Casos, DespRatCabecalhoTrocado,
                         ::testing::Values(CabecalhoTrocado{"filial_digitada", 1, false},
                                           CabecalhoTrocado{"duplo_clique_filial_recusada", 2, true}),
                         [](const ::testing::TestParamInfo<CabecalhoTrocado>& i) {
                             return std::string(i.param.nome);
                         });

// Two workstations on one title's documents: the correction replaces only the documents its panel
// loaded, on a title of the value it was shown with. A document added, changed or removed elsewhere,
// or the title's value raised, refuses the save after its transaction was rolled back, nothing
// written and no box open while the rows are held; another year's documents are another title's.
namespace {
struct MudancaNotas {
    const char* nome;
    std::vector<std::string> outra;
    bool recusa;
};
} // namespace

class DespRatNotasDuasEstacoes : public TelaDespRat, public ::testing::WithParamInterface<MudancaNotas> {};

TEST_P(DespRatNotasDuasEstacoes, TheCorrectionFindsTheDocumentsOrValueChanged)
{
    carrega(2400001);
    tela->cmdCorrigir_Click();
    auto* notas = tela->controle<GradeDados>("TDBGridNotasFiscais");
    ASSERT_TRUE(notas->editaCelula(2, 2, "398,50"));
    ASSERT_TRUE(notas->editaCelula(3, 0, "123"));
    ASSERT_TRUE(notas->editaCelula(3, 1, "02/03/2024"));
    ASSERT_TRUE(notas->editaCelula(3, 2, "1,50"));
    OutraEstacao(banco.arquivo()).executa(GetParam().outra);
    const V depois = linhasCorrecoes();
    {
        UiProfundidade uiA;
        uiA.respostasCaixa.push_back(vbYes);
        tela->CmdGravar_Click();
        EXPECT_EQ(uiA.profundidades, std::vector<int>(uiA.profundidades.size(), 0));
        if (GetParam().recusa) {
            EXPECT_EQ(uiA.textos(),
                      (V{"Deseja iniciar gravação?", kTituloAlterado, "Transação não efetuada."}));
            EXPECT_EQ(linhasCorrecoes(), depois);
            EXPECT_EQ(notas->celula(3, 0), "000123"); // the panel keeps what was typed
            return;
        }
        EXPECT_EQ(uiA.textos(), (V{"Deseja iniciar gravação?", "Registro gravado com sucesso!"}));
    }
    EXPECT_EQ(linhas("PG_CRED_NF", "ANO, NR_NF, VLR_NF", "ANO, NR_NF", "NR_DP = 2400001"),
              (V{"2023|999|49", "2024|123|1.5", "2024|1001|600", "2024|1002|398.5"}));
    // The panel's own save is no change made elsewhere: saved again from the same panel.
    ASSERT_TRUE(notas->editaCelula(3, 2, "2,50"));
    ASSERT_TRUE(notas->editaCelula(2, 2, "397,50"));
    ui.respostasCaixa.push_back(vbYes);
    tela->CmdGravar_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso!");
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF, VLR_NF", "NR_NF", "NR_DP = 2400001 AND ANO = 2024"),
              (V{"123|2.5", "1001|600", "1002|397.5"}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DespRatNotasDuasEstacoes,
    ::testing::Values(
        MudancaNotas{
            "nota_acrescentada",
            {"INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
             "(1, 1, 2400001, 2024, 1003, '2024-03-01', 200, 1)"},
            true},
        MudancaNotas{"valor_do_titulo_aumentado",
                     {"UPDATE PG_CRED SET VLR_DP = 700, SLD_DP = 700 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
                     true},
        MudancaNotas{"nota_alterada", {"UPDATE PG_CRED_NF SET VLR_NF = 599 WHERE NR_NF = 1001"}, true},
        MudancaNotas{"nota_removida", {"DELETE FROM PG_CRED_NF WHERE NR_NF = 1002"}, true},
        MudancaNotas{"outro_ano", {"UPDATE PG_CRED_NF SET VLR_NF = 49 WHERE NR_NF = 999"}, false}),
    [](const ::testing::TestParamInfo<MudancaNotas>& i) { return std::string(i.param.nome); });

// The document correction refuses a number and date that another live title of the supplier, branch
// and kind holds, as the title screen does, and empties them; the same document on a cancelled title,
// on a title of the other kind, or of another date, is accepted.
TEST_F(TelaDespRat, TheCorrectionRefusesADocumentOfAnotherTitle)
{
    struct Caso {
        const char* preparo;
        const char* data;
        bool aceito;
    };
    for (const Caso& c :
         {Caso{"", "01/03/2024", false}, Caso{"", "02/03/2024", true},
          Caso{"UPDATE PG_CRED SET STS_DP = 3 WHERE NR_DP = 2400001", "01/03/2024", true},
          Caso{"UPDATE PG_CRED SET STS_DP = 0, TP_DP = 5 WHERE NR_DP = 2400001", "01/03/2024", true}}) {
        executaNativo(c.preparo);
        carrega(2400002);
        tela->cmdCorrigir_Click();
        auto* notas = tela->controle<GradeDados>("TDBGridNotasFiscais");
        const size_t caixas = ui.caixas.size();
        ASSERT_TRUE(notas->editaCelula(1, 0, "1001")); // no date yet: nothing to look up
        EXPECT_EQ(notas->editaCelula(1, 1, c.data), c.aceito) << c.preparo << c.data;
        if (c.aceito) {
            EXPECT_EQ(ui.caixas.size(), caixas);
            EXPECT_EQ(notas->celula(1, 0), "001001");
        } else {
            EXPECT_EQ(ui.caixas.back().texto,
                      "Nota fiscal já existe na base de dados, não pode ser inserida!");
            EXPECT_EQ(notas->celula(1, 0), "");
            EXPECT_EQ(notas->celula(1, 1), "");
        }
        tela->CmdFechar_Click();
    }
}

// The issue-date change moves the month of every line of the title: a line in a month the accounting
// closed refuses it with the lock's message, nothing written, though the instalment's own dates are
// open; a lock that covers only another year's title's line does not.
TEST_F(TelaDespRat, TheIssueDateChangeStaysOutOfAClosedMonth)
{
    struct Caso {
        const char* preparo;
        bool recusa;
    };
    for (const Caso& c :
         {Caso{"UPDATE PG_DESP_RAT SET MES_ANO_REF = '2024-02-01' WHERE CD_RAT_DESP = 21;"
               "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
               "(1, 1, '2024-02-29', 'N');",
               true},
          Caso{"DELETE FROM CTB_CONTROLE_EXPORTACAO;"
               "UPDATE PG_DESP_RAT SET MES_ANO_REF = '2024-03-01' WHERE CD_RAT_DESP = 21;"
               "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
               "(1, 1, '2023-12-31', 'N');",
               false}}) {
        executaNativo(c.preparo);
        carrega(2400001);
        parcelas()->setCurrentCell(1, 0);
        const V antes = linhasCorrecoes();
        UiProfundidade uiA;
        uiA.respostasMenu.push_back(1);
        uiA.respostasEntrada.push_back("10/03/2024");
        tela->MenuParcelas();
        for (int p : uiA.profundidades)
            EXPECT_EQ(p, 0);
        if (c.recusa) {
            EXPECT_EQ(uiA.textos(), (V{"Esta data está bloqueada pela contabilidade\r\nFilial.: 001\r\nNão é "
                                       "possível gerar/alterar movimentos para esta data"}));
            EXPECT_EQ(linhasCorrecoes(), antes);
        } else {
            EXPECT_TRUE(uiA.textos().empty());
            EXPECT_EQ(linhas("PG_DESP_RAT", "CD_RAT_DESP, MES_ANO_REF", "CD_RAT_DESP"),
                      (V{"20|10/03/2024", "21|10/03/2024", "22|01/05/2023"}));
        }
    }
}

// After an apportionment save the analysis is listed again only for a typed period: with its dates
// empty the screen is cleared with no warning after the save's own message.
TEST_F(TelaDespRat, TheSaveListsTheAnalysisOnlyForATypedPeriod)
{
    for (bool comPeriodo : {false, true}) {
        if (comPeriodo) periodo();
        carrega(2400001);
        tela->Acao_momento();
        ASSERT_TRUE(despesas()->editaCelula(1, 2, comPeriodo ? "40" : "60"));
        ASSERT_TRUE(despesas()->editaCelula(2, 2, comPeriodo ? "60" : "40"));
        UiProfundidade uiA;
        uiA.respostasCaixa.push_back(vbYes);
        tela->Gravar();
        EXPECT_EQ(uiA.textos(), (V{"Deseja gravar a duplicata atual?", "Registro gravado com sucesso!"}));
        EXPECT_EQ(campo("TxtDUP"), "0000");
        EXPECT_EQ(rotulo("LBL_QTDE_REG"), comPeriodo ? "000001" : "000000");
    }
}

TEST_F(TelaDespRat, AccountsFromTheSearchGetTheDefaultShares)
{
    auto anterior = gExibePesquisa;
    gExibePesquisa = [](FRM_PESQUISA&) {
        gContasSelecionadas.ReDim(1, 4, 0, 0);
        for (int i = 1; i <= 4; ++i)
            gContasSelecionadas.SetValue(
                i, 0, db::Valor(static_cast<long long>(std::vector{301, 302, 301, 300}[i - 1])));
    };
    carrega(2400001);
    tela->PesquisaContas(); // not in mode 2: no search
    tela->Acao_momento();
    ui.respostasCaixa.push_back(vbYes); // replace the saved lines
    tela->PesquisaContas();
    gExibePesquisa = anterior;
    // Four picks, one repeated: 25,00 for the first, then what is left of 100, then nothing.
    EXPECT_EQ(ui.caixas.back().texto, "Deseja Substituir os itens existente pela nova seleção?");
    const std::vector<std::array<const char*, 5>> esperado = {
        {"0301", "ENERGIA", "25,00", "250,00", "03/2024"},
        {"0302", "DAR ICMS", "75,00", "750,00", "03/2024"},
        {"0300", "ALUGUEL", "0,00", "0,00", "03/2024"},
        {"", "", "", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(despesas()->celula(r + 1, c).toStdString(), esperado[r][c]) << r << "," << c;
}

// Two workstations on one title's apportionment: a save replaces only the lines the screen loaded.
// Lines re-saved, changed, added or removed elsewhere since the load refuse the save after its
// transaction was rolled back ("O título foi alterado..." then "Transação não efetuada."), with no row
// changed and the lines still on the screen; no box opens while the transaction is held.
namespace {
struct MudancaRateio {
    const char* nome;
    std::vector<std::string> outra;
};
} // namespace

class DespRatDuasEstacoes : public TelaDespRat, public ::testing::WithParamInterface<MudancaRateio> {};

TEST_P(DespRatDuasEstacoes, TheSaveFindsTheLinesChangedAndWritesNothing)
{
    carrega(2400001);
    tela->Acao_momento();
    despesas()->editaCelula(1, 2, "60");
    despesas()->editaCelula(2, 2, "40");
    OutraEstacao(banco.arquivo()).executa(GetParam().outra);
    const V depois = linhasPagarBanco();
    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    EXPECT_EQ(linhasPagarBanco(), depois);
    EXPECT_EQ(uiA.textos(), (V{"Deseja gravar a duplicata atual?", kTituloAlterado, "Transação não efetuada."}));
    EXPECT_EQ(uiA.profundidades, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(campo("TxtDUP"), "2400001");
    EXPECT_EQ(despesas()->celula(1, 2), "60,00");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DespRatDuasEstacoes,
    ::testing::Values(
        // The other workstation saved first: new keys, new lines.
        MudancaRateio{"outra_gravacao",
                      {"DELETE FROM PG_DESP_RAT_PG_CRED WHERE CD_RAT_DESP IN (20, 21)",
                       "DELETE FROM PG_DESP_RAT_CTB_CENTRO_CUSTO WHERE CD_RAT_DESP IN (20, 21)",
                       "DELETE FROM PG_DESP_RAT WHERE CD_RAT_DESP IN (20, 21)",
                       "INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, "
                       "MES_ANO_REF) VALUES (1, 1, 23, 301, 70, 700, '2024-03-01'), (1, 1, 24, 300, 30, 300, "
                       "'2024-03-01')",
                       "INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES (1, 1, "
                       "2400001, 2024, 23), (1, 1, 2400001, 2024, 24)"}},
        MudancaRateio{"valor_alterado", {"UPDATE PG_DESP_RAT SET VLR_DESP = 500.01 WHERE CD_RAT_DESP = 20"}},
        MudancaRateio{"percentual_alterado", {"UPDATE PG_DESP_RAT SET PERC_DESP = 49 WHERE CD_RAT_DESP = 21"}},
        MudancaRateio{"conta_alterada", {"UPDATE PG_DESP_RAT SET CD_DESP_REC = 302 WHERE CD_RAT_DESP = 20"}},
        MudancaRateio{"mes_alterado",
                      {"UPDATE PG_DESP_RAT SET MES_ANO_REF = '2024-02-01' WHERE CD_RAT_DESP = 21"}},
        MudancaRateio{"linha_acrescentada",
                      {"INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, "
                       "MES_ANO_REF) VALUES (1, 1, 25, 302, 0, 0, '2024-03-01')",
                       "INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES (1, 1, "
                       "2400001, 2024, 25)"}},
        MudancaRateio{"linha_removida",
                      {"DELETE FROM PG_DESP_RAT_PG_CRED WHERE CD_RAT_DESP = 21",
                       "DELETE FROM PG_DESP_RAT WHERE CD_RAT_DESP = 21"}}),
    [](const ::testing::TestParamInfo<MudancaRateio>& i) { return std::string(i.param.nome); });

// The sound paths: a line without a month is refused before any transaction begins (its box never
// holds the rows); a change elsewhere to another title's lines, and the screen's own change of the
// issue date, leave the save to write exactly the lines shown.
TEST_F(TelaDespRat, ASaveWritesTheLinesShownBesideOtherWrites)
{
    carrega(2400001);
    tela->Acao_momento();
    despesas()->editaCelula(1, 2, "60");
    despesas()->editaCelula(2, 2, "40");
    const V antes = linhasPagarBanco();
    {
        UiProfundidade uiA;
        tela->mArrDespesas.SetValue(2, kRatMes, db::Valor(std::string()));
        uiA.respostasCaixa.push_back(vbYes);
        tela->Gravar();
        EXPECT_EQ(uiA.textos(), (V{"Deseja gravar a duplicata atual?", "Mês/Ano referência inválidos!"}));
        EXPECT_EQ(uiA.profundidades, (std::vector<int>{0, 0}));
        EXPECT_EQ(linhasPagarBanco(), antes);
        tela->mArrDespesas.SetValue(2, kRatMes, db::Valor(std::string("03/2024")));
    }

    OutraEstacao(banco.arquivo()).executa({"UPDATE PG_DESP_RAT SET VLR_DESP = 49 WHERE CD_RAT_DESP = 22"});
    parcelas()->setCurrentCell(1, 0);
    ui.respostasMenu.push_back(1);
    ui.respostasEntrada.push_back("10/03/2024");
    tela->MenuParcelas();
    ui.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    const V textos = ui.textos();
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Registro gravado com sucesso!"), textos.end());
    EXPECT_EQ(
        linhas("PG_DESP_RAT INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP",
               "L.ANO, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF", "L.ANO, CD_DESP_REC"),
        (V{"2023|301|100|49|01/05/2023", "2024|300|40|400|01/03/2024", "2024|301|60|600|01/03/2024"}));
}

// The accounting lock of the title's branch: a save that would delete a line of a closed month, or
// write one, is refused before its transaction with the lock's own message, nothing written. Since the
// save rewrites every line, a title with one line in a closed month and one in an open month is not
// apportioned again. A released lock, or one of another branch or company, does not count.
namespace {
struct CasoBloqueio {
    const char* nome;
    std::string preparo;  // before the title is loaded
    const char* mesDigitado; // typed on the first line, or nullptr
    bool recusa;
};
} // namespace

class DespRatBloqueio : public TelaDespRat, public ::testing::WithParamInterface<CasoBloqueio> {};

TEST_P(DespRatBloqueio, ASaveTouchingAClosedMonthWritesNothing)
{
    const CasoBloqueio& c = GetParam();
    executaNativo(c.preparo);
    carrega(2400001);
    tela->Acao_momento();
    ASSERT_TRUE(despesas()->editaCelula(1, 2, "60"));
    ASSERT_TRUE(despesas()->editaCelula(2, 2, "40"));
    if (c.mesDigitado) {
        ASSERT_TRUE(despesas()->editaCelula(1, 4, c.mesDigitado));
    }
    const V antes = linhasPagarBanco();
    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    for (int p : uiA.profundidades)
        EXPECT_EQ(p, 0);
    if (c.recusa) {
        EXPECT_EQ(uiA.textos(), (V{"Deseja gravar a duplicata atual?",
                                   "Esta data está bloqueada pela contabilidade\r\nFilial.: 001\r\nNão é "
                                   "possível gerar/alterar movimentos para esta data"}));
        EXPECT_EQ(linhasPagarBanco(), antes);
        EXPECT_EQ(campo("TxtDUP"), "2400001");
    } else {
        EXPECT_EQ(linhas("PG_DESP_RAT INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_RAT_DESP = "
                         "PG_DESP_RAT.CD_RAT_DESP",
                         "VLR_DESP", "VLR_DESP", "L.ANO = 2024"),
                  (V{"400", "600"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DespRatBloqueio,
    ::testing::Values(
        CasoBloqueio{"mes_fechado",
                     "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                     "(1, 1, '2024-03-31', 'N');",
                     nullptr, true},
        // Line 21 (with its cost-centre row) in closed February, line 20 in open March.
        CasoBloqueio{"uma_linha_fechada_outra_aberta",
                     "UPDATE PG_DESP_RAT SET MES_ANO_REF = '2024-02-01' WHERE CD_RAT_DESP = 21;"
                     "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                     "(1, 1, '2024-02-29', 'N');",
                     nullptr, true},
        CasoBloqueio{"mes_digitado_fechado",
                     "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                     "(1, 1, '2024-02-29', 'N');",
                     "02/2024", true},
        CasoBloqueio{"mes_anterior_fechado",
                     "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                     "(1, 1, '2024-02-29', 'N');",
                     "03/2024", false},
        CasoBloqueio{"liberado_outra_filial_outra_empresa",
                     "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                     "(1, 1, '2024-03-31', 'S'), (1, 2, '2024-03-31', 'N'), (2, 1, '2024-03-31', 'N');",
                     nullptr, false}),
    [](const ::testing::TestParamInfo<CasoBloqueio>& i) { return std::string(i.param.nome); });

// A number of more than 15 significant digits, or one that applied to the invoice total (1.000,00)
// gives more than a cell holds, is refused in its cell with a message; more decimals are rounded. A
// text that is no number ("1.000,00" typed with the points as commas) is refused naming the cell.
TEST_F(TelaDespRat, ACellRefusesANumberItCannotHold)
{
    carrega(2400001);
    tela->Acao_momento();
    const char* digitos = "O valor informado tem mais de 15 dígitos significativos.";
    const std::string naoNumero = "O valor digitado em \"% Perc\" (linha 1) não é um número: 1,000,00\r\n\r\n"
                                  "Digite o valor sem separador de milhar, como 1000,00.";
    struct Caso {
        int coluna;
        std::string digitado;
        const char* mensagem;    // nullptr: accepted
        const char* percentual, *valor; // the line's cells afterwards
    };
    for (const Caso& c : {Caso{2, "99999999999999999999999999,99", digitos, "50,00", "500,00"},
                          Caso{2, std::string(40, '9'), digitos, "50,00", "500,00"},
                          Caso{3, "12345678901234,5", digitos, "50,00", "500,00"},
                          Caso{2, "9999999999999,99", kRecusaLimiteCelula, "50,00", "500,00"},
                          Caso{2, "1,000,00", naoNumero.c_str(), "50,00", "500,00"},
                          Caso{3, "1234567890123,456", nullptr, "123.456.789.012,35", "1.234.567.890.123,46"},
                          Caso{2, "12,3456", nullptr, "12,35", "123,46"}}) {
        const size_t caixas = ui.caixas.size();
        EXPECT_EQ(despesas()->editaCelula(1, c.coluna, u(c.digitado)), c.mensagem == nullptr) << c.digitado;
        if (c.mensagem) {
            ASSERT_EQ(ui.caixas.size(), caixas + 1) << c.digitado;
            EXPECT_EQ(ui.caixas.back().texto, c.mensagem);
        } else {
            EXPECT_EQ(ui.caixas.size(), caixas) << c.digitado;
        }
        EXPECT_EQ(despesas()->celula(1, 2), c.percentual) << c.digitado;
        EXPECT_EQ(despesas()->celula(1, 3), c.valor) << c.digitado;
    }
}
