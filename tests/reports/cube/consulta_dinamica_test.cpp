#include "reports/cube/consulta_dinamica.h"

#include <gtest/gtest.h>

#include "reports/cube/cuboapresentacao.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

TEST(ConsultaDinamica, OpensTheCubeOnThePointOfSaleSales)
{
    teste::BancoTeste banco(
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
        "VLR_DESC_TOT_RAT) VALUES "
        "(1, 1, 1, 1, '2025-03-05', 10, 1, 12.90, 0.5), (1, 1, 2, 1, '2025-03-06', 11, 1, 7.10, 0), "
        "(1, 2, 1, 1, '2025-03-05', 10, 1, 30, 0), (2, 9, 1, 1, '2025-03-05', 10, 1, 99, 0)");
    teste::UIRoteirizada ui;
    CUBOAPRESENTACAO* janela = AbreConsultaDinamica();
    ASSERT_NE(janela, nullptr);
    const cubo::Cubo& c = janela->ContourCubeX1->cubo();
    EXPECT_EQ(c.numRegistros(), 3u); // company 1 only
    EXPECT_EQ(c.grade().numLinhas(), 2);
    EXPECT_EQ(c.textoCelula(0, 0), "20,00"); // branch 1: 12,90 + 7,10, days collapsed
    EXPECT_EQ(c.textoCelula(0, 2), "10,00"); // the average ticket
    EXPECT_EQ(c.textoCelula(0, 3), "19,50"); // net: 20,00 - 0,50
    EXPECT_EQ(janela->mNomeFrmChamou, kFrmConsultaDinamica);
    EXPECT_TRUE(ui.erros.empty());
    janela->close();
}
