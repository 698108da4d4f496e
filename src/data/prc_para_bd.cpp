// The parameters screen. Sizes come from the original twip layout (15 twips to a pixel); the controls
// are placed by layouts so that no caption is clipped whatever the font.
#include "data/prc_para_bd.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "data/codifica.h"
#include "data/compacta_banco.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/ui_qt.h"
#include "data/mensagens.h"
#include "data/perfis_conexao.h"
#include "data/registro_telas.h"
#include "data/trata_erro.h"
#include "data/usuario_master.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "platform/ini.h"
#include "platform/twips.h"

namespace ambrel {

namespace fs = std::filesystem;

namespace {

// Shows and edits the settings of VEMO2.INI in a modal dialog with tabs, which also displays the
// server, the folders and the memory. The constructor builds the pages, then Limpar empties them
// and refills them through MostraParametros, which unscrambles the credentials. On saving, Valida
// checks the controls, gathers them in a ParametrosIni and has GravaParametrosIni scramble the
// credentials and write the file in one go; Cmd_Grv_Click then reopens the shared gConexao. Texts
// are QString in the controls and UTF-8 std::string elsewhere, with Q and S converting between
// them.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}
std::string S(const QString& s)
{
    return s.toStdString();
}

constexpr const char* kSecaoAtualizacao = "Atualizacao";
constexpr const char* kSecaoImpressoras = "Impressoras";
constexpr const char* kSecaoOutros = "Outros Parametros";

// The screen frame of the shell (registry, list of open screens, rights check as procedure 46). The
// screen is also the way to a database when there is none yet (no VEMO2.INI, or a failed connection):
// the frame then skips what reads or writes the database.
bool RegistroTelaShell(QDialog& tela, bool abrindo)
{
    const RegistroTelas& registro = RegistroTelasInstalado();
    if (!abrindo) {
        if (registro.fecha) registro.fecha(tela);
        return true;
    }
    // With no opening callback installed the screen is let in; otherwise the callback's answer
    // decides.
    return !registro.abre || registro.abre(tela, 46, "ABERTURA DA TELA DE PARAMETROS DO SISTEMA");
}

// VB's Val on an INI value: the leading integer, 0 when there is none.
long valorNumerico(const std::string& s)
{
    std::istringstream in(s);
    long v = 0;
    // Text after the digits is ignored, so "12abc" gives 12; an empty text, one that starts with a
    // letter or a number too large for long gives 0.
    if (!(in >> v)) return 0;
    return v;
}

std::string apara(const std::string& s)
{
    size_t i = s.find_first_not_of(' ');
    // A text of blanks alone must leave here, since the length computed below needs a first and a
    // last character. For "  COM1 " these are positions 2 and 5, which gives 4 characters.
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// Unscrambles each profile entry of a stored value.
std::string decodifica(const std::string& v)
{
    // Each entry was scrambled by itself, so the value is split before unscrambling and joined
    // again afterwards. An entry that cannot be unscrambled raises ErroSistema, which
    // MostraParametros catches.
    std::vector<std::string> partes = SeparaPerfis(v);
    for (auto& p : partes)
        p = DecodificaTexto(p);
    return JuntaPerfis(partes);
}

// The list entry a combo's text names (case ignored), -1 when none: the combo's ListIndex.
int indiceLista(const QComboBox* c)
{
    // The search goes by the text because in an editable combo the user may type a name without
    // picking it from the list.
    return c->findText(c->currentText(), Qt::MatchFixedString);
}

// Shows a stored text in an editable combo: the list entry it names, or the text as stored.
void defineTexto(QComboBox* c, const QString& t)
{
    int i = t.isEmpty() ? -1 : c->findText(t, Qt::MatchFixedString);
    // The index is set before the text: in an editable combo, index -1 blanks the edit line, so a
    // stored text that is not in the list has to be put in afterwards.
    c->setCurrentIndex(i);
    if (i < 0) c->setEditText(t);
}

QComboBox* combo(QWidget* pai, const char* nome, bool editavel, const QStringList& lista = {})
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(editavel);
    c->addItems(lista);
    // Without this, Enter in an editable combo would add the typed text to the list, and
    // indiceLista would then find it there.
    if (editavel) c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

constexpr const char* kLimiteDigitacao = "limiteDigitacao";

QLineEdit* caixa(QWidget* pai, const char* nome, int limite)
{
    auto* t = new QLineEdit(pai);
    t->setObjectName(nome);
    t->setMaxLength(limite);
    // The typing limit is kept apart as a property because mostraTexto may raise the box's own
    // maximum length.
    t->setProperty(kLimiteDigitacao, limite);
    return t;
}

// The limit of a box bounds what is typed; a text the program puts there (a stored value, a chosen
// file) is shown whole, so saving the screen never cuts it.
void mostraTexto(QLineEdit* t, const QString& texto)
{
    // The maximum is raised before the text is set, since QLineEdit cuts a text longer than its
    // limit. In a box limited to 20, a stored text of 26 characters raises it to 26, and a later
    // one of 5 brings it back to 20.
    t->setMaxLength(std::max(t->property(kLimiteDigitacao).toInt(), static_cast<int>(texto.size())));
    t->setText(texto);
}

QLabel* rotulo(QWidget* pai, const char* texto, const char* nome = nullptr)
{
    auto* l = new QLabel(Q(texto), pai);
    if (nome) l->setObjectName(nome);
    return l;
}

// A read-only value label.
QLabel* valor(QWidget* pai, const char* nome)
{
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // 2655 twips are 177 pixels.
    l->setMinimumWidth(Pixels(2655));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QStringList listaTipos()
{
    QStringList l;
    for (const auto& t : TiposBancoTela())
        l << Q(t);
    return l;
}

} // namespace

const std::vector<std::string>& TiposBancoTela()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is the one shown in both database combos.
    static const std::vector<std::string> tipos{"SQL SERVER", "MSDE", "ORACLE",
                                                "POSTGRESQL", "DB2",  "SQLITE"};
    return tipos;
}

// Reads lines of a name and a number in kilobytes, the form of Linux's /proc/meminfo. Gives
// nothing when the file cannot be opened or when the total or available memory is missing; missing
// swap lines count as no swap.
std::optional<MemoriaSistema> LeMemoriaSistema(const fs::path& arquivo)
{
    std::ifstream in(arquivo);
    if (!in) return std::nullopt;
    // The -1 marks a figure not found yet, which a real 0 could not do. The swap figures start at
    // 0 because a machine may have none.
    long long total = -1, disponivel = -1, trocaTotal = 0, trocaLivre = 0;
    std::string chave;
    long long kb = 0;
    std::string linha;
    while (std::getline(in, linha)) {
        std::istringstream l(linha);
        // A line without a number after its name is skipped. The unit that follows the number is
        // not read.
        if (!(l >> chave >> kb)) continue;
        if (chave == "MemTotal:")
            total = kb;
        else if (chave == "MemAvailable:")
            disponivel = kb;
        else if (chave == "SwapTotal:")
            trocaTotal = kb;
        else if (chave == "SwapFree:")
            trocaLivre = kb;
    }
    if (total < 0 || disponivel < 0) return std::nullopt;
    // Virtual memory is counted as physical plus swap: 8000000 K of memory and 2000000 K of swap
    // give a virtual total of 10000000 K.
    return MemoriaSistema{total, disponivel, total + trocaTotal, disponivel + trocaLivre};
}

int LarguraBarraFisica(const MemoriaSistema& m)
{
    // Avoids a division by zero; the bar is then drawn empty.
    if (m.fisicaTotal <= 0) return 0;
    // Multiplying before dividing keeps the proportion in whole numbers: 2000000 of 8000000 gives
    // a quarter of kLarguraBarraCheia, while dividing first would give 0.
    return static_cast<int>(m.fisicaDisponivel * kLarguraBarraCheia / m.fisicaTotal);
}

int LarguraBarraVirtual(const MemoriaSistema& m)
{
    // Both figures are cut to thousands first, so a total below 1000 K counts as zero and gives an
    // empty bar.
    long long total = m.virtualTotal / 1000;
    if (total <= 0) return 0;
    return static_cast<int>((m.virtualDisponivel / 1000) * kLarguraBarraCheia / total);
}

// Scrambles the four credentials and checks every one of them before the file is touched, so a
// value that is refused raises ErroSistema with nothing written. "Security" is written as 1
// together with them, which is how MostraParametros knows that they must be unscrambled.
void GravaParametrosIni(const ParametrosIni& p, const fs::path& ini)
{
    const std::string separador(kSeparadorPerfis);
    std::string codificados[4];
    // The position here is the position in codificados: server, data file, user, password. The
    // section written below picks them by that index.
    const std::string* planos[] = {&p.servidor, &p.arquivoDados, &p.usuario, &p.senha};
    for (int i = 0; i < 4; ++i) {
        codificados[i] = CodificaTexto(*planos[i]);
        // A scrambled text must read back as written (no blank or quote pair at its ends, no "×").
        if (!codificados[i].empty() &&
            (!ValorIniPreservado(codificados[i]) || codificados[i].find(separador) != std::string::npos))
            throw ErroSistema(9999, "O valor informado não pode ser gravado codificado no arquivo de "
                                    "configuração. Altere-o.");
    }
    // These keys pair by position with p.impressoras as Valida fills it, so a change of order in
    // one place must be made in the other.
    static const char* const chavesImpressoras[] = {"Nota Fiscal",    "Boleta",   "Duplicata",    "Pedido",
                                                    "Escrita Fiscal", "Diversos", "Ordem Servico"};
    SecaoIni impressoras{kSecaoImpressoras, {}};
    // The size of p.impressoras drives the index, so it must not exceed the number of keys above.
    for (std::size_t i = 0; i < p.impressoras.size(); ++i)
        impressoras.valores.emplace_back(chavesImpressoras[i], p.impressoras[i]);
    // One replacement of the file under its lock, staged in a temporary of its own: either the whole
    // screen reaches the file or nothing does, and another station's save at the same moment neither
    // shares the temporary nor loses keys.
    GravaIni({{std::string(kSecaoBancoDados),
               {{"Nome", p.tipo},
                {"Servidor", codificados[0]},
                {"Formato Data", p.formatoData},
                {"Arquivo Dados", codificados[1]},
                {"User Name", codificados[2]},
                {"Password", codificados[3]},
                {"Conexao", std::to_string(p.indiceConexao)},
                {"Security", "1"}}},
              {kSecaoAtualizacao, {{"Endereco", p.endereco}}},
              impressoras,
              {kSecaoOutros,
               {{"Banco Pdv", p.bancoPdv},
                {"Pesquisar Base Local", std::to_string(p.pesquisaBaseLocal)},
                {"Porta Impressora Cheque", p.portaCheque}}}},
             ini);
}

fs::path PRC_PARA_BD::ArquivoIni()
{
    return fs::path(RetornaDiretorioWindows()) / "VEMO2.INI";
}

// The pages are built before the signals are connected, because some of the connected controls are
// created by the page builders. The event filters go on after every control exists, since
// findChildren sees only those already there.
PRC_PARA_BD::PRC_PARA_BD(QWidget* parent) : QDialog(parent)
{
    setObjectName("PRC_PARA_BD");
    setWindowTitle(Q("Configuração de parâmetros do sistema"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setModal(true);

    auto* principal = new QVBoxLayout(this);
    // The window takes the size its contents ask for and cannot be resized by hand.
    principal->setSizeConstraint(QLayout::SetFixedSize);
    SSTab1_ = new QTabWidget(this);
    SSTab1_->setObjectName("SSTab1");
    SSTab1_->setUsesScrollButtons(false); // every tab caption whole; the window grows to fit them
    // At 15 twips to a pixel, 7335 by 3765 twips are 489 by 251 pixels; less the margins taken off
    // here, the tabs get at least 469 by 171.
    SSTab1_->setMinimumSize(Pixels(7335) - 20, Pixels(3765) - 80);
    // The order fixes the page numbers used by the builders below and by Limpar, which hides page
    // 4.
    const char* abas[] = {"Conexão", "Impressoras", "&Sistema Operacional", "Banco de Dados",
                          "Outros parametros"};
    std::vector<QWidget*> paginas;
    for (const char* a : abas) {
        auto* p = new QWidget(SSTab1_);
        SSTab1_->addTab(p, Q(a));
        paginas.push_back(p);
    }
    montaConexao(paginas[0]);
    montaImpressoras(paginas[1]);
    montaSistema(paginas[2]);
    montaBanco(paginas[3]);
    montaOutros(paginas[4]);
    principal->addWidget(SSTab1_);

    auto* botoes = new QHBoxLayout;
    Cmd_Grv_ = new QPushButton(Q("&Gravar"), this);
    Cmd_Grv_->setObjectName("Cmd_Grv");
    // In a QDialog a push button is otherwise an automatic default, which Enter would press.
    Cmd_Grv_->setAutoDefault(false);
    CMD_REPA_BD_ = new QPushButton(Q("&Reparar Banco"), this);
    CMD_REPA_BD_->setObjectName("CMD_REPA_BD");
    CMD_REPA_BD_->setAutoDefault(false);
    LBLInf_ = new QLabel(this);
    LBLInf_->setObjectName("LBLInf");
    LBLInf_->setStyleSheet("color: red;");
    LBLInf_->setWordWrap(true);
    // The label keeps its room, hidden or not, and no text of it widens it or makes the row taller:
    // the two buttons stay where the user clicked them, whatever the label says.
    QSizePolicy lugar(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lugar.setRetainSizeWhenHidden(true);
    LBLInf_->setSizePolicy(lugar);
    // Room for two lines of wrapped text plus 2 pixels; with a line spacing of 15 that is 32
    // pixels.
    LBLInf_->setFixedHeight(2 * LBLInf_->fontMetrics().lineSpacing() + 2);
    LBLInf_->hide();
    for (QPushButton* b : {Cmd_Grv_, CMD_REPA_BD_})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    botoes->addWidget(Cmd_Grv_);
    botoes->addWidget(CMD_REPA_BD_);
    botoes->addWidget(LBLInf_, 1);
    principal->addLayout(botoes);

    connect(Cmd_Grv_, &QPushButton::clicked, this, [this] { Cmd_Grv_Click(); });
    connect(CMD_REPA_BD_, &QPushButton::clicked, this, [this] { CMD_REPA_BD_Click(); });
    connect(BTProc_, &QPushButton::clicked, this, [this] { BTProc_Click(); });
    // The activated signal is sent when the user picks an entry, not when the program sets one, so
    // MostraParametros calls the handler itself.
    connect(Cbo_BD_, &QComboBox::activated, this, [this](int) { Cbo_BD_Click(); });

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    // The timer is only prepared here; showEvent starts it and hideEvent stops it.
    Timer1_->setInterval(1000);
    connect(Timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // Key preview: every key typed in a control passes the window first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    const bool permitido = RegistroTelaShell(*this, true);
    // The fields are filled even when the rights check has refused the user.
    Limpar();
    if (!permitido) {
        MostraAdvertencia("Usuário não autorizado!");
        // A constructor cannot refuse to open the dialog, so the refusal is kept in this flag;
        // InstalaTelaParametros tests it before running the screen.
        autorizada_ = false;
    }
}

PRC_PARA_BD::~PRC_PARA_BD() = default;

void PRC_PARA_BD::montaConexao(QWidget* aba)
{
    auto* v = new QVBoxLayout(aba);
    auto* frame = new QGroupBox(Q("Parametros Banco de Dados"), aba);
    v->addWidget(frame);
    auto* g = new QGridLayout(frame);

    Cbo_BD_ = combo(frame, "Cbo_BD", true, listaTipos());
    Txt_Servidor_ = caixa(frame, "Txt_Servidor", 30);
    Cbo_Fomat_Data_ = combo(frame, "Cbo_Fomat_Data", true, {"dd/mm/yyyy", "mm/dd/yyyy", "yyyy/mm/dd"});
    Label3_ = rotulo(frame, "Nome Banco de Dados", "Label3");
    Txt_Local_BD_ = caixa(frame, "Txt_Local_BD", 160);
    BTProc_ = new QPushButton(Q("&Procurar"), frame);
    BTProc_->setObjectName("BTProc");
    BTProc_->setAutoDefault(false);
    Txt_User_ = caixa(frame, "Txt_User", 20);
    Txt_Senha_ = caixa(frame, "Txt_Senha", 20);
    Txt_Senha_->setEchoMode(QLineEdit::Password);
    Txt_Senha_->setStyleSheet("lineedit-password-character: 42;"); // "*"
    CBO_TP_CON_ = combo(frame, "CBO_TP_CON", true, {"OLEDB", "ODBC"});
    Txt_End_Serv_ = caixa(frame, "Txt_End_Serv", 160);
    Txt_End_Serv_->setToolTip(Q("Servidor para atualização de executáveis"));

    // The row counter advances with the last control placed in each row.
    int r = 0;
    g->addWidget(rotulo(frame, "Banco de Dados"), r, 0);
    g->addWidget(Cbo_BD_, r, 1);
    g->addWidget(rotulo(frame, "Nome Servidor"), r, 2);
    g->addWidget(Txt_Servidor_, r++, 3);
    g->addWidget(rotulo(frame, "Formato Data"), r, 0);
    g->addWidget(Cbo_Fomat_Data_, r, 1);
    g->addWidget(rotulo(frame, "Tipo conexão"), r, 2);
    g->addWidget(CBO_TP_CON_, r++, 3);
    g->addWidget(Label3_, r, 0);
    auto* local = new QHBoxLayout;
    local->addWidget(Txt_Local_BD_, 1);
    local->addWidget(BTProc_);
    // Box and button share one layout that spans three columns, so the box takes the width left
    // when BTProc is hidden.
    g->addLayout(local, r++, 1, 1, 3);
    g->addWidget(rotulo(frame, "User Name"), r, 0);
    g->addWidget(Txt_User_, r, 1);
    g->addWidget(rotulo(frame, "Senha"), r, 2);
    g->addWidget(Txt_Senha_, r++, 3);
    g->addWidget(rotulo(frame, "Endereço servidor"), r, 0);
    g->addWidget(Txt_End_Serv_, r++, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // After five rows the counter is 5, an empty row that takes up the spare height and keeps the
    // fields at the top.
    g->setRowStretch(r, 1);
}

void PRC_PARA_BD::montaImpressoras(QWidget* aba)
{
    auto* v = new QVBoxLayout(aba);
    auto* frame = new QGroupBox(Q("Parametros Impressoras"), aba);
    v->addWidget(frame);
    auto* g = new QGridLayout(frame);
    // Each line holds the address of the member that is to receive the combo, so a single loop
    // creates the control, stores it and places it beside its caption.
    struct Linha {
        QComboBox** c;
        const char* nome;
        const char* texto;
    };
    // This is the order on the screen, not the order of saving: here Duplicatas comes before
    // Boletas.
    const Linha linhas[] = {
        {&CboImp_NF_, "CboImp_NF", "Impressora Nota Fiscal"},
        {&CboImp_DUPL_, "CboImp_DUPL", "Impressora Duplicatas"},
        {&CboImp_Boleta_, "CboImp_Boleta", "Impressora Boletas"},
        {&CboImp_Ped_, "CboImp_Ped", "Impressora Pedido"},
        {&Cbo_Imp_EF_, "Cbo_Imp_EF", "Impressora Escrita Fiscal"},
        {&CboImp_Diversos_, "CboImp_Diversos", "Impressões diversas"},
        {&CboImp_OS_, "CboImp_OS", "Impressora Ordem Serviço"},
        {&CboImp_Chq_, "CboImp_Chq", "Porta Impressora de cheques"},
    };
    int r = 0;
    for (const auto& l : linhas) {
        *l.c = combo(frame, l.nome, true);
        (*l.c)->setMinimumWidth(Pixels(3000));
        g->addWidget(rotulo(frame, l.texto), r, 0);
        g->addWidget(*l.c, r++, 1);
    }
    g->setColumnStretch(1, 1);
    g->setRowStretch(r, 1);
}

void PRC_PARA_BD::montaSistema(QWidget* aba)
{
    auto* v = new QVBoxLayout(aba);
    auto* dirs = new QGroupBox(Q("Diretórios do"), aba);
    dirs->setObjectName("fraDirWindows");
    auto* g = new QGridLayout(dirs);
    lblWindows_ = valor(dirs, "lblWindows");
    lblSystem_ = valor(dirs, "lblSystem");
    lblTemp_ = valor(dirs, "lblTemp");
    g->addWidget(rotulo(dirs, "Windows"), 0, 0);
    g->addWidget(lblWindows_, 0, 1);
    g->addWidget(rotulo(dirs, "System"), 1, 0);
    g->addWidget(lblSystem_, 1, 1);
    auto* temp = rotulo(dirs, "Temp");
    // The temporary folder is shown greyed out, caption and value, though Form_Activate fills it
    // like the others.
    temp->setEnabled(false);
    lblTemp_->setEnabled(false);
    g->addWidget(temp, 2, 0);
    g->addWidget(lblTemp_, 2, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(dirs);

    auto* mem = new QGroupBox(Q("Memória"), aba);
    auto* m = new QGridLayout(mem);
    lblMemFisica_ = valor(mem, "lblMemFisica");
    lblMemFisicaDisp_ = valor(mem, "lblMemFisicaDisp");
    lblMemVirtual_ = valor(mem, "lblMemVirtual");
    lblMemVirtualDisp_ = valor(mem, "lblMemVirtualDisp");
    for (QLabel* l : {lblMemFisica_, lblMemFisicaDisp_, lblMemVirtual_, lblMemVirtualDisp_}) {
        l->setMinimumWidth(Pixels(1300));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Makes one memory bar: a fixed outer frame that is returned for the layout, and an inner
    // filled frame handed back through cheio so that Timer1_Timer can change its width.
    auto barra = [&](const char* nome, QFrame*& cheio) {
        auto* caixaBarra = new QFrame(mem);
        caixaBarra->setFrameShape(QFrame::Box);
        // The 2 extra pixels leave one on each side for the border, so a full bar just fits
        // inside.
        caixaBarra->setFixedSize(Pixels(kLarguraBarraCheia) + 2, 14);
        cheio = new QFrame(caixaBarra);
        cheio->setObjectName(nome);
        cheio->setStyleSheet("background: navy;");
        // The bar starts with no width and stays empty until the first memory reading.
        cheio->setGeometry(1, 1, 0, 12);
        return caixaBarra;
    };
    m->addWidget(rotulo(mem, "Física Total"), 0, 0);
    m->addWidget(lblMemFisica_, 0, 1);
    m->addWidget(rotulo(mem, "Disponível"), 0, 2);
    m->addWidget(lblMemFisicaDisp_, 0, 3);
    m->addWidget(barra("shpMemFisica", barraFisica_), 1, 1, 1, 3);
    m->addWidget(rotulo(mem, "Virtual Total"), 2, 0);
    m->addWidget(lblMemVirtual_, 2, 1);
    m->addWidget(rotulo(mem, "Disponível"), 2, 2);
    m->addWidget(lblMemVirtualDisp_, 2, 3);
    m->addWidget(barra("shpMemVirtual", barraVirtual_), 3, 1, 1, 3);

    auto* fixa = new QLabel(mem);
    fixa->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    imgDisco_ = new QLabel(mem);
    imgDisco_->setObjectName("imgDisco");
    // Three pictures are stored, so figura_ must stay between 0 and 2.
    for (auto icone : {QStyle::SP_DriveHDIcon, QStyle::SP_DriveFDIcon, QStyle::SP_DriveCDIcon})
        imgFiguras_.push_back(style()->standardIcon(icone).pixmap(32, 32));
    imgDisco_->setPixmap(imgFiguras_[0]);
    m->addWidget(fixa, 0, 4, 2, 1);
    m->addWidget(imgDisco_, 2, 4, 2, 1);
    v->addWidget(mem);
    v->addStretch(1);
}

void PRC_PARA_BD::montaBanco(QWidget* aba)
{
    auto* v = new QVBoxLayout(aba);
    auto* frame = new QGroupBox(Q("Informações"), aba);
    v->addWidget(frame);
    v->addStretch(1);
    auto* g = new QGridLayout(frame);
    struct Linha {
        QLabel** l;
        const char* nome;
        const char* texto;
    };
    // Same scheme as the printers: the loop creates each label through the address of its member.
    // The texts come later, from mostraInformacoes.
    const Linha linhas[] = {
        {&lblConectadoBanco_, "lblConectadoBanco", "Conectado ao Servidor"},
        {&lblNomeServidor_, "lblNomeServidor", "Nome do Servidor"},
        {&lblVersaoBanco_, "lblVersaoBanco", "Versão do SGBD"},
        {&lblDataCriacaoBanco_, "lblDataCriacaoBanco", "Criação do SGBD"},
        {&lblSysdate_, "lblSysdate", "Data/Hora do Servidor"},
    };
    int r = 0;
    for (const auto& l : linhas) {
        *l.l = valor(frame, l.nome);
        g->addWidget(rotulo(frame, l.texto), r, 0);
        g->addWidget(*l.l, r++, 1);
    }
    g->setColumnStretch(1, 1);
}

void PRC_PARA_BD::montaOutros(QWidget* aba)
{
    auto* g = new QGridLayout(aba);
    CboBancoPdv_ = combo(aba, "CboBancoPdv", true, listaTipos());
    // Not editable, because the position itself is what is stored: 0 for no, 1 for yes.
    CboPesqBaseLocal_ = combo(aba, "CboPesqBaseLocal", false, {Q("0 - NÃO"), Q("1 - SIM")});
    g->addWidget(rotulo(aba, "Banco de dados do PDV"), 0, 0);
    g->addWidget(CboBancoPdv_, 0, 1);
    g->addWidget(rotulo(aba, "Pesquisa base local"), 1, 0);
    g->addWidget(CboPesqBaseLocal_, 1, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
}

std::vector<QComboBox*> PRC_PARA_BD::combosImpressora() const
{
    // The cheque printer's combo is left out because it lists ports, not printers, and is filled
    // and emptied separately.
    return {CboImp_NF_, CboImp_Boleta_, CboImp_DUPL_, CboImp_Ped_, Cbo_Imp_EF_, CboImp_Diversos_, CboImp_OS_};
}

void PRC_PARA_BD::Limpar()
{
    // The page is hidden, but its controls are still loaded from the file, and Valida writes their
    // values back on saving.
    SSTab1_->setTabVisible(4, false);
    Cbo_BD_->setCurrentIndex(-1);
    Cbo_BD_->setEditText({});
    Cbo_Fomat_Data_->setCurrentIndex(-1);
    Cbo_Fomat_Data_->setEditText({});
    for (QLineEdit* t : {Txt_Servidor_, Txt_Local_BD_, Txt_User_, Txt_Senha_})
        t->clear();
    // The printer and port lists are refilled below, so they are emptied with their texts.
    for (QComboBox* c : combosImpressora())
        c->clear();
    CboImp_Chq_->clear();
    CBO_TP_CON_->setCurrentIndex(0);
    CboPesqBaseLocal_->setCurrentIndex(0);
    LBLInf_->hide();
    SSTab1_->setCurrentIndex(0);
    // The lists are filled before the stored values are shown, so that defineTexto can find a
    // printer's name among the entries.
    Mostra_Impressora();
    MostraParametros();
}

void PRC_PARA_BD::Mostra_Impressora()
{
    const QStringList impressoras = QPrinterInfo::availablePrinterNames();
    for (QComboBox* c : combosImpressora()) {
        c->addItems(impressoras);
        // Qt selects the first entry when an empty combo is filled; index -1 undoes that, so a
        // printer that is not configured shows blank instead of the first one installed.
        c->setCurrentIndex(-1);
    }
    CboImp_Chq_->addItems({"COM1", "COM3", "COM4", Q(kEnviarImpressoesDiversas)});
    CboImp_Chq_->setCurrentIndex(-1);
}

// Loads every field from VEMO2.INI, which needs no database connection. It expects the lists to be
// filled already and ends by adapting the screen to the database type just read.
void PRC_PARA_BD::MostraParametros()
{
    const fs::path ini = ArquivoIni();
    auto le = [&](const char* secao, const char* chave) { return LeIni(secao, chave, ini); };
    const std::string bd(kSecaoBancoDados);

    // Off until mostraInformacoes finds that the type is the embedded database.
    CMD_REPA_BD_->setEnabled(false);
    defineTexto(Cbo_BD_, Q(le(bd.c_str(), "Nome")));

    // A missing or zero "Security" means that the credentials are stored in plain text and are
    // shown as read.
    const bool codificado = valorNumerico(le(bd.c_str(), "Security")) != 0;
    auto credencial = [&](const char* chave) {
        std::string v = le(bd.c_str(), chave);
        if (!codificado) return v;
        try {
            return decodifica(v);
        } catch (const ErroSistema&) {
            return v; // not a scrambled text after all: shown as stored
        }
    };
    mostraTexto(Txt_Servidor_, Q(credencial("Servidor")));
    mostraTexto(Txt_Local_BD_, Q(credencial("Arquivo Dados")));
    mostraTexto(Txt_User_, Q(credencial("User Name")));
    mostraTexto(Txt_Senha_, Q(credencial("Password")));

    defineTexto(Cbo_Fomat_Data_, Q(le(bd.c_str(), "Formato Data")));
    const std::string conexao = le(bd.c_str(), "Conexao");
    if (!apara(conexao).empty()) {
        // A file with several profiles holds a list here, of which only the first number counts:
        // "1×0" gives 1, ODBC. An index outside the combo's entries falls back to 0, OLEDB.
        long i = valorNumerico(conexao);
        CBO_TP_CON_->setCurrentIndex(i >= 0 && i < CBO_TP_CON_->count() ? static_cast<int>(i) : 0);
    }
    mostraTexto(Txt_End_Serv_, Q(le(kSecaoAtualizacao, "Endereco")));

    defineTexto(CboImp_NF_, Q(le(kSecaoImpressoras, "Nota Fiscal")));
    defineTexto(CboImp_Boleta_, Q(le(kSecaoImpressoras, "Boleta")));
    defineTexto(CboImp_DUPL_, Q(le(kSecaoImpressoras, "Duplicata")));
    defineTexto(CboImp_Ped_, Q(le(kSecaoImpressoras, "Pedido")));
    defineTexto(Cbo_Imp_EF_, Q(le(kSecaoImpressoras, "Escrita Fiscal")));
    defineTexto(CboImp_OS_, Q(le(kSecaoImpressoras, "Ordem Servico")));
    defineTexto(CboImp_Diversos_, Q(le(kSecaoImpressoras, "Diversos")));

    std::string porta = le(kSecaoOutros, "Porta Impressora Cheque");
    // The file keeps a fixed value for "use the printer of the other printouts", while the combo
    // shows a sentence for it. Valida translates it back on saving.
    defineTexto(CboImp_Chq_, porta == kPortaImpressoesDiversas ? Q(kEnviarImpressoesDiversas) : Q(porta));

    long pesquisa = valorNumerico(le(kSecaoOutros, "Pesquisar Base Local"));
    // A number that is not a position of the list, such as 7, is shown as 0.
    CboPesqBaseLocal_->setCurrentIndex(
        pesquisa >= 0 && pesquisa < CboPesqBaseLocal_->count() ? static_cast<int>(pesquisa) : 0);
    defineTexto(CboBancoPdv_, Q(le(kSecaoOutros, "Banco Pdv")));

    // Runs after the fields are filled, because the panel is built from the type, server and file
    // shown in them.
    mostraInformacoes();
    Cbo_BD_Click();
}

// Fills the database panel according to the type on the screen: a file-based type shows its file's
// last change, SQL SERVER and ORACLE show a server, and any other type leaves the panel blank.
void PRC_PARA_BD::mostraInformacoes()
{
    for (QLabel* l :
         {lblConectadoBanco_, lblNomeServidor_, lblVersaoBanco_, lblDataCriacaoBanco_, lblSysdate_})
        l->clear();
    const QString tipo = Cbo_BD_->currentText();
    const QString maiusculo = tipo.toUpper();
    // Only the first six letters are compared, so "ACCESS2000" counts as well.
    const bool access = maiusculo.left(6) == "ACCESS";
    const bool sqlite = maiusculo == kTipoBancoArquivo;

    if (access || sqlite) {
        // File-based databases: no server to ask, the file tells its last change.
        lblConectadoBanco_->setText(tipo);
        lblVersaoBanco_->setText(tipo);
        lblNomeServidor_->setText(Txt_Servidor_->text());
        QString quando;
        try {
            // A path that cannot be resolved raises ErroSistema; like a file that does not exist,
            // it leaves the date empty after its caption.
            QFileInfo f(Q(ArquivoBancoEmbutido(S(Txt_Local_BD_->text())).string()));
            if (f.isFile()) quando = QLocale::system().toString(f.lastModified(), QLocale::ShortFormat);
        } catch (const ErroSistema&) {
        }
        lblDataCriacaoBanco_->setText(Q("Ultima Atualização ") + quando);
        lblSysdate_->setText(access ? Q("ACCESS2000 não possui data de servidor")
                                    : Q("SQLITE não possui data de servidor"));
        // Only the embedded database can be compacted here (there is no Jet engine for Access).
        CMD_REPA_BD_->setEnabled(sqlite);
    } else if (maiusculo == "SQL SERVER" || maiusculo == "ORACLE") {
        // The server's name shown here comes from LOMAR.INI, not from the field on the screen.
        const fs::path lomar = fs::path(RetornaDiretorioWindows()) / "LOMAR.INI";
        const QString servidor = Q(LeIni(kSecaoBancoDados, "Servidor", lomar));
        lblConectadoBanco_->setText(servidor);
        lblNomeServidor_->setText(servidor);
        if (maiusculo == "SQL SERVER") {
            lblVersaoBanco_->setText("SQL SERVER");
        } else if (gConexao.aberta()) {
            try {
                if (AbreRecordset(gRecordset, "V$Version", "*"))
                    lblVersaoBanco_->setText(Q(gRecordset.campo(size_t{0}).valor().textoOu("")));
                if (AbreRecordset(gRecordset, "V$Database", "Created"))
                    lblDataCriacaoBanco_->setText(Q(gRecordset["Created"].valor().textoOu("")));
                // V$Version, V$Database and DUAL belong to Oracle, so this part runs for that type
                // alone, and only over an open connection. The date format comes from the
                // connection's globals, with the same delimiter on both sides.
                gUltimoSql = "SELECT TO_CHAR(SYSDATE, " + gDelimitadorDataIni + gFormatoDataSql +
                             gDelimitadorDataIni + ") FROM DUAL";
                db::Recordset rs = gConexao.consulta(gUltimoSql);
                if (!rs.eof()) lblSysdate_->setText(Q(rs.campo(size_t{0}).valor().textoOu("")));
            } catch (const std::exception&) {
                // The panel only informs: what the server does not answer stays empty.
            }
        }
    }
}

void PRC_PARA_BD::Cbo_BD_Click()
{
    // With no type shown, the label and the button stay as they were.
    if (Cbo_BD_->currentText().isEmpty()) return;
    // List positions are compared rather than texts, so "sqlite" typed in lower case still
    // matches. A type that is not in the list gives -1 and is treated as a server reached through
    // a DSN.
    const bool arquivo = indiceLista(Cbo_BD_) == Cbo_BD_->findText(kTipoBancoArquivo);
    BTProc_->setVisible(arquivo);
    Label3_->setText(arquivo ? Q("Nome Banco de Dados") : Q("Nome DSN do Banco"));
}

void PRC_PARA_BD::BTProc_Click()
{
    const QString nome = EscolheArquivoParaAbrir(this, Txt_Local_BD_->text(),
                                                 Q("arquivos de Banco de Dados (*.db *.DB *.sqlite)") + ";;" +
                                                     Q("todos_ os arquivos (*)"));
    // A cancelled dialog keeps what the box held.
    if (!nome.isEmpty()) mostraTexto(Txt_Local_BD_, nome);
    // The focus goes on to the user's name even when no file was chosen.
    Txt_User_->setFocus();
}

// Checks the fields and also saves them: true means that the file has been written. On false a
// message has been shown and the file keeps its earlier contents, with the focus on the field at
// fault when a field check failed.
bool PRC_PARA_BD::Valida()
{
    struct Obrigatorio {
        QString texto;
        const char* mensagem;
        QWidget* campo;
    };
    // The order is that of the messages, and the first empty field stops the check. User name and
    // password are not listed, so they may be empty.
    const Obrigatorio obrigatorios[] = {
        {Cbo_BD_->currentText(), "Escolha um Banco de Dados.", Cbo_BD_},
        {Txt_Servidor_->text(), "Informe o Nome do Servicor.", Txt_Servidor_},
        {Cbo_Fomat_Data_->currentText(), "Escolha o Formato da Data.", Cbo_Fomat_Data_},
        {Txt_Local_BD_->text(), "Informe o Local do Banco de Dados.", Txt_Local_BD_},
    };
    for (const auto& o : obrigatorios) {
        if (o.texto.isEmpty()) {
            MostraInconsistencia(o.mensagem);
            o.campo->setFocus();
            return false;
        }
    }

    // The screen edits a single profile. When the file holds several, MostraParametros shows their
    // entries joined by this separator, and saving is refused so that the list is not scrambled as
    // if it were one value.
    const std::string separador(kSeparadorPerfis);
    QLineEdit* credenciais[] = {Txt_Servidor_, Txt_Local_BD_, Txt_User_, Txt_Senha_};
    for (QLineEdit* t : credenciais) {
        if (S(t->text()).find(separador) != std::string::npos) {
            MostraInconsistencia(kMsgVariosPerfisTela);
            t->setFocus();
            return false;
        }
    }

    ParametrosIni p;
    p.tipo = S(Cbo_BD_->currentText());
    p.servidor = S(Txt_Servidor_->text());
    p.formatoData = S(Cbo_Fomat_Data_->currentText());
    p.arquivoDados = S(Txt_Local_BD_->text());
    p.usuario = S(Txt_User_->text());
    p.senha = S(Txt_Senha_->text());
    p.indiceConexao = indiceLista(CBO_TP_CON_);
    p.endereco = S(Txt_End_Serv_->text());
    // Same order as the keys in GravaParametrosIni: invoice, boleta, duplicata, order, tax
    // records, other printouts, service order.
    p.impressoras = {S(CboImp_NF_->currentText()),   S(CboImp_Boleta_->currentText()),
                     S(CboImp_DUPL_->currentText()), S(CboImp_Ped_->currentText()),
                     S(Cbo_Imp_EF_->currentText()),  S(CboImp_Diversos_->currentText()),
                     S(CboImp_OS_->currentText())};
    p.bancoPdv = S(CboBancoPdv_->currentText());
    p.pesquisaBaseLocal = CboPesqBaseLocal_->currentIndex();
    const QString porta = CboImp_Chq_->currentText();
    // The reverse of the translation in MostraParametros, so the file gets the fixed value and not
    // the sentence shown.
    p.portaCheque = porta == Q(kEnviarImpressoesDiversas) ? std::string(kPortaImpressoesDiversas) : S(porta);
    try {
        GravaParametrosIni(p, ArquivoIni());
    } catch (const std::exception& e) {
        // ErroSistema carries a description meant for the user; for any other exception the
        // standard text is shown. In both cases the screen stays open with what was typed.
        const auto* erro = dynamic_cast<const ErroSistema*>(&e);
        MostraInconsistencia(erro ? erro->descricao() : std::string(e.what()));
        return false;
    }
    return true;
}

void PRC_PARA_BD::mostraInf(const QString& texto)
{
    LBLInf_->setText(texto);
    LBLInf_->show();
}

void PRC_PARA_BD::Cmd_Grv_Click()
{
    // Looked up before Valida, which creates the file when there is none.
    const bool existia = fs::exists(ArquivoIni());
    if (!Valida()) return;
    if (!existia) {
        // The connection routine that opened the screen reads the new file once it closes.
        mostraInf(Q("Criação do Arquivo Arquivo INI Realizada com Sucesso"));
        // The dialog is not closed here, so the message stays in view until the user closes the
        // window.
        return;
    }
    mostraInf(Q("Alteração do Arquivo Arquivo INI Realizada com Sucesso."));
    // The open connection is closed first, so that the call below starts a new one.
    if (gConexao.aberta()) gConexao.fecha();
    AbreConexao(gConexao); // the profile kept since the first connection of the run
    accept();
    // The screen has closed by now, even when the connection failed; without a connection the
    // master user cannot be created.
    if (!gConexao.aberta()) return;
    try {
        // The follow-up screens of the suite that would take this result are not part of this program.
        CriaUsuarioMaster();
    } catch (const ErroSistema& e) {
        MostraInconsistencia(e.descricao());
    }
}

// Compacts the embedded database. The program's own connection is closed first and opened again at
// the end, on success and on failure alike, so that the rest of the program finds it as before.
void PRC_PARA_BD::CMD_REPA_BD_Click()
{
    UI().ponteiroOcupado();
    try {
        if (gConexao.aberta()) gConexao.fecha();
        mostraInf(Q("Verificando integridade do banco de dados, aguarde..."));
        // Lets the waiting message be painted before the compaction, which keeps the interface
        // busy until it ends.
        UI().processaEventos();
        // Works on the profile kept for this run, not on what the fields show, which may not have
        // been saved.
        const DestinoConexao destino = MontaConexao(gPerfil);
        if (!destino.embutido)
            throw ErroSistema(9999, "Somente o banco de dados embutido pode ser compactado.", "CMD_REPA_BD");
        CompactaBancoEmbutido(destino.stringConexao);
        AbreConexao(gConexao);
        mostraInf(Q("Verificação efetuada com sucesso"));
        UI().processaEventos();
    } catch (const std::exception&) {
        // The refused repair leaves no "aguarde" behind.
        LBLInf_->clear();
        LBLInf_->hide();
        // One message covers every failure, including the refusal of a database that is not the
        // embedded one.
        MostraInconsistencia("Solicite a todos os usuários que fechem os sistemas!");
        AbreConexao(gConexao);
    }
    UI().ponteiroNormal();
}

void PRC_PARA_BD::Form_Activate()
{
    UI().ponteiroOcupado();
    auto mostra = [](QLabel* l, const std::string& pasta) {
        // An empty folder name stands for a failed lookup and is shown as "ERRO".
        l->setText(pasta.empty() ? "ERRO" : Q(" " + pasta));
    };
    std::string windows, temp;
    try {
        windows = RetornaDiretorioWindows();
    } catch (const std::exception&) {
    }
    std::error_code ec;
    // This overload reports a failure through ec instead of raising it, and then returns an empty
    // path, which also ends up as "ERRO".
    temp = fs::temp_directory_path(ec).string();
    // Trailing slashes are removed, so "/tmp/" becomes "/tmp"; the size test keeps the root "/"
    // whole.
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    mostra(lblWindows_, windows);
    // The folder of the system's shared libraries stands in for the Windows System folder.
    mostra(lblSystem_, S(QLibraryInfo::path(QLibraryInfo::LibrariesPath)));
    mostra(lblTemp_, temp);
    // Takes a first reading at once instead of waiting a second for the timer.
    Timer1_Timer();
    UI().ponteiroNormal();
}

void PRC_PARA_BD::Timer1_Timer()
{
    imgDisco_->setPixmap(imgFiguras_[static_cast<size_t>(figura_)]);
    // Runs 0, 1, 2 and back to 0, one picture for each tick.
    figura_ = figura_ == 2 ? 0 : figura_ + 1;

    const std::optional<MemoriaSistema> m = LeMemoriaSistema();
    // Without a reading the labels and bars keep their last values, while the picture has already
    // changed.
    if (!m) return;
    const QLocale local = QLocale::system();
    auto kb = [&](long long v) { return local.toString(v) + "K"; };
    lblMemFisica_->setText(kb(m->fisicaTotal));
    lblMemFisicaDisp_->setText(kb(m->fisicaDisponivel));
    lblMemVirtual_->setText(kb(m->virtualTotal));
    lblMemVirtualDisp_->setText(kb(m->virtualDisponivel));
    // The bar widths are computed in twips and turned into pixels only here.
    barraFisica_->setFixedWidth(Pixels(LarguraBarraFisica(*m)));
    barraVirtual_->setFixedWidth(Pixels(LarguraBarraVirtual(*m)));
}

bool PRC_PARA_BD::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter acts as Tab: the focus moves to the next control.
            focusNextChild();
            // The key stops here; passed on, Enter could also press a button or close the dialog.
            return true;
        }
    } else if (evento->type() == QEvent::FocusIn) {
        // These controls select their whole text when they get the focus.
        QWidget* w = qobject_cast<QWidget*>(objeto);
        QLineEdit* texto = qobject_cast<QLineEdit*>(w);
        // For an editable combo the text to select is in its inner edit line; a combo that is not
        // editable has none and is left alone.
        if (auto* c = qobject_cast<QComboBox*>(w)) texto = c->lineEdit();
        const QWidget* selecionam[] = {Cbo_BD_,      Cbo_Fomat_Data_, Txt_Servidor_, Txt_Local_BD_,
                                       Txt_User_,    Txt_Senha_,      CboImp_NF_,    CboImp_Boleta_,
                                       CboImp_DUPL_, CboImp_OS_};
        // The selection waits until the control has finished handling the focus event, which could
        // otherwise undo it. With the edit line as context, the call is dropped if that control is
        // destroyed first.
        if (texto && std::find(std::begin(selecionam), std::end(selecionam), w) != std::end(selecionam))
            QTimer::singleShot(0, texto, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(objeto, evento);
}

void PRC_PARA_BD::changeEvent(QEvent* evento)
{
    QDialog::changeEvent(evento);
    // This event comes both when the window gains and when it loses activation; the test keeps
    // only the gain, so the folders and memory are read again on each return to the window.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void PRC_PARA_BD::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Centres the window in the screen's free area: on 1920 by 1080, a window of 500 by 400 goes
    // to 710, 340.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    Timer1_->start();
}

void PRC_PARA_BD::hideEvent(QHideEvent* evento)
{
    // No memory is read while the window is hidden.
    Timer1_->stop();
    QDialog::hideEvent(evento);
}

// QDialog sends accept and reject through here, so the screen leaves the registry whichever way it
// is closed.
void PRC_PARA_BD::done(int resultado)
{
    RegistroTelaShell(*this, false);
    QDialog::done(resultado);
}

void InstalaTelaParametros()
{
    gMostraParametros = [] {
        // A new screen is built for each call, so the fields come from the file as it is at that
        // moment.
        PRC_PARA_BD tela;
        if (tela.autorizada()) tela.exec();
        VerificaEncerramento(); // "A&bortar" of an error dialog over the screen

    };
}

} // namespace ambrel
