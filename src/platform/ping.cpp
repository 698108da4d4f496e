// ICMP echo over Linux sockets.
#include "platform/ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace ambrel {

namespace {
// Tells whether a host answers, by ICMP echo or, where the process may not open an ICMP socket, by
// a TCP connection. ServerAnswersPing makes that choice; the echo path runs through EchoHost to
// SendIcmpEcho, which turns the text into an address, sends one packet and waits for its reply.
// Results travel as a round-trip time or a negated status until EchoHost reduces them to a bool.
// No state is kept between calls, and each socket is closed by the function that opened it.
constexpr char kDados[] = "Echo This";
// The nine characters of the text; its terminating NUL is not sent.
constexpr int kTamanhoDados = 9;
// Status codes are returned negated, so that 0 stays a valid round trip of under a millisecond.
constexpr int32_t kStatusSemResposta = 11010; // request timed out
constexpr int32_t kStatusFalha = 11050;       // general failure

std::string apara(const std::string& s)
{
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

// Digits only, so a sign, a blank or an empty text fails; callers rely on this before std::stoul.
bool numerico(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Ones' complement sum over big-endian 16-bit words. The result is in host order, so the caller
// applies htons, and the checksum field must still be zero when this runs.
uint16_t somaVerificacao(const unsigned char* p, size_t n)
{
    uint32_t soma = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        soma += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero; the 17-byte echo packet
    // (8 of header, 9 of data) takes this path.
    if (n % 2) soma += static_cast<uint32_t>(p[n - 1] << 8);
    // Carries are folded back until 16 bits remain: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (soma >> 16)
        soma = (soma & 0xFFFF) + (soma >> 16);
    return static_cast<uint16_t>(~soma);
}
} // namespace

uint8_t HighByteOf(uint16_t w)
{
    return static_cast<uint8_t>((w / 256) & 0xFF);
}
uint8_t LowByteOf(uint16_t w)
{
    return static_cast<uint8_t>(w & 0xFF);
}

// IPv4 addresses in the resolver's order, without duplicates; empty when the name does not
// resolve.
std::vector<std::string> ResolveHostAddresses(const std::string& nome)
{
    std::vector<std::string> r;
    addrinfo dica{};
    dica.ai_family = AF_INET;
    dica.ai_socktype = SOCK_DGRAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(nome.c_str(), nullptr, &dica, &lista) != 0) return r;
    for (addrinfo* a = lista; a; a = a->ai_next) {
        char buf[INET_ADDRSTRLEN];
        auto* sin = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) {
            std::string t = buf;
            bool repetido = false;
            for (const auto& x : r)
                repetido = repetido || x == t;
            if (!repetido) r.push_back(t);
        }
    }
    freeaddrinfo(lista);
    return r;
}

uint32_t ParseIpv4Address(const std::string& texto)
{
    if (texto.find('.') == std::string::npos) {
        auto enderecos = ResolveHostAddresses(texto);
        if (enderecos.empty()) return 0;
        // Recurses only once, since inet_ntop's text has dots.
        return ParseIpv4Address(enderecos.front());
    }
    std::vector<std::string> partes;
    size_t ini = 0;
    for (;;) {
        size_t p = texto.find('.', ini);
        partes.push_back(texto.substr(ini, p - ini));
        if (p == std::string::npos) break;
        ini = p + 1;
    }
    if (partes.size() != 4) return 0;
    uint32_t r = 0;
    for (int k = 0; k < 4; ++k) {
        std::string p = apara(partes[k]);
        if (!numerico(p)) throw std::invalid_argument("endereço inválido: " + texto);
        // Keeping the last nine digits avoids overflow in stoul and leaves the low byte intact,
        // because 1,000,000,000 is a multiple of 256.
        unsigned long v = std::stoul(p.size() > 9 ? p.substr(p.size() - 9) : p); // only the low byte counts
        r |= static_cast<uint32_t>(v & 0xFF) << (8 * k);
    }
    return r;
}

