// The payable-title screen's frame, modes, loading and display (see pg_cred.h).
#include "payables/screens/pg_cred.h"

#include "openbanking/painel_boleto_stone.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "data/cabecalho_filial.h"
#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/comum.h"
#include "payables/engines/consultas_financeiras.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "platform/formato_exibicao.h"
#include "platform/ini.h"
#include "platform/tela_ajustada.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "shell/registro_forms.h"

namespace ambrel {

using namespace pgcred;

namespace {
// The open instance, if any: released when it closes (null from then on).
QPointer<PG_CRED> gPgCred;

// Select list of the title query, built to go with kTabelasTitulo: it uses the alias ORDEM and
// joined tables that exist there. Nulls that would upset the display are turned into 0 or '' here,
// which is why the last columns repeat some fields raw. CD_NF is looked up among the linked entry
// invoices and is 0 when there is none; Mostra_Dados takes that 0 as a title entered by hand.
const char* kColunasTitulo =
    "PG_CRED.CD_FILIAL, PG_CRED.CD_PG_CRED, PG_CRED.ANO, PG_CRED.NR_DP, PG_CRED.PARC, PG_CRED.CD_FORN, "
    "PG_FORN.NM_FANT, PG_CRED.NR_TIT, PG_CRED.VLR_DP, PG_CRED.DT_VENCTO, V_PG_CRED_VLR_PGTO.VLR_SLD, "
    "PG_CRED.STS_DP, PG_CRED.SLD_DP, PG_CRED.COB, PG_CRED.NR_BOLETA, ISNULL(PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA, '') AS "
    "CD_BARRAS_BOLETA, PG_CRED.ORIG_LANC, PG_CRED.CD_HIST, CTB_HIST.DS_HIST, PG_CRED.HIST, PG_CRED.NR_DOC, "
    "PG_CRED.CD_BC, PG_CRED.DT_CAD, PG_CRED.DT_ULT_ALT, PG_CRED.CD_USU, PG_CRED.TP_DP, PG_CRED.DT_EMIS, "
    "PG_CRED.VLR_JUROS, ISNULL(PG_CRED.VLR_DESC, 0) AS VLR_DESC, PG_CRED.VLR_DESP_OUTR, "
    "ISNULL(PG_CRED.VLR_DEVOLUCAO, 0) AS VLR_DEVOLUCAO, ISNULL((SELECT TOP 1 PG_CRED_EST_NF_ENT.CD_NF FROM "
    "PG_CRED_EST_NF_ENT WHERE PG_CRED_EST_NF_ENT.CD_EMP = PG_CRED.CD_EMP AND PG_CRED_EST_NF_ENT.CD_FILIAL = "
    "PG_CRED.CD_FILIAL AND PG_CRED_EST_NF_ENT.NR_DP = PG_CRED.NR_DP AND PG_CRED_EST_NF_ENT.ANO = "
    "PG_CRED.ANO), 0) "
    "AS CD_NF, "
    // The instalments of the shown duplicate only, counted from its own rows.
    "(SELECT COUNT(*) FROM PG_CRED PARCELAS WHERE PARCELAS.CD_EMP = PG_CRED.CD_EMP AND PARCELAS.CD_FILIAL = "
    "PG_CRED.CD_FILIAL AND PARCELAS.NR_DP = PG_CRED.NR_DP AND PARCELAS.ANO = PG_CRED.ANO) AS QT_PARC, "
    "PG_CRED.TIPO_FATURA, ISNULL(PG_CRED_CONC_DDA.CD_PG_CRED, 0) AS "
    "DUP_CONC, "
    "ISNULL(PG_CRED_IMPOSTO_VINCULADO.CD_IMP, 0) AS CD_IMP, ISNULL(PG_CRED_DDA_LOTE.CAMINHO_NOME_ARQUIVO, "
    "'') AS "
    "CAMINHO_NOME_ARQUIVO, ORDEM.CD_PG_CRED_ORDEM, ORDEM.CD_STATUS, ORDEM.ID_ORDEM_STONE, "
    // The row's own values where a name above shows another (kept for the check before a write).
    "PG_CRED.VLR_DESC AS VLR_DESC_GRAVADO, PG_CRED.VLR_DEVOLUCAO AS VLR_DEVOLUCAO_GRAVADO, PG_CRED.CD_NF AS "
    "CD_NF_GRAVADO, PG_CRED.VLR_NF, PG_CRED.CD_BARRAS_BOLETA AS CD_BARRAS_BOLETA_GRAVADO";

// PG_FORN is the one inner join, so a title is found only while its supplier exists; the other
// tables are optional. The test ORDEM.SITUACAO = 1 must stay in the join: moved to the Where
// clause it would drop titles that have no payment order. The DDA file is reached through
// PG_CRED_CD_BARRAS, so a title without a row there shows no file. An optional table with several
// matches would repeat the title, and carregaTitulo reads the first row.
const char* kTabelasTitulo =
    "PG_CRED INNER JOIN PG_FORN ON PG_CRED.CD_EMP = PG_FORN.CD_EMP AND PG_CRED.CD_FORN = PG_FORN.CD_FORN "
    "LEFT JOIN V_PG_CRED_VLR_PGTO ON PG_CRED.CD_EMP = V_PG_CRED_VLR_PGTO.CD_EMP AND PG_CRED.CD_FILIAL = "
    "V_PG_CRED_VLR_PGTO.CD_FILIAL AND PG_CRED.CD_PG_CRED = V_PG_CRED_VLR_PGTO.CD_PG_CRED "
    "LEFT JOIN PG_CRED_CONC_DDA ON PG_CRED.CD_EMP = PG_CRED_CONC_DDA.CD_EMP AND PG_CRED.CD_FILIAL = "
    "PG_CRED_CONC_DDA.CD_FILIAL AND PG_CRED.CD_PG_CRED = PG_CRED_CONC_DDA.CD_PG_CRED "
    "LEFT JOIN PG_CRED_IMPOSTO_VINCULADO ON PG_CRED.CD_EMP = PG_CRED_IMPOSTO_VINCULADO.CD_EMP AND "
    "PG_CRED.CD_FILIAL = "
    "PG_CRED_IMPOSTO_VINCULADO.CD_FILIAL AND PG_CRED.CD_PG_CRED = PG_CRED_IMPOSTO_VINCULADO.CD_PG_CRED "
    "LEFT JOIN PG_CRED_CD_BARRAS ON PG_CRED.CD_EMP = PG_CRED_CD_BARRAS.CD_EMP AND PG_CRED.CD_FILIAL = "
    "PG_CRED_CD_BARRAS.CD_FILIAL AND PG_CRED.CD_PG_CRED = PG_CRED_CD_BARRAS.CD_PG_CRED "
    "LEFT JOIN PG_CRED_ORDEM_PGTO_STONE ORDEM ON PG_CRED.CD_EMP = ORDEM.CD_EMP AND PG_CRED.CD_FILIAL = "
    "ORDEM.CD_FILIAL AND PG_CRED.CD_PG_CRED = ORDEM.CD_PG_CRED AND ORDEM.SITUACAO = 1 "
    // A history the company no longer has (or never had) still shows the title, for it to be corrected.
    "LEFT JOIN CTB_HIST ON PG_CRED.CD_EMP = CTB_HIST.CD_EMP AND PG_CRED.CD_HIST = CTB_HIST.CD_HIST "
    "LEFT JOIN PG_CRED_DDA_LOTE ON PG_CRED_CD_BARRAS.CD_EMP = PG_CRED_DDA_LOTE.CD_EMP AND "
    "PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA = PG_CRED_DDA_LOTE.CD_BARRAS";
} // namespace

// montaTela comes first so that the named controls can already be found when the slip panel
// receives the screen and when PoeEmRolagem takes the finished layout.
PG_CRED::PG_CRED(QWidget* parent) : QWidget(parent)
{
    setObjectName(kNome);
    setWindowTitle(u("Contas a pagar - Lançamento de duplicatas contas a pagar"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    montaTela();
    mPainelBoletoStone = new PainelBoletoStone(*this);
    PoeEmRolagem(this);
}

// The grids hold pointers to the mArray... members, and C++ destroys those members before the
// QWidget base deletes its child widgets. The grids are therefore detached while the arrays still
// exist. eventosImpostos_ is owned by this class and deleted by hand.
PG_CRED::~PG_CRED()
{
    DesligaGradesDados(this);
    delete eventosImpostos_;
    EsqueceTela(this);
}

// Builds the controls and gives them their object names. The rest of the class reaches a control
// through controle<T>("name"), a findChild by that text, so renaming a control here without
// changing its users makes the lookup return null. The order of the steps matters too: grids and
// panels must exist before the functions called further down fill or connect them.
void PG_CRED::montaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto grupo = [&](const char* nome, const char* titulo) {
        auto* g = new QGroupBox(u(titulo), this);
        g->setObjectName(nome);
        raiz->addWidget(g);
        return new QGridLayout(g);
    };
    // These three variables are the state shared by the helpers below: the next cell, the current
    // grid layout and the parent of new controls. Each group must set all three again before
    // adding anything, or its controls land in the previous group or start in the middle of a row.
    int col = 0;
    QGridLayout* atual = nullptr;
    QWidget* dono = nullptr;
    // A group is eight cells wide and each line of cells takes two grid rows, the caption above
    // and the control below. For col = 10 the caption goes to row (10 / 8) * 2 = 2, column 10 % 8
    // = 2, and poe puts the control in row 3 of the same column.
    auto rotulo = [&](const char* caption) {
        auto* l = new QLabel(u(caption), dono);
        atual->addWidget(l, (col / 8) * 2, col % 8);
        return l;
    };
    // The caption is placed before col advances, so both share one column. A null caption adds no
    // label, while an empty one adds a blank label; either way the control takes one cell.
    auto poe = [&](QWidget* w, const char* caption) {
        if (caption) rotulo(caption);
        atual->addWidget(w, (col / 8) * 2 + 1, col % 8);
        ++col;
        return w;
    };
    // A max of 0 sets no limit of its own and leaves Qt's default length.
    auto texto = [&](const char* nome, const char* caption, int max) {
        auto* e = new QLineEdit(dono);
        e->setObjectName(nome);
        if (max > 0) e->setMaxLength(max);
        poe(e, caption);
        return e;
    };
    // A label the screen fills (situation, kind, history, DDA file) takes the width its column has and
    // wraps its text there, its whole text as its tool tip: a long text never widens the form.
    auto label = [&](const char* nome, const char* caption) {
        auto* l = new QLabel(dono);
        l->setObjectName(nome);
        MostraTextoInteiro(l);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        poe(l, caption);
        return l;
    };
    auto botao = [&](const char* nome, const char* caption, const char* dica = nullptr) {
        auto* b = new QPushButton(u(caption), dono);
        b->setObjectName(nome);
        if (dica) b->setToolTip(u(dica));
        poe(b, nullptr);
        return b;
    };

    // Small buttons ("...", "<", ">") sized to their caption, beside the box they serve in one cell.
    auto botaoPequeno = [](QWidget* pai, const char* nome, const char* caption, const char* dica) {
        auto* b = new QPushButton(u(caption), pai);
        b->setObjectName(nome);
        if (dica) b->setToolTip(u(dica));
        b->setFixedWidth(std::max(b->fontMetrics().horizontalAdvance(b->text()) + 16, 28));
        return b;
    };
    // Puts an empty container in one cell of the grid, so that a box and its small buttons count
    // as a single control for the col arithmetic. The caller fills the container's layout.
    auto celula = [&](const char* caption) {
        auto* c = new QWidget(dono);
        auto* h = new QHBoxLayout(c);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        poe(c, caption);
        return c;
    };
    auto textoComBotao = [&](const char* nome, const char* caption, int max, const char* nomeBotao) {
        QWidget* c = celula(caption);
        auto* e = new QLineEdit(c);
        e->setObjectName(nome);
        if (max > 0) e->setMaxLength(max);
        c->layout()->addWidget(e);
        c->layout()->addWidget(botaoPequeno(c, nomeBotao, "...", nullptr));
        return e;
    };

    atual = grupo("picFrame1", "");
    dono = atual->parentWidget();
    col = 0;
    textoComBotao("TXT_FILIAL", "Filial", 11, "CMD_FILIAL");
    label("LBL_FILIAL", "");
    texto("TXT_ANO", "Ano", 11);
    texto("TxtDUP", "Controle interno", 11);
    texto("TxtParc", "Parcela", 11);
    label("LBL_PARC_TOT", "De");
    {
        QWidget* setas = celula(nullptr);
        setas->layout()->addWidget(botaoPequeno(setas, "BTN_PROD_ESQ", "<", "parcela anterior"));
        setas->layout()->addWidget(botaoPequeno(setas, "BTN_PROD_DIR", ">", "Próximo parcela"));
        static_cast<QHBoxLayout*>(setas->layout())->addStretch();
    }
    auto* tipo = new QGroupBox(u("Tipo lançamento"), dono);
    tipo->setObjectName("FrameTipoDuplicata");
    auto* lt = new QVBoxLayout(tipo);
    auto* prov = new QRadioButton(u("Provisão de pagamento"), tipo);
    prov->setObjectName("OptProvisao");
    auto* prev = new QRadioButton(u("Previsão de pagamento"), tipo);
    prev->setObjectName("OptPrevisao");
    lt->addWidget(prov);
    lt->addWidget(prev);
    poe(tipo, nullptr);
    botao("CMD_DUPL", "Replicar  &Previsão");
    textoComBotao("TxtCd_Forn", "Código", 0, "CMD_PESQ_FORN");
    QLineEdit* fornecedor = texto("TxtNm_Forn", "Fornecedor", 0);
    fornecedor->setReadOnly(true);
    fornecedor->setMinimumWidth(fornecedor->fontMetrics().horizontalAdvance(QString(18, 'M')));
    // Room for a title number of fifteen digits.
    QLineEdit* titulo = texto("Txt_Titulo", "Título", 50);
    titulo->setMinimumWidth(titulo->fontMetrics().horizontalAdvance(QString(15, '0')) + 12);
    QLabel* situacao = label("LBL_SIT", "Situação");
    QLabel* tipoTitulo = label("Lbl_TP", "");
    // Their columns keep room for the texts on two lines ("LIQUIDADA PARCIALMENTE", "DUPLICATA
    // PROVENIENTE LANÇAMENTO MANUAL"): the labels themselves never widen the form.
    atual->setColumnMinimumWidth((col - 2) % 8, situacao->fontMetrics().horizontalAdvance(u("PARCIALMENTE")) + 8);
    // By now col has moved past both labels. It is 14 here, so the situation is in column 12 % 8 =
    // 4 and the kind in column 13 % 8 = 5. Controls added earlier in the group are followed by
    // this calculation, but one added between these labels and the two width calls would shift the
    // widths to the wrong columns.
    atual->setColumnMinimumWidth((col - 1) % 8,
                                 tipoTitulo->fontMetrics().horizontalAdvance(u("DUPLICATA PROVENIENTE")) + 8);
    auto* cob = new QComboBox(dono);
    cob->setObjectName("CboForma_cob");
    cob->setMinimumContentsLength(12); // "0 - BANCARIA" whole
    cob->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    poe(cob, "Forma Cobrança");
    textoComBotao("TXT_CD_HIST", "Histórico", 40, "CMD_PESQ_HIST");
    label("LBL_HIST", "");
    auto* fatura = new QComboBox(dono);
    fatura->setObjectName("cboTipoFatura");
    poe(fatura, "Tipo Fatura");
    label("LBL_DUP_CONC", "");
    auto* hist = new QTextEdit(dono);
    hist->setObjectName("TXT_HIST");
    // The history is plain text: it is loaded with setPlainText, and this keeps formatting out of
    // what is pasted or typed.
    hist->setAcceptRichText(false);
    hist->setMaximumHeight(50);
    poe(hist, nullptr);

    atual = grupo("picFrame3", "");
    dono = atual->parentWidget();
    col = 0;
    texto("Txt_Parc_Lanc", "Nr Parcela", 20);
    texto("Txt_Nr_Banco", "Nr. Banco (Nosso número)", 40);
    auto* emis = new CaixaMascara("##/##/####", dono);
    emis->setObjectName("MSK_DTEMISSAO");
    poe(emis, "Emissão");
    auto* venc = new CaixaMascara("##/##/####", dono);
    venc->setObjectName("MSK_DTVENCTO");
    poe(venc, "Vencimento");
    texto("Txt_Valor", "Valor Duplicata", 20);
    texto("TXT_VLR_DESC", "Valor Desc.", 20);
    texto("TXT_VLR_DEVO", "Vlr Devolução", 20)->setReadOnly(true);
    texto("TXT_VLR_DESP_OUTR", "Taxa(s) Diversa(s)", 20);
    texto("Txt_Vl_Juros", "Vlr juros", 20);
    texto("TxtImposto", "Imposto", 20)->setReadOnly(true);
    texto("Txt_Vl_Liq", "Valor Líquido", 20);
    texto("Txt_Saldo", "Saldo Duplicata", 11)->setReadOnly(true);
    auto* banco = new DataCombo(dono);
    banco->setObjectName("Cbo_Banc");
    banco->defineColunas("DS_BC", "CD_BC");
    poe(banco, "Portador");

    atual = grupo("picBackgroundCodigoBarras", "");
    dono = atual->parentWidget();
    col = 0;
    // The box keeps digits only (pg_cred_campos.cpp): no length of its own cuts a printed line, with its
    // dots and blanks, before they are dropped; the save names a count of digits that is no slip.
    texto("TXT_CD_BARRAS", "Código de barras", 0);
    // Stays hidden until Limpar finds the digital account enabled in the configuration.
    auto* stone = new QWidget(dono);
    stone->setObjectName("picStoneBanking");
    stone->hide();
    poe(stone, nullptr);

    // The middle tab set.
    auto* tab2 = new QTabWidget(this);
    tab2->setObjectName("SSTab2");
    raiz->addWidget(tab2);
    // Makes a tab with a grid that works directly on the given array. The grid keeps the pointer,
    // so the array has to be a member that lives as long as the screen uses the grid. The page is
    // returned for callers that add labels or buttons under the grid.
    auto grade = [&](QTabWidget* tabs, const char* aba, const char* nome, const QStringList& colunas,
                     ArrayGrade* a) {
        auto* pagina = new QWidget(tabs);
        auto* l = new QVBoxLayout(pagina);
        auto* g = new GradeDados(pagina);
        g->setObjectName(nome);
        g->defineColunas(colunas);
        if (a) g->defineArray(a);
        l->addWidget(g);
        tabs->addTab(pagina, u(aba));
        return pagina;
    };
    // Makes a tab with a display grid filled by hand instead of from an array. The size of 2 by 2
    // is a starting point that the loaders change. A null total leaves out the label under the
    // grid, as for the CNAB batches.
    auto flex = [&](QTabWidget* tabs, const char* aba, const char* nome, const char* total) {
        auto* pagina = new QWidget(tabs);
        auto* l = new QVBoxLayout(pagina);
        auto* g = new QTableWidget(2, 2, pagina);
        g->setObjectName(nome);
        l->addWidget(g);
        if (total) {
            auto* t = new QLabel(pagina);
            t->setObjectName(total);
            l->addWidget(t);
        }
        tabs->addTab(pagina, u(aba));
        return pagina;
    };
    QWidget* docs = grade(
        tab2, "Relação de documentos", "TDBGridNotasFiscais",
        {u("Nota Fiscal"), u("Data Emissão"), u("Valor Nota"), u("Vinculo entrada"), u("CodigoControle")},
        &mArrayNotasFiscais);
    for (const char* n : {"LBL_TOT_NF", "LBL_INF_IMP"}) {
        auto* l = new QLabel(docs);
        l->setObjectName(n);
        docs->layout()->addWidget(l);
    }
    docs->findChild<QLabel*>("LBL_INF_IMP")->setText(u("Fornecedor com imposto a ser retido"));
    QWidget* imps = grade(tab2, "Imposto(s) retido(s)", "DBG_IMPOSTO",
                          {u("Código"), u("Imposto"), u("Base Imposto"), u("% cobrado"), u("Valor Retido"),
                           u("Dedução"), u("Imposto original")},
                          &mArrayImpostos);
    auto* totImp = new QLabel(imps);
    totImp->setObjectName("LBL_TOT_IMP");
    imps->layout()->addWidget(totImp);
    auto* vinc = new QWidget(tab2);
    auto* lv = new QHBoxLayout(vinc);
    for (const char* n : {"TxtCdImposto", "TxtDsImposto"}) {
        auto* e = new QLineEdit(vinc);
        e->setObjectName(n);
        lv->addWidget(e);
    }
    auto* pesqImp = new QPushButton("...", vinc);
    pesqImp->setObjectName("CmdPesquisaImposto");
    lv->addWidget(pesqImp);
    tab2->addTab(vinc, u("Vincular imposto"));

    // The lower tab set.
    auto* tab1 = new QTabWidget(this);
    tab1->setObjectName("SSTab1");
    raiz->addWidget(tab1);
    QWidget* desp = grade(tab1, "Despesas", "TDBGridDespesas",
                          {u("Código"), u("Descrição Despesa"), u("% Perc"), u("Valor Rateio"),
                           u("Mês/Ano (Competência)"), u("Data cadastro")},
                          &mArrayDespesas);
    auto* totDesp = new QLabel(desp);
    totDesp->setObjectName("LBL_TOTAL_DESP");
    desp->layout()->addWidget(totDesp);
    for (auto [n, c] : {std::pair{"CmdExcluirDespesas", "Excluir despesas\\centro custo"},
                        std::pair{"CmdImportaTitulos", "&ImportarTitulos"}}) {
        auto* b = new QPushButton(u(c), desp);
        b->setObjectName(n);
        desp->layout()->addWidget(b);
    }
    flex(tab1, "Centro de custos", "MSHFlexGridCentroCusto", "LBL_TOTAL_CENTRO_CUSTO");
    QWidget* pag = flex(tab1, "Pagamentos efetuados", "MSHFlexGridPagamentos", "LBL_TOTAL_PAGAMENTO");
    auto* inf = new QLabel(pag);
    inf->setObjectName("LBL_INF");
    pag->layout()->addWidget(inf);
    flex(tab1, "Lote(s) envio CNAB", "MSHFlexGridCNAB", nullptr);
    flex(tab1, "Ocorrências CNAB", "MSHFlexGridOcorrenciaCNAB", nullptr);
    flex(tab1, "Dup. dos impostos ret.", "MSHFlexGridDuplicataImposto", "LBL_TOT_DUP_IMP");
    flex(tab1, "Histórico de alterações", "MSHFRelaAlt", nullptr);
    grade(tab1, "Ocorrências Pgto", "TDBGridOcorrenciaStone",
          {u("Data"), u("Hora"), u("Histórico"), u("Usuário")}, &mArrayOcorrenciasStone);
    {
        // The event's text takes the width the date, time and user leave; a reload of the grid
        // resets its columns, so they are set again after each.
        auto* ocorrencias = findChild<GradeDados*>("TDBGridOcorrenciaStone");
        auto larguras = [ocorrencias] {
            if (ocorrencias->model()->columnCount() < 4) return; // no array dimensioned yet
            ocorrencias->setColumnWidth(0, 80);
            ocorrencias->setColumnWidth(1, 50);
            ocorrencias->setColumnWidth(3, 160);
            ocorrencias->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        };
        larguras();
        // The grid is also the context object of the connection, so Qt drops the connection when
        // the grid dies and the captured pointer is not used after that.
        connect(ocorrencias->modelo(), &QAbstractItemModel::modelReset, ocorrencias, larguras);
    }
    // Called once the flex grids of the lower tabs exist, since it can find them only by then.
    preparaGradesFlex();

    auto* lote = new QLabel(this);
    lote->setObjectName("LblLoteLiberacaoAlcada");
    raiz->addWidget(lote);
    auto* barra = new QWidget(this);
    barra->setObjectName("StatusBar1");
    auto* lb = new QHBoxLayout(barra);
    for (const char* n : {"StatusBar1_1", "StatusBar1_2", "StatusBar1_3"}) {
        auto* l = new QLabel(barra);
        l->setObjectName(n);
        lb->addWidget(l);
    }
    raiz->addWidget(barra);

    // Panels of other parts of the screen, hidden until their own actions show them.
    for (auto [n, c] : {std::pair{"PIC_GERAR_DUP_IMPOSTOS", "Gerar Duplicatas - Impostos Retidos"},
                        std::pair{"PFProvisionamento", "Replicação de previsão de contas a pagar"},
                        std::pair{"PFImportacao", "Importação do contas a pagar"},
                        std::pair{"pfBoletoStoneBanking", "Dados Boleto Conta Digital Integrada"},
                        std::pair{"pfContaStone", "Conta Digital Integrada"}}) {
        auto* p = new QGroupBox(u(c), this);
        p->setObjectName(n);
        p->hide();
    }
    // The grids below are created inside panels that the loop above has just made, so the loop has
    // to run first.
    auto* dupImp = new GradeDados(findChild<QWidget*>("PIC_GERAR_DUP_IMPOSTOS"));
    dupImp->setObjectName("TDB_GERAR_DUP_IMPOSTOS");
    dupImp->defineColunas({u("Imposto"), u("Descrição"), u("Base"), u("%"), u("Valor"), u("Vencimento"),
                           u("Chave"), u("Chave")});
    dupImp->defineArray(&mArrayDupImpostos);
    auto* repl = new GradeDados(findChild<QWidget*>("PFProvisionamento"));
    repl->setObjectName("TDBGridReplicacaoDuplicata");
    repl->defineColunas({u("Parcela"), u("Vencimento"), u("Valor")});
    repl->defineArray(&mArrayReplicacao);
    montaPainelReplicacao();
    montaPainelImportacao();

    // The arrows rewrite the instalment box and search again by number, so "03" becomes 2 and
    // instalment 2 is loaded. Mostra_Dados enables each arrow according to the count of
    // instalments, and BuscaPgCred(0) refuses an instalment that comes to 0.
    connect(findChild<QPushButton*>("BTN_PROD_ESQ"), &QPushButton::clicked, this, [this] {
        controle<QLineEdit>("TxtParc")->setText(
            QString::number(numeroTexto(controle<QLineEdit>("TxtParc")->text()) - 1));
        BuscaPgCred(0);
    });
    connect(findChild<QPushButton*>("BTN_PROD_DIR"), &QPushButton::clicked, this, [this] {
        controle<QLineEdit>("TxtParc")->setText(
            QString::number(numeroTexto(controle<QLineEdit>("TxtParc")->text()) + 1));
        BuscaPgCred(0);
    });
    ligaCampos();
    ligaDocumentos();
    ligaDespesas();
    // The bearer list reloads when it opens.
    banco->installEventFilter(this);
    // Reaches the widgets that exist at this moment, at any depth, including those inside the tabs
    // and panels built above. A control created later needs its own installEventFilter. Qt keeps a
    // single installation per filter object, so the bearer box is not handled twice.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Their own event filters run before the screen's.
    ligaImpostos();
    // Built after the loop above, so controls that it creates do not receive the screen's event
    // filter from that loop.
    montaPainelDupImpostos();
}

// Prepares a newly built screen, in an order that matters: the connection before the queries, the
// arrays before Limpar, which empties them and reads a bound of one, and the access check last. A
// refused user makes the screen close itself, which AbrePgCred detects afterwards.
void PG_CRED::Form_Load()
{
    MostraAmpulheta();
    AbreConexao(gConexao);
    Seta_Combos();
    RegistraForm(this);
    if (MdiMenuCarregado()) IncluiFormAberto(windowTitle().toStdString(), kNome, MdiMenu().LstFormAberto());
    // The bounds are given as first and last row, then first and last column, counted from 1: 200
    // expense rows of 6 columns here. The range 1 to 0 used for the events array means no rows at
    // all.
    mArrayDespesas.ReDim(1, 200, 1, 6);
    mArrayReplicacao.ReDim(1, 10, 1, 3);
    mArrayNotasFiscais.ReDim(1, 10, 1, 5);
    mArrayImpostos.ReDim(1, 10, 1, 7);
    mArrayDupImpostos.ReDim(1, 10, 1, 10);
    mArrayOcorrenciasStone.ReDim(1, 0, 1, 4);
    Limpar();
    // Proposes the branch's own bank as bearer. It has to follow Limpar, which empties the bearer
    // box.
    db::Recordset rs = SelecionaFinanceiro("PRC_FILIAL", "CD_BC",
                                           "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(gCodFilial));
    if (rs.aberto() && !rs.eof()) controle<DataCombo>("Cbo_Banc")->defineBoundText(rs["CD_BC"].valor());
    // Limpar has left the screen in kModoLimpo, so closing here does not raise the question about
    // unsaved data.
    if (!ValidaAcessoUsuario(gCodUsuario, 1, kNome)) {
        MostraCursorNormal();
        Fechar();
        return;
    }
    MostraCursorNormal();
}

void PG_CRED::defineModo(int modo)
{
    mEstado = modo;
    AtualizaBarraFerramentas(mEstado, false);
}

// Returns the whole screen to its blank state: texts, grids, panels, the identity of the loaded
// title and the combo lists. It ends in kModoLimpo with entry disabled. A caller that wants
// another mode must set it afterwards, as Acao_momento does for a new entry.
void PG_CRED::Limpar()
{
    controle<QLabel>("LBL_HIST")->clear();
    controle<QLineEdit>("TXT_CD_HIST")->setText("000");
    controle<QTextEdit>("TXT_HIST")->clear();
    controle<QLineEdit>("TxtCdImposto")->clear();
    controle<QLineEdit>("TxtDsImposto")->clear();
    for (const char* g : {"MSHFRelaAlt", "MSHFlexGridDuplicataImposto", "MSHFlexGridCentroCusto",
                          "MSHFlexGridPagamentos", "MSHFlexGridCNAB", "MSHFlexGridOcorrenciaCNAB"}) {
        int linhas = 0;
        LimpaGrid(controle<QTableWidget>(g), linhas);
    }
    controle<QLabel>("LblLoteLiberacaoAlcada")->clear();
    controle<QLabel>("LblLoteLiberacaoAlcada")->setVisible(true);
    controle<QLabel>("LBL_TOTAL_PAGAMENTO")->clear();
    mCdNfEntrada = 0;
    mQtdParcelas = 0;
    controle<QPushButton>("BTN_PROD_ESQ")->setEnabled(false);
    controle<QPushButton>("BTN_PROD_DIR")->setEnabled(false);
    controle<QLabel>("LBL_PARC_TOT")->clear();
    controle<QGroupBox>("FrameTipoDuplicata")->setEnabled(true);
    controle<QRadioButton>("OptProvisao")->setChecked(true);
    controle<QLabel>("LBL_TOT_DUP_IMP")->setText("0,00");
    controle<QLabel>("LBL_DUP_CONC")->clear();
    controle<QPushButton>("CmdExcluirDespesas")->setEnabled(false);

    const DataHora hoje = HojeServidor();
    // The zeros are placeholders that read as number 0. A search by number on a cleared screen
    // therefore stops in BuscaPgCred at the duplicate number and asks for it, while the year is
    // already filled in.
    controle<QLineEdit>("TxtDUP")->setText("0000");
    controle<QLineEdit>("TxtParc")->setText("00");
    controle<QLineEdit>("TxtCd_Forn")->setText("0000");
    controle<QLineEdit>("TxtNm_Forn")->clear();
    controle<QLineEdit>("Txt_Titulo")->clear();
    for (const char* n : {"Txt_Valor", "TXT_VLR_DESC", "TXT_VLR_DEVO", "TXT_VLR_DESP_OUTR", "Txt_Vl_Juros",
                          "TxtImposto", "Txt_Vl_Liq", "Txt_Saldo"})
        controle<QLineEdit>(n)->setText("0,00");
    controle<QLineEdit>("Txt_Parc_Lanc")->setText("000");
    controle<QLineEdit>("Txt_Parc_Lanc")->setEnabled(true);
    controle<QLineEdit>("Txt_Nr_Banco")->clear();
    controle<QLineEdit>("Txt_Nr_Banco")->setEnabled(true);
    controle<CaixaMascara>("MSK_DTEMISSAO")->esvazia();
    controle<CaixaMascara>("MSK_DTVENCTO")->esvazia();
    controle<QLineEdit>("TXT_CD_BARRAS")->clear();
    controle<QLineEdit>("TXT_FILIAL")->setText(QString::number(gCodFilial));
    controle<QLineEdit>("TXT_ANO")->setText(QString::number(hoje.ano));
    for (const char* n : {"LBL_TOTAL_DESP", "LBL_TOTAL_CENTRO_CUSTO", "LBL_TOT_NF", "LBL_TOT_IMP"})
        controle<QLabel>(n)->setText("0,00");
    for (const char* n : {"LBL_FILIAL", "Lbl_TP", "LBL_SIT", "LBL_INF"})
        controle<QLabel>(n)->clear();
    controle<QLabel>("LBL_INF_IMP")->hide();
    limpaPainelReplicacao();
    limpaPainelImportacao();
    escondePaineis();
    // A null key leaves no bearer selected.
    controle<DataCombo>("Cbo_Banc")->defineBoundText(db::Valor());
    controle<QWidget>("picFrame3")->setEnabled(true);
    controle<QWidget>("picBackgroundCodigoBarras")->setEnabled(true);
    mParcelaUnica = true;
    Desabilita_frm();
    // The editable grids keep their rows (a new title is typed into them); the events list has none.
    for (ArrayGrade* a :
         {&mArrayDespesas, &mArrayReplicacao, &mArrayNotasFiscais, &mArrayImpostos, &mArrayDupImpostos})
        esvazia(*a);
    mArrayOcorrenciasStone.ReDim(1, 0, 1, mArrayOcorrenciasStone.UpperBound(2));
    // The arrays were changed directly, without passing through the grids' models, so each model
    // is told to announce the change and its grid repaints.
    for (GradeDados* g : findChildren<GradeDados*>())
        if (g->modelo()) g->modelo()->layoutChanged();
    // The tax grid lies inside SSTab2, which Desabilita_frm has just disabled. Qt keeps a child of
    // a disabled parent disabled, so this sets the grid's own flag only and the user can edit once
    // Libera_Frm enables the tab set.
    controle<QWidget>("DBG_IMPOSTO")->setEnabled(true);
    controle<QPushButton>("CMD_DUPL")->setEnabled(false);
    controle<QTabWidget>("SSTab1")->setCurrentIndex(0);
    controle<QTabWidget>("SSTab2")->setCurrentIndex(0);
    saiDaFilial();
    mCdPgCred = 0;
    // The key, number and raw row of the loaded title are dropped together. A leftover value would
    // tie the next entry to the title that was on the screen before.
    mFilialCarregada = mAnoCarregado = mNrDpCarregado = mParcCarregada = mCdPgCredCarregado = 0;
    mLinhaCarregada.clear();
    marcasImpostos_.clear();
    controle<QLabel>("StatusBar1_1")->setText(u(hoje.textoBr()));
    controle<QLabel>("StatusBar1_2")->clear();
    controle<QLabel>("StatusBar1_3")->clear();
    QComboBox* cob = controle<QComboBox>("CboForma_cob");
    cob->clear();
    for (const char* i : {"0 - BANCARIA", "1 - CARTEIRA", "2 - CHEQUE", "3 - OUTROS"})
        cob->addItem(u(i));
    cob->setCurrentIndex(0);
    QComboBox* fatura = controle<QComboBox>("cboTipoFatura");
    fatura->clear();
    fatura->addItem(u("0 - Fatura Fornecedor"));
    fatura->addItem(u("1 - FGTS - Fundo Garantia Tempo Serviço"));
    fatura->setCurrentIndex(0);
    // A setting that does not read as a number equal to 1 leaves the digital account as it was.
    // When enabled, the account's user is the prefix from the [ContaDigital] section of AMBREL.INI
    // followed by the digits of the company's CGC; if the company row is not found, the prefix
    // stands alone.
    auto digital = Decimal::deTexto(Apara(BuscaConfiguracao(kNome, "CONTA_DIGITAL_HABILITADA")));
    if (digital && *digital == Decimal(1)) {
        controle<QWidget>("picStoneBanking")->setVisible(true);
        db::Recordset emp = SelecionaFinanceiro("PRC_EMP", "CGC_EMP", "CD_EMP = " + EmpSql());
        mUsuarioContaDigital =
            Apara(LeIni("ContaDigital", "PrefixoUsuario", RetornaDiretorioWindows() + "/AMBREL.INI")) +
            (emp.aberto() && !emp.eof() ? RetornaSomenteNumeros(emp["CGC_EMP"].textoOu("")) : "");
        mContaDigitalHabilitada = true;
    }
    // Last, so that the toolbar shows the blank mode when the rest is already cleared.
    defineModo(kModoLimpo);
}

namespace {
// The screen's editable controls, as Libera_Frm and Desabilita_frm switch them; the tax link takes
// input with the others.
const char* const kControlesEditaveis[] = {
    "picFrame1",           "picFrame3",    "picBackgroundCodigoBarras", "TDBGridDespesas",
    "TDBGridNotasFiscais", "DBG_IMPOSTO",  "CmdImportaTitulos",         "SSTab2",
    "TxtCdImposto",        "TxtDsImposto", "CmdPesquisaImposto"};
} // namespace

// Sets the own flag of each listed control, containers and the controls inside them alike. It
// knows nothing of the title's state, so Mostra_Dados applies its block check and edit policy
// after it and may lock areas again.
void PG_CRED::Libera_Frm()
{
    for (const char* n : kControlesEditaveis)
        controle<QWidget>(n)->setEnabled(true);
    SetaFoco(controle<QWidget>("TXT_FILIAL"));
}

void PG_CRED::Desabilita_frm()
{
    for (const char* n : kControlesEditaveis)
        controle<QWidget>(n)->setEnabled(false);
}

// Takes a snapshot of the entry controls, one flag per entry of kControlesEditaveis and in that
// order, for RestauraEditaveis to put back.
std::vector<bool> PG_CRED::EstadoEditaveis() const
{
    // Each control's own flag, not what its container imposes: the tax link lies inside the tab set.
    std::vector<bool> estado;
    // isEnabled() would also be false for a control whose parent is disabled. With SSTab2 off and
    // TxtCdImposto itself on, it would record the box as off, and restoring would leave it off
    // even after the tab set came back. WA_ForceDisabled is set only on a widget that was disabled
    // explicitly.
    for (const char* n : kControlesEditaveis)
        estado.push_back(!controle<QWidget>(n)->testAttribute(Qt::WA_ForceDisabled));
    return estado;
}

// Expects the vector made by EstadoEditaveis, since flags are matched to controls by position. If
// it is shorter than the list, the remaining controls keep their present state.
void PG_CRED::RestauraEditaveis(const std::vector<bool>& estado)
{
    size_t i = 0;
    for (const char* n : kControlesEditaveis)
        if (i < estado.size()) controle<QWidget>(n)->setEnabled(estado[i++]);
    SetaFoco(controle<QWidget>("TXT_FILIAL"));
}

// Reloads the bearer list and keeps the selection: the key is read before the reload and put back
// after it. With nothing selected, key 0 is put back. It runs on load and on each mouse press on
// the box, so banks added meanwhile appear.
void PG_CRED::Seta_Combos()
{
    DataCombo* banco = controle<DataCombo>("Cbo_Banc");
    db::Valor atual = banco->BoundText();
    if (atual.nulo()) atual = db::Valor(0LL);
    CarregaDataCombo(banco, "BC_BANCO", "CD_BC, DS_BC", "CD_EMP = " + EmpSql(), "DS_BC", false);
    banco->defineBoundText(atual);
}

// The toolbar's main action, whose meaning depends on the mode: open a new entry, save, or go back
// to blank. It is ignored while mOcupado is set, so a second click cannot start the action again
// during a running one.
void PG_CRED::Acao_momento()
{
    if (mOcupado) return;
    switch (AcaoDoModo(mEstado)) {
    // Both keys are tested because they are set at different moments: Pesquisar sets mCdPgCred
    // before the title is read, and Mostra_Dados sets both once it has the row.
    case AcaoMomento::AbreInclusao:
        // A title still on the screen is cleared first: a new entry never rewrites it.
        if (mCdPgCred != 0 || mCdPgCredCarregado != 0) Limpar();
        // Has to come after Limpar, which ends by setting kModoLimpo and disabling the entry
        // controls.
        mEstado = kModoInclusao;
        Libera_Frm();
        break;
    case AcaoMomento::Grava:
        // Returns without the toolbar update below, so the mode and toolbar after a save are left
        // to Gravar.
        Gravar();
        return;
    case AcaoMomento::VoltaLimpo:
        mEstado = kModoLimpo;
        break;
    }
    AtualizaBarraFerramentas(mEstado, false);
}

// Goes through closeEvent, so the user may still refuse and the screen then stays open.
void PG_CRED::Fechar()
{
    close();
}

// The question depends on the mode, not on whether something was typed: a title merely opened for
// alteration also asks. It is skipped when the whole system is closing. Refusing ignores the event
// before anything is released, so the screen goes on as it was.
void PG_CRED::closeEvent(QCloseEvent* e)
{
    if ((mEstado == kModoInclusao || mEstado == kModoAlteracao) && !gFechandoSistema &&
        MostraPergunta("Registro não foi Salvo Deseja Realmente Sair?") != vbYes) {
        e->ignore();
        return;
    }
    QApplication::processEvents();
    mEstado = kModoFechado;
    if (MdiMenuCarregado()) RetiraFormAberto(windowTitle().toStdString(), MdiMenu().LstFormAberto());
    EncerraTelaAtiva(this);
    // With WA_DeleteOnClose Qt deletes the widget later, from the event loop. Until then the
    // QPointer would still point to it, and AbrePgCred would bring a closed screen to the front.
    if (gPgCred == this) gPgCred = nullptr; // released on its way out: never handed out again
    e->accept();
}

// The toolbar is shared by the screens, so on activation this one registers itself as the active
// screen and shows the toolbar of its own mode again.
bool PG_CRED::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        DefineTelaAtiva(this);
        AtualizaBarraFerramentas(mEstado, false);
    }
    return QWidget::event(e);
}

// Filters the events of the controls, and the order of the tests is part of the behaviour. Mouse
// and focus events are dealt with first. Of the key presses, those for the editable grids leave
// untouched, then come Enter and the apostrophe, then the rules of the single field in
// trataEventoCampo, and last the change to capitals.
bool PG_CRED::eventFilter(QObject* alvo, QEvent* evento)
{
    // Does not return, so the same press goes on to the box and opens the list just reloaded.
    if (evento->type() == QEvent::MouseButtonPress && alvo->objectName() == "Cbo_Banc") Seta_Combos();
    if (evento->type() == QEvent::MouseButtonDblClick &&
        (alvo->objectName() == "StatusBar1" || alvo->objectName().startsWith("StatusBar1_"))) {
        StatusBar1_DblClick();
        return true;
    }
    // The result of trataEventoCampo is not used here: a focus event must still reach the control,
    // or it would not know that it gained or lost the focus.
    if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        trataEventoCampo(alvo, evento);
        return QWidget::eventFilter(alvo, evento);
    }
    if (evento->type() != QEvent::KeyPress) return QWidget::eventFilter(alvo, evento);
    // The editable grids take their keys as typed (also a key a grid passes on to its parents).
    QObject* foco = QApplication::focusWidget();
    // Climbs from the focused widget through its parents, because a cell editor is a child of its
    // grid and has another name. Starting at the focus instead of the target also covers a key
    // that the grid did not use and Qt then offers to the containers around it.
    for (QObject* o = foco ? foco : alvo; o; o = o->parent()) {
        const QString n = o->objectName();
        if (n == "TDBGridDespesas" || n == "TDBGridReplicacaoDuplicata" || n == "TDBGridNotasFiscais" ||
            n == "DBG_IMPOSTO")
            return QWidget::eventFilter(alvo, evento);
    }
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        // In the multi-line history Enter breaks the line; in the other controls it moves on to
        // the next one, like Tab.
        if (qobject_cast<QTextEdit*>(alvo)) return QWidget::eventFilter(alvo, evento);
        focusNextChild();
        return true;
    }
    // The key is swallowed for whatever control gets this far, the history text included. The four
    // grids named above have already left.
    if (tecla->text() == "'") return true;
    if (trataEventoCampo(alvo, evento)) return true;
    auto* edit = qobject_cast<QLineEdit*>(alvo);
    // Typed letters become capitals: for "a" the box receives "A" through insert, which replaces a
    // selection as normal typing does, and returning true stops the small letter from being typed
    // as well. Keys that are already capitals, digits and keys without text go on unchanged.
    // Read-only and masked boxes are left out.
    if (edit && !edit->isReadOnly() && !qobject_cast<CaixaMascara*>(alvo) && !tecla->text().isEmpty() &&
        tecla->text() != tecla->text().toUpper() && tecla->text().at(0).isLetter()) {
        edit->insert(tecla->text().toUpper());
        return true;
    }
    return QWidget::eventFilter(alvo, evento);
}

