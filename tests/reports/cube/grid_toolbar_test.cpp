#include <QFile>
#include <QPrinter>
#include <QTableView>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/arquivo_gravado.h"
#include "platform/cubo/cubo_exporta.h"
#include "reports/cube/cubo_teste.h"
#include "reports/cube/cuboapresentacao.h"
#include "support/banco_teste.h"
#include "support/leitor_pdf.h"
#include "support/leitor_xlsx.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
using namespace ambrel::cubo;
namespace fs = std::filesystem;

namespace {

class BarraGrade : public ::testing::Test {
  protected:
    void abre(CUBOAPRESENTACAO& j)
    {
        gCamposCubo = teste::DescritoresVendas();
        db::Recordset rs = teste::VendasCubo();
        j.CarregaApresentacao("REL_VENDAS", &rs, "Vendas", "Março");
    }
    void clica(CUBOAPRESENTACAO& j, const std::string& chave)
    {
        QAction* a = j.Botao(chave);
        ASSERT_NE(a, nullptr) << chave;
        a->trigger(); // a check button changes its state first, as a click does
    }
    static std::string le(const fs::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    teste::PastaTemporaria pasta;
};

} // namespace

TEST_F(BarraGrade, ButtonsInIndexOrderWithKeysTipsAndStates)
{
    CUBOAPRESENTACAO j;
    const char* chaves[] = {"tbSwap",
                            "tbCollapse",
                            "tbExpand",
                            "tbPercentRows",
                            "",
                            "tbSortRows",
                            "tbSortCols",
                            "tbScale",
                            "",
                            "tbHTML",
                            "tbExcel",
                            "tbCSV",
                            "tbPDF",
                            "",
                            "tbPrint",
                            "tbHFilter",
                            "tbFilterClk",
                            "tbWrap",
                            "tbTreeMode",
                            "cmd_salva",
                            "cmd_abre",
                            "",
                            "cmd_salva_cenario",
                            "cmd_abre_cenario"};
    for (int i = 1; i <= 24; ++i) {
        QAction* a = j.botoesGrade[static_cast<size_t>(i)];
        ASSERT_NE(a, nullptr) << i;
        EXPECT_EQ(a->objectName().toStdString(), chaves[i - 1]) << i;
        EXPECT_EQ(a->isSeparator(), std::string(chaves[i - 1]).empty()) << i;
    }
    EXPECT_EQ(j.Botao("tbSwap")->toolTip().toStdString(), "Alternar visualização entre colunas e linhas");
    EXPECT_EQ(j.Botao("tbCollapse")->toolTip().toStdString(), "Fechar \"nó\" de linhas e colunas");
    EXPECT_EQ(j.Botao("tbPercentRows")->toolTip().toStdString(),
              "Visualizar percentuais de participação no total das colunas");
    EXPECT_TRUE(j.Botao("tbHFilter")->isChecked());
    EXPECT_FALSE(j.Botao("tbHFilter")->isEnabled() || j.Botao("tbFilterClk")->isEnabled());
    EXPECT_TRUE(j.Botao("tbWrap")->isChecked());
    EXPECT_FALSE(j.Botao("cmd_abre_cenario")->isEnabled());
    EXPECT_TRUE(j.Botao("tbSwap")->isCheckable() && !j.Botao("tbCollapse")->isCheckable());
}

TEST_F(BarraGrade, ViewSwitchesPercentsAndSorts)
{
    CUBOAPRESENTACAO j;
    abre(j);
    Cubo& c = j.ContourCubeX1->cubo();
    clica(j, "tbSwap");
    EXPECT_TRUE(c.trocado());
    EXPECT_EQ(c.eixo(kEixoColunas), std::vector<std::string>{"Filial"});
    clica(j, "tbSwap");
    EXPECT_EQ(c.eixo(kEixoLinhas), std::vector<std::string>{"Filial"});

    // Three dimensions on the rows: expand opens level 2 (all three); collapse the first only;
    // the empty column axis is untouched.
    c.moveDimensao("MesData", kDimLinhas);
    c.moveDimensao("AnoData", kDimLinhas);
    clica(j, "tbExpand");
    EXPECT_EQ(c.nivelAberto(kEixoLinhas), 3);
    EXPECT_EQ(c.grade().dimLinhas.size(), 3u);
    clica(j, "tbCollapse");
    EXPECT_EQ(c.nivelAberto(kEixoLinhas), 1);
    EXPECT_EQ(c.nivelAberto(kEixoColunas), 0);
    c.moveDimensao("MesData", kDimSemEixo);
    c.moveDimensao("AnoData", kDimSemEixo);

    // Percents: shown, hidden; a deleted one comes back hidden, and shows at the next press.
    clica(j, "tbPercentRows");
    EXPECT_TRUE(c.fato("PERCENTTOTOTALVLR_VENDA").visivel);
    EXPECT_TRUE(c.ativo());
    clica(j, "tbPercentRows");
    EXPECT_FALSE(c.fato("PERCENTTOTOTALVLR_VENDA").visivel);
    c.excluiFato("PERCENTTOTOTALVLR_VENDA");
    clica(j, "tbPercentRows");
    const Fato& p = c.fato("PERCENTTOTOTALVLR_VENDA");
    EXPECT_FALSE(p.visivel);
    EXPECT_EQ(p.expressao, "PercentsToTotal({Valor})");
    EXPECT_EQ(p.formato, "#####0.00%");
    EXPECT_EQ(p.cor, 0xFF0000);
    EXPECT_EQ(p.caption, "% Valor");
    EXPECT_TRUE(p.atributo);
    clica(j, "tbPercentRows");
    clica(j, "tbPercentRows");
    EXPECT_TRUE(c.fato("PERCENTTOTOTALVLR_VENDA").visivel);

    // Sorts: tbSortCols passes axis code 0 (rows by the current column), tbSortRows 1.
    j.ContourCubeX1->defineCelulaAtual(0, 0);
    c.descendente = true;
    clica(j, "tbSortCols");
    EXPECT_TRUE(c.ordenado(kEixoLinhas));
    EXPECT_TRUE(c.descendente);
    clica(j, "tbSortRows");
    EXPECT_TRUE(c.ordenado(kEixoColunas));
    clica(j, "tbSortCols");
    EXPECT_FALSE(c.ordenado(kEixoLinhas));
    clica(j, "tbSortRows");
    EXPECT_FALSE(c.ordenado(kEixoColunas));

    clica(j, "tbWrap");
    EXPECT_FALSE(c.quebraLinha);
    clica(j, "tbWrap");
    EXPECT_TRUE(c.quebraLinha);
    clica(j, "tbTreeMode");
    EXPECT_TRUE(c.modoArvore());
    clica(j, "tbScale");
    EXPECT_TRUE(ui.caixas.empty());
}

TEST_F(BarraGrade, QueryFilesRoundTripAndTheCubeWithoutData)
{
    CUBOAPRESENTACAO vazia;
    clica(vazia, "cmd_salva");
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "É necessário realizar uma consulta primeiro");
    EXPECT_EQ(ui.caixas[0].titulo, "Consulta");
    EXPECT_TRUE(ui.dialogosArquivo.empty());

