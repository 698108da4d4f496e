// The forecast-replication panel of the payable-title screen (PFProvisionamento): a forecast title
// shown on its first instalment is copied into a list of further forecasts, one per due date, all
// written in one transaction through the central payables writer.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTextEdit>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/engines/contas_pagar.h"
#include "payables/engines/matrizes.h"
#include "payables/engines/rateio.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/eventos_grade.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_gravacao.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"

namespace ambrel {

using namespace pgcred;

namespace {

// Controle, Vencto and Valor. The array numbers them from 1 and the grid's events from 0, so
// Vencto is column 2 in celula and column 1 in BeforeColUpdate.
constexpr int kColunasReplicacao = 3;

// Gives nullopt for text that is not a real date, and otherwise the date without its time of day.
// The generators, the checks and the save all read dates through it, so they accept the same
// texts.
std::optional<DataHora> dataValida(const std::string& texto)
{
    auto d = DataHora::deTextoBr(Apara(texto));
    if (!d || !d->valida()) return std::nullopt;
    return d->soData();
}

// F2 inside the panel is the panel's, never the window's shortcut (the title screen's "Incluir", which
// saves the title under the panel): in the grid it raises the grid's search event, anywhere else in
// the panel it presses "Gravar". The window's shortcut is held back at its override; the key then
// comes as typed to the grid, or up from the panel's other controls to the panel.
class TeclaF2Painel : public QObject {
  public:
    // One filter on the panel is enough, because Qt hands a key that a child control leaves
    // unaccepted up to its parent. The panel owns the filter, which lives as long as it does.
    TeclaF2Painel(QWidget* painel, GradeDados* grade, QPushButton* grava)
        : QObject(painel), grade_(grade), grava_(grava)
    {
        painel->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* evento) override
    {
        const bool sobreposicao = evento->type() == QEvent::ShortcutOverride;
        if (!sobreposicao && evento->type() != QEvent::KeyPress) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Only F2 without modifiers is taken; Shift+F2 and the like go on as usual.
        if (tecla->key() != Qt::Key_F2 || tecla->modifiers() != Qt::NoModifier) return false;
        if (sobreposicao) {
            // Accepting the override tells Qt to deliver the key as an ordinary KeyPress instead
            // of firing the shortcut. That second event then comes back through this filter and
            // does the work below.
            tecla->accept();
            return true;
        }
        QWidget* foco = QApplication::focusWidget();
        // The focus may sit on a cell editor or another child of the grid, hence the ancestor
        // test. With no focus widget the key counts as "Gravar".
        if (foco && (foco == grade_ || grade_->isAncestorOf(foco))) {
            // Its cell editor passed the key on: the cell is written first, as leaving it does.
            grade_->confirmaEdicao();
            grade_->acionaPesquisa();
        } else {
            // click() does nothing on a disabled button, so F2 cannot start a second save while
            // CMD_GRV_Click has the panel disabled. It also passes through the mOcupado test of
            // the clicked handler.
            grava_->click();
        }
        // The key stops here; passed on, it would travel up to the panel's parents.
        return true;
    }

