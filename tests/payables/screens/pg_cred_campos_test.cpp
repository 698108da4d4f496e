// The header and value fields of the payable-title screen, left as a person leaves them (Tab), and the
// money boxes' refusal of a text that reads as no amount.
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "data/cabecalho_filial.h"
#include "fixture_pg_cred.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

const char* kCampos = R"SQL(
UPDATE PG_FORN SET STS_FORN = 0;
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, NM_FANT) VALUES (1, 5, 'FILIAL CINCO', 'CINCO');
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 5, 1);
INSERT INTO PG_FORN_IMPOSTO (CD_EMP, CD_FORN, CD_IMP, PERC_IMP) VALUES (1, 10, 1, 1.5), (1, 10, 2, 0.65);
UPDATE GLB_IMPOSTOS SET FLAG_DEDUCAO = 1 WHERE CD_CTR = 2;
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP, TP_DP,
                     CD_HIST, CD_BC, DT_EMIS, DT_VENCTO) VALUES
  (1, 1, 5, 2024, 2400005, 1, 10, 'CANC', 1, 1, 3, 2, 7, 237, '2024-03-01', '2024-04-01'),
  (1, 2, 6, 2024, 2400006, 1, 10, 'OUTRA', 1, 1, 0, 2, 7, 237, '2024-03-01', '2024-04-01');
)SQL";

class CamposPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kCampos);
    }
    // Types the text and leaves the field with Tab.
    void sai(const char* campo, const QString& t)
    {
        QWidget* w = tela->controle<QWidget>(campo);
        if (auto* m = qobject_cast<CaixaMascara*>(w))
            m->defineText(t.toStdString());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(t);
        QFocusEvent sair(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &sair);
    }
    void entra(const char* campo)
    {
        QFocusEvent entrar(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(tela->controle<QWidget>(campo), &entrar);
    }
    std::string mascara(const char* nome) { return tela->controle<CaixaMascara>(nome)->Text(); }
};

} // namespace

TEST_F(CamposPgCred, BranchControlNumberAndHistory)
{
    tela->Acao_momento();
    sai("TXT_FILIAL", "5");
    EXPECT_EQ(texto("TXT_FILIAL"), "005");
    EXPECT_EQ(rotulo("LBL_FILIAL").toStdString(), MontaCabecalhoFilial(1, 5, ""));
    // A branch the user may not post in falls back to the current one.
    sai("TXT_FILIAL", "2");
    EXPECT_EQ(ui.caixas.back().texto, "Usuário não autorizado a efetuar lançamentos na filial solicitada!");
    EXPECT_EQ(texto("TXT_FILIAL"), "001");

    sai("TXT_CD_HIST", "7");
    EXPECT_EQ(texto("TXT_CD_HIST"), "007");
    EXPECT_EQ(rotulo("LBL_HIST"), "COMPRAS");
    sai("TXT_CD_HIST", "99");
    EXPECT_EQ(ui.caixas.back().texto, "Histórico não cadastrado.");
    EXPECT_EQ(rotulo("LBL_HIST"), "COMPRAS");

    // A control number beginning with 24 and an instalment: the year 2024 and the title.
    tela->controle<QLineEdit>("TXT_ANO")->setText("2099");
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    sai("TxtDUP", "2400001");
    EXPECT_EQ(texto("TXT_ANO"), "2024");
    EXPECT_EQ(tela->mCdPgCred, 1);
}

TEST_F(CamposPgCred, TitleIdentifierLookupAndTheDuplicateRule)
{
    tela->Acao_momento();
    tela->controle<QLineEdit>("TxtCd_Forn")->setText("00010");
    entra("Txt_Titulo");
    sai("Txt_Titulo", "nf 1");
    EXPECT_EQ(tela->mCdPgCred, 1); // the stored title of that identifier is shown

    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'BLOQUEIA_NR_TIT_DUPLICADO_PG_CRED_FILIAL', '1')");
    entra("Txt_Titulo");
    sai("Txt_Titulo", "NF 1"); // the shown title keeps its own identifier
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.back().texto;
    tela->Limpar();
    tela->Acao_momento();
    for (const char* livre : {"CANC", "OUTRA"}) { // a cancelled title's, another branch's
        entra("Txt_Titulo");
        sai("Txt_Titulo", livre);
        EXPECT_TRUE(ui.caixas.empty()) << livre << ui.caixas.back().texto;
        EXPECT_EQ(tela->mCdPgCred, 0);
    }
    sai("Txt_Titulo", "NF 1");
    EXPECT_EQ(ui.caixas.back().texto, "Já existe uma Duplicata com este número de título para essa Filial!");
    EXPECT_EQ(tela->mCdPgCred, 0);
}

