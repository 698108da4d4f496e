// Field values and the record set: conversions, null handling, navigation, Find, Sort, Clone and
// fabricated sets.
#include "platform/db/recordset.h"

#include "platform/erro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::db;

namespace {

// Runs f and turns its outcome into a number the tests can compare: the code of the ErroSistema it
// throws, or 0 when it returns normally. An exception of another type is not caught here, so it
// fails the calling test instead of passing for a code.
int numeroErro(auto&& f)
{
    try {
        f();
    } catch (const ErroSistema& e) {
        return e.numero();
    }
    return 0;
}

// Dereferences the parse result unchecked, so s must be a literal that deTexto accepts.
Decimal dec(const char* s)
{
    return *Decimal::deTexto(s);
}

// CD (integer), NOME (text), VLR (decimal), DT (date); rows in arrival order.
Recordset amostra()
{
    // Later tests rely on these positions: rows 1 to 4 hold the codes 3, 1, 2, 4. Codes 1 and 4
    // share VLR 2 and a name that differs only in case, which gives ties for Sort and two hits for
    // Find; code 2 has neither VLR nor DT. Changing a row changes expectations throughout the
    // file.
    return Recordset({{"CD", TipoCampo::Inteiro},
                      {"NOME", TipoCampo::Texto},
                      {"VLR", TipoCampo::Decimal},
                      {"DT", TipoCampo::DataHora}},
                     {
                         {3, "maria", dec("10.5"), DataHora{2024, 1, 31}},
                         {1, "João", dec("2"), DataHora{2024, 2, 1}},
                         {2, "ana", Valor(), Valor()},
                         {4, "JOÃO", dec("2"), DataHora{2023, 12, 1}},
                     });
}

// Reads the codes in the set's current order by moving the set's own cursor, so the set is left at
// EOF and the caller must reposition it before reading a field.
std::vector<long long> codigos(Recordset& rs)
{
    std::vector<long long> r;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        r.push_back(rs["CD"].inteiro());
    return r;
}

} // namespace

TEST(Valor, ConvertsBetweenKindsAndNeverReadsNullSilently)
{
    EXPECT_EQ(Valor(12).texto(), "12");
    EXPECT_EQ(Valor(dec("12.50")).texto(), "12.5");
    EXPECT_EQ(Valor(DataHora{2024, 3, 5}).texto(), "05/03/2024");
    EXPECT_EQ(Valor(DataHora{2024, 3, 5, 13, 4, 9}).texto(), "05/03/2024 13:04:09");
    EXPECT_EQ(Valor(" 42 ").inteiro(), 42);
    EXPECT_EQ(Valor("42.00").inteiro(), 42);
    EXPECT_EQ(Valor(dec("7")).inteiro(), 7);
    EXPECT_EQ(Valor("0.1").decimal(), dec("0.1"));
    EXPECT_EQ(Valor(5).decimal(), Decimal(5));
    EXPECT_EQ(Valor("2024-01-31").dataHora(), (DataHora{2024, 1, 31}));
    EXPECT_EQ(Valor("31/01/2024").dataHora(), (DataHora{2024, 1, 31}));
    // In binary doubles 0.1 + 0.2 gives 0.30000000000000004; converting each operand to decimal
    // first makes the sum exactly 0.3.
    EXPECT_EQ(Valor::deDouble(0.1).decimal() + Valor::deDouble(0.2).decimal(), dec("0.3"));

    // A fraction read as an integer is the caller's rounding decision, not ours.
    EXPECT_EQ(numeroErro([] { Valor(dec("2.5")).inteiro(); }), kErroTipoIncompativel);
    EXPECT_EQ(numeroErro([] { Valor("abc").decimal(); }), kErroTipoIncompativel);
    EXPECT_EQ(numeroErro([] { Valor("").inteiro(); }), kErroTipoIncompativel);
    // The form is right but February has no day 31, so the calendar is checked as well.
    EXPECT_EQ(numeroErro([] { Valor("31/02/2024").dataHora(); }), kErroTipoIncompativel);

    // A default-constructed value is null. Reading it has an error code of its own, apart from a
    // failed conversion, and the Ou readers avoid it by returning the caller's default.
    Valor nulo;
    EXPECT_EQ(numeroErro([&] { nulo.texto(); }), kErroUsoNulo);
    EXPECT_EQ(numeroErro([&] { nulo.inteiro(); }), kErroUsoNulo);
    EXPECT_EQ(numeroErro([&] { nulo.decimal(); }), kErroUsoNulo);
    EXPECT_EQ(numeroErro([&] { nulo.dataHora(); }), kErroUsoNulo);
    EXPECT_EQ(nulo.textoOu(""), "");
    EXPECT_EQ(nulo.inteiroOu(0), 0);
    EXPECT_EQ(nulo.decimalOu(Decimal(1)), Decimal(1));
}

