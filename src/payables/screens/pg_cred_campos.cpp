// The header and value fields of the payable-title screen: what each field does when it is left (the
// branch, the control number, the title identifier with its duplicate rule, the dates with their
// locks, the history, the supplier and its withheld taxes, the amounts with the net value and
// balance), the three search buttons and the registration date changed from the status bar.
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "data/caixas_adiadas.h"
#include "data/cabecalho_filial.h"
#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/filiais.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"

namespace ambrel {

using namespace pgcred;

namespace {

// True when the text reads as an amount in the screen's display format. ValorSaiu uses it to turn
// anything else into 0, and CalculaValorLiquido to leave the net value alone when the principal
// can't be read.
bool ehNumero(const QString& t)
{
    return LeValorExibido(t.toStdString()).has_value();
}

// A search leaves its answer in the global gRetornoPesquisa. Null or blank means nothing was
// chosen, so callers test this before they read the text into a field.
bool vazioPesquisa()
{
    return gRetornoPesquisa.nulo() || Apara(gRetornoPesquisa.textoOu("")).empty();
}

// The money boxes the user types, by their captions.
const struct {
    // Object name of the box, the key confereCaixaValor matches on.
    const char* nome;
    // Caption handed in quotes to ValorDigitado when the box's text is checked.
    const char* legenda;
} kCaixasValor[] = {{"Txt_Valor", "Valor Duplicata"},
                    {"TXT_VLR_DESC", "Valor Desc."},
                    {"TXT_VLR_DESP_OUTR", "Taxa(s) Diversa(s)"},
                    {"Txt_Vl_Juros", "Vlr juros"}};

// Fields whose keys are digits, Backspace, comma and point; the net value takes digits only.
const char* kCamposNumericos[] = {"TXT_FILIAL",   "TXT_ANO",           "TxtDUP",       "TxtParc",
                                  "TxtCd_Forn",   "Txt_Parc_Lanc",     "TXT_CD_HIST",  "Txt_Valor",
                                  "TXT_VLR_DESC", "TXT_VLR_DESP_OUTR", "Txt_Vl_Juros", "Txt_Saldo"};

} // namespace

// Handles three kinds of event for the fields, told apart by object name. Returning true swallows
// the event, which happens only for refused keys and for the point replaced by a comma; focus
// events return false, so the widget still does its own focus handling.
bool PG_CRED::trataEventoCampo(QObject* alvo, QEvent* evento)
{
    const QString nome = alvo->objectName();
    if (evento->type() == QEvent::FocusIn) {
        // The identifier must be noted before the user can type, because the leave rule compares
        // against it to see whether it changed.
        if (nome == "Txt_Titulo") Txt_Titulo_GotFocus();
        if (auto* e = qobject_cast<QLineEdit*>(alvo)) e->selectAll();
        return false;
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString t = tecla->text();
        // Keys with no text (arrows, function keys) and control characters such as Backspace (8),
        // Tab (9) or Ctrl+V (22) go through. Pasted text therefore escapes the key filter below,
        // and the leave rules have to read the whole text again.
        if (t.isEmpty() || t.at(0).unicode() < 32) return false;
        // The point typed in the principal becomes the decimal comma. insert() puts it at the
        // cursor, replacing any selection, and returning true keeps the point itself from being
        // typed as well.
        if (nome == "Txt_Valor" && t == ".") {
            static_cast<QLineEdit*>(alvo)->insert(",");
            return true;
        }
        if (nome == "Txt_Vl_Liq") return !t.at(0).isDigit();
        for (const char* n : kCamposNumericos)
            if (nome == n) return !(t.at(0).isDigit() || t == "," || t == ".");
        return false;
    }
    // saindo_ is set while a leave rule runs. A rule may open a search or move the focus, and the
    // focus-out events that causes must not start a second rule inside the first.
    if (evento->type() != QEvent::FocusOut || saindo_) return false;
    // Only a leave the user made runs a rule: focus moved by the program (a box, a disabled screen)
    // would start a lookup in the middle of another.
    const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
    if (razao != Qt::TabFocusReason && razao != Qt::BacktabFocusReason && razao != Qt::MouseFocusReason &&
        razao != Qt::ShortcutFocusReason)
        return false;
    saindo_ = true;
    // Clears saindo_ on every way out, including exceptions such as ProgramaEncerrado, which the
    // rules rethrow. If the flag stayed set, no field would run its leave rule again.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{saindo_};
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
    else if (nome == "MSK_DTEMISSAO")
        MSK_DTEMISSAO_LostFocus();
    else if (nome == "MSK_DTVENCTO")
        MSK_DTVENCTO_LostFocus();
    else if (nome == "TXT_CD_HIST")
        TXT_CD_HIST_LostFocus();
    else if (nome == "Txt_Parc_Lanc")
        Txt_Parc_Lanc_LostFocus();
    else if (nome == "TxtCdImposto")
        BuscaImpostoVinculado(0);
    else
        for (const char* n :
             {"Txt_Valor", "TXT_VLR_DESC", "TXT_VLR_DESP_OUTR", "Txt_Vl_Juros", "Txt_Vl_Liq", "Txt_Saldo"})
            if (nome == n) ValorSaiu(n);
    return false;
}

// Meant to run once, after the controls exist: the slots are lambdas, which Qt can't recognise as
// duplicates, so a second call would make each click run its handler twice.
void PG_CRED::ligaCampos()
{
    connect(controle<QPushButton>("CMD_FILIAL"), &QPushButton::clicked, this, [this] { CMD_FILIAL_Click(); });
    connect(controle<QPushButton>("CMD_PESQ_FORN"), &QPushButton::clicked, this,
            [this] { CMD_PESQ_FORN_Click(); });
    connect(controle<QPushButton>("CMD_PESQ_HIST"), &QPushButton::clicked, this,
            [this] { CMD_PESQ_HIST_Click(); });
    // The slip's box keeps the digits of what is typed or pasted, the separators dropped as they come:
    // a line printed as the bank prints it is kept whole, as the digits the bank reads.
    QLineEdit* barras = controle<QLineEdit>("TXT_CD_BARRAS");
    // textEdited fires for the user's edits but not for setText, so writing the digits back below
    // does not call this slot again.
    connect(barras, &QLineEdit::textEdited, this, [barras](const QString& texto) {
        QString digitos;
        int cursor = 0;
        for (int i = 0; i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            // Compared with '0' to '9' rather than with isDigit(), which also accepts digits of
            // other scripts.
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
            digitos += c;
            // Counts the kept digits to the left of the cursor, so it can stay after the same
            // digit. With "12.345" and the cursor at 3, the text becomes "12345" and the cursor
            // goes to 2.
            if (i < barras->cursorPosition()) ++cursor;
        }
        // When nothing was dropped the box is left alone, because setText would clear its undo
        // history and send the cursor to the end.
        if (digitos == texto) return;
        barras->setText(digitos);
        barras->setCursorPosition(cursor);
    });
    QTableWidget* pagamentos = controle<QTableWidget>("MSHFlexGridPagamentos");
    connect(pagamentos, &QTableWidget::cellClicked, this, [this] { MSHFlexGridPagamentos_Click(); });
    // With this policy the table emits customContextMenuRequested instead of handling the context
    // menu itself, and the signal is passed on as the grid's mouse-up.
    pagamentos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pagamentos, &QWidget::customContextMenuRequested, this,
            [this] { MSHFlexGridPagamentos_MouseUp(2); });
}

