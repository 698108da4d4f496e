#include "utilities/export/exportacao_registros.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support/leitor_xlsx.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"

namespace ambrel {
namespace {

namespace fs = std::filesystem;
using db::Valor;

db::Recordset registros(bool comLinhas = true)
{
    std::vector<db::DefinicaoCampo> campos{{"NOME"}, {"VALOR"}, {"DATA"}};
    std::vector<std::vector<Valor>> linhas;
    if (comLinhas)
        linhas = {{Valor(), Valor(Decimal::deUnidades(12345, 1)), Valor(*DataHora::deIso("2024-03-05"))},
                  {Valor("  Ana \"A\" <b>  "), Valor(), Valor(*DataHora::deIso("2024-12-31"))},
                  {Valor("Zé & Cia"), Valor(Decimal::deUnidades(-25, 2)), Valor()}};
    return db::Recordset(std::move(campos), std::move(linhas));
}

std::string golden(const std::string& nome)
{
    return teste::leBytes(fs::path(AMBREL_TEST_DIR) / "fixtures/export" / nome);
}

OpcoesHtml opcoesPagina()
{
    OpcoesHtml o;
    o.titulo = "Vendas <mar> & abr";
    o.fonteTitulo = "Arial";
    o.espacamentoInterno = 2;
    o.espacamentoCelulas = 0;
    o.corBorda = "222222";
    o.corFundoTabela = "FFFFFE";
    o.corTextoTabela = "333333";
    return o;
}

struct Eventos {
    std::vector<std::string> vistos;
    std::string ultimaDescricao;
    bool limpaErros = false;
    void liga(DatabaseExport& e)
    {
        e.aoIniciar = [this](int f) { vistos.push_back("inicio " + std::to_string(f)); };
        e.aoErro = [this](int f, ErroExportacao& erro) {
            vistos.push_back("erro " + std::to_string(f) + " " + std::to_string(erro.numero));
            ultimaDescricao = erro.descricao;
            if (limpaErros) erro.numero = 0;
        };
        e.aoConcluir = [this](int f, bool ok) {
            vistos.push_back("fim " + std::to_string(f) + (ok ? " ok" : " falha"));
        };
    }
};

struct BarraGravada : BarraProgresso {
    double minimo = -1, maximo = -1, atual = -1;
    std::vector<double> valores;
    void defineMinimo(double v) override { minimo = v; }
    void defineMaximo(double v) override { maximo = v; }
    void defineValor(double v) override
    {
        atual = v;
        valores.push_back(v);
    }
    double valor() const override { return atual; }
};

TEST(DatabaseExport, CsvAndHtmlMatchTheirGoldenFiles)
{
    teste::PastaTemporaria pasta;
    db::Recordset rs = registros();
    rs.moveLast();
    BarraGravada barra;
    Eventos ev;
    DatabaseExport e;
    ev.liga(e);
    e.defineRecordset(&rs);
    e.defineBarraProgresso(&barra);

    e.defineFilePath((pasta / "r.csv").string());
    e.ExportToCSV(true);
    EXPECT_EQ(teste::leBytes(pasta / "r.csv"), golden("registros.csv"));
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(barra.minimo, 0);
    EXPECT_EQ(barra.maximo, 3);
    EXPECT_EQ(barra.valores, (std::vector<double>{0, 1, 2, 3}));

    e.ExportToCSV(false);
    const std::string csv = golden("registros.csv");
    EXPECT_EQ(teste::leBytes(pasta / "r.csv"), csv.substr(csv.find("\r\n") + 2));

    e.defineFilePath((pasta / "r.html").string());
    e.ExportToHTML(opcoesPagina());
    EXPECT_EQ(teste::leBytes(pasta / "r.html"), golden("registros.html"));
    EXPECT_EQ(ev.vistos, (std::vector<std::string>{"inicio 0", "fim 0 ok", "inicio 0", "fim 0 ok", "inicio 1",
                                                   "fim 1 ok"}));
}

TEST(DatabaseExport, ARecordSetWithoutRowsGivesOnlyTheHeaders)
{
    teste::PastaTemporaria pasta;
    db::Recordset rs = registros(false);
    DatabaseExport e;
    e.defineRecordset(&rs);
    e.defineFilePath((pasta / "v.csv").string());
    e.ExportToCSV(true);
    EXPECT_EQ(teste::leBytes(pasta / "v.csv"), "NOME,VALOR,DATA\r\n");
    e.ExportToCSV(false);
    EXPECT_EQ(teste::leBytes(pasta / "v.csv"), "");

    e.defineFilePath((pasta / "v.html").string());
    e.ExportToHTML(opcoesPagina());
    std::string esperado = golden("registros.html");
    const std::string marca = "<!-- Database Records are are listed below -->\r\n\r\n";
    const size_t ini = esperado.find(marca) + marca.size();
    esperado.erase(ini, esperado.find("</TABLE>") - ini);
    EXPECT_EQ(teste::leBytes(pasta / "v.html"), esperado);
}

TEST(DatabaseExport, ErrorsAreSkippedWhenClearedAndStopTheExportOtherwise)
{
    teste::PastaTemporaria pasta;
    db::Recordset rs = registros();
    for (bool limpa : {true, false}) {
        SCOPED_TRACE(limpa);
        Eventos ev;
        ev.limpaErros = limpa;
        DatabaseExport e;
        ev.liga(e);
        e.defineRecordset(&rs);
        e.defineFilePath((pasta / "nao_existe" / "r.csv").string());
        e.ExportToCSV(true);
        ASSERT_GE(ev.vistos.size(), 2u);
        EXPECT_EQ(ev.vistos[0], "inicio 0");
        EXPECT_EQ(ev.vistos[1], "erro 0 75");
        if (limpa) {
            // Every write of the unopened file fails and is skipped; the export runs to its end.
            EXPECT_GT(ev.vistos.size(), 4u);
            EXPECT_EQ(ev.vistos.back(), "fim 0 falha");
            EXPECT_TRUE(rs.eof());
        } else {
            EXPECT_EQ(ev.vistos.size(), 2u);
        }
    }

    // No record set: the first step that needs it fails.
    Eventos ev;
    DatabaseExport e;
    ev.liga(e);
    e.defineFilePath((pasta / "s.html").string());
    e.ExportToHTML(opcoesPagina());
    EXPECT_EQ(ev.vistos, (std::vector<std::string>{"inicio 1", "erro 1 91"}));
    // A stopped export closes its file: the next one can open it.
    e.defineRecordset(&rs);
    e.ExportToHTML(opcoesPagina());
    EXPECT_EQ(ev.vistos.back(), "fim 1 ok");
}

TEST(DatabaseExport, ShowSaveOffersTheFiltersOfEachForm)
{
    teste::UIRoteirizada ui;
    DatabaseExport e;
    e.defineFilePath("antigo.csv");
    const struct {
        int modo;
        const char* filtro;
        const char* resposta;
    } casos[] = {
        {kExportaCsv, "Arquivo CSV (*.csv)|*.csv|Text Files (*.txt)|*.txt|Todos os arquivos (*.*)|*.*",
         "/tmp/a.csv"},
        {kExportaHtml, "Arquivo HTML (*.htm,*.html)|*.htm;*.html|Todos os arquivos (*.*)|*.*", "/tmp/a.html"},
        {kExportaExcel, "Microsoft Excel (*.xlsx)|*.xlsx|Todos os arquivos (*.*)|*.*", "/tmp/a.xlsx"},
        {3, "Todos os arquivos (*.*)|*.*", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        ui.respostasArquivo = {c.resposta};
        ui.dialogosArquivo.clear();
        EXPECT_EQ(e.ShowSave(c.modo, "Exportar"), *c.resposta != '\0');
        EXPECT_EQ(e.filePath(), c.resposta);
        ASSERT_EQ(ui.dialogosArquivo.size(), 1u);
        EXPECT_EQ(ui.dialogosArquivo[0].filtro, c.filtro);
        EXPECT_EQ(ui.dialogosArquivo[0].titulo, "Exportar");
        EXPECT_EQ(ui.dialogosArquivo[0].nomeArquivo, "");
    }
}

} // namespace
} // namespace ambrel

namespace ambrel {
namespace {

TEST(DatabaseExport, ExcelWorkbooksAreWrittenShownOrRefused)
{
    teste::PastaTemporaria pasta;
    teste::UIRoteirizada ui;
    db::Recordset rs = registros();
    Eventos ev;
    DatabaseExport e;
    ev.liga(e);
    e.defineRecordset(&rs);

    OpcoesExcel o;
    o.recomendaSomenteLeitura = true;
    o.fonteCabecalho = "Arial";
    o.tamanhoFonteCabecalho = 14;
    e.defineFilePath((pasta / "r.xlsx").string());
    e.ExportToExcel(o);
    e.defineFilePath((pasta / "b.xlsx").string());
    e.ExportarParaExcel({});
    EXPECT_EQ(ev.vistos, (std::vector<std::string>{"inicio 2", "fim 2 ok", "inicio 2", "fim 2 ok"}));
    EXPECT_TRUE(ui.arquivosAbertos.empty());

    // The names in row 1 in the header font, bold; typed cells below, a null left empty.
    const teste::LeitorXlsx r(pasta / "r.xlsx");
    EXPECT_TRUE(r.somenteLeituraRecomendada());
    EXPECT_EQ(r.linha(0), (std::vector<std::string>{"NOME", "VALOR", "DATA"}));
    for (int c = 0; c < 3; ++c) {
        const auto h = r.celula(0, c);
        EXPECT_TRUE(h->negrito);
        EXPECT_EQ(h->fonte, "Arial");
        EXPECT_EQ(h->tamanho, 14);
    }
    EXPECT_FALSE(r.celula("A2"));
    ASSERT_TRUE(r.celula("B2") && r.celula("B2")->ehNumero());
    EXPECT_DOUBLE_EQ(r.celula("B2")->numero, 1234.5);
    EXPECT_FALSE(r.celula("B2")->negrito);
    ASSERT_TRUE(r.celula("C2") && r.celula("C2")->ehData());
    EXPECT_EQ(r.celula("C2")->numero, 45356); // 05/03/2024 as a serial day
    EXPECT_EQ(r.celula("C2")->formato, "dd/mm/yyyy");
    EXPECT_EQ(r.celula("A3")->tipo, teste::CelulaXlsx::Tipo::Texto);
    EXPECT_EQ(r.celula("A3")->texto, "  Ana \"A\" <b>  ");
    EXPECT_DOUBLE_EQ(r.celula("B4")->numero, -0.25);
    EXPECT_EQ(r.numLinhas(), 4);
    ASSERT_TRUE(r.largura(0));
    EXPECT_GE(*r.largura(0), 15.0); // wide enough for the longest name

    // The stock-count workbook: its own 27 titles in Tahoma 12 bold, the rows from A2 in order.
    const teste::LeitorXlsx b(pasta / "b.xlsx");
    EXPECT_FALSE(b.somenteLeituraRecomendada());
    const std::vector<std::string> titulos{"CdEmp",
                                           "CodFilial",
                                           "CodBalanco",
                                           "CodProduto",
                                           "QtEstAntesBalanco",
                                           "ValorVendaAntesBalanco",
                                           "Descricao",
                                           "Fabricante",
                                           "Linha",
                                           "Equivalencia",
                                           "Apresentacao",
                                           "Curva",
                                           "QtEstAposBalanco",
                                           "ValorVendaAposBalanco",
                                           "ValorCustoMDAposBalanco",
                                           "ValorCustoMDAntesBalanco",
                                           "QtdeDivergencia",
                                           "ValorDivergenciaVenda",
                                           "ValorDivergenciaCustoMD",
                                           "TipoDivergencia",
                                           "Endereco",
                                           "Diferenca",
                                           "QtdeSku",
                                           "Categoria",
                                           "Departamento",
                                           "AreaAtendimento",
                                           "CodBarras"};
    EXPECT_EQ(b.linha(0), titulos);
    EXPECT_EQ(b.celula("AA1")->fonte, "Tahoma");
    EXPECT_EQ(b.celula("AA1")->tamanho, 12);
    EXPECT_TRUE(b.celula("AA1")->negrito);
    EXPECT_EQ(b.linha(1), (std::vector<std::string>{"", "1234.5", "45356"}));
    EXPECT_EQ(b.linha(2), (std::vector<std::string>{"  Ana \"A\" <b>  ", "", "45657"}));
    EXPECT_EQ(b.linha(3), (std::vector<std::string>{"Zé & Cia", "-0.25"}));

    // A password cannot be honoured: the failure is reported and no workbook is written, even when
    // the listener skips it.
    for (bool limpa : {false, true}) {
        ev.vistos.clear();
        ev.limpaErros = limpa;
        OpcoesExcel s;
        (limpa ? s.senhaGravacao : s.senha) = "x";
        e.defineFilePath((pasta / "s.xlsx").string());
        e.ExportToExcel(s);
        EXPECT_FALSE(fs::exists(pasta / "s.xlsx"));
        EXPECT_EQ(ev.vistos[1], "erro 2 75");
        EXPECT_EQ(ev.ultimaDescricao, "proteção por senha não disponível");
        EXPECT_EQ(ev.vistos.size(), limpa ? 3u : 2u);
    }

    // Shown and not saved: a temporary workbook handed to the desktop's program; neither: nothing.
    ev.limpaErros = false;
    OpcoesExcel v;
    v.salvaArquivo = false;
    v.instanciaVisivel = true;
    e.defineFilePath((pasta / "n.xlsx").string());
    e.ExportToExcel(v);
    ASSERT_EQ(ui.arquivosAbertos.size(), 1u);
    EXPECT_TRUE(fs::exists(ui.arquivosAbertos[0]));
    fs::remove_all(fs::path(ui.arquivosAbertos[0]).parent_path());
    v.instanciaVisivel = false;
    e.ExportToExcel(v);
    EXPECT_EQ(ui.arquivosAbertos.size(), 1u);
    EXPECT_FALSE(fs::exists(pasta / "n.xlsx"));
}

} // namespace
} // namespace ambrel
