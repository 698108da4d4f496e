// SPED block C fiscal printers (C400 to C490) and the map preparation, on the fixture month of March
// 2024 (ecf.sql over the generation fixture) and the embedded engine.
#include "taxfiles/sped/blockC/ecf.h"
#include "taxfiles/sped/blockC/ecf_energia.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/conferencia_teste.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/referencias_bloco_c.h"
#include "support/referencias_sped.h"
#include "support/tela_gravada.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"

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

class Ecf : public ::testing::Test {
  protected:
    Ecf()
        : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                teste::fixtureSped("ecf.sql"))
    {
        gCodEmpresa = 1;
        g.mCodVersao = "018";
        g.mPerfilSped = "A";
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
    }

    // The lines of the group for `filiais`, each checked against the layout.
    Linhas c400(const std::string& filiais, int16_t servico = 0)
    {
        auto destino = pasta.caminho() / "SPED.txt";
        ArquivoFiscal arquivo(destino);
        g.mNumArquivo = &arquivo;
        GeraReg_Sped_C400_EquipamentoECF(g, o, filiais, servico);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
        Linhas linhas = teste::leLinhasFiscais(destino);
        EXPECT_EQ(teste::LayoutEfd::carrega()->confere(linhas), Linhas{});
        return linhas;
    }

    // A generation of branch 2's file that the check before publishing refuses: the list of problems
    // written beside it.
    std::string recusaDaFilial2()
    {
        teste::ConferenciaLigada conferencia;
        teste::UIRoteirizada ui;
        ui.respostasErro = {kRespostaCancelar};
        teste::TelaGravada tela;
        g.mNomeGrupoEconomico = "GRUPO";
        EXPECT_FALSE(GeraArquivos(g, o, {2}, tela));
        EXPECT_EQ(ui.erros.size(), 1u);
        if (!ui.erros.empty()) {
            EXPECT_NE(ui.erros[0].detalhes.find("não foi gerado"), std::string::npos) << ui.erros[0].detalhes;
        }
        return teste::leBytes(MapeiaCaminhoWindows("C:\\SPED_FISCAL") /
                              "GRUPO_Filial_002_01-03-2024_a_31-03-2024.txt.inconsistencias.txt");
    }

    // FLAG_NFCE of a map, "x" when it is gone, "-" for NULL.
    std::string mapa(int emp, int filial, int cx, const char* dia)
    {
        db::Recordset rs =
            AbreConsulta("SELECT FLAG_NFCE FROM PDV_MAPA_RESUMO WHERE CD_EMP = " + std::to_string(emp) +
                         " AND CD_FILIAL = " + std::to_string(filial) + " AND CD_CX = " + std::to_string(cx) +
                         " AND DT_ECF = '" + dia + "'");
        if (rs.eof()) return "x";
        return rs["FLAG_NFCE"].nulo() ? "-" : rs["FLAG_NFCE"].texto();
    }

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(Ecf, ProfileAWritesEachPrinterWithItsReductionsCouponsAndTotals)
{
    o.CHK_PIS_COFINS = true;
    g.mCpfCupom = 1;
    EXPECT_EQ(c400("1,3"),
              (Linhas{
                  "|C400|2D|0|BE000000001|1|",
                  "|C405|05032024|1|1|1|0,00|0,00|",
                  "|C410|0|0|",
                  // model and trimmed serial; VL_BRT 488,50 - (100 + 10 + 5), the sum of its C420; the NULL
                  // ISS amounts count 0
                  "|C400|2D|MP-4000 TH FI|BE0123456789|5|",
                  "|C405|05032024|1|7|1234|50000,00|373,50|",
                  "|C410|1,64|7,50|",
                  // a rate row with a NULL amount gives no line
                  "|C420|T0700|70,00|1||",
                  "|C420|T1200|120,00|1||",
                  "|C420|T1800|180,00|1||",
                  "|C420|DT|3,50|||",
                  // 200 less the 30 of services; PIS and COFINS summed over its C470 lines; eleven zeros
                  "|C460|2D|00|501|05032024|170,00|0,98|4,50|||",
                  "|C470|703|1|0|01|20,00|060|5405|0|0,00|0,00|",
                  "|C470|701|3|1|01|100,00|000|5102|18,00|0,65|3,00|",
                  "|C470|702|1|0|01|50,00|000|5102|11,00|0,33|1,50|",
                  "|C460|2D|02|502|||||||",
                  "|C460|2D|00|503|05032024|10,00|0,07|0,30|12345678909||",
                  "|C470|706|1|0|01|10,00|030|5102|0|0,07|0,30|",
                  "|C490|000|5102|11,00|50,00|50,00|5,50||",
                  "|C490|000|5102|18,00|100,00|100,00|18,00||",
                  "|C490|030|5102|0|10,00|0|0||",
                  "|C490|060|5405|0|20,00|0|0||",
                  // day 7's map was marked NFC-e, but the till printed coupon 504 that day: its reduction
                  // Z is declared
                  "|C405|07032024|1|9|1250|50010,00|10,00|",
                  "|C410|0|0|",
                  "|C420|T1800|10,00|1||",
                  "|C460|2D|00|504|07032024|10,00|0,00|0,00|||",
                  "|C470|701|1|0|01|10,00|000|5102|18,00|0,00|0,00|",
                  "|C490|000|5102|18,00|10,00|10,00|1,80||",
                  // till 6 sold only by NFC-e on days 10 and 12: its days 5 and 8 remain
                  "|C400|2D|0|BE0000000006|6|",
                  "|C405|05032024|1|2|20|20,00|10,00|",
                  "|C410|0|0|",
                  "|C420|T1800|10,00|1||",
                  "|C460|2D|00|510|05032024|10,00|0,00|0,00|||",
                  "|C470|701|1|0|01|10,00|000|5102|18,00|0,00|0,00|",
                  "|C490|000|5102|18,00|10,00|10,00|1,80||",
                  "|C405|08032024|1|3|30|30,00|10,00|",
                  "|C410|0|0|",
                  "|C420|T1800|10,00|1||",
                  "|C460|2D|00|511|08032024|10,00|0,00|0,00|||",
                  "|C470|701|1|0|01|10,00|000|5102|18,00|0,00|0,00|",
                  "|C490|000|5102|18,00|10,00|10,00|1,80||",
                  // branch 3 of the same CNPJ file, same till code
                  "|C400|2D|MP-4000 TH FI|BE0000000035|5|",
                  "|C405|05032024|2|3|77|900,00|5,00|",
                  "|C410|0|0|",
                  "|C420|F1|5,00|||",
                  "|C460|2D|00|701|05032024|5,00|0,00|0,00|||",
                  "|C470|703|1|0|01|5,00|060|5405|0|0,00|0,00|",
                  "|C490|060|5405|0|5,00|0|0||",
              }));
    EXPECT_EQ(g.qtdReg("C400"), 4);
    EXPECT_EQ(g.qtdReg("C470"), 8);
    EXPECT_EQ(g.qtdLinBloco('C'), 47);
}

