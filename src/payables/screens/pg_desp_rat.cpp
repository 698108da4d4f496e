// The expense apportionment screen: frame, title lookup and display, the lines grid and its save
// (see pg_desp_rat.h).
#include "payables/screens/pg_desp_rat.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/cabecalho_filial.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/engines/rateio.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/eventos_grade.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "platform/tela_ajustada.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/filiais.h"
#include "shell/mdi_menu.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "shell/registro_forms.h"

namespace ambrel {

namespace {
// A QPointer turns null by itself when the screen is destroyed, so AbrePgDespRat can test it
// without the destructor having to clear it.
QPointer<PG_DESP_RAT> gPgDespRat;

// States held in mEstado. kLimpo: fields reset and Frame1 disabled. kEdicao: cell edits and the
// save are accepted. kFechado: the screen is closing, or, passed to the toolbar alone during a
// save, nothing is offered.
constexpr int kFechado = 0, kLimpo = 1, kEdicao = 2;

// Reads a cell as text. A row outside the array, a column past its end and a null cell come back
// as an empty string, so callers may probe beyond the last line without testing the bounds first.
QString celula(const ArrayGrade& a, int linha, int coluna)
{
    if (linha < a.LowerBound(1) || linha > a.UpperBound(1) || coluna > a.UpperBound(2)) return {};
    const db::Valor& v = a.Value(linha, coluna);
    return v.nulo() ? QString() : u(v.texto());
}

// A line counts as used when its code cell is not blank. This is the test by which the sums, the
// checks and the save tell a real line from an empty one; a row past the end counts as unused.
bool temCodigo(const ArrayGrade& a, int linha)
{
    return !celula(a, linha, kRatCodigo).trimmed().isEmpty();
}

// Empties an array's cells, keeping its size.
void esvazia(ArrayGrade& a)
{
    // The bounds are read before the first ReDim, which brings the row count down to 0; the second
    // one restores it with fresh rows.
    const int linhas = a.UpperBound(1), colunas = a.UpperBound(2);
    a.ReDim(1, 0, 1, colunas);
    a.ReDim(1, linhas, 1, colunas);
}

// Text shown for an instalment's STS_DP. A code without a case, 4 for example, gives an empty
// text. Status 3, cancelled, is the one that the title query and the instalments total leave out.
const char* textoStatus(long long sts)
{
    switch (sts) {
    case 0:
        return "NÃO LIQUIDADA";
    case 1:
        return "LIQUIDADA TOTALMENTE";
    case 2:
        return "LIQUIDADA PARCIALMENTE";
    case 3:
        return "CANCELADA";
    case 5:
        return "AGUARDANDO RETORNO DO BANCO";
    default:
        return "";
    }
}
} // namespace

// Suggests the percentage for the next line: what remains up to 100 when some percentage is
// already filled, otherwise an equal share among the accounts chosen. Lines of 60 and 25 give 15;
// no percentage yet and four accounts chosen give 25; none chosen gives 0.
Decimal GeraPercDesp(const ArrayGrade& linhas, int escolhidas)
{
    UI().processaEventos();
    Decimal soma;
    // The sum stops at the first row without a code, so lines must be filled without gaps to be
    // counted here. ValidaRateio differs: it skips a blank row and goes on.
    for (int r = 1; r <= linhas.UpperBound(1) && temCodigo(linhas, r); ++r)
        soma = (soma + numeroTela(celula(linhas, r, kRatPercentual)).value_or(Decimal(0))).arredondado(2);
    if (!soma.zero()) return (Decimal(100) - soma).arredondado(2);
    return escolhidas > 0 ? (Decimal(100) / Decimal(escolhidas)).arredondado(2) : Decimal(0);
}

// Returns the first failure found, or nullopt when the lines may be saved. It touches neither the
// screen nor the database: Gravar chooses the message box and the field to focus from what is
// returned.
std::optional<FalhaRateio> ValidaRateio(const ArrayGrade& linhas, const std::string& historico,
                                        const Decimal& totalNotas)
{
    bool ok = false;
    // A text that is not a number and the "000" left by Limpar are both refused.
    if (u(historico).trimmed().toLong(&ok) == 0 || !ok)
        return FalhaRateio{"Informe um histórico!", false, true};
    // Only the first row is looked at: a blank first row is refused even when later rows are
    // filled.
    if (!temCodigo(linhas, 1)) return FalhaRateio{"Informe o rateio de despesas!"};
    // The sums read the rows that the save writes: every row whose code is filled.
    Decimal valores, percentuais;
    for (int r = 1; r <= linhas.UpperBound(1); ++r) {
        if (!temCodigo(linhas, r)) continue;
        // A cell that cannot be read as a number counts as 0 here and in the save, so it shows up
        // as a difference in the totals.
        valores += numeroTela(celula(linhas, r, kRatValor)).value_or(Decimal(0));
        percentuais += numeroTela(celula(linhas, r, kRatPercentual)).value_or(Decimal(0));
    }
    // Both sides are rounded to cents before they are compared, so the lines must add up to the
    // invoice total exactly, with no tolerance.
    if (!(valores.arredondado(2) == totalNotas.arredondado(2)))
        return FalhaRateio{"Valor do rateio de despesa não confere com o valor total nota fiscal!"};
    // The sum must be exactly 100 at four decimals. Three lines of 33,33 add up to 99,99 and are
    // refused; one of them has to be 33,34.
    if (!(percentuais.arredondado(4) == Decimal(100)))
        return FalhaRateio{"O rateio da despesa está diferente de 100%", true};
    // The cell holds month and year only, so "01/" is put in front to make a date that can be
    // parsed: "05/2030" is read as 01/05/2030. A blank month on a used line is refused too.
    for (int r = 1; r <= linhas.UpperBound(1); ++r)
        if (temCodigo(linhas, r) &&
            !DataHora::deTextoBr("01/" + celula(linhas, r, kRatMes).trimmed().toStdString()))
            return FalhaRateio{"Mês/Ano referência inválidos!", true};
    return std::nullopt;
}

// Builds the widgets only. Binding the arrays, clearing the fields and checking the user's right
// are left to Form_Load, which AbrePgDespRat calls right after construction.
PG_DESP_RAT::PG_DESP_RAT(QWidget* parent) : QWidget(parent)
{
    PreparaTelaFilha(this, kNome, "Contas a pagar - Rateio de despesas");
    montaTela();
    PoeEmRolagem(this);
}

PG_DESP_RAT::~PG_DESP_RAT()
{
    // The arrays shown by the grids are members of this class and are destroyed before QWidget's
    // destructor deletes the child grids, so the grids are disconnected from them first.
    DesligaGradesDados(this);
    EsqueceTela(this);
}

// Creates the controls, then wires them. The rest of the class finds each control by its object
// name, so a name changed here must be changed in the lookups, the focus handlers and the event
// filter as well.
void PG_DESP_RAT::montaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    raiz->addWidget(frame);
    auto* l = new QGridLayout(frame);
    montaAnalise(l, frame);
    int col = 0;
    const int base = 10;
    // Places the next control, eight to a line, each line taking two layout rows: caption above,
    // control below. The ninth control (col 8) has its caption in row 12 and itself in row 13,
    // column 0.
    auto poe = [&](QWidget* w, const char* caption, const char* dica = nullptr) {
        if (caption) l->addWidget(new QLabel(u(caption), frame), base + (col / 8) * 2, col % 8);
        if (dica) w->setToolTip(u(dica));
        l->addWidget(w, base + (col / 8) * 2 + 1, col % 8);
        ++col;
        return w;
    };
    // A max of 0 leaves the field with Qt's default length.
    auto texto = [&](const char* nome, const char* caption, int max, const char* dica = nullptr) {
        auto* e = new QLineEdit(frame);
        e->setObjectName(nome);
        if (max) e->setMaxLength(max);
        return static_cast<QLineEdit*>(poe(e, caption, dica));
    };
    auto rotulo = [&](const char* nome, const char* caption, const char* dica = nullptr) {
        auto* e = new QLabel(frame);
        e->setObjectName(nome);
        return static_cast<QLabel*>(poe(e, caption, dica));
    };
    // The caption is the button's own text, so poe receives none and the cell above the button
    // stays empty.
    auto botao = [&](const char* nome, const char* caption, const char* dica = nullptr) {
        auto* b = new QPushButton(u(caption), frame);
        b->setObjectName(nome);
        return static_cast<QPushButton*>(poe(b, nullptr, dica));
    };
    texto("TXT_FILIAL", "Código", 11, "Código da filial");
    botao("CMD_FILIAL", "...", "Pesquisar filial");
    rotulo("LBL_FILIAL", "Filial");
    texto("TxtDUP", "Controle interno", 0);
    rotulo("LBL_PARC_TOT", "De", "Parcelamento total");
    texto("TxtAno", "Ano", 0);
    rotulo("LBL_DT_EMIS", "Data Emissão");
    botao("CmdVisualizarDup", "Visualizar du&plicata");
    rotulo("LBL_CD_FORN", "Código", "Código do fornecedor");
    rotulo("LBL_NM_FORN", "Fornecedor");
    rotulo("LBL_VLR_DP", "Valor Principal", "Valor duplicata");
    rotulo("LBL_VLR_NF", "Valor Nota Fiscal", "Valor da nota fiscal");
    botao("cmdCorrigir", "C&orrigir");
    rotulo("LBL_SIT", "Situação");
    rotulo("Lbl_TP", nullptr);
    texto("TXT_CD_HIST", "Histórico", 40, "Informe o código do Histórico");
    botao("CMD_PESQ_HIST", "...", "Pesquisar histórico");
    rotulo("LBL_HIST", nullptr, "Descrição do histórico");

