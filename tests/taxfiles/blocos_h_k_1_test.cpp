// SPED blocks H (inventory), K (simplified stock) and 1 (1010, 1600, 1601) written from fixture
// branches 7 and 8 on the embedded engine.
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/block1/bloco_1.h"
#include "taxfiles/sped/blockH/bloco_h.h"
#include "taxfiles/sped/blockK/bloco_k.h"
#include "taxfiles/sped/entradas_c100.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/pasta_temporaria.h"
#include "support/plano_consulta.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;

namespace {

// Products 1-3 (type 0) and 4 (type 4) in section 1 or 2, product 5 in section 9 (never ticked).
const char* kBase = R"SQL(
INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES
 (1, 7, 1, 0), (1, 7, 2, 0), (1, 7, 3, 0), (1, 7, 4, 4), (1, 7, 5, 0), (1, 8, 1, 0), (1, 8, 2, 10);
INSERT INTO EST_PROD_EST_ARV_MERCADOLOGICA (CD_EMP, CD_PROD, CD_ARV_MERC_LINHA) VALUES
 (1, 1, 1), (1, 2, 1), (1, 3, 2), (1, 4, 1), (1, 5, 9);
INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD) VALUES
 (1, 7, 2, '2024-01-31', 3, 1.005),
 (1, 7, 1, '2024-01-31', 10, 2.333),
 (1, 7, 3, '2024-01-31', 1.5, 7),
 (1, 7, 4, '2024-01-31', 2, 5),
 (1, 7, 5, '2024-01-31', 2, 5),
 (1, 8, 1, '2024-01-31', 5, 2),
 (1, 7, 1, '2024-03-31', 4, 1), (1, 7, 2, '2024-03-31', 2.5, 1), (1, 7, 3, '2024-03-31', 1, 1),
 (1, 7, 4, '2024-03-31', 9, 1), (1, 8, 1, '2024-03-31', 6, 1);
INSERT INTO UFD_EST_PROD_TRIB (CD_EMP, CD_FILIAL, CD_PROD, QT_EST, VLR_PROD, CD_TRIB_FC, VLR_BASE_ICMS, VLR_ICMS) VALUES
 (1, 7, 1, 10, 2.333, 60, 0, 0),
 (1, 8, 1, 5, 2, 0, 10, 1.8),
 (1, 7, 2, 3, 1.005, 0, 3.02, 0.54),
 (1, 7, 3, 1.5, 7, 20, 10.5, 1.26),
 (1, 7, 4, 2, 5, 0, 10, 1.2);
INSERT INTO V_SPED_FISCAL_REG_H010 (CD_EMP, CD_FILIAL, CD_PROD, DATA_DOC) VALUES
 (1, 7, 2, '2024-03-05'), (1, 7, 2, '2024-03-06'), (1, 7, 3, '2024-04-02');
INSERT INTO COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT (CD_EMP, CD_FILIAL, CD_PROD, COMP_REST_RS_DT_CALC_VLR_MEDIO,
  COMP_REST_RS_ESTQ_INI_DIA, COMP_REST_RS_VLR_MEDIO_BASE_ITEM, COMP_REST_RS_VLR_MEDIO_UNIT_ICMS_OP,
  COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST, COMP_REST_RS_VLR_MEDIO_UNIT_ICMS_ST, COMP_REST_RS_VLR_MEDIO_UNIT_FECOP_ST)
 VALUES
 (1, 7, 2, '2024-02-29', 4, 2.505, 0.3, 2.9, 0.2, 0.05),
 (1, 7, 1, '2024-02-29', 7, 1.1, 0.1, 1.5, 0.15, 0);
INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CGC_CPF, CD_CID, CONS_FINAL, STS_CLI) VALUES
 (1, 500, 'Crédito SA', '11.111.111/0001-11', NULL, 0, 0), (1, 501, 'Débito SA', '22.222.222/0001-22', NULL, 0, 0);
INSERT INTO RC_ADM_CARTAO (CD_EMP, CD_ADM_CARTAO, TP_ADM) VALUES (1, 1, 0), (1, 2, 2), (1, 3, 1), (1, 4, 4);
INSERT INTO RC_ADM_CARTAO_RC_CLI (CD_EMP, CD_ADM_CARTAO, CD_CLI) VALUES (1, 1, 500), (1, 2, 500), (1, 3, 501), (1, 4, 501);
INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 7, 1);
INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES
 (1, 7, 1, 1, '2024-03-05', 0, 0), (1, 7, 2, 1, '2024-03-06', 0, 0), (1, 7, 3, 1, '2024-03-07', 0, 0),
 (1, 7, 4, 1, '2024-03-08', 1, 0), (1, 7, 5, 1, '2024-04-01', 0, 0);
