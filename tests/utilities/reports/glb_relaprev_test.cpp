#include "utilities/reports/glb_relaprev.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsView>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <filesystem>
#include <gtest/gtest.h>

#include "data/data_sql.h"
#include "support/banco_teste.h"
#include "support/leitor_pdf.h"
#include "support/leitor_xlsx.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"
#include "utilities/reports/leiautes.h"
#include "utilities/reports/relatorios_demo.h"

namespace ambrel {
namespace {

namespace fs = std::filesystem;
using db::Valor;

db::Recordset movimentos(int n)
{
    std::vector<std::vector<Valor>> v;
    for (int i = 0; i < n; ++i)
        v.push_back({Valor(1 + i / 40), Valor(*DataHora::deIso("2026-03-02")),
                     Valor(i ? "CONFERIDO" : "DIFERENCA"), Valor(Decimal::deUnidades(100, 2)),
                     Valor(Decimal::deUnidades(i ? 100 : 101, 2)),
                     Valor(Decimal::deUnidades(i ? 0 : -1, 2))});
    return db::Recordset({{"cd_filial"}, {"dt_mov"}, {"ds_mov"}, {"debito"}, {"credito"}, {"saldo"}},
                         std::move(v));
}

class Previa : public ::testing::Test {
  protected:
    Previa()
    {
        relogio_ = gRelogioServidor;
        gRelogioServidor = [] { return DataHora{2026, 3, 15}; };
    }
    ~Previa() override { gRelogioServidor = relogio_; }

    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    teste::PastaTemporaria pasta;
    std::function<DataHora()> relogio_;
};

TEST_F(Previa, ToolbarCaptionsAndTipsByPosition)
{
    GLB_RELAPREV j;
    EXPECT_EQ(j.windowTitle(), "Form1");
    j.show(); // the Load event builds the toolbar
    const struct {
        int posicao;
        const char* legenda;
        const char* dica;
    } casos[] = {{0, "", "Conteúdo"},
                 {1, "Exportar", "Exportar para excel"},
                 {3, "Imprimir", "Imprimir"},
                 {5, "", "Copiar"},
                 {7, "", "Localizar"},
                 {9, "", "Visualizar única página"},
                 {10, "", "Visualizar varias páginas"},
                 {12, "", "Aumentar Zoom"},
                 {13, "", "Diminuir Zoom"},
                 {16, "", "Voltar"},
                 {17, "", "Avançar"},
                 {18, "", "Número da página"},
                 {20, "Voltar", "Voltar página"},
                 {21, "Avançar", "Avançar para proxima página"},
                 {22, "Parar", "Parar Visualização"}};
    ASSERT_EQ(j.Arv->numFerramentas(), 23);
    for (const auto& c : casos) {
        QAction* a = j.Arv->ferramenta(c.posicao);
        ASSERT_NE(a, nullptr) << c.posicao;
        EXPECT_EQ(a->text().toStdString(), c.legenda) << c.posicao;
        EXPECT_EQ(a->toolTip().toStdString(), c.dica) << c.posicao;
    }
    for (int separador : {2, 4, 6, 8, 11, 15, 19})
        EXPECT_TRUE(j.Arv->ferramenta(separador)->isSeparator()) << separador;
    EXPECT_FALSE(j.Arv->ferramenta(0)->isEnabled()); // no outline in our layouts
    EXPECT_EQ(j.Arv->zoom(), 100);
    EXPECT_TRUE(j.isMaximized());

    // A second call inserts a second pair and shifts the positions.
    j.ConfiguraForm();
    ASSERT_EQ(j.Arv->numFerramentas(), 25);
    int exportar = 0, parar = 0;
    for (int i = 0; i < 25; ++i) {
        exportar += j.Arv->ferramenta(i)->text() == "Exportar";
        parar += j.Arv->ferramenta(i)->text() == "Parar";
    }
    EXPECT_EQ(exportar, 2);
    EXPECT_EQ(parar, 2);
    EXPECT_EQ(j.Arv->ferramenta(2)->text(), "Exportar");
    EXPECT_EQ(j.Arv->ferramenta(2)->toolTip(), "Exportar para excel");
}

TEST_F(Previa, ExportWritesThePagesTextLinesToAWorkbook)
{
    db::Recordset rs = movimentos(3);
    EST114 r;
    r.defineLinhas(&rs);
    GLB_RELAPREV j;
    j.setWindowTitle(QString::fromUtf8("Relatório: Conferência/Março"));
    j.show();
    j.Arv->defineRelatorio(&r);
    ASSERT_EQ(r.paginas().size(), 1u);

    // A cancelled dialog writes nothing.
    ui.respostasArquivo = {""};
    j.Arv->ferramenta(1)->trigger();
    ASSERT_EQ(ui.dialogosArquivo.size(), 1u);
    EXPECT_EQ(ui.dialogosArquivo[0].nomeArquivo, "Relatorio  Conferencia Marco");
    EXPECT_EQ(ui.dialogosArquivo[0].extensaoPadrao, "xlsx");
    EXPECT_TRUE(fs::is_empty(pasta.caminho()));

    const fs::path arquivo = pasta / "conferencia.xlsx";
    ui.respostasArquivo = {arquivo.string()};
    j.Arv->ferramenta(1)->trigger();
    const teste::LeitorXlsx x(arquivo);
    EXPECT_EQ(x.linha(0), (std::vector<std::string>{kTituloEST114})); // EST114 has no rule for the date
    // Each text in the column of its anchor: the headings over their values.
    EXPECT_EQ(x.linha(1), (std::vector<std::string>{"", "Dt. Mov.", "", "Movimento", "Débito", "", "Crédito",
                                                    "", "", "Saldo"}));
    // The movement line: codes and dates as text, the amounts as numbers.
    EXPECT_EQ(x.linha(4), (std::vector<std::string>{"01", "02/03/26", "", "DIFERENCA", "1", "", "1.01", "",
                                                    "", "-0.01"}));
    EXPECT_EQ(x.celula("A5")->tipo, teste::CelulaXlsx::Tipo::Texto);
    EXPECT_TRUE(x.celula("J5")->ehNumero());
    EXPECT_EQ(x.celula("J5")->formato, "#,##0.00");
    // The branch's total under the debits, its caption under the movements.
    EXPECT_EQ(x.linha(7),
              (std::vector<std::string>{"", "", "", "TOTAL FILIAL:", "3", "", "3.01", "", "", "-0.01"}));
    EXPECT_TRUE(ui.caixas.empty());

    // An unwritable place: a message, the window usable.
    ui.respostasArquivo = {(pasta / "nao_existe" / "x.xlsx").string()};
    j.Arv->ferramenta(1)->trigger();
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].icone, Icone::Critico);
}

