// The withheld taxes of the payable-title screen: the recalculation over the progressive table, the
// grid's cell rules, the tax search and the tax a title pays; then the payables for withheld taxes:
// the proposal panel, its save with the title in one transaction, and the cancel from the tab.
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

#include "fixture_pg_cred.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

// Tax 1 (IRRF) has a progressive table with an open top, tax 2 (PIS) one bracket only; IRRF and ISS
// are registered with their collector, expense account and history, PIS lacks its collector.
const char* kImpostos = R"SQL(
UPDATE GLB_DESP_REC SET TP_DESP_REC = 0, TP = 1, RATEIO_CENTRO_CUSTO = 0, STS_CNT = 0;
INSERT INTO GLB_GRP_USU (CD_GRP, DS_GRP, TD_PRIV, STS_GRP) VALUES (1, 'FINANCEIRO', 0, 0);
INSERT INTO GLB_USU_GRP (CD_USU, CD_GRP) VALUES (1, 1);
INSERT INTO GLB_GRP_USU_GLB_DESP_REC (CD_EMP, CD_DESP_REC, CD_GRP) VALUES (1, 301, 1);
INSERT OR IGNORE INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'USUARIO MASTER DO SISTEMA');
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES (1, 1, 2400001, 2024, 0);
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 20, 'RECEITA FEDERAL', 'RFB'),
  (1, 21, 'PREFEITURA', 'PREF');
INSERT INTO GLB_IMPOSTOS_TBL_IR (COD_IMP, VLR_BC_INI, VLR_BC_FIM, ALIQUOTA, VLR_DEDUCAO) VALUES
  (1, 1000, 2000, 7.5, 50), (1, 2000.01, 3000, 15, 200), (1, 4000, 4000, 27.5, 600), (2, 100, 200, 1, 0);
UPDATE GLB_IMPOSTOS SET FLAG_DEDUCAO = 1 WHERE CD_CTR IN (1, 2);
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 301, CD_FORN = 20, CD_HIST = 7 WHERE CD_CTR = 1;
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 301, CD_HIST = 7 WHERE CD_CTR = 2;
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 302, CD_FORN = 21, CD_HIST = 5 WHERE CD_CTR = 4;
)SQL";

class ImpostosPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kImpostos);
    }
    GradeDados* grade(const char* nome) { return tela->controle<GradeDados>(nome); }
    // A new title of supplier 10 for 300,00: one document (its identifier) and one expense line.
    void digitaTitulo(const char* titulo = "900") { digitaTituloFornecedor10(titulo); }
    // One tax row: code, name, base, rate, value, deduction, own rate.
    void imposto(int linha, const V& celulas)
    {
        if (tela->mArrayImpostos.UpperBound(1) < linha) tela->mArrayImpostos.ReDim(1, linha + 2, 1, 7);
        for (size_t c = 0; c < celulas.size(); ++c)
            tela->mArrayImpostos.SetValue(linha, static_cast<int>(c) + 1, celulas[c]);
        grade("DBG_IMPOSTO")->modelo()->recarrega();
    }
    V linhaArray(const ArrayGrade& a, int r)
    {
        V l;
        for (int c = a.LowerBound(2); c <= a.UpperBound(2); ++c)
            l.push_back(a.Value(r, c).textoOu(""));
        return l;
    }
    // The documents total: one document of that value.
    void documentos(const char* valor)
    {
        tela->mArrayNotasFiscais.ReDim(1, 10, 1, 5);
        tela->mArrayNotasFiscais.SetValue(1, 1, "000900");
        tela->mArrayNotasFiscais.SetValue(1, 2, "10/03/2024");
        tela->mArrayNotasFiscais.SetValue(1, 3, valor);
        tela->CalculaImpostos();
    }
    void taxasDoTitulo()
    {
        imposto(1, {"0001", "IRRF", "300,00", "1,50", "4,50", "Sim", "1,50"});
        imposto(2, {"0002", "PIS", "300,00", "0,65", "1,95", "Sim", "0,65"});
        tela->TotalizaImpostos();
    }
    // Yes to the save and to the provision question.
    void grava()
    {
        ui.respostasCaixa = {vbYes, vbYes};
        tela->Acao_momento();
    }
    QWidget* painel() { return tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS"); }
    // The save through the tax-payables panel, its payables generated.
    void gravaComPainel()
    {
        tela->hide();
        grava();
        ASSERT_FALSE(painel()->isHidden());
        tela->CMD_EFETUAR_GRAVACAO_Click();
        ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    }
    std::string chaveDoTitulo(const std::string& titulo = "900")
    {
        return linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "NR_TIT = '" + titulo + "'").at(0);
    }
    void mostra()
    {
        tela->show();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    }
    // Base, rate, value, deduction and own rate of a tax row.
    V numerosImposto(int linha)
    {
        const V l = linhaArray(tela->mArrayImpostos, linha);
        return V(l.begin() + 2, l.end());
    }
};

} // namespace