    CUBOAPRESENTACAO j;
    abre(j);
    const std::string arquivo = (pasta.caminho() / "vendas.itg").string();
    ui.respostasArquivo = {"", arquivo};
    clica(j, "cmd_salva"); // cancelled
    EXPECT_FALSE(fs::exists(arquivo));
    clica(j, "cmd_salva");
    ASSERT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(ui.dialogosArquivo[0].titulo, "Salvar consulta para arquivo");
    EXPECT_EQ(ui.dialogosArquivo[0].filtro, "Arquivos de Consulta Salvos|*.itg");
    EXPECT_EQ(ui.dialogosArquivo[0].extensaoPadrao, "");

    CUBOAPRESENTACAO k;
    abre(k);
    Cubo& c = k.ContourCubeX1->cubo();
    c.moveDimensao("Filial", kDimSemEixo);
    const auto antes = c.grade().valores.size();
    ui.respostasArquivo = {"", arquivo};
    clica(k, "cmd_abre"); // cancelled: nothing changes
    EXPECT_EQ(c.grade().valores.size(), antes);
    clica(k, "cmd_abre");
    EXPECT_EQ(ui.dialogosArquivo.back().titulo, "Abrir Consulta Pré-salva");
    EXPECT_FALSE(ui.dialogosArquivo.back().salvar);
    const Cubo& origem = j.ContourCubeX1->cubo();
    ASSERT_EQ(c.grade().numLinhas(), origem.grade().numLinhas());
    for (int l = 0; l < c.grade().numLinhas(); ++l)
        for (int col = 0; col < c.grade().numColunas(); ++col)
            EXPECT_EQ(c.textoCelula(l, col), origem.textoCelula(l, col));
    // The static facts rebuilt from the loaded cube: names only.
    EXPECT_TRUE(k.IsStaticFact("Valor"));
    EXPECT_FALSE(k.IsStaticFact("Dobro"));
    EXPECT_EQ(k.mCampos.back().Descricao, "");
    EXPECT_EQ(k.mCampos[0].Tipo, 0);

