// The tax-file program: starts on the tax-file window. On a machine without a configured database it
// first builds the embedded demo database under the root folder and a VEMO2.INI that points at it.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "data/banco_embutido.h"
#include "data/conexao.h"
#include "data/interface_usuario.h"
#include "data/prc_para_bd.h"
#include "data/prc_seleciona_banco.h"
#include "data/procedimentos_embutidos.h"
#include "data/ui_qt.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "taxfiles/gerador.h"
#include "taxfiles/glb_gera_arq.h"

namespace fs = std::filesystem;
using namespace ambrel;

namespace {

// The demo data scripts in the order of db/demo/ORDER.
std::vector<fs::path> ScriptsDemo()
{
    const fs::path pasta = PastaScriptsBanco() / "demo";
    std::vector<fs::path> scripts;
    std::ifstream ordem(pasta / "ORDER");
    for (std::string linha; std::getline(ordem, linha);) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' '))
            linha.pop_back();
        if (!linha.empty() && linha[0] != '#') scripts.push_back(pasta / linha);
    }
    return scripts;
}

// Builds <root>/dados/demo.db when it is missing, and writes VEMO2.INI with an SQLITE profile on it
// when there is no VEMO2.INI. An existing VEMO2.INI (a configured installation) is never replaced.
void PreparaBancoDemo()
{
    const fs::path banco = RaizAmbrel() / "dados" / "demo.db";
    const fs::path ini = fs::path(RetornaDiretorioWindows()) / "VEMO2.INI";
    if (!fs::exists(banco)) {
        fs::create_directories(banco.parent_path());
        CriaBancoEmbutido(banco, ScriptsDemo());
    }
    if (!fs::exists(ini)) {
        GravaIni("Banco de Dados", "Nome", "SQLITE", ini.string());
        GravaIni("Banco de Dados", "Servidor", "local", ini.string());
        GravaIni("Banco de Dados", "Arquivo Dados", banco.string(), ini.string());
        GravaIni("Banco de Dados", "Ambiente", "DEMO", ini.string());
    }
}

// Ending the program from inside an event handler ("A&bortar", a configuration the program cannot run
// with) unwinds to here and leaves the event loop, instead of crossing Qt's event dispatch.
class Aplicacao : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* alvo, QEvent* evento) override
    {
        try {
            return QApplication::notify(alvo, evento);
        } catch (const ProgramaEncerrado& fim) {
            QApplication::exit(fim.codigo);
        } catch (const std::exception& e) {
            std::cerr << "ambrel-sped: " << e.what() << '\n';
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    Aplicacao app(argc, argv);
    UIQt ui;
    DefineUI(&ui);
    SeletorBancoQt seletor;
    gSeletorBanco = &seletor;
    InstalaTelaParametros();
    try {
        RegistraProcedimentosEmbutidos();
        try {
            PreparaBancoDemo();
        } catch (const std::exception& e) {
            // The window still starts; the connection reports what is missing.
            std::cerr << "ambrel-sped: banco de demonstração não criado: " << e.what() << '\n';
        }
        GLB_GERA_ARQ janela;
        // "&Gerar Arquivo" runs the generation driver on the window's options and ticked branches.
        janela.aoGerar = [](GLB_GERA_ARQ& j) {
            fiscal::OpcoesGeracao o = j.Opcoes();
            std::vector<int16_t> filiais(o.LST_FILIAL.begin(), o.LST_FILIAL.end());
            fiscal::CMD_GERA_Click(j.contexto(), o, filiais, j.tela(), [&j] { return j.Valida(); });
        };
        janela.Form_Load();
        janela.show();
        // AMBREL_CAPTURA=<file.png>: saves a picture of the window (and <file>-filiais.png, <file>-bloco1.png
        // with floating panels open) and ends; used by scripts/screenshot-window.sh to review the layout.
        if (const char* captura = std::getenv("AMBREL_CAPTURA"); captura && *captura) {
            QString arquivo = QString::fromLocal8Bit(captura);
            QTimer::singleShot(800, &janela, [&janela, arquivo] {
                bool ok = janela.grab().save(arquivo);
                QString filiais = arquivo, bloco1 = arquivo;
                janela.CMD_FILIAIS_EXP_Click();
                ok = janela.grab().save(filiais.replace(".png", "-filiais.png")) && ok;
                janela.CMD_BLOCO_1_Click();
                ok = janela.grab().save(bloco1.replace(".png", "-bloco1.png")) && ok;
                QApplication::exit(ok ? 0 : 1);
            });
        }
        return app.exec();
    } catch (const ProgramaEncerrado& fim) {
        return fim.codigo;
    }
}
