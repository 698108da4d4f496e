// The main window's way into the reports: the menu "Relatórios" with "Consulta dinâmica" and the
// report layouts.
#pragma once

namespace ambrel {

class MDI_MENU;

// Adds the menu once.
void AcrescentaMenuRelatorios(MDI_MENU& menu);

} // namespace ambrel