// A title is found by its branch and key, number and instalment, or supplier and identifier: ordered by
// the bare key, the engine would walk the branch's key to spare itself the sort of a row or two. The
// unary plus leaves it the index of what the condition names, and the rows found are sorted after.
std::string SqlTituloPgCred(const std::string& condicao)
{
    // The condition goes into the statement as given, so callers format its values with Sql() and
    // name columns with their table, since several joined tables share CD_EMP and CD_PG_CRED.
    return std::string("Select ") + kColunasTitulo + " From " + kTabelasTitulo + " Where " + condicao +
           " Order By +PG_CRED.CD_PG_CRED";
}

std::string SqlChaveTituloPgCred(const std::string& condicao)
{
    // Reads PG_CRED alone, so the condition may use no column of the joined tables. Filter and
    // order match SqlTituloPgCred, so both point to the same title.
    return "Select top 1 PG_CRED.CD_PG_CRED From PG_CRED Where " + condicao + " Order By +PG_CRED.CD_PG_CRED";
}

// Finds the key of the title that the condition will load and brings its payment order up to date.
// It has to run before carregaTitulo, whose query reads the order's status together with the
// title. A title that is not found passes 0.
void PG_CRED::atualizaOrdemDoTitulo(const std::string& condicao)
{
    db::Recordset rs = AbreConsulta(SqlChaveTituloPgCred(condicao));
    AtualizaOrdemPagamentoStone(rs.aberto() && !rs.eof() ? static_cast<long>(rs["CD_PG_CRED"].inteiro()) : 0);
}

