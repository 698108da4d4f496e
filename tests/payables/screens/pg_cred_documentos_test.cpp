// The documents grid of the payable-title screen: the cell forms, a number repeated in the grid, the
// documents of other titles in the database (status, kind, year, the shown title's own), the stock
// entry warning, the supplier required, the screen modes, Enter and the right-button menu.
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "shell/controles.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

// Documents of supplier 10 in branch 1: 77 on the active title 2400001/2024, 88 on a cancelled title,
// 99 on the forecast (kind 5), 55 under the number 2400001 of 2023, which has no title; invoice 4321
// of the supplier was entered in stock.
const char* kDocumentos = R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP,
                     TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES
  (1, 1, 20, 2024, 2400020, 1, 10, 'CANC', 10, 10, 3, 2, 7, 237, '2024-03-01', '2024-04-01', 1);
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
  (1, 1, 2400001, 2024, 77, '2024-03-01', 300, 1), (1, 1, 2400020, 2024, 88, '2024-03-01', 10, 1),
  (1, 1, 992400001, 2024, 99, '2024-03-01', 50, 1), (1, 1, 2400001, 2023, 55, '2024-03-01', 10, 1);
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');
INSERT INTO V_EST_NF_ENT_CAB (CD_EMP, CD_FILIAL, CD_NF, VLR_NF, CD_FORN, NR_NF, DT_ENT) VALUES
  (1, 1, 900, 40, 10, 4321, '2024-01-05');
)SQL";

class DocumentosPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kDocumentos);
    }
    GradeDados* grade() { return tela->controle<GradeDados>("TDBGridNotasFiscais"); }
    // A new title of supplier 10.
    void novoTitulo()
    {
        tela->Acao_momento();
        ASSERT_EQ(tela->mEstado, 2);
        tela->controle<QLineEdit>("TxtCd_Forn")->setText("00010");
    }
    QString nf(int linha, int coluna) { return grade()->celula(linha, coluna); }
    void mostra()
    {
        tela->show();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    }
};

TEST_F(DocumentosPgCred, CellFormsAndTextsThatAreNoNumber)
{
    novoTitulo();
    struct Caso {
        int coluna;
        const char* digitado;
        bool aceito;
        const char* celula;
    };
    for (const Caso& c :
         {Caso{0, "123", true, "000123"}, Caso{0, "1234567", true, "1234567"}, Caso{0, "12a", false, ""},
          Caso{1, "5/3/2024", true, "05/03/2024"}, Caso{1, "01122026", true, "01/12/2026"},
          Caso{1, "31/02/2024", false, ""}, Caso{1, "3x", false, ""}, Caso{2, "1500,5", true, "1.500,50"},
          Caso{2, "15x", false, ""}}) {
        grade()->defineCelula(3, c.coluna, "");
        EXPECT_EQ(grade()->editaCelula(3, c.coluna, c.digitado), c.aceito) << c.digitado;
        EXPECT_EQ(nf(3, c.coluna), c.celula) << c.digitado;
    }
    // The documents total follows every accepted value.
    EXPECT_EQ(rotulo("LBL_TOT_NF"), "1.500,50");
    // A refused date leaves the cell as it was.
    ASSERT_TRUE(grade()->editaCelula(3, 1, "01122026"));
    EXPECT_FALSE(grade()->editaCelula(3, 1, "3x"));
    EXPECT_EQ(nf(3, 1), "01/12/2026");
    // A date or an amount that is no date or number says so: nothing typed is dropped without a word.
    auto data = [](const char* digitado) {
        return std::string("A data digitada em \"Data Emissão\" (linha 3) não é uma data: ") + digitado;
    };
    EXPECT_EQ(ui.textos(),
              (std::vector<std::string>{data("31/02/2024"), data("3x"),
                                        "O valor digitado em \"Valor Nota\" (linha 3) não é um número: "
                                        "15x\r\n\r\nDigite o valor sem separador de milhar, como "
                                        "1000,00.",
                                        data("3x")}));

    // A "." typed in a cell arrives as ",".
    tela->show();
    grade()->setCurrentIndex(grade()->model()->index(3, 2));
    QTest::keyClick(grade(), Qt::Key_F2);
    auto* editor = grade()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "2.5");
    EXPECT_EQ(editor->text(), "2,5");
}