void PG_CRED::TXT_FILIAL_LostFocus()
{
    saiDaFilial();
}

// Shared by the leave of the field and the branch search. A blank or zero branch is left as 0 with
// no check; another one is padded, gets its name shown and must pass ValidaFilialUsuario for the
// current user.
void PG_CRED::saiDaFilial()
{
    QLineEdit* filial = controle<QLineEdit>("TXT_FILIAL");
    QLabel* nome = controle<QLabel>("LBL_FILIAL");
    // A branch the user may not post in falls back once to the current branch, then stays empty.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        if (filial->text().trimmed().isEmpty()) filial->setText("0");
        const long cd = numeroTexto(filial->text());
        if (cd == 0) return;
        nome->clear();
        filial->setText(u(zeros(cd, 3)));
        nome->setText(u(MontaCabecalhoFilial(1, static_cast<int32_t>(cd), "")));
        if (ValidaFilialUsuario(gCodUsuario, static_cast<int32_t>(cd))) return;
        // The first refusal puts in gCodFilial, which the second pass checks in the same way. If
        // that is refused too, the field ends empty and the name is cleared after the loop.
        filial->setText(tentativa == 0 ? QString::number(gCodFilial) : QString());
    }
    nome->clear();
}

// Pads the number to seven digits and, once both number and instalment are filled, derives the
// year and runs the instalment's leave rule, as if the user had left that field.
void PG_CRED::TxtDUP_LostFocus()
{
    QLineEdit* dup = controle<QLineEdit>("TxtDUP");
    const long numero = numeroTexto(dup->text());
    dup->setText(u(zeros(numero, 7)));
    if (numero == 0 || numeroTexto(controle<QLineEdit>("TxtParc")->text()) == 0) return;
    const std::string ano = std::to_string(HojeServidor().ano);
    // The year is the century of the server's date plus the first two digits of the padded number:
    // in 2024, duplicate 2300015 gives "20" + "23" = 2023. The padding above must come first, or a
    // short number would give the wrong two digits.
    controle<QLineEdit>("TXT_ANO")->setText(u(ano.substr(0, 2) + dup->text().toStdString().substr(0, 2)));
    TxtParc_LostFocus();
}

