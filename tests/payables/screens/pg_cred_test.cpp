// The payable-title screen offscreen: defaults, loading and showing a title, the modes.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "data/cabecalho_filial.h"
#include "fixture_pg_cred.h"
#include "payables/screens/menu_contas_pagar.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_desp_rat.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/tela_protocolo.h"

using namespace ambrel;
using namespace ambrel::teste;

TEST_F(TelaPgCred, OpensClearedInMode1WithTheBranchBank)
{
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(texto("TXT_FILIAL"), "001");
    EXPECT_EQ(rotulo("LBL_FILIAL").toStdString(), MontaCabecalhoFilial(1, 1, ""));
    EXPECT_EQ(texto("TXT_ANO"), "2024");
    EXPECT_EQ(texto("TxtDUP"), "0000");
    EXPECT_EQ(texto("TxtParc"), "00");
    EXPECT_EQ(texto("TxtCd_Forn"), "0000");
    for (const char* n : {"Txt_Valor", "TXT_VLR_DESC", "TXT_VLR_DEVO", "TXT_VLR_DESP_OUTR", "Txt_Vl_Juros",
                          "TxtImposto", "Txt_Vl_Liq", "Txt_Saldo"})
        EXPECT_EQ(texto(n), "0,00") << n;
    EXPECT_EQ(tela->controle<CaixaMascara>("MSK_DTEMISSAO")->Text(), "  /  /    ");
    EXPECT_EQ(tela->controle<QComboBox>("CboForma_cob")->currentText(), "0 - BANCARIA");
    EXPECT_EQ(tela->controle<QComboBox>("cboTipoFatura")->currentText(), "0 - Fatura Fornecedor");
    EXPECT_TRUE(tela->controle<QRadioButton>("OptProvisao")->isChecked());
    EXPECT_EQ(tela->controle<QTabWidget>("SSTab1")->tabText(0), "Despesas");
    EXPECT_EQ(tela->controle<QTabWidget>("SSTab1")->currentIndex(), 0);
    EXPECT_EQ(tela->controle<DataCombo>("Cbo_Banc")->BoundText().inteiroOu(0), 341);
    EXPECT_FALSE(tela->controle<QWidget>("picFrame1")->isEnabled());
    EXPECT_FALSE(tela->controle<QWidget>("picStoneBanking")->isVisibleTo(tela.get()));
    // Only the load chooses the branch's bank.
    tela->Limpar();
    EXPECT_TRUE(tela->controle<DataCombo>("Cbo_Banc")->BoundText().nulo());
}

