// The payment-order refresh against the fake bank: the status table, the settlement of a finished
// order (exactly once), the refund, and the failures that leave the tables as they were.
#include "fixture_ordem.h"
#include "openbanking/ordem_pagamento.h"
#include "openbanking/stone_banking.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/estorno_baixa.h"
#include "platform/erro.h"
#include "data/conexao.h"
#include "platform/db/conexao.h"
#include "support/ui_roteirizada.h"

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <ctime>

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// Sets TZ for one test and puts the previous one back.
class Fuso {
  public:
    // Changes the zone of the whole process, not just of a scope's own conversions, so the object
    // must live until the last conversion that depends on it.
    explicit Fuso(const char* tz)
    {
        // The old value is copied into a string before setenv runs, because the pointer getenv
        // returns may stop being valid once the environment changes.
        if (const char* v = std::getenv("TZ")) antes_ = v, tinha_ = true;
        setenv("TZ", tz, 1);
        // The C library caches the zone rules, so tzset makes localtime and mktime follow the new
        // TZ at once.
        tzset();
    }
    // Runs even when a fatal assertion leaves the test early, so a changed zone does not leak into
    // later tests of the same process.
    ~Fuso()
    {
        if (tinha_)
            setenv("TZ", antes_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string antes_;
    // Tells a TZ that was unset from one that was set to an empty string; the two can select
    // different zones, so the destructor restores them differently.
    bool tinha_ = false;
};
} // namespace

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class OrdemPagamento : public BancoOrdens {};

TEST_F(OrdemPagamento, StatusTable)
{
    EXPECT_EQ(StatusOrdemStone("FINISHED")->codigo, 8);
    EXPECT_STREQ(StatusOrdemStone("CANCELLED")->texto, "CANCELADO");
    EXPECT_STREQ(StatusOrdemStone("FAILED")->texto, "FALHA");
    EXPECT_FALSE(StatusOrdemStone("finished")) << "compared exactly";
    EXPECT_FALSE(StatusOrdemStone("PENDING"));
}

TEST_F(OrdemPagamento, UnchangedAndChangedStatus)
{
    // APPROVED maps to the status the order already has, 2, so the refresh succeeds without
    // writing: the last field of ordem() stays 0 and no event appears.
    stone.pagamentos["ORD-20"] = {200, R"({"status":"APPROVED"})"};
    const V antes = estadoTabelas();
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(ordem(20), (V{"2|-|-|0"}));
    EXPECT_TRUE(eventos(20).empty());
    EXPECT_EQ(estadoTabelas(), antes);

    stone.pagamentos["ORD-20"] = {200, R"({"status":"SCHEDULED"})"};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(ordem(20), (V{"5|-|-|1"}));
    EXPECT_EQ(eventos(20), (V{"1|STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID ORD-20 - AGENDADO|1|1"}));
    // The order row and its event have just changed, yet this snapshot is equal: estadoTabelas()
    // does not cover those two, which is why they are checked separately through ordem() and
    // eventos().
    EXPECT_EQ(estadoTabelas(), antes) << "no settlement for a scheduled order";
}

TEST_F(OrdemPagamento, FinishedOrderIsSettledOnTheBanksAmounts)
{
    stone.pagamentos["ORD-20"] = {200, finalizada()};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    // The bank sends cents: 12345 is 123.45, and 1.50 of that is interest, so the payment row
    // holds a principal of 121.95 with 1.5 beside it. The order row below keeps the whole 123.45.
    EXPECT_EQ(pagamentos(20), (V{"2|10/05/2024|121.95|1.5|0|0|0|3"}));
    EXPECT_EQ(ordem(20), (V{"8|123.45|10/05/2024 14:30:00|1"}));
    EXPECT_EQ(
        linhas("PG_CRED", "VLR_DESC, VLR_JUROS, VLR_DESP_OUTR, CD_USU", "CD_PG_CRED", "CD_PG_CRED = 20"),
        (V{"0|1.5|0|1"}));
    EXPECT_EQ(eventos(20), (V{"1|ORDEM DE PAGAMENTO DE ID ORD-20 REALIZADA - FINALIZADO|1|1"}));
    EXPECT_TRUE(linhasLog().empty());
}

TEST_F(OrdemPagamento, FinishedOrderWithTaxesReturnsAndDiscount)
{
    // Only taxes registered in GLB_IMPOSTOS count (1.5; the 0.7 of code 99 does not).
    stone.pagamentos["ORD-21"] = {200, finalizada(R"("interest_value":null,"discount_value":250)", "9400")};
    EXPECT_EQ(atualiza(21, 1, 2), 200);
    // 94.00 + 2.50 discount + 1.50 taxes + 2.00 returns.
    EXPECT_EQ(pagamentos(21), (V{"2|10/05/2024|100|0|2.5|1.5|2|3"}));
    // The discount is copied to the title; the taxes are not copied to its other expenses: they are part
    // of the settled amount already, and the title stays settled in full.
    EXPECT_EQ(linhas("PG_CRED", "VLR_DESC, VLR_JUROS, ISNULL(VLR_DESP_OUTR, 0), SLD_DP, STS_DP", "CD_PG_CRED",
                     "CD_PG_CRED = 21"),
              (V{"2.5|0|0|0|1"}));
}

// A title of 100,00 with 1,50 of withheld tax, paid by the bank with 98,50: settled in full in the
// title, its view and the settlement screen; a further settlement is refused; reversing the order's
// settlement gives back the rows the title had before.
TEST_F(OrdemPagamento, AWithheldTaxLeavesNothingOpenAndReversesExactly)
{
    // Title 21 starts with 2.00 of returns. Clearing them leaves the tax as the only gap between
    // the money paid and the title: 98.50 + 1.50 = 100.
    executaNativo("UPDATE PG_CRED SET VLR_DEVOLUCAO = 0 WHERE CD_PG_CRED = 21");
    // Taken after the returns are cleared, so the reversal at the end is compared with the title
    // exactly as the order found it.
    const V antes = linhasPagarBanco();
    stone.pagamentos["ORD-21"] = {200, finalizada(R"("interest_value":null,"discount_value":null)", "9850")};
    EXPECT_EQ(atualiza(21, 1, 2), 200);
    EXPECT_EQ(pagamentos(21), (V{"2|10/05/2024|100|0|0|1.5|0|3"}));
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP, VLR_DESP_OUTR", "CD_PG_CRED", "CD_PG_CRED = 21"),
              (V{"0|1|-"}));
    EXPECT_EQ(linhas("V_PG_DEB", "VLR_SLD", "CD_PG_CRED", "CD_PG_CRED = 21"), (V{"0"}));
    // The bank posting carries the money that left the account, 98.5, while the payment row above
    // carries 100 because it also counts the tax.
    EXPECT_EQ(linhas("BC_LANC", "VLR_LANC", "CD_BC_LANC"), (V{"98.5"}));

