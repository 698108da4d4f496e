// GLB_EMAIL_ENVIAR (see glb_email_enviar.h).
#include "utilities/mail/glb_email_enviar.h"

#include "data/configuracao.h"
#include "data/interface_usuario.h"
#include "data/log_sql.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "platform/twips.h"
#include "shell/controles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <thread>

namespace ambrel {

// Read once, when the constructor sets up Timer1, so a change affects the next instance and not
// one already loaded.
int GLB_EMAIL_ENVIAR::gIntervaloEnvio = 3000;
std::chrono::milliseconds GLB_EMAIL_ENVIAR::gLimiteServidor{60000};
std::function<void(const GLB_EMAIL_ENVIAR&)> GLB_EMAIL_ENVIAR::gAoDescarregar;

namespace {

// The one loaded form, or null. It is set by instancia() and cleared by Form_Unload, which also
// schedules the deletion, so a reference obtained earlier must not be kept past the unload.
GLB_EMAIL_ENVIAR* gInstancia = nullptr;

QLabel* rotuloNegrito(QWidget* pai, const char* nome, int x, int y, int w)
{
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, w, 18);
    return l;
}

} // namespace

// The locale supplies the decimal comma and the thousands dot, with one decimal: 2400 ms arrive as
// 2.4 and show as "2,4", and 1234.56 shows as "1.234,6".
std::string LinhaTempoEnvio(int mensagens, double segundos)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return std::to_string(mensagens) +
           " Menssagem sendo enviada: " + br.toString(segundos, 'f', 1).toStdString() + " seconds.";
}

GLB_EMAIL_ENVIAR& GLB_EMAIL_ENVIAR::instancia()
{
    if (!gInstancia) gInstancia = new GLB_EMAIL_ENVIAR();
    return *gInstancia;
}

bool GLB_EMAIL_ENVIAR::carregada()
{
    return gInstancia != nullptr;
}

GLB_EMAIL_ENVIAR::GLB_EMAIL_ENVIAR() : QDialog(nullptr)
{
    setObjectName("GLB_EMAIL_ENVIAR");
    setWindowTitle("Envio de email");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Pixels(6000), Pixels(2070));
    setModal(true);

    auto* status = rotuloNegrito(this, "LBL_STATUS", 6, 8, 48);
    status->setText("Status");
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lstStatus = new QListWidget(this);
    lstStatus->setObjectName("lstStatus");
    lstStatus->setGeometry(56, 6, 336, 72);
    QPalette p = lstStatus->palette();
    // Gives the list the button colour as its background, so it reads as an output area rather
    // than an input.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    lstStatus->setPalette(p);
    lblProgress = rotuloNegrito(this, "lblProgress", 6, 84, 386);
    lblTime = rotuloNegrito(this, "lblTime", 6, 106, 386);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(false);
    Timer1->setInterval(gIntervaloEnvio);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    Form_Load();
}

