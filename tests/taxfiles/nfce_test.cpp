// The NFC-e consumer sales of block C (plain, SAT-linked, XML-valued and export writers, the analytic
// lines of a sale from its items) and the CF-e SAT coupons C800/C850, on the NFC-e fixture.
#include "taxfiles/sped/blockC/nfce.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/arquivo_sped_completo.h"
#include "support/banco_teste.h"
#include "support/linhas_escritas.h"
#include "support/pasta_temporaria.h"
#include "support/plano_consulta.h"
#include "support/referencias_bloco_c.h"
#include "support/tela_gravada.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/blockC/saidas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;
using Linhas = std::vector<std::string>;

namespace {

class NFCe : public ::testing::Test {
  protected:
    NFCe() : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("nfce.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
        g.mCodVersao = "016";
        g.mUfFilial = "DF";
    }

    // `diferentes`: documents whose header values legitimately differ from their analytic lines.
    Linhas gera(const std::function<void(const std::string&)>& escritor, const std::string& filiais = "7",
                const std::set<std::string>& diferentes = {})
    {
        // the assembly sets the XML flag and declares 993 after the file's reset
        const int16_t xml = g.mGeraSpedXml;
        const auto fixas = g.mObs0460Fixas;
        ZeraContadores(g);
        g.mGeraSpedXml = xml;
        g.mObs0460Fixas = fixas;
        Linhas linhas = teste::linhasEscritas(g, pasta.caminho() / "SPED.txt", [&] { escritor(filiais); });
        for (const std::string& p : teste::confereSomasC190(linhas, diferentes))
            ADD_FAILURE() << p;
        return linhas;
    }
    Linhas plana(const std::string& filiais = "7")
    {
        return gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(g, o, f); },
                    filiais);
    }
    Linhas sat()
    {
        // without the plain writer's reduced base, 510 differs from its header totals
        return gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(g, o, f); },
                    "7", {"510"});
    }
    Linhas xml()
    {
        // the XML values of 511 and 514 differ from the sale's own
        g.mGeraSpedXml = 1;
        return gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(g, o, f); },
                    "7", {"511", "514"});
    }
    // The NFC-e writer `e` of kEscritores: 0 the plain one, 1 the SAT-linked one ("Inclui Vendas SAT"
    // ticked for its run alone), 2 the XML one.
    static constexpr size_t kEscritores = 3;
    Linhas escritor(size_t e)
    {
        if (e == 0) return plana();
        if (e == 2) return xml();
        o.CHK_SAT_INCLUI = true;
        const Linhas l = sat();
        o.CHK_SAT_INCLUI = false;
        return l;
    }
    // The sale's XML values: no discount, the base and ICMS given.
    void valorXml(int venda, const std::string& base = "0", const std::string& icms = "0")
    {
        executa("INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS)"
                " VALUES (7, " + std::to_string(venda) + ", 1, 0, " + base + ", " + icms + ")");
    }
    Linhas cupons(const std::string& filiais = "7")
    {
        return gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_SAT_MOD59(g, o, f); },
                    filiais);
    }

    // The lines of the document whose register `reg` has `numero` in field `campo`, up to the next one.
    static Linhas doc(const Linhas& linhas, const std::string& numero, const std::string& reg = "C100",
                      size_t campo = 7)
    {
        Linhas r;
        bool dentro = false;
        for (const std::string& l : linhas) {
            if (l.rfind("|" + reg + "|", 0) == 0) dentro = teste::camposLinha(l)[campo] == numero;
            if (dentro) r.push_back(l);
        }
        return r;
    }
    static std::string campo(const std::string& linha, size_t i) { return teste::camposLinha(linha).at(i); }

    void executa(const std::string& sql) { ExecutaComando(sql); }

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    OpcoesGeracao o;
};

const std::string k501 = "53250311222333000181650010000005011000005017";
const std::string kSat505 = "53250311222333000181599000012340005500005505";
const std::string kVazios20 = std::string(21, '|'); // fields 10 to 29 empty

} // namespace

TEST_F(NFCe, PlainWriterGoldenLines)
{
    const Linhas l = plana();
    // regular: the sale's discount plus the shares of all its groups; the lowest linked NFC-e with a row;
    // groups whose CFOP differs only in its dot merge; the inactive item has no line
    EXPECT_EQ(doc(l, "501"),
              (Linhas{"|C100|1|0||65|00|001|501|" + k501 +
                          "|03032025|03032025|150,00|0|7,00|0|157,00|9||||100,00|18,00||||||||",
                      "|C190|000|5102|18|100,00|100,00|18,00|0|0|0|0||",
                      "|C190|060|5405|0|50,00|0,00|0,00|0|0|0|0||"}));
    struct Caso {
        const char* numero;
        std::string c100;
    } curtos[] = {
        // cancelled with key; without any key; voided NFC-e (TP_EMIS 1): key emptied, series of the till
        {"502", "|C100|1|0||65|02|001|502|53250311222333000181650010000005021000005022" + kVazios20},
        {"503", "|C100|1|0||65|05|001|503|" + kVazios20},
        {"504", "|C100|1|0||65|05|001|504|" + kVazios20},
        // a 41-character key cancelled: series from characters 21 to 23, short
        {"507", "|C100|1|0||65|05|001|507|" + kVazios20},
        // the voided number 777 (CD_INU 510 like sale 510) in the till's series
        {"777", "|C100|1|0||65|05|001|777|" + kVazios20},
    };
    for (const Caso& c : curtos)
        EXPECT_EQ(doc(l, c.numero), Linhas{c.c100}) << c.numero;
    EXPECT_EQ(doc(l, "506"), (Linhas{"|C100|1|0||65|00|001|506|53250311222333000181001000000506100000506"
                                     "|05032025|05032025|10,00|0|0,00|0|10,00|9||||10,00|1,80||||||||",
                                     "|C190|000|5102|18|10,00|10,00|1,80|0|0|0|0||"}));
    // only inactive items: the C100 alone
    EXPECT_EQ(
        doc(l, "508"),
        Linhas{"|C100|1|0||65|00|001|508||06032025|06032025|0,00|0|0,00|0|0,00|9||||0,00|0,00||||||||"});
    // service item: CFOP 5933 without base, rate or tax
    EXPECT_EQ(doc(l, "509").at(1), "|C190|040|5933|0|25,00|0,00|0,00|0|0|0|0||");
    // 20: the reduced base and what the reduction took; 70: the same, never below 0
    EXPECT_EQ(doc(l, "510"),
              (Linhas{"|C100|1|0||65|00|001|510||07032025|07032025|140,00|0|0,00|0|140,00|9||||60,00|"
                      "10,80||||||||",
                      "|C190|020|5102|18|100,00|60,00|10,80|0|0|40,00|0||",
                      "|C190|070|5405|0|40,00|20,00|0,00|0|0|20,00|0||"}));
    // the item on a service receipt is left out
    EXPECT_EQ(doc(l, "513").at(1), "|C190|000|5102|18|10,00|10,00|1,80|0|0|0|0||");
    // never written: the import till's sale, the voided number of a series no till uses, another branch,
    // the CF-e (its C800 declares it)
    for (const char* n : {"512", "778", "779", "515", "505"})
        EXPECT_TRUE(doc(l, n).empty()) << n;
    EXPECT_EQ(g.qtdReg("C100"), 16);
}

