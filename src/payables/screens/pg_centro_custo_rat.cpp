// The cost-centre apportionment screen (see pg_centro_custo_rat.h).
#include "payables/screens/pg_centro_custo_rat.h"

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
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/consultas_rateio.h"
#include "payables/screens/eventos_grade.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "platform/tela_ajustada.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/menu_popup.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "shell/registro_forms.h"

namespace ambrel {

namespace {
// Splits an expense line's value among cost centres. A search, from the filter or from codes
// handed over by a caller, fills the list; selecting a line loads its split into mArrCentroCusto,
// the array behind the grid, and sets mCdRatDesp and mVlrDespesa, on which the edit checks and the
// save rely. Gravar checks the total, replaces the stored split in one transaction and takes the
// line off the list. mEstado decides whether cells accept edits and what Acao_momento does. The
// pointer below holds the open instance and becomes null when that window is destroyed.
QPointer<PG_CENTRO_CUSTO_RAT> gPgCentroCustoRat;

// Values of mEstado, also handed to the toolbar. Cells accept edits only in kInclusao and
// kAlteracao. During a search or a save the toolbar is given kFechado while mEstado keeps its
// value, from which the toolbar is restored afterwards.
constexpr int kFechado = 0, kLimpo = 1, kInclusao = 2, kAlteracao = 4;
// Columns of the list.
constexpr int kColCodigo = 0, kColMarca = 1, kColData = 2, kColConta = 3, kColDescricao = 4, kColValor = 5,
              kColOrigem = 6, kColDocumento = 7, kColAno = 8;
const QString kNaoMarcada = QString::fromUtf8("☐"), kMarcada = QString::fromUtf8("☑");

// Looks the title screen up among the application's live widgets, so no pointer to it has to be
// kept here; null when there is none.
PG_CRED* telaPgCred()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<PG_CRED*>(w)) return t;
    return nullptr;
}
} // namespace

// Caps the percentage at 100 and works the value from the unrounded percentage, rounding each
// result to 2 places on its own. 33.333% of 1000.00 gives 333.33 and shows as 33.33; starting from
// the rounded 33.33 would give 333.30. A negative percentage is not stopped here: antesAtualizar
// refuses it beforehand.
ParteRateio RateioPorPercentual(const Decimal& percentual, const Decimal& valorDespesa)
{
    const Decimal p = percentual > Decimal(100) ? Decimal(100) : percentual;
    return {p.arredondado(2), (p * valorDespesa / Decimal(100)).arredondado(2)};
}

// The way back from a value to its percentage: 50.00 of 200.00 is 25.00%. On a positive expense a
// larger value is cut to the expense, so 250.00 on 200.00 becomes 200.00 and 100.00%. An expense
// of zero gives 0% instead of a division by zero.
ParteRateio RateioPorValor(const Decimal& valor, const Decimal& valorDespesa)
{
    const Decimal v = valor > valorDespesa ? valorDespesa : valor;
    const Decimal p = valorDespesa.zero() ? Decimal(0) : v / valorDespesa * Decimal(100);
    return {p.arredondado(2), v.arredondado(2)};
}

// Rounds one share to 2 places and takes the percentage from that rounded share: 100.00 among 3
// gives 33.33 and 33.33% each. Three such shares add up to 99.99, so one of them has to be raised
// to 33.34 before ValidaRateioCentroCusto accepts the total. No picks or an expense of zero gives
// a default part and avoids both divisions by zero.
ParteRateio RateioIgual(const Decimal& valorDespesa, int escolhidos)
{
    if (escolhidos <= 0 || valorDespesa.zero()) return {};
    const Decimal parte = (valorDespesa / Decimal(escolhidos)).arredondado(2);
    return {(parte / (valorDespesa / Decimal(100))).arredondado(2), parte};
}

// Returns the message of the first rule broken, or nullopt when the split may be saved. The order
// matters: without a selected line the other two tests would have nothing to measure against. The
// totals must be equal exactly, with no tolerance: 99.99 against 100.00 is refused.
std::optional<std::string> ValidaRateioCentroCusto(long cdRatDesp, bool gradePreenchida,
                                                   const Decimal& valorDespesa, const Decimal& totalRateio)
{
    if (cdRatDesp == 0) return "Escolha um rateio de despesa.";
    if (!gradePreenchida) return "Informe o rateio do centro de custo.";
    if (!(valorDespesa == totalRateio))
        return "Valor do rateio de centro de custo não confere com o valor total da despesa.";
    return std::nullopt;
}

bool ParteContraLinha(const Decimal& parte, const Decimal& valorDespesa)
{
    return (parte.negativo() && valorDespesa > Decimal(0)) || (parte > Decimal(0) && valorDespesa.negativo());
}

// A row counts when its reduced code, array column 1, holds more than blanks. A row outside the
// bounds counts as empty, so a caller may ask for row 1 of an array without rows. The total, the
// sign check and the insert share this test and therefore agree on which rows belong to the split.
bool LinhaCentroCusto(const ArrayGrade& centros, int linha)
{
    if (linha < centros.LowerBound(1) || linha > centros.UpperBound(1)) return false;
    const db::Valor& v = centros.Value(linha, 1);
    return !v.nulo() && !Apara(v.texto()).empty();
}

// Adds up array column 4 as the text shown in the cells, so the total is that of the amounts the
// user sees. A text that gives no number adds nothing.
Decimal TotalRateioCentroCusto(const ArrayGrade& centros)
{
    Decimal total;
    for (int r = centros.LowerBound(1); r <= centros.UpperBound(1); ++r) {
        if (!LinhaCentroCusto(centros, r)) continue;
        const db::Valor& v = centros.Value(r, 4);
        if (auto d = numeroTela(u(v.nulo() ? std::string() : v.texto()))) total += *d;
    }
    return total;
}

PG_CENTRO_CUSTO_RAT::PG_CENTRO_CUSTO_RAT(QWidget* parent) : QWidget(parent)
{
    // Only builds the controls; Form_Load, which AbrePgCentroCustoRat calls next, gives them their
    // starting contents and checks the user's access.
    PreparaTelaFilha(this, kNome, "Contas a pagar - Rateio de centro de custo");
    montaTela();
    PoeEmRolagem(this);
}

PG_CENTRO_CUSTO_RAT::~PG_CENTRO_CUSTO_RAT()
{
    // The members, mArrCentroCusto among them, are destroyed before QWidget deletes its child
    // controls, so the grids have to be dealt with here, while both still exist.
    DesligaGradesDados(this);
    EsqueceTela(this);
}

