// The tabs of the payable-title screen for a shown title: expense lines, documents, withheld taxes,
// cost centres, CNAB remittances and occurrences, tax payables, change audit, approval batch and the
// payment-order events; the linked tax, the income tax of the net value and the tax recalculation.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "payables/engines/consultas_financeiras.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "shell/registro_forms.h"

namespace ambrel {

using namespace pgcred;

namespace {

// Item-data role under which defineFormato stores each column's alignment in its heading cell and
// from which acrescentaLinha reads it back. It sits above Qt::UserRole so that it cannot collide
// with the roles Qt itself uses for text, font or alignment.
constexpr int kPapelAlinhamento = Qt::UserRole + 7;

} // namespace

namespace pgcred {

// Cells of a heading row and their alignment from a flex grid's format string: "<" left, "^" centred,
// ">" right; the blanks only widen the column.
void defineFormato(QTableWidget* g, const char* formato)
{
    // The position of a name between the bars is the column index the loaders write to, so adding
    // or moving a name means changing the order of the cells passed to acrescentaLinha as well.
    // Empty parts are kept by the split and would become columns of their own.
    const QStringList colunas = u(formato).split('|');
    g->setColumnCount(static_cast<int>(colunas.size()));
    // Row 0 is the heading and row 1 a blank body row. tiraLinhaVazia counts on this shape when it
    // decides whether there is a blank row to drop.
    g->setRowCount(2);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    for (int c = 0; c < colunas.size(); ++c) {
        QString t = colunas[c];
        Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter;
        // The marker counts only as the very first character; trimming comes later. "^ Lote    "
        // therefore gives the text "Lote" in a centred column, while "Parc", with no marker, stays
        // left aligned.
        if (t.startsWith('<')) {
            t.remove(0, 1);
        } else if (t.startsWith('^')) {
            t.remove(0, 1);
            a = Qt::AlignCenter;
        } else if (t.startsWith('>')) {
            t.remove(0, 1);
            a = Qt::AlignRight | Qt::AlignVCenter;
        }
        auto* item = new QTableWidgetItem(t.trimmed());
        // The alignment is only remembered here, not applied to the heading cell itself; it takes
        // effect on the rows appended below.
        item->setData(kPapelAlinhamento, static_cast<int>(a));
        g->setItem(0, c, item);
    }
}

// Appends one row under the layout of the heading row.
void acrescentaLinha(QTableWidget* g, const std::vector<std::string>& celulas)
{
    // The old row count is the index of the new row, and the table must grow before setItem,
    // because a table widget does not take an item placed outside its range.
    const int r = g->rowCount();
    g->setRowCount(r + 1);
    // The shorter of the two lengths wins: cells beyond the last column are dropped and columns
    // without a cell stay empty. A grid whose format was never defined has no columns and would
    // show nothing.
    for (int c = 0; c < g->columnCount() && c < static_cast<int>(celulas.size()); ++c) {
        auto* item = new QTableWidgetItem(u(celulas[static_cast<size_t>(c)]));
        // A grid without a heading item in this column keeps the default alignment.
        if (QTableWidgetItem* cab = g->item(0, c))
            item->setTextAlignment(static_cast<Qt::Alignment>(cab->data(kPapelAlinhamento).toInt()));
        g->setItem(r, c, item);
    }
}

// A loader that added rows drops the blank row that LimpaGrid left.
void tiraLinhaVazia(QTableWidget* g)
{
    // Two rows mean heading and blank row only, which is the empty state and stays. With one
    // loaded row there are three, and row 1, the blank one, goes. Call it once per load, after the
    // rows are added: a second call on a grid with two loaded rows would remove one of them.
    if (g->rowCount() > 2) RemoveLinhaGrid(g, 1);
}

} // namespace pgcred

namespace {

// Hands back the grid it was given, so that a loader can look up, clear and keep the pointer in
// one expression. The row counter that LimpaGrid asks for is not used afterwards.
QTableWidget* limpa(QTableWidget* g)
{
    int linhas = 0;
    LimpaGrid(g, linhas);
    return g;
}

// The sum of the cells of a column that read as amounts.
Decimal somaColuna(const ArrayGrade& a, int coluna)
{
    Decimal s;
    // Both bounds are inclusive. A row that holds no amount is passed over and does not end the
    // sum, so "100,00", blank, "50,00" gives 150; the spare blank rows that the loaders leave at
    // the end do no harm.
    for (int r = a.LowerBound(1); r <= a.UpperBound(1); ++r)
        if (auto v = LeValorExibido(celula(a, r, coluna))) s += *v;
    return s;
}

// The same up to the first row without a code; 0 when the first row has none.
Decimal somaAtePrimeiraVazia(const ArrayGrade& a, int coluna)
{
    Decimal s;
    for (int r = a.LowerBound(1); r <= a.UpperBound(1); ++r) {
        // Column 1 holds the code. With codes 0001, blank, 0003 only the first row is added, even
        // if the third has an amount.
        if (Apara(celula(a, r, 1)).empty()) break;
        if (auto v = LeValorExibido(celula(a, r, coluna))) s += *v;
    }
    return s;
}

// Eight columns, in the order of the cells that CarregaRemessasCnab appends.
const char* kFormatoCnab =
    "^ Lote    |< Data            |<Data Agenda|^Bloqueio|^Tipo bloqueio|<Nome do usuario      "
    "                                        |^ Situacao |<Nome arquivo                    "
    "                                ";
// Five columns, in the order of the cells that CarregaOcorrenciasCnab appends.
const char* kFormatoOcorrenciaCnab =
    "< Data              |<Histórico                                       "
    "                                                                    |> Lote"
    "          |^ Ocorrência  |<Usuário                                       "
    "                          ";
// Twelve columns: the seven amounts that CarregaAlteracoesAuditoria reads in a loop, then the five
// cells it adds one by one. VLR_LIQUIDO is selected there but has no column.
const char* kFormatoAuditoria =
    "^Vr.Duplicata |>Vr.Desconto|>Vr.Devolução |>Vr.Nova Dev. |>Juros        |>Taxa   "
    "  |>Imposto  |>Dt.Vencto    |<Código Barras                                      "
    "|^Data                     |<Usuário                          |<Tipo Movimento   "
    "                   ";
// The last two names are the columns hidden by preparaGradesFlex; they carry the title key and the
// status code of each row.
const char* kFormatoDupImpostos =
    "<Controle|Parc|<Fornecedor|<Titulo|>Vencto|>Valor duplicata|<Status|CdCtr|CdStatus";
const char* kFormatoCentroCusto = "^Despesa|^Código|<Centro de custo|>Valor|<Usuário|^Data cadastro";

} // namespace

// Has to run before the loaders of these grids: it creates the columns that bound acrescentaLinha
// and the alignments it copies.
void PG_CRED::preparaGradesFlex()
{
    defineFormato(controle<QTableWidget>("MSHFlexGridCNAB"), kFormatoCnab);
    defineFormato(controle<QTableWidget>("MSHFlexGridOcorrenciaCNAB"), kFormatoOcorrenciaCnab);
    defineFormato(controle<QTableWidget>("MSHFRelaAlt"), kFormatoAuditoria);
    defineFormato(controle<QTableWidget>("MSHFlexGridCentroCusto"), kFormatoCentroCusto);
    QTableWidget* dup = controle<QTableWidget>("MSHFlexGridDuplicataImposto");
    defineFormato(dup, kFormatoDupImpostos);
    // Hidden, not removed: column 7 keeps the title key and column 8 the numeric status, so code
    // can still read them from a row.
    dup->setColumnHidden(7, true);
    dup->setColumnHidden(8, true);
    // The payments grid writes its own heading row (the first of its rows).
    QTableWidget* pagamentos = controle<QTableWidget>("MSHFlexGridPagamentos");
    pagamentos->horizontalHeader()->hide();
    pagamentos->verticalHeader()->hide();
}

// Identifies the whole duplicate from what the key fields show now: branch, number and year,
// without the instalment, so every instalment matches. The table name or alias is put before each
// column because the condition goes into joins where several tables have the same column names.
std::string PG_CRED::condicaoDuplicata(const char* tabela) const
{
    const std::string t = std::string(tabela) + ".";
    return t + "CD_EMP = " + EmpSql() + " AND " + t +
           "CD_FILIAL = " + Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text())) + " AND " + t +
           "NR_DP = " + Sql(numeroTexto(controle<QLineEdit>("TxtDUP")->text())) + " AND " + t +
           "ANO = " + Sql(numeroTexto(controle<QLineEdit>("TXT_ANO")->text()));
}

