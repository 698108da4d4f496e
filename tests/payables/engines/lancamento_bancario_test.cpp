// The bank-posting engine by origin kind, its refusals, the replacement and deletion of a posting,
// and the supplier debits.
#include <gtest/gtest.h>

#include "fixture_pagar.h"
#include "payables/engines/debito_fornecedor.h"
#include "payables/engines/exclui_lancamento.h"
#include "payables/engines/lancamento_bancario.h"
#include "platform/erro.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// Rows are written as positional braces, so field order is part of each test. Trailing fields left
// out keep their defaults: {12, "07/03/2024"} means 100, PAGTO DP, type 1 and account 2.
struct Lanc {
    long long titulo = 10;
    std::string data = "05/03/2024";
    Decimal valor = Decimal(100);
    std::string hist = "PAGTO DP";
    // Read back as TP_LANC. In OtherOriginKindsWriteTheirLinks it also decides which apportionment
    // goes in: 1 the expense one, otherwise the revenue one.
    int credDeb = 1;
    long long conta = 2;
};

// The title goes into both Cd_Pg_Cred and Cd_Rc_Deb, so the same rows serve payment and receipt
// kinds. Dt_Comp exists as a column but is never filled, which is why DT_COMP later reads back as
// "-".
db::Recordset lancamentos(const std::vector<Lanc>& ls)
{
    db::Recordset rs;
    for (const char* n : {"Cd_Filial", "Cd_Cnt", "Vlr_Lanc", "Cd_Doc", "Cred_Deb", "Sld_Ini", "Cd_Tp_Lanc",
                          "Cd_Pg_Cred", "Cd_Rc_Deb"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("Hist", db::TipoCampo::Texto, 150);
    rs.acrescentaCampo("Hist_Lanc_Cpl", db::TipoCampo::Texto, 150);
    rs.acrescentaCampo("Dt_Lancto", db::TipoCampo::DataHora);
    rs.acrescentaCampo("Dt_Comp", db::TipoCampo::DataHora);
    rs.abre();
    for (const auto& l : ls) {
        rs.addNew();
        rs["Cd_Filial"] = db::Valor(1LL);
        rs["Cd_Cnt"] = db::Valor(l.conta);
        rs["Vlr_Lanc"] = db::Valor(l.valor);
        rs["Hist"] = db::Valor(l.hist);
        rs["Hist_Lanc_Cpl"] = db::Valor(std::string("cpl"));
        rs["Cd_Doc"] = db::Valor(3LL);
        rs["Cred_Deb"] = db::Valor(static_cast<long long>(l.credDeb));
        // The parsed date is dereferenced without a check, so data must be a real dd/mm/yyyy date.
        rs["Dt_Lancto"] = db::Valor(*DataHora::deTextoBr(l.data));
        rs["Sld_Ini"] = db::Valor(Decimal(0));
        rs["Cd_Tp_Lanc"] = db::Valor(8LL);
        rs["Cd_Pg_Cred"] = db::Valor(l.titulo);
        rs["Cd_Rc_Deb"] = db::Valor(l.titulo);
        rs.update();
    }
    // Hands the set over on its first row instead of wherever the last update left the cursor.
    rs.moveFirst();
    return rs;
}

// Link rows of payments (or receipts): branch 1, title, settlement, key 0.
db::Recordset pagamentos(const std::vector<std::pair<long long, long long>>& titulosLancs,
                         const char* colunaTitulo = "Cd_Pg_Cred")
{
    std::vector<std::vector<db::Valor>> l;
    // The trailing 0 is Cd_Bc_Lanc, a slot the engine fills in the caller's own record set; the
    // first test reads key 2 from it after the call.
    for (auto [t, d] : titulosLancs)
        l.push_back({1LL, t, d, 0LL});
    return matriz({"Cd_Filial", colunaTitulo, "Cd_Dp_Lanc", "Cd_Bc_Lanc"}, l);
}

// The 100 need not equal the posting's amount: the batch test posts 150 with this same line and
// still expects success.
db::Recordset rateioDespesa()
{
    db::Recordset rs = CriaMatrizDespesas();
    acrescentaDespesa(rs, 301, Decimal(100));
    return rs;
}

// Holds the arguments that the engine receives as named variables together with its result. lote
// can come back changed: a blank one returns as a date in the first test.
struct Execucao {
    long filial = 1, chave = 0;
    std::string lote;
    bool ok = false;
};

// Null pointers stand for the usual case: no return invoices, and the default expense line. The
// record sets go through by reference, so what the engine writes into them, such as the key or the
// history, stays visible to the test.
Execucao gera(db::Recordset& lanc, db::Recordset& vinc, long tipo, bool cnab = false,
              const std::string& lote = "", long chave = 0, db::Recordset* devolucoes = nullptr,
              db::Recordset* rateio = nullptr)
{
    Execucao r;
    r.lote = lote;
    r.chave = chave;
    db::Recordset vazio = rateioDespesa();
    r.ok = GeraLancamentoBancario(lanc, vinc, rateio ? *rateio : vazio, r.filial, tipo, r.chave, 0, r.lote,
                                  cnab, devolucoes);
    return r;
}

// The order of these names fixes the order inside each expected string: "1|100|2|PAGTO
// O'HARA|1|05/03/2024|CPL|8" is key 1, amount 100, account 2, history, type 1, date, complement,
// posting kind 8. A column added here changes every expectation that uses it.
const char* kColunasBcLanc =
    "CD_BC_LANC, VLR_LANC, CD_CNT, HIST_LANC, TP_LANC, DT_LANCTO, HIST_LANC_CPL, CD_TP_LANC";
} // namespace

// Adds nothing to BancoPagar except a suite name. GoogleTest builds a new fixture object per test,
// and the expected posting keys start again from 1 in each.
class LancamentoBancario : public BancoPagar {};

TEST_F(LancamentoBancario, PaymentsPostEachWithItsOwnKeyAndDate)
{
    // Two payments of two titles, then two payments of one title, without a batch date.
    db::Recordset lanc =
        lancamentos({{10, "05/03/2024", Decimal(100), "PAGTO O'HARA"}, {11, "06/03/2024", Decimal(50)}});
    // The links stand in the reverse order of the postings on purpose. Title 11 is the first link
    // but the second posting, so its row must end with key 2; matching by position would give it
    // 1.
    db::Recordset vinc = pagamentos({{11, 1}, {10, 1}});
    Execucao r = gera(lanc, vinc, 1, true);
    ASSERT_TRUE(r.ok);
    // With a blank lote the call returns the first posting's date, while the second posting keeps
    // its own 06/03/2024.
    EXPECT_EQ(r.lote, "05/03/2024");
    db::Recordset lanc2 = lancamentos({{12, "07/03/2024"}, {12, "08/03/2024", Decimal(20)}});
    // Both links name title 12, so title alone cannot tell them apart. Each posting has to use up
    // one row: settlement 1 goes with key 3 and settlement 2 with key 4.
    db::Recordset vinc2 = pagamentos({{12, 1}, {12, 2}});
    ASSERT_TRUE(gera(lanc2, vinc2, 1).ok);

    // Keys run on across calls, 1 and 2 from the first and 3 and 4 from the second. The apostrophe
    // in O'HARA must survive the insert, and the complement "cpl" is stored in capitals.
    EXPECT_EQ(linhas("BC_LANC", kColunasBcLanc, "CD_BC_LANC"),
              (V{"1|100|2|PAGTO O'HARA|1|05/03/2024|CPL|8", "2|50|2|PAGTO DP|1|06/03/2024|CPL|8",
                 "3|100|2|PAGTO DP|1|07/03/2024|CPL|8", "4|20|2|PAGTO DP|1|08/03/2024|CPL|8"}));
    EXPECT_EQ(linhas("PG_DEB_BC_LANC", "CD_FILIAL, CD_PG_CRED, CD_DP_LANC, CD_BC_LANC", "CD_BC_LANC"),
              (V{"1|10|1|1", "1|11|1|2", "1|12|1|3", "1|12|2|4"}));
    // Only the first call passed cnab as true, so postings 3 and 4 must not be pending here.
    EXPECT_EQ(linhas("BC_LANC_CNAB_PEND", "CD_BC_LANC", "CD_BC_LANC"), (V{"1", "2"}));
    // DT_CAD is the day of the run, so this holds only while the fixture pins today to 15/03/2024.
    EXPECT_EQ(linhas("BC_LANC", "DT_COMP, DT_CAD, CD_USU, ORIG_LANC", "CD_BC_LANC", "CD_BC_LANC = 1"),
              (V{"-|15/03/2024|1|0"}));
    vinc.moveFirst();
    EXPECT_EQ(vinc["Cd_Bc_Lanc"].inteiro(), 2); // title 11's row
}

// Kind 9 pays several titles with a single posting. The titles hang on the batch and the batch on
// the posting, so no direct title link is written.
TEST_F(LancamentoBancario, PaymentBatchAndCompanyCheque)
{
    // Batch 16 already exists, so the new batch must take 17, which appears in the history padded
    // to six digits as 000017.
    AbreConsulta("INSERT INTO PG_DEB_LOTE (CD_EMP, CD_PG_DEB_LOTE) VALUES (1, 16)");
    db::Recordset lanc =
        lancamentos({{10, "05/03/2024", Decimal(150), "PAGTO DE DUPLICATAS DIVERSAS EM 05/03/2024"}});
    db::Recordset vinc = pagamentos({{10, 1}, {11, 1}});
    Execucao r = gera(lanc, vinc, 9);
    ASSERT_TRUE(r.ok);
    lanc.moveFirst();
    // The batch number is appended in the caller's record set too, not just in the stored row.
    EXPECT_EQ(lanc["Hist"].texto(), "PAGTO DE DUPLICATAS DIVERSAS EM 05/03/2024 LOTE DE NR.: 000017");
    EXPECT_EQ(
        linhas("BC_LANC", kColunasBcLanc, "CD_BC_LANC"),
        (V{"1|150|2|PAGTO DE DUPLICATAS DIVERSAS EM 05/03/2024 LOTE DE NR.: 000017|1|05/03/2024|CPL|8"}));
    EXPECT_EQ(linhas("PG_DEB_LOTE", "CD_PG_DEB_LOTE, DT_LANCTO, CD_USU, DT_CAD", "CD_PG_DEB_LOTE",
                     "CD_PG_DEB_LOTE = 17"),
              (V{"17|05/03/2024|1|15/03/2024"}));
    EXPECT_EQ(linhas("PG_DEB_LOTE_BC_LANC", "CD_PG_DEB_LOTE, CD_BC_LANC", "CD_BC_LANC"), (V{"17|1"}));
    EXPECT_EQ(linhas("PG_DEB_LOTE_PG_DEB", "CD_PG_DEB_LOTE, CD_FILIAL, CD_PG_CRED, CD_DP_LANC", "CD_PG_CRED"),
              (V{"17|1|10|1", "17|1|11|1"}));
    EXPECT_EQ(contaLinhas("PG_DEB_BC_LANC"), 0);

    // A long history is cut to the column's 150 characters.
    db::Recordset longo = lancamentos({{10, "06/03/2024", Decimal(1), std::string(145, 'H')}});
    db::Recordset vinc2 = pagamentos({{10, 2}});
    ASSERT_TRUE(gera(longo, vinc2, 9).ok);
    longo.moveFirst();
    // 145 letters plus the five characters of " LOTE" make 150, so the rest of the suffix, batch
    // number included, is cut off.
    EXPECT_EQ(longo["Hist"].texto(), std::string(145, 'H') + " LOTE");

    // Origin 5: a company cheque paying two titles.
    db::Recordset cheque = lancamentos({{0, "07/03/2024", Decimal(300)}});
    // Kind 5 needs only the cheque number in its link rows; there is no Cd_Bc_Lanc to fill. Its
    // posting gets key 3 because the two batches above took 1 and 2.
    db::Recordset cheques = matriz({"Cd_Chq_Lanc"}, {{db::Valor(40LL)}, {db::Valor(41LL)}});
    ASSERT_TRUE(gera(cheque, cheques, 5).ok);
    EXPECT_EQ(linhas("BC_LANC_BC_CHQ_LANC", "CD_BC_LANC, CD_CHQ_LANC", "CD_CHQ_LANC"), (V{"3|40", "3|41"}));
}

// The cases share one database and each adds one posting, so a case's position is its key: kind 0
// gets 1, kind 3 gets 2, and so on up to kind 14 with 9. Inserting or reordering a case shifts the
// expected keys of those after it.
TEST_F(LancamentoBancario, OtherOriginKindsWriteTheirLinks)
{
    // Starting balance for kind 11, which takes its 30 off the 100 and leaves the expected 70.
    AbreConsulta(
        "INSERT INTO RC_CLI_CONV_GLOSA (CD_EMP, CD_GRP_ECON, CD_CONV, VLR_SLD_GLOSA) VALUES (1, 4, 6, 100)");
    // tabela and colunasTabela name what is read back once the case has run, and esperado holds
    // the whole table, not just the new row. Kind 7 shows it: BC_LANC lists keys 1 to 4, since
    // that case is checked through the posting itself.
    struct Caso {
        long tipo;
        std::vector<std::string> colunas;
        std::vector<db::Valor> linha;
        int credDeb;
        std::string tabela, colunasTabela;
        V esperado;
    } casos[] = {
        {0,
         {"Cd_Filial", "Cd_Rc_Deb", "Cd_Dp_Lanc", "Cd_Bc_Lanc"},
         {1LL, 10LL, 3LL, 0LL},
         2,
         "RC_CRED_BC_LANC",
         "CD_RC_DEB, CD_DP_LANC, CD_BC_LANC",
         {"10|3|1"}},
        {3,
         {"Cd_Chq_Lanc", "Ano", "Cd_Bc_Lanc"},
         {5LL, 2024LL, 0LL},
         1,
         "BC_LANC_CHQ_LANC",
         "CD_BC_LANC, ANO, CD_CHQ_LANC",
         {"2|2024|5"}},
        {6, {"Cd_Chq_Lanc", "Cd_Bc_Lanc"}, {7LL, 0LL}, 1, "PG_DESP_RAT_BC_LANC", "CD_BC_LANC", {"3"}},
        {7, {"Cd_Ctr"}, {1LL}, 1, "BC_LANC", "CD_BC_LANC", {"1", "2", "3", "4"}},
        {10,
         {"Cd_Filial", "Cd_Grp_Econ", "Dt_Mov", "Cd_Bc_Lanc"},
         {1LL, 4LL, DataHora{2024, 3, 4}, 0LL},
         2,
         "BC_LANC_PDV_VD_FECHA_MOV_TES",
         "CD_GRP_ECON, DT_MOV, CD_BC_LANC",
         {"4|04/03/2024|5"}},
        {11,
         {"CD_GRP_ECON", "CD_CONV", "VLR_GLOSA"},
         {4LL, 6LL, Decimal(30)},
         1,
         "RC_CLI_CONV_GLOSA",
         "VLR_SLD_GLOSA",
         {"70"}},
        {12,
         {"Cd_Filial", "Cd_Rc_Deb", "Cd_Dp_Lanc", "Cd_Bc_Lanc"},
         {1LL, 10LL, 4LL, 0LL},
         2,
         "RC_CRED_LOTE_RC_CRED",
         "CD_RC_CRED_LOTE, CD_RC_DEB, CD_DP_LANC",
         {"1|10|4"}},
        {13,
         {"CD_CTR", "CD_BC_LANC"},
         {900LL, 0LL},
         2,
         "BC_LANC_RC_ADM_CARTAO_MOV",
         "CD_BC_LANC, CD_CTR",
         {"8|900"}},
        {14,
         {"CD_EMP", "CD_CTR", "CD_BC_LANC", "CD_FILIAL", "CD_RC_DEB"},
         {1LL, 901LL, 0LL, 1LL, 10LL},
         2,
         "RC_VD_CONV_RC_DEB_BC_LANC",
         "CD_CTR, CD_BC_LANC, CD_FILIAL, CD_RC_DEB",
         {"901|9|1|10"}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        db::Recordset lanc = lancamentos({{10, "05/03/2024", Decimal(100), "H", c.credDeb}});
        db::Recordset vinc = matriz(c.colunas, {c.linha});
        // A revenue apportionment built by hand with one line, 400; its other columns stay unset.
        db::Recordset rateio;
        for (const char* n : {"CD_RECTA", "PERC_RECTA", "VLR_RECTA", "CD_RAT_RECTA"})
            rateio.acrescentaCampo(n, db::TipoCampo::Decimal);
        rateio.acrescentaCampo("MES_ANO_REF", db::TipoCampo::DataHora);
        rateio.abre();
        rateio.addNew();
        rateio["CD_RECTA"] = db::Valor(400LL);
        rateio.update();
        db::Recordset despesa = rateioDespesa();
        // Postings of type 1 take the expense lines and the others the revenue lines, so each case
        // hands over the column set of its own side.
        Execucao r = gera(lanc, vinc, c.tipo, false, "", 0, nullptr, c.credDeb == 1 ? &despesa : &rateio);
        ASSERT_TRUE(r.ok);
        // The selected columns double as the sort order, which keeps the comparison independent of
        // the order in which rows were stored.
        EXPECT_EQ(linhas(c.tabela, c.colunasTabela, c.colunasTabela), c.esperado);
    }
    // Kind 11 is the sixth case, hence posting key 6 next to group 4 and agreement 6.
    EXPECT_EQ(linhas("RC_CLI_CONV_GLOSA_BC_LANC", "CD_GRP_ECON, CD_CONV, CD_BC_LANC", "CD_BC_LANC"),
              (V{"4|6|6"}));
    // Kinds 0, 12, 13 and 14 received the same revenue lines but leave no row here.
    EXPECT_EQ(linhas("RC_RECTA_RAT_BC_LANC", "CD_BC_LANC", "CD_BC_LANC"), (V{"5"})); // kind 10's hand-off
    EXPECT_EQ(contaLinhas("PG_DESP_RAT_BC_LANC"), 2);                                // kinds 6 and 11
}

TEST_F(LancamentoBancario, RefusalsWriteNothing)
{
    // Locks 5 March, which is also the default date of Lanc. Every other case must therefore give
    // its own date, or it would be refused for the lock instead of its own reason.
    AbreConsulta("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-03-05')");
    // Taken after the lock row is inserted, so that the lock itself does not count as a
    // difference.
    const V antes = estadoTabelas();
    struct Caso {
        std::string nome;
        std::function<void()> chamada;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"missing posting columns",
         [] {
             // Neither set of columns needs rows to be refused. Columns that are present,
             // Cd_Filial and Vlr_Lanc, are left out of the list, and Cd_Rc_Deb is not asked for
             // with kind 1.
             db::Recordset l = matriz({"Cd_Filial", "Vlr_Lanc"}, {});
             db::Recordset v = pagamentos({{10, 1}});
             gera(l, v, 1);
         },
         "Matriz informada para a Geração lançamento bancário,\r\ncom ausencia do(s) seguinte(s) campo(s) "
         "obrigatorio(s):\r\nCD_CNT\r\nHIST\r\nCD_DOC\r\nCRED_DEB\r\nDT_LANCTO\r\nHIST_LANC_CPL\r\nSLD_"
         "INI\r\n"
         "CD_TP_LANC\r\nCD_PG_CRED\r\n"},
        {"missing link columns",
         [] {
             db::Recordset l = lancamentos({{10, "06/03/2024"}});
             db::Recordset v = matriz({"Cd_Filial"}, {});
             gera(l, v, 1);
         },
         "Matriz informada para a geração do vinculo bancário,\r\ncom ausencia do(s) seguinte(s) campo(s) "
         "obrigatorio(s):\r\nCD_PG_CRED\r\nCD_DP_LANC\r\nCD_BC_LANC\r\n"},
        {"lock on the second row's date",
         [] {
             // The first row is free and only the second is locked. The test opens no transaction,
             // so stopping at the second row after storing the first would show up in the table
             // comparison.
             db::Recordset l = lancamentos({{10, "06/03/2024"}, {11, "05/03/2024"}});
             db::Recordset v = pagamentos({{10, 1}, {11, 1}});
             gera(l, v, 1);
         },
         "Data bloqueado para lançamento bancário,\r\nEntre em contato com o setor financeiro."},
        {"empty links",
         [] {
             db::Recordset l = lancamentos({{10, "06/03/2024"}});
             // All link columns exist here, so the column check passes and the refusal comes from
             // having no rows.
             db::Recordset v = pagamentos({});
             gera(l, v, 1);
         },
         "Relação de duplicatas para geração do bancário não informada."},
        {"a posting without its link row",
         [] {
             // Two postings of title 10 but one link row: the first uses it up and the second
             // finds none. It is the counterpart of title 12 in the first test, where both rows
             // exist.
             db::Recordset l = lancamentos({{10, "06/03/2024"}, {10, "07/03/2024"}});
             db::Recordset v = pagamentos({{10, 1}});
             gera(l, v, 1);
         },
         "Lançamento bancário sem duplicata correspondente"},
        {"batch date no date",
         [] {
             db::Recordset l = lancamentos({{10, "06/03/2024"}});
             db::Recordset v = pagamentos({{10, 1}});
             // 31 February has the shape of a date but does not exist, so checking the format
             // alone would let it through.
             gera(l, v, 9, false, "31/02/2024");
         },
         "Data do lote de duplicata inválido."},
        {"kind 2",
         [] {
             db::Recordset l = lancamentos({{10, "06/03/2024"}});
             db::Recordset v = pagamentos({{10, 1}});
             gera(l, v, 2);
         },
         "Tipo de origem do lançamento bancário não encontrado"},
        {"two postings of a cheque",
         [] {
             // Kind 5 ties all its cheques to a single posting, so a second posting row is
             // refused.
             db::Recordset l = lancamentos({{10, "06/03/2024"}, {10, "07/03/2024"}});
             db::Recordset v = matriz({"Cd_Chq_Lanc"}, {{db::Valor(1LL)}});
             gera(l, v, 5);
         },
         "admite um só lançamento"},
        {"two returns",
         [] {
             db::Recordset l = lancamentos({{10, "06/03/2024"}});
             db::Recordset v = pagamentos({{10, 1}});
             db::Recordset d = matriz({"Cd_Forn", "Cd_Filial", "Cd_Nf", "Vlr_Lanc", "Vlr_Nota_Fiscal"},
                                      {{10LL, 1LL, 1LL, 1LL, 1LL}, {10LL, 1LL, 2LL, 1LL, 1LL}});
             gera(l, v, 1, false, "", 0, &d);
         },
         "Informe uma só nota fiscal de devolução"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.chamada();
            // A non-fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "no refusal";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), 9999);
            // Matched as a substring because some cases give only part of the text. The full text
            // is still tied down by the next check, which wants gMsgErro to equal the exception's
            // description.
            EXPECT_NE(e.descricao().find(c.mensagem), std::string::npos) << e.descricao();
            EXPECT_EQ(gMsgErro, e.descricao());
        }
        EXPECT_EQ(estadoTabelas(), antes);
    }

    // No default cash account: its warning and False.
    AbreConsulta("UPDATE BC_CONTAS SET CNT_CX_PD = 0");
    // This refusal works differently from those above: no exception, but a message box and a false
    // result, so a caller must look at the return value as well.
    db::Recordset l = lancamentos({{10, "06/03/2024"}});
    db::Recordset v = pagamentos({{10, 1}});
    EXPECT_FALSE(gera(l, v, 1).ok);
    EXPECT_EQ(ui.caixas.back().texto,
              "Solicite ao Depto financeiro o cadastramento da conta C A I X A padrão.");
    EXPECT_EQ(estadoTabelas(), antes);
}

TEST_F(LancamentoBancario, ReplacementDeletionAndAFailureHalfWay)
{
    // Posting 5 with an apportionment line, a cheque and a glosa; posting 6 a glosa without a balance row.
    AbreConsulta(
        "INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES (1, 5, 40, '2024-03-01'), "
        "(1, 6, 25, '2024-03-01')");
    AbreConsulta(
        "INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC) VALUES (1, 1, 70, 301)");
    AbreConsulta("INSERT INTO PG_DESP_RAT_BC_LANC (CD_EMP, CD_RAT_DESP, CD_BC_LANC) VALUES (1, 70, 5)");
    AbreConsulta("INSERT INTO BC_CHQ_LANC (CD_EMP, CD_CHQ_LANC, VLR_CHQ) VALUES (1, 30, 40)");
    AbreConsulta("INSERT INTO BC_LANC_BC_CHQ_LANC (CD_EMP, CD_BC_LANC, CD_CHQ_LANC) VALUES (1, 5, 30)");
    // Posting 5 belongs to agreement 6, which has a balance row of 10 below, and posting 6 to
    // agreement 7, which has none. The balances checked further down depend on this.
    AbreConsulta("INSERT INTO RC_CLI_CONV_GLOSA_BC_LANC (CD_EMP, CD_GRP_ECON, CD_CONV, CD_BC_LANC) VALUES "
                 "(1, 4, 6, 5), (1, 4, 7, 6)");
    AbreConsulta(
        "INSERT INTO RC_CLI_CONV_GLOSA (CD_EMP, CD_GRP_ECON, CD_CONV, VLR_SLD_GLOSA) VALUES (1, 4, 6, 10)");
    AbreConsulta("INSERT INTO BC_CHQ_LANC_COMPES (CD_EMP, CD_CHQ_LANC) VALUES (1, 30)");

    // A cleared cheque is refused; the caller's rollback restores the apportionment rows.
    const V antes = estadoTabelas();
    // The deletion does not undo its own partial work, so the caller has to hold the transaction
    // around it.
    gConexao.iniciaTransacao();
    try {
        ExcluiLancamentoBancario(5);
        ADD_FAILURE() << "cleared cheque deleted";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.origem(), "Exclusão de lançamento bancário");
        // Read before the rollback: the apportionment rows are already gone when the cleared
        // cheque stops the deletion.
        EXPECT_EQ(contaLinhas("PG_DESP_RAT"), 0);
    }
    gConexao.desfaz();
    EXPECT_EQ(estadoTabelas(), antes);

    // Not cleared: posting 5 replaced by a new one under its key.
    AbreConsulta("DELETE FROM BC_CHQ_LANC_COMPES");
    db::Recordset lanc = lancamentos({{10, "06/03/2024", Decimal(80)}});
    db::Recordset vinc = pagamentos({{10, 1}});
    // A non-zero key means replace: the old posting goes with its cheque and apportionment, and
    // the new one takes key 5 instead of the next free 7.
    Execucao r = gera(lanc, vinc, 1, false, "", 5);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(linhas("BC_LANC", "CD_BC_LANC, VLR_LANC, DT_LANCTO", "CD_BC_LANC"),
              (V{"5|80|06/03/2024", "6|25|01/03/2024"}));
    EXPECT_EQ(contaLinhas("PG_DESP_RAT"), 0);
    EXPECT_EQ(contaLinhas("BC_CHQ_LANC"), 0);
    EXPECT_EQ(contaLinhas("BC_LANC_BC_CHQ_LANC"), 0);
    EXPECT_EQ(linhas("PG_DEB_BC_LANC", "CD_PG_CRED, CD_BC_LANC", "CD_BC_LANC"), (V{"10|5"}));

    // Deleting a glosa posting gives its amount back, creating the balance row.
    ASSERT_TRUE(ExcluiLancamentoBancario(6));
    // Agreement 6 had 10 and got back the 40 of the old posting 5 when it was replaced, giving 50.
    // Agreement 7 starts from nothing and receives the 25 of posting 6.
    EXPECT_EQ(linhas("RC_CLI_CONV_GLOSA", "CD_CONV, VLR_SLD_GLOSA", "CD_CONV"), (V{"6|50", "7|25"}));
    EXPECT_EQ(contaLinhas("RC_CLI_CONV_GLOSA_BC_LANC"), 0);

    // A failure half-way: the link insert refused; everything back after the rollback.
    executaNativo(
        "CREATE TRIGGER recusa BEFORE INSERT ON PG_DEB_BC_LANC BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Has no effect on the next call, because posting 5 is now dated 06/03/2024. It matters once
    // the UPDATE below moves that posting to 1 March.
    AbreConsulta("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-03-01')");
    const V depois = estadoTabelas();
    db::Recordset lanc2 = lancamentos({{10, "07/03/2024"}, {11, "08/03/2024"}});
    db::Recordset vinc2 = pagamentos({{10, 2}, {11, 1}});
    gConexao.iniciaTransacao();
    // In SQLite, RAISE(ABORT) takes back only the failing statement and leaves the transaction
    // open, so whatever was written before the link insert stays until desfaz.
    EXPECT_THROW(gera(lanc2, vinc2, 1, true, "", 5), ErroSistema);
    gConexao.desfaz();
    EXPECT_EQ(estadoTabelas(), depois);
    // The posting dated under the lock cannot be replaced either.
    AbreConsulta("UPDATE BC_LANC SET DT_LANCTO = '2024-03-01' WHERE CD_BC_LANC = 5");
    // The deletion checks the date stored in the posting, so a lock added later also protects
    // postings made before it.
    EXPECT_THROW(ExcluiLancamentoBancario(5), ErroSistema);
    EXPECT_EQ(gMsgErro,
              "Data bloqueado para lançamento bancário,\r\nEntre em contato com o setor financeiro.");
}

TEST_F(LancamentoBancario, SupplierDebitsAndTheirLinks)
{
    // A key of 0 asks for a new debit and receives the number given; the second call passes that 1
    // back and so changes the same row.
    long chave = 0;
    ASSERT_TRUE(GravaDebitoFornecedor(chave, 10, "05/03/2024", Decimal::deTexto("12.5").value(),
                                      "  pgto d'água nota 9 ", 1, 700, Decimal(50), 0, 0, 0));
    EXPECT_EQ(chave, 1);
    // Gives the row a user and creation date unlike the current ones, so that the next check can
    // show that an update keeps both and sets only DT_ULT_ALT.
    AbreConsulta("UPDATE PG_DEB_FORN SET CD_USU = 9, DT_CAD = '2024-01-01'");
    ASSERT_TRUE(
        GravaDebitoFornecedor(chave, 11, "06/03/2024", Decimal(7), "outra", 2, 700, Decimal(99), 33, 500, 1));
    EXPECT_EQ(chave, 1);
    EXPECT_EQ(linhas("PG_DEB_FORN",
                     "CD_DEB_FORN, CD_FORN, DT_DEB, VLR_DEB, CD_USU, DT_CAD, DT_ULT_ALT, DS_HIST",
                     "CD_DEB_FORN"),
              (V{"1|11|06/03/2024|7|9|01/01/2024|15/03/2024|OUTRA"}));
    // The outbound link of invoice 700 keeps the first call's values.
    EXPECT_EQ(linhas("PG_DEB_FORN_EST_NF_SAI", "CD_FILIAL, CD_DEB_FORN, CD_NF, VLR_NOTA_FISCAL, VLR_BAIXADO",
                     "CD_NF"),
              (V{"1|1|700|50|12.5"}));
    // The amount linked to credit 33 is the debit's own value from the second call, 7.
    EXPECT_EQ(linhas("PG_DEB_FORN_PG_CRED_FORN", "CD_DEB_FORN, CD_CRED_FORN, VLR_BAIXA", "CD_DEB_FORN"),
              (V{"1|33|7"}));
    EXPECT_EQ(linhas("PG_DEB_FORN_EST_NF_ENT", "CD_FILIAL, CD_DEB_FORN, CD_NF", "CD_NF"), (V{"1|1|500"}));

    long nova = 0;
    ASSERT_TRUE(GravaDebitoFornecedor(nova, 10, "05/03/2024", Decimal(1), "  pgto d'água nota 9 ", 1, 0,
                                      Decimal(0), 0, 0, 0));
    EXPECT_EQ(nova, 2);
    // The history is trimmed and put in capitals, accented letters included, and the apostrophe
    // passes through.
    EXPECT_EQ(linhas("PG_DEB_FORN", "DS_HIST", "CD_DEB_FORN", "CD_DEB_FORN = 2"), (V{"PGTO D'ÁGUA NOTA 9"}));

    // A posting paid by a return invoice: the debit belongs to the posting.
    db::Recordset lanc = lancamentos({{10, "06/03/2024"}});
    db::Recordset vinc = pagamentos({{10, 1}});
    // Three amounts differ on purpose: the posting is 100, the return 30 and its invoice 45. The
    // debit and its link must both take the 30.
    db::Recordset d = matriz({"Cd_Forn", "Cd_Filial", "Cd_Nf", "Vlr_Lanc", "Vlr_Nota_Fiscal", "Nr_Nf"},
                             {{10LL, 1LL, 701LL, Decimal(30), Decimal(45), std::string("123")}});
    ASSERT_TRUE(gera(lanc, vinc, 1, false, "", 0, &d).ok);
    EXPECT_EQ(linhas("PG_DEB_FORN_BC_LANC", "CD_BC_LANC, CD_DEB_FORN, CD_CRED_FORN, VLR_LANC", "CD_BC_LANC"),
              (V{"1|3|0|30"}));
    // The text ends with the posting's key, 1, so that key has to be known before the debit is
    // written. The debit is number 3 after the two saved above.
    EXPECT_EQ(linhas("PG_DEB_FORN", "VLR_DEB, DS_HIST", "CD_DEB_FORN", "CD_DEB_FORN = 3"),
              (V{"30|PGTO. POR VINCULAÇÃO COM A DEVOLUÇÃO DE COMPRAS NOTA FISCAL 123 BANCARIO.: 1"}));
}
