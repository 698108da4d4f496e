// The output invoices of block C: the C100/C101 header of each document, the coupons of a Paraná
// coupon invoice, the item lines C170/C173, the Rio Grande do Sul C185/C186 calls, the analytic calls
// and the DIFAL record set, on the outputs fixture.
#include "taxfiles/sped/blockC/saidas.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

// Records the analytic calls instead of writing them.
struct AnaliticosGravados : AnaliticosSaida {
    std::vector<std::string> chamadas;
    std::vector<AcumuladorSaida> acumulados;
    std::optional<SomasC190Devolucao> pesquisa(ContextoGeracao&, const OpcoesGeracao&, long long filial,
                                               long long documento, int16_t indOper, int16_t notaCupom,
                                               int16_t exportacao) override
    {
        chamadas.push_back("pesquisa " + std::to_string(filial) + "-" + std::to_string(documento) + " " +
                           std::to_string(indOper) + " " + std::to_string(notaCupom) + " " +
                           std::to_string(exportacao));
        return std::nullopt;
    }
    std::optional<SomasC190Devolucao> semPesquisa(ContextoGeracao&, const OpcoesGeracao&,
                                                  const AcumuladorSaida& a, int16_t) override
    {
        chamadas.push_back("valores " + a.cfop);
        acumulados.push_back(a);
        return std::nullopt;
    }
};

class Saidas : public ::testing::Test {
  protected:
    Saidas() : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("saidas.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
        g.mCodVersao = "016";
        g.mUfFilial = "DF";
    }

    std::vector<std::string> gera(const std::string& filiais = "7", int16_t exportacao = 0)
    {
        g.mGeraExportacao = exportacao;
        fs::path destino = pasta.caminho() / "SPED.txt";
        ZeraContadores(g);
        {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            GeraReg_Sped_C100_MovimentoFiscal_Saida(g, o, filiais, exportacao, analiticos);
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        std::vector<std::string> linhas = teste::leLinhasFiscais(destino);
        for (const std::string& l : linhas) {
            auto a = teste::analisaLinha(l);
            if (!a) {
                ADD_FAILURE() << l;
                continue;
            }
            EXPECT_EQ(a->numCampos, LeiauteEfd::efd().numCampos(a->registro, g.mCodVersao).value_or(-1)) << l;
        }
        return linhas;
    }

    // The lines of one document: its C100 and what follows up to the next C100.
    static std::vector<std::string> doc(const std::vector<std::string>& linhas, const std::string& numero)
    {
        std::vector<std::string> r;
        bool dentro = false;
        for (const std::string& l : linhas) {
            if (l.rfind("|C100|", 0) == 0) dentro = teste::camposLinha(l)[7] == numero;
            if (dentro) r.push_back(l);
        }
        return r;
    }

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    AnaliticosGravados analiticos;
    ContextoGeracao g;
    OpcoesGeracao o;
};

const std::string kChave1 = "53250311222333000181550010000050011000050016";
const std::string kChave3 = "53250311222333000181550010000050031000050037";

} // namespace

TEST_F(Saidas, GoldenLinesVersion016)
{
    g.mExisteApuracaoDifal = 1;
    const auto linhas = gera();
    // a valid NF-e: no C170 outside an export file
    EXPECT_EQ(
        doc(linhas, "5001"),
        (std::vector<std::string>{"|C100|1|0|CLI-300|55|00|001|5001|" + kChave1 +
                                  "|03032025|03032025|130,00|0|0,00|0,00|130,00|9|0,00|0|0,00|100,00|18,00|"
                                  "0,00|0,00|0,00|0,00|0,00|0|0|"}));
    // a valid model-01 invoice: its item, IPI base from the rate, ST rate, VL_ABAT_NT, and its lot
    EXPECT_EQ(
        doc(linhas, "5002"),
        (std::vector<std::string>{
            "|C100|1|0|CLI-300|01|00|012|5002||04032025|05032025|43,70|2|2,00|1,50|42,00|9|0,00|0|0,00|"
            "30,00|5,40|0,00|0,00|0,00|0,00|0,00|0|0|",
            "|C170|1|500|DIPIRONA 500MG|4|01|42,00|2,00|0|020|5102|005|30,00|18,00|5,40|10,00|17,00|1,70|||"
            "|40,00|5,00|2,00|01|40,00|1,65|||0,00|01|40,00|7,60|||0,00||1,50|",
            "|C173|L123|0|10012025|31012027|0|1|12,34|"}));
    // cancelled with key (short path outside PR), cancelled without key, denied
    EXPECT_EQ(doc(linhas, "5003"),
              (std::vector<std::string>{"|C100|1|0||55|02|001|5003|" + kChave3 + "|||||||||||||||||||||"}));
    EXPECT_EQ(doc(linhas, "5004"),
              (std::vector<std::string>{"|C100|1|0||55|05|001|5004||||||||||||||||||||||"}));
    EXPECT_EQ(doc(linhas, "5005")[0].substr(0, 28), "|C100|1|0||55|04|001|5005|53");
    // a coupon invoice outside PR: COD_SIT 08, its dates, no values; its model-01 item with no ICMS
    EXPECT_EQ(doc(linhas, "5006")[0], "|C100|1|0|CLI-300|01|08|U|5006||07032025|07032025|||||||||||||||||||");
    EXPECT_EQ(teste::camposLinha(doc(linhas, "5006")[1])[12], "0");
    // DIFAL invoice: its C101, with or without the month's DIFAL apuração (without it the check refuses
    // the file for the missing E300 instead of publishing it without both)
    EXPECT_EQ(doc(linhas, "5010")[1], "|C101|1,00|6,00|0,00|");
    g.mExisteApuracaoDifal = 0;
    EXPECT_EQ(doc(gera(), "5010"), doc(linhas, "5010"));
}

