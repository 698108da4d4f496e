// The tax-file window: its controls, the start-up, Limpar and the group and branch lists.
// The option, date, panel and validation handlers are in glb_gera_arq_opcoes.cpp.
#include "taxfiles/window/glb_gera_arq.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <climits>
#include <filesystem>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/texto.h"
#include "data/versao.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "platform/tela_ajustada.h"
#include "shell/controles.h"
#include "shell/filiais.h"
#include "shell/glb_imp_ctb.h"
#include "shell/mdi_menu.h"
#include "shell/prc_filiais_listas.h"
#include "shell/registro_forms.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/window/gerador_janela.h"
#include "taxfiles/window/glb_gera_arq_paineis.h"

namespace ambrel {

namespace {

// Builds the tax-file window, fills it from the database and gives the generation driver a door
// onto its labels and progress bar. The constructor creates and connects the controls; Form_Load,
// called afterwards, opens the connection and runs CarregaDados, which loads groups, branches and
// settings and ends in Limpar. If start-up had no connection, the window filters the application's
// events and the next click or key on it tries again. The choices meant for the generation are
// kept in g_. The last lines install the window as the launcher's modal "Movimento fiscal".
QCheckBox* caixa(const char* nome, const char* texto, QWidget* pai)
{
    return nomeia(new QCheckBox(QString::fromUtf8(texto), pai), nome);
}

// Runs one start-up or clearing statement; a failure is skipped so the next one still runs.
template <class F> void ignoraErro(F&& f)
{
    try {
        f();
    } catch (const ProgramaEncerrado&) {
        // ProgramaEncerrado has to reach the caller, so it is caught ahead of the general handler,
        // which swallows what it catches. An exception not derived from std::exception also passes
        // through.
        throw;
    } catch (const std::exception&) {
    }
}

} // namespace

// Gives the path as this system sees it. When the mapping throws, the Windows text comes back
// unchanged, so the label still has something to show.
std::string TextoCaminho(std::string_view caminhoWindows)
{
    try {
        return MapeiaCaminhoWindows(caminhoWindows).string();
    } catch (const std::exception&) {
        return std::string(caminhoWindows);
    }
}

// Collects the codes of the ticked items in list order. With nothing ticked or an empty list the
// result is empty; the list pointer itself must not be null.
std::vector<long long> CodigosSelecionados(const QListWidget* lista)
{
    std::vector<long long> c;
    for (int i = 0; i < lista->count(); ++i)
        if (ItemSelecionado(lista->item(i))) c.push_back(ItemData(lista->item(i)));
    return c;
}

// The window as the driver's door onto its labels, boxes and progress bar.
class GLB_GERA_ARQ::TelaJanela : public fiscal::TelaGeracao {
  public:
    explicit TelaJanela(GLB_GERA_ARQ& j) : j_(j) {}
    void LBL_STATUS(const std::string& t) override
    {
        j_.LBL_STATUS->setText(QString::fromStdString(t));
        // repaint() draws at once. With setText() alone the new text would wait for the event
        // loop, which a long run may not reach for some time.
        j_.LBL_STATUS->repaint();
    }
    void LBL_CAMINHO(const std::string& t) override { j_.LBL_CAMINHO->setText(QString::fromStdString(t)); }
    void mostraMapas(const std::string& m1, const std::string& m2, const std::string& m3) override
    {
        j_.LBL_MAPA->setText(QString::fromStdString(m1));
        j_.LBL_MAPA_2->setText(QString::fromStdString(m2));
        j_.LBL_MAPA_3->setText(QString::fromStdString(m3));
        for (QLabel* l : {j_.LBL_MAPA, j_.LBL_MAPA_2, j_.LBL_MAPA_3})
            l->show();
    }
    void escondeMapas() override
    {
        for (QLabel* l : {j_.LBL_MAPA, j_.LBL_MAPA_2, j_.LBL_MAPA_3})
            l->hide();
    }
    void CHK_SAT_INCLUI(bool marcado) override { j_.CHK_SAT_INCLUI->setChecked(marcado); }
    void LBL_CPF_REG_C460(bool visivel) override { j_.LBL_CPF_REG_C460->setVisible(visivel); }
    void zeraProgresso() override
    {
        if (j_.PB->maximum() == 0) j_.PB->setRange(0, 100); // out of the busy animation
        j_.PB->setValue(j_.PB->minimum());
    }
    void iniciaProgresso(long maximo) override
    {
        // A negative maximum means an unknown length and gives the range 0 to 0, Qt's busy
        // animation. Zero is raised to 1 so that an empty job does not start that animation, and a
        // value above INT_MAX is cut to it: -1 gives 0, 0 gives 1, 5000 stays 5000.
        j_.PB->setRange(0, maximo < 0 ? 0 : static_cast<int>(std::clamp<long>(maximo, 1, INT_MAX)));
        j_.PB->setValue(0);
    }
    // QProgressBar repaints by itself only when the bar moves visibly.
    void avancaProgresso() override
    {
        // With a known maximum the bar stops there, however many more steps are reported. In the
        // busy range 0 to 0 the value keeps rising, which Qt accepts in that mode.
        if (j_.PB->maximum() == 0 || j_.PB->value() < j_.PB->maximum()) j_.PB->setValue(j_.PB->value() + 1);
    }
    void Frame1(bool habilitado) override { j_.Frame1->setEnabled(habilitado); }
    void Limpar() override { j_.Limpar(); }

