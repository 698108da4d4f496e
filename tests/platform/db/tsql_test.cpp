// The T-SQL translation run on a real SQLite database: each case is a statement as the suite
// writes it and the rows SQL Server would return.
#include "platform/db/sqlite_teste.h"

#include <gtest/gtest.h>

using ambrel::DataHora;
using ambrel::db::ErroTraducao;
using ambrel::db::InstrucaoSql;
using ambrel::db::TraduzTsql;
using ambrel::db::teste::BancoTeste;

namespace {

// Three branches with codes 1, 3 and 5, whose ORDEM_LST_FILIAL of 2, 1 and 3 gives a different
// order, so a statement sorted by the wrong column shows up. Branch 5 has no CGC, list name or
// date, which feeds the ISNULL cases. Dates are ISO text, with or without a time, and the text
// columns carry the collation, so comparisons on them ignore case.
const char* kFiliais = R"(
CREATE TABLE PRC_FILIAL (CD_EMP INTEGER, CD_FILIAL INTEGER, NM_FANT TEXT COLLATE LATIN1_CI_AS,
  NM_FILIAL_LISTA TEXT COLLATE LATIN1_CI_AS, CGC TEXT COLLATE LATIN1_CI_AS,
  PERFIL_SPED_FISCAL TEXT COLLATE LATIN1_CI_AS, ORDEM_LST_FILIAL INTEGER, DT_CAD TEXT,
  CD_TRIB_FC TEXT COLLATE LATIN1_CI_AS);
INSERT INTO PRC_FILIAL VALUES (1, 1, 'Loja Centro', NULL, '11222333000181', 'B', 2, '2023-12-31', '0120');
INSERT INTO PRC_FILIAL VALUES (1, 3, 'Loja Sul', 'Sul', '11222333000262', NULL, 1, '2024-02-29 14:05:09', '0200');
INSERT INTO PRC_FILIAL VALUES (1, 5, 'Depósito', NULL, NULL, NULL, 3, NULL, '0060');
)";

// A batch and the rows its last statement with columns must return, in order. Columns are joined
// with "|" and a null reads "NULL"; an empty list means no rows.
struct Caso {
    const char* tsql;
    std::vector<std::string> linhas;
};

