// Test entry point: one offscreen QApplication for the widget tests, then GoogleTest. Every
// statement the tests make the program send must be T-SQL: the embedded engine's dialect check is
// on for the whole run, and so is the rule of a server without several active result sets (no
// statement on a connection while a reader on it has unread rows). The check of files before publication is off (see
// DefineConferenciaAntesDePublicar): the writers' fixtures hold only what their block needs.
#include "taxfiles/kernel/conferencia.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "platform/db/resultados_pendentes.h"
#include "platform/db/tsql.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ambrel::db::DefineVerificacaoTsql(true);
    ambrel::db::DefineRegraResultadosPendentes(true);
    ambrel::fiscal::DefineConferenciaAntesDePublicar(false);
    return RUN_ALL_TESTS();
}