TEST_F(Previa, StopEndsARunningReportAndRestoresThePointer)
{
    GLB_RELAPREV j;
    j.show();
    j.Arv->ferramenta(22)->trigger(); // no report: nothing happens
    EXPECT_TRUE(ui.caixas.empty());

    db::Recordset rs = movimentos(400);
    EST114 r;
    r.defineLinhas(&rs);
    bool ocupado = false, normal = false;
    r.aoTerminarPagina = [&](const relatorio::Pagina& p) {
        if (p.numero != 2) return;
        ocupado = j.cursor().shape() == Qt::WaitCursor;
        j.Arv->ferramenta(22)->trigger(); // "Parar" while the pages come
        normal = j.cursor().shape() == Qt::ArrowCursor;
    };
    j.Arv->defineRelatorio(&r);
    EXPECT_TRUE(ocupado);
    EXPECT_TRUE(normal);
    EXPECT_TRUE(r.parado());
    EXPECT_EQ(r.paginas().size(), 2u);
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(j.Arv->previa()->pageCount(), 2);
}

} // namespace
} // namespace ambrel

namespace ambrel {
namespace {

TEST_F(Previa, TheViewersOwnToolsPrintCopyFindAndTurnPages)
{
    db::Recordset rs = movimentos(120); // three branches, three pages
    EST114 r;
    r.defineLinhas(&rs);
    GLB_RELAPREV j;
    j.show();
    j.Arv->defineRelatorio(&r);
    const int n = static_cast<int>(r.paginas().size());
    ASSERT_GE(n, 3);
    ASSERT_EQ(j.Arv->previa()->pageCount(), n);
    auto clica = [&](int posicao) { j.Arv->ferramenta(posicao)->trigger(); };

    clica(21); // next page
    EXPECT_EQ(j.Arv->paginaAtual(), 2);
    clica(20); // previous page
    EXPECT_EQ(j.Arv->paginaAtual(), 1);
    ui.respostasEntrada = {"total......:"};
    clica(7); // find: the report total stands on the last page
    EXPECT_EQ(j.Arv->paginaAtual(), n);
    clica(16); // back
    EXPECT_EQ(j.Arv->paginaAtual(), 1);
    clica(17); // forward
    EXPECT_EQ(j.Arv->paginaAtual(), n);
    clica(5); // copy: the page's text lines
    EXPECT_TRUE(QApplication::clipboard()->text().contains("TOTAL......:"));

    // Print: the dialog's printer gets every page.
    const fs::path impresso = pasta / "impresso.pdf";
    j.Arv->dialogoImpressao = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(impresso.string()));
        return true;
    };
    clica(3);
    const teste::LeitorPdf pdf(impresso);
    EXPECT_EQ(pdf.numPaginas(), n);
    EXPECT_NE(pdf.texto(n - 1).find("TOTAL......:"), std::string::npos);
}

