// The report preview window (see glb_relaprev.h).
#include "utilities/reports/glb_relaprev.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <regex>

#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "platform/decimal.h"
#include "platform/erro.h"
#include "platform/planilha_xlsx.h"
#include "shell/controles.h"

namespace ambrel {

namespace {

// An amount as the layouts print it, with a decimal comma ("1.234,56", "-0,01"), and the decimals it
// shows; codes ("000123"), whole numbers, dates and account numbers ("3.1.1.01") are none.
struct NumeroImpresso {
    double valor;
    int casas;
};
std::optional<NumeroImpresso> numeroBrasileiro(const std::string& texto)
{
    // Dots must split the whole part into groups of three or be absent: "1.234,56" and "1234,56"
    // match, "12.34,5" and "0123,4" do not. Group 3 holds the decimals. The expression is static,
    // so it is compiled once.
    static const std::regex forma(R"(-?(0|[1-9][0-9]{0,2}(\.[0-9]{3})*|[1-9][0-9]*),([0-9]+))");
    std::smatch m;
    if (!std::regex_match(texto, m, forma)) return std::nullopt;
    const auto d = Decimal::deTextoBr(texto);
    if (!d) return std::nullopt;
    // The decimals are counted in the text, because the double loses trailing zeros: "1.234,50"
    // gives 1234.5 with 2 decimals.
    return NumeroImpresso{d->paraDouble(), static_cast<int>(m[3].length())};
}

// Pages painted beyond those in view, either side: turning a few pages needs no new preview.
constexpr int kMargemPaginas = 10;

QIcon icone(QStyle::StandardPixmap p)
{
    return QApplication::style()->standardIcon(p);
}

} // namespace

// Stacks the toolbar over the preview, wires painting and page tracking, and then creates the
// tools. Their order is a contract: GLB_RELAPREV::ConfiguraForm reaches them by position, with
// separators counted.
VisualizadorRelatorio::VisualizadorRelatorio(QWidget* pai) : QWidget(pai)
{
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(0, 0, 0, 0);
    caixa->setSpacing(0);
    barra_ = new QToolBar(this);
    barra_->setObjectName("BarraArv");
    barra_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // QPrinter is no QObject and gets no parent, so the destructor deletes it. The preview works
    // on this same object, whose page size defineRelatorio sets.
    impressora_ = new QPrinter(QPrinter::ScreenResolution);
    impressora_->setFullPage(true);
    previa_ = new QPrintPreviewWidget(impressora_, this);
    previa_->setObjectName("Previa");
    caixa->addWidget(barra_);
    caixa->addWidget(previa_, 1);
    // The preview widget has no public access to its inner view, so it is looked up among the
    // children. The result may be null, hence the tests of vista_ elsewhere.
    vista_ = previa_->findChild<QGraphicsView*>();
    connect(previa_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        if (!relatorio_) return;
        const auto [primeira, ultima] = paginasVisiveis();
        // With pages 4 to 5 in view (from 0), pages 0 to 15 are painted. The upper end may pass
        // the last page, as it is only compared with page numbers.
        pintadas_ = {std::max(0, primeira - kMargemPaginas), ultima + kMargemPaginas};
        // Set after paginasVisiveis has used the present map; the next call then rebuilds it.
        itensVelhos_ = true; // the preview makes its page items anew
        relatorio_->imprime(*p, [this](size_t k) {
            return static_cast<int>(k) >= pintadas_.first && static_cast<int>(k) <= pintadas_.second;
        });
    });
    // The view moved, was resized or zoomed: pages not painted may have come into it.
    if (vista_) {
        for (QScrollBar* b : {vista_->horizontalScrollBar(), vista_->verticalScrollBar()}) {
            connect(b, &QScrollBar::valueChanged, this, [this] { revisaPaginasVisiveis(); });
            connect(b, &QScrollBar::rangeChanged, this, [this] { revisaPaginasVisiveis(); });
        }
    }
    connect(previa_, &QPrintPreviewWidget::previewChanged, this, [this] { revisaPaginasVisiveis(); });

