// The settlement query and reversal screen offscreen: showing a title with its settlements, the
// refusals in their order, the reversal in one transaction, and the branch a title was read with.
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "../engines/fixture_pagar.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_telas_apoio.h"
#include "shell/pesquisa.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

const char* kTitulos = R"SQL(
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 1, 1), (1, 2, 1);
INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'MASTER');
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT, STS_FORN) VALUES (1, 10, 'FORNECEDOR DEZ', 'DEZ', 0);
INSERT INTO GLB_DOC (CD_EMP, CD_DOC, TP_DOC, DS_DOC) VALUES (1, 1, 1, 'DINHEIRO'), (1, 6, 6, 'CHEQUE EMPRESA');
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESP_OUTR,
                     SLD_DP, STS_DP, DT_EMIS, DT_VENCTO, NR_BOLETA) VALUES
  (1, 1, 10, 2400001, 2024, 1, 10, 'NF 55', 100, 0, 70, 2, '2024-03-01', '2024-04-01', NULL),
  (1, 1, 11, 2400002, 2024, 1, 10, 'NF 56', 50, 0, 50, 0, '2024-03-01', '2024-04-01', '123'),
  (1, 1, 12, 2400003, 2024, 1, 10, 'NF 57', 50, 0, 50, 3, '2024-03-01', '2024-04-01', NULL),
  (1, 2, 10, 2400009, 2024, 1, 10, 'NF 99', 80, 0, 80, 0, '2024-03-01', '2024-04-01', NULL);
INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, VL_IMP,
                    VLR_DEVOLUCAO, CD_USU, CD_DOC) VALUES (1, 1, 10, 1, '2024-03-05', 30, 0, 0, 0, 0, 1, 1);
INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES (1, 70, 30, '2024-03-05');
INSERT INTO PG_DEB_BC_LANC (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, CD_BC_LANC) VALUES (1, 1, 10, 1, 70);
)SQL";

// What a second settlement of 20,00 (interest 1, discount 2) writes.
const char* kSegundaBaixa = R"SQL(
INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, VL_IMP,
                    VLR_DEVOLUCAO, CD_USU, CD_DOC) VALUES (1, 1, 10, 2, '2024-03-10', 20, 1, 2, 0, 0, 1, 1);
INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES (1, 71, 19, '2024-03-10');
INSERT INTO PG_DEB_BC_LANC (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, CD_BC_LANC) VALUES (1, 1, 10, 2, 71);
INSERT INTO PG_DEB_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, CD_IMP) VALUES (1, 1, 10, 2, 1);
UPDATE PG_CRED SET SLD_DP = 50 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = 10;
)SQL";

V estado()
{
    V r = estadoTabelas();
    for (const char* t : {"PG_DEB", "PG_DEB_BC_LANC", "BC_LANC", "PG_DEB_IMPOSTO"})
        for (const auto& l : linhas(t, "*", "1"))
            r.push_back(std::string(t) + " " + l);
    return r;
}

class TelaPgDeb : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        executaNativo(kTitulos);
        tela = std::make_unique<PG_DEB>();
        tela->Form_Load();
    }
    void TearDown() override { tela.reset(); }
    QString texto(const char* n) { return tela->controle<QLineEdit>(n)->text(); }
    QString rotulo(const char* n) { return tela->controle<QLabel>(n)->text(); }
    QTableWidget* grade() { return tela->controle<QTableWidget>("MSHFlexGridRelacaoMovimento"); }
    void mostra(long cd)
    {
        tela->controle<QLineEdit>("TXT_FILIAL")->setText("1");
        tela->TXT_FILIAL_LostFocus();
        tela->BuscaDadosDuplicata(cd);
    }
    std::unique_ptr<PG_DEB> tela;
};
} // namespace

