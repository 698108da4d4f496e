// The base addresses of the digital-account settings: https anywhere, http only to this machine's
// loopback as libcurl will read the address (its host, not its first characters), and no user
// information in any of them.
#include "openbanking/conta_digital.h"

#include "platform/erro.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(ContaDigital, ABaseAddressIsJudgedByTheHostLibcurlWouldUse)
{
    struct Caso {
        std::string endereco;
        bool aceito;
    };
    const Caso casos[] = {
        {"https://api.banco.example/v1/", true},
        {"HTTPS://api.banco.example/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.1/proxy/", true}, // libcurl's own reading: 127.0.0.1
        {"http://localhost/", true},
        {"http://LOCALHOST:81/", true},
        {"http://[::1]:8080/", true},
        // the start reads as the loopback; libcurl talks to another host in clear text
        {"http://127.0.0.1:1@example.invalid/", false},
        {"http://127.0.0.1@example.invalid/", false},
        {"http://localhost:80@example.invalid/", false},
        {"http://127.0.0.1\\@example.invalid/", false},
        {"http://127.0.0.1.example.invalid/", false},
        {"http://localhost.example.invalid/", false},
        {"http://api.banco.example/", false},
        // user information, even over https
        {"https://usuario:senha@api.banco.example/", false},
        {"https://@api.banco.example/", false},
        {"http://@127.0.0.1/", false},
        // no address at all, or not ending in "/"
        {"", false},
        {"api.banco.example/", false},
        {"ftp://127.0.0.1/", false},
        {"https:///", false},
        {"https://api.banco.example/v1", false},
    };
    for (const auto& c : casos) {
        ConfiguracaoContaDigital cfg;
        cfg.urlApiSandbox = cfg.urlProxyDesenvolvimento = c.endereco;
        if (c.aceito) {
            EXPECT_EQ(BaseApi(cfg, false), c.endereco);
            EXPECT_EQ(BaseProxy(cfg, false), c.endereco);
        } else {
            try {
                BaseApi(cfg, false);
                ADD_FAILURE() << c.endereco << " was accepted";
            } catch (const ErroSistema& e) {
                EXPECT_EQ(e.descricao(),
                          "A configuração CONTA_DIGITAL_URL_API_SANDBOX (seção ContaDigital de "
                          "AMBREL.INI) não é um endereço https terminado em \"/\"")
                    << c.endereco;
            }
        }
    }
}