TEST_F(Ecf, ProfileBWritesTheItemsUnderEachTotalizer)
{
    g.mPerfilSped = "B";
    EXPECT_EQ(c400("2"), (Linhas{
                             "|C400|2D|0|BE000000003|3|",
                             "|C405|06032024|1|1|1|0,00|0,00|",
                             "|C400|2D|ECF-IF|BE0000000025|5|",
                             "|C405|05032024|1|12|4321|8000,00|197,55|",
                             "|C420|T1250|8,00|1||",
                             "|C425|708|1|01|8,00|0,00|0,00|",
                             "|C420|T1800|125,55|1||",
                             // the cancelled item and the cancelled coupon are left out
                             "|C425|701|3|01|5,55|0,00|0,00|",
                             "|C425|702|1|01|100,00|0,00|0,00|",
                             "|C425|703|2|01|20,00|0,00|0,00|",
                             "|C420|F1|7,00|||",
                             "|C425|704|2|01|7,00|0,00|0,00|",
                             "|C420|I1|4,00|||",
                             "|C425|705|1|01|4,00|0,00|0,00|",
                             "|C420|N1|3,00|||",
                             "|C425|706|1|01|3,00|0,00|0,00|",
                             // code 30 goes under no totalizer
                             "|C420|CAN-T|50,00|||",
                             "|C490|000|5102|9,00|100,00|100,00|9,00||",
                             // effective rates 10,9998 and 10,99998 are one written rate
                             "|C490|000|5102|11,00|20,00|20,00|2,20||",
                             "|C490|000|5102|12,50|8,00|8,00|1,00||",
                             // three items of 0,333 ICMS
                             "|C490|000|5102|18,00|5,55|5,55|1,00||",
                             "|C490|030|5102|0|2,00|0|0||",
                             "|C490|040|5102|0|4,00|0|0||",
                             "|C490|041|5102|0|3,00|0|0||",
                             "|C490|060|5405|0|7,00|0|0||",
                         }));
}

