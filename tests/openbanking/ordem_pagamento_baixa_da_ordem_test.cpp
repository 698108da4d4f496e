// Each bank payment is recorded by settlements of its own: two orders of one title paid the same day
// each take their own settlement, a refund names the settlements made for its order and no other, a
// settlement the user made of the bank's day, amount and account before the finish is taken as the
// record of the payment (said once), what the title can take ends a warning, a finish whose events do
// not read back is still said, and the settlement screen names the payment while the title screen
// says it.
#include "fixture_ordem.h"
#include "openbanking/finalizacao_sem_baixa.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/estorno_baixa.h"
#include "payables/screens/pg_deb.h"

#include <QLabel>
#include <QLineEdit>

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

bool contem(const std::string& texto, const std::string& parte)
{
    return texto.find(parte) != std::string::npos;
}

const char* kBloqueio = "INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')";
} // namespace

class BaixaDaOrdem : public BancoOrdens {
  protected:
    void SetUp() override
    {
        BancoOrdens::SetUp();
        // A second order of title 20, paid from the same digital account.
        executaNativo(R"SQL(
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, ID_ORDEM_STONE, ACCOUNT_ID,
                                      CD_STATUS, SITUACAO) VALUES (1, 1, 20, 3, 'ORD-20-B', 'CONTA-STONE-1', 2, 0);
)SQL");
    }
    // Title 20 open with value and balance `saldo`, its orders 2 and 3 approved.
    static void tituloVinte(const std::string& saldo)
    {
        tituloVinteEmAberto();
        executaNativo(
            "UPDATE PG_CRED SET VLR_DP = " + saldo + ", SLD_DP = " + saldo +
            " WHERE CD_PG_CRED = 20; UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 2, VLR_AMOUNT = NULL, "
            "DT_PGTO = NULL WHERE CD_PG_CRED = 20 AND CD_PG_CRED_ORDEM = 3");
    }
    void paga(int16_t ordem, const char* centavos, const char* detalhes = R"("interest_value":null)")
    {
        stone.pagamentos[ordem == 2 ? "ORD-20" : "ORD-20-B"] = {200, finalizada(detalhes, centavos)};
        ASSERT_EQ(atualiza(20, ordem, 2), 200);
    }
    void devolve(int16_t ordem)
    {
        stone.pagamentos[ordem == 2 ? "ORD-20" : "ORD-20-B"] = {200, R"({"status":"REFUNDED"})"};
        ASSERT_EQ(atualiza(20, ordem, 8), 200);
    }
    static void estorna(long lanc)
    {
        gConexao.iniciaTransacao();
        ASSERT_TRUE(ExcluiBaixa(1, 20, lanc, 0, 1, 1, 0));
        gConexao.confirma();
    }
    void bloqueia() { OutraEstacao(banco.arquivo()).executa({kBloqueio}); }
    static void libera() { executaNativo("DELETE FROM BC_LANC_DT_CONC_BLQ"); }
};

// Title 100,00: order 2 pays 150,00 (above the balance) and order 3 pays 100,00 on the same day, which
// the bank's own settlement records. That settlement is order 3's: order 2's payment is still said,
// naming the settlement that settled the title and the 150,00 to recover.
TEST_F(BaixaDaOrdem, TheBanksOwnSettlementBelongsToItsOrder)
{
    tituloVinte("100");
    paga(2, "15000");
    paga(3, "10000");
    EXPECT_EQ(pagamentos(20), (V{"2|10/05/2024|100|0|0|0|0|3"}));
    EXPECT_EQ(
        AvisoOrdensPagamento(1, 20),
        "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de 150,00, "
        "e a baixa da duplicata não foi gravada: o valor pago é maior que o saldo da duplicata, 100,00.\r\nA "
        "duplicata foi liquidada pela baixa nº 1, feita para a Ordem de Pagamento de ID ORD-20-B: acerte com "
        "o fornecedor os 150,00 pagos a mais.");
    EXPECT_TRUE(PagamentoDoBancoSemBaixa(1, 20));
}

