// The bank-slip panel of the payable-title screen offscreen, by control names, against the fake
// bank: the look-up link, the account picker, the slip panel, and the payment-order refresh that
// runs before a located title is shown.
#include "fixture_ordem.h"
#include "openbanking/conta_digital.h"
#include "openbanking/painel_boleto_stone.h"
#include "payables/screens/pg_cred.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "shell/controles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// Gives the group a second account with a digital-account id, in branch 2, so that the look-up has
// to ask which one to use. Account 4 has a NULL id and must stay out of the picker: the grid ends
// with two accounts, not three.
const char* kContas = R"SQL(
INSERT INTO BC_BANCO (CD_EMP, CD_BC, DS_BC) VALUES (1, 197, 'STONE PAGAMENTOS'), (1, 341, 'ITAU');
INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 2, 4);
INSERT INTO BC_CONTAS (CD_EMP, CD_CNT, DS_CNT, NR_CNT, CD_BC, TP_CNT, CD_FILIAL_CNT, ID_CONTA_STONE) VALUES
  (1, 3, 'STONE FILIAL DOIS', '777-1', 197, 2, 2, 'CONTA-STONE-2'),
  (1, 4, 'ITAU SEM VINCULO', '888-1', 341, 1, 1, NULL);
)SQL";

// The 47-digit typed line of a slip. The bank is expected to get its 44-digit bar code instead,
// worked out in OneAccountGoesStraightToTheSlip.
const char* kLinha47 = "23793381286000782713695000063305975520000370000";

// Amounts are in cents, so 123456 shows as 1.234,56. The null dates and values are deliberate:
// each must end as an empty date mask or 0,00. The 500 inside discounts differs from the null
// discount_value, which tells apart the source of the discount box.
const char* kBoletoPago =
    R"({"amount":123456,"details":{"status":"paid","recipient_name":"DROGARIA EXEMPLO LTDA",
  "expiration_date":null,"payment_limit_date":"2024-05-20","discounts":[{"date":"2024-05-10","value":500}],
  "discount_value":null}})";

// Each test gets a freshly loaded screen over the base fixture's database and fake bank. The
// screen is driven through its named controls and judged by what they show, by the message boxes
// and by the requests the bank received.
class PainelBoleto : public BancoOrdens {
  protected:
    void SetUp() override
    {
        // The base comes first because Form_Load already reads the configuration, among it the
        // switch that decides whether the link is shown.
        BancoOrdens::SetUp();
        tela = std::make_unique<PG_CRED>();
        tela->Form_Load();
        tela->resize(1000, 760);
        ui.aceitaOk = true;
    }
    void TearDown() override
    {
        // The screen goes before the base is torn down, so its destructor still finds the database
        // and the other fixture objects in place.
        tela.reset();
        BancoOrdens::TearDown();
    }
    void clica(const char* nome) { QTest::mouseClick(tela->controle<QWidget>(nome), Qt::LeftButton); }
    QString texto(const char* nome) { return tela->controle<QLineEdit>(nome)->text(); }
    std::string data(const char* nome) { return tela->controle<CaixaMascara>(nome)->Text(); }
    // isVisibleTo asks whether the control would show if the screen did. The screen is normally
    // not shown in these tests, and then isVisible would be false for every control.
    bool visivel(const char* nome) { return tela->controle<QWidget>(nome)->isVisibleTo(tela.get()); }
    // The main frame stands for the whole form: a look-up locks the screen by disabling it, and
    // its children are disabled with it.
    bool editavel() { return tela->controle<QWidget>("picFrame1")->isEnabled(); }
    // The texts of the message boxes, oldest first. They pile up during a test, so a test that
    // checks a later step by the full list clears ui.caixas before it.
    std::vector<std::string> mensagens()
    {
        std::vector<std::string> r;
        for (const auto& c : ui.caixas)
            r.push_back(c.texto);
        return r;
    }
    // Counts the slip look-ups by the dry_run in their address, which leaves out logins and order
    // queries. The count runs on through the test and is not reset between look-ups.
    size_t simulacoes()
    {
        size_t n = 0;
        for (const auto& p : stone.pedidos())
            if (p.alvo.find("dry_run") != std::string::npos) ++n;
        return n;
    }
    // Counts the requests about payment orders, also as a running total: an unchanged number after
    // a further BuscaPgCred means that the bank was not asked again.
    size_t consultasOrdem()
    {
        size_t n = 0;
        for (const auto& p : stone.pedidos())
            if (p.alvo.find("/payments/") != std::string::npos) ++n;
        return n;
    }
    QTableWidget* grade() { return tela->controle<QTableWidget>("FLX_CONTA_STONE"); }
    // Reads columns 1 to 6 of a picker row. Row 0 holds the headings, so the accounts begin at row
    // 1; the row must exist, since a missing item would be a null pointer.
    std::vector<std::string> linhaGrade(int r)
    {
        std::vector<std::string> l;
        for (int c = 1; c < 7; ++c)
            l.push_back(grade()->item(r, c)->text().toStdString());
        return l;
    }
    // Starts a look-up from an unlocked form: Libera_Frm first, then the bar code, then the link.
    // A test that needs the state of a title already on screen clicks the link itself instead.
    void abre(const char* barras = kLinha47)
    {
        tela->Libera_Frm();
        tela->controle<QLineEdit>("TXT_CD_BARRAS")->setText(barras);
        clica("lblStoneBanking");
    }
    std::unique_ptr<PG_CRED> tela;
};
} // namespace

