/*
 * Drives the cube window and its formula editor through their own handlers and checks the cells,
 * facts and texts that result. A test that needs data fills the global descriptor list and hands a
 * recordset to CarregaApresentacao, then calls the mouse, key or toolbar handlers as a user's
 * action would. Menus, message boxes and error dialogs end in a scripted UI, so an answer must be
 * queued before the call that asks for it. The formula editor opens as a real modal dialog, and a
 * timer set beforehand fills it in.
 */
#include "reports/cube/cuboapresentacao.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "data/data_sql.h"
#include "reports/cube/cubo_teste.h"
#include "reports/cube/cuboformula.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
using namespace ambrel::cubo;

namespace {

// The fixture's members are built before SetUp and outlive the windows, which are locals of the
// test bodies. So the scripted UI and the test database are there for as long as a window may use
// them.
class CuboApresentacao : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Both clocks are global, so the current ones are kept here and put back in TearDown;
        // otherwise later tests would run at the fixed time.
        servidor_ = gRelogioServidor;
        maquina_ = gRelogioMaquina;
        gRelogioServidor = gRelogioMaquina = [] { return DataHora{2025, 3, 31, 10, 20, 30}; };
    }
    void TearDown() override
    {
        gRelogioServidor = servidor_;
        gRelogioMaquina = maquina_;
        // A load that stops on an error may leave descriptors behind, and the next test must not
        // find them.
        gCamposCubo.clear();
    }
    // A window on the sales, as a report opens it.
    void abre(CUBOAPRESENTACAO& j, const std::string& caption = "Vendas", const std::string& header = "Março")
    {
        // The list has to be filled before every load, because CarregaApresentacao moves its
        // content to mCampos and leaves the global empty.
        gCamposCubo = teste::DescritoresVendas();
        db::Recordset rs = teste::VendasCubo();
        j.CarregaApresentacao("REL_VENDAS", &rs, caption, header);
    }
    Cubo& cubo(CUBOAPRESENTACAO& j) { return j.ContourCubeX1->cubo(); }

    teste::BancoTeste banco; // the window lists the report's saved layouts when it loads
    teste::UIRoteirizada ui;

  private:
    std::function<DataHora()> servidor_, maquina_;
};

} // namespace

TEST_F(CuboApresentacao, CarregaApresentacaoBuildsTheCubeAndItsTexts)
{
    CUBOAPRESENTACAO j;
    EXPECT_EQ(j.windowTitle(), QString::fromUtf8("Visualização de relatórios dinâmicos"));
    EXPECT_EQ(j.LBL_CENARIO->text(), QString::fromUtf8("Cenário: PADRÃO"));
    EXPECT_TRUE(j.Band);
    abre(j, "  Vendas  ", "Março\r\nTodas as filiais");
    // The window has taken the descriptors over: the global is empty and mCampos holds all six,
    // the spare element included.
    EXPECT_TRUE(gCamposCubo.empty());
    EXPECT_EQ(j.mCampos.size(), 6u);
    EXPECT_EQ(j.mNomeFrmChamou, "REL_VENDAS");
    const Cubo& c = cubo(j);
    // The title keeps its outer spaces; only a caption that is blank throughout is ignored, as the
    // second window shows.
    EXPECT_EQ(c.titulo.texto, "  Vendas  ");
    EXPECT_EQ(c.titulo.tamanhoFonte, 20);
    EXPECT_EQ(c.titulo.layout, kTituloCentralizado);
    // The server's date and time as FormataDataSql gives them (without a database, the machine's date).
    EXPECT_EQ(c.cabecalho.texto.rfind(
                  "Março\r\nTodas as filiais\r\nFormulário.: REL_VENDAS\r\nData/Hora.: 31/03/2025", 0),
              0u);
    // The height follows the number of lines at 23 each: two header lines plus the form and date
    // lines make 4 * 23 = 92. The one-line header "Um" below gives 3 * 23 = 69.
    EXPECT_EQ(c.cabecalho.altura, 92);
    // Branch 1 sold 100 + 50 + 60 = 210, and Valor shows two decimals.
    EXPECT_EQ(c.numRegistros(), 6u);
    // Branch rows; visible: Valor, the average, the formula.
    EXPECT_EQ(c.textoCelula(0, 0), "210,00");
    // The average runs over the sales of the branch: (2 + 1 + 3) / 3 = 2.
    EXPECT_EQ(c.textoCelula(0, 1), "2,00");
    // Row 1 is branch 2 with 30 + 20 + 40 = 90, doubled by the formula. Its descriptor sets no
    // decimals, so the text has none.
    EXPECT_EQ(c.textoCelula(1, 2), "180");

    // A blank caption and header leave them as they were.
    CUBOAPRESENTACAO k;
    abre(k, "   ", "Um");
    EXPECT_EQ(cubo(k).titulo.texto, "");
    EXPECT_EQ(cubo(k).cabecalho.altura, 69);
    // The first load emptied the global list, so it is filled again for the second load into the
    // same window.
    gCamposCubo = teste::DescritoresVendas();
    db::Recordset rs = teste::VendasCubo();
    ui.respostasErro.push_back(kRespostaCancelar); // the names are already in the cube
    k.CarregaApresentacao("REL_VENDAS", &rs, "", " ");
    // The blank header changed neither the height nor the stored text, even though this load also
    // ran into an error.
    EXPECT_EQ(cubo(k).cabecalho.altura, 69);
    EXPECT_EQ(k.mDsHeader, "Um");
}