  private:
    // The window holds this object in tela_, so the reference stays valid for as long as the
    // object exists.
    GLB_GERA_ARQ& j_;
};

// tela_ receives *this before any control exists. That works because TelaJanela's constructor just
// keeps the reference; its other methods need the controls that montaTela creates.
GLB_GERA_ARQ::GLB_GERA_ARQ(QWidget* parent) : QWidget(parent), tela_(std::make_unique<TelaJanela>(*this))
{
    setObjectName("GLB_GERA_ARQ");
    setWindowTitle(QString::fromUtf8(fiscal::kTituloJanelaGeracao));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    // The branch dialog sits behind a replaceable function. The result of exec() is not looked at:
    // the caller gets a copy of what gFiliaisSelecionadas holds once the dialog has closed,
    // however it was closed.
    mostraFiliaisListas = [](QWidget* pai) {
        PRC_FILIAIS_LISTAS dialogo(pai);
        dialogo.exec();
        return gFiliaisSelecionadas;
    };
    montaTela();
    montaPaineis();
    // Key preview: every key typed in any control passes the window first (case mode 0).
    new FiltroTrataTecla(this, 0);
}

// Defined after TelaJanela, because a unique_ptr can destroy its object only where the type is
// complete, and that type is completed in this source file.
GLB_GERA_ARQ::~GLB_GERA_ARQ() = default;

// Creates the controls from top to bottom and connects their signals near the end. The order
// matters: the setChecked calls made while building would otherwise run handlers before the rest
// of the window, panels included, exists.
void GLB_GERA_ARQ::montaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    // Frame1 is the parent of the inputs built here, while LBL_STATUS and PB belong to the window
    // itself. When the driver disables Frame1 the inputs are locked and the status and progress
    // still look active.
    Frame1 = nomeia(new QFrame(this), "Frame1");
    raiz->addWidget(Frame1);
    auto* principal = new QVBoxLayout(Frame1);
    principal->setContentsMargins(6, 2, 6, 4);
    principal->setSpacing(4);

    lblVersion = nomeia(new QLabel(" Version ", Frame1), "lblVersion");
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    principal->addWidget(lblVersion);

    auto* corpo = new QHBoxLayout;
    principal->addLayout(corpo, 1);

    // Left: groups and branches.
    auto* esquerda = new QVBoxLayout;
    corpo->addLayout(esquerda, 1);
    esquerda->addWidget(new QLabel(QString::fromUtf8("Grupos econômicos"), Frame1));
    LST_GRP_ECON = nomeia(new QListWidget(Frame1), "LST_GRP_ECON");
    LST_GRP_ECON->setToolTip(QString::fromUtf8("Grupos econômicos cadastrados"));
    LST_GRP_ECON->setMaximumHeight(90);
    esquerda->addWidget(LST_GRP_ECON);
    esquerda->addWidget(new QLabel("Filiais", Frame1));
    LST_FILIAL = nomeia(new QListWidget(Frame1), "LST_FILIAL");
    esquerda->addWidget(LST_FILIAL, 1);
    auto* linhaFiliais = new QHBoxLayout;
    CHK_FILIAIS = caixa("CHK_FILIAIS", "Todas as Filiais", Frame1);
    btnFiltroSigla = nomeia(new QPushButton("Filtrar filiais", Frame1), "btnFiltroSigla");
    linhaFiliais->addWidget(CHK_FILIAIS);
    linhaFiliais->addStretch();
    linhaFiliais->addWidget(btnFiltroSigla);
    esquerda->addLayout(linhaFiliais);

    // Right: file type, bookkeeping, period, inventory month, options and panel buttons.
    auto* direita = new QVBoxLayout;
    corpo->addLayout(direita, 2);
    auto* fraTipo = nomeia(new QGroupBox("Tipo de Arquivo", Frame1), "fraTipoArquivo");
    auto* lt = new QHBoxLayout(fraTipo);
    OPT_SPED = nomeia(new QRadioButton("Sped Fiscal", fraTipo), "OPT_SPED");
    OPT_LIVRO = nomeia(
        new QRadioButton(QString::fromUtf8("Livro Eletrônico - Somente para o Distrito Federal"), fraTipo),
        "OPT_LIVRO");
    OPT_GIA = nomeia(new QRadioButton("GIA", fraTipo), "OPT_GIA");
    OPT_SPED->setChecked(true);
    lt->addWidget(OPT_SPED);
    lt->addWidget(OPT_LIVRO);
    lt->addWidget(OPT_GIA);
    direita->addWidget(fraTipo);
    fraEscrituracao =
        nomeia(new QGroupBox(QString::fromUtf8("Tipo de Escrituração"), Frame1), "fraEscrituracao");
    auto* le = new QVBoxLayout(fraEscrituracao);
    le->setSpacing(1);
    OPT_ORIGINAL = nomeia(new QRadioButton("Original", fraEscrituracao), "OPT_ORIGINAL");
    OPT_RETIF = nomeia(new QRadioButton("Retificadora", fraEscrituracao), "OPT_RETIF");
    OPT_ORIGINAL->setChecked(true);
    le->addWidget(OPT_ORIGINAL);
    le->addWidget(OPT_RETIF);

