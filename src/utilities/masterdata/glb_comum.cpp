// The master-data editor GLB_COMUM (see glb_comum.h).
#include "utilities/masterdata/glb_comum.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>
#include <cctype>

#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"
#include "platform/erro.h"
#include "platform/formato_exibicao.h"
#include "platform/twips.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/registro_forms.h"

namespace ambrel {

namespace {

constexpr int kLinhasPorEventos = 200; // the list loading lets pending events run this often
constexpr const char* kMsgRegistroExcluido = "Registro excluído por outra estação; não foi gravado.";
constexpr const char* kMsgRegistroAlterado =
    "Registro alterado por outra estação; não foi gravado. Carregue-o novamente.";
constexpr const char* kMsgRegistroAlteradoExclusao =
    "Registro alterado por outra estação; não foi excluído. Carregue-o novamente.";

// The conversion stops at the first NUL, so a text with one inside would lose its tail here.
QString u(const std::string& s)
{
    return QString::fromUtf8(s.c_str());
}

std::string s(const QString& q)
{
    return q.toStdString();
}

// Measures are in twips, a twentieth of a point, so at 96 dpi 15 of them make a pixel and a width
// of 885 comes to 59. A width without a height takes the height of the size hint, and with neither
// the widget is just moved.
void poe(QWidget* w, int left, int top, int largura = 0, int altura = 0)
{
    w->move(Pixels(left), Pixels(top));
    if (largura > 0 && altura > 0)
        w->resize(Pixels(largura), Pixels(altura));
    else if (largura > 0)
        w->resize(Pixels(largura), w->sizeHint().height());
}

// The numeric value of a text's leading digits (VB's Val on a code), 0 when it starts otherwise.
long long valorInicial(const std::string& t)
{
    // "12a" gives 12, while "a12", an empty text and blanks give 0, so a zero result does not
    // prove that a zero was typed.
    std::size_t i = t.find_first_not_of(' ');
    long long v = 0;
    for (; i != std::string::npos && i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
        // Stops before the value can overflow: the largest v that goes on has 14 digits, so the
        // result has at most 15.
        if (v > 99999999999999LL) break;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

// The same with a leading minus sign ("-5" is -5).
long long valorComSinal(const std::string& t)
{
    // Blanks before and after the sign are skipped: " - 5" gives -5. A second sign ends the
    // number, so "--5" gives 0.
    const std::size_t i = t.find_first_not_of(' ');
    if (i != std::string::npos && t[i] == '-') return -valorInicial(t.substr(i + 1));
    return valorInicial(t);
}

// The strict counterpart of valorInicial: the whole text must be digits, 1 to 15 of them, with no
// sign or blank. The output may hold a partial value after a refusal ("12a" leaves 12), so it
// counts only when the result is true.
bool inteiro(const std::string& t, long long& v)
{
    if (t.empty() || t.size() > 15) return false;
    v = 0;
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// Goes through QString so that accented letters change too, which a byte-wise conversion of UTF-8
// would miss: "ção" becomes "ÇÃO".
std::string maiusculas(const std::string& t)
{
    return s(u(t).toUpper());
}

void enche(QComboBox* c, const std::vector<std::string>& itens)
{
    c->clear();
    for (const std::string& i : itens)
        c->addItem(u(i));
}

// Selects the item at a stored position; a value the list cannot show (outside it, or null)
// selects none.
void seleciona(QComboBox* c, const db::Valor& v, bool nuloZero)
{
    // The flag decides what a null column shows: the first item, or nothing. The difference
    // matters on saving, since colunasExtras leaves out a position column whose combo has no
    // selection.
    long long pos = v.nulo() ? (nuloZero ? 0 : -1) : v.inteiro();
    c->setCurrentIndex(pos >= 0 && pos < c->count() ? static_cast<int>(pos) : -1);
}

// The list of records: a click, or a move of the current cell, brings its row into view as any list
// does, but never scrolls sideways. The header's trailing blanks make the description column wider
// than the list, so a click in it would otherwise scroll to the column's empty far end.
class GradeRegistros : public QTableWidget {
  public:
    using QTableWidget::QTableWidget;
    void scrollTo(const QModelIndex& indice, ScrollHint dica) override
    {
        const int lado = horizontalScrollBar()->value();
        QTableWidget::scrollTo(indice, dica);
        horizontalScrollBar()->setValue(lado);
    }
};

// The header format of a flexible grid ("Código |< Descrição   ..."): row 0 holds the header texts,
// "<" aligns a column left, and the trailing blanks of a header widen its column.
void formatoCabecalho(QTableWidget* g, const std::string& formato)
{
    std::vector<std::string> celulas;
    std::size_t inicio = 0;
    for (;;) {
        std::size_t barra = formato.find('|', inicio);
        // For the last cell barra is npos, and the oversized length that results is cut by substr
        // at the end of the text. "Código |< Descrição" splits into "Código " and "< Descrição".
        celulas.push_back(formato.substr(inicio, barra - inicio));
        if (barra == std::string::npos) break;
        inicio = barra + 1;
    }
    g->setColumnCount(static_cast<int>(celulas.size()));
    if (g->rowCount() < 1) g->setRowCount(1);
    const QFontMetrics fm(g->font());
    for (int c = 0; c < static_cast<int>(celulas.size()); ++c) {
        std::string texto = celulas[static_cast<std::size_t>(c)];
        Qt::Alignment alinhamento = Qt::AlignLeft;
        if (!texto.empty() && (texto[0] == '<' || texto[0] == '>' || texto[0] == '^')) {
            alinhamento = texto[0] == '<'   ? Qt::AlignLeft
                          : texto[0] == '>' ? Qt::AlignRight
                                            : Qt::AlignHCenter;
            // The mark goes before the width is measured, so it neither shows nor counts.
            texto.erase(0, 1);
        }
        // Measured before trimming, because the trailing blanks are what carry the intended width;
        // the item below gets the trimmed text.
        g->setColumnWidth(c, fm.horizontalAdvance(u(texto)) + 8);
        const std::size_t ini = texto.find_first_not_of(' ');
        const std::size_t fim = texto.find_last_not_of(' ');
        auto* item =
            new QTableWidgetItem(u(ini == std::string::npos ? "" : texto.substr(ini, fim - ini + 1)));
        item->setTextAlignment(alinhamento | Qt::AlignVCenter);
        // Leaves out the selectable and editable flags, so the header row cannot be picked like a
        // record.
        item->setFlags(Qt::ItemIsEnabled);
        g->setItem(0, c, item);
    }
}

std::string cabecalho(int espacos)
{
    return "Código |< Descrição" + std::string(static_cast<std::size_t>(espacos), ' ');
}

// Starts with a bar because it is appended to cabecalho(), extending the two basic columns to
// five, in the order in which CarregaGrid selects the fiscal region's fields.
const char* const kCabecalhoRegiao =
    "|< Regime Tributário |< Compõe frete na base ICMS? |< Gera imposto retido?                           ";

// The error dialog of a save or a delete (Cancel only), the open transaction rolled back.
void erroDaTransacao(const ErroSistema& e)
{
    bool conexao = false;
    TrataErro(e, true, false, true, conexao, false, GLB_COMUM::kNome);
    // The depth is checked because the error may come before the transaction began or after it was
    // already undone.
    if (gConexao.profundidadeTransacao() > 0) DesfazTransacaoAberta();
}

std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

} // namespace

GLB_COMUM::GLB_COMUM(QWidget* parent) : QWidget(parent)
{
    setObjectName(kNome);
    setWindowTitle(u("Cadastro"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    // Closing destroys the screen, so a pointer returned by AbreCadastro is good only while the
    // window is open.
    setAttribute(Qt::WA_DeleteOnClose);
    montaTela();
    // Installed on the application, so that keys and focus changes of all child widgets pass
    // through eventFilter; that method drops what belongs to other windows.
    qApp->installEventFilter(this);
}

GLB_COMUM::~GLB_COMUM()
{
    // Repeats what closeEvent does, for a screen destroyed without having been closed, as when
    // AbreCadastro deletes one whose parameters fail.
    EsqueceTela(this);
}

// Builds every control once, for all the tables this editor serves. The extra fields start hidden,
// and layoutExtras later shows, moves and relabels those the table's rule calls for. Positions are
// relative to the frame a control sits in.
void GLB_COMUM::montaTela()
{
    setFixedSize(Pixels(13065), Pixels(9015));
    auto label = [](QWidget* pai, const char* nome, const char* texto) {
        auto* l = new QLabel(u(texto), pai);
        l->setObjectName(nome);
        return l;
    };
    auto combo = [](QWidget* pai, const char* nome) {
        auto* c = new QComboBox(pai);
        c->setObjectName(nome);
        c->setEditable(false);
        c->hide();
        return c;
    };
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::NoFrame);
    poe(Frame1, 0, 0, 13035, 1095);
    Label3 = label(Frame1, "Label3", "Código");
    poe(Label3, 30, 0);
    MSK_CD = new QLineEdit(Frame1);
    MSK_CD->setObjectName("MSK_CD");
    poe(MSK_CD, 30, 210, 885, 285);
    Label2 = label(Frame1, "Label2", "Descrição");
    poe(Label2, 30, 525);
    TXT_DS = new QLineEdit(Frame1);
    TXT_DS->setObjectName("TXT_DS");
    TXT_DS->setMaxLength(50);
    poe(TXT_DS, 0, 735, 11895, 285);
    CMD_COPIAR = new QPushButton(u("&Copiar"), Frame1);
    CMD_COPIAR->setObjectName("CMD_COPIAR");
    poe(CMD_COPIAR, 11940, 660, 1005, 345);
    connect(CMD_COPIAR, &QPushButton::clicked, this, [this] { CMD_COPIAR_Click(); });

    CboStsBanco = combo(Frame1, "CboStsBanco");
    poe(CboStsBanco, 960, 210, 3945);
    LblStatusBcGrupo = label(Frame1, "LblStatusBcGrupo", "Status");
    poe(LblStatusBcGrupo, 960, 0);
    CBO_TP_FORN = combo(Frame1, "CBO_TP_FORN");
    poe(CBO_TP_FORN, 5200, 210, 4815);
    LBL_TP_FORN = label(Frame1, "LBL_TP_FORN", "");
    poe(LBL_TP_FORN, 5200, 30);
    txtQtdNfImpressaoBoleto = new QLineEdit(Frame1);
    txtQtdNfImpressaoBoleto->setObjectName("txtQtdNfImpressaoBoleto");
    // Accepts an optional minus and up to nine digits. Negative numbers can therefore be typed,
    // and Valida resets those below -1.
    txtQtdNfImpressaoBoleto->setValidator(
        new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,9}"), txtQtdNfImpressaoBoleto));
    poe(txtQtdNfImpressaoBoleto, 4920, 210, 2715, 285);
    lblQtdNfImpressaoBoleto =
        label(Frame1, "lblQtdNfImpressaoBoleto", "Qtd de notas fiscais na imp. do boleto");
    poe(lblQtdNfImpressaoBoleto, 4920, 0);
    txtSiglaEspecialidade = new QLineEdit(Frame1);
    txtSiglaEspecialidade->setObjectName("txtSiglaEspecialidade");
    poe(txtSiglaEspecialidade, 10200, 210, 2715, 285);
    lblSiglaEspecialidade = label(Frame1, "lblSiglaEspecialidade", "Sigla especialidade");
    poe(lblSiglaEspecialidade, 10200, 10);
    CBO_STS = combo(Frame1, "CBO_STS");
    poe(CBO_STS, 10200, 400, 2715);
    for (QWidget* w : std::initializer_list<QWidget*>{LblStatusBcGrupo, LBL_TP_FORN, txtQtdNfImpressaoBoleto,
                                                      lblQtdNfImpressaoBoleto, txtSiglaEspecialidade,
                                                      lblSiglaEspecialidade})
        w->hide();

    Frame2 = new QFrame(this);
    Frame2->setObjectName("Frame2");
    Frame2->setFrameShape(QFrame::Box);
    poe(Frame2, 0, 1020, 13035, 7965);
    Label1 = label(Frame2, "Label1", "Titulo da Grid");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameShape(QFrame::Box);
    QFont f = Label1->font();
    f.setPointSizeF(9.75);
    Label1->setFont(f);
    poe(Label1, 45, 135, 12855, 315);
    MSHFlexGridRegistros = new GradeRegistros(2, 2, Frame2);
    MSHFlexGridRegistros->setObjectName("MSHFlexGridRegistros");
    MSHFlexGridRegistros->horizontalHeader()->hide();
    MSHFlexGridRegistros->verticalHeader()->hide();
    MSHFlexGridRegistros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSHFlexGridRegistros->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSHFlexGridRegistros->setSelectionMode(QAbstractItemView::SingleSelection);
    poe(MSHFlexGridRegistros, 45, 450, 12855, 7395);
    formatoCabecalho(MSHFlexGridRegistros, cabecalho(244));
    // Signals the row alone: a double click in any column opens the same record.
    connect(MSHFlexGridRegistros, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { abreLinhaDaGrade(linha); });
}

void GLB_COMUM::InicializaVariaveis(const std::string& parametros)
{
    // Must run before Form_Load, which already needs the table name and the title. The rule may
    // come out null for a table without special handling, so users of regra_ test it first or rely
    // on a caller that did.
    p_ = InterpretaParametrosCadastro(parametros);
    regra_ = RegraDaTabela(p_.tabela);
    // A numeric code takes digits only, typed or pasted: it is written into SQL from an integer.
    MSK_CD->setValidator(p_.delimitador().empty()
                             ? new QRegularExpressionValidator(QRegularExpression("[0-9]{0,15}"), MSK_CD)
                             : nullptr);
}

bool GLB_COMUM::Form_Load()
{
    setProperty("tag", u(p_.tabela));
    setWindowTitle(u(p_.titulo));
    Label1->setText(u(p_.titulo));
    move(0, 0);
    // Access is granted per table rather than for the editor as a whole: the screen name carries
    // the table in capitals, as in "_BC_BANCO".
    const std::string nomeTela = std::string(kNome) + "_" + maiusculas(p_.tabela);
    // Repeats the whole load when TrataErro answers true after an error, and gives up with false
    // otherwise. The caller disposes of the screen in that case.
    for (;;) {
        try {
            AbreConexao(gConexao);
            RegistraForm(this, p_.tabela, false);
            if (!ValidaAcessoUsuario(gCodUsuario, 1, nomeTela)) {
                close();
                return false;
            }
            // The main window may not be loaded; without it the screen works but is not entered in
            // the list of open forms.
            if (MdiMenuCarregado()) {
                LigaProtocoloTelas(MdiMenu());
                IncluiFormAberto(s(windowTitle()), s(objectName()), MdiMenu().LstFormAberto());
            }
            Limpar();
            mRs = db::Recordset();
            DefineTelaAtiva(this);
            return true;
        } catch (const ProgramaEncerrado&) {
            // Passed on untouched, so that the end of the program is not shown and retried as a
            // database error.
            throw;
        } catch (const ErroSistema& e) {
            bool conexao = false;
            if (!TrataErro(e, true, true, false, conexao, true, kNome)) return false;
        }
    }
}

// The mode drives the toolbar and the meaning of the main command: 1 is idle after Limpar, 2 a new
// record being typed, 4 a stored record loaded by BuscaCodigo, and 0 a screen being closed.
void GLB_COMUM::defineModo(int modo)
{
    mEstado = modo;
    AtualizaBarraFerramentas(mEstado, false);
}

void GLB_COMUM::Limpar()
{
    move(0, 0);
    AbreConexao(gConexao);
    // With no loaded code, registroCarregado() turns false, so nothing typed from here on can be
    // taken for an update of the previous record.
    codigoCarregado_.clear();
    valoresCarregados_.clear();
    TXT_DS->clear();
    defineModo(1);
    long long tamanho = 0;
    // A size parameter that is not a plain number, an empty one included, falls back to 60
    // characters.
    TXT_DS->setMaxLength(inteiro(p_.tamanhoDescricao, tamanho) ? static_cast<int>(tamanho) : 60);
    CarregaGrid();
    // For a numeric code this reads as zero, which salva takes as the request to draw the next
    // code.
    MSK_CD->setText("0000");
    // Refilled on every clearing, and before layoutExtras, because the fiscal region replaces
    // these items with yes and no.
    enche(CboStsBanco, ItensStatus());
    mInterrompeCarga = false;
    if (!p_.camposExtras) {
        escondeExtras();
        txtQtdNfImpressaoBoleto->clear();
        txtSiglaEspecialidade->clear();
        CBO_TP_FORN->setCurrentIndex(CBO_TP_FORN->count() > 0 ? 0 : -1);
        CboStsBanco->setCurrentIndex(0);
    } else {
        layoutExtras();
    }
    // The entry area stays locked until Acao_momento starts a record or BuscaCodigo loads one.
    Desabilita_frm();
}

void GLB_COMUM::escondeExtras()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             CboStsBanco, LblStatusBcGrupo, CBO_TP_FORN, LBL_TP_FORN, CBO_STS, txtQtdNfImpressaoBoleto,
             lblQtdNfImpressaoBoleto, txtSiglaEspecialidade, lblSiglaEspecialidade})
        w->hide();
}

void GLB_COMUM::layoutExtras()
{
    // Starts from everything hidden, so the controls of a previous layout cannot remain beside the
    // current ones.
    escondeExtras();
    if (!regra_) return;
    auto esquerda = [](QWidget* w, int left) { w->move(Pixels(left), w->y()); };
    switch (regra_->tipo) {
    case TipoRegra::TipoFornecedor:
    case TipoRegra::Papel:
        // Supplier types and papers share the same combo and label; just the items and the caption
        // differ.
        enche(CBO_TP_FORN, regra_->tipo == TipoRegra::TipoFornecedor ? ItensTipoFornecedor() : ItensPapel());
        LBL_TP_FORN->setText(u(regra_->tipo == TipoRegra::TipoFornecedor
                                   ? "Classificação de fornecedor no Sintegra"
                                   : "Tipo do papel"));
        LBL_TP_FORN->show();
        CBO_TP_FORN->show();
        CBO_TP_FORN->setCurrentIndex(0);
        break;
    case TipoRegra::Banco:
        LblStatusBcGrupo->show();
        CboStsBanco->show();
        CboStsBanco->setCurrentIndex(0);
        // A setting decides whether the quantity box is shown. Its visibility then governs the
        // rest: BuscaCodigo reads the column and colunasExtras updates it only while the box is
        // visible.
        if (valorInicial(BuscaConfiguracao(kNome, "FLAG_IMPRIMIR_NF_BOLETO")) != 0) {
            lblQtdNfImpressaoBoleto->show();
            txtQtdNfImpressaoBoleto->show();
        }
        break;
    case TipoRegra::GrupoEconomico:
        LblStatusBcGrupo->show();
        CboStsBanco->show();
        CboStsBanco->setCurrentIndex(0);
        break;
    case TipoRegra::RegiaoFiscal:
        // The fiscal region borrows controls named for other tables: this combo holds the regime,
        // CboStsBanco the freight answer and CBO_STS the withheld tax answer. BuscaCodigo and
        // colunasExtras must keep the same pairing.
        enche(CBO_TP_FORN, ItensRegime());
        CBO_TP_FORN->setCurrentIndex(0);
        LBL_TP_FORN->setText(u("Regime Tributário"));
        for (QWidget* w : {static_cast<QWidget*>(CBO_TP_FORN), static_cast<QWidget*>(LBL_TP_FORN)}) {
            w->show();
            esquerda(w, 960);
        }
        enche(CboStsBanco, ItensSimNao());
        CboStsBanco->setCurrentIndex(0);
        LblStatusBcGrupo->setText(u("Compõe frete na base ICMS?"));
        for (QWidget* w : {static_cast<QWidget*>(CboStsBanco), static_cast<QWidget*>(LblStatusBcGrupo)}) {
            w->show();
            esquerda(w, 6000);
        }
        lblSiglaEspecialidade->setText(u("Gera imposto retido?"));
        lblSiglaEspecialidade->show();
        esquerda(lblSiglaEspecialidade, 10200);
        CBO_STS->show();
        CBO_STS->move(Pixels(10200), Pixels(210));
        enche(CBO_STS, ItensSimNao());
        CBO_STS->setCurrentIndex(0);
        break;
    case TipoRegra::Especialidade:
        txtSiglaEspecialidade->show();
        lblSiglaEspecialidade->show();
        esquerda(txtSiglaEspecialidade, 960);
        esquerda(lblSiglaEspecialidade, 960);
        txtSiglaEspecialidade->clear();
        break;
    default:
        break;
    }
}

// Rebuilds the list from the table, ordered by description. Pending events run during the load, so
// the screen can receive keys meanwhile, and Esc, caught in eventFilter, can end it early with the
// rows read so far kept.
void GLB_COMUM::CarregaGrid()
{
    int linhas = 0;
    LimpaGrid(MSHFlexGridRegistros, linhas);
    const bool regiao = p_.camposExtras && regra_ && regra_->tipo == TipoRegra::RegiaoFiscal;
    // Field order matters, as the loop below reads by position. With table EST_PROD_GVT, fields
    // CD_GVT and DS_GVT and company 3, a company table gives "SELECT CD_GVT,DS_GVT FROM
    // EST_PROD_GVT WHERE CD_EMP =3 ORDER BY DS_GVT".
    std::string sql = "SELECT " + p_.campoCodigo + "," + p_.campoDescricao;
    if (regiao)
        sql += ", ISNULL(TIPO_REGIME_EMPRESA,0)TP_REGIME, FLAG_FRETE_BASE_ICMS, FLAG_GERAR_IMPOSTO_RETIDO";
    sql += " FROM " + p_.tabela;
    if (!p_.global()) sql += " WHERE CD_EMP =" + empresa();
    sql += " ORDER BY " + p_.campoDescricao;
    if (p_.global())
        formatoCabecalho(MSHFlexGridRegistros,
                         regiao ? cabecalho(112) + kCabecalhoRegiao : cabecalho(p_.camposExtras ? 244 : 248));
    gUltimoSql = sql;
    // Reset before reading, so that an Esc pressed earlier does not stop this load after its first
    // row.
    mInterrompeCarga = false;
    mRs = AbreConsulta(sql);
    int lidas = 0;
    while (mRs.aberto() && !mRs.eof()) {
        std::vector<std::string> celulas = {formataCodigo(mRs.campo(0).textoOu("")),
                                            mRs.campo(1).textoOu("")};
        if (regiao) {
            // A null becomes -1 and not 0, which keeps "not informed" apart from the first choice
            // when the texts are looked up.
            auto numeroOu = [](const db::Valor& v) { return v.nulo() ? -1LL : v.inteiro(); };
            celulas.push_back(TextoRegime(numeroOu(mRs.campo(2))));
            celulas.push_back(TextoSimNao(numeroOu(mRs.campo(3))));
            celulas.push_back(TextoSimNao(numeroOu(mRs.campo(4))));
        }
        const int r = MSHFlexGridRegistros->rowCount();
        MSHFlexGridRegistros->insertRow(r);
        // Cells beyond the columns set by the header are dropped.
        for (int c = 0; c < static_cast<int>(celulas.size()) && c < MSHFlexGridRegistros->columnCount(); ++c)
            MSHFlexGridRegistros->setItem(r, c,
                                          new QTableWidgetItem(u(celulas[static_cast<std::size_t>(c)])));
        mRs.moveNext();
        // Row 200, 400 and so on let events through, which is where an Esc can set the flag tested
        // on the next line.
        if (++lidas % kLinhasPorEventos == 0) UI().processaEventos();
        if (mInterrompeCarga) break;
    }
    if (lidas > 0) {
        // Done only when something was read, so an empty table keeps the rows that LimpaGrid left.
        RemoveLinhaGrid(MSHFlexGridRegistros, 1);
        ColoreLinhasGrid(MSHFlexGridRegistros, 0, 1, true);
    }
    mRs = db::Recordset();
    mInterrompeCarga = false;
}

// Turns the mask's optional digits into compulsory ones: with "####" the code 7 is formatted by
// "0000" and shows as "0007". Text codes, and values that are not plain digits, come back
// unchanged.
std::string GLB_COMUM::formataCodigo(const std::string& codigo) const
{
    if (!p_.delimitador().empty()) return codigo;
    long long v = 0;
    if (!inteiro(codigo, v)) return codigo;
    std::string mascara = p_.mascaraCodigo;
    for (char& c : mascara)
        if (c == '#') c = '0';
    return FormataExibicao(static_cast<double>(v), mascara);
}

// Gives the code as it is written into SQL. A numeric one is rebuilt from its integer, so "0007"
// and "7" both give "7", and an empty or non-numeric box returns false. A text code is put in
// capitals and quoted by TextoSql, and does not fail here.
bool GLB_COMUM::codigoSql(std::string& sql) const
{
    const std::string texto = s(MSK_CD->text());
    if (!p_.delimitador().empty()) {
        sql = TextoSql(maiusculas(texto));
        return true;
    }
    long long v = 0;
    if (!inteiro(texto, v)) return false;
    sql = std::to_string(v);
    return true;
}

// A company table's rows are the company's own ("CD_EMP = n"); a global table has no company.
std::string GLB_COMUM::condicaoEmpresa() const
{
    return p_.global() ? "" : "CD_EMP = " + empresa();
}

// With company 3, the condition "CD_GVT = 7" becomes "CD_EMP = 3 AND CD_GVT = 7"; a global table
// keeps it as given. The locked reads, the update and the delete get their condition this way,
// which confines them to the company's own rows.
std::string GLB_COMUM::daEmpresa(const std::string& condicao) const
{
    return p_.global() ? condicao : condicaoEmpresa() + " AND " + condicao;
}

std::string GLB_COMUM::condicaoCodigo(const std::string& codigo) const
{
    return daEmpresa(p_.campoCodigo + " = " + codigo);
}

// Looks up the code in the box and loads its record. It runs when the box loses focus and when a
// grid row is opened. When no row is found, the fields, the mode and the loaded code all stay as
// they were, which lets a new code be typed for a new record.
void GLB_COMUM::BuscaCodigo()
{
    std::string texto = s(MSK_CD->text());
    if (!p_.delimitador().empty()) {
        texto = maiusculas(texto);
        MSK_CD->setText(u(texto));
    } else {
        if (texto.empty()) return; // an empty numeric code is not looked up
        MSK_CD->setText(u(formataCodigo(texto)));
    }
    std::string codigo;
    if (!codigoSql(codigo)) return;
    // The extra columns must cover every name asked for through lido() below, since the values are
    // fetched from this same record by column name.
    std::string campos = p_.campoCodigo + "," + p_.campoDescricao;
    if (p_.camposExtras && regra_) {
        switch (regra_->tipo) {
        case TipoRegra::Especialidade:
            campos = "CD_ESPECIALIDADE," + campos + ",SIGLA ";
            break;
        case TipoRegra::TipoFornecedor:
            campos = "tp_forn," + campos;
            break;
        case TipoRegra::Banco:
            campos = "STS_BANCO," + campos + " ,QTD_NF_IMPRESSAO_BOLETO";
            break;
        case TipoRegra::GrupoEconomico:
            campos = "STS_GRP_ECON," + campos;
            break;
        case TipoRegra::Papel:
            campos = "TP_PAPEL," + campos;
            break;
        case TipoRegra::RegiaoFiscal:
            campos = "TIPO_REGIME_EMPRESA," + campos + ", FLAG_FRETE_BASE_ICMS, FLAG_GERAR_IMPOSTO_RETIDO";
            break;
        default:
            break;
        }
    }
    if (AbreRecordset(mRs, p_.tabela, campos, condicaoCodigo(codigo))) {
        MSK_CD->setText(u(mRs.campo(p_.campoCodigo).textoOu("")));
        // Normalised from the box after the stored code was put there, so that later comparisons
        // in registroCarregado() are between two results of codigoSql().
        std::string carregado;
        if (!codigoSql(carregado)) carregado.clear();
        // Every column put on the screen is kept as read: the save and the delete find it unchanged
        // under their lock or refuse.
        std::vector<std::pair<std::string, db::Valor>> lidos;
        // Reads a column and records its value in one step, so that whatever is shown is also what
        // alteradoDesdeABusca() compares. A column displayed without going through here would
        // escape the check for changes by others.
        auto lido = [&](const std::string& coluna) {
            lidos.emplace_back(coluna, mRs.campo(coluna).valor());
            return lidos.back().second;
        };
        TXT_DS->setText(u(lido(p_.campoDescricao).textoOu("")));
        if (p_.camposExtras && regra_) {
            switch (regra_->tipo) {
            case TipoRegra::Especialidade:
                txtSiglaEspecialidade->setText(u(lido("SIGLA").textoOu("")));
                break;
            case TipoRegra::TipoFornecedor:
                seleciona(CBO_TP_FORN, lido("TP_FORN"), false);
                break;
            case TipoRegra::Banco:
                seleciona(CboStsBanco, lido("STS_BANCO"), false);
                // Asks whether the box itself is hidden, whatever the state of the window. While
                // it is hidden the column is not recorded, so a change of it elsewhere does not
                // block the save.
                if (txtQtdNfImpressaoBoleto->isVisibleTo(this))
                    txtQtdNfImpressaoBoleto->setText(u(lido("QTD_NF_IMPRESSAO_BOLETO").textoOu("")));
                break;
            case TipoRegra::GrupoEconomico:
                seleciona(CboStsBanco, lido("STS_GRP_ECON"), false);
                break;
            case TipoRegra::Papel:
                seleciona(CBO_TP_FORN, lido("TP_PAPEL"), true);
                break;
            case TipoRegra::RegiaoFiscal:
                seleciona(CBO_TP_FORN, lido("TIPO_REGIME_EMPRESA"), true);
                seleciona(CboStsBanco, lido("FLAG_FRETE_BASE_ICMS"), true);
                seleciona(CBO_STS, lido("FLAG_GERAR_IMPOSTO_RETIDO"), true);
                break;
            default:
                break;
            }
        }
        // Set once all fields are filled; from here the screen counts as showing a stored record,
        // and salva() will update instead of insert.
        codigoCarregado_ = carregado;
        valoresCarregados_ = std::move(lidos);
        Libera_Frm();
        defineModo(4);
    }
    mRs = db::Recordset();
}

void GLB_COMUM::abreLinhaDaGrade(int linha)
{
    // Row 0 is the header, and the current row is -1 when there is none.
    if (linha < 1) return;
    QTableWidgetItem* item = MSHFlexGridRegistros->item(linha, 0);
    if (!item || item->text().isEmpty()) return;
    MSK_CD->setText(item->text());
    BuscaCodigo();
}

// Requires a rule, which Valida checks before calling. Returns true when the save must stop, after
// telling the user which code holds the description.
bool GLB_COMUM::verificaDescricaoRepetida()
{
    const std::string sql =
        std::string("SELECT ") + regra_->colunaCodigo + " FROM " + p_.tabela + " WHERE " +
        daEmpresa(std::string(regra_->colunaDescricao) + " = " + TextoSql(s(TXT_DS->text())));
    db::Recordset rs = AbreConsulta(sql); // a failure stops the save after the error dialog
    if (rs.eof()) return false;
    const std::string dono = rs.campo(0).textoOu("");
    // The record's own row does not count as a repetition. Codes are compared as numbers because
    // the box may show "0007" where the table returns 7.
    if (valorInicial(dono) == valorInicial(s(MSK_CD->text()))) return false;
    MostraInformacao("Descrição já existente no cadastro de código: " + dono + ".");
    return true;
}

// Runs the checks in order and ends at the first refusal with the focus on the field at fault;
// Gravar is reached when none objects. The quantity check is the exception, as it corrects the
// value and goes on.
void GLB_COMUM::Valida()
{
    if (p_.camposExtras && regra_ && regra_->tipo == TipoRegra::Banco &&
        valorComSinal(s(txtQtdNfImpressaoBoleto->text())) < -1) {
        // "-5" is replaced by "0", while "-1" is kept. The user is told only when the setting
        // shows the box.
        txtQtdNfImpressaoBoleto->setText("0");
        if (valorInicial(BuscaConfiguracao(kNome, "FLAG_IMPRIMIR_NF_BOLETO")) != 0)
            MostraInformacao(
                "Por padrão a quantidade minima de notas fiscais a serem impressas no boleto é de "
                "0(zero).");
    }
    if (regra_ && regra_->tipo == TipoRegra::Ecommerce && verificaDescricaoRepetida()) return;
    // A NUL would cut the statement's text: refused, naming the field.
    for (const auto& [campo, caixa] : {std::pair<const char*, QLineEdit*>{"Código", MSK_CD},
                                       {"Descrição", TXT_DS},
                                       {"Sigla", txtSiglaEspecialidade}})
        if (caixa && caixa->text().contains(QChar(0))) {
            MostraInconsistencia(std::string("O campo ") + campo +
                                 " contém um caractere nulo, que não pode ser gravado. Corrija o texto.");
            SetaFoco(caixa);
            return;
        }
    // The article completes both words: "a" with "Gaveta" gives "Nome da Gaveta inválida", and "o"
    // with "Banco" gives "Nome do Banco inválido".
    const std::string nome = "Nome d" + p_.artigo + " " + p_.entidade + " inválid" + p_.artigo;
    if (TXT_DS->text().isEmpty()) {
        MostraInconsistencia(nome);
        SetaFoco(TXT_DS);
        return;
    }
    // Applies to text codes, which must begin with a number other than zero. A numeric code of
    // zero is let through, because salva draws one for it.
    if (!p_.delimitador().empty() && valorInicial(s(MSK_CD->text())) == 0) {
        MostraInconsistencia("Código d" + p_.artigo + " " + p_.entidade + " inválid" + p_.artigo);
        SetaFoco(MSK_CD);
        return;
    }
    Gravar();
}

// Appends the columns that depend on the table's rule. Names and values run in parallel, so each
// branch must add to both or to neither. Values go in as SQL text: numbers as they are, strings
// through TextoSql.
void GLB_COMUM::colunasExtras(std::vector<std::string>& nomes, std::vector<std::string>& valores,
                              bool inclusao) const
{
    auto posicao = [&](const char* coluna, const QComboBox* c) {
        if (c->currentIndex() < 0) return; // nothing shown, nothing written
        nomes.push_back(coluna);
        valores.push_back(std::to_string(c->currentIndex()));
    };
    if (!regra_) return;
    // These three columns are filled at creation alone; an update of the same table leaves them
    // untouched.
    if (regra_->tipo == TipoRegra::PrecoDesconto && inclusao && p_.global() && !p_.camposExtras) {
        nomes.insert(nomes.end(), {"CD_USU", "DT_CAD", "FLAG_PRECO_GRATUITO"});
        valores.insert(valores.end(), {std::to_string(gCodUsuario), FormataDataSql(), "0"});
        return;
    }
    if (!p_.camposExtras) return;
    switch (regra_->tipo) {
    case TipoRegra::TipoFornecedor:
        // Stores the first character of the chosen text, unlike the other combos, whose position
        // is stored.
        if (CBO_TP_FORN->currentIndex() >= 0) {
            nomes.push_back(inclusao && p_.global() ? "Tp_Forn" : "TP_FORN");
            valores.push_back(s(CBO_TP_FORN->currentText().left(1)));
        }
        break;
    case TipoRegra::Banco: {
        posicao("STS_BANCO", CboStsBanco);
        // A hidden quantity box leaves the stored quantity as it is; an insert writes 0.
        const bool visivel = txtQtdNfImpressaoBoleto->isVisibleTo(this);
        if (visivel || inclusao) {
            nomes.push_back("QTD_NF_IMPRESSAO_BOLETO");
            const std::string t = s(txtQtdNfImpressaoBoleto->text());
            // The signed reading keeps a "-1" that Valida accepted; an empty box is stored as 0.
            const long long v = visivel ? valorComSinal(t) : 0;
            valores.push_back(std::to_string(v));
        }
        break;
    }
    case TipoRegra::GrupoEconomico:
        posicao("STS_GRP_ECON", CboStsBanco);
        break;
    case TipoRegra::Papel:
        posicao("TP_PAPEL", CBO_TP_FORN);
        break;
    case TipoRegra::RegiaoFiscal:
        posicao("TIPO_REGIME_EMPRESA", CBO_TP_FORN);
        posicao("FLAG_FRETE_BASE_ICMS", CboStsBanco);
        posicao("FLAG_GERAR_IMPOSTO_RETIDO", CBO_STS);
        break;
    case TipoRegra::Especialidade:
        nomes.push_back("SIGLA");
        valores.push_back(TextoSql(s(txtSiglaEspecialidade->text())));
        // An insert stamps the creation date and an update the date of last change, so the
        // creation date is never overwritten.
        nomes.push_back(inclusao ? "DT_CAD" : "DT_ULT_ALT");
        valores.push_back(FormataDataSql());
        break;
    default:
        break;
    }
}

// True while the box still names the record that was loaded. Both sides are in SQL form, so a box
// with "0007" matches a loaded "7", and typing "8" over it makes this false until a new look-up.
bool GLB_COMUM::registroCarregado() const
{
    std::string codigo;
    return !codigoCarregado_.empty() && codigoSql(codigo) && codigo == codigoCarregado_;
}

std::string GLB_COMUM::leituraTravada(const std::string& condicao, bool comValores) const
{
    std::string campos = p_.campoCodigo;
    if (comValores)
        for (const auto& [coluna, valor] : valoresCarregados_)
            campos += ", " + coluna;
    // Held on the server until the commit, so that no other station stores, changes or removes the
    // row between this read and the write.
    return "SELECT " + campos + " FROM " + p_.tabela + " WITH (UPDLOCK, HOLDLOCK) WHERE " + condicao;
}

// Expects a row read by leituraTravada() with the values included. Just the columns put on screen
// are compared, so a change made elsewhere to any other column does not refuse the operation.
bool GLB_COMUM::alteradoDesdeABusca(const db::Recordset& guardado) const
{
    for (const auto& [coluna, valor] : valoresCarregados_)
        if (guardado.campo(coluna).valor() != valor) return true;
    return false;
}

// The record shown is updated and nothing else: another code in the box is a new row, refused when
// the code is stored already (typed over a record that was never loaded, or taken by another station
// since), and a record shown that another station deleted or changed is not written over.
GLB_COMUM::Salvamento GLB_COMUM::salva(std::string& recusa)
{
    // Decided before the box can receive a drawn code, since registroCarregado() reads the box.
    const bool carregado = registroCarregado();
    // A code drawn here belongs to this attempt only: whatever ends it without a commit puts the box
    // back, so that a new attempt draws again instead of meeting a code stored meanwhile.
    struct DevolveCodigo {
        QLineEdit* caixa;
        QString antes;
        bool confirmado = false;
        ~DevolveCodigo()
        {
            // Runs on every way out, exceptions included, so a refused or failed insert shows the
            // code the user had before.
            if (!confirmado) caixa->setText(antes);
        }
    } devolve{MSK_CD, MSK_CD->text()};

    gConexao.iniciaTransacao();
    // Draws a code only for a new record whose numeric box reads zero. It happens inside the
    // transaction, so the number and the row that uses it belong to the same attempt.
    if (!carregado && p_.delimitador().empty() && valorInicial(s(MSK_CD->text())) == 0)
        MSK_CD->setText(u(GeraSequencia(p_.tabela, p_.campoCodigo, condicaoEmpresa())));
    std::string codigo;
    if (!codigoSql(codigo)) throw ErroSistema(13, "Código inválido: " + s(MSK_CD->text()), kNome);
    const std::string condicao = condicaoCodigo(codigo);
    const db::Recordset guardado = AbreConsulta(leituraTravada(condicao, carregado));
    const bool existe = !guardado.eof();
    // One comparison covers both conflicts: a loaded record that is gone, and a new one whose code
    // is taken. When both are true the save updates, and when both are false it inserts.
    if (carregado != existe) {
        // Undone before returning, so the locks of the read are released before Gravar opens a
        // message box.
        gConexao.desfaz();
        if (carregado) {
            recusa = kMsgRegistroExcluido;
            return Salvamento::Excluido;
        }
        const std::string mostrado = p_.delimitador().empty() ? codigo : maiusculas(s(MSK_CD->text()));
        recusa = "Código já cadastrado: " + mostrado +
                 ". Para alterá-lo, informe o código e saia do campo para carregá-lo.";
        return Salvamento::CodigoOcupado;
    }
    if (carregado && alteradoDesdeABusca(guardado)) {
        gConexao.desfaz();
        recusa = kMsgRegistroAlterado;
        return Salvamento::Alterado;
    }
    std::vector<std::string> nomes, valores;
    bool ok = false;
    if (carregado) {
        nomes = {p_.campoDescricao};
        valores = {TextoSql(s(TXT_DS->text()))};
        colunasExtras(nomes, valores, false);
        long long afetadas = 0;
        ok = AtualizaRegistro(p_.tabela, nomes, valores, condicao, afetadas, false, p_.mantemCaixa);
        // A statement that succeeded but touched no row is treated like a deleted record, so a
        // save that stored nothing is not reported as done.
        if (ok && afetadas == 0) {
            gConexao.desfaz();
            recusa = kMsgRegistroExcluido;
            return Salvamento::Excluido;
        }
    } else {
        // A company table gets its owner on insert; the update does not need it, as the condition
        // already carries the company.
        if (!p_.global()) {
            nomes.push_back("CD_EMP");
            valores.push_back(empresa());
        }
        nomes.insert(nomes.end(), {p_.campoCodigo, p_.campoDescricao});
        valores.insert(valores.end(), {codigo, TextoSql(s(TXT_DS->text()))});
        colunasExtras(nomes, valores, true);
        ok = IncluiRegistro(p_.tabela, nomes, valores, p_.mantemCaixa);
    }
    if (!ok) {
        gConexao.desfaz();
        return Salvamento::NaoConcluido;
    }
    gConexao.confirma();
    // Set after the commit, so a commit that fails still restores the code box.
    devolve.confirmado = true;
    return Salvamento::Gravado;
}

// Asks, saves through salva() and shows the result. Any answer but yes leaves the entry as it is.
// A stored, failed or vanished record ends in Limpar, whereas a conflict the user can resolve
// keeps the typed data.
void GLB_COMUM::Gravar()
{
    if (MostraPergunta("Deseja salvar o registro atual?") != vbYes) return;
    UI().processaEventos();
    MostraAmpulheta();
    // Shows the toolbar of mode 0 during the save without changing mEstado, which the last lines
    // use to restore it.
    AtualizaBarraFerramentas(0, false);
    UI().processaEventos();
    try {
        // Every box below opens once the save's transaction has ended.
        std::string recusa;
        switch (salva(recusa)) {
        case Salvamento::Gravado:
            Limpar();
            break;
        case Salvamento::NaoConcluido:
            MostraInformacao("Gravação de registro não concluída!");
            Limpar();
            break;
        case Salvamento::CodigoOcupado:
        case Salvamento::Alterado:
            // The entry stays: the user takes another code or loads the stored record again.
            MostraInconsistencia(recusa);
            // Reloads the list alone, so that the row stored by the other station becomes visible
            // while the fields keep their text.
            CarregaGrid();
            break;
        case Salvamento::Excluido:
            MostraInformacao(recusa);
            Limpar();
            break;
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        AtualizaBarraFerramentas(mEstado, false);
        erroDaTransacao(e);
    }
    AtualizaBarraFerramentas(mEstado, false);
    MostraCursorNormal();
}

// Requires a rule with its usage fragments. They are joined without blanks after SELECT and FROM,
// so each must bring its own leading space, and its tables must give the alias A to the one that
// holds CD_EMP.
bool GLB_COMUM::emUso(long long codigo)
{
    const std::string sql = std::string("SELECT") + regra_->usoCampos + " FROM" + regra_->usoTabelas +
                            " WHERE A.CD_EMP =" + empresa() + regra_->usoCondicao + regra_->usoCodigo +
                            std::to_string(codigo);
    return !AbreConsulta(sql).eof(); // a failure refuses the delete after the error dialog
}

// Returns the first table that holds the code, or an empty text when none does. The code must
// already be in SQL form, as it is placed in the statement unchanged.
std::string GLB_COMUM::tabelaQueUsa(const std::string& codigo)
{
    for (const ReferenciaCadastro& r : ReferenciasDaTabela(p_.tabela)) {
        std::string sql =
            std::string("SELECT TOP 1 1 AS USO FROM ") + r.tabela + " WHERE " + r.coluna + " = " + codigo;
        // The company filter needs both a referring table with a company column and a record that
        // belongs to a company. For a global record, use by any company counts.
        if (r.comEmpresa && !p_.global()) sql += " AND CD_EMP = " + empresa();
        if (!AbreConsulta(sql).eof()) return r.tabela; // a failure refuses the delete after the error dialog
    }
    return {};
}

void GLB_COMUM::Excluir()
{
    // Only the record shown is deleted: a code typed over it and never looked up names a row the user
    // did not see.
    if (!registroCarregado()) {
        MostraInconsistencia("O código informado não é o do registro mostrado: para excluí-lo, informe o "
                             "código e saia do campo para carregá-lo.");
        return;
    }
    if (MostraPergunta("Confirma exclusão d" + p_.artigo + " " + p_.entidade + "?") != vbYes) {
        // Declining also clears the screen, so the record shown is no longer loaded.
        Limpar();
        return;
    }
    MostraAmpulheta();
    AtualizaBarraFerramentas(0, false);
    UI().processaEventos();
    try {
        // Becomes true only when the delete succeeds, so a refusal or an error leaves it false.
        mExcluiu = false;
        std::string codigo;
        if (!codigoSql(codigo)) throw ErroSistema(13, "Código inválido: " + s(MSK_CD->text()), kNome);
        // The in-use checks read before the transaction and their box opens with none held, so no other
        // station's save waits on the box. The embedded database declares no references: the tables
        // that hold the code are asked one by one (a server's own references still refuse below).
        std::string recusa;
        if (regra_ && regra_->tipo == TipoRegra::EmUso && emUso(valorInicial(s(MSK_CD->text()))))
            recusa = "Não foi possivel excluir o registro. Registro em uso, para prosseguir com a "
                     "exclusão, revise os produtos vinculados.";
        else if (const std::string tabela = tabelaQueUsa(codigo); !tabela.empty())
            recusa = "Não foi possivel excluir o registro. Registro em uso na tabela " + tabela + ".";
        if (!recusa.empty()) {
            MostraInconsistencia(recusa);
            MostraCursorNormal();
            Limpar();
            return;
        }
        gConexao.iniciaTransacao();
        const std::string condicao = condicaoCodigo(codigo);
        // A record another station changed since the look-up is not deleted; the entry stays, to load
        // it again.
        const db::Recordset guardado = AbreConsulta(leituraTravada(condicao, true));
        // A row that is already gone passes this test and is left to ExcluiRegistro.
        if (!guardado.eof() && alteradoDesdeABusca(guardado)) {
            gConexao.desfaz();
            MostraInconsistencia(kMsgRegistroAlteradoExclusao);
            AtualizaBarraFerramentas(mEstado, false);
            MostraCursorNormal();
            return;
        }
        // A database error (a row that other tables still point at) goes to the error dialog below.
        const bool ok = ExcluiRegistro(p_.tabela, condicao);
        if (ok) {
            mExcluiu = true;
            gConexao.confirma();
            Limpar();
        } else {
            gConexao.desfaz();
            MostraTransacaoNaoEfetuada();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        AtualizaBarraFerramentas(mEstado, false);
        erroDaTransacao(e);
    }
    // Limpar may have moved the mode to 1 by now, so the toolbar is set again from the current
    // value.
    AtualizaBarraFerramentas(mEstado, false);
    MostraCursorNormal();
}

// The toolbar's main command, whose effect depends on the mode: from 1 it opens a new record, and
// from 2 or 4 it validates and saves. Any other mode returns to 1.
void GLB_COMUM::Acao_momento()
{
    if (mEstado == 1) {
        mEstado = 2;
        codigoCarregado_.clear(); // a new record
        valoresCarregados_.clear();
        Libera_Frm();
        // A numeric code can stay at zero and be drawn on saving, so typing starts at the
        // description; a text code has to be typed first.
        SetaFoco(p_.delimitador().empty() ? TXT_DS : MSK_CD);
    } else if (mEstado == 2 || mEstado == 4) {
        try {
            Valida();
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroSistema& e) {
            // Covers errors raised by the checks in Valida, before Gravar with its own handler is
            // reached.
            erroDaTransacao(e);
        }
    } else {
        mEstado = 1;
    }
    AtualizaBarraFerramentas(mEstado, false);
}

void GLB_COMUM::Libera_Frm()
{
    Frame1->setEnabled(true);
    MSHFlexGridRegistros->setEnabled(true);
}

// Locks the entry frame but leaves the list enabled, so that a double click can still load a
// record while the screen is idle.
void GLB_COMUM::Desabilita_frm()
{
    Frame1->setEnabled(false);
}

void GLB_COMUM::Fechar()
{
    close();
}

void GLB_COMUM::Pesquisar()
{
    MostraInformacao("O Formulário Cadastro " + p_.titulo + ", já possui pesquisa" +
                     " interna na parte inferior do formulário, para alteração clique duplo na linha" +
                     " correspondente a qual deseja alterar.");
    SetaFoco(MSHFlexGridRegistros);
}

void GLB_COMUM::CMD_COPIAR_Click()
{
    try {
        std::string texto;
        // Starts at row 0, so the column headings are copied along with the records.
        for (int r = 0; r < MSHFlexGridRegistros->rowCount(); ++r) {
            std::string linha;
            for (int c = 0; c < MSHFlexGridRegistros->columnCount(); ++c) {
                if (linha.find_first_not_of(' ') != std::string::npos) linha += '\t';
                if (QTableWidgetItem* it = MSHFlexGridRegistros->item(r, c)) linha += s(it->text());
            }
            texto += linha + "\r\n\n";
        }
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(u(texto));
        MostraInformacao("Os dados foram copiados para memória ! Você já pode descarregar no Excel !");
    } catch (...) {
    }
}

void GLB_COMUM::closeEvent(QCloseEvent* e)
{
    // Modes 2 and 4 may hold unsaved typing, so the user is asked first, except when the whole
    // system is closing. The question comes before any clean-up, which keeps a refused close
    // without effect.
    if ((mEstado == 2 || mEstado == 4) && !gFechandoSistema) {
        if (MostraPergunta("Registro não foi Salvo Deseja Realmente Sair?") != vbYes) {
            e->ignore();
            return;
        }
    } else {
        UI().processaEventos();
    }
    defineModo(0);
    // The entry is found by the window title, so the title must still be the one Form_Load
    // registered.
    if (MdiMenuCarregado()) RetiraFormAberto(s(windowTitle()), MdiMenu().LstFormAberto());
    EsqueceTela(this);
    e->accept();
}

bool GLB_COMUM::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // The toolbar is shared with other screens, so becoming active means claiming it and
        // showing this screen's mode again.
        DefineTelaAtiva(this);
        AtualizaBarraFerramentas(mEstado, false);
    }
    return QWidget::event(e);
}

// Key preview: every key typed in the screen comes here first; focus in and out of the two boxes.
bool GLB_COMUM::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!w || w->window() != this) return false;
    if ((evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) &&
        (alvo == MSK_CD || alvo == TXT_DS)) {
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        // Switching windows or opening a menu is not leaving the field, so it neither looks the
        // code up nor selects the text again.
        if (razao == Qt::ActiveWindowFocusReason || razao == Qt::PopupFocusReason) return false;
        // The selection is queued so that it comes after the box has finished its own handling of
        // the focus, which could undo it. Leaving the code box triggers the look-up at once.
        if (evento->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(
                this, [w] { SelecionaTexto(w); }, Qt::QueuedConnection);
        else if (alvo == MSK_CD)
            BuscaCodigo();
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    // Not swallowed here: it raises the flag that CarregaGrid checks after each row, and the key
    // goes on.
    if (k->key() == Qt::Key_Escape) mInterrompeCarga = true;
    if (alvo == MSHFlexGridRegistros) {
        UI().processaEventos();
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (MdiMenuCarregado()) MdiMenu().MNU_ATALHOS(0)->trigger(); // F2: the first command
            return true;
        }
        // Opens the current row from the keyboard, as a double click does.
        if (k->key() == Qt::Key_Space) {
            abreLinhaDaGrade(MSHFlexGridRegistros->currentRow());
            return true;
        }
        return false;
    }
    // Stops the typed key only; pasted text does not pass through here, so SQL values still need
    // TextoSql.
    if (k->text() == "'") return true; // BloqueiaApostrofo
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        int tecla = 13;
        TrataTecla(tecla, p_.mantemCaixa ? 2 : 0, w);
        return true;
    }
    const QString t = k->text();
    // Letters typed in lower case are replaced by capitals unless the table keeps the case as
    // typed. Digits and other characters equal to their capital form go on untouched, and the
    // original key is swallowed so that the letter is not entered twice.
    if (t.size() == 1 && !p_.mantemCaixa && t != t.toUpper()) {
        if (auto* e = qobject_cast<QLineEdit*>(alvo)) {
            e->insert(t.toUpper());
            return true;
        }
    }
    return false;
}