// Keeps the identifier as it was on entry, trimmed, so that merely passing through the field does
// not search for and reload a title.
void PG_CRED::Txt_Titulo_GotFocus()
{
    mTituloAnterior = Apara(controle<QLineEdit>("Txt_Titulo")->text().toStdString());
}

// Two steps. If the configuration blocks repeated identifiers, one already used in the branch is
// refused, whatever the supplier. Then a changed, non-empty identifier is looked up for the branch
// and supplier, and a title found is loaded into the screen. Titles with STS_DP 3 count in neither
// step.
void PG_CRED::Txt_Titulo_LostFocus()
{
    QLineEdit* campo = controle<QLineEdit>("Txt_Titulo");
    campo->setText(campo->text().toUpper());
    const std::string titulo = Apara(campo->text().toStdString());
    const std::string filial = Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text()));
    try {
        // This check comes before the test for an unchanged identifier, so with the setting at 1
        // it runs on every leave.
        if (numeroTexto(u(Apara(BuscaConfiguracao(kNome, "BLOQUEIA_NR_TIT_DUPLICADO_PG_CRED_FILIAL")))) ==
            1) {
            MostraAmpulheta();
            // The shown title (with the other instalments of its duplicate) may keep its identifier.
            std::string proprio;
            if (mCdPgCred > 0)
                proprio = " AND NOT (NR_DP = " + Sql(numeroTexto(controle<QLineEdit>("TxtDUP")->text())) +
                          " AND ANO = " + Sql(numeroTexto(controle<QLineEdit>("TXT_ANO")->text())) + ")";
            gRecordset =
                SelecionaFinanceiro("PG_CRED", "CD_FILIAL",
                                    "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + filial +
                                        " AND NR_TIT = " + TextoSql(titulo) + " AND STS_DP <> 3" + proprio);
            // The normal cursor is back before the message box opens, and also before the early
            // return for an empty or unchanged identifier.
            MostraCursorNormal();
            if (gRecordset.aberto() && !gRecordset.eof()) {
                MostraInconsistencia("Já existe uma Duplicata com este número de título para essa Filial!");
                SetaFoco(campo);
                return;
            }
        }
        // Nothing to look up when the field is empty or still holds what it held on entry.
        if (titulo.empty() || titulo == Apara(mTituloAnterior)) return;
        MostraAmpulheta();
        const std::string condicao =
            "PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " + filial +
            " AND PG_CRED.CD_FORN = " + Sql(numeroTexto(controle<QLineEdit>("TxtCd_Forn")->text())) +
            " AND PG_CRED.NR_TIT = " + TextoSql(titulo) + " AND PG_CRED.STS_DP <> 3";
        if (mContaDigitalHabilitada) atualizaOrdemDoTitulo(condicao);
        gRecordset = AbreConsulta(SqlTituloPgCred(condicao));
        if (gRecordset.aberto() && !gRecordset.eof()) {
            mCdPgCredLocalizado = static_cast<long>(gRecordset["CD_PG_CRED"].inteiro());
            controle<QPushButton>("CMD_DUPL")->setEnabled(false);
            // The found row is held across Limpar, which clears the screen, and put back so that
            // gRecordset refers to that title again when Mostra_Dados runs.
            db::Recordset linha = gRecordset;
            Limpar();
            gRecordset = linha;
            Mostra_Dados();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, true, false, conexao, false, "");
    }
    MostraCursorNormal();
}

