// The bank-slip panel of PG_CRED (see painel_boleto_stone.h). Everything runs on the screen's thread:
// the bank is asked synchronously under the hourglass.
#include "openbanking/painel_boleto_stone.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "openbanking/conta_digital.h"
#include "openbanking/json/json.h"
#include "openbanking/ordem_pagamento.h"
#include "openbanking/stone_banking.h"
#include "payables/engines/consultas_financeiras.h"
#include "payables/screens/pg_cred.h"
#include "platform/caixa_mascara.h"
#include "platform/data_hora.h"
#include "platform/formato_exibicao.h"
#include "shell/controles.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ambrel {

namespace {

const char* const kMsgSemVinculo = "Não foi encontrado vínculo da Conta Digital";
const char* const kMsgSemConta = "Nenhuma conta selecionada!";
const char* const kMsgSemConexao = "Não foi possível realizar a conexão com o ambiente de consulta.";
const char* const kDicaConsulta = "Consultar os dados do código de barra no Stone Banking";
// Ten characters, as long as a full "10/05/2024", with the slashes where the "##/##/####" mask has
// them, so a date box given this text shows as blank.
const char* const kDataVazia = "  /  /    ";
constexpr int kPapelImagem = Qt::UserRole + 1; // the resource number of the mark picture shown
// 1 for a marked account row and 0 for an unmarked one. It sits on the item of column 0 beside the
// picture, so the selection is read from this number and not from the drawing.
constexpr int kPapelValorLinha = Qt::UserRole + 2;

QString u(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// The picture resources of the screen, drawn here: 101 unmarked and 102 marked boxes, the bar code
// of the link, the found / not found marks and the close cross.
enum class Figura { Desmarcada, Marcada, CodigoBarras, Localizado, NaoLocalizado, Fechar };

QPixmap figura(Figura f)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (f) {
    case Figura::Desmarcada:
    case Figura::Marcada:
        g.setPen(QPen(QColor(90, 90, 90), 1));
        g.setBrush(Qt::white);
        g.drawRect(2, 2, 11, 11);
        // The marked box is the unmarked one with a tick drawn over it, so both pictures have the
        // same outline and a row does not shift when its mark changes.
        if (f == Figura::Marcada) {
            g.setPen(QPen(QColor(0, 120, 0), 2));
            g.drawLine(4, 8, 7, 11);
            g.drawLine(7, 11, 12, 4);
        }
        break;
    case Figura::CodigoBarras:
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::black);
        // With no pen, each rectangle fills exactly its width: positions divisible by 3 give bars
        // two pixels wide (3 covers 3 and 4), the others one pixel, which makes the uneven look of
        // a bar code.
        for (int x : {1, 3, 6, 7, 9, 12, 14})
            g.drawRect(x, 2, x % 3 == 0 ? 2 : 1, 12);
        break;
    case Figura::Localizado:
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0, 176, 33));
        g.drawEllipse(0, 0, 16, 16);
        g.setPen(QPen(Qt::white, 2));
        g.drawLine(4, 8, 7, 11);
        g.drawLine(7, 11, 12, 5);
        break;
    case Figura::NaoLocalizado:
    case Figura::Fechar:
        g.setPen(Qt::NoPen);
        g.setBrush(f == Figura::NaoLocalizado ? QColor(255, 0, 0) : QColor(120, 120, 120));
        g.drawEllipse(0, 0, 16, 16);
        g.setPen(QPen(Qt::white, 2));
        g.drawLine(5, 5, 11, 11);
        g.drawLine(11, 5, 5, 11);
        break;
    }
    return p;
}

// The object name is more than a label here: eventFilter picks the click handler by it, so
// renaming a picture disconnects its click. The picture reacts to nothing until the caller also
// installs the filter on it.
QLabel* imagem(QWidget* pai, const char* nome, Figura f, const char* dica = nullptr)
{
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setPixmap(figura(f));
    l->setCursor(Qt::PointingHandCursor);
    if (dica) l->setToolTip(u(dica));
    return l;
}

