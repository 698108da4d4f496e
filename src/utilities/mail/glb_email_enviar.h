// GLB_EMAIL_ENVIAR ("Envio de email"): sends one e-mail through the SMTP component. EnviarEmail
// stores its eight texts in the form's shared instance and shows it modally; the form sends three
// seconds after it was loaded, reports progress, status lines and the outcome in its window, and
// unloads itself, so the next EnviarEmail works on a fresh form. The send itself runs on a thread of
// its own while the window stays live, showing the hourglass, until the component's deadline at most.
#pragma once

#include "platform/smtp/cliente_smtp.h"

#include <QDialog>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QListWidget;
class QTimer;

namespace ambrel {

class GLB_EMAIL_ENVIAR : public QDialog {
    Q_OBJECT
  public:
    // The delay from the load to the send, in ms (the form's 3000; tests shorten it).
    static int gIntervaloEnvio;
    // The component's waits for the server, to connect and greet and while nothing moves (its 60 s;
    // tests shorten them).
    static std::chrono::milliseconds gLimiteServidor;
    // Called at unload, before the instance is discarded (tests read the window's last state).
    static std::function<void(const GLB_EMAIL_ENVIAR&)> gAoDescarregar;

    // The form's shared instance, loaded on first use.
    static GLB_EMAIL_ENVIAR& instancia();
    // Whether a shared instance is loaded now.
    static bool carregada();

    void EnviarEmail(std::string& ServidorEmailEnvio, std::string& UsuarioServidor,
                     std::string& SenhaServidor, std::string& EmailEmitente, std::string& EmailDestino,
                     std::string& TituloMensagem, std::string& TextoEmail,
                     std::string& AnexoEnderecoArquivos);

    QListWidget* lstStatus;
    QLabel* lblProgress;
    QLabel* lblTime;
    QTimer* Timer1;

    bool falhou() const { return falhou_; }
    // Whether a send is under way (the window stays live and refuses to close meanwhile).
    bool enviando() const { return enviando_; }
    // Esc does not end the form while it sends.
    void reject() override;

    void Envio_Progresso(int32_t percentual);
    void Envio_Falha(const std::string& explicacao);
    void Envio_Sucesso();
    void Envio_Status(const std::string& status);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    GLB_EMAIL_ENVIAR();
    void Form_Load();
    void Timer1_Timer();
    void Form_Unload();
    void enviaSemPrenderATela();

    std::unique_ptr<ClienteSmtp> componente_;
    bool falhou_ = false;
    bool enviando_ = false;
    std::string servidor_, usuario_, senha_, emitente_, destino_, titulo_, texto_, anexos_;
    bool servidorDaConfiguracao_ = false; // the server argument was blank: the setting was used
};

// "1 Menssagem sendo enviada: 2,4 seconds.": the send line with the elapsed seconds in the Brazilian
// number format "#,##0.0".
std::string LinhaTempoEnvio(int mensagens, double segundos);

} // namespace ambrel