TEST_F(ImpostosPgCred, TheRecalculationByBracketOrFlatRate)
{
    tela->Acao_momento();
    const struct {
        const char* codigo;
        const char* total;
        const char* deducao;
        V esperado; // base, rate, value
    } casos[] = {
        {"0001", "1.000,00", "Sim", {"1.000,00", "7,50", "25,00"}},   // on the first lower bound
        {"0001", "2.000,00", "Sim", {"2.000,00", "7,50", "100,00"}},  // on its upper bound
        {"0001", "2.500,00", "Sim", {"2.500,00", "15,00", "175,00"}}, // inside the second
        {"0001", "1.000,10", "Sim", {"1.000,10", "7,50", "25,01"}},   // 25,0075 rounds away from zero
        {"0001", "3.500,00", "Sim", {"3.500,00", "1,50", "52,50"}},   // between brackets: own rate
        {"0001", "500,00", "Sim", {"500,00", "1,50", "7,50"}},        // below the first
        {"0001", "5.000,00", "Sim", {"5.000,00", "27,50", "775,00"}}, // above all: the open top
        {"0001", "2.500,00", "Não", {"2.500,00", "8,88", "7,77"}},    // no deduction: a flat rate
        {"0002", "500,00", "Sim", {"9,99", "8,88", "7,77"}},          // above all, no open top: kept
        {"0007", "500,00", "Sim", {"500,00", "8,88", "7,77"}},        // flat rate: a typed value stays
    };
    for (const auto& c : casos) {
        imposto(1, {c.codigo, "IMPOSTO", "9,99", "8,88", "7,77", c.deducao, "1,50"});
        documentos(c.total);
        const V l = linhaArray(tela->mArrayImpostos, 1);
        EXPECT_EQ(V(l.begin() + 2, l.begin() + 5), c.esperado)
            << c.codigo << " " << c.total << " " << c.deducao;
        EXPECT_EQ(rotulo("LBL_TOT_IMP").toStdString(), c.esperado[2]);
    }
    // A bracketed tax without the deduction whose value is its base x rate follows the new base.
    imposto(1, {"0001", "IRRF", "1.000,00", "1,50", "15,00", "Não", "1,50"});
    documentos("2.500,00");
    EXPECT_EQ(numerosImposto(1), (V{"2.500,00", "1,50", "37,50", "Não", "1,50"}));
    // A flat-rate tax without a value takes base x rate; without documents nothing is recalculated.
    imposto(1, {"0007", "X", "0,00", "2,00", "0,00", "Não", "2,00"});
    documentos("150,00");
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1)[4], "3,00");
    imposto(1, {"0001", "IRRF", "1,00", "2,00", "3,00", "Sim", "1,50"});
    documentos("");
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1)[4], "3,00");
    EXPECT_EQ(rotulo("LBL_TOT_IMP"), "3,00");
}

TEST_F(ImpostosPgCred, CellRulesKeepBaseRateAndValueTogether)
{
    tela->Acao_momento();
    imposto(1, {"0007", "X", "1.000,00", "1,50", "15,00", "Não", "1,50"});
    documentos("1.000,00");
    GradeDados* g = grade("DBG_IMPOSTO");
    auto linha = [&] {
        const V l = linhaArray(tela->mArrayImpostos, 1);
        return V(l.begin() + 2, l.begin() + 5);
    };

    // A base above the documents total is refused; the total itself is accepted.
    EXPECT_FALSE(g->editaCelula(1, 2, "1200"));
    EXPECT_EQ(ui.caixas.back().texto,
              "Valor do imposto não deverá ser superior ao valor das notas fiscais relacionadas.");
    EXPECT_EQ(linha(), (V{"1.000,00", "1,50", "15,00"}));
    EXPECT_TRUE(g->editaCelula(1, 2, "800,5"));
    EXPECT_EQ(linha(), (V{"800,50", "1,50", "12,01"}));
    EXPECT_EQ(rotulo("LBL_TOT_IMP"), "12,01");
    EXPECT_TRUE(g->editaCelula(1, 3, "2,5"));
    EXPECT_EQ(linha(), (V{"800,50", "2,50", "20,01"}));
    EXPECT_TRUE(g->editaCelula(1, 4, "40,025"));
    EXPECT_EQ(linha(), (V{"800,50", "5,00", "40,03"}));
    // A value of 0 zeroes base and rate; a value over a base of 0 leaves the rate.
    EXPECT_TRUE(g->editaCelula(1, 4, "0"));
    EXPECT_EQ(linha(), (V{"0,00", "0,00", "0,00"}));
    // A rate that is no number is refused (an empty one reads 0).
    EXPECT_FALSE(g->editaCelula(1, 3, "abc"));
    EXPECT_EQ(ui.caixas.back().texto,
              "O valor digitado em \"% cobrado\" (linha 1) não é um número: abc\r\n\r\n"
              "Digite o valor sem separador de milhar, como 1000,00.");
    EXPECT_TRUE(g->editaCelula(1, 4, "7"));
    EXPECT_EQ(linha(), (V{"0,00", "0,00", "7,00"}));
    EXPECT_TRUE(g->editaCelula(1, 2, " "));
    EXPECT_EQ(linha()[0], "0,00");
    // Outside the entry modes every edit is refused.
    tela->mEstado = 1;
    EXPECT_FALSE(g->editaCelula(1, 1, "OUTRO"));
    EXPECT_EQ(tela->mArrayImpostos.Value(1, 2).texto(), "X");

    // Keys: digits and separators in code and base; the tax-link code takes the same.
    EXPECT_EQ(g->filtraTecla(0, "a"), 0);
    EXPECT_EQ(g->filtraTecla(2, "5"), '5');
    EXPECT_EQ(g->filtraTecla(1, "a"), 'a');
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    QLineEdit* codigo = tela->controle<QLineEdit>("TxtCdImposto");
    codigo->setFocus();
    QTest::keyClicks(codigo, "1a,2");
    EXPECT_EQ(codigo->text(), "1,2");
    // Enter on a row without a tax, past its code, moves on to the expense lines.
    g->setFocus();
    g->setCurrentIndex(g->modelo()->index(1, 1));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_TRUE(grade("TDBGridDespesas")->hasFocus());
}

