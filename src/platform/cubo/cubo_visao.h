// The cube on screen: a grid of the computed cube with nested row and column headers (a level per
// opened dimension, the facts' captions innermost on the columns, totals), the facts' formats, bold
// and colours, a current cell, and a bar of the cube's dimensions through which the person moves a
// dimension between the axes, opens its members or shows its totals. The title and the header of
// the cube stand above the grid.
//
// It tells its owner what happens through signals: a mouse button pressed on the grid (after the
// clicked cell became the current one), a drill-down (double-click on a data cell), the current
// fact changed, and a click on a member in a header.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <memory>

#include "platform/cubo/cubo.h"

class QHBoxLayout;

namespace ambrel::cubo {

// The computed grid as a table: the column headers' rows first, the row headers' columns first.
class ModeloCubo : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ModeloCubo(const Cubo& cubo, QObject* parent = nullptr)
        : QAbstractTableModel(parent), cubo_(cubo)
    {
    }

    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int linhasCabecalho() const;
    int colunasCabecalho() const;
    // The data row or column of a table index; -1 within the headers.
    int linhaDados(int linhaTabela) const { return linhaTabela - linhasCabecalho(); }
    int colunaDados(int colunaTabela) const { return colunaTabela - colunasCabecalho(); }
    void recarrega();

  private:
    QString texto(int linha, int coluna) const;
    const Cubo& cubo_;
};

// The merged header cells of the grid as shown: (row, column, row count, column count).
struct Mescla {
    int linha, coluna, linhas, colunas;
};
std::vector<Mescla> MesclasCubo(const Cubo& cubo, const ModeloCubo& modelo);

class CuboVisao : public QWidget {
    Q_OBJECT
  public:
    explicit CuboVisao(QWidget* parent = nullptr);
    ~CuboVisao() override;

    // The cube's data object.
    Cubo& cubo() { return *cubo_; }
    const Cubo& cubo() const { return *cubo_; }
    QTableView* tabela() const { return tabela_; }
    ModeloCubo* modelo() const { return modelo_; }

    // Makes a data cell the current one (and tells when the current fact changed).
    void defineCelulaAtual(int linha, int coluna);
    // The layout object's sizing call: the grid follows the widget's size by itself.
    void dimensiona(int) {}
    // Shows the cube as it now stands.
    void atualiza();

  signals:
    void botaoMouse(int botao);
    void detalhamento(const ambrel::cubo::CursorCelula& cursor);
    void fatoAtualMudou(const ambrel::cubo::CursorCelula& cursor);
    void cliqueCabecalho(const QStringList& caminho, int nivel);

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void montaBarraDimensoes();
    void menuDimensao(const QString& nome, QWidget* botao);
    void aplicaSpans();
    void celulaMudou(const QModelIndex& atual);

    std::unique_ptr<Cubo> cubo_;
    QWidget* barra_;
    QHBoxLayout* layoutBarra_;
    QLabel* titulo_;
    QLabel* cabecalho_;
    QTableView* tabela_;
    ModeloCubo* modelo_;
    std::string fatoAtual_;
};

} // namespace ambrel::cubo