// Returns the round trip in milliseconds, or a negated status. A malformed address throws before
// any socket is opened.
int32_t SendIcmpEcho(const std::string& endereco, int32_t timeoutMs)
{
    uint32_t ip = ParseIpv4Address(endereco);
    if (ip == 0) return -kStatusFalha;
    bool bruto = false;
    int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (s < 0) {
        // Linux may refuse the unprivileged ICMP datagram socket, depending on the process's
        // group; a raw socket needs privilege instead.
        s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        bruto = true;
    }
    if (s < 0) return -kStatusFalha;

    unsigned char pacote[sizeof(icmphdr) + kTamanhoDados] = {};
    auto* h = reinterpret_cast<icmphdr*>(pacote);
    h->type = ICMP_ECHO;
    h->un.echo.id = htons(static_cast<uint16_t>(getpid() & 0xFFFF));
    h->un.echo.sequence = htons(1);
    std::memcpy(pacote + sizeof(icmphdr), kDados, kTamanhoDados);
    h->checksum = htons(somaVerificacao(pacote, sizeof pacote));

    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_addr.s_addr = ip; // already in network order
    auto inicio = std::chrono::steady_clock::now();
    int32_t resultado = -kStatusSemResposta;
    if (sendto(s, pacote, sizeof pacote, 0, reinterpret_cast<sockaddr*>(&destino), sizeof destino) < 0) {
        resultado = -kStatusFalha;
    } else {
        for (;;) {
            auto passado = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - inicio)
                               .count();
            // Recomputed on each pass, so unrelated packets cannot extend the wait; stopping at
            // zero also keeps a negative value, which means no limit, from poll.
            int resta = static_cast<int>(timeoutMs - passado);
            if (resta <= 0) break;
            pollfd pfd{s, POLLIN, 0};
            if (poll(&pfd, 1, resta) <= 0) break;
            unsigned char buf[1500];
            sockaddr_in de{};
            socklen_t tam = sizeof de;
            ssize_t n = recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&de), &tam);
            if (n <= 0) break;
            const unsigned char* icmp = buf;
            if (bruto) { // a raw socket hands the IP header too
                size_t ihl = static_cast<size_t>(buf[0] & 0x0F) * 4;
                if (static_cast<size_t>(n) < ihl + sizeof(icmphdr)) continue;
                icmp = buf + ihl;
                n -= static_cast<ssize_t>(ihl);
            }
            if (static_cast<size_t>(n) < sizeof(icmphdr) || de.sin_addr.s_addr != ip) continue;
            auto* r = reinterpret_cast<const icmphdr*>(icmp);
            if (r->type != ICMP_ECHOREPLY) continue;
            // Only the raw socket needs this: it sees replies meant for other processes, while the
            // kernel sets the identifier of a datagram socket itself and delivers only its own
            // replies.
            if (bruto && r->un.echo.id != h->un.echo.id) continue;
            resultado = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - inicio)
                                                 .count());
            break;
        }
    }
    close(s);
    return resultado;
}

bool EchoHost(const std::string& hostOriginal, int32_t timeoutMs)
{
    try {
        std::string host = apara(hostOriginal);
        if (host.empty()) return false;
        size_t ponto = host.find('.');
        // A non-numeric first label marks a name, as in "srv.example", which ParseIpv4Address
        // would take for a dotted address. A name without dots is left for that function to
        // resolve.
        if (ponto != std::string::npos && !numerico(host.substr(0, ponto))) {
            auto enderecos = ResolveHostAddresses(host);
            if (enderecos.empty()) return false;
            host = enderecos.front();
        }
        return SendIcmpEcho(host, timeoutMs) >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Tries the same socket types as SendIcmpEcho and sends nothing.
bool IcmpAllowed()
{
    for (int tipo : {SOCK_DGRAM, SOCK_RAW}) {
        int s = socket(AF_INET, tipo, IPPROTO_ICMP);
        if (s >= 0) {
            close(s);
            return true;
        }
    }
    return false;
}

// True only when the connection is established within the limit; a refusal counts as no answer.
// Only the first resolved address is tried.
bool TcpAnswers(const std::string& hostOriginal, uint16_t porta, int32_t timeoutMs)
{
    std::string host = apara(hostOriginal);
    if (host.empty()) return false;
    addrinfo dicas{};
    dicas.ai_family = AF_INET;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(porta).c_str(), &dicas, &lista) != 0 || !lista) return false;
    sockaddr_in destino = *reinterpret_cast<sockaddr_in*>(lista->ai_addr);
    freeaddrinfo(lista);
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (s < 0) return false;
    bool responde = false;
    if (connect(s, reinterpret_cast<sockaddr*>(&destino), sizeof destino) == 0) {
        responde = true;
    } else if (errno == EINPROGRESS) {
        pollfd pfd{s, POLLOUT, 0};
        int erro = 0;
        socklen_t tam = sizeof erro;
        // A refused connection also wakes poll, so SO_ERROR decides whether the connect succeeded.
        responde = poll(&pfd, 1, timeoutMs) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &tam) == 0 &&
                   erro == 0;
    }
    close(s);
    return responde;
}

bool ServerAnswersPing(const std::string& servidor, uint16_t portaTcp)
{
    // "host:port" names the port the TCP fallback tries.
    std::string host = apara(servidor);
    if (size_t doisPontos = host.rfind(':'); doisPontos != std::string::npos) {
        std::string p = host.substr(doisPontos + 1);
        // The length test keeps stoul in range. "srv:8080" selects 8080; "srv:70000" keeps the
        // port passed in, though the suffix is still cut from the host.
        if (numerico(p) && p.size() <= 5 && std::stoul(p) <= 65535)
            portaTcp = static_cast<uint16_t>(std::stoul(p));
        host.resize(doisPontos);
    }
    // Where ICMP is available its verdict is final: a failed echo does not lead to the TCP
    // attempt.
    if (IcmpAllowed()) return EchoHost(host, 1000);
    return TcpAnswers(host, portaTcp, 1000);
}

} // namespace ambrel
