// The electronic book's electricity entries of block E (E100/E105) on a Federal District fixture of
// April 2025, and their amounts in the totals per CFOP and per UF.
#include "taxfiles/livro/blocos_livro.h"

#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/livro_bloco_e_teste.h"
#include "support/tela_teste_livro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

using Linhas = std::vector<std::string>;

class LivroEnergiaE : public teste::LivroBlocoETeste {
  protected:
    LivroEnergiaE() : LivroBlocoETeste("energia_e_df.sql", "01/04/2025", "30/04/2025") {}
};

} // namespace

TEST_F(LivroEnergiaE, OneEntryPerDocumentWithItsCfopAnalysis)
{
    // a fiscal entry of the same CFOP wrote its ICMS-ST before
    AcumulaTotaisIcmsLivro(g, "1253", '0', {10, 10, 1, 5, 0, 0});
    const Linhas l = escreve([&] {
        GeraReg_Livro_E100_LancamentoFiscalEnergia(g, o, "1,2", tela);
        GeraReg_Livro_E310_ValoresCfop(g, o, "1,2", tela);
        GeraReg_Livro_E320_ValoresUf(g, o, "1,2", tela);
    });
    EXPECT_EQ(l,
              (Linhas{
                  // three items, one line from the first, above 2000 kWh (41); the
                  // analysis is the invoice's own (key, entry and date), the first by CFOP
                  "|E100|0|1|FOR60|06|00|U||99|7001|01042025||03042025|41||250,50|200,00|50,00|0,50|0,00||",
                  "|E105|1253|250,50|200,00|25,00|50,00|0,50|50,00|",
                  // branch 2's invoice of the same key is a document of its own
                  "|E100|0|0|FIL1|06|00|U||99|8001|06042025||07042025|40||100,10|100,10|25,03|0,00|0,00||",
                  "|E105|1253|100,10|100,10|25,00|25,03|0,00|0,00|",
                  // cancelled: no participant, "02", "00" as its base, no amounts, no analysis
                  "|E100|0|1||06|02|001||99|7002|02042025||04042025|40|||00|||||",
                  // status 2: "00" and its amounts, no participant, no analysis
                  "|E100|0|1||06|00|||99|7003|02042025||05042025|40||10,00|10,00|1,00|0,00|0,00||",
                  // the totals keep the ST and add the electricity entries
                  "|E310|1253|360,60|310,10|76,03|5,00|0|0,50|50,00|",
                  "|E320|0|DF|360,60|310,10|76,03|5,00|0|0,50|50,00|",
              }));
    EXPECT_EQ(tela.status.at(1),
              "Registro: Notas Fiscais de Entrada de Energia Elétrica - Gerando... Filial 001");
}

TEST_F(LivroEnergiaE, NoInvoiceWritesNothing)
{
    o.MSK_DT1 = "01/06/2025";
    o.MSK_DT2 = "30/06/2025";
    EXPECT_EQ(escreve([&] { GeraReg_Livro_E100_LancamentoFiscalEnergia(g, o, "1,2", tela); }), Linhas{});
    EXPECT_TRUE(g.mRsTotaisCfop.vazio());
    EXPECT_TRUE(g.mRsTotaisUf.vazio());
}

