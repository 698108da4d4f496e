// The master-data editor offscreen on a small database, driven by control names and the protocol's
// members: parameter strings, lists, lookups, saves, deletes, keys, and the per-table rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <utility>

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/db/motor_sqlite.h"
#include "platform/erro.h"
#include "shell/mdi_menu.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "utilities/masterdata/glb_comum.h"
#include "utilities/masterdata/menu_cadastro.h"

namespace ambrel {
namespace {

const char* kFixture = R"SQL(
INSERT INTO BC_BANCO (CD_EMP, CD_BC, DS_BC, STS_BANCO, QTD_NF_IMPRESSAO_BOLETO) VALUES
    (1, 5, 'CINCO', 0, 3), (1, 7, 'ALFA', 1, 2), (2, 9, 'OUTRA EMPRESA', 0, 1);
INSERT INTO PRC_REGIAO_FISCAL VALUES (1, 'CENTRO', 3, 0, 1), (2, 'NORTE', 7, 1, NULL);
INSERT INTO PG_TP_FORN VALUES (1, 1, 'MERCADORIA', 0);
INSERT INTO EST_PROD_DEPARTAMENTO_ECOMMERCE VALUES (1, 1, 'BELEZA'), (1, 2, 'SAUDE');
INSERT INTO EST_PROD_PRT VALUES (1, 1, 'PRATELEIRA UM'), (1, 2, 'PRATELEIRA DOIS');
INSERT INTO EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL VALUES (1, 10, 1);
INSERT INTO EST_PROD_GVT VALUES (1, 1, 'GAVETA UM');
CREATE TABLE TST_SIGLA (CD_SIGLA TEXT PRIMARY KEY, DS_SIGLA TEXT);
INSERT INTO TST_SIGLA VALUES ('007', 'AGENTE'), ('A1', 'LETRA');
CREATE TABLE TST_ITEM (CD_ITEM INTEGER PRIMARY KEY, DS_ITEM TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450)
INSERT INTO TST_ITEM SELECT i, printf('ITEM %04d', i) FROM n;
)SQL";

const std::string kBanco = "Banco,Bancos,o,BC_BANCO,CD_BC,####,DS_BC,,0,1";
const std::string kRegiao =
    "Região fiscal,Regiões,a,PRC_REGIAO_FISCAL,CD_REGIAO_FISCAL,###,DS_REGIAO_FISCAL,,1,1";
const std::string kSigla = "Sigla,Siglas,a,TST_SIGLA,CD_SIGLA,&&&,DS_SIGLA,,1,0";
const std::string kEspecialidade =
    "Especialidade,Especialidades,a,GLB_ESPECIALIDADES,CD_ESPECIALIDADE,###,DS_ESPECIALIDADE,,1,1";
const std::string kDepartamento =
    "Departamento,Departamentos,o,EST_PROD_DEPARTAMENTO_ECOMMERCE,CD_DPTO,####,DS_DPTO,,0,0";

QString q(const char* t)
{
    return QString::fromUtf8(t);
}

// The screen opened on a fixture database; closed without questions at the end.
class Cadastro : public ::testing::Test {
  protected:
    Cadastro() : banco_(kFixture) {}
    ~Cadastro() override
    {
        gFechandoSistema = true;
        if (tela_) delete tela_.data();
        gFechandoSistema = false;
        DescarregaMdiMenu();
    }
    GLB_COMUM& abre(const std::string& parametros)
    {
        tela_ = new GLB_COMUM(&MdiMenu());
        tela_->setAttribute(Qt::WA_DeleteOnClose, false);
        tela_->InicializaVariaveis(parametros);
        EXPECT_TRUE(tela_->Form_Load());
        return *tela_;
    }
    QLineEdit* codigo() { return tela_->controle<QLineEdit>("MSK_CD"); }
    QLineEdit* descricao() { return tela_->controle<QLineEdit>("TXT_DS"); }
    QTableWidget* grade() { return tela_->controle<QTableWidget>("MSHFlexGridRegistros"); }
    std::vector<std::string> coluna(int c)
    {
        std::vector<std::string> v;
        for (int r = 1; r < grade()->rowCount(); ++r)
            v.push_back(grade()->item(r, c) ? grade()->item(r, c)->text().toStdString() : "");
        return v;
    }
    // Types a code and leaves the box, as the user does.
    void busca(const char* texto)
    {
        codigo()->setText(q(texto));
        tela_->BuscaCodigo();
    }

    teste::BancoTeste banco_;
    teste::UIRoteirizada ui_;
    QPointer<GLB_COMUM> tela_;
};

TEST(ParametrosCadastro, FieldsAndRefusals)
{
    ParametrosCadastro p = InterpretaParametrosCadastro(kBanco);
    EXPECT_EQ(p.tabela, "BC_BANCO");
    EXPECT_FALSE(p.global());
    EXPECT_TRUE(p.camposExtras);
    EXPECT_FALSE(p.mantemCaixa);
    EXPECT_EQ(p.delimitador(), "");
    EXPECT_TRUE(InterpretaParametrosCadastro(kBanco + ",True").mantemCaixa);
    EXPECT_EQ(InterpretaParametrosCadastro(kSigla).delimitador(), "'");
    // a lower-case name is a table without rules: generic behaviour, so no extra columns
    EXPECT_NO_THROW(InterpretaParametrosCadastro("Banco,Bancos,o,bc_banco,CD_BC,####,DS_BC,,0,0"));
    struct Caso {
        std::string parametros;
        int numero;
    };
    const Caso recusados[] = {
        {"Banco,Bancos,o,BC_BANCO,CD_BC,####,DS_BC,,0", 9},
        {"Banco,Bancos,o,BC_BANCO,CD_BC,####,DS_BC,,256,1", 13},
        {"Banco,Bancos,o,BC_BANCO,CD_BC,####,DS_BC,,0,talvez", 13},
        {"Banco,Bancos,o,BC_BANCO;DROP TABLE X,CD_BC,####,DS_BC,,0,0", 5},
        {"Banco,Bancos,o,BC_BANCO,CD_BC=1 OR 1,####,DS_BC,,0,0", 5},
        {"Banco,Bancos,o,BC_BANCO,CD_BC,####,DS BC,,0,0", 5},
        {"Banco,Bancos,o,bc_banco,CD_BC,####,DS_BC,,0,1", 5}, // extra columns of a table without rules
        {"Região,Regiões,a,PRC_REGIAO_FISCAL,CD_REGIAO_FISCAL,###,DS_REGIAO_FISCAL,,0,1", 5},
        {"E,Es,a,GLB_ESPECIALIDADES,CD_ESPECIALIDADE,###,DS_ESPECIALIDADE,,0,0", 5},
    };
    for (const Caso& c : recusados) {
        try {
            InterpretaParametrosCadastro(c.parametros);
            ADD_FAILURE() << c.parametros;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), c.numero) << c.parametros;
        }
    }
}

