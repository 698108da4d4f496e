/*
 * Drives the parameters screen through its named widgets, checks what lands in the INI file, and
 * reads it back through a second screen or the global connection. The screen tests set up a
 * temporary root or database and a scripted UI before building the screen, because the constructor
 * already loads the stored values. Valida checks the required fields and, once they pass, also
 * writes the file, so several tests call it directly instead of clicking the save button. Two
 * tests need no screen: one runs GravaParametrosIni from two threads, the other feeds
 * LeMemoriaSistema a handwritten file.
 */
#include "data/prc_para_bd.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "data/codifica.h"
#include "data/compacta_banco.h"
#include "data/usuario_master.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

// Looks a widget up by type and object name. It uses EXPECT because ASSERT needs a void function,
// so a wrong name is logged and null still goes back to the caller.
template <typename T> T* filho(const PRC_PARA_BD& tela, const char* nome)
{
    T* w = tela.findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

QLineEdit* caixa(const PRC_PARA_BD& t, const char* n)
{
    return filho<QLineEdit>(t, n);
}
QComboBox* combo(const PRC_PARA_BD& t, const char* n)
{
    return filho<QComboBox>(t, n);
}
QLabel* rotulo(const PRC_PARA_BD& t, const char* n)
{
    return filho<QLabel>(t, n);
}

// Fills the four required fields.
void preencheObrigatorios(PRC_PARA_BD& t, const std::string& arquivo)
{
    combo(t, "Cbo_BD")->setEditText("SQLITE");
    caixa(t, "Txt_Servidor")->setText("local");
    combo(t, "Cbo_Fomat_Data")->setEditText("dd/mm/yyyy");
    caixa(t, "Txt_Local_BD")->setText(QString::fromStdString(arquivo));
}

// Reads the file again on each call, so an assertion sees what was saved rather than what a widget
// holds.
std::string ini(const char* secao, const char* chave)
{
    return LeIni(secao, chave, PRC_PARA_BD::ArquivoIni());
}

} // namespace

