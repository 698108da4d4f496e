// List, grid and control helpers.
#include "shell/controles.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <map>

#include "data/consultas.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// Fills, edits and paints combos, lists and grids, and steers keys, focus and the pointer.
// GradeDados shows a caller's ArrayGrade through its model: text typed in a cell goes from the
// delegate to editaCelula, which runs the screen's handlers around the write to the array. The
// list helpers run a query and later turn the marked items back into SQL lists, using the code
// stored with each item. The key helpers share one convention: a handler sets the key code to 0 to
// refuse it.
std::string maiusculas(const std::string& s)
{
    return QString::fromStdString(s).toUpper().toStdString();
}

QTableWidgetItem* itemDe(QTableWidget* grid, int r, int c)
{
    QTableWidgetItem* it = grid->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        grid->setItem(r, c, it);
    }
    return it;
}

unsigned corFundo(QTableWidget* grid, int r, int c)
{
    QTableWidgetItem* it = grid->item(r, c);
    // A cell with no item or no brush counts as white, so an unpainted grid compares like one
    // painted white.
    if (!it || it->background().style() == Qt::NoBrush) return kCorBranca;
    return CorDeVB(it->background().color());
}

// Changes a cell's item while it is out of the grid, then puts it back. An item changed in place
// makes the grid look up its position, and once rows above it were removed the position it
// remembers is stale and the look-up searches the whole table; an item put back learns its
// position anew. A sorting grid would re-sort on the put-back, so there the item changes in place.
template <class Altera>
void alteraItem(QTableWidget* grid, int r, int c, Altera&& altera)
{
    if (grid->isSortingEnabled()) {
        altera(itemDe(grid, r, c));
        return;
    }
    // Between takeItem and setItem the item belongs to this function, not to the grid, so altera
    // must neither throw nor delete it.
    QTableWidgetItem* it = grid->takeItem(r, c);
    if (!it) it = new QTableWidgetItem;
    altera(it);
    grid->setItem(r, c, it);
}

void pintaLinha(QTableWidget* grid, int r, unsigned cor, bool textoPreto, bool negrito = false)
{
    const QBrush fundo(CorVB(cor));
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Green cells keep their colour and font through striping and through the total row.
        if (corFundo(grid, r, c) == kCorVerde) continue;
        alteraItem(grid, r, c, [&](QTableWidgetItem* it) {
            it->setBackground(fundo);
            if (textoPreto) it->setForeground(Qt::black);
            if (negrito) {
                QFont f = it->font();
                f.setBold(true);
                it->setFont(f);
            }
        });
    }
}

// A number written with the machine's regional settings (Brazilian: comma decimal mark).
std::optional<Decimal> numeroRegional(std::string t)
{
    t = Apara(t);
    // Blank text is no number, not zero, so the sums skip it.
    if (t.empty()) return std::nullopt;
    if (auto d = Decimal::deTextoBr(t)) return d;
    return std::nullopt;
}

std::optional<Decimal> numeroDe(const db::Valor& v)
{
    if (v.numerico()) return v.decimal();
    if (v.tipo() != db::TipoValor::Texto) return std::nullopt;
    std::string t = Apara(v.texto());
    // Decimal::deTexto has the first say and the regional reading is tried only when it fails, so
    // a text that both accept takes the first meaning.
    if (auto d = Decimal::deTexto(t)) return d;
    return numeroRegional(t);
}

} // namespace

QColor CorVB(unsigned bgr)
{
    // Red sits in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. Bits above the
    // 24th are ignored.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

unsigned CorDeVB(const QColor& c)
{
    // The inverse of CorVB, without the alpha channel: QColor(0, 255, 0) gives 0xFF00.
    return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
           (static_cast<unsigned>(c.blue()) << 16);
}

// ---- data combo and data grid

void DataCombo::defineColunas(std::string listField, std::string boundColumn)
{
    // These names are used when defineFonte reads the rows, so they must be set before it is
    // called.
    listField_ = std::move(listField);
    boundColumn_ = std::move(boundColumn);
}

void DataCombo::defineFonte(const db::Recordset* fonte)
{
    clear();
    vinculos_.clear();
    if (!fonte) return;
    // The loop moves a clone, as the caller's recordset is const.
    db::Recordset rs = fonte->clone();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        addItem(QString::fromStdString(rs[listField_].textoOu("")));
        // vinculos_ runs parallel to the combo's items: position i holds the bound value of item
        // i. Adding items elsewhere would break BoundText.
        vinculos_.push_back(rs[boundColumn_].valor());
    }
    // Qt makes the first item added to an empty combo the current one; this leaves nothing chosen
    // after a load.
    setCurrentIndex(-1);
}

db::Valor DataCombo::BoundText() const
{
    int i = currentIndex();
    // With nothing chosen the index is -1 and a default-constructed value comes back.
    return i >= 0 && static_cast<size_t>(i) < vinculos_.size() ? vinculos_[static_cast<size_t>(i)]
                                                               : db::Valor();
}

