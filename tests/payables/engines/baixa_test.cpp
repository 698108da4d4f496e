// The settlement engine by kind, its refusals, and the reversal of what it wrote (payables and
// receivables).
#include <gtest/gtest.h>

#include "fixture_baixa.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/estorno_baixa.h"
#include "platform/erro.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// The order here is the order of the fields in the expected row, which linhas joins with a bar:
// title 10, settlement 1, date, payment 100, interest 2, discount 1, then 7, 1 and 2 for history,
// document and account, the history text, tax 1.5, return 0 and the authentication. Moving a
// column means moving its value in the expected string too.
const char* kColunasPgDeb = "CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, CD_HIST, CD_DOC, "
                            "CD_CNT, HIST, VL_IMP, VLR_DEVOLUCAO, "
                            "AUTENTICACAO";
} // namespace

// Fixture for the payables tests. The tests rely on the opening balances the seeded titles get:
// 100 for title 10, 50 for 11, 0.3 for 12 and 202 for 13, so changing one of these shifts the
// expected balances throughout.
class Baixa : public BancoPagar {
  protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the titles are inserted into the database it
        // prepares.
        BancoPagar::SetUp();
        executaNativo(kTitulosBaixa);
    }
};

TEST_F(Baixa, OpenBankingPaymentOfOneTitle)
{
    // The values after the date are payment, interest, discount and withheld tax, with a returned
    // amount as an optional last one. This is the only call in these tests that passes true to
    // baixas, and the settlement row checked below carries AUT-1.
    db::Recordset b = baixas(
        {{10, "05/03/2024", Decimal(100), Decimal(2), Decimal(1), Decimal::deTexto("1.5").value()}}, true);
    db::Recordset c = cheques();
    ASSERT_TRUE(baixa(b, c, kBaixaTitulos));
    const std::string hist = "PGTO DUP.  Nº 2400001-01 TITULO.: NF 55 FIL.: 001 - FORNECEDOR DEZ DE BRASÍLI";
    // The engine writes the composed history and the new settlement number back into the caller's
    // recordset. The cursor is put on the first row before reading them, as the engine may have
    // left it elsewhere.
    b.moveFirst();
    EXPECT_EQ(b["Hist"].texto(), hist);
    EXPECT_EQ(b["Cd_Dp_Lanc"].inteiro(), 1);
    EXPECT_EQ(linhas("PG_DEB", kColunasPgDeb, "CD_PG_CRED, CD_DP_LANC"),
              (V{"10|1|05/03/2024|100|2|1|7|1|2|" + hist + "|1.5|0|AUT-1"}));
    // The balance falls by the payment of 100 alone. Interest, discount and tax change the cash
    // that leaves the account but not what the title still owes, so 100 - 100 gives 0 and status
    // 1.
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 10"), (V{"0|1"}));
    // The withheld tax gets its own row, keyed by title, settlement and tax: base 100, amount 1.5,
    // hence a rate of 1.5 / 100 = 1.5 percent.
    EXPECT_EQ(
        linhas("PG_DEB_IMPOSTO", "CD_PG_CRED, CD_DP_LANC, CD_IMP, VLR_BASE, VLR_IMP, PERC_IMP", "CD_IMP"),
        (V{"10|1|1|100|1.5|1.5"}));
    // The cash that left the account: 100 + 2 - 1 - 1.5.
    EXPECT_EQ(linhas("BC_LANC",
                     "CD_BC_LANC, VLR_LANC, CD_CNT, HIST_LANC, TP_LANC, DT_LANCTO, CD_TP_LANC, DT_COMP",
                     "CD_BC_LANC"),
              (V{"1|99.5|2|" + hist + "|1|05/03/2024|8|05/03/2024"}));
    // This link row is the tie between settlement 1 of title 10 and bank posting 1.
    EXPECT_EQ(linhas("PG_DEB_BC_LANC", "CD_PG_CRED, CD_DP_LANC, CD_BC_LANC", "CD_BC_LANC"), (V{"10|1|1"}));
}

// The amounts are chosen because 0.3 - 0.1 - 0.2 in binary floating point leaves a tiny negative
// remainder. Only decimal arithmetic or rounding ends on the exact 0 that goes with status 1.
TEST_F(Baixa, TwoPaymentsOfOneTitleSettleItExactly)
{
    // Both rows name title 12 within one call, so the second has to see the balance and the
    // settlement number that the first left behind.
    db::Recordset b = baixas({{12, "05/03/2024", Decimal::deTexto("0.1").value()},
                              {12, "06/03/2024", Decimal::deTexto("0.2").value()}});
    db::Recordset c = cheques();
    ASSERT_TRUE(baixa(b, c, kBaixaTitulos, "", -1));
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 12"), (V{"0|1"}));
    // Without a cheque, this kind makes one posting per settlement, each dated with its own
    // payment date, rather than one posting for the sum of 0.3.
    EXPECT_EQ(linhas("BC_LANC", "CD_BC_LANC, VLR_LANC, DT_LANCTO", "CD_BC_LANC"),
              (V{"1|0.1|05/03/2024", "2|0.2|06/03/2024"}));
    EXPECT_EQ(linhas("PG_DEB_BC_LANC", "CD_DP_LANC, CD_BC_LANC", "CD_BC_LANC"), (V{"1|1", "2|2"}));
    // With -1 as the last argument of the call, each of the two postings also leaves a pending
    // row.
    EXPECT_EQ(contaLinhas("BC_LANC_CNAB_PEND"), 2);

    // A second settlement of the settled title is refused by the balance check.
    db::Recordset outra = baixas({{12, "07/03/2024", Decimal::deTexto("0.1").value()}});
    // A try block is used instead of EXPECT_THROW because both parts of the error are compared:
    // the origin names the operation and the description carries the reason with the title's
    // details.
    try {
        baixa(outra, c, kBaixaTitulos);
        ADD_FAILURE() << "settled twice";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.origem(), "Erro na baixa de duplicata do contas a pagar");
        EXPECT_EQ(e.descricao(),
                  "Saldo da duplicata do contas a pagar menor ou igual a zero.\r\nFilial.: 001\r\n"
                  "Duplicata.: 2400003\r\nParcela.: 000002\r\nFornecedor.: FORNECEDOR DEZ DE BRASÍLI");
    }
}