// Creates, configures and loads an editor, and shows it only when all of that worked. It returns
// null otherwise, after the user was told of a parameter error or the load gave up.
GLB_COMUM* AbreCadastro(const std::string& parametros, QWidget* pai)
{
    auto* tela = new GLB_COMUM(pai);
    try {
        tela->InicializaVariaveis(parametros);
    } catch (const ErroSistema& e) {
        // Deleted at once, as nothing has been registered or shown yet. After a failed Form_Load
        // the deletion is deferred, since that method may have called close() already.
        delete tela;
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, GLB_COMUM::kNome);
        return nullptr;
    }
    if (!tela->Form_Load()) {
        tela->deleteLater();
        return nullptr;
    }
    tela->show();
    tela->raise();
    return tela;
}

// Each entry pairs a menu caption with the parameter text that AbreCadastro takes. The text is
// split at commas, so no part of it may contain one, and an empty position must keep its comma.
const std::vector<ItemCadastro>& ItensMenuCadastro()
{
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const std::vector<ItemCadastro> itens = {
        {"Tipos de fornecedor",
         "Tipo de fornecedor,Tipos de fornecedor,o,PG_TP_FORN,CD_TP_FORN,###,DS_TP_FORN,,0,1"},
        {"Bancos", "Banco,Bancos,o,BC_BANCO,CD_BC,###,DS_BC,,0,1"},
        {"Grupos econômicos",
         "Grupo econômico,Grupos econômicos,o,PRC_GRP_ECON,CD_GRP_ECON,###,NM_GRP_ECON,,1,1"},
        {"Papéis da árvore mercadológica", "Papel,Papéis,o,EST_ARV_MERC_PAPEL,CD_PAPEL,###,DS_PAPEL,,0,1"},
        {"Regiões fiscais",
         "Região fiscal,Regiões fiscais,a,PRC_REGIAO_FISCAL,CD_REGIAO_FISCAL,###,DS_REGIAO_FISCAL,,1,1"},
        {"Especialidades",
         "Especialidade,Especialidades,a,GLB_ESPECIALIDADES,CD_ESPECIALIDADE,####,DS_ESPECIALIDADE,,1,1"},
        {"Departamentos do comércio eletrônico",
         "Departamento,Departamentos do comércio "
         "eletrônico,o,EST_PROD_DEPARTAMENTO_ECOMMERCE,CD_DPTO,####,DS_DPTO,,0,0"},
        {"Categorias do comércio eletrônico",
         "Categoria,Categorias do comércio "
         "eletrônico,a,EST_PROD_CATEGORIA_ECOMMERCE,CD_CATEG,####,DS_CATEG,,0,0"},
        {"Subcategorias do comércio eletrônico",
         "Subcategoria,Subcategorias do comércio "
         "eletrônico,a,EST_PROD_SUB_CATEGORIA_ECOMMERCE,CD_SUB_CATEG,####,"
         "DS_SUB_CATEG,,0,0"},
        {"Gavetas", "Gaveta,Gavetas,a,EST_PROD_GVT,CD_GVT,###,DS_GVT,,0,0"},
        {"Prateleiras", "Prateleira,Prateleiras,a,EST_PROD_PRT,CD_PRT,###,DS_PRT,,0,0"},
        {"Classes de cliente para preço com desconto",
         "Classe de cliente,Classes de cliente para preço com desconto,a,EST_PROD_PRECO_DESC_CLAS_CLIENTE,"
         "CD_CLAS_CLIENTE,###,DS_CLAS_CLIENTE,,1,0"},
    };
    return itens;
}

} // namespace ambrel