    // Another full payment of 98,50 finds nothing open.
    db::Recordset b;
    // This recordset is built by hand as the settlement screen's input. The fields are declared
    // first, then it is opened, and only then can a row be added.
    for (const char* c : {"Cd_Filial", "Cd_Pg_Cred", "Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp", "Vlr_Devo",
                          "Cd_Hist", "Cd_Doc", "Cd_Cnt", "Cd_Dp_Lanc"})
        b.acrescentaCampo(c, db::TipoCampo::Decimal);
    b.acrescentaCampo("Dt_Pagto", db::TipoCampo::DataHora);
    b.acrescentaCampo("Hist", db::TipoCampo::Texto, 150);
    b.abre();
    b.addNew();
    // The first element spells out std::pair so that the type can be deduced and the rest can be
    // bare braces. Interest, discount, tax and returns are left unset in this row.
    for (const auto& [c, v] : {std::pair{"Cd_Filial", 1}, {"Cd_Pg_Cred", 21}, {"Cd_Hist", 1}, {"Cd_Doc", 3},
                               {"Cd_Cnt", 2}})
        b[c] = db::Valor(static_cast<long long>(v));
    b["Vlr_Pgto"] = db::Valor(*Decimal::deTexto("98.5"));
    b["Dt_Pagto"] = db::Valor(DataHora{2024, 5, 11});
    b.update();
    b.moveFirst();
    // A cheque list with its columns but no rows: this payment uses no cheques.
    db::Recordset cheques = matriz({"Cd_Filial", "Nr_Chq", "Ano_Chq", "Cd_Cnt", "Dt_Pagto", "Vlr_Chq"}, {});
    // A second snapshot, of the settled state. The refused payment must leave this one intact,
    // while the reversal must bring back the earlier one.
    const V liquidada = linhasPagarBanco();
    // The transaction belongs to the caller here: the routine throws from inside it and the test
    // undoes it, so the unchanged rows below are checked after the rollback.
    gConexao.iniciaTransacao();
    EXPECT_THROW(GeraBaixaDuplicatas(b, cheques, 1, 0, 0, "", 0), ErroSistema);
    gConexao.desfaz();
    // Only the text before the first carriage return is compared; whatever follows it in the
    // message is not pinned by this test.
    EXPECT_EQ(gMsgErro.substr(0, gMsgErro.find('\r')), "Saldo da duplicata do contas a pagar menor ou igual a zero.");
    EXPECT_EQ(linhasPagarBanco(), liquidada);

