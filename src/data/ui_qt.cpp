// Message boxes and the error dialog as Qt windows.
#include "data/ui_qt.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

#include "data/glb_err_sist.h"
#include "data/periodo_relatorio.h"

#include <iostream>

namespace ambrel {

namespace {

// The file list's size, type and date columns in Portuguese.
class ColunasEmPortugues : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the displayed text of columns 1 to 3 is rewritten. The name column and the other roles,
    // such as icons and alignment, pass through from the source model unchanged.
    QVariant data(const QModelIndex& indice, int papel) const override
    {
        // QFileDialog sets its own file system model as the proxy's source; with another source,
        // or none yet, the cast gives null and the plain proxy answers.
        auto* arquivos = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!arquivos || papel != Qt::DisplayRole || indice.column() < 1 || indice.column() > 3)
            return QIdentityProxyModel::data(indice, papel);
        // fileInfo() understands only the source model's indexes, so the proxy's index is mapped
        // back first.
        const QModelIndex origem = mapToSource(indice);
        const QFileInfo info = arquivos->fileInfo(origem);
        const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        switch (indice.column()) {
        case 1:
            // The traditional format divides by 1024 but labels the unit kB: 35000 bytes / 1024 =
            // 34.179..., shown as "34,18 kB". Folders get a blank size.
            return info.isDir() ? QString()
                                : brasil.formattedDataSize(info.size(), 2, QLocale::DataSizeTraditionalFormat);
        case 2:
            if (info.isDir()) return QStringLiteral("Pasta");
            // suffix() is the part after the last dot, so "dados.tar.gz" is listed as "Arquivo
            // GZ".
            return info.suffix().isEmpty() ? QStringLiteral("Arquivo")
                                           : QStringLiteral("Arquivo ") + info.suffix().toUpper();
        // Only column 3, the modification date, gets here, because the test at the top has let
        // through nothing but 1 to 3.
        default: {
            const QDateTime quando = info.lastModified();
            return quando.isValid() ? brasil.toString(quando, QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
        }
        }
    }
};

} // namespace

QString PastaDocumentosUsuario()
{
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation() may name a folder that was never created, hence the check on disk before
    // it is used.
    return !documentos.isEmpty() && QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

void PreparaDialogoArquivo(QFileDialog& dialogo)
{
    // Must come before setProxyModel(): a native dialog ignores proxy models, so the Portuguese
    // columns would be lost.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent and deletes it.
    dialogo.setProxyModel(new ColunasEmPortugues(&dialogo));
}

QString EscolheArquivoParaAbrir(QWidget* pai, const QString& pasta, const QString& filtros)
{
    QFileDialog dialogo(pai, QString(), pasta, filtros);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    PreparaDialogoArquivo(dialogo);
    const bool escolheu = dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty();
    // If a handler inside exec() asked for the program's end, the dialog was merely hidden to make
    // exec() return. The kept end is raised here, before that return can pass for a cancel.
    VerificaEncerramento();
    return escolheu ? dialogo.selectedFiles().front() : QString();
}

bool EntregaEventoProtegido(const std::function<bool()>& entrega)
{
    try {
        return entrega();
    } catch (const ProgramaEncerrado& fim) {
        // Kept before any window is hidden, so that the check after each returning exec() already
        // finds it.
        GuardaEncerramento(fim.codigo);
        // hiding a modal dialog ends its loop; the topmost goes first
        for (int i = 0; i < 64; ++i) {
            // Hiding a window takes it off Qt's modal list, so the next round finds the one
            // beneath it. The 64 rounds bound the loop should a window stay active.
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) break;
            modal->hide();
        }
    } catch (const std::exception& e) {
        std::cerr << "ambrel-sped: " << e.what() << '\n';
    }
    // Reached after either catch, so a failed delivery reads the same as an event whose handler
    // returned false.
    return false;
}

bool CarregaTraducoesQt()
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The catalogues are searched in the folder of the Qt installation, not in the program's own.
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool carregou = false;
    // The first catalogue that loads wins; "qt" is tried only when "qtbase" fails. For each,
    // load() goes from the specific locale name to the general one, as in qtbase_pt_BR and then
    // qtbase_pt.
    for (const char* catalogo : {"qtbase", "qt"}) {
        // An installed translator must outlive this call, so the application object owns it; one
        // that fails to load is deleted below.
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(brasil, QString::fromLatin1(catalogo), QStringLiteral("_"), pasta)) {
            QCoreApplication::installTranslator(t);
            carregou = true;
            break;
        }
        delete t;
    }
    return carregou;
}

