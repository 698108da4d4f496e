/*
 * Runs the record-set exporter to CSV, HTML and Excel in a temporary folder and compares what it
 * leaves there with golden files, literal bytes or cells read back from the workbook. A small
 * record set with nulls, quotes, markup and dates feeds most of the tests, and a listener turns
 * the start, error and end events into short strings, so a whole run is checked as one list. The
 * exporter works from a record set and a path given before the export call, and both stay in force
 * for the calls after it. The disk-full simulation is shared by the whole process and has to be
 * switched off again after use.
 */
#include "utilities/export/exportacao_registros.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "platform/arquivo_gravado.h"
#include "support/leitor_xlsx.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"

namespace ambrel {
namespace {

namespace fs = std::filesystem;
using db::Valor;

// Each column is null in exactly one of the three rows: NOME in the first, VALOR in the second,
// DATA in the last. A null is thus met at the start, in the middle and at the end of a line.
// Without rows the three fields are still there, which is what the header-only test needs.
db::Recordset registros(bool comLinhas = true)
{
    std::vector<db::DefinicaoCampo> campos{{"NOME"}, {"VALOR"}, {"DATA"}};
    std::vector<std::vector<Valor>> linhas;
    // Decimals are built from their digits and the count of decimal places: 12345 with 1 is
    // 1234.5, and -25 with 2 is -0.25.
    if (comLinhas)
        linhas = {{Valor(), Valor(Decimal::deUnidades(12345, 1)), Valor(*DataHora::deIso("2024-03-05"))},
                  {Valor("  Ana \"A\" <b>  "), Valor(), Valor(*DataHora::deIso("2024-12-31"))},
                  {Valor("Zé & Cia"), Valor(Decimal::deUnidades(-25, 2)), Valor()}};
    return db::Recordset(std::move(campos), std::move(linhas));
}

// Golden files are read as raw bytes, so line endings and encoding take part in the comparison.
std::string golden(const std::string& nome)
{
    return teste::leBytes(fs::path(AMBREL_TEST_DIR) / "fixtures/export" / nome);
}

// The title carries <, > and &, which mean something in HTML, so the golden page also fixes how
// they are written out.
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

// Logs one string per event: "inicio 2", then "erro 2 75" for an error, then "fim 2 ok" or "fim 2
// falha"; the first number is the format. The handlers capture this object's address, so it has to
// stay in place for as long as the exporter may raise events.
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
            // The error arrives by reference, and a number put back to 0 tells the exporter to go
            // on. The number is logged before it is cleared, so skipped errors show in the list
            // too.
            if (limpaErros) erro.numero = 0;
        };
        e.aoConcluir = [this](int f, bool ok) {
            vistos.push_back("fim " + std::to_string(f) + (ok ? " ok" : " falha"));
        };
    }
};

struct BarraGravada : BarraProgresso {
    // Starting at -1 tells a bound that was not set from one set to 0, which is the expected
    // minimum.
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
    // The cursor is left on the last row on purpose: the golden file holds all three rows, so the
    // export has to go back to the first one by itself.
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
    // One step at the start and one per row: three rows give 0, 1, 2, 3. This is checked before
    // the next export because the list keeps growing with every run.
    EXPECT_EQ(barra.valores, (std::vector<double>{0, 1, 2, 3}));

    e.ExportToCSV(false);
    const std::string csv = golden("registros.csv");
    // The same path is written again, so this also shows that the file is replaced and not
    // appended to. The expected bytes begin after the first line: find gives the position of the
    // CR, and 2 more skips the CR and the LF.
    EXPECT_EQ(teste::leBytes(pasta / "r.csv"), csv.substr(csv.find("\r\n") + 2));

