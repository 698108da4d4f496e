// The events of the payable-title screen's editable grids that the data grid does not raise itself:
// gets and loses the focus (a leave the user made, not into the grid's own cell editor), Enter outside
// an editor, and the right button released over a row.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

#include "shell/controles.h"

namespace ambrel {

// A grid getting the focus: the current column becomes the first, and the first row is scrolled
// into view.
inline void InicioGradeAoFocar(GradeDados* grade)
{
    const QModelIndex i = grade->currentIndex();
    grade->setCurrentIndex(grade->model()->index(i.isValid() ? i.row() : 0, 0));
    grade->scrollToTop();
}

class EventosGradePgCred : public QObject {
  public:
    EventosGradePgCred(GradeDados* grade, std::function<void()> foco, std::function<void()> saida,
                       std::function<void()> enter, std::function<void(int linha)> botaoDireito = {})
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
            if (alvo == grade_ && !grade_->editando()) foco_();
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
            QWidget* novo = QApplication::focusWidget();
            if (alvo == grade_ &&
                (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
                 r == Qt::ShortcutFocusReason) &&
                !(novo && grade_->isAncestorOf(novo)))
                saida_();
            break;
        }
        case QEvent::KeyPress: {
            auto* t = static_cast<QKeyEvent*>(evento);
            if (alvo == grade_ && !grade_->editando() &&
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
};

} // namespace ambrel
