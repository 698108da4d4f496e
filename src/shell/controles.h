// The small helpers every screen uses to drive its controls: list boxes filled from a query and
// turned into SQL lists, data combos, the flexible grids (clear, stripe, copy, sum), the data grids
// bound to the grid array, key filters, focus, centring and the mouse pointer.
//
// Controls: a list box is a QListWidget (item data in Qt::UserRole; in the check-box style, made
// by DefineEstiloCheck, the ticked items are the selected ones); a flexible grid is a QTableWidget
// whose row 0 is the header row; a data grid is a GradeDados over an ArrayGrade.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <string>

#include "platform/array_grade.h"
#include "platform/db/recordset.h"

namespace ambrel {

// Colours as the platform writes them (blue-green-red).
inline constexpr unsigned kCorListra = 0xF8F1E2, kCorBranca = 0xFFFFFF, kCorVerde = 0x00FF00,
                          kCorTotal = 0xACF4FC;
QColor CorVB(unsigned bgr);
unsigned CorDeVB(const QColor& c);

// Item role that marks a flexible-grid cell as showing the marked-box picture.
inline constexpr int kPapelMarcado = Qt::UserRole + 2;
// Item role of a flexible grid's row mark (row data), kept on the row's column-0 item.
inline constexpr int kPapelMarcaLinha = Qt::UserRole + 3;

// A data combo: a row source, the column shown and the bound column.
class DataCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit DataCombo(QWidget* parent = nullptr) : QComboBox(parent) {}
    void defineColunas(std::string listField, std::string boundColumn);
    // Nothing (an empty combo) or a record set whose rows become the items.
    void defineFonte(const db::Recordset* fonte);
    // The bound column's value of the chosen row; a null value when no row is chosen.
    db::Valor BoundText() const;
    // Chooses the row whose bound value is `valor`; none chosen when no row matches.
    void defineBoundText(const db::Valor& valor);

  private:
    std::string listField_, boundColumn_;
    std::vector<db::Valor> vinculos_;
};

// Widens each shown column of the grid that is narrower than its title, so that no title is cut.
void AlargaColunasAosTitulos(QTableView* grade);

// A cell edit about to be written into a data grid's array: the array row, the grid column, the text
// the cell held and the text typed. The screen's check may rewrite `valor`, write other cells of the
// row, or set `cancelar`, which keeps the old text.
struct EdicaoCelula {
    int linha = 0;
    int coluna = 0;
    QString valorAntigo;
    QString valor;
    bool cancelar = false;
};

// A data grid bound to a grid array; its designed columns are given by their titles.
//
// Its events, each left empty when the screen does not handle it: the check before a typed value is
// written (BeforeColUpdate), the notice after it was (AfterColUpdate, then AfterUpdate, and
// AfterInsert first when the row was empty), AfterDelete after Ctrl+Delete removed the current row,
// and the search event ButtonClick (the button that a button column shows in its current cell, or F2
// outside an editor when no shortcut of the window takes the key: on a screen the shortcut menu's
// "Incluir" has F2), whose column argument screens ignore. KeyPress sees each typed character of
// the grid and its cell editor with the grid column, and drops it by setting the key to 0.
// With pontoVirgula a "." typed in the grid arrives as ",". An error raised in a screen's handler of
// a cell edit stays in the grid: the edit is cancelled and the error goes to the central handler.
// An editor closed with the text it opened with is no edit: nothing is checked or written.
class GradeDados : public QTableView {
    Q_OBJECT
  public:
    explicit GradeDados(QWidget* parent = nullptr);
    void defineColunas(const QStringList& titulos);
    int numColunas() const { return titulos_.size(); }
    // Columns that only the program writes (defineCelula): no editor opens, a typed value is refused.
    void defineColunasSomenteLeitura(const QList<int>& colunas) { modelo_->defineColunasSomenteLeitura(colunas); }
    void defineArray(ArrayGrade* array);
    ArrayGrade* array() const { return modelo_->array(); }
    ModeloArrayGrade* modelo() const { return modelo_; }
    // Commits an open cell editor to the bound array.
    void confirmaEdicao();

    std::function<void(EdicaoCelula&)> BeforeColUpdate;
    std::function<void(int coluna)> AfterColUpdate;
    std::function<void()> AfterUpdate, AfterInsert, AfterDelete;
    std::function<void(int coluna)> ButtonClick;
    std::function<void(int coluna, int& tecla)> KeyPress;
    bool pontoVirgula = false;
    // The grid columns whose current cell shows the search button ("...").
    void defineColunasBotao(const QList<int>& colunas);
    QToolButton* botaoCelula() const { return botao_; }
    // The key after KeyPress (0: dropped).
    int filtraTecla(int coluna, const QString& texto) const;