  private:
    GradeDados* grade_;
    QPushButton* grava_;
};

} // namespace

// Builds the panel and wires its events. The object names set here are the keys by which the other
// methods find the controls through controle, so a name changed here breaks them when they run,
// not when they are compiled.
void PG_CRED::montaPainelReplicacao()
{
    auto* painel = controle<QGroupBox>("PFProvisionamento");
    // A floating panel: it covers what lies under it.
    painel->setAutoFillBackground(true);
    auto* g = new QGridLayout(painel);
    auto rotulo = [&](const char* texto, int linha, int coluna) {
        g->addWidget(new QLabel(u(texto), painel), linha, coluna);
    };
    // The validator limits the characters, not the form: an empty field or "1..2" still passes,
    // and the generators have to cope with it.
    auto numerico = [&](const char* nome, int linha, int coluna) {
        auto* e = new QLineEdit(painel);
        e->setObjectName(nome);
        // Digits, "," and "." only (Backspace always passes).
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), e));
        e->setMaximumWidth(60);
        g->addWidget(e, linha, coluna);
        return e;
    };
    rotulo("Vencimento", 0, 0);
    numerico("TxtVenc", 0, 1);
    rotulo("Dias", 0, 2);
    rotulo("Qtde duplicatas", 0, 3);
    QLineEdit* parcela = numerico("TxtParcela", 0, 4);
    rotulo("Data base para o vencimento", 1, 0);
    auto* base = new CaixaMascara("##/##/####", painel);
    base->setObjectName("MskDtBase");
    base->setToolTip(u("Data base para geração de vencimento"));
    g->addWidget(base, 1, 1, 1, 2);
    auto* processa = new QPushButton(painel);
    processa->setObjectName("cmd");
    processa->setToolTip(u("Processar vencto"));
    processa->setIcon(painel->style()->standardIcon(QStyle::SP_BrowserReload));
    g->addWidget(processa, 1, 3);
    auto* fixar = new QCheckBox(u("Fixar dia de vencimento"), painel);
    fixar->setObjectName("chkFixarDia");
    g->addWidget(fixar, 1, 4, 1, 2);

    auto* grade = controle<GradeDados>("TDBGridReplicacaoDuplicata");
    grade->defineColunas({u("Controle"), u("Vencto"), u("Valor")});
    grade->pontoVirgula = true;
    g->addWidget(grade, 2, 0, 1, 6);
    rotulo("Valor total =========>", 3, 3);
    auto* total = new QLabel(u("0,00"), painel);
    total->setObjectName("LBL_TOTAL_PARC");
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(total, 3, 4, 1, 2);
    auto* progresso = new QProgressBar(painel);
    progresso->setObjectName("ProgressBar1");
    progresso->setTextVisible(false);
    g->addWidget(progresso, 4, 0, 1, 6);
    auto* grava = new QPushButton(u("&Gravar"), painel);
    grava->setObjectName("CMD_GRV");
    g->addWidget(grava, 5, 4);
    auto* volta = new QPushButton(u("&Voltar"), painel);
    volta->setObjectName("CMD_VLT_DUPL");
    g->addWidget(volta, 5, 5);

    // Runs before the cell is stored, so it can refuse the entry through cancelar or rewrite it
    // through e.valor. Dates are put into one uniform text, which the save later parses again.
    grade->BeforeColUpdate = [grade](EdicaoCelula& e) {
        if (e.coluna == 1) {
            if (!dataValida(e.valor.toStdString())) {
                MostraDataInvalida();
                e.cancelar = true;
                return;
            }
            // The same text was parsed just above, so the optional holds a date here.
            e.valor = u(dataValida(e.valor.toStdString())->textoBr());
        } else if (e.coluna == 2 && !e.valor.trimmed().isEmpty()) {
            // A blank amount does not come here and is stored as it is. An amount that is read is
            // rewritten in the standard format that totalizaReplicacao adds up.
            if (auto v = ValorDigitadoCelula(*grade, e)) e.valor = u(padrao(*v));
        }
    };
    // The total is read from the array, not from the grid's editor, so it is worked out after the
    // change has been stored.
    grade->AfterUpdate = grade->AfterInsert = grade->AfterDelete = [this] { totalizaReplicacao(); };
    // The grid's search event (F2 where no shortcut of the window takes the key) takes the cursor from
    // "Controle" to "Vencto".
    grade->ButtonClick = [grade](int coluna) {
        // In "Valor" the search event does nothing, so the cursor stays on the amount being typed.
        if (coluna != 0 && coluna != 1) return;
        // A grid without a current cell gives an invalid index; the cursor then goes to the first
        // row.
        const QModelIndex i = grade->currentIndex();
        grade->setCurrentIndex(grade->model()->index(i.isValid() ? i.row() : 0, 1));
    };
    new EventosGrade(
        grade, [grade] { InicioGradeAoFocar(grade); }, [] {}, [] {});

    connect(controle<QPushButton>("CMD_DUPL"), &QPushButton::clicked, this, [this] { CMD_DUPL_Click(); });
    connect(processa, &QPushButton::clicked, this, [this] { GeraVencimentosReplicacao(); });
    connect(grava, &QPushButton::clicked, this, [this] {
        if (!mOcupado) CMD_GRV_Click();
    });
    connect(volta, &QPushButton::clicked, this, [this] { CMD_VLT_DUPL_Click(); });
    new AoSairDoCampo(parcela, [this] { TxtParcela_LostFocus(); });
    new TeclaF2Painel(painel, grade, grava);
}

