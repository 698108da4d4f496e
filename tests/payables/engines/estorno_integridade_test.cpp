// Money ends where the user put it: each engine called as its callers call it (a transaction committed
// on True, rolled back otherwise) either refuses with nothing written or leaves every row it concerns
// whole. Reversals never reopen a cancelled title or half a batch, a deleted or replaced posting takes
// what hangs on it, a return invoice is never set against more than its total.
#include <gtest/gtest.h>

#include <functional>

#include "fixture_baixa.h"
#include "payables/engines/debito_fornecedor.h"
#include "payables/engines/estorno_baixa.h"
#include "payables/engines/exclui_lancamento.h"
#include "payables/engines/lancamento_bancario.h"
#include "platform/erro.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

// Beside the titles of supplier 10: title 50 of branch 2; receivables of client 5 (1 with a receipt
// and its posting, 2 settled in receipt batch 9, 3 by entry invoice 500); posting 61 with its own
// apportionment (expense line 73 on cost centre 40, revenue line 83), which no case may touch.
const char* kMovimento = R"SQL(
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESP_OUTR,
                     SLD_DP, STS_DP) VALUES (1, 2, 50, 2400050, 2024, 1, 10, 'NF 90', 80, 0, 80, 0);
INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI) VALUES (1, 5, 'Cliente Cinco');
INSERT INTO RC_DEB (CD_EMP, CD_FILIAL, CD_RC_DEB, CD_CLI, NR_DP, PARC, VLR_DP, SLD_DP, STS_DP, VLR_DESP_OUTR) VALUES
  (1, 1, 1, 5, 3100001, 1, 100, 70, 2, 0), (1, 1, 2, 5, 3100002, 1, 80, 0, 1, 0),
  (1, 1, 3, 5, 3100003, 2, 50, 0, 1, 0);
INSERT INTO RC_CRED (CD_EMP, CD_FILIAL, CD_RC_DEB, CD_DP_LANC, DT_PAG, VLR_PGTO, VL_DESC, VLR_GLOSA, VLR_IMP) VALUES
  (1, 1, 1, 1, '2024-03-01', 30, 0, 0, 0), (1, 1, 2, 1, '2024-03-03', 80, 0, 0, 0),
  (1, 1, 3, 1, '2024-03-04', 50, 0, 0, 0);
INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES
  (1, 61, 25, '2024-03-02'), (1, 70, 30, '2024-03-01'), (1, 71, 80, '2024-03-03');
INSERT INTO RC_CRED_BC_LANC (CD_EMP, CD_FILIAL, CD_RC_DEB, CD_DP_LANC, CD_BC_LANC) VALUES (1, 1, 1, 1, 70);
INSERT INTO RC_CRED_LOTE (CD_EMP, CD_RC_CRED_LOTE) VALUES (1, 9);
INSERT INTO RC_CRED_LOTE_BC_LANC (CD_EMP, CD_RC_CRED_LOTE, CD_BC_LANC) VALUES (1, 9, 71);
INSERT INTO RC_CRED_LOTE_RC_CRED (CD_EMP, CD_RC_CRED_LOTE, CD_FILIAL, CD_RC_DEB, CD_DP_LANC) VALUES (1, 9, 1, 2, 1);
INSERT INTO RC_CRED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, CD_RC_DEB, CD_DP_LANC) VALUES (1, 1, 500, 3, 1);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, VLR_DESP, DT_CAD) VALUES
  (1, 1, 73, 300, 25, '2024-03-02');
INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP) VALUES (1, 40, 73, 25);
INSERT INTO PG_DESP_RAT_BC_LANC (CD_EMP, CD_RAT_DESP, CD_BC_LANC) VALUES (1, 73, 61);
INSERT INTO RC_RECTA_RAT (CD_EMP, CD_FILIAL, CD_RAT_RECTA, VLR_RECTA) VALUES (1, 1, 83, 25);
INSERT INTO RC_RECTA_RAT_BC_LANC (CD_EMP, CD_RAT_RECTA, CD_BC_LANC) VALUES (1, 83, 61);
INSERT INTO RC_CLI_CONV_GLOSA (CD_EMP, CD_GRP_ECON, CD_CONV, VLR_SLD_GLOSA) VALUES (1, 4, 6, 12);
)SQL";