// Runs the title query and shows its first row. False means no title, with the display left
// untouched for the caller to clear. True means a row was found, even if showing it failed,
// because Mostra_Dados handles system errors itself. An error in the query goes up to the caller.
bool PG_CRED::carregaTitulo(const std::string& condicao)
{
    // The three parts of the query and gRecordset are globals, so another query that uses them
    // replaces what is stored here.
    gSqlCampos = kColunasTitulo;
    gSqlTabela = kTabelasTitulo;
    gSqlCondicao = condicao;
    mCdPgCredLocalizado = 0;
    gRecordset = AbreConsulta(SqlTituloPgCred(condicao));
    if (!gRecordset.aberto() || gRecordset.eof()) return false;
    mCdPgCredLocalizado = static_cast<long>(gRecordset["CD_PG_CRED"].inteiro());
    // Switched off before the display, because Mostra_Dados enables it again when the title is a
    // forecast that may be replicated.
    controle<QPushButton>("CMD_DUPL")->setEnabled(false);
    // A panel belongs to the title it was opened on: none stays over the title now shown.
    escondePaineis();
    Mostra_Dados();
    return true;
}

// Hides the three panels that work on one title. Limpar and carregaTitulo both call it, so a panel
// opened for one title does not stay over another.
void PG_CRED::escondePaineis()
{
    for (const char* n : {"PIC_GERAR_DUP_IMPOSTOS", "PFProvisionamento", "PFImportacao"})
        controle<QWidget>(n)->hide();
}