    auto* parcelas = new QTableWidget(2, 5, frame);
    parcelas->setObjectName("MSHFlexGridParcelas");
    parcelas->horizontalHeader()->hide();
    parcelas->verticalHeader()->hide();
    parcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The Qt headers are hidden and row 0 of the table serves as the heading, which is why loops
    // over the instalments start at row 1. The fifth column carries the CD_PG_CRED of the
    // instalment and is hidden by Limpar.
    FormataFlexGrid(parcelas,
                    u(">Parc |^ Emissão         |>Valor duplicata |<status                              "
                      "|CodigoDuplicata"));
    // The rows from here on are fixed. poe has placed 18 controls, down to row 15; it could hold
    // 40 before a new one would land on row 20.
    l->addWidget(new QLabel(u("Relação de parcelas do documento selecionado"), frame), 20, 0, 1, 4);
    l->addWidget(new QLabel(u("Botão direito do mouse para ver opções no grid parcelas"), frame), 20, 4, 1,
                 4);
    l->addWidget(parcelas, 21, 0, 1, 8);
    auto* totParc = new QLabel(frame);
    totParc->setObjectName("LBL_VLR_PARCELAMENTO");
    totParc->setToolTip(u("Valor total das parcelas"));
    l->addWidget(new QLabel(u("Valor total==>"), frame), 22, 6);
    l->addWidget(totParc, 22, 7);

    auto* despesas = new GradeDados(frame);
    despesas->setObjectName("TDBGridDespesa");
    // The order of these columns is what antesAtualizarDespesa switches on, counted from 0: code,
    // description, percentage, amount, month. Moving one means changing the cases there.
    despesas->defineColunas(
        {u("Código"), u("Descrição Despesa"), u("% Perc"), u("Valor Rateio"), u("Mês/Ano")});
    despesas->pontoVirgula = true;
    despesas->setMinimumHeight(180);
    l->addWidget(despesas, 23, 0, 1, 8);

    auto* barra = new QWidget(this);
    barra->setObjectName("StatusBar1");
    auto* lb = new QHBoxLayout(barra);
    for (const char* n : {"StatusBar1_1", "StatusBar1_2", "StatusBar1_3"}) {
        auto* s = new QLabel(barra);
        s->setObjectName(n);
        lb->addWidget(s);
    }
    raiz->addWidget(barra);
    // CmdGravar, CmdFechar and MSHFlexGridAnalise are wired below but not created in this method,
    // so montaAnalise and montaPainelNotas must both have run before the connects.
    montaPainelNotas();

    // Runs before a typed cell is accepted: the handler can refuse the edit through e.cancelar,
    // rewrite e.valor, or fill other cells of the same line.
    despesas->BeforeColUpdate = [this](EdicaoCelula& e) { antesAtualizarDespesa(e); };
    despesas->ButtonClick = [this](int) { PesquisaContas(); };
    // Arriving, the first column of the first row shown; leaving, a pending edit is committed.
    new EventosGrade(
        despesas,
        [despesas] {
            // rowAt gives -1 when no row lies at the top of the grid; max turns that into row 0.
            despesas->setCurrentIndex(despesas->model()->index(std::max(0, despesas->rowAt(0)), 0));
        },
        [despesas] { ConfirmaEdicaoGrid(despesas); });
    connect(controle<QPushButton>("CMD_FILIAL"), &QPushButton::clicked, this, [this] {
        PesquisaFilial(0);
        if (PesquisaRetornou()) {
            controle<QLineEdit>("TXT_FILIAL")->setText(u(gRetornoPesquisa.textoOu("")));
            // Setting the text from code raises no focus event, so the branch is committed by a
            // direct call. The history search below does the same.
            TXT_FILIAL_LostFocus();
            // The search result is a global, emptied here once it has been used.
            gRetornoPesquisa = db::Valor(std::string());
        }
        SetaFoco(controle<QWidget>("TXT_FILIAL"));
    });
    connect(controle<QPushButton>("CMD_PESQ_HIST"), &QPushButton::clicked, this, [this] {
        PesquisaHistorico();
        if (PesquisaRetornou()) {
            controle<QLineEdit>("TXT_CD_HIST")->setText(u(gRetornoPesquisa.textoOu("")));
            TXT_CD_HIST_LostFocus();
        }
    });
    connect(controle<QPushButton>("CmdVisualizarDup"), &QPushButton::clicked, this,
            [this] { CmdVisualizarDup_Click(); });
    connect(controle<QPushButton>("cmdCorrigir"), &QPushButton::clicked, this,
            [this] { cmdCorrigir_Click(); });
    connect(controle<QPushButton>("CmdGravar"), &QPushButton::clicked, this, [this] { CmdGravar_Click(); });
    connect(controle<QPushButton>("CmdFechar"), &QPushButton::clicked, this, [this] { CmdFechar_Click(); });
    connect(controle<QTableWidget>("MSHFlexGridAnalise"), &QTableWidget::cellDoubleClicked, this,
            [this] { AnaliseDuploClique(); });
    // Done last, because only the widgets that exist now receive the filter. The search goes
    // through all descendants and so includes the viewports of the grids, where the right click on
    // the instalments arrives.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Second half of the construction: registers the screen, gives the two grids their arrays, clears
// the fields and only then checks the user's right. The arrays come before Limpar because it
// empties them and reloads both grids.
void PG_DESP_RAT::Form_Load()
{
    RegistraTela(this, kNome);
    int colunas = 0;
    CarregaGridArray(controle<GradeDados>("TDBGridDespesa"), mArrDespesas, 10, colunas, false);
    controle<GradeDados>("TDBGridDespesa")->setColumnWidth(1, 280);
    CarregaGridArray(controle<GradeDados>("TDBGridNotasFiscais"), mArrNotas, 10, colunas, false);
    Limpar();
    if (!ValidaAcessoUsuario(gCodUsuario, 1, kNome)) {
        MostraAdvertencia("Usuário não autorizado!");
        // Tells closeEvent to close without asking about unsaved data.
        fechando_ = true;
        close();
    }
}

// Changes the state and the toolbar together, so that the buttons offered match mEstado.
void PG_DESP_RAT::defineModo(int modo)
{
    mEstado = modo;
    AtualizaBarraFerramentas(mEstado, false);
}

// Like numero and ano, this reads the field at the moment of the call, not the title that was
// loaded. After the user retypes a key the three already point to another title;
// reservaRateioCarregado exists to notice that before a save.
long PG_DESP_RAT::filial() const
{
    return numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text());
}

