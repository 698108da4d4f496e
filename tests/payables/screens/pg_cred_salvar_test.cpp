// Saving, cancelling and the payments popup of the payable-title screen, on the screen's fixture; what
// a save keeps whole (the bank slip's digits, a history the company has, a net value not below 0).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred_gravacao.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

const char* kContas = R"SQL(
UPDATE GLB_DESP_REC SET TP_DESP_REC = 0, TP = 1, RATEIO_CENTRO_CUSTO = 0;
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_RATEIO_CENTRO_CUSTO', '1');
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES
  (1, 1, 2400001, 2024, 0), (1, 1, 992400001, 2024, 5);
)SQL";

class SalvarPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kContas);
    }
    void TearDown() override
    {
        TelaPgCred::TearDown();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_CENTRO_CUSTO_RAT*>(w) || qobject_cast<PG_DEB*>(w)) delete w;
    }
    // A new title of supplier 10 for 300,00 with one document (its identifier) and one expense line.
    void digitaTitulo(const char* titulo = "900")
    {
        tela->Acao_momento();
        ASSERT_EQ(tela->mEstado, 2);
        poe("TxtCd_Forn", "00010");
        poe("Txt_Titulo", titulo);
        tela->controle<CaixaMascara>("MSK_DTEMISSAO")->defineText("10/03/2024");
        tela->controle<CaixaMascara>("MSK_DTVENCTO")->defineText("10/04/2024");
        poe("TXT_CD_HIST", "007");
        tela->controle<DataCombo>("Cbo_Banc")->defineBoundText(db::Valor(237LL));
        poe("Txt_Valor", "300,00");
        tela->ValorSaiu("Txt_Valor");
        despesa(1, "0300", "300,00");
    }
    void despesa(int linha, const char* conta, const char* valor)
    {
        if (tela->mArrayDespesas.UpperBound(1) < linha) tela->mArrayDespesas.ReDim(1, 10, 1, 6);
        tela->mArrayDespesas.SetValue(linha, 1, conta);
        tela->mArrayDespesas.SetValue(linha, 2, "CONTA");
        tela->mArrayDespesas.SetValue(linha, 3, "100,00");
        tela->mArrayDespesas.SetValue(linha, 4, valor);
        tela->mArrayDespesas.SetValue(linha, 5, "03/2024");
    }
    // Yes to the save, and to the provision question when the title is a provision.
    void grava(bool provisao = true)
    {
        ui.respostasCaixa.push_back(vbYes);
        if (provisao) ui.respostasCaixa.push_back(vbYes);
        tela->Acao_momento();
    }
};

} // namespace

TEST_F(SalvarPgCred, ANewTitleWithItsDocumentAndExpenseLine)
{
    AbreConsulta("UPDATE GLB_DESP_REC SET RATEIO_CENTRO_CUSTO = 1 WHERE CD_DESP_REC = 300");
    digitaTitulo();
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, ANO, PARC, CD_FORN, NR_TIT, VLR_DP, STS_DP, TP_DP, CD_BC",
                     "CD_PG_CRED", "CD_PG_CRED > 4"),
              (V{"5|2024|1|10|900|300|0|2|237"}));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF, VLR_NF", "NR_NF"), (V{"900|300"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_RAT_DESP, CD_DESP_REC, VLR_DESP", "CD_RAT_DESP"), (V{"1|300|300"}));
    // Account 300 is apportioned over cost centres: that screen opens on the line just written, and
    // keeps the title screen disabled while it is open.
    PG_CENTRO_CUSTO_RAT* centros = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<PG_CENTRO_CUSTO_RAT*>(w)) centros = c;
    ASSERT_NE(centros, nullptr);
    EXPECT_TRUE(centros->isVisible());
    EXPECT_TRUE(centros->boolObrigaCentroCusto);
    EXPECT_FALSE(tela->isEnabled());
    delete centros;
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(texto("Txt_Titulo"), "");
}

TEST_F(SalvarPgCred, ReSavesReplaceOrKeepTheDependants)
{
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    digitaTitulo();
    grava();
    const std::string nrDp = linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = 5").at(0);

    // One instalment: the title is written again under a new key with its dependants.
    carrega(std::stoi(nrDp), 1);
    ASSERT_EQ(tela->mEstado, 4);
    poe("Txt_Vl_Juros", "1,00");
    grava();
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, NR_DP, VLR_JUROS", "CD_PG_CRED", "CD_PG_CRED > 4"),
              (V{"5|" + nrDp + "|1"})); // deleted and written again
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF", "NR_NF"), (V{"900"}));
    // The old line goes with its link: its key is drawn again for the line written.
    EXPECT_EQ(linhas("PG_DESP_RAT_PG_CRED", "CD_RAT_DESP", "CD_RAT_DESP"), (V{"1"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_RAT_DESP", "CD_RAT_DESP"), (V{"1"}));

    // Three instalments: the duplicate's documents and expense links stay as they were.
    AbreConsulta(
        "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
        "(1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1)");
    AbreConsulta("INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES "
                 "(1, 1, 2400001, 2024, 9)");
    carrega(2400001, 1);
    ASSERT_EQ(tela->mEstado, 4);
    despesa(1, "0301", "100,00");
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "PARC, STS_DP", "PARC", "NR_DP = 2400001"), (V{"1|0", "2|1", "3|0"}));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF", "NR_NF", "NR_DP = 2400001"), (V{"77"}));
    EXPECT_EQ(linhas("PG_DESP_RAT_PG_CRED", "CD_RAT_DESP", "CD_RAT_DESP", "NR_DP = 2400001"), (V{"9"}));
}