TEST_F(TelaPgCred, LoadsAndShowsTitlesWithTheirModes)
{
    // Invalid keys: the message, nothing else.
    tela->controle<QLineEdit>("TxtDUP")->setText("0000");
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    tela->BuscaPgCred(0);
    EXPECT_EQ(ui.caixas.back().texto, "O Número da duplicata é inválido");

    // Instalment 1 of 3: net value with the discount shown net of returns.
    carrega(2400001, 1);
    EXPECT_EQ(tela->mCdPgCred, 1);
    EXPECT_EQ(rotulo("LBL_SIT"), "NÃO LIQUIDADA");
    EXPECT_EQ(rotulo("LBL_PARC_TOT"), "03");
    QWidget* cabecalho = tela->controle<QWidget>("picFrame1");
    EXPECT_FALSE(tela->controle<QPushButton>("BTN_PROD_ESQ")->isEnabledTo(cabecalho));
    EXPECT_TRUE(tela->controle<QPushButton>("BTN_PROD_DIR")->isEnabledTo(cabecalho));
    EXPECT_EQ(texto("TXT_VLR_DESC"), "10,00");
    EXPECT_EQ(texto("Txt_Vl_Liq"), "88,50"); // 100 + 2,50 + 1 - 5 - 10
    EXPECT_EQ(texto("Txt_Saldo"), "102,50");
    EXPECT_EQ(texto("TxtNm_Forn"), "DEZ");
    EXPECT_EQ(tela->controle<QComboBox>("CboForma_cob")->currentIndex(), 1);
    EXPECT_EQ(tela->controle<CaixaMascara>("MSK_DTVENCTO")->Text(), "01/04/2024");
    EXPECT_EQ(tela->controle<DataCombo>("Cbo_Banc")->BoundText().inteiroOu(0), 237);
    EXPECT_EQ(rotulo("Lbl_TP"), "DUPLICATA PROVENIENTE LANÇAMENTO MANUAL");
    EXPECT_EQ(tela->mEstado, 3); // a provision is read-only without the unlock setting

    // With the unlock setting: editable (4); the next instalment is settled (5); a blocked one stays 5.
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    carrega(2400001, 1);
    EXPECT_EQ(tela->mEstado, 4);
    tela->controle<QPushButton>("BTN_PROD_DIR")->click();
    EXPECT_EQ(texto("TxtParc"), "02");
    EXPECT_EQ(rotulo("LBL_SIT"), "LIQUIDADA TOTALMENTE");
    EXPECT_EQ(tela->mEstado, 5);
    carrega(2400001, 3);
    EXPECT_EQ(rotulo("LBL_SIT"), "DUPLICATA BLOQUEADA");
    EXPECT_EQ(tela->mEstado, 5);
    EXPECT_FALSE(tela->controle<QWidget>("picFrame1")->isEnabled());
    EXPECT_FALSE(tela->controle<QPushButton>("BTN_PROD_DIR")->isEnabled());

    // A forecast on instalment 1.
    carrega(992400001, 1);
    EXPECT_TRUE(tela->controle<QRadioButton>("OptPrevisao")->isChecked());
    EXPECT_TRUE(tela->controle<QPushButton>("CMD_DUPL")->isEnabled());
    EXPECT_EQ(tela->controle<QPushButton>("CMD_DUPL")->text(), "Replicar  &Previsão");

    // Not found: the message and a cleared screen.
    carrega(2400001, 9);
    EXPECT_EQ(ui.caixas.back().texto, "Registro solicitado não localizado.");
    EXPECT_EQ(texto("TxtDUP"), "0000");
    EXPECT_EQ(tela->mEstado, 1);
}

// The look-ups read the titles of what was typed through its own index, in that index's order: of the
// titles found, the one of the lowest key is shown. Title 21 comes first by year (2023), title 31 first
// in the identifier's index (stored before 30).
TEST_F(TelaPgCred, ALookUpShowsTheLowestKeyOfTheTitlesItFinds)
{
    executaNativo(R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP, TP_DP,
                     CD_HIST, CD_BC, DT_EMIS, DT_VENCTO) VALUES
  (1, 1, 20, 2025, 2400020, 1, 10, 'NF 20', 1, 1, 0, 2, 7, 237, '2025-03-01', '2025-04-01'),
  (1, 1, 21, 2023, 2400020, 1, 10, 'NF 21', 1, 1, 0, 2, 7, 237, '2023-03-01', '2023-04-01'),
  (1, 1, 31, 2024, 2400031, 1, 10, 'NF 30', 1, 1, 0, 2, 7, 237, '2024-03-01', '2024-04-01'),
  (1, 1, 30, 2024, 2400030, 1, 10, 'NF 30', 1, 1, 0, 2, 7, 237, '2024-03-01', '2024-04-01');
)SQL");
    for (bool digital : {false, true}) {
        tela->mContaDigitalHabilitada = digital; // the payment order's look-up first
        tela->Limpar();
        carrega(2400020, 1);
        EXPECT_EQ(tela->mCdPgCred, 20) << digital;
        EXPECT_EQ(texto("TXT_ANO").toStdString(), "2025") << digital;

        tela->Limpar();
        tela->controle<QLineEdit>("TxtCd_Forn")->setText("0010");
        tela->Txt_Titulo_GotFocus();
        tela->controle<QLineEdit>("Txt_Titulo")->setText("NF 30");
        tela->Txt_Titulo_LostFocus();
        EXPECT_EQ(tela->mCdPgCred, 30) << digital;
    }
}

