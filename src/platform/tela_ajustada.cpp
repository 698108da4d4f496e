#include "platform/tela_ajustada.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

namespace ambrel {

namespace {

constexpr int kMargemLargura = 16; // the window's side frames
constexpr int kMargemAltura = 80;  // title bar, lower frame and a taskbar

// Wants the form's whole size, bounded by the room of the smallest supported display (and by the
// display the window is on, when smaller): the window opens whole wherever it opens, and can be
// enlarged.
class RolagemTela : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        if (!widget()) return QScrollArea::sizeHint();
        QSize s = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
        s += QSize(2 * frameWidth(), 2 * frameWidth());
        QSize limite = AreaTelaMinima();
        if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QSize disponivel = tela->availableSize() - QSize(kMargemLargura, kMargemAltura);
            if (disponivel.width() > 0 && disponivel.height() > 0) limite = limite.boundedTo(disponivel);
        }
        // a dimension that is cut shows a scroll bar across the other one
        const bool cortaLargura = s.width() > limite.width(), cortaAltura = s.height() > limite.height();
        if (cortaLargura) s.rheight() += horizontalScrollBar()->sizeHint().height();
        if (cortaAltura) s.rwidth() += verticalScrollBar()->sizeHint().width();
        return s.boundedTo(limite);
    }
};

// The tool tip of a label is its text of the moment (the screens set the text from many places).
class DicaDoTexto : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::ToolTip) return false;
        auto* rotulo = static_cast<QLabel*>(alvo);
        QToolTip::showText(static_cast<QHelpEvent*>(evento)->globalPos(), rotulo->text(), rotulo);
        return true;
    }
};

} // namespace

QSize AreaTelaMinima()
{
    return {1366 - kMargemLargura, 768 - kMargemAltura};
}

void PoeEmRolagem(QWidget* tela)
{
    QLayout* forma = tela->layout();
    if (!forma) return;
    auto* corpo = new QWidget;
    corpo->setObjectName(QStringLiteral("corpoRolagem"));
    corpo->setLayout(forma); // Qt takes the layout, and the controls it places, off the window
    auto* rolagem = new RolagemTela(tela);
    rolagem->setObjectName(QStringLiteral("rolagemTela"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(corpo);
    auto* l = new QVBoxLayout(tela);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(rolagem);
    // Qt would open a window without a size of its own at two thirds of the display at most
    if (tela->isWindow() && !tela->testAttribute(Qt::WA_Resized)) tela->resize(rolagem->sizeHint());
}

void MostraTextoInteiro(QLabel* rotulo)
{
    rotulo->setWordWrap(true);
    rotulo->installEventFilter(new DicaDoTexto(rotulo));
}

QSize TamanhoMinimoTela(const QWidget& tela)
{
    QSize s = tela.minimumSizeHint().expandedTo(tela.minimumSize());
    if (tela.layout() && tela.layout()->sizeConstraint() == QLayout::SetFixedSize) s = tela.sizeHint();
    return s;
}

} // namespace ambrel
