// SPED block D (D001, D100/D190, D500/D590) and the electricity and water bills (C500, C510, C590) of
// fixture branch 7 in March 2024, from the staging table the entry-document procedure fills.
#include "taxfiles/sped/blockD/bloco_d.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/referencias_bloco_c.h"
#include "support/tela_gravada.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/sped/blockC/ecf_energia.h"
#include "taxfiles/sped/entradas_c100.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

Linhas de(const Linhas& l, std::initializer_list<const char*> registros)
{
    Linhas r;
    for (const std::string& x : l)
        for (const char* reg : registros)
            if (x.rfind(std::string("|") + reg + "|", 0) == 0) r.push_back(x);
    return r;
}

// Paper freight bill 801 (document 133): CT-e 1001's row without its key, of kind `tipo` (SQL text), model
// `modelo` (SQL text), issued on `emissao` and entered on 09/03/2024.
std::string papel801(const std::string& modelo, const std::string& emissao = "2024-03-08", int sts = 0,
                     const std::string& tipo = "0")
{
    return "INSERT INTO EST_NF_ENT_IT_SPED (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, COD_MOD, TP_SR_NFE, SERIE,"
           " CHAVE_NFE, DT_EMI_NF, DT_ENT_SAI, STS_NF, TP_MOV, TP_FRETE, TIPO_PART, COD_PART, CD_ORIG,"
           " VLR_NF, VLR_DESC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, VLR_BASE_ICMS_SUBS_CAB,"
           " VLR_ICMS_SUBS_CAB, NUM_ITEM, COD_ITEM, QT_IT, VLR_IT, VLR_ITEM, VLR_DESC_IT, CST_ICMS, CFOP,"
           " VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT, VLR_PIS, VLR_COFINS, COD_IBGE,"
           " COD_IBGE_MUNICIPIO_DESTINATARIO) VALUES (1, 7, 133, 801, " +
           modelo + ", " + tipo + ", '1', NULL, '" + emissao + "', '2024-03-09', " + std::to_string(sts) +
           ", 29, 1, 'FOR', 900, 900, 150, 0, 0, 150, 18, 0, 0, 1, 1, 1, 150, 150, 0, '090', '1353', 150,"
           " 12, 18,"
           " 0, 0, '5300108', '5300108')";
}

class BlocoD : public ::testing::Test {
  protected:
    BlocoD() : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("bloco_d.sql"))
    {
        gCodEmpresa = 1;
        g.mCodVersao = "018";
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
        teste::TelaGravada tela;
        CriaTabela_Entradas_C100(g, o, "7", tela);
    }

    Linhas gera(const std::function<void()>& escreve)
    {
        auto destino = pasta.caminho() / "SPED.txt";
        ArquivoFiscal arquivo(destino);
        g.mNumArquivo = &arquivo;
        escreve();
        arquivo.conclui();
        g.mNumArquivo = nullptr;
        Linhas linhas = teste::leLinhasFiscais(destino);
        EXPECT_EQ(teste::LayoutEfd::carrega()->confere(linhas, g.mCodVersao), Linhas{}) << g.mCodVersao;
        return linhas;
    }

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(BlocoD, FreightAndCommunicationDocumentsEachWrittenOnce)
{
    EXPECT_EQ(
        gera([&] { GeraReg_Sped_Bloco_D(g, o, "7"); }),
        (Linhas{
            "|D001|0|",
            // issued in January, entered in March: extemporaneous
            "|D100|0|1|FOR-900|57|01|001||1005|53240133444555000181570010000010051000010055|31012024|"
            "01032024|"
            "0||50,00|0,00|0|50,00|50,00|6,00||||5300108|5300108|",
            "|D190|090|1353|12,00|50,00|50,00|6,00|0||",
            // TP_FRETE 1
            "|D100|0|1|FOR-900|57|00|001||1001|53240333444555000181570010000010011000010010|01032024|"
            "02032024|"
            "0||150,00|0,00|0|150,00|150,00|18,00||||5300108|5300108|",
            "|D190|090|1353|12,00|150,00|150,00|18,00|0||",
            // cancelled: the short form (series, number and key) without analytic lines
            "|D100|0|1||57|02|002||1002|53240333444555000181570020000010021000010022||||||||||||||||",
            // without key: model 57, series "000"; TP_FRETE 2
            "|D100|0|1|FOR-900|57|00|000||1003||04032024|05032024|0||60,00|0,00|1|60,00|0,00|0,00||||5300108|"
            "5300108|",
            "|D190|040|1353|0,00|60,00|0,00|0,00|0||",
            // two items, one document; TP_FRETE 5
            "|D100|0|1|FOR-900|57|00|001||1004|53240333444555000181570010000010041000010047|06032024|"
            "07032024|"
            "0||100,00|0,00|9|100,00|100,00|12,00||||5300108|5300108|",
            "|D190|090|1353|12,00|100,00|100,00|12,00|0||",
            // three items, one bill: PIS and COFINS summed, VL_OPR the items' sum; nine digits whole
            "|D500|0|1|FOR-900|22|00|||234567890|10032024|11032024|89,90|0,00|0|0|0|0,00|0,00|0,00||0,59|2,"
            "70||1|",
            "|D590|090|1303|25,00|89,90|0,00|0,00|0|0|0||",
            "|D500|0|1|FOR-900|21|00|||2020|12032024|12032024|40,00|1,00|0|0|0|2,00|5,00|1,00||0,26|1,20||1|",
            "|D590|090|1303|25,00|40,00|5,00|1,00|0|0|0||",
            // cancelled: the short form (series as any bill's, number and date) without analytic lines
            "|D500|0|1||22|02|||2030|13032024|||||||||||||||",
            // two groups, each line its items' value: the untaxed group (CST 41) takes none of the
            // bill's ICMS-ST, the one taxed group all of it, so the lines add up to the D500
            "|D500|0|1|FOR-900|22|00|||2040|14032024|14032024|70,00|0,00|0|0|0|0,00|35,00|7,01||0,00|0,00||1|",
            "|D590|041|1303|0,00|20,00|0,00|0,00|0|0|0||",
            "|D590|090|1303|25,00|50,00|35,00|7,01|0|0|0||",
        }));
    EXPECT_EQ(g.qtdLinBloco('D'), 18);

    // version 011: D100 without the municipalities
    g.mCodVersao = "011";
    EXPECT_EQ(
        de(gera([&] { GeraReg_Sped_D100_Conhecimento_Frete(g, o, "7"); }), {"D100"})[1],
        "|D100|0|1|FOR-900|57|00|001||1001|53240333444555000181570010000010011000010010|01032024|02032024|0||"
        "150,00|0,00|0|150,00|150,00|18,00||||");
}

