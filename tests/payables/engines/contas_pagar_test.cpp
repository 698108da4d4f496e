// GeraContasPagar by title kind, its refusals and a failure half-way, each checked against the rows
// of the tables it writes.
#include <gtest/gtest.h>

#include "fixture_pagar.h"
#include "payables/engines/contas_pagar.h"
#include "platform/erro.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// An open, empty expense set with a PARC column, for the cases in which each invoice line names
// its own instalment.
db::Recordset despesasComParc()
{
    db::Recordset rs;
    for (const char* n : {"CD_DESP", "PERC_DESP", "VLR_DESP", "CD_RAT_DESP", "CD_DOC", "PARC"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("MES_ANO_REF", db::TipoCampo::DataHora);
    rs.abre();
    return rs;
}

// Number and value vary; the emission date 05/03/2024 and instalment 1 are fixed, and the expected
// PG_CRED_NF rows rely on them.
void acrescentaDocumento(db::Recordset& rs, long long nr, const Decimal& valor)
{
    rs.addNew();
    rs["NR_NF"] = db::Valor(nr);
    rs["DT_EMI_NF"] = db::Valor(DataHora{2024, 3, 5});
    rs["VLR_NF"] = db::Valor(valor);
    rs["PARC"] = db::Valor(1LL);
    rs.update();
}

// Base 200 and rate 1.5 are fixed and give 3, but the value is passed separately. A test can
// therefore give one that does not match, such as 1.3, and see that it is stored as given.
void acrescentaImposto(db::Recordset& rs, long long cd, const Decimal& valor)
{
    rs.addNew();
    rs["CD_IMP"] = db::Valor(cd);
    rs["VLR_BASE"] = db::Valor(Decimal(200));
    rs["PERC_IMP"] = db::Valor(Decimal::deTexto("1.5").value());
    rs["VLR_IMP"] = db::Valor(valor);
    rs.update();
}

// The arguments shared by the tests; each changes what its case needs. The structure must stay a
// variable of the caller, because GeraContasPagar writes results back into it.
ArgumentosContasPagar argumentos(int tipo)
{
    ArgumentosContasPagar a;
    a.cdFilial = 1;
    a.cdForn = 10;
    a.tpDuplicata = tipo;
    a.cdBanco = 341;
    a.anoDp = 2024;
    a.tpCobranca = 1;
    return a;
}

// The expected strings list their values in this column order, so a change here means changing
// them too.
const char* kColunasTitulo =
    "CD_FILIAL, CD_PG_CRED, CD_FORN, CD_NF, VLR_DP, PARC, DT_VENCTO, DT_CAD, NR_DP, COB, SLD_DP, CD_BC, ANO, "
    "NR_TIT, ORIG_LANC, CD_HIST, TP_DP, STS_DP";
} // namespace

class ContasPagar : public BancoPagar {};

// One call with every input set filled, so that each table can be checked against the others: two
// titles, two expense lines, one document and two taxes.
TEST_F(ContasPagar, ProvisionWritesTitlesTaxesReturnsDocumentsAndApportionment)
{
    db::Recordset titulos = CriaMatrizTitulos(), despesas = CriaMatrizDespesas(),
                  docs = CriaMatrizDocumentos(), imps = CriaMatrizImpostos();
    Titulo t1;
    // The returns of the two titles, 10 here and 5 on the second, end up in a single supplier
    // debit of 15 linked to both.
    t1.devolucao = Decimal(10);
    t1.codigoBarras = "2379.0000 0000 ";
    // The blanks around the number must be trimmed and the apostrophe must come through the SQL
    // text unchanged.
    t1.nrTit = " O'BRIEN ";
    acrescentaTitulo(titulos, t1);
    Titulo t2;
    t2.parc = 2;
    t2.vencto = "10/05/2024";
    t2.devolucao = Decimal(5);
    // A tax code on the title itself is recorded as a link (title 2, tax 3), apart from the tax
    // rows of the imps set.
    t2.cdImposto = 3;
    acrescentaTitulo(titulos, t2);
    acrescentaDespesa(despesas, 300, Decimal(120), 500);
    acrescentaDespesa(despesas, 301, Decimal(80), 501);
    // The document also names the second title: it sets no number of its own and gets "NF 1234".
    acrescentaDocumento(docs, 1234, Decimal(200));
    acrescentaImposto(imps, 1, Decimal(3));
    acrescentaImposto(imps, 2, Decimal::deTexto("1.3").value());
    // Puts the cursor on a known row, so that the check of absolutePosition below shows the call
    // gives it back where it was.
    titulos.moveFirst();
    ArgumentosContasPagar a = argumentos(kTpProvisao);
    // Zero is replaced by the current branch, and the caller reads the branch used, 1, from the
    // same field.
    a.cdFilial = 0; // the current branch
    ASSERT_TRUE(GeraContasPagar(titulos, despesas, docs, imps, a));

    EXPECT_EQ(a.cdFilial, 1);
    EXPECT_EQ(a.cdPgCredParc1, 1);
    EXPECT_EQ(titulos.absolutePosition(), 1); // the caller's cursor stays
    // Title 1 takes CD_NF from the expense set's current row (the last added); once the return debit
    // is linked, the set stands on its first row.
    EXPECT_EQ(linhas("PG_CRED", kColunasTitulo, "CD_PG_CRED"),
              (V{"1|1|10|501|100|1|10/04/2024|15/03/2024|2400001|1|102|341|2024|O'BRIEN|1|0|2|0",
                 "1|2|10|500|100|2|10/05/2024|15/03/2024|2400001|1|102|341|2024|NF 1234|1|0|2|0"}));
    // Both taxes hang on the first title only, and 1.3 is kept although 1.5% of 200 is 3.
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO", "CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP", "CD_IMP"),
              (V{"1|1|200|1.5|3", "1|2|200|1.5|1.3"}));
    EXPECT_EQ(linhas("PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE", "CD_FILIAL, NR_DP, ANO", "NR_DP"),
              (V{"1|2400001|2024"}));
    EXPECT_EQ(linhas("PG_CRED_IMPOSTO_VINCULADO", "CD_PG_CRED, CD_IMP", "CD_PG_CRED"), (V{"2|3"}));
    EXPECT_EQ(linhas("PG_DEB_FORN", "CD_DEB_FORN, CD_FORN, DT_DEB, VLR_DEB", "CD_DEB_FORN"),
              (V{"1|10|15/03/2024|15"}));
    EXPECT_EQ(linhas("PG_DEB_FORN_PG_CRED", "CD_DEB_FORN, CD_PG_CRED", "CD_PG_CRED"), (V{"1|1", "1|2"}));
    // The debit is linked to the invoices of the expense lines, 500 and 501, not to the document
    // number 1234.
    EXPECT_EQ(linhas("PG_DEB_FORN_EST_NF_ENT", "CD_DEB_FORN, CD_NF", "CD_NF"), (V{"1|500", "1|501"}));
    // The dot and the blanks are stripped. The second title has no code and so gets no row.
    EXPECT_EQ(linhas("PG_CRED_CD_BARRAS", "CD_PG_CRED, CD_BARRAS_BOLETA", "CD_PG_CRED"),
              (V{"1|237900000000"}));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC, CD_NF", "NR_NF"),
              (V{"2400001|2024|1234|05/03/2024|200|1|-"}));
    EXPECT_EQ(linhas("PG_DESP_RAT", "CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF",
                     "CD_RAT_DESP"),
              (V{"1|1|300|50|120|01/03/2024", "1|2|301|50|80|01/03/2024"}));
    // Only expense 300 gets a cost-centre row, with its whole value 120; expense 301 gets none.
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP, CD_USU",
                     "CD_RAT_DESP"),
              (V{"40|1|120|1"}));
    // The link goes by title number and year, not by instalment: two lines and two instalments
    // give two rows, not four.
    EXPECT_EQ(linhas("PG_DESP_RAT_PG_CRED", "CD_FILIAL, NR_DP, ANO, CD_RAT_DESP", "CD_RAT_DESP"),
              (V{"1|2400001|2024|1", "1|2400001|2024|2"}));
    // The numbers given to the lines are also written back to the caller's set, row by row.
    despesas.moveFirst();
    EXPECT_EQ(despesas["CD_RAT_DESP"].inteiro(), 1);
    despesas.moveNext();
    EXPECT_EQ(despesas["CD_RAT_DESP"].inteiro(), 2);
    EXPECT_EQ(contaLinhas("PG_CRED_PREVISAO"), 0);
}

