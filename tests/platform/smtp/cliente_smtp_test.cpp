// The SMTP component against the fake server: addresses that could add a command or a header are
// refused before anything is sent, every header line stays short and holds no text that could add
// another, and a server that trickles its replies meets the send's deadline.
#include "platform/smtp/cliente_smtp.h"

#include "platform/erro.h"
#include "support/pasta_temporaria.h"
#include "support/smtp_falso.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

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
        // an encoded word that a mail reader would show as another address
        {"loja@rede.com.br", "=?utf-8?B?ZXZpbA==?=@y.com", 1, "=?utf-8?B?ZXZpbA==?=@y.com"},
        {"=?utf-8?B?ZXZpbA==?=@y.com", "a@x.com", 0, "=?utf-8?B?ZXZpbA==?=@y.com"},
        // the address's form, only when asked for
        {"loja@rede.com.br", "sem-arroba", 1, "sem-arroba"},
        {"loja@rede.com.br", "a@@x.com", 1, "a@@x.com"},
        {"loja@rede.com.br", "a..b@x.com", 1, "a..b@x.com"},
        {"loja@rede.com.br", "a@-x.com", 1, "a@-x.com"},
        {"loja@rede.com.br", "a@x..com", 1, "a@x..com"},
        {"loja@", "a@x.com", 1, "loja@"},
        {"loja@rede.com.br", "sem-arroba", 0, ""},
        {"loja3@rede", "o'neil+fiscal@rede.com.br", 1, ""},
        {"loja3@rede", "a=b?c@rede.com.br", 1, ""}, // "=" and "?" apart stay legal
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

namespace {

std::vector<std::string> linhas(const std::string& dados)
{
    std::vector<std::string> r;
    size_t p = 0, fim;
    while ((fim = dados.find("\r\n", p)) != std::string::npos) {
        r.push_back(dados.substr(p, fim - p));
        p = fim + 2;
    }
    return r;
}

// Every header named `nome` (ignoring case) in the message, its continuation lines joined as a
// reader unfolds them (the line breaks removed).
std::vector<std::string> cabecalhos(const std::string& dados, const std::string& nome)
{
    std::vector<std::string> r;
    const auto ls = linhas(dados);
    for (size_t i = 0; i < ls.size(); ++i) {
        if (ls[i].size() <= nome.size() || ls[i][nome.size()] != ':' ||
            QByteArray::fromStdString(ls[i].substr(0, nome.size()))
                    .compare(nome.c_str(), Qt::CaseInsensitive) != 0)
            continue;
        std::string valor = ls[i].substr(nome.size() + 1);
        while (i + 1 < ls.size() && !ls[i + 1].empty() && (ls[i + 1][0] == ' ' || ls[i + 1][0] == '\t'))
            valor += ls[++i];
        r.push_back(valor);
    }
    return r;
}

// An unstructured header's text as a reader shows it: blanks between encoded words dropped, each
// "=?UTF-8?B?...?=" decoded.
std::string decodificaTexto(std::string v)
{
    if (!v.empty() && v[0] == ' ') v.erase(0, 1);
    if (v.rfind("=?", 0) != 0) return v;
    std::string r;
    size_t p = 0;
    while ((p = v.find("=?UTF-8?B?", p)) != std::string::npos) {
        const size_t fim = v.find("?=", p + 10);
        r += QByteArray::fromBase64(QByteArray::fromStdString(v.substr(p + 10, fim - p - 10))).toStdString();
        p = fim + 2;
    }
    return r;
}

// The file name of a Content-Disposition header: quoted, or RFC 2231 (single or in continuations).
std::string nomeDoAnexo(const std::string& disposicao)
{
    const size_t aspas = disposicao.find("filename=\"");
    if (aspas != std::string::npos)
        return disposicao.substr(aspas + 10, disposicao.find('"', aspas + 10) - aspas - 10);
    std::string codificado;
    size_t p = 0;
    while ((p = disposicao.find("filename*", p)) != std::string::npos) {
        p = disposicao.find('=', p) + 1;
        if (disposicao.compare(p, 7, "UTF-8''") == 0) p += 7;
        const size_t fim = disposicao.find(';', p);
        codificado += disposicao.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
    }
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(codificado)).toStdString();
}

} // namespace