void DataCombo::defineBoundText(const db::Valor& valor)
{
    for (size_t i = 0; i < vinculos_.size(); ++i)
        if (!valor.nulo() && vinculos_[i].textoOu("") == valor.texto()) {
            setCurrentIndex(static_cast<int>(i));
            return;
        }
    setCurrentIndex(-1);
}

namespace {
// Hands the editor's text to the grid's own edit path instead of writing the model directly, and
// turns a "." typed in the editor into "," when the grid asks for it.
class DelegadoGrade : public QStyledItemDelegate {
  public:
    explicit DelegadoGrade(GradeDados* grade) : QStyledItemDelegate(grade), grade_(grade) {}
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao,
                          const QModelIndex& indice) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(pai, opcao, indice);
        // The filter is what lets eventFilter see the keys typed in the editor. createEditor is
        // const in Qt while installEventFilter needs a non-const object, hence the cast.
        if (editor) editor->installEventFilter(const_cast<DelegadoGrade*>(this));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& indice) const override
    {
        auto* linha = qobject_cast<QLineEdit*>(editor);
        if (!linha || !grade_->array()) return;
        // A cell opened and left as it was is no edit: its checks would rewrite it from what it
        // shows (a rounded percentage recomputing its amount).
        if (linha->text() == indice.data(Qt::EditRole).toString()) return;
        // Model rows count from 0 and array rows from LowerBound(1): with a lower bound of 1,
        // model row 0 becomes array row 1. The column stays zero-based, as editaCelula expects.
        grade_->editaCelula(grade_->array()->LowerBound(1) + indice.row(), indice.column(), linha->text());
    }

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::KeyPress && grade_->KeyPress) {
            auto* e = static_cast<QKeyEvent*>(evento);
            // A result of 0 means that the handler refused the key; returning true keeps it from
            // the editor.
            if (!e->text().isEmpty() && grade_->filtraTecla(grade_->currentIndex().column(), e->text()) == 0)
                return true;
        }
        if (evento->type() == QEvent::KeyPress && grade_->pontoVirgula &&
            PontoComoVirgula(static_cast<QKeyEvent*>(evento))) {
            QKeyEvent virgula(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, ",");
            // The comma passes through this same filter, so KeyPress judges it too. Its text is no
            // longer ".", so it is not replaced again.
            QApplication::sendEvent(alvo, &virgula);
            return true;
        }
        return QStyledItemDelegate::eventFilter(alvo, evento);
    }

  private:
    GradeDados* grade_;
};
} // namespace

bool PontoComoVirgula(const QKeyEvent* e)
{
    // The text is compared, not the key code, so any key that types a point counts, on the keypad
    // too.
    return e->text() == ".";
}

void AlargaColunasAosTitulos(QTableView* grade)
{
    QHeaderView* h = grade->horizontalHeader();
    // Columns are only ever widened. Hidden ones and those set to width 0 stay as they are, since
    // a zero width also serves to hide a column.
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c) && h->sectionSize(c) > 0 && h->sectionSize(c) < h->sectionSizeHint(c))
            h->resizeSection(c, h->sectionSizeHint(c));
}

GradeDados::GradeDados(QWidget* parent) : QTableView(parent), modelo_(new ModeloArrayGrade(nullptr, this))
{
    // Model and delegate have the grid as parent, so Qt deletes them with it.
    setModel(modelo_);
    setItemDelegate(new DelegadoGrade(this));
    // A key typed on a cell opens its editor with that key, as a double-click or F2 opens it.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    // A reload gives the columns their default width again: each keeps room for its title.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] { AlargaColunasAosTitulos(this); });
}

QString GradeDados::celula(int linha, int coluna) const
{
    const ArrayGrade* a = array();
    // Rows come in the array's own numbering but columns count from 0: with LowerBound(2) equal to
    // 1, coluna 0 reads array column 1. Positions past the bounds give an empty text.
    const int c = coluna + (a ? a->LowerBound(2) : 0);
    if (!a || linha < a->LowerBound(1) || linha > a->UpperBound(1) || c > a->UpperBound(2)) return {};
    const db::Valor& v = a->Value(linha, c);
    return v.nulo() ? QString() : QString::fromStdString(v.texto());
}

void GradeDados::defineCelula(int linha, int coluna, const QString& valor)
{
    ArrayGrade* a = array();
    if (!a) return;
    a->SetValue(linha, a->LowerBound(2) + coluna, db::Valor(valor.toStdString()));
    // SetValue goes straight to the array, past the model, so the signal is needed for the view to
    // show the new value. The row is turned back into a zero-based one for it.
    const QModelIndex i = modelo_->index(linha - a->LowerBound(1), coluna);
    emit modelo_->dataChanged(i, i);
}

int GradeDados::linhaAtual() const
{
    const ArrayGrade* a = array();
    const int base = a ? a->LowerBound(1) : 1;
    // With no current cell, row() is -1 and the first row of the array is returned.
    return base + std::max(0, currentIndex().row());
}

