// The hidden main window.
#include "shell/mdi_menu.h"

#include "data/conexao.h"
#include "data/globais.h"
#include "data/registro_telas.h"
#include "platform/tela_ajustada.h"
#include "shell/registro_forms.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>

namespace ambrel {

namespace {

// Builds the main window's toolbars, tabs and menu tree, holds its single instance, and hooks the
// opening and closing of the data layer's screens to its list of open screens. MdiMenu() creates
// the window on demand and the hooks go through it, so the first screen opened may be what brings
// it to life. Menu items carry no names of their own: the code finds them by exact caption or, for
// the shortcut menu, by position. Closing the window first closes the other windows, any of which
// can refuse and stop the whole close.
std::unique_ptr<MDI_MENU> gMdiMenu;

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

QTreeWidget* lista(QWidget* pai, const char* nome, const char* c1, const char* c2)
{
    auto* l = new QTreeWidget(pai);
    l->setObjectName(nome);
    l->setHeaderLabels({u(c1), u(c2)});
    l->setRootIsDecorated(false);
    return l;
}

// One menu entry. A null atalho means no shortcut, and the caption "-" stands for a separator
// line.
struct Item {
    const char* caption;
    const char* atalho = nullptr;
};

// The name goes on both the menu and its action. The entries get only a caption, which is why
// acaoMenu searches by text.
QMenu* menu(QMenuBar* barra, const char* nome, const char* caption, std::initializer_list<Item> itens)
{
    QMenu* m = barra->addMenu(u(caption));
    m->setObjectName(nome);
    m->menuAction()->setObjectName(nome);
    for (const auto& i : itens) {
        // Wrapped in std::string to compare the characters; a plain == between two const char*
        // would compare addresses.
        if (std::string(i.caption) == "-") {
            m->addSeparator();
            continue;
        }
        QAction* a = m->addAction(u(i.caption));
        if (i.atalho) a->setShortcut(QKeySequence(u(i.atalho)));
    }
    return m;
}

// The frame of the data layer's screens: on opening, RegistraForm (empty sub-name, kind False, only
// with the connection open), IncluiFormAberto (caption, name) and ValidaAcessoUsuario (gCodUsuario,
// action 7, the screen's name, the procedure); on closing, RetiraFormAberto (caption).
[[maybe_unused]] const bool registroTelasInstalado = [] {
    // Only the two callbacks are stored during static initialisation. Their bodies, which use
    // gConexao and create the main window, wait until a screen opens or closes, when the
    // QApplication that widgets need is there.
    RegistroTelas& r = RegistroTelasInstalado();
    r.abre = [](QWidget& tela, int procedimento, const std::string& descricao) {
        const std::string nome = tela.objectName().toStdString();
        if (gConexao.aberta()) RegistraForm(&tela, "", false);
        IncluiFormAberto(tela.windowTitle().toStdString(), nome, MdiMenu().LstFormAberto());
        return ValidaAcessoUsuario(gCodUsuario, 7, nome, procedimento, descricao);
    };
    r.fecha = [](QWidget& tela) {
        RetiraFormAberto(tela.windowTitle().toStdString(), MdiMenu().LstFormAberto());
    };
    return true;
}();

} // namespace

MDI_MENU::MDI_MENU(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(kNome);
    setWindowTitle(u("Ambrel  - Módulo SPED"));
    resize(796, 555);

    QToolBar* t1 = addToolBar("Toolbar1");
    t1->setObjectName("Toolbar1");
    // Indexed by button number from 1, so entry 0 is a filler. A null tip makes a separator: 1, 3,
    // 5, 7 and 9 are buttons, while 2, 4, 6 and 8 are separators that still take up an index.
    const char* dicas1[] = {"",      "Incluir Registros", nullptr, "Limpar Formulário", nullptr, "Excluir",
                            nullptr, "Pesquisar",         nullptr, "Fecha Tela"};
    for (int i = 1; i <= 9; ++i) {
        if (dicas1[i]) {
            toolbar1_[static_cast<size_t>(i)] = t1->addAction(u(dicas1[i]));
            toolbar1_[static_cast<size_t>(i)]->setToolTip(u(dicas1[i]));
        } else {
            toolbar1_[static_cast<size_t>(i)] = t1->addSeparator();
        }
    }
    QToolBar* t2 = addToolBar("Toolbar2");
    t2->setObjectName("Toolbar2");
    toolbar2_[1] = t2->addAction("IMPRESSAO");
    toolbar2_[1]->setToolTip(u("Opções de Impressão"));
    // The window is the parent because QAction::setMenu does not take ownership of the menu.
    auto* impressao = new QMenu(this);
    impressao->addAction(u("Vídeo"));
    impressao->addAction(u("Impressora"));
    impressao->addAction(u("Conf. Impressora"));
    toolbar2_[1]->setMenu(impressao);
    toolbar2_[2] = t2->addAction("FILIAIS");
    toolbar2_[2]->setToolTip(u("Filiais da Empresa"));

    auto* abas = new QTabWidget(this);
    abas->setObjectName("SSTab1");
    // Only this list is kept in a member; the other three can be reached by object name alone.
    lstFormAberto_ = lista(abas, "LstFormAberto", "Form Name", "ID");
    abas->addTab(lstFormAberto_, u("Telas abertas"));
    abas->addTab(lista(abas, "LstFormFavorito", "Form Name", "ID"), u("Telas favoritas"));
    abas->addTab(lista(abas, "LstBalanco", "Filial", "Data balanço"), u("Cronograma de balanço"));
    abas->addTab(lista(abas, "lvWin", "Filial", "Data/Hora"), u("Consolidação de filiais"));
    setCentralWidget(abas);
    statusBar()->setObjectName("StatusBar1");

    QMenuBar* b = menuBar();
    // Captions are lookup keys, ampersands included: changing one here means changing it in
    // HabilitaMenus and wherever acaoMenu is called. The "Alt + F4" of the last entry is just
    // caption text, not a registered shortcut.
    menu(b, "MNU_Arq", "&Arquivo",
         {{"Mudar fil&ial", "Shift+F12"},
          {"Mudar U&suário", "F11"},
          {"Alt&erar Senha"},
          {"Sai&r                        Alt + F4"}});
    menu(b, "MNU_CADASTRO", "&Cadastro",
         {{"Prod&utos"},
          {"Parâm&etros"},
          {"Manut&enção"},
          {"&Comprador"},
          {"&Fabricante"},
          {"F&ornecedor"},
          {"Exposição"},
          {"Pesquisa de preços"},
          {"Lista de preço compra"},
          {"Vín&culos"}});
    menu(b, "MNU_EST_MEDIA_F", "C&onsulta",
         {{"Extrato de mov&imentação de produtos"},
          {"Ruvur I"},
          {"Pen&dência"},
          {"D&e estoque em filiais (atual)"},
          {"De fecham&ento de estoque em filiais"},
          {"Análises"},
          {"Produtos"}});
    menu(b, "MNU_INDICE", "&Índice",
         {{"&Faltas"},
          {"&Excesso"},
          {"&Cobertura"},
          {"&Nível de Serviço"},
          {"Consulta de indicadores proces&sados"}});
    menu(b, "MNU_VENDAS", "Ve&ndas", {{"Con&solidação vendas"}});
    menu(b, "MNU_RESSUPR", "Ress&uprimento",
         {{"Solicitação"},
          {"Ressuprimen&to"},
          {"Pré fa&turas", "Ctrl+T"},
          {"Aproveitar nota fiscal e&mitida para gerar pré-fatura"}});
    menu(b, "MNU_SUP", "&Suprimento",
         {{"&Agenda/Pedido"},
          {"Calen&dário de compras", "Ctrl+A"},
          {"&Auditoria"},
          {"&Pedido"},
          {"&Ferramentas"}});
    menu(b, "MDI_NF", "Notas Fiscais",
         {{"Liberação de nota fiscal de entrada com divergência"},
          {"Pendente de emissão de nota fiscal de devolução"},
          {"Desacordo comercial (pedido de compras x nota fiscal de entrada)"},
          {"Notas de entrada com duplicação de pedidos"}});
    menu(b, "MDI_CG", "Custo &gerencial",
         {{"&Cadastro de verba"},
          {"Abatimento verba por nota fiscal (bonificação\\desconto\\desconto financeiro)"},
          {"Imprimir contrato de verba"},
          {"&Conciliação"},
          {"Desconto financeiro"}});
    QMenu* at = menu(b, "MNU_AT", "A&talhos",
                     {{"Inc&luir", "F2"},
                      {"Li&mpar", "F3"},
                      {"E&xcluir", "F5"},
                      {"Pesq&uisar", "F6"},
                      {"I&mprimir", "Ctrl+P"},
                      {"-"},
                      {"Fechar Tela", "F7"}});
    // Positions in this menu are the indexes of MNU_ATALHOS: 0 is "Inc&luir", 4 is "I&mprimir", 5
    // is the separator and 6 is "Fechar Tela". Reordering entries shifts those indexes, and with
    // fewer than seven the loop would read past the end of the list.
    auto acoes = at->actions();
    for (int i = 0; i < 7; ++i)
        atalhos_[static_cast<size_t>(i)] = acoes[i];
    menu(b, "MNU_UTIL", "Utilitá&rios",
         {{"&Configurações"},
          {"B&rowser", "Ctrl+F12"},
          {"Lista parâmetros de tela"},
          {"Permissões de grupo de usuários por tela"}});
    menu(b, "MNU_Jan", "&Janela", {{"Sobre"}});
}

void MDI_MENU::defineImagemBotao1(int imagem)
{
    imagemBotao1_ = imagem;
}

// Walks the bar from left to right, testing each menu's own caption before its direct entries, and
// returns the first exact match or null. Ampersands count: "Produtos" finds the entry under
// "C&onsulta", not "Prod&utos" under "&Cadastro".
QAction* MDI_MENU::acaoMenu(const QString& caption) const
{
    for (QAction* topo : menuBar()->actions()) {
        if (topo->text() == caption) return topo;
        if (topo->menu())
            for (QAction* a : topo->menu()->actions())
                if (a->text() == caption) return a;
    }
    return nullptr;
}

void MDI_MENU::closeEvent(QCloseEvent* e)
{
    // The screens first (children of this window), then the windows of their own: each close may
    // release other windows, so the list is taken once and guarded.
    QList<QPointer<QWidget>> janelas;
    // Toolbars, the status bar and the tabs are direct children too; isWindow keeps only the real
    // windows among them.
    for (QWidget* tela : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (tela->isWindow()) janelas << tela;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != this && !janela->parentWidget()) janelas << janela;
    fechandoTelas_ = true;
    // Clears the flag on every way out, including the early return after a refusal and an
    // exception thrown from a screen's close.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{fechandoTelas_};
    // A pointer turns null if an earlier close destroyed its window, and hidden windows are
    // skipped. The first close() that returns false cancels this one, and the windows after it are
    // not asked.
    for (const QPointer<QWidget>& janela : janelas)
        if (janela && janela->isVisible() && !janela->close()) {
            e->ignore();
            return;
        }
    e->accept();
}

// The list mixes whole menus with single entries. "&Arquivo", "Notas Fiscais" and "Utilitá&rios"
// are not in it as menus, so only the entries named here change inside the first and the last. A
// caption that is not found is skipped silently.
void MDI_MENU::HabilitaMenus(bool blnValor)
{
    for (const char* c : {"Alt&erar Senha", "&Cadastro", "C&onsulta", "&Índice", "Ve&ndas", "Ress&uprimento",
                          "&Suprimento", "Custo &gerencial", "A&talhos", "B&rowser",
                          "Lista parâmetros de tela", "Permissões de grupo de usuários por tela", "&Janela"})
        if (QAction* a = acaoMenu(u(c))) a->setEnabled(blnValor);
}

// Call this after the handlers are connected: an item is judged by its receivers at this moment,
// and nothing here takes it out of the disabled group later. A repeated call reuses the same
// group.
void MDI_MENU::PreparaComoJanelaPrincipal()
{
    // Items nothing answers go into a disabled group: an action of a disabled group stays disabled
    // when HabilitaMenus enables it, and keeps the value HabilitaMenus gave it.
    auto* semTela = findChild<QActionGroup*>("itensSemTela");
    if (!semTela) {
        semTela = new QActionGroup(this);
        semTela->setObjectName("itensSemTela");
        semTela->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    }
    // Whether anything answers an item besides the menus that show it (each menu listens to its
    // items); QObject keeps the count of receivers to its subclasses.
    struct Consulta : QObject {
        static bool ligado(const QAction* a)
        {
            // receivers() is protected in QObject; naming it through the derived class gives a
            // member pointer that can then be applied to any QAction.
            int (QObject::*receptores)(const char*) const = &Consulta::receivers;
            int menus = 0;
            for (QObject* o : a->associatedObjects())
                menus += qobject_cast<QMenu*>(o) ? 1 : 0;
            // An item shown in one menu with no handler has 1 receiver against 1 menu and counts
            // as unanswered; one connected handler makes it 2 against 1.
            return (a->*receptores)(SIGNAL(triggered(bool))) > menus;
        }
    };
    // A std::function, so that the lambda can call itself for submenus. An entry that opens a
    // submenu is never put in the group itself.
    std::function<void(QMenu*)> percorre = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu())
                percorre(a->menu());
            else if (!Consulta::ligado(a))
                semTela->addAction(a);
        }
    };
    for (QAction* topo : menuBar()->actions())
        if (topo->menu()) percorre(topo->menu());
    semTela->setEnabled(false);
    // The window only grows: a bar hint of 1000 asks for 1008 and widens the initial 796, if the
    // screen area allows it.
    const int largura = std::min(menuBar()->sizeHint().width() + 8, AreaTelaMinima().width());
    if (width() < largura) resize(largura, height());
}

void TrazParaFrente(QWidget& tela)
{
    // Clears only the minimized bit, so a maximized window comes back maximized. show() has to
    // precede windowHandle(), because a widget never shown may have no native window to activate.
    tela.setWindowState(tela.windowState() & ~Qt::WindowMinimized);
    tela.show();
    tela.raise();
    // Asked of the window itself: QWidget::activateWindow does nothing while the window counts as
    // active through its transient parent (the main window, in front).
    if (QWindow* janela = tela.windowHandle()) janela->requestActivate();
}

// A call after DescarregaMdiMenu builds a new window, so references taken before the release must
// not be kept. MdiMenuCarregado tests for the window without creating it.
MDI_MENU& MdiMenu()
{
    if (!gMdiMenu) gMdiMenu = std::make_unique<MDI_MENU>();
    return *gMdiMenu;
}

bool MdiMenuCarregado()
{
    return gMdiMenu != nullptr;
}

// Gives the window a chance to go while the QApplication still exists; left to static destruction,
// it would outlive it. Harmless when nothing was created.
void DescarregaMdiMenu()
{
    gMdiMenu.reset();
}

} // namespace ambrel
