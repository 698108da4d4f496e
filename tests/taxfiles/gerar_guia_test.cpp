// Sound months the guide accepts, put into a copy of the demo database and run through `gerar` as a user
// would: an apuração with deductions, a denied entry, an entry written in C500. Each is published, its
// file passes the whole check, and holds the values as the database has them.
#include "support/arquivo_sped_completo.h"
#include "support/gerar_processo.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

// The demo month of one branch, generated once; each case runs again on a fresh copy of the database
// changed by its SQL, and gives the lines of the file published.
class DemoDaFilial {
  public:
    DemoDaFilial(const std::string& grupo, const std::string& filial)
        : args_{"--root", raiz_.caminho().string(), "--tipo",   "sped",       "--grupo", grupo,
                "--filiais", filial,                "--inicio", "01/03/2025", "--fim",   "31/03/2025"}
    {
        Saida s = gerar(args_);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> escritos = publicados(pasta());
        EXPECT_EQ(escritos.size(), 1u);
        if (!escritos.empty()) arquivo_ = pasta() / escritos.front();
        fs::copy_file(banco(), raiz_.caminho() / "demo_original.db");
    }
    // The file's lines after a run on the database changed by `sql`; empty when the run stopped.
    std::vector<std::string> publica(const std::string& sql)
    {
        alteraBanco(raiz_.caminho() / "demo_original.db", banco(), sql);
        Saida s = gerar(args_);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        if (s.codigo != 0) return {};
        EXPECT_EQ(confereArquivoSpedCompleto(arquivo_), std::vector<std::string>{});
        return leLinhasFiscais(arquivo_);
    }

  private:
    fs::path pasta() const { return raiz_.caminho() / "C" / "SPED_FISCAL"; }
    fs::path banco() const { return raiz_.caminho() / "dados" / "demo.db"; }

    PastaTemporaria raiz_;
    std::vector<std::string> args_;
    fs::path arquivo_;
};

std::vector<std::string> linhasDe(const std::vector<std::string>& linhas, const std::string& registro)
{
    std::vector<std::string> r;
    std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(r),
                 [&](const std::string& l) { return l.rfind("|" + registro + "|", 0) == 0; });
    return r;
}

// Branch 1's saved apuração with other debits and a deduction (kind 4) of the given amounts, and its
// balance, ICMS to collect and credit to carry as the apuração screens compute them.
std::string apuracaoComDeducao(const char* debitos, const char* deducao, const char* saldo, const char* recolher,
                               const char* transportar)
{
    return std::string("INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF, DS_AJUSTE) VALUES "
                       "(920, 'DF000001', 'DF', 'Outros débitos'), (921, 'DF040001', 'DF', 'Dedução - incentivo'); "
                       "INSERT INTO CTB_APURA_ICMS_AJUSTES (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, CD_CTR_AJUSTE, OBS, "
                       "TIPO, VALOR, COD_ARRECADACAO) VALUES (1, 1, 2, 3, 2025, 920, 'Débito', 0, ") +
           debitos + ", NULL), (1, 1, 3, 3, 2025, 921, 'Incentivo', 4, " + deducao +
           ", NULL); UPDATE CTB_APURA_ICMS SET VLR_OUT_DEB = " + debitos + ", VLR_TOT_DED = " + deducao +
           ", VLR_SLD_APURADO = " + saldo + ", VLR_ICMS_RECOLHER = " + recolher +
           ", VLR_SLD_CREDOR_TRANSPORTAR = " + transportar + " WHERE CD_FILIAL = 1 AND MES_APURAC = 3";
}

} // namespace

// E110 writes the saved deductions in VL_TOT_DED with their adjustments' E111 lines, and the balance, the
// ICMS to collect and the credit to carry as saved: a credit balance with a deduction, and deductions
// above a debit balance (the excess carried forward), both published.
TEST(GerarDemo, AnApuracaoWithDeductionsIsPublishedAsSaved)
{
    DemoDaFilial demo("1", "1");
    // debits 50,45 and credits 288,24 + 100,00 of the demo month: with other debits of 20,00, a credit
    // balance of 317,79, carried with a deduction of 10,00
    {
        SCOPED_TRACE("saldo credor");
        const std::vector<std::string> l = demo.publica(apuracaoComDeducao("20", "10", "0", "0", "327.79"));
        EXPECT_EQ(linhasDe(l, "E110"),
                  std::vector<std::string>{
                      "|E110|50,45|0,00|20,00|0,00|288,24|0,00|100,00|0,00|0,00|0,00|10,00|0,00|327,79|0,00|"});
        const std::vector<std::string> e111 = linhasDe(l, "E111");
        EXPECT_NE(std::find(e111.begin(), e111.end(), "|E111|DF040001|Dedução - incentivo|10,00|"), e111.end())
            << ::testing::PrintToString(e111);
    }
    {
        // other debits of 400,00 make a balance of 62,21, which a deduction of 100,00 exceeds by 37,79
        SCOPED_TRACE("deduções acima do saldo devedor");
        const std::vector<std::string> l = demo.publica(apuracaoComDeducao("400", "100", "62.21", "0", "37.79"));
        EXPECT_EQ(linhasDe(l, "E110"),
                  std::vector<std::string>{
                      "|E110|50,45|0,00|400,00|0,00|288,24|0,00|100,00|0,00|0,00|62,21|100,00|0,00|37,79|0,00|"});
        EXPECT_EQ(linhasDe(l, "E111").size(), 3u);
        EXPECT_TRUE(linhasDe(l, "E116").empty());
    }
}

