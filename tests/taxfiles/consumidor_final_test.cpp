// SPED C300/C310 consumer-invoice summaries (a writer no step of the generation calls), on a small
// month of fixture branch 7.
#include "taxfiles/sped/blockC/consumidor_final.h"

#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;

namespace {

// Series 1: invoices 10, 11, 14 and 15 of 5 March; 16 cancelled on that day (two items), 18 of
// status 2; 19 came from a sale. Series 2: 17 cancelled on the same day.
const char* kNotas = R"SQL(
INSERT INTO EST_NF_SERIE (CD_EMP, CD_NF_SERIE, SERIE, TP_SR_NFE) VALUES (1, 1, '1', 0), (1, 2, '2', 0);
INSERT INTO EST_NF_SAI (CD_EMP, CD_FILIAL, CD_NF, CD_NF_SERIE, NF_NF, VLR_NF, DT_EMI_NF, DT_ENT_SAI, STS_NF) VALUES
 (1, 7, 1, 1, 10, 10, '2024-03-05', '2024-03-05', 0), (1, 7, 2, 1, 11, 10, '2024-03-05', '2024-03-05', 0),
 (1, 7, 3, 1, 14, 10, '2024-03-05', '2024-03-05', 0), (1, 7, 4, 1, 15, 10, '2024-03-05', '2024-03-05', 0),
 (1, 7, 5, 1, 16, 20, '2024-03-05', '2024-03-05', 1), (1, 7, 6, 2, 17, 10, '2024-03-05', '2024-03-05', 1),
 (1, 7, 7, 1, 18, 10, '2024-03-05', '2024-03-05', 2), (1, 7, 8, 1, 19, 10, '2024-03-05', '2024-03-05', 0);
INSERT INTO EST_NF_SAI_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, VLR_PIS, VLR_COFINS) VALUES
 (1, 7, 1, 1, 0.1, 0.5), (1, 7, 2, 1, 0.1, 0.5), (1, 7, 3, 1, 0.05, 0.25), (1, 7, 3, 2, 0.05, 0.25),
 (1, 7, 4, 1, NULL, 0.5), (1, 7, 5, 1, 0, 0), (1, 7, 5, 2, 0, 0), (1, 7, 6, 1, 0, 0), (1, 7, 7, 1, 0, 0),
 (1, 7, 8, 1, 9, 9);
INSERT INTO PDV_VD_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_VD, CD_NF) VALUES (1, 7, 1, 8);
)SQL";

} // namespace

TEST(ConsumidorFinal, OneSummaryPerSeriesAndDayWithItsCancelledNumbers)
{
    teste::BancoTeste banco(kNotas);
    teste::PastaTemporaria pasta;
    gCodEmpresa = 1;
    ContextoGeracao g;
    OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2024";
    o.MSK_DT2 = "31/03/2024";
    auto destino = pasta.caminho() / "SPED.txt";
    ArquivoFiscal arquivo(destino);
    g.mNumArquivo = &arquivo;
    g.mQtdReg["C300"] = 5;
    GeraReg_Sped_C300_NF_Consumidor_Final(g, o, 7);
    arquivo.conclui();
    g.mNumArquivo = nullptr;
    Linhas l = teste::leLinhasFiscais(destino);
    // 10 to 15 whatever is missing between; each invoice's total once; the cancelled number once
    // under its own series' summary; groups of another status write nothing themselves
    EXPECT_EQ(l, (Linhas{"|C300|02|1||10|15|05032024|40,00|0,30|2,00||", "|C310|16|"}));
    EXPECT_EQ(teste::LayoutEfd::carrega()->confere(l), Linhas{});
    EXPECT_EQ(g.qtdReg("C300"), 1);
    EXPECT_EQ(g.qtdReg("C310"), 1);
}
