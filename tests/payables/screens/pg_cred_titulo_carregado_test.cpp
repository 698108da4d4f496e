// Every write path of the payable-title screen acts on the title the screen shows, by its keys as
// loaded: a header typed over it, a search whose load failed, or a title that another workstation
// changed since the load is refused, shows its message and changes no row; the sound path writes
// only the shown title. The rows compared are those of the titles, their bar codes, settlements,
// supplier debits, withheld taxes and tax payables, expense links and pending retentions.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred_regras.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_desp_rat.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

// Branch 2 keeps its own title 1 (the number of branch 1's duplicate 2400001, with a bar code, a
// settlement and an expense line) and an open title 6. Branch 1's title 8 has lost its supplier, so a
// search for it loads nothing; title 9 is partly paid (90,00, balance 30,00 after a 60,00 settlement).
const char* kSonda = R"SQL(
UPDATE GLB_DESP_REC SET TP_DESP_REC = 0, TP = 1, RATEIO_CENTRO_CUSTO = 0;
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 2, 1);
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES
  (1, 1, 2400001, 2024, 0), (1, 2, 2400001, 2024, 0);
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
  (1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1), (1, 2, 2400001, 2024, 78, '2024-03-01', 70, 1),
  (1, 1, 2400008, 2024, 88, '2024-03-01', 80, 1);
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP, TP_DP,
                     CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, DT_CAD, CD_USU) VALUES
  (1, 2, 1, 2024, 2400001, 1, 10, 'OUTRA FILIAL', 70, 70, 0, 2, 7, 237, '2024-03-01', '2024-04-01', '2024-03-01', 1),
  (1, 2, 6, 2024, 2400060, 1, 10, 'ALHEIA', 6, 6, 0, 2, 7, 237, '2024-03-01', '2024-04-01', '2024-03-01', 1),
  (1, 1, 8, 2024, 2400008, 1, 99, 'SEM FORN', 80, 80, 0, 2, 7, 237, '2024-03-01', '2024-04-01', '2024-03-01', 1),
  (1, 1, 9, 2024, 2400009, 1, 10, 'PARCIAL', 90, 30, 2, 2, 7, 237, '2024-03-01', '2024-04-01', '2024-03-01', 1);
INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (1, 2, 1, 'B2'), (1, 1, 8, 'B8');
INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_DESC, VL_JUR, HIST) VALUES
  (1, 1, 9, 1, '2024-03-05', 60, 0, 0, 'PGTO 9'), (1, 2, 1, 1, '2024-03-05', 10, 1, 0, 'PGTO B2');
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF, DT_CAD) VALUES
  (1, 1, 9, 301, 100, 100, '2024-03-01', '2024-03-01'), (1, 2, 10, 301, 100, 70, '2024-03-01', '2024-03-01');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES
  (1, 1, 2400001, 2024, 9), (1, 2, 2400001, 2024, 10);
)SQL";

// The tables keyed by branch and title.
const struct {
    const char* tabela;
    const char* colunas;
} kPorTitulo[] = {
    {"PG_CRED", "CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, NR_DOC, VLR_DP, VLR_DESC, VLR_JUROS, "
                "SLD_DP, STS_DP, TP_DP, HIST, DT_EMIS, DT_VENCTO, DT_CAD, DT_ULT_ALT, CD_USU"},
    {"PG_CRED_CD_BARRAS", "CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA"},
    {"PG_DEB", "CD_FILIAL, CD_PG_CRED, CD_DP_LANC, VL_PGTO, VL_DESC, VL_JUR"},
    {"PG_DEB_FORN_PG_CRED", "CD_FILIAL, CD_PG_CRED, CD_DEB_FORN"},
    {"PG_CRED_PG_CRED_IMP_RETIDO", "CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP, CD_IMPOSTO"},
    {"PG_CRED_IMPOSTO", "CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_IMP"},
    {"PG_CRED_IMPOSTO_VINCULADO", "CD_FILIAL, CD_PG_CRED, CD_IMP"},
};

// The rows of the titles meeting the condition (on CD_FILIAL and CD_PG_CRED) in those tables.
V dosTitulos(const std::string& condicao)
{
    V r;
    for (const auto& t : kPorTitulo)
        for (const auto& l : linhas(t.tabela, t.colunas, "CD_FILIAL, CD_PG_CRED", condicao))
            r.push_back(std::string(t.tabela) + " " + l);
    return r;
}