TEST(Valor, TextComparisonFoldsCaseOfAccentedLettersButKeepsAccents)
{
    EXPECT_EQ(comparaTextoCi("JOÃO", "joão"), 0);
    EXPECT_EQ(comparaTextoCi("ação", "AÇÃO"), 0);
    EXPECT_NE(comparaTextoCi("joao", "joão"), 0);
    // By raw bytes "a" sorts after "A" and this would come out greater; folding first lets c
    // against D decide.
    EXPECT_LT(comparaTextoCi("abc", "ABD"), 0);
    EXPECT_LT(comparaTextoCi("ab", "abc"), 0);
    EXPECT_EQ(maiusculasCi("vlr_Juros é"), "VLR_JUROS É");
    // Numbers against numeric text compare as numbers, dates against date text as dates.
    EXPECT_EQ(comparaValores(Valor(10), Valor("10.0")), 0);
    // As texts "9" would sort after "10"; the numeric comparison puts it before.
    EXPECT_LT(comparaValores(Valor(9), Valor("10")), 0);
    EXPECT_EQ(comparaValores(Valor(DataHora{2024, 1, 2}), Valor("2024-01-02")), 0);
    // Null counts as less than zero, which agrees with the nulls-first order that the sort test
    // expects.
    EXPECT_LT(comparaValores(Valor(), Valor(0)), 0);
}

TEST(Recordset, NavigatesLikeAdoAtTheEnds)
{
    Recordset rs = amostra();
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.absolutePosition(), 1);
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), kPosBof);
    EXPECT_EQ(numeroErro([&] { rs.movePrevious(); }), kErroSemRegistroAtual);
    EXPECT_EQ(numeroErro([&] { rs["CD"].valor(); }), kErroSemRegistroAtual);
    rs.moveLast();
    EXPECT_EQ(rs["CD"].inteiro(), 4);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), kPosEof);
    EXPECT_EQ(numeroErro([&] { rs.moveNext(); }), kErroSemRegistroAtual);
    // EOF counts as the place after row 4, so two steps back from 5 give row 3, code 2.
    rs.move(-2);
    EXPECT_EQ(rs["CD"].inteiro(), 2);
    EXPECT_EQ(rs.absolutePosition(), 3);
    rs.move(10);
    EXPECT_TRUE(rs.eof());
    rs.defineAbsolutePosition(2);
    EXPECT_EQ(rs["CD"].inteiro(), 1);

    Recordset vazio({{"X", TipoCampo::Inteiro}}, {});
    EXPECT_TRUE(vazio.eof());
    EXPECT_TRUE(vazio.bof());
    EXPECT_EQ(vazio.recordCount(), 0);
    vazio.moveFirst(); // no error on an empty set
    EXPECT_TRUE(vazio.eof());
    EXPECT_EQ(vazio.numCampos(), 1u);

    // A set that was not opened differs from an empty one: even asking for eof raises an error.
    Recordset fechado;
    EXPECT_EQ(numeroErro([&] { fechado.eof(); }), kErroObjetoFechado);
}

TEST(Recordset, LooksFieldsUpWithoutCaseAndTheFirstOfEqualNamesWins)
{
    Recordset rs(
        {{"CD_EMP", TipoCampo::Inteiro}, {"cd_emp", TipoCampo::Inteiro}, {"Descrição", TipoCampo::Texto}},
        {{1, 2, "x"}});
    EXPECT_EQ(rs["Cd_Emp"].inteiro(), 1);
    // The index counts from zero and reaches the second of two equal names, which the lookup by
    // name hides.
    EXPECT_EQ(rs.campo(1).inteiro(), 2);
    EXPECT_EQ(rs["DESCRIÇÃO"].texto(), "x");
    EXPECT_TRUE(rs.temCampo(" cd_emp "));
    EXPECT_FALSE(rs.temCampo("CD_FILIAL"));
    // numeroErro returns the code alone, so the try block is spelled out here to check the message
    // too; FAIL covers the case where nothing is thrown.
    try {
        rs["CD_FILIAL"].valor();
        FAIL();
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroCampoInexistente);
        EXPECT_NE(e.descricao().find("CD_FILIAL"), std::string::npos);
    }
}

TEST(Recordset, NullFieldReadsNeedAnExplicitDefaultAndErrorsNameTheField)
{
    Recordset rs = amostra();
    rs.defineAbsolutePosition(3);
    EXPECT_TRUE(rs["VLR"].nulo());
    EXPECT_EQ(rs["VLR"].decimalOu(Decimal(0)), Decimal(0));
    EXPECT_EQ(rs["DT"].dataHoraOu(DataHora{2000, 1, 1}), (DataHora{2000, 1, 1}));
    try {
        rs["VLR"].decimal();
        FAIL();
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroUsoNulo);
        EXPECT_NE(e.descricao().find("VLR"), std::string::npos);
    }
}