TEST(PRC_PARA_BD, ControlsCaptionsAndLimits)
{
    // Locals are destroyed in reverse order, so declaring the root first keeps it in place until
    // the screen is gone.
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    PRC_PARA_BD t;
    EXPECT_EQ(t.windowTitle(), QString::fromUtf8("Configuração de parâmetros do sistema"));
    auto* tab = filho<QTabWidget>(t, "SSTab1");
    ASSERT_EQ(tab->count(), 5);
    const char* abas[] = {"Conexão", "Impressoras", "&Sistema Operacional", "Banco de Dados",
                          "Outros parametros"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tab->tabText(i), QString::fromUtf8(abas[i]));
    // The fifth tab still counts in the total of 5 above; it is hidden, not removed, so the
    // indexes of the other tabs do not depend on it.
    EXPECT_FALSE(tab->isTabVisible(4));
    EXPECT_EQ(tab->currentIndex(), 0);
    EXPECT_EQ(filho<QPushButton>(t, "Cmd_Grv")->text(), "&Gravar");
    EXPECT_EQ(filho<QPushButton>(t, "CMD_REPA_BD")->text(), "&Reparar Banco");
    EXPECT_EQ(filho<QPushButton>(t, "BTProc")->text(), "&Procurar");
    EXPECT_FALSE(filho<QPushButton>(t, "CMD_REPA_BD")->isEnabled());
    // The dialog is not shown here, so isVisible would be false for its children whatever their
    // state. isHidden tells whether the widget itself was hidden.
    EXPECT_TRUE(rotulo(t, "LBLInf")->isHidden());
    // These limits apply to typing. Longer values already stored must still survive a save, which
    // StoredValuesLongerThanTheTypingLimitsAreKeptWhole checks.
    const std::pair<const char*, int> limites[] = {{"Txt_Servidor", 30},
                                                   {"Txt_Local_BD", 160},
                                                   {"Txt_User", 20},
                                                   {"Txt_Senha", 20},
                                                   {"Txt_End_Serv", 160}};
    for (const auto& [nome, limite] : limites)
        EXPECT_EQ(caixa(t, nome)->maxLength(), limite) << nome;
    EXPECT_EQ(caixa(t, "Txt_Senha")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(combo(t, "Cbo_BD")->count(), 6);
    EXPECT_EQ(combo(t, "CboBancoPdv")->count(), 6);
    EXPECT_EQ(combo(t, "CBO_TP_CON")->currentText(), "OLEDB");
    EXPECT_EQ(combo(t, "CboPesqBaseLocal")->currentText(), QString::fromUtf8("0 - NÃO"));
    EXPECT_FALSE(combo(t, "CboPesqBaseLocal")->isEditable());
    // Collected in list order, so the comparison fixes the order as well as the content. COM2 is
    // not among the items, and the cheque port test uses it as a typed value.
    QStringList portas;
    for (int i = 0; i < combo(t, "CboImp_Chq")->count(); ++i)
        portas << combo(t, "CboImp_Chq")->itemText(i);
    EXPECT_EQ(portas,
              QStringList({"COM1", "COM3", "COM4", QString::fromUtf8("Enviar para Impressões diversas")}));
    // No INI file: no type, so the click step leaves the browse button and its caption as they were.
    EXPECT_FALSE(filho<QPushButton>(t, "BTProc")->isHidden());
    EXPECT_EQ(rotulo(t, "Label3")->text(), "Nome Banco de Dados");
}

TEST(PRC_PARA_BD, FirstSaveWritesAnIniTheConnectionOpens)
{
    teste::BancoTeste banco("", false);
    // Without the INI this counts as a first save: the label speaks of creation and the dialog
    // stays open. The next test keeps the file and gets the other outcome.
    fs::remove(banco.ini());
    teste::UIRoteirizada ui;
    {
        // The inner scope destroys this screen before the checks below, so nothing they see can
        // come from its widgets.
        PRC_PARA_BD t;
        preencheObrigatorios(t, banco.arquivo().string());
        caixa(t, "Txt_User")->setText("usuario");
        caixa(t, "Txt_Senha")->setText("segredo");
        combo(t, "CBO_TP_CON")->setCurrentIndex(0);
        filho<QPushButton>(t, "Cmd_Grv")->click();
        EXPECT_TRUE(ui.caixas.empty());
        EXPECT_FALSE(rotulo(t, "LBLInf")->isHidden());
        EXPECT_EQ(rotulo(t, "LBLInf")->text(),
                  QString::fromUtf8("Criação do Arquivo Arquivo INI Realizada com Sucesso"));
        // 0 is the result of a dialog that has not been accepted, so a first save must not end in
        // Accepted.
        EXPECT_EQ(t.result(), 0); // the screen stays open
    }
    // Security set to 1 goes with encoded credentials. Where the key is missing, stored values are
    // taken as plain text, as later tests show.
    EXPECT_EQ(ini("Banco de Dados", "Security"), "1");
    EXPECT_EQ(ini("Banco de Dados", "Nome"), "SQLITE");
    EXPECT_EQ(ini("Banco de Dados", "Conexao"), "0");
    EXPECT_EQ(ini("Banco de Dados", "Formato Data"), "dd/mm/yyyy");
    const std::pair<const char*, std::string> credenciais[] = {{"Servidor", "local"},
                                                               {"Arquivo Dados", banco.arquivo().string()},
                                                               {"User Name", "usuario"},
                                                               {"Password", "segredo"}};
    // The second expectation is needed because the first would also pass if CodificaTexto returned
    // its input unchanged and the password lay readable in the file.
    for (const auto& [chave, plano] : credenciais) {
        EXPECT_EQ(ini("Banco de Dados", chave), CodificaTexto(plano)) << chave;
        EXPECT_NE(ini("Banco de Dados", chave), plano) << chave;
    }
    // A finished save must leave no staging file beside the INI.
    EXPECT_FALSE(fs::exists(PRC_PARA_BD::ArquivoIni().string() + ".novo"));

    // The connection is global and may carry state from another test, so it is reset before
    // opening. The profile values are then compared with the plain text typed above, which shows
    // that the encoded keys are decoded on the way in.
    ReiniciaConexaoGlobal();
    ASSERT_TRUE(AbreConexao(gConexao));
    EXPECT_TRUE(gConexao.aberta());
    EXPECT_EQ(gPerfil.gBancoDados, banco.arquivo().string());
    EXPECT_EQ(gPerfil.gUsuarioBD, "usuario");
    EXPECT_EQ(gPerfil.gSenhaBD, "segredo");

    // A new screen filled from the saved file closes the round trip: typed, encoded, stored,
    // decoded, shown.
    PRC_PARA_BD relida;
    EXPECT_EQ(combo(relida, "Cbo_BD")->currentText(), "SQLITE");
    EXPECT_EQ(caixa(relida, "Txt_Servidor")->text(), "local");
    EXPECT_EQ(caixa(relida, "Txt_Local_BD")->text(), QString::fromStdString(banco.arquivo().string()));
    EXPECT_EQ(caixa(relida, "Txt_User")->text(), "usuario");
    EXPECT_EQ(caixa(relida, "Txt_Senha")->text(), "segredo");
    EXPECT_EQ(combo(relida, "Cbo_Fomat_Data")->currentText(), "dd/mm/yyyy");
    EXPECT_FALSE(filho<QPushButton>(relida, "BTProc")->isHidden());
    EXPECT_EQ(rotulo(relida, "Label3")->text(), "Nome Banco de Dados");
    EXPECT_TRUE(filho<QPushButton>(relida, "CMD_REPA_BD")->isEnabled());
    EXPECT_TRUE(
        rotulo(relida, "lblDataCriacaoBanco")->text().startsWith(QString::fromUtf8("Ultima Atualização ")));
    // The prefix alone has 19 characters, so a size above 20 means at least two more follow it.
    // The ACCESS2000 case further down expects the bare prefix.
    EXPECT_GT(rotulo(relida, "lblDataCriacaoBanco")->text().size(), 20);
}

TEST(PRC_PARA_BD, SaveOverExistingFileReconnectsClosesAndSeedsTheMasterUser)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    // Must be stored before the click. Without this key the save reports kMsgSemSenhaMaster and
    // creates no user, as the next test shows.
    GravaIni("Instalacao", "SenhaMaster", "INICIO", RetornaDiretorioWindows() + "/AMBREL.INI");
    PRC_PARA_BD t;
    EXPECT_EQ(caixa(t, "Txt_Local_BD")->text(), QString::fromStdString(banco.arquivo().string()));
    // The date format is one of the four required fields and the only one set here; the rest come
    // from the INI that the screen loaded.
    combo(t, "Cbo_Fomat_Data")->setEditText("dd/mm/yyyy");
    filho<QPushButton>(t, "Cmd_Grv")->click();
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(rotulo(t, "LBLInf")->text(),
              QString::fromUtf8("Alteração do Arquivo Arquivo INI Realizada com Sucesso."));
    // Saving over an existing file accepts the dialog, unlike the first save, which leaves the
    // result at 0.
    EXPECT_EQ(t.result(), QDialog::Accepted);
    ASSERT_TRUE(gConexao.aberta());
    EXPECT_EQ(gConexao.consulta("SELECT COUNT(*) AS N FROM GLB_USU WHERE CD_USU = 1")["N"].inteiro(), 1);
    EXPECT_EQ(ini("Banco de Dados", "Security"), "1");
}