TEST_F(Saidas, ParanaCouponsFullPathAndExportFile)
{
    g.mUfFilial = "PR";
    auto linhas = gera();
    // the cancelled NF-e with key goes the full path: dates only in an export file
    EXPECT_EQ(doc(linhas, "5003")[0], "|C100|1|0||55|02|001|5003|" + kChave3 + "|||||||||||||||||||||");
    // the directly linked coupons, also of the printer till without series link
    EXPECT_EQ(
        doc(linhas, "5006"),
        (std::vector<std::string>{
            "|C100|1|0|CLI-300|01|08|U|5006||07032025|07032025|15,00|0|0,00|0,00|15,00|9|0,00|0|0,00|15,00|"
            "2,70|0,00|0,00|0,00|0,00|0,00|0|0|",
            "|C110|999|CUPONS REFERENCIADOS NA NF|", "|C114|2D|BE091010100011200001|1|123|01032025|",
            "|C114|2D|7|2|77|02032025|",
            "|C170|1|500|DIPIRONA 500MG|1|01|15,00|0,00|0|000|5929|005|15,00|18,00|2,70|0,00|0,00|0,00|||"
            "|0,00|0,00|0,00|01|15,00|1,65|||0,00|01|15,00|7,60|||0,00||0,00|"}));
    // the grouped order's coupons, each once
    EXPECT_EQ(doc(linhas, "5009")[2], "|C114|2D|BE091010100011200001|1|124|04032025|");
    EXPECT_EQ(doc(linhas, "5009").size(), 4u);

    g.mUfFilial = "DF";
    g.mCodVersao = "012";
    linhas = gera("7", 1);
    EXPECT_EQ(doc(linhas, "5003"),
              (std::vector<std::string>{
                  "|C100|1|0||55|02|001|5003|" + kChave3 + "|05032025|05032025|||||||||||||||||||",
                  "|C170|1|500|DIPIRONA 500MG|1|01|20,00|0,00|0|000|5102|005|20,00|18,00|3,60|"
                  "0,00|0,00|0,00||||0,00|0,00|0,00|01|20,00|1,65|||0,00|01|20,00|7,60|||0,00||"}));
    EXPECT_EQ(doc(linhas, "5001").size(), 4u);                         // every item in an export file
    EXPECT_EQ(teste::camposLinha(doc(linhas, "5002")[1]).size(), 37u); // 37 fields before 013
}

// Block 0 declares the information 999 and the coupon-link observation of Paraná exactly when the
// writer writes an invoice's C110 999: a valid invoice issued for coupons that refers to them, directly or
// through its grouped order. A cancelled coupon invoice, or one whose coupons are gone, asks for neither.
TEST_F(Saidas, TheCouponLinkIsDeclaredExactlyWhenAnInvoiceReferencesItsCoupons)
{
    g.mUfFilial = "PR";
    struct Caso {
        const char* muda; // applied after the previous cases'
        bool declara;
    } casos[] = {
        {"", true},
        // invoice 6 cancelled (its sales still linked): invoice 9's grouped order is left
        {"UPDATE V_SPED_EST_NF_SAI SET STS_NF = 1 WHERE CD_DOC = 6", true},
        // the order's sales gone: invoice 9 refers to no coupon
        {"DELETE FROM PDV_VD_EST_PED_VD_AGRUPAMENTO", false},
        // invoice 9 valid again as a direct invoice, its own sale linked to it
        {"UPDATE V_SPED_EST_NF_SAI SET COD_PED = 0 WHERE CD_DOC = 9;"
         " INSERT INTO PDV_VD_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_VD, CD_NF) VALUES (1, 7, 903, 9)",
         true},
        {"UPDATE V_SPED_EST_NF_SAI SET STS_NF = 1 WHERE CD_DOC = 9", false},
    };
    for (const Caso& c : casos) {
        if (*c.muda) ExecutaComando(c.muda);
        const auto linhas = gera();
        const bool c110 = std::any_of(linhas.begin(), linhas.end(),
                                      [](const std::string& l) { return l.rfind("|C110|999|", 0) == 0; });
        EXPECT_EQ(c110, c.declara) << c.muda;
        EXPECT_EQ(ExisteCupomComNota(g, o, "7"), c.declara) << c.muda;
    }
}

