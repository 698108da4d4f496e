/*
 * Runs four report layouts on small hand-made row sets and checks the text, totals and warning
 * marks they produce. Each test sets the rows, calls Run, then reads the result in up to three
 * ways: the lines of the exported PDF, the items on the report's pages, or the engine's record of
 * section occurrences. The fixture pins the server clock, since the layouts print its date, and
 * puts the shared globals back afterwards. Failing runs come last in a test because they reuse the
 * same report object and replace its earlier result.
 */
#include "utilities/reports/leiautes.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "support/banco_teste.h"
#include "support/leitor_pdf.h"
#include "support/pasta_temporaria.h"

namespace ambrel {
namespace {

using db::Valor;
using relatorio::Relatorio;

// The parsed date is dereferenced at once, so `iso` must be a valid date such as "2026-03-02".
Valor d(const char* iso)
{
    return Valor(*DataHora::deIso(iso));
}

// The amount is given in hundredths: r(15000) is 150.00, which the reports print as 150,00.
Valor r(long long centavos)
{
    return Valor(Decimal::deUnidades(centavos, 2));
}

class Leiautes : public ::testing::Test {
  protected:
    Leiautes()
    {
        // The clock is a global that the tests replace, one of them a second time in its body, so
        // the previous one is kept here for the destructor.
        relogio_ = gRelogioServidor;
        gRelogioServidor = [] { return DataHora{2026, 3, 15, 10, 20, 30}; };
    }
    ~Leiautes() override
    {
        gRelogioServidor = relogio_;
        // EST107 takes its rows from this global; emptying it keeps them from reaching the next
        // test.
        gRecordset = db::Recordset();
    }

