// A fiscal-printer till that also issues NFC-e (the day it moves to NFC-e, a sale in contingency), put
// into a copy of the demo database and run through `gerar` as a user would, answering "Sim" to the
// question about NFC-e sales of a till without the NFC-e flag: the month is published, every reduction Z
// with coupons whole, each NFC-e once in its own C100.
#include "support/arquivo_sped_completo.h"
#include "support/gerar_processo.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/sped_alterado.h"
#include "taxfiles/driver/gerador.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> registros(const std::vector<std::string>& linhas,
                                   std::initializer_list<const char*> regs)
{
    std::vector<std::string> r;
    for (const std::string& l : linhas)
        for (const char* reg : regs)
            if (l.rfind(std::string("|") + reg + "|", 0) == 0) r.push_back(l);
    return r;
}

// Branch 1's till 1 (a fiscal printer, NFC-e flag unset) issues NFC-e `numero` of series 1 on `dia`
// ("yyyy-mm-dd"): one item of code 1002 under substitution (060, 5405), 8,50, no ICMS of its own.
std::string nfceDoCaixa1(int numero, const std::string& dia)
{
    char n[16];
    std::snprintf(n, sizeof n, "%09d", numero);
    const std::string chave = comDv("53" + dia.substr(2, 2) + dia.substr(5, 2) + "1122233300018165001" + n +
                                    "1" + std::string(n).substr(1));
    std::string sql = R"(
INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, CHV_NFCE, ST_IMPORT, VLR_LIQ_VD,
    VLR_VD, VLR_DESC_ITENS, VLR_TOT_PROD, NR_MFE) VALUES (1, 1, $V, 1, '$D', 0, 1, $V, '$K', 0, 8.50, 8.50, 0, 8.50, 0);
INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT, CD_TRIB_FC,
    TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, QT_IT, VLR_IT, VLR_PIS, VLR_COFINS, CFOP)
    VALUES (1, 1, $V, 1, '$D', 1002, 1, 8.50, 0, '060', 0, 0, 0, 1, 8.50, 0.06, 0.26, '5405');
INSERT INTO V_PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, CD_CX, DT_VD, CD_PROD, TOT_IT, TIPO_IMPOSTO, VLR_PIS,
    VLR_COFINS) VALUES (1, 1, $V, 1, 1, '$D', 1002, 8.50, 0, 0.06, 0.26);
INSERT INTO V_PDV_VD_CAB (CD_EMP, CD_FILIAL, CD_VD, VLR_BASE_ICMS, VLR_ICMS) VALUES (1, 1, $V, 0, 0);
INSERT INTO PDV_VD_PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_VD, CD_NFCE) VALUES (1, 1, $V, $V);
INSERT INTO PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_NFCE, CH_NFE, SERIE) VALUES (1, 1, $V, '$K', '1');
)";
    for (const auto& [marca, valor] :
         {std::pair<std::string, std::string>{"$V", std::to_string(numero)}, {"$D", dia}, {"$K", chave}})
        for (std::size_t p = sql.find(marca); p != std::string::npos; p = sql.find(marca, p))
            sql.replace(p, marca.size(), valor);
    return sql;
}

// Series 1 of till 1 and the point-of-sale tax code of the NFC-e items.
const char* kSerieCaixa1 =
    "INSERT INTO EST_NF_SERIE (CD_EMP, CD_NF_SERIE, CD_CTR, SERIE, TP_SR_NFE) VALUES (1, 32, 32, '1', 1);"
    "UPDATE PDV_CX SET CD_CTR_SERIE = 32 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_CX = 1;"
    "INSERT INTO PDV_CX_EST_NF_SERIE (CD_EMP, CD_FILIAL, CD_CX, CD_CTR_SERIE, CD_CTR, CD_NF_SERIE) VALUES"
    " (1, 1, 1, 32, 32, 32);"
    "INSERT INTO EST_TRIB (CD_TRIB_FC, TIPO_REGIME_EMPRESA, ISENTO, ICMS) VALUES ('060', 0, 0, 0);";

