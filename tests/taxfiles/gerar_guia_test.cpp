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
    // `opcoes`: the window's boxes ticked for every run ("CHK_SAT_RETIRA=1").
    DemoDaFilial(const std::string& grupo, const std::string& filial, const std::vector<std::string>& opcoes = {})
        : args_{"--root", raiz_.caminho().string(), "--tipo",   "sped",       "--grupo", grupo,
                "--filiais", filial,                "--inicio", "01/03/2025", "--fim",   "31/03/2025"}
    {
        for (const std::string& opcao : opcoes) {
            args_.push_back("--opcao");
            args_.push_back(opcao);
        }
        Saida s = gerar(args_);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> escritos = publicados(pasta());
        EXPECT_EQ(escritos.size(), 1u);
        if (!escritos.empty()) arquivo_ = pasta() / escritos.front();
        fs::copy_file(banco(), raiz_.caminho() / "demo_original.db");
    }
    // The file's lines after a run on the database changed by `sql`; empty when the run stopped.
    std::vector<std::string> publica(const std::string& sql) { return publica(sql, arquivo_.filename().string()); }
    // The same for the file named `nome` (a change of the branch's settings may rename it).
    std::vector<std::string> publica(const std::string& sql, const std::string& nome)
    {
        Saida s = roda(sql);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        if (s.codigo != 0) return {};
        EXPECT_EQ(confereArquivoSpedCompleto(pasta() / nome), std::vector<std::string>{});
        return leLinhasFiscais(pasta() / nome);
    }
    // A run on the database changed by `sql`, whatever its end.
    Saida roda(const std::string& sql)
    {
        alteraBanco(raiz_.caminho() / "demo_original.db", banco(), sql);
        return gerar(args_);
    }
    // Where the file named `nome` is published.
    fs::path caminho(const std::string& nome) const { return pasta() / nome; }
    // The list of problems written beside the file named `nome` ("" when there is none).
    std::string lista(const std::string& nome) const
    {
        const fs::path p = pasta() / (nome + ".inconsistencias.txt");
        return fs::exists(p) ? leBytes(p) : std::string();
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

// The items of output `documento` of `filial` in the view the analytic lines read by group, from its rows
// in V_SPED_EST_NF_SAI.
std::string itensNaVisao(const std::string& filial, const std::string& documento)
{
    return "INSERT INTO V_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_NF, CD_PROD, DT_EMI_NF, TP_MOV, VLR_BASE_SUBS, VLR_ICMS_SUBS,"
           " SUBS_TRIB, SUBS_TRIB_ANT, CD_TRIB_FC, CD_NT_OP_FC, ALIQ_ICMS, VLR_TOT_IT, VLR_OUTROS_DESPESAS,"
           " VLR_BASE_ICMS_IT, VLR_ICMS_IT, VLR_IPI_IT, VLR_PROD_FRETE, VLR_FECOP_ST_IT, VLR_ICMS_RET, ICMS, ISENTO, ICMS_RD,"
           " FLAG_GERAR_ICMS_RETIDO_PARA_RESSARCIMENTO) SELECT CD_EMP, CD_FILIAL, CD_DOC, COD_ITEM, DT_EMI_NF, TP_MOV,"
           " VLR_BASE_SUBS, VLR_ICMS_SUBS, CASE WHEN VLR_ICMS_SUBS > 0 THEN 1 ELSE 0 END, 0, CST_ICMS, CFOP, ALIQ_ICMS,"
           " VLR_ITEM, VLR_OUTRAS_DESPESAS, VLR_BASE_ICMS, VLR_ICMS_IT, VLR_IPI_IT, VLR_PROD_FRETE, VLR_FECOP_ST,"
           " VLR_ICMS_RET, ICMS, ISENTO, 0, 0 FROM V_SPED_EST_NF_SAI WHERE CD_EMP = 1 AND CD_FILIAL = " + filial +
           " AND CD_DOC = " + documento + ";";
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
    // debits 70,85 and credits 288,24 + 100,00 of the demo month: with other debits of 20,00, a credit
    // balance of 297,39, carried with a deduction of 10,00
    {
        SCOPED_TRACE("saldo credor");
        const std::vector<std::string> l = demo.publica(apuracaoComDeducao("20", "10", "0", "0", "307.39"));
        EXPECT_EQ(linhasDe(l, "E110"),
                  std::vector<std::string>{
                      "|E110|70,85|0,00|20,00|0,00|288,24|0,00|100,00|0,00|0,00|0,00|10,00|0,00|307,39|0,00|"});
        const std::vector<std::string> e111 = linhasDe(l, "E111");
        EXPECT_NE(std::find(e111.begin(), e111.end(), "|E111|DF040001|Dedução - incentivo|10,00|"), e111.end())
            << ::testing::PrintToString(e111);
    }
    {
        // other debits of 400,00 make a balance of 82,61, which a deduction of 100,00 exceeds by 17,39
        SCOPED_TRACE("deduções acima do saldo devedor");
        const std::vector<std::string> l = demo.publica(apuracaoComDeducao("400", "100", "82.61", "0", "17.39"));
        EXPECT_EQ(linhasDe(l, "E110"),
                  std::vector<std::string>{
                      "|E110|70,85|0,00|400,00|0,00|288,24|0,00|100,00|0,00|0,00|82,61|100,00|0,00|17,39|0,00|"});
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
                         "VLR_SLD_CREDOR_TRANSPORTAR = 259.99 WHERE CD_FILIAL = 1 AND MES_APURAC = 3");
        ASSERT_FALSE(l.empty());
        for (const std::string& x : l) {
            EXPECT_NE(x.rfind("|0190|FR|", 0), 0u) << x;
            EXPECT_EQ(x.find("|7710|"), std::string::npos) << x; // the denied entry itself
        }
    }
    {
        // the electricity bill recorded as an electronic water bill (movement 46, model 29) of its own
        // nature
        SCOPED_TRACE("conta de água (movimento 46)");
        const std::vector<std::string> l = demo.publica(
            "UPDATE EST_NF_ENT_IT_SPED SET TP_MOV = 46, COD_MOD = '29', TP_SR_NFE = 1, CD_NT_OP = 9, "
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

namespace {

// Field `i` of a line ("|REG|f1|...": field 1 is the register).
std::string campo(const std::string& linha, std::size_t i)
{
    std::size_t inicio = 0;
    for (std::size_t n = 0; n < i; ++n) {
        inicio = linha.find('|', inicio);
        if (inicio == std::string::npos) return {};
        ++inicio;
    }
    return linha.substr(inicio, linha.find('|', inicio) - inicio);
}

} // namespace

// Values the layout writes with their own default, and columns the file never writes, stop nothing:
// an anonymous NFC-e of services (its municipality the branch's, as 0000 gives it), a payment indicator
// without value ("2", the layout's "other"), an own NF-e without PIS and COFINS codes (written in C100
// and C190 only) and a model 01 item without its PIS rate (an optional field, left empty).
TEST(GerarDemo, DefaultsAndUnwrittenColumnsArePublished)
{
    DemoDaFilial df1("1", "1");
    {
        SCOPED_TRACE("NFC-e de serviço sem cliente");
        const std::vector<std::string> l =
            df1.publica("UPDATE PDV_VD SET CD_CLI = NULL WHERE CD_FILIAL = 1 AND CD_VD = 6");
        ASSERT_FALSE(l.empty());
        const std::string municipio = campo(linhasDe(l, "0000").at(0), 11);
        std::size_t nfce = 0;
        for (const std::string& b020 : linhasDe(l, "B020")) {
            if (campo(b020, 5) != "65") continue;
            ++nfce;
            EXPECT_EQ(campo(b020, 4), "") << b020;
            if (campo(b020, 6) == "00") {
                EXPECT_EQ(campo(b020, 11), municipio) << b020;
            }
        }
        EXPECT_GT(nfce, 0u);
    }
    DemoDaFilial df2("1", "2");
    // the line the value reaches: its register and a field that finds it, then the field and its value
    struct Caso {
        const char* nome;
        DemoDaFilial& demo;
        const char* sql;
        const char* registro;
        std::size_t campoChave;
        const char* chave;
        std::size_t campoValor;
        const char* valor;
    };
    const Caso casos[] = {
        {"IND_PAGTO nulo numa entrada", df1,
         "UPDATE EST_NF_ENT_IT_SPED SET IND_PAGTO = NULL WHERE CD_FILIAL = 1 AND NR_DOC = 7710", "C100", 8, "7710",
         13, "2"},
        {"IND_PAGTO nulo numa saída", df2,
         "UPDATE V_SPED_EST_NF_SAI SET IND_PAGTO = NULL WHERE CD_FILIAL = 2 AND NR_DOC = 2501", "C100", 8, "2501", 13,
         "2"},
        {"NF-e própria sem CST de PIS e COFINS", df1,
         "UPDATE V_SPED_EST_NF_SAI SET CST_PIS = NULL, CST_COFINS = NULL, PERC_ALIQ_PIS = NULL WHERE CD_FILIAL = 1"
         " AND NR_DOC = 1501",
         "C100", 8, "1501", 5, "55"},
        // ALIQ_PIS, optional, left empty
        {"PERC_ALIQ_PIS nulo num item de modelo 01", df2,
         "UPDATE V_SPED_EST_NF_SAI SET PERC_ALIQ_PIS = NULL WHERE CD_FILIAL = 2 AND NR_DOC = 2501 AND "
         "ROWID = (SELECT MAX(ROWID) FROM V_SPED_EST_NF_SAI WHERE NR_DOC = 2501)",
         "C170", 27, "", 25, "01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = linhasDe(c.demo.publica(c.sql), c.registro);
        auto linha = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return campo(x, c.campoChave) == c.chave; });
        ASSERT_NE(linha, l.end()) << ::testing::PrintToString(l);
        EXPECT_EQ(campo(*linha, c.campoValor), c.valor) << *linha;
    }
}

// A credit month whose saved balance is negative owes nothing: E110's balance owed is 0,00, and the
// file is published.
TEST(GerarDemo, ANegativeSavedBalanceIsOwedAsZero)
{
    DemoDaFilial demo("1", "2");
    const std::vector<std::string> l = demo.publica(
        "UPDATE CTB_APURA_ICMS SET VLR_SLD_APURADO = -92.70 WHERE CD_FILIAL = 2 AND MES_APURAC = 3");
    ASSERT_FALSE(l.empty());
    const std::vector<std::string> e110 = linhasDe(l, "E110");
    ASSERT_EQ(e110.size(), 1u);
    EXPECT_EQ(campo(e110[0], 11), "0,00") << e110[0];
}

// The DIFAL apuração of branch 1 for GO from the 2017 layout: its saved deductions in field 9 with
// their E311, and an FCP adjustment in the FCP field of its kind, each taken from what is to be
// collected by the layout's formulas, as the obligations (E316) saved for the month say.
TEST(GerarDemo, DifalDeductionsAndFcpAdjustmentsArePublished)
{
    DemoDaFilial demo("1", "1");
    struct Caso {
        const char* nome;
        const char* sql;
        std::vector<std::pair<std::size_t, const char*>> campos; // E310 field, value
    };
    const Caso casos[] = {
        {"dedução do DIFAL",
         "INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF, DS_AJUSTE) VALUES (930, 'GO240001', 'GO', "
         "'Dedução DIFAL'); INSERT INTO CTB_APURA_ICMS_AJUSTES_DIFAL (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, "
         "CD_CTR_AJUSTE, VALOR) VALUES (1, 1, 2, 3, 2025, 'GO', 930, 2.00); UPDATE CTB_APURA_ICMS_DIFAL SET "
         "VLR_TOT_DED = 2 WHERE CD_FILIAL = 1 AND MES_APURAC = 3; UPDATE CTB_APURA_ICMS_DIFAL_RECOLHER SET VALOR "
         "= 13.50 WHERE CD_FILIAL = 1 AND MES = 3 AND CD_CTR = 1",
         {{8, "15,50"}, {9, "2,00"}, {10, "13,50"}, {20, "4,00"}}},
        {"outro débito do FCP",
         "INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF, DS_AJUSTE) VALUES (930, 'GO300001', 'GO', "
         "'Outros débitos FCP'); INSERT INTO CTB_APURA_ICMS_AJUSTES_DIFAL (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, "
         "CD_CTR_AJUSTE, VALOR) VALUES (1, 1, 2, 3, 2025, 'GO', 930, 1.00); UPDATE CTB_APURA_ICMS_DIFAL_RECOLHER "
         "SET VALOR = 5 WHERE CD_FILIAL = 1 AND MES = 3 AND CD_CTR = 2",
         {{9, "0,00"}, {10, "15,50"}, {15, "1,00"}, {18, "5,00"}, {20, "5,00"}, {21, "0,00"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = demo.publica(c.sql);
        ASSERT_FALSE(l.empty());
        const std::vector<std::string> e310 = linhasDe(l, "E310");
        ASSERT_EQ(e310.size(), 1u);
        // field 1 is the register: the layout's field n is campo(n)
        for (const auto& [n, v] : c.campos)
            EXPECT_EQ(campo(e310[0], n), v) << "campo " << n << ": " << e310[0];
    }
}

// An MG branch writes every state's saved ST apuração: its own, as saved (a credit carried from
// February, the DARE's special debit and its obligation), and São Paulo's.
TEST(GerarDemo, AnMgBranchWritesItsSavedStApuracao)
{
    DemoDaFilial demo("2", "5");
    const std::vector<std::string> l = demo.publica(
        "INSERT INTO CTB_APURA_ICMS_ST (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT_ST,"
        " VLR_DEVOL_ST, VLR_RESSARC_ST, VLR_OUT_CRED_ST, VLR_AJ_CRED_ST, VLR_RETENCAO_ST, VLR_OUT_DEB_ST,"
        " VLR_AJ_DEB_ST, VLR_SLD_DEV_ANT_ST, VLR_DEDUCOES_ST, VLR_ICMS_RECOL_ST, VLR_SLD_CRED_ST_TRANSPORTAR,"
        " DEB_ESP_ST) VALUES (1, 5, 3, 2025, 'MG', 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 38.88),"
        " (1, 5, 3, 2025, 'SP', 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0);"
        "INSERT INTO CTB_APURA_ICMS_RECOLHER_ST (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, COD_OBRIGACAO, VALOR,"
        " DT_VENCTO, CD_CTR_RECEITA) VALUES (1, 5, 1, 3, 2025, 'MG', '001', 38.88, '2025-04-09', 904)");
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(linhasDe(l, "E200"),
              (std::vector<std::string>{"|E200|MG|01032025|31032025|", "|E200|SP|01032025|31032025|"}));
    EXPECT_EQ(linhasDe(l, "E210"),
              (std::vector<std::string>{
                  "|E210|1|5,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|5,00|38,88|",
                  "|E210|1|3,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|3,00|0,00|"}));
    EXPECT_EQ(linhasDe(l, "E250"), (std::vector<std::string>{"|E250|001|38,88|09042025|0121|||||032025|"}));
}

// São Paulo's branch 3 in the authority's file (no export setting): its CF-e 81 and a cancelled CF-e are
// declared by C800/C850 alone and its validated voided NFC-e number 9 not at all, so the month is
// published with the NFC-e 5 and 7 as its only model-65 C100.
TEST(GerarDemo, ASaoPauloMonthWithCFeAndAVoidedNfceNumberIsPublished)
{
    DemoDaFilial demo("2", "3");
    const std::vector<std::string> l = demo.publica(
        "DELETE FROM PRC_FILIAL_CONFIG WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_CHAVE = 'GERAR_SPED_FISCAL_EXPORTACAO';"
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, CHV_NFCE, ST_IMPORT,"
        " VLR_LIQ_VD, VLR_VD, VLR_DESC_ITENS, VLR_TOT_PROD, NR_MFE) VALUES (1, 3, 10, 3, '2025-03-22', 1, 1, 10,"
        " '35250311222333000343599000043210000820000080', 0, 20, 20, 0, 20, 82);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
        " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, QT_IT, VLR_IT) SELECT CD_EMP, CD_FILIAL, 10, CD_IT,"
        " '2025-03-22', CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT, CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO,"
        " QT_IT, VLR_IT FROM PDV_VD_IT WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 8;"
        // the sales' tax codes, so that the NFC-e writer reads every sale of the till (the CF-e included),
        // and the branch's adjustment code for the outputs' exempt and other values
        "INSERT INTO EST_TRIB (CD_TRIB_FC, TIPO_REGIME_EMPRESA, ISENTO, ICMS) VALUES ('000', 0, 0, 1), ('060', 0, 0, 0);"
        "UPDATE PRC_FILIAL SET COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI = 'SP10090721' WHERE CD_EMP = 1 AND CD_FILIAL = 3;"
        // (the saved ST apuração takes its other credit from the entry's ST that only the export file
        // declares in C190)
        "DELETE FROM CTB_APURA_ICMS_ST WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND MES_APURAC = 3",
        nomeSped("AMBRELSULSUDESTE", 3));
    ASSERT_FALSE(l.empty());
    std::vector<std::string> nfce;
    for (const std::string& x : linhasDe(l, "C100"))
        if (campo(x, 5) == "65") nfce.push_back(campo(x, 8));
    EXPECT_EQ(nfce, (std::vector<std::string>{"5", "7"}));
    const std::vector<std::string> c800 = linhasDe(l, "C800");
    ASSERT_EQ(c800.size(), 2u) << ::testing::PrintToString(c800);
    EXPECT_EQ(campo(c800[0], 3) + " " + campo(c800[0], 4), "00 81");
    EXPECT_EQ(campo(c800[1], 3) + " " + campo(c800[1], 4), "02 82");
    EXPECT_EQ(linhasDe(l, "C850").size(), 1u);
}

// São Paulo's export file when the branch names its consumers (CLI_CONS_FINAL_ARQ_EXPORT_SPED_FISCAL 1):
// an anonymous NFC-e and a final consumer without a CPF on the sale name nobody, a final consumer with
// one is named and declared in 0150 with that CPF; each month is published.
TEST(GerarDemo, AnExportFileNamesOnlyTheConsumersItDeclares)
{
    DemoDaFilial demo("2", "3");
    const std::string nomeia =
        "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 3, "
        "'CLI_CONS_FINAL_ARQ_EXPORT_SPED_FISCAL', '1');";
    const std::string cliente60 = "UPDATE PDV_VD SET CD_CLI = 60 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5;"
                                  "UPDATE V_PDV_VD_NFCE SET CD_CLI = 60 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5;";
    struct Caso {
        const char* nome;
        std::string sql;
        const char* participante5; // COD_PART of NFC-e 5
    } casos[] = {
        {"anônima", nomeia, ""},
        {"consumidor final sem CPF na venda", nomeia + cliente60, ""},
        {"consumidor final com CPF na venda",
         nomeia + cliente60 + "UPDATE PDV_VD SET CGC_CPF = '529.982.247-25' WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5",
         "CLI-60"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = demo.publica(c.sql);
        ASSERT_FALSE(l.empty());
        std::vector<std::string> nfce;
        for (const std::string& x : linhasDe(l, "C100"))
            if (campo(x, 5) == "65") nfce.push_back(campo(x, 8) + " " + campo(x, 4));
        EXPECT_EQ(nfce, (std::vector<std::string>{"5 " + std::string(c.participante5), "7 "}));
        bool declarado = false;
        for (const std::string& x : linhasDe(l, "0150"))
            if (campo(x, 2) == "CLI-60") declarado = campo(x, 6) == "52998224725";
        EXPECT_EQ(declarado, std::string(c.participante5) == "CLI-60");
    }
}

// Paraná declares a DIFAL observation (0460) only where an entry's C195 names it: a fixed-asset or a
// use-and-consumption entry from another state at the branch's internal rate (19,5) gets no DIFAL lines,
// and the month is published without the observation; at another rate it is declared and used.
TEST(GerarDemo, AParanaDifalObservationIsDeclaredOnlyWhereAnEntryUsesIt)
{
    DemoDaFilial demo("2", "6");
    const std::string entrada = " WHERE CD_EMP = 1 AND CD_FILIAL = 6 AND CD_DOC = 601;";
    const std::string usoConsumo =
        "INSERT INTO TBL_ICMS_AJUSTES_OBS (CD_CTR, CD_OBS, DS_OBS, REGISTRO, DIFAL_USO_CONSUMO) VALUES "
        "(904, 996, 'DIFAL - USO E CONSUMO DE OUTRA UF', '0460', 1);"
        "UPDATE EST_NF_ENT_IT_SPED SET TP_MOV = 21" +
        entrada;
    struct Caso {
        const char* nome;
        std::string sql;
        const char* observacao; // the 0460 the file declares and its C195 names, or none
    } casos[] = {
        {"ativo na alíquota interna", "UPDATE EST_NF_ENT_IT_SPED SET ALIQ_ICMS_INTERNO = 19.5" + entrada, ""},
        {"uso e consumo na alíquota interna",
         usoConsumo + "UPDATE EST_NF_ENT_IT_SPED SET ALIQ_ICMS_INTERNO = 19.5" + entrada, ""},
        {"uso e consumo a 12%", usoConsumo, "000996"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = demo.publica(c.sql);
        ASSERT_FALSE(l.empty());
        std::vector<std::string> obs, c195;
        for (const std::string& x : linhasDe(l, "0460"))
            obs.push_back(campo(x, 2));
        for (const std::string& x : linhasDe(l, "C195"))
            c195.push_back(campo(x, 2));
        const std::vector<std::string> esperado =
            *c.observacao ? std::vector<std::string>{c.observacao} : std::vector<std::string>{};
        EXPECT_EQ(obs, esperado);
        EXPECT_EQ(c195, esperado);
    }
}

// An own entry NF-e (operation 0) whose items carry ST over two tax groups declares the ST in its C190
// read by group, so the DF ST apuração that returns it (E210 VL_DEVOL_ST) agrees with the analytic lines.
TEST(GerarDemo, AnOwnEntryWithStInTwoGroupsCarriesItsStIntoC190AndE210)
{
    DemoDaFilial demo("1", "1");
    const std::vector<std::string> l = demo.publica(
        "INSERT INTO V_SPED_EST_NF_SAI SELECT * FROM V_SPED_EST_NF_SAI WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = 1501"
        " UNION ALL SELECT * FROM V_SPED_EST_NF_SAI WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = 1501;"
        // item 1 CST 010 with ST, item 2 CST 060
        "UPDATE V_SPED_EST_NF_SAI SET NUM_ITEM = 1, VLR_ITEM = 100, CST_ICMS = '010', VLR_BASE_ICMS = 100,"
        " ALIQ_ICMS = 18, VLR_ICMS_IT = 18, VLR_BASE_SUBS = 150, VLR_ICMS_SUBS = 9"
        " WHERE rowid = (SELECT MAX(rowid) - 1 FROM V_SPED_EST_NF_SAI);"
        "UPDATE V_SPED_EST_NF_SAI SET NUM_ITEM = 2, VLR_ITEM = 20, CST_ICMS = '060', VLR_BASE_ICMS = 0, ALIQ_ICMS = 0,"
        " VLR_ICMS_IT = 0, VLR_BASE_SUBS = 0, VLR_ICMS_SUBS = 0 WHERE rowid = (SELECT MAX(rowid) FROM V_SPED_EST_NF_SAI);"
        "UPDATE V_SPED_EST_NF_SAI SET CD_DOC = 1539, NR_DOC = 1539, IND_OPER = 0, CFOP = '1411', QT_IT = 1,"
        " CHAVE_NFE = '53250311222333000181550010000015391000015399', DT_EMI_NF = '2025-03-20', DT_ENT_SAI = '2025-03-20',"
        " VLR_NF = 129, VLR_MERC = 120, VLR_BASE_ICMS_CAB = 100, VLR_ICMS_CAB = 18, VLR_BASE_ICMS_SUBS_CAB = 150,"
        " VLR_ICMS_SUBS_CAB = 9, BUSCAR_C190 = 1 WHERE rowid >= (SELECT MAX(rowid) - 1 FROM V_SPED_EST_NF_SAI);"
        // its items in the view the analytic lines read by group
        + itensNaVisao("1", "1539") +
        // the month's saved apurações with the entry's ICMS credit and its returned ST
        "UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = VLR_TOT_CREDITO + 18,"
        " VLR_SLD_CREDOR_TRANSPORTAR = VLR_SLD_CREDOR_TRANSPORTAR + 18 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES_APURAC = 3;"
        "INSERT INTO CTB_APURA_ICMS_ST (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT_ST,"
        " VLR_DEVOL_ST, VLR_RESSARC_ST, VLR_OUT_CRED_ST, VLR_AJ_CRED_ST, VLR_RETENCAO_ST, VLR_OUT_DEB_ST,"
        " VLR_AJ_DEB_ST, VLR_SLD_DEV_ANT_ST, VLR_DEDUCOES_ST, VLR_ICMS_RECOL_ST, VLR_SLD_CRED_ST_TRANSPORTAR,"
        " DEB_ESP_ST) VALUES (1, 1, 3, 2025, 'DF', 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0)");
    ASSERT_FALSE(l.empty());
    const std::vector<std::string> c190 = linhasDe(l, "C190");
    EXPECT_NE(std::find(c190.begin(), c190.end(), "|C190|010|1411|18|109,00|100,00|18,00|150,00|9,00|0|0,00||"),
              c190.end())
        << ::testing::PrintToString(c190);
    EXPECT_NE(std::find(c190.begin(), c190.end(), "|C190|060|1411|0|20,00|0,00|0,00|0|0|0|0,00||"), c190.end())
        << ::testing::PrintToString(c190);
    const std::vector<std::string> e210 = linhasDe(l, "E210");
    ASSERT_FALSE(e210.empty());
    EXPECT_EQ(campo(e210.back(), 4), "9,00");
}

namespace {

// Branch 3 (São Paulo, reporting its exempt and other values) in its own file instead of the export one:
// the NFC-e writers read the sales' tax codes (041 and 040 flagged exempt) and the month's ST apuração is
// not saved. Sale 5, its one valid NFC-e, gets a code 041 (exempt); sale 7 (060) is cancelled; sale 8 is a
// CF-e. `semSt`: the purchase 301 without its substituted ICMS, so that no entry gets the pair either.
std::string saoPauloSemExportacao(bool semSt)
{
    std::string sql =
        "DELETE FROM PRC_FILIAL_CONFIG WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_CHAVE = 'GERAR_SPED_FISCAL_EXPORTACAO';"
        "INSERT INTO EST_TRIB (CD_TRIB_FC, TIPO_REGIME_EMPRESA, ISENTO, ICMS) VALUES ('000', 0, 0, 1), ('060', 0, 0, 0),"
        " ('041', 0, 1, 0), ('040', 0, 1, 0);"
        "UPDATE PRC_FILIAL SET COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI = 'SP10090721' WHERE CD_EMP = 1 AND CD_FILIAL = 3;"
        "DELETE FROM CTB_APURA_ICMS_ST WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND MES_APURAC = 3;"
        "UPDATE PDV_VD_IT SET CD_TRIB_FC = '041' WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5;";
    if (semSt)
        sql += "UPDATE EST_NF_ENT_IT_SPED SET VLR_BASE_SUBS = 0, VLR_ICMS_SUBS = 0, VLR_BASE_ICMS_SUBS_CAB = 0,"
               " VLR_ICMS_SUBS_CAB = 0, VLR_NF = VLR_NF - 108 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_DOC = 301;"
               "UPDATE EST_NF_ENT_IT SET VLR_ICMS_SUBS = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_NF = 301;"
               // (the saved apuração, without the ST's credit, carries the month's debit from the one before)
               "UPDATE CTB_APURA_ICMS SET VLR_SLD_CREDOR_ANT = 3.60, VLR_SLD_CREDOR_TRANSPORTAR = 0"
               " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND MES_APURAC = 3;";
    return sql;
}

// NFC-e `numero` of branch 3 on 14/03 with one 9,20 item of code `codigo` (ST_IT `ativo`), its NFC-e row
// and its valid key.
std::string nfceSaoPaulo(const std::string& numero, const std::string& chave, const std::string& codigo,
                         const std::string& ativo = "1")
{
    return "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, CHV_NFCE, ST_IMPORT,"
           " VLR_VD, VLR_DESC_ITENS, VLR_TOT_PROD, NR_MFE) VALUES (1, 3, " + numero + ", 3, '2025-03-14', 0, 1, " +
           numero + ", '" + chave + "', 0, 9.20, 0, 9.20, 0);"
           "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
           " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, QT_IT, VLR_IT, CFOP) VALUES (1, 3, " + numero +
           ", 1, '2025-03-14', 1002, " + ativo + ", 9.20, 0, '" + codigo + "', 0, 0, 0, 1, 9.20, '5405');"
           "INSERT INTO V_PDV_VD_CAB (CD_EMP, CD_FILIAL, CD_VD, VLR_BASE_ICMS, VLR_ICMS) VALUES (1, 3, " + numero +
           ", 0, 0);"
           "INSERT INTO PDV_VD_PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_VD, CD_NFCE) VALUES (1, 3, " + numero + ", 30" +
           numero + ");"
           "INSERT INTO PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_NFCE, CH_NFE, SERIE) VALUES (1, 3, 30" + numero + ", '" +
           chave + "', '1');";
}

const std::string kChave11 = "35250311222333000343650010000000111000000119";
const std::string kChave12 = "35250311222333000343650010000000121000000124";

// The 0460 and the C195 codes of a file, in order.
std::vector<std::string> codigos(const std::vector<std::string>& l, const std::string& registro)
{
    std::vector<std::string> r;
    for (const std::string& x : linhasDe(l, registro))
        r.push_back(campo(x, 2));
    return r;
}

} // namespace

// São Paulo declares its observation 993 (0460) only where a document gets the exempt-and-other pair
// C195 993/C197: a month whose point-of-sale items of codes 41, 90 or 60 are all left out of the pair (an
// exempt-flagged code, a cancelled or voided NFC-e, an item cancelled at the till, a CF-e) is published
// without it; an NFC-e or an entry with the pair declares it as before.
TEST(GerarDemo, ASaoPauloExemptObservationIsDeclaredOnlyWhereADocumentGetsThePair)
{
    DemoDaFilial demo("2", "3");
    struct Caso {
        const char* nome;
        std::string sql;
        std::vector<std::string> c195; // the pair's documents' C195 codes; the 0460 declares "993" exactly then
    } casos[] = {
        {"041 isento e 060 cancelada", saoPauloSemExportacao(true), {}},
        {"CF-e com 060",
         saoPauloSemExportacao(true) +
             "UPDATE PDV_VD_IT SET CD_TRIB_FC = '060', TX_ICMS_IT = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 8;"
             "UPDATE V_PDV_VD_CAB SET VLR_BASE_ICMS = 0, VLR_ICMS = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 8;"
             "UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 0, VLR_SLD_CREDOR_ANT = 0"
             " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND MES_APURAC = 3;",
         {}},
        {"item 060 cancelado no caixa",
         saoPauloSemExportacao(true) +
             "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
             " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, QT_IT, VLR_IT, CFOP) VALUES (1, 3, 5, 2, '2025-03-14',"
             " 1001, 0, 12.90, 0, '060', 0, 0, 0, 1, 12.90, '5405');",
         {}},
        {"NFC-e 060 inutilizada",
         saoPauloSemExportacao(true) + nfceSaoPaulo("12", kChave12, "060") +
             "INSERT INTO PDV_VD_NFCE_CANCEL (CD_NFCE, CD_EMP, CD_FILIAL, TP_EMIS) VALUES (3012, 1, 3, 1);",
         {}},
        {"NFC-e 060", saoPauloSemExportacao(true) + nfceSaoPaulo("11", kChave11, "060"), {"993"}},
        {"entrada com ST", saoPauloSemExportacao(false), {"993"}},
    };
    const std::string nome = nomeSped("AMBRELSULSUDESTE", 3);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = demo.publica(c.sql, nome);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(codigos(l, "C195"), c.c195);
        EXPECT_EQ(codigos(l, "0460"), c.c195.empty() ? std::vector<std::string>{} : std::vector<std::string>{"993"});
    }
}

namespace {

// Output 3601 of branch 3 on 26/03, a copy of invoice 3501 with one item of `valor` at `aliquota` %:
// movement `tpMov`, CFOP `cfop`, code `cst`, the product's flags `isento` and `icms` (the return rule of
// the branch, when set, reads a purchase return's code x10 as x60 without ICMS).
std::string saidaSaoPaulo(const std::string& tpMov, const std::string& cfop, const std::string& cst,
                          const std::string& valor, const std::string& aliquota, const std::string& isento,
                          const std::string& icms)
{
    const std::string imposto = "ROUND(" + valor + " * " + aliquota + " / 100.0, 2)";
    return "INSERT INTO V_SPED_EST_NF_SAI SELECT * FROM V_SPED_EST_NF_SAI WHERE CD_EMP = 1 AND CD_FILIAL = 3"
           " AND CD_DOC = 3501;"
           "UPDATE V_SPED_EST_NF_SAI SET CD_DOC = 3601, NR_DOC = 3601,"
           " CHAVE_NFE = '35250311222333000343550010000036011000036013', TP_MOV = " + tpMov + ", CFOP = '" + cfop +
           "', CST_ICMS = '" + cst + "', QT_IT = 1, VLR_NF = " + valor + ", VLR_MERC = " + valor + ", VLR_ITEM = " +
           valor + ", ALIQ_ICMS = " + aliquota + ", VLR_BASE_ICMS = CASE WHEN " + aliquota + " > 0 THEN " + valor +
           " ELSE 0 END, VLR_BASE_ICMS_CAB = CASE WHEN " + aliquota + " > 0 THEN " + valor +
           " ELSE 0 END, VLR_ICMS_IT = " + imposto + ", VLR_ICMS_CAB = " + imposto + ", ISENTO = " + isento +
           ", ICMS = " + icms + " WHERE rowid = (SELECT MAX(rowid) FROM V_SPED_EST_NF_SAI);" +
           itensNaVisao("3", "3601");
}

} // namespace

// Beside a CF-e of code 060 (which C800 alone declares), an output invoice asks for the observation 993
// only where the output writer gives it the pair: a purchase return of taxed or of exempt goods and an
// output of amount 0 of neither flag publish the month without it; a return of code 010 goods, which
// the branch's return rule reads as 060, gets the pair and the observation as before, and its C100 the ICMS
// its C190 carries (none), whatever its header holds.
TEST(GerarDemo, ASaoPauloOutputInvoiceAsksTheObservationAsItsWriterClosesIt)
{
    DemoDaFilial demo("2", "3");
    const std::string cfe =
        saoPauloSemExportacao(true) +
        "UPDATE PDV_VD_IT SET CD_TRIB_FC = '060', TX_ICMS_IT = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 8;"
        "UPDATE V_PDV_VD_CAB SET VLR_BASE_ICMS = 0, VLR_ICMS = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 8;"
        "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR)"
        " VALUES (1, 3, 'ZERAR_ICMS_NORMAL_ST_DEV_COMPRAS_SPED_FISCAL', '1');";
    // the saved apuração with the month's ICMS debit, which the credit carried from the month before pays
    auto debito = [](const std::string& valor) {
        return "UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = " + valor + ", VLR_SLD_CREDOR_ANT = " + valor +
               " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND MES_APURAC = 3;";
    };
    // the return rule leaves the x10 return without ICMS, its header too
    const std::string semIcmsNoCabecalho = "UPDATE V_SPED_EST_NF_SAI SET VLR_BASE_ICMS_CAB = 0, VLR_ICMS_CAB = 0"
                                           " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_DOC = 3601;";
    struct Caso {
        const char* nome;
        std::string sql;
        std::vector<std::string> c195; // and the 0460 codes
        const char* icms;              // VL_BC_ICMS and VL_ICMS of output 3601's C100
    } casos[] = {
        {"devolução tributada",
         cfe + saidaSaoPaulo("11", "5202", "000", "120", "18", "0", "1") + debito("21.60"),
         {},
         "120,00 21,60"},
        {"devolução isenta",
         cfe + saidaSaoPaulo("11", "5202", "040", "120", "0", "1", "0") + debito("0"),
         {},
         "0,00 0,00"},
        {"saída de valor 0",
         cfe + saidaSaoPaulo("2", "5102", "090", "0", "0", "0", "0") + debito("0"),
         {},
         "0,00 0,00"},
        {"devolução 010",
         cfe + saidaSaoPaulo("11", "5411", "010", "120", "18", "0", "1") + semIcmsNoCabecalho + debito("0"),
         {"993"},
         "0,00 0,00"},
        // its header's ICMS left as the invoice has it: its C100 carries its C190's sums all the same
        {"devolução 010 com ICMS no cabeçalho",
         cfe + saidaSaoPaulo("11", "5411", "010", "120", "18", "0", "1") + debito("0"),
         {"993"},
         "0,00 0,00"},
    };
    const std::string nome = nomeSped("AMBRELSULSUDESTE", 3);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = demo.publica(c.sql, nome);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(codigos(l, "C195"), c.c195);
        EXPECT_EQ(codigos(l, "0460"), c.c195);
        std::vector<std::string> icms;
        for (const std::string& x : linhasDe(l, "C100"))
            if (campo(x, 8) == "3601") icms.push_back(campo(x, 21) + " " + campo(x, 22));
        EXPECT_EQ(icms, std::vector<std::string>{c.icms});
    }
}

// "Retira Vendas SAT do periodo" leaves out an NFC-e with a type-0 link: when it is the month's only sale
// with the pair, the month is published without the observation; a second such NFC-e keeps both.
TEST(GerarDemo, ASaoPauloSaleThatRetiraLeavesOutDeclaresNoObservation)
{
    DemoDaFilial demo("2", "3", {"CHK_SAT_RETIRA=1"});
    const std::string retirada = saoPauloSemExportacao(true) +
                                 "UPDATE PDV_VD_IT SET CD_TRIB_FC = '060' WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5;"
                                 "INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO,"
                                 " DOC_EXTEMPORANEO) VALUES (1, 3, 5, 3, '2025-03-14', 0, 0);";
    const std::string nome = nomeSped("AMBRELSULSUDESTE", 3);
    {
        SCOPED_TRACE("só a NFC-e retirada");
        const std::vector<std::string> l = demo.publica(retirada, nome);
        ASSERT_FALSE(l.empty());
        EXPECT_TRUE(linhasDe(l, "0460").empty());
        EXPECT_TRUE(linhasDe(l, "C195").empty());
    }
    {
        SCOPED_TRACE("outra NFC-e 060");
        const std::vector<std::string> l = demo.publica(retirada + nfceSaoPaulo("11", kChave11, "060"), nome);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(codigos(l, "0460"), std::vector<std::string>{"993"});
        EXPECT_EQ(codigos(l, "C195"), std::vector<std::string>{"993"});
        std::vector<std::string> nfce;
        for (const std::string& x : linhasDe(l, "C100"))
            if (campo(x, 5) == "65") nfce.push_back(campo(x, 8));
        EXPECT_EQ(nfce, (std::vector<std::string>{"7", "11"}));
    }
}

// A sale held in the XML tables (GERA_SPED_XML 1) with a type-1 SAT link dated in the month is declared
// once, by the XML writer, whether the link has the sale's own day or another.
TEST(GerarDemo, AnXmlSaleWithASatLinkOfTheMonthIsDeclaredOnce)
{
    DemoDaFilial demo("2", "3");
    const std::string xml = saoPauloSemExportacao(false) +
                            "UPDATE PDV_VD_IT SET CD_TRIB_FC = '060' WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5;"
                            "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'GERA_SPED_XML', '1');"
                            "INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS)"
                            " VALUES (3, 5, 3, 0, 0, 0);";
    for (const char* dia : {"2025-03-14", "2025-03-20"}) {
        SCOPED_TRACE(dia);
        const std::vector<std::string> l = demo.publica(
            xml + "INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO, DOC_EXTEMPORANEO)"
                  " VALUES (1, 3, 5, 3, '" + dia + "', 1, 0);",
            nomeSped("AMBRELSULSUDESTE", 3));
        ASSERT_FALSE(l.empty());
        std::vector<std::string> nfce;
        for (const std::string& x : linhasDe(l, "C100"))
            if (campo(x, 5) == "65") nfce.push_back(campo(x, 8) + " " + campo(x, 11));
        EXPECT_EQ(nfce, (std::vector<std::string>{"5 14032025", "7 "}));
    }
}

// A type-1 SAT link of the month for branch 1's NFC-e 601 (sale 6, till 4): it brings the SAT-linked writer.
const std::string kVinculoSat601 = "INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO,"
                                   " DOC_EXTEMPORANEO) VALUES (1, 1, 6, 4, '2025-03-20', 1, 0);";

// The service values (field 12) of the B020 lines of NFC-e 601.
std::vector<std::string> servicosB020Da601(const std::vector<std::string>& linhas)
{
    std::vector<std::string> b020;
    for (const std::string& x : linhasDe(linhas, "B020"))
        if (campo(x, 8) == "601") b020.push_back(campo(x, 12));
    return b020;
}

// NFC-e 601 of branch 1 (DF): a 20,00 medicine at 18 % and the 45,00 vaccine billed on a service receipt.
// The plain and the SAT-linked writers' C100 leave the vaccine's share out (value, ICMS base and ICMS of
// the sale's header), so that it equals its one C190; the vaccine is declared in B020 alone.
TEST(GerarDemo, AServiceReceiptItemIsLeftOutOfItsNfceC100)
{
    DemoDaFilial demo("1", "1");
    const std::string venda =
        "INSERT INTO EST_TRIB (CD_TRIB_FC, TIPO_REGIME_EMPRESA, ISENTO, ICMS) VALUES ('000', 0, 0, 1);"
        "UPDATE PDV_VD SET VLR_VD = 65, VLR_TOT_PROD = 65 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_VD = 6;"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
        " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, QT_IT, VLR_IT) VALUES (1, 1, 6, 2, '2025-03-20', 1001, 1,"
        " 20, 0, '000', 18, 0, 0, 1, 20);"
        "UPDATE V_PDV_VD_CAB SET VLR_BASE_ICMS = 65, VLR_ICMS = 4.50 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_VD = 6;"
        "INSERT INTO PDV_VD_IT_EST_RPS (CD_EMP, CD_FILIAL, CD_VD, CD_IT) VALUES (1, 1, 6, 1);"
        // the saved apuração with the medicine's debit
        "UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 74.45, VLR_SLD_CREDOR_TRANSPORTAR = 313.79"
        " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES_APURAC = 3;";
    struct Caso {
        const char* nome;
        std::string sql;
    } casos[] = {
        {"simples", venda},
        // a type-1 link of the month brings the SAT-linked writer
        {"vinculada ao SAT", venda + kVinculoSat601},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = demo.publica(c.sql);
        ASSERT_FALSE(l.empty());
        const auto c100 = std::find_if(l.begin(), l.end(), [](const std::string& x) {
            return x.rfind("|C100|", 0) == 0 && campo(x, 5) == "65" && campo(x, 8) == "601";
        });
        ASSERT_NE(c100, l.end());
        EXPECT_EQ(*c100, "|C100|1|0||65|00|001|601|53250311222333000181650010000006011000006019|20032025|20032025|"
                         "20,00|0|0,00|0|20,00|9||||20,00|3,60||||||||");
        EXPECT_EQ(*(c100 + 1), "|C190|000|5102|18|20,00|20,00|3,60|0|0|0|0||");
        EXPECT_NE((c100 + 2)->substr(0, 6), "|C190|");
        EXPECT_EQ(servicosB020Da601(l), std::vector<std::string>{"45,00"});
    }
}

// NFC-e 601 of branch 1 (DF) with the 45,00 vaccine on a service receipt beside a 20,00 medicine cancelled
// at the till: the receipt declares all that is left of the sale, so no NFC-e writer gives it a C100 (the
// plain, the SAT-linked and the XML one), the vaccine is in B020 alone and the month is published.
TEST(GerarDemo, AReceiptOnlySaleBesideAnItemCancelledAtTheTillGetsNoNfceC100)
{
    DemoDaFilial demo("1", "1");
    const std::string venda =
        "INSERT INTO EST_TRIB (CD_TRIB_FC, TIPO_REGIME_EMPRESA, ISENTO, ICMS) VALUES ('000', 0, 0, 1);"
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT,"
        " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, QT_IT, VLR_IT) VALUES (1, 1, 6, 2, '2025-03-20', 1001, 2,"
        " 20, 0, '000', 18, 0, 0, 1, 20);"
        "INSERT INTO PDV_VD_IT_EST_RPS (CD_EMP, CD_FILIAL, CD_VD, CD_IT) VALUES (1, 1, 6, 1);";
    struct Caso {
        const char* nome;
        std::string sql;
    } casos[] = {
        {"simples", venda},
        // a type-1 link of the month: the SAT-linked writer's linked half brings the sale
        {"vinculada ao SAT", venda + kVinculoSat601},
        {"XML", venda + "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'GERA_SPED_XML', '1');"
                        "INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS,"
                        " VLR_ICMS) VALUES (1, 6, 4, 0, 0, 0);"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> l = demo.publica(c.sql);
        ASSERT_FALSE(l.empty());
        for (const std::string& x : linhasDe(l, "C100"))
            EXPECT_FALSE(campo(x, 5) == "65" && campo(x, 8) == "601") << x;
        EXPECT_EQ(servicosB020Da601(l), std::vector<std::string>{"45,00"});
    }
}

// The export file (GERAR_SPED_FISCAL_EXPORTACAO 1) carries by design in its analytic lines what the saved
// apuração leaves out: a coupon invoice's own ICMS (branch 2), a service note's tax (branch 3 with one
// taxed note) and the entries' ICMS-ST (branch 3's entry, with its saved ICMS-ST apuração of zeros or
// none). Each is published with the difference in its list of warnings, E110 and E210 as saved; a C510
// naming an item block 0 does not declare still refuses the export file.
TEST(GerarDemo, AnExportFileIsPublishedWithItsApuracaoAgainstItsAnalyticLinesAsWarnings)
{
    const std::string exportacao2 =
        "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, 'GERAR_SPED_FISCAL_EXPORTACAO', '1')";
    struct Caso {
        const char* nome;
        const char* grupo;
        int16_t filial;
        std::string sql;
        std::vector<std::string> avisos; // in the list beside the published file
        std::vector<std::string> linhas; // of the file: the apuração as saved
    };
    const Caso casos[] = {
        {"filial 2", "1", 2, exportacao2,
         {"registro E110, campo VL_TOT_DEBITOS: \"22,32\", a soma do ICMS dos analíticos de saída dos documentos do "
          "período dá 24,90"},
         {"|E110|22,32|"}},
        {"filial 3 com uma nota de serviço tributada", "2", 3,
         // branch 1's note 3101 (8,50 of tax), taken by branch 3 from its own supplier
         "CREATE TEMP TABLE NOTA AS SELECT * FROM EST_NF_ENT_IT_SPED WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = 107;"
         "UPDATE NOTA SET CD_FILIAL = 3, CD_DOC = 307;"
         "UPDATE NOTA SET (COD_PART, CD_ORIG, NOME_PART, UF, COD_IBGE, CGC_CPF, INSC_EST, ENDERECO, BAIRRO, NUMERO) ="
         " (SELECT COD_PART, CD_ORIG, NOME_PART, UF, COD_IBGE, CGC_CPF, INSC_EST, ENDERECO, BAIRRO, NUMERO"
         " FROM EST_NF_ENT_IT_SPED WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_DOC = 301 LIMIT 1);"
         "INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM NOTA",
         {"registro E110, campo VL_TOT_CREDITOS: \"0,00\", a soma do ICMS dos analíticos de entrada dos documentos do "
          "período dá 8,50"},
         {"|E110|3,60|0,00|0,00|0,00|0,00|108,00|"}},
        {"filial 3, apuração do ICMS-ST de zeros", "2", 3,
         "UPDATE CTB_APURA_ICMS_ST SET VLR_OUT_CRED_ST = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 3",
         {"registro E210, campo VL_OUT_CRED_ST: 0,00, os E220 deste campo e o ICMS-ST da UF dos documentos do período "
          "somam 108,00"},
         {"|E200|SP|01032025|31032025|", "|E210|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
        {"filial 3 sem apuração do ICMS-ST", "2", 3,
         "DELETE FROM CTB_APURA_ICMS_ST WHERE CD_EMP = 1 AND CD_FILIAL = 3",
         {"registro E001: falta o E200 da UF SP: o ICMS-ST dos analíticos dos documentos do período soma 108,00"},
         {"|E001|0|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        DemoDaFilial demo(c.grupo, std::to_string(c.filial));
        const std::string nome = nomeSped(c.filial == 2 ? "AMBRELCENTROOESTE" : "AMBRELSULSUDESTE", c.filial, true);
        const std::vector<std::string> l = demo.publica(c.sql, nome);
        for (const std::string& linha : c.linhas)
            EXPECT_TRUE(std::any_of(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(linha, 0) == 0; }))
                << linha;
        if (c.linhas.back() == "|E001|0|") {
            EXPECT_TRUE(linhasDe(l, "E200").empty());
        }
        const std::string lista = demo.lista(nome);
        for (const std::string& aviso : c.avisos)
            EXPECT_TRUE(contem(lista, "aviso: linha ") && contem(lista, aviso)) << lista;
        EXPECT_FALSE(contem(lista, "erro: ")) << lista;
    }
    // the export file of branch 1 whose energy bill's items name no registered product is refused
    DemoDaFilial demo("1", "1");
    const Saida s = demo.roda(
        "UPDATE PRC_FILIAL_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND "
        "CD_CHAVE = 'GERAR_SPED_FISCAL_EXPORTACAO';"
        "UPDATE EST_NF_ENT_IT_SPED SET COD_ITEM = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = 112");
    EXPECT_EQ(s.codigo, 1) << s.texto;
    EXPECT_TRUE(contem(demo.lista(nomeSped("AMBRELCENTROOESTE", 1, true)),
                       "registro C510, campo COD_ITEM: \"0\" não declarado no registro 0200"))
        << s.texto;
}

// The export file is refused for a wrong saved apuração as the file for the authority is: what its layout
// adds by design sets apart only the amounts it names. Branch 2's export file with the saved debit raised
// by 50,00, and branch 3's with output 3501's ICMS-ST retained for a Paraná customer and no ICMS-ST
// apuração saved for PR, are refused naming E110's debits and the missing E200; the export file the month
// had stays as it was.
TEST(GerarDemo, AnExportFileWithAWrongApuracaoIsRefused)
{
    struct Caso {
        const char* nome;
        const char* grupo;
        int16_t filial;
        std::string sql;
        const char* erro; // a line of the list beside the refused file, after "erro: linha N, "
    };
    const Caso casos[] = {
        {"filial 2 com o débito gravado acrescido de 50,00", "1", 2,
         "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, "
         "'GERAR_SPED_FISCAL_EXPORTACAO', '1');"
         "UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = VLR_TOT_DEBITO + 50 WHERE CD_EMP = 1 AND CD_FILIAL = 2"
         " AND MES_APURAC = 3",
         "registro E110, campo VL_TOT_DEBITOS: \"72,32\", a soma do ICMS dos analíticos de saída dos "
         "documentos do "
         "período dá 24,90"},
        {"filial 3 com o ICMS-ST de uma saída ao Paraná", "2", 3,
         "UPDATE V_SPED_EST_NF_SAI SET CST_ICMS = '030', CFOP = '6403', UF = 'PR', COD_IBGE = '4106902',"
         " VLR_BASE_SUBS = 100, VLR_ICMS_SUBS = 12, VLR_BASE_ICMS_SUBS_CAB = 100, VLR_ICMS_SUBS_CAB = 12,"
         " VLR_NF = 92 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_DOC = 3501;"
         "UPDATE V_EST_NF_SAI SET CD_TRIB_FC = '030', CD_NT_OP_FC = '6403', VLR_BASE_SUBS = 100, "
         "VLR_ICMS_SUBS = 12,"
         " SUBS_TRIB = 1 WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_NF = 3501",
         "registro E001: falta o E200 da UF PR: o ICMS-ST dos analíticos dos documentos do período soma "
         "12,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        DemoDaFilial demo(c.grupo, std::to_string(c.filial));
        const std::string nome =
            nomeSped(c.filial == 2 ? "AMBRELCENTROOESTE" : "AMBRELSULSUDESTE", c.filial, true);
        // the export file the demo month published before, if any, stays as it was
        const bool antes = fs::exists(demo.caminho(nome));
        const std::string publicado = antes ? leBytes(demo.caminho(nome)) : std::string();
        // (branch 3's, published with the entry's ICMS-ST that its saved apuração leaves out as a warning)
        if (antes) {
            EXPECT_TRUE(contem(demo.lista(nome), "aviso: linha ") &&
                        contem(demo.lista(nome), "registro E210, campo VL_OUT_CRED_ST: 0,00"))
                << demo.lista(nome);
        }
        const Saida s = demo.roda(c.sql);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        const std::string lista = demo.lista(nome);
        const std::size_t achado = lista.find(c.erro);
        ASSERT_NE(achado, std::string::npos) << lista;
        const std::size_t linha = lista.rfind('\n', achado) + 1;
        EXPECT_EQ(lista.compare(linha, 12, "erro: linha "), 0) << lista.substr(linha, achado - linha);
        ASSERT_EQ(fs::exists(demo.caminho(nome)), antes);
        if (antes) {
            EXPECT_TRUE(leBytes(demo.caminho(nome)) == publicado);
        }
    }
}

// The demo's rows make both files of a branch: branch 1's export file lists its service notes under
// codes of their own (their analytic lines alone, their freight indicator and goods value) and its energy
// bill's items under the registered product; branch 3's file for the authority, whose entry's ICMS-ST is
// an own credit (C197) and whose saved ICMS-ST apuração has none, is published clean.
TEST(GerarDemo, BranchOnesExportFileAndBranchThreesFileForTheAuthorityArePublished)
{
    {
        SCOPED_TRACE("filial 1, exportação");
        DemoDaFilial demo("1", "1");
        const std::string nome = nomeSped("AMBRELCENTROOESTE", 1, true);
        const std::vector<std::string> l = demo.publica(
            "UPDATE PRC_FILIAL_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND "
            "CD_CHAVE = 'GERAR_SPED_FISCAL_EXPORTACAO'",
            nome);
        ASSERT_FALSE(l.empty());
        // note 3101 with its own analytic lines alone (on code 110 it took the CT-e 5001's too)
        const std::string nota = "|C100|0|1|FOR-902|01|00|1|3101||07032025|08032025|350,00|2|0,00|0,00|350,00|9|0,00|0|"
                                 "0,00|350,00|8,50|0,00|0,00|0,00|0,00|0,00|0|0|";
        const auto doc = std::find(l.begin(), l.end(), nota);
        ASSERT_NE(doc, l.end()) << ::testing::PrintToString(linhasDe(l, "C100"));
        std::vector<std::string> analiticas;
        for (auto it = doc + 1; it != l.end() && it->rfind("|C100|", 0) != 0; ++it)
            if (it->rfind("|C190|", 0) == 0) analiticas.push_back(*it);
        EXPECT_EQ(analiticas, (std::vector<std::string>{"|C190|000|1933|2|300,00|300,00|6,00|0,00|0,00|0|0,00||",
                                                        "|C190|000|1933|5|50,00|50,00|2,50|0,00|0,00|0|0,00||"}));
        EXPECT_EQ(linhasDe(l, "C510"),
                  (std::vector<std::string>{
                      "|C510|1|1090||1|01|200,00|0,00|000|1253|200,00|18,00|36,00|0,00||0,00||FOR-900|1,30|6,00||",
                      "|C510|2|1090||1|01|100,00|0,00|000|1253|100,00|12,00|12,00|0,00||0,00||FOR-900|0,65|3,00||"}));
        EXPECT_TRUE(std::count(l.begin(), l.end(), "|0200|1090|ENERGIA ELETRICA|||UN|99|||||||"));
        // the note's tax is in the analytic lines and not in the saved apuração
        EXPECT_TRUE(contem(demo.lista(nome), "aviso: linha 108, registro E110, campo VL_TOT_CREDITOS: \"288,24\", a soma do "
                                             "ICMS dos analíticos de entrada dos documentos do período dá 296,74"))
            << demo.lista(nome);
    }
    {
        SCOPED_TRACE("filial 3, arquivo da autoridade");
        DemoDaFilial demo("2", "3");
        const std::string nome = nomeSped("AMBRELSULSUDESTE", 3);
        const std::vector<std::string> l = demo.publica(
            "DELETE FROM PRC_FILIAL_CONFIG WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_CHAVE = 'GERAR_SPED_FISCAL_EXPORTACAO'",
            nome);
        EXPECT_EQ(linhasDe(l, "E110"),
                  std::vector<std::string>{"|E110|3,60|0,00|0,00|0,00|0,00|108,00|0,00|0,00|0,00|0,00|0,00|0,00|104,40|0,00|"});
        EXPECT_EQ(linhasDe(l, "E200"), std::vector<std::string>{"|E200|SP|01032025|31032025|"});
        EXPECT_EQ(linhasDe(l, "E210"),
                  std::vector<std::string>{"|E210|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"});
        EXPECT_EQ(demo.lista(nome), "");
    }
}
