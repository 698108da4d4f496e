// The month's analytic groups of the output invoices are read in one statement per kind of document,
// and their items checked in one before the file is written: the month's documents lead and each seeks
// its own items, so a month costs its own rows. The embedded engine's plan of each is read here: a
// correlated subquery, or a scan of the items or of the month's rows, would cost the month once per item.
// The stop for outputs that no register declares seeks those movements' outputs alone, of the month and
// without a readable entry date, in an index that the month's other statements do not take.
#include <gtest/gtest.h>

#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/plano_consulta.h"
#include "taxfiles/sped/blockC/saidas.h"

using namespace ambrel;
using namespace ambrel::fiscal;

using teste::planoConsulta;

namespace {

// The schema and its indexes, and March 2025 as the period.
class SaidasC190Periodo : public ::testing::Test {
  protected:
    SaidasC190Periodo()
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
    }

    teste::BancoTeste banco;
    OpcoesGeracao o;
};

// The plan's steps, one a line, for a trace.
std::string passosTexto(const std::vector<std::string>& passos)
{
    std::string todos;
    for (const std::string& p : passos)
        todos += "\n  " + p;
    return todos;
}

} // namespace

TEST_F(SaidasC190Periodo, EveryVariantSeeksTheMonthsDocumentsAndTheirItems)
{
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
        SCOPED_TRACE(nome + ":" + passosTexto(passos));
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

TEST_F(SaidasC190Periodo, TheStopForOutputsNoRegisterDeclaresSeeksOnlyThoseMovementsOutputs)
{
    struct Caso {
        const char* nome;
        const char* versao;
        int16_t exportacao;
        bool canceladosExportacao;
        const char* bloqueiaSemChave;
        const char* filiais;
    };
    const Caso casos[] = {
        {"ordinary file", "019", 0, false, "", "1"},
        {"layout 016, two branches", "016", 0, false, "", "1,2"},
        {"export file without cancelled", "019", 1, true, "", "1"},
        {"keyless outputs blocked", "019", 0, false, "1", "1,3"},
    };
    const std::string indice =
        "SEARCH V_SPED_EST_NF_SAI USING INDEX IX_V_SPED_EST_NF_SAI_SEM_REGISTRO (CD_EMP=? AND "
        "CD_FILIAL=?";
    for (const Caso& c : casos) {
        ContextoGeracao g;
        g.mCodVersao = c.versao;
        g.mBloqueiaNfSaiSemChave = c.bloqueiaSemChave;
        o.CHK_REG_CANC_EXP = c.canceladosExportacao;
        const std::vector<std::string> passos =
            planoConsulta(SqlSaidaSemRegistro(g, o, c.filiais, c.exportacao));
        SCOPED_TRACE(std::string(c.nome) + ":" + passosTexto(passos));
        int mes = 0, semData = 0;
        for (const std::string& p : passos) {
            if (p.find("V_SPED_EST_NF_SAI") == std::string::npos) continue;
            EXPECT_EQ(p.rfind(indice, 0), 0u); // neither the month's other outputs nor the branch's history
            mes += p == indice + " AND DT_ENT_SAI>? AND DT_ENT_SAI<?)";
            semData += p == indice + ")";
        }
        EXPECT_EQ(mes, 1);
        EXPECT_EQ(semData, 1);
    }
    // the output writer's own statement keeps the month's index
    ContextoGeracao g;
    g.mCodVersao = "019";
    for (const std::string& p : planoConsulta(Sql_Saidas_C100(g, o, "1", 0)))
        EXPECT_EQ(p.find("IX_V_SPED_EST_NF_SAI_SEM_REGISTRO"), std::string::npos) << p;
}
