#include "data/ui_qt.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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