TEST_F(BlocoD, OpenerWithoutFreightOrWithoutDocuments)
{
    ExecutaComando("DELETE FROM #ENTRADAS_C100 WHERE TP_MOV = 29");
    Linhas l = gera([&] { GeraReg_Sped_Bloco_D(g, o, "7"); });
    EXPECT_EQ(l.front(), "|D001|0|");
    EXPECT_TRUE(de(l, {"D100"}).empty());
    EXPECT_EQ(de(l, {"D500"}).size(), 4u);

    ExecutaComando("DELETE FROM #ENTRADAS_C100 WHERE TP_MOV IN (47, 63)");
    g.mQtdLinBloco.clear();
    EXPECT_EQ(gera([&] { GeraReg_Sped_Bloco_D(g, o, "7"); }), Linhas{"|D001|1|"});
    EXPECT_EQ(g.qtdLinBloco('D') + 1, 2); // the closer then counts 2
}

// A paper freight bill (kind 0) of a model D100 takes is written as a CT-e is, with its model and series
// and no key, followed by its D190 (a cancelled one in the short form without a key), and opens block D
// when it is the month's only freight document. A dated model is taken only from a bill issued before
// 2019 (a late entry then, COD_SIT 01).
TEST_F(BlocoD, PaperFreightBillsAreWrittenAsACteIs)
{
    struct Caso {
        std::string modelo, emissao;
        int sts;
        Linhas linhas;
    };
    const std::string d190 = "|D190|090|1353|12,00|150,00|150,00|18,00|0||";
    const std::string valores = "|||150,00|0,00|0|150,00|150,00|18,00||||5300108|5300108|";
    const Caso casos[] = {
        {"'08'", "2024-03-08", 0,
         {"|D100|0|1|FOR-900|08|00|1||801||08032024|09032024" + valores, d190}},
        {"'8B'", "2024-03-08", 0,
         {"|D100|0|1|FOR-900|8B|00|1||801||08032024|09032024" + valores, d190}},
        {"'07'", "2018-12-31", 0,
         {"|D100|0|1|FOR-900|07|01|1||801||31122018|09032024" + valores, d190}},
        {"'08'", "2024-03-08", 1, {"|D100|0|1||08|02|1||801|||||||||||||||||"}},
    };
    ExecutaComando("DELETE FROM EST_NF_ENT_IT_SPED WHERE TP_MOV IN (29, 47, 63)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo + " " + c.emissao + " " + std::to_string(c.sts));
        ExecutaComando("DELETE FROM EST_NF_ENT_IT_SPED WHERE CD_DOC = 133; " +
                       papel801(c.modelo, c.emissao, c.sts));
        teste::TelaGravada tela;
        CriaTabela_Entradas_C100(g, o, "7", tela);
        g.mQtdLinBloco.clear();
        g.mQtdReg.clear();
        Linhas esperado = {"|D001|0|"};
        esperado.insert(esperado.end(), c.linhas.begin(), c.linhas.end());
        EXPECT_EQ(gera([&] { GeraReg_Sped_Bloco_D(g, o, "7"); }), esperado);
        EXPECT_EQ(g.qtdReg("D100"), 1);
        EXPECT_EQ(g.qtdReg("D190"), c.sts == 0 ? 1 : 0);
        EXPECT_EQ(g.qtdLinBloco('D'), static_cast<long>(esperado.size()));
    }
}

