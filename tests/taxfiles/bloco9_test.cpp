// Block 9: the self-count, the 9900 list by version, and a whole file closed by it.
#include "taxfiles/sped/bloco9.h"

#include "platform/erro.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/sped/block0/versao_leiaute.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

// Keeps the list order, which the slices of the first, last and post-H030 entries depend on.
std::vector<std::string> registros(const std::vector<Linha9900>& lista)
{
    std::vector<std::string> r;
    for (const auto& l : lista)
        r.push_back(l.registro);
    return r;
}

// Tells only whether the register has a row: one listed with a count of 0, as C105 is for version
// 017, is present too.
bool tem(const std::vector<Linha9900>& lista, const std::string& registro)
{
    return std::any_of(lista.begin(), lista.end(), [&](const auto& l) { return l.registro == registro; });
}

// Only the version is set, so no counter is filled: what comes back is the list the version gives
// by itself.
std::vector<Linha9900> listaDaVersao(const char* versao)
{
    ContextoGeracao g;
    g.mCodVersao = versao;
    return Lista9900(g);
}

} // namespace

TEST(Bloco9, SelfCount)
{
    // The 9900 line about 9900 counts itself, so 0 listed registers still give 1. The 9990 total
    // is three higher, for 9001, 9990 and 9999: 97 registers give 98 and 101.
    EXPECT_EQ(ContaBloco9(0).qtd9900, 1);
    EXPECT_EQ(ContaBloco9(0).qtd9990, 4);
    EXPECT_EQ(ContaBloco9(97).qtd9900, 98);
    EXPECT_EQ(ContaBloco9(97).qtd9990, 101);
    // The cast comes before the shift because 1 << 40 would overflow an int. A count this large
    // must raise an error, not wrap to a small total.
    EXPECT_THROW(ContaBloco9(std::size_t(1) << 40), ErroSistema);
}

// A file of version "017" without C195 and K100 lists 97 registers: 98 on the 9900 line of 9900 and
// 101 on 9990.
TEST(Bloco9, ListOfVersion017)
{
    std::vector<Linha9900> l = listaDaVersao("017");
    // Fatal on a mismatch, since the iterator arithmetic below needs a list of known length.
    ASSERT_EQ(l.size(), 97u);
    EXPECT_EQ(ContaBloco9(l.size()).qtd9990, 101);
    std::vector<std::string> r = registros(l);
    EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + 4),
              (std::vector<std::string>{"0000", "0005", "0015", "0100"}));
    // The list does not end at 9999: 1250 and 1255 come after it, and the order is part of what is
    // checked.
    EXPECT_EQ(std::vector<std::string>(r.end() - 4, r.end()),
              (std::vector<std::string>{"9990", "9999", "1250", "1255"}));
    // 0001, 0990, 9001 and the closers come after H030, not in file order
    auto h030 = std::find(r.begin(), r.end(), "H030");
    // The end of the range is exclusive, so +1 to +10 takes the nine registers that follow H030.
    EXPECT_EQ(
        std::vector<std::string>(h030 + 1, h030 + 10),
        (std::vector<std::string>{"9001", "0001", "0990", "C990", "D001", "D990", "G001", "G990", "H990"}));
    for (const char* presente :
         {"B001", "B440", "B990", "C101", "C191", "E316", "K001", "K010", "K990", "1010", "1601"})
        EXPECT_TRUE(tem(l, presente)) << presente;
    for (const char* ausente : {"C195", "C197", "K100", "K200", "1600"})
        EXPECT_FALSE(tem(l, ausente)) << ausente;
    // literal counts and counters
    auto qtd = [&](const char* reg) {
        return std::find_if(l.begin(), l.end(), [&](const auto& x) { return x.registro == reg; })->qtd;
    };
    // No line was written in this context, so the 1 of 0000 and E100 is a literal, while C100 and
    // C105 show their empty counters as 0.
    EXPECT_EQ(qtd("0000"), 1);
    EXPECT_EQ(qtd("C105"), 0);
    EXPECT_EQ(qtd("E100"), 1);
    EXPECT_EQ(qtd("C100"), 0);
}