// A mask without a single digit counts as empty and takes the server's current date. A date that
// can't be read is refused and left in the box for correction.
void PG_CRED::MSK_DTEMISSAO_LostFocus()
{
    auto* campo = controle<CaixaMascara>("MSK_DTEMISSAO");
    std::string texto = campo->Text();
    if (!RetornaSomenteNumeros(texto).empty()) {
        auto data = DataHora::deTextoBr(Apara(texto));
        if (!data) {
            MostraAdvertencia("Informe uma data válida de emissão do título.");
            SetaFoco(campo);
            return;
        }
        texto = data->textoBr();
    } else {
        texto = HojeServidor().textoBr();
    }
    campo->defineText(texto);
    const long filial = numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text());
    // If either check finds a fiscal export for this branch and date, the box is emptied, even
    // when the date was the current one just filled in.
    if (ExisteExportacaoFiscal(filial, texto, 0, 4, "", false) ||
        ExisteExportacaoFiscal(filial, texto, 1, 4, "", false))
        campo->esvazia();
}

// An empty or unreadable due date leaves without a message. A readable one needs a valid emission
// date to compare with, so when that is missing the focus goes to the emission box rather than
// back here.
void PG_CRED::MSK_DTVENCTO_LostFocus()
{
    auto* vencto = controle<CaixaMascara>("MSK_DTVENCTO");
    auto* emissao = controle<CaixaMascara>("MSK_DTEMISSAO");
    auto v = DataHora::deTextoBr(Apara(vencto->Text()));
    if (!v) return;
    auto e = DataHora::deTextoBr(Apara(emissao->Text()));
    if (!e) {
        MostraAdvertencia("Informe a data de emissão do título.");
        SetaFoco(emissao);
        return;
    }
    // The same day is accepted: emitted on 10/03/2024, a title may fall due on 10/03/2024 but not
    // on 09/03/2024.
    if (*e > *v) {
        MostraAdvertencia("Data de vencimento menor que a data de emissão.");
        SetaFoco(vencto);
        return;
    }
    vencto->defineText(v->textoBr());
}

// Blank becomes 0, which means no history and needs no lookup. An unknown code stays in the field
// with the focus on it; a known one is padded to three digits, 7 becoming 007, and its description
// is shown.
void PG_CRED::TXT_CD_HIST_LostFocus()
{
    controle<QLabel>("LBL_DUP_CONC")->clear();
    QLineEdit* campo = controle<QLineEdit>("TXT_CD_HIST");
    if (campo->text().trimmed().isEmpty()) campo->setText("0");
    const long cd = numeroTexto(campo->text());
    if (cd == 0) return;
    gRecordset =
        SelecionaFinanceiro("CTB_HIST", "DS_HIST", "CD_EMP = " + EmpSql() + " AND CD_HIST = " + Sql(cd));
    if (!gRecordset.aberto() || gRecordset.eof()) {
        MostraAdvertencia("Histórico não cadastrado.");
        SetaFoco(campo);
        return;
    }
    campo->setText(u(zeros(cd, 3)));
    controle<QLabel>("LBL_HIST")->setText(u(gRecordset["DS_HIST"].textoOu("")));
}