// A freight row of kind 0 whose model D100 does not take on paper stops the file naming the document and
// its model, though it is the month's only block D row: an empty model, an electronic one (57, a CT-e
// loaded without its kind, a NULL kind without a key reading 0), a dated model issued from 2019, and a
// model of no transport document.
TEST_F(BlocoD, APaperFreightRowOfAnotherModelStopsNamingIt)
{
    struct Caso {
        std::string modelo, emissao, tipo;
        std::vector<std::string> nomeia;
    };
    const Caso casos[] = {
        {"'57'", "2024-03-08", "0", {"modelo 57 (COD_MOD) de um documento eletrônico"}},
        {"'57'", "2024-03-08", "NULL", {"modelo 57 (COD_MOD) de um documento eletrônico"}},
        {"''", "2024-03-08", "0", {"não tem modelo (COD_MOD vazio)"}},
        {"NULL", "2024-03-08", "0", {"não tem modelo (COD_MOD vazio)"}},
        {"'07'", "2019-01-01", "0", {"modelo 07 (COD_MOD)", "antes de 01/01/2019", "emitido em 01/01/2019"}},
        {"'55'", "2024-03-08", "0", {"modelo \"55\" (COD_MOD), que não é de um documento de transporte"}},
    };
    ExecutaComando("DELETE FROM EST_NF_ENT_IT_SPED WHERE TP_MOV IN (29, 47, 63)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo + " " + c.emissao + " " + c.tipo);
        ExecutaComando("DELETE FROM EST_NF_ENT_IT_SPED WHERE CD_DOC = 133; " +
                       papel801(c.modelo, c.emissao, 0, c.tipo));
        teste::TelaGravada tela;
        CriaTabela_Entradas_C100(g, o, "7", tela);
        try {
            gera([&] { GeraReg_Sped_Bloco_D(g, o, "7"); });
            ADD_FAILURE() << "no stop";
        } catch (const ErroSistema& e) {
            const std::string nome =
                "Bloco D: o conhecimento de transporte 801 série 1 da filial 7, de papel (TP_SR_NFE 0), ";
            EXPECT_NE(e.descricao().find(nome), std::string::npos)
                << e.descricao();
            for (const std::string& n : c.nomeia)
                EXPECT_NE(e.descricao().find(n), std::string::npos) << n << "\n" << e.descricao();
        }
    }
}

