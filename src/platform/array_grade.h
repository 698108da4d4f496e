// The grid library's in-memory two-dimensional array, as the editable data grids and the search
// dialog's results use it: any lower and upper bound per dimension, ReDim keeping what fits, a
// search for a value in one column, and a Qt model that shows and edits it in a QTableView.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <vector>

#include "platform/db/valor.h"

namespace ambrel {

class ArrayGrade {
  public:
    ArrayGrade() = default;
    ArrayGrade(int linInf, int linSup, int colInf, int colSup) { ReDim(linInf, linSup, colInf, colSup); }

    // New bounds; values whose row and column stay inside are kept, the rest are nulls.
    void ReDim(int linInf, int linSup, int colInf, int colSup);
    // Drops every value and leaves an array without rows or columns.
    void Clear();

    int LowerBound(int dimensao) const { return dimensao == 1 ? linInf_ : colInf_; }
    int UpperBound(int dimensao) const { return dimensao == 1 ? linSup_ : colSup_; }
    int Count(int dimensao) const;

    // Raises ErroSistema 9 ("Subscript out of range") outside the bounds.
    const db::Valor& Value(int linha, int coluna) const;
    void SetValue(int linha, int coluna, db::Valor valor);

    // Type codes of Find.
    static constexpr int kTipoTexto = 9, kTipoLongo = 7, kTipoInteiro = 5;
    // The first row from `linhaInicial` whose value in `coluna` equals `valor` compared as the
    // type says (texts exactly, numbers by value); LowerBound(1) - 1 when none. Order and
    // comparison codes other than 0 and 1 (ascending search, equality) are not used here.
    int Find(int linhaInicial, int coluna, const db::Valor& valor, int ordem = 0, int comparacao = 1,
             int tipo = kTipoTexto) const;

  private:
    size_t indice(int linha, int coluna) const;
    int linInf_ = 0, linSup_ = -1, colInf_ = 0, colSup_ = -1;
    std::vector<db::Valor> valores_;
};

// Shows an ArrayGrade in a view: row i of the model is the array's row LowerBound(1)+i, column j its
// column LowerBound(2)+j. Edits are written into the array as text; every column can be typed into
// except those the screen keeps for the program's own writes.
class ModeloArrayGrade : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ModeloArrayGrade(ArrayGrade* array, QObject* parent = nullptr);

    ArrayGrade* array() const { return array_; }
    void defineArray(ArrayGrade* array);
    void defineTitulos(const QStringList& titulos) { titulos_ = titulos; }
    // Columns (from 0) that the program fills and the user cannot type into.
    void defineColunasSomenteLeitura(const QList<int>& colunas) { somenteLeitura_ = colunas; }
    bool somenteLeitura(int coluna) const { return somenteLeitura_.contains(coluna); }
    // Tells the views that the array's bounds or values changed.
    void recarrega();

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

  private:
    ArrayGrade* array_;
    QStringList titulos_;
    QList<int> somenteLeitura_;
};

} // namespace ambrel
