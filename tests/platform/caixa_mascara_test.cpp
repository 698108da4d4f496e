// The masked edit box: blanks in untyped places, digits only through ClipText.
#include <gtest/gtest.h>

#include <QApplication>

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

} // namespace
} // namespace ambrel
