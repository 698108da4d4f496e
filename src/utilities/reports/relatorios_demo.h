// The four report layouts opened from the main window's menu "Relatórios" on demonstration rows (the
// same rows the screenshot tool shows): a few orders, postings and movements of the demo store chain
// that exercise each layout's rules.
#pragma once

#include <string>

#include "platform/db/recordset.h"

namespace ambrel {

class GLB_RELAPREV;
class MDI_MENU;

// The demonstration rows of a layout, in the columns it expects.
db::Recordset LinhasDemoRelatorio(const std::string& codigo);
// Opens the preview window on the layout run over its demonstration rows; the window owns the report
// and deletes itself when closed. Null for an unknown code.
GLB_RELAPREV* AbreRelatorioDemo(const std::string& codigo);
// One item per layout in the menu "Relatórios" (MNU_RELATORIOS), added once.
void AcrescentaRelatoriosLeiautes(MDI_MENU& menu);

} // namespace ambrel
