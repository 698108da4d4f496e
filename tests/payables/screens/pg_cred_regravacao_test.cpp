// Re-saving a stored payable title: the keys the re-save deletes are drawn again by the next title of
// the branch, so nothing may stay keyed by them (tax payables, return debits, markers, links); a tax
// payable with the bank is never written again, and the save keeps the taxes within the title and a
// bank slip on one live title.
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "payables/screens/pg_cred_gravacao.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

// IRRF (collector 20) and ISS (collector 21) give tax payables; re-saves are allowed.
const char* kRegravacao = R"SQL(
UPDATE GLB_DESP_REC SET TP_DESP_REC = 0, TP = 1, RATEIO_CENTRO_CUSTO = 0, STS_CNT = 0;
INSERT INTO GLB_GRP_USU (CD_GRP, DS_GRP, TD_PRIV, STS_GRP) VALUES (1, 'FINANCEIRO', 0, 0);
INSERT INTO GLB_USU_GRP (CD_USU, CD_GRP) VALUES (1, 1);
INSERT INTO GLB_GRP_USU_GLB_DESP_REC (CD_EMP, CD_DESP_REC, CD_GRP) VALUES (1, 301, 1);
INSERT OR IGNORE INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'USUARIO MASTER DO SISTEMA');
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES
  (1, 1, 2400001, 2024, 0), (1, 1, 992400001, 2024, 5);
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 20, 'RECEITA FEDERAL', 'RFB'),
  (1, 21, 'PREFEITURA', 'PREF');
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 301, CD_FORN = 20, CD_HIST = 7 WHERE CD_CTR = 1;
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 301, CD_FORN = 21, CD_HIST = 7 WHERE CD_CTR = 4;
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');
INSERT INTO PG_CRED_PREVISAO (CD_EMP, CD_FILIAL, CD_PG_CRED) VALUES (1, 1, 4);
)SQL";

// The tables keyed by a title's branch and key.
const char* kChaveadas[] = {
    "PG_CRED_IMPOSTO",          "PG_CRED_IMPOSTO_VINCULADO", "PG_CRED_PREVISAO",
    "PG_CRED_CD_BARRAS",        "PG_CRED_LIB_PGTO_PG_CRED",  "PG_CRED_HISTORICO_CPL",
    "PG_CRED_ORDEM_PGTO_STONE", "PG_DEB_FORN_PG_CRED",       "PG_CRED_PG_CRED_IMP_RETIDO"};

// Every row of those tables whose key names no title, and every tax link naming a missing payable.
V orfaos()
{
    V r;
    const std::string semTitulo =
        " T WHERE NOT EXISTS (SELECT 1 FROM PG_CRED P WHERE P.CD_EMP = T.CD_EMP AND "
        "P.CD_FILIAL = T.CD_FILIAL AND P.CD_PG_CRED = T.";
    for (const char* t : kChaveadas)
        for (const auto& l :
             linhas(std::string(t) + semTitulo + "CD_PG_CRED)", "T.CD_PG_CRED", "T.CD_PG_CRED"))
            r.push_back(std::string(t) + " " + l);
    for (const auto& l : linhas(std::string("PG_CRED_PG_CRED_IMP_RETIDO") + semTitulo + "CD_PG_CRED_IMP)",
                                "T.CD_PG_CRED_IMP", "T.CD_PG_CRED_IMP"))
        r.push_back("PG_CRED_PG_CRED_IMP_RETIDO imposto " + l);
    return r;
}

// Each tax payable as its link says and as its own tax marker says: "tax|marker" (they must agree).
V impostosDasDuplicatas()
{
    return linhas("PG_CRED_PG_CRED_IMP_RETIDO R LEFT JOIN PG_CRED_IMPOSTO_VINCULADO I ON I.CD_EMP = R.CD_EMP "
                  "AND I.CD_FILIAL = R.CD_FILIAL AND I.CD_PG_CRED = R.CD_PG_CRED_IMP",
                  "R.CD_IMPOSTO, ISNULL(I.CD_IMP, 0)", "R.CD_IMPOSTO, I.CD_IMP");
}

class RegravacaoPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kRegravacao);
    }
    // A new title of supplier 10 for 300,00 with a return of 5,00, one document and one expense line,
    // IRRF 4,50 and ISS 6,00 withheld.
    void digitaTitulo()
    {
        digitaTituloFornecedor10();
        if (HasFatalFailure()) return;
        poe("TXT_VLR_DEVO", "5,00");
        tela->ValorSaiu("TXT_VLR_DEVO");
        tela->mArrayNotasFiscais.ReDim(1, 10, 1, 5);
        tela->mArrayNotasFiscais.SetValue(1, 1, "000900");
        tela->mArrayNotasFiscais.SetValue(1, 2, "10/03/2024");
        tela->mArrayNotasFiscais.SetValue(1, 3, "300,00");
        tela->mArrayImpostos.ReDim(1, 4, 1, 7);
        const V impostos[] = {{"0001", "IRRF", "300,00", "1,50", "4,50", "Não", "1,50"},
                              {"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"}};
        for (int l = 0; l < 2; ++l)
            for (size_t c = 0; c < impostos[l].size(); ++c)
                tela->mArrayImpostos.SetValue(l + 1, static_cast<int>(c) + 1, impostos[l][c]);
        tela->TotalizaImpostos();
    }
    // Yes to the save and to the provision question; the tax panel's save when it opens.
    void grava()
    {
        ui.respostasCaixa = {vbYes, vbYes};
        tela->Acao_momento();
        if (!tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden())
            tela->CMD_EFETUAR_GRAVACAO_Click();
    }
    void carregaChave(const std::string& chave)
    {
        carrega(std::stoi(linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = " + chave).at(0)), 1);
    }
    std::string chaveDoTitulo()
    {
        return linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "NR_TIT = '900'").at(0);
    }
    // The live payables: supplier and value.
    V vivos()
    {
        return linhas("PG_CRED", "CD_FORN, VLR_DP", "CD_FORN, VLR_DP", "STS_DP <> 3 AND CD_PG_CRED > 4");
    }
};

} // namespace

TEST_F(RegravacaoPgCred, ReSavesLeaveOneOfEachAndNothingOnTheDeletedKeys)
{
    digitaTitulo();
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    ASSERT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 2);
    const V esperado = vivos();
    ASSERT_EQ(esperado, (V{"10|300", "20|4.5", "21|6"}));
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // Rows that only the deleted keys hold: a release, a complementary history.
        const std::string titulo = chaveDoTitulo();
        const std::string iss = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_FORN = 21").at(0);
        for (const std::string& k : {titulo, iss})
            executaNativo("INSERT INTO PG_CRED_LIB_PGTO_PG_CRED (CD_EMP, CD_LIB_PGTO, CD_FILIAL, CD_PG_CRED) "
                          "VALUES (1, 1, 1, " +
                          k +
                          "); INSERT INTO PG_CRED_HISTORICO_CPL (CD_EMP, CD_FILIAL, "
                          "CD_PG_CRED, HIST) VALUES (1, 1, " +
                          k + ", 'H')");
        carregaChave(titulo);
        ASSERT_EQ(tela->mEstado, 4);
        ASSERT_EQ(texto("TXT_VLR_DEVO"), "5,00");
        grava();
        ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
        EXPECT_EQ(vivos(), esperado);
        EXPECT_EQ(orfaos(), V{});
        EXPECT_EQ(impostosDasDuplicatas(), (V{"1|1", "4|4"}));
        EXPECT_EQ(linhas("PG_DEB_FORN", "CD_FORN, VLR_DEB", "CD_DEB_FORN"), (V{"10|5"}));
        EXPECT_EQ(linhas("PG_DEB_FORN_PG_CRED", "CD_PG_CRED", "CD_PG_CRED"), (V{chaveDoTitulo()}));
        EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_PG_CRED, CD_IMP", "CD_IMP"),
                  (V{chaveDoTitulo() + "|1", chaveDoTitulo() + "|4"}));
        EXPECT_EQ(contaLinhas("PG_CRED_LIB_PGTO_PG_CRED") + contaLinhas("PG_CRED_HISTORICO_CPL"), 0);
    }
}

