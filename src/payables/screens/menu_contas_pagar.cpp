// The menu "Contas a pagar" of the main window (see menu_contas_pagar.h).
#include "payables/screens/menu_contas_pagar.h"

#include <QMenuBar>

#include "payables/screens/pg_cred.h"
#include "shell/mdi_menu.h"
#include "shell/tela_protocolo.h"

namespace ambrel {

void AcrescentaMenuContasPagar(MDI_MENU& m)
{
    if (m.findChild<QMenu*>("MNU_CONTAS_PAGAR")) return;
    QMenu* menu = new QMenu(QString::fromUtf8("Contas a pagar"), &m);
    menu->setObjectName("MNU_CONTAS_PAGAR");
    menu->menuAction()->setObjectName("MNU_CONTAS_PAGAR");
    QList<QAction*> topo = m.menuBar()->actions();
    m.menuBar()->insertMenu(topo.size() > 1 ? topo[1] : nullptr, menu);
    QAction* lancamento = menu->addAction(QString::fromUtf8("Lançamento de duplicatas"));
    lancamento->setObjectName("MNU_PG_CRED");
    QObject::connect(lancamento, &QAction::triggered, &m, [&m] { AbrePgCred(&m); });
    LigaProtocoloTelas(m);
}

} // namespace ambrel
