// The masked edit box: blanks in untyped places, digits only through ClipText.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>

#include "platform/caixa_mascara.h"

namespace ambrel {
namespace {

TEST(CaixaMascara, HoldsTheWholeMaskWithBlanks)
{
    CaixaMascara data("##/##/####");
    EXPECT_EQ(data.Text(), "  /  /    ");
    EXPECT_EQ(data.ClipText(), "");
    data.defineText("05/03/2024");
    EXPECT_EQ(data.Text(), "05/03/2024");
    EXPECT_EQ(data.ClipText(), "05032024");
    data.defineText("  /  /    ");
    EXPECT_EQ(data.Text(), "  /  /    ");

    CaixaMascara mes("##/####");
    EXPECT_EQ(mes.Text(), "  /    ");
    mes.defineText("12/2023");
    EXPECT_EQ(mes.Text(), "12/2023");
    mes.esvazia();
    EXPECT_EQ(mes.Text(), mes.textoVazio());
}

// GotFocus / LostFocus follow the focus between controls only: switching to another program or opening
// the context menu must not run a screen's lost-focus handler.
TEST(CaixaMascara, FocusSignalsOnlyWhenTheFocusMovesBetweenControls)
{
    struct Caso {
        Qt::FocusReason motivo;
        bool sinal;
    };
    for (Caso c : {Caso{Qt::TabFocusReason, true}, Caso{Qt::BacktabFocusReason, true},
                   Caso{Qt::MouseFocusReason, true}, Caso{Qt::ShortcutFocusReason, true},
                   Caso{Qt::OtherFocusReason, true}, Caso{Qt::ActiveWindowFocusReason, false},
                   Caso{Qt::PopupFocusReason, false}}) {
        CaixaMascara caixa("##/##/####");
        QSignalSpy entrou(&caixa, &CaixaMascara::ganhouFoco);
        QSignalSpy saiu(&caixa, &CaixaMascara::perdeuFoco);
        QFocusEvent dentro(QEvent::FocusIn, c.motivo);
        QFocusEvent fora(QEvent::FocusOut, c.motivo);
        QApplication::sendEvent(&caixa, &dentro);
        QApplication::sendEvent(&caixa, &fora);
        EXPECT_EQ(entrou.count(), c.sinal ? 1 : 0) << c.motivo;
        EXPECT_EQ(saiu.count(), c.sinal ? 1 : 0) << c.motivo;
    }
}

} // namespace
} // namespace ambrel