TEST_F(TelaPgCred, MainActionClosingAndAFailedQuery)
{
    carrega(2400001, 2); // read-only
    ASSERT_EQ(tela->mEstado, 3);
    tela->Acao_momento();
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(texto("TxtDUP"), "2400001"); // nothing cleared
    tela->Acao_momento();
    EXPECT_EQ(tela->mEstado, 2);
    EXPECT_EQ(texto("TxtDUP"), "0000"); // a new entry never rewrites the title that was shown
    EXPECT_EQ(tela->mCdPgCred, 0);
    EXPECT_TRUE(tela->controle<QWidget>("picFrame1")->isEnabled());
    // The tax link takes input in a new entry with the other editable controls.
    EXPECT_TRUE(tela->controle<QWidget>("TxtCdImposto")->isEnabled());

    // Closing with unsaved work: No keeps the screen as it was.
    tela->show();
    ui.respostasCaixa.push_back(vbNo);
    tela->Fechar();
    EXPECT_EQ(ui.caixas.back().texto, "Registro não foi Salvo Deseja Realmente Sair?");
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->mEstado, 2);

    // A failing title query shows its error and leaves the screen as it was.
    tela->Limpar();
    carrega(2400001, 1);
    AbreConsulta("DROP VIEW V_PG_CRED_VLR_PGTO");
    ui.respostasErro.push_back(kRespostaCancelar);
    carrega(2400001, 2);
    EXPECT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(texto("TxtParc"), "2"); // as typed; the shown title's data stay
    EXPECT_EQ(rotulo("LBL_SIT"), "NÃO LIQUIDADA");
    tela->Fechar(); // mode 3: closes without a question
    EXPECT_EQ(tela->mEstado, 0);
}

TEST_F(TelaPgCred, TheMainWindowOpensAndDrivesTheScreen)
{
    MDI_MENU& menu = MdiMenu();
    AcrescentaMenuContasPagar(menu);
    QAction* item = menu.findChild<QAction*>("MNU_PG_CRED");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Lançamento de duplicatas");
    EXPECT_EQ(menu.findChild<QMenu*>("MNU_CONTAS_PAGAR")->title(), "Contas a pagar");
    item->trigger();
    auto* tela = dynamic_cast<PG_CRED*>(TelaAtiva());
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->parentWidget(), &menu);
    item->trigger(); // one instance
    EXPECT_EQ(menu.findChildren<PG_CRED*>().size(), 1);
    EXPECT_EQ(tela->mEstado, 1);
    menu.MNU_ATALHOS(0)->trigger(); // F2
    EXPECT_EQ(tela->mEstado, 2);
    menu.Toolbar1(3)->trigger(); // Limpar
    EXPECT_EQ(tela->mEstado, 1);
    menu.MNU_ATALHOS(6)->trigger(); // F7
    EXPECT_EQ(tela->mEstado, 0);
    EXPECT_EQ(TelaAtiva(), nullptr);
    DescarregaMdiMenu();
}

