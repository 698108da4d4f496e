// Masked edit box: QLineEdit's input mask with a blank as the empty place.
#include "platform/caixa_mascara.h"

#include <QFocusEvent>

namespace ambrel {

CaixaMascara::CaixaMascara(std::string_view mascara, QWidget* parent) : QLineEdit(parent), mascara_(mascara)
{
    QString qt;
    for (char c : mascara_) {
        if (c == '#') {
            qt += '9'; // a digit place that may stay blank
            vazio_ += ' ';
        } else {
            qt += '\\';
            qt += QChar(c);
            vazio_ += c;
        }
    }
    setInputMask(qt + "; ");
}

std::string CaixaMascara::Text() const
{
    std::string t = displayText().toStdString();
    // The display text always has the mask's length; pad defensively so callers can index it.
    if (t.size() < vazio_.size()) t += vazio_.substr(t.size());
    return t;
}

void CaixaMascara::defineText(std::string_view texto)
{
    std::string digitos;
    for (char c : texto)
        if (c >= '0' && c <= '9') digitos += c;
    if (digitos.empty()) {
        clear();
        return;
    }
    setText(QString::fromStdString(std::string(texto)));
}

std::string CaixaMascara::ClipText() const
{
    std::string d;
    for (char c : Text())
        if (c >= '0' && c <= '9') d += c;
    return d;
}

namespace {

// The window losing or regaining the activation (another program, a message box) and a context menu
// opening or closing over the box move no focus between controls: the old box raised neither
// GotFocus nor LostFocus for them, and the screens' handlers must not run (a reference month would be
// looked up again, a text being typed selected whole).
bool moveFocoEntreControles(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

} // namespace

void CaixaMascara::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (moveFocoEntreControles(e)) emit ganhouFoco();
}

void CaixaMascara::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (moveFocoEntreControles(e)) emit perdeuFoco();
}

} // namespace ambrel