// Two titles' returns share one debit: a re-save takes its own part off and writes it again, the
// other instalment keeps its part and link. A debit of the title alone goes with its invoice link.
TEST_F(RegravacaoPgCred, AReSaveTakesItsOwnPartOfTheReturnDebit)
{
    const struct {
        const char* nome;
        const char* sql;
        V debitos, vinculos, notas;
    } casos[] = {
        {"shared with instalment 2",
         "UPDATE PG_CRED SET VLR_DEVOLUCAO = 10, VLR_DESC = 10 WHERE CD_PG_CRED = 1;"
         "UPDATE PG_CRED SET VLR_DEVOLUCAO = 5 WHERE CD_PG_CRED = 2;"
         "INSERT INTO PG_DEB_FORN (CD_EMP, CD_DEB_FORN, CD_FORN, VLR_DEB) VALUES (1, 1, 10, 15);"
         "INSERT INTO PG_DEB_FORN_PG_CRED (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_PG_CRED) VALUES (1, 1, 1, 1), "
         "(1, 1, 1, 2);",
         {"1|5", "2|10"},
         {"1|2", "2|5"},
         {}},
        {"the title's alone",
         "UPDATE PG_CRED SET VLR_DEVOLUCAO = 10, VLR_DESC = 10 WHERE CD_PG_CRED = 1;"
         "INSERT INTO PG_DEB_FORN (CD_EMP, CD_DEB_FORN, CD_FORN, VLR_DEB) VALUES (1, 1, 10, 10);"
         "INSERT INTO PG_DEB_FORN_PG_CRED (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_PG_CRED) VALUES (1, 1, 1, 1);"
         "INSERT INTO PG_DEB_FORN_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_NF) VALUES (1, 1, 1, 500);",
         {"1|10"}, // the key freed is drawn again, with nothing left on it
         {"1|5"},
         {}},
        {"settled by a return invoice too",
         "UPDATE PG_CRED SET VLR_DEVOLUCAO = 10, VLR_DESC = 10 WHERE CD_PG_CRED = 1;"
         "INSERT INTO PG_DEB_FORN (CD_EMP, CD_DEB_FORN, CD_FORN, VLR_DEB) VALUES (1, 1, 10, 10);"
         "INSERT INTO PG_DEB_FORN_PG_CRED (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_PG_CRED) VALUES (1, 1, 1, 1);"
         "INSERT INTO PG_DEB_FORN_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_NF) VALUES (1, 1, 1, 500);"
         "INSERT INTO PG_DEB_FORN_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_NF) VALUES (1, 1, 1, 600);",
         {"1|0", "2|10"},
         {"2|5"},
         {"1|500"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gConexao.iniciaTransacao(); // each case undone after it (the save's own is nested in it)
        executaNativo(c.sql);
        executaNativo(
            "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) "
            "VALUES (1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1)");
        carrega(2400001, 1);
        ASSERT_EQ(tela->mEstado, 4);
        ASSERT_EQ(texto("TXT_VLR_DEVO"), "10,00");
        tela->mArrayDespesas.ReDim(1, 10, 1, 6);
        for (auto [col, v] :
             {std::pair{1, "0301"}, {2, "ENERGIA"}, {3, "100,00"}, {4, "100,00"}, {5, "03/2024"}})
            tela->mArrayDespesas.SetValue(1, col, v);
        grava();
        ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
        EXPECT_EQ(linhas("PG_DEB_FORN", "CD_DEB_FORN, VLR_DEB", "CD_DEB_FORN"), c.debitos);
        // Each debit's links; the re-saved instalment 1 is the newest key (5).
        EXPECT_EQ(linhas("PG_DEB_FORN_PG_CRED", "CD_DEB_FORN, CD_PG_CRED", "CD_DEB_FORN, CD_PG_CRED"),
                  c.vinculos);
        EXPECT_EQ(linhas("PG_DEB_FORN_EST_NF_ENT", "CD_DEB_FORN, CD_NF", "CD_DEB_FORN"), c.notas);
        EXPECT_EQ(orfaos(), V{});
        gConexao.desfaz();
    }
}

// A tax payable saved again on its own screen gets a new key; its parent's link follows it, so the
// parent's next re-save replaces it instead of writing a second payable for the same tax.
TEST_F(RegravacaoPgCred, ATaxPayableReSavedThenItsParent)
{
    digitaTitulo();
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    const std::string irrf = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_FORN = 20").at(0);
    carregaChave(irrf);
    ASSERT_EQ(tela->mEstado, 4);
    // Its own document value, as the user types it.
    tela->mArrayDespesas.SetValue(1, 4, "4,50");
    tela->mArrayNotasFiscais.SetValue(1, 3, "4,50");
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    const std::string novo = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_FORN = 20").at(0);
    EXPECT_NE(novo, irrf);
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED_IMP", "CD_PG_CRED_IMP", "CD_IMPOSTO = 1"),
              (V{novo}));
    EXPECT_EQ(orfaos(), V{});

    carregaChave(chaveDoTitulo());
    ASSERT_EQ(tela->mEstado, 4);
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(vivos(), (V{"10|300", "20|4.5", "21|6"}));
    EXPECT_EQ(orfaos(), V{});
    EXPECT_EQ(impostosDasDuplicatas(), (V{"1|1", "4|4"}));
}

// A forecast is editable with the unlock setting off; its marker goes with its old key.
TEST_F(RegravacaoPgCred, AForecastEditedTwiceSaves)
{
    executaNativo("DELETE FROM PRC_EMP_CONFIG");
    for (const char* valor : {"60,00", "70,00"}) {
        SCOPED_TRACE(valor);
        const std::string chave =
            linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "TP_DP = 5 AND STS_DP <> 3").at(0);
        carregaChave(chave);
        ASSERT_EQ(tela->mEstado, 2);
        poe("Txt_Valor", valor);
        tela->ValorSaiu("Txt_Valor");
        tela->mArrayDespesas.ReDim(1, 10, 1, 6);
        for (auto [c, v] : {std::pair{1, "0301"}, {2, "ENERGIA"}, {3, "100,00"}, {4, valor}, {5, "03/2024"}})
            tela->mArrayDespesas.SetValue(1, c, v);
        tela->mArrayNotasFiscais.ReDim(1, 10, 1, 5);
        tela->mArrayNotasFiscais.SetValue(1, 1, "000004");
        tela->mArrayNotasFiscais.SetValue(1, 2, "01/03/2024");
        tela->mArrayNotasFiscais.SetValue(1, 3, valor);
        ui.respostasCaixa = {vbYes};
        tela->Acao_momento();
        ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
        EXPECT_EQ(linhas("PG_CRED", "VLR_DP", "CD_PG_CRED", "TP_DP = 5 AND STS_DP <> 3"),
                  (V{std::string(valor).substr(0, 2)}));
        EXPECT_EQ(linhas("PG_CRED_PREVISAO P INNER JOIN PG_CRED C ON C.CD_EMP = P.CD_EMP AND C.CD_FILIAL = "
                         "P.CD_FILIAL AND C.CD_PG_CRED = P.CD_PG_CRED",
                         "C.TP_DP", "C.TP_DP"),
                  (V{"5"}));
        EXPECT_EQ(orfaos(), V{});
    }
}