// A negative base, rate or value is refused in its cell: it would withhold less than nothing and hide
// the other taxes' payables behind a total of 0.
TEST_F(ImpostosPgCred, ANegativeTaxIsRefusedInItsCell)
{
    tela->Acao_momento();
    imposto(1, {"0007", "X", "1.000,00", "1,50", "15,00", "Não", "1,50"});
    documentos("1.000,00");
    GradeDados* g = grade("DBG_IMPOSTO");
    for (auto [coluna, texto] : {std::pair{2, "-5,00"}, {3, "-1,50"}, {4, "-10,00"}, {4, "-0,01"}}) {
        SCOPED_TRACE(texto);
        ui.caixas.clear();
        EXPECT_FALSE(g->editaCelula(1, coluna, texto));
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto, "Valor do imposto não pode ser negativo.");
        const V l = linhaArray(tela->mArrayImpostos, 1);
        EXPECT_EQ(V(l.begin() + 2, l.begin() + 5), (V{"1.000,00", "1,50", "15,00"}));
        EXPECT_EQ(rotulo("LBL_TOT_IMP"), "15,00");
    }
}

TEST_F(ImpostosPgCred, TheSearchAddsTaxesAfterTheReplaceQuestion)
{
    auto anterior = gExibePesquisa;
    std::vector<long long> escolha;
    int pesquisas = 0;
    gExibePesquisa = [&](FRM_PESQUISA& f) {
        ++pesquisas;
        EXPECT_EQ(f.configuracao().modo, 1);
        gContasSelecionadas.ReDim(0, static_cast<int>(escolha.size()), 0, 0);
        for (size_t i = 0; i < escolha.size(); ++i)
            gContasSelecionadas.SetValue(static_cast<int>(i) + 1, 0, db::Valor(escolha[i]));
    };
    tela->Acao_momento();
    poe("Txt_Valor", "1.234,5");
    GradeDados* g = grade("DBG_IMPOSTO");
    g->setCurrentIndex(g->modelo()->index(0, 0));

    // An empty grid takes the choice from row 1 without a question (F2).
    escolha = {4, 2};
    QTest::keyClick(g, Qt::Key_F2);
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1),
              (V{"00004", "ISS", "1.234,50", "0,00", "0,00", "Não", "0,00"}));
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 2)[0], "00002");
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 2)[5], "Sim");

    // No: added after the rows; a tax already held on another row is refused, named in a warning, and
    // keeps its place in the sequence empty; an unknown code is skipped. The cell's button opens the
    // same search.
    escolha = {2, 1, 99, 5};
    ui.respostasCaixa.push_back(vbNo);
    g->setCurrentIndex(g->modelo()->index(0, 0));
    ASSERT_NE(g->botaoCelula(), nullptr);
    EXPECT_TRUE(g->botaoCelula()->isVisibleTo(g));
    g->botaoCelula()->click();
    ASSERT_GE(ui.caixas.size(), 2u);
    EXPECT_EQ(ui.caixas[ui.caixas.size() - 2].texto,
              "Deseja Substituir os itens existente pela nova seleção?");
    EXPECT_EQ(ui.caixas.back().texto,
              "Imposto já informado em outra linha, não incluído novamente:\r\n00002 - PIS (linha 2)");
    std::vector<std::string> codigos;
    for (int r = 1; r <= tela->mArrayImpostos.UpperBound(1); ++r)
        codigos.push_back(tela->mArrayImpostos.Value(r, 1).textoOu(""));
    EXPECT_EQ(V(codigos.begin(), codigos.begin() + 7), (V{"00004", "00002", "", "00001", "", "00005", ""}));

    // Yes: the choice replaces the rows; an empty choice asks nothing and changes nothing.
    escolha = {7};
    ui.respostasCaixa.push_back(vbYes);
    g->botaoCelula()->click();
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1)[0], "00007");
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 2)[0], "");
    escolha = {};
    const size_t caixas = ui.caixas.size();
    QTest::keyClick(g, Qt::Key_F2);
    EXPECT_EQ(ui.caixas.size(), caixas);
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1)[0], "00007");

    // Outside the entry modes the search does not open.
    tela->mEstado = 1;
    const int antes = pesquisas;
    tela->DBG_IMPOSTO_ButtonClick();
    EXPECT_EQ(pesquisas, antes);
    gExibePesquisa = anterior;
}