// A long report's preview paints only the pages near the view: a page turned to far away, or brought
// into view by a smaller zoom, shows its text once the window's events have run, never a blank sheet.
TEST_F(Previa, PagesBroughtIntoViewShowTheirText)
{
    db::Recordset rs = movimentos(40 * 60);
    EST114 r;
    r.defineLinhas(&rs);
    GLB_RELAPREV j;
    j.show();
    j.Arv->defineRelatorio(&r);
    const int n = static_cast<int>(r.paginas().size());
    ASSERT_GT(n, 40);
    ASSERT_EQ(j.Arv->previa()->pageCount(), n);
    // Text is drawn black; the sheets are white and their shadows grey.
    auto pontosDeTexto = [&] {
        QApplication::processEvents();
        const QGraphicsView* v = j.Arv->previa()->findChild<QGraphicsView*>();
        const QImage imagem = v->viewport()->grab().toImage();
        int escuros = 0;
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x)
                escuros += qGray(imagem.pixel(x, y)) < 60;
        return escuros;
    };
    const struct {
        const char* passo;
        std::function<void()> faz;
    } passos[] = {
        {"first page", [] {}},
        {"last page", [&] { j.Arv->mostraPagina(n); }},
        {"middle page", [&] { j.Arv->mostraPagina(n / 2); }},
        {"next page", [&] { j.Arv->ferramenta(21)->trigger(); }},
        {"zoom 25%", [&] { j.Arv->defineZoom(25); }},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.passo);
        p.faz();
        EXPECT_GT(pontosDeTexto(), 200);
    }
}