// The object names given here are what controle<T>() and eventFilter look controls up by. A
// changed name still compiles and fails only when the screen runs, so both sides must change
// together.
void PG_CENTRO_CUSTO_RAT::montaTela()
{
    auto* raiz = new QVBoxLayout(this);
    // Row 0 serves as the heading and row 1 starts blank; the loops over results therefore start
    // at 1. The nine columns are those of the kCol constants.
    auto* lista = new QTableWidget(2, 9, this);
    lista->setObjectName("MSHFlexGridRelacaoDespesas");
    lista->setToolTip(u("Informações da relação de despesas"));
    lista->horizontalHeader()->hide();
    lista->verticalHeader()->hide();
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nine fields parted by bars. The first and the last are blank: they are the code and year
    // columns, which Limpar hides.
    FormataFlexGrid(lista,
                    u("|Rat  |<Data Lancto|< Número conta |<Descrição                                   "
                      "        |> Valor              |<Origem                                 "
                      "|>Filial\\Documento              |"));
    raiz->addWidget(lista);

    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    raiz->addWidget(frame);
    auto* l = new QGridLayout(frame);
    int col = 0;
    // Lays controls out six to a row, each taking two grid rows, caption above and control below.
    // Number 7 lands in column 1, with its caption in row 2 and itself in row 3. A null caption
    // leaves the upper place empty.
    auto poe = [&](QWidget* w, const char* caption) {
        if (caption) l->addWidget(new QLabel(u(caption), frame), (col / 6) * 2, col % 6);
        l->addWidget(w, (col / 6) * 2 + 1, col % 6);
        ++col;
        return w;
    };
    for (auto [n, c] : {std::pair{"MSK_DTINI", "Data Inicial"}, std::pair{"MSK_DTFIM", "Data Final"}}) {
        auto* m = new CaixaMascara("##/##/####", frame);
        m->setObjectName(n);
        poe(m, c);
    }
    // The options in two columns beside the dates, so that the form fits a 1366 x 768 display.
    auto* opcoes = new QWidget(frame);
    opcoes->setObjectName("fraOpcoes");
    auto* lo = new QGridLayout(opcoes);
    lo->setContentsMargins(0, 0, 0, 0);
    l->addWidget(opcoes, 0, 2, 2, 4);
    int opcao = 0;
    for (auto [n, c] : {std::pair{"ChkMesReferencia", "Consultar periodo pelo mês de referência"},
                        std::pair{"ChkSemLancCentro", "Somente despesa sem vínculo com centro de custo"},
                        std::pair{"chkDespVinc", "Despesas com vínculo com centro de custo"},
                        std::pair{"ChkRateioDif", "Rateio de centro de custo diferente da despesa"},
                        std::pair{"ChkLimparTela", "Não limpar dados da pesquisa"}}) {
        auto* k = new QCheckBox(u(c), opcoes);
        k->setObjectName(n);
        lo->addWidget(k, opcao / 2, opcao % 2);
        ++opcao;
    }
    // Passes over the four places that the options box fills beside the two dates, so the next
    // control opens the second group, at column 0 with its caption in row 2.
    col = 6;
    auto* cd = new QLineEdit(frame);
    cd->setObjectName("txtCdCentro");
    poe(cd, "Cód. Custo");
    auto* pesq = new QPushButton("...", frame);
    pesq->setObjectName("btnPesqCentroCusto");
    poe(pesq, nullptr);
    for (auto [n, c] :
         {std::pair{"lblDsCentro", "Descrição do centro de custo"},
          std::pair{"LBL_QT_REG", "Número de registro encontrados"}, std::pair{"LBL_INFO_PROGRESS", ""}}) {
        auto* r = new QLabel(frame);
        r->setObjectName(n);
        poe(r, c);
    }
    auto* progresso = new QProgressBar(frame);
    progresso->setObjectName("ProgressBar1");
    poe(progresso, nullptr);
    auto* cmd = new QPushButton(u("Pesquisa centro de custos"), frame);
    cmd->setObjectName("CMD_PESQ_CENTRO_CUSTOS");
    cmd->setToolTip(u("Pesquisar centro de custo"));
    poe(cmd, nullptr);
    auto* grade = new GradeDados(frame);
    grade->setObjectName("TDBGridCentroCusto");
    grade->setToolTip(u("Informações sobre centro de custo"));
    // These columns count from 0 on the grid and from 1 in mArrCentroCusto: the value is grid
    // column 3 and array column 4. Both numberings appear below, celula and defineCelula taking
    // the grid's and SetValue the array's.
    grade->defineColunas({u("Código red."), u("Descrição centro de custo"), u("% Perc"), u("Valor Rateio"),
                          u("Código interno")});
    grade->pontoVirgula = true;
    // The description and the internal code follow the reduced code typed or the search's pick.
    grade->defineColunasSomenteLeitura({1, 4});
    // Rows 20 to 22 lie clear of what poe fills: its last control, number 12, ends in row 5.
    l->addWidget(grade, 20, 0, 1, 6);
    auto* tot = new QLabel(frame);
    tot->setObjectName("LBL_TOT_RATEIO");
    l->addWidget(new QLabel(u("Total Rateio:"), frame), 21, 4);
    l->addWidget(tot, 21, 5);
    auto* barra = new QWidget(frame);
    barra->setObjectName("StatusBar1");
    auto* lb = new QHBoxLayout(barra);
    for (const char* n : {"StatusBar1_1", "StatusBar1_2", "StatusBar1_3"}) {
        auto* s = new QLabel(barra);
        s->setObjectName(n);
        lb->addWidget(s);
    }
    l->addWidget(barra, 22, 0, 1, 6);

    // This hook runs while the edit can still be cancelled or its text replaced. The total is
    // worked out again after each change, because it is read from the array and not kept anywhere.
    grade->BeforeColUpdate = [this](EdicaoCelula& e) { antesAtualizar(e); };
    grade->AfterColUpdate = [this](int) { totaliza(); };
    grade->AfterDelete = grade->AfterInsert = grade->AfterUpdate = [this] { totaliza(); };
    // Arriving, the first column; leaving, a pending edit is committed.
    new EventosGrade(
        grade, [grade] { PrimeiraColunaAoFocar(grade); }, [grade] { ConfirmaEdicaoGrid(grade); });

    connect(cmd, &QPushButton::clicked, this, [this] { CarregaCentrosSelecionados(); });
    connect(pesq, &QPushButton::clicked, this, [this] {
        // The pick comes back through the global gRetornoPesquisa, so it is read straight after
        // the dialog. Zero or less means that nothing was picked, and the focus returns to the
        // box.
        PesquisaCentroCusto(0);
        const long centro = static_cast<long>(gRetornoPesquisa.decimalOu(0).paraInteiro());
        if (centro > 0) {
            // The dialog hands back the internal code; the box holds the reduced one.
            const std::string reduzido =
                RetornaValorCampo("CTB_CENTRO_CUSTO", "CD_CENTRO_CTB_REDU",
                                  "CD_EMP = " + EmpSql() + " AND CD_CENTRO_CTB = " + Sql(centro));
            controle<QLineEdit>("txtCdCentro")->setText(u(zeros(numeroTexto(u(reduzido)), 4)));
            // Setting the text by code moves no focus, so the description has to be fetched by an
            // explicit call.
            txtCdCentro_LostFocus();
        } else {
            SetaFoco(controle<QWidget>("txtCdCentro"));
        }
    });
    // This option and ChkSemLancCentro exclude each other: ticking one unticks the other. The
    // nested signal arrives with `marcado` false and does nothing, so the two handlers cannot call
    // each other endlessly.
    connect(controle<QCheckBox>("chkDespVinc"), &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado) controle<QCheckBox>("ChkSemLancCentro")->setChecked(false);
    });
    connect(controle<QCheckBox>("ChkSemLancCentro"), &QCheckBox::toggled, this, [this](bool marcado) {
        if (!marcado) return;
        controle<QCheckBox>("chkDespVinc")->setChecked(false);
        // Lines without a cost centre cannot also be narrowed to one, so the code and its
        // description are emptied with the option.
        controle<QLineEdit>("txtCdCentro")->clear();
        controle<QLabel>("lblDsCentro")->clear();
    });
    connect(lista, &QTableWidget::cellDoubleClicked, this, [this] { SelecionaLinha(); });
    // Comes after the controls are made, so that the filter reaches them. The list's viewport is
    // among these children, and the right-button menu in eventFilter depends on it.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void PG_CENTRO_CUSTO_RAT::Form_Load()
{
    RegistraTela(this, kNome);
    int colunas = 0;
    CarregaGridArray(controle<GradeDados>("TDBGridCentroCusto"), mArrCentroCusto, 50, colunas, false);
    controle<GradeDados>("TDBGridCentroCusto")->setColumnWidth(1, 280);
    // Unticked before Limpar so that its full branch runs: that is the one that hides the code and
    // year columns and sets kLimpo.
    controle<QCheckBox>("ChkLimparTela")->setChecked(false);
    Limpar();
    if (!ValidaAcessoUsuario(gCodUsuario, 1, kNome)) {
        MostraAdvertencia("Usuário não autorizado!");
        // closeEvent skips its checks and questions when this is set, so a refused user cannot
        // keep the screen open by answering no.
        fechando_ = true;
        close();
    }
}