// With a key, loads that title of the branch in the box; with 0, searches by the duplicate number
// and instalment typed on the screen. In the second case year, number and instalment must all be
// other than zero, and the first one that fails gets the message and the focus before any query is
// made.
void PG_CRED::BuscaPgCred(long cdPgCred)
{
    controle<QLabel>("LBL_TOTAL_PAGAMENTO")->clear();
    if (cdPgCred == 0) {
        const struct {
            const char* campo;
            const char* msg;
        } checagens[] = {{"TXT_ANO", "Ano informado é inválido"},
                         {"TxtDUP", "O Número da duplicata é inválido"},
                         {"TxtParc", "A parcela informada é inválida"}};
        for (const auto& c : checagens)
            if (numeroTexto(controle<QLineEdit>(c.campo)->text()) == 0) {
                MostraInformacao(c.msg);
                SetaFoco(controle<QWidget>(c.campo));
                return;
            }
    }
    // Toolbar and screen are blocked while the search runs. The lines after the try block undo
    // this, and they are also reached after a system error because its handler does not throw
    // again.
    AtualizaBarraFerramentas(0, false);
    setEnabled(false);
    MostraAmpulheta();
    try {
        std::string condicao = "PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " +
                               Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text()));
        condicao +=
            cdPgCred != 0
                ? " AND PG_CRED.CD_PG_CRED = " + Sql(cdPgCred)
                : " AND PG_CRED.NR_DP = " + Sql(numeroTexto(controle<QLineEdit>("TxtDUP")->text())) +
                      " AND PG_CRED.PARC = " + Sql(numeroTexto(controle<QLineEdit>("TxtParc")->text()));
        if (mContaDigitalHabilitada) atualizaOrdemDoTitulo(condicao);
        if (!carregaTitulo(condicao)) {
            MostraRegistroNaoLocalizado();
            // Leaves the blank mode in mEstado, which the toolbar update after the try block then
            // shows.
            Limpar();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        // A failed query shows its error and leaves the screen as it was.
        bool conexao = false;
        TrataErro(e, true, true, false, conexao, false, "");
    }
    // The mode is read afresh here: the display or Limpar may have changed it since the search
    // began.
    AtualizaBarraFerramentas(mEstado, false);
    setEnabled(true);
    MostraCursorNormal();
}