    numeroPagina_ = new QSpinBox(this);
    numeroPagina_->setMinimum(1);
    // The range stays 1 to 1 until atualizaPaginas learns the page count.
    numeroPagina_->setMaximum(1);
    connect(numeroPagina_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int p) { mostraPagina(p); });
    caixaZoom_ = new QComboBox(this);
    for (int z : {25, 50, 75, 100, 150, 200, 400})
        caixaZoom_->addItem(QString("%1%").arg(z), z);
    // activated fires only for a user's choice, so setCurrentIndex in defineZoom does not come
    // back here.
    connect(caixaZoom_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { defineZoom(caixaZoom_->itemData(i).toInt()); });
    connect(previa_, &QPrintPreviewWidget::previewChanged, this, [this] {
        // Following the preview must not look like a user's choice: setValue may clamp to an
        // outdated maximum, and the signal would then turn the page through mostraPagina.
        numeroPagina_->blockSignals(true);
        numeroPagina_->setValue(previa_->currentPage());
        numeroPagina_->blockSignals(false);
    });

    // The viewer's own tools, by position.
    QAction* conteudo = novaFerramenta("conteudo", "Table of Contents");
    conteudo->setIcon(icone(QStyle::SP_FileDialogListView));
    conteudo->setEnabled(false); // no layout of ours carries an outline
    novaFerramenta("", "", true);
    novaFerramenta("imprimir", "Print")->setIcon(icone(QStyle::SP_DialogSaveButton));
    novaFerramenta("", "", true);
    novaFerramenta("copiar", "Copy")->setIcon(icone(QStyle::SP_FileIcon));
    novaFerramenta("", "", true);
    novaFerramenta("localizar", "Find")->setIcon(icone(QStyle::SP_FileDialogContentsView));
    novaFerramenta("", "", true);
    novaFerramenta("unica", "Single Page")->setIcon(icone(QStyle::SP_FileDialogDetailedView));
    novaFerramenta("varias", "Multiple Pages")->setIcon(icone(QStyle::SP_FileDialogListView));
    novaFerramenta("", "", true);
    novaFerramenta("mais", "Zoom In")->setIcon(icone(QStyle::SP_ArrowUp));
    novaFerramenta("menos", "Zoom Out")->setIcon(icone(QStyle::SP_ArrowDown));
    auto* zoom = new QWidgetAction(this);
    zoom->setDefaultWidget(caixaZoom_);
    zoom->setToolTip("Zoom");
    // Added to the list directly and not through novaFerramenta: the embedded control reports its
    // own changes, so clica is not connected.
    ferramentas_.push_back(zoom);
    novaFerramenta("", "", true);
    novaFerramenta("voltar", "Back")->setIcon(icone(QStyle::SP_ArrowBack));
    novaFerramenta("avancar", "Forward")->setIcon(icone(QStyle::SP_ArrowForward));
    auto* pagina = new QWidgetAction(this);
    pagina->setDefaultWidget(numeroPagina_);
    pagina->setToolTip("Page Number");
    ferramentas_.push_back(pagina);
    novaFerramenta("", "", true);
    novaFerramenta("anterior", "Previous Page")->setIcon(icone(QStyle::SP_MediaSeekBackward));
    novaFerramenta("proxima", "Next Page")->setIcon(icone(QStyle::SP_MediaSeekForward));
    // The bar is filled from the list in one pass, so list positions and bar positions agree;
    // insereFerramenta has to keep it that way.
    for (QAction* a : ferramentas_)
        barra_->addAction(a);
    defineZoom(100);
}

VisualizadorRelatorio::~VisualizadorRelatorio()
{
    delete impressora_;
}

// Each call takes the next position, separators included. The id goes into the action's data,
// where acaoPropria reads it, so the caption can change without affecting what the tool does.
QAction* VisualizadorRelatorio::novaFerramenta(const QString& id, const QString& dica, bool separador)
{
    auto* a = new QAction(this);
    a->setSeparator(separador);
    a->setData(id);
    a->setToolTip(dica);
    if (!separador) connect(a, &QAction::triggered, this, [this, a] { clica(a); });
    ferramentas_.push_back(a);
    return a;
}

