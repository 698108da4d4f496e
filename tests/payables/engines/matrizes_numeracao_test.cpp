// The required-column check and the duplicate numbering.
#include <gtest/gtest.h>

#include "fixture_pagar.h"
#include "payables/engines/contas_pagar.h"
#include "payables/engines/numeracao.h"
#include "platform/erro.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
// Every column is Decimal and there are no rows, because the checks under test look only at column
// names.
db::Recordset comCampos(const std::vector<std::string>& nomes)
{
    db::Recordset rs;
    for (const auto& n : nomes)
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.abre();
    return rs;
}
} // namespace

// Names are compared without regard to case, on both sides. Each missing one is followed by a line
// break, the last included, so callers can append the result to their message as it is.
TEST(RetornaCamposAusentes, ReportsMissingNamesInListOrderUpperCased)
{
    struct Caso {
        std::vector<std::string> campos;
        std::vector<std::string> lista; // the required-name table, last row included
        std::string esperado;
    } casos[] = {
        {{"Hist", "extra", "nr_tit", "PARC"}, {"PARC", "NR_TIT", "HIST", ""}, ""},
        {{"Nr_Tit"}, {"NR_TIT", ""}, ""},
        {{"PARC"}, {"hist", "PARC", "cd_barras", ""}, "HIST\r\nCD_BARRAS\r\n"},
        {{}, {"A", "b", ""}, "A\r\nB\r\n"},
        // the table's last row is never examined
        {{}, {"A", "NUNCA"}, "A\r\n"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RetornaCamposAusentes(comCampos(c.campos), c.lista), c.esperado);
}

class MatrizesPagar : public BancoPagar {};

// The titles are checked first: here they are the only faulty set. The later cases use complete
// titles so that the check gets as far as the other record sets.
TEST_F(MatrizesPagar, RefusalTextsOfTheWriterAreExact)
{
    // Titles without HIST and CD_BARRAS.
    db::Recordset titulos;
    for (const char* n : {"PARC", "DT_VENCTO", "VLR_DP", "VLR_DESC", "NR_TIT", "DT_EMIS", "CD_HIST",
                          "VLR_DESP_OUTR", "VLR_DEVOLUCAO", "VLR_JUROS", "CD_IMPOSTO"})
        titulos.acrescentaCampo(n, db::TipoCampo::Decimal);
    titulos.abre();
    db::Recordset despesas = CriaMatrizDespesas(), docs = CriaMatrizDocumentos(), imps = CriaMatrizImpostos();
    ArgumentosContasPagar a;
    a.tpDuplicata = kTpProvisao;
    a.cdBanco = 1;
    a.anoDp = 2024;
    try {
        GeraContasPagar(titulos, despesas, docs, imps, a);
        // Fatal, unlike the ADD_FAILURE in the loop below, so the other cases do not run if this
        // refusal is missing.
        FAIL() << "no refusal";
    } catch (const ErroSistema& e) {
        // The two leading spaces belong to the message and the comparison is exact, so trimming
        // the text would break it.
        const std::string esperado =
            "  Matriz informada para a geração contas a pagar,\r\ncom ausencia do(s) "
            "seguinte(s) campo(s) obrigatorio(s):\r\nHIST\r\nCD_BARRAS\r\n";
        EXPECT_EQ(e.numero(), 9999);
        EXPECT_EQ(e.origem(), "Erro gravação");
        EXPECT_EQ(e.descricao(), esperado);
        EXPECT_EQ(gMsgErro, esperado);
    }

    // Kinds 0 and 1: the second record set without CD_DOC; kind 2: documents and taxes.
    struct Caso {
        int tipo;
        db::Recordset despesas, docs, imps;
        std::string esperado;
    } casos[] = {
        {0, comCampos({"PARC"}), CriaMatrizDocumentos(), CriaMatrizImpostos(),
         "Matriz informada para a vinculação do Contas a pagar com os doc. de origem,\r\ncom ausencia do(s) "
         "seguinte(s) campo(s) obrigatorio(s):\r\nCD_DOC\r\n"},
        {2, CriaMatrizDespesas(), comCampos({"NR_NF"}), CriaMatrizImpostos(),
         "Matriz informada para a vinculação do contas a pagar com os de doc. origem,\r\ncom ausencia do(s) "
         "seguinte(s) campo(s) obrigatorio(s):\r\nDT_EMI_NF\r\nVLR_NF\r\n"},
        {5, CriaMatrizDespesas(), CriaMatrizDocumentos(), comCampos({"cd_imp", "vlr_imp"}),
         "Matriz informada de retenção de impostos,\r\ncom ausencia do(s) seguinte(s) campo(s) "
         "obrigatorio(s):\r\nVLR_BASE\r\nPERC_IMP\r\n"},
    };
    for (auto& c : casos) {
        db::Recordset t = CriaMatrizTitulos();
        ArgumentosContasPagar b;
        b.tpDuplicata = c.tipo;
        b.cdBanco = 1;
        b.anoDp = 2024;
        try {
            GeraContasPagar(t, c.despesas, c.docs, c.imps, b);
            ADD_FAILURE() << "no refusal for kind " << c.tipo;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.descricao(), c.esperado);
        }
    }
    // A refused call must not use up a number, so the checks have to come before any numbering row
    // is written.
    EXPECT_EQ(contaLinhas("PG_CRED_DUP_NR_CTR"), 0);
}

