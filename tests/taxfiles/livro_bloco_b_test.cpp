// The electronic book's service invoices of block B (B020/B025) and the service-tax totals they fill:
// two documents of one number, a cancelled invoice, a two-rate document, received invoices only.
#include "taxfiles/livro/blocos_livro.h"

#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/tela_teste_livro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

// Item rows of April 2025's service invoices (TP_MOV 32).
const char* kNotas = R"(
INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_MOD, STS_NF,
  SERIE, DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, ALIQ_ICMS, VLR_ITEM, VLR_ICMS_IT, VLR_BASE_ICMS,
  TP_MOV) VALUES
 (1, 1, 20, 600, 1, 0, 'CLI', 10, '01', 0, 'U', '2025-04-02', '2025-04-02', 150, 150, 4.5, 2, 100, 2, 100, 32),
 (1, 1, 20, 600, 1, 0, 'CLI', 10, '01', 0, 'U', '2025-04-02', '2025-04-02', 150, 150, 4.5, 5, 50, 2.5, 50, 32),
 (1, 1, 21, 600, 1, 0, 'CLI', 2, '01', 0, 'U', '2025-04-03', '2025-04-03', 30, 30, 0.6, 2, 30, 0.6, 30, 32),
 (1, 1, 22, 601, 1, 0, 'CLI', 2, '01', 1, 'U', '2025-04-04', '2025-04-04', 10, 10, 0.5, 5, 10, 0.5, 10, 32);
UPDATE V_SPED_EST_NF_SAI SET ALIQ_ISSQN = ALIQ_ICMS;
INSERT INTO V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_MOD, STS_NF,
  SERIE, DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, ALIQ_ICMS, VLR_ITEM, VLR_ICMS_IT, VLR_BASE_ICMS,
  TP_MOV) VALUES
 (1, 1, 20, 9002, 0, 1, 'FOR', 50, '01', 0, '1', '2025-04-05', '2025-04-06', 200, 200, 6, 3, 200, 6, 200, 32);
)";

class LivroBlocoB : public ::testing::Test {
  protected:
    LivroBlocoB() : banco_(teste::fixtureLivro("livro_df.sql") + kNotas)
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/04/2025";
        o.MSK_DT2 = "30/04/2025";
        g.mRsIssAliquota = NovoTotaisIssAliquota();
        g.mRsIssCfps = NovoTotaisIssCfps();
    }

    Linhas escreve()
    {
        {
            ArquivoFiscal arquivo(pasta_ / "b.txt");
            g.mNumArquivo = &arquivo;
            GeraReg_Livro_B020_MovimentoFiscal_Entrada(g, o, "1", "5300108", tela);
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        return teste::leLinhasFiscais(pasta_ / "b.txt");
    }

    // "key: contábil base iss" of each totals row, in creation order.
    static Linhas totais(const TotaisLivro& t)
    {
        Linhas r;
        for (const auto& l : t.linhas()) {
            std::string s = l.chave + ":";
            for (std::size_t i = 0; i < 3; ++i)
                s += " " + formataValor(l.valores[i]);
            r.push_back(s);
        }
        return r;
    }

    teste::BancoTeste banco_;
    teste::PastaTemporaria pasta_;
    ContextoGeracao g;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
};

} // namespace

TEST_F(LivroBlocoB, DocumentsRatesAndTotals)
{
    EXPECT_EQ(
        escreve(),
        (Linhas{
            "|B020|0|1|FOR50|01|00|1||9002|05042025|8001||5300108|200,00|0,00|0,00|0|0,00|0,00|200,00|6,00|0,"
            "00||",
            "|B025|200,00|0|0|0|0|",
            // two rates: one B020, a B025 per rate
            "|B020|1|0|CLI10|01|00|U||600|02042025|9101||5300108|150,00|0,00|0,00|0|0,00|0,00|150,00|4,50|0,"
            "00||",
            "|B025|100,00|0|0|0|0|",
            "|B025|50,00|0|0|0|0|",
            // another document of the same number has its own B020
            "|B020|1|0|CLI2|01|00|U||600|03042025|9101||5300108|30,00|0,00|0,00|0|0,00|0,00|30,00|0,60|0,00|"
            "|",
            "|B025|30,00|0|0|0|0|",
            // cancelled: no participant, its amounts and lines
            "|B020|1|0||01|02|U||601|04042025|9101||5300108|10,00|0,00|0,00|0|0,00|0,00|10,00|0,50|0,00||",
            "|B025|10,00|0|0|0|0|",
        }));
    // each rate takes its own base: the two-rate document's header base is not counted twice
    EXPECT_EQ(totais(g.mRsIssAliquota), (Linhas{"2: 130,00 130,00 2,60", "5: 60,00 60,00 3,00"}));
    EXPECT_EQ(totais(g.mRsIssCfps), (Linhas{"8001: 200,00 200,00 6,00", "9101: 190,00 190,00 5,60"}));
    EXPECT_EQ(g.mRsIssAliquota.valor(*g.mRsIssAliquota.busca("5"), "TX_ISS"), Decimal(5));
}