// GoogleTest builds a new fixture for each TEST_F, so every test starts on its own in-memory
// database holding just the branch table. Inside one test the cases share that database, and
// temporary tables left by one case are there for the next.
class Traducao : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // sqlite3_exec runs the whole script, whereas BancoTeste::sqlite prepares the first
        // statement of its text and ignores the rest. The ASSERT in SetUp keeps the test body from
        // running without its table.
        ASSERT_EQ(sqlite3_exec(banco.db(), kFiliais, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Translates and runs the cases in list order on the shared connection. A case that throws is
    // reported with its text and the loop goes on, but a later case that builds on its tables may
    // then fail too.
    void roda(const std::vector<Caso>& casos)
    {
        for (const auto& c : casos) {
            try {
                EXPECT_EQ(banco.tsql(c.tsql), c.linhas) << c.tsql;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.tsql << "\n  " << e.what();
            }
        }
    }
    // Temporary tables belong to one connection, so all cases of a test have to go through this
    // object.
    BancoTeste banco;
};

TEST_F(Traducao, TopInEverySelect)
{
    // Each TOP has to limit its own SELECT. In the last case the first branch gives two rows and
    // the second adds branch 5, which counts 3; a single limit on the whole union would leave 1.
    // In the correlated case branch 5 has no successor, so the subquery yields null and ISNULL
    // turns it into an empty text, printed as "5|". In "TOP 1 1" the first number is the limit and
    // the second is the selected value.
    roda({
        {"SELECT TOP 2 CD_FILIAL FROM PRC_FILIAL ORDER BY CD_FILIAL DESC", {"5", "3"}},
        {"select top 32767 CD_FILIAL from PRC_FILIAL where CD_FILIAL > 1 order by 1", {"3", "5"}},
        // the lookup helper's column argument " TOP 1 ISNULL(...)"
        {"Select  TOP 1 ISNULL(PERFIL_SPED_FISCAL,'A') From PRC_FILIAL Where CD_FILIAL = 3", {"A"}},
        {"SELECT DISTINCT TOP 1 CD_EMP FROM PRC_FILIAL", {"1"}},
        {"SELECT TOP 1 1 FROM PRC_FILIAL", {"1"}},
        {"SELECT NM_FANT FROM PRC_FILIAL WHERE CD_FILIAL = (SELECT TOP 1 CD_FILIAL FROM PRC_FILIAL "
         "ORDER BY ORDEM_LST_FILIAL)",
         {"Loja Sul"}},
        {"SELECT CD_FILIAL, ISNULL((SELECT TOP (1) NM_FANT FROM PRC_FILIAL B WHERE B.CD_FILIAL > A.CD_FILIAL "
         "ORDER BY B.CD_FILIAL),'') PROX FROM PRC_FILIAL A ORDER BY CD_FILIAL",
         {"1|Loja Sul", "3|Depósito", "5|"}},
        // TOP in union branches: each branch keeps its own limit, the final ORDER BY orders the union
        {"SELECT TOP 1 CD_FILIAL FROM PRC_FILIAL WHERE CD_FILIAL > 1 UNION ALL "
         "SELECT TOP 1 CD_FILIAL FROM dbo.PRC_FILIAL WHERE CD_FILIAL < 5 ORDER BY CD_FILIAL",
         {"1", "3"}},
        {"(SELECT TOP 1 CD_FILIAL FROM PRC_FILIAL ORDER BY CD_FILIAL DESC) UNION ALL "
         "(SELECT TOP 1 CD_FILIAL FROM PRC_FILIAL ORDER BY CD_FILIAL)",
         {"5", "1"}},
        {"SELECT COUNT(*) FROM (SELECT TOP 2 CD_FILIAL FROM PRC_FILIAL UNION SELECT TOP 1 CD_FILIAL "
         "FROM PRC_FILIAL WHERE CD_FILIAL = 5) RS",
         {"3"}},
    });
}

// Worked values: DATEDIFF in days from 2023-12-31 to 2024-03-01 is 1 + 31 + 29 = 61, while one day
// across the year's end already counts as one month. Adding a month to January 31 stops at
// February 29. Style 108 gives 14:05:09, which VARCHAR(5) cuts to 14:05, and MONEY keeps four
// decimals, so 1.23456 becomes 1.2346. The final LIKE finds Depósito by its first pattern and Loja
// Sul by the second, since [^C] shuts out Loja Centro.
TEST_F(Traducao, FunctionsAndLooseSpellings)
{
    // A fixed clock makes GETDATE and CURRENT_TIMESTAMP predictable: fifteen days before March 15
    // is February 29, as 2024 is a leap year.
    ambrel::db::DefineRelogioSql([] { return DataHora{2024, 3, 15, 8, 30, 0}; });
    roda({
        // ISNULL with mixed types, an alias glued to the parenthesis, a blank before the parenthesis
        {"SELECT ISNULL(NM_FILIAL_LISTA,0)LISTA FROM PRC_FILIAL ORDER BY CD_FILIAL", {"0", "Sul", "0"}},
        {"SELECT ISNULL (PRC_FILIAL.NM_FILIAL_LISTA, PRC_FILIAL.NM_FANT) NM_FANT FROM PRC_FILIAL "
         "ORDER BY PRC_FILIAL.ORDEM_LST_FILIAL",
         {"Sul", "Loja Centro", "Depósito"}},
        {"SELECT CD_FILIAL FROM PRC_FILIAL WHERE RIGHT(CD_TRIB_FC,2) = '20'", {"1"}},
        {"SELECT CASE WHEN LTRIM(RIGHT(CD_TRIB_FC,2)) IN ('10','60') THEN LEFT(CD_TRIB_FC,1) || '60' "
         "ELSE CD_TRIB_FC END FROM PRC_FILIAL WHERE CD_FILIAL = 5",
         {"060"}},
        {"SELECT LEFT(NM_FANT,4), SUBSTRING(NM_FANT,6,3), LEN('ab  '), CHARINDEX('centro', NM_FANT), "
         "REPLICATE('0',3), UPPER(NM_FANT), LOWER('AÇÃO') FROM PRC_FILIAL WHERE CD_FILIAL=1",
         {"Loja|Cen|2|6|000|LOJA CENTRO|ação"}},
        {"SELECT CONVERT(varchar(10), DT_CAD, 103), CONVERT(VARCHAR(5), DT_CAD, 108), CONVERT(VARCHAR, "
         "DT_CAD, 112) "
         "FROM PRC_FILIAL WHERE CD_FILIAL=3",
         {"29/02/2024|14:05|20240229"}},
        {"SELECT CONVERT(VARCHAR(19), '2024-02-29 14:05:09', 120), CONVERT(VARCHAR(10), '2024-02-29 "
         "14:05:09', 23), "
         "CAST('12' AS INT) + 1, CAST(10 AS DECIMAL(19,10)) / 4, CONVERT(MONEY, 1.23456), "
         "CONVERT(DATETIME, '31/12/2023', 103)",
         {"2024-02-29 14:05:09|2024-02-29|13|2.5|1.2346|2023-12-31"}},
        // style 120 reads year, month, day whatever the session's date order (a day above 12 too)
        {"SELECT CONVERT(DATETIME, '2024-03-05 14:05:09', 120), CONVERT(DATETIME, '2024-03-13 08:00:00', 120), "
         "CONVERT(DATETIME, '2024-03-13', 120)",
         {"2024-03-05 14:05:09|2024-03-13 08:00:00|2024-03-13"}},
        // the branch label of the branch list: code in four digits, the CNPJ, else the trade name
        {"SELECT ISNULL((DBO.F_PAD_STRING(convert(varchar,PRC_FILIAL.CD_FILIAL,10),'0',4,0)|| ' / ' || "
         "PRC_FILIAL.CGC),NM_FANT) NM_FANT FROM PRC_FILIAL ORDER BY CD_FILIAL",
         {"0001 / 11222333000181", "0003 / 11222333000262", "Depósito"}},
        {"SELECT DATEADD(day, 1, '2024-02-28'), DATEADD(mm, 1, '2024-01-31'), DATEDIFF(day, '2023-12-31', "
         "'2024-03-01'), DATEDIFF(month, '2023-12-31', '2024-01-01'), DATEPART(dw, '2024-03-03'), "
         "YEAR('2024-02-29'), MONTH('2024-02-29 10:00:00'), DAY('2024-02-29')",
         {"2024-02-29|2024-02-29|61|1|1|2024|2|29"}},
        {"SELECT GETDATE(), CURRENT_TIMESTAMP, DATEADD(d, -15, GETDATE())",
         {"2024-03-15 08:30:00|2024-03-15 08:30:00|2024-02-29 08:30:00"}},
        {"Select NM_FANT From PRC_FILIAL WITH (TABLOCKX, HOLDLOCK)  Where CD_FILIAL = 5", {"Depósito"}},
        {"SELECT COUNT(*) FROM PRC_FILIAL F WITH (NOLOCK) JOIN PRC_FILIAL G (NOLOCK) ON G.CD_FILIAL = "
         "F.CD_FILIAL",
         {"3"}},
        {"SELECT CD_FILIAL FROM PRC_FILIAL WHERE NM_FANT = 'LOJA SUL' COLLATE SQL_Latin1_General_CP1_CI_AS",
         {"3"}},
        {"SELECT CD_FILIAL FROM PRC_FILIAL WHERE DT_CAD BETWEEN '2023-12-01'and'2023-12-31'", {"1"}},
        {"SELECT [CD_FILIAL] -- the code\n FROM /* a /* nested */ comment */ [dbo].[PRC_FILIAL] "
         "WHERE NM_FANT = N'DEPÓSITO'",
         {"5"}},
        {"SELECT COUNT(*) FROM PRC_FILIAL WHERE NM_FANT LIKE '%depó%' OR NM_FANT LIKE 'loja [^C]%'", {"2"}},
    });
    // The clock is not part of the fixture, so it would stay frozen for later tests in the
    // process. roda catches the standard exceptions of its cases, so a failing case still reaches
    // this line.
    ambrel::db::DefineRelogioSql({});
}

// The cases depend on their order. #C made by the second case is dropped by the guarded DROP of
// the third, which creates it again with other columns; #R is left empty by its TRUNCATE, so the
// next SELECT returns no rows; #TP and #U are likewise used by the cases that follow them.
TEST_F(Traducao, TemporaryTablesAndBatches)
{
    // The amounts check the division: 180 / 1000 * 100 is 18 in decimals, but integer division
    // would give 0 at the first step. In #U the groups sort as e, é, un and hold 1, 2 and 3 rows,
    // because É joins é, and UN and 'Un ' join un, while the unaccented e stays apart.
    roda({
        // a batch without ';' between statements, as SQL Server accepts it
        {"CREATE TABLE #t (A INT) INSERT INTO #t VALUES (1) INSERT INTO #t SELECT 2 SELECT COUNT(*) FROM #t",
         {"2"}},
        // money and dates in a temporary table: amounts divide as decimals, dates stay ISO text
        {"IF OBJECT_ID('tempdb..#C') IS NOT NULL DROP TABLE #C; "
         "CREATE TABLE #C (CFOP VARCHAR(4), VLR MONEY, DT DATETIME); "
         "INSERT INTO #C VALUES ('5102', 180.00, '2024-01-31'); INSERT INTO #C VALUES ('5102', 20.5, "
         "'2024-01-01'); "
         "SELECT CFOP, VLR / 1000 * 100, DT, typeof(VLR) FROM #C WHERE DT > '2024-01-15'",
         {"5102|18.0|2024-01-31|real"}},
        {"IF OBJECT_ID('tempdb..#C') IS NOT NULL DROP TABLE #C "
         "CREATE TABLE #C (B BIGINT) INSERT INTO #C(B) VALUES(7) SELECT B FROM #C",
         {"7"}},
        {"CREATE TABLE #R (A INT); INSERT INTO #R VALUES (1); TRUNCATE TABLE #R; SELECT COUNT(*) FROM #R",
         {"0"}},
        {"SELECT TOP 1 1 FROM #R", {}},
        {"CREATE TABLE #TP (A NVARCHAR(10), B BIGINT, C FLOAT, D DECIMAL(19,4), E SMALLDATETIME, "
         "F CHAR(2) COLLATE SQL_Latin1_General_CP1_CI_AS NULL, G BIT NOT NULL DEFAULT 0, PRIMARY KEY "
         "CLUSTERED (A)); "
         "INSERT INTO #TP (A,B,C,D,E,F) VALUES ('x', 1, 1.5, 180, '2024-01-01', 'ab'); "
         "SELECT typeof(B), typeof(D), D/1000*100, G FROM #TP WHERE A = 'X ' AND F = 'AB'",
         {"integer|real|18.0|0"}},
        {"DROP TABLE #TP; SELECT COUNT(*) FROM sqlite_temp_master WHERE name = '#TP'", {"0"}},
        // the collation: case folded for accented letters too, accents kept, trailing blanks ignored
        {"CREATE TABLE #U (UN VARCHAR(6)); INSERT INTO #U VALUES ('un'); INSERT INTO #U VALUES ('UN'); "
         "INSERT INTO #U VALUES ('Un '); INSERT INTO #U VALUES ('é'); INSERT INTO #U VALUES ('É'); "
         "INSERT INTO #U VALUES ('e'); SELECT COUNT(*) FROM #U GROUP BY UN ORDER BY UN",
         {"1", "2", "3"}},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT UN FROM #U) X", {"3"}},
        {"SELECT COUNT(*) FROM (SELECT UN FROM #U WHERE UN = 'UN' UNION SELECT UN FROM #U WHERE UN = 'é') X",
         {"2"}},
    });
}

// Money is REAL in the embedded database: sums, averages and rounding still come out as MONEY and
// INT do on the server.
TEST_F(Traducao, NumbersAsOnTheServer)
{
    // Adding 0.1 ten times in binary floating point gives 0.9999999999999999, so SUM(V) = 1 needs
    // decimal addition. AVG(I) divides 5 - 3 + 8 = 10 by the three values that are not null and
    // drops the fraction, giving 3. ROUND takes halves away from zero, -15 to -20 and 2.675 to
    // 2.68, although the nearest double of 2.675 lies just below it. Its third argument cuts
    // instead of rounding, 2.678 to 2.67, and integers stay integers.
    roda({
        {"CREATE TABLE #M (V MONEY, I INT); INSERT INTO #M VALUES (0.1, 5), (0.1, -3), (0.1, 8), (0.1, "
         "NULL), "
         "(0.1, NULL), (0.1, NULL), (0.1, NULL), (0.1, NULL), (0.1, NULL), (0.1, NULL); "
         "SELECT SUM(V), SUM(V) = 1, AVG(V), SUM(I), AVG(I), typeof(SUM(I)) FROM #M",
         {"1.0|1|0.1|10|3|integer"}},
        {"SELECT CASE WHEN SUM(V) - 1 = 0 THEN 'ok' END, SUM(V) FROM #M WHERE 1 = 0", {"NULL|NULL"}},
        {"SELECT ROUND(2.675, 2), ROUND(-0.5, 0), ROUND(15, -1), ROUND(1234.5678, -2), ROUND(-15, -1), "
         "ROUND(5, 2), ROUND(2.678, 2, 1), ROUND(NULL, 2)",
         {"2.68|-1.0|20|1200.0|-20|5|2.67|NULL"}},
        {"CREATE TABLE #R (V MONEY); INSERT INTO #R VALUES (1.005); INSERT INTO #R VALUES (-2.675); "
         "SELECT ROUND(V, 2), ROUND(V * 100, -1) FROM #R",
         {"1.01|100.0", "-2.68|-270.0"}},
    });
}

// Compares the translated text itself, spacing and quoting included, with no database involved. A
// change of layout in the translator fails here even when the SQL still means the same.
TEST(TraducaoTexto, StatementsAsSent)
{
    // Each batch must come out as exactly one statement, so SET NOCOUNT ON has to vanish without
    // leaving an entry. Names that start with # are quoted because SQLite does not accept them
    // bare, and the guarded DROP names the temp schema so that it cannot hit a table of the same
    // name in the main one.
    struct {
        const char* tsql;
        const char* sqlite;
    } casos[] = {
        {"SELECT TOP 1 1 FROM #TmpRetornoSeq", R"(SELECT 1 FROM "#TmpRetornoSeq" LIMIT 1)"},
        {"CREATE TABLE #TmpRetornoSeq(RetValor BIGINT) ",
         R"(CREATE TEMP TABLE "#TmpRetornoSeq"(RetValor INTEGER))"},
        {"IF OBJECT_ID('tempdb..#TmpRetornoSeq') IS NOT NULL DROP TABLE #TmpRetornoSeq",
         R"(DROP TABLE IF EXISTS temp."#TmpRetornoSeq")"},
        {"TRUNCATE TABLE #REG_CR07", R"(DELETE FROM "#REG_CR07")"},
        {"SET NOCOUNT ON SELECT ISNULL(A,0)A FROM dbo.T", "SELECT IFNULL(A, 0) A FROM T"},
        {"SELECT a FROM t WHERE x IN (SELECT TOP 1 y FROM u) UNION SELECT b FROM v",
         "SELECT a FROM t WHERE x IN (SELECT y FROM u LIMIT 1) UNION SELECT b FROM v"},
    };
    for (const auto& c : casos) {
        auto r = TraduzTsql(c.tsql);
        // The ASSERT protects the reads of r[0] below; it also ends the test at the first batch of
        // the wrong size, leaving later cases unchecked.
        ASSERT_EQ(r.size(), 1u) << c.tsql;
        EXPECT_EQ(r[0].tipo, InstrucaoSql::Tipo::Sql);
        EXPECT_EQ(r[0].sql, c.sqlite) << c.tsql;
    }
}

// A LIKE on a column gets the range of texts its pattern can take and the range of BLOBs whose bytes
// begin as it does, so that SQLite seeks the column; a text bound that a column of numbers would read
// as a number is kept a text. A pattern with no plain beginning, one that could begin a number, or a
// LIKE that is not the plain form on a column stays as written.
TEST(TraducaoTexto, ALikeOnAColumnGetsItsPatternsRange)
{
    // The upper bound is the plain beginning with its last character moved up by one, '-' to '.'
    // or b to C. SQLite sorts BLOBs after all texts and compares them byte by byte, so the text
    // range alone would lose BLOBs that the LIKE accepts; the arm after OR brings them back. The
    // outer parentheses keep that OR apart from the neighbouring AND and let a preceding NOT cover
    // the whole condition.
    const struct {
        const char* tsql;
        const char* sqlite;
    } casos[] = {
        {R"(SELECT A FROM T WHERE T.CD = 1 AND T.NR LIKE 'NF 1-%' ESCAPE '\' AND B = 2)",
         R"(SELECT A FROM T WHERE T.CD = 1 AND (T.NR LIKE 'NF 1-%' ESCAPE '\' AND (T.NR >= 'NF 1-' COLLATE )"
         R"(LATIN1_CI_AS AND T.NR < 'NF 1.' COLLATE LATIN1_CI_AS OR T.NR >= x'4E4620312D' COLLATE LATIN1_CI_AS )"
         R"(AND T.NR < x'6E6620312E' COLLATE LATIN1_CI_AS)) AND B = 2)"},
        {"SELECT A FROM T WHERE NOT NR LIKE 'ab%' OR (NR LIKE 'x%')",
         "SELECT A FROM T WHERE NOT (NR LIKE 'ab%' AND (NR >= 'ab' COLLATE LATIN1_CI_AS AND NR < 'aC' "
         "COLLATE "
         "LATIN1_CI_AS OR NR >= x'4142' COLLATE LATIN1_CI_AS AND NR < x'6163' COLLATE LATIN1_CI_AS)) OR ((NR "
         "LIKE 'x%' AND (NR >= 'x' COLLATE LATIN1_CI_AS AND NR < 'Y' COLLATE LATIN1_CI_AS OR NR >= x'58' "
         "COLLATE LATIN1_CI_AS AND NR < x'79' COLLATE LATIN1_CI_AS)))"},
        // a title of digits and its forecasts: "9001." and " 2" are numbers to a column of numbers
        {R"(SELECT A FROM T WHERE NR LIKE '9001-%' ESCAPE '\')",
         R"(SELECT A FROM T WHERE (NR LIKE '9001-%' ESCAPE '\' AND (NR >= '9001-' COLLATE LATIN1_CI_AS AND NR < )"
         R"(('9001.' || CHAR(1)) COLLATE LATIN1_CI_AS OR NR >= x'393030312D' COLLATE LATIN1_CI_AS AND NR < )"
         R"(x'393030312E' COLLATE LATIN1_CI_AS)))"},
        {"SELECT A FROM T WHERE NR LIKE ' 1%'", "SELECT A FROM T WHERE (NR LIKE ' 1%' AND (NR >= ' 1' "
                                                "COLLATE LATIN1_CI_AS AND NR < (' 2' || CHAR(1)) "
                                                "COLLATE LATIN1_CI_AS OR NR >= x'2031' COLLATE LATIN1_CI_AS "
                                                "AND NR < x'2032' COLLATE LATIN1_CI_AS))"},
        {"SELECT A FROM T WHERE NR NOT LIKE 'ab%'", "SELECT A FROM T WHERE NR NOT LIKE 'ab%'"},
        {"SELECT A FROM T WHERE NR LIKE '%ab'", "SELECT A FROM T WHERE NR LIKE '%ab'"},
        {"SELECT A FROM T WHERE NR LIKE '12%'", "SELECT A FROM T WHERE NR LIKE '12%'"},
        {"SELECT A FROM T WHERE NR LIKE 'ab' || '%'", "SELECT A FROM T WHERE NR LIKE 'ab' || '%'"},
        {"SELECT A FROM T WHERE X + NR LIKE 'ab%'", "SELECT A FROM T WHERE X + NR LIKE 'ab%'"},
        {"SELECT CASE WHEN NR LIKE 'ab%' THEN 1 END FROM T",
         "SELECT CASE WHEN NR LIKE 'ab%' THEN 1 END FROM T"},
    };
    // The last six cases come back word for word, which shows that a LIKE outside the supported
    // form is left alone and not half rewritten.
    for (const auto& c : casos) {
        auto r = TraduzTsql(c.tsql);
        ASSERT_EQ(r.size(), 1u) << c.tsql;
        EXPECT_EQ(r[0].sql, c.sqlite) << c.tsql;
    }

    using Faixa = std::optional<std::pair<std::string, std::string>>;
    // A range is a lower bound that belongs to it and an upper bound that does not; nullopt means
    // none can be given. With "!" as the escape, "a!%%" begins with a literal "a%", and "&"
    // follows "%", so the bound is "a&". "NF Água%" stops before the accented letter, which leaves
    // "NF " as the usable beginning. "9001%" gets no range because a number such as 90015 matches
    // it and does not sort among the texts. In the last case "%" is itself the escape, so no
    // wildcard remains.
    const struct {
        const char* padrao;
        const char* escape;
        Faixa faixa;
    } padroes[] = {
        {"NF 123-%", "\\", Faixa{{"NF 123-", "NF 123."}}},
        {"a\\%b\\_c%", "\\", Faixa{{"a%b_c", "a%b_D"}}},
        {"a!%%", "!", Faixa{{"a%", "a&"}}},
        {"az_", "", Faixa{{"az", "a["}}},              // "Z" sorts before "["
        {"x`%", "", Faixa{{"x`", "x{"}}},              // every letter sorts before "`" by its upper case
        {"loja [^C]%", "", Faixa{{"loja ", "loja!"}}}, // a blank is never the last of the bound
        {"NF Água%", "", Faixa{{"NF ", "NF!"}}},
        // no number is written with "-" after its digits, nor with a digit after a leading zero
        {"9001-%", "", Faixa{{"9001-", "9001."}}},
        {"2025-001%", "", Faixa{{"2025-001", "2025-002"}}},
        {"000123%", "", Faixa{{"000123", "000124"}}},
        {"1.5.%", "", Faixa{{"1.5.", "1.5/"}}},
        {"Água%", "", std::nullopt},
        {"%NF", "", std::nullopt},
        {"-1.5e%", "", std::nullopt},
        {"9001%", "", std::nullopt},
        {"0.%", "", std::nullopt},
        {"-%", "", std::nullopt},
        {"inf%", "", std::nullopt},
        {"a%", "%", std::nullopt},
    };
    for (const auto& p : padroes)
        EXPECT_EQ(ambrel::db::FaixaPadraoLike(p.padrao, p.escape), p.faixa) << p.padrao;
}

// The ranges take every value the LIKE takes, whatever the column holds: texts in a text column and in
// columns of numbers and dates (which read a text that looks like a number as one), numbers, and BLOBs
// (whose bytes the LIKE reads as a text).
TEST_F(Traducao, ALikeWithItsRangeFindsWhatTheLikeAloneFinds)
{
    // The declared types give the columns different affinities: T keeps texts, V and D turn text
    // that looks like a number into one, R stores such values as floating point, and S keeps
    // whatever it is given. The same literal can thus be a text in one column and a number in the
    // next.
    banco.sqlite("CREATE TABLE L (N INTEGER, T TEXT COLLATE LATIN1_CI_AS, V INTEGER, D DATETIME, R REAL, S)");
    // Many of these sit next to a bound of some pattern below: "NF 123.-1" is just past the range
    // of "NF 123-", "X{" and "a[" start at exclusive upper bounds, and "9001." and " 2" look like
    // numbers.
    const char* textos[] = {"NF 123",    "nf 123-2",  "NF 123-",  "NF 123- ", "Nf 123-ÿ", "NF 123.-1",
                            "NF 1234-1", "NF 123 -1", "NF 123,1", "NF_123-1", "50%-1",    "50X-1",
                            "A\\B-1",    "AXB-1",     "Água-1",   "agua-2",   "loja x",   "LOJA",
                            "x`1",       "X{",        "az1",      "AZ",       "a[",       "NF 123--",
                            "N",         "NG",        "ab1",      "AB",       "9001-1",   "9001-",
                            "9001.",     "9002",      "90011-1",  "000123-1", "000124",   "2025-001-1",
                            "2025-002",  " 1a",       " 2",       "/5",       "0",        "2025-03-01"};
    // The key of the rows: 1 to 42 for the texts, 101 to 142 for the numbers inserted beside them,
    // then 43 to 51 for the BLOBs. The keys do not meet, so N alone identifies a row when results
    // are compared.
    int n = 0;
    for (const char* t : textos) {
        // The text is pasted straight between apostrophes, which works because no entry of the
        // list contains one.
        ++n;
        // the text in every column, beside numbers: the number columns read "9002", " 2" and "0" as numbers
        banco.sqlite("INSERT INTO L VALUES (" + std::to_string(n) + ", '" + t + "', '" + t + "', '" + t +
                     "', '" + t + "', '" + t + "')");
        banco.sqlite("INSERT INTO L VALUES (" + std::to_string(100 + n) + ", NULL, " + std::to_string(n * 7) +
                     ", 9001, " + std::to_string(n) + ".5, -" + std::to_string(n) + ")");
    }
    // BLOBs, the LIKE reading their bytes
    for (const char* bytes : {"4E4620313233", "6E66203132332D32", "393030312D31", "2031", "2F35", "4142",
                              "61", "393030312E", "303030313233"}) {
        ++n;
        // Affinity leaves BLOBs as they are, so all five columns receive the same bytes
        // unconverted.
        banco.sqlite("INSERT INTO L VALUES (" + std::to_string(n) + ", x'" + bytes + "', x'" + bytes +
                     "', x'" + bytes + "', x'" + bytes + "', x'" + bytes + "')");
    }
    // Adds up the rows found by the reference queries, for the check after the loops.
    size_t achados = 0;
    for (const char* padrao :
         {"NF 123-%", "nf 123%", "NF_123-%",  "NF\\_123-%", "50\\%-%", "A\\\\B-%", "agua%",
          "loja %",   "x`%",     "az%",       "N%",         "NF 123-", "ab%",      "9001-%",
          "9001\\-%", "000123%", "2025-001%", "2025-0%",    " 1%",     "/%",       "a%"})
        for (const char* coluna : {"T", "V", "D", "R", "S"}) {
            // Adds the column and pattern to the message of a failure inside this pass.
            SCOPED_TRACE(std::string(coluna) + " LIKE " + padrao);
            // The C++ literal holds an escaped backslash, so the SQL receives ESCAPE with a single
            // one.
            const std::string like = std::string(coluna) + " LIKE '" + padrao + "' ESCAPE '\\'";
            const std::string comFaixa = "SELECT N FROM L WHERE " + like + " ORDER BY N";
            // Makes sure that the translation really added a range; without it the two queries
            // would apply the same bare LIKE and agree for no reason.
            ASSERT_NE(TraduzTsql(comFaixa).at(0).sql.find(" >= "), std::string::npos);
            // The reference query. Inside CASE the LIKE is left as written, as the text test above
            // shows, so this one filters by the LIKE alone.
            const auto so =
                banco.tsql("SELECT N FROM L WHERE CASE WHEN " + like + " THEN 1 ELSE 0 END = 1 ORDER BY N");
            // ORDER BY N in both queries makes the lists comparable even if SQLite visits the rows
            // in different orders.
            EXPECT_EQ(banco.tsql(comFaixa), so);
            achados += so.size();
        }
    // Two empty results agree as well, so the 21 patterns on 5 columns must together find a fair
    // number of rows for the comparison to mean anything.
    EXPECT_GT(achados, 100u);
}

TEST(TraducaoTexto, ProcedureCalls)
{
    // Of the batch's parts SET TRANSACTION leaves nothing, BEGIN TRAN and COMMIT become a
    // savepoint and its release, and INSERT with EXEC becomes one call instruction, which makes
    // three.
    auto r =
        TraduzTsql("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED BEGIN TRAN;INSERT INTO "
                   "#TmpRetornoSeq(RetValor)  EXEC P_CONTROLE_SEQUENCIA 1,'GLB_FRMS','CD_FRM','' ;COMMIT;");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].sql, "SAVEPOINT tsql_1");
    EXPECT_EQ(r[1].tipo, InstrucaoSql::Tipo::InsertExec);
    EXPECT_EQ(r[1].procedimento, "P_CONTROLE_SEQUENCIA");
    // Arguments stay SQL literals with their apostrophes, so an empty text remains distinct from
    // NULL and a quoted number from a bare one.
    EXPECT_EQ(r[1].argumentos, (std::vector<std::string>{"1", "'GLB_FRMS'", "'CD_FRM'", "''"}));
    // The destination is ready to follow INSERT INTO, with the table quoted and the column list
    // kept.
    EXPECT_EQ(r[1].destino, R"("#TmpRetornoSeq"(RetValor))");
    EXPECT_EQ(r[2].tipo, InstrucaoSql::Tipo::Sql);
    EXPECT_EQ(r[2].sql, "RELEASE tsql_1");

    // The comma in '1,5' is inside a literal and must not split the argument: three arguments come
    // out, not four. Without a column list the destination is the quoted table alone.
    r = TraduzTsql("INSERT INTO #ENTRADAS_C100 EXEC P_V_SPED_EST_NF_ENT '12/01/2023','12/31/2023','1,5'");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].tipo, InstrucaoSql::Tipo::InsertExec);
    EXPECT_EQ(r[0].destino, R"("#ENTRADAS_C100")");
    EXPECT_EQ(r[0].argumentos, (std::vector<std::string>{"'12/01/2023'", "'12/31/2023'", "'1,5'"}));

    // The owner prefix goes and the procedure name comes out in upper case. The N before a literal
    // is dropped, its doubled apostrophe stays, and the minus sign stays with its number. With no
    // semicolon, the argument list must end where SELECT begins.
    r = TraduzTsql(
        "EXECUTE dbo.p_controle_sequencia 1, 'CD_EMP=1 AND TIPO = >X>', N'A''B', NULL, -2 SELECT 1");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].tipo, InstrucaoSql::Tipo::Exec);
    EXPECT_EQ(r[0].procedimento, "P_CONTROLE_SEQUENCIA");
    EXPECT_EQ(r[0].argumentos,
              (std::vector<std::string>{"1", "'CD_EMP=1 AND TIPO = >X>'", "'A''B'", "NULL", "-2"}));
    EXPECT_EQ(r[1].sql, "SELECT 1");

    // A call without arguments gives an empty list, not one empty argument.
    r = TraduzTsql("EXEC P_SEM_ARGUMENTOS");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].argumentos.empty());
}

