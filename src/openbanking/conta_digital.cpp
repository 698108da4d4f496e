// The digital-account settings (see conta_digital.h).
#include "openbanking/conta_digital.h"

#include "data/configuracao.h"
#include "data/texto.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "platform/http/endereco.h"
#include "platform/ini.h"

#include <filesystem>

namespace ambrel {

// Reads the digital account's settings from AMBREL.INI and hands out the bank's base addresses for
// the chosen environment. Loading checks nothing: an address is checked when BaseProxy or BaseApi
// is asked for it, and a bad one raises ErroSistema there. EnderecosFaltando looks at the same two
// addresses but returns a message instead of raising. The environment itself comes from the
// configuration, through AmbienteProducao, not from the INI file.
ConfiguracaoContaDigital LeConfiguracaoContaDigital()
{
    const auto ini = std::filesystem::path(RetornaDiretorioWindows()) / "AMBREL.INI";
    auto le = [&](const char* chave) { return LeIni(kSecaoContaDigital, chave, ini); };
    ConfiguracaoContaDigital c;
    c.urlProxyProducao = le("CONTA_DIGITAL_URL_PROXY_PRODUCAO");
    c.urlProxyDesenvolvimento = le("CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO");
    c.urlApiProducao = le("CONTA_DIGITAL_URL_API_PRODUCAO");
    c.urlApiSandbox = le("CONTA_DIGITAL_URL_API_SANDBOX");
    c.senhaProxy = le("CONTA_DIGITAL_SENHA_PROXY");
    c.certificadosCA = le("CertificadosCA");
    return c;
}

bool AmbienteProducao()
{
    // Zero selects the development proxy and the sandbox API; other numbers select production.
    return ValorInicial(BuscaConfiguracao("", "CONTA_DIGITAL_AMBIENTE", 0)) != 0;
}

namespace {

// An https address, or http to this machine's loopback (a local proxy), as libcurl will read it:
// the host decides, and no base address carries user information, which could hide the real host
// or put a secret in the settings.
bool enderecoAceito(const std::string& valor)
{
    const auto partes = http::AnalisaEndereco(valor);
    if (!partes || partes->temUsuario) return false;
    return partes->esquema == "https" || (partes->esquema == "http" && http::HostLoopback(partes->host));
}

std::string confere(const std::string& valor, const char* chave)
{
    // The empty test has to stay first, since back() on an empty string is undefined. The message
    // names the key but not the rejected value.
    if (valor.empty() || !enderecoAceito(valor) || valor.back() != '/')
        throw ErroSistema(kErroBancoDados, std::string("A configuração ") + chave + " (seção " +
                                               kSecaoContaDigital +
                                               " de AMBREL.INI) não é um endereço https terminado em \"/\"");
    return valor;
}

} // namespace

std::string BaseProxy(const ConfiguracaoContaDigital& cfg, bool producao)
{
    // Only the selected environment's address is checked, so a bad development address does not
    // stop production.
    return producao ? confere(cfg.urlProxyProducao, "CONTA_DIGITAL_URL_PROXY_PRODUCAO")
                    : confere(cfg.urlProxyDesenvolvimento, "CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO");
}

std::string BaseApi(const ConfiguracaoContaDigital& cfg, bool producao)
{
    return producao ? confere(cfg.urlApiProducao, "CONTA_DIGITAL_URL_API_PRODUCAO")
                    : confere(cfg.urlApiSandbox, "CONTA_DIGITAL_URL_API_SANDBOX");
}

std::string EnderecosFaltando(const ConfiguracaoContaDigital& cfg, bool producao)
{
    // Each address is paired with its INI key, and the choices must match those in BaseProxy and
    // BaseApi.
    const std::pair<const std::string*, const char*> enderecos[] = {
        {producao ? &cfg.urlProxyProducao : &cfg.urlProxyDesenvolvimento,
         producao ? "CONTA_DIGITAL_URL_PROXY_PRODUCAO" : "CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO"},
        {producao ? &cfg.urlApiProducao : &cfg.urlApiSandbox,
         producao ? "CONTA_DIGITAL_URL_API_PRODUCAO" : "CONTA_DIGITAL_URL_API_SANDBOX"}};
    std::string chaves;
    // Only blank values are listed; a malformed address passes here and is refused later by
    // confere. Two blank addresses give both keys, separated by a comma.
    for (const auto& [valor, chave] : enderecos)
        if (Apara(*valor).empty()) chaves += (chaves.empty() ? "" : ", ") + std::string(chave);
    // Empty text tells the caller that both addresses are filled in.
    if (chaves.empty()) return "";
    return "Faltam os endereços do banco em " +
           (std::filesystem::path(RetornaDiretorioWindows()) / "AMBREL.INI").string() + ", seção " +
           kSecaoContaDigital + ": " + chaves + ".";
}

} // namespace ambrel