void PG_CRED::TxtCd_Forn_LostFocus()
{
    QLineEdit* campo = controle<QLineEdit>("TxtCd_Forn");
    // The whole rule sits in a lambda so that the loop at the end can run it again after an error.
    // A plain return inside it ends the leave.
    auto regra = [&] {
        bool numerico = false;
        campo->text().trimmed().toLong(&numerico);
        // An empty field fails toLong as letters do, so leaving it blank opens the supplier
        // search. A typed 0 is a number and leaves with no supplier.
        if (!numerico) {
            controle<QLineEdit>("TxtNm_Forn")->clear();
            PesquisaFornecedor(0, 0, "");
            if (vazioPesquisa()) {
                SetaFoco(campo);
                return;
            }
            campo->setText(u(gRetornoPesquisa.texto()));
            // The answer is consumed here, so that it is not taken later for the result of another
            // search. The rule then goes on with the chosen code.
            gRetornoPesquisa = db::Valor(std::string());
            SetaFoco(controle<QWidget>("Txt_Titulo"));
        }
        const long cd = numeroTexto(campo->text());
        if (cd == 0) return;
        auto* grade = controle<GradeDados>("DBG_IMPOSTO");
        // On a new title the previous supplier's taxes and their marks go before the new code is
        // looked up, so they don't remain if it isn't found. The number of rows is kept and only
        // their contents are dropped; max() covers an array whose upper bound is negative.
        if (mCdPgCred == 0) {
            const int n = std::max(mArrayImpostos.UpperBound(1), 0);
            mArrayImpostos.Clear();
            mArrayImpostos.ReDim(1, n, 1, 7);
            marcasImpostos_.clear();
            grade->modelo()->recarrega();
        }
        gRecordset = SelecionaFinanceiro(
            "PG_FORN", "NM_FANT", "CD_FORN = " + Sql(cd) + " AND CD_EMP = " + EmpSql() + " AND STS_FORN = 0");
        if (!gRecordset.aberto() || gRecordset.eof()) {
            MostraInconsistencia("Fornecedor não encontrado!.");
            campo->clear();
            controle<QLineEdit>("TxtNm_Forn")->clear();
            // The search calls this method again with the code chosen, so nothing is left to do
            // here afterwards. Outside inclusion and alteration it returns at once and the field
            // just stays empty.
            CMD_PESQ_FORN_Click();
            return;
        }
        campo->setText(u(zeros(cd, 5)));
        controle<QLineEdit>("TxtNm_Forn")->setText(u(gRecordset["NM_FANT"].textoOu("")));
        // When the screen is only showing a title, the supplier's name is filled in but the tax
        // grid stays locked.
        if (mEstado != kModoInclusao && mEstado != kModoAlteracao) {
            grade->setEnabled(false);
            return;
        }
        grade->setEnabled(true);
        // A saved title keeps its stored taxes; a new one takes the supplier's.
        if (mCdPgCred != 0) return;
        db::Recordset rs = AbreConsulta(
            "SELECT PG_FORN_IMPOSTO.CD_IMP, PG_FORN_IMPOSTO.PERC_IMP, GLB_IMPOSTOS.DS_IMP, CASE WHEN "
            "ISNULL(GLB_IMPOSTOS.FLAG_DEDUCAO, 0) = 0 THEN 'Não' ELSE 'Sim' END AS FLAG_DEDUCAO FROM "
            "GLB_IMPOSTOS "
            "INNER JOIN PG_FORN_IMPOSTO ON GLB_IMPOSTOS.CD_CTR = PG_FORN_IMPOSTO.CD_IMP WHERE "
            "PG_FORN_IMPOSTO.CD_EMP = " +
            EmpSql() + " AND PG_FORN_IMPOSTO.CD_FORN = " + Sql(cd));
        if (!rs.aberto() || rs.eof()) return;
        const int n = static_cast<int>(rs.recordCount());
        // Grows the array when the taxes would fill or exceed it, leaving three spare rows: 5
        // taxes against an upper bound of 4 give 8 rows. A larger array keeps its size.
        if (n >= mArrayImpostos.UpperBound(1)) mArrayImpostos.ReDim(1, n + 3, 1, 7);
        for (int l = 1; !rs.eof(); rs.moveNext(), ++l) {
            // The supplier's rate goes into both column 4 and column 7, while columns 3 and 5
            // start at 0,00. The cells hold formatted text, not numbers.
            const std::string taxa = Formata(rs["PERC_IMP"].valor(), "standard");
            mArrayImpostos.SetValue(l, 1, Formata(rs["CD_IMP"].valor(), "0000"));
            mArrayImpostos.SetValue(l, 2, rs["DS_IMP"].textoOu(""));
            mArrayImpostos.SetValue(l, 3, "0,00");
            mArrayImpostos.SetValue(l, 4, taxa);
            mArrayImpostos.SetValue(l, 5, "0,00");
            mArrayImpostos.SetValue(l, 6, rs["FLAG_DEDUCAO"].textoOu(""));
            mArrayImpostos.SetValue(l, 7, taxa);
        }
        grade->modelo()->recarrega();
        controle<QLabel>("LBL_INF_IMP")->show();
    };
    for (;;) {
        try {
            regra();
            return;
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroSistema& e) {
            // "Repetir" runs the rule again: its lookups read and its writes go only to the screen, and
            // a code the search put in the field is not searched for again.
            bool conexao = false;
            // TrataErro returning true asks for another run; false ends the leave with the screen
            // as it stands.
            if (!TrataErro(e, true, true, false, conexao, false, "")) return;
        }
    }
}