// Everything a write of the screen may touch.
V tudo()
{
    V r = estadoTabelas();
    for (const auto& l : dosTitulos("1 = 1"))
        r.push_back(l);
    for (const auto& [t, c] : {std::pair{"PG_DEB_FORN", "CD_DEB_FORN, CD_FORN, VLR_DEB"},
                               {"PG_CRED_NF", "CD_FILIAL, NR_DP, ANO, NR_NF"},
                               {"PG_DESP_RAT_PG_CRED", "CD_FILIAL, NR_DP, ANO, CD_RAT_DESP"},
                               {"PG_DESP_RAT", "CD_FILIAL, CD_RAT_DESP, VLR_DESP"},
                               {"PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE", "CD_FILIAL, NR_DP, ANO"}})
        for (const auto& l : linhas(t, c, c))
            r.push_back(std::string(t) + " " + l);
    return r;
}

std::string recusaFilial(const char* acao)
{
    return std::string("A filial de um título gravado não pode ser alterado.\r\nLocalize o título novamente "
                       "antes de ") +
           acao + ".";
}

std::string recusaParcela(const char* acao)
{
    return std::string("A parcela de um título gravado não pode ser alterado.\r\nLocalize o título novamente "
                       "antes de ") +
           acao + ".";
}

std::string recusaPesquisa(const char* acao)
{
    return std::string("O título da tela não é o título pesquisado.\r\nLocalize o título novamente antes de ") +
           acao + ".";
}

// The search dialog hands back branch 1's title of that key.
void pesquisa(PG_CRED& t, long long chave)
{
    gExibePesquisa = [chave](FRM_PESQUISA&) {
        gRetornoPesquisa = db::Valor(chave);
        gRetornoPesquisa2 = db::Valor(1LL);
    };
    t.Pesquisar();
    gExibePesquisa = [](FRM_PESQUISA&) {};
}

// A search for title 8, whose load finds nothing: the screen keeps the title it showed.
void pesquisaSemCarga(PG_CRED& t)
{
    pesquisa(t, 8);
}

// How the header comes to disagree with the title shown, and the refusal that follows.
struct Desvio {
    const char* nome;
    void (*aplica)(PG_CRED&);
    std::string (*mensagem)(const char* acao);
};

const Desvio kDesvios[] = {
    {"a branch typed over", [](PG_CRED& t) { t.controle<QLineEdit>("TXT_FILIAL")->setText("002"); },
     recusaFilial},
    {"an instalment typed over", [](PG_CRED& t) { t.controle<QLineEdit>("TxtParc")->setText("02"); },
     recusaParcela},
    {"a search whose load failed", pesquisaSemCarga, recusaPesquisa},
};

class SondaPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kSonda);
    }
    void TearDown() override
    {
        outra.reset();
        TelaPgCred::TearDown();
        std::vector<QPointer<QWidget>> abertas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_DEB*>(w) || qobject_cast<PG_DESP_RAT*>(w) ||
                qobject_cast<PG_CENTRO_CUSTO_RAT*>(w))
                abertas.emplace_back(w);
        for (QPointer<QWidget>& w : abertas)
            delete w.data();
    }
    // Branch 1's duplicate and instalment on that screen, ready to be saved (one expense line).
    void abre(PG_CRED& t, long dup, int parc)
    {
        t.controle<QLineEdit>("TXT_FILIAL")->setText("001");
        t.controle<QLineEdit>("TxtDUP")->setText(QString::number(dup));
        t.controle<QLineEdit>("TxtParc")->setText(QString::number(parc));
        t.BuscaPgCred(0);
        ASSERT_EQ(t.mCdPgCredCarregado, t.mCdPgCred);
        if (t.mArrayDespesas.UpperBound(1) < 1) t.mArrayDespesas.ReDim(1, 10, 1, 6);
        for (auto [c, v] : {std::pair{1, "0301"}, {2, "ENERGIA"}, {3, "100,00"}, {4, "100,00"}, {5, "03/2024"}})
            t.mArrayDespesas.SetValue(1, c, v);
    }
    // The toolbar's save: Yes to the save and to the provision question (none when the key is refused).
    void grava(PG_CRED& t, bool chaveAceita = true)
    {
        ui.respostasCaixa.push_back(vbYes);
        if (chaveAceita) ui.respostasCaixa.push_back(vbYes);
        t.Acao_momento();
    }
    void cancela(PG_CRED& t)
    {
        ui.respostasCaixa.push_back(vbYes);
        t.Excluir();
        ui.respostasCaixa.clear(); // a refused cancel asks nothing
    }
    bool mostrou(const std::string& texto) const
    {
        for (const auto& c : ui.caixas)
            if (c.texto == texto) return true;
        return false;
    }
    std::unique_ptr<PG_CRED> outra;
};

} // namespace

