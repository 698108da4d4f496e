// The events of the payables screens' editable grids (the title screen's, the expense apportionment's
// and the cost-centre apportionment's) that the data grid does not raise itself: gets and loses the
// focus, Enter outside an editor, and the right button released over a row.
//
// A cell editor is the grid's own: the focus moving from the grid into it (as the editor opens) or
// back from it (as it closes) is no leave and no arrival, and neither is the focus coming back when a
// window in front (a message box) closes. What the editor holds is committed by the grid when the
// editor closes.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <functional>

#include "shell/controles.h"

namespace ambrel {

// A grid getting the focus: the current column becomes the first, on the current row.
inline void PrimeiraColunaAoFocar(GradeDados* grade)
{
    const QModelIndex i = grade->currentIndex();
    grade->setCurrentIndex(grade->model()->index(i.isValid() ? i.row() : 0, 0));
}

// The same, and the first row is scrolled into view.
inline void InicioGradeAoFocar(GradeDados* grade)
{
    PrimeiraColunaAoFocar(grade);
    grade->scrollToTop();
}

class EventosGrade : public QObject {
  public:
    // `foco` runs when the focus arrives from another control; `saida` when the user moves it out
    // (Tab, a click, a shortcut); `enter` on Enter outside an editor (none: the key goes on); and
    // `botaoDireito` with the array row under the right button released.
    EventosGrade(GradeDados* grade, std::function<void()> foco, std::function<void()> saida,
                 std::function<void()> enter = {}, std::function<void(int linha)> botaoDireito = {})
        : QObject(grade), grade_(grade), foco_(std::move(foco)), saida_(std::move(saida)),
          enter_(std::move(enter)), botaoDireito_(std::move(botaoDireito))
    {
        grade->installEventFilter(this);
        grade->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::FocusIn:
            if (alvo == grade_) {
                // An editor closing gives the focus back to the grid while it is still shown; a window
                // or popup (a message box, a menu) closing gives it back to where it was.
                const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
                const bool volta = (editor_ && editor_->isVisible()) || r == Qt::ActiveWindowFocusReason ||
                                   r == Qt::PopupFocusReason;
                editor_ = nullptr;
                if (!volta && !grade_->editando()) foco_();
            }
            break;
        case QEvent::FocusOut: {
            if (alvo != grade_) break;
            QWidget* novo = QApplication::focusWidget();
            if (novo && grade_->isAncestorOf(novo)) {
                editor_ = novo;
                break;
            }
            const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
            if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
                r == Qt::ShortcutFocusReason)
                saida_();
            break;
        }
        case QEvent::KeyPress: {
            auto* t = static_cast<QKeyEvent*>(evento);
            if (enter_ && alvo == grade_ && !grade_->editando() &&
                (t->key() == Qt::Key_Return || t->key() == Qt::Key_Enter)) {
                enter_();
                // The handler may have moved the focus away: then the key is spent.
                if (!grade_->hasFocus()) return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(evento);
            if (alvo == grade_->viewport() && botaoDireito_ && m->button() == Qt::RightButton) {
                const QModelIndex i = grade_->indexAt(m->position().toPoint());
                const int base = grade_->array() ? grade_->array()->LowerBound(1) : 1;
                botaoDireito_(i.isValid() ? base + i.row() : grade_->linhaAtual());
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(alvo, evento);
    }

  private:
    GradeDados* grade_;
    std::function<void()> foco_, saida_, enter_;
    std::function<void(int)> botaoDireito_;
    // The cell editor that took the focus from the grid, while it may give it back.
    QPointer<QWidget> editor_;
};

} // namespace ambrel