// A one-instalment title saved again with nothing changed: its line comes back under a new key with
// the split the user made, and nothing of the old line stays. Saved with the line's value changed, the
// line takes no split, not even the account's default centre, and the split is asked for again.
TEST_F(SalvarPgCred, AReSaveKeepsTheSplitOfAnUnchangedLine)
{
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    digitaTitulo();
    grava();
    const int nrDp = std::stoi(linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = 5").at(0));
    // Written with the account's default centre; then split by the user over two centres.
    ASSERT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, VLR_RAT_DESP", "CD_CENTRO_CTB"),
              V{"40|300"});
    executaNativo(
        "UPDATE GLB_DESP_REC SET RATEIO_CENTRO_CUSTO = 1 WHERE CD_DESP_REC = 300;"
        "UPDATE PG_DESP_RAT_CTB_CENTRO_CUSTO SET VLR_RAT_DESP = 200;"
        "INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP, "
        "DT_CAD, CD_USU) SELECT CD_EMP, 41, CD_RAT_DESP, 100, DT_CAD, CD_USU FROM "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO;");
    // The title's lines with their split, and every line and split row stored.
    auto rateio = [] {
        V r = linhas(
            "PG_DESP_RAT R INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_EMP = R.CD_EMP AND L.CD_RAT_DESP = "
            "R.CD_RAT_DESP LEFT JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO C ON C.CD_EMP = R.CD_EMP AND "
            "C.CD_RAT_DESP = R.CD_RAT_DESP",
            "R.CD_DESP_REC, R.VLR_DESP, C.CD_CENTRO_CTB, C.VLR_RAT_DESP", "C.CD_CENTRO_CTB");
        r.push_back(std::to_string(contaLinhas("PG_DESP_RAT")) + " linhas, " +
                    std::to_string(contaLinhas("PG_DESP_RAT_CTB_CENTRO_CUSTO")) + " centros");
        return r;
    };
    auto centros = []() -> PG_CENTRO_CUSTO_RAT* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<PG_CENTRO_CUSTO_RAT*>(w); c && c->isVisible()) return c;
        return nullptr;
    };

    carrega(nrDp, 1);
    ASSERT_EQ(tela->mEstado, 4);
    ui.caixas.clear();
    grava();
    EXPECT_EQ(ui.textos().back(), "Registro gravado com sucesso.");
    EXPECT_EQ(rateio(), (V{"300|300|40|200", "300|300|41|100", "1 linhas, 2 centros"}));
    EXPECT_EQ(centros(), nullptr);

    carrega(nrDp, 1);
    poe("Txt_Valor", "250,00");
    tela->ValorSaiu("Txt_Valor");
    despesa(1, "0300", "250,00");
    ui.caixas.clear();
    grava();
    const V textos = ui.textos();
    ASSERT_GE(textos.size(), 2u);
    EXPECT_EQ(textos[textos.size() - 2], "Registro gravado com sucesso.");
    EXPECT_EQ(textos.back(),
              "A despesa ALUGUEL teve o valor ou o mês alterado: o seu rateio de centro de custo "
              "foi desfeito e deve ser feito novamente.");
    EXPECT_EQ(rateio(), (V{"300|250|-|-", "1 linhas, 0 centros"}));
    ASSERT_NE(centros(), nullptr);
    EXPECT_EQ(CelulaFlex(centros()->controle<QTableWidget>("MSHFlexGridRelacaoDespesas"), 1, 5), "250,00");
}

TEST_F(SalvarPgCred, AForecastSavedAsAProvisionIsTransferred)
{
    carrega(992400001, 1);
    ASSERT_EQ(tela->mEstado, 2);
    tela->controle<QRadioButton>("OptProvisao")->setChecked(true);
    poe("Txt_Titulo", "4321");
    tela->ValorSaiu("Txt_Valor");
    despesa(1, "0300", "50,00");
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, STS_DP, TP_DP, NR_TIT", "CD_PG_CRED", "CD_PG_CRED >= 4"),
              (V{"4|3|5|PREV", "5|0|2|4321"}));
    EXPECT_EQ(linhas("PG_CRED", "HIST", "CD_PG_CRED", "CD_PG_CRED = 4"), (V{"TRANSF. EM PROVISAO"}));
    EXPECT_NE(linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = 5").at(0), "992400001");
}