INSERT INTO PDV_VD_TEF (CD_EMP, CD_FILIAL, CD_VD, CD_ADM_CARTAO, VL_CARTAO, CANCEL_TEF) VALUES
 (1, 7, 1, 1, 10.5, 0), (1, 7, 1, 2, 4.5, NULL), (1, 7, 2, 3, 20, 0), (1, 7, 2, 1, 99, 1),
 (1, 7, 3, 1, 50, 0), (1, 7, 4, 1, 70, 0), (1, 7, 5, 1, 80, 0), (1, 7, 1, 4, 3, 0);
INSERT INTO PDV_VD_CANCEL_TEF (CD_EMP, CD_FILIAL, CD_VD) VALUES (1, 7, 3);
)SQL";

// A restitution entry of product 1 (CFOP 1403 with ST) and one that the CST/value conditions leave out.
const char* kEntradas =
    "INSERT INTO #ENTRADAS_C100 (CD_EMP, CD_FILIAL, CD_DOC, COD_ITEM, DT_ENT_SAI, CST_ICMS, POSSUI_DARE, "
    "VLR_BASE_SUBS, VLR_ICMS_SUBS, VLR_BASE_ICMS_RET_IT, VLR_ICMS_RET_IT, CFOP) VALUES "
    "(1, 7, 1, 1, '2024-03-10', '060', 0, 10, 1, 0, 0, '1.403'), "
    "(1, 7, 2, 1, '2024-03-11', '000', 0, 0, 0, 0, 0, '1403')";

class BlocosHK1 : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gCodEmpresa = 1;
        ExecutaComando(SqlCriaEntradasC100());
        ExecutaComando(kEntradas);
        g.mCodVersao = "018";
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
        o.MSK_DT_INVENT = "01/2024";
        o.LST_TP_RELA = {1, 2};
        o.LST_GRP_ECON = {1};
    }

    Linhas gera(const std::function<void()>& escreve, bool confereLayout = true)
    {
        return teste::linhasEscritas(g, pasta.caminho() / "SPED.txt", escreve, confereLayout);
    }
    Linhas blocoH(const std::string& filiais = "7", bool confereLayout = true)
    {
        Linhas l = gera([&] { GeraReg_Sped_Bloco_H(g, o, filiais); }, confereLayout);
        confereTotais(l);
        return l;
    }
    Linhas blocoK(const std::string& filiais = "7")
    {
        return gera([&] { GeraReg_Sped_Bloco_K(g, o, filiais); });
    }

    // Each H005 value is the sum of field 6 of the H010 lines under it.
    static void confereTotais(const Linhas& l)
    {
        std::optional<Decimal> vlInv;
        Decimal soma;
        auto fecha = [&] {
            if (vlInv) {
                EXPECT_EQ(*vlInv, soma);
            }
        };
        for (const std::string& linha : l) {
            Linhas c = teste::camposLinha(linha);
            if (c.empty()) continue;
            if (c[0] == "H005" || c[0] == "H990") {
                fecha();
                vlInv = c[0] == "H005" ? Decimal::deTextoBr(c[2]) : std::nullopt;
                soma = Decimal();
            } else if (c[0] == "H010") {
                soma = soma + *Decimal::deTextoBr(c[5]);
            }
        }
    }

    teste::BancoTeste banco{kBase};
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(BlocosHK1, InventoryOfTheReferenceMonth)
{
    o.CHK_INVENT = true;
    EXPECT_EQ(blocoH(), (Linhas{
                            "|H001|0|",
                            // the sum of the items as written (3 x 1,01, not 3 x 1,005)
                            "|H005|31012024|46,83|01|",
                            "|H010|1|UN|10|2,33|23,30|0|||0|2,33|",
                            "|H010|2|UN|3|1,01|3,03|0|||0|1,01|",
                            "|H010|3|UN|1,5|7,00|10,50|0|||0|7,00|",
                            "|H010|4|UN|2|5,00|10,00|0|||0|5,00|",
                            "|H990|7|",
                        }));
    EXPECT_EQ(g.mDataInventario, "31/01/2024");
    EXPECT_EQ(g.qtdReg("H005"), 1);
    EXPECT_EQ(g.qtdReg("H010"), 4);

    // layout 005: no motive in H005, no income-tax value in H010
    g = ContextoGeracao();
    g.mCodVersao = "005";
    Linhas l = blocoH("7", false);
    EXPECT_EQ(l[1], "|H005|31012024|46,83|");
    EXPECT_EQ(l[2], "|H010|1|UN|10|2,33|23,30|0|||0|");

    // no inventory at the reference month
    o.MSK_DT_INVENT = "05/2024";
    g = ContextoGeracao();
    g.mCodVersao = "018";
    EXPECT_EQ(blocoH(), (Linhas{"|H001|1|", "|H990|2|"}));
}