// An expense apportionment of three lines split over cost centres and a revenue one of two lines,
// all hanging on the posting of the given key (a SQL expression).
std::string rateiosDoLancamento(const std::string& chave)
{
    std::string sql =
        "INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, VLR_DESP, DT_CAD) "
        "VALUES (1, 1, 74, 300, 40, '2024-03-05'), (1, 1, 75, 300, 35, '2024-03-05'), "
        "(1, 1, 76, 301, 25, '2024-03-05');"
        "INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP) "
        "VALUES (1, 40, 74, 40), (1, 40, 75, 20), (1, 41, 75, 15), (1, 41, 76, 25);"
        "INSERT INTO RC_RECTA_RAT (CD_EMP, CD_FILIAL, CD_RAT_RECTA, VLR_RECTA) VALUES "
        "(1, 1, 84, 60), (1, 1, 85, 40);";
    for (const char* t : {"PG_DESP_RAT_BC_LANC (CD_EMP, CD_RAT_DESP, CD_BC_LANC) SELECT 1, 74, ",
                          "PG_DESP_RAT_BC_LANC (CD_EMP, CD_RAT_DESP, CD_BC_LANC) SELECT 1, 75, ",
                          "PG_DESP_RAT_BC_LANC (CD_EMP, CD_RAT_DESP, CD_BC_LANC) SELECT 1, 76, ",
                          "RC_RECTA_RAT_BC_LANC (CD_EMP, CD_RAT_RECTA, CD_BC_LANC) SELECT 1, 84, ",
                          "RC_RECTA_RAT_BC_LANC (CD_EMP, CD_RAT_RECTA, CD_BC_LANC) SELECT 1, 85, "})
        sql += std::string("INSERT INTO ") + t + chave + ";";
    return sql;
}

// A supplier credit of return invoice 801 (total 120) paying with the given amount.
db::Recordset credito(const Decimal& valor, const Decimal& totalNota = Decimal(120))
{
    return matriz({"CD_FILIAL", "CdCredForn", "CdForn", "VlrLanc", "NotaFiscal", "CdNF", "VlrNotaFiscal"},
                  {{1LL, 44LL, 10LL, valor, std::string("9001"), 801LL, totalNota}});
}

// One payment posting of title 10 (origin 1), with its link row and a return invoice paying it.
bool lancamento(const db::Valor& valor, const Decimal& devolvido, long chave = 0, long origem = 1)
{
    db::Recordset l = matriz({"Cd_Filial", "Cd_Cnt", "Vlr_Lanc", "Hist", "Cd_Doc", "Cred_Deb", "Dt_Lancto",
                              "Hist_Lanc_Cpl", "Sld_Ini", "Cd_Tp_Lanc", "Cd_Pg_Cred"},
                             {{1LL, 2LL, valor, std::string("PAGTO"), 3LL, 1LL, DataHora{2024, 3, 6},
                               std::string(""), Decimal(0), 8LL, 11LL}});
    db::Recordset v =
        matriz({"Cd_Filial", "Cd_Pg_Cred", "Cd_Dp_Lanc", "Cd_Bc_Lanc"}, {{1LL, 11LL, 1LL, 0LL}});
    db::Recordset d = matriz({"Cd_Forn", "Cd_Filial", "Cd_Nf", "Vlr_Lanc", "Vlr_Nota_Fiscal", "Nr_Nf"},
                             {{10LL, 1LL, 701LL, devolvido, Decimal(45), std::string("123")}});
    if (devolvido.zero()) d = matriz({"Cd_Forn", "Cd_Filial", "Cd_Nf", "Vlr_Lanc", "Vlr_Nota_Fiscal"}, {});
    db::Recordset rateio = CriaMatrizDespesas();
    long filial = 1;
    std::string lote = origem == 9 ? "06/03/2024" : "";
    return GeraLancamentoBancario(l, v, rateio, filial, origem, chave, 0, lote, false, &d);
}