TEST_F(SalvarPgCred, ATitleWithASettlementAnOrderOrAPaidTaxIsNotWrittenAgain)
{
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    AbreConsulta(
        "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
        "(1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1)");
    const struct {
        const char* sql;
        const char* desfaz;
    } casos[] = {
        {"INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, VL_PGTO, HIST) VALUES (1, 1, 1, 1, "
         "10, 'P')",
         "DELETE FROM PG_DEB"},
        {"INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, SITUACAO) "
         "VALUES "
         "(1, 1, 1, 1, 1)",
         "DELETE FROM PG_CRED_ORDEM_PGTO_STONE"},
        {"INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP) VALUES (1, "
         "1, 1, 2); "
         "INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, VL_PGTO, HIST) VALUES (1, 1, 2, 1, "
         "10, 'P')",
         "DELETE FROM PG_DEB; DELETE FROM PG_CRED_PG_CRED_IMP_RETIDO"},
        // Its tax payable in an active order: the re-save would give that payable's key to another.
        {"INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP) VALUES (1, "
         "1, 1, 2); "
         "INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, SITUACAO) "
         "VALUES (1, 1, 2, 1, 1)",
         "DELETE FROM PG_CRED_ORDEM_PGTO_STONE; DELETE FROM PG_CRED_PG_CRED_IMP_RETIDO"},
    };
    for (const auto& c : casos) {
        executaNativo(c.sql);
        carrega(2400001, 1);
        despesa(1, "0301", "100,00");
        tela->controle<QLabel>("LBL_SIT")->setText("NÃO LIQUIDADA");
        tela->mEstado = 4;
        const auto antes = estadoTabelas();
        grava();
        EXPECT_NE(ui.caixas.back().texto.find("não pode ser gravada novamente"), std::string::npos) << c.sql;
        EXPECT_EQ(estadoTabelas(), antes) << c.sql;
        EXPECT_EQ(tela->mCdPgCred, 1);
        executaNativo(c.desfaz);
    }
}

TEST_F(SalvarPgCred, ABranchYearOrNumberTypedOverAStoredTitleIsRefused)
{
    // Branch 2 numbers its titles on its own: its title 1 has a bar code, and is no business of a
    // re-save of branch 1's title 1.
    executaNativo(
        "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
        "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');"
        "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
        "(1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1);"
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, "
        "SLD_DP, "
        "STS_DP, TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES "
        "(1, 2, 1, 2024, 2400001, 1, 10, 'OUTRO', 70, 70, 0, 2, 7, 237, '2024-03-01', '2024-04-01', 1);"
        "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (1, 2, 1, "
        "'B2');"
        "INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 2, 1);");
    auto tudo = [] {
        auto r = estadoTabelas();
        for (const auto& l :
             linhas("PG_CRED", "CD_FILIAL, CD_PG_CRED, ANO, NR_DP, NR_TIT, VLR_DP", "CD_FILIAL, CD_PG_CRED"))
            r.push_back(l);
        for (const auto& l :
             linhas("PG_CRED_CD_BARRAS", "CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA", "CD_FILIAL"))
            r.push_back(l);
        return r;
    };
    const struct {
        const char* campo;
        const char* valor;
        const char* mensagem;
    } casos[] = {{"TXT_FILIAL", "002", "A filial"},
                 {"TXT_ANO", "2023", "O ano"},
                 {"TxtDUP", "2400002", "O controle interno"}};
    for (const auto& c : casos) {
        poe("TXT_FILIAL", "001");
        carrega(2400001, 1);
        ASSERT_EQ(tela->mFilialCarregada, 1);
        ASSERT_EQ(tela->mCdPgCred, 1);
        despesa(1, "0301", "100,00");
        tela->controle<QLabel>("LBL_SIT")->setText("NÃO LIQUIDADA");
        tela->mEstado = 4;
        const auto antes = tudo();
        poe(c.campo, c.valor);
        grava(false);
        EXPECT_EQ(ui.caixas.back().texto, std::string(c.mensagem) +
                                              " de um título gravado não pode ser alterado.\r\nLocalize o "
                                              "título novamente antes de gravar.")
            << c.campo;
        EXPECT_EQ(tudo(), antes) << c.campo;
        EXPECT_EQ(tela->mCdPgCred, 1);
    }

    // Loaded again, the same title is saved where it was.
    poe("TXT_FILIAL", "001");
    carrega(2400001, 1);
    despesa(1, "0301", "100,00");
    tela->controle<QLabel>("LBL_SIT")->setText("NÃO LIQUIDADA");
    tela->mEstado = 4;
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "CD_FILIAL, CD_PG_CRED, NR_TIT", "CD_FILIAL, CD_PG_CRED", "CD_FILIAL = 2"),
              (V{"2|1|OUTRO"}));
    EXPECT_EQ(linhas("PG_CRED_CD_BARRAS", "CD_FILIAL, CD_PG_CRED", "CD_FILIAL"), (V{"2|1"}));
}