TEST_F(NFCe, VersionAndSettingDecideCancelledSalesAndVoidedNumbers)
{
    struct Caso {
        const char* versao;
        int16_t bloqueia;
        bool voidedSale, voidedNumber;
        const char* codSitCancelada;
    } casos[] = {{"016", 0, true, true, "02"},
                 {"016", 1, false, true, "02"},
                 // from 017 no voided number is declared, whatever the setting
                 {"017", 0, false, false, "02"},
                 {"017", 1, false, false, "02"}};
    for (const Caso& c : casos) {
        g.mCodVersao = c.versao;
        g.mBloqueiaDenegadaInutilizada = c.bloqueia;
        const Linhas l = plana();
        EXPECT_EQ(!doc(l, "504").empty(), c.voidedSale) << c.versao << " " << c.bloqueia;
        EXPECT_EQ(!doc(l, "777").empty(), c.voidedNumber) << c.versao << " " << c.bloqueia;
        EXPECT_EQ(campo(doc(l, "502").at(0), 5), c.codSitCancelada);
        if (c.voidedNumber) {
            EXPECT_EQ(campo(doc(l, "777").at(0), 5), "05");
        }
    }
}

// A CF-e SAT is declared by C800/C850 alone, whichever NFC-e writer reads it, whatever its status and at
// every layout (2016, 2019, 2022 and from 2023): never a C100, which has no model 59.
TEST_F(NFCe, CFeSatReachesOnlyC800AtEveryLayout)
{
    const std::function<Linhas()> escritores[] = {
        [&] { return plana(); },
        [&] { return sat(); },
        [&] {
            g.mGeraSpedXml = 1;
            return gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(g, o, f); },
                        "7", {"511", "514"});
        },
    };
    executa("INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS)"
            " VALUES (7, 505, 1, 0, 20, 3.60)");
    for (const char* versao : {"010", "013", "016", "017"})
        for (int stVd : {0, 1})
            for (size_t e = 0; e < std::size(escritores); ++e) {
                const std::string caso = std::string(versao) + " ST_VD " + std::to_string(stVd) + " escritor " +
                                         std::to_string(e);
                g.mCodVersao = versao;
                g.mGeraSpedXml = 0;
                executa("UPDATE PDV_VD SET ST_VD = " + std::to_string(stVd) + " WHERE CD_FILIAL = 7 AND CD_VD = 505");
                const Linhas c100 = doc(escritores[e](), "505");
                // the coupons' writer takes the sale whatever the XML writer holds
                const Linhas c800 = cupons();
                EXPECT_TRUE(c100.empty()) << caso << ": " << ::testing::PrintToString(c100);
                ASSERT_FALSE(c800.empty()) << caso;
                EXPECT_EQ(campo(c800[0], 2), stVd == 1 ? "02" : "00") << caso;
                EXPECT_EQ(c800.size(), stVd == 1 ? 1u : 3u) << caso;
            }
}

// A sale whose declared key has model 59 and that C800 does not declare stops the file naming the sale
// and the branch, at every layout.
TEST_F(NFCe, CFeSatThatC800CannotDeclareStops)
{
    struct Caso {
        std::string muda, desfaz, motivo;
    } casos[] = {
        {"UPDATE PDV_VD SET NR_MFE = NULL WHERE CD_FILIAL = 7 AND CD_VD = 505",
         "UPDATE PDV_VD SET NR_MFE = 550 WHERE CD_FILIAL = 7 AND CD_VD = 505", "não tem o número do CF-e (NR_MFE)"},
        // the linked document's key is a CF-e's while the sale's own key, which C800 selects by, is not
        {"UPDATE PDV_VD_NFCE SET CH_NFE = '" + kSat505 + "' WHERE CD_FILIAL = 7 AND CD_NFCE = 9061;"
         " UPDATE PDV_VD SET NR_MFE = 56 WHERE CD_FILIAL = 7 AND CD_VD = 506",
         "UPDATE PDV_VD_NFCE SET CH_NFE = '53250311222333000181001000000506100000506' WHERE CD_FILIAL = 7 AND "
         "CD_NFCE = 9061; UPDATE PDV_VD SET NR_MFE = 0 WHERE CD_FILIAL = 7 AND CD_VD = 506",
         "não está entre os CF-e do período"},
    };
    const std::function<void()> escritores[] = {
        [&] { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(g, o, "7"); },
        [&] { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(g, o, "7"); },
    };
    for (size_t i = 0; i < std::size(casos); ++i) {
        const Caso& c = casos[i];
        executa(c.muda);
        for (const char* versao : {"010", "016", "017"})
            for (size_t e = 0; e < std::size(escritores); ++e) {
                g.mCodVersao = versao;
                ZeraContadores(g);
                try {
                    teste::linhasEscritas(g, pasta.caminho() / "SPED.txt", escritores[e]);
                    ADD_FAILURE() << "no stop " << i << " " << versao << " " << e;
                } catch (const ErroSistema& erro) {
                    const std::string venda = i == 0 ? "A venda 505 da filial 7" : "A venda 506 da filial 7";
                    EXPECT_NE(erro.descricao().find(venda), std::string::npos) << erro.descricao();
                    EXPECT_NE(erro.descricao().find(c.motivo), std::string::npos) << erro.descricao();
                }
            }
        executa(c.desfaz);
    }
}

TEST_F(NFCe, ServiceCstSettingAndXmlSalesAndBranchesOfOneFile)
{
    executa("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 7, "
            "'CST_PARA_PROD_TRIB_ISSQN_SPED_FISCAL', '90')");
    Linhas l = plana();
    EXPECT_EQ(doc(l, "509").at(1), "|C190|090|5933|0|25,00|0,00|0,00|0|0|0|0||");
    EXPECT_FALSE(doc(l, "511").empty());
    g.mGeraSpedXml = 1;
    l = plana();
    EXPECT_TRUE(doc(l, "511").empty());
    EXPECT_TRUE(doc(l, "514").empty());
    // one code in two branches: two documents
    l = plana("7,8");
    Linhas c100;
    for (const std::string& x : l)
        if (x.rfind("|C100|", 0) == 0 && campo(x, 7) == "501") c100.push_back(campo(x, 8));
    EXPECT_EQ(c100, (Linhas{k501, "53250311222333000262650020000005011000005016"}));
}

TEST_F(NFCe, SaoPauloPairAfterEachSaleWithExemptValueTheLastIncluded)
{
    g.mUfFilial = "SP";
    g.mInfIsentosOutrosSt = 1;
    g.mCodAjusteIsentoSai = "SP40090207";
    g.mObs0460Fixas.insert("993");
    const Linhas l = plana();
    const Linhas par = {"|C195|993|Isentos/Não Tributados,Outros e de ICMS ST|",
                        "|C197|SP40090207|5405|||||50,00|"};
    const Linhas d501 = doc(l, "501");
    ASSERT_EQ(d501.size(), 5u);
    EXPECT_EQ(Linhas(d501.begin() + 3, d501.end()), par);
    EXPECT_EQ(doc(l, "599").back(), "|C197|SP40090207|5405|||||5,00|");
    EXPECT_EQ(doc(l, "506").size(), 2u); // taxed only: no pair
    // a file that does not declare 993 gets no pair
    g.mObs0460Fixas.clear();
    for (const std::string& x : plana())
        EXPECT_NE(x.substr(0, 6), "|C195|") << x;
}