TEST_F(TelaPgDeb, ShowsTheTitleWithItsSettlementsAndMode)
{
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(texto("TXT_FILIAL"), "001");
    EXPECT_EQ(texto("TXT_ANO"), "2024");
    executaNativo(kSegundaBaixa);
    mostra(10);
    EXPECT_EQ(tela->Cd_dp, 10);
    EXPECT_EQ(tela->mEstado, 3); // partly settled: its last settlement may be cancelled
    EXPECT_EQ(texto("TxtDUP"), "2400001");
    EXPECT_EQ(texto("TxtParc"), "01");
    EXPECT_EQ(texto("TxtNm_Forn"), "DEZ");
    EXPECT_EQ(rotulo("LBL_Nr_Banco"), "Não Informado");
    EXPECT_EQ(rotulo("Lbl_Saldo"), "50,00");
    EXPECT_EQ(rotulo("LBL_HIST"), "Duplicata liquidada parcialmente.");
    ASSERT_EQ(grade()->rowCount(), 3);
    EXPECT_EQ(CelulaFlex(grade(), 1, 0), "01");
    EXPECT_EQ(CelulaFlex(grade(), 2, 1), "10/03/2024");
    EXPECT_EQ(CelulaFlex(grade(), 2, 2), "19,00"); // 20 + 1 - 2
    EXPECT_EQ(CelulaFlex(grade(), 2, 3), "MASTER");

    // An open title without settlements: one blank row, mode 5; a blocked one says so in red.
    AbreConsulta(
        "INSERT INTO PG_CRED_BLQ (CD_EMP, CD_FILIAL, CD_PG_CRED, DT_CAD) VALUES (1, 1, 11, '2024-03-02')");
    mostra(11);
    EXPECT_EQ(tela->mEstado, 5);
    EXPECT_EQ(grade()->rowCount(), 2);
    EXPECT_EQ(rotulo("LBL_Nr_Banco"), "123");
    EXPECT_EQ(rotulo("LBL_HIST"), "Duplicata bloqueada");

    // A cancelled title is never found, by key or by number and instalment.
    mostra(12);
    EXPECT_EQ(ui.caixas.back().texto, "Duplicata ou parcela não encontrada!");
    EXPECT_EQ(tela->mEstado, 1);
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    tela->controle<QLineEdit>("TxtDUP")->setText("2400003");
    tela->TxtDUP_LostFocus();
    EXPECT_EQ(ui.caixas.back().texto, "Duplicata ou parcela não encontrada!");
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    tela->controle<QLineEdit>("TxtDUP")->setText("2400002");
    tela->TxtDUP_LostFocus();
    EXPECT_EQ(tela->Cd_dp, 11);
    EXPECT_EQ(texto("TXT_ANO"), "2024");
}