// A search whose title does not load (here its supplier is gone, so the load finds no row) says
// nothing and leaves the screen as it was; its key must not ride on the title still shown: the save
// and the cancel refuse, and neither the searched title nor any other is touched.
TEST_F(SalvarPgCred, ASearchedTitleThatDoesNotLoadLeavesNoKeyBehind)
{
    executaNativo(
        "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
        "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');"
        "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
        "(1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1);"
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, "
        "SLD_DP, STS_DP, TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES "
        "(1, 1, 8, 2024, 2400008, 1, 99, 'SEM FORN', 80, 80, 0, 2, 7, 237, '2024-03-01', '2024-04-01', 1);"
        "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (1, 1, 8, "
        "'B8');"
        "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
        "(1, 1, 2400008, 2024, 88, '2024-03-01', 80, 1);");
    auto tudo = [] {
        auto r = estadoTabelas();
        for (const auto& l : linhas("PG_CRED", "CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, NR_TIT, VLR_DP, STS_DP",
                                    "CD_FILIAL, CD_PG_CRED"))
            r.push_back(l);
        for (const auto& l : linhas("PG_CRED_CD_BARRAS", "CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA", "CD_PG_CRED"))
            r.push_back(l);
        for (const auto& l : linhas("PG_CRED_NF", "NR_DP, NR_NF, PARC", "NR_DP, NR_NF"))
            r.push_back(l);
        return r;
    };
    gExibePesquisa = [](FRM_PESQUISA&) {
        gRetornoPesquisa = db::Valor(8LL);
        gRetornoPesquisa2 = db::Valor(1LL);
    };
    const std::string mensagem = "O título da tela não é o título pesquisado.\r\nLocalize o título novamente antes de ";
    for (const bool carregado : {true, false}) {
        SCOPED_TRACE(carregado ? "over a loaded title" : "on a cleared screen");
        tela->Limpar();
        if (carregado) {
            carrega(2400001, 1);
            ASSERT_EQ(tela->mCdPgCred, 1);
            despesa(1, "0301", "100,00");
            tela->controle<QLabel>("LBL_SIT")->setText("NÃO LIQUIDADA");
        }
        const auto antes = tudo();
        const size_t caixas = ui.caixas.size();
        tela->Pesquisar();
        EXPECT_EQ(ui.caixas.size(), caixas) << "the search says nothing";
        EXPECT_EQ(tela->mCdPgCred, 8);
        if (carregado) {
            EXPECT_EQ(texto("Txt_Titulo"), "NF 1");
        }
        tela->mEstado = 4;
        grava(false);
        EXPECT_EQ(ui.caixas.back().texto, mensagem + "gravar.");
        EXPECT_EQ(tudo(), antes);
        ui.respostasCaixa.push_back(vbYes);
        tela->Excluir();
        EXPECT_EQ(ui.caixas.back().texto, mensagem + "cancelar.");
        ui.respostasCaixa.clear();
        EXPECT_EQ(tudo(), antes);
    }
}