// The batch's BEGIN TRAN / COMMIT / ROLLBACK run as savepoints inside the caller's transaction:
// the batch's COMMIT does not end it, and the caller's ROLLBACK still undoes the batch's work.
TEST(TraducaoTransacao, CallersTransactionSurvives)
{
    BancoTeste b;
    // Created before the caller's BEGIN, so the ROLLBACK below removes the row but leaves the
    // table to be counted.
    b.tsql("CREATE TABLE #TmpRetornoSeq(RetValor BIGINT)");
    // Plays the caller, who opens the transaction directly in SQLite and not through the
    // translator.
    b.sqlite("BEGIN");
    // The instructions are run one by one here because BancoTeste::tsql reports a procedure call
    // as a test failure.
    for (const auto& i :
         TraduzTsql("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED BEGIN TRAN;INSERT INTO "
                    "#TmpRetornoSeq(RetValor)  EXEC P_CONTROLE_SEQUENCIA 1,'GLB_FRMS','CD_FRM','' "
                    ";COMMIT;")) {
        // the engine runs the procedure; here its one row is inserted by hand
        b.sqlite(i.tipo == InstrucaoSql::Tipo::InsertExec ? "INSERT INTO " + i.destino + " VALUES (42)"
                                                          : i.sql);
    }
    // sqlite3_get_autocommit returns 0 while a transaction is open, so 0 here means that the
    // caller's BEGIN is still in force.
    EXPECT_EQ(sqlite3_get_autocommit(b.db()), 0) << "the batch's COMMIT ended the caller's transaction";
    EXPECT_EQ(b.sqlite("SELECT RetValor FROM \"#TmpRetornoSeq\""), std::vector<std::string>{"42"});
    b.sqlite("ROLLBACK");
    EXPECT_EQ(b.sqlite("SELECT COUNT(*) FROM \"#TmpRetornoSeq\""), std::vector<std::string>{"0"});

    // ROLLBACK inside the batch undoes the batch only, nested BEGIN TRAN included
    b.sqlite("BEGIN");
    b.tsql("INSERT INTO #TmpRetornoSeq VALUES (1)");
    // COMMIT TRAN releases the inner savepoint into the outer one, so ROLLBACK undoes row 3
    // together with row 2. Row 1 was written by the previous batch, outside both savepoints, and
    // stays.
    b.tsql("BEGIN TRANSACTION INSERT INTO #TmpRetornoSeq VALUES (2) BEGIN TRAN INSERT INTO #TmpRetornoSeq "
           "VALUES (3) COMMIT TRAN ROLLBACK");
    EXPECT_EQ(sqlite3_get_autocommit(b.db()), 0);
    EXPECT_EQ(b.tsql("SELECT RetValor FROM #TmpRetornoSeq"), std::vector<std::string>{"1"});
    b.sqlite("COMMIT");

    // without a caller's transaction the batch commits on its own
    b.tsql("BEGIN TRAN INSERT INTO #TmpRetornoSeq VALUES (5) COMMIT");
    EXPECT_EQ(sqlite3_get_autocommit(b.db()), 1);
    EXPECT_EQ(b.tsql("SELECT COUNT(*) FROM #TmpRetornoSeq"), std::vector<std::string>{"2"});
}