TEST_F(Saidas, BranchesOfOneFileWithEqualCodesAreTwoDocuments)
{
    const auto linhas = gera("7,8");
    EXPECT_EQ(doc(linhas, "5012").size(), 1u);
    EXPECT_EQ(doc(linhas, "8012").size(), 1u);
    ASSERT_GE(analiticos.chamadas.size(), 2u);
    EXPECT_EQ(analiticos.chamadas[analiticos.chamadas.size() - 2], "valores 5102");
    EXPECT_EQ(analiticos.acumulados.back().vlrItem.textoFixo(2, ','), "11,00");
}

TEST_F(Saidas, AnalyticCallsPerValidInvoice)
{
    gera();
    // the denied invoice 5005 (COD_SIT 04, its short line) has none
    EXPECT_EQ(analiticos.chamadas,
              (std::vector<std::string>{"pesquisa 7-1 1 0 0", "valores 5102", "valores 5929", "valores 5929",
                                        "valores 6108", "pesquisa 7-11 1 0 0", "valores 5102"}));
    // the invoice written from values: the last item's codes, the totals of its items
    const AcumuladorSaida& difal = analiticos.acumulados[3];
    EXPECT_EQ(difal.cfop, "6108");
    EXPECT_EQ(difal.vlrItem.textoFixo(2, ','), "150,00");
    EXPECT_EQ(difal.vlrIcmsIt.textoFixo(2, ','), "18,00");
    EXPECT_EQ(difal.difal, 1);
}

TEST_F(Saidas, DifalRecordSetPerProduct)
{
    gera();
    // the last invoice's set stays; invoice 10 is checked through the fill rule itself
    CriaRecordset_C197(g);
    AcrescentaDifalC197(g, 10, 503, true, Decimal(80), Decimal(16), Decimal(20), Decimal(100));
    AcrescentaDifalC197(g, 10, 504, false, Decimal(60), Decimal(0), Decimal(18), Decimal(50));
    AcrescentaDifalC197(g, 10, 503, true, Decimal(50), Decimal(10), Decimal(12), Decimal(50));
    AcrescentaDifalC197(g, 10, 503, true, Decimal(60), Decimal(0), Decimal(12), Decimal(10));
    ASSERT_EQ(g.mRsDifalC197.size(), 2u);
    EXPECT_EQ(g.mRsDifalC197[0].prod, 503);
    EXPECT_EQ(g.mRsDifalC197[0].vlBcIcms.textoFixo(2, ','), "190,00");
    EXPECT_EQ(g.mRsDifalC197[0].percIcms.textoFixo(2, ','), "20,00");
    EXPECT_EQ(g.mRsDifalC197[0].vlOutIcms.textoFixo(2, ','), "30,00");  // |20 + 10 - 60|: never negative
    EXPECT_EQ(g.mRsDifalC197[1].vlOutIcms.textoFixo(2, ','), "-10,00"); // an ordinary item may be
}

TEST_F(Saidas, DifalRecordSetOfTheFixtureInvoice)
{
    ExecutaComando("DELETE FROM V_SPED_EST_NF_SAI WHERE CD_DOC > 10");
    gera();
    ASSERT_EQ(g.mRsDifalC197.size(), 1u);
    EXPECT_EQ(g.mRsDifalC197[0].nota, 10);
    EXPECT_EQ(g.mRsDifalC197[0].vlBcIcms.textoFixo(2, ','), "130,00");
    EXPECT_EQ(g.mRsDifalC197[0].vlIcms.textoFixo(2, ','), "10,40");
    EXPECT_EQ(g.mRsDifalC197[0].vlOutIcms.textoFixo(2, ','), "20,00");
}

