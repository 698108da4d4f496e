/*
 * Exercises access checks, the main window, the search and import dialogs, and the grid and key
 * helpers, and checks the widgets, globals and tables they leave behind. For a lookup, a PesquisaX
 * function configures an FRM_PESQUISA and hands it to the gExibePesquisa hook; the test's script
 * plays the user there, and the choice comes back in gRetornoPesquisa or gContasSelecionadas.
 * Where tables are needed, a BancoTeste is built before the UIRoteirizada, which records the
 * message boxes. The hooks, the session globals and the window from MdiMenu() outlive a test, so a
 * test that changes them has to think of the next one.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <fstream>
#include <gtest/gtest.h>

#include "data/consultas.h"
#include "data/globais.h"
#include "shell/pesquisa.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/fixture_shell.h"
#include "shell/glb_imp_ctb.h"
#include "shell/mdi_menu.h"
#include "shell/pesquisas.h"
#include "shell/prc_filiais_listas.h"
#include "shell/registro_forms.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

namespace {

// The search dialog's grid and the text it shows in a cell.
QTableView* gradePesquisa(FRM_PESQUISA& f)
{
    // The grid is found by its object name; renaming it in the dialog gives null here, and the
    // callers use the pointer directly.
    return f.findChild<QTableView*>("GRD_RESULTADO");
}
std::string celulaPesquisa(FRM_PESQUISA& f, int linha, int coluna)
{
    // Reads the model's display text, so a code compares as the user sees it, "0012", while the
    // lookup returns the plain 12.
    const QAbstractItemModel* m = gradePesquisa(f)->model();
    return m->data(m->index(linha, coluna)).toString().toStdString();
}

long long conta(const std::string& tabela)
{
    db::Recordset rs;
    AbreRecordset(rs, tabela, "COUNT(*) AS N");
    return rs["N"].inteiro();
}

} // namespace

TEST(ValidaAcessoUsuario, MasterUserPassesWithoutQueryOtherUserIsAudited)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    gCodUsuario = 1;
    // Emptied first, so that an empty text after the call proves that no statement was run for the
    // master user.
    gUltimoSql.clear();
    EXPECT_TRUE(ValidaAcessoUsuario(1, 1, "PG_CRED"));
    EXPECT_EQ(gUltimoSql, "");
    EXPECT_EQ(conta("GLB_USU_AUDITORIA"), 0);

    gCodUsuario = 2;
    gCodFilial = 1;
    EXPECT_TRUE(ValidaAcessoUsuario(2, 1, "PG_CRED"));
    // The refusal shows one message and is audited like the permitted opening before it, which
    // makes two rows in GLB_USU_AUDITORIA.
    EXPECT_FALSE(ValidaAcessoUsuario(2, 5, "PG_CRED", 0, "", false, 0, 0, 0, 1));
    EXPECT_EQ(ui.textos(), std::vector<std::string>{"Usuário não autorizado."});
    EXPECT_EQ(conta("GLB_USU_AUDITORIA"), 2);
    db::Recordset rs;
    // Ordered by ACAO_FRM so that the row read first is fixed: the two audited actions differ in
    // their text, and the plain opening sorts ahead.
    AbreRecordset(rs, "GLB_USU_AUDITORIA", "ACAO_FRM, CD_USU, CD_FILIAL", "", "ACAO_FRM");
    EXPECT_EQ(rs["ACAO_FRM"].texto(), "PG_CRED=> ABRIR");
    EXPECT_EQ(rs["CD_USU"].inteiro(), 2);
    // An apostrophe in a procedure description is stored, not spliced.
    EXPECT_FALSE(ValidaAcessoUsuario(2, 7, "PG_CRED", 31, "BAIXA D'AGUA"));
    EXPECT_EQ(BuscaValorCampo("GLB_PROCD_OUTR", "DS_OUTR_PROCD", "CD_OUTR_PROCD=31").texto(), "BAIXA D'AGUA");
    // The expected name is 20 characters long and ends inside a word. A code that finds no user
    // gives a fixed text, not an empty one.
    EXPECT_EQ(BuscaNomeUsuario(2), "OPERADOR DE CAIXA CO");
    EXPECT_EQ(BuscaNomeUsuario(9), "Não definido");
    // Later tests in the same process see this global, so the master user is put back.
    gCodUsuario = 1;
}

TEST(RegistraForm, FirstOpeningInsertsLaterCaptionChangeUpdates)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    QWidget w;
    // The key in GLB_FRMS is the object name and the second argument, joined by "_" and in upper
    // case: glb_comum and prc_grp_econ give GLB_COMUM_PRC_GRP_ECON. The caption is stored in upper
    // case too.
    w.setObjectName("glb_comum");
    w.setWindowTitle("Cadastro d'Agua");
    RegistraForm(&w, "prc_grp_econ");
    EXPECT_EQ(BuscaValorCampo("GLB_FRMS", "DS_CAPTION", "NM_FRM='GLB_COMUM_PRC_GRP_ECON'").texto(),
              "CADASTRO D'AGUA");
    w.setWindowTitle("Outro");
    RegistraForm(&w, "prc_grp_econ");
    EXPECT_EQ(BuscaValorCampo("GLB_FRMS", "DS_CAPTION", "NM_FRM='GLB_COMUM_PRC_GRP_ECON'").texto(), "OUTRO");
    // Two registrations leave a count of 1, not 2, and the second one updates the row found by the
    // same key.
    EXPECT_EQ(BuscaValorCampo("GLB_FRMS", "QT_ACESSOS", "NM_FRM='GLB_COMUM_PRC_GRP_ECON'").inteiro(), 1);
}

TEST(AtualizaBarraFerramentas, StateTableForModes0To11)
{
    MDI_MENU& m = MdiMenu();
    // b1 b3 b5 b7 b9 print | e0 e1 e2 e3 e4 e6, keepSearch false
    const char* esperado[12] = {"000000000000", "100110100101", "110110110101", "011110011101",
                                "111111111111", "010110010101", "010111010111", "010111010011",
                                "110111110111", "110110110101", "011111011111", "011110010101"};
    // A string is read in the order of the action list below. Mode 1, "100110" and "100101", has
    // buttons 1, 7 and 9 on and 3, 5 and print off, then shortcuts 0, 3 and 6 on and 1, 2 and 4
    // off. Shortcut 5 is not covered. A change to the order of the list needs the same change in
    // all twelve strings.
    for (int modo = 0; modo <= 11; ++modo) {
        AtualizaBarraFerramentas(modo, false);
        std::string s;
        for (QAction* a : {m.Toolbar1(1), m.Toolbar1(3), m.Toolbar1(5), m.Toolbar1(7), m.Toolbar1(9),
                           m.Toolbar2(1), m.MNU_ATALHOS(0), m.MNU_ATALHOS(1), m.MNU_ATALHOS(2),
                           m.MNU_ATALHOS(3), m.MNU_ATALHOS(4), m.MNU_ATALHOS(6)})
            s += a->isEnabled() ? '1' : '0';
        EXPECT_EQ(s, esperado[modo]) << "mode " << modo;
    }
    // Modes change captions as well as the enabled state, so the texts are read after two modes in
    // a row, 3 and then 5.
    AtualizaBarraFerramentas(3, false);
    AtualizaBarraFerramentas(5, false);
    EXPECT_EQ(m.Toolbar1(5)->toolTip().toStdString(), "Cancelar Baixa");
    EXPECT_EQ(m.MNU_ATALHOS(0)->text().toStdString(), "Salvar");
    // Mode 0 switches the search button off. Mode 1 would switch it on, as its string shows, but
    // with the second argument true the button keeps the state it had.
    AtualizaBarraFerramentas(0, false);
    AtualizaBarraFerramentas(1, true); // search button kept off
    EXPECT_FALSE(m.Toolbar1(7)->isEnabled());
    // Mode 12 lies past the table. It starts from the search button already off and must not
    // switch it on.
    AtualizaBarraFerramentas(12, false);
    EXPECT_FALSE(m.Toolbar1(7)->isEnabled());
    EXPECT_EQ(m.imagemBotao1(), 3);
}

TEST(MDI_MENU, OpenFormsListAndMenus)
{
    MDI_MENU& m = MdiMenu();
    EXPECT_EQ(m.objectName().toStdString(), "MDI_MENU");
    EXPECT_FALSE(m.isVisible());
    QTreeWidget* l = m.LstFormAberto();
    // The main window is shared between tests, so entries left by an earlier one are dropped
    // before counting.
    l->clear();
    IncluiFormAberto("Contas a pagar", "PG_CRED", l);
    // The second call with the same form adds no entry: three calls give two items.
    IncluiFormAberto("Contas a pagar", "PG_CRED", l);
    IncluiFormAberto("Parâmetros", "PRC_PARA_BD", l);
    ASSERT_EQ(l->topLevelItemCount(), 2);
    EXPECT_EQ(l->topLevelItem(0)->text(1).toStdString(), "***Contas a pagar***");
    // Entries are removed by caption; one that is not listed leaves the list as it was.
    RetiraFormAberto("Nada", l);
    EXPECT_EQ(l->topLevelItemCount(), 2);
    RetiraFormAberto("Contas a pagar", l);
    ASSERT_EQ(l->topLevelItemCount(), 1);
    // Column 1 shows the caption between asterisks, while the form's name is kept as user data of
    // column 0.
    EXPECT_EQ(l->topLevelItem(0)->data(0, Qt::UserRole).toString().toStdString(), "PRC_PARA_BD");
    // Disabling is selective: "&Cadastro" goes off and "Notas Fiscais" stays on. The menus are
    // enabled again at the end because the window is shared.
    m.HabilitaMenus(false);
    EXPECT_FALSE(m.acaoMenu("&Cadastro")->isEnabled());
    EXPECT_TRUE(m.acaoMenu("Notas Fiscais")->isEnabled());
    m.HabilitaMenus(true);
}

TEST(FRM_PESQUISA, LookupsConfigureAndReturnTheChoice)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    gCodUsuario = 1;
    std::function<void(FRM_PESQUISA&)> roteiro;
    auto anterior = gExibePesquisa;
    // The hook calls through roteiro by reference, so assigning a new script is enough to change
    // what the next lookup does.
    gExibePesquisa = [&](FRM_PESQUISA& f) { roteiro(f); };

    // Branches: a filter with an apostrophe finds its row; the code is shown as 0012.
    roteiro = [](FRM_PESQUISA& f) {
        auto* grid = gradePesquisa(f);
        EXPECT_EQ(f.windowTitle().toStdString(), "Consulta filiais");
        EXPECT_EQ(grid->model()->columnCount(), 4);
        EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "Cidade");
        f.findChild<QComboBox*>("CBO_CAMPO")->setCurrentIndex(1);
        f.findChild<QLineEdit*>("TXT_PESQUISA")->setText("d'avila");
        ASSERT_TRUE(f.Pesquisa());
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(celulaPesquisa(f, 0, 0), "0012");
        // No row is picked by hand before confirming: after the search the single row found
        // already stands chosen.
        f.Confirma();
    };
    PesquisaFilial(0);
    ASSERT_EQ(gRetornoPesquisa.textoOu("null"), "12");

    // Closing without a choice leaves an empty text.
    roteiro = [](FRM_PESQUISA& f) { f.reject(); };
    PesquisaHistorico();
    // A cancelled lookup overwrites the earlier "12" with an empty text, so a caller cannot
    // mistake an old choice for a new one.
    EXPECT_EQ(gRetornoPesquisa.texto(), "");

    // Payables, kind 2 becomes 1 (the dialog's several-rows mode).
    int16_t tipo = 2;
    roteiro = [](FRM_PESQUISA& f) {
        EXPECT_EQ(f.configuracao().modo, 1);
        f.reject();
    };
    // The kind is passed by reference, and the lookup changes the caller's variable: 2 goes in and
    // 1 is there afterwards.
    PesquisaContasPagar(tipo, 0);
    EXPECT_EQ(tipo, 1);
    // Kind 0: the title and its branch come back.
    tipo = 0;
    roteiro = [](FRM_PESQUISA& f) {
        ASSERT_TRUE(f.Pesquisa());
        auto* grid = gradePesquisa(f);
        ASSERT_EQ(grid->model()->rowCount(), 1);
        // The cells carry the display formats: the code padded to seven digits, the date as
        // day/month/year, the amount with a point for thousands and a comma for decimals. The
        // value returned below is the unpadded 900.
        EXPECT_EQ(celulaPesquisa(f, 0, 0), "0000900");
        EXPECT_EQ(celulaPesquisa(f, 0, 6), "10/05/2024");
        EXPECT_EQ(celulaPesquisa(f, 0, 7), "1.234,50");
        grid->setCurrentIndex(grid->model()->index(0, 0));
        f.Confirma();
    };
    PesquisaContasPagar(tipo, 0);
    ASSERT_EQ(gRetornoPesquisa.textoOu("null"), "900");
    // A title needs its branch as well, so this lookup fills two globals: 900 in the first, branch
    // 12 in the second.
    EXPECT_EQ(gRetornoPesquisa2.inteiro(), 12);

    // Taxes in mode 1: several rows in gContasSelecionadas; the caller's condition is kept.
    gSqlCondicao = "KEEP";
    roteiro = [](FRM_PESQUISA& f) {
        // The dialog starts with an empty condition although gSqlCondicao holds "KEEP", so the
        // caller's text does not filter the taxes.
        EXPECT_EQ(f.configuracao().condicao, "");
        ASSERT_TRUE(f.Pesquisa());
        auto* grid = gradePesquisa(f);
        ASSERT_EQ(grid->model()->rowCount(), 3);
        // The second selectRow has to add to the first. In a mode of one row it would replace it,
        // and the two codes expected below would not come back.
        grid->selectRow(0);
        grid->selectRow(2);
        f.Confirma();
    };
    PesquisaImposto(1);
    EXPECT_EQ(gSqlCondicao, "KEEP");
    // Rows of gContasSelecionadas count from 1 and columns from 0, so an upper bound of 2 means
    // two codes, at (1, 0) and (2, 0).
    ASSERT_EQ(gContasSelecionadas.UpperBound(1), 2);
    EXPECT_EQ(gContasSelecionadas.Value(1, 0).inteiro(), 1);
    EXPECT_EQ(gContasSelecionadas.Value(2, 0).inteiro(), 3);

    // Suppliers without the external-code setting: three search fields, no GLB_DEPARA.
    roteiro = [](FRM_PESQUISA& f) {
        EXPECT_EQ(f.findChild<QComboBox*>("CBO_CAMPO")->count(), 3);
        EXPECT_EQ(f.configuracao().tabela.find("GLB_DEPARA"), std::string::npos);
        ASSERT_TRUE(f.Pesquisa());
        EXPECT_EQ(celulaPesquisa(f, 0, 5), "ATIVO");
        f.reject();
    };
    PesquisaFornecedor(0, 0, "");
    gExibePesquisa = anterior;
}

// The grid reads the listed rows where they are (no item per cell): the statement's order, kept by a
// click on a title; the layout's widths, kept by every listing; the formats and alignments; the keys;
// the double-click of mode 0; Ctrl+click picking several taxes in mode 1.
TEST(FRM_PESQUISA, TheGridReadsTheListedRowsInPlace)
{
    // Codes 12 and 7 are inserted in descending order, so the ascending list expected below comes
    // from the statement and not from the order of insertion.
    teste::BancoTeste banco(std::string(kFixtureShell) +
                            "INSERT INTO GLB_IMPOSTOS (CD_CTR, DS_IMP) VALUES (12, 'ISS'), (7, 'IPI');");
    teste::UIRoteirizada ui;
    std::function<void(FRM_PESQUISA&)> roteiro;
    auto anterior = gExibePesquisa;
    // Unlike the plain lookups, this dialog is really shown and made active, because the mouse
    // positions and key presses below need a laid-out window with focus.
    gExibePesquisa = [&](FRM_PESQUISA& f) {
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        roteiro(f);
    };
    // visualRect gives viewport coordinates, so the clicks are sent to the grid's viewport and not
    // to the grid itself.
    auto centro = [](FRM_PESQUISA& f, int linha, int coluna) {
        QTableView* g = gradePesquisa(f);
        return g->visualRect(g->model()->index(linha, coluna)).center();
    };
    // A press on the cell, then the double-click the system reports for it.
    auto duploClique = [&](FRM_PESQUISA& f, int linha, int coluna) {
        QWidget* area = gradePesquisa(f)->viewport();
        const QPoint ponto = centro(f, linha, coluna);
        QTest::mouseClick(area, Qt::LeftButton, {}, ponto);
        QMouseEvent duplo(QEvent::MouseButtonDblClick, ponto, area->mapToGlobal(ponto), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &duplo);
    };
    auto ordem = [](FRM_PESQUISA& f) {
        std::vector<std::string> codigos;
        for (int r = 0; r < gradePesquisa(f)->model()->rowCount(); ++r)
            codigos.push_back(celulaPesquisa(f, r, 0));
        return codigos;
    };

    roteiro = [&](FRM_PESQUISA& f) {
        QTableView* g = gradePesquisa(f);
        EXPECT_EQ(f.findChildren<QTableWidget*>().size(), 0);
        // Measured before the first listing and compared after it: a listing that resized the
        // columns to their contents would lose the layout's width of 60 zeros.
        const int largura = g->columnWidth(1);
        EXPECT_EQ(largura, g->fontMetrics().horizontalAdvance('0') * 60);
        ASSERT_TRUE(f.Pesquisa());
        EXPECT_EQ(g->columnWidth(1), largura);
        const std::vector<std::string> lidos = ordem(f);
        EXPECT_EQ(lidos, (std::vector<std::string>{"0001", "0002", "0003", "0007", "0012"}));
        EXPECT_EQ(g->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(),
                  static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
        EXPECT_EQ(g->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
                  static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter));
        QHeaderView* titulos = g->horizontalHeader();
        // Five pixels inside the second title, at half height, is on the title and off its resize
        // edge. The order must be the same after the click, since titles do not sort.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(1) + 5, titulos->height() / 2));
        EXPECT_EQ(ordem(f), lidos);

        // Enter in the text lists again; the first row stands chosen, the arrows move the choice.
        auto* texto = f.findChild<QLineEdit*>("TXT_PESQUISA");
        texto->setText("I");
        QTest::keyClick(texto, Qt::Key_Return);
        EXPECT_EQ(ordem(f), (std::vector<std::string>{"0001", "0002", "0003", "0007", "0012"}));
        // "P" finds text inside the description too: 7, 'IPI', does not begin with P and is still
        // listed. Codes 2 and 7 remain of the five.
        texto->setText("P");
        QTest::keyClick(texto, Qt::Key_Return);
        ASSERT_EQ(ordem(f), (std::vector<std::string>{"0002", "0007"}));
        g->setFocus();
        // One step down lands on row 1, which shows that row 0 was current after the listing.
        QTest::keyClick(g, Qt::Key_Down);
        EXPECT_EQ(g->currentIndex().row(), 1);

        // A double-click takes its own row and closes the dialog.
        duploClique(f, 0, 1);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Accepted);
    };
    PesquisaImposto(0);
    EXPECT_EQ(gRetornoPesquisa.textoOu("null"), "2");

    // Mode 1: a double-click chooses nothing; a click and Ctrl+clicks toggle rows, the codes come back
    // in the order of the rows.
    roteiro = [&](FRM_PESQUISA& f) {
        QTableView* g = gradePesquisa(f);
        ASSERT_TRUE(f.Pesquisa());
        ASSERT_EQ(g->model()->rowCount(), 5);
        // The dialog must stay open here. The click inside the double-click may still select row
        // 0, so the selection is cleared before the counted clicks.
        duploClique(f, 0, 1);
        EXPECT_TRUE(f.isVisible());
        g->clearSelection();
        for (int linha : {4, 0, 3})
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, centro(f, linha, 1));
        // A second Ctrl+click on row 0 takes it out again. Of rows 4, 0 and 3, rows 3 and 4
        // remain, and they come back as 7 and 12 in row order, not in click order.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, centro(f, 0, 1));
        f.Confirma();
    };
    PesquisaImposto(1);
    ASSERT_EQ(gContasSelecionadas.UpperBound(1), 2);
    EXPECT_EQ(gContasSelecionadas.Value(1, 0).inteiro(), 7);
    EXPECT_EQ(gContasSelecionadas.Value(2, 0).inteiro(), 12);
    gExibePesquisa = anterior;
}

TEST(PRC_FILIAIS_LISTAS, FiltersAndFileImport)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    gCodUsuario = 1;
    PRC_FILIAIS_LISTAS dlg;
    auto* lst = dlg.findChild<QListWidget*>("lstFiliais");
    auto* sigla = dlg.findChild<QListWidget*>("LST_SIGLA_CP");
    ASSERT_EQ(sigla->count(), 2); // the user's active groups
    // With no group selected the filter does not restrict: four branches are listed, by ascending
    // code.
    dlg.CmdAplicarFiltros_Click();
    EXPECT_EQ(MontaListaTodos(lst, true), "1,12,40,55");
    DefineItemSelecionado(sigla->item(0), true); // GRUPO NORTE
    dlg.CmdAplicarFiltros_Click();
    EXPECT_EQ(MontaListaTodos(lst, true), "40");
    auto* tipo = dlg.findChild<QComboBox*>("CboTipoPesquisa");
    // The index is set by code and the handler is then called directly, so that the selection list
    // is refilled for the new kind before items are picked from it.
    tipo->setCurrentIndex(1);
    dlg.CboTipoPesquisa_Click();
    // Items are found by their text, so the check does not depend on where the two acronyms stand
    // in the list.
    for (int i = 0; i < sigla->count(); ++i)
        if (sigla->item(i)->text() == "AVI" || sigla->item(i)->text() == "SUL")
            DefineItemSelecionado(sigla->item(i), true);
    dlg.CmdAplicarFiltros_Click();
    EXPECT_EQ(MontaListaTodos(lst, true), "12,40");
    tipo->setCurrentIndex(2);
    dlg.CboTipoPesquisa_Click();
    DefineItemSelecionado(sigla->item(0), true);
    dlg.CmdAplicarFiltros_Click();
    EXPECT_EQ(MontaListaTodos(lst, true), "40");

    auto arquivo = banco.raiz() / "filiais.txt";
    std::string caminho = arquivo.string();
    auto anterior = gEscolheArquivoFiliais;
    // Stands in for the file dialog and returns the captured path, so the same file can be
    // rewritten and chosen again. The previous hook is put back at the end.
    gEscolheArquivoFiliais = [&](QWidget*) { return caminho; };
    // Binary mode keeps the bytes as written, "\r\n" included. The blank third line must be
    // skipped, and the last line counts although it has no line end.
    std::ofstream(arquivo, std::ios::binary) << "1\r\n12\r\n\r\n40";
    // Choosing the file and importing it are two steps: this click picks the file, and applying
    // the filters reads it. After the import the choice is used up, so mArquivoEscolhido is false.
    dlg.cmd_arq_Click();
    dlg.CmdAplicarFiltros_Click();
    EXPECT_EQ(dlg.findChild<QLabel*>("LBL_INF")->text().toStdString(), "Importação concluída.");
    EXPECT_FALSE(dlg.mArquivoEscolhido());
    EXPECT_EQ(MontaListaTodos(lst, true), "1,12,40");

    // One line that is no number rejects the whole file: 1 and 40 are valid, yet the list ends up
    // empty and not half filled.
    std::ofstream(arquivo, std::ios::binary) << "1\r\nDOZE\r\n40";
    dlg.cmd_arq_Click();
    dlg.CmdAplicarFiltros_Click();
    EXPECT_EQ(dlg.findChild<QLabel*>("LBL_INF")->text().toStdString(), kMsgArquivoInvalido);
    EXPECT_EQ(lst->count(), 0);
    EXPECT_EQ(gFiliaisSelecionadas, "");

    // One branch at a time.
    auto* chk = dlg.findChild<QCheckBox*>("ChkTodasFiliais");
    chk->setChecked(true);
    dlg.ChkTodasFiliais_Click();
    dlg.findChild<QLineEdit*>("TxtCdFilial")->setText("12");
    dlg.TxtCdFilial_LostFocus();
    // Leaving the field pads the code to five digits, so "12" reads "00012".
    EXPECT_EQ(dlg.findChild<QLineEdit*>("TxtCdFilial")->text().toStdString(), "00012");
    dlg.CmdAplicarFiltros_Click();
    // The same branch is entered a second time, and entries add up without a check for repeats, so
    // btnAplicarFiltro_Click hands over "12,12".
    dlg.findChild<QLineEdit*>("TxtCdFilial")->setText("12");
    dlg.TxtCdFilial_LostFocus();
    dlg.CmdAplicarFiltros_Click();
    dlg.btnAplicarFiltro_Click();
    EXPECT_EQ(gFiliaisSelecionadas, "12,12");
    gEscolheArquivoFiliais = anterior;
}

TEST(GLB_IMP_CTB, ButtonsDisableTheOthersWhileTheirScreenIsOpen)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    GLB_IMP_CTB w;
    EXPECT_TRUE(w.findChild<QLabel*>("LBL_VERSAO")->text().startsWith(QString::fromUtf8("Versão ")));
    auto* conf = w.findChild<QPushButton*>("CmdConf");
    auto* banc = w.findChild<QPushButton*>("CMD_BANC");
    auto* fiscal = w.findChild<QPushButton*>("CMD_FISCAL");
    // the program's own "Movimento fiscal": the tax-file window, modal, the other two buttons off
    bool visto = false;
    // Queued before the click because the click opens a modal window and does not return until it
    // is closed. The timer fires inside that window's event loop, where its state can be checked.
    QTimer::singleShot(0, [&] {
        // found first, closed after the walk: its closing deletes the hidden main window, another
        // top-level widget of the list
        QWidget* janela = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "GLB_GERA_ARQ" && t->isVisible()) janela = t;
        if (!janela) return;
        // Records that the checks in the timer ran; otherwise a window that was not found would
        // leave them out unnoticed.
        visto = true;
        EXPECT_TRUE(janela->isModal());
        EXPECT_FALSE(conf->isEnabled());
        EXPECT_FALSE(banc->isEnabled());
        // Closing the window ends the modal loop, lets the click below return, and the other two
        // buttons are enabled again.
        janela->close();
    });
    QTest::mouseClick(fiscal, Qt::LeftButton);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(conf->isEnabled());
    EXPECT_TRUE(banc->isEnabled());
    // the suite's two other screens are outside this program
    ui.caixas.clear();
    QTest::mouseClick(banc, Qt::LeftButton);
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "Tela não disponível neste módulo.");
    // Creating the window and clicking its buttons leaves exactly one row for it in GLB_FRMS.
    EXPECT_EQ(BuscaValorCampo("GLB_FRMS", "COUNT(*)", "NM_FRM='GLB_IMP_CTB'").inteiro(), 1);
}

TEST(GridHelpers, FillStripeCopySum)
{
    teste::UIRoteirizada ui;
    QTableWidget g(4, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.setItem(r, c, new QTableWidgetItem(r == 0 ? "H" : QString::number(r * 10 + c) + ",5"));
    // Coloured before the striping to show that a cell with its own colour keeps it, while its
    // neighbour at (2, 0) gets the stripe.
    g.item(2, 1)->setBackground(CorVB(kCorVerde));
    ColoreLinhasGrid(&g, 0, 1, true);
    EXPECT_EQ(CorDeVB(g.item(1, 0)->background().color()), kCorBranca);
    EXPECT_EQ(CorDeVB(g.item(2, 0)->background().color()), kCorListra);
    EXPECT_EQ(CorDeVB(g.item(2, 1)->background().color()), kCorVerde);
    EXPECT_EQ(CorDeVB(g.item(3, 2)->background().color()), kCorBranca);
    // The texts use a decimal comma, as in "11,5", and the header "H" adds nothing: 11.5 + 21.5 +
    // 31.5 = 64.5. The next call counts only the row whose column 1 reads "21,5".
    EXPECT_DOUBLE_EQ(SomaColunaFlexGrid(&g, 1, false, "", 0), 11.5 + 21.5 + 31.5);
    EXPECT_DOUBLE_EQ(SomaColunaFlexGrid(&g, 1, false, "21,5", 1), 21.5);
    CopiaGridMemoria(&g, false);
    // A tab follows each cell, the last one of a row included, and a row ends with "\r\n".
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("H\tH\tH\t\r\n10,5\t11,5\t12,5\t\r\n"));
    int linhas = 0;
    LimpaGrid(&g, linhas);
    // The count is passed by reference and goes from 0 to 2: the header and one blank row remain.
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.item(1, 1)->text(), "");

    GradeDados grade;
    grade.defineColunas({"A", "B"});
    ArrayGrade a;
    int colunas = 0;
    CarregaGridArray(&grade, a, 3, colunas, true);
    EXPECT_EQ(colunas, 2);
    // Numbers may be text or numeric, and text that is no number is passed over: 10.25 + 5 + "x"
    // gives 15.25. With column 2 required to be 2, row 2 alone counts and gives 5.
    a.SetValue(1, 1, db::Valor("10.25"));
    a.SetValue(2, 1, db::Valor(5));
    a.SetValue(3, 1, db::Valor("x"));
    a.SetValue(1, 2, db::Valor(1));
    a.SetValue(2, 2, db::Valor(2));
    EXPECT_DOUBLE_EQ(SomaColunaArray(a, 1, 0, db::Valor(), "", 0), 15.25);
    EXPECT_DOUBLE_EQ(SomaColunaArray(a, 1, 2, db::Valor(2), "", 0), 5);
    // The format decides the decimals kept: named formats as the platform writes them, and only
    // the digit placeholders of a format of our own.
    a.SetValue(3, 1, db::Valor("1000,126"));
    struct {
        const char* formato;
        double esperado;
    } formatos[] = {
        {"", 1015.376},        {"0.0", 1015.4},    {"#,##0.00", 1015.38},        {"0", 1015},
        {"Standard", 1015.38}, {"fixed", 1015.38}, {"General Number", 1015.376}, {"0.00;(0.00)", 1015.38}};
    // Unformatted, the column adds up to 10.25 + 5 + 1000.126 = 1015.376, with the last value read
    // from a decimal comma. Two decimals give 1015.38, one gives 1015.4 and none gives 1015.
    for (const auto& f : formatos)
        EXPECT_DOUBLE_EQ(SomaColunaArray(a, 1, 0, db::Valor(), f.formato, 0), f.esperado) << f.formato;
    a.SetValue(3, 1, db::Valor("x"));
    // The row named in the call is left out of the comparison. Seen from row 1, the 2 in row 2 is
    // a repeat; seen from row 2 it is the row's own value. The text "2" matches the number 2.
    EXPECT_TRUE(ExisteValorRepetido(a, 1, 2, db::Valor("2"), 1));
    EXPECT_FALSE(ExisteValorRepetido(a, 2, 2, db::Valor("2"), 1));
    EXPECT_FALSE(ComparaValores(db::Valor(), db::Valor(1), 0));
    EXPECT_EQ(grade.model()->rowCount(), 3);
    // The array was filled after it was tied to the grid, so seeing "10.25" here shows that the
    // model reads the array itself and not a copy made at loading.
    EXPECT_EQ(grade.model()->index(0, 0).data().toString(), "10.25");
}

// A list loaded as the screens load theirs: the blank row LimpaGrid leaves, rows appended under it, the
// blank row removed, the rest coloured; then cleared for the next search. RemoveLinhaGrid moves the
// items up instead of removing the row, and the grid must show what QTableWidget::removeRow gives.
TEST(GridHelpers, PlaceholderRowRemovedColouredAndCleared)
{
    teste::UIRoteirizada ui;
    auto carrega = [](QTableWidget& g, int linhas) {
        g.setRowCount(1);
        g.setColumnCount(3);
        for (int c = 0; c < 3; ++c)
            g.setItem(0, c, new QTableWidgetItem("H" + QString::number(c)));
        int manter = 0;
        // Leaves the header in row 0 and a blank row 1, so the loaded rows start at row 2 and row
        // "1" is at index 3, where the marked cell is.
        LimpaGrid(&g, manter);
        for (int r = 0; r < linhas; ++r) {
            const int n = g.rowCount();
            g.setRowCount(n + 1);
            for (int c = 0; c < 2; ++c) // the third cell of each row left without an item
                g.setItem(n, c, new QTableWidgetItem(QString("%1-%2").arg(r).arg(c)));
        }
        g.item(3, 1)->setBackground(CorVB(kCorVerde)); // a marked cell keeps its colour
    };
    // Turns a grid into comparable texts: "-" for a cell without an item, otherwise text and
    // colour, then "n" for no background brush and "b" for bold. The "n" is needed because an
    // unset brush still reports a colour.
    auto estado = [](const QTableWidget& g) {
        std::vector<std::string> v;
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 0; c < g.columnCount(); ++c) {
                const QTableWidgetItem* it = g.item(r, c);
                v.push_back(!it ? "-"
                                : it->text().toStdString() + "/" + std::to_string(CorDeVB(it->background().color())) +
                                      (it->background().style() == Qt::NoBrush ? "n" : "") +
                                      (it->font().bold() ? "b" : ""));
            }
        return v;
    };
    for (int total : {0, 1}) {
        SCOPED_TRACE(total);
        QTableWidget esperado, g;
        carrega(esperado, 5);
        carrega(g, 5);
        // Qt's own removeRow on a twin grid gives the reference; both grids are then coloured the
        // same way and must match cell by cell.
        esperado.removeRow(1);
        ColoreLinhasGrid(&esperado, total, 1, true);
        RemoveLinhaGrid(&g, 1);
        ColoreLinhasGrid(&g, total, 1, true);
        EXPECT_EQ(estado(g), estado(esperado));
        // A header, a blank row and five loaded rows make 7, less the one removed. The marked cell
        // moves up with its row, from (3, 1) to (2, 1).
        ASSERT_EQ(g.rowCount(), 6);
        EXPECT_EQ(g.item(1, 0)->text(), "0-0");
        EXPECT_EQ(g.item(5, 1)->text(), "4-1");
        // The load put no item in this cell, so the colouring must have created one to hold the
        // background.
        EXPECT_EQ(CorDeVB(g.item(1, 2)->background().color()), kCorBranca);
        EXPECT_EQ(CorDeVB(g.item(2, 0)->background().color()), kCorListra);
        EXPECT_EQ(CorDeVB(g.item(2, 1)->background().color()), kCorVerde);
        // With total set to 1 the last row gets the total colour and bold type; with 0 it is an
        // ordinary row, white by its position.
        EXPECT_EQ(CorDeVB(g.item(5, 0)->background().color()), total ? kCorTotal : kCorBranca);
        EXPECT_EQ(g.item(5, 0)->font().bold(), total == 1);
        // The next search clears it: the header stays, one blank row keeps its colour.
        int linhas = 0;
        LimpaGrid(&g, linhas);
        ASSERT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.item(0, 1)->text(), "H1");
        EXPECT_EQ(g.item(1, 0)->text(), "");
        EXPECT_EQ(CorDeVB(g.item(1, 0)->background().color()), kCorBranca);
    }
    // A row from the middle, and rows outside the grid.
    QTableWidget g;
    carrega(g, 3);
    // Rows 2, 3 and 4 hold "0-0", "1-0" and "2-0". Removing 3 brings "2-0" up to it, and the
    // indexes 9 and -1 change nothing, so 4 of 5 rows remain.
    RemoveLinhaGrid(&g, 3);
    RemoveLinhaGrid(&g, 9);
    RemoveLinhaGrid(&g, -1);
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.item(2, 0)->text(), "0-0");
    EXPECT_EQ(g.item(3, 0)->text(), "2-0");
    // Moving the items up must also carry over a missing one: the cell is still without an item.
    EXPECT_EQ(g.item(3, 2), nullptr);
}

TEST(TrataTecla, EnterMovesFocusAndLettersBecomeUpperCase)
{
    // Mode 0 gives upper case, accented letters included (0xE7 to 0xC7), mode 1 lower case, and
    // mode 2 leaves the key as it is. Enter, 13, becomes 0, which means the key has been used up.
    struct Caso {
        int tecla, modo, esperado;
    } casos[] = {{'a', 0, 'A'}, {'a', 1, 'a'}, {'A', 1, 'a'}, {'a', 2, 'a'}, {0xE7, 0, 0xC7}, {13, 0, 0}};
    for (auto c : casos) {
        int t = c.tecla;
        TrataTecla(t, c.modo);
        EXPECT_EQ(t, c.esperado) << c.tecla << " mode " << c.modo;
    }
    // Keys are changed in place, and 0 stands for a refused one. The comma is refused here, while
    // 8, Backspace, has to pass or the user could not correct a number.
    int k = ',';
    ValidaTeclaNumerica(k, true);
    EXPECT_EQ(k, 0);
    k = 8;
    ValidaTeclaNumerica(k, true);
    EXPECT_EQ(k, 8);
    k = '\'';
    BloqueiaApostrofo(k);
    EXPECT_EQ(k, 0);

    QWidget janela;
    auto* a = new QLineEdit(&janela);
    auto* b = new QLineEdit(&janela);
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(a);
    layout->addWidget(b);
    // One filter for the window acts on the keys typed in its fields, so the two line edits need
    // no code of their own.
    new FiltroTrataTecla(&janela, 0);
    janela.show();
    // A widget has focus only in the active window, so without this call the last check would fail
    // even when Enter moved on.
    QApplication::setActiveWindow(&janela);
    a->setFocus();
    QTest::keyClicks(a, "ab");
    EXPECT_EQ(a->text().toStdString(), "AB");
    // Enter adds nothing to the text and moves on to b, the next field in tab order, which follows
    // the order of creation.
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(a->text().toStdString(), "AB");
    EXPECT_TRUE(b->hasFocus());
}
