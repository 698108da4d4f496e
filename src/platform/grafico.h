// The chart component's stand-in: a chart over a data grid of its own (rows with label levels,
// columns with label levels, a value per cell), drawn with Qt Charts. Each data column is a series;
// the rows are the categories.
//
// What the chart component's codes mean here (one table):
//
//   type code         0/1 bar, 2/3 line, 4/5 area, 6/7 step (line), 8/9 combination (bar),
//                     even = 3-D, odd = 2-D; Qt Charts has no 3-D: a 3-D code draws its 2-D pair.
//                     10 and above: drawn as bars.
//   load option       off at load: no series labels on the bars
//   type option       on at a type change: series labels on (kept, drawn as the legend's markers)
//   plot switches     (true, true, 1) at load: category axis shown, value axis shown, one plot
//   axis ids          0 X (categories), 1 Y (values), 3 Z (the second value axis; none in 2-D)
//   division counts   major = the value axis's tick count, minor = its minor tick count
//   grid line style   0 no grid lines, 1 solid grid lines
//   marker style 15   a filled circle; marker size 75 = 7.5 points
//   label location    8 above the point, 0 none
#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <vector>

namespace QtCharts {
}
class QChartView;

namespace ambrel {

class Grafico : public QWidget {
    Q_OBJECT
  public:
    explicit Grafico(QWidget* parent = nullptr);

    struct Eixo {
        bool escalaOculta = false;
        int divisaoMaior = 5, divisaoMenor = 2;
        int estiloGrade = 1;
    };
    struct Serie {
        bool marcadorAutomatico = true, marcadorVisivel = false;
        int estiloMarcador = 0;
        float tamanhoMarcador = 0;
        int posicaoRotulo = 0;
        std::string fonteRotulo = "Tahoma";
        float tamanhoFonteRotulo = 8;
        int corRotulo[3] = {0, 0, 0};
    };

    bool legenda = true;
    int tipo = 1;
    bool opcaoCarga = true, opcaoTipo = false;
    bool plotA = false, plotB = false;
    int plotCodigo = 0;
    // Axes by id: 0 X, 1 Y, 3 Z (2 unused).
    std::array<Eixo, 4> eixos{};
    std::vector<Serie> series; // one per data column

    // The data grid, numbered from 1 as the component numbers it.
    void defineTamanho(int niveisRotuloLinha, int niveisRotuloColuna, int linhas, int colunas);
    int linhas() const { return linhas_; }
    int colunas() const { return colunas_; }
    int niveisRotuloLinha() const { return nivLinha_; }
    int niveisRotuloColuna() const { return nivColuna_; }
    void defineRotuloLinha(int linha, int nivel, const std::string& texto);
    void defineRotuloColuna(int coluna, int nivel, const std::string& texto);
    std::string rotuloLinha(int linha, int nivel) const;
    std::string rotuloColuna(int coluna, int nivel) const;
    void defineValor(int linha, int coluna, double valor, bool nulo);
    double valor(int linha, int coluna) const;

    // Draws the chart as it now stands.
    void atualiza();

  signals:
    void tecla(int codigo);

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    int nivLinha_ = 0, nivColuna_ = 0, linhas_ = 0, colunas_ = 0;
    std::vector<std::string> rotLinhas_, rotColunas_;
    std::vector<double> valores_;
    QChartView* vista_;
};

} // namespace ambrel