TEST_F(NFCe, RioGrandeDoSulC185AfterTheSaleWithAnStGroup)
{
    g.mFilialNaoOptanteRotRS = 1;
    executa("INSERT INTO V_SPED_FISCAL_REG_C185 (CD_EMP, CD_FILIAL, TIPO_DOC, COD_CONTROLE, CD_DOC, "
            "DT_SAIDA, NUM_ITEM,"
            " CD_PROD, CST_ICMS, CFOP, COD_MOT_REST_COMPL, QUANT_CONV, UNID, VL_UNIT_CONV,"
            " VL_UNIT_ICMS_NA_OPERACAO_CONV, VL_UNIT_ICMS_OP_CONV, VL_UNIT_ICMS_OP_ESTOQUE_CONV,"
            " VL_UNIT_ICMS_ST_ESTOQUE_CONV, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, VL_UNIT_ICMS_ST_CONV_REST,"
            " VL_UNIT_FCP_ST_CONV_REST, VL_UNIT_ICMS_ST_CONV_COMPL, VL_UNIT_FCP_ST_CONV_COMPL) VALUES"
            " (1, 7, 'NFCE', '7-NFCE-501', 501, '2025-03-03', 2, 1002, '060', '5405', 'SP10090', 1, '01', "
            "20, 0, 0,"
            " 0, 2, 0, 0, 0, 0, 0)");
    const Linhas l = doc(plana(), "501");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1].rfind("|C185|2|1002|060|5405|", 0), 0u) << l[1];
    EXPECT_TRUE(g.mExisteC185 == 1);
}

TEST_F(NFCe, SatLinkedAndExtemporaneousSales)
{
    o.CHK_SAT_INCLUI = true;
    g.mGeraVendasExtemporaneas = "1";
    Linhas l = sat();
    // linked from February: dated by the link; linked in the period too: once
    EXPECT_EQ(campo(doc(l, "520").at(0), 9), "02032025");
    EXPECT_EQ(doc(l, "521").size(), 2u);
    // linked as extemporaneous, and the late ones: 01, or 03 when cancelled
    EXPECT_EQ(campo(doc(l, "523").at(0), 5), "01");
    EXPECT_EQ(campo(doc(l, "523").at(0), 9), "20022025");
    EXPECT_EQ(doc(l, "530"), (Linhas{"|C100|1|0||65|01|001|530|53250111222333000181650010000005301000005300"
                                     "|15012025|15012025|10,00|0|0,00|0|10,00|9||||10,00|1,80||||||||",
                                     "|C190|000|5102|18|10,00|10,00|1,80|0|0|0|0||"}));
    EXPECT_EQ(campo(doc(l, "531").at(0), 5), "03");
    // cancelled sales: 02, the voided one without key; no service items, no voided numbers
    EXPECT_EQ(campo(doc(l, "502").at(0), 5), "02");
    EXPECT_EQ(doc(l, "504"), Linhas{"|C100|1|0||65|02|001|504|" + kVazios20});
    EXPECT_TRUE(doc(l, "509").empty());
    EXPECT_TRUE(doc(l, "777").empty());
    // the reduced rate of code 20 in one line
    EXPECT_EQ(doc(l, "514").at(1), "|C190|020|5102|9|40,00|40,00|3,60|0|0|0|0||");
    EXPECT_FALSE(doc(l, "522").empty());
    o.CHK_SAT_RETIRA = true;
    l = sat();
    EXPECT_TRUE(doc(l, "522").empty());
    EXPECT_EQ(doc(l, "521").size(), 2u);
    g.mGeraSpedXml = 1;
    EXPECT_TRUE(doc(sat(), "511").empty());
}

TEST_F(NFCe, XmlValuedSales)
{
    // the XML values differ from the sale's own
    const Linhas l =
        gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(g, o, f); }, "7",
             {"511", "514"});
    // one XML row for a product sold on two items counts once
    EXPECT_EQ(l, (Linhas{"|C100|1|0||65|00|001|511|53250311222333000181650010000005111000005110"
                         "|08032025|08032025|20,00|0|1,00|0|21,00|9||||19,00|3,42||||||||",
                         "|C190|000|5102|18|19,00|19,00|3,42|0|0|0|0||",
                         // no XML item: recomputed from the sale's items
                         "|C100|1|0||65|00|001|514|53250311222333000181650010000005141000005147"
                         "|09032025|09032025|40,00|0|0,00|0|40,00|9||||0,00|0,00||||||||",
                         "|C190|020|5102|9|40,00|40,00|3,60|0|0|0|0||"}));
}

// The XML writer reads the groups of all its sales together: each sale keeps its own, by branch and sale
// (sale 501 of branches 7 and 8), from its XML items when they give any (its items without an XML row
// then add nothing) and else from its own items; a cancelled sale gets none.
TEST_F(NFCe, XmlValuedSalesOfSeveralBranchesKeepTheirOwnGroups)
{
    executa(
        "INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS)"
        " VALUES (7, 501, 1, 0, 90, 16.20), (8, 501, 1, 0, 0, 0), (7, 502, 1, 0, 0, 0)");
    // 501 of branch 7: its XML item of 1001 alone (the two items of 1002 have none)
    executa(
        "INSERT INTO TMP_ZBT_CUPONS_ICMS_IT (CD_FILIAL, CD_VD, CD_PROD, PERC_ICMS, VLR_UNITARIO, VLR_DESC,"
        " VLR_BASE_ICMS, VLR_ICMS) VALUES (7, 501, 1001, 18, 95, 5, 90, 16.20)");
    g.mGeraSpedXml = 1;
    const Linhas l =
        gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(g, o, f); }, "7,8",
             {"501", "511", "514"});
    const Linhas d501 = doc(l, "501");
    ASSERT_EQ(d501.size(), 4u) << ::testing::PrintToString(l);
    EXPECT_EQ(campo(d501[0], 8), k501);
    EXPECT_EQ(d501[1], "|C190|000|5102|18|90,00|90,00|16,20|0|0|0|0||");
    EXPECT_EQ(campo(d501[2], 8), "53250311222333000262650020000005011000005016");
    EXPECT_EQ(d501[3], "|C190|060|5405|0|8,00|0,00|0,00|0|0|0|0||");
    EXPECT_EQ(doc(l, "502"),
              Linhas{"|C100|1|0||65|02|001|502|53250311222333000181650010000005021000005022" + kVazios20});
    EXPECT_EQ(doc(l, "511").at(1), "|C190|000|5102|18|19,00|19,00|3,42|0|0|0|0||");
    EXPECT_EQ(doc(l, "514").at(1), "|C190|020|5102|9|40,00|40,00|3,60|0|0|0|0||");
}

// The XML writer's groups of the month seek the XML items of each sale by its branch and sale, and the
// sale's items by its key: no item table is read whole once per sale. The two branches go one part a
// branch, each led by its month's sales; only the parts' union is read whole, to order it.
TEST_F(NFCe, XmlValuedGroupsSeekTheItemsOfEachSale)
{
    const std::string indiceXml =
        "SEARCH T USING INDEX IX_TMP_ZBT_CUPONS_ICMS_IT_VENDA (CD_FILIAL=? AND CD_VD=?)";
    for (const std::string& sql : {Sql_NFCe_Xml_Itens(o, "7,8"), Sql_NFCe_Xml_Itens_Venda(o, "7,8")}) {
        const std::vector<std::string> passos = teste::planoConsulta(sql);
        const std::string plano = ::testing::PrintToString(passos);
        const auto primeiro = std::find_if(passos.begin(), passos.end(), [](const std::string& p) {
            return p.rfind("SEARCH ", 0) == 0 || p.rfind("SCAN ", 0) == 0;
        });
        ASSERT_NE(primeiro, passos.end()) << plano;
        EXPECT_EQ(primeiro->rfind("SEARCH V USING INDEX IX_PDV_VD_DATA", 0), 0u) << plano;
        for (const std::string& p : passos)
            if (p != "SCAN FILIAIS") {
                EXPECT_NE(p.rfind("SCAN ", 0), 0u) << plano;
            }
        EXPECT_EQ(std::count(passos.begin(), passos.end(), indiceXml),
                  sql.find("_IT T ") != std::string::npos ? 2 : 0)
            << plano;
    }
}

