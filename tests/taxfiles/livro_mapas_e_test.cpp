// The electronic book's reduction-Z summaries E060/E065 and E080/E085 on the Federal District fixture,
// the totals per CFOP and per UF they fill, and the whole book with its structural check.
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/livro_bloco_e_teste.h"
#include "support/tela_teste_livro.h"
#include "support/ui_roteirizada.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

class LivroMapasE : public teste::LivroBlocoETeste {
  protected:
    LivroMapasE() : LivroBlocoETeste("mapas_e_df.sql", "01/04/2025", "30/04/2025") {}
};

Linhas comPrefixo(const Linhas& linhas, const std::string& prefixo)
{
    Linhas r;
    for (const std::string& l : linhas)
        if (l.rfind(prefixo, 0) == 0) r.push_back(l);
    return r;
}

} // namespace

// Every map of the branch with an accounting value, in the order of the day and the map's key: all
// E060/E065 lines, then all E080/E085 lines; each map reads its own complement rows by its key.
TEST_F(LivroMapasE, SummariesOfEveryMapOfThePeriod)
{
    const Linhas esperado = {
        // day 3: exempt, not taxed, substitution and two rates (18 % from two complement rows)
        "|E060|2D|1|BE0910101|1|201|03042025|100|110|1000,00|1400,00|390,00|0,50|1,50|2,00|0,25|2,00|2,25|0|"
        "0|0|0|"
        "321,00|300,00|43,00|5,00|7,00|9,00||",
        "|E065|0,50|1,50|0|2,00|0|0|0|0|0|0|5,00|7,00|9,00|",
        "|E065|0|0|0|0|0|0|0|100,00|7,00|7,00|0|0|0|",
        "|E065|0|0|0|0|0|0|0|200,00|18,00|36,00|0|0|0|",
        // day 4: zero-rate rows only; the base of 50,00 still gives an E065 rate line
        "|E060|2D|1|BE0910101|1|202|04042025|111|120|1400,00|1454,00|54,00|0,00|3,00|3,00|0,00|1,00|1,00|0|0|"
        "0|0|"
        "50,00|50,00|0,00|0,00|0,00|0,00||",
        "|E065|0,00|3,00|0|1,00|0|0|0|0|0|0|0,00|0,00|0,00|",
        "|E065|0|0|0|0|0|0|0|50,00|0,00|0,00|0|0|0|",
        // day 5: 10,00 + 20,00 + 30,01 against the map's 60,00; the service-tax row gives no line
        "|E060|2D|1|BE0910101|1|203|05042025|121|130|1454,00|1794,03|300,03|0,00|0,00|0,00|0,00|0,00|0,00|0|"
        "0|0|0|"
        "300,03|300,03|60,00|0,00|0,00|0,00||",
        "|E065|0|0|0|0|0|0|0|100,00|10,00|10,00|0|0|0|",
        "|E065|0|0|0|0|0|0|0|100,00|20,00|20,00|0|0|0|",
        "|E065|0|0|0|0|0|0|0|100,03|30,00|30,00|0|0|0|",
        // day 6: no complement row, so no ICMS base
        "|E060|2D|2||2|7|06042025|10|12|50,00|58,50|8,50|0,00|0,00|0,00|0,00|0,00|0,00|0|0|0|0|8,50|0,00|0,"
        "00|0,00|"
        "0,00|8,50||",
        "|E065|0,00|0,00|0|0,00|0|0|0|0|0|0|0,00|0,00|8,50|",
        // day 7: two maps of one till, each with its own rate row
        "|E060|2D|2||2|8|07042025|13|15|58,50|68,50|10,00|0,00|0,00|0,00|0,00|0,00|0,00|0|0|0|0|10,00|10,00|"
        "1,80|"
        "0,00|0,00|0,00||",
        "|E065|0|0|0|0|0|0|0|10,00|18,00|1,80|0|0|0|",
        "|E060|2D|2||2|9|07042025|16|18|68,50|88,50|20,00|0,00|0,00|0,00|0,00|0,00|0,00|0|0|0|0|20,00|20,00|"
        "3,60|"
        "0,00|0,00|0,00||",
        "|E065|0|0|0|0|0|0|0|20,00|18,00|3,60|0|0|0|",

        "|E080|0|201||03042025|390,00|0,50|1,50|2,00|0,25|2,00|2,25|0|0|0|0|321,00|300,00|43,00|5,00|7,00|9,"
        "00|0|",
        // the first line carries the cancellations and discounts
        "|E085|0,50|1,50|0|2,00|0|0|0|5,00|5102|0,00|0,00|0,00|5,00|0,00|0,00|",
        "|E085|0|0,00|0|0,00|0|0|0|7,00|5102|0,00|0,00|0,00|0,00|7,00|0,00|",
        "|E085|0|0,00|0|0,00|0|0|0|9,00|5405|0,00|0,00|0,00|0,00|0,00|9,00|",
        "|E085|0|0,00|0|0,00|0|0|0|100,00|5102|100,00|7,00|7,00|0,00|0,00|0,00|",
        "|E085|0|0,00|0|0,00|0|0|0|200,00|5102|200,00|18,00|36,00|0,00|0,00|0,00|",
        "|E080|0|202||04042025|54,00|0,00|3,00|3,00|0,00|1,00|1,00|0|0|0|0|50,00|50,00|0,00|0,00|0,00|0,00|"
        "0|",
        "|E085|0,00|3,00|0|1,00|0|0|0|0|5102|0|0|0|0|0|0|",
        "|E080|0|203||05042025|300,03|0,00|0,00|0,00|0,00|0,00|0,00|0|0|0|0|300,03|300,03|60,00|0,00|0,00|0,"
        "00|0|",
        // the service-tax group comes first and gives the zero line; the last rate takes the difference
        "|E085|0,00|0,00|0|0,00|0|0|0|0|5102|0|0|0|0|0|0|",
        "|E085|0|0,00|0|0,00|0|0|0|100,00|5102|100,00|10,00|10,00|0,00|0,00|0,00|",
        "|E085|0|0,00|0|0,00|0|0|0|100,00|5102|100,00|20,00|20,00|0,00|0,00|0,00|",
        "|E085|0|0,00|0|0,00|0|0|0|100,03|5102|100,03|30,00|30,00|0,00|0,00|0,00|",
        "|E080|0|7||06042025|8,50|0,00|0,00|0,00|0,00|0,00|0,00|0|0|0|0|8,50|0,00|0,00|0,00|0,00|8,50|0|",
        "|E085|0,00|0,00|0|0,00|0|0|0|8,50|5405|0,00|0,00|0,00|0,00|0,00|8,50|",
        "|E080|0|8||07042025|10,00|0,00|0,00|0,00|0,00|0,00|0,00|0|0|0|0|10,00|10,00|1,80|0,00|0,00|0,00|0|",
        "|E085|0,00|0,00|0|0,00|0|0|0|10,00|5102|10,00|18,00|1,80|0,00|0,00|0,00|",
        "|E080|0|9||07042025|20,00|0,00|0,00|0,00|0,00|0,00|0,00|0|0|0|0|20,00|20,00|3,60|0,00|0,00|0,00|0|",
        "|E085|0,00|0,00|0|0,00|0|0|0|20,00|5102|20,00|18,00|3,60|0,00|0,00|0,00|",
    };
    const Linhas l = escreve([&] { GeraReg_Livro_E080_MapaResumo(g, o, "1", tela); });
    EXPECT_EQ(l, esperado);
    EXPECT_EQ(tela.status.at(0), "Exportando Registro E060 Filial 001 Dia 03/04/2025 Caixa 1 Aguarde ...");
    EXPECT_EQ(tela.status.back(), "Exportando Registro E080 Filial 001 Dia 07/04/2025 Caixa 2 Aguarde ...");
}

