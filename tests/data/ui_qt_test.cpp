#include "data/ui_qt.h"

#include "data/trata_erro.h"
#include "platform/erro.h"
#include "support/pasta_temporaria.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QTreeView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

using namespace ambrel;

namespace {

struct CaixaVista {
    QString titulo, texto;
    Qt::TextFormat formato = Qt::AutoText;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButton padrao = QMessageBox::NoButton;
};

// Shows the box through the Qt interface, notes what it shows and presses `botao`.
int mostraEResponde(const CaixaMensagem& c, QMessageBox::StandardButton botao, CaixaVista& vista)
{
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        vista.titulo = box->windowTitle();
        vista.texto = box->text();
        vista.formato = box->textFormat();
        vista.icone = box->icon();
        if (auto* p = box->defaultButton()) vista.padrao = box->standardButton(p);
        box->button(botao)->click();
    });
    UIQt ui;
    return ui.mostraCaixa(c);
}

} // namespace

TEST(UIQt, BoxesShowTheirTextAsWrittenWithIconAndAnswer)
{
    CaixaMensagem c;
    c.titulo = "Advertência 01.02.03.45";
    c.texto = "<b>Linha um</b>\r\nLinha dois";
    c.icone = Icone::Exclamacao;
    CaixaVista v;
    EXPECT_EQ(mostraEResponde(c, QMessageBox::Ok, v), vbOK);
    EXPECT_EQ(v.titulo, QString::fromUtf8("Advertência 01.02.03.45"));
    EXPECT_EQ(v.texto, "<b>Linha um</b>\r\nLinha dois");
    EXPECT_EQ(v.formato, Qt::PlainText);
    EXPECT_EQ(v.icone, QMessageBox::Warning);

    c.icone = Icone::Pergunta;
    c.simNao = true;
    c.padraoNao = true;
    EXPECT_EQ(mostraEResponde(c, QMessageBox::No, v), vbNo);
    EXPECT_EQ(v.icone, QMessageBox::Question);
    EXPECT_EQ(v.padrao, QMessageBox::No);
    c.padraoNao = false;
    EXPECT_EQ(mostraEResponde(c, QMessageBox::Yes, v), vbYes);
    EXPECT_EQ(v.padrao, QMessageBox::Yes);
}

