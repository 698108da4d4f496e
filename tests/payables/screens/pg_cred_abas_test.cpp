// The tabs of a shown title on the payable-title screen: payments with their fees, documents,
// withheld taxes and the income tax of the net value, cost centres, CNAB, tax payables, audit,
// approval batch and payment-order events; a failing loader; keys and the search.
#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "shell/registro_forms.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

// Title 1 (2400001-01, other charges 2,50) gets three payments, documents of both kinds, a withheld
// tax, expense lines split over cost centres, CNAB rows, a tax payable (title 5), audit rows, an
// approval batch and payment-order events; title 6 is the same number and instalment in 2023.
const char* kAbas = R"SQL(
INSERT OR IGNORE INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'USUARIO MASTER');
INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (2, 'APROVADORA DE PAGAMENTOS DA MATRIZ');
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP,
                     TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES
  (1, 1, 5, 2024, 2400050, 1, 10, 'IRRF NF 1', 7.5, 7.5, 1, 2, 7, 237, '2024-03-01', '2024-04-20', 1),
  (1, 1, 6, 2023, 2400001, 1, 10, 'OUTRO ANO', 10, 10, 0, 2, 7, 237, '2023-03-01', '2023-04-01', 1);
INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, VL_IMP,
                    VLR_DEVOLUCAO, HIST, CD_CNT) VALUES
  (1, 1, 1, 1, '2024-03-05', 100, 5, 3, 1.5, 0.5, 'PGTO F', 2),
  (1, 1, 1, 2, '2024-03-06', 10, 0, 0, 0, 0, 'DEVOLUÇÃO D', 2),
  (1, 1, 1, 3, '2024-03-07', 20, 0, 0, 0, 0, 'PGTO G', 2);
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
  (1, 1, 2400001, 2024, 77, '2024-03-01', 300, 1);
INSERT INTO PG_CRED_EST_NF_ENT (CD_EMP, CD_FILIAL, NR_DP, ANO, PARC, CD_NF) VALUES (1, 1, 2400001, 2024, 1, 500);
INSERT INTO PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP) VALUES
  (1, 1, 1, 1, 150.5, 1.5, 7.5);
INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP) VALUES (1, 1, 1, 5);
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES (1, 1, 2400001, 2024, 0);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF, DT_CAD) VALUES
  (1, 1, 1, 300, 100, 300, '2024-03-01', '2024-03-01 09:10:00');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES (1, 1, 2400001, 2024, 1);
INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, DS_CENTRO_CTB) VALUES (1, 40, 'LOJA');
INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP, DT_CAD, CD_USU) VALUES
  (1, 40, 1, 300, '2024-03-02 10:00:00', 1);
INSERT INTO PG_DEB_PAGFOR_LOTE (CD_EMP, CD_BC, NR_ARQUIVO, DT_CAD, DT_AGENDAMENTO, OPC_BLOQUEIO, TP_SERVICO,
                                CD_USU, SITUACAO, NM_ARQ_REM) VALUES
  (1, 237, 12, '2024-03-03', '2024-03-04', 'N', '20', 1, 'ENVIADO', 'PG0312.REM');
INSERT INTO PG_DEB_PAGFOR_CONTROLE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BC, NR_ARQUIVO) VALUES (1, 1, 1, 237, 12);
INSERT INTO PG_CRED_HIST (CD_EMP, CD_FILIAL, CD_PG_CRED, DT_HIST, HIST, NR_ARQUIVO, CD_OCORR, CD_USU) VALUES
  (1, 1, 1, '2024-03-05', 'CONFIRMADO', 12, 'BD', 1);
INSERT INTO PG_CRED_ALT_AUDIT (CD_EMP, CD_FILIAL, CD_PG_CRED, VLR_PRINCIPAL, DT_VENCTO, CD_USU, TP_MOV_REGISTRO,
                               DT_CAD) VALUES
  (1, 1, 1, 100, '2024-04-01', 1, 0, '2024-03-02 08:05:00'), (1, 1, 1, 90, '2024-04-01', 1, 7, '2024-03-03 09:00:00');
INSERT INTO PG_CRED_LIB_PGTO (CD_EMP, CD_LIB_PGTO, CD_USU, HR_LIB_PGTO, HIST_LIB_PGTO) VALUES
  (1, 3, 2, '2024-03-04 16:30:00', 'LIBERADO');
