// The payable-title screen's rules without a widget.
#include <gtest/gtest.h>

#include "payables/screens/pg_cred_regras.h"

using namespace ambrel;

namespace {
// Builds exact amounts from text, so 2.5 never passes through a binary float. The text takes a dot
// for the decimals and must parse, because the result is unwrapped without a check.
Decimal d(const char* t)
{
    return Decimal::deTexto(t).value();
}
} // namespace

TEST(PgCredRegras, StatusCaptionsAndModes)
{
    struct Caso {
        int sts;
        const char* legenda;
        bool libera;
        int modo;
    } casos[] = {{0, "NÃO LIQUIDADA", true, 4},
                 {1, "LIQUIDADA TOTALMENTE", false, 5},
                 {2, "LIQUIDADA PARCIALMENTE", true, 4},
                 {3, "CANCELADA", false, 5},
                 {5, "AGUARDANDO RETORNO DO BANCO", false, 5},
                 {6, "PAGAMENTO AGENDADO", false, 5},
                 {7, "REJEITADA PELO CNAB", false, 5},
                 {8, "ORDEM DE PAGAMENTO", true, 4}};
    // In each row mode 4 goes with liberaFrm true and mode 5 with false, so a new status has to
    // set both together.
    for (const auto& c : casos) {
        SituacaoTitulo s = SituacaoPorStatus(c.sts);
        EXPECT_TRUE(s.conhecida);
        EXPECT_EQ(s.legenda, c.legenda);
        EXPECT_EQ(s.liberaFrm, c.libera);
        EXPECT_EQ(s.modo, c.modo);
    }
    // Status 4 is the gap in the table above. Only conhecida is checked for it, so callers should
    // test that flag before using the caption or mode.
    EXPECT_FALSE(SituacaoPorStatus(4).conhecida);
}

TEST(PgCredRegras, EditPolicyByStatusSettingKindAndBlock)
{
    struct Caso {
        int sts;
        bool desbloqueia, previsao, bloqueada;
        int modo;
        // imposto is true only in the two rows where the setting is off and the title is a
        // provision. Those rows also show that status is ignored there: 0 and 1 both give mode 3.
        bool areas, imposto;
    } casos[] = {
        // setting off: a provision is read-only (3), a forecast editable (2) unless cancelled
        {0, false, false, false, 3, false, true},
        {1, false, false, false, 3, false, true},
        {0, false, true, false, 2, true, false},
        {3, false, true, false, 5, false, false},
        // setting on: by the caption; settled or cancelled stay 5 with their areas open, a cancelled
        // forecast with its areas closed
        {0, true, false, false, 4, true, false},
        {2, true, false, false, 4, true, false},
        {1, true, false, false, 5, true, false},
        {3, true, false, false, 5, true, false},
        {3, true, true, false, 5, false, false},
        {8, true, false, false, 4, true, false},
        // a blocked title stays in mode 5 with its areas closed
        {0, true, false, true, 5, false, false},
        {0, false, true, true, 5, false, false},
    };
    for (const auto& c : casos) {
        EntradaEdicao e;
        e.desbloqueiaEdicao = c.desbloqueia;
        // The two kind flags are opposites in this table, so each row is either a provision or a
        // forecast.
        e.provisao = !c.previsao;
        e.previsao = c.previsao;
        // The decision receives the caption, not the status number. A blocked title carries the
        // blocked caption in place of its status caption, so both inputs must agree.
        e.legenda = c.bloqueada ? kSitBloqueada : SituacaoPorStatus(c.sts).legenda;
        e.bloqueada = c.bloqueada;
        DecisaoEdicao r = DecideEdicao(e);
        SCOPED_TRACE(std::to_string(c.sts) + (c.desbloqueia ? " on" : " off") +
                     (c.previsao ? " forecast" : "") + (c.bloqueada ? " blocked" : ""));
        EXPECT_TRUE(r.altera);
        EXPECT_EQ(r.modo, c.modo);
        EXPECT_EQ(r.areasHabilitadas, c.areas);
        EXPECT_EQ(r.desabilitaImposto, c.imposto);
    }
    // Neither option: nothing changes.
    EntradaEdicao nada;
    // A mode is already set here; altera false tells the caller to keep it and ignore the rest of
    // the decision.
    nada.modoAtual = 4;
    EXPECT_FALSE(DecideEdicao(nada).altera);
    // A live payment order keeps its bar code; a finished, rejected or no order does not.
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        EntradaEdicao e;
        e.desbloqueiaEdicao = true;
        e.legenda = "ORDEM DE PAGAMENTO";
        // Only the order's status changes between passes, so it alone accounts for the differing
        // results.
        e.statusOrdem = s;
        EXPECT_EQ(DecideEdicao(e).desabilitaCodigoBarras, s == 1 || s == 2 || s == 5 || s == 8 || s == 9)
            << s;
    }
}