// Creates the component, wires its four events to the Envio_ methods and starts the delay. It runs
// from the constructor, before EnviarEmail has stored its texts, which is why the component's
// fields for the message are filled later, in Timer1_Timer.
void GLB_EMAIL_ENVIAR::Form_Load()
{
    CentralizaForm(this);
    componente_ = std::make_unique<ClienteSmtp>();
    // The component sends on a thread of its own (see enviaSemPrenderATela): its events come back
    // to the window's thread, in the order raised.
    auto naTela = [this](std::function<void()> f) {
        // A queued call runs in the thread that owns the form, which is required because widgets
        // may not be touched from the sending thread. The handlers copy their arguments, since the
        // component's call has returned by the time they run.
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    componente_->Progresso = [this, naTela](int32_t n) { naTela([this, n] { Envio_Progresso(n); }); };
    componente_->Falha = [this, naTela](const std::string& e) { naTela([this, e] { Envio_Falha(e); }); };
    componente_->Sucesso = [this, naTela] { naTela([this] { Envio_Sucesso(); }); };
    componente_->Status = [this, naTela](const std::string& s) { naTela([this, s] { Envio_Status(s); }); };
    if (const QScreen* tela = QApplication::primaryScreen()) {
        const QRect r = tela->geometry();
        move((r.width() - width()) / 2, (r.height() - height()) / 2);
    }
    lblProgress->clear();
    lblTime->clear();
    repaint();
    componente_->SMTPHostValidation = 3;
    componente_->EmailAddressValidation = 1;
    componente_->Delimiter = ";";
    Timer1->start();
}

// Stores copies of the texts, then blocks in exec() until the form ends. The timer fires inside
// that modal loop and does the sending, so the outcome is already known when this returns.
void GLB_EMAIL_ENVIAR::EnviarEmail(std::string& ServidorEmailEnvio, std::string& UsuarioServidor,
                                   std::string& SenhaServidor, std::string& EmailEmitente,
                                   std::string& EmailDestino, std::string& TituloMensagem,
                                   std::string& TextoEmail, std::string& AnexoEnderecoArquivos)
{
    servidor_ = ServidorEmailEnvio;
    usuario_ = UsuarioServidor;
    senha_ = SenhaServidor;
    emitente_ = EmailEmitente;
    destino_ = EmailDestino;
    titulo_ = TituloMensagem;
    texto_ = TextoEmail;
    anexos_ = AnexoEnderecoArquivos;
    if (!Timer1->isActive()) Timer1->start(); // already running since the load
    exec(); // shows the form in front, modal, until it unloads itself
}

void GLB_EMAIL_ENVIAR::Timer1_Timer()
{
    // The timer repeats, so it is stopped first; otherwise it would fire again inside the event
    // loop that waits for the send and start a second one.
    Timer1->stop();
    // Remembered because the failure text in enviaSemPrenderATela names the setting when the
    // server came from there.
    servidorDaConfiguracao_ = Apara(servidor_).empty();
    const std::string servidor =
        servidorDaConfiguracao_ ? BuscaConfiguracao("GLB_EMAIL_ENVIAR", "SERVIDOR_SMTP_OZUR", 0) : servidor_;
    lstStatus->clear();
    lblTime->clear();
    MostraAmpulheta();

    componente_->SMTPHost = servidor;
    // The same limit serves both the connection and the idle time.
    componente_->limiteConexao = componente_->limiteOcioso = gLimiteServidor;
    // the server and port the send tries, before any line of the server
    if (!Apara(servidor).empty()) Envio_Status("Conectando a " + ClienteSmtp::servidorEPorta(servidor) + "...");
    componente_->from = emitente_;
    componente_->Message = texto_;
    if (!Apara(anexos_).empty()) componente_->Attachment = Apara(anexos_);
    // the installation's account, when given, is used only over TLS (see ClienteSmtp)
    componente_->UserName = usuario_;
    componente_->Password = senha_;

    QElapsedTimer relogio;
    relogio.start();
    // Runs once, as the form sends a single message; the number in the label and in
    // LinhaTempoEnvio is therefore 1.
    for (int i = 1; i <= 1; ++i) {
        componente_->Recipient = destino_;
        componente_->Subject = titulo_;
        lblTime->setText("Sending message " + QString::number(i));
        enviaSemPrenderATela();
    }
    // After a failure the line stays empty, as Envio_Falha left it, so an elapsed time is shown
    // for a successful send alone.
    if (!falhou_) lblTime->setText(QString::fromStdString(LinhaTempoEnvio(1, relogio.elapsed() / 1000.0)));

    MostraCursorNormal();
    Timer1->stop();
    // Unloads the form through closeEvent, which destroys the component, so nothing after this may
    // use it.
    close();
}

void GLB_EMAIL_ENVIAR::enviaSemPrenderATela()
{
    // The send, which a slow server can stretch up to the component's deadline, runs away from the
    // window's thread: the window keeps painting its status lines while this waits in an event loop.
    std::string erro;
    QEventLoop espera;
    // Set before the thread starts, so that closeEvent and reject refuse to end the form while the
    // thread uses the component.
    enviando_ = true;
    // The thread borrows two locals of this method by reference; the join below keeps them alive
    // until it is done. An exception leaving the thread function would end the program, so the
    // text of a failure is carried back in erro.
    std::thread envio([this, &erro, &espera] {
        try {
            componente_->send();
        } catch (const ErroSistema& e) {
            erro = e.descricao();
            // a server taken from the company's setting: the message says where to set it
            if (e.numero() == ClienteSmtp::kErroServidor && servidorDaConfiguracao_)
                erro += Apara(componente_->SMTPHost).empty()
                            ? " (a configuração SERVIDOR_SMTP_OZUR da empresa não tem servidor)"
                            : " (servidor da configuração SERVIDOR_SMTP_OZUR da empresa)";
        } catch (const std::exception& e) {
            erro = e.what();
        }
        // queued after the component's events, so they have all run when the wait ends
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec();
    // After the join the thread can no longer write erro, so reading it needs no lock.
    envio.join();
    // Cleared before control returns to Timer1_Timer, whose close() would otherwise be ignored.
    enviando_ = false;
    // a send that could not start ends as a failure of the component would
    if (!erro.empty()) Envio_Falha(erro);
}

void GLB_EMAIL_ENVIAR::Envio_Progresso(int32_t percentual)
{
    lblProgress->setText(QString::number(percentual) + "% envio");
}

// Reached both from the component's failure event and from an exception of the send. The flag it
// sets is what keeps Timer1_Timer from writing the elapsed time.
void GLB_EMAIL_ENVIAR::Envio_Falha(const std::string& explicacao)
{
    CaixaMensagem c;
    c.titulo = kTituloPrograma;
    c.texto = "Falha no envio de email: \r\n" + explicacao;
    c.icone = Icone::Nenhum;
    UI().mostraCaixa(c);
    falhou_ = true;
    lblProgress->clear();
    lblTime->clear();
}

void GLB_EMAIL_ENVIAR::Envio_Sucesso()
{
    lblProgress->setText(QString::fromUtf8("Email enviado com sucesso."));
}

void GLB_EMAIL_ENVIAR::Envio_Status(const std::string& status)
{
    lstStatus->addItem(QString::fromStdString(status));
    UI().processaEventos();
    // The count is taken after the events have run, because a queued status may have added further
    // lines meanwhile. Selecting, scrolling and deselecting brings the newest line into view
    // without leaving it highlighted.
    QListWidgetItem* ultimo = lstStatus->item(lstStatus->count() - 1);
    ultimo->setSelected(true);
    lstStatus->scrollToItem(ultimo);
    ultimo->setSelected(false);
}

void GLB_EMAIL_ENVIAR::closeEvent(QCloseEvent* e)
{
    if (enviando_) { // the form closes itself once the send is over
        e->ignore();
        return;
    }
    // Reached when the send is over, or during the initial delay; in that case the timer is
    // stopped here and nothing is sent.
    Form_Unload();
    QDialog::closeEvent(e);
}

void GLB_EMAIL_ENVIAR::reject()
{
    if (!enviando_) QDialog::reject();
}

// Releases the component and stops the timer before the hook runs, so the hook sees the final
// texts of the window but no live component.
void GLB_EMAIL_ENVIAR::Form_Unload()
{
    componente_.reset();
    Timer1->stop();
    Timer1->setInterval(0);
    if (gAoDescarregar) gAoDescarregar(*this);
    // With the pointer cleared, a second unload does not match and the object is not scheduled for
    // deletion twice. Deletion is deferred because this runs inside the form's own event handlers.
    if (gInstancia == this) {
        gInstancia = nullptr;
        deleteLater();
    }
}

} // namespace ambrel