TEST_F(Cadastro, CompanyListLookupModesAndToolbar)
{
    GLB_COMUM& t = abre(kBanco);
    EXPECT_EQ(t.windowTitle(), q("Bancos"));
    EXPECT_EQ(coluna(0), (std::vector<std::string>{"0007", "0005"})); // by description, company 1 only
    EXPECT_EQ(coluna(1), (std::vector<std::string>{"ALFA", "CINCO"}));
    EXPECT_EQ(codigo()->text(), "0000");
    EXPECT_EQ(t.estado(), 1);
    EXPECT_EQ(MdiMenu().MNU_ATALHOS(0)->text(), "Incluir");
    EXPECT_FALSE(MdiMenu().MNU_ATALHOS(2)->isEnabled());
    busca("5");
    EXPECT_EQ(codigo()->text(), "5"); // the stored code, unformatted
    EXPECT_EQ(descricao()->text(), "CINCO");
    EXPECT_EQ(t.estado(), 4);
    EXPECT_EQ(MdiMenu().MNU_ATALHOS(0)->text(), "Gravar");
    EXPECT_TRUE(MdiMenu().MNU_ATALHOS(2)->isEnabled());
    // another company's code shows nothing
    t.Limpar();
    busca("9");
    EXPECT_EQ(t.estado(), 1);
    EXPECT_EQ(descricao()->text(), "");
    // main action from mode 1: a new record, focus on the description of a numeric code
    t.show();
    QApplication::setActiveWindow(&t);
    t.Acao_momento();
    EXPECT_EQ(t.estado(), 2);
    EXPECT_EQ(MdiMenu().MNU_ATALHOS(0)->text(), "Salvar");
    EXPECT_TRUE(descricao()->hasFocus() || QApplication::focusWidget() == nullptr);
    t.Pesquisar();
    EXPECT_EQ(
        ui_.caixas.back().texto,
        "O Formulário Cadastro Bancos, já possui pesquisa interna na parte inferior do formulário, para "
        "alteração clique duplo na linha correspondente a qual deseja alterar.");
}

TEST_F(Cadastro, SaveNewAndExistingRecords)
{
    GLB_COMUM& t = abre(kBanco);
    t.Acao_momento();
    descricao()->setText("NOVO");
    ui_.respostasCaixa = {vbNo}; // No keeps the entry
    t.Acao_momento();
    EXPECT_EQ(t.estado(), 2);
    EXPECT_EQ(descricao()->text(), "NOVO");
    ui_.respostasCaixa = {vbYes};
    t.Acao_momento();
    EXPECT_EQ(t.estado(), 1);
    // code 0 took the next number of the company's key sequence (company 2's bank 9 is not company 1's)
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "CD_BC", "DS_BC = 'NOVO'").inteiroOu(0), 8);
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "STS_BANCO", "DS_BC = 'NOVO'").inteiroOu(-9), 0);
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "QTD_NF_IMPRESSAO_BOLETO", "DS_BC = 'NOVO'").inteiroOu(-9), 0);
    // an update of a description with an apostrophe, the hidden quantity left as stored
    busca("5");
    descricao()->setText("D'OESTE");
    t.controle<QComboBox>("CboStsBanco")->setCurrentIndex(1);
    ui_.respostasCaixa = {vbYes};
    t.Acao_momento();
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "DS_BC", "CD_EMP = 1 AND CD_BC = 5").textoOu(""), "D'OESTE");
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "STS_BANCO", "CD_EMP = 1 AND CD_BC = 5").inteiroOu(-9), 1);
    EXPECT_EQ(
        BuscaValorCampo("BC_BANCO", "QTD_NF_IMPRESSAO_BOLETO", "CD_EMP = 1 AND CD_BC = 5").inteiroOu(-9), 3);
}

TEST_F(Cadastro, BankQuantityWithTheSettingOn)
{
    ExecutaComando(
        "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_IMPRIMIR_NF_BOLETO', '1')");
    GLB_COMUM& t = abre(kBanco);
    auto* qtd = t.controle<QLineEdit>("txtQtdNfImpressaoBoleto");
    busca("5");
    ASSERT_TRUE(qtd->isVisibleTo(&t));
    EXPECT_EQ(qtd->text(), "3");
    struct Caso {
        const char* digitado;
        long long gravado;
        bool mensagem;
    } casos[] = {{"-1", -1, false}, {"-5", 0, true}, {"4", 4, false}};
    for (const Caso& c : casos) {
        busca("5");
        qtd->setText(c.digitado);
        ui_.caixas.clear();
        ui_.respostasCaixa = {vbYes};
        t.Acao_momento();
        EXPECT_EQ(
            BuscaValorCampo("BC_BANCO", "QTD_NF_IMPRESSAO_BOLETO", "CD_EMP = 1 AND CD_BC = 5").inteiroOu(-9),
            c.gravado)
            << c.digitado;
        const bool viu = std::any_of(ui_.caixas.begin(), ui_.caixas.end(), [](const CaixaMensagem& m) {
            return m.texto.rfind("Por padrão a quantidade minima", 0) == 0;
        });
        EXPECT_EQ(viu, c.mensagem) << c.digitado;
    }
}

TEST_F(Cadastro, NumericCodeTakesDigitsOnly)
{
    GLB_COMUM& t = abre(kBanco);
    t.Acao_momento();
    codigo()->clear();
    codigo()->setFocus();
    QTest::keyClicks(codigo(), "1 OR 1=1");
    EXPECT_EQ(codigo()->text(), "111");
    codigo()->clear();
    QApplication::clipboard()->setText("1 OR 1=1");
    codigo()->paste();
    EXPECT_EQ(codigo()->text(), "");
    // set behind the box's back, it still reaches no statement
    gUltimoSql.clear();
    codigo()->setText("1 OR 1=1");
    t.BuscaCodigo();
    EXPECT_EQ(gUltimoSql.find("OR 1=1"), std::string::npos);
    t.Excluir(); // no record was found under that text: refused before its question
    EXPECT_EQ(gUltimoSql.find("OR 1=1"), std::string::npos);
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1").inteiro(), 2);
}

