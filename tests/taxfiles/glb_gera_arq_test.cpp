// The tax-file window offscreen on a small database: start-up, defaults, the file-type options, the
// period and layout version, the settings buttons, the inventory month check, Valida and the options.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QHelpEvent>
#include <QToolTip>
#include <QApplication>

#include "data/datas.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/window/glb_gera_arq.h"
#include "taxfiles/window/glb_gera_arq_paineis.h"
#include "taxfiles/window/valida_gera_arq.h"

namespace ambrel {
namespace {

// Group 1 (listed first by name): branches 1 and 2 in DF. Group 2: branches 3 (SP), 4 (RS), 5 (MG)
// and the inactive 6. Group 3 is inactive. Sections 1 and 2; inventories of branches 3 and 4 on
// 31/12/2023.
const char* kFixture = R"SQL(
INSERT INTO GLB_CID (CD_CID, DS_CID, UF) VALUES (1, 'BRASILIA', 'DF'), (2, 'SAO PAULO', 'SP'),
    (3, 'PORTO ALEGRE', 'RS'), (4, 'BELO HORIZONTE', 'MG');
INSERT INTO PRC_GRP_ECON VALUES (1, 'A Centro Oeste', 0), (2, 'B Sul Sudeste', 0), (3, 'C Inativo', 1);
INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (1, 1), (1, 2), (1, 3);
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, NM_FILIAL_LISTA, CD_CID, ORDEM_LST_FILIAL, STS_FILIAL) VALUES
    (1, 1, 'Asa Sul', NULL, 1, 1, 0), (1, 2, 'Taguatinga', 'Tag - DF', 1, 2, 0),
    (1, 3, 'Paulista', NULL, 2, 3, 0), (1, 4, 'Moinhos', NULL, 3, 4, 0), (1, 5, 'Savassi', NULL, 4, 5, 0),
    (1, 6, 'Fechada', NULL, 4, 6, 1);
INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 1, 1), (1, 2, 1), (1, 3, 2), (1, 4, 2), (1, 5, 2), (1, 6, 2);
INSERT INTO GLB_USU_FILIAL VALUES (1, 1, 1), (1, 2, 1), (1, 3, 1), (1, 4, 1), (1, 5, 1), (1, 6, 1);
INSERT INTO EST_ARV_MERC_LINHA VALUES (1, 'medicamentos'), (2, 'Perfumaria');
INSERT INTO EST_PROD_EST_ARV_MERCADOLOGICA VALUES (1, 10, 1), (1, 20, 2);
INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST) VALUES
    (1, 3, 10, '2023-12-31', 5), (1, 4, 20, '2023-12-31', 2), (1, 5, 10, '2022-12-31', 1);
)SQL";

