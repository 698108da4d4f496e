// What a finish decided is recorded with it and read back: a debit the user recorded by hand is not
// settled again, the paying account recorded outlives the digital account's id, a finish of the
// release before is said once and recorded, the balance at 0 ends a warning only with nothing made
// after the finish left over, live orders are weighed before refunded ones, no box asks for a reversal
// the settlement screen refuses, and a refund takes back the interest and discount its finish copied.
#include "fixture_ordem.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/screens/pg_deb.h"

#include <tuple>

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

V descricoes()
{
    return linhas("PG_CRED_OCORR_STONE", "DESCRICAO", "CD_PG_CRED_OCORR", "CD_PG_CRED = 20");
}

const char* kTituloVinte = "SLD_DP, STS_DP";

const std::string kLocked = "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o "
                            "pagamento de ";
} // namespace

// Title 800,00: the clerk records the bank's 400,00 debit of 10/05 by hand from the paying account,
// then the bank's finish of 400,00 on that open day comes in: no second settlement and no second
// posting, the settlement taken as the record (said once, naming the title, the settlement and its
// account), and the settlement screen still reverses it, after which the payment is asked for again.
// Beside it, two orders of the same day, amount and account: the bank settles each.
TEST_F(BaixaDaOrdem, ADebitAlreadyRecordedIsNotSettledTwice)
{
    tituloVinte("800");
    baixaManual(20, "400", DataHora{2024, 5, 10});
    const V antes = linhasPagarBanco();
    paga(2, "40000");
    EXPECT_EQ(linhasPagarBanco(), antes) << "one settlement, one posting";
    EXPECT_EQ(contaLinhas("BC_LANC"), 1);
    EXPECT_EQ(
        descricoes(),
        (V{"ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 400,00 EM 10/05/2024, JÁ REGISTRADO "
           "NA DUPLICATA",
           "ORDEM DE PAGAMENTO DE ID ORD-20 - BAIXAS DE 10/05/2024 ANTERIORES: Nº 1 DE 400,00",
           "ORDEM DE PAGAMENTO DE ID ORD-20 - PAGA PELA CONTA 2",
           "ORDEM DE PAGAMENTO DE ID ORD-20 - BAIXA TOMADA COMO REGISTRO: Nº 1 DE 10/05/2024, DE 400,00"}));
    EXPECT_EQ(
        avisoUnico,
        "A Ordem de Pagamento de ID ORD-20 da duplicata 2400020/01 foi finalizada pelo banco em 10/05/2024 "
        "com o pagamento de 400,00, e a baixa nº 1 de 10/05/2024, de 400,00, pela conta 2 - BANCO, que já "
        "estava na duplicata, foi tomada como o registro desse pagamento.\r\nSe essa baixa registrava outro "
        "pagamento, acerte com o fornecedor os 400,00 pagos a mais.");
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    EXPECT_EQ(atualiza(20, 2, 8), 200);
    EXPECT_EQ(avisoUnico, "") << "said once";
    EXPECT_EQ(RegistraBaixasTomadas(1, 20), "");
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    EXPECT_EQ(VerificaVinculosBaixa(1, 20, 1), std::nullopt) << "the order wrote no settlement";
    estorna(1);
    EXPECT_EQ(AvisoOrdensPagamento(1, 20),
              kLocked +
                  "400,00, e a baixa da duplicata não foi gravada: a baixa nº 1 de 10/05/2024, de 400,00, "
                  "que já estava na duplicata, foi tomada como o registro do pagamento e foi estornada.\r\n"
                  "Faça a baixa manual do valor pago, 400,00, com a data 10/05/2024, pela conta 2 - BANCO.");

    tituloVinte("800");
    paga(2, "40000");
    paga(3, "40000");
    EXPECT_EQ(avisoUnico, "");
    EXPECT_EQ(pagamentos(20), (V{"2|10/05/2024|400|0|0|0|0|3", "2|10/05/2024|400|0|0|0|0|3"}));
    EXPECT_EQ(contaLinhas("BC_LANC"), 2);
    EXPECT_EQ(linhas("PG_CRED", kTituloVinte, "CD_PG_CRED", "CD_PG_CRED = 20"), V{"0|1"});
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
}

