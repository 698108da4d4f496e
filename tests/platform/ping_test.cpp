#include "platform/ping.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

using namespace ambrel;

TEST(Ping, ParsesDottedAddressesByLowByte)
{
    EXPECT_EQ(ParseIpv4Address("10.1.2.3"), inet_addr("10.1.2.3"));
    EXPECT_EQ(ParseIpv4Address("10.1.2.256"), inet_addr("10.1.2.0"));
    EXPECT_EQ(ParseIpv4Address("10.1.2"), 0u);
    EXPECT_THROW(ParseIpv4Address("a.b.c.d"), std::invalid_argument);
    EXPECT_EQ(ParseIpv4Address("localhost"), inet_addr("127.0.0.1"));
    EXPECT_EQ(HighByteOf(0x0201), 2);
    EXPECT_EQ(LowByteOf(0x0201), 1);
}

TEST(Ping, NeverHangsAndRefusesWhatCannotAnswer)
{
    EXPECT_FALSE(ServerAnswersPing("   "));
    EXPECT_FALSE(ServerAnswersPing("10.1.2"));
    EXPECT_FALSE(ServerAnswersPing("nao-existe.invalid"));
    // Loopback answers where the kernel lets us send an echo at all.
    if (SendIcmpEcho("127.0.0.1", 1000) == -11050) GTEST_SKIP() << "no ICMP socket allowed here";
    EXPECT_TRUE(ServerAnswersPing("127.0.0.1"));
}
