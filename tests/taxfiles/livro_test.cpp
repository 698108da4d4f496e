// The electronic-book assembler on the small Federal District fixture: golden books without movement
// and with movement in a month without documents, the service-tax test choosing the A/B openers,
// block H, the files that must not be written, and the structural check of every book written.
#include "taxfiles/livro/livro.h"

#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/tela_teste_livro.h"
#include "taxfiles/livro/blocos_livro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

class Livro : public ::testing::Test {
  protected:
    explicit Livro(const std::string& extra = "") : banco_(teste::fixtureLivro("livro_df.sql") + extra)
    {
        gCodEmpresa = 1;
        g.mFilialAtual = 1;
        o.OPT_SPED = false;
        o.OPT_LIVRO = true;
        o.CHK_GERAR_ISS = true;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
    }

    fs::path gera(const std::string& filiais, int16_t semMovimento)
    {
        GeraArquivo_Livro(g, o, filiais, semMovimento, tela);
        fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
        for (const std::string& p : teste::confereArquivoLivro(f))
            ADD_FAILURE() << f.filename() << ": " << p;
        return f;
    }

    void confereGolden(const fs::path& gerado, const std::string& esperado)
    {
        fs::path e = fs::path(AMBREL_TEST_DIR) / "fixtures/livro" / esperado;
        ASSERT_TRUE(fs::exists(e)) << e;
        EXPECT_EQ(teste::leBytes(gerado), teste::leBytes(e)) << esperado;
    }

    teste::BancoTeste banco_;
    ContextoGeracao g;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
};

std::vector<std::string> linhasDe(const fs::path& f, const std::string& prefixo)
{
    std::vector<std::string> r;
    for (const std::string& l : teste::leLinhasFiscais(f))
        if (l.rfind(prefixo, 0) == 0) r.push_back(l);
    return r;
}

} // namespace

TEST_F(Livro, WithoutMovementMatchesGoldenBooks)
{
    struct Caso {
        const char* golden;
        bool inventario;
        bool contabilista;
    };
    for (const Caso& c :
         {Caso{"sem_movimento.txt", false, true}, Caso{"sem_movimento_inventario.txt", true, true},
          Caso{"sem_movimento_sem_contabilista.txt", false, false}}) {
        SCOPED_TRACE(c.golden);
        if (!c.contabilista) gConexao.executa("UPDATE FP_CONTABILISTA SET FLAG_SPED = 0");
        // the fixed body is the one of an inventory date without rows: a date with rows is carried whole
        if (c.inventario) gConexao.executa("DELETE FROM EST_PROD_INVENTARIO WHERE CD_FILIAL = 1");
        o.CHK_INVENT = c.inventario;
        g.mDataInventario = "28/02/2025";
        fs::path f = gera("1", 1);
        confereGolden(f, c.golden);
        EXPECT_EQ(f.filename(), "Filial_001_01-03-2025_a_31-03-2025.txt");
    }
}