// A cancelled forecast (or one turned into a provision) is read only in both settings: no save, no
// replication.
TEST_F(RegravacaoPgCred, ACancelledForecastOffersNoSaveNorReplication)
{
    executaNativo("UPDATE PG_CRED SET STS_DP = 3 WHERE CD_PG_CRED = 4");
    for (const bool desbloqueia : {true, false}) {
        SCOPED_TRACE(desbloqueia);
        if (!desbloqueia) executaNativo("DELETE FROM PRC_EMP_CONFIG");
        tela->Limpar();
        carrega(992400001, 1);
        EXPECT_EQ(tela->mCdPgCred, 4);
        EXPECT_EQ(tela->mEstado, 5); // read only
        EXPECT_FALSE(tela->controle<QWidget>("CMD_DUPL")->isEnabled());
    }
    // The open forecast still offers both.
    executaNativo("UPDATE PG_CRED SET STS_DP = 0 WHERE CD_PG_CRED = 4");
    tela->Limpar();
    carrega(992400001, 1);
    EXPECT_EQ(tela->mEstado, 2);
    EXPECT_TRUE(tela->controle<QWidget>("CMD_DUPL")->isEnabled());
}

// An order made active at another workstation while the tax panel was open: the save's own check,
// inside its transaction, refuses; the message opens once the rows are given back.
TEST_F(RegravacaoPgCred, AnOrderMadeActiveMeanwhileIsRefusedInsideTheSave)
{
    digitaTitulo();
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    const std::string iss = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_FORN = 21").at(0);
    carregaChave(chaveDoTitulo());
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Acao_momento();
    ASSERT_FALSE(tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden());
    OutraEstacao(banco.arquivo())
        .executa({"INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, "
                  "SITUACAO) VALUES (1, 1, " +
                  iss + ", 1, 1)"});
    const auto antes = estadoTabelas();
    const V vinculos = linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_PG_CRED_IMP", "CD_PG_CRED_IMP");
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_NE(
        ui.erros[0].detalhes.find("Duplicata com imposto retido em ordem de pagamento ativa não pode ser "
                                  "gravada novamente."),
        std::string::npos)
        << ui.erros[0].detalhes;
    EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_PG_CRED_IMP", "CD_PG_CRED_IMP"), vinculos);
}