TEST(BlocoDLinhas, PaperFreightModels)
{
    struct Caso {
        const char* modelo;
        DataHora emissao;
        std::optional<std::string> escrito;
    } casos[] = {
        {"08", {2024, 3, 8}, "08"},   {"8", {2024, 3, 8}, "08"},  {" 8b ", {2024, 3, 8}, "8B"},
        {"07", {2018, 12, 31}, "07"}, {"27", {2018, 1, 1}, "27"}, {"09", {2019, 1, 1}, std::nullopt},
        {"26", {2025, 3, 3}, std::nullopt}, {"57", {2018, 1, 1}, std::nullopt},
        {"", {2018, 1, 1}, std::nullopt},   {"01", {2024, 3, 8}, std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ModeloFretePapel(c.modelo, c.emissao), c.escrito)
            << "\"" << c.modelo << "\" " << c.emissao.textoBr();
}

TEST(BlocoDLinhas, LateEntry)
{
    struct Caso {
        DataHora emissao, entrada;
        bool extemporanea;
    } casos[] = {
        {{2024, 1, 31}, {2024, 3, 1}, true},  {{2024, 1, 1}, {2024, 2, 28}, false},
        {{2024, 3, 15}, {2024, 5, 2}, true},  {{2023, 12, 31}, {2024, 1, 1}, false},
        {{2023, 11, 30}, {2024, 1, 1}, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EntradaExtemporanea(c.emissao, c.entrada), c.extemporanea) << c.emissao.textoBr();
}

TEST(BlocoDLinhas, ShareByWeightAddsUpToTheTotal)
{
    auto d = [](const char* t) { return *Decimal::deTexto(t); };
    struct Caso {
        const char* total;
        std::vector<const char*> pesos, partes;
    } casos[] = {
        {"7.01", {"20", "50"}, {"2", "5.01"}},
        {"10", {"1", "1", "1"}, {"3.33", "3.33", "3.34"}},
        {"12.5", {"40"}, {"12.5"}},
        {"5", {"0", "0"}, {"0", "5"}},
        {"0", {"30", "20"}, {"0", "0"}},
    };
    for (const Caso& c : casos) {
        std::vector<Decimal> pesos, esperado;
        for (const char* p : c.pesos)
            pesos.push_back(d(p));
        for (const char* p : c.partes)
            esperado.push_back(d(p));
        EXPECT_EQ(RateiaPorPeso(d(c.total), pesos), esperado) << c.total;
    }
}

// A bill of three groups: CST 40 carries no base; the base goes to the two taxed rates by item value
// (40/90 and 50/90 of 80,00), each tax is its base times its rate, and the lines add up to the D500.
TEST_F(BlocoD, CommunicationBillSharesItsTaxOverTheTaxedGroupsOnly)
{
    ExecutaComando("UPDATE EST_NF_ENT_IT_SPED SET VLR_NF = 110, VLR_BASE_ICMS_SUBS_CAB = 80, VLR_ICMS_SUBS_CAB ="
                   " 15.38, CST_ICMS = CASE NUM_ITEM WHEN 2 THEN '040' ELSE CST_ICMS END WHERE CD_DOC = 204");
    ExecutaComando(
        "INSERT INTO EST_NF_ENT_IT_SPED (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, COD_MOD, TP_SR_NFE, SERIE, DT_EMI_NF,"
        " DT_ENT_SAI, STS_NF, TP_MOV, TIPO_PART, COD_PART, CD_ORIG, VLR_NF, VLR_DESC, VLR_OUTRAS_DESP_CAB,"
        " VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, VLR_BASE_ICMS_SUBS_CAB, VLR_ICMS_SUBS_CAB, NUM_ITEM, COD_ITEM, QT_IT,"
        " VLR_IT, VLR_ITEM, VLR_DESC_IT, CST_ICMS, CFOP, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT, VLR_PIS,"
        " VLR_COFINS) VALUES (1, 7, 204, 2040, '22', 0, '', '2024-03-14', '2024-03-14', 0, 47, 'FOR', 900, 900,"
        " 110, 0, 0, 50, 12.5, 80, 15.38, 3, 3, 1, 40, 40, 0, '090', '1303', 40, 12, 4.8, 0, 0)");
    teste::TelaGravada tela;
    CriaTabela_Entradas_C100(g, o, "7", tela);
    const Linhas l = de(gera([&] { GeraReg_Sped_D500_NF_Telecomunicacao(g, o, "7"); }), {"D500", "D590"});
    ASSERT_EQ(l.size(), 9u); // the cancelled bill without its D590
    EXPECT_EQ(l[5], "|D500|0|1|FOR-900|22|00|||2040|14032024|14032024|110,00|0,00|0|0|0|0,00|80,00|15,38||0,00|"
                    "0,00||1|");
    EXPECT_EQ(Linhas(l.begin() + 6, l.end()), (Linhas{"|D590|040|1303|0,00|20,00|0,00|0,00|0|0|0||",
                                                      "|D590|090|1303|12,00|40,00|35,56|4,27|0|0|0||",
                                                      "|D590|090|1303|25,00|50,00|44,44|11,11|0|0|0||"}));
}

TEST(BlocoDLinhas, D590SharesFollowTheTax)
{
    auto d = [](const char* t) { return *Decimal::deTexto(t); };
    struct Caso {
        const char* nome;
        const char *base, *icms;
        std::vector<GrupoRateioD590> grupos;
        std::vector<const char*> partes; // "base icms" per group
    } casos[] = {
        // x41, x60 and a rate of 0 take nothing; the tax goes by base times rate (9 and 12,5 of 21,5)
        {"untaxed groups",
         "100",
         "20.01",
         {{"041", d("0"), d("10")}, {"060", d("18"), d("10")}, {"090", d("0"), d("10")}, {"000", d("18"),
                                                                                           d("30")},
          {"020", d("25"), d("30")}},
         {"0 0", "0 0", "0 0", "50 8.38", "50 11.63"}},
        // a bill whose tax is less than its groups' base times rate: shares, never a negative rest
        // (12,50 and -7,50 once)
        {"tax below base times rate", "100", "5", {{"090", d("25"), d("50")}, {"090", d("12"), d("50")}},
         {"50 3.38", "50 1.62"}},
        // a bill whose tax is its groups' base times rate: each group its own
        {"tax as its groups'", "80", "15.38", {{"090", d("12"), d("40")}, {"090", d("25"), d("50")}},
         {"35.56 4.27", "44.44 11.11"}},
        // a single taxed group takes the whole bill
        {"one taxed group", "35", "7.01", {{"041", d("0"), d("20")}, {"090", d("25"), d("50")}}, {"0 0", "35 7.01"}},
        // no group carries a base: shared by item value, as the bill's values must go somewhere
        {"no taxed group", "10", "1", {{"040", d("0"), d("30")}, {"041", d("0"), d("10")}}, {"7.5 0.75", "2.5 0.25"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::optional<std::vector<ParteRateioD590>> rateio = RateiaIcmsD590(d(c.base), d(c.icms), c.grupos);
        ASSERT_TRUE(rateio.has_value());
        const std::vector<ParteRateioD590>& partes = *rateio;
        ASSERT_EQ(partes.size(), c.partes.size());
        Decimal base, icms;
        for (std::size_t i = 0; i < partes.size(); ++i) {
            const std::string esperado = c.partes[i];
            const std::size_t sp = esperado.find(' ');
            EXPECT_EQ(partes[i].base, d(esperado.substr(0, sp).c_str())) << i;
            EXPECT_EQ(partes[i].icms, d(esperado.substr(sp + 1).c_str())) << i;
            base += partes[i].base;
            icms += partes[i].icms;
        }
        EXPECT_EQ(base, d(c.base));
        EXPECT_EQ(icms, d(c.icms));
    }
}

// Where no share can be made without a part below zero, there is none: the writer stops naming the bill.
TEST(BlocoDLinhas, D590SharesThatCannotBeMadeAreNone)
{
    auto d = [](const char* t) { return *Decimal::deTexto(t); };
    const std::vector<GrupoRateioD590> dois = {{"090", d("25"), d("50")}, {"090", d("12"), d("50")}};
    struct Caso {
        const char* nome;
        const char *base, *icms;
        std::vector<GrupoRateioD590> grupos;
    } casos[] = {
        {"negative tax", "100", "-5", dois},
        {"negative base", "-100", "5", dois},
        {"tax without a base", "0", "5", dois},
        {"negative item value", "100", "5", {{"090", d("25"), d("150")}, {"090", d("12"), d("-50")}}},
        {"base without item values", "100", "5", {{"090", d("25"), d("0")}, {"090", d("12"), d("0")}}},
    };
    for (const Caso& c : casos)
        EXPECT_FALSE(RateiaIcmsD590(d(c.base), d(c.icms), c.grupos).has_value()) << c.nome;
}

TEST_F(BlocoD, BillsWithTheirAnalyticLines)
{
    g.mCodVersao = "016";
    Linhas l = gera([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 1); });
    EXPECT_EQ(
        l,
        (Linhas{
            // series "A-1234" -> 1234 (C500's field takes four); VL_BC_ICMS, PIS and COFINS summed over
            // the items; VL_FORN the bill less its untaxed services, so that VL_DOC is VL_FORN + VL_SERV_NT
            "|C500|0|1|FOR-900|06|00|1234||01|3001|15032024|16032024|200,00|0,00|197,00|3,00|0,00|0,00|"
            "150,00|24,00|0,00|0,00||1,30|6,00||||||||||||||||",
            // each C510 with its item's own ICMS, which its C590 sums
            "|C510|1|1||1|01|100,00|0,00|000|1253|100,00|18,00|18,00|0,00||0,00||FOR-900|0,65|3,00||",
            "|C510|2|2||1|01|100,00|0,00|000|1253|50,00|12,00|6,00|0,00||0,00||FOR-900|0,65|3,00||",
            "|C590|000|1253|12|100,00|50,00|6,00|0,00|0,00|||",
            "|C590|000|1253|18|100,00|100,00|18,00|0,00|0,00|||",
            // model 66: no COD_CONS, its key and FIN_DOCe 1
            "|C500|0|1|FOR-900|66|00|1|||3002|17032024|18032024|120,00|0,00|120,00|0,00|0,00|0,00|120,00|"
            "21,60|0,00|0,00||0,78|3,60|||53240300394460005887660010000030021000030021|1||||||||||||",
            "|C510|1|1||1|01|120,00|0,00|000|1253|120,00|18,00|21,60|0,00||0,00||FOR-900|0,78|3,60||",
            "|C590|000|1253|18|120,00|120,00|21,60|0,00|0,00|||",
            // water: model 29
            "|C500|0|1|FOR-900|29|00|||01|3003|19032024|20032024|45,00|0,00|45,00|0,00|0,00|0,00|0,00|0,00|"
            "0,00|0,00||0,00|0,00||||||||||||||||",
            "|C510|1|1||1|01|45,00|0,00|040|1253|0,00|0,00|0,00|0,00||0,00||FOR-900|0,00|0,00||",
            "|C590|040|1253|0|45,00|0,00|0,00|0,00|0,00|||",
            // cancelled: no participant on C500 and C510
            "|C500|0|1||06|02|1||01|3004|21032024|22032024|10,00|0,00|10,00|0,00|0,00|0,00|10,00|1,80|0,00|"
            "0,00||0,00|0,00||||||||||||||||",
            "|C510|1|1||1|01|10,00|0,00|000|1253|10,00|18,00|1,80|0,00||0,00|||0,00|0,00||",
            "|C590|000|1253|18|10,00|10,00|1,80|0,00|0,00|||",
        }));
    // without the export layout the same lines less C510, the cancelled bill in its short form
    // (identification and date) without its C590
    Linhas sem = gera([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0); });
    Linhas esperado = de(l, {"C500", "C590"});
    esperado.pop_back();
    esperado.back() = "|C500|0|1||06|02|1|||3004|21032024" + std::string(30, '|');
    EXPECT_EQ(sem, esperado);

    g.mCodVersao = "014";
    EXPECT_EQ(
        de(gera([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0); }), {"C500"})[1],
        "|C500|0|1|FOR-900|66|00|1|||3002|17032024|18032024|120,00|0,00|120,00|0,00|0,00|0,00|120,00|21,60|"
        "0,00|0,00||0,78|3,60|||53240300394460005887660010000030021000030021|1||1|5300108||");
    // version 013, before the NF3e: the 27 fields (the NF3e itself stops, see below)
    g.mCodVersao = "013";
    ExecutaComando("DELETE FROM #ENTRADAS_C100 WHERE CD_DOC = 302");
    EXPECT_EQ(de(gera([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0); }), {"C500"})[0],
              "|C500|0|1|FOR-900|06|00|1234||01|3001|15032024|16032024|200,00|0,00|197,00|3,00|0,00|0,00|"
              "150,00|24,00|0,00|0,00||1,30|6,00|||");
}