TEST_F(SalvarPgCred, AFailedSaveLeavesEverythingAndTheScreenAsTheyWere)
{
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    digitaTitulo();
    despesa(1, "0300", "100,00");
    despesa(2, "0301", "200,00");
    executaNativo(
        "CREATE TRIGGER SEGUNDO_RATEIO BEFORE INSERT ON PG_DESP_RAT WHEN "
        "(SELECT COUNT(*) FROM PG_DESP_RAT) >= 1 BEGIN SELECT RAISE(ABORT, 'rateio recusado'); END;");
    const auto antes = estadoTabelas();
    ui.respostasErro.push_back(kRespostaCancelar);
    grava();
    EXPECT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(texto("Txt_Titulo"), "900");
    EXPECT_EQ(tela->mCdPgCred, 0);
    EXPECT_EQ(tela->mEstado, 2);

    executaNativo("DROP TRIGGER SEGUNDO_RATEIO");
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT", "CD_PG_CRED", "CD_PG_CRED > 4"), (V{"900"}));

    // A failing re-save of a stored title keeps its key, and the next one writes it once.
    carrega(std::stoi(linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = 5").at(0)), 1);
    executaNativo(
        "CREATE TRIGGER SEM_TITULO BEFORE INSERT ON PG_CRED BEGIN SELECT RAISE(ABORT, 'recusado'); END;");
    const auto antes2 = estadoTabelas();
    ui.respostasErro.push_back(kRespostaCancelar);
    grava();
    EXPECT_EQ(estadoTabelas(), antes2);
    EXPECT_EQ(tela->mCdPgCred, 5);
    executaNativo("DROP TRIGGER SEM_TITULO");
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT", "CD_PG_CRED", "CD_PG_CRED > 4"), (V{"900"}));
    EXPECT_EQ(contaLinhas("PG_CRED"), 5);
}

// A documents row the save would leave out (a value or a date but no number, as the database check
// leaves a row whose document another title holds) or whose date the writer could not store is
// refused before anything is written, naming the row; the documents tab comes forward.
TEST_F(SalvarPgCred, NoDocumentsRowIsLeftOutOfTheSave)
{
    executaNativo(
        "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
        "(1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1)");
    digitaTitulo();
    poe("Txt_Valor", "400,00");
    despesa(1, "0300", "400,00");
    GradeDados* notas = tela->controle<GradeDados>("TDBGridNotasFiscais");
    ASSERT_TRUE(notas->editaCelula(2, 2, "100"));
    ASSERT_TRUE(notas->editaCelula(2, 0, "77"));
    EXPECT_FALSE(notas->editaCelula(2, 1, "01/03/2024"));
    ASSERT_EQ(ui.textos(), V{"Nota fiscal já existe na base de dados, não pode ser inserida!"});
    ASSERT_EQ(notas->celula(2, 2), "100,00");
    tela->controle<QTabWidget>("SSTab2")->setCurrentIndex(1);
    const auto antes = estadoTabelas();
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Informe o número do documento da linha 2.");
    EXPECT_EQ(tela->controle<QTabWidget>("SSTab2")->currentIndex(), 0);
    EXPECT_EQ(estadoTabelas(), antes);

    // The row as it may stand in the grid's array: number, date, value.
    const struct {
        const char *numero, *data, *valor, *mensagem;
    } casos[] = {
        {"", "01/03/2024", "", "Informe o número do documento da linha 2."},
        {"000078", "", "100,00", "Data de emissão não informada na Relação de documentos, linha 2."},
        {"000078", "31/02/2024", "100,00",
         "Data de emissão inválida na Relação de documentos, linha 2: 31/02/2024"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        tela->mArrayNotasFiscais.SetValue(2, 1, c.numero);
        tela->mArrayNotasFiscais.SetValue(2, 2, c.data);
        tela->mArrayNotasFiscais.SetValue(2, 3, c.valor);
        grava();
        EXPECT_EQ(ui.caixas.back().texto, c.mensagem);
        EXPECT_EQ(estadoTabelas(), antes);
        EXPECT_EQ(tela->mEstado, 2);
    }
    // Given its number, the row is saved with the other.
    tela->mArrayNotasFiscais.SetValue(2, 1, "000078");
    tela->mArrayNotasFiscais.SetValue(2, 2, "01/03/2024");
    tela->mArrayNotasFiscais.SetValue(2, 3, "100,00");
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF, VLR_NF", "NR_NF", "NR_DP <> 2400001"), (V{"78|100", "900|300"}));
}

namespace {
// Presses save again from inside the save's own confirmation.
class UiQueInsiste : public UIRoteirizada {
  public:
    PG_CRED* tela = nullptr;
    int confirmacoes = 0;
    int mostraCaixa(const CaixaMensagem& c) override
    {
        if (c.texto == "Deseja gravar a duplicata atual?") {
            ++confirmacoes;
            tela->Acao_momento();
        }
        return UIRoteirizada::mostraCaixa(c);
    }
};
} // namespace

TEST_F(SalvarPgCred, ASaveRequestedWhileOneRunsDoesNothing)
{
    UiQueInsiste insiste;
    insiste.tela = tela.get();
    digitaTitulo();
    insiste.respostasCaixa = {vbYes, vbYes};
    tela->Acao_momento();
    EXPECT_EQ(insiste.confirmacoes, 1);
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT", "CD_PG_CRED", "CD_PG_CRED > 4"), (V{"900"}));
}

// A slip line as the bank prints it (54 characters, amount 300,00) keeps its 47 digits, typed key by
// key or pasted; the save stores them, and the same slip pasted on another title is its duplicate. A
// slip of 41, 49 or 94 digits typed now is refused with nothing written; one stored with 41 and left as
// it is still saves.
TEST_F(SalvarPgCred, ASlipTypedOrPastedAsPrintedIsKeptWhole)
{
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    const char* impressa = "34191.09123 34567.800122 34512.345603 2 16920000030000";
    const std::string digitos = "34191091233456780012234512345603216920000030000";
    QLineEdit* barras = tela->controle<QLineEdit>("TXT_CD_BARRAS");
    digitaTitulo("901");
    QTest::keyClicks(barras, impressa);
    EXPECT_EQ(barras->text().toStdString(), digitos);
    // Typed over in the middle, the cursor stays where the typing is.
    barras->setCursorPosition(5);
    QTest::keyClicks(barras, ". ");
    EXPECT_EQ(barras->text().toStdString(), digitos);
    EXPECT_EQ(barras->cursorPosition(), 5);
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED_CD_BARRAS", "CD_PG_CRED, CD_BARRAS_BOLETA", "CD_PG_CRED"), (V{"5|" + digitos}));

    digitaTitulo("902");
    QApplication::clipboard()->setText(impressa);
    // Ctrl+V as the window system sends it (its text the control character).
    QTest::sendKeyEvent(QTest::Click, barras, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    EXPECT_EQ(barras->text().toStdString(), digitos);
    auto antes = estadoTabelas();
    grava();
    EXPECT_EQ(ui.caixas.back().texto, kCodigoBarrasDuplicado);
    EXPECT_EQ(estadoTabelas(), antes);

    // 39 digits whose amount, read as a bar code, is 300,00; more than 48 are no slip at all (the
    // line pasted twice).
    const std::string curto = "341910912000003000034567800122345123456";
    for (const std::string& codigo : {curto + "03", digitos + "12", digitos + digitos}) {
        SCOPED_TRACE(codigo);
        barras->clear();
        QTest::keyClicks(barras, QString::fromStdString(codigo));
        antes = estadoTabelas();
        grava();
        const std::string n = std::to_string(codigo.size());
        EXPECT_EQ(ui.caixas.back().texto,
                  codigo.size() > 48 ? "Código de barras inválido: " + n + " dígitos (informe 44, 47 ou 48)."
                                     : "Código de barras incompleto: " + n + " dígitos.");
        EXPECT_EQ(estadoTabelas(), antes);
        EXPECT_EQ(tela->mEstado, 2);
    }

    // Title 5 stored with 41 digits (as the box cut printed lines before): changed to another 41 it is
    // refused; left as it is, it saves again.
    executaNativo("UPDATE PG_CRED_CD_BARRAS SET CD_BARRAS_BOLETA = '" + curto + "03'");
    tela->Limpar();
    carrega(std::stoi(linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = 5").at(0)), 1);
    ASSERT_EQ(tela->mEstado, 4);
    ASSERT_EQ(barras->text().toStdString(), curto + "03");
    barras->setCursorPosition(41);
    QTest::keyClick(barras, Qt::Key_Backspace);
    QTest::keyClick(barras, Qt::Key_4);
    antes = estadoTabelas();
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Código de barras incompleto: 41 dígitos.");
    EXPECT_EQ(estadoTabelas(), antes);
    poe("TXT_CD_BARRAS", (curto + "03").c_str());
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED_CD_BARRAS", "CD_PG_CRED, CD_BARRAS_BOLETA", "CD_PG_CRED"),
              (V{"5|" + curto + "03"}));
}

// History 000, or one only another company has, is refused at the save with nothing written. A title
// stored with history 0 is found by the search and shown with no history name; given a history the
// company has, it saves.
TEST_F(SalvarPgCred, EveryTitleSavedCanBeOpenedAgain)
{
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1')");
    AbreConsulta(
        "INSERT INTO CTB_HIST (CD_EMP, CD_HIST, DS_HIST, TP_HIST) VALUES (2, 0, 'OUTRA EMPRESA', 0)");
    digitaTitulo();
    for (const char* historico : {"000", "0", "099"}) {
        SCOPED_TRACE(historico);
        poe("TXT_CD_HIST", historico);
        const auto antes = estadoTabelas();
        grava();
        EXPECT_EQ(ui.caixas.back().texto, "Informe um histórico.");
        EXPECT_EQ(estadoTabelas(), antes);
    }
    poe("TXT_CD_HIST", "007");
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");

    // Stored with history 0 by an earlier version.
    executaNativo("UPDATE PG_CRED SET CD_HIST = 0 WHERE CD_PG_CRED = 5");
    gExibePesquisa = [](FRM_PESQUISA&) {
        gRetornoPesquisa = db::Valor(5LL);
        gRetornoPesquisa2 = db::Valor(1LL);
    };
    tela->Pesquisar();
    gExibePesquisa = [](FRM_PESQUISA&) {};
    ASSERT_EQ(tela->mCdPgCredCarregado, 5);
    EXPECT_EQ(texto("Txt_Titulo"), "900");
    EXPECT_EQ(texto("TXT_CD_HIST"), "0");
    EXPECT_EQ(rotulo("LBL_HIST"), "");
    ASSERT_EQ(tela->mEstado, 4);
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Informe um histórico.");
    poe("TXT_CD_HIST", "005");
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, NR_TIT, CD_HIST", "CD_PG_CRED", "CD_PG_CRED > 4"),
              (V{"5|900|5"}));
    tela->BuscaPgCred(5);
    EXPECT_EQ(rotulo("LBL_HIST"), "COMPRAS B");
}

// Returns, discount and withheld taxes above the value with its interest and fees are refused before
// the tax panel, nothing written; a net value of exactly 0 saves.
TEST_F(SalvarPgCred, TheNetValueIsNeverBelowZero)
{
    digitaTitulo();
    poe("TXT_VLR_DEVO", "90,00");
    poe("TXT_VLR_DESC", "180,00");
    tela->mArrayImpostos.ReDim(1, 4, 1, 7);
    const V irrf{"0001", "IRRF", "300,00", "10,00", "30,01", "Não", "10,00"};
    for (size_t c = 0; c < irrf.size(); ++c)
        tela->mArrayImpostos.SetValue(1, static_cast<int>(c) + 1, irrf[c]);
    QWidget* painel = tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    const auto antes = estadoTabelas();
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "O valor líquido da duplicata não pode ser negativo.");
    EXPECT_EQ(rotulo("LBL_TOT_IMP"), "30,01");
    EXPECT_TRUE(painel->isHidden());
    EXPECT_EQ(estadoTabelas(), antes);

    // A cent of interest brings it to 0: the tax panel opens. Without the tax, the discount takes it.
    poe("Txt_Vl_Juros", "0,01");
    grava();
    EXPECT_FALSE(painel->isHidden());
    tela->CMD_CANCELAR_GRAVACAO_Click();
    tela->mArrayImpostos.SetValue(1, 5, "0,00");
    poe("Txt_Vl_Juros", "0,00");
    poe("TXT_VLR_DESC", "210,00");
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT, VLR_DP, VLR_DESC, VLR_DEVOLUCAO", "CD_PG_CRED", "CD_PG_CRED > 4"),
              (V{"900|300|300|90"}));
}

TEST_F(SalvarPgCred, CancellingByPath)
{
    // An ordinary instalment: only it, by its key (the 2023 duplicate of the same number stays); its
    // unpaid tax payable goes with it, the paid one keeps its status; another instalment's debit link stays.
    executaNativo(R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP, TP_DP,
                     CD_HIST, CD_BC, DT_EMIS, DT_VENCTO) VALUES
  (1, 1, 5, 2023, 2400001, 1, 10, 'VELHA', 10, 10, 0, 2, 7, 237, '2023-03-01', '2023-04-01'),
  (1, 1, 6, 2024, 2400060, 1, 10, 'IR', 5, 5, 0, 2, 7, 237, '2024-03-01', '2024-04-01'),
  (1, 1, 7, 2024, 2400070, 1, 10, 'ISS', 6, 0, 1, 2, 7, 237, '2024-03-01', '2024-04-01');
INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, VL_PGTO, HIST) VALUES (1, 1, 7, 1, 6, 'P');
INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP) VALUES (1, 1, 1, 6), (1, 1, 1, 7);
INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (1, 1, 1, '123');
INSERT INTO PG_DEB_FORN (CD_EMP, CD_DEB_FORN, CD_FORN, VLR_DEB) VALUES (1, 1, 10, 5);
INSERT INTO PG_DEB_FORN_PG_CRED (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_PG_CRED) VALUES (1, 1, 1, 1), (1, 1, 1, 3);
INSERT INTO PG_DEB_FORN_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_NF) VALUES (1, 1, 1, 900);
)SQL");
    carrega(2400001, 1);
    ui.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, STS_DP", "CD_PG_CRED"),
              (V{"1|3", "2|1", "3|0", "4|0", "5|0", "6|3", "7|1"}));
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT", "NR_TIT", "CD_PG_CRED = 1")
                  .at(0)
                  .rfind("NF 1 CANCELADA EM 15/03/2024", 0),
              0u);
    EXPECT_EQ(contaLinhas("PG_CRED_CD_BARRAS"), 0);
    EXPECT_EQ(linhas("PG_DEB_FORN_PG_CRED", "CD_PG_CRED", "CD_PG_CRED"), (V{"3"}));
    EXPECT_EQ(contaLinhas("PG_DEB_FORN"), 1);

    // A branch typed over the shown title: the cancel refuses before its question, and branch 2's
    // title of the same number and its bar code stay.
    executaNativo(
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, "
        "STS_DP, TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES "
        "(1, 2, 3, 2024, 2400001, 3, 10, 'OUTRA FILIAL', 70, 70, 0, 2, 7, 237, '2024-03-01', '2024-06-01', 1);"
        "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (1, 2, 3, 'B2');"
        "INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 2, 1);");
    for (const auto& [campo, valor] : {std::pair{"TXT_FILIAL", "002"}, {"TXT_ANO", "2023"}, {"TxtDUP", "2400002"}}) {
        SCOPED_TRACE(campo);
        tela->controle<QLineEdit>("TXT_FILIAL")->setText("001");
        carrega(2400001, 3);
        const auto antesDigitada = estadoTabelas();
        const V outra = linhas("PG_CRED", "CD_FILIAL, CD_PG_CRED, NR_TIT, STS_DP", "CD_FILIAL, CD_PG_CRED");
        const V barras = linhas("PG_CRED_CD_BARRAS", "CD_FILIAL, CD_PG_CRED", "CD_FILIAL");
        tela->controle<QLineEdit>(campo)->setText(valor);
        tela->Excluir();
        EXPECT_NE(ui.caixas.back().texto.find("Localize o título novamente antes de cancelar."), std::string::npos)
            << ui.caixas.back().texto;
        EXPECT_EQ(estadoTabelas(), antesDigitada);
        EXPECT_EQ(linhas("PG_CRED", "CD_FILIAL, CD_PG_CRED, NR_TIT, STS_DP", "CD_FILIAL, CD_PG_CRED"), outra);
        EXPECT_EQ(linhas("PG_CRED_CD_BARRAS", "CD_FILIAL, CD_PG_CRED", "CD_FILIAL"), barras);
    }
    tela->controle<QLineEdit>("TXT_FILIAL")->setText("001");

    // Declined: the screen is cleared and nothing changes.
    carrega(2400001, 3);
    auto antes = estadoTabelas();
    ui.respostasCaixa.push_back(vbNo);
    tela->Excluir();
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(texto("TxtDUP"), "0000");

    // A duplicate with a settled instalment: No stops with the warning; Yes on the settled one writes
    // nothing.
    executaNativo("INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, VL_PGTO, HIST) VALUES "
                  "(1, 1, 2, 1, 100, 'P')");
    antes = estadoTabelas();
    carrega(2400001, 2);
    ui.respostasCaixa = {vbYes, vbNo};
    tela->Excluir();
    EXPECT_EQ(ui.caixas.back().texto, "Duplicata com baixa nas parcelas,\r\nOperação não efetuada.");
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Excluir();
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(texto("TxtParc"), "02");

    // An active payment order blocks it.
    executaNativo(
        "INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, SITUACAO) "
        "VALUES (1, 1, 4, 1, 1)");
    carrega(992400001, 1);
    ui.respostasCaixa.push_back(vbYes);
    tela->Excluir();
    EXPECT_EQ(
        ui.caixas.back().texto,
        "Esta duplicata possui uma Ordem de Pagamento vinculada. Não será possível realizar sua exclusão."
        "\r\nOrdem de Pagamento da duplicata 992400001/01: sem status.");

    // A duplicate of an inbound invoice: every instalment of its year, with the history note.
    executaNativo("DELETE FROM PG_CRED_ORDEM_PGTO_STONE; DELETE FROM PG_DEB WHERE CD_PG_CRED = 7; "
                  "INSERT INTO PG_CRED_EST_NF_ENT (CD_EMP, CD_FILIAL, NR_DP, ANO, PARC, CD_NF) VALUES "
                  "(1, 1, 992400001, 2024, 1, 500)");
    carrega(992400001, 1);
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Excluir();
    EXPECT_EQ(linhas("PG_CRED", "STS_DP, HIST", "CD_PG_CRED", "CD_PG_CRED = 4"),
              (V{"3|CANCELAMENTO DE DUPLICATA PROVENIENTE DE LANÇAMENTO DE NOTAS FISCAIS DE COMPRAS."}));
    EXPECT_EQ(contaLinhas("PG_CRED_EST_NF_ENT"), 0);
}

