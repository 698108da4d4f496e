// The cube's grid, its dimension bar, title and header.
#include "platform/cubo/cubo_visao.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace ambrel::cubo {

namespace {

// Shows a cube in a table widget and keeps the two in step. ModeloCubo stores no cells: it works
// out each text, colour and font from the cube's grid when asked, with header rows and columns
// placed before the data. CuboVisao owns the cube and hooks its recalculation callback to
// atualiza, which refreshes the title, model, merges, sizes and dimension bar in that order.
// Clicks and cell changes travel the other way, from table coordinates to data coordinates, into
// the cube's cursor and out as signals. MesclasCubo also serves the exports, so screen and files
// merge the same cells.
QColor corBgr(long bgr)
{
    // The low byte is red and the third one blue, so 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// PintaCubo fills its header cells with the same grey, written there as its own constant; change
// both to keep paper and screen alike.
const QColor kFundoCabecalho(0xE4, 0xE4, 0xE4), kFundoTotal(0xF4, 0xF1, 0xE2);

// Tells whether two items share every member from the outermost level down to nivel, inclusive.
// {2023, Jan} and {2023, Feb} match at level 0 but not at level 1. An item too short to have that
// level, such as a subtotal, matches nothing there, and this check also keeps the comparison
// within both lists.
bool mesmoPrefixo(const ItemEixo& a, const ItemEixo& b, size_t nivel)
{
    if (a.membros.size() <= nivel || b.membros.size() <= nivel) return false;
    return std::equal(a.membros.begin(), a.membros.begin() + static_cast<long>(nivel) + 1, b.membros.begin());
}

} // namespace

// --- model -------------------------------------------------------------------------------------

int ModeloCubo::linhasCabecalho() const
{
    // One row for each column dimension plus the row of fact captions, which exists even without
    // column dimensions: two dimensions give 3 rows.
    return static_cast<int>(cubo_.grade().dimColunas.size()) + 1;
}

int ModeloCubo::colunasCabecalho() const
{
    // Tree mode puts all row dimensions in a single indented column. Otherwise there is one column
    // each, and at least one even when no dimension is on the rows.
    return cubo_.modoArvore() ? 1 : std::max(1, static_cast<int>(cubo_.grade().dimLinhas.size()));
}

int ModeloCubo::rowCount(const QModelIndex& pai) const
{
    // A valid parent means a question about a cell's children; a flat table has none, so the
    // answer must be 0.
    return pai.isValid() ? 0 : linhasCabecalho() + cubo_.grade().numLinhas();
}

int ModeloCubo::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : colunasCabecalho() + cubo_.grade().numColunas();
}

void ModeloCubo::recarrega()
{
    // A reset suffices because nothing is cached here. Views drop their indexes on a reset, while
    // the cube's own cursor is kept outside the model.
    beginResetModel();
    endResetModel();
}

