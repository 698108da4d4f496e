// The SMTP component against the fake server: addresses that could add a command or a header are
// refused before anything is sent, and a long recipient list keeps its header lines short.
#include "platform/smtp/cliente_smtp.h"

#include "support/smtp_falso.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {

struct Resultado {
    std::vector<std::string> falhas;
    bool sucesso = false;
};

Resultado envia(ClienteSmtp& c)
{
    Resultado r;
    c.Falha = [&](const std::string& e) { r.falhas.push_back(e); };
    c.Sucesso = [&] { r.sucesso = true; };
    c.send();
    return r;
}

ClienteSmtp cliente(const teste::SmtpFalso& smtp, const std::string& de, const std::string& para, int16_t validacao)
{
    ClienteSmtp c;
    c.SMTPHost = smtp.host();
    c.from = de;
    c.Recipient = para;
    c.Subject = "Assunto";
    c.Message = "Texto";
    c.EmailAddressValidation = validacao;
    return c;
}

} // namespace

TEST(ClienteSmtp, AddressesThatCouldChangeTheDialogueAreRefusedBeforeSending)
{
    teste::SmtpFalso smtp;
    struct Caso {
        std::string de, para;
        int16_t validacao;
        std::string mostrado; // "" when the mail goes
    };
    const Caso casos[] = {
        {"loja@rede.com.br", "a@x.com>\r\nRCPT TO:<evil@y.com", 0, "a@x.com>??RCPT TO:<evil@y.com"},
        {"loja@rede.com.br\nX-Injected: 2", "a@x.com", 0, "loja@rede.com.br?X-Injected: 2"},
        {"loja@rede.com.br", "a@x.com; b<c@x.com", 0, "b<c@x.com"},
        {"loja@rede.com.br", "a b@x.com", 0, "a b@x.com"},
        {"loja@rede.com.br", std::string("a\x01@x.com"), 0, "a?@x.com"},
        {"loja@rede.com.br", "a@x.com\x7f", 0, "a@x.com?"},
        {"loja@rede.com.br", std::string(250, 'a') + "@x.com", 0, std::string(80, 'a') + "..."},
        // the address's form, only when asked for
        {"loja@rede.com.br", "sem-arroba", 1, "sem-arroba"},
        {"loja@rede.com.br", "a@@x.com", 1, "a@@x.com"},
        {"loja@rede.com.br", "a..b@x.com", 1, "a..b@x.com"},
        {"loja@rede.com.br", "a@-x.com", 1, "a@-x.com"},
        {"loja@rede.com.br", "a@x..com", 1, "a@x..com"},
        {"loja@", "a@x.com", 1, "loja@"},
        {"loja@rede.com.br", "sem-arroba", 0, ""},
        {"loja3@rede", "o'neil+fiscal@rede.com.br", 1, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.de + " -> " + c.para);
        ClienteSmtp cli = cliente(smtp, c.de, c.para, c.validacao);
        const size_t antes = smtp.sessoes().size();
        const Resultado r = envia(cli);
        if (c.mostrado.empty()) {
            EXPECT_TRUE(r.sucesso);
            EXPECT_TRUE(r.falhas.empty());
            EXPECT_EQ(smtp.sessoes().size(), antes + 1);
        } else {
            EXPECT_FALSE(r.sucesso);
            EXPECT_EQ(r.falhas, std::vector<std::string>{"Endereço de email inválido: " + c.mostrado});
            EXPECT_EQ(smtp.sessoes().size(), antes) << "nothing reaches the server";
        }
    }
}

TEST(ClienteSmtp, ALongRecipientListIsFoldedIntoShortHeaderLines)
{
    teste::SmtpFalso smtp;
    std::string lista;
    std::vector<std::string> todos;
    for (int i = 0; i < 120; ++i) {
        todos.push_back("destinatario.numero." + std::to_string(i) + "@filial.rede.com.br");
        lista += todos.back() + ";";
    }
    ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", lista, 1);
    ASSERT_TRUE(envia(cli).sucesso);
    const auto s = smtp.sessoes();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].destinatarios, todos);
    const std::string& d = s[0].dados;
    const size_t inicio = d.find("To: ");
    ASSERT_NE(inicio, std::string::npos);
    // the header runs over continuation lines (starting with a blank) and names everyone in order
    std::string cabecalho;
    size_t p = inicio;
    for (;;) {
        const size_t fim = d.find("\r\n", p);
        ASSERT_NE(fim, std::string::npos);
        const std::string linha = d.substr(p, fim - p);
        EXPECT_LE(linha.size(), 998u);
        cabecalho += linha;
        p = fim + 2;
        if (d[p] != ' ') break;
    }
    EXPECT_GT(p - inicio, 2000u) << "more than one line";
    std::string esperado = "To:";
    for (size_t i = 0; i < todos.size(); ++i)
        esperado += " " + todos[i] + (i + 1 < todos.size() ? "," : "");
    EXPECT_EQ(cabecalho, esperado);
}
