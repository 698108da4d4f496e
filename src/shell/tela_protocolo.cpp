// The screen protocol's binding to the main window (see tela_protocolo.h).
#include "shell/tela_protocolo.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include "shell/barra_ferramentas.h"
#include "shell/mdi_menu.h"

namespace ambrel {

namespace {
TelaProtocolo* gTelaAtiva = nullptr;

// The shortcut-menu entries whose keys reach the active screen: Incluir (F2), Limpar (F3), Excluir
// (F5), Pesquisar (F6) and Fechar Tela (F7).
constexpr int kAtalhosTela[] = {0, 1, 2, 3, 6};

// The screen a command goes to: the protocol screen that is the active window (its key was pressed
// there), otherwise the last one activated (the main window's toolbar or menu).
TelaProtocolo* destino()
{
    if (QWidget* janela = QApplication::activeWindow())
        if (auto* tela = dynamic_cast<TelaProtocolo*>(janela)) return tela;
    return gTelaAtiva;
}

void liga(QAction* acao, void (TelaProtocolo::*membro)())
{
    if (!acao || acao->property("protocoloTela").toBool()) return;
    acao->setProperty("protocoloTela", true);
    QObject::connect(acao, &QAction::triggered, acao, [membro] {
        if (TelaProtocolo* tela = destino()) (tela->*membro)();
    });
}

// The keys of the shortcut menu act in the screen's window too, as in the frame of an MDI screen: the
// entries are added to the window, so Qt matches their keys while it is the active window (never in
// a dialog over it, nor in another window); they keep the enabled state the screen's mode gives them.
void atalhosNaJanela(TelaProtocolo* tela)
{
    auto* janela = dynamic_cast<QWidget*>(tela);
    if (!janela || !MdiMenuCarregado()) return;
    janela = janela->window();
    MDI_MENU& m = MdiMenu();
    if (janela == &m) return;
    for (int i : kAtalhosTela)
        if (QAction* a = m.MNU_ATALHOS(i); a && !janela->actions().contains(a)) janela->addAction(a);
}
} // namespace

void DefineTelaAtiva(TelaProtocolo* tela)
{
    gTelaAtiva = tela;
    atalhosNaJanela(tela);
}

TelaProtocolo* TelaAtiva()
{
    return gTelaAtiva;
}

void EsqueceTela(TelaProtocolo* tela)
{
    if (gTelaAtiva == tela) gTelaAtiva = nullptr;
}

void EncerraTelaAtiva(TelaProtocolo* tela)
{
    if (gTelaAtiva && gTelaAtiva != tela) return;
    gTelaAtiva = nullptr;
    AtualizaBarraFerramentas(0, false);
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
