// The electronic book's apuração of block E: E310/E320/E330 from the totals of the fiscal entries,
// E340 from the month's adjustments and E360 from the saved apuração.
#include "taxfiles/livro/blocos_livro.h"

#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/tela_teste_livro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

using Linhas = std::vector<std::string>;

class LivroBlocoE : public ::testing::Test {
  protected:
    LivroBlocoE() : banco_(teste::fixtureLivro("livro_df.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
        g.mUfFilial = "DF";
        g.mRsTotaisCfop = NovoTotaisCfop();
        g.mRsTotaisUf = NovoTotaisUf();
    }

    // The lines `escreve` writes into a file of their own.
    template <typename F> Linhas escreve(F escreve)
    {
        {
            ArquivoFiscal arquivo(pasta_.caminho() / "e.txt");
            g.mNumArquivo = &arquivo;
            escreve();
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        return teste::leLinhasFiscais(pasta_.caminho() / "e.txt");
    }

    // Adds an entry (CFOP 1xxx to 3xxx) or exit to the totals: accounting value, base and ICMS, ST 1.
    void lancamento(const std::string& cfop, int contabil, int base, int icms)
    {
        const char indicador = cfop[0] <= '3' ? '0' : '1';
        AcumulaTotaisIcmsLivro(g, cfop, indicador, {contabil, base, icms, 1, 2, 3});
    }

    teste::BancoTeste banco_;
    teste::PastaTemporaria pasta_;
    ContextoGeracao g;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
};

} // namespace

TEST_F(LivroBlocoE, ValuesPerCfopAndUf)
{
    lancamento("5405", 10, 0, 0);
    lancamento("1102", 100, 100, 18);
    lancamento("5102", 200, 200, 36);
    lancamento("5102", 50, 50, 6);
    EXPECT_EQ(escreve([&] {
                  GeraReg_Livro_E310_ValoresCfop(g, o, "1", tela);
                  GeraReg_Livro_E320_ValoresUf(g, o, "1", tela);
              }),
              (Linhas{"|E310|1102|100,00|100,00|18,00|1,00|0|2,00|3,00|",
                      "|E310|5102|250,00|250,00|42,00|2,00|0|4,00|6,00|",
                      "|E310|5405|10,00|0,00|0,00|1,00|0|2,00|3,00|",
                      // the exits row was created first; entries come first
                      "|E320|0|DF|100,00|100,00|18,00|1,00|0|2,00|3,00|",
                      "|E320|1|DF|260,00|250,00|42,00|3,00|0|6,00|9,00|"}));
}

TEST_F(LivroBlocoE, TotalsPerCfopGroupAndDirection)
{
    struct Caso {
        std::vector<std::string> cfops;
        std::vector<std::string> indicadores;
        int icmsSaidas;
    };
    const Caso casos[] = {
        {{"6102", "1403", "5405", "1102", "2102", "5102"}, {"1", "2", "4", "5", "6", "8"}, 30},
        {{"1102", "1403", "5102"}, {"1", "4", "5", "8"}, 10},
        // entries only: the last group and the entries total close the register
        {{"1102", "2102"}, {"1", "2", "4"}, 0},
        {{"5102", "6102"}, {"5", "6", "8"}, 20},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cfops.front());
        g.mRsTotaisCfop = NovoTotaisCfop();
        g.mVlTotalE330 = Decimal();
        for (const std::string& cfop : c.cfops)
            lancamento(cfop, 100, 50, 10);
        const Linhas l = escreve([&] { GeraReg_Livro_E330_Totalizadores(g, o, "1", tela); });
        Linhas indicadores;
        for (const std::string& s : l)
            indicadores.push_back(teste::camposLinha(s)[1]);
        EXPECT_EQ(indicadores, c.indicadores);
        EXPECT_EQ(g.mVlTotalE330, Decimal(c.icmsSaidas));
    }
    // a group line and a total carry the sums of their CFOPs
    g.mRsTotaisCfop = NovoTotaisCfop();
    lancamento("1102", 100, 50, 10);
    lancamento("1403", 30, 0, 0);
    lancamento("5102", 200, 200, 36);
    EXPECT_EQ(escreve([&] { GeraReg_Livro_E330_Totalizadores(g, o, "1", tela); }),
              (Linhas{"|E330|1|130,00|50,00|10,00|2,00|0|4,00|6,00|",
                      "|E330|4|130,00|50,00|10,00|2,00|0|4,00|6,00|",
                      "|E330|5|200,00|200,00|36,00|1,00|0|2,00|3,00|",
                      "|E330|8|200,00|200,00|36,00|1,00|0|2,00|3,00|"}));
}