TEST(TraducaoErro, UnknownConstructsAreNamed)
{
    // The field nome is a piece of the message that must name the refused construct. Some refusals
    // concern meaning more than syntax: the guarded DROP has to test the same table that it drops,
    // and a batch may neither end a transaction that it did not begin nor leave one open. SQLite's
    // + would turn texts into numbers and add them, so + with a text is refused instead of passing
    // through.
    struct {
        const char* tsql;
        const char* nome;
    } casos[] = {
        {"SELECT * FROM A OUTER APPLY F(A.X) B", "OUTER APPLY"},
        {"SELECT * FROM A CROSS APPLY (SELECT TOP 1 X FROM B) C", "CROSS APPLY"},
        {"SELECT A INTO #N FROM T", "SELECT ... INTO"},
        {"SELECT TOP 10 PERCENT A FROM T", "TOP ... PERCENT"},
        {"SELECT TOP 1 WITH TIES A FROM T ORDER BY A", "WITH TIES"},
        {"UPDATE TOP (1) T SET A = 1", "TOP fora de SELECT"},
        {"INSERT INTO T (A) VALUES (1); SELECT @@IDENTITY", "@@IDENTITY"},
        {"MERGE T USING S ON 1=1", "MERGE"},
        {"SELECT * FROM T PIVOT (SUM(A) FOR B IN ([1])) P", "PIVOT"},
        {"CREATE TABLE #I (ID INT IDENTITY(1,1), A INT)", "IDENTITY"},
        {"INSERT INTO T (A) OUTPUT INSERTED.A VALUES (1)", "OUTPUT"},
        {"DECLARE @X INT", "DECLARE"},
        {"IF EXISTS (SELECT 1 FROM T) DELETE FROM T", "IF"},
        {"IF OBJECT_ID('tempdb..#A') IS NOT NULL DROP TABLE #B", "#B"},
        {"SET DATEFORMAT dmy", "SET DATEFORMAT"},
        {"SELECT A FROM T WHERE B = 'x' COLLATE Latin1_General_CI_AI", "COLLATE Latin1_General_CI_AI"},
        {"CREATE TABLE #X (A GEOGRAPHY)", "tipo GEOGRAPHY"},
        {"SELECT CONVERT(SQL_VARIANT, 1)", "tipo SQL_VARIANT"},
        {"SELECT DATEADD(wx, 1, '2024-01-01')", "parte de data WX"},
        {"SELECT DATENAME(month, '2024-01-01')", "DATENAME"},
        {"SELECT * FROM T FOR XML AUTO", "FOR XML"},
        {"COMMIT", "COMMIT sem BEGIN TRAN"},
        {"BEGIN TRAN INSERT INTO T VALUES (1)", "BEGIN TRAN sem COMMIT"},
        {"BEGIN TRY SELECT 1 END TRY", "BEGIN TRY"},
        {"EXEC ('SELECT 1')", "EXEC de texto dinâmico"},
        {"EXEC P @A = 1", "@A"},
        {"SELECT NM_FANT + ' / ' + CGC FROM PRC_FILIAL", "operador + com texto"},
        {"UPDATE T SET NR_TIT = NR_TIT + N' CANCELADA'", "operador + com texto"},
        {"SELECT 'abc", "apóstrofo"},
        {"SELECT (1", "parêntese"},
    };
    // Nothing is executed, so the tables in these statements need not exist: the error must come
    // from the translation itself.
    for (const auto& c : casos) {
        try {
            TraduzTsql(c.tsql);
            // Reached when the translator accepts the statement, which counts as a failure even
            // though nothing was thrown.
            ADD_FAILURE() << "translated: " << c.tsql;
        } catch (const ErroTraducao& e) {
            // Looks for the construct's name anywhere in the message, so the wording around it can
            // change freely. An exception of another type is not caught and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.nome), std::string::npos) << c.tsql << " -> " << e.what();
        }
    }
}

} // namespace
