// The documents grid of the payable-title screen ("Relação de documentos"): the invoices a title pays,
// checked cell by cell against the grid itself, the other active titles of the supplier and the
// invoices already entered through the stock module. Its total is the base of the withheld taxes and
// of the expense apportionment.
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/eventos_grade.h"
#include "payables/screens/nota_outro_titulo.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "platform/data_hora.h"
#include "shell/controles.h"

namespace ambrel {

using namespace pgcred;

namespace {

// The documents array's columns: number, emission date, value, stock-entry link, stock invoice code.
constexpr int kNfNumero = 1, kNfData = 2, kNfValor = 3, kNfVinculo = 4, kNfCodigo = 5;

} // namespace

// An edit passes through two handlers: BeforeColUpdate checks and reformats the typed text, then
// AfterColUpdate works on the stored cell. Leaving the grid recalculates the taxes once more.
void PG_CRED::ligaDocumentos()
{
    auto* grade = controle<GradeDados>("TDBGridNotasFiscais");
    grade->setToolTip(u("Informações dos documentos"));
    grade->pontoVirgula = true;
    // The stock-entry link and its invoice code come with a linked invoice; the save and the
    // right-button menu go by them.
    grade->defineColunasSomenteLeitura({kNfVinculo - 1, kNfCodigo - 1});
    // When executaEvento returns false the edit is cancelled as well, so a text whose checks did
    // not run to the end is not kept in the cell.
    grade->BeforeColUpdate = [this](EdicaoCelula& e) {
        if (!pgcred::executaEvento([&] { TDBGridNotasFiscais_BeforeColUpdate(e); })) e.cancelar = true;
    };
    grade->AfterColUpdate = [this](int coluna) {
        pgcred::executaEvento([&] { TDBGridNotasFiscais_AfterColUpdate(coluna); });
    };
    // The right-button callback passes the fixed 2 because it is the only button code
    // TDBGridNotasFiscais_MouseUp acts on.
    new EventosGrade(
        grade, [grade] { PrimeiraColunaAoFocar(grade); }, [this] { CalculaImpostos(); },
        [this] { TDBGridNotasFiscais_KeyDownEnter(); },
        [this](int linha) { TDBGridNotasFiscais_MouseUp(2, linha); });
}

// Gathers branch and supplier from the screen at the moment of the call, so the answer follows
// what the boxes show then; numero and data come from the row being edited.
bool PG_CRED::ExisteNotaFiscalDuplicata(const std::string& numero, const std::string& data, int tipo)
{
    TituloDocumentos titulo;
    titulo.filial = numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text());
    titulo.fornecedor = numeroTexto(controle<QLineEdit>("TxtCd_Forn")->text());
    titulo.tipo = tipo;
    // The shown title's own saved documents are not another title's.
    if (mCdPgCred != 0) {
        titulo.gravado = true;
        titulo.numero = numeroTexto(controle<QLineEdit>("TxtDUP")->text());
        titulo.ano = numeroTexto(controle<QLineEdit>("TXT_ANO")->text());
    }
    // A check whose statement fails reports no row, after the error is shown.
    bool existe = false;
    pgcred::executaEvento([&] { existe = NotaFiscalDeOutroTitulo(titulo, numero, data); });
    return existe;
}

