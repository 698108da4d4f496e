// The main window's way into the utility forms: two items of its menu "Utilitários" open the
// internal-message form on a demo message and send a demo mail through the sending form.
#pragma once

namespace ambrel {

class MDI_MENU;

// Adds the two items (once) to the menu MNU_UTIL.
void AcrescentaMenuUtilitarios(MDI_MENU& menu);

} // namespace ambrel