// Narrower than condicaoDuplicata: one title, found by its internal key mCdPgCred. The branch
// still comes from the screen field, so an edited branch changes what is found;
// condicaoTituloCarregado uses the branch kept from the load instead.
std::string PG_CRED::condicaoTitulo(const char* tabela) const
{
    const std::string t = std::string(tabela) + ".";
    return t + "CD_EMP = " + EmpSql() + " AND " + t +
           "CD_FILIAL = " + Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text())) + " AND " + t +
           "CD_PG_CRED = " + Sql(mCdPgCred);
}

// With no title loaded both keys are 0, which no row has: the fallbacks match nothing.
std::string PG_CRED::condicaoTituloCarregado(const char* tabela) const
{
    const std::string t = std::string(tabela) + ".";
    return t + "CD_EMP = " + EmpSql() + " AND " + t + "CD_FILIAL = " + Sql(mFilialCarregada) + " AND " + t +
           "CD_PG_CRED = " + Sql(mCdPgCredCarregado);
}

std::string PG_CRED::condicaoDuplicataCarregada(const char* tabela) const
{
    // Same columns as condicaoDuplicata, but with the values kept from the load, so typing over
    // the key fields does not point the condition at another duplicate.
    const std::string t = std::string(tabela) + ".";
    return t + "CD_EMP = " + EmpSql() + " AND " + t + "CD_FILIAL = " + Sql(mFilialCarregada) + " AND " + t +
           "NR_DP = " + Sql(mNrDpCarregado) + " AND " + t + "ANO = " + Sql(mAnoCarregado);
}

// Tells whether the key on the screen still belongs to the loaded title. It returns the name of
// the field to focus, or an empty string when nothing is wrong; the message is written only in the
// first case. acao is the end of the sentence shown to the user, after "antes de".
std::string PG_CRED::chaveAlterada(std::string& mensagem, const char* acao) const
{
    // A search whose load found nothing (or failed) left its key behind the title still shown.
    if (mCdPgCred != mCdPgCredCarregado) {
        mensagem = std::string("O título da tela não é o título pesquisado.\r\nLocalize o título novamente "
                               "antes de ") + acao + ".";
        return "TxtDUP";
    }
    // Both keys are equal at this point, so zero means that no stored title is loaded and the key
    // fields are free to be filled in.
    if (mCdPgCredCarregado == 0) return "";
    // The order of the entries decides which field is reported when several were changed: branch,
    // year, number, then instalment.
    const struct {
        const char* campo;
        long carregado;
        const char* texto;
    } campos[] = {{"TXT_FILIAL", mFilialCarregada, "A filial"},
                  {"TXT_ANO", mAnoCarregado, "O ano"},
                  {"TxtDUP", mNrDpCarregado, "O controle interno"},
                  {"TxtParc", mParcCarregada, "A parcela"}};
    // The comparison is between numbers, not texts, so the way a field pads its digits does not
    // count as a change.
    for (const auto& c : campos)
        if (numeroTexto(controle<QLineEdit>(c.campo)->text()) != c.carregado) {
            mensagem = std::string(c.texto) +
                       " de um título gravado não pode ser alterado.\r\nLocalize o título novamente antes "
                       "de " + acao + ".";
            return c.campo;
        }
    return "";
}

// The form of chaveAlterada for commands: true means that the user has been told, the focus has
// been moved and the caller must stop.
bool PG_CRED::recusaChaveAlterada(const char* acao)
{
    std::string mensagem;
    const std::string campo = chaveAlterada(mensagem, acao);
    if (campo.empty()) return false;
    MostraInconsistencia(mensagem);
    SetaFoco(controle<QWidget>(campo.c_str()));
    return true;
}

