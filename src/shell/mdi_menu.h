// MDI_MENU: the suite's main window. In this program it is loaded hidden on first use and shown only
// as the main window of --menu; the rest of the program uses its name (the form of settings keys),
// its list of open screens, its toolbars and shortcut menu (set per screen mode), and its menu tree.
#pragma once

#include <QMainWindow>
#include <array>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace ambrel {

class MDI_MENU : public QMainWindow {
    Q_OBJECT
  public:
    explicit MDI_MENU(QWidget* parent = nullptr);

    static constexpr const char* kNome = "MDI_MENU";

    QTreeWidget* LstFormAberto() const { return lstFormAberto_; }
    // Toolbar1 buttons 1 to 9 (index 0 unused) and Toolbar2 button 1 (print options).
    QAction* Toolbar1(int botao) const { return toolbar1_[static_cast<size_t>(botao)]; }
    QAction* Toolbar2(int botao) const { return toolbar2_[static_cast<size_t>(botao)]; }
    // Index of a Toolbar1 button's image in the toolbar's image list.
    int imagemBotao1() const { return imagemBotao1_; }
    void defineImagemBotao1(int imagem);
    // MNU_ATALHOS(0) .. (6).
    QAction* MNU_ATALHOS(int i) const { return atalhos_[static_cast<size_t>(i)]; }
    // A menu or item by its caption as stored ("&Cadastro", "B&rowser").
    QAction* acaoMenu(const QString& caption) const;

    void HabilitaMenus(bool blnValor);
    // Shown as the program's own main window (--menu): the items that open no screen here are shown
    // disabled, whatever HabilitaMenus sets on them, and the window opens wide enough for every menu
    // of its bar (within the room of a 1366 x 768 display).
    void PreparaComoJanelaPrincipal();
    void MostrarOcultarMenuPorUsuario() {}
    // True while its close is closing the screens: the program, not the user's move to another screen.
    bool fechandoTelas() const { return fechandoTelas_; }

  protected:
    // Closing the program: each open screen closes as its own close does, with its own question about
    // an unsaved record; then the program's windows outside the main window (the cube, the message
    // form, the previews) close, so the program ends with it. A window that stays open (the answer
    // that keeps the record) keeps the main window, and the windows not yet closed, open.
    void closeEvent(QCloseEvent* e) override;

  private:
    QTreeWidget* lstFormAberto_;
    std::array<QAction*, 10> toolbar1_{};
    std::array<QAction*, 3> toolbar2_{};
    std::array<QAction*, 7> atalhos_{};
    int imagemBotao1_ = 3;
    bool fechandoTelas_ = false;
};

// Brings a screen to the front as the active window, restored when minimized: it takes the keyboard,
// as a window the user clicks on does.
void TrazParaFrente(QWidget& tela);

// The hidden main window, created on first use; DescarregaMdiMenu releases it.
MDI_MENU& MdiMenu();
bool MdiMenuCarregado();
void DescarregaMdiMenu();

} // namespace ambrel