QAction* VisualizadorRelatorio::ferramenta(int posicao) const
{
    // Null for a position outside the list, which ConfiguraForm relies on to skip missing tools.
    if (posicao < 0 || posicao >= numFerramentas()) return nullptr;
    return ferramentas_[static_cast<size_t>(posicao)];
}

// The new action carries no id, so acaoPropria does nothing for it; its click has to be handled in
// aoClicarFerramenta.
QAction* VisualizadorRelatorio::insereFerramenta(int posicao, const QString& legenda)
{
    auto* a = new QAction(legenda, this);
    connect(a, &QAction::triggered, this, [this, a] { clica(a); });
    // A position past the end appends: with 22 tools, 30 becomes 22.
    posicao = std::clamp(posicao, 0, numFerramentas());
    // insertAction wants the action that will follow the new one, which is the one now at posicao;
    // the list must therefore change only afterwards.
    if (posicao < numFerramentas())
        barra_->insertAction(ferramentas_[static_cast<size_t>(posicao)], a);
    else
        barra_->addAction(a);
    ferramentas_.insert(ferramentas_.begin() + posicao, a);
    return a;
}

void VisualizadorRelatorio::clica(QAction* a)
{
    // The owner's handler goes first, and its true ends the click; false or no handler leaves it
    // to the viewer's own tools.
    if (aoClicarFerramenta && aoClicarFerramenta(a)) return;
    acaoPropria(a->data().toString());
}

void VisualizadorRelatorio::acaoPropria(const QString& id)
{
    if (id == "imprimir") {
        if (!relatorio_) return;
        // A separate printer at high resolution, so the dialog and the print job do not alter the
        // one behind the preview.
        QPrinter p(QPrinter::HighResolution);
        p.setFullPage(true);
        const auto& l = relatorio_->leiaute();
        p.setPageSize(QPageSize(QSizeF(l.largura, l.altura), QPageSize::Millimeter));
        // dialogoImpressao, when set, takes the place of the system dialog; false from either
        // cancels the job.
        const bool ok =
            dialogoImpressao ? dialogoImpressao(p) : QPrintDialog(&p, this).exec() == QDialog::Accepted;
        // Called without the page test used for the preview, where only pages near the view are
        // painted.
        if (ok) relatorio_->imprime(p);
    } else if (id == "copiar") {
        if (!relatorio_ || relatorio_->paginas().empty()) return;
        // The preview may hold fewer or more pages than the report has by now; the clamp keeps k -
        // 1 a valid index, given that the list is not empty.
        const int k = std::clamp(paginaAtual(), 1, static_cast<int>(relatorio_->paginas().size()));
        QString texto;
        for (const std::string& l : relatorio_->paginas()[static_cast<size_t>(k - 1)].linhasTexto())
            texto += QString::fromStdString(l) + "\n";
        QApplication::clipboard()->setText(texto);
    } else if (id == "localizar") {
        if (!relatorio_) return;
        const std::string procura = UI().mostraEntrada("Localizar:", "Localizar", "");
        if (procura.empty()) return;
        const auto& paginas = relatorio_->paginas();
        const int n = static_cast<int>(paginas.size());
        // On page 3 of 5 the order is 4, 5, 1, 2, 3, so the current page comes last. With no pages
        // the loop body, and its division by n, never runs.
        for (int i = 0; i < n; ++i) {
            const int k = (paginaAtual() + i) % n; // from the page after the current one, round
            for (const std::string& l : paginas[static_cast<size_t>(k)].linhasTexto())
                if (QString::fromStdString(l).contains(QString::fromStdString(procura),
                                                       Qt::CaseInsensitive)) {
                    mostraPagina(k + 1);
                    return;
                }
        }
    } else if (id == "unica") {
        previa_->setViewMode(QPrintPreviewWidget::SinglePageView);
    } else if (id == "varias") {
        previa_->setViewMode(QPrintPreviewWidget::AllPagesView);
    } else if (id == "mais") {
        previa_->zoomIn();
    } else if (id == "menos") {
        previa_->zoomOut();
    } else if (id == "voltar" || id == "avancar") {
        // Moves within the visited pages. Comparing posHistorico_ + 1 with the size avoids size()
        // - 1, which would wrap around on an empty history.
        if (id == "voltar" && posHistorico_ > 0)
            --posHistorico_;
        else if (id == "avancar" && posHistorico_ + 1 < historico_.size())
            ++posHistorico_;
        else
            return;
        // Goes straight to the preview, since mostraPagina would cut off the later entries and
        // "avancar" would have nowhere to go.
        previa_->setCurrentPage(historico_[posHistorico_]);
    } else if (id == "anterior") {
        mostraPagina(paginaAtual() - 1);
    } else if (id == "proxima") {
        mostraPagina(paginaAtual() + 1);
    }
}

