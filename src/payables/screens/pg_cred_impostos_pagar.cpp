// Payables for withheld taxes on the payable-title screen: the panel that the save shows when the
// title withholds taxes, proposing one payable per tax to the body that collects it; its save, which
// writes the title and those payables with their links in one transaction; its cancel; and the tab
// of a shown title's tax payables, whose right-click menu cancels one of them.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "data/caixas_adiadas.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/engines/consultas_financeiras.h"
#include "payables/engines/contas_pagar.h"
#include "payables/engines/matrizes.h"
#include "payables/engines/rateio.h"
#include "payables/engines/vinculos.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_gravacao.h"
#include "platform/caixa_mascara.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"

namespace ambrel {

using namespace pgcred;

namespace {

// Array columns of mArrayDupImpostos.
enum ColunaDup : int {
    kCodigo = 1,
    kNomeImposto = 2,
    kValor = 3,
    kVencimento = 4,
    kFornecedor = 5,
    kDespesa = 6,
    kHistorico = 7,
    kCdDesp = 8,
    kCdForn = 9,
    kCdHist = 10
};

// Columns of the title's tax array mArrayImpostos (a row of it and of the proposal are the same tax).
constexpr int kImpostoCodigo = 1, kImpostoNome = 2;

constexpr const char* kSemRetencoes = "Não foi possível gravar as Retenções, Verifique!";
constexpr const char* kPropostaMudou =
    "Os impostos retidos do título mudaram desde a proposta das duplicatas. Grave novamente.";

long long inteiroCelula(const ArrayGrade& a, int linha, int coluna)
{
    return ValorExibidoOuZero(celula(a, linha, coluna)).paraInteiro();
}

// The first n characters of a text (not bytes).
std::string inicio(const std::string& texto, int n)
{
    return u(texto).left(n).toStdString();
}

} // namespace

void PG_CRED::montaPainelDupImpostos()
{
    auto* painel = controle<QGroupBox>("PIC_GERAR_DUP_IMPOSTOS");
    painel->setTitle(QString());
    painel->setAutoFillBackground(true);
    painel->setFixedSize(737, 245); // 11055 x 3675 twips
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(4, 4, 4, 4);
    auto rotulo = [&](const char* nome, const char* texto, const char* estilo) {
        auto* r = new QLabel(u(texto), painel);
        r->setObjectName(nome);
        r->setStyleSheet(estilo);
        r->setWordWrap(true);
        return r;
    };
    l->addWidget(rotulo("Label25", "Gerar Duplicatas - Impostos Retidos",
                        "background-color: #C00000; color: white; font-weight: bold; padding: 2px;"));
    l->addWidget(
        rotulo("Label28",
               "Este Fornecedor tem imposto a reter, Utilize a tela abaixo para gerar as informações "
               "de contas a pagar das retenções.",
               "color: #0000C0; font-weight: bold;"));
    auto* opcoes = new QHBoxLayout;
    QLabel* pergunta = rotulo("Label27", "Gerar Duplicatas para os impostos retidos ?", "");
    pergunta->setWordWrap(false);
    opcoes->addWidget(pergunta);
    auto* sim = new QRadioButton(u("Sim"), painel);
    sim->setObjectName("optGerarDupSim");
    auto* nao = new QRadioButton(u("Não"), painel);
    nao->setObjectName("optGerarDupNao");
    auto* grupo = new QButtonGroup(painel);
    grupo->addButton(sim);
    grupo->addButton(nao);
    sim->setChecked(true);
    opcoes->addWidget(sim);
    opcoes->addWidget(nao);
    opcoes->addStretch();
    l->addLayout(opcoes);
    auto* grade = controle<GradeDados>("TDB_GERAR_DUP_IMPOSTOS");
    grade->setToolTip(u("Impostos a serem descontados no pagto da duplicata"));
    grade->defineColunas({u("Código"), u("Imposto"), u("Valor Retido"), u("Vencimento"), u("Fornecedor"),
                          u("Despesa"), u("Histórico"), u("Cd.Desp."), u("Cd.Forn."), u("Cd.Hist.")});
    // Only the due dates are the user's: the rest comes from the title's taxes and the tax catalogue,
    // and the save takes the tax, its name and amount from the title's tax row.
    grade->defineColunasSomenteLeitura({kCodigo - 1, kNomeImposto - 1, kValor - 1, kFornecedor - 1,
                                        kDespesa - 1, kHistorico - 1, kCdDesp - 1, kCdForn - 1, kCdHist - 1});
    grade->setWordWrap(false);
    l->addWidget(grade, 1);
    auto* rodape = new QHBoxLayout;
    auto* gravar = new QPushButton(u("&Gravar"), painel);
    gravar->setObjectName("CMD_EFETUAR_GRAVACAO");
    auto* cancelar = new QPushButton(u("Cancelar"), painel);
    cancelar->setObjectName("CMD_CANCELAR_GRAVACAO");
    rodape->addWidget(
        rotulo("lblOBS", "Obs.: As duplicatas ainda não foram gravadas, clique em 'Gravar' ou 'Cancelar'.",
               "color: #C00000; font-weight: bold;"),
        1);
    rodape->addWidget(gravar);
    rodape->addWidget(cancelar);
    l->addLayout(rodape);

    // "Não" saves the title alone: the proposal is hidden. The choice stays while the screen is open.
    connect(sim, &QRadioButton::toggled, grade, &QWidget::setVisible);
    connect(gravar, &QPushButton::clicked, this, [this] { CMD_EFETUAR_GRAVACAO_Click(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { CMD_CANCELAR_GRAVACAO_Click(); });

    QTableWidget* aba = controle<QTableWidget>("MSHFlexGridDuplicataImposto");
    aba->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(aba, &QWidget::customContextMenuRequested, this, [this, aba](const QPoint& p) {
        if (QTableWidgetItem* it = aba->itemAt(p)) aba->setCurrentCell(it->row(), it->column());
        MSHFlexGridDuplicataImposto_MouseUp(2);
    });
}

void PG_CRED::MostraPainelDupImpostos()
{
    Desabilita_frm();
    GeraGridDupPagarImpostos();
    auto* painel = controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    painel->move(std::max(0, (width() - painel->width()) / 2), 86); // top 1290 twips
    painel->show();
    painel->raise();
    auto* grade = controle<GradeDados>("TDB_GERAR_DUP_IMPOSTOS");
    int coluna = 0;
    for (int largura : {55, 90, 80, 80, 190, 110, 110})
        grade->setColumnWidth(coluna++, largura);
    for (int c : {kCdDesp, kCdForn, kCdHist})
        grade->setColumnHidden(c - 1, true);
    grade->setVisible(controle<QRadioButton>("optGerarDupSim")->isChecked());
}

void PG_CRED::GeraGridDupPagarImpostos()
{
    const int linhas = std::max(mArrayImpostos.UpperBound(1), 0);
    mArrayDupImpostos.Clear();
    mArrayDupImpostos.ReDim(1, linhas, 1, kCdHist);
    const std::string emp = EmpSql();
    for (int i = 1; i <= linhas; ++i) {
        if (ValorRetido(mArrayImpostos, i) <= Decimal(0)) continue;
        const std::string codigo = Apara(celula(mArrayImpostos, i, 1));
        mArrayDupImpostos.SetValue(i, kCodigo, codigo);
        mArrayDupImpostos.SetValue(i, kNomeImposto, celula(mArrayImpostos, i, 2));
        mArrayDupImpostos.SetValue(i, kValor, celula(mArrayImpostos, i, 5));
        const long cd = numeroTexto(u(codigo));
        db::Recordset rs = AbreConsulta(
            "SELECT ISNULL(CTB_HIST.DS_HIST, ' ') AS DS_HIST, ISNULL(GLB_DESP_REC.DS_DESP_REC, ' ') AS "
            "DS_DESP_REC, ISNULL(PG_FORN.RZ_FORN, ' ') AS RZ_FORN, ISNULL(GLB_IMPOSTOS.CD_DESP_REC, 0) AS "
            "CD_DESP_REC, ISNULL(GLB_IMPOSTOS.CD_FORN, 0) AS CD_FORN, ISNULL(GLB_IMPOSTOS.CD_HIST, 0) AS "
            "CD_HIST, "
            "ISNULL(GLB_IMPOSTOS.FLAG_MES_IMPOSTO, 0) AS FLAG_MES_IMPOSTO FROM GLB_IMPOSTOS LEFT JOIN "
            "CTB_HIST ON "
            "GLB_IMPOSTOS.CD_HIST = CTB_HIST.CD_HIST AND CTB_HIST.CD_EMP = " +
            emp +
            " LEFT JOIN GLB_DESP_REC ON GLB_IMPOSTOS.CD_DESP_REC = GLB_DESP_REC.CD_DESP_REC AND "
            "GLB_DESP_REC.CD_EMP = " +
            emp + " LEFT JOIN PG_FORN ON GLB_IMPOSTOS.CD_FORN = PG_FORN.CD_FORN AND PG_FORN.CD_EMP = " + emp +
            " WHERE GLB_IMPOSTOS.CD_CTR = " + Sql(cd));
        if (!rs.aberto() || rs.eof()) continue;
        // The tax's own rule from the title's due date (month flag 2) or its emission date.
        const char* campoBase = rs["FLAG_MES_IMPOSTO"].inteiroOu(0) == 2 ? "MSK_DTVENCTO" : "MSK_DTEMISSAO";
        const std::string base = controle<CaixaMascara>(campoBase)->Text();
        if (DataHora::deTextoBr(Apara(base)))
            mArrayDupImpostos.SetValue(i, kVencimento, CalculaVencimentoImposto(base, static_cast<int>(cd)));
        const std::string historico = Apara(rs["DS_HIST"].textoOu("")),
                          despesa = Apara(rs["DS_DESP_REC"].textoOu("")),
                          fornecedor = Apara(rs["RZ_FORN"].textoOu(""));
        if (historico.empty() || despesa.empty() || fornecedor.empty()) {
            mArrayDupImpostos.SetValue(i, kFornecedor,
                                       "** NÃO SERÁ GERADO DUPLICATA. VERIFIQUE CADASTRO DO IMPOSTO.");
            mArrayDupImpostos.SetValue(i, kDespesa, "** VERIF. CAD. IMPOSTO **");
            mArrayDupImpostos.SetValue(i, kHistorico, "** VERIF. CAD. IMPOSTO **");
            for (int c : {kCdDesp, kCdForn, kCdHist})
                mArrayDupImpostos.SetValue(i, c, "0");
            continue;
        }
        mArrayDupImpostos.SetValue(i, kFornecedor, rs["RZ_FORN"].textoOu(""));
        mArrayDupImpostos.SetValue(i, kDespesa, rs["DS_DESP_REC"].textoOu(""));
        mArrayDupImpostos.SetValue(i, kHistorico, rs["DS_HIST"].textoOu(""));
        mArrayDupImpostos.SetValue(i, kCdDesp, std::to_string(rs["CD_DESP_REC"].inteiroOu(0)));
        mArrayDupImpostos.SetValue(i, kCdForn, std::to_string(rs["CD_FORN"].inteiroOu(0)));
        mArrayDupImpostos.SetValue(i, kCdHist, std::to_string(rs["CD_HIST"].inteiroOu(0)));
    }
    controle<GradeDados>("TDB_GERAR_DUP_IMPOSTOS")->modelo()->recarrega();
}

void PG_CRED::CMD_EFETUAR_GRAVACAO_Click()
{
    if (gravandoDupImpostos_ || controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden()) return;
    // The panel's own button saves the title shown, as the toolbar's save does: a header typed over a
    // stored title, or a search whose load failed, is refused before anything is sent.
    if (recusaChaveAlterada("gravar")) return;
    // One save at a time; the toolbar is off while it runs.
    const bool ocupado = mOcupado;
    gravandoDupImpostos_ = mOcupado = true;
    AtualizaBarraFerramentas(0, false);
    MostraAmpulheta();
    struct Fim {
        PG_CRED& t;
        bool ocupado;
        ~Fim()
        {
            t.gravandoDupImpostos_ = false;
            t.mOcupado = ocupado;
            AtualizaBarraFerramentas(t.mEstado, false);
            MostraCursorNormal();
        }
    } fim{*this, ocupado};

    QWidget* painel = controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS");
    // The proposal too: a due date typed in it is read below.
    for (const char* g : {"TDBGridDespesas", "TDBGridNotasFiscais", "TDB_GERAR_DUP_IMPOSTOS"})
        controle<GradeDados>(g)->confirmaEdicao();
    // A failed save keeps the title on the screen with its own keys.
    const long cdPgCred = mCdPgCred;
    const bool parcelaUnica = mParcelaUnica;
    std::string mensagem;
    // The boxes of the title writer's refusals wait for the rollback.
    std::optional<CaixasAdiadas> adiadas;
    try {
        // With the replication panel open this save writes the forecasts: it asks first what that
        // panel's "Gravar" asks, so that no button writes a series twice or under a lock. A refusal
        // writes nothing and leaves the list open to be corrected.
        if (!controle<QWidget>("PFProvisionamento")->isHidden() && recusaReplicacao()) {
            painel->hide();
            return;
        }
        // The re-save deletes the stored title's tax payables; "Não" writes none again. Asked before
        // the transaction: a No leaves everything as it is and the panel open.
        if (controle<QRadioButton>("optGerarDupNao")->isChecked() &&
            controle<QWidget>("PFProvisionamento")->isHidden() && temDuplicatasImpostos() &&
            MostraPergunta("As duplicatas dos impostos retidos já geradas serão excluídas. Confirma?") !=
                vbYes)
            return;
        adiadas.emplace();
        gConexao.iniciaTransacao();
        mCdPgCredGravado = 0;
        mAvisoRateios.clear();
        bool ok = !controle<QWidget>("PFProvisionamento")->isHidden() ? GravaReplicacaoPrevisao()
                                                                      : MontaGravacaoDuplicata();
        if (ok && controle<QRadioButton>("optGerarDupSim")->isChecked()) {
            std::string retorno;
            if (!GravaDuplicatasImpostos(retorno)) {
                ok = false;
                mensagem = Apara(retorno).empty() ? kSemRetencoes : retorno;
            }
        }
        if (ok) {
            gConexao.confirma();
            adiadas.reset();
            MostraInformacao("Registro gravado com sucesso.");
            if (!mAvisoRateios.empty()) MostraAdvertencia(mAvisoRateios);
            painel->hide();
            const std::string lista = mListaRatDesp;
            Limpar();
            if (!lista.empty() && ExisteRateioCentroCusto(lista)) {
                PG_CENTRO_CUSTO_RAT& centros = AbrePgCentroCustoRat(parentWidget());
                centros.boolObrigaCentroCusto = true;
                centros.InicializaVariaveis(lista, 0);
            }
            return;
        }
        gConexao.desfaz();
        adiadas.reset();
        mCdPgCred = cdPgCred;
        mParcelaUnica = parcelaUnica;
        // A refusal of the tax payables: the title stays on the screen to be corrected.
        if (!mensagem.empty()) {
            MostraInconsistencia(mensagem);
            painel->hide();
            Libera_Frm();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        mCdPgCred = cdPgCred;
        mParcelaUnica = parcelaUnica;
        trataErroTransacao(e);
        adiadas.reset();
    }
}

bool PG_CRED::temDuplicatasImpostos()
{
    if (mCdPgCred <= 0) return false;
    db::Recordset rs = SelecionaFinanceiro("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED_IMP",
                                           condicaoTituloCarregado("PG_CRED_PG_CRED_IMP_RETIDO"), "", true);
    return rs.aberto() && !rs.eof();
}

bool PG_CRED::GravaDuplicatasImpostos(std::string& mensagem)
{
    bool resultado = false;
    // The payables are linked to a title written by this save.
    if (mCdPgCredGravado <= 0) return false;
    const long filial = filialGravacao();
    const auto emissao = DataHora::deTextoBr(Apara(controle<CaixaMascara>("MSK_DTEMISSAO")->Text()));
    const std::string numeroNota = PegaNumeroPrimeiraNotaFiscal();
    const std::string historico = Apara(controle<QTextEdit>("TXT_HIST")->toPlainText().toStdString());
    const db::Valor banco = controle<DataCombo>("Cbo_Banc")->BoundText();
    for (int i = mArrayDupImpostos.LowerBound(1); i <= mArrayDupImpostos.UpperBound(1); ++i) {
        // Blank rows and taxes whose registration is incomplete give no payable.
        if (inteiroCelula(mArrayDupImpostos, i, kCdDesp) == 0 ||
            inteiroCelula(mArrayDupImpostos, i, kCdForn) == 0 ||
            inteiroCelula(mArrayDupImpostos, i, kCdHist) == 0)
            continue;
        // The tax, its name and amount are the title's tax row's, which the title itself stores; the
        // proposal only shows them, and a proposal that no longer shows them is not written.
        const Decimal valor = ValorRetido(mArrayImpostos, i);
        const std::string codigo = celula(mArrayImpostos, i, kImpostoCodigo),
                          nomeImposto = celula(mArrayImpostos, i, kImpostoNome);
        if (valor <= Decimal(0) || codigo != celula(mArrayDupImpostos, i, kCodigo) ||
            nomeImposto != celula(mArrayDupImpostos, i, kNomeImposto) ||
            padrao(valor) != padrao(ValorExibidoOuZero(celula(mArrayDupImpostos, i, kValor)))) {
            mensagem = kPropostaMudou;
            return false;
        }
        const long long codigoImposto = numeroTexto(u(codigo));
        const auto vencimento = DataHora::deTextoBr(Apara(celula(mArrayDupImpostos, i, kVencimento)));
        if (!vencimento) {
            mensagem =
                "Data de vencimento inválida.\r\n\r\nPor favor digite as datas de vencimento dos impostos "
                "retidos .";
            return false;
        }
        db::Recordset titulos = CriaMatrizTitulos(), despesas = CriaMatrizDespesas(),
                      documentos = CriaMatrizDocumentos(), impostos = CriaMatrizImpostos();
        titulos.addNew();
        titulos["PARC"] = db::Valor(Decimal(1));
        titulos["DT_VENCTO"] = db::Valor(*vencimento);
        titulos["VLR_DP"] = db::Valor(valor);
        titulos["VLR_DESC"] = db::Valor(Decimal(0));
        titulos["VLR_DEVOLUCAO"] = db::Valor(Decimal(0));
        titulos["NR_TIT"] = db::Valor(numeroNota + " - " + inicio(nomeImposto, 5));
        if (emissao) titulos["DT_EMIS"] = db::Valor(*emissao);
        titulos["CD_HIST"] = db::Valor(Decimal(inteiroCelula(mArrayDupImpostos, i, kCdHist)));
        titulos["VLR_DESP_OUTR"] = db::Valor(Decimal(0));
        titulos["HIST"] = db::Valor(historico);
        titulos["CD_BARRAS"] = db::Valor(std::string());
        titulos["VLR_JUROS"] = db::Valor(Decimal(0));
        titulos["CD_IMPOSTO"] = db::Valor(Decimal(codigoImposto));
        titulos.update();
        if (mParcelaUnica) {
            despesas.addNew();
            despesas["CD_DESP"] = db::Valor(Decimal(inteiroCelula(mArrayDupImpostos, i, kCdDesp)));
            despesas["PERC_DESP"] = db::Valor(Decimal(100));
            despesas["VLR_DESP"] = db::Valor(valor);
            despesas["MES_ANO_REF"] = db::Valor(DataHora{vencimento->ano, vencimento->mes, 1});
            despesas["CD_RAT_DESP"] = db::Valor(Decimal(0));
            despesas.update();
            for (int n = mArrayNotasFiscais.LowerBound(1); n <= mArrayNotasFiscais.UpperBound(1); ++n) {
                if (Apara(celula(mArrayNotasFiscais, n, 1)).empty()) continue;
                const auto data = DataHora::deTextoBr(Apara(celula(mArrayNotasFiscais, n, 2)));
                if (!data) {
                    mensagem = "Data inválida! Nota Fiscal";
                    return false;
                }
                documentos.addNew();
                documentos["NR_NF"] = db::Valor(ValorExibidoOuZero(celula(mArrayNotasFiscais, n, 1)));
                documentos["DT_EMI_NF"] = db::Valor(*data);
                documentos["VLR_NF"] = db::Valor(ValorExibidoOuZero(celula(mArrayNotasFiscais, n, 3)));
                documentos.update();
            }
        }
        for (db::Recordset* rs : {&titulos, &despesas, &documentos})
            if (rs->recordCount() > 0) rs->moveFirst();
        ArgumentosContasPagar a;
        a.cdFilial = filial;
        a.cdForn = static_cast<long>(inteiroCelula(mArrayDupImpostos, i, kCdForn));
        a.tpCobranca = controle<QComboBox>("CboForma_cob")->currentIndex();
        a.tpDuplicata = kTpProvisao;
        a.cdBanco = static_cast<long>(banco.nulo() ? 0 : ValorExibidoOuZero(banco.texto()).paraInteiro());
        a.nrDp = nrDpGravacao();
        a.anoDp = static_cast<int>(anoGravacao());
        a.blnNumeroInformado = 0;
        // Every false of the writer undoes the whole save: no title goes without its tax payable.
        if (!GeraContasPagar(titulos, despesas, documentos, impostos, a)) return false;
        resultado = true;
        if (!GeraAssociacaoDuplicatasDupImpRetidos(mCdPgCredGravado, a.cdPgCredParc1,
                                                   static_cast<int>(codigoImposto)))
            return false;
    }
    return resultado;
}

bool PG_CRED::GeraAssociacaoDuplicatasDupImpRetidos(long lCdDpDup, long lCdDpImposto, int codImposto)
{
    return IncluiPares("PG_CRED_PG_CRED_IMP_RETIDO",
                       {{"CD_EMP", EmpSql()},
                        {"CD_FILIAL", Sql(filialGravacao())},
                        {"CD_PG_CRED", Sql(lCdDpDup)},
                        {"CD_PG_CRED_IMP", Sql(lCdDpImposto)},
                        {"CD_IMPOSTO", Sql(codImposto)}});
}

void PG_CRED::CMD_CANCELAR_GRAVACAO_Click()
{
    if (gravandoDupImpostos_) return;
    MostraAdvertencia("As duplicatas não foram gravadas .\r\n\r\nPara que sejam gravadas você deve repetir o "
                      "procedimento e clicar 'Gravar' .");
    controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->hide();
    Libera_Frm();
}

void PG_CRED::MSHFlexGridDuplicataImposto_MouseUp(int botao)
{
    if (botao != 2 || mOcupado) return;
    QTableWidget* g = controle<QTableWidget>("MSHFlexGridDuplicataImposto");
    const int linha = g->currentRow();
    auto texto = [&](int c) {
        QTableWidgetItem* it = linha > 0 ? g->item(linha, c) : nullptr;
        return it ? it->text().trimmed() : QString();
    };
    // Only an open payable of this title (not the title's own row, key 0) can be cancelled.
    bool numerico = false;
    const long status = texto(8).toLong(&numerico);
    if (numeroTexto(texto(7)) <= 0 || !numerico || status != 0) return;
    const int comando = UI().mostraMenu({{1, "Cancelar duplicata de imposto"}});
    UI().processaEventos();
    ExecutaComandoMenu(comando);
}

void PG_CRED::cancelaDupImpostoMenu()
{
    QTableWidget* g = controle<QTableWidget>("MSHFlexGridDuplicataImposto");
    const int linha = g->currentRow();
    QTableWidgetItem* it = linha > 0 ? g->item(linha, 7) : nullptr;
    const long chave = it ? numeroTexto(it->text()) : 0;
    if (chave <= 0) return;
    // The payable belongs to the title as loaded (the caller refused a header typed over it).
    const long filial = mFilialCarregada;
    mOcupado = true;
    mTransacaoOk = false;
    std::string historico;
    {
        // A refusal's box inside the transaction waits until it has ended.
        CaixasAdiadas adiadas;
        gConexao.iniciaTransacao();
        try {
            // The note goes into the title shown, which must still be as it was loaded.
            mTransacaoOk = reservaTituloCarregado() && CancelaDuplicataImposto(filial, chave) &&
                           ExcluiVinculoDupImposto(filial, chave) &&
                           RegistraCancelamentoDupImposto(filial, historico);
        } catch (...) {
            gConexao.desfaz();
            mOcupado = false;
            throw;
        }
        mOcupado = false;
        if (!mTransacaoOk) {
            gConexao.desfaz();
            adiadas.solta();
            MostraTransacaoNaoEfetuada();
            return;
        }
        gConexao.confirma();
    }
    // The note is the screen's own write, no change made elsewhere: the row kept as loaded holds it (the
    // screen's fields are not reloaded).
    mLinhaCarregada["HIST"] = db::Valor(historico);
    CarregaDuplicatasImpostos();
    MostraTransacaoEfetuada();
}

bool PG_CRED::CancelaDuplicataImposto(long filial, long chave)
{
    const std::string cond =
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial) + " AND CD_PG_CRED = " + Sql(chave);
    // The tab may be old: only a payable still open, and still linked to the title shown, is cancelled.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_CRED", "NR_TIT, HIST, STS_DP",
        cond + " AND EXISTS (SELECT 1 FROM PG_CRED_PG_CRED_IMP_RETIDO V WHERE V.CD_EMP = PG_CRED.CD_EMP AND "
               "V.CD_FILIAL = PG_CRED.CD_FILIAL AND V.CD_PG_CRED_IMP = PG_CRED.CD_PG_CRED AND V.CD_PG_CRED = " +
            Sql(mCdPgCredCarregado) + ")");
    if (!rs.aberto() || rs.eof() || rs["STS_DP"].inteiroOu(-1) != 0) return false;
    if (recusaOrdemPagamentoAtiva(filial, "= " + Sql(chave))) return false;
    const std::string nrTit = rs["NR_TIT"].textoOu(""), hist = rs["HIST"].textoOu("");
    if (!AtualizaPares("PG_CRED",
                       {{"STS_DP", "3"},
                        {"DT_ULT_ALT", FormataDataSql()},
                        {"CD_USU", Sql(gCodUsuario)},
                        {"NR_TIT", TextoSql(std::to_string(chave))},
                        {"HIST", TextoSql(hist + " Nr.Tit = " + nrTit)}},
                       cond))
        return false;
    return ExcluiRegistro("PG_CRED_CD_BARRAS", cond) &&
           ExcluiRegistro("STONE_BANKING_TITULO_DDA_VINCULO", cond);
}

bool PG_CRED::ExcluiVinculoDupImposto(long filial, long chave)
{
    const std::string daFilial = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial);
    if (!ExcluiRegistro("PG_CRED_PG_CRED_IMP_RETIDO", daFilial + " AND CD_PG_CRED_IMP = " + Sql(chave)))
        return false;
    db::Recordset resta = SelecionaFinanceiro("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED_IMP",
                                              daFilial + " AND CD_PG_CRED = " + Sql(mCdPgCredCarregado), "",
                                              true);
    if (resta.aberto() && !resta.eof()) return true;
    // The title's last tax payable is gone: its retention is pending again.
    return GravaRetencaoImpostoPendente(gCodEmpresa, static_cast<int>(filial), mNrDpCarregado,
                                        static_cast<int>(mAnoCarregado));
}

bool PG_CRED::RegistraCancelamentoDupImposto(long filial, std::string& historico)
{
    db::Recordset usuario = SelecionaFinanceiro("GLB_USU", "NM_USU", "CD_USU = " + Sql(gCodUsuario));
    const std::string nome = usuario.aberto() && !usuario.eof() ? usuario["NM_USU"].textoOu("") : "";
    const std::string nota = controle<QTextEdit>("TXT_HIST")->toPlainText().toStdString() +
                             " - Título com Duplicata dos impostos retidos cancelada dia " +
                             HojeServidor().textoBr() + ", pelo Usuário: " + std::to_string(gCodUsuario) +
                             "-" + inicio(nome, 12);
    if (!AtualizaPares("PG_CRED", {{"HIST", TextoSql(nota)}},
                       "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial) +
                           " AND CD_PG_CRED = " + Sql(mCdPgCredCarregado)))
        return false;
    historico = nota;
    return true;
}

} // namespace ambrel