// The numeric value of a box's text, as the screen reads codes: its leading digits.
long long numero(const QLineEdit* caixa)
{
    const std::string t = caixa->text().trimmed().toStdString();
    // Reading stops at the first character that is not a digit, so "12/3" gives 12, and an empty
    // box or one that begins with a letter or a sign gives 0.
    long long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string padrao(const Decimal& d)
{
    // The conversion to double serves the text of a box only; no amount is calculated from the
    // result.
    return FormataExibicao(d.paraDouble(), "#,##0.00");
}

// A year-month-day date of the answer as "dd/mm/yyyy"; the empty box for null.
std::string dataBr(const ValorJson& v)
{
    if (v.vazio() || v.eNulo()) return kDataVazia;
    const std::string t = v.comoTexto();
    // Only the first ten characters are read, so a time after the date is ignored:
    // "2024-05-10T00:00:00Z" is read as 2024-05-10 and shown as 10/05/2024. Text that gives no
    // date raises an error, which ConsultaBoletoStoneBanking catches, and the answer panel is then
    // not shown.
    const auto d = DataHora::deIso(t.substr(0, 10));
    if (!d) throw ErroSistema(13, "Data inválida: " + t);
    return d->textoBr();
}

// A panel floats over the screen's controls: opaque, framed, its caption in bold inside the frame.
void painelFlutuante(QGroupBox* painel)
{
    painel->setAutoFillBackground(true);
    // The rule is tied to the object name so that the border and caption style stay off other
    // group boxes. The panel must therefore have its name before this function is called.
    const QString seletor = "QGroupBox#" + painel->objectName();
    painel->setStyleSheet(seletor +
                          " { background-color: palette(window); border: 2px outset palette(mid);"
                          " margin-top: 0px; padding-top: 1.6em; font-weight: bold; }" +
                          seletor +
                          "::title { subcontrol-origin: padding; subcontrol-position: top left;"
                          " left: 8px; top: 4px; }");
}

// The trailing space matters: the join text is appended directly to this name in the queries.
const char* const kTabelaContas = "BC_CONTAS ";
// Ties each account to the economic group of its own branch. Filtering on CD_GRP_ECON then brings
// the accounts of every branch in the group, not just those of the title's branch.
const char* const kJuncaoGrupo =
    "INNER JOIN PRC_GRP_ECON_PRC_FILIAL ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = "
    "BC_CONTAS.CD_EMP   AND PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = BC_CONTAS.CD_FILIAL_CNT";

} // namespace

// The screen is the QObject parent, so it destroys the panel with itself. Its containers
// (picStoneBanking, pfContaStone, pfBoletoStoneBanking) must exist by now, because the three steps
// look them up by name and fill them.
PainelBoletoStone::PainelBoletoStone(PG_CRED& tela) : QObject(&tela), tela_(tela)
{
    setObjectName("PainelBoletoStone");
    montaLink();
    montaSeletor();
    montaPainelBoleto();
}

void PainelBoletoStone::montaLink()
{
    QWidget* area = tela_.controle<QWidget>("picStoneBanking");
    // A widget takes one layout only, so a layout the screen already gave this area is kept and
    // the link is added to it.
    if (!area->layout()) new QHBoxLayout(area);
    area->layout()->setContentsMargins(0, 0, 0, 0);
    auto* link = new QWidget(area);
    link->setObjectName("picCdStoneBanking");
    auto* l = new QHBoxLayout(link);
    l->setContentsMargins(0, 0, 0, 0);
    QLabel* barras = imagem(link, "picCodigoBarras", Figura::CodigoBarras, kDicaConsulta);
    auto* rotulo = new QLabel(u("Consulta"), link);
    rotulo->setObjectName("lblStoneBanking");
    rotulo->setToolTip(u(kDicaConsulta));
    rotulo->setCursor(Qt::PointingHandCursor);
    rotulo->setStyleSheet("color: rgb(0, 0, 255); text-decoration: underline;");
    l->addWidget(barras);
    l->addWidget(rotulo);
    area->layout()->addWidget(link);
    // A QLabel has no clicked signal, so both halves of the link send their mouse events to
    // eventFilter.
    barras->installEventFilter(this);
    rotulo->installEventFilter(this);
}

