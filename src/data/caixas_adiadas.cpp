// Boxes held while a transaction is open (see caixas_adiadas.h).
#include "data/caixas_adiadas.h"

#include <utility>

namespace ambrel {

// `DefineUI` installs this object and hands back the interface it displaces. Nested holders must
// therefore be released innermost first, or the wrong interface is restored.
CaixasAdiadas::CaixasAdiadas() : anterior_(DefineUI(this)) {}

CaixasAdiadas::~CaixasAdiadas()
{
    solta();
}

void CaixasAdiadas::solta()
{
    // A null `anterior_` marks the screen as already given back, which makes the destructor's call
    // harmless after an explicit one.
    if (!anterior_) return;
    // The earlier interface is restored before the first box, so a message raised while one is
    // showing goes straight to it and is not added to the list being walked.
    InterfaceUsuario* ui = std::exchange(anterior_, nullptr);
    DefineUI(ui);
    for (const CaixaMensagem& c : caixas_)
        ui->mostraCaixa(c);
    caixas_.clear();
}

int CaixasAdiadas::mostraCaixa(const CaixaMensagem& c)
{
    // A question may thus appear ahead of plain boxes raised before it.
    if (c.simNao) return anterior_->mostraCaixa(c);
    caixas_.push_back(c);
    // The caller gets vbOK before the user has seen the box.
    return vbOK;
}

std::string CaixasAdiadas::mostraErro(const PedidoErro& p)
{
    return anterior_->mostraErro(p);
}

int CaixasAdiadas::mostraMenu(const std::vector<ItemMenu>& itens)
{
    return anterior_->mostraMenu(itens);
}

std::string CaixasAdiadas::mostraEntrada(const std::string& prompt, const std::string& titulo,
                                         const std::string& padrao)
{
    return anterior_->mostraEntrada(prompt, titulo, padrao);
}

std::string CaixasAdiadas::mostraDialogoArquivo(const DialogoArquivo& d)
{
    return anterior_->mostraDialogoArquivo(d);
}

void CaixasAdiadas::abreComProgramaPadrao(const std::string& caminho)
{
    anterior_->abreComProgramaPadrao(caminho);
}

void CaixasAdiadas::ponteiroOcupado()
{
    anterior_->ponteiroOcupado();
}

void CaixasAdiadas::ponteiroNormal()
{
    anterior_->ponteiroNormal();
}

void CaixasAdiadas::processaEventos()
{
    anterior_->processaEventos();
}

} // namespace ambrel
