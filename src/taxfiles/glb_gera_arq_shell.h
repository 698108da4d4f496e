// ADAPTER (temporary): the shell services the tax-file window calls - list helpers, economic groups
// and branch lists, the form registry, the key filter and the branch selection dialog - written here
// to the shell's contracts until the shell's own procedures are merged; then the window calls those
// and this file goes away. Lists are QListWidgets whose items carry a check box and their item data
// (a code) under Qt::UserRole.
#pragma once

#include <QListWidget>

#include <functional>
#include <string>

class QKeyEvent;
class QWidget;

namespace ambrel::adaptador_shell {

// Fills `lista` from "Select DISTINCT top 32767 texto,dados From tabela Where condicao Order By
// ordem": text trimmed and upper case, item data the second column, each item ticked as `seleciona`;
// the first item becomes current.
void CarregaLista(QListWidget* lista, const std::string& tabela, const std::string& colunaTexto,
                  const std::string& colunasDados, const std::string& condicao, const std::string& ordem,
                  bool seleciona);

// Item data of the ticked items joined by ","; in parentheses unless `semParenteses`. "" when none.
std::string MontaListaSelecionados(const QListWidget* lista, bool semParenteses);
std::vector<long long> CodigosSelecionados(const QListWidget* lista);

// Unticks every ticked item whose item data differs from that of item `indice`.
void DesmarcaOutrosItens(QListWidget* lista, int indice);
// Ticks (or unticks) every item, then makes the first item current.
void SelecionaTodosItens(QListWidget* lista, bool marca);

// The active economic groups of `usuario`, ordered by name.
void CarregaGruposEconomicos(QListWidget* lista, long usuario, bool seleciona);
// The user's active branches of the company in group `grupo`, in ORDEM_LST_FILIAL order.
void CarregaFiliais(QListWidget* lista, long grupo, bool seleciona);
// Unticks every branch, then ticks those of the company whose code is in `codigos` ("(1,2)").
void SelecionaFiliais(QListWidget* lista, const std::string& codigos);

// Form registry: the window's name and caption in GLB_FRMS. The adapter records nothing.
void RegistraForm(QWidget* form, const std::string& subNome, bool tipo);

// Key filter, case mode 0: letters to upper case; Enter moves the focus as Tab and is swallowed.
// True when the key was consumed.
bool TrataTecla(QWidget* janela, QKeyEvent* e);

// The branch selection dialog PRC_FILIAIS_LISTAS shown modally; gives gFiliaisSelecionadas ("1,12,40",
// empty when closed without applying). The adapter has no dialog: it returns "" unless a test or the
// shell installs one here.
extern std::function<std::string(QWidget*)> gMostraFiliaisListas;

} // namespace ambrel::adaptador_shell