TEST(PRC_PARA_BD, SaveWithoutTheInstallationPasswordSaysSoAndSeedsNothing)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    PRC_PARA_BD t;
    combo(t, "Cbo_Fomat_Data")->setEditText("dd/mm/yyyy");
    filho<QPushButton>(t, "Cmd_Grv")->click();
    // The whole list is compared, so this must be the only message. It does not stop the save: the
    // dialog is still accepted and the connection is open.
    EXPECT_EQ(ui.textos(), std::vector<std::string>({kMsgSemSenhaMaster}));
    EXPECT_EQ(t.result(), QDialog::Accepted);
    ASSERT_TRUE(gConexao.aberta());
    // Counts the whole table without a filter, so a user seeded under another code would fail here
    // too.
    EXPECT_EQ(gConexao.consulta("SELECT COUNT(*) AS N FROM GLB_USU")["N"].inteiro(), 0);
}

TEST(PRC_PARA_BD, ValidaStopsAtTheFirstMissingFieldAndWritesNothing)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    PRC_PARA_BD t;
    // Each step fills one more field in the order Valida checks them. One call before the steps
    // and one after each give four failures, each with a different first missing field, so the
    // message list below also fixes the order of the checks.
    const std::function<void()> passos[] = {
        [&] { combo(t, "Cbo_BD")->setEditText("SQL SERVER"); },
        [&] { caixa(t, "Txt_Servidor")->setText("srv"); },
        [&] { combo(t, "Cbo_Fomat_Data")->setEditText("dd/mm/yyyy"); },
    };
    EXPECT_FALSE(t.Valida());
    for (const auto& p : passos) {
        p();
        EXPECT_FALSE(t.Valida());
    }
    EXPECT_EQ(ui.textos(),
              std::vector<std::string>({"Escolha um Banco de Dados.", "Informe o Nome do Servicor.",
                                        "Escolha o Formato da Data.", "Informe o Local do Banco de Dados."}));
    EXPECT_FALSE(fs::exists(PRC_PARA_BD::ArquivoIni()));

    // With only the user name and password empty the file is written, with them empty.
    caixa(t, "Txt_Local_BD")->setText("BANCO");
    // Success writes the INI as a side effect, with no button click, so a caller must not use
    // Valida as a harmless test of the fields.
    EXPECT_TRUE(t.Valida());
    EXPECT_EQ(ini("Banco de Dados", "User Name"), "");
    EXPECT_EQ(ini("Banco de Dados", "Password"), "");
    EXPECT_EQ(ini("Banco de Dados", "Security"), "1");
}

