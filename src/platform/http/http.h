// One synchronous HTTP exchange, standing in for the platform's WinHTTP request object: a method, an
// address, headers in order and a body go out; the status code and the answer text come back, or
// the exchange fails with a description. Each call uses a handle of its own (nothing is shared or
// kept between calls), certificates and host names are always verified, and nothing of the exchange
// is logged or printed. A redirect is followed only for a GET without a body and only to the same
// scheme, host and port; any other redirect fails the exchange, so no body, token or password is
// ever re-sent to a place the caller did not name. An http exchange with this machine's loopback never
// goes through a proxy; any other follows the proxy the environment names (http_proxy, ...).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ambrel::http {

// Limits of one exchange. `conexao` covers name resolution and the connection (TLS included);
// `envio` and `recepcao` end the exchange when no byte has moved for that long while the request
// is being sent or the answer awaited and read. The defaults are the platform client's own. The
// whole exchange (redirects included) may last no longer than the three together, however slowly
// the bytes keep coming, and an answer longer than `tamanhoResposta` bytes ends it too.
struct Limites {
    std::chrono::milliseconds conexao{60000};
    std::chrono::milliseconds envio{30000};
    std::chrono::milliseconds recepcao{30000};
    size_t tamanhoResposta = 4 * 1024 * 1024; // the bank's answers are a few kilobytes
};

struct Pedido {
    std::string metodo;   // "GET", "POST"
    std::string endereco; // the whole address
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    std::string corpo; // sent as it is (UTF-8 text)
    Limites limites;
    // A PEM file of certificate authorities trusted besides the system's; empty for none.
    std::string certificadosCA;
};

struct Resposta {
    int status = 0;
    std::string texto; // the answer body as UTF-8 text
};

// Sends the request and waits for the whole answer. Raises ErroSistema (kErroHttp) with a
// description of the failure (name not resolved, no connection, time-out, certificate refused,
// ...); the description never holds the address, a header or a body.
Resposta Envia(const Pedido& pedido);

// The number raised for a failed exchange.
inline constexpr int kErroHttp = -2147012894;

} // namespace ambrel::http