void PainelBoletoStone::montaSeletor()
{
    auto* painel = tela_.controle<QGroupBox>("pfContaStone");
    painelFlutuante(painel);
    auto* l = new QVBoxLayout(painel);
    auto* topo = new QHBoxLayout;
    topo->addStretch();
    QLabel* fecha = imagem(painel, "picFechaPfContaStone", Figura::Fechar);
    fecha->installEventFilter(this);
    topo->addWidget(fecha);
    l->addLayout(topo);
    // The native headers are hidden and row 0 carries the titles, so accounts start at row 1 and
    // every loop over the accounts starts there too. The second row is a blank one that
    // lblStoneBanking_Click removes once accounts are listed.
    grade_ = new QTableWidget(2, 7, painel);
    grade_->setObjectName("FLX_CONTA_STONE");
    grade_->horizontalHeader()->hide();
    grade_->verticalHeader()->hide();
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    const char* titulos[] = {"", "Filial", "Número Conta", "Nome da Conta", "Portador", "Tipo da Conta", ""};
    for (int c = 0; c < 7; ++c) {
        auto* it = new QTableWidgetItem(u(titulos[c]));
        it->setBackground(QColor(0xE0, 0xE0, 0xE0));
        grade_->setItem(0, c, it);
    }
    for (auto [c, w] : {std::pair{0, 24}, {1, 50}, {2, 110}, {3, 250}, {4, 160}, {5, 180}})
        grade_->setColumnWidth(c, w);
    // Column 6 holds the account's ID_CONTA_STONE, which the user does not see and
    // CmdConsultar_Click reads back from the marked row.
    grade_->setColumnHidden(6, true);
    grade_->setMinimumSize(810, 180);
    // The column is ignored: a click on any cell of a row marks or unmarks that account.
    connect(grade_, &QTableWidget::cellClicked, this, [this](int r, int) { FLX_CONTA_STONE_Click(r); });
    l->addWidget(grade_);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto* consultar = new QPushButton(u("Consultar"), painel);
    consultar->setObjectName("CmdConsultar");
    connect(consultar, &QPushButton::clicked, this, [this] { CmdConsultar_Click(); });
    botoes->addWidget(consultar);
    l->addLayout(botoes);
}