// With modo 1 it only asks whether the duplicate has expense lines: it returns true if so and
// leaves the grid alone. With modo 0 it fills the grid, or empties it when there are no lines, and
// returns false in both cases, so the result says something only for modo 1.
bool PG_CRED::CarregaDespesas(int modo, int stsDp)
{
    // Disabled before the query, so that the return without lines leaves it so. It comes back only
    // when lines exist and stsDp is 0, and that happens in modo 1 too.
    controle<QWidget>("CmdExcluirDespesas")->setEnabled(false);
    db::Recordset rs = AbreConsulta(
        "SELECT DISTINCT PG_DESP_RAT.CD_DESP_REC, GLB_DESP_REC.DS_DESP_REC, PG_DESP_RAT.PERC_DESP, "
        "PG_DESP_RAT.VLR_DESP, PG_DESP_RAT.MES_ANO_REF, PG_DESP_RAT.DT_CAD FROM PG_DESP_RAT_PG_CRED "
        "INNER JOIN PG_DESP_RAT ON PG_DESP_RAT_PG_CRED.CD_EMP = PG_DESP_RAT.CD_EMP AND "
        "PG_DESP_RAT_PG_CRED.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP "
        "INNER JOIN PG_CRED_DUP_NR_CTR ON PG_DESP_RAT_PG_CRED.CD_EMP = PG_CRED_DUP_NR_CTR.CD_EMP AND "
        "PG_DESP_RAT_PG_CRED.CD_FILIAL = PG_CRED_DUP_NR_CTR.CD_FILIAL AND PG_DESP_RAT_PG_CRED.NR_DP = "
        "PG_CRED_DUP_NR_CTR.NR_DP AND PG_DESP_RAT_PG_CRED.ANO = PG_CRED_DUP_NR_CTR.ANO "
        "INNER JOIN GLB_DESP_REC ON PG_DESP_RAT.CD_EMP = GLB_DESP_REC.CD_EMP AND PG_DESP_RAT.CD_DESP_REC = "
        "GLB_DESP_REC.CD_DESP_REC WHERE " +
        condicaoDuplicata("PG_CRED_DUP_NR_CTR"));
    auto* grade = controle<GradeDados>("TDBGridDespesas");
    if (!rs.aberto() || rs.eof()) {
        if (modo == 0) {
            esvazia(mArrayDespesas);
            grade->modelo()->recarrega();
        }
        return false;
    }
    if (stsDp == 0) controle<QWidget>("CmdExcluirDespesas")->setEnabled(true);
    if (modo == 1) return true;
    esvazia(mArrayDespesas);
    int linha = 1;
    for (; !rs.eof(); rs.moveNext(), ++linha) {
        // Keeps one row more than is filled: before row 1 is written the array reaches at least
        // row 2, so a blank row follows the last line. Growing inside the loop relies on ReDim
        // preserving the rows already written.
        if (linha + 1 > mArrayDespesas.UpperBound(1)) mArrayDespesas.ReDim(1, linha + 1, 1, 6);
        // The array holds display text, not numbers. The sums, such as SomaPercDespesas, read
        // these cells back with LeValorExibido, so the format and the column numbers must stay in
        // step with them.
        mArrayDespesas.SetValue(linha, 1, Formata(rs["CD_DESP_REC"].valor(), "0000"));
        mArrayDespesas.SetValue(linha, 2, rs["DS_DESP_REC"].textoOu(""));
        mArrayDespesas.SetValue(linha, 3, Formata(rs["PERC_DESP"].valor(), "standard"));
        mArrayDespesas.SetValue(linha, 4, Formata(rs["VLR_DESP"].valor(), "standard"));
        mArrayDespesas.SetValue(linha, 5, Formata(rs["MES_ANO_REF"].valor(), "mm/yyyy"));
        mArrayDespesas.SetValue(linha, 6, Formata(rs["DT_CAD"].valor(), "dd/mm/yyyy hh:mm"));
    }
    grade->modelo()->recarrega();
    return false;
}

// Shows the documents of the title from one of two sources: first those linked to the instalment
// in Txt_Parc_Lanc, and only if there are none, those typed for the duplicate. The two are not
// mixed. It then recalculates the taxes on the new total.
void PG_CRED::CarregaNotasFiscais()
{
    auto* grade = controle<GradeDados>("TDBGridNotasFiscais");
    esvazia(mArrayNotasFiscais);
    grade->modelo()->recarrega();
    const std::string filial = Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text())),
                      dup = Sql(numeroTexto(controle<QLineEdit>("TxtDUP")->text())),
                      ano = Sql(numeroTexto(controle<QLineEdit>("TXT_ANO")->text()));
    // Both queries give the same column names, so one loop serves both. VINC_NF and CD_NF tell the
    // source: 'SIM' with the document's key for a linked one, 'NAO' with 0 for a typed one.
    db::Recordset rs = AbreConsulta(
        "SELECT EST_NF_ENT.NR_NF, EST_NF_ENT.DT_EMI_NF, EST_NF_ENT.VLR_NF, 'SIM' AS VINC_NF, "
        "PG_CRED_EST_NF_ENT.CD_NF FROM PG_CRED_EST_NF_ENT INNER JOIN EST_NF_ENT ON PG_CRED_EST_NF_ENT.CD_EMP "
        "= "
        "EST_NF_ENT.CD_EMP AND PG_CRED_EST_NF_ENT.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND "
        "PG_CRED_EST_NF_ENT.CD_NF "
        "= EST_NF_ENT.CD_NF WHERE PG_CRED_EST_NF_ENT.CD_EMP = " +
        EmpSql() + " AND PG_CRED_EST_NF_ENT.CD_FILIAL = " + filial +
        " AND PG_CRED_EST_NF_ENT.NR_DP = " + dup + " AND PG_CRED_EST_NF_ENT.ANO = " + ano +
        " AND PG_CRED_EST_NF_ENT.PARC = " + Sql(numeroTexto(controle<QLineEdit>("Txt_Parc_Lanc")->text())) +
        " ORDER BY DT_EMI_NF, NR_NF");
    if (!rs.aberto() || rs.eof())
        // Typed documents belong to the whole duplicate.
        rs = AbreConsulta(
            "SELECT NR_NF, DT_EMI_NF, VLR_NF, 'NAO' AS VINC_NF, 0 AS CD_NF FROM PG_CRED_NF WHERE "
            "CD_EMP = " +
            EmpSql() + " AND CD_FILIAL = " + filial + " AND NR_DP = " + dup + " AND ANO = " + ano +
            " ORDER BY DT_EMI_NF, NR_NF");
    if (!rs.aberto() || rs.eof()) return;
    const int n = static_cast<int>(rs.recordCount());
    // Grows with ten spare rows: 12 documents in an array of 12 rows make it 22. The spare rows
    // have no amount and no number, so the sums and the search for the first number pass over
    // them.
    if (n >= mArrayNotasFiscais.UpperBound(1)) mArrayNotasFiscais.ReDim(1, n + 10, 1, 5);
    for (int linha = 1; !rs.eof(); rs.moveNext(), ++linha) {
        mArrayNotasFiscais.SetValue(linha, 1, Formata(rs["NR_NF"].valor(), "000000"));
        mArrayNotasFiscais.SetValue(linha, 2, Formata(rs["DT_EMI_NF"].valor(), "dd/mm/yyyy"));
        mArrayNotasFiscais.SetValue(linha, 3, Formata(rs["VLR_NF"].valor(), "standard"));
        mArrayNotasFiscais.SetValue(linha, 4, rs["VINC_NF"].textoOu(""));
        mArrayNotasFiscais.SetValue(linha, 5, rs["CD_NF"].inteiroOu(0));
    }
    grade->modelo()->recarrega();
    // Comes last because it reads the array just filled. It works on the tax rows that
    // mArrayImpostos holds at this moment.
    CalculaImpostos();
}

