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

namespace ambrel {

namespace {
constexpr int px(int twips)
{
    return twips / 15;
}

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
    l->move(px(x), px(y));
    return l;
}
} // namespace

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
    imgFigura_->setPixmap(icone.pixmap(px(480), px(480)));
    imgFigura_->setGeometry(px(30), px(330), px(480), px(480));
    setWindowIcon(icone);

    lblErro_ = new QPlainTextEdit(this);
    lblErro_->setObjectName("lblErro");
    lblErro_->setGeometry(px(600), px(360), px(6495), px(1365));
    lblErro_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblErro_->setPlainText(QString::fromStdString(p.resumo));

    auto* versao = rotuloAzul(this, "lblVersion", QString::fromStdString(p.versao), 0, 1740);
    versao->move(px(6030) + px(1140) - versao->width() - 4, px(1740)); // right-aligned at the window edge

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
    std::vector<QPushButton*> fila;
    for (const auto& b : botoes) {
        auto* w = new QPushButton(QString::fromUtf8(b.texto), this);
        fila.push_back(w);
        w->setObjectName(b.nome);
        w->setToolTip(QString::fromUtf8(b.dica));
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
            btnCancelar_ = w;
        }
        if (nomeBotao == "btnParamConexao") w->setEnabled(p.conexaoHabilitado);
        if (nomeBotao == "btnAbortar") w->setEnabled(p.abortarHabilitado);
        if (nomeBotao == "btnDetalhes") btnDetalhes_ = w;
    }

    // The original width of a button is kept unless its caption needs more (fonts differ from the
    // original's); the row then widens the window rather than clip a caption.
    int direita = px(30);
    for (QPushButton* w : fila) {
        const int largura = std::max(px(1130), w->sizeHint().width());
        w->setGeometry(direita, px(1980), largura, px(360));
        direita += largura + px(60);
    }
    const int largura = std::max(px(7170) + 8, direita - px(60) + px(30));
    const int extra = largura - (px(7170) + 8);
    lblErro_->resize(lblErro_->width() + extra, lblErro_->height());
    versao->move(versao->x() + extra, versao->y());

    txtErro_ = new QPlainTextEdit(this);
    txtErro_->setObjectName("txtErro");
    txtErro_->setGeometry(px(30), px(2760), px(7110) + extra, px(5115));
    txtErro_->setReadOnly(true);
    txtErro_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtErro_->setStyleSheet("background-color: #FFFFC0; color: blue;");
    txtErro_->setPlainText(QString::fromStdString(p.detalhes));
    txtErro_->setEnabled(false);

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(500);
    connect(timer1_, &QTimer::timeout, this, [this] { imgFigura_->setVisible(!imgFigura_->isVisible()); });
    timer1_->start();

    // Loaded collapsed; the handler then opens it expanded with the details visible.
    setFixedSize(largura, kAlturaRecolhida);
    btnDetalhes_Click();
}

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
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    if (btnCancelar_->isEnabled()) btnCancelar_->setFocus();
}

void GLB_ERR_SIST::closeEvent(QCloseEvent* e)
{
    QApplication::restoreOverrideCursor();
    QDialog::closeEvent(e);
}

void GLB_ERR_SIST::responde(const char* resposta)
{
    resposta_ = resposta;
    accept();
}

} // namespace ambrel
