#include "utilities/reports/glb_relaprev.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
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
    EXPECT_EQ(x.linha(1), (std::vector<std::string>{"Dt. Mov.", "Movimento", "Débito", "Crédito", "Saldo"}));
    // The movement line: codes and dates as text, the amounts as numbers.
    EXPECT_EQ(x.linha(4), (std::vector<std::string>{"01", "02/03/26", "DIFERENCA", "1", "1.01", "-0.01"}));
    EXPECT_EQ(x.celula("A5")->tipo, teste::CelulaXlsx::Tipo::Texto);
    EXPECT_TRUE(x.celula("F5")->ehNumero());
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
