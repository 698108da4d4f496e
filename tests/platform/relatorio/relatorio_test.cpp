/*
 * Runs a small report layout through Relatorio and checks its pages, callbacks, totals, errors,
 * PDF export and painting. linhas() makes the rows and fixtura() the layout; a Relatorio takes the
 * layout when built and the rows by address through defineLinhas, so the record set must outlive
 * the run. Run moves that record set forward and calls a section's aoFormatar before placing it,
 * which is where rules read the row and change controls. The finished pages stay in the Relatorio
 * as lists of placed items, read back as text lines or one by one.
 */
#include "platform/relatorio/relatorio.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/arquivo_gravado.h"
#include "platform/erro.h"
#include "support/leitor_pdf.h"
#include "support/pasta_temporaria.h"

namespace ambrel::relatorio {
namespace {

using db::Valor;

// Each pair becomes a row with the columns G, on which the groups break, and V, which the details
// print and the totals add.
db::Recordset linhas(std::vector<std::pair<const char*, int>> gv)
{
    std::vector<std::vector<Valor>> v;
    for (auto [g, n] : gv)
        v.push_back({Valor(g), Valor(n)});
    return db::Recordset({{"G"}, {"V"}}, std::move(v));
}

// A page with room for eight 5 mm sections between its header and its footer.
Leiaute fixtura()
{
    Leiaute l;
    l.nome = "TESTE";
    l.largura = 100;
    // The height of 60 less two margins of 5 leaves 50; the page header and footer take 5 each, so
    // 40 remain for sections of 5.
    l.altura = 60;
    l.margem = 5;
    // The last argument has two uses: for a group header it is the column whose change starts a
    // new group, and for a group footer it names the header it belongs to, as RodapeGrupo does
    // with Grupo.
    auto secao = [&](std::string nome, TipoSecao tipo, std::vector<Controle> c, std::string ligacao = "") {
        Secao s;
        s.nome = std::move(nome);
        s.tipo = tipo;
        s.altura = 5;
        s.controles = std::move(c);
        (tipo == TipoSecao::CabecalhoGrupo ? s.quebra : s.cabecalho) = ligacao;
        l.secoes.push_back(std::move(s));
    };
    secao("ReportHeader", TipoSecao::CabecalhoRelatorio, {});
    l.secoes.back().altura = 0;
    secao("PageHeader", TipoSecao::CabecalhoPagina, {Rotulo("Titulo", "Cabeçalho", 0, 40)});
    secao("Grupo", TipoSecao::CabecalhoGrupo,
          {Rotulo("RotGrupo", "Grupo", 0, 15), Campo("txtG", "G", "", 15, 20)}, "G");
    secao("Detail", TipoSecao::Detalhe, {Campo("txtV", "V", "#,##0.00", 40, 20)});
    // The name after the format sets where the total starts again, here at each Grupo; the report
    // footer's total has an empty name and runs over all rows.
    secao("RodapeGrupo", TipoSecao::RodapeGrupo,
          {Rotulo("RotTotal", "Total", 0, 20), Total("totG", "V", "#,##0.00", "Grupo", 40, 20)}, "Grupo");
    // Pag is empty until a rule fills it, so tests without that rule read only "de" and the page
    // count.
    secao("PageFooter", TipoSecao::RodapePagina,
          {Rotulo("Pag", "", 0, 20), Rotulo("De", "de", 20, 5), ContagemDePaginas("NPag", 25, 10)});
    secao("ReportFooter", TipoSecao::RodapeRelatorio,
          {Rotulo("RotGeral", "Geral", 0, 20), Total("totR", "V", "#,##0.00", "", 40, 20)});
    return l;
}

TEST(Relatorio, GroupsTotalsPageCountAndOneFormatCallPerOccurrence)
{
    // The rows fill page 1 exactly: two group headers, details 1, 3, 4 and 5 and two group footers
    // make eight sections, so group C starts page 2.
    db::Recordset rs = linhas({{"A", 1}, {"A", 2}, {"A", 3}, {"B", 4}, {"B", 5}, {"C", 6}});
    Relatorio r(fixtura());
    r.defineLinhas(&rs);
    r.registraOcorrencias(true);
    std::vector<std::string> chamadas;
    for (const char* s : {"PageHeader", "Grupo", "Detail", "RodapeGrupo", "PageFooter", "ReportFooter"})
        r.secao(s).aoFormatar = [&r, &rs, &chamadas, s] {
            chamadas.push_back(std::string(s) + " p" + std::to_string(r.pageNumber()) +
                               (rs.eof() ? " eof" : " " + rs["V"].texto()));
        };
    r.secao("PageFooter").aoFormatar = [&r, &chamadas] {
        chamadas.push_back("PageFooter p" + std::to_string(r.pageNumber()));
        r.controle("Pag").texto = "Página " + std::to_string(r.pageNumber());
    };
    // A rule hides the detail of 2: its row is not printed, and still counts in the totals.
    r.secao("Detail").aoFormatar = [&r, &rs, &chamadas] {
        chamadas.push_back("Detail p" + std::to_string(r.pageNumber()) + " " + rs["V"].texto());
        // Assigned on each row, so the row after 2 turns the section on again.
        r.secao("Detail").visivel = r.controle("txtV").valor.inteiro() != 2;
    };
    ASSERT_TRUE(r.Run()) << r.erro();

    // Group headers see their first row, footers the row after the group (the record set moved on).
    EXPECT_EQ(chamadas, (std::vector<std::string>{
                            "PageHeader p1 1", "Grupo p1 1", "Detail p1 1", "Detail p1 2", "Detail p1 3",
                            "RodapeGrupo p1 4", "Grupo p1 4", "Detail p1 4", "Detail p1 5",
                            "RodapeGrupo p1 6", "PageFooter p1", "PageHeader p2 6", "Grupo p2 6",
                            "Detail p2 6", "RodapeGrupo p2 eof", "ReportFooter p2 eof", "PageFooter p2"}));
    ASSERT_EQ(r.paginas().size(), 2u);
    EXPECT_EQ(r.paginas()[0].linhasTexto(),
              (std::vector<std::string>{"Cabeçalho", "Grupo A", "1,00", "3,00", "Total 6,00", "Grupo B",
                                        "4,00", "5,00", "Total 9,00", "Página 1 de 2"}));
    EXPECT_EQ(r.paginas()[1].linhasTexto(),
              (std::vector<std::string>{"Cabeçalho", "Grupo C", "6,00", "Total 6,00", "Geral 21,00",
                                        "Página 2 de 2"}));
    // The hidden detail took no room: the footer of A follows 3 directly.
    const auto& itens = r.paginas()[0].itens;
    // n is lowered only on a matching name, so topo("txtV", 1) finds the second printed detail,
    // the row of 3. With no such item the result is -1.
    auto topo = [&](const std::string& controle, int n = 0) {
        for (const Item& i : itens)
            if (i.controle == controle && n-- == 0) return i.caixa.top();
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(topo("RotTotal") - topo("txtV", 1), 5.0);
    // The engine's record: every occurrence (the report header's too), what the rule touched.
    ASSERT_EQ(r.ocorrencias().size(), chamadas.size() + 1);
    // linha counts from zero, so 1 is the hidden row of 2; its texts are kept in the record even
    // though nothing was printed.
    const auto d2 = std::find_if(r.ocorrencias().begin(), r.ocorrencias().end(),
                                 [](const Ocorrencia& o) { return o.secao == "Detail" && o.linha == 1; });
    ASSERT_NE(d2, r.ocorrencias().end());
    EXPECT_FALSE(d2->impressa);
    EXPECT_EQ(d2->pagina, 1);
    EXPECT_EQ(d2->controles.at("txtV").texto, "2,00");

    // A second run starts over.
    chamadas.clear();
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.paginas().size(), 2u);
    EXPECT_EQ(chamadas.size(), 17u);
}

// A page reads back each item as it was placed, whatever a rule did to its control from row to row
// (bold, size, alignment, box, visibility, an empty text), and a second run starts from nothing.
TEST(Relatorio, PagesReadBackEachItemAsPlaced)
{
    // Thirty rows less the hidden one, plus the group's header and footer and the report footer,
    // make 32 sections, or four pages of eight.
    std::vector<std::pair<const char*, int>> v;
    for (int i = 1; i <= 30; ++i)
        v.push_back({"A", i});
    db::Recordset rs = linhas(v);
    Relatorio r(fixtura());
    r.defineLinhas(&rs);
    // Each row sets these properties from n in both directions, so a value left over from the row
    // before would show up as a mismatch below.
    r.secao("Detail").aoFormatar = [&r] {
        Controle& c = r.controle("txtV");
        const long long n = c.valor.inteiro();
        c.negrito = n % 2 == 0;
        c.tamanhoFonte = n % 3 == 0 ? 10 : 8;
        c.aDireita = n % 4 == 0;
        c.caixa.setWidth(n % 5 == 0 ? 30 : 20);
        if (n % 7 == 0) c.texto.clear();
        c.visivel = n != 11;
    };
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(r.Run()) << r.erro();
        EXPECT_TRUE(r.ocorrencias().empty()); // kept only when asked for
        const size_t paginas = r.paginas().size();
        ASSERT_GT(paginas, 3u);
        std::vector<long long> vistos;
        for (const Pagina& p : r.paginas()) {
            EXPECT_EQ(p.itens.back().texto, std::to_string(paginas)); // the page count, known at the end
            for (const Item& i : p.itens) {
                if (i.controle != "txtV") continue;
                // Works out the row number from the items seen so far: after ten items, rows 1 to
                // 10, the next is 12 because 11 is hidden.
                const long long n = static_cast<long long>(vistos.size()) + (vistos.size() >= 10 ? 2 : 1);
                SCOPED_TRACE(n);
                vistos.push_back(n);
                EXPECT_EQ(i.secao, "Detail");
                EXPECT_EQ(i.negrito, n % 2 == 0);
                EXPECT_EQ(i.tamanhoFonte, n % 3 == 0 ? 10.0 : 8.0);
                EXPECT_EQ(i.aDireita, n % 4 == 0);
                EXPECT_EQ(i.caixa, QRectF(45, i.caixa.top(), n % 5 == 0 ? 30 : 20, 4.5));
                EXPECT_EQ(i.texto, n % 7 == 0 ? "" : std::to_string(n) + ",00");
                EXPECT_EQ(i.fonte, "Tahoma");
            }
        }
        EXPECT_EQ(vistos.size(), 29u); // row 11 hidden
        EXPECT_EQ(vistos.back(), 30);
    }
}

TEST(Relatorio, NoRowsGiveOnePageWithHeaderFooterAndZeroTotal)
{
    db::Recordset rs = linhas({});
    Relatorio r(fixtura());
    r.defineLinhas(&rs);
    ASSERT_TRUE(r.Run()) << r.erro();
    ASSERT_EQ(r.paginas().size(), 1u);
    // Group and detail sections need a row; the report footer does not, and its total over nothing
    // is zero rather than empty.
    EXPECT_EQ(r.paginas()[0].linhasTexto(), (std::vector<std::string>{"Cabeçalho", "Geral 0,00", "de 1"}));
}

TEST(Relatorio, AnInnerGroupsRepeatedValueCountsOncePerOccurrence)
{
    // Postings (P) with their shares: the posting's value repeats on each share row.
    Leiaute l = fixtura();
    Secao lanc;
    lanc.nome = "Lancamento";
    lanc.tipo = TipoSecao::CabecalhoGrupo;
    lanc.quebra = "P";
    // Index 3 lies between Grupo and Detail, which makes Lancamento the inner group.
    l.secoes.insert(l.secoes.begin() + 3, lanc);
    // With somaPorGrupo, totG adds V once for each Lancamento: group A gives 10 + 5 = 15, not 25.
    // totR keeps adding rows: 10 + 10 + 5 + 7 = 32.
    for (Secao& s : l.secoes)
        for (Controle& c : s.controles)
            if (c.nome == "totG") c.somaPorGrupo = "Lancamento";
    db::Recordset rs({{"G"}, {"P"}, {"V"}}, {{Valor("A"), Valor(1), Valor(10)},
                                             {Valor("A"), Valor(1), Valor(10)},
                                             {Valor("A"), Valor(2), Valor(5)},
                                             {Valor("B"), Valor(2), Valor(7)}});
    Relatorio r(std::move(l));
    r.defineLinhas(&rs);
    ASSERT_TRUE(r.Run()) << r.erro();
    std::vector<std::string> totais;
    for (const Pagina& p : r.paginas())
        for (const Item& i : p.itens)
            if (i.controle == "totG" || i.controle == "totR") totais.push_back(i.texto);
    // P 2 starts again in group B: an outer break starts the inner group too.
    EXPECT_EQ(totais, (std::vector<std::string>{"15,00", "7,00", "32,00"}));
}

TEST(Relatorio, StopAndFailuresEndTheRunWithThePagesMadeSoFar)
{
    std::vector<std::pair<const char*, int>> muitas;
    for (int i = 0; i < 200; ++i)
        muitas.push_back({"A", i});
    db::Recordset rs = linhas(muitas);
    {
        Relatorio r(fixtura());
        r.defineLinhas(&rs);
        // Stop is called from inside the run, when page 2 is finished. Run then returns false,
        // parado() tells the stop from a failure, and the page count is still filled in with the
        // pages made.
        r.aoTerminarPagina = [&r](const Pagina& p) {
            EXPECT_TRUE(r.emExecucao());
            if (p.numero == 2) r.Stop();
        };
        EXPECT_FALSE(r.Run());
        EXPECT_TRUE(r.parado());
        EXPECT_FALSE(r.emExecucao());
        EXPECT_EQ(r.paginas().size(), 2u);
        EXPECT_EQ(r.paginas()[1].linhasTexto().back(), "de 2");
    }
    // A rule that fails: the message names the layout, the section and the control.
    {
        Relatorio r(fixtura());
        r.defineLinhas(&rs);
        // Page 1 holds the group header and rows 0 to 6, page 2 rows 7 to 14, and page 3 begins at
        // 15; the failure at 20 leaves that unfinished third page in the result.
        r.secao("Detail").aoFormatar = [&r] {
            if (r.controle("txtV").valor.inteiro() == 20) throw ErroSistema(13, "Type mismatch");
        };
        EXPECT_FALSE(r.Run());
        EXPECT_FALSE(r.parado());
        EXPECT_EQ(r.erro(), "Relatório TESTE, seção Detail, controle txtV: Type mismatch");
        EXPECT_EQ(r.paginas().size(), 3u);
    }
    // A break column the rows lack.
    {
        // The error comes back through Run's result and erro(), not as an exception.
        db::Recordset outras({{"X"}, {"V"}}, {{Valor(1), Valor(1)}});
        Relatorio r(fixtura());
        r.defineLinhas(&outras);
        EXPECT_FALSE(r.Run());
        EXPECT_NE(r.erro().find("seção Grupo"), std::string::npos) << r.erro();
        EXPECT_NE(r.erro().find("G"), std::string::npos);
    }
}

TEST(Relatorio, FieldsFormatValuesAsTheLayoutsAsk)
{
    // deUnidades takes whole units and a number of decimals: 123450 with 2 is 1234.50. A text that
    // reads as a number or a date is formatted like one, as "7" and "2024-03-05" show, and an
    // empty Valor gives an empty text even with a format.
    const struct {
        Valor valor;
        const char* formato;
        const char* texto;
    } casos[] = {
        {Valor(Decimal::deUnidades(123450, 2)), "standard", "1.234,50"},
        {Valor(Decimal::deUnidades(-1, 2)), "standard", "-0,01"},
        {Valor(Decimal::deUnidades(5, 1)), "", "0,5"},
        {Valor(1523), "000000", "001523"},
        {Valor("7"), "00", "07"},
        {Valor(*DataHora::deIso("2024-03-05")), "dd/mm/yy", "05/03/24"},
        {Valor("2024-03-05"), "dd/mm/yyyy", "05/03/2024"},
        {Valor(), "standard", ""},
        {Valor("SEM CONTA"), "", "SEM CONTA"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataCampo(c.valor, c.formato), c.texto) << c.texto;
}

TEST(Relatorio, PagesPaintedToPdfReadBack)
{
    teste::PastaTemporaria pasta;
    db::Recordset rs = linhas({{"A", 1}, {"B", 2}});
    Relatorio r(fixtura());
    r.defineLinhas(&rs);
    ASSERT_TRUE(r.Run());
    r.exportaPdf((pasta / "r.pdf").string());
    const teste::LeitorPdf pdf(pasta / "r.pdf");
    ASSERT_EQ(pdf.numPaginas(), 1);
    const auto linhasPdf = pdf.linhas(0);
    EXPECT_EQ(linhasPdf.front(), "Cabeçalho");
    EXPECT_NE(std::find(linhasPdf.begin(), linhasPdf.end(), "Total 2,00"), linhasPdf.end());
    EXPECT_NE(std::find(linhasPdf.begin(), linhasPdf.end(), "Geral 3,00"), linhasPdf.end());
    EXPECT_THROW(r.exportaPdf((pasta / "nao_existe" / "r.pdf").string()), ErroSistema);
}

// A write that fails (a full disk), at the start or only at the trailer, is named as such; nothing
// reaches the name and an earlier file of that name stays as it was (QPdfWriter reports no failed write).
TEST(Relatorio, PdfOnAFullDiskLeavesTheEarlierFileIntact)
{
    namespace fs = std::filesystem;
    teste::PastaTemporaria pasta;
    db::Recordset rs = linhas({{"A", 1}, {"B", 2}});
    Relatorio r(fixtura());
    r.defineLinhas(&rs);
    ASSERT_TRUE(r.Run());
    const fs::path inteiro = pasta / "inteiro.pdf";
    r.exportaPdf(inteiro.string());
    // The size of a whole export lets the last limit stop the write ten bytes before its end,
    // where the trailer lies.
    const auto tamanho = static_cast<qint64>(fs::file_size(inteiro));
    // The simulated limit is static and would outlast this test, so the destructor lifts it when
    // the test is left early too, by a failed assertion or an exception.
    struct Restaura {
        ~Restaura() { ArquivoGravado::simulaDiscoCheioApos(-1); }
    } restaura;
    const fs::path alvo = pasta / "r.pdf";
    for (qint64 limite : {qint64(0), qint64(20), tamanho - 10}) {
        SCOPED_TRACE(limite);
        std::ofstream(alvo, std::ios::binary) << "anterior";
        ArquivoGravado::simulaDiscoCheioApos(limite);
        try {
            r.exportaPdf(alvo.string());
            ADD_FAILURE() << "a cut PDF was reported written";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroDiscoCheio);
            EXPECT_NE(e.descricao().find("Disco cheio"), std::string::npos) << e.descricao();
        }
        ArquivoGravado::simulaDiscoCheioApos(-1);
        std::ifstream f(alvo, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "anterior");
    }
    // Only inteiro.pdf and r.pdf may be there; a third entry would be a partial file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()), 2);
}

// A text wider than its box is drawn smaller and never runs over the next column, however little
// wider it is; one that fits is drawn whole.
TEST(Relatorio, ATextWiderThanItsBoxStaysInIt)
{
    const Relatorio r(fixtura());
    // Pixels per millimetre at 150 dots per inch, about 5.9; the sheet is 590 by 118 pixels.
    const double ppm = 150 / 25.4;
    QImage folha(static_cast<int>(100 * ppm), static_cast<int>(20 * ppm), QImage::Format_RGB32);
    folha.setDotsPerMeterX(static_cast<int>(ppm * 1000));
    folha.setDotsPerMeterY(static_cast<int>(ppm * 1000));
    QFont f("Tahoma");
    f.setPixelSize(static_cast<int>(std::lround(8 / 72.0 * 25.4 * ppm)));
    const std::string texto = "CONFERIDO 1.234,56";
    // The width is measured with the font the machine really has, so the boxes keep their ratio to
    // the text even where Tahoma is replaced.
    const double largura = QFontMetricsF(f, &folha).horizontalAdvance(QString::fromStdString(texto)) / ppm;
    const struct {
        double caixa; // mm
        bool cabe;
    } casos[] = {{largura * 0.5, false}, {largura * 0.97, false}, {largura * 1.05, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caixa / largura);
        Pagina p;
        Item i;
        i.caixa = QRectF(10, 5, c.caixa, 5);
        i.texto = texto;
        i.fonte = "Tahoma";
        p.itens.push_back(i);
        folha.fill(Qt::white);
        {
            // The block ends the painter before the pixels are read.
            QPainter pintor(&folha);
            r.pinta(pintor, p, ppm);
        }
        // Dark pixels are counted on each side of the box's right edge; lighter ones, such as the
        // soft edges of letters, are ignored.
        int dentro = 0, fora = 0, direita = 0;
        // The box's right edge in pixels, with one more for rounding.
        const int limite = static_cast<int>((10 + c.caixa) * ppm) + 1;
        for (int y = 0; y < folha.height(); ++y)
            for (int x = 0; x < folha.width(); ++x)
                if (qGray(folha.pixel(x, y)) < 128) {
                    (x <= limite ? dentro : fora)++;
                    direita = std::max(direita, x);
                }
        // Some ink must be there, or an empty drawing would pass the check that nothing lies
        // outside.
        EXPECT_GT(dentro, 50);
        EXPECT_EQ(fora, 0);
        // Whole when it fits: it reaches near its full width.
        if (c.cabe) {
            EXPECT_GT(direita, static_cast<int>((10 + largura * 0.95) * ppm));
        }
    }
}

} // namespace
} // namespace ambrel::relatorio