    auto* linhaDatas = new QHBoxLayout;
    direita->addLayout(linhaDatas);
    linhaDatas->addWidget(fraEscrituracao);
    fraPeriodo = nomeia(new QGroupBox(QString::fromUtf8("Período de Movimentação"), Frame1), "fraPeriodo");
    auto* lp = new QGridLayout(fraPeriodo);
    MSK_DT1 = nomeia(new CaixaMascara("##/##/####", fraPeriodo), "MSK_DT1");
    MSK_DT2 = nomeia(new CaixaMascara("##/##/####", fraPeriodo), "MSK_DT2");
    lp->addWidget(new QLabel("Data Inicial", fraPeriodo), 0, 0);
    lp->addWidget(new QLabel("Data Final", fraPeriodo), 0, 1);
    lp->addWidget(MSK_DT1, 1, 0);
    lp->addWidget(MSK_DT2, 1, 1);
    linhaDatas->addWidget(fraPeriodo, 2);
    Fra_Invent = nomeia(new QGroupBox(QString::fromUtf8("Data Inventário/GIA"), Frame1), "Fra_Invent");
    auto* li = new QVBoxLayout(Fra_Invent);
    Label8 = nomeia(new QLabel(QString::fromUtf8("Mês/Ano Ref."), Fra_Invent), "Label8");
    MSK_DT_INVENT = nomeia(new CaixaMascara("##/####", Fra_Invent), "MSK_DT_INVENT");
    li->addWidget(Label8);
    li->addWidget(MSK_DT_INVENT);
    linhaDatas->addWidget(Fra_Invent, 1);
    for (CaixaMascara* m : {MSK_DT1, MSK_DT2, MSK_DT_INVENT})
        m->setMinimumWidth(84);

    auto* opcoes = new QGridLayout;
    opcoes->setVerticalSpacing(1);
    direita->addLayout(opcoes);
    CHK_INVENT = caixa("CHK_INVENT", "Gerar inventário", Frame1);
    CHK_PIS_COFINS = caixa("CHK_PIS_COFINS", "Gerar Registro Pis Cofins (Registro C410)", Frame1);
    CHK_VALIDA_APURACAO =
        caixa("CHK_VALIDA_APURACAO", "Bloquer geração de arquivo caso apuração não esteja gravada", Frame1);
    CHK_VALIDA_APURACAO->setChecked(true);
    CHK_GERAR_ISS = caixa("CHK_GERAR_ISS", "Não Gerar Bloco ISS", Frame1);
    CHK_GERAR_ISS->setChecked(true);
    CHK_NAO_GERAR_CONTROLE_LOTE =
        caixa("CHK_NAO_GERAR_CONTROLE_LOTE", "Não Gerar Registro de controle de lote(C173)", Frame1);
    CHK_NAO_GERAR_CONTROLE_LOTE->setToolTip(
        QString::fromUtf8("Este  registro(C173) só é obrigatório para filiais distribuidoras"));
    CHK_REG_NOTA_CUPOM =
        caixa("CHK_REG_NOTA_CUPOM", "Zerar valor para nota fiscal oriunda de cupom (C190)", Frame1);
    CHK_BLOCO_K = caixa("CHK_BLOCO_K", "Gerar Bloco K  -  Simplificado", Frame1);
    CHK_NF_COMPL_DARE =
        caixa("CHK_NF_COMPL_DARE", "Gerar Informação complementar da Nota Fiscal - DARE (C112)", Frame1);
    CHK_SEM_MOV = caixa("CHK_SEM_MOV", "Gerar arquivo sem movimento", Frame1);
    CHK_REG_CANC_EXP = caixa("CHK_REG_CANC_EXP",
                             "Não gerar documentos cancelados quando Exportação - Registro C100", Frame1);
    CHK_INVENTARIO_TRIB =
        caixa("CHK_INVENTARIO_TRIB", "Gerar Inventario de Mudança de Tributação do ICMS", Frame1);
    CHK_INVENTARIO_TRIB->setToolTip(
        QString::fromUtf8("Mudança da forma de tributação do ICMS da mercadoria (MOT_INV=2 do H005)"));
    // Starts hidden and is left out of the loop below, so it takes no row in the options grid.
    CHK_INVENTARIO_TRIB->setVisible(false);
    int linha = 0;
    // The order of this list is the order on screen, one box per row across two columns:
    // CHK_INVENT in row 0 down to CHK_GERAR_ISS in row 9. Qt's default tab order follows creation
    // instead, so moving a box here does not move it for the keyboard.
    for (QCheckBox* c :
         {CHK_INVENT, CHK_BLOCO_K, CHK_SEM_MOV, CHK_PIS_COFINS, CHK_NAO_GERAR_CONTROLE_LOTE,
          CHK_REG_NOTA_CUPOM, CHK_NF_COMPL_DARE, CHK_REG_CANC_EXP, CHK_VALIDA_APURACAO, CHK_GERAR_ISS})
        opcoes->addWidget(c, linha++, 0, 1, 2);