TEST_F(DocumentosPgCred, ANumberAlreadyInTheGridIsRefused)
{
    novoTitulo();
    ASSERT_TRUE(grade()->editaCelula(1, 0, "500"));
    EXPECT_FALSE(grade()->editaCelula(2, 0, "0500"));
    EXPECT_EQ(nf(2, 0), "");
    EXPECT_EQ(ui.textos(), std::vector<std::string>{"Nota já informada."});
    // Typing again the number the row itself holds is no repetition.
    EXPECT_TRUE(grade()->editaCelula(1, 0, "500"));
}

TEST_F(DocumentosPgCred, DocumentsOfOtherTitlesInTheDatabase)
{
    struct Caso {
        const char* numero;
        const char* data;
        bool previsao;
        bool recusado;
    };
    const Caso casos[] = {
        {"77", "01/03/2024", false, true},  // an active title of the same kind
        {"77", "02/03/2024", false, false}, // another date
        {"88", "01/03/2024", false, false}, // a cancelled title
        {"99", "01/03/2024", false, false}, // a forecast, and the title is a payable
        {"99", "01/03/2024", true, true},   // both forecasts
        {"55", "01/03/2024", false, false}, // the same duplicate number of a year without a title
    };
    for (const Caso& c : casos) {
        novoTitulo();
        tela->controle<QRadioButton>(c.previsao ? "OptPrevisao" : "OptProvisao")->setChecked(true);
        // No lookup while the date is empty.
        ASSERT_TRUE(grade()->editaCelula(1, 0, c.numero)) << c.numero;
        EXPECT_EQ(grade()->editaCelula(1, 1, c.data), !c.recusado) << c.numero << " " << c.data;
        if (c.recusado) {
            EXPECT_EQ(ui.textos(), std::vector<std::string>{
                                       "Nota fiscal já existe na base de dados, não pode ser inserida!"});
            EXPECT_EQ(nf(1, 0), "");
            EXPECT_EQ(nf(1, 1), "");
        } else {
            EXPECT_TRUE(ui.textos().empty()) << c.numero;
        }
        ui.caixas.clear();
        tela->Limpar();
    }
}

TEST_F(DocumentosPgCred, ASavedTitleKeepsItsOwnDocumentsEditable)
{
    carrega(2400001, 1);
    ASSERT_EQ(tela->mEstado, 4);
    ASSERT_EQ(nf(1, 0), "000077");
    EXPECT_TRUE(grade()->editaCelula(1, 2, "250"));
    EXPECT_EQ(nf(1, 0), "000077");
    EXPECT_EQ(nf(1, 1), "01/03/2024");
    EXPECT_EQ(nf(1, 2), "250,00");
    EXPECT_TRUE(ui.textos().empty());
}

// The shown title's tax payables carry copies of its documents and may be of its own supplier (the
// tax's collector): a document of the title retyped is no document of another title. One that another
// title holds is still refused.
TEST_F(DocumentosPgCred, TheShownTitlesTaxPayablesCopiesAreItsOwnDocuments)
{
    executaNativo(R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP,
                     TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES
  (1, 1, 30, 2024, 2400030, 1, 10, '000077', 4.5, 4.5, 0, 2, 7, 237, '2024-03-01', '2024-04-20', 1),
  (1, 1, 31, 2024, 2400031, 1, 10, 'OUTRO', 20, 20, 0, 2, 7, 237, '2024-03-01', '2024-04-20', 1),
  (1, 1, 32, 2024, 2400032, 1, 10, '000066', 1, 1, 0, 2, 7, 237, '2024-03-01', '2024-04-20', 1);
INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP) VALUES
  (1, 1, 1, 30), (1, 1, 31, 32);
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
  (1, 1, 2400030, 2024, 77, '2024-03-01', 300, 1), (1, 1, 2400031, 2024, 65, '2024-03-01', 20, 1),
  (1, 1, 2400032, 2024, 66, '2024-03-01', 20, 1);
)SQL");
    carrega(2400001, 1);
    ASSERT_EQ(tela->mEstado, 4);
    ASSERT_EQ(nf(1, 0), "000077");
    EXPECT_TRUE(grade()->editaCelula(1, 2, "250"));
    EXPECT_TRUE(ui.textos().empty()) << ui.textos().front();
    EXPECT_EQ(nf(1, 0), "000077");
    // 65 is another title's, 66 that title's tax payable's.
    for (const char* numero : {"65", "66"}) {
        ui.caixas.clear();
        ASSERT_TRUE(grade()->editaCelula(2, 0, numero));
        EXPECT_FALSE(grade()->editaCelula(2, 1, "01/03/2024")) << numero;
        EXPECT_EQ(ui.textos(),
                  std::vector<std::string>{"Nota fiscal já existe na base de dados, não pode ser inserida!"});
    }
}