TEST_F(CuboApresentacao, ErrorsGoToTheErrorHandler)
{
    CUBOAPRESENTACAO j;
    db::Recordset rs = teste::VendasCubo();
    // One answer for each of the two failing loads, taken in order.
    ui.respostasErro = {kRespostaCancelar, kRespostaCancelar};
    // The descriptor list is empty at this point, so reading its first element fails with a
    // subscript error.
    j.CarregaApresentacao("REL_VENDAS", &rs, "Vendas", "");
    CUBOAPRESENTACAO k;
    gCamposCubo = {teste::Descritor(3, "VLR_VENDA", "Valor"), CampoCubo{}};
    // The colour is a text that has to hold a number, such as "32768" in the sales fixtures; a
    // word fails in the conversion.
    gCamposCubo[0].Cor = "azul";
    k.CarregaApresentacao("REL_VENDAS", &rs, "Vendas", "");
    ASSERT_EQ(ui.erros.size(), 2u);
    EXPECT_EQ(ui.erros[0].nomeTela, "CUBOAPRESENTACAO");
    EXPECT_NE(ui.erros[0].detalhes.find("Subscript"), std::string::npos);
    EXPECT_FALSE(ui.erros[0].repetirHabilitado);
    EXPECT_NE(ui.erros[1].detalhes.find("13"), std::string::npos);
    EXPECT_EQ(cubo(j).titulo.texto, ""); // the rest was skipped
    EXPECT_EQ(cubo(k).numRegistros(), 0u);
}

TEST_F(CuboApresentacao, SortMenuOnTheRightButton)
{
    CUBOAPRESENTACAO j;
    abre(j);
    Cubo& c = cubo(j);
    // The menu names the fact of the current cell's column, so a cell under Valor is made current
    // first.
    j.ContourCubeX1->defineCelulaAtual(0, 0);
    // One answer per menu opened: 0 chooses nothing, 3 sorts descending, 4 removes the order and 2
    // sorts ascending. The left button opens no menu and so uses up no answer.
    ui.respostasMenu = {0, 3, 4, 2};
    j.ContourCubeX1_MouseDown(1); // the left button: no menu
    j.ContourCubeX1_MouseDown(2);
    ASSERT_EQ(ui.menus.size(), 1u);
    const auto& m = ui.menus[0];
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].texto, "Ordernar (Crescente) valores pela coluna Valor");
    EXPECT_EQ(m[1].texto, "Ordernar (Decrescente) valores pela coluna Valor");
    EXPECT_EQ(m[2].texto, "Remover Ordenação");
    EXPECT_EQ((std::vector<int>{m[0].comando, m[1].comando, m[2].comando}), (std::vector<int>{2, 3, 4}));
    // mOrdenacaoAtual is 0 without an order, 1 for ascending and 2 for descending, so it differs
    // from the menu's command numbers by one.
    EXPECT_EQ(j.mOrdenacaoAtual, 0);
    EXPECT_FALSE(c.ordenado(kEixoLinhas));

    j.ContourCubeX1_MouseDown(2); // descending: branch 1 (210) then 2 (90)
    EXPECT_EQ(j.mOrdenacaoAtual, 2);
    EXPECT_TRUE(c.descendente);
    EXPECT_EQ(c.rotuloMembro(0, c.grade().linhas[0], 0), "1");
    EXPECT_TRUE(j.isEnabled());
    j.ContourCubeX1_MouseDown(2); // removed
    EXPECT_EQ(j.mOrdenacaoAtual, 0);
    EXPECT_FALSE(c.descendente);
    EXPECT_FALSE(c.ordenado(kEixoLinhas));
    j.ContourCubeX1_MouseDown(2); // ascending
    EXPECT_EQ(j.mOrdenacaoAtual, 1);
    // Ascending puts branch 2 (90) before branch 1 (210).
    EXPECT_EQ(c.rotuloMembro(0, c.grade().linhas[0], 0), "2");
}