    gConexao.iniciaTransacao();
    // Fatal on failure, because confirming a reversal that did not happen would make the
    // comparison below meaningless.
    ASSERT_TRUE(ExcluiBaixa(1, 21, 1, 0, 1, 1, 0));
    gConexao.confirma();
    EXPECT_EQ(linhasPagarBanco(), antes);
}

TEST_F(OrdemPagamento, RefusalsLeaveEverythingAsItWas)
{
    // Title 23 was cancelled at another workstation with its order active, and the bank's answer is no
    // payment. (An amount above the balance, and a payment on a cancelled title, are recorded and said:
    // OrdemSemBaixa.)
    executaNativo(R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESC, VLR_JUROS,
                     VLR_DESP_OUTR, VLR_DEVOLUCAO, SLD_DP, STS_DP, CD_HIST, TP_DP) VALUES
  (1, 1, 23, 2400023, 2024, 1, 10, 'NF 23', 100, 0, 0, 0, 0, 100, 0, 7, 2);
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, ID_ORDEM_STONE, ACCOUNT_ID,
                                      CD_STATUS, SITUACAO) VALUES
  (1, 1, 23, 1, 'ORD-23', 'CONTA-STONE-1', 2, 1);
)SQL");
    // The cancellation is written through another connection to the same database file, so the
    // refresh has to find it in the table rather than in anything this connection did.
    OutraEstacao(banco.arquivo()).executa({"UPDATE PG_CRED SET STS_DP = 3 WHERE CD_PG_CRED = 23"});
    stone.pagamentos["ORD-23"] = {200, finalizada(R"("interest_value":null)", "0")};
    // Both snapshots and the list of orders are taken after the setup above, so any later
    // difference comes from the refreshes.
    const V linhasAntes = linhasPagarBanco();
    // This answer is a complete payment, so order 22 gets as far as the settlement and fails there
    // for want of a bank account code. That is why its log line names another routine.
    stone.pagamentos["ORD-22"] = {200, finalizada()};
    // Two ways of having no usable status: PENDING is not in the status table, and the answer for
    // ORD-20 has no status field at all. Both give 400 and the same log text.
    stone.pagamentos["ORD-21"] = {200, R"({"status":"PENDING"})"};
    stone.pagamentos["ORD-20"] = {200, R"({"amount":100})"};
    const V antes = estadoTabelas();
    const V ordens = linhas("PG_CRED_ORDEM_PGTO_STONE", "CD_PG_CRED, CD_STATUS, DT_ULT_ALT", "CD_PG_CRED");
    // Title, order number, expected result and the exact last log line. Order 1 of title 20 is
    // ORD-20-OLD, for which the fake bank has no answer, hence the 404.
    struct {
        long titulo;
        int16_t ordem;
        int esperado;
        const char* log;
    } casos[] = {
        {22, 1, 400, "Erro na rotina GravaBaixaOrdemPgto: Erro ao obter código da conta bancária"},
        {21, 1, 400,
         "Erro na rotina StoneBanking_AtualizaStatusOrdemPagamento: falha ao obter status de Ordem de "
         "Pagamento"},
        {20, 2, 400,
         "Erro na rotina StoneBanking_AtualizaStatusOrdemPagamento: falha ao obter status de Ordem de "
         "Pagamento"},
        {20, 1, 404,
         "Erro na rotina StoneBanking_AtualizaStatusOrdemPagamento: Endpoint de ORDEM PAGAMENTO retornando "
         "404"},
        {23, 1, 400,
         "Erro na rotina StoneBanking_AtualizaStatusOrdemPagamento: Ordem de Pagamento de ID ORD-23 finalizada "
         "com uma resposta que não é pagamento (valor pago ausente ou zero): nada gravado, a ordem será lida "
         "de novo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        EXPECT_EQ(atualiza(c.titulo, c.ordem, 2), c.esperado);
        ASSERT_FALSE(linhasLog().empty());
        EXPECT_EQ(linhasLog().back(), c.log);
    }
    EXPECT_EQ(StoneBanking_AtualizaStatusOrdemPagamento("", "ORD-20", 1, 1, 20, 2, 2), 0);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(linhasPagarBanco(), linhasAntes);
    // DT_ULT_ALT is part of the comparison, so even a write that put the same status back would
    // show up.
    EXPECT_EQ(linhas("PG_CRED_ORDEM_PGTO_STONE", "CD_PG_CRED, CD_STATUS, DT_ULT_ALT", "CD_PG_CRED"), ordens);
    EXPECT_EQ(contaLinhas("PG_CRED_OCORR_STONE"), 0);
}

