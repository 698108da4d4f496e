// The screen frame: the form registry GLB_FRMS, the user-rights check with its audit row, account
// rights, user names, discount limits, and the main window's list of open screens.
#pragma once

#include <cstdint>
#include <string>

class QTreeWidget;
class QWidget;

namespace ambrel {

// Registers the screen (its objectName and windowTitle) in GLB_FRMS, or refreshes its caption.
void RegistraForm(const QWidget* form, const std::string& subNome = "", bool tipo = false);
// The registry name: the form name in upper case; GLB_COMUM adds "_" and the upper-cased sub-name.
std::string NomeRegistroForm(const std::string& nomeForm, const std::string& subNome);

// The audit text of an action code ("Abrir", "Inclusão", ...; 7 the procedure's description).
std::string TextoAcao(int32_t acao, const std::string& descricaoProcedimento);

// True when the user may perform the action on the screen. The current user 1 (the master user)
// passes at once, with no query and no audit row.
bool ValidaAcessoUsuario(int32_t usuario, int32_t acao, const std::string& nomeTela,
                         int32_t codigoProcedimento = 0, const std::string& descricaoProcedimento = "",
                         bool pedeAutorizacao = false, int16_t modoAutorizacao = 0, int16_t vendedor = 0,
                         double desconto = 0, int16_t mostraRecusa = 0, int32_t produto = 0,
                         bool* saida = nullptr, bool descontoBloqueado = false,
                         int16_t somentePrivilegiado = 0, bool semPassePrivilegiado = false);

bool ValidaAcessoConta(int32_t conta, int32_t usuario);
std::string BuscaNomeUsuario(int32_t usuario);
double BuscaPercDescFuncionario(int16_t funcionario);
int16_t BuscaTipoControleDesconto();
double BuscaPercDescPadrao(int32_t produto, int32_t& filial, double valor, int32_t codigo);

// The computer's name as the audit row stores it.
std::string NomeComputador();

void IncluiFormAberto(const std::string& caption, const std::string& nomeForm, QTreeWidget* lista);
void RetiraFormAberto(const std::string& caption, QTreeWidget* lista);
bool LocalizaItemLista(QTreeWidget* lista, const std::string& texto);

} // namespace ambrel
