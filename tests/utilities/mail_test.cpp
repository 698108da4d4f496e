// The internal-message form on a fixture database, and the e-mail form against the fake SMTP server.
#include "shell/mdi_menu.h"
#include "utilities/mail/abre_email.h"
#include "utilities/mail/glb_email.h"
#include "utilities/mail/glb_email_enviar.h"
#include "utilities/menu_utilitarios.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "support/porta_fechada.h"
#include "support/smtp_falso.h"
#include "support/ui_roteirizada.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

using namespace ambrel;

namespace {

// Both messages have number 57 and differ in the branch, so a statement that forgot the branch
// would change both rows and be noticed. The text ends without a semicolon; a test that adds
// another statement has to begin it with one.
const char* const kMensagens =
    "INSERT INTO GLB_EMAIL (CD_EMP, CD_FILIAL, CD_CTR, STS_MSG, EMAIL_ORIG, EMAIL_DEST, "
    "ASSUNTO, MSG) VALUES (1, 3, 57, 0, 'loja3@rede', 'matriz@rede', 'Caixa', 'Texto');"
    "INSERT INTO GLB_EMAIL (CD_EMP, CD_FILIAL, CD_CTR, STS_MSG) VALUES (1, 2, 57, 0)";

// Reads the message's status straight from the table. A missing value comes back as -1, which
// cannot be taken for the 0 of an unread message or the 1 of a received one.
long long status(int filial, int numero)
{
    return BuscaValorCampo("GLB_EMAIL", "STS_MSG",
                           "CD_EMP = 1 AND CD_FILIAL = " + std::to_string(filial) +
                               " AND CD_CTR = " + std::to_string(numero))
        .inteiroOu(-1);
}

// The form shown as its caller does: loaded, filled, shown.
struct FormMensagem {
    GLB_EMAIL form;
    // Branch and number come in as text because the form takes the key of the row from its labels;
    // this lets a test put in "5x" or an empty branch.
    FormMensagem(const char* filial, const char* numero)
    {
        form.LBL_DE->setText("loja3@rede");
        form.LBL_FILIAL_ORIG->setText(filial);
        form.LBL_NR_CTR->setText(numero);
        form.show();
    }
};

} // namespace

TEST(GLB_EMAIL, MarkingAMessageAsReceived)
{
    teste::BancoTeste banco(kMensagens);
    teste::UIRoteirizada ui;
    {
        FormMensagem f("3", "57");
        // The click ticks the box and runs the whole path: the update in a transaction, the commit
        // and the closing of the form. The lines below check each of these results.
        f.form.CHK_EMAIL->click();
        EXPECT_EQ(gUltimoSql,
                  "UPDATE GLB_EMAIL SET STS_MSG = 1 WHERE CD_EMP =1 AND CD_FILIAL =3 AND CD_CTR =57");
        EXPECT_EQ(status(3, 57), 1);
        // The message with the same number in the other branch is untouched.
        EXPECT_EQ(status(2, 57), 0);
        EXPECT_FALSE(f.form.isVisible());
        // Depth 0 means that the form left no transaction open behind it.
        EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
    }
    {
        // unticking writes nothing and keeps the form
        ExecutaComando("UPDATE GLB_EMAIL SET STS_MSG = 0");
        FormMensagem f("3", "57");
        // Setting the state from code does not send the clicked signal, so nothing is written
        // here, and the click further down is the one that unticks the box.
        f.form.CHK_EMAIL->setChecked(true);
        // Emptied just before the click, so that any statement run by the click would show.
        gUltimoSql.clear();
        f.form.CHK_EMAIL->click();
        EXPECT_EQ(gUltimoSql, "");
        EXPECT_EQ(status(3, 57), 0);
        EXPECT_TRUE(f.form.isVisible());
    }
    // a number no row holds, or a label without a number: rolled back, told, the form stays
    for (auto [filial, numero] : {std::pair{"3", "99"}, std::pair{"3", "5x"}, std::pair{"", "57"}}) {
        // Each pair makes the update fail in its own way: no row with number 99, a number that is
        // not one, an empty branch. All three end in the same message, with the box still ticked
        // and no transaction open.
        FormMensagem f(filial, numero);
        ui.caixas.clear();
        f.form.CHK_EMAIL->click();
        ASSERT_EQ(ui.caixas.size(), 1u) << numero;
        EXPECT_EQ(ui.caixas[0].texto, "Transação não efetuada.");
        EXPECT_TRUE(f.form.isVisible());
        EXPECT_TRUE(f.form.CHK_EMAIL->isChecked());
        EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
    }
    EXPECT_EQ(status(3, 57), 0);

    FormMensagem f("3", "57");
    f.form.txtMsg->setPlainText("x");
    // Texts are emptied, but the two labels that hold the key go to "0" and not to an empty
    // string.
    f.form.Limpar();
    EXPECT_EQ(f.form.LBL_DE->text(), "");
    EXPECT_EQ(f.form.txtMsg->toPlainText(), "");
    EXPECT_EQ(f.form.LBL_NR_CTR->text(), "0");
    EXPECT_EQ(f.form.LBL_FILIAL_ORIG->text(), "0");
    EXPECT_FALSE(f.form.CHK_EMAIL->isChecked());
}