// Finds a control by its object name and type. A miss is recorded as a failure, but null is still
// returned and the callers dereference it, so a renamed control ends the test run abruptly after
// that message.
template <class T> T* filho(QWidget& w, const char* nome)
{
    T* c = w.findChild<T*>(nome);
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Row texts from top to bottom, so comparing with a vector checks the order of the list as well as
// its contents.
std::vector<std::string> textos(QListWidget* l)
{
    std::vector<std::string> t;
    for (int i = 0; i < l->count(); ++i)
        t.push_back(l->item(i)->text().toStdString());
    return t;
}

// One flag per row, in the same order as textos; a partly checked row counts as unticked.
std::vector<bool> marcados(QListWidget* l)
{
    std::vector<bool> m;
    for (int i = 0; i < l->count(); ++i)
        m.push_back(l->item(i)->checkState() == Qt::Checked);
    return m;
}

// Gives a test a window already started on the fixture database, with message boxes recorded in
// ui_ instead of waiting for a user. Tests that need other settings in the database build their
// own window, because the settings are read at start-up.
class JanelaGeraArq : public ::testing::Test {
  protected:
    explicit JanelaGeraArq(const std::string& extra = "") : banco_(kFixture + extra)
    {
        // The clock must be set before Form_Load, which takes the starting period from it.
        // February 2024 is a leap month, so the end of the month is put to the test too.
        gRelogioServidor = [] { return DataHora{2024, 2, 15}; };
        janela_.Form_Load();
    }

    // Takes a row, not a group code: row 0 is group 1 and row 1 is group 2, following the order of
    // the names.
    void marcaGrupo(int linha)
    {
        auto* grupos = filho<QListWidget>(janela_, "LST_GRP_ECON");
        grupos->setCurrentRow(linha);
        grupos->item(linha)->setCheckState(Qt::Checked); // the click handler runs on the tick
    }

    // The order of these members matters: the database and the scripted messages are built before
    // the window and destroyed after it, so the window has them for its whole life.
    teste::BancoTeste banco_;
    teste::UIRoteirizada ui_;
    GLB_GERA_ARQ janela_;
};

TEST_F(JanelaGeraArq, StartUpTicksTheFirstGroupWithAllItsBranchesAndTheServerMonth)
{
    auto* grupos = filho<QListWidget>(janela_, "LST_GRP_ECON");
    // Names are shown in capitals, and group 3 is missing because it is inactive, although the
    // user has a row for it.
    EXPECT_EQ(textos(grupos), (std::vector<std::string>{"A CENTRO OESTE", "B SUL SUDESTE"}));
    EXPECT_EQ(marcados(grupos), (std::vector<bool>{true, false}));
    auto* filiais = filho<QListWidget>(janela_, "LST_FILIAL");
    // Branch 2 appears under its list name, "Tag - DF", and not as Taguatinga; branch 1 has no
    // list name and falls back to its trade name.
    EXPECT_EQ(textos(filiais), (std::vector<std::string>{"ASA SUL", "TAG - DF"}));
    EXPECT_EQ(marcados(filiais), (std::vector<bool>{true, true}));
    EXPECT_TRUE(filho<QCheckBox>(janela_, "CHK_FILIAIS")->isChecked());

    EXPECT_EQ(filho<CaixaMascara>(janela_, "MSK_DT1")->Text(), "01/02/2024");
    EXPECT_EQ(filho<CaixaMascara>(janela_, "MSK_DT2")->Text(), "29/02/2024");
    // The start date of 01/02/2024 selects layout 018, and the expected number of columns must be
    // set together with the version.
    EXPECT_EQ(janela_.contexto().mCodVersao, "018");
    EXPECT_EQ(janela_.contexto().mQtdColunasEsperadas, 158);
    EXPECT_EQ(janela_.contexto().mCodGrupoEconomico, 1);
    // The context keeps the group name in capitals and without its blanks: "A Centro Oeste"
    // becomes "ACENTROOESTE".
    EXPECT_EQ(janela_.contexto().mNomeGrupoEconomico, "ACENTROOESTE");

    // Sections all ticked; the defaults of Limpar.
    EXPECT_EQ(marcados(filho<QListWidget>(janela_, "LST_TP_RELA")), (std::vector<bool>{true, true}));
    EXPECT_EQ(textos(filho<QListWidget>(janela_, "LST_TP_RELA")),
              (std::vector<std::string>{"MEDICAMENTOS", "PERFUMARIA"}));
    EXPECT_FALSE(filho<QCheckBox>(janela_, "CHK_GERAR_ISS")->isChecked());
    EXPECT_EQ(filho<QCheckBox>(janela_, "CHK_NAO_GERAR_CONTROLE_LOTE")->toolTip().toStdString(),
              "Este  registro(C173) só é obrigatório para filiais distribuidoras");
    EXPECT_FALSE(filho<QCheckBox>(janela_, "CHK_GERAR_ISS")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>(janela_, "CMD_GIA")->isEnabled());
    EXPECT_EQ(filho<QLabel>(janela_, "LBL_CAMINHO")->text().toStdString(), TextoCaminho("C:\\SPED_FISCAL"));
    // The folder has to exist on disk once the window is up, so the Windows path is mapped to its
    // local place before looking.
    EXPECT_TRUE(std::filesystem::is_directory(MapeiaCaminhoWindows("C:\\SPED_FISCAL\\")));
    // The fixture holds no branch settings, so neither settings button has a reason to appear.
    EXPECT_TRUE(filho<QPushButton>(janela_, "CMD_FILIAIS_EXP")->isHidden());
    EXPECT_TRUE(filho<QPushButton>(janela_, "CMD_FILIAIS_0221")->isHidden());
}

TEST_F(JanelaGeraArq, GroupClickKeepsOneGroupAndRefillsTheBranches)
{
    // Row 0 was ticked at start-up; ticking row 1 has to untick it, as the next checks show.
    marcaGrupo(1);
    auto* grupos = filho<QListWidget>(janela_, "LST_GRP_ECON");
    EXPECT_EQ(marcados(grupos), (std::vector<bool>{false, true}));
    // Branch 6 also belongs to this group but is inactive, so three names are listed and not four.
    EXPECT_EQ(textos(filho<QListWidget>(janela_, "LST_FILIAL")),
              (std::vector<std::string>{"PAULISTA", "MOINHOS", "SAVASSI"}));
    EXPECT_EQ(janela_.contexto().mCodGrupoEconomico, 2);

    // Unticking the only group empties the branches and keeps the group name.
    grupos->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(filho<QListWidget>(janela_, "LST_FILIAL")->count(), 0);
    EXPECT_EQ(janela_.contexto().mNomeGrupoEconomico, "BSULSUDESTE");
}

TEST_F(JanelaGeraArq, StartDateSetsTheEndOfItsMonthAndTheLayoutVersion)
{
    // One start date with what should follow from it: the end date, the layout version and whether
    // the label uses its sales-with-instruments wording.
    struct Caso {
        const char* inicio;
        const char* fim;
        const char* versao;
        bool instrumentos;
    };
    // 15/06/2012 and 01/07/2012 lie on either side of a change in the middle of the year (005 to
    // 006), 01/12/2012 and 01/01/2013 on either side of one at the turn of the year (006 to 007).
    // 15/02/2024 needs the leap day.
    const Caso casos[] = {
        {"15/06/2012", "30/06/2012", "005", false}, {"01/07/2012", "31/07/2012", "006", false},
        {"01/12/2012", "31/12/2012", "006", false}, {"01/01/2013", "31/01/2013", "007", false},
        {"10/03/2019", "31/03/2019", "013", false}, {"01/05/2023", "31/05/2023", "017", true},
        {"15/02/2024", "29/02/2024", "018", true},  {"01/12/2025", "31/12/2025", "019", true},
        {"01/01/2026", "31/01/2026", "020", true},
    };
    auto* dt1 = filho<CaixaMascara>(janela_, "MSK_DT1");
    auto* legenda = filho<QLabel>(janela_, "LBL_REG_1600_1601");
    for (const Caso& c : casos) {
        dt1->defineText(c.inicio);
        // Setting the text moves no focus, so the handler is called directly; the end date and the
        // version are updated there.
        janela_.MSK_DT1_LostFocus();
        EXPECT_EQ(filho<CaixaMascara>(janela_, "MSK_DT2")->Text(), c.fim) << c.inicio;
        EXPECT_EQ(janela_.contexto().mCodVersao, c.versao) << c.inicio;
        EXPECT_EQ(legenda->text().startsWith("Realizou vendas com instrumentos"), c.instrumentos) << c.inicio;
    }
    // A start date that is not a date leaves the end date alone.
    dt1->defineText("31/02/2024");
    janela_.MSK_DT1_LostFocus();
    // Still the end date left by the last case, 01/01/2026.
    EXPECT_EQ(filho<CaixaMascara>(janela_, "MSK_DT2")->Text(), "31/01/2026");
}

TEST_F(JanelaGeraArq, FileTypeOptionsEnableAndSetTheirControls)
{
    // Per option: enabled state of (CMD_BLOCO_1, CHK_VALIDA_APURACAO, CHK_PIS_COFINS,
    // CHK_NAO_GERAR_CONTROLE_LOTE, CMD_GERA, CHK_GERAR_ISS, fraEscrituracao, Fra_Invent, CMD_GIA),
    // ticks of (CHK_VALIDA_APURACAO, CHK_PIS_COFINS, CHK_GERAR_ISS), the reference month and branches.
    struct Caso {
        const char* opcao;
        std::vector<bool> habilitados;
        std::vector<bool> marcas;
        std::string mesRef;
        std::vector<std::string> filiais;
    };
    // The active branches of group 2. None is in the Federal District, so the book option has to
    // empty this list and the next option has to fill it again.
    const std::vector<std::string> todas = {"PAULISTA", "MOINHOS", "SAVASSI"};
    // The cases run in this order on one window, so state carries over. PIS/COFINS, ticked by hand
    // beforehand, survives the first OPT_GIA, is cleared by the book and stays clear at the second
    // OPT_GIA: that option leaves the box as it finds it. CHK_VALIDA_APURACAO, cleared by
    // OPT_SPED, does come back ticked. The month 01/2024 is the one before the server's February.
    const Caso casos[] = {
        {"OPT_GIA",
         {true, true, true, false, false, false, false, true, true},
         {true, true, false},
         "01/2024",
         todas},
        {"OPT_LIVRO",
         {false, true, false, false, true, true, true, false, false},
         {true, false, true},
         "  /    ",
         {}},
        {"OPT_SPED",
         {true, false, true, true, true, false, true, false, false},
         {false, false, false},
         "  /    ",
         todas},
        {"OPT_GIA",
         {true, true, true, false, false, false, false, true, true},
         {true, false, false},
         "01/2024",
         todas},
    };
    marcaGrupo(1);
    // Ticked before the first option so that the cases can tell a box that is kept from one that
    // is set.
    filho<QCheckBox>(janela_, "CHK_PIS_COFINS")->setChecked(true);
    for (const Caso& c : casos) {
        filho<QRadioButton>(janela_, c.opcao)->setChecked(true);
        std::vector<bool> hab;
        // These names must stay in the order of the habilitados vectors, since the flags are
        // compared by position.
        for (const char* n :
             {"CMD_BLOCO_1", "CHK_VALIDA_APURACAO", "CHK_PIS_COFINS", "CHK_NAO_GERAR_CONTROLE_LOTE",
              "CMD_GERA", "CHK_GERAR_ISS", "fraEscrituracao", "Fra_Invent", "CMD_GIA"})
            hab.push_back(filho<QWidget>(janela_, n)->isEnabled());
        std::vector<bool> marcas;
        // Same order as the marcas vectors.
        for (const char* n : {"CHK_VALIDA_APURACAO", "CHK_PIS_COFINS", "CHK_GERAR_ISS"})
            marcas.push_back(filho<QCheckBox>(janela_, n)->isChecked());
        EXPECT_EQ(hab, c.habilitados) << c.opcao;
        EXPECT_EQ(marcas, c.marcas) << c.opcao;
        EXPECT_EQ(filho<CaixaMascara>(janela_, "MSK_DT_INVENT")->Text(), c.mesRef) << c.opcao;
        EXPECT_EQ(textos(filho<QListWidget>(janela_, "LST_FILIAL")), c.filiais) << c.opcao;
    }
    // Book: only Federal District branches, its own folder.
    marcaGrupo(0);
    filho<QRadioButton>(janela_, "OPT_LIVRO")->setChecked(true);
    // Both branches of group 1 are in DF, so the book's filter keeps them.
    EXPECT_EQ(textos(filho<QListWidget>(janela_, "LST_FILIAL")),
              (std::vector<std::string>{"ASA SUL", "TAG - DF"}));
    EXPECT_EQ(filho<QLabel>(janela_, "LBL_CAMINHO")->text().toStdString(),
              TextoCaminho("C:\\LIVRO_FISCAL\\"));
    // After a failed run Limpar keeps the option, resets the folder and the ISS box.
    janela_.Limpar();
    EXPECT_TRUE(filho<QRadioButton>(janela_, "OPT_LIVRO")->isChecked());
    EXPECT_EQ(filho<QLabel>(janela_, "LBL_CAMINHO")->text().toStdString(), TextoCaminho("C:\\SPED_FISCAL"));
    // The book option had ticked and enabled this box, so these two checks show a real reset while
    // the option itself stays selected.
    EXPECT_FALSE(filho<QCheckBox>(janela_, "CHK_GERAR_ISS")->isChecked());
    EXPECT_FALSE(filho<QCheckBox>(janela_, "CHK_GERAR_ISS")->isEnabled());
    EXPECT_EQ(textos(filho<QListWidget>(janela_, "LST_FILIAL")),
              (std::vector<std::string>{"ASA SUL", "TAG - DF"}));
}

TEST_F(JanelaGeraArq, InventoryCheckBoxesEnableAndEmptyTheReferenceMonth)
{
    auto* inv = filho<QCheckBox>(janela_, "CHK_INVENT");
    auto* mes = filho<CaixaMascara>(janela_, "MSK_DT_INVENT");
    // setChecked is enough to run the handler, as a change of state sends the signal a click
    // would.
    inv->setChecked(true);
    EXPECT_TRUE(filho<QWidget>(janela_, "Fra_Invent")->isEnabled());
    // A month is filled in first; otherwise the empty mask expected below would prove nothing.
    mes->defineText("12/2023");
    inv->setChecked(false);
    EXPECT_FALSE(filho<QWidget>(janela_, "Fra_Invent")->isEnabled());
    // An emptied mask keeps its slash: two blanks, the slash and four blanks.
    EXPECT_EQ(mes->Text(), "  /    ");
}

TEST_F(JanelaGeraArq, ReferenceMonthWarnsForBranchesWithoutInventoryAndOpensTheSections)
{
    // Group 2 is needed here because the fixture's inventories belong to its branches.
    marcaGrupo(1);
    filho<QCheckBox>(janela_, "CHK_INVENT")->setChecked(true);
    auto* mes = filho<CaixaMascara>(janela_, "MSK_DT_INVENT");
    auto* secoes = filho<QWidget>(janela_, "PFormInventario");

    mes->defineText("12/2023"); // inventories of 3 and 4 on 31/12/2023, none of 5
    janela_.MSK_DT_INVENT_LostFocus();
    // The month is looked up by its last day. Branch 5 has an inventory, but of 31/12/2022, so it
    // still counts as lacking one.
    ASSERT_EQ(ui_.caixas.size(), 1u);
    // rfind with position 0 is a starts-with test, so the rest of the message is left open.
    EXPECT_EQ(ui_.caixas[0].texto.rfind("Existem filiais selecionadas que não possuem inventário gravado", 0),
              0u);
    EXPECT_FALSE(secoes->isHidden());

    // Hidden by hand so that the last check of this step can show that a month without inventories
    // does not open the sections again.
    secoes->hide();
    mes->defineText("11/2023");
    janela_.MSK_DT_INVENT_LostFocus();
    ASSERT_EQ(ui_.caixas.size(), 2u);
    // No ticked branch has an inventory for 30/11/2023, so the wording differs from the case where
    // some have one.
    EXPECT_EQ(ui_.caixas[1].texto.rfind("Filiais selecionadas não possuem inventário gravado", 0), 0u);
    EXPECT_TRUE(secoes->isHidden());

    // Without movement the month is not looked up.
    filho<QCheckBox>(janela_, "CHK_SEM_MOV")->setChecked(true);
    janela_.MSK_DT_INVENT_LostFocus();
    // The count stays at 2: with CHK_SEM_MOV ticked, the same month that warned a moment ago
    // raises no new message.
    EXPECT_EQ(ui_.caixas.size(), 2u);
}

TEST_F(JanelaGeraArq, GiaButtonFillsThePanelPeriodFromTheReferenceMonth)
{
    // Choosing the option fills the reference month with 01/2024, the month the panel's period is
    // then taken from.
    filho<QRadioButton>(janela_, "OPT_GIA")->setChecked(true);
    janela_.CMD_GIA_Click();
    EXPECT_FALSE(filho<QWidget>(janela_, "PfGia")->isHidden());
    EXPECT_EQ(filho<CaixaMascara>(janela_, "MSK_DT3")->Text(), "01/01/2024");
    EXPECT_EQ(filho<CaixaMascara>(janela_, "MSK_DT4")->Text(), "31/01/2024");
    EXPECT_EQ(janela_.contexto().mDataIniGia, "01/01/2024");

    // The panel is still open from the first click; an empty month must both warn and close it.
    filho<CaixaMascara>(janela_, "MSK_DT_INVENT")->esvazia();
    janela_.CMD_GIA_Click();
    // The whole list of messages is compared, so this also shows that the first click raised none.
    EXPECT_EQ(ui_.textos(), (std::vector<std::string>{"Data de referência da GIA inválida!"}));
    EXPECT_TRUE(filho<QWidget>(janela_, "PfGia")->isHidden());
}

TEST_F(JanelaGeraArq, ValidaShowsTheFirstFailureAndTheOptionsCarryTheControls)
{
    // The focus handler is not run, so the end date stays at 29/02/2024 and falls before the new
    // start date.
    filho<CaixaMascara>(janela_, "MSK_DT1")->defineText("10/03/2024");
    EXPECT_FALSE(janela_.Valida());
    EXPECT_EQ(ui_.textos(), (std::vector<std::string>{"Data final menor que a data inicial!"}));

    filho<CaixaMascara>(janela_, "MSK_DT1")->defineText("01/02/2024");
    filho<QCheckBox>(janela_, "CHK_BLOCO_K")->setChecked(true);
    // Unticking Chk_Todos clears the sections, which block K requires. Valida then refuses and
    // opens the section panel for the user.
    filho<QCheckBox>(janela_, "Chk_Todos")->setChecked(false);
    EXPECT_FALSE(janela_.Valida());
    EXPECT_EQ(ui_.caixas.back().texto, fiscal::kMsgSemSecaoInventario);
    EXPECT_FALSE(filho<QWidget>(janela_, "PFormInventario")->isHidden());

    // Row 1 is PERFUMARIA, whose code is 2; one ticked section is enough to pass.
    filho<QListWidget>(janela_, "LST_TP_RELA")->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(janela_.Valida());

    // OPT_RETIF and OPT_IND_CART_NAO are the opposite buttons of their pairs, so they show up in
    // the options as OPT_ORIGINAL and OPT_IND_CART_SIM being false.
    filho<QRadioButton>(janela_, "OPT_RETIF")->setChecked(true);
    filho<QRadioButton>(janela_, "OPT_IND_CART_NAO")->setChecked(true);
    fiscal::OpcoesGeracao o = janela_.Opcoes();
    EXPECT_EQ(o.MSK_DT1, "01/02/2024");
    EXPECT_EQ(o.MSK_DT2, "29/02/2024");
    EXPECT_FALSE(o.OPT_ORIGINAL);
    EXPECT_TRUE(o.CHK_BLOCO_K);
    EXPECT_TRUE(o.OPT_SPED);
    EXPECT_FALSE(o.OPT_LIVRO);
    // The options carry the codes of the ticked rows, not row numbers or names: branches 1 and 2,
    // group 1 and section 2.
    EXPECT_EQ(o.LST_FILIAL, (std::vector<long long>{1, 2}));
    EXPECT_EQ(o.LST_GRP_ECON, (std::vector<long long>{1}));
    EXPECT_EQ(o.LST_TP_RELA, (std::vector<long long>{2}));
    EXPECT_FALSE(o.OPT_IND_CART_SIM);
    EXPECT_FALSE(o.CHK_VALIDA_APURACAO);
}

// The door's progress bar: a known row count gives the range, an unknown one the busy animation; the
// reset leaves the bar at 0 out of the animation.
TEST_F(JanelaGeraArq, ProgressBarThroughTheDoor)
{
    auto* pb = filho<QProgressBar>(janela_, "PB");
    // Progress and status go through the TelaGeracao interface, and the effect is read from the
    // real controls.
    fiscal::TelaGeracao& tela = janela_.tela();
    tela.iniciaProgresso(3);
    tela.avancaProgresso();
    tela.avancaProgresso();
    EXPECT_EQ(pb->maximum(), 3);
    EXPECT_EQ(pb->value(), 2);
    tela.avancaProgresso();
    tela.avancaProgresso(); // never past the maximum
    EXPECT_EQ(pb->value(), 3);
    tela.iniciaProgresso(-1);
    // Qt shows the busy animation when minimum and maximum are both 0, which is how an unknown row
    // count is displayed.
    EXPECT_EQ(pb->maximum(), 0);
    tela.avancaProgresso();
    tela.zeraProgresso();
    // A maximum above 0 takes the bar out of the animation; its exact value does not matter here.
    EXPECT_GT(pb->maximum(), 0);
    EXPECT_EQ(pb->value(), 0);
    tela.LBL_STATUS("Registro: Produtos - Gerando...");
    EXPECT_EQ(filho<QLabel>(janela_, "LBL_STATUS")->text(), "Registro: Produtos - Gerando...");
}

// The status that names a published file's warnings list is read whole: it wraps within the window,
// and its tool tip holds it all.
TEST_F(JanelaGeraArq, ALongStatusWrapsAndShowsWholeInItsToolTip)
{
    // A fixed size makes the wrapping depend on the text and not on the default size of the
    // window.
    janela_.resize(1350, 690);
    janela_.show();
    // The two runs of 60 letters offer no blanks to break at, which makes the path hard to fit in
    // one line.
    const std::string caminho = TextoCaminho("C:\\SPED_FISCAL\\") + std::string(60, 'x') + "_" +
                                std::string(60, 'y') + "_SPED_FISCAL_032025.txt.inconsistencias.txt";
    const QString texto = QString::fromStdString(
        "Exportação concluída com 2 advertência(s); a lista está em " + caminho + ".");
    janela_.tela().LBL_STATUS(texto.toStdString());
    // Lets the pending layout work finish, since the label's size is measured next.
    QApplication::processEvents();
    auto* status = filho<QLabel>(janela_, "LBL_STATUS");
    EXPECT_TRUE(status->wordWrap());
    // heightForWidth is the height the wrapped text needs at the label's present width; a smaller
    // label would cut lines off.
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));
    EXPECT_LE(status->geometry().right(), janela_.width());
    // No pointer hovers in an offscreen run, so the event that asks for a tool tip is made by hand
    // and sent to the label.
    QHelpEvent dica(QEvent::ToolTip, QPoint(2, 2), status->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(status, &dica);
    EXPECT_EQ(QToolTip::text(), texto);
    // The tool tip is shared by the whole application, so it is taken down before other tests run.
    QToolTip::hideText();
}