// The inventory's query sums the quantities and values and keeps positive quantities only: a NULL or a
// value beyond MONEY's range stops the block naming branch, product and column.
TEST_F(BlocosHK1, InventoryQuantityOrValueNullOrBeyondItsFieldStopsNamingBranchProductAndColumn)
{
    o.CHK_INVENT = true;
    const char* linha = " WHERE CD_FILIAL = 7 AND DT_REF = '2024-01-31' AND CD_PROD = ";
    const struct {
        std::string altera, desfaz, mensagem;
    } casos[] = {
        {std::string("UPDATE EST_PROD_INVENTARIO SET QT_EST = NULL") + linha + "2",
         std::string("UPDATE EST_PROD_INVENTARIO SET QT_EST = 3") + linha + "2",
         "Valor nulo na coluna QT_EST do documento inventário, produto 2 da filial 7"},
        {std::string("UPDATE EST_PROD_INVENTARIO SET VLR_PROD = 1e27") + linha + "3",
         std::string("UPDATE EST_PROD_INVENTARIO SET VLR_PROD = 7") + linha + "3",
         "Estouro: valor fora do limite na coluna VLR_PROD do documento inventário, produto 3 da filial 7"},
    };
    auto novo = [&] {
        g = ContextoGeracao();
        g.mCodVersao = "018";
    };
    const Linhas antes = blocoH();
    for (const auto& c : casos) {
        ExecutaComando(c.altera);
        novo();
        try {
            blocoH();
            ADD_FAILURE() << c.altera;
        } catch (const ErroSistema& e) {
            EXPECT_NE(e.descricao().find(c.mensagem), std::string::npos) << e.descricao();
        }
        ExecutaComando(c.desfaz);
    }
    novo();
    EXPECT_EQ(blocoH(), antes);
}

TEST_F(BlocosHK1, ChangeOfTaxationWritesOneItemPerTaxCode)
{
    o.CHK_INVENT = true;
    o.CHK_INVENTARIO_TRIB = true;
    g.mFilialNaoOptanteRotRS = 0;
    Linhas l = blocoH("7,8");
    EXPECT_EQ(l, (Linhas{
                     "|H001|0|",
                     "|H005|31012024|56,83|02|",
                     "|H010|1|UN|5|2,00|10,00|0|||0||",
                     "|H020|000|10,00|1,80|",
                     "|H010|1|UN|10|2,33|23,30|0|||0||",
                     "|H020|060|0,00|0,00|",
                     "|H010|2|UN|3|1,01|3,03|0|||0||",
                     "|H020|000|3,02|0,54|",
                     "|H010|3|UN|1,5|7,00|10,50|0|||0||",
                     "|H020|020|10,50|1,26|",
                     "|H010|4|UN|2|5,00|10,00|0|||0||",
                     "|H020|000|10,00|1,20|",
                     "|H990|13|",
                 }));

    // an inventory row without a result of UFD_EST_PROD_TRIB stops the file, naming the product
    ExecutaComando("DELETE FROM UFD_EST_PROD_TRIB WHERE CD_PROD = 4");
    try {
        blocoH("7");
        ADD_FAILURE() << "no error";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("produto 4"), std::string::npos) << e.descricao();
    }
}

TEST_F(BlocosHK1, RioGrandeDoSulRestitutionInventory)
{
    // case A: motive 01 at the inventory month, then 06 at the month before the final date's
    g.mFilialNaoOptanteRotRS = 1;
    o.CHK_INVENT = true;
    o.CHK_INVENTARIO_TRIB = true;
    Linhas l = blocoH();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[1], "|H005|31012024|46,83|01|");
    Linhas m06(std::find(l.begin(), l.end(), "|H005|29022024|17,74|06|"), l.end());
    EXPECT_EQ(m06, (Linhas{
                       "|H005|29022024|17,74|06|",
                       // the entry of product 1 and the two view rows of product 2 (one line)
                       "|H010|1|UN|7|1,10|7,70|0|||0||",
                       "|H030|0,10|1,50|0,15|0,00|",
                       "|H010|2|UN|4|2,51|10,04|0|||0||",
                       "|H030|0,30|2,90|0,25|0,05|",
                       "|H990|12|",
                   }));
    EXPECT_EQ(g.mDataInventario, "29/02/2024");

    // case C in January: 31/12 of the year before, valued without rows
    o.CHK_INVENT = o.CHK_INVENTARIO_TRIB = false;
    o.MSK_DT1 = "01/01/2024";
    o.MSK_DT2 = "31/01/2024";
    g = ContextoGeracao();
    g.mCodVersao = "018";
    g.mFilialNaoOptanteRotRS = 1;
    EXPECT_EQ(blocoH(), (Linhas{"|H001|0|", "|H005|31122023|0,00|06|", "|H990|3|"}));
    EXPECT_EQ(g.mDataInventario, "31/12/2023");
}

