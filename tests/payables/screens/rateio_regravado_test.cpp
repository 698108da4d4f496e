// Saving again on the demo what the user saw: the expense-apportionment screen keeps the cost-centre
// split of a line that did not change and asks again for the split of one that did (also where its
// account has a default centre), leaving no line or split under no title; and an open instalment of
// the demo's duplicate of three instalments ("NF 4501") is saved again on the title screen.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "../engines/fixture_pagar.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_desp_rat.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "telas_pagar_abertas.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// Each line of title 2500001 with its split: "account|value|centre|centre's value".
V rateioTitulo()
{
    return linhas("PG_DESP_RAT R INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_EMP = R.CD_EMP AND L.CD_RAT_DESP = "
                  "R.CD_RAT_DESP LEFT JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO C ON C.CD_EMP = R.CD_EMP AND "
                  "C.CD_RAT_DESP = R.CD_RAT_DESP",
                  "R.CD_DESP_REC, R.VLR_DESP, C.CD_CENTRO_CTB, C.VLR_RAT_DESP",
                  "R.CD_DESP_REC, C.CD_CENTRO_CTB", "L.NR_DP = 2500001");
}

// Lines linked to nothing, and split rows of no line.
V orfaos()
{
    V r = linhas(
        "PG_DESP_RAT R", "R.CD_RAT_DESP", "R.CD_RAT_DESP",
        "NOT EXISTS (SELECT 1 FROM PG_DESP_RAT_PG_CRED L WHERE L.CD_EMP = R.CD_EMP AND L.CD_RAT_DESP = "
        "R.CD_RAT_DESP) AND NOT EXISTS (SELECT 1 FROM PG_DESP_RAT_BC_LANC B WHERE B.CD_EMP = R.CD_EMP "
        "AND B.CD_RAT_DESP = R.CD_RAT_DESP)");
    for (const auto& c : linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO C", "C.CD_RAT_DESP", "C.CD_RAT_DESP",
                                "NOT EXISTS (SELECT 1 FROM PG_DESP_RAT R WHERE R.CD_EMP = C.CD_EMP AND "
                                "R.CD_RAT_DESP = C.CD_RAT_DESP)"))
        r.push_back("centro " + c);
    return r;
}

PG_CENTRO_CUSTO_RAT* telaCentros()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<PG_CENTRO_CUSTO_RAT*>(w); c && c->isVisible()) return c;
    return nullptr;
}

class RateioRegravado : public ::testing::Test {
  protected:
    explicit RateioRegravado(const std::string& sql = "") : banco(sqlDemo() + sql) {}
    void TearDown() override { FechaTelasPagar(); }
    // "Rateio de despesas" on title 2500001, ready to be edited.
    void carrega(PG_DESP_RAT& tela)
    {
        tela.Form_Load();
        tela.Acao_momento();
        tela.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        tela.controle<QLineEdit>("TxtDUP")->setText("2500001");
        tela.controle<QLineEdit>("TxtAno")->setText("2025");
        tela.TxtAno_LostFocus();
        ASSERT_EQ(tela.mEstado, 2);
    }
    // The grid row of an account.
    static int linhaConta(PG_DESP_RAT& tela, long conta)
    {
        auto* g = tela.controle<GradeDados>("TDBGridDespesa");
        for (int r = 1; r <= g->array()->UpperBound(1); ++r)
            if (numeroTexto(g->celula(r, 0)) == conta) return r;
        return 0;
    }
    BancoTeste banco;
    UIRoteirizada ui;
};

// The rent's split as the demo has it, and the energy line split too (on the administration).
class RateioRegravadoEnergia : public RateioRegravado {
  protected:
    RateioRegravadoEnergia()
        : RateioRegravado("INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, "
                          "VLR_RAT_DESP, DT_CAD, CD_USU) VALUES (1, 11, 2, 360, '2025-03-03', 1);")
    {
    }
};
} // namespace

TEST_F(RateioRegravado, ASaveWithNothingChangedKeepsTheSplit)
{
    const V antes = rateioTitulo();
    ASSERT_EQ(antes, (V{"400|540|10|300", "400|540|11|240", "401|360|-|-"}));
    PG_DESP_RAT tela;
    carrega(tela);
    ui.respostasCaixa.push_back(vbYes);
    tela.Acao_momento();
    const V textos = ui.textos();
    ASSERT_GE(textos.size(), 2u);
    EXPECT_EQ(textos[1], "Registro gravado com sucesso!");
    for (const auto& t : textos)
        EXPECT_EQ(t.find("centro de custo"), std::string::npos) << t;
    EXPECT_EQ(rateioTitulo(), antes);
    EXPECT_EQ(orfaos(), V{});
    // Nothing is left to split: the screen clears and no split is asked for.
    EXPECT_EQ(telaCentros(), nullptr);
    EXPECT_EQ(tela.mEstado, 1);
}