// Profile B: the reduced items 703 (18 % on 61,11 % of the base, effective 11 %) go under the day's
// T1100 when the map has one, and then not under T1800; without it (no 11 % row, or one that sums
// nothing and writes no C420) under their nominal T1800. Item 702 (effective 9 %, no 9 % row) stays
// under T1800 throughout.
TEST_F(Ecf, ProfileBPutsAReducedItemUnderItsEffectiveRatesTotalizer)
{
    g.mPerfilSped = "B";
    const Linhas t1250 = {"|C420|T1250|8,00|1||", "|C425|708|1|01|8,00|0,00|0,00|"};
    struct Caso {
        const char* nome;
        const char* sql;
        Linhas taxados; // the T totalizers and their items
    };
    const Caso casos[] = {
        {"sem linha de 11 %", "",
         {t1250[0], t1250[1], "|C420|T1800|125,55|1||", "|C425|701|3|01|5,55|0,00|0,00|",
          "|C425|702|1|01|100,00|0,00|0,00|", "|C425|703|2|01|20,00|0,00|0,00|"}},
        {"linha de 11 %",
         "INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) VALUES "
         "(1, 2, 200, 0, 11, 20)",
         {"|C420|T1100|20,00|1||", "|C425|703|2|01|20,00|0,00|0,00|", t1250[0], t1250[1],
          "|C420|T1800|125,55|1||", "|C425|701|3|01|5,55|0,00|0,00|", "|C425|702|1|01|100,00|0,00|0,00|"}},
        {"linha de 11 % sem valor",
         "INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) VALUES "
         "(1, 2, 200, 0, 11, 0)",
         {t1250[0], t1250[1], "|C420|T1800|125,55|1||", "|C425|701|3|01|5,55|0,00|0,00|",
          "|C425|702|1|01|100,00|0,00|0,00|", "|C425|703|2|01|20,00|0,00|0,00|"}},
        // an 11 % row of another day's map, or of ISS, is not the day's ICMS totalizer
        {"linha de 11 % de outro mapa",
         "INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) VALUES "
         "(1, 2, 100, 0, 11, 20), (1, 2, 200, 1, 11, 20)",
         {t1250[0], t1250[1], "|C420|T1800|125,55|1||", "|C425|701|3|01|5,55|0,00|0,00|",
          "|C425|702|1|01|100,00|0,00|0,00|", "|C425|703|2|01|20,00|0,00|0,00|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::BancoTeste b(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                            teste::fixtureSped("ecf.sql") + c.sql + ";");
        Linhas taxados;
        bool sob = false; // under a T totalizer
        for (const std::string& l : de(c400("2"), {"C420", "C425"})) {
            if (l.rfind("|C420|", 0) == 0) sob = l.rfind("|C420|T", 0) == 0;
            if (sob) taxados.push_back(l);
        }
        EXPECT_EQ(taxados, c.taxados);
    }
}

// Profile B: a reduction Z whose map has a taxed total without items of its rate (T0700) writes a C420
// without C425; the check before publishing stops the file naming the branch, the till and the day.
TEST_F(Ecf, AProfileBTotalizerWithoutItemsStopsTheFile)
{
    ExecutaComando("INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) "
                   "VALUES (1, 2, 200, 0, 7, 5)");
    ExecutaComando("UPDATE PDV_MAPA_RESUMO SET VLR_VEND_BRUTA = 202.55 WHERE CD_EMP = 1 AND CD_CTR = 200");
    // the fixture's file has faults of its own elsewhere: the list beside the file names them all
    const std::string texto = recusaDaFilial2();
    EXPECT_NE(texto.find("registro C420, campo COD_TOT_PAR: o totalizador \"T0700\" não tem o registro C425 dos seus "
                         "itens, obrigatório no perfil B (filial 2, ECF do caixa 5, redução Z do dia 05/03/2024)"),
              std::string::npos)
        << texto;
    EXPECT_EQ(texto.find("C425 dos seus itens", texto.find("C425 dos seus itens") + 1), std::string::npos) << texto;
    EXPECT_EQ(texto.find("VL_BRT"), std::string::npos) << texto;
}

// A reduction Z whose map has gross sales but no totalizer row (its rate rows gone, nothing cancelled,
// discounted or outside ICMS) writes a C405 without C420, which the guide refuses twice: the check before
// publishing stops the file naming the branch, the till and the day.
TEST_F(Ecf, AReductionZWithoutTotalizersStopsTheFile)
{
    ExecutaComando("DELETE FROM PDV_MAPA_RESUMO_CPL WHERE CD_EMP = 1 AND CD_FILIAL = 2 AND CD_CTR = 200;"
                   " UPDATE PDV_MAPA_RESUMO SET VLR_DESC = 0, VLR_CANC = 0, VLR_BASE_ICMS_SUBS = 0, VLR_ISENTAS = 0,"
                   " VLR_N_TRIB = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 2 AND CD_CTR = 200");
    const std::string texto = recusaDaFilial2();
    EXPECT_NE(texto.find("registro C405, campo VL_BRT: \"197,55\", a soma de VLR_ACUM_TOT dos C420 é 0,00 (nenhum "
                         "C420 sob este C405, onde é obrigatório) (filial 2, ECF do caixa 5, redução Z do dia "
                         "05/03/2024)"),
              std::string::npos)
        << texto;
}

TEST_F(Ecf, ServicesWriteTheStoredGrossSalesAndTheIssTotalizers)
{
    g.mPerfilSped = "C"; // neither coupons nor item totals
    teste::TelaGravada tela;
    Linhas l;
    {
        TelaDaExecucao porta(g, tela);
        l = c400("1", 1);
    }
    EXPECT_EQ(tela.status[1], "Exportando Mapa resumo Filial 001 Caixa: 5 dia 05/03/2024 Aguarde ...");
    EXPECT_EQ(de(l, {"C405"})[1], "|C405|05032024|1|7|1234|50000,00|488,50|");
    EXPECT_EQ(de(l, {"C420"}), (Linhas{"|C420|T0700|70,00|1||", "|C420|T1200|120,00|1||",
                                       "|C420|T1800|180,00|1||", "|C420|DT|3,50|||", "|C420|S0500|100,00|1||",
                                       "|C420|DS|5,00|||", "|C420|CAN-S|10,00|||", "|C420|T1800|10,00|1||",
                                       "|C420|T1800|10,00|1||", "|C420|T1800|10,00|1||"}));
    // the service item gets its C470 line in profile A
    g.mPerfilSped = "A";
    EXPECT_EQ(de(c400("1", 1), {"C470"})[1], "|C470|705|1|0|01|30,00|000|5102|5,00|0,20|0,90|");
}

TEST_F(Ecf, PreparationMarksNfceOnlyDaysAndDeletesDaysWithoutSalesOfTheCompanyOnly)
{
    c400("1");
    struct Caso {
        int emp, filial, cx;
        const char* dia;
        const char* flag;
    } casos[] = {
        {1, 1, 6, "2024-02-27", "1"}, // before the period: untouched
        {1, 1, 6, "2024-03-05", "0"}, // marked, but the till printed a coupon that day
        {1, 1, 6, "2024-03-08", "-"}, // a NULL flag already reads as a fiscal-printer map
        {1, 1, 6, "2024-03-10", "1"}, {1, 1, 6, "2024-03-12", "1"}, // NFC-e only that day
        {1, 1, 6, "2024-04-02", "0"},                               // after the period: untouched
        {1, 1, 5, "2024-03-05", "0"}, // company 2's NFC-e sale and map change nothing here
        {1, 1, 5, "2024-03-06", "x"}, // no sale that day
        {1, 1, 5, "2024-03-07", "0"}, // marked, but the till printed a coupon that day
        {2, 1, 5, "2024-03-05", "0"}, {2, 1, 6, "2024-03-05", "0"}, // another company's maps stay
    };
    for (const Caso& c : casos)
        EXPECT_EQ(mapa(c.emp, c.filial, c.cx, c.dia), c.flag)
            << c.emp << "/" << c.filial << "/" << c.cx << " " << c.dia;
}

// An NFC-e issued by a fiscal-printer till on a day of coupons (the day it moves to NFC-e, or a sale in
// contingency) hides nothing: the day's reduction Z, coupons and totals are written as without it, the
// NFC-e's items counted in none of them, and the map stays (or becomes again) a fiscal-printer map,
// also when an earlier run marked it.
TEST_F(Ecf, AnNfceOnAPrinterDayLeavesTheReductionZWhole)
{
    o.CHK_PIS_COFINS = true;
    const Linhas sem = c400("1");
    const std::string nfce =
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, VLR_LIQ_VD) VALUES"
        " (1, 1, 120, 5, '2024-03-05', 0, 1, 40);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, QT_IT, TOT_IT,"
        " VLR_DESC_TOT_RAT, CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, VLR_PIS, VLR_COFINS) VALUES"
        " (1, 1, 120, 1, '2024-03-05', 701, 1, 1, 40, 0, 'T0000', 18, 0, 0, 0.26, 1.20),"
        " (1, 1, 120, 2, '2024-03-05', 706, 1, 1, 5, 0, 'T0040', 0, 0, 0, 0, 0);"
        "INSERT INTO V_PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, CD_CX, DT_VD, CD_PROD, TOT_IT,"
        " TIPO_IMPOSTO, VLR_PIS, VLR_COFINS) VALUES (1, 1, 120, 1, 5, '2024-03-05', 701, 40, 0, 0.26, 1.20),"
        " (1, 1, 120, 2, 5, '2024-03-05', 706, 5, 0, 0, 0);";
    for (const char* antes :
         {"", "UPDATE PDV_MAPA_RESUMO SET FLAG_NFCE = 1 WHERE CD_EMP = 1 AND CD_CTR = 100;"}) {
        SCOPED_TRACE(antes);
        teste::BancoTeste b(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                            teste::fixtureSped("ecf.sql") + nfce + antes);
        EXPECT_EQ(c400("1"), sem);
        EXPECT_EQ(mapa(1, 1, 5, "2024-03-05"), "0");
    }
}

// A run of February marks no map of March: generated after it, March is written whole.
TEST_F(Ecf, FebruaryThenMarchWritesMarchWhole)
{
    const Linhas marco = c400("1");
    // Till 5 prints coupon 520 and issues NFC-e 121 on 20/02 (till 6's map of 27/02, which records sales
    // the fixture does not hold, is not part of the case).
    const char* fevereiro = R"(
DELETE FROM PDV_MAPA_RESUMO WHERE CD_EMP = 1 AND CD_CTR = 115;
INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, FLAG_NFCE, CD_CTR, CONT_REINICIO, CONT_RED_Z,
    CONT_ORD_OP_FIN, VLR_GT_FIN, VLR_VEND_BRUTA, VLR_ISSQN, VLR_CANCEL_ISSQN, VLR_DESC_ISSQN, VLR_DESC, VLR_CANC,
    VLR_BASE_ICMS_SUBS, VLR_ISENTAS, VLR_N_TRIB) VALUES
 (1, 1, 5, '2024-02-20', 0, 99, 1, 6, 1200, 49990, 10, 0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) VALUES (1, 1, 99, 0, 18, 10);
INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, VLR_LIQ_VD) VALUES
 (1, 1, 99, 5, '2024-02-20', 0, 0, 520, 10), (1, 1, 121, 5, '2024-02-20', 0, 1, NULL, 30);
INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, QT_IT, TOT_IT, VLR_DESC_TOT_RAT,
    CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, VLR_PIS, VLR_COFINS) VALUES
 (1, 1, 99, 1, '2024-02-20', 701, 1, 1, 10, 0, 'T0000', 18, 0, 0, 0, 0),
 (1, 1, 121, 1, '2024-02-20', 701, 1, 1, 30, 0, 'T0000', 18, 0, 0, 0, 0);
)";
    teste::BancoTeste b(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                        teste::fixtureSped("ecf.sql") + fevereiro);
    o.MSK_DT1 = "01/02/2024";
    o.MSK_DT2 = "29/02/2024";
    EXPECT_EQ(de(c400("1"), {"C405", "C460", "C490"}), (Linhas{"|C405|20022024|1|6|1200|49990,00|10,00|",
                                                               "|C460|2D|00|520|20022024|10,00|0,00|0,00|||",
                                                               "|C490|000|5102|18,00|10,00|10,00|1,80||"}));
    o.MSK_DT1 = "01/03/2024";
    o.MSK_DT2 = "31/03/2024";
    EXPECT_EQ(c400("1"), marco);
}

TEST_F(Ecf, NoMapOfTheCompanyWritesAndChangesNothing)
{
    gCodEmpresa = 2;
    ExecutaComando("DELETE FROM PDV_MAPA_RESUMO WHERE CD_EMP = 2");
    gCodEmpresa = 1;
    o.MSK_DT1 = "01/01/2024";
    o.MSK_DT2 = "31/01/2024";
    EXPECT_EQ(c400("1,2,3"), Linhas{});
    o.MSK_DT1 = "01/03/2024";
    EXPECT_EQ(mapa(1, 1, 5, "2024-03-06"), "0");
}

