/*
 * Checks address parsing and the two ways of asking whether a server is up, an ICMP echo and a TCP
 * connection. Kernels may deny ICMP sockets, so some checks depend on what the host allows.
 */
#include "platform/ping.h"
#include "support/porta_fechada.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ambrel;

TEST(Ping, ParsesDottedAddressesByLowByte)
{
    EXPECT_EQ(ParseIpv4Address("10.1.2.3"), inet_addr("10.1.2.3"));
    // Only the low byte of each part counts: 256 is 0x100 and becomes 0.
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

// Without ICMP sockets the ping falls back to the server's TCP port: a listening port answers, a
// closed one does not.
TEST(Ping, TcpFallbackReachesTheServersPort)
{
    int escuta = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(escuta, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // sin_port stays zero, so bind picks a free port, which getsockname reads back below.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(escuta, 1), 0);
    socklen_t tam = sizeof a;
    getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &tam);
    uint16_t porta = ntohs(a.sin_port);
    // No accept is needed: the kernel completes the handshake for a listening socket.
    EXPECT_TRUE(TcpAnswers("127.0.0.1", porta, 1000));
    EXPECT_TRUE(TcpAnswers("localhost", porta, 1000));
    close(escuta);
    const teste::PortaFechada fechada;
    EXPECT_FALSE(TcpAnswers("127.0.0.1", fechada.porta(), 1000));
    EXPECT_FALSE(TcpAnswers("nao-existe.invalid", porta, 1000));
    // Where ICMP is allowed, loopback could answer the echo and the closed port would prove
    // nothing.
    if (!IcmpAllowed()) {
        EXPECT_FALSE(ServerAnswersPing("127.0.0.1:" + std::to_string(fechada.porta())));
    }
}