// A changed line (the rent's value, or its month) loses its split, also the account's default centre,
// and the split screen opens on it with the reason; the energy line keeps its split.
TEST_F(RateioRegravadoEnergia, AChangedLineHasItsSplitAskedForAgain)
{
    PG_DESP_RAT tela;
    carrega(tela);
    auto* g = tela.controle<GradeDados>("TDBGridDespesa");
    const int aluguel = linhaConta(tela, 400);
    ASSERT_GT(aluguel, 0);
    // The rent down to 440,00 and a new line of 100,00 on account 402.
    ASSERT_TRUE(g->editaCelula(aluguel, 3, "440"));
    ASSERT_TRUE(g->editaCelula(3, 0, "402"));
    ASSERT_TRUE(g->editaCelula(3, 3, "100"));
    ASSERT_EQ(g->celula(aluguel, 2), "48,89");
    ASSERT_EQ(g->celula(3, 2), "11,11");
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
    ui.respostasCaixa.push_back(vbYes);
    tela.Acao_momento();
    EXPECT_EQ(ui.textos(), (V{"Deseja gravar a duplicata atual?", "Registro gravado com sucesso!",
                              "A despesa ALUGUEL teve o valor ou o mês alterado: o seu rateio de centro de "
                              "custo foi desfeito e deve ser feito novamente."}));
    EXPECT_EQ(rateioTitulo(), (V{"400|440|-|-", "401|360|11|360", "402|100|-|-"}));
    EXPECT_EQ(orfaos(), V{});
    PG_CENTRO_CUSTO_RAT* centros = telaCentros();
    ASSERT_NE(centros, nullptr);
    EXPECT_TRUE(centros->boolObrigaCentroCusto);
    auto* lista = centros->controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    EXPECT_EQ(lista->rowCount(), 2);
    EXPECT_EQ(CelulaFlex(lista, 1, 5), "440,00");
    // The title stays on the screen until its split is made.
    EXPECT_EQ(tela.mEstado, 2);
}

TEST_F(RateioRegravado, AChangedMonthIsAChangedLineToo)
{
    PG_DESP_RAT tela;
    carrega(tela);
    const int aluguel = linhaConta(tela, 400);
    ASSERT_TRUE(tela.controle<GradeDados>("TDBGridDespesa")->editaCelula(aluguel, 4, "02/2025"));
    ui.respostasCaixa.push_back(vbYes);
    tela.Acao_momento();
    ASSERT_EQ(ui.textos().size(), 3u);
    EXPECT_EQ(ui.textos()[2].rfind("A despesa ALUGUEL teve o valor ou o mês alterado", 0), 0u);
    EXPECT_EQ(rateioTitulo(), (V{"400|540|-|-", "401|360|-|-"}));
    EXPECT_NE(telaCentros(), nullptr);
}

