// The launcher window.
#include "shell/glb_imp_ctb.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/conexao.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/versao.h"
#include "shell/controles.h"
#include "shell/registro_forms.h"

namespace ambrel {

namespace {

// Builds a fixed-size window whose three buttons each run a replaceable std::function that shows a
// screen modally. The constructor lays out the controls, fills those functions with defaults, sets
// the session globals and only then opens the connection and registers the window. A click goes
// through its Click method to rodaModal, which locks the other two buttons until the function
// returns. Closing the window ends the program through EncerraPrograma.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

QPushButton* botao(QWidget* pai, const char* nome, const char* caption, const char* dica)
{
    auto* b = new QPushButton(u(caption), pai);
    b->setObjectName(nome);
    b->setToolTip(u(dica));
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

// Disables the other two buttons while the modal screen is open.
void rodaModal(const std::function<void()>& abre, QPushButton* a, QPushButton* b)
{
    a->setEnabled(false);
    b->setEnabled(false);
    if (abre) abre();
    a->setEnabled(true);
    b->setEnabled(true);
}

} // namespace

// The function object is created on the first call and returned by reference, so another module
// can assign it at any time, even before a window exists.
std::function<void(QWidget*)>& AberturaMovimentoFiscal()
{
    static std::function<void(QWidget*)> abertura;
    return abertura;
}

GLB_IMP_CTB::GLB_IMP_CTB(QWidget* parent) : QWidget(parent)
{
    setObjectName("GLB_IMP_CTB");
    setWindowTitle(u("Configuração\\Exportação contábil e Fiscal "));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setStyleSheet("background: white");
    CmdConf = botao(this, "CmdConf", "Configuração", "Opção para abrir a tela para cadastrar parâmetros");
    CMD_FISCAL = botao(this, "CMD_FISCAL", "Movimento fiscal",
                       "Opção para abrir a tela para gerar movimento contábil");
    CMD_BANC = botao(this, "CMD_BANC", "Movimento contábil",
                     "Opção para abrir a tela para gerar movimento contábil");
    LBL_VERSAO = new QLabel(this);
    LBL_VERSAO->setObjectName("LBL_VERSAO");
    LBL_VERSAO->setAlignment(Qt::AlignRight);
    LBL_VERSAO->setToolTip(u("Versão do consolidador de dados"));
    QFont f("Tahoma");
    f.setBold(true);
    LBL_VERSAO->setFont(f);
    auto* linha = new QHBoxLayout;
    linha->addWidget(CmdConf);
    linha->addWidget(CMD_FISCAL);
    linha->addWidget(CMD_BANC);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(linha);
    tudo->addWidget(LBL_VERSAO);
    new FiltroTrataTecla(this, 0);

    auto fora = [] { MostraInformacao("Tela não disponível neste módulo."); };
    abreConfiguracao = fora;
    abreMovimentoContabil = fora;
    abreMovimentoFiscal = [this, fora] {
        // The installed function is looked up at each click, not in the constructor, so one
        // installed after this window was built still takes effect.
        if (const auto& abre = AberturaMovimentoFiscal())
            abre(this);
        else
            fora();
    };
    connect(CmdConf, &QPushButton::clicked, this, [this] { CmdConf_Click(); });
    connect(CMD_FISCAL, &QPushButton::clicked, this, [this] { CMD_FISCAL_Click(); });
    connect(CMD_BANC, &QPushButton::clicked, this, [this] { CMD_BANC_Click(); });

    // Load: each step on its own, a failure skipped.
    move(0, 0);
    Versao v = VersaoPrograma();
    LBL_VERSAO->setText(u("Versão ") + QString("%1.%2.%3").arg(v.maior).arg(v.menor).arg(v.revisao));
    // Company, branch and user are set to 1 before the connection and the registration, so both
    // steps run with these globals filled.
    gCodEmpresa = 1;
    gCodFilial = 1;
    gCodUsuario = 1;
    try {
        AbreConexao(gConexao);
    } catch (const ProgramaEncerrado&) {
        // A request to end the program has to pass the catch-all below; swallowed there,
        // construction would carry on. Other failures leave the window usable.
        throw;
    } catch (...) {
    }
    try {
        RegistraForm(this, "", false);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (...) {
    }
    CMD_FISCAL->setEnabled(true);
}

void GLB_IMP_CTB::CmdConf_Click()
{
    rodaModal(abreConfiguracao, CMD_BANC, CMD_FISCAL);
}
void GLB_IMP_CTB::CMD_FISCAL_Click()
{
    rodaModal(abreMovimentoFiscal, CmdConf, CMD_BANC);
}
void GLB_IMP_CTB::CMD_BANC_Click()
{
    rodaModal(abreMovimentoContabil, CMD_FISCAL, CmdConf);
}

void GLB_IMP_CTB::closeEvent(QCloseEvent* e)
{
    // The event is accepted before EncerraPrograma runs, so the close is settled even if that call
    // does not return here.
    e->accept();
    EncerraPrograma(0);
}

} // namespace ambrel
