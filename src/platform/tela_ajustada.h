// Screens that open whole on the smallest display the program supports (1366 x 768): a form larger than
// the room it gets scrolls inside its window instead of running off the display.
#pragma once

#include <QSize>

class QLabel;
class QWidget;

namespace ambrel {

// The room a screen may take on a 1366 x 768 display, less its frame, title bar and a taskbar.
QSize AreaTelaMinima();

// Puts the screen's laid-out form, with its controls in their order, inside a scroll area that fills the
// window. The window opens at the form's natural size within the room of a 1366 x 768 display, smaller
// with scroll bars when the form is larger; it can be enlarged. Controls placed by hand on the window
// (floating panels) stay on it. Call it once, when the form's layout is complete.
void PoeEmRolagem(QWidget* tela);

// A label that shows a path: wrapped where it has room to break, and its whole text, whatever it holds
// at the moment, as its tool tip.
void MostraTextoInteiro(QLabel* rotulo);

// The size the top-level `tela` needs at the least: its minimum size hint, or the minimum size set on it
// when larger (a fixed size included).
QSize TamanhoMinimoTela(const QWidget& tela);

} // namespace ambrel
