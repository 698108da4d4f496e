// The installation's digital-account settings: the four base addresses of the authentication proxy
// and of the bank's API, the proxy password and an optional extra CA file. They live in
// <Windows folder>/AMBREL.INI, section "ContaDigital", and are read at each request. No address or
// password ships with the program.
#pragma once

#include <string>

namespace ambrel {

inline constexpr const char* kSecaoContaDigital = "ContaDigital";

struct ConfiguracaoContaDigital {
    std::string urlProxyProducao;        // CONTA_DIGITAL_URL_PROXY_PRODUCAO
    std::string urlProxyDesenvolvimento; // CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO
    std::string urlApiProducao;          // CONTA_DIGITAL_URL_API_PRODUCAO
    std::string urlApiSandbox;           // CONTA_DIGITAL_URL_API_SANDBOX
    std::string senhaProxy;              // CONTA_DIGITAL_SENHA_PROXY
    std::string certificadosCA;          // CertificadosCA: a PEM file trusted besides the system's
};

ConfiguracaoContaDigital LeConfiguracaoContaDigital();

// The company setting CONTA_DIGITAL_AMBIENTE read now: true (production) when its leading number is
// not 0; an absent, empty or non-numeric value chooses development.
bool AmbienteProducao();

// The proxy or API base address of the environment, checked: it must be an https address (an http
// one only on the loopback interface) ending in "/". Otherwise raises ErroSistema naming the
// setting, never its value.
std::string BaseProxy(const ConfiguracaoContaDigital& cfg, bool producao);
std::string BaseApi(const ConfiguracaoContaDigital& cfg, bool producao);
// The bank addresses of the environment (proxy and API) missing from AMBREL.INI, as one sentence that
// names the file, its section and their keys; "" when both are there.
std::string EnderecosFaltando(const ConfiguracaoContaDigital& cfg, bool producao);

} // namespace ambrel
