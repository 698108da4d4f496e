// ambrel-screenshots: shows the error dialog, the parameters screen, the period the cube window asks,
// the cube window on the demo sales, the formula editor, the two e-mail forms, the report preview and
// the first page of each report layout, the payable-title, apportionment and settlement screens on the demo payables, the
// master-data editor on the banks and the fiscal regions, and saves a PNG of each (one per tab of the
// parameters screen) into the folder given as the first argument, so that a person can check that
// every caption is readable and nothing is clipped. It runs only on a scratch AMBREL_ROOT, where it writes a
// sample VEMO2.INI, then the demo database (scripts/screenshots.sh sets one).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/glb_err_sist.h"
#include "data/globais.h"
#include "data/periodo_relatorio.h"
#include "data/prc_para_bd.h"
#include "data/procedimentos_embutidos.h"
#include "data/ui_qt.h"
#include "openbanking/painel_boleto_stone.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_desp_rat.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "reports/cube/consulta_dinamica.h"
#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/cuboformula.h"
#include "utilities/mail/glb_email.h"
#include "utilities/mail/glb_email_enviar.h"
#include "utilities/masterdata/glb_comum.h"
#include "utilities/reports/glb_relaprev.h"
#include "utilities/reports/leiautes.h"
#include "utilities/reports/relatorios_demo.h"