// The two halves share one database, so the import's key and the final counts build on what the
// forecast left.
TEST_F(ContasPagar, ForecastGivenNumberAndImportWithoutApportionment)
{
    db::Recordset titulos = CriaMatrizTitulos(), despesas = CriaMatrizDespesas(),
                  docs = CriaMatrizDocumentos(), imps = CriaMatrizImpostos();
    acrescentaTitulo(titulos, {});
    Titulo t2;
    t2.parc = 2;
    acrescentaTitulo(titulos, t2);
    acrescentaDespesa(despesas, 301, Decimal(200));
    ArgumentosContasPagar a = argumentos(kTpPrevisao);
    ASSERT_TRUE(GeraContasPagar(titulos, despesas, docs, imps, a));
    // The forecast number is 99, then the year 24, then the sequence 00001. Both instalments carry
    // it, and ORIG_LANC is 0 where a provision has 1.
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, NR_DP, TP_DP, ORIG_LANC", "CD_PG_CRED"),
              (V{"1|992400001|5|0", "2|992400001|5|0"}));
    EXPECT_EQ(linhas("PG_CRED_PREVISAO", "CD_FILIAL, CD_PG_CRED", "CD_PG_CRED"),
              (V{"1|2"})); // the last title
    EXPECT_EQ(contaLinhas("PG_DESP_RAT_PG_CRED"), 1);
    EXPECT_EQ(contaLinhas("PG_CRED_NF"), 0);

    // The file import: a given number, no apportionment, one document.
    db::Recordset t = CriaMatrizTitulos(), d = CriaMatrizDespesas(), n = CriaMatrizDocumentos(),
                  i = CriaMatrizImpostos();
    acrescentaTitulo(t, {});
    // The line carries only CD_DOC: with apportionment switched off, the expense and value fields
    // are left unfilled.
    d.addNew();
    d["CD_DOC"] = db::Valor(0LL);
    d.update();
    acrescentaDocumento(n, 77, Decimal(100));
    ArgumentosContasPagar b = argumentos(kTpProvisao);
    // -1 switches the flag on, and the number 123 below is then used instead of one drawn from the
    // counter.
    b.blnNumeroInformado = -1;
    b.nrDp = 123;
    b.blnSemRateio = -1;
    ASSERT_TRUE(GeraContasPagar(t, d, n, i, b));
    // The key still runs on from the forecast's two titles, although the number is the given one.
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, NR_DP", "CD_PG_CRED", "NR_DP = 123"), (V{"3|123"}));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_DP, NR_NF", "NR_NF"), (V{"123|77"}));
    EXPECT_EQ(contaLinhas("PG_CRED_DUP_NR_CTR"), 1); // the forecast's number only
    // The one row is the forecast's; the import added none.
    EXPECT_EQ(contaLinhas("PG_DESP_RAT"), 1);
}

