// The chart stand-in over Qt Charts.
#include "platform/grafico.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <stdexcept>

namespace ambrel {

Grafico::Grafico(QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    vista_ = new QChartView(this);
    vista_->setRenderHint(QPainter::Antialiasing);
    // The inner view takes no focus, so key presses reach this widget and its keyPressEvent can
    // emit tecla.
    vista_->setFocusPolicy(Qt::NoFocus);
    l->addWidget(vista_);
    setFocusPolicy(Qt::StrongFocus);
}

void Grafico::defineTamanho(int niveisRotuloLinha, int niveisRotuloColuna, int linhas, int colunas)
{
    // Negative sizes count as 0, which keeps the products below from turning into huge vector
    // sizes.
    nivLinha_ = std::max(0, niveisRotuloLinha);
    nivColuna_ = std::max(0, niveisRotuloColuna);
    linhas_ = std::max(0, linhas);
    colunas_ = std::max(0, colunas);
    // assign clears all labels and values, so the grid must be sized before it is filled. series
    // is only resized: columns that remain keep their settings, and new ones get the defaults.
    rotLinhas_.assign(static_cast<size_t>(linhas_ * nivLinha_), "");
    rotColunas_.assign(static_cast<size_t>(colunas_ * nivColuna_), "");
    valores_.assign(static_cast<size_t>(linhas_ * colunas_), 0);
    series.resize(static_cast<size_t>(colunas_));
}

namespace {
// Indexes run from 1 to n, so with n at 0 every index throws std::out_of_range. The accessors call
// this before they compute a vector position.
void confere(int i, int n, const char* o)
{
    if (i < 1 || i > n) throw std::out_of_range(std::string("chart data grid: ") + o + " out of range");
}
} // namespace

void Grafico::defineRotuloLinha(int linha, int nivel, const std::string& texto)
{
    confere(linha, linhas_, "row");
    confere(nivel, nivLinha_, "row label level");
    // Labels lie row by row, with all levels of a row together: with two levels, row 3 level 1 is
    // at (3-1)*2 + 1-1 = 4.
    rotLinhas_[static_cast<size_t>((linha - 1) * nivLinha_ + nivel - 1)] = texto;
}

void Grafico::defineRotuloColuna(int coluna, int nivel, const std::string& texto)
{
    confere(coluna, colunas_, "column");
    confere(nivel, nivColuna_, "column label level");
    rotColunas_[static_cast<size_t>((coluna - 1) * nivColuna_ + nivel - 1)] = texto;
}

std::string Grafico::rotuloLinha(int linha, int nivel) const
{
    confere(linha, linhas_, "row");
    confere(nivel, nivLinha_, "row label level");
    return rotLinhas_[static_cast<size_t>((linha - 1) * nivLinha_ + nivel - 1)];
}

std::string Grafico::rotuloColuna(int coluna, int nivel) const
{
    confere(coluna, colunas_, "column");
    confere(nivel, nivColuna_, "column label level");
    return rotColunas_[static_cast<size_t>((coluna - 1) * nivColuna_ + nivel - 1)];
}

void Grafico::defineValor(int linha, int coluna, double valor, bool nulo)
{
    confere(linha, linhas_, "row");
    confere(coluna, colunas_, "column");
    // A null cell is stored as 0 and can't be told from a real zero afterwards.
    valores_[static_cast<size_t>((linha - 1) * colunas_ + coluna - 1)] = nulo ? 0 : valor;
}

double Grafico::valor(int linha, int coluna) const
{
    confere(linha, linhas_, "row");
    confere(coluna, colunas_, "column");
    // Values lie row by row: with three columns, row 2 column 3 is at (2-1)*3 + 3-1 = 5.
    return valores_[static_cast<size_t>((linha - 1) * colunas_ + coluna - 1)];
}

void Grafico::keyPressEvent(QKeyEvent* e)
{
    // Qt's code for Escape is not the ASCII one, so listeners get 27; other keys go out with their
    // Qt codes.
    emit tecla(e->key() == Qt::Key_Escape ? 27 : e->key());
    // The base class still gets the event, so unhandled keys can travel on to the parent widget.
    QWidget::keyPressEvent(e);
}

void Grafico::atualiza()
{
    // A whole new chart is built from the grid and the settings at each call; changes made to them
    // show only after the next call.
    auto* chart = new QChart;
    chart->legend()->setVisible(legenda);
    QStringList categorias;
    for (int l = 1; l <= linhas_; ++l) {
        QStringList partes;
        // Levels are joined from the highest to the lowest, so level 2 "2024" and level 1 "Jan"
        // give "2024 Jan". Empty levels are skipped to avoid stray spaces.
        for (int n = nivLinha_; n >= 1; --n)
            if (!rotuloLinha(l, n).empty()) partes << QString::fromStdString(rotuloLinha(l, n));
        categorias << partes.join(" ");
    }
    auto nomeSerie = [&](int c) {
        return nivColuna_ >= 1 ? QString::fromStdString(rotuloColuna(c, 1)) : QString::number(c);
    };
    // Integer division pairs the codes: 2 and 3 give 1, 4 and 5 give 2, 6 and 7 give 3. Codes 8
    // and 9 give 4, which has no branch of its own and ends in the bars.
    const int familia = tipo >= 10 ? 0 : tipo / 2; // 3-D and 2-D of a kind draw alike
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(categorias);
    auto* eixoY = new QValueAxis;
    // Both limits start at 0, so the value axis always includes zero, even when all values lie on
    // one side of it.
    double minimo = 0, maximo = 0;
    for (double v : valores_) {
        minimo = std::min(minimo, v);
        maximo = std::max(maximo, v);
    }
    // The top gets 5% of headroom, so a maximum of 200 gives 210. When the grid is empty or all
    // zeros the range is 0 to 1, since an axis needs some height.
    eixoY->setRange(minimo, maximo > minimo ? maximo * 1.05 : minimo + 1);
    // The axes must belong to the chart before a series can be attached to them, hence this step
    // before the branches.
    chart->addAxis(eixoX, Qt::AlignBottom);
    chart->addAxis(eixoY, Qt::AlignLeft);
    if (familia == 1 || familia == 3) { // lines
        for (int c = 1; c <= colunas_; ++c) {
            auto* s = new QLineSeries;
            s->setName(nomeSerie(c));
            for (int l = 1; l <= linhas_; ++l)
                s->append(l - 1, valor(l, c));
            // This index relies on series having one entry per column, as defineTamanho leaves it;
            // code that shrinks the public vector would break it.
            const Serie& op = series[static_cast<size_t>(c - 1)];
            s->setPointsVisible(op.marcadorVisivel);
            s->setPointLabelsVisible(op.posicaoRotulo == 8);
            QFont f(QString::fromStdString(op.fonteRotulo));
            f.setPointSizeF(op.tamanhoFonteRotulo);
            s->setPointLabelsFont(f);
            s->setPointLabelsColor(QColor(op.corRotulo[0], op.corRotulo[1], op.corRotulo[2]));
            chart->addSeries(s);
            s->attachAxis(eixoY);
        }
    } else if (familia == 2) { // areas
        for (int c = 1; c <= colunas_; ++c) {
            auto* topo = new QLineSeries;
            for (int l = 1; l <= linhas_; ++l)
                topo->append(l - 1, valor(l, c));
            auto* s = new QAreaSeries(topo);
            s->setName(nomeSerie(c));
            // Areas overlap, so they are partly transparent to let those behind show through.
            s->setOpacity(0.6);
            chart->addSeries(s);
            s->attachAxis(eixoY);
        }
    } else { // bars
        // One bar series holds a set per data column, which places the columns side by side within
        // each category.
        auto* barras = new QBarSeries;
        for (int c = 1; c <= colunas_; ++c) {
            auto* conjunto = new QBarSet(nomeSerie(c));
            for (int l = 1; l <= linhas_; ++l)
                *conjunto << valor(l, c);
            const Serie& op = series[static_cast<size_t>(c - 1)];
            conjunto->setLabelColor(QColor(op.corRotulo[0], op.corRotulo[1], op.corRotulo[2]));
            barras->append(conjunto);
            // Label visibility belongs to the whole bar series, so one column with location 8
            // turns the labels on for all of them.
            if (op.posicaoRotulo == 8) barras->setLabelsVisible(true);
        }
        chart->addSeries(barras);
        barras->attachAxis(eixoX);
        barras->attachAxis(eixoY);
    }
    const Eixo& y = eixos[1];
    eixoY->setVisible(!y.escalaOculta);
    eixoX->setVisible(!eixos[0].escalaOculta);
    // A value axis needs at least two ticks; a smaller count leaves Qt's default in place.
    if (y.divisaoMaior >= 2) eixoY->setTickCount(y.divisaoMaior);
    eixoY->setMinorTickCount(std::max(0, y.divisaoMenor));
    eixoY->setGridLineVisible(y.estiloGrade != 0);
    eixoX->setGridLineVisible(eixos[0].estiloGrade != 0);
    // setChart doesn't delete the chart it replaces, so the old pointer is taken first and freed
    // once the view has the new one.
    QChart* antigo = vista_->chart();
    vista_->setChart(chart);
    delete antigo;
}

} // namespace ambrel
