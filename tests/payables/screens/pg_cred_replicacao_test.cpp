// Due dates and title texts of a payment-forecast replication.
#include <gtest/gtest.h>

#include "payables/screens/pg_cred_replicacao.h"

using namespace ambrel;

namespace {
// Calling value() on an empty optional throws, so a generator that returns no list fails the test
// instead of passing as an empty one.
std::vector<std::string> Datas(const std::optional<std::vector<VencimentoReplicacao>>& lista)
{
    std::vector<std::string> r;
    for (const auto& v : lista.value())
        r.push_back(v.vencimento.textoBr());
    return r;
}
DataHora Data(const char* t)
{
    return DataHora::deTextoBr(t).value();
}
} // namespace

TEST(PgCredReplicacao, DueDatesFromTheBaseDate)
{
    // With the fixed day ticked the steps are whole months and the "30" has no effect. Day 31 is
    // cut to each month's end without carrying over: 29/02 is followed by 31/03.
    EXPECT_EQ(Datas(GeraVencimentosReplicacao(Data("31/01/2024"), "4", "30", true)),
              (std::vector<std::string>{"29/02/2024", "31/03/2024", "30/04/2024", "31/05/2024"}));
    // Unticked, each date is the base plus a multiple of 30 days, so the day drifts: 15/01 + 60 is
    // 15/03.
    EXPECT_EQ(Datas(GeraVencimentosReplicacao(Data("15/01/2024"), "3", "30", false)),
              (std::vector<std::string>{"14/02/2024", "15/03/2024", "14/04/2024"}));
    auto lista = GeraVencimentosReplicacao(Data("15/01/2024"), "2", "10", false).value();
    EXPECT_EQ(lista[0].controle, 1);
    EXPECT_EQ(lista[1].controle, 2);

    // An empty day field changes nothing, even with the fixed day ticked.
    EXPECT_FALSE(GeraVencimentosReplicacao(Data("15/01/2024"), "3", " ", true).has_value());
    // A quantity that is empty, zero or not a number empties the list.
    for (const char* q : {"", "0", "abc", "-3"})
        EXPECT_TRUE(GeraVencimentosReplicacao(Data("15/01/2024"), q, "30", false)->empty()) << q;
}

TEST(PgCredReplicacao, QuantityRoundsHalfToEvenAndIsCapped)
{
    struct Caso {
        const char* texto;
        // Reading stops at the first character that is not part of a number, a comma included, so
        // "2,9" gives 2.
        int n;
    } casos[] = {{"2.5", 2}, {"3.5", 4}, {"2,9", 2}, {"7x", 7}, {"99999", kMaxReplicacoes}};
    for (const auto& c : casos)
        EXPECT_EQ(QuantidadeReplicacoes(c.texto), c.n) << c.texto;
}

TEST(PgCredReplicacao, GeneratorsStopAtTheCalendarsEnd)
{
    auto lista = GeraVencimentosReplicacao(Data("01/01/9999"), "32767", "30", false).value();
    // 12 x 30 = 360 days reaches 27/12/9999; a 13th step would leave the year.
    EXPECT_EQ(lista.size(), 12u);
    EXPECT_EQ(lista.back().vencimento.ano, 9999);
    // Monthly steps from June leave July to December.
    EXPECT_EQ(GeraVencimentosReplicacao(Data("15/06/9999"), "12", "1", true)->size(), 6u);
}

TEST(PgCredReplicacao, DueDatesFromTheEmissionDate)
{
    auto lista = GeraVencimentosEmissao(Data("10/03/2024"), "2", "15", 3).value();
    ASSERT_EQ(lista.size(), 2u);
    // The last argument numbers the first title.
    EXPECT_EQ(lista[0].controle, 3);
    EXPECT_EQ(lista[0].vencimento.textoBr(), "25/03/2024");
    EXPECT_EQ(lista[1].controle, 4);
    EXPECT_EQ(lista[1].vencimento.textoBr(), "09/04/2024");

    // Here an empty quantity gives no list, unlike the base-date generator, which empties it.
    EXPECT_FALSE(GeraVencimentosEmissao(Data("10/03/2024"), "", "15", 1).has_value());
    EXPECT_FALSE(GeraVencimentosEmissao(Data("10/03/2024"), "2", "", 1).has_value());
    EXPECT_TRUE(GeraVencimentosEmissao(std::nullopt, "2", "15", 1)->empty());
    EXPECT_TRUE(GeraVencimentosEmissao(Data("10/03/2024"), "x", "15", 1)->empty());
}

TEST(PgCredReplicacao, ReplicaTextsAndTheirPattern)
{
    EXPECT_EQ(TituloReplica("NF 123", 1), "NF 123-2");
    EXPECT_EQ(TituloReplica("NF 123", 3), "NF 123-4");
    EXPECT_EQ(PadraoReplicas("NF-123"), "NF-123-%");
    // Typed wildcards and backslashes are escaped; only the final % matches freely.
    EXPECT_EQ(PadraoReplicas("50%_a\\b"), "50\\%\\_a\\\\b-%");
}