// A tax payable sent to the bank (5) or scheduled there (6) is never written again: the re-save is
// refused before the panel, and inside its transaction when another workstation sent the payable
// while the panel waited.
TEST_F(RegravacaoPgCred, ATaxPayableWithTheBankIsNotWrittenAgain)
{
    digitaTitulo();
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    const std::string irrf = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_FORN = 20").at(0);
    const std::string nrDp = linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = " + irrf).at(0);
    auto mensagem = [&](const char* situacao) {
        return "Duplicata com imposto retido aguardando o banco (duplicata " + nrDp + "/01: " + situacao +
               ") não pode ser gravada novamente.";
    };
    QWidget* painel = tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    const struct {
        int status;
        const char* situacao;
    } casos[] = {{5, "AGUARDANDO RETORNO DO BANCO"}, {6, "PAGAMENTO AGENDADO"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.status);
        executaNativo("UPDATE PG_CRED SET STS_DP = " + std::to_string(c.status) +
                      " WHERE CD_PG_CRED = " + irrf);
        carregaChave(chaveDoTitulo());
        ASSERT_EQ(tela->mEstado, 4);
        const auto antes = estadoTabelas();
        grava();
        EXPECT_EQ(ui.caixas.back().texto, mensagem(c.situacao));
        EXPECT_TRUE(painel->isHidden());
        EXPECT_EQ(estadoTabelas(), antes);
    }

    // Open when the panel showed; sent to the bank at another workstation before "Gravar".
    executaNativo("UPDATE PG_CRED SET STS_DP = 0 WHERE CD_PG_CRED = " + irrf);
    carregaChave(chaveDoTitulo());
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Acao_momento();
    ASSERT_FALSE(painel->isHidden());
    OutraEstacao(banco.arquivo()).executa({"UPDATE PG_CRED SET STS_DP = 5 WHERE CD_PG_CRED = " + irrf});
    const auto antes = estadoTabelas();
    const V vinculos = linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_PG_CRED_IMP", "CD_PG_CRED_IMP");
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_NE(ui.erros[0].detalhes.find(mensagem("AGUARDANDO RETORNO DO BANCO")), std::string::npos)
        << ui.erros[0].detalhes;
    EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_PG_CRED_IMP", "CD_PG_CRED_IMP"), vinculos);
}

