/*
 * Checks the Windows-1252 conversion both ways: a character without a byte there becomes "?" in
 * paraCp1252 and a false result in paraCp1252Estrito.
 */
#include "platform/encoding.h"

#include <gtest/gtest.h>

using namespace ambrel::enc;

TEST(Encoding, Cp1252RoundTripAndPolicy)
{
    EXPECT_EQ(paraCp1252("Não"), std::string("N\xE3o"));
    EXPECT_EQ(paraCp1252("×"), std::string("\xD7"));
    EXPECT_EQ(paraCp1252("€"), std::string("\x80"));
    EXPECT_EQ(paraCp1252("日"), "?");
    EXPECT_FALSE(paraCp1252Estrito("日"));
    EXPECT_EQ(deCp1252("N\xE3o \x80"), "Não €");
    // Each of the 256 byte values must survive the round trip.
    std::string todos;
    for (int b = 0; b < 256; ++b)
        todos += static_cast<char>(b);
    EXPECT_EQ(paraCp1252(deCp1252(todos)), todos);
    // invalid UTF-8 is read byte by byte as Windows-1252
    EXPECT_EQ(paraCp1252(std::string("a\xE3z")), std::string("a\xE3z"));
}
