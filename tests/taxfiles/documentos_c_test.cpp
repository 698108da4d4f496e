// The pieces every block C and D document writer shares: the key index over the pre-aggregated rows,
// the document break, the analytic-line merger and the NULL rule.
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/entradas_c100.h"

#include "platform/erro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

// The two rows of key 1-1-10 stand apart, with another key between them, so the index has to
// gather rows that are not neighbours. The fourth row has a NULL key and belongs to none of the
// keys asked for.
TEST(DocumentosC, KeyIndexFindsEveryRowOfAKeyAsText)
{
    db::Recordset rs({{"COD_CONTROLE", db::TipoCampo::Texto}, {"V", db::TipoCampo::Inteiro}},
                     {{std::string("1-1-10"), 1LL},
                      {std::string("1-1-2"), 2LL},
                      {std::string("1-1-10"), 3LL},
                      {db::Valor(), 4LL}});
    IndiceChaves indice(rs, "COD_CONTROLE");
    // Positions count from 1, in the recordset's own row order: the key stands in rows 1 and 3.
    EXPECT_EQ(indice.posicoes("1-1-10"), (std::vector<long>{1, 3}));
    EXPECT_EQ(indice.posicoes("1-1-2"), std::vector<long>{2});
    // compared as text: no numeric or case folding, no prefix match
    EXPECT_TRUE(indice.posicoes("1-1-1").empty());
    // Read as numbers, 01-1-10 would be the same key as 1-1-10; as text it has no row.
    EXPECT_TRUE(indice.posicoes("01-1-10").empty());
    // Neither building the index nor looking keys up leaves the recordset moved: it still stands
    // on its first row.
    EXPECT_EQ(rs.absolutePosition(), 1);

    std::vector<long long> vistos;
    // The lookup works only if ChaveDocumento writes branch, document and series codes exactly as
    // the column stores them: (1, 1, 10) has to give 1-1-10.
    ParaCadaLinhaDaChave(rs, indice, ChaveDocumento(1, 1, 10),
                         [&](const db::Recordset& r) { vistos.push_back(r["V"].inteiro()); });
    EXPECT_EQ(vistos, (std::vector<long long>{1, 3}));
}

TEST(DocumentosC, RowsByDocumentWalkForwardBesideTheItems)
{
    // Ordered by branch and document, numerically: documents without rows, rows of documents never
    // asked for (before, between and after) and two branches with the same code.
    db::Recordset rs({{"CD_FILIAL", db::TipoCampo::Inteiro},
                      {"CD_DOC", db::TipoCampo::Inteiro},
                      {"V", db::TipoCampo::Inteiro}},
                     {{1LL, 1LL, 1LL},
                      {1LL, 2LL, 2LL},
                      {1LL, 2LL, 3LL},
                      {1LL, 7LL, 4LL},
                      {1LL, 10LL, 5LL},
                      {2LL, 2LL, 6LL},
                      {2LL, 9LL, 7LL}});
    // The rows are read through a forward cursor, so a row once passed cannot be asked for again.
    // Requests have to come in the rows' own order, by branch and then by document.
    LinhasPorDocumento linhas(db::Leitor(db::CursorDeRecordset(rs)), "CD_FILIAL", "CD_DOC");
    EXPECT_FALSE(linhas.vazio());
    auto de = [&](long long filial, long long documento) {
        std::vector<long long> v;
        linhas.paraCada(filial, documento, [&](const db::Leitor& r) { v.push_back(r["V"].inteiro()); });
        return v;
    };
    EXPECT_EQ(de(1, 2), (std::vector<long long>{2, 3}));
    // Looking for document 5 meets the row of document 7, which is already past it. Nothing is
    // handed over, and the rows further on stay available to the next request.
    EXPECT_TRUE(de(1, 5).empty());
    EXPECT_EQ(de(1, 10), std::vector<long long>{5}); // 1-7 skipped; 10 after 7, not as text
    // The branch is compared before the document: code 2 was already served for branch 1, and here
    // it gives branch 2's own row, V = 6.
    EXPECT_EQ(de(2, 2), std::vector<long long>{6});
    EXPECT_TRUE(de(3, 1).empty()); // past the last row
    // The request for branch 3 also passed over the unread row 2-9, so no row is left.
    EXPECT_TRUE(linhas.vazio());

    db::Recordset semColuna({{"CD_DOC", db::TipoCampo::Inteiro}}, {});
    // A missing key column is refused on construction, even though the recordset has no rows to
    // read.
    EXPECT_THROW(LinhasPorDocumento(db::Leitor(db::CursorDeRecordset(semColuna)), "CD_FILIAL", "CD_DOC"),
                 ErroSistema);
}

