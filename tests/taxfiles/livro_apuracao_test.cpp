// The electronic book's apuração of block E on whole books: the check of the apuração against itself,
// and a book of two branches (a CNPJ group's file) with their electricity entries, adjustments and
// saved apuração.
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/livro.h"

#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/apuracao_livro.h"
#include "support/banco_teste.h"
#include "support/conferencia_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/pasta_temporaria.h"
#include "support/tela_gravada.h"
#include "support/tela_teste_livro.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/kernel/conferencia.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

// April's adjustments and saved apuração of both branches; branch 1 also keeps a month's row of
// another TIPO, which is no ICMS apuração and stays out of E360.
const char* kApuracao = R"(
INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF) VALUES (4, 'DF99', 'DF');
INSERT INTO CTB_APURA_ICMS_AJUSTES (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, CD_CTR_AJUSTE, OBS, VALOR) VALUES
 (1, 1, 30, 4, 2025, 3, 'Estorno', 7), (1, 2, 31, 4, 2025, 4, 'Outro', 5);
INSERT INTO CTB_APURA_ICMS (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, TIPO, VLR_TOT_CREDITO, VLR_SLD_CREDOR_ANT,
  VLR_TOT_DED, VLR_ICMS_SUBS_ENT, VLR_OUT_DEB, VLR_ESTORNO_CRED, VLR_OUT_CRED, VLR_ESTORNO_DEB) VALUES
 (1, 1, 4, 2025, 0, 300, 50, 20, 4, 0, 0, 0, 0), (1, 2, 4, 2025, 0, 100, 0, 0, 1, 0, 0, 0, 0),
 (1, 1, 4, 2025, 1, 900, 90, 9, 9, NULL, NULL, NULL, NULL);
)";

} // namespace

TEST(LivroApuracaoCheck, FindsEachDisagreement)
{
    const Linhas sao = {
        "|0450|DF01-0001/17|x|",
        "|E310|1102|100,00|100,00|18,00|0,00|0|0,00|0,00|",
        "|E310|1253|10,00|10,00|2,50|0,00|0|0,00|0,00|",
        "|E310|5102|200,00|200,00|36,00|1,00|0|0,00|0,00|",
        "|E320|0|DF|110,00|110,00|20,50|0,00|0|0,00|0,00|",
        "|E320|1|DF|200,00|200,00|36,00|1,00|0|0,00|0,00|",
        "|E330|1|110,00|110,00|20,50|0,00|0|0,00|0,00|",
        "|E330|4|110,00|110,00|20,50|0,00|0|0,00|0,00|",
        "|E330|5|200,00|200,00|36,00|1,00|0|0,00|0,00|",
        "|E330|8|200,00|200,00|36,00|1,00|0|0,00|0,00|",
        "|E340|DF01|12,50|||||DF01-0001/17|",
        "|E360|36,00|0,00|0,00|36,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|0,00|"
        "0,00|0,00|0,00|0,00|",
    };
    EXPECT_EQ(teste::confereApuracaoLivro(sao), Linhas{});
    struct Caso {
        std::size_t linha;
        std::string troca; // empty: the line is left out
        std::string problema;
    };
    const Caso casos[] = {
        {2, "|E310|1253|10,00|10,00|2,51|0,00|0|0,00|0,00|", "os E310 somam 20,51"},
        {4, "|E320|0|DF|110,00|110,00|20,50|0,00|0|0,00|0,01|", "os E320 somam 0,01"},
        {5, "", "E330 sem as linhas da direção 8"},
        {11,
         "|E360|30,00|0,00|0,00|36,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|36,00|0,00|36,00|0,00|0,00|0,00|"
         "0,00|0,00|0,00|0,00|",
         "registro E360, campo VL_01: \"30,00\", o ICMS das saídas no E330 é 36,00"},
        {0, "|0450|DF01-0001/18|x|", "registro E340, campo 8: código \"DF01-0001/17\" sem linha 0450"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.problema);
        Linhas l = sao;
        if (c.troca.empty())
            l.erase(l.begin() + static_cast<long>(c.linha));
        else
            l[c.linha] = c.troca;
        const Linhas p = teste::confereApuracaoLivro(l);
        ASSERT_EQ(p.size(), 1u) << ::testing::PrintToString(p);
        EXPECT_NE(p[0].find(c.problema), std::string::npos) << p[0];
    }
    Linhas duas = sao;
    duas.push_back(sao.back());
    const Linhas repetido = teste::confereApuracaoLivro(duas);
    ASSERT_EQ(repetido.size(), 1u) << ::testing::PrintToString(repetido);
    EXPECT_NE(repetido[0].find("registro E360: E360 repetido (primeiro na linha 12)"), std::string::npos) << repetido[0];
}