TEST_F(BlocosHK1, SimplifiedStock)
{
    o.CHK_BLOCO_K = true;
    g.mCodVersao = "017";
    // products 1-3 of branch 7 (4 is of an excluded type): K990 counts 7 lines
    EXPECT_EQ(blocoK(), (Linhas{"|K001|0|", "|K010|0|", "|K100|01032024|31032024|", "|K200|31032024|1|4|0||",
                                "|K200|31032024|2|2,5|0||", "|K200|31032024|3|1|0||", "|K990|7|"}));
    EXPECT_EQ(g.mDataInventario, "31/03/2024");
    EXPECT_EQ(g.mMesReferencia, 3);

    o.MSK_DT2 = "29/02/2024";
    g = ContextoGeracao();
    g.mCodVersao = "017";
    EXPECT_EQ(blocoK(), (Linhas{"|K001|1|", "|K990|2|"}));
    EXPECT_EQ(g.qtdLinBloco('K'), 2);
}

// A period ending mid-month (a branch closing on 15/03): each branch is read at its own date, the stock
// saved for the final date, else the month end's when the branch keys nothing after the final date in
// that month that may change its stock; the products are summed over the branches and K200 is dated the
// final date.
TEST_F(BlocosHK1, StockOfAPeriodEndingMidMonthIsReadPerBranch)
{
    o.CHK_BLOCO_K = true;
    o.MSK_DT2 = "15/03/2024";
    const char* estoque15 = "INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD) "
                            "VALUES (1, 7, 1, '2024-03-15', 20, 1), (1, 7, 2, '2024-03-15', 1, 1)";
    // natures: a purchase or sale (901), the bills of C500 and D500 and a service (945 to 932), one
    // without its kind (999); branch 8's product 6 has no kind
    ExecutaComando(
        "INSERT INTO GLB_MOV_OP (CD_MOV_OP, TP_MOV) VALUES (901, 1), (945, 45), (946, 46), (947, 47), "
        "(963, 63), (932, 32), (999, NULL)");
    ExecutaComando("INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 8, 6, NULL)");
    // an invoice of branch 8 on a day after 15/03 (status and nature as SQL) and its items' products
    auto nota = [](const char* tabela, const char* data, int nf, int dia, const char* situacao,
                   const char* natureza, std::vector<const char*> produtos) {
        const std::string d = "'2024-03-" + std::to_string(dia) + "'", n = std::to_string(nf);
        std::vector<std::string> sql = {
            std::string("INSERT INTO ") + tabela + " (CD_EMP, CD_FILIAL, CD_NF, " + data +
            ", STS_NF, CD_NT_MOV) VALUES (1, 8, " + n + ", " + d + ", " + situacao + ", " + natureza + ")"};
        int item = 0;
        for (const char* p : produtos)
            sql.push_back(std::string("INSERT INTO ") + tabela + "_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, " +
                          data + ", CD_PROD) VALUES (1, 8, " + n + ", " + std::to_string(++item) + ", " + d +
                          ", " + p + ")");
        return sql;
    };
    auto entrada = [&](int nf, int dia, const char* situacao, const char* natureza,
                       std::vector<const char*> produtos) {
        return nota("EST_NF_ENT", "DT_ENT", nf, dia, situacao, natureza, std::move(produtos));
    };
    auto saida = [&](int nf, int dia, const char* situacao, const char* natureza,
                     std::vector<const char*> produtos) {
        return nota("EST_NF_SAI", "DT_EMI_NF", nf, dia, situacao, natureza, std::move(produtos));
    };
    auto junta = [](std::vector<std::vector<std::string>> partes) {
        std::vector<std::string> r;
        for (const auto& p : partes)
            r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    const Linhas fimDoMes = {"|K200|15032024|1|10|0||", "|K200|15032024|2|2,5|0||", "|K200|15032024|3|1|0||"};
    struct Caso {
        const char* nome;
        std::vector<std::string> sql;
        const char* filiais;
        Linhas k200;                     // published: the K200 lines
        std::vector<std::string> parada; // stopped: texts of the message
    };
    const Caso casos[] = {
        // the sale of 01/04 is the next month's
        {"month end only, nothing after the final date",
         {},
         "7,8",
         {"|K200|15032024|1|10|0||", "|K200|15032024|2|2,5|0||", "|K200|15032024|3|1|0||"},
         {}},
        {"branch 7 at the final date, branch 8 at the month end",
         {estoque15},
         "7,8",
         {"|K200|15032024|1|26|0||", "|K200|15032024|2|1|0||"},
         {}},
        {"a branch without stock at either date adds nothing",
         {},
         "7,9",
         {"|K200|15032024|1|4|0||", "|K200|15032024|2|2,5|0||", "|K200|15032024|3|1|0||"},
         {}},
        {"another company's entry is not the branch's",
         {"INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, DT_ENT) VALUES (2, 8, 81, '2024-03-20')"},
         "7,8",
         {"|K200|15032024|1|10|0||", "|K200|15032024|2|2,5|0||", "|K200|15032024|3|1|0||"},
         {}},
        {"an entry after the final date",
         {estoque15,
          "INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, DT_ENT) VALUES (1, 8, 81, '2024-03-20')"},
         "7,8",
         {},
         {"K200", "filial 8", "15/03/2024", "31/03/2024", "a NF de entrada 81 de 20/03/2024"}},
        {"a stock count on the month's last day, with its time",
         {"INSERT INTO EST_PROD_BALAN (CD_EMP, CD_FILIAL, CD_BALAN, DT_CAD, STS_BALAN) VALUES "
          "(1, 8, 3, '2024-03-31 17:30:00', 2)"},
         "7,8",
         {},
         {"filial 8", "15/03/2024", "31/03/2024", "o balanço 3 de 31/03/2024"}},
        {"the earliest row is named",
         {"INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
          "(1, 7, 9, 1, '2024-03-18', 0, 0)",
          "INSERT INTO EST_NF_SAI (CD_EMP, CD_FILIAL, CD_NF, DT_EMI_NF) VALUES (1, 7, 72, '2024-03-19'), "
          "(1, 7, 71, '2024-03-16 10:00:00')"},
         "7,8",
         {},
         {"filial 7", "a NF de saída 71 de 16/03/2024"}},
        // the checks before K200 read branch 8 at the month end, where block K reads it
        {"a negative stock at the date the branch is read",
         {estoque15, "INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 8, 3, 0)",
          "INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD) VALUES "
          "(1, 8, 3, '2024-03-31', -2, 1)"},
         "7,8",
         {},
         {"Estoque negativo no inventário de 31/03/2024", "filial 8", "produto 3"}},
        // rows after the final date known not to change the stock K200 reads leave the month end's
        {"a cancelled entry, output and sale",
         junta({entrada(81, 20, "1", "901", {"1"}),
                saida(82, 21, "2", "901", {"1"}),
                {"INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
                 "(1, 8, 9, 1, '2024-03-22', 1, 0)"}}),
         "7,8",
         fimDoMes,
         {}},
        {"bills and services, though of a stock item",
         junta({entrada(81, 20, "0", "945", {"1"}), entrada(82, 20, "0", "946", {"1"}),
                entrada(83, 20, "0", "947", {"1"}), entrada(84, 20, "0", "963", {"1"}),
                entrada(85, 20, "0", "932", {"1"}), saida(86, 20, "0", "932", {"1"})}),
         "7,8",
         fimDoMes,
         {}},
        // product 2 is of type 10; product 3 is no product of branch 8
        {"invoices of no product K200 lists",
         junta({entrada(81, 20, "0", "901", {"2", "3"}), saida(82, 20, "0", "901", {"2"})}),
         "7,8",
         fimDoMes,
         {}},
        {"an output of a stock item beside one that is not",
         saida(81, 20, "0", "901", {"2", "1"}),
         "7,8",
         {},
         {"K200", "filial 8", "15/03/2024", "31/03/2024", "a NF de saída 81 de 20/03/2024"}},
        {"an entry without its status",
         entrada(81, 20, "NULL", "901", {"1"}),
         "7,8",
         {},
         {"filial 8", "a NF de entrada 81 de 20/03/2024"}},
        {"an entry without its nature",
         entrada(81, 20, "0", "NULL", {"1"}),
         "7,8",
         {},
         {"a NF de entrada 81 de 20/03/2024"}},
        {"an entry of a nature not registered",
         entrada(81, 20, "0", "9999", {"1"}),
         "7,8",
         {},
         {"a NF de entrada 81 de 20/03/2024"}},
        {"an entry of a nature without its kind",
         entrada(81, 20, "0", "999", {"1"}),
         "7,8",
         {},
         {"a NF de entrada 81 de 20/03/2024"}},
        {"an output of a product without its kind",
         saida(81, 20, "0", "901", {"6"}),
         "7,8",
         {},
         {"a NF de saída 81 de 20/03/2024"}},
        {"an output item without its product",
         saida(81, 20, "0", "901", {"NULL"}),
         "7,8",
         {},
         {"a NF de saída 81 de 20/03/2024"}},
        {"an output without items",
         saida(81, 20, "0", "901", {}),
         "7,8",
         {},
         {"a NF de saída 81 de 20/03/2024"}},
        {"a sale without its status",
         {"INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
          "(1, 8, 9, 1, '2024-03-20', NULL, 0)"},
         "7,8",
         {},
         {"filial 8", "a venda 9 de 20/03/2024"}},
        // the earliest row that may change the stock, after earlier ones that do not
        {"the earliest row that may move the stock is named",
         junta({saida(71, 16, "1", "901", {"1"}), entrada(72, 16, "0", "945", {"1"}),
                saida(73, 17, "0", "901", {"2"}), entrada(74, 19, "0", "901", {"1"}),
                saida(75, 20, "0", "901", {"1"})}),
         "7,8",
         {},
         {"filial 8", "a NF de entrada 74 de 19/03/2024"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // the fixture back as it was before the earlier cases
        for (const char* sql :
             {"DELETE FROM EST_NF_ENT", "DELETE FROM EST_NF_SAI", "DELETE FROM EST_NF_ENT_IT",
              "DELETE FROM EST_NF_SAI_IT", "DELETE FROM EST_PROD_BALAN", "DELETE FROM PDV_VD WHERE CD_VD > 5",
              "DELETE FROM EST_PROD_CPL WHERE CD_FILIAL = 8 AND CD_PROD = 3",
              "DELETE FROM EST_PROD_INVENTARIO WHERE DT_REF = '2024-03-15' OR QT_EST < 0"})
            ExecutaComando(sql);
        for (const std::string& sql : c.sql)
            ExecutaComando(sql);
        g = ContextoGeracao();
        g.mCodVersao = "016";
        try {
            Linhas l = blocoK(c.filiais);
            EXPECT_TRUE(c.parada.empty()) << "published";
            ASSERT_GE(l.size(), 4u);
            EXPECT_EQ(l[1], "|K100|01032024|15032024|");
            EXPECT_EQ(Linhas(l.begin() + 2, l.end() - 1), c.k200);
            EXPECT_EQ(l.back(), "|K990|" + std::to_string(l.size()) + "|");
        } catch (const ErroSistema& e) {
            EXPECT_FALSE(c.parada.empty()) << e.descricao();
            for (const std::string& t : c.parada)
                EXPECT_NE(e.descricao().find(t), std::string::npos) << t << "\n" << e.descricao();
        }
    }
}

TEST_F(BlocosHK1, Register1010ByVersion)
{
    o.OPT_IND_EXP_SIM = true;
    o.OPT_IND_CART_SIM = true;
    g.mExisteC185 = 1;
    g.mFilialNaoOptanteRotRS = 1;
    struct Caso {
        const char *versao, *uf, *linha;
    } casos[] = {
        {"012", "SP", "|1010|S|N|N|N|N|N|S|N|N|"},
        {"013", "PE", "|1010|S|N|N|N|N|N|S|N|N|S|S|S|"},
        {"014", "SP", "|1010|S|N|N|N|N|N|S|N|N|N|N|N|S|"},
        {"016", "SP", "|1010|S|N|N|N|N|N|N|N|N|N|N|N|S|"},
    };
    for (const Caso& c : casos) {
        g.mCodVersao = c.versao;
        g.mUfFilial = c.uf;
        EXPECT_EQ(Registro1010(g, o, {true, true}).linha(), c.linha) << c.versao;
    }
    // the card and restitution answers say what block 1 holds, whatever the window answered
    g.mCodVersao = "014";
    g.mUfFilial = "SP";
    EXPECT_EQ(Registro1010(g, o, {false, false}).linha(), "|1010|S|N|N|N|N|N|N|N|N|N|N|N|N|");
}

TEST_F(BlocosHK1, CardTotalsNameTheParticipantsOf0150)
{
    g.mCodVersao = "015";
    // 500: credit only (10,50 + 4,50; the flagged, cancelled and other-period payments left out);
    // 501: debit 20 (type 4 is neither)
    EXPECT_EQ(gera([&] { GeraReg_Sped_1600_Total_Op_Cartao(g, o, "7"); }),
              (Linhas{"|1600|CLI-500|15,00|0,00|", "|1600|CLI-501|0,00|20,00|"}));
    g.mCodVersao = "017";
    Linhas l = gera([&] { GeraReg_Sped_1601_Pagamentos_Eletronicos(g, o, "7"); });
    EXPECT_EQ(l, (Linhas{"|1601|CLI-500||15,00|0|0|", "|1601|CLI-501||20,00|0|0|"}));
    EXPECT_TRUE(VendasCartao(o, "7"));
    EXPECT_FALSE(VendasCartao(o, "8"));

    // 0150 declares the same card participants
    db::Recordset p = AbreConsulta(Sql0150(g, o, "7"));
    Linhas codigos;
    for (; !p.eof(); p.moveNext())
        codigos.push_back(p["ID_PARTICIPANTE"].texto());
    EXPECT_EQ(codigos, (Linhas{"CLI-500", "CLI-501"}));

    // without an economic group neither is written
    o.LST_GRP_ECON.clear();
    EXPECT_EQ(gera([&] { GeraReg_Sped_1601_Pagamentos_Eletronicos(g, o, "7"); }), Linhas{});
    g.mCodVersao = "015";
    EXPECT_EQ(gera([&] { GeraReg_Sped_1600_Total_Op_Cartao(g, o, "7"); }), Linhas{});
}

TEST_F(BlocosHK1, NullCardAmountOrAdministratorStopsTheTotalsNamingTheSale)
{
    struct Caso {
        const char* altera;
        const char* desfaz;
        const char* mensagem; // empty: the totals are written as before
    } casos[] = {
        {"UPDATE PDV_VD_TEF SET VL_CARTAO = NULL WHERE CD_VD = 2 AND CD_ADM_CARTAO = 3",
         "UPDATE PDV_VD_TEF SET VL_CARTAO = 20 WHERE CD_VD = 2 AND CD_ADM_CARTAO = 3",
         "Valor nulo na coluna VL_CARTAO do pagamento com cartão da venda 2 da filial 007"},
        // the administrator of type 4 counts in neither total, but a NULL one has no type
        {"UPDATE PDV_VD_TEF SET CD_ADM_CARTAO = NULL WHERE CD_VD = 1 AND CD_ADM_CARTAO = 4",
         "UPDATE PDV_VD_TEF SET CD_ADM_CARTAO = 4 WHERE CD_VD = 1 AND CD_ADM_CARTAO IS NULL",
         "Valor nulo na coluna CD_ADM_CARTAO do pagamento com cartão da venda 1 da filial 007"},
        // a value beyond MONEY's range would be written with more digits than the field allows
        {"UPDATE PDV_VD_TEF SET VL_CARTAO = 1e27 WHERE CD_VD = 2 AND CD_ADM_CARTAO = 3",
         "UPDATE PDV_VD_TEF SET VL_CARTAO = 20 WHERE CD_VD = 2 AND CD_ADM_CARTAO = 3",
         "Estouro: valor fora do limite na coluna VL_CARTAO do pagamento com cartão da venda 2 da filial 007"},
        // a flagged payment, a cancelled sale, a cancelled card and another month count for nothing
        {"UPDATE PDV_VD_TEF SET VL_CARTAO = NULL, CD_ADM_CARTAO = NULL WHERE CANCEL_TEF = 1 OR CD_VD IN (3, 4, 5)",
         "SELECT 1", ""},
    };
    for (const Caso& c : casos) {
        ExecutaComando(c.altera);
        for (const char* versao : {"015", "017"}) {
            g.mCodVersao = versao;
            auto escreve = [&] {
                if (std::string(versao) == "015")
                    GeraReg_Sped_1600_Total_Op_Cartao(g, o, "7");
                else
                    GeraReg_Sped_1601_Pagamentos_Eletronicos(g, o, "7");
            };
            if (*c.mensagem == '\0') {
                EXPECT_EQ(gera(escreve).size(), 2u) << versao;
                continue;
            }
            try {
                gera(escreve);
                ADD_FAILURE() << c.altera << " " << versao;
            } catch (const ErroSistema& e) {
                EXPECT_NE(e.descricao().find(c.mensagem), std::string::npos) << e.descricao();
            }
        }
        ExecutaComando(c.desfaz);
    }
}

TEST_F(BlocosHK1, NetCardReceiptsPerAdministratorsCustomer)
{
    ExecutaComando("UPDATE PDV_VD_TEF SET DT_VD_ADM = '2024-03-10'");
    ExecutaComando("UPDATE RC_ADM_CARTAO SET PARC = 2 WHERE CD_ADM_CARTAO = 1");
    ExecutaComando(
        "INSERT INTO V_RC_ADM_CARTAO_PRC_GRP_ECON_TAXAS (CD_EMP, CD_FILIAL, CD_ADM_CARTAO, PERC_TAXA) "
        "VALUES (1, 7, 1, 10)");
    ExecutaComando(
        "INSERT INTO PDV_RECBTO_TEF (CD_EMP, CD_FILIAL, CD_RECTO_TEF, CD_ADM_CARTAO, VL_CARTAO) VALUES "
        "(1, 7, 1, 3, 12)");
    ExecutaComando("INSERT INTO PDV_CUPOM_NAO_FISCAL (CD_EMP, CD_FILIAL, CD_CTR, DT_CUPOM, ST_CUPOM) VALUES "
                   "(1, 7, 1, '2024-03-15', 0)");
    ExecutaComando(
        "INSERT INTO PDV_CUPOM_NAO_FISCAL_TEF (CD_EMP, CD_FILIAL, CD_CTR, CD_RECTO_TEF) VALUES (1, 7, 1, 1)");
    ASSERT_TRUE(GeraReg_Sped_Operacoes_Com_Cartao(g, o, 7));
    std::multiset<std::string> linhas;
    for (db::Recordset& rs = g.mRsOperacoesCartao; !rs.eof(); rs.moveNext())
        linhas.insert(rs["CD_CLI"].texto() + " " + rs["TIPO"].texto() + " " +
                      formataValor(rs["VLR_RECBTO_LIQUIDO"].decimal().arredondado(3)));
    // 500: (10,50 + 80,00) in two instalments less 10 % and 4,50 without fee; the flagged, cancelled
    // and cancelled-sale payments left out; 501: credit of type 4, debit of a sale and of a coupon
    EXPECT_EQ(linhas, (std::multiset<std::string>{"500 CRED 45,23", "501 CRED 3,00", "501 DEB 20,00",
                                                  "501 DEB 12,00"}));
    EXPECT_FALSE(GeraReg_Sped_Operacoes_Com_Cartao(g, o, 8));
}

// The rows of a branch after the final date are sought by branch and date (a stock count by company
// and branch: the table has no date index), and each one's nature, items (a sale's by its CD_VD) and
// products by their keys:
// the month's last days cost their own rows, never a scan of a table.
TEST_F(BlocosHK1, TheRowsAfterTheFinalDateAreSoughtByTheirKeys)
{
    const char* const buscas[] = {
        "SEARCH EST_NF_ENT USING INDEX IX_EST_NF_ENT_DATA (CD_FILIAL=? AND DT_ENT>? AND DT_ENT<?)",
        "SEARCH EST_NF_SAI USING INDEX IX_EST_NF_SAI_DATA (CD_FILIAL=? AND DT_EMI_NF>? AND DT_EMI_NF<?)",
        "SEARCH PDV_VD USING INDEX IX_PDV_VD_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)",
        "SEARCH EST_PROD_BALAN USING INDEX sqlite_autoindex_EST_PROD_BALAN_1 (CD_EMP=? AND CD_FILIAL=?)",
    };
    const std::vector<MovimentoFilialApos> movimentos =
        SqlMovimentosFilialApos(8, *DataHora::deTextoBr("15/03/2024"));
    ASSERT_EQ(movimentos.size(), std::size(buscas));
    for (std::size_t i = 0; i < movimentos.size(); ++i) {
        const std::vector<std::string> passos = teste::planoConsulta(movimentos[i].sql);
        std::string todos;
        for (const std::string& p : passos)
            todos += "\n  " + p;
        SCOPED_TRACE(movimentos[i].nome + ":" + todos);
        ASSERT_FALSE(passos.empty());
        EXPECT_EQ(passos.front(), buscas[i]);
        for (const std::string& p : passos) {
            EXPECT_NE(p.rfind("SCAN", 0), 0u);
            if (p.rfind("SEARCH I ", 0) == 0) {
                const char* chave = i == 2 ? "(CD_EMP=? AND CD_FILIAL=? AND CD_VD=?)"
                                           : "(CD_EMP=? AND CD_FILIAL=? AND CD_NF=?)";
                EXPECT_NE(p.find(chave), std::string::npos);
            }
            if (p.rfind("SEARCH P ", 0) == 0) {
                EXPECT_NE(p.find("(CD_EMP=? AND CD_FILIAL=? AND CD_PROD=?)"), std::string::npos);
            }
        }
    }
}
