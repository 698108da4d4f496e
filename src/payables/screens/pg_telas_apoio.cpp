// Shared helpers of the apportionment and settlement screens (see pg_telas_apoio.h).
#include "payables/screens/pg_telas_apoio.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>

#include "data/caixas_adiadas.h"
#include "data/conexao.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"
#include "payables/engines/bloqueios.h"
#include "platform/caixa_mascara.h"
#include "platform/erro.h"
#include "platform/formato_exibicao.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/pesquisa.h"
#include "shell/registro_forms.h"
#include "shell/tela_protocolo.h"

namespace ambrel {

void PreparaTelaFilha(QWidget* tela, const char* nome, const std::string& titulo)
{
    tela->setObjectName(nome);
    tela->setWindowTitle(u(titulo));
    // The call replaces the whole flag set, so the window keeps a caption and a close button but
    // gets no minimise or maximise button. Qt hides a visible widget when its flags change, so
    // this belongs before the screen is shown.
    tela->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                         Qt::WindowTitleHint);
}

// The caption read here is what EncerraTela later uses to take the screen off the list, so the
// title must be set beforehand and stay unchanged until closing.
void RegistraTela(QWidget* tela, const char* nome)
{
    tela->move(0, 0);
    AbreConexao(gConexao);
    RegistraForm(tela);
    if (MdiMenuCarregado())
        IncluiFormAberto(tela->windowTitle().toStdString(), nome, MdiMenu().LstFormAberto());
}

void TrataAtivacao(QWidget*, TelaProtocolo* protocolo, const QEvent* e, int modo)
{
    if (e->type() != QEvent::WindowActivate) return;
    DefineTelaAtiva(protocolo);
    AtualizaBarraFerramentas(modo, false);
}

void EncerraTela(QWidget* tela, TelaProtocolo* protocolo)
{
    // Queued events run before the active screen is given up, so an activation already waiting for
    // another screen can reach TrataAtivacao first.
    UI().processaEventos();
    if (MdiMenuCarregado()) RetiraFormAberto(tela->windowTitle().toStdString(), MdiMenu().LstFormAberto());
    EncerraTelaAtiva(protocolo);
}

bool PesquisaRetornou()
{
    return !gRetornoPesquisa.nulo() && !gRetornoPesquisa.textoOu("").empty();
}

void TrataErroTela(const ErroSistema& e, const char* tela, bool desfazTransacao)
{
    MostraCursorNormal();
    bool conexao = false;
    TrataErro(e, true, false, desfazTransacao, conexao, false, tela);
}

bool ExecutaEmTransacao(const std::function<bool()>& corpo, const char* tela)
{
    // Tells a failure to begin the transaction from a later one: the handler is asked to roll back
    // just when there is a transaction to undo. A failed commit still counts as begun.
    bool iniciada = false;
    // A box the body shows (a refusal, a helper's own warning) waits until the transaction has ended.
    CaixasAdiadas adiadas;
    try {
        gConexao.iniciaTransacao();
        iniciada = true;
        if (corpo()) {
            gConexao.confirma();
            adiadas.solta();
            return true;
        }
        // The rollback comes before the boxes, so the transaction is not left open while a message
        // waits for the user.
        gConexao.desfaz();
        adiadas.solta();
        MostraTransacaoNaoEfetuada();
    } catch (const ProgramaEncerrado&) {
        // The end of the program passes on to the caller instead of becoming an error dialog and a
        // false result.
        throw;
    } catch (const ErroSistema& e) {
        // The error handler rolls back before its dialog; the held boxes follow it.
        TrataErroTela(e, tela, iniciada);
        adiadas.solta();
    }
    return false;
}

QString u(const std::string& s)
{
    return QString::fromUtf8(s.c_str());
}

