// The electronic book's fiscal entries E020/E025 on a Federal District month: golden lines of both
// passes, the totals they leave for the apuração, a stop on a missing value, and whole books (the
// fixture's and the demo's) that pass the structural check with every E020 the sum of its E025 lines.
#include "taxfiles/livro/lancamentos_livro.h"

#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/apuracao_livro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/lancamentos_livro.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/livro_bloco_e_teste.h"
#include "support/tela_teste_livro.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/datas_periodo_livro.h"
#include "taxfiles/livro/livro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

class LivroLancamentos : public teste::LivroBlocoETeste {
  protected:
    LivroLancamentos() : LivroBlocoETeste("lancamentos_e_df.sql", "01/03/2025", "31/03/2025") {}
};

} // namespace

TEST_F(LivroLancamentos, EntriesOfEachDocumentAndTaxGroup)
{
    const Linhas l = escreve([&] { GeraReg_Livro_E020_LancamentoFiscal(g, o, "1,2", 0, tela); });
    EXPECT_EQ(l,
              (Linhas{
                  // an ordinary item and, after it, the DAR part without its ST in the accounting value
                  "|E020|0|1|FOR2|01|00|1|1010|09032025||10032025|150,00|150,00|24,00|9,00|0,00|00|0,00|"
                  "0,00|0,00|0,00|0,00|0||",
                  "|E025|1102|100,00|100,00|18,00|18,00|0|0|0,00|0,00|0|0|0|0|",
                  "|E025|1403|50,00|50,00|12,00|6,00|9,00|0|0,00|0,00|0|0|0|0|",
                  // type 11: its ST is written and taxed under substitution; an exempt group
                  "|E020|0|1|FOR3|55|00|123|777|11032025||12032025|250,00|200,00|36,00|20,00|0,00|00|30,00|"
                  "0,00|0,00|0,00|0,00|0||",
                  "|E025|1102|30,00|0,00|0,00|0,00|0,00|0|30,00|0,00|0|0|0|0|",
                  "|E025|1403|220,00|200,00|18,00|36,00|20,00|0|0,00|0,00|0|0|0|0|",
                  // issued by the branch; a group without value reads 0; type 1: ST "0" and untaxed; the
                  // relieved ICMS above the exempt value leaves no exempt value (never below 0)
                  "|E020|0|0|FOR4|01|00|1|1013|13032025||13032025|118,00|0,00|0,00|0,00|0,00|00|0,00|"
                  "0,00|0,00|0,00|0,00|0||",
                  "|E025|1102|0,00|0,00|18,00|0,00|0|0|0,00|0,00|0|0|0|0|",
                  "|E025|1403|118,00|0,00|0,00|0,00|0|0|0,00|0,00|0|0|0|0|",
                  // cancelled; status 2
                  "|E020|0|1||01|02|1|1014|14032025||14032025||||||00||||||||",
                  "|E020|0|1||01|00|1|1015|15032025||15032025|0,00|0,00|0,00|0,00|0,00|00|0,00|0,00|0,00|"
                  "0,00|0,00|0||",
                  // the other branch's document of the same code, series U
                  "|E020|0|1|FOR5|01|00|U|2010|20032025||31032025|40,00|40,00|7,20|0,00|0,00|00|0,00|"
                  "0,00|0,00|0,00|0,00|0||",
                  "|E025|1102|40,00|40,00|18,00|7,20|0|0|0,00|0,00|0|0|0|0|",
              }));
    EXPECT_EQ(tela.status, (Linhas{"Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) 1,2",
                                   "Registro: Notas Fiscais de Entrada - Gerando... Filial 001"}));
}

