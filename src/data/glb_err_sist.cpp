// The error dialog. Sizes come from the original twip layout (15 twips to a pixel).
#include "data/glb_err_sist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "platform/twips.h"

namespace ambrel {

namespace {
// Builds the error dialog from a PedidoErro and keeps the answer picked in it. The constructor
// places each control by hand in twips turned to pixels, widens the window if the button row needs
// it, starts the blinking icon and ends by expanding the details. A button either changes the text
// on view or passes its answer to responde, which stores it and ends the dialog. The caller reads
// it from resposta() afterwards; it stays "CANCELAR" if the window is closed without a button.
QLabel* rotuloAzul(QWidget* pai, const char* nome, const QString& texto, int x, int y)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    QFont f("Times New Roman");
    f.setPointSizeF(9.75);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet("color: blue; background: transparent;");
    l->adjustSize();
    l->move(Pixels(x), Pixels(y));
    return l;
}
} // namespace

// The request is copied into pedido_ because the S&ql handler reads ultimoSql at click time, after
// the constructor's reference may have gone.
GLB_ERR_SIST::GLB_ERR_SIST(const PedidoErro& p, QWidget* parent) : QDialog(parent), pedido_(p)
{
    setObjectName("GLB_ERR_SIST");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setWindowTitle(QString::fromStdString(p.titulo));
    setModal(true);

    auto* nome = rotuloAzul(this, "LblNmTelaProcedimento", QString::fromStdString(p.nomeTela), 45, 0);
    nome->setAlignment(Qt::AlignRight);

    imgFigura_ = new QLabel(this);
    imgFigura_->setObjectName("imgFigura");
    QIcon icone = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    imgFigura_->setPixmap(icone.pixmap(Pixels(480), Pixels(480)));
    imgFigura_->setGeometry(Pixels(30), Pixels(330), Pixels(480), Pixels(480));
    setWindowIcon(icone);

    lblErro_ = new QPlainTextEdit(this);
    lblErro_->setObjectName("lblErro");
    lblErro_->setGeometry(Pixels(600), Pixels(360), Pixels(6495), Pixels(1365));
    lblErro_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblErro_->setPlainText(QString::fromStdString(p.resumo));

    auto* versao = rotuloAzul(this, "lblVersion", QString::fromStdString(p.versao), 0, 1740);
    // 6030 + 1140 twips are 478 pixels, the right edge of the original layout. The label's own
    // width comes off, which works because rotuloAzul has already sized it to its text.
    versao->move(Pixels(6030) + Pixels(1140) - versao->width() - 4,
                 Pixels(1740)); // right-aligned at the window edge

    struct Botao {
        const char* nome;
        const char* texto;
        const char* dica;
    };
    const Botao botoes[] = {
        {"BTN_SQL", "S&ql", "Visualizar consulta banco de dados"},
        {"btnRepetir", "Repe&tir", "Repetir tarefa"},
        {"btnCancelar", "&Cancelar", "Cancelar Tarefa"},
        {"btnAbortar", "A&bortar", "Encerrar sistema"},
        {"btnDetalhes", "&Detalhes >>", "Detalhes do erro"},
        {"btnParamConexao", "P&ar.Conexão", "Detalhes do erro"},
    };
    // Keeps the buttons in creation order, since the loop that measures them lays them out from
    // left to right.
    std::vector<QPushButton*> fila;
    for (const auto& b : botoes) {
        auto* w = new QPushButton(QString::fromUtf8(b.texto), this);
        fila.push_back(w);
        w->setObjectName(b.nome);
        w->setToolTip(QString::fromUtf8(b.dica));
        // Push buttons in a QDialog are auto-default otherwise, and Enter could give an answer
        // nobody meant to choose.
        w->setAutoDefault(false);
        QString nomeBotao = b.nome;
        if (nomeBotao == "BTN_SQL")
            connect(w, &QPushButton::clicked, this,
                    [this] { lblErro_->setPlainText(QString::fromStdString(pedido_.ultimoSql)); });
        else if (nomeBotao == "btnRepetir")
            connect(w, &QPushButton::clicked, this, [this] { responde(kRespostaRepetir); });
        else if (nomeBotao == "btnCancelar")
            connect(w, &QPushButton::clicked, this, [this] { responde(kRespostaCancelar); });
        else if (nomeBotao == "btnAbortar")
            connect(w, &QPushButton::clicked, this, [this] { responde(kRespostaAbortar); });
        else if (nomeBotao == "btnDetalhes")
            connect(w, &QPushButton::clicked, this, [this] { btnDetalhes_Click(); });
        else
            connect(w, &QPushButton::clicked, this, [this] { responde(kRespostaConexao); });
        if (nomeBotao == "btnRepetir") w->setEnabled(p.repetirHabilitado);
        if (nomeBotao == "btnCancelar") {
            w->setEnabled(p.cancelarHabilitado);
            // Kept for showEvent, which gives this button the focus.
            btnCancelar_ = w;
        }
        if (nomeBotao == "btnParamConexao") w->setEnabled(p.conexaoHabilitado);
        if (nomeBotao == "btnAbortar") w->setEnabled(p.abortarHabilitado);
        if (nomeBotao == "btnDetalhes") btnDetalhes_ = w;
    }

    // The original width of a button is kept unless its caption needs more (fonts differ from the
    // original's); the row then widens the window rather than clip a caption.
    int direita = Pixels(30);
    for (QPushButton* w : fila) {
        const int largura = std::max(Pixels(1130), w->sizeHint().width());
        w->setGeometry(direita, Pixels(1980), largura, Pixels(360));
        direita += largura + Pixels(60);
    }
    // `direita` ends one gap past the last button, so 60 twips come off and a 30 twip margin goes
    // on. If it ends at 500 pixels, the row needs 500 - 4 + 2 = 498 against the normal 478 + 8 =
    // 486, and `extra` is 12.
    const int largura = std::max(Pixels(7170) + 8, direita - Pixels(60) + Pixels(30));
    const int extra = largura - (Pixels(7170) + 8);
    lblErro_->resize(lblErro_->width() + extra, lblErro_->height());
    versao->move(versao->x() + extra, versao->y());

    txtErro_ = new QPlainTextEdit(this);
    txtErro_->setObjectName("txtErro");
    txtErro_->setGeometry(Pixels(30), Pixels(2760), Pixels(7110) + extra, Pixels(5115));
    txtErro_->setReadOnly(true);
    txtErro_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtErro_->setStyleSheet("background-color: #FFFFC0; color: blue;");
    txtErro_->setPlainText(QString::fromStdString(p.detalhes));
    // Disabled to match the collapsed state set below; the click handler enables it on expanding.
    txtErro_->setEnabled(false);

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(500);
    connect(timer1_, &QTimer::timeout, this, [this] { imgFigura_->setVisible(!imgFigura_->isVisible()); });
    timer1_->start();

    // Loaded collapsed; the handler then opens it expanded with the details visible.
    setFixedSize(largura, kAlturaRecolhida);
    // The handler decides by the present height, so the collapsed size must be set before this
    // call. It also uses txtErro_ and btnDetalhes_, which must exist by now.
    btnDetalhes_Click();
}