    // A typed value arriving in a cell, as the editor delivers it: the check, the write, the
    // notices. False when the check cancelled it. Rows and columns as in EdicaoCelula.
    bool editaCelula(int linha, int coluna, const QString& valor);
    // Removes an array row, moving the rows below it up (the last row becomes empty); AfterDelete.
    void excluiLinha(int linha);
    // True while a cell editor is open.
    bool editando() const { return state() == QAbstractItemView::EditingState; }
    // The array row of the current cell (the array's first row when none is current).
    int linhaAtual() const;
    // The text of a cell of the array; an empty text outside it or for a null.
    QString celula(int linha, int coluna) const;
    // Writes a cell of the array (grid column) and refreshes it.
    void defineCelula(int linha, int coluna, const QString& valor);

    // The grid's search for its current cell, as the screens raise it themselves (Enter on an
    // incomplete row): the search event, or, in a grid without one, the cell's editor opened.
    void acionaPesquisa();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* e) override;

  private:
    void posicionaBotao();
    QStringList titulos_;
    ModeloArrayGrade* modelo_;
    QList<int> colunasBotao_;
    QToolButton* botao_ = nullptr;
    bool gravandoCelula_ = false;
};

// Unbinds every data grid of a screen from its array, closing an open cell editor: a screen whose
// arrays are its own members calls it from its destructor, before the arrays go and the grids
// (destroyed later with the screen's children) could still read them.
void DesligaGradesDados(QWidget* tela);

// True for the key event of a typed "." (which a grid with pontoVirgula takes as ",").
bool PontoComoVirgula(const QKeyEvent* e);

// List boxes.
void DefineEstiloCheck(QListWidget* lista);
bool ItemSelecionado(const QListWidgetItem* item);
void DefineItemSelecionado(QListWidgetItem* item, bool selecionado);
int ItemData(const QListWidgetItem* item);

void CarregaLista(QListWidget* lista, const std::string& tabela, const std::string& colunaTexto,
                  const std::string& colunasDados, const std::string& condicao, const std::string& ordem,
                  bool selecionar, bool todasLinhas = false, bool nomeProprio = false);
std::string MontaListaSelecionados(const QListWidget* lista, bool semParenteses);
std::string MontaListaTodos(const QListWidget* lista, bool semParenteses);
std::string MontaListaTextos(const QListWidget* lista, bool semParenteses);
void SelecionaTodosItens(QListWidget* lista, bool marcar);
void DesmarcaOutrosItens(QListWidget* lista, int indice);
bool CarregaDataCombo(DataCombo* combo, const std::string& tabela, const std::string& colunas,
                      const std::string& condicao, const std::string& ordem, bool selecionaPrimeiro);

// Flexible grids.
void LimpaGrid(QTableWidget* grid, int& linhas);
// Removes a row, the rows below moving up: their items are moved, so the grid keeps knowing where
// each item is (after QTableWidget::removeRow every item below has a stale position, and each later
// write to one of them searches the whole table, which makes colouring a long list quadratic).
void RemoveLinhaGrid(QTableWidget* grid, int linha);
void ColoreLinhasGrid(QTableWidget* grid, int linhaTotal, int primeiraLinha, bool textoPreto);
void CopiaGridMemoria(QTableWidget* grid, bool incluiOcultas);
double SomaColunaFlexGrid(const QTableWidget* grid, int coluna, bool somenteMarcadas,
                          const std::string& valorFiltro, int colunaFiltro);

// Data grids and their arrays.
void CarregaGridArray(GradeDados* grid, ArrayGrade& array, int linhas, int& colunas, bool limpar);
void ConfirmaEdicaoGrid(GradeDados* grid);
double SomaColunaArray(const ArrayGrade& array, int coluna, int colunaFiltro, const db::Valor& valorFiltro,
                       const std::string& formato, int comparacao);
bool ComparaValores(const db::Valor& valor, const db::Valor& referencia, int comparacao);
bool ExisteValorRepetido(const ArrayGrade& array, float linhaPropria, int coluna, const db::Valor& valor,
                         int tipo);

// Key codes are the platform's character codes (13 Enter, 8 Backspace, 9 Tab).
void ValidaTeclaNumerica(int& tecla, bool somenteInteiros);
void BloqueiaApostrofo(int& tecla);
// Case mode 0 upper, 1 lower, other unchanged; Enter sends a Tab press (to `alvo`, or the widget
// that has the focus) and becomes 0.
void TrataTecla(int& tecla, int modoCaixa, QWidget* alvo = nullptr);
// Sends a key press (or release) of a virtual key to `alvo`, or to the widget that has the focus.
void EnviaTecla(int teclaVirtual, bool pressiona, QWidget* alvo = nullptr);

// The key handler of a window with key preview: every key typed in it goes through TrataTecla.
class FiltroTrataTecla : public QObject {
    Q_OBJECT
  public:
    FiltroTrataTecla(QWidget* janela, int modoCaixa);

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    int modo_;
};

void SelecionaTexto(QWidget* controle);
void SetaFoco(QWidget* controle);
void CentralizaForm(QWidget* form);
void MostraAmpulheta(QWidget* controle = nullptr);
void MostraCursorNormal(QWidget* controle = nullptr);

} // namespace ambrel