// The four kinds run one after another on the same database, so the numbers build on each other:
// batches 17, 18 and 19 and postings 1 and 2. Inserting a step in the middle shifts the numbers
// expected after it.
TEST_F(Baixa, BatchChequeSupplierCreditAndFundVerba)
{
    // A batch 16 already present makes the next one 17, which proves that the number follows the
    // highest existing one. The history shows it padded to six digits, 000017.
    AbreConsulta("INSERT INTO PG_DEB_LOTE (CD_EMP, CD_PG_DEB_LOTE) VALUES (1, 16)");
    // Kind 2: one posting of 150 for the batch.
    db::Recordset b = baixas({{10, "05/03/2024", Decimal(100)}, {11, "05/03/2024", Decimal(50)}});
    db::Recordset c = cheques();
    ASSERT_TRUE(baixa(b, c, kBaixaLote, "05/03/2024"));
    EXPECT_EQ(linhas("BC_LANC", "VLR_LANC, HIST_LANC, DT_LANCTO", "CD_BC_LANC"),
              (V{"150|PAGTO DE DUPLICATAS DIVERSAS EM 05/03/2024 LOTE DE NR.: 000017|05/03/2024"}));
    // Each settlement of the batch is linked to it by title and settlement number; both titles are
    // at their first settlement.
    EXPECT_EQ(linhas("PG_DEB_LOTE_PG_DEB", "CD_PG_DEB_LOTE, CD_PG_CRED, CD_DP_LANC", "CD_PG_CRED"),
              (V{"17|10|1", "17|11|1"}));
    // The batch suffix is appended to the composed history after the supplier name, which is
    // expected with 25 characters, the accented letter counted as one.
    EXPECT_EQ(linhas("PG_DEB", "HIST", "CD_PG_CRED", "CD_PG_CRED = 11"),
              (V{"PGTO DUP.  Nº 2400002-01 TITULO.: NF 56 FIL.: 001 - FORNECEDOR DEZ DE BRASÍLI LOTE DE "
                 "PGTO."}));

    // Kind 0 with a cheque of 300 for two titles: one posting for the cheque.
    db::Recordset b2 = baixas({{13, "06/03/2024", Decimal(150)}, {13, "06/03/2024", Decimal(52)}});
    // Passing true to cheques supplies the cheque. Both payments go to title 13, and 150 + 52 =
    // 202 clears it.
    db::Recordset chq = cheques(true);
    ASSERT_TRUE(baixa(b2, chq, kBaixaTitulos));
    EXPECT_EQ(linhas("BC_CHQ_LANC",
                     "CD_CHQ_LANC, NR_CHQ, SERIE_CHQ, ANO_CHQ, VLR_CHQ, DT_VENCTO_CHQ, DT_PREV_COMP_CHQ",
                     "CD_CHQ_LANC"),
              (V{"1|123|A|2024|300|-|08/03/2024"}));
    // One cheque row covers both settlements, so the link table repeats cheque 1 with settlements
    // 1 and 2 of title 13.
    EXPECT_EQ(linhas("BC_CHQ_LANC_CPL", "CD_CHQ_LANC, CD_PG_CRED, CD_DP_LANC", "CD_DP_LANC"),
              (V{"1|13|1", "1|13|2"}));
    // The posting carries the cheque's own value of 300, not the 202 paid on the title, and its
    // clearing date is the cheque's expected one, 08/03/2024. It is number 2 because the batch
    // above took number 1.
    EXPECT_EQ(linhas("BC_LANC", "CD_BC_LANC, VLR_LANC, HIST_LANC, DT_COMP", "CD_BC_LANC", "CD_BC_LANC = 2"),
              (V{"2|300|PAGTO DUPLICATA ATRAVES CHEQUE Nº 0000123 SERIE: A|08/03/2024"}));
    EXPECT_EQ(linhas("BC_LANC_BC_CHQ_LANC", "CD_BC_LANC, CD_CHQ_LANC", "CD_BC_LANC"), (V{"2|1"}));
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 13"), (V{"0|1"}));
    // The same cheque again is refused.
    AbreConsulta("UPDATE PG_CRED SET SLD_DP = 50, STS_DP = 0 WHERE CD_PG_CRED = 11");
    // With its earlier settlement removed and its balance back at 50, title 11 could well take a
    // payment of 10. What remains to refuse the call is the cheque, which has the same data as the
    // one already written.
    AbreConsulta("DELETE FROM PG_DEB WHERE CD_PG_CRED = 11");
    db::Recordset b3 = baixas({{11, "07/03/2024", Decimal(10)}});
    db::Recordset chq2 = cheques(true);
    EXPECT_THROW(baixa(b3, chq2, kBaixaTitulos), ErroSistema);

    // Kind 1: a batch and a supplier debit, no posting; kind 3: the fund link and one posting.
    AbreConsulta("DELETE FROM PG_DEB");
    // An untouched title owes its value plus its other expenses, and status 0 goes with that full
    // balance. This reopens all titles for the two kinds that follow.
    AbreConsulta("UPDATE PG_CRED SET SLD_DP = VLR_DP + VLR_DESP_OUTR, STS_DP = 0");
    // Counted at this point because the supplier-credit kind must leave the number of bank
    // postings unchanged.
    const long long postagens = contaLinhas("BC_LANC");
    db::Recordset b4 = baixas({{10, "07/03/2024", Decimal(40)}, {11, "07/03/2024", Decimal(10)}});
    // The second recordset changes its meaning with the kind: cheques for kinds 0 and 2, the
    // supplier credit here, the fund further down. The credit used is 50, equal to 40 + 10
    // settled, while the invoice itself is worth 70.
    db::Recordset credito =
        matriz({"CD_FILIAL", "CdCredForn", "CdForn", "VlrLanc", "NotaFiscal", "CdNF", "VlrNotaFiscal"},
               {{1LL, 44LL, 10LL, Decimal(50), std::string("9001"), 801LL, Decimal(70)}});
    ASSERT_TRUE(baixa(b4, credito, kBaixaCreditoFornecedor));
    EXPECT_EQ(contaLinhas("BC_LANC"), postagens);
    EXPECT_EQ(linhas("PG_DEB_LOTE_PG_DEB", "CD_PG_CRED", "CD_PG_CRED", "CD_PG_DEB_LOTE = 18"),
              (V{"10", "11"}));
    EXPECT_EQ(linhas("PG_DEB_FORN", "CD_FORN, VLR_DEB, DS_HIST", "CD_DEB_FORN"),
              (V{"10|50|PGTO. POR VINCULAÇÃO COM A DEVOLUÇÃO DE COMPRAS NOTA FISCAL 9001 LOTE PAGTO.: 18"}));
    // This row joins the batch 18, the new supplier debit 1 and the supplier credit 44 that paid
    // for it, with the 50 used.
    EXPECT_EQ(linhas("PG_DEB_FORN_PG_DEB", "CD_FILIAL, CD_PG_DEB_LOTE, CD_DEB_FORN, CD_CRED_FORN, VLR_LANC",
                     "CD_DEB_FORN"),
              (V{"1|18|1|44|50"}));
    // For this kind the history is not composed from the title and supplier as it is for kinds 0
    // and 2; both settlements keep the plain text expected here.
    EXPECT_EQ(linhas("PG_DEB", "CD_PG_CRED, HIST", "CD_PG_CRED"), (V{"10|DO CHAMADOR", "11|DO CHAMADOR"}));

    db::Recordset b5 = baixas({{13, "08/03/2024", Decimal(60)}, {13, "08/03/2024", Decimal(40)}});
    db::Recordset verba = matriz({"CD_FND_VERBA", "CD_FILIAL", "Cd_Nf"}, {{3LL, 1LL, 500LL}});
    ASSERT_TRUE(baixa(b5, verba, kBaixaVerba, "08/03/2024"));
    // The fund recordset has one row, so one link is written, and it points to the first of the
    // two settlements of title 13.
    EXPECT_EQ(linhas("CG_FND_VERBA_EST_NF_ENT_PG_DEB",
                     "CD_FND_VERBA, CD_FILIAL, CD_NF, CD_PG_CRED, CD_DP_LANC", "CD_DP_LANC"),
              (V{"3|1|500|13|1"}));
    // Postings from the earlier kinds are still in the table, so the newest one is picked by
    // descending number. It holds 60 + 40 = 100 for the whole batch.
    EXPECT_EQ(linhas("BC_LANC", "TOP 1 VLR_LANC, HIST_LANC", "CD_BC_LANC DESC"),
              (V{"100|PAGTO DE DUPLICATAS DIVERSAS EM 08/03/2024 LOTE DE NR.: 000019"}));
}