// An answer no payment can be is refused before the finish is weighed against the title: within the
// balance on an open day, above the balance and on a day under the reconciliation lock alike, nothing
// is written, the failure is logged, and the next display reads the order again.
TEST_F(OrdemPagamento, AnAnswerNoPaymentCanBeIsRefusedBeforeTheTitleIsWeighed)
{
    // Amounts are in cents, and the log shows them converted: -5000 is reported as -50 and 30000.5
    // as 300.005. The quoted "5000" is a JSON string, so it fails on its type and gives 0, where
    // the other answers give 400.
    const struct {
        const char* nome;
        std::string resposta;
        int esperado;
        const char* log; // a part of the log line
    } respostas[] = {
        {"no amount", R"({"status":"FINISHED","finished_at":"2024-05-10 14:30:00","details":{}})", 400,
         "(valor pago ausente ou zero)"},
        {"zero", finalizada(R"("interest_value":null)", "0"), 400, "(valor pago ausente ou zero)"},
        {"negative", finalizada(R"("interest_value":null)", "-5000"), 400, "(valor pago -50 negativo)"},
        {"not a number", finalizada(R"("interest_value":null)", R"("5000")"), 0, "Tipo incompatível"},
        {"beyond the money columns", finalizada(R"("interest_value":null)", "100000000000000000000"), 400,
         "(valor pago 1000000000000000000 acima do que a coluna de valor comporta)"},
        {"a fraction of a cent", finalizada(R"("interest_value":null)", "30000.5"), 400,
         "(valor pago 300.005 com fração de centavo)"},
        {"a fraction of a cent within the balance", finalizada(R"("interest_value":null)", "5000.5"), 400,
         "(valor pago 50.005 com fração de centavo)"},
        {"a negative discount", finalizada(R"("interest_value":null,"discount_value":-100)", "5000"), 400,
         "(desconto -1 negativo)"},
        {"a negative interest", finalizada(R"("interest_value":-100)", "5000"), 400,
         "(juros e multa -1 negativo)"},
        {"interest above the amount", finalizada(R"("interest_value":6000)", "5000"), 400,
         "(juros e multa de 60 acima do valor pago)"},
    };
    // Two of these situations would be a reason to hold back even a good payment, so they show
    // that the answer itself is judged first.
    const struct {
        const char* nome;
        std::function<void()> prepara;
    } situacoes[] = {
        {"an open day within the balance", [] {}},
        {"above the balance of 10,00", [] { baixaManual(20, "190", DataHora{2024, 5, 9}); }},
        {"the reconciliation lock",
         [] { executaNativo("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')"); }},
    };
    // Each of the three situations meets all ten answers. The title is reset once per situation
    // and not per answer, since no answer may write anything that the next one could see.
    for (const auto& s : situacoes) {
        tituloVinteEmAberto();
        s.prepara();
        // Taken after the situation is prepared, so the manual payment belongs to the expected
        // state.
        const V antes = linhasPagarBanco();
        for (const auto& r : respostas) {
            SCOPED_TRACE(std::string(s.nome) + ": " + r.nome);
            stone.pagamentos["ORD-20"] = {200, r.resposta};
            EXPECT_EQ(atualiza(20, 2, 2), r.esperado);
            EXPECT_EQ(ordem(20), (V{"2|-|-|0"}));
            EXPECT_TRUE(eventos(20).empty());
            EXPECT_EQ(linhasPagarBanco(), antes);
            ASSERT_FALSE(linhasLog().empty());
            // Searching for the reason, and not just for a failure, shows that the refusal came
            // from the answer and not from the balance or the lock.
            EXPECT_NE(linhasLog().back().find(r.log), std::string::npos) << linhasLog().back();
        }
    }
    // Read again at the next display: a payment within the balance on an open day is settled.
    tituloVinteEmAberto();
    // 5000 cents without interest: the whole 50 becomes principal, and the five value columns read
    // 50, 0, 0, 0, 0.
    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(pagamentos(20), (V{"2|10/05/2024|50|0|0|0|0|3"}));
}

