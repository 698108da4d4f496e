// The settlement query and reversal screen (see pg_deb.h).
#include "payables/screens/pg_deb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/cabecalho_filial.h"
#include "data/caixas_adiadas.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/engines/consultas_financeiras.h"
#include "payables/engines/estorno_baixa.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/pg_telas_apoio.h"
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
// The one open instance of this screen. The QPointer turns null by itself when the widget is
// destroyed, but WA_DeleteOnClose destroys it only later, through the event loop, so closeEvent
// also nulls it to keep AbrePgDeb from handing out a screen that is already closing.
QPointer<PG_DEB> gPgDeb;

// Screen modes kept in mEstado and passed as plain numbers to AtualizaBarraFerramentas and
// TrataAtivacao, so they cannot be renumbered here alone. kFechado also serves while a reversal
// runs, and kCancelaBaixa marks a title that is settled in full or in part.
constexpr int kFechado = 0, kLimpo = 1, kCancelaBaixa = 3, kConsulta = 5;

// The settlement's four keys in a table that carries them.
std::string condicaoBaixa(const char* tabela, long filial, long cdPgCred, long cdDpLanc)
{
    // Each column carries the table name because the condition also goes into a join:
    // PG_DEB_BC_LANC and BC_LANC both have CD_EMP, and the bare name would be ambiguous there.
    const std::string t = tabela;
    return t + ".CD_EMP = " + EmpSql() + " AND " + t + ".CD_FILIAL = " + Sql(filial) + " AND " + t +
           ".CD_PG_CRED = " + Sql(cdPgCred) + " AND " + t + ".CD_DP_LANC = " + Sql(cdDpLanc);
}

// The settlement as the grid's query reads it (the net amount is the grid's; the stored amount is
// read as VL_PGTO_GRAVADO), compared again before the reversal.
const ColunaConferida kLinhaBaixa[] = {
    {"CD_DP_LANC", Conferencia::Inteiro},
    {"DT_PAG", Conferencia::Data},
    {"VL_PGTO", Conferencia::Valor, "VL_PGTO_GRAVADO"},
    {"VL_JUR", Conferencia::Valor},
    {"VL_DESC", Conferencia::Valor},
    {"VL_IMP", Conferencia::Valor},
    {"VLR_DEVOLUCAO", Conferencia::Valor},
    {"CD_USU", Conferencia::Inteiro},
    {"CD_CNT", Conferencia::Inteiro},
};

// Mostra_Dados reads its row by column name, whether it came from this list or from
// kColunasTitulo. A column it reads must therefore exist in both lists under the same name,
// CD_STATUS and VLR_SLD included.
const char* kColunasV_PG_DEB =
    "V_PG_DEB.CD_EMP, V_PG_DEB.CD_FILIAL, V_PG_DEB.NM_FANT_FIL, V_PG_DEB.NR_DP, V_PG_DEB.ANO, V_PG_DEB.PARC, "
    "V_PG_DEB.CD_FORN, V_PG_DEB.NM_FANT, V_PG_DEB.VLR_SLD, V_PG_DEB.DT_VENCTO, V_PG_DEB.NR_TIT, "
    "V_PG_DEB.VLR_DP, V_PG_DEB.VLR_BAIXA, V_PG_DEB.STS_DP, V_PG_DEB.DT_EMI_NF, V_PG_DEB.DT_EMIS, "
    "V_PG_DEB.VLR_JUROS, V_PG_DEB.VLR_DESC, V_PG_DEB.DS_HIST, V_PG_DEB.CD_PG_CRED, V_PG_DEB.NR_BOLETA, "
    "V_PG_DEB.VLR_IMP, V_PG_DEB.VLR_DEVOLUCAO, V_PG_DEB.VLR_DESP_OUTR, ISNULL(ORDEM_PGTO.CD_STATUS, 0) AS "
    "CD_STATUS";
// SITUACAO = 1 stands in the join and not in the WHERE clause, so a title without such a payment
// order still comes back. Its order status is then null, which the column list turns into 0.
const char* kTabelaV_PG_DEB =
    "V_PG_DEB LEFT JOIN PG_CRED_ORDEM_PGTO_STONE ORDEM_PGTO ON ORDEM_PGTO.CD_EMP = V_PG_DEB.CD_EMP AND "
    "ORDEM_PGTO.CD_FILIAL = V_PG_DEB.CD_FILIAL AND ORDEM_PGTO.CD_PG_CRED = V_PG_DEB.CD_PG_CRED AND "
    "ORDEM_PGTO.SITUACAO = 1";
// SLD_DP is renamed VLR_SLD here to match the name the view uses, since Mostra_Dados knows the
// balance only by that name.
const char* kColunasTitulo =
    "PG_CRED.NR_DP, PG_CRED.PARC, PG_CRED.CD_FORN, PG_CRED.VLR_DP, PG_CRED.DT_VENCTO, PG_CRED.SLD_DP AS "
    "VLR_SLD, PG_CRED.NR_TIT, PG_CRED.STS_DP, PG_CRED.DT_CAD, PG_CRED.NR_BOLETA, PG_CRED.CD_PG_CRED, "
    "PG_CRED.TP_DP, PG_CRED.VLR_DESC, PG_CRED.VLR_JUROS, PG_CRED.DT_EMIS, ISNULL(ORDEM.CD_STATUS, 0) AS "
    "CD_STATUS, PG_FORN.NM_FANT, PG_CRED.ANO";
