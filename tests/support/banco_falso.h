// A fake of the open-banking proxy and bank for the tests: an HTTP server (HTTPS with a certificate
// made at start) listening on 127.0.0.1 on a free port, served from its own threads and stopped by
// the destructor. Its four base addresses sit under distinct prefixes. It answers what the test
// scripts and records every request it receives.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ambrel::teste {

struct PedidoRecebido {
    std::string metodo;
    std::string alvo; // the path as sent, before any decoding
    std::string corpo;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    // The value of a header (names compared ignoring case); "" when absent.
    std::string cabecalho(const std::string& nome) const;
    size_t quantos(const std::string& nome) const;
};

class BancoFalso {
  public:
    enum class Login { Token, Recusa401, SemToken, NaoJson };

    explicit BancoFalso(bool tls = false);
    ~BancoFalso();
    BancoFalso(const BancoFalso&) = delete;
    BancoFalso& operator=(const BancoFalso&) = delete;

    int porta() const { return porta_; }
    // "http(s)://127.0.0.1:<port>/<prefixo>/"; the prefixes are "proxy-prod", "proxy-dev", "api-prod"
    // and "api-sandbox".
    std::string base(const std::string& prefixo) const;
    // Writes the four bases and the proxy password into <Windows folder>/AMBREL.INI.
    void configura(const std::string& senhaProxy = "ABCDEFGH123456") const;
    // The PEM text of the certificate (HTTPS only).
    const std::string& certificadoPem() const { return pem_; }

    // Scripting (set before the requests).
    Login login = Login::Token;
    std::string tokenProxy = "PROXY-TOKEN-1";
    std::string accessToken = "ACCESS-TOKEN-1";
    bool recusaAutorizacao = false;
    // GET payments/<id>: status and body by the decoded id; an unknown id gets 404.
    std::map<std::string, std::pair<int, std::string>> pagamentos;
    std::chrono::milliseconds atrasoPagamentos{0}; // delays the answer to payments/<id>
    // Sends the answer to payments/<id> one byte at a time at this pace (a server that trickles).
    std::chrono::milliseconds gotejamento{0};
    // Runs on the server's thread before payments/<id> is answered (another workstation acting
    // while the bank is asked), given the decoded id.
    std::function<void(const std::string&)> antesDoPagamento;
    // GET payments/<id>: a redirect (`statusRedirecao`) to the address given, by id.
    std::map<std::string, std::string> redirecoes;
    // When not empty, every POST is answered with a redirect (`statusRedirecao`) to this address.
    std::string redirecionaPosts;
    int statusRedirecao = 302;
    int statusSimulacao = 201;
    std::string corpoSimulacao = R"({"status":"CREATED","amount":123456})";

    std::vector<PedidoRecebido> pedidos() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int porta_ = 0;
    bool tls_;
    std::string pem_;
    mutable std::mutex mutex_;
    std::vector<PedidoRecebido> pedidos_;
};

} // namespace ambrel::teste