// Two orders of 50,00 each paid on a locked day: one settlement by hand of 50,00 records the first,
// the second is said until its own settlement is made; one of 80,00 is shared, each up to its 50,00.
TEST_F(BaixaDaOrdem, TwoPaymentsUnderTheLockEachTakeTheirOwnSettlement)
{
    const std::string segunda =
        "A Ordem de Pagamento de ID ORD-20-B foi finalizada pelo banco em 10/05/2024 com o pagamento de "
        "50,00, e a baixa da duplicata não foi gravada: o dia 10/05/2024 estava bloqueado para lançamento "
        "bancário.\r\nFaça a baixa manual do valor pago, 50,00";
    const struct {
        const char* nome;
        V aMao;
        std::string aviso; // after the settlements by hand
        V depois;          // a further settlement, ending it
    } casos[] = {
        {"one settlement each", {"50"}, segunda + ", com a data 10/05/2024, pela conta 2 - BANCO.", {"50"}},
        {"a settlement shared",
         {"80"},
         segunda + " (já há 30,00 em baixas dessa data feitas depois do pagamento: faltam 20,00), com a data "
                   "10/05/2024, pela conta 2 - BANCO.",
         {"20"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte("200");
        bloqueia();
        paga(2, "5000");
        paga(3, "5000");
        libera();
        EXPECT_EQ(AvisoOrdensPagamento(1, 20).substr(0, 43), "A Ordem de Pagamento de ID ORD-20 foi final");
        for (const std::string& v : c.aMao)
            baixaManual(20, v, DataHora{2024, 5, 10});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        EXPECT_TRUE(PagamentoDoBancoSemBaixa(1, 20));
        for (const std::string& v : c.depois)
            baixaManual(20, v, DataHora{2024, 5, 10});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        EXPECT_FALSE(PagamentoDoBancoSemBaixa(1, 20));
    }
}

// A settlement of the payment day from another account than the one the bank paid from leaves the
// digital account's outflow unrecorded: the payment is still said, naming the account to settle by.
TEST_F(BaixaDaOrdem, ASettlementFromAnotherAccountDoesNotRecordThePayment)
{
    tituloVinte("200");
    bloqueia();
    paga(2, "5000");
    libera();
    baixaManual(20, "50", DataHora{2024, 5, 10}, 1);
    EXPECT_EQ(
        AvisoOrdensPagamento(1, 20),
        "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de 50,00, "
        "e a baixa da duplicata não foi gravada: o dia 10/05/2024 estava bloqueado para lançamento "
        "bancário.\r\nFaça a baixa manual do valor pago, 50,00, com a data 10/05/2024, pela conta 2 - BANCO. "
        "A baixa nº 1 de 10/05/2024, de 50,00, de outra conta, não registra este pagamento: a baixa deste "
        "pagamento é pela conta 2 - BANCO, de onde o banco pagou.");
    baixaManual(20, "50", DataHora{2024, 5, 10});
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
}

// The paying account no longer found (its digital account id changed after the payment): the box
// asks for the settlement without naming an account it cannot name.
TEST_F(BaixaDaOrdem, APayingAccountNoLongerFoundIsNotNamed)
{
    tituloVinte("200");
    bloqueia();
    paga(2, "5000");
    libera();
    executaNativo("UPDATE BC_CONTAS SET ID_CONTA_STONE = 'OUTRA' WHERE ID_CONTA_STONE = 'CONTA-STONE-1'");
    const std::string aviso = AvisoOrdensPagamento(1, 20);
    EXPECT_TRUE(contem(aviso, "\r\nFaça a baixa manual do valor pago, 50,00, com a data 10/05/2024."))
        << aviso;
    EXPECT_FALSE(contem(aviso, "pela conta")) << aviso;
}

// A refund names the settlements made for its order: one the user made on a later day, after the
// lock of the payment day was released; of two made on the payment day, the first (what the finish
// asked), not the second.
TEST_F(BaixaDaOrdem, ARefundNamesTheSettlementsMadeForItsOrder)
{
    const struct {
        const char* nome;
        const char* saldo;
        const char* centavos;
        std::vector<std::pair<const char*, DataHora>> aMao;
        const char* retidas;
        const char* aviso;
    } casos[] = {
        {"settled on a later day",
         "500",
         "50000",
         {{"300", DataHora{2024, 5, 12}}},
         "a baixa nº 1 de 12/05/2024, de 300,00",
         "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 de 12/05/2024, de "
         "300,00, continua na duplicata.\r\nEstorne a baixa nº 1 na consulta e exclusão de baixa de "
         "duplicatas."},
        {"two settlements of the day",
         "200",
         "5000",
         {{"50", DataHora{2024, 5, 10}}, {"30", DataHora{2024, 5, 10}}},
         "a baixa nº 1 de 10/05/2024, de 50,00",
         "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 de 10/05/2024, de "
         "50,00, continua na duplicata: há baixas posteriores a ela.\r\nEstorne as baixas posteriores e "
         "depois a baixa nº 1 na consulta e exclusão de baixa de duplicatas."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte(c.saldo);
        bloqueia();
        paga(2, c.centavos);
        libera();
        for (const auto& [valor, dia] : c.aMao)
            baixaManual(20, valor, dia);
        devolve(2);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), c.retidas);
        for (long lanc = static_cast<long>(c.aMao.size()); lanc > 0; --lanc)
            estorna(lanc);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "");
    }
}

