// The main window's way into the master-data editor: one item of its menu "&Cadastro" per table the
// editor has rules for, each opening GLB_COMUM with that table's parameter string.
#pragma once

namespace ambrel {

class MDI_MENU;

// Adds the items (once) to the menu MNU_CADASTRO.
void AcrescentaMenuCadastro(MDI_MENU& menu);

} // namespace ambrel