TEST(ClienteSmtp, TheCallersTextNeverAddsAHeaderLineNorPassesALinesLength)
{
    teste::SmtpFalso smtp;
    teste::PastaTemporaria pasta;
    std::string palavras;
    for (int i = 0; i < 300; ++i)
        palavras += "palavra" + std::to_string(i) + (i % 7 == 0 ? "  " : " ");
    std::string acentos;
    for (int i = 0; i < 400; ++i)
        acentos += "ação ";
    // subjects, and the file names of attachments, that could break or lengthen a header line
    const std::string injecao = "att\r\nBcc: evil@y.com\r\nX-Evil: 1";
    const std::vector<std::string> assuntos = {
        palavras,               // long, folded at its blanks
        std::string(3000, 'x'), // one run too long for a line: encoded words
        injecao,                // line breaks: encoded words
        acentos,                // non-ASCII
        "Relatório de março",   // short non-ASCII
        "   blanks around   ",  // kept as they are
        "",
    };
    const std::vector<std::string> nomes = {
        injecao + ".txt",
        "relatório de março.csv",
        "aspas \"e\" barra \\.txt",
        std::string(200, 'n') + ".txt",
        "tab\tand\x7f.txt",
        "planilha.csv",
        acentos.substr(0, 238) + ".txt",
    };
    std::string anexos;
    for (size_t j = 0; j < nomes.size(); ++j) {
        teste::gravaBytes(pasta / nomes[j], "conteudo " + std::to_string(j));
        anexos += (pasta / nomes[j]).string() + ";";
    }
    for (size_t i = 0; i < assuntos.size(); ++i) {
        SCOPED_TRACE("subject " + std::to_string(i));
        ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", "a@rede.com.br", 1);
        cli.Subject = assuntos[i];
        if (i == 0) cli.Attachment = anexos;
        ASSERT_TRUE(envia(cli).sucesso);
        const auto s = smtp.sessoes();
        ASSERT_EQ(s.size(), i + 1);
        const std::string& d = s.back().dados;
        for (const auto& l : linhas(d)) {
            EXPECT_LE(l.size(), 998u);
            EXPECT_NE(l.rfind("Bcc:", 0), 0u) << l;
            EXPECT_NE(l.rfind("X-Evil:", 0), 0u) << l;
        }
        EXPECT_EQ(s.back().destinatarios, std::vector<std::string>{"a@rede.com.br"});
        const auto assunto = cabecalhos(d, "Subject");
        ASSERT_EQ(assunto.size(), 1u);
        EXPECT_EQ(decodificaTexto(assunto[0]), assuntos[i]);
        if (i != 0) continue;
        const auto disposicoes = cabecalhos(d, "Content-Disposition");
        ASSERT_EQ(disposicoes.size(), nomes.size());
        for (size_t j = 0; j < nomes.size(); ++j) {
            EXPECT_EQ(disposicoes[j].rfind(" attachment;", 0), 0u) << disposicoes[j];
            EXPECT_EQ(nomeDoAnexo(disposicoes[j]), nomes[j]);
            EXPECT_NE(
                d.find(QByteArray::fromStdString("conteudo " + std::to_string(j)).toBase64().toStdString()),
                std::string::npos);
        }
        EXPECT_NE(d.find("filename=\"planilha.csv\""), std::string::npos) << "a plain name goes as it is";
    }
}

TEST(ClienteSmtp, ATricklingServerMeetsTheSendsDeadline)
{
    teste::SmtpFalso smtp;
    smtp.ofereceAuth = true;
    smtp.gotejamento = std::chrono::milliseconds(50); // every byte moves in time; no reply ends in time
    for (const std::string usuario : {"", "usuario@rede"}) { // with a user name, two attempts
        SCOPED_TRACE(usuario);
        ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", "a@rede.com.br", 1);
        cli.UserName = usuario;
        cli.Password = "x";
        cli.limiteConexao = cli.limiteOcioso = std::chrono::seconds(1);
        cli.limiteTotal = std::chrono::seconds(2);
        const auto inicio = std::chrono::steady_clock::now();
        const Resultado r = envia(cli);
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(r.falhas, std::vector<std::string>{"O servidor SMTP 127.0.0.1:" + std::to_string(smtp.porta()) +
                                                      " não respondeu em 1 s."});
    }
}

