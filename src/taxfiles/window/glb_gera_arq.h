// The tax-file window (this folder): the window, its floating panels, its validation and its wiring
// to the run driver.
//
// GLB_GERA_ARQ: the tax-file window, the program's start-up window. The user picks the file type, an
// economic group and its branches, the period and the options of a run; the window keeps the
// generation context that the driver and the writers share. Its children carry the control names as
// objectName, so tests find them by name.
//
// The load handler (Form_Load) performs the program's start-up: connection, lists, the two branch
// settings checks, and Limpar. "&Gerar Arquivo" calls the hook aoGerar, which the generation driver
// installs; the window itself writes no file.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"
#include "taxfiles/gia/gera_arquivo_gia.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QTreeView;
class QFileSystemModel;

namespace ambrel {

class CaixaMascara;

// A floating panel of the window: a framed child with a caption bar and a close image, shown,
// hidden, brought to the front and moved in twips as the old panels were.
class PainelFlutuante;

class GLB_GERA_ARQ : public QWidget {
    Q_OBJECT
  public:
    explicit GLB_GERA_ARQ(QWidget* parent = nullptr);
    ~GLB_GERA_ARQ() override;

    // The start-up (load handler): connection, registration, groups and branches, the export and 0221
    // checks, then Limpar. Errors are ignored step by step, as the start-up must always finish. When
    // the user cancelled another station's lock during the start-up (InicioPrograma), the window waits
    // for the database: the first click or key on it connects (asking again while the lock lasts) and
    // fills the groups, branches and dates; that click or key does nothing else.
    void Form_Load();
    // True while the window waits for the database its start-up could not open.
    bool aguardaBanco() const { return aguardaBanco_; }
    // Resets the window to its defaults (also after a failed run).
    void Limpar();
    // Closes the window.
    void Fechar();
    // True when a run may start; otherwise shows the first failure and moves the focus.
    bool Valida();
    // The options of a run as plain values.
    fiscal::OpcoesGeracao Opcoes() const;

    fiscal::ContextoGeracao& contexto() { return g_; }
    const fiscal::ContextoGeracao& contexto() const { return g_; }

    // What the driver shows on the window (status, path, maps, progress, Frame1, Limpar).
    fiscal::TelaGeracao& tela() { return *tela_; }

    // Installed by the generation driver: runs on "&Gerar Arquivo".
    std::function<void(GLB_GERA_ARQ&)> aoGerar;

    // The branch selection dialog PRC_FILIAIS_LISTAS shown modally; gives gFiliaisSelecionadas ("1,12,40",
    // empty when closed without applying). Tests replace it.
    std::function<std::string(QWidget*)> mostraFiliaisListas;

    // Handlers (public so the driver and tests can run them as the events would).
    void LST_GRP_ECON_Click();
    void OPT_SPED_Click();
    void OPT_LIVRO_Click();
    void OPT_GIA_Click();
    void MSK_DT1_LostFocus();
    void MSK_DT_INVENT_LostFocus();
    void CHK_INVENT_Click();
    void CHK_INVENTARIO_TRIB_Click();
    void Chk_Todos_Click();
    void CHK_FILIAIS_Click();
    void btnFiltroSigla_Click();
    void CMD_BLOCO_1_Click();
    void CMD_FILIAIS_EXP_Click();
    void CMD_FILIAIS_0221_Click();
    void CMD_PROCURAR_Click();
    void DRIVES_Change();
    void CMD_OK_PASTA_PADRAO_Click();
    void CMD_GIA_Click();
    void CMD_GERA_Click();
    // GIA panel (painel_gia.cpp): its reset, the search and its handlers.
    void LimparGia();
    void PesquisaGia();
    void CMD_PESQUISA_GIA_Click();
    void CMD_GERA_GIA_Click();
    void CMD_COPIAR_GIA_Click();
    void CMD_DADOS_COMPL_Click();
    void Image5_Click();
    void Image4_Click();
    void MSK_DT3_LostFocus();
    void MSK_DT_VENCTO_LostFocus();

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    // The start-up's reads: registration, caption, groups, branches, settings checks and Limpar.
    void CarregaDados();
    void defineAguardaBanco(bool aguarda);
    // The first action on a window whose start-up had no database: connects and fills it.
    void CarregaAposInicio();
    void montaTela();
    void montaPaineis();
    void montaPainelGia();
    void CarregaFiliaisGrupo(QListWidget* lista, long grupo, bool seleciona,
                             const std::string& condicaoExtra);
    void CarregaFiliaisConfig(int tipo);
    void DefineVersaoLeiaute();
    void mostraPainelFiliais(int tipo);
    void focaControle(const std::string& nome);
    int checkLoadSetting(const char* chave);

    fiscal::ContextoGeracao g_;
    class TelaJanela;
    std::unique_ptr<fiscal::TelaGeracao> tela_;
    class TelaPainelGia;
    std::unique_ptr<fiscal::TelaGia> telaGia_;
    // Branches and period of the search that staged #CFOP and mRsGiaInterestaduais; the file is
    // written for them.
    std::optional<fiscal::SelecaoGia> selecaoGia_;
    bool emCliqueGrupo_ = false;
    bool aguardaBanco_ = false;