TEST(GLB_EMAIL, AUserWithoutTheRightIsRefusedOnEveryClick)
{
    teste::BancoTeste banco(kMensagens);
    teste::UIRoteirizada ui;
    gCodUsuario = 9;
    // The right is checked on the click itself, whichever way it turns the box, so both starting
    // states are tried. Each one closes the form and leaves the row as it was.
    for (bool marcadoAntes : {false, true}) {
        FormMensagem f("3", "57");
        f.form.CHK_EMAIL->setChecked(marcadoAntes);
        ui.caixas.clear();
        f.form.CHK_EMAIL->click();
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto, "Usuário não autorizado!");
        EXPECT_FALSE(f.form.isVisible());
    }
    // The user code is a global shared with the other tests, so it is put back.
    gCodUsuario = 1;
    EXPECT_EQ(status(3, 57), 0);
}

namespace {

// A copy of what the window showed. It is needed because the form has unloaded itself by the time
// the send returns, and its widgets can no longer be asked.
struct Envio {
    std::vector<std::string> status;
    std::string progresso, tempo;
    bool falhou = false;
};

// Sends through a fresh shared form and returns the window's state at its unload.
Envio envia(std::string servidor, std::string destino, std::string anexos = "", std::string usuario = "",
            std::string senha = "")
{
    Envio r;
    GLB_EMAIL_ENVIAR::gIntervaloEnvio = 20;
    // The hook runs while the form and its widgets still exist, which makes it the place to copy
    // their texts. It writes into a local variable by reference, so it has to be removed before
    // this function returns.
    GLB_EMAIL_ENVIAR::gAoDescarregar = [&](const GLB_EMAIL_ENVIAR& f) {
        for (int i = 0; i < f.lstStatus->count(); ++i)
            r.status.push_back(f.lstStatus->item(i)->text().toStdString());
        r.progresso = f.lblProgress->text().toStdString();
        r.tempo = f.lblTime->text().toStdString();
        r.falhou = f.falhou();
    };
    std::string emitente = "loja@rede.com.br", titulo = "Relatório de março",
                texto = "Segue o relatório.\r\nAté.";
    // Asked before instancia(), which brings the shared form into being. A form left over from an
    // earlier send would carry its state into this one.
    EXPECT_FALSE(GLB_EMAIL_ENVIAR::carregada());
    GLB_EMAIL_ENVIAR::instancia().EnviarEmail(servidor, usuario, senha, emitente, destino, titulo, texto,
                                              anexos);
    EXPECT_FALSE(GLB_EMAIL_ENVIAR::carregada()) << "the form unloads itself after the send";
    // Qt keeps deferred deletions for an event loop, and none is running between the calls of a
    // test. Sending them by hand makes the old form go now and not during a later send.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GLB_EMAIL_ENVIAR::gAoDescarregar = nullptr;
    // The interval is a global too: 20 keeps the tests quick, 3000 is put back for whoever comes
    // next.
    GLB_EMAIL_ENVIAR::gIntervaloEnvio = 3000;
    return r;
}

} // namespace