    // Random bytes are no query file: the message, the cube unchanged.
    std::ofstream(arquivo, std::ios::binary) << "not a cube";
    ui.respostasArquivo = {arquivo};
    clica(k, "cmd_abre");
    EXPECT_EQ(ui.caixas.back().icone, Icone::Critico);
    EXPECT_EQ(c.grade().numLinhas(), origem.grade().numLinhas());

    // A file given to CarregaApresentacao is loaded instead of building (the layout name ignored).
    j.ContourCubeX1->cubo().salvaArquivo(arquivo);
    CUBOAPRESENTACAO m;
    m.CarregaApresentacao("REL_VENDAS", nullptr, "Outro título", "", arquivo, "QUALQUER");
    EXPECT_EQ(m.ContourCubeX1->cubo().numRegistros(), 6u);
    EXPECT_TRUE(m.ContourCubeX1->cubo().temDados());
    EXPECT_EQ(m.ContourCubeX1->cubo().titulo.texto, "Outro título");
}

TEST_F(BarraGrade, ExportsReadBackAndTheirFailures)
{
    CUBOAPRESENTACAO j;
    abre(j);
    const fs::path html = pasta.caminho() / "v.html", csv = pasta.caminho() / "v.csv",
                   xlsx = pasta.caminho() / "v.xlsx", pdf = pasta.caminho() / "v.pdf";
    ui.respostasArquivo = {html.string(), csv.string(), xlsx.string(), pdf.string(), ""};
    clica(j, "tbHTML");
    clica(j, "tbCSV");
    clica(j, "tbExcel");
    clica(j, "tbPDF");
    clica(j, "tbHTML"); // cancelled: nothing
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(ui.dialogosArquivo[0].titulo, "Salvar como");
    EXPECT_EQ(ui.dialogosArquivo[0].filtro, "HTML files|*.html");
    EXPECT_EQ(ui.dialogosArquivo[0].extensaoPadrao, "html");
    EXPECT_EQ(ui.dialogosArquivo[2].filtro, "XLSX files|*.xlsx");

    const std::string h = le(html);
    EXPECT_NE(h.find("<h1 style=\"text-align:center\">Vendas</h1>"), std::string::npos);
    EXPECT_NE(h.find("<th>Filial</th>"), std::string::npos);
    EXPECT_NE(h.find("<td style=\"text-align:right\">210,00</td>"), std::string::npos);
    EXPECT_NE(h.find("color:#008000"), std::string::npos); // the formula's green (BGR 32768)

    // CSV: the title, the header lines, then a line per grid row.
    std::vector<std::string> linhas;
    std::string s = le(csv);
    for (size_t p = 0; (p = s.find("\r\n")) != std::string::npos; s.erase(0, p + 2))
        linhas.push_back(s.substr(0, p));
    ASSERT_GE(linhas.size(), 5u);
    EXPECT_EQ(linhas[0], "Vendas");
    EXPECT_EQ(linhas[1], "Março");
    EXPECT_EQ(linhas[4], "Filial,Valor,Media Qtde,Valor em dobro");
    EXPECT_EQ(linhas[5], "1,\"210,00\",\"2,00\",420");

    // The workbook: title lines, the header line with the facts' names bold, then each grid row with
    // its member as text and the facts as numbers in their formats (the formula bold, as shown).
    const teste::LeitorXlsx x(xlsx);
    EXPECT_EQ(x.celula("A1")->texto, "Vendas");
    EXPECT_TRUE(x.celula("A1")->negrito);
    EXPECT_EQ(x.celula("A2")->texto, "Março");
    EXPECT_EQ(x.linha(4), (std::vector<std::string>{"Filial", "Valor", "Media Qtde", "Valor em dobro"}));
    EXPECT_TRUE(x.celula("B5")->negrito);
    EXPECT_EQ(x.celula("A6")->tipo, teste::CelulaXlsx::Tipo::Texto);
    ASSERT_TRUE(x.celula("B6")->ehNumero());
    EXPECT_EQ(x.celula("B6")->numero, 210);
    EXPECT_EQ(x.celula("B6")->formato, "#,##0.00");
    EXPECT_FALSE(x.celula("B6")->negrito);
    EXPECT_TRUE(x.celula("D6")->negrito);
    EXPECT_EQ(x.linha(6), (std::vector<std::string>{"2", "90", "2", "180"}));
    EXPECT_EQ(x.numLinhas(), 7);
    ASSERT_TRUE(x.largura(3));
    EXPECT_GT(*x.largura(3), *x.largura(0)); // "Valor em dobro" needs more room than the branch

    // The PDF: the title and the cells as the grid shows them.
    const teste::LeitorPdf p(pdf);
    ASSERT_EQ(p.numPaginas(), 1);
    const auto linhasPdf = p.linhas(0);
    EXPECT_EQ(linhasPdf.front(), "Vendas");
    EXPECT_NE(std::find(linhasPdf.begin(), linhasPdf.end(), "1 210,00 2,00 420"), linhasPdf.end());
    EXPECT_NE(std::find(linhasPdf.begin(), linhasPdf.end(), "2 90,00 2,00 180"), linhasPdf.end());

    // Too large for a sheet: the two-line message and no file.
    const fs::path grande = pasta.caminho() / "grande.xlsx";
    gLimitesPlanilha.linhas = 3;
    ui.respostasArquivo = {grande.string()};
    clica(j, "tbExcel");
    gLimitesPlanilha = {};
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "Arquivo muito extenso para exportação\r\n  Exportação não efetuada.");
    EXPECT_FALSE(fs::exists(grande));

    // An unwritable folder: a message, nothing left behind.
    for (const char* chave : {"tbHTML", "tbCSV", "tbExcel", "tbPDF"}) {
        ui.caixas.clear();
        ui.respostasArquivo = {(pasta.caminho() / "nao_existe" / "x.out").string()};
        clica(j, chave);
        ASSERT_EQ(ui.caixas.size(), 1u) << chave;
        EXPECT_EQ(ui.caixas[0].icone, Icone::Critico);
    }
    EXPECT_FALSE(fs::exists(pasta.caminho() / "nao_existe"));
}

