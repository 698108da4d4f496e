// GLB_RELAPREV: the window in which a report is previewed before printing. Its viewer `Arv` fills
// the window: a page preview under a toolbar of tools held by position (the viewer's own tools:
// contents, print, copy, find, single and several pages, zoom, back and forward, page number,
// previous and next page). ConfiguraForm turns the toolbar Portuguese and adds "Exportar" (the
// displayed pages to an Excel workbook) and "Parar" (stops a report still being generated).
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/relatorio/relatorio.h"

class QAction;
class QToolBar;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;
class QComboBox;
class QGraphicsItem;
class QGraphicsView;

namespace ambrel {

// The report viewer: the pages of a report, its tools by position, and the tool-click event.
class VisualizadorRelatorio : public QWidget {
  public:
    explicit VisualizadorRelatorio(QWidget* pai = nullptr);
    ~VisualizadorRelatorio() override;

    // Tools by position (separators counted).
    int numFerramentas() const { return static_cast<int>(ferramentas_.size()); }
    QAction* ferramenta(int posicao) const;
    QAction* insereFerramenta(int posicao, const QString& legenda);

    // Assigns the report and runs it, the pages appearing as they are made; null clears.
    void defineRelatorio(relatorio::Relatorio* r);
    relatorio::Relatorio* relatorio() const { return relatorio_; }
    void defineZoom(int porCento);
    int zoom() const;
    int paginaAtual() const;
    void mostraPagina(int pagina);
    QPrintPreviewWidget* previa() const { return previa_; }
    QToolBar* barra() const { return barra_; }

    // Raised for every tool clicked, before the viewer's own action; returning true takes the click.
    std::function<bool(QAction*)> aoClicarFerramenta;
    // Raised when the report starts, and once it has finished (ended, stopped, or failed).
    std::function<void()> aoIniciarRelatorio, aoTerminarRelatorio;
    // The print dialog (tests answer it); false = cancelled.
    std::function<bool(QPrinter&)> dialogoImpressao;

  private:
    void clica(QAction* a);
    void acaoPropria(const QString& id);
    void atualizaPaginas();
    std::pair<int, int> paginasVisiveis();
    void revisaPaginasVisiveis();
    QAction* novaFerramenta(const QString& id, const QString& dica, bool separador = false);

    QToolBar* barra_;
    QPrintPreviewWidget* previa_;
    QPrinter* impressora_;
    QSpinBox* numeroPagina_;
    QComboBox* caixaZoom_;
    std::vector<QAction*> ferramentas_;
    relatorio::Relatorio* relatorio_ = nullptr;
    std::vector<int> historico_;
    size_t posHistorico_ = 0;
    // Qt's preview records every page it is given, which for a long report costs many times its
    // layout: only the pages around those in view are painted (from 0, `pintadas_`), the rest stay
    // blank sheets until the view comes near them, when the preview is made again.
    QGraphicsView* vista_;
    std::pair<int, int> pintadas_{0, -1};
    std::unordered_map<const QGraphicsItem*, int> paginaDoItem_;
    bool itensVelhos_ = true, revisaoAgendada_ = false;
};

class GLB_RELAPREV : public QWidget {
  public:
    explicit GLB_RELAPREV(QWidget* pai = nullptr);

    VisualizadorRelatorio* Arv;

    void ConfiguraForm();
    void Form_Load();
    void Arv_ToolClick(QAction* ferramenta);

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A window closed while its report is still being made stops the report.
    void closeEvent(QCloseEvent* e) override;

  private:
    void Exportar();
    bool carregado_ = false;
};

// Writes the pages' text lines as rows of one sheet, page after page. The columns are the report's
// distinct horizontal anchors (a right-aligned text's right edge, any other's left edge, within
// 1 mm), left to right; each text goes to its anchor's column, so an empty field leaves its cell
// empty. Amounts with a decimal comma are numbers shown with their decimals; other texts stay text.
void ExportaPaginasExcel(const relatorio::Paginas& paginas, const std::string& caminho);

} // namespace ambrel