TEST_F(Ecf, FailuresStopTheFileNamingWhere)
{
    struct Caso {
        const char* sql;
        const char* mensagem;
    } casos[] = {
        {"CREATE TRIGGER PROTEGE BEFORE DELETE ON PDV_MAPA_RESUMO BEGIN SELECT RAISE(ABORT, 'mapa "
         "protegido'); END",
         "mapa protegido"},
        {"UPDATE PDV_CX SET NR_SERIE_IMP = NULL WHERE CD_FILIAL = 3",
         "NR_SERIE_IMP do documento ECF da filial 3, caixa 5"},
        {"UPDATE PDV_VD_IT SET CD_TRIB_FC = NULL WHERE CD_VD = 103",
         // the coupon by its number (COO 503, which C460 writes), not by the sale's code 103
         "CD_TRIB_FC do documento cupom 503 do mapa resumo da filial 1, caixa 5, dia 05/03/2024"},
        {"UPDATE PDV_MAPA_RESUMO SET CONT_RED_Z = NULL WHERE CD_CTR = 300",
         "CONT_RED_Z do documento mapa resumo da filial 3"},
    };
    for (const Caso& c : casos) {
        teste::BancoTeste b(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                            teste::fixtureSped("ecf.sql") + c.sql + ";");
        auto destino = pasta.caminho() / "FALHA.txt";
        try {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            GeraReg_Sped_C400_EquipamentoECF(g, o, "1,3", 0);
            ADD_FAILURE() << c.sql;
        } catch (const ErroSistema& e) {
            EXPECT_NE(e.descricao().find(c.mensagem), std::string::npos) << e.descricao();
        }
        g.mNumArquivo = nullptr;
        EXPECT_FALSE(fs::exists(destino));
    }
    // the sale's net value is a total: though its table declares it nullable, a NULL stops naming the
    // coupon
    teste::BancoTeste b(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                        teste::fixtureSped("ecf.sql") + "UPDATE PDV_VD SET VLR_LIQ_VD = NULL WHERE CD_VD = 101;");
    ArquivoFiscal arquivo(pasta.caminho() / "C400.txt");
    g.mNumArquivo = &arquivo;
    try {
        GeraReg_Sped_C400_EquipamentoECF(g, o, "1,3", 0);
        ADD_FAILURE() << "VLR_LIQ_VD NULL";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("VLR_LIQ_VD do documento cupom 501 "), std::string::npos) << e.descricao();
    }
    g.mNumArquivo = nullptr;
}

