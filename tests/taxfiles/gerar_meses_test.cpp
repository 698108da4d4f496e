// Months a user files late, corrects or files without movement, on copies of the demo database: the demo
// month moved to the years of the older layouts (2019 to 2024), each branch's file written in its
// month's own layout; and the run modes that must not write a file the database contradicts.
#include "support/arquivo_sped_completo.h"
#include "support/demo_movida.h"
#include "support/gerar_processo.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/sped_alterado.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

// The demo database, created once by a run of the demo month; each case works on a copy.
class DemoMovida {
  public:
    DemoMovida()
    {
        Saida s = gerar({"--root", raiz_.caminho().string(), "--tipo", "sped", "--grupo", "1", "--filiais", "1",
                         "--inicio", "01/03/2025", "--fim", "31/03/2025"});
        EXPECT_EQ(s.codigo, 0) << s.texto;
        fs::copy_file(banco(), raiz_.caminho() / "demo_original.db");
    }
    // The database back as the demo has it, moved to `ano`, and no file written yet.
    void moveParaAno(int ano)
    {
        fs::copy_file(raiz_.caminho() / "demo_original.db", banco(), fs::copy_options::overwrite_existing);
        if (ano != 2025) moveDemoAnos(banco(), ano - 2025);
        fs::remove_all(pasta());
    }
    Saida gera(const std::string& grupo, const std::string& filiais, const std::string& inicio,
               const std::string& fim, const std::vector<std::string>& extras = {}) const
    {
        std::vector<std::string> a = {"--root",   raiz_.caminho().string(), "--tipo", "sped", "--grupo", grupo,
                                      "--filiais", filiais, "--inicio", inicio, "--fim", fim};
        a.insert(a.end(), extras.begin(), extras.end());
        return gerar(a);
    }
    // The database back as the demo has it, changed by `sql` (SQLite's own SQL).
    void altera(const std::string& sql)
    {
        alteraBanco(raiz_.caminho() / "demo_original.db", banco(), sql);
        fs::remove_all(pasta());
    }
    fs::path pasta() const { return raiz_.caminho() / "C" / "SPED_FISCAL"; }
    fs::path banco() const { return raiz_.caminho() / "dados" / "demo.db"; }
    // The lines of the one file the last run published (empty, with a failure, when there is not one).
    std::vector<std::string> publicado() const
    {
        const std::vector<std::string> escritos = publicados(pasta());
        EXPECT_EQ(escritos.size(), 1u);
        return escritos.size() == 1 ? leLinhasFiscais(pasta() / escritos.front()) : std::vector<std::string>{};
    }
    // The statements run on the database as it is now (after earlier changes and runs).
    void acrescenta(const std::string& sql)
    {
        const fs::path atual = raiz_.caminho() / "demo_atual.db";
        fs::copy_file(banco(), atual, fs::copy_options::overwrite_existing);
        alteraBanco(atual, banco(), sql);
    }

  private:
    PastaTemporaria raiz_;
};

// Branch 8 under branch 2's CNPJ, grouped into its file (branch 2 its representative).
std::string filial8Agrupada()
{
    return "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'USA_AGRUPAMENTO_FILIAL', '1');"
           "CREATE TEMP TABLE F8 AS SELECT * FROM PRC_FILIAL WHERE CD_FILIAL = 2; UPDATE F8 SET CD_FILIAL = "
           "8;"
           "INSERT INTO PRC_FILIAL SELECT * FROM F8;"
           "INSERT INTO PRC_FILIAL_agrup (CD_EMP, CD_FILIAL, CD_FILIAL_REP) VALUES (1, 8, 2);"
           "INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 8, 1);"
           "INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 8, 1);";
}

std::vector<std::string> linhasDe(const std::vector<std::string>& linhas, const std::string& registro)
{
    std::vector<std::string> r;
    std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(r),
                 [&](const std::string& l) { return l.rfind("|" + registro + "|", 0) == 0; });
    return r;
}

} // namespace

TEST(GerarMeses, EveryBranchOfTheMonthIsWrittenInItsYearsLayout)
{
    struct Ano {
        int ano;
        const char* codVer;
    };
    const Ano anos[] = {{2019, "013"}, {2020, "014"}, {2021, "015"}, {2022, "016"}, {2023, "017"}, {2024, "018"}};
    struct Filial {
        const char* grupo;
        const char* filiais;
        std::size_t arquivos;
    };
    const Filial filiais[] = {{"1", "1,2", 2}, {"2", "3", 1}, {"2", "4", 1}};
    DemoMovida demo;
    for (const Ano& a : anos) {
        demo.moveParaAno(a.ano);
        const std::string ano = std::to_string(a.ano);
        for (const Filial& f : filiais) {
            SCOPED_TRACE(ano + ", filial(is) " + f.filiais);
            fs::remove_all(demo.pasta());
            Saida s = demo.gera(f.grupo, f.filiais, "01/03/" + ano, "31/03/" + ano);
            ASSERT_EQ(s.codigo, 0) << s.texto;
            const std::vector<std::string> escritos = publicados(demo.pasta());
            ASSERT_EQ(escritos.size(), f.arquivos) << s.texto;
            for (const std::string& nome : escritos) {
                const std::vector<std::string> linhas = leLinhasFiscais(demo.pasta() / nome);
                ASSERT_FALSE(linhas.empty()) << nome;
                EXPECT_EQ(camposLinha(linhas.front()).at(1), a.codVer) << nome;
                for (const std::string& p : confereArquivoSpedCompleto(demo.pasta() / nome))
                    ADD_FAILURE() << nome << ": " << p;
                // the program's own check reads an older C500 by its layout's positions: its C590 lines
                // know the bill is an entry, whose VL_RED_BC may be empty
                const fs::path lista = demo.pasta() / (nome + ".inconsistencias.txt");
                if (fs::exists(lista)) {
                    EXPECT_FALSE(contem(leBytes(lista), "C590")) << leBytes(lista);
                }
                // the unit conversions of the month's layout: COD_BARRA from 016
                for (const std::string& l : linhasDe(linhas, "0220"))
                    EXPECT_EQ(camposLinha(l).size(), a.ano >= 2022 ? 4u : 3u) << l;
                // the SP branch registers 0221, which exists from 017
                if (std::string(f.filiais) == "3") {
                    EXPECT_EQ(linhasDe(linhas, "0221").empty(), a.ano < 2023) << nome;
                }
                if (std::string(f.filiais) == "4") {
                    // the restitution stock (motive 06, H030) from 014, the C181 motives from 015
                    const auto h005 = linhasDe(linhas, "H005");
                    const bool motivo06 = std::any_of(h005.begin(), h005.end(), [](const std::string& l) {
                        return camposLinha(l).back() == "06";
                    });
                    EXPECT_EQ(motivo06, a.ano >= 2020) << nome;
                    EXPECT_EQ(linhasDe(linhas, "H030").empty(), a.ano < 2020) << nome;
                    for (const std::string& l : linhasDe(linhas, "1255"))
                        EXPECT_TRUE(a.ano >= 2021 || camposLinha(l).at(1) != "RS800") << l;
                }
            }
        }
    }
}

