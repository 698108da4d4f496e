// The cube window's charts: the chart toolbar, its type menu, the 2-D/3-D switch, and the transfer
// of the cube's grid, page by page, into the chart's data grid.
#include <QMenu>
#include <QToolButton>
#include <cmath>

#include "reports/cube/cuboapresentacao.h"

namespace ambrel {

// These four are shared by all cube windows, while the charts belong to each window. The commands
// therefore point gGrafico at their own Chart1 before using it. gGraficoAtual picks the record in
// gOpcoesGrafico and must stay within its 11 entries.
Grafico* gGrafico = nullptr;
unsigned char gGraficoAtual = 0;
std::array<OpcaoGrafico, 11> gOpcoesGrafico{};
unsigned char gTipoGrafico = 0;

namespace {

struct TipoMenu {
    const char* chave;
    int codigo;
};
// The order here sets the menu position, which is what gTipoGrafico keeps, not the code: "2dBar"
// is position 2 with code 1. The 3-D types have even codes and the 2-D types odd ones, and
// AlternaGrafico3D relies on this.
constexpr TipoMenu kTipos[] = {{"2dLine", 3}, {"2dBar", 1}, {"2bArea", 5}, {"3dLine", 2}, {"3dBar", 0}};

} // namespace

// Clears the shared pointer only when it points at this window's chart, so that it does not
// outlive the chart and another window's choice is kept.
CUBOAPRESENTACAO::~CUBOAPRESENTACAO()
{
    if (gGrafico == Chart1) gGrafico = nullptr;
}

void CUBOAPRESENTACAO::montaChartToolBar()
{
    struct Botao {
        const char* chave;
        const char* texto;
        const char* dica;
    };
    static const Botao botoes[] = {{"tbLegend", "Legenda", "On\\Off Legend"},
                                   {"tbMarks", "Marcas", "On\\Off Marks"},
                                   {"tbAxis", "Eixos", "On\\Off Axis"},
                                   {"tb3D", "3D", "Chart in 3D"}};
    int i = 1;
    for (const Botao& b : botoes) {
        QAction* a = ChartToolBar->addAction(QString::fromUtf8(b.texto));
        // The key becomes the object name, by which ChartToolBar_ButtonClick finds the button
        // again.
        a->setObjectName(b.chave);
        a->setToolTip(QString::fromUtf8(b.dica));
        a->setCheckable(true);
        const std::string chave = b.chave;
        connect(a, &QAction::triggered, this, [this, chave] { ChartToolBar_ButtonClick(chave); });
        botoesGrafico[static_cast<size_t>(i++)] = a;
    }
    auto* estilo = new QToolButton(ChartToolBar);
    estilo->setText("Tipo");
    estilo->setToolTip("Chart type");
    // In this mode a click on the button itself runs the command, and only the arrow opens the
    // menu.
    estilo->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(estilo);
    int k = 1;
    for (const TipoMenu& t : kTipos) {
        QAction* a = menu->addAction(t.chave);
        a->setObjectName(t.chave);
        const std::string chave = t.chave;
        connect(a, &QAction::triggered, this, [this, chave] { ChartToolBar_ButtonMenuClick(chave); });
        menuTipos[static_cast<size_t>(k++)] = a;
    }
    estilo->setMenu(menu);
    connect(estilo, &QToolButton::clicked, this, [this] { ChartToolBar_ButtonClick("tbStyle"); });
    QAction* a = ChartToolBar->addWidget(estilo);
    a->setObjectName("tbStyle");
    // Slots 1 to 5 are filled and slot 0 stays null, so loops over the array must test for null.
    botoesGrafico[5] = a;
}

// Each command first lays the chart over the grid and refills it from the first page, then applies
// its own switch. "tbStyle" has no branch below, so it just shows the chart. The button's checked
// state, already changed when the signal arrives, tells on from off.
void CUBOAPRESENTACAO::ChartToolBar_ButtonClick(const std::string& chave)
{
    gGrafico = Chart1; // the only chart the commands act on
    QAction* botao = nullptr;
    for (QAction* a : botoesGrafico)
        if (a && a->objectName().toStdString() == chave) botao = a;
    const bool pressionado = botao && botao->isChecked();
    Grafico& g = *gGrafico;
    g.setGeometry(ContourCubeX1->geometry());
    g.show();
    g.raise();
    // The chart shows the grid as it stands: its first page.
    mView = &ContourCubeX1->cubo();
    if (mColumnsOnPage == 0) mColumnsOnPage = 64;
    // The chart must have its size before PreencheGrafico writes labels and values into it.
    PreparaGrafico();
    PreencheGrafico(0);
    OpcaoGrafico& opcao = gOpcoesGrafico[gGraficoAtual];
    if (chave == "tbAxis") {
        int* pares[][2] = {{&md1, &mid1}, {&md2, &mid2}, {&md3, &mid3}};
        int ids[] = {0, 1, 3};
        for (int i = 0; i < 3; ++i) {
            Grafico::Eixo& e = g.eixos[static_cast<size_t>(ids[i])];
            int& md = *pares[i][0];
            int& mid = *pares[i][1];
            e.escalaOculta = !pressionado;
            // The old steps are kept before being overwritten with 1, so that releasing the button
            // restores them: a major step of 5 is saved in md, becomes 1, then 5 again.
            if (pressionado) {
                md = e.divisaoMaior;
                mid = e.divisaoMenor;
            }
            e.divisaoMaior = pressionado ? 1 : md;
            e.divisaoMenor = pressionado ? 1 : mid;
            e.estiloGrade = pressionado ? 0 : 1;
        }
        opcao = {pressionado, 3};
    } else if (chave == "tbLegend") {
        g.legenda = pressionado;
        opcao = {pressionado, 1};
    } else if (chave == "tbMarks") {
        for (Grafico::Serie& s : g.series) {
            s.marcadorAutomatico = !pressionado;
            s.marcadorVisivel = pressionado;
            s.estiloMarcador = 15;
            s.tamanhoMarcador = 75;
            s.posicaoRotulo = 8;
            s.fonteRotulo = "Tahoma";
            s.tamanhoFonteRotulo = 8;
            if (pressionado) {
                s.corRotulo[0] = 0;
                s.corRotulo[1] = 0;
                s.corRotulo[2] = 255;
            } else {
                s.posicaoRotulo = 0;
            }
        }
        opcao = {pressionado, 2};
    } else if (chave == "tb3D") {
        AlternaGrafico3D(pressionado ? -1 : 0);
        opcao = {pressionado, 4};
    }
    g.atualiza();
    g.setFocus();
}

// Moves between the two forms of one type by changing the code by one: 3 becomes 2 for 3-D, and 2
// becomes 3 for 2-D. A code already in the wanted form, or from 10 up, stays. gGrafico must be set
// by the caller.
void CUBOAPRESENTACAO::AlternaGrafico3D(int tresD)
{
    int t = gGrafico->tipo;
    if (t >= 10) return;
    const bool par = t % 2 == 0;
    if (tresD != 0 && !par)
        --t;
    else if (tresD == 0 && par)
        ++t;
    if (t != gGrafico->tipo) gGrafico->tipo = t;
}

void CUBOAPRESENTACAO::ChartToolBar_ButtonMenuClick(const std::string& chave)
{
    gGrafico = Chart1; // the only chart the commands act on
    gGrafico->opcaoTipo = true;
    int posicao = 0;
    for (int i = 1; i <= 5; ++i)
        if (menuTipos[static_cast<size_t>(i)]->objectName().toStdString() == chave) posicao = i;
    for (const TipoMenu& t : kTipos)
        if (chave == t.chave) gGrafico->tipo = t.codigo;
    // The earlier entry is enabled before the new one is disabled, so that choosing the same entry
    // twice still leaves it disabled.
    if (gTipoGrafico != 0 && gTipoGrafico <= 5) menuTipos[gTipoGrafico]->setEnabled(true);
    if (posicao > 0) menuTipos[static_cast<size_t>(posicao)]->setEnabled(false);
    gTipoGrafico = static_cast<unsigned char>(posicao);
    if (!gGrafico->isHidden()) gGrafico->atualiza();
}

void CUBOAPRESENTACAO::Chart1_KeyDown(int tecla)
{
    if (tecla == 27) EscondeGrafico();
}

void CUBOAPRESENTACAO::EscondeGrafico()
{
    gGrafico = Chart1; // the only chart the commands act on
    // Without a view, ColunasNaPagina gives -1 and the methods that prepare and fill the chart do
    // nothing until a toolbar command sets it again.
    mView = nullptr;
    if (gGrafico && !gGrafico->isHidden()) gGrafico->hide();
}

// The page never exceeds the grid: a limit of 64 over 12 columns gives 12.
int CUBOAPRESENTACAO::ColunasNaPagina() const
{
    if (!mView) return -1;
    const int membros = static_cast<int>(mView->grade().colunas.size());
    return std::min(mColumnsOnPage, membros);
}

void CUBOAPRESENTACAO::DefineColunasNaPagina(int colunas)
{
    const int antes = ColunasNaPagina();
    // The limit is held between 2 and 64: 1 becomes 2 and 100 becomes 64. The chart is prepared
    // again only if the real page changes; this sets size and row labels, while values come from
    // PreencheGrafico.
    mColumnsOnPage = colunas < 2 ? 2 : colunas > 64 ? 64 : colunas;
    if (mView && ColunasNaPagina() != antes) PreparaGrafico();
}

void CUBOAPRESENTACAO::PreparaGrafico()
{
    if (!mView) return;
    const cubo::Grade& g = mView->grade();
    const int nivelLinhas = static_cast<int>(g.dimLinhas.size()) - 1; // -1: none opened
    const int nivelColunas = static_cast<int>(g.dimColunas.size()) - 1;
    const int fatos = static_cast<int>(g.fatos.size());
    // Each grid row takes one chart row per fact, so 3 rows with 2 facts make 6. The row labels
    // have one level more than the opened dimensions, for the fact's name.
    Chart1->defineTamanho(nivelLinhas + 2, nivelColunas + 1, g.numLinhas() * fatos, ColunasNaPagina());
    for (int i = 0; i < g.numLinhas(); ++i) {
        std::string rotulo;
        if (nivelLinhas != -1) rotulo = mView->rotuloMembro(0, g.linhas[static_cast<size_t>(i)], 0);
        for (int f = 0; f < fatos; ++f) {
            // Chart rows count from 1: with 2 facts, grid row 1 and fact 0 give chart row 3.
            const int r = i * fatos + f + 1;
            if (nivelLinhas != -1) Chart1->defineRotuloLinha(r, 2, rotulo);
            Chart1->defineRotuloLinha(
                r, 1, mView->fatos()[static_cast<size_t>(g.fatos[static_cast<size_t>(f)])].nome);
        }
    }
}

// Copies one page of grid columns, starting at the zero-based primeira, into chart columns counted
// from 1. PreparaGrafico must have sized the chart before.
void CUBOAPRESENTACAO::PreencheGrafico(int primeira)
{
    gGrafico = Chart1; // the only chart the commands act on
    if (!mView) return;
    const cubo::Grade& g = mView->grade();
    const int fatos = static_cast<int>(g.fatos.size());
    const int n = ColunasNaPagina();
    for (int c = primeira; c < primeira + n && c < static_cast<int>(g.colunas.size()); ++c) {
        const int k = c - primeira + 1;
        const cubo::ItemEixo& item = g.colunas[static_cast<size_t>(c)];
        const int niveis = static_cast<int>(item.membros.size()) + (item.total ? 1 : 0);
        for (int j = 0; j < niveis; ++j)
            if (niveis - j <= gGrafico->niveisRotuloColuna())
                gGrafico->defineRotuloColuna(k, niveis - j,
                                             mView->rotuloMembro(1, item, static_cast<size_t>(j)));
        for (int p = 0; p < g.numLinhas(); ++p)
            for (int f = 0; f < fatos; ++f) {
                // Facts lie side by side within a grid column: column 5, fact 1 of 2 is value
                // column 11. A cell without a number (NaN) is drawn as 0.
                const double v = g.valor(p, c * fatos + f);
                gGrafico->defineValor(p * fatos + f + 1, k, std::isnan(v) ? 0 : v, false);
            }
    }
}

} // namespace ambrel
