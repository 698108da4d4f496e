// The electronic book's electricity invoices C700 on the Federal District fixture: one line per
// document whatever its items, cancelled and other-status documents, series and CFOP forms.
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

// Electricity invoices of April 2025 (TP_MOV 45) and a water invoice (46) that C700 does not read.
const char* kEnergia = R"(
INSERT INTO V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DOC, IND_OPER, TIPO_PART, CD_ORIG, COD_PART, STS_NF, SERIE, NR_DOC,
  DT_EMI_NF, DT_ENT_SAI, CFOP, VLR_NF, VLR_DESC, VLR_MERC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, TP_MOV,
  NUM_ITEM) VALUES
 (1, 1, 40, 0, 'FOR', 60, 60, 0, 'UNI', 7001, '2025-04-01', '2025-04-03', '1.253', 250.5, NULL, 250.5, 1, 200, 50, 45, 1),
 (1, 1, 40, 0, 'FOR', 60, 60, 0, 'UNI', 7001, '2025-04-01', '2025-04-03', '1.253', 250.5, NULL, 250.5, 1, 200, 50, 45, 2),
 (1, 1, 40, 0, 'FOR', 60, 60, 0, 'UNI', 7001, '2025-04-01', '2025-04-03', '1.253', 250.5, NULL, 250.5, 1, 200, 50, 45, 3),
 (1, 1, 41, 0, 'FOR', 60, 60, 1, 'A1B2C3D4', 7002, '2025-04-02', '2025-04-04', '1253', 90, 0, 90, 0, 90, 22.5, 45, 1),
 (1, 1, 42, 0, 'FOR', 60, 60, 2, '', 7003, '2025-04-02', '2025-04-05', '1.253', 10, 1, 11, 0, 0, 0, 45, 1),
 (1, 1, 43, 0, 'FOR', 61, 61, 0, '1', 7004, '2025-04-02', '2025-04-05', '1.253', 10, 0, 10, 0, 10, 1, 46, 1);
)";

} // namespace

TEST(LivroEnergia, OneLinePerDocument)
{
    teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") + kEnergia);
    gCodEmpresa = 1;
    OpcoesGeracao o;
    o.MSK_DT1 = "01/04/2025";
    o.MSK_DT2 = "30/04/2025";
    ContextoGeracao g;
    teste::TelaRegistro tela;
    teste::PastaTemporaria pasta;
    {
        ArquivoFiscal arquivo(pasta / "c700.txt");
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_C700_NF_EnergiaEletrica(g, o, "1", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(
        teste::leLinhasFiscais(pasta / "c700.txt"),
        (Linhas{
            // three items, one line; a NULL discount reads 0
            "|C700|0|1|FOR60|06|00|U||99|7001|01042025|03042025|1253|250,50|0,00|250,50|50,50|0|1,00|200,00|"
            "50,00||",
            // cancelled: no participant, "02", every amount "0"; the series keeps three of its digits
            "|C700|0|1||06|02|123||99|7002|02042025|04042025|1253|0|0|0|0|0|0|0|0||",
            // another status: no participant, "00" and its amounts; a series without digits is empty
            "|C700|0|1||06|00|||99|7003|02042025|05042025|1253|10,00|1,00|11,00|11,00|0|0,00|0,00|0,00||",
        }));
}
