// The payment orders of the demo's titles on the payable-title screen, with the bank answered by the
// test and the boxes read by the scripted interface: a payment the program cannot settle (above the
// balance, on a day under the reconciliation or the accounting lock) is recorded and said at every
// display, a refund the accounting lock keeps is said, an order the bank ended without paying (or a
// refunded one whose settlement is gone) no longer holds its title's cancellation, and the settlement
// screen names a settlement through the bank only where the order wrote one.
#include "../payables/engines/fixture_pagar.h"
#include "data/interface_usuario.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_deb.h"
#include "shell/controles.h"
#include "support/banco_falso.h"

#include <QLabel>
#include <QLineEdit>
#include <memory>

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// The demo's digital account, the paying account of every order here.
const char* kOrdensDemo = R"SQL(
UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = 'CONTA_DIGITAL_HABILITADA';
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, ID_ORDEM_STONE, ACCOUNT_ID,
                                      CD_STATUS, SITUACAO) VALUES
  (1, 1, 2, 1, 'ORD-2500001-02', '4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10', 2, 1),
  (1, 1, 3, 1, 'ORD-2500001-03', '4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10', 2, 1),
  (1, 1, 10, 1, 'ORD-2500007', '4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10', 2, 1),
  (1, 1, 13, 1, 'ORD-2500010', '4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10', 2, 1),
  (1, 1, 14, 1, 'ORD-2500011', '4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10', 2, 1);
)SQL";

// The bank's answer for an order finished on 20/11/2026 for the amount in cents.
std::string finalizadaEm(const std::string& centavos)
{
    return R"({"status":"FINISHED","amount":)" + centavos +
           R"(,"finished_at":"2026-11-20 10:00:00","details":{"interest_value":null}})";
}

bool contem(const std::string& texto, const std::string& parte)
{
    return texto.find(parte) != std::string::npos;
}

class OrdemDemo : public ::testing::Test {
  protected:
    BancoTeste banco{sqlDemo()};
    UiProfundidade ui;
    BancoFalso stone;
    std::unique_ptr<PG_CRED> tela;

    void SetUp() override
    {
        executaNativo(kOrdensDemo);
        stone.configura();
        tela = std::make_unique<PG_CRED>();
        tela->Form_Load();
    }
    void TearDown() override { tela.reset(); }

    // The title located on the screen (its order refreshed first) and the boxes that showed.
    V mostra(long cdPgCred)
    {
        ui.caixas.clear();
        tela->BuscaPgCred(cdPgCred);
        EXPECT_EQ(tela->mCdPgCred, cdPgCred);
        V r;
        for (const auto& c : ui.caixas)
            r.push_back(c.texto);
        return r;
    }
    static V eventos(long titulo)
    {
        return linhas("PG_CRED_OCORR_STONE", "DESCRICAO", "CD_PG_CRED_OCORR",
                      "CD_PG_CRED = " + std::to_string(titulo));
    }
    static std::string statusOrdem(long titulo)
    {
        return linhas("PG_CRED_ORDEM_PGTO_STONE", "CD_STATUS", "CD_PG_CRED_ORDEM",
                      "CD_PG_CRED = " + std::to_string(titulo))
            .front();
    }
    QString texto(const char* nome) { return tela->controle<QLineEdit>(nome)->text(); }
    QString situacao() { return tela->controle<QLabel>("LBL_SIT")->text(); }
};
} // namespace

// 2500001-02: 300,00, with 100,00 paid by hand, a balance of 200,00; the bank pays 300,00.
TEST_F(OrdemDemo, APaymentAboveTheBalanceIsRecordedAndSaidAtEveryDisplay)
{
    stone.pagamentos["ORD-2500001-02"] = {200, finalizadaEm("30000")};
    const V antes = linhasPagarBanco();
    const V caixas = mostra(2);
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0],
              "A Ordem de Pagamento de ID ORD-2500001-02 foi finalizada pelo banco em 20/11/2026 com o "
              "pagamento de 300,00, e a baixa da duplicata não foi gravada: o valor pago é maior que o "
              "saldo da duplicata, 200,00.\r\nFaça a baixa manual do saldo de 200,00, com a data "
              "20/11/2026, pela conta 3 - STONE CONTA DIGITAL MATRIZ. Acerte com o fornecedor os 100,00 "
              "pagos a mais.");
    EXPECT_EQ(ui.caixas[0].icone, Icone::Exclamacao);
    EXPECT_EQ(linhasPagarBanco(), antes) << "nothing settled";
    EXPECT_EQ(situacao(), "LIQUIDADA PARCIALMENTE");
    EXPECT_EQ(texto("Txt_Saldo"), "200,00");
    EXPECT_EQ(statusOrdem(2), "8");
    EXPECT_EQ(
        eventos(2),
        (V{"ORDEM DE PAGAMENTO DE ID ORD-2500001-02 FINALIZADA SEM BAIXA - PAGO 300,00, MAIOR QUE O SALDO "
           "200,00"}));

    // Shown again: the bank is asked again and still says FINISHED; the same is said, nothing more written.
    EXPECT_EQ(mostra(2), caixas);
    EXPECT_EQ(linhasPagarBanco(), antes);
    EXPECT_EQ(eventos(2).size(), 1u);
    EXPECT_EQ(ui.profundidades, (std::vector<int>{0, 0}));
}