TEST_F(SalvarPgCred, PaymentsPopup)
{
    executaNativo(
        "INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_DESC, VL_JUR, "
        "HIST) VALUES (1, 1, 1, 1, '2024-03-05', 115, 3, 0, 'PGTO'), (1, 1, 1, 2, '2024-03-06', 1, 0, 0, "
        "'PGTO 2')");
    carrega(2400001, 1);
    QTableWidget* g = tela->controle<QTableWidget>("MSHFlexGridPagamentos");
    tela->controle<QLineEdit>("Txt_Saldo")->setText("-12,50");

    // Row 1: discount 3,00 against the title's 10,00 and a negative balance: all three items.
    g->setCurrentCell(1, 1);
    tela->MSHFlexGridPagamentos_Click();
    EXPECT_EQ(rotulo("LBL_INF"), "PGTO");
    ui.respostasMenu.push_back(0);
    tela->MSHFlexGridPagamentos_MouseUp(2);
    ASSERT_EQ(ui.menus.back().size(), 3u);
    EXPECT_EQ(ui.menus.back()[2].texto, "Analisar pagamento com o saldo negativo");
    g->setCurrentCell(2, 1);
    ui.respostasMenu.push_back(2);
    tela->MSHFlexGridPagamentos_MouseUp(2);
    EXPECT_EQ(ui.menus.back().size(), 1u);
    PG_DEB* baixas = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<PG_DEB*>(w)) baixas = d;
    ASSERT_NE(baixas, nullptr);
    EXPECT_TRUE(baixas->isVisible());
    EXPECT_EQ(baixas->Cd_dp, 1);
    delete baixas;

    // Command 4 fails on its second write: neither row changes.
    g->setCurrentCell(1, 1);
    executaNativo(
        "CREATE TRIGGER SEM_BAIXA BEFORE UPDATE ON PG_DEB BEGIN SELECT RAISE(ABORT, 'recusado'); END;");
    const auto antes = linhas("PG_CRED", "VLR_JUROS", "CD_PG_CRED", "CD_PG_CRED = 1");
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->ExecutaAcaoMenu(4);
    EXPECT_EQ(ui.caixas.back().texto, "Transação não efetuada.");
    EXPECT_EQ(linhas("PG_CRED", "VLR_JUROS", "CD_PG_CRED", "CD_PG_CRED = 1"), antes);
    executaNativo("DROP TRIGGER SEM_BAIXA");
    tela->ExecutaAcaoMenu(4);
    EXPECT_EQ(linhas("PG_CRED", "VLR_JUROS", "CD_PG_CRED", "CD_PG_CRED = 1"), (V{"12.5"}));
    EXPECT_EQ(linhas("PG_DEB", "VL_PGTO, VL_JUR", "CD_DP_LANC", "CD_PG_CRED = 1 AND CD_DP_LANC = 1"),
              (V{"102.5|12.5"}));
    EXPECT_EQ(tela->mCdPgCred, 1); // reloaded
}
