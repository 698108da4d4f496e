// The branch heading by kind, read from PRC_FILIAL.
#include "data/cabecalho_filial.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

using namespace ambrel;

// Seeds two branches, one complete and one with null phone, address and CGC, and runs a table of
// kind, branch code and CNPJ prefix against the heading expected for each. It then checks the
// column list and condition the function leaves in the shared SQL globals, which hold the latest
// call's values.
TEST(MontaCabecalhoFilial, HeadingByKind)
{
    teste::BancoTeste banco(
        "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, NM_FANT, TEL, END_FILILAL, CGC) "
        "VALUES (1, 1, 'DROGARIA UM LTDA', 'DROGA UM', '3333-4444', 'RUA A, 10', '11222333000181');"
        "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, NM_FANT, TEL, END_FILILAL, CGC) "
        "VALUES (1, 2, 'DROGARIA DOIS LTDA', 'DROGA DOIS', NULL, NULL, NULL)");
    // Cases with branch 0 and no prefix resolve to this one, so {3, 0} gives branch 1's name.
    gCodFilial = 1;
    struct Caso {
        uint8_t tipo;
        int32_t filial;
        const char* prefixo;
        // A null field becomes empty text but its separator stays, as in "DROGA DOIS - ". Kind 5
        // pads the code to three digits, 2 giving "002"; kind 8 punctuates the CGC, while 9 and 10
        // give its bare digits.
        const char* cabecalho;
    } casos[] = {
        {0, 1, "", "DROGARIA UM LTDA - FONE: 3333-4444"},
        {0, 2, "", "DROGARIA DOIS LTDA - FONE: "},
        {3, 0, "", "DROGARIA UM LTDA"}, // 0 is the current branch
        {5, 2, "", "002 - DROGARIA DOIS LTDA"},
        {7, 1, "", "DROGA UM - RUA A, 10"},
        {7, 2, "", "DROGA DOIS - "},
        {8, 1, "", "DROGA UM - 11.222.333/0001-81"},
        {8, 2, "", "DROGA DOIS - "},
        {9, 1, "", "DROGARIA UM LTDA - 11222333000181"},
        {10, 1, "", "11222333000181"},
        {1, 1, "", "DROGA UM"},
        {11, 2, "", "DROGA DOIS"},
        {3, 99, "", ""},
        {3, 0, "11222333", "DROGARIA UM LTDA"}, // by CNPJ prefix, whatever the code
        {3, 0, "9'", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MontaCabecalhoFilial(c.tipo, c.filial, c.prefixo), c.cabecalho)
            << int(c.tipo) << " " << c.filial << " " << c.prefixo;
    EXPECT_EQ(gSqlCampos, "PRC_FILIAL.RZ_FILIAL,PRC_FILIAL.NM_FANT,PRC_FILIAL.TEL,PRC_FILIAL.CD_FILIAL,"
                          "PRC_FILIAL.END_FILILAL,PRC_FILIAL.CGC");
    // Called for its side effect: with an empty prefix the condition filters by branch code.
    MontaCabecalhoFilial(3, 2, "");
    EXPECT_EQ(gSqlCondicao, "PRC_FILIAL.CD_EMP=1 AND PRC_FILIAL.CD_FILIAL=2");
}