TEST(PRC_PARA_BD, ChequePortNinetyNineAndTypedPorts)
{
    // Pairs the text shown with the text stored. Only the first differs: the last list entry is
    // saved as 99 and must turn back into its caption on reading. COM2 is missing from the list,
    // so it proves that free text is kept.
    const std::pair<QString, std::string> casos[] = {
        {QString::fromUtf8("Enviar para Impressões diversas"), "99"},
        {"COM2", "COM2"},
        {"COM3", "COM3"},
    };
    for (const auto& [mostrado, gravado] : casos) {
        SCOPED_TRACE(gravado);
        // A new root for each case keeps the INI of one case from feeding the next.
        teste::RaizTemporaria raiz;
        teste::UIRoteirizada ui;
        {
            PRC_PARA_BD t;
            preencheObrigatorios(t, "banco.db");
            combo(t, "CboImp_Chq")->setEditText(mostrado);
            combo(t, "CboImp_NF")->setEditText("Epson Nota");
            ASSERT_TRUE(t.Valida());
        }
        EXPECT_EQ(ini("Outros Parametros", "Porta Impressora Cheque"), gravado);
        EXPECT_EQ(ini("Impressoras", "Nota Fiscal"), "Epson Nota");
        PRC_PARA_BD relida;
        EXPECT_EQ(combo(relida, "CboImp_Chq")->currentText(), mostrado);
        EXPECT_EQ(combo(relida, "CboImp_NF")->currentText(), "Epson Nota");
    }
}