QString ModeloCubo::texto(int linha, int coluna) const
{
    const Grade& g = cubo_.grade();
    const int lc = linhasCabecalho(), cc = colunasCabecalho();
    const size_t nf = g.fatos.size();
    if (linha < lc && coluna < cc) { // the corner: the row dimensions' names on the facts' row
        // The corner rows above the captions stay blank, and MesclasCubo joins them into one cell.
        // With two column dimensions, rows 0 and 1 are blank and row 2 carries the names.
        if (linha != lc - 1) return {};
        if (cubo_.modoArvore()) {
            QStringList nomes;
            for (const auto& n : g.dimLinhas)
                nomes << QString::fromStdString(n);
            return nomes.join(" / ");
        }
        return coluna < static_cast<int>(g.dimLinhas.size())
                   ? QString::fromStdString(g.dimLinhas[static_cast<size_t>(coluna)])
                   : QString();
    }
    if (linha < lc) { // column headers
        // Without facts there is no column group to find, and the division below would be by zero.
        if (nf == 0) return {};
        const int dc = coluna - cc;
        if (linha == lc - 1) return QString::fromStdString(cubo_.fatoDaColuna(dc).titulo());
        // Each column item takes up one column per fact: with 3 facts, data column 7 belongs to
        // item 7 / 3 = 2. The label is returned for all columns of a group, and the merge leaves
        // only the first one showing.
        const ItemEixo& item = g.colunas[static_cast<size_t>(dc) / nf];
        return QString::fromStdString(cubo_.rotuloMembro(1, item, static_cast<size_t>(linha)));
    }
    const int dl = linha - lc;
    const ItemEixo& item = g.linhas[static_cast<size_t>(dl)];
    if (coluna < cc) { // row headers: a member's label on the first row of its group
        if (cubo_.modoArvore()) {
            // Indents four spaces per level. {2023, Jan} sits at level 1 and gets 4 spaces; the
            // total of {2023} also gets level 1, so it lines up with the members it sums up.
            size_t nivel = item.total ? item.membros.size() : item.membros.size() - 1;
            // For an item without members, size() - 1 would wrap around to a huge unsigned number,
            // so the level is forced to 0.
            if (item.membros.empty()) nivel = 0;
            return QString(static_cast<int>(nivel) * 4, ' ') +
                   QString::fromStdString(cubo_.rotuloMembro(0, item, nivel));
        }
        const auto nivel = static_cast<size_t>(coluna);
        // Row labels are blanked rather than merged: after {2023, Jan}, the row {2023, Feb} leaves
        // column 0 empty and shows only Feb. The exports take the same texts, so they carry the
        // same blanks.
        if (dl > 0 && nivel < item.membros.size() &&
            mesmoPrefixo(item, g.linhas[static_cast<size_t>(dl) - 1], nivel))
            return {};
        return QString::fromStdString(cubo_.rotuloMembro(0, item, nivel));
    }
    return QString::fromStdString(cubo_.textoCelula(dl, coluna - cc));
}

QVariant ModeloCubo::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int linha = index.row(), coluna = index.column();
    const int lc = linhasCabecalho(), cc = colunasCabecalho();
    const bool cabecalho = linha < lc || coluna < cc;
    const Grade& g = cubo_.grade();
    switch (role) {
    case Qt::DisplayRole:
        return texto(linha, coluna);
    case Qt::TextAlignmentRole:
        if (cabecalho) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (cabecalho) return kFundoCabecalho;
        // Header cells have already returned, so both differences are zero or more and can index
        // the grid's items.
        const ItemEixo& l = g.linhas[static_cast<size_t>(linha - lc)];
        const ItemEixo& c = g.colunas[static_cast<size_t>(coluna - cc) / g.fatos.size()];
        // A total on either axis is enough to shade the cell, so total rows and total columns are
        // both tinted along their whole length.
        if (l.total || c.total) return kFundoTotal;
        return {};
    }
    case Qt::FontRole: {
        QFont f;
        if (cabecalho)
            f.setBold(linha == lc - 1 && coluna >= cc);
        else
            f.setBold(cubo_.fatoDaColuna(coluna - cc).negrito);
        return f;
    }
    case Qt::ForegroundRole:
        if (!cabecalho)
            if (const auto& cor = cubo_.fatoDaColuna(coluna - cc).cor) return corBgr(*cor);
        return {};
    default:
        return {};
    }
}

// --- view --------------------------------------------------------------------------------------