TEST_F(LivroLancamentos, ExitsOfEachDocumentAndTaxGroup)
{
    const Linhas l = escreve([&] { GeraReg_Livro_E020_LancamentoFiscal(g, o, "1", 1, tela); });
    EXPECT_EQ(l, (Linhas{
                     // one CFOP at 12 % and at 18 % (two items); made from two sales, each item once
                     "|E020|1|1|CLI10|55|00|123|20|01032025||01032025|210,00|210,00|31,80|0,00|0,00|00|0,00|"
                     "0,00|0,00|0,00|0,00|0||",
                     "|E025|5102|100,00|100,00|12,00|12,00|0,00|0|0,00|0,00|0|0|0|0|",
                     "|E025|5102|110,00|110,00|18,00|19,80|0,00|0|0,00|0,00|0|0|0|0|",
                     // without a rate: the document's 180 on 1000
                     "|E020|1|1|CLI10|01|00|1|21|02032025||02032025|1000,00|1000,00|180,00|0,00|0,00|00|0,00|"
                     "0,00|0,00|0,00|0,00|0||",
                     "|E025|5102|1000,00|1000,00|18,00|180,00|0,00|0|0,00|0,00|0|0|0|0|",
                     // ST 10 on 100: the E020 carries its line's exempt value
                     "|E020|1|1|CLI10|01|00|1|22|03032025||03032025|110,00|100,00|0,00|10,00|0,00|00|0,00|"
                     "0,00|0,00|0,00|0,00|0||",
                     "|E025|5405|110,00|100,00|0,00|0,00|10,00|0|0,00|0,00|0|0|0|0|",
                     "|E020|1|1||01|02|U|23|04032025||04032025||||||00||||||||",
                     "|E020|1|1||01|00|1|24|05032025||05032025|0,00|0,00|0,00|0,00|0,00|00|0,00|0,00|0,00|"
                     "0,00|0,00|0||",
                     "|E020|1|1|CLI11|22|00|1|25|06032025||06032025|40,00|0,00|0,00|0,00|0,00|00|40,00|0,00|"
                     "0,00|0,00|0,00|0||",
                     "|E025|5102|40,00|0,00|0,00|0,00|0,00|0|40,00|0,00|0|0|0|0|",
                     "|E020|1|1|FOR11|06|00|1|26|07032025||07032025|10,00|10,00|1,80|0,00|0,00|00|0,00|0,00|"
                     "0,00|0,00|0,00|0||",
                     "|E025|5102|10,00|10,00|18,00|1,80|0,00|0|0,00|0,00|0|0|0|0|",
                 }));
    EXPECT_TRUE(teste::confereLancamentosLivro(l).empty());
}

// Both passes fill the totals per CFOP (whatever the rate) and per operation in the branch's UF.
TEST_F(LivroLancamentos, TotalsPerCfopAndUfForTheApuracao)
{
    const Linhas l = escreve([&] {
        GeraReg_Livro_E020_LancamentoFiscal(g, o, "1,2", 0, tela);
        GeraReg_Livro_E020_LancamentoFiscal(g, o, "1,2", 1, tela);
        GeraReg_Livro_E310_ValoresCfop(g, o, "1,2", tela);
        GeraReg_Livro_E320_ValoresUf(g, o, "1,2", tela);
    });
    for (const std::string& p : teste::confereLancamentosLivro(l))
        ADD_FAILURE() << p;
    const Linhas apuracao(l.end() - 6, l.end());
    EXPECT_EQ(apuracao, (Linhas{"|E310|1102|170,00|140,00|25,20|0,00|0|30,00|0,00|",
                                "|E310|1403|388,00|250,00|42,00|29,00|0|0,00|0,00|",
                                "|E310|5102|1260,00|1220,00|213,60|0,00|0|40,00|0,00|",
                                "|E310|5405|110,00|100,00|0,00|10,00|0|0,00|0,00|",
                                "|E320|0|DF|558,00|390,00|67,20|29,00|0|30,00|0,00|",
                                "|E320|1|DF|1370,00|1320,00|213,60|10,00|0|40,00|0,00|"}));
}

