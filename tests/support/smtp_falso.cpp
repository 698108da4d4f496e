// The fake SMTP server (see smtp_falso.h).
#include "support/smtp_falso.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace ambrel::teste {

// Plays the server side of SMTP for one client at a time, on a thread started only once the socket
// listens and porta_ is known. serve accepts a connection and marks it as in progress, atende
// holds the dialogue and records the session, and sessoes waits for that mark to clear before it
// copies the list. mutex_ guards the list and the mark, while parar_ ends the polling loops. The
// scripting fields are read without the lock, so they must be set before a client connects.
SmtpFalso::SmtpFalso()
{
    escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int um = 1;
    ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta_, 4) != 0)
        throw std::runtime_error("fake SMTP: no port on 127.0.0.1");
    // The address was bound with port 0, which lets the system choose a free one; getsockname
    // reads back which it was.
    socklen_t n = sizeof a;
    ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    linha_ = std::thread([this] { serve(); });
}

SmtpFalso::~SmtpFalso()
{
    // The flag must precede the join, or the thread would not end, and the socket is closed only
    // after the join because serve still polls it until then.
    parar_ = true;
    linha_.join();
    ::close(escuta_);
}

std::vector<SessaoSmtp> SmtpFalso::sessoes() const
{
    // A client is done once it has the last reply it waits for (or none, for QUIT), often before
    // the server thread has recorded the session.
    std::unique_lock trava(mutex_);
    // The 15 seconds exceed the 10 that atende allows for reading; if they run out, the sessions
    // recorded so far are returned.
    fimSessao_.wait_for(trava, std::chrono::seconds(15), [this] { return !atendendo_; });
    return sessoes_;
}

void SmtpFalso::serve()
{
    while (!parar_) {
        pollfd p{escuta_, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop request waits while no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int cliente = ::accept(escuta_, nullptr, nullptr);
        if (cliente < 0) continue;
        {
            // Set before the greeting goes out, so a client that has received any reply finds its
            // session either in progress or recorded.
            std::lock_guard trava(mutex_);
            atendendo_ = true;
        }
        atende(cliente);
        ::close(cliente);
    }
}

namespace {

std::string maiusculas(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The address between "<" and ">".
std::string endereco(const std::string& linha)
{
    // "RCPT TO:<ana>" gives "ana"; an empty pair "<>" gives "", the same as a line without
    // brackets.
    const size_t a = linha.find('<'), b = linha.find('>');
    return a == std::string::npos || b == std::string::npos ? "" : linha.substr(a + 1, b - a - 1);
}

} // namespace

void SmtpFalso::atende(int cliente)
{
    // One deadline for the whole session, not renewed with each line.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string entrada;
    auto envia = [&](const std::string& s) {
        if (gotejamento.count() == 0) {
            ::send(cliente, s.data(), s.size(), MSG_NOSIGNAL);
            return;
        }
        for (char c : s) {
            std::this_thread::sleep_for(gotejamento);
            if (parar_ || ::send(cliente, &c, 1, MSG_NOSIGNAL) != 1) return;
        }
    };
    // the next line from the client; false when it closed, the server stops or time runs out
    auto leLinha = [&](std::string& linha) {
        for (;;) {
            // One recv may bring several lines or part of one, so whatever follows the first CRLF
            // stays in entrada for the next call.
            const size_t fim = entrada.find("\r\n");
            if (fim != std::string::npos) {
                linha = entrada.substr(0, fim);
                entrada.erase(0, fim + 2);
                return true;
            }
            if (parar_ || std::chrono::steady_clock::now() > limite) return false;
            pollfd p{cliente, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(cliente, buf, sizeof buf, 0);
            if (n <= 0) return false;
            entrada.append(buf, static_cast<size_t>(n));
        }
    };

    SessaoSmtp sessao;
    auto guarda = [&] {
        {
            std::lock_guard trava(mutex_);
            sessoes_.push_back(sessao);
            atendendo_ = false;
        }
        fimSessao_.notify_all();
    };
    envia("220 falso.local ESMTP pronto\r\n");
    std::string linha;
    while (leLinha(linha)) {
        sessao.comandos.push_back(linha);
        const std::string verbo = maiusculas(linha.substr(0, linha.find(' ')));
        // The command is already recorded but gets no reply; verbo is in upper case, so derrubaEm
        // must be too.
        if (!derrubaEm.empty() && verbo == derrubaEm) break;
        if (verbo == "EHLO") {
            envia("250-falso.local\r\n");
            if (ofereceAuth) envia("250-AUTH PLAIN LOGIN\r\n");
            envia("250 8BITMIME\r\n");
        } else if (verbo == "HELO" || verbo == "RSET" || verbo == "NOOP") {
            envia("250 OK\r\n");
        } else if (verbo == "AUTH") {
            envia("235 2.7.0 Authentication successful\r\n");
        } else if (verbo == "MAIL") {
            sessao.remetente = endereco(linha);
            envia("250 2.1.0 OK\r\n");
        } else if (verbo == "RCPT") {
            const std::string d = endereco(linha);
            if (recusados.count(d)) {
                envia("550 5.1.1 <" + d + ">: Recipient address rejected\r\n");
            } else {
                sessao.destinatarios.push_back(d);
                envia("250 2.1.5 OK\r\n");
            }
        } else if (verbo == "DATA") {
            envia("354 End data with <CR><LF>.<CR><LF>\r\n");
            std::string dado;
            bool completo = false;
            while (leLinha(dado)) {
                if (dado == ".") {
                    completo = true;
                    break;
                }
                // Undoes SMTP dot-stuffing: a line sent as "..x" is stored as ".x", which is why a
                // lone "." can mark the end.
                sessao.dados += (dado.rfind("..", 0) == 0 ? dado.substr(1) : dado) + "\r\n";
            }
            // Without the final "." the message is not acknowledged, but the session is still
            // recorded with the lines received.
            if (!completo) break;
            envia("250 2.0.0 Ok: queued\r\n");
        } else if (verbo == "QUIT") {
            // With no reply the loop reads on until the client closes, the server stops or the
            // deadline passes.
            if (respondeQuit) {
                envia("221 2.0.0 Bye\r\n");
                break;
            }
        } else {
            envia("502 5.5.2 Command not recognized\r\n");
        }
    }
    // Every way out of the loop leads here; skipping it would leave atendendo_ set and sessoes
    // waiting until its timeout.
    guarda();
}

} // namespace ambrel::teste