TEST_F(OrdemPagamento, FinishedWithoutDetailsIsRetriedNeverGuessed)
{
    // The amount and the date are present, but without details the interest is unknown. The
    // refresh returns 0 and keeps status 2, so a later one can ask again.
    stone.pagamentos["ORD-20"] = {200, R"({"status":"FINISHED","amount":12345,"finished_at":"2024-05-10"})"};
    EXPECT_EQ(atualiza(20, 2, 2), 0);
    EXPECT_EQ(ordem(20), (V{"2|-|-|0"}));
    EXPECT_TRUE(pagamentos(20).empty());
    ASSERT_FALSE(linhasLog().empty());
    // rfind with position 0 can only match at the start, so this is a prefix test; the rest of the
    // line is left open.
    EXPECT_EQ(linhasLog().back().rfind("Erro na rotina StoneBanking_AtualizaStatusOrdemPagamento: ", 0), 0u);
}

// The server reads CONVERT(DATETIME, '') as 1900-01-01: a finish time that is missing, empty or no
// date settles nothing, is logged, and the next refresh that reads one settles the order.
TEST_F(OrdemPagamento, FinishedWithoutAReadableTimestampIsRetried)
{
    const V antes = estadoTabelas();
    // Each fragment carries its own leading comma and is spliced in after the amount, so the
    // first, empty one stands for an answer with no finished_at at all.
    for (const char* fim : {"", R"(,"finished_at":"")", R"(,"finished_at":"   ")", R"(,"finished_at":null)",
                            R"(,"finished_at":"10 de maio")"}) {
        SCOPED_TRACE(fim);
        stone.pagamentos["ORD-20"] = {200, std::string(R"({"status":"FINISHED","amount":12345)") + fim +
                                               R"(,"details":{"interest_value":0}})"};
        EXPECT_EQ(atualiza(20, 2, 2), 0);
        EXPECT_EQ(ordem(20), (V{"2|-|-|0"}));
        EXPECT_EQ(estadoTabelas(), antes);
        ASSERT_FALSE(linhasLog().empty());
        EXPECT_EQ(linhasLog().back().rfind("Erro na rotina StoneBanking_AtualizaStatusOrdemPagamento: Ordem "
                                           "finalizada sem data de pagamento legível (finished_at)",
                                           0),
                  0u);
    }
    // The same order, still at status 2 after five refusals, settles as soon as the timestamp can
    // be read.
    stone.pagamentos["ORD-20"] = {200, finalizada()};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(pagamentos(20).size(), 1u);
    EXPECT_EQ(pagamentos(20).front().substr(0, 12), "2|10/05/2024");
}

