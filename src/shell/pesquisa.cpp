// The search dialog stand-in.
#include "shell/pesquisa.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <map>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/mensagens.h"
#include "platform/erro.h"
#include "shell/controles.h"

namespace ambrel {

// Runs a configurable search dialog and hands the choice back through globals. The caller fills
// gPesqCampos and gPesqFormatos and calls AbrePesquisa, which sets up the dialog, clears the
// results and shows it. Pesquisa turns the filter boxes into an SQL condition and gives the record
// set to ModeloPesquisa, which formats cells as the grid asks for them. Confirma copies the chosen
// row, or the ticked rows, into the result globals, where the caller reads them after the dialog
// closes.
ArrayGrade gPesqCampos;
// The first row holds result column numbers from 0 and the second the format of each. It is read
// at every search, whereas gPesqCampos is read only when the dialog is set up.
ArrayGrade gPesqFormatos;
// Stays an empty text when the dialog is cancelled or confirmed without a row.
db::Valor gRetornoPesquisa = db::Valor("");
db::Valor gRetornoPesquisa2 = db::Valor("");
// Chosen values start at index 1 of the first dimension, so an upper bound of 0 means nothing was
// chosen.
ArrayGrade gContasSelecionadas;

// The step that shows the dialog, replaceable as a whole. A replacement must not return before the
// dialog is finished, because AbrePesquisa destroys it right afterwards.
std::function<void(FRM_PESQUISA&)> gExibePesquisa = [](FRM_PESQUISA& f) { f.Show(1); };

namespace {

std::string apara(std::string s)
{
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Reads outside the array's bounds give an empty text, as nulls do, so callers can ask for rows
// the array may not have.
std::string textoDe(const ArrayGrade& a, int l, int c)
{
    if (l > a.UpperBound(1) || c > a.UpperBound(2) || l < a.LowerBound(1) || c < a.LowerBound(2)) return "";
    return a.Value(l, c).textoOu("");
}

// "1.234,56": two decimals, points between thousands, comma as decimal mark.
std::string padrao(const Decimal& d)
{
    std::string t = d.textoFixo(2, ',');
    bool neg = !t.empty() && t[0] == '-';
    std::string inteira = t.substr(neg ? 1 : 0, t.find(',') - (neg ? 1 : 0));
    std::string fracao = t.substr(t.find(','));
    std::string agrupada;
    for (size_t i = 0; i < inteira.size(); ++i) {
        // A point goes in wherever the digits still to come are a multiple of three: for "1234"
        // that is before the second digit (4 - 1 = 3), giving "1.234".
        if (i > 0 && (inteira.size() - i) % 3 == 0) agrupada += '.';
        agrupada += inteira[i];
    }
    return (neg ? "-" : "") + agrupada + fracao;
}

} // namespace

// Splits the layout at commas; an entry is an optional > or < for alignment, a title, and an
// optional width in brackets. ">Valor (12), Nome(30)" gives a right-aligned "Valor" of width 12
// and a "Nome" of width 30. Blank entries are dropped, so the columns after one move up a
// position, and a title cannot contain a comma.
std::vector<ColunaLayout> InterpretaLayout(const std::string& layout)
{
    std::vector<ColunaLayout> colunas;
    size_t inicio = 0;
    while (inicio <= layout.size()) {
        size_t fim = layout.find(',', inicio);
        if (fim == std::string::npos) fim = layout.size();
        std::string entrada = apara(layout.substr(inicio, fim - inicio));
        if (!entrada.empty()) {
            ColunaLayout c;
            if (entrada[0] == '>' || entrada[0] == '<') {
                c.alinhamento = entrada[0] == '>' ? Qt::AlignRight : Qt::AlignLeft;
                entrada = apara(entrada.substr(1));
            }
            size_t abre = entrada.rfind('(');
            if (abre != std::string::npos && entrada.back() == ')') {
                // atoi stops at the closing bracket, so "12)" reads as 12; text that is not a
                // number gives 0, which the grid raises to its minimum width.
                c.largura = std::atoi(entrada.substr(abre + 1).c_str());
                entrada = apara(entrada.substr(0, abre));
            }
            c.titulo = entrada;
            colunas.push_back(c);
        }
        inicio = fim + 1;
    }
    return colunas;
}

// Formats are matched without regard to case. A null gives an empty text; an unknown format, or a
// value that does not convert, gives the value's plain text instead of an error.
std::string AplicaFormato(const db::Valor& valor, const std::string& formato)
{
    if (valor.nulo()) return "";
    std::string f = formato;
    for (auto& ch : f)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    try {
        // A mask made only of zeros sets a minimum number of digits: 42 under "00000" becomes
        // "00042" and -7 under "000" becomes "-007". Longer numbers keep all their digits, and a
        // number with a fraction is left as it is.
        if (!f.empty() && f.find_first_not_of('0') == std::string::npos) {
            Decimal d = valor.decimal();
            if (d != d.truncado(0)) return valor.texto();
            std::string t = std::to_string(std::llabs(d.paraInteiro()));
            if (t.size() < f.size()) t.insert(0, f.size() - t.size(), '0');
            return (d.negativo() ? "-" : "") + t;
        }
        if (f == "dd/mm/yyyy") return valor.dataHora().textoBr();
        if (f == "standard") return padrao(valor.decimal());
    } catch (const ErroSistema&) {
    }
    return valor.texto();
}

// The listed rows as the grid reads them: the search's record set itself, held once; a cell's text
// is written in its column's format when the grid asks for it (only the rows in view are drawn).
class ModeloPesquisa : public QAbstractTableModel {
  public:
    explicit ModeloPesquisa(QObject* pai) : QAbstractTableModel(pai) {}