TEST_F(CuboApresentacao, DrillDownNamesTheViewsForOtherKeys)
{
    CUBOAPRESENTACAO j;
    // Builds a cursor whose coordinates differ only in their field names; value and label are the
    // same throughout, so the names and their order alone decide the outcome.
    auto cursor = [](std::vector<const char*> campos) {
        CursorCelula k;
        for (const char* c : campos)
            k.coordenadas.push_back({c, c, db::Valor(1), "1"});
        return k;
    };
    struct Caso {
        std::vector<const char*> campos;
        // True where the fields match none of the three known keys and the message is expected.
        // The order counts: NR_DP before CD_FILIAL is refused although the same three fields are
        // accepted the other way round.
        bool avisa;
    } casos[] = {{{"CD_FILIAL", "NR_DP", "PARC"}, false},
                 {{"CD_PROD"}, false},
                 {{"CD_FILIAL", "DT_VD", "NR_ECF", "CD_CX"}, false},
                 {{"NR_DP", "CD_FILIAL", "PARC"}, true},
                 {{}, true},
                 {{"CD_FILIAL"}, true}};
    for (const Caso& k : casos) {
        // Boxes add up over the cases, so the list is emptied to count this case alone.
        ui.caixas.clear();
        j.ContourCubeX1_DrillDown(cursor(k.campos));
        ASSERT_EQ(ui.caixas.size(), k.avisa ? 1u : 0u);
        if (k.avisa) {
            EXPECT_EQ(ui.caixas[0].texto,
                      "Visualizações disponíveis: \r\nDuplicata: Filial,NumeroDuplicata,Parcela\r\n"
                      "Produtos: CodigoProduto\r\nCupomFiscal: Filial,DataVenda,NumeroCupomFiscal,Caixa");
            EXPECT_EQ(ui.caixas[0].icone, Icone::Informacao);
        }
    }
}

TEST_F(CuboApresentacao, FormulaLineAndTheDeleteButtonFollowTheCurrentFact)
{
    CUBOAPRESENTACAO j;
    EXPECT_EQ(j.FormulaText->text(), "FormulaText");
    abre(j);
    Cubo& c = cubo(j);
    EXPECT_FALSE(j.IsStaticFact("valor")); // letter case counts
    EXPECT_TRUE(j.IsStaticFact("Valor"));
    EXPECT_FALSE(j.IsStaticFact("")); // held only by the spare element

    j.ContourCubeX1->defineCelulaAtual(0, 0);
    // A static fact has no formula to show, so the line is emptied and the delete button goes off.
    j.ShowFormula(c.fato("Valor"));
    EXPECT_EQ(j.FormulaText->text(), "");
    EXPECT_FALSE(j.tbDelete->isEnabled());
    // Moving the current cell is enough to refresh the line and the button; ShowFormula is not
    // called here.
    j.ContourCubeX1->defineCelulaAtual(0, 2); // the formula fact
    EXPECT_EQ(j.FormulaText->text(), "Valor * 2");
    EXPECT_TRUE(j.tbDelete->isEnabled());

    j.FormulaText->setText("Valor * 3");
    j.FormulaText_KeyDown(65, 0); // not Enter
    EXPECT_EQ(c.fato("Dobro").expressao, "Valor * 2");
    // Enter applies the text to the current fact and recalculates: branch 1 now shows 210 * 3 =
    // 630.
    j.FormulaText_KeyDown(13, 0);
    EXPECT_EQ(c.fato("Dobro").expressao, "Valor * 3");
    EXPECT_EQ(c.textoCelula(0, 2), "630");
    // An expression that cannot be read is dropped without a message, and the line returns to the
    // last one that worked.
    j.FormulaText->setText("Valor *");
    j.FormulaText_KeyDown(13, 0);
    EXPECT_EQ(j.FormulaText->text(), "Valor * 3");
    EXPECT_EQ(c.fato("Dobro").expressao, "Valor * 3");
    EXPECT_TRUE(ui.caixas.empty());

    // tbDelete: a static fact stays, a calculated one (a percent fact too) goes at once.
    j.ContourCubeX1->defineCelulaAtual(0, 0);
    j.Toolbar1_ButtonClick("tbDelete");
    EXPECT_NE(c.procuraFato("Valor"), nullptr);
    // The load creates the percent fact hidden. Once visible it takes column 1, right after Valor,
    // and alterado makes the grid follow the change.
    c.fato("PERCENTTOTOTALVLR_VENDA").visivel = true;
    c.alterado();
    j.ContourCubeX1->defineCelulaAtual(0, 1);
    // Checked first, since the button deletes whichever fact the cursor is on.
    ASSERT_EQ(c.cursor().fato, "PERCENTTOTOTALVLR_VENDA");
    j.Toolbar1_ButtonClick("tbDelete");
    EXPECT_EQ(c.procuraFato("PERCENTTOTOTALVLR_VENDA"), nullptr);
    // A key the toolbar does not know must simply pass.
    j.Toolbar1_ButtonClick("tbOutro");
}

