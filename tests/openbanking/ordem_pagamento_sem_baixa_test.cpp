// A finished order whose settlement cannot be written (the amount above the title's balance, the
// payment day under the bank-reconciliation or the accounting lock): nothing is settled, the order's
// answer is recorded with an event that says why, later refreshes settle nothing, the title screen's
// message says what to do, and what the user does about it (a settlement by hand, and its reversal)
// goes through.
#include "fixture_ordem.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/estorno_baixa.h"
#include "payables/screens/pg_deb.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;
} // namespace

class OrdemSemBaixa : public BancoOrdens {};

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
         "Faça a baixa manual do saldo de 200,00, com a data 10/05/2024. Acerte com o fornecedor os 100,00 "
         "pagos a mais.",
         "200"},
        {"reconciliation lock", "INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')", "5000",
         "ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 50,00 EM 10/05/2024, DATA BLOQUEADA "
         "PARA LANÇAMENTO BANCÁRIO",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "50,00, e "
         "a baixa da duplicata não foi gravada: o dia 10/05/2024 está bloqueado para lançamento bancário.\r\n"
         "Libere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 50,00, com essa data.",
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
         "Libere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 200,00, com essa data.",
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

// The bank paid a title settled in full, or with nothing left of it after a settlement by hand: the
// event says it; the settlement engine's other refusals stay as they were (retried, nothing recorded).
TEST_F(OrdemSemBaixa, ANothingLeftToSettleAndACancelledTitle)
{
    baixaManual(20, "200", DataHora{2024, 5, 9});
    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "20000")};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(pagamentos(20).size(), 1u);
    EXPECT_EQ(eventos(20), (V{"1|ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 200,00, MAIOR "
                              "QUE O SALDO 0,00|1|1"}));
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "") << "nothing left to settle on the title";

    executaNativo("UPDATE PG_CRED SET STS_DP = 3 WHERE CD_PG_CRED = 21");
    stone.pagamentos["ORD-21"] = {200, finalizada(R"("interest_value":null)", "9000")};
    EXPECT_EQ(atualiza(21, 1, 2), 400);
    EXPECT_EQ(ordem(21), (V{"2|-|-|0"}));
    EXPECT_TRUE(eventos(21).empty());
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