    e.defineFilePath((pasta / "r.html").string());
    e.ExportToHTML(opcoesPagina());
    EXPECT_EQ(teste::leBytes(pasta / "r.html"), golden("registros.html"));
    // Two CSV runs under format 0, then the page under format 1, all logged by the one listener.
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
    // The page for an empty record set is the golden page with everything between this marker and
    // </TABLE> cut out. The marker has to match the golden file byte for byte, so a change to that
    // text in the page must be made here as well.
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
        // The folder "nao_existe" is not created, so opening the file fails, and that is the first
        // error reported.
        e.defineFilePath((pasta / "nao_existe" / "r.csv").string());
        e.ExportToCSV(true);
        ASSERT_GE(ev.vistos.size(), 2u);
        EXPECT_EQ(ev.vistos[0], "inicio 0");
        EXPECT_EQ(ev.vistos[1], "erro 0 75");
        if (limpa) {
            // Every write of the unopened file fails and is skipped; the export runs to its end.
            EXPECT_GT(ev.vistos.size(), 4u);
            // Clearing an error lets the run continue but does not make it a success: the end
            // event still says "falha".
            EXPECT_EQ(ev.vistos.back(), "fim 0 falha");
            EXPECT_TRUE(rs.eof());
        } else {
            // When the error is left standing there is no end event at all, only the start and the
            // one error.
            EXPECT_EQ(ev.vistos.size(), 2u);
        }
    }

    // No record set: the first step that needs it fails.
    Eventos ev;
    DatabaseExport e;
    ev.liga(e);
    e.defineFilePath((pasta / "s.html").string());
    e.ExportToHTML(opcoesPagina());
    // The listener leaves the error as it is, so the run stops there and no end event follows.
    EXPECT_EQ(ev.vistos, (std::vector<std::string>{"inicio 1", "erro 1 91"}));
    // A stopped export closes its file: the next one can open it.
    e.defineRecordset(&rs);
    e.ExportToHTML(opcoesPagina());
    EXPECT_EQ(ev.vistos.back(), "fim 1 ok");
}

// Each case scripts the answer of the save dialog. A path makes ShowSave return true and becomes
// the file path. The empty answer stands for a cancelled dialog: it returns false and leaves the
// path empty, although the case before had set "/tmp/a.xlsx". Mode 3 is none of the three formats
// and gets only the filter for all files.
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
        // Emptied for each case, so that entry 0 is the dialog of this case.
        ui.dialogosArquivo.clear();
        EXPECT_EQ(e.ShowSave(c.modo, "Exportar"), *c.resposta != '\0');
        EXPECT_EQ(e.filePath(), c.resposta);
        ASSERT_EQ(ui.dialogosArquivo.size(), 1u);
        EXPECT_EQ(ui.dialogosArquivo[0].filtro, c.filtro);
        EXPECT_EQ(ui.dialogosArquivo[0].titulo, "Exportar");
        // The dialog opens with no name filled in, even though the exporter still holds the path
        // of the case before.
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
    // This export takes its header from a fixed list of titles and not from the field names, while
    // the rows come from the same record set.
    e.ExportarParaExcel({});
    EXPECT_EQ(ev.vistos, (std::vector<std::string>{"inicio 2", "fim 2 ok", "inicio 2", "fim 2 ok"}));
    // Both workbooks were saved and neither was asked to be shown, so nothing is handed to the
    // desktop.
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
    // The null NOME of the first row leaves no cell behind, not a cell with an empty text.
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
    // AA is the 27th column, after the 26 from A to Z, so this looks at the last title.
    EXPECT_EQ(b.celula("AA1")->fonte, "Tahoma");
    EXPECT_EQ(b.celula("AA1")->tamanho, 12);
    EXPECT_TRUE(b.celula("AA1")->negrito);
    EXPECT_EQ(b.linha(1), (std::vector<std::string>{"", "1234.5", "45356"}));
    EXPECT_EQ(b.linha(2), (std::vector<std::string>{"  Ana \"A\" <b>  ", "", "45657"}));
    // The null DATA is the last field of this row, so the line read back ends after two values. In
    // the first row the null comes before filled cells and is read as an empty string.
    EXPECT_EQ(b.linha(3), (std::vector<std::string>{"Zé & Cia", "-0.25"}));

    // A password cannot be honoured: the failure is reported and no workbook is written, even when
    // the listener skips it.
    for (bool limpa : {false, true}) {
        ev.vistos.clear();
        // The flag picks two things at once: whether the listener skips the error, and which of
        // the two passwords is set, so each password is tried once.
        ev.limpaErros = limpa;
        OpcoesExcel s;
        (limpa ? s.senhaGravacao : s.senha) = "x";
        e.defineFilePath((pasta / "s.xlsx").string());
        e.ExportToExcel(s);
        EXPECT_FALSE(fs::exists(pasta / "s.xlsx"));
        EXPECT_EQ(ev.vistos[1], "erro 2 75");
        EXPECT_EQ(ev.ultimaDescricao, "proteção por senha não disponível");
        // Stopped, the list is start and error; skipped, an end event follows as the third entry.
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
    // The temporary workbook outlives the export because another program is meant to read it, so
    // the test removes it. The whole parent folder goes, which relies on the workbook having a
    // folder to itself.
    fs::remove_all(fs::path(ui.arquivosAbertos[0]).parent_path());
    v.instanciaVisivel = false;
    e.ExportToExcel(v);
    EXPECT_EQ(ui.arquivosAbertos.size(), 1u);
    EXPECT_FALSE(fs::exists(pasta / "n.xlsx"));
}

