// The cube window: its construction from a report's descriptors, the grid's events and the
// formula line and toolbar.
#include "reports/cube/cuboapresentacao.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/data_sql.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "platform/cubo/cubo_exporta.h"
#include "reports/cube/cuboformula.h"

namespace ambrel {

namespace {

// Decodes the literals as UTF-8, the encoding in which accented captions such as "Visualização"
// reach the widgets. Plain ASCII texts are passed directly in places because both routes give the
// same characters.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Builds the widgets by hand, in dependency order: the toolbars exist before their
// montaGridToolBar and montaChartToolBar calls fill them, and Form_Load comes last because it
// hides panels and places a chart that must already exist. What is added to `layout` is sized by
// Qt; the charts and the two floating panels are plain children of the window and keep the
// geometry given to them in code.
CUBOAPRESENTACAO::CUBOAPRESENTACAO(QWidget* parent) : QWidget(parent)
{
    setObjectName(kNome);
    setWindowTitle(u("Visualização de relatórios dinâmicos"));
    resize(1000, 660); // within a 1366 x 768 display
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The cool bar: the grid's and the chart's toolbars, the report's description and the layout.
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName("CoolBar1");
    CoolBar1->setMinimumHeight(22);
    auto* cool = new QVBoxLayout(CoolBar1);
    cool->setContentsMargins(2, 2, 2, 2);
    cool->setSpacing(1);
    GridToolBar = new QToolBar(CoolBar1);
    GridToolBar->setObjectName("GridToolBar");
    montaGridToolBar();
    cool->addWidget(GridToolBar);
    auto* banda2 = new QHBoxLayout;
    ChartToolBar = new QToolBar(CoolBar1);
    ChartToolBar->setObjectName("ChartToolBar");
    montaChartToolBar();
    banda2->addWidget(ChartToolBar);
    banda2->addWidget(new QLabel(u("Descrição relatório:"), CoolBar1));
    TxtDsRelatorio = new QLineEdit(CoolBar1);
    TxtDsRelatorio->setObjectName("TxtDsRelatorio");
    TxtDsRelatorio->setToolTip(u("Descrição relatório"));
    TxtDsRelatorio->setMinimumWidth(300);
    banda2->addWidget(TxtDsRelatorio);
    banda2->addStretch(1);
    LBL_CENARIO = new QLabel(CoolBar1);
    LBL_CENARIO->setObjectName("LBL_CENARIO");
    QFont negrito = LBL_CENARIO->font();
    negrito.setPointSizeF(13.5);
    negrito.setBold(true);
    LBL_CENARIO->setFont(negrito);
    banda2->addWidget(LBL_CENARIO);
    cool->addLayout(banda2);
    layout->addWidget(CoolBar1);

    // The formula toolbar and the formula line.
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    auto* f1 = new QHBoxLayout(Frame1);
    f1->setContentsMargins(2, 0, 2, 0);
    Toolbar1 = new QToolBar(Frame1);
    Toolbar1->setObjectName("Toolbar1");
    tbNew = Toolbar1->addAction(u("+"));
    tbNew->setObjectName("tbNew");
    tbNew->setToolTip("Create new fact");
    tbDelete = Toolbar1->addAction(u("−"));
    tbDelete->setObjectName("tbDelete");
    tbDelete->setToolTip("Delete fact");
    connect(tbNew, &QAction::triggered, this, [this] { Toolbar1_ButtonClick("tbNew"); });
    connect(tbDelete, &QAction::triggered, this, [this] { Toolbar1_ButtonClick("tbDelete"); });
    f1->addWidget(Toolbar1);
    FormulaText = new QLineEdit("FormulaText", Frame1);
    FormulaText->setObjectName("FormulaText");
    // Return and Enter are caught in eventFilter, so an expression is sent to the cube when the
    // user confirms it and not at each character typed.
    FormulaText->installEventFilter(this);
    f1->addWidget(FormulaText, 1);
    layout->addWidget(Frame1);

    ContourCubeX1 = new cubo::CuboVisao(this);
    ContourCubeX1->setObjectName("ContourCubeX1");
    // The stretch of 1 gives the grid the height left over by the cool bar, the formula line and
    // the information strip, none of which was given a stretch.
    layout->addWidget(ContourCubeX1, 1);
    connect(ContourCubeX1, &cubo::CuboVisao::botaoMouse, this, [this](int b) { ContourCubeX1_MouseDown(b); });
    connect(ContourCubeX1, &cubo::CuboVisao::detalhamento, this,
            [this](const cubo::CursorCelula& k) { ContourCubeX1_DrillDown(k); });
    connect(ContourCubeX1, &cubo::CuboVisao::fatoAtualMudou, this,
            [this](const cubo::CursorCelula& k) { ContourCubeX1_FactChanged(k); });

    infoBox = new QTextEdit(this);
    infoBox->setObjectName("infoBox");
    infoBox->setReadOnly(true);
    infoBox->setFrameShape(QFrame::NoFrame);
    infoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoBox->setFixedHeight(40);
    QPalette p = infoBox->palette();
    // The strip takes the tooltip background from the current palette instead of a fixed colour,
    // so it follows the system's theme.
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    infoBox->setPalette(p);
    layout->addWidget(infoBox);

    // The charts lie over the grid; the panels float in front of it.
    Chart1 = new Grafico(this);
    Chart1->setObjectName("Chart1");
    Chart1->hide();
    Chart2 = new Grafico(this);
    Chart2->setObjectName("Chart2");
    Chart2->hide();
    // Both charts report their keys to the same handler, which receives the key and not the chart
    // it came from.
    for (Grafico* g : {Chart1, Chart2})
        connect(g, &Grafico::tecla, this, [this](int t) { Chart1_KeyDown(t); });

    FRM_CENARIOS = new QFrame(this);
    FRM_CENARIOS->setObjectName("FRM_CENARIOS");
    FRM_CENARIOS->setFrameShape(QFrame::Panel);
    // A child widget paints no background of its own by default. Since this panel floats over the
    // grid, the grid would show through it without this.
    FRM_CENARIOS->setAutoFillBackground(true);
    auto* fc = new QVBoxLayout(FRM_CENARIOS);
    auto* fcTopo = new QHBoxLayout;
    fcTopo->addWidget(new QLabel(u("Relação de cenários"), FRM_CENARIOS), 1);
    auto* fechaCenarios = new QPushButton("X", FRM_CENARIOS);
    fechaCenarios->setObjectName("CMD_FECHA_PFORM");
    connect(fechaCenarios, &QPushButton::clicked, this, [this] { CMD_FECHA_PFORM_Click(); });
    fcTopo->addWidget(fechaCenarios);
    fc->addLayout(fcTopo);
    Grid_Cenarios = new QTableWidget(FRM_CENARIOS);
    Grid_Cenarios->setObjectName("Grid_Cenarios");
    Grid_Cenarios->horizontalHeader()->hide();
    Grid_Cenarios->verticalHeader()->hide();
    Grid_Cenarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Cenarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Cenarios->setColumnCount(3);
    // The products are integers: 87 * 18 / 10 gives 156 and 56 * 18 / 10 gives 100. With the 128
    // of the third column that makes 384 pixels, which fits the panel's width of 470.
    Grid_Cenarios->setColumnWidth(0, 87 * 18 / 10);
    Grid_Cenarios->setColumnWidth(1, 56 * 18 / 10);
    Grid_Cenarios->setColumnWidth(2, 32 * 4);
    // The filter goes on the viewport because a Qt item view receives its mouse events there, not
    // on the table itself. It also means the event's position can be given to rowAt unchanged.
    Grid_Cenarios->viewport()->installEventFilter(this);
    connect(Grid_Cenarios, &QTableWidget::cellDoubleClicked, this, [this] { Grid_Cenarios_DblClick(); });
    fc->addWidget(Grid_Cenarios, 1);
    auto* dica = new QLabel(
        u("Para exclusão do cenário, selecione  o  desejado  e    click com o botão direito do mouse"),
        FRM_CENARIOS);
    dica->setWordWrap(true);
    fc->addWidget(dica);
    FRM_CENARIOS->setGeometry(40, 80, 470, 320);

    FRM_FILTRO = new QFrame(this);
    FRM_FILTRO->setObjectName("FRM_FILTRO");
    FRM_FILTRO->setFrameShape(QFrame::Panel);
    FRM_FILTRO->setAutoFillBackground(true);
    auto* ff = new QHBoxLayout(FRM_FILTRO);
    auto* tituloFiltro = new QLabel("Filtros", FRM_FILTRO);
    tituloFiltro->setObjectName("LBL_FILTRO");
    ff->addWidget(tituloFiltro);
    CBO_FILTROS = new QComboBox(FRM_FILTRO);
    CBO_FILTROS->setObjectName("CBO_FILTROS");
    CBO_FILTROS->addItems({"=", ">", "<"});
    ff->addWidget(CBO_FILTROS);
    TXT_VALOR_FILTRO = new QLineEdit(FRM_FILTRO);
    TXT_VALOR_FILTRO->setObjectName("TXT_VALOR_FILTRO");
    ff->addWidget(TXT_VALOR_FILTRO);
    auto* aplica = new QPushButton("Aplicar Filtro", FRM_FILTRO);
    aplica->setObjectName("CMD_APLICA_FILTRO");
    ff->addWidget(aplica);
    auto* fechaFiltro = new QPushButton("X", FRM_FILTRO);
    fechaFiltro->setObjectName("CMD_FECHA_FILTRO");
    // Closing this panel is a plain hide. The scenario panel needs a handler of its own, since
    // opening that one disables other widgets that must be enabled again.
    connect(fechaFiltro, &QPushButton::clicked, FRM_FILTRO, &QWidget::hide);
    ff->addWidget(fechaFiltro);
    FRM_FILTRO->setGeometry(40, 80, 460, 50);

    Form_Load();
}

// Turns the table below into actions, in order, and records each in botoesGrade, where Botao later
// finds it by its key. A new button therefore needs a row here and a branch for the same key in
// GridToolBar_ButtonClick.
void CUBOAPRESENTACAO::montaGridToolBar()
{
    // index, key, caption shown, tooltip, check button, pressed, enabled
    struct Botao {
        // Inside this function the struct's name hides the member function Botao. A null `chave`
        // marks a separator, for which the texts and the two check flags are not read;
        // `habilitado` is still applied to it.
        const char* chave;
        const char* texto;
        const char* dica;
        bool check, pressionado, habilitado;
    };
    static const Botao botoes[] = {
        {"tbSwap", "⇄", "Alternar visualização entre colunas e linhas", true, false, true},
        {"tbCollapse", "−", "Fechar \"nó\" de linhas e colunas", false, false, true},
        {"tbExpand", "+", "Abrir \"nó\" de linhas e colunas", false, false, true},
        {"tbPercentRows", "%", "Visualizar percentuais de participação no total das colunas", true, false,
         true},
        {nullptr, nullptr, nullptr, false, false, true},
        {"tbSortRows", "↕L", "Ordenação de linhas", true, false, true},
        {"tbSortCols", "↔C", "Ordenação de colunas", true, false, true},
        {"tbScale", "1x1", "", false, false, true},
        {nullptr, nullptr, nullptr, false, false, true},
        {"tbHTML", "HTML", "Exportar para HTML", false, false, true},
        {"tbExcel", "XLS", "Exportar para Excel", false, false, true},
        {"tbCSV", "CSV", "Exportar para CSV", false, false, true},
        {"tbPDF", "PDF", "Exportar para PDF", false, false, true},
        {nullptr, nullptr, nullptr, false, false, true},
        {"tbPrint", "Imprimir", "Impressão", false, false, true},
        {"tbHFilter", "F", "", true, true, false},
        {"tbFilterClk", "FC", "", true, false, false},
        {"tbWrap", "¶", "Truncar palavras", true, true, true},
        {"tbTreeMode", "Árvore", "Visualização em árvore", true, false, true},
        {"cmd_salva", "Salvar", "Salvar cubo", false, false, true},
        {"cmd_abre", "Abrir", "Abrir cubo salvo", false, false, true},
        {nullptr, nullptr, nullptr, false, false, true},
        {"cmd_salva_cenario", "Salvar cenário", "Salvar Cenário", false, false, true},
        {"cmd_abre_cenario", "Cenários", "", false, false, false},
    };
    // Positions count from 1 and separators take one too: tbSwap is 1, the first separator 5,
    // tbSortRows 6 and cmd_abre_cenario 24. Slot 0 is not filled, so botoesGrade needs one element
    // more than the table has rows, and a row inserted in the middle shifts the positions after
    // it.
    int i = 1;
    for (const Botao& b : botoes) {
        QAction* a = nullptr;
        if (!b.chave) {
            a = GridToolBar->addSeparator();
        } else if (std::string(b.chave) == "tbScale") {
            // A drop-down whose entries do nothing.
            auto* escala = new QToolButton(GridToolBar);
            escala->setText(b.texto);
            escala->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(escala);
            for (const char* e : {"Scale 1x1", "Scale 1x10", "Scale 1x100", "Scale 1x1'000"})
                menu->addAction(e);
            escala->setMenu(menu);
            // addWidget returns the action that stands for the drop-down in the toolbar. Naming
            // and enabling that action below keeps this entry like the others for Botao, although
            // no click handler is connected to it.
            a = GridToolBar->addWidget(escala);
        } else {
            a = GridToolBar->addAction(u(b.texto));
            a->setToolTip(u(b.dica));
            a->setCheckable(b.check);
            a->setChecked(b.pressionado);
            const std::string chave = b.chave;
            // `triggered` is emitted when the user activates the action, not when setChecked is
            // called, so code may change a button's pressed state without running its command. The
            // key is captured as a copy and stays valid for the life of the connection.
            connect(a, &QAction::triggered, this, [this, chave] { GridToolBar_ButtonClick(chave); });
        }
        if (b.chave) a->setObjectName(b.chave);
        a->setEnabled(b.habilitado);
        botoesGrade[static_cast<size_t>(i++)] = a;
    }
}

// Finds an action by the object name that montaGridToolBar gave it. Empty slots, such as position
// 0, are skipped, and an unknown key gives null, which the caller must test.
QAction* CUBOAPRESENTACAO::Botao(const std::string& chave) const
{
    for (QAction* a : botoesGrade)
        if (a && a->objectName().toStdString() == chave) return a;
    return nullptr;
}

// Sends an exception to the system's error dialog. An ErroSistema goes as it is, keeping its own
// number and description; another exception is first wrapped as a database error carrying its
// what() text. `conexao` is there because the call needs an argument, and its value is not used
// afterwards.
void CUBOAPRESENTACAO::trataErro(const std::exception& e)
{
    bool conexao = false;
    if (auto* s = dynamic_cast<const ErroSistema*>(&e))
        TrataErro(*s, true, false, false, conexao, false, kNome);
    else
        TrataErro(ErroSistema(kErroBancoDados, e.what(), kNome), true, false, false, conexao, false, kNome);
}

// Sets the window's starting state once the constructor has made the widgets. An error is shown
// and not raised, so the constructor still completes, except for ProgramaEncerrado: its handler
// comes before the general one so that it is passed on instead of being shown as an error.
void CUBOAPRESENTACAO::Form_Load()
{
    try {
        gGraficoAtual = 1;
        ListaCenarios();
        FRM_CENARIOS->hide();
        FRM_FILTRO->hide();
        LBL_CENARIO->setText(u("Cenário: PADRÃO"));
        TxtDsRelatorio->setText("");
        gGrafico = Chart1;
        Band = true;
        // The chart's set-up: the load option off, the plot's two switches on and its code 1.
        gGrafico->opcaoCarga = false;
        gGrafico->plotA = gGrafico->plotB = true;
        gGrafico->plotCodigo = 1;
        EscondeGrafico();
        Chart1->setGeometry(ContourCubeX1->geometry());
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        trataErro(e);
    }
}

void CUBOAPRESENTACAO::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The grid, the strip under it and the cool bar follow the window through the layout.
    ContourCubeX1->dimensiona(1);
    // Chart1 belongs to no layout, so it is put over the grid again at every resize. The placement
    // made in Form_Load happens while the window is still being built and would not follow later
    // changes.
    Chart1->setGeometry(ContourCubeX1->geometry());
}

// Loads the cube from a recordset, a saved file or a scenario. The lambda runs only when neither a
// file nor a scenario is named, so a null RsResult is acceptable with those and raises error 91
// otherwise. That error is raised inside carrega and so reaches the user through its handler.
void CUBOAPRESENTACAO::CarregaApresentacao(const std::string& NomeFrmChamou, const db::Recordset* RsResult,
                                           const std::string& DsCaption, const std::string& DsHeader,
                                           const std::string& Arquivo, const std::string& Cenario)
{
    carrega(
        NomeFrmChamou,
        [RsResult](cubo::Cubo& dados) {
            if (!RsResult) throw ErroSistema(91, "Object variable or With block variable not set", kNome);
            dados.abre(*RsResult, true);
        },
        DsCaption, DsHeader, Arquivo, Cenario);
}

void CUBOAPRESENTACAO::CarregaApresentacao(const std::string& NomeFrmChamou, cubo::ColunasCubo&& Linhas,
                                           const std::string& DsCaption, const std::string& DsHeader)
{
    // The two empty strings lead carrega to the branch that builds the descriptors and calls the
    // lambda. Capturing `Linhas` by reference is enough because carrega calls it before returning.
    // The columns are moved when the cube opens them; if the load fails before that point they are
    // still the caller's.
    carrega(
        NomeFrmChamou, [&Linhas](cubo::Cubo& dados) { dados.abre(std::move(Linhas), true); }, DsCaption,
        DsHeader, "", "");
}

// The common path of both loads. The caller fills gCamposCubo first; the data then come from the
// file, else from the scenario, else from `abre`, and the title, the header and the list of
// layouts follow. Failures end in the error dialog and the function returns normally, so a return
// does not tell the caller that the cube was loaded.
void CUBOAPRESENTACAO::carrega(const std::string& NomeFrmChamou, const std::function<void(cubo::Cubo&)>& abre,
                               const std::string& DsCaption, const std::string& DsHeader,
                               const std::string& Arquivo, const std::string& Cenario)
{
    try {
        mNomeFrmChamou = NomeFrmChamou;
        mCenarioAtual = Cenario;
        mCampos = gCamposCubo;
        // A load without a scenario remembers its descriptors in mCamposOriginais. A later load
        // with one takes them from there, because gCamposCubo is emptied by each load and would
        // usually have nothing to offer. Example: a report opened with five descriptors and then
        // reopened under a scenario works again with those five.
        if (Cenario.empty())
            mCamposOriginais = gCamposCubo;
        else
            mCampos = mCamposOriginais;
        gCamposCubo.clear();

        cubo::Cubo& dados = ContourCubeX1->cubo();
        // The file is tested first, so it wins when both a file and a scenario are given.
        if (!Arquivo.empty()) {
            dados.carregaArquivo(Arquivo);
            dados.defineTemDados(true);
        } else if (!Cenario.empty()) {
            // CarregaCenario takes no argument. The name asked for was stored in mCenarioAtual
            // above, so that assignment has to stay before this call.
            CarregaCenario();
        } else {
            if (mCampos.empty()) throw ErroSistema(9, "Subscript out of range", kNome);
            // All the descriptors are handed to the cube before `abre` gives it the rows, and the
            // percentage step of a field comes straight after the field it refers to.
            for (const CampoCubo& campo : mCampos) {
                ConstroiDescritor(dados, campo);
                PassoPercentual(dados, campo);
            }
            abre(dados);
        }

        // A blank caption leaves the title alone, so one that came with a saved file or a scenario
        // is not erased. The header below follows the same rule.
        if (!Apara(DsCaption).empty()) {
            dados.titulo.texto = DsCaption;
            dados.titulo.tamanhoFonte = 20;
            dados.titulo.layout = cubo::kTituloCentralizado;
        }
        if (!Apara(DsHeader).empty()) {
            int linhas = 1;
            // Counts the lines by their separators. Searching again from p + 1 lands on the "\n"
            // of the pair just found, so the same pair is not counted twice.
            for (size_t p = DsHeader.find("\r\n"); p != std::string::npos; p = DsHeader.find("\r\n", p + 1))
                ++linhas;
            mDsHeader = DsHeader;
            dados.cabecalho.texto = DsHeader + "\r\nFormulário.: " + mNomeFrmChamou +
                                    "\r\nData/Hora.: " + FormataDataSql(true, true, false);
            // The 2 stands for the form and date lines appended just above, at 23 per line. A
            // caller's header "A\r\nB" has two lines, so the height is 23 * (2 + 2) = 92.
            // mDsHeader keeps the caller's text without the two additions.
            dados.cabecalho.altura = 23 * (linhas + 2);
        }
        dados.quebraLinha = false;
        dados.opcaoVisao = 0;
        dados.alterado();
        // The window's load listed the layouts before the caller's form was known: listed again for
        // it, so that its saved layouts can be opened.
        ListaCenarios();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        trataErro(e);
    }
}

// Rebuilds mCampos from the facts the cube holds now, leaving out calculated ones and filling in
// just the description. It keeps the convention of a spare last element: for facts A and B, the
// first pass makes two elements and writes A in 0, the second makes three and writes B in 1, and
// element 2 stays blank. With no static fact the list stays empty.
void CUBOAPRESENTACAO::MontaFatosEstaticos()
{
    mCampos.clear();
    for (const cubo::Fato& f : ContourCubeX1->cubo().fatos()) {
        if (f.calculado) continue;
        size_t k = mCampos.empty() ? 0 : mCampos.size() - 1;
        mCampos.resize(k + 2);
        mCampos[k].Descricao = f.nome;
    }
}

bool CUBOAPRESENTACAO::IsStaticFact(const std::string& FactName) const
{
    // The spare last element is left out of the search. Writing the test as i + 1 < size() also
    // covers an empty list, where size() - 1 would wrap round to a huge unsigned number.
    for (size_t i = 0; i + 1 < mCampos.size(); ++i)
        if (mCampos[i].Descricao == FactName) return true;
    return false;
}

// Shows the expression of the fact under the cursor and allows deletion just for facts that are
// not among the report's own descriptors.
void CUBOAPRESENTACAO::ShowFormula(const cubo::Fato& Fact)
{
    FormulaText->setText(QString::fromStdString(Fact.expressao));
    tbDelete->setEnabled(!IsStaticFact(Fact.nome));
}

// --- the grid's events -------------------------------------------------------------------------

void CUBOAPRESENTACAO::ContourCubeX1_MouseDown(int botao)
{
    // Button code 2 is the right button, the same code eventFilter sends to
    // Grid_Cenarios_MouseDown.
    if (botao != 2) return;
    try {
        const std::string fato = ContourCubeX1->cubo().cursor().fato;
        const int comando = UI().mostraMenu({{2, "Ordernar (Crescente) valores pela coluna " + fato},
                                             {3, "Ordernar (Decrescente) valores pela coluna " + fato},
                                             {4, "Remover Ordenação"}});
        // The menu's numbers are not the sort modes: 2 becomes mode 1 (ascending), 3 becomes mode
        // 2 (descending) and 4 becomes mode 0 (none). A result outside these leaves the order as
        // it was.
        if (comando == 2 || comando == 3) {
            // The window takes no input while the rows are sorted. Both ways out must enable it
            // again, hence the catch that does so and passes the exception on; otherwise a failed
            // sort would leave the window dead.
            setEnabled(false);
            try {
                AplicaOrdenacao(comando == 2 ? 1 : 2);
            } catch (...) {
                setEnabled(true);
                throw;
            }
            setEnabled(true);
        } else if (comando == 4) {
            AplicaOrdenacao(0);
        }
        UI().processaEventos();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        trataErro(e);
    }
}

// Modes: 1 sorts ascending, 2 descending, 0 removes the sort. The direction is stored in the cube
// before the sort is asked for, and the rows are ordered by the column where the cursor stands.
// mOrdenacaoAtual is written last, so it keeps the former mode if the cube raises an error.
void CUBOAPRESENTACAO::AplicaOrdenacao(int modo)
{
    cubo::Cubo& c = ContourCubeX1->cubo();
    if (modo == 1 || modo == 2) {
        c.descendente = modo == 2;
        c.ordenaPorValores(cubo::kEixoLinhas, c.cursor().coluna, 0);
    } else if (modo == 0) {
        c.descendente = false;
        c.removeOrdenacao(0);
    }
    mOrdenacaoAtual = modo;
}

void CUBOAPRESENTACAO::ContourCubeX1_DrillDown(const cubo::CursorCelula& cursor)
{
    std::string chave;
    // Each source field is preceded by a bar, so both the fields and their order count.
    // Coordinates CD_FILIAL and DT_VD give "|CD_FILIAL|DT_VD", which equals none of the three
    // keys, and the message is shown.
    for (const cubo::Coordenada& c : cursor.coordenadas)
        chave += "|" + c.campoFonte;
    // These keys name detail views (a payable title, a product, a fiscal coupon) that this program
    // does not have: nothing opens.
    if (chave == "|CD_FILIAL|NR_DP|PARC" || chave == "|CD_PROD" || chave == "|CD_FILIAL|DT_VD|NR_ECF|CD_CX")
        return;
    MostraInformacao("Visualizações disponíveis: \r\nDuplicata: Filial,NumeroDuplicata,Parcela\r\n"
                     "Produtos: CodigoProduto\r\nCupomFiscal: Filial,DataVenda,NumeroCupomFiscal,Caixa");
}

void CUBOAPRESENTACAO::ContourCubeX1_FactChanged(const cubo::CursorCelula& cursor)
{
    // A cursor on no known fact leaves the formula line and the delete button as they were.
    if (const cubo::Fato* f = ContourCubeX1->cubo().procuraFato(cursor.fato)) ShowFormula(*f);
}

bool CUBOAPRESENTACAO::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == Grid_Cenarios->viewport() && evento->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (m->button() == Qt::RightButton) {
            const int linha = Grid_Cenarios->rowAt(static_cast<int>(m->position().y()));
            // The row under the pointer becomes current before the handler runs, so that the
            // command concerns the row clicked. Below the last row rowAt gives -1 and the current
            // row is kept.
            if (linha >= 0) Grid_Cenarios->setCurrentCell(linha, 0);
            Grid_Cenarios_MouseDown(2);
            // Returning true stops the event here. A press of another button is passed on, so
            // normal selection and the double click still work.
            return true;
        }
    }
    if (alvo == FormulaText && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FormulaText_KeyDown(13, 0);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

// Gives the typed expression to the fact under the cursor. The main Return key and the keypad's
// Enter both arrive as 13; with no fact under the cursor nothing happens.
void CUBOAPRESENTACAO::FormulaText_KeyDown(int tecla, int)
{
    if (tecla != 13) return;
    cubo::Cubo& c = ContourCubeX1->cubo();
    const std::string nome = c.cursor().fato;
    const cubo::Fato* fato = c.procuraFato(nome);
    if (!fato) return;
    try {
        c.defineExpressao(nome, FormulaText->text().toStdString());
    } catch (const std::exception&) {
        // The cube refused the expression: the fact keeps it and the line shows it again.
        FormulaText->setText(QString::fromStdString(c.fato(nome).expressao));
    }
}

// --- calculated facts --------------------------------------------------------------------------

void CUBOAPRESENTACAO::Toolbar1_ButtonClick(const std::string& chave)
{
    if (chave == "tbNew")
        tbNew_Click();
    else if (chave == "tbDelete")
        tbDelete_Click();
}

void CUBOAPRESENTACAO::tbNew_Click()
{
    // The load emptied gCamposCubo, so the descriptors are put back in it before the formula
    // dialog is created.
    gCamposCubo = mCampos;
    CUBOFORMULA dlg(this);
    dlg.eFieldName->setText("NovoFato");
    dlg.eFieldName->setEnabled(true);
    dlg.eCaption->setText(u("NovoFatoDescrição"));
    dlg.mFormula->setText("");
    dlg.CarregaFatos(*ContourCubeX1);
    dlg.exec();
    // A ModalResult of 0 means the dialog was not confirmed; the cube has not been touched yet.
    if (dlg.ModalResult == 0) return;

    cubo::Cubo& c = ContourCubeX1->cubo();
    const std::string nome = dlg.eFieldName->text().toStdString();
    try {
        // A refusal (a name in use, an expression the cube cannot read) is said, and nothing changes.
        c.adicionaFatoCalculado(nome, dlg.mFormula->text().toStdString());
    } catch (const ErroSistema& e) {
        MostraInconsistencia(e.descricao());
        return;
    }
    // The fact is added with a name and an expression, then its appearance is written straight
    // into its fields. The call to alterado() comes after those writes so that the cube is told
    // once, with the fact complete.
    cubo::Fato& f = c.fato(nome);
    f.atributo = true;
    f.caption = dlg.eCaption->text().toStdString();
    f.visivel = true;
    f.cor = 0x0000FF;
    f.negrito = true;
    c.alterado();
    c.defineAtivo(true);
}

// --- the grid toolbar --------------------------------------------------------------------------

void CUBOAPRESENTACAO::GridToolBar_ButtonClick(const std::string& chave)
{
    QAction* botao = Botao(chave);
    if (!botao) return;
    // Qt changes the check state before emitting `triggered`, so this is the state after the
    // click: true means the user has just pressed the button in.
    const bool pressionado = botao->isChecked();
    cubo::Cubo& c = ContourCubeX1->cubo();
    try {
        if (chave == "tbSwap") {
            c.defineTroca(pressionado);
        } else if (chave == "tbCollapse") {
            // The component's open level counts from 0 (the first dimension's members shown);
            // the engine counts the opened dimensions.
            for (int e : {cubo::kEixoLinhas, cubo::kEixoColunas})
                if (!c.eixo(e).empty()) c.defineNivelAberto(e, 0 + 1);
        } else if (chave == "tbExpand") {
            // Opens as many dimensions as the axis has: three dimensions give 3 - 1 + 1 = 3. An
            // empty axis gives 0, while collapsing asks for 1 whatever the size, which is why that
            // branch tests for an empty axis first.
            for (int e : {cubo::kEixoLinhas, cubo::kEixoColunas})
                c.defineNivelAberto(e, static_cast<int>(c.eixo(e).size()) - 1 + 1);
        } else if (chave == "tbPercentRows") {
            c.defineAtivo(false);
            for (const CampoCubo& campo : mCampos) {
                // The percentages are made for descriptors of type 3. The name is built from the
                // field and the expression from the description: a field VL described as "Valor"
                // gives the fact PERCENTTOTOTALVL with PercentsToTotal({Valor}).
                if (campo.Tipo != 3) continue;
                const std::string nome = "PERCENTTOTOTAL" + campo.Campo;
                if (!ExisteFato(nome)) {
                    cubo::Fato& f =
                        c.adicionaFatoCalculado(nome, "PercentsToTotal({" + campo.Descricao + "})");
                    f.atributo = true;
                    f.caption = "% " + campo.Descricao;
                    f.visivel = false;
                    f.formato = "#####0.00%";
                    f.cor = 0xFF0000;
                } else {
                    c.fato(nome).visivel = pressionado;
                }
            }
            c.alterado();
            c.defineAtivo(true);
        } else if (chave == "tbSortRows" || chave == "tbSortCols") {
            const int eixo = chave == "tbSortCols" ? 0 : 1;
            const cubo::CursorCelula k = c.cursor();
            if (pressionado)
                c.ordenaPorValores(eixo, k.coluna, k.linha);
            else
                c.limpaOrdenacao(eixo);
        } else if (chave == "tbHTML") {
            ExportaGrade(cubo::kExportaHtml, "html", false);
        } else if (chave == "tbExcel") {
            ExportaGrade(cubo::kExportaExcel, "xlsx", false);
        } else if (chave == "tbCSV") {
            ExportaGrade(cubo::kExportaCsv, "csv", false);
        } else if (chave == "tbPDF") {
            ExportaGrade(0, "pdf", true);
        } else if (chave == "tbPrint") {
            Imprime();
        } else if (chave == "tbWrap") {
            c.quebraLinha = pressionado;
            c.alterado();
        } else if (chave == "tbTreeMode") {
            c.defineModoArvore(pressionado);
        } else if (chave == "cmd_salva") {
            DialogoArquivo d;
            d.titulo = "Salvar consulta para arquivo";
            d.filtro = "Arquivos de Consulta Salvos|*.itg";
            // The test for data comes before the file dialog, so the user is not asked for a name
            // when there is nothing to save.
            if (c.temDados()) {
                const std::string arquivo = UI().mostraDialogoArquivo(d);
                if (!arquivo.empty()) c.salvaArquivo(arquivo);
            } else {
                CaixaMensagem m;
                m.titulo = "Consulta";
                m.texto = "É necessário realizar uma consulta primeiro";
                m.icone = Icone::Informacao;
                UI().mostraCaixa(m);
            }
        } else if (chave == "cmd_abre") {
            DialogoArquivo d;
            d.titulo = "Abrir Consulta Pré-salva";
            d.filtro = "Arquivos de Consulta Salvos|*.itg";
            d.salvar = false;
            const std::string arquivo = UI().mostraDialogoArquivo(d);
            if (!arquivo.empty()) {
                c.carregaArquivo(arquivo);
                // The opened file brings its own facts. Without this, IsStaticFact would go on
                // judging by the previous report's descriptors, and the delete button would be
                // enabled or disabled for the wrong facts.
                MontaFatosEstaticos();
            }
        } else if (chave == "cmd_salva_cenario") {
            setEnabled(false);
            try {
                SalvaCenario();
            } catch (...) {
                setEnabled(true);
                throw;
            }
            setEnabled(true);
        } else if (chave == "cmd_abre_cenario") {
            FRM_CENARIOS->move(width() - FRM_CENARIOS->width(), 0);
            FRM_CENARIOS->raise();
            FRM_CENARIOS->show();
            // The grid, both toolbars and the formula line stay disabled while the scenario panel
            // is open. CMD_FECHA_PFORM_Click enables the same four, so the two lists must be kept
            // equal.
            for (QWidget* w : {static_cast<QWidget*>(ContourCubeX1), static_cast<QWidget*>(GridToolBar),
                               static_cast<QWidget*>(ChartToolBar), static_cast<QWidget*>(Frame1)})
                w->setEnabled(false);
            ListaCenarios();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        MostraInconsistencia(e.descricao());
    } catch (const std::exception& e) {
        MostraInconsistencia(e.what());
    }
}

void CUBOAPRESENTACAO::CMD_FECHA_PFORM_Click()
{
    FRM_CENARIOS->hide();
    for (QWidget* w : {static_cast<QWidget*>(ContourCubeX1), static_cast<QWidget*>(GridToolBar),
                       static_cast<QWidget*>(ChartToolBar), static_cast<QWidget*>(Frame1)})
        w->setEnabled(true);
}

// Tells whether a fact already answers to `texto` by its caption, its name or its source field,
// compared with comparaTextoCi.
bool CUBOAPRESENTACAO::ExisteFato(const std::string& texto) const
{
    for (const cubo::Fato& f : ContourCubeX1->cubo().fatos()) {
        // A fact that is not calculated and has no source field counts under its own name; a
        // calculated one keeps its empty field. Both sides of the choice are existing strings, so
        // the reference binds to one of them without a copy.
        const std::string& campo = f.campo.empty() && !f.calculado ? f.nome : f.campo;
        for (const std::string* s : {&f.caption, &f.nome, &campo})
            if (db::comparaTextoCi(*s, texto) == 0) return true;
    }
    return false;
}

// Asks for a file name and writes the cube to it; a cancelled dialog gives an empty name and
// nothing is written. With `pdf` set, `formato` is not used, which is why its caller passes 0.
void CUBOAPRESENTACAO::ExportaGrade(int formato, const std::string& extensao, bool pdf)
{
    DialogoArquivo d;
    d.titulo = "Salvar como";
    d.extensaoPadrao = extensao;
    std::string maiusculas = extensao;
    // toupper requires a value in the range of unsigned char, hence the inner cast. For "xlsx" the
    // filter becomes "XLSX files|*.xlsx".
    for (char& ch : maiusculas)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    d.filtro = maiusculas + " files|*." + extensao;
    const std::string arquivo = UI().mostraDialogoArquivo(d);
    if (arquivo.empty()) return;
    try {
        const cubo::Cubo& c = ContourCubeX1->cubo();
        if (pdf)
            cubo::ExportaPdf(c, arquivo);
        else
            cubo::Exporta(c, arquivo, "", formato);
    } catch (const ErroSistema& e) {
        // A failed export is said; the file is not left under the chosen name.
        if (e.numero() == cubo::kErroMuitoExtenso)
            MostraInconsistencia("Arquivo muito extenso para exportação\r\n  Exportação não efetuada.");
        else
            MostraInconsistencia(e.descricao());
    }
}

// Prints with the description typed in the cool bar as the title, if there is one. The cube's own
// title is replaced just for the printing, without calling alterado(), and is put back on both
// ways out, including a cancelled dialog.
void CUBOAPRESENTACAO::Imprime()
{
    cubo::Cubo& c = ContourCubeX1->cubo();
    const std::string descricao = TxtDsRelatorio->text().toStdString();
    const bool comDescricao = !Apara(descricao).empty();
    const std::string tituloTela = c.titulo.texto;
    if (comDescricao) c.titulo.texto = descricao;
    try {
        QPrinter impressora;
        // When dialogoImpressao is set it takes the place of the system's print dialog and its
        // answer decides whether to print. Otherwise the lambda is called on the spot and shows
        // the dialog for the same printer object.
        bool ok = dialogoImpressao ? dialogoImpressao(impressora) : [&] {
            QPrintDialog dlg(&impressora, this);
            return dlg.exec() == QDialog::Accepted;
        }();
        if (ok) {
            cubo::OpcoesImpressao o;
            o.repeteTitulo = true;
            cubo::PintaCubo(c, impressora, o);
        }
    } catch (...) {
        if (comDescricao) c.titulo.texto = tituloTela;
        throw;
    }
    if (comDescricao) c.titulo.texto = tituloTela;
}

void CUBOAPRESENTACAO::tbDelete_Click()
{
    cubo::Cubo& c = ContourCubeX1->cubo();
    const std::string nome = c.cursor().fato;
    // What is deleted is the fact under the cursor at this moment, so the test made in ShowFormula
    // for the button is repeated here; a fact of the report itself is never passed to excluiFato.
    if (nome.empty() || IsStaticFact(nome)) return;
    try {
        c.excluiFato(nome);
    } catch (const std::exception&) {
        // Nothing is reported when the fact cannot be deleted.
    }
}

} // namespace ambrel