std::string zeros(long long v, size_t largura)
{
    // The sign does not count in the width, and longer numbers are not cut: -7 at width 3 gives
    // "-007", 1234 gives "1234".
    std::string t = std::to_string(v < 0 ? -v : v);
    if (t.size() < largura) t = std::string(largura - t.size(), '0') + t;
    return v < 0 ? "-" + t : t;
}

std::string padrao(const Decimal& v)
{
    return FormataExibicao(v.paraDouble(), "#,##0.00");
}

std::string DataBr(const db::Campo& c, const std::string& vazio)
{
    return c.nulo() ? vazio : c.dataHora().textoBr();
}

long numeroTexto(const QString& t)
{
    bool ok = false;
    // The whole text must be a plain integer: " 25 " gives 25, while "1.234" and "12abc" give 0,
    // so a typed zero and a bad text look alike to the caller.
    const long v = t.trimmed().toLong(&ok);
    return ok ? v : 0;
}

std::optional<Decimal> numeroTela(const QString& t)
{
    const std::string s = t.trimmed().toStdString();
    if (s.empty()) return std::nullopt;
    return Decimal::deTextoBr(s);
}

namespace {
// Significant digits of a value as a two-decimal cell shows it.
size_t digitosCelula(const Decimal& v)
{
    // Leading zeros do not count, trailing ones do: 1234.5 becomes "1234.50" and counts 6, 0.05
    // counts 1, and zero counts 0.
    std::string t = v.abs().textoFixo(2);
    t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
    const size_t primeiro = t.find_first_not_of('0');
    return primeiro == std::string::npos ? 0 : t.size() - primeiro;
}
// A double, which padrao formats from, keeps 15 significant decimal digits exactly; here that
// means 13 whole digits plus two decimals.
constexpr size_t kDigitosCelula = 15;
constexpr const char* kRecusaDigitosCelula = "O valor informado tem mais de 15 dígitos significativos.";
} // namespace

std::optional<Decimal> NumeroCelula(const QString& t, std::string& recusa)
{
    // An empty message beside a nullopt result tells the caller that the text was blank or not a
    // number, not refused.
    recusa.clear();
    // A whole part too long for any number reads as no number at all: it is refused by its digits.
    QString inteira = t.trimmed().section(',', 0, 0).remove('.');
    if (inteira.startsWith('-') || inteira.startsWith('+')) inteira.remove(0, 1);
    while (inteira.startsWith('0'))
        inteira.remove(0, 1);
    bool digitos = !inteira.isEmpty();
    for (QChar c : inteira)
        digitos = digitos && c.isDigit();
    // The 2 stands for the decimals the cell adds: 13 whole digits make 15 and pass, 14 make 16
    // and are refused. Text with other characters goes on to numeroTela.
    if (digitos && static_cast<size_t>(inteira.size()) + 2 > kDigitosCelula) {
        recusa = kRecusaDigitosCelula;
        return std::nullopt;
    }
    std::optional<Decimal> v;
    try {
        v = numeroTela(t);
    } catch (const ErroSistema&) {
        // Beyond every number: no cell holds it.
        recusa = kRecusaDigitosCelula;
        return std::nullopt;
    }
    // Rounding can add a digit that the first check cannot see: "9999999999999,999" has 13 whole
    // digits but becomes 10000000000000.00, which has 16.
    if (v && digitosCelula(*v) > kDigitosCelula) {
        recusa = kRecusaDigitosCelula;
        return std::nullopt;
    }
    return v;
}

std::optional<Decimal> ResultadoCelula(const std::function<Decimal()>& conta)
{
    try {
        // An ErroSistema raised in here reads as a result that does not fit, so the function
        // passed should do nothing but arithmetic. The value returned is not rounded.
        const Decimal r = conta();
        if (digitosCelula(r) > kDigitosCelula) return std::nullopt;
        return r;
    } catch (const ErroSistema&) {
        return std::nullopt;
    }
}