// A server that never answers the closing QUIT: the mail went, and the send returns within the stated
// bound after its deadline, however long the deadline (libcurl's own wait would be two minutes).
TEST(ClienteSmtp, AServerThatNeverAnswersQuitHoldsTheSendOnlyForTheStatedBound)
{
    teste::SmtpFalso smtp;
    smtp.respondeQuit = false;
    for (const std::chrono::milliseconds limite : {std::chrono::milliseconds(600000), std::chrono::milliseconds(1500)}) {
        SCOPED_TRACE(limite.count());
        ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", "a@rede.com.br", 1);
        cli.limiteTotal = limite;
        const auto inicio = std::chrono::steady_clock::now();
        const Resultado r = envia(cli);
        const auto duracao = std::chrono::steady_clock::now() - inicio;
        EXPECT_TRUE(r.sucesso);
        EXPECT_TRUE(r.falhas.empty());
        EXPECT_LT(duracao, std::min<std::chrono::milliseconds>(limite, std::chrono::seconds(1)) +
                               ClienteSmtp::kEsperaQuit + std::chrono::milliseconds(500));
        const auto s = smtp.sessoes();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.back().comandos.back(), "QUIT");
    }
}

// A server that refuses a recipient and never answers the closing QUIT: the send ends within
// kEsperaQuit of the refusal, and never past limiteTotal + kEsperaQuit, whatever the idle limit
// (libcurl would wait for the QUIT's reply as long as that limit).
TEST(ClienteSmtp, AfterARefusalTheClosingQuitWaitsOnlyItsBound)
{
    teste::SmtpFalso smtp;
    smtp.recusados = {"ninguem@rede.com.br"};
    smtp.respondeQuit = false;
    struct Caso {
        std::chrono::milliseconds gotejamento, ocioso, total;
    };
    using std::chrono::milliseconds;
    const Caso casos[] = {{milliseconds(0), milliseconds(60000), milliseconds(600000)},
                          {milliseconds(8), milliseconds(8000), milliseconds(3000)}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.total.count());
        smtp.gotejamento = k.gotejamento;
        ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", "ninguem@rede.com.br", 1);
        cli.limiteConexao = std::chrono::seconds(3);
        cli.limiteOcioso = k.ocioso;
        cli.limiteTotal = k.total;
        std::optional<std::chrono::steady_clock::time_point> recusa;
        cli.Status = [&](const std::string& linha) {
            if (linha.rfind("550", 0) == 0) recusa = std::chrono::steady_clock::now();
        };
        const auto inicio = std::chrono::steady_clock::now();
        const Resultado r = envia(cli);
        const auto fim = std::chrono::steady_clock::now();
        EXPECT_FALSE(r.sucesso);
        ASSERT_EQ(r.falhas.size(), 1u);
        EXPECT_LT(fim - inicio, k.total + ClienteSmtp::kEsperaQuit);
        if (k.gotejamento.count() == 0) {
            ASSERT_TRUE(recusa.has_value());
            EXPECT_EQ(r.falhas[0].rfind("550", 0), 0u) << r.falhas[0];
        }
        if (recusa) {
            EXPECT_LT(fim - *recusa, ClienteSmtp::kEsperaQuit + milliseconds(500));
            const auto s = smtp.sessoes();
            ASSERT_FALSE(s.empty());
            EXPECT_EQ(s.back().comandos.back(), "QUIT");
        }
    }
}

// Every mail reports its progress in percentages up to 100, the text alone as well as with an
// attachment.
TEST(ClienteSmtp, EveryMailReportsItsProgressInPercent)
{
    teste::SmtpFalso smtp;
    teste::PastaTemporaria pasta;
    std::string grande;
    for (int i = 0; grande.size() < 3000000; ++i)
        grande += "linha " + std::to_string(i) + " do arquivo\r\n";
    teste::gravaBytes(pasta / "grande.txt", grande);
    for (const std::string& anexo : {std::string(), (pasta / "grande.txt").string()}) {
        SCOPED_TRACE(anexo);
        ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", "a@rede.com.br", 1);
        cli.Message = "Segue o relatório.\r\n.\r\nAté.";
        cli.Attachment = anexo;
        std::vector<int32_t> p;
        cli.Progresso = [&](int32_t n) { p.push_back(n); };
        ASSERT_TRUE(envia(cli).sucesso);
        ASSERT_FALSE(p.empty());
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        EXPECT_GE(p.front(), 0);
        EXPECT_EQ(p.back(), 100);
        if (!anexo.empty()) {
            EXPECT_LT(p.front(), 100) << "a large mail reports before it ends";
        }
        const std::string d = smtp.sessoes().back().dados;
        EXPECT_NE(d.find("Content-Transfer-Encoding: quoted-printable\r\n"), std::string::npos);
        EXPECT_NE(d.find("Segue o relat=C3=B3rio.\r\n.\r\nAt=C3=A9.\r\n"), std::string::npos) << d.substr(0, 600);
    }
}