TEST_F(PainelBoleto, LinkShowsOnlyWhileTheSwitchIsOn)
{
    EXPECT_TRUE(visivel("picCdStoneBanking"));
    EXPECT_FALSE(visivel("pfContaStone"));
    EXPECT_FALSE(visivel("pfBoletoStoneBanking"));
    ExecutaComando("UPDATE PRC_EMP_CONFIG SET VALOR = '0' WHERE CD_CHAVE = 'CONTA_DIGITAL_HABILITADA'");
    // A second screen is needed because the switch is read in Form_Load, and the fixture's screen
    // was loaded while it was still on.
    PG_CRED desligada;
    desligada.Form_Load();
    EXPECT_FALSE(desligada.controle<QWidget>("picCdStoneBanking")->isVisibleTo(&desligada));
    EXPECT_FALSE(desligada.mContaDigitalHabilitada);
}

// With a single linked account there is nothing to choose, so one click leads to one request and
// the slip panel. The bar-code icon and the link both start the look-up.
TEST_F(PainelBoleto, OneAccountGoesStraightToTheSlip)
{
    stone.corpoSimulacao = kBoletoPago;
    tela->controle<QLineEdit>("TXT_CD_BARRAS")->clear();
    clica("picCodigoBarras");
    EXPECT_EQ(simulacoes(), 0u) << "an empty bar-code box does nothing";

    abre();
    ASSERT_EQ(simulacoes(), 1u);
    const auto pedidos = stone.pedidos();
    // The 47 digits become 44: the first four (2379), then the last fifteen (975520000370000),
    // then the three fields without their check digits 8, 6 and 5, which are 33812, 6000782713 and
    // 9500006330.
    EXPECT_EQ(pedidos.back().corpo,
              R"({"barcode": "23799755200003700003381260007827139500006330","account_id": "CONTA-STONE-1"})");
    EXPECT_EQ(mensagens(), V{});
    EXPECT_TRUE(visivel("pfBoletoStoneBanking"));
    EXPECT_TRUE(visivel("picBoletoLocalizado"));
    EXPECT_FALSE(visivel("picBoletoNaoLocalizado"));
    EXPECT_EQ(tela->controle<QLabel>("lblStoneBankingStatus")->text(), "Status: Pago");
    EXPECT_EQ(texto("txtBeneficiario"), "DROGARIA EXEMPLO LTDA");
    EXPECT_EQ(texto("txtValor"), "1.234,56");
    // The null expiration_date leaves only the blank mask, while the payment limit and the first
    // discount's date fill their own boxes.
    EXPECT_EQ(data("mskVencimento"), "  /  /    ");
    EXPECT_EQ(data("mskPagamento"), "20/05/2024");
    EXPECT_EQ(data("mskDesconto"), "10/05/2024");
    // The box follows discount_value, which is null here, and not the 500 listed in discounts.
    EXPECT_EQ(texto("txtDesconto"), "0,00");
    EXPECT_FALSE(editavel());

    // Closing the panel both unlocks the form and resets the slip's boxes, so that the next slip
    // does not start with this one's values.
    clica("picFechaPFBoletoStoneBanking");
    EXPECT_FALSE(visivel("pfBoletoStoneBanking"));
    EXPECT_TRUE(editavel());
    EXPECT_EQ(texto("txtValor"), "0,00");
    EXPECT_EQ(texto("txtBeneficiario"), "");
}