// The title settled in full by hand before the bank paid its 200,00 on 10/05: a settlement of that day
// from the digital account is the record of the payment, said once by the display that records the
// finish and by none after; one of the day before is said until the user settles as asked. Either way
// the refund names the settlement of the payment day, the cancel is held by it, and both end once it
// is reversed.
TEST_F(BaixaDaOrdem, ASettlementOfTheBanksDayAndAmountThatStoodIsTheRecordOfThePayment)
{
    const std::string devolvida =
        "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 de 10/05/2024, de "
        "200,00, continua na duplicata.\r\nEstorne a baixa nº 1 na consulta e exclusão de baixa de "
        "duplicatas.";
    const struct {
        const char* nome;
        DataHora dia; // of the settlement by hand
        const char* unico;
        const char* aviso;
    } casos[] = {
        {"the bank's day", DataHora{2024, 5, 10},
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "200,00, e a baixa nº 1 de 10/05/2024, de 200,00, que já estava na duplicata, foi tomada como o "
         "registro desse pagamento.\r\nSe essa baixa registrava outro pagamento, acerte com o fornecedor os "
         "200,00 pagos a mais.",
         ""},
        {"the day before", DataHora{2024, 5, 9}, "",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "200,00, e a baixa da duplicata não foi gravada: a duplicata já estava liquidada, com saldo "
         "0,00.\r\nSe a baixa que liquidou a duplicata não foi paga, estorne-a e faça a baixa manual do valor "
         "pago, 200,00, com a data 10/05/2024, pela conta 2 - BANCO; se foi paga, acerte com o fornecedor os "
         "200,00 pagos a mais."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte("200");
        baixaManual(20, "200", c.dia);
        paga(2, "20000");
        EXPECT_EQ(avisoUnico, c.unico);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        EXPECT_EQ(atualiza(20, 2, 8), 200);
        EXPECT_EQ(avisoUnico, "") << "said once";
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        if (*c.aviso) {
            estorna(1);
            baixaManual(20, "200", DataHora{2024, 5, 10});
            EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        }
        EXPECT_EQ(pagamentos(20).size(), 1u);

        devolve(2);
        EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), (V{"0|1"}));
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), devolvida);
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "a baixa nº 1 de 10/05/2024, de 200,00");
        estorna(1);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
        EXPECT_EQ(BaixasRetidasPelaOrdem(1, 20, 2), "");
    }
}

