// A bank order pays a title once, and a refund takes back only what the order paid: answers that
// arrive after another workstation's change, an order row whose status is null, a title with
// withheld taxes paid in two parts, and refunds whose settlement cannot be taken back.
#include "fixture_ordem.h"

#include <algorithm>

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

bool comeca(const std::string& texto, const std::string& inicio)
{
    return texto.rfind(inicio, 0) == 0;
}

const char* kLog = "Erro na rotina StoneBanking_AtualizaStatusOrdemPagamento: ";
} // namespace

class OrdemUmaBaixa : public BancoOrdens {
  protected:
    // Title 20 after workstation A's refresh: FINISHED with 50,00 paid, order at 8, one event.
    void finalizadaEmA()
    {
        stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
        ASSERT_EQ(atualiza(20, 2, 2), 200);
        ASSERT_EQ(ordem(20), (V{"8|50|10/05/2024 14:30:00|1"}));
    }
    // Title 20 paid once by the order: one settlement of 50,00, one posting, balance 150,00.
    void pagaUmaVez()
    {
        EXPECT_EQ(pagamentos(20), (V{"2|10/05/2024|50|0|0|0|0|3"}));
        EXPECT_EQ(contaLinhas("BC_LANC"), 1);
        EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), (V{"150|2"}));
    }
};

// Workstation B read the order at 2 and asked the bank just before A's refresh; its answer arrives
// after A settled the order and set it to 8. Whatever B heard, the row no longer holds the 2 it read:
// nothing is written, and the next display, which reads 8, settles nothing more.
class RespostaAtrasada : public OrdemUmaBaixa, public ::testing::WithParamInterface<const char*> {};

TEST_P(RespostaAtrasada, WritesNothingOverAnotherStationsFinish)
{
    finalizadaEmA();
    const V antes = linhasPagarBanco();
    stone.pagamentos["ORD-20"] = {200, GetParam()};
    EXPECT_EQ(atualiza(20, 2, 2), 200);
    EXPECT_EQ(ordem(20), (V{"8|50|10/05/2024 14:30:00|1"}));
    EXPECT_EQ(eventos(20), (V{"1|ORDEM DE PAGAMENTO DE ID ORD-20 REALIZADA - FINALIZADO|1|1"}));
    EXPECT_EQ(linhasPagarBanco(), antes);

    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
    EXPECT_EQ(atualiza(20, 2, 8), 200);
    pagaUmaVez();
    EXPECT_EQ(eventos(20).size(), 1u);
    EXPECT_TRUE(linhasLog().empty());
}

INSTANTIATE_TEST_SUITE_P(
    OrdemPagamento, RespostaAtrasada,
    ::testing::Values(R"({"status":"SCHEDULED"})", R"({"status":"CREATED"})", R"({"status":"FAILED"})",
                      R"({"status":"REFUNDED"})",
                      R"({"status":"FINISHED","amount":5000,"finished_at":"2024-05-10 14:30:00",
                                               "details":{}})"));

// An order row that another process left with a null status is read as 0 by the title screen: that
// refresh claims it, and one settlement follows however often it is repeated.
TEST_F(OrdemUmaBaixa, ANullStatusRefreshedWithZeroSettlesOnce)
{
    executaNativo("UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = NULL WHERE CD_PG_CRED = 20");
    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
    EXPECT_EQ(atualiza(20, 2, 0), 200);
    EXPECT_EQ(atualiza(20, 2, 0), 200) << "a display that read the row before the first refresh";
    EXPECT_EQ(atualiza(20, 2, 8), 200);
    pagaUmaVez();
    EXPECT_EQ(ordem(20), (V{"8|50|10/05/2024 14:30:00|1"}));
    EXPECT_EQ(eventos(20).size(), 1u);

    executaNativo("UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = NULL WHERE CD_PG_CRED = 20 AND "
                  "CD_PG_CRED_ORDEM = 1");
    stone.pagamentos["ORD-20-OLD"] = {200, R"({"status":"CANCELLED"})"};
    EXPECT_EQ(atualiza(20, 1, 0), 200);
    EXPECT_EQ(linhas("PG_CRED_ORDEM_PGTO_STONE", "CD_STATUS", "CD_PG_CRED",
                     "CD_PG_CRED_ORDEM = 1 AND "
                     "CD_PG_CRED = 20"),
              (V{"7"}));
}

