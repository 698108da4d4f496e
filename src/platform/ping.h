// The server ping: one ICMP echo with the data "Echo This" and a time-out. It uses an ICMP datagram
// socket where the kernel allows it, a raw socket when the process may open one, and where the
// kernel allows neither, a TCP connection to the server's port (never a hang).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel {

// True when the host answers one echo within 1000 ms; without ICMP sockets, when a TCP connection
// to `portaTcp` (or the port of a "host:port" text) is accepted within 1000 ms.
bool ServerAnswersPing(const std::string& servidor, uint16_t portaTcp = 5432);
// True when the process may open an ICMP datagram or raw socket.
bool IcmpAllowed();
// True when a TCP connection to the host's port is accepted within the time-out.
bool TcpAnswers(const std::string& host, uint16_t porta, int32_t timeoutMs);
// True when the echo reply's status is success.
bool EchoHost(const std::string& host, int32_t timeoutMs);
// Round-trip time in ms when a reply came, otherwise minus a status (> 0).
int32_t SendIcmpEcho(const std::string& endereco, int32_t timeoutMs);
// The address in network byte order (first number in the lowest byte); 0 when unreadable.
// A text without "." is a host name and is resolved. Throws std::invalid_argument when a dotted
// part is not a number.
uint32_t ParseIpv4Address(const std::string& texto);
// The IPv4 addresses of a host name, as dotted texts, in the resolver's order.
std::vector<std::string> ResolveHostAddresses(const std::string& nome);

uint8_t HighByteOf(uint16_t palavra);
uint8_t LowByteOf(uint16_t palavra);

} // namespace ambrel