// Opens the search dialog, which answers through two globals: gRetornoPesquisa with the key and
// gRetornoPesquisa2 with the branch. An empty answer, such as a cancelled search, clears the
// screen, including a title that was on it.
void PG_CRED::Pesquisar()
{
    int16_t layout = 0;
    PesquisaContasPagar(layout, 0);
    if (gRetornoPesquisa.nulo() || gRetornoPesquisa.textoOu("").empty()) {
        Limpar();
        return;
    }
    // The branch goes into its box before the condition is built, because the condition reads it
    // from there. Keys are looked up within a branch, so the old branch would find another title
    // or none.
    controle<QLineEdit>("TXT_FILIAL")->setText(u(gRetornoPesquisa2.textoOu("")));
    saiDaFilial();
    mCdPgCred = static_cast<long>(gRetornoPesquisa.decimalOu(0).paraInteiro());
    if (mContaDigitalHabilitada) AtualizaOrdemPagamentoStone(mCdPgCred);
    try {
        carregaTitulo("PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " +
                      Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text())) +
                      " AND PG_CRED.CD_PG_CRED = " + Sql(mCdPgCred));
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, true, false, conexao, false, "");
    }
}

// Shows the row in gRecordset and decides what may be edited. It goes from the identity and
// amounts to the status, then the payments, the block check, the other tabs and at last the edit
// policy. Each later stage may override the mode and the enabled areas set by an earlier one, so
// they cannot be reordered freely.
void PG_CRED::Mostra_Dados()
{
    try {
        db::Recordset& r = gRecordset;
        const int qt = static_cast<int>(r["QT_PARC"].inteiroOu(0)),
                  parc = static_cast<int>(r["PARC"].inteiroOu(0));
        mQtdParcelas = qt;
        controle<QLabel>("LBL_PARC_TOT")->setText(u(zeros(qt, 2)));
        SetasParcela setas = SetasDeParcela(qt, parc);
        controle<QPushButton>("BTN_PROD_ESQ")->setEnabled(setas.anterior);
        controle<QPushButton>("BTN_PROD_DIR")->setEnabled(setas.proxima);

        controle<QGroupBox>("FrameTipoDuplicata")->setEnabled(false);
        mTituloPrevisao = false;
        // TP_DP 5 is a forecast: it keeps its entry areas and the choice of kind enabled.
        // Replication starts from the first instalment, so instalment 2 of a forecast leaves the
        // button off.
        if (r["TP_DP"].inteiroOu(0) == 5) {
            // A cancelled forecast is not replicated.
            if (parc == 1 && r["STS_DP"].inteiroOu(0) != 3)
                controle<QPushButton>("CMD_DUPL")->setEnabled(true);
            for (const char* n : {"picFrame3", "picBackgroundCodigoBarras", "FrameTipoDuplicata"})
                controle<QWidget>(n)->setEnabled(true);
            controle<QRadioButton>("OptPrevisao")->setChecked(true);
            mTituloPrevisao = true;
        } else {
            controle<QRadioButton>("OptProvisao")->setChecked(true);
        }
        // Copied now because r is a reference to the global gRecordset, which a later loader
        // reuses, while the edit policy near the end still needs the status. It is 0 when the
        // title has no active order.
        const int statusOrdem = static_cast<int>(r["CD_STATUS"].inteiroOu(0));
        mCdNfEntrada = static_cast<long>(r["CD_NF"].inteiroOu(0));
        // From here on the screen is tied to this title. The branch, year, number and instalment
        // are kept apart from the boxes, whose text the user can change, and guardaLinhaCarregada
        // takes the row while it can still be read.
        mCdPgCred = mCdPgCredCarregado = static_cast<long>(r["CD_PG_CRED"].inteiro());
        mFilialCarregada = static_cast<long>(r["CD_FILIAL"].inteiro());
        mAnoCarregado = numeroTexto(u(r["ANO"].textoOu("")));
        mNrDpCarregado = static_cast<long>(r["NR_DP"].inteiroOu(0));
        mParcCarregada = parc;
        guardaLinhaCarregada(r);

        controle<QLineEdit>("TXT_FILIAL")->setText(u(zeros(r["CD_FILIAL"].inteiro(), 3)));
        controle<QLabel>("LBL_FILIAL")
            ->setText(u(MontaCabecalhoFilial(1, static_cast<int32_t>(r["CD_FILIAL"].inteiro()), "")));
        controle<QLineEdit>("TXT_ANO")->setText(u(r["ANO"].textoOu("")));
        controle<QLineEdit>("TxtDUP")->setText(u(zeros(r["NR_DP"].inteiroOu(0), 4)));
        controle<QLineEdit>("TxtParc")->setText(u(zeros(parc, 2)));
        controle<QLineEdit>("Txt_Parc_Lanc")->setText(u(zeros(parc, 2)));
        controle<QLineEdit>("Txt_Nr_Banco")->setText(u(r["NR_BOLETA"].textoOu(" ")));
        controle<QLineEdit>("TxtCd_Forn")->setText(u(zeros(r["CD_FORN"].inteiroOu(0), 4)));
        controle<QLineEdit>("Txt_Titulo")->setText(u(r["NR_TIT"].textoOu("")));
        controle<QLineEdit>("TxtNm_Forn")->setText(u(Apara(r["NM_FANT"].textoOu(""))));
        const Decimal valor = r["VLR_DP"].decimalOu(0), desc = r["VLR_DESC"].decimalOu(0),
                      devo = r["VLR_DEVOLUCAO"].decimalOu(0), juros = r["VLR_JUROS"].decimalOu(0),
                      outras = r["VLR_DESP_OUTR"].decimalOu(0);
        // The discount is shown after the return has been taken into account. The same figure goes
        // into ValorLiquido below, so the net value agrees with the boxes on the screen.
        const Decimal descMostrado = DescontoMostrado(desc, devo);
        controle<QLineEdit>("Txt_Valor")->setText(u(padrao(valor)));
        controle<QLineEdit>("TXT_VLR_DESC")->setText(u(padrao(descMostrado)));
        controle<QLineEdit>("TXT_VLR_DEVO")->setText(u(padrao(devo)));
        controle<QLineEdit>("Txt_Vl_Juros")->setText(u(padrao(juros)));
        controle<QLineEdit>("TXT_VLR_DESP_OUTR")->setText(u(padrao(outras)));
        controle<QLabel>("StatusBar1_1")
            ->setText(u(r["DT_CAD"].nulo() ? "" : r["DT_CAD"].dataHora().textoBr()));
        controle<QLabel>("StatusBar1_2")
            ->setText(
                u(r["DT_ULT_ALT"].nulo() ? "Não houve alteração" : r["DT_ULT_ALT"].dataHora().textoBr()));
        controle<QLabel>("StatusBar1_3")
            ->setText(
                u("Resp. Atualização: " + BuscaNomeUsuario(static_cast<int32_t>(r["CD_USU"].inteiroOu(0)))));

        if (auto dda = LinhaDda(r["CAMINHO_NOME_ARQUIVO"].textoOu(""), r["DUP_CONC"].inteiroOu(0) > 0))
            controle<QLabel>("LBL_DUP_CONC")->setText(u(*dda));
        controle<QLineEdit>("TxtCdImposto")->setText(u(Sql(r["CD_IMP"].inteiroOu(0))));
        BuscaImpostoVinculado(1);

        // The withheld taxes of the duplicate's first instalment count on that instalment only.
        const Decimal irrf = Decimal::deDouble(calculaIrrfRateado(r["NR_DP"].textoOu("0")));
        // Needs the tax computed just above. The net is worked out from the row's amounts instead
        // of being read from the database, and the balance further down falls back on it.
        const Decimal liquido = ValorLiquido(valor, outras, juros, devo, descMostrado, irrf);
        controle<QLineEdit>("Txt_Vl_Liq")->setText(u(padrao(liquido)));
        controle<QLineEdit>("TxtImposto")->setText(u(padrao(irrf)));

        controle<CaixaMascara>("MSK_DTEMISSAO")
            ->defineText(r["DT_EMIS"].nulo() ? "" : r["DT_EMIS"].dataHora().textoBr());
        controle<CaixaMascara>("MSK_DTVENCTO")
            ->defineText(r["DT_VENCTO"].nulo() ? "" : r["DT_VENCTO"].dataHora().textoBr());
        controle<DataCombo>("Cbo_Banc")->defineBoundText(r["CD_BC"].valor());
        controle<QTextEdit>("TXT_HIST")->setPlainText(u(r["HIST"].textoOu("")));
        controle<QLineEdit>("TXT_CD_HIST")->setText(u(Sql(r["CD_HIST"].inteiroOu(0))));
        controle<QLabel>("LBL_HIST")->setText(u(r["DS_HIST"].textoOu("")));
        controle<QLineEdit>("TXT_CD_BARRAS")->setText(u(r["CD_BARRAS_BOLETA"].textoOu("")));
        controle<QComboBox>("CboForma_cob")->setCurrentIndex(static_cast<int>(r["COB"].inteiroOu(0)));
        // A title without a row in the balance view has a null balance and takes the net value:
        // with a net of 950,00 the balance also shows 950,00. The net box must therefore be filled
        // before this line.
        controle<QLineEdit>("Txt_Saldo")
            ->setText(r["VLR_SLD"].nulo() ? controle<QLineEdit>("Txt_Vl_Liq")->text()
                                          : u(padrao(r["VLR_SLD"].decimal())));
        controle<QComboBox>("cboTipoFatura")
            ->setCurrentIndex(static_cast<int>(r["TIPO_FATURA"].inteiroOu(0)));
        // The bank's number can be typed only while it is missing. A null NR_BOLETA was shown as
        // one blank, which Apara trims to empty, so the box is enabled; a stored number locks it.
        controle<QLineEdit>("Txt_Nr_Banco")
            ->setEnabled(Apara(controle<QLineEdit>("Txt_Nr_Banco")->text().toStdString()).empty());

        const int sts = static_cast<int>(r["STS_DP"].inteiroOu(0));
        SituacaoTitulo situacao = SituacaoPorStatus(sts);
        // A status that SituacaoPorStatus does not know changes neither the caption nor the mode.
        if (situacao.conhecida) {
            controle<QLabel>("LBL_SIT")->setText(u(situacao.legenda));
            if (situacao.liberaFrm) Libera_Frm();
            mEstado = situacao.modo;
        }
        if (mCdNfEntrada == 0)
            controle<QLabel>("Lbl_TP")->setText(u("DUPLICATA PROVENIENTE LANÇAMENTO MANUAL"));
        controle<QWidget>("TDBGridNotasFiscais")->setEnabled(true);
        controle<QWidget>("DBG_IMPOSTO")->setEnabled(true);
        // Needs the caption and mode set just above: it compares the caption and, when a partly
        // settled title has no payments left, changes both.
        BuscaCredDuplicata();
        CarregaCentrosCusto();

        const bool bloqueada =
            ExisteBloqueioDuplicata(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text()), mCdPgCred);
        // Comes after the payments because they may have opened the form for alteration. A blocked
        // title overrides that and is shown for consultation only.
        if (bloqueada) {
            mEstado = kModoConsulta;
            Desabilita_frm();
            controle<QLabel>("LBL_SIT")->setText(u(kSitBloqueada));
        }
        controle<QLineEdit>("Txt_Parc_Lanc")->setEnabled(false);
        // The remaining tabs; the audit loader reuses gRecordset, so the title row is read by now.
        CarregaDespesas(0, sts);
        CarregaNotasFiscais();
        CarregaImpostos();
        CarregaRemessasCnab();
        CarregaOcorrenciasCnab();
        CarregaDuplicatasImpostos();
        CarregaAlteracoesAuditoria();
        CarregaLoteLiberacao();
        CarregaOcorrenciasStone();
        SetaFoco(controle<QWidget>("Txt_Nr_Banco"));
        // Read after the payments and the block check, the two steps that may replace the caption.
        // The colour and the edit policy both work with this final text.
        const QString legenda = controle<QLabel>("LBL_SIT")->text();
        controle<QLabel>("LBL_SIT")->setStyleSheet(
            legenda == u("CANCELADA") || legenda == u(kSitBloqueada) ? "color: red" : "color: black");
        MostraCursorNormal();
        AtualizaBarraFerramentas(mEstado, false);

        // The edit policy; the setting is the current company's.
        db::Recordset flag = SelecionaFinanceiro(
            "PRC_EMP_CONFIG", "VALOR",
            "CD_EMP = " + EmpSql() + " AND CD_CHAVE = 'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO'");
        // Collects what the edit policy depends on: the company's setting, the kind, the final
        // caption, the order's status, the block and the mode reached so far. DecideEdicao turns
        // this into one decision, and this code does no more than apply it.
        EntradaEdicao e;
        e.desbloqueiaEdicao = flag.aberto() && !flag.eof() && Apara(flag["VALOR"].textoOu("")) == "1";
        e.provisao = controle<QRadioButton>("OptProvisao")->isChecked();
        e.previsao = controle<QRadioButton>("OptPrevisao")->isChecked();
        e.legenda = legenda.toStdString();
        e.statusOrdem = statusOrdem;
        e.bloqueada = bloqueada;
        e.modoAtual = mEstado;
        DecisaoEdicao d = DecideEdicao(e);
        // Without a change, the areas and mode from the earlier stages stand. With one, the frames
        // are set first, and the tax and bar code controls are then switched off one by one where
        // the decision says so, since enabling a frame does not touch the own flag of a control
        // inside it.
        if (d.altera) {
            for (const char* n :
                 {"picFrame1", "picFrame3", "picBackgroundCodigoBarras", "FrameTipoDuplicata"})
                controle<QWidget>(n)->setEnabled(d.areasHabilitadas);
            controle<QWidget>("CMD_PESQ_HIST")->setEnabled(d.pesquisaHistorico);
            if (d.desabilitaImposto)
                for (const char* n : {"DBG_IMPOSTO", "TxtCdImposto", "CmdPesquisaImposto", "TxtDsImposto"})
                    controle<QWidget>(n)->setEnabled(false);
            if (d.desabilitaCodigoBarras) controle<QWidget>("TXT_CD_BARRAS")->setEnabled(false);
            mEstado = d.modo;
            AtualizaBarraFerramentas(mEstado, false);
        }
        // A settlement that stood taken as the record of a bank payment is said once, with the title
        // shown: by the refresh that recorded the finish, or recorded now for a finish of the release
        // before. What the bank did that the payables could not record is said each time.
        if (const std::string unico = mPainelBoletoStone->TomaAvisoUnico(mFilialCarregada, mCdPgCred);
            !unico.empty())
            MostraAdvertencia(unico);
        // Each of the three texts is empty when there is nothing to tell, so a title may open with
        // none, one or several messages. They use the key of the loaded title, not what is typed
        // in the boxes.
        if (const std::string unico = RegistraBaixasTomadas(mFilialCarregada, mCdPgCred); !unico.empty())
            MostraAdvertencia(unico);
        if (const std::string aviso = AvisoOrdensPagamento(mFilialCarregada, mCdPgCred); !aviso.empty())
            MostraAdvertencia(aviso);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        // A display that failed half-way is never left open for entry.
        bool conexao = false;
        TrataErro(e, true, true, false, conexao, false, "");
        Desabilita_frm();
        mEstado = kModoConsulta;
        MostraCursorNormal();
        AtualizaBarraFerramentas(mEstado, false);
    }
}