// A CF-e is never a C100, in the layouts of 2016, 2019 and 2022 too: São Paulo's branch 3 in the
// authority's file declares its CF-e 81 by C800/C850 alone whichever NFC-e writer runs (the plain one,
// the SAT-linked one of a month with a type-1 link, the XML-valued one holding the coupon), and the month
// is published.
TEST(GerarMeses, ACFeIsDeclaredInC800AloneInTheLayoutsOf2016To2022)
{
    DemoMovida demo;
    for (int ano : {2016, 2019, 2022}) {
        const std::string a = std::to_string(ano);
        const std::string autoridade =
            "DELETE FROM PRC_FILIAL_CONFIG WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_CHAVE = "
            "'GERAR_SPED_FISCAL_EXPORTACAO';"
            "INSERT INTO EST_TRIB (CD_TRIB_FC, TIPO_REGIME_EMPRESA, ISENTO, ICMS) VALUES ('000', 0, 0, 1), ('060', 0, 0, 0);"
            "UPDATE PRC_FILIAL SET COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI = 'SP10090721' WHERE CD_EMP = 1 AND CD_FILIAL = 3;"
            "DELETE FROM CTB_APURA_ICMS_ST WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND MES_APURAC = 3;";
        struct Escritor {
            const char* nome;
            std::string sql;
        } escritores[] = {
            {"simples", ""},
            {"vínculo SAT", "INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO, DOC_EXTEMPORANEO)"
                            " VALUES (1, 3, 8, 3, '" + a + "-03-21', 1, 0)"},
            {"XML", "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'GERA_SPED_XML', '1');"
                    "INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS)"
                    " VALUES (3, 8, 3, 0, 20, 3.60)"},
        };
        for (const Escritor& e : escritores) {
            SCOPED_TRACE(a + ", " + e.nome);
            demo.moveParaAno(ano);
            demo.acrescenta(autoridade + e.sql);
            Saida s = demo.gera("2", "3", "01/03/" + a, "31/03/" + a);
            ASSERT_EQ(s.codigo, 0) << s.texto;
            const std::vector<std::string> l = demo.publicado();
            ASSERT_FALSE(l.empty()) << s.texto;
            for (const std::string& p : confereArquivoSpedCompleto(demo.pasta() / publicados(demo.pasta()).front()))
                ADD_FAILURE() << p;
            std::vector<std::string> nfce;
            for (const std::string& x : linhasDe(l, "C100"))
                if (camposLinha(x).at(4) == "65") nfce.push_back(camposLinha(x).at(7));
            EXPECT_EQ(std::count(nfce.begin(), nfce.end(), "8"), 0) << ::testing::PrintToString(nfce);
            const std::vector<std::string> c800 = linhasDe(l, "C800");
            ASSERT_EQ(c800.size(), 1u) << ::testing::PrintToString(c800);
            EXPECT_EQ(camposLinha(c800[0]).at(3), "81");
        }
    }
}

// "Gerar arquivo sem movimento" for a month truly without movement: the saved apuração's carried credit
// goes on in E110 (zeros only without a saved row), and the inventory asked for February is in the
// file with its items, as the file with movement carries it.
TEST(GerarMeses, AMonthWithoutMovementCarriesTheSavedCreditAndTheInventory)
{
    DemoMovida demo;
    struct Caso {
        const char* sql;
        std::vector<std::string> args;
        std::vector<std::string> linhas; // the file holds a line that starts with each
    };
    const char* apuracaoAbril =
        "INSERT INTO CTB_APURA_ICMS (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, TIPO, VLR_TOT_DEBITO, "
        "VLR_TOT_CREDITO, VLR_SLD_CREDOR_ANT, VLR_SLD_APURADO, VLR_ICMS_RECOLHER, VLR_SLD_CREDOR_TRANSPORTAR, "
        "VLR_TOT_DED, VLR_ESTORNO_DEB, VLR_ESTORNO_CRED, VLR_OUT_DEB, VLR_OUT_CRED, VLR_DEB_ESP) VALUES "
        "(1, 1, 4, 2025, 0, 0, 0, 337.79, -337.79, 0, 337.79, 0, 0, 0, 0, 0, 0)";
    const char* inventarioDezembro =
        "INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD) SELECT CD_EMP, "
        "CD_FILIAL, CD_PROD, '2024-12-31', QT_EST, VLR_PROD FROM EST_PROD_INVENTARIO WHERE DT_REF = '2025-02-28'";
    const Caso casos[] = {
        {apuracaoAbril,
         {"--inicio", "01/04/2025", "--fim", "30/04/2025"},
         {"|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|337,79|0,00|0,00|0,00|337,79|0,00|"}},
        {inventarioDezembro,
         {"--inicio", "01/02/2025", "--fim", "28/02/2025", "--inventario", "12/2024"},
         {"|0190|UN|UN|", "|0200|1001|", "|H001|0|", "|H005|31122024|", "|H010|1001|UN|120|",
          "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.at(1));
        demo.altera(c.sql);
        std::vector<std::string> extras = c.args;
        extras.push_back("--sem-movimento");
        Saida s = demo.gera("1", "1", c.args.at(1), c.args.at(3), extras);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> linhas = demo.publicado();
        for (const std::string& l : c.linhas)
            EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [&](const std::string& x) { return x.rfind(l, 0) == 0; }))
                << l;
        // every H010 item is declared in 0200, as the check demands
        const std::vector<std::string> escritos = publicados(demo.pasta());
        ASSERT_EQ(escritos.size(), 1u);
        for (const std::string& p : confereArquivoSpedCompleto(demo.pasta() / escritos.front()))
            ADD_FAILURE() << p;
        EXPECT_EQ(linhasDe(linhas, "0200").size(), linhasDe(linhas, "H010").size());
    }
}

