// Popup menus of the screens (see menu_popup.h).
#include "shell/menu_popup.h"

namespace ambrel {

long gMenuPopup = 0;

namespace {
long gProximoMenu = 0;
} // namespace

int MostraMenuPopup(const std::vector<ItemMenu>& itens)
{
    gMenuPopup = ++gProximoMenu;
    int comando = 0;
    try {
        comando = UI().mostraMenu(itens);
    } catch (...) {
        gMenuPopup = 0;
        throw;
    }
    gMenuPopup = 0;
    UI().processaEventos();
    return comando;
}

} // namespace ambrel