TEST_F(Previa, ARuleThatCannotRunEndsTheRunWithAMessageAndKeepsThePages)
{
    db::Recordset rs = movimentos(60);
    rs.moveLast();
    rs["saldo"] = Valor(); // an empty balance on the last row
    EST114 r;
    r.defineLinhas(&rs);
    GLB_RELAPREV j;
    j.show();
    j.Arv->defineRelatorio(&r);
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].icone, Icone::Critico);
    EXPECT_NE(ui.caixas[0].texto.find("Relatório EST114, seção Detail, controle txtsaldo"),
              std::string::npos);
    EXPECT_EQ(j.Arv->previa()->pageCount(), static_cast<int>(r.paginas().size()));
    EXPECT_GE(r.paginas().size(), 1u);
    EXPECT_EQ(j.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace ambrel

namespace ambrel {
namespace {

// A row's cells as the sheet shows them, blanks to `n` cells.
std::vector<std::string> celulas(const teste::LeitorXlsx& x, int linha, size_t n)
{
    std::vector<std::string> r = x.linha(linha);
    r.resize(std::max(r.size(), n));
    return r;
}

// The sheet's row whose first cell is `a`; -1 when none.
int linhaDe(const teste::LeitorXlsx& x, const std::string& a)
{
    for (int l = 0; l < x.numLinhas(); ++l)
        if (const auto c = x.celula(l, 0); c && c->texto == a) return l;
    return -1;
}

// Runs the report over `rs` and exports its pages to `arquivo`.
void exporta(relatorio::Relatorio& r, db::Recordset& rs, const fs::path& arquivo)
{
    r.defineLinhas(&rs);
    ASSERT_TRUE(r.Run()) << r.erro();
    ExportaPaginasExcel(r.paginas(), arquivo.string());
}

// A note without value (VLR_NF NULL) leaves its cell empty: the sale value stays under "Valor venda",
// the operation's total under "Valor", its caption under the return dates.
TEST_F(Previa, ExportKeepsEachValueUnderItsHeadingPastAnEmptyField)
{
    const auto data = [](const char* iso) { return Valor(*DataHora::deIso(iso)); };
    const auto dinheiro = [](long long centavos) { return Valor(Decimal::deUnidades(centavos, 2)); };
    db::Recordset rs({{"CD_EMP"},
                      {"CD_FILIAL"},
                      {"OPERACAO"},
                      {"CD_NF"},
                      {"NR_NF"},
                      {"DT_ENT"},
                      {"DT_DEVO"},
                      {"DT_CONTABILIZAR"},
                      {"VLR_NF"},
                      {"VLR_LIQ_VD"}},
                     {{1, 1, "DEVOLUÇÃO DE VENDA", 9001, 1290, data("2026-03-03"), data("2026-03-04"),
                       data("2026-03-04"), Valor(), dinheiro(391144)},
                      {1, 1, "DEVOLUÇÃO DE VENDA", 9002, 1301, data("2026-03-05"), data("2026-03-06"),
                       data("2026-03-06"), dinheiro(328080), dinheiro(320000)}});
    EST_114_01 r;
    ASSERT_NO_FATAL_FAILURE(exporta(r, rs, pasta / "devolucoes.xlsx"));
    const teste::LeitorXlsx x(pasta / "devolucoes.xlsx");

    using L = std::vector<std::string>;
    const int titulos = linhaDe(x, "Nota fiscal");
    ASSERT_GE(titulos, 0);
    EXPECT_EQ(celulas(x, titulos, 8),
              (L{"Nota fiscal", "", "", "Data Nota", "Data devo", "Valor", "Valor venda", "Data contabil"}));
    const int semValor = linhaDe(x, "001290"), comValor = linhaDe(x, "001301");
    ASSERT_GE(semValor, 0);
    ASSERT_GE(comValor, 0);
    EXPECT_EQ(celulas(x, semValor, 8),
              (L{"001290", "", "", "03/03/26", "04/03/26", "", "3911.44", "04/03/26"}));
    EXPECT_EQ(celulas(x, comValor, 8),
              (L{"001301", "", "", "05/03/26", "06/03/26", "3280.8", "3200", "06/03/26"}));
    EXPECT_EQ(celulas(x, comValor + 1, 6), (L{"", "", "", "", "Total operação", "3280.8"}));
    // Amounts are numbers shown with their two decimals ("3.280,80", not "3280,8").
    for (const auto& [linha, coluna] :
         {std::pair{semValor, 6}, {comValor, 5}, {comValor, 6}, {comValor + 1, 5}}) {
        const auto c = x.celula(linha, coluna);
        ASSERT_TRUE(c && c->ehNumero()) << linha << "," << coluna;
        EXPECT_EQ(c->formato, "#,##0.00") << linha << "," << coluna;
    }
    EXPECT_FALSE(x.celula(semValor, 0)->ehNumero()); // a number with leading zeros stays a code
}

// A posting and its cost-centre shares share the value column; account numbers, dates and codes stay
// text.
TEST_F(Previa, ExportPutsThePostingsAndTheirSharesInOneValueColumn)
{
    db::Recordset rs = LinhasDemoRelatorio("EST100");
    EST100 r;
    ASSERT_NO_FATAL_FAILURE(exporta(r, rs, pasta / "lancamentos.xlsx"));
    const teste::LeitorXlsx x(pasta / "lancamentos.xlsx");

    const int titulos = linhaDe(x, "Red.");
    ASSERT_GE(titulos, 0);
    const std::vector<std::string> cabecalho = x.linha(titulos);
    const auto pos = std::find(cabecalho.begin(), cabecalho.end(), "Valor");
    ASSERT_NE(pos, cabecalho.end());
    const int valor = static_cast<int>(pos - cabecalho.begin());
    const int lancamento = linhaDe(x, "311");
    ASSERT_GE(lancamento, 0);
    EXPECT_EQ(x.celula(lancamento, valor)->numero, 15200);
    EXPECT_EQ(x.celula(lancamento + 1, valor)->numero, 9120); // the shares, on the rows below
    EXPECT_EQ(x.celula(lancamento + 2, valor)->numero, 6080);
    for (const char* codigo : {"3.1.1.01", "1.1.2.01", "02/03/26"}) {
        const std::vector<std::string> l = x.linha(lancamento);
        const auto c = std::find(l.begin(), l.end(), codigo);
        ASSERT_NE(c, l.end()) << codigo;
        EXPECT_FALSE(x.celula(lancamento, static_cast<int>(c - l.begin()))->ehNumero()) << codigo;
    }
}

} // namespace
} // namespace ambrel