TEST_F(ContasPagar, InboundInvoicesLinkEachInstalmentAndCopyTheInvoice)
{
    // An earlier link of invoice 500 to a cancelled title goes; invoice 501's link to an open title stays.
    AbreConsulta("INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, STS_DP) VALUES "
                 "(1, 1, 90, 77, 2023, 3), (1, 1, 91, 78, 2023, 0)");
    // Both invoices start with a link, so the result shows that the title's status decides which
    // link is dropped.
    AbreConsulta("INSERT INTO PG_CRED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, NR_DP, ANO, PARC) VALUES "
                 "(1, 1, 500, 77, 2023, 1), (1, 1, 501, 78, 2023, 1)");
    db::Recordset titulos = CriaMatrizTitulos(), despesas = despesasComParc(), docs = CriaMatrizDocumentos(),
                  imps = CriaMatrizImpostos();
    acrescentaTitulo(titulos, {});
    // Expense 0 with value 0: for this kind the lines serve to name an invoice and its instalment.
    acrescentaDespesa(despesas, 0, Decimal(0), 500, 1);
    acrescentaDespesa(despesas, 0, Decimal(0), 501, 2);
    ArgumentosContasPagar a = argumentos(kTpNotaEntrada);
    ASSERT_TRUE(GeraContasPagar(titulos, despesas, docs, imps, a));
    // The filter leaves out the two seeded titles; the new key 92 follows the highest one present.
    // CD_NF is 501 because the expense set stands on its last added row.
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, CD_NF, CD_HIST, TP_DP", "CD_PG_CRED", "CD_PG_CRED > 91"),
              (V{"92|501|5|0"})); // the lowest purchases history
    // The old link of 500 to title 77 is gone and that of 501 to title 78 is kept. PARC comes from
    // each expense line, so instalment 2 appears although one title was written.
    EXPECT_EQ(linhas("PG_CRED_EST_NF_ENT", "CD_NF, NR_DP, ANO, PARC", "CD_NF, NR_DP"),
              (V{"500|2400001|2024|1", "501|78|2023|1", "501|2400001|2024|2"}));
    EXPECT_EQ(linhas("EST_NF_ENT", "CD_NF, PGTO_VISTA_PRAZO", "CD_NF"), (V{"500|1", "501|1"}));
    // Instalment 2 of invoice 501 is read with the other link of 501 left aside.
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, CD_NF, PARC", "NR_NF"),
              (V{"2400001|2024|1234|01/03/2024|150.5|500|1", "2400001|2024|1235|02/03/2024|80|501|2"}));
}