TEST_F(Baixa, RefusalsWarningsAndAFailureHalfWay)
{
    // The snapshot is compared after each group of refusals. A refusal that leaves even one row
    // behind in the tables it covers shows up as a difference.
    const V antes = estadoTabelas();
    db::Recordset c = cheques();
    // Net value 10 - 15 - 6 is refused.
    db::Recordset b = baixas({{10, "05/03/2024", Decimal(10), Decimal(0), Decimal(15), Decimal(6)}});
    // The caller owns the transaction: the engine raises its error, and the caller's rollback
    // discards whatever had been written by then.
    gConexao.iniciaTransacao();
    try {
        baixa(b, c, kBaixaTitulos);
        ADD_FAILURE() << "negative payment accepted";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.origem(), "Valor de pagamento de duplicata menor ou igual a zero");
        // A search from the end limited to position 0 is a starts-with test, so the rest of the
        // title's details is left unchecked here.
        EXPECT_EQ(gMsgErro.rfind("Valor de pagamento de duplicata menor ou igual a zero.\r\nFilial.: 001", 0),
                  0u);
    }
    gConexao.desfaz();
    EXPECT_EQ(estadoTabelas(), antes);

    // A missing column or setting: a warning, False, nothing written.
    db::Recordset semDevo =
        matriz({"Cd_Filial", "Cd_Pg_Cred", "Dt_Pagto", "Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp",
                "Cd_Hist", "Cd_Doc", "Cd_Cnt", "Hist", "Cd_Dp_Lanc"},
               {});
    // The matrix has no rows either, yet the answer is about the missing column. The columns are
    // therefore checked before the rows, since an empty matrix with all its columns raises an
    // error further down.
    EXPECT_FALSE(baixa(semDevo, c, kBaixaTitulos));
    EXPECT_EQ(ui.caixas.back().texto,
              "  Matriz informada para a geração da baixa de duplicatas,\r\ncom ausencia do(s) "
              "seguinte(s) campo(s) obrigatorio(s):\r\nVLR_DEVO\r\n");
    // The cheque matrix is checked for its own columns and has its own message. It has no series
    // column either, but the message asks for the value alone.
    db::Recordset semValor = matriz({"Cd_Filial", "Nr_Chq", "Ano_Chq", "Cd_Cnt", "Dt_Pagto"}, {});
    // Only the title is given, the other fields take their defaults. That is enough for the calls
    // below, which all stop before settling anything.
    db::Recordset b1 = baixas({{10}});
    EXPECT_FALSE(baixa(b1, semValor, kBaixaTitulos));
    EXPECT_EQ(ui.caixas.back().texto,
              "  Matriz informada para geração da baixa de duplicatas,\r\ncom ausencia do(s) "
              "seguinte(s) campo(s) obrigatorio(s):\r\nVLR_CHQ\r\n");
    AbreConsulta("DELETE FROM PRC_EMP_CONFIG");
    EXPECT_FALSE(baixa(b1, c, kBaixaTitulos));
    EXPECT_EQ(ui.caixas.back().texto.rfind("Código de classificação não encontrado.\r\n", 0), 0u);
    // The state still compares equal although the settings table has just been emptied, so this
    // snapshot does not cover that table and the setting must be put back by hand.
    EXPECT_EQ(estadoTabelas(), antes);
    // Without this setting the following calls would end in the same warning and return False
    // instead of reaching the checks they are meant for.
    AbreConsulta("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES "
                 "(1, 'CD_CLAS_LANC_BANCARIO_RECBTO_CONTAS_A_PAGAR', '8')");
    // The kinds run from 0 to 3. An unknown kind raises an error, unlike a missing column or
    // setting, which gives a warning and False.
    EXPECT_THROW(baixa(b1, c, 4), ErroSistema);
    db::Recordset vazia = baixas({});
    EXPECT_THROW(baixa(vazia, c, kBaixaTitulos), ErroSistema);

    // The link insert refused half-way: everything back; then the same call succeeds once.
    executaNativo(
        "CREATE TRIGGER recusa BEFORE INSERT ON PG_DEB_BC_LANC BEGIN SELECT RAISE(ABORT, 'refused'); END");
    db::Recordset b2 = baixas({{10, "05/03/2024", Decimal(60)}});
    gConexao.iniciaTransacao();
    // ABORT undoes only the failing insert. The rows written by earlier statements stay in the
    // open transaction until the rollback below, which is why the state is compared after it.
    EXPECT_THROW(baixa(b2, c, kBaixaTitulos), ErroSistema);
    gConexao.desfaz();
    EXPECT_EQ(estadoTabelas(), antes);
    executaNativo("DROP TRIGGER recusa");
    db::Recordset b3 = baixas({{10, "05/03/2024", Decimal(100)}});
    ASSERT_TRUE(baixa(b3, c, kBaixaTitulos));
    // The payment of 100 has already cleared title 10, so repeating it must fail on the balance
    // and leave a single settlement row.
    db::Recordset b4 = baixas({{10, "05/03/2024", Decimal(100)}});
    EXPECT_THROW(baixa(b4, c, kBaixaTitulos), ErroSistema);
    EXPECT_EQ(contaLinhas("PG_DEB"), 1);
}

