// The cube window: its construction from a report's descriptors, the grid's events and the
// formula line and toolbar.
#include "reports/cube/cuboapresentacao.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_sql.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "reports/cube/cuboformula.h"

namespace ambrel {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

CUBOAPRESENTACAO::CUBOAPRESENTACAO(QWidget* parent) : QWidget(parent)
{
    setObjectName(kNome);
    setWindowTitle(u("Visualização de relatórios dinâmicos"));
    resize(1000, 700);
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
    cool->addWidget(GridToolBar);
    auto* banda2 = new QHBoxLayout;
    ChartToolBar = new QToolBar(CoolBar1);
    ChartToolBar->setObjectName("ChartToolBar");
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
    FormulaText->installEventFilter(this);
    f1->addWidget(FormulaText, 1);
    layout->addWidget(Frame1);

    ContourCubeX1 = new cubo::CuboVisao(this);
    ContourCubeX1->setObjectName("ContourCubeX1");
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
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    infoBox->setPalette(p);
    layout->addWidget(infoBox);

    // The charts lie over the grid; the panels float in front of it.
    Chart1 = new QWidget(this);
    Chart1->setObjectName("Chart1");
    Chart1->hide();
    Chart2 = new QWidget(this);
    Chart2->setObjectName("Chart2");
    Chart2->hide();

    FRM_CENARIOS = new QFrame(this);
    FRM_CENARIOS->setObjectName("FRM_CENARIOS");
    FRM_CENARIOS->setFrameShape(QFrame::Panel);
    FRM_CENARIOS->setAutoFillBackground(true);
    auto* fc = new QVBoxLayout(FRM_CENARIOS);
    auto* fcTopo = new QHBoxLayout;
    fcTopo->addWidget(new QLabel(u("Relação de cenários"), FRM_CENARIOS), 1);
    auto* fechaCenarios = new QPushButton("X", FRM_CENARIOS);
    fechaCenarios->setObjectName("CMD_FECHA_PFORM");
    connect(fechaCenarios, &QPushButton::clicked, FRM_CENARIOS, &QWidget::hide);
    fcTopo->addWidget(fechaCenarios);
    fc->addLayout(fcTopo);
    Grid_Cenarios = new QTableWidget(FRM_CENARIOS);
    Grid_Cenarios->setObjectName("Grid_Cenarios");
    fc->addWidget(Grid_Cenarios, 1);
    auto* dica = new QLabel(
        u("Para exclusão do cenário, selecione  o  desejado  e    click com o botão direito do mouse"),
        FRM_CENARIOS);
    dica->setWordWrap(true);
    fc->addWidget(dica);
    FRM_CENARIOS->setGeometry(40, 80, 420, 320);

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
    connect(fechaFiltro, &QPushButton::clicked, FRM_FILTRO, &QWidget::hide);
    ff->addWidget(fechaFiltro);
    FRM_FILTRO->setGeometry(40, 80, 460, 50);

    Form_Load();
}

void CUBOAPRESENTACAO::trataErro(const std::exception& e)
{
    bool conexao = false;
    if (auto* s = dynamic_cast<const ErroSistema*>(&e))
        TrataErro(*s, true, false, false, conexao, false, kNome);
    else
        TrataErro(ErroSistema(kErroBancoDados, e.what(), kNome), true, false, false, conexao, false, kNome);
}

void CUBOAPRESENTACAO::Form_Load()
{
    try {
        // The layouts' list and the charts' set-up come with the saved layouts and the charts.
        FRM_CENARIOS->hide();
        FRM_FILTRO->hide();
        LBL_CENARIO->setText(u("Cenário: PADRÃO"));
        TxtDsRelatorio->setText("");
        Band = true;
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
    Chart1->setGeometry(ContourCubeX1->geometry());
}

void CUBOAPRESENTACAO::CarregaApresentacao(const std::string& NomeFrmChamou, const db::Recordset* RsResult,
                                           const std::string& DsCaption, const std::string& DsHeader,
                                           const std::string& Arquivo, const std::string& Cenario)
{
    try {
        mNomeFrmChamou = NomeFrmChamou;
        mCenarioAtual = Cenario;
        mCampos = gCamposCubo;
        if (Cenario.empty())
            mCamposOriginais = gCamposCubo;
        else
            mCampos = mCamposOriginais;
        gCamposCubo.clear();

        cubo::Cubo& dados = ContourCubeX1->cubo();
        if (!Arquivo.empty()) {
            throw ErroSistema(cubo::kErroCubo, "Saved queries cannot be opened in this version", kNome);
        } else if (!Cenario.empty()) {
            throw ErroSistema(cubo::kErroCubo, "Saved layouts cannot be loaded in this version", kNome);
        } else {
            if (mCampos.empty()) throw ErroSistema(9, "Subscript out of range", kNome);
            for (const CampoCubo& campo : mCampos) {
                ConstroiDescritor(dados, campo);
                PassoPercentual(dados, campo);
            }
            if (!RsResult) throw ErroSistema(91, "Object variable or With block variable not set", kNome);
            dados.abre(*RsResult, true);
        }

        if (!Apara(DsCaption).empty()) {
            dados.titulo.texto = DsCaption;
            dados.titulo.tamanhoFonte = 20;
            dados.titulo.layout = cubo::kTituloCentralizado;
        }
        if (!Apara(DsHeader).empty()) {
            int linhas = 1;
            for (size_t p = DsHeader.find("\r\n"); p != std::string::npos; p = DsHeader.find("\r\n", p + 1))
                ++linhas;
            mDsHeader = DsHeader;
            dados.cabecalho.texto = DsHeader + "\r\nFormulário.: " + mNomeFrmChamou +
                                    "\r\nData/Hora.: " + FormataDataSql(true, true, false);
            dados.cabecalho.altura = 23 * (linhas + 2);
        }
        dados.quebraLinha = false;
        dados.opcaoVisao = 0;
        dados.alterado();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        trataErro(e);
    }
}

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
    for (size_t i = 0; i + 1 < mCampos.size(); ++i)
        if (mCampos[i].Descricao == FactName) return true;
    return false;
}

void CUBOAPRESENTACAO::ShowFormula(const cubo::Fato& Fact)
{
    FormulaText->setText(QString::fromStdString(Fact.expressao));
    tbDelete->setEnabled(!IsStaticFact(Fact.nome));
}

// --- the grid's events -------------------------------------------------------------------------

void CUBOAPRESENTACAO::ContourCubeX1_MouseDown(int botao)
{
    if (botao != 2) return;
    try {
        const std::string fato = ContourCubeX1->cubo().cursor().fato;
        const int comando = UI().mostraMenu({{2, "Ordernar (Crescente) valores pela coluna " + fato},
                                             {3, "Ordernar (Decrescente) valores pela coluna " + fato},
                                             {4, "Remover Ordenação"}});
        if (comando == 2 || comando == 3) {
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
    if (const cubo::Fato* f = ContourCubeX1->cubo().procuraFato(cursor.fato)) ShowFormula(*f);
}

bool CUBOAPRESENTACAO::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == FormulaText && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FormulaText_KeyDown(13, 0);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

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
    gCamposCubo = mCampos;
    CUBOFORMULA dlg(this);
    dlg.eFieldName->setText("NovoFato");
    dlg.eFieldName->setEnabled(true);
    dlg.eCaption->setText(u("NovoFatoDescrição"));
    dlg.mFormula->setText("");
    dlg.CarregaFatos(*ContourCubeX1);
    dlg.exec();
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
    cubo::Fato& f = c.fato(nome);
    f.atributo = true;
    f.caption = dlg.eCaption->text().toStdString();
    f.visivel = true;
    f.cor = 0x0000FF;
    f.negrito = true;
    c.alterado();
    c.defineAtivo(true);
}

void CUBOAPRESENTACAO::tbDelete_Click()
{
    cubo::Cubo& c = ContourCubeX1->cubo();
    const std::string nome = c.cursor().fato;
    if (nome.empty() || IsStaticFact(nome)) return;
    try {
        c.excluiFato(nome);
    } catch (const std::exception&) {
        // Nothing is reported when the fact cannot be deleted.
    }
}

} // namespace ambrel