// "Não" on a re-save writes the title without tax payables, and the re-save deletes the ones it had:
// asked before the transaction; a No writes nothing and leaves the panel open, a Yes saves as asked.
TEST_F(RegravacaoPgCred, NaoOnAReSaveAsksBeforeItsTaxPayablesGo)
{
    digitaTitulo();
    grava();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    carregaChave(chaveDoTitulo());
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Acao_momento();
    QWidget* painel = tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    ASSERT_FALSE(painel->isHidden());
    tela->controle<QRadioButton>("optGerarDupNao")->setChecked(true);
    const auto antes = estadoTabelas();
    const V vinculos = linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_PG_CRED_IMP", "CD_PG_CRED_IMP");
    const char* pergunta = "As duplicatas dos impostos retidos já geradas serão excluídas. Confirma?";

    UiProfundidade estacao;
    estacao.respostasCaixa = {vbNo};
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(estacao.caixas.size(), 1u);
    EXPECT_EQ(estacao.caixas[0].texto, pergunta);
    EXPECT_EQ(estacao.profundidades, (std::vector<int>{0}));
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_PG_CRED_IMP", "CD_PG_CRED_IMP"), vinculos);
    EXPECT_FALSE(painel->isHidden());

    estacao.respostasCaixa = {vbYes};
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(estacao.caixas.size(), 3u);
    EXPECT_EQ(estacao.caixas[1].texto, pergunta);
    EXPECT_EQ(estacao.caixas[2].texto, "Registro gravado com sucesso.");
    EXPECT_EQ(vivos(), (V{"10|300"}));
    EXPECT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 0);
    EXPECT_EQ(orfaos(), V{});
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_IMP, VLR_IMP", "CD_IMP"), (V{"1|4.5", "4|6"}));
}

// A bracket whose deduction exceeds its result withholds nothing and hides nothing: the ISS beside it
// still opens the panel and gets its payable. Taxes above the documents they are based on are refused.
TEST_F(RegravacaoPgCred, ATaxBelowZeroHidesNoPayableAndTaxesStayWithinTheDocuments)
{
    executaNativo("INSERT INTO GLB_IMPOSTOS_TBL_IR (COD_IMP, VLR_BC_INI, VLR_BC_FIM, ALIQUOTA, VLR_DEDUCAO) "
                  "VALUES (1, 100, 1000, 1, 20)");
    digitaTitulo();
    tela->mArrayImpostos.SetValue(1, 6, "Sim");
    tela->CalculaImpostos();
    EXPECT_EQ(tela->mArrayImpostos.Value(1, 5).texto(), "0,00"); // 3,00 - 20,00
    EXPECT_EQ(rotulo("LBL_TOT_IMP"), "6,00");
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Acao_momento();
    QWidget* painel = tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    ASSERT_FALSE(painel->isHidden());
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(vivos(), (V{"10|300", "21|6"}));
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_IMP, VLR_IMP", "CD_IMP"), (V{"4|6"}));

    // Lowered to 5,00 with its flat ISS typed as 6,00 (a value the user typed stays): refused.
    carregaChave(chaveDoTitulo());
    ASSERT_EQ(tela->mEstado, 4);
    ASSERT_TRUE(tela->controle<GradeDados>("DBG_IMPOSTO")->editaCelula(1, 4, "6"));
    poe("Txt_Valor", "5,00");
    tela->ValorSaiu("Txt_Valor");
    tela->mArrayNotasFiscais.SetValue(1, 3, "5,00");
    tela->mArrayDespesas.SetValue(1, 4, "5,00");
    tela->CalculaImpostos();
    ASSERT_EQ(rotulo("LBL_TOT_IMP"), "6,00");
    const auto antes = estadoTabelas();
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Acao_momento();
    EXPECT_EQ(ui.caixas.back().texto,
              "O total dos impostos retidos não pode ser maior que o valor da duplicata.");
    EXPECT_TRUE(painel->isHidden());
    EXPECT_EQ(tela->controle<QTabWidget>("SSTab2")->currentIndex(), 1);
    EXPECT_EQ(estadoTabelas(), antes);
}