// The cases run on one screen, one after the other, so a value left over from the slip before
// would show. The first has a discount of 1.234,56, for example, and the second must show 0,00
// again.
TEST_F(PainelBoleto, SlipAnswers)
{
    struct {
        int status;
        std::string corpo;
        const char* linhaStatus;
        const char* valor;
        const char* desconto;
        const char* limiteDesconto;
    } casos[] = {
        {201,
         R"({"amount":990,"details":{"status":"payable","recipient_name":null,"expiration_date":"2024-06-01",
             "payment_limit_date":null,"discounts":null,"discount_value":123456}})",
         "Status: Pagável", "9,90", "1.234,56", "  /  /    "},
        {201, R"({"amount":1,"details":{"status":"unpayable","discounts":[{"date":null}]}})",
         "Status: Não pagável", "0,01", "0,00", "  /  /    "},
        {201, R"({"amount":0,"details":{"status":"expired"}})", "Status: ", "0,00", "0,00", "  /  /    "},
        {404, R"({"type":"srn:error:not_found"})", "", "0,00", "0,00", "  /  /    "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhaStatus);
        stone.statusSimulacao = c.status;
        stone.corpoSimulacao = c.corpo;
        abre();
        EXPECT_TRUE(visivel("pfBoletoStoneBanking"));
        EXPECT_EQ(visivel("picBoletoLocalizado"), c.status == 201);
        EXPECT_EQ(visivel("picBoletoNaoLocalizado"), c.status != 201);
        EXPECT_EQ(tela->controle<QLabel>("lblStoneBankingStatus")->text().toStdString(), c.linhaStatus);
        EXPECT_EQ(texto("txtValor").toStdString(), c.valor);
        EXPECT_EQ(texto("txtDesconto").toStdString(), c.desconto);
        EXPECT_EQ(data("mskDesconto"), c.limiteDesconto);
        // Only a slip that was found locks the form behind the panel.
        EXPECT_EQ(editavel(), c.status != 201) << "a slip not found leaves the screen as it was";
        clica("picFechaPFBoletoStoneBanking");
    }
    EXPECT_EQ(texto("txtBeneficiario"), "");
    EXPECT_TRUE(mensagens().empty());
}

