#include "data/ui_qt.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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