// The text quoted-printable: the line breaks of the text end lines, long lines break softly within
// 76 characters, "=" and blanks at a line's end are encoded, and a reader decodes it back.
TEST(ClienteSmtp, TheTextGoesQuotedPrintableAndDecodesBack)
{
    teste::SmtpFalso smtp;
    const std::string texto =
        std::string(200, 'a') + " fim \r\nsegunda=linha\t\nterceira\rção " + std::string(100, '=') + "\r\n";
    ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", "a@rede.com.br", 1);
    cli.Message = texto;
    ASSERT_TRUE(envia(cli).sucesso);
    const std::string d = smtp.sessoes().back().dados;
    const size_t inicio = d.find("quoted-printable\r\n\r\n");
    ASSERT_NE(inicio, std::string::npos);
    const size_t fim = d.find("\r\n--", inicio);
    const std::string corpo = d.substr(inicio + 20, fim - (inicio + 20));
    std::string decodificado;
    for (const auto& l : linhas(corpo)) {
        EXPECT_LE(l.size(), 76u) << l;
        EXPECT_TRUE(l.empty() || (l.back() != ' ' && l.back() != '\t')) << l;
        for (unsigned char c : l)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << l;
        if (!l.empty() && l.back() == '=')
            decodificado += l.substr(0, l.size() - 1);
        else
            decodificado += l + "\r\n";
    }
    EXPECT_EQ(QByteArray::fromPercentEncoding(QByteArray::fromStdString(decodificado), '=').toStdString(),
              std::string(200, 'a') + " fim \r\nsegunda=linha\t\r\nterceira\r\nção " + std::string(100, '=') +
                  "\r\n");
}

// Text that a reader would decode as an encoded word goes encoded itself; a file name of Windows-1252
// bytes goes as the letters it names; an attachment item holding a NUL is refused like an unreadable
// one, before anything is sent.
TEST(ClienteSmtp, EncodedWordLookalikesNonUtf8NamesAndNulsInAttachments)
{
    teste::SmtpFalso smtp;
    teste::PastaTemporaria pasta;
    const std::string falso = "=?utf-8?B?ZXZpbC5leGU=?=";
    const std::string nomeWindows = "relat\xF3rio.csv"; // "relatório.csv" in Windows-1252
    teste::gravaBytes(pasta / (falso + ".txt"), "um");
    teste::gravaBytes(pasta / nomeWindows, "dois");
    ClienteSmtp cli = cliente(smtp, "loja@rede.com.br", "a@rede.com.br", 1);
    cli.Subject = falso;
    cli.Attachment = (pasta / (falso + ".txt")).string() + ";" + (pasta / nomeWindows).string();
    ASSERT_TRUE(envia(cli).sucesso);
    const std::string d = smtp.sessoes().back().dados;
    const auto assunto = cabecalhos(d, "Subject");
    ASSERT_EQ(assunto.size(), 1u);
    EXPECT_EQ(assunto[0].rfind(" =?UTF-8?B?", 0), 0u) << assunto[0];
    EXPECT_EQ(decodificaTexto(assunto[0]), falso);
    const auto disposicoes = cabecalhos(d, "Content-Disposition");
    ASSERT_EQ(disposicoes.size(), 2u);
    EXPECT_EQ(disposicoes[0].find("filename=\""), std::string::npos) << disposicoes[0];
    EXPECT_EQ(nomeDoAnexo(disposicoes[0]), falso + ".txt");
    EXPECT_EQ(nomeDoAnexo(disposicoes[1]), "relatório.csv");

    const size_t antes = smtp.sessoes().size();
    for (const std::string& item : {(pasta / "grande").string() + std::string(1, '\0') + ".txt",
                                   (pasta / (falso + ".txt")).string() + std::string(1, '\0')}) {
        ClienteSmtp nul = cliente(smtp, "loja@rede.com.br", "a@rede.com.br", 1);
        nul.Attachment = item;
        try {
            envia(nul);
            ADD_FAILURE() << "an item with a NUL was sent";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.descricao().rfind("Não foi possível ler o anexo ", 0), 0u) << e.descricao();
        }
    }
    EXPECT_EQ(smtp.sessoes().size(), antes) << "nothing reaches the server";
}