// The amounts of one E025 line from its group's sums, in the cases the fixture month does not show.
TEST(LivroLancamentoE025, AmountsOfAGroup)
{
    struct Caso {
        const char* nome;
        int indOper, dare, tpMov;
        double cont, base, icms, st, isento, outras, desonerado;
        const char* campos; // fields 3 to 10
    };
    const Caso casos[] = {
        {"negative exempt value", 0, 0, 1, 50, 0, 0, 0, -5, 0, 0, "50,00|0,00|0,00|0,00|0|0|0,00|0,00"},
        // no book holds a negative exempt or other value: where the formula gives one, 0,00
        {"exit: a negative other value", 1, 0, 2, 100, 100, 18, 0, 0, -3, 0,
         "97,00|100,00|0,00|18,00|0,00|0|0,00|0,00"},
        {"entry: base above the value", 0, 0, 1, 80, 100, 18, 0, 0, 0, 0,
         "80,00|100,00|0,00|18,00|0|0|0,00|0,00"},
        {"ICMS complement: no goods", 0, 0, 1, 0, 100, 18, 0, 0, 0, 0,
         "0,00|100,00|0,00|18,00|0|0|0,00|0,00"},
        {"relieved ICMS", 1, 0, 2, 100, 0, 0, 0, 0, 0, 10, "90,00|0,00|0,00|0,00|0,00|0|0,00|0,00"},
        {"to the cent", 0, 1, 1, 10.004, 10.006, 1.8, 0.333, 0, 0, 0,
         "10,00|10,01|0,00|1,80|0,33|0|0,00|0,00"},
        {"entry: a positive exempt value", 0, 0, 1, 120, 100, 18, 0, 0, 0, 0,
         "120,00|100,00|0,00|18,00|0|0|20,00|0,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto d = [](double v) { return db::Valor::deDouble(v); };
        db::Recordset rs({{"IND_OPER"},
                          {"DARE"},
                          {"TP_MOV"},
                          {"CFOP"},
                          {"ALIQ_ICMS"},
                          {"VLR_CONT_P"},
                          {"VL_BC_ICMS_P"},
                          {"VLR_ICMS_P"},
                          {"VLR_ST_P"},
                          {"VLR_ISNT_ICMS_P"},
                          {"VL_OUT_ICMS_P"},
                          {"VL_ICMS_DESON_P"}},
                         {{db::Valor(c.indOper), db::Valor(c.dare), db::Valor(c.tpMov), db::Valor("5.102"),
                           d(0), d(c.cont), d(c.base), d(c.icms), d(c.st), d(c.isento),
                           d(c.outras), d(c.desonerado)}});
        const std::string linha = RegistroLivroE025(rs, ValoresLivroE025(rs)).linha();
        EXPECT_EQ(linha, std::string("|E025|5102|") + c.campos + "|0|0|0|0|");
    }
}

TEST_F(LivroLancamentos, AMonthWithoutInvoicesWritesNothing)
{
    o.MSK_DT1 = "01/05/2025";
    o.MSK_DT2 = "31/05/2025";
    EXPECT_TRUE(escreve([&] {
                    GeraReg_Livro_E020_LancamentoFiscal(g, o, "1", 0, tela);
                    GeraReg_Livro_E020_LancamentoFiscal(g, o, "1", 1, tela);
                }).empty());
    EXPECT_TRUE(g.mRsTotaisCfop.vazio());
    EXPECT_EQ(tela.status.back(), "Registro: Notas Fiscais de Saída - Pesquisando... Filial(is) 1");
}

TEST_F(LivroLancamentos, AMissingDateOrCfopStopsNamingTheDocument)
{
    struct Caso {
        const char* sql;
        int16_t tipo;
        const char* trechos[2];
    };
    const Caso casos[] = {
        {"UPDATE EST_NF_ENT SET DT_EMI_NF = NULL WHERE CD_FILIAL = 1 AND CD_NF = 13",
         0,
         {"DT_EMI_NF", "nota 1013 série 1 da filial 1"}},
        {"UPDATE GLB_NT_OP SET CD_NT_OP_FC = '' WHERE CD_NT_OP = 4", 1, {"sem CFOP", "nota 22 série 1 da filial 1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") +
                                teste::fixtureLivro("lancamentos_e_df.sql"));
        gConexao.executa(c.sql);
        try {
            escreve([&] { GeraReg_Livro_E020_LancamentoFiscal(g, o, "1", c.tipo, tela); });
            ADD_FAILURE() << "no error";
        } catch (const ErroSistema& e) {
            for (const char* t : c.trechos)
                EXPECT_NE(std::string(e.what()).find(t), std::string::npos) << e.what();
        }
    }
}

// An invoice of the month whose period date is NULL or not a date would leave the book's entries and
// apuração without a word: it stops the book; an old one blocks nothing.
TEST_F(LivroLancamentos, AnInvoiceOfTheMonthWithoutItsPeriodDateStopsTheBook)
{
    const std::string itensDoMes = "UPDATE EST_NF_SAI_IT SET DT_EMI_NF = '2025-03-02' WHERE CD_NF = 21";
    // an entry of branch 2 without either date, whose code sorts before branch 1's entries
    const std::string entrada2 = "INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, CD_NF_SERIE, CD_NT_MOV,"
                                 " DT_EMI_NF, DT_ENT, STS_NF, NR_NF, VLR_NF, CD_FORN) VALUES"
                                 " (1, 2, 9, 2, 1, NULL, NULL, 0, 2009, 10, 2)";
    struct Caso {
        std::string sql;
        bool para;
        const char* trechos[2];
        const char* filiais = "1";
    };
    const Caso casos[] = {
        {itensDoMes + "; UPDATE EST_NF_SAI SET DT_EMI_NF = NULL WHERE CD_NF = 21",
         true,
         {"DT_EMI_NF", "NF 21 série 1 (CD_NF 21) da filial 1"}},
        {itensDoMes + "; UPDATE EST_NF_SAI SET DT_EMI_NF = '2025-13-45' WHERE CD_NF = 21",
         true,
         {"\"2025-13-45\"", "DT_EMI_NF do documento NF 21 série 1 (CD_NF 21) da filial 1"}},
        {"UPDATE EST_NF_ENT SET DT_ENT = NULL WHERE CD_FILIAL = 1 AND CD_NF = 13",
         true,
         {"DT_ENT", "NF 1013 série 1 (CD_NF 13) da filial 1"}},
        // issued or sold in another month
        {"UPDATE EST_NF_SAI_IT SET DT_EMI_NF = '2025-01-02' WHERE CD_NF = 21;"
         " UPDATE EST_NF_SAI SET DT_EMI_NF = NULL WHERE CD_NF = 21",
         false,
         {}},
        {"UPDATE EST_NF_ENT SET DT_ENT = NULL, DT_EMI_NF = '2025-02-27' WHERE CD_NF = 13", false, {}},
        // nothing dates them: they stop every month's book (the rows no period can hold, sought apart)
        {"UPDATE EST_NF_SAI_IT SET DT_EMI_NF = NULL WHERE CD_NF = 21;"
         " UPDATE EST_NF_SAI SET DT_EMI_NF = NULL WHERE CD_NF = 21",
         true,
         {"DT_EMI_NF", "NF 21 série 1 (CD_NF 21) da filial 1"}},
        {"UPDATE EST_NF_ENT SET DT_ENT = NULL, DT_EMI_NF = NULL WHERE CD_FILIAL = 1 AND CD_NF = 13",
         true,
         {"DT_ENT", "NF 1013 série 1 (CD_NF 13) da filial 1"}},
        // an entry date of the month's text that is no date, without an issue date
        {"UPDATE EST_NF_ENT SET DT_ENT = '2025-03-32', DT_EMI_NF = NULL WHERE CD_FILIAL = 1 AND CD_NF = 13",
         true,
         {"\"2025-03-32\"", "NF 1013 série 1 (CD_NF 13) da filial 1"}},
        // two branches: each branch's month read apart, the first branch's invoice named first
        {entrada2, true, {"DT_ENT", "NF 2009 série 1 (CD_NF 9) da filial 2"}, "1,2"},
        {entrada2 + "; UPDATE EST_NF_ENT SET DT_ENT = NULL WHERE CD_FILIAL = 1 AND CD_NF = 13",
         true,
         {"DT_ENT", "NF 1013 série 1 (CD_NF 13) da filial 1"},
         "1,2"},
        {entrada2, false, {}, "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") +
                                teste::fixtureLivro("lancamentos_e_df.sql"));
        gConexao.executa(c.sql);
        if (!c.para) {
            EXPECT_NO_THROW(VerificaDatasPeriodoLivro(o, c.filiais));
            continue;
        }
        try {
            VerificaDatasPeriodoLivro(o, c.filiais);
            ADD_FAILURE() << "no error";
        } catch (const ErroSistema& e) {
            for (const char* t : c.trechos)
                EXPECT_NE(std::string(e.what()).find(t), std::string::npos) << e.what();
        }
    }
}

