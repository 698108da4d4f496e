// ADAPTER (temporary): the shell services of the tax-file window, until the shell is merged.
#include "taxfiles/glb_gera_arq_shell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "data/consultas.h"
#include "data/globais.h"
#include "data/texto.h"

namespace ambrel::adaptador_shell {

// Builds and reads back checkable lists for a window, and rewrites some of its key presses. The
// group and branch loaders only compose SQL pieces; CarregaLista runs the query and turns each row
// into an item whose code sits under Qt::UserRole. The selection functions then work on check
// state and that code, not on the displayed text, so a list has to be filled before branches can
// be ticked in it. TrataTecla is independent of the lists.
std::function<std::string(QWidget*)> gMostraFiliaisListas = [](QWidget*) { return std::string(); };

void CarregaLista(QListWidget* lista, const std::string& tabela, const std::string& colunaTexto,
                  const std::string& colunasDados, const std::string& condicao, const std::string& ordem,
                  bool seleciona)
{
    // Cleared before the query runs, so a failed query leaves an empty list rather than the
    // previous rows.
    lista->clear();
    // DISTINCT covers the data columns too: two rows with the same text but different codes both
    // stay.
    std::string sql = "Select DISTINCT top 32767 " + colunaTexto;
    if (!colunasDados.empty()) sql += "," + colunasDados;
    sql += " From " + tabela;
    if (!condicao.empty()) sql += " Where " + condicao;
    if (!ordem.empty()) sql += " Order By " + ordem;
    db::Recordset rs;
    if (!AbreRecordset(rs, "", "", "", "", true, sql)) return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        std::string texto = rs.campo(size_t{0}).valor().nulo() ? "" : rs.campo(size_t{0}).texto();
        auto* item = new QListWidgetItem(QString::fromStdString(Apara(texto)).toUpper(), lista);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Column 1 is the first of colunasDados; further columns there are selected but not stored
        // in the item.
        if (!colunasDados.empty())
            item->setData(Qt::UserRole, QVariant::fromValue(rs.campo(size_t{1}).inteiro()));
        item->setCheckState(seleciona ? Qt::Checked : Qt::Unchecked);
    }
    if (lista->count() > 0) lista->setCurrentRow(0);
}

std::vector<long long> CodigosSelecionados(const QListWidget* lista)
{
    std::vector<long long> c;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            c.push_back(lista->item(i)->data(Qt::UserRole).toLongLong());
    return c;
}

std::string MontaListaSelecionados(const QListWidget* lista, bool semParenteses)
{
    auto c = CodigosSelecionados(lista);
    // No ticks gives "" rather than "()", which would be invalid after a SQL IN; callers can test
    // for empty.
    if (c.empty()) return "";
    std::string l = ListaCodigosSql(c);
    return semParenteses ? l : "(" + l + ")";
}

void DesmarcaOutrosItens(QListWidget* lista, int indice)
{
    // Also covers -1, the row Qt reports when a list has no current item.
    if (indice < 0 || indice >= lista->count()) return;
    // Items are compared by code, not by row: with codes 5, 7, 5 all ticked and indice 0, only the
    // 7 is unticked.
    QVariant dado = lista->item(indice)->data(Qt::UserRole);
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked && lista->item(i)->data(Qt::UserRole) != dado)
            lista->item(i)->setCheckState(Qt::Unchecked);
}

void SelecionaTodosItens(QListWidget* lista, bool marca)
{
    if (lista->count() == 0) return;
    for (int i = 0; i < lista->count(); ++i)
        lista->item(i)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
    lista->setCurrentRow(0);
}

