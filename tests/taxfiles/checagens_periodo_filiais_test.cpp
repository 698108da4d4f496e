// The checks a month of several branches sends in parts on the embedded engine (the grouped sales'
// items, one part a branch; the outputs' period and the outputs without a readable entry date, one
// part each) stop on the row the one statement of the same check stops on, naming the same branch,
// document and column, and pass where it passes. One difference is the outputs' by design: an entry
// date text inside the dates' range that is no date, without an issue date, stops the run whose period
// holds it as text, not every run (as the sales' checks read such a date).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/colunas_lidas.h"

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

OpcoesGeracao periodo(const char* inicio, const char* fim)
{
    gCodEmpresa = 1;
    OpcoesGeracao o;
    o.MSK_DT1 = inicio;
    o.MSK_DT2 = fim;
    return o;
}

// The first row a check's statement reads: "branch/document/column", or "" when none.
std::string primeira(const std::string& sql)
{
    db::Recordset rs = AbreConsulta(sql, true);
    if (rs.eof()) return "";
    return rs["CD_FILIAL"].textoOu("nulo") + "/" + rs[rs.campo(1).nome()].textoOu("nulo") + "/" +
           rs["COLUNA_LIDA"].textoOu("");
}

// The message of the stop `verifica` raises, or "" when it passes.
template <class F> std::string parada(F verifica)
{
    try {
        verifica();
        return "";
    } catch (const ErroSistema& e) {
        return e.descricao();
    }
}

} // namespace

TEST(ChecagensPeriodoFiliais, TheGroupedSalesItemsStopOnTheRowTheOneStatementReads)
{
    const struct {
        const char* sql;
        const char* coluna;    // the column the grouped check names; "" when it passes
        const char* documento; // and the sale
    } casos[] = {
        {"", "", ""},
        // a fiscal-printer coupon's quantity, in both branches and in the second alone
        {"UPDATE PDV_VD_IT SET QT_IT = NULL WHERE CD_FILIAL IN (1, 2) AND CD_VD IN (2, 4)", "QT_IT",
         "venda 2 da filial 1"},
        {"UPDATE PDV_VD_IT SET QT_IT = NULL WHERE CD_FILIAL = 2 AND CD_VD = 4", "QT_IT",
         "venda 4 da filial 2"},
        // an item's status, an amount of the items' view beyond MONEY's range
        {"UPDATE PDV_VD_IT SET ST_IT = NULL WHERE CD_FILIAL = 2 AND CD_VD = 4", "ST_IT",
         "venda 4 da filial 2"},
        {"UPDATE V_PDV_VD_IT SET TOT_IT = 1e35 WHERE CD_FILIAL = 2", "TOT_IT", "da filial 2"},
        {"UPDATE V_PDV_VD_IT SET TOT_IT = 1e35 WHERE CD_FILIAL IN (1, 2)", "TOT_IT", "da filial 1"},
        // an item of another month is not the month's: the branch's history is not read
        {"UPDATE PDV_VD_IT SET QT_IT = NULL, ST_IT = NULL, DT_VD = '2025-02-07' WHERE CD_FILIAL = 2 AND "
         "CD_VD = 4;"
         "UPDATE V_PDV_VD_IT SET TOT_IT = 1e35, DT_VD = '2025-02-07' WHERE CD_FILIAL = 2",
         "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        teste::BancoTeste banco(teste::sqlDemo() + ";" + c.sql);
        const OpcoesGeracao o = periodo("01/03/2025", "31/03/2025");
        const std::string mensagem = parada([&] { ExigeCuponsLidos(o, "1,2"); });
        if (*c.coluna == '\0') {
            EXPECT_EQ(mensagem, "");
        } else {
            EXPECT_NE(mensagem.find("coluna " + std::string(c.coluna)), std::string::npos) << mensagem;
            EXPECT_NE(mensagem.find(c.documento), std::string::npos) << mensagem;
        }
        // each of the grouped checks reads the row the one statement of both branches reads
        const std::string mes = PeriodoSql("DT_VD", o);
        for (const ColunasLidas* l : {&LidasItensVenda(), &LidasVisaoItensVenda()})
            EXPECT_EQ(primeira(SqlColunasLidasFiliais(*l, "1,2", mes)),
                      primeira(SqlColunasLidas(*l, "CD_EMP = 1 AND CD_FILIAL IN (1, 2) AND " + mes)))
                << l->fonte;
    }
}

TEST(ChecagensPeriodoFiliais, TheOutputsChecksReadThePeriodAndTheOutputsWithoutAnEntryDate)
{
    const struct {
        const char* sql;
        const char* coluna;     // the column the check of March 2025 names; "" when it passes
        const char* documento;  // and the output
        bool mesmaLinha = true; // the one statement of the check reads the same first row
    } casos[] = {
        {"", "", ""},
        {"UPDATE V_SPED_EST_NF_SAI SET VLR_NF = 1e27 WHERE CD_FILIAL = 1 AND CD_DOC = 1501", "VLR_NF",
         "1501"},
        // no entry date: read when the issue date is of the period or no date either
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501", "DT_ENT_SAI",
         "1501"},
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = NULL, DT_EMI_NF = 'x' WHERE CD_FILIAL = 2 AND CD_DOC = "
         "2501",
         "DT_ENT_SAI", "2501"},
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = 20250310 WHERE CD_FILIAL = 2 AND CD_DOC = 2501",
         "DT_ENT_SAI", "2501"},
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = 'sem data', VLR_NF = 1e27 WHERE CD_FILIAL = 1 AND CD_DOC "
         "= 1502",
         "DT_ENT_SAI", "1502"},
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = NULL, DT_EMI_NF = '2025-02-10' WHERE CD_FILIAL = 1 AND "
         "CD_DOC = "
         "1501",
         "", ""},
        // inside the period's text: the period's row, whose date stops
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2025-03-32' WHERE CD_FILIAL = 2 AND CD_DOC = 2501",
         "DT_ENT_SAI", "2501"},
        // the first row by branch and document: branch 1's amount beyond MONEY's range before branch 2's
        // undated output
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = NULL WHERE CD_FILIAL = 2 AND CD_DOC = 2501;"
         "UPDATE V_SPED_EST_NF_SAI SET VLR_ITEM = 1e27 WHERE CD_FILIAL = 1 AND CD_DOC = 1503",
         "VLR_ITEM", "1503"},
        // the series kind of an NF-e with its key
        {"UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1502", "TP_SR_NFE",
         "1502"},
        // a text of February 2024 that is no date: read in March too, by its issue date (see the next test)
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2024-02-30' WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "DT_ENT_SAI", "1501"},
        // and with no issue date either, only by its text: February 2024's row
        {"UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2024-02-30', DT_EMI_NF = NULL WHERE CD_FILIAL = 1 AND "
         "CD_DOC = 1501",
         "", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        teste::BancoTeste banco(teste::sqlDemo() + ";" + c.sql);
        const OpcoesGeracao o = periodo("01/03/2025", "31/03/2025");
        ContextoGeracao g;
        g.mCodVersao = "019";
        const std::string mensagem = parada([&] { ExigeSaidasLidas(g, o, "1,2", 0); });
        if (*c.coluna == '\0') {
            EXPECT_EQ(mensagem, "");
        } else {
            EXPECT_NE(mensagem.find("coluna " + std::string(c.coluna)), std::string::npos) << mensagem;
            EXPECT_NE(mensagem.find(c.documento), std::string::npos) << mensagem;
        }
        const std::string condicao = "CD_EMP = 1 AND CD_FILIAL IN (1, 2) AND " +
                                     CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o);
        const std::string emPartes = primeira(
            SqlColunasLidasPeriodoOuSemData(LidasSaidasSped(), condicao, "DT_ENT_SAI", "DT_EMI_NF", o));
        const std::string inteira = primeira(SqlColunasLidas(LidasSaidasSped(), condicao));
        if (c.mesmaLinha)
            EXPECT_EQ(emPartes, inteira);
        else
            EXPECT_NE(emPartes, inteira);
    }
}

