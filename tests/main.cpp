// Test entry point: one offscreen QApplication for the widget tests, then GoogleTest, with the check of
// files before publication off (see DefineConferenciaAntesDePublicar).
#include "taxfiles/kernel/conferencia.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The writers' fixtures hold what their block needs; the tests of the check switch it on.
    ambrel::fiscal::DefineConferenciaAntesDePublicar(false);
    return RUN_ALL_TESTS();
}