long PG_DESP_RAT::numero() const
{
    return numeroTexto(controle<QLineEdit>("TxtDUP")->text());
}

long PG_DESP_RAT::ano() const
{
    return numeroTexto(controle<QLineEdit>("TxtAno")->text());
}

// The label filled by Mostra_Dados is the place where the invoice total is kept. An empty or
// unreadable label gives 0, which makes antesAtualizarDespesa refuse a new account code.
Decimal PG_DESP_RAT::totalNotas() const
{
    return numeroTela(controle<QLabel>("LBL_VLR_NF")->text()).value_or(Decimal(0));
}

// Needed after the arrays are written directly: the grid shows such changes once its model is
// reloaded.
void PG_DESP_RAT::recarregaGrade(const char* nome)
{
    controle<GradeDados>(nome)->modelo()->recarrega();
}

// Returns the screen to its opening state: user's own branch, no title, empty grids, Frame1
// disabled, state kLimpo. Acao_momento enables it again.
void PG_DESP_RAT::Limpar()
{
    controle<QPushButton>("CmdVisualizarDup")->setEnabled(false);
    controle<QPushButton>("cmdCorrigir")->setEnabled(false);
    controle<QWidget>("PFNotaFiscal")->hide();
    controle<QLabel>("LBL_PARC_TOT")->setText("00");
    controle<QLineEdit>("TxtDUP")->setText("0000");
    controle<QLineEdit>("TxtAno")->setText("00");
    controle<QLabel>("LBL_TOT_NF")->setText("0,00");
    controle<QLabel>("LBL_QTDE_REG")->setText("000000");
    controle<QLabel>("LBL_VLR_PARCELAMENTO")->setText("0,00");
    controle<QLineEdit>("TXT_CD_HIST")->setText("000");
    controle<QLineEdit>("TXT_FILIAL")->setText(QString::number(gCodFilial));
    for (const char* n : {"LBL_FILIAL", "LBL_CD_FORN", "LBL_NM_FORN", "LBL_VLR_DP", "LBL_VLR_NF", "LBL_HIST",
                          "LBL_SIT", "LBL_DT_EMIS", "Lbl_TP"})
        controle<QLabel>(n)->clear();
    Desabilita_frm();
    esvazia(mArrDespesas);
    esvazia(mArrNotas);
    // With this flag down reservaRateioCarregado refuses, so nothing can be saved until
    // CarregaRateio has read the lines of a title.
    mRateioLido = false;
    mRateioCarregado.clear();
    mTitulo.reset();
    mNotasLidas = false;
    mNotasCarregadas.clear();
    recarregaGrade("TDBGridDespesa");
    recarregaGrade("TDBGridNotasFiscais");
    // Run by hand for the branch just put in the field, to pad its code and show its name.
    TXT_FILIAL_LostFocus();
    controle<QTableWidget>("MSHFlexGridParcelas")->setColumnHidden(4, true);
    controle<QLabel>("StatusBar1_1")->setText(u(HojeServidor().textoBr()));
    controle<QLabel>("StatusBar1_2")->clear();
    controle<QLabel>("StatusBar1_3")->clear();
    defineModo(kLimpo);
}

// Commits the branch: pads the code to three digits (7 becomes "007"), shows its name and checks
// the user's right to it. When the right is missing, the second turn of the loop repeats this with
// the user's own branch.
void PG_DESP_RAT::TXT_FILIAL_LostFocus()
{
    // The default branch refused as well ends the check: it is tried once.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        QLineEdit* campo = controle<QLineEdit>("TXT_FILIAL");
        if (campo->text().trimmed().isEmpty()) campo->setText("0");
        const long cd = numeroTexto(campo->text());
        // Code 0, which is also what a blank field becomes, means no branch: there is nothing to
        // look up.
        if (cd == 0) return;
        campo->setText(u(zeros(cd, 3)));
        try {
            controle<QLabel>("LBL_FILIAL")->setText(u(MontaCabecalhoFilial(1, cd, "")));
            if (ValidaFilialUsuario(gCodUsuario, static_cast<int32_t>(cd))) return;
        } catch (const ErroSistema&) {
            // An error in the lookup ends the check without a message, with the code left in the
            // field as typed.
            return;
        }
        if (tentativa == 1) return;
        campo->setText(QString::number(gCodFilial));
    }
}

// Pads the number to seven digits and searches at once when a year is already there. With the year
// still at "00" the search waits until the year field is left.
void PG_DESP_RAT::TxtDUP_LostFocus()
{
    controle<QLineEdit>("TxtDUP")->setText(u(zeros(numero(), 7)));
    if (numero() != 0 && ano() != 0) TxtAno_LostFocus();
}

// Searches the title and shows it. A year of 0 stops the search. Any other year lets it run, but
// is not part of the condition: Mostra_Dados replaces it with the year of the row found.
void PG_DESP_RAT::TxtAno_LostFocus()
{
    controle<QPushButton>("CmdVisualizarDup")->setEnabled(false);
    QLineEdit* dup = controle<QLineEdit>("TxtDUP");
    bool ok = false;
    dup->text().trimmed().toLong(&ok);
    if (!ok) dup->setText("0");
    if (ano() == 0) return;
    // One row per title: its whole value, the history and issue date of its lowest instalment; a
    // number found in several years shows the latest. Each figure is read from the duplicate's own
    // instalments.
    auto daDuplicata = [](const char* t) {
        // Ties a subquery over PG_CRED, under the alias given, to the CTR row of the outer query.
        // It is used for the lowest instalment (M), the total (S) and the count (Q).
        return std::string(" WHERE ") + t + ".CD_EMP = CTR.CD_EMP AND " + t + ".CD_FILIAL = CTR.CD_FILIAL AND " +
               t + ".NR_DP = CTR.NR_DP AND " + t + ".ANO = CTR.ANO";
    };
    // P is the lowest instalment that is not cancelled. When every instalment is cancelled the MIN
    // is null, the join finds nothing and the title is reported as not found; the same happens
    // when its supplier has no PG_FORN row.
    const std::string tabela =
        "PG_CRED_DUP_NR_CTR CTR INNER JOIN PG_CRED P ON P.CD_EMP = CTR.CD_EMP AND P.CD_FILIAL = CTR.CD_FILIAL AND "
        "P.NR_DP = CTR.NR_DP AND P.ANO = CTR.ANO AND P.PARC = (SELECT MIN(M.PARC) FROM PG_CRED M" +
        daDuplicata("M") +
        " AND M.STS_DP <> 3) INNER JOIN PG_FORN ON PG_FORN.CD_EMP = P.CD_EMP AND PG_FORN.CD_FORN = P.CD_FORN";
    try {
        // The total leaves out cancelled instalments, the count does not: three instalments of
        // 100, one of them cancelled, give VLR_DP 200 and QT_PARC 3. The result goes into the
        // global gRecordset, from which Mostra_Dados reads.
        gRecordset =
            SelecionaFinanceiro(tabela,
                                "DISTINCT CTR.NR_DP, CTR.ANO, P.CD_FORN, (SELECT SUM(S.VLR_DP) FROM PG_CRED S" +
                                    daDuplicata("S") +
                                    " AND S.STS_DP <> 3) AS VLR_DP, P.CD_HIST, PG_FORN.NM_FANT, P.DT_EMIS, "
                                    "P.TP_DP, (SELECT COUNT(*) FROM PG_CRED Q" +
                                    daDuplicata("Q") + ") AS QT_PARC",
                                "CTR.CD_EMP = " + EmpSql() + " AND CTR.CD_FILIAL = " + Sql(filial()) +
                                    " AND CTR.NR_DP = " + Sql(numero()),
                                "CTR.ANO DESC", true);
        if (!gRecordset.eof()) {
            controle<QPushButton>("cmdCorrigir")->setEnabled(true);
            Mostra_Dados();
        } else {
            MostraRegistroNaoLocalizado();
            // Clears the whole screen, so the branch typed is lost too and the user's own branch
            // comes back.
            Limpar();
        }
    } catch (const ProgramaEncerrado&) {
        // Passed on to the caller, so that the end of the program is not treated as an ordinary
        // failure by the handler below.
        throw;
    } catch (const ErroSistema& e) {
        // A failed lookup changes nothing.
        TrataErroTela(e, kNome);
    }
}