TEST_F(CamposPgCred, DatesSupplierAndValues)
{
    tela->Acao_momento();
    AbreConsulta("INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES "
                 "(1, 1, '2024-03-05', 0, 'N')");
    sai("MSK_DTEMISSAO", "01/03/2024");
    EXPECT_EQ(ui.caixas.back().texto,
              "Data com bloqueio fiscal.\r\nPara liberar, deverá efetuar desbloqueio, "
              "igual e superior a data selecionada.");
    EXPECT_EQ(mascara("MSK_DTEMISSAO"), "  /  /    ");
    sai("MSK_DTEMISSAO", "10/03/2024");
    EXPECT_EQ(mascara("MSK_DTEMISSAO"), "10/03/2024");
    sai("MSK_DTVENCTO", "09/03/2024");
    EXPECT_EQ(ui.caixas.back().texto, "Data de vencimento menor que a data de emissão.");

    // A supplier with two withheld taxes fills two rows of a new title.
    sai("TxtCd_Forn", "10");
    EXPECT_EQ(texto("TxtCd_Forn"), "00010");
    EXPECT_EQ(tela->mArrayImpostos.Value(1, 1).texto(), "0001");
    EXPECT_EQ(tela->mArrayImpostos.Value(1, 4).texto(), "1,50");
    EXPECT_EQ(tela->mArrayImpostos.Value(1, 6).texto(), "Não");
    EXPECT_EQ(tela->mArrayImpostos.Value(2, 1).texto(), "0002");
    EXPECT_EQ(tela->mArrayImpostos.Value(2, 6).texto(), "Sim");
    EXPECT_TRUE(tela->controle<QLabel>("LBL_INF_IMP")->isVisibleTo(tela.get()));
    sai("TxtCd_Forn", "99");
    EXPECT_EQ(ui.caixas.back().texto, "Fornecedor não encontrado!.");

    // A point typed in the principal arrives as a comma.
    QLineEdit* valor = tela->controle<QLineEdit>("Txt_Valor");
    valor->clear();
    QTest::keyClicks(valor, "1.5");
    EXPECT_EQ(valor->text(), "1,5");

    // Net value and balance of a new title, and the title's one document.
    tela->controle<QLineEdit>("Txt_Titulo")->setText("NF 55");
    sai("Txt_Valor", "1.000,00");
    sai("TXT_VLR_DESC", "50");
    ui.caixas.clear();
    sai("TXT_VLR_DESP_OUTR", "10");
    EXPECT_EQ(ui.caixas.at(0).texto,
              "Se a duplicata possuir valor de Taxa(s) Diversa(s), \r\no valor da duplicata "
              "deverá ser informado abatido do valor de Taxa(s) Diversa(s).");
    sai("Txt_Vl_Juros", "5");
    EXPECT_EQ(texto("Txt_Vl_Liq"), "965,00");
    EXPECT_EQ(texto("Txt_Saldo"), "965,00");
    EXPECT_EQ(tela->mArrayNotasFiscais.Value(1, 1).texto(), "NF 55");
    EXPECT_EQ(tela->mArrayNotasFiscais.Value(1, 2).texto(), "10/03/2024");
    EXPECT_EQ(tela->mArrayNotasFiscais.Value(1, 3).texto(), "1.000,00");
}

TEST_F(CamposPgCred, NetValueOfAStoredTitleAndItsRegistrationDate)
{
    executaNativo(R"SQL(
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESC, VLR_JUROS,
                     VLR_DESP_OUTR, SLD_DP, STS_DP, TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO) VALUES
  (1, 1, 9, 2024, 2400009, 1, 10, 'NF 9', 1000, 50, 5, 10, 510, 2, 2, 7, 237, '2024-03-01', '2024-04-01');
INSERT INTO PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP) VALUES
  (1, 1, 9, 1, 1000, 1.5, 15);
INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, VL_PGTO, HIST) VALUES (1, 1, 9, 1, 500, 'PGTO');
)SQL");
    carrega(2400009, 1);
    sai("Txt_Vl_Juros", "5,00");
    EXPECT_EQ(texto("Txt_Vl_Liq"), "950,00");
    EXPECT_EQ(texto("Txt_Saldo"), "450,00");

    ui.respostasEntrada.push_back("20/03/2024");
    tela->StatusBar1_DblClick();
    EXPECT_EQ(rotulo("StatusBar1_1"), "20/03/2024");
    EXPECT_EQ(linhas("PG_CRED", "DT_CAD", "CD_PG_CRED", "CD_PG_CRED = 9"),
              (std::vector<std::string>{"20/03/2024"}));
    ui.respostasEntrada.push_back("0");
    tela->StatusBar1_DblClick();
    EXPECT_EQ(rotulo("StatusBar1_1"), "20/03/2024");
}