namespace {
std::vector<std::string> gAvisosQt;
void guardaAvisoQt(QtMsgType, const QMessageLogContext&, const QString& texto)
{
    gAvisosQt.push_back(texto.toStdString());
}
} // namespace

// After a swap the branches are on the columns and nothing on the rows: the corner above the row
// headers is one cell, which is no merge, neither in the grid (Qt would refuse the span with a warning)
// nor in the workbook (whose writer refuses a merge of one cell). The workbook holds the grid's cells.
TEST_F(BarraGrade, TheWorkbookAfterASwapHoldsTheGridsCells)
{
    CUBOAPRESENTACAO j;
    abre(j);
    gAvisosQt.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(guardaAvisoQt);
    clica(j, "tbSwap");
    qInstallMessageHandler(anterior);
    EXPECT_EQ(gAvisosQt, std::vector<std::string>{});
    const Cubo& c = j.ContourCubeX1->cubo();
    ASSERT_TRUE(c.trocado());
    const ModeloCubo& modelo = *j.ContourCubeX1->modelo();
    ASSERT_EQ(modelo.linhasCabecalho(), 2);
    ASSERT_EQ(modelo.colunasCabecalho(), 1);
    const QTableView* grade = j.ContourCubeX1->tabela();
    EXPECT_EQ(grade->rowSpan(0, 0) * grade->columnSpan(0, 0), 1);
    ASSERT_FALSE(MesclasCubo(c, modelo).empty()); // each branch over its facts
    for (const Mescla& m : MesclasCubo(c, modelo)) {
        EXPECT_GT(m.linhas * m.colunas, 1) << m.linha << "," << m.coluna;
        EXPECT_EQ(grade->rowSpan(m.linha, m.coluna), m.linhas);
        EXPECT_EQ(grade->columnSpan(m.linha, m.coluna), m.colunas);
    }

    const fs::path xlsx = pasta.caminho() / "trocado.xlsx";
    ui.respostasArquivo = {xlsx.string()};
    clica(j, "tbExcel");
    EXPECT_TRUE(ui.caixas.empty());
    ASSERT_TRUE(fs::exists(xlsx));
    const teste::LeitorXlsx x(xlsx);
    EXPECT_EQ(x.celula("A1")->texto, "Vendas");
    EXPECT_EQ(x.celula("A2")->texto, "Março");
    // The grid starts below the title and the header's lines.
    int base = c.titulo.texto.empty() ? 0 : 1;
    if (!c.cabecalho.texto.empty()) {
        ++base;
        for (size_t p = 0; (p = c.cabecalho.texto.find("\r\n", p)) != std::string::npos; p += 2)
            ++base;
    }
    const std::vector<Mescla> mesclas = MesclasCubo(c, modelo);
    auto coberta = [&](int l, int k) { // inside a merge and not its first cell: the merge shows it
        for (const Mescla& m : mesclas)
            if (l >= m.linha && l < m.linha + m.linhas && k >= m.coluna && k < m.coluna + m.colunas &&
                (l != m.linha || k != m.coluna))
                return true;
        return false;
    };
    EXPECT_EQ(x.mesclas().size(), mesclas.size());
    int celulas = 0;
    for (int l = 0; l < modelo.rowCount(); ++l)
        for (int k = 0; k < modelo.columnCount(); ++k) {
            SCOPED_TRACE(std::to_string(l) + "," + std::to_string(k));
            if (coberta(l, k)) continue;
            const std::string texto = modelo.data(modelo.index(l, k), Qt::DisplayRole).toString().toStdString();
            const auto celula = x.celula(base + l, k);
            if (texto.empty()) {
                EXPECT_FALSE(celula && !celula->texto.empty());
                continue;
            }
            ASSERT_TRUE(celula);
            ++celulas;
            if (l < modelo.linhasCabecalho() || k < modelo.colunasCabecalho())
                EXPECT_EQ(celula->texto, texto);
            else
                EXPECT_EQ(celula->numero, c.grade().valor(modelo.linhaDados(l), modelo.colunaDados(k)));
        }
    EXPECT_GT(celulas, 6); // the branches, the facts and their values
}