    // Main frame and its controls.
    QFrame* Frame1 = nullptr;
    QListWidget* LST_GRP_ECON = nullptr;
    QListWidget* LST_FILIAL = nullptr;
    QCheckBox* CHK_FILIAIS = nullptr;
    QPushButton* btnFiltroSigla = nullptr;
    QRadioButton* OPT_SPED = nullptr;
    QRadioButton* OPT_LIVRO = nullptr;
    QRadioButton* OPT_GIA = nullptr;
    QGroupBox* fraEscrituracao = nullptr;
    QRadioButton* OPT_ORIGINAL = nullptr;
    QRadioButton* OPT_RETIF = nullptr;
    QGroupBox* fraPeriodo = nullptr;
    CaixaMascara* MSK_DT1 = nullptr;
    CaixaMascara* MSK_DT2 = nullptr;
    QGroupBox* Fra_Invent = nullptr;
    QLabel* Label8 = nullptr;
    CaixaMascara* MSK_DT_INVENT = nullptr;
    QCheckBox* CHK_INVENT = nullptr;
    QCheckBox* CHK_PIS_COFINS = nullptr;
    QCheckBox* CHK_VALIDA_APURACAO = nullptr;
    QCheckBox* CHK_GERAR_ISS = nullptr;
    QCheckBox* CHK_NAO_GERAR_CONTROLE_LOTE = nullptr;
    QCheckBox* CHK_REG_NOTA_CUPOM = nullptr;
    QCheckBox* CHK_BLOCO_K = nullptr;
    QCheckBox* CHK_NF_COMPL_DARE = nullptr;
    QCheckBox* CHK_SEM_MOV = nullptr;
    QCheckBox* CHK_REG_CANC_EXP = nullptr;
    QCheckBox* CHK_INVENTARIO_TRIB = nullptr;
    QPushButton* CMD_BLOCO_1 = nullptr;
    QPushButton* CMD_GIA = nullptr;
    QPushButton* CMD_FILIAIS_EXP = nullptr;
    QPushButton* CMD_FILIAIS_0221 = nullptr;
    QLabel* LBL_CPF_REG_C460 = nullptr;
    QLabel* LBL_MAPA = nullptr;
    QLabel* LBL_MAPA_2 = nullptr;
    QLabel* LBL_MAPA_3 = nullptr;
    QPushButton* CMD_GERA = nullptr;
    QLabel* LBL_CAMINHO = nullptr;
    QPushButton* CMD_PROCURAR = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* LBL_STATUS = nullptr;
    QProgressBar* PB = nullptr;

    // Floating panels.
    PainelFlutuante* Pform_Filiais = nullptr;
    QListWidget* LST_FILIAL_EXP = nullptr;
    QListWidget* LST_FILIAL_ENTREGA = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblInform = nullptr;

    PainelFlutuante* PForm = nullptr;
    QLabel* LBL_REG_1600_1601 = nullptr;
    QRadioButton* OPT_IND_EXP_SIM = nullptr;
    QRadioButton* OPT_IND_EXP_NAO = nullptr;
    QRadioButton* OPT_IND_CCRF_SIM = nullptr;
    QRadioButton* OPT_IND_CCRF_NAO = nullptr;
    QRadioButton* OPT_ND_VA_SIM = nullptr;
    QRadioButton* OPT_ND_VA_NAO = nullptr;
    QRadioButton* OPT_IND_CART_SIM = nullptr;
    QRadioButton* OPT_IND_CART_NAO = nullptr;
    QRadioButton* OPT_IND_FORM_SIM = nullptr;
    QRadioButton* OPT_IND_FORM_NAO = nullptr;
    QCheckBox* CHK_SAT_RETIRA = nullptr;
    QCheckBox* CHK_SAT_INCLUI = nullptr;

    PainelFlutuante* PFormInventario = nullptr;
    QCheckBox* Chk_Todos = nullptr;
    QListWidget* LST_TP_RELA = nullptr;

    PainelFlutuante* PfGia = nullptr;
    CaixaMascara* MSK_DT3 = nullptr;
    CaixaMascara* MSK_DT4 = nullptr;
    CaixaMascara* MSK_DT_VENCTO = nullptr;
    QComboBox* CBO_REGIME = nullptr;
    QComboBox* CBO_TIPO = nullptr;
    QTableWidget* FLEX_GIA = nullptr;
    QLabel* LBL_CAMINHO_GIA = nullptr;
    QPushButton* CMD_DADOS_COMPL = nullptr;
    PainelFlutuante* PfDadosComplementares = nullptr;
    QPushButton* CMD_PESQUISA_GIA = nullptr;
    QPushButton* CMD_COPIAR_GIA = nullptr;
    QPushButton* CMD_GERA_GIA = nullptr;
    QLabel* LBL_INF_GIA = nullptr;
    QProgressBar* PbGia = nullptr;

    QFrame* FRA_PASTAS = nullptr;
    QComboBox* DRIVES = nullptr;
    QTreeView* DIRE = nullptr;
    QFileSystemModel* modeloPastas_ = nullptr;
    QPushButton* CMD_OK_PASTA_PADRAO = nullptr;
};

} // namespace ambrel