bool BloqueioContabilCobre(long cdFilial, const std::vector<DataHora>& datas)
{
    // Stops at the first covered date, so one warning appears however many dates are locked. An
    // empty list gives false.
    for (const DataHora& d : datas)
        if (ExisteBloqueioContabil(d, cdFilial, "", 0, false)) return true;
    return false;
}

void FormataFlexGrid(QTableWidget* grade, const QString& formato)
{
    const QStringList colunas = formato.split('|');
    grade->setColumnCount(static_cast<int>(colunas.size()));
    // Existing data rows are kept; just the caption row is rewritten.
    if (grade->rowCount() < 1) grade->setRowCount(1);
    for (int c = 0; c < colunas.size(); ++c) {
        QString t = colunas[c];
        Qt::Alignment a = Qt::AlignLeft;
        if (t.startsWith('<'))
            t.remove(0, 1);
        else if (t.startsWith('^'))
            a = Qt::AlignHCenter, t.remove(0, 1);
        else if (t.startsWith('>'))
            a = Qt::AlignRight, t.remove(0, 1);
        auto* item = new QTableWidgetItem(t.trimmed());
        // AcrescentaLinhaFlex reads the alignment back from this role, so the grid must be laid
        // out before rows are appended.
        item->setData(Qt::UserRole + 10, static_cast<int>(a));
        grade->setItem(0, c, item);
        // The width is taken before trimming, so trailing spaces in a caption widen its column:
        // "Lancto" gives 42 pixels, and captions of one or two characters get the minimum of 20.
        grade->setColumnWidth(c, std::max(20, static_cast<int>(t.size()) * 7));
    }
}

void AcrescentaLinhaFlex(QTableWidget* grade, const QStringList& celulas)
{
    const int r = grade->rowCount();
    grade->setRowCount(r + 1);
    // Surplus cells are dropped; columns without a cell get no item, which CelulaFlex reads as
    // empty.
    for (int c = 0; c < celulas.size() && c < grade->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(celulas[c]);
        if (QTableWidgetItem* cab = grade->item(0, c))
            item->setTextAlignment(Qt::Alignment(cab->data(Qt::UserRole + 10).toInt()) | Qt::AlignVCenter);
        grade->setItem(r, c, item);
    }
}

void RemovePrimeiraLinhaVazia(QTableWidget* grade)
{
    // With the captions and a single data row there is nothing to remove: that row stays even when
    // blank.
    if (grade->rowCount() <= 2) return;
    for (int c = 0; c < grade->columnCount(); ++c)
        if (!CelulaFlex(grade, 1, c).isEmpty()) return;
    RemoveLinhaGrid(grade, 1);
}

QString CelulaFlex(const QTableWidget* grade, int linha, int coluna)
{
    const QTableWidgetItem* it = grade->item(linha, coluna);
    return it ? it->text() : QString();
}

bool TrataTeclaTela(QObject* alvo, QKeyEvent* tecla, const QStringList& numericos)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!w) return false;
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        // A multi-line box keeps Enter for its own line breaks.
        if (qobject_cast<QTextEdit*>(alvo)) return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tab);
        return true;
    }
    const QString t = tecla->text();
    if (t == "'") return true;
    // Backspace, arrows and most control shortcuts carry no single printable character, so they
    // leave here before the numeric rule could block them.
    if (t.size() != 1 || !t.at(0).isPrint()) return false;
    if (numericos.contains(alvo->objectName()) && !t.at(0).isDigit() && t != "," && t != ".") return true;
    auto* edit = qobject_cast<QLineEdit*>(alvo);
    if (edit && !edit->isReadOnly() && !qobject_cast<CaixaMascara*>(alvo) && t.at(0).isLetter() &&
        t != t.toUpper()) {
        // Inserting the capital replaces any selected text as normal typing would; returning true
        // then keeps the original small letter out. Masked boxes do not get this treatment.
        edit->insert(t.toUpper());
        return true;
    }
    return false;
}

} // namespace ambrel