TEST(GLB_EMAIL_ENVIAR, SendsToTheServerAndReports)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    teste::SmtpFalso smtp;
    teste::PastaTemporaria pasta;
    teste::gravaBytes(pasta / "planilha.csv", "a;b\r\n1;2\r\n");

    // Recipients are split at the semicolon and lose the blank after it. The attachment path has
    // blanks on both sides, which have to be cut off before the file can be found.
    const Envio e = envia(smtp.host(), "gerente@rede.com.br; fiscal@rede.com.br",
                          "  " + (pasta / "planilha.csv").string() + " ");
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_FALSE(e.falhou);
    EXPECT_EQ(e.progresso, "Email enviado com sucesso.");
    // the time the send took, however long a busy machine makes it
    EXPECT_TRUE(std::regex_match(e.tempo, std::regex(R"(1 Menssagem sendo enviada: \d+,\d seconds\.)")))
        << e.tempo;
    ASSERT_GE(e.status.size(), 2u);
    EXPECT_EQ(e.status[0], "Conectando a 127.0.0.1, porta " + std::to_string(smtp.porta()) + "...");
    // The greeting of the server comes second, right after the line that announces the connection.
    EXPECT_EQ(e.status[1].rfind("220 ", 0), 0u);
    EXPECT_NE(std::find(e.status.begin(), e.status.end(), "250 2.0.0 Ok: queued"), e.status.end());

    const auto s = smtp.sessoes();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].remetente, "loja@rede.com.br");
    EXPECT_EQ(s[0].destinatarios, (std::vector<std::string>{"gerente@rede.com.br", "fiscal@rede.com.br"}));
    const std::string& d = s[0].dados;
    EXPECT_NE(d.find("From: loja@rede.com.br\r\n"), std::string::npos);
    // In the header the recipients are joined with a comma and a blank, whatever separated them in
    // the argument.
    EXPECT_NE(d.find("To: gerente@rede.com.br, fiscal@rede.com.br\r\n"), std::string::npos);
    // A header line can carry only ASCII here, so the accented subject travels as a Base64 encoded
    // word that names UTF-8.
    EXPECT_NE(
        d.find("Subject: =?UTF-8?B?" + QByteArray("Relatório de março").toBase64().toStdString() + "?="),
        std::string::npos);
    EXPECT_NE(d.find("charset=UTF-8"), std::string::npos);
    // The body is quoted-printable: the ó is the two UTF-8 bytes C3 and B3, written as =C3=B3.
    EXPECT_NE(d.find("Segue o relat=C3=B3rio."), std::string::npos);
    EXPECT_NE(d.find("filename=\"planilha.csv\""), std::string::npos);
    EXPECT_NE(d.find(QByteArray("a;b\r\n1;2\r\n").toBase64().toStdString()), std::string::npos);

    // Seconds are shown in Brazilian form with one decimal, rounded: 2.4 gives "2,4" and 1234.56
    // gives "1.234,6", with a point for the thousands.
    EXPECT_EQ(LinhaTempoEnvio(1, 2.4), "1 Menssagem sendo enviada: 2,4 seconds.");
    EXPECT_EQ(LinhaTempoEnvio(1, 1234.56), "1 Menssagem sendo enviada: 1.234,6 seconds.");
}

