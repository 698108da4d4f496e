// GLB_COMUM: "Cadastro", the generic editor of a small code/description table (one per parameter
// string): the table's rows in a grid, a code and a description box above it, and the commands of the
// screen protocol (include or save, clear, delete, search, close) that the main window's toolbar and
// shortcut menu send. Six tables show and save extra columns and five more check before saving or
// deleting (regras_cadastro.h). Modes: 0 closing or busy, 1 idle, 2 new record, 4 record shown.
#pragma once

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/recordset.h"
#include "shell/tela_protocolo.h"
#include "utilities/masterdata/regras_cadastro.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ambrel {

class GLB_COMUM : public QWidget, public TelaProtocolo {
    Q_OBJECT
  public:
    static constexpr const char* kNome = "GLB_COMUM";
    explicit GLB_COMUM(QWidget* parent = nullptr);
    ~GLB_COMUM() override;

    // Parses the parameter string (regras_cadastro.h); raises ErroSistema when it is refused.
    void InicializaVariaveis(const std::string& parametros);
    // Opening: connection, registry, the right to open (refused: the screen closes), Limpar. False
    // when the screen did not open.
    bool Form_Load();

    void Excluir() override;
    void Valida();
    void Limpar() override;
    void Gravar();
    void Acao_momento() override;
    void Libera_Frm() override;
    void Desabilita_frm() override;
    void Fechar() override;
    void Pesquisar() override;
    // Looks up the code of the code box (focus leaving it, double-click or Space in the grid).
    void BuscaCodigo();
    void CMD_COPIAR_Click();

    int estado() const { return mEstado; }
    const ParametrosCadastro& parametros() const { return p_; }
    template <class T> T* controle(const char* nome) const { return findChild<T*>(nome); }

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void montaTela();
    void CarregaGrid();
    void defineModo(int modo);
    void layoutExtras();
    void escondeExtras();
    void abreLinhaDaGrade(int linha);
    bool verificaDescricaoRepetida();
    bool emUso(long long codigo);
    // How a save ended; a refusal carries its message, shown once nothing is held.
    enum class Salvamento { Gravado, NaoConcluido, CodigoOcupado, Excluido, Alterado };
    Salvamento salva(std::string& recusa);
    // True when the code box holds the code of the last successful look-up (the record shown).
    bool registroCarregado() const;
    // The row of `condicao` locked until the transaction ends: its code and, with `comValores`, the
    // columns the look-up showed.
    std::string leituraTravada(const std::string& condicao, bool comValores) const;
    // True when the row read by leituraTravada no longer holds what the look-up showed (a null equals
    // only a null).
    bool alteradoDesdeABusca(const db::Recordset& guardado) const;
    std::string formataCodigo(const std::string& codigo) const;
    // The code box as SQL: the quoted upper-cased text of a text code, the integer of a numeric one;
    // false when a numeric code is not a whole number (nothing is then sent).
    bool codigoSql(std::string& sql) const;
    std::string condicaoEmpresa() const;
    std::string daEmpresa(const std::string& condicao) const;
    std::string condicaoCodigo(const std::string& codigoSql) const;
    void colunasExtras(std::vector<std::string>& nomes, std::vector<std::string>& valores,
                       bool inclusao) const;
    // The first table that holds `codigo` (a SQL literal), empty when none does.
    std::string tabelaQueUsa(const std::string& codigo);

    ParametrosCadastro p_;
    const RegraCadastro* regra_ = nullptr;
    int mEstado = 1;
    bool mInterrompeCarga = false;
    bool mExcluiu = false;
    db::Recordset mRs;
    // The code (as SQL) of the last successful look-up; empty when no record is shown. A save updates
    // only this row; any other code in the box is a new row.
    std::string codigoCarregado_;
    // The columns of that record the screen shows, with their values as the look-up read them.
    std::vector<std::pair<std::string, db::Valor>> valoresCarregados_;

    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* MSK_CD = nullptr;
    QLineEdit* TXT_DS = nullptr;
    QPushButton* CMD_COPIAR = nullptr;
    QTableWidget* MSHFlexGridRegistros = nullptr;
    QComboBox* CboStsBanco = nullptr;
    QLabel* LblStatusBcGrupo = nullptr;
    QComboBox* CBO_TP_FORN = nullptr;
    QLabel* LBL_TP_FORN = nullptr;
    QComboBox* CBO_STS = nullptr;
    QLineEdit* txtQtdNfImpressaoBoleto = nullptr;
    QLabel* lblQtdNfImpressaoBoleto = nullptr;
    QLineEdit* txtSiglaEspecialidade = nullptr;
    QLabel* lblSiglaEspecialidade = nullptr;
};

// Opens the editor for a parameter string over `pai` (the main window): a refused string shows the
// error dialog and opens nothing. Null when the screen did not open.
GLB_COMUM* AbreCadastro(const std::string& parametros, QWidget* pai);

// The parameter strings of the tables the main window's menu "&Cadastro" opens, with their captions.
struct ItemCadastro {
    const char* caption;
    const char* parametros;
};
const std::vector<ItemCadastro>& ItensMenuCadastro();

} // namespace ambrel
