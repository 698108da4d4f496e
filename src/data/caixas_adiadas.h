// Boxes held while a transaction is open: a write that refuses inside its transaction (or a helper it
// calls that shows its own message) must not keep the rows locked while a box waits on the user. While
// a CaixasAdiadas lives, plain boxes are kept and shown, in order, once `solta` gives the screen back
// (after the commit or the rollback); questions and the error dialog, which need their answer, go
// through at once.
#pragma once

#include <string>
#include <vector>

#include "data/interface_usuario.h"

namespace ambrel {

class CaixasAdiadas : public InterfaceUsuario {
  public:
    CaixasAdiadas();
    ~CaixasAdiadas() override;
    CaixasAdiadas(const CaixasAdiadas&) = delete;
    CaixasAdiadas& operator=(const CaixasAdiadas&) = delete;
    // Gives the screen back and shows the held boxes (once; later calls do nothing).
    void solta();

    int mostraCaixa(const CaixaMensagem& c) override;
    std::string mostraErro(const PedidoErro& p) override;
    int mostraMenu(const std::vector<ItemMenu>& itens) override;
    std::string mostraEntrada(const std::string& prompt, const std::string& titulo,
                              const std::string& padrao) override;
    std::string mostraDialogoArquivo(const DialogoArquivo& d) override;
    void abreComProgramaPadrao(const std::string& caminho) override;
    void ponteiroOcupado() override;
    void ponteiroNormal() override;
    void processaEventos() override;

  private:
    InterfaceUsuario* anterior_;
    std::vector<CaixaMensagem> caixas_;
};

} // namespace ambrel