// A write that fails (a full disk) is said as such; nothing reaches the name and an earlier file of
// that name stays as it was (the PDF writer reports no failed write: the export's file does).
TEST_F(BarraGrade, AFullDiskLeavesTheEarlierFileIntact)
{
    CUBOAPRESENTACAO j;
    abre(j);
    struct Restaura {
        ~Restaura() { ArquivoGravado::simulaDiscoCheioApos(-1); }
    } restaura;
    for (const char* chave : {"tbPDF", "tbCSV", "tbHTML"}) {
        SCOPED_TRACE(chave);
        const fs::path alvo = pasta.caminho() / chave;
        std::ofstream(alvo, std::ios::binary) << "anterior";
        ui.caixas.clear();
        ui.respostasArquivo = {alvo.string()};
        ArquivoGravado::simulaDiscoCheioApos(20);
        clica(j, chave);
        ArquivoGravado::simulaDiscoCheioApos(-1);
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_NE(ui.caixas[0].texto.find("Disco cheio"), std::string::npos) << ui.caixas[0].texto;
        EXPECT_EQ(le(alvo), "anterior");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()), 3);
}

// The cube's CSV never hands a spreadsheet program a formula: a title or header line (or a member)
// that begins like one gets an apostrophe; the values, negative ones included, are as shown.
TEST_F(BarraGrade, CsvWritesNoFormula)
{
    CUBOAPRESENTACAO j;
    abre(j);
    Cubo& c = j.ContourCubeX1->cubo();
    c.titulo.texto = "=cmd|' /C calc'!A0";
    c.cabecalho.texto = "+1\r\n-2\r\n@SOMA(A1)\r\na=b";
    const fs::path csv = pasta.caminho() / "f.csv";
    ui.respostasArquivo = {csv.string()};
    clica(j, "tbCSV");
    const std::string s = le(csv);
    EXPECT_EQ(s.substr(0, s.find("Filial")), "'=cmd|' /C calc'!A0\r\n'+1\r\n'-2\r\n'@SOMA(A1)\r\na=b\r\n");
}