TEST(DocumentosC, DocumentBreaksOnBranchOrCode)
{
    QuebraDocumento q;
    EXPECT_FALSE(q.temAnterior());
    // With no previous document, the first one counts as new.
    EXPECT_TRUE(q.novo(1, 10));
    q.avanca(1, 10);
    EXPECT_FALSE(q.novo(1, 10));
    // Asking does not move the break, only avanca does: after these two questions the remembered
    // document is still 1-10.
    EXPECT_TRUE(q.novo(1, 11));
    EXPECT_TRUE(q.novo(2, 10)); // the same code in the next branch is another document
    EXPECT_EQ(q.filial(), 1);
    EXPECT_EQ(q.documento(), 10);
}

TEST(DocumentosC, MergerJoinsWrittenCodesAndOrdersThem)
{
    // With `literal` set, `v` is ignored and the line carries the literal zero instead of a
    // decimal amount.
    auto linha = [](const char* cst, const char* cfop, const char* aliq, int v, bool literal = false) {
        return LinhaAnalitica{cst,
                              cfop,
                              *Decimal::deTexto(aliq),
                              {literal ? ValorAnalitico::zero() : ValorAnalitico{Decimal(v), false}}};
    };
    // Lines join by the rate as it is written: 12.345 and 12.35 both give 12,35, so 10 + 20 =
    // 30,00. Order follows the rate's number, since as text 12,35 would come before 7. For 060 the
    // literals add nothing, whether they come before or after the 7, and the sum is 7,00.
    MescladorAnalitico m;
    m.acrescenta(linha("060", "1403", "0", 5, true));
    m.acrescenta(linha("000", "1102", "12.345", 10));
    m.acrescenta(linha("000", "1102", "12.35", 20));
    m.acrescenta(linha("000", "1102", "7", 1));
    m.acrescenta(linha("060", "1403", "0", 7));
    m.acrescenta(linha("060", "1403", "0", 0, true));
    std::vector<std::string> r;
    for (const LinhaAnalitica& l : m.retira())
        r.push_back(l.cst + " " + l.cfop + " " + TextoAliquota(l.aliquota) + " " + l.valores[0].texto());
    EXPECT_EQ(r, (std::vector<std::string>{"000 1102 7 1,00", "000 1102 12,35 30,00", "060 1403 0 7,00"}));
    // Taking the lines out empties the merger, so the next lines start from no earlier sums.
    EXPECT_TRUE(m.vazio());

    m.acrescenta(linha("060", "1403", "0", 0, true));
    m.acrescenta(linha("060", "1403", "0", 0, true));
    // A decimal amount would be written with two places, as 0,00; the literal is a bare 0, and
    // joining two of them must not turn it into an amount.
    EXPECT_EQ(m.retira().at(0).valores[0].texto(), "0"); // literals stay a literal
}

TEST(DocumentosC, NullAmountsAndDatesStopNullFlagsReadZero)
{
    try {
        ValorExigido(db::Valor(), "VLR_MERC", "NF 12 da filial 1");
        FAIL();
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroValorNulo);
        EXPECT_EQ(e.descricao(),
                  "Valor nulo na coluna VLR_MERC do documento NF 12 da filial 1: o arquivo não pode ser "
                  "gerado.");
    }
    EXPECT_THROW(DataExigida(db::Valor(), "DT_ENT_SAI", "x"), ErroSistema);
    EXPECT_EQ(ValorExigido(db::Valor(Decimal(3)), "X", "x"), Decimal(3));
    // A flag differs from an amount or a date: its NULL reads as 0 without a stop.
    EXPECT_EQ(FlagNuloZero(db::Valor()), 0);
    EXPECT_EQ(FlagNuloZero(db::Valor(1LL)), 1);
}