// A period that ends before the month's end (branch 2 closing on 15/03) with block K: each branch of the
// file is read at its own date, the stock saved for the final date, else the month end's when nothing of
// the branch falls after the final date in that month (else the run stops naming branch, dates and row);
// K200 is dated the final date, its items are declared in 0200.
TEST(GerarMeses, BlockKOfAPeriodEndingMidMonthReadsEachBranchAtItsOwnDate)
{
    DemoMovida demo;
    // branch 2 closing on 15/03: its apuração saved without the debits of the outputs after that day
    const std::string apuracao = "UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 2.32, VLR_SLD_CREDOR_TRANSPORTAR = "
                                 "92.70 WHERE CD_FILIAL = 2 AND MES_APURAC = 3;";
    // its output of 18/03 keyed in April instead: nothing of branch 2 after 15/03
    const std::string fechada =
        "UPDATE EST_NF_SAI SET DT_EMI_NF = '2025-04-18' WHERE CD_FILIAL = 2 AND CD_NF = 2501;"
        "UPDATE EST_NF_SAI_IT SET DT_EMI_NF = '2025-04-18' WHERE CD_FILIAL = 2 AND CD_NF = 2501;";
    const std::string estoque15 =
        "INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD) SELECT CD_EMP, "
        "CD_FILIAL, CD_PROD, '2025-03-15', QT_EST + 1, VLR_PROD FROM EST_PROD_INVENTARIO WHERE DT_REF = "
        "'2025-03-31' AND CD_FILIAL = 2;";
    // branch 8 under branch 2's CNPJ, grouped into its file, with no movement in March
    const std::string filial8 =
        filial8Agrupada() +
        "INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 8, 1002, 0);";
    const std::string estoque8 = "INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, "
                                 "VLR_PROD) VALUES (1, 8, 1002, '2025-03-31', 40, 6.10);";
    // after 15/03 rows that change no stock: a cancelled output and a cancelled sale of 20/03, and the
    // branch's energy bill of 31/03 (a copy of branch 1's entry 120), left out by its nature though its
    // product is of a kind K200 lists
    const std::string semEstoque =
        "INSERT INTO EST_NF_SAI (CD_EMP, CD_FILIAL, CD_NF, CD_NF_SERIE, CD_NT_MOV, DT_EMI_NF, STS_NF) VALUES "
        "(1, 2, 2503, 44, 2, '2025-03-20', 1);"
        "INSERT INTO EST_NF_SAI_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, DT_EMI_NF, CD_PROD) VALUES "
        "(1, 2, 2503, 1, '2025-03-20', 1001);"
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
        "(1, 2, 90, 2, '2025-03-20', 1, 0);"
        "CREATE TEMP TABLE E220 AS SELECT * FROM EST_NF_ENT WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_NF = "
        "120;"
        "CREATE TEMP TABLE I220 AS SELECT * FROM EST_NF_ENT_IT WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_NF "
        "= 120;"
        "UPDATE E220 SET CD_FILIAL = 2, CD_NF = 220; UPDATE I220 SET CD_FILIAL = 2, CD_NF = 220;"
        "INSERT INTO EST_NF_ENT SELECT * FROM E220; INSERT INTO EST_NF_ENT_IT SELECT * FROM I220;"
        "INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 2, 1090, 0);";
    // after 15/03 a freight bill (nature 29) of 20/03, a copy of the energy bill under the freight nature,
    // and a live sale of 21/03 whose only item is of a product kind K200 does not list (1095, kind 1)
    const std::string frete =
        "INSERT INTO GLB_MOV_OP (CD_MOV_OP, POSSUI_PROD, TP_MOV, DEST_ORIG) VALUES (29, 1, 29, 1);"
        "CREATE TEMP TABLE E221 AS SELECT * FROM EST_NF_ENT WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_NF = "
        "120;"
        "CREATE TEMP TABLE I221 AS SELECT * FROM EST_NF_ENT_IT WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_NF "
        "= 120;"
        "UPDATE E221 SET CD_FILIAL = 2, CD_NF = 221, CD_NT_MOV = 29, DT_EMI_NF = '2025-03-20', DT_ENT = "
        "'2025-03-20'; UPDATE I221 SET CD_FILIAL = 2, CD_NF = 221;"
        "INSERT INTO EST_NF_ENT SELECT * FROM E221; INSERT INTO EST_NF_ENT_IT SELECT * FROM I221;"
        "INSERT OR IGNORE INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 2, 1090, 0);";
    auto venda = [](const char* produto) {
        return std::string("INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 2, 1095, 1);"
                           "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
                           "(1, 2, 91, 2, '2025-03-21', 0, 0);") +
               (produto ? std::string("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, "
                                      "QT_IT, TOT_IT) VALUES (1, 2, 91, 1, '2025-03-21', ") +
                              produto + ", 1, 1, 10);"
                        : std::string());
    };
    struct Caso {
        const char* nome;
        std::string sql;
        std::vector<std::string> k200;   // published: the K200 lines
        std::vector<std::string> parada; // stopped: texts of the message
    };
    const Caso casos[] = {
        {"a freight bill and a sale of no stock item after the final date",
         apuracao + fechada + frete + venda("1095"),
         {"|K200|15032025|1001|55|0||"},
         {}},
        {"a sale of a stock item after the final date",
         apuracao + fechada + venda("1001"),
         {},
         {"K200", "filial 2", "15/03/2025", "31/03/2025", "a venda 91 de 21/03/2025"}},
        {"a sale without items after the final date",
         apuracao + fechada + venda(nullptr),
         {},
         {"K200", "filial 2", "a venda 91 de 21/03/2025"}},
        {"month-end stock only and an output after the final date",
         apuracao,
         {},
         {"K200", "filial 2", "15/03/2025", "31/03/2025", "a NF de saída 2501 de 18/03/2025"}},
        {"a closing branch with its month-end stock only",
         apuracao + fechada,
         {"|K200|15032025|1001|55|0||"},
         {}},
        {"a closing branch with rows after the final date that change no stock",
         apuracao + fechada + semEstoque,
         {"|K200|15032025|1001|55|0||"},
         {}},
        // its output of stock items keyed on 25/03, after the rows that change no stock
        {"an output of stock items after rows that change no stock",
         apuracao + semEstoque +
             "UPDATE EST_NF_SAI SET DT_EMI_NF = '2025-03-25' WHERE CD_FILIAL = 2 AND CD_NF = 2501;"
             "UPDATE EST_NF_SAI_IT SET DT_EMI_NF = '2025-03-25' WHERE CD_FILIAL = 2 AND CD_NF = 2501;",
         {},
         {"K200", "filial 2", "15/03/2025", "31/03/2025", "a NF de saída 2501 de 25/03/2025"}},
        {"a stock count after the final date",
         apuracao + fechada +
             "INSERT INTO EST_PROD_BALAN (CD_EMP, CD_FILIAL, CD_BALAN, DT_CAD, STS_BALAN) VALUES "
             "(1, 2, 7, '2025-03-20', 2);",
         {},
         {"K200", "filial 2", "15/03/2025", "31/03/2025", "o balanço 7 de 20/03/2025"}},
        // the stock of 15/03 (56), not the month end's (55), though an output follows
        {"stock saved for the final date", apuracao + estoque15, {"|K200|15032025|1001|56|0||"}, {}},
        {"two branches of one CNPJ, one with stock at the final date, one at the month end",
         apuracao + estoque15 + filial8 + estoque8,
         {"|K200|15032025|1001|56|0||", "|K200|15032025|1002|40|0||"},
         {}},
        {"a grouped branch without stock at either date",
         apuracao + estoque15 + filial8,
         {"|K200|15032025|1001|56|0||"},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        demo.altera(c.sql);
        Saida s = demo.gera("1", "2", "01/03/2025", "15/03/2025", {"--opcao", "CHK_BLOCO_K=1"});
        if (!c.parada.empty()) {
            EXPECT_NE(s.codigo, 0) << s.texto;
            for (const std::string& t : c.parada)
                EXPECT_TRUE(contem(s.texto, t)) << t << "\n" << s.texto;
            EXPECT_TRUE(publicados(demo.pasta()).empty());
            continue;
        }
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> linhas = demo.publicado();
        EXPECT_EQ(linhasDe(linhas, "K200"), c.k200);
        // every K200 item is declared in 0200, and the file passes the check
        for (const std::string& k : linhasDe(linhas, "K200")) {
            const std::string item = "|0200|" + k.substr(15, k.find('|', 15) - 15) + "|";
            EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(),
                                    [&](const std::string& l) { return l.rfind(item, 0) == 0; }))
                << item;
        }
        const std::vector<std::string> escritos = publicados(demo.pasta());
        ASSERT_EQ(escritos.size(), 1u);
        for (const std::string& p : confereArquivoSpedCompleto(demo.pasta() / escritos.front()))
            ADD_FAILURE() << p;
    }
}