// Shows the row that TxtAno_LostFocus left in gRecordset, then loads what belongs to the title:
// invoice total, apportionment, history and instalments.
void PG_DESP_RAT::Mostra_Dados()
{
    controle<QPushButton>("CmdVisualizarDup")->setEnabled(true);
    const db::Recordset r = gRecordset;
    // Empty while the loads run; it is filled again only after the last of them, so a failure
    // halfway leaves no title marked as shown.
    mTitulo.reset();
    // Number and year go into their fields before anything is loaded: BuscaValorNotas,
    // CarregaRateio and CarregaParcelas take their keys from these fields through numero() and
    // ano().
    controle<QLineEdit>("TxtDUP")->setText(u(zeros(r["NR_DP"].inteiroOu(0), 4)));
    controle<QLineEdit>("TxtAno")->setText(u(zeros(r["ANO"].inteiroOu(0), 4)));
    controle<QLabel>("LBL_CD_FORN")->setText(u(zeros(r["CD_FORN"].inteiroOu(0), 4)));
    controle<QLabel>("LBL_PARC_TOT")->setText(u(r["QT_PARC"].textoOu("")));
    controle<QLabel>("LBL_NM_FORN")->setText(u(Apara(r["NM_FANT"].textoOu(""))));
    controle<QLabel>("LBL_VLR_DP")->setText(u(padrao(r["VLR_DP"].decimalOu(0))));
    controle<QLabel>("LBL_DT_EMIS")->setText(u(r["DT_EMIS"].nulo() ? "" : r["DT_EMIS"].dataHora().textoBr()));
    controle<QLineEdit>("TXT_CD_HIST")->setText(u(Sql(r["CD_HIST"].inteiroOu(0))));
    try {
        controle<QLabel>("LBL_VLR_NF")->setText(u(padrao(BuscaValorNotas())));
        CarregaRateio();
        TXT_CD_HIST_LostFocus();
        CarregaParcelas();
        mTitulo = TituloMostrado{filial(),
                                 numero(),
                                 ano(),
                                 static_cast<long>(r["CD_FORN"].inteiroOu(0)),
                                 static_cast<int>(r["TP_DP"].inteiroOu(2)),
                                 r["VLR_DP"].decimalOu(0)};
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
    AtualizaBarraFerramentas(mEstado, false);
}

Decimal PG_DESP_RAT::BuscaValorNotas()
{
    // By the title's year too: documents of another year of the same number are another title's.
    db::Recordset rs = SelecionaFinanceiro("PG_CRED_NF", "SUM(VLR_NF) AS VLR_NF",
                                           "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial()) +
                                               " AND NR_DP = " + Sql(numero()) + " AND ANO = " + Sql(ano()));
    // A SUM without grouping returns one row even when no document matches, with a null value;
    // decimalOu turns that null into 0.
    return rs.eof() ? Decimal(0) : rs["VLR_NF"].decimalOu(0);
}

// Shows the description of the history code. The label is cleared first, so a code of 0 or an
// unregistered one leaves no description of an earlier code behind.
void PG_DESP_RAT::TXT_CD_HIST_LostFocus()
{
    controle<QLabel>("LBL_HIST")->clear();
    QLineEdit* campo = controle<QLineEdit>("TXT_CD_HIST");
    if (campo->text().trimmed().isEmpty()) campo->setText("0");
    const long cd = numeroTexto(campo->text());
    if (cd == 0) return;
    db::Recordset rs = SelecionaFinanceiro(
        "CTB_HIST", "DS_HIST", "CTB_HIST.CD_EMP = " + EmpSql() + " AND CTB_HIST.CD_HIST = " + Sql(cd));
    if (rs.eof()) {
        MostraAdvertencia("Histórico não cadastrado!");
        // The wrong code stays in the field and the focus returns to it for correction.
        SetaFoco(campo);
        return;
    }
    campo->setText(u(zeros(cd, 3)));
    controle<QLabel>("LBL_HIST")->setText(u(rs["DS_HIST"].textoOu("")));
}

// Lists the instalments of the title, cancelled ones included, and totals them.
void PG_DESP_RAT::CarregaParcelas()
{
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridParcelas");
    int linhas = 0;
    LimpaGrid(grade, linhas);
    db::Recordset rs = SelecionaFinanceiro("PG_CRED", "PARC, DT_EMIS, VLR_DP, STS_DP, CD_PG_CRED",
                                           "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial()) +
                                               " AND NR_DP = " + Sql(numero()) + " AND ANO = " + Sql(ano()),
                                           "PARC");
    if (!rs.eof()) {
        for (; !rs.eof(); rs.moveNext()) {
            const long long sts = rs["STS_DP"].inteiroOu(0);
            // A cancelled instalment is listed with the value 0, so the total below leaves it out,
            // in line with the title value computed in TxtAno_LostFocus.
            AcrescentaLinhaFlex(grade, {u(zeros(rs["PARC"].inteiroOu(0), 3)),
                                        u(rs["DT_EMIS"].nulo() ? "" : rs["DT_EMIS"].dataHora().textoBr()),
                                        u(padrao(sts == 3 ? Decimal(0) : rs["VLR_DP"].decimalOu(0))),
                                        u(textoStatus(sts)), u(rs["CD_PG_CRED"].textoOu(""))});
        }
        RemovePrimeiraLinhaVazia(grade);
    }
    Decimal soma;
    // Adds the values as displayed, from row 1 because row 0 is the heading.
    for (int r = 1; r < grade->rowCount(); ++r)
        soma += numeroTela(CelulaFlex(grade, r, 2)).value_or(Decimal(0));
    controle<QLabel>("LBL_VLR_PARCELAMENTO")->setText(u(padrao(soma)));
}

// Shows the first instalment of the title in the PG_CRED screen, reusing one that is already open
// anywhere in the application.
void PG_DESP_RAT::CmdVisualizarDup_Click()
{
    PG_CRED* cred = nullptr;
    // When no widget matches, the last cast leaves cred null, and that is what the test after the
    // loop relies on.
    for (QWidget* w : QApplication::allWidgets())
        if ((cred = qobject_cast<PG_CRED*>(w))) break;
    if (!cred) cred = &AbrePgCred(parentWidget());
    // The keys are written into the fields of the other screen before its search is called.
    cred->controle<QLineEdit>("TXT_FILIAL")->setText(u(zeros(filial(), 3)));
    cred->controle<QLineEdit>("TxtDUP")->setText(u(zeros(numero(), 6)));
    cred->controle<QLineEdit>("TxtParc")->setText("001");
    cred->controle<QLineEdit>("TXT_ANO")->setText(u(zeros(ano(), 4)));
    cred->BuscaPgCred(0);
    TrazParaFrente(*cred);
}

// Reads the title's apportionment twice: once formatted as text for the grid, once as stored
// values in mRateioCarregado, against which the save compares the database.
void PG_DESP_RAT::CarregaRateio()
{
    esvazia(mArrDespesas);
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DESP_RAT_PG_CRED INNER JOIN PG_DESP_RAT ON PG_DESP_RAT.CD_EMP = PG_DESP_RAT_PG_CRED.CD_EMP AND "
        "PG_DESP_RAT.CD_RAT_DESP = PG_DESP_RAT_PG_CRED.CD_RAT_DESP INNER JOIN PG_CRED_DUP_NR_CTR ON "
        "PG_CRED_DUP_NR_CTR.CD_EMP = PG_DESP_RAT_PG_CRED.CD_EMP AND PG_CRED_DUP_NR_CTR.CD_FILIAL = "
        "PG_DESP_RAT_PG_CRED.CD_FILIAL AND PG_CRED_DUP_NR_CTR.NR_DP = PG_DESP_RAT_PG_CRED.NR_DP AND "
        "PG_CRED_DUP_NR_CTR.ANO = PG_DESP_RAT_PG_CRED.ANO INNER JOIN GLB_DESP_REC ON GLB_DESP_REC.CD_EMP = "
        "PG_DESP_RAT.CD_EMP AND GLB_DESP_REC.CD_DESP_REC = PG_DESP_RAT.CD_DESP_REC",
        "DISTINCT PG_DESP_RAT.CD_DESP_REC, GLB_DESP_REC.DS_DESP_REC, PG_DESP_RAT.PERC_DESP, "
        "PG_DESP_RAT.VLR_DESP, "
        "PG_DESP_RAT.MES_ANO_REF",
        "PG_CRED_DUP_NR_CTR.CD_EMP = " + EmpSql() + " AND PG_CRED_DUP_NR_CTR.CD_FILIAL = " + Sql(filial()) +
            " AND PG_CRED_DUP_NR_CTR.NR_DP = " + Sql(numero()) +
            " AND PG_CRED_DUP_NR_CTR.ANO = " + Sql(ano()));
    for (int i = 1; !rs.eof(); rs.moveNext(), ++i) {
        // The array grows before its last row is used, so a blank line remains under the data for
        // typing. With ten rows, the tenth line read makes it eleven.
        if (i >= mArrDespesas.UpperBound(1)) mArrDespesas.ReDim(1, i + 1, 1, 5);
        mArrDespesas.SetValue(i, kRatCodigo, db::Valor(zeros(rs["CD_DESP_REC"].inteiroOu(0), 4)));
        mArrDespesas.SetValue(i, kRatDescricao, db::Valor(rs["DS_DESP_REC"].textoOu("")));
        mArrDespesas.SetValue(i, kRatPercentual, db::Valor(padrao(rs["PERC_DESP"].decimalOu(0))));
        mArrDespesas.SetValue(i, kRatValor, db::Valor(padrao(rs["VLR_DESP"].decimalOu(0))));
        mArrDespesas.SetValue(i, kRatMes,
                              db::Valor(rs["MES_ANO_REF"].nulo()
                                            ? std::string()
                                            : rs["MES_ANO_REF"].dataHora().formata("mm/yyyy")));
    }
    recarregaGrade("TDBGridDespesa");
    // The lines as stored, for the save's check that they are still the ones shown.
    mRateioCarregado = leRateioGravado(false);
    // Keys the lines were read with. The fields can be retyped later, so the save compares them
    // with these before it replaces anything.
    mRateioFilial = filial();
    mRateioNumero = numero();
    mRateioAno = ano();
    mRateioLido = true;
}

