// The electronic book is one month's book: run by `gerar` on a copy of the demo database (branch 1,
// March 2025) with a period, an inventory or a document changed. A period across two months, or shorter
// than a month whose saved apuração covers documents it leaves out, is refused; the inventory a book
// states is whole and of its period; every participant its fiscal entries name is declared.
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/kernel/conferencia.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

class LivroDoMes : public ::testing::Test {
  protected:
    std::vector<std::string> args(const std::string& fim, std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> a = {"--root",   raiz_.caminho().string(), "--tipo", "livro", "--grupo", "1",
                                      "--filiais", "1", "--inicio", "01/03/2025", "--fim", fim};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    fs::path pasta() const { return raiz_.caminho() / "C" / "LIVRO_FISCAL"; }
    // A first run makes the demo database; later runs put it back, apply `sql` (when any) and run.
    Saida gerarCom(const std::string& sql, const std::string& fim, std::vector<std::string> extra = {})
    {
        const fs::path banco = raiz_.caminho() / "dados" / "demo.db";
        const fs::path original = raiz_.caminho() / "demo_original.db";
        if (!fs::exists(original)) {
            Saida s = gerar(args("31/03/2025"));
            EXPECT_EQ(s.codigo, 0) << s.texto;
            fs::copy_file(banco, original);
            fs::remove_all(pasta());
        }
        if (sql.empty())
            fs::copy_file(original, banco, fs::copy_options::overwrite_existing);
        else
            alteraBanco(original, banco, sql);
        return gerar(args(fim, std::move(extra)));
    }
    std::string livro(const std::string& fim) const
    {
        return leBytes(pasta() / ("Filial_001_01-03-2025_a_" + std::string(fim).replace(2, 1, "-").replace(5, 1, "-") +
                                  ".txt"));
    }

    PastaTemporaria raiz_;
};

struct Caso {
    std::string sql;
    std::string fim;
    std::vector<std::string> extra;
    std::string achado;              // in the stop's message (or the check's list); empty: published
    std::vector<std::string> linhas; // in the published book
};

} // namespace