INSERT INTO PG_CRED_LIB_PGTO_PG_CRED (CD_EMP, CD_LIB_PGTO, CD_FILIAL, CD_PG_CRED) VALUES (1, 3, 1, 1);
INSERT INTO PG_CRED_OCORR_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_OCORR, DESCRICAO, CD_USU, DT_CAD) VALUES
  (1, 1, 1, 1, 'ORDEM CRIADA', 1, '2024-03-04 08:07:00'), (1, 1, 6, 1, 'DE OUTRO ANO', 1, '2023-03-04 08:00:00');
)SQL";

class AbasPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kAbas);
    }
    QTableWidget* flex(const char* nome) { return tela->controle<QTableWidget>(nome); }
    QString celula(const char* grade, int r, int c)
    {
        QTableWidgetItem* it = flex(grade)->item(r, c);
        return it ? it->text() : QString();
    }
    std::vector<std::string> linhaArray(const ArrayGrade& a, int r)
    {
        std::vector<std::string> l;
        for (int c = a.LowerBound(2); c <= a.UpperBound(2); ++c)
            l.push_back(a.Value(r, c).textoOu(""));
        return l;
    }
};

} // namespace

TEST_F(AbasPgCred, EveryTabOfTheShownTitle)
{
    carrega(2400001, 1);

    // Payments: the title's other charges (2,50) are the fee of the first payment and of a return
    // after it, 0 on a later payment; the total paid of 100 + 5 - 3 - 1,50 - 0,50.
    ASSERT_EQ(flex("MSHFlexGridPagamentos")->rowCount(), 4);
    EXPECT_EQ(celula("MSHFlexGridPagamentos", 1, 4), "2,50");
    EXPECT_EQ(celula("MSHFlexGridPagamentos", 1, 3), "97,50");
    EXPECT_EQ(celula("MSHFlexGridPagamentos", 2, 4), "2,50");
    EXPECT_EQ(celula("MSHFlexGridPagamentos", 3, 4), "0,00");
    EXPECT_EQ(celula("MSHFlexGridPagamentos", 1, 9), "100,00");
    EXPECT_EQ(rotulo("LBL_TOTAL_PAGAMENTO"), "130,00");

    // Documents: the instalment's stock-entry invoice only.
    EXPECT_EQ(linhaArray(tela->mArrayNotasFiscais, 1),
              (std::vector<std::string>{"001234", "01/03/2024", "150,50", "SIM", "500"}));
    EXPECT_TRUE(tela->mArrayNotasFiscais.Value(2, 1).textoOu("").empty());
    EXPECT_EQ(rotulo("LBL_TOT_NF"), "150,50");
    EXPECT_EQ(tela->PegaNumeroPrimeiraNotaFiscal(), "001234");

    // Withheld tax of the first instalment: shown, and taken off the net value once.
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1),
              (std::vector<std::string>{"0001", "IRRF", "150,50", "1,50", "7,50", "Não", "1,50"}));
    EXPECT_EQ(rotulo("LBL_TOT_IMP"), "7,50");
    EXPECT_EQ(texto("TxtImposto"), "7,50");
    EXPECT_EQ(texto("Txt_Vl_Liq"), "81,00"); // 100 + 2,50 + 1 - 5 - 10 - 7,50

    // Expense lines and their cost-centre split.
    EXPECT_EQ(
        linhaArray(tela->mArrayDespesas, 1),
        (std::vector<std::string>{"0300", "ALUGUEL", "100,00", "300,00", "03/2024", "01/03/2024 09:10"}));
    EXPECT_TRUE(tela->controle<QWidget>("CmdExcluirDespesas")->isEnabledTo(tela.get()));
    EXPECT_EQ(celula("MSHFlexGridCentroCusto", 1, 1), "000040");
    EXPECT_EQ(celula("MSHFlexGridCentroCusto", 1, 3), "300,00");
    EXPECT_EQ(rotulo("LBL_TOTAL_CENTRO_CUSTO"), "300,00");
    {
        // The cost-centre grid's heading and the alignment its rows take from it.
        auto* g = tela->controle<QTableWidget>("MSHFlexGridCentroCusto");
        const std::vector<std::pair<std::string, Qt::Alignment>> colunas = {
            {"Despesa", Qt::AlignCenter},
            {"Código", Qt::AlignCenter},
            {"Centro de custo", Qt::AlignLeft | Qt::AlignVCenter},
            {"Valor", Qt::AlignRight | Qt::AlignVCenter},
            {"Usuário", Qt::AlignLeft | Qt::AlignVCenter},
            {"Data cadastro", Qt::AlignCenter}};
        ASSERT_EQ(g->columnCount(), static_cast<int>(colunas.size()));
        for (int c = 0; c < g->columnCount(); ++c) {
            EXPECT_EQ(celula("MSHFlexGridCentroCusto", 0, c).toStdString(),
                      colunas[static_cast<size_t>(c)].first);
            EXPECT_EQ(g->item(1, c)->textAlignment(),
                      static_cast<int>(colunas[static_cast<size_t>(c)].second))
                << c;
        }
    }

    // CNAB remittance and occurrence.
    EXPECT_EQ(celula("MSHFlexGridCNAB", 1, 0), "000012");
    EXPECT_EQ(celula("MSHFlexGridCNAB", 1, 7), "PG0312.REM");
    EXPECT_EQ(celula("MSHFlexGridOcorrenciaCNAB", 1, 1), "CONFIRMADO");
    EXPECT_EQ(celula("MSHFlexGridOcorrenciaCNAB", 1, 2), "000012");

    // The tax payable generated for the title, with its status and the total.
    EXPECT_EQ(celula("MSHFlexGridDuplicataImposto", 1, 0), "2400050");
    EXPECT_EQ(celula("MSHFlexGridDuplicataImposto", 1, 6), "LIQUIDADA TOTALMENTE");
    EXPECT_EQ(celula("MSHFlexGridDuplicataImposto", 1, 7), "5");
    EXPECT_EQ(rotulo("LBL_TOT_DUP_IMP"), "7,50");

    // Audit kinds and the approval batch (user name cut to 20 characters).
    EXPECT_EQ(flex("MSHFRelaAlt")->rowCount(), 3);
    EXPECT_EQ(celula("MSHFRelaAlt", 1, 0), "100,00");
    EXPECT_EQ(celula("MSHFRelaAlt", 1, 11), "MANUAL");
    EXPECT_EQ(celula("MSHFRelaAlt", 2, 11), "ALTERAÇÃO DDA");
    EXPECT_EQ(celula("MSHFRelaAlt", 2, 9), "03/03/24 09:00");
    EXPECT_EQ(rotulo("LblLoteLiberacaoAlcada"),
              "Lote de alçada de pgto.: 00003 usuário.: 002 - APROVADORA DE "
              "PAGAME data/hora.: 04/03/24 16:30 Hist.: LIBERADO");

    // Payment-order events of this title only, not of the same number and instalment in 2023.
    ASSERT_EQ(tela->mArrayOcorrenciasStone.UpperBound(1), 1);
    const std::vector<std::string> ocorrencia = linhaArray(tela->mArrayOcorrenciasStone, 1);
    EXPECT_EQ(std::vector<std::string>(ocorrencia.begin(), ocorrencia.begin() + 3),
              (std::vector<std::string>{"04/03/2024", "08:07", "ORDEM CRIADA"}));
    EXPECT_EQ(ocorrencia[3], BuscaNomeUsuario(1));

    // The second instalment: typed documents of the duplicate, no tax of its own, no batch.
    carrega(2400001, 2);
    EXPECT_EQ(linhaArray(tela->mArrayNotasFiscais, 1),
              (std::vector<std::string>{"000077", "01/03/2024", "300,00", "NAO", "0"}));
    EXPECT_EQ(texto("TxtImposto"), "0,00");
    EXPECT_DOUBLE_EQ(tela->calculaIrrfRateado("2400001"), 0.0);
    EXPECT_EQ(rotulo("LblLoteLiberacaoAlcada"),
              "Duplicata não possui lote alçada de liberação para pagamento");
    EXPECT_EQ(flex("MSHFRelaAlt")->rowCount(), 2); // heading and the blank row
    EXPECT_EQ(tela->mArrayOcorrenciasStone.UpperBound(1), 0);
    tela->controle<QLineEdit>("TxtParc")->setText("1");
    EXPECT_DOUBLE_EQ(tela->calculaIrrfRateado("2400001"), 7.5);

    // A forecast keeps the approval label as it was.
    tela->controle<QLabel>("LblLoteLiberacaoAlcada")->setText("ANTES");
    carrega(992400001, 1);
    EXPECT_EQ(rotulo("LblLoteLiberacaoAlcada"), "ANTES");
}

