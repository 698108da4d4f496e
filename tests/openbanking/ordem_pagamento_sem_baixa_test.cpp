// A finished order whose settlement cannot be written (the amount above what the title could take,
// the payment day under the bank-reconciliation or the accounting lock, a cancelled title): nothing is
// settled, the order's answer is recorded with events that say why and what stood, later refreshes
// settle nothing, the title screen's message says what to do until the user's later settlements of
// the payment day match it, and what the user does about it (a settlement by hand, and its reversal)
// goes through; a refund is said while a settlement made for the order stays.
#include "fixture_ordem.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/estorno_baixa.h"
#include "payables/screens/pg_deb.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;
} // namespace

class OrdemSemBaixa : public BancoOrdens {
  protected:
    // Title 20 paid by the bank on 10/05/2024 (under the reconciliation lock, released after it, when
    // `bloqueio`), then settled by hand with that date.
    void pagaEBaixaAMao(const char* amount, bool bloqueio, const char* aMao)
    {
        if (bloqueio)
            OutraEstacao(banco.arquivo())
                .executa({"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')"});
        stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", amount)};
        ASSERT_EQ(atualiza(20, 2, 2), 200);
        executaNativo("DELETE FROM BC_LANC_DT_CONC_BLQ");
        baixaManual(20, aMao, DataHora{2024, 5, 10});
    }
};

TEST_F(OrdemSemBaixa, IsRecordedAndSaidUntilTheUserSettlesByHand)
{
    const struct {
        const char* nome;
        const char* bloqueio; // SQL that closes the payment day, "" for none
        const char* amount;   // cents the bank paid
        const char* evento;
        const char* aviso;
        const char* aMao; // the settlement the message asks for
    } casos[] = {
        {"above the balance", "", "30000",
         "ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 300,00, MAIOR QUE O SALDO 200,00",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "300,00, "
         "e a baixa da duplicata não foi gravada: o valor pago é maior que o saldo da duplicata, 200,00.\r\n"
         "Faça a baixa manual do saldo de 200,00, com a data 10/05/2024, pela conta 2 - BANCO. Acerte com "
         "o fornecedor os 100,00 pagos a mais.",
         "200"},
        {"reconciliation lock", "INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')", "5000",
         "ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 50,00 EM 10/05/2024, DATA BLOQUEADA "
         "PARA LANÇAMENTO BANCÁRIO",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "50,00, e "
         "a baixa da duplicata não foi gravada: o dia 10/05/2024 está bloqueado para lançamento bancário.\r\n"
         "Libere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 50,00, com essa data, "
         "pela conta 2 - BANCO.",
         "50"},
        {"accounting lock",
         "INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
         "(1, 1, '2024-05-31', 'N')",
         "20000",
         "ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 200,00 EM 10/05/2024, DATA BLOQUEADA "
         "PELA CONTABILIDADE",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "200,00, "
         "e a baixa da duplicata não foi gravada: o dia 10/05/2024 está bloqueado pela contabilidade.\r\n"
         "Libere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 200,00, com essa data, "
         "pela conta 2 - BANCO.",
         "200"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinteEmAberto();
        if (*c.bloqueio) OutraEstacao(banco.arquivo()).executa({c.bloqueio});
        const V antes = linhasPagarBanco();
        stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", c.amount)};
        EXPECT_EQ(atualiza(20, 2, 2), 200);
        EXPECT_EQ(linhasPagarBanco(), antes) << "nothing settled";
        const std::string ordemGravada = std::to_string(std::stoi(c.amount) / 100) + "|10/05/2024 14:30:00|1";
        EXPECT_EQ(ordem(20), (V{"8|" + ordemGravada}));
        EXPECT_EQ(eventos(20), (V{std::string("1|") + c.evento + "|1|1"}));
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        EXPECT_FALSE(ExisteBaixaOrdemPagamento(1, 20));

        // The next display: the bank still says FINISHED; nothing more is written, the same is said.
        EXPECT_EQ(atualiza(20, 2, 8), 200);
        EXPECT_EQ(linhasPagarBanco(), antes);
        EXPECT_EQ(eventos(20).size(), 1u);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);

        // What the message asks for, once the lock is released: the settlement by hand goes through and
        // ends the message; the settlement screen reverses it as any other, and the message is back.
        executaNativo("DELETE FROM BC_LANC_DT_CONC_BLQ; DELETE FROM CTB_CONTROLE_EXPORTACAO");
        baixaManual(20, c.aMao, DataHora{2024, 5, 10});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        EXPECT_EQ(VerificaVinculosBaixa(1, 20, 1), std::nullopt);
        gConexao.iniciaTransacao();
        ASSERT_TRUE(ExcluiBaixa(1, 20, 1, 0, 1, 1, 0));
        gConexao.confirma();
        EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), (V{"200|0"}));
        if (!*c.bloqueio) {
            EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        }
    }
}

