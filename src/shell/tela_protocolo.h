// The screen protocol: what the main window's toolbar and shortcut keys ask of the active data-entry
// screen. Toolbar1's first button and F2 run Acao_momento, the next buttons (F3, F5, F6, F7) Limpar,
// Excluir, Pesquisar and Fechar. A screen registers itself as active when it is activated; from then on
// the keys of the shortcut menu act in its window as well as in the main window.
#pragma once

namespace ambrel {

class MDI_MENU;

class TelaProtocolo {
  public:
    virtual ~TelaProtocolo() = default;
    virtual void Acao_momento() = 0;
    virtual void Limpar() = 0;
    virtual void Excluir() = 0;
    virtual void Pesquisar() = 0;
    virtual void Fechar() = 0;
    virtual void Libera_Frm() = 0;
    virtual void Desabilita_frm() = 0;
};

// The active screen (null when none).
void DefineTelaAtiva(TelaProtocolo* tela);
TelaProtocolo* TelaAtiva();
// A screen going away stops being the active one.
void EsqueceTela(TelaProtocolo* tela);
// A screen closing: it stops being the active one and the toolbar goes to mode 0, unless another
// screen is active by now (activated, it set the toolbar for its own mode; a screen closed because the
// user switched to another one must not take that screen's toolbar and keys away).
void EncerraTelaAtiva(TelaProtocolo* tela);

// Binds Toolbar1 and the shortcut menu of the main window to the active screen (once).
void LigaProtocoloTelas(MDI_MENU& menu);

} // namespace ambrel