// Pads the instalment to two digits, 3 becoming 03.
void PG_CRED::Txt_Parc_Lanc_LostFocus()
{
    QLineEdit* campo = controle<QLineEdit>("Txt_Parc_Lanc");
    campo->setText(u(zeros(numeroTexto(campo->text()), 2)));
}

// Works only while a title is being included or altered. The field is written by the program,
// which triggers no leave rule, so saiDaFilial is called directly; a chosen branch that the user
// may not post in is thus replaced as a typed one would be.
void PG_CRED::CMD_FILIAL_Click()
{
    if (mEstado != kModoInclusao && mEstado != kModoAlteracao) return;
    PesquisaFilial(0);
    if (!vazioPesquisa()) {
        controle<QLineEdit>("TXT_FILIAL")->setText(u(gRetornoPesquisa.texto()));
        saiDaFilial();
        gRetornoPesquisa = db::Valor(std::string());
    }
    SetaFoco(controle<QWidget>("TXT_FILIAL"));
}

// Run by the search button and by the supplier's leave rule when a code is not found. With no
// choice made, the focus returns to the code.
void PG_CRED::CMD_PESQ_FORN_Click()
{
    if (mEstado != kModoInclusao && mEstado != kModoAlteracao) return;
    controle<QLineEdit>("TxtNm_Forn")->clear();
    PesquisaFornecedor(0, 0, "");
    if (vazioPesquisa()) {
        SetaFoco(controle<QWidget>("TxtCd_Forn"));
        return;
    }
    controle<QLineEdit>("TxtCd_Forn")->setText(u(gRetornoPesquisa.texto()));
    // Called directly because setText causes no focus change. It fills in the name and, for a new
    // title, the supplier's taxes.
    TxtCd_Forn_LostFocus();
    gRetornoPesquisa = db::Valor(std::string());
    SetaFoco(controle<QWidget>("Txt_Titulo"));
}

// With no choice made, the current history is left as it is. A chosen code goes through the
// field's own leave rule, which finds and shows the description.
void PG_CRED::CMD_PESQ_HIST_Click()
{
    if (mEstado != kModoInclusao && mEstado != kModoAlteracao) return;
    PesquisaHistorico();
    if (vazioPesquisa()) return;
    controle<QLineEdit>("TXT_CD_HIST")->setText(u(gRetornoPesquisa.texto()));
    TXT_CD_HIST_LostFocus();
    SetaFoco(controle<QWidget>("TXT_HIST"));
}