// Takes an array row and a zero-based column, and returns true once the value is in the array,
// false when the cell cannot be edited or the edit was refused. BeforeColUpdate runs before the
// write and the other handlers after it.
bool GradeDados::editaCelula(int linha, int coluna, const QString& valor)
{
    ArrayGrade* a = array();
    if (!a || linha < a->LowerBound(1) || linha > a->UpperBound(1) || modelo_->somenteLeitura(coluna))
        return false;
    // Must be found out before the write: AfterInsert is run only when the row had no text in any
    // column until now.
    bool linhaVazia = true;
    for (int c = 0; c < numColunas() && linhaVazia; ++c)
        linhaVazia = celula(linha, c).isEmpty();
    EdicaoCelula e{linha, coluna, celula(linha, coluna), valor, false};
    // The events below may commit the grid's pending edit: that is this one, already on its way.
    struct Gravando {
        bool& f;
        // Clears gravandoCelula_ on every way out, so that confirmaEdicao works again after a
        // refused edit as after a written one.
        ~Gravando() { f = false; }
    } gravando{gravandoCelula_ = true};
    // The handlers run inside the view's event handling, which no error may cross.
    auto seguro = [this](const std::function<void()>& passo) {
        try {
            passo();
            return true;
        } catch (const ErroSistema& erro) {
            // The error is shown to the user and becomes a false result. Only ErroSistema is
            // handled here.
            bool conexao = false;
            TrataErro(erro, true, false, false, conexao, false, window()->objectName().toStdString());
            return false;
        }
    };
    // An error in the handler counts as a refusal, so a value whose check failed is not written.
    if (BeforeColUpdate && !seguro([&] { BeforeColUpdate(e); })) e.cancelar = true;
    if (e.cancelar) {
        // Nothing was written to the array, so the reload brings back the stored value.
        modelo_->recarrega();
        return false;
    }
    // Writes e.valor and not the parameter, so a value changed in e by BeforeColUpdate is the one
    // stored.
    defineCelula(linha, coluna, e.valor);
    // The handlers share one guard: an error in one skips those after it, but the value stays
    // written and the method still returns true.
    seguro([&] {
        if (AfterColUpdate) AfterColUpdate(coluna);
        if (linhaVazia && AfterInsert) AfterInsert();
        if (AfterUpdate) AfterUpdate();
    });
    return true;
}

void GradeDados::excluiLinha(int linha)
{
    ArrayGrade* a = array();
    if (!a || linha < a->LowerBound(1) || linha > a->UpperBound(1)) return;
    // The rows below move up one and the last is emptied; the array keeps its size. Deleting row 2
    // of 4 copies 3 to 2 and 4 to 3, then blanks 4.
    for (int l = linha; l <= a->UpperBound(1); ++l)
        for (int c = a->LowerBound(2); c <= a->UpperBound(2); ++c)
            a->SetValue(l, c, l < a->UpperBound(1) ? a->Value(l + 1, c) : db::Valor());
    // The copying went past the model, so the view is reset before AfterDelete runs.
    modelo_->recarrega();
    if (AfterDelete) AfterDelete();
}

int GradeDados::filtraTecla(int coluna, const QString& texto) const
{
    int tecla = texto.isEmpty() ? 0 : texto.at(0).unicode();
    // Codes below 32, such as Backspace, Enter and Escape, skip the handler and come back
    // unchanged, so a screen's filter cannot block them. The handler may change the code; 0
    // refuses the key.
    if (KeyPress && tecla >= 32) KeyPress(coluna, tecla);
    return tecla;
}

void GradeDados::defineColunasBotao(const QList<int>& colunas)
{
    colunasBotao_ = colunas;
    // The button is made once; later calls only change the columns it appears in.
    if (!botao_) {
        botao_ = new QToolButton(viewport());
        botao_->setObjectName("botaoCelula");
        botao_->setText("...");
        botao_->setToolTip(QString::fromUtf8("Pesquisar"));
        // A click must not take the focus away from the grid.
        botao_->setFocusPolicy(Qt::NoFocus);
        connect(botao_, &QToolButton::clicked, this, [this] {
            if (ButtonClick) ButtonClick(currentIndex().column());
        });
    }
    posicionaBotao();
}

void GradeDados::currentChanged(const QModelIndex& atual, const QModelIndex& anterior)
{
    QTableView::currentChanged(atual, anterior);
    posicionaBotao();
}

void GradeDados::updateGeometries()
{
    QTableView::updateGeometries();
    // A new layout can move the current cell, and the button has to follow it.
    posicionaBotao();
}

void GradeDados::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    // The first showing (the header polished with the window) can put every column back to the
    // default width: each keeps room for its title, as after a reload.
    AlargaColunasAosTitulos(this);
}