TEST(Recordset, FindSearchesFromTheCurrentRowInEitherDirection)
{
    Recordset rs = amostra();
    EXPECT_TRUE(rs.find("NOME = 'joão'")); // texts without regard to case
    EXPECT_EQ(rs["CD"].inteiro(), 1);
    EXPECT_TRUE(rs.find("NOME='JOÃO'", 1)); // skipping the current row finds the next one
    EXPECT_EQ(rs["CD"].inteiro(), 4);
    // Skipping one row from the last leaves nothing to search, and a failed forward search ends at
    // EOF.
    EXPECT_FALSE(rs.find("NOME = 'joão'", 1));
    EXPECT_TRUE(rs.eof());

    struct Caso {
        const char* criterio;
        long esperado; // code found from the first row, 0 = none
    } casos[] = {
        {"CD = 2", 2},
        {"CD >= 3", 3},
        {"[VLR] < 10.5", 1},
        {"VLR = 10.5", 3},
        {"VLR = NULL", 2},
        {"VLR <> NULL", 3},
        {"DT > #2024-01-31#", 1},
        {"DT = '2023-12-01'", 4},
        {"NOME LIKE 'AN%'", 2},
        {"NOME LIKE '*ria'", 3},
        {"CD = '4'", 4},
        {"CD > 9", 0},
        {"NOME = 'O''Brien'", 0},
    };
    // The expected codes follow arrival order 3, 1, 2, 4. For "[VLR] < 10.5" row 1 holds exactly
    // 10.5 and fails, so row 2 with VLR 2 gives code 1. Comparing with NULL by = or <> tests for
    // absence, unlike SQL, where neither comparison would be true.
    for (const auto& c : casos) {
        rs.moveFirst();
        bool achou = rs.find(c.criterio);
        EXPECT_EQ(achou, c.esperado != 0) << c.criterio;
        if (achou)
            EXPECT_EQ(rs["CD"].inteiro(), c.esperado) << c.criterio;
        else
            EXPECT_TRUE(rs.eof()) << c.criterio;
    }

    rs.moveLast();
    EXPECT_TRUE(rs.find("VLR = 2", 0, DirecaoBusca::Atras));
    EXPECT_EQ(rs["CD"].inteiro(), 4);
    // Skipping row 4, the backward search passes row 3, whose VLR is null, and stops at row 2.
    EXPECT_TRUE(rs.find("VLR = 2", 1, DirecaoBusca::Atras));
    EXPECT_EQ(rs["CD"].inteiro(), 1);
    // From row 2 just code 3 lies ahead in this direction, so the search misses and ends at BOF.
    EXPECT_FALSE(rs.find("CD = 4", 1, DirecaoBusca::Atras));
    EXPECT_TRUE(rs.bof());

    // Null can be tested for equality but has no order, so "CD < NULL" is refused along with the
    // malformed texts.
    for (const char* ruim :
         {"CD", "CD = ", "CD ~ 1", "NOME = 'aberto", "DT = #31/01/2024#", "CD LIKE 1", "CD < NULL"})
        EXPECT_EQ(numeroErro([&] {
                      rs.moveFirst();
                      rs.find(ruim);
                  }),
                  kErroCriterio)
            << ruim;
    EXPECT_EQ(numeroErro([&] { rs.find("XX = 1"); }), kErroCampoInexistente);
}

TEST(Recordset, SortIsStableWithNullsFirstAndCanBeUndone)
{
    Recordset rs = amostra();
    rs.sort("VLR ASC");
    EXPECT_EQ(codigos(rs), (std::vector<long long>{2, 1, 4, 3})); // 1 and 4 tie: arrival order kept
    // Descending order puts the null row last, and the second key splits the tie at VLR 2: code 4
    // before code 1.
    rs.sort("vlr desc, CD DESC");
    EXPECT_EQ(codigos(rs), (std::vector<long long>{3, 4, 1, 2}));
    rs.sort("NOME");
    EXPECT_EQ(rs["CD"].inteiro(), 2); // stands on the first row; joão/JOÃO tie
    EXPECT_EQ(codigos(rs), (std::vector<long long>{2, 1, 4, 3}));
    EXPECT_EQ(rs.sortAtual(), "NOME");
    rs.sort("");
    EXPECT_EQ(codigos(rs), (std::vector<long long>{3, 1, 2, 4}));
    EXPECT_EQ(numeroErro([&] { rs.sort("CD SIDEWAYS"); }), kErroCriterio);
    EXPECT_EQ(numeroErro([&] { rs.sort("NADA"); }), kErroCampoInexistente);
}

