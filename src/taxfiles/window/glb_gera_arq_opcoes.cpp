// The tax-file window's floating panels and the handlers of its options: file type, dates, inventory
// month and sections, branch aids, folder picker, GIA button, Valida and the options of a run.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "shell/controles.h"
#include "shell/filiais.h"
#include "shell/mdi_menu.h"
#include "shell/prc_filiais_listas.h"
#include "shell/registro_forms.h"
#include "taxfiles/window/glb_gera_arq.h"
#include "taxfiles/window/glb_gera_arq_paineis.h"
#include "taxfiles/window/valida_gera_arq.h"

namespace ambrel {

namespace {

// The bytes are decoded explicitly as UTF-8, which the accented captions below need in order to
// show correctly.
QString u8(const char* t)
{
    return QString::fromUtf8(t);
}

// A "Sim" / "Não" pair of the block 1 panel, in a group of its own so the pairs stay independent.
void parSimNao(QGridLayout* grade, int linha, QWidget* pai, const char* pergunta, QLabel** rotulo,
               QRadioButton** sim, const char* nomeSim, QRadioButton** nao, const char* nomeNao,
               bool padraoSim)
{
    auto* r = new QLabel(u8(pergunta), pai);
    r->setWordWrap(true);
    // The label is handed back when the caller passes a place for it. Of the five questions, just
    // the card one does so, and the others pass nullptr.
    if (rotulo) *rotulo = r;
    // Qt makes radio buttons exclusive among siblings of one parent. With this extra widget each
    // pair has its own parent; placed directly on pai, the ten buttons would form one set and a
    // single answer would clear the other four.
    auto* grupo = new QWidget(pai);
    auto* l = new QHBoxLayout(grupo);
    l->setContentsMargins(0, 0, 0, 0);
    *sim = nomeia(new QRadioButton("Sim", grupo), nomeSim);
    *nao = nomeia(new QRadioButton(u8("Não"), grupo), nomeNao);
    (padraoSim ? *sim : *nao)->setChecked(true);
    l->addWidget(*sim);
    l->addWidget(*nao);
    grade->addWidget(r, linha, 0);
    grade->addWidget(grupo, linha, 1);
}

} // namespace

// ---- Floating panel ----

PainelFlutuante::PainelFlutuante(const char* nome, const QString& titulo, const char* nomeImagem,
                                 QWidget* pai)
    : QFrame(pai)
{
    // The object name is what findChild and the tests search for, so it must stay equal to the
    // member's name.
    setObjectName(nome);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    // The panel lies over sibling controls of the window. Without a filled background, those
    // controls would show through its empty areas.
    setAutoFillBackground(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 4);
    auto* barra = new QWidget(this);
    barra->setAutoFillBackground(true);
    barra->setStyleSheet("background-color: #000080; color: white;");
    auto* lb = new QHBoxLayout(barra);
    lb->setContentsMargins(4, 1, 1, 1);
    titulo_ = new QLabel(titulo, barra);
    titulo_->setStyleSheet("font-weight: bold;");
    fechar_ = nomeia(new QToolButton(barra), nomeImagem);
    fechar_->setText("X");
    fechar_->setAutoRaise(true);
    lb->addWidget(titulo_, 1);
    lb->addWidget(fechar_);
    l->addWidget(barra);
    // The body starts empty and without a layout. The code that builds the panel installs one on
    // corpo().
    corpo_ = new QWidget(this);
    l->addWidget(corpo_, 1);
    // By default the close image just hides the panel, so its controls keep their values for the
    // next time it is shown.
    aoFechar = [this] { hide(); };
    // The lambda looks up aoFechar at the moment of the click, so an action assigned after
    // construction takes effect. Connecting the default action directly would fix it for good.
    connect(fechar_, &QToolButton::clicked, this, [this] { aoFechar(); });
    // Qt shows child widgets together with their parent unless they were hidden explicitly. This
    // call keeps the panel closed when the window first appears.
    hide();
}

// Needed because one panel can serve several lists: mostraPainelFiliais changes the caption on
// each opening.
void PainelFlutuante::defineTitulo(const QString& titulo)
{
    titulo_->setText(titulo);
}

QString PainelFlutuante::titulo() const
{
    return titulo_->text();
}

// The vertical position comes first here, while move takes the horizontal one first. For example,
// mostra(540, 750) places the panel 540 twips down and 750 twips across, each converted by Pixels.
void PainelFlutuante::mostra(int topTwips, int leftTwips)
{
    // The size is computed again on each opening, since captions and texts may have changed while
    // the panel was hidden.
    adjustSize();
    move(Pixels(leftTwips), Pixels(topTwips));
    show();
    raise();
}

// Moves the panel vertically and keeps its current horizontal position. The GIA panel is opened
// this way.
void PainelFlutuante::mostraNoTopo(int topTwips)
{
    adjustSize();
    move(x(), Pixels(topTwips));
    show();
    raise();
}

// ---- Panels ----

void GLB_GERA_ARQ::montaPaineis()
{
    // Branches with a settings key.
    Pform_Filiais = new PainelFlutuante(
        "Pform_Filiais", u8("Filiais com geração do arquivo para exportação ou entrega"), "Image2", this);
    {
        // The layout belongs to corpo(), while the controls below are created on the panel itself.
        // Adding them to the layout makes Qt move them under corpo(), so they end up below the
        // caption bar.
        auto* l = new QGridLayout(Pform_Filiais->corpo());
        Label9 =
            nomeia(new QLabel(u8("Filiais com geração de arquivo para exportação"), Pform_Filiais), "Label9");
        Label10 =
            nomeia(new QLabel(u8("Filiais com geração de arquivo para entrega"), Pform_Filiais), "Label10");
        LST_FILIAL_EXP = nomeia(new QListWidget(Pform_Filiais), "LST_FILIAL_EXP");
        LST_FILIAL_ENTREGA = nomeia(new QListWidget(Pform_Filiais), "LST_FILIAL_ENTREGA");
        lblInform = nomeia(new QLabel(Pform_Filiais), "lblInform");
        lblInform->setWordWrap(true);
        l->addWidget(Label9, 0, 0);
        l->addWidget(Label10, 0, 1);
        l->addWidget(LST_FILIAL_EXP, 1, 0);
        l->addWidget(LST_FILIAL_ENTREGA, 1, 1);
        l->addWidget(lblInform, 2, 0, 1, 2);
        Pform_Filiais->setMinimumWidth(440);
    }

    // Block 1 questions.
    PForm = new PainelFlutuante("PForm", u8("Outras informações - Bloco 1 "), "Image1", this);
    {
        auto* l = new QGridLayout(PForm->corpo());
        // The question column takes the spare width, so long questions wrap there and the answer
        // pairs stay aligned on the right.
        l->setColumnStretch(0, 1);
        parSimNao(l, 0, PForm->corpo(), "Ocorreu averbação (conclusão) de exportação no período:", nullptr,
                  &OPT_IND_EXP_SIM, "OPT_IND_EXP_SIM", &OPT_IND_EXP_NAO, "OPT_IND_EXP_NAO", false);
        parSimNao(l, 1, PForm->corpo(),
                  "Existem informações acerca de créditos de ICMS a serem controlados, definidos pela Sefaz:",
                  nullptr, &OPT_IND_CCRF_SIM, "OPT_IND_CCRF_SIM", &OPT_IND_CCRF_NAO, "OPT_IND_CCRF_NAO",
                  false);
        parSimNao(
            l, 2, PForm->corpo(),
            "Existem informações a serem prestadas neste registro e o registro é obrigatório em sua Unidade "
            "da Federação:",
            nullptr, &OPT_ND_VA_SIM, "OPT_ND_VA_SIM", &OPT_ND_VA_NAO, "OPT_ND_VA_NAO", false);
        // This is the one question built with "Sim" as its answer; the other four start at "Não".
        parSimNao(l, 3, PForm->corpo(), "Realizou vendas com Cartão de Crédito ou de Débito",
                  &LBL_REG_1600_1601, &OPT_IND_CART_SIM, "OPT_IND_CART_SIM", &OPT_IND_CART_NAO,
                  "OPT_IND_CART_NAO", true);
        // parSimNao names the buttons but not the label, so the label gets its object name here to
        // be found like the other controls.
        LBL_REG_1600_1601->setObjectName("LBL_REG_1600_1601");
        parSimNao(
            l, 4, PForm->corpo(),
            "É obrigatório em sua unidade da federação o controle  de utilização de documentos fiscais em "
            "papel:",
            nullptr, &OPT_IND_FORM_SIM, "OPT_IND_FORM_SIM", &OPT_IND_FORM_NAO, "OPT_IND_FORM_NAO", false);
        auto* nota = new QLabel(u8("Preenchimento: Sim, somente quando emitir documento fiscal em papel com "
                                   "autorização de impressão"),
                                PForm->corpo());
        nota->setWordWrap(true);
        nota->setStyleSheet("color: #0000C0;");
        l->addWidget(nota, 5, 0, 1, 2);
        // These two are plain check boxes with no link between them: both can be ticked, and
        // Opcoes passes both states on as they are.
        CHK_SAT_RETIRA =
            nomeia(new QCheckBox("Retira Vendas SAT do periodo", PForm->corpo()), "CHK_SAT_RETIRA");
        CHK_SAT_INCLUI =
            nomeia(new QCheckBox("Inclui Vendas SAT no periodo", PForm->corpo()), "CHK_SAT_INCLUI");
        l->addWidget(CHK_SAT_RETIRA, 6, 0);
        l->addWidget(CHK_SAT_INCLUI, 7, 0);
        // With the width fixed, wrapped questions can make the panel taller but not wider.
        PForm->setFixedWidth(600);
    }

    // Inventory sections.
    PFormInventario = new PainelFlutuante(
        "PFormInventario", u8("Seções para Geração do Inventário - Bloco H e Bloco K"), "Image", this);
    {
        auto* l = new QVBoxLayout(PFormInventario->corpo());
        Chk_Todos = nomeia(new QCheckBox(u8("Todas as seções"), PFormInventario->corpo()), "Chk_Todos");
        LST_TP_RELA = nomeia(new QListWidget(PFormInventario->corpo()), "LST_TP_RELA");
        LST_TP_RELA->setMinimumSize(360, 180);
        DefineEstiloCheck(LST_TP_RELA);
        l->addWidget(Chk_Todos);
        l->addWidget(LST_TP_RELA);
        // The toggled signal also fires when code changes the tick, not just on a user's click, so
        // a setChecked that changes the state reselects the whole list.
        connect(Chk_Todos, &QCheckBox::toggled, this, [this] { Chk_Todos_Click(); });
    }

    montaPainelGia();

    // Folder picker.
    FRA_PASTAS = nomeia(new QFrame(this), "FRA_PASTAS");
    FRA_PASTAS->setFrameShape(QFrame::Panel);
    FRA_PASTAS->setFrameShadow(QFrame::Raised);
    FRA_PASTAS->setAutoFillBackground(true);
    {
        auto* l = new QVBoxLayout(FRA_PASTAS);
        // Each entry pairs the text shown with the real path as item data. DRIVES_Change reads the
        // data, so the shown text can differ from the folder that is opened.
        DRIVES = nomeia(new QComboBox(FRA_PASTAS), "DRIVES");
        // The drives of the original: C: is the root folder's C, and the machine's own root.
        DRIVES->addItem("c:", QString::fromStdString(TextoCaminho("C:\\")));
        DRIVES->addItem("/", "/");
        modeloPastas_ = new QFileSystemModel(FRA_PASTAS);
        // Folders alone are listed, without the "." and ".." entries, because the picker chooses a
        // destination folder and not a file.
        modeloPastas_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
        DIRE = nomeia(new QTreeView(FRA_PASTAS), "DIRE");
        DIRE->setModel(modeloPastas_);
        // Columns 1 to 3 of the file system model hold size, type and date. Hiding them leaves the
        // folder name in column 0.
        for (int c = 1; c < 4; ++c)
            DIRE->hideColumn(c);
        DIRE->header()->hide();
        CMD_OK_PASTA_PADRAO = nomeia(new QPushButton("&OK", FRA_PASTAS), "CMD_OK_PASTA_PADRAO");
        l->addWidget(DRIVES);
        l->addWidget(DIRE, 1);
        l->addWidget(CMD_OK_PASTA_PADRAO);
        // The picker floats over the window at a fixed place in pixels, outside any layout, and
        // not in twips as the panels are.
        FRA_PASTAS->setGeometry(150, 120, 320, 300);
        FRA_PASTAS->hide();
        // Connected after the entries were added: the first addItem already changes the current
        // index, and a connection made before it would run DRIVES_Change while the model and the
        // tree were still null.
        connect(DRIVES, &QComboBox::currentIndexChanged, this, [this] { DRIVES_Change(); });
        connect(CMD_OK_PASTA_PADRAO, &QPushButton::clicked, this, [this] { CMD_OK_PASTA_PADRAO_Click(); });
    }
}

// ---- File type ----

void GLB_GERA_ARQ::OPT_SPED_Click()
{
    // Another file type may have been chosen before, so the states it left are set back here.
    // OPT_GIA_Click, for instance, disables CMD_GERA and fraEscrituracao, and this branch enables
    // them again.
    if (OPT_SPED->isChecked()) {
        CMD_BLOCO_1->setEnabled(true);
        CHK_VALIDA_APURACAO->setEnabled(false);
        // Disabling the box is not enough. Opcoes reads isChecked without asking whether the
        // control is enabled, so a tick left behind would still reach the run.
        CHK_VALIDA_APURACAO->setChecked(false);
        CHK_PIS_COFINS->setEnabled(true);
        CHK_NAO_GERAR_CONTROLE_LOTE->setEnabled(true);
        CMD_GERA->setEnabled(true);
        CHK_GERAR_ISS->setEnabled(false);
        CHK_GERAR_ISS->setChecked(false);
        fraEscrituracao->setEnabled(true);
        Fra_Invent->setEnabled(false);
        Label8->setEnabled(false);
        // Drops the month that OPT_GIA_Click may have proposed, so it does not carry over into
        // this file type.
        MSK_DT_INVENT->esvazia();
        CMD_GIA->setEnabled(false);
    }
    // The path goes back to this type's default folder, replacing one chosen in the folder picker.
    // A folder must therefore be picked after the file type.
    LBL_CAMINHO->setText(QString::fromStdString(TextoCaminho("C:\\SPED_FISCAL")));
    LST_GRP_ECON_Click();
}

void GLB_GERA_ARQ::OPT_LIVRO_Click()
{
    if (OPT_LIVRO->isChecked()) {
        CMD_BLOCO_1->setEnabled(false);
        // The box is made available but its tick is left alone: coming from SPED it is clear,
        // coming from GIA it is ticked.
        CHK_VALIDA_APURACAO->setEnabled(true);
        CHK_PIS_COFINS->setChecked(false);
        CHK_PIS_COFINS->setEnabled(false);
        CHK_NAO_GERAR_CONTROLE_LOTE->setEnabled(false);
        CMD_GERA->setEnabled(true);
        CHK_GERAR_ISS->setEnabled(true);
        // ISS starts ticked for this type and the user may clear it; the other two types clear the
        // box and lock it.
        CHK_GERAR_ISS->setChecked(true);
        fraEscrituracao->setEnabled(true);
        Fra_Invent->setEnabled(false);
        Label8->setEnabled(false);
        MSK_DT_INVENT->esvazia();
        CMD_GIA->setEnabled(false);
    }
    // As with SPED, choosing the type replaces the path shown before.
    LBL_CAMINHO->setText(QString::fromStdString(TextoCaminho("C:\\LIVRO_FISCAL\\")));
    LST_GRP_ECON_Click();
}

void GLB_GERA_ARQ::OPT_GIA_Click()
{
    // Choosing GIA leaves LBL_CAMINHO and the branch list untouched, unlike the other two types.
    if (!OPT_GIA->isChecked()) return;
    CHK_VALIDA_APURACAO->setEnabled(true);
    CHK_VALIDA_APURACAO->setChecked(true);
    CHK_NAO_GERAR_CONTROLE_LOTE->setEnabled(false);
    // A GIA is not started from the main button: CMD_GIA, enabled below, opens the panel that has
    // its own search and generate buttons.
    CMD_GERA->setEnabled(false);
    CHK_GERAR_ISS->setEnabled(false);
    CHK_GERAR_ISS->setChecked(false);
    fraEscrituracao->setEnabled(false);
    Fra_Invent->setEnabled(true);
    Label8->setEnabled(true);
    try {
        // Proposes the month before the server's current one. On 31/03/2024 the date goes to
        // 01/03/2024, then to 01/02/2024, giving "02/2024". Going to day 1 first avoids
        // subtracting a month from a day that the shorter month lacks.
        MSK_DT_INVENT->defineText(gRelogioServidor().primeiroDiaMes().maisMeses(-1).formata("mm/yyyy"));
    } catch (const std::exception&) {
        // If the server date cannot be obtained, the month is left blank for the user to type, and
        // CMD_GIA is still enabled below.
        MSK_DT_INVENT->esvazia();
    }
    CMD_GIA->setEnabled(true);
}

// ---- Dates ----

void GLB_GERA_ARQ::MSK_DT1_LostFocus()
{
    // A start date that is not a date leaves the end date and the layout version as they were.
    if (!fiscal::EhData(MSK_DT1->Text())) return;
    // The typed date is written back in full form, then the end date is set to the last day of its
    // month. For 10/02/2024 the end becomes 29/02/2024, replacing any end date typed earlier.
    DataHora inicio = LeData(MSK_DT1->Text());
    MSK_DT1->defineText(inicio.textoBr());
    MSK_DT2->defineText(RetornaUltimaDataMes(inicio.formata("mm/yyyy")));
    try {
        // The layout version depends on the start date, so it is set after the dates. A failure
        // here is swallowed and both dates stay filled in.
        DefineVersaoLeiaute();
    } catch (const std::exception&) {
    }
}

void GLB_GERA_ARQ::CHK_INVENT_Click()
{
    bool marcado = CHK_INVENT->isChecked();
    Fra_Invent->setEnabled(marcado);
    Label8->setEnabled(marcado);
    // An unticked inventory must not leave a month behind, because Valida and Opcoes read this
    // text whether or not its frame is enabled.
    if (!marcado) MSK_DT_INVENT->esvazia();
}

void GLB_GERA_ARQ::CHK_INVENTARIO_TRIB_Click()
{
    // Works on the same frame and month field as CHK_INVENT_Click, so a change to how one of them
    // treats the month affects the other.
    bool marcado = CHK_INVENTARIO_TRIB->isChecked();
    Fra_Invent->setEnabled(marcado);
    Label8->setEnabled(marcado);
    if (!marcado) MSK_DT_INVENT->esvazia();
}

void GLB_GERA_ARQ::MSK_DT_INVENT_LostFocus()
{
    // The lookup makes sense just when some inventory option is ticked, the month is a valid date
    // and the run is not marked as having no movement.
    bool inventario = CHK_INVENT->isChecked() || CHK_BLOCO_K->isChecked() || CHK_INVENTARIO_TRIB->isChecked();
    if (!inventario || !fiscal::EhData(MSK_DT_INVENT->Text()) || CHK_SEM_MOV->isChecked()) return;
    // Both results are placed straight after IN in the statement, so they must arrive with their
    // own parentheses.
    std::string filiais = MontaListaSelecionados(LST_FILIAL, false);
    std::string secoes = MontaListaSelecionados(LST_TP_RELA, false);
    // Without a branch or a section there is nothing to look up (Valida reports both before a run).
    if (filiais.empty() || secoes.empty()) return;

    // The reference month's own last day, in its own year.
    std::string dataInventario = RetornaUltimaDataMes(Apara(MSK_DT_INVENT->Text()));
    // DISTINCT gives one row per branch, however many products its inventory holds. That lets the
    // row count be compared with the number of ticked branches further down.
    std::string sql = "SELECT DISTINCT EST_PROD_INVENTARIO.CD_FILIAL FROM EST_PROD_INVENTARIO"
                      " INNER JOIN EST_PROD_EST_ARV_MERCADOLOGICA"
                      " ON EST_PROD_INVENTARIO.CD_EMP = EST_PROD_EST_ARV_MERCADOLOGICA.CD_EMP"
                      " AND EST_PROD_INVENTARIO.CD_PROD = EST_PROD_EST_ARV_MERCADOLOGICA.CD_PROD"
                      " WHERE EST_PROD_INVENTARIO.CD_EMP = " +
                      std::to_string(gCodEmpresa) + " AND EST_PROD_INVENTARIO.CD_FILIAL IN " + filiais +
                      " AND EST_PROD_INVENTARIO.DT_REF = " + FormataDataSql(dataInventario) +
                      " AND CD_ARV_MERC_LINHA IN " + secoes;
    db::Recordset rs;
    const std::string veja =
        "\r\nVeja Inventários gravado em: Ambrel Estoque>> Cadastro>> Produtos>> Balanço>> "
        "Inventario de estoque>> Gerar inventário";
    // No result is taken as no stored inventory for any ticked branch. The user is told and the
    // sections panel stays closed.
    if (!AbreRecordset(rs, "", "", "", "", true, sql)) {
        MostraInformacao(
            "Filiais selecionadas não possuem inventário gravado, o bloco H não será gerado para estas "
            "filiais." +
            veja);
        return;
    }
    // With three branches ticked and two rows found, one branch has no inventory: the user is
    // warned, but the sections panel still opens for the rest.
    if (rs.recordCount() < static_cast<long>(CodigosSelecionados(LST_FILIAL).size()))
        MostraInformacao(
            "Existem filiais selecionadas que não possuem inventário gravado, o bloco H não será gerado "
            "para estas filiais." +
            veja);
    PFormInventario->mostra(3210, 2910);
}

// ---- Sections and branches ----

void GLB_GERA_ARQ::Chk_Todos_Click()
{
    SelecionaTodosItens(LST_TP_RELA, Chk_Todos->isChecked());
}

void GLB_GERA_ARQ::CHK_FILIAIS_Click()
{
    // A partly checked state counts as checked, so just the fully clear state deselects the
    // branches.
    SelecionaTodosItens(LST_FILIAL, CHK_FILIAIS->checkState() != Qt::Unchecked);
}

void GLB_GERA_ARQ::btnFiltroSigla_Click()
{
    // An empty answer means the dialog was closed without applying, and the current ticks are
    // kept. Text that does not convert into a list of codes also leaves them unchanged.
    std::string codigos = Apara(mostraFiliaisListas(this));
    if (codigos.empty()) return;
    // The dialog hands back codes; they reach the statement as integers only.
    if (auto lista = CodigosDeTexto(codigos); lista && !lista->empty()) SelecionaFiliais(LST_FILIAL, *lista);
}

// ---- Panels ----

void GLB_GERA_ARQ::CMD_BLOCO_1_Click()
{
    PForm->mostra(540, 750);
}

void GLB_GERA_ARQ::mostraPainelFiliais(int tipo)
{
    // The lists are loaded before the panel is shown, so it does not appear with the branches of
    // the other setting. Type 0 is the export and delivery setting; any other value gets the 0221
    // texts.
    CarregaFiliaisConfig(tipo);
    if (tipo == 0) {
        Pform_Filiais->defineTitulo(u8("Filiais com geração do arquivo para exportação ou entrega"));
        Label9->setText(u8("Filiais com geração de arquivo para exportação"));
        Label10->setText(u8("Filiais com geração de arquivo para entrega"));
        lblInform->setText(
            u8("A gravação das filiais para exportação é realizada no Ambrel Configuração. Flag: "
               "GERAR_SPED_FISCAL_EXPORTACAO"));
    } else {
        Pform_Filiais->defineTitulo(u8("Filiais que geram ou Não o Registro 0221"));
        Label9->setText(u8("Filiais que geram Registro 0221"));
        Label10->setText(u8("Filiais que Não geram Registro 0221"));
        lblInform->setText(u8("A gravação das filiais para geração do registro 0221 é realizada no Ambrel "
                              "Configuração. Flag: GERA_REGISTRO_0221_SPED_FISCAL"));
    }
    Pform_Filiais->mostra(1200, 1830);
}

void GLB_GERA_ARQ::CMD_FILIAIS_EXP_Click()
{
    mostraPainelFiliais(0);
}

void GLB_GERA_ARQ::CMD_FILIAIS_0221_Click()
{
    mostraPainelFiliais(1);
}

// ---- Folder picker ----

void GLB_GERA_ARQ::CMD_PROCURAR_Click()
{
    // Sets the tree's root on each opening. The first time this is essential, as the entries were
    // added before the signal was connected and no root has been set yet.
    DRIVES_Change();
    FRA_PASTAS->show();
    FRA_PASTAS->raise();
    // Locks the main controls while the picker is open, which makes it behave like a modal dialog.
    // CMD_OK_PASTA_PADRAO_Click unlocks them.
    Frame1->setEnabled(false);
}

void GLB_GERA_ARQ::DRIVES_Change()
{
    QString raiz = DRIVES->currentData().toString();
    QDir dir(raiz);
    // A drive that cannot be read keeps the previous folder list.
    if (!dir.exists() || !dir.isReadable()) return;
    // The model has to be given the root before the tree can show it, and the index it returns is
    // what the tree needs. Making it current as well means that OK without a further choice takes
    // the drive's root.
    QModelIndex indice = modeloPastas_->setRootPath(raiz);
    DIRE->setRootIndex(indice);
    DIRE->setCurrentIndex(indice);
}

void GLB_GERA_ARQ::CMD_OK_PASTA_PADRAO_Click()
{
    FRA_PASTAS->hide();
    FRA_PASTAS->lower();
    QModelIndex atual = DIRE->currentIndex();
    // With no folder selected, the model's root path is used. If that is empty too, the path on
    // the window stays as it was.
    QString pasta = atual.isValid() ? modeloPastas_->filePath(atual) : modeloPastas_->rootPath();
    if (!pasta.isEmpty()) LBL_CAMINHO->setText(pasta);
    Frame1->setEnabled(true);
}

// ---- GIA ----

void GLB_GERA_ARQ::CMD_GIA_Click()
{
    if (!fiscal::EhData(MSK_DT_INVENT->Text())) {
        MostraAdvertencia("Data de referência da GIA inválida!");
        focaControle("MSK_DT_INVENT");
        // The panel may still be open from an earlier valid month, so it is hidden rather than
        // left showing a period that no longer matches.
        PfGia->hide();
        return;
    }
    PfGia->mostraNoTopo(1860);
    // The month becomes a full period: "02/2024" gives 01/02/2024 as the start, and the last day
    // is derived from it below.
    MSK_DT3->defineText(LeData("01/" + Apara(MSK_DT_INVENT->Text())).textoBr());
    // Read back from the field so that the shared context holds exactly the text on screen. The
    // substr calls below rely on the dd/mm/yyyy form: positions 3 and 6 of "01/02/2024" give "02"
    // and "2024", hence an end date of 29/02/2024.
    g_.mDataIniGia = MSK_DT3->Text();
    MSK_DT4->defineText(
        RetornaUltimaDataMes(g_.mDataIniGia.substr(3, 2) + "/" + g_.mDataIniGia.substr(6, 4)));
}

// ---- Run ----

void GLB_GERA_ARQ::CMD_GERA_Click()
{
    // Without an installed hook the click does nothing, whereas calling an empty std::function
    // would throw. Valida is not called here, so the check is left to the hook.
    if (aoGerar) aoGerar(*this);
}

void GLB_GERA_ARQ::focaControle(const std::string& nome)
{
    if (nome.empty()) return;
    // The search goes by object name, so the names returned by ValidaCampos must match those given
    // to the controls. An unknown name is ignored without a message.
    if (QWidget* w = findChild<QWidget*>(QString::fromStdString(nome))) {
        // The section list lives in a floating panel that may be hidden, and a hidden control
        // cannot take the focus, so the panel is opened first.
        if (nome == "LST_TP_RELA") PFormInventario->mostra(3210, 2910);
        w->setFocus();
    }
}

bool GLB_GERA_ARQ::Valida()
{
    // The state is copied into plain values so that the rules in ValidaCampos work without any
    // widget. A new rule that needs another control must have its value copied here too.
    fiscal::CamposValida c;
    c.LBL_CAMINHO = LBL_CAMINHO->text().toStdString();
    c.filiaisMarcadas = CodigosSelecionados(LST_FILIAL);
    c.MSK_DT1 = MSK_DT1->Text();
    c.MSK_DT2 = MSK_DT2->Text();
    c.CHK_INVENT = CHK_INVENT->isChecked();
    c.MSK_DT_INVENT = MSK_DT_INVENT->Text();
    c.CHK_BLOCO_K = CHK_BLOCO_K->isChecked();
    c.CHK_INVENTARIO_TRIB = CHK_INVENTARIO_TRIB->isChecked();
    c.CHK_SEM_MOV = CHK_SEM_MOV->isChecked();
    c.secoesMarcadas = CodigosSelecionados(LST_TP_RELA);
    auto falha = fiscal::ValidaCampos(c);
    if (!falha) return true;
    // When this method returns false the user has already seen the reason, so a caller just has to
    // stop.
    MostraAdvertencia(falha->mensagem);
    focaControle(falha->controle);
    return false;
}

fiscal::OpcoesGeracao GLB_GERA_ARQ::Opcoes() const
{
    // The result is a copy taken at this moment: later changes on the window do not reach it.
    // Nothing is checked here, so dates are passed on as typed, even when incomplete.
    fiscal::OpcoesGeracao o;
    o.MSK_DT1 = MSK_DT1->Text();
    o.MSK_DT2 = MSK_DT2->Text();
    o.OPT_ORIGINAL = OPT_ORIGINAL->isChecked();
    o.CHK_BLOCO_K = CHK_BLOCO_K->isChecked();
    o.OPT_SPED = OPT_SPED->isChecked();
    o.OPT_LIVRO = OPT_LIVRO->isChecked();
    o.OPT_GIA = OPT_GIA->isChecked();
    o.LST_FILIAL = CodigosSelecionados(LST_FILIAL);
    o.LST_GRP_ECON = CodigosSelecionados(LST_GRP_ECON);
    o.LST_TP_RELA = CodigosSelecionados(LST_TP_RELA);
    o.CHK_INVENT = CHK_INVENT->isChecked();
    o.MSK_DT_INVENT = MSK_DT_INVENT->Text();
    o.CHK_INVENTARIO_TRIB = CHK_INVENTARIO_TRIB->isChecked();
    o.CHK_PIS_COFINS = CHK_PIS_COFINS->isChecked();
    o.CHK_NAO_GERAR_CONTROLE_LOTE = CHK_NAO_GERAR_CONTROLE_LOTE->isChecked();
    o.CHK_REG_NOTA_CUPOM = CHK_REG_NOTA_CUPOM->isChecked();
    o.CHK_NF_COMPL_DARE = CHK_NF_COMPL_DARE->isChecked();
    o.CHK_REG_CANC_EXP = CHK_REG_CANC_EXP->isChecked();
    o.CHK_SEM_MOV = CHK_SEM_MOV->isChecked();
    o.CHK_VALIDA_APURACAO = CHK_VALIDA_APURACAO->isChecked();
    o.CHK_GERAR_ISS = CHK_GERAR_ISS->isChecked();
    o.CHK_SAT_INCLUI = CHK_SAT_INCLUI->isChecked();
    o.CHK_SAT_RETIRA = CHK_SAT_RETIRA->isChecked();
    // For each block 1 question just the "Sim" button is copied; false stands for "Não".
    o.OPT_IND_EXP_SIM = OPT_IND_EXP_SIM->isChecked();
    o.OPT_IND_CCRF_SIM = OPT_IND_CCRF_SIM->isChecked();
    o.OPT_ND_VA_SIM = OPT_ND_VA_SIM->isChecked();
    o.OPT_IND_CART_SIM = OPT_IND_CART_SIM->isChecked();
    o.OPT_IND_FORM_SIM = OPT_IND_FORM_SIM->isChecked();
    return o;
}

} // namespace ambrel
