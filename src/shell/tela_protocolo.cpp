// The screen protocol's binding to the main window (see tela_protocolo.h).
#include "shell/tela_protocolo.h"

#include <QAction>

#include "shell/mdi_menu.h"

namespace ambrel {

namespace {
TelaProtocolo* gTelaAtiva = nullptr;

void liga(QAction* acao, void (TelaProtocolo::*membro)())
{
    if (!acao || acao->property("protocoloTela").toBool()) return;
    acao->setProperty("protocoloTela", true);
    QObject::connect(acao, &QAction::triggered, acao, [membro] {
        if (gTelaAtiva) (gTelaAtiva->*membro)();
    });
}
} // namespace

void DefineTelaAtiva(TelaProtocolo* tela)
{
    gTelaAtiva = tela;
}

TelaProtocolo* TelaAtiva()
{
    return gTelaAtiva;
}

void EsqueceTela(TelaProtocolo* tela)
{
    if (gTelaAtiva == tela) gTelaAtiva = nullptr;
}

void LigaProtocoloTelas(MDI_MENU& m)
{
    liga(m.Toolbar1(1), &TelaProtocolo::Acao_momento);
    liga(m.Toolbar1(3), &TelaProtocolo::Limpar);
    liga(m.Toolbar1(5), &TelaProtocolo::Excluir);
    liga(m.Toolbar1(7), &TelaProtocolo::Pesquisar);
    liga(m.Toolbar1(9), &TelaProtocolo::Fechar);
    liga(m.MNU_ATALHOS(0), &TelaProtocolo::Acao_momento);
    liga(m.MNU_ATALHOS(1), &TelaProtocolo::Limpar);
    liga(m.MNU_ATALHOS(2), &TelaProtocolo::Excluir);
    liga(m.MNU_ATALHOS(3), &TelaProtocolo::Pesquisar);
    liga(m.MNU_ATALHOS(6), &TelaProtocolo::Fechar);
}

} // namespace ambrel