TEST_F(AbasPgCred, ALinkedTaxAndThePartlySettledRepair)
{
    // A tax payable shows the tax it pays; a tax without an expense account warns and empties the code.
    AbreConsulta("UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 302 WHERE CD_CTR = 1");
    AbreConsulta(
        "INSERT INTO PG_CRED_IMPOSTO_VINCULADO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP) VALUES (1, 1, 5, 1)");
    carrega(2400050, 1);
    EXPECT_EQ(texto("TxtCdImposto"), "1");
    EXPECT_EQ(texto("TxtDsImposto"), "IRRF");
    AbreConsulta("UPDATE GLB_IMPOSTOS SET CD_DESP_REC = NULL WHERE CD_CTR = 1");
    carrega(2400050, 1);
    EXPECT_EQ(ui.caixas.back().texto,
              "Imposto não possui despesa relacionada para lançamento, configuração deve "
              "ser realizada no Ambrel Config.");
    EXPECT_EQ(texto("TxtCdImposto"), "");

    // Partly settled without payments: stored and shown as open, editable before the edit policy.
    AbreConsulta("UPDATE PG_CRED SET STS_DP = 2 WHERE CD_PG_CRED = 4");
    carrega(992400001, 1);
    EXPECT_EQ(rotulo("LBL_SIT"), "NÃO LIQUIDADA");
    EXPECT_EQ(AbreConsulta("SELECT STS_DP FROM PG_CRED WHERE CD_PG_CRED = 4")["STS_DP"].inteiro(), 0);
    // A settled one without payments is left alone.
    AbreConsulta("UPDATE PG_CRED SET STS_DP = 1 WHERE CD_PG_CRED = 4");
    carrega(992400001, 1);
    EXPECT_EQ(rotulo("LBL_SIT"), "LIQUIDADA TOTALMENTE");
    EXPECT_EQ(AbreConsulta("SELECT STS_DP FROM PG_CRED WHERE CD_PG_CRED = 4")["STS_DP"].inteiro(), 1);
}