TEST(GLB_EMAIL_ENVIAR, FailuresShowTheBoxClearTheLabelsAndClose)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    teste::SmtpFalso smtp;
    // Only the second of the two addresses is refused, and that alone makes the whole send count
    // as failed.
    smtp.recusados = {"fiscal@rede.com.br"};

    struct Caso {
        std::string servidor, destino, derruba, explicacao;
    };
    // The third field names the command at which the fake server drops the connection; empty means
    // it stays. An empty last field means that only the start of the message is checked. In the
    // address with a line break, the CR and the LF are each shown as a question mark.
    const Caso casos[] = {
        {smtp.host(), "gerente@rede.com.br;fiscal@rede.com.br", "",
         "550 5.1.1 <fiscal@rede.com.br>: Recipient address rejected"},
        {smtp.host(), "gerente@rede.com.br", "DATA", ""},
        {"", "gerente@rede.com.br", "",
         "Servidor SMTP não informado (a configuração SERVIDOR_SMTP_OZUR da empresa não tem servidor)"},
        // an address that would add a recipient, or is no address (the form asks for the check)
        {smtp.host(), "gerente@rede.com.br>\r\nRCPT TO:<evil@y.com", "",
         "Endereço de email inválido: gerente@rede.com.br>??RCPT TO:<evil@y.com"},
        {smtp.host(), "gerente@rede.com.br;fiscal", "", "Endereço de email inválido: fiscal"},
    };
    for (const auto& c : casos) {
        // Set in each round, also to empty, so that the drop of one case does not carry over to
        // the next.
        smtp.derrubaEm = c.derruba;
        ui.caixas.clear();
        const Envio e = envia(c.servidor, c.destino);
        ASSERT_EQ(ui.caixas.size(), 1u) << c.destino;
        EXPECT_EQ(ui.caixas[0].texto.rfind("Falha no envio de email: \r\n", 0), 0u);
        if (!c.explicacao.empty()) {
            EXPECT_EQ(ui.caixas[0].texto, "Falha no envio de email: \r\n" + c.explicacao);
        }
        EXPECT_EQ(ui.caixas[0].icone, Icone::Nenhum);
        EXPECT_TRUE(e.falhou);
        EXPECT_EQ(e.progresso, "");
        EXPECT_EQ(e.tempo, "");
    }

    // the next send gets a fresh form: its failure flag starts false
    smtp.derrubaEm.clear();
    // The server still refuses the fiscal address, so this send goes to the other one alone.
    ui.caixas.clear();
    const Envio e = envia(smtp.host(), "gerente@rede.com.br");
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_FALSE(e.falhou);
    EXPECT_EQ(e.progresso, "Email enviado com sucesso.");
}

TEST(GLB_EMAIL_ENVIAR, ServerSettingAttachmentsOfBlanksAndNoCredentialWithoutTls)
{
    teste::SmtpFalso smtp;
    // The server offers authentication and the call below passes a user and a password, so the
    // missing TLS is what has to hold them back.
    smtp.ofereceAuth = true;
    teste::BancoTeste banco(
        "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'SERVIDOR_SMTP_OZUR', '" +
        smtp.host() + "')");
    teste::UIRoteirizada ui;
    // A server made of blanks counts as not given, and the address comes from the company setting.
    // Attachments made of blanks count as none, so the message has no file part.
    const Envio e = envia("   ", "gerente@rede.com.br", "   ", "usuario@rede", "SenhaSecreta1");
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(e.progresso, "Email enviado com sucesso.");
    const auto s = smtp.sessoes();
    ASSERT_FALSE(s.empty());
    for (const auto& sessao : s)
        for (const auto& c : sessao.comandos) {
            EXPECT_NE(c.rfind("AUTH", 0), 0u) << "credentials never go without TLS";
        }
    EXPECT_EQ(s.back().destinatarios, std::vector<std::string>{"gerente@rede.com.br"});
    EXPECT_EQ(s.back().dados.find("filename="), std::string::npos);
    // The status list is visible on the screen, so the password must not appear in it either.
    for (const auto& linha : e.status) {
        EXPECT_EQ(linha.find("SenhaSecreta1"), std::string::npos);
    }
}

// A server that cannot be reached is named with the port tried, and, when the company setting gave
// it, with the setting's name.
TEST(GLB_EMAIL_ENVIAR, AnUnreachableServerIsNamedWithItsPortAndItsSetting)
{
    const teste::PortaFechada fechada;
    // The same host and port serve as the argument in the first case and as the company setting in
    // the second, so the two expected messages differ only in the name of the setting.
    const std::string servidor = "127.0.0.1:" + std::to_string(fechada.porta());
    teste::BancoTeste banco("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'SERVIDOR_SMTP_OZUR', '" +
                            servidor + "')");
    teste::UIRoteirizada ui;
    const std::string tentado = "Não foi possível conectar ao servidor SMTP 127.0.0.1, porta " +
                                std::to_string(fechada.porta());
    // The blank argument makes the form fall back on the setting, and only then does the message
    // say where the server came from.
    for (const auto& [argumento, texto] :
         {std::pair{servidor, tentado}, {" ", tentado + " (servidor da configuração SERVIDOR_SMTP_OZUR da empresa)"}}) {
        ui.caixas.clear();
        const Envio e = envia(argumento, "gerente@rede.com.br");
        ASSERT_EQ(ui.caixas.size(), 1u) << argumento;
        EXPECT_EQ(ui.caixas[0].texto, "Falha no envio de email: \r\n" + texto);
        EXPECT_TRUE(e.falhou);
    }
}