    auto* botoes = new QGridLayout;
    direita->addLayout(botoes);
    CMD_BLOCO_1 = nomeia(new QPushButton(QString::fromUtf8("Outras Informações"), Frame1), "CMD_BLOCO_1");
    CMD_GIA = nomeia(new QPushButton(QString::fromUtf8("Geração da GIA"), Frame1), "CMD_GIA");
    CMD_FILIAIS_EXP = nomeia(new QPushButton(QString::fromUtf8("Filiais arquivos para exportação"), Frame1),
                             "CMD_FILIAIS_EXP");
    CMD_FILIAIS_0221 = nomeia(new QPushButton(QString::fromUtf8("Filiais que geram Registro 0221"), Frame1),
                              "CMD_FILIAIS_0221");
    // Both buttons stay hidden until CarregaDados finds their setting switched on for some branch
    // of the company.
    CMD_FILIAIS_EXP->setVisible(false);
    CMD_FILIAIS_0221->setVisible(false);
    botoes->addWidget(CMD_BLOCO_1, 0, 0);
    botoes->addWidget(CMD_GIA, 0, 1);
    botoes->addWidget(CMD_FILIAIS_EXP, 1, 0);
    botoes->addWidget(CMD_FILIAIS_0221, 1, 1);
    direita->addStretch();

    LBL_CPF_REG_C460 = nomeia(new QLabel("Filial Gera CPF no registro C460", Frame1), "LBL_CPF_REG_C460");
    LBL_CPF_REG_C460->setStyleSheet("color: #0000C0;");
    principal->addWidget(LBL_CPF_REG_C460);
    LBL_MAPA = nomeia(new QLabel(Frame1), "LBL_MAPA");
    LBL_MAPA_2 = nomeia(
        new QLabel(QString::fromUtf8("Corrija o(s) registro(s)  para que o arquivo seja gerado."), Frame1),
        "LBL_MAPA_2");
    LBL_MAPA_3 = nomeia(
        new QLabel(QString::fromUtf8("Veja Mapas resumos não gravados em: Ambrel Financeiro > Fechamento "
                                     "de Caixa > Mapa Resumo > Consulta por Período."),
                   Frame1),
        "LBL_MAPA_3");
    for (QLabel* l : {LBL_MAPA, LBL_MAPA_2, LBL_MAPA_3}) {
        l->setWordWrap(true);
        l->setStyleSheet("color: #C00000;");
        principal->addWidget(l);
    }

    auto* rodape = new QHBoxLayout;
    principal->addLayout(rodape);
    auto* fraCaminho =
        nomeia(new QGroupBox(QString::fromUtf8("Caminho para Criação do Arquivo"), Frame1), "fraCaminho");
    auto* lc = new QHBoxLayout(fraCaminho);
    LBL_CAMINHO = nomeia(new QLabel(fraCaminho), "LBL_CAMINHO");
    LBL_CAMINHO->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MostraTextoInteiro(LBL_CAMINHO); // a long path shows whole in its tool tip
    LBL_CAMINHO->setMinimumWidth(200);
    CMD_PROCURAR = nomeia(new QPushButton("...", fraCaminho), "CMD_PROCURAR");
    CMD_PROCURAR->setFixedWidth(32);
    lc->addWidget(LBL_CAMINHO, 1);
    lc->addWidget(CMD_PROCURAR);
    rodape->addWidget(fraCaminho, 1);
    CMD_GERA = nomeia(new QPushButton("&Gerar Arquivo", Frame1), "CMD_GERA");
    CMD_GERA->setMinimumHeight(40);
    rodape->addWidget(CMD_GERA);

    LBL_STATUS = nomeia(new QLabel(this), "LBL_STATUS");
    // A long status (a published file's warnings list with its path) wraps, and shows whole in its
    // tool tip where a path has no place to break.
    MostraTextoInteiro(LBL_STATUS);
    PB = nomeia(new QProgressBar(this), "PB");
    PB->setTextVisible(false);
    PB->setMaximumHeight(14);
    raiz->addWidget(LBL_STATUS);
    raiz->addWidget(PB);