long ultimo(const char* tabela, const char* coluna)
{
    return static_cast<long>(
        AbreConsulta(std::string("SELECT MAX(") + coluna + ") AS N FROM " + tabela)["N"].inteiroOu(0));
}

// A settlement run that must succeed (it prepares a case), committed.
void baixaFeita(const std::vector<Pagamento>& ps, int tipo, db::Recordset complemento = cheques(),
                const std::string& lote = "")
{
    db::Recordset b = baixas(ps);
    gConexao.iniciaTransacao();
    const bool ok = baixa(b, complemento, tipo, lote);
    ok ? gConexao.confirma() : gConexao.desfaz();
    ASSERT_TRUE(ok);
}

// The engine run as its callers run it; the refusal's text, or "" when it ended without one.
struct Resultado {
    bool feito = false;
    std::string recusa;
};
Resultado comoChamador(const std::function<bool()>& motor)
{
    Resultado r;
    gConexao.iniciaTransacao();
    try {
        r.feito = motor();
    } catch (const ErroSistema& e) {
        r.recusa = e.descricao();
    }
    r.feito ? gConexao.confirma() : gConexao.desfaz();
    return r;
}

const char* kFornecedor = "\r\nFornecedor.: FORNECEDOR DEZ DE BRASÍLI";
} // namespace

class Integridade : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        executaNativo(kTitulosBaixa);
        executaNativo(kMovimento);
    }
};

// Refused: the refusal's text in full, and after the caller's rollback every row as it stood.
namespace {
struct Recusa {
    const char* nome;
    std::function<void()> antes; // what stands before the run (committed)
    std::function<bool()> motor;
    std::string mensagem;
};
} // namespace

class Recusado : public Integridade, public ::testing::WithParamInterface<Recusa> {};