// The issue date of instalment 003 moved to 10/04/2025 on "Rateio de despesas" moves the title's lines
// to April: the grid shows 04/2025 at once, and a save with nothing typed keeps them in April with the
// rent's split and says nothing of cost centres. With the rent's value changed after the move, its
// split is undone and asked for as before.
TEST_F(RateioRegravado, AfterTheIssueDateChangeTheLinesShowAndKeepTheNewMonth)
{
    const V antes = rateioTitulo();
    const struct {
        const char* data;
        bool aluguelAlterado;
        V textos;
        V rateio;
        const char* mes;
    } casos[] = {
        {"10/04/2025",
         false,
         {"Deseja gravar a duplicata atual?", "Registro gravado com sucesso!"},
         antes,
         "04/2025"},
        {"12/05/2025",
         true,
         {"Deseja gravar a duplicata atual?", "Registro gravado com sucesso!",
          "A despesa ALUGUEL teve o valor ou o mês alterado: o seu rateio de centro de custo foi desfeito e "
          "deve ser feito novamente."},
         {"400|500|-|-", "401|400|-|-"},
         "05/2025"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.data);
        PG_DESP_RAT tela;
        carrega(tela);
        auto* parcelas = tela.controle<QTableWidget>("MSHFlexGridParcelas");
        int linha = 0;
        for (int r = 1; r < parcelas->rowCount() && linha == 0; ++r)
            if (CelulaFlex(parcelas, r, 0) == "003") linha = r;
        ASSERT_GT(linha, 0);
        parcelas->setCurrentCell(linha, 0);
        ui.caixas.clear();
        ui.respostasMenu.push_back(1);
        ui.respostasEntrada.push_back(c.data);
        tela.MenuParcelas();
        EXPECT_EQ(ui.textos(), V{});
        const std::string dataSql = std::string(c.data);
        EXPECT_EQ(linhas("PG_DESP_RAT R INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_EMP = R.CD_EMP AND "
                         "L.CD_RAT_DESP = R.CD_RAT_DESP",
                         "R.MES_ANO_REF", "R.CD_DESP_REC", "L.NR_DP = 2500001"),
                  (V{dataSql, dataSql}));
        auto* g = tela.controle<GradeDados>("TDBGridDespesa");
        const int aluguel = linhaConta(tela, 400), energia = linhaConta(tela, 401);
        EXPECT_EQ(g->celula(aluguel, 4).toStdString(), c.mes);
        EXPECT_EQ(g->celula(energia, 4).toStdString(), c.mes);
        if (c.aluguelAlterado) {
            ASSERT_TRUE(g->editaCelula(aluguel, 3, "500"));
            ASSERT_TRUE(g->editaCelula(energia, 3, "400"));
        }
        ui.caixas.clear();
        ui.respostasCaixa.push_back(vbYes);
        tela.Acao_momento();
        EXPECT_EQ(ui.textos(), c.textos);
        EXPECT_EQ(rateioTitulo(), c.rateio);
        const std::string primeiro = "01/" + std::string(c.mes);
        EXPECT_EQ(linhas("PG_DESP_RAT R INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_EMP = R.CD_EMP AND "
                         "L.CD_RAT_DESP = R.CD_RAT_DESP",
                         "R.MES_ANO_REF", "R.CD_DESP_REC", "L.NR_DP = 2500001"),
                  (V{primeiro, primeiro}));
        EXPECT_EQ(orfaos(), V{});
        PG_CENTRO_CUSTO_RAT* centros = telaCentros();
        EXPECT_EQ(centros != nullptr, c.aluguelAlterado);
        delete centros;
    }
}

namespace {
// The demo with provisions open for editing.
class ParcelaAberta : public RateioRegravado {
  protected:
    ParcelaAberta()
        : RateioRegravado("UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = "
                          "'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO';")
    {
    }
    // The instalments of the duplicate as "instalment|status|value|due date".
    static V parcelas(const char* nrDp)
    {
        return linhas("PG_CRED", "PARC, STS_DP, VLR_DP, DT_VENCTO", "PARC", std::string("NR_DP = ") + nrDp);
    }
};
} // namespace

// Instalment 03 of "NF 4501" (open, 300,00) shows the duplicate's documents (900,00): its due date
// changed, it saves, and the documents, the expense lines with their split and the other instalments
// stay as stored. Documents typed to neither the instalment's value nor the duplicate's are refused,
// and so is a one-instalment title whose documents differ from its value.
TEST_F(ParcelaAberta, AnOpenInstalmentOfSeveralSavesAgain)
{
    PG_CRED tela;
    tela.Form_Load();
    tela.BuscaPgCred(3);
    ASSERT_EQ(tela.mEstado, 4);
    ASSERT_EQ(tela.controle<QLabel>("LBL_TOT_NF")->text(), "900,00");
    const V documentos = linhas("PG_CRED_NF", "NR_NF, VLR_NF, PARC", "NR_NF", "NR_DP = 2500001");
    const V rateio = rateioTitulo();
    const V outras = linhas("PG_CRED", "CD_PG_CRED, PARC, STS_DP, VLR_DP, DT_VENCTO, SLD_DP", "PARC",
                            "NR_DP = 2500001 AND PARC < 3");
    auto* notas = tela.controle<GradeDados>("TDBGridNotasFiscais");
    auto grava = [&] {
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes, vbYes}; // the save, and the title as a provision
        tela.Acao_momento();
    };

    // Documents typed down to 800,00: neither the instalment nor the duplicate.
    ASSERT_TRUE(notas->editaCelula(1, 2, "800"));
    grava();
    EXPECT_EQ(ui.textos().back(),
              "Valor da duplicata + Taxa(s) Diversa(s) não confere com o valor total dos documentos.");
    EXPECT_EQ(parcelas("2500001"), (V{"1|1|300|10/03/2025", "2|2|300|10/04/2025", "3|0|300|10/05/2025"}));

    ASSERT_TRUE(notas->editaCelula(1, 2, "900"));
    tela.controle<CaixaMascara>("MSK_DTVENCTO")->defineText("20/05/2025");
    grava();
    EXPECT_EQ(ui.textos().back(), "Registro gravado com sucesso.");
    EXPECT_EQ(parcelas("2500001"), (V{"1|1|300|10/03/2025", "2|2|300|10/04/2025", "3|0|300|20/05/2025"}));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF, VLR_NF, PARC", "NR_NF", "NR_DP = 2500001"), documentos);
    EXPECT_EQ(rateioTitulo(), rateio);
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, PARC, STS_DP, VLR_DP, DT_VENCTO, SLD_DP", "PARC",
                     "NR_DP = 2500001 AND PARC < 3"),
              outras);

    // Title 13 (2500010, one instalment, its document of 180,00) typed to 200,00: refused as before.
    tela.BuscaPgCred(13);
    ASSERT_EQ(tela.mEstado, 4);
    if (tela.mArrayDespesas.UpperBound(1) < 1) tela.mArrayDespesas.ReDim(1, 10, 1, 6);
    for (auto [c, v] : {std::pair{1, "0402"}, {2, "SERVICOS"}, {3, "100,00"}, {4, "180,00"}, {5, "03/2025"}})
        tela.mArrayDespesas.SetValue(1, c, v);
    tela.controle<QLineEdit>("Txt_Valor")->setText("200,00");
    grava();
    EXPECT_EQ(ui.textos().back(),
              "Valor da duplicata + Taxa(s) Diversa(s) não confere com o valor total dos documentos.");
    EXPECT_EQ(parcelas("2500010"), (V{"1|0|180|07/04/2025"}));
}