// Changes state and toolbar together. Code that sets mEstado directly, as Acao_momento does, has
// to refresh the toolbar itself.
void PG_CENTRO_CUSTO_RAT::defineModo(int modo)
{
    mEstado = modo;
    AtualizaBarraFerramentas(mEstado, false);
}

// Blocks or frees the title screen, and does nothing when there is none. pesquisa blocks it and
// closeEvent frees it, both only when CentroCustoPrimeiroPlano is set, so the two conditions must
// stay alike.
void PG_CENTRO_CUSTO_RAT::habilitaPgCred(bool habilitado)
{
    if (PG_CRED* t = telaPgCred()) t->setEnabled(habilitado);
}

// Drops the selected line and its split, and lifts the pending flag that makes pesquisa refuse to
// run. ChkLimparTela decides the rest: ticked, the dates, the remaining results and mEstado stay;
// unticked, the dates and the list are emptied and the state becomes kLimpo.
void PG_CENTRO_CUSTO_RAT::Limpar()
{
    mRateioPendente = false;
    mVlrDespesa = Decimal(0);
    mCdRatDesp = 0;
    mContaCarregada = mValorCarregado = db::Valor();
    mCancelaPesquisa = false;
    // ReDim is also used to add rows to a filled split, so it is the step through zero rows that
    // empties the array. The grid must then be told through recarrega.
    mArrCentroCusto.ReDim(1, 0, 1, 5);
    mArrCentroCusto.ReDim(1, 50, 1, 5);
    controle<GradeDados>("TDBGridCentroCusto")->modelo()->recarrega();
    for (const char* n : {"LBL_TOT_RATEIO", "lblDsCentro", "LBL_INFO_PROGRESS", "LBL_QT_REG"})
        controle<QLabel>(n)->clear();
    controle<QLineEdit>("txtCdCentro")->clear();
    controle<QProgressBar>("ProgressBar1")->setMinimum(0);
    controle<QProgressBar>("ProgressBar1")->setValue(0);
    QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    if (controle<QCheckBox>("ChkLimparTela")->isChecked()) {
        // The result stays; only the selected line leaves it.
        if (lista->rowCount() <= 2) {
            // With just the heading and one row left, the list is blanked instead of shortened,
            // because it has to keep one row under the heading.
            int linhas = 0;
            LimpaGrid(lista, linhas);
        } else if (mLinhaSelecionada > 0 && mLinhaSelecionada < lista->rowCount()) {
            lista->removeRow(mLinhaSelecionada);
        }
        mLinhaSelecionada = 0;
        // A blank code in row 1 marks the empty row and counts as 0; otherwise the heading is
        // taken off, so 4 rows mean 3 lines.
        const int restantes = CelulaFlex(lista, 1, kColCodigo).isEmpty() ? 0 : lista->rowCount() - 1;
        controle<QLabel>("LBL_QT_REG")->setText(u(zeros(restantes, 6)));
        SetaFoco(lista);
    } else {
        controle<CaixaMascara>("MSK_DTINI")->esvazia();
        controle<CaixaMascara>("MSK_DTFIM")->esvazia();
        int linhas = 0;
        LimpaGrid(lista, linhas);
        mLinhaSelecionada = 0;
        // Hidden but still read: the code identifies the line for SelecionaLinha, and the year
        // completes the title's key in MenuLista.
        lista->setColumnHidden(kColCodigo, true);
        lista->setColumnHidden(kColAno, true);
        controle<QCheckBox>("ChkSemLancCentro")->setChecked(false);
        Desabilita_frm();
        SetaFoco(controle<QWidget>("MSK_DTINI"));
        defineModo(kLimpo);
    }
    controle<QLabel>("StatusBar1_1")->setText(u(HojeServidor().textoBr()));
    controle<QLabel>("StatusBar1_2")->clear();
    controle<QLabel>("StatusBar1_3")->clear();
}

// Reads the whole list before acting, so one item that is no number returns false and leaves the
// screen untouched. "12, 15,,18" gives 12, 15 and 18, the empty item being skipped. An empty text
// gives no codes and still returns true, after the search by the filter.
bool PG_CENTRO_CUSTO_RAT::InicializaVariaveis(const std::string& cdLanctos, long tipoLanc)
{
    std::vector<long long> codigos;
    for (const QString& item : u(cdLanctos).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long v = item.trimmed().toLongLong(&ok);
        if (!ok) return false;
        codigos.push_back(v);
    }
    InicializaVariaveis(codigos, tipoLanc);
    return true;
}

// Lists the given lines with the source of their date and document: titles for 0, bank postings
// for 1, RC_CLI_CONV_GLOSA_PG_DESP_RAT for 2. The three statements must give the column names that
// pesquisa reads; only the first also gives ANO. Lines whose account does not have
// RATEIO_CENTRO_CUSTO = 1 are left out. With no codes or another type the statement stays empty,
// and pesquisa uses the filter instead.
void PG_CENTRO_CUSTO_RAT::InicializaVariaveis(const std::vector<long long>& codigos, long tipoLanc)
{
    std::string consulta;
    if (!codigos.empty() && tipoLanc >= 0 && tipoLanc <= 2) {
        const std::string lista = ListaCodigosSql(codigos);
        const std::string comum = "PG_DESP_RAT.CD_RAT_DESP, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_DESP_REC, ";
        const std::string conta = " INNER JOIN GLB_DESP_REC ON GLB_DESP_REC.CD_EMP = PG_DESP_RAT.CD_EMP AND "
                                  "GLB_DESP_REC.CD_DESP_REC "
                                  "= PG_DESP_RAT.CD_DESP_REC";
        const std::string condicao = " WHERE PG_DESP_RAT.CD_EMP = " + EmpSql() +
                                     " AND PG_DESP_RAT.CD_RAT_DESP IN (" + lista +
                                     ") AND GLB_DESP_REC.RATEIO_CENTRO_CUSTO = 1";
        const std::string& mais = gOperadorConcat;
        if (tipoLanc == 0) {
            // One row per line: the title's lowest instalment gives the date, and the year rides along
            // for "Visualizar dados da duplicata".
            consulta =
                "SELECT DISTINCT " + comum +
                "PG_CRED.DT_EMIS, PG_DESP_RAT.VLR_DESP, 'PAGAR' AS TIPO_LANCTO, CAST(PG_CRED.CD_FILIAL AS "
                "VARCHAR(10)) " +
                mais + " ' - ' " + mais +
                " CAST(PG_CRED.NR_DP AS VARCHAR(10)) AS DOC_ORIG, PG_CRED.ANO FROM PG_DESP_RAT" + conta +
                " INNER JOIN PG_DESP_RAT_PG_CRED ON PG_DESP_RAT_PG_CRED.CD_EMP = PG_DESP_RAT.CD_EMP AND "
                "PG_DESP_RAT_PG_CRED.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP INNER JOIN PG_CRED ON "
                "PG_CRED.CD_EMP = PG_DESP_RAT_PG_CRED.CD_EMP AND PG_CRED.CD_FILIAL = "
                "PG_DESP_RAT_PG_CRED.CD_FILIAL AND PG_CRED.NR_DP = PG_DESP_RAT_PG_CRED.NR_DP AND "
                "PG_CRED.ANO = PG_DESP_RAT_PG_CRED.ANO" +
                condicao +
                " AND PG_CRED.PARC = (SELECT MIN(P.PARC) FROM PG_CRED P WHERE P.CD_EMP = PG_CRED.CD_EMP "
                "AND P.CD_FILIAL = PG_CRED.CD_FILIAL AND P.NR_DP = PG_CRED.NR_DP AND P.ANO = PG_CRED.ANO)";
        } else if (tipoLanc == 1) {
            consulta =
                "SELECT " + comum +
                "BC_LANC.DT_LANCTO AS DT_EMIS, PG_DESP_RAT.VLR_DESP, 'BANCÁRIO' AS TIPO_LANCTO, "
                "CAST(BC_LANC.CD_BC_LANC AS VARCHAR(10)) AS DOC_ORIG FROM PG_DESP_RAT" +
                conta +
                " INNER JOIN PG_DESP_RAT_BC_LANC ON PG_DESP_RAT_BC_LANC.CD_EMP = PG_DESP_RAT.CD_EMP AND "
                "PG_DESP_RAT_BC_LANC.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP INNER JOIN BC_LANC ON "
                "BC_LANC.CD_EMP = PG_DESP_RAT_BC_LANC.CD_EMP AND BC_LANC.CD_BC_LANC = "
                "PG_DESP_RAT_BC_LANC.CD_BC_LANC" +
                condicao + " ORDER BY GLB_DESP_REC.NR_CNT";
        } else {
            consulta =
                "SELECT " + comum +
                "RC_CLI_CONV_GLOSA_PG_DESP_RAT.DT_LANC AS DT_EMIS, PG_DESP_RAT.VLR_DESP, 'GLOSA CONVÊNIO' "
                "AS TIPO_LANCTO, '' AS DOC_ORIG FROM RC_CLI_CONV_GLOSA_PG_DESP_RAT INNER JOIN PG_DESP_RAT "
                "ON PG_DESP_RAT.CD_EMP = RC_CLI_CONV_GLOSA_PG_DESP_RAT.CD_EMP AND PG_DESP_RAT.CD_RAT_DESP "
                "= RC_CLI_CONV_GLOSA_PG_DESP_RAT.CD_RAT_DESP" +
                conta + condicao;
        }
    }
    pesquisa(consulta);
    // In front, restored when it was minimized: the split waits for the user there.
    TrazParaFrente(*this);
    // Set after the search, because pesquisa refuses to run while it is set. From here on a new
    // search is refused until Limpar runs or the last listed line is saved.
    mRateioPendente = true;
}

