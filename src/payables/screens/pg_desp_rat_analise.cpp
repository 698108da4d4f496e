// The expense apportionment screen's period analysis, its invoice-document correction panel and the
// issue-date change of an instalment (see pg_desp_rat.h).
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"
#include "data/versao.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/consultas_rateio.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/nota_outro_titulo.h"
#include "payables/screens/pg_desp_rat.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/menu_popup.h"

namespace ambrel {

namespace {
// Toolbar states handed to AtualizaBarraFerramentas. Opening the document panel shows kFechado
// without touching mEstado, so CmdFechar_Click can put back the state the screen had before.
constexpr int kFechado = 0, kEdicao = 2;

// Builds the four-part key of a title: company, branch, number and year. Each column carries the
// table's name because the condition is also used in a join and a subquery, where CD_EMP and
// CD_FILIAL exist in more than one table. Pass the bare table name here; a lock hint belongs in
// the FROM text alone.
std::string condicaoTitulo(const char* tabela, long filial, long numero, long ano)
{
    const std::string t = tabela;
    return t + ".CD_EMP = " + EmpSql() + " AND " + t + ".CD_FILIAL = " + Sql(filial) + " AND " + t +
           ".NR_DP = " + Sql(numero) + " AND " + t + ".ANO = " + Sql(ano);
}

// The header typed over (or set back to the default branch) after the title was shown.
constexpr const char* kCabecalhoAlterado =
    "A filial, o controle interno ou o ano não são mais os do título mostrado.\r\nLocalize o título "
    "novamente.";

// A stored document as the correction panel loads it and its save compares it.
const ColunaConferida kDocumento[] = {
    {"NR_NF", Conferencia::Inteiro}, {"DT_EMI_NF", Conferencia::Data}, {"VLR_NF", Conferencia::Valor}};
} // namespace

// Compares the three header fields with the key kept in mTitulo and returns a copy, so callers
// keep working on the same title through dialogs and the transaction. With title 4521 shown and
// 4522 typed over it, the message appears and the result is empty; the same happens when no title
// was shown yet.
std::optional<PG_DESP_RAT::TituloMostrado> PG_DESP_RAT::tituloDoCabecalho()
{
    if (mTitulo && mTitulo->filial == filial() && mTitulo->numero == numero() && mTitulo->ano == ano())
        return mTitulo;
    MostraInconsistencia(kCabecalhoAlterado);
    return std::nullopt;
}

// Builds the period fields, the two options and the result list on the given layout. `dono` must
// already be a descendant of the screen, because the connection at the end finds the check box
// through controle, which searches the screen's children.
void PG_DESP_RAT::montaAnalise(QGridLayout* l, QWidget* dono)
{
    // Shared by both loops: the dates take columns 0 and 1, the check boxes 2 and 3, and the note
    // about the issue date starts at 4. A field added to either loop moves everything after it.
    int col = 0;
    for (auto [n, c, d] : {std::tuple{"MSK_DTINI", "Data Inicial", "Data inicial"},
                           std::tuple{"MSK_DTFIM", "Data Final", "Data final"}}) {
        l->addWidget(new QLabel(u(c), dono), 0, col);
        auto* m = new CaixaMascara("##/##/####", dono);
        m->setObjectName(n);
        m->setToolTip(u(d));
        l->addWidget(m, 1, col++);
    }
    for (auto [n, c] : {std::pair{"ChkDuplicatasSemRateio", "Duplicatas sem rateio de despesa"},
                        std::pair{"ChkMesReferencia", "Consultar período pelo mês de referência"}}) {
        auto* k = new QCheckBox(u(c), dono);
        k->setObjectName(n);
        l->addWidget(k, 1, col++);
    }
    l->addWidget(new QLabel(u("A consulta é baseada na data de emissão do título"), dono), 0, col, 1, 3);
    l->addWidget(new QLabel(u("Relação de documentos com diferença ou sem rateio"), dono), 2, 0, 1, 4);
    // The real headers are hidden, so row 0 of the table serves as the heading and results start
    // at row 1. Code that reads the current row has to skip row 0.
    auto* analise = new QTableWidget(2, 5, dono);
    analise->setObjectName("MSHFlexGridAnalise");
    analise->horizontalHeader()->hide();
    analise->verticalHeader()->hide();
    analise->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FormataFlexGrid(analise, u(">Filial|>Nr Controle|>Valor duplicata|>Valor rateio despesa|>Diferença"));
    l->addWidget(analise, 3, 0, 1, 8);
    auto* qt = new QLabel(dono);
    qt->setObjectName("LBL_QTDE_REG");
    qt->setToolTip(u("Quantidade de registros"));
    l->addWidget(new QLabel(u("Qtde registros==>"), dono), 4, 6);
    l->addWidget(qt, 4, 7);
    // The option selects a different query, so results already listed would no longer match it;
    // switching either way empties the list until the next search.
    connect(controle<QCheckBox>("ChkDuplicatasSemRateio"), &QCheckBox::toggled, this, [this] {
        int linhas = 0;
        LimpaGrid(controle<QTableWidget>("MSHFlexGridAnalise"), linhas);
    });
}

// Builds the correction panel once, hidden; cmdCorrigir_Click fills and shows it. Its edit hooks
// check a cell before it is accepted and recompute the total after cell changes, insertions and
// deletions.
void PG_DESP_RAT::montaPainelNotas()
{
    auto* painel =
        new QGroupBox(u("Correção lançamentos de documentos da duplicata no contas a pagar"), this);
    painel->setObjectName("PFNotaFiscal");
    // Qt::Tool makes the panel a window of its own, while the screen stays its QObject parent, so
    // controle still finds the panel and its children by name.
    painel->setWindowFlags(Qt::Tool);
    auto* l = new QVBoxLayout(painel);
    auto* grade = new GradeDados(painel);
    grade->setObjectName("TDBGridNotasFiscais");
    grade->defineColunas({u("Nota Fiscal"), u("Data Emissão"), u("Valor Nota")});
    grade->pontoVirgula = true;
    l->addWidget(grade);
    auto* tot = new QLabel(painel);
    tot->setObjectName("LBL_TOT_NF");
    tot->setToolTip(u("Valot total das notas fiscais"));
    l->addWidget(new QLabel(u("Valor total =========>"), painel));
    l->addWidget(tot);
    for (auto [n, c] : {std::pair{"CmdGravar", "G&ravar"}, std::pair{"CmdFechar", "F&echar"}}) {
        auto* b = new QPushButton(u(c), painel);
        b->setObjectName(n);
        l->addWidget(b);
    }
    painel->hide();
    grade->BeforeColUpdate = [this](EdicaoCelula& e) { antesAtualizarNota(e); };
    grade->AfterColUpdate = [this](int) { TotalizaNotasFiscais(); };
    grade->AfterDelete = grade->AfterInsert = grade->AfterUpdate = [this] { TotalizaNotasFiscais(); };
}

// ---- the period analysis

void PG_DESP_RAT::Pesquisar()
{
    Libera_Frm();
    int linhas = 0;
    LimpaGrid(controle<QTableWidget>("MSHFlexGridAnalise"), linhas);
    linhas = 0;
    LimpaGrid(controle<QTableWidget>("MSHFlexGridParcelas"), linhas);
    auto* ini = controle<CaixaMascara>("MSK_DTINI");
    auto* fim = controle<CaixaMascara>("MSK_DTFIM");
    const auto d1 = DataHora::deTextoBr(ini->Text()), d2 = DataHora::deTextoBr(fim->Text());
    if (!d1) {
        MostraAdvertencia("Data inicial Inválida ou não informada.");
        SetaFoco(ini);
        return;
    }
    if (!d2) {
        MostraAdvertencia("Data final Inválida ou não informada.");
        SetaFoco(fim);
        return;
    }
    if (*d1 > *d2) {
        MostraAdvertencia("Data final menor que a data final.");
        SetaFoco(fim);
        return;
    }
    // The screen stays disabled while the query runs, so no second search or edit can start from
    // it. A database error is shown in the catch below and then falls through to the lines that
    // restore the toolbar, cursor and enabled state.
    setEnabled(false);
    MostraAmpulheta();
    mEstado = kEdicao;
    // Reset before the query because both search methods return early when nothing is found, and
    // the count must then read zero rather than the previous search's number.
    controle<QLabel>("LBL_QTDE_REG")->setText("000000");
    controle<QLabel>("LBL_VLR_PARCELAMENTO")->setText("0,00");
    try {
        if (controle<QCheckBox>("ChkDuplicatasSemRateio")->isChecked())
            PesquisaSemRateio(FormataDataSql(*d1), FormataDataSql(*d2, false, false, true));
        else
            PesquisaDiferencas(FormataDataSql(*d1), FormataDataSql(*d2, false, false, true));
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
    AtualizaBarraFerramentas(kEdicao, false);
    MostraCursorNormal();
    setEnabled(true);
}

// Lists titles that have no apportionment, so the apportioned column is a fixed zero and the
// difference equals the whole value: a title of 1.500,00 shows 1.500,00, 0,00 and 1.500,00. With
// no rows it returns at once, leaving the cleared grid and the zero count set by Pesquisar.
void PG_DESP_RAT::PesquisaSemRateio(const std::string& inicio, const std::string& fim)
{
    db::Recordset rs = AbreConsulta(SqlTitulosSemRateio(inicio, fim));
    if (rs.eof()) return;
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridAnalise");
    int n = 0;
    for (; !rs.eof(); rs.moveNext(), ++n) {
        const Decimal valor = rs["VLR_DP"].decimalOu(0);
        AcrescentaLinhaFlex(grade,
                            {u(zeros(rs["CD_FILIAL"].inteiroOu(0), 3)), u(zeros(rs["NR_DP"].inteiroOu(0), 6)),
                             u(padrao(valor)), u(padrao(Decimal(0))), u(padrao(valor))});
    }
    // Rows are appended below the blank one left by clearing the grid, so that blank row is
    // dropped only once there are results.
    RemovePrimeiraLinhaVazia(grade);
    ColoreLinhasGrid(grade, 0, 1, true);
    controle<QLabel>("LBL_QTDE_REG")->setText(u(zeros(n, 6)));
}

// The difference is the title's value less its apportionment, so it turns negative when too much
// was apportioned: 1.000,00 against 1.200,00 gives a difference of minus 200. A null amount on
// either side counts as zero.
void PG_DESP_RAT::PesquisaDiferencas(const std::string& inicio, const std::string& fim)
{
    const bool porMes = controle<QCheckBox>("ChkMesReferencia")->isChecked();
    db::Recordset rs = AbreConsulta(SqlDiferencasRateio(inicio, fim, porMes));
    if (rs.eof()) return;
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridAnalise");
    int n = 0;
    for (; !rs.eof(); rs.moveNext(), ++n) {
        const Decimal valor = rs["VLR_DP"].decimalOu(0), rateio = rs["VLR_DESP"].decimalOu(0);
        AcrescentaLinhaFlex(grade,
                            {u(zeros(rs["CD_FILIAL"].inteiroOu(0), 3)), u(zeros(rs["NR_DP"].inteiroOu(0), 6)),
                             u(padrao(valor)), u(padrao(rateio)), u(padrao(valor - rateio))});
    }
    RemovePrimeiraLinhaVazia(grade);
    controle<QLabel>("LBL_QTDE_REG")->setText(u(zeros(n, 6)));
}

// Opens the listed title by filling the header and calling the focus-loss handlers directly, since
// setting a field's text from code does not make it lose focus.
void PG_DESP_RAT::AnaliseDuploClique()
{
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridAnalise");
    // currentRow is -1 with nothing selected and 0 on the heading; both are taken as the first
    // result row.
    const int linha = std::max(1, grade->currentRow());
    const long filialLinha = numeroTexto(CelulaFlex(grade, linha, 0));
    controle<QLineEdit>("TXT_FILIAL")->setText(CelulaFlex(grade, linha, 0));
    TXT_FILIAL_LostFocus();
    // The branch handler may replace the branch that was typed. Going on would then look up the
    // same number in another branch and show a different title, so the lookup stops here.
    if (filial() != filialLinha) return;
    controle<QLineEdit>("TxtDUP")->setText(CelulaFlex(grade, linha, 1));
    controle<QLineEdit>("TxtAno")->setText("1");
    TxtAno_LostFocus();
}

// ---- the document panel

void PG_DESP_RAT::cmdCorrigir_Click()
{
    const auto titulo = tituloDoCabecalho();
    if (!titulo) return;
    controle<QWidget>("Frame1")->setEnabled(false);
    QWidget* painel = controle<QWidget>("PFNotaFiscal");
    painel->show();
    painel->raise();
    AtualizaBarraFerramentas(kFechado, false);
    // Cleared before reading and set again only after every row is in the grid. If the read fails
    // the panel stays open, but reservaNotasCarregadas refuses to save, so a half-loaded grid
    // cannot replace the stored documents.
    mNotasLidas = false;
    try {
        // The title's year is part of the condition: another year's documents are another title's.
        mNotasCarregadas = leNotasGravadas(*titulo, false);
        const int n = static_cast<int>(mNotasCarregadas.size());
        int colunas = 0;
        // Ten rows beyond the stored documents leave room for new ones: with 3 documents the array
        // is asked for 13 rows. Rows without a number are ignored by the total and the save.
        CarregaGridArray(controle<GradeDados>("TDBGridNotasFiscais"), mArrNotas, n + 10, colunas, true);
        for (int r = 1; r <= n; ++r) {
            const auto& nota = mNotasCarregadas[static_cast<size_t>(r - 1)];
            const db::Valor &nf = nota.at("NR_NF"), &dt = nota.at("DT_EMI_NF"), &vlr = nota.at("VLR_NF");
            mArrNotas.SetValue(r, 1, db::Valor(zeros(nf.inteiroOu(0), 6)));
            mArrNotas.SetValue(r, 2, db::Valor(dt.nulo() ? std::string() : dt.dataHora().textoBr()));
            mArrNotas.SetValue(r, 3, db::Valor(padrao(vlr.decimalOu(0))));
        }
        mNotasLidas = true;
        recarregaGrade("TDBGridNotasFiscais");
        TotalizaNotasFiscais();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
}

// The fixed order by number, date and value matters: the save compares two of these lists element
// by element, so the same documents in another order would look like a change.
std::vector<std::map<std::string, db::Valor>> PG_DESP_RAT::leNotasGravadas(const TituloMostrado& t,
                                                                           bool reserva)
{
    db::Recordset rs = SelecionaFinanceiro(
        reserva ? "PG_CRED_NF WITH (UPDLOCK, ROWLOCK)" : "PG_CRED_NF", "NR_NF, DT_EMI_NF, VLR_NF",
        condicaoTitulo("PG_CRED_NF", t.filial, t.numero, t.ano), "NR_NF, DT_EMI_NF, VLR_NF");
    std::vector<std::map<std::string, db::Valor>> r;
    for (; !rs.eof(); rs.moveNext())
        r.push_back(GuardaLinhaConferida(rs, kDocumento));
    return r;
}

// Must run inside the save's transaction, because the update locks it takes last until that
// transaction ends. It returns false when the panel was not fully loaded, when the title's value
// changed, or when the documents differ from the snapshot.
bool PG_DESP_RAT::reservaNotasCarregadas(const TituloMostrado& t)
{
    if (!mNotasLidas) return false;
    // The instalments first, with an update lock: on the server a save of the title elsewhere waits
    // for this one. The documents must add up to the value the title had when it was shown.
    db::Recordset parcelas = SelecionaFinanceiro("PG_CRED WITH (UPDLOCK, ROWLOCK)", "VLR_DP, STS_DP",
                                                 condicaoTitulo("PG_CRED", t.filial, t.numero, t.ano));
    // Instalments with status 3 are left out, matching how the shown value is summed; a null
    // status counts as 0 and is included. Instalments of 300,00 and 200,00 plus a 100,00 one of
    // status 3 give 500,00, which must equal the shown value at two decimals.
    Decimal valor;
    for (; !parcelas.eof(); parcelas.moveNext())
        if (parcelas["STS_DP"].inteiroOu(0) != 3) valor += parcelas["VLR_DP"].decimalOu(0);
    if (!(valor.arredondado(2) == t.valor.arredondado(2))) return false;
    return leNotasGravadas(t, true) == mNotasCarregadas;
}

// Checks and normalises one typed cell before the grid accepts it. Grid columns count from 0 and
// array columns from 1, so grid column 0 is the document number held in array column 1.
void PG_DESP_RAT::antesAtualizarNota(EdicaoCelula& e)
{
    UI().processaEventos();
    auto* grade = controle<GradeDados>("TDBGridNotasFiscais");
    switch (e.coluna) {
    case 0: {
        bool ok = false;
        const long long nf = e.valor.trimmed().toLongLong(&ok);
        if (ok && ExisteValorRepetido(mArrNotas, static_cast<float>(e.linha), 1, db::Valor(nf), 1)) {
            MostraAdvertencia("Nota já informada.");
            e.cancelar = true;
        } else if (!ok) {
            // Text that is not a whole number is refused without a message; an accepted number is
            // padded to six digits, 1234 becoming 001234, like the loaded ones.
            e.cancelar = true;
        } else {
            e.valor = u(zeros(nf, 6));
        }
        break;
    }
    case 1:
        // A readable date is rewritten in the standard form. One that cannot be read is left as
        // typed here, and GravaNotasFiscais refuses it on saving.
        if (auto d = DataHora::deTextoBr(e.valor.trimmed().toStdString())) e.valor = u(d->textoBr());
        break;
    case 2: {
        const auto v = ValorDigitadoCelula(*grade, e);
        if (!v) return;
        e.valor = u(padrao(*v));
        break;
    }
    default:
        break;
    }
    // A refused edit needs no further check, and without a title shown there is no supplier or key
    // to compare other titles' documents against.
    if (e.cancelar || !mTitulo) return;
    // The document another title of the supplier pays, as the title screen refuses it.
    TituloDocumentos titulo;
    titulo.filial = mTitulo->filial;
    titulo.fornecedor = mTitulo->fornecedor;
    titulo.tipo = mTitulo->tipo;
    titulo.gravado = true;
    titulo.numero = mTitulo->numero;
    titulo.ano = mTitulo->ano;
    RecusaNotaDeOutroTitulo(*grade, mArrNotas, e, [&](const std::string& numero, const std::string& data) {
        // A check whose statement fails reports no row, after the error is shown.
        try {
            return NotaFiscalDeOutroTitulo(titulo, numero, data);
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroSistema& erro) {
            TrataErroTela(erro, kNome);
            return false;
        }
    });
}

// Sums the amounts into LBL_TOT_NF, the label CmdGravar_Click later compares with the title's
// value. The pending cell edit is confirmed first, otherwise the figure still being typed would be
// missing from the array. Rows of 100,00 and 50,50 give 150,50; a blank or unreadable amount adds
// zero.
void PG_DESP_RAT::TotalizaNotasFiscais()
{
    ConfirmaEdicaoGrid(controle<GradeDados>("TDBGridNotasFiscais"));
    // The rows the save writes: those with a document number.
    Decimal total;
    for (int r = 1; r <= mArrNotas.UpperBound(1); ++r) {
        const db::Valor& nf = mArrNotas.Value(r, 1);
        if (nf.nulo() || nf.texto().empty()) continue;
        const db::Valor& v = mArrNotas.Value(r, 3);
        total += numeroTela(u(v.nulo() ? std::string() : v.texto())).value_or(Decimal(0));
    }
    controle<QLabel>("LBL_TOT_NF")->setText(u(padrao(total)));
}

// Replaces the title's documents when their total equals the title's value. The total is refreshed
// before the question, the title is checked after it, and the stored rows are compared again under
// lock inside the transaction, so each step relies on the one before.
void PG_DESP_RAT::CmdGravar_Click()
{
    ConfirmaEdicaoGrid(controle<GradeDados>("TDBGridDespesa"));
    TotalizaNotasFiscais();
    if (MostraPergunta("Deseja iniciar gravação?") != vbYes) return;
    const auto titulo = tituloDoCabecalho();
    if (!titulo) return;
    // The label holds two decimals, so the title's value is rounded to two before comparing. There
    // is no tolerance: documents of 499,99 against a title of 500,00 are refused.
    if (!(numeroTela(controle<QLabel>("LBL_TOT_NF")->text()).value_or(Decimal(0)) ==
          titulo->valor.arredondado(2))) {
        MostraAdvertencia("Valor do rateio dos documentos não corresponde com o da duplicata.");
        return;
    }
    MostraAmpulheta();
    // The documents replaced are those the panel loaded, on the title as shown: changed elsewhere
    // since, the save is refused (its message waits until the transaction has been rolled back).
    std::vector<std::map<std::string, db::Valor>> gravadas;
    if (ExecutaEmTransacao(
            [&] {
                if (!reservaNotasCarregadas(*titulo)) {
                    MostraInconsistencia(kTituloAlterado);
                    return false;
                }
                if (!GravaNotasFiscais()) return false;
                // Read back within the transaction but copied to mNotasCarregadas only after it
                // succeeds. A second save from the open panel then compares with what the first
                // one stored, while a failed save keeps the earlier snapshot.
                gravadas = leNotasGravadas(*titulo, false);
                return true;
            },
            kNome)) {
        // The panel's documents are now the ones stored.
        mNotasCarregadas = gravadas;
        controle<QLabel>("LBL_VLR_NF")->setText(controle<QLabel>("LBL_TOT_NF")->text());
        MostraInformacao("Registro gravado com sucesso!");
    }
    MostraCursorNormal();
}

// Deletes all the title's documents and inserts the grid's rows again. It needs the caller's
// transaction: an unreadable date or a failed insert returns false after the delete has run, and
// only a rollback brings the old documents back.
bool PG_DESP_RAT::GravaNotasFiscais()
{
    // The title shown, which the caller found still named by the header.
    if (!mTitulo) return false;
    const TituloMostrado& t = *mTitulo;
    if (!ExcluiRegistro("PG_CRED_NF", condicaoTitulo("PG_CRED_NF", t.filial, t.numero, t.ano))) return false;
    for (int r = 1; r <= mArrNotas.UpperBound(1); ++r) {
        const db::Valor& nf = mArrNotas.Value(r, 1);
        if (nf.nulo() || nf.texto().empty()) continue;
        const db::Valor& dt = mArrNotas.Value(r, 2);
        const auto data = DataHora::deTextoBr(dt.nulo() ? std::string() : dt.texto());
        if (!data) {
            MostraInconsistencia("Data inválida.");
            return false;
        }
        const db::Valor& v = mArrNotas.Value(r, 3);
        const Decimal valor = numeroTela(u(v.nulo() ? std::string() : v.texto())).value_or(Decimal(0));
        if (!IncluiPares("PG_CRED_NF", {{"CD_EMP", EmpSql()},
                                        {"CD_FILIAL", Sql(t.filial)},
                                        {"NR_DP", Sql(t.numero)},
                                        {"ANO", Sql(t.ano)},
                                        {"NR_NF", Sql(numeroTexto(u(nf.texto())))},
                                        {"DT_EMI_NF", FormataDataSql(*data)},
                                        {"VLR_NF", NumeroSql(valor)},
                                        {"PARC", "1"}}))
            return false;
    }
    return true;
}

// Closes the panel without saving. Unsaved changes are dropped in effect, because the next
// cmdCorrigir_Click loads the documents from the database again.
void PG_DESP_RAT::CmdFechar_Click()
{
    controle<QWidget>("PFNotaFiscal")->hide();
    controle<QWidget>("Frame1")->setEnabled(true);
    AtualizaBarraFerramentas(mEstado, false);
}

// ---- the issue-date change

void PG_DESP_RAT::MenuParcelas()
{
    QTableWidget* parcelas = controle<QTableWidget>("MSHFlexGridParcelas");
    bool ok = false;
    CelulaFlex(parcelas, parcelas->currentRow(), 0).trimmed().toInt(&ok);
    // The menu opens only on an instalment row: row 0 is the heading, and a row whose first cell
    // is not a number holds no instalment.
    if (parcelas->currentRow() < 1 || !ok) return;
    AlteraDataEmissao(MostraMenuPopup({{1, "Alterar a data de emissão da duplicata"}}));
}

// Changes the issue date of one instalment and moves every apportionment line of the title to the
// same date. The accounting lock is tested twice, before and within the transaction, because a
// lock or a line's month may change between the two.
void PG_DESP_RAT::AlteraDataEmissao(int comando)
{
    if (comando != 1) return;
    const auto titulo = tituloDoCabecalho();
    if (!titulo) return;
    const Versao v = VersaoPrograma();
    const std::string caption =
        "Ambrel contábil " + zeros(v.maior, 2) + "." + zeros(v.menor, 2) + "." + zeros(v.revisao, 4);
    const std::string resposta = UI().mostraEntrada(
        "Informe nova data de lancto do título (data contábil), ou digite 0(zero) para nenhum.", caption, "");
    const auto nova = DataHora::deTextoBr(u(resposta).trimmed().toStdString());
    // An answer that does not read as a date, such as an empty one, ends the command with nothing
    // changed and no message.
    if (!nova) return;
    QTableWidget* parcelas = controle<QTableWidget>("MSHFlexGridParcelas");
    // Column 4 of the instalment grid holds the instalment's own key, CD_PG_CRED, which the update
    // uses instead of the title's number.
    const long cdPgCred = numeroTexto(CelulaFlex(parcelas, parcelas->currentRow(), 4));
    // A movement inside an accounting lock is neither moved nor created: the instalment's date, the
    // new one and the month of every line the change moves. Checked here, where its box may open,
    // and again with the rows held.
    try {
        const auto datas = datasAlteracaoEmissao(*titulo, cdPgCred, *nova, false);
        if (!datas) {
            MostraInconsistencia(kTituloAlterado);
            return;
        }
        if (BloqueioContabilCobre(titulo->filial, *datas)) return;
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
        return;
    }
    // The instalment and the title's lines of that year move together, or not at all.
    const bool feito = ExecutaEmTransacao(
        [&] {
            const auto datas = datasAlteracaoEmissao(*titulo, cdPgCred, *nova, true);
            if (!datas) {
                MostraInconsistencia(kTituloAlterado);
                return false;
            }
            if (BloqueioContabilCobre(titulo->filial, *datas)) return false;
            const std::string data = FormataDataSql(*nova);
            // The second update runs only when the first succeeds, and a false result from either
            // makes the whole change fail. The instalment's condition can omit number and year
            // because datasAlteracaoEmissao has just found that key under this title, with the row
            // locked.
            return AtualizaPares("PG_CRED", {{"DT_EMIS", data}, {"CD_USU", Sql(gCodUsuario)}},
                                 "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(titulo->filial) +
                                     " AND CD_PG_CRED = " + Sql(cdPgCred)) &&
                   AtualizaPares(
                       "PG_DESP_RAT", {{"MES_ANO_REF", data}},
                       "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(titulo->filial) +
                           " AND CD_RAT_DESP IN (SELECT CD_RAT_DESP FROM PG_DESP_RAT_PG_CRED WHERE " +
                           condicaoTitulo("PG_DESP_RAT_PG_CRED", titulo->filial, titulo->numero,
                                          titulo->ano) +
                           ")");
        },
        kNome);
    if (!feito) return;
    // The lines grid may hold another title's lines, or none; it is adjusted only when its loaded
    // key is the title just changed. Without this the loaded lines would no longer match the
    // stored months, and the next save would take them as changed elsewhere.
    if (mRateioLido && mRateioFilial == titulo->filial && mRateioNumero == titulo->numero &&
        mRateioAno == titulo->ano)
        MostraMesMovido(*nova);
    CarregaParcelas();
}

// Gathers the dates to test against the accounting lock, without their time part. An instalment
// issued on 10/03 and moved to 05/04, with two lines stored at 01/03, gives 10/03, 05/04, 01/03
// and 01/03. Null dates are skipped and repeats are kept, since the list only feeds that test.
std::optional<std::vector<DataHora>>
PG_DESP_RAT::datasAlteracaoEmissao(const TituloMostrado& t, long cdPgCred, const DataHora& nova, bool reserva)
{
    const char* bloqueio = reserva ? " WITH (UPDLOCK, ROWLOCK)" : "";
    db::Recordset parcela = SelecionaFinanceiro(std::string("PG_CRED") + bloqueio, "PG_CRED.DT_EMIS",
                                                condicaoTitulo("PG_CRED", t.filial, t.numero, t.ano) +
                                                    " AND PG_CRED.CD_PG_CRED = " + Sql(cdPgCred));
    // An empty result means the instalment left this title after the grid was loaded; callers
    // treat it as a changed title, not as a title without dates.
    if (parcela.eof()) return std::nullopt;
    std::vector<DataHora> datas;
    if (!parcela["DT_EMIS"].nulo()) datas.push_back(parcela["DT_EMIS"].dataHora().soData());
    datas.push_back(nova.soData());
    // The lines the change moves: the title's, of its branch.
    db::Recordset meses = SelecionaFinanceiro(
        std::string("PG_DESP_RAT_PG_CRED") + bloqueio + " INNER JOIN PG_DESP_RAT" + bloqueio +
            " ON PG_DESP_RAT.CD_EMP = PG_DESP_RAT_PG_CRED.CD_EMP AND PG_DESP_RAT.CD_RAT_DESP = "
            "PG_DESP_RAT_PG_CRED.CD_RAT_DESP",
        "PG_DESP_RAT.MES_ANO_REF",
        condicaoTitulo("PG_DESP_RAT_PG_CRED", t.filial, t.numero, t.ano) +
            " AND PG_DESP_RAT.CD_FILIAL = " + Sql(t.filial));
    for (; !meses.eof(); meses.moveNext())
        if (!meses["MES_ANO_REF"].nulo()) datas.push_back(meses["MES_ANO_REF"].dataHora().soData());
    return datas;
}

// Looks for blanks in the masked text, which mark positions not typed. This tells that both dates
// are complete, not that they exist: 99/99/9999 passes here, and Pesquisar is where the dates are
// actually parsed.
bool PG_DESP_RAT::periodoInformado() const
{
    for (const char* nome : {"MSK_DTINI", "MSK_DTFIM"})
        if (controle<CaixaMascara>(nome)->Text().find(' ') != std::string::npos) return false;
    return true;
}

} // namespace ambrel