void CarregaGruposEconomicos(QListWidget* lista, long usuario, bool seleciona)
{
    CarregaLista(
        lista, "PRC_GRP_ECON,GLB_USU_PRC_GRP_ECON ", "NM_GRP_ECON", "PRC_GRP_ECON.CD_GRP_ECON",
        "GLB_USU_PRC_GRP_ECON.CD_GRP_ECON = PRC_GRP_ECON.CD_GRP_ECON  AND GLB_USU_PRC_GRP_ECON.CD_USU = " +
            std::to_string(usuario) + " AND PRC_GRP_ECON.STS_GRP_ECON = 0",
        " NM_GRP_ECON", seleciona);
}

// The group comes from the caller, but the company and the user come from the globals gCodEmpresa
// and gCodUsuario.
void CarregaFiliais(QListWidget* lista, long grupo, bool seleciona)
{
    std::string condicao =
        "PRC_FILIAL.CD_EMP = PRC_GRP_ECON_PRC_FILIAL.CD_EMP  AND PRC_FILIAL.CD_FILIAL = "
        "PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL  AND GLB_USU_FILIAL.CD_USU = GLB_USU_PRC_GRP_ECON.CD_USU AND "
        "PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = GLB_USU_PRC_GRP_ECON.CD_GRP_ECON AND "
        "PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = " +
        std::to_string(grupo) +
        " AND  GLB_USU_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND GLB_USU_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL "
        "AND GLB_USU_FILIAL.CD_EMP =" +
        std::to_string(gCodEmpresa) + " AND GLB_USU_FILIAL.CD_USU =" + std::to_string(gCodUsuario) +
        " AND PRC_FILIAL.STS_FILIAL=0";
    // ORDEM_LST_FILIAL is selected only because SQL Server requires the ORDER BY columns of a
    // SELECT DISTINCT to be in its select list. CD_FILIAL must stay first, since that is the
    // column stored as the item's code.
    CarregaLista(lista, "GLB_USU_FILIAL, PRC_FILIAL, PRC_GRP_ECON_PRC_FILIAL, GLB_USU_PRC_GRP_ECON ",
                 "ISNULL (PRC_FILIAL.NM_FILIAL_LISTA, PRC_FILIAL.NM_FANT) NM_FANT",
                 "PRC_FILIAL.CD_FILIAL , PRC_FILIAL.ORDEM_LST_FILIAL ", condicao,
                 " PRC_FILIAL.ORDEM_LST_FILIAL", seleciona);
}

void SelecionaFiliais(QListWidget* lista, const std::string& codigos)
{
    // An empty text returns before the unticking, so the current ticks are kept.
    if (codigos.empty()) return;
    SelecionaTodosItens(lista, false);
    db::Recordset rs;
    // `codigos` goes straight after IN, so it must bring its own parentheses, as
    // MontaListaSelecionados gives with semParenteses false.
    if (!AbreRecordset(rs, "PRC_FILIAL", "CD_FILIAL",
                       " CD_EMP=" + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN " + codigos))
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        long long f = rs["CD_FILIAL"].inteiro();
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->data(Qt::UserRole).toLongLong() == f)
                lista->item(i)->setCheckState(Qt::Checked);
    }
}

void RegistraForm(QWidget*, const std::string&, bool) {}

bool TrataTecla(QWidget* janela, QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter acts as Tab: the focus moves to the next control of the window.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // sendEvent delivers synchronously, so the event can live on the stack.
        if (QWidget* w = QApplication::focusWidget(); w && janela->isAncestorOf(w))
            QApplication::sendEvent(w, &tab);
        return true;
    }
    QString t = e->text();
    // Only a lower-case letter is replaced. The event sent below carries upper-case text, so if it
    // passes through this filter again it falls to the final return instead of being resent
    // endlessly.
    if (t.size() == 1 && t[0].isLetter() && t[0].isLower()) {
        QKeyEvent maiuscula(e->type(), e->key(), e->modifiers(), t.toUpper(), e->isAutoRepeat(), e->count());
        if (QWidget* w = QApplication::focusWidget()) QApplication::sendEvent(w, &maiuscula);
        return true;
    }
    return false;
}

} // namespace ambrel::adaptador_shell