TEST_F(Cadastro, TextCodeIsUpperCasedQuotedAndChecked)
{
    GLB_COMUM& t = abre(kSigla);
    EXPECT_EQ(coluna(0), (std::vector<std::string>{"007", "A1"}));
    t.Acao_momento();
    for (const char* recusado : {"", "0", "A1"}) {
        codigo()->setText(recusado);
        descricao()->setText("X");
        ui_.caixas.clear();
        t.Valida();
        ASSERT_EQ(ui_.caixas.size(), 1u) << recusado;
        EXPECT_EQ(ui_.caixas[0].texto, "Código da Sigla inválida") << recusado;
    }
    busca("007");
    EXPECT_EQ(descricao()->text(), "AGENTE");
    descricao()->setText("agente secreto");
    ui_.respostasCaixa = {vbYes};
    t.Acao_momento();
    EXPECT_EQ(BuscaValorCampo("TST_SIGLA", "DS_SIGLA", "CD_SIGLA = '007'").textoOu(""), "AGENTE SECRETO");
    EXPECT_EQ(BuscaValorCampo("TST_SIGLA", "COUNT(*)", "1 = 1").inteiro(), 2);
    codigo()->setText("b2");
    t.BuscaCodigo();
    EXPECT_EQ(codigo()->text(), "B2");
}

TEST_F(Cadastro, DeleteQuestionsFailuresAndClosing)
{
    GLB_COMUM& t = abre(kBanco);
    busca("5");
    ui_.respostasCaixa = {vbNo}; // No clears
    t.Excluir();
    EXPECT_EQ(t.estado(), 1);
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1").inteiro(), 2);
    busca("7");
    ui_.respostasCaixa = {vbYes};
    t.Excluir();
    EXPECT_EQ(t.estado(), 1);
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1").inteiro(), 1);
    // closing in mode 2 asks
    t.Acao_momento();
    ui_.respostasCaixa = {vbNo};
    EXPECT_FALSE(t.close());
    EXPECT_EQ(ui_.caixas.back().texto, "Registro não foi Salvo Deseja Realmente Sair?");
    EXPECT_EQ(t.estado(), 2);
    // a delete the database refuses goes to the error dialog, rolled back, and keeps the mode and
    // the record
    t.Limpar();
    busca("5");
    ExecutaComando("DROP TABLE BC_BANCO");
    ui_.respostasCaixa = {vbYes};
    ui_.respostasErro.push_back(kRespostaCancelar);
    const size_t erros = ui_.erros.size();
    t.Excluir();
    ASSERT_EQ(ui_.erros.size(), erros + 1);
    EXPECT_NE(ui_.erros.back().detalhes.find("BC_BANCO"), std::string::npos) << ui_.erros.back().detalhes;
    EXPECT_NE(ui_.caixas.back().texto, "Transação não efetuada.");
    EXPECT_EQ(t.estado(), 4);
    EXPECT_EQ(codigo()->text(), "5");
    EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
}

TEST_F(Cadastro, ADeleteTakesOnlyTheRecordShown)
{
    GLB_COMUM& t = abre(kBanco);
    busca("5");
    codigo()->setText("7"); // typed over the record shown, the box not left
    ui_.caixas.clear();
    ui_.respostasCaixa = {vbYes};
    t.Excluir();
    ASSERT_EQ(ui_.caixas.size(), 1u); // no question: refused at once
    EXPECT_EQ(ui_.caixas[0].texto,
              "O código informado não é o do registro mostrado: para excluí-lo, informe o "
              "código e saia do campo para carregá-lo.");
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1").inteiro(), 2);
    EXPECT_EQ(t.estado(), 4);
    codigo()->setText("0005"); // the shown code in another form is the record shown
    ui_.respostasCaixa = {vbYes};
    t.Excluir();
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1 AND CD_BC = 5").inteiro(), 0);
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1 AND CD_BC = 7").inteiro(), 1);
}

TEST_F(Cadastro, GridKeysAndCopy)
{
    AcrescentaMenuCadastro(MdiMenu());
    GLB_COMUM& t = abre(kBanco);
    t.show();
    QApplication::setActiveWindow(&t);
    grade()->setCurrentCell(2, 0);
    QTest::keyClick(grade(), Qt::Key_Space); // opens the row
    EXPECT_EQ(t.estado(), 4);
    EXPECT_EQ(descricao()->text(), "CINCO");
    t.Limpar();
    grade()->setFocus();
    QTest::keyClick(grade(), Qt::Key_Return); // F2: include
    EXPECT_EQ(t.estado(), 2);
    t.CMD_COPIAR_Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              q("Código\tDescrição\r\n\n0007\tALFA\r\n\n0005\tCINCO\r\n\n"));
    EXPECT_EQ(ui_.caixas.back().texto,
              "Os dados foram copiados para memória ! Você já pode descarregar no Excel !");
    ExecutaComando("DELETE FROM BC_BANCO");
    t.Limpar();
    t.CMD_COPIAR_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), q("Código\tDescrição\r\n\n\r\n\n"));
}