TEST_F(DocumentosPgCred, AnInvoiceEnteredInStockIsRemoved)
{
    novoTitulo();
    EXPECT_TRUE(grade()->editaCelula(2, 0, "4321"));
    EXPECT_EQ(nf(2, 0), "");
    EXPECT_EQ(ui.textos(),
              std::vector<std::string>{"Nota fiscal com entrada já realizada anteriormente no "
                                       "Estoque.\r\nVerificar agrupamento de nota fiscal pendente."});
}

TEST_F(DocumentosPgCred, WithoutASupplierNothingIsRecalculated)
{
    novoTitulo();
    tela->controle<QLineEdit>("TxtCd_Forn")->setText("0000");
    mostra();
    EXPECT_TRUE(grade()->editaCelula(1, 2, "100"));
    EXPECT_EQ(ui.textos(), std::vector<std::string>{"Informe o codigo do fornecedor."});
    EXPECT_EQ(rotulo("LBL_TOT_NF"), "0,00");
    EXPECT_EQ(QApplication::focusWidget(), tela->controle<QWidget>("TxtCd_Forn"));
}

TEST_F(DocumentosPgCred, OutsideNewAndShownModesEveryEditIsRefused)
{
    ASSERT_EQ(tela->mEstado, 1);
    tela->controle<QLineEdit>("TxtCd_Forn")->setText("10");
    EXPECT_FALSE(grade()->editaCelula(1, 0, "123"));
    EXPECT_EQ(nf(1, 0), "");
}

TEST_F(DocumentosPgCred, EnterWithoutADateLeavesForTheTaxOrTheExpenseGrid)
{
    novoTitulo();
    mostra();
    for (bool impostos : {true, false}) {
        tela->controle<QWidget>("DBG_IMPOSTO")->setEnabled(impostos);
        tela->controle<QTabWidget>("SSTab2")->setCurrentIndex(0);
        grade()->setFocus();
        grade()->setCurrentIndex(grade()->model()->index(0, 2));
        QTest::keyClick(grade(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(),
                  tela->controle<QWidget>(impostos ? "DBG_IMPOSTO" : "TDBGridDespesas"));
        if (impostos) {
            EXPECT_EQ(tela->controle<QTabWidget>("SSTab2")->currentIndex(), 1);
        }
    }
}

TEST_F(DocumentosPgCred, TheRightButtonOnAStockRowOffersTheInvoice)
{
    carrega(2400001, 1);
    tela->mArrayNotasFiscais.SetValue(1, 4, "SIM");
    ui.respostasMenu = {5};
    tela->TDBGridNotasFiscais_MouseUp(2, 1);
    ASSERT_EQ(ui.menus.size(), 1u);
    EXPECT_EQ(ui.menus[0][0].texto, "Visualizar nota fiscal na tela de manutenção");
    EXPECT_EQ(ui.menus[0][0].comando, 5);
    tela->mArrayNotasFiscais.SetValue(1, 4, "NAO");
    tela->TDBGridNotasFiscais_MouseUp(2, 1); // no menu
    EXPECT_EQ(ui.menus.size(), 1u);
}

} // namespace