// Decimals keep every digit in Brazilian form (never through a double); a text that a spreadsheet
// program would read as a formula gets an apostrophe in CSV, a negative number does not.
TEST(DatabaseExport, CsvAndHtmlKeepEveryDigitAndNeverWriteAFormula)
{
    // The first value has 17 significant digits, more than a double can be relied on to keep, so a
    // detour through one could show in the last places. The expected texts use a decimal comma and
    // no thousands separator.
    const struct {
        const char* valor;
        const char* texto;
    } decimais[] = {{"999999999999999.99", "999999999999999,99"},
                    {"-123456789012345.67", "-123456789012345,67"},
                    {"1234567.1234567891", "1234567,1234567891"},
                    {"-0.5", "-0,5"},
                    {"12", "12"}};
    std::vector<std::vector<Valor>> linhas;
    std::string csvEsperado = "NOME,VALOR\r\n";
    // What counts is the first character: =, +, -, @ or a tab brings the apostrophe, while "a=b"
    // and "1-" stay as they are. The type counts too, since the text "-2" is marked but the
    // decimal -0.5 in the next column is not.
    const char* textos[] = {"=cmd|' /C calc'!A0", "+1", "-2", "@SUM(A1)", "\tX", "a=b", "1-"};
    const char* seguros[] = {"'=cmd|' /C calc'!A0", "'+1", "'-2", "'@SUM(A1)", "'\tX", "a=b", "1-"};
    for (size_t i = 0; i < std::size(decimais); ++i) {
        EXPECT_EQ(TextoValorExportacao(Valor(*Decimal::deTexto(decimais[i].valor))), decimais[i].texto);
        linhas.push_back({Valor(textos[i]), Valor(*Decimal::deTexto(decimais[i].valor))});
        csvEsperado += std::string("\"") + seguros[i] + "\",\"" + decimais[i].texto + "\"\r\n";
    }
    // There are seven texts and five decimals, so the last two rows have a null VALOR, which is
    // written as nothing after the comma, without quotes.
    for (size_t i = std::size(decimais); i < std::size(textos); ++i) {
        linhas.push_back({Valor(textos[i]), Valor()});
        csvEsperado += std::string("\"") + seguros[i] + "\",\r\n";
    }
    db::Recordset rs({{"NOME"}, {"VALOR"}}, std::move(linhas));
    teste::PastaTemporaria pasta;
    DatabaseExport e;
    e.defineRecordset(&rs);
    e.defineFilePath((pasta / "d.csv").string());
    e.ExportToCSV(true);
    EXPECT_EQ(teste::leBytes(pasta / "d.csv"), csvEsperado);
    e.defineFilePath((pasta / "d.html").string());
    e.ExportToHTML({});
    const std::string html = teste::leBytes(pasta / "d.html");
    for (const auto& d : decimais)
        EXPECT_NE(html.find(std::string("<TD>") + d.texto + "</TD>"), std::string::npos) << d.texto;
}