// Two stations saving the screen at the same moment: each save stages in a temporary of its own under
// the INI's lock, so the file ends with one whole profile, the keys the screen does not write stay,
// and nothing is left beside it but the lock file.
TEST(PRC_PARA_BD, TwoSavesAtOnceKeepTheProfile)
{
    teste::RaizTemporaria raiz;
    // Worked out once before the threads start; both then write to this same path.
    const fs::path arquivo = PRC_PARA_BD::ArquivoIni();
    // Neither this key nor Ambiente is set by the profiles below, so both must come through all
    // the saves untouched.
    GravaIni("Outros Parametros", "Gerar Log Consulta", "1", arquivo);
    GravaIni("Banco de Dados", "Ambiente", "LOJA", arquivo);
    // The server name goes into three fields: srv1 also gives AMBREL_srv1 and a printer name
    // ending in srv1. A file mixing keys of both writers would therefore not match.
    const auto parametros = [](const std::string& servidor) {
        ParametrosIni p;
        p.tipo = "SQL SERVER";
        p.servidor = servidor;
        p.formatoData = "dd/mm/yyyy";
        p.arquivoDados = "AMBREL_" + servidor;
        p.usuario = "sa";
        p.senha = "segredo";
        p.indiceConexao = 0;
        p.impressoras[0] = "Epson " + servidor;
        p.portaCheque = "COM1";
        return p;
    };
    // An exception leaving a thread function would end the whole test program, so it is caught
    // here and its text handed to the main thread.
    const auto salva = [&](const std::string& servidor, std::string* erro) {
        try {
            // Forty saves in each thread, 80 in total, make it likely that some of them overlap.
            for (int i = 0; i < 40; ++i)
                GravaParametrosIni(parametros(servidor), arquivo);
        } catch (const std::exception& e) {
            *erro = e.what();
        }
    };
    std::string erro1, erro2;
    // Each thread writes only to its own error string, and the strings are read after both joins,
    // so they need no lock.
    std::thread a(salva, "srv1", &erro1), b(salva, "srv2", &erro2);
    a.join();
    b.join();
    EXPECT_EQ(erro1, "");
    EXPECT_EQ(erro2, "");
    // Either thread may finish last, so both names are accepted. The one found decides what the
    // remaining fields must hold.
    const std::string servidor = DecodificaTexto(ini("Banco de Dados", "Servidor"));
    ASSERT_TRUE(servidor == "srv1" || servidor == "srv2") << servidor;
    EXPECT_EQ(ini("Banco de Dados", "Nome"), "SQL SERVER");
    EXPECT_EQ(DecodificaTexto(ini("Banco de Dados", "Arquivo Dados")), "AMBREL_" + servidor);
    EXPECT_EQ(DecodificaTexto(ini("Banco de Dados", "Password")), "segredo");
    EXPECT_EQ(ini("Banco de Dados", "Security"), "1");
    EXPECT_EQ(ini("Impressoras", "Nota Fiscal"), "Epson " + servidor);
    EXPECT_EQ(ini("Outros Parametros", "Porta Impressora Cheque"), "COM1");
    EXPECT_EQ(ini("Outros Parametros", "Gerar Log Consulta"), "1");
    EXPECT_EQ(ini("Banco de Dados", "Ambiente"), "LOJA");
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(arquivo.parent_path()))
        nomes.insert(e.path().filename().string());
    // Exact equality of the names catches a leftover temporary whatever it is called.
    EXPECT_EQ(nomes, (std::set<std::string>{"VEMO2.INI", "VEMO2.INI.lock"}));
}

TEST(PRC_PARA_BD, InformationPanelAndBrowseButtonByType)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    const std::string windows = RetornaDiretorioWindows();
    // The two files hold different servers on purpose: the information panel must show the one
    // from LOMAR.INI, while the edit box shows the one from VEMO2.INI.
    GravaIni("Banco de Dados", "Servidor", "SRV-LOMAR", windows + "/LOMAR.INI");
    GravaIni("Banco de Dados", "Servidor", "meu", windows + "/VEMO2.INI");

    GravaIni("Banco de Dados", "Nome", "SQL SERVER", windows + "/VEMO2.INI");
    {
        PRC_PARA_BD t;
        EXPECT_EQ(rotulo(t, "lblConectadoBanco")->text(), "SRV-LOMAR");
        EXPECT_EQ(rotulo(t, "lblNomeServidor")->text(), "SRV-LOMAR");
        EXPECT_EQ(rotulo(t, "lblVersaoBanco")->text(), "SQL SERVER");
        EXPECT_TRUE(filho<QPushButton>(t, "BTProc")->isHidden());
        EXPECT_EQ(rotulo(t, "Label3")->text(), "Nome DSN do Banco");
        EXPECT_FALSE(filho<QPushButton>(t, "CMD_REPA_BD")->isEnabled());
        EXPECT_EQ(caixa(t, "Txt_Servidor")->text(), "meu"); // Security missing: shown as stored
    }
    // The type is changed between blocks and a new screen built each time, since the stored type
    // is picked up on construction.
    GravaIni("Banco de Dados", "Nome", "POSTGRESQL", windows + "/VEMO2.INI");
    {
        PRC_PARA_BD t;
        for (const char* n :
             {"lblConectadoBanco", "lblNomeServidor", "lblVersaoBanco", "lblDataCriacaoBanco", "lblSysdate"})
            EXPECT_TRUE(rotulo(t, n)->text().isEmpty()) << n;
    }
    // A stored type outside the list is shown as stored; the panel still treats it as Access.
    GravaIni("Banco de Dados", "Nome", "ACCESS2000", windows + "/VEMO2.INI");
    {
        PRC_PARA_BD t;
        EXPECT_EQ(combo(t, "Cbo_BD")->currentText(), "ACCESS2000");
        EXPECT_TRUE(filho<QPushButton>(t, "BTProc")->isHidden());
        EXPECT_EQ(rotulo(t, "Label3")->text(), "Nome DSN do Banco");
        EXPECT_EQ(rotulo(t, "lblSysdate")->text(),
                  QString::fromUtf8("ACCESS2000 não possui data de servidor"));
        EXPECT_EQ(rotulo(t, "lblDataCriacaoBanco")->text(), QString::fromUtf8("Ultima Atualização "));
        EXPECT_FALSE(filho<QPushButton>(t, "CMD_REPA_BD")->isEnabled());
        // Choosing the file type from the list shows the browse button.
        auto* cbo = combo(t, "Cbo_BD");
        cbo->setCurrentIndex(cbo->findText("SQLITE"));
        // Changing the index from code does not emit the activated signal, which Qt keeps for a
        // choice made by the user, so the click step is called by hand.
        t.Cbo_BD_Click();
        EXPECT_FALSE(filho<QPushButton>(t, "BTProc")->isHidden());
        EXPECT_EQ(rotulo(t, "Label3")->text(), "Nome Banco de Dados");
    }
}