TEST_F(Ecf, WholeFilesPassTheStructuralAndBlockCChecks)
{
    teste::UIRoteirizada ui;
    teste::TelaGravada tela;
    g.mNomeGrupoEconomico = "GRUPO";
    o.CHK_PIS_COFINS = true;
    // branch 2 (profile B) as a coupons-only file as well: the same fiscal-printer group follows its 0200
    Linhas grupo2;
    for (int somente : {0, 1}) {
        ExecutaComando(
            "DELETE FROM PRC_FILIAL_CONFIG WHERE CD_CHAVE = 'GERAR_SOMENTE_REDUCAO_Z_NO_SPED_FISCAL'");
        ExecutaComando("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, "
                       "'GERAR_SOMENTE_REDUCAO_Z_NO_SPED_FISCAL', '" +
                       std::to_string(somente) + "')");
        ASSERT_TRUE(GeraArquivos(g, o, {1, 2}, tela)) << (ui.erros.empty() ? "" : ui.erros[0].detalhes);
        for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL"))) {
            Linhas linhas = teste::leLinhasFiscais(e.path());
            const bool filial2 = e.path().filename().string().find("_002_") != std::string::npos;
            if (filial2) {
                Linhas c4 = de(linhas, {"C400", "C405", "C410", "C420", "C425", "C460", "C470", "C490"});
                if (somente == 0)
                    grupo2 = c4;
                else
                    EXPECT_EQ(c4, grupo2);
                EXPECT_FALSE(c4.empty());
            }
            if (filial2 && somente == 1) continue; // a coupons-only file has no blocks to check
            EXPECT_FALSE(de(linhas, {"C490"}).empty()) << e.path();
            for (const std::string& p : teste::confereArquivoSped(e.path())) {
                bool pendente = false; // the openers and lines of blocks still written by stand-ins
                for (const char* r : {"D001", "E001", "E100", "1001", "1010"})
                    pendente = pendente || p.find(r) != std::string::npos;
                EXPECT_TRUE(pendente) << e.path() << ": " << p;
            }
            for (const std::string& p : teste::confereReferenciasBloco0(linhas))
                ADD_FAILURE() << e.path() << ": " << p;
            // (the generation fixture's entry documents are not complete enough for their own C170 lines)
            for (const std::string& p : teste::confereReferenciasBlocoC(linhas))
                if (p.rfind("C4", 0) == 0) ADD_FAILURE() << e.path() << ": " << p;
        }
    }
}