namespace {

// Field `n` of a line ("|C500|0|..." has REG as field 1).
std::string campo(const std::string& linha, std::size_t n)
{
    std::vector<std::string> campos;
    std::stringstream ss(linha);
    for (std::string c; std::getline(ss, c, '|');)
        campos.push_back(c);
    return n < campos.size() ? campos[n] : std::string();
}

} // namespace

// A bill is declared under the model its row holds where its register takes it: a gas bill 28 and an
// NF3e 66 in C500, a model 21 bill under movement 47 in D500; without a model, under its movement's
// (45: 06; 47: 22, 63: 21); a water bill stays 29. A cancelled NF3e keeps its key in the short form; a
// cancelled CT-e, or one of a layout before COD_MUN_DEST, needs no municipality.
TEST_F(BlocoD, BillsAreDeclaredUnderTheModelTheirRowHolds)
{
    ExecutaComando("UPDATE #ENTRADAS_C100 SET COD_MOD = '28' WHERE CD_DOC = 301;"
                   " UPDATE #ENTRADAS_C100 SET COD_MOD = NULL WHERE CD_DOC IN (304, 202, 204);"
                   " UPDATE #ENTRADAS_C100 SET COD_MOD = ' 21 ' WHERE CD_DOC = 201;"
                   " UPDATE #ENTRADAS_C100 SET STS_NF = 1 WHERE CD_DOC = 302;"
                   " UPDATE #ENTRADAS_C100 SET COD_IBGE = NULL, COD_IBGE_MUNICIPIO_DESTINATARIO = NULL"
                   " WHERE CD_DOC = 102");
    // each line's NUM_DOC (C500 field 10, D500 field 9) and COD_MOD
    auto modelos = [](const Linhas& l) {
        Linhas m;
        for (const std::string& x : l)
            m.push_back(campo(x, 1) + " " + campo(x, campo(x, 1) == "C500" ? 10 : 9) + " " + campo(x, 5));
        return m;
    };
    const Linhas c500 = de(gera([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0); }), {"C500"});
    EXPECT_EQ(modelos(c500), (Linhas{"C500 3001 28", "C500 3002 66", "C500 3003 29", "C500 3004 06"}));
    EXPECT_EQ(c500[1], "|C500|0|1||66|02|1|||3002|17032024|||||||||||||||||"
                       "53240300394460005887660010000030021000030021|||||||||||||");
    EXPECT_EQ(modelos(de(gera([&] { GeraReg_Sped_D500_NF_Telecomunicacao(g, o, "7"); }), {"D500"})),
              (Linhas{"D500 234567890 21", "D500 2020 21", "D500 2030 22", "D500 2040 22"}));
    EXPECT_EQ(de(gera([&] { GeraReg_Sped_D100_Conhecimento_Frete(g, o, "7"); }), {"D100"}).size(), 5u);

    g.mCodVersao = "011";
    ExecutaComando("UPDATE #ENTRADAS_C100 SET COD_IBGE_MUNICIPIO_DESTINATARIO = NULL WHERE CD_DOC = 101");
    EXPECT_EQ(de(gera([&] { GeraReg_Sped_D100_Conhecimento_Frete(g, o, "7"); }), {"D100"}).size(), 5u);
}