// Turns to a page and records the jump. A page outside the report or the one already shown changes
// nothing, so neither enters the history.
void VisualizadorRelatorio::mostraPagina(int pagina)
{
    if (pagina < 1 || pagina > previa_->pageCount() || pagina == paginaAtual()) return;
    // A new jump drops the entries ahead of the current position: from 1, 5, 9 at the 5, going to
    // page 7 leaves 1, 5, 7.
    historico_.resize(historico_.empty() ? 0 : posHistorico_ + 1);
    // The first jump also records the page it started from, so that "voltar" can return there.
    if (historico_.empty()) historico_.push_back(paginaAtual());
    historico_.push_back(pagina);
    posHistorico_ = historico_.size() - 1;
    previa_->setCurrentPage(pagina);
}

int VisualizadorRelatorio::paginaAtual() const
{
    return previa_->currentPage();
}

void VisualizadorRelatorio::defineZoom(int porCento)
{
    // The fixed factor needs the custom mode; the fitting modes choose the factor from the window
    // size.
    previa_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    previa_->setZoomFactor(porCento / 100.0);
    const int i = caixaZoom_->findData(porCento);
    // A percentage missing from the list leaves the box as it was.
    if (i >= 0) caixaZoom_->setCurrentIndex(i);
}

int VisualizadorRelatorio::zoom() const
{
    // Adds a half because the cast truncates: 0.29 * 100 is slightly below 29 in a double and
    // would give 28.
    return static_cast<int>(previa_->zoomFactor() * 100 + 0.5);
}

// The pages (from 0) the view shows, first and last; around the current page when it shows none.
std::pair<int, int> VisualizadorRelatorio::paginasVisiveis()
{
    // The preview counts pages from 1, the report's page test from 0; an empty preview reports 0,
    // hence the max.
    const int atual = std::max(0, previa_->currentPage() - 1);
    if (!vista_ || !vista_->scene()) return {atual, atual};
    if (itensVelhos_) {
        // The preview's scene holds only its pages, added in order.
        paginaDoItem_.clear();
        // Ascending order follows insertion for items at the same height, so the counter gives the
        // page number. Items with a parent are parts of a page and must not advance it.
        int k = 0;
        for (const QGraphicsItem* i : vista_->scene()->items(Qt::AscendingOrder))
            if (!i->parentItem()) paginaDoItem_[i] = k++;
        itensVelhos_ = false;
    }
    int primeira = INT_MAX, ultima = -1;
    // The view returns whatever touches the viewport, page contents included; only items found in
    // the map are pages.
    for (const QGraphicsItem* i : vista_->items(vista_->viewport()->rect()))
        if (auto p = paginaDoItem_.find(i); p != paginaDoItem_.end()) {
            primeira = std::min(primeira, p->second);
            ultima = std::max(ultima, p->second);
        }
    // ultima is still -1 when no page is in view, and primeira would then be INT_MAX.
    if (ultima < 0) return {atual, atual};
    return {primeira, ultima};
}

// Checked once the events that moved the view have run (never inside the preview's own rebuilding).
void VisualizadorRelatorio::revisaPaginasVisiveis()
{
    // One drag of a scroll bar sends many signals; the flag reduces them to a single check.
    if (revisaoAgendada_) return;
    revisaoAgendada_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a signal raised by the refresh below can schedule
        // another check.
        revisaoAgendada_ = false;
        if (!relatorio_ || previa_->pageCount() == 0) return;
        const auto [primeira, ultima] = paginasVisiveis();
        // A refresh is needed only when the view leaves the painted range: with 0 to 15 painted,
        // seeing page 16 triggers it. The paint handler then sets a new range with its margin.
        if (primeira < pintadas_.first || ultima > pintadas_.second) atualizaPaginas();
    });
}

