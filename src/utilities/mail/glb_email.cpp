// GLB_EMAIL (see glb_email.h).
#include "utilities/mail/glb_email.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "platform/twips.h"
#include "shell/registro_forms.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTextEdit>

namespace ambrel {

namespace {

// The fixed 60 by 20 box sets the column grid of the form: captions start at x 8 and end at 68,
// where campo places its value.
QLabel* rotulo(QWidget* pai, const char* texto, int x, int y)
{
    auto* l = new QLabel(QString::fromUtf8(texto), pai);
    l->setGeometry(x, y, 60, 20);
    return l;
}

// Builds one display field at x 68, right after the 60-wide caption that starts at 8. The object
// name repeats the member name, so the widget can be found by it.
QLabel* campo(QWidget* pai, const char* nome, const char* dica, int y)
{
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setToolTip(QString::fromUtf8(dica));
    // Without this the label would guess the format, and a subject or address containing tags
    // would be rendered as rich text instead of shown as received.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(68, y, 280, 20);
    return l;
}

long long inteiroDoRotulo(const std::string& texto)
{
    const std::string t = Apara(texto);
    // The index of the first digit: 1 after a sign, otherwise 0. For "-12" it is 1, leaving two
    // digits to check.
    size_t i = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
    // Refuses a blank text or a lone sign (no digits left), more than nine digits, and any other
    // character. Whatever passes fits the conversion below, so the caller sees no failure but
    // ErroSistema.
    if (i == t.size() || t.size() - i > 9 || t.find_first_not_of("0123456789", i) != std::string::npos)
        throw ErroSistema(kErroBancoDados, "Tipos incompatíveis: \"" + t + "\" não é um número",
                          kOrigemErroBanco);
    return std::stoll(t);
}

} // namespace

// Both texts go through inteiroDoRotulo, so the condition is built from numbers and never from raw
// label text. Company 1, branch "2" and number "0015" give "CD_EMP =1 AND CD_FILIAL =2 AND CD_CTR
// =15".
std::string CondicaoMensagem(int empresa, const std::string& filial, const std::string& numero)
{
    return "CD_EMP =" + std::to_string(empresa) +
           " AND CD_FILIAL =" + std::to_string(inteiroDoRotulo(filial)) +
           " AND CD_CTR =" + std::to_string(inteiroDoRotulo(numero));
}

GLB_EMAIL::GLB_EMAIL(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName("GLB_EMAIL");
    setWindowTitle("Email");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Pixels(5340), Pixels(4230));

    rotulo(this, "De:", 8, 8);
    LBL_DE = campo(this, "LBL_DE", "Email de origem", 8);
    rotulo(this, "Para:", 8, 32);
    LBL_PARA = campo(this, "LBL_PARA", "E-mial de destino", 32);
    rotulo(this, "Assunto:", 8, 56);
    LBL_ASSUNTO = campo(this, "LBL_ASSUNTO", "Assunto do e-mail", 56);

    auto* frame = new QGroupBox(QString::fromUtf8("Mensagem:"), this);
    frame->setGeometry(8, 82, 340, 158);
    txtMsg = new QTextEdit(frame);
    txtMsg->setObjectName("txtMsg");
    txtMsg->setReadOnly(true);
    txtMsg->setAcceptRichText(false);
    txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMsg->setToolTip(QString::fromUtf8("Mensagem do e-mail"));
    txtMsg->setGeometry(8, 20, 324, 130);

    CHK_EMAIL = new QCheckBox(QString::fromUtf8("Marcar como recebido"), this);
    CHK_EMAIL->setObjectName("CHK_EMAIL");
    CHK_EMAIL->setGeometry(8, 248, 200, 20);
    // The clicked signal answers the user alone: the setChecked(false) in Limpar does not raise
    // it, so clearing the form never touches the database.
    connect(CHK_EMAIL, &QCheckBox::clicked, this, [this] { CHK_EMAIL_Click(); });

    LBL_NR_CTR = new QLabel(this);
    LBL_NR_CTR->setObjectName("LBL_NR_CTR");
    LBL_NR_CTR->hide();
    LBL_FILIAL_ORIG = new QLabel(this);
    LBL_FILIAL_ORIG->setObjectName("LBL_FILIAL_ORIG");
    LBL_FILIAL_ORIG->hide();

    // Has to come last, because it reaches Limpar, which uses every widget created above.
    Form_Load();
}

void GLB_EMAIL::Form_Load()
{
    move(Pixels(9795), Pixels(15));
    Limpar();
}

void GLB_EMAIL::Limpar()
{
    LBL_ASSUNTO->clear();
    LBL_DE->clear();
    LBL_PARA->clear();
    txtMsg->clear();
    CHK_EMAIL->setChecked(false);
    // Zero rather than an empty text, since CondicaoMensagem raises an error for a label that
    // holds no integer.
    LBL_NR_CTR->setText("0");
    LBL_FILIAL_ORIG->setText("0");
}

void GLB_EMAIL::CHK_EMAIL_Click()
{
    if (!ValidaAcessoUsuario(gCodUsuario, 1, "GLB_EMAIL", 0, "")) {
        MostraAdvertencia("Usuário não autorizado!");
        close();
        return;
    }
    // Unticking changes nothing in the table; the mark is written in one direction.
    if (!CHK_EMAIL->isChecked()) return;

    // Tells a failure to connect or to begin, where there is nothing to undo, from one inside the
    // transaction.
    bool iniciada = false;
    try {
        AbreConexao(gConexao);
        gConexao.iniciaTransacao();
        iniciada = true;
        gNomesCampos = {"STS_MSG"};
        gValoresCampos = {"1"};
        gSqlCondicao = CondicaoMensagem(gCodEmpresa, LBL_FILIAL_ORIG->text().toStdString(),
                                        LBL_NR_CTR->text().toStdString());
        long long afetadas = 0;
        AtualizaRegistro("GLB_EMAIL", gNomesCampos, gValoresCampos, gSqlCondicao, afetadas);
        // a message that no row holds is not marked: the reader is told, as for a failed update
        if (afetadas == 0) throw ErroSistema(kErroBancoDados, "Mensagem não encontrada", kOrigemErroBanco);
        gConexao.confirma();
        close();
    } catch (const ErroSistema&) {
        if (iniciada) {
            // A rollback that fails as well is swallowed here, so the user still gets the notice
            // below.
            try {
                gConexao.desfaz();
            } catch (const ErroSistema&) {
            }
        }
        MostraTransacaoNaoEfetuada();
    }
}

} // namespace ambrel