// Three ways for a look-up to stop before the slip is asked for. Each must give its message, send
// no dry_run request and open no slip panel.
TEST_F(PainelBoleto, NoDigitalAccountOrNoToken)
{
    ExecutaComando("UPDATE BC_CONTAS SET ID_CONTA_STONE = '' WHERE CD_CNT = 2");
    abre();
    EXPECT_EQ(mensagens(), (V{"Não foi encontrado vínculo da Conta Digital"}));
    // The account is looked for first, so without a link nothing at all is sent to the bank.
    EXPECT_TRUE(stone.pedidos().empty());
    EXPECT_TRUE(editavel());

    ui.caixas.clear();
    ExecutaComando("UPDATE BC_CONTAS SET ID_CONTA_STONE = 'CONTA-STONE-1' WHERE CD_CNT = 2");
    stone.login = BancoFalso::Login::Recusa401;
    abre();
    EXPECT_EQ(mensagens(), (V{"Não foi possível realizar a conexão com o ambiente de consulta."}));
    EXPECT_EQ(simulacoes(), 0u);
    EXPECT_FALSE(visivel("pfBoletoStoneBanking"));
    EXPECT_TRUE(editavel());

    // without the proxy's address in AMBREL.INI the message names the missing setting and the file
    ui.caixas.clear();
    // The login works again, so that the missing address is the only thing left that can stop the
    // look-up.
    stone.login = BancoFalso::Login::Token;
    const std::string ini = RetornaDiretorioWindows() + "/AMBREL.INI";
    GravaIni(kSecaoContaDigital, "CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO", "", ini);
    abre();
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0].rfind("Não foi possível realizar a conexão com o ambiente de consulta.\n", 0), 0u);
    EXPECT_NE(mensagens()[0].find("CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO"), std::string::npos) << mensagens()[0];
    EXPECT_NE(mensagens()[0].find(ini), std::string::npos) << mensagens()[0];
    // Only the setting that is really missing may be named; the sandbox address is another key and
    // would mislead the user.
    EXPECT_EQ(mensagens()[0].find("CONTA_DIGITAL_URL_API_SANDBOX"), std::string::npos) << mensagens()[0];
    EXPECT_EQ(simulacoes(), 0u);
}

TEST_F(PainelBoleto, SeveralAccountsOpenThePicker)
{
    executaNativo(kContas);
    stone.corpoSimulacao = kBoletoPago;
    abre("34199661000001500001790001043510049102015000");
    EXPECT_EQ(simulacoes(), 0u);
    ASSERT_TRUE(visivel("pfContaStone"));
    EXPECT_FALSE(editavel());
    // One heading row and the two linked accounts.
    ASSERT_EQ(grade()->rowCount(), 3);
    EXPECT_EQ(grade()->item(0, 1)->text(), "Filial");
    EXPECT_EQ(linhaGrade(1),
              (V{"001", "12345-6", "BANCO", "STONE PAGAMENTOS", "CONTA CORRENTE", "CONTA-STONE-1"}));
    EXPECT_EQ(linhaGrade(2), (V{"002", "777-1", "STONE FILIAL DOIS", "STONE PAGAMENTOS", "CONTA POUPANÇA",
                                "CONTA-STONE-2"}));
    // The account id is kept in the grid for the request but hidden from the user; either way of
    // hiding a column is accepted.
    EXPECT_TRUE(grade()->isColumnHidden(6) || grade()->columnWidth(6) == 0);

    // The marks of both account rows together, because choosing one row must also clear the other.
    // A click on the marked row takes its mark away: clicks on 1, 2 and 2 give {1,0}, {0,1} and
    // {0,0}.
    auto marcas = [&] {
        return std::vector<int>{PainelBoletoStone::valorLinha(grade(), 1),
                                PainelBoletoStone::valorLinha(grade(), 2)};
    };
    tela->mPainelBoletoStone->FLX_CONTA_STONE_Click(1);
    EXPECT_EQ(marcas(), (std::vector<int>{1, 0}));
    tela->mPainelBoletoStone->FLX_CONTA_STONE_Click(2);
    EXPECT_EQ(marcas(), (std::vector<int>{0, 1}));
    tela->mPainelBoletoStone->FLX_CONTA_STONE_Click(2);
    EXPECT_EQ(marcas(), (std::vector<int>{0, 0}));
    tela->controle<QPushButton>("CmdConsultar")->click();
    EXPECT_EQ(mensagens(), (V{"Nenhuma conta selecionada!"}));
    // The picker stays open after the message, so the user can choose a row and go on from there.
    EXPECT_TRUE(visivel("pfContaStone"));

    tela->mPainelBoletoStone->FLX_CONTA_STONE_Click(2);
    tela->controle<QPushButton>("CmdConsultar")->click();
    EXPECT_FALSE(visivel("pfContaStone"));
    ASSERT_EQ(simulacoes(), 1u);
    // The id of the marked row goes to the bank, not that of the first account.
    EXPECT_NE(stone.pedidos().back().corpo.find(R"("account_id": "CONTA-STONE-2")"), std::string::npos);
    EXPECT_NE(
        stone.pedidos().back().corpo.find(R"("barcode": "34199661000001500001790001043510049102015000")"),
        std::string::npos)
        << "a 44-digit bar code goes as typed";
    EXPECT_TRUE(visivel("pfBoletoStoneBanking"));

    clica("picFechaPFBoletoStoneBanking");
    abre();
    ASSERT_TRUE(visivel("pfContaStone"));
    EXPECT_EQ(grade()->rowCount(), 3) << "the rows are rebuilt at each opening";
    clica("picFechaPfContaStone");
    EXPECT_FALSE(visivel("pfContaStone"));
    // Closing the picker drops the account rows: the grid goes from three rows back to two, the
    // heading included.
    EXPECT_EQ(grade()->rowCount(), 2);
    EXPECT_TRUE(editavel());
}