// The E085 lines fill the exits totals; the substitution amount goes to VL_OUT_ICMS of both the CFOP
// and the UF rows, so E310 adds up to E320 and the ICMS to the maps' ICMS (E080 field 19).
TEST_F(LivroMapasE, TotalsPerCfopAndUfAgree)
{
    // an entries row from E020 stays as it is
    AcumulaTotaisIcmsLivro(g, "1102", '0', {100, 100, 18, 0, 0, 0});
    const Linhas l = escreve([&] {
        GeraReg_Livro_E080_MapaResumo(g, o, "1", tela);
        GeraReg_Livro_E310_ValoresCfop(g, o, "1", tela);
        GeraReg_Livro_E320_ValoresUf(g, o, "1", tela);
    });
    EXPECT_EQ(comPrefixo(l, "|E3"), (Linhas{"|E310|1102|100,00|100,00|18,00|0,00|0|0,00|0,00|",
                                            "|E310|5102|642,03|630,03|108,40|0,00|0|5,00|7,00|",
                                            "|E310|5405|17,50|0,00|0,00|0,00|0|0,00|17,50|",
                                            "|E320|0|DF|100,00|100,00|18,00|0,00|0|0,00|0,00|",
                                            "|E320|1|DF|659,53|630,03|108,40|0,00|0|5,00|24,50|"}));
    Decimal icmsMapas;
    for (const std::string& e080 : comPrefixo(l, "|E080|"))
        icmsMapas += *Decimal::deTextoBr(teste::camposLinha(e080).at(18));
    EXPECT_EQ(icmsMapas, *Decimal::deTextoBr("108,40"));
}