TEST_F(AbasPgCred, AFailingTabLoaderLeavesTheTitleReadOnly)
{
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    AbreConsulta("DROP TABLE PG_CRED_HIST");
    ui.respostasErro.push_back(kRespostaCancelar);
    carrega(2400001, 1);
    EXPECT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(tela->mEstado, 5);
    EXPECT_FALSE(tela->controle<QWidget>("picFrame1")->isEnabled());
    EXPECT_FALSE(tela->controle<QWidget>("picFrame3")->isEnabled());
}

TEST_F(AbasPgCred, EnterMovesOnOutsideTheGridsAndTheSearchLoadsItsChoice)
{
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    tela->Acao_momento();
    QLineEdit* ano = tela->controle<QLineEdit>("TXT_ANO");
    ano->setFocus();
    ASSERT_TRUE(ano->hasFocus());
    QTest::keyClick(ano, Qt::Key_Return);
    EXPECT_FALSE(ano->hasFocus());
    auto* docs = tela->controle<GradeDados>("TDBGridNotasFiscais");
    docs->setFocus();
    ASSERT_TRUE(docs->hasFocus());
    QTest::keyClick(docs, Qt::Key_Return);
    EXPECT_TRUE(docs->hasFocus());

    // The search dialog hands back title 1 of branch 1.
    auto anterior = gExibePesquisa;
    gExibePesquisa = [](FRM_PESQUISA&) {
        gRetornoPesquisa = db::Valor(1LL);
        gRetornoPesquisa2 = db::Valor(1LL);
    };
    tela->Pesquisar();
    gExibePesquisa = anterior;
    EXPECT_EQ(tela->mCdPgCred, 1);
    EXPECT_EQ(texto("TxtDUP"), "2400001");
    EXPECT_EQ(texto("TXT_FILIAL"), "001");
}

// Duplicate number 2400001 is also a 2025 title's: each title shows the withheld tax of its own
// duplicate's first instalment, in "Imposto" and in the net value.
TEST_F(AbasPgCred, ADuplicateNumberOfAnotherYearShowsItsOwnWithheldTax)
{
    executaNativo(R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP,
                     TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES
  (1, 1, 7, 2025, 2400001, 1, 10, 'OUTRO ANO', 40, 40, 0, 2, 7, 237, '2025-03-01', '2025-04-01', 1);
INSERT INTO PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP) VALUES
  (1, 1, 7, 1, 40, 2.5, 1);
)SQL");
    const struct {
        long chave;
        const char *ano, *imposto, *liquido;
    } casos[] = {{1, "2024", "7,50", "81,00"}, {7, "2025", "1,00", "39,00"}, {6, "2023", "0,00", "10,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ano);
        tela->Limpar();
        tela->BuscaPgCred(c.chave);
        ASSERT_EQ(texto("TXT_ANO"), c.ano);
        EXPECT_EQ(texto("TxtImposto"), c.imposto);
        EXPECT_EQ(texto("Txt_Vl_Liq"), c.liquido);
    }
}