TEST_F(CamposPgCred, RepeatingAFailedSupplierLookupRunsItAgain)
{
    // The error dialog's answer runs an action first, as a user who mends the cause before answering.
    struct UIQueConserta : UIRoteirizada {
        std::function<void()> antes;
        std::string mostraErro(const PedidoErro& p) override
        {
            if (antes) antes();
            return UIRoteirizada::mostraErro(p);
        }
    } conserta;
    tela->Acao_momento();
    executaNativo("ALTER TABLE PG_FORN RENAME TO PG_FORN_FORA");
    conserta.antes = [] { executaNativo("ALTER TABLE PG_FORN_FORA RENAME TO PG_FORN"); };
    conserta.respostasErro = {kRespostaRepetir};
    sai("TxtCd_Forn", "10");
    ASSERT_EQ(conserta.erros.size(), 1u);
    EXPECT_TRUE(conserta.erros[0].repetirHabilitado);
    EXPECT_EQ(texto("TxtCd_Forn"), "00010");
    EXPECT_EQ(texto("TxtNm_Forn").trimmed(), "DEZ");

    // Cancel ends the rule where it failed.
    tela->Limpar();
    tela->Acao_momento();
    executaNativo("ALTER TABLE PG_FORN RENAME TO PG_FORN_FORA");
    conserta.respostasErro = {kRespostaCancelar};
    sai("TxtCd_Forn", "10");
    EXPECT_EQ(conserta.erros.size(), 2u);
    EXPECT_EQ(texto("TxtNm_Forn"), "");
}

// "1,500,00" (a "1.500,00" whose point arrived as a comma) and a pasted "15x" read as no amount: each
// money box refuses them on leaving and at the save, naming the box, with its value and the net value
// as they were and the focus back in it.
TEST_F(CamposPgCred, AMoneyBoxRefusesATextThatIsNoAmount)
{
    tela->Acao_momento();
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    const struct {
        const char *nome, *legenda;
    } caixas[] = {{"Txt_Valor", "Valor Duplicata"},
                  {"TXT_VLR_DESC", "Valor Desc."},
                  {"TXT_VLR_DESP_OUTR", "Taxa(s) Diversa(s)"},
                  {"Txt_Vl_Juros", "Vlr juros"}};
    auto recusa = [](const char* legenda, const char* digitado) {
        return std::string("O valor digitado em \"") + legenda + "\" não é um número: " + digitado +
               "\r\n\r\nDigite o valor sem separador de milhar, como 1000,00.";
    };
    const auto antes = estadoTabelas();
    for (const auto& c : caixas) {
        SCOPED_TRACE(c.nome);
        QLineEdit* e = tela->controle<QLineEdit>(c.nome);
        // An amount typed and left with Tab is taken.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, "12,5");
        QTest::keyClick(e, Qt::Key_Tab);
        ASSERT_EQ(e->text(), "12,50");
        const QString liquido = texto("Txt_Vl_Liq");
        for (const bool colado : {false, true}) {
            const char* digitado = colado ? "15x" : "1,500,00";
            SCOPED_TRACE(digitado);
            for (const bool naGravacao : {false, true}) {
                ui.caixas.clear();
                e->setFocus();
                e->selectAll();
                if (colado) {
                    QApplication::clipboard()->setText(digitado);
                    e->paste();
                } else {
                    QTest::keyClicks(e, digitado);
                }
                ASSERT_EQ(e->text().toStdString(), digitado);
                if (naGravacao)
                    tela->Acao_momento(); // the save from the keyboard, the box never left
                else
                    QTest::keyClick(e, Qt::Key_Tab);
                EXPECT_EQ(ui.textos(), std::vector<std::string>{recusa(c.legenda, digitado)});
                EXPECT_EQ(e->text(), "12,50");
                EXPECT_EQ(QApplication::focusWidget(), e);
                EXPECT_EQ(texto("Txt_Vl_Liq"), liquido);
            }
        }
        // An empty box is 0.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_EQ(e->text(), "0,00");
    }
    EXPECT_EQ(tela->mEstado, 2);
    EXPECT_EQ(estadoTabelas(), antes);
}