// Shows the lines under a new month after their date was changed in the database to `nova`. A row
// follows only if account and month still match a loaded line; a row whose month the user has
// retyped keeps what was typed.
void PG_DESP_RAT::MostraMesMovido(const DataHora& nova)
{
    const std::string mesNovo = nova.formata("mm/yyyy");
    // Each loaded line is used for one row only, so two rows with the same account and month pair
    // with two different lines.
    std::vector<bool> movida(mRateioCarregado.size(), false);
    for (int r = 1; r <= mArrDespesas.UpperBound(1); ++r) {
        if (!temCodigo(mArrDespesas, r)) continue;
        const long conta = numeroTexto(celula(mArrDespesas, r, kRatCodigo));
        const std::string mes = celula(mArrDespesas, r, kRatMes).trimmed().toStdString();
        for (size_t k = 0; k < mRateioCarregado.size(); ++k) {
            const auto& linha = mRateioCarregado[k];
            const db::Valor& guardado = linha.at("MES_ANO_REF");
            if (movida[k] || linha.at("CD_DESP_REC").inteiroOu(0) != conta || guardado.nulo() ||
                guardado.dataHora().formata("mm/yyyy") != mes)
                continue;
            movida[k] = true;
            mArrDespesas.SetValue(r, kRatMes, db::Valor(mesNovo));
            break;
        }
    }
    // The loaded copies take the new date as well. Otherwise the next save would compare the old
    // month with the database and refuse the title as changed.
    for (auto& linha : mRateioCarregado)
        linha["MES_ANO_REF"] = db::Valor(nova.soData());
    recarregaGrade("TDBGridDespesa");
}

Decimal PG_DESP_RAT::GeraPercDesp() const
{
    return ambrel::GeraPercDesp(mArrDespesas, mContasEscolhidas);
}

void PG_DESP_RAT::PesquisaContas()
{
    // Works only while editing and with an invoice total that can be read, since the amounts of
    // the new lines are computed from that total.
    if (mEstado != kEdicao || !numeroTela(controle<QLabel>("LBL_VLR_NF")->text())) return;
    // Emptied before the search, so that leaving it without choosing brings back no accounts from
    // an earlier search.
    gContasSelecionadas.Clear();
    PesquisaDespesaReceita(1, 0);
    CarregaContasSelecionadas();
}

// Turns the accounts chosen in the search into lines with a suggested percentage, amount and
// month. Two accounts on an empty grid with a total of 1.000,00: the first gets 100 / 2 = 50%, the
// second 100 - 50 = 50%, 500,00 each.
void PG_DESP_RAT::CarregaContasSelecionadas()
{
    const int n = gContasSelecionadas.UpperBound(1);
    if (n < 1) return;
    int r = 1;
    if (temCodigo(mArrDespesas, 1)) {
        // Answering No keeps the lines and adds from the first free row; the new account then gets
        // the percentage still missing, 40 after a single line of 60. Any other answer empties the
        // grid first.
        if (MostraPergunta("Deseja Substituir os itens existente pela nova seleção?", true) == vbNo) {
            while (r <= mArrDespesas.UpperBound(1) && temCodigo(mArrDespesas, r))
                ++r;
        } else {
            esvazia(mArrDespesas);
        }
    }
    // Set before the loop because GeraPercDesp divides by it. It counts the accounts chosen,
    // including those skipped below.
    mContasEscolhidas = n;
    const Decimal total = totalNotas();
    // New lines start with the month of the title's issue date.
    const QString mes = u(DataHora::deTextoBr(controle<QLabel>("LBL_DT_EMIS")->text().toStdString())
                              .value_or(DataHora{})
                              .formata("mm/yyyy"));
    for (int i = 1; i <= n; ++i) {
        const db::Valor& v = gContasSelecionadas.Value(i, gContasSelecionadas.LowerBound(2));
        const long conta = v.nulo() ? 0 : numeroTexto(u(v.texto()));
        if (conta == 0) continue;
        bool repetida = false;
        // An account may stand on one line only, so one that is already in the grid is skipped.
        // Codes are compared as numbers: "0012" and 12 are the same account.
        for (int l = 1; l <= mArrDespesas.UpperBound(1) && !repetida; ++l)
            repetida =
                temCodigo(mArrDespesas, l) && numeroTexto(celula(mArrDespesas, l, kRatCodigo)) == conta;
        if (repetida) continue;
        db::Recordset rs = SelecionaFinanceiro("GLB_DESP_REC", "CD_DESP_REC, DS_DESP_REC",
                                               "CD_EMP = " + EmpSql() + " AND CD_DESP_REC = " + Sql(conta));
        if (rs.eof()) continue;
        if (r >= mArrDespesas.UpperBound(1)) mArrDespesas.ReDim(1, r + 1, 1, 5);
        mArrDespesas.SetValue(r, kRatCodigo, db::Valor(zeros(conta, 4)));
        mArrDespesas.SetValue(r, kRatDescricao, db::Valor(rs["DS_DESP_REC"].textoOu("")));
        const Decimal perc = GeraPercDesp();
        mArrDespesas.SetValue(r, kRatPercentual, db::Valor(padrao(perc)));
        // The amount follows from the rounded percentage: 33,33% of 1.000,00 gives 333,30.
        mArrDespesas.SetValue(r, kRatValor, db::Valor(padrao((perc * total / Decimal(100)).arredondado(2))));
        mArrDespesas.SetValue(r, kRatMes, db::Valor(mes.toStdString()));
        // Reached only when a line was written, so a skipped account leaves no gap. GeraPercDesp
        // would take a gap as the end of the lines.
        ++r;
    }
    recarregaGrade("TDBGridDespesa");
}