// Hides the panel and puts back its starting values: a quantity of one and no day count. Until a
// day count is typed, both ways of making the list leave it as it is.
void PG_CRED::limpaPainelReplicacao()
{
    controle<QWidget>("PFProvisionamento")->hide();
    controle<QCheckBox>("chkFixarDia")->setChecked(false);
    controle<QLineEdit>("TxtParcela")->setText("01");
    controle<QLineEdit>("TxtVenc")->clear();
    controle<QLabel>("LBL_TOTAL_PARC")->setText("0,00");
    auto* progresso = controle<QProgressBar>("ProgressBar1");
    progresso->setMinimum(0);
    progresso->setValue(0);
}

// Adds up the third column of the array and skips cells that do not read as an amount, such as
// those of spare rows. An edit still open in the grid is not counted until it is confirmed.
void PG_CRED::totalizaReplicacao()
{
    Decimal soma;
    for (int l = mArrayReplicacao.LowerBound(1); l <= mArrayReplicacao.UpperBound(1); ++l)
        if (auto v = LeValorExibido(celula(mArrayReplicacao, l, 3))) soma += *v;
    controle<QLabel>("LBL_TOTAL_PARC")->setText(u(padrao(soma)));
}

// Replaces the whole list, amounts changed by hand included. Both generators' results come through
// here; they differ in the numbering and in folga, the spare rows added when the list grows.
void PG_CRED::preencheReplicacao(const std::vector<VencimentoReplicacao>& lista, int folga)
{
    ArrayGrade& a = mArrayReplicacao;
    // Read before Clear, since the old row count decides the new size.
    const int linhas = std::max(a.UpperBound(1), 0);
    a.Clear();
    const int n = static_cast<int>(lista.size());
    // The list grows but does not shrink: 12 dates over an empty list with a folga of 10 make 22
    // rows, and 5 dates after that keep the 22, with 17 left blank.
    a.ReDim(1, n > linhas ? n + folga : linhas, 1, kColunasReplicacao);
    // Each row starts with the title's value as the screen shows it now; it can then be changed
    // row by row in the grid.
    const std::string valor = padrao(valorTela(controle<QLineEdit>("Txt_Valor")->text()));
    for (int i = 0; i < n; ++i) {
        // A filled "Controle" is what marks a row as used: the checks and the save skip rows where
        // it is blank.
        a.SetValue(i + 1, 1, zeros(lista[static_cast<size_t>(i)].controle, 3));
        a.SetValue(i + 1, 2, lista[static_cast<size_t>(i)].vencimento.textoBr());
        a.SetValue(i + 1, 3, valor);
    }
    controle<GradeDados>("TDBGridReplicacaoDuplicata")->modelo()->recarrega();
    totalizaReplicacao();
}