// A null item value of an XML sale stops the file naming the branch, the NFC-e and the column, whether
// its groups come from its XML items or from its own.
TEST_F(NFCe, XmlValuedSaleWithANullItemValueStops)
{
    struct Caso {
        const char *muda, *desfaz, *nfce;
    } casos[] = {
        {"UPDATE TMP_ZBT_CUPONS_ICMS_IT SET VLR_UNITARIO = NULL WHERE CD_FILIAL = 7 AND CD_VD = 511",
         "UPDATE TMP_ZBT_CUPONS_ICMS_IT SET VLR_UNITARIO = 20 WHERE CD_FILIAL = 7 AND CD_VD = 511",
         "NFC-e 511"},
        {"UPDATE PDV_VD_IT SET TOT_IT = NULL WHERE CD_FILIAL = 7 AND CD_VD = 514",
         "UPDATE PDV_VD_IT SET TOT_IT = 40 WHERE CD_FILIAL = 7 AND CD_VD = 514", "NFC-e 514"},
    };
    g.mGeraSpedXml = 1;
    for (const Caso& c : casos) {
        executa(c.muda);
        ZeraContadores(g);
        try {
            teste::linhasEscritas(g, pasta.caminho() / "SPED.txt",
                                  [&] { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(g, o, "7"); });
            ADD_FAILURE() << "no stop: " << c.muda;
        } catch (const ErroSistema& e) {
            for (const char* parte : {c.nfce, "da filial 7", "VLR_CONT"})
                EXPECT_NE(e.descricao().find(parte), std::string::npos) << e.descricao();
        }
        executa(c.desfaz);
    }
}

// A sale whose NFC-e was denied or voided (TP_EMIS 1), of the period or brought by a type-1 link, is
// left out by every NFC-e writer from layout 017 and, below it, when the branch blocks them.
TEST_F(NFCe, VoidedNFCeLeftOutByTheSatLinkedAndXmlWritersAsByThePlainOne)
{
    o.CHK_SAT_INCLUI = true;
    valorXml(504);
    struct Caso {
        const char* versao;
        int16_t bloqueia;
        bool escrita;
    } casos[] = {{"016", 0, true}, {"016", 1, false}, {"017", 0, false}, {"017", 1, false}};
    for (bool vinculada : {false, true}) {
        if (vinculada)
            executa("INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO, DOC_EXTEMPORANEO)"
                    " VALUES (1, 7, 504, 1, '2025-03-04', 1, 0)");
        for (const Caso& c : casos) {
            const std::string caso = std::string(c.versao) + " " + std::to_string(c.bloqueia) +
                                     (vinculada ? " vinculada" : "");
            g.mCodVersao = c.versao;
            g.mBloqueiaDenegadaInutilizada = c.bloqueia;
            g.mGeraSpedXml = 0;
            const Linhas s = doc(sat(), "504");
            EXPECT_EQ(s, c.escrita ? Linhas{"|C100|1|0||65|02|001|504|" + kVazios20} : Linhas{}) << caso;
            EXPECT_EQ(!doc(xml(), "504").empty(), c.escrita) << caso;
            // the sale of a normal NFC-e stays
            EXPECT_FALSE(doc(sat(), "502").empty()) << caso;
        }
    }
}

// An item billed on a service receipt is declared by its receipt alone: the SAT-linked and XML writers
// leave it out of their analytic lines, the XML writer's C100 leaves out its share, and a sale left
// without any other item gets no C100.
TEST_F(NFCe, ServiceReceiptItemsLeftOutByTheSatLinkedAndXmlWriters)
{
    o.CHK_SAT_INCLUI = true;
    // 513: goods (10,00) and an item on a service receipt (5,00); the SAT writer's sums are checked
    EXPECT_EQ(doc(sat(), "513"),
              (Linhas{"|C100|1|0||65|00|001|513||09032025|09032025|10,00|0|0,00|0|10,00|9||||10,00|1,80||||||||",
                      "|C190|000|5102|18|10,00|10,00|1,80|0|0|0|0||"}));
    executa("INSERT INTO PDV_VD_IT_EST_RPS (CD_EMP, CD_FILIAL, CD_VD, CD_IT) VALUES (1, 7, 513, 1)");
    EXPECT_TRUE(doc(sat(), "513").empty());
    executa("DELETE FROM PDV_VD_IT_EST_RPS WHERE CD_VD = 513 AND CD_IT = 1");
    // 601: a medicine (10,00, discount 1,00) and a vaccine application (45,00, discount 2,00) on a
    // service receipt, valued by their XML; 602: the vaccine alone
    executa("INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, CHV_NFCE,"
            " ST_IMPORT, VLR_VD, VLR_DESC_ITENS, VLR_TOT_PROD) VALUES"
            " (1, 7, 601, 1, '2025-03-16', 0, 1, 601, '53250311222333000181650010000006011000006014', 0, 58, 0, 55),"
            " (1, 7, 602, 1, '2025-03-16', 0, 1, 602, '53250311222333000181650010000006021000006029', 0, 45, 0, 45)");
    executa("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
            " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO) VALUES"
            " (1, 7, 601, 1, '2025-03-16', 1001, 1, 11, 1, '000', 18, 0, 0),"
            " (1, 7, 601, 2, '2025-03-16', 3001, 1, 47, 2, '040', 0, 0, 1),"
            " (1, 7, 602, 1, '2025-03-16', 3001, 1, 45, 0, '040', 0, 0, 1)");
    executa("INSERT INTO PDV_VD_IT_EST_RPS (CD_EMP, CD_FILIAL, CD_VD, CD_IT) VALUES (1, 7, 601, 2), (1, 7, 602, 1)");
    executa("INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS) VALUES"
            " (7, 601, 1, 3, 10, 1.80), (7, 602, 1, 0, 0, 0)");
    const Linhas esperado = {
        "|C100|1|0||65|00|001|601|53250311222333000181650010000006011000006014"
        "|16032025|16032025|10,00|0|1,00|0|11,00|9||||10,00|1,80||||||||",
        "|C190|000|5102|18|10,00|10,00|1,80|0|0|0|0||"};
    // from the XML items, then from the sale's items
    EXPECT_EQ(doc(xml(), "601"), esperado);
    executa("INSERT INTO TMP_ZBT_CUPONS_ICMS_IT (CD_FILIAL, CD_VD, CD_PROD, PERC_ICMS, VLR_UNITARIO, VLR_DESC,"
            " VLR_BASE_ICMS, VLR_ICMS) VALUES (7, 601, 1001, 18, 11, 1, 10, 1.80), (7, 601, 3001, 0, 47, 2, 0, 0)");
    EXPECT_EQ(doc(xml(), "601"), esperado);
    EXPECT_TRUE(doc(xml(), "602").empty());
}