// Checks a typed cell before the grid takes it and fills the cells that depend on it. A refusal
// sets e.cancelar; outside kEdicao every change is refused.
void PG_DESP_RAT::antesAtualizarDespesa(EdicaoCelula& e)
{
    if (mEstado != kEdicao) {
        e.cancelar = true;
        return;
    }
    UI().processaEventos();
    const Decimal total = totalNotas();
    auto* grade = controle<GradeDados>("TDBGridDespesa");
    switch (e.coluna) {
    case 0: {
        // Without an invoice total the line's amount could not be worked out, so no account is
        // accepted.
        if (total.zero()) {
            MostraAdvertencia("Informe o valor total da nota fiscal para rateio de despesas!");
            e.cancelar = true;
            return;
        }
        bool ok = false;
        const long conta = e.valor.trimmed().toLong(&ok);
        // Refused without a message. An empty text fails the conversion too, so a code cannot be
        // blanked by typing.
        if (!ok) {
            e.cancelar = true;
            return;
        }
        // The same rule as in CarregaContasSelecionadas: one line for each account.
        if (ExisteValorRepetido(mArrDespesas, static_cast<float>(e.linha), kRatCodigo,
                                db::Valor(static_cast<long long>(conta)), 1)) {
            MostraAdvertencia("Conta de despesa já informada!");
            e.cancelar = true;
            return;
        }
        db::Recordset rs = SelecionaFinanceiro("GLB_DESP_REC", "DS_DESP_REC",
                                               "CD_EMP = " + EmpSql() + " AND CD_DESP_REC = " + Sql(conta));
        if (rs.eof()) {
            e.cancelar = true;
            return;
        }
        // The code decides the description and resets the month to that of the issue date, so a
        // month typed earlier on this line is replaced when its code changes.
        grade->defineCelula(e.linha, 1, u(rs["DS_DESP_REC"].textoOu("")));
        grade->defineCelula(e.linha, 4,
                            u(DataHora::deTextoBr(controle<QLabel>("LBL_DT_EMIS")->text().toStdString())
                                  .value_or(DataHora{})
                                  .formata("mm/yyyy")));
        return;
    }
    case 2:
    case 3: {
        // No value back means that nothing more is done with the edit here.
        const auto v = ValorDigitadoCelula(*grade, e);
        if (!v) return;
        // An amount on a total of 0 gives no percentage: the percentage cell stays as it is.
        if (e.coluna == 3 && total.zero()) {
            e.valor = u(padrao(*v));
            return;
        }
        // The other cell of the line, when a cell can hold it.
        const auto outra = ResultadoCelula([&] {
            // Percentage and amount are kept in step. On a total of 2.000,00, typing 25 as
            // percentage gives 500,00, and typing 500,00 as amount gives 25. A percentage typed on
            // a total of 0 gives the amount 0.
            return (e.coluna == 2 ? *v * total / Decimal(100) : *v / total * Decimal(100)).arredondado(2);
        });
        // The whole edit is refused when the computed cell cannot hold the result, so the two
        // cells are not left disagreeing.
        if (!outra) {
            MostraAdvertencia(kRecusaLimiteCelula);
            e.cancelar = true;
            return;
        }
        e.valor = u(padrao(*v));
        grade->defineCelula(e.linha, e.coluna == 2 ? 3 : 2, u(padrao(*outra)));
        return;
    }
    case 4: {
        const auto mes = DataHora::deTextoBr("01/" + e.valor.trimmed().toStdString());
        if (!mes) {
            MostraInconsistencia("Mês/Ano escolhido incorreto!");
            // The month is compared by its first day, so the current month passes on any of its
            // days and the next month is refused.
            e.cancelar = true;
        } else if (*mes > HojeServidor()) {
            MostraInconsistencia("Mês/Ano escolhido maior que o mês corrente!");
            e.cancelar = true;
        }
        return;
    }
    default:
        return;
    }
}

// Saves the apportionment: confirm, commit open edits, validate, check the accounting lock, then
// replace the lines inside one transaction. The cost-centre check comes after the commit, so a
// failure there is reported but does not undo the save.
void PG_DESP_RAT::Gravar()
{
    if (MostraPergunta("Deseja gravar a duplicata atual?", true) != vbYes) return;
    // A cell still being edited has not reached the array yet; without this the checks and the
    // save would work with its old content.
    ConfirmaEdicaoGrid(controle<GradeDados>("TDBGridDespesa"));
    ConfirmaEdicaoGrid(controle<GradeDados>("TDBGridNotasFiscais"));
    if (auto falha = ValidaRateio(mArrDespesas, controle<QLineEdit>("TXT_CD_HIST")->text().toStdString(),
                                  totalNotas())) {
        if (falha->critica)
            MostraInconsistencia(falha->mensagem);
        else
            MostraAdvertencia(falha->mensagem);
        SetaFoco(falha->focoHistorico ? controle<QWidget>("TXT_CD_HIST")
                                      : controle<QWidget>("TDBGridDespesa"));
        return;
    }
    // The save deletes every stored line of the title and writes the typed ones: none of those months
    // may be closed by the accounting.
    try {
        // The lock check covers the months stored and the months typed. When a month is locked the
        // save stops here, before the transaction starts.
        if (BloqueioContabilCobre(filial(), mesesRateio())) return;
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
        return;
    }
    // No second save while this one runs: the toolbar offers nothing, and no window messages run
    // until the commit.
    MostraAmpulheta();
    AtualizaBarraFerramentas(kFechado, false);
    // The lines replaced are the ones the screen loaded: changed elsewhere since, the save is refused
    // (its message waits until the transaction has been rolled back).
    std::vector<std::map<std::string, db::Valor>> gravadas;
    RateiosTransferidos centros;
    if (ExecutaEmTransacao(
            [&] {
                // The lines are reserved before anything else in the transaction. Returning false
                // from this function makes ExecutaEmTransacao report failure, and the code after
                // the commit is skipped.
                if (!reservaRateioCarregado()) {
                    MostraInconsistencia(kTituloAlterado);
                    return false;
                }
                // A lock recorded since the check above, with the lines now held.
                if (BloqueioContabilCobre(filial(), mesesRateio())) return false;
                std::vector<LinhaRateioGuardada> apagadas;
                // Deletion comes first because it fills `apagadas`, from which GravaRateio
                // recovers the cost-centre splits of the lines that return unchanged.
                if (!ExcluiRateio(apagadas) || !GravaRateio(apagadas, centros)) return false;
                // Read again inside the transaction to get the lines as just written. Without it a
                // second save of the same title would be compared with lines that were deleted.
                gravadas = leRateioGravado(false);
                return true;
            },
            kNome)) {
        // The screen's own lines are now the ones stored.
        mRateioCarregado = gravadas;
        MostraInformacao("Registro gravado com sucesso!");
        try {
            // True: no split is pending and the screen is cleared. False: the cost-centre screen
            // has been opened and this one keeps the title on show.
            if (VerificaRateioCentroCusto(centros)) {
                Limpar();
                // The analysis is listed again only for a period typed: without one the search has
                // nothing to list, and its warning would read as a failure of the save just confirmed.
                if (periodoInformado()) Pesquisar();
            }
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroSistema& e) {
            TrataErroTela(e, kNome);
        }
    }
    // mEstado was not changed for the save itself, so this brings back the buttons of the current
    // state: clean after Limpar, editing after a refusal.
    AtualizaBarraFerramentas(mEstado, false);
    MostraCursorNormal();
}

namespace {
// An apportionment line as the save compares it with the one loaded.
const ColunaConferida kLinhaRateio[] = {
    {"CD_RAT_DESP", Conferencia::Inteiro}, {"CD_DESP_REC", Conferencia::Inteiro},
    {"PERC_DESP", Conferencia::Valor},     {"VLR_DESP", Conferencia::Valor},
    {"MES_ANO_REF", Conferencia::Data},
};
// %1 stands after both table names and is replaced in both places by the same table hint, or by
// nothing.
const char* kRateioDoTitulo = "PG_DESP_RAT_PG_CRED%1 INNER JOIN PG_DESP_RAT%1 ON PG_DESP_RAT.CD_EMP = "
                              "PG_DESP_RAT_PG_CRED.CD_EMP AND PG_DESP_RAT.CD_RAT_DESP = "
                              "PG_DESP_RAT_PG_CRED.CD_RAT_DESP";
} // namespace