void PainelBoletoStone::montaPainelBoleto()
{
    auto* painel = tela_.controle<QGroupBox>("pfBoletoStoneBanking");
    painelFlutuante(painel);
    auto* g = new QGridLayout(painel);
    QLabel* fecha = imagem(painel, "picFechaPFBoletoStoneBanking", Figura::Fechar);
    fecha->installEventFilter(this);
    g->addWidget(fecha, 0, 3, Qt::AlignRight);

    // Builds one of the two result boxes. Both go into the same grid cell, so exactly one may be
    // visible at a time; LimparPFBoletoStoneBanking and MostraRespostaBoleto show one and hide the
    // other together.
    auto situacao = [&](const char* nome, const char* img, Figura f, const char* texto, const char* cor) {
        auto* caixa = new QWidget(painel);
        caixa->setObjectName(nome);
        auto* l = new QHBoxLayout(caixa);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(imagem(caixa, img, f, texto));
        auto* rotulo = new QLabel(u(texto), caixa);
        rotulo->setStyleSheet(QString("color: %1; font-weight: bold;").arg(cor));
        l->addWidget(rotulo);
        l->addStretch();
        g->addWidget(caixa, 1, 0, 1, 2);
        return caixa;
    };
    situacao("picBoletoLocalizado", "picStoneBankingOk", Figura::Localizado, "Boleto localizado",
             "rgb(0, 176, 33)");
    situacao("picBoletoNaoLocalizado", "picStoneBankingNotOk", Figura::NaoLocalizado, "Boleto não localizado",
             "rgb(255, 0, 0)");
    auto* status = new QLabel(painel);
    status->setObjectName("lblStoneBankingStatus");
    g->addWidget(status, 1, 2, 1, 2);

    // A field takes two grid rows, the caption in `linha` and its box in the row below, which is
    // why the calls further down use rows 2, 4 and 6. A new field must keep that step of two.
    auto campo = [&](QWidget* w, const char* titulo, int linha, int coluna, int largura = 1) {
        g->addWidget(new QLabel(u(titulo), painel), linha, coluna, 1, largura);
        g->addWidget(w, linha + 1, coluna, 1, largura);
    };
    auto texto = [&](const char* nome, bool direita) {
        auto* e = new QLineEdit(painel);
        e->setObjectName(nome);
        e->setReadOnly(true);
        if (direita) e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto data = [&](const char* nome) {
        auto* m = new CaixaMascara("##/##/####", painel);
        m->setObjectName(nome);
        m->setReadOnly(true);
        return m;
    };
    campo(texto("txtValor", true), "Valor", 2, 0);
    campo(data("mskVencimento"), "Vencimento", 2, 1);
    campo(data("mskPagamento"), "Limite Pagamento", 2, 2);
    campo(texto("txtBeneficiario", false), "Beneficiário", 4, 0, 4);
    campo(data("mskDesconto"), "Limite Desconto", 6, 0);
    campo(texto("txtDesconto", true), "Valor Desconto", 6, 1);
    painel->setMinimumWidth(520);
    // Must stay last: it finds the boxes by name, so they have to be created and named first. It
    // leaves the panel empty and in its "not found" state.
    LimparPFBoletoStoneBanking();
}

// Turns a mouse release on one of the watched pictures or labels into its click handler. Returning
// true ends the event there; any other event or object goes on to the base class.
bool PainelBoletoStone::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonRelease) {
        const QString n = alvo->objectName();
        if (n == "lblStoneBanking") {
            lblStoneBanking_Click();
            return true;
        }
        if (n == "picCodigoBarras") {
            picCodigoBarras_Click();
            return true;
        }
        if (n == "picFechaPfContaStone") {
            picFechaPfContaStone_Click();
            return true;
        }
        if (n == "picFechaPFBoletoStoneBanking") {
            picFechaPFBoletoStoneBanking_Click();
            return true;
        }
    }
    return QObject::eventFilter(alvo, evento);
}

void PainelBoletoStone::mostraPainel(const char* nome)
{
    auto* p = tela_.controle<QWidget>(nome);
    // The size is settled before the position is worked out from it. On a screen of 1000 by 700, a
    // panel of 810 by 250 goes to x = 95 and y = 150; a panel larger than the screen is held at 0,
    // so its top left corner stays in view.
    p->adjustSize();
    p->move(std::max(0, (tela_.width() - p->width()) / 2), std::max(0, (tela_.height() - p->height()) / 3));
    p->show();
    p->raise();
}

void PainelBoletoStone::desabilitaTela()
{
    // The state is taken only when none is held. Choosing an account in the selector and then
    // getting an answer comes here twice, and a second capture would record the screen after
    // Desabilita_frm had already run, so closing the panel would bring back the disabled state.
    if (!estadoAntes_)
        estadoAntes_ = EstadoTela{tela_.EstadoEditaveis(), tela_.mEstado, tela_.mCdPgCredCarregado};
    tela_.Desabilita_frm();
}

// Gives the controls back as they were before the first desabilitaTela. With nothing saved, as
// when a refused slip was shown without disabling the screen, it does nothing.
void PainelBoletoStone::restauraTela()
{
    if (!estadoAntes_) return;
    const EstadoTela antes = std::move(*estadoAntes_);
    // Cleared before the comparison, so a saved state serves once, whether or not it is applied,
    // and the next desabilitaTela captures a new one.
    estadoAntes_.reset();
    // The state is applied only if the screen still has the mode and the title it had at the
    // capture. If either changed while the panel was open, the old state belongs to another
    // situation and is dropped.
    if (antes.modo == tela_.mEstado && antes.titulo == tela_.mCdPgCredCarregado)
        tela_.RestauraEditaveis(antes.editaveis);
}

int PainelBoletoStone::valorLinha(const QTableWidget* grade, int linha)
{
    const QTableWidgetItem* it = grade->item(linha, 0);
    // A cell without an item counts as unmarked.
    return it ? it->data(kPapelValorLinha).toInt() : 0;
}

