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