// "NF 4501" with instalment 2 cancelled: its documents total the whole duplicate (900,00) or, as the
// apportionment screen's correction leaves them, the instalments not cancelled (600,00, its lines
// apportioned to match). Either way instalment 03 saves with a new due date, and nothing else of the
// duplicate is written.
TEST_F(ParcelaAberta, AnOpenInstalmentSavesBesideACancelledOne)
{
    AbreConsulta("UPDATE PG_CRED SET STS_DP = 3 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = 2");
    const struct {
        const char* documentos;
        const char* ajuste;
        const char* vencimento;
    } casos[] = {
        {"900,00", "", "20/05/2025"},
        {"600,00",
         "UPDATE PG_CRED_NF SET VLR_NF = 600 WHERE CD_EMP = 1 AND NR_DP = 2500001; "
         "UPDATE PG_DESP_RAT SET VLR_DESP = 360 WHERE CD_EMP = 1 AND CD_RAT_DESP = 1; "
         "UPDATE PG_DESP_RAT SET VLR_DESP = 240 WHERE CD_EMP = 1 AND CD_RAT_DESP = 2; "
         "UPDATE PG_DESP_RAT_CTB_CENTRO_CUSTO SET VLR_RAT_DESP = VLR_RAT_DESP * 2 / 3 WHERE CD_EMP = 1 AND "
         "CD_RAT_DESP = 1",
         "25/05/2025"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documentos);
        if (*c.ajuste) AbreConsulta(c.ajuste);
        const long chave = std::stol(
            linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_EMP = 1 AND NR_DP = 2500001 AND PARC = 3")
                .at(0));
        PG_CRED tela;
        tela.Form_Load();
        tela.BuscaPgCred(chave);
        ASSERT_EQ(tela.mEstado, 4);
        ASSERT_EQ(tela.controle<QLabel>("LBL_TOT_NF")->text().toStdString(), c.documentos);
        const V documentos = linhas("PG_CRED_NF", "NR_NF, VLR_NF, PARC", "NR_NF", "NR_DP = 2500001");
        const V rateio = rateioTitulo();
        const V outras = linhas("PG_CRED", "CD_PG_CRED, PARC, STS_DP, VLR_DP, DT_VENCTO, SLD_DP", "PARC",
                                "NR_DP = 2500001 AND PARC < 3");
        tela.controle<CaixaMascara>("MSK_DTVENCTO")->defineText(c.vencimento);
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes, vbYes}; // the save, and the title as a provision
        tela.Acao_momento();
        EXPECT_EQ(ui.textos().back(), "Registro gravado com sucesso.");
        EXPECT_EQ(
            linhas("PG_CRED", "PARC, STS_DP, VLR_DP, DT_VENCTO", "PARC", "NR_DP = 2500001 AND PARC = 3"),
            (V{"3|0|300|" + std::string(c.vencimento)}));
        EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF, VLR_NF, PARC", "NR_NF", "NR_DP = 2500001"), documentos);
        EXPECT_EQ(rateioTitulo(), rateio);
        EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, PARC, STS_DP, VLR_DP, DT_VENCTO, SLD_DP", "PARC",
                         "NR_DP = 2500001 AND PARC < 3"),
                  outras);
    }
}