// A CNPJ group's book of branches 1 and 2: one E360 with both branches' saved apuração added up,
// each branch's adjustment with its 0450 line, and the electricity entries through E310 to E330.
TEST(LivroApuracao, ABookOfTwoBranchesAddsUpTheirApuracao)
{
    teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") + teste::fixtureLivro("energia_e_df.sql") +
                            kApuracao);
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    ContextoGeracao g;
    g.mFilialAtual = 1;
    OpcoesGeracao o;
    o.MSK_DT1 = "01/04/2025";
    o.MSK_DT2 = "30/04/2025";
    teste::TelaRegistro tela;
    GeraArquivo_Livro(g, o, "1,2", 0, tela);
    const fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
    for (const std::string& p : teste::confereArquivoLivro(f))
        ADD_FAILURE() << p;
    Linhas e;
    for (const std::string& s : teste::leLinhasFiscais(f))
        if (s.rfind("|E3", 0) == 0) e.push_back(s);
    EXPECT_EQ(e, (Linhas{
                     "|E300|01042025|30042025|",
                     "|E310|1253|350,60|300,10|75,03|0,00|0|0,50|50,00|",
                     "|E320|0|DF|350,60|300,10|75,03|0,00|0|0,50|50,00|",
                     "|E330|1|350,60|300,10|75,03|0,00|0|0,50|50,00|",
                     "|E330|4|350,60|300,10|75,03|0,00|0|0,50|50,00|",
                     "|E340|DF01|7,00|||||DF01-0001/30|",
                     "|E340|DF99|5,00|||||DF99-0002/31|",
                     "|E360|0,00|0,00|0,00|0,00|400,00|0,00|0,00|400,00|50,00|450,00|450,00|0,00|20,00|0,00|"
                     "5,00|0,00|0,00|0,00|0,00|0,00|0,00|",
                 }));
}

// E360 sets the bar's maximum to its rows and steps it once per line, then sets it back; a month
// without a saved apuração leaves it at its minimum.
TEST(LivroApuracao, E360MovesTheProgressBarOverItsRow)
{
    teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") + kApuracao);
    teste::PastaTemporaria pasta;
    gCodEmpresa = 1;
    struct Caso {
        const char *inicio, *fim;
        std::size_t linhas;
        Linhas barra;
    };
    for (const Caso& c : {Caso{"01/04/2025", "30/04/2025", 1, {"zera", "inicia 1", "avanca", "zera"}},
                          Caso{"01/05/2025", "31/05/2025", 0, {"zera"}}}) {
        SCOPED_TRACE(c.inicio);
        ContextoGeracao g;
        OpcoesGeracao o;
        o.MSK_DT1 = c.inicio;
        o.MSK_DT2 = c.fim;
        teste::TelaGravada tela;
        const Linhas l = teste::linhasEscritas(
            g, pasta.caminho() / "e360.txt", [&] { GeraReg_Livro_E360_Apuracao(g, o, "1", tela); }, false);
        EXPECT_EQ(l.size(), c.linhas);
        EXPECT_EQ(tela.barra, c.barra);
    }
}