// A CNPJ group's file: the maps of its branches in one sequence by day and key, every line to the
// branch UF's exits row.
TEST_F(LivroMapasE, MapsOfSeveralBranches)
{
    const Linhas l = escreve([&] { GeraReg_Livro_E080_MapaResumo(g, o, "1,2", tela); });
    Linhas contadores;
    for (const std::string& e080 : comPrefixo(l, "|E080|"))
        contadores.push_back(teste::camposLinha(e080).at(2));
    EXPECT_EQ(contadores, (Linhas{"50", "201", "202", "203", "7", "8", "9"}));
    ASSERT_EQ(g.mRsTotaisUf.tamanho(), 1u);
    EXPECT_EQ(g.mRsTotaisUf.linhas().front().chave, "1DF");

    // a period without maps writes nothing
    o.MSK_DT1 = "01/06/2025";
    o.MSK_DT2 = "30/06/2025";
    EXPECT_TRUE(escreve([&] { GeraReg_Livro_E080_MapaResumo(g, o, "1,2", tela); }).empty());
}

// An amount the lines need that the map leaves empty stops the file before any line, naming it.
TEST_F(LivroMapasE, AMapWithoutItsIcmsStopsTheFile)
{
    struct Caso {
        const char* coluna;
        const char* alias;
    };
    for (const Caso c : {Caso{"VLR_ICMS", "VLR_ICMS_MAPA"}, Caso{"VLR_GT_FIN", "VLR_GT_FIN"},
                         Caso{"VLR_CANC", "CANC_ICMS_MAPA"}}) {
        SCOPED_TRACE(c.coluna);
        gConexao.iniciaTransacao();
        gConexao.executa(std::string("UPDATE PDV_MAPA_RESUMO SET ") + c.coluna +
                         " = NULL WHERE CD_EMP = 1 AND CD_CTR = 65");
        Linhas l;
        try {
            l = escreve([&] { GeraReg_Livro_E080_MapaResumo(g, o, "1", tela); });
            ADD_FAILURE() << "sem exceção";
        } catch (const ErroSistema& e) {
            EXPECT_NE(std::string(e.what()).find(c.alias), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("redução Z 8"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(l.empty());
        gConexao.desfaz();
    }
}

// The whole book of branch 1 with its maps: block E in order, 9900 counts, structural check.
TEST_F(LivroMapasE, TheWholeBookPassesTheStructuralCheck)
{
    teste::UIRoteirizada ui;
    ContextoGeracao livro;
    livro.mFilialAtual = 1;
    o.OPT_SPED = false;
    o.OPT_LIVRO = true;
    o.CHK_GERAR_ISS = true;
    GeraArquivo_Livro(livro, o, "1", 0, tela);
    const fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(livro, o));
    for (const std::string& p : teste::confereArquivoLivro(f))
        ADD_FAILURE() << p;
    const Linhas l = teste::leLinhasFiscais(f);
    Linhas registros;
    for (const std::string& s : comPrefixo(l, "|E"))
        if (registros.empty() || registros.back() != s.substr(1, 4)) registros.push_back(s.substr(1, 4));
    EXPECT_EQ(registros,
              (Linhas{"E001", "E060", "E065", "E060", "E065", "E060", "E065", "E060", "E065", "E060",
                      "E065", "E060", "E065", "E080", "E085", "E080", "E085", "E080", "E085", "E080",
                      "E085", "E080", "E085", "E080", "E085", "E300", "E310", "E320", "E330", "E990"}));
    for (const char* linha : {"|9900|E060|6|", "|9900|E065|11|", "|9900|E080|6|", "|9900|E085|13|"})
        EXPECT_NE(std::find(l.begin(), l.end(), linha), l.end()) << linha;
}