// The bank paid a title settled in full by hand the day before: the event says it, and the title
// screen says it at every display, naming the amount to recover from the supplier, until the user
// reverses a settlement and settles the amount paid with the bank's day. A finish on a cancelled title
// is recorded once and said for as long as the order is recorded.
TEST_F(OrdemSemBaixa, ANothingLeftToSettleAndACancelledTitle)
{
    baixaManual(20, "200", DataHora{2024, 5, 9});
    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "20000")};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(pagamentos(20).size(), 1u);
    EXPECT_EQ(eventos(20), (V{"1|ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 200,00, MAIOR "
                              "QUE O SALDO 0,00|1|1"}));
    const std::string liquidada =
        "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de 200,00, "
        "e a baixa da duplicata não foi gravada: a duplicata já estava liquidada, com saldo 0,00.\r\nSe a "
        "baixa que liquidou a duplicata não foi paga, estorne-a e faça a baixa manual do valor pago, 200,00, "
        "com a data 10/05/2024, pela conta 2 - BANCO; se foi paga, acerte com o fornecedor os 200,00 pagos a "
        "mais.";
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), liquidada) << "the supplier was paid twice";
    EXPECT_EQ(atualiza(20, 2, 8), 200);
    EXPECT_EQ(eventos(20).size(), 1u);
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), liquidada) << "the next display";

    // The settlement of the 9th reversed: still said, in the words of a title with a balance; the
    // bank's 200,00 settled on its day ends it.
    gConexao.iniciaTransacao();
    ASSERT_TRUE(ExcluiBaixa(1, 20, 1, 0, 1, 1, 0));
    gConexao.confirma();
    EXPECT_EQ(AvisoOrdensPagamento(1, 20),
              liquidada.substr(0, liquidada.find("\r\n")) +
                  "\r\nFaça a baixa manual do valor pago, 200,00, com a data 10/05/2024, pela conta 2 - "
                  "BANCO.");
    baixaManual(20, "200", DataHora{2024, 5, 10});
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");

    executaNativo("UPDATE PG_CRED SET STS_DP = 3 WHERE CD_PG_CRED = 21");
    stone.pagamentos["ORD-21"] = {200, finalizada(R"("interest_value":null)", "9000")};
    const V antes = linhasPagarBanco();
    EXPECT_EQ(atualiza(21, 1, 2), 200);
    EXPECT_EQ(ordem(21), (V{"8|90|10/05/2024 14:30:00|1"}));
    EXPECT_EQ(eventos(21),
              (V{"1|ORDEM DE PAGAMENTO DE ID ORD-21 FINALIZADA SEM BAIXA - PAGO 90,00, DUPLICATA CANCELADA|1|1"}));
    const std::string cancelada =
        "A Ordem de Pagamento de ID ORD-21 foi finalizada pelo banco em 10/05/2024 com o pagamento de 90,00, "
        "e a baixa da duplicata não foi gravada: a duplicata está cancelada.\r\nAcerte com o fornecedor os "
        "90,00 pagos por uma duplicata cancelada.";
    EXPECT_EQ(AvisoOrdensPagamento(1, 21), cancelada);
    EXPECT_EQ(atualiza(21, 1, 8), 200);
    EXPECT_EQ(eventos(21).size(), 1u) << "recorded once";
    EXPECT_EQ(AvisoOrdensPagamento(1, 21), cancelada);
    EXPECT_EQ(linhasPagarBanco(), antes);
}

