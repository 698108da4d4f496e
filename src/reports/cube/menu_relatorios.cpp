// The menu "Relatórios" of the main window (see menu_relatorios.h).
#include "reports/cube/menu_relatorios.h"

#include <QMenuBar>

#include "reports/cube/consulta_dinamica.h"
#include "shell/mdi_menu.h"
#include "utilities/reports/relatorios_demo.h"

namespace ambrel {

// Builds the reports menu on the main window, with an entry that opens the dynamic query, then
// passes the window on for the layouts to be added. The object name given to the menu makes a
// second call return early.
void AcrescentaMenuRelatorios(MDI_MENU& m)
{
    if (m.findChild<QMenu*>("MNU_RELATORIOS")) return;
    QMenu* menu = m.menuBar()->addMenu(QString::fromUtf8("Relatórios"));
    menu->setObjectName("MNU_RELATORIOS");
    menu->menuAction()->setObjectName("MNU_RELATORIOS");
    QAction* consulta = menu->addAction(QString::fromUtf8("Consulta dinâmica"));
    consulta->setObjectName("MNU_CONSULTA_DINAMICA");
    QObject::connect(consulta, &QAction::triggered, &m, [] { AbreConsultaDinamica(); });
    AcrescentaRelatoriosLeiautes(m);
}

} // namespace ambrel