// Which cells of the title's grids take typing: a tax's code, name and deduction (the catalogue's
// flag), the documents' stock-entry link and its invoice code, and everything of the tax-payables
// proposal but its due date are the program's; typed into, they are refused and keep what they hold.
TEST_F(ImpostosPgCred, TheColumnsTheProgramFillsTakeNoTyping)
{
    digitaTitulo();
    taxasDoTitulo();
    imposto(2, {"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"});
    tela->mArrayNotasFiscais.SetValue(1, 4, "NAO");
    tela->mArrayNotasFiscais.SetValue(1, 5, "0");
    grava();
    ASSERT_FALSE(painel()->isHidden());
    const struct {
        const char* grade;
        std::vector<int> digitaveis;
    } grades[] = {
        {"DBG_IMPOSTO", {2, 3, 4, 6}},
        {"TDBGridNotasFiscais", {0, 1, 2}},
        {"TDB_GERAR_DUP_IMPOSTOS", {3}},
    };
    for (const auto& g : grades) {
        GradeDados* grade = this->grade(g.grade);
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            SCOPED_TRACE(std::string(g.grade) + " " + std::to_string(c));
            const bool digitavel = std::count(g.digitaveis.begin(), g.digitaveis.end(), c) > 0;
            EXPECT_EQ((grade->model()->flags(grade->model()->index(0, c)) & Qt::ItemIsEditable) != 0,
                      digitavel);
            if (digitavel) continue;
            const QString antes = grade->celula(1, c);
            EXPECT_FALSE(grade->editaCelula(1, c, "3"));
            EXPECT_EQ(grade->celula(1, c), antes);
        }
    }
    // The ISS row's "Valor Retido" in the proposal, clicked and typed over: nothing opens or changes.
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    GradeDados* proposta = grade("TDB_GERAR_DUP_IMPOSTOS");
    proposta->setFocus();
    proposta->setCurrentIndex(proposta->model()->index(1, 2));
    QTest::keyClicks(proposta, "50");
    QTest::keyClick(proposta, Qt::Key_Return);
    EXPECT_EQ(proposta->celula(2, 2), "6,00");
    EXPECT_EQ(proposta->viewport()->findChild<QLineEdit*>(), nullptr);
}

// A row's tax is set only by choosing it from the list: "3" typed over the ISS row's code, or "QQQ"
// over the IRRF row's name, reaches neither row, and the save withholds and pays IRRF and ISS.
TEST_F(ImpostosPgCred, ATaxIsChosenNotTyped)
{
    digitaTitulo();
    imposto(1, {"0001", "IRRF", "300,00", "1,50", "4,50", "Sim", "1,50"});
    imposto(2, {"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"});
    tela->TotalizaImpostos();
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    GradeDados* g = grade("DBG_IMPOSTO");
    g->setFocus();
    for (auto [linha, coluna, texto] : {std::tuple{1, 0, "3"}, {0, 1, "QQQ"}}) {
        g->setCurrentIndex(g->model()->index(linha, coluna));
        QTest::keyClicks(g, texto);
        QTest::keyClick(g, Qt::Key_Return);
    }
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1),
              (V{"0001", "IRRF", "300,00", "1,50", "4,50", "Sim", "1,50"}));
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 2),
              (V{"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"}));
    ASSERT_NO_FATAL_FAILURE(gravaComPainel());
    const std::string titulo = chaveDoTitulo();
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_IMP, VLR_IMP", "CD_IMP", "CD_PG_CRED = " + titulo),
              (V{"1|4.5", "4|6"}));
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_IMPOSTO", "CD_IMPOSTO"), (V{"1", "4"}));
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT", "NR_TIT", "CD_PG_CRED > " + titulo),
              (V{"900 - IRRF", "900 - ISS"}));
}

// IRRF chosen from the list on a 500,00 title lies below its first bracket, where its own rate
// applies, and the list gives it none: a rate typed in "Imposto original", or in "% cobrado" while
// the own rate is still 0,00 (or still the rate typed before), lasts through the recalculation and is
// saved. A supplier's row keeps the supplier's rate as its own.
TEST_F(ImpostosPgCred, ATaxFromTheListKeepsTheRateTypedForIt)
{
    gExibePesquisa = [](FRM_PESQUISA&) {
        gContasSelecionadas.ReDim(0, 1, 0, 0);
        gContasSelecionadas.SetValue(1, 0, db::Valor(1LL));
    };
    GradeDados* g = grade("DBG_IMPOSTO");
    const struct {
        const char* titulo;
        int coluna;
        std::vector<const char*> digitados;
    } casos[] = {{"900", 6, {"1,5"}}, {"901", 3, {"2"}}, {"902", 3, {"2", "1,5"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        digitaTitulo(c.titulo);
        tela->mArrayDespesas.SetValue(1, 4, "500,00");
        poe("Txt_Valor", "500,00");
        tela->ValorSaiu("Txt_Valor");
        mostra();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 0));
        g->botaoCelula()->click();
        ASSERT_EQ(numerosImposto(1), (V{"500,00", "0,00", "0,00", "Sim", "0,00"}));
        for (const char* d : c.digitados)
            DigitaCelula(g, 1, c.coluna, d);
        const std::string taxa = c.digitados.back() == std::string("2") ? "2,00" : "1,50",
                          valor = taxa == "2,00" ? "10,00" : "7,50";
        // Leaving the title value recalculates the taxes.
        tela->ValorSaiu("Txt_Valor");
        EXPECT_EQ(numerosImposto(1), (V{"500,00", taxa, valor, "Sim", taxa}));
        EXPECT_EQ(rotulo("LBL_TOT_IMP").toStdString(), valor);
        ASSERT_NO_FATAL_FAILURE(gravaComPainel());
        const std::string retido = valor == "10,00" ? "10" : "7.5";
        EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_IMP, PERC_IMP, VLR_IMP", "CD_IMP",
                         "CD_PG_CRED = " + chaveDoTitulo(c.titulo)),
                  (V{"1|" + std::string(taxa == "2,00" ? "2" : "1.5") + "|" + retido}));
        EXPECT_EQ(linhas("PG_CRED", "VLR_DP", "CD_PG_CRED", "NR_TIT = '" + std::string(c.titulo) + " - IRRF'"),
                  V{retido});
    }

    // An own rate that is no amount is refused in its cell.
    digitaTitulo("903");
    imposto(1, {"00001", "IRRF", "300,00", "0,00", "0,00", "Sim", "0,00"});
    ui.caixas.clear();
    EXPECT_FALSE(g->editaCelula(1, 6, "1,5x"));
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(numerosImposto(1)[4], "0,00");

    // The supplier's IRRF at 1,50: a rate typed over it lasts until the next recalculation only.
    executaNativo("UPDATE PG_FORN SET STS_FORN = 0; INSERT INTO PG_FORN_IMPOSTO (CD_EMP, CD_FORN, CD_IMP, "
                  "PERC_IMP) VALUES (1, 10, 1, 1.5)");
    tela->TxtCd_Forn_LostFocus();
    tela->mArrayDespesas.SetValue(1, 4, "500,00");
    poe("Txt_Valor", "500,00");
    tela->ValorSaiu("Txt_Valor");
    ASSERT_EQ(numerosImposto(1), (V{"500,00", "1,50", "7,50", "Sim", "1,50"}));
    mostra();
    DigitaCelula(g, 1, 3, "3");
    EXPECT_EQ(numerosImposto(1), (V{"500,00", "3,00", "15,00", "Sim", "1,50"}));
    tela->ValorSaiu("Txt_Valor");
    EXPECT_EQ(numerosImposto(1), (V{"500,00", "1,50", "7,50", "Sim", "1,50"}));
}