void PainelBoletoStone::marcaLinha(int linha, bool marcada)
{
    QTableWidgetItem* it = grade_->item(linha, 0);
    if (!it) {
        it = new QTableWidgetItem;
        grade_->setItem(linha, 0, it);
    }
    // Picture, resource number and row value are set together so that they agree; changing a mark
    // anywhere else would let the drawing differ from what valorLinha reads.
    it->setData(Qt::DecorationRole, figura(marcada ? Figura::Marcada : Figura::Desmarcada));
    it->setData(kPapelImagem, marcada ? kImagemMarcada : kImagemDesmarcada);
    it->setData(kPapelValorLinha, marcada ? 1 : 0);
    it->setTextAlignment(Qt::AlignCenter);
}

// Starts the consultation. Without a bar code nothing happens; with no linked account in the
// branch's economic group a message is shown; with a single account the bank is asked at once;
// with several, the selector opens and CmdConsultar_Click carries on from the chosen row.
void PainelBoletoStone::lblStoneBanking_Click()
{
    if (tela_.controle<QLineEdit>("TXT_CD_BARRAS")->text().isEmpty()) return;
    try {
        long filial = static_cast<long>(numero(tela_.controle<QLineEdit>("TXT_FILIAL")));
        const long grupo = BuscaGrupoEconomicoFilial(filial);
        // ISNULL makes a null ID_CONTA_STONE compare like an empty one, so accounts without a link
        // to the bank are left out and do not count towards the single-account shortcut below.
        const std::string condicao = "BC_CONTAS.CD_EMP = " + std::to_string(gCodEmpresa) +
                                     " AND ISNULL(BC_CONTAS.ID_CONTA_STONE, '') <> ''" +
                                     " AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = " + std::to_string(grupo);
        gRecordset = db::Recordset();
        if (!AbreRecordset(gRecordset, std::string(kTabelaContas) + kJuncaoGrupo, "BC_CONTAS.ID_CONTA_STONE",
                           condicao)) {
            MostraInconsistencia(kMsgSemVinculo);
            fimSemPainel();
            return;
        }
        if (gRecordset.recordCount() == 1) {
            // The id is copied out before the shared recordset is replaced, since the next line
            // discards the row it comes from.
            const std::string id = gRecordset["ID_CONTA_STONE"].textoOu("");
            gRecordset = db::Recordset();
            ConsultaBoletoStoneBanking(id);
            return;
        }
        int linhas = 2;
        LimpaGrid(grade_, linhas);
        grade_->setColumnWidth(6, 0);
        gRecordset = db::Recordset();
        const std::string campos = "BC_CONTAS.ID_CONTA_STONE, BC_CONTAS.CD_FILIAL_CNT, BC_CONTAS.NR_CNT, "
                                   "BC_CONTAS.DS_CNT, BC_BANCO.DS_BC, CASE BC_CONTAS.TP_CNT "
                                   "WHEN 0 THEN 'CAIXA' WHEN 1 THEN 'CONTA CORRENTE' "
                                   "WHEN 2 THEN 'CONTA POUPANÇA' WHEN 3 THEN 'CUSTÓDIA' "
                                   "WHEN 4 THEN 'ADIATAMENTO RECEBIMENTO' WHEN 5 THEN 'CHEQUES' "
                                   "WHEN 6 THEN 'APLICAÇÃO DE LIQUIDEZ IMEDIATA' WHEN 7 THEN 'MUTUO' "
                                   "ELSE 'OUTROS' END AS TP_CNT";
        const std::string tabela = std::string(kTabelaContas) +
                                   "INNER JOIN BC_BANCO ON BC_CONTAS.CD_EMP = BC_BANCO.CD_EMP " +
                                   "  AND BC_CONTAS.CD_BC = BC_BANCO.CD_BC " + kJuncaoGrupo;
        if (!AbreRecordset(gRecordset, tabela, campos, condicao)) {
            fimSemPainel();
            return;
        }
        for (; !gRecordset.eof(); gRecordset.moveNext()) {
            const int r = grade_->rowCount();
            grade_->insertRow(r);
            const long long filialConta = gRecordset["CD_FILIAL_CNT"].inteiroOu(0);
            char filialTexto[16];
            // The branch code is padded to three digits: 7 becomes "007".
            std::snprintf(filialTexto, sizeof filialTexto, "%03lld", filialConta);
            const std::string celulas[] = {"  ",
                                           filialTexto,
                                           gRecordset["NR_CNT"].textoOu(""),
                                           gRecordset["DS_CNT"].textoOu(""),
                                           gRecordset["DS_BC"].textoOu(""),
                                           gRecordset["TP_CNT"].textoOu(""),
                                           gRecordset["ID_CONTA_STONE"].textoOu("")};
            for (int c = 0; c < 7; ++c) {
                auto* it = new QTableWidgetItem(u(celulas[c]));
                if (c == 1 || c == 2) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grade_->setItem(r, c, it);
            }
            marcaLinha(r, false);
        }
        gRecordset = db::Recordset();
        // Accounts are appended below the title row and the blank row, so the blank one is removed
        // afterwards: three accounts make five rows, and four remain. If nothing was appended, the
        // count is still 2 and the blank row stays.
        if (grade_->rowCount() > 2) grade_->removeRow(1);
        desabilitaTela();
        mostraPainel("pfContaStone");
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, PG_CRED::kNome);
        fimSemPainel();
    }
}