// A bill of a model its register does not take (an NF-e under the electricity movement, an NFCom under
// the communication one, an NF3e before its layout), an NF3e without its key, cancelled or not, and an
// entry CT-e without the municipality the guide requires stop the file naming the document, its branch
// and what is wrong.
TEST_F(BlocoD, DocumentsTheirRegisterCannotDeclareStopNamingThem)
{
    struct Caso {
        const char* versao;
        const char* sql; // on the staged rows
        bool contas;     // the C500 writer, else block D
        std::vector<std::string> nomeia;
    };
    const std::string conta3002 =
        "Bloco C: a conta 3002 série 1 da filial 7 (movimento 45, modelo \"66\" na coluna COD_MOD) ";
    const Caso casos[] = {
        {"018",
         "UPDATE #ENTRADAS_C100 SET COD_MOD = '55' WHERE CD_DOC = 301",
         true,
         {"Bloco C: a conta 3001 série A-1234 da filial 7 (movimento 45, modelo \"55\" na coluna COD_MOD) "
          "não é de uma conta que o registro C500 aceite (06, 28 ou 66): o arquivo não pode ser gerado."}},
        {"013",
         "",
         true,
         {conta3002 + "é uma NF3e, que o registro C500 só aceita a partir do leiaute 014, e o "
                      "arquivo é do leiaute 013"}},
        {"018",
         "UPDATE #ENTRADAS_C100 SET CHAVE_NFE = NULL WHERE CD_DOC = 302",
         true,
         {conta3002 + "não tem a chave de acesso (coluna CHAVE_NFE)"}},
        {"018",
         "UPDATE #ENTRADAS_C100 SET CHAVE_NFE = ' ', STS_NF = 1 WHERE CD_DOC = 302",
         true,
         {conta3002 + "não tem a chave de acesso (coluna CHAVE_NFE)"}},
        {"018",
         "UPDATE #ENTRADAS_C100 SET COD_MOD = '62' WHERE CD_DOC = 201",
         false,
         {"Bloco D: a NF de serviço de comunicação 234567890 da filial 7 (movimento 47) tem o modelo \"62\" "
          "(COD_MOD), que não é de uma nota de serviço de comunicação do registro D500 (21 ou 22)"}},
        {"018",
         "UPDATE #ENTRADAS_C100 SET COD_IBGE_MUNICIPIO_DESTINATARIO = '0' WHERE CD_DOC = 101",
         false,
         {"Bloco D: o conhecimento de transporte 1001 série 1 da filial 7 (modelo 57) não tem o código do "
          "município de destino (coluna COD_IBGE_MUNICIPIO_DESTINATARIO), que o registro D100 exige (campo "
          "COD_MUN_DEST) numa entrada dos modelos 57, 63 e 67"}},
        {"012",
         "UPDATE #ENTRADAS_C100 SET COD_IBGE_MUNICIPIO_DESTINATARIO = NULL WHERE CD_DOC = 103",
         false,
         {"conhecimento de transporte 1003 série 1 da filial 7 (modelo 57)",
          "COD_IBGE_MUNICIPIO_DESTINATARIO"}},
        {"018",
         "UPDATE #ENTRADAS_C100 SET COD_IBGE = '' WHERE CD_DOC = 104",
         false,
         {"conhecimento de transporte 1004 série 1 da filial 7 (modelo 57)",
          "município de origem (coluna COD_IBGE)", "COD_MUN_ORIG"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.versao) + " " + c.sql);
        teste::TelaGravada tela;
        CriaTabela_Entradas_C100(g, o, "7", tela);
        if (*c.sql) ExecutaComando(c.sql);
        g.mCodVersao = c.versao;
        try {
            gera([&] {
                if (c.contas)
                    GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0);
                else
                    GeraReg_Sped_Bloco_D(g, o, "7");
            });
            ADD_FAILURE() << "no stop";
        } catch (const ErroSistema& e) {
            for (const std::string& n : c.nomeia)
                EXPECT_NE(e.descricao().find(n), std::string::npos) << n << "\n" << e.descricao();
        }
    }
}