TEST_P(Recusado, WritesNothingAndSaysWhy)
{
    const Recusa& c = GetParam();
    if (c.antes) c.antes();
    const V antes = linhasDinheiro();
    const Resultado r = comoChamador(c.motor);
    EXPECT_FALSE(r.feito);
    EXPECT_EQ(r.recusa, c.mensagem);
    EXPECT_EQ(linhasDinheiro(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Recusado,
    ::testing::Values(
        // A cancelled title that carries a settlement stays cancelled, whatever the origin.
        Recusa{"cancelada_baixa_simples",
               [] {
                   baixaFeita({{10, "05/03/2024", Decimal(40)}}, kBaixaTitulos);
                   AbreConsulta("UPDATE PG_CRED SET STS_DP = 3, SLD_DP = 0 WHERE CD_PG_CRED = 10");
               },
               [] { return ExcluiBaixa(1, 10, 1, 0, 1, 1, 0); },
               std::string("Duplicata do contas a pagar cancelada.\r\nFilial.: 001\r\nDuplicata.: 2400001\r\n"
                           "Parcela.: 000001") +
                   kFornecedor},
        Recusa{"cancelada_no_cheque",
               [] {
                   baixaFeita({{11, "05/03/2024", Decimal(50)}, {13, "05/03/2024", Decimal(100)}},
                              kBaixaTitulos, cheques(true));
                   AbreConsulta("UPDATE PG_CRED SET STS_DP = 3, SLD_DP = 0 WHERE CD_PG_CRED = 13");
               },
               [] { return ExcluiBaixa(0, 0, 0, ultimo("BC_CHQ_LANC", "CD_CHQ_LANC"), 5, 1, 0); },
               std::string("Duplicata do contas a pagar cancelada.\r\nFilial.: 001\r\nDuplicata.: 2400004\r\n"
                           "Parcela.: 000001") +
                   kFornecedor},
        Recusa{"cancelada_no_lote",
               [] {
                   baixaFeita({{10, "05/03/2024", Decimal(30)}, {11, "05/03/2024", Decimal(20)}}, kBaixaLote,
                              cheques(), "05/03/2024");
                   AbreConsulta("UPDATE PG_CRED SET STS_DP = 3, SLD_DP = 0 WHERE CD_PG_CRED = 11");
               },
               [] { return ExcluiBaixa(0, 0, 0, ultimo("PG_DEB_LOTE", "CD_PG_DEB_LOTE"), 9, 1, 0); },
               std::string("Duplicata do contas a pagar cancelada.\r\nFilial.: 001\r\nDuplicata.: 2400002\r\n"
                           "Parcela.: 000001") +
                   kFornecedor},
        Recusa{"cancelada_no_lote_de_credito",
               [] {
                   baixaFeita(
                       {{10, "05/03/2024", Decimal(40)}, {50, "05/03/2024", Decimal(10), {}, {}, {}, {}, 2}},
                       kBaixaCreditoFornecedor, credito(Decimal(50)));
                   AbreConsulta("UPDATE PG_CRED SET STS_DP = 3, SLD_DP = 0 WHERE CD_PG_CRED = 50");
               },
               [] { return ExcluiBaixa(0, 0, 0, ultimo("PG_DEB_LOTE", "CD_PG_DEB_LOTE"), 8, 1, 0); },
               std::string("Duplicata do contas a pagar cancelada.\r\nFilial.: 002\r\nDuplicata.: 2400050\r\n"
                           "Parcela.: 000001") +
                   kFornecedor},
        Recusa{"recebivel_cancelado",
               [] { AbreConsulta("UPDATE RC_DEB SET STS_DP = 3 WHERE CD_RC_DEB = 1"); },
               [] { return ExcluiBaixa(1, 1, 1, 0, 0, 0, 0); },
               "Duplicata do contas a receber cancelada.\r\nFilial.: 001\r\nDuplicata.: 3100001\r\n"
               "Parcela.: 000001\r\nCliente.: CLIENTE CINCO"},
        Recusa{"recebivel_cancelado_no_lote",
               [] { AbreConsulta("UPDATE RC_DEB SET STS_DP = 3 WHERE CD_RC_DEB = 2"); },
               [] { return ExcluiBaixa(0, 0, 0, 9, 12, 0, 0); },
               "Duplicata do contas a receber cancelada.\r\nFilial.: 001\r\nDuplicata.: 3100002\r\n"
               "Parcela.: 000001\r\nCliente.: CLIENTE CINCO"},
        Recusa{"recebivel_cancelado_da_nota",
               [] { AbreConsulta("UPDATE RC_DEB SET STS_DP = 3 WHERE CD_RC_DEB = 3"); },
               [] { return ExcluiBaixa(1, 0, 0, 0, 15, 0, 500); },
               "Duplicata do contas a receber cancelada.\r\nFilial.: 001\r\nDuplicata.: 3100003\r\n"
               "Parcela.: 000002\r\nCliente.: CLIENTE CINCO"},
        // A receipt of a batch goes back only with its batch.
        Recusa{"recebimento_do_lote_sozinho",
               {},
               [] { return ExcluiBaixa(1, 2, 1, 0, 0, 0, 0); },
               "Recebimento vinculado ao lote de baixa nº 9.\r\nEstorne o lote inteiro."},
        // A return invoice is set against debits up to its total, by postings and by supplier credits.
        Recusa{"nota_de_devolucao_duas_vezes_no_bancario",
               [] {
                   gConexao.iniciaTransacao();
                   ASSERT_TRUE(lancamento(Decimal(30), Decimal(30)));
                   gConexao.confirma();
               },
               [] { return lancamento(Decimal(30), Decimal(30)); },
               "Valor baixado maior que o valor da nota fiscal de devolução 701 da filial 1.\r\n"
               "Valor da nota fiscal........: 45,00\r\nValor já baixado..........: 30,00\r\n"
               "Valor desta baixa.........: 30,00"},
        Recusa{
            "credito_do_fornecedor_duas_vezes",
            [] {
                baixaFeita({{10, "05/03/2024", Decimal(61)}}, kBaixaCreditoFornecedor, credito(Decimal(61)));
            },
            [] {
                db::Recordset b = baixas({{13, "06/03/2024", Decimal(61)}});
                db::Recordset c = credito(Decimal(61));
                return baixa(b, c, kBaixaCreditoFornecedor);
            },
            "Valor baixado maior que o valor da nota fiscal de devolução 801 da filial 1.\r\n"
            "Valor da nota fiscal........: 120,00\r\nValor já baixado..........: 61,00\r\n"
            "Valor desta baixa.........: 61,00"},
        // One posting pays a batch: its rows name one account.
        Recusa{"lote_de_pagamento_com_duas_contas",
               {},
               [] {
                   db::Recordset b = baixas({{10, "05/03/2024", Decimal(100)},
                                             {11, "05/03/2024", Decimal(50), {}, {}, {}, {}, 1, 1}});
                   db::Recordset c = cheques();
                   return baixa(b, c, kBaixaLote, "05/03/2024");
               },
               "Lote de pagamento com duplicatas de contas diferentes (conta 2 e conta 1).\r\n"
               "Informe uma só conta para todas as duplicatas do lote."},
        // A posting without its amount is no posting of 0,00.
        Recusa{"lancamento_sem_valor",
               {},
               [] { return lancamento(db::Valor(), Decimal(0)); },
               "Valor do lançamento bancário não informado (Vlr_Lanc), linha 1 da matriz de lançamentos."}),
    [](const ::testing::TestParamInfo<Recusa>& i) { return std::string(i.param.nome); });

// Whole: what the run takes back leaves every row as it stood before that was written.
namespace {
struct Inteiro {
    const char* nome;
    std::function<void()> escreve; // what the run is to take back (committed)
    std::function<bool()> motor;
};
} // namespace

class Desfeito : public Integridade, public ::testing::WithParamInterface<Inteiro> {};

TEST_P(Desfeito, LeavesEveryRowAsItStood)
{
    const Inteiro& c = GetParam();
    const V antes = linhasDinheiro();
    c.escreve();
    ASSERT_NE(linhasDinheiro(), antes);
    const Resultado r = comoChamador(c.motor);
    EXPECT_EQ(r.recusa, "");
    EXPECT_TRUE(r.feito);
    EXPECT_EQ(linhasDinheiro(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Desfeito,
    ::testing::Values(
        // A supplier-credit batch over two branches, its debit stored with the first row's branch.
        Inteiro{"lote_de_credito_de_duas_filiais",
                [] {
                    baixaFeita(
                        {{10, "05/03/2024", Decimal(40)}, {50, "05/03/2024", Decimal(10), {}, {}, {}, {}, 2}},
                        kBaixaCreditoFornecedor, credito(Decimal(50)));
                },
                [] { return ExcluiBaixa(0, 0, 0, ultimo("PG_DEB_LOTE", "CD_PG_DEB_LOTE"), 8, 1, 0); }},
        Inteiro{"lote_de_credito_da_filial_dois_primeiro",
                [] {
                    baixaFeita(
                        {{50, "05/03/2024", Decimal(10), {}, {}, {}, {}, 2}, {10, "05/03/2024", Decimal(40)}},
                        kBaixaCreditoFornecedor, credito(Decimal(50)));
                },
                [] { return ExcluiBaixa(0, 0, 0, ultimo("PG_DEB_LOTE", "CD_PG_DEB_LOTE"), 8, 1, 0); }},
        // A posting with three expense lines split over cost centres and two revenue lines.
        Inteiro{"lancamento_com_varias_linhas_de_rateio",
                [] {
                    executaNativo("INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES "
                                  "(1, 60, 100, '2024-03-05');" +
                                  rateiosDoLancamento("60"));
                },
                [] { return ExcluiLancamentoBancario(60); }},
        // The same reached from the reversal screen: the settlement's posting carries the lines.
        Inteiro{"estorno_de_baixa_com_linhas_de_rateio",
                [] {
                    baixaFeita({{10, "05/03/2024", Decimal(100)}}, kBaixaTitulos);
                    executaNativo(rateiosDoLancamento(
                        "CD_BC_LANC FROM PG_DEB_BC_LANC WHERE CD_PG_CRED = 10 AND CD_DP_LANC = 1"));
                },
                [] { return ExcluiBaixa(1, 10, 1, 0, 1, 1, 0); }}),
    [](const ::testing::TestParamInfo<Inteiro>& i) { return std::string(i.param.nome); });

// A posting written again under its key is named only by the run that wrote it: the old settlement
// or batch no longer points at it.
TEST_F(Integridade, AReplacedPostingLosesTheOldOriginsLinks)
{
    const struct {
        const char* nome;
        const char* antigo; // the old posting 62 and what named it
        long origem;
        const char* tabela;
        const char* colunas;
        V esperado;
    } casos[] = {
        {"baixa",
         "INSERT INTO PG_DEB_BC_LANC (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, CD_BC_LANC) VALUES (1, 1, "
         "10, 1, 62)",
         1, "PG_DEB_BC_LANC", "CD_FILIAL, CD_PG_CRED, CD_DP_LANC", V{"1|11|1"}},
        {"lote",
         "INSERT INTO PG_DEB_LOTE (CD_EMP, CD_PG_DEB_LOTE) VALUES (1, 16);"
         "INSERT INTO PG_DEB_LOTE_BC_LANC (CD_EMP, CD_PG_DEB_LOTE, CD_BC_LANC) VALUES (1, 16, 62);"
         "INSERT INTO PG_DEB_LOTE_PG_DEB (CD_EMP, CD_PG_DEB_LOTE, CD_FILIAL, CD_PG_CRED, CD_DP_LANC) VALUES "
         "(1, 16, 1, 10, 1)",
         9, "PG_DEB_LOTE_BC_LANC", "CD_PG_DEB_LOTE", V{"17"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gConexao.iniciaTransacao(); // each case undone after it
        executaNativo(std::string("INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, DT_LANCTO) VALUES "
                                  "(1, 62, 30, '2024-03-04');") +
                      c.antigo);
        ASSERT_TRUE(lancamento(Decimal(70), Decimal(0), 62, c.origem));
        EXPECT_EQ(linhas(c.tabela, c.colunas, c.colunas, "CD_BC_LANC = 62"), c.esperado);
        EXPECT_EQ(linhas("BC_LANC", "VLR_LANC", "1", "CD_BC_LANC = 62"), V{"70"});
        gConexao.desfaz();
    }
}

// What a return invoice already settled counts for its company and branch only, each amount and the
// new one rounded to the cent; a link whose amount was never stored stops the run.
TEST_F(Integridade, AReturnInvoiceIsNeverSetAgainstMoreThanItsTotal)
{
    executaNativo(
        "INSERT INTO PG_DEB_FORN_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_NF, VLR_NOTA_FISCAL, "
        "VLR_BAIXADO) VALUES (1, 1, 90, 701, 45, 30), (1, 2, 91, 701, 45, 40), (2, 1, 92, 701, 45, 1000)");
    const struct {
        const char* nome;
        const char* mais; // a further stored link of invoice 701 of branch 1
        const char* novo;
        bool aceito;
    } casos[] = {
        {"ate_o_total", "", "15", true},
        {"um_centavo_alem", "", "15.01", false},
        {"arredondados_ao_centavo", "(1, 1, 93, 701, 45, 0.004)", "15.004", true},
        {"arredondado_para_cima", "(1, 1, 93, 701, 45, 0.005)", "15", false},
        {"vinculo_sem_valor", "(1, 1, 93, 701, 45, NULL)", "1", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gConexao.iniciaTransacao(); // each case undone after it
        if (*c.mais)
            executaNativo(
                std::string("INSERT INTO PG_DEB_FORN_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DEB_FORN, CD_NF, "
                            "VLR_NOTA_FISCAL, VLR_BAIXADO) VALUES ") +
                c.mais);
        const V antes = linhasDinheiro();
        if (c.aceito) {
            ASSERT_TRUE(VinculaDebitoNotaSaida(1, 94, 701, Decimal(45), *Decimal::deTexto(c.novo)));
            EXPECT_EQ(linhas("PG_DEB_FORN_EST_NF_SAI", "CD_FILIAL, VLR_BAIXADO", "1", "CD_DEB_FORN = 94"),
                      V{std::string("1|") + c.novo});
        } else {
            EXPECT_THROW(VinculaDebitoNotaSaida(1, 94, 701, Decimal(45), *Decimal::deTexto(c.novo)),
                         ErroSistema);
            EXPECT_EQ(linhasDinheiro(), antes);
        }
        gConexao.desfaz();
    }
}