// The database's declaration of a column no longer decides: a NULL amount stops wherever it is read,
// unless the writer's list of the columns it reads declares it optional.
TEST(DocumentosC, TheWritersListNotTheDatabaseDecidesWhetherANullAmountReadsZero)
{
    using db::Anulavel;
    // Every column holds NULL and the amounts differ only in declared nullability, so a different
    // outcome between them could come only from that declaration.
    db::Recordset rs({{"VLR_FECOP", db::TipoCampo::Decimal, 0, Anulavel::Sim},
                      {"VLR_NF", db::TipoCampo::Decimal, 0, Anulavel::Sim},
                      {"NAO_NULO", db::TipoCampo::Decimal, 0, Anulavel::Nao},
                      {"CALCULADO", db::TipoCampo::Decimal, 0, Anulavel::Desconhecida},
                      {"DATA", db::TipoCampo::DataHora, 0, Anulavel::Sim}},
                     {{db::Valor(), db::Valor(), db::Valor(), db::Valor(), db::Valor()}});
    // MontanteLido passes the NULL on as it is; turning it into 0 or stopping is left to the
    // caller.
    EXPECT_TRUE(MontanteLido(rs["VLR_FECOP"]).nulo());
    EXPECT_EQ(LidasSaidasSped().montante(rs["VLR_FECOP"], "VLR_FECOP", "NF 1"), Decimal(0));
    // ValorExigido consults no list, so it refuses even VLR_FECOP, which the outputs' list has
    // just read as 0.
    for (const char* coluna : {"VLR_FECOP", "VLR_NF", "NAO_NULO", "CALCULADO"}) {
        try {
            ValorExigido(rs[coluna], coluna, "NF 1 da filial 2");
            ADD_FAILURE() << coluna;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroValorNulo);
            EXPECT_NE(e.descricao().find(std::string(coluna) + " do documento NF 1 da filial 2"), std::string::npos);
        }
    }
    // Same list and same declaration as VLR_FECOP, but VLR_NF is not optional there, so its NULL
    // stops.
    EXPECT_THROW(LidasSaidasSped().montante(rs["VLR_NF"], "VLR_NF", "NF 1"), ErroSistema);
    // a date never reads as 0, whatever its declaration
    EXPECT_THROW(DataExigida(rs["DATA"], "DATA", "NF 1"), ErroSistema);
}

// The staging table's amounts declared NULL are the only ones set to 0 after the fill.
TEST(DocumentosC, OnlyTheAmountsTheStagingTableDeclaresNullAreSetToZero)
{
    const std::string sql = SqlZeraMontantesNulosEntradasC100();
    // The leading space ties the match to a whole column name, not to the tail of a longer one.
    for (const char* opcional : {"VLR_MERC", "VLR_ITEM", "VLR_FECOP", "VLR_BASE_ICMS_CAB", "VLR_FRETE_CABE_RATEIO"})
        EXPECT_NE(sql.find(std::string(" ") + opcional + " = ISNULL(" + opcional + ", 0)"), std::string::npos)
            << opcional;
    // This pattern is wider than the one above: it finds an assignment of any kind. The space
    // before the equals sign keeps VLR_IT from matching VLR_ITEM.
    for (const char* exigido : {"VLR_NF", "VLR_FRETE", "QT_IT", "VLR_IT", "ALIQ_ICMS", "CD_ORIG", "DT_EMI_NF"})
        EXPECT_EQ(sql.find(std::string(" ") + exigido + " = "), std::string::npos) << exigido;
}

TEST(DocumentosC, UnreadableValuesNameColumnAndDocumentAndCutALongValue)
{
    // The short date is shown whole. The amount has 301 characters, its final x making it no
    // number, and is shown as its first 40 followed by an ellipsis.
    struct Caso {
        db::Valor valor;
        bool data;
        std::string mostrado;
    } casos[] = {
        {db::Valor(std::string("2025-13-45")), true, "\"2025-13-45\""},
        {db::Valor(std::string(300, '9') + "x"), false, "\"" + std::string(40, '9') + "...\""},
    };
    for (const Caso& c : casos) {
        try {
            if (c.data)
                DataExigida(c.valor, "DT_EMI_NF", "NF 7 da filial 1");
            else
                ValorExigido(c.valor, "VLR_NF", "NF 7 da filial 1");
            ADD_FAILURE() << c.mostrado;
        } catch (const ErroSistema& e) {
            // An unreadable value has its own error number, distinct from the one a NULL raises.
            EXPECT_EQ(e.numero(), db::kErroTipoIncompativel);
            EXPECT_NE(e.descricao().find(c.mostrado), std::string::npos) << e.descricao();
            EXPECT_NE(e.descricao().find(std::string(c.data ? "DT_EMI_NF" : "VLR_NF") + " do documento NF 7 da filial 1"),
                      std::string::npos)
                << e.descricao();
            // The uncut amount alone would exceed this limit.
            EXPECT_LT(e.descricao().size(), 200u);
        }
    }
}