// One click on a row, with the focus in the code box (as the screen opens), leaves the list as it was;
// a double click opens the row.
TEST_F(Cadastro, AClickOnTheListKeepsItsRows)
{
    GLB_COMUM& t = abre(kBanco);
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    codigo()->setFocus();
    const std::vector<std::string> codigos = coluna(0), nomes = coluna(1);
    ASSERT_EQ(nomes, (std::vector<std::string>{"ALFA", "CINCO"}));
    for (int linha : {2, 1, 2}) {
        const QRect celula = grade()->visualItemRect(grade()->item(linha, 1));
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, celula.center());
        QApplication::processEvents();
        EXPECT_EQ(coluna(0), codigos) << linha;
        EXPECT_EQ(coluna(1), nomes) << linha;
        EXPECT_EQ(grade()->rowCount(), 3) << linha;
        for (int r = 1; r < grade()->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_NE(grade()->item(r, c)->foreground().color(),
                          grade()->item(r, c)->background().color())
                    << r << "," << c;
    }
    const QRect celula = grade()->visualItemRect(grade()->item(2, 1));
    QTest::mouseDClick(grade()->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(descricao()->text(), "CINCO");
    EXPECT_EQ(coluna(1), nomes);
}

// A click in the wide description column, where its text shows, keeps the list where it is: the codes
// stay in view and the cell under the pointer still shows the row clicked.
TEST_F(Cadastro, AClickInTheDescriptionKeepsTheListsHorizontalPosition)
{
    GLB_COMUM& t = abre(kBanco);
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QTableWidget* g = grade();
    ASSERT_GT(g->columnWidth(1), g->viewport()->width()) << "the header's blanks widen the column";
    const int antes = g->horizontalScrollBar()->value();
    for (int linha : {1, 2, 1}) {
        const QPoint ponto(g->columnViewportPosition(1) + 20,
                           g->rowViewportPosition(linha) + g->rowHeight(linha) / 2);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
        QApplication::processEvents();
        EXPECT_EQ(g->horizontalScrollBar()->value(), antes) << linha;
        EXPECT_EQ(g->indexAt(ponto), g->model()->index(linha, 1)) << linha;
        EXPECT_EQ(g->currentRow(), linha);
        EXPECT_TRUE(g->viewport()->rect().contains(g->visualItemRect(g->item(linha, 0)))) << linha;
        EXPECT_EQ(g->itemAt(ponto)->text(), linha == 1 ? "ALFA" : "CINCO");
    }
}

// The shortcut menu's keys act on the screen while it is the active window, as they do in the main
// window, with the enabled states of its mode; in another window or in a dialog over it they do nothing.
TEST_F(Cadastro, TheShortcutKeysActOnTheScreenWhileItIsTheActiveWindow)
{
    GLB_COMUM& t = abre(kBanco);
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    auto tecla = [](QWidget* w, Qt::Key k) {
        QTest::keyClick(w, k);
        QApplication::processEvents();
    };
    tecla(codigo(), Qt::Key_F5); // Excluir is off with no record shown: nothing is asked
    EXPECT_TRUE(ui_.caixas.empty());
    tecla(codigo(), Qt::Key_F6);
    ASSERT_EQ(ui_.caixas.size(), 1u);
    EXPECT_EQ(ui_.caixas.back().texto.rfind("O Formulário Cadastro Bancos, já possui pesquisa", 0), 0u);
    busca("5");
    ASSERT_EQ(t.estado(), 4);

    QWidget outra; // another window of the program (the tax-file window)
    outra.show();
    QApplication::setActiveWindow(&outra);
    tecla(&outra, Qt::Key_F3);
    QDialog dialogo(&t); // a dialog over the screen
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    tecla(&dialogo, Qt::Key_F3);
    tecla(&dialogo, Qt::Key_F7);
    EXPECT_EQ(t.estado(), 4);
    EXPECT_EQ(descricao()->text(), "CINCO");
    EXPECT_TRUE(t.isVisible());
    dialogo.hide();
    outra.hide();

    QApplication::setActiveWindow(&t);
    tecla(descricao(), Qt::Key_F3); // Limpar
    EXPECT_EQ(t.estado(), 1);
    EXPECT_EQ(descricao()->text(), "");
    tecla(codigo(), Qt::Key_F2); // Incluir: a new record
    EXPECT_EQ(t.estado(), 2);
    tecla(descricao(), Qt::Key_F3);
    EXPECT_EQ(t.estado(), 1);
    tecla(codigo(), Qt::Key_F7); // Fechar Tela
    EXPECT_FALSE(t.isVisible());
}

// The same opened as the user opens it, from the main window's menu.
TEST_F(Cadastro, AClickOnTheListOpenedFromTheMenuKeepsItsRows)
{
    AcrescentaMenuCadastro(MdiMenu());
    MdiMenu().show();
    auto* item = MdiMenu().findChild<QAction*>("MNU_GLB_COMUM_BC_BANCO");
    ASSERT_NE(item, nullptr);
    item->trigger();
    tela_ = MdiMenu().findChild<GLB_COMUM*>();
    ASSERT_TRUE(tela_);
    tela_->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tela_.data()));
    const std::vector<std::string> nomes = coluna(1);
    ASSERT_EQ(nomes, (std::vector<std::string>{"ALFA", "CINCO"}));
    for (int linha : {1, 2}) {
        const QRect celula = grade()->visualItemRect(grade()->item(linha, 0));
        QTest::mouseClick(grade()->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::qWait(50);
        EXPECT_EQ(coluna(1), nomes) << linha;
    }
    MdiMenu().hide();
}

TEST_F(Cadastro, FiscalRegionsFiveColumns)
{
    GLB_COMUM& t = abre(kRegiao);
    ASSERT_EQ(grade()->columnCount(), 5);
    EXPECT_EQ(grade()->item(0, 2)->text(), q("Regime Tributário"));
    EXPECT_EQ(coluna(2), (std::vector<std::string>{"Lucro Presumido", ""}));
    EXPECT_EQ(coluna(3), (std::vector<std::string>{"Não", "Sim"}));
    EXPECT_EQ(coluna(4), (std::vector<std::string>{"Sim", ""}));
    busca("2");
    EXPECT_EQ(t.controle<QComboBox>("CBO_TP_FORN")->currentIndex(), -1); // 7 cannot be shown
    EXPECT_EQ(t.controle<QComboBox>("CBO_STS")->currentIndex(), 0);      // null reads 0
    t.controle<QComboBox>("CboStsBanco")->setCurrentIndex(0);
    ui_.respostasCaixa = {vbYes};
    t.Acao_momento();
    // the regime the list could not show is left as stored
    EXPECT_EQ(BuscaValorCampo("PRC_REGIAO_FISCAL", "TIPO_REGIME_EMPRESA", "CD_REGIAO_FISCAL = 2").inteiro(),
              7);
    EXPECT_EQ(BuscaValorCampo("PRC_REGIAO_FISCAL", "FLAG_FRETE_BASE_ICMS", "CD_REGIAO_FISCAL = 2").inteiro(),
              0);
}

// Another company's row with the same description neither refuses the save nor draws the new code.
TEST_F(Cadastro, AnotherCompanysDescriptionAndCodes)
{
    ExecutaComando("INSERT INTO EST_PROD_DEPARTAMENTO_ECOMMERCE VALUES (2, 9, 'MODA')");
    GLB_COMUM& t =
        abre("Departamento,Departamentos,o,EST_PROD_DEPARTAMENTO_ECOMMERCE,CD_DPTO,####,DS_DPTO,,0,0");
    t.Acao_momento();
    descricao()->setText("MODA");
    ui_.respostasCaixa = {vbYes};
    t.Acao_momento();
    EXPECT_EQ(t.estado(), 1);
    EXPECT_EQ(BuscaValorCampo("EST_PROD_DEPARTAMENTO_ECOMMERCE", "CD_DPTO", "CD_EMP = 1 AND DS_DPTO = 'MODA'")
                  .inteiroOu(0),
              3);
    EXPECT_EQ(BuscaValorCampo("EST_PROD_DEPARTAMENTO_ECOMMERCE", "COUNT(*)", "CD_EMP = 2").inteiro(), 1);
}