void PG_CRED::CarregaImpostos()
{
    auto* grade = controle<GradeDados>("DBG_IMPOSTO");
    esvazia(mArrayImpostos);
    // The marks are found by tax code, not by title. Left in place, a value typed for the previous
    // title could be taken as typed for the same tax of this one.
    marcasImpostos_.clear();
    grade->modelo()->recarrega();
    db::Recordset rs = AbreConsulta(
        "SELECT GLB_IMPOSTOS.CD_CTR, GLB_IMPOSTOS.DS_IMP, PG_CRED_IMPOSTO.VLR_BASE, "
        "PG_CRED_IMPOSTO.PERC_IMP, "
        "PG_CRED_IMPOSTO.VLR_IMP, ISNULL(GLB_IMPOSTOS.FLAG_DEDUCAO, 0) AS FLAG_DEDUCAO FROM PG_CRED_IMPOSTO "
        "INNER JOIN GLB_IMPOSTOS ON PG_CRED_IMPOSTO.CD_IMP = GLB_IMPOSTOS.CD_CTR WHERE " +
        condicaoTitulo("PG_CRED_IMPOSTO") + " ORDER BY GLB_IMPOSTOS.CD_CTR");
    if (!rs.aberto() || rs.eof()) return;
    const int n = static_cast<int>(rs.recordCount());
    if (n >= mArrayImpostos.UpperBound(1)) mArrayImpostos.ReDim(1, n + 10, 1, 7);
    for (int linha = 1; !rs.eof(); rs.moveNext(), ++linha) {
        mArrayImpostos.SetValue(linha, 1, Formata(rs["CD_CTR"].valor(), "0000"));
        mArrayImpostos.SetValue(linha, 2, rs["DS_IMP"].textoOu(""));
        mArrayImpostos.SetValue(linha, 3, Formata(rs["VLR_BASE"].valor(), "standard"));
        mArrayImpostos.SetValue(linha, 4, Formata(rs["PERC_IMP"].valor(), "standard"));
        mArrayImpostos.SetValue(linha, 5, Formata(rs["VLR_IMP"].valor(), "standard"));
        mArrayImpostos.SetValue(linha, 6, rs["FLAG_DEDUCAO"].inteiroOu(0) != 0 ? "Sim" : "Não");
        // A second copy of the stored rate. CalculaImpostos overwrites column 4 with the rate of a
        // bracket and needs this copy to go back when the base falls below the brackets.
        mArrayImpostos.SetValue(linha, 7, Formata(rs["PERC_IMP"].valor(), "standard"));
    }
    grade->modelo()->recarrega();
    controle<QLabel>("LBL_INF_IMP")->show();
    // Needs the filled array: it adds column 5 and checks the marks against the codes in column 1.
    TotalizaImpostos();
}

void PG_CRED::CarregaCentrosCusto()
{
    QTableWidget* g = limpa(controle<QTableWidget>("MSHFlexGridCentroCusto"));
    QLabel* total = controle<QLabel>("LBL_TOTAL_CENTRO_CUSTO");
    // Set before the query, so that a title without cost centres does not keep the total of the
    // one shown before.
    total->setText("0,00");
    // The link table is only asked through IN and not joined, so a line linked more than once to
    // the duplicate still counts once. In a join, a share of 100,00 with two links would appear
    // twice and add 200,00 to the total.
    db::Recordset rs = AbreConsulta(
        "SELECT PG_DESP_RAT.CD_DESP_REC, CTB_CENTRO_CUSTO.CD_CENTRO_CTB, CTB_CENTRO_CUSTO.DS_CENTRO_CTB, "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO.VLR_RAT_DESP, GLB_USU.NM_USU, PG_DESP_RAT_CTB_CENTRO_CUSTO.DT_CAD FROM "
        "PG_DESP_RAT INNER JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO ON "
        "PG_DESP_RAT.CD_EMP = PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_EMP AND PG_DESP_RAT.CD_RAT_DESP = "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_RAT_DESP INNER JOIN CTB_CENTRO_CUSTO ON "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_EMP = CTB_CENTRO_CUSTO.CD_EMP AND "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_CENTRO_CTB = CTB_CENTRO_CUSTO.CD_CENTRO_CTB INNER JOIN GLB_USU ON "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_USU = GLB_USU.CD_USU WHERE PG_DESP_RAT.CD_EMP = " +
        EmpSql() +
        // the duplicate's own lines first, each sought with its cost centres
        " AND PG_DESP_RAT.CD_RAT_DESP IN (SELECT PG_DESP_RAT_PG_CRED.CD_RAT_DESP FROM PG_DESP_RAT_PG_CRED WHERE " +
        condicaoDuplicata("PG_DESP_RAT_PG_CRED") +
        ") ORDER BY PG_DESP_RAT.CD_DESP_REC, CTB_CENTRO_CUSTO.CD_CENTRO_CTB, PG_DESP_RAT.CD_RAT_DESP");
    if (!rs.aberto() || rs.eof()) return;
    Decimal soma;
    for (; !rs.eof(); rs.moveNext()) {
        // Added from the field and not from the formatted cell, so the total does not depend on
        // the display format; a null amount counts as 0.
        soma += rs["VLR_RAT_DESP"].decimalOu(0);
        acrescentaLinha(g, {Formata(rs["CD_DESP_REC"].valor(), "000000"),
                            Formata(rs["CD_CENTRO_CTB"].valor(), "000000"), rs["DS_CENTRO_CTB"].textoOu(""),
                            Formata(rs["VLR_RAT_DESP"].valor(), "standard"), rs["NM_USU"].textoOu(""),
                            Formata(rs["DT_CAD"].valor(), "dd/mm/yyyy hh:mm")});
    }
    tiraLinhaVazia(g);
    total->setText(u(padrao(soma)));
}

void PG_CRED::CarregaRemessasCnab()
{
    QTableWidget* g = limpa(controle<QTableWidget>("MSHFlexGridCNAB"));
    // A batch is matched to the title by company, bank and file number together; the file number
    // alone is not the join key. The inner join with GLB_USU means that a batch whose user is not
    // registered does not appear.
    db::Recordset rs = AbreConsulta(
        "SELECT PG_DEB_PAGFOR_CONTROLE.NR_ARQUIVO, PG_DEB_PAGFOR_LOTE.DT_CAD, "
        "PG_DEB_PAGFOR_LOTE.DT_AGENDAMENTO, "
        "PG_DEB_PAGFOR_LOTE.OPC_BLOQUEIO, PG_DEB_PAGFOR_LOTE.TP_SERVICO, PG_DEB_PAGFOR_LOTE.CD_USU, "
        "PG_DEB_PAGFOR_LOTE.SITUACAO, PG_DEB_PAGFOR_LOTE.NM_ARQ_REM, GLB_USU.NM_USU FROM "
        "PG_DEB_PAGFOR_CONTROLE "
        "INNER JOIN PG_DEB_PAGFOR_LOTE ON PG_DEB_PAGFOR_CONTROLE.CD_EMP = PG_DEB_PAGFOR_LOTE.CD_EMP AND "
        "PG_DEB_PAGFOR_CONTROLE.CD_BC = PG_DEB_PAGFOR_LOTE.CD_BC AND PG_DEB_PAGFOR_CONTROLE.NR_ARQUIVO = "
        "PG_DEB_PAGFOR_LOTE.NR_ARQUIVO INNER JOIN GLB_USU ON PG_DEB_PAGFOR_LOTE.CD_USU = GLB_USU.CD_USU "
        "WHERE " +
        condicaoTitulo("PG_DEB_PAGFOR_CONTROLE"));
    if (!rs.aberto() || rs.eof()) return;
    for (; !rs.eof(); rs.moveNext())
        acrescentaLinha(
            g, {Formata(rs["NR_ARQUIVO"].valor(), "000000"), Formata(rs["DT_CAD"].valor(), "dd/mm/yyyy"),
                Formata(rs["DT_AGENDAMENTO"].valor(), "dd/mm/yyyy"), rs["OPC_BLOQUEIO"].textoOu(""),
                rs["TP_SERVICO"].textoOu(""), rs["NM_USU"].textoOu(""), rs["SITUACAO"].textoOu(""),
                rs["NM_ARQ_REM"].textoOu("")});
    tiraLinhaVazia(g);
}

