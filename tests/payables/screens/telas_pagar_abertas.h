// What a payables screen test leaves open, put away: the title, expense-apportionment and cost-centre
// screens still around (one deleted takes the windows it owns with it) and the main window, if made.
#pragma once

#include <QApplication>
#include <QPointer>

#include "data/globais.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_desp_rat.h"
#include "shell/mdi_menu.h"

namespace ambrel::teste {

inline void FechaTelasPagar()
{
    QList<QPointer<QWidget>> telas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PG_CENTRO_CUSTO_RAT*>(w) || qobject_cast<PG_CRED*>(w) ||
            qobject_cast<PG_DESP_RAT*>(w))
            telas << w;
    for (const QPointer<QWidget>& w : telas)
        delete w.data();
    if (MdiMenuCarregado()) {
        gFechandoSistema = true;
        DescarregaMdiMenu();
        gFechandoSistema = false;
    }
}

} // namespace ambrel::teste
