// Message boxes and the error dialog as Qt windows.
#include "data/ui_qt.h"

#include <QApplication>
#include <QMessageBox>

#include "data/glb_err_sist.h"

namespace ambrel {

int UIQt::mostraCaixa(const CaixaMensagem& c)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(c.titulo));
    // The message as written: never read as markup, its line breaks kept.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(c.texto));
    switch (c.icone) {
    case Icone::Critico:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icone::Exclamacao:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icone::Informacao:
        box.setIcon(QMessageBox::Information);
        break;
    case Icone::Pergunta:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (!c.simNao) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return vbOK;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(c.padraoNao ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? vbYes : vbNo;
}

std::string UIQt::mostraErro(const PedidoErro& pedido)
{
    GLB_ERR_SIST dlg(pedido);
    dlg.exec();
    return dlg.resposta();
}

void UIQt::ponteiroOcupado()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void UIQt::ponteiroNormal()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void UIQt::processaEventos()
{
    QApplication::processEvents();
}

} // namespace ambrel