namespace {

// Answers the formula editor that tbNew opens: `preenche` runs on the open dialog.
void respondeEditor(std::function<void(CUBOFORMULA&)> preenche)
{
    QTimer::singleShot(0, [preenche] {
        auto* dlg = qobject_cast<CUBOFORMULA*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        preenche(*dlg);
    });
}

} // namespace

TEST_F(CuboApresentacao, NewFactThroughTheFormulaEditor)
{
    CUBOAPRESENTACAO j;
    abre(j);
    Cubo& c = cubo(j);
    QString nome, caption, formula;
    // Starts as true so that the check below fails if the callback never ran.
    bool okHabilitado = true;
    // Capturing by reference is sound here: the callback runs inside the tbNew call, while these
    // locals still exist.
    respondeEditor([&](CUBOFORMULA& d) {
        nome = d.eFieldName->text();
        caption = d.eCaption->text();
        formula = d.mFormula->text();
        okHabilitado = d.bbOK->isEnabled();
        d.bbCancel->click();
    });
    const size_t antes = c.fatos().size();
    j.Toolbar1_ButtonClick("tbNew");
    EXPECT_EQ(nome, "NovoFato");
    EXPECT_EQ(caption, QString::fromUtf8("NovoFatoDescrição"));
    EXPECT_EQ(formula, "");
    // The proposed name and caption are not enough; with an empty formula OK stays off.
    EXPECT_FALSE(okHabilitado);
    EXPECT_EQ(c.fatos().size(), antes);
    EXPECT_TRUE(gCamposCubo.empty());

    respondeEditor([](CUBOFORMULA& d) {
        d.eFieldName->setText("Metade");
        d.eCaption->setText("Metade do valor");
        d.mFormula->setText("Valor / 2");
        d.bbOK->click();
    });
    j.Toolbar1_ButtonClick("tbNew");
    const Fato& f = c.fato("Metade");
    EXPECT_EQ(f.caption, "Metade do valor");
    EXPECT_TRUE(f.visivel && f.negrito && f.atributo);
    EXPECT_EQ(f.cor, 0x0000FF);
    EXPECT_TRUE(c.ativo());
    EXPECT_TRUE(ui.caixas.empty());

    // A name in use and an expression the cube cannot read are said; the cube stays as it was.
    for (auto [n, e] : {std::pair{"metade", "Valor"}, {"Outro", "Valor +"}}) {
        respondeEditor([n, e](CUBOFORMULA& d) {
            d.eFieldName->setText(n);
            d.mFormula->setText(e);
            d.bbOK->click();
        });
        const size_t total = c.fatos().size();
        j.Toolbar1_ButtonClick("tbNew");
        EXPECT_EQ(c.fatos().size(), total);
    }
    ASSERT_EQ(ui.caixas.size(), 2u);
    EXPECT_EQ(ui.caixas[0].icone, Icone::Critico);
    EXPECT_NE(ui.caixas[0].texto.find("already used"), std::string::npos);
    EXPECT_NE(ui.caixas[1].texto.find("Syntax error"), std::string::npos);
}

