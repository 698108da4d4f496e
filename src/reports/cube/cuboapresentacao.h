// CUBOAPRESENTACAO: the window that shows a dynamic report ("Visualização de relatórios dinâmicos"),
// an OLAP grid over a report's rows. A report creates it, fills gCamposCubo and calls
// CarregaApresentacao with its rows and texts; the caller opens it maximised.
//
// The grid (ContourCubeX1) answers the right button with a sort menu, a drill-down with the list of
// detail views, and a change of the current fact with its formula in FormulaText; Toolbar1 creates
// and deletes calculated facts through the formula editor CUBOFORMULA.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/cubo/cubo_visao.h"
#include "platform/db/recordset.h"
#include "platform/grafico.h"
#include "reports/cube/campo_cubo.h"

class QComboBox;
class QPrinter;
class QPushButton;

namespace ambrel {

// The charts' shared state: the current chart, the number of its option record, the option records
// (each command notes its switch and its code: axis 3, legend 1, marks 2, 3-D 4) and the position
// of the chart type last chosen (0 = none).
struct OpcaoGrafico {
    bool estado = false;
    int codigo = 0;
};
extern Grafico* gGrafico;
extern unsigned char gGraficoAtual;
extern std::array<OpcaoGrafico, 11> gOpcoesGrafico; // 1 to 10
extern unsigned char gTipoGrafico;

class CUBOAPRESENTACAO : public QWidget {
    Q_OBJECT
  public:
    explicit CUBOAPRESENTACAO(QWidget* parent = nullptr);
    ~CUBOAPRESENTACAO() override;

    static constexpr const char* kNome = "CUBOAPRESENTACAO";

    void CarregaApresentacao(const std::string& NomeFrmChamou, const db::Recordset* RsResult,
                             const std::string& DsCaption, const std::string& DsHeader,
                             const std::string& Arquivo = "", const std::string& Cenario = "");
    // The same built on rows already read into the cube's columns (a large period, read once), which
    // the cube takes over.
    void CarregaApresentacao(const std::string& NomeFrmChamou, cubo::ColunasCubo&& Linhas,
                             const std::string& DsCaption, const std::string& DsHeader);
    void ShowFormula(const cubo::Fato& Fact);
    bool IsStaticFact(const std::string& FactName) const;

    // Events.
    void Form_Load();
    void ContourCubeX1_MouseDown(int botao);
    void ContourCubeX1_DrillDown(const cubo::CursorCelula& cursor);
    void ContourCubeX1_FactChanged(const cubo::CursorCelula& cursor);
    void FormulaText_KeyDown(int tecla, int shift);
    void Toolbar1_ButtonClick(const std::string& chave);
    void GridToolBar_ButtonClick(const std::string& chave);
    void CMD_FECHA_PFORM_Click();
    // Charts (cuboapresentacao_graficos.cpp).
    void ChartToolBar_ButtonClick(const std::string& chave);
    void ChartToolBar_ButtonMenuClick(const std::string& chave);
    void Chart1_KeyDown(int tecla);
    void EscondeGrafico();
    int ColunasNaPagina() const;
    void DefineColunasNaPagina(int colunas);
    void PreencheGrafico(int primeira);

    // Controls.
    QWidget* CoolBar1;
    QToolBar* GridToolBar;
    // GridToolBar's buttons by index, 1 to 24 (separators count); Botao finds one by its key.
    std::array<QAction*, 25> botoesGrade{};
    QAction* Botao(const std::string& chave) const;
    QToolBar* ChartToolBar;
    QLineEdit* TxtDsRelatorio;
    QFrame* Frame1;
    QToolBar* Toolbar1;
    QAction* tbNew;
    QAction* tbDelete;
    QLineEdit* FormulaText;
    cubo::CuboVisao* ContourCubeX1;
    QTextEdit* infoBox;
    Grafico* Chart1;
    Grafico* Chart2;
    // ChartToolBar's buttons (1 to 5) and the entries of tbStyle's menu (1 to 5).
    std::array<QAction*, 6> botoesGrafico{};
    std::array<QAction*, 6> menuTipos{};
    QFrame* FRM_CENARIOS;
    QTableWidget* Grid_Cenarios;
    QFrame* FRM_FILTRO;
    QComboBox* CBO_FILTROS;
    QLineEdit* TXT_VALOR_FILTRO;
    QLabel* LBL_CENARIO;

    // Public variables of the window's interface (the charts' are set by the chart commands).
    bool Band = false;
    int md1 = 0, mid1 = 0, md2 = 0, mid2 = 0, md3 = 0, mid3 = 0;
    cubo::Cubo* mView = nullptr;
    int mColumnsOnPage = 0;

    // The print dialog (tests answer it with a printer of their own); false when cancelled.
    std::function<bool(QPrinter&)> dialogoImpressao;

    // State, readable by the tests.
    int mOrdenacaoAtual = 0;
    std::vector<CampoCubo> mCampos, mCamposOriginais;
    std::string mNomeFrmChamou, mCenarioAtual, mDsHeader;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    // The load of either CarregaApresentacao, `abre` opening the cube on the caller's rows.
    void carrega(const std::string& NomeFrmChamou, const std::function<void(cubo::Cubo&)>& abre,
                 const std::string& DsCaption, const std::string& DsHeader, const std::string& Arquivo,
                 const std::string& Cenario);
    void AplicaOrdenacao(int modo);
    void ExportaGrade(int formato, const std::string& extensao, bool pdf);
    bool ExisteFato(const std::string& texto) const;
    void Imprime();
    void montaGridToolBar();
    void montaChartToolBar();
    void AlternaGrafico3D(int tresD);
    void PreparaGrafico();
    void MontaFatosEstaticos();
    // Saved layouts (cuboapresentacao_cenarios.cpp).
  public:
    void ListaCenarios();
    // {exists, owner's CD_USU}
    std::pair<bool, long> ExisteCenario(const std::string& nome);
    std::string PedeNomeCenario();
    void SalvaCenario();
    void GravaCenario(bool novo, const std::string& nome);
    void Grid_Cenarios_DblClick();
    void Grid_Cenarios_MouseDown(int botao);
    void ExecutaMenuCenarios(int comando);

  private:
    void CarregaCenario();
    void ReconstroiCubo();
    bool ExisteNoCubo(const std::string& Descricao, const std::string& Campo, long Tipo);
    bool IgnoraGrupoCompras(const std::string& Descricao, const std::string& Campo) const;
    void ExcluiCenario(const std::string& nome, const std::string& form);
    std::string nomeLinhaAtual() const;
    void tbNew_Click();
    void tbDelete_Click();
    void trataErro(const std::exception& e);
};

} // namespace ambrel