// The supplier is an inner join, so a title whose supplier row is missing counts as not found. The
// payment order stays a left join, because a title may have none.
const char* kTabelaTitulo =
    "PG_CRED INNER JOIN PG_FORN ON PG_FORN.CD_EMP = PG_CRED.CD_EMP AND PG_FORN.CD_FORN = PG_CRED.CD_FORN "
    "LEFT JOIN PG_CRED_ORDEM_PGTO_STONE ORDEM ON ORDEM.CD_EMP = PG_CRED.CD_EMP AND ORDEM.CD_FILIAL = "
    "PG_CRED.CD_FILIAL AND ORDEM.CD_PG_CRED = PG_CRED.CD_PG_CRED AND ORDEM.SITUACAO = 1";

// The bank-reconciliation lock's refusal, worded as the accounting lock's, with the locked date.
std::string recusaConciliacao(const DataHora& data)
{
    return "Esta data está bloqueada pela conciliação bancária\r\nData.: " + data.textoBr() +
           "\r\nNão é possível gerar/alterar movimentos para esta data";
}

} // namespace

// First half of the refusals, run by Excluir before any transaction starts. The first one that
// applies is returned, and no value means go on. Without a payment date the accounting lock is not
// tested. Refusal 3 carries an empty message, for which Excluir opens no box of its own.
std::optional<RecusaBaixa> VerificaAcessoBaixa(long filial, long cdDpLanc,
                                               const std::optional<DataHora>& dataPagamento)
{
    if (!ValidaAcessoUsuario(gCodUsuario, 5, PG_DEB::kNome)) return RecusaBaixa{1, "Usuário não autorizado!"};
    if (cdDpLanc == 0) return RecusaBaixa{2, "Duplicata não possui baixa!"};
    if (dataPagamento && ExisteBloqueioContabil(*dataPagamento, filial, "", 0, false))
        return RecusaBaixa{3, ""};
    return std::nullopt;
}

// Second half of the refusals, run by Excluir inside its transaction once reservaBaixaCarregada
// holds the title. The first link found wins, so the order decides which message the user reads. A
// trailing true makes Excluir show the text as information; refusal 9 leaves it out and appears as
// a warning.
std::optional<RecusaBaixa> VerificaVinculosBaixa(long filial, long cdPgCred, long cdDpLanc)
{
    // A settlement without a document is no company cheque, also when the company has no such kind.
    const long cheque = BuscaCodigoDocumento(6, false);
    if (cheque > 0 && BuscaDocumentoBaixa(filial, cdPgCred, cdDpLanc) == cheque)
        return RecusaBaixa{4,
                           "Cancelamento desta baixa so poderá ser efetuada pelo, \r\nLançamento de baixas "
                           "cheques empresa.",
                           true};
    // This link is looked up by title alone, so a lot number above zero refuses the reversal of
    // whichever settlement is the last. The number is shown with six digits: lot 123 reads 000123.
    if (const long long lote = BuscaLoteCnab(static_cast<int>(filial), cdPgCred); lote > 0)
        return RecusaBaixa{5,
                           "Exclusão de baixa não permitida!\r\nDuplicata com vínculo DOC/TED Lote nº..: " +
                               zeros(lote, 6),
                           true};
    // Unlike the DOC/TED lot, the payment batch is matched by settlement number too. Another
    // settlement of the same title that came from a batch does not block this one.
    db::Recordset rs = SelecionaFinanceiro("PG_DEB_LOTE_PG_DEB", "CD_PG_DEB_LOTE",
                                           condicaoBaixa("PG_DEB_LOTE_PG_DEB", filial, cdPgCred, cdDpLanc));
    if (!rs.eof())
        return RecusaBaixa{6,
                           "Cancelamento desta baixa so poderá ser efetuada pelo\r\nlançamento de lote de "
                           "pagamento.\r\nBaixa efetuada pelo lote nº..: " +
                               zeros(rs["CD_PG_DEB_LOTE"].inteiroOu(0), 6),
                           true};
    rs = SelecionaFinanceiro("CG_FND_VERBA_EST_NF_ENT_PG_DEB", "CD_FND_VERBA",
                             condicaoBaixa("CG_FND_VERBA_EST_NF_ENT_PG_DEB", filial, cdPgCred, cdDpLanc));
    if (!rs.eof())
        return RecusaBaixa{7,
                           "Cancelamento desta baixa so poderá ser efetuada pelo \r\nlançamento de baixa de "
                           "contrato de verba nr.: " +
                               zeros(rs["CD_FND_VERBA"].inteiroOu(0), 6),
                           true};
    // An order finished without its settlement settled nothing: the settlement typed for it is reversed
    // as any other.
    if (ExisteBaixaOrdemPagamento(filial, cdPgCred))
        return RecusaBaixa{8,
                           "Exclusão de baixa não permitida!\r\nBaixa efetivada através da Conta Digital, "
                           "não será possível exclui-la",
                           true};
    // The reversal deletes the settlement's bank posting, which the reconciliation lock holds: said
    // here as a warning naming the date, instead of the engine's error after the deletes began.
    rs =
        SelecionaFinanceiro("PG_DEB_BC_LANC INNER JOIN BC_LANC ON BC_LANC.CD_EMP = PG_DEB_BC_LANC.CD_EMP AND "
                            "BC_LANC.CD_BC_LANC = PG_DEB_BC_LANC.CD_BC_LANC",
                            "BC_LANC.DT_LANCTO", condicaoBaixa("PG_DEB_BC_LANC", filial, cdPgCred, cdDpLanc),
                            "BC_LANC.DT_LANCTO");
    // One settlement may have several bank postings, and a single locked one is enough to refuse.
    // The rows come in date order, so the date named is the earliest locked one; postings without
    // a date are passed over.
    for (; !rs.eof(); rs.moveNext())
        if (!rs["DT_LANCTO"].nulo()) {
            // The time of day is dropped, so the lock is asked about the calendar day and the
            // message names that same day.
            const DataHora data = rs["DT_LANCTO"].dataHora().soData();
            if (ExisteBloqueioConciliacao(data.textoBr())) return RecusaBaixa{9, recusaConciliacao(data)};
        }
    return std::nullopt;
}