// 2500007 (500,00) under the reconciliation lock and 2500010 (180,00) under the accounting lock, both
// paid in full on 20/11/2026: nothing written, the day and the lock named.
TEST_F(OrdemDemo, APaymentOnALockedDayIsNotWrittenAndItsDayIsNamed)
{
    const struct {
        long titulo;
        const char* id;
        const char* centavos;
        const char* bloqueio;
        const char* motivo;
        const char* valor;
    } casos[] = {
        {10, "ORD-2500007", "50000", "INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2026-11-30')",
         "o dia 20/11/2026 está bloqueado para lançamento bancário", "500,00"},
        {13, "ORD-2500010", "18000",
         "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, "
         "'2026-11-30', 'N')",
         "o dia 20/11/2026 está bloqueado pela contabilidade", "180,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        executaNativo("DELETE FROM BC_LANC_DT_CONC_BLQ; DELETE FROM CTB_CONTROLE_EXPORTACAO; " +
                      std::string(c.bloqueio));
        stone.pagamentos[c.id] = {200, finalizadaEm(c.centavos)};
        const V antes = linhasPagarBanco();
        const std::string esperado =
            std::string("A Ordem de Pagamento de ID ") + c.id +
            " foi finalizada pelo banco em 20/11/2026 com o pagamento de " + c.valor +
            ", e a baixa da duplicata não foi gravada: " + c.motivo +
            ".\r\nLibere o bloqueio do dia 20/11/2026 e faça a baixa manual do valor "
            "pago, " +
            c.valor + ", com essa data, pela conta 3 - STONE CONTA DIGITAL MATRIZ.";
        EXPECT_EQ(mostra(c.titulo), (V{esperado}));
        EXPECT_EQ(linhasPagarBanco(), antes);
        EXPECT_EQ(statusOrdem(c.titulo), "8");
        ASSERT_EQ(eventos(c.titulo).size(), 1u);
        EXPECT_TRUE(contem(eventos(c.titulo)[0], "PAGO " + std::string(c.valor) + " EM 20/11/2026"));
        EXPECT_EQ(mostra(c.titulo), (V{esperado}));
        EXPECT_EQ(linhasPagarBanco(), antes);
    }
    for (int p : ui.profundidades)
        EXPECT_EQ(p, 0);
}

// 2500010 paid by the bank on an open day and settled; the accounting then closes November, and the
// bank refunds the order: the reversal is refused, the title stays settled, and the screen says why.
TEST_F(OrdemDemo, ARefundTheAccountingLockKeepsIsSaid)
{
    stone.pagamentos["ORD-2500010"] = {200, finalizadaEm("18000")};
    EXPECT_EQ(mostra(13), V{});
    ASSERT_EQ(situacao(), "LIQUIDADA TOTALMENTE");
    executaNativo(
        "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, "
        "'2026-11-30', 'N')");
    const V antes = linhasPagarBanco();
    stone.pagamentos["ORD-2500010"] = {200, R"({"status":"REFUNDED"})"};
    const V esperado = {
        "A Ordem de Pagamento de ID ORD-2500010 foi devolvida pelo banco, mas a baixa nº 1 de "
        "20/11/2026, de 180,00, continua na duplicata: o dia 20/11/2026 está bloqueado pela "
        "contabilidade.\r\nLibere o bloqueio do dia 20/11/2026 e estorne a baixa nº 1 na consulta "
        "e exclusão de baixa de duplicatas."};
    EXPECT_EQ(mostra(13), esperado);
    EXPECT_EQ(linhasPagarBanco(), antes);
    EXPECT_EQ(situacao(), "LIQUIDADA TOTALMENTE");
    EXPECT_EQ(statusOrdem(13), "9");
    EXPECT_EQ(mostra(13), esperado);
}