void VisualizadorRelatorio::atualizaPaginas()
{
    // updatePreview runs first, since pageCount is read from its result; the maximum stays at
    // least 1 for an empty report.
    previa_->updatePreview();
    numeroPagina_->setMaximum(std::max(1, previa_->pageCount()));
}

// Lays out the report and shows it, returning only when Run does. The pointer is kept and not
// deleted here, and later printing, copying, searching and exporting read from it, so the report
// must outlive that use. Null empties the viewer.
void VisualizadorRelatorio::defineRelatorio(relatorio::Relatorio* r)
{
    relatorio_ = r;
    // Page numbers recorded for the previous report mean nothing in this one.
    historico_.clear();
    posHistorico_ = 0;
    if (!r) {
        atualizaPaginas();
        return;
    }
    const auto& l = r->leiaute();
    impressora_->setPageSize(QPageSize(QSizeF(l.largura, l.altura), QPageSize::Millimeter));
    // Portrait keeps the layout's width and height as given; landscape would swap them.
    impressora_->setPageOrientation(QPageLayout::Portrait);
    // A callback already set by the report's owner is saved, called first for each page, and put
    // back after the run.
    auto anterior = r->aoTerminarPagina;
    // The pages appear as they are made, and the window stays usable ("Parar" among the rest). A
    // refresh makes the preview anew (a sheet per page made so far, those in view painted): it runs for
    // the first page, then once a second at most and never sooner than three times its own last
    // duration after the last one, and once at the end, so a long report costs a small multiple of its
    // layout.
    struct Atualizacao {
        std::optional<std::chrono::steady_clock::time_point> ultima;
        std::chrono::steady_clock::duration intervalo{};
    };
    // Shared ownership keeps the state alive as long as the callback, and copies of the callback
    // would use the same state.
    auto a = std::make_shared<Atualizacao>();
    r->aoTerminarPagina = [this, anterior, a](const relatorio::Pagina& p) {
        if (anterior) anterior(p);
        const auto agora = std::chrono::steady_clock::now();
        if (!a->ultima || agora - *a->ultima >= a->intervalo) {
            atualizaPaginas();
            a->ultima = std::chrono::steady_clock::now();
            // agora was read before the refresh and ultima after it, so their difference is its
            // duration: 0.2 s gives 0.6 s, raised to 1 s, and 0.5 s gives 1.5 s.
            a->intervalo = std::max<std::chrono::steady_clock::duration>(std::chrono::seconds(1),
                                                                         3 * (*a->ultima - agora));
        }
        // Runs pending clicks, scrolling and window closing while Run is still active further up
        // the stack, so those handlers may meet a half-finished report.
        QApplication::processEvents();
    };
    if (aoIniciarRelatorio) aoIniciarRelatorio();
    r->Run();
    // Restored before the last refresh, so the report no longer holds a lambda that points to this
    // viewer.
    r->aoTerminarPagina = anterior;
    // Shows the pages finished since the last timed refresh.
    atualizaPaginas();
    if (aoTerminarRelatorio) aoTerminarRelatorio();
}

GLB_RELAPREV::GLB_RELAPREV(QWidget* pai) : QWidget(pai)
{
    setObjectName("GLB_RELAPREV");
    setWindowTitle("Form1");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    setPalette(p);
    Arv = new VisualizadorRelatorio(this);
    Arv->setObjectName("Arv");
    Arv->aoClicarFerramenta = [this](QAction* a) {
        const QString legenda = a->text();
        // The form claims just its two added tools, recognised by caption, so these texts must
        // match those in ConfiguraForm and Arv_ToolClick. False hands the other clicks back to the
        // viewer.
        if (legenda != "Exportar" && legenda != "Parar") return false;
        Arv_ToolClick(a);
        return true;
    };
    Arv->aoIniciarRelatorio = [this] { MostraAmpulheta(this); };
    Arv->aoTerminarRelatorio = [this] {
        // The normal cursor returns before the message, which waits for the user. A failed run is
        // known from the report's erro() text.
        MostraCursorNormal(this);
        if (relatorio::Relatorio* r = Arv->relatorio(); r && !r->erro().empty())
            MostraInconsistencia(r->erro());
    };
    resize(900, 660); // within a 1366 x 768 display
}

