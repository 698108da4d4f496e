// A loopback TCP port that refuses connections: its socket stays bound, without listening, for the
// helper's life, so no other program (a test suite running beside this one) can take the port
// between the moment it is chosen and the moment a test connects to it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace ambrel::teste {

class PortaFechada {
  public:
    PortaFechada() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("no loopback port to keep closed");
        porta_ = ntohs(a.sin_port);
    }
    ~PortaFechada() { ::close(socket_); }
    PortaFechada(const PortaFechada&) = delete;
    PortaFechada& operator=(const PortaFechada&) = delete;

    uint16_t porta() const { return porta_; }

  private:
    int socket_;
    uint16_t porta_ = 0;
};

} // namespace ambrel::teste