TEST_F(PainelBoleto, LocatingATitleRefreshesItsActiveOrderFirst)
{
    // The 20000 cents are the 200,00 still open on title 20, so the refresh settles it in full:
    // balance 0 and status 1.
    stone.pagamentos["ORD-20"] = {200,
                                  R"({"status":"FINISHED","amount":20000,"finished_at":"2024-05-10 14:30:00",
                "details":{"interest_value":null,"fine_value":0,"discount_value":null}})"};
    tela->controle<QLineEdit>("TxtDUP")->setText("2400020");
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    tela->BuscaPgCred(0);
    EXPECT_EQ(consultasOrdem(), 1u);
    EXPECT_EQ(mensagens(), V{});
    EXPECT_EQ(linhas("PG_CRED", "STS_DP, SLD_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), V{"1|0"});
    // The label proves the order of the steps. Had the title been read before the refresh, it
    // would still show as open.
    EXPECT_EQ(tela->controle<QLabel>("LBL_SIT")->text(), "LIQUIDADA TOTALMENTE")
        << "shown as the refresh left it";
    EXPECT_EQ(linhas("PG_CRED_OCORR_STONE", "DESCRICAO", "CD_PG_CRED_OCORR", "CD_PG_CRED = 20"),
              (V{"ORDEM DE PAGAMENTO DE ID ORD-20 REALIZADA - FINALIZADO"}));

    // A title without an active order, and the switch off: no request.
    ExecutaComando("UPDATE PG_CRED_ORDEM_PGTO_STONE SET SITUACAO = 0 WHERE CD_PG_CRED = 21");
    tela->controle<QLineEdit>("TxtDUP")->setText("2400021");
    tela->BuscaPgCred(0);
    EXPECT_EQ(consultasOrdem(), 1u);
    // Set on the screen itself, since a change in the database would not reach a form that is
    // already loaded. The order rows of title 22 are left alone, so the flag is what this step
    // tries.
    tela->mContaDigitalHabilitada = false;
    tela->controle<QLineEdit>("TxtDUP")->setText("2400022");
    tela->BuscaPgCred(0);
    EXPECT_EQ(consultasOrdem(), 1u);
}

TEST_F(PainelBoleto, ASettledTitleShowsTheNewEventOnThePaymentEventsTab)
{
    // The order had an event before; the refresh settles the title and records the next one, which
    // the tab shows after it, as the title is displayed after the refresh.
    executaNativo(
        "INSERT INTO PG_CRED_OCORR_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_OCORR, DESCRICAO, "
        "CD_USU, DT_CAD) VALUES (1, 1, 20, 1, 'ORDEM CRIADA', 1, '2024-05-09 08:05:00');");
    // This finish time is written with T and Z, where the test above has a space; the title must
    // be settled from either form.
    stone.pagamentos["ORD-20"] = {200,
                                  R"({"status":"FINISHED","amount":20000,"finished_at":"2024-05-10T14:30:00Z",
                "details":{"interest_value":null,"fine_value":0,"discount_value":null}})"};
    tela->controle<QLineEdit>("TxtDUP")->setText("2400020");
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    tela->BuscaPgCred(0);
    ASSERT_EQ(consultasOrdem(), 1u);
    EXPECT_EQ(tela->controle<QLabel>("LBL_SIT")->text(), "LIQUIDADA TOTALMENTE");

    auto* abas = tela->controle<QTabWidget>("SSTab1");
    auto* grade = tela->controle<GradeDados>("TDBGridOcorrenciaStone");
    int aba = -1;
    // The tab is found by its caption and not by a fixed position. If no caption matches, aba
    // stays at -1 and the assertion below ends the test before it is used as an index.
    for (int i = 0; i < abas->count(); ++i)
        if (abas->tabText(i) == QString::fromUtf8("Ocorrências Pgto")) aba = i;
    ASSERT_GE(aba, 0);
    ASSERT_TRUE(abas->widget(aba)->isAncestorOf(grade)) << "the grid lies on that tab";
    abas->setCurrentIndex(aba);
    // Here the screen is really shown, because isVisible is true only if the grid, its tab page
    // and the window all are. This checks that choosing the tab brings up the grid.
    tela->show();
    EXPECT_TRUE(grade->isVisible());

    // What the grid shows, through its model.
    const QAbstractItemModel* m = grade->model();
    auto celula = [&](int r, int c) { return m->index(r, c).data().toString().toStdString(); };
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ((V{celula(0, 0), celula(0, 1), celula(0, 2), celula(0, 3)}),
              (V{"09/05/2024", "08:05", "ORDEM CRIADA", "MASTER"}));
    EXPECT_EQ(celula(1, 2), "ORDEM DE PAGAMENTO DE ID ORD-20 REALIZADA - FINALIZADO");
    EXPECT_EQ(celula(1, 3), "MASTER");
    // The new event's date and time are checked by their shape alone, dd/mm/yyyy and hh:mm; the
    // seeded event above is compared in full.
    EXPECT_TRUE(
        QRegularExpression(R"(^\d\d/\d\d/\d{4}$)").match(QString::fromStdString(celula(1, 0))).hasMatch())
        << celula(1, 0);
    EXPECT_TRUE(QRegularExpression(R"(^\d\d:\d\d$)").match(QString::fromStdString(celula(1, 1))).hasMatch())
        << celula(1, 1);

    // Shown again, the bank still says FINISHED: nothing is recorded twice.
    tela->BuscaPgCred(0);
    // The bank is asked again although the title is settled, as its order is still the active one.
    // That is what makes the unchanged two rows a real check.
    EXPECT_EQ(consultasOrdem(), 2u);
    EXPECT_EQ(grade->model()->rowCount(), 2);
    EXPECT_EQ(celula(1, 2), "ORDEM DE PAGAMENTO DE ID ORD-20 REALIZADA - FINALIZADO");
}