// Delete on a selected tax row (no editor open) removes it as Ctrl+Delete does: the rows below move
// up, the total and the new title's net value follow, and the save leaves the tax out. Outside the
// entry modes neither key removes a row.
TEST_F(ImpostosPgCred, DeleteRemovesTheSelectedTaxRow)
{
    digitaTitulo();
    taxasDoTitulo();
    imposto(2, {"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"});
    imposto(3, {"0002", "PIS", "300,00", "0,65", "1,95", "Sim", "0,65"});
    tela->TotalizaImpostos();
    ASSERT_EQ(rotulo("LBL_TOT_IMP"), "12,45");
    mostra();
    GradeDados* g = grade("DBG_IMPOSTO");
    EXPECT_EQ(g->toolTip(), "Impostos a serem descontados no pagto da duplicata (Delete exclui a linha)");
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 2));
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1)[0], "0004");
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 2)[0], "0002");
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 3)[0], "");
    EXPECT_EQ(rotulo("LBL_TOT_IMP"), "7,95");
    EXPECT_EQ(texto("TxtImposto"), "7,95");
    EXPECT_EQ(texto("Txt_Vl_Liq"), "292,05");

    tela->mEstado = 1;
    for (auto modificador : {Qt::NoModifier, Qt::ControlModifier})
        QTest::keyClick(g, Qt::Key_Delete, modificador);
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 1)[0], "0004");
    tela->mEstado = 2;
    g->setCurrentIndex(g->model()->index(1, 4));
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(linhaArray(tela->mArrayImpostos, 2)[0], "");
    EXPECT_EQ(rotulo("LBL_TOT_IMP"), "6,00");

    ASSERT_NO_FATAL_FAILURE(gravaComPainel());
    const std::string titulo = chaveDoTitulo();
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_IMP, VLR_IMP", "CD_IMP", "CD_PG_CRED = " + titulo), (V{"4|6"}));
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT", "NR_TIT", "CD_PG_CRED > " + titulo), (V{"900 - ISS"}));
}

