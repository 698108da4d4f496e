// The electronic book of the demo month (branch 1, March 2025) run by `gerar` with its saved apuração
// changed: an adjustment total left NULL reads 0, as the SPED file's E110 reads it, unless the month's
// E340 lists an adjustment of its kind (DF020001 is other credits); the credits stop on a NULL; a saved
// debit other than the book's publishes the book with a warning beside it.
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/kernel/conferencia.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

TEST(GerarLivroApuracaoGravada, TheBookReadsTheSavedRowAsTheSpedFileDoesAndWarnsOfAnotherDebit)
{
    PastaTemporaria raiz;
    const std::vector<std::string> args = {"--root",    raiz.caminho().string(),
                                           "--tipo",    "livro",
                                           "--grupo",   "1",
                                           "--filiais", "1",
                                           "--inicio",  "01/03/2025",
                                           "--fim",     "31/03/2025"};
    const fs::path arquivo = raiz.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt";
    const fs::path lista = fiscal::CaminhoInconsistencias(arquivo);
    const std::string e360 = "|E360|70,85|0,00|0,00|70,85|288,24|100,00|0,00|388,24|0,00|388,24|317,39|0,00|0,00|"
                             "0,00|35,20|0,00|45,00|0,00|0,00|0,00|0,00|";
    const std::string apuracao = " WHERE CD_FILIAL = 1 AND MES_APURAC = 3 AND ANO_APURAC = 2025";
    const std::string aviso = "aviso: registro E360: a apuração gravada de 03/2025 (filial 1) tem débito de ";
    struct Caso {
        std::string sql;
        std::string achado; // of the stop; empty: published
        std::string linha;  // in the published book
        std::string aviso;  // beside it; empty: no list
    };
    const std::vector<Caso> casos = {
        {"UPDATE CTB_APURA_ICMS SET VLR_ESTORNO_CRED = NULL, VLR_ESTORNO_DEB = NULL" + apuracao, "", e360, ""},
        {"UPDATE CTB_APURA_ICMS SET VLR_OUT_DEB = NULL" + apuracao, "", e360, ""},
        // without its adjustment the other credits are none
        {"DELETE FROM CTB_APURA_ICMS_AJUSTES WHERE CD_FILIAL = 1; UPDATE CTB_APURA_ICMS SET VLR_OUT_CRED = NULL" +
             apuracao,
         "",
         "|E360|70,85|0,00|0,00|70,85|288,24|0,00|0,00|288,24|0,00|288,24|217,39|0,00|0,00|0,00|35,20|",
         ""},
        {"UPDATE CTB_APURA_ICMS SET VLR_OUT_CRED = NULL" + apuracao,
         "Valor nulo na coluna VLR_OUT_CRED do documento apuração CTB_APURA_ICMS, cujo E340 tem ajuste de "
         "outros créditos, mês 3 da filial 1",
         "", ""},
        {"UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = NULL" + apuracao,
         "Valor nulo na coluna VLR_TOT_CREDITO do documento apuração CTB_APURA_ICMS, mês 3 da filial 1", "", ""},
        // saved before an invoice was keyed
        {"UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 60.85, VLR_SLD_CREDOR_TRANSPORTAR = 327.39" + apuracao, "",
         e360,
         aviso + "60,85 e saldo credor a transportar de 327,39; o livro declara 70,85 e 317,39: refaça a "
                 "apuração do mês"},
        {"UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 70.84" + apuracao, "", e360,
         aviso + "70,84 e saldo credor a transportar de 317,39; o livro declara 70,85 e 317,39"},
    };
    Saida primeira = gerar(args);
    ASSERT_EQ(primeira.codigo, 0) << primeira.texto;
    ASSERT_TRUE(contem(leBytes(arquivo), e360)) << leBytes(arquivo);
    ASSERT_FALSE(fs::exists(lista));
    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_original.db";
    fs::copy_file(banco, original);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        fs::remove(arquivo);
        alteraBanco(original, banco, c.sql);
        const Saida s = gerar(args);
        if (!c.achado.empty()) {
            EXPECT_EQ(s.codigo, 1) << s.texto;
            EXPECT_TRUE(contem(s.texto, c.achado)) << s.texto;
            EXPECT_FALSE(fs::exists(arquivo));
            continue;
        }
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(leBytes(arquivo), c.linha)) << leBytes(arquivo);
        if (c.aviso.empty()) {
            EXPECT_FALSE(fs::exists(lista)) << leBytes(lista);
        } else {
            EXPECT_TRUE(contem(leBytes(lista), c.aviso)) << leBytes(lista);
            EXPECT_TRUE(contem(s.texto, "concluída com 1 advertência(s)")) << s.texto;
        }
    }
}