// A SPED Fiscal period ending before 2012 is refused before anything is read or written: the maps of
// the month stay as they are and no file is written. The DF book of the same month is no SPED file.
TEST(GerarMeses, ASpedPeriodBefore2012IsRefused)
{
    DemoMovida demo;
    demo.moveParaAno(2010);
    const std::string antes = leBytes(demo.banco());
    for (const auto& [inicio, fim] : {std::pair{"01/03/2010", "31/03/2010"}, std::pair{"01/12/2011", "31/12/2011"}}) {
        SCOPED_TRACE(fim);
        Saida s = demo.gera("1", "1", inicio, fim);
        EXPECT_NE(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(s.texto, "O arquivo é gerado a partir do período 01/2012 (leiaute 005).")) << s.texto;
        EXPECT_TRUE(contem(s.texto, "Arquivo não foi gerado.")) << s.texto;
        EXPECT_TRUE(publicados(demo.pasta()).empty());
        EXPECT_TRUE(leBytes(demo.banco()) == antes);
    }
    Saida livro = gerar({"--root", demo.banco().parent_path().parent_path().string(), "--tipo", "livro", "--grupo",
                         "1", "--filiais", "1", "--inicio", "01/03/2010", "--fim", "31/03/2010"});
    EXPECT_FALSE(contem(livro.texto, "a partir do período 01/2012")) << livro.texto;
}

