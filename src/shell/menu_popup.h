// The right-click menus that screens build on the spot: numbered entries, shown at the mouse pointer,
// the chosen number returned. gMenuPopup holds the menu's handle while it is shown.
#pragma once

#include <vector>

#include "data/interface_usuario.h"

namespace ambrel {

// The handle of the popup menu on screen; 0 when none is shown.
extern long gMenuPopup;

// Shows the menu through the UI door and returns the command chosen, 0 when it is dismissed; pending
// window messages run after it closes.
int MostraMenuPopup(const std::vector<ItemMenu>& itens);

} // namespace ambrel