    // Events.
    connect(LST_GRP_ECON, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The handler unticks other groups, and each of those changes fires itemChanged again; the
        // flag drops these nested signals. The changed item is made current first because
        // LST_GRP_ECON_Click works on the current row, which ticking a box need not move.
        if (emCliqueGrupo_) return;
        LST_GRP_ECON->setCurrentItem(item);
        LST_GRP_ECON_Click();
    });
    // Changing the file type fires toggled twice, once for the button going off and once for the
    // one going on. Testing `on` runs just the handler of the new choice.
    connect(OPT_SPED, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OPT_SPED_Click();
    });
    connect(OPT_LIVRO, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OPT_LIVRO_Click();
    });
    connect(OPT_GIA, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OPT_GIA_Click();
    });
    // toggled also fires when code changes the box, not just on a user's click, but not when
    // setChecked repeats the present state. Code that needs the handler in every case has to call
    // it directly, as Limpar does with Chk_Todos_Click.
    connect(CHK_INVENT, &QCheckBox::toggled, this, [this] { CHK_INVENT_Click(); });
    connect(CHK_INVENTARIO_TRIB, &QCheckBox::toggled, this, [this] { CHK_INVENTARIO_TRIB_Click(); });
    connect(CHK_FILIAIS, &QCheckBox::toggled, this, [this] { CHK_FILIAIS_Click(); });
    connect(btnFiltroSigla, &QPushButton::clicked, this, [this] { btnFiltroSigla_Click(); });
    connect(CMD_BLOCO_1, &QPushButton::clicked, this, [this] { CMD_BLOCO_1_Click(); });
    connect(CMD_GIA, &QPushButton::clicked, this, [this] { CMD_GIA_Click(); });
    connect(CMD_FILIAIS_EXP, &QPushButton::clicked, this, [this] { CMD_FILIAIS_EXP_Click(); });
    connect(CMD_FILIAIS_0221, &QPushButton::clicked, this, [this] { CMD_FILIAIS_0221_Click(); });
    connect(CMD_PROCURAR, &QPushButton::clicked, this, [this] { CMD_PROCURAR_Click(); });
    connect(CMD_GERA, &QPushButton::clicked, this, [this] { CMD_GERA_Click(); });
    for (CaixaMascara* m : {MSK_DT1, MSK_DT2, MSK_DT_INVENT})
        connect(m, &CaixaMascara::ganhouFoco, m, [m] { m->selectAll(); });
    connect(MSK_DT1, &CaixaMascara::perdeuFoco, this, [this] { MSK_DT1_LostFocus(); });
    connect(MSK_DT_INVENT, &CaixaMascara::perdeuFoco, this, [this] { MSK_DT_INVENT_LostFocus(); });

    // 10920 x 8205 twips at the designed 15 twips per pixel.
    for (QListWidget* l : {LST_GRP_ECON, LST_FILIAL})
        DefineEstiloCheck(l);
    // At 15 twips per pixel this is 10920 / 15 = 728 by 8205 / 15 = 547. The size is fixed, so a
    // control added to the layouts has to fit into the room already there.
    setFixedSize(Pixels(10920), Pixels(8205));
}

// Must be called after construction; the constructor does not do it. The steps that may fail are
// skipped one by one, so the window can still come up with defaults when the database cannot be
// reached.
void GLB_GERA_ARQ::Form_Load()
{
    move(0, 0);
    MostraAmpulheta();
    ignoraErro([&] {
        Versao v = VersaoPrograma();
        lblVersion->setText(QString::fromStdString(" Version " + std::to_string(v.maior) + "." +
                                                   std::to_string(v.menor) + "." +
                                                   std::to_string(v.revisao)));
    });
    // Set ahead of CarregaDados, whose queries use the company and user codes.
    gCodEmpresa = 1;
    gCodFilial = 1;
    gCodUsuario = 1;
    LBL_CAMINHO->setText(QString::fromStdString(TextoCaminho("C:\\SPED_FISCAL\\")));
    ignoraErro([&] {
        std::error_code ec;
        // With the error_code form a folder that cannot be created raises nothing, and one that
        // already exists is no error. ignoraErro is still needed for a mapping that throws.
        std::filesystem::create_directories(MapeiaCaminhoWindows("C:\\SPED_FISCAL\\"), ec);
    });
    ignoraErro([&] { AbreConexao(gConexao); });
    CarregaDados();
    // Cancelled at start-up, the window would stay without groups, branches and dates.
    if (InicioSemConexao()) defineAguardaBanco(true);
    MostraCursorNormal();
}