// Title 500,00, the bank's 300,00 paid on a locked day: the balance brought to 0 by 1,00 from the
// paying account and 499,00 from the cash account, or by 200,00 of the payment day and 300,00 of a
// later day, leaves the payment said, naming what is missing and the settlement that does not record
// it. Doing what the box asks ends it.
TEST_F(BaixaDaOrdem, TheBalanceAtZeroEndsAWarningOnlyWithNothingLeftOver)
{
    const std::string pedido = kLocked +
                               "300,00, e a baixa da duplicata não foi gravada: o dia 10/05/2024 estava "
                               "bloqueado para lançamento bancário.\r\nFaça a baixa manual do valor "
                               "pago, 300,00 (já há ";
    const struct {
        const char* nome;
        std::vector<std::tuple<const char*, DataHora, long long>> aMao;
        std::string aviso;
        const char* falta;
    } casos[] = {
        {"1,00 from the paying account, the rest from the cash account",
         {{"1", DataHora{2024, 5, 10}, 2}, {"499", DataHora{2024, 5, 10}, 1}},
         pedido +
             "1,00 em baixas dessa data feitas depois do pagamento: faltam 299,00), com a data 10/05/2024, "
             "pela conta 2 - BANCO. O saldo atual da duplicata, 0,00, é menor: estorne antes as baixas que "
             "não são deste pagamento. A baixa nº 2 de 10/05/2024, de 499,00, de outra conta, não registra "
             "este pagamento: a baixa deste pagamento é pela conta 2 - BANCO, de onde o banco pagou.",
         "299"},
        {"200,00 on the payment day, 300,00 later",
         {{"200", DataHora{2024, 5, 10}, 2}, {"300", DataHora{2024, 5, 12}, 2}},
         pedido +
             "200,00 em baixas dessa data feitas depois do pagamento: faltam 100,00), com a data "
             "10/05/2024, pela conta 2 - BANCO. O saldo atual da duplicata, 0,00, é menor: estorne antes as "
             "baixas que não são deste pagamento. A baixa nº 2 de 12/05/2024, de 300,00, de outro dia, não "
             "registra este pagamento: a baixa deste pagamento é com a data 10/05/2024.",
         "100"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte("500");
        bloqueia();
        paga(2, "30000");
        libera();
        for (const auto& [valor, dia, conta] : c.aMao)
            baixaManual(20, valor, dia, conta);
        EXPECT_EQ(linhas("PG_CRED", kTituloVinte, "CD_PG_CRED", "CD_PG_CRED = 20"), V{"0|1"});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        EXPECT_TRUE(PagamentoDoBancoSemBaixa(1, 20));
        estorna(2);
        baixaManual(20, c.falta, DataHora{2024, 5, 10});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    }
}

// The digital account's id removed from its account record, or moved to another: the finish names the
// account it recorded and counts its settlements, a payment recorded stays recorded, a refund of it is
// said; the refund of an order the bank settled takes its settlement back.
TEST_F(BaixaDaOrdem, TheRecordedAccountOutlivesTheDigitalAccountsId)
{
    const struct {
        const char* nome;
        const char* sql;
    } casos[] = {
        {"removed", "UPDATE BC_CONTAS SET ID_CONTA_STONE = NULL"},
        {"moved", "UPDATE BC_CONTAS SET ID_CONTA_STONE = CASE CD_CNT WHEN 1 THEN 'CONTA-STONE-1' END"},
    };
    const char* restaura =
        "UPDATE BC_CONTAS SET ID_CONTA_STONE = CASE CD_CNT WHEN 2 THEN 'CONTA-STONE-1' END";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executaNativo(restaura);
        tituloVinte("200");
        bloqueia();
        paga(2, "5000");
        libera();
        executaNativo(c.sql);
        const std::string aviso = AvisoOrdensPagamento(1, 20);
        EXPECT_TRUE(contem(aviso, "\r\nFaça a baixa manual do valor pago, 50,00, com a data 10/05/2024, pela "
                                  "conta 2 - BANCO."))
            << aviso;
        baixaManual(20, "50", DataHora{2024, 5, 10});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        EXPECT_FALSE(PagamentoDoBancoSemBaixa(1, 20));
        devolve(2);
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "a baixa nº 1 de 10/05/2024, de 50,00");

        executaNativo(restaura);
        tituloVinte("200");
        paga(3, "5000");
        ASSERT_EQ(pagamentos(20).size(), 1u);
        executaNativo(c.sql);
        devolve(3);
        EXPECT_TRUE(pagamentos(20).empty()) << "the bank's own settlement taken back";
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    }
    executaNativo(restaura);
}