// A month without documents still states what the database holds for it, as the book with movement
// does: the inventory of the date asked (its items declared in 0200, H020 with its total, H025) and the
// month's saved apuração (E360 carrying the credit of the month before, E340 with its 0450).
TEST_F(Livro, WithoutMovementCarriesTheInventoryRowsAndTheSavedApuracao)
{
    gConexao.executa("UPDATE EST_PROD_INVENTARIO SET QT_EST = 2 WHERE CD_FILIAL = 1 AND CD_PROD = 12");
    gConexao.executa("UPDATE CTB_APURA_ICMS_AJUSTES SET VALOR = 100 WHERE CD_CTR = 17");
    gConexao.executa(
        "INSERT INTO CTB_APURA_ICMS (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, TIPO, VLR_TOT_DEBITO,"
        " VLR_TOT_CREDITO, VLR_SLD_CREDOR_ANT, VLR_SLD_APURADO, VLR_ICMS_RECOLHER, VLR_SLD_CREDOR_TRANSPORTAR,"
        " VLR_TOT_DED, VLR_ESTORNO_DEB, VLR_ESTORNO_CRED, VLR_OUT_DEB, VLR_OUT_CRED, VLR_DEB_ESP,"
        " VLR_ICMS_SUBS_ENT, VLR_ICMS_SUBS_SAI_UF, VLR_TOT_DIF_ALIQ_ICMS, VLR_TOT_ICMS_IMPORTACAO,"
        " VLR_TOT_OUT_OBRIG_ICMS, VLR_TOT_OUT_OBRIG_RECOLHER, VLR_TOT_ICMS_SUBS_SAI_OUT_UF)"
        " VALUES (1, 1, 3, 2025, 0, 0, 0, 337.79, 0, 0, 437.79, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0)");
    o.CHK_INVENT = true;
    g.mDataInventario = "28/02/2025";
    const fs::path f = gera("1", 1);
    EXPECT_EQ(linhasDe(f, "|0200|"),
              (std::vector<std::string>{"|0200|0000000007|DIPIRONA 500MG|30||", "|0200|0000000012|ALCOOL 70|30||"}));
    EXPECT_EQ(linhasDe(f, "|0450|").size(), 1u);
    EXPECT_EQ(linhasDe(f, "|E001|"), std::vector<std::string>{"|E001|0|"});
    EXPECT_EQ(linhasDe(f, "|E340|"), std::vector<std::string>{"|E340|DF01|100,00|||||DF01-0001/17|"});
    EXPECT_EQ(linhasDe(f, "|E360|"),
              std::vector<std::string>{"|E360|0,00|0,00|0,00|0,00|0,00|100,00|0,00|100,00|337,79|437,79|437,79|"
                                       "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"});
    EXPECT_EQ(linhasDe(f, "|H001|"), std::vector<std::string>{"|H001|0|"});
    EXPECT_EQ(linhasDe(f, "|H020|"), std::vector<std::string>{"|H020|28022025|24,71|"});
    EXPECT_EQ(linhasDe(f, "|H025|").size(), 2u);
    EXPECT_EQ(linhasDe(f, "|9900|H025|"), std::vector<std::string>{"|9900|H025|2|"});
}

// With "Não Gerar Bloco ISS" ticked and a month without documents, maps, adjustments or apuração:
// blocks C and E hold only what the assembler writes, so the golden holds as they are built.
TEST_F(Livro, WithMovementInAnEmptyMonthMatchesGoldenBook)
{
    o.MSK_DT1 = "01/04/2025";
    o.MSK_DT2 = "30/04/2025";
    fs::path f = gera("1", 0);
    confereGolden(f, "com_movimento_vazio.txt");
    EXPECT_EQ(linhasDe(f, "|9900|").size(), 57u);
    EXPECT_EQ(linhasDe(f, "|9990|"), std::vector<std::string>{"|9990|60|"});
    EXPECT_EQ(tela.status.back(), "Exportação da(s) Filial(is) 1 concluída com sucesso.");
}

TEST_F(Livro, ServiceTaxMovementChoosesTheOpenersOfBlocksAAndB)
{
    struct Caso {
        bool naoGerarIss;
        const char* sql; // what gives the branch service-tax movement
        const char* a001;
        const char* b400fim;
    };
    const Caso casos[] = {
        {true, "", "|A001|1|5300108|", "|1|"},
        {false, "", "|A001|1|5300108|", "|1|"}, // unticked, but no service movement
        {false,
         "INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DOC, DT_ENT_SAI, STS_NF, TP_MOV, CFOP, TIPO_PART,"
         " COD_PART) VALUES (1, 1, 1, '2025-04-02', 0, 32, '5.933', 'CLI', 10)",
         "|A001|0|5300108|", "|0|"},
        {false,
         "INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, CD_CTR, VLR_CONTAB) VALUES "
         "(1, 1, 1, '2025-04-03', "
         "5, 0); INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) "
         "VALUES (1, 1, 5, 1, 2, 100)",
         "|A001|0|5300108|", "|0|"},
        // a map of another company carries no movement
        {false,
         "INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, CD_CTR) VALUES (2, 1, 1, "
         "'2025-04-03', "
         "6); INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) "
         "VALUES (2, 1, 6, 1, 2, 100)",
         "|A001|1|5300108|", "|1|"},
    };
    o.MSK_DT1 = "01/04/2025";
    o.MSK_DT2 = "30/04/2025";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") + c.sql);
        o.CHK_GERAR_ISS = c.naoGerarIss;
        fs::path f = gera("1", 0);
        EXPECT_EQ(linhasDe(f, "|A001|"), std::vector<std::string>{c.a001});
        ASSERT_EQ(linhasDe(f, "|B400|").size(), 1u);
        EXPECT_TRUE(linhasDe(f, "|B400|")[0].ends_with(c.b400fim));
        EXPECT_EQ(linhasDe(f, "|B001|"), std::vector<std::string>{"|B001|0|5300108|"});
    }
}

