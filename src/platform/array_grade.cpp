// The grid array and its Qt model.
#include "platform/array_grade.h"

#include "platform/erro.h"

namespace ambrel {

namespace {

// A number read from a value: numbers as they are, texts holding a number (point or Brazilian comma).
std::optional<Decimal> comoNumero(const db::Valor& v)
{
    // A null and any other kind that is neither a number nor a text give no number, so a caller
    // must test the result before reading it.
    if (v.numerico()) return v.decimal();
    if (v.tipo() != db::TipoValor::Texto) return std::nullopt;
    std::string t = v.texto();
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    // The form with a point is tried first and the Brazilian form only when that fails, so a text
    // that both forms accept takes its value from the first.
    if (auto d = Decimal::deTexto(t)) return d;
    return Decimal::deTextoBr(t);
}

} // namespace

int ArrayGrade::Count(int dimensao) const
{
    // Any dimension other than 1 counts the columns. An array without rows has its upper bound one
    // below the lower, so the sum gives 0 (-1 - 0 + 1).
    return dimensao == 1 ? linSup_ - linInf_ + 1 : colSup_ - colInf_ + 1;
}

// Builds a new block of values and moves the overlap of old and new bounds into it. Going from
// rows 1..3 to 2..5 with two columns makes 4 x 2 places: old rows 2 and 3 land in new rows 0 and 1
// of the block, and the other two rows stay null.
void ArrayGrade::ReDim(int linInf, int linSup, int colInf, int colSup)
{
    std::vector<db::Valor> novos;
    int nl = std::max(0, linSup - linInf + 1), nc = std::max(0, colSup - colInf + 1);
    novos.resize(static_cast<size_t>(nl) * static_cast<size_t>(nc));
    // The members still hold the old bounds here and indice() needs them to find the old places,
    // so they change only after this loop.
    for (int l = std::max(linInf, linInf_); l <= std::min(linSup, linSup_); ++l)
        for (int c = std::max(colInf, colInf_); c <= std::min(colSup, colSup_); ++c)
            novos[static_cast<size_t>(l - linInf) * nc + static_cast<size_t>(c - colInf)] =
                std::move(valores_[indice(l, c)]);
    linInf_ = linInf;
    // Taken from the count and not from linSup, so reversed bounds give a plain empty array: 1 to
    // -5 gives nl = 0 and an upper bound of 0.
    linSup_ = linInf + nl - 1;
    colInf_ = colInf;
    colSup_ = colInf + nc - 1;
    valores_ = std::move(novos);
}

void ArrayGrade::Clear()
{
    valores_.clear();
    linInf_ = colInf_ = 0;
    linSup_ = colSup_ = -1;
}

size_t ArrayGrade::indice(int linha, int coluna) const
{
    if (linha < linInf_ || linha > linSup_ || coluna < colInf_ || coluna > colSup_)
        throw ErroSistema(9, "Subscript out of range", "ArrayGrade");
    // The values lie row after row, with the number of columns as the stride. ReDim fills its new
    // block in the same layout.
    return static_cast<size_t>(linha - linInf_) * static_cast<size_t>(Count(2)) +
           static_cast<size_t>(coluna - colInf_);
}

const db::Valor& ArrayGrade::Value(int linha, int coluna) const
{
    // The reference points into the array's own storage, so it must not be kept across a ReDim or
    // a Clear.
    return valores_[indice(linha, coluna)];
}

void ArrayGrade::SetValue(int linha, int coluna, db::Valor valor)
{
    valores_[indice(linha, coluna)] = std::move(valor);
}

int ArrayGrade::Find(int linhaInicial, int coluna, const db::Valor& valor, int /*ordem*/, int /*comparacao*/,
                     int tipo) const
{
    // Follows the lower bound: 0 for an array that starts at row 1, but -1 for one that starts at
    // 0, so callers compare with LowerBound(1) and not with a fixed number.
    const int nenhum = linInf_ - 1;
    if (coluna < colInf_ || coluna > colSup_) return nenhum;
    // Every type code but the text one compares as numbers, so a typed "10" can match a stored 10.
    // A value sought that holds no number ends the search at once.
    auto procurado = tipo == kTipoTexto ? std::nullopt : comoNumero(valor);
    if (tipo != kTipoTexto && !procurado) return nenhum;
    for (int l = std::max(linhaInicial, linInf_); l <= linSup_; ++l) {
        const db::Valor& v = Value(l, coluna);
        // A null cell matches nothing, whatever is sought.
        if (v.nulo()) continue;
        if (tipo == kTipoTexto) {
            if (v.texto() == valor.textoOu("")) return l;
        } else if (auto n = comoNumero(v); n && *n == *procurado) {
            return l;
        }
    }
    return nenhum;
}

ModeloArrayGrade::ModeloArrayGrade(ArrayGrade* array, QObject* parent)
    : QAbstractTableModel(parent), array_(array)
{
}

void ModeloArrayGrade::defineArray(ArrayGrade* array)
{
    // The views drop their indexes and ask for the counts again only if the pointer changes
    // between these two calls. The model does not delete the array, which must outlive its use
    // here.
    beginResetModel();
    array_ = array;
    endResetModel();
}

void ModeloArrayGrade::recarrega()
{
    // To be called after the array was changed directly, since ArrayGrade sends no signal of its
    // own.
    beginResetModel();
    endResetModel();
}

int ModeloArrayGrade::rowCount(const QModelIndex& pai) const
{
    // A table has no children, so a valid parent gives 0, as Qt expects of such models.
    return pai.isValid() || !array_ ? 0 : std::max(0, array_->Count(1));
}

int ModeloArrayGrade::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() || !array_ ? 0 : std::max(0, array_->Count(2));
}

QVariant ModeloArrayGrade::data(const QModelIndex& indice, int papel) const
{
    if (!array_ || !indice.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
    // Model positions start at 0: with lower bounds of 1, index (0, 0) reads Value(1, 1).
    const db::Valor& v =
        array_->Value(array_->LowerBound(1) + indice.row(), array_->LowerBound(2) + indice.column());
    if (v.nulo()) return {};
    return QString::fromStdString(v.texto());
}

bool ModeloArrayGrade::setData(const QModelIndex& indice, const QVariant& valor, int papel)
{
    if (!array_ || !indice.isValid() || papel != Qt::EditRole) return false;
    // The cell becomes a text even where it held a number; a numeric Find still reads it through
    // comoNumero. Read-only columns are not checked here, only in flags().
    array_->SetValue(array_->LowerBound(1) + indice.row(), array_->LowerBound(2) + indice.column(),
                     db::Valor(valor.toString().toStdString()));
    emit dataChanged(indice, indice);
    return true;
}

Qt::ItemFlags ModeloArrayGrade::flags(const QModelIndex& indice) const
{
    if (indice.isValid() && somenteLeitura(indice.column())) return QAbstractTableModel::flags(indice);
    return QAbstractTableModel::flags(indice) | Qt::ItemIsEditable;
}

QVariant ModeloArrayGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    // A column beyond the titles given falls through to Qt's own numbering.
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao < titulos_.size())
        return titulos_.at(secao);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

} // namespace ambrel
