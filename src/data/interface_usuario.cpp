// The installed user interface and the end of the program.
#include "data/interface_usuario.h"

#include <cstdio>
#include <optional>

namespace ambrel {

namespace {
// Until the program installs its windows, boxes go to standard error and every question is "No".
class UISemJanela : public InterfaceUsuario {
  public:
    int mostraCaixa(const CaixaMensagem& c) override
    {
        std::fprintf(stderr, "[%s] %s\n", c.titulo.c_str(), c.texto.c_str());
        return c.simNao ? vbNo : vbOK;
    }
    std::string mostraErro(const PedidoErro& p) override
    {
        std::fprintf(stderr, "[%s] %s\n%s\n", p.titulo.c_str(), p.resumo.c_str(), p.detalhes.c_str());
        return kRespostaCancelar;
    }
};
UISemJanela gSemJanela;
InterfaceUsuario* gUI = &gSemJanela;
std::optional<int> gEncerramento; // the end asked for inside an event handler
} // namespace

InterfaceUsuario& UI()
{
    return *gUI;
}

InterfaceUsuario* DefineUI(InterfaceUsuario* ui)
{
    InterfaceUsuario* antes = gUI;
    gUI = ui ? ui : &gSemJanela;
    return antes;
}

void EncerraPrograma(int codigo)
{
    throw ProgramaEncerrado{codigo};
}

void GuardaEncerramento(int codigo)
{
    if (!gEncerramento) gEncerramento = codigo;
}

void VerificaEncerramento()
{
    if (gEncerramento) throw ProgramaEncerrado{*gEncerramento};
}

std::optional<int> EncerramentoGuardado()
{
    return gEncerramento;
}

void EsqueceEncerramento()
{
    gEncerramento.reset();
}

} // namespace ambrel