// The window height is the only record of the state: 170 pixels is below 541, so a click expands,
// and the next one collapses. The details box is disabled while out of view so that the keyboard
// cannot reach it.
void GLB_ERR_SIST::btnDetalhes_Click()
{
    if (height() < kAlturaExpandida) {
        txtErro_->setEnabled(true);
        setFixedHeight(kAlturaExpandida);
        btnDetalhes_->setText("&Detalhes <<");
    } else {
        txtErro_->setEnabled(false);
        setFixedHeight(kAlturaRecolhida);
        btnDetalhes_->setText("&Detalhes >>");
    }
}

void GLB_ERR_SIST::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centres the dialog on the free area of its screen, without the taskbar, each time it is
    // shown.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    if (btnCancelar_->isEnabled()) btnCancelar_->setFocus();
}

void GLB_ERR_SIST::closeEvent(QCloseEvent* e)
{
    // Takes off one busy pointer, if one is set. The base handler then rejects the dialog and
    // leaves resposta_ as it was.
    QApplication::restoreOverrideCursor();
    QDialog::closeEvent(e);
}

void GLB_ERR_SIST::responde(const char* resposta)
{
    // Stored before accept(), which ends the modal loop and returns to the caller. All the answers
    // end in accept(), so the dialog's result code does not tell them apart; only resposta() does.
    resposta_ = resposta;
    accept();
}

} // namespace ambrel