void PG_CRED::StatusBar1_DblClick()
{
    // The date is written into the title shown, by its keys as loaded (with none loaded nothing is
    // written): a header typed over it, or a search whose load failed, is refused first.
    if (recusaChaveAlterada("alterar a data de cadastro")) return;
    const std::string resposta = UI().mostraEntrada(
        "Informe nova data de lancto do título (data contábil), ou digite 0(zero) para nenhum.",
        "Ambrel contábil", "");
    auto data = DataHora::deTextoBr(Apara(resposta));
    // A reply that doesn't read as a date ends here with nothing changed.
    if (!data) return;
    // The title's own branch is the one checked and written.
    const long filial =
        mCdPgCredCarregado != 0 ? mFilialCarregada : numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text());
    // Selects the checks ValidaDataMovimento is to make. The single date is passed as both of its
    // date arguments.
    ChecagensDataMovimento c;
    c.naoAnteriorHoje = c.exportacaoFiscal = c.exportacaoContabil = c.conciliacao = c.vencimentoPagar = true;
    c.inicioFilial = 1;
    std::string mensagem;
    try {
        if (!ValidaDataMovimento(filial, data->textoBr(), data->textoBr(), mensagem, c)) {
            // A refusal that brings no message ends silently, with neither the title nor the
            // status bar changed.
            if (!mensagem.empty()) MostraInconsistencia(mensagem);
            return;
        }
        // With no title loaded there is no row to write, and the accepted date only goes to the
        // status bar.
        if (mCdPgCredCarregado != 0) {
            // The title must still be as it was loaded: a change made elsewhere is refused, not written
            // over.
            // the refusal's box waits for the rollback (CaixasAdiadas)
            CaixasAdiadas adiadas;
            gConexao.iniciaTransacao();
            // The update runs only if the reservation succeeded, and its condition ties it to the
            // title as loaded. If either returns false, the transaction is rolled back and the
            // status bar keeps the old date.
            const bool gravou =
                reservaTituloCarregado() &&
                AtualizaPares("PG_CRED", {{"DT_CAD", FormataDataSql(*data)}, {"CD_USU", Sql(gCodUsuario)}},
                              condicaoTituloCarregado("PG_CRED"));
            if (!gravou) {
                gConexao.desfaz();
                return;
            }
            gConexao.confirma();
            // The row the screen keeps now holds what was written (the date without its time).
            mLinhaCarregada["DT_CAD"] = db::Valor(data->soData());
            mLinhaCarregada["CD_USU"] = db::Valor(static_cast<long long>(gCodUsuario));
        }
        controle<QLabel>("StatusBar1_1")->setText(u(data->textoBr()));
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        // The error may have come with the transaction still open, so it goes to the transaction's
        // handler and not to TrataErro.
        trataErroTransacao(e);
    }
}

// True when the box may be used: its text is blank or reads as an amount, or the field is not in
// kCaixasValor, as with the net value and the balance. On failure the text is put back and the
// focus returns to the box with everything selected.
bool PG_CRED::confereCaixaValor(const char* campo)
{
    for (const auto& c : kCaixasValor) {
        if (std::string(c.nome) != campo) continue;
        QLineEdit* e = controle<QLineEdit>(campo);
        if (e->text().trimmed().isEmpty() || ValorDigitado(e->text(), "\"" + u(c.legenda) + "\"").has_value())
            return true;
        // What the user typed or pasted since the program last wrote the box is undone.
        while (e->isUndoAvailable())
            e->undo();
        SetaFoco(e);
        e->selectAll();
        return false;
    }
    return true;
}

// Checks the boxes in table order and stops at the first refused, so the focus stays on that one
// instead of moving on to the next.
bool PG_CRED::confereCaixasValor()
{
    for (const auto& c : kCaixasValor)
        if (!confereCaixaValor(c.nome)) return false;
    return true;
}