// Reads the stored lines of the title in the key fields, in key order. With `reserva` the rows are
// read under an update lock, which lasts until the transaction ends, so that form belongs inside
// one.
std::vector<std::map<std::string, db::Valor>> PG_DESP_RAT::leRateioGravado(bool reserva)
{
    const std::string tabelas =
        QString(kRateioDoTitulo).arg(reserva ? " WITH (UPDLOCK, ROWLOCK)" : "").toStdString();
    db::Recordset rs = SelecionaFinanceiro(
        tabelas,
        "PG_DESP_RAT.CD_RAT_DESP, PG_DESP_RAT.CD_DESP_REC, PG_DESP_RAT.PERC_DESP, PG_DESP_RAT.VLR_DESP, "
        "PG_DESP_RAT.MES_ANO_REF",
        "PG_DESP_RAT_PG_CRED.CD_EMP = " + EmpSql() + " AND PG_DESP_RAT_PG_CRED.CD_FILIAL = " + Sql(filial()) +
            " AND PG_DESP_RAT_PG_CRED.NR_DP = " + Sql(numero()) + " AND PG_DESP_RAT_PG_CRED.ANO = " + Sql(ano()),
        "PG_DESP_RAT.CD_RAT_DESP");
    std::vector<std::map<std::string, db::Valor>> r;
    for (; !rs.eof(); rs.moveNext())
        r.push_back(GuardaLinhaConferida(rs, kLinhaRateio));
    return r;
}

// Months touched by a save: those of the loaded lines, which are deleted, and those of the typed
// lines, which are written. A line moved from March to April contributes both. Months may repeat;
// typed ones that cannot be read are left out.
std::vector<DataHora> PG_DESP_RAT::mesesRateio() const
{
    std::vector<DataHora> meses;
    for (const auto& linha : mRateioCarregado)
        if (auto m = linha.find("MES_ANO_REF"); m != linha.end() && !m->second.nulo())
            meses.push_back(m->second.dataHora());
    for (int r = 1; r <= mArrDespesas.UpperBound(1); ++r)
        if (temCodigo(mArrDespesas, r))
            if (auto m = DataHora::deTextoBr("01/" + celula(mArrDespesas, r, kRatMes).trimmed().toStdString()))
                meses.push_back(*m);
    return meses;
}

// Tells whether the database still holds exactly the lines that were loaded, and holds them for
// this transaction. False when no lines were loaded or when a key field now names another title.
bool PG_DESP_RAT::reservaRateioCarregado()
{
    if (!mRateioLido || mRateioFilial != filial() || mRateioNumero != numero() || mRateioAno != ano())
        return false;
    // Held with an update lock: on the server no other workstation replaces them until this save ends.
    const std::vector<std::map<std::string, db::Valor>> atuais = leRateioGravado(true);
    // The count reveals lines added or removed elsewhere; the loop below reveals lines changed or
    // replaced, since the key CD_RAT_DESP is among the values compared. A title loaded without
    // lines passes if it still has none.
    if (atuais.size() != mRateioCarregado.size()) return false;
    // Each line loaded must still be there with the values it was loaded with.
    const std::string doTitulo =
        "PG_DESP_RAT_PG_CRED.CD_EMP = " + EmpSql() + " AND PG_DESP_RAT_PG_CRED.CD_FILIAL = " + Sql(filial()) +
        " AND PG_DESP_RAT_PG_CRED.NR_DP = " + Sql(numero()) + " AND PG_DESP_RAT_PG_CRED.ANO = " + Sql(ano());
    for (const auto& linha : mRateioCarregado) {
        // Read without the lock hint: these rows are already held by the read above in the same
        // transaction.
        db::Recordset rs =
            SelecionaFinanceiro(QString(kRateioDoTitulo).arg("").toStdString(), "PG_DESP_RAT.CD_RAT_DESP",
                                doTitulo + CondicaoLinhaConferida("PG_DESP_RAT", kLinhaRateio, linha));
        if (rs.recordCount() != 1) return false;
    }
    return true;
}

bool PG_DESP_RAT::ExcluiRateio(std::vector<LinhaRateioGuardada>& apagadas)
{
    // The lines' cost-centre rows go with them: a key drawn again later must not inherit them. Each
    // split is kept for the line that comes back unchanged.
    return ExcluiRateioDuplicata(filial(), numero(), ano(), &apagadas);
}

// Writes the grid's lines for the title. They are put into a recordset in memory, with a second
// one naming the title, and both are handed to the apportionment engine; the old cost-centre
// splits are carried over afterwards.
bool PG_DESP_RAT::GravaRateio(const std::vector<LinhaRateioGuardada>& apagadas, RateiosTransferidos& centros)
{
    db::Recordset linhas, titulos;
    // The fields are declared before the recordset is opened, and only then are rows added.
    for (const char* c : {"CD_DESP", "PERC_DESP", "VLR_DESP", "MES_ANO_REF", "CD_RAT_DESP"})
        linhas.acrescentaCampo(c, db::TipoCampo::Variante);
    linhas.abre();
    for (const char* c : {"NR_DP", "ANO"})
        titulos.acrescentaCampo(c, db::TipoCampo::Variante);
    titulos.abre();
    for (int r = 1; r <= mArrDespesas.UpperBound(1); ++r) {
        if (!temCodigo(mArrDespesas, r)) continue;
        const auto mes =
            DataHora::deTextoBr("01/" + celula(mArrDespesas, r, kRatMes).trimmed().toStdString());
        // ValidaRateio refused such a line before the transaction began.
        if (!mes) return false;
        linhas.addNew();
        linhas["CD_DESP"] =
            db::Valor(static_cast<long long>(numeroTexto(celula(mArrDespesas, r, kRatCodigo))));
        linhas["PERC_DESP"] =
            db::Valor(numeroTela(celula(mArrDespesas, r, kRatPercentual)).value_or(Decimal(0)));
        linhas["VLR_DESP"] = db::Valor(numeroTela(celula(mArrDespesas, r, kRatValor)).value_or(Decimal(0)));
        linhas["MES_ANO_REF"] = db::Valor(*mes);
        // Starts at 0: the new line has no key of its own at this point.
        linhas["CD_RAT_DESP"] = db::Valor(Decimal(0));
        linhas.update();
    }
    titulos.addNew();
    titulos["NR_DP"] = db::Valor(static_cast<long long>(numero()));
    titulos["ANO"] = db::Valor(static_cast<long long>(ano()));
    titulos.update();
    // Adding rows leaves the recordsets on the last one; both are put back on their first row for
    // the engine.
    linhas.moveFirst();
    titulos.moveFirst();
    // The order matters: the splits are carried over only after the new lines have been generated,
    // and a failure in either step makes the caller abandon the transaction.
    return GeraRateioDespesa(linhas, titulos, filial(), kVincDespPagar) &&
           TransfereRateiosCentroCusto(linhas, apagadas, centros);
}