// Keeps at most one account marked: a click on the marked row clears it, and a click on another
// row marks that row and clears the rest. Row 0 holds the titles and is ignored.
void PainelBoletoStone::FLX_CONTA_STONE_Click(int linha)
{
    if (linha < 1 || linha >= grade_->rowCount()) return;
    if (valorLinha(grade_, linha) == 1) {
        marcaLinha(linha, false);
        return;
    }
    for (int r = 1; r < grade_->rowCount(); ++r)
        marcaLinha(r, r == linha);
}

void PainelBoletoStone::CmdConsultar_Click()
{
    std::string id;
    for (int r = 1; r < grade_->rowCount(); ++r)
        if (valorLinha(grade_, r) == 1) {
            if (const QTableWidgetItem* it = grade_->item(r, 6)) id = it->text().toStdString();
            break;
        }
    // With no row marked the id is still empty; the selector then stays open so that the user can
    // choose.
    if (id.empty()) {
        MostraInconsistencia(kMsgSemConta);
        return;
    }
    // The selector is hidden without restoring the screen. The saved state is left for the close
    // of the answer panel, which calls restauraTela.
    tela_.controle<QWidget>("pfContaStone")->hide();
    ConsultaBoletoStoneBanking(id);
}

void PainelBoletoStone::picFechaPfContaStone_Click()
{
    int linhas = 2;
    LimpaGrid(grade_, linhas);
    tela_.controle<QWidget>("pfContaStone")->hide();
    restauraTela();
}

void PainelBoletoStone::picFechaPFBoletoStoneBanking_Click()
{
    LimparPFBoletoStoneBanking();
    tela_.controle<QWidget>("pfBoletoStoneBanking")->hide();
    restauraTela();
}

// Sets the state of a slip not found: no status, zero amounts, blank dates. MostraRespostaBoleto
// relies on this, since for a refused query it does nothing more to the boxes than call this
// method.
void PainelBoletoStone::LimparPFBoletoStoneBanking()
{
    tela_.controle<QWidget>("picBoletoLocalizado")->hide();
    tela_.controle<QWidget>("picBoletoNaoLocalizado")->show();
    tela_.controle<QLabel>("lblStoneBankingStatus")->clear();
    tela_.controle<QLineEdit>("txtValor")->setText("0,00");
    for (const char* n : {"mskVencimento", "mskPagamento", "mskDesconto"})
        tela_.controle<CaixaMascara>(n)->esvazia();
    tela_.controle<QLineEdit>("txtDesconto")->setText("0,00");
    tela_.controle<QLineEdit>("txtBeneficiario")->clear();
}

