// The digital-account settings (see conta_digital.h).
#include "openbanking/conta_digital.h"

#include "data/configuracao.h"
#include "data/texto.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "platform/ini.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ambrel {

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
    return ValorInicial(BuscaConfiguracao("", "CONTA_DIGITAL_AMBIENTE", 0)) != 0;
}

namespace {

std::string minusculas(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// http://127.x.x.x, http://localhost or http://[::1], followed by a port or the path.
bool loopback(const std::string& endereco)
{
    for (const char* host : {"http://127.", "http://localhost", "http://[::1]"}) {
        const std::string h(host);
        if (endereco.rfind(h, 0) != 0) continue;
        if (h == "http://127.") {
            const size_t fim = endereco.find_first_of(":/", h.size());
            if (fim == std::string::npos) return false;
            const std::string resto = endereco.substr(h.size(), fim - h.size());
            return !resto.empty() && resto.find_first_not_of("0123456789.") == std::string::npos;
        }
        return endereco.size() > h.size() && (endereco[h.size()] == ':' || endereco[h.size()] == '/');
    }
    return false;
}

std::string confere(const std::string& valor, const char* chave)
{
    const std::string e = minusculas(valor);
    const bool seguro = e.rfind("https://", 0) == 0 && e.size() > 8;
    if ((!seguro && !loopback(e)) || valor.back() != '/')
        throw ErroSistema(kErroBancoDados, std::string("A configuração ") + chave + " (seção " +
                                               kSecaoContaDigital +
                                               " de AMBREL.INI) não é um endereço https terminado em \"/\"");
    return valor;
}

} // namespace

std::string BaseProxy(const ConfiguracaoContaDigital& cfg, bool producao)
{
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
    const std::pair<const std::string*, const char*> enderecos[] = {
        {producao ? &cfg.urlProxyProducao : &cfg.urlProxyDesenvolvimento,
         producao ? "CONTA_DIGITAL_URL_PROXY_PRODUCAO" : "CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO"},
        {producao ? &cfg.urlApiProducao : &cfg.urlApiSandbox,
         producao ? "CONTA_DIGITAL_URL_API_PRODUCAO" : "CONTA_DIGITAL_URL_API_SANDBOX"}};
    std::string chaves;
    for (const auto& [valor, chave] : enderecos)
        if (Apara(*valor).empty()) chaves += (chaves.empty() ? "" : ", ") + std::string(chave);
    if (chaves.empty()) return "";
    return "Faltam os endereços do banco em " +
           (std::filesystem::path(RetornaDiretorioWindows()) / "AMBREL.INI").string() + ", seção " +
           kSecaoContaDigital + ": " + chaves + ".";
}

} // namespace ambrel