TEST(UIQt, ABoxAskedUnderTheHourglassIsAnsweredWithTheArrow)
{
    UIQt ui;
    ui.ponteiroOcupado();
    Qt::CursorShape durante = Qt::WaitCursor;
    QTimer::singleShot(0, [&] {
        durante = QApplication::overrideCursor()->shape();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    CaixaMensagem c;
    c.texto = "Confirma?";
    c.simNao = true;
    EXPECT_EQ(ui.mostraCaixa(c), vbYes);
    EXPECT_EQ(durante, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.ponteiroNormal();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(UIQt, PopupMenuReturnsTheChosenCommandOrZeroAndInputBoxTheTypedText)
{
    UIQt ui;
    std::vector<ItemMenu> itens{{2, "Primeiro"}, {0, "", true, false, true}, {4, "Quarto", false}};
    QStringList vistos;
    bool quartoHabilitado = true;
    auto escolhe = [&](const QString& texto) {
        QTimer::singleShot(50, [&, texto] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            vistos.clear();
            for (QAction* a : menu->actions()) {
                vistos << (a->isSeparator() ? "-" : a->text());
                if (a->text() == "Quarto") quartoHabilitado = a->isEnabled();
                if (a->text() == texto) menu->setActiveAction(a);
            }
            if (menu->activeAction())
                QTest::keyClick(menu, Qt::Key_Return);
            else
                menu->close();
        });
    };
    escolhe("Primeiro");
    EXPECT_EQ(ui.mostraMenu(itens), 2);
    EXPECT_EQ(vistos, (QStringList{"Primeiro", "-", "Quarto"}));
    EXPECT_FALSE(quartoHabilitado);
    escolhe("nenhum");
    EXPECT_EQ(ui.mostraMenu(itens), 0);

    auto responde = [](const QString& texto, bool aceita) {
        QTimer::singleShot(0, [texto, aceita] {
            auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->textValue(), "padrão");
            dlg->setTextValue(texto);
            aceita ? dlg->accept() : dlg->reject();
        });
    };
    responde("meu cenário", true);
    EXPECT_EQ(ui.mostraEntrada("Nome:", "Cenário", "padrão"), "meu cenário");
    responde("outro", false);
    EXPECT_EQ(ui.mostraEntrada("Nome:", "Cenário", "padrão"), "");
}

// "A&bortar" of the error dialog, answered inside a modal screen before the main loop runs (the
// parameters screen's "Gravar" at the first start): the event's delivery keeps the end, the screen's
// loop returns, and the code after the screen raises the end again instead of going on to a window.
TEST(UIQt, AbortInsideAModalScreenBeforeTheMainLoopEndsTheProgram)
{
    UIQt ui;
    InterfaceUsuario* antes = DefineUI(&ui);
    QDialog tela;
    auto* gravar = new QPushButton("Gravar", &tela);
    bool respondeu = false;
    // answers "A&bortar" once the error dialog shows
    std::function<void()> responde = [&] {
        QWidget* dialogo = QApplication::activeModalWidget();
        if (!dialogo || dialogo->objectName() != "GLB_ERR_SIST") {
            QTimer::singleShot(20, responde);
            return;
        }
        respondeu = true;
        dialogo->findChild<QPushButton*>("btnAbortar")->click();
    };
    QObject::connect(gravar, &QPushButton::clicked, [&] {
        QTimer::singleShot(0, responde);
        bool conexao = false;
        TrataErro(ErroSistema(9999, "no such table: PRC_EMP"), true, true, false, conexao, true, "PRC_PARA_BD");
        ADD_FAILURE() << "Abortar returned to the screen";
    });
    QTimer::singleShot(0, [&] {
        const bool entregue = EntregaEventoProtegido([&] {
            gravar->click(); // as the button's mouse release delivers it
            return true;
        });
        EXPECT_FALSE(entregue);
    });
    tela.setModal(true);
    bool seguiu = false;
    try {
        tela.exec(); // returns: the end hid the screen
        VerificaEncerramento();
        seguiu = true;
    } catch (const ProgramaEncerrado& fim) {
        EXPECT_EQ(fim.codigo, 1);
    }
    EXPECT_TRUE(respondeu);
    EXPECT_FALSE(seguiu);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_THROW(VerificaEncerramento(), ProgramaEncerrado) << "kept until main() returns";
    EsqueceEncerramento();
    EXPECT_NO_THROW(VerificaEncerramento());
    DefineUI(antes);
}

// The file dialogs' list in Portuguese, whatever the machine's locale: folders are "Pasta", files
// "Arquivo" and their extension, sizes in kB with a decimal comma, dates day first.
TEST(UIQt, TheFileDialogsListIsInPortuguese)
{
    teste::PastaTemporaria pasta;
    std::filesystem::create_directories(pasta / "notas");
    teste::gravaBytes(pasta / "relatorio.txt", std::string(35000, 'x'));
    QFileDialog dialogo(nullptr, "Abrir", QString::fromStdString(pasta.caminho().string()));
    PreparaDialogoArquivo(dialogo);
    dialogo.setViewMode(QFileDialog::Detail);
    dialogo.show();
    auto* lista = dialogo.findChild<QTreeView*>("treeView");
    ASSERT_NE(lista, nullptr);
    const QAbstractItemModel* m = lista->model();
    auto linha = [&](const QString& nome) {
        for (int r = 0; r < m->rowCount(lista->rootIndex()); ++r)
            if (m->index(r, 0, lista->rootIndex()).data().toString() == nome) return r;
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return linha("notas") >= 0 && linha("relatorio.txt") >= 0; }, 5000));
    auto celula = [&](const QString& nome, int coluna) {
        return m->index(linha(nome), coluna, lista->rootIndex()).data().toString().toStdString();
    };
    EXPECT_EQ(celula("notas", 2), "Pasta");
    EXPECT_EQ(celula("notas", 1), "");
    EXPECT_EQ(celula("relatorio.txt", 2), "Arquivo TXT");
    EXPECT_EQ(celula("relatorio.txt", 1), "34,18 kB");
    const std::regex data(R"(\d\d/\d\d/\d{4} \d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(celula("relatorio.txt", 3), data)) << celula("relatorio.txt", 3);
    EXPECT_TRUE(std::regex_match(celula("notas", 3), data)) << celula("notas", 3);
    dialogo.reject();
}

// A save dialog offering a bare name opens in the user's documents folder, never in the folder the
// program was started from.
TEST(UIQt, ASaveDialogOpensInTheUsersDocuments)
{
    QString pasta;
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        pasta = dialogo->directory().absolutePath();
        dialogo->reject();
    });
    UIQt ui;
    DialogoArquivo d;
    d.titulo = "Salvar consulta para arquivo";
    d.filtro = "Arquivos de Consulta Salvos|*.itg";
    d.nomeArquivo = "Consulta de vendas";
    EXPECT_EQ(ui.mostraDialogoArquivo(d), "");
    EXPECT_EQ(pasta, QDir(PastaDocumentosUsuario()).absolutePath());
    EXPECT_TRUE(QFileInfo(pasta).isDir());
}