// A finish as the release before wrote it (no paying account recorded): a settlement that stood of its
// day and amount is said once at the next display, which records it, and nothing after; without one,
// the box names no account, a settlement of the payment day from any account ends it, and its refund
// names it.
TEST_F(BaixaDaOrdem, AFinishOfTheReleaseBeforeIsSaidOnceAndRecorded)
{
    const char* comoAntes =
        "DELETE FROM PG_CRED_OCORR_STONE WHERE DESCRICAO LIKE '%PAGA PELA CONTA%' OR DESCRICAO "
        "LIKE '%TOMADA COMO REGISTRO%'";
    tituloVinte("200");
    baixaManual(20, "200", DataHora{2024, 5, 10});
    paga(2, "20000");
    executaNativo(comoAntes);
    const V antes = descricoes();
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    EXPECT_EQ(
        RegistraBaixasTomadas(1, 20),
        "A Ordem de Pagamento de ID ORD-20 da duplicata 2400020/01 foi finalizada pelo banco em 10/05/2024 "
        "com o pagamento de 200,00, e a baixa nº 1 de 10/05/2024, de 200,00, pela conta 2 - BANCO, que já "
        "estava na duplicata, foi tomada como o registro desse pagamento.\r\nSe essa baixa registrava outro "
        "pagamento, acerte com o fornecedor os 200,00 pagos a mais.");
    V depois = antes;
    depois.push_back(
        "ORDEM DE PAGAMENTO DE ID ORD-20 - BAIXA TOMADA COMO REGISTRO: Nº 1 DE 10/05/2024, DE 200,00");
    EXPECT_EQ(descricoes(), depois);
    EXPECT_EQ(RegistraBaixasTomadas(1, 20), "") << "said once";
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");

    tituloVinte("200");
    bloqueia();
    paga(2, "5000");
    libera();
    executaNativo(comoAntes);
    executaNativo("UPDATE BC_CONTAS SET ID_CONTA_STONE = NULL");
    const std::string aviso = AvisoOrdensPagamento(1, 20);
    EXPECT_TRUE(contem(aviso, "\r\nFaça a baixa manual do valor pago, 50,00, com a data 10/05/2024."))
        << aviso;
    EXPECT_FALSE(contem(aviso, "conta")) << aviso;
    EXPECT_EQ(RegistraBaixasTomadas(1, 20), "");
    baixaManual(20, "50", DataHora{2024, 5, 10}, 1);
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    devolve(2);
    EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "a baixa nº 1 de 10/05/2024, de 50,00");
    executaNativo("UPDATE BC_CONTAS SET ID_CONTA_STONE = CASE CD_CNT WHEN 2 THEN 'CONTA-STONE-1' END");
}

// Order 2 paid 50,00 and refunded, then the title paid again by order 3 of the same day, amount and
// account: settled by the bank, or under the lock and then by hand as its box asks. Each payment keeps
// its own settlement, and doing what the boxes ask reaches a state where nothing is said.
TEST_F(BaixaDaOrdem, LiveOrdersAreWeighedBeforeRefundedOnes)
{
    const struct {
        const char* nome;
        bool bloqueio; // both payments under the reconciliation lock, settled by hand
    } casos[] = {{"settled by the bank", false}, {"settled by hand as asked", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte("200");
        if (c.bloqueio) bloqueia();
        paga(2, "5000");
        libera();
        if (c.bloqueio) baixaManual(20, "50", DataHora{2024, 5, 10});
        devolve(2);
        if (c.bloqueio) {
            EXPECT_TRUE(contem(AvisoOrdensPagamento(1, 20), "Estorne a baixa nº 1 na consulta"));
            estorna(1);
        }
        EXPECT_TRUE(pagamentos(20).empty());
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");

        if (c.bloqueio) bloqueia();
        paga(3, "5000");
        libera();
        if (c.bloqueio) {
            EXPECT_TRUE(
                contem(AvisoOrdensPagamento(1, 20),
                       "Faça a baixa manual do valor pago, 50,00, com a data 10/05/2024, pela conta 2 - "
                       "BANCO."));
            baixaManual(20, "50", DataHora{2024, 5, 10});
        }
        EXPECT_EQ(pagamentos(20).size(), 1u);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "");
        EXPECT_FALSE(PagamentoDoBancoSemBaixa(1, 20));
    }
}