// Status 201 means the bank accepted the simulation and its answer fills the panel; any other
// status shows the cleared panel as "not found". The panel is shown last, so an error while
// reading the answer leaves it unshown instead of half filled.
void PainelBoletoStone::MostraRespostaBoleto(int status, const std::string& texto)
{
    if (status == 201) {
        desabilitaTela();
        // Clearing first keeps values of a slip consulted earlier from remaining beside the new
        // ones.
        LimparPFBoletoStoneBanking();
        const ValorJson resposta = JsonParse(texto);
        const ValorJson& detalhes = resposta.Item("details");
        const ValorJson& situacao = detalhes.Item("status");
        const std::string palavra = situacao.tipo() == ValorJson::Tipo::Texto ? situacao.comoTexto() : "";
        // A status word outside these three, or one that is not text, leaves the part after
        // "Status: " empty instead of raising an error.
        const std::string legenda = palavra == "payable"     ? "Pagável"
                                    : palavra == "paid"      ? "Pago"
                                    : palavra == "unpayable" ? "Não pagável"
                                                             : "";
        tela_.controle<QWidget>("picBoletoLocalizado")->show();
        tela_.controle<QWidget>("picBoletoNaoLocalizado")->hide();
        tela_.controle<QLabel>("lblStoneBankingStatus")->setText(u("Status: " + legenda));
        const ValorJson& favorecido = detalhes.Item("recipient_name");
        tela_.controle<QLineEdit>("txtBeneficiario")
            ->setText(favorecido.vazio() || favorecido.eNulo() ? QString() : u(favorecido.comoTexto()));
        // The bank sends whole cents and the amount stands outside "details": 12345 becomes 123.45
        // before it is formatted.
        tela_.controle<QLineEdit>("txtValor")->setText(u(padrao(ValorCentavos(resposta.Item("amount")))));
        tela_.controle<CaixaMascara>("mskVencimento")->defineText(dataBr(detalhes.Item("expiration_date")));
        tela_.controle<CaixaMascara>("mskPagamento")->defineText(dataBr(detalhes.Item("payment_limit_date")));
        const ValorJson& descontos = detalhes.Item("discounts");
        std::string limite = kDataVazia;
        // The type and the count are checked before an entry is read, so an answer without
        // discounts leaves the limit date blank. Just one entry's date is shown, even if the list
        // has more.
        if (descontos.tipo() == ValorJson::Tipo::Lista && descontos.Count() > 0)
            limite = dataBr(descontos.Item(1).Item("date"));
        tela_.controle<CaixaMascara>("mskDesconto")->defineText(limite);
        const ValorJson& desconto = detalhes.Item("discount_value");
        tela_.controle<QLineEdit>("txtDesconto")
            ->setText(desconto.vazio() || desconto.eNulo() ? QString("0,00")
                                                           : u(padrao(ValorCentavos(desconto))));
    } else {
        LimparPFBoletoStoneBanking();
    }
    mostraPainel("pfBoletoStoneBanking");
}

// Gets a token, simulates the payment of the slip and hands the answer to MostraRespostaBoleto.
// Every path handled here puts the normal cursor back, including the early return for an empty
// token.
void PainelBoletoStone::ConsultaBoletoStoneBanking(const std::string& idConta)
{
    MostraAmpulheta();
    try {
        const std::string token = StoneBanking_GetToken(tela_.mUsuarioContaDigital);
        if (token.empty()) {
            // without the bank's addresses no request leaves: say which settings are missing
            const std::string faltando = EnderecosFaltando(LeConfiguracaoContaDigital(), AmbienteProducao());
            MostraInconsistencia(faltando.empty() ? std::string(kMsgSemConexao)
                                                  : std::string(kMsgSemConexao) + "\n" + faltando);
            MostraCursorNormal();
            fimSemPainel();
            return;
        }
        // The slip's digits: a stored code may still carry the separators it was printed with.
        const std::string barras = ConverteLinhaDigitavel(
            RetornaSomenteNumeros(tela_.controle<QLineEdit>("TXT_CD_BARRAS")->text().toStdString()));
        const RespostaStone pedido = StoneBanking_SimulaPagamento(token, idConta, barras);
        // An empty result means there is no answer to show, which differs from an answer with an
        // error status: it goes to the error handling below and not to the "not found" panel.
        if (!pedido) throw ErroSistema(91, "A consulta do boleto não foi feita");
        MostraRespostaBoleto(pedido->status, pedido->texto);
    } catch (const ErroSistema& e) {
        bool conexao = false;
        // The cursor is put back before the error is handled, so the hourglass is gone by the time
        // TrataErro runs.
        MostraCursorNormal();
        TrataErro(e, true, false, false, conexao, false, PG_CRED::kNome);
        fimSemPainel();
    }
    MostraCursorNormal();
}