// Fills the payments tab from the settlements of the title and shows their total. It expects the
// branch box, the fee box and the situation caption to be filled already. When there are no
// payments it may also correct the stored status of the title.
void PG_CRED::BuscaCredDuplicata()
{
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridPagamentos");
    // The text starts with a separator, so the first column has no caption and is hidden. With it
    // there are 14 columns, the number of entries in celulas below, and the two must be changed
    // together.
    const QStringList titulos =
        u("|Baixas|Data Pgto|Valor Baixa|Vlr Taxa (+)|Vlr Juros (+)|Vlr Desc(-)|Vlr Imposto(-)|"
          "Vlr devolução(-)|Total Pago|Banco|Conta|Histórico|Autenticação")
            .split('|');
    grade->setColumnCount(static_cast<int>(titulos.size()));
    grade->setRowCount(1);
    for (int c = 0; c < titulos.size(); ++c)
        grade->setItem(0, c, new QTableWidgetItem(titulos[c]));
    grade->setColumnHidden(0, true);
    const std::string chave = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " +
                              Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text())) +
                              " AND CD_PG_CRED = " + Sql(mCdPgCred);
    gRecordsetAux = SelecionaFinanceiro("V_PG_DEB_HIST", "*", chave, "CD_DP_LANC");
    db::Recordset& rs = gRecordsetAux;
    if (!rs.aberto() || rs.eof()) {
        // Row 0 holds the captions, so two rows leave one blank line below them.
        grade->setRowCount(2);
        controle<QLabel>("LBL_TOTAL_PAGAMENTO")->setText("0,00");
        // A title marked as partly settled but without any payment goes back to status 0 in the
        // database, and the screen is opened for alteration to match.
        if (controle<QLabel>("LBL_SIT")->text().toUpper() == u("LIQUIDADA PARCIALMENTE")) {
            AtualizaPares("PG_CRED", {{"STS_DP", "0"}}, chave);
            // The copy kept at loading has to follow the update just made; otherwise the check
            // before a write would see a difference that this screen itself caused.
            mLinhaCarregada["STS_DP"] = db::Valor(0LL);
            controle<QLabel>("LBL_SIT")->setText(u("NÃO LIQUIDADA"));
            Libera_Frm();
            mEstado = kModoAlteracao;
        }
        return;
    }
    // The payments are read twice because TaxasPagamentos needs the histories of all of them,
    // along with the title's fees, before it can give the fee of each one.
    std::vector<std::string> historicos;
    for (; !rs.eof(); rs.moveNext())
        historicos.push_back(rs["HIST"].textoOu(""));
    const std::vector<Decimal> taxas =
        TaxasPagamentos(historicos, valorTela(controle<QLineEdit>("TXT_VLR_DESP_OUTR")->text()));
    Decimal soma;
    int linha = 1;
    // Back to the first payment. linha is the grid row, which starts at 1 below the captions, so
    // the payment in row 1 takes taxas[0]; both passes must go through the rows in the same order.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++linha) {
        const Decimal pgto = rs["VL_PGTO"].decimalOu(0), juros = rs["VL_JUR"].decimalOu(0),
                      desc = rs["VL_DESC"].decimalOu(0), imp = rs["VL_IMP"].decimalOu(0),
                      devo = rs["VLR_DEVOLUCAO"].decimalOu(0), taxa = taxas[static_cast<size_t>(linha - 1)];
        // The fee is not passed on because it is already part of the amount paid. A payment of
        // 100,00 with a fee of 5,00 is shown as 95,00 settled plus 5,00 fee, and the total starts
        // from the 100,00.
        const Decimal total = TotalPago(pgto, juros, desc, imp, devo);
        soma += total;
        const std::string celulas[] = {"",
                                       zeros(rs["CD_DP_LANC"].inteiroOu(0), 4),
                                       rs["DT_PAG"].nulo() ? "" : rs["DT_PAG"].dataHora().textoBr(),
                                       padrao(pgto - taxa),
                                       padrao(taxa),
                                       padrao(juros),
                                       padrao(desc),
                                       padrao(imp),
                                       padrao(devo),
                                       padrao(total),
                                       rs["CD_BC"].textoOu(""),
                                       rs["NR_CNT"].textoOu(""),
                                       rs["HIST"].textoOu(""),
                                       rs["AUTENTICACAO"].textoOu("")};
        grade->setRowCount(linha + 1);
        for (int c = 0; c < 14; ++c) {
            auto* item = new QTableWidgetItem(u(celulas[c]));
            // Columns 6 to 8 are the discount, the tax and the return, the ones captioned with
            // (-); column 9 is the total.
            if (c >= 6 && c <= 8) item->setForeground(Qt::red);
            if (c == 9) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            grade->setItem(linha, c, item);
        }
    }
    controle<QLabel>("LBL_TOTAL_PAGAMENTO")->setText(u(padrao(soma)));
}

// Gives the single instance of the screen, creating and loading it when none is open. The caller
// gets a reference to a widget that deletes itself on closing, so it must not be kept for later
// use.
PG_CRED& AbrePgCred(QWidget* pai)
{
    // Released when it closes, so the next opening loads it anew (cleared, mode 1); an open one comes
    // to the front as it is, with the title typed in it.
    PG_CRED* tela = gPgCred.data();
    if (!tela) {
        tela = new PG_CRED(pai);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        // Recorded before Form_Load, because a refused access closes the screen in there and
        // closeEvent clears this pointer. The comparison after the load relies on that to tell a
        // refusal from a normal opening.
        gPgCred = tela;
        tela->Form_Load();
        // The reference is still valid at this point, as Qt deletes the closed widget later, but
        // the screen is neither shown nor made active.
        if (gPgCred != tela) return *tela; // refused: it closed itself and goes away
    }
    TrazParaFrente(*tela);
    DefineTelaAtiva(tela);
    return *tela;
}

} // namespace ambrel