void PG_CRED::CarregaOcorrenciasCnab()
{
    QTableWidget* g = limpa(controle<QTableWidget>("MSHFlexGridOcorrenciaCNAB"));
    // Oldest first, by the history date. The user is an inner join here too, so an entry without a
    // registered user is left out.
    db::Recordset rs = AbreConsulta(
        "SELECT PG_CRED_HIST.DT_HIST, PG_CRED_HIST.HIST, PG_CRED_HIST.NR_ARQUIVO, PG_CRED_HIST.CD_OCORR, "
        "GLB_USU.NM_USU FROM PG_CRED_HIST INNER JOIN GLB_USU ON PG_CRED_HIST.CD_USU = GLB_USU.CD_USU WHERE " +
        condicaoTitulo("PG_CRED_HIST") + " ORDER BY PG_CRED_HIST.DT_HIST");
    if (!rs.aberto() || rs.eof()) return;
    for (; !rs.eof(); rs.moveNext())
        acrescentaLinha(g, {Formata(rs["DT_HIST"].valor(), "dd/mm/yyyy"), rs["HIST"].textoOu(""),
                            Formata(rs["NR_ARQUIVO"].valor(), "000000"), rs["CD_OCORR"].textoOu(""),
                            rs["NM_USU"].textoOu("")});
    tiraLinhaVazia(g);
}

void PG_CRED::CarregaDuplicatasImpostos()
{
    QTableWidget* g = limpa(controle<QTableWidget>("MSHFlexGridDuplicataImposto"));
    QLabel* total = controle<QLabel>("LBL_TOT_DUP_IMP");
    total->setText("0,00");
    // Shared by both halves of the union, which need the same columns in the same order; only
    // CHAVE differs between them.
    const std::string campos = "SELECT PG_CRED.NR_DP, PG_CRED.PARC, PG_FORN.RZ_FORN, PG_CRED.DT_VENCTO, "
                               "PG_CRED.NR_TIT, PG_CRED.VLR_DP, PG_CRED.STS_DP, ";
    // PG_CRED is joined through CD_PG_CRED_IMP, so whichever half is used, the rows listed are the
    // tax payables and not the titles the tax was withheld from.
    const std::string tabelas =
        " FROM PG_CRED INNER JOIN PG_CRED_PG_CRED_IMP_RETIDO V ON PG_CRED.CD_EMP = V.CD_EMP AND "
        "PG_CRED.CD_FILIAL "
        "= V.CD_FILIAL AND PG_CRED.CD_PG_CRED = V.CD_PG_CRED_IMP INNER JOIN PG_FORN ON PG_CRED.CD_EMP = "
        "PG_FORN.CD_EMP AND PG_CRED.CD_FORN = PG_FORN.CD_FORN WHERE V.CD_EMP = " +
        EmpSql() + " AND V.CD_FILIAL = " + Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text()));
    // The first half lists the tax payables that came from the shown title, each with its own key
    // in CHAVE. The second applies when the shown title is itself such a payable: it lists that
    // title with CHAVE 0, which sets it apart from a row that leads to another title. The outer
    // select sorts both halves together.
    db::Recordset rs =
        AbreConsulta("SELECT * FROM (" + campos + "PG_CRED.CD_PG_CRED AS CHAVE" + tabelas +
                         " AND V.CD_PG_CRED = " + Sql(mCdPgCred) + " UNION ALL " + campos + "0 AS CHAVE" +
                         tabelas + " AND V.CD_PG_CRED_IMP = " + Sql(mCdPgCred) + ") T ORDER BY NR_DP, PARC",
                     true);
    if (!rs.aberto() || rs.eof()) return;
    Decimal soma;
    for (; !rs.eof(); rs.moveNext()) {
        const int sts = static_cast<int>(rs["STS_DP"].inteiroOu(0));
        const SituacaoTitulo s = SituacaoPorStatus(sts);
        // Every row enters the total, whatever its status.
        soma += rs["VLR_DP"].decimalOu(0);
        // The status text is blank for an unknown code or one above 7; the code itself still goes
        // to the hidden last column.
        acrescentaLinha(
            g, {rs["NR_DP"].textoOu(""), Formata(rs["PARC"].valor(), "00"), rs["RZ_FORN"].textoOu(""),
                rs["NR_TIT"].textoOu(""), Formata(rs["DT_VENCTO"].valor(), "dd/mm/yyyy"),
                Formata(rs["VLR_DP"].valor(), "standard"), s.conhecida && sts <= 7 ? s.legenda : "",
                rs["CHAVE"].textoOu("0"), std::to_string(sts)});
    }
    tiraLinhaVazia(g);
    total->setText(u(padrao(soma)));
}

void PG_CRED::CarregaAlteracoesAuditoria()
{
    QTableWidget* g = limpa(controle<QTableWidget>("MSHFRelaAlt"));
    UI().processaEventos();
    // The result goes into the shared gRecordset, and rs below is only a reference to it. Nothing
    // that runs during the loop, including handlers set off by processaEventos, may put another
    // query there.
    gRecordset = AbreConsulta(
        "SELECT CD_CTR, CD_EMP, CD_FILIAL, NR_DP, VLR_PRINCIPAL, VLR_DESC, VLR_DEV, VLR_NOVA_DEV, VLR_JUROS, "
        "VLR_TAXA, VLR_IMPOSTO, VLR_LIQUIDO, DT_VENCTO, CD_USU, CD_BARRAS_BOLETA, DT_CAD, TP_MOV_REGISTRO "
        "FROM "
        "PG_CRED_ALT_AUDIT WHERE " +
            condicaoTitulo("PG_CRED_ALT_AUDIT"),
        true);
    db::Recordset& rs = gRecordset;
    // Needed after the loop for the colouring: by then the recordset is at its end and no longer
    // tells whether it had rows.
    bool linhas = false;
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        linhas = true;
        std::vector<std::string> celulas;
        for (const char* c :
             {"VLR_PRINCIPAL", "VLR_DESC", "VLR_DEV", "VLR_NOVA_DEV", "VLR_JUROS", "VLR_TAXA", "VLR_IMPOSTO"})
            celulas.push_back(Formata(rs[c].valor(), "standard"));
        celulas.push_back(Formata(rs["DT_VENCTO"].valor(), "dd/mm/yyyy"));
        celulas.push_back(rs["CD_BARRAS_BOLETA"].textoOu(""));
        celulas.push_back(Formata(rs["DT_CAD"].valor(), "dd/mm/yy hh:mm"));
        // Looked up row by row instead of by a join, so an audit row is listed even when its user
        // is not found.
        celulas.push_back(BuscaNomeUsuario(static_cast<int32_t>(rs["CD_USU"].inteiroOu(0))));
        celulas.push_back(TipoMovimentoAuditoria(static_cast<int>(rs["TP_MOV_REGISTRO"].inteiroOu(0))));
        acrescentaLinha(g, celulas);
        UI().processaEventos();
    }
    tiraLinhaVazia(g);
    // This total belongs to the payments grid, not to the audit rows: it adds column 9 of
    // MSHFlexGridPagamentos. That grid has to be loaded before this method runs; the label is
    // refreshed even when there is no audit row.
    controle<QLabel>("LBL_TOTAL_PAGAMENTO")
        ->setText(u(padrao(Decimal::deDouble(
            SomaColunaFlexGrid(controle<QTableWidget>("MSHFlexGridPagamentos"), 9, false, "", 0)))));
    if (linhas) ColoreLinhasGrid(g, 0, 1, true);
}