// 2500010's order expired and 2500011's rejected: each title is cancelled. 2500001-03's order is
// approved: the cancellation is refused, naming the order and its status.
TEST_F(OrdemDemo, AnOrderTheBankEndedWithoutPayingReleasesItsTitle)
{
    stone.pagamentos["ORD-2500010"] = {200, R"({"status":"EXPIRED"})"};
    stone.pagamentos["ORD-2500011"] = {200, R"({"status":"REJECTED"})"};
    stone.pagamentos["ORD-2500001-03"] = {200, R"({"status":"APPROVED"})"};
    for (long titulo : {13L, 14L}) {
        SCOPED_TRACE(titulo);
        EXPECT_EQ(mostra(titulo), V{});
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes};
        tela->Excluir();
        EXPECT_EQ(linhas("PG_CRED", "STS_DP", "CD_PG_CRED", "CD_PG_CRED = " + std::to_string(titulo)),
                  V{"3"});
    }
    EXPECT_EQ(statusOrdem(13), "4");
    EXPECT_EQ(statusOrdem(14), "3");

    // The order of 2500001-02 would hold the duplicate as well: it goes, so 03's own order is the one.
    executaNativo("DELETE FROM PG_CRED_ORDEM_PGTO_STONE WHERE CD_PG_CRED = 2");
    EXPECT_EQ(mostra(3), V{});
    const V antes = linhasPagarBanco();
    ui.caixas.clear();
    // The duplicate has settled instalments: only this one would go.
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Excluir();
    ASSERT_FALSE(ui.caixas.empty());
    EXPECT_EQ(
        ui.caixas.back().texto,
        "Esta duplicata possui uma Ordem de Pagamento vinculada. Não será possível realizar sua exclusão."
        "\r\nOrdem de Pagamento de ID ORD-2500001-03 da duplicata 2500001/03: APROVADO.");
    EXPECT_EQ(linhasPagarBanco(), antes);
}

