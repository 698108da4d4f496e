// Small helpers that the payable-title screen's files share: UTF-8 texts for the widgets, codes with
// leading zeros, the numeric value of a typed key field, the screen's amounts and its grid arrays.
#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/array_grade.h"
#include "platform/decimal.h"
#include "platform/formato_exibicao.h"

class QTableWidget;

namespace ambrel {
class ErroSistema;
}

namespace ambrel::pgcred {

// The central error dialog for a failed command, then whatever transaction it left open is rolled back.
void trataErroTransacao(const ErroSistema& e);
// Runs a grid or field event; a database failure inside it goes to the central error dialog (no
// transaction to undo) and the event stops there. False when it failed.
bool executaEvento(const std::function<void()>& evento);

inline QString u(const std::string& s)
{
    return QString::fromUtf8(s.c_str());
}

inline std::string zeros(long long v, size_t largura)
{
    std::string t = std::to_string(v);
    return t.size() >= largura ? t : std::string(largura - t.size(), '0') + t;
}

// "standard": two decimals (rounded half away from zero on the exact value), "." groups thousands,
// "," is the decimal mark.
inline std::string padrao(const Decimal& v)
{
    return FormataExibicao(v.arredondado(2).paraDouble(), "#,##0.00");
}

// The numeric value of a key field as typed (0 when it holds no whole number).
inline long numeroTexto(const QString& t)
{
    bool ok = false;
    long v = t.trimmed().toLong(&ok);
    return ok ? v : 0;
}

// An amount shown on the screen (0 when it is no number).
inline Decimal valorTela(const QString& t)
{
    return ValorExibidoOuZero(t.toStdString());
}

// Every cell of a grid array emptied; the number of rows and columns stays.
inline void esvazia(ArrayGrade& a)
{
    const int l1 = a.LowerBound(1), l2 = a.UpperBound(1), c1 = a.LowerBound(2), c2 = a.UpperBound(2);
    a.Clear();
    a.ReDim(l1, l2, c1, c2);
}

// The text of a grid-array cell ("" for a null or a row outside the array).
inline std::string celula(const ArrayGrade& a, int linha, int coluna)
{
    if (linha < a.LowerBound(1) || linha > a.UpperBound(1)) return "";
    return a.Value(linha, coluna).textoOu("");
}

// The list grids (a heading row 0 over the data rows): the heading's cells and alignments from a
// format string ("<" left, "^" centred, ">" right before a caption, columns separated by "|"); a row
// appended under those alignments; the blank row LimpaGrid leaves, dropped once rows were added.
void defineFormato(QTableWidget* g, const char* formato);
void acrescentaLinha(QTableWidget* g, const std::vector<std::string>& celulas);
void tiraLinhaVazia(QTableWidget* g);

// Runs an action when a field is left by the user's hand (Tab, the mouse or a shortcut), as the
// screen's own fields run their rules; focus moved by the program runs nothing. Owned by the field.
class AoSairDoCampo : public QObject {
  public:
    AoSairDoCampo(QWidget* campo, std::function<void()> acao) : QObject(campo), acao_(std::move(acao))
    {
        campo->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
            r == Qt::ShortcutFocusReason)
            acao_();
        return false;
    }

  private:
    std::function<void()> acao_;
};

} // namespace ambrel::pgcred