// Branch 2's live title holds the slip. Typed on branch 1 as stored, with a blank or a dot among its
// digits, it is refused before the question; stored at branch 2 while branch 1's tax panel waits, the
// save refuses it inside its transaction and shows why after the rollback. Nothing is written.
TEST_F(RegravacaoPgCred, ABankSlipOnOneLiveTitleOfTheCompany)
{
    const std::string codigo = "23793381286000000000300000000000100000030000";
    const std::string doRamo2 = "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, "
                                "CD_BARRAS_BOLETA) VALUES (1, 2, 50, '" +
                                codigo + "')";
    executaNativo(
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, "
        "SLD_DP, STS_DP, TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES (1, 2, 50, 2024, "
        "2400050, 1, 10, 'BOLETO', 300, 300, 0, 2, 7, 237, '2024-03-01', '2024-04-01', 1);" +
        doRamo2);
    QWidget* painel = tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    // Save, provision, and the slip's amount that differs from the net value.
    auto digitaComCodigo = [&](const std::string& texto) {
        tela->Limpar();
        tela->mEstado = 1;
        digitaTitulo();
        poe("TXT_CD_BARRAS", texto.c_str());
        ui.respostasCaixa = {vbYes, vbYes, vbYes};
        tela->Acao_momento();
    };
    for (const std::string& texto : {codigo, codigo.substr(0, 10) + " " + codigo.substr(10),
                                     codigo.substr(0, 5) + "." + codigo.substr(5)}) {
        SCOPED_TRACE(texto);
        const auto antes = estadoTabelas();
        digitaComCodigo(texto);
        EXPECT_EQ(ui.caixas.back().texto, kCodigoBarrasDuplicado);
        EXPECT_TRUE(painel->isHidden());
        EXPECT_EQ(estadoTabelas(), antes);
    }

    executaNativo("DELETE FROM PG_CRED_CD_BARRAS");
    digitaComCodigo(codigo);
    ASSERT_FALSE(painel->isHidden());
    OutraEstacao(banco.arquivo()).executa({doRamo2});
    const auto antes = estadoTabelas();
    UiProfundidade estacao;
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(estacao.caixas.size(), 1u);
    EXPECT_EQ(estacao.caixas[0].texto, kCodigoBarrasDuplicado);
    EXPECT_EQ(estacao.profundidades, (std::vector<int>{0}));
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_FALSE(painel->isHidden());
    EXPECT_EQ(tela->mCdPgCred, 0);

    // Branch 2's title cancelled, the slip is free: the same save goes through, and the title saved
    // again keeps its own slip.
    executaNativo("UPDATE PG_CRED SET STS_DP = 3 WHERE CD_FILIAL = 2 AND CD_PG_CRED = 50");
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(estacao.caixas.back().texto, "Registro gravado com sucesso.");
    carregaChave(chaveDoTitulo());
    ASSERT_EQ(texto("TXT_CD_BARRAS").toStdString(), codigo);
    estacao.respostasCaixa = {vbYes, vbYes, vbYes};
    tela->Acao_momento();
    ASSERT_FALSE(painel->isHidden());
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(estacao.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(linhas("PG_CRED_CD_BARRAS B INNER JOIN PG_CRED P ON P.CD_EMP = B.CD_EMP AND P.CD_FILIAL = "
                     "B.CD_FILIAL AND P.CD_PG_CRED = B.CD_PG_CRED",
                     "B.CD_FILIAL, P.STS_DP, B.CD_BARRAS_BOLETA", "B.CD_FILIAL"),
              (V{"1|0|" + codigo, "2|3|" + codigo}));
}