    const std::vector<ColunaLayout>& colunas() const { return colunas_; }
    // New shown columns, without rows: the grid's columns start again from their defaults.
    void defineColunas(std::vector<ColunaLayout> colunas)
    {
        beginResetModel();
        colunas_ = std::move(colunas);
        rs_ = db::Recordset();
        total_ = 0;
        endResetModel();
    }
    // The rows of a search; the columns keep the widths the grid gave them.
    void defineLinhas(db::Recordset rs, std::map<int, std::string> formatos)
    {
        // Old rows are removed first, so the insertion below starts from an empty model and the
        // view's row count matches at each notification.
        esvazia();
        const long n = rs.aberto() ? rs.recordCount() : 0;
        formatos_ = std::move(formatos);
        if (n <= 0) return;
        beginInsertRows({}, 0, static_cast<int>(n - 1));
        rs_ = std::move(rs);
        total_ = static_cast<int>(n);
        endInsertRows();
    }
    void esvazia()
    {
        // With no rows the removal range would end at -1, which is not a valid range to announce.
        if (total_ == 0) return;
        beginRemoveRows({}, 0, total_ - 1);
        rs_ = db::Recordset();
        total_ = 0;
        endRemoveRows();
    }
    int linhas() const { return total_; }
    // The value of a row (from 0) in a result column; an empty text outside the rows or columns.
    db::Valor valor(int linha, int coluna) const
    {
        // The check is against the fields of the result, not the shown columns, so a return column
        // can be one that the layout does not display.
        if (linha < 0 || linha >= total_ || coluna < 0 || static_cast<size_t>(coluna) >= rs_.numCampos())
            return db::Valor("");
        return celula(linha, coluna);
    }