void GradeDados::posicionaBotao()
{
    if (!botao_) return;
    const QModelIndex i = currentIndex();
    const QRect r = i.isValid() ? visualRect(i) : QRect();
    // Hidden when there is no current cell, when its column has no button, or when the cell has no
    // visible area.
    if (!i.isValid() || !colunasBotao_.contains(i.column()) || r.isEmpty()) {
        botao_->hide();
        return;
    }
    const int lado = r.height();
    // A square as high as the cell, against its right edge. QRect::right() is the last pixel
    // inside, hence the + 1: a cell at x 100, 80 wide and 20 high, puts the button at 160 to 179.
    botao_->setGeometry(r.right() - lado + 1, r.top(), lado, lado);
    botao_->show();
    botao_->raise();
}

void GradeDados::acionaPesquisa()
{
    // ButtonClick is tried first whatever the column; the cell's editor opens only on a grid
    // without that handler.
    if (ButtonClick)
        ButtonClick(currentIndex().column());
    else if (currentIndex().isValid())
        edit(currentIndex());
}

void GradeDados::keyPressEvent(QKeyEvent* e)
{
    // While a cell is being edited, the delegate's event filter deals with the keys instead.
    if (state() != QAbstractItemView::EditingState) {
        // A refused key is dropped here, before it can open an editor.
        if (!e->text().isEmpty() && KeyPress && filtraTecla(currentIndex().column(), e->text()) == 0) return;
        // F2 reaches the grid only when no shortcut of the window took it (the shortcut menu's
        // "Incluir" takes it wherever the screen has it and its mode allows it).
        if (e->key() == Qt::Key_F2 && ButtonClick) {
            ButtonClick(currentIndex().column());
            return;
        }
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
            excluiLinha(linhaAtual());
            return;
        }
        if (pontoVirgula && PontoComoVirgula(e)) {
            QKeyEvent virgula(QEvent::KeyPress, Qt::Key_Comma, e->modifiers(), ",");
            // The comma goes to the base class in place of the point, so an editor opened by this
            // key starts with the comma.
            QTableView::keyPressEvent(&virgula);
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void GradeDados::defineColunas(const QStringList& titulos)
{
    titulos_ = titulos;
    modelo_->defineTitulos(titulos);
    // The titles may need more room than the present widths give.
    AlargaColunasAosTitulos(this);
}

void GradeDados::defineArray(ArrayGrade* array)
{
    modelo_->defineArray(array);
}

// For use before the arrays shown by the screen's grids are destroyed, since the grids are bound
// to arrays that belong to the screen.
void DesligaGradesDados(QWidget* tela)
{
    // The model's reset releases the views' editors without writing them.
    for (GradeDados* g : tela->findChildren<GradeDados*>())
        g->defineArray(nullptr);
}

void GradeDados::confirmaEdicao()
{
    // With gravandoCelula_ set, editaCelula is already writing this edit; committing again from
    // one of its handlers would enter it a second time.
    if (gravandoCelula_ || state() != QAbstractItemView::EditingState) return;
    for (QWidget* w : viewport()->findChildren<QWidget*>())
        if (w->isVisible() && w->parentWidget() == viewport()) {
            // commitData reaches editaCelula by way of the delegate's setModelData, so the
            // handlers run as if the user had left the cell. NoHint closes the editor without
            // opening another.
            commitData(w);
            closeEditor(w, QAbstractItemDelegate::NoHint);
        }
}

// ---- list boxes

void DefineEstiloCheck(QListWidget* lista)
{
    // CarregaLista reads this property when it creates the items, so it must be set before the
    // list is loaded.
    lista->setProperty("estiloCheck", true);
}

bool ItemSelecionado(const QListWidgetItem* item)
{
    // A checkable item is judged by its check box and its highlight is ignored; other items are
    // judged by the highlight.
    if (item->flags() & Qt::ItemIsUserCheckable) return item->checkState() == Qt::Checked;
    return item->isSelected();
}

void DefineItemSelecionado(QListWidgetItem* item, bool selecionado)
{
    if (item->flags() & Qt::ItemIsUserCheckable)
        item->setCheckState(selecionado ? Qt::Checked : Qt::Unchecked);
    else
        item->setSelected(selecionado);
}

int ItemData(const QListWidgetItem* item)
{
    // An item without stored data gives 0.
    return item->data(Qt::UserRole).toInt();
}

void CarregaLista(QListWidget* lista, const std::string& tabela, const std::string& colunaTexto,
                  const std::string& colunasDados, const std::string& condicao, const std::string& ordem,
                  bool selecionar, bool todasLinhas, bool nomeProprio)
{
    lista->clear();
    // A single-selection list could hold only one marked item, which would defeat selecionar and
    // the lists of codes. Lists with check boxes keep their mode.
    if (lista->selectionMode() == QAbstractItemView::SingleSelection &&
        !lista->property("estiloCheck").toBool())
        lista->setSelectionMode(QAbstractItemView::MultiSelection);
    // The parts go into the statement as given, so the caller must pass valid SQL with values
    // already quoted. Text "Nome", data "Codigo" and table "Clientes" make "Select DISTINCT top
    // 32767 Nome,Codigo From Clientes".
    std::string sql = todasLinhas ? "Select  top 32767 " : "Select DISTINCT top 32767 ";
    sql += colunaTexto;
    if (!colunasDados.empty()) sql += "," + colunasDados;
    sql += " From " + tabela;
    if (!condicao.empty()) sql += " Where " + condicao;
    if (!ordem.empty()) sql += " Order By " + ordem;
    db::Recordset rs;
    AbreRecordset(rs, "", "", "", "", true, sql);
    // The list was cleared above, so a query that does not open leaves it empty.
    if (!rs.aberto()) return;
    bool check = lista->property("estiloCheck").toBool();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        std::string texto = Apara(rs.campo(size_t{0}).textoOu(""));
        texto = nomeProprio ? FormataNomeProprio(texto) : maiusculas(texto);
        // Passing lista to the constructor adds the item at once; setSelected, used below, has no
        // effect on an item outside a list.
        auto* item = new QListWidgetItem(QString::fromStdString(texto), lista);
        // The flag has to be set before DefineItemSelecionado, which chooses between check box and
        // highlight by it.
        if (check) item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        if (check) item->setCheckState(Qt::Unchecked);
        // Only the first data column is kept, and a null becomes 0.
        if (!colunasDados.empty() && rs.numCampos() > 1)
            item->setData(Qt::UserRole, static_cast<int>(rs.campo(size_t{1}).inteiroOu(0)));
        DefineItemSelecionado(item, selecionar);
    }
    // NoUpdate moves the current row without touching the selection just made.
    if (lista->count() > 0) lista->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

namespace {

std::string junta(const std::vector<std::string>& partes)
{
    std::string s;
    for (const auto& p : partes)
        s += (s.empty() ? "" : ",") + p;
    return s;
}

} // namespace

std::string MontaListaSelecionados(const QListWidget* lista, bool semParenteses)
{
    std::vector<long long> codigos;
    for (int i = 0; i < lista->count(); ++i)
        if (ItemSelecionado(lista->item(i))) codigos.push_back(ItemData(lista->item(i)));
    // Nothing marked gives an empty text even when parentheses are wanted, so the caller can leave
    // the condition out.
    if (codigos.empty()) return "";
    std::string s = ListaCodigosSql(codigos);
    return semParenteses ? s : "(" + s + ")";
}

std::string MontaListaTodos(const QListWidget* lista, bool semParenteses)
{
    std::vector<long long> codigos;
    for (int i = 0; i < lista->count(); ++i)
        codigos.push_back(ItemData(lista->item(i)));
    std::string s = codigos.empty() ? "" : ListaCodigosSql(codigos);
    return semParenteses ? s : "(" + s + ")";
}

std::string MontaListaTextos(const QListWidget* lista, bool semParenteses)
{
    std::vector<std::string> textos;
    for (int i = 0; i < lista->count(); ++i)
        if (ItemSelecionado(lista->item(i))) textos.push_back(TextoSql(lista->item(i)->text().toStdString()));
    if (textos.empty()) return "";
    return semParenteses ? junta(textos) : "(" + junta(textos) + ")";
}

void SelecionaTodosItens(QListWidget* lista, bool marcar)
{
    if (lista->count() == 0) return;
    for (int i = 0; i < lista->count(); ++i)
        DefineItemSelecionado(lista->item(i), marcar);
    lista->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void DesmarcaOutrosItens(QListWidget* lista, int indice)
{
    if (indice < 0 || indice >= lista->count()) return;
    int dado = ItemData(lista->item(indice));
    // Items are compared by their code, not their position, so others with the same code as the
    // chosen one stay marked.
    for (int i = 0; i < lista->count(); ++i)
        if (ItemSelecionado(lista->item(i)) && ItemData(lista->item(i)) != dado)
            DefineItemSelecionado(lista->item(i), false);
}

bool CarregaDataCombo(DataCombo* combo, const std::string& tabela, const std::string& colunas,
                      const std::string& condicao, const std::string& ordem, bool selecionaPrimeiro)
{
    // Emptied first, so that a failed query does not leave the former items on show.
    combo->defineFonte(nullptr);
    db::Recordset rs;
    if (!AbreRecordset(rs, tabela, colunas, condicao, ordem)) return false;
    combo->defineFonte(&rs);
    if (selecionaPrimeiro) {
        rs.moveFirst();
        // The first column of the first row is looked up among the bound values, so colunas must
        // begin with the bound column when selecionaPrimeiro is set.
        combo->defineBoundText(rs.campo(size_t{0}).valor());
    }
    return true;
}

// ---- flexible grids

void LimpaGrid(QTableWidget* grid, int& linhas)
{
    // linhas is also an output: a 0 becomes 2 for the caller, the heading row and one blank row.
    if (linhas == 0) linhas = 2;
    // The rows that go are dropped whole first; only those that stay are blanked.
    const int ficam = std::min(grid->rowCount(), linhas);
    grid->setRowCount(linhas);
    // Row 0 holds the headings and is left alone. Only the text is cleared; colours and other item
    // data stay. Going from 10 rows to 4 blanks rows 1 to 3.
    for (int r = 1; r < ficam; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->item(r, c)) alteraItem(grid, r, c, [](QTableWidgetItem* it) { it->setText(""); });
    grid->viewport()->update();
}

void RemoveLinhaGrid(QTableWidget* grid, int linha)
{
    const int n = grid->rowCount(), colunas = grid->columnCount();
    if (linha < 0 || linha >= n) return;
    // In a sorting grid each setItem could reorder the rows during the move, so the row is removed
    // directly.
    if (grid->isSortingEnabled()) {
        grid->removeRow(linha);
        return;
    }
    for (int c = 0; c < colunas; ++c)
        delete grid->takeItem(linha, c);
    // Putting the items back one row up gives each its new position, and only an emptied last row
    // is left to remove. Removing row 2 of rows 0 to 4 moves 3 to 2 and 4 to 3, then drops row 4.
    // A cell without an item simply leaves the cell above it empty.
    for (int r = linha + 1; r < n; ++r)
        for (int c = 0; c < colunas; ++c)
            if (QTableWidgetItem* it = grid->takeItem(r, c)) grid->setItem(r - 1, c, it);
    grid->removeRow(n - 1);
}

void ColoreLinhasGrid(QTableWidget* grid, int linhaTotal, int primeiraLinha, bool textoPreto)
{
    MostraAmpulheta();
    int listra = 0;
    int ultima = grid->rowCount() - 1;
    for (int r = primeiraLinha; r <= ultima; ++r) {
        if (listra == 0) {
            // currentColumn() is -1 when no cell is current; column 0 is then used.
            int c = std::max(0, grid->currentColumn());
            if (corFundo(grid, r, c) != kCorListra) pintaLinha(grid, r, kCorBranca, textoPreto);
            listra = 1;
        } else {
            unsigned cor = corFundo(grid, r, 0);
            pintaLinha(grid, r, cor != kCorListra ? kCorListra : kCorBranca, textoPreto);
            listra = 0;
        }
        // The last row is painted again over its stripe, in bold, when linhaTotal is exactly 1.
        if (linhaTotal == 1 && r == ultima) {
            pintaLinha(grid, r, kCorTotal, textoPreto, true);
            listra = 0;
        }
    }
    UI().processaEventos();
    MostraCursorNormal();
}

void CopiaGridMemoria(QTableWidget* grid, bool incluiOcultas)
{
    bool temTexto = false;
    for (int r = 0; r < grid->rowCount() && !temTexto; ++r)
        for (int c = 1; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* it = grid->item(r, c); it && !Apara(it->text().toStdString()).empty()) {
                temTexto = true;
                break;
            }
    QClipboard* area = QApplication::clipboard();
    if (!temTexto) {
        // The former clipboard content goes even though there is nothing to copy.
        area->clear();
        MostraCursorNormal();
        MostraAdvertencia("Grid não possui registros para serem copiados para a memória.");
        return;
    }
    QString texto;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            // A column narrowed to nothing counts as hidden too.
            bool oculta = grid->isColumnHidden(c) || grid->columnWidth(c) < 1;
            if (oculta && !incluiOcultas) continue;
            QTableWidgetItem* it = grid->item(r, c);
            if (it && !it->text().isEmpty())
                texto += it->text();
            else if (it && it->data(kPapelMarcado).toBool())
                texto += "X";
            // The tab follows each copied column, the last one included: "A" and "B" give "A",
            // tab, "B", tab and the line end.
            texto += '\t';
        }
        UI().processaEventos();
        texto += "\r\n";
    }
    area->clear();
    area->setText(texto);
    MostraInformacao("Os dados foram copiados para memória.");
}

double SomaColunaFlexGrid(const QTableWidget* grid, int coluna, bool somenteMarcadas,
                          const std::string& valorFiltro, int colunaFiltro)
{
    // Adding in Decimal and converting once at the end avoids piling up binary rounding errors
    // from row to row.
    Decimal total;
    std::string filtro = Apara(valorFiltro);
    // Row 0 holds the headings.
    for (int r = 1; r < grid->rowCount(); ++r) {
        QTableWidgetItem* it = grid->item(r, coluna);
        if (!it) continue;
        auto n = numeroRegional(it->text().toStdString());
        if (!n) continue;
        bool conta;
        if (somenteMarcadas) {
            QTableWidgetItem* marca = grid->item(r, 0);
            // With somenteMarcadas the mark kept in column 0 decides alone and the filter value is
            // ignored.
            conta = marca && marca->data(kPapelMarcaLinha).toInt() == 1;
        } else {
            QTableWidgetItem* f = grid->item(r, colunaFiltro);
            // An empty filter counts each row that holds a number; otherwise the trimmed texts
            // must be identical.
            conta = filtro.empty() || (f && Apara(f->text().toStdString()) == filtro);
        }
        if (conta) total += *n;
    }
    return total.paraDouble();
}

// ---- data grids and arrays

void CarregaGridArray(GradeDados* grid, ArrayGrade& array, int linhas, int& colunas, bool limpar)
{
    if (limpar) array.Clear();
    // colunas is an output taken from the grid, so the grid's columns must be defined before this
    // call.
    colunas = grid->numColunas();
    array.ReDim(1, linhas, 1, colunas);
    // The grid is given the array's address, so the array has to outlive the binding or be
    // detached first.
    grid->defineArray(&array);
    grid->setProperty("Appearance", 2);
    grid->setFrameShape(QFrame::NoFrame);
}

void ConfirmaEdicaoGrid(GradeDados* grid)
{
    try {
        grid->confirmaEdicao();
    } catch (...) {
    }
}

bool ComparaValores(const db::Valor& valor, const db::Valor& referencia, int comparacao)
{
    // A null value never matches, not even for "different" or against a null reference.
    if (valor.nulo()) return false;
    auto v = numeroDe(valor), r = numeroDe(referencia);
    switch (comparacao) {
    case 0:
        // When either side is a number both must be, otherwise error 13 is raised. Only two
        // non-numbers are compared as text.
        if (v || r) {
            if (!v || !r) throw ErroSistema(13, "Type mismatch", "ComparaValores");
            return *v == *r;
        }
        return valor.texto() == referencia.textoOu("");
    case 1:
        // Unlike equality, a number against a non-number raises no error here; their texts are
        // compared.
        if (v && r) return !(*v == *r);
        return valor.texto() != referencia.textoOu("");
    case 2:
    case 3:
    case 4:
    case 5:
        if (!v || !r) throw ErroSistema(13, "Type mismatch", "ComparaValores");
        // The codes are 2 greater, 3 less, 4 greater or equal and 5 less or equal, all expressed
        // through the one operator "<".
        if (comparacao == 2) return *r < *v;
        if (comparacao == 3) return *v < *r;
        if (comparacao == 4) return !(*v < *r);
        return !(*r < *v);
    default:
        return false;
    }
}

namespace {

// The decimals a display format keeps ("0.00" 2, "#,##0" 0, "Standard" 2); nullopt when it keeps
// the number as it is ("" or "General Number").
std::optional<int> casasDoFormato(const std::string& formato)
{
    if (formato.empty()) return std::nullopt;
    const std::string f = QString::fromStdString(formato).toLower().toStdString();
    if (f == "general number") return std::nullopt;
    if (f == "standard" || f == "fixed" || f == "currency") return 2;
    // A format of our own: the digit placeholders after the decimal point of its first section.
    const std::string secao = f.substr(0, f.find(';'));
    size_t i = secao.find('.');
    // Without a decimal point the format shows whole numbers, so "#,##0" gives 0.
    if (i == std::string::npos) return 0;
    int casas = 0;
    // Counting stops at the first other character: "#,##0.00 %" gives 2.
    for (++i; i < secao.size() && (secao[i] == '0' || secao[i] == '#'); ++i)
        ++casas;
    return std::min(casas, Decimal::kEscala);
}

} // namespace

double SomaColunaArray(const ArrayGrade& array, int coluna, int colunaFiltro, const db::Valor& valorFiltro,
                       const std::string& formato, int comparacao)
{
    try {
        Decimal total;
        // Rows start at 1, as CarregaGridArray dimensions them.
        for (int r = 1; r <= array.UpperBound(1); ++r) {
            auto n = numeroDe(array.Value(r, coluna));
            if (!n) continue;
            // A colunaFiltro of 0 or less means no filter. The comparison can raise error 13,
            // which the catch below turns into a result of 0 for the whole sum.
            if (colunaFiltro > 0 && !ComparaValores(array.Value(r, colunaFiltro), valorFiltro, comparacao))
                continue;
            total += *n;
        }
        // The total is rounded, not each row: 0.004 twice under "0.00" gives 0.01, where rounding
        // row by row would give 0.
        if (auto casas = casasDoFormato(formato)) total = total.arredondado(*casas);
        return total.paraDouble();
    } catch (...) {
        return 0;
    }
}

bool ExisteValorRepetido(const ArrayGrade& array, float linhaPropria, int coluna, const db::Valor& valor,
                         int tipo)
{
    try {
        if (valor.nulo() || valor.textoOu("").empty()) return false;
        // tipo 0 searches as text, 1 as a long and any other value as an integer.
        int tipoBusca = tipo == 0   ? ArrayGrade::kTipoTexto
                        : tipo == 1 ? ArrayGrade::kTipoLongo
                                    : ArrayGrade::kTipoInteiro;
        db::Valor procurado = valor;
        if (tipo != 0) {
            auto n = numeroDe(valor);
            // Text that is no number cannot be found in a numeric search, so it is not reported as
            // repeated.
            if (!n) return false;
            procurado = db::Valor(n->paraInteiro());
        }
        int linha = array.Find(1, coluna, procurado, 0, 1, tipoBusca);
        // A 0 from Find is taken as not found, and a hit on the row being edited is the value
        // itself, not a repetition.
        return linha != 0 && static_cast<float>(linha) != linhaPropria;
    } catch (...) {
        return false;
    }
}

// ---- keys

void ValidaTeclaNumerica(int& tecla, bool somenteInteiros)
{
    // Code 8 is Backspace, which has to pass for corrections to be possible.
    if ((tecla >= '0' && tecla <= '9') || tecla == 8) return;
    if (!somenteInteiros && (tecla == ',' || tecla == '.')) return;
    tecla = 0;
}

void BloqueiaApostrofo(int& tecla)
{
    if (tecla == '\'') tecla = 0;
}

void TrataTecla(int& tecla, int modoCaixa, QWidget* alvo)
{
    if (tecla > 0 && tecla < 0x10000) {
        // modoCaixa 0 makes upper case and 1 lower case; any other value leaves the letter alone.
        if (modoCaixa == 0) tecla = QChar(static_cast<char16_t>(tecla)).toUpper().unicode();
        if (modoCaixa == 1) tecla = QChar(static_cast<char16_t>(tecla)).toLower().unicode();
    }
    if (tecla == 13) {
        // Enter becomes a Tab, so the focus moves on as the Tab key would move it; the 0 then
        // tells the caller that the key was used up.
        EnviaTecla(9, true, alvo);
        tecla = 0;
    }
}

void EnviaTecla(int teclaVirtual, bool pressiona, QWidget* alvo)
{
    if (!alvo) alvo = QApplication::focusWidget();
    if (!alvo) return;
    // Only codes 9 and 13 are translated; others go through as Qt key codes.
    int chave = teclaVirtual == 9 ? Qt::Key_Tab : teclaVirtual == 13 ? Qt::Key_Return : teclaVirtual;
    QKeyEvent e(pressiona ? QEvent::KeyPress : QEvent::KeyRelease, chave, Qt::NoModifier,
                teclaVirtual == 9 ? QString("\t") : QString());
    // Delivery is immediate: the target has handled the key when this returns.
    QApplication::sendEvent(alvo, &e);
}

FiltroTrataTecla::FiltroTrataTecla(QWidget* janela, int modoCaixa) : QObject(janela), modo_(modoCaixa)
{
    // The filter sits on the application and so sees the keys of each window. Being a child of
    // janela, it is deleted with it and Qt then removes it.
    qApp->installEventFilter(this);
}

bool FiltroTrataTecla::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(alvo);
    // Keys for other windows pass untouched.
    if (!w || w->window() != parent()) return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        int tecla = 13;
        TrataTecla(tecla, modo_, w);
        return true;
    }
    QString t = k->text();
    // Keys without text, such as the arrows, and keys that yield several characters pass
    // unchanged.
    if (t.size() != 1) return false;
    int tecla = t.at(0).unicode();
    int original = tecla;
    TrataTecla(tecla, modo_, w);
    // This also ends the repetition: with modoCaixa 0 an "a" is sent again as "A", comes back
    // through this filter, is found unchanged and goes on to the widget.
    if (tecla == original) return false;
    if (tecla == 0) return true;
    QKeyEvent novo(QEvent::KeyPress, k->key(), k->modifiers(), QString(QChar(static_cast<char16_t>(tecla))));
    QApplication::sendEvent(w, &novo);
    return true;
}

