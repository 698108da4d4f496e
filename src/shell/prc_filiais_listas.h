// PRC_FILIAIS_LISTAS "Pesquisa de filiais": the modal dialog in which the user builds a list of the
// company's branches (by a filter, one branch at a time, or from a text file of branch codes) and
// hands it back in gFiliaisSelecionadas ("1,12,40") with "Aplicar filtro".
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace ambrel {

class DataCombo;

extern std::string gFiliaisSelecionadas;
// The open dialog of "..." (CommonDialog1); returns the chosen path, "" when none.
extern std::function<std::string(QWidget*)> gEscolheArquivoFiliais;

inline constexpr const char* kMsgArquivoInvalido = "Arquivo inválido ou filiais não cadastradas.";

class PRC_FILIAIS_LISTAS : public QDialog {
    Q_OBJECT
  public:
    explicit PRC_FILIAIS_LISTAS(QWidget* parent = nullptr);

    void Seta_Combos();
    // Event handlers, public so that the screen can be driven as a person would.
    void CboTipoPesquisa_Click();
    void ChkTodasFiliais_Click();
    void TxtCdFilial_LostFocus();
    void cmd_arq_Click();
    void CmdLayout_Click();
    void CmdAplicarFiltros_Click();
    void btnAplicarFiltro_Click();
    bool mArquivoEscolhido() const { return arquivoEscolhido_; }

  private:
    void ImportaFiliaisArquivo();
    void filtra();

    bool arquivoEscolhido_ = false;
    QTabWidget* SSTab1;
    QComboBox* CboTipoPesquisa;
    QListWidget* LST_SIGLA_CP;
    QComboBox* CboTipoAgrupamento;
    DataCombo* CboGrupoLojaEnvio;
    DataCombo* cboRegiao;
    QLabel* lblFiltroPersonalizado;
    QCheckBox* ChkTodasFiliais;
    QGroupBox* FraFilial;
    QLineEdit* TxtCdFilial;
    QLabel* LblDsFilial;
    QLineEdit* TXT_CAM;
    QPushButton* cmd_arq;
    QPushButton* CmdLayout;
    QListWidget* lstFiliais;
    QLabel* LBL_QT;
    QPushButton* btnAplicarFiltro;
    QPushButton* CmdAplicarFiltros;
    QProgressBar* PB;
    QLabel* LBL_INF;
};

} // namespace ambrel