// The money came back to the account: the order's settlement is taken back with its posting, and the
// title is as it was before the order paid (part of it or all of it).
TEST_F(OrdemPagamento, RefundTakesBackTheOrdersSettlement)
{
    // Against a title of 200, 5000 cents is a partial payment of 50 and 20000 settles it in full.
    for (const char* amount : {"5000", "20000"}) {
        SCOPED_TRACE(amount);
        // Puts the order back to status 2 and empties the events left by the previous round, so
        // the second round starts from the same state and its events are numbered from 1 again.
        executaNativo("DELETE FROM PG_CRED_OCORR_STONE; UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 2, "
                      "VLR_AMOUNT = NULL, DT_PGTO = NULL WHERE CD_PG_CRED = 20 AND CD_PG_CRED_ORDEM = 2");
        const V antes = linhasPagarBanco();
        stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", amount)};
        // Fatal checks: with no settlement in place, the refund would have nothing to take back
        // and the comparison with the first snapshot would pass for the wrong reason.
        ASSERT_EQ(atualiza(20, 2, 2), 200);
        ASSERT_EQ(pagamentos(20).size(), 1u);
        ASSERT_EQ(contaLinhas("BC_LANC"), 1);
        stone.pagamentos["ORD-20"] = {200, R"({"status":"REFUNDED"})"};
        // The caller now passes 8, the finished status that the order row holds after the
        // settlement.
        EXPECT_EQ(atualiza(20, 2, 8), 200);
        EXPECT_EQ(linhasPagarBanco(), antes);
        EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), (V{"200|0"}));
        EXPECT_EQ(ordem(20).front().substr(0, 2), "9|");
        EXPECT_EQ(eventos(20), (V{"1|ORDEM DE PAGAMENTO DE ID ORD-20 REALIZADA - FINALIZADO|1|1",
                                  "2|STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID ORD-20 - DEVOLVIDO|1|1"}));
        EXPECT_TRUE(pagamentos(20).empty());
        EXPECT_EQ(contaLinhas("BC_LANC"), 0);
        EXPECT_TRUE(linhasLog().empty());
    }
}

TEST_F(OrdemPagamento, TwoOrdersOfATitleShareOneNumbering)
{
    stone.pagamentos["ORD-20"] = {200, R"({"status":"CREATED"})"};
    stone.pagamentos["ORD-20-OLD"] = {200, R"({"status":"EXPIRED"})"};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    // Order 1 gets event number 2 although it is its own first event: the number runs on per
    // title, not per order.
    EXPECT_EQ(atualiza(20, 1, 7), 200);
    EXPECT_EQ(eventos(20), (V{"1|STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID ORD-20 - CRIADO|1|1",
                              "2|STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID ORD-20-OLD - EXPIRADO|1|1"}));
}

TEST_F(OrdemPagamento, ServerDatesAndTheBanksTimestamps)
{
    // With true the result is read as text, with false as a date and time. A date without a time
    // becomes midnight.
    EXPECT_EQ(ConverteDataServidor("2024-05-10 00:00:00", true).texto(), "2024-05-10 00:00:00");
    EXPECT_EQ(ConverteDataServidor("2024-05-10", true).texto(), "2024-05-10 00:00:00");
    EXPECT_EQ(ConverteDataServidor("2024-05-10 14:30:05", false).dataHora(),
              (DataHora{2024, 5, 10, 14, 30, 5}));

    // São Paulo is three hours behind UTC on these dates. 03:00Z is midnight of the 10th, one
    // second earlier is still the 9th, and 10:00+02:00 is 08:00Z, so 05:00. Fractions of a second
    // are dropped; text without a zone or in another format comes back unchanged.
    Fuso fuso("America/Sao_Paulo");
    EXPECT_EQ(HoraLocalDoBanco("2024-05-10T03:00:00Z"), "2024-05-10 00:00:00");
    EXPECT_EQ(HoraLocalDoBanco("2024-05-10T02:59:59.123Z"), "2024-05-09 23:59:59");
    EXPECT_EQ(HoraLocalDoBanco("2024-05-10T10:00:00+02:00"), "2024-05-10 05:00:00");
    EXPECT_EQ(HoraLocalDoBanco("2024-05-10 14:30:00"), "2024-05-10 14:30:00");
    EXPECT_EQ(HoraLocalDoBanco("10/05/2024"), "10/05/2024");

    // 03:00Z is exactly local midnight, so the stored date shows no time part. Without the
    // conversion it would carry 03:00:00.
    stone.pagamentos["ORD-20"] = {200,
                                  R"({"status":"FINISHED","amount":20000,"finished_at":"2024-05-10T03:00:00Z",
                                        "details":{"interest_value":0}})"};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(ordem(20), (V{"8|200|10/05/2024|1"}));
    EXPECT_EQ(pagamentos(20).front().substr(0, 12), "2|10/05/2024");
}

// A status read twice, a retried request, or another workstation: one settlement.
TEST_F(OrdemPagamento, FinishedOrderIsSettledOnce)
{
    stone.pagamentos["ORD-20"] = {200, finalizada()};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    // The row already says 8 while the caller passes 2, so the decision must rest on the stored
    // row. The call still reports 200.
    EXPECT_EQ(atualiza(20, 2, 2), 200) << "the caller still holds the status it read before";
    EXPECT_EQ(pagamentos(20).size(), 1u);
    // 200 - 121.95 = 78.05: the 1.50 of interest is paid to the bank but does not reduce the
    // balance. A second settlement would have lowered it again.
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), (V{"78.05"}));
    EXPECT_EQ(contaLinhas("BC_LANC"), 1);
    EXPECT_EQ(eventos(20).size(), 1u);
}