TEST_F(Cadastro, DuplicateDescriptionsAndInUseChecks)
{
    GLB_COMUM& t =
        abre("Departamento,Departamentos,o,EST_PROD_DEPARTAMENTO_ECOMMERCE,CD_DPTO,####,DS_DPTO,,0,0");
    t.Acao_momento();
    descricao()->setText("SAUDE");
    t.Acao_momento();
    EXPECT_EQ(ui_.caixas.back().texto, "Descrição já existente no cadastro de código: 2.");
    busca("2"); // the owner passes
    ui_.respostasCaixa = {vbYes};
    t.Acao_momento();
    EXPECT_EQ(t.estado(), 1);
    delete tela_.data();

    abre("Prateleira,Prateleiras,a,EST_PROD_PRT,CD_PRT,###,DS_PRT,,0,0");
    busca("1");
    ui_.respostasCaixa = {vbYes};
    tela_->Excluir();
    EXPECT_EQ(ui_.caixas.back().texto,
              "Não foi possivel excluir o registro. Registro em uso, para prosseguir "
              "com a exclusão, revise os produtos vinculados.");
    EXPECT_EQ(BuscaValorCampo("EST_PROD_PRT", "COUNT(*)", "CD_PRT = 1").inteiro(), 1);
    // a failing in-use query refuses the delete
    ExecutaComando("DROP TABLE EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL");
    busca("2");
    ui_.respostasCaixa = {vbYes};
    ui_.respostasErro = {kRespostaCancelar};
    tela_->Excluir();
    EXPECT_EQ(BuscaValorCampo("EST_PROD_PRT", "COUNT(*)", "CD_PRT = 2").inteiro(), 1);
    delete tela_.data();

    abre("Gaveta,Gavetas,a,EST_PROD_GVT,CD_GVT,###,DS_GVT,,0,0");
    busca("1");
    ui_.respostasCaixa = {vbYes};
    tela_->Excluir();
    EXPECT_EQ(BuscaValorCampo("EST_PROD_GVT", "COUNT(*)", "1 = 1").inteiro(), 0);
}