// A CNPJ group's saved rows read per branch: an adjustment total's NULL reads 0 unless that branch's
// own E340 lists an adjustment of its kind above 0 (branch 1's DF01 is a credit reversal, branch 2's
// DF99 of no E110 kind); the credits stop on a NULL. A saved debit other than the book's at two
// decimals publishes the book with a warning naming both debits and both credits to carry.
TEST(LivroApuracao, AGroupsSavedRowsAreReadPerBranchAndComparedWithTheBook)
{
    const std::string aviso = "registro E360: a apuração gravada de 04/2025 (filiais 1, 2) tem débito de ";
    struct Caso {
        const char* sql;
        std::string achado; // of the stop; empty: published
        std::string aviso;  // beside the published book; empty: no list
    };
    const Caso casos[] = {
        {"UPDATE CTB_APURA_ICMS SET VLR_ESTORNO_CRED = NULL WHERE CD_FILIAL = 2", "", ""},
        {"UPDATE CTB_APURA_ICMS SET VLR_OUT_DEB = NULL, VLR_OUT_CRED = NULL, VLR_ESTORNO_DEB = NULL"
         " WHERE CD_FILIAL = 1",
         "", ""},
        {"UPDATE CTB_APURA_ICMS SET VLR_ESTORNO_CRED = NULL WHERE CD_FILIAL = 1 AND TIPO = 0",
         "Valor nulo na coluna VLR_ESTORNO_CRED do documento apuração CTB_APURA_ICMS, cujo E340 tem ajuste "
         "de estorno de créditos, mês 4 da filial 1",
         ""},
        {"UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = NULL WHERE CD_FILIAL = 2",
         "Valor nulo na coluna VLR_TOT_CREDITO do documento apuração CTB_APURA_ICMS, mês 4 da filial 2", ""},
        {"UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 10, VLR_SLD_CREDOR_TRANSPORTAR = 440"
         " WHERE CD_FILIAL = 1 AND TIPO = 0",
         "", aviso + "10,00 e saldo credor a transportar de 440,00; o livro declara 0,00 e 450,00: refaça a "
                     "apuração do mês"},
        {"UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 0.01, VLR_SLD_CREDOR_TRANSPORTAR = 449.99"
         " WHERE CD_FILIAL = 2 AND TIPO = 0",
         "", aviso + "0,01 e saldo credor a transportar de 449,99; o livro declara 0,00 e 450,00"},
        // below a cent the saved month agrees
        {"UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 0.004 WHERE CD_FILIAL = 2 AND TIPO = 0", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") + teste::fixtureLivro("energia_e_df.sql") +
                                kApuracao + c.sql + ";");
        teste::UIRoteirizada ui;
        teste::ConferenciaLigada conferencia; // the warnings are listed by the check beside the file
        gCodEmpresa = 1;
        ContextoGeracao g;
        g.mFilialAtual = 1;
        OpcoesGeracao o;
        o.MSK_DT1 = "01/04/2025";
        o.MSK_DT2 = "30/04/2025";
        teste::TelaRegistro tela;
        const fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
        const fs::path lista = CaminhoInconsistencias(f);
        fs::remove(f);
        fs::remove(lista);
        if (!c.achado.empty()) {
            try {
                GeraArquivo_Livro(g, o, "1,2", 0, tela);
                ADD_FAILURE() << "publicado";
            } catch (const ErroSistema& e) {
                EXPECT_NE(std::string(e.what()).find(c.achado), std::string::npos) << e.what();
            }
            EXPECT_FALSE(fs::exists(f));
            continue;
        }
        GeraArquivo_Livro(g, o, "1,2", 0, tela);
        ASSERT_TRUE(fs::exists(f));
        // the fixture's entries without an apuração row are warned of besides
        const std::string avisos = fs::exists(lista) ? teste::leBytes(lista) : std::string();
        if (c.aviso.empty())
            EXPECT_EQ(avisos.find("registro E360"), std::string::npos) << avisos;
        else
            EXPECT_NE(avisos.find("aviso: " + c.aviso), std::string::npos) << avisos;
    }
}