TEST_F(Baixa, ReversalRestoresWhatTheSettlementWrote)
{
    const V antes = estadoTabelas();
    db::Recordset c = cheques();
    db::Recordset b = baixas({{10, "05/03/2024", Decimal(30), Decimal(0), Decimal(0), Decimal(1)}});
    ASSERT_TRUE(baixa(b, c, kBaixaTitulos, "", -1));
    // The lookup gives the document code stored on settlement 1 of title 10, and 0 when the
    // settlement asked for does not exist.
    EXPECT_EQ(BuscaDocumentoBaixa(1, 10, 1), 1);
    EXPECT_EQ(BuscaDocumentoBaixa(1, 10, 2), 0);

    // Under a reconciliation lock the reversal is refused.
    AbreConsulta("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-03-05')");
    gConexao.iniciaTransacao();
    // The arguments used in these tests are branch, title, settlement, then the cheque or batch
    // number, the origin, a value that is 1 for payables and 0 for receivables, and last the
    // invoice number. The fields an origin does not need are passed as 0.
    EXPECT_THROW(ExcluiBaixa(1, 10, 1, 0, 1, 1, 0), ErroSistema);
    gConexao.desfaz();
    AbreConsulta("DELETE FROM BC_LANC_DT_CONC_BLQ");
    // With the lock gone the same call succeeds. The tax row, the posting and the links must go as
    // well as the settlement, or the comparison with the starting state fails.
    ASSERT_TRUE(ExcluiBaixa(1, 10, 1, 0, 1, 1, 0));
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_FALSE(ExcluiBaixa(1, 10, 1, 0, 1, 1, 0)); // gone
    EXPECT_TRUE(ExcluiBaixa(1, 10, 1, 0, 7, 1, 0));  // an origin without work

    // A cheque paying three settlements (two of one title) and a batch of two settlements of one title.
    db::Recordset b2 = baixas({{10, "06/03/2024", Decimal(100)},
                               {13, "06/03/2024", Decimal(100)},
                               {13, "06/03/2024", Decimal(100)}});
    db::Recordset chq = cheques(true);
    ASSERT_TRUE(baixa(b2, chq, kBaixaTitulos));
    // Title 13 owes 202 - 100 - 100 = 2 and gets status 2, the partly paid state. Status 1 goes
    // with a zero balance and 0 with a title nobody has paid.
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED IN (10, 13)"),
              (V{"10|0|1", "13|2|2"}));
    // Only the cheque number is given. The reversal has to find the three settlements through the
    // cheque's links and give title 13 both of its payments back.
    ASSERT_TRUE(ExcluiBaixa(0, 0, 0, 1, 5, 1, 0));
    EXPECT_EQ(estadoTabelas(), antes);

    db::Recordset b3 = baixas(
        {{13, "07/03/2024", Decimal(50)}, {13, "07/03/2024", Decimal(52)}, {11, "07/03/2024", Decimal(20)}});
    ASSERT_TRUE(baixa(b3, c, kBaixaLote, "07/03/2024"));
    // A CNAB batch of status 2 does not hold the reversal; of another status it does.
    AbreConsulta("INSERT INTO BC_LANC_CNAB_LOTE (CD_EMP, CD_LOTE, STS_LOTE) VALUES (1, 5, 2), (1, 6, 1)");
    // Only CNAB batch 5 is linked to the postings. Batch 6 has no link, so its status 1 must not
    // hold anything.
    AbreConsulta(
        "INSERT INTO BC_LANC_CNAB_LOTE_BC_LANC (CD_EMP, CD_LOTE, CD_BC_LANC) SELECT 1, 5, CD_BC_LANC FROM "
        "PG_DEB_LOTE_BC_LANC");
    EXPECT_EQ(BuscaLoteCnab(1, 13), 0);
    AbreConsulta("UPDATE BC_LANC_CNAB_LOTE SET STS_LOTE = 0 WHERE CD_LOTE = 5");
    EXPECT_EQ(BuscaLoteCnab(1, 13), 5);
    // The engine does not hand back the number of the batch it created, so the test takes the
    // highest one.
    const long long lote = AbreConsulta("SELECT MAX(CD_PG_DEB_LOTE) AS L FROM PG_DEB_LOTE")["L"].inteiro();
    try {
        ExcluiBaixa(0, 0, 0, static_cast<long>(lote), 9, 1, 0);
        ADD_FAILURE() << "reversed under a CNAB batch";
    } catch (const ErroSistema&) {
        // The message names the CNAB batch that holds the reversal, padded to six digits, and not
        // the payment batch that was asked for.
        EXPECT_EQ(gMsgErro,
                  "Exclusão não permitida!\r\nDuplicata(s) vínculada(s) com DOC/TED Lote nº..: 000005");
    }
    // The batch rows and their links are both removed, which frees the reversal and leaves nothing
    // of the test's own data in the way of the final comparison.
    AbreConsulta("DELETE FROM BC_LANC_CNAB_LOTE");
    AbreConsulta("DELETE FROM BC_LANC_CNAB_LOTE_BC_LANC");
    ASSERT_TRUE(ExcluiBaixa(0, 0, 0, static_cast<long>(lote), 9, 1, 0));
    EXPECT_EQ(estadoTabelas(), antes);
}