// P6: the instalment box is part of the key. The save and the cancel refuse an instalment typed over
// the one shown, before their question; with the header as loaded, the cancel marks that instalment only.
TEST_F(SondaPgCred, TheInstalmentBoxIsPartOfTheKey)
{
    abre(*tela, 2400001, 1);
    ASSERT_EQ(tela->mEstado, 4);
    const V antes = tudo();
    tela->controle<QLineEdit>("TxtParc")->setText("02");
    grava(*tela, false);
    EXPECT_EQ(ui.caixas.back().texto, recusaParcela("gravar"));
    tela->Excluir();
    EXPECT_EQ(ui.caixas.back().texto, recusaParcela("cancelar"));
    EXPECT_EQ(tudo(), antes);

    tela->controle<QLineEdit>("TxtParc")->setText("01");
    const V outros = dosTitulos("NOT (CD_FILIAL = 1 AND CD_PG_CRED = 1)");
    cancela(*tela);
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(linhas("PG_CRED", "CD_FILIAL, CD_PG_CRED, STS_DP", "CD_FILIAL, CD_PG_CRED", "STS_DP = 3"),
              (V{"1|1|3"}));
    EXPECT_EQ(dosTitulos("NOT (CD_FILIAL = 1 AND CD_PG_CRED = 1)"), outros);
}

// P1: the withheld-tax panel's own "Gravar" saves the title shown or nothing. Opened on branch 1's
// title 1, it refuses a header typed over that title or a search that left another key behind; a
// search that loads another title (here the partly paid title 9) hides the panel, whose button then
// writes nothing; untouched, it writes title 1 and its tax payable only.
TEST_F(SondaPgCred, TheWithheldTaxPanelSavesTheTitleShownOrNothing)
{
    executaNativo("INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 20, 'RECEITA FEDERAL', 'RFB');"
                  "UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 301, CD_FORN = 20, CD_HIST = 7 WHERE CD_CTR = 1;");
    QWidget* painel = tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    auto abrePainel = [&] {
        abre(*tela, 2400001, 1);
        ASSERT_EQ(tela->mEstado, 4);
        tela->mArrayImpostos.ReDim(1, 10, 1, 7);
        for (auto [c, v] : {std::pair{1, "0001"}, {2, "IRRF"}, {3, "100,00"}, {4, "1,50"}, {5, "1,50"}, {6, "Sim"},
                            {7, "1,50"}})
            tela->mArrayImpostos.SetValue(1, c, v);
        tela->TotalizaImpostos();
        grava(*tela);
        ASSERT_FALSE(painel->isHidden());
    };
    for (const Desvio& d : kDesvios) {
        SCOPED_TRACE(d.nome);
        abrePainel();
        const V antes = tudo();
        d.aplica(*tela);
        EXPECT_FALSE(painel->isHidden());
        tela->CMD_EFETUAR_GRAVACAO_Click();
        EXPECT_EQ(ui.caixas.back().texto, d.mensagem("gravar"));
        EXPECT_EQ(tudo(), antes);
        tela->CMD_CANCELAR_GRAVACAO_Click();
        tela->Limpar();
    }

    abrePainel();
    const V antes = tudo();
    pesquisa(*tela, 9);
    ASSERT_EQ(tela->mCdPgCredCarregado, 9);
    EXPECT_TRUE(painel->isHidden());
    const size_t caixas = ui.caixas.size();
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(ui.caixas.size(), caixas);
    EXPECT_EQ(tudo(), antes);

    abrePainel();
    const V outros = dosTitulos("CD_FILIAL = 2 OR CD_PG_CRED IN (2, 3, 4, 8, 9)");
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(dosTitulos("CD_FILIAL = 2 OR CD_PG_CRED IN (2, 3, 4, 8, 9)"), outros);
    // Title 1 written again (once) under a new key, with its tax payable linked to it.
    const V titulo = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_FILIAL = 1 AND NR_DP = 2400001 AND PARC = 1");
    ASSERT_EQ(titulo.size(), 1u);
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_FILIAL, CD_PG_CRED", "CD_PG_CRED"), (V{"1|" + titulo[0]}));
    EXPECT_EQ(linhas("PG_CRED", "CD_FILIAL, VLR_DP", "CD_PG_CRED", "CD_FORN = 20"), (V{"1|1.5"}));
}