// What the title can take ends a warning: a title of 200,00 settled the day before the bank paid
// 300,00 (the box names the 200,00 it takes back and the 100,00 to recover), and a late payment of
// 205,00 with 5,00 of interest on a locked day (the box names the settlement of 200,00 with its
// interest). Each ends once the title has nothing left to settle.
TEST_F(BaixaDaOrdem, WhatTheTitleCanTakeEndsTheWarning)
{
    const struct {
        const char* nome;
        const char* antes; // settled by hand on 09/05 ("" for none)
        bool bloqueio;
        const char* centavos;
        const char* detalhes;
        V eventos;
        const char* aviso;
        const char* depoisDoEstorno; // after the settlement of the 9th is reversed ("" when there is none)
    } casos[] = {
        {"overpaid settled title",
         "200",
         false,
         "30000",
         R"("interest_value":null)",
         {"ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 300,00, MAIOR QUE O SALDO 0,00"},
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "300,00, e a baixa da duplicata não foi gravada: a duplicata já estava liquidada, com saldo "
         "0,00.\r\nSe a baixa que liquidou a duplicata não foi paga, estorne-a e faça a baixa manual de "
         "200,00, com a data 10/05/2024, pela conta 2 - BANCO, e acerte com o fornecedor os 100,00 pagos a "
         "mais; se foi paga, acerte com o fornecedor os 300,00 pagos a mais.",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "300,00, e a baixa da duplicata não foi gravada: a duplicata já estava liquidada, com saldo "
         "0,00.\r\nFaça a baixa manual do saldo de 200,00, com a data 10/05/2024, pela conta 2 - BANCO. "
         "Acerte com o fornecedor os 100,00 pagos a mais."},
        {"late payment with interest",
         "",
         true,
         "20500",
         R"("interest_value":300,"fine_value":200)",
         {"ORDEM DE PAGAMENTO DE ID ORD-20 FINALIZADA SEM BAIXA - PAGO 205,00 EM 10/05/2024, DATA BLOQUEADA "
          "PARA LANÇAMENTO BANCÁRIO",
          "ORDEM DE PAGAMENTO DE ID ORD-20 - BAIXA DO BANCO: JUROS 5,00, DESCONTO 0,00"},
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "205,00, e a baixa da duplicata não foi gravada: o dia 10/05/2024 está bloqueado para lançamento "
         "bancário.\r\nLibere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 205,00 (baixa "
         "de 200,00, com juros de 5,00), com essa data, pela conta 2 - BANCO.",
         ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte("200");
        if (*c.antes) baixaManual(20, c.antes, DataHora{2024, 5, 9});
        if (c.bloqueio) bloqueia();
        paga(2, c.centavos, c.detalhes);
        V eventos;
        for (const std::string& e :
             linhas("PG_CRED_OCORR_STONE", "DESCRICAO", "CD_PG_CRED_OCORR", "CD_PG_CRED = 20"))
            eventos.push_back(e);
        EXPECT_EQ(eventos, c.eventos);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
        if (*c.depoisDoEstorno) {
            estorna(1);
            EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.depoisDoEstorno);
        }
        libera();
        // The balance, without the bank's interest, settled on the payment day.
        baixaManual(20, "200", DataHora{2024, 5, 10});
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    }
}