// An order whose amount or finish time is written was settled when it finished: a later FINISHED
// (after a status that came back, or a refund kept) records the status and its event, settles
// nothing, and says so in the log.
TEST_F(OrdemUmaBaixa, AnOrderWithItsPaymentWrittenIsNotSettledAgain)
{
    struct {
        const char* valor;
        const char* data;
        const char* ordemDepois;
    } casos[] = {
        {"50", "'2024-05-10 14:30:00'", "8|50|10/05/2024 14:30:00|1"},
        {"50", "NULL", "8|50|-|1"},
        {"NULL", "'2024-05-10 14:30:00'", "8|-|10/05/2024 14:30:00|1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " " + c.data);
        executaNativo(std::string("DELETE FROM PG_CRED_OCORR_STONE; UPDATE PG_CRED_ORDEM_PGTO_STONE SET "
                                  "CD_STATUS = 5, VLR_AMOUNT = ") +
                      c.valor + ", DT_PGTO = " + c.data + " WHERE CD_PG_CRED = 20 AND CD_PG_CRED_ORDEM = 2");
        const V antes = linhasPagarBanco();
        stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
        EXPECT_EQ(atualiza(20, 2, 5), 200);
        EXPECT_EQ(ordem(20), (V{c.ordemDepois}));
        EXPECT_EQ(eventos(20), (V{"1|ORDEM DE PAGAMENTO DE ID ORD-20 REALIZADA - FINALIZADO|1|1"}));
        EXPECT_EQ(linhasPagarBanco(), antes);
        ASSERT_FALSE(linhasLog().empty());
        EXPECT_TRUE(comeca(linhasLog().back(), std::string(kLog) +
                                                   "Ordem de Pagamento de ID ORD-20 finalizada "
                                                   "com baixa já registrada"))
            << linhasLog().back();
    }
}

// Title 21: 100,00 with 1,50 of withheld tax (the 0,70 of a tax not registered does not count) and
// 2,00 of returns. The taxes and returns leave the title with its first settlement, whoever made it;
// the second payment settles what the bank paid, and the title ends settled.
TEST_F(OrdemUmaBaixa, TaxesAndReturnsAreSettledOnce)
{
    struct {
        const char* nome;
        bool primeiraPeloBanco; // the first 40,00 by order 1; otherwise by hand, without taxes or returns
        V baixas;
    } casos[] = {
        {"two orders", true, {"2|10/05/2024|43.5|0|0|1.5|2|3", "2|10/05/2024|56.5|0|0|0|0|3"}},
        {"by hand, then the bank", false, {"2|09/05/2024|40|0|0|0|0|3", "2|10/05/2024|60|0|0|1.5|2|3"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executaNativo(R"SQL(
DELETE FROM PG_DEB_IMPOSTO; DELETE FROM PG_DEB_BC_LANC; DELETE FROM BC_LANC; DELETE FROM PG_DEB;
DELETE FROM PG_CRED_OCORR_STONE;
UPDATE PG_CRED SET SLD_DP = 100, STS_DP = 0 WHERE CD_PG_CRED = 21;
UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 2, VLR_AMOUNT = NULL, DT_PGTO = NULL, SITUACAO = 1
 WHERE CD_PG_CRED = 21;
DELETE FROM PG_CRED_ORDEM_PGTO_STONE WHERE CD_PG_CRED = 21 AND CD_PG_CRED_ORDEM = 2;
)SQL");
        int16_t segunda = 1;
        if (c.primeiraPeloBanco) {
            stone.pagamentos["ORD-21"] = {200, finalizada(R"("interest_value":null)", "4000")};
            ASSERT_EQ(atualiza(21, 1, 2), 200);
            ASSERT_EQ(linhas("PG_CRED", "SLD_DP", "CD_PG_CRED", "CD_PG_CRED = 21"), (V{"56.5"}));
            // The next order of the title, created at the bank for what is still open.
            executaNativo(R"SQL(
UPDATE PG_CRED_ORDEM_PGTO_STONE SET SITUACAO = 0 WHERE CD_PG_CRED = 21;
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, ID_ORDEM_STONE, ACCOUNT_ID,
                                      CD_STATUS, SITUACAO) VALUES (1, 1, 21, 2, 'ORD-21-B', 'CONTA-STONE-1', 2, 1);
)SQL");
            segunda = 2;
        } else {
            baixaManual(21, "40", DataHora{2024, 5, 9});
            ASSERT_EQ(linhas("PG_CRED", "SLD_DP", "CD_PG_CRED", "CD_PG_CRED = 21"), (V{"60"}));
        }
        stone.pagamentos[segunda == 2 ? "ORD-21-B" : "ORD-21"] = {
            200, finalizada(R"("interest_value":null)", "5650")};
        EXPECT_EQ(atualiza(21, segunda, 2), 200);
        EXPECT_EQ(pagamentos(21), c.baixas);
        EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 21"), (V{"0|1"}));
        EXPECT_EQ(linhas("V_PG_DEB", "VLR_SLD", "CD_PG_CRED", "CD_PG_CRED = 21"), (V{"0"}));
        // The title's tax rows go with the settlement that carried the tax, once.
        const std::string comImposto = c.primeiraPeloBanco ? "1" : "2";
        EXPECT_EQ(
            linhas("PG_DEB_IMPOSTO", "CD_DP_LANC, CD_IMP, VLR_IMP", "CD_DP_LANC, CD_IMP", "CD_PG_CRED = 21"),
            (V{comImposto + "|1|1.5", comImposto + "|99|0.7"}));
        // The bank's postings are what left the account: 40,00 and 56,50.
        EXPECT_EQ(linhas("BC_LANC", "VLR_LANC", "CD_BC_LANC"), (V{"40", "56.5"}));
        EXPECT_TRUE(linhasLog().empty());
    }
}

// A refund whose settlement cannot be taken back here: the refund is recorded (status 9 and its
// event), the settlements and the title's status stay as they are, and the log says why; the user
// reverses the settlement on the settlement screen.
TEST_F(OrdemUmaBaixa, ARefundThatCannotTakeBackItsSettlementIsRecordedAlone)
{
    // The title screen's message, each time it shows the title while the settlement stays.
    const std::string devolvida =
        "A Ordem de Pagamento de ID ORD-20 foi devolvida pelo banco, mas a baixa nº 1 "
        "de 10/05/2024, de 50,00, continua na duplicata: ";
    struct {
        const char* nome;
        const char* motivo;
        std::string aviso;
    } casos[] = {
        {"posting reconciled",
         "estorno da baixa nº 1 recusado: Data bloqueado para lançamento bancário, Entre "
         "em contato com o setor financeiro.",
         devolvida + "o dia 10/05/2024 está bloqueado para lançamento bancário.\r\nLibere o bloqueio do dia "
                     "10/05/2024 e estorne a baixa nº 1 na consulta e exclusão de baixa de duplicatas."},
        {"accounting period closed", "a data da baixa nº 1 está bloqueada pela contabilidade",
         devolvida + "o dia 10/05/2024 está bloqueado pela contabilidade.\r\nLibere o bloqueio do dia "
                     "10/05/2024 e estorne a baixa nº 1 na consulta e exclusão de baixa de duplicatas."},
        {"settled since by hand", "a última baixa da duplicata (nº 2) não é a da ordem",
         devolvida + "há baixas posteriores a ela.\r\nEstorne as baixas posteriores e depois a baixa nº 1 na "
                     "consulta e exclusão de baixa de duplicatas."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        tituloVinteEmAberto();
        const std::string nome = c.nome;
        finalizadaEmA();
        if (nome == "posting reconciled")
            OutraEstacao(banco.arquivo())
                .executa({"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES "
                          "('2024-05-31')"});
        else if (nome == "accounting period closed")
            OutraEstacao(banco.arquivo())
                .executa({"INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, "
                          "DT_EXPORT, LIBERADO) VALUES (1, 1, '2024-05-31', 'N')"});
        else
            baixaManual(20, "10", DataHora{2024, 5, 10});
        const V antes = linhasPagarBanco();
        const auto eventosAntes = eventos(20).size();
        stone.pagamentos["ORD-20"] = {200, R"({"status":"REFUNDED"})"};
        EXPECT_EQ(atualiza(20, 2, 8), 200);
        EXPECT_EQ(linhasPagarBanco(), antes) << "settlements, postings and the title's status kept";
        EXPECT_EQ(ordem(20).front().substr(0, 2), "9|");
        ASSERT_EQ(eventos(20).size(), eventosAntes + 1);
        EXPECT_EQ(eventos(20).back(),
                  std::to_string(eventosAntes + 1) +
                      "|STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID ORD-20 - DEVOLVIDO|1|1");
        EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
        ASSERT_FALSE(linhasLog().empty());
        EXPECT_TRUE(
            comeca(linhasLog().back(), std::string(kLog) + "Ordem de Pagamento de ID ORD-20 devolvida"))
            << linhasLog().back();
        EXPECT_TRUE(contem(linhasLog().back(), c.motivo)) << linhasLog().back();
        EXPECT_EQ(AvisoOrdensPagamento(1, 20), c.aviso);
    }
}

// The refund kept beside its settlement (reconciled posting), and then the bank's FINISHED again: the
// order goes back to 8 with its event, and the title is not paid a second time.
TEST_F(OrdemUmaBaixa, AFinishAfterAKeptRefundPaysNothingMore)
{
    finalizadaEmA();
    OutraEstacao(banco.arquivo())
        .executa({"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')"});
    stone.pagamentos["ORD-20"] = {200, R"({"status":"REFUNDED"})"};
    ASSERT_EQ(atualiza(20, 2, 8), 200);
    stone.pagamentos["ORD-20"] = {200, finalizada(R"("interest_value":null)", "5000")};
    EXPECT_EQ(atualiza(20, 2, 9), 200);
    pagaUmaVez();
    EXPECT_EQ(ordem(20), (V{"8|50|10/05/2024 14:30:00|1"}));
    EXPECT_EQ(eventos(20).size(), 3u);
    EXPECT_TRUE(comeca(linhasLog().back(), std::string(kLog) +
                                               "Ordem de Pagamento de ID ORD-20 finalizada com "
                                               "baixa já registrada"));
}

// A refund of an order that left no settlement on the title (it never finished here, or its settlement
// was reversed by hand since): the title is not left at 8, out of the open titles; its status follows
// what it holds. A settled order's refund is RefundTakesBackTheOrdersSettlement's.
TEST_F(OrdemUmaBaixa, ARefundWithNothingToTakeBackReopensTheTitleByItsBalance)
{
    const struct {
        const char* nome;
        const char* pagoAMao; // settled by hand before the refund ("" for none)
        bool finalizadaAntes; // the order finished and its settlement was reversed by hand
        int statusAntes;
        const char* titulo; // SLD_DP|STS_DP after the refund
    } casos[] = {
        {"never settled", "", false, 8, "200|0"},
        {"paid in part by hand", "50", false, 8, "150|2"},
        {"paid in full by hand", "200", false, 8, "0|1"},
        {"finished, its settlement reversed by hand", "", true, 8, "200|0"},
        {"cancelled meanwhile", "", false, 3, "200|3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executaNativo(R"SQL(
DELETE FROM PG_DEB_IMPOSTO; DELETE FROM PG_DEB_BC_LANC; DELETE FROM BC_LANC; DELETE FROM PG_DEB;
DELETE FROM PG_CRED_OCORR_STONE;
UPDATE PG_CRED SET SLD_DP = 200, STS_DP = 0 WHERE CD_PG_CRED = 20;
UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 5, VLR_AMOUNT = NULL, DT_PGTO = NULL
 WHERE CD_PG_CRED = 20 AND CD_PG_CRED_ORDEM = 2;
)SQL");
        int16_t lido = 5;
        if (c.finalizadaAntes) {
            executaNativo("UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 2 WHERE CD_PG_CRED = 20 AND "
                          "CD_PG_CRED_ORDEM = 2");
            finalizadaEmA();
            executaNativo("DELETE FROM PG_DEB_BC_LANC; DELETE FROM BC_LANC; DELETE FROM PG_DEB; "
                          "UPDATE PG_CRED SET SLD_DP = 200 WHERE CD_PG_CRED = 20");
            lido = 8;
        }
        if (*c.pagoAMao) baixaManual(20, c.pagoAMao, DataHora{2024, 5, 10});
        executaNativo("UPDATE PG_CRED SET STS_DP = " + std::to_string(c.statusAntes) +
                      " WHERE CD_PG_CRED = 20");
        const auto pagamentosAntes = pagamentos(20);
        const auto eventosAntes = eventos(20).size();
        const auto logAntes = linhasLog().size();
        stone.pagamentos["ORD-20"] = {200, R"({"status":"REFUNDED"})"};
        EXPECT_EQ(atualiza(20, 2, lido), 200);
        EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 20"), (V{c.titulo}));
        EXPECT_EQ(pagamentos(20), pagamentosAntes);
        EXPECT_EQ(ordem(20).front().substr(0, 2), "9|");
        ASSERT_EQ(eventos(20).size(), eventosAntes + 1);
        EXPECT_EQ(eventos(20).back(),
                  std::to_string(eventosAntes + 1) +
                      "|STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID ORD-20 - DEVOLVIDO|1|1");
        EXPECT_EQ(linhasLog().size(), logAntes) << "nothing for the user to reverse";
        EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
    }
}