// Opens the panel only when the cost-centre split is in order; otherwise it warns and, if there
// are lines to split, opens the split screen with them.
void PG_CRED::CMD_DUPL_Click()
{
    // The forecast replicated is the one shown, as loaded.
    if (recusaChaveAlterada("replicar a previsão")) return;
    try {
        // The duplicate's expense lines whose account asks for a cost-centre split, with what is split.
        // Grouped and ordered by the duplicate's own links, through a unary plus: ordered by a bare
        // column, the engine would walk the company's links in their order to spare itself a sort.
        db::Recordset rs =
            AbreConsulta("SELECT +PG_DESP_RAT_PG_CRED.CD_RAT_DESP AS CD_RAT_DESP, ISNULL(SUM(PG_DESP_RAT.VLR_DESP), 0) AS VLR_DESP, "
                         "ISNULL(SUM(PG_DESP_RAT_CTB_CENTRO_CUSTO.VLR_RAT_DESP), 0) AS VLR_RAT_DESP "
                         "FROM PG_DESP_RAT_PG_CRED INNER JOIN PG_DESP_RAT ON PG_DESP_RAT_PG_CRED.CD_EMP = "
                         "PG_DESP_RAT.CD_EMP AND PG_DESP_RAT_PG_CRED.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP "
                         "INNER JOIN GLB_DESP_REC ON PG_DESP_RAT.CD_EMP = GLB_DESP_REC.CD_EMP AND "
                         "PG_DESP_RAT.CD_DESP_REC = GLB_DESP_REC.CD_DESP_REC "
                         "LEFT OUTER JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO ON PG_DESP_RAT.CD_EMP = "
                         "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_EMP AND PG_DESP_RAT.CD_RAT_DESP = "
                         "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_RAT_DESP WHERE " +
                         condicaoDuplicataCarregada("PG_DESP_RAT_PG_CRED") +
                         " AND GLB_DESP_REC.RATEIO_CENTRO_CUSTO = 1 GROUP BY "
                         "+PG_DESP_RAT_PG_CRED.CD_RAT_DESP ORDER BY +PG_DESP_RAT_PG_CRED.CD_RAT_DESP");
        std::vector<std::string> linhas;
        // With no such line this starts as false, and the decision falls to
        // ExisteRateioCentroCusto below.
        bool completa = rs.aberto() && !rs.eof();
        for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
            linhas.push_back(std::to_string(rs["CD_RAT_DESP"].inteiroOu(0)));
            // The outer join keeps lines without a split, whose split sum comes as 0. It also
            // counts a line's value once per split row, so 100 split over two centres sums to 200:
            // the sum is good for a test against zero, not as an amount. A partial split passes.
            if (rs["VLR_DESP"].decimalOu(0) > Decimal(0) && rs["VLR_RAT_DESP"].decimalOu(0).zero())
                completa = false;
        }
        if (completa || !ExisteRateioCentroCusto(mListaRatDesp)) {
            QWidget* painel = controle<QWidget>("PFProvisionamento");
            // The size must be settled before the move, which centres the panel by its width and
            // height. The lower bound of 0 keeps the top left corner in view when the window is
            // smaller than the panel.
            painel->adjustSize();
            painel->move(std::max(0, (width() - painel->width()) / 2),
                         std::max(0, (height() - painel->height()) / 3));
            painel->show();
            painel->raise();
            // Paired with Libera_Frm in CMD_VLT_DUPL_Click: a new way out of the panel has to call
            // it too.
            Desabilita_frm();
            SetaFoco(controle<QWidget>("TxtVenc"));
            return;
        }
        MostraAdvertencia("Duplicata possui lançamento de despesa sem efetuar rateio de centro de custo.");
        if (linhas.empty()) return;
        mListaRatDesp.clear();
        for (const std::string& l : linhas)
            mListaRatDesp += (mListaRatDesp.empty() ? "" : ",") + l;
        PG_CENTRO_CUSTO_RAT& centros = AbrePgCentroCustoRat(parentWidget());
        centros.boolObrigaCentroCusto = true;
        centros.InicializaVariaveis(mListaRatDesp, 0);
    } catch (const ProgramaEncerrado&) {
        // Passed on so that the end of the program is not held up here; the handler below is for
        // errors the user can go on from.
        throw;
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, kNome);
    }
}