// Works by position after both insertions. The viewer builds 21 tools; "Exportar" at 1 pushes
// "imprimir" from 2 to 3 and "proxima" from 20 to 21, which leaves 22 for "Parar". Changing the
// tools in the viewer's constructor means renumbering here, and a second run would insert the two
// tools again.
void GLB_RELAPREV::ConfiguraForm()
{
    QAction* exportar = Arv->insereFerramenta(1, "Exportar");
    Arv->insereFerramenta(22, "Parar");
    auto legenda = [this](int pos, const char* texto) {
        if (QAction* a = Arv->ferramenta(pos)) a->setText(QString::fromUtf8(texto));
    };
    auto dica = [this](int pos, const char* texto) {
        if (QAction* a = Arv->ferramenta(pos)) a->setToolTip(QString::fromUtf8(texto));
    };
    legenda(3, "Imprimir");
    // Only the caption changes: this tool keeps the id "anterior" and turns back one page, while
    // position 16 walks the history.
    legenda(20, "Voltar");
    legenda(21, "Avançar");
    dica(0, "Conteúdo");
    dica(1, "Exportar para excel");
    dica(3, "Imprimir");
    dica(5, "Copiar");
    dica(7, "Localizar");
    dica(9, "Visualizar única página");
    dica(10, "Visualizar varias páginas");
    dica(12, "Aumentar Zoom");
    dica(13, "Diminuir Zoom");
    dica(16, "Voltar");
    dica(17, "Avançar");
    dica(18, "Número da página");
    dica(20, "Voltar página");
    dica(21, "Avançar para proxima página");
    dica(22, "Parar Visualização");
    // The icons come from the program's resources: no scratch file is written.
    exportar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    if (QAction* parar = Arv->ferramenta(22)) parar->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    Arv->defineZoom(100);
    update();
}

void GLB_RELAPREV::Form_Load()
{
    ConfiguraForm();
    update();
    setWindowIcon(QIcon());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void GLB_RELAPREV::showEvent(QShowEvent* e)
{
    // A window receives a show event each time it reappears, and loading again would add the tools
    // twice.
    if (!carregado_) {
        carregado_ = true;
        Form_Load();
    }
    QWidget::showEvent(e);
}

void GLB_RELAPREV::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The viewer is in no layout, so it has to follow the window's size by hand.
    Arv->setGeometry(0, 0, width(), height());
}

void GLB_RELAPREV::closeEvent(QCloseEvent* e)
{
    // The close can arrive from processEvents in the middle of a run; Stop asks the report to end
    // it.
    if (relatorio::Relatorio* r = Arv->relatorio(); r && r->emExecucao()) r->Stop();
    QWidget::closeEvent(e);
}

void GLB_RELAPREV::Arv_ToolClick(QAction* ferramenta)
{
    const QString legenda = ferramenta->text();
    if (legenda == "Exportar") {
        Exportar();
    } else if (legenda == "Parar") {
        relatorio::Relatorio* r = Arv->relatorio();
        if (!r) return;
        // Restored at the click already, without waiting for Run to return.
        MostraCursorNormal(this);
        r->Stop();
    }
}

void GLB_RELAPREV::Exportar()
{
    DialogoArquivo d;
    d.filtro = "Microsoft Excel (*.xlsx)|*.xlsx";
    d.extensaoPadrao = "xlsx";
    // The window title, cleared of special characters, becomes the suggested file name.
    d.nomeArquivo = RemoveCaracteresEspeciais(windowTitle().toStdString());
    const std::string nome = UI().mostraDialogoArquivo(d);
    // An empty name means no file was chosen, and nothing is written.
    if (nome.empty()) return;
    try {
        // Without a report the export still runs, on an empty page list.
        if (Arv->relatorio())
            ExportaPaginasExcel(Arv->relatorio()->paginas(), nome);
        else
            ExportaPaginasExcel(relatorio::Paginas(), nome);
    } catch (const std::exception& e) {
        // Failures end here as a message, because an exception must not travel through Qt's event
        // handling.
        MostraInconsistencia(std::string("Exportação não efetuada.\r\n") + e.what());
    }
}

