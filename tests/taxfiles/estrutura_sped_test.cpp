// The structural check of SPED files finds each kind of fault it is meant to find.
#include "support/estrutura_sped.h"

#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

using namespace ambrel;

namespace {

std::vector<std::string> exemplo()
{
    return teste::leLinhasFiscais(std::filesystem::path(AMBREL_TEST_DIR) /
                                  "fixtures/sped/sem_movimento/v014.txt");
}

void troca(std::vector<std::string>& linhas, const std::string& de, const std::string& para)
{
    auto it = std::find(linhas.begin(), linhas.end(), de);
    ASSERT_NE(it, linhas.end()) << de;
    *it = para;
}

} // namespace

TEST(EstruturaSped, SoundFilePasses)
{
    EXPECT_TRUE(teste::confereEstruturaSped(exemplo()).empty());
}

TEST(EstruturaSped, EachFaultIsFound)
{
    struct Caso {
        const char* de;
        const char* para;
    };
    for (Caso c :
         {Caso{"|9999|56|", "|9999|55|"},           // total
          Caso{"|9990|32|", "|9990|31|"},           // block 9 closer
          Caso{"|9900|9900|29|", "|9900|9900|28|"}, // 9900 self-count
          Caso{"|9900|0100|1|", "|9900|0100|0|"},   // a register's count
          Caso{"|9900|H005|0|", "|9900|H005|1|"},   // a count for an absent register
          Caso{"|9900|E110|1|", "|9900|C001|1|"},   // repeated / missing 9900 line
          Caso{"|0990|5|", "|0990|4|"},             // block closer
          Caso{"|C001|1|", "|C001|0|"},             // opener indicator
          Caso{"|C001|1|", "|C001||"},              // opener indicator neither 0 nor 1
          Caso{"|0001|0|", "|0001|9|"},
          Caso{"|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|", "|1010|N|N|N|N|N|N|N|N|N|N|N|N|"}, // fields by version
          Caso{"|E100|01032020|31032020|", "|E100|01032020|"}}) {                     // fields of the layout
        std::vector<std::string> l = exemplo();
        troca(l, c.de, c.para);
        EXPECT_FALSE(teste::confereEstruturaSped(l).empty()) << c.de << " -> " << c.para;
    }

    std::vector<std::string> l = exemplo();
    std::swap(l[5], l[7]); // B001 after C001: blocks out of order
    EXPECT_FALSE(teste::confereEstruturaSped(l).empty());
}

TEST(EstruturaSped, LineEndsOnDisk)
{
    teste::PastaTemporaria pasta; // a folder of its own: runs of the suite side by side share /tmp
    const std::filesystem::path base = pasta / "crlf.txt";
    std::string bytes =
        teste::leBytes(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/sped/sem_movimento/v014.txt");
    for (std::string ruim :
         {bytes.substr(0, bytes.size() - 2), bytes.substr(0, 10) + "\n" + bytes.substr(12)}) {
        std::ofstream(base, std::ios::binary) << ruim;
        EXPECT_FALSE(teste::confereArquivoSped(base).empty());
    }
}