TEST_F(ImpostosPgCred, ATypedLinkedTaxSetsTheDueDateAndTheExpenseLine)
{
    tela->Acao_momento();
    tela->controle<CaixaMascara>("MSK_DTEMISSAO")->defineText("10/03/2024");
    auto sai = [&](const char* codigo) {
        tela->controle<QLineEdit>("TxtCdImposto")->setText(codigo);
        QFocusEvent sair(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(tela->controle<QWidget>("TxtCdImposto"), &sair);
    };
    // Without documents there is nothing to link.
    sai("1");
    EXPECT_EQ(ui.caixas.back().texto,
              "Informe a relação de documentos para realizar a vinculação com o imposto.");
    EXPECT_EQ(texto("TxtCdImposto"), "");

    documentos("250,00");
    sai("1");
    EXPECT_EQ(texto("TxtDsImposto"), "IRRF");
    EXPECT_EQ(tela->controle<CaixaMascara>("MSK_DTVENCTO")->Text(), "20/03/2024");
    EXPECT_EQ(linhaArray(tela->mArrayDespesas, 1), (V{"0301", "ENERGIA", "100,00", "250,00", "03/2024", ""}));

    // A tax without an expense account warns and empties the code; the search button does the same.
    auto anterior = gExibePesquisa;
    gExibePesquisa = [](FRM_PESQUISA& f) {
        EXPECT_EQ(f.configuracao().modo, 0);
        gRetornoPesquisa = db::Valor(3LL);
    };
    tela->controle<QPushButton>("CmdPesquisaImposto")->click();
    gExibePesquisa = anterior;
    EXPECT_EQ(
        ui.caixas.back().texto,
        "Imposto não possui despesa relacionada para lançamento, configuração deve ser realizada no Ambrel "
        "Config.");
    EXPECT_EQ(texto("TxtCdImposto"), "");
}

TEST_F(ImpostosPgCred, TheTitleAndOnePayablePerCompleteTaxInOneSave)
{
    digitaTitulo();
    taxasDoTitulo();
    const auto antes = estadoTabelas();
    grava();
    // The panel proposes; nothing is written yet and the screen waits behind it.
    ASSERT_FALSE(painel()->isHidden());
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_FALSE(tela->controle<QWidget>("picFrame1")->isEnabled());
    EXPECT_EQ(
        linhaArray(tela->mArrayDupImpostos, 1),
        (V{"0001", "IRRF", "4,50", "20/03/2024", "RECEITA FEDERAL", "ENERGIA", "COMPRAS", "301", "20", "7"}));
    EXPECT_EQ(linhaArray(tela->mArrayDupImpostos, 2),
              (V{"0002", "PIS", "1,95", "20/04/2024",
                 "** NÃO SERÁ GERADO DUPLICATA. VERIFIQUE CADASTRO DO IMPOSTO.", "** VERIF. CAD. IMPOSTO **",
                 "** VERIF. CAD. IMPOSTO **", "0", "0", "0"}));
    EXPECT_TRUE(grade("TDB_GERAR_DUP_IMPOSTOS")->isColumnHidden(7));

    // The toolbar's save while the panel is open is the panel's save.
    ui.respostasCaixa = {vbYes, vbYes};
    tela->Acao_momento();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_TRUE(painel()->isHidden());
    EXPECT_EQ(tela->mEstado, 1);
    const std::string titulo = chaveDoTitulo();
    EXPECT_EQ(linhas("PG_CRED", "CD_FORN, VLR_DP, TP_DP, CD_HIST, DT_VENCTO, NR_TIT, HIST, CD_BC",
                     "CD_PG_CRED", "CD_PG_CRED > " + titulo),
              (V{"20|4.5|2|7|20/03/2024|900 - IRRF|SERVICOS|237"}));
    const std::string pagar = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_PG_CRED > " + titulo).at(0);
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_PG_CRED_IMP, CD_IMPOSTO", "CD_PG_CRED"),
              (V{titulo + "|" + pagar + "|1"}));
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO_VINCULADO", "CD_PG_CRED, CD_IMP", "CD_PG_CRED"), (V{pagar + "|1"}));
    // Its own duplicate number, the title's document and one expense line of the tax's account.
    const V numeros = linhas("PG_CRED", "NR_DP", "CD_PG_CRED", "CD_PG_CRED >= " + titulo);
    EXPECT_NE(numeros.at(0), numeros.at(1));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_DP, NR_NF, VLR_NF", "NR_DP"),
              (V{numeros.at(0) + "|900|300", numeros.at(1) + "|900|300"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_DESP_REC, VLR_DESP, MES_ANO_REF", "CD_RAT_DESP"),
              (V{"300|300|01/03/2024", "301|4.5|01/03/2024"}));
}

TEST_F(ImpostosPgCred, NaoWritesTheTitleAloneAndCancelWritesNothing)
{
    digitaTitulo();
    taxasDoTitulo();
    const auto antes = estadoTabelas();
    grava();
    ASSERT_FALSE(painel()->isHidden());
    ui.caixas.clear();
    tela->CMD_CANCELAR_GRAVACAO_Click();
    EXPECT_EQ(ui.caixas.back().texto,
              "As duplicatas não foram gravadas .\r\n\r\nPara que sejam gravadas você deve "
              "repetir o procedimento e clicar 'Gravar' .");
    EXPECT_TRUE(painel()->isHidden());
    EXPECT_TRUE(tela->controle<QWidget>("picFrame1")->isEnabled());
    EXPECT_EQ(texto("Txt_Titulo"), "900");
    EXPECT_EQ(estadoTabelas(), antes);

    grava();
    tela->controle<QRadioButton>("optGerarDupNao")->setChecked(true);
    EXPECT_FALSE(grade("TDB_GERAR_DUP_IMPOSTOS")->isVisibleTo(painel()));
    tela->controle<QPushButton>("CMD_EFETUAR_GRAVACAO")->click();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(contaLinhas("PG_CRED"), 5);
    EXPECT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 0);
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_IMP, VLR_IMP", "CD_IMP"), (V{"1|4.5", "2|1.95"}));

    // The choice stays for the next panel: its proposal is hidden again.
    digitaTitulo("901");
    taxasDoTitulo();
    grava();
    EXPECT_TRUE(tela->controle<QRadioButton>("optGerarDupNao")->isChecked());
    EXPECT_FALSE(grade("TDB_GERAR_DUP_IMPOSTOS")->isVisibleTo(painel()));
}