TEST_F(Livro, BlockHListsTheInventoryAndAddsItUp)
{
    o.CHK_INVENT = true;
    o.MSK_DT1 = "01/04/2025";
    o.MSK_DT2 = "30/04/2025";
    struct Caso {
        std::string filiais;
        const char* data;
        std::vector<std::string> blocoH;
    };
    // a negative stock has no sign in the book's layout: the file stops instead of losing it
    g.mDataInventario = "28/02/2025";
    EXPECT_THROW(gera("1", 0), ErroSistema);
    gConexao.executa("UPDATE EST_PROD_INVENTARIO SET QT_EST = 2 WHERE CD_PROD = 12");
    const Caso casos[] = {
        {"1",
         "28/02/2025",
         {"|H001|0|", "|H020|28022025|24,71|", "|H025|0||0|30049099|0000000007|1,235|3,000|UN|3,71||",
          "|H025|0||0||0000000012|10,500|2,000|UN|21,00||", "|H990|5|"}},
        // a CNPJ group: each branch's row of a product is its own line, H020 adds them all
        {"1,2",
         "28/02/2025",
         {"|H001|0|", "|H020|28022025|26,71|", "|H025|0||0|30049099|0000000007|1,235|3,000|UN|3,71||",
          "|H025|0||0||0000000012|10,500|2,000|UN|21,00||",
          "|H025|0||0|30049099|0000000007|2,000|1,000|UN|2,00||", "|H990|6|"}},
        {"1", "31/01/2025", {"|H001|0|", "|H020|31012025|0|", "|H990|3|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filiais + " " + c.data);
        g.mDataInventario = c.data;
        fs::path f = gera(c.filiais, 0);
        EXPECT_EQ(linhasDe(f, "|H"), c.blocoH);
        EXPECT_EQ(linhasDe(f, "|9900|H025|"),
                  std::vector<std::string>{"|9900|H025|" + std::to_string(c.blocoH.size() - 3) + "|"});
    }
}

TEST_F(Livro, AFailureLeavesNoFileAndKeepsAnEarlierOne)
{
    o.MSK_DT1 = "01/04/2025";
    o.MSK_DT2 = "30/04/2025";
    fs::path f = gera("1", 0);
    const std::string anterior = teste::leBytes(f);

    // a branch without its PRC_FILIAL row stops before any line, naming the branch
    g.mFilialAtual = 9;
    try {
        GeraArquivo_Livro(g, o, "9", 0, tela);
        ADD_FAILURE() << "sem exceção";
    } catch (const ErroSistema& e) {
        EXPECT_NE(std::string(e.what()).find("A filial 9"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o))));

    // a NULL that a line converts stops the file naming the column; the earlier book stays
    g.mFilialAtual = 1;
    gConexao.executa("UPDATE PRC_FILIAL SET TEL = NULL WHERE CD_FILIAL = 1");
    try {
        GeraArquivo_Livro(g, o, "1", 1, tela);
        ADD_FAILURE() << "sem exceção";
    } catch (const ErroSistema& e) {
        EXPECT_NE(std::string(e.what()).find("TEL"), std::string::npos) << e.what();
    }
    EXPECT_EQ(teste::leBytes(f), anterior);
    EXPECT_EQ(g.mNumArquivo, nullptr);
}