// The blocks run in order on one database, and the expected numbers 2400001, 2400002 and 2400003
// depend on that order.
TEST_F(ContasPagar, PurchaseOrderInvoicesWithApportionmentAndDar)
{
    // Kind 1: the order link takes the server's year.
    {
        db::Recordset t = CriaMatrizTitulos(), d = CriaMatrizDespesas(), n = CriaMatrizDocumentos(),
                      i = CriaMatrizImpostos();
        acrescentaTitulo(t, {});
        acrescentaDespesa(d, 0, Decimal(0), 70);
        ArgumentosContasPagar a = argumentos(kTpPedidoCompra);
        // A year other than the server's, to tell the two apart: the number 12300001 and the
        // PG_CRED_NF row use 2023, the order link 2024.
        a.anoDp = 2023;
        ASSERT_TRUE(GeraContasPagar(t, d, n, i, a));
        EXPECT_EQ(linhas("PG_CRED_EST_PED_CP", "NR_DP, ANO, CD_PED", "CD_PED"), (V{"12300001|2024|70"}));
        EXPECT_EQ(linhas("PG_CRED_NF", "NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC", "NR_NF"),
                  (V{"12300001|2023|70|20/02/2024|999.99|-"}));
    }
    // Kind 3, lines of invoices A, A, B, A: each invoice linked and copied once; four lines.
    {
        db::Recordset t = CriaMatrizTitulos(), d = despesasComParc(), n = CriaMatrizDocumentos(),
                      i = CriaMatrizImpostos();
        Titulo t1;
        t1.vencto = "10/03/2024"; // at sight
        acrescentaTitulo(t, t1);
        // Invoice 500 comes back after 501, so comparing a line with the one before it is not
        // enough to link each invoice once.
        for (long long nf : {500, 500, 501, 500})
            acrescentaDespesa(d, 301, Decimal(25), nf, 1);
        ArgumentosContasPagar a = argumentos(kTpNotaEntradaRateio);
        ASSERT_TRUE(GeraContasPagar(t, d, n, i, a));
        EXPECT_EQ(linhas("PG_CRED_EST_NF_ENT", "CD_NF, NR_DP, PARC", "CD_NF"),
                  (V{"500|2400001|1", "501|2400001|1"}));
        // Both invoices are marked 0 here, where a later due date gave 1 in the inbound test.
        EXPECT_EQ(linhas("EST_NF_ENT", "CD_NF, PGTO_VISTA_PRAZO", "CD_NF"), (V{"500|0", "501|0"}));
        // The filter leaves out the purchase order's document from the block above.
        EXPECT_EQ(linhas("PG_CRED_NF", "NR_DP, NR_NF, CD_NF, PARC", "NR_NF", "NR_DP = 2400001"),
                  (V{"2400001|1234|-|1", "2400001|1235|-|1"}));
        EXPECT_EQ(contaLinhas("PG_DESP_RAT_PG_CRED"), 4);
    }
    // Kind 4: the DAR configuration's bank, supplier, history, account and cost centre.
    {
        db::Recordset t = CriaMatrizTitulos(), n = CriaMatrizDocumentos(), i = CriaMatrizImpostos();
        db::Recordset d;
        // This set has no expense fields at all, so the apportionment row expected below has to be
        // built by the call itself.
        for (const char* c : {"CD_NF", "CD_DAR", "VLR_DAR", "CD_DOC"})
            d.acrescentaCampo(c, db::TipoCampo::Decimal);
        d.abre();
        d.addNew();
        d["CD_NF"] = db::Valor(500LL);
        d["CD_DAR"] = db::Valor(9LL);
        d["VLR_DAR"] = db::Valor(Decimal(30));
        d.update();
        Titulo t1;
        t1.valor = Decimal(30);
        // The apportionment month expected below is 01/02/2024, February like this emission, while
        // the server date is in March.
        t1.emissao = "20/02/2024";
        acrescentaTitulo(t, t1);
        acrescentaDocumento(n, 4321, Decimal(30));
        ArgumentosContasPagar a = argumentos(kTpDar);
        // Bank and supplier are zero so that the call has to fill them. It returns them in the
        // same fields, 237 and 88.
        a.cdBanco = 0;
        a.cdForn = 0;
        ASSERT_TRUE(GeraContasPagar(t, d, n, i, a));
        EXPECT_EQ(a.cdBanco, 237);
        EXPECT_EQ(a.cdForn, 88);
        // The number 2400002 follows the 2400001 of the block before, so these two kinds draw on
        // the same sequence.
        EXPECT_EQ(linhas("PG_CRED", "CD_FORN, CD_BC, CD_HIST, NR_DP, TP_DP", "CD_PG_CRED", "TP_DP = 4"),
                  (V{"88|237|9|2400002|4"}));
        EXPECT_EQ(linhas("PG_CRED_EST_NF_ENT_DAR", "CD_NF, NR_DP, ANO, CD_DAR", "CD_NF"),
                  (V{"500|2400002|2024|9"}));
        EXPECT_EQ(linhas("PG_DESP_RAT", "CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF", "CD_RAT_DESP",
                         "CD_DESP_REC = 302"),
                  (V{"302|100|30|01/02/2024"}));
        EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, VLR_RAT_DESP", "CD_RAT_DESP"),
                  (V{"41|30"}));
        EXPECT_EQ(linhas("PG_CRED_NF", "NR_DP, NR_NF", "NR_NF", "NR_DP = 2400002"), (V{"2400002|4321"}));
    }
    // Kind 3, lines of invoice A instalment 1, B 1, A 2: each instalment of an invoice linked and
    // copied once, the later one of A as well.
    {
        db::Recordset t = CriaMatrizTitulos(), d = despesasComParc(), n = CriaMatrizDocumentos(),
                      i = CriaMatrizImpostos();
        Titulo t1;
        t1.vencto = "10/03/2024";
        acrescentaTitulo(t, t1);
        // The last pair repeats invoice 500, instalment 1, after two other pairs. A line has to be
        // compared with all pairs already linked, not just with the last one.
        for (auto [nf, parc] : {std::pair{500LL, 1}, {501LL, 1}, {500LL, 2}, {500LL, 1}})
            acrescentaDespesa(d, 301, Decimal(25), nf, parc);
        ArgumentosContasPagar a = argumentos(kTpNotaEntradaRateio);
        ASSERT_TRUE(GeraContasPagar(t, d, n, i, a));
        EXPECT_EQ(linhas("PG_CRED_EST_NF_ENT", "CD_NF, PARC", "CD_NF, PARC", "NR_DP = 2400003"),
                  (V{"500|1", "500|2", "501|1"}));
        EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF, PARC", "NR_NF, PARC", "NR_DP = 2400003"),
                  (V{"1234|1", "1234|2", "1235|1"}));
    }
}