    int rowCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : total_; }
    int columnCount(const QModelIndex& pai = {}) const override
    {
        return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
    }
    QVariant data(const QModelIndex& indice, int papel) const override
    {
        const int l = indice.row(), c = indice.column();
        if (!indice.isValid() || l >= total_ || static_cast<size_t>(c) >= colunas_.size()) return {};
        if (papel == Qt::TextAlignmentRole)
            return static_cast<int>(colunas_[static_cast<size_t>(c)].alinhamento | Qt::AlignVCenter);
        // The layout may have more columns than the query returned; the surplus ones keep their
        // headers and show blank cells.
        if (papel != Qt::DisplayRole || static_cast<size_t>(c) >= rs_.numCampos()) return {};
        const db::Valor& v = celula(l, c);
        auto f = formatos_.find(c);
        return QString::fromStdString(f == formatos_.end() ? v.textoOu("") : AplicaFormato(v, f->second));
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 &&
            static_cast<size_t>(secao) < colunas_.size())
            return QString::fromStdString(colunas_[static_cast<size_t>(secao)].titulo);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

  private:
    // Callers check the range first. Record positions start at 1, so row 0 is position 1. Every
    // read moves the shared cursor, which is why rs_ is mutable in const methods.
    const db::Valor& celula(int linha, int coluna) const
    {
        rs_.defineAbsolutePosition(linha + 1); // a seek by position, whatever the row
        return rs_.campo(static_cast<size_t>(coluna)).valor();
    }

    std::vector<ColunaLayout> colunas_;
    std::map<int, std::string> formatos_; // result column -> display format
    mutable db::Recordset rs_;            // its cursor is moved to the row read
    // The row count announced to the view; it changes only between the begin and end
    // notifications, together with rs_.
    int total_ = 0;
};

FRM_PESQUISA::FRM_PESQUISA(QWidget* parent) : QDialog(parent)
{
    setObjectName("FRM_PESQUISA");
    cboCampo_ = new QComboBox(this);
    cboCampo_->setObjectName("CBO_CAMPO");
    txtPesquisa_ = new QLineEdit(this);
    txtPesquisa_->setObjectName("TXT_PESQUISA");
    txtAte_ = new QLineEdit(this);
    txtAte_->setObjectName("TXT_ATE");
    cmdPesquisar_ = new QPushButton(QString::fromUtf8("&Pesquisar"), this);
    cmdPesquisar_->setObjectName("CMD_PESQUISAR");
    modelo_ = new ModeloPesquisa(this);
    grid_ = new QTableView(this);
    grid_->setObjectName("GRD_RESULTADO");
    grid_->setModel(modelo_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cmdOk_ = new QPushButton("&OK", this);
    cmdOk_->setObjectName("CMD_OK");
    cmdCancelar_ = new QPushButton("&Cancelar", this);
    cmdCancelar_->setObjectName("CMD_CANCELAR");

    auto* filtro = new QHBoxLayout;
    filtro->addWidget(cboCampo_);
    filtro->addWidget(txtPesquisa_, 1);
    filtro->addWidget(new QLabel(QString::fromUtf8("até"), this));
    filtro->addWidget(txtAte_);
    filtro->addWidget(cmdPesquisar_);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(cmdOk_);
    botoes->addWidget(cmdCancelar_);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(filtro);
    tudo->addWidget(grid_, 1);
    tudo->addLayout(botoes);

    connect(cmdPesquisar_, &QPushButton::clicked, this, [this] { Pesquisa(); });
    // Enter is taken by the box or the list it is pressed in, never passed on to the default button
    // as well (a second search, which would drop the row chosen or the rows ticked).
    txtPesquisa_->installEventFilter(this);
    txtAte_->installEventFilter(this);
    grid_->installEventFilter(this);
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(cmdCancelar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        // In mode 1 clicks tick and untick rows, so a double-click must not close the dialog
        // there.
        if (cfg_.modo == 0) Confirma();
    });
    connect(cboCampo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The second box is enabled only for a BETWEEN field. The index is checked because
        // clearing the combo box reports -1.
        bool faixa = i >= 0 && static_cast<size_t>(i) < campos_.size() && campos_[i].operador == "BETWEEN";
        txtAte_->setEnabled(faixa);
    });
}