TEST_F(TelaPgDeb, RefusalsComeInTheirOrderThenTheLastSettlementIsReversed)
{
    const V antes = estado();
    executaNativo(kSegundaBaixa);
    // Every refusal holds at once; each is lifted after it was shown, so the next one shows.
    executaNativo(R"SQL(
INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, '2024-03-31', 'N');
UPDATE PG_DEB SET CD_DOC = 6 WHERE CD_DP_LANC = 2;
INSERT INTO BC_LANC_CNAB_LOTE (CD_EMP, CD_LOTE, STS_LOTE) VALUES (1, 7, 1);
INSERT INTO BC_LANC_CNAB_LOTE_BC_LANC (CD_EMP, CD_LOTE, CD_BC_LANC) VALUES (1, 7, 70);
INSERT INTO PG_DEB_LOTE_PG_DEB (CD_EMP, CD_PG_DEB_LOTE, CD_FILIAL, CD_PG_CRED, CD_DP_LANC) VALUES (1, 16, 1, 10, 2);
INSERT INTO CG_FND_VERBA_EST_NF_ENT_PG_DEB (CD_EMP, CD_FND_VERBA, CD_FILIAL, CD_PG_CRED, CD_DP_LANC)
  VALUES (1, 3, 1, 10, 2);
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, CD_STATUS, SITUACAO)
  VALUES (1, 1, 10, 1, 8, 0);
)SQL");
    mostra(10);
    const V comBaixa = estado();
    struct Caso {
        std::string mensagem;
        std::function<void()> levanta;
    };
    const std::vector<Caso> casos = {
        {"Usuário não autorizado!", [] { gCodUsuario = 1; }},
        {"Duplicata não possui baixa!", [&] { mostra(10); }},
        {"Esta data está bloqueada pela contabilidade\r\nFilial.: 001\r\nNão é possível gerar/alterar "
         "movimentos "
         "para esta data",
         [] { AbreConsulta("DELETE FROM CTB_CONTROLE_EXPORTACAO"); }},
        {"Cancelamento desta baixa so poderá ser efetuada pelo, \r\nLançamento de baixas cheques empresa.",
         [] { AbreConsulta("UPDATE PG_DEB SET CD_DOC = 1"); }},
        {"Exclusão de baixa não permitida!\r\nDuplicata com vínculo DOC/TED Lote nº..: 000007",
         [] { AbreConsulta("UPDATE BC_LANC_CNAB_LOTE SET STS_LOTE = 2"); }},
        {"Cancelamento desta baixa so poderá ser efetuada pelo\r\nlançamento de lote de pagamento.\r\nBaixa "
         "efetuada pelo lote nº..: 000016",
         [] { AbreConsulta("DELETE FROM PG_DEB_LOTE_PG_DEB"); }},
        {"Cancelamento desta baixa so poderá ser efetuada pelo \r\nlançamento de baixa de contrato de verba "
         "nr.: "
         "000003",
         [] { AbreConsulta("DELETE FROM CG_FND_VERBA_EST_NF_ENT_PG_DEB"); }},
        {"Exclusão de baixa não permitida!\r\nBaixa efetivada através da Conta Digital, não será possível "
         "exclui-la",
         [] { AbreConsulta("DELETE FROM PG_CRED_ORDEM_PGTO_STONE"); }},
    };
    gCodUsuario = 2;
    for (const Caso& c : casos) {
        if (c.mensagem == "Duplicata não possui baixa!") grade()->item(2, 0)->setText("");
        ui.respostasCaixa.push_back(vbYes);
        tela->Excluir();
        EXPECT_EQ(ui.caixas.back().texto, c.mensagem);
        EXPECT_EQ(tela->Cd_dp, 10) << c.mensagem;
        c.levanta();
    }
    AbreConsulta("UPDATE PG_DEB SET CD_DOC = 1");
    EXPECT_EQ(estado().size(), comBaixa.size());

    // A failure inside the engine leaves everything as it was.
    executaNativo("CREATE TRIGGER falha BEFORE UPDATE ON PG_CRED BEGIN SELECT RAISE(ABORT, 'falha'); END;");
    const V antesFalha = estado();
    ui.respostasCaixa.push_back(vbYes);
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->Excluir();
    EXPECT_EQ(estado(), antesFalha);
    EXPECT_EQ(tela->Cd_dp, 10);
    executaNativo("DROP TRIGGER falha;");

    // No: nothing. Yes: settlement 2 goes whatever row is current, and the screen is cleared.
    ui.respostasCaixa.push_back(vbNo);
    tela->Excluir();
    grade()->setCurrentCell(1, 0);
    ui.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    AbreConsulta("DELETE FROM BC_LANC_CNAB_LOTE");
    AbreConsulta("DELETE FROM BC_LANC_CNAB_LOTE_BC_LANC");
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(tela->Cd_dp, 0);
    EXPECT_EQ(grade()->rowCount(), 2);

    // Again on the cleared screen: nothing to reverse.
    ui.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(ui.caixas.back().texto, "Duplicata não possui baixa!");
}

TEST_F(TelaPgDeb, ABranchTypedAfterShowingDoesNotChangeTheTitleReversed)
{
    mostra(10);
    // Its own branch typed again keeps the title.
    tela->controle<QLineEdit>("TXT_FILIAL")->setText("1");
    tela->TXT_FILIAL_LostFocus();
    EXPECT_EQ(tela->Cd_dp, 10);
    // Branch 2 also has a title 10; typing it clears the title shown, and the reversal reaches neither.
    tela->controle<QLineEdit>("TXT_FILIAL")->setText("2");
    tela->TXT_FILIAL_LostFocus();
    EXPECT_EQ(tela->Cd_dp, 0);
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(texto("TXT_FILIAL"), "002");
    EXPECT_EQ(texto("Txt_Titulo"), "");
    EXPECT_EQ(grade()->rowCount(), 2);
    ui.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(ui.caixas.back().texto, "Duplicata não possui baixa!");
    EXPECT_EQ(linhas("PG_DEB", "CD_FILIAL, CD_PG_CRED", "1"), V{"1|10"});
    EXPECT_EQ(linhas("PG_CRED", "CD_FILIAL, SLD_DP, STS_DP", "CD_FILIAL", "CD_PG_CRED = 10"),
              (V{"1|70|2", "2|80|0"}));
}

