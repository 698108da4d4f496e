// State registration check digits by state, and the state of an IBGE code.
#include "taxfiles/kernel/inscricao_estadual.h"

#include <gtest/gtest.h>

#include <string>

using namespace ambrel;

TEST(InscricaoEstadual, ValidAndInvalidByState)
{
    // One expectation per row. In the SC row 251040852, weights 9 down to 2 over the first eight
    // digits sum to 119; 119 mod 11 is 9, and 11 - 9 gives the last digit, 2. Not every digit is
    // checked: SP takes P011004243002 and P011004243999 alike, but refuses P011004244002, where
    // the digit before the last three changed.
    struct Caso {
        // Selects the rule, so the same number can pass for one state and fail for another:
        // P011004243002 is valid for SP and not for MG.
        const char* uf;
        // Kept as text because leading zeros count towards the length and SP has a form that
        // starts with a letter.
        const char* ie;
        // False also covers "ISENTO" and the empty string, so a caller that accepts those has to
        // decide on them itself.
        bool valida;
    };
    // The valid ones are the examples the states publish, or numbers that take each branch of a rule
    // (a range, a modulus, a form); the invalid ones change one digit or break the size or prefix.
    const Caso casos[] = {
        {"AC", "0100482300112", true},
        {"AC", "0100482300113", false},
        {"AC", "0200482300112", false},
        {"AL", "240000048", true},
        {"AL", "240000049", false},
        {"AL", "250000048", false},
        {"AP", "030123459", true},
        {"AP", "030001000", true},
        {"AP", "030180009", true},
        {"AP", "030200008", true},
        {"AP", "030123458", false},
        {"AP", "130123459", false},
        {"AM", "999999990", true},
        {"AM", "000000019", true},
        {"AM", "999999991", false},
        {"BA", "12345663", true},
        {"BA", "61234557", true},
        {"BA", "70000096", true},
        {"BA", "100000306", true},
        {"BA", "160000005", true},
        {"BA", "12345636", false},
        {"BA", "61234558", false},
        {"BA", "100000307", false},
        {"BA", "1234566", false},
        {"CE", "060000015", true},
        {"CE", "060000016", false},
        {"DF", "0730000100109", true},
        {"DF", "0730000100108", false},
        {"DF", "0830000100109", false},
        {"DF", "073000010010", false},
        {"ES", "999999990", true},
        {"ES", "082006342", true},
        {"ES", "082006343", false},
        {"GO", "109876547", true},
        {"GO", "151234566", true},
        {"GO", "201234564", true},
        {"GO", "101031051", true},
        {"GO", "101200030", true},
        {"GO", "110944020", true},
        {"GO", "110944021", true},
        {"GO", "101031050", false},
        {"GO", "109876548", false},
        {"GO", "129876547", false},
        {"MA", "120000385", true},
        {"MA", "120000386", false},
        {"MA", "130000385", false},
        {"MT", "00130000019", true},
        {"MT", "130000019", true},
        {"MT", "00130000018", false},
        {"MS", "283123451", true},
        {"MS", "500123454", true},
        {"MS", "283123456", false},
        {"MS", "293123451", false},
        {"MG", "0623079040081", true},
        {"MG", "0623079040091", false},
        {"MG", "0623079040082", false},
        {"PA", "159999995", true},
        {"PA", "159999996", false},
        {"PA", "169999995", false},
        {"PB", "060000015", true},
        {"PB", "060000016", false},
        {"PR", "1234567850", true},
        {"PR", "1234567840", false},
        {"PR", "1234567851", false},
        {"PE", "032141840", true},
        {"PE", "18100100000049", true},
        {"PE", "032141841", false},
        {"PE", "032141850", false},
        {"PE", "18100100000048", false},
        {"PI", "012345679", true},
        {"PI", "012345678", false},
        {"RJ", "99999993", true},
        {"RJ", "99999994", false},
        {"RJ", "999999993", false},
        {"RN", "200400401", true},
        {"RN", "2000400400", true},
        {"RN", "200400402", false},
        {"RN", "210400401", false},
        {"RS", "2243658792", true},
        {"RS", "2243658793", false},
        {"RO", "101625213", true},
        {"RO", "00000000625213", true},
        {"RO", "101625214", false},
        {"RO", "00000000625214", false},
        {"RR", "240066281", true},
        {"RR", "240017556", true},
        {"RR", "240034290", true},
        {"RR", "240066282", false},
        {"RR", "250066281", false},
        {"SC", "251040852", true},
        {"SC", "251040853", false},
        {"SP", "110042490114", true},
        {"SP", "P011004243002", true},
        {"SP", "P011004243999", true},
        {"SP", "110042491114", false},
        {"SP", "110042490115", false},
        {"SP", "P011004244002", false},
        {"SP", "11004249011", false},
        {"SP", "P11004243002", false},
        {"SP", "110.042.490.114", false},
        {"SP", "123", false},
        {"SE", "271234563", true},
        {"SE", "271234564", false},
        {"TO", "29010227836", true},
        {"TO", "290227836", true},
        {"TO", "29040227836", false},
        {"TO", "29010227837", false},
        {"TO", "290227837", false},
        // what the caller judges, and what no state has
        {"SP", "ISENTO", false},
        {"SP", "", false},
        {"MG", "P011004243002", false},
        {"EX", "123456789", false},
        {"sp", "110042490114", false},
        {"SC", "25104085 ", false},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed state and number tell
    // which row failed, since all rows share this one source line.
    for (const Caso& c : casos)
        EXPECT_EQ(InscricaoEstadualValida(c.uf, c.ie), c.valida) << c.uf << " " << c.ie;
}

// The answer hangs on the two leading digits, and a code that gives no state yields an empty
// string rather than an error.
TEST(InscricaoEstadual, UfDoCodigoIbge)
{
    EXPECT_EQ(UfDoCodigoIbge("3550308"), "SP");
    EXPECT_EQ(UfDoCodigoIbge("5300108"), "DF");
    EXPECT_EQ(UfDoCodigoIbge("1100015"), "RO");
    // The state prefix alone is enough: "53" gives the same DF as the full municipality code
    // 5300108.
    EXPECT_EQ(UfDoCodigoIbge("53"), "DF");
    // Full length does not help when the prefix, here 99, belongs to no state.
    EXPECT_EQ(UfDoCodigoIbge("9999999"), "");
    // One digit is too short to hold a prefix, so it must not match a state whose code begins with
    // 3, such as 35.
    EXPECT_EQ(UfDoCodigoIbge("3"), "");
    EXPECT_EQ(UfDoCodigoIbge(""), "");
}