TEST(Recordset, CloneHasItsOwnCursorAndSharesTheRows)
{
    Recordset rs = amostra();
    rs.moveLast();
    Recordset c = rs.clone();
    EXPECT_EQ(c["CD"].inteiro(), 3); // a clone starts on the first row
    EXPECT_EQ(rs["CD"].inteiro(), 4);
    c.moveNext();
    c["NOME"] = "alterado";
    // The original's cursor is still on row 4, so it has to move to row 2 to read the name changed
    // there.
    rs.defineAbsolutePosition(2);
    EXPECT_EQ(rs["NOME"].texto(), "alterado"); // written through the clone, seen by the original
    c.sort("CD DESC");
    EXPECT_EQ(rs["CD"].inteiro(), 1); // the clone's order is its own
    EXPECT_EQ(codigos(rs), (std::vector<long long>{3, 1, 2, 4}));
}

TEST(Recordset, FabricatedSetAddsUpdatesAndDeletesRows)
{
    // Columns are declared while the set is closed; abre then fixes them, as the refused
    // acrescentaCampo below shows.
    Recordset m;
    m.acrescentaCampo("Cd_Filial", TipoCampo::Decimal);
    m.acrescentaCampo("HIST", TipoCampo::Texto, 5);
    m.acrescentaCampo("DT_Lancto", TipoCampo::DataHora);
    m.acrescentaCampo("Sobra", TipoCampo::Decimal);
    m.abre();
    EXPECT_TRUE(m.eof());
    EXPECT_EQ(numeroErro([&] { m.acrescentaCampo("X", TipoCampo::Texto); }), kErroObjetoAberto);

    Recordset clone = m.clone();
    for (int i = 1; i <= 3; ++i) {
        m.addNew();
        m["CD_FILIAL"] = i; // an integer into a double column
        m["hist"] = "h" + std::to_string(i);
        m["dt_lancto"] = "2024-05-0" + std::to_string(i); // ISO text into a date column
        m.update();
    }
    EXPECT_EQ(m.recordCount(), 3);
    EXPECT_EQ(m.absolutePosition(), 3);
    EXPECT_TRUE(m["Sobra"].nulo()); // never set: no value
    EXPECT_EQ(m["Cd_Filial"].valor(), Valor(Decimal(3)));
    EXPECT_EQ(m["DT_LANCTO"].valor(), Valor(DataHora{2024, 5, 3}));

    // Values the column cannot hold are refused, never cut or zeroed.
    EXPECT_EQ(numeroErro([&] { m["HIST"] = "longo demais"; }), kErroValorCampo);
    EXPECT_EQ(numeroErro([&] { m["Cd_Filial"] = "abc"; }), kErroValorCampo);
    EXPECT_EQ(numeroErro([&] { m["DT_LANCTO"] = "32/01/2024"; }), kErroValorCampo);
    EXPECT_EQ(m["HIST"].texto(), "h3");
    // The column's limit of 5 counts characters, not bytes. No update() follows this assignment,
    // yet the clone reads the new text further down.
    m["HIST"] = "ação!"; // five characters, more bytes
    EXPECT_EQ(m["HIST"].texto(), "ação!");

    // The clone made before the rows sees them, at its end.
    EXPECT_EQ(clone.recordCount(), 3);
    clone.moveFirst();
    EXPECT_EQ(clone["HIST"].texto(), "h1");

    m.moveFirst();
    m.moveNext();
    // Deletes h2. The cursor stays on the gap: it is not at EOF, but there is no row to read until
    // a move, and moveNext then lands on the following row, now at position 2.
    m.excluiAtual();
    EXPECT_FALSE(m.eof());
    EXPECT_EQ(numeroErro([&] { m["HIST"].valor(); }), kErroSemRegistroAtual);
    m.moveNext();
    EXPECT_EQ(m["HIST"].texto(), "ação!");
    EXPECT_EQ(m.absolutePosition(), 2);
    EXPECT_EQ(m.recordCount(), 2);
    EXPECT_EQ(clone.recordCount(), 2);
    clone.moveFirst();
    clone.moveNext();
    EXPECT_EQ(clone["HIST"].texto(), "ação!"); // the deleted row is gone for the clone too
    EXPECT_FALSE(m.find("HIST = 'h2'", 0));

    // The failed search left m at EOF, so it returns to the first row before the two remaining
    // rows are deleted, each followed by the move that leaves the gap.
    m.moveFirst();
    m.excluiAtual();
    m.moveNext();
    m.excluiAtual();
    m.moveNext();
    EXPECT_TRUE(m.eof());
    EXPECT_TRUE(m.bof());
    EXPECT_EQ(m.recordCount(), 0);
}