// P2: the import panel's save never deletes: each imported row is a new title with a number of its
// own, whatever the screen behind the panel names (a search that loaded nothing), and a load hides
// the panel.
TEST_F(SondaPgCred, TheImportSaveWritesNewTitlesOnly)
{
    executaNativo("UPDATE PG_FORN SET CGC_CPF = '11222333/0001-81' WHERE CD_FORN = 10;"
                  "UPDATE PRC_FILIAL SET CGC = '44.555.666/0001-72' WHERE CD_FILIAL = 1;");
    QTemporaryDir pasta;
    QWidget* painel = tela->controle<QWidget>("PFImportacao");
    auto carregaArquivo = [&](const std::string& titulo) {
        const std::string caminho = pasta.path().toStdString() + "/titulos" + titulo + ".txt";
        std::ofstream(caminho, std::ios::binary)
            << "11.222.333/0001-81;" + titulo + ";05/03/2024;05/04/2024;40,00;0;0;44555666000172\r\n";
        tela->CmdImportaTitulos_Click();
        tela->controle<QLineEdit>("TxtImportar")->setText("40,00");
        ui.respostasArquivo.push_back(caminho);
        tela->cmdpegaarquivo_Click();
        tela->btnPesquisarTitulos_Click();
        ASSERT_EQ(tela->controle<QTableWidget>("MshImportar")->rowCount(), 2);
    };

    carregaArquivo("555");
    pesquisaSemCarga(*tela);
    ASSERT_EQ(tela->mCdPgCred, 8);
    EXPECT_FALSE(painel->isHidden());
    const V antes = dosTitulos("1 = 1");
    const V numeros = linhas("PG_CRED", "DISTINCT NR_DP", "NR_DP");
    ui.respostasCaixa.push_back(vbYes);
    tela->CmdGravarTitulos_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Titulos importados com Sucesso");
    const V novos = linhas("PG_CRED", "CD_FILIAL, NR_DP, PARC, NR_TIT, VLR_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED > 9");
    ASSERT_EQ(novos.size(), 1u);
    EXPECT_EQ(novos[0].substr(novos[0].find("|1|")), "|1|555|40|0");
    const std::string nrDp = novos[0].substr(2, novos[0].find('|', 2) - 2);
    EXPECT_EQ(std::find(numeros.begin(), numeros.end(), nrDp), numeros.end()) << nrDp;
    EXPECT_EQ(dosTitulos("CD_PG_CRED <= 9"), antes);

    // A title loaded while the panel is open takes the panel away; a save still writes a new title.
    carregaArquivo("556");
    pesquisa(*tela, 1);
    ASSERT_EQ(tela->mCdPgCredCarregado, 1);
    EXPECT_TRUE(painel->isHidden());
    const V antes2 = dosTitulos("CD_PG_CRED <= 9");
    ui.respostasCaixa.push_back(vbYes);
    tela->CmdGravarTitulos_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Titulos importados com Sucesso");
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT", "CD_PG_CRED", "CD_PG_CRED > 9"), (V{"555", "556"}));
    EXPECT_EQ(dosTitulos("CD_PG_CRED <= 9"), antes2);
}

// P4: the payments popup's commands act on the title shown. A header typed over it, or a search that
// left another key behind, refuses the command before anything is sent or any screen opens; branch
// 2's title 1 (the same key) keeps its discount, interest and settlement.
TEST_F(SondaPgCred, ThePaymentsPopupActsOnTheTitleShown)
{
    executaNativo("INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_DESC, VL_JUR, "
                  "HIST) VALUES (1, 1, 1, 1, '2024-03-05', 115, 3, 0, 'PGTO')");
    auto baixasAbertas = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_DEB*>(w) && w->isVisible()) ++n;
        return n;
    };
    const struct {
        int comando;
        const char* acao;
    } comandos[] = {{2, "visualizar a baixa"}, {3, "alterar o título"}, {4, "alterar o título"}};
    for (const Desvio& d : kDesvios)
        for (const auto& c : comandos) {
            SCOPED_TRACE(std::string(d.nome) + ", command " + std::to_string(c.comando));
            abre(*tela, 2400001, 1);
            tela->controle<QTableWidget>("MSHFlexGridPagamentos")->setCurrentCell(1, 1);
            tela->controle<QLineEdit>("Txt_Saldo")->setText("-12,50");
            const V antes = tudo();
            d.aplica(*tela);
            tela->ExecutaComandoMenu(c.comando);
            EXPECT_EQ(ui.caixas.back().texto, d.mensagem(c.acao));
            EXPECT_EQ(tudo(), antes);
            EXPECT_EQ(baixasAbertas(), 0);
            tela->Limpar();
        }

    // As loaded: the settlement screen opens on branch 1's title 1, and the discount goes to it alone.
    abre(*tela, 2400001, 1);
    tela->controle<QTableWidget>("MSHFlexGridPagamentos")->setCurrentCell(1, 1);
    tela->ExecutaComandoMenu(2);
    PG_DEB* baixas = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<PG_DEB*>(w)) baixas = b;
    ASSERT_NE(baixas, nullptr);
    EXPECT_EQ(baixas->Cd_dp, 1);
    EXPECT_EQ(baixas->controle<QLineEdit>("TXT_FILIAL")->text(), "001");
    const V outros = dosTitulos("NOT (CD_FILIAL = 1 AND CD_PG_CRED = 1)");
    tela->ExecutaComandoMenu(3);
    EXPECT_EQ(linhas("PG_CRED", "VLR_DESC", "CD_FILIAL", "CD_PG_CRED = 1"), (V{"3", "-"}));
    EXPECT_EQ(dosTitulos("NOT (CD_FILIAL = 1 AND CD_PG_CRED = 1)"), outros);
    EXPECT_EQ(tela->mCdPgCredCarregado, 1);
}