// A screen closed and chosen again from the menu is made anew: cleared, in mode 1, with the commands
// of mode 1, the draft discarded on closing gone. One still open comes to the front as it is.
TEST_F(TelaPgCred, AScreenClosedAndChosenAgainFromTheMenuOpensCleared)
{
    MDI_MENU& menu = MdiMenu();
    AcrescentaMenuContasPagar(menu);
    menu.show();
    auto aberta = [&menu]<class Tela>(Tela*) -> Tela* {
        for (Tela* t : menu.findChildren<Tela*>())
            if (t->isVisible()) return t;
        return nullptr;
    };
    auto comandosDoModo1 = [&menu] {
        EXPECT_TRUE(menu.MNU_ATALHOS(0)->isEnabled()); // Incluir
        EXPECT_TRUE(menu.MNU_ATALHOS(3)->isEnabled()); // Pesquisar
        EXPECT_TRUE(menu.MNU_ATALHOS(6)->isEnabled()); // Fechar Tela
        EXPECT_TRUE(menu.Toolbar1(1)->isEnabled());
    };

    // The payable-title screen: a typed draft, the menu item again, then closed with "Sim".
    QAction* titulos = menu.findChild<QAction*>("MNU_PG_CRED");
    titulos->trigger();
    QPointer<PG_CRED> primeira = aberta(static_cast<PG_CRED*>(nullptr));
    ASSERT_FALSE(primeira.isNull());
    menu.MNU_ATALHOS(0)->trigger(); // F2: a new title
    ASSERT_EQ(primeira->mEstado, 2);
    primeira->controle<QLineEdit>("Txt_Titulo")->setText("RASCUNHO");
    titulos->trigger();
    EXPECT_EQ(aberta(static_cast<PG_CRED*>(nullptr)), primeira.data()) << "brought to the front with the draft";
    EXPECT_EQ(primeira->mEstado, 2);
    EXPECT_EQ(primeira->controle<QLineEdit>("Txt_Titulo")->text(), "RASCUNHO");
    ui.respostasCaixa.push_back(vbYes);
    menu.MNU_ATALHOS(6)->trigger(); // F7
    EXPECT_EQ(ui.caixas.back().texto, "Registro não foi Salvo Deseja Realmente Sair?");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primeira.isNull()) << "released when it closed";

    titulos->trigger();
    PG_CRED* segunda = aberta(static_cast<PG_CRED*>(nullptr));
    ASSERT_NE(segunda, nullptr);
    EXPECT_EQ(segunda->mEstado, 1);
    EXPECT_EQ(segunda->controle<QLineEdit>("Txt_Titulo")->text(), "");
    EXPECT_EQ(segunda->controle<QLineEdit>("Txt_Valor")->text(), "0,00");
    comandosDoModo1();
    menu.MNU_ATALHOS(0)->trigger();
    EXPECT_EQ(segunda->mEstado, 2);
    EXPECT_TRUE(segunda->controle<QWidget>("Txt_Titulo")->isEnabled()) << "the fields open for a new title";

    // The settlement screen: a title looked for and typed over, closed, chosen again.
    QAction* baixas = menu.findChild<QAction*>("MNU_PG_DEB");
    baixas->trigger();
    QPointer<PG_DEB> consulta = aberta(static_cast<PG_DEB*>(nullptr));
    ASSERT_FALSE(consulta.isNull());
    consulta->controle<QLineEdit>("TxtDUP")->setText("2400001");
    consulta->controle<QLineEdit>("Txt_Titulo")->setText("NF 1");
    baixas->trigger();
    EXPECT_EQ(consulta->controle<QLineEdit>("TxtDUP")->text(), "2400001") << "an open one stays as it is";
    consulta->Fechar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(consulta.isNull());
    baixas->trigger();
    PG_DEB* nova = aberta(static_cast<PG_DEB*>(nullptr));
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(nova->mEstado, 1);
    EXPECT_EQ(nova->controle<QLineEdit>("TxtDUP")->text(), "0000");
    EXPECT_EQ(nova->controle<QLineEdit>("Txt_Titulo")->text(), "");
    EXPECT_EQ(nova->Cd_dp, 0);
    EXPECT_TRUE(nova->controle<QWidget>("TxtDUP")->isEnabled());
    comandosDoModo1();

    DescarregaMdiMenu();
}

