// The events that keep a finish without settlement: each within 157 characters for a bank id of 36
// and amounts of 1.000.000,00, and read back with the figures they were written with.
#include "openbanking/finalizacao_sem_baixa.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {

size_t caracteres(const std::string& s)
{
    size_t n = 0;
    for (const unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

TEST(FinalizacaoSemBaixa, EveryEventFitsAndIsReadBack)
{
    const std::string id = "4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10";
    const DataHora dia{2024, 5, 10};
    const Decimal milhao(1000000), quase = *Decimal::deTexto("999999.99");
    std::vector<BaixaLida> anteriores;
    for (long long n = 1; n <= 7; ++n)
        anteriores.push_back({n, dia, quase});
    const struct {
        const char* nome;
        MotivoSemBaixa motivo;
        Decimal saldo, liquido;
        Decimal pedido;
    } casos[] = {
        {"above the balance", MotivoSemBaixa::AcimaDoSaldo, quase, quase, quase},
        {"above the net", MotivoSemBaixa::AcimaDoSaldo, milhao, quase, quase},
        {"settled in full", MotivoSemBaixa::AcimaDoSaldo, Decimal(0), Decimal(0), milhao},
        {"reconciliation lock", MotivoSemBaixa::ConciliacaoBloqueada, Decimal(0), Decimal(0), milhao},
        {"accounting lock", MotivoSemBaixa::ContabilidadeBloqueada, Decimal(0), Decimal(0), milhao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        FinalizacaoSemBaixa f;
        f.motivo = c.motivo;
        f.pago = milhao;
        f.saldo = c.saldo;
        f.liquido = c.liquido;
        f.anteriores = anteriores;
        const std::vector<std::string> eventos = EventosFinalizadaSemBaixa(id, dia, f);
        ASSERT_GE(eventos.size(), 2u);
        for (const std::string& e : eventos)
            EXPECT_LE(caracteres(e), 157u) << e;
        const std::optional<FinalizacaoSemBaixa> lida = LeFinalizacaoSemBaixa(eventos, id);
        ASSERT_TRUE(lida);
        EXPECT_EQ(lida->motivo, c.motivo);
        EXPECT_EQ(lida->pago, milhao);
        EXPECT_EQ(lida->saldo, c.saldo);
        EXPECT_EQ(lida->liquido, c.liquido);
        EXPECT_EQ(lida->pedido(), c.pedido);
        ASSERT_EQ(lida->anteriores.size(), anteriores.size());
        EXPECT_EQ(lida->anteriores.back().lanc, 7);
        EXPECT_EQ(lida->anteriores.back().pago, quase);
        // Another order whose id begins with this one's reads nothing of it.
        EXPECT_FALSE(LeFinalizacaoSemBaixa(eventos, id.substr(0, 35)));
    }
    FinalizacaoSemBaixa cancelada;
    cancelada.motivo = MotivoSemBaixa::TituloCancelado;
    cancelada.pago = milhao;
    const std::vector<std::string> eventos = EventosFinalizadaSemBaixa(id, dia, cancelada);
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(LeFinalizacaoSemBaixa(eventos, id)->motivo, MotivoSemBaixa::TituloCancelado);
    EXPECT_FALSE(LeFinalizacaoSemBaixa(eventos, id)->pedido()) << "nothing ends it";
}

// The bank's interest and discount, and settlements that stood on the payment day and on a later day,
// each within 157 characters and read back; an interest that puts the net above the balance is written
// as the balance, so no net above the balance is ever said.
TEST(FinalizacaoSemBaixa, TheBanksInterestAndTheLaterDaysFitAndAreReadBack)
{
    const std::string id = "4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10";
    const DataHora dia{2024, 5, 10}, depois{2024, 5, 12};
    const Decimal milhao(1000000);
    FinalizacaoSemBaixa f;
    f.motivo = MotivoSemBaixa::AcimaDoSaldo;
    f.pago = milhao;
    f.saldo = Decimal(200);
    f.liquido = Decimal(205);
    f.juros = milhao;
    f.desconto = milhao;
    f.anteriores = {{1, dia, milhao}, {2, depois, milhao}};
    const std::vector<std::string> eventos = EventosFinalizadaSemBaixa(id, dia, f);
    ASSERT_EQ(eventos.size(), 4u);
    for (const std::string& e : eventos)
        EXPECT_LE(caracteres(e), 157u) << e;
    const std::optional<FinalizacaoSemBaixa> lida = LeFinalizacaoSemBaixa(eventos, id);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->liquido, Decimal(200));
    EXPECT_EQ(lida->pedido(), Decimal(200));
    EXPECT_EQ(lida->juros, milhao);
    EXPECT_EQ(lida->desconto, milhao);
    ASSERT_EQ(lida->anteriores.size(), 2u);
    EXPECT_EQ(lida->anteriores[1].dia, depois);
    EXPECT_TRUE(lida->estava({2, depois, milhao}));
    EXPECT_FALSE(lida->estava({2, dia, milhao})) << "the same number and amount of another day";
}

// A finish within the balance whose debit a settlement already recorded, with its paying account and
// the settlement taken: each event within 157 characters, read back as written, and read back as well
// through a code page that lost the accents.
TEST(FinalizacaoSemBaixa, ThePayingAccountAndTheSettlementTakenFitAndAreReadBack)
{
    const std::string id = "4f1b6c2e-0d7a-4c55-9a51-3f0e2b7d9c10";
    const DataHora dia{2024, 5, 10};
    const Decimal milhao(1000000);
    FinalizacaoSemBaixa f;
    f.motivo = MotivoSemBaixa::JaRegistrado;
    f.pago = milhao;
    f.anteriores = {{2147483647, dia, milhao}};
    f.conta = 2147483647;
    f.tomada = BaixaLida{2147483647, dia, milhao};
    const std::vector<std::string> eventos = EventosFinalizadaSemBaixa(id, dia, f);
    ASSERT_EQ(eventos.size(), 4u);
    std::vector<std::string> semAcento;
    for (const std::string& e : eventos) {
        EXPECT_LE(caracteres(e), 157u) << e;
        std::string s = e;
        for (const auto& [com, sem] : {std::pair<std::string, std::string>{"Á", "A"}, {"º", "?"}})
            for (size_t p; (p = s.find(com)) != std::string::npos;)
                s.replace(p, com.size(), sem);
        semAcento.push_back(s);
    }
    for (const auto& lidos : {eventos, semAcento}) {
        const std::optional<FinalizacaoSemBaixa> lida = LeFinalizacaoSemBaixa(lidos, id);
        ASSERT_TRUE(lida);
        EXPECT_EQ(lida->motivo, MotivoSemBaixa::JaRegistrado);
        EXPECT_EQ(lida->pago, milhao);
        EXPECT_EQ(lida->pedido(), milhao);
        EXPECT_EQ(lida->conta, 2147483647);
        ASSERT_TRUE(lida->tomada);
        EXPECT_EQ(lida->tomada->lanc, 2147483647);
        EXPECT_EQ(lida->tomada->dia, dia);
        EXPECT_EQ(lida->tomada->pago, milhao);
    }
    FinalizacaoSemBaixa antiga = f;
    antiga.conta.reset();
    antiga.tomada.reset();
    EXPECT_EQ(EventosFinalizadaSemBaixa(id, dia, antiga).size(), 2u) << "as the release before wrote it";
    EXPECT_FALSE(LeFinalizacaoSemBaixa(EventosFinalizadaSemBaixa(id, dia, antiga), id)->conta);
}