// A code another table holds is not deleted, on the embedded database too (it declares no references):
// the box names the first table found and opens with no transaction held. The company's rows count,
// another company's do not.
TEST_F(Cadastro, CodesInUseAreNotDeleted)
{
    struct Ui : teste::UIRoteirizada {
        std::vector<int> profundidades;
        int mostraCaixa(const CaixaMensagem& c) override
        {
            profundidades.push_back(gConexao.profundidadeTransacao());
            return UIRoteirizada::mostraCaixa(c);
        }
    };
    const std::string emUso = "Não foi possivel excluir o registro. Registro em uso";
    const struct {
        std::string parametros, sql, codigo, tabela, contagem;
    } casos[] = {
        {kBanco, "INSERT INTO PG_CRED_DAR_FORN_DESP_REC (CD_EMP, CD_FILIAL, CD_BANCO) VALUES (1, 1, 5)", "5",
         "PG_CRED_DAR_FORN_DESP_REC", "SELECT COUNT(*) FROM BC_BANCO WHERE CD_EMP = 1 AND CD_BC = 5"},
        {"Grupo,Grupos,o,PRC_GRP_ECON,CD_GRP_ECON,###,NM_GRP_ECON,,1,1",
         "INSERT INTO PRC_GRP_ECON VALUES (3, 'GRUPO', 0); "
         "INSERT INTO GLB_USU_PRC_GRP_ECON (CD_USU, CD_GRP_ECON) VALUES (1, 3)",
         "3", "GLB_USU_PRC_GRP_ECON", "SELECT COUNT(*) FROM PRC_GRP_ECON WHERE CD_GRP_ECON = 3"},
        {kRegiao,
         "INSERT INTO PRC_REGIAO_FISCAL_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_REGIAO_FISCAL) VALUES (2, 1, 2)",
         "2", "PRC_REGIAO_FISCAL_PRC_FILIAL",
         "SELECT COUNT(*) FROM PRC_REGIAO_FISCAL WHERE CD_REGIAO_FISCAL = 2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        Ui ui;
        for (const auto& instrucao : QString::fromStdString(c.sql).split("; "))
            ExecutaComando(instrucao.toStdString());
        GLB_COMUM& t = abre(c.parametros);
        busca(c.codigo.c_str());
        ui.respostasCaixa = {vbYes};
        t.Excluir();
        ASSERT_EQ(ui.caixas.size(), 2u);
        EXPECT_EQ(ui.caixas[1].texto, emUso + " na tabela " + c.tabela + ".");
        EXPECT_EQ(ui.profundidades[1], 0);
        EXPECT_EQ(AbreConsulta(c.contagem).campo(size_t{0}).inteiro(), 1);
        delete tela_.data();
    }
    // Bank 7 is held by another company's row only: it goes.
    ExecutaComando("INSERT INTO PG_CRED_DAR_FORN_DESP_REC (CD_EMP, CD_FILIAL, CD_BANCO) VALUES (2, 1, 7)");
    GLB_COMUM& t = abre(kBanco);
    busca("7");
    ui_.respostasCaixa = {vbYes};
    t.Excluir();
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1 AND CD_BC = 7").inteiro(), 0);
}

// Another station on the test database's file, with a transaction of its own.
class OutraEstacao {
  public:
    explicit OutraEstacao(const std::filesystem::path& arquivo)
    {
        con_.abreSqlite(arquivo);
        motor_ = &dynamic_cast<db::MotorSqlite&>(*con_.motor());
    }
    void executa(const std::string& sql) { motor_->executaNativo(sql); }

  private:
    db::Conexao con_;
    db::MotorSqlite* motor_ = nullptr;
};

// The scripted interface on which another station acts while the save question (or another) is open,
// and which records the depth of the program's transaction at every box and error dialog.
struct UiComOutraEstacao : teste::UIRoteirizada {
    std::function<void()> naPergunta;
    std::string pergunta = "Deseja salvar o registro atual?";
    std::vector<int> profundidades;
    int mostraCaixa(const CaixaMensagem& c) override
    {
        profundidades.push_back(gConexao.profundidadeTransacao());
        if (c.texto == pergunta && naPergunta) std::exchange(naPergunta, nullptr)();
        return UIRoteirizada::mostraCaixa(c);
    }
    std::string mostraErro(const PedidoErro& p) override
    {
        profundidades.push_back(gConexao.profundidadeTransacao());
        return UIRoteirizada::mostraErro(p);
    }
};

// The company's departments as "code|description;" in code order.
std::string departamentos()
{
    std::string r;
    db::Recordset rs = AbreConsulta(
        "SELECT CD_DPTO, DS_DPTO FROM EST_PROD_DEPARTAMENTO_ECOMMERCE WHERE CD_EMP = 1 ORDER BY CD_DPTO");
    for (; !rs.eof(); rs.moveNext())
        r += rs.campo(size_t{0}).texto() + "|" + rs.campo(1).texto() + ";";
    return r;
}

// A save updates the record shown (the code box holding the code of the last successful look-up) and
// inserts any other code: a code found stored at the save is refused, a record shown that another
// station deleted or changed during the question is not written over. No box opens with the
// transaction held.
TEST_F(Cadastro, ASaveWritesTheRecordShownOrANewOne)
{
    const std::string ocupado = ". Para alterá-lo, informe o código e saia do campo para carregá-lo.";
    struct Caso {
        const char* nome;
        const char* carregado; // code looked up first (nullptr: a new record)
        const char* digitado;  // code then typed in the box (nullptr: none)
        bool sai;              // the box is left after typing, so the look-up runs
        const char* descricao;
        const char* outraEstacao; // what another station commits during the question ("": nothing)
        std::string recusa;       // the box that refuses ("": saved)
        const char* depois;
    };
    const Caso casos[] = {
        {"new record with a stored code, the box not left", nullptr, "2", false, "NOVA", "",
         std::string("Código já cadastrado: 2") + ocupado, "1|BELEZA;2|SAUDE;"},
        {"new code taken by another station during the question", nullptr, "7", true, "NOVA",
         "INSERT INTO EST_PROD_DEPARTAMENTO_ECOMMERCE VALUES (1, 7, 'OUTRA')",
         std::string("Código já cadastrado: 7") + ocupado, "1|BELEZA;2|SAUDE;7|OUTRA;"},
        {"record shown deleted by another station during the question", "2", nullptr, false, "NOVA",
         "DELETE FROM EST_PROD_DEPARTAMENTO_ECOMMERCE WHERE CD_EMP = 1 AND CD_DPTO = 2",
         "Registro excluído por outra estação; não foi gravado.", "1|BELEZA;"},
        {"code typed over a record shown and not found", "2", "8", true, "SAUDE E BEM", "", "",
         "1|BELEZA;2|SAUDE;8|SAUDE E BEM;"},
        {"code typed over a record shown and not found, the box not left", "2", "9", false, "ESTETICA", "",
         "", "1|BELEZA;2|SAUDE;9|ESTETICA;"},
        {"record shown, its code typed again with zeros", "2", "0002", false, "NOVA", "", "",
         "1|BELEZA;2|NOVA;"},
        {"record shown, its description changed by another station during the question", "2", nullptr, false,
         "NOVA",
         "UPDATE EST_PROD_DEPARTAMENTO_ECOMMERCE SET DS_DPTO = 'OUTRA' WHERE CD_EMP = 1 AND CD_DPTO = 2",
         "Registro alterado por outra estação; não foi gravado. Carregue-o novamente.", "1|BELEZA;2|OUTRA;"},
        {"record shown, rewritten with the same description by another station during the question", "2",
         nullptr, false, "NOVA",
         "UPDATE EST_PROD_DEPARTAMENTO_ECOMMERCE SET DS_DPTO = 'SAUDE' WHERE CD_EMP = 1 AND CD_DPTO = 2", "",
         "1|BELEZA;2|NOVA;"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaComando("DELETE FROM EST_PROD_DEPARTAMENTO_ECOMMERCE WHERE CD_EMP = 1");
        ExecutaComando(
            "INSERT INTO EST_PROD_DEPARTAMENTO_ECOMMERCE VALUES (1, 1, 'BELEZA'), (1, 2, 'SAUDE')");
        OutraEstacao outra(banco_.arquivo());
        UiComOutraEstacao ui;
        GLB_COMUM& t = abre(kDepartamento);
        if (c.carregado) {
            busca(c.carregado);
            ASSERT_EQ(t.estado(), 4);
        } else {
            t.Acao_momento();
        }
        descricao()->setText(q(c.descricao));
        if (c.digitado) {
            if (c.sai)
                busca(c.digitado);
            else
                codigo()->setText(q(c.digitado));
        }
        const int modo = t.estado();
        const QString codigoMostrado = codigo()->text();
        if (*c.outraEstacao) ui.naPergunta = [&] { outra.executa(c.outraEstacao); };
        ui.respostasCaixa = {vbYes};
        t.Acao_momento();
        EXPECT_EQ(departamentos(), c.depois);
        const std::vector<std::string> esperadas =
            c.recusa.empty() ? std::vector<std::string>{"Deseja salvar o registro atual?"}
                             : std::vector<std::string>{"Deseja salvar o registro atual?", c.recusa};
        EXPECT_EQ(ui.textos(), esperadas);
        EXPECT_TRUE(ui.erros.empty());
        EXPECT_EQ(ui.profundidades, std::vector<int>(ui.profundidades.size(), 0));
        // the entry stays, to take another code or load the record
        if (c.recusa.rfind("Código", 0) == 0 || c.recusa.rfind("Registro alterado", 0) == 0) {
            EXPECT_EQ(t.estado(), modo);
            EXPECT_EQ(codigo()->text(), codigoMostrado);
            EXPECT_EQ(descricao()->text(), q(c.descricao));
        } else {
            EXPECT_EQ(t.estado(), 1);
        }
        delete tela_.data();
    }
}

// A change another station makes to any column the screen shows, between the look-up and the lock of
// the save or the delete, refuses them (a null read equals only a null) and keeps the entry to load it
// again; the same values written again, or another record changed, refuse nothing.
TEST_F(Cadastro, ARecordChangedByAnotherStationIsNeitherSavedNorDeleted)
{
    struct Caso {
        const char* nome;
        const char* outraEstacao;
        const char* recusada; // region 2 after a refusal (nullptr: not refused)
    };
    const Caso casos[] = {
        {"a null read, a value stored",
         "UPDATE PRC_REGIAO_FISCAL SET FLAG_GERAR_IMPOSTO_RETIDO = 0 WHERE CD_REGIAO_FISCAL = 2",
         "NORTE|7|1|0"},
        {"an extra column changed",
         "UPDATE PRC_REGIAO_FISCAL SET FLAG_FRETE_BASE_ICMS = 0 WHERE CD_REGIAO_FISCAL = 2", "NORTE|7|0|-"},
        {"the same values written again",
         "UPDATE PRC_REGIAO_FISCAL SET DS_REGIAO_FISCAL = 'NORTE', TIPO_REGIME_EMPRESA = 7, "
         "FLAG_FRETE_BASE_ICMS = 1, FLAG_GERAR_IMPOSTO_RETIDO = NULL WHERE CD_REGIAO_FISCAL = 2",
         nullptr},
        {"another record changed",
         "UPDATE PRC_REGIAO_FISCAL SET DS_REGIAO_FISCAL = 'SUL' WHERE CD_REGIAO_FISCAL = 1", nullptr},
    };
    auto regiao2 = [] {
        db::Recordset rs = AbreConsulta("SELECT DS_REGIAO_FISCAL, TIPO_REGIME_EMPRESA, FLAG_FRETE_BASE_ICMS, "
                                        "FLAG_GERAR_IMPOSTO_RETIDO FROM PRC_REGIAO_FISCAL WHERE "
                                        "CD_REGIAO_FISCAL = 2");
        std::string r;
        for (size_t i = 0; !rs.eof() && i < 4; ++i)
            r += (i ? "|" : "") + rs.campo(i).textoOu("-");
        return r;
    };
    for (const bool exclui : {false, true})
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(exclui ? "delete: " : "save: ") + c.nome);
            ExecutaComando("DELETE FROM PRC_REGIAO_FISCAL");
            ExecutaComando(
                "INSERT INTO PRC_REGIAO_FISCAL VALUES (1, 'CENTRO', 3, 0, 1), (2, 'NORTE', 7, 1, NULL)");
            OutraEstacao outra(banco_.arquivo());
            UiComOutraEstacao ui;
            if (exclui) ui.pergunta = "Confirma exclusão da Região fiscal?";
            GLB_COMUM& t = abre(kRegiao);
            busca("2");
            descricao()->setText("NORTE NOVO");
            ui.naPergunta = [&] { outra.executa(c.outraEstacao); };
            ui.respostasCaixa = {vbYes};
            if (exclui)
                t.Excluir();
            else
                t.Acao_momento();
            std::vector<std::string> esperadas = {ui.pergunta};
            if (c.recusada) {
                esperadas.push_back(std::string("Registro alterado por outra estação; não foi ") +
                                    (exclui ? "excluído" : "gravado") + ". Carregue-o novamente.");
                EXPECT_EQ(regiao2(), c.recusada);
                EXPECT_EQ(t.estado(), 4);
                EXPECT_EQ(codigo()->text(), "2");
                EXPECT_EQ(descricao()->text(), "NORTE NOVO");
            } else {
                EXPECT_EQ(regiao2(),
                          exclui ? "" : "NORTE NOVO|7|1|0"); // the null, shown as the first item, saves 0
                EXPECT_EQ(t.estado(), 1);
            }
            EXPECT_EQ(ui.textos(), esperadas);
            EXPECT_TRUE(ui.erros.empty());
            EXPECT_EQ(ui.profundidades, std::vector<int>(ui.profundidades.size(), 0));
            delete tela_.data();
        }
}