TEST_F(LivroEnergiaE, ANullAmountStopsTheFileNamingTheColumnAndTheDocument)
{
    struct Caso {
        const char* sql;
        const char* coluna;
    };
    const Caso casos[] = {
        {"UPDATE V_APURA_ICMS SET VLR_ICMS_CAB = NULL WHERE CD_FILIAL = 2", "VLR_ICMS_CAB"},
        {"UPDATE EST_NF_ENT SET DT_EMI_NF = NULL WHERE CD_FILIAL = 2", "DT_EMI_NF"},
        {"UPDATE V_EST_ANALISE_CFOP SET VLR_ISENTO = NULL WHERE CD_FILIAL = 2", "VLR_ISENTO"},
        {"UPDATE V_EST_ANALISE_CFOP SET CFOP = '-' WHERE CD_FILIAL = 2", "CFOP"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        gConexao.iniciaTransacao();
        gConexao.executa(c.sql);
        try {
            escreve([&] { GeraReg_Livro_E100_LancamentoFiscalEnergia(g, o, "2", tela); });
            ADD_FAILURE() << "sem exceção";
        } catch (const ErroSistema& e) {
            EXPECT_NE(std::string(e.what()).find(c.coluna), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("8001"), std::string::npos) << e.what();
        }
        gConexao.desfaz();
    }
}

// The analysis row is found by the invoice's number, direction and entry date; the suite's view need
// not hold the invoice key. Beside the fixture's rows, an exit of number 7001 on the day of invoice
// 40's entry sorts before its CFOP: the direction keeps it out, as the date keeps out the row of
// March. With the key, the row of invoice 77 (another supplier's 7001 entered that day) stays out too;
// the view without the key holds no such row (without the key the two could not be told apart).
TEST_F(LivroEnergiaE, TheAnalysisIsFoundByNumberDirectionAndDateWithOrWithoutTheInvoiceKey)
{
    const std::string e105 = "|E105|1253|250,50|200,00|25,00|50,00|0,50|50,00|";
    const std::string colunas = "CD_EMP, CD_FILIAL, NR_DOC, DT_ENT, TIPO, CFOP, VLR_CONTAB, VLR_BASE_ICMS,"
                                " ALIQ_ICMS, VLR_ICMS, VLR_ISENTO, VLR_OUTRAS_DESPESAS";
    for (const bool comChave : {true, false}) {
        SCOPED_TRACE(comChave ? "com CD_NF" : "sem CD_NF");
        gConexao.iniciaTransacao();
        gConexao.executa("INSERT INTO V_EST_ANALISE_CFOP (CD_NF, " + colunas +
                         ") VALUES (40, 1, 1, 7001, '2025-04-03', 'SAIDA', '1.000', 6, 6, 6, 6, 6, 6)");
        if (!comChave) {
            // a suite's view without the key: the same rows, less invoice 77's
            gConexao.executa("DROP TABLE V_EST_ANALISE_CFOP");
            gConexao.executa("CREATE TABLE V_EST_ANALISE_CFOP (CD_EMP INT, CD_FILIAL INT, NR_DOC INT,"
                             " DT_ENT DATETIME, TIPO VARCHAR(10), CFOP VARCHAR(10), VLR_CONTAB DECIMAL(15, 2),"
                             " VLR_BASE_ICMS DECIMAL(15, 2), ALIQ_ICMS DECIMAL(15, 2), VLR_ICMS DECIMAL(15, 2),"
                             " VLR_ISENTO DECIMAL(15, 2), VLR_OUTRAS_DESPESAS DECIMAL(15, 2))");
            gConexao.executa("INSERT INTO V_EST_ANALISE_CFOP (" + colunas + ") VALUES"
                             " (1, 1, 7001, '2025-04-03', 'SAIDA', '1.000', 6, 6, 6, 6, 6, 6),"
                             " (1, 1, 7001, '2025-04-03', 'ENTRADA', '1.253', 250.5, 200, 25, 50, 0.5, 50),"
                             " (1, 1, 7001, '2025-04-03', 'ENTRADA', '1.653', 1, 1, 1, 1, 1, 1),"
                             " (1, 1, 7001, '2025-03-03', 'ENTRADA', '1.100', 7, 7, 7, 7, 7, 7),"
                             " (1, 2, 8001, '2025-04-07', 'ENTRADA', '1253', 100.1, 100.1, 25, 25.03, 0, 0)");
        }
        const Linhas l = escreve([&] { GeraReg_Livro_E100_LancamentoFiscalEnergia(g, o, "1,2", tela); });
        ASSERT_EQ(l.size(), 6u);
        EXPECT_EQ(l[1], e105);
        EXPECT_EQ(l[3], "|E105|1253|100,10|100,10|25,00|25,03|0,00|0,00|");
        gConexao.desfaz();
        g.mRsTotaisCfop = NovoTotaisCfop();
        g.mRsTotaisUf = NovoTotaisUf();
    }
}

// A suite's view without the direction or the entry date stops the file with a message naming the
// column and the invoice, not a database error.
TEST_F(LivroEnergiaE, AnAnalysisViewWithoutTheDirectionOrDateStopsTheFileNamingTheColumn)
{
    for (const char* coluna : {"TIPO", "DT_ENT"}) {
        SCOPED_TRACE(coluna);
        std::string colunas;
        for (const char* c : {"CD_EMP", "CD_FILIAL", "CD_NF", "NR_DOC", "DT_ENT", "TIPO", "CFOP", "VLR_CONTAB",
                              "VLR_BASE_ICMS", "ALIQ_ICMS", "VLR_ICMS", "VLR_ISENTO", "VLR_OUTRAS_DESPESAS"})
            if (std::string(c) != coluna) colunas += std::string(colunas.empty() ? "" : ", ") + c + " VARCHAR(20)";
        gConexao.iniciaTransacao();
        gConexao.executa("DROP TABLE V_EST_ANALISE_CFOP");
        gConexao.executa("CREATE TABLE V_EST_ANALISE_CFOP (" + colunas + ")");
        try {
            escreve([&] { GeraReg_Livro_E100_LancamentoFiscalEnergia(g, o, "2", tela); });
            ADD_FAILURE() << "sem exceção";
        } catch (const ErroSistema& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(std::string("V_EST_ANALISE_CFOP do banco de dados não tem a coluna ") + coluna),
                      std::string::npos)
                << m;
            EXPECT_NE(m.find("nota fiscal de energia 8001"), std::string::npos) << m;
        }
        gConexao.desfaz();
    }
}
