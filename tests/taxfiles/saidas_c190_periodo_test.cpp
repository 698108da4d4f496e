// The month's analytic groups of the output invoices are read in one statement per kind of document,
// and their items checked in one before the file is written: the month's documents lead and each seeks
// its own items, so a month costs its own rows. The embedded engine's plan of each is read here: a
// correlated subquery, or a scan of the items or of the month's rows, would cost the month once per item.
#include <gtest/gtest.h>

#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/plano_consulta.h"
#include "taxfiles/sped/blockC/saidas.h"

using namespace ambrel;
using namespace ambrel::fiscal;

using teste::planoConsulta;

TEST(SaidasC190Periodo, EveryVariantSeeksTheMonthsDocumentsAndTheirItems)
{
    teste::BancoTeste banco;
    gCodEmpresa = 1;
    OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    struct Caso {
        bool cupons;
        int16_t exportacao;
        const char* uf;
        int16_t zeraIcmsDevCompras;
        char variante;
    };
    const Caso casos[] = {
        {true, 1, "SP", 0, 'A'},  {true, 0, "SP", 0, 'B'},  {true, 0, "PR", 0, 'C'},
        {false, 0, "SP", 1, 'D'}, {false, 0, "SP", 0, 'E'}, {false, 1, "SP", 0, 'E'},
    };
    // Every step reads by an index; the month's rows by their date, and the items by their document.
    auto buscaPorIndice = [](const std::string& nome, const std::string& sql, const char* itens) {
        const std::vector<std::string> passos = planoConsulta(sql);
        std::string todos;
        for (const std::string& p : passos)
            todos += "\n  " + p;
        SCOPED_TRACE(nome + ":" + todos);
        bool mes = false, porDocumento = false;
        for (const std::string& p : passos) {
            EXPECT_EQ(p.find("CORRELATED"), std::string::npos);
            EXPECT_NE(p.rfind("SCAN V", 0), 0u); // neither the items nor the month's rows (V_SPED_...)
            EXPECT_NE(p.rfind("SCAN S", 0), 0u);
            mes = mes || p.find("USING INDEX IX_V_SPED_EST_NF_SAI_DATA (CD_EMP=? AND CD_FILIAL=? AND "
                                "DT_ENT_SAI>? AND DT_ENT_SAI<?)") != std::string::npos;
            porDocumento =
                porDocumento || p.find(std::string("SEARCH ") + itens +
                                       " USING INDEX IX_V_EST_NF_SAI (CD_EMP=? AND CD_FILIAL=? AND "
                                       "CD_NF=?)") != std::string::npos;
        }
        EXPECT_TRUE(mes);
        EXPECT_TRUE(porDocumento);
    };
    for (const Caso& c : casos) {
        ContextoGeracao g;
        g.mCodVersao = "017";
        g.mUfFilial = c.uf;
        g.mZeraIcmsDevCompras = c.zeraIcmsDevCompras;
        g.mBloqueiaNfSaiSemChave = "1";
        ASSERT_EQ(VarianteC190Saida(g, c.cupons ? 1 : 0, c.exportacao), c.variante);
        buscaPorIndice(std::string("variant ") + c.variante,
                       Sql_Saidas_C190_Periodo(g, o, "1,2", c.cupons, c.exportacao),
                       c.variante == 'D' ? "V_EST_NF_SAI" : "V");
    }
    // The check of the items those lines sum, before the file is written, reads them the same way.
    ContextoGeracao g;
    buscaPorIndice("check",
                   "SELECT TOP 1 CD_FILIAL, CD_NF FROM V_EST_NF_SAI" +
                       JuncaoDocumentosSaida(g, o, "1,2", 0, "", "V_EST_NF_SAI") +
                       " WHERE CD_EMP = 1 AND VLR_TOT_IT IS NULL ORDER BY CD_FILIAL, CD_NF",
                   "V_EST_NF_SAI");
}