// P5: "Cancelar duplicata de imposto" cancels a tax payable of the title shown, in the title's branch.
// Typed over (branch 2 has a title 6 of its own) or after a search that loaded nothing, it is refused.
TEST_F(SondaPgCred, CancellingATaxPayableActsOnTheTitleShown)
{
    executaNativo(
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, "
        "STS_DP, TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES "
        "(1, 1, 6, 2024, 2400061, 1, 10, 'IR', 5, 5, 0, 2, 7, 237, '2024-03-01', '2024-04-01', 1);"
        "INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP, CD_IMPOSTO) "
        "VALUES (1, 1, 1, 6, 1);"
        "INSERT OR IGNORE INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'USUARIO MASTER');");
    QTableWidget* aba = tela->controle<QTableWidget>("MSHFlexGridDuplicataImposto");
    for (const Desvio& d : kDesvios) {
        SCOPED_TRACE(d.nome);
        abre(*tela, 2400001, 1);
        ASSERT_EQ(aba->rowCount(), 2);
        aba->setCurrentCell(1, 0);
        const V antes = tudo();
        d.aplica(*tela);
        ui.respostasMenu.push_back(1);
        tela->MSHFlexGridDuplicataImposto_MouseUp(2);
        EXPECT_EQ(ui.caixas.back().texto, d.mensagem("cancelar a duplicata de imposto"));
        EXPECT_EQ(tudo(), antes);
        tela->Limpar();
    }

    abre(*tela, 2400001, 1);
    aba->setCurrentCell(1, 0);
    const V outros = dosTitulos("CD_FILIAL = 2 OR CD_PG_CRED IN (2, 3, 4, 8, 9)");
    ui.respostasMenu.push_back(1);
    tela->MSHFlexGridDuplicataImposto_MouseUp(2);
    EXPECT_EQ(ui.caixas.back().texto, "Transação efetuada com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "CD_FILIAL, STS_DP, NR_TIT", "CD_FILIAL", "CD_PG_CRED = 6"),
              (V{"1|3|6", "2|0|ALHEIA"}));
    EXPECT_NE(linhas("PG_CRED", "HIST", "CD_FILIAL", "CD_FILIAL = 1 AND CD_PG_CRED = 1")
                  .at(0)
                  .find("DUPLICATA DOS IMPOSTOS RETIDOS CANCELADA"),
              std::string::npos);
    EXPECT_EQ(linhas("PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE", "CD_FILIAL, NR_DP, ANO", "CD_FILIAL"),
              (V{"1|2400001|2024"}));
    EXPECT_EQ(dosTitulos("CD_FILIAL = 2 OR CD_PG_CRED IN (2, 3, 4, 8, 9)"), outros);
}