// Shows the approval batch in a label. For a forecast it returns at once and leaves the label as
// it was; otherwise the label is always written, with the batch read or with the text for no
// batch.
void PG_CRED::CarregaLoteLiberacao()
{
    if (controle<QRadioButton>("OptPrevisao")->isChecked()) return;
    db::Recordset rs = AbreConsulta(
        "SELECT PG_CRED_LIB_PGTO.CD_LIB_PGTO, GLB_USU.CD_USU, GLB_USU.NM_USU, PG_CRED_LIB_PGTO.HR_LIB_PGTO, "
        "ISNULL(PG_CRED_LIB_PGTO.HIST_LIB_PGTO, '') AS HIST_LIB_PGTO FROM PG_CRED_LIB_PGTO INNER JOIN "
        "PG_CRED_LIB_PGTO_PG_CRED ON PG_CRED_LIB_PGTO.CD_EMP = PG_CRED_LIB_PGTO_PG_CRED.CD_EMP AND "
        "PG_CRED_LIB_PGTO.CD_LIB_PGTO = PG_CRED_LIB_PGTO_PG_CRED.CD_LIB_PGTO INNER JOIN GLB_USU ON "
        "PG_CRED_LIB_PGTO.CD_USU = GLB_USU.CD_USU WHERE " +
        condicaoTitulo("PG_CRED_LIB_PGTO_PG_CRED"));
    QLabel* rotulo = controle<QLabel>("LblLoteLiberacaoAlcada");
    if (!rs.aberto() || rs.eof()) {
        rotulo->setText(u(kSemLoteLiberacao));
        return;
    }
    // A null release time is passed on as a default DataHora, and null names or remarks as empty
    // text.
    rotulo->setText(u(RotuloLoteLiberacao(
        static_cast<long>(rs["CD_LIB_PGTO"].inteiroOu(0)), static_cast<long>(rs["CD_USU"].inteiroOu(0)),
        rs["NM_USU"].textoOu(""), rs["HR_LIB_PGTO"].valor().dataHoraOu(DataHora{}),
        rs["HIST_LIB_PGTO"].textoOu(""))));
}

void PG_CRED::CarregaOcorrenciasStone()
{
    auto* grade = controle<GradeDados>("TDBGridOcorrenciaStone");
    // From 1 to 0 is an empty range, so the grid shows no rows at all if the query below finds
    // nothing.
    mArrayOcorrenciasStone.ReDim(1, 0, 1, 4);
    grade->modelo()->recarrega();
    // The shown title's own events: another year's duplicate of the same number has its own key.
    db::Recordset rs = AbreConsulta(
        "SELECT OCORRENCIA.DT_CAD, OCORRENCIA.DESCRICAO, GLB_USU.NM_USU FROM PG_CRED INNER JOIN "
        "PG_CRED_OCORR_STONE AS OCORRENCIA ON PG_CRED.CD_EMP = OCORRENCIA.CD_EMP AND PG_CRED.CD_FILIAL = "
        "OCORRENCIA.CD_FILIAL AND PG_CRED.CD_PG_CRED = OCORRENCIA.CD_PG_CRED INNER JOIN GLB_USU ON "
        "OCORRENCIA.CD_USU = GLB_USU.CD_USU WHERE " +
        condicaoTitulo("PG_CRED") + " ORDER BY OCORRENCIA.CD_PG_CRED_OCORR");
    if (!rs.aberto() || rs.eof()) return;
    // Sized to the exact number of records, without the spare rows of the document and tax arrays;
    // recordCount must therefore be the full count before the loop starts.
    mArrayOcorrenciasStone.ReDim(1, static_cast<int>(rs.recordCount()), 1, 4);
    for (int linha = 1; !rs.eof(); rs.moveNext(), ++linha) {
        mArrayOcorrenciasStone.SetValue(linha, 1, Formata(rs["DT_CAD"].valor(), "dd/mm/yyyy"));
        // Date and time of one field, split over columns 1 and 2.
        mArrayOcorrenciasStone.SetValue(linha, 2, Formata(rs["DT_CAD"].valor(), "hh:mm"));
        mArrayOcorrenciasStone.SetValue(linha, 3, rs["DESCRICAO"].textoOu(""));
        mArrayOcorrenciasStone.SetValue(linha, 4, rs["NM_USU"].textoOu(""));
    }
    grade->modelo()->recarrega();
}

// Completes the linked tax from its code. exibicao 0 means that the user typed it: the documents
// and the tax's expense account are then required, and the due date and expense lines are
// rewritten. With any other value the title is only being shown, so the tax description is filled
// in and the rest stays as it was, though a tax without an account is still refused.
void PG_CRED::BuscaImpostoVinculado(int exibicao)
{
    QLineEdit* codigo = controle<QLineEdit>("TxtCdImposto");
    bool numerico = false;
    const long cd = codigo->text().trimmed().toLong(&numerico);
    // Text that is not a number is erased; a zero is left in the field. Both end here without a
    // message.
    if (!numerico) codigo->clear();
    if (!numerico || cd == 0) return;
    // Reads the total from the label that CalculaImpostos writes, so the documents must have been
    // totalled before a tax is linked.
    if (exibicao == 0 && valorTela(controle<QLabel>("LBL_TOT_NF")->text()).zero()) {
        MostraAdvertencia("Informe a relação de documentos para realizar a vinculação com o imposto.");
        codigo->clear();
        return;
    }
    db::Recordset rs = AbreConsulta("SELECT DS_IMP, ISNULL(CD_DESP_REC, 0) AS CD_DESP_REC FROM GLB_IMPOSTOS "
                                    "WHERE CD_CTR = " +
                                    Sql(cd));
    if (!rs.aberto() || rs.eof()) return;
    const long despesa = static_cast<long>(rs["CD_DESP_REC"].inteiroOu(0));
    // ISNULL turns a missing account into 0. Without an account there would be nothing to build
    // the expense line from, so the link is refused before anything else on the screen changes.
    if (despesa <= 0) {
        MostraAdvertencia("Imposto não possui despesa relacionada para lançamento, configuração deve ser "
                          "realizada no Ambrel Config.");
        codigo->clear();
        return;
    }
    controle<QLineEdit>("TxtDsImposto")->setText(u(rs["DS_IMP"].textoOu("")));
    if (exibicao != 0) return;
    // A typed link: the due date from the tax's rule (when the emission date is one) and the expense
    // lines replaced by the tax's account, as a choice of that one account.
    const std::string emissao = controle<CaixaMascara>("MSK_DTEMISSAO")->Text();
    if (DataHora::deTextoBr(Apara(emissao)))
        controle<CaixaMascara>("MSK_DTVENCTO")
            ->defineText(CalculaVencimentoImposto(emissao, static_cast<int>(cd)));
    esvazia(mArrayDespesas);
    controle<GradeDados>("TDBGridDespesas")->modelo()->recarrega();
    // PreencheDespesasSelecionadas takes no arguments; the choice reaches it through this shared
    // array, which must be ready before the call. The array is emptied first so that no earlier
    // choice remains, and the account goes into row 1, column 0.
    gContasSelecionadas.Clear();
    gContasSelecionadas.ReDim(0, 1, 0, 1);
    gContasSelecionadas.SetValue(1, 0, db::Valor(static_cast<long long>(despesa)));
    PreencheDespesasSelecionadas();
}