// Closing the main window closes each screen as its own close does: each draft is asked about, in the
// order the screens opened; "Não" keeps that screen, its draft, the screens after it and the program.
TEST_F(TelaPgCred, ClosingTheProgramClosesEachScreenWithItsOwnQuestion)
{
    MDI_MENU& menu = MdiMenu();
    AcrescentaMenuContasPagar(menu);
    menu.show();
    menu.findChild<QAction*>("MNU_PG_CRED")->trigger();
    QPointer<PG_CRED> titulo = dynamic_cast<PG_CRED*>(TelaAtiva());
    ASSERT_FALSE(titulo.isNull());
    titulo->Acao_momento();
    titulo->controle<QLineEdit>("Txt_Titulo")->setText("RASCUNHO");
    QPointer<PG_DESP_RAT> rateio = &AbrePgDespRat(&menu);
    rateio->show();
    rateio->Acao_momento();
    QPointer<PG_CENTRO_CUSTO_RAT> centros = &AbrePgCentroCustoRat(&menu);
    centros->show();
    centros->Acao_momento();
    ASSERT_EQ(titulo->mEstado, 2);
    ASSERT_EQ(rateio->mEstado, 2);
    ASSERT_EQ(centros->mEstado, 2);
    auto aberta = [](QWidget* w) { return w && w->isVisible(); };

    // The title screen's "Não": nothing closes.
    size_t caixas = ui.caixas.size();
    ui.respostasCaixa = {vbNo};
    EXPECT_FALSE(menu.close());
    ASSERT_EQ(ui.caixas.size(), caixas + 1);
    EXPECT_EQ(ui.caixas.back().texto, "Registro não foi Salvo Deseja Realmente Sair?");
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(aberta(titulo) && aberta(rateio) && aberta(centros));
    EXPECT_EQ(titulo->mEstado, 2);
    EXPECT_EQ(titulo->controle<QLineEdit>("Txt_Titulo")->text(), "RASCUNHO");

    // "Sim" there, "Não" on the expense apportionment: the title screen is gone, the rest stays.
    caixas = ui.caixas.size();
    ui.respostasCaixa = {vbYes, vbNo};
    EXPECT_FALSE(menu.close());
    EXPECT_EQ(ui.caixas.size(), caixas + 2);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(aberta(titulo));
    EXPECT_TRUE(aberta(rateio) && aberta(centros));
    EXPECT_EQ(rateio->mEstado, 2);

    // "Sim" to each: the program closes.
    caixas = ui.caixas.size();
    ui.respostasCaixa = {vbYes, vbYes};
    EXPECT_TRUE(menu.close());
    ASSERT_EQ(ui.caixas.size(), caixas + 2);
    EXPECT_EQ(ui.caixas.back().texto, "Deseja Realmente Sair?");
    EXPECT_FALSE(aberta(rateio) || aberta(centros) || menu.isVisible());
    EXPECT_FALSE(gFechandoSistema);

    DescarregaMdiMenu();
}

TEST_F(TelaPgCred, TheHeaderButtonsAreSizedAsButtonsAndTheTitleBoxShowsItsValue)
{
    tela->show();
    QApplication::processEvents();
    for (const char* b : {"CMD_FILIAL", "CMD_PESQ_FORN", "CMD_PESQ_HIST", "BTN_PROD_ESQ", "BTN_PROD_DIR"}) {
        auto* botao = tela->controle<QPushButton>(b);
        EXPECT_LE(botao->width(), 40) << b;
        EXPECT_GE(botao->width(), botao->fontMetrics().horizontalAdvance(botao->text())) << b;
    }
    // The search buttons stand beside their boxes.
    EXPECT_EQ(tela->controle<QWidget>("CMD_FILIAL")->parentWidget(),
              tela->controle<QWidget>("TXT_FILIAL")->parentWidget());
    auto* titulo = tela->controle<QLineEdit>("Txt_Titulo");
    titulo->setText("123456789012345");
    EXPECT_GT(titulo->width(), titulo->fontMetrics().horizontalAdvance(titulo->text()));
}