// A write that fails (a full disk) stops the export with a message that says so; nothing is left
// under the name or beside it, and an earlier file of that name is as it was.
TEST(DatabaseExport, AFullDiskLeavesTheEarlierFileIntact)
{
    teste::PastaTemporaria pasta;
    db::Recordset rs = registros();
    // Lifts the simulated limit even when an ASSERT leaves the test early; otherwise the writes of
    // later tests would fail too.
    struct Restaura {
        ~Restaura() { ArquivoGravado::simulaDiscoCheioApos(-1); }
    } restaura;
    for (int formato : {kExportaCsv, kExportaHtml, kExportaExcel}) {
        SCOPED_TRACE(formato);
        const fs::path alvo = pasta / ("r" + std::to_string(formato));
        teste::gravaBytes(alvo, "anterior");
        Eventos ev;
        DatabaseExport e;
        ev.liga(e);
        e.defineRecordset(&rs);
        e.defineFilePath(alvo.string());
        if (formato == kExportaExcel) {
            // A cell the sheet refuses: a text one character past its limit.
            db::Recordset longo({{"TEXTO"}}, {{Valor(std::string(32768, 'x'))}});
            // The exporter is given only a pointer, so the record set has to live through the
            // export call below.
            e.defineRecordset(&longo);
            e.ExportToExcel({});
        } else {
            ArquivoGravado::simulaDiscoCheioApos(40);
            formato == kExportaCsv ? e.ExportToCSV(true) : e.ExportToHTML({});
            ArquivoGravado::simulaDiscoCheioApos(-1);
            EXPECT_NE(ev.ultimaDescricao.find("Disco cheio"), std::string::npos) << ev.ultimaDescricao;
        }
        ASSERT_EQ(ev.vistos.size(), 2u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the format is fixed, the error number is left open.
        EXPECT_EQ(ev.vistos[1].rfind("erro " + std::to_string(formato), 0), 0u);
        EXPECT_EQ(teste::leBytes(alvo), "anterior");
        // The targets of earlier rounds stay in the folder: r0 after the first, r0 and r1 after
        // the second, three files after the last. One more would be a leftover of the failed
        // export.
        EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()),
                  formato + 1); // no temporary file left behind
    }
}

// A record set one row past what the sheet holds is refused before anything is written, even when
// the listener lets errors go; one that fits exactly is written.
TEST(DatabaseExport, ExcelRefusesARecordSetLargerThanTheSheet)
{
    teste::PastaTemporaria pasta;
    db::Recordset rs = registros(); // 3 rows under the names' row
    // With the header the sheet needs 4 lines and 3 columns. The cases are one line short, one
    // column short, and an exact fit.
    const struct {
        long long linhas, colunas;
        bool cabe;
    } casos[] = {{3, 3, false}, {4, 2, false}, {4, 3, true}};
    for (bool balanco : {false, true})
        for (const auto& c : casos) {
            SCOPED_TRACE(std::to_string(c.linhas) + "x" + std::to_string(c.colunas) +
                         (balanco ? " balanço" : ""));
            const fs::path alvo = pasta / "g.xlsx";
            teste::gravaBytes(alvo, "anterior");
            Eventos ev;
            ev.limpaErros = true;
            DatabaseExport e;
            ev.liga(e);
            e.defineRecordset(&rs);
            e.defineFilePath(alvo.string());
            e.maxLinhasPlanilha = c.linhas;
            // The fixed header has 27 titles, so that export needs 27 columns however few fields
            // there are: 3 + 24 fits exactly and 2 + 24 is one short.
            e.maxColunasPlanilha = balanco ? c.colunas + 24 : c.colunas;
            balanco ? e.ExportarParaExcel({}) : e.ExportToExcel({});
            if (c.cabe) {
                EXPECT_EQ(ev.vistos, (std::vector<std::string>{"inicio 2", "fim 2 ok"}));
                EXPECT_EQ(teste::LeitorXlsx(alvo).numLinhas(), 4);
            } else {
                ASSERT_EQ(ev.vistos.size(), 2u);
                // The constant does not fit a signed int, and the event logs the signed value, so
                // the expected text is "erro 2 -2130706113".
                EXPECT_EQ(ev.vistos[1], "erro 2 " + std::to_string(static_cast<int>(0x8100013Fu)));
                EXPECT_EQ(ev.ultimaDescricao.rfind("Arquivo muito extenso para exportação", 0), 0u);
                EXPECT_EQ(teste::leBytes(alvo), "anterior");
            }
        }
}

} // namespace
} // namespace ambrel