// A server that accepts the connection and never says a word, and one that drops it: each named with
// its port, in Portuguese, after the status line of the connection.
TEST(GLB_EMAIL_ENVIAR, ASilentServerAndADroppedConnectionAreNamedWithTheirPort)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    teste::SmtpFalso smtp;
    // listening, never accepting: the system completes the connection and nothing more comes
    const int mudo = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the initialisation, which asks the system for any free one.
    // getsockname then tells which it was, in network byte order, hence the ntohs.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(::bind(mudo, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(mudo, 4), 0);
    ASSERT_EQ(::getsockname(mudo, reinterpret_cast<sockaddr*>(&a), &n), 0);
    const std::string portaMuda = std::to_string(ntohs(a.sin_port));
    const std::string portaFalsa = std::to_string(smtp.porta());
    // Cuts the wait for the silent server to one second; the "1 s." in the expected message is
    // this limit. It is put back to 60 at the end because later sends share it.
    GLB_EMAIL_ENVIAR::gLimiteServidor = std::chrono::seconds(1);

    struct Caso {
        std::string servidor, derruba, porta, explicacao;
    };
    // One case runs into the time limit, the others lose the connection at the start, at the
    // sender and at the message data. The three drops give the same wording wherever they happen.
    const Caso casos[] = {
        {"127.0.0.1:" + portaMuda, "", portaMuda, "não respondeu em 1 s."},
        {smtp.host(), "EHLO", portaFalsa, "encerrou a conexão."},
        {smtp.host(), "MAIL", portaFalsa, "encerrou a conexão."},
        {smtp.host(), "DATA", portaFalsa, "encerrou a conexão."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor + " " + c.derruba);
        smtp.derrubaEm = c.derruba;
        ui.caixas.clear();
        const Envio e = envia(c.servidor, "gerente@rede.com.br");
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto,
                  "Falha no envio de email: \r\nO servidor SMTP 127.0.0.1:" + c.porta + " " + c.explicacao);
        EXPECT_TRUE(e.falhou);
        ASSERT_FALSE(e.status.empty());
        // The connection line stays in the list after the failure, so the window shows which
        // server and port were tried.
        EXPECT_EQ(e.status.front(), "Conectando a 127.0.0.1, porta " + c.porta + "...");
    }
    GLB_EMAIL_ENVIAR::gLimiteServidor = std::chrono::seconds(60);
    ::close(mudo);
}

TEST(AbreEmail, MessageFromItsRowAndTheDemoMail)
{
    teste::SmtpFalso smtp;
    // The messages go in first and the setting is appended with its own leading semicolon. The
    // fake server has to exist before this, since its address is part of the statement.
    teste::BancoTeste banco(
        std::string(kMensagens) +
        ";INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'SERVIDOR_SMTP_OZUR', '" +
        smtp.host() + "')");
    teste::UIRoteirizada ui;
    EXPECT_EQ(AbreMensagemInterna(3, 99), nullptr);
    // A QPointer turns null when its object is deleted, which is how the test can tell below that
    // the form was released and not just hidden.
    QPointer<GLB_EMAIL> form = AbreMensagemInterna(3, 57);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->LBL_DE->text(), "loja3@rede");
    EXPECT_EQ(form->LBL_ASSUNTO->text(), "Caixa");
    EXPECT_EQ(form->txtMsg->toPlainText(), "Texto");
    form->CHK_EMAIL->click();
    EXPECT_EQ(status(3, 57), 1);
    // Closing only schedules the deletion; it takes place when the deferred events are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "released when it closes";

    GLB_EMAIL_ENVIAR::gIntervaloEnvio = 20;
    // No server is passed here, so the mail reaches the fake one through the company setting.
    EnviaEmailDemonstracao();
    GLB_EMAIL_ENVIAR::gIntervaloEnvio = 3000;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui.caixas.empty());
    ASSERT_EQ(smtp.sessoes().size(), 1u);
    EXPECT_EQ(smtp.sessoes()[0].destinatarios, std::vector<std::string>{"financeiro@localhost"});
}