TEST_F(ImpostosPgCred, ARefusedOrMissingPayableWritesNothingAndKeepsTheTitle)
{
    digitaTitulo();
    taxasDoTitulo();
    const auto antes = estadoTabelas();

    // The writer refuses the tax payable: the error, everything undone, the panel still open.
    executaNativo("CREATE TRIGGER SEM_IMPOSTO BEFORE INSERT ON PG_CRED WHEN NEW.CD_FORN = 20 BEGIN "
                  "SELECT RAISE(ABORT, 'recusado'); END;");
    grava();
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_FALSE(painel()->isHidden());
    EXPECT_EQ(tela->mCdPgCred, 0);
    EXPECT_EQ(texto("Txt_Titulo"), "900");
    executaNativo("DROP TRIGGER SEM_IMPOSTO");

    // No payable can be written (the only complete tax lost its collector), or a due date is no date:
    // the message, nothing written, the title on the screen and editable, the panel hidden.
    const struct {
        const char* prepara;
        const char* mensagem;
    } casos[] = {
        {"UPDATE GLB_IMPOSTOS SET CD_FORN = NULL WHERE CD_CTR = 1",
         "Não foi possível gravar as Retenções, Verifique!"},
        {"UPDATE GLB_IMPOSTOS SET CD_FORN = 20 WHERE CD_CTR = 1",
         "Data de vencimento inválida.\r\n\r\nPor favor digite as datas de vencimento dos impostos retidos "
         "."},
    };
    for (const auto& c : casos) {
        AbreConsulta(c.prepara);
        tela->CMD_CANCELAR_GRAVACAO_Click();
        grava();
        ASSERT_FALSE(painel()->isHidden());
        if (std::string(c.mensagem).rfind("Data", 0) == 0)
            tela->mArrayDupImpostos.SetValue(1, 4, "31/02/2024");
        tela->CMD_EFETUAR_GRAVACAO_Click();
        EXPECT_EQ(ui.caixas.back().texto, c.mensagem);
        EXPECT_EQ(estadoTabelas(), antes) << c.prepara;
        EXPECT_TRUE(painel()->isHidden());
        EXPECT_TRUE(tela->controle<QWidget>("picFrame1")->isEnabled());
        EXPECT_EQ(tela->mEstado, 2);
        EXPECT_EQ(texto("Txt_Titulo"), "900");
    }
}

// The proposal shows the title's taxes; the save takes each payable's tax, name and amount from the
// title's tax row, and only the due date from the proposal. A proposal that no longer shows the
// title's taxes is not written.
TEST_F(ImpostosPgCred, ThePayablesTakeTheTitlesTaxesAndTheTypedDueDates)
{
    digitaTitulo();
    taxasDoTitulo();
    imposto(2, {"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"});
    tela->TotalizaImpostos();
    const auto antes = estadoTabelas();
    grava();
    ASSERT_FALSE(painel()->isHidden());
    // A withheld amount changed behind the proposal: refused, nothing written, the title kept.
    tela->mArrayImpostos.SetValue(2, 5, "50,00");
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(ui.caixas.back().texto,
              "Os impostos retidos do título mudaram desde a proposta das duplicatas. Grave novamente.");
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(painel()->isHidden());
    EXPECT_EQ(texto("Txt_Titulo"), "900");
    tela->mArrayImpostos.SetValue(2, 5, "6,00");

    grava();
    ASSERT_FALSE(painel()->isHidden());
    GradeDados* proposta = grade("TDB_GERAR_DUP_IMPOSTOS");
    ASSERT_TRUE(proposta->editaCelula(2, 3, "25/03/2024"));
    // Cells the grid does not let the user type, changed however: the save does not read them.
    tela->mArrayDupImpostos.SetValue(2, 1, "0003");
    tela->mArrayDupImpostos.SetValue(2, 2, "QQQ");
    tela->mArrayDupImpostos.SetValue(2, 3, "50,00");
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(ui.caixas.back().texto,
              "Os impostos retidos do título mudaram desde a proposta das duplicatas. Grave novamente.");
    EXPECT_EQ(estadoTabelas(), antes);

    grava();
    ASSERT_FALSE(painel()->isHidden());
    ASSERT_TRUE(proposta->editaCelula(2, 3, "25/03/2024"));
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    const std::string titulo = chaveDoTitulo();
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT, VLR_DP, DT_VENCTO, CD_FORN", "CD_PG_CRED", "CD_PG_CRED > " + titulo),
              (V{"900 - IRRF|4.5|20/03/2024|20", "900 - ISS|6|25/03/2024|21"}));
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_IMPOSTO", "CD_IMPOSTO"), (V{"1", "4"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_DESP_REC, VLR_DESP", "CD_RAT_DESP"),
              (V{"300|300", "301|4.5", "302|6"}));
}

