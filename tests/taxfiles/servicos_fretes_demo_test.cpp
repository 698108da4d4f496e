// The demo month of the Federal District branch 1 (March 2025) through `gerar`: each service entry is
// declared once, in B020, and a freight bill on paper is written in D100 as the CT-e is, or stops the
// run naming it when D100 cannot take its model. Every published file passes the whole check.
#include "support/arquivo_sped_completo.h"
#include "support/layout_efd.h"
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> comPrefixo(const std::vector<std::string>& linhas, const std::string& prefixo)
{
    std::vector<std::string> r;
    std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(r),
                 [&](const std::string& l) { return l.rfind(prefixo, 0) == 0; });
    return r;
}

// A root with the demo database after a first run of branch 1's SPED file, and runs on a copy of the
// database changed by one SQL text.
class DemoFilial1 : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const Saida s = gerar(args());
        ASSERT_EQ(s.codigo, 0) << s.texto;
        fs::copy_file(banco(), original());
    }
    std::vector<std::string> args() const
    {
        return {"--root",   pasta.caminho().string(), "--tipo",     "sped", "--grupo", "1", "--filiais", "1",
                "--inicio", "01/03/2025",             "--fim", "31/03/2025"};
    }
    fs::path banco() const { return pasta.caminho() / "dados" / "demo.db"; }
    fs::path original() const { return pasta.caminho() / "demo_original.db"; }
    fs::path arquivo() const
    {
        return pasta.caminho() / "C" / "SPED_FISCAL" / nomeSped("AMBRELCENTROOESTE", 1);
    }
    Saida geraCom(const std::string& sql)
    {
        fs::remove(arquivo());
        alteraBanco(original(), banco(), sql);
        return gerar(args());
    }

    PastaTemporaria pasta;
};

} // namespace

// Service entries 3101 and cancelled 3102 are acquisitions: one B020 each (with the B025 lines of 3101),
// no simplified note of the branch's own (B030, B035); B440 totals them as before.
TEST_F(DemoFilial1, EachServiceEntryIsDeclaredOnceInB020)
{
    const std::vector<std::string> l = leLinhasFiscais(arquivo());
    EXPECT_EQ(comPrefixo(l, "|B020|0|1|FOR-902|01|00|1|3101||08032025|").size(), 1u);
    EXPECT_EQ(comPrefixo(l, "|B020|0|1||01|02|1|3102|").size(), 1u);
    EXPECT_EQ(comPrefixo(l, "|B025|").size(), 3u); // two of 3101, one of the NFC-e sale
    EXPECT_TRUE(comPrefixo(l, "|B030|").empty());
    EXPECT_TRUE(comPrefixo(l, "|B035|").empty());
    EXPECT_EQ(comPrefixo(l, "|B440|0|FOR-902|").size(), 1u);
    for (const std::string& p : confereArquivoSpedCompleto(arquivo()))
        ADD_FAILURE() << p;
}

// Paper freight bill 801, a copy of CT-e 5001 (18,00 of ICMS) without its key, of kind 0 and model 08:
// D100 of model 08 with its series and no key, its D190, and its credit in E110 with the saved
// apuração's; and the month whose only freight bill is paper (5001 itself so changed). A model-57 row of
// kind 0 without a key (a CT-e loaded without its kind, also with a NULL kind) stops naming it.
TEST_F(DemoFilial1, PaperFreightBills)
{
    const std::string onde = " WHERE CD_EMP = 1 AND CD_FILIAL = 1";
    const std::string copia801 =
        "CREATE TEMP TABLE X AS SELECT * FROM EST_NF_ENT_IT_SPED" + onde + " AND NR_DOC = 5001;"
        " UPDATE X SET CD_DOC = 133, NR_DOC = 801, CHAVE_NFE = NULL, TP_SR_NFE = 0, COD_MOD = '08';"
        " INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM X;"
        " UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = 306.24, VLR_SLD_CREDOR_TRANSPORTAR = 335.39" +
        onde + " AND MES_APURAC = 3 AND ANO_APURAC = 2025";
    const std::string cte5001 = "UPDATE EST_NF_ENT_IT_SPED SET CHAVE_NFE = NULL, TP_SR_NFE = ";
    const std::string de5001 = onde + " AND NR_DOC = 5001";
    // the D100 fields of 5001 (and of its copy 801) from its date on, and its D190
    const std::string valores = "|03032025|04032025|||150,00|0,00|0|150,00|150,00|18,00||||5300108|5300108|";
    const std::string d190 = "|D190|090|1353|12,00|150,00|150,00|18,00|0||";
    const std::string e110 = "|E110|70,85|0,00|0,00|0,00|";
    const std::string parada =
        "Bloco D: o conhecimento de transporte 5001 série 1 da filial 1, de papel (TP_SR_NFE 0), tem o "
        "modelo 57";
    struct Caso {
        const char* nome;
        std::string sql;
        std::vector<std::vector<std::string>> trechos; // of consecutive lines of the published file
        std::string parada;                            // of the stop; empty: published
    };
    const Caso casos[] = {
        {"801 beside CT-e 5001",
         copia801,
         {{"|D100|0|1|FOR-900|57|00|001||5001|53250333444555000181570010000050011000050012|", d190,
           "|D100|0|1|FOR-900|08|00|1||801|" + valores, d190},
          {e110 + "306,24|0,00|100,00|0,00|0,00|0,00|0,00|0,00|335,39|0,00|"}},
         ""},
        {"5001 on paper, the only freight bill",
         cte5001 + "0, COD_MOD = '08'" + de5001,
         {{"|D001|0|", "|D100|0|1|FOR-900|08|00|1||5001|" + valores, d190, "|D500|"},
          {e110 + "288,24|0,00|100,00|0,00|0,00|0,00|0,00|0,00|317,39|0,00|"}},
         ""},
        {"5001 of model 57 and kind 0", cte5001 + "0" + de5001, {}, parada},
        {"5001 of model 57 and a NULL kind", cte5001 + "NULL" + de5001, {}, parada},
    };
    auto comeca = [](const std::string& linha, const std::string& inicio) {
        return linha.rfind(inicio, 0) == 0;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Saida s = geraCom(c.sql);
        if (!c.parada.empty()) {
            EXPECT_EQ(s.codigo, 1) << s.texto;
            EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
            EXPECT_TRUE(contem(s.texto, c.parada)) << s.texto;
            EXPECT_FALSE(fs::exists(arquivo()));
            continue;
        }
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> l = leLinhasFiscais(arquivo());
        for (const std::vector<std::string>& trecho : c.trechos)
            EXPECT_NE(std::search(l.begin(), l.end(), trecho.begin(), trecho.end(), comeca), l.end())
                << ::testing::PrintToString(trecho) << "\n"
                << ::testing::PrintToString(comPrefixo(l, "|D"))
                << ::testing::PrintToString(comPrefixo(l, "|E110|"));
        for (const std::string& p : confereArquivoSpedCompleto(arquivo()))
            ADD_FAILURE() << p;
    }
}