// A settlement by hand of the bank's day and amount made before the finish is taken as the record of
// the payment: the finish lists it, the display that records the finish says so once, and nothing
// more is said, whatever is settled on other days.
TEST_F(OrdemSemBaixa, AnEarlierSettlementOfThePaymentDayDoesNotCount)
{
    executaNativo("UPDATE PG_CRED SET VLR_DP = 500, SLD_DP = 500 WHERE CD_PG_CRED = 20");
    baixaManual(20, "50", DataHora{2024, 5, 10});
    OutraEstacao(banco.arquivo()).executa({"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')"});
    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(eventos(20),
              (V{"1|ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 50,00 EM 10/05/2024, DATA "
                 "BLOQUEADA PARA LANÇAMENTO BANCÁRIO|1|1",
                 "2|ORDEM DE PAGAMENTO DE ID ORD-20 - BAIXAS DE 10/05/2024 ANTERIORES: Nº 1 DE 50,00|1|1"}));
    const std::string inicio =
        "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de 50,00, "
        "e a baixa nº 1 de 10/05/2024, de 50,00, que já estava na duplicata, foi tomada como o registro desse "
        "pagamento.\r\nSe essa baixa registrava outro pagamento, acerte com o fornecedor os 50,00 pagos a "
        "mais.";
    EXPECT_EQ(avisoUnico, inicio);
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    EXPECT_EQ(atualiza(20, 2, 8), 200);
    EXPECT_EQ(avisoUnico, "");
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");

    // The 450,00 left settled on another day: the bank's 50,00 is recorded, nothing is said.
    baixaManual(20, "450", DataHora{2024, 6, 3});
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    gConexao.iniciaTransacao();
    ASSERT_TRUE(ExcluiBaixa(1, 20, 2, 0, 1, 1, 0));
    gConexao.confirma();
    executaNativo("DELETE FROM BC_LANC_DT_CONC_BLQ");
    baixaManual(20, "50", DataHora{2024, 5, 10});
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
}

// The settlements of the payment day the user makes after the finish add up, and what is said is what
// stood at the finish: the balance asked, and the amount paid above it.
TEST_F(OrdemSemBaixa, TheUsersLaterSettlementsOfThePaymentDayAddUp)
{
    const struct {
        const char* nome;
        const char* saldo;  // the title's value and balance
        const char* amount; // cents the bank paid
        bool bloqueio;      // under the reconciliation lock, released before the settlements by hand
        const char* primeira;
        const char* aviso; // after the first settlement by hand
        const char* segunda;
    } casos[] = {
        {"two settlements make the payment", "200", "15000", true, "100",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de 150,00, "
         "e a baixa da duplicata não foi gravada: o dia 10/05/2024 estava bloqueado para lançamento bancário."
         "\r\nFaça a baixa manual do valor pago, 150,00 (já há 100,00 em baixas dessa data feitas depois do "
         "pagamento: faltam 50,00), com a data 10/05/2024, pela conta 2 - BANCO.",
         "50"},
        {"a partial settlement of the balance", "240", "25000", false, "100",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de 250,00, "
         "e a baixa da duplicata não foi gravada: o valor pago é maior que o saldo da duplicata, 240,00.\r\n"
         "Faça a baixa manual do saldo de 240,00 (já há 100,00 em baixas dessa data feitas depois do "
         "pagamento: faltam 140,00), com a data 10/05/2024, pela conta 2 - BANCO. Acerte com o fornecedor os "
         "10,00 pagos a mais.",
         "140"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinteEmAberto();
        executaNativo(std::string("UPDATE PG_CRED SET VLR_DP = ") + c.saldo + ", SLD_DP = " + c.saldo +
                      " WHERE CD_PG_CRED = 20");
        pagaEBaixaAMao(c.amount, c.bloqueio, c.primeira);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        baixaManual(20, c.segunda, DataHora{2024, 5, 10});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    }
}

// Title 1.000,00 with 2,50 of other expenses, 5,00 of returns and 15,00 of IRRF and 20,00 of ISS
// withheld: a balance of 1.002,50 whose net is 962,50. The bank's 1.000,00 is above the net, and that
// is the figure the event and the message give.
TEST_F(OrdemSemBaixa, AboveTheNetOfTheWithheldTaxesAndReturns)
{
    executaNativo(R"SQL(
UPDATE PG_CRED SET VLR_DP = 1000, VLR_DESP_OUTR = 2.5, VLR_DEVOLUCAO = 5, SLD_DP = 1002.5 WHERE CD_PG_CRED = 21;
DELETE FROM PG_CRED_IMPOSTO WHERE CD_PG_CRED = 21;
INSERT INTO PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP) VALUES
  (1, 1, 21, 1, 1000, 1.5, 15), (1, 1, 21, 4, 1000, 2, 20);
)SQL");
    stone.pagamentos["ORD-21"] = {200, finalizada(R"("interest_value":null)", "100000")};
    EXPECT_EQ(atualiza(21, 1, 2), 200);
    EXPECT_TRUE(pagamentos(21).empty());
    EXPECT_EQ(eventos(21), (V{"1|ORDEM DE PAGAMENTO DE ID ORD-21 FINALIZADA SEM BAIXA - PAGO 1.000,00, MAIOR "
                              "QUE O LÍQUIDO 962,50 (SALDO 1.002,50)|1|1"}));
    EXPECT_EQ(AvisoOrdensPagamento(1, 21),
              "A Ordem de Pagamento de ID ORD-21 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
              "1.000,00, e a baixa da duplicata não foi gravada: o valor pago é maior que o líquido da "
              "duplicata, 962,50 (o saldo de 1.002,50 menos impostos retidos, devoluções e desconto, mais "
              "juros).\r\nFaça a baixa manual do líquido de 962,50, com a data 10/05/2024, pela conta 2 - "
              "BANCO. Acerte com o fornecedor os 37,50 pagos a mais.");
}