// The first instalment of the duplicate of that year: a number repeated in another year is another
// duplicate, with taxes of its own.
std::string SqlPrimeiraParcelaPgCred(const std::string& filial, long long numero, long ano)
{
    // filial must arrive already in SQL form, as calculaIrrfRateado passes it; the number and the
    // year are converted here. The caller reads only the first row, so the ORDER BY is what makes
    // it the lowest instalment, with the internal key deciding between equals.
    return "SELECT PG_CRED.CD_PG_CRED FROM PG_CRED INNER JOIN PG_FORN ON PG_CRED.CD_EMP = PG_FORN.CD_EMP AND "
           "PG_CRED.CD_FORN = PG_FORN.CD_FORN LEFT JOIN V_PG_CRED_VLR_PGTO ON PG_CRED.CD_EMP = "
           "V_PG_CRED_VLR_PGTO.CD_EMP AND PG_CRED.CD_FILIAL = V_PG_CRED_VLR_PGTO.CD_FILIAL AND "
           "PG_CRED.CD_PG_CRED = "
           "V_PG_CRED_VLR_PGTO.CD_PG_CRED LEFT JOIN CTB_HIST ON PG_CRED.CD_EMP = CTB_HIST.CD_EMP AND "
           "PG_CRED.CD_HIST = CTB_HIST.CD_HIST WHERE PG_CRED.CD_EMP = " +
           EmpSql() + " AND PG_CRED.CD_FILIAL = " + filial + " AND PG_CRED.NR_DP = " + Sql(numero) +
           " AND PG_CRED.ANO = " + Sql(ano) + " ORDER BY PG_CRED.PARC, PG_CRED.CD_PG_CRED";
}

// Finds the first instalment of the duplicate and adds the taxes stored for it, but only if it is
// also the instalment in TxtParc. If the first is 1 and the screen shows 2, no row meets both
// conditions and the result is 0, so the tax is counted on one instalment only.
double PG_CRED::calculaIrrfRateado(const std::string& nrdp)
{
    UI().processaEventos();
    const std::string filial = Sql(numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text()));
    long long numero = 0;
    try {
        // The conversion throws on text that is not a number; that case gives 0 instead of an
        // error to the caller.
        numero = db::Valor(nrdp).inteiro();
    } catch (const std::exception&) {
        return 0;
    }
    db::Recordset primeira = AbreConsulta(
        SqlPrimeiraParcelaPgCred(filial, numero, numeroTexto(controle<QLineEdit>("TXT_ANO")->text())));
    if (!primeira.aberto() || primeira.eof()) return 0;
    // The sum has no order: an ordered aggregate is refused by the server.
    db::Recordset soma = AbreConsulta(
        "SELECT SUM(PG_CRED_IMPOSTO.VLR_IMP) AS VLR_IMP FROM PG_CRED_IMPOSTO INNER JOIN GLB_IMPOSTOS ON "
        "PG_CRED_IMPOSTO.CD_IMP = GLB_IMPOSTOS.CD_CTR INNER JOIN PG_CRED ON PG_CRED_IMPOSTO.CD_EMP = "
        "PG_CRED.CD_EMP AND PG_CRED_IMPOSTO.CD_FILIAL = PG_CRED.CD_FILIAL AND PG_CRED_IMPOSTO.CD_PG_CRED = "
        "PG_CRED.CD_PG_CRED WHERE PG_CRED_IMPOSTO.CD_EMP = " +
        EmpSql() + " AND PG_CRED_IMPOSTO.CD_FILIAL = " + filial +
        " AND PG_CRED_IMPOSTO.CD_PG_CRED = " + Sql(primeira["CD_PG_CRED"].inteiro()) +
        " AND PG_CRED.PARC = " + Sql(numeroTexto(controle<QLineEdit>("TxtParc")->text())));
    // A SUM over no rows still returns one row, with a null value, so the eof test is not enough
    // and decimalOu(0) is what gives 0.
    return soma.aberto() && !soma.eof() ? soma["VLR_IMP"].decimalOu(0).paraDouble() : 0;
}

// Adds all the taxes stored for the shown title, with no filter by kind of tax. It reads the
// database and not the grid, so changes not yet saved do not count.
double PG_CRED::buscaIRRF()
{
    db::Recordset rs =
        AbreConsulta("SELECT SUM(PG_CRED_IMPOSTO.VLR_IMP) AS IRRF FROM PG_CRED_IMPOSTO INNER JOIN "
                     "GLB_IMPOSTOS ON PG_CRED_IMPOSTO.CD_IMP = GLB_IMPOSTOS.CD_CTR WHERE " +
                     condicaoTitulo("PG_CRED_IMPOSTO"));
    return rs.aberto() && !rs.eof() ? rs["IRRF"].decimalOu(0).paraDouble() : 0;
}