// Branch 2's title 881 (of 2025) reached over branch 1's header, however it is reached: the header
// shows the title's branch, its name and the title's year.
TEST_F(TelaPgDeb, ATitleOfAnotherBranchShowsItsOwnBranchAndYear)
{
    executaNativo(R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESP_OUTR,
                     SLD_DP, STS_DP, DT_EMIS, DT_VENCTO) VALUES
  (1, 2, 30, 2500881, 2025, 1, 10, '881', 120, 0, 120, 0, '2025-03-10', '2025-04-10');
UPDATE PRC_FILIAL SET NM_FANT = CASE CD_FILIAL WHEN 1 THEN 'Ambrel Asa Sul' ELSE 'Ambrel Taguatinga' END;
)SQL");
    tela->Limpar();
    const QString matriz = rotulo("LBL_FILIAL");
    ASSERT_EQ(matriz, "Ambrel Asa Sul");
    struct Caso {
        const char* nome;
        std::function<void()> localiza;
    };
    const Caso casos[] = {
        {"search",
         [&] {
             gExibePesquisa = [](FRM_PESQUISA&) {
                 gRetornoPesquisa = db::Valor(30LL);
                 gRetornoPesquisa2 = db::Valor(2LL);
             };
             tela->Pesquisar();
             gExibePesquisa = [](FRM_PESQUISA&) {};
         }},
        {"key, from the payable-title screen",
         [&] {
             tela->controle<QLineEdit>("TXT_FILIAL")->setText("002");
             tela->TXT_FILIAL_LostFocus();
             tela->BuscaDadosDuplicata(30);
         }},
        {"title id",
         [&] {
             tela->controle<QLineEdit>("TXT_FILIAL")->setText("2");
             tela->Acao_momento();
             tela->controle<QLineEdit>("TxtCd_Forn")->setText("10");
             tela->Txt_Titulo_GotFocus();
             tela->controle<QLineEdit>("Txt_Titulo")->setText("881");
             tela->Txt_Titulo_LostFocus();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->Limpar();
        ASSERT_EQ(texto("TXT_ANO"), "2024");
        ASSERT_EQ(rotulo("LBL_FILIAL"), matriz);
        c.localiza();
        EXPECT_EQ(tela->Cd_dp, 30);
        EXPECT_EQ(tela->filialTitulo(), 2);
        EXPECT_EQ(texto("Txt_Titulo"), "881");
        EXPECT_EQ(texto("TXT_FILIAL"), "002");
        EXPECT_EQ(rotulo("LBL_FILIAL"), "Ambrel Taguatinga");
        EXPECT_EQ(texto("TXT_ANO"), "2025");
        EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.back().texto;
    }
    // Another branch typed over it: the title goes, the typed branch and its name stay.
    tela->controle<QLineEdit>("TXT_FILIAL")->setText("1");
    tela->TXT_FILIAL_LostFocus();
    EXPECT_EQ(tela->Cd_dp, 0);
    EXPECT_EQ(texto("TXT_FILIAL"), "001");
    EXPECT_EQ(rotulo("LBL_FILIAL"), matriz);
    EXPECT_EQ(texto("Txt_Titulo"), "");
}

// The settlement's bank posting lies under the bank-reconciliation lock: a warning naming the lock and
// the date, shown once the transaction has ended, nothing written, no error dialog, the title kept.
TEST_F(TelaPgDeb, TheReconciliationLockRefusesWithAWarningNamingTheDate)
{
    executaNativo(kSegundaBaixa);
    executaNativo("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-03-31');");
    mostra(10);
    const V antes = estado();
    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(estado(), antes);
    EXPECT_TRUE(uiA.erros.empty());
    ASSERT_EQ(uiA.caixas.size(), 2u);
    EXPECT_EQ(uiA.caixas[1].texto, "Esta data está bloqueada pela conciliação bancária\r\nData.: "
                                   "10/03/2024\r\nNão é possível gerar/alterar movimentos para esta data");
    EXPECT_EQ(uiA.caixas[1].icone, Icone::Exclamacao);
    EXPECT_EQ(uiA.profundidades, (std::vector<int>{0, 0}));
    EXPECT_EQ(tela->Cd_dp, 10);

    // Lifted, the same reversal goes through.
    AbreConsulta("DELETE FROM BC_LANC_DT_CONC_BLQ");
    uiA.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(uiA.caixas.size(), 3u);
    EXPECT_EQ(linhas("PG_DEB", "CD_DP_LANC", "CD_DP_LANC"), V{"1"});
}

// Two workstations: the reversal takes back only the settlement the screen showed while it is still
// stored as shown and is still the title's last. Anything else is refused after the transaction was
// rolled back ("O título foi alterado..." then "Transação não efetuada."), with no row changed and the
// title still on the screen; no box opens while the transaction is held.
namespace {
struct MudancaBaixa {
    const char* nome;
    std::vector<std::string> outra; // what the other workstation did after the screen showed the title
};
} // namespace

class PgDebDuasEstacoes : public TelaPgDeb, public ::testing::WithParamInterface<MudancaBaixa> {};

TEST_P(PgDebDuasEstacoes, ARefusedReversalChangesNoRow)
{
    executaNativo(kSegundaBaixa);
    mostra(10);
    OutraEstacao(banco.arquivo()).executa(GetParam().outra);
    const V depois = linhasPagarBanco();
    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(linhasPagarBanco(), depois);
    ASSERT_EQ(uiA.caixas.size(), 3u);
    EXPECT_EQ(uiA.caixas[1].texto, kTituloAlterado);
    EXPECT_EQ(uiA.caixas[2].texto, "Transação não efetuada.");
    EXPECT_EQ(uiA.profundidades, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(tela->Cd_dp, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PgDebDuasEstacoes,
    ::testing::Values(
        // Settlement 2 (20,00) reversed there, and the title settled again: the new 70,00 payment takes
        // the number 2 again.
        MudancaBaixa{"estornada_e_paga_de_novo_com_o_mesmo_numero",
                     {"DELETE FROM PG_DEB_BC_LANC WHERE CD_DP_LANC = 2", "DELETE FROM BC_LANC WHERE CD_BC_LANC = 71",
                      "DELETE FROM PG_DEB_IMPOSTO WHERE CD_DP_LANC = 2", "DELETE FROM PG_DEB WHERE CD_DP_LANC = 2",
                      "INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, "
                      "VL_DESC, VL_IMP, VLR_DEVOLUCAO, CD_USU, CD_DOC) VALUES (1, 1, 10, 2, '2024-03-12', 70, 0, 0, "
                      "0, 0, 1, 1)",
                      "INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES (1, 72, 70, '2024-03-12')",
                      "INSERT INTO PG_DEB_BC_LANC (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, CD_BC_LANC) VALUES (1, "
                      "1, 10, 2, 72)",
                      "UPDATE PG_CRED SET SLD_DP = 0, STS_DP = 1 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 10"}},
        MudancaBaixa{"outra_baixa_depois",
                     {"INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, "
                      "VL_DESC, VL_IMP, VLR_DEVOLUCAO, CD_USU, CD_DOC) VALUES (1, 1, 10, 3, '2024-03-12', 10, 0, 0, "
                      "0, 0, 1, 1)",
                      "UPDATE PG_CRED SET SLD_DP = 40 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 10"}},
        MudancaBaixa{"juros_alterados", {"UPDATE PG_DEB SET VL_JUR = 1.5 WHERE CD_DP_LANC = 2"}},
        MudancaBaixa{"valor_alterado", {"UPDATE PG_DEB SET VL_PGTO = 20.01 WHERE CD_DP_LANC = 2"}},
        MudancaBaixa{"hora_do_pagamento", {"UPDATE PG_DEB SET DT_PAG = '2024-03-10 08:00:00' WHERE CD_DP_LANC = 2"}},
        MudancaBaixa{"conta_alterada", {"UPDATE PG_DEB SET CD_CNT = 9 WHERE CD_DP_LANC = 2"}},
        MudancaBaixa{"devolucao_preenchida", {"UPDATE PG_DEB SET VLR_DEVOLUCAO = NULL WHERE CD_DP_LANC = 2"}},
        MudancaBaixa{"titulo_removido", {"DELETE FROM PG_CRED WHERE CD_FILIAL = 1 AND CD_PG_CRED = 10"}}),
    [](const ::testing::TestParamInfo<MudancaBaixa>& i) { return std::string(i.param.nome); });

// A change elsewhere that is not the settlement shown (another title's balance, a column of the
// settlement that the grid does not read) leaves the reversal to go through: it takes back settlement
// 2 only and gives the title its rows from before it; the other workstation's change stays.
TEST_F(TelaPgDeb, AReversalBesideAnotherWorkstationsWriteTakesBackOnlyItsSettlement)
{
    const V antes = linhasPagarBanco();
    executaNativo(kSegundaBaixa);
    mostra(10);
    OutraEstacao(banco.arquivo())
        .executa({"UPDATE PG_CRED SET SLD_DP = 45, STS_DP = 2 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 11",
                  "UPDATE PG_DEB SET HIST = 'CONFERIDO' WHERE CD_DP_LANC = 2"});
    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(tela->Cd_dp, 0) << "reversed and cleared";
    EXPECT_EQ(uiA.caixas.size(), 1u);
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_FILIAL = 1 AND CD_PG_CRED IN (10, 11)"),
              (V{"70|2", "45|2"}));
    AbreConsulta("UPDATE PG_CRED SET SLD_DP = 50, STS_DP = 0 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 11");
    EXPECT_EQ(linhasPagarBanco(), antes);
}