TEST(AbreEmail, TheMainWindowsUtilityItems)
{
    teste::SmtpFalso smtp;
    teste::BancoTeste banco(
        std::string(kMensagens) +
        ";INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'SERVIDOR_SMTP_OZUR', '" +
        smtp.host() + "')");
    teste::UIRoteirizada ui;
    MDI_MENU janela;
    AcrescentaMenuUtilitarios(janela);
    // Called a second time on purpose: the items must not appear twice, as the count below
    // confirms.
    AcrescentaMenuUtilitarios(janela);
    ASSERT_EQ(janela.findChildren<QAction*>("MNU_GLB_EMAIL").size(), 1);
    // Marks the message of branch 2 as received, so the one of branch 3 is the only unread message
    // left for the menu item to open.
    ExecutaComando("UPDATE GLB_EMAIL SET STS_MSG = 1 WHERE CD_FILIAL = 2");
    janela.findChild<QAction*>("MNU_GLB_EMAIL")->trigger();
    GLB_EMAIL* form = nullptr;
    // Triggering the action returns nothing, so the form is looked for among the top-level
    // windows. Hidden ones are passed over, since a closed form may still wait for its deletion.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<GLB_EMAIL*>(w); f && f->isVisible()) form = f;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->LBL_FILIAL_ORIG->text(), "3") << "the first unread message";
    EXPECT_EQ(form->LBL_NR_CTR->text(), "57");
    form->close();

    GLB_EMAIL_ENVIAR::gIntervaloEnvio = 20;
    janela.findChild<QAction*>("MNU_GLB_EMAIL_ENVIAR")->trigger();
    GLB_EMAIL_ENVIAR::gIntervaloEnvio = 3000;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(smtp.sessoes().size(), 1u);
    EXPECT_TRUE(ui.caixas.empty());
}

TEST(GLB_EMAIL_ENVIAR, TheWindowStaysLiveWhileASlowServerAnswers)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    teste::SmtpFalso smtp;
    smtp.gotejamento = std::chrono::milliseconds(5); // a second or two for the whole dialogue

    // a timer of the window's thread keeps firing while the send waits; closing the window meanwhile
    // waits for the send, which ends as usual
    int disparos = 0, disparosEnviando = 0;
    bool fechouEnviando = false;
    QTimer relogio;
    // This runs from the event loop that turns while envia waits, so its firing at all shows that
    // the window's thread is not blocked. carregada() is asked first because instancia() would
    // create a form if there were none.
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        ++disparos;
        if (!GLB_EMAIL_ENVIAR::carregada() || !GLB_EMAIL_ENVIAR::instancia().enviando()) return;
        // The exact comparison makes the attempt to close happen once, at the fifth tick during
        // the send, about 100 ms in.
        if (++disparosEnviando == 5) {
            GLB_EMAIL_ENVIAR::instancia().close();
            // Tries the second way out as well: Esc reaches a dialog as reject(), not as close().
            GLB_EMAIL_ENVIAR::instancia().reject();
            fechouEnviando = GLB_EMAIL_ENVIAR::instancia().isVisible();
        }
    });
    relogio.start(20);
    const Envio e = envia(smtp.host(), "gerente@rede.com.br");
    relogio.stop();
    EXPECT_GE(disparosEnviando, 5) << disparos;
    EXPECT_TRUE(fechouEnviando) << "still shown after close and Esc";
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(e.progresso, "Email enviado com sucesso.");
    ASSERT_GE(e.status.size(), 2u);
    EXPECT_EQ(e.status[1].rfind("220 ", 0), 0u);
    // A single session shows that the attempts to close neither broke off the send nor started it
    // again.
    EXPECT_EQ(smtp.sessoes().size(), 1u);
}