TEST_F(JanelaGeraArq, GenerateButtonRunsTheInstalledDriver)
{
    int chamadas = 0;
    // The window calls this hook with itself as argument. The click runs it before returning, so
    // the counter captured by reference can be read straight after.
    janela_.aoGerar = [&](GLB_GERA_ARQ& j) {
        EXPECT_EQ(&j, &janela_);
        ++chamadas;
    };
    filho<QPushButton>(janela_, "CMD_GERA")->click();
    EXPECT_EQ(chamadas, 1);
}

// The export and 0221 buttons, by the branch settings of the database.
struct CasoBotoes {
    const char* nome;
    const char* config;
    bool exportacao;
    bool registro0221;
};

// Has no window of its own: the settings have to be in the database before Form_Load reads them,
// so the test body builds the window.
class BotoesConfiguracao : public ::testing::TestWithParam<CasoBotoes> {};

TEST_P(BotoesConfiguracao, AppearOnlyWhenABranchOfTheCompanyHoldsOne)
{
    // The settings belong to branches 3 and 4, while start-up ticks group 1 with branches 1 and 2.
    // The buttons therefore depend on the company's branches, not on the ticked ones.
    teste::BancoTeste banco(std::string(kFixture) + GetParam().config);
    teste::UIRoteirizada ui;
    GLB_GERA_ARQ janela;
    janela.Form_Load();
    EXPECT_EQ(!filho<QPushButton>(janela, "CMD_FILIAIS_EXP")->isHidden(), GetParam().exportacao);
    EXPECT_EQ(!filho<QPushButton>(janela, "CMD_FILIAIS_0221")->isHidden(), GetParam().registro0221);
    // The context repeats the visibility of the buttons as 1 or 0.
    EXPECT_EQ(janela.contexto().mGeraExportacao, GetParam().exportacao ? 1 : 0);
    EXPECT_EQ(janela.contexto().mGeraReg0221, GetParam().registro0221 ? 1 : 0);
}

