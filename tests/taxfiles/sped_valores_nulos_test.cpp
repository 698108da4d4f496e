// A NULL on one row of the demo database, in a column that selects, places or codes what the SPED file
// writes, tried through `gerar` as a user would: the run stops before it publishes, naming branch,
// document and column, and keeps the earlier file, where the NULL would otherwise have written a
// silent zero, an empty code or a file without the row.
#include "platform/caminhos.h"
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

TEST(GerarDemo, ANullThatWouldChangeTheSpedFileStopsItNamingBranchDocumentAndColumn)
{
    PastaTemporaria pasta;
    const fs::path raiz = pasta.caminho();
    const fs::path sped = raiz / "C" / "SPED_FISCAL";
    struct Arquivo {
        std::vector<std::string> args;
        fs::path caminho;
    };
    auto periodo = [&](std::vector<std::string> a) {
        std::vector<std::string> b = {"--root", raiz.string()};
        b.insert(b.end(), a.begin(), a.end());
        b.insert(b.end(), {"--inicio", "01/03/2025", "--fim", "31/03/2025"});
        return b;
    };
    const std::map<std::string, Arquivo> tipos = {
        {"sped1",
         {periodo({"--tipo", "sped", "--grupo", "1", "--filiais", "1"}),
          sped / nomeSped("AMBRELCENTROOESTE", 1)}},
        {"sped2",
         {periodo({"--tipo", "sped", "--grupo", "1", "--filiais", "2"}),
          sped / nomeSped("AMBRELCENTROOESTE", 2)}},
        {"sped-exp",
         {periodo({"--tipo", "sped", "--grupo", "2", "--filiais", "3"}),
          sped / nomeSped("AMBRELSULSUDESTE", 3, true)}},
        {"gia", {periodo({"--tipo", "gia", "--grupo", "2", "--filiais", "3"}), raiz / "C" / "GIA" / "03_2025.prf"}},
    };
    // The GIA's first line holds the moment of its generation.
    auto conteudo = [](const std::string& tipo, const fs::path& p) {
        std::string b = leBytes(p);
        return tipo == "gia" ? b.substr(std::min(b.size(), b.find("\r\n"))) : b;
    };

    Saida primeira = gerar(tipos.at("sped-exp").args);
    ASSERT_EQ(primeira.codigo, 0) << primeira.texto;
    const fs::path banco = raiz / "dados" / "demo.db";
    const fs::path original = raiz / "demo_original.db";
    fs::copy_file(banco, original);
    std::map<std::string, std::string> anteriores;
    for (const auto& [tipo, a] : tipos) {
        fs::copy_file(original, banco, fs::copy_options::overwrite_existing);
        Saida s = gerar(a.args);
        ASSERT_EQ(s.codigo, 0) << tipo << "\n" << s.texto;
        anteriores[tipo] = conteudo(tipo, a.caminho);
        ASSERT_FALSE(anteriores[tipo].empty()) << tipo;
    }

    struct Caso {
        const char* tipo;
        const char* sql;
        std::vector<std::string> nomeia;
    };
    const std::vector<Caso> casos = {
        // the NFC-e sales of the export file: a status that would turn a cancelled sale into a sound
        // one, a day, an item's status or a branch that would leave the sale out, and the PIS and COFINS
        // situations its C170 writes
        {"sped-exp", "UPDATE V_PDV_VD_NFCE SET ST_VD = NULL WHERE CD_FILIAL = 3 AND CD_VD = 7",
         {"coluna ST_VD", "venda 7 da filial 3"}},
        {"sped-exp", "UPDATE V_PDV_VD_NFCE SET DT_VD = NULL WHERE CD_FILIAL = 3 AND CD_VD = 5",
         {"coluna DT_VD", "venda 5 da filial 3"}},
        {"sped-exp", "UPDATE V_PDV_VD_NFCE SET ST_IT = NULL WHERE CD_FILIAL = 3 AND CD_VD = 5",
         {"coluna ST_IT", "venda 5 da filial 3"}},
        {"sped-exp", "UPDATE V_PDV_VD_NFCE SET CST_COFINS = NULL WHERE CD_FILIAL = 3 AND CD_VD = 7",
         {"coluna CST_COFINS", "venda 7 da filial 3"}},
        {"sped-exp", "UPDATE V_PDV_VD_NFCE SET CD_FILIAL = NULL WHERE CD_FILIAL = 3 AND CD_VD = 5",
         {"coluna CD_FILIAL", "venda 5 sem filial"}},
        {"sped-exp", "UPDATE V_PDV_VD_NFCE SET CD_EMP = NULL WHERE CD_FILIAL = 3 AND CD_VD = 5",
         {"coluna CD_EMP", "venda 5 da filial 3"}},
        // the output invoices: a company or branch that would leave the invoice out, and the PIS code a
        // model 01 invoice's C170 writes (a NULL payment indicator is written "2" and a NULL PIS rate
        // empty: no stop)
        {"sped-exp", "UPDATE V_SPED_EST_NF_SAI SET CD_EMP = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 3501",
         {"coluna CD_EMP", "NF de saída 3501 da filial 3"}},
        {"sped-exp", "UPDATE V_SPED_EST_NF_SAI SET CD_FILIAL = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 3501",
         {"coluna CD_FILIAL", "NF de saída 3501 sem filial"}},
        {"sped2",
         "UPDATE V_SPED_EST_NF_SAI SET CST_PIS = NULL WHERE CD_FILIAL = 2 AND NR_DOC = 2502",
         {"coluna CST_PIS", "NF de saída 2502 da filial 2"}},
        // the branch's UF, which chooses the DF-only block B
        {"sped1", "UPDATE V_GLB_PESSOA SET UF = NULL WHERE CD_PESSOA = 1 AND DEST_ORIG = 2",
         {"coluna UF", "da filial 1"}},
        // the coupons: an item's product, which C470 and C425 group by, and an ICMS rate row's rate,
        // which is C420's totaliser
        {"sped1", "UPDATE PDV_VD_IT SET CD_PROD = NULL WHERE CD_FILIAL = 1 AND CD_VD = 2",
         {"coluna CD_PROD", "venda 2 da filial 1"}},
        {"sped1",
         "UPDATE PDV_MAPA_RESUMO_CPL SET TX_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1 AND "
         "TIPO_IMPOSTO = 0",
         {"coluna TX_ICMS", "controle 1 da filial 1"}},
        // the DAR of the output invoice an entry returns, which C101 sums by its destination
        {"sped1", "UPDATE EST_NF_SAI_DAR SET UF_DESTINO = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501",
         {"coluna UF_DESTINO", "documento 1501 da filial 1"}},
        {"sped1", "UPDATE EST_NF_SAI_DAR SET VLR_DAR_RECOLHER = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501",
         {"coluna VLR_DAR_RECOLHER", "documento 1501 da filial 1"}},
        // a second DAR row: paid to the destination without its amount, or without its destination
        // whatever its amount (one paid to the origin without its amount is in no sum: published)
        {"sped1",
         "INSERT INTO EST_NF_SAI_DAR (CD_EMP, CD_FILIAL, CD_NF, CD_DAR, UF_DESTINO, VLR_DAR_RECOLHER)"
         " VALUES (1, 1, 1501, 2, 1, NULL)",
         {"coluna VLR_DAR_RECOLHER", "documento 1501 da filial 1"}},
        {"sped1",
         "INSERT INTO EST_NF_SAI_DAR (CD_EMP, CD_FILIAL, CD_NF, CD_DAR, UF_DESTINO, VLR_DAR_RECOLHER)"
         " VALUES (1, 1, 1501, 2, NULL, 3.00)",
         {"coluna UF_DESTINO", "documento 1501 da filial 1"}},
        // an entry's status, which C100 reads as regular where 0150, block B and a bill's COD_SIT read
        // it as cancelled: an NF-e and an electricity bill
        {"sped1", "UPDATE EST_NF_ENT_IT_SPED SET STS_NF = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 102",
         {"coluna STS_NF", "NF de entrada 7710 série 1 da filial 1"}},
        {"sped1", "UPDATE EST_NF_ENT_IT_SPED SET STS_NF = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 112",
         {"coluna STS_NF", "NF de entrada 77321", "da filial 1"}},
        // the GIA: a row neither entry nor output, which CR07 would leave out
        {"gia", "UPDATE V_EST_ANALISE_CFOP SET TIPO = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 1200",
         {"coluna TIPO", "NF 1200 da filial 3"}},
        // a card administrator without its kind, which 1600 and 1601 select by
        {"sped1", "UPDATE RC_ADM_CARTAO SET TP_ADM = NULL WHERE CD_ADM_CARTAO = 11",
         {"coluna TP_ADM", "venda 2 da filial 001"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + ": " + c.sql);
        const Arquivo& a = tipos.at(c.tipo);
        alteraBanco(original, banco, c.sql);
        Saida s = gerar(a.args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        if (std::string(c.tipo) != "gia") {
            EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
        }
        EXPECT_FALSE(contem(s.texto, "arquivo gerado: " + a.caminho.string() + "\n")) << s.texto;
        for (const std::string& n : c.nomeia)
            EXPECT_TRUE(contem(s.texto, n)) << n << "\n" << s.texto;
        EXPECT_EQ(conteudo(c.tipo, a.caminho), anteriores[c.tipo]); // the earlier file kept
        for (const std::string& n : arquivos(a.caminho.parent_path()))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        fs::remove(fiscal::CaminhoInconsistencias(a.caminho));
    }
}