TEST_F(ContasPagar, DueDateRulesAndTheTermCountedFromEntry)
{
    // Fresh input sets for each call, so that one title's rows do not reach the next. The
    // arguments come by reference because the test reads the flag the call writes into them.
    auto gera = [](const Titulo& t, ArgumentosContasPagar& a) {
        db::Recordset titulos = CriaMatrizTitulos(), d = CriaMatrizDespesas(), n = CriaMatrizDocumentos(),
                      i = CriaMatrizImpostos();
        acrescentaTitulo(titulos, t);
        return GeraContasPagar(titulos, d, n, i, a);
    };
    // 500 days pass, 501 do not, unless the setting is above 500.
    Titulo t;
    t.emissao = "01/01/2024";
    // The due date is computed, not typed, so the limit is hit to the day: 500 is the last term
    // accepted and 501 the first refused.
    t.vencto = DataHora{2024, 1, 1}.maisDias(500).textoBr();
    ArgumentosContasPagar a = argumentos(kTpProvisao);
    EXPECT_TRUE(gera(t, a));
    EXPECT_EQ(a.blnVencMaiorPermitido, 0);
    t.vencto = DataHora{2024, 1, 1}.maisDias(501).textoBr();
    try {
        gera(t, a);
        ADD_FAILURE() << "501 days accepted";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.origem(), "Erro gravação contas a pagar");
        EXPECT_EQ(e.descricao(),
                  "Vencimento da duplicata superior à 500 dias,\r\nEntre em contato com o setor financeiro.");
    }
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, "
                 "'FLAG_PERMITE_DT_VENC_MAIOR', '600')");
    // 2000 days is far above the setting of 600 and still passes: a setting over 500 lifts the
    // limit, it is not itself the new limit.
    t.vencto = DataHora{2024, 1, 1}.maisDias(2000).textoBr();
    EXPECT_TRUE(gera(t, a));
    // The flag tells the caller that a due date beyond the normal limit was let through; it was 0
    // after the 500-day title.
    EXPECT_EQ(a.blnVencMaiorPermitido, 1);

    // Term from the entry: emission 10/01, due 10/02, server 15/01 -> due 15/02, registered 15/01;
    // emission 20/01 (later than the server date), due 20/02 -> both stay.
    AbreConsulta("DELETE FROM PG_CRED");
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, "
                 "'FLAG_GERAR_FINANCEIRO_APARTIR_DT_ENT', '1')");
    // Replaces the server clock for the calls that follow; both expected rows depend on this date.
    gRelogioServidor = [] { return DataHora{2024, 1, 15}; };
    t.emissao = "10/01/2024";
    // From 10/01 to 10/02 is 31 days, and 31 days counted from the entry on 15/01 give 15/02. The
    // emission date itself does not change.
    t.vencto = "10/02/2024";
    EXPECT_TRUE(gera(t, a));
    t.emissao = "20/01/2024";
    t.vencto = "20/02/2024";
    EXPECT_TRUE(gera(t, a));
    // DT_CAD is the later of server date and emission: 15/01 for the first title, 20/01 for the
    // second.
    EXPECT_EQ(linhas("PG_CRED", "DT_EMIS, DT_VENCTO, DT_CAD", "CD_PG_CRED"),
              (V{"10/01/2024|15/02/2024|15/01/2024", "20/01/2024|20/02/2024|20/01/2024"}));
}

