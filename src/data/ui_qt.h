// The program's user interface on Qt: real message boxes and the error dialog.
#pragma once

#include "data/interface_usuario.h"

#include <functional>

#include <QString>

class QFileDialog;
class QWidget;

namespace ambrel {

class UIQt : public InterfaceUsuario {
  public:
    int mostraCaixa(const CaixaMensagem& caixa) override;
    std::string mostraErro(const PedidoErro& pedido) override;
    int mostraMenu(const std::vector<ItemMenu>& itens) override;
    std::string mostraEntrada(const std::string& prompt, const std::string& titulo,
                              const std::string& padrao) override;
    std::optional<RespostaPeriodo> mostraPeriodo(const PedidoPeriodo& pedido) override;
    std::string mostraDialogoArquivo(const DialogoArquivo& dialogo) override;
    void abreComProgramaPadrao(const std::string& caminho) override;
    void ponteiroOcupado() override;
    void ponteiroNormal() override;
    void processaEventos() override;
};

// Delivers one event (`entrega` runs Qt's own dispatch) so that the end of the program asked for inside
// its handler ("A&bortar", a configuration the program cannot run with) does not cross Qt's code: the
// end is kept (GuardaEncerramento) and every modal window is closed so that its loop returns, also
// before the main loop; the code after it then raises the end again (VerificaEncerramento), and the
// program's event delivery ends the main loop when it runs. Any other exception is reported on standard error. False when the
// handler did not finish.
bool EntregaEventoProtegido(const std::function<bool()>& entrega);

// Prepares one of the program's file dialogs: Qt's own dialog, whose file list writes its sizes ("34,18 kB"),
// dates ("16/12/2026 10:30") and types ("Pasta", "Arquivo TXT") in Portuguese whatever the machine's
// locale (Qt's file model would write them in the system's locale and in English). Only the dialog's
// list changes: the program's own values keep their formats.
void PreparaDialogoArquivo(QFileDialog& dialogo);

// The folder where a save dialog opens when it suggests no folder: the user's documents folder (the home
// folder when there is none).
QString PastaDocumentosUsuario();
// QFileDialog::getOpenFileName on a dialog so prepared; empty when cancelled.
QString EscolheArquivoParaAbrir(QWidget* pai, const QString& pasta, const QString& filtros);

// Qt's own texts (the buttons of the message boxes, the file and folder choosers) in Brazilian
// Portuguese, from Qt's translations installed on the machine; false when they are not installed.
bool CarregaTraducoesQt();

} // namespace ambrel