// A refund of an order whose finish the user settled by hand, as told or for another amount: the
// settlement made for it stays, and the title screen names it until it is reversed.
TEST_F(OrdemSemBaixa, ARefundAfterTheUserSettledForTheOrderIsSaid)
{
    const struct {
        const char* nome;
        const char* amount;
        bool bloqueio;
        const char* aMao;
        const char* titulo; // SLD_DP|STS_DP after the refund
        const char* aviso;
    } casos[] = {
        {"the balance, as told", "30000", false, "200", "0|1",
         "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 de 10/05/2024, de "
         "200,00, continua na duplicata.\r\nEstorne a baixa nº 1 na consulta e exclusão de baixa de "
         "duplicatas."},
        {"another amount once the lock was released", "5000", true, "80", "120|2",
         "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 de 10/05/2024, de "
         "80,00, continua na duplicata.\r\nEstorne a baixa nº 1 na consulta e exclusão de baixa de "
         "duplicatas."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinteEmAberto();
        pagaEBaixaAMao(c.amount, c.bloqueio, c.aMao);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        stone.pagamentos["ORD-20"] = {200, R"({"status":"REFUNDED"})"};
        EXPECT_EQ(atualiza(20, 2, 8), 200);
        EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), V{c.titulo});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "a baixa nº 1 de 10/05/2024, de " +
                                                        std::string(c.aMao == std::string("200") ? "200,00"
                                                                                                  : "80,00"));
        EXPECT_EQ(atualiza(20, 2, 9), 200);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        gConexao.iniciaTransacao();
        ASSERT_TRUE(ExcluiBaixa(1, 20, 1, 0, 1, 1, 0));
        gConexao.confirma();
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "");
    }
}

// A refund of an order finished without its settlement takes nothing back: the settlement the user
// made for it stays, and the title screen says so until it is reversed.
TEST_F(OrdemSemBaixa, ARefundLeavesTheSettlementByHandToTheUser)
{
    OutraEstacao(banco.arquivo())
        .executa({"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')"});
    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
    ASSERT_EQ(atualiza(20, 2, 2), 200);
    executaNativo("DELETE FROM BC_LANC_DT_CONC_BLQ");
    baixaManual(20, "50", DataHora{2024, 5, 10});
    const V antes = linhasPagarBanco();
    stone.pagamentos["ORD-20"] = {200, R"({"status":"REFUNDED"})"};
    EXPECT_EQ(atualiza(20, 2, 8), 200);
    EXPECT_EQ(linhasPagarBanco(), antes);
    EXPECT_EQ(ordem(20).front().substr(0, 2), "9|");
    EXPECT_EQ(
        AvisoOrdensPagamento(1, 20),
        "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 de 10/05/2024, de "
        "50,00, continua na duplicata.\r\nEstorne a baixa nº 1 na consulta e exclusão de baixa de "
        "duplicatas.");
    gConexao.iniciaTransacao();
    ASSERT_TRUE(ExcluiBaixa(1, 20, 1, 0, 1, 1, 0));
    gConexao.confirma();
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
}