TEST_F(ImpostosPgCred, CancellingTaxPayablesFromTheTab)
{
    digitaTitulo();
    taxasDoTitulo();
    imposto(2, {"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"});
    grava();
    tela->CMD_EFETUAR_GRAVACAO_Click();
    ASSERT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 2);
    const std::string titulo = chaveDoTitulo();
    const std::string nrDp = linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = " + titulo).at(0);
    const V pagar = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "CD_PG_CRED > " + titulo);
    executaNativo("DELETE FROM PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE");
    carrega(std::stoi(nrDp), 1);
    QTableWidget* aba = tela->controle<QTableWidget>("MSHFlexGridDuplicataImposto");
    ASSERT_EQ(aba->rowCount(), 3);
    EXPECT_EQ(rotulo("LBL_TOT_DUP_IMP"), "10,50");

    // A settled payable offers no menu; the grid may be old, so the status is read again.
    AbreConsulta("UPDATE PG_CRED SET STS_DP = 1 WHERE CD_PG_CRED = " + pagar.at(1));
    ui.respostasMenu.push_back(1);
    aba->setCurrentCell(2, 0);
    tela->MSHFlexGridDuplicataImposto_MouseUp(2);
    EXPECT_EQ(ui.caixas.back().texto, "Transação não efetuada.");
    EXPECT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 2);
    AbreConsulta("UPDATE PG_CRED SET STS_DP = 0 WHERE CD_PG_CRED = " + pagar.at(1));

    // One of two: cancelled with its old number in its history; no pending marker yet.
    ui.respostasMenu.push_back(1);
    aba->setCurrentCell(1, 0);
    const std::string primeiro = aba->item(1, 7)->text().toStdString();
    tela->MSHFlexGridDuplicataImposto_MouseUp(2);
    EXPECT_EQ(ui.menus.back().at(0).texto, "Cancelar duplicata de imposto");
    EXPECT_EQ(ui.caixas.back().texto, "Transação efetuada com sucesso.");
    EXPECT_EQ(linhas("PG_CRED", "STS_DP, NR_TIT, HIST", "CD_PG_CRED", "CD_PG_CRED = " + primeiro),
              (V{"3|" + primeiro + "|SERVICOS NR.TIT = 900 - IRRF"}));
    EXPECT_EQ(contaLinhas("PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE"), 0);
    ASSERT_EQ(aba->rowCount(), 2);
    EXPECT_EQ(rotulo("LBL_TOT_DUP_IMP"), "6,00");

    // The last one: the title's duplicate is pending again, and its history has the dated note.
    ui.respostasMenu.push_back(1);
    aba->setCurrentCell(1, 0);
    tela->MSHFlexGridDuplicataImposto_MouseUp(2);
    EXPECT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 0);
    EXPECT_EQ(linhas("PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE", "NR_DP, ANO", "NR_DP"),
              (V{nrDp + "|2024"}));
    EXPECT_EQ(
        linhas("PG_CRED", "HIST", "CD_PG_CRED", "CD_PG_CRED = " + titulo),
        (V{"SERVICOS - TÍTULO COM DUPLICATA DOS IMPOSTOS RETIDOS CANCELADA DIA 15/03/2024, PELO USUÁRIO: "
           "1-USUARIO MAST"}));
    EXPECT_EQ(aba->rowCount(), 2);
    EXPECT_EQ(rotulo("LBL_TOT_DUP_IMP"), "0,00");

    // A tax payable's own tab lists the title that produced it with key 0: no menu.
    AbreConsulta(
        "INSERT INTO PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_IMP) VALUES "
        "(1, 1, " +
        titulo + ", " + pagar.at(1) + ")");
    carrega(std::stoi(linhas("PG_CRED", "NR_DP", "NR_DP", "CD_PG_CRED = " + pagar.at(1)).at(0)), 1);
    aba->setCurrentCell(1, 0);
    const size_t menus = ui.menus.size();
    tela->MSHFlexGridDuplicataImposto_MouseUp(2);
    EXPECT_EQ(ui.menus.size(), menus);
}

TEST_F(ImpostosPgCred, ADuplicateOfSeveralInstalmentsGivesPayablesWithoutLinesOrDocuments)
{
    executaNativo(
        "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
        "(1, 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO', '1');"
        "INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES "
        "(1, 1, 2400001, 2024, 77, '2024-03-01', 100, 1)");
    carrega(2400001, 1);
    ASSERT_EQ(tela->mEstado, 4);
    tela->mArrayDespesas.ReDim(1, 10, 1, 6);
    for (auto [c, v] : {std::pair{1, "0301"}, {2, "ENERGIA"}, {3, "100,00"}, {4, "100,00"}, {5, "03/2024"}})
        tela->mArrayDespesas.SetValue(1, c, v);
    imposto(1, {"0001", "IRRF", "100,00", "1,50", "1,50", "Sim", "1,50"});
    tela->TotalizaImpostos();
    grava();
    ASSERT_FALSE(painel()->isHidden());
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    const V pagar = linhas("PG_CRED", "CD_PG_CRED, NR_DP", "CD_PG_CRED", "CD_FORN = 20");
    ASSERT_EQ(pagar.size(), 1u);
    const std::string nrDp = pagar[0].substr(pagar[0].find('|') + 1);
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF", "NR_NF", "NR_DP = " + nrDp), V{});
    EXPECT_EQ(linhas("PG_DESP_RAT_PG_CRED", "CD_RAT_DESP", "CD_RAT_DESP", "NR_DP = " + nrDp), V{});
    EXPECT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 1);
}

TEST_F(ImpostosPgCred, WithTheReplicationPanelOpenThePayablesLinkToTheFirstForecast)
{
    digitaTitulo();
    taxasDoTitulo();
    tela->CMD_DUPL_Click();
    ASSERT_FALSE(tela->controle<QWidget>("PFProvisionamento")->isHidden());
    poe("TxtVenc", "30");
    poe("TxtParcela", "2");
    tela->controle<CaixaMascara>("MskDtBase")->defineText("10/03/2024");
    tela->GeraVencimentosReplicacao();
    grava();
    ASSERT_FALSE(painel()->isHidden());
    tela->CMD_EFETUAR_GRAVACAO_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    // The forecasts are written instead of the title, and the tax payable hangs on the first of them.
    const V previsoes = linhas("PG_CRED", "CD_PG_CRED", "CD_PG_CRED", "TP_DP = 5 AND NR_TIT LIKE '900-%'");
    ASSERT_EQ(previsoes.size(), 2u);
    EXPECT_EQ(contaLinhas("PG_CRED"), 4 + 2 + 1);
    EXPECT_EQ(linhas("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED, CD_IMPOSTO", "CD_PG_CRED"),
              (V{previsoes[0] + "|1"}));
}