// The reversal adds the amount back in the statement, rounded there: money is a binary floating-point
// column in the embedded database, where 0.2 + 0.1 would not give back the title's 0.3 and its status.
TEST_F(Baixa, ReversalAddsTheAmountBackExactToTheCent)
{
    const V antes = estadoTabelas();
    db::Recordset c = cheques();
    db::Recordset b =
        baixas({{12, "05/03/2024", *Decimal::deTexto("0.1")}, {12, "06/03/2024", *Decimal::deTexto("0.2")}});
    ASSERT_TRUE(baixa(b, c, kBaixaTitulos));
    ASSERT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 12"), (V{"0|1"}));
    // The later settlement is taken back first: 0 + 0.2 = 0.2, still short of 0.3, so the status
    // becomes 2.
    ASSERT_TRUE(ExcluiBaixa(1, 12, 2, 0, 1, 1, 0));
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 12"), (V{"0.2|2"}));
    // Now 0.2 + 0.1 must equal the title's 0.3 exactly. A remainder in the last binary digit would
    // leave the title marked as partly paid instead of status 0.
    ASSERT_TRUE(ExcluiBaixa(1, 12, 1, 0, 1, 1, 0));
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 12"), (V{"0.3|0"}));
    EXPECT_EQ(estadoTabelas(), antes);
}

TEST_F(Baixa, SupplierDebitBatchReversalAndASettlementWithoutPosting)
{
    // A supplier-credit settlement (a batch and a supplier debit) taken back whole as origin 8.
    const V antes = estadoTabelas();
    // Row counts cannot be negative, so a sum of 0 proves that each of the six tables is empty.
    auto escrito = [] {
        return contaLinhas("PG_DEB") + contaLinhas("PG_DEB_IMPOSTO") + contaLinhas("PG_DEB_LOTE") +
               contaLinhas("PG_DEB_LOTE_PG_DEB") + contaLinhas("PG_DEB_FORN_PG_DEB") + contaLinhas("BC_LANC");
    };
    db::Recordset b = baixas({{10, "07/03/2024", Decimal(40)}, {11, "07/03/2024", Decimal(10)}});
    db::Recordset credito =
        matriz({"CD_FILIAL", "CdCredForn", "CdForn", "VlrLanc", "NotaFiscal", "CdNF", "VlrNotaFiscal"},
               {{1LL, 44LL, 10LL, Decimal(50), std::string("9001"), 801LL, Decimal(70)}});
    ASSERT_TRUE(baixa(b, credito, kBaixaCreditoFornecedor));
    // 100 - 40 = 60 and 50 - 10 = 40: both titles are partly paid, so the reversal has to restore
    // the balance and also bring status 2 back to 0.
    EXPECT_EQ(linhas("PG_CRED", "CD_PG_CRED, SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED IN (10, 11)"),
              (V{"10|60|2", "11|40|2"}));
    const long long lote = AbreConsulta("SELECT MAX(CD_PG_DEB_LOTE) AS L FROM PG_DEB_LOTE")["L"].inteiro();
    ASSERT_TRUE(ExcluiBaixa(0, 0, 0, static_cast<long>(lote), 8, 1, 0));
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_EQ(escrito(), 0);
    EXPECT_FALSE(ExcluiBaixa(0, 0, 0, static_cast<long>(lote), 8, 1, 0)); // nothing of it left

    // SemLancamentoBancario other than 0: the settlement and the title's balance, no bank posting.
    db::Recordset c = cheques();
    db::Recordset b2 = baixas({{13, "08/03/2024", Decimal(202)}});
    // The engine is called directly because the baixa calls in the other tests do not pass the
    // argument that suppresses the posting. A payment of 202 still clears title 13.
    ASSERT_TRUE(GeraBaixaDuplicatas(b2, c, 1, 1, kBaixaTitulos, "", -1));
    EXPECT_EQ(linhas("PG_DEB", "CD_PG_CRED, CD_DP_LANC, VL_PGTO", "CD_PG_CRED"), (V{"13|1|202"}));
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = 13"), (V{"0|1"}));
    // No pending CNAB row is expected either, even though -1 is passed as in the earlier test that
    // left two: those rows go with the postings.
    EXPECT_EQ(contaLinhas("BC_LANC") + contaLinhas("PG_DEB_BC_LANC") + contaLinhas("BC_LANC_CNAB_PEND"), 0);
}