CuboVisao::CuboVisao(QWidget* parent) : QWidget(parent), cubo_(std::make_unique<Cubo>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    barra_ = new QWidget(this);
    barra_->setObjectName("barraDimensoes");
    layoutBarra_ = new QHBoxLayout(barra_);
    layoutBarra_->setContentsMargins(2, 2, 2, 2);
    titulo_ = new QLabel(this);
    titulo_->setObjectName("titulo");
    titulo_->hide();
    cabecalho_ = new QLabel(this);
    cabecalho_->setObjectName("cabecalho");
    // Keeps the cube's header text literal; markup in it is shown as typed and not rendered.
    cabecalho_->setTextFormat(Qt::PlainText);
    cabecalho_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cabecalho_->hide();
    tabela_ = new QTableView(this);
    tabela_->setObjectName("grade");
    modelo_ = new ModeloCubo(*cubo_, this);
    tabela_->setModel(modelo_);
    // The model carries its own header rows and columns as ordinary cells, so Qt's header bars
    // would only add section numbers.
    tabela_->horizontalHeader()->hide();
    tabela_->verticalHeader()->hide();
    tabela_->verticalHeader()->setDefaultSectionSize(20);
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A scrolling view receives its mouse events on the viewport, so the filter has to be
    // installed there and not on the table.
    tabela_->viewport()->installEventFilter(this);
    layout->addWidget(barra_);
    layout->addWidget(titulo_);
    layout->addWidget(cabecalho_);
    layout->addWidget(tabela_, 1);

    // Must come after setModel, which creates the selection model this connects to.
    connect(tabela_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) { celulaMudou(atual); });
    connect(tabela_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        int l = modelo_->linhaDados(i.row()), c = modelo_->colunaDados(i.column());
        if (l < 0 || c < 0) return;
        // The cell is made current first, so the cursor sent with the signal is that of the
        // double-clicked cell. Header cells were turned away above.
        defineCelulaAtual(l, c);
        emit detalhamento(cubo_->cursor());
    });
    connect(tabela_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        const Grade& g = cubo_->grade();
        int l = modelo_->linhaDados(i.row()), c = modelo_->colunaDados(i.column());
        // The path runs from the outermost member to the clicked column: on the row {2023, Jan},
        // column 0 sends 2023 alone and column 1 sends 2023 and Jan. On a total row the path can
        // be shorter than the level suggests, and an empty path sends nothing.
        if (l >= 0 && c < 0 && !cubo_->modoArvore()) { // a row member
            const ItemEixo& item = g.linhas[static_cast<size_t>(l)];
            QStringList caminho;
            for (size_t n = 0; n < item.membros.size() && n <= static_cast<size_t>(i.column()); ++n)
                caminho << QString::fromStdString(cubo_->rotuloMembro(0, item, n));
            if (!caminho.isEmpty()) emit cliqueCabecalho(caminho, i.column());
        } else if (l < 0 && c >= 0 && !g.fatos.empty() && i.row() < modelo_->linhasCabecalho() - 1) {
            // The condition above leaves out the row of fact captions, which belongs to no
            // dimension, and makes sure there is a fact count to divide by.
            const ItemEixo& item = g.colunas[static_cast<size_t>(c) / g.fatos.size()];
            QStringList caminho;
            for (size_t n = 0; n < item.membros.size() && n <= static_cast<size_t>(i.row()); ++n)
                caminho << QString::fromStdString(cubo_->rotuloMembro(1, item, n));
            if (!caminho.isEmpty()) emit cliqueCabecalho(caminho, i.row());
        }
    });
    // The callback covers later recalculations only, so the direct call below it draws the initial
    // state.
    cubo_->aoRecalcular = [this] { atualiza(); };
    atualiza();
}

CuboVisao::~CuboVisao()
{
    // The callback captures this widget, so it is cleared before the members begin to be
    // destroyed.
    cubo_->aoRecalcular = nullptr;
}

void CuboVisao::atualiza()
{
    const Titulo& t = cubo_->titulo;
    titulo_->setVisible(!t.texto.empty());
    titulo_->setText(QString::fromStdString(t.texto));
    QFont f = titulo_->font();
    // QFont does not accept point sizes of zero or less, hence the floor of 1.
    f.setPointSize(std::max(1, t.tamanhoFonte));
    f.setBold(true);
    titulo_->setFont(f);
    titulo_->setAlignment(t.layout == kTituloCentralizado ? Qt::AlignHCenter : Qt::AlignLeft);
    const Cabecalho& c = cubo_->cabecalho;
    cabecalho_->setVisible(!c.texto.empty());
    cabecalho_->setText(QString::fromStdString(c.texto));
    if (c.altura > 0) cabecalho_->setFixedHeight(c.altura);
    tabela_->setWordWrap(cubo_->quebraLinha);

    // The reset comes first because spans and sizes depend on the new grid. Row heights are fitted
    // after column widths, since the width decides where text wraps.
    modelo_->recarrega();
    aplicaSpans();
    tabela_->resizeColumnsToContents();
    if (cubo_->quebraLinha) tabela_->resizeRowsToContents();
    montaBarraDimensoes();
    const Grade& g = cubo_->grade();
    // The grid may have shrunk since the cursor was set: row 9 in a grid now 4 rows long becomes
    // row 3. An empty grid gives the range 0 to 0.
    int l = std::clamp(cubo_->cursor().linha, 0, std::max(0, g.numLinhas() - 1));
    int col = std::clamp(cubo_->cursor().coluna, 0, std::max(0, g.numColunas() - 1));
    cubo_->defineCelulaAtual(l, col);
    CursorCelula k = cubo_->cursor();
    // Tells listeners only when the fact really differs. The name is stored before the signal goes
    // out, so a slot that leads back here does not set off the same signal again.
    if (k.fato != fatoAtual_) {
        fatoAtual_ = k.fato;
        emit fatoAtualMudou(k);
    }
}