// Recalculates the tax grid from the document total. Each tax goes one of two ways: by brackets,
// if it has a deduction and a bracket table, or at its own flat rate. It ends in TotalizaImpostos,
// which brings the total, the marks and, for an unsaved title, the net value up to date.
void PG_CRED::CalculaImpostos()
{
    // A value still being edited in the grid is not yet in the array, and the sum below reads the
    // array.
    controle<GradeDados>("TDBGridNotasFiscais")->confirmaEdicao();
    const Decimal base = somaColuna(mArrayNotasFiscais, 3).arredondado(2);
    controle<QLabel>("LBL_TOT_NF")->setText(u(padrao(base)));
    controle<QLabel>("LBL_TOTAL_DESP")->setText(u(padrao(somaColuna(mArrayDespesas, 4))));
    // Without a positive base the taxes keep the figures they have; the two totals above have
    // already been refreshed.
    if (base <= Decimal(0)) return;
    for (int r = mArrayImpostos.LowerBound(1); r <= mArrayImpostos.UpperBound(1); ++r) {
        const std::string cd = Apara(celula(mArrayImpostos, r, 1));
        // Skips the spare blank rows of the array.
        if (cd.empty()) continue;
        const long codigo = numeroTexto(u(cd));
        // A tax without the deduction never reads its brackets: it is its base times its own rate.
        const bool deducao = Apara(celula(mArrayImpostos, r, 6)) != "Não";
        // Stays unopened for a tax without deduction, so the test below sends it to the flat rate
        // together with a tax that has no brackets.
        db::Recordset faixas;
        if (deducao)
            faixas = AbreConsulta("SELECT * FROM GLB_IMPOSTOS_TBL_IR WHERE COD_IMP = " + Sql(codigo) +
                                  " ORDER BY VLR_BC_INI");
        // Column 7 is left out on purpose: it has to go on holding the original rate.
        auto grava = [&](const Decimal& perc, const Decimal& valor) {
            mArrayImpostos.SetValue(r, 3, padrao(base));
            mArrayImpostos.SetValue(r, 4, padrao(perc));
            mArrayImpostos.SetValue(r, 5, padrao(valor));
        };
        if (!faixas.aberto() || faixas.eof()) {
            // A flat-rate tax: a value the program computed follows the base, one typed by the user
            // stays; the rate stays either way.
            const bool calculado = valorRetidoCalculado(r);
            mArrayImpostos.SetValue(r, 3, padrao(base));
            if (calculado)
                mArrayImpostos.SetValue(
                    r, 5, padrao(base * ValorExibidoOuZero(celula(mArrayImpostos, r, 4)) / Decimal(100)));
            continue;
        }
        // A bracket tax is always recalculated, so a typed value does not hold here and its mark
        // is cleared.
        marcasImpostos_[codigo].valorDigitado.clear();
        for (; !faixas.eof(); faixas.moveNext()) {
            const Decimal ini = faixas["VLR_BC_INI"].decimalOu(0), fim = faixas["VLR_BC_FIM"].decimalOu(0);
            // The brackets come in ascending order, so one that starts above the base means that
            // none before it matched. The original rate is used: with a first bracket from
            // 2.000,00, a base of 1.000,00 and an original rate of 1,50, the tax is 15,00.
            if (ini > base) {
                const Decimal original = ValorExibidoOuZero(celula(mArrayImpostos, r, 7));
                grava(original, (base * original / Decimal(100)).arredondado(2));
                break;
            }
            // Equal limits stand for a bracket without an upper end: one from 5.000,00 to 5.000,00
            // also takes a base of 8.000,00. If no bracket matches, the loop ends and the row
            // keeps its figures.
            if ((ini <= base && base <= fim) || fim == ini) {
                // A deduction above the bracket's result withholds nothing (shown and counted as 0).
                const Decimal aliquota = faixas["ALIQUOTA"].decimalOu(0);
                // A base of 3.000,00 at 10 with a deduction of 200,00 gives 100,00; with a
                // deduction of 350,00 it gives -50,00, which is recorded as 0.
                const Decimal valor = base * aliquota / Decimal(100) - faixas["VLR_DEDUCAO"].decimalOu(0);
                grava(aliquota, valor.negativo() ? Decimal(0) : valor);
                break;
            }
        }
    }
    TotalizaImpostos();
    controle<GradeDados>("DBG_IMPOSTO")->modelo()->recarrega();
}

// Tells whether the withheld value of a row may be overwritten when the base changes. Zero counts
// as calculated, an unreadable cell does not. Otherwise the value must equal base times rate and
// must not be marked as typed, so a typed value that happens to match the calculation is still
// kept.
bool PG_CRED::valorRetidoCalculado(int linha) const
{
    const auto valor = LeValorExibido(celula(mArrayImpostos, linha, 5));
    if (!valor) return false;
    if (valor->zero()) return true;
    const long codigo = numeroTexto(u(celula(mArrayImpostos, linha, 1)));
    // The mark holds the typed text and counts only while the cell still shows the same text; once
    // the value has changed, the comparison below decides.
    if (auto m = marcasImpostos_.find(codigo);
        m != marcasImpostos_.end() && m->second.valorDigitado == Apara(celula(mArrayImpostos, linha, 5)))
        return false;
    const Decimal base = ValorExibidoOuZero(celula(mArrayImpostos, linha, 3)),
                  taxa = ValorExibidoOuZero(celula(mArrayImpostos, linha, 4));
    // Rounded because the cell shows two decimals: 333,33 at 1,50 is 4,99995, and only the rounded
    // 5,00 equals the value in the grid.
    return *valor == (base * taxa / Decimal(100)).arredondado(2);
}

void PG_CRED::TotalizaImpostos()
{
    // Brings a value still being edited into the array before the sum.
    controle<GradeDados>("DBG_IMPOSTO")->confirmaEdicao();
    controle<QLabel>("LBL_TOT_IMP")->setText(u(padrao(somaColuna(mArrayImpostos, 5))));
    // A removed tax's marks go with it: added again, it starts afresh.
    for (auto m = marcasImpostos_.begin(); m != marcasImpostos_.end();) {
        bool naGrade = false;
        // Blank rows are excluded by their text before the codes are compared, so they cannot pass
        // for a tax code.
        for (int r = mArrayImpostos.LowerBound(1); r <= mArrayImpostos.UpperBound(1) && !naGrade; ++r)
            naGrade = !Apara(celula(mArrayImpostos, r, 1)).empty() &&
                      numeroTexto(u(celula(mArrayImpostos, r, 1))) == m->first;
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns; that
        // is why the loop header has no increment.
        m = naGrade ? std::next(m) : marcasImpostos_.erase(m);
    }
    // A title not yet saved withholds what its grid shows: its tax and net value follow the grid, so
    // that the slip is compared with the net the save writes.
    if (tituloNaoGravado() && (mEstado == kModoInclusao || mEstado == kModoAlteracao)) CalculaValorLiquido();
}

std::string PG_CRED::PegaNumeroPrimeiraNotaFiscal() const
{
    // Takes the first row with a number, passing over blank ones, and returns the text as shown: a
    // loaded document 123 comes back as "000123".
    for (int r = mArrayNotasFiscais.LowerBound(1); r <= mArrayNotasFiscais.UpperBound(1); ++r) {
        const std::string n = Apara(celula(mArrayNotasFiscais, r, 1));
        if (!n.empty()) return n;
    }
    return "";
}

Decimal PG_CRED::totalDocumentos() const
{
    // Blank rows count as nothing. The sum is not rounded here, while CalculaImpostos rounds its
    // base to two decimals.
    return somaColuna(mArrayNotasFiscais, 3);
}

Decimal PG_CRED::SomaPercDespesas() const
{
    // Adds the shares as displayed, without closing the difference to 100: three lines of 33,33
    // give 99,99.
    return somaAtePrimeiraVazia(mArrayDespesas, 3).arredondado(4);
}

Decimal PG_CRED::SomaValorDespesas() const
{
    // Stops at the first row without an expense code, unlike the total that CalculaImpostos writes
    // to LBL_TOTAL_DESP, which covers all rows. The two differ when an amount stands in or below a
    // row without a code.
    return somaAtePrimeiraVazia(mArrayDespesas, 4).arredondado(4);
}

} // namespace ambrel