TEST(Bloco9, RowsThatVersionsAddOrDrop)
{
    std::vector<Linha9900> v012 = listaDaVersao("012");
    EXPECT_EQ(v012.size(), 88u);
    for (const char* ausente :
         {"B001", "B020", "B025", "B030", "B035", "B440", "B990", "C191", "K010", "1601"})
        EXPECT_FALSE(tem(v012, ausente)) << ausente;
    for (const char* presente : {"C101", "E300", "K001", "K990", "1010", "1600"})
        EXPECT_TRUE(tem(v012, presente)) << presente;

    std::vector<Linha9900> v013 = listaDaVersao("013");
    // Eight more than version 012, which matches the seven block B registers plus C191. Version
    // 017 then gains K010 and 1601 and loses 1600: 96 + 2 - 1 = 97.
    EXPECT_EQ(v013.size(), 96u);
    for (const char* presente : {"B001", "B020", "B440", "B990", "C191", "1600"})
        EXPECT_TRUE(tem(v013, presente)) << presente;
    for (const char* ausente : {"K010", "1601"})
        EXPECT_FALSE(tem(v013, ausente)) << ausente;

    // Version 016 lies between the two: 1600 has already left the list and 1601 has not yet joined
    // it.
    std::vector<Linha9900> v016 = listaDaVersao("016");
    EXPECT_FALSE(tem(v016, "1600"));
    EXPECT_FALSE(tem(v016, "1601"));

    std::vector<Linha9900> v009 = listaDaVersao("009");
    for (const char* ausente : {"C101", "E300", "E310", "E311", "E316", "K001", "K990"})
        EXPECT_FALSE(tem(v009, ausente)) << ausente;
    std::vector<Linha9900> v005 = listaDaVersao("005");
    EXPECT_FALSE(tem(v005, "1010"));
    // The opener of block 1 stays listed even where 1010 is not.
    EXPECT_TRUE(tem(v005, "1001"));
}

TEST(Bloco9, CountersAndTheirConditions)
{
    ContextoGeracao g;
    g.mCodVersao = "017";
    g.mQtdReg["C170"] = 12;
    g.mQtdReg["C195"] = 2;
    g.mQtdReg["C197"] = 3;
    g.mQtdReg["K100"] = 1;
    g.mQtdReg["K200"] = 40;
    std::vector<Linha9900> l = Lista9900(g);
    // C195, C197, K100 and K200 join the 97 once their counters are above zero, giving 101. C170
    // has its row either way, so its counter changes only the quantity.
    EXPECT_EQ(l.size(), 101u);
    for (Linha9900 esperado : {Linha9900{"C170", 12}, Linha9900{"C195", 2}, Linha9900{"C197", 3},
                               Linha9900{"K100", 1}, Linha9900{"K200", 40}})
        EXPECT_NE(std::find(l.begin(), l.end(), esperado), l.end()) << esperado.registro;
}

// A small complete file closed by block 9 and 9999 passes the structural check, for a version with
// and one without block B.
TEST(Bloco9, ClosesACompleteFile)
{
    for (const char* versao : {"017", "012"}) {
        // Declared before the file so that it is destroyed after it. Folder, file and context are
        // new for each version, so no count carries over.
        teste::PastaTemporaria pasta;
        ArquivoFiscal arquivo(pasta / "SPED.txt");
        ContextoGeracao g;
        g.mNumArquivo = &arquivo;
        g.mCodVersao = versao;
        // Writes through the same context that the 9900 and 9999 writers receive at the end.
        auto linha = [&](std::string_view reg, std::initializer_list<const char*> campos) {
            Registro r(reg);
            for (const char* c : campos)
                r.campo(c);
            escreveLinha(g, r);
        };
        // a period of the layout version's own year
        const bool v017 = std::string_view(versao) == "017";
        const char* inicio = v017 ? "01012023" : "01012018";
        const char* fim = v017 ? "31012023" : "31012018";
        linha("0000", {versao, "0", inicio, fim, "X", "11222333000181", "", "DF", "1", "5300108",
                       "", "", "A", "1"});
        linha("0001", {"0"});
        linha("0005", {"X", "70000000", "R", "", "", "B", "", "", ""});
        linha("0100", {"C", "12345678909", "1", "", "", "", "", "", "", "", "", "e", "5300108"});
        // Each closer counts itself and its opener: 0000, 0001, 0005, 0100 and 0990 make 5.
        linha("0990", {"5"});
        if (versaoTemBlocoB(versao)) {
            linha("B001", {"1"});
            linha("B990", {"2"});
        }
        // Indicator 1 opens a block without data, so its closer says 2; 0001, E001 and 1001 carry
        // 0 because data lines follow them.
        linha("C001", {"1"});
        linha("C990", {"2"});
        linha("D001", {"1"});
        linha("D990", {"2"});
        linha("E001", {"0"});
        linha("E100", {inicio, fim});
        linha("E110", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
        linha("E990", {"4"});
        linha("G001", {"1"});
        linha("G990", {"2"});
        linha("H001", {"1"});
        linha("H990", {"2"});
        linha("K001", {"1"});
        linha("K990", {"2"});
        linha("1001", {"0"});
        Registro r1010("1010");
        // The number of fields of 1010 depends on the version, so they are filled in a loop.
        for (int i = 0; i < camposRegistro1010(versao); ++i)
            r1010.campo("N");
        escreveLinha(g, r1010);
        linha("1990", {"3"});
        // Must follow the last line of block 1, because the totals cover what has been written so
        // far; 9999 comes after it, and the file is concluded before it is read back.
        GeraReg_Sped_9900_Totalizadores(g);
        GeraReg_Sped_9999_Encerramento(g);
        arquivo.conclui();
        // Each problem found is reported without stopping, so one run shows them all, with their
        // version.
        for (const std::string& p : teste::confereArquivoSped(pasta / "SPED.txt"))
            ADD_FAILURE() << versao << ": " << p;
    }
}