TEST_F(Saidas, RioGrandeDoSulEveryC185RowOfTheItemAndOneC186)
{
    g.mCodVersao = "015";
    g.mFilialNaoOptanteRotRS = 1;
    Monta_Sql_C186(g, o, "7");
    g.mRsC186 = AbreConsulta(g.mSqlC186, true);
    g.mExisteC186 = g.mRsC186.eof() ? 0 : 1;
    const auto linhas = doc(gera(), "5011");
    std::vector<std::string> regs;
    for (const std::string& l : linhas)
        regs.push_back(l.substr(1, 4) + (l.rfind("|C185|", 0) == 0 ? " " + teste::camposLinha(l)[5] : ""));
    EXPECT_EQ(regs, (std::vector<std::string>{"C100", "C185 RS100", "C185 RS200", "C185 RS100", "C186"}));

    // The document's C186 lines come with an item of a return CFOP: 5209, 5411 or 6411.
    for (const auto& [cfop, c186] : {std::pair{"5209", true}, std::pair{"6411", true}, std::pair{"6209", false},
                                     std::pair{"5102", false}}) {
        SCOPED_TRACE(cfop);
        ExecutaComando(std::string("UPDATE V_SPED_EST_NF_SAI SET CFOP = '") + cfop +
                       "' WHERE CD_DOC = 11 AND NUM_ITEM = 3");
        const auto l = doc(gera(), "5011");
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("|C186|", 0) == 0; }),
                  c186 ? 1 : 0);
    }
}

TEST_F(Saidas, RioGrandeDoSulC186WithoutTheEntrysKeyStops)
{
    g.mCodVersao = "015";
    g.mFilialNaoOptanteRotRS = 1;
    ExecutaComando("UPDATE V_SPED_FISCAL_REG_C186 SET CHV_DFE_ENTRADA = ''");
    Monta_Sql_C186(g, o, "7");
    g.mRsC186 = AbreConsulta(g.mSqlC186, true);
    g.mExisteC186 = g.mRsC186.eof() ? 0 : 1;
    try {
        gera();
        ADD_FAILURE() << "a C186 of model 55 without the entry's key was written";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("CHV_DFE_ENTRADA do C186"), std::string::npos) << e.descricao();
        EXPECT_NE(e.descricao().find("NF de saída 5011 da filial 7"), std::string::npos) << e.descricao();
    }
}

TEST(SerieSaida, Rules)
{
    const std::pair<const char*, const char*> casos[] = {{"U1", "U"},     {"1", "001"}, {"A-12", "012"},
                                                         {"1234", "1234"}, {"ABC", ""},  {"u2", "002"}};
    for (const auto& [serie, esperado] : casos)
        EXPECT_EQ(SerieSaida(serie), esperado) << serie;
}

TEST_F(Saidas, IndPgtoAroundJuly2012AndNullDateStops)
{
    o.MSK_DT1 = "01/06/2012";
    o.MSK_DT2 = "31/07/2012";
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2012-06-30' WHERE CD_DOC = 2");
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2012-07-01', IND_PAGTO = 5 WHERE CD_DOC = 12");
    auto linhas = gera();
    EXPECT_EQ(teste::camposLinha(doc(linhas, "5002")[0])[12], "9");
    EXPECT_EQ(teste::camposLinha(doc(linhas, "5012")[0])[12], "2");

    // an optional amount reads 0; a NULL document total or date stops
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET VLR_FECOP = NULL WHERE CD_DOC = 2");
    EXPECT_NO_THROW(gera());
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET VLR_MERC = NULL WHERE CD_DOC = 2");
    EXPECT_THROW(gera(), std::exception);
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET VLR_MERC = VLR_NF WHERE CD_DOC = 2");
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET DT_EMI_NF = NULL WHERE CD_DOC = 2");
    EXPECT_THROW(gera(), std::exception);
}

TEST_F(Saidas, AmountsOfACancelledInvoiceAreNotRequired)
{
    // Cancelled invoice 5003 has NULL item amounts: its short C100 is written and the file goes on;
    // the export file writes its C170, where those amounts are required: it stops naming them.
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET VLR_ITEM = NULL, VLR_BASE_ICMS = NULL, VLR_ICMS_IT = NULL, "
                   "ALIQ_ICMS = NULL WHERE CD_DOC = 3");
    std::vector<std::string> linhas;
    ASSERT_NO_THROW(linhas = gera());
    ASSERT_EQ(doc(linhas, "5003").size(), 1u);
    EXPECT_EQ(teste::camposLinha(doc(linhas, "5003")[0])[5], "02");
    try {
        gera("7", 1);
        ADD_FAILURE() << "export file with NULL item amounts";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("do documento NF de saída 5003 da filial 7"), std::string::npos)
            << e.descricao();
    }
}