// A finish whose events do not read back as written is still said: the finish cut at 70 characters
// (the amount from the order, the box pointing to the events), the list of settlements that stood cut
// at 150, the net written without its accent, a settlement with a fraction of a cent listed rounded,
// and a listed number of 20 digits. The settlements that stood never end it.
TEST_F(BaixaDaOrdem, AFinishWhoseEventsDoNotReadBackIsStillSaid)
{
    const struct {
        const char* nome;
        const char* saldo;
        const char* preparo; // SQL on the title before the finish
        int anteriores;      // settlements of 10,00 by hand on the payment day before the finish
        const char* baixas;  // SQL on those settlements
        bool bloqueio;
        const char* centavos;
        const char* evento; // SQL on the events after the finish
        const char* esperado;
    } casos[] = {
        {"finish cut at 70", "200", "", 0, "", false, "100000000",
         "UPDATE PG_CRED_OCORR_STONE SET DESCRICAO = substr(DESCRICAO, 1, 70)",
         "A Ordem de Pagamento de ID ORD-20 foi finalizada pelo banco em 10/05/2024 com o pagamento de "
         "1.000.000,00, e a baixa da duplicata não foi gravada (veja as ocorrências de pagamento).\r\nFaça a "
         "baixa manual do saldo de 200,00, com a data 10/05/2024, pela conta 2 - BANCO. Acerte com o "
         "fornecedor os 999.800,00 pagos a mais."},
        {"list cut at 150", "500", "", 8, "", true, "500",
         "UPDATE PG_CRED_OCORR_STONE SET DESCRICAO = substr(DESCRICAO, 1, 150) WHERE CD_PG_CRED_OCORR = 2",
         "Libere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 5,00, com essa data, pela "
         "conta 2 - BANCO."},
        {"net without its accent", "200", "UPDATE PG_CRED SET VLR_DEVOLUCAO = 10 WHERE CD_PG_CRED = 20", 0,
         "", false, "19500",
         "UPDATE PG_CRED_OCORR_STONE SET DESCRICAO = replace(DESCRICAO, 'LÍQUIDO', 'LIQUIDO')",
         "Faça a baixa manual do líquido de 190,00, com a data 10/05/2024, pela conta 2 - BANCO. Acerte com "
         "o fornecedor os 5,00 pagos a mais."},
        {"a fraction of a cent", "500", "", 1, "UPDATE PG_DEB SET VL_JUR = 0.005", true, "500", "",
         "Libere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 5,00, com essa data, pela "
         "conta 2 - BANCO."},
        {"a number of 20 digits", "500", "", 1, "", true, "500",
         "UPDATE PG_CRED_OCORR_STONE SET DESCRICAO = replace(DESCRICAO, 'Nº 1 DE', 'Nº 12345678901234567890 "
         "DE')",
         "Libere o bloqueio do dia 10/05/2024 e faça a baixa manual do valor pago, 5,00, com essa data, pela "
         "conta 2 - BANCO."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinte(c.saldo);
        if (*c.preparo) executaNativo(c.preparo);
        for (int i = 0; i < c.anteriores; ++i)
            baixaManual(20, "10", DataHora{2024, 5, 10});
        if (*c.baixas) executaNativo(c.baixas);
        if (c.bloqueio) bloqueia();
        paga(2, c.centavos);
        if (*c.evento) executaNativo(c.evento);
        const std::string aviso = AvisoOrdensPagamento(1, 20);
        EXPECT_TRUE(contem(aviso, c.esperado)) << aviso;
        EXPECT_TRUE(PagamentoDoBancoSemBaixa(1, 20));
        EXPECT_EQ(atualiza(20, 2, 8), 200);
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), aviso);
    }
}

// The settlement screen's red line follows the title screen's warning: a partial settlement by hand
// leaves the title partly settled while the title screen still says what is missing, and the line
// stays until the payment is recorded.
TEST_F(BaixaDaOrdem, TheSettlementScreenNamesThePaymentWhileTheTitleScreenSaysIt)
{
    tituloVinte("200");
    bloqueia();
    paga(2, "15000");
    libera();
    baixaManual(20, "100", DataHora{2024, 5, 10});
    ASSERT_TRUE(contem(AvisoOrdensPagamento(1, 20), "faltam 50,00"));
    PG_DEB baixas;
    baixas.Form_Load();
    const auto linha = [&]() {
        baixas.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        baixas.TXT_FILIAL_LostFocus();
        baixas.BuscaDadosDuplicata(20);
        return baixas.controle<QLabel>("LBL_HIST");
    };
    QLabel* l = linha();
    EXPECT_EQ(l->text().toStdString(), "Ordem de Pagamento paga pelo banco sem baixa na duplicata");
    EXPECT_TRUE(contem(l->styleSheet().toStdString(), "red"));
    baixaManual(20, "50", DataHora{2024, 5, 10});
    EXPECT_EQ(AvisoOrdensPagamento(1, 20), "");
    EXPECT_EQ(linha()->text().toStdString(), "Duplicata liquidada parcialmente.");
}