// Company 2's settings do not count for company 1, and a setting counts when its value is '1':
// neither '2' nor '0' brings up a button.
INSTANTIATE_TEST_SUITE_P(
    Casos, BotoesConfiguracao,
    ::testing::Values(
        CasoBotoes{"Nenhuma", "", false, false},
        CasoBotoes{"Exportacao",
                   "INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 3, 'GERAR_SPED_FISCAL_EXPORTACAO', '1');", true,
                   false},
        CasoBotoes{"Registro0221",
                   "INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 4, 'GERA_REGISTRO_0221_SPED_FISCAL', '1');",
                   false, true},
        CasoBotoes{"OutraEmpresa",
                   "INSERT INTO PRC_FILIAL_CONFIG VALUES (2, 3, 'GERAR_SPED_FISCAL_EXPORTACAO', '1'),"
                   " (2, 3, 'GERA_REGISTRO_0221_SPED_FISCAL', '1');",
                   false, false},
        CasoBotoes{"ValorDiferenteDeUm",
                   "INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 3, 'GERAR_SPED_FISCAL_EXPORTACAO', '2'),"
                   " (1, 4, 'GERA_REGISTRO_0221_SPED_FISCAL', '0');",
                   false, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(BotoesConfiguracaoPainel, ExportListsSplitTheBranchesByTheirValue)
{
    // Branch 3 has the setting on, branch 4 has it off, and the others have no row, which must
    // come out the same as off.
    teste::BancoTeste banco(
        std::string(kFixture) +
        "INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 3, 'GERAR_SPED_FISCAL_EXPORTACAO', '1'),"
        " (1, 4, 'GERAR_SPED_FISCAL_EXPORTACAO', '0');");
    teste::UIRoteirizada ui;
    GLB_GERA_ARQ janela;
    janela.Form_Load();
    janela.CMD_FILIAIS_EXP_Click();
    // This panel shows names as stored, while LST_FILIAL shows them in capitals.
    EXPECT_EQ(textos(filho<QListWidget>(janela, "LST_FILIAL_EXP")), (std::vector<std::string>{"Paulista"}));
    // The branches of both groups are listed, whichever group is ticked; the inactive branch 6 is
    // left out.
    EXPECT_EQ(textos(filho<QListWidget>(janela, "LST_FILIAL_ENTREGA")),
              (std::vector<std::string>{"Asa Sul", "Tag - DF", "Moinhos", "Savassi"}));
    EXPECT_FALSE(filho<QWidget>(janela, "Pform_Filiais")->isHidden());
    janela.CMD_FILIAIS_0221_Click();
    // Both buttons use the same panel, so the label and the two lists must be replaced. No branch
    // has the 0221 setting here, which empties the first list.
    EXPECT_EQ(filho<QLabel>(janela, "Label9")->text().toStdString(), "Filiais que geram Registro 0221");
    EXPECT_EQ(filho<QListWidget>(janela, "LST_FILIAL_EXP")->count(), 0);
}

// Another company's branches, numbered as the company's and with settings of their own, stay out of
// both lists, also when stored ahead of the company's rows.
TEST(BotoesConfiguracaoPainel, AnotherCompanysBranchesStayOutOfTheLists)
{
    // Company 2's rows go in ahead of the fixture's. Its branch 3 shares a number with Paulista,
    // so matching settings by branch number alone would mix the two companies, and its branch 9
    // has no counterpart in company 1.
    teste::BancoTeste banco(
        "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, NM_FILIAL_LISTA, CD_CID, ORDEM_LST_FILIAL, "
        "STS_FILIAL)"
        " VALUES (2, 3, 'Outra Paulista', NULL, 2, 3, 0), (2, 9, 'Outra Nova', NULL, 2, 9, 0);"
        "INSERT INTO PRC_FILIAL_CONFIG VALUES (2, 3, 'GERAR_SPED_FISCAL_EXPORTACAO', '1'),"
        " (2, 9, 'GERAR_SPED_FISCAL_EXPORTACAO', '1'), (2, 9, 'GERA_REGISTRO_0221_SPED_FISCAL', '1');" +
        std::string(kFixture) +
        "INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 3, 'GERAR_SPED_FISCAL_EXPORTACAO', '1');");
    teste::UIRoteirizada ui;
    GLB_GERA_ARQ janela;
    janela.Form_Load();
    janela.CMD_FILIAIS_EXP_Click();
    // Paulista comes from company 1's own setting and must appear once, without "Outra Paulista"
    // or "Outra Nova".
    EXPECT_EQ(textos(filho<QListWidget>(janela, "LST_FILIAL_EXP")), (std::vector<std::string>{"Paulista"}));
    EXPECT_EQ(textos(filho<QListWidget>(janela, "LST_FILIAL_ENTREGA")),
              (std::vector<std::string>{"Asa Sul", "Tag - DF", "Moinhos", "Savassi"}));
    janela.CMD_FILIAIS_0221_Click();
    EXPECT_EQ(filho<QListWidget>(janela, "LST_FILIAL_EXP")->count(), 0);
    // Paulista is back in the second list: its export setting says nothing about register 0221,
    // and company 2's 0221 setting on branch 9 adds no name.
    EXPECT_EQ(textos(filho<QListWidget>(janela, "LST_FILIAL_ENTREGA")),
              (std::vector<std::string>{"Asa Sul", "Tag - DF", "Paulista", "Moinhos", "Savassi"}));
}

// Valida's checks in order, on plain values: the first failure wins.
TEST(ValidaCampos, StopsAtTheFirstFailureInOrder)
{
    // A set of values that passes, from which the cases are made. The blank reference month is
    // accepted because no inventory box is ticked.
    fiscal::CamposValida ok;
    ok.LBL_CAMINHO = "/x";
    ok.filiaisMarcadas = {3};
    ok.MSK_DT1 = "01/02/2024";
    ok.MSK_DT2 = "29/02/2024";
    ok.MSK_DT_INVENT = "  /    ";
    ok.secoesMarcadas = {1};

    // One change to the passing values, with the message and the name of the control expected in
    // return; the name is empty for the folder message.
    struct Caso {
        std::function<void(fiscal::CamposValida&)> muda;
        std::string mensagem;
        std::string controle;
    };
    // The first case breaks the folder and the branches together to show that the folder is
    // checked first. A list holding just branch code 0 counts as no branch.
    const std::vector<Caso> casos = {
        {[](auto& c) {
             c.LBL_CAMINHO = "  ";
             c.filiaisMarcadas.clear();
         },
         "Informe a caminho do arquivo!", ""},
        {[](auto& c) { c.filiaisMarcadas.clear(); }, "Informe a filial!", "LST_FILIAL"},
        {[](auto& c) { c.filiaisMarcadas = {0}; }, "Informe a filial!", "LST_FILIAL"},
        {[](auto& c) {
             // With both dates blank the start date is the one reported, so it is checked before
             // the end date.
             c.MSK_DT1 = "  /  /    ";
             c.MSK_DT2 = "  /  /    ";
         },
         "Data inválida!", "MSK_DT1"},
        {[](auto& c) { c.MSK_DT2 = "  /  /    "; }, "Informe a data final!", "MSK_DT2"},
        {[](auto& c) { c.MSK_DT2 = "30/02/2024"; }, "Data inválida!", "MSK_DT2"},
        {[](auto& c) { c.MSK_DT1 = "01/03/2024"; }, "Data final menor que a data inicial!", "MSK_DT2"},
        {[](auto& c) { c.CHK_INVENT = true; }, "Data de referência do inventário inválida!", "MSK_DT_INVENT"},
        {[](auto& c) {
             // The month has to be valid here, or its own message would come before the one about
             // sections.
             c.CHK_INVENT = true;
             c.MSK_DT_INVENT = "12/2023";
             c.secoesMarcadas.clear();
         },
         fiscal::kMsgSemSecaoInventario, "LST_TP_RELA"},
        {[](auto& c) {
             // The reference month is still blank, yet the missing section is what gets reported:
             // block K by itself does not ask for the month.
             c.CHK_BLOCO_K = true;
             c.secoesMarcadas.clear();
         },
         fiscal::kMsgSemSecaoInventario, "LST_TP_RELA"},
    };
    // The starting values must pass first; otherwise a failure in a case could not be put down to
    // its own change.
    EXPECT_FALSE(fiscal::ValidaCampos(ok).has_value());
    for (size_t i = 0; i < casos.size(); ++i) {
        // A fresh copy for each case, so that changes do not add up.
        fiscal::CamposValida c = ok;
        casos[i].muda(c);
        auto f = fiscal::ValidaCampos(c);
        // ASSERT rather than EXPECT, because the next lines read through the optional.
        ASSERT_TRUE(f.has_value()) << "case " << i;
        EXPECT_EQ(f->mensagem, casos[i].mensagem) << "case " << i;
        EXPECT_EQ(f->controle, casos[i].controle) << "case " << i;
    }
    // The hidden tax-change inventory does not need its month; a file without movement needs no section.
    fiscal::CamposValida semMov = ok;
    // The same values as the last case, which was refused, with CHK_SEM_MOV added; that flag alone
    // lifts the need for a section.
    semMov.CHK_BLOCO_K = true;
    semMov.CHK_SEM_MOV = true;
    semMov.secoesMarcadas.clear();
    EXPECT_FALSE(fiscal::ValidaCampos(semMov).has_value());
}

} // namespace
} // namespace ambrel