// The plain and SAT-linked writers take the share of the items billed on a service receipt off the
// sale's C100 (their net value, and the ICMS base and ICMS of an item of ICMS), as the XML writer does:
// 601, a medicine (11,00, discount 1,00) and a vaccine (47,00, discount 2,00) on a receipt, counted by
// the sale's totals, as a service of ISS and as an item of ICMS at 2 %; 602, the vaccine alone.
TEST_F(NFCe, ServiceReceiptShareLeftOutOfThePlainAndSatLinkedC100)
{
    executa("INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, CHV_NFCE,"
            " ST_IMPORT, VLR_VD, VLR_DESC_ITENS, VLR_TOT_PROD) VALUES"
            " (1, 7, 601, 1, '2025-03-16', 0, 1, 601, '53250311222333000181650010000006011000006014', 0, 58, 0, 55),"
            " (1, 7, 602, 1, '2025-03-16', 0, 1, 602, '53250311222333000181650010000006021000006029', 0, 45, 0, 45)");
    executa("INSERT INTO PDV_VD_IT_EST_RPS (CD_EMP, CD_FILIAL, CD_VD, CD_IT) VALUES (1, 7, 601, 2), (1, 7, 602, 1)");
    executa("INSERT INTO V_PDV_VD_CAB (CD_EMP, CD_FILIAL, CD_VD, VLR_BASE_ICMS, VLR_ICMS) VALUES (1, 7, 601, 0, 0)");
    struct Caso {
        const char* nome;
        const char* vacina; // CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO of the vaccine
        const char* base;   // the sale's header base and ICMS
        const char* icms;
    } casos[] = {{"ISS", "'040', 0, 0, 1", "10", "1.80"}, {"ICMS a 2%", "'000', 2, 0, 0", "55", "2.70"}};
    const Linhas esperado = {
        "|C100|1|0||65|00|001|601|53250311222333000181650010000006011000006014"
        "|16032025|16032025|10,00|0|1,00|0|11,00|9||||10,00|1,80||||||||",
        "|C190|000|5102|18|10,00|10,00|1,80|0|0|0|0||"};
    for (const Caso& c : casos) {
        executa("DELETE FROM PDV_VD_IT WHERE CD_VD IN (601, 602)");
        executa(std::string("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT,"
                            " VLR_DESC_TOT_RAT, CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO) VALUES"
                            " (1, 7, 601, 1, '2025-03-16', 1001, 1, 11, 1, '000', 18, 0, 0),"
                            " (1, 7, 601, 2, '2025-03-16', 3001, 1, 47, 2, ") +
                c.vacina + "), (1, 7, 602, 1, '2025-03-16', 3001, 1, 45, 0, " + c.vacina + ")");
        executa(std::string("UPDATE V_PDV_VD_CAB SET VLR_BASE_ICMS = ") + c.base + ", VLR_ICMS = " + c.icms +
                " WHERE CD_FILIAL = 7 AND CD_VD = 601");
        for (bool vinculada : {false, true}) {
            o.CHK_SAT_INCLUI = vinculada;
            const Linhas l = vinculada ? sat() : plana();
            EXPECT_EQ(doc(l, "601"), esperado) << c.nome << " " << vinculada;
            EXPECT_TRUE(doc(l, "602").empty()) << c.nome << " " << vinculada;
        }
    }
}

// A sale whose active items are all on a service receipt is the receipt's alone, whatever it has
// cancelled at the till: 601, the vaccine (45,00) on a receipt beside a 20,00 medicine cancelled at the
// till, gets no C100 from any writer. 603, cancelled whole (its items too, one of them on a receipt), is
// judged by all its items and keeps its short C100.
TEST_F(NFCe, ReceiptOnlySaleBesideItemsCancelledAtTheTillGetsNoC100)
{
    executa("INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, CHV_NFCE,"
            " ST_IMPORT, VLR_VD, VLR_DESC_ITENS, VLR_TOT_PROD) VALUES"
            " (1, 7, 601, 1, '2025-03-16', 0, 1, 601, '53250311222333000181650010000006011000006014', 0, 45, 0, 45),"
            " (1, 7, 603, 1, '2025-03-16', 1, 1, 603, '53250311222333000181650010000006031000006030', 0, 65, 0, 65)");
    executa("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
            " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO) VALUES"
            " (1, 7, 601, 1, '2025-03-16', 3001, 1, 45, 0, '040', 0, 0, 1),"
            " (1, 7, 601, 2, '2025-03-16', 1001, 2, 20, 0, '000', 18, 0, 0),"
            " (1, 7, 603, 1, '2025-03-16', 3001, 2, 45, 0, '040', 0, 0, 1),"
            " (1, 7, 603, 2, '2025-03-16', 1001, 2, 20, 0, '000', 18, 0, 0)");
    executa("INSERT INTO PDV_VD_IT_EST_RPS (CD_EMP, CD_FILIAL, CD_VD, CD_IT) VALUES (1, 7, 601, 1), (1, 7, 603, 1)");
    valorXml(601);
    valorXml(603);
    for (size_t e = 0; e < kEscritores; ++e) {
        g.mGeraSpedXml = 0;
        const Linhas l = escritor(e);
        EXPECT_TRUE(doc(l, "601").empty()) << e;
        const Linhas cancelada = doc(l, "603");
        ASSERT_EQ(cancelada.size(), 1u) << e;
        EXPECT_EQ(campo(cancelada[0], 5), "02") << e;
        EXPECT_EQ(campo(cancelada[0], 9), "") << e;
    }
}

// With the XML writer in the file, the SAT-linked writer's linked half leaves out a sale that the XML
// writer declares (held in its tables and sold in the period), whatever its link's day; a sale sold
// before the period stays the link's.
TEST_F(NFCe, SatLinkedHalfLeavesOutTheSalesTheXmlWriterDeclares)
{
    o.CHK_SAT_INCLUI = true;
    valorXml(520, "10", "1.80"); // sold in February, linked on 2 March
    valorXml(521, "10", "1.80"); // sold on 13 March, linked on 14 March
    for (const int16_t geraXml : {0, 1}) {
        g.mGeraSpedXml = geraXml;
        const Linhas l = sat();
        EXPECT_FALSE(doc(l, "520").empty()) << geraXml;
        EXPECT_EQ(doc(l, "521").empty(), geraXml == 1) << geraXml;
    }
    // the XML writer declares 521 by its own day
    const Linhas x = xml();
    ASSERT_FALSE(doc(x, "521").empty());
    EXPECT_EQ(campo(doc(x, "521").at(0), 10), "13032025");
    EXPECT_TRUE(doc(x, "520").empty());
}

// "Retira Vendas SAT do periodo" leaves out the period's sales with a type-0 link in the plain and XML
// writers as in the SAT-linked one; unticked, nothing changes.
TEST_F(NFCe, RetiraLeavesOutSalesWithATypeZeroLinkInEveryWriter)
{
    valorXml(522, "10", "1.80");
    for (bool retira : {false, true})
        for (size_t e = 0; e < kEscritores; ++e) {
            o.CHK_SAT_RETIRA = retira;
            g.mGeraSpedXml = 0;
            const Linhas l = escritor(e);
            // 522 has a type-0 link alone; 521, with a type-1 link alone, stays
            EXPECT_EQ(doc(l, "522").empty(), retira) << retira << " " << e;
            if (e != 2) {
                EXPECT_FALSE(doc(l, "521").empty()) << retira << " " << e;
            }
        }
}

// The late sales (PDV_VD_SPEED) are declared only when the company asks for them; a SAT-linked sale
// marked as late is the link's and stays.
TEST_F(NFCe, ExtemporaneousSalesOnlyWhenTheCompanyAsksForThem)
{
    o.CHK_SAT_INCLUI = true;
    for (const char* ajuste : {"", "0", "1"}) {
        g.mGeraVendasExtemporaneas = ajuste;
        const Linhas l = sat();
        const bool pede = *ajuste != '\0';
        EXPECT_EQ(doc(l, "530").empty(), !pede) << ajuste;
        EXPECT_EQ(doc(l, "531").empty(), !pede) << ajuste;
        if (pede) {
            EXPECT_EQ(campo(doc(l, "530").at(0), 5), "01");
            EXPECT_EQ(campo(doc(l, "531").at(0), 5), "03");
        }
        EXPECT_EQ(campo(doc(l, "523").at(0), 5), "01") << ajuste;
        EXPECT_FALSE(doc(l, "501").empty()) << ajuste;
    }
}

