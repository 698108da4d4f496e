// The collation and the functions the SQLite engine registers, on their edge cases.
#include "platform/db/sqlite_teste.h"

#include <gtest/gtest.h>

using ambrel::db::ComparaLatin1CiAs;
using ambrel::db::MaiusculasLatin1;
using ambrel::db::teste::BancoTeste;

namespace {

TEST(Colacao, EqualityAndOrder)
{
    // The field sinal is the expected sign of the comparison. Accents count only after the letters
    // tie: "éa" sorts before "eb" because a against b decides first, while "e" sorts before "é"
    // with nothing else to tell them apart. Trailing blanks are ignored, so "" equals " ", but a
    // leading blank counts.
    struct {
        const char* a;
        const char* b;
        int sinal;
    } casos[] = {
        {"un", "UN", 0}, {"É", "é", 0},  {"A ", "A", 0},   {"ação", "AÇÃO", 0}, {"ÿ", "Ÿ", 0},
        {"e", "é", -1},  {"é", "f", -1}, {"éa", "eb", -1}, {"a", "B", -1},      {"", " ", 0},
        {"Z", "ça", 1},  {"ab", "a", 1}, {" a", "a", -1},
        // an ASCII prefix, then an accent or a case difference decides
        {"abc", "abÇ", -1}, {"ab ", "abé", -1}, {"ac", "abé", 1}, {"CAFE", "cafe  ", 0}, {"cafÉ", "CAFé", 0},
        {"nome da empresa", "NOME DA EMPRESA LTDA", -1}, {"x1", "X1É", -1},
    };
    for (const auto& c : casos) {
        int r = ComparaLatin1CiAs(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sinal) << c.a << " / " << c.b;
        // The swapped call must give the opposite sign, which a sort or an index built on the
        // collation needs. Both results are reduced to -1, 0 or 1 because the test gives their
        // size no meaning.
        int inv = ComparaLatin1CiAs(c.b, c.a);
        EXPECT_EQ((inv > 0) - (inv < 0), -c.sinal) << c.b << " / " << c.a;
    }
    // Œ, like the Ÿ above, exists in Windows-1252 but not in ISO 8859-1, so the folding reaches
    // past the character set in the name.
    EXPECT_EQ(MaiusculasLatin1("ação é œuvre"), "AÇÃO É ŒUVRE");
}

TEST(FuncoesSqlite, EdgeCases)
{
    BancoTeste b;
    // Each statement yields one row, compared as text. The "12" of the two WEEK calls is week 1
    // joined to week 2, since 2024-01-07 is a Sunday and opens a new week. DATEDIFF counts the
    // boundaries crossed, so one second over midnight is one HOUR. SUBSTRING from 0 for 2 covers
    // places 0 and 1, which leaves "a".
    struct {
        const char* sql;
        const char* valor;
    } casos[] = {
        {"SELECT LEN(NULL)", "NULL"},
        {"SELECT LEN('ção  ')", "3"},
        {"SELECT SUBSTRING('abc', 0, 2)", "a"},
        {"SELECT SUBSTRING('ação', 2, 2)", "çã"},
        {"SELECT TSQL_RIGHT('ab', 5) || TSQL_LEFT('xyz', 0)", "ab"},
        {"SELECT TSQL_RIGHT(2024, 2)", "24"},
        {"SELECT CHARINDEX('B', 'abcb')", "2"},
        {"SELECT CHARINDEX('b', 'abcb', 3)", "4"},
        {"SELECT CHARINDEX('é', 'E')", "0"},
        {"SELECT REPLICATE('ab', -1)", "NULL"},
        {"SELECT F_PAD_STRING('7', '0', 4, 1)", "7000"},
        {"SELECT F_PAD_STRING('12345', '0', 4, 0)", "12345"},
        {"SELECT F_PAD_STRING(NULL, '0', 4, 0)", "NULL"},
        {"SELECT ISDATE('2024-02-29') || ISDATE('2024-02-29 10:00:00') || ISDATE('20240229')", "111"},
        {"SELECT ISDATE('2025-13-45') || ISDATE('não é data') || ISDATE(NULL) || ISDATE(20240229)", "0000"},
        {"SELECT DATEADD('MONTH', 1, '2024-01-31 10:00:00')", "2024-02-29 10:00:00"},
        {"SELECT DATEADD('HOUR', -1, '2024-03-01')", "2024-02-29 23:00:00"},
        {"SELECT DATEDIFF('HOUR', '2024-02-29 23:59:59', '2024-03-01 00:00:00')", "1"},
        {"SELECT DATEDIFF('YEAR', '2023-12-31', '2024-01-01')", "1"},
        {"SELECT DATEDIFF('WEEK', '2024-01-06', '2024-01-07')", "1"},
        {"SELECT DATEPART('WEEK', '2024-01-06') || DATEPART('WEEK', '2024-01-07')", "12"},
        {"SELECT DATEPART('DAYOFYEAR', '2024-12-31')", "366"},
        {"SELECT DATEPART('WEEKDAY', '1969-12-28')", "1"},
        {"SELECT TSQL_CONVERT('CHAR(4)', 'ab') || ']'", "ab  ]"},
        {"SELECT TSQL_CONVERT('VARCHAR(3)', 'abcdef')", "abc"},
        {"SELECT TSQL_CONVERT('VARCHAR', 12.5)", "12.5"},
        {"SELECT TSQL_CONVERT('VARCHAR', 'texto', 103)", "texto"},
        {"SELECT TSQL_CONVERT('INT', ' 12 ') + TSQL_CONVERT('INT', '')", "12"},
        {"SELECT TSQL_CONVERT('INT', -2.7)", "-2"},
        {"SELECT TSQL_CONVERT('DECIMAL(10,2)', '2.345')", "2.35"},
        {"SELECT TSQL_CONVERT('DECIMAL', 2.5)", "3"},
        {"SELECT TSQL_CONVERT('DATETIME', '12/31/2023 23:59:59', 101)", "2023-12-31 23:59:59"},
        {"SELECT TSQL_CONVERT('DATE', '2023-12-31 23:59:59')", "2023-12-31"},
        {"SELECT TSQL_CONVERT('VARCHAR', NULL, 103)", "NULL"},
        {"SELECT REPLACE('Ação e AÇÃO', 'çã', 'CA')", "ACAo e ACAO"},
        {"SELECT REPLACE('5.102', '.', '')", "5102"},
        {"SELECT 'AÇÃO' LIKE 'aç_o'", "1"},
        {"SELECT 'acao' LIKE 'aç%'", "0"},
        {"SELECT '5102' LIKE '[5-6]1%'", "1"},
        {"SELECT '50%' LIKE '50!%' ESCAPE '!'", "1"},
        {"SELECT '500' LIKE '50!%' ESCAPE '!'", "0"},
    };
    // The conversions in the table differ in rounding: INT cuts -2.7 to -2, while DECIMAL rounds
    // 2.5 to 3. Empty text converts to 0, so ' 12 ' plus '' is 12.
    for (const auto& c : casos) {
        // Catching inside the loop lets the remaining cases run after one statement fails.
        try {
            EXPECT_EQ(b.sqlite(c.sql), std::vector<std::string>{c.valor}) << c.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.sql << ": " << e.what();
        }
    }
    // values that SQL Server refuses are errors here too, never a silent null or zero
    for (const char* sql : {"SELECT TSQL_LEFT('abc', -1)", "SELECT TSQL_CONVERT('INT', '12a')",
                            "SELECT TSQL_CONVERT('DATETIME', '31/12/2023')", "SELECT YEAR('31/12/2023')",
                            "SELECT TSQL_CONVERT('VARCHAR', '2024-01-01', 999)",
                            "SELECT DATEADD('FOO', 1, '2024-01-01')", "SELECT \"NO_SUCH_COLUMN\""})
        EXPECT_THROW(b.sqlite(sql), std::runtime_error) << sql;
}

TEST(FuncoesSqlite, SumsAndConversionsBeyondTheDecimalRangeAreErrors)
{
    BancoTeste b;
    // The rows get rowid 1, 2, 3 and so on in insertion order, which the queries below use to pick
    // single rows out of a group.
    b.sqlite("CREATE TABLE T (G INTEGER, V REAL)");
    b.sqlite("INSERT INTO T VALUES (1, 1e28), (1, 1e28), (2, 1e300), (3, 0.5), (3, -1e28), (3, -1e28), "
             "(4, 9223372036854775807), (4, 1)");
    // within the range the sum is the exact one
    EXPECT_EQ(b.sqlite("SELECT SUM(V), AVG(V) FROM T WHERE rowid = 1"), std::vector<std::string>{"1.0e+28|1.0e+28"});
    // Rows 4 and 5 are 0.5 and -1e28, whose sum is still in range; the text form shows about 15
    // significant digits, so the 0.5 vanishes from it. Row 6 would push the sum past the lower
    // limit.
    EXPECT_EQ(b.sqlite("SELECT SUM(V) FROM T WHERE G = 3 AND rowid < 6"), std::vector<std::string>{"-1.0e+28"});
    // beyond it, an error that says so: never a wrapped or arbitrary number
    for (const char* sql : {"SELECT SUM(V) FROM T WHERE G = 1", "SELECT AVG(V) FROM T WHERE G = 1",
                            "SELECT SUM(V) FROM T WHERE G = 2", "SELECT SUM(V) FROM T WHERE G = 3",
                            "SELECT TSQL_CONVERT('MONEY', V) FROM T WHERE G = 2",
                            "SELECT ROUND(V, 2) FROM T WHERE G = 2"}) {
        // EXPECT_THROW would also accept an unrelated error such as a misspelt statement, so the
        // message is examined. One 1e28 fits the range and two do not, on the negative side as
        // well.
        try {
            b.sqlite(sql);
            ADD_FAILURE() << sql << ": no error";
        } catch (const std::runtime_error& e) {
            // Leaving out the first letter lets the word match whether or not it is capitalised.
            EXPECT_NE(std::string(e.what()).find("stouro"), std::string::npos) << sql << ": " << e.what();
        }
    }
}

} // namespace