void PG_CENTRO_CUSTO_RAT::Pesquisar()
{
    // The empty statement tells pesquisa to build one from the filter.
    pesquisa("");
}

// Checks the dates and turns the filter's controls into a statement. A nullopt means that the
// message has been shown and the focus placed. Each refusal comes before the hourglass and the
// disabled form, so pesquisa can return at once with neither to undo.
std::optional<std::string> PG_CENTRO_CUSTO_RAT::consultaFiltro()
{
    auto* ini = controle<CaixaMascara>("MSK_DTINI");
    auto* fim = controle<CaixaMascara>("MSK_DTFIM");
    const auto d1 = DataHora::deTextoBr(ini->Text()), d2 = DataHora::deTextoBr(fim->Text());
    if (!d1) {
        MostraAdvertencia("Data inicial inválida ou não informada.");
        SetaFoco(ini);
        return std::nullopt;
    }
    if (!d2) {
        MostraAdvertencia("Data final inválida ou não informada.");
        SetaFoco(fim);
        return std::nullopt;
    }
    // Equal dates pass and search a single day.
    if (*d1 > *d2) {
        MostraAdvertencia("Data final menor que a data final.");
        SetaFoco(fim);
        return std::nullopt;
    }
    MostraAmpulheta();
    Desabilita_frm();
    FiltroCentroCusto f;
    f.porMesReferencia = controle<QCheckBox>("ChkMesReferencia")->isChecked();
    f.semCentro = controle<QCheckBox>("ChkSemLancCentro")->isChecked();
    f.comCentro = controle<QCheckBox>("chkDespVinc")->isChecked();
    f.rateioDiferente = controle<QCheckBox>("ChkRateioDif")->isChecked();
    f.centroReduzido = numeroTexto(controle<QLineEdit>("txtCdCentro")->text());
    return SqlFiltroCentroCusto(*d1, *d2, f);
}