TEST_F(CuboApresentacao, FormulaEditorListsButtonsAndChecks)
{
    CUBOAPRESENTACAO j;
    abre(j);
    Cubo& c = cubo(j);
    // Gives the percent fact an expression that differs from its name, to show below which of the
    // two a double click inserts.
    c.fato("PERCENTTOTOTALVLR_VENDA").expressao = "PercentsToTotal(Valor)";
    c.adicionaFatoCalculado("SemTitulo", "1"); // no caption: not listed
    // CarregaFatos takes the descriptors from the global list and empties it, so the window's own
    // copy is lent to it first.
    gCamposCubo = j.mCampos;
    CUBOFORMULA d;
    d.CarregaFatos(*j.ContourCubeX1);
    EXPECT_TRUE(gCamposCubo.empty());
    QStringList disponiveis, calculados;
    for (int i = 0; i < d.lstAvailFields->count(); ++i)
        disponiveis << d.lstAvailFields->item(i)->text();
    for (int i = 0; i < d.lstCalcFields->count(); ++i)
        calculados << d.lstCalcFields->item(i)->text();
    EXPECT_EQ(disponiveis, QStringList{"Valor"});
    // Static facts are the descriptors' names: the average's column fact counts as calculated.
    EXPECT_EQ(calculados, (QStringList{"% Valor", "Media Qtde", "Valor em dobro"}));

    // Blank texts keep OK and Check off.
    d.eFieldName->setText("F");
    d.eCaption->setText("C");
    d.mFormula->setText("   ");
    EXPECT_FALSE(d.bbOK->isEnabled() || d.bbCheck->isEnabled());
    d.mFormula->setText("abcdef");
    EXPECT_TRUE(d.bbOK->isEnabled() && d.bbCheck->isEnabled());

    // "( )": one selected character changes nothing; three are enclosed.
    d.mFormula->setSelection(1, 1);
    d.btnInsMathSymbol_Click(4);
    EXPECT_EQ(d.mFormula->text(), "abcdef");
    d.mFormula->setSelection(1, 3);
    d.btnInsMathSymbol_Click(4);
    EXPECT_EQ(d.mFormula->text(), "a(bcd)ef");
    // Other symbols replace the selection: the "a" becomes "+".
    d.mFormula->setSelection(0, 1);
    d.btnInsMathSymbol_Click(2);
    EXPECT_EQ(d.mFormula->text(), "+(bcd)ef");

    d.lstAvailFields->setCurrentRow(0);
    d.mFormula->setText("");
    d.lstAvailFields_DblClick();
    d.btnInsMathSymbol_Click(0);
    d.lstCalcFields->setCurrentRow(0);
    d.lstCalcFields_DblClick();
    // An available field is inserted by its name, a calculated one by its expression.
    EXPECT_EQ(d.mFormula->text(), "Valor*PercentsToTotal(Valor)");

    // The three messages.
    struct Caso {
        const char* formula;
        const char* mensagem;
        bool ok;
    } casos[] = {{"Valor +", "Syntax error", false},
                 {"Valor + Nada", "Invalid fields used in formula", false},
                 {"Valor + dobro", "Formula is OK", true}};
    // Setting a new text turns OK on again, so each case shows the result of its own check.
    // "dobro" is accepted for the fact "Dobro": formulas ignore letter case, unlike IsStaticFact.
    for (const Caso& k : casos) {
        ui.caixas.clear();
        d.mFormula->setText(k.formula);
        d.bbCheck_Click();
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto, k.mensagem);
        EXPECT_EQ(ui.caixas[0].icone, Icone::Nenhum);
        EXPECT_EQ(d.bbOK->isEnabled(), k.ok);
    }
    ui.caixas.clear();
    d.Check(false); // a sound formula without asking: no message
    EXPECT_TRUE(ui.caixas.empty());
    d.mFormula->setText("Nada");
    d.Check(false);
    EXPECT_FALSE(d.bbOK->isEnabled());
    d.mFormula->setText("Nada2"); // one more character enables OK again
    EXPECT_TRUE(d.bbOK->isEnabled());
}
