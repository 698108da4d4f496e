// The series kind (TP_SR_NFE) of the document views left NULL, as a site's views over a paper series
// give it, tried through `gerar` on the demo month (branch 1, March 2025): the book and the SPED file
// read a NULL kind without an access key as paper (model "01", its nature declared in 0400 for the
// C170 lines, kept by the branch's filter of invoices without a key) and stop on one with a key, naming
// the document, before publishing.
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

TEST(GerarTipoSerieNulo, ThePaperInvoiceIsModel01AndTheElectronicOneStopsInTheBookAndTheSpedFile)
{
    PastaTemporaria pasta;
    const fs::path raiz = pasta.caminho();
    auto args = [&](const char* tipo) {
        return std::vector<std::string>{"--root",    raiz.string(), "--tipo",   tipo,         "--grupo", "1",
                                        "--filiais", "1",           "--inicio", "01/03/2025", "--fim",   "31/03/2025"};
    };
    const fs::path livro = raiz / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt";
    const fs::path sped = raiz / "C" / "SPED_FISCAL" / nomeSped("AMBRELCENTROOESTE", 1);
    const Saida primeira = gerar(args("livro"));
    ASSERT_EQ(primeira.codigo, 0) << primeira.texto;
    const fs::path banco = raiz / "dados" / "demo.db";
    const fs::path original = raiz / "demo_original.db";
    fs::copy_file(banco, original);

    const std::string papel = "UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1503";
    const std::string semChave = "; INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR)"
                                 " VALUES (1, 1, 'BLOQUEIA_GERACAO_NF_SAI_SEM_CHAVE_SPED', '1')";
    struct Caso {
        std::string sql;
        const char* tipo;
        std::string achado;              // of the stop; empty: published
        std::vector<std::string> linhas; // in the published file
    };
    const std::vector<Caso> casos = {
        {papel, "livro", "", {"|C020|1|0|CLI50|01|00|1|1503|"}},
        {papel, "sped", "", {"|0400|005|VENDA DE MERCADORIA|", "|C100|1|0|CLI-50|01|00|001|1503|"}},
        // the branch's filter of invoices without a key keeps it too
        {papel + semChave, "sped", "", {"|0400|005|VENDA DE MERCADORIA|", "|C100|1|0|CLI-50|01|00|001|1503|"}},
        {"UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "livro",
         "Valor nulo na coluna TP_SR_NFE do documento NF de saída 1501 da filial 1",
         {}},
        {"UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501" + semChave,
         "sped",
         "Valor nulo na coluna TP_SR_NFE do documento NF de saída 1501 da filial 1",
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + ": " + c.sql);
        const fs::path arquivo = std::string(c.tipo) == "livro" ? livro : sped;
        fs::remove(arquivo);
        alteraBanco(original, banco, c.sql);
        const Saida s = gerar(args(c.tipo));
        if (!c.achado.empty()) {
            EXPECT_EQ(s.codigo, 1) << s.texto;
            EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
            EXPECT_TRUE(contem(s.texto, c.achado)) << s.texto;
            EXPECT_FALSE(fs::exists(arquivo));
            continue;
        }
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::string bytes = leBytes(arquivo);
        for (const std::string& l : c.linhas)
            EXPECT_TRUE(contem(bytes, l)) << l << "\n" << bytes;
    }
}
