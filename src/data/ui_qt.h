// The program's user interface on Qt: real message boxes and the error dialog.
#pragma once

#include "data/interface_usuario.h"

namespace ambrel {

class UIQt : public InterfaceUsuario {
  public:
    int mostraCaixa(const CaixaMensagem& caixa) override;
    std::string mostraErro(const PedidoErro& pedido) override;
    int mostraMenu(const std::vector<ItemMenu>& itens) override;
    std::string mostraEntrada(const std::string& prompt, const std::string& titulo,
                              const std::string& padrao) override;
    std::string mostraDialogoArquivo(const DialogoArquivo& dialogo) override;
    void abreComProgramaPadrao(const std::string& caminho) override;
    void ponteiroOcupado() override;
    void ponteiroNormal() override;
    void processaEventos() override;
};

// Qt's own texts (the buttons of the message boxes, the file and folder choosers) in Brazilian
// Portuguese, from Qt's translations installed on the machine; false when they are not installed.
bool CarregaTraducoesQt();

} // namespace ambrel