TEST(PgCredRegras, AmountsFeesAndLabels)
{
    // VLR_DESC 15 holding returns 5: discount shown 10, each subtracted once.
    const Decimal desconto = DescontoMostrado(Decimal(15), Decimal(5));
    EXPECT_EQ(desconto, Decimal(10));
    // 100 + 2.5 + 1 - 5 - 10 - 1.5 = 87: the second and third amounts add, the last three
    // subtract.
    EXPECT_EQ(ValorLiquido(Decimal(100), d("2.5"), Decimal(1), Decimal(5), desconto, d("1.5")), d("87"));
    // The 5 is offset exactly by 3 + 1.5 + 0.5, which brings the total back to the first amount.
    EXPECT_EQ(TotalPago(Decimal(100), Decimal(5), Decimal(3), d("1.5"), d("0.5")), Decimal(100));

    // Payments F, D ("DEVOLUÇÃO"), G with the title's fee 2,50; a first "DEVOLUÇÃO" has no fee.
    EXPECT_EQ(TaxasPagamentos({"PGTO F", "PGTO DEVOLUÇÃO D", "PGTO G"}, d("2.5")),
              (std::vector<Decimal>{d("2.5"), d("2.5"), Decimal(0)}));
    // The fee skipped on a leading return is not passed on to the payment after it.
    EXPECT_EQ(TaxasPagamentos({"DEVOLUÇÃO", "PGTO"}, d("2.5")),
              (std::vector<Decimal>{Decimal(0), Decimal(0)}));

    // An empty path gives no line at all, even when the title is reconciled.
    EXPECT_EQ(LinhaDda("", true), std::nullopt);
    EXPECT_EQ(LinhaDda("C:\\DDA\\a.txt", false).value_or(""),
              "DUP. NAO CONCILIADA PELO DDA\r\nC:\\DDA\\a.txt\r\n");
    const std::string longo = "C:\\DDA\\ARQUIVOS\\2024\\MARÇO\\RETORNO_0001.RET";
    // The path breaks after 30 characters, counting Ç as one, and the rest follows without a
    // closing line break. A short path leaves nothing for the second line, which is why the case
    // above ends in one.
    EXPECT_EQ(LinhaDda(longo, true).value_or(""),
              "DUP. CONCILIADA PELO DDA\r\nC:\\DDA\\ARQUIVOS\\2024\\MARÇO\\RET\r\nORNO_0001.RET");

    EXPECT_EQ(TipoMovimentoAuditoria(0), "MANUAL");
    EXPECT_EQ(TipoMovimentoAuditoria(1), "INCLUSÃO DDA");
    EXPECT_EQ(TipoMovimentoAuditoria(2), "ESTORNO DDA");
    EXPECT_EQ(TipoMovimentoAuditoria(7), "ALTERAÇÃO DDA");
    // The batch number is padded to five digits and the user code to three, the name is cut at 20
    // characters and the year shows two digits.
    EXPECT_EQ(
        RotuloLoteLiberacao(12, 1, "ADMINISTRADOR DO SISTEMA AMBREL", DataHora{2024, 3, 5, 14, 7}, "ok"),
        "Lote de alçada de pgto.: 00012 usuário.: 001 - ADMINISTRADOR DO SIS data/hora.: 05/03/24 14:07 "
        "Hist.: ok");

    struct Seta {
        int qt, parc;
        bool ant, prox;
    } setas[] = {{1, 1, false, false}, {3, 1, false, true}, {3, 2, true, true}, {3, 3, true, false}};
    // With three instalments, the first has only a next arrow, the second both and the third only
    // a previous one; a single instalment has neither.
    for (const auto& s : setas) {
        EXPECT_EQ(SetasDeParcela(s.qt, s.parc).anterior, s.ant);
        EXPECT_EQ(SetasDeParcela(s.qt, s.parc).proxima, s.prox);
    }
    EXPECT_EQ(AcaoDoModo(1), AcaoMomento::AbreInclusao);
    EXPECT_EQ(AcaoDoModo(2), AcaoMomento::Grava);
    EXPECT_EQ(AcaoDoModo(4), AcaoMomento::Grava);
    // Modes 3 and 5 are those the edit policy gives to titles that cannot be edited, so the action
    // must not save in them.
    for (int m : {0, 3, 5})
        EXPECT_EQ(AcaoDoModo(m), AcaoMomento::VoltaLimpo);
}