TEST_F(OrdemPagamento, AFailedEventInsertUndoesTheSettlement)
{
    stone.pagamentos["ORD-20"] = {200, finalizada()};
    // In SQLite, RAISE(ABORT) backs out only the failing statement and leaves the transaction
    // open, so undoing the settlement is left to the refresh itself.
    executaNativo("CREATE TRIGGER falha_evento BEFORE INSERT ON PG_CRED_OCORR_STONE "
                  "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    const V antes = estadoTabelas();
    EXPECT_EQ(atualiza(20, 2, 2), 0);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(ordem(20), (V{"2|-|-|0"}));
    EXPECT_TRUE(pagamentos(20).empty());
    EXPECT_EQ(contaLinhas("BC_LANC"), 0);
    // A transaction left open here would swallow the writes of later calls, so the depth is
    // checked as well as the rows.
    EXPECT_EQ(gConexao.profundidadeTransacao(), 0);

    executaNativo("DROP TRIGGER falha_evento");
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(pagamentos(20).size(), 1u);
    EXPECT_EQ(eventos(20).size(), 1u);
}

TEST_F(OrdemPagamento, AnotherWorkstationFinishedItWhileTheBankWasAsked)
{
    stone.pagamentos["ORD-20"] = {200, finalizada()};
    const auto arquivo = banco.arquivo();
    // The hook writes through a second connection during the request to the bank. SQLite allows
    // one writer at a time, so this also needs the refresh not to hold a write transaction while
    // it waits for the answer. The path is captured by value because the hook outlives this
    // statement.
    stone.antesDoPagamento = [arquivo](const std::string&) {
        db::Conexao outra;
        outra.abreSqlite(arquivo);
        outra.executa("UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 8 WHERE CD_PG_CRED = 20 AND "
                      "CD_PG_CRED_ORDEM = 2");
    };
    const V antes = estadoTabelas();
    // The caller's 2 is stale by the time the answer arrives. Finding 8 in the row, the refresh
    // reports success and writes nothing.
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(pagamentos(20).empty());
    EXPECT_TRUE(eventos(20).empty());
    // The 8 comes from the other connection; the missing amount and date and the 0 at the end show
    // that this refresh did not touch the row.
    EXPECT_EQ(ordem(20), (V{"8|-|-|0"}));
}

// A settlement that stops inside its transaction (here the classification setting is gone) shows its
// warning only after the transaction has been undone: no box waits on the user while the order row is
// held.
TEST_F(OrdemPagamento, ASettlementsWarningWaitsForItsTransactionToEnd)
{
    // Notes the transaction depth at the moment each box is shown, then lets the scripted base
    // class handle the box as usual.
    struct UiTransacao : teste::UIRoteirizada {
        std::vector<int> profundidades;
        int mostraCaixa(const CaixaMensagem& c) override
        {
            profundidades.push_back(gConexao.profundidadeTransacao());
            return UIRoteirizada::mostraCaixa(c);
        }
    } uiTransacao;
    executaNativo("DELETE FROM PRC_EMP_CONFIG WHERE CD_CHAVE = 'CD_CLAS_LANC_BANCARIO_RECBTO_CONTAS_A_PAGAR'");
    stone.pagamentos["ORD-20"] = {200, finalizada()};
    atualiza(20, 2, 2);
    // Needed for the depth check below, which would compare two empty lists and pass if no box had
    // been shown.
    ASSERT_FALSE(uiTransacao.caixas.empty());
    EXPECT_TRUE(std::any_of(uiTransacao.caixas.begin(), uiTransacao.caixas.end(), [](const CaixaMensagem& c) {
        return c.texto.rfind("Código de classificação não encontrado.", 0) == 0;
    }));
    // One zero is expected per recorded box, so a single box shown inside a transaction fails the
    // comparison.
    EXPECT_EQ(uiTransacao.profundidades, std::vector<int>(uiTransacao.profundidades.size(), 0));
    EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
    EXPECT_TRUE(pagamentos(20).empty());
}