// A water movement's row (46) is a water bill of model 29 when its row holds 29 or no model; any other
// model (an NF3e's 66 with its key, an NF-e's 55 with its key, an electricity bill's 06) stops the file
// naming the bill, the movement and the model, as an electricity movement's water bill (45 with 29) does:
// the movement and the model disagree.
TEST_F(BlocoD, AWaterMovementsRowOfAnotherModelStops)
{
    const std::string agua = "Bloco C: a conta 3003 da filial 7 (movimento 46, modelo ";
    const std::string discorda =
        " na coluna COD_MOD) tem movimento e modelo que não concordam (o movimento 46 é o "
        "das contas de água canalizada, que o registro C500 declara no modelo 29): o "
        "arquivo não pode ser gerado.";
    struct Caso {
        const char* sql;    // on the staged rows
        const char* modelo; // the model C500 declares bill 3003 under, or none when it stops
        std::string mensagem;
    };
    const Caso casos[] = {
        {"UPDATE #ENTRADAS_C100 SET COD_MOD = '29' WHERE CD_DOC = 303", "29", ""},
        {"UPDATE #ENTRADAS_C100 SET COD_MOD = NULL WHERE CD_DOC = 303", "29", ""},
        {"UPDATE #ENTRADAS_C100 SET COD_MOD = ' ' WHERE CD_DOC = 303", "29", ""},
        {"UPDATE #ENTRADAS_C100 SET COD_MOD = '66', CHAVE_NFE = "
         "'53240300394460005887660010000030031000030036'"
         " WHERE CD_DOC = 303",
         nullptr, agua + "\"66\"" + discorda},
        {"UPDATE #ENTRADAS_C100 SET COD_MOD = '55', CHAVE_NFE = "
         "'53240300394460005887550010000030031000030034'"
         " WHERE CD_DOC = 303",
         nullptr, agua + "\"55\"" + discorda},
        {"UPDATE #ENTRADAS_C100 SET COD_MOD = '06' WHERE CD_DOC = 303", nullptr, agua + "\"06\"" + discorda},
        {"UPDATE #ENTRADAS_C100 SET COD_MOD = '29' WHERE CD_DOC = 301", nullptr,
         "Bloco C: a conta 3001 série A-1234 da filial 7 (movimento 45, modelo \"29\" na coluna COD_MOD) tem "
         "movimento e modelo que não concordam (o modelo 29 é o das contas de água canalizada, do movimento "
         "46, e o "
         "movimento 45 o das contas de energia elétrica e gás, dos modelos 06, 28 e 66): o arquivo não pode "
         "ser "
         "gerado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        teste::TelaGravada tela;
        CriaTabela_Entradas_C100(g, o, "7", tela);
        ExecutaComando(c.sql);
        try {
            const Linhas c500 = de(gera([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0); }), {"C500"});
            ASSERT_TRUE(c.modelo) << "no stop";
            ASSERT_EQ(c500.size(), 4u);
            EXPECT_EQ(campo(c500[2], 10), "3003");
            EXPECT_EQ(campo(c500[2], 5), c.modelo);
            EXPECT_EQ(campo(c500[2], 28), ""); // CHV_DOCe
        } catch (const ErroSistema& e) {
            EXPECT_FALSE(c.modelo) << e.descricao();
            EXPECT_EQ(e.descricao(), c.mensagem);
        }
    }
}