std::vector<Mescla> MesclasCubo(const Cubo& cubo, const ModeloCubo& modelo)
{
    std::vector<Mescla> r;
    const Grade& g = cubo.grade();
    const size_t nf = g.fatos.size();
    const int cc = modelo.colunasCabecalho();
    if (nf == 0) return r;
    // The corner spans the dimension rows; a column member spans the columns of its group. A span of
    // one cell is no merge: the grid refuses it and so does the workbook (one dimension on the columns
    // and one on the rows, as after a swap, leaves a corner of one cell).
    const int linhasCanto = modelo.linhasCabecalho() - 1;
    if (linhasCanto * cc > 1) r.push_back({0, 0, linhasCanto, cc});
    // For each level, joins runs of neighbouring columns with the same members down to that level.
    // Outer levels count too, so {2023, Jan} and {2024, Jan} stay apart at level 1.
    for (size_t nivel = 0; nivel < g.dimColunas.size(); ++nivel) {
        size_t i = 0;
        while (i < g.colunas.size()) {
            size_t j = i + 1;
            while (j < g.colunas.size() && mesmoPrefixo(g.colunas[i], g.colunas[j], nivel))
                ++j;
            // Width is items times facts: three items under 2023 with 2 facts make 6 columns, and
            // the next group starts at cc + 6. A width of 1 arises only from a lone item with a
            // single fact.
            int largura = static_cast<int>((j - i) * nf);
            if (largura > 1)
                r.push_back({static_cast<int>(nivel), cc + static_cast<int>(i * nf), 1, largura});
            i = j;
        }
    }
    return r;
}

void CuboVisao::aplicaSpans()
{
    // Spans of the previous grid would otherwise stay in place over cells that are no longer
    // merged.
    tabela_->clearSpans();
    for (const Mescla& m : MesclasCubo(*cubo_, *modelo_))
        tabela_->setSpan(m.linha, m.coluna, m.linhas, m.colunas);
}