// Block 0 declares the codes the file's other lines name, and no other: a unit only a denied entry has
// (a denied NF-e is not written from layout 017), a nature only a bill written in C500 has (C500 and
// C510 name none) are not declared.
TEST(GerarDemo, BlockZeroDeclaresOnlyTheCodesTheFileNames)
{
    DemoDaFilial demo("1", "1");
    {
        // entry 102 denied, its unit FR; the saved apuração without its credit of 57,40
        SCOPED_TRACE("NF-e denegada");
        const std::vector<std::string> l =
            demo.publica("UPDATE EST_NF_ENT_IT_SPED SET UN_MED = 'FR', NOTA_DENEGADA = 1 WHERE CD_FILIAL = 1 AND "
                         "CD_DOC = 102; UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = 230.84, "
                         "VLR_SLD_CREDOR_TRANSPORTAR = 280.39 WHERE CD_FILIAL = 1 AND MES_APURAC = 3");
        ASSERT_FALSE(l.empty());
        for (const std::string& x : l) {
            EXPECT_NE(x.rfind("|0190|FR|", 0), 0u) << x;
            EXPECT_EQ(x.find("|7710|"), std::string::npos) << x; // the denied entry itself
        }
    }
    {
        // the electricity bill recorded as an electronic water bill (movement 46) of its own nature
        SCOPED_TRACE("conta de água (movimento 46)");
        const std::vector<std::string> l =
            demo.publica("UPDATE EST_NF_ENT_IT_SPED SET TP_MOV = 46, TP_SR_NFE = 1, CD_NT_OP = 9, "
                         "DS_NT_OP = 'AGUA CANALIZADA' WHERE CD_FILIAL = 1 AND CD_DOC = 112");
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(linhasDe(l, "C500").size(), 1u);
        for (const std::string& x : l)
            EXPECT_NE(x.rfind("|0400|009|", 0), 0u) << x;
    }
}

// A Rio Grande do Sul branch's own NF-e (a customer's return) lists in C170 only the item with
// restitution lines (C181); the other item is in C190 only, and block 0 declares no code for it alone.
// The guide accepts it (C100's Exceção 2): it is published.
TEST(GerarDemo, AnOwnReturnWithAndWithoutRestitutionItemsIsPublished)
{
    DemoDaFilial demo("2", "4");
    const std::vector<std::string> l = demo.publica(
        "INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM EST_NF_ENT_IT_SPED WHERE CD_FILIAL = 4 AND CD_DOC = 402; "
        "UPDATE EST_NF_ENT_IT_SPED SET NUM_ITEM = 2, COD_ITEM = 1001, DS_PROD = 'DIPIRONA 500MG 10 COMP', QT_IT = 2, "
        "VLR_IT = 5, VLR_ITEM = 10, CST_ICMS = '040', CD_NT_OP = 9, DS_NT_OP = 'DEVOLUCAO ISENTA', UN_MED = 'FR' "
        "WHERE rowid = (SELECT MAX(rowid) FROM EST_NF_ENT_IT_SPED); "
        "UPDATE EST_NF_ENT_IT_SPED SET VLR_NF = 34, VLR_MERC = 34 WHERE CD_FILIAL = 4 AND CD_DOC = 402");
    ASSERT_FALSE(l.empty());
    const std::vector<std::string> c190 = linhasDe(l, "C190");
    EXPECT_NE(std::find_if(c190.begin(), c190.end(), [](const std::string& x) { return x.rfind("|C190|040|1411|", 0) == 0; }),
              c190.end())
        << ::testing::PrintToString(c190);
    for (const std::string& x : l) {
        EXPECT_NE(x.rfind("|C170|2|", 0), 0u) << x;
        EXPECT_NE(x.rfind("|0200|1001|", 0), 0u) << x;
        EXPECT_NE(x.rfind("|0190|FR|", 0), 0u) << x;
        EXPECT_NE(x.rfind("|0400|009|", 0), 0u) << x;
    }
}