// Fixture for the receivables side, where the receipts are inserted ready-made instead of being
// created by the settlement engine.
class Receber : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        // Receivable 1 owes 100 - (30 + 5) - 25 = 40. Receivable 2 was cleared by one receipt of
        // 80, through batch 9. Receivable 3 was cleared by 20 + 30, the 20 being tied to invoice
        // 500. Receipt 1 of receivable 1 also carries posting 70, a glosa of 5 against an
        // agreement balance of 3, and 30 of the fund's 100. Balances, statuses and receipts must
        // stay consistent when a row is changed.
        executaNativo(R"SQL(
INSERT INTO RC_DEB (CD_EMP, CD_FILIAL, CD_RC_DEB, VLR_DP, SLD_DP, STS_DP, VLR_DESP_OUTR) VALUES
  (1, 1, 1, 100, 40, 2, 0), (1, 1, 2, 80, 0, 1, 0), (1, 1, 3, 50, 0, 1, 0);
INSERT INTO RC_CRED (CD_EMP, CD_FILIAL, CD_RC_DEB, CD_DP_LANC, DT_PAG, VLR_PGTO, VL_DESC, VLR_GLOSA, VLR_IMP) VALUES
  (1, 1, 1, 1, '2024-03-01', 30, 0, 5, 0), (1, 1, 1, 2, '2024-03-02', 25, 0, 0, 0),
  (1, 1, 2, 1, '2024-03-03', 80, 0, 0, 0), (1, 1, 3, 1, '2024-03-04', 20, 0, 0, 0),
  (1, 1, 3, 2, '2024-03-04', 30, 0, 0, 0);
INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES (1, 70, 30, '2024-03-01'), (1, 71, 80, '2024-03-03');
INSERT INTO RC_CRED_BC_LANC (CD_EMP, CD_FILIAL, CD_RC_DEB, CD_DP_LANC, CD_BC_LANC) VALUES (1, 1, 1, 1, 70);
INSERT INTO RC_CRED_LOTE (CD_EMP, CD_RC_CRED_LOTE) VALUES (1, 9);
INSERT INTO RC_CRED_LOTE_BC_LANC (CD_EMP, CD_RC_CRED_LOTE, CD_BC_LANC) VALUES (1, 9, 71);
INSERT INTO RC_CRED_LOTE_RC_CRED (CD_EMP, CD_RC_CRED_LOTE, CD_FILIAL, CD_RC_DEB, CD_DP_LANC) VALUES (1, 9, 1, 2, 1);
INSERT INTO RC_CLI_CONV_GLOSA (CD_EMP, CD_GRP_ECON, CD_CONV, VLR_SLD_GLOSA) VALUES (1, 4, 6, 3);
INSERT INTO RC_CLI_CONV_GLOSA_RC_CRED (CD_EMP, CD_GRP_ECON, CD_CONV, CD_FILIAL, CD_RC_DEB, CD_DP_LANC) VALUES
  (1, 4, 6, 1, 1, 1);
INSERT INTO CG_FND_VERBA (CD_EMP, CD_FND_VERBA, VLR_RECB) VALUES (1, 3, 100);
INSERT INTO CG_FND_VERBA_RECB (CD_EMP, CD_FND_VERBA, CD_FND_VERBA_RECB, VLR_RECB) VALUES (1, 3, 1, 30);
INSERT INTO CG_FND_VERBA_RC_CRED (CD_EMP, CD_FND_VERBA, CD_FND_VERBA_RECB, CD_FILIAL_VERBA, CD_FILIAL, CD_RC_DEB,
                                  CD_DP_LANC) VALUES (1, 3, 1, 2, 1, 1, 1);
INSERT INTO RC_CRED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, CD_RC_DEB, CD_DP_LANC) VALUES (1, 1, 500, 3, 1);
)SQL");
    }
};