class NumeracaoPagar : public BancoPagar {};

TEST_F(NumeracaoPagar, SeriesRunPerKindYearAndBranch)
{
    // Draws a number and records it in one go. Drawing alone stores nothing: the 500001 drawn
    // directly below is absent from the table listing.
    auto reserva = [](long filial, int ano, int tipo) {
        std::string n = GeraNumeroDuplicata(filial, ano, tipo);
        EXPECT_TRUE(GravaControleDuplicata(filial, std::stoll(n), ano, tipo));
        return n;
    };
    // The number is the two-digit year followed by a five-digit sequence, 24 and 00001. Kind 1
    // puts 1 in front and kind 5 puts 99, which keeps their numbers apart from series 0.
    EXPECT_EQ(reserva(3, 2024, 2), "2400001");
    EXPECT_EQ(reserva(3, 2024, 2), "2400002");
    EXPECT_EQ(reserva(3, 2024, 1), "12400001");
    EXPECT_EQ(reserva(3, 2024, 5), "992400001");
    EXPECT_EQ(reserva(3, 2024, 5), "992400002");
    EXPECT_EQ(reserva(3, 2024, 4), "2400003"); // kinds 0, 2, 3 and 4 share series 0
    EXPECT_EQ(reserva(1, 2024, 2), "2400001"); // another branch
    EXPECT_EQ(reserva(3, 2025, 0), "2500001"); // another year
    // The year is not padded: 5 gives "5" and 00001, six digits instead of seven.
    EXPECT_EQ(GeraNumeroDuplicata(3, 5, 2), "500001");
    // TP_DOC holds the series, not the kind passed in: the numbers drawn for kinds 2 and 4 are all
    // stored under 0. ANO keeps the full year.
    EXPECT_EQ(linhas("PG_CRED_DUP_NR_CTR", "CD_FILIAL, NR_DP, ANO, TP_DOC", "CD_FILIAL, ANO, TP_DOC, NR_DP"),
              (std::vector<std::string>{"1|2400001|2024|0", "3|2400001|2024|0", "3|2400002|2024|0",
                                        "3|2400003|2024|0", "3|12400001|2024|1", "3|992400001|2024|5",
                                        "3|992400002|2024|5", "3|2500001|2025|0"}));

    // Number 0 writes nothing; one number drawn twice cannot be reserved twice.
    EXPECT_TRUE(GravaControleDuplicata(3, 0, 2024, 2));
    // Kind 4 drew 2400003 above, and it is already stored for branch 3, 2024 and series 0.
    EXPECT_THROW(GravaControleDuplicata(3, 2400003, 2024, 4), ErroSistema);
}