// Another station's lock ends a new record's save after its code was drawn: the box goes back to 0, so
// the retry draws again and does not overwrite the department the other station stored under that code.
TEST_F(Cadastro, ASaveRetriedAfterAnotherStationsLockDrawsItsCodeAgain)
{
    struct EsperaCurta {
        const int antes = db::MotorSqlite::esperaBloqueio();
        EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(100); }
        ~EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(antes); }
    } espera;
    OutraEstacao outra(banco_.arquivo());
    UiComOutraEstacao ui;
    GLB_COMUM& t = abre(kDepartamento);
    t.Acao_momento();
    descricao()->setText("NOVA");
    ui.naPergunta = [&] {
        outra.executa("BEGIN IMMEDIATE");
        outra.executa("INSERT INTO EST_PROD_DEPARTAMENTO_ECOMMERCE VALUES (1, 3, 'OUTRA')");
    };
    ui.respostasCaixa = {vbYes};
    ui.respostasErro = {kRespostaCancelar};
    t.Acao_momento();
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(ui.erros[0].resumo, db::kMsgBancoEmUso);
    EXPECT_EQ(codigo()->text(), "0000");
    EXPECT_EQ(t.estado(), 2);
    EXPECT_EQ(descricao()->text(), "NOVA");
    outra.executa("COMMIT");

    ui.respostasCaixa = {vbYes};
    t.Acao_momento();
    EXPECT_EQ(departamentos(), "1|BELEZA;2|SAUDE;3|OUTRA;4|NOVA;");
    EXPECT_EQ(ui.profundidades, std::vector<int>(ui.profundidades.size(), 0));
}

// A NUL typed into a text field is refused with a message naming the field; nothing is written.
TEST_F(Cadastro, ANulInATextIsRefusedNamingTheField)
{
    GLB_COMUM& t = abre(kBanco);
    busca("5");
    descricao()->setText(QString("AB") + QChar(0) + "C");
    t.Acao_momento();
    ASSERT_FALSE(ui_.caixas.empty());
    EXPECT_EQ(ui_.caixas.back().texto,
              "O campo Descrição contém um caractere nulo, que não pode ser gravado. Corrija o texto.");
    EXPECT_TRUE(ui_.erros.empty());
    EXPECT_EQ(BuscaValorCampo("BC_BANCO", "DS_BC", "CD_EMP = 1 AND CD_BC = 5").textoOu(""), "CINCO");
}

// In the demo, bank 341 is held by payable titles, branches and an account: refused, naming the titles.
TEST(CadastroDemo, ABankOfTheDemoInUseIsNotDeleted)
{
    teste::BancoTeste banco(teste::sqlDemo());
    teste::UIRoteirizada ui;
    {
        QPointer<GLB_COMUM> t = new GLB_COMUM(&MdiMenu());
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->InicializaVariaveis(kBanco);
        ASSERT_TRUE(t->Form_Load());
        t->controle<QLineEdit>("MSK_CD")->setText("341");
        t->BuscaCodigo();
        ui.respostasCaixa = {vbYes};
        t->Excluir();
        EXPECT_EQ(ui.caixas.back().texto,
                  "Não foi possivel excluir o registro. Registro em uso na tabela PG_CRED.");
        EXPECT_EQ(BuscaValorCampo("BC_BANCO", "COUNT(*)", "CD_EMP = 1 AND CD_BC = 341").inteiro(), 1);
        gFechandoSistema = true;
        delete t.data();
        gFechandoSistema = false;
    }
    DescarregaMdiMenu();
}

