// The menu "&Cadastro" items of the master-data editor (see menu_cadastro.h).
#include "utilities/masterdata/menu_cadastro.h"

#include <QMenu>
#include <string>

#include "shell/mdi_menu.h"
#include "shell/tela_protocolo.h"
#include "utilities/masterdata/glb_comum.h"

namespace ambrel {

// Adds one action per entry of ItensMenuCadastro, named after the table parsed from the entry's
// parameter string, which the action later passes to AbreCadastro; LigaProtocoloTelas then runs on
// the window.
void AcrescentaMenuCadastro(MDI_MENU& m)
{
    auto* menu = m.findChild<QMenu*>("MNU_CADASTRO");
    // The BC_BANCO action doubles as the marker of an earlier call, so the items are not added
    // twice.
    if (!menu || m.findChild<QAction*>("MNU_GLB_COMUM_BC_BANCO")) return;
    menu->addSeparator();
    for (const ItemCadastro& item : ItensMenuCadastro()) {
        const std::string parametros = item.parametros;
        QAction* a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(
            QString::fromStdString("MNU_GLB_COMUM_" + InterpretaParametrosCadastro(parametros).tabela));
        QObject::connect(a, &QAction::triggered, &m, [&m, parametros] { AbreCadastro(parametros, &m); });
    }
    LigaProtocoloTelas(m);
}

} // namespace ambrel