void PG_CRED::TDBGridNotasFiscais_BeforeColUpdate(EdicaoCelula& e)
{
    // Pending events run before mEstado is read, so the mode tested is the one left after them.
    UI().processaEventos();
    if (mEstado != kModoInclusao && mEstado != kModoAlteracao) {
        e.cancelar = true;
        return;
    }
    // AfterColUpdate is told only the column, so the row is kept here for it. It must be set
    // before any cell of the row is accepted.
    linhaNotaEditada_ = e.linha;
    auto* grade = controle<GradeDados>("TDBGridNotasFiscais");
    switch (e.coluna) {
    case 0: {
        if (ExisteValorRepetido(mArrayNotasFiscais, static_cast<float>(e.linha), kNfNumero,
                                db::Valor(e.valor.trimmed().toStdString()), 1)) {
            MostraAdvertencia("Nota já informada.");
            e.cancelar = true;
            return;
        }
        const auto nr = NumeroDocumento(e.valor);
        if (!nr) {
            e.cancelar = true;
            return;
        }
        // The number is rewritten with a width of 6, so 123 is kept as 000123, and the check after
        // the switch already sees this form.
        e.valor = u(zeros(*nr, 6));
        break;
    }
    case 1: {
        // Eight digits are a date typed without its slashes, as the date boxes take it.
        const QString digitado = e.valor.trimmed();
        // An empty date is accepted while editing; ValidaDuplicata refuses it later if the row has
        // a document number.
        if (digitado.isEmpty()) break;
        QString data = digitado;
        // The slashes go in after the second and fourth digits: 31012030 becomes 31/01/2030. Eight
        // characters that do not read as a number go to the date reader unchanged.
        if (data.size() == 8 && NumeroDocumento(data))
            data = data.left(2) + "/" + data.mid(2, 2) + "/" + data.mid(4);
        const auto d = DataHora::deTextoBr(data.toStdString());
        if (!d) {
            const QString coluna = grade->model()->headerData(e.coluna, Qt::Horizontal).toString();
            // The message names the row counted from 1, whatever the array's lower bound, and
            // quotes the text as typed, not the version with slashes.
            MostraAdvertencia(
                QString::fromUtf8("A data digitada em \"%1\" (linha %2) não é uma data: %3")
                    .arg(coluna, QString::number(e.linha - mArrayNotasFiscais.LowerBound(1) + 1), digitado)
                    .toStdString());
            e.cancelar = true;
            return;
        }
        e.valor = u(d->textoBr());
        break;
    }
    case 2: {
        // Without a readable amount the method ends here, before the check against other titles.
        const auto v = ValorDigitadoCelula(*grade, e);
        if (!v) return;
        e.valor = u(padrao(*v));
        break;
    }
    default:
        break;
    }
    // The type sent to the search is 5 for a forecast and 2 otherwise; it is read here so that one
    // edit uses one type throughout.
    const int tipo = controle<QRadioButton>("OptPrevisao")->isChecked() ? 5 : 2;
    // The search is handed over as a function because RecusaNotaDeOutroTitulo works on the row and
    // the edit, while ExisteNotaFiscalDuplicata needs the screen's branch, supplier and title.
    RecusaNotaDeOutroTitulo(*grade, mArrayNotasFiscais, e,
                            [&](const std::string& numero, const std::string& data) {
                                return ExisteNotaFiscalDuplicata(numero, data, tipo);
                            });
}

// Runs once the cell holds its new value, so the array can be read instead of the typed text. The
// supplier comes first because the stock search filters on it; without one, the taxes are not
// recalculated either.
void PG_CRED::TDBGridNotasFiscais_AfterColUpdate(int coluna)
{
    const long fornecedor = numeroTexto(controle<QLineEdit>("TxtCd_Forn")->text());
    if (fornecedor == 0) {
        MostraAdvertencia("Informe o codigo do fornecedor.");
        SetaFoco(controle<QWidget>("TxtCd_Forn"));
        return;
    }
    const int linha = linhaNotaEditada_;
    if (coluna == 0) {
        if (const auto nr = NumeroDocumento(u(celula(mArrayNotasFiscais, linha, kNfNumero)))) {
            db::Recordset rs = AbreConsulta(
                "SELECT NR_NF FROM V_EST_NF_ENT_CAB WHERE CD_EMP = " + EmpSql() +
                " AND CD_FILIAL = " + Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text())) +
                " AND NR_NF = " + Sql(*nr) + " AND CD_FORN = " + Sql(fornecedor));
            // An invoice found in the stock module loses only its number cell; its date and value
            // stay in the row, and the recalculation below is skipped.
            if (rs.aberto() && !rs.eof()) {
                MostraAdvertencia("Nota fiscal com entrada já realizada anteriormente no Estoque.\r\n"
                                  "Verificar agrupamento de nota fiscal pendente.");
                controle<GradeDados>("TDBGridNotasFiscais")->defineCelula(linha, 0, "");
                return;
            }
        }
    }
    CalculaImpostos();
}

// Enter moves on only from a row without a date, which is taken as the end of the list. In a row
// with a date this handler does nothing.
void PG_CRED::TDBGridNotasFiscais_KeyDownEnter()
{
    auto* grade = controle<GradeDados>("TDBGridNotasFiscais");
    // column() is -1 when the grid has no current cell, so this covers both that case and the
    // first column.
    if (grade->currentIndex().column() <= 0) return;
    if (!Apara(celula(mArrayNotasFiscais, grade->linhaAtual(), kNfData)).empty()) return;
    QWidget* impostos = controle<QWidget>("DBG_IMPOSTO");
    // The tax grid lies on tab 1, which is brought forward before the focus is set; when that grid
    // is disabled, the expense grid is next.
    if (impostos->isEnabled()) {
        controle<QTabWidget>("SSTab2")->setCurrentIndex(1);
        SetaFoco(impostos);
    } else {
        SetaFoco(controle<QWidget>("TDBGridDespesas"));
    }
}

// The menu is offered only on a row whose link column reads "sim" in either case; a row typed by
// hand without that mark gets none.
void PG_CRED::TDBGridNotasFiscais_MouseUp(int botao, int linha)
{
    if (botao != 2) return;
    if (QString::fromStdString(Apara(celula(mArrayNotasFiscais, linha, kNfVinculo))).toLower() != "sim")
        return;
    const int comando = UI().mostraMenu({{5, "Visualizar nota fiscal na tela de manutenção"}});
    UI().processaEventos();
    ExecutaComandoMenu(comando);
}

} // namespace ambrel
