// ambrel-screenshots: shows the error dialog, the parameters screen, the cube window on the demo
// sales and the formula editor, and saves a PNG of each (one per tab of the parameters screen) into
// the folder given as the first argument, so that a person can check that every caption is readable
// and nothing is clipped. Run it on a scratch AMBREL_ROOT: it writes a sample VEMO2.INI there, then
// the demo database (scripts/screenshots.sh does both).
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/glb_err_sist.h"
#include "data/prc_para_bd.h"
#include "data/ui_qt.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "reports/cube/consulta_dinamica.h"
#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/cuboformula.h"

namespace {

bool salva(QWidget& w, const QString& arquivo)
{
    w.show();
    w.raise();
    w.activateWindow();
    QTest::qWait(400);
    if (!w.grab().save(arquivo)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(arquivo));
        return false;
    }
    std::printf("%s\n", qPrintable(arquivo));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(pasta);
    ambrel::UIQt ui;
    ambrel::DefineUI(&ui);

    ambrel::PedidoErro p;
    p.titulo = "Erro banco de dados";
    p.nomeTela = "PRC_PARA_BD";
    p.resumo = "Ocorreu um erro na comunicação com o banco de dados. Verifique a conexão e tente novamente.";
    p.detalhes = "9999 - no such table: PRC_EMP";
    p.versao = "Versão.: 1.0.0";
    p.ultimoSql = "SELECT PRC_EMP.CD_EMP FROM PRC_EMP";
    bool ok = true;
    {
        ambrel::GLB_ERR_SIST erro(p);
        ok &= salva(erro, pasta + "/GLB_ERR_SIST.png");
    }

    const std::string ini = ambrel::RetornaDiretorioWindows() + "/VEMO2.INI";
    ambrel::GravaIni("Banco de Dados", "Nome", "SQLITE", ini);
    ambrel::GravaIni("Banco de Dados", "Servidor", "local", ini);
    ambrel::GravaIni("Banco de Dados", "Arquivo Dados", ambrel::RetornaDiretorioWindows() + "/ambrel.db",
                     ini);
    ambrel::GravaIni("Banco de Dados", "Formato Data", "dd/mm/yyyy", ini);
    ambrel::GravaIni("Banco de Dados", "User Name", "vemo", ini);
    ambrel::GravaIni("Banco de Dados", "Password", "segredo", ini);
    ambrel::GravaIni("Outros Parametros", "Porta Impressora Cheque", "99", ini);
    ambrel::PRC_PARA_BD tela;
    auto* abas = tela.findChild<QTabWidget*>("SSTab1");
    abas->setTabVisible(4, true); // normally hidden; shown here so its captions can be checked too
    for (int i = 0; i < abas->count(); ++i) {
        abas->setCurrentIndex(i);
        ok &= salva(tela, pasta + QStringLiteral("/PRC_PARA_BD_%1.png").arg(i));
    }

    // The cube window on the demo sales: branches by day, the share of the total shown (as the grid's
    // percent command does), and the formula editor over it.
    std::filesystem::remove(ini);
    ambrel::PreparaBancoDemo();
    ambrel::AbreConexao(ambrel::gConexao);
    if (ambrel::CUBOAPRESENTACAO* janela = ambrel::AbreConsultaDinamica()) {
        ambrel::cubo::Cubo& c = janela->ContourCubeX1->cubo();
        c.fato("PERCENTTOTOTALVLR_VENDA").visivel = true;
        c.fato("Desconto").visivel = false;
        c.defineNivelAberto(ambrel::cubo::kEixoColunas, 1);
        janela->setGeometry(0, 0, 1280, 800);
        janela->ContourCubeX1->defineCelulaAtual(0, 3);
        ok &= salva(*janela, pasta + "/CUBOAPRESENTACAO.png");
        ambrel::gCamposCubo = janela->mCampos;
        ambrel::CUBOFORMULA editor(janela);
        editor.eFieldName->setText("NovoFato");
        editor.eCaption->setText(QString::fromUtf8("NovoFatoDescrição"));
        editor.mFormula->setText("{Valor venda}*0.1");
        editor.CarregaFatos(*janela->ContourCubeX1);
        ok &= salva(editor, pasta + "/CUBOFORMULA.png");
        janela->close();
    } else {
        ok = false;
    }
    ambrel::DefineUI(nullptr);
    return ok ? 0 : 1;
}
