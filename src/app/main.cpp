// The tax-file program: starts on the tax-file window (with --menu, on the main window). Without VEMO2.INI
// the connection shows the parameters screen first; with --demo the program first builds the embedded demo
// database under the root folder and, when there is none, a VEMO2.INI that points at it.
#include <QApplication>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>

#include <iostream>
#include <string>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/interface_usuario.h"
#include "data/prc_para_bd.h"
#include "data/prc_seleciona_banco.h"
#include "data/procedimentos_embutidos.h"
#include "data/ui_qt.h"
#include "payables/screens/menu_contas_pagar.h"
#include "reports/cube/menu_relatorios.h"
#include "shell/mdi_menu.h"
#include "taxfiles/window/gerador_janela.h"
#include "taxfiles/window/glb_gera_arq.h"
#include "utilities/masterdata/menu_cadastro.h"
#include "utilities/menu_utilitarios.h"

using namespace ambrel;

namespace {

// Ending the program from inside an event handler ("A&bortar", a configuration the program cannot run
// with) stops at the event's delivery instead of crossing Qt's event dispatch; the end is kept and
// raised again after the modal window it came from, so main() returns before any other window shows.
class Aplicacao : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* alvo, QEvent* evento) override
    {
        const bool entregue = EntregaEventoProtegido([&] { return QApplication::notify(alvo, evento); });
        if (const auto codigo = EncerramentoGuardado()) QApplication::exit(*codigo); // the main loop, when it runs
        return entregue;
    }
};

} // namespace

int main(int argc, char** argv)
{
    Aplicacao app(argc, argv);
    if (!CarregaTraducoesQt())
        std::cerr << "ambrel-sped: traduções do Qt para pt_BR não encontradas (pacote qt6-translations-l10n)\n";
    UIQt ui;
    DefineUI(&ui);
    SeletorBancoQt seletor;
    gSeletorBanco = &seletor;
    InstalaTelaParametros();
    try {
        RegistraProcedimentosEmbutidos();
        // --menu: the main window, whose menus open the payables screens, instead of the tax-file window.
        // --demo: the demo database and its profile, made when missing.
        bool comMenu = false, demo = false;
        for (int i = 1; i < argc; ++i) {
            comMenu = comMenu || std::string(argv[i]) == "--menu";
            demo = demo || std::string(argv[i]) == kOpcaoDemo;
        }
        if (demo) {
            try {
                PreparaBancoDemo();
            } catch (const std::exception& e) {
                // The window still starts; the connection reports what is missing.
                std::cerr << "ambrel-sped: banco de demonstração não criado: " << e.what() << '\n';
            }
        }
        GLB_GERA_ARQ janela;
        {
            // Another station's lock cancelled here ends the start-up's connection, not every read.
            InicioPrograma inicio;
            LigaGeracao(janela);
            janela.Form_Load();
            VerificaEncerramento();
            if (comMenu) {
                AcrescentaMenuContasPagar(MdiMenu());
                AcrescentaMenuRelatorios(MdiMenu());
                AcrescentaMenuUtilitarios(MdiMenu());
                AcrescentaMenuCadastro(MdiMenu());
                MdiMenu().PreparaComoJanelaPrincipal();
                if (BancoDemoAberto())
                    MdiMenu().setWindowTitle(MdiMenu().windowTitle() + QString::fromUtf8(kCaptionDemo));
                MdiMenu().show();
            } else {
                janela.show();
            }
        }
        // AMBREL_CAPTURA=<file.png>: saves a picture of the window (and <file>-filiais.png,
        // <file>-bloco1.png, <file>-gia.png with floating panels open) and ends; used by
        // scripts/screenshot-window.sh to review the layout.
        if (const char* captura = std::getenv("AMBREL_CAPTURA"); captura && *captura) {
            QString arquivo = QString::fromLocal8Bit(captura);
            QTimer::singleShot(800, &janela, [&janela, arquivo] {
                bool ok = janela.grab().save(arquivo);
                QString filiais = arquivo, bloco1 = arquivo;
                janela.CMD_FILIAIS_EXP_Click();
                ok = janela.grab().save(filiais.replace(".png", "-filiais.png")) && ok;
                janela.CMD_BLOCO_1_Click();
                ok = janela.grab().save(bloco1.replace(".png", "-bloco1.png")) && ok;
                QString gia = arquivo;
                if (auto* opcao = janela.findChild<QRadioButton*>("OPT_GIA")) opcao->setChecked(true);
                janela.CMD_GIA_Click();
                janela.CMD_DADOS_COMPL_Click();
                ok = janela.grab().save(gia.replace(".png", "-gia.png")) && ok;
                QApplication::exit(ok ? 0 : 1);
            });
        }
        const int codigo = app.exec();
        VerificaEncerramento();
        return codigo;
    } catch (const ProgramaEncerrado& fim) {
        return fim.codigo;
    }
}