    // Runs the layout and reads its PDF back: every page's lines, blanks squeezed.
    std::vector<std::string> pdf(Relatorio& rel)
    {
        // The file is named after the layout, so a second call for the same layout in one test
        // writes to the same path.
        const auto arquivo = pasta / (rel.leiaute().nome + ".pdf");
        rel.exportaPdf(arquivo.string());
        const teste::LeitorPdf leitor(arquivo);
        std::vector<std::string> linhas;
        // The lines of all pages go into one list in page order, so a check on it does not tell
        // which page a line stood on.
        for (int p = 0; p < leitor.numPaginas(); ++p)
            for (const std::string& l : leitor.linhas(p))
                linhas.push_back(l);
        return linhas;
    }
    // The text must lie within a single line; a phrase split over two lines is not found. A false
    // result means that no line on any page holds it.
    static bool tem(const std::vector<std::string>& linhas, const std::string& trecho)
    {
        return std::any_of(linhas.begin(), linhas.end(),
                           [&](const std::string& l) { return l.find(trecho) != std::string::npos; });
    }
    // `linha` is the row's index from zero, so 2 is the third row. The first matching occurrence
    // wins.
    static const relatorio::Ocorrencia& ocorrencia(const Relatorio& rel, const std::string& secao, long linha)
    {
        for (const auto& o : rel.ocorrencias())
            if (o.secao == secao && o.linha == linha) return o;
        // Throwing makes a missing occurrence fail the test with the section's name, as there is
        // no reference to return.
        throw std::runtime_error("no occurrence of " + secao);
    }
    // The items of a control, from the pages as read (kept here while the test runs).
    std::vector<const relatorio::Item*> itens(const Relatorio& rel, const std::string& controle)
    {
        // The pointers come in page order and, within a page, in item order, so with one item per
        // row index 0 belongs to the first row. They point into the copies held in lidas_, not
        // into the report, and so outlive a later Run.
        std::vector<const relatorio::Item*> r;
        for (size_t k = 0; k < rel.paginas().size(); ++k)
            for (const auto& i : lidas_.emplace_back(rel.paginas()[k]).itens)
                if (i.controle == controle) r.push_back(&i);
        return r;
    }
    // A deque, because appending to it leaves references to its existing elements valid; a vector
    // could move the pages and break pointers already handed out.
    std::deque<relatorio::Pagina> lidas_;

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    std::function<DataHora()> relogio_;
};

TEST_F(Leiautes, EST100PrintsPageDateAndSharesAndMarksItsWarnings)
{
    const std::vector<db::DefinicaoCampo> campos{
        {"CD_EMP"},           {"CD_FILIAL"},        {"NM_FILIAL"},
        {"MOVIMENTO"},        {"OPERACAO"},         {"CD_LANC"},
        {"CD_CNT_RED"},       {"CD_CNT"},           {"CD_CNT_RED_DEBITO"},
        {"CD_CNT_DEBITO"},    {"DT_MOV"},           {"HIST"},
        {"VLR_LANC"},         {"TP_TRANSA"},        {"DS_CENTRO_CUSTO"},
        {"CNT_CENTRO_CUSTO"}, {"VLR_CENTRO_CUSTO"}, {"RATEIO_CENTRO_CUSTO"},
        {"ORIG_CONTA"},       {"COD_CONTA"},        {"CD_FILIAL_EXPORT"}};
    auto linha = [](int lanc, const char* credito, const char* debito, long long valor, const char* centro,
                    int contagem, long long valorCentro) {
        // The values are matched to `campos` by position: 21 of them, in the same order.
        return std::vector<Valor>{
            1,         1,         "MATRIZ", "VENDAS", "VENDA A VISTA", lanc,
            311,       credito,   112,      debito,   d("2026-03-02"), "HISTORICO " + std::to_string(lanc),
            r(valor),  "CREDITO", centro,   contagem, r(valorCentro),  r(0),
            "RECEITA", "3110",    1};
    };
    // Posting 1 fills two rows, one for each share (100.00 and 50.00), and both repeat its full
    // value of 150.00. The operation's total must therefore be 150.00 + 80.00 = 230.00, where
    // adding up every row would give 380.00.
    db::Recordset rs(campos, {linha(1, "3.1.1.01", "SEM CONTA", 15000, "LOJA", 2, 10000),
                              linha(1, "3.1.1.01", "SEM CONTA", 15000, "ADMINISTRATIVO", 2, 5000),
                              linha(2, "3.1.1.02", "1.1.2.01", 8000, "CENTRO ZERADO", 1, 0)});
    EST100 rel;
    rel.defineLinhas(&rs);
    // Switched on before Run, since the checks on the marks below read what this run records.
    rel.registraOcorrencias(true);
    ASSERT_TRUE(rel.Run()) << rel.erro();

    // The item keeps the two blanks of its text; the PDF lines are squeezed, so the same caption
    // is looked for with one blank further down.
    EXPECT_EQ(itens(rel, "LBL_PAG").at(0)->texto, "Página  1");
    const auto linhas = pdf(rel);
    EXPECT_TRUE(tem(linhas, "DATA: 15/03/2026")) << linhas[0];
    EXPECT_TRUE(tem(linhas, "Página 1"));
    EXPECT_TRUE(tem(linhas, "EST100"));
    EXPECT_TRUE(tem(linhas, "FILIAL.: 01"));
    EXPECT_TRUE(tem(linhas, "Centro custo..: LOJA 100,00"));
    EXPECT_TRUE(tem(linhas, "ADMINISTRATIVO 50,00"));
    EXPECT_FALSE(tem(linhas, "CENTRO ZERADO")); // a share of 0 is not printed
    // The operation's total counts each posting once, whatever its shares.
    EXPECT_TRUE(tem(linhas, "Total ===> VENDA A VISTA 230,00"));

    // The marks, from the engine's record: "SEM" in the debit account, a share of 0 with count 1.
    const auto& primeira = ocorrencia(rel, "Detail", 0);
    EXPECT_TRUE(primeira.controles.at("shpAlerta").visivel);
    EXPECT_FALSE(primeira.controles.at("shpAlerta2").visivel);
    const auto& zerada = ocorrencia(rel, "Detail", 2);
    // The engine records an occurrence even when its section is not printed, so the second mark
    // can be checked here although the PDF shows nothing of this row.
    EXPECT_FALSE(zerada.impressa);
    EXPECT_FALSE(zerada.controles.at("shpAlerta").visivel);
    EXPECT_TRUE(zerada.controles.at("shpAlerta2").visivel);
    // Each posting's header hides both marks again.
    EXPECT_FALSE(ocorrencia(rel, "GroupHeader1", 2).controles.at("shpAlerta").visivel);

    // An unreadable server date ends the run with a message that says where.
    gRelogioServidor = [] { return DataHora{0, 0, 0}; };
    // The same report and rows run again; only the clock has changed, and the failure already
    // comes in the page header.
    EXPECT_FALSE(rel.Run());
    EXPECT_NE(rel.erro().find("Relatório EST100, seção PageHeader, controle LBL_DATA"), std::string::npos)
        << rel.erro();
}

TEST_F(Leiautes, EST107ShowsPageOrderAndOnlyBatchesWithAQuantity)
{
    const std::vector<db::DefinicaoCampo> campos{
        {"CD_EMP"},   {"CD_FILIAL"}, {"CD_PED"},     {"CD_CLI"},     {"NM_FANT"}, {"NR_REF"},
        {"DS_MC"},    {"DS_PROD"},   {"DT_EMI_PED"}, {"CD_PROD"},    {"QT_IT"},   {"NR_LOTE"},
        {"DT_VALID"}, {"DT_FABR"},   {"QTDE_PROD"},  {"PEDIOFILIAL"}};
    auto linha = [](const char* lote, Valor quantidade) {
        return std::vector<Valor>{1,
                                  1,
                                  123,
                                  42,
                                  "DROGARIA CENTRAL",
                                  "",
                                  "EMS",
                                  "DIPIRONA",
                                  d("2026-03-02"),
                                  1001,
                                  r(1200),
                                  lote,
                                  d("2027-09-30"),
                                  d("2025-09-30"),
                                  quantidade,
                                  "1-123"};
    };
    // No defineLinhas here: the layout reads gRecordset, which must be filled before Run. The four
    // rows differ only in batch and quantity: 0, -1, empty and 0.5. Only the last may print, which
    // shows that the limit is above zero and not a whole unit.
    gRecordset =
        db::Recordset(campos, {linha("LOTE-ZERO", 0), linha("LOTE-NEG", -1), linha("LOTE-NULO", Valor()),
                               linha("LOTE-MEIO", Valor(Decimal::deUnidades(5, 1)))});
    EST107 rel;
    ASSERT_TRUE(rel.Run()) << rel.erro();
    const auto linhas = pdf(rel);
    EXPECT_TRUE(tem(linhas, "PEDIDO DE VENDA PARA CONFERENCIA DE MERCADORIA"));
    EXPECT_TRUE(tem(linhas, "Pagina..: 001"));
    EXPECT_TRUE(tem(linhas, "Solicitação: 000123"));
    EXPECT_TRUE(tem(linhas, "Data Impressão: 10/10/2001")); // the design caption: no rule sets it
    EXPECT_TRUE(tem(linhas, "Cliente:........ 0042 DROGARIA CENTRAL"));
    // The codes are padded with zeros, here 1001 to six digits, and the quantity 1200 in
    // hundredths reads 12,00.
    EXPECT_TRUE(tem(linhas, "001001 DIPIRONA EMS 12,00"));
    EXPECT_TRUE(tem(linhas, "LOTE-MEIO 30/09/2027 30/09/2025 0,5"));
    for (const char* lote : {"LOTE-ZERO", "LOTE-NEG", "LOTE-NULO"})
        EXPECT_FALSE(tem(linhas, lote)) << lote;
    EXPECT_TRUE(tem(linhas, "Sem efeito fiscal, impressão meramente controle de estoque."));

    // Rows without the quantity: the run ends with a message naming the layout and the section.
    std::vector<db::DefinicaoCampo> semQuantidade = campos;
    // Index 14 is QTDE_PROD. The same position is removed from the row below, or the remaining
    // values would no longer line up with their fields.
    semQuantidade.erase(semQuantidade.begin() + 14);
    std::vector<Valor> unica = linha("LOTE-UM", 1);
    unica.erase(unica.begin() + 14);
    gRecordset = db::Recordset(semQuantidade, {unica});
    EXPECT_FALSE(rel.Run());
    EXPECT_NE(rel.erro().find("Relatório EST107, seção Detail"), std::string::npos) << rel.erro();
    EXPECT_NE(rel.erro().find("QTDE_PROD"), std::string::npos) << rel.erro();
    EXPECT_EQ(rel.paginas().size(), 1u); // the page made so far stays
}

TEST_F(Leiautes, EST_114_01TotalsEachOperationAndCountsItsPages)
{
    const std::vector<db::DefinicaoCampo> campos{{"CD_EMP"}, {"CD_FILIAL"}, {"OPERACAO"}, {"CD_NF"},
                                                 {"NR_NF"},  {"DT_ENT"},    {"DT_DEVO"},  {"DT_CONTABILIZAR"},
                                                 {"VLR_NF"}, {"VLR_LIQ_VD"}};
    auto linha = [](int filial, const char* operacao, int nf, long long valor) {
        // The sale value is set 1.00 below the note's value, so that swapped columns would show:
        // 1.290,00 against 1.289,00.
        return std::vector<Valor>{1,        filial,          operacao,        nf,
                                  nf,       d("2026-03-03"), d("2026-03-04"), d("2026-03-05"),
                                  r(valor), r(valor - 100)};
    };
    // The total must restart when the operation changes and also when only the branch does. Branch
    // 1 gives 1290.00 + 45.50 = 1335.50 and then 19.99; branch 2 repeats the first operation's
    // name but starts again at 2500.00.
    db::Recordset rs(
        campos, {linha(1, "DEVOLUÇÃO DE VENDA", 1290, 129000), linha(1, "DEVOLUÇÃO DE VENDA", 1301, 4550),
                 linha(1, "DEVOLUÇÃO CUPOM", 88, 1999), linha(2, "DEVOLUÇÃO DE VENDA", 5120, 250000)});
    EST_114_01 rel;
    rel.defineLinhas(&rs);
    ASSERT_TRUE(rel.Run()) << rel.erro();
    const auto linhas = pdf(rel);
    EXPECT_TRUE(tem(linhas, "15/03/2026"));
    EXPECT_TRUE(tem(linhas, "Filial....: 01"));
    EXPECT_TRUE(tem(linhas, "001290 03/03/26 04/03/26 1.290,00 1.289,00 05/03/26"));
    EXPECT_TRUE(tem(linhas, "Total operação 1.335,50"));
    EXPECT_TRUE(tem(linhas, "Total operação 19,99"));
    EXPECT_TRUE(tem(linhas, "Total operação 2.500,00"));
    EXPECT_TRUE(tem(linhas, "Página 1 de 1"));
}

TEST_F(Leiautes, EST114MarksEveryBalanceThatIsNotZeroAndTotals)
{
    const std::vector<db::DefinicaoCampo> campos{{"cd_filial"}, {"dt_mov"},  {"ds_mov"},
                                                 {"debito"},    {"credito"}, {"saldo"}};
    // The balance is passed in as a Valor instead of being worked out from debit and credit, so
    // that a row can also carry an empty one.
    auto linha = [](int filial, const char* mov, long long debito, long long credito, Valor saldo) {
        return std::vector<Valor>{filial, d("2026-03-02"), mov, r(debito), r(credito), saldo};
    };
    db::Recordset rs(campos, {linha(1, "DIFERENCA", 100, 101, r(-1)), linha(1, "CONFERIDO", 500, 500, r(0)),
                              linha(2, "SOBRA", 900, 400, r(500))});
    EST114 rel;
    rel.defineLinhas(&rs);
    ASSERT_TRUE(rel.Run()) << rel.erro();
    const auto saldos = itens(rel, "txtsaldo");
    ASSERT_EQ(saldos.size(), 3u);
    EXPECT_EQ(saldos[0]->texto, "-0,01");
    EXPECT_TRUE(saldos[0]->negrito);
    EXPECT_EQ(saldos[1]->texto, "0,00");
    EXPECT_FALSE(saldos[1]->negrito);
    // A positive balance is bold like the negative one: the rule is "not zero", not "below zero".
    EXPECT_TRUE(saldos[2]->negrito);
    // The mark beside each row that is not balanced, and only there.
    const auto marcas = itens(rel, "Shape1");
    ASSERT_EQ(marcas.size(), 2u);
    // Each mark starts 0.5 below the top of its balance. Comparing the tops ties the two marks to
    // the first and third rows, so the balanced second row has none.
    EXPECT_DOUBLE_EQ(marcas[0]->caixa.top() - 0.5, saldos[0]->caixa.top());
    EXPECT_DOUBLE_EQ(marcas[1]->caixa.top() - 0.5, saldos[2]->caixa.top());

    const auto linhas = pdf(rel);
    EXPECT_TRUE(tem(linhas, "01 02/03/26 DIFERENCA 1,00 1,01 -0,01"));
    EXPECT_TRUE(tem(linhas, "TOTAL FILIAL: 6,00 6,01 -0,01"));
    EXPECT_TRUE(tem(linhas, "TOTAL FILIAL: 9,00 4,00 5,00"));
    // The grand total adds the two branches: 6.00 + 9.00, 6.01 + 4.00 and -0.01 + 5.00.
    EXPECT_TRUE(tem(linhas, "TOTAL......: 15,00 10,01 4,99"));
    EXPECT_TRUE(tem(linhas, "Página 1 de 1"));

    // An empty balance cannot be read as a number: the run ends naming the control.
    db::Recordset vazio(campos, {linha(1, "A", 1, 1, r(0)), linha(1, "B", 1, 1, Valor())});
    rel.defineLinhas(&vazio);
    EXPECT_FALSE(rel.Run());
    EXPECT_NE(rel.erro().find("Relatório EST114, seção Detail, controle txtsaldo"), std::string::npos)
        << rel.erro();
    // One balance is left, that of row "A": the new run dropped the three of the earlier one and
    // kept what it had made before row "B" failed.
    EXPECT_EQ(itens(rel, "txtsaldo").size(), 1u);
}

} // namespace
} // namespace ambrel