// Makes the list from the base date. A quantity of 3 and 30 days give the base plus 30, 60 and 90
// days. With the day fixed the day count is not used, yet the field must be filled, since an empty
// one makes the generator return nullopt.
void PG_CRED::GeraVencimentosReplicacao()
{
    const auto base = dataValida(controle<CaixaMascara>("MskDtBase")->Text());
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function of the same name. A base date that is blank or invalid is replaced by the
    // server's current date.
    const auto lista = ambrel::GeraVencimentosReplicacao(
        base ? *base : HojeServidor(), controle<QLineEdit>("TxtParcela")->text().toStdString(),
        controle<QLineEdit>("TxtVenc")->text().toStdString(),
        controle<QCheckBox>("chkFixarDia")->isChecked());
    // nullopt keeps the present rows, while an empty list, as from a quantity of 0, blanks them.
    if (lista) preencheReplicacao(*lista, 10);
}

// Makes the list from the emission date and numbers it on from the title's instalments: if the
// next one is 4, a quantity of 3 gives 004, 005 and 006. The "Processar vencto" button numbers
// from 001 instead.
void PG_CRED::TxtParcela_LostFocus()
{
    const std::string quantidade = controle<QLineEdit>("TxtParcela")->text().toStdString(),
                      dias = controle<QLineEdit>("TxtVenc")->text().toStdString();
    // The generator makes the same test, but testing here spares the sequence query when there is
    // nothing to make.
    if (Apara(quantidade).empty() || Apara(dias).empty()) return;
    try {
        const std::string proxima = GeraSequencia(
            "PG_CRED", "PARC",
            "PG_CRED.CD_EMP = " + EmpSql() +
                " AND PG_CRED.CD_FILIAL = " + Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text())) +
                " AND PG_CRED.NR_DP = " + Sql(numeroTexto(controle<QLineEdit>("TxtDUP")->text())));
        const int primeiro = static_cast<int>(numeroTexto(u(proxima)));
        const auto lista = GeraVencimentosEmissao(dataValida(controle<CaixaMascara>("MSK_DTEMISSAO")->Text()),
                                                  quantidade, dias, primeiro);
        // Without a valid emission date the generator returns an empty list, so leaving the field
        // then blanks the rows instead of keeping them.
        if (lista) preencheReplicacao(*lista, 5);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, kNome);
    }
}

// The form is released before the focus is set, because a disabled control cannot take it. The
// list is kept.
void PG_CRED::CMD_VLT_DUPL_Click()
{
    controle<QWidget>("PFProvisionamento")->hide();
    Libera_Frm();
    SetaFoco(controle<QWidget>("TXT_HIST"));
}

// Looks for an earlier replication of the same title. A forecast counts when branch, year,
// supplier and value also agree; type 5 is the one GravaReplicacaoPrevisao writes, so the two must
// change together.
bool PG_CRED::ExisteProvisaoTitulo()
{
    // The forecasts carry the title's text, "-" and their position; the title itself is set apart.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_CRED", "PG_CRED.NR_TIT",
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filialGravacao()) + " AND " +
            CondicaoReplicas("NR_TIT", controle<QLineEdit>("Txt_Titulo")->text().toStdString()) +
            " AND ANO = " + Sql(anoGravacao()) +
            " AND CD_FORN = " + Sql(numeroTexto(controle<QLineEdit>("TxtCd_Forn")->text())) +
            " AND TP_DP = 5 AND VLR_DP = " + NumeroSql(valorTela(controle<QLineEdit>("Txt_Valor")->text())) +
            " AND CD_PG_CRED <> " + Sql(mCdPgCredCarregado),
        "", true);
    // The hyphen is looked for again in the text itself, whatever weight the server's collation
    // gave it in the LIKE.
    for (; rs.aberto() && !rs.eof(); rs.moveNext())
        if (rs["NR_TIT"].textoOu("").find('-') != std::string::npos) return true;
    return false;
}