// Looks for lines of the title whose account requires a cost-centre split (RATEIO_CENTRO_CUSTO =
// 1) and that have none. Returns true when nothing has to be asked; otherwise warns, opens the
// split screen and returns false.
bool PG_DESP_RAT::VerificaRateioCentroCusto(const RateiosTransferidos& centros)
{
    // The outer join keeps lines without a split, with the sum 0. A line with several split rows
    // has its own value repeated in the sum: 100 split over two centres adds up to 200. VLR_DESP
    // therefore serves only to tell whether the line has a value.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DESP_RAT_PG_CRED INNER JOIN PG_DESP_RAT ON PG_DESP_RAT.CD_EMP = PG_DESP_RAT_PG_CRED.CD_EMP AND "
        "PG_DESP_RAT.CD_RAT_DESP = PG_DESP_RAT_PG_CRED.CD_RAT_DESP INNER JOIN GLB_DESP_REC ON "
        "GLB_DESP_REC.CD_EMP = "
        "PG_DESP_RAT.CD_EMP AND GLB_DESP_REC.CD_DESP_REC = PG_DESP_RAT.CD_DESP_REC LEFT OUTER JOIN "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO ON PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_EMP = PG_DESP_RAT.CD_EMP AND "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP",
        "PG_DESP_RAT.CD_RAT_DESP, SUM(ISNULL(PG_DESP_RAT.VLR_DESP, 0)) AS VLR_DESP, "
        "SUM(ISNULL(PG_DESP_RAT_CTB_CENTRO_CUSTO.VLR_RAT_DESP, 0)) AS VLR_RAT_DESP",
        "PG_DESP_RAT_PG_CRED.CD_EMP = " + EmpSql() + " AND PG_DESP_RAT_PG_CRED.CD_FILIAL = " + Sql(filial()) +
            " AND PG_DESP_RAT_PG_CRED.NR_DP = " + Sql(numero()) + " AND PG_DESP_RAT_PG_CRED.ANO = " +
            Sql(ano()) +
            // the duplicate's lines named once more, so the engine starts from them instead of walking
            // the company's lines in the grouping's order
            " AND PG_DESP_RAT.CD_RAT_DESP IN (SELECT L.CD_RAT_DESP FROM PG_DESP_RAT_PG_CRED L WHERE L.CD_EMP = " +
            EmpSql() + " AND L.CD_FILIAL = " + Sql(filial()) + " AND L.NR_DP = " + Sql(numero()) +
            " AND L.ANO = " + Sql(ano()) +
            ") AND GLB_DESP_REC.RATEIO_CENTRO_CUSTO = 1 GROUP BY PG_DESP_RAT.CD_RAT_DESP");
    std::vector<long long> codigos, semRateio;
    for (; !rs.eof(); rs.moveNext()) {
        codigos.push_back(rs["CD_RAT_DESP"].inteiroOu(0));
        // A line of value 0 needs no split, and one with any amount already split is not asked for
        // again.
        if (rs["VLR_DESP"].decimalOu(0) > Decimal(0) && rs["VLR_RAT_DESP"].decimalOu(0).zero())
            semRateio.push_back(codigos.back());
    }
    if (semRateio.empty() || !ExisteRateioCentroCusto(std::to_string(semRateio.front()))) return true;
    // Lines whose split the save undid are named, and the screen opens on the lines still to be split
    // (a line that kept its split is not asked for again).
    const bool desfeitos = !centros.desfeitos.empty();
    MostraAdvertencia(desfeitos
                          ? AvisoRateiosDesfeitos(centros)
                          : "Duplicata possui lançamento de despesa sem efetuar rateio de centro de custo.");
    PG_CENTRO_CUSTO_RAT& centro = AbrePgCentroCustoRat(parentWidget());
    centro.boolObrigaCentroCusto = true;
    centro.InicializaVariaveis(desfeitos ? semRateio : codigos, 0);
    return false;
}

// The toolbar's main action, by state: a clean screen goes into editing, an editing one is saved,
// any other becomes clean.
void PG_DESP_RAT::Acao_momento()
{
    if (mEstado == kLimpo) {
        mEstado = kEdicao;
        Libera_Frm();
        // Libera_Frm has just put the focus on the branch field; this moves it on to the start of
        // the analysis period.
        SetaFoco(controle<QWidget>("MSK_DTINI"));
    } else if (mEstado == kEdicao) {
        // Gravar leaves the state at kEdicao when the save is refused, or at kLimpo after clearing
        // the screen, so none is set here.
        Gravar();
    } else {
        mEstado = kLimpo;
    }
    AtualizaBarraFerramentas(mEstado, false);
}

void PG_DESP_RAT::Libera_Frm()
{
    controle<QWidget>("Frame1")->setEnabled(true);
    SetaFoco(controle<QWidget>("TXT_FILIAL"));
}

void PG_DESP_RAT::Desabilita_frm()
{
    controle<QWidget>("Frame1")->setEnabled(false);
}

void PG_DESP_RAT::Fechar()
{
    close();
}

void PG_DESP_RAT::closeEvent(QCloseEvent* e)
{
    // The question is asked only while editing, and not when the screen closes itself (fechando_)
    // or the whole program is closing.
    if (!fechando_ && mEstado == kEdicao && !gFechandoSistema &&
        MostraPergunta("Registro não foi Salvo Deseja Realmente Sair?", true) != vbYes) {
        // Ignoring the event cancels the close, so the screen and its data stay as they are.
        e->ignore();
        return;
    }
    mEstado = kFechado;
    EncerraTela(this, this);
    e->accept();
}

bool PG_DESP_RAT::event(QEvent* e)
{
    // Handled before the base class, with the current state, and the event still goes on to
    // QWidget.
    TrataAtivacao(this, this, e, mEstado);
    return QWidget::event(e);
}

// Central handler for the events of the controls: Enter and navigation keys, selecting text on
// entry, the lookups on leaving a field and the right click on the instalments.
bool PG_DESP_RAT::eventFilter(QObject* alvo, QEvent* evento)
{
    const QString nome = alvo->objectName();
    auto* despesas = controle<GradeDados>("TDBGridDespesa");
    auto* notas = controle<GradeDados>("TDBGridNotasFiscais");
    bool emGrade = false;
    // Events may come from a child of a grid, such as its viewport or a cell editor, so the
    // parents are climbed until one of the two grids is found or the chain ends.
    for (QObject* o = alvo; o && !emGrade; o = o->parent())
        emGrade = o == despesas || o == notas;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Enter on a line that still has no description, in a column after the code, opens the
        // account search instead of moving on.
        if (alvo == despesas && (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            despesas->currentIndex().column() > 0 && despesas->celula(despesas->linhaAtual(), 1).isEmpty()) {
            despesas->acionaPesquisa(); // the search itself: F2 is the screen's "Incluir"
            return true;
        }
        // Keys pressed inside either grid are left to the grid itself.
        if (!emGrade && TrataTeclaTela(alvo, tecla, {"TXT_FILIAL", "TxtDUP", "TxtAno", "TXT_CD_HIST"}))
            return true;
        break;
    }
    case QEvent::FocusIn:
        if (nome == "TXT_FILIAL" || nome == "TxtDUP" || nome == "TxtAno" || nome == "TXT_CD_HIST" ||
            nome == "MSK_DTINI" || nome == "MSK_DTFIM")
            SelecionaTexto(static_cast<QWidget*>(alvo));
        break;
    case QEvent::FocusOut:
        // Leaving one of these fields commits it. Number and year lead to the title search; branch
        // and history only refresh their own descriptions.
        if (nome == "TXT_FILIAL")
            TXT_FILIAL_LostFocus();
        else if (nome == "TxtDUP")
            TxtDUP_LostFocus();
        else if (nome == "TxtAno")
            TxtAno_LostFocus();
        else if (nome == "TXT_CD_HIST")
            TXT_CD_HIST_LostFocus();
        break;
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(evento);
        QTableWidget* parcelas = controle<QTableWidget>("MSHFlexGridParcelas");
        // A table's mouse events arrive at its viewport, and rowAt expects viewport coordinates,
        // so the position can be used as it comes.
        if (m->button() == Qt::RightButton && alvo == parcelas->viewport()) {
            const int r = parcelas->rowAt(static_cast<int>(m->position().y()));
            // MenuParcelas receives no row, so the row under the mouse is made current first. A
            // click below the last row leaves the current row unchanged.
            if (r >= 0) parcelas->setCurrentCell(r, 0);
            MenuParcelas();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(alvo, evento);
}

// Keeps a single screen: returns the open one as it is, or creates and loads a new one. The
// reference should not be stored, because the screen deletes itself on closing.
PG_DESP_RAT& AbrePgDespRat(QWidget* pai)
{
    if (!gPgDespRat) {
        gPgDespRat = new PG_DESP_RAT(pai);
        // Qt defers this deletion until control is back in the event loop, so the reference
        // returned below is still valid when Form_Load refuses the user and closes the screen.
        gPgDespRat->setAttribute(Qt::WA_DeleteOnClose);
        gPgDespRat->Form_Load();
    }
    return *gPgDespRat;
}

} // namespace ambrel