// São Paulo's exempt-and-other pair after each sale with such value, from the SAT-linked and XML writers
// as from the plain one; a tax code without its row adds nothing.
TEST_F(NFCe, SaoPauloPairFromTheSatLinkedAndXmlWriters)
{
    g.mUfFilial = "SP";
    g.mInfIsentosOutrosSt = 1;
    g.mCodAjusteIsentoSai = "SP40090207";
    g.mObs0460Fixas.insert("993");
    o.CHK_SAT_INCLUI = true;
    const Linhas par501 = {"|C195|993|Isentos/Não Tributados,Outros e de ICMS ST|",
                           "|C197|SP40090207|5405|||||50,00|"};
    const Linhas par599 = {"|C195|993|Isentos/Não Tributados,Outros e de ICMS ST|",
                           "|C197|SP40090207|5405|||||5,00|"};
    // 506 gets an item whose code has no row: a line of its own, nothing in the pair
    executa("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
            " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO) VALUES (1, 7, 506, 2, '2025-03-05', 1003, 1, 7, 0, '090',"
            " 0, 0, 0)");
    executa("UPDATE PDV_VD SET VLR_TOT_PROD = 17 WHERE CD_FILIAL = 7 AND CD_VD = 506");
    Linhas l = sat();
    const Linhas d501 = doc(l, "501");
    ASSERT_EQ(d501.size(), 5u);
    EXPECT_EQ(Linhas(d501.begin() + 3, d501.end()), par501);
    const Linhas d599 = doc(l, "599");
    ASSERT_EQ(d599.size(), 4u);
    EXPECT_EQ(Linhas(d599.begin() + 2, d599.end()), par599);
    EXPECT_EQ(doc(l, "506"), (Linhas{doc(l, "506").at(0), "|C190|000|5102|18|10,00|10,00|1,80|0|0|0|0||",
                                     "|C190|090|5102|0|7,00|0,00|0,00|0|0|0|0||"}));
    // the XML writer: from the sale's items, then from its XML items
    valorXml(599);
    for (bool itensXml : {false, true}) {
        if (itensXml)
            executa("INSERT INTO TMP_ZBT_CUPONS_ICMS_IT (CD_FILIAL, CD_VD, CD_PROD, PERC_ICMS, VLR_UNITARIO,"
                    " VLR_DESC, VLR_BASE_ICMS, VLR_ICMS) VALUES (7, 599, 1002, 0, 5, 0, 0, 0)");
        l = xml();
        EXPECT_EQ(doc(l, "599"), (Linhas{doc(l, "599").at(0), "|C190|060|5405|0|5,00|0,00|0,00|0|0|0|0||",
                                         par599[0], par599[1]}))
            << itensXml;
        EXPECT_EQ(doc(l, "511").size(), 2u) << itensXml; // taxed only: no pair
    }
    // a file that does not declare 993 gets no pair
    g.mObs0460Fixas.clear();
    for (const std::string& x : sat())
        EXPECT_NE(x.substr(0, 6), "|C195|") << x;
}

TEST_F(NFCe, ExportFile)
{
    g.mGeraExportacao = 1;
    g.mCliConsFinalExport = "1";
    const Linhas l =
        gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(g, o, f); },
             "7,8", {"542"});
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[0], "|C100|1|0|CLI-45|65|00|001|501|" + k501 +
                        "|03032025|03032025|150,00|0|7,00|0|157,00|9||||100,00|18,00||||||||");
    EXPECT_EQ(l[1], "|C170|1|1001|DIPIRONA 500MG|2|01|7,00|0,00|0|000|5102||100,00|18,00|18,00|0,00|0,00|0,00"
                    "||||0,00|0,00|0,00|01|100,00|1,65|||1,65|01|100,00|7,60|||7,60|||");
    EXPECT_EQ(l[3], "|C190|000|5102|18|100,00|100,00|18,00|0|0|0|0||");
    // cancelled: its series from SERIE in two digits and its items
    EXPECT_EQ(l[5], "|C100|1|0|CLI-45|65|02|001|541|53250311222333000181650010000005411000005411|12032025|"
                    "12032025" +
                        std::string(19, '|'));
    EXPECT_EQ(l[6].substr(0, 8), "|C170|1|");
    // a sale without pre-aggregated groups: C100 and C170 only; then branch 8's sale 501
    EXPECT_EQ(campo(l[7], 7), "542");
    EXPECT_EQ(l[8].substr(0, 6), "|C170|");
    EXPECT_EQ(l[9].substr(0, 20), "|C100|1|0|CLI-46|65|");
    EXPECT_EQ(l[11], "|C190|060|5405|0|8,00|0,00|0,00|0|0|0|0||");
    o.CHK_REG_CANC_EXP = true;
    g.mCliConsFinalExport = "0";
    const Linhas sem =
        gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(g, o, f); }, "7",
             {"542"});
    EXPECT_TRUE(doc(sem, "541").empty());
    EXPECT_EQ(campo(sem[0], 3), "");
}

// A branch that names its consumers writes COD_PART exactly for the customers its export 0150 declares:
// a registered customer that is not a final consumer, or one with a document number (a final consumer's
// is the sale's CPF); an anonymous sale, an unregistered code and a final consumer without a CPF name
// nobody.
TEST_F(NFCe, ExportFileNamesOnlyTheConsumersItDeclares)
{
    g.mGeraExportacao = 1;
    g.mCliConsFinalExport = "1";
    struct Caso {
        const char* cliente; // the sale's CD_CLI
        const char* cadastro; // the RC_CLI row of 60, or none
        const char* cpfVenda;
        const char* codPart;
    } casos[] = {
        {"NULL", "", "NULL", ""},
        {"60", "", "'529.982.247-25'", ""},
        {"60", "(1, 60, 'CONSUMIDOR', NULL, 1)", "NULL", ""},
        {"60", "(1, 60, 'CONSUMIDOR', NULL, 1)", "'  '", ""},
        {"60", "(1, 60, 'CONSUMIDOR', '529.982.247-25', 1)", "NULL", ""},
        {"60", "(1, 60, 'CONSUMIDOR', NULL, 1)", "'529.982.247-25'", "CLI-60"},
        {"60", "(1, 60, 'EMPRESA', NULL, 0)", "NULL", "CLI-60"},
        {"60", "(1, 60, 'OUTRO', NULL, 2)", "NULL", ""},
        {"60", "(1, 60, 'OUTRO', '11.222.333/0001-81', 2)", "NULL", "CLI-60"},
    };
    for (const Caso& c : casos) {
        const std::string nome = std::string(c.cliente) + " " + c.cadastro + " " + c.cpfVenda;
        executa(std::string("DELETE FROM RC_CLI WHERE CD_CLI = 60; UPDATE V_PDV_VD_NFCE SET CD_CLI = ") + c.cliente +
                " WHERE CD_FILIAL = 7 AND CD_VD = 501; UPDATE PDV_VD SET CGC_CPF = " + c.cpfVenda +
                ", CD_CLI = " + c.cliente + " WHERE CD_FILIAL = 7 AND CD_VD = 501");
        if (*c.cadastro)
            executa(std::string("INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CGC_CPF, CONS_FINAL) VALUES ") +
                    c.cadastro);
        const Linhas l = doc(gera([&](const std::string& f) { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(g, o, f); },
                                  "7", {"542"}),
                             "501");
        ASSERT_FALSE(l.empty()) << nome;
        EXPECT_EQ(campo(l[0], 3), c.codPart) << nome;
        // the same customer in the export 0150's own test
        const bool declarado = std::string(c.codPart) == "CLI-60";
        db::Recordset rs = AbreConsulta(
            "SELECT " + ConsumidorFinalClienteSql() + " AS CONS_FINAL, " + DocumentoClienteSql("PDV_VD.CGC_CPF") +
                " AS DOCUMENTO FROM PDV_VD INNER JOIN RC_CLI ON RC_CLI.CD_EMP = PDV_VD.CD_EMP AND RC_CLI.CD_CLI ="
                " PDV_VD.CD_CLI WHERE PDV_VD.CD_FILIAL = 7 AND PDV_VD.CD_VD = 501 AND PDV_VD.CD_CLI = " +
                c.cliente,
            true);
        EXPECT_EQ(!rs.eof() && ClienteDeclaradoExport(rs["CONS_FINAL"].inteiroOu(0), rs["DOCUMENTO"].textoOu("")),
                  declarado)
            << nome;
    }
}