void CuboVisao::montaBarraDimensoes()
{
    while (QLayoutItem* item = layoutBarra_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Looks for the name on the two axes, then among the dimensions off the axes. One found in
    // neither place counts as hidden and gets no button.
    auto eixoDe = [&](const std::string& nome) {
        for (int e = 0; e < 2; ++e)
            for (const auto& n : cubo_->eixo(e))
                if (n == nome) return e;
        for (const auto& n : cubo_->semEixo())
            if (n == nome) return kDimSemEixo;
        return kDimOculta;
    };
    for (const Dimensao& d : cubo_->dimensoes()) {
        int e = eixoDe(d.nome);
        if (e == kDimOculta) continue;
        auto* b = new QToolButton(barra_);
        QString nome = QString::fromStdString(d.nome);
        b->setObjectName("dim_" + nome);
        const char* onde = e == kDimLinhas ? "linhas" : e == kDimColunas ? "colunas" : "fora dos eixos";
        b->setText(nome);
        b->setToolTip(nome + " (" + QString::fromUtf8(onde) + ")");
        b->setCheckable(true);
        // A checked button means the dimension is on an axis. Clicking toggles the mark by itself,
        // so menuDimensao rebuilds the bar when nothing was chosen, to show the true state again.
        b->setChecked(e != kDimSemEixo);
        connect(b, &QToolButton::clicked, this, [this, nome, b] { menuDimensao(nome, b); });
        layoutBarra_->addWidget(b);
    }
    layoutBarra_->addStretch(1);
}

void CuboVisao::menuDimensao(const QString& nome, QWidget* botao)
{
    Dimensao& d = cubo_->dimensao(nome.toStdString());
    QMenu menu;
    QAction* linhas = menu.addAction(QString::fromUtf8("Nas linhas"));
    QAction* colunas = menu.addAction(QString::fromUtf8("Nas colunas"));
    QAction* fora = menu.addAction(QString::fromUtf8("Fora dos eixos"));
    menu.addSeparator();
    QAction* aberta = menu.addAction(QString::fromUtf8("Membros abertos"));
    aberta->setCheckable(true);
    aberta->setChecked(d.aberta);
    QAction* totais = menu.addAction(QString::fromUtf8("Totais"));
    totais->setCheckable(true);
    totais->setChecked(d.mostraTotais);
    // Opens the menu right under the button. Dismissing it returns null, which matches none of the
    // actions and ends in the last branch.
    QAction* escolha = menu.exec(botao->mapToGlobal(QPoint(0, botao->height())));
    const std::string n = nome.toStdString();
    if (escolha == linhas) {
        // Set before the move, so any recalculation the move starts already finds the dimension
        // open. Moving it off the axes leaves this setting as it was.
        d.aberta = true;
        cubo_->moveDimensao(n, kDimLinhas);
    } else if (escolha == colunas) {
        d.aberta = true;
        cubo_->moveDimensao(n, kDimColunas);
    } else if (escolha == fora) {
        cubo_->moveDimensao(n, kDimSemEixo);
    } else if (escolha == aberta) {
        // The field is changed directly on the dimension, so the cube has to be told through
        // alterado.
        d.aberta = !d.aberta;
        cubo_->alterado();
    } else if (escolha == totais) {
        d.mostraTotais = !d.mostraTotais;
        cubo_->alterado();
    } else {
        montaBarraDimensoes();
    }
}

void CuboVisao::defineCelulaAtual(int linha, int coluna)
{
    // Converts data coordinates to table ones: with 3 header rows and 2 header columns, data cell
    // (4, 1) is table cell (7, 3). Outside the table the index is invalid, and celulaMudou then
    // does nothing.
    QModelIndex i = modelo_->index(linha + modelo_->linhasCabecalho(), coluna + modelo_->colunasCabecalho());
    if (i.isValid() && tabela_->currentIndex() != i)
        tabela_->setCurrentIndex(i); // celulaMudou follows
    else
        celulaMudou(i);
}

void CuboVisao::celulaMudou(const QModelIndex& atual)
{
    // Header cells and invalid indexes give a negative row or column here, so moving onto a header
    // leaves the cube's cursor on the last data cell.
    int l = modelo_->linhaDados(atual.row()), c = modelo_->colunaDados(atual.column());
    if (!atual.isValid() || l < 0 || c < 0) return;
    cubo_->defineCelulaAtual(l, c);
    CursorCelula k = cubo_->cursor();
    if (k.fato != fatoAtual_) {
        fatoAtual_ = k.fato;
        emit fatoAtualMudou(k);
    }
}

bool CuboVisao::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == tabela_->viewport() && evento->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(evento);
        int botao = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4;
        QModelIndex i = tabela_->indexAt(m->position().toPoint());
        // A right press on a data cell moves the current cell before the signal is sent, so a
        // listener opening a context menu finds the cursor already there. On a header cell the
        // signal still goes out but the cursor stays.
        if (botao == 2 && i.isValid() && modelo_->linhaDados(i.row()) >= 0 &&
            modelo_->colunaDados(i.column()) >= 0)
            defineCelulaAtual(modelo_->linhaDados(i.row()), modelo_->colunaDados(i.column()));
        emit botaoMouse(botao);
        // Consumes the right press, so the table does not handle it a second time; other buttons
        // go on to the table's normal selection.
        if (botao == 2) return true;
    }
    return QWidget::eventFilter(alvo, evento);
}

} // namespace ambrel::cubo
