// The utility items of the main window's menu (see menu_utilitarios.h).
#include "utilities/menu_utilitarios.h"

#include "shell/mdi_menu.h"
#include "utilities/mail/abre_email.h"

#include <QMenu>

namespace ambrel {

// Puts two demonstration actions behind a separator in the menu MNU_UTIL and connects each to its
// own function.
void AcrescentaMenuUtilitarios(MDI_MENU& m)
{
    QMenu* util = m.findChild<QMenu*>("MNU_UTIL");
    // The first item's object name shows that an earlier call has run; a window without the menu
    // is left unchanged.
    if (!util || m.findChild<QAction*>("MNU_GLB_EMAIL")) return;
    util->addSeparator();
    QAction* mensagem = util->addAction(QString::fromUtf8("Mensagem interna"));
    mensagem->setObjectName("MNU_GLB_EMAIL");
    QObject::connect(mensagem, &QAction::triggered, &m, [] { AbreMensagemDemonstracao(); });
    QAction* envio = util->addAction(QString::fromUtf8("Envio de email"));
    envio->setObjectName("MNU_GLB_EMAIL_ENVIAR");
    QObject::connect(envio, &QAction::triggered, &m, [] { EnviaEmailDemonstracao(); });
}

} // namespace ambrel