// The stop names the NFC-e by the number the file writes (NR_ECF), not by the sale's code.
TEST_F(NFCe, ExportKeyWithoutSeriesStopsNamingTheNFCe)
{
    g.mGeraExportacao = 1;
    executa("UPDATE V_PDV_VD_NFCE SET NR_AUTORIZADOR = '5325031122233300018165AB', NR_ECF = 77321 WHERE CD_VD = 542");
    ZeraContadores(g);
    try {
        teste::linhasEscritas(g, pasta.caminho() / "SPED.txt",
                              [&] { GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(g, o, "7"); });
        ADD_FAILURE() << "no error";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("NFC-e 77321 série 1 da filial 7"), std::string::npos) << e.descricao();
        EXPECT_NE(e.descricao().find("5325031122233300018165AB"), std::string::npos) << e.descricao();
    }
}

TEST_F(NFCe, AnalyticLinesOfOneSaleFromItsItems)
{
    executa("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
            "VLR_DESC_TOT_RAT,"
            " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT) VALUES (1, 7, 501, 5, '2025-03-03', 1003, 1, 50, 0, '020', "
            "18, 50)");
    const Linhas l = gera([&](const std::string&) { GeraReg_Sped_C190_Registro_Analitico_NFCe(g, 7, 501); });
    // two 060 items in one line, 000 with 18 % of its value; 020 with the reduced rate; the inactive
    // item counts (no status filter); two linked NFC-e rows do not double the items
    EXPECT_EQ(l, (Linhas{"|C190|000|5102|18|109,00|109,00|19,62|0|0|0|0||",
                         "|C190|020|5102|9|50,00|50,00|4,50|0|0|0|0||",
                         "|C190|060|5405|0|50,00|0,00|0,00|0|0|0|0||"}));
    EXPECT_TRUE(
        gera([&](const std::string&) { GeraReg_Sped_C190_Registro_Analitico_NFCe(g, 7, 503); }).empty());
}

// --- SAT coupons ---

TEST_F(NFCe, SatCouponGoldenLines)
{
    const Linhas l = cupons();
    // key from CHAVE_PDV: NR_SAT from it too; the inactive item and the NULL tax kind share the active line
    EXPECT_EQ(l, (Linhas{"|C800|59|00|550|05032025|30,00||||900001234|" + kSat505 + "|0,00|30,00|0,00|3,60|0,00|0,00|",
                         "|C850|000|5102|18|20,00|20,00|3,60||", "|C850|060|5405|0|10,00|0,00|0,00||"}));
    EXPECT_EQ(g.qtdReg("C800"), 1);
    EXPECT_EQ(g.qtdReg("C850"), 2);
}

TEST_F(NFCe, SatCouponStatusTable)
{
    // the key from the linked document: NR_SAT its characters 23 to 31
    executa("INSERT INTO PDV_VD_PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_VD, CD_NFCE) VALUES (1, 7, 505, 9051)");
    executa("INSERT INTO PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_NFCE, CH_NFE) VALUES (1, 7, 9051, '" + kSat505 +
            "')");
    struct Caso {
        int16_t exportacao;
        int stVd;
        const char* chave; // CH_NFE of the linked document and CHV_NFCE's first part unchanged
        int tpEmis;
        const char* codSit;
        bool comChave;
    } casos[] = {
        {0, 0, "sim", 0, "00", true},  {0, 1, "sim", 0, "02", true}, {0, 1, "sim", 1, "02", false},
        {1, 1, "sim", 1, "05", false}, {1, 1, "sim", 0, "02", true}, {1, 0, "sim", 1, "00", true},
    };
    for (const Caso& c : casos) {
        g.mGeraExportacao = c.exportacao;
        executa("UPDATE PDV_VD SET ST_VD = " + std::to_string(c.stVd) +
                " WHERE CD_FILIAL = 7 AND CD_VD = 505");
        executa("DELETE FROM PDV_VD_NFCE_CANCEL WHERE CD_NFCE = 9051");
        if (c.tpEmis)
            executa("INSERT INTO PDV_VD_NFCE_CANCEL (CD_NFCE, CD_EMP, CD_FILIAL, TP_EMIS) VALUES (9051, 1, "
                    "7, 1)");
        const Linhas l = cupons();
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(campo(l[0], 2), c.codSit) << c.exportacao << c.stVd << c.tpEmis;
        EXPECT_EQ(campo(l[0], 10), c.comChave ? kSat505 : "") << c.exportacao << c.stVd << c.tpEmis;
        EXPECT_EQ(campo(l[0], 9), "900001234"); // NR_SAT kept
        // a cancelled coupon is its short C800 alone (no date, values nor C850) but in the export file,
        // which keeps what it writes
        const bool curto = c.stVd == 1 && c.exportacao == 0;
        EXPECT_EQ(campo(l[0], 4), curto ? "" : "05032025") << c.exportacao << c.stVd << c.tpEmis;
        EXPECT_EQ(campo(l[0], 12), curto ? "" : "30,00") << c.exportacao << c.stVd << c.tpEmis;
        EXPECT_EQ(l.size(), curto ? 1u : 3u) << c.exportacao << c.stVd << c.tpEmis;
    }
}