int UIQt::mostraCaixa(const CaixaMensagem& c)
{
    // A box asked for while the hourglass shows (a question in the middle of a save) is answered with
    // the arrow; the hourglass comes back when the box closes.
    struct Seta {
        // Read once, before the constructor body pushes the arrow, so the destructor pops only
        // what was pushed. It also runs when VerificaEncerramento throws.
        bool ativa = QApplication::overrideCursor() != nullptr;
        Seta()
        {
            if (ativa) QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        ~Seta()
        {
            if (ativa) QApplication::restoreOverrideCursor();
        }
    } seta;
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
    case Icone::Nenhum:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (!c.simNao) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        VerificaEncerramento();
        return vbOK;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // The default button is the one Enter presses; padraoNao moves it to No.
    box.setDefaultButton(c.padraoNao ? QMessageBox::No : QMessageBox::Yes);
    const int resposta = box.exec();
    VerificaEncerramento();
    // Every result other than Yes becomes vbNo, so dismissing the question with Esc also answers
    // no.
    return resposta == QMessageBox::Yes ? vbYes : vbNo;
}

std::string UIQt::mostraErro(const PedidoErro& pedido)
{
    GLB_ERR_SIST dlg(pedido);
    dlg.exec();
    VerificaEncerramento();
    // The dialog object outlives its window, so the answer is read after closing. TrataErro
    // compares this text with its kResposta constants.
    return dlg.resposta();
}

int UIQt::mostraMenu(const std::vector<ItemMenu>& itens)
{
    QMenu menu;
    for (const ItemMenu& item : itens) {
        if (item.separador) {
            menu.addSeparator();
            continue;
        }
        QAction* acao = menu.addAction(QString::fromStdString(item.texto));
        // The command number travels in the action's data and is read back from the chosen action.
        acao->setData(item.comando);
        acao->setEnabled(item.habilitado);
        if (item.marcado) {
            acao->setCheckable(true);
            acao->setChecked(true);
        }
    }
    QAction* escolhida = menu.exec(QCursor::pos());
    // exec() gives null when the menu is dismissed. That returns 0, so an item whose command is 0
    // would look the same as no choice.
    return escolhida ? escolhida->data().toInt() : 0;
}

std::string UIQt::mostraEntrada(const std::string& prompt, const std::string& titulo,
                                const std::string& padrao)
{
    bool ok = false;
    QString texto = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(titulo),
                                          QString::fromStdString(prompt), QLineEdit::Normal,
                                          QString::fromStdString(padrao), &ok);
    // Cancelling and confirming an empty field both return an empty text.
    return ok ? texto.toStdString() : std::string();
}

std::optional<RespostaPeriodo> UIQt::mostraPeriodo(const PedidoPeriodo& pedido)
{
    DialogoPeriodo dlg(pedido, QApplication::activeWindow());
    const int resposta = dlg.exec();
    VerificaEncerramento();
    // A cancelled period is nullopt, distinct from any answer the dialog can give.
    if (resposta != QDialog::Accepted) return std::nullopt;
    return dlg.resposta();
}

std::string UIQt::mostraDialogoArquivo(const DialogoArquivo& d)
{
    // "HTML files|*.html|All|*.*" becomes "HTML files (*.html);;All (*.*)".
    QStringList partes = QString::fromStdString(d.filtro).split('|');
    QStringList filtros;
    // Takes description and pattern in pairs; a last description without a pattern is dropped. Qt
    // separates patterns by blanks, so "Web|*.htm;*.html" becomes "Web (*.htm *.html)".
    for (int i = 0; i + 1 < partes.size(); i += 2)
        filtros << partes[i] + " (" + QString(partes[i + 1]).replace(';', ' ') + ")";
    QFileDialog dlg(QApplication::activeWindow(), QString::fromStdString(d.titulo));
    PreparaDialogoArquivo(dlg);
    dlg.setNameFilters(filtros);
    dlg.setAcceptMode(d.salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs.
    dlg.setFileMode(d.salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!d.extensaoPadrao.empty()) dlg.setDefaultSuffix(QString::fromStdString(d.extensaoPadrao));
    // A file saved without a suggested name, or under a name without a folder, goes to the user's
    // documents, not wherever the program started.
    const QString sugerido = QString::fromStdString(d.nomeArquivo);
    // path() of a bare "livro.txt" is ".", whereas "/tmp/livro.txt" gives "/tmp" and keeps its own
    // folder.
    if (d.salvar && (sugerido.isEmpty() || QFileInfo(sugerido).path() == "."))
        dlg.setDirectory(PastaDocumentosUsuario());
    // Follows setDirectory() so that a bare name is offered in the documents folder; an absolute
    // path moves the dialog to its own folder.
    if (!sugerido.isEmpty()) dlg.selectFile(sugerido);
    const int resposta = dlg.exec();
    VerificaEncerramento();
    if (resposta != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front().toStdString();
}

void UIQt::ponteiroOcupado()
{
    // Each call pushes one more cursor on Qt's override stack.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void UIQt::ponteiroNormal()
{
    // Empties the whole stack, so one call undoes however many ponteiroOcupado calls came before.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void UIQt::abreComProgramaPadrao(const std::string& caminho)
{
    // fromLocalFile() escapes the path, so a "#" in a file name is not taken for a URL fragment.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(caminho)));
}

void UIQt::processaEventos()
{
    // Pending handlers run inside this call, so the caller's state may have changed when it
    // returns.
    QApplication::processEvents();
}

} // namespace ambrel
