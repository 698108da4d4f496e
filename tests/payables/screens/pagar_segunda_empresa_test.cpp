// A second company in the payables database, its branch, supplier and title numbered as company 1's:
// its rows change nothing that company 1's title screen shows and no number company 1 draws.
#include <QLabel>
#include <gtest/gtest.h>

#include "fixture_pg_cred.h"
#include "payables/engines/debito_fornecedor.h"
#include "shell/controles.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

// Company 2 with the same branch, supplier and title keys as company 1, the DDA batch of a bar code
// that company 1's title also has, a supplier debit numbered far above company 1's, and banks (one
// under the code of company 1's bearer, named to sort first).
const char* kSegundaEmpresa = R"SQL(
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, FILIAL_MTZ) VALUES (2, 1, 'OUTRA MATRIZ', 1);
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (2, 10, 'OUTRO FORNECEDOR', 'OUTRO');
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP,
                     TP_DP, CD_HIST, CD_BC, DT_EMIS, DT_VENCTO) VALUES
  (2, 1, 1, 2024, 2400001, 1, 10, 'OUTRA', 900, 900, 0, 2, 7, 237, '2024-03-01', '2024-04-01');
INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES
  (1, 1, 1, '23790000000000000000000000000000000000000000'),
  (2, 1, 1, '23790000000000000000000000000000000000000000');
INSERT INTO PG_CRED_DDA_LOTE (CD_EMP, CD_BARRAS, CAMINHO_NOME_ARQUIVO) VALUES
  (2, '23790000000000000000000000000000000000000000', 'C:\DDA\OUTRA_EMPRESA.RET');
INSERT INTO PG_DEB_FORN (CD_EMP, CD_DEB_FORN, CD_FORN, VLR_DEB) VALUES (2, 500, 10, 1);
INSERT INTO BC_BANCO (CD_EMP, CD_BC, DS_BC) VALUES (2, 237, 'AAA OUTRO NOME'), (2, 999, 'BANCO DA OUTRA');
)SQL";

class PagarSegundaEmpresa : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kSegundaEmpresa);
    }
};

} // namespace

TEST_F(PagarSegundaEmpresa, TheTitleShowsOnlyItsCompanysDdaBatch)
{
    // Only company 2 has a batch for the bar code: company 1's title shows none.
    carrega(2400001, 1);
    EXPECT_EQ(tela->mCdPgCred, 1);
    EXPECT_EQ(texto("Txt_Titulo"), "NF 1");
    EXPECT_EQ(rotulo("LBL_DUP_CONC"), "");

    // With a batch of its own, the title is shown once, with its own file.
    executaNativo("INSERT INTO PG_CRED_DDA_LOTE (CD_EMP, CD_BARRAS, CAMINHO_NOME_ARQUIVO) VALUES "
                  "(1, '23790000000000000000000000000000000000000000', 'C:\\DDA\\MATRIZ.RET')");
    carrega(2400001, 1);
    EXPECT_EQ(rotulo("LBL_DUP_CONC"), "DUP. NAO CONCILIADA PELO DDA\r\nC:\\DDA\\MATRIZ.RET\r\n");
}

TEST_F(PagarSegundaEmpresa, TheBearerListHoldsTheCompanysBanks)
{
    auto* banco = tela->controle<DataCombo>("Cbo_Banc");
    tela->Seta_Combos();
    V nomes;
    for (int i = 0; i < banco->count(); ++i)
        nomes.push_back(banco->itemText(i).toStdString());
    EXPECT_EQ(nomes, (V{"BRADESCO", "CARTEIRA", "ITAU"}));
    carrega(2400001, 1);
    EXPECT_EQ(banco->BoundText().inteiroOu(0), 237);
    EXPECT_EQ(banco->currentText(), "BRADESCO");
}

TEST_F(PagarSegundaEmpresa, ASupplierDebitTakesItsCompanysNextNumber)
{
    long chave = 0;
    ASSERT_TRUE(
        GravaDebitoFornecedor(chave, 10, "05/03/2024", Decimal(12), "devolucao", 1, 0, Decimal(0), 0, 0, 0));
    EXPECT_EQ(chave, 1);
    EXPECT_EQ(linhas("PG_DEB_FORN", "CD_EMP, CD_DEB_FORN, VLR_DEB", "CD_EMP, CD_DEB_FORN"),
              (V{"1|1|12", "2|500|1"}));
}