// Returning true ends the key press here; other events go on to QDialog unchanged. With an empty
// list, Enter in the grid searches again.
bool FRM_PESQUISA::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // In the filter boxes: one search. In the list with rows: the choice, as a double-click
            // makes it in mode 0 and OK in mode 1 (the ticked rows).
            if (alvo == txtPesquisa_ || alvo == txtAte_ || modelo_->linhas() == 0)
                Pesquisa();
            else
                Confirma();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

// Has to run before Pesquisa, which takes its table, fields and condition from cfg_. The caller
// must have filled gPesqCampos by now, since the filter fields are copied from it here.
void FRM_PESQUISA::InicializaVariaveis_Pesq(const ConfiguracaoPesquisa& cfg)
{
    cfg_ = cfg;
    setWindowTitle(QString::fromStdString(cfg.titulo));
    modelo_->defineColunas(InterpretaLayout(cfg.layout));
    campos_.clear();
    cboCampo_->clear();
    if (gPesqCampos.Count(1) > 0)
        for (int i = gPesqCampos.LowerBound(2); i <= gPesqCampos.UpperBound(2); ++i) {
            // Each array column describes one filter: row 0 the title, row 1 the SQL column, row 2
            // the operator. If the operator is missing it reads as empty and the field is searched
            // with LIKE.
            Campo c{textoDe(gPesqCampos, 0, i), apara(textoDe(gPesqCampos, 1, i)),
                    textoDe(gPesqCampos, 2, i)};
            if (c.coluna.empty()) continue;
            // Stored before addItem, because adding the first item makes it current and the index
            // handler then reads campos_[0]. Entries without an SQL column are skipped in both
            // lists, so their indexes stay equal.
            campos_.push_back(c);
            cboCampo_->addItem(QString::fromStdString(c.titulo));
        }
    grid_->setSelectionMode(cfg.modo == 1 ? QAbstractItemView::MultiSelection
                                          : QAbstractItemView::SingleSelection);
    const std::vector<ColunaLayout>& colunas = modelo_->colunas();
    QFontMetrics fm(grid_->font());
    for (size_t i = 0; i < colunas.size(); ++i)
        grid_->setColumnWidth(static_cast<int>(i), fm.horizontalAdvance('0') * std::max(4, colunas[i].largura));
    AlargaColunasAosTitulos(grid_);
}

// Joins the caller's fixed condition with the filter typed, if any; a blank first box means no
// filter, even when the second has a date. A date that cannot be read leaves as ErroSistema, which
// Pesquisa catches.
std::string FRM_PESQUISA::condicaoAtual() const
{
    std::string filtro;
    int i = cboCampo_->currentIndex();
    std::string texto = apara(txtPesquisa_->text().toStdString());
    if (i >= 0 && static_cast<size_t>(i) < campos_.size() && !texto.empty()) {
        const Campo& c = campos_[i];
        if (c.operador == "BETWEEN") {
            std::string ate = apara(txtAte_->text().toStdString());
            // With the second box empty, the range starts and ends on the same date.
            if (ate.empty()) ate = texto;
            filtro = c.coluna + " BETWEEN " + FormataDataSql(texto) + " AND " +
                     FormataDataSql(ate, false, false, true);
        } else {
            // The percent signs on both sides let the text match anywhere in the column.
            filtro = c.coluna + " LIKE " + TextoSql("%" + texto + "%");
        }
    }
    std::string fixa = apara(cfg_.condicao);
    if (filtro.empty()) return fixa;
    if (fixa.empty()) return filtro;
    // The brackets keep an OR inside the fixed condition from combining with the filter: "A = 1 OR
    // B = 2" must hold as a whole.
    return "(" + fixa + ") AND " + filtro;
}