// The two paths read, not probed: the registration-date change and "Excluir despesas\centro custo"
// write on the title shown, by its keys as loaded, and refuse a header typed over it first.
TEST_F(SondaPgCred, TheRegistrationDateAndTheExpenseDeleteActOnTheTitleShown)
{
    const struct {
        const char* nome;
        const char* acao;
        std::function<void()> executa;
    } caminhos[] = {
        {"registration date", "alterar a data de cadastro", [&] { tela->StatusBar1_DblClick(); }},
        {"expense delete", "excluir as despesas", [&] { tela->CmdExcluirDespesas_Click(); }},
    };
    for (const Desvio& d : kDesvios)
        for (const auto& c : caminhos) {
            SCOPED_TRACE(std::string(d.nome) + ", " + c.nome);
            abre(*tela, 2400001, 1);
            ASSERT_TRUE(tela->controle<QPushButton>("CmdExcluirDespesas")->isEnabled());
            const V antes = tudo();
            d.aplica(*tela);
            c.executa();
            EXPECT_EQ(ui.caixas.back().texto, d.mensagem(c.acao));
            EXPECT_TRUE(ui.entradas.empty()) << "nothing asked";
            EXPECT_EQ(tudo(), antes);
            tela->Limpar();
        }

    abre(*tela, 2400001, 1);
    const V outros = dosTitulos("NOT (CD_FILIAL = 1 AND CD_PG_CRED = 1)");
    ui.respostasEntrada.push_back("20/03/2024");
    tela->StatusBar1_DblClick();
    EXPECT_EQ(linhas("PG_CRED", "CD_FILIAL, DT_CAD", "CD_FILIAL", "CD_PG_CRED = 1"),
              (V{"1|20/03/2024", "2|01/03/2024"}));
    EXPECT_EQ(dosTitulos("NOT (CD_FILIAL = 1 AND CD_PG_CRED = 1)"), outros);

    ui.respostasCaixa.push_back(vbYes);
    tela->CmdExcluirDespesas_Click();
    EXPECT_EQ(linhas("PG_DESP_RAT_PG_CRED", "CD_FILIAL, CD_RAT_DESP", "CD_FILIAL"), (V{"2|10"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_FILIAL, CD_RAT_DESP", "CD_FILIAL"), (V{"2|10"}));
    PG_DESP_RAT* rateio = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<PG_DESP_RAT*>(w)) rateio = r;
    ASSERT_NE(rateio, nullptr);
    EXPECT_EQ(rateio->controle<QLineEdit>("TXT_FILIAL")->text().toLong(), 1);
    EXPECT_EQ(rateio->controle<QLineEdit>("TxtDUP")->text().toLong(), 2400001);
}

// P3: two workstations (two screens on one database) on branch 1's title 1. B's save or cancel goes
// through, or another program changes one column of the row; A, which loaded the title before, then
// finds it changed: its save, cancel, tax-payable cancel (popup command 1) or registration date is
// refused with the message and changes nothing, so B's work is never undone or done twice.
namespace {
// An open tax payable (title 6) withheld from branch 1's title 1.
const char* kDupImposto =
    "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, "
    "STS_DP, TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO, CD_USU) VALUES "
    "(1, 1, 6, 2024, 2400061, 1, 10, 'IR', 5, 5, 0, 2, 7, 237, '2024-03-01', '2024-04-01', 1);"
    "INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP, CD_IMPOSTO) "
    "VALUES (1, 1, 1, 6, 1);"
    "INSERT OR IGNORE INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'USUARIO MASTER');";
enum class AcaoA { Grava, Cancela, CancelaDupImposto, DataCadastro };
struct Concorrencia {
    const char* nome;
    bool bCancela;       // B's action: cancel, else save
    AcaoA a;             // A's action afterwards
    const char* mudanca; // instead of B: this change made elsewhere
};
} // namespace

class DuasEstacoes : public SondaPgCred, public ::testing::WithParamInterface<Concorrencia> {};

TEST_P(DuasEstacoes, TheSecondWriterFindsTheTitleChanged)
{
    const Concorrencia& c = GetParam();
    if (c.a == AcaoA::CancelaDupImposto) executaNativo(kDupImposto);
    outra = std::make_unique<PG_CRED>();
    outra->Form_Load();
    abre(*tela, 2400001, 1);
    abre(*outra, 2400001, 1);
    ASSERT_EQ(tela->mEstado, 4);
    ASSERT_EQ(outra->mEstado, 4);

    if (c.mudanca) {
        executaNativo(c.mudanca);
    } else if (c.bCancela) {
        cancela(*outra);
        ASSERT_EQ(outra->mEstado, 1);
    } else {
        grava(*outra);
        ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    }
    const V depoisDeB = tudo();
    ui.caixas.clear();
    if (c.a == AcaoA::Cancela) {
        cancela(*tela);
    } else if (c.a == AcaoA::DataCadastro) {
        ui.respostasEntrada.push_back("20/03/2024");
        tela->StatusBar1_DblClick();
    } else if (c.a == AcaoA::CancelaDupImposto) {
        tela->controle<QTableWidget>("MSHFlexGridDuplicataImposto")->setCurrentCell(1, 0);
        ui.respostasMenu.push_back(1);
        tela->MSHFlexGridDuplicataImposto_MouseUp(2);
        EXPECT_EQ(ui.caixas.back().texto, "Transação não efetuada.");
    } else {
        grava(*tela);
        EXPECT_EQ(ui.caixas.back().texto, "Transação não efetuada.");
    }
    EXPECT_TRUE(mostrou(kTituloAlterado));
    EXPECT_EQ(tudo(), depoisDeB);
    EXPECT_EQ(tela->mCdPgCred, 1) << "the title stays on the screen";
    EXPECT_EQ(linhas("PG_CRED", "COUNT(*)", "1", "CD_FILIAL = 1 AND NR_DP = 2400001 AND PARC = 1"), (V{"1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DuasEstacoes,
    ::testing::Values(
        Concorrencia{"B_cancela_A_grava", true, AcaoA::Grava, nullptr},
        Concorrencia{"B_grava_A_grava", false, AcaoA::Grava, nullptr},
        Concorrencia{"B_cancela_A_cancela", true, AcaoA::Cancela, nullptr},
        Concorrencia{"B_grava_A_cancela", false, AcaoA::Cancela, nullptr},
        Concorrencia{"baixa_A_grava", false, AcaoA::Grava,
                     "UPDATE PG_CRED SET SLD_DP = 50, STS_DP = 2 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"baixa_A_cancela", false, AcaoA::Cancela,
                     "UPDATE PG_CRED SET SLD_DP = 50, STS_DP = 2 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"valor_A_grava", false, AcaoA::Grava,
                     "UPDATE PG_CRED SET VLR_DP = 100.01 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"desconto_A_grava", false, AcaoA::Grava,
                     "UPDATE PG_CRED SET VLR_DESC = 15.01 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"vencimento_A_grava", false, AcaoA::Grava,
                     "UPDATE PG_CRED SET DT_VENCTO = '2024-04-02' WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{
            "hora_da_emissao_A_grava", false, AcaoA::Grava,
            "UPDATE PG_CRED SET DT_EMIS = '2024-03-01 10:00:00' WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"fornecedor_A_grava", false, AcaoA::Grava,
                     "UPDATE PG_CRED SET CD_FORN = 99 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"historico_nulo_A_grava", false, AcaoA::Grava,
                     "UPDATE PG_CRED SET HIST = NULL WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"documento_preenchido_A_grava", false, AcaoA::Grava,
                     "UPDATE PG_CRED SET NR_DOC = 'DOC 9' WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"alteracao_datada_A_cancela", false, AcaoA::Cancela,
                     "UPDATE PG_CRED SET DT_ULT_ALT = '2024-03-09 08:30:00', CD_USU = 2 WHERE CD_FILIAL = 1 "
                     "AND CD_PG_CRED = 1"},
        Concorrencia{"codigo_de_barras_A_grava", false, AcaoA::Grava,
                     "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES "
                     "(1, 1, 1, 'B1')"},
        Concorrencia{"B_grava_A_cancela_dup_imposto", false, AcaoA::CancelaDupImposto, nullptr},
        Concorrencia{"valor_A_cancela_dup_imposto", false, AcaoA::CancelaDupImposto,
                     "UPDATE PG_CRED SET VLR_DP = 90 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"},
        Concorrencia{"vencimento_A_altera_data_de_cadastro", false, AcaoA::DataCadastro,
                     "UPDATE PG_CRED SET DT_VENCTO = '2024-04-02' WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"}),
    [](const ::testing::TestParamInfo<Concorrencia>& i) { return std::string(i.param.nome); });

// The refusal of a title changed elsewhere waits for the rollback: the save and the registration date
// show their boxes with no transaction holding the rows.
TEST_F(SondaPgCred, TheChangedTitleBoxOpensAfterTheRollback)
{
    for (const AcaoA a : {AcaoA::Grava, AcaoA::DataCadastro}) {
        SCOPED_TRACE(a == AcaoA::Grava ? "grava" : "data de cadastro");
        abre(*tela, 2400001, 1);
        ASSERT_EQ(tela->mEstado, 4);
        executaNativo("UPDATE PG_CRED SET VLR_DESC = VLR_DESC + 0.01 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1");
        UiProfundidade uiA;
        if (a == AcaoA::Grava) {
            uiA.respostasCaixa = {vbYes, vbYes}; // the save and the provision question
            tela->Acao_momento();
        } else {
            uiA.respostasEntrada.push_back("20/03/2024");
            tela->StatusBar1_DblClick();
        }
        const V textos = uiA.textos();
        EXPECT_NE(std::find(textos.begin(), textos.end(), kTituloAlterado), textos.end());
        for (int p : uiA.profundidades)
            EXPECT_EQ(p, 0);
        EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
    }
}

// The screen's own writes on the title it keeps loaded (the note of a cancelled tax payable, the
// registration date) are no change made elsewhere: the title still saves afterwards.
TEST_F(SondaPgCred, TheScreensOwnWritesKeepTheTitleSavable)
{
    executaNativo(kDupImposto);
    const struct {
        const char* nome;
        std::function<void()> escreve;
    } caminhos[] = {
        {"tax payable cancel",
         [&] {
             tela->controle<QTableWidget>("MSHFlexGridDuplicataImposto")->setCurrentCell(1, 0);
             ui.respostasMenu.push_back(1);
             tela->MSHFlexGridDuplicataImposto_MouseUp(2);
             ASSERT_EQ(ui.caixas.back().texto, "Transação efetuada com sucesso.");
         }},
        {"registration date",
         [&] {
             ui.respostasEntrada.push_back("20/03/2024");
             tela->StatusBar1_DblClick();
             ASSERT_EQ(linhas("PG_CRED", "DT_CAD", "CD_PG_CRED", "CD_FILIAL = 1 AND NR_DP = 2400001 AND PARC = 1"),
                       (V{"20/03/2024"}));
         }},
    };
    for (const auto& c : caminhos) {
        SCOPED_TRACE(c.nome);
        abre(*tela, 2400001, 1);
        c.escreve();
        grava(*tela);
        EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
        EXPECT_FALSE(mostrou(kTituloAlterado));
    }
}

// P16: cancelling a duplicate of an inbound invoice asks its question before the transaction begins,
// so another workstation's write is never held up by it; what that workstation did while the question
// waited (an instalment settled, the invoice link removed) is found again after the title is held:
// the cancel is refused after its rollback with "O título foi alterado..." and "Transação não
// efetuada.", and no row changes. Left alone, every instalment is cancelled. No box of the cancel opens
// while its transaction is held.
namespace {
struct EnquantoPergunta {
    const char* nome;
    std::vector<std::string> outra; // what the other workstation does while the question waits
    bool recusa;
};

struct UiPergunta : UiProfundidade {
    std::function<void()> aoPerguntar;
    int mostraCaixa(const CaixaMensagem& c) override
    {
        if (c.simNao && c.texto.rfind("Duplicata gerada por uma entrada de mercadoria", 0) == 0 && aoPerguntar)
            aoPerguntar();
        return UiProfundidade::mostraCaixa(c);
    }
};
} // namespace

class CancelaNotaDuasEstacoes : public SondaPgCred, public ::testing::WithParamInterface<EnquantoPergunta> {};

TEST_P(CancelaNotaDuasEstacoes, TheQuestionHoldsNothingAndTheCancelSeesWhatChanged)
{
    const EnquantoPergunta& c = GetParam();
    executaNativo("INSERT INTO PG_CRED_EST_NF_ENT (CD_EMP, CD_FILIAL, NR_DP, ANO, PARC, CD_NF) VALUES "
                  "(1, 1, 2400001, 2024, 1, 500)");
    abre(*tela, 2400001, 1);
    UiPergunta uiA;
    OutraEstacao estacao(banco.arquivo());
    V depois;
    uiA.aoPerguntar = [&] {
        estacao.executa(c.outra);
        depois = linhasPagarBanco();
    };
    uiA.respostasCaixa = {vbYes, vbYes};
    tela->Excluir();
    for (int p : uiA.profundidades)
        EXPECT_EQ(p, 0);
    if (c.recusa) {
        EXPECT_EQ(linhasPagarBanco(), depois);
        const V textos = uiA.textos();
        ASSERT_GE(textos.size(), 2u);
        EXPECT_EQ(textos[textos.size() - 2], kTituloAlterado);
        EXPECT_EQ(textos.back(), "Transação não efetuada.");
        EXPECT_EQ(tela->mCdPgCred, 1) << "the title stays on the screen";
    } else {
        EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, STS_DP", "CD_PG_CRED", "CD_FILIAL = 1 AND NR_DP = 2400001"),
                  (V{"1|3", "2|3", "3|3"}));
        EXPECT_EQ(contaLinhas("PG_CRED_EST_NF_ENT"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CancelaNotaDuasEstacoes,
    ::testing::Values(
        EnquantoPergunta{"parcela_liquidada",
                         {"INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_DESC, "
                          "VL_JUR, HIST) VALUES (1, 1, 3, 1, '2024-03-10', 100, 0, 0, 'PGTO 3')",
                          "UPDATE PG_CRED SET SLD_DP = 0, STS_DP = 1 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 3"},
                         true},
        EnquantoPergunta{"vinculo_da_nota_removido", {"DELETE FROM PG_CRED_EST_NF_ENT"}, true},
        EnquantoPergunta{"titulo_alterado",
                         {"UPDATE PG_CRED SET VLR_DP = 99 WHERE CD_FILIAL = 1 AND CD_PG_CRED = 1"}, true},
        EnquantoPergunta{"nada", {}, false}),
    [](const ::testing::TestParamInfo<EnquantoPergunta>& i) { return std::string(i.param.nome); });

// A tax payable that the bank is paying (an active payment order) is not cancelled, neither by the
// title's cancel nor by the tax-payables tab's own command: the order's message, and no row changes.
TEST_F(SondaPgCred, ATaxPayableWithAnActiveOrderIsNotCancelled)
{
    executaNativo(kDupImposto);
    executaNativo("INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, "
                  "SITUACAO, CD_STATUS) VALUES (1, 1, 6, 1, 1, 2)");
    abre(*tela, 2400001, 1);
    const V antes = tudo();
    const V banco = linhasPagarBanco();
    // The refusal names the order's payable and its status.
    const std::string recusa =
        std::string(kOrdemPagamentoVinculada) + "\r\nOrdem de Pagamento da duplicata 2400061/01: APROVADO.";
    {
        UiProfundidade uiA;
        tela->controle<QTableWidget>("MSHFlexGridDuplicataImposto")->setCurrentCell(1, 0);
        uiA.respostasMenu.push_back(1);
        tela->MSHFlexGridDuplicataImposto_MouseUp(2);
        EXPECT_EQ(uiA.textos(), (V{recusa, "Transação não efetuada."}));
        EXPECT_EQ(uiA.profundidades, (std::vector<int>{0, 0}));
    }
    EXPECT_EQ(tudo(), antes);
    {
        UiProfundidade uiA;
        uiA.respostasCaixa.push_back(vbYes);
        tela->Excluir();
        EXPECT_EQ(uiA.textos().back(), recusa);
        for (int p : uiA.profundidades)
            EXPECT_EQ(p, 0);
    }
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(linhasPagarBanco(), banco);
}