// Only builds the widgets. The first clearing and the access check are in Form_Load, which the
// creator must call afterwards, as AbrePgDeb does.
PG_DEB::PG_DEB(QWidget* parent) : QWidget(parent)
{
    PreparaTelaFilha(this, kNome, "Contas a pagar - Consulta\\Exclusão de baixa de duplicatas ");
    montaTela();
    PoeEmRolagem(this);
}

PG_DEB::~PG_DEB()
{
    EsqueceTela(this);
}

// Builds the controls and gives them their object names. Those names are the link to the rest of
// the class: controle looks widgets up by them and eventFilter picks its handler by them, so
// renaming one here means renaming it there.
void PG_DEB::montaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* chaves = new QGridLayout;
    raiz->addLayout(chaves);
    int col = 0;
    // The three helpers share col: each puts its control in row 1 of the current column and moves
    // one column on, with the caption, if there is one, in row 0 above it. A maximum of 0 leaves
    // the field without a length limit of its own.
    auto campo = [&](QGridLayout* l, QWidget* dono, const char* nome, const char* caption, int max,
                     const char* dica = nullptr) {
        l->addWidget(new QLabel(u(caption), dono), 0, col);
        auto* e = new QLineEdit(dono);
        e->setObjectName(nome);
        if (max) e->setMaxLength(max);
        if (dica) e->setToolTip(u(dica));
        l->addWidget(e, 1, col++);
        return e;
    };
    auto rotulo = [&](QGridLayout* l, QWidget* dono, const char* nome, const char* caption) {
        l->addWidget(new QLabel(u(caption), dono), 0, col);
        auto* e = new QLabel(dono);
        e->setObjectName(nome);
        l->addWidget(e, 1, col++);
        return e;
    };
    auto botao = [&](QGridLayout* l, QWidget* dono, const char* nome, const char* dica) {
        auto* b = new QPushButton("...", dono);
        b->setObjectName(nome);
        if (dica) b->setToolTip(u(dica));
        l->addWidget(b, 1, col++);
        return b;
    };
    campo(chaves, this, "TXT_FILIAL", "Código", 11, "Codigo filial");
    botao(chaves, this, "CMD_FILIAL", "Pesquisar filial");
    rotulo(chaves, this, "LBL_FILIAL", "Filial");
    campo(chaves, this, "TXT_ANO", "Ano", 11, "Ano de referência movimentação");
    campo(chaves, this, "TxtDUP", "Controle interno", 11, "Informe o valor deste lançamento");
    campo(chaves, this, "TxtParc", "Parcela", 11, "Informe o valor deste lançamento");

    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    raiz->addWidget(frame);
    auto* lf = new QGridLayout(frame);
    // Frame1 has its own grid, so the shared column counter starts again; otherwise its first
    // field would land to the right of several empty columns.
    col = 0;
    campo(lf, frame, "TxtCd_Forn", "Código", 0);
    botao(lf, frame, "CMD_PESQ_FORN", nullptr);
    campo(lf, frame, "TxtNm_Forn", "Nome/Razão Social", 0)->setReadOnly(true);
    campo(lf, frame, "Txt_Titulo", "Título", 20, "Informe o identificador do Titulo")->setMinimumWidth(160);
    rotulo(lf, frame, "Lbl_Vl_DP", "Vlr. Duplicata");
    rotulo(lf, frame, "Lbl_Saldo", "Vlr. Saldo");
    rotulo(lf, frame, "LBL_Dt_Emis", "Data Emissão");
    rotulo(lf, frame, "LBL_Dt_Venc", "Data Vencto.");
    rotulo(lf, frame, "LBL_Nr_Banco", "Nosso Número");

    auto* hist = new QLabel(this);
    hist->setObjectName("LBL_HIST");
    raiz->addWidget(hist);
    auto* titulo = new QLabel(u("Relação de Baixas Efetuadas"), this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("color: white; background: blue");
    raiz->addWidget(titulo);
    auto* grade = new QTableWidget(2, 4, this);
    grade->setObjectName("MSHFlexGridRelacaoMovimento");
    grade->setToolTip(u("Para efetuar cancelamento duplo click na baixa desejada e \"F5\""));
    grade->horizontalHeader()->hide();
    grade->verticalHeader()->hide();
    FormataFlexGrid(grade, u("<Lancto|^Data|>Valor  Pgto|<Usuário"));
    grade->setColumnWidth(0, 22 * 7);
    grade->setColumnWidth(1, 22 * 7);
    grade->setColumnWidth(2, 48 * 7);
    grade->setColumnWidth(3, 160 * 7);
    raiz->addWidget(grade);

    // Setting the text from code raises no focus event, so the handler calls TXT_FILIAL_LostFocus
    // itself to check the chosen branch and fill in its name. The search result is a global shared
    // between searches and is blanked once it has been used.
    connect(findChild<QPushButton*>("CMD_FILIAL"), &QPushButton::clicked, this, [this] {
        PesquisaFilial(0);
        if (PesquisaRetornou()) {
            controle<QLineEdit>("TXT_FILIAL")->setText(u(gRetornoPesquisa.textoOu("")));
            TXT_FILIAL_LostFocus();
            gRetornoPesquisa = db::Valor(std::string());
        }
        SetaFoco(controle<QWidget>("TXT_FILIAL"));
    });
    // The supplier name is cleared before the search opens, so a cancelled search leaves it blank
    // and returns the focus to the code. A choice is validated through TxtCd_Forn_LostFocus and
    // moves on to the title field.
    connect(findChild<QPushButton*>("CMD_PESQ_FORN"), &QPushButton::clicked, this, [this] {
        controle<QLineEdit>("TxtNm_Forn")->clear();
        PesquisaFornecedor(0, 0, "");
        if (PesquisaRetornou()) {
            controle<QLineEdit>("TxtCd_Forn")->setText(u(gRetornoPesquisa.textoOu("")));
            TxtCd_Forn_LostFocus();
            gRetornoPesquisa = db::Valor(std::string());
            SetaFoco(controle<QWidget>("Txt_Titulo"));
        } else {
            SetaFoco(controle<QWidget>("TxtCd_Forn"));
        }
    });
    // This must stay after the last control is created: findChildren returns only the widgets that
    // exist now, those inside Frame1 included, and a control added later would have no focus or
    // key handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Clears the screen before checking access, so a refused user's screen is complete when it closes.
// Fechar may schedule the widget's deletion, so nothing here should touch the screen after it.
void PG_DEB::Form_Load()
{
    RegistraTela(this, kNome);
    Limpar();
    if (!ValidaAcessoUsuario(gCodUsuario, 1, kNome)) {
        MostraAdvertencia("Usuário não autorizado!");
        Fechar();
    }
}

void PG_DEB::defineModo(int modo)
{
    mEstado = modo;
    AtualizaBarraFerramentas(mEstado, false);
}

// The branch as typed, which may differ from the title on show. Lookups use this one; the reversal
// uses mFilialTitulo, the branch the title was read with.
long PG_DEB::filialCampo() const
{
    return numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text());
}

