// The main window's way into the payables screens: the menu "Contas a pagar".
#pragma once

namespace ambrel {

class MDI_MENU;

// Adds the menu (once) and binds the toolbar and shortcut keys to the active screen.
void AcrescentaMenuContasPagar(MDI_MENU& menu);

} // namespace ambrel