// Order matters here: confirm the open cell, check the loaded key, ask the user, run the checks,
// and only then open the transaction.
void PG_CRED::CMD_GRV_Click()
{
    auto* grade = controle<GradeDados>("TDBGridReplicacaoDuplicata");
    // The checks and the save read the array, so a value still in the cell editor has to be
    // written to it first.
    grade->confirmaEdicao();
    totalizaReplicacao();
    // The forecasts are written from the title as loaded: a branch, year or number typed over it would
    // write them for another title.
    if (recusaChaveAlterada("gravar")) return;
    const long filial = filialGravacao();
    if (MostraPergunta("Deseja Gravar as previsões de contas a pagar para a Filial: " + zeros(filial, 3)) !=
        vbYes)
        return;
    // No second save while this one runs.
    QWidget* painel = controle<QWidget>("PFProvisionamento");
    painel->setEnabled(false);
    MostraAmpulheta();
    try {
        // The checks come before the transaction, so a refusal leaves nothing to undo and its
        // message does not keep a transaction open while the user reads it.
        if (!recusaReplicacao()) {
            gConexao.iniciaTransacao();
            // One transaction covers the whole series: if the fifth forecast fails, the four
            // before it are undone as well.
            if (GravaReplicacaoPrevisao()) {
                gConexao.confirma();
                Limpar();
            } else {
                // Undone before the message is shown, for the same reason.
                gConexao.desfaz();
                MostraTransacaoNaoEfetuada();
            }
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        trataErroTransacao(e);
    }
    // Reached after a save, a refusal and a handled error alike, so the panel does not stay
    // disabled.
    painel->setEnabled(true);
    MostraCursorNormal();
}

// Returns true to refuse. It repeats over the whole list what the grid checks cell by cell, since
// a row can reach the save without its date having been edited.
bool PG_CRED::recusaReplicacao()
{
    // The search leaves out the loaded title by its key, so it is made only when there is one.
    if (mCdPgCredCarregado > 0 && ExisteProvisaoTitulo()) {
        MostraInformacao("Já existe provisão gerada para o Título N° " +
                         controle<QLineEdit>("Txt_Titulo")->text().toStdString() + ", Verifique!");
        return true;
    }
    // A forecast is issued on its due date: that date is the one the locks are read on. The first
    // date refused refuses the whole series.
    const long filial = filialGravacao();
    const ChecagensDataMovimento checagens = ChecagensEmissaoTitulo(false);
    const ArrayGrade& lista = mArrayReplicacao;
    for (int i = lista.LowerBound(1); i <= lista.UpperBound(1); ++i) {
        // Spare rows left by preencheReplicacao are skipped, as they are in the save.
        if (Apara(celula(lista, i, 1)).empty()) continue;
        const auto vencimento = dataValida(celula(lista, i, 2));
        if (!vencimento) {
            MostraInconsistencia("Data inválida.");
            return true;
        }
        std::string mensagem;
        // The date is refused even when no message comes back; the text is shown only if there is
        // one.
        if (!ValidaDataMovimento(filial, vencimento->textoBr(), "", mensagem, checagens)) {
            if (!mensagem.empty()) MostraInconsistencia(mensagem);
            return true;
        }
    }
    return false;
}

// Writes one title per filled row inside the caller's transaction. On false the caller rolls back,
// so this method may stop in the middle of the series without cleaning up.
bool PG_CRED::GravaReplicacaoPrevisao()
{
    controle<GradeDados>("TDBGridReplicacaoDuplicata")->confirmaEdicao();
    auto* progresso = controle<QProgressBar>("ProgressBar1");
    const ArrayGrade& lista = mArrayReplicacao;
    progresso->setValue(0);
    // The maximum counts blank rows too, which is why they also move the bar before being skipped.
    progresso->setMaximum(std::max(lista.UpperBound(1), 0));
    mCdPgCredGravado = 0;

    const std::string titulo = controle<QLineEdit>("Txt_Titulo")->text().toStdString();
    const Decimal desconto = valorTela(controle<QLineEdit>("TXT_VLR_DESC")->text());
    const long historico = numeroTexto(controle<QLineEdit>("TXT_CD_HIST")->text());
    // The history is cut to 150 characters first and trimmed afterwards, so it can end up shorter.
    // Like the discount and the bank, it is read once and goes the same into all the forecasts.
    const std::string hist =
        Apara(u(controle<QTextEdit>("TXT_HIST")->toPlainText().toStdString()).left(150).toStdString());
    const db::Valor banco = controle<DataCombo>("Cbo_Banc")->BoundText();
    for (int i = lista.LowerBound(1); i <= lista.UpperBound(1); ++i) {
        const auto avanca = [&] {
            progresso->setValue(progresso->value() >= progresso->maximum() ? 0 : progresso->value() + 1);
        };
        if (Apara(celula(lista, i, 1)).empty()) {
            avanca();
            continue;
        }
        const auto vencimento = dataValida(celula(lista, i, 2));
        if (!vencimento) {
            MostraInconsistencia("Data inválida.");
            return false;
        }
        // New recordsets for each row: kept from one pass to the next, they would hand the writer
        // the rows of the earlier forecasts again.
        db::Recordset titulos = CriaMatrizTitulos(), despesas = CriaMatrizDespesas(),
                      documentos = CriaMatrizDocumentos(), impostos = CriaMatrizImpostos();
        titulos.addNew();
        // Each forecast is a title of its own with a single instalment; what tells them apart is
        // NR_TIT.
        titulos["PARC"] = db::Valor(Decimal(1));
        titulos["DT_VENCTO"] = db::Valor(*vencimento);
        titulos["VLR_DP"] = db::Valor(ValorExibidoOuZero(celula(lista, i, 3)));
        titulos["VLR_DESC"] = db::Valor(desconto);
        titulos["VLR_DESP_OUTR"] = db::Valor(Decimal(0));
        titulos["VLR_DEVOLUCAO"] = db::Valor(Decimal(0));
        // The suffix comes from the row's position, not from "Controle": row 1 gives "-2", and
        // with row 2 blank, row 3 gives "-4". PadraoReplicas has to go on matching this form, or
        // ExisteProvisaoTitulo would miss the forecasts.
        titulos["NR_TIT"] = db::Valor(TituloReplica(titulo, i));
        // Must stay the date recusaReplicacao checked; another date would be written without its
        // locks having been read.
        titulos["DT_EMIS"] = db::Valor(*vencimento);
        titulos["CD_HIST"] = db::Valor(Decimal(historico));
        titulos["HIST"] = db::Valor(hist);
        titulos["CD_BARRAS"] = db::Valor(std::string());
        titulos["VLR_JUROS"] = db::Valor(Decimal(0));
        titulos["CD_IMPOSTO"] = db::Valor(Decimal(0));
        titulos.update();

        for (int l = mArrayImpostos.LowerBound(1); l <= mArrayImpostos.UpperBound(1); ++l) {
            // Tax lines without a code or with an amount of zero or less are left out. The others
            // are copied whole into each forecast, whatever amount its row has.
            if (Apara(celula(mArrayImpostos, l, 1)).empty() ||
                ValorExibidoOuZero(celula(mArrayImpostos, l, 5)) <= Decimal(0))
                continue;
            impostos.addNew();
            impostos["CD_IMP"] = db::Valor(ValorExibidoOuZero(celula(mArrayImpostos, l, 1)));
            impostos["VLR_BASE"] = db::Valor(ValorExibidoOuZero(celula(mArrayImpostos, l, 3)));
            impostos["PERC_IMP"] = db::Valor(ValorExibidoOuZero(celula(mArrayImpostos, l, 4)));
            impostos["VLR_IMP"] = db::Valor(ValorExibidoOuZero(celula(mArrayImpostos, l, 5)));
            impostos.update();
        }
        // Each forecast's expense lines fall in its own due month; the line's competence is only checked.
        const DataHora mesVencimento = vencimento->primeiroDiaMes();
        for (int l = mArrayDespesas.LowerBound(1); l <= mArrayDespesas.UpperBound(1); ++l) {
            if (Apara(celula(mArrayDespesas, l, 1)).empty()) continue;
            // The cell holds month and year, so a first day is put before it to make a date that
            // can be checked. One bad line stops the whole series.
            if (!dataValida("01/" + Apara(celula(mArrayDespesas, l, 5)))) {
                MostraInconsistencia("Mês/Ano referência inválidos.");
                return false;
            }
            despesas.addNew();
            despesas["CD_DESP"] = db::Valor(ValorExibidoOuZero(celula(mArrayDespesas, l, 1)));
            despesas["PERC_DESP"] = db::Valor(ValorExibidoOuZero(celula(mArrayDespesas, l, 3)));
            despesas["VLR_DESP"] = db::Valor(ValorExibidoOuZero(celula(mArrayDespesas, l, 4)));
            despesas["MES_ANO_REF"] = db::Valor(mesVencimento);
            despesas["CD_RAT_DESP"] = db::Valor(Decimal(0));
            despesas.update();
        }
        // Its documents are issued on its due date.
        for (int l = mArrayNotasFiscais.LowerBound(1); l <= mArrayNotasFiscais.UpperBound(1); ++l) {
            if (Apara(celula(mArrayNotasFiscais, l, 1)).empty()) continue;
            // The document's own date must be valid although the due date is what gets written.
            if (!dataValida(celula(mArrayNotasFiscais, l, 2))) {
                MostraInconsistencia("Data inválida.");
                return false;
            }
            documentos.addNew();
            documentos["NR_NF"] = db::Valor(ValorExibidoOuZero(celula(mArrayNotasFiscais, l, 1)));
            documentos["DT_EMI_NF"] = db::Valor(*vencimento);
            documentos["VLR_NF"] = db::Valor(ValorExibidoOuZero(celula(mArrayNotasFiscais, l, 3)));
            // Ties the document to the title being replicated, by the key it was loaded with.
            documentos["CD_DOC"] = db::Valor(Decimal(mCdPgCredCarregado));
            documentos["PARC"] = db::Valor(Decimal(1));
            documentos.update();
        }
        // After the inserts each recordset stands on its last row, so it is taken back to the
        // first for the writer. An empty one has no row to go to.
        for (db::Recordset* rs : {&titulos, &despesas, &documentos, &impostos})
            if (rs->recordCount() > 0) rs->moveFirst();

        // Built anew for each row because GeraContasPagar writes its result, cdPgCredParc1, back
        // into it.
        ArgumentosContasPagar a;
        a.cdFilial = filialGravacao();
        a.cdForn = numeroTexto(controle<QLineEdit>("TxtCd_Forn")->text());
        a.tpCobranca = controle<QComboBox>("CboForma_cob")->currentIndex();
        a.tpDuplicata = 5;
        // No bank chosen is passed as 0.
        a.cdBanco = static_cast<long>(banco.nulo() ? 0 : ValorExibidoOuZero(banco.texto()).paraInteiro());
        a.nrDp = nrDpGravacao();
        a.anoDp = static_cast<int>(anoGravacao());
        a.blnNumeroInformado = 0;
        if (!GeraContasPagar(titulos, despesas, documentos, impostos, a)) return false;
        // Keeps the key of the first forecast written; later passes find it set and leave it.
        if (mCdPgCredGravado == 0) mCdPgCredGravado = a.cdPgCredParc1;
        avanca();
    }
    // After a failure the bar stays where it stopped, and the next save sets it back at the start.
    progresso->setValue(0);
    return true;
}

} // namespace ambrel