// Runs when an amount is left: checks it, rewrites it in the standard format (12,5 becomes 12,50)
// and recomputes what depends on it. The net value and the balance are only reformatted; nothing
// is recomputed from them.
void PG_CRED::ValorSaiu(const char* campo)
{
    QLineEdit* e = controle<QLineEdit>(campo);
    const std::string nome = campo;
    // A text that reads as no amount is refused, not taken for 0: nothing is recomputed from it.
    if (!confereCaixaValor(campo)) return;
    // An empty box is 0; a net value or balance that is no number becomes 0,00.
    if (!ehNumero(e->text())) e->setText("0");
    // Besides formatting, this setText resets the undo history, so the accepted amount becomes the
    // one that a later refused edit returns to.
    e->setText(u(padrao(valorTela(e->text()))));
    if (nome == "Txt_Valor") {
        // The title's one document: its identifier, its emission date and the principal.
        const int linhas = std::max(mArrayNotasFiscais.UpperBound(1), 1);
        mArrayNotasFiscais.Clear();
        mArrayNotasFiscais.ReDim(1, linhas, 1, 5);
        mArrayNotasFiscais.SetValue(1, 1, controle<QLineEdit>("Txt_Titulo")->text().toStdString());
        const std::string emissao = controle<CaixaMascara>("MSK_DTEMISSAO")->Text();
        auto data = DataHora::deTextoBr(Apara(emissao));
        // An emission date that can't be read is shown as it stands in the mask.
        mArrayNotasFiscais.SetValue(1, 2, data ? data->textoBr() : emissao);
        mArrayNotasFiscais.SetValue(1, 3, e->text().toStdString());
        controle<GradeDados>("TDBGridNotasFiscais")->modelo()->recarrega();
        // The taxes come before the net value, which for an unsaved title subtracts the total
        // shown in LBL_TOT_IMP.
        CalculaImpostos();
        CalculaValorLiquido();
    } else if (nome == "TXT_VLR_DESP_OUTR") {
        if (valorTela(e->text()) > Decimal(0))
            MostraInformacao(
                "Se a duplicata possuir valor de Taxa(s) Diversa(s), \r\no valor da duplicata deverá ser "
                "informado abatido do valor de Taxa(s) Diversa(s).");
        CalculaValorLiquido();
    } else if (nome == "TXT_VLR_DESC" || nome == "Txt_Vl_Juros") {
        CalculaValorLiquido();
    }
}

// Net value = principal + interest + other charges − (discount + return + withheld tax); balance =
// net value − payments. With 1000,00 + 10,00 + 5,00 − (20,00 + 0,00 + 15,00) the net value is
// 980,00, and payments totalling 300,00 in column 3 and 2,00 in column 4 leave a balance of
// 678,00.
void PG_CRED::CalculaValorLiquido()
{
    // A title not yet saved has no stored taxes: it withholds what its tax grid totals.
    const Decimal retido = tituloNaoGravado() ? valorTela(controle<QLabel>("LBL_TOT_IMP")->text())
                                              : Decimal::deDouble(buscaIRRF());
    // Written for unsaved titles only; for a saved one the amount comes from buscaIRRF and
    // TxtImposto is left alone.
    if (tituloNaoGravado()) controle<QLineEdit>("TxtImposto")->setText(u(padrao(retido)));
    auto valor = [this](const char* n) { return valorTela(controle<QLineEdit>(n)->text()); };
    QLineEdit* liquido = controle<QLineEdit>("Txt_Vl_Liq");
    // If the principal doesn't read as a number, the net value keeps its earlier text and the
    // balance is still worked out from that.
    if (ehNumero(controle<QLineEdit>("Txt_Valor")->text()))
        liquido->setText(u(padrao(valor("Txt_Valor") + valor("Txt_Vl_Juros") + valor("TXT_VLR_DESP_OUTR") -
                                  (valor("TXT_VLR_DESC") + valor("TXT_VLR_DEVO") + retido))));
    const QTableWidget* pagamentos = controle<QTableWidget>("MSHFlexGridPagamentos");
    // The sums come from the payments grid as displayed, so it must already hold the title's
    // payments when this runs.
    const Decimal baixado = Decimal::deDouble(SomaColunaFlexGrid(pagamentos, 3, false, "", 0)),
                  taxas = Decimal::deDouble(SomaColunaFlexGrid(pagamentos, 4, false, "", 0));
    // Reads Txt_Vl_Liq back from the screen, so it must come after the net value is written. The
    // balance thus follows the formatted amount the user sees.
    controle<QLineEdit>("Txt_Saldo")->setText(u(padrao(valor("Txt_Vl_Liq") - (taxas + baixado))));
}

} // namespace ambrel