TEST_F(LivroBlocoB, ReceivedInvoicesOnlyLeaveTheZeroRateRow)
{
    gConexao.executa("DELETE FROM V_SPED_EST_NF_SAI WHERE TP_MOV = 32");
    EXPECT_EQ(escreve().size(), 2u);
    EXPECT_EQ(totais(g.mRsIssAliquota), Linhas{"0: 0,00 0,00 0,00"});
    EXPECT_EQ(totais(g.mRsIssCfps), Linhas{"8001: 200,00 200,00 6,00"});
}

TEST_F(LivroBlocoB, RateAndServiceCodeTotalLines)
{
    escreve();
    {
        ArquivoFiscal arquivo(pasta_ / "b4.txt");
        g.mNumArquivo = &arquivo;
        g.mRsIssAliquota.acumula("7", {0, 0, 0, 0}, "7"); // a rate without value writes nothing
        GeraReg_Livro_B420_Valores_Aliquota(g);
        GeraReg_Livro_B430_Valores_CFPS(g);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    const Linhas l = teste::leLinhasFiscais(pasta_ / "b4.txt");
    EXPECT_EQ(l, (Linhas{"|B420|130,00|130,00|2,00|0,00|0,00|0,00|2,60|",
                         "|B420|60,00|60,00|5,00|0,00|0,00|0,00|3,00|",
                         "|B430|9101|190,00|190,00|0,00|0,00|0,00|0,00|5,60|0,00|5,60|"}));
    // the rate lines add up to the service code's tax
    Decimal soma;
    for (const std::string& s : l)
        if (s.rfind("|B420|", 0) == 0) soma += *Decimal::deTextoBr(teste::camposLinha(s)[7]);
    EXPECT_EQ(soma, *Decimal::deTextoBr(teste::camposLinha(l.back())[8]));
}

// Each document counts once: a one-rate document its header, a two-rate document each rate's items;
// cancelled documents stay out.
TEST_F(LivroBlocoB, RetainedTaxPerParticipantAndRate)
{
    {
        ArquivoFiscal arquivo(pasta_ / "b440.txt");
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_B440_Valores_Retidos(g, o, "1", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(teste::leLinhasFiscais(pasta_ / "b440.txt"),
              (Linhas{"|B440|0|FOR50|200,00|200,00|3,00|6,00|", "|B440|1|CLI2|30,00|30,00|2,00|0,60|",
                      "|B440|1|CLI10|100,00|100,00|2,00|2,00|", "|B440|1|CLI10|50,00|50,00|5,00|2,50|"}));
}

// Invoices once per document (cancelled ones too), the company's reductions Z with each row's tax to
// the cent; the rendered tax is kept for B490.
TEST_F(LivroBlocoB, BalanceOfRenderedAndAcquiredServices)
{
    gConexao.executa("INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, CD_CTR) VALUES "
                     "(1, 1, 1, '2025-04-10', 9), (2, 1, 1, '2025-04-10', 9)");
    gConexao.executa(
        "INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) "
        "VALUES (1, 1, 9, 1, 2, 100.25), (1, 1, 9, 1, 5, 50), (1, 1, 9, 0, 18, 70), (2, 1, 9, 1, 5, 1000)");
    {
        ArquivoFiscal arquivo(pasta_ / "b470.txt");
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_B470_Saldos(g, o, "1", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(
        teste::leLinhasFiscais(pasta_ / "b470.txt"),
        Linhas{"|B470|340,25|0,00|0,00|0,00|0,00|0,00|340,25|200,00|10,11|0,00|0,00|10,11|6,00|0,00|6,00|"});
    EXPECT_EQ(g.mVlIssPrestado, *Decimal::deTexto("10.11"));
}