TEST(ChecagensPeriodoFiliais, AnOutputsEntryDateInsideTheRangeButNoDateStopsTheMonthsOfItsTextAndIssueDate)
{
    const char* sql =
        ";UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2024-02-30' WHERE CD_FILIAL = 1 AND CD_DOC = 1501";
    ContextoGeracao g;
    g.mCodVersao = "019";
    for (const auto& [inicio, fim, semEmissao] : {std::tuple{"01/02/2024", "29/02/2024", false},
                                                  {"01/03/2025", "31/03/2025", false},
                                                  {"01/02/2024", "29/02/2024", true},
                                                  {"01/03/2025", "31/03/2025", true}}) {
        SCOPED_TRACE(std::string(inicio) + (semEmissao ? ", no issue date" : ""));
        teste::BancoTeste banco(teste::sqlDemo() + sql +
                                (semEmissao
                                     ? ";UPDATE V_SPED_EST_NF_SAI SET DT_EMI_NF = NULL WHERE CD_FILIAL = 1 "
                                       "AND CD_DOC = 1501"
                                     : ""));
        const std::string mensagem = parada([&] { ExigeSaidasLidas(g, periodo(inicio, fim), "1", 0); });
        // without its issue date the text's month alone reads it
        if (semEmissao && std::string(inicio) == "01/03/2025") {
            EXPECT_EQ(mensagem, "");
            continue;
        }
        EXPECT_NE(mensagem.find("coluna DT_ENT_SAI"), std::string::npos) << mensagem;
        EXPECT_NE(mensagem.find("1501"), std::string::npos) << mensagem;
    }
}