namespace {

// Where a text lines up with the texts above and below it: a right-aligned one by its right edge, any
// other by its left edge.
double ancora(const relatorio::Item& i)
{
    return i.aDireita ? i.caixa.right() : i.caixa.left();
}

// The sheet's columns: the distinct anchors of the pages' text items (empty ones too, so a column
// does not depend on the rows), left to right; an anchor within 1 mm of a column's first joins it.
std::vector<double> colunasDasAncoras(const relatorio::Paginas& paginas)
{
    std::vector<double> ancoras;
    for (const relatorio::Pagina& p : paginas)
        for (const relatorio::Item& i : p.itens)
            if (i.tipo == relatorio::Item::Tipo::Texto) ancoras.push_back(ancora(i));
    // Sorting comes first because the grouping below compares each anchor only with the latest
    // column.
    std::sort(ancoras.begin(), ancoras.end());
    std::vector<double> colunas;
    // Measured from the column's first anchor, not from its neighbour: with 10.0, 10.8 and 11.5
    // the second joins the first, but 11.5 opens a new column, so columns cannot creep wider. The
    // tiny addition absorbs rounding.
    for (double x : ancoras)
        if (colunas.empty() || x - colunas.back() > 1.0 + 1e-9) colunas.push_back(x);
    return colunas;
}

int colunaDaAncora(const std::vector<double>& colunas, double x)
{
    // Finds the last column starting at or before x: with columns 10 and 25, x = 10.8 gives 0. An
    // anchor that took part in colunasDasAncoras never gives -1, as the smallest one starts column
    // 0.
    return static_cast<int>(std::upper_bound(colunas.begin(), colunas.end(), x + 1e-9) - colunas.begin()) - 1;
}

} // namespace

// Writes the pages into one sheet, one row per printed line, with rows counted on across pages.
// Columns are worked out over the whole report beforehand, so the same layout column lands in the
// same place on each page.
void ExportaPaginasExcel(const relatorio::Paginas& paginas, const std::string& caminho)
{
    PlanilhaXlsx p(caminho);
    const std::vector<double> colunas = colunasDasAncoras(paginas);
    std::vector<double> larguras(colunas.size(), 8);
    int linha = 0;
    for (const relatorio::Pagina& pagina : paginas)
        for (const auto& itens : pagina.linhas()) {
            // Two texts of a line at one anchor share its cell, left to right, rather than one hiding the
            // other.
            std::map<int, std::vector<const relatorio::Item*>> celulas;
            for (const relatorio::Item* i : itens)
                celulas[colunaDaAncora(colunas, ancora(*i))].push_back(i);
            for (const auto& [coluna, textos] : celulas) {
                PlanilhaXlsx::Estilo estilo;
                // The first text decides the bold of a shared cell.
                estilo.negrito = textos.front()->negrito;
                std::string texto;
                for (const relatorio::Item* i : textos)
                    texto += (texto.empty() ? "" : " ") + i->texto;
                // Joined texts stay text, since two amounts in one cell are not a number.
                const auto n = textos.size() == 1 ? numeroBrasileiro(texto) : std::nullopt;
                if (n) {
                    // Two decimals give "#,##0.00", so the cell shows as many as the printed text.
                    estilo.formato = "#,##0." + std::string(static_cast<size_t>(n->casas), '0');
                    p.numero(linha, coluna, n->valor, estilo);
                } else {
                    p.texto(linha, coluna, texto, estilo);
                }
                double& largura = larguras[static_cast<size_t>(coluna)];
                // Measured in QString characters, so an accented letter counts once and not per
                // UTF-8 byte; 10 characters give a width of 12.
                largura = std::max(largura, QString::fromStdString(texto).size() * 1.1 + 1);
            }
            ++linha;
        }
    // Widths are known only after the last row; the cap of 80 keeps one long text from stretching
    // its column.
    for (size_t c = 0; c < larguras.size(); ++c)
        p.largura(static_cast<int>(c), std::min(larguras[c], 80.0));
    p.fecha();
}

} // namespace ambrel
