// The SPED file without movement of the fixture branch, byte for byte against the expected files, in
// each layout era, with and without block K, and without a flagged accountant.
#include "taxfiles/sped/sped_sem_movimento.h"

#include "platform/erro.h"
#include "support/arquivo_sped_completo.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/filial_exemplo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

struct Caso {
    const char* esperado; // file under tests/fixtures/sped/sem_movimento
    const char* inicio;
    const char* fim;
    bool blocoK;
    bool contabilista;
};

// Opening registers, accountant (when flagged) and the fixed body, as the assembler calls them.
fs::path geraSemMovimento(const teste::PastaTemporaria& pasta, const Caso& c)
{
    fs::path destino = pasta / "SPED.txt";
    ContextoGeracao g;
    ArquivoFiscal arquivo(destino);
    g.mNumArquivo = &arquivo;
    OpcoesGeracao op;
    op.MSK_DT1 = c.inicio;
    op.MSK_DT2 = c.fim;
    op.CHK_BLOCO_K = c.blocoK;
    DefineVersaoLeiaute(g, op.MSK_DT2);
    DadosFilial0000 filial = teste::filialExemplo();
    AplicaDadosFilial(g, filial);
    EscreveAbertura(g, op, filial);
    if (c.contabilista) EscreveContabilista(g, teste::contabilistaExemplo());
    GeraArquivo_Sped_SemMovimento(g, op);
    arquivo.conclui();
    return destino;
}

class SemMovimento : public ::testing::TestWithParam<Caso> {};

} // namespace

TEST_P(SemMovimento, MatchesExpectedFileAndStructure)
{
    const Caso& c = GetParam();
    teste::PastaTemporaria pasta;
    fs::path gerado = geraSemMovimento(pasta, c);
    fs::path esperado = fs::path(AMBREL_TEST_DIR) / "fixtures/sped/sem_movimento" / c.esperado;
    ASSERT_TRUE(fs::exists(esperado)) << esperado;
    EXPECT_EQ(teste::leBytes(gerado), teste::leBytes(esperado)) << c.esperado;
    // without the accountant the file lacks the 0100 that every file has once: the check refuses it
    const std::vector<std::string> problemas =
        c.contabilista ? std::vector<std::string>{}
                       : std::vector<std::string>{"registro 0100: falta o registro 0100, que todo arquivo tem uma vez"};
    EXPECT_EQ(teste::confereArquivoSped(gerado), problemas) << c.esperado;
}

INSTANTIATE_TEST_SUITE_P(Versoes, SemMovimento,
                         ::testing::Values(Caso{"v005.txt", "01/03/2011", "31/03/2011", false, true},
                                           Caso{"v009.txt", "01/03/2015", "31/03/2015", false, true},
                                           Caso{"v009_bloco_k.txt", "01/03/2015", "31/03/2015", true, true},
                                           Caso{"v014.txt", "01/03/2020", "31/03/2020", false, true},
                                           Caso{"v014_bloco_k.txt", "01/03/2020", "31/03/2020", true, true},
                                           Caso{"v016.txt", "01/03/2022", "31/03/2022", false, true},
                                           Caso{"v016_bloco_k.txt", "01/03/2022", "31/03/2022", true, true},
                                           Caso{"v020.txt", "01/03/2026", "31/03/2026", false, true},
                                           Caso{"v020_bloco_k.txt", "01/03/2026", "31/03/2026", true, true},
                                           Caso{"v017_sem_contabilista.txt", "01/03/2023", "31/03/2023",
                                                false, false}),
                         [](const auto& info) {
                             std::string n = info.param.esperado;
                             return n.substr(0, n.find('.'));
                         });

// The counts of the body follow the lines written before it, not a presumed 0100 line.
TEST(SemMovimentoContagem, CountsWhatWasWritten)
{
    teste::PastaTemporaria pasta;
    fs::path f = geraSemMovimento(pasta, {"", "01/03/2023", "31/03/2023", true, false});
    std::vector<std::string> linhas = teste::leLinhasFiscais(f);
    ASSERT_EQ(linhas.size(), 59u); // 58 of the fixed table and K010 with its 9900, less the missing 0100
    EXPECT_EQ(linhas[3], "|0990|4|");
    EXPECT_EQ(linhas.back(), "|9999|59|");
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "|9900|0100|0|"), linhas.end());
}

// From layout 017 an open block K carries K010 (with its 9900 line and the block's count); before it
// there is none.
TEST(SemMovimentoContagem, BlockKHasK010FromLayout017)
{
    struct Caso {
        const char* inicio;
        const char* fim;
        bool k010;
    };
    for (const Caso& c : {Caso{"01/03/2022", "31/03/2022", false}, Caso{"01/03/2023", "31/03/2023", true},
                          Caso{"01/04/2025", "30/04/2025", true}}) {
        SCOPED_TRACE(c.fim);
        teste::PastaTemporaria pasta;
        fs::path f = geraSemMovimento(pasta, {"", c.inicio, c.fim, true, true});
        const std::vector<std::string> linhas = teste::leLinhasFiscais(f);
        const auto tem = [&](const char* l) { return std::find(linhas.begin(), linhas.end(), l) != linhas.end(); };
        EXPECT_EQ(tem("|K010|0|"), c.k010);
        EXPECT_EQ(tem("|9900|K010|1|"), c.k010);
        EXPECT_TRUE(tem(c.k010 ? "|K990|4|" : "|K990|3|"));
        EXPECT_EQ(teste::confereArquivoSped(f), std::vector<std::string>{});
        if (!c.k010) continue;
        // the check refuses the block without it
        std::vector<std::string> sem;
        std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(sem),
                     [](const std::string& l) { return l != "|K010|0|"; });
        const std::vector<std::string> problemas = teste::confereSpedCompleto(sem, {false, {}});
        EXPECT_TRUE(std::any_of(problemas.begin(), problemas.end(), [](const std::string& p) {
            return p.find("falta o registro K010") != std::string::npos;
        })) << ::testing::PrintToString(problemas);
    }
}

TEST(SemMovimentoContagem, NeedsAnOpenFileAndAVersion)
{
    ContextoGeracao g;
    OpcoesGeracao op{"01/03/2023", "31/03/2023", true, false};
    g.mCodVersao = "017";
    EXPECT_THROW(GeraArquivo_Sped_SemMovimento(g, op), ErroSistema);

    teste::PastaTemporaria pasta;
    ArquivoFiscal arquivo(pasta / "x.txt");
    g.mNumArquivo = &arquivo;
    g.mCodVersao.clear(); // never set: refused rather than read as version 0
    EXPECT_THROW(GeraArquivo_Sped_SemMovimento(g, op), ErroSistema);
    EXPECT_EQ(arquivo.totalLinhas(), 0);
}