// A receipt batch gives each receivable its receipt back on the balance the database holds, rounded in
// the statement to the four decimals receipts keep; the status follows the balance it then has.
TEST_F(Receber, ReceiptBatchReversalAddsBackExactly)
{
    // The amounts are kept as text because they go straight into SQL and the result is compared as
    // text, so no conversion in the test can hide a rounding error.
    const struct {
        const char* vlrDp;
        const char* saldo;
        const char* pgto;
        const char* depois;
    } casos[] = {{"0.3", "0.2", "0.1", "0.3|0"}, {"10.0055", "0.0001", "10.0054", "10.0055|0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pgto);
        gConexao.iniciaTransacao(); // each case undone after it
        // The starting balance is the value less the receipt, 10.0055 - 10.0054 = 0.0001 in the
        // second case. Rounding the sum to cents would give 10.01 and miss the title's value.
        executaNativo(std::string("UPDATE RC_DEB SET VLR_DP = ") + c.vlrDp + ", SLD_DP = " + c.saldo +
                      ", STS_DP = 2 WHERE CD_RC_DEB = 2; UPDATE RC_CRED SET VLR_PGTO = " + c.pgto +
                      " WHERE CD_RC_DEB = 2");
        ASSERT_TRUE(ExcluiBaixa(0, 0, 0, 9, 12, 0, 0));
        EXPECT_EQ(linhas("RC_DEB", "SLD_DP, STS_DP", "CD_RC_DEB", "CD_RC_DEB = 2"), (V{c.depois}));
        gConexao.desfaz();
    }
}

TEST_F(Receber, ReceiptBatchAndInvoiceReversals)
{
    EXPECT_EQ(BuscaSaldoReceber(1, 1), Decimal(40)); // 100 - (30 + 5) - (25)
    // An unknown receivable gives a zero balance rather than an error, so a caller cannot tell it
    // from one that is fully paid.
    EXPECT_EQ(BuscaSaldoReceber(1, 99), Decimal(0));

    // The glosa added by receipt 1 (5) no longer fits the balance (3).
    gConexao.iniciaTransacao();
    try {
        ExcluiBaixa(1, 1, 1, 0, 0, 0, 0);
        ADD_FAILURE() << "glosa taken back beyond the balance";
    } catch (const ErroSistema&) {
        // Taking back 5 from a balance of 3 would make it negative. Both amounts appear in the
        // message with a decimal comma and two places.
        EXPECT_EQ(gMsgErro,
                  "Saldo de Glosa de convênio insuficiente para completar a transação.\r\nSaldo Glosa do "
                  "convênio................: 3,00\r\nValor de cancelamento de Glosa ....: 5,00");
    }
    gConexao.desfaz();
    // A balance of exactly 5 is enough: the reversal may bring it down to 0.
    AbreConsulta("UPDATE RC_CLI_CONV_GLOSA SET VLR_SLD_GLOSA = 5");
    ASSERT_TRUE(ExcluiBaixa(1, 1, 1, 0, 0, 0, 0));
    // The receipt and its glosa both return to the balance, 40 + 30 + 5 = 75.
    EXPECT_EQ(linhas("RC_DEB", "SLD_DP, STS_DP", "CD_RC_DEB", "CD_RC_DEB = 1"),
              (V{"75|2"})); // receipt 2 stays
    EXPECT_EQ(linhas("RC_CLI_CONV_GLOSA", "VLR_SLD_GLOSA", "CD_CONV"), (V{"0"}));
    // The fund loses the receipt's share, 100 - 30 = 70, and its receipt date is expected as
    // 15/03/2024, not the date of the receipt taken back.
    EXPECT_EQ(linhas("CG_FND_VERBA", "VLR_RECB, DT_RECEB", "CD_FND_VERBA"), (V{"70|15/03/2024"}));
    EXPECT_EQ(contaLinhas("CG_FND_VERBA_RECB") + contaLinhas("CG_FND_VERBA_RC_CRED"), 0);
    // Posting 70 went with its receipt, while 71 belongs to batch 9 and stays until that batch is
    // reversed.
    EXPECT_EQ(linhas("BC_LANC", "CD_BC_LANC", "CD_BC_LANC"), (V{"71"}));
    // A repeated reversal of a single receipt returns True, whereas the same repetition on a
    // payables settlement returns False.
    EXPECT_TRUE(ExcluiBaixa(1, 1, 1, 0, 0, 0, 0)); // nothing left to do

    ASSERT_TRUE(ExcluiBaixa(0, 0, 0, 9, 12, 0, 0));
    EXPECT_EQ(linhas("RC_DEB", "SLD_DP, STS_DP", "CD_RC_DEB", "CD_RC_DEB = 2"), (V{"80|0"}));
    EXPECT_EQ(contaLinhas("BC_LANC") + contaLinhas("RC_CRED_LOTE") + contaLinhas("RC_CRED_LOTE_RC_CRED"), 0);

    // The invoice's receipt goes; the receivable keeps its other receipt's effect.
    ASSERT_TRUE(ExcluiBaixa(1, 0, 0, 0, 15, 0, 500));
    // Only the 20 tied to invoice 500 comes back, 0 + 20 = 20. The receipt of 30 stays, hence
    // status 2 and not 0.
    EXPECT_EQ(linhas("RC_DEB", "SLD_DP, STS_DP", "CD_RC_DEB", "CD_RC_DEB = 3"), (V{"20|2"}));
    EXPECT_EQ(linhas("RC_CRED", "CD_RC_DEB, CD_DP_LANC", "CD_RC_DEB, CD_DP_LANC"), (V{"1|2", "3|2"}));
}

// RAISE(IGNORE) skips the row without an error, so the statement looks successful and changes
// nothing. The reversal must notice this and return False rather than report a success that left
// the link or balance standing.
TEST_F(Receber, AGlosaLinkOrBalanceTheDatabaseLeavesAsItWasFailsTheReversal)
{
    // The balance covers the glosa of 5, so that the trigger and not the balance check is what
    // stops the reversal.
    AbreConsulta("UPDATE RC_CLI_CONV_GLOSA SET VLR_SLD_GLOSA = 5");
    // Both triggers share one name, which lets a single DROP in the loop serve either of them.
    for (const char* gatilho :
         {"CREATE TRIGGER FICA BEFORE DELETE ON RC_CLI_CONV_GLOSA_RC_CRED BEGIN SELECT RAISE(IGNORE); END",
          "CREATE TRIGGER FICA BEFORE UPDATE ON RC_CLI_CONV_GLOSA BEGIN SELECT RAISE(IGNORE); END"}) {
        executaNativo(gatilho);
        gConexao.iniciaTransacao();
        EXPECT_FALSE(ExcluiBaixa(1, 1, 1, 0, 0, 0, 0)) << gatilho;
        gConexao.desfaz();
        executaNativo("DROP TRIGGER FICA");
    }
    ASSERT_TRUE(ExcluiBaixa(1, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(linhas("RC_CLI_CONV_GLOSA", "VLR_SLD_GLOSA", "CD_CONV"), (V{"0"}));
    EXPECT_EQ(contaLinhas("RC_CLI_CONV_GLOSA_RC_CRED"), 0);
}

// Two workstations on one database file: what no settlement can be is refused inside the caller's
// transaction with its message and the title's detail lines, and the rollback leaves every row of the
// payables and bank tables as it was; a title cancelled at the other workstation is refused although
// its balance is still open.
namespace {
// One refused settlement: what happened before it, the payment tried and the message expected,
// without the detail lines that the test adds.
struct Recusa {
    const char* nome;
    std::vector<std::string> outra; // what the other workstation wrote first
    Pagamento pagamento;
    const char* mensagem;
};
// All the cases pay title 10, so one detail text fits them all. It starts with a line break
// because it is glued directly to the message.
const char* kDetalheTitulo10 =
    "\r\nFilial.: 001\r\nDuplicata.: 2400001\r\nParcela.: 000001\r\nFornecedor.: FORNECEDOR DEZ DE BRASÍLI";
// The result is used without a check, so only literals that parse as a decimal may be passed.
Decimal dec(const char* t)
{
    return *Decimal::deTexto(t);
}
} // namespace

class BaixaRecusada : public Baixa, public ::testing::WithParamInterface<Recusa> {};

TEST_P(BaixaRecusada, ChangesNoRowAndSaysWhy)
{
    const Recusa& c = GetParam();
    // The other workstation's writes are finished before the snapshot is taken, so they count as
    // the starting state and not as a change made by the refused settlement.
    OutraEstacao(banco.arquivo()).executa(c.outra);
    const V antes = linhasPagarBanco();
    db::Recordset b = baixas({c.pagamento});
    db::Recordset ch = cheques();
    gConexao.iniciaTransacao();
    EXPECT_THROW(baixa(b, ch, kBaixaTitulos), ErroSistema);
    gConexao.desfaz();
    // The message is read after the rollback, so it must outlive the transaction in which the
    // error was raised.
    EXPECT_EQ(gMsgErro, std::string(c.mensagem) + kDetalheTitulo10);
    EXPECT_EQ(linhasPagarBanco(), antes);
}

// The message shows which check spoke first. A payment of -10 is reported as negative, not as
// below zero net; interest of -1 is refused although 10 - 1 is positive. A zero payment fails even
// with interest of 5, and a return of 12 on a payment of 10 leaves -2. Against the 60 left by the
// other workstation, 60.01 is one cent too much. On a title already at 0 the complaint is the
// empty balance, not the excess.
INSTANTIATE_TEST_SUITE_P(
    Casos, BaixaRecusada,
    ::testing::Values(
        Recusa{"cancelada_na_outra_estacao",
               {"UPDATE PG_CRED SET STS_DP = 3 WHERE CD_PG_CRED = 10"},
               {10, "05/03/2024", Decimal(100)},
               "Duplicata do contas a pagar cancelada."},
        Recusa{"pagamento_negativo", {}, {10, "05/03/2024", Decimal(-10)},
               "Valor negativo informado na baixa de duplicata."},
        Recusa{"juros_negativos", {}, {10, "05/03/2024", Decimal(10), Decimal(-1)},
               "Valor negativo informado na baixa de duplicata."},
        Recusa{"desconto_negativo", {}, {10, "05/03/2024", Decimal(10), Decimal(0), Decimal(-1)},
               "Valor negativo informado na baixa de duplicata."},
        Recusa{"imposto_negativo", {}, {10, "05/03/2024", Decimal(10), Decimal(0), Decimal(0), Decimal(-1)},
               "Valor negativo informado na baixa de duplicata."},
        Recusa{"devolucao_negativa",
               {},
               {10, "05/03/2024", Decimal(10), Decimal(0), Decimal(0), Decimal(0), Decimal(-1)},
               "Valor negativo informado na baixa de duplicata."},
        Recusa{"pagamento_zero_com_juros", {}, {10, "05/03/2024", Decimal(0), Decimal(5)},
               "Valor de pagamento de duplicata menor ou igual a zero."},
        Recusa{"devolucao_acima_do_pagamento",
               {},
               {10, "05/03/2024", Decimal(10), Decimal(0), Decimal(0), Decimal(0), Decimal(12)},
               "Valor de pagamento de duplicata menor ou igual a zero."},
        Recusa{"acima_do_saldo", {}, {10, "05/03/2024", Decimal(150)},
               "Valor de pagamento de duplicata maior que o saldo."},
        Recusa{"acima_do_que_a_outra_estacao_deixou",
               {"INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, "
                "VL_IMP, VLR_DEVOLUCAO) VALUES (1, 1, 10, 1, '2024-03-04', 40, 0, 0, 0, 0)",
                "UPDATE PG_CRED SET SLD_DP = 60, STS_DP = 2 WHERE CD_PG_CRED = 10"},
               {10, "05/03/2024", dec("60.01")},
               "Valor de pagamento de duplicata maior que o saldo."},
        Recusa{"liquidada_na_outra_estacao",
               {"INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, "
                "VL_IMP, VLR_DEVOLUCAO) VALUES (1, 1, 10, 1, '2024-03-04', 100, 0, 0, 1.5, 0)",
                "UPDATE PG_CRED SET SLD_DP = 0, STS_DP = 1 WHERE CD_PG_CRED = 10"},
               {10, "05/03/2024", dec("98.5"), Decimal(0), Decimal(0), dec("1.5")},
               "Saldo da duplicata do contas a pagar menor ou igual a zero."}),
    [](const ::testing::TestParamInfo<Recusa>& i) { return std::string(i.param.nome); });

// Every settlement followed by its reversal (the last first) gives back the very rows it started from:
// amounts of two and three decimals (whose balance the reversal keeps to the fourth place), a title
// with a withheld tax, interest and discount, and a title settled in full.
namespace {
// One round trip: the payments of a single title in order, and the balance and status expected
// between the settlements and their reversal.
struct IdaEVolta {
    const char* nome;
    std::vector<Pagamento> pagamentos;
    const char* saldoLiquidada; // SLD_DP|STS_DP after the settlements
};
} // namespace

class BaixaEstornada : public Baixa, public ::testing::WithParamInterface<IdaEVolta> {};

TEST_P(BaixaEstornada, GivesBackIdenticalRows)
{
    const IdaEVolta& c = GetParam();
    const V antes = linhasPagarBanco();
    // The title is taken from the first payment, so the payments of a case must all name the same
    // title.
    const long long titulo = c.pagamentos.front().titulo;
    // Each payment is a call of its own and gets the next settlement number from 1, which the
    // reversal loop below counts on.
    for (const Pagamento& p : c.pagamentos) {
        db::Recordset b = baixas({p});
        db::Recordset ch = cheques();
        ASSERT_TRUE(baixa(b, ch, kBaixaTitulos));
    }
    EXPECT_EQ(linhas("PG_CRED", "SLD_DP, STS_DP", "CD_PG_CRED", "CD_PG_CRED = " + std::to_string(titulo)),
              (V{c.saldoLiquidada}));
    // Counting down from the number of payments reverses the newest settlement first. Each
    // reversal is committed by itself, so the next one starts from stored balances.
    for (auto n = static_cast<long>(c.pagamentos.size()); n >= 1; --n) {
        gConexao.iniciaTransacao();
        ASSERT_TRUE(ExcluiBaixa(1, static_cast<long>(titulo), n, 0, 1, 1, 0));
        gConexao.confirma();
    }
    EXPECT_EQ(linhasPagarBanco(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BaixaEstornada,
    ::testing::Values(
        IdaEVolta{"duas_casas", {{11, "05/03/2024", dec("30.25")}, {11, "06/03/2024", dec("19.75")}}, "0|1"},
        IdaEVolta{"tres_casas", {{10, "05/03/2024", dec("10.005")}, {10, "06/03/2024", dec("10.005")}},
                  "79.99|2"},
        IdaEVolta{"tres_casas_ate_o_fim",
                  {{12, "05/03/2024", dec("0.105")}, {12, "06/03/2024", dec("0.195")}},
                  "0|1"},
        IdaEVolta{"imposto_retido", {{10, "05/03/2024", Decimal(100), Decimal(0), Decimal(0), dec("1.5")}},
                  "0|1"},
        IdaEVolta{"juros_e_desconto",
                  {{13, "05/03/2024", Decimal(100), Decimal(2), Decimal(1)}, {13, "06/03/2024", Decimal(102)}},
                  "0|1"}),
    [](const ::testing::TestParamInfo<IdaEVolta>& i) { return std::string(i.param.nome); });