// The month's adjustments in the order of their codes, as block 0's 0450 lists them, and the saved
// apuração with its debits for exits from E330.
TEST_F(LivroBlocoE, AdjustmentsAndApuracao)
{
    gConexao.executa("UPDATE CTB_APURA_ICMS_AJUSTES SET VALOR = 12.5");
    gConexao.executa("INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF) VALUES (1, 'DF99', 'DF')");
    gConexao.executa(
        "INSERT INTO CTB_APURA_ICMS_AJUSTES (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, CD_CTR_AJUSTE, "
        "VALOR) VALUES (1, 12, 20, 3, 2025, 1, 7)");
    EXPECT_EQ(escreve([&] { GeraReg_Livro_E340_Ajustes(g, o, "1,12", tela); }),
              (Linhas{"|E340|DF99|7,00|||||DF99-0012/20|", "|E340|DF01|12,50|||||DF01-0001/17|"}));

    struct Caso {
        std::string filiais;
        const char* linha;
    };
    gConexao.executa(
        "INSERT INTO CTB_APURA_ICMS (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, TIPO, VLR_TOT_CREDITO, "
        "VLR_SLD_CREDOR_ANT, VLR_TOT_DED, VLR_TOT_DIF_ALIQ_ICMS, VLR_OUT_DEB, VLR_ESTORNO_CRED, VLR_OUT_CRED, "
        "VLR_ESTORNO_DEB) VALUES (1, 1, 3, 2025, 0, 300, 50, 20, 4, 0, 0, 0, 0), "
        "(1, 2, 3, 2025, 0, 100, 0, 0, 1, 0, 0, 0, 0), (1, 1, 4, 2025, 0, 999, 0, 0, 0, 0, 0, 0, 0)");
    const Caso casos[] = {
        {"1",
         "|E360|500,00|0,00|0,00|500,00|300,00|0,00|0,00|300,00|50,00|350,00|0,00|150,00|20,00|130,00|0,00|"
         "0,00|4,00|0,00|0,00|0,00|0,00|"},
        // a CNPJ group: one line with both branches' columns added up
        {"1,2", "|E360|500,00|0,00|0,00|500,00|400,00|0,00|0,00|400,00|50,00|450,00|0,00|50,00|20,00|30,00|"
                "0,00|0,00|5,00|0,00|0,00|0,00|0,00|"},
    };
    for (const Caso& c : casos) {
        g.mVlTotalE330 = Decimal(500);
        EXPECT_EQ(escreve([&] { GeraReg_Livro_E360_Apuracao(g, o, c.filiais, tela); }), Linhas{c.linha});
    }
    // credits above the debits; a month without a saved apuração writes nothing
    g.mVlTotalE330 = Decimal(100);
    gConexao.executa(
        "UPDATE CTB_APURA_ICMS SET VLR_SLD_CREDOR_ANT = 0, VLR_TOT_DED = 0, VLR_TOT_CREDITO = 180");
    EXPECT_EQ(escreve([&] { GeraReg_Livro_E360_Apuracao(g, o, "1", tela); }),
              Linhas{"|E360|100,00|0,00|0,00|100,00|180,00|0,00|0,00|180,00|0,00|180,00|80,00|0,00|0,00|0,00|"
                     "0,00|0,00|4,00|0,00|0,00|0,00|0,00|"});
    o.MSK_DT1 = "01/05/2025";
    EXPECT_TRUE(escreve([&] { GeraReg_Livro_E360_Apuracao(g, o, "1", tela); }).empty());
}