// A calculated fact that overflows ("Valor*10^300*10^300" passes the syntax check) is an empty cell in
// the grid and in every export: no "inf" text, and no number cell a spreadsheet would call damaged.
TEST_F(BarraGrade, AnOverflowingFactIsEmptyInTheGridAndTheExports)
{
    CUBOAPRESENTACAO j;
    gCamposCubo = teste::DescritoresVendas();
    gCamposCubo[4].Formula = "Valor*10^300*10^300";
    db::Recordset rs = teste::VendasCubo();
    j.CarregaApresentacao("REL_VENDAS", &rs, "Vendas", "Março");
    const Cubo& c = j.ContourCubeX1->cubo();
    const ModeloCubo& modelo = *j.ContourCubeX1->modelo();
    ASSERT_EQ(c.grade().numLinhas(), 2);
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(c.textoCelula(l, 2), "") << l;
        const QModelIndex i = modelo.index(modelo.linhasCabecalho() + l, modelo.colunasCabecalho() + 2);
        EXPECT_EQ(modelo.data(i, Qt::DisplayRole).toString(), "") << l;
        EXPECT_EQ(modelo.data(modelo.index(i.row(), i.column() - 2), Qt::DisplayRole).toString(),
                  l == 0 ? "210,00" : "90,00");
    }

    const fs::path csv = pasta.caminho() / "inf.csv", xlsx = pasta.caminho() / "inf.xlsx";
    ui.respostasArquivo = {csv.string(), xlsx.string()};
    clica(j, "tbCSV");
    clica(j, "tbExcel");
    EXPECT_TRUE(ui.caixas.empty());
    const std::string s = le(csv);
    EXPECT_NE(s.find("\r\n1,\"210,00\",\"2,00\",\r\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("inf"), std::string::npos) << s;
    const teste::LeitorXlsx x(xlsx);
    EXPECT_EQ(x.linha(4), (std::vector<std::string>{"Filial", "Valor", "Media Qtde", "Valor em dobro"}));
    for (int l = 5; l <= 6; ++l) {
        SCOPED_TRACE(l);
        ASSERT_TRUE(x.celula(l, 1) && x.celula(l, 1)->ehNumero());
        EXPECT_FALSE(x.celula(l, 3).has_value());
    }
}

TEST_F(BarraGrade, PrintUsesTheDescriptionAsTitleAndRestoresTheScreens)
{
    CUBOAPRESENTACAO j;
    abre(j);
    Cubo& c = j.ContourCubeX1->cubo();
    std::string tituloImpresso;
    const fs::path saida = pasta.caminho() / "impresso.pdf";
    j.dialogoImpressao = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(saida.string()));
        tituloImpresso = c.titulo.texto;
        return true;
    };
    j.TxtDsRelatorio->setText(" Relatório de março ");
    clica(j, "tbPrint");
    EXPECT_EQ(tituloImpresso, " Relatório de março ");
    EXPECT_EQ(c.titulo.texto, "Vendas");
    EXPECT_EQ(le(saida).substr(0, 5), "%PDF-");
    j.TxtDsRelatorio->setText("   ");
    clica(j, "tbPrint");
    EXPECT_EQ(tituloImpresso, "Vendas");
    j.dialogoImpressao = [&](QPrinter&) { return false; }; // cancelled
    clica(j, "tbPrint");
    EXPECT_TRUE(ui.caixas.empty());
}