TEST_F(NFCe, SatCouponItemRulesAndSelection)
{
    // a Simples branch's 500 without CFOP; other branches: 60, 00, a service item and code 20
    executa("UPDATE PDV_VD SET CHV_NFCE = '" + kSat505 +
            "', NR_MFE = 515 WHERE CD_FILIAL = 10 AND CD_VD = 515");
    EXPECT_EQ(cupons("10").at(1), "|C850|500|5405|0|12,00|12,00|0,00||");
    executa("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
            "VLR_DESC_TOT_RAT,"
            " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO) VALUES"
            " (1, 7, 505, 4, '2025-03-05', 1001, 1, 100, 0, '20', 18, 60, 0),"
            " (1, 7, 505, 5, '2025-03-05', 2001, 1, 7, 0, '000', 5, 0, 1)");
    Linhas l = cupons();
    EXPECT_EQ(l, (Linhas{"|C800|59|00|550|05032025|30,00||||900001234|" + kSat505 + "|0,00|30,00|0,00|3,60|0,00|0,00|",
                         "|C850|000|5102|18|20,00|20,00|3,60||", "|C850|000|5933|0|7,00|0,00|0,00||",
                         "|C850|020|5102|18|100,00|100,00|10,80||", "|C850|060|5405|0|10,00|0,00|0,00||"}));
    // never written, one change at a time (undone after)
    struct Caso {
        std::string muda, desfaz;
    } casos[] = {
        {"UPDATE PDV_CX SET CX_IMPORTACAO = 1 WHERE CD_FILIAL = 7 AND CD_CX = 1",
         "UPDATE PDV_CX SET CX_IMPORTACAO = 0 WHERE CD_FILIAL = 7 AND CD_CX = 1"},
        {"UPDATE PDV_VD SET ST_IMPORT = 1 WHERE CD_VD = 505",
         "UPDATE PDV_VD SET ST_IMPORT = 0 WHERE CD_VD = 505"},
        {"UPDATE PDV_VD SET FLAG_NFCE = 0 WHERE CD_VD = 505",
         "UPDATE PDV_VD SET FLAG_NFCE = 1 WHERE CD_VD = 505"},
        {"UPDATE PDV_VD SET NR_MFE = 0 WHERE CD_VD = 505",
         "UPDATE PDV_VD SET NR_MFE = 550 WHERE CD_VD = 505"},
        {"UPDATE PDV_VD SET CHV_NFCE = '" + k501 + "' WHERE CD_VD = 505",
         "UPDATE PDV_VD SET CHV_NFCE = '53250311222333000181599000012340005500005505' WHERE CD_VD = 505"},
    };
    g.mGeraSpedXml = 1;
    for (const Caso& c : casos) {
        executa(c.muda);
        EXPECT_TRUE(cupons().empty()) << c.muda;
        executa(c.desfaz);
    }
    // a CF-e held in the XML table is still this writer's: the XML writer never declares a CF-e
    executa("INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX) VALUES (7, 505, 1)");
    EXPECT_FALSE(cupons().empty());
    g.mGeraSpedXml = 0;
    EXPECT_FALSE(cupons().empty());
    // one code in two branches of a CNPJ file: two coupons
    executa("UPDATE PDV_VD SET CHV_NFCE = '" + kSat505 + "', NR_MFE = 9, CD_VD = 505 WHERE CD_FILIAL = 8");
    executa("UPDATE PDV_VD_IT SET CD_VD = 505 WHERE CD_FILIAL = 8");
    l = cupons("7,8");
    size_t c800 = 0;
    for (const std::string& x : l)
        c800 += x.rfind("|C800|", 0) == 0;
    EXPECT_EQ(c800, 2u);
}

// --- Whole files ---

namespace {

class NFCeArquivos : public ::testing::Test {
  protected:
    NFCeArquivos()
        : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                teste::fixtureSped("sat.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
    }

    // The lines of the file of `filial` (its name holds "_<filial in three digits>_").
    Linhas arquivo(int filial)
    {
        const std::string marca = "_" + formataCodigo(filial, "000") + "_";
        for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL")))
            if (e.path().filename().string().find(marca) != std::string::npos) {
                // (the generation fixture's invoices are not complete enough for their C170 lines and sums)
                for (const std::string& p : teste::confereArquivoSpedCompleto(e.path())) {
                    if (p.rfind("C170", 0) == 0 || p.find("documento 1001") != std::string::npos ||
                        p.find("documento 200") != std::string::npos)
                        continue;
                    // (nor are its IEs, its units and its CF-e keys made for the guide's content rules, nor
                    // does it save an apuração of its documents)
                    if (p.find("inscrição estadual") != std::string::npos || p.find("não é usado") != std::string::npos ||
                        p.find("a chave ") != std::string::npos || p.find("dos documentos do período") != std::string::npos)
                        continue;
                    ADD_FAILURE() << e.path() << ": " << p;
                }
                return teste::leLinhasFiscais(e.path());
            }
        ADD_FAILURE() << "no file of branch " << filial;
        return {};
    }
    static Linhas de(const Linhas& l, const std::string& registro)
    {
        Linhas r;
        for (const std::string& x : l)
            if (x.rfind("|" + registro + "|", 0) == 0) r.push_back(x);
        return r;
    }

    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    teste::TelaGravada tela;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(NFCeArquivos, XmlFlagOfOneFileDoesNotReachTheNextAndSatOnlyFileOpensBlockC)
{
    g.mNomeGrupoEconomico = "GRUPO";
    ASSERT_TRUE(GeraArquivos(g, o, {1, 2, 3}, tela)) << (ui.erros.empty() ? "" : ui.erros[0].detalhes);
    // branch 1 (GERA_SPED_XML 1): the XML sale first, then the plain sale; the coupon held in the XML
    // table is a CF-e, declared from layout 017 by its C800 alone
    Linhas l = arquivo(1);
    Linhas nfce;
    for (const std::string& x : de(l, "C100"))
        if (teste::camposLinha(x)[4] == "65") nfce.push_back(teste::camposLinha(x)[7]);
    EXPECT_EQ(nfce, (Linhas{"102", "101"}));
    ASSERT_EQ(de(l, "C800").size(), 1u);
    EXPECT_EQ(teste::camposLinha(de(l, "C800")[0])[3], "103");
    // branch 2, export file written after it: its coupon held in the XML table is there
    l = arquivo(2);
    ASSERT_EQ(de(l, "C800").size(), 1u);
    EXPECT_EQ(teste::camposLinha(de(l, "C800")[0])[3], "201");
    // branch 3: a coupon and nothing else (no C100 of it)
    l = arquivo(3);
    EXPECT_EQ(de(l, "C001"), Linhas{"|C001|0|"});
    EXPECT_TRUE(de(l, "C100").empty());
    EXPECT_EQ(de(l, "C800").size(), 1u);
    EXPECT_EQ(de(l, "C850").size(), 2u);
}

// A São Paulo month where the SAT-linked and XML writers run: the NFC-e with exempt-and-other value gets
// its C195 993 and C197, so that the observation block 0 declares is used, and the month is published.
TEST_F(NFCeArquivos, SaoPauloMonthWithASatLinkDeclaresTheExemptPairOfItsNFCe)
{
    ExecutaComando("INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_PAIS) VALUES (12, 'SAO PAULO', 'SP', 1058)");
    ExecutaComando("INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES (112, 3550308)");
    ExecutaComando("INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES (12, 112)");
    ExecutaComando("UPDATE PRC_FILIAL SET CD_CID = 12, FLAG_INF_ISENTOS_OUT_ST = 1,"
                   " COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI = 'SP40090207' WHERE CD_FILIAL = 1");
    // sale 101 (000 20,00 and 060 10,00) linked to a SAT sale of the month
    ExecutaComando("INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO, DOC_EXTEMPORANEO)"
                   " VALUES (1, 1, 101, 7, '2024-03-11', 1, 0)");
    ASSERT_TRUE(GeraArquivos(g, o, {1}, tela)) << (ui.erros.empty() ? "" : ui.erros[0].detalhes);
    const Linhas l = arquivo(1);
    const Linhas obs = de(l, "0460");
    EXPECT_EQ(std::count(obs.begin(), obs.end(), "|0460|993|Isentos/Não Tributados,Outros e de ICMS ST|"), 1);
    const auto c100 = std::find_if(l.begin(), l.end(), [](const std::string& x) {
        return x.rfind("|C100|", 0) == 0 && teste::camposLinha(x)[7] == "101";
    });
    ASSERT_NE(c100, l.end());
    EXPECT_EQ(Linhas(c100 + 1, c100 + 5),
              (Linhas{"|C190|000|5102|18|20,00|20,00|3,60|0|0|0|0||", "|C190|060|5405|0|10,00|0,00|0,00|0|0|0|0||",
                      "|C195|993|Isentos/Não Tributados,Outros e de ICMS ST|", "|C197|SP40090207|5405|||||10,00|"}));
}
