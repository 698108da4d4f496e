// The electronic book's electricity entries of block E (E100/E105) on a Federal District fixture of
// April 2025, and their amounts in the totals per CFOP and per UF.
#include "taxfiles/livro/blocos_livro.h"

#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/tela_teste_livro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

using Linhas = std::vector<std::string>;

// Branch 1: invoice 40 of three items, the first above 2000 kWh, whose analysis has two CFOP rows
// beside a row of another invoice of the same number, an output invoice of the same key and a row
// of another date; invoice 41 cancelled; invoice 42 of status 2. Branch 2: its own invoice 40, issued
// under the branch's control. Not read: a purchase (movement type 1), a water invoice (46), an
// electricity invoice of May and one of company 2.
const char* kEnergia = R"(
INSERT INTO GLB_MOV_OP (CD_MOV_OP, POSSUI_PROD, TP_MOV, DEST_ORIG) VALUES
 (45, 1, 45, 1), (46, 1, 46, 1), (1, 1, 1, 1), (145, 1, 45, 2);
INSERT INTO EST_NF_SERIE (CD_EMP, CD_NF_SERIE, ESPC, SERIE) VALUES
 (1, 1, 'U', '2'), (1, 2, 'NF', '001'), (1, 3, NULL, NULL), (2, 1, 'U', '2');
INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD, CONSUMO_ENERGIA_ACIMA_2000_KWH) VALUES
 (1, 1, 90, 0, 0), (1, 1, 91, 0, 1), (1, 2, 90, 0, NULL), (2, 1, 90, 0, 1);
INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, CD_NF_SERIE, CD_NT_MOV, DT_EMI_NF, DT_ENT, STS_NF, NR_NF, VLR_NF,
  CD_FORN) VALUES
 (1, 1, 40, 1, 45, '2025-04-01', '2025-04-03', 0, 7001, 250.5, 60),
 (1, 1, 41, 2, 45, '2025-04-02', '2025-04-04', 1, 7002, 90, 60),
 (1, 1, 42, 3, 45, '2025-04-02', '2025-04-05', 2, 7003, 10, 60),
 (1, 2, 40, 1, 145, '2025-04-06', '2025-04-07', 0, 8001, 100.1, 1),
 (1, 1, 43, 1, 1, '2025-04-02', '2025-04-05', 0, 7004, 10, 60),
 (1, 1, 44, 1, 46, '2025-04-02', '2025-04-05', 0, 7005, 10, 60),
 (1, 1, 45, 1, 45, '2025-05-02', '2025-05-02', 0, 7006, 10, 60),
 (2, 1, 40, 1, 45, '2025-04-02', '2025-04-05', 0, 7007, 10, 60);
INSERT INTO EST_NF_ENT_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, CD_PROD) VALUES
 (1, 1, 40, 1, 91), (1, 1, 40, 2, 90), (1, 1, 40, 3, 90), (1, 1, 41, 1, 90), (1, 1, 42, 1, 90),
 (1, 2, 40, 1, 90), (1, 1, 43, 1, 90), (1, 1, 44, 1, 90), (1, 1, 45, 1, 90), (2, 1, 40, 1, 90);
INSERT INTO V_APURA_ICMS (CD_EMP, CD_FILIAL, CD_NF, TIPO, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, VLR_ISENTAS_CAB,
  VLR_OUTRAS_DESP_CAB) VALUES
 (1, 1, 40, 0, 200, 50, 0.5, NULL), (1, 1, 41, 0, 90, 22.5, 0, 0), (1, 1, 42, 0, 10, 1, 0, 0),
 (1, 2, 40, 0, 100.1, 25.03, 0, 0), (1, 1, 43, 0, 10, 1, 0, 0), (1, 1, 44, 0, 10, 1, 0, 0),
 (1, 1, 45, 0, 10, 1, 0, 0), (2, 1, 40, 0, 10, 1, 0, 0), (1, 1, 40, 1, 999, 999, 999, 999);
INSERT INTO EST_NF_ENT_EF_NF_CTR_NF (CD_EMP, CD_FILIAL, CD_NF_ENT) VALUES (1, 2, 40);
INSERT INTO V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, CD_NF, NR_DOC, DT_ENT, TIPO, CFOP, VLR_CONTAB, VLR_BASE_ICMS,
  ALIQ_ICMS, VLR_ICMS, VLR_ISENTO, VLR_OUTRAS_DESPESAS) VALUES
 (1, 1, 40, 7001, '2025-04-03', 'ENTRADA', '1.253', 250.5, 200, 25, 50, 0.5, 50),
 (1, 1, 40, 7001, '2025-04-03', 'ENTRADA', '1.653', 1, 1, 1, 1, 1, 1),
 (1, 1, 77, 7001, '2025-04-03', 'ENTRADA', '1.101', 9, 9, 9, 9, 9, 9),
 (1, 1, 40, 5001, '2025-04-03', 'SAIDA', '1.100', 8, 8, 8, 8, 8, 8),
 (1, 1, 40, 7001, '2025-03-03', 'ENTRADA', '1.100', 7, 7, 7, 7, 7, 7),
 (1, 2, 40, 8001, '2025-04-07', 'ENTRADA', '1253', 100.1, 100.1, 25, 25.03, 0, 0),
 (1, 1, 41, 7002, '2025-04-04', 'ENTRADA', '1.253', 90, 90, 25, 22.5, 0, 0),
 (1, 1, 42, 7003, '2025-04-05', 'ENTRADA', '1.253', 10, 10, 10, 1, 0, 0);
)";

class LivroEnergiaE : public ::testing::Test {
  protected:
    LivroEnergiaE() : banco_(teste::fixtureLivro("livro_df.sql") + kEnergia)
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/04/2025";
        o.MSK_DT2 = "30/04/2025";
        g.mUfFilial = "DF";
        g.mRsTotaisCfop = NovoTotaisCfop();
        g.mRsTotaisUf = NovoTotaisUf();
    }

    Linhas escreve(const std::function<void()>& escritor)
    {
        return teste::linhasEscritas(g, pasta_ / "e.txt", escritor, false);
    }

    teste::BancoTeste banco_;
    teste::PastaTemporaria pasta_;
    ContextoGeracao g;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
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