TEST(PRC_PARA_BD, StoredValuesLongerThanTheTypingLimitsAreKeptWhole)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    const std::string arquivo = RetornaDiretorioWindows() + "/VEMO2.INI";
    // Each value exceeds its box: 40 against 30, 25 against 20, 24 against 20, 200 and 170 against
    // 160. QLineEdit cuts text to its maximum length, so a fixed limit would shorten the stored
    // value on the next save.
    const std::string servidor(40, 'S'), usuario(25, 'u'), senha(24, 'p'), local(200, 'l'),
        endereco(170, 'e');
    GravaIni("Banco de Dados", "Nome", "SQL SERVER", arquivo);
    GravaIni("Banco de Dados", "Servidor", servidor, arquivo);
    GravaIni("Banco de Dados", "Arquivo Dados", local, arquivo);
    GravaIni("Banco de Dados", "User Name", usuario, arquivo);
    GravaIni("Banco de Dados", "Password", senha, arquivo);
    GravaIni("Banco de Dados", "Formato Data", "dd/mm/yyyy", arquivo);
    GravaIni("Atualizacao", "Endereco", endereco, arquivo);
    {
        PRC_PARA_BD t;
        EXPECT_EQ(caixa(t, "Txt_Servidor")->text().toStdString(), servidor);
        EXPECT_EQ(caixa(t, "Txt_User")->text().toStdString(), usuario);
        ASSERT_TRUE(t.Valida());
    }
    const std::pair<const char*, std::string> credenciais[] = {
        {"Servidor", servidor}, {"Arquivo Dados", local}, {"User Name", usuario}, {"Password", senha}};
    // The values were stored plain, with no Security key, and the save encodes them, so they are
    // decoded before comparing. The address below is stored plain and compared as it is.
    for (const auto& [chave, plano] : credenciais)
        EXPECT_EQ(DecodificaTexto(ini("Banco de Dados", chave)), plano) << chave;
    EXPECT_EQ(ini("Atualizacao", "Endereco"), endereco);
}

TEST(PRC_PARA_BD, SeveralProfilesAreShownButNotMerged)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    const std::string arquivo = RetornaDiretorioWindows() + "/VEMO2.INI";
    GravaIni("Banco de Dados", "Nome", "SQLITE", arquivo);
    // The sign × separates profiles within one key. Each part is encoded on its own, so the screen
    // has to split, decode and join again to show a×b.
    GravaIni("Banco de Dados", "Servidor", CodificaTexto("a") + "×" + CodificaTexto("b"), arquivo);
    GravaIni("Banco de Dados", "Arquivo Dados", CodificaTexto("x.db") + "×" + CodificaTexto("y.db"), arquivo);
    GravaIni("Banco de Dados", "Security", "1×1", arquivo);
    GravaIni("Banco de Dados", "Formato Data", "dd/mm/yyyy", arquivo);
    // Taken before the screen is built, so the comparison at the end covers opening it as well as
    // the refused save. Raw bytes also reveal a rewrite that leaves the values equal but changes
    // the layout.
    const std::string antes = teste::leBytes(arquivo);
    PRC_PARA_BD t;
    EXPECT_EQ(caixa(t, "Txt_Servidor")->text(), QString::fromUtf8("a×b"));
    EXPECT_EQ(caixa(t, "Txt_Local_BD")->text(), QString::fromUtf8("x.db×y.db"));
    EXPECT_FALSE(t.Valida());
    EXPECT_EQ(ui.textos(), std::vector<std::string>({kMsgVariosPerfisTela}));
    EXPECT_EQ(teste::leBytes(arquivo), antes);
}