// The run stops that name what the file would lose: a saved MG row without the DARE obligation of the
// month's C197 lines; an RS restitution item without its average unit values.
TEST(GerarMeses, StopsNameWhatTheFileWouldLose)
{
    DemoMovida demo;
    struct Caso {
        const char* filial;
        const char* sql;
        std::vector<std::string> textos;
    };
    const Caso casos[] = {
        {"5",
         "INSERT INTO CTB_APURA_ICMS_ST (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT_ST, "
         "VLR_DEVOL_ST, VLR_RESSARC_ST, VLR_OUT_CRED_ST, VLR_AJ_CRED_ST, VLR_RETENCAO_ST, VLR_OUT_DEB_ST, "
         "VLR_AJ_DEB_ST, VLR_SLD_DEV_ANT_ST, VLR_DEDUCOES_ST, VLR_ICMS_RECOL_ST, VLR_SLD_CRED_ST_TRANSPORTAR, "
         "DEB_ESP_ST) VALUES (1, 5, 3, 2025, 'MG', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
         {"CTB_APURA_ICMS_ST", "filial(is) 5", "03/2025", "38,88"}},
        {"4", "DELETE FROM COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT",
         {"filial 4", "item 1002", "COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT", "28/02/2025"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        demo.altera(c.sql);
        Saida s = demo.gera("2", c.filial, "01/03/2025", "31/03/2025");
        EXPECT_NE(s.codigo, 0) << s.texto;
        EXPECT_FALSE(contem(s.texto, "concluída com sucesso")) << s.texto;
        for (const std::string& t : c.textos)
            EXPECT_TRUE(contem(s.texto, t)) << t << "\n" << s.texto;
        EXPECT_TRUE(publicados(demo.pasta()).empty());
    }
}

// MG: a saved MG row that carries the DARE obligation with another amount than the month's C197 lines
// publishes as saved, with a warning beside the file naming both amounts.
TEST(GerarMeses, AnMgSavedRowApartFromTheDareTotalIsPublishedWithAWarning)
{
    DemoMovida demo;
    demo.altera("INSERT INTO CTB_APURA_ICMS_ST (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT_ST, "
                "VLR_DEVOL_ST, VLR_RESSARC_ST, VLR_OUT_CRED_ST, VLR_AJ_CRED_ST, VLR_RETENCAO_ST, VLR_OUT_DEB_ST, "
                "VLR_AJ_DEB_ST, VLR_SLD_DEV_ANT_ST, VLR_DEDUCOES_ST, VLR_ICMS_RECOL_ST, VLR_SLD_CRED_ST_TRANSPORTAR, "
                "DEB_ESP_ST) VALUES (1, 5, 3, 2025, 'MG', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40); "
                "INSERT INTO CTB_APURA_ICMS_RECOLHER_ST (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, COD_OBRIGACAO, VALOR, "
                "DT_VENCTO, CD_CTR_RECEITA) VALUES (1, 5, 1, 3, 2025, 'MG', '001', 40, '2025-04-09', 903)");
    Saida s = demo.gera("2", "5", "01/03/2025", "31/03/2025");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_TRUE(contem(s.texto, "1 advertência(s)")) << s.texto;
    const std::vector<std::string> linhas = demo.publicado();
    EXPECT_EQ(linhasDe(linhas, "E250"), std::vector<std::string>{"|E250|001|40,00|09042025|10009|||||032025|"});
    const std::vector<std::string> escritos = publicados(demo.pasta());
    ASSERT_EQ(escritos.size(), 1u);
    const std::string lista = leBytes(demo.pasta() / (escritos.front() + ".inconsistencias.txt"));
    for (const char* t : {"E210", "DEB_ESP", "40,00", "38,88", "03/2025"})
        EXPECT_TRUE(contem(lista, t)) << t << "\n" << lista;
}

// Only the Redução Z extract, for a branch with invoices and no coupon: no line, so no file; the earlier
// file of the month stays and the status says so.
TEST(GerarMeses, AnEmptyReducaoZExtractWritesNoFile)
{
    DemoMovida demo;
    demo.moveParaAno(2025);
    Saida s = demo.gera("2", "4", "01/03/2025", "31/03/2025");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::vector<std::string> escritos = publicados(demo.pasta());
    ASSERT_EQ(escritos.size(), 1u);
    const std::string antes = leBytes(demo.pasta() / escritos.front());

    demo.acrescenta("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES "
                "(1, 4, 'GERAR_SOMENTE_REDUCAO_Z_NO_SPED_FISCAL', '1')");
    s = demo.gera("2", "4", "01/03/2025", "31/03/2025");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_TRUE(contem(s.texto, "sem cupons (Redução Z) no período")) << s.texto;
    EXPECT_TRUE(contem(s.texto, "não foi gerado")) << s.texto;
    EXPECT_EQ(publicados(demo.pasta()), escritos);
    EXPECT_EQ(leBytes(demo.pasta() / escritos.front()), antes);
}

// A month of an older layout, whose energy bill (C500) has fewer fields than today's: its C590 are E110's
// credits as in the current layout, so the saved apuração that leaves them out is refused.
TEST(GerarMeses, AnOlderLayoutsEnergyBillCountsInTheSavedCredits)
{
    DemoMovida demo;
    struct Caso {
        int ano;
        bool semEnergia; // the saved credits without the bill's 48,00
    };
    const Caso casos[] = {{2019, false}, {2019, true}, {2020, true}, {2021, true}, {2022, true}};
    for (const Caso& c : casos) {
        const std::string ano = std::to_string(c.ano);
        SCOPED_TRACE(ano + (c.semEnergia ? " sem a energia" : ""));
        demo.moveParaAno(c.ano);
        if (c.semEnergia)
            demo.acrescenta("UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = VLR_TOT_CREDITO - 48, "
                            "VLR_SLD_CREDOR_TRANSPORTAR = VLR_SLD_CREDOR_TRANSPORTAR - 48 "
                            "WHERE CD_EMP = 1 AND CD_FILIAL = 1");
        Saida s = demo.gera("1", "1", "01/03/" + ano, "31/03/" + ano);
        if (!c.semEnergia) {
            ASSERT_EQ(s.codigo, 0) << s.texto;
            const std::vector<std::string> linhas = demo.publicado();
            ASSERT_FALSE(linhasDe(linhas, "C500").empty());
            EXPECT_EQ(camposLinha(linhasDe(linhas, "E110").at(0)).at(5), "288,24") << linhasDe(linhas, "E110").at(0);
            continue;
        }
        EXPECT_NE(s.codigo, 0) << s.texto;
        for (const char* t : {"não foi gerado", "registro E110, campo VL_TOT_CREDITOS", "\"240,24\"", "dá 288,24"})
            EXPECT_TRUE(contem(s.texto, t)) << t << "\n" << s.texto;
    }
}

// In the layout of 2022 (016) a denied or voided document is written all the same: a flag left NULL
// reads 0 in 0150 and block B as in the C100 lines, and the month publishes byte for byte the moved
// demo's file, whose rows have the flags at 0 (every entry of branch 1 with either flag NULL, every
// output of it without its voided flag).
TEST(GerarMeses, ANullDeniedOrVoidedFlagReadsAs0InTheLayoutOf2022)
{
    DemoMovida demo;
    demo.moveParaAno(2022);
    auto publicado = [&] {
        Saida s = demo.gera("1", "1", "01/03/2022", "31/03/2022");
        EXPECT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> escritos = publicados(demo.pasta());
        return escritos.size() == 1 ? leBytes(demo.pasta() / escritos.front()) : std::string();
    };
    const std::string movido = publicado();
    ASSERT_FALSE(movido.empty());
    const std::string filial = " WHERE CD_EMP = 1 AND CD_FILIAL = 1";
    for (const std::string& sql : {"UPDATE EST_NF_ENT_IT_SPED SET NOTA_DENEGADA = NULL" + filial,
                                   "UPDATE EST_NF_ENT_IT_SPED SET INUTILIZADO = NULL" + filial,
                                   "UPDATE V_SPED_EST_NF_SAI SET INUTILIZADO = NULL" + filial}) {
        SCOPED_TRACE(sql);
        demo.moveParaAno(2022);
        demo.acrescenta(sql);
        EXPECT_EQ(publicado(), movido);
    }
}

// A denied or voided entry's status is read by no writer: from layout 017 the file leaves the entry out,
// up to 016 (2022) its short C100 takes COD_SIT 04 or 05 from the flag. Entry 102 with either flag at 1
// and no STS_NF publishes byte for byte the file of its STS_NF at 0 (the saved apuração without its
// credit of 57,40), in 2025 and in 2022; without its status the regular entry 102, and the electricity
// bill 112 (which reads no flag and does read the status) denied, still stop naming them.
TEST(GerarMeses, ADeniedOrVoidedEntryWithoutItsStatusIsWrittenAsWithItsStatusAt0)
{
    DemoMovida demo;
    for (const int ano : {2025, 2022}) {
        const std::string a = std::to_string(ano);
        SCOPED_TRACE(a);
        auto gera = [&](const std::string& sql) {
            demo.moveParaAno(ano);
            demo.acrescenta(sql);
            return demo.gera("1", "1", "01/03/" + a, "31/03/" + a);
        };
        auto publicado = [&] {
            const std::vector<std::string> escritos = publicados(demo.pasta());
            return escritos.size() == 1 ? leBytes(demo.pasta() / escritos.front()) : std::string();
        };
        const std::string doc = " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = ";
        const std::string sem102 = "; UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = 230.84,"
                                   " VLR_SLD_CREDOR_TRANSPORTAR = 259.99 WHERE CD_EMP = 1 AND CD_FILIAL = 1"
                                   " AND MES_APURAC = 3 AND ANO_APURAC = " +
                                   a;
        for (const std::string flag : {"NOTA_DENEGADA", "INUTILIZADO"}) {
            SCOPED_TRACE(flag);
            const std::string marca = "UPDATE EST_NF_ENT_IT_SPED SET " + flag + " = 1, STS_NF = ";
            Saida s = gera(marca + "0" + doc + "102" + sem102);
            ASSERT_EQ(s.codigo, 0) << s.texto;
            const std::string comZero = publicado();
            ASSERT_FALSE(comZero.empty());
            s = gera(marca + "NULL" + doc + "102" + sem102);
            ASSERT_EQ(s.codigo, 0) << s.texto;
            EXPECT_EQ(publicado(), comZero);
        }
        const std::pair<std::string, const char*> paradas[] = {
            {"UPDATE EST_NF_ENT_IT_SPED SET STS_NF = NULL" + doc + "102",
             "NF de entrada 7710 série 1 da filial 1"},
            {"UPDATE EST_NF_ENT_IT_SPED SET NOTA_DENEGADA = 1, STS_NF = NULL" + doc + "112",
             "NF de entrada 77321"},
        };
        for (const auto& [sql, documento] : paradas) {
            SCOPED_TRACE(sql);
            Saida s = gera(sql);
            EXPECT_EQ(s.codigo, 1) << s.texto;
            EXPECT_TRUE(contem(s.texto, "coluna STS_NF do documento " + std::string(documento))) << s.texto;
            EXPECT_TRUE(publicados(demo.pasta()).empty());
        }
    }
}

// From layout 017 the writers leave out an entry with either flag other than 0, NULL read as 0: entry 102
// denied or voided with the flag at 2 and no STS_NF publishes byte for byte the file of its STS_NF at 0
// and at 1 (the saved apuração without its credit), in 2025 and in 2023. Up to 016 (2022), which writes
// short only the flag 1 and writes such an entry with the situation its status gives, it stops naming
// the column, the document and the branch.
TEST(GerarMeses, AnEntryFlaggedTwoWithoutItsStatusIsPublishedWhereTheWritersLeaveItOut)
{
    DemoMovida demo;
    for (const int ano : {2025, 2023, 2022}) {
        const std::string a = std::to_string(ano);
        SCOPED_TRACE(a);
        for (const std::string flag : {"NOTA_DENEGADA", "INUTILIZADO"}) {
            SCOPED_TRACE(flag);
            auto gera = [&](const char* sts) {
                demo.moveParaAno(ano);
                demo.acrescenta(
                    "UPDATE EST_NF_ENT_IT_SPED SET " + flag + " = 2, STS_NF = " + sts +
                    " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = 102;"
                    "UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = 230.84, VLR_SLD_CREDOR_TRANSPORTAR = 259.99"
                    " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES_APURAC = 3 AND ANO_APURAC = " +
                    a);
                return demo.gera("1", "1", "01/03/" + a, "31/03/" + a);
            };
            if (ano == 2022) {
                const Saida s = gera("NULL");
                EXPECT_EQ(s.codigo, 1) << s.texto;
                EXPECT_TRUE(
                    contem(s.texto, "coluna STS_NF do documento NF de entrada 7710 série 1 da filial 1"))
                    << s.texto;
                EXPECT_TRUE(publicados(demo.pasta()).empty());
                continue;
            }
            std::string comZero;
            for (const char* sts : {"0", "1", "NULL"}) {
                SCOPED_TRACE(sts);
                const Saida s = gera(sts);
                ASSERT_EQ(s.codigo, 0) << s.texto;
                const std::vector<std::string> escritos = publicados(demo.pasta());
                ASSERT_EQ(escritos.size(), 1u);
                const std::string bytes = leBytes(demo.pasta() / escritos.front());
                if (comZero.empty())
                    comZero = bytes;
                else
                    EXPECT_TRUE(bytes == comZero);
            }
            EXPECT_FALSE(contem(comZero, "|7710|"));
        }
    }
}

// Block B's B030 reads every simplified service note of the branch's own (model 3A), whatever its flags:
// under the blocking setting, which leaves denied documents out of the other writers, branch 1's export
// file without its cancelled documents stops on a denied 3A note without its status, naming it, and
// publishes the note's B030 at status 0.
TEST(GerarMeses, ADeniedSimplifiedServiceNoteWithoutItsStatusStopsUnderTheBlockingSetting)
{
    DemoMovida demo;
    auto gera = [&](const char* sts) {
        demo.altera(
            "UPDATE PRC_FILIAL_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND"
            " CD_CHAVE = 'GERAR_SPED_FISCAL_EXPORTACAO';"
            "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 1,"
            " 'BLOQUEAR_ESCRITURACAO_NFCE_DENEGADA_INUTILIZADA', '1');"
            // service note 3102 as the branch's own simplified note 3109, denied
            "CREATE TEMP TABLE NOTA AS SELECT * FROM EST_NF_ENT_IT_SPED WHERE CD_EMP = 1 AND CD_FILIAL = 1"
            " AND CD_DOC = 108;"
            "UPDATE NOTA SET CD_DOC = 109, NR_DOC = 3109, IND_OPER = 1, IND_EMIT = 0, COD_MOD = '3A',"
            " NOTA_DENEGADA = 1, STS_NF = " +
            std::string(sts) + ";INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM NOTA");
        return demo.gera("1", "1", "01/03/2025", "31/03/2025", {"--opcao", "CHK_REG_CANC_EXP=1"});
    };
    Saida s = gera("NULL");
    EXPECT_EQ(s.codigo, 1) << s.texto;
    EXPECT_TRUE(contem(s.texto, "coluna STS_NF do documento NF de entrada 3109 série 1 da filial 1"))
        << s.texto;
    EXPECT_TRUE(publicados(demo.pasta()).empty());
    s = gera("0");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::vector<std::string> b030 = linhasDe(demo.publicado(), "B030");
    EXPECT_EQ(b030.size(), 1u) << ::testing::PrintToString(b030);
    for (const std::string& l : b030)
        EXPECT_EQ(l.rfind("|B030|3A|1|109|109|", 0), 0u) << l;
}

// The Paraná credit of a Simples Nacional supplier (0460, C195, C197) is declared only for an entry the
// entry writer gives its C197: branch 6's NF-e 6602 of a micro-enterprise supplier (a copy of its entry
// 601 of the month), denied at status 0, publishes byte for byte the file of the same entry at status
// NULL, without the observation, whether the layout leaves it out (2025) or writes it short (2022); a
// regular one keeps its 0460 and C197.
TEST(GerarMeses, TheSimplesCreditObservationIsDeclaredOnlyForAnEntryGivenItsC197)
{
    DemoMovida demo;
    for (const int ano : {2025, 2022}) {
        const std::string a = std::to_string(ano);
        SCOPED_TRACE(a);
        const std::string chave = comDv("35" + a.substr(2) + "03" + "88999000100060" + "55" + "001" +
                                        "000006602" + "1" + "00006602");
        const std::string simples =
            "INSERT INTO TBL_ICMS_AJUSTES_OBS (CD_CTR, CD_OBS, DS_OBS, REGISTRO, ICMS_EMIT_SIMPLES) VALUES "
            "(904, 997, 'CREDITO DE ICMS DE FORNECEDOR DO SIMPLES NACIONAL', '0460', 1);"
            "CREATE TEMP TABLE NOTA AS SELECT * FROM EST_NF_ENT_IT_SPED WHERE CD_EMP = 1 AND CD_FILIAL = 6"
            " AND CD_DOC = 601;"
            "UPDATE NOTA SET CD_DOC = 602, NR_DOC = 6602, CHAVE_NFE = '" +
            chave +
            "', TP_MOV = 1, CFOP = '2102', PART_FLAG_MICRO_EMPRESA = 1, BASE_ICMS_SIMPLES = 1000,"
            " ALIQ_SIMPLES = 1.25, VLR_ICMS_SIMPLES = 12.50;";
        auto publica = [&](const std::string& nota) {
            demo.moveParaAno(ano);
            demo.acrescenta(simples + nota + "INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM NOTA;");
            const Saida s = demo.gera("2", "6", "01/03/" + a, "31/03/" + a);
            EXPECT_EQ(s.codigo, 0) << s.texto;
            const std::vector<std::string> escritos = publicados(demo.pasta());
            return escritos.size() == 1 ? leBytes(demo.pasta() / escritos.front()) : std::string();
        };
        const std::string regular = publica("");
        ASSERT_FALSE(regular.empty());
        EXPECT_TRUE(contem(regular, "|0460|000997|CREDITO DE ICMS DE FORNECEDOR DO SIMPLES NACIONAL|"));
        EXPECT_TRUE(contem(regular, "|C195|000997|"));
        EXPECT_TRUE(contem(regular, "|1000,00|1,25|12,50||"));
        const std::string denegada = publica("UPDATE NOTA SET NOTA_DENEGADA = 1, STS_NF = 0;");
        ASSERT_FALSE(denegada.empty());
        EXPECT_FALSE(contem(denegada, "000997"));
        EXPECT_TRUE(denegada == publica("UPDATE NOTA SET NOTA_DENEGADA = 1, STS_NF = NULL;"));
    }
}

// A branch whose person row (V_GLB_PESSOA, DEST_ORIG 2) is missing stops its file naming the branch and
// the view, as a NULL UF does, instead of losing its state's rules: branch 1 alone, and branch 2 as the
// representative of a grouped file with branch 8.
TEST(GerarMeses, ABranchWithoutItsPersonRowStopsNamingIt)
{
    DemoMovida demo;
    struct Caso {
        const char* filial;
        std::string sql;
        std::vector<std::string> textos;
    };
    const Caso casos[] = {
        {"1",
         "DELETE FROM V_GLB_PESSOA WHERE CD_PESSOA = 1 AND DEST_ORIG = 2",
         {"Falta o cadastro de pessoa (V_GLB_PESSOA) da filial 1"}},
        {"1",
         "UPDATE V_GLB_PESSOA SET UF = NULL WHERE CD_PESSOA = 1 AND DEST_ORIG = 2",
         {"coluna UF do documento cadastro de pessoa (V_GLB_PESSOA) da filial 1"}},
        {"2",
         filial8Agrupada() + "DELETE FROM V_GLB_PESSOA WHERE CD_PESSOA = 2 AND DEST_ORIG = 2",
         {"Falta o cadastro de pessoa (V_GLB_PESSOA) da filial 2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        demo.altera(c.sql);
        const Saida s = demo.gera("1", c.filial, "01/03/2025", "31/03/2025");
        EXPECT_NE(s.codigo, 0) << s.texto;
        for (const std::string& t : c.textos)
            EXPECT_TRUE(contem(s.texto, t)) << t << "\n" << s.texto;
        EXPECT_TRUE(publicados(demo.pasta()).empty());
    }
}

// A month of layout 010 (2016), whose 0200 has no CEST yet: each item's unit conversions are its own, so
// items converting the same units publish, as a month of today's layout does.
TEST(GerarMeses, EachItemsConversionsAreItsOwnInEveryLayout)
{
    DemoMovida demo;
    struct Caso {
        int ano;
        const char* codVer;
        std::size_t campos0200; // REG counted
        const char* sql;
    };
    // 2016 asks the DIFAL apuração of DF, where the month's DIFAL goes (E300)
    const char* difalDf =
        "INSERT INTO CTB_APURA_ICMS_DIFAL (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT, "
        "VLR_TOT_DEBITO, VLR_TOT_AJ_DEBITO, VLR_TOT_DEB_FECOP, VLR_TOT_CREDITO, VLR_TOT_CRED_FECOP, "
        "VLR_TOT_AJ_CREDITO, VLR_TOT_DED, VLR_SLD_CREDOR_TRANSPORTAR) VALUES "
        "(1, 1, 3, 2016, 'DF', 0, 0, 0, 0, 4.31, 0, 0, 0, 4.31)";
    const Caso casos[] = {{2016, "010", 12, difalDf}, {2025, "019", 13, ""}};
    for (const Caso& c : casos) {
        const std::string ano = std::to_string(c.ano);
        SCOPED_TRACE(ano);
        demo.moveParaAno(c.ano);
        if (*c.sql) demo.acrescenta(c.sql);
        Saida s = demo.gera("1", "1", "01/03/" + ano, "31/03/" + ano);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> linhas = demo.publicado();
        ASSERT_FALSE(linhas.empty());
        EXPECT_EQ(camposLinha(linhas.front()).at(1), c.codVer);
        const std::vector<std::string> itens = linhasDe(linhas, "0200");
        ASSERT_EQ(itens.size(), 3u);
        for (const std::string& l : itens)
            EXPECT_EQ(camposLinha(l).size(), c.campos0200) << l;
        // items 1001 and 1002 both convert 01 and CX
        EXPECT_EQ(linhasDe(linhas, "0220").size(), 5u);
        for (const std::string& p : confereArquivoSpedCompleto(demo.pasta() / publicados(demo.pasta()).front()))
            ADD_FAILURE() << p;
    }
}