// Refreshes the payment order of the title about to be displayed. The join keeps orders with
// SITUACAO 1 only, and the first row returned is the one used; a title without such an order ends
// here, before a token is requested.
void PainelBoletoStone::AtualizaOrdemPagamentoStone(long cdPgCred)
{
    const std::string filial = std::to_string(numero(tela_.controle<QLineEdit>("TXT_FILIAL")));
    const std::string sql = "SELECT PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED_ORDEM"
                            ", PG_CRED_ORDEM_PGTO_STONE.CD_STATUS"
                            ", PG_CRED_ORDEM_PGTO_STONE.ID_ORDEM_STONE"
                            " FROM PG_CRED "
                            " INNER JOIN PG_CRED_ORDEM_PGTO_STONE ON  "
                            " PG_CRED.CD_EMP = PG_CRED_ORDEM_PGTO_STONE.CD_EMP AND "
                            " PG_CRED.CD_FILIAL = PG_CRED_ORDEM_PGTO_STONE.CD_FILIAL AND "
                            " PG_CRED.CD_PG_CRED = PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED AND "
                            " 1 = PG_CRED_ORDEM_PGTO_STONE.SITUACAO "
                            " WHERE PG_CRED.CD_EMP = " +
                            std::to_string(gCodEmpresa) + " AND PG_CRED.CD_FILIAL = " + filial +
                            " AND PG_CRED.CD_PG_CRED = " + std::to_string(cdPgCred);
    db::Recordset rs;
    if (!AbreRecordset(rs, "", "", "", "", true, sql)) return;
    const std::string token = StoneBanking_GetToken(tela_.mUsuarioContaDigital);
    if (token.empty()) return;
    std::string avisoUnico;
    // The CD_STATUS just read is passed on as the status to claim, with null as 0, so a row
    // changed by another workstation in the meantime is left alone. The returned code is ignored
    // because the outcome is in the tables.
    StoneBanking_AtualizaStatusOrdemPagamento(
        token, rs["ID_ORDEM_STONE"].textoOu(""), gCodEmpresa, static_cast<int16_t>(std::stol(filial)),
        cdPgCred, static_cast<int16_t>(rs["CD_PG_CRED_ORDEM"].inteiroOu(0)),
        static_cast<int16_t>(rs["CD_STATUS"].inteiroOu(0)), &avisoUnico);
    // Said by this display only, once the title is shown: the finish it recorded took a settlement that
    // stood as its record.
    if (!avisoUnico.empty()) avisoUnico_ = {std::stol(filial), cdPgCred, avisoUnico};
}

std::string PainelBoletoStone::TomaAvisoUnico(long filial, long cdPgCred)
{
    AvisoUnico a;
    // The swap empties the stored notice whatever title is asked for. A notice is therefore given
    // once at most, and one kept for another title is dropped instead of appearing later out of
    // place.
    std::swap(a, avisoUnico_);
    return a.filial == filial && a.titulo == cdPgCred ? a.texto : std::string();
}

// The screen's members that belong to the panel.
void PG_CRED::AtualizaOrdemPagamentoStone(long cdPgCred)
{
    mPainelBoletoStone->AtualizaOrdemPagamentoStone(cdPgCred);
}

void PG_CRED::LimparPFBoletoStoneBanking()
{
    mPainelBoletoStone->LimparPFBoletoStoneBanking();
}

} // namespace ambrel