bool FRM_PESQUISA::Pesquisa()
{
    std::string condicao;
    try {
        // Built before the list is emptied, so a bad date leaves the previous rows on screen.
        condicao = condicaoAtual();
    } catch (const ErroSistema&) {
        MostraDataInvalida();
        return false;
    }
    modelo_->esvazia(); // the previous rows go before the new ones are read
    db::Recordset rs;
    // Either way the list stays empty, but a record set that did open counts as a search that ran,
    // and the result is then true.
    if (!AbreRecordset(rs, cfg_.tabela, cfg_.campos, condicao)) return rs.aberto();
    std::map<int, std::string> formatos;
    // Needs both rows, column number and format. A pair with either one blank is skipped, and that
    // column shows its plain text.
    if (gPesqFormatos.Count(1) >= 2)
        for (int i = gPesqFormatos.LowerBound(2); i <= gPesqFormatos.UpperBound(2); ++i) {
            const db::Valor& col = gPesqFormatos.Value(gPesqFormatos.LowerBound(1), i);
            std::string f = textoDe(gPesqFormatos, gPesqFormatos.LowerBound(1) + 1, i);
            if (!col.nulo() && col.textoOu("") != "" && !f.empty())
                formatos[static_cast<int>(col.inteiro())] = f;
        }
    modelo_->defineLinhas(std::move(rs), std::move(formatos));
    // In mode 0 the first row is selected at once, so Enter or OK can take it. In mode 1 nothing
    // starts ticked.
    if (modelo_->linhas() > 0 && cfg_.modo == 0) grid_->selectRow(0);
    return true;
}

void FRM_PESQUISA::preparaResultado()
{
    gRetornoPesquisa = db::Valor("");
    gRetornoPesquisa2 = db::Valor("");
    gContasSelecionadas.Clear();
    // Redimensioned after clearing so that the array has bounds to read, with 0 as the upper one.
    gContasSelecionadas.ReDim(0, 0, 0, 0);
}

void FRM_PESQUISA::Confirma()
{
    preparaResultado();
    auto valor = [this](int linha, int coluna) { return modelo_->valor(linha, coluna); };
    if (cfg_.modo == 1) {
        std::vector<int> escolhidas;
        for (const auto& i : grid_->selectionModel()->selectedRows())
            escolhidas.push_back(i.row());
        // selectedRows does not promise list order. With rows 3 and 1 ticked, sorting puts row 1
        // at index 1 and row 3 at index 2.
        std::sort(escolhidas.begin(), escolhidas.end());
        gContasSelecionadas.ReDim(0, static_cast<int>(escolhidas.size()), 0, 0);
        for (size_t i = 0; i < escolhidas.size(); ++i)
            gContasSelecionadas.SetValue(static_cast<int>(i) + 1, 0, valor(escolhidas[i], 0));
    } else {
        auto selecionadas = grid_->selectionModel()->selectedRows();
        // Falls back to the current cell when no row is selected. Without one the row is -1, the
        // check below fails, and the dialog closes with empty results.
        int r = selecionadas.isEmpty() ? grid_->currentIndex().row() : selecionadas.first().row();
        if (r >= 0 && r < modelo_->linhas()) {
            gRetornoPesquisa = valor(r, cfg_.colunaRetorno);
            if (cfg_.colunaRetorno2) gRetornoPesquisa2 = valor(r, *cfg_.colunaRetorno2);
        }
    }
    accept();
}

// Results are cleared on showing, so a cancel never leaves those of an earlier search. Only a
// modal value of 1 waits for the dialog to close; other values return at once.
void FRM_PESQUISA::Show(int modal)
{
    preparaResultado();
    if (modal == 1)
        exec();
    else
        show();
}

void AbrePesquisa(const ConfiguracaoPesquisa& cfg)
{
    FRM_PESQUISA dlg;
    dlg.InicializaVariaveis_Pesq(cfg);
    // Cleared here as well as in Show, because a replaced gExibePesquisa need not call Show.
    gRetornoPesquisa = db::Valor("");
    gRetornoPesquisa2 = db::Valor("");
    gContasSelecionadas.Clear();
    gContasSelecionadas.ReDim(0, 0, 0, 0);
    gExibePesquisa(dlg);
}

} // namespace ambrel