// "day:flag" of branch 1's maps, by day.
std::vector<std::string> mapasFilial1(const fs::path& banco)
{
    std::vector<std::string> r;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(
                  db,
                  "SELECT substr(DT_ECF, 1, 10) || ':' || ifnull(FLAG_NFCE, '-') FROM PDV_MAPA_RESUMO"
                  " WHERE CD_EMP = 1 AND CD_FILIAL = 1 ORDER BY DT_ECF",
                  -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

} // namespace

TEST(GerarDemo, NfceOfAPrinterTillIsDeclaredOnceAndHidesNoReductionZ)
{
    PastaTemporaria raiz;
    const std::vector<std::string> args = {"--root",    raiz.caminho().string(),
                                           "--tipo",    "sped",
                                           "--grupo",   "1",
                                           "--filiais", "1",
                                           "--inicio",  "01/03/2025",
                                           "--fim",     "31/03/2025"};
    const fs::path arquivo = raiz.caminho() / "C" / "SPED_FISCAL" / nomeSped("AMBRELCENTROOESTE", 1);
    const fs::path banco = raiz.caminho() / "dados" / "demo.db",
                   original = raiz.caminho() / "demo_original.db";
    ASSERT_EQ(gerar(args).codigo, 0);
    const std::vector<std::string> ecf =
        registros(leLinhasFiscais(arquivo), {"C400", "C405", "C410", "C420", "C425", "C460", "C470", "C490"});
    ASSERT_FALSE(registros(ecf, {"C405"}).empty());
    fs::copy_file(banco, original);

    const std::string contingencia = nfceDoCaixa1(43, "2025-03-12"); // beside reduction Z 42 and coupon 1003
    struct Caso {
        const char* nome;
        std::string sql;
        std::vector<int> nfce;          // the NFC-e numbers declared
        std::vector<std::string> mapas; // branch 1's maps after the run
    } casos[] = {
        {"NFC-e num dia de cupons", contingencia, {43}, {"2025-03-05:0", "2025-03-12:0"}},
        {"mapa marcado por uma geração anterior",
         contingencia + "UPDATE PDV_MAPA_RESUMO SET FLAG_NFCE = 1 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND"
                        " DT_ECF = '2025-03-12';",
         {43},
         {"2025-03-05:0", "2025-03-12:0"}},
        // the map of 20/03, a day without coupons, is kept marked and left out
        {"dia só de NFC-e",
         nfceDoCaixa1(44, "2025-03-20") + "INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, "
                                          "FLAG_NFCE, CD_CTR, CONT_REINICIO,"
                                          " CONT_RED_Z, CONT_ORD_OP_FIN, VLR_GT_FIN, VLR_VEND_BRUTA, "
                                          "VLR_DESC, VLR_CANC, VLR_BASE_ICMS_SUBS,"
                                          " VLR_ISENTAS, VLR_N_TRIB, VLR_CONTAB) VALUES (1, 1, 1, "
                                          "'2025-03-20', 0, 4, 1, 43, 2360, 15071.30, 0,"
                                          " 0, 0, 0, 0, 0, 0);",
         {44},
         {"2025-03-05:0", "2025-03-12:0", "2025-03-20:1"}},
        // no map of 25/03 is needed
        {"NFC-e num dia sem redução Z",
         nfceDoCaixa1(41, "2025-03-25"),
         {41},
         {"2025-03-05:0", "2025-03-12:0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        alteraBanco(original, banco, kSerieCaixa1 + c.sql);
        const Saida s = gerar(args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(s.texto, std::string(fiscal::kMsgVendasNfce) + " -> Sim")) << s.texto;
        EXPECT_EQ(confereArquivoSpedCompleto(arquivo), std::vector<std::string>{});
        const std::vector<std::string> l = leLinhasFiscais(arquivo);
        EXPECT_EQ(registros(l, {"C400", "C405", "C410", "C420", "C425", "C460", "C470", "C490"}), ecf);
        std::vector<std::string> modelo65;
        for (const std::string& c100 : registros(l, {"C100"}))
            if (c100.rfind("|C100|1|0||65|00|001|", 0) == 0) modelo65.push_back(c100);
        ASSERT_EQ(modelo65.size(), c.nfce.size());
        for (std::size_t i = 0; i < c.nfce.size(); ++i)
            EXPECT_TRUE(contem(modelo65[i], "|65|00|001|" + std::to_string(c.nfce[i]) + "|")) << modelo65[i];
        EXPECT_EQ(mapasFilial1(banco), c.mapas);
    }
}