// What a book cannot say about its month is refused, the earlier file of the period staying; what it can
// is published whole.
TEST_F(LivroDoMes, ABookStatesItsOwnMonthOrIsRefused)
{
    const std::vector<Caso> casos = {
        // two months in one book: its E340/E360 read one month only
        {"", "30/04/2025", {}, "registro 0000, campo DT_FIN: o período não termina no mês de DT_INI (filial 1)", {}},
        // half a month: the saved apuração of March covers the documents after the 15th
        {"",
         "15/03/2025",
         {},
         "a apuração do ICMS gravada de 03/2025 da filial 1 é do mês inteiro, e a NF de entrada 7710 de "
         "18/03/2025 (registro C020) é do mês mas fica fora do período 01/03/2025 a 15/03/2025: os registros "
         "E340 e E360",
         {}},
        // each document named by the register the book writes it in: the energy bill in C700 (the view's
        // row) or E100 (its apuração row), the reduction Z in E080
        {"", "30/03/2025", {}, "e a NF de entrada 88120 de 31/03/2025 (registro C700) é do mês", {}},
        {"DELETE FROM V_SPED_EST_NF_ENT WHERE CD_FILIAL = 1 AND CD_DOC = 120",
         "30/03/2025",
         {},
         "e a NF de entrada 88120 de 31/03/2025 (registro E100) é do mês",
         {}},
        {"UPDATE V_SPED_EST_NF_ENT SET DT_ENT_SAI = '2025-03-30' WHERE CD_FILIAL = 1 AND CD_DOC = 120;"
         " UPDATE EST_NF_ENT SET DT_ENT = '2025-03-30' WHERE CD_FILIAL = 1 AND CD_NF = 120;"
         " INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, FLAG_NFCE, CD_CTR, CONT_REINICIO,"
         " CONT_RED_Z, CONT_ORD_OP_FIN, VLR_GT_FIN, VLR_VEND_BRUTA, VLR_DESC, VLR_CANC, VLR_BASE_ICMS_SUBS,"
         " VLR_ISENTAS, VLR_N_TRIB, VLR_CONTAB) VALUES (1, 1, 1, '2025-03-31', 0, 9, 1, 44, 2400, 15100, 10, 0, 0,"
         " 0, 0, 0, 10)",
         "30/03/2025",
         {},
         "e a redução Z 44 de 31/03/2025 (registro E080) é do mês",
         {}},
        // a branch closing mid-month (its last document, the energy bill, on the 30th): the month's saved
        // apuração is the period's
        {"UPDATE V_SPED_EST_NF_ENT SET DT_ENT_SAI = '2025-03-30' WHERE CD_FILIAL = 1 AND CD_DOC = 120;"
         " UPDATE EST_NF_ENT SET DT_ENT = '2025-03-30' WHERE CD_FILIAL = 1 AND CD_NF = 120;"
         " UPDATE V_EST_ANALISE_CFOP SET DT_ENT = '2025-03-30' WHERE CD_FILIAL = 1 AND NR_DOC = 88120",
         "30/03/2025",
         {},
         "",
         {"|0000|LFPD|003|004|00|01032025|30032025|", "|E360|70,85|0,00|0,00|70,85|288,24|100,00|"}},
        // an inventory after the book's end
        {"",
         "31/03/2025",
         {"--inventario", "04/2025"},
         "registro H020, campo DT_INV: \"30042025\" depois do fim do período (filial 1, inventário de 30042025)",
         {}},
        // an inventory row whose product has no register: H020 would leave its value out
        {"INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD)"
         " VALUES (1, 1, 9999, '2025-03-31', 5, 10)",
         "31/03/2025",
         {"--inventario", "03/2025"},
         "o produto 9999 do inventário de 31/03/2025 da filial 1 não tem cadastro em EST_PROD",
         {}},
        // an inventory-only product without its complement row of the branch: declared by its NCM
        {"INSERT INTO EST_PROD (CD_EMP, CD_PROD, DS_PROD, NR_NCM) VALUES (1, 9998, 'SO NO INVENTARIO', "
         "'30049099');"
         " INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD)"
         " VALUES (1, 1, 9998, '2025-03-31', 5, 10)",
         "31/03/2025",
         {"--inventario", "03/2025"},
         "",
         {"|0200|0000009998|SO NO INVENTARIO|30||\r\n", "|H025|0||0|30049099|0000009998|10,000|5,000|UN|50,00||\r\n"}},
        // a sale issued on the last day that leaves on the next: March's E020 books it, and its client,
        // named by no other March document of the views, is declared
        {"UPDATE EST_NF_SAI SET DT_EMI_NF = '2025-03-31' WHERE CD_FILIAL = 1 AND CD_NF = 1502;"
         " UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2025-04-01', DT_EMI_NF = '2025-03-31'"
         " WHERE CD_FILIAL = 1 AND CD_DOC = 1502",
         "31/03/2025",
         {},
         "",
         {"|0150|CLI61|", "|1502|31032025||31032025|"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql + " " + c.fim);
        const Saida s = gerarCom(c.sql, c.fim, c.extra);
        if (!c.achado.empty()) {
            EXPECT_EQ(s.codigo, 1) << s.texto;
            EXPECT_TRUE(contem(s.texto, c.achado)) << s.texto;
            EXPECT_FALSE(contem(s.texto, "concluída com")) << s.texto;
            for (const std::string& n : arquivos(pasta()))
                EXPECT_TRUE(contem(n, ".inconsistencias.txt")) << n;
            fs::remove_all(pasta());
            continue;
        }
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::string l = livro(c.fim);
        for (const std::string& linha : c.linhas)
            EXPECT_TRUE(contem(l, linha)) << linha << "\n" << l;
        fs::remove_all(pasta());
    }
}

namespace {

std::string ultimoStatus(const std::string& texto)
{
    const std::size_t p = texto.rfind("LBL_STATUS: ");
    if (p == std::string::npos) return "";
    const std::size_t fim = texto.find('\n', p);
    return texto.substr(p + 12, fim == std::string::npos ? std::string::npos : fim - p - 12);
}

} // namespace

// The run says what it left undone: a selected branch without movement has no file and the status names
// it; the missing apuração names its branch and month, and the status then says the file was not
// generated, never the earlier branch's success.
TEST_F(LivroDoMes, TheRunNamesTheBranchesItLeftWithoutAFile)
{
    auto dosDois = [&](const std::string& sql, std::vector<std::string> extra = {}) {
        gerarCom("", "31/03/2025"); // the original database exists
        alteraBanco(raiz_.caminho() / "demo_original.db", raiz_.caminho() / "dados" / "demo.db", sql);
        std::vector<std::string> a = args("31/03/2025", std::move(extra));
        a[7] = "1,2"; // --filiais
        return gerar(a);
    };
    const Saida semMovimento = dosDois("DELETE FROM EST_NF_ENT WHERE CD_FILIAL = 2; DELETE FROM EST_NF_SAI WHERE "
                                       "CD_FILIAL = 2; DELETE FROM PDV_VD WHERE CD_FILIAL = 2");
    EXPECT_EQ(semMovimento.codigo, 0) << semMovimento.texto;
    EXPECT_EQ(ultimoStatus(semMovimento.texto), "Exportação concluída com sucesso. Filial 2 sem movimento no "
                                                "período: nenhum arquivo gerado para ela.")
        << semMovimento.texto;

    const Saida semApuracao =
        dosDois("DELETE FROM CTB_APURA_ICMS WHERE CD_FILIAL = 2", {"--opcao", "CHK_VALIDA_APURACAO=1"});
    EXPECT_EQ(semApuracao.codigo, 1) << semApuracao.texto;
    EXPECT_TRUE(contem(semApuracao.texto, "Para geração do arquivo é necessário gravar a apuração do ICMS de "
                                          "03/2025 da filial 2 no módulo estoque."))
        << semApuracao.texto;
    EXPECT_EQ(ultimoStatus(semApuracao.texto), "Arquivo não foi gerado.") << semApuracao.texto;
}