TEST(EcfLinhas, TotalizerCodes)
{
    struct Caso {
        const char* id;
        const char* par;
        const char* codigo;
    } casos[] = {{"T", "7", "T0700"}, {"T", "18", "T1800"}, {"T", "12.5", "T1250"},  {"S", "5", "S0500"},
                 {"F", "1", "F1"},    {"I", "1", "I1"},     {"NS", "1", "NS1"},      {"IS", "1", "IS1"},
                 {"DT", "0", "DT"},   {"DS", "0", "DS"},    {"CAN-T", "0", "CAN-T"}, {"CAN-S", "1", "CAN-S"}};
    for (const Caso& c : casos)
        EXPECT_EQ(CodigoTotalizador(c.id, *Decimal::deTexto(c.par)), c.codigo) << c.id << " " << c.par;
}

TEST(EcfLinhas, C410AndCouponItems)
{
    auto d = [](const char* s) { return *Decimal::deTexto(s); };
    EXPECT_EQ(RegistroC410(std::nullopt, std::nullopt).linha(), "|C410|0|0|");
    EXPECT_EQ(RegistroC410(d("-1"), d("0")).linha(), "|C410|0|0|");
    EXPECT_EQ(RegistroC410(d("0"), d("2.5")).linha(), "|C410|0,00|2,50|");

    struct Caso {
        const char *r, *aliq, *red, *linha;
    } casos[] = {
        {"00", "18", "0", "|C470|1|2,5|0,5|01|10,00|000|5102|18,00|0,10|0,20|"},
        {"20", "18", "61.11", "|C470|1|2,5|0,5|01|10,00|000|5102|11,00|0,10|0,20|"},
        {"20", "18", "0", "|C470|1|2,5|0,5|01|10,00|000|5102|0,00|0,10|0,20|"},
        {"40", "18", "0", "|C470|1|2,5|0,5|01|10,00|040|5102|0|0,10|0,20|"},
        {"10", "18", "0", "|C470|1|2,5|0,5|01|10,00|010|5405|0|0,10|0,20|"},
        {"60", "0", "0", "|C470|1|2,5|0,5|01|10,00|060|5405|0|0,10|0,20|"},
    };
    for (const Caso& c : casos) {
        ItemCupom it;
        it.CD_PROD = 1;
        it.R = c.r;
        it.QT_IT = d("2");
        it.QTDE_ITENS_CANC = d("0.5");
        it.TOT_IT = d("10");
        it.TX_ICMS_IT = d(c.aliq);
        it.TX_RED_IT = d(c.red);
        it.VLR_PIS = d("0.1");
        it.VLR_COFINS = d("0.2");
        EXPECT_EQ(RegistroC470(it).linha(), c.linha) << c.r;
    }
    EXPECT_EQ(CpfCnpjCupom("00.000.000/0000-00", 1), "");
    EXPECT_EQ(CpfCnpjCupom("123.456.789-09", 0), "");
    EXPECT_EQ(CpfCnpjCupom("1234", 1), "1234");
}