void PG_DEB::mostraStatus(const QString& texto, const char* cor)
{
    QLabel* l = controle<QLabel>("LBL_HIST");
    l->setText(texto);
    l->setStyleSheet(QString("color: %1; font-weight: bold").arg(cor));
}

void PG_DEB::Limpar()
{
    limpa(false);
}

// Forgets the title and resets the fields. With manterFilial the branch field and its name stay
// and the branch is not checked again, which lets the caller drop a title without losing the
// branch just typed.
void PG_DEB::limpa(bool manterFilial)
{
    // The title goes first: nothing acts on it even when a read below fails.
    Cd_dp = 0;
    mFilialTitulo = 0;
    mBaixaCarregada.clear();
    QLabel* hist = controle<QLabel>("LBL_HIST");
    hist->setStyleSheet("color: black; font-weight: normal");
    controle<QLineEdit>("TxtDUP")->setText("0000");
    controle<QLineEdit>("TxtParc")->setText("00");
    controle<QLineEdit>("TxtCd_Forn")->setText("0000");
    controle<QLineEdit>("Txt_Titulo")->clear();
    controle<QLineEdit>("TXT_ANO")->setText(u(zeros(HojeServidor().ano, 4)));
    if (!manterFilial) controle<QLineEdit>("TXT_FILIAL")->setText(QString::number(gCodFilial));
    controle<QLineEdit>("TxtNm_Forn")->clear();
    int linhas = 0;
    LimpaGrid(controle<QTableWidget>("MSHFlexGridRelacaoMovimento"), linhas);
    controle<QLabel>("LBL_Nr_Banco")->clear();
    if (!manterFilial) controle<QLabel>("LBL_FILIAL")->clear();
    hist->clear();
    controle<QLabel>("Lbl_Vl_DP")->setText("0,00");
    controle<QLabel>("Lbl_Saldo")->setText("0,00");
    controle<QLabel>("LBL_Dt_Emis")->setText("  /  /    ");
    controle<QLabel>("LBL_Dt_Venc")->setText("  /  /    ");
    // This calls back into the handler that itself calls limpa. It does not loop because
    // mFilialTitulo was set to 0 above, and the handler clears a title only when that value is not
    // zero.
    if (!manterFilial) TXT_FILIAL_LostFocus();
    defineModo(kLimpo);
    // The supplier and title fields start out disabled; Acao_momento enables them when the user
    // wants to look a title up that way.
    Desabilita_frm();
}

void PG_DEB::TXT_FILIAL_LostFocus()
{
    // The check runs first because it may replace a refused branch with the default one, and the
    // comparison below must see the final value. With a title of branch 3 on show, typing an
    // allowed 5 clears the title and leaves 005 in the field.
    confirmaFilial();
    // The title on show belongs to the branch it was read with, which the header shows: a branch typed
    // over it no longer names it, and the title goes (the typed branch stays for the next lookup).
    if (mFilialTitulo != 0 && filialCampo() != mFilialTitulo) {
        try {
            limpa(true);
        } catch (const ErroSistema&) {
            // Leaving the branch never shows an error; the title was forgotten first.
        }
    }
}

// Normalises the typed branch, shows its name and tests the user's access to it. A refused branch
// is replaced by gCodFilial and the loop runs once more for that one. A blank or zero branch ends
// the check with the name label left as it was.
void PG_DEB::confirmaFilial()
{
    try {
        // The default branch refused as well ends the check: it is tried once.
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            QLineEdit* campo = controle<QLineEdit>("TXT_FILIAL");
            if (campo->text().trimmed().isEmpty()) campo->setText("0");
            long filial = numeroTexto(campo->text());
            if (filial == 0) return;
            campo->setText(u(zeros(filial, 3)));
            controle<QLabel>("LBL_FILIAL")->setText(u(MontaCabecalhoFilial(1, filial, "")));
            if (!ValidaFilialUsuario(gCodUsuario, static_cast<int32_t>(filial))) {
                if (tentativa == 1) return;
                campo->setText(QString::number(gCodFilial));
                continue;
            }
            // The economic group is remembered between calls, so the step below runs only when the
            // new branch belongs to another group than the last one confirmed.
            const long grupo = BuscaGrupoEconomicoFilial(filial);
            if (grupo != mGrupoEconomico) {
                MostraAmpulheta();
                UI().processaEventos();
                Desabilita_frm();
                mGrupoEconomico = grupo;
                MostraCursorNormal();
            }
            return;
        }
    } catch (const ErroSistema&) {
        // Leaving the branch never shows an error.
    }
}