// A refunded order holds its title only while the title holds a settlement made for it: 2500010's
// order was settled and refunded, its settlement taken back, and the title is cancelled; 2500007's
// refund left its settlement (the posting is reconciled), and the refusal names it; 2500011's order
// was finished under the reconciliation lock without settlement, and still holds its title.
TEST_F(OrdemDemo, ARefundedOrderHoldsItsTitleOnlyWithItsSettlement)
{
    stone.pagamentos["ORD-2500010"] = {200, finalizadaEm("18000")};
    stone.pagamentos["ORD-2500007"] = {200, finalizadaEm("50000")};
    EXPECT_EQ(mostra(13), V{});
    EXPECT_EQ(mostra(10), V{});
    stone.pagamentos["ORD-2500010"] = {200, R"({"status":"REFUNDED"})"};
    EXPECT_EQ(mostra(13), V{});
    EXPECT_EQ(statusOrdem(13), "9");
    ui.caixas.clear();
    ui.respostasCaixa = {vbYes};
    tela->Excluir();
    EXPECT_EQ(linhas("PG_CRED", "STS_DP", "CD_PG_CRED", "CD_PG_CRED = 13"), V{"3"});

    executaNativo("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2026-11-30')");
    stone.pagamentos["ORD-2500007"] = {200, R"({"status":"REFUNDED"})"};
    stone.pagamentos["ORD-2500011"] = {200, finalizadaEm("80000")};
    const struct {
        long titulo;
        std::vector<int> respostas; // the cancel's questions (only this instalment: the title has a settlement)
        const char* recusa;
    } casos[] = {
        {10, {vbYes, vbYes},
         "Ordem de Pagamento de ID ORD-2500007 da duplicata 2500007/01: DEVOLVIDO; a baixa nº 1 de 20/11/2026, "
         "de 500,00, feita para ela, continua na duplicata."},
        {14, {vbYes}, "Ordem de Pagamento de ID ORD-2500011 da duplicata 2500011/01: FINALIZADO."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        EXPECT_EQ(mostra(c.titulo).size(), 1u) << "the refund, or the payment, is said";
        const V antes = linhasPagarBanco();
        ui.caixas.clear();
        ui.respostasCaixa.assign(c.respostas.begin(), c.respostas.end());
        tela->Excluir();
        ASSERT_FALSE(ui.caixas.empty());
        EXPECT_EQ(ui.caixas.back().texto, std::string("Esta duplicata possui uma Ordem de Pagamento vinculada. "
                                                      "Não será possível realizar sua exclusão.\r\n") +
                                              c.recusa);
        EXPECT_EQ(linhasPagarBanco(), antes);
    }
    EXPECT_EQ(statusOrdem(10), "9");
    EXPECT_EQ(statusOrdem(14), "8");
}

// The settlement screen names a settlement through the bank only where the order wrote one: 2500010
// (status 8, "ORDEM DE PAGAMENTO") paid and settled by the bank, 2500011 paid under the reconciliation
// lock, nothing settled.
TEST_F(OrdemDemo, TheSettlementScreenNamesABankSettlementOnlyWhereTheOrderWroteOne)
{
    stone.pagamentos["ORD-2500010"] = {200, finalizadaEm("18000")};
    EXPECT_EQ(mostra(13), V{});
    executaNativo("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2026-11-30')");
    stone.pagamentos["ORD-2500011"] = {200, finalizadaEm("80000")};
    EXPECT_EQ(mostra(14).size(), 1u);
    executaNativo("UPDATE PG_CRED SET STS_DP = 8 WHERE CD_PG_CRED IN (13, 14)");
    PG_DEB baixas;
    baixas.Form_Load();
    const struct {
        long titulo;
        const char* linha;
        const char* cor;
    } casos[] = {
        {13, "Baixa efetivada através do Stone Banking", "blue"},
        {14, "Ordem de Pagamento paga pelo banco sem baixa na duplicata", "red"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        baixas.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        baixas.TXT_FILIAL_LostFocus();
        baixas.BuscaDadosDuplicata(c.titulo);
        QLabel* linha = baixas.controle<QLabel>("LBL_HIST");
        EXPECT_EQ(linha->text().toStdString(), c.linha);
        EXPECT_NE(linha->styleSheet().toStdString().find(c.cor), std::string::npos);
    }
}

// 2500010 (180,00) settled by hand on 20/11/2026 from the digital account, the day the bank's debit
// appeared; the bank's finish of that day and amount takes that settlement as its record: the display
// that records the finish says so once, and the next display says nothing.
TEST_F(OrdemDemo, ASettlementOfTheBanksDebitIsTakenAsItsRecordAndSaidOnce)
{
    db::Recordset b =
        matriz({"Cd_Filial", "Cd_Pg_Cred", "Dt_Pagto", "Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp",
                "Vlr_Devo", "Cd_Hist", "Cd_Doc", "Cd_Cnt", "Cd_Dp_Lanc", "Hist"},
               {{db::Valor(1LL), db::Valor(13LL), db::Valor(DataHora{2026, 11, 20}), db::Valor(Decimal(180)),
                 db::Valor(Decimal(0)), db::Valor(Decimal(0)), db::Valor(Decimal(0)), db::Valor(Decimal(0)),
                 db::Valor(1LL), db::Valor(1LL), db::Valor(3LL), db::Valor(), db::Valor(std::string())}});
    db::Recordset cheques = matriz({"Cd_Filial", "Nr_Chq", "Ano_Chq", "Cd_Cnt", "Dt_Pagto", "Vlr_Chq"}, {});
    gConexao.iniciaTransacao();
    ASSERT_TRUE(GeraBaixaDuplicatas(b, cheques, 1, 0, 0, "", 0));
    gConexao.confirma();
    stone.pagamentos["ORD-2500010"] = {200, finalizadaEm("18000")};
    const V antes = linhasPagarBanco();
    EXPECT_EQ(
        mostra(13),
        (V{"A Ordem de Pagamento de ID ORD-2500010 foi finalizada pelo banco em 20/11/2026 com o pagamento "
           "de 180,00, e a baixa nº 1 de 20/11/2026, de 180,00, que já estava na duplicata, foi tomada como o "
           "registro desse pagamento.\r\nSe essa baixa registrava outro pagamento, acerte com o fornecedor os "
           "180,00 pagos a mais."}));
    EXPECT_EQ(linhasPagarBanco(), antes) << "nothing settled twice";
    EXPECT_EQ(situacao(), "LIQUIDADA TOTALMENTE");
    EXPECT_EQ(mostra(13), V{});
}
