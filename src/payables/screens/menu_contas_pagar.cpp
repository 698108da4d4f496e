// The menu "Contas a pagar" of the main window (see menu_contas_pagar.h).
#include "payables/screens/menu_contas_pagar.h"

#include <QMenuBar>

#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_desp_rat.h"
#include "shell/mdi_menu.h"
#include "shell/tela_protocolo.h"

namespace ambrel {

namespace {
// An entry that opens (or brings to the front) one of the screens made on first use.
template <class Tela>
void acrescenta(QMenu* menu, MDI_MENU& m, const char* nome, const char* texto, Tela& (*abre)(QWidget*))
{
    QAction* acao = menu->addAction(QString::fromUtf8(texto));
    acao->setObjectName(nome);
    // The menu window is the connection's context, so the entry stops firing once that window is
    // gone, which the captured reference `m` relies on.
    QObject::connect(acao, &QAction::triggered, &m, [&m, abre] { TrazParaFrente(abre(&m)); });
}
} // namespace

void AcrescentaMenuContasPagar(MDI_MENU& m)
{
    // The object name is the guard: a second call finds the menu and returns before entries are
    // added or keys bound twice.
    if (m.findChild<QMenu*>("MNU_CONTAS_PAGAR")) return;
    QMenu* menu = new QMenu(QString::fromUtf8("Contas a pagar"), &m);
    menu->setObjectName("MNU_CONTAS_PAGAR");
    menu->menuAction()->setObjectName("MNU_CONTAS_PAGAR");
    QList<QAction*> topo = m.menuBar()->actions();
    // Goes before the present second menu; with fewer than two entries the null position puts it
    // at the end.
    m.menuBar()->insertMenu(topo.size() > 1 ? topo[1] : nullptr, menu);
    QAction* lancamento = menu->addAction(QString::fromUtf8("Lançamento de duplicatas"));
    lancamento->setObjectName("MNU_PG_CRED");
    // AbrePgCred is called alone here, without the TrazParaFrente that acrescenta adds for the
    // other three screens.
    QObject::connect(lancamento, &QAction::triggered, &m, [&m] { AbrePgCred(&m); });
    acrescenta(menu, m, "MNU_PG_DESP_RAT", "Rateio de despesas", &AbrePgDespRat);
    acrescenta(menu, m, "MNU_PG_CENTRO_CUSTO_RAT", "Rateio de centro de custo", &AbrePgCentroCustoRat);
    acrescenta(menu, m, "MNU_PG_DEB", "Consulta\\Exclusão de baixa de duplicatas", &AbrePgDeb);
    LigaProtocoloTelas(m);
}

} // namespace ambrel