// Lists the rows of `consulta`, or of the filter's statement when it is empty. List and split are
// emptied first, so a refused filter leaves both blank. The lines after the try also run when
// TrataErroTela has handled an error; they give back form, toolbar and cursor.
void PG_CENTRO_CUSTO_RAT::pesquisa(const std::string& consulta)
{
    if (mRateioPendente) {
        MostraInconsistencia("Favor Finalizar o fechamento do rateio!");
        return;
    }
    if (CentroCustoPrimeiroPlano) habilitaPgCred(false);
    QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    int linhas = 0;
    LimpaGrid(lista, linhas);
    mLinhaSelecionada = 0;
    mArrCentroCusto.ReDim(1, 0, 1, 5);
    mArrCentroCusto.ReDim(1, 50, 1, 5);
    controle<GradeDados>("TDBGridCentroCusto")->modelo()->recarrega();
    controle<QLabel>("LBL_TOT_RATEIO")->clear();
    controle<QLabel>("LBL_INFO_PROGRESS")->clear();
    mCancelaPesquisa = false;
    txtCdCentro_LostFocus();
    std::string sql = consulta;
    if (sql.empty()) {
        auto filtro = consultaFiltro();
        if (!filtro) return;
        sql = *filtro;
    } else {
        MostraAmpulheta();
        Desabilita_frm();
    }
    // The loop below lets window events in, so toolbar and form are closed beforehand; otherwise a
    // click could start another action in the middle of this search.
    AtualizaBarraFerramentas(kFechado, false);
    QProgressBar* progresso = controle<QProgressBar>("ProgressBar1");
    try {
        db::Recordset rs = AbreConsulta(sql, true);
        if (rs.eof()) {
            MostraRegistroNaoLocalizado();
        } else {
            controle<QLabel>("LBL_INFO_PROGRESS")->setText(u("Tecle ESC para cancelar pesquisa."));
            progresso->setMaximum(static_cast<int>(rs.recordCount()));
            int n = 0;
            for (; !rs.eof(); rs.moveNext()) {
                // The cells follow the order of the kCol constants. The year exists only in the
                // statement for titles, so the field is asked for before it is read and the cell
                // stays blank otherwise.
                AcrescentaLinhaFlex(lista,
                                    {u(rs["Cd_Rat_Desp"].textoOu("")), kNaoMarcada, u(DataBr(rs["DT_EMIS"])),
                                     u(rs["NR_CNT"].textoOu("")), u(rs["DS_DESP_REC"].textoOu("")),
                                     u(padrao(rs["Vlr_Desp"].decimalOu(0))), u(rs["tipo_lancto"].textoOu("")),
                                     u(rs["DOC_ORIG"].textoOu("")),
                                     u(rs.temCampo("ANO") ? rs["ANO"].textoOu("") : std::string())});
                marcaLinha(lista->rowCount() - 1, false);
                ++n;
                // Esc sets the flag through eventFilter while processaEventos runs, so it is seen
                // here after one more row. The rows listed so far stay, and n counts just those.
                if (mCancelaPesquisa) break;
                progresso->setValue(n);
                UI().processaEventos();
            }
            // Done only when rows were added, since the list must keep one row under its heading.
            RemovePrimeiraLinhaVazia(lista);
            controle<QLabel>("LBL_QT_REG")->setText(u(zeros(n, 6)));
        }
    } catch (const ProgramaEncerrado&) {
        // Passed on so that the end of the program leaves this screen instead of being shown as an
        // error of the search.
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
    controle<QLabel>("LBL_INFO_PROGRESS")->clear();
    progresso->setValue(0);
    Libera_Frm();
    AtualizaBarraFerramentas(mEstado, false);
    UI().processaEventos();
    MostraCursorNormal();
}

// Records the mark twice: as the box the user sees and as 1 or 0 under kPapelMarcaLinha on the
// code cell. The second is what SelecionaLinha and Gravar read, so a change to the text alone
// would not select anything.
void PG_CENTRO_CUSTO_RAT::marcaLinha(int linha, bool marcada)
{
    QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    if (QTableWidgetItem* it = lista->item(linha, kColMarca)) {
        it->setText(marcada ? kMarcada : kNaoMarcada);
        it->setTextAlignment(Qt::AlignCenter);
    }
    if (QTableWidgetItem* it = lista->item(linha, kColCodigo)) it->setData(kPapelMarcaLinha, marcada ? 1 : 0);
}

// Brings the description in line with the code in the box. pesquisa and the search button call it
// too, as neither can count on a change of focus. A code of 0 blanks the label without a query.
void PG_CENTRO_CUSTO_RAT::txtCdCentro_LostFocus()
{
    const long reduzido = numeroTexto(controle<QLineEdit>("txtCdCentro")->text());
    controle<QLabel>("lblDsCentro")
        ->setText(reduzido == 0 ? QString()
                                : u(RetornaValorCampo("CTB_CENTRO_CUSTO", "DS_CENTRO_CTB",
                                                      "CD_EMP = " + EmpSql() +
                                                          " AND CD_CENTRO_CTB_REDU = " + Sql(reduzido))));
}

// Works as a switch: selecting the marked line again unmarks it and leaves the grid empty with
// mVlrDespesa at 0, which makes antesAtualizar refuse a new code. Otherwise the line is marked,
// its code and value are kept and its stored split is loaded. At most one line is marked, because
// the others are cleared first.
void PG_CENTRO_CUSTO_RAT::SelecionaLinha()
{
    auto* grade = controle<GradeDados>("TDBGridCentroCusto");
    mArrCentroCusto.ReDim(1, 0, 1, 5);
    mArrCentroCusto.ReDim(1, 50, 1, 5);
    grade->modelo()->recarrega();
    controle<QLabel>("LBL_TOT_RATEIO")->setText("0,00");
    // Cleared along with the grid before the row is tested, so choosing the heading or the blank
    // row does not leave an earlier line's value in force.
    mVlrDespesa = Decimal(0);
    QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    const int linha = lista->currentRow();
    bool numero = false;
    const long codigo = CelulaFlex(lista, linha, kColCodigo).trimmed().toLong(&numero);
    if (linha < 1 || !numero) return;
    Desabilita_frm();
    MostraAmpulheta();
    const QTableWidgetItem* item = lista->item(linha, kColCodigo);
    // Read before the loop below, which unmarks every line and would lose the answer.
    const bool estavaMarcada = item && item->data(kPapelMarcaLinha).toInt() == 1;
    mLinhaSelecionada = 0;
    for (int r = 1; r < lista->rowCount(); ++r)
        marcaLinha(r, false);
    if (!estavaMarcada) {
        marcaLinha(linha, true);
        mLinhaSelecionada = linha;
        mCdRatDesp = codigo;
        // Taken from the listed text, so the split is measured against the amount that the user
        // sees.
        mVlrDespesa = numeroTela(CelulaFlex(lista, linha, kColValor)).value_or(Decimal(0));
        CarregaRateioCentroCusto();
    }
    // The frame is enabled before the focus is set, since a control inside a disabled frame cannot
    // take it.
    Libera_Frm();
    defineModo(kInclusao);
    SetaFoco(grade);
    MostraCursorNormal();
}

// Keeps the line's account and value for reservaLinhaCarregada, then fills the array with the
// stored split in order of value. A line without a split returns early with the grid blank, ready
// for typing.
void PG_CENTRO_CUSTO_RAT::CarregaRateioCentroCusto()
{
    // Nulled first, so that a failed read cannot leave the previous line's values for the save to
    // compare with.
    mContaCarregada = mValorCarregado = db::Valor();
    try {
        // The line's account and value, for the save's check that the line is still the one selected.
        db::Recordset linha = SelecionaFinanceiro("PG_DESP_RAT", "CD_DESP_REC, VLR_DESP",
                                                  "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP = " + Sql(mCdRatDesp));
        if (!linha.eof()) {
            mContaCarregada = linha["CD_DESP_REC"].valor();
            mValorCarregado = linha["VLR_DESP"].valor();
        }
        db::Recordset rs =
            SelecionaFinanceiro("CTB_CENTRO_CUSTO INNER JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO ON "
                                "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_EMP = "
                                "CTB_CENTRO_CUSTO.CD_EMP AND PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_CENTRO_CTB = "
                                "CTB_CENTRO_CUSTO.CD_CENTRO_CTB",
                                "CTB_CENTRO_CUSTO.CD_CENTRO_CTB, CTB_CENTRO_CUSTO.CD_CENTRO_CTB_REDU, "
                                "CTB_CENTRO_CUSTO.DS_CENTRO_CTB, "
                                "PG_DESP_RAT_CTB_CENTRO_CUSTO.VLR_RAT_DESP",
                                "CTB_CENTRO_CUSTO.CD_EMP = " + EmpSql() +
                                    " AND PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_RAT_DESP = " + Sql(mCdRatDesp),
                                "PG_DESP_RAT_CTB_CENTRO_CUSTO.VLR_RAT_DESP");
        if (rs.eof()) return;
        const int n = static_cast<int>(rs.recordCount());
        // The array only grows: 60 stored rows make it 60 long, while 3 leave the 50 rows in place
        // for typing.
        if (n > mArrCentroCusto.UpperBound(1)) mArrCentroCusto.ReDim(1, n, 1, 5);
        for (int r = 1; !rs.eof(); rs.moveNext(), ++r) {
            const Decimal valor = rs["VLR_RAT_DESP"].decimalOu(0);
            mArrCentroCusto.SetValue(r, 1, db::Valor(zeros(rs["CD_CENTRO_CTB_REDU"].inteiroOu(0), 6)));
            mArrCentroCusto.SetValue(r, 2, db::Valor(rs["DS_CENTRO_CTB"].textoOu("")));
            // The percentage is not stored but worked from the value: 50.00 of 200.00 shows 25%.
            // With an expense of 0 the fixed text avoids a division by zero.
            mArrCentroCusto.SetValue(r, 3,
                                     db::Valor(mVlrDespesa > Decimal(0)
                                                   ? padrao(Decimal(100) * valor / mVlrDespesa)
                                                   : std::string("0,00")));
            mArrCentroCusto.SetValue(r, 4, db::Valor(padrao(valor)));
            mArrCentroCusto.SetValue(r, 5, db::Valor(zeros(rs["CD_CENTRO_CTB"].inteiroOu(0), 6)));
        }
        controle<GradeDados>("TDBGridCentroCusto")->modelo()->recarrega();
        totaliza();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
}

void PG_CENTRO_CUSTO_RAT::totaliza()
{
    controle<QLabel>("LBL_TOT_RATEIO")->setText(u(padrao(TotalRateioCentroCusto(mArrCentroCusto))));
}

// Adds the cost centres picked in the dialog, each with an equal share of the expense. It needs a
// selected line with a value, because the share is worked from mVlrDespesa.
void PG_CENTRO_CUSTO_RAT::CarregaCentrosSelecionados()
{
    if (mEstado != kLimpo && mEstado != kInclusao && mEstado != kAlteracao) return;
    if (mVlrDespesa.zero()) {
        MostraAdvertencia("Escolha uma despesa para iniciar rateio.");
        return;
    }
    // The picks come back through this global array. It is cleared first, so that leaving the
    // dialog without a pick does not bring back an earlier choice.
    gContasSelecionadas.Clear();
    PesquisaCentroCusto(1);
    const int n = gContasSelecionadas.UpperBound(1);
    if (n < 1) return;
    auto* grade = controle<GradeDados>("TDBGridCentroCusto");
    int r = 1;
    // A code in row 1 means that a split is already there. Yes empties it and starts again at row
    // 1; another answer adds the picks from the first row without a code.
    if (!grade->celula(1, 0).isEmpty()) {
        if (MostraPergunta("Deseja Substituir os itens existente pela nova seleção?") == vbYes) {
            const int linhas = mArrCentroCusto.UpperBound(1);
            mArrCentroCusto.ReDim(1, 0, 1, 5);
            mArrCentroCusto.ReDim(1, linhas, 1, 5);
            grade->modelo()->recarrega();
        } else {
            // May stop one past the last row; the loop over the picks then enlarges the array.
            while (r <= mArrCentroCusto.UpperBound(1) && !grade->celula(r, 0).isEmpty())
                ++r;
        }
    }
    // The share depends on the number of picks alone. Rows kept from before hold their values, so
    // the total may need correcting by hand before the save accepts it.
    const ParteRateio parte = RateioIgual(mVlrDespesa, n);
    for (int k = 1; k <= n; ++k) {
        const db::Valor& escolha = gContasSelecionadas.Value(k, gContasSelecionadas.LowerBound(2));
        const long centro = escolha.nulo() ? 0 : numeroTexto(u(escolha.texto()));
        if (centro == 0) continue;
        if (r > mArrCentroCusto.UpperBound(1)) mArrCentroCusto.ReDim(1, r, 1, 5);
        // Compares internal codes as numbers, because their padding differs: a loaded row holds
        // 000012 where a picked one may hold 12, and both are the same centre.
        bool repetido = false;
        for (int l = 1; l <= mArrCentroCusto.UpperBound(1) && !repetido; ++l)
            repetido = numeroTexto(grade->celula(l, 4)) == centro;
        if (repetido) continue;
        try {
            db::Recordset rs = SelecionaFinanceiro(
                "CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, CNT_CENTRO_CTB, DS_CENTRO_CTB",
                "CD_EMP = " + EmpSql() + " AND CD_CENTRO_CTB = " + Sql(centro));
            if (rs.eof()) continue;
            mArrCentroCusto.SetValue(r, 1, db::Valor(zeros(rs["CD_CENTRO_CTB_REDU"].inteiroOu(0), 4)));
            mArrCentroCusto.SetValue(r, 2, db::Valor(rs["DS_CENTRO_CTB"].textoOu("")));
            mArrCentroCusto.SetValue(r, 3, db::Valor(padrao(parte.percentual)));
            mArrCentroCusto.SetValue(r, 4, db::Valor(padrao(parte.valor)));
            mArrCentroCusto.SetValue(r, 5, db::Valor(rs["CD_CENTRO_CTB"].textoOu("")));
            // Advances only once a row has been filled, so a pick that is passed over leaves no
            // gap in the grid.
            ++r;
        } catch (const ErroSistema&) {
            // A pick that cannot be read is passed over.
        }
    }
    grade->modelo()->recarrega();
    totaliza();
}

// Judges a typed cell before it is accepted. A reduced code fetches its description and internal
// code; a percentage and a value each work out the other. Setting `e.cancelar` refuses the edit,
// and outside kInclusao and kAlteracao each edit is refused without a message.
void PG_CENTRO_CUSTO_RAT::antesAtualizar(EdicaoCelula& e)
{
    if (mEstado != kInclusao && mEstado != kAlteracao) {
        e.cancelar = true;
        return;
    }
    UI().processaEventos();
    auto* grade = controle<GradeDados>("TDBGridCentroCusto");
    switch (e.coluna) {
    case 0: {
        if (mVlrDespesa.zero()) {
            MostraAdvertencia("Escolha uma despesa para rateio.");
            e.cancelar = true;
            return;
        }
        bool numero = false;
        const long reduzido = e.valor.trimmed().toLong(&numero);
        if (!numero) {
            e.cancelar = true;
            return;
        }
        if (ExisteValorRepetido(mArrCentroCusto, static_cast<float>(e.linha), 1,
                                db::Valor(static_cast<long long>(reduzido)), 1)) {
            MostraAdvertencia("Centro de custo já informado.");
            e.cancelar = true;
            return;
        }
        db::Recordset rs =
            SelecionaFinanceiro("CTB_CENTRO_CUSTO", "DS_CENTRO_CTB, CD_CENTRO_CTB, CNT_LANCTO",
                                "CD_EMP = " + EmpSql() + " AND CD_CENTRO_CTB_REDU = " + Sql(reduzido));
        // An unknown code is refused without a message. A known one must have CNT_LANCTO = 1, the
        // same condition that gravaCentrosCusto asks again at the save.
        if (rs.eof()) {
            e.cancelar = true;
        } else if (rs["CNT_LANCTO"].inteiroOu(0) == 1) {
            grade->defineCelula(e.linha, 1, u(rs["DS_CENTRO_CTB"].textoOu("")));
            // The save reads the internal code from this column, so it has to change together with
            // the reduced code.
            grade->defineCelula(e.linha, 4, u(rs["CD_CENTRO_CTB"].textoOu("")));
        } else {
            MostraAdvertencia("Centro de custo não permite lançamento.");
            e.cancelar = true;
        }
        return;
    }
    // Percentage and value are two views of one share, kept in step here: on an expense of 200.00,
    // typing 25 sets the value to 50.00, and typing 50.00 sets the percentage to 25.00.
    case 2:
    case 3: {
        const auto numero = ValorDigitadoCelula(*grade, e);
        if (!numero) return;
        const bool percentual = e.coluna == 2;
        // A percentage only has to be free of a minus sign, because the value takes its sign from
        // the expense: 25% of -200.00 is -50.00. A typed value must itself agree with the
        // expense's sign.
        if (percentual ? numero->negativo() : ParteContraLinha(*numero, mVlrDespesa)) {
            MostraAdvertencia(kParteContraLinha);
            e.cancelar = true;
            return;
        }
        ParteRateio p;
        // Both figures are worked out inside the lambda, and an empty result refuses the edit. `p`
        // is assigned there too, so it may be used only after the test below.
        const auto outra = ResultadoCelula([&] {
            p = percentual ? RateioPorPercentual(*numero, mVlrDespesa) : RateioPorValor(*numero, mVlrDespesa);
            return percentual ? p.valor : p.percentual;
        });
        if (!outra) {
            MostraAdvertencia(kRecusaLimiteCelula);
            e.cancelar = true;
            return;
        }
        // Replaces the typed text by the worked figure, so that capping and rounding show in the
        // cell: a percentage typed as 150 ends as 100.
        e.valor = u(padrao(percentual ? p.percentual : p.valor));
        grade->defineCelula(e.linha, percentual ? 3 : 2, u(padrao(*outra)));
        return;
    }
    default:
        return;
    }
}

// Saves the split of the selected line. The order has to hold: commit the open edit, ask, check
// total and signs, check the closed month, and then, in one transaction, lock the line, check
// again, delete the old split and insert the new one. The list changes only after the transaction
// has succeeded.
void PG_CENTRO_CUSTO_RAT::Gravar()
{
    auto* grade = controle<GradeDados>("TDBGridCentroCusto");
    // An open cell editor keeps its text to itself; without this the total would be checked, and
    // the split saved, without the last amount typed.
    ConfirmaEdicaoGrid(grade);
    if (MostraPergunta("Deseja gravar a duplicata atual?") != vbYes) return;
    // The total of the rows that the save writes: a row without a code counts for nothing.
    if (auto erro = ValidaRateioCentroCusto(mCdRatDesp, LinhaCentroCusto(mArrCentroCusto, 1), mVlrDespesa,
                                            TotalRateioCentroCusto(mArrCentroCusto))) {
        MostraAdvertencia(*erro);
        SetaFoco(mCdRatDesp == 0 ? controle<QWidget>("MSHFlexGridRelacaoDespesas") : grade);
        return;
    }
    // Loaded rows and equal shares do not pass through antesAtualizar, so the signs are checked
    // once more here. A matching total is no proof: 250.00 and -50.00 also make 200.00.
    for (int r = 1; r <= mArrCentroCusto.UpperBound(1); ++r)
        if (LinhaCentroCusto(mArrCentroCusto, r) &&
            ParteContraLinha(numeroTela(grade->celula(r, 3)).value_or(Decimal(0)), mVlrDespesa)) {
            MostraAdvertencia(kParteContraLinha);
            SetaFoco(grade);
            return;
        }
    // A line of a month that the accounting has closed keeps its split.
    try {
        std::vector<DataHora> meses;
        long filial = 0;
        // A line that is no longer found is not stopped here. The transaction's own check refuses
        // it, with a message.
        if (leMesLinha(false, meses, filial) && BloqueioContabilCobre(filial, meses)) return;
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
    // The split goes on the line selected only: a line re-saved elsewhere since (a key drawn again for
    // another line) is refused, its message shown once the transaction has been rolled back.
    const bool gravado = ExecutaEmTransacao(
        [this] {
            // Comes first so that the month is read, and the split replaced, on a line already
            // locked and found unchanged.
            if (!reservaLinhaCarregada()) {
                MostraInconsistencia(kTituloAlterado);
                return false;
            }
            // Its month as held now: closed since the check above, the split stays as it was.
            std::vector<DataHora> meses;
            long filial = 0;
            if (!leMesLinha(true, meses, filial) || BloqueioContabilCobre(filial, meses)) return false;
            // The old split is deleted whole and written anew, so centres taken out of the grid
            // disappear too. A false from either half undoes both.
            return ExcluiRegistro("PG_DESP_RAT_CTB_CENTRO_CUSTO",
                                  "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP = " + Sql(mCdRatDesp)) &&
                   gravaCentrosCusto();
        },
        kNome);
    if (gravado) {
        // The saved line leaves the list, which always keeps one row.
        QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
        // The line is found by its mark, not by a remembered position. Leaving the loop after the
        // first match is enough, as SelecionaLinha marks one line at most, and it avoids walking
        // rows that the removal has shifted.
        for (int r = 1; r < lista->rowCount(); ++r) {
            const QTableWidgetItem* it = lista->item(r, kColCodigo);
            if (!it || it->data(kPapelMarcaLinha).toInt() != 1) continue;
            if (lista->rowCount() == 2) {
                // For the last line a blank row is put in before the removal, so the heading keeps
                // a row below it. Nothing is left waiting at that point, and pesquisa may run
                // again.
                lista->insertRow(2);
                mRateioPendente = false;
            }
            lista->removeRow(r);
            break;
        }
        mLinhaSelecionada = 0;
        // Keeps the array's length, so a split that had grown past 50 rows leaves as many blank
        // ones.
        const int linhas = mArrCentroCusto.UpperBound(1);
        mArrCentroCusto.ReDim(1, 0, 1, 5);
        mArrCentroCusto.ReDim(1, linhas, 1, 5);
        grade->modelo()->recarrega();
        totaliza();
    }
    MostraCursorNormal();
    AtualizaBarraFerramentas(mEstado, false);
}

// Locks the selected line only if account and value still match what CarregaRateioCentroCusto
// kept; a changed line matches no row and gives false. It must run inside the save's transaction,
// since the lock lasts no longer than that.
bool PG_CENTRO_CUSTO_RAT::reservaLinhaCarregada()
{
    if (mCdRatDesp == 0) return false;
    // With an update lock: on the server the line stays as compared until the save ends.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DESP_RAT WITH (UPDLOCK, ROWLOCK)", "PG_DESP_RAT.CD_RAT_DESP",
        "PG_DESP_RAT.CD_EMP = " + EmpSql() + " AND PG_DESP_RAT.CD_RAT_DESP = " + Sql(mCdRatDesp) +
            CondicaoConferida("PG_DESP_RAT.CD_DESP_REC", Conferencia::Inteiro, mContaCarregada) +
            CondicaoConferida("PG_DESP_RAT.VLR_DESP", Conferencia::Valor, mValorCarregado));
    return rs.recordCount() == 1;
}

// Reads the line's branch and reference month for the closed-month check, without a lock before
// the transaction and with one inside it. False means that the line is gone. A line without a
// month returns true with `meses` empty.
bool PG_CENTRO_CUSTO_RAT::leMesLinha(bool reserva, std::vector<DataHora>& meses, long& filial)
{
    meses.clear();
    db::Recordset rs = SelecionaFinanceiro(reserva ? "PG_DESP_RAT WITH (UPDLOCK, ROWLOCK)" : "PG_DESP_RAT",
                                           "CD_FILIAL, MES_ANO_REF",
                                           "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP = " + Sql(mCdRatDesp));
    if (rs.eof()) return false;
    filial = static_cast<long>(rs["CD_FILIAL"].inteiroOu(0));
    if (!rs["MES_ANO_REF"].nulo()) meses.push_back(rs["MES_ANO_REF"].dataHora());
    return true;
}

// Writes one record for each row that LinhaCentroCusto accepts. It stops with false at the first
// refusal and leaves the undoing of earlier inserts to the transaction in Gravar, so it should not
// be called outside one.
bool PG_CENTRO_CUSTO_RAT::gravaCentrosCusto()
{
    auto* grade = controle<GradeDados>("TDBGridCentroCusto");
    for (int r = 1; r <= mArrCentroCusto.UpperBound(1); ++r) {
        if (!LinhaCentroCusto(mArrCentroCusto, r)) continue;
        // Grid column 3 holds the value. The percentage is not written, since loading works it out
        // again.
        const Decimal valor = numeroTela(grade->celula(r, 3)).value_or(Decimal(0));
        // Only a cost centre that takes postings, the one its reduced code names.
        const long centro = numeroTexto(grade->celula(r, 4));
        db::Recordset cc = SelecionaFinanceiro("CTB_CENTRO_CUSTO", "CD_CENTRO_CTB",
                                               "CD_EMP = " + EmpSql() + " AND CD_CENTRO_CTB = " + Sql(centro) +
                                                   " AND CD_CENTRO_CTB_REDU = " +
                                                   Sql(numeroTexto(grade->celula(r, 0))) + " AND CNT_LANCTO = 1");
        // A row whose internal and reduced codes belong to different centres ends here too, and
        // the whole save stops.
        if (cc.eof()) {
            MostraAdvertencia("Centro de custo não permite lançamento.");
            return false;
        }
        if (!IncluiPares("PG_DESP_RAT_CTB_CENTRO_CUSTO",
                         {{"CD_EMP", EmpSql()},
                          {"CD_CENTRO_CTB", Sql(centro)},
                          {"CD_RAT_DESP", Sql(mCdRatDesp)},
                          {"VLR_RAT_DESP", NumeroSql(valor)},
                          {"DT_CAD", FormataDataSql()},
                          {"CD_USU", Sql(gCodUsuario)}}))
            return false;
    }
    return true;
}

// Shows the title behind the current line. Only lines with origin PAGAR come from a title, so for
// others no menu appears.
void PG_CENTRO_CUSTO_RAT::MenuLista()
{
    QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    const int linha = lista->currentRow();
    if (linha < 1 || CelulaFlex(lista, linha, kColOrigem).trimmed() != "PAGAR") return;
    try {
        if (MostraMenuPopup({{1, "Visualizar dados da duplicata"}}) != 1) return;
        // Branch, number and year: "1 - 2400001" with the year in the hidden column, or "1 - 2400001-2024".
        const QStringList partes = CelulaFlex(lista, linha, kColDocumento).split('-');
        // A missing part of the document text reads as 0 instead of reaching past the end of the
        // split text.
        const long filial = partes.size() > 0 ? numeroTexto(partes[0]) : 0;
        const long numero = partes.size() > 1 ? numeroTexto(partes[1]) : 0;
        const long ano =
            partes.size() > 2 ? numeroTexto(partes[2]) : numeroTexto(CelulaFlex(lista, linha, kColAno));
        // From before the title opens (a window manager activates it while it loads) until this screen
        // is active again, the title in front is the user's own request.
        tituloVisualizado_ = true;
        PG_CRED* cred = telaPgCred();
        if (!cred) cred = &AbrePgCred(parentWidget());
        cred->controle<QLineEdit>("TXT_FILIAL")->setText(u(zeros(filial, 3)));
        cred->controle<QLineEdit>("TxtDUP")->setText(u(zeros(numero, 6)));
        cred->controle<QLineEdit>("TxtParc")->setText("001");
        cred->controle<QLineEdit>("TXT_ANO")->setText(u(zeros(ano, 4)));
        // pesquisa may have disabled the title screen; without this the user would see the title
        // but could not use it.
        cred->setEnabled(true);
        cred->BuscaPgCred(0);
        TrazParaFrente(*cred);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome, true);
    }
    MostraCursorNormal();
}

// One command whose effect follows mEstado: kLimpo opens the form for input, kInclusao and
// kAlteracao save, and another state goes back to kLimpo. The toolbar is refreshed afterwards,
// since mEstado is set here without defineModo.
void PG_CENTRO_CUSTO_RAT::Acao_momento()
{
    if (mEstado == kLimpo) {
        mEstado = kInclusao;
        Libera_Frm();
    } else if (mEstado == kInclusao || mEstado == kAlteracao) {
        Gravar();
    } else {
        mEstado = kLimpo;
    }
    AtualizaBarraFerramentas(mEstado, false);
}

void PG_CENTRO_CUSTO_RAT::Libera_Frm()
{
    controle<QWidget>("Frame1")->setEnabled(true);
}

// Disables filter and split grid together. The list lies outside Frame1, so it still takes keys,
// Esc included, while a search runs.
void PG_CENTRO_CUSTO_RAT::Desabilita_frm()
{
    controle<QWidget>("Frame1")->setEnabled(false);
}

void PG_CENTRO_CUSTO_RAT::Fechar()
{
    close();
}

// Either ignores the event and the screen stays, or goes on to the end. When boolObrigaCentroCusto
// is set and a line is still listed, the close is refused unless the program itself is closing.
// Otherwise the user is asked only while a split is being entered and the system is not closing.
// fechando_ passes over both.
void PG_CENTRO_CUSTO_RAT::closeEvent(QCloseEvent* e)
{
    if (!fechando_) {
        QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
        // Row 1 stands for the list: the blank row has no account, and a first line of value zero
        // is not taken as waiting for a split.
        const bool linhaListada = !CelulaFlex(lista, 1, kColConta).isEmpty() &&
                                  !numeroTela(CelulaFlex(lista, 1, kColValor)).value_or(Decimal(0)).zero();
        if (boolObrigaCentroCusto && linhaListada) {
            MostraAdvertencia("Centro de custos não foi informado!");
            // Closing the program is no move away from the split: once the user confirms it, the
            // program ends with the lines waiting (listed again as lines without a cost centre).
            const bool programa = gFechandoSistema || (MdiMenuCarregado() && MdiMenu().fechandoTelas());
            // Under gFechandoSistema there is no question; when the main menu is closing its
            // screens, the user still has to confirm.
            if (!programa || (!gFechandoSistema && MostraPergunta("Deseja Realmente Sair?") != vbYes)) {
                e->ignore();
                defineModo(kLimpo);
                return;
            }
        } else if ((mEstado == kInclusao || mEstado == kAlteracao) && !gFechandoSistema &&
                   MostraPergunta("Deseja Realmente Sair?") != vbYes) {
            e->ignore();
            return;
        }
    }
    mEstado = kFechado;
    EncerraTela(this, this);
    // Gives back the title screen that pesquisa blocked. A refused close returns earlier, so the
    // title stays blocked for as long as this screen is open.
    if (CentroCustoPrimeiroPlano) habilitaPgCred(true);
    e->accept();
}

bool PG_CENTRO_CUSTO_RAT::event(QEvent* e)
{
    TrataAtivacao(this, this, e, mEstado);
    if (e->type() == QEvent::WindowActivate) tituloVisualizado_ = false;
    if (e->type() == QEvent::WindowDeactivate && parentWidget() && isVisible()) {
        // Another child window of the main window taking over asks this one to close; a refused
        // close brings it back to the front, so a mandatory split stays in front until done.
        QPointer<PG_CENTRO_CUSTO_RAT> eu(this);
        // Put off until the present event has been handled, because close() may show questions,
        // which should not open in the middle of a change of active window. The guarded pointer
        // covers a screen deleted in between.
        QTimer::singleShot(0, this, [eu] {
            if (!eu) return;
            QWidget* ativa = QApplication::activeWindow();
            // Only a window with the same parent counts as taking over. Another program in front,
            // this screen itself, or a window belonging to some other parent leaves things as they
            // are.
            if (!ativa || ativa == eu || ativa->parentWidget() != eu->parentWidget()) return;
            // The title the user asked to see: this screen stays open behind it, as typed.
            if (eu->tituloVisualizado_ && qobject_cast<PG_CRED*>(ativa)) return;
            if (!eu->close()) TrazParaFrente(*eu);
        });
    }
    return QWidget::event(e);
}

// Sees the events of the child controls before they do; returning true keeps an event from its
// control. For keys the order matters: the Esc flag, Space on the list, the split grid, and then
// the screen's general keys. A key from inside the grid does not get as far as TrataTeclaTela.
bool PG_CENTRO_CUSTO_RAT::eventFilter(QObject* alvo, QEvent* evento)
{
    const QString nome = alvo->objectName();
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // The key is not used up. Pressed outside a search it has no effect there, as pesquisa
        // resets the flag before its loop.
        if (tecla->key() == Qt::Key_Escape) mCancelaPesquisa = true;
        QWidget* lista = controle<QWidget>("MSHFlexGridRelacaoDespesas");
        if (tecla->key() == Qt::Key_Space && alvo == lista) {
            SelecionaLinha();
            return true;
        }
        QWidget* grade = controle<QWidget>("TDBGridCentroCusto");
        // Climbs through the parents because the key may come from a cell editor or the viewport,
        // not from the grid itself.
        for (QObject* o = alvo; o; o = o->parent())
            if (o == grade) {
                auto* g = static_cast<GradeDados*>(grade);
                // Enter opens the search only past the first column of a row with no description,
                // that is, one without a centre yet. Elsewhere Enter keeps its meaning for the
                // grid.
                if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && !g->editando() &&
                    g->currentIndex().column() > 0 && g->celula(g->linhaAtual(), 1).isEmpty()) {
                    g->acionaPesquisa(); // what F2 did in this grid: F2 is the screen's "Incluir"
                    return true;
                }
                return QWidget::eventFilter(alvo, evento);
            }
        if (TrataTeclaTela(alvo, tecla, {"txtCdCentro"})) return true;
    } else if (evento->type() == QEvent::FocusOut) {
        if (nome == "txtCdCentro") txtCdCentro_LostFocus();
    } else if (evento->type() == QEvent::FocusIn) {
        if (nome == "MSK_DTINI" || nome == "MSK_DTFIM") SelecionaTexto(static_cast<QWidget*>(alvo));
    } else if (evento->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(evento);
        QTableWidget* lista = controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
        // Mouse events of a table arrive at its viewport, so that is the object compared, and the
        // position below is already in its coordinates.
        if (m->button() == Qt::RightButton && alvo == lista->viewport()) {
            const int r = lista->rowAt(static_cast<int>(m->position().y()));
            // The clicked row becomes current first, because MenuLista works on the current row. A
            // click below the last row leaves the current one as it was.
            if (r >= 0) lista->setCurrentCell(r, kColConta);
            MenuLista();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

// Returns the open instance or makes one; `pai` counts only when it is made. After the screen has
// closed and been deleted the guarded pointer is null, so the next call starts with a fresh
// screen.
PG_CENTRO_CUSTO_RAT& AbrePgCentroCustoRat(QWidget* pai)
{
    if (!gPgCentroCustoRat) {
        gPgCentroCustoRat = new PG_CENTRO_CUSTO_RAT(pai);
        // Set before Form_Load, which closes the screen when the user has no access: that close
        // then disposes of the object as well.
        gPgCentroCustoRat->setAttribute(Qt::WA_DeleteOnClose);
        gPgCentroCustoRat->Form_Load();
    }
    return *gPgCentroCustoRat;
}

} // namespace ambrel