TEST_F(LivroLancamentos, TheWholeBookPassesTheStructuralCheck)
{
    // the base fixture's March rows of the block 0 views are no whole documents for block C
    gConexao.executa("DELETE FROM V_SPED_EST_NF_ENT WHERE CD_DOC IS NULL");
    gConexao.executa("DELETE FROM V_SPED_EST_NF_SAI WHERE CD_DOC IS NULL");
    gConexao.executa("UPDATE CTB_APURA_ICMS_AJUSTES SET VALOR = 12.5");
    teste::UIRoteirizada ui;
    g.mFilialAtual = 1;
    o.OPT_LIVRO = true;
    o.CHK_GERAR_ISS = true;
    GeraArquivo_Livro(g, o, "1,2", 0, tela);
    const fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
    for (const std::string& p : teste::confereArquivoLivro(f))
        ADD_FAILURE() << p;
    const Linhas l = teste::leLinhasFiscais(f);
    for (const std::string& p : teste::confereLancamentosLivro(l))
        ADD_FAILURE() << p;
    for (const std::string& p : teste::confereApuracaoLivro(l))
        ADD_FAILURE() << p;
    EXPECT_NE(std::find(l.begin(), l.end(), "|9900|E020|13|"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "|9900|E025|13|"), l.end());
}

// The demo month's books of the Federal District branches carry fiscal entries of both passes.
TEST(LivroLancamentosDemo, TheDemoBooksFiscalEntries)
{
    teste::BancoTeste banco(teste::sqlDemo());
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    for (const char* filial : {"1", "2"}) {
        SCOPED_TRACE(filial);
        ContextoGeracao g;
        g.mFilialAtual = std::stoi(filial);
        OpcoesGeracao o;
        o.OPT_LIVRO = true;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
        teste::TelaRegistro tela;
        GeraArquivo_Livro(g, o, filial, 0, tela);
        const fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
        for (const std::string& p : teste::confereArquivoLivro(f))
            ADD_FAILURE() << p;
        const Linhas l = teste::leLinhasFiscais(f);
        for (const std::string& p : teste::confereLancamentosLivro(l))
            ADD_FAILURE() << p;
        for (const std::string& p : teste::confereApuracaoLivro(l))
            ADD_FAILURE() << p;
        std::set<std::string> operacoes;
        for (const std::string& s : l)
            if (s.rfind("|E020|", 0) == 0) operacoes.insert(s.substr(6, 1));
        EXPECT_EQ(operacoes, (std::set<std::string>{"0", "1"}));
    }
}