// Only suppliers with STS_FORN = 0 are accepted. An unknown code is cleared and the search opens
// through a simulated click, whose handler calls this method again with the code chosen there.
// Code zero means no supplier and reads nothing.
void PG_DEB::TxtCd_Forn_LostFocus()
{
    QLineEdit* campo = controle<QLineEdit>("TxtCd_Forn");
    if (campo->text().trimmed().isEmpty()) campo->setText("0000");
    const long fornecedor = numeroTexto(campo->text());
    if (fornecedor == 0) return;
    try {
        db::Recordset rs = SelecionaFinanceiro("PG_FORN", "NM_FANT",
                                               "CD_EMP = " + EmpSql() + " AND CD_FORN = " + Sql(fornecedor) +
                                                   " AND STS_FORN = 0");
        if (!rs.eof()) {
            campo->setText(u(zeros(fornecedor, 3)));
            controle<QLineEdit>("TxtNm_Forn")->setText(u(Apara(rs["NM_FANT"].textoOu(""))));
            return;
        }
        MostraInconsistencia("Fornecedor não encontrado!!");
        campo->clear();
        controle<QLineEdit>("TxtNm_Forn")->clear();
        controle<QPushButton>("CMD_PESQ_FORN")->click();
    } catch (const ProgramaEncerrado&) {
        // Caught ahead of ErroSistema so that the end of the program passes on to the caller
        // instead of being shown as a screen error. The other handlers that report errors keep the
        // same order.
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
}

void PG_DEB::Txt_Titulo_GotFocus()
{
    // Remembers the text at entry so that leaving the field unchanged does not repeat the lookup,
    // which would reload the screen each time the user passes through it.
    mTituloAoEntrar = Apara(controle<QLineEdit>("Txt_Titulo")->text().toStdString());
    SelecionaTexto(controle<QWidget>("Txt_Titulo"));
}

void PG_DEB::Txt_Titulo_LostFocus()
{
    QLineEdit* campo = controle<QLineEdit>("Txt_Titulo");
    const std::string titulo = Apara(campo->text().toStdString());
    if (titulo.empty() || titulo == mTituloAoEntrar) return;
    campo->setText(campo->text().toUpper());
    // The title number is searched within one branch and one supplier, so the supplier code has to
    // be filled in first. There is no filter on STS_DP here, so a cancelled title can be found
    // this way.
    const std::string condicao =
        "PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " + Sql(filialCampo()) +
        " AND PG_CRED.CD_FORN = " + Sql(numeroTexto(controle<QLineEdit>("TxtCd_Forn")->text())) +
        " AND PG_CRED.NR_TIT = " + TextoSql(campo->text().toStdString());
    try {
        // The branch is noted before the read because Mostra_Dados takes it from mFilialLida and
        // not from the row. The clearing in between sets mFilialTitulo to 0 but leaves this copy
        // alone.
        mFilialLida = filialCampo();
        gRecordset = SelecionaFinanceiro(kTabelaTitulo, kColunasTitulo, condicao);
        if (!gRecordset.eof()) {
            limpa(true);
            Mostra_Dados();
        } else {
            MostraAdvertencia("Duplicata ou Parcela não encontrada!");
            Limpar();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
    // Taken after the lookup, because the field may have changed meanwhile: it holds the stored
    // title when one was found and is empty after Limpar.
    mTituloAoEntrar = Apara(campo->text().toStdString());
}

void PG_DEB::TxtDUP_LostFocus()
{
    QLineEdit* dup = controle<QLineEdit>("TxtDUP");
    dup->setText(u(zeros(numeroTexto(dup->text()), 7)));
    if (numeroTexto(controle<QLineEdit>("TxtParc")->text()) == 0) return;
    // The first two of the seven digits are the year within the server's century. With a server
    // year of 2025, control number 2400123 gives 20 and 24, so the year becomes 2024; 1234 is
    // padded to 0001234 and gives 2000.
    const std::string ano = zeros(HojeServidor().ano, 4).substr(0, 2) + dup->text().left(2).toStdString();
    controle<QLineEdit>("TXT_ANO")->setText(u(ano));
    BuscaDadosDuplicata(0);
}

void PG_DEB::TxtParc_LostFocus()
{
    // Uses the year as it stands in TXT_ANO, so a year typed by hand counts here, whereas leaving
    // TxtDUP with an instalment filled in derives it again.
    BuscaDadosDuplicata(0);
}

// Loads a title by its key when cdPgDeb is positive, otherwise by control number, instalment and
// year. Both ways stay within the branch in the field and leave out titles with STS_DP 3.
// Instalment zero without a key means the entry is unfinished, so nothing is read and no message
// appears.
void PG_DEB::BuscaDadosDuplicata(long cdPgDeb)
{
    if (cdPgDeb <= 0 && numeroTexto(controle<QLineEdit>("TxtParc")->text()) == 0) return;
    std::string condicao = "V_PG_DEB.CD_EMP = " + EmpSql() +
                           " AND V_PG_DEB.CD_FILIAL = " + Sql(filialCampo()) + " AND V_PG_DEB.STS_DP <> 3";
    if (cdPgDeb > 0)
        condicao += " AND V_PG_DEB.CD_PG_CRED = " + Sql(cdPgDeb);
    else
        condicao += " AND V_PG_DEB.NR_DP = " + Sql(numeroTexto(controle<QLineEdit>("TxtDUP")->text())) +
                    " AND V_PG_DEB.PARC = " + Sql(numeroTexto(controle<QLineEdit>("TxtParc")->text())) +
                    " AND V_PG_DEB.ANO = " + Sql(numeroTexto(controle<QLineEdit>("TXT_ANO")->text()));
    try {
        mFilialLida = filialCampo();
        gRecordset = SelecionaFinanceiro(kTabelaV_PG_DEB, kColunasV_PG_DEB, condicao);
        if (!gRecordset.eof()) {
            Mostra_Dados();
        } else {
            MostraAdvertencia("Duplicata ou parcela não encontrada!");
            Limpar();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        // A failed lookup changes nothing on the screen.
        TrataErroTela(e, kNome);
    }
}

// Expects gRecordset on a title row and mFilialLida set to the branch it was read with; both
// lookups do this just before the call. It fills the fields, reads the settlements into the grid,
// keeps the last one for the reversal and sets the mode.
void PG_DEB::Mostra_Dados()
{
    db::Recordset& r = gRecordset;
    controle<QLabel>("LBL_HIST")->setStyleSheet("color: black; font-weight: normal");
    Desabilita_frm();
    mEstado = kConsulta;
    Cd_dp = static_cast<long>(r["CD_PG_CRED"].inteiro());
    mFilialTitulo = mFilialLida;
    // The header shows the branch and year of the title, whatever they held before the lookup (a
    // title picked in the search, or found by its key, is of its own branch and year).
    controle<QLineEdit>("TXT_FILIAL")->setText(u(zeros(mFilialTitulo, 3)));
    controle<QLabel>("LBL_FILIAL")
        ->setText(u(MontaCabecalhoFilial(1, static_cast<int32_t>(mFilialTitulo), "")));
    if (!r["ANO"].nulo()) controle<QLineEdit>("TXT_ANO")->setText(u(zeros(r["ANO"].inteiro(), 4)));
    controle<QLineEdit>("TxtDUP")->setText(u(zeros(r["NR_DP"].inteiroOu(0), 4)));
    controle<QLineEdit>("TxtParc")->setText(u(zeros(r["PARC"].inteiroOu(0), 2)));
    const std::string boleta = Apara(r["NR_BOLETA"].textoOu(""));
    controle<QLabel>("LBL_Nr_Banco")->setText(u(boleta.empty() ? "Não Informado" : boleta));
    controle<QLineEdit>("TxtCd_Forn")->setText(u(zeros(r["CD_FORN"].inteiroOu(0), 4)));
    controle<QLineEdit>("TxtNm_Forn")->setText(u(Apara(r["NM_FANT"].textoOu(""))));
    controle<QLineEdit>("Txt_Titulo")->setText(u(r["NR_TIT"].textoOu("")));
    // The field was filled from code, so the remembered text follows it; leaving the field later
    // is then not taken for a newly typed title.
    mTituloAoEntrar = Apara(r["NR_TIT"].textoOu(""));
    controle<QLabel>("Lbl_Vl_DP")->setText(u(padrao(r["VLR_DP"].decimalOu(0))));
    const Decimal saldo = r["VLR_SLD"].decimalOu(0);
    controle<QLabel>("Lbl_Saldo")->setText(u(padrao(saldo)));
    controle<QLabel>("LBL_Dt_Venc")->setText(u(DataBr(r["DT_VENCTO"], "  /  /    ")));
    controle<QLabel>("LBL_Dt_Emis")->setText(u(DataBr(r["DT_EMIS"], "  /  /    ")));
    const int sts = static_cast<int>(r["STS_DP"].inteiroOu(0));
    const int statusOrdem = static_cast<int>(r["CD_STATUS"].inteiroOu(0));

    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridRelacaoMovimento");
    int linhas = 0;
    LimpaGrid(grade, linhas);
    // The VL_PGTO shown is net: 100 paid plus 10 interest, less 5 discount and 2 tax, gives 103.
    // ISNULL keeps one empty part from making the whole sum null. The stored amount needs its own
    // alias because the net one takes its name. The order by CD_DP_LANC puts the newest number
    // last, which the reversal relies on.
    db::Recordset baixas = SelecionaFinanceiro(
        "PG_DEB",
        "CD_DP_LANC, DT_PAG, (ISNULL(VL_PGTO, 0) + ISNULL(VL_JUR, 0)) - (ISNULL(VL_DESC, 0) + ISNULL(VL_IMP, "
        "0) + "
        "ISNULL(VLR_DEVOLUCAO, 0)) AS VL_PGTO, CD_USU, VL_PGTO AS VL_PGTO_GRAVADO, VL_JUR, VL_DESC, VL_IMP, "
        "VLR_DEVOLUCAO, CD_CNT",
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(mFilialTitulo) + " AND CD_PG_CRED = " + Sql(Cd_dp),
        "CD_DP_LANC");
    mBaixaCarregada.clear();
    if (!baixas.eof()) {
        for (; !baixas.eof(); baixas.moveNext()) {
            // The last row read is the settlement a reversal would take back.
            mBaixaCarregada = GuardaLinhaConferida(baixas, kLinhaBaixa);
            AcrescentaLinhaFlex(
                grade, {u(zeros(baixas["CD_DP_LANC"].inteiroOu(0), 2)),
                        u(DataBr(baixas["DT_PAG"], "  /  /    ")), u(padrao(baixas["VL_PGTO"].decimalOu(0))),
                        u(BuscaNomeUsuario(static_cast<int32_t>(baixas["CD_USU"].inteiroOu(0))))});
        }
        RemovePrimeiraLinhaVazia(grade);
        ColoreLinhasGrid(grade, 0, 1, false);
    }
    // Rounding to cents first lets a remainder such as 0.004 count as a settled title. Status 2 is
    // added because a partly settled title still has a balance but does have a settlement to
    // reverse. Otherwise the mode stays kConsulta.
    if (saldo.arredondado(2).zero() || sts == 2) mEstado = kCancelaBaixa;
    // LBL_HIST holds a single text and each mostraStatus call replaces the one before. The order
    // below is therefore a priority: a blocked title hides the unrecorded bank payment, and that
    // hides the plain status.
    switch (sts) {
    case 0:
        mostraStatus(u("Duplicata não liquidada."), "blue");
        break;
    case 1:
        mostraStatus(u("Duplicata liquidada totalmente."), "blue");
        break;
    case 2:
        mostraStatus(u("Duplicata liquidada parcialmente."), "blue");
        break;
    // Reached only from the lookup in Txt_Titulo_LostFocus, since BuscaDadosDuplicata filters
    // status 3 out of its query.
    case 3:
        mostraStatus(u("Duplicata Cancelada"), "red");
        break;
    case 5:
        mostraStatus(u("Duplicata aguardando retorno do banco"), "red");
        break;
    case 8:
        // A finish the payables could not settle wrote no settlement: never said as one.
        if (statusOrdem == 8 && !OrdemAtivaFinalizadaSemBaixa(mFilialTitulo, Cd_dp))
            mostraStatus(u("Baixa efetivada através do Stone Banking"), "blue");
        break;
    default:
        break;
    }
    // A bank payment that no settlement records yet, read as the title screen reads it: said whatever
    // the title's status, as long as the title screen says it.
    if (PagamentoDoBancoSemBaixa(mFilialTitulo, Cd_dp))
        mostraStatus(u("Ordem de Pagamento paga pelo banco sem baixa na duplicata"), "red");
    if (ExisteBloqueioDuplicata(mFilialTitulo, Cd_dp)) mostraStatus(u("Duplicata bloqueada"), "red");
    AtualizaBarraFerramentas(mEstado, false);
}

// From the clean mode this opens the supplier and title fields for a lookup. From the other modes
// it only returns the mode and toolbar to clean; the fields keep their contents.
void PG_DEB::Acao_momento()
{
    if (mEstado == kLimpo) {
        mEstado = kConsulta;
        Libera_Frm();
    } else {
        mEstado = kLimpo;
    }
    AtualizaBarraFerramentas(mEstado, false);
}

void PG_DEB::Libera_Frm()
{
    controle<QWidget>("Frame1")->setEnabled(true);
}

void PG_DEB::Desabilita_frm()
{
    controle<QWidget>("Frame1")->setEnabled(false);
}

void PG_DEB::Fechar()
{
    close();
}

void PG_DEB::Pesquisar()
{
    int16_t layout = 0;
    PesquisaContasPagar(layout, 0);
    if (gRetornoPesquisa.nulo() || gRetornoPesquisa.textoOu("").empty()) {
        Limpar();
        return;
    }
    // The search returns the key in one global and the branch in the other. The branch must be in
    // the field before the lookup, because BuscaDadosDuplicata builds its condition from that
    // field and the key would otherwise be sought in the wrong branch.
    controle<QLineEdit>("TXT_FILIAL")->setText(u(gRetornoPesquisa2.textoOu("")));
    Cd_dp = static_cast<long>(gRetornoPesquisa.decimalOu(0).paraInteiro());
    BuscaDadosDuplicata(Cd_dp);
}

// Reverses the last settlement of the title on show. Access and the accounting lock are checked
// first; then one transaction locks the title, compares the settlement, checks its links and
// deletes it. Boxes about the outcome wait until the transaction is over, so no lock is held while
// the user reads.
void PG_DEB::Excluir()
{
    if (MostraPergunta("Confirma exclusão deste registro?") != vbYes) return;
    // No second reversal while this one runs: the toolbar offers nothing until it ends, and no window
    // messages run between the checks and the commit.
    const int modo = mEstado;
    AtualizaBarraFerramentas(kFechado, false);
    MostraAmpulheta();
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridRelacaoMovimento");
    // The grid is filled in order of settlement number, so its last row is the newest one, the
    // same row whose values mBaixaCarregada holds. A row selected by the user plays no part.
    const int ultima = grade->rowCount() - 1;
    const long lanc = numeroTexto(CelulaFlex(grade, ultima, 0));
    const std::optional<DataHora> pagamento = DataHora::deTextoBr(CelulaFlex(grade, ultima, 1).toStdString());
    std::optional<RecusaBaixa> recusa;
    // These flags choose the closing message: alterado means the settlement no longer matches what
    // was shown, feito that ExcluiBaixa succeeded, and falhou that an error was already reported
    // and needs no second box.
    bool alterado = false, feito = false, falhou = false;
    try {
        recusa = VerificaAcessoBaixa(mFilialTitulo, lanc, pagamento);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
        // An empty refusal keeps the transaction below from starting. Its message is blank, so the
        // error just reported is not followed by another box.
        recusa = RecusaBaixa{};
    }
    if (!recusa) {
        // The reversal acts only on the settlement the grid showed, still the title's last: the title
        // is held, the settlement compared, and the other refusals checked, all inside the
        // transaction. Whatever would show a box waits until the transaction has ended.
        CaixasAdiadas adiadas;
        // Tells the error handler whether a transaction had begun, since iniciaTransacao can
        // itself be the call that fails.
        bool iniciada = false;
        try {
            gConexao.iniciaTransacao();
            iniciada = true;
            // The order matters: the title is locked before the links are read, and the links are
            // checked before anything is deleted. A mismatch or a refusal leaves feito false, and
            // the rollback below then releases the lock.
            if (!reservaBaixaCarregada(lanc))
                alterado = true;
            else if (!(recusa = VerificaVinculosBaixa(mFilialTitulo, Cd_dp, lanc)))
                feito = ExcluiBaixa(mFilialTitulo, Cd_dp, lanc, 0, 1, 1, 0);
            if (feito)
                gConexao.confirma();
            else
                gConexao.desfaz();
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroSistema& e) {
            TrataErroTela(e, kNome, iniciada);
            falhou = true;
            // The error replaces earlier results. A failure in the commit arrives with feito
            // already true, and without this reset the screen would clear as if the reversal had
            // been stored.
            recusa.reset();
            feito = false;
        }
        adiadas.solta();
    }
    MostraCursorNormal();
    if (feito) {
        Limpar();
        return;
    }
    if (alterado) {
        MostraInconsistencia(kTituloAlterado);
        MostraTransacaoNaoEfetuada();
    } else if (recusa) {
        // A refusal with an empty message shows nothing here; that covers the accounting lock and
        // an error already reported.
        if (recusa->informacao)
            MostraInformacao(recusa->mensagem);
        else if (!recusa->mensagem.empty())
            MostraAdvertencia(recusa->mensagem);
    } else if (!falhou) {
        MostraTransacaoNaoEfetuada();
    }
    // The title is still on show after an unsuccessful reversal, so the toolbar gets back the mode
    // saved at the start. The successful path needs no such step because Limpar sets its own mode.
    AtualizaBarraFerramentas(modo, false);
}

// Must run inside the caller's transaction, because the lock it takes lasts only as long as that
// does. True means the title exists, the settlement still has the values shown, and no later one
// was added. False changes no data, and the caller rolls back.
bool PG_DEB::reservaBaixaCarregada(long lanc)
{
    if (Cd_dp == 0 || mBaixaCarregada.empty()) return false;
    // Left without a table name because it serves two single-table queries: the title's, where a
    // PG_CRED prefix is put on its first column, and the search for later settlements in PG_DEB.
    const std::string titulo = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(mFilialTitulo) +
                               " AND CD_PG_CRED = " + Sql(Cd_dp);
    // The title's row with an update lock: on the server no other workstation settles or reverses it
    // until this transaction ends.
    db::Recordset rs = SelecionaFinanceiro("PG_CRED WITH (UPDLOCK, ROWLOCK)", "PG_CRED.CD_PG_CRED",
                                           "PG_CRED." + titulo);
    if (rs.eof()) return false;
    // The settlement shown, with every value it was shown with: a settlement reversed elsewhere and
    // made again under the same number is another payment, never deleted unseen.
    rs = SelecionaFinanceiro("PG_DEB", "PG_DEB.CD_DP_LANC",
                             condicaoBaixa("PG_DEB", mFilialTitulo, Cd_dp, lanc) +
                                 CondicaoLinhaConferida("PG_DEB", kLinhaBaixa, mBaixaCarregada));
    // Zero rows means the settlement is gone or one of its compared values changed since the grid
    // was loaded.
    if (rs.recordCount() != 1) return false;
    // Only the last settlement is reversed: one made since the load comes first.
    rs = SelecionaFinanceiro("PG_DEB", "CD_DP_LANC", titulo + " AND CD_DP_LANC > " + Sql(lanc), "", true);
    return rs.eof();
}

void PG_DEB::closeEvent(QCloseEvent* e)
{
    // Set before the screen is released, so that an activation event arriving afterwards is
    // handled with the closed mode and not with that of the title last shown.
    mEstado = kFechado;
    EncerraTela(this, this);
    if (gPgDeb == this) gPgDeb = nullptr; // released on its way out: never handed out again
    e->accept();
}

bool PG_DEB::event(QEvent* e)
{
    TrataAtivacao(this, this, e, mEstado);
    return QWidget::event(e);
}

// Stands in for separate focus and key handlers: each watched control is recognised by its object
// name. Focus events are passed on after the handler has run, so the control still does its own
// focus work.
bool PG_DEB::eventFilter(QObject* alvo, QEvent* evento)
{
    const QString nome = alvo->objectName();
    if (evento->type() == QEvent::FocusIn) {
        if (nome == "Txt_Titulo")
            Txt_Titulo_GotFocus();
        else if (nome == "TXT_FILIAL" || nome == "TxtDUP" || nome == "TxtParc")
            SelecionaTexto(static_cast<QWidget*>(alvo));
    } else if (evento->type() == QEvent::FocusOut) {
        if (nome == "TXT_FILIAL")
            TXT_FILIAL_LostFocus();
        else if (nome == "TxtDUP")
            TxtDUP_LostFocus();
        else if (nome == "TxtParc")
            TxtParc_LostFocus();
        else if (nome == "TxtCd_Forn")
            TxtCd_Forn_LostFocus();
        else if (nome == "Txt_Titulo")
            Txt_Titulo_LostFocus();
    } else if (evento->type() == QEvent::KeyPress) {
        // A key that TrataTeclaTela reports as handled stops here and does not reach the control.
        // TXT_ANO is listed for keys but has no focus handler, so a changed year takes effect at
        // the next lookup.
        if (TrataTeclaTela(alvo, static_cast<QKeyEvent*>(evento),
                           {"TXT_FILIAL", "TXT_ANO", "TxtDUP", "TxtParc"}))
            return true;
    }
    return QWidget::eventFilter(alvo, evento);
}

PG_DEB& AbrePgDeb(QWidget* pai)
{
    // Released when it closes, as the payable-title screen is: the next opening clears it again. A
    // refused opening hands back the screen that closed itself, which goes away with the next events.
    PG_DEB* tela = gPgDeb.data();
    if (!tela) {
        tela = new PG_DEB(pai);
        // This attribute and gPgDeb are both set before Form_Load, because a refused user makes
        // that call close the screen. closeEvent then finds the pointer to clear, and the widget
        // is deleted like any other closed one.
        tela->setAttribute(Qt::WA_DeleteOnClose);
        gPgDeb = tela;
        tela->Form_Load();
    }
    return *tela;
}

} // namespace ambrel