// ---- focus, windows, pointer

void SelecionaTexto(QWidget* controle)
{
    if (auto* e = qobject_cast<QLineEdit*>(controle)) e->selectAll();
}

void SetaFoco(QWidget* controle)
{
    QWidget* pai = controle->parentWidget();
    if (controle->isVisible() && controle->isEnabled() && (!pai || pai->isEnabled())) controle->setFocus();
}

void CentralizaForm(QWidget* form)
{
    // Moving a minimised, maximised or full-screen window would disturb its state.
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    QRect area;
    if (form->isWindow()) {
        QScreen* tela = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (!tela) return;
        area = tela->geometry();
    } else if (form->parentWidget()) {
        // move() on a child widget takes coordinates relative to the parent, so the parent's own
        // rectangle, starting at 0, is the area.
        area = form->parentWidget()->rect();
    }
    // A form 800 wide on a screen 1920 wide starting at 0 goes to x 560.
    form->move(area.x() + (area.width() - form->width()) / 2,
               area.y() + (area.height() - form->height()) / 2);
}

void MostraAmpulheta(QWidget* controle)
{
    UI().ponteiroOcupado();
    // The control keeps this cursor until MostraCursorNormal is called with the same control.
    if (controle) controle->setCursor(Qt::WaitCursor);
}

void MostraCursorNormal(QWidget* controle)
{
    UI().ponteiroNormal();
    if (controle) controle->unsetCursor();
    // Pending events run here, so handlers may act before this returns.
    UI().processaEventos();
}

} // namespace ambrel