TEST_F(BlocoD, NullDatesStopNamingTheDocumentNullableAmountsReadZero)
{
    ExecutaComando("UPDATE #ENTRADAS_C100 SET DT_EMI_NF = NULL WHERE CD_DOC = 202");
    ExecutaComando("UPDATE #ENTRADAS_C100 SET VLR_ICMS_CAB = NULL WHERE CD_DOC = 302");
    auto mensagem = [&](const std::function<void()>& f) {
        try {
            gera(f);
        } catch (const ErroSistema& e) {
            return e.descricao();
        }
        return std::string();
    };
    EXPECT_NE(mensagem([&] {
                  GeraReg_Sped_Bloco_D(g, o, "7");
              }).find("DT_EMI_NF do documento NF de serviço de comunicação 2020 da filial 7"),
              std::string::npos);
    // an amount the staging table declares NULL is set to 0 after the fill and reads 0; one it declares
    // without NULL stops
    ExecutaComando(SqlZeraMontantesNulosEntradasC100());
    EXPECT_EQ(mensagem([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0); }), "");
    ExecutaComando("UPDATE #ENTRADAS_C100 SET VLR_NF = NULL WHERE CD_DOC = 302");
    EXPECT_NE(mensagem([&] { GeraReg_Sped_C500_NF_Energia_Agua(g, o, "7", 0); })
                  .find("VLR_NF do documento conta 3002 série 1 da filial 7"),
              std::string::npos);
}

TEST_F(BlocoD, WholeFilesPassTheStructuralAndBlockCChecks)
{
    // the export layout, so that C510 is written too
    ExecutaComando("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 7, "
                   "'GERAR_SPED_FISCAL_EXPORTACAO', '1')");
    ExecutaComando("UPDATE EST_NF_ENT_IT_SPED SET NOME_PART = 'TRANSPORTES E SERVICOS LTDA', "
                   "CGC_CPF = '33.444.555/0001-81', UF = 'DF', CD_PAIS = 1058");
    ExecutaComando("INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, DT_EMI_NF, DT_ENT, STS_NF) SELECT "
                   "DISTINCT CD_EMP, "
                   "CD_FILIAL, CD_DOC, DT_EMI_NF, DT_ENT_SAI, STS_NF FROM EST_NF_ENT_IT_SPED");
    {
        teste::UIRoteirizada ui;
        teste::TelaGravada tela;
        g.mNomeGrupoEconomico = "GRUPO";
        ASSERT_TRUE(GeraArquivos(g, o, {7}, tela)) << (tela.status.empty() ? "" : tela.status.back());
        for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL"))) {
            Linhas linhas = teste::leLinhasFiscais(e.path());
            EXPECT_EQ(de(linhas, {"D100"}).size(), 5u);
            EXPECT_EQ(de(linhas, {"C510"}).size(), 5u);
            for (const std::string& p : teste::confereArquivoSped(e.path())) {
                bool pendente = false; // lines of blocks still written by stand-ins
                for (const char* r : {"E001", "E100", "1001", "1010"})
                    pendente = pendente || p.find(r) != std::string::npos;
                EXPECT_TRUE(pendente) << e.path() << ": " << p;
            }
            for (const std::string& p : teste::confereReferenciasBlocoC(linhas))
                ADD_FAILURE() << e.path() << ": " << p;
        }
    }
}