// Each case builds full input sets and ends with the same comparison, whether it is refused early
// or fails after rows were written.
TEST_F(ContasPagar, RefusalsAndAFailureHalfWayLeaveTheDatabaseAsItWas)
{
    // Inserted before the state is taken, because the blocked date belongs to the state each case
    // must return to.
    AbreConsulta("INSERT INTO PG_CRED_VENCTO_BLQ (DT_VENCTO) VALUES ('2024-04-30')");
    const V antes = estadoTabelas();
    struct Caso {
        std::string nome;
        Titulo titulo;
        int tipo = kTpProvisao;
        long banco = 341;
        // Part of the expected text: the check searches for it within the description, so a longer
        // message passes too.
        std::string mensagem;
    };
    Titulo zero;
    zero.valor = Decimal(0);
    Titulo antesEmissao;
    // One day before the emission date that the helper gives a title by default.
    antesEmissao.vencto = "09/03/2024";
    Titulo bloqueado;
    bloqueado.vencto = "30/04/2024";
    Titulo segundo; // the apportionment fails on its second line (see the trigger below)
    segundo.vencto = "02/05/2024";
    // Keep the trigger case last: its trigger is created outside the transaction and not dropped,
    // so it would also act on cases placed after it.
    const Caso casos[] = {
        {"bank 0", {}, kTpProvisao, 0, "Portador dos títulos a prazo não cadastro."},
        {"value 0", zero, kTpProvisao, 341, "Valor da duplicata no contas a pagar menor ou igual a zero."},
        {"due before emission", antesEmissao, kTpProvisao, 341,
         "Data de vencimento da duplicata menor que a data de emissão da mesma."},
        {"blocked due date", bloqueado, kTpProvisao, 341,
         "Data de vencimento bloqueada para lançamento,\r\nEntre em contato com o setor financeiro."},
        {"no purchases history",
         {},
         kTpNotaEntrada,
         341,
         "Código de histórico de compras não encontrado,\r\nSolicite o cadastramento para continuar com a "
         "transação."},
        {"second apportionment line", segundo, kTpProvisao, 341, "refused"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // With no history of kind 0 left, the search for the purchases history finds nothing. The
        // change is made before the transaction, so the rollback does not undo it and it is
        // reversed by hand below.
        if (c.tipo == kTpNotaEntrada) AbreConsulta("UPDATE CTB_HIST SET TP_HIST = 1 WHERE TP_HIST = 0");
        // ABORT undoes just the failing insert and leaves the transaction open. The titles and the
        // first apportionment line are still there until the rollback.
        if (c.mensagem == "refused")
            executaNativo("CREATE TRIGGER recusa AFTER INSERT ON PG_DESP_RAT WHEN NEW.CD_RAT_DESP = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        db::Recordset titulos = CriaMatrizTitulos(), d = CriaMatrizDespesas(), n = CriaMatrizDocumentos(),
                      i = CriaMatrizImpostos();
        // The second instalment has the same defect as the first, so the refusal does not depend
        // on which title is looked at.
        Titulo outro = c.titulo;
        outro.parc = 2;
        acrescentaTitulo(titulos, c.titulo);
        acrescentaTitulo(titulos, outro);
        acrescentaDespesa(d, 300, Decimal(100), 500);
        acrescentaDespesa(d, 301, Decimal(100), 501);
        acrescentaDocumento(n, 1, Decimal(200));
        acrescentaImposto(i, 1, Decimal(3));
        ArgumentosContasPagar a = argumentos(c.tipo);
        a.cdBanco = c.banco;
        // The transaction belongs to the caller: the test opens it, and after the exception it is
        // the test that must roll back.
        gConexao.iniciaTransacao();
        try {
            GeraContasPagar(titulos, d, n, i, a);
            ADD_FAILURE() << "no refusal";
        } catch (const ErroSistema& e) {
            // Failing to find the text prints the real description, which together with the trace
            // name tells which case went wrong.
            EXPECT_NE(e.descricao().find(c.mensagem), std::string::npos) << e.descricao();
        }
        gConexao.desfaz();
        if (c.tipo == kTpNotaEntrada) AbreConsulta("UPDATE CTB_HIST SET TP_HIST = 0 WHERE TP_HIST = 1");
        // Compared after both the rollback and the repair of CTB_HIST; any earlier, the changed
        // history could differ from the state taken at the start.
        EXPECT_EQ(estadoTabelas(), antes);
    }
}