TEST_F(Cadastro, SupplierTypesSpecialtiesAndPriceClassesSaveTheirColumns)
{
    GLB_COMUM& t = abre("Tipo,Tipos,o,PG_TP_FORN,CD_TP_FORN,###,DS_TP_FORN,,0,1");
    auto* tipo = t.controle<QComboBox>("CBO_TP_FORN");
    ASSERT_EQ(tipo->count(), 10);
    t.Acao_momento();
    descricao()->setText("AGUA");
    tipo->setCurrentIndex(7);
    ui_.respostasCaixa = {vbYes};
    t.Acao_momento();
    EXPECT_EQ(BuscaValorCampo("PG_TP_FORN", "TP_FORN", "DS_TP_FORN = 'AGUA'").inteiroOu(-1), 7);
    busca(BuscaValorCampo("PG_TP_FORN", "CD_TP_FORN", "DS_TP_FORN = 'AGUA'").texto().c_str());
    EXPECT_EQ(tipo->currentText(), q("7 - Não Definido"));
    delete tela_.data();

    abre(kEspecialidade);
    auto* sigla = tela_->controle<QLineEdit>("txtSiglaEspecialidade");
    tela_->Acao_momento();
    descricao()->setText("CARDIOLOGIA");
    sigla->setText("CARD");
    ui_.respostasCaixa = {vbYes};
    tela_->Acao_momento();
    EXPECT_EQ(BuscaValorCampo("GLB_ESPECIALIDADES", "SIGLA", "CD_ESPECIALIDADE = 1").textoOu(""), "CARD");
    EXPECT_FALSE(BuscaValorCampo("GLB_ESPECIALIDADES", "DT_CAD", "CD_ESPECIALIDADE = 1").nulo());
    EXPECT_TRUE(BuscaValorCampo("GLB_ESPECIALIDADES", "DT_ULT_ALT", "CD_ESPECIALIDADE = 1").nulo());
    busca("1");
    EXPECT_EQ(sigla->text(), "CARD");
    ui_.respostasCaixa = {vbYes};
    tela_->Acao_momento();
    EXPECT_FALSE(BuscaValorCampo("GLB_ESPECIALIDADES", "DT_ULT_ALT", "CD_ESPECIALIDADE = 1").nulo());
    delete tela_.data();

    abre("Classe,Classes,a,EST_PROD_PRECO_DESC_CLAS_CLIENTE,CD_CLAS_CLIENTE,###,DS_CLAS_CLIENTE,,1,0");
    tela_->Acao_momento();
    descricao()->setText("OURO");
    ui_.respostasCaixa = {vbYes};
    tela_->Acao_momento();
    EXPECT_EQ(
        BuscaValorCampo("EST_PROD_PRECO_DESC_CLAS_CLIENTE", "CD_USU", "CD_CLAS_CLIENTE = 1").inteiroOu(0), 1);
    EXPECT_FALSE(BuscaValorCampo("EST_PROD_PRECO_DESC_CLAS_CLIENTE", "DT_CAD", "CD_CLAS_CLIENTE = 1").nulo());
    EXPECT_EQ(
        BuscaValorCampo("EST_PROD_PRECO_DESC_CLAS_CLIENTE", "FLAG_PRECO_GRATUITO", "CD_CLAS_CLIENTE = 1")
            .inteiroOu(-1),
        0);
}

TEST_F(Cadastro, HeaderOfCompanyAndGlobalLists)
{
    // A company table keeps the designed 244 blanks after "Descrição"; a global table without extra
    // columns sets 248 on its load, one with them 244 again.
    abre(kBanco);
    EXPECT_EQ(grade()->item(0, 0)->text(), q("Código"));
    EXPECT_EQ(grade()->item(0, 1)->text(), q("Descrição"));
    for (int c : {0, 1}) {
        EXPECT_TRUE(grade()->item(0, c)->textAlignment() & Qt::AlignLeft) << c;
    }
    const int larguraEmpresa = grade()->columnWidth(1);
    const int quatroBrancos = QFontMetrics(grade()->font()).horizontalAdvance(QString(4, ' '));
    ASSERT_GT(quatroBrancos, 0);
    delete tela_.data();

    struct Caso {
        const std::string& parametros;
        int larguraEsperada;
    } casos[] = {{kSigla, larguraEmpresa + quatroBrancos}, {kEspecialidade, larguraEmpresa}};
    for (const Caso& c : casos) {
        GLB_COMUM& t = abre(c.parametros);
        EXPECT_EQ(grade()->item(0, 1)->text(), q("Descrição")) << c.parametros;
        EXPECT_NEAR(grade()->columnWidth(1), c.larguraEsperada, 1) << c.parametros;
        t.Limpar();
        EXPECT_NEAR(grade()->columnWidth(1), c.larguraEsperada, 1) << "set again on every load";
        delete tela_.data();
    }
}

TEST_F(Cadastro, MainActionFocusesTheBoxToType)
{
    // From mode 1: the code box for a text code, the description box for a numeric code (its
    // code comes from the key sequence).
    for (const auto& [parametros, caixa] :
         {std::pair<std::string, const char*>{kSigla, "MSK_CD"}, {kBanco, "TXT_DS"}}) {
        GLB_COMUM& t = abre(parametros);
        t.show();
        t.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
        ASSERT_EQ(t.estado(), 1);
        t.Acao_momento();
        EXPECT_EQ(t.estado(), 2);
        EXPECT_EQ(QApplication::focusWidget(), t.controle<QWidget>(caixa)) << parametros;
        delete tela_.data();
    }
}

TEST_F(Cadastro, EscStopsTheListWhileItLoads)
{
    // The running program lets pending events run while the list loads: an Esc typed meanwhile
    // stops the loading after the row read last, and the list keeps the rows read so far.
    struct UIComEventos : teste::UIRoteirizada {
        std::function<void()> antes;
        void processaEventos() override
        {
            if (antes) antes();
            QApplication::processEvents();
        }
    } ui;
    GLB_COMUM& t = abre("Item,Itens,o,TST_ITEM,CD_ITEM,####,DS_ITEM,,1,0");
    ASSERT_EQ(grade()->rowCount(), 451) << "all rows without an Esc";
    t.show();

    int linhasAoTeclar = -1;
    ui.antes = [&] {
        // while loading, the grid holds its header, the blank row the load starts from (removed
        // at the end) and the rows read
        const int n = grade()->rowCount();
        const QTableWidgetItem* branca = grade()->item(1, 0);
        if (linhasAoTeclar < 0 && n > 2 && (!branca || branca->text().isEmpty())) {
            linhasAoTeclar = n;
            QApplication::postEvent(grade(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    };
    t.Limpar();
    ui.antes = nullptr;
    ASSERT_GT(linhasAoTeclar, 2) << "events ran during the load";
    EXPECT_EQ(grade()->rowCount(), linhasAoTeclar - 1) << "the header and the rows read";
    EXPECT_LT(grade()->rowCount(), 451);
    EXPECT_EQ(grade()->item(1, 0)->text(), "0001");
    EXPECT_EQ(grade()->item(grade()->rowCount() - 1, 1)->text(),
              QString("ITEM %1").arg(grade()->rowCount() - 1, 4, 10, QChar('0')));

    // an Esc before the load started does not stop it
    QApplication::postEvent(grade(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    t.Limpar();
    EXPECT_EQ(grade()->rowCount(), 451);
}

} // namespace
} // namespace ambrel