// Runs at start-up and again from CarregaAposInicio when the connection came late, so its steps
// have to bear repetition. The order counts: the branches depend on the ticked group, and Limpar
// comes last to set the defaults over the loaded lists. A step that fails does not hold back the
// next ones.
void GLB_GERA_ARQ::CarregaDados()
{
    ignoraErro([&] { RegistraForm(this, "", false); });
    // The endsWith test keeps a second load from adding the demo caption twice.
    if (BancoDemoAberto() && !windowTitle().endsWith(QString::fromUtf8(kCaptionDemo)))
        setWindowTitle(windowTitle() + QString::fromUtf8(kCaptionDemo));
    ignoraErro([&] {
        // Filling the list and ticking its first group would fire itemChanged and load the
        // branches through LST_GRP_ECON_Click. The blocker holds that back until the end of this
        // step; the branches are loaded below.
        QSignalBlocker b(LST_GRP_ECON);
        CarregaGruposEconomicos(LST_GRP_ECON, gCodUsuario, false, "", false);
        if (LST_GRP_ECON->count() > 0) LST_GRP_ECON->item(0)->setCheckState(Qt::Checked);
    });
    Pform_Filiais->hide();
    CMD_FILIAIS_EXP->hide();
    ignoraErro([&] {
        std::string grupo = MontaListaSelecionados(LST_GRP_ECON, true);
        FiltrosFiliais filtros;
        // With no group ticked the filter gets 0. stol reads the leading number, and a text that
        // does not start with one throws, which skips this step before CarregaFiliais is reached.
        filtros.grupo = static_cast<int16_t>(grupo.empty() ? 0 : std::stol(grupo));
        filtros.selecionaTodos = true;
        CarregaFiliais(LST_FILIAL, filtros);
    });
    ignoraErro([&] {
        g_.mGeraExportacao = static_cast<int16_t>(checkLoadSetting("GERAR_SPED_FISCAL_EXPORTACAO"));
        // The setting is kept in g_ as 1 or 0, and 1 also loads the panel's lists and shows the
        // button.
        if (g_.mGeraExportacao == 1) {
            CarregaFiliaisConfig(0);
            CMD_FILIAIS_EXP->show();
        }
    });
    ignoraErro([&] {
        g_.mGeraReg0221 = static_cast<int16_t>(checkLoadSetting("GERA_REGISTRO_0221_SPED_FISCAL"));
        if (g_.mGeraReg0221 == 1) {
            CarregaFiliaisConfig(1);
            CMD_FILIAIS_0221->show();
        } else {
            CMD_FILIAIS_0221->hide();
        }
    });
    Limpar();
}