// A refund on a title whose other order the bank settled: the settlement screen reverses no settlement
// of it, so the box asks for none and says what is left to the user. A settlement of the whole payment
// from another account is named as such, not as a payment made twice, and a refund after it is said.
TEST_F(BaixaDaOrdem, NoBoxAsksForWhatTheSettlementScreenRefuses)
{
    tituloVinte("200");
    paga(2, "5000");
    bloqueia();
    paga(3, "3000");
    libera();
    baixaManual(20, "30", DataHora{2024, 5, 10});
    devolve(3);
    ASSERT_TRUE(VerificaVinculosBaixa(1, 20, 2));
    EXPECT_EQ(VerificaVinculosBaixa(1, 20, 2)->ordem, 8);
    EXPECT_EQ(
        AvisoOrdensPagamento(1, 20),
        "A Ordem de Pagamento de ID ORD-20-B foi devolvida pelo banco, mas a baixa nº 2 de 10/05/2024, de "
        "30,00, continua na duplicata.\r\nA consulta e exclusão de baixa de duplicatas não estorna a baixa "
        "nº 2 (Baixa efetivada através da Conta Digital, não será possível exclui-la): a duplicata continua "
        "baixada, e os 30,00 devolvidos pelo banco ficam a pagar ao fornecedor sem nova baixa.");

    tituloVinte("500");
    bloqueia();
    paga(2, "50000");
    libera();
    baixaManual(20, "500", DataHora{2024, 5, 10}, 1);
    EXPECT_EQ(AvisoOrdensPagamento(1, 20),
              kLocked +
                  "500,00, e a baixa da duplicata não foi gravada: o dia 10/05/2024 estava bloqueado para "
                  "lançamento bancário.\r\nFaça a baixa manual do valor pago, 500,00, com a data 10/05/2024, "
                  "pela conta 2 - BANCO. O saldo atual da duplicata, 0,00, é menor: estorne antes as baixas "
                  "que não são deste pagamento. A baixa nº 1 de 10/05/2024, de 500,00, de outra conta, não "
                  "registra este pagamento: a baixa deste pagamento é pela conta 2 - BANCO, de onde o banco "
                  "pagou.");
    devolve(2);
    EXPECT_EQ(
        AvisoOrdensPagamento(1, 20),
        "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 de 10/05/2024, de "
        "500,00, continua na duplicata.\r\nEstorne a baixa nº 1 na consulta e exclusão de baixa de "
        "duplicatas.");
}

// The refund of a late payment (5,00 of interest and fine) and of one with a discount of 10,00: the
// settlement is taken back, and so are the interest and the discount its finish copied to the title.
TEST_F(BaixaDaOrdem, ARefundTakesBackTheInterestAndDiscountItsFinishCopied)
{
    const struct {
        const char* nome;
        const char* centavos;
        const char* detalhes;
        const char* pago; // VLR_JUROS|VLR_DESC|SLD_DP|STS_DP once settled
    } casos[] = {
        {"late payment", "20500", R"("interest_value":300,"fine_value":200)", "5|0|0|1"},
        {"discount", "19000", R"("interest_value":null,"discount_value":1000)", "0|10|0|1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte("200");
        executaNativo("UPDATE PG_CRED SET VLR_JUROS = 0, VLR_DESC = 0 WHERE CD_PG_CRED = 20");
        paga(2, c.centavos, c.detalhes);
        const char* colunas = "VLR_JUROS, VLR_DESC, SLD_DP, STS_DP";
        EXPECT_EQ(linhas("PG_CRED", colunas, "CD_PG_CRED", "CD_PG_CRED = 20"), V{c.pago});
        devolve(2);
        EXPECT_TRUE(pagamentos(20).empty());
        EXPECT_EQ(linhas("PG_CRED", colunas, "CD_PG_CRED", "CD_PG_CRED = 20"), V{"0|0|200|0"});
    }
}