namespace {

// A picture of the whole display with the window on it, placed at its top left as a window manager
// would place it on a 1366 x 768 laptop: what does not fit the display is missing from the picture.
bool salva(QWidget& w, const QString& arquivo)
{
    if (!w.isVisible()) w.move(0, 0);
    w.show();
    w.raise();
    w.activateWindow();
    QTest::qWait(400);
    QScreen* tela = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!tela || !tela->grabWindow(0).save(arquivo)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(arquivo));
        return false;
    }
    std::printf("%s\n", qPrintable(arquivo));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // It writes VEMO2.INI and the demo database under the root folder: never under a user's own
    // ~/.ambrel, whose VEMO2.INI holds the workstation's real profile.
    if (const char* raiz = std::getenv("AMBREL_ROOT"); !raiz || !*raiz) {
        std::fprintf(stderr, "ambrel-screenshots: AMBREL_ROOT não está definida. Esta ferramenta grava "
                             "VEMO2.INI e o banco de demonstração na pasta raiz: defina AMBREL_ROOT com "
                             "uma pasta descartável (scripts/screenshots.sh o faz).\n");
        return 2;
    }
    QApplication app(argc, argv);
    ambrel::CarregaTraducoesQt();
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
    tela.hide();

    // The cube window on the demo sales: branches by day, the share of the total shown (as the grid's
    // percent command does), and the formula editor over it.
    std::filesystem::remove(ini);
    ambrel::PreparaBancoDemo();
    ambrel::AbreConexao(ambrel::gConexao);
    // The period it asks first (proposed as the current month), then the demo's month.
    {
        ambrel::DialogoPeriodo periodo(ambrel::PeriodoMesAtual("Consulta dinâmica de vendas"));
        ok &= salva(periodo, pasta + "/CONSULTA_DINAMICA_periodo.png");
    }
    if (ambrel::CUBOAPRESENTACAO* janela =
            ambrel::AbreConsultaDinamica({ambrel::DataHora{2025, 3, 1}, ambrel::DataHora{2025, 3, 31}})) {
        ambrel::cubo::Cubo& c = janela->ContourCubeX1->cubo();
        c.fato("PERCENTTOTOTALVLR_VENDA").visivel = true;
        c.fato("Desconto").visivel = false;
        c.defineNivelAberto(ambrel::cubo::kEixoColunas, 1);
        janela->setGeometry(QGuiApplication::primaryScreen()->availableGeometry()); // opens maximised
        janela->ContourCubeX1->defineCelulaAtual(0, 3);
        ok &= salva(*janela, pasta + "/CUBOAPRESENTACAO.png");
        // The layout panel with a saved layout, and a bar chart with its legend and marks.
        janela->GravaCenario(true, "VENDAS POR DIA");
        janela->GridToolBar_ButtonClick("cmd_abre_cenario");
        ok &= salva(*janela, pasta + "/CUBOAPRESENTACAO-cenarios.png");
        janela->CMD_FECHA_PFORM_Click();
        c.defineNivelAberto(ambrel::cubo::kEixoColunas, 0);
        c.fato("PERCENTTOTOTALVLR_VENDA").visivel = false;
        c.fato("Liquido").visivel = false;
        c.alterado();
        janela->ChartToolBar_ButtonMenuClick("2dBar");
        for (const char* chave : {"tbLegend", "tbMarks"}) {
            for (QAction* a : janela->botoesGrafico)
                if (a && a->objectName() == chave) a->setChecked(true);
            janela->ChartToolBar_ButtonClick(chave);
        }
        ok &= salva(*janela, pasta + "/CUBOAPRESENTACAO-grafico.png");
        janela->EscondeGrafico();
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
    {
        ambrel::GLB_EMAIL mensagem;
        mensagem.LBL_DE->setText("filial03@redefarma.com.br");
        mensagem.LBL_PARA->setText("financeiro@redefarma.com.br");
        mensagem.LBL_ASSUNTO->setText(QString::fromUtf8("Fechamento do caixa de março"));
        mensagem.txtMsg->setPlainText(
            QString::fromUtf8("Bom dia,\n\nO fechamento do caixa de 31/03 foi enviado com as notas de "
                              "entrada.\nAtenciosamente,\nLoja 3"));
        mensagem.LBL_FILIAL_ORIG->setText("3");
        mensagem.LBL_NR_CTR->setText("57");
        ok &= salva(mensagem, pasta + "/GLB_EMAIL.png");
    }
    {
        // the sending form as it looks halfway through a send (no server is contacted)
        ambrel::GLB_EMAIL_ENVIAR::gIntervaloEnvio = 600000;
        ambrel::GLB_EMAIL_ENVIAR& envio = ambrel::GLB_EMAIL_ENVIAR::instancia();
        for (const char* linha :
             {"220 smtp.redefarma.com.br ESMTP", "250-smtp.redefarma.com.br", "250 8BITMIME", "250 2.1.0 Ok",
              "250 2.1.5 Ok", "354 End data with <CR><LF>.<CR><LF>"})
            envio.Envio_Status(linha);
        envio.Envio_Progresso(64);
        envio.lblTime->setText("Sending message 1");
        ok &= salva(envio, pasta + "/GLB_EMAIL_ENVIAR.png");
        envio.close();
    }
    // The report layouts: the preview window on EST100, and the first page of each layout at 150 dpi.
    for (const ambrel::LeiauteRelatorio& l : ambrel::LeiautesRelatorio()) {
        ambrel::GLB_RELAPREV* previa = ambrel::AbreRelatorioDemo(l.codigo);
        if (!previa || !previa->Arv->relatorio() || previa->Arv->relatorio()->paginas().empty()) {
            ok = false;
            continue;
        }
        if (std::string(l.codigo) == "EST100" || std::string(l.codigo) == "EST107") {
            previa->showNormal();
            previa->resize(1200, 700);
            ok &= salva(*previa, pasta + (std::string(l.codigo) == "EST100" ? QStringLiteral("/GLB_RELAPREV.png")
                                                                            : QStringLiteral("/GLB_RELAPREV-EST107.png")));
        }
        const ambrel::relatorio::Relatorio& r = *previa->Arv->relatorio();
        const double ppm = 150 / 25.4;
        QImage pagina(static_cast<int>(r.leiaute().largura * ppm), static_cast<int>(r.leiaute().altura * ppm),
                      QImage::Format_RGB32);
        pagina.setDotsPerMeterX(static_cast<int>(ppm * 1000));
        pagina.setDotsPerMeterY(static_cast<int>(ppm * 1000));
        pagina.fill(Qt::white);
        {
            QPainter p(&pagina);
            r.pinta(p, r.paginas().front(), ppm);
        }
        const QString arquivo = pasta + "/" + l.codigo + "-pagina1.png";
        ok &= pagina.save(arquivo);
        std::printf("%s\n", qPrintable(arquivo));
        previa->close();
    }
    // The apportionment and settlement screens on the demo payables: a title whose lines miss part of
    // its value, its line waiting for cost centres, and a partly settled title with its settlement.
    // Their registration draws keys through the suite's sequence procedure.
    ambrel::RegistraProcedimentosEmbutidos();
    {
        // The payable-title screen on the demo's partly settled instalment, on its payments tab.
        ambrel::PG_CRED titulo;
        titulo.Form_Load();
        titulo.controle<QLineEdit>("TXT_ANO")->setText("2025");
        titulo.controle<QLineEdit>("TxtDUP")->setText("2500001");
        titulo.controle<QLineEdit>("TxtParc")->setText("2");
        titulo.BuscaPgCred(0);
        titulo.controle<QTabWidget>("SSTab1")->setCurrentIndex(2);
        ok &= salva(titulo, pasta + "/PG_CRED.png");
        titulo.mEstado = 1;
        titulo.close();
    }
    {
        // A new title of the supplier with two withheld taxes, saved: the panel that proposes one
        // payable per tax, over the title's withheld-tax tab.
        ambrel::PG_CRED titulo;
        titulo.Form_Load();
        titulo.show();
        QTest::qWait(200);
        titulo.Acao_momento();
        titulo.controle<QLineEdit>("TxtCd_Forn")->setText("12");
        titulo.TxtCd_Forn_LostFocus();
        titulo.controle<QLineEdit>("Txt_Titulo")->setText("4512");
        titulo.controle<ambrel::CaixaMascara>("MSK_DTEMISSAO")->defineText("05/03/2025");
        titulo.controle<ambrel::CaixaMascara>("MSK_DTVENCTO")->defineText("05/04/2025");
        titulo.controle<QLineEdit>("Txt_Valor")->setText("3.000,00");
        titulo.ValorSaiu("Txt_Valor");
        titulo.controle<QTabWidget>("SSTab2")->setCurrentIndex(1);
        titulo.MostraPainelDupImpostos();
        ok &= salva(titulo, pasta + "/PG_CRED-impostos-retidos.png");
        titulo.mEstado = 1;
        titulo.close();
    }
    {
        // The demo forecast's replication panel with three due dates; the title-import panel on the
        // demo import file, its titles to import and its critique.
        ambrel::PG_CRED titulo;
        titulo.Form_Load();
        titulo.show();
        titulo.controle<QLineEdit>("TXT_ANO")->setText("2025");
        titulo.controle<QLineEdit>("TxtDUP")->setText("992500001");
        titulo.controle<QLineEdit>("TxtParc")->setText("1");
        titulo.BuscaPgCred(0);
        titulo.CMD_DUPL_Click();
        titulo.controle<QLineEdit>("TxtVenc")->setText("30");
        titulo.controle<QLineEdit>("TxtParcela")->setText("3");
        titulo.controle<ambrel::CaixaMascara>("MskDtBase")->defineText("20/03/2025");
        titulo.GeraVencimentosReplicacao();
        ok &= salva(titulo, pasta + "/PG_CRED-replicacao.png");
        titulo.CMD_VLT_DUPL_Click();
        titulo.CmdImportaTitulos_Click();
        titulo.controle<QLineEdit>("TxtImportar")->setText("2.670,40");
        titulo.controle<QLineEdit>("txtArquivo")
            ->setText(QString::fromStdString(
                (ambrel::ScriptsDemo().front().parent_path() / "titulos_importacao.txt").string()));
        titulo.btnPesquisarTitulos_Click();
        ok &= salva(titulo, pasta + "/PG_CRED-importacao.png");
        titulo.controle<QTabWidget>("SSTab3")->setCurrentIndex(1);
        ok &= salva(titulo, pasta + "/PG_CRED-importacao-criticas.png");
        titulo.mEstado = 1;
        titulo.close();
    }
    {
        ambrel::PG_DESP_RAT despesas;
        despesas.Form_Load();
        despesas.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        despesas.controle<QLineEdit>("TxtDUP")->setText("2500011");
        despesas.controle<QLineEdit>("TxtAno")->setText("1");
        despesas.TxtAno_LostFocus();
        despesas.Libera_Frm();
        ok &= salva(despesas, pasta + "/PG_DESP_RAT.png");
    }
    {
        ambrel::PG_CENTRO_CUSTO_RAT centro;
        centro.Form_Load();
        centro.InicializaVariaveis("4,5", 0);
        centro.controle<QTableWidget>("MSHFlexGridRelacaoDespesas")->setCurrentCell(1, 3);
        centro.SelecionaLinha();
        ok &= salva(centro, pasta + "/PG_CENTRO_CUSTO_RAT.png");
    }
    {
        ambrel::PG_DEB baixas;
        baixas.Form_Load();
        baixas.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        baixas.TXT_FILIAL_LostFocus();
        baixas.BuscaDadosDuplicata(2);
        ok &= salva(baixas, pasta + "/PG_DEB.png");
    }
    // The payable-title screen with the digital-account features on (no bank is configured here, so
    // the refresh of title 8's order ends at the token): its payment-order events, the slip panel on a
    // sample answer of the bank, and the picker of the group's two digital accounts.
    {
        ambrel::ExecutaComando("UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND "
                               "CD_CHAVE = 'CONTA_DIGITAL_HABILITADA'");
        ambrel::PG_CRED titulo;
        titulo.Form_Load();
        titulo.show();
        QTest::qWait(200);
        titulo.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        titulo.BuscaPgCred(8);
        auto* abas = titulo.controle<QTabWidget>("SSTab1");
        for (int i = 0; i < abas->count(); ++i)
            if (abas->tabText(i) == QString::fromUtf8("Ocorrências Pgto")) abas->setCurrentIndex(i);
        ok &= salva(titulo, pasta + "/PG_CRED-ocorrencias-pgto.png");
        titulo.controle<QLineEdit>("TXT_CD_BARRAS")
            ->setText("23793381286000782713695000063305975520000370000");
        titulo.mPainelBoletoStone->MostraRespostaBoleto(
            201, R"({"amount":123456,"details":{"status":"payable","recipient_name":"DISTRIBUIDORA FARMA )"
                 R"(BRASIL LTDA","expiration_date":"2025-04-08","payment_limit_date":"2025-05-08",)"
                 R"("discounts":[{"date":"2025-04-01","value":2500}],"discount_value":2500}})");
        ok &= salva(titulo, pasta + "/PG_CRED-boleto.png");
        titulo.mPainelBoletoStone->picFechaPFBoletoStoneBanking_Click();
        titulo.mPainelBoletoStone->lblStoneBanking_Click();
        ok &= salva(titulo, pasta + "/PG_CRED-contas.png");
        titulo.mPainelBoletoStone->picFechaPfContaStone_Click();
        titulo.mEstado = 1;
        titulo.close();
    }
    {
        // The master-data editor on the banks, with the bank-slip quantity the setting shows, and on
        // the fiscal regions with their five columns (sample rows on this scratch database).
        ambrel::ExecutaComando("DELETE FROM PRC_EMP_CONFIG WHERE CD_CHAVE = 'FLAG_IMPRIMIR_NF_BOLETO'");
        ambrel::ExecutaComando("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, "
                               "'FLAG_IMPRIMIR_NF_BOLETO', '1')");
        ambrel::ExecutaComando("DELETE FROM PRC_REGIAO_FISCAL");
        ambrel::ExecutaComando("INSERT INTO PRC_REGIAO_FISCAL VALUES (1, 'CENTRO-OESTE', 3, 0, 1), "
                               "(2, 'SUDESTE', 4, 1, 0), (3, 'SUL', 1, 1, 1)");
        for (const auto& [parametros, arquivo] :
             {std::pair<const char*, const char*>{"Banco,Bancos,o,BC_BANCO,CD_BC,####,DS_BC,,0,1",
                                                  "/GLB_COMUM-BC_BANCO.png"},
              {"Região fiscal,Regiões fiscais,a,PRC_REGIAO_FISCAL,CD_REGIAO_FISCAL,###,DS_REGIAO_FISCAL,,1,1",
               "/GLB_COMUM-PRC_REGIAO_FISCAL.png"}}) {
            ambrel::GLB_COMUM tela;
            tela.setAttribute(Qt::WA_DeleteOnClose, false);
            tela.InicializaVariaveis(parametros);
            tela.Form_Load();
            if (auto* grade = tela.controle<QTableWidget>("MSHFlexGridRegistros");
                grade && grade->rowCount() > 1) {
                tela.controle<QLineEdit>("MSK_CD")->setText(grade->item(1, 0)->text());
                tela.BuscaCodigo();
            }
            ok &= salva(tela, pasta + arquivo);
            ambrel::gFechandoSistema = true;
            tela.close();
            ambrel::gFechandoSistema = false;
        }
    }
    ambrel::DefineUI(nullptr);
    return ok ? 0 : 1;
}