void GLB_GERA_ARQ::defineAguardaBanco(bool aguarda)
{
    // Leaving early when nothing changes keeps the flag and the installed filter in step: the
    // filter is on the application exactly while aguardaBanco_ is true.
    if (aguarda == aguardaBanco_) return;
    aguardaBanco_ = aguarda;
    // The application's filter sees a click or key on any control of the window before the control.
    if (aguarda)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void GLB_GERA_ARQ::CarregaAposInicio()
{
    defineAguardaBanco(false); // the error dialog below runs its own events
    bool aberta = false;
    // Both the call's result and the state of the connection must be good. An exception leaves
    // aberta false, so it counts as one more refusal.
    ignoraErro([&] { aberta = AbreConexao(gConexao) && gConexao.aberta(); });
    if (!aberta) {
        defineAguardaBanco(true); // cancelled again: the next action asks again
        return;
    }
    MostraAmpulheta();
    // Loads everything as at start-up, Limpar included, so the options return to their defaults.
    CarregaDados();
    MostraCursorNormal();
}

bool GLB_GERA_ARQ::eventFilter(QObject* alvo, QEvent* evento)
{
    // Just presses start a new attempt; painting, moves and releases go on as usual. The cast
    // gives null for a target that is not a widget, and isAncestorOf is false for a widget in
    // another window, so the connection dialog gets its own clicks and keys.
    if (aguardaBanco_ && (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::KeyPress)) {
        auto* w = qobject_cast<QWidget*>(alvo);
        if (w && (w == this || isAncestorOf(w))) {
            // The click or key was meant for an empty window: it is spent on filling it, and the user
            // acts again on what the window now shows.
            CarregaAposInicio();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

// 1 when a branch of the current company holds the key with the value "1", else 0. The value column
// is text, so it is compared with the text '1'.
int GLB_GERA_ARQ::checkLoadSetting(const char* chave)
{
    // CD_EMP is fetched merely as a sign that a matching row exists; its value is not used.
    db::Valor v = BuscaValorCampo("PRC_FILIAL_CONFIG", "CD_EMP",
                                  "CD_EMP = " + std::to_string(gCodEmpresa) +
                                      " AND CD_CHAVE = " + TextoSql(chave) + " AND VALOR = '1' ");
    return v.nulo() ? 0 : 1;
}

// Puts the window back to its defaults: current month, standard folder, no messages, panels
// closed. It ends the loading and is also reached by the driver through TelaJanela, so what is
// reset here is lost at both moments.
void GLB_GERA_ARQ::Limpar()
{
    PB->setMinimum(0);
    g_.mQtdColunasEsperadas = 158;
    CHK_GERAR_ISS->setEnabled(false);
    CHK_GERAR_ISS->setChecked(false);
    // A folder picked earlier is replaced by the standard one.
    LBL_CAMINHO->setText(QString::fromStdString(TextoCaminho("C:\\SPED_FISCAL\\")));
    LBL_STATUS->clear();
    PB->setMinimum(0);
    PB->setValue(PB->minimum());
    PFormInventario->hide();
    ignoraErro([&] {
        // The month comes from the server's clock, not from this computer's. In March 2024 both
        // dates start from the text "03/2024"; each call gets its own string, so whatever the
        // first does to its argument cannot reach the second.
        DataHora hoje = gRelogioServidor();
        std::string mes = hoje.formata("mm/yyyy");
        std::string primeiro = mes;
        MSK_DT1->defineText(RetornaPrimeiroDiaMes(primeiro));
        MSK_DT2->defineText(RetornaUltimaDataMes(mes));
    });
    // Has to follow the dates, because the layout version is worked out from the text of MSK_DT2.
    ignoraErro([&] { DefineVersaoLeiaute(); });
    ignoraErro([&] {
        CarregaLista(LST_TP_RELA, "EST_ARV_MERC_LINHA", "DS_ARV_MERC_LINHA", "CD_ARV_MERC_LINHA", "",
                     "DS_ARV_MERC_LINHA", true);
    });
    {
        // setChecked signals only on a change, so relying on it would skip the handler when the
        // box is already ticked. Blocking the signal and calling Chk_Todos_Click below runs it
        // exactly once in both cases.
        QSignalBlocker b(Chk_Todos);
        Chk_Todos->setChecked(true);
    }
    Chk_Todos_Click();
    Fra_Invent->setEnabled(false);
    Label8->setEnabled(false);
    LBL_MAPA->hide();
    LBL_MAPA_2->hide();
    LBL_MAPA_3->hide();
    PForm->hide();
    LBL_CPF_REG_C460->hide();
    // Called directly, since OPT_SPED may be ticked already and would then send no signal. It runs
    // after the resets above, so what it sets prevails over them, while CMD_GIA is disabled after
    // it in any case.
    ignoraErro([&] { OPT_SPED_Click(); });
    CMD_GIA->setEnabled(false);
    LimparGia();
}

void GLB_GERA_ARQ::Fechar()
{
    // close() passes through closeEvent, so this way out unloads the main window too.
    close();
}

void GLB_GERA_ARQ::closeEvent(QCloseEvent* e)
{
    // The hidden main window goes with this one; with no window left the program ends.
    DescarregaMdiMenu();
    // The close is accepted without conditions. For a window opened by mostraGeraArqModal it also
    // leads to deletion, which ends the event loop waiting there.
    e->accept();
}

// Makes the tick boxes act as a single choice: the current row keeps its state, the others are
// unticked, and the branch list is loaded again for the group that remains.
void GLB_GERA_ARQ::LST_GRP_ECON_Click()
{
    if (emCliqueGrupo_) return;
    emCliqueGrupo_ = true;
    // The destructor clears the flag on every way out, the early return and an exception included.
    // A flag left set would make the list ignore all later ticks.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{emCliqueGrupo_};

    DesmarcaOutrosItens(LST_GRP_ECON, LST_GRP_ECON->currentRow());
    std::string grupo = MontaListaSelecionados(LST_GRP_ECON, true);
    // Unticking the chosen group leaves none, so no branches are offered.
    if (grupo.empty()) {
        LST_FILIAL->clear();
        return;
    }
    // The electronic book is meant for the Federal District alone, so its branch list is limited
    // to DF.
    std::string extra = OPT_LIVRO->isChecked() ? " UF = 'DF' " : "";
    long codigo = std::stol(grupo);
    CarregaFiliaisGrupo(LST_FILIAL, codigo, true, extra);
    // The branches were just loaded ticked, and the "all" box is made to agree. Its handler runs
    // here only if the box was unticked before.
    CHK_FILIAIS->setChecked(true);
    g_.mCodGrupoEconomico = static_cast<int16_t>(codigo);
    if (QListWidgetItem* atual = LST_GRP_ECON->currentItem()) {
        // Blanks go as well as special characters: "Grupo Sul 2" becomes "GrupoSul2".
        std::string nome = RemoveCaracteresEspeciais(atual->text().toStdString());
        std::erase(nome, ' ');
        g_.mNomeGrupoEconomico = nome;
    }
}

void GLB_GERA_ARQ::CarregaFiliaisGrupo(QListWidget* lista, long grupo, bool seleciona,
                                       const std::string& extra)
{
    lista->clear();
    std::string condicao = "PRC_FILIAL.CD_EMP = " + std::to_string(gCodEmpresa) +
                           " AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = " + std::to_string(grupo) +
                           " AND PRC_FILIAL.STS_FILIAL = 0";
    // extra goes into the SQL as it stands, so it must be a complete condition without a leading
    // AND, and a column it names without a table, such as UF, must come from one of the tables
    // joined below.
    if (!extra.empty()) condicao += " AND " + extra;
    CarregaLista(lista,
                 "GLB_USU_PRC_GRP_ECON INNER JOIN PRC_GRP_ECON_PRC_FILIAL ON "
                 "GLB_USU_PRC_GRP_ECON.CD_GRP_ECON = PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON "
                 "INNER JOIN PRC_FILIAL ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP "
                 "AND PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL "
                 "INNER JOIN GLB_CID ON PRC_FILIAL.CD_CID = GLB_CID.CD_CID",
                 "ISNULL (PRC_FILIAL.NM_FILIAL_LISTA, PRC_FILIAL.NM_FANT) NM_FANT",
                 "PRC_FILIAL.CD_FILIAL AS CD_FILIAL", condicao, "", seleciona);
    if (lista->count() > 0) lista->setCurrentRow(0);
}

// The two display lists of the branches panel: branches whose value of the key is anything but "0"
// (generating) and the others. Run directly on the connection; a failure leaves the lists as far as
// they were filled and is shown, and the window goes on.
void GLB_GERA_ARQ::CarregaFiliaisConfig(int tipo)
{
    // Both kinds share these two lists, which are emptied on each call, so they show the kind
    // loaded last.
    LST_FILIAL_EXP->clear();
    LST_FILIAL_ENTREGA->clear();
    const char* chave = tipo == 0 ? "GERAR_SPED_FISCAL_EXPORTACAO" : "GERA_REGISTRO_0221_SPED_FISCAL";
    const std::string nome = "ISNULL (PRC_FILIAL.NM_FILIAL_LISTA, PRC_FILIAL.NM_FANT) NM_FANT";
    const std::string empresa = "PRC_FILIAL.CD_EMP = " + std::to_string(gCodEmpresa);
    // The WHERE on CD_CHAVE drops branches without a row for the key, in spite of the LEFT JOIN.
    // The second SELECT brings those back with the value '0', so each active branch of the company
    // appears with its stored value or with 0.
    gUltimoSql =
        "SELECT DISTINCT " + nome +
        ", PRC_FILIAL.CD_FILIAL, PRC_FILIAL.ORDEM_LST_FILIAL, PRC_FILIAL_CONFIG.VALOR"
        " FROM PRC_FILIAL LEFT JOIN PRC_FILIAL_CONFIG ON PRC_FILIAL.CD_EMP = PRC_FILIAL_CONFIG.CD_EMP"
        " AND PRC_FILIAL.CD_FILIAL = PRC_FILIAL_CONFIG.CD_FILIAL"
        " WHERE " +
        empresa + " AND PRC_FILIAL.STS_FILIAL = 0 AND PRC_FILIAL_CONFIG.CD_CHAVE = " + TextoSql(chave) +
        " Union SELECT DISTINCT " + nome +
        ", PRC_FILIAL.CD_FILIAL, PRC_FILIAL.ORDEM_LST_FILIAL, '0' AS VALOR FROM PRC_FILIAL"
        " WHERE " +
        empresa +
        " AND PRC_FILIAL.STS_FILIAL = 0 AND NOT EXISTS (SELECT 1 FROM PRC_FILIAL_CONFIG C"
        " WHERE C.CD_EMP = PRC_FILIAL.CD_EMP AND C.CD_FILIAL = PRC_FILIAL.CD_FILIAL AND C.CD_CHAVE = " +
        TextoSql(chave) + ") ORDER BY ORDEM_LST_FILIAL";
    try {
        db::Recordset rs = gConexao.consulta(gUltimoSql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QString texto = QString::fromStdString(rs["NM_FANT"].textoOu(""));
            // A null value reads as "" and so counts as generating: "1" and "" go to
            // LST_FILIAL_EXP, while "0", stored or supplied by the second SELECT, goes to
            // LST_FILIAL_ENTREGA.
            std::string valor = rs["VALOR"].textoOu("");
            (valor == "0" ? LST_FILIAL_ENTREGA : LST_FILIAL_EXP)->addItem(texto);
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        CaixaMensagem c;
        c.titulo = "Filiais";
        c.texto = e.what();
        c.icone = Icone::Exclamacao;
        UI().mostraCaixa(c);
    }
}

void GLB_GERA_ARQ::DefineVersaoLeiaute()
{
    // The standard caption is set first, so the label still has a valid text if the next call
    // throws and Limpar skips the error. The length is passed along with the pointer, so the text
    // needs no closing zero.
    LBL_REG_1600_1601->setText(
        QString::fromUtf8(fiscal::kLegendaCartao.data(), fiscal::kLegendaCartao.size()));
    std::string legenda = fiscal::DefineVersaoLeiaute(g_, MSK_DT2->Text());
    LBL_REG_1600_1601->setText(QString::fromStdString(legenda));
}

namespace {

// The launcher's "Movimento fiscal", installed wherever this window is part of the program: the
// window runs its whole start-up, wired to the generation as the program's own, modal over the
// launcher.
void mostraGeraArqModal(QWidget* pai)
{
    auto* janela = new GLB_GERA_ARQ(pai);
    janela->setWindowFlags(janela->windowFlags() | Qt::Window);
    // Closing deletes the window, so nothing here may use janela after the loop below has ended.
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setWindowModality(Qt::ApplicationModal);
    // The generation is wired before the window is shown, so the button has its handler from the
    // first click.
    LigaGeracao(*janela);
    // This local loop makes the function wait as a modal dialog would, although the window is a
    // plain QWidget without exec(). It ends on destroyed rather than on hiding, so control returns
    // to the launcher once the window is really gone.
    QEventLoop espera;
    QObject::connect(janela, &QObject::destroyed, &espera, &QEventLoop::quit);
    janela->Form_Load();
    janela->show();
    espera.exec();
}

// The constant exists for its initializer, which runs while the program's static objects are set
// up and hands the launcher its function. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool movimentoFiscalInstalado = [] {
    AberturaMovimentoFiscal() = mostraGeraArqModal;
    return true;
}();

} // namespace

} // namespace ambrel