// A settled title shown read only stays read only whichever way the look-up ends: every control of
// the screen is as enabled as it was before the link was clicked.
TEST_F(PainelBoleto, TheLookUpLeavesAShownTitleAsItWas)
{
    // The title is settled straight in the database and its order made inactive, so BuscaPgCred
    // has no order to refresh and shows the title as prepared here.
    ExecutaComando("UPDATE PG_CRED SET STS_DP = 1, SLD_DP = 0 WHERE CD_PG_CRED = 22");
    ExecutaComando(
        std::string(
            "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (1, 1, "
            "22, '") +
        kLinha47 + "')");
    ExecutaComando("UPDATE PG_CRED_ORDEM_PGTO_STONE SET SITUACAO = 0 WHERE CD_PG_CRED = 22");
    tela->controle<QLineEdit>("TxtDUP")->setText("2400022");
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    tela->BuscaPgCred(0);
    ASSERT_EQ(tela->controle<QLabel>("LBL_SIT")->text(), "LIQUIDADA TOTALMENTE");
    ASSERT_EQ(texto("TXT_CD_BARRAS"), kLinha47);
    // A snapshot of the named input controls with their state. isEnabled also takes in the
    // parents, so a locked frame shows as "fechado" on each control inside it.
    auto controles = [&] {
        std::vector<std::string> r;
        for (QWidget* w : tela->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() &&
                (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                 qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w)))
                r.push_back(w->objectName().toStdString() + (w->isEnabled() ? " aberto" : " fechado"));
        std::sort(r.begin(), r.end()); // a panel raised moves in its parent's list
        return r;
    };
    const auto antes = controles();
    // The test needs a form that is locked from the start: a look-up that simply enabled the frame
    // on closing would pass on an open form and fail here.
    ASSERT_FALSE(editavel());
    ASSERT_FALSE(tela->controle<QWidget>("Txt_Valor")->isEnabled());

    stone.corpoSimulacao = kBoletoPago;
    struct Caso {
        const char* nome;
        std::function<void()> consulta;
    };
    // The order of the cases matters. The first two need a single digital account; the third adds
    // the second one for good, and those after it go through the picker. An ASSERT inside a case
    // leaves only that case, and the loop goes on.
    const Caso casos[] = {
        {"slip found",
         [&] {
             stone.statusSimulacao = 201;
             clica("lblStoneBanking");
             ASSERT_TRUE(visivel("picBoletoLocalizado"));
             EXPECT_FALSE(editavel());
             clica("picFechaPFBoletoStoneBanking");
         }},
        {"slip not found",
         [&] {
             stone.statusSimulacao = 404;
             clica("lblStoneBanking");
             ASSERT_TRUE(visivel("picBoletoNaoLocalizado"));
             clica("picFechaPFBoletoStoneBanking");
         }},
        {"picker closed", // from here on the group has a second digital account
         [&] {
             executaNativo(kContas);
             clica("lblStoneBanking");
             ASSERT_TRUE(visivel("pfContaStone"));
             clica("picFechaPfContaStone");
         }},
        {"picker then slip",
         [&] {
             // Puts back the found answer, as the 404 of an earlier case is still set.
             stone.statusSimulacao = 201;
             clica("picCodigoBarras");
             tela->mPainelBoletoStone->FLX_CONTA_STONE_Click(1);
             tela->controle<QPushButton>("CmdConsultar")->click();
             ASSERT_TRUE(visivel("picBoletoLocalizado"));
             clica("picFechaPFBoletoStoneBanking");
         }},
        {"no token after the picker",
         [&] {
             clica("lblStoneBanking");
             tela->mPainelBoletoStone->FLX_CONTA_STONE_Click(2);
             // The refusal is set only after the picker is open, so the look-up fails with the
             // picker's own lock in force. The login is put back straight after.
             stone.login = BancoFalso::Login::Recusa401;
             tela->controle<QPushButton>("CmdConsultar")->click();
             stone.login = BancoFalso::Login::Token;
             EXPECT_EQ(mensagens().back(), "Não foi possível realizar a conexão com o ambiente de consulta.");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.consulta();
        EXPECT_FALSE(visivel("pfContaStone"));
        EXPECT_FALSE(visivel("pfBoletoStoneBanking"));
        // Compared with the one snapshot taken before the first case, so a change left by any case
        // shows, even if later cases keep it.
        EXPECT_EQ(controles(), antes);
    }
    // Three of the five cases reach the bank: slip found, slip not found and picker then slip. A
    // closed picker and a refused login send no look-up.
    EXPECT_EQ(simulacoes(), 3u);
}