TEST(PRC_PARA_BD, RepairCompactsTheEmbeddedDatabaseAndReconnects)
{
    // The row inserted here is the witness: it must still be readable through the reopened
    // connection after the repair.
    teste::BancoTeste banco("INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (7, 'ANA')");
    teste::UIRoteirizada ui;
    PRC_PARA_BD t;
    auto* reparar = filho<QPushButton>(t, "CMD_REPA_BD");
    // click() does nothing on a disabled button, so stopping here gives a clearer failure than a
    // wrong label later.
    ASSERT_TRUE(reparar->isEnabled());
    reparar->click();
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(rotulo(t, "LBLInf")->text(), QString::fromUtf8("Verificação efetuada com sucesso"));
    ASSERT_TRUE(gConexao.aberta());
    EXPECT_EQ(gConexao.consulta("SELECT NM_USU FROM GLB_USU WHERE CD_USU = 7")["NM_USU"].texto(), "ANA");
}

TEST(PRC_PARA_BD, EnterMovesTheFocusLikeTab)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    PRC_PARA_BD t;
    t.show();
    // A widget has keyboard focus only inside the active window, and activation may need the event
    // loop, hence the wait below.
    QApplication::setActiveWindow(&t);
    auto* servidor = caixa(t, "Txt_Servidor");
    servidor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor->hasFocus(); }));
    // In a QDialog, Return normally presses the default button. Here it must only move the focus,
    // so the result has to stay 0.
    QTest::keyClick(servidor, Qt::Key_Return);
    EXPECT_FALSE(servidor->hasFocus());
    EXPECT_EQ(t.result(), 0);
    t.Form_Activate();
    EXPECT_EQ(rotulo(t, "lblWindows")->text(), QString::fromStdString(" " + RetornaDiretorioWindows()));
    EXPECT_FALSE(rotulo(t, "lblTemp")->text().endsWith('/'));
    EXPECT_TRUE(rotulo(t, "lblMemFisica")->text().endsWith('K'));
    t.reject();
}

TEST(LeMemoriaSistema, ReadsKilobytesAndSizesTheBars)
{
    teste::PastaTemporaria pasta;
    const fs::path f = pasta.caminho() / "meminfo";
    // MemFree is far from MemAvailable, so the available figure of 2000000 can only come from the
    // latter.
    teste::gravaBytes(f, "MemTotal:        8000000 kB\nMemFree:  100 kB\nMemAvailable:    2000000 kB\n"
                         "SwapTotal:       2000000 kB\nSwapFree:        1000000 kB\n");
    auto m = LeMemoriaSistema(f);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->fisicaTotal, 8000000);
    EXPECT_EQ(m->fisicaDisponivel, 2000000);
    // Virtual memory is physical plus swap: 8000000 + 2000000 in total and 2000000 + 1000000
    // available.
    EXPECT_EQ(m->virtualTotal, 10000000);
    EXPECT_EQ(m->virtualDisponivel, 3000000);
    // The bars follow the available share, rounded down: a quarter of 2655 gives 663, and three
    // tenths give 796.
    EXPECT_EQ(LarguraBarraFisica(*m), 2655 / 4);
    EXPECT_EQ(LarguraBarraVirtual(*m), 3000 * 2655 / 10000);
    // A total of zero must give width 0 instead of a division by zero.
    EXPECT_EQ(LarguraBarraFisica(MemoriaSistema{}), 0);
    EXPECT_FALSE(LeMemoriaSistema(pasta.caminho() / "falta").has_value());
}
