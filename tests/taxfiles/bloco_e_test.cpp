// SPED block E: the ICMS, ICMS-ST and DIFAL/FCP apuração written from the saved apuração of fixture
// branches 7 and 8 (one CNPJ group) and 9 (nothing saved), on the embedded engine.
#include "taxfiles/sped/blockE/apuracao.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/pasta_temporaria.h"
#include "support/tela_gravada.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/sped/blockC/documentos_c.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;

namespace {

// Most saved values differ from one another so that a column read into the wrong field shows up in
// the expected lines. Some rows must stay out of March: the February row full of 999, the February
// adjustment of 50 and the DIFAL row with a null UF. Adjustments and states are inserted out of
// order (20 before 10, SP before RJ, GO before BA) because the writers have to sort them. The two
// DIFAL rows of 12/2016 and 01/2017 carry equal values for the layout test.
const char* kApuracao = R"SQL(
INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF, DS_AJUSTE) VALUES
 (1, 'RO020003', 'RO', 'Crédito presumido'), (2, 'DF010001', 'DF', 'Estorno de crédito'),
 (3, 'GO000001', 'GO', '  Ajuste DIFAL  ');
INSERT INTO TBL_ICMS_RECEITA (CD_CTR, COD_RECEITA, DS_RECEITA) VALUES (1, '1314', 'ICMS Comércio São Paulo');
INSERT INTO CTB_APURA_ICMS (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, TIPO, VLR_TOT_DEBITO, VLR_TOT_CREDITO,
  VLR_SLD_CREDOR_ANT, VLR_SLD_APURADO, VLR_ICMS_RECOLHER, VLR_SLD_CREDOR_TRANSPORTAR, VLR_TOT_DED, VLR_ESTORNO_DEB,
  VLR_ESTORNO_CRED, VLR_OUT_DEB, VLR_OUT_CRED, VLR_DEB_ESP) VALUES
 (1, 7, 3, 2024, 0, 1000, 400, 6, 100, 70, 5, 30, 1, 2, 3, 4, NULL),
 (1, 8, 3, 2024, 0, 12.5, 0, 0, -50, -40, 0, 20, 0, 0, 0, 0, 1.5),
 (1, 7, 2, 2024, 0, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999);
INSERT INTO CTB_APURA_ICMS_AJUSTES (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, CD_CTR_AJUSTE, TIPO, VALOR, COD_ARRECADACAO)
 VALUES
 (1, 7, 2, 3, 2024, 1, 2, 20, '12345'),
 (1, 7, 1, 3, 2024, 1, 2, 10, NULL),
 (1, 7, 3, 3, 2024, 2, 0, 30, '999'),
 (1, 7, 4, 3, 2024, 2, 4, 40, NULL),
 (1, 8, 1, 3, 2024, 2, 0, 5, NULL),
 (1, 7, 5, 2, 2024, 2, 0, 50, NULL);
INSERT INTO CTB_APURA_ICMS_RECOLHER (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, COD_OBRIGACAO, VALOR, DT_VENCTO,
  CD_CTR_RECEITA) VALUES
 (1, 7, 1, 3, 2024, '000', 100, '2024-04-10', 1),
 (1, 7, 2, 3, 2024, '006', 5, '2024-04-05', 1);
INSERT INTO CTB_APURA_ICMS_ST (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT_ST, VLR_DEVOL_ST,
  VLR_RESSARC_ST, VLR_OUT_CRED_ST, VLR_AJ_CRED_ST, VLR_RETENCAO_ST, VLR_OUT_DEB_ST, VLR_AJ_DEB_ST,
  VLR_SLD_DEV_ANT_ST, VLR_DEDUCOES_ST, VLR_ICMS_RECOL_ST, VLR_SLD_CRED_ST_TRANSPORTAR, DEB_ESP_ST) VALUES
 (1, 7, 3, 2024, 'SP', 1, 2, 3, 4, 5, 80, 6, 7, 8, 9, 80, 10, NULL),
 (1, 7, 3, 2024, 'RJ', 0, 0, 0, 0, 0, 12.5, 0, 0, 0, 0, 12.5, 0, 0),
 (1, 8, 3, 2024, 'SP', 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 20, 0, 0);
INSERT INTO CTB_APURA_ICMS_RECOLHER_ST (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, COD_OBRIGACAO, VALOR, DT_VENCTO,
  CD_CTR_RECEITA) VALUES
 (1, 7, 1, 3, 2024, 'SP', '006', 80, '2024-04-09', 1),
 (1, 8, 1, 3, 2024, 'SP', '001', 20, '2024-04-09', 1);
INSERT INTO CTB_APURA_ICMS_DIFAL (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT, VLR_TOT_DEBITO,
  VLR_TOT_AJ_DEBITO, VLR_TOT_DEB_FECOP, VLR_TOT_CREDITO, VLR_TOT_CRED_FECOP, VLR_TOT_AJ_CREDITO, VLR_TOT_DED,
  VLR_SLD_CREDOR_TRANSPORTAR) VALUES
 (1, 7, 3, 2024, 'GO', 0, 100, 0, NULL, 40, NULL, 0, 0, 0),
 (1, 7, 3, 2024, 'BA', 1, 80, 2, 3, 100, 4, 5, 6, 7),
 (1, 8, 3, 2024, 'GO', 0, 10, 0, 1, 0, 0, 0, 0, 0),
 (1, 7, 3, 2024, NULL, 0, 10, 0, 1, 0, 0, 0, 0, 0),
 (1, 7, 12, 2016, 'GO', 1, 100, 2, 3, 40, 4, 5, 6, 7),
 (1, 7, 1, 2017, 'GO', 1, 100, 2, 3, 40, 4, 5, 6, 7);
INSERT INTO CTB_APURA_ICMS_AJUSTES_DIFAL (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, CD_CTR_AJUSTE, VALOR) VALUES
 (1, 7, 1, 3, 2024, 'GO', 3, 7.5), (1, 7, 2, 3, 2024, 'BA', 2, 1);
INSERT INTO CTB_APURA_ICMS_DIFAL_RECOLHER (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, COD_OBRIGACAO, VALOR, DT_VENCTO,
  CD_CTR_RECEITA) VALUES
 (1, 7, 1, 3, 2024, 'GO', 90, 60, '2024-04-15', 1),
 (1, 7, 2, 3, 2024, 'GO', 6, 4, '2024-04-15', 1);
)SQL";

class BlocoE : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The company is a global, not part of g or o, so it has to be set before a writer runs;
        // every apuração row above belongs to company 1.
        gCodEmpresa = 1;
        g.mCodVersao = "018";
        // The two dates select month 3 of 2024 in the saved tables and are also the dates printed
        // in E100, E200 and E300.
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
    }

    // The lines that `escreve` writes into a fresh file, each checked against the layout.
    Linhas gera(const std::function<void()>& escreve, bool confereLayout = true)
    {
        return teste::linhasEscritas(g, pasta.caminho() / "SPED.txt", escreve, confereLayout);
    }

    // Block E as the sequence writes it (for a branch outside MG, without the closer).
    Linhas blocoE(const std::string& filiais)
    {
        // The order of the calls is the order of the lines. The first call opens the block with
        // E001 and writes E100 and E110, and the E111, E112 and E116 lines belong under that E110,
        // so they have to follow it before the ST and DIFAL groups begin.
        return gera([&] {
            GeraReg_Sped_E100_Apuracao(g, o, filiais);
            GeraReg_Sped_E111_Ajustes_Apuracao(g, o, filiais);
            GeraReg_Sped_E116_Obrigacoes(g, o, filiais);
            GeraReg_Sped_E200_Apuracao_ST(g, o, filiais);
            GeraReg_Sped_E300_Difal(g, o, filiais);
        });
    }

    // GoogleTest builds a new fixture object for each test, so the tables are loaded again from
    // kApuracao. Tests below rely on this when they drop a table or leave a column null.
    teste::BancoTeste banco{kApuracao};
    teste::PastaTemporaria pasta;
    // Carries the state the writers share: the open file, the line counters, the document
    // adjustments and the last DIFAL value.
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(BlocoE, OneBranchWithEveryGroup)
{
    // No block C runs here, so the totals its C197 adjustments would leave in the context are set
    // by hand. They come out as 2,00 and 12,50 in E110; tests that leave them alone get 0,00
    // there.
    g.mAjustesDocumentos.debitos = Decimal(2);
    g.mAjustesDocumentos.creditos = *Decimal::deTexto("12.5");
    // Only the adjustment of 20 has an E112: the one of 10 has no collection number, and the one
    // of 30 has "999" but another code. RJ has no E250 because no ST obligation is saved for it.
    // For BA, debits of 80 + 2 stand against credits of 1 + 100 + 5, so the balance is 0,00, and
    // the FCP debit of 3 less the credit of 4 leaves 1,00 to carry forward.
    EXPECT_EQ(
        blocoE("7"),
        (Linhas{
            "|E001|0|",
            "|E100|01032024|31032024|",
            // fields 11 to 14 as saved, the deductions in field 12; fields 3 and 7 the file's C197; null
            // DEB_ESP
            "|E110|1000,00|2,00|3,00|2,00|400,00|12,50|4,00|1,00|6,00|100,00|30,00|70,00|5,00|0,00|",
            "|E111|RO020003|Crédito presumido|10,00|",
            "|E111|RO020003|Crédito presumido|20,00|",
            "|E112|12345||0|||",
            "|E111|DF010001|Estorno de crédito|30,00|",
            "|E111|DF010001|Estorno de crédito|40,00|", // kind 4 too
            "|E116|006|5,00|05042024|1314||||ICMS Comércio São Paulo|032024|",
            "|E116|000|100,00|10042024|1314||||ICMS Comércio São Paulo|032024|",
            "|E200|RJ|01032024|31032024|",
            "|E210|1|0,00|0,00|0,00|0,00|0,00|12,50|0,00|0,00|0,00|0,00|12,50|0,00|0,00|",
            "|E200|SP|01032024|31032024|",
            "|E210|1|1,00|2,00|3,00|4,00|5,00|80,00|6,00|7,00|8,00|9,00|80,00|10,00|0,00|",
            "|E250|006|80,00|09042024|1314|||||032024|", // the saved obligation code
            "|E300|BA|01032024|31032024|",
            // debits below credits: no balance; the saved deductions of 6,00
            "|E310|1|1,00|80,00|2,00|100,00|5,00|0,00|6,00|0,00|7,00|0,00|0,00|3,00|0,00|4,00|0,00|0,00|"
            "0,00|0,00|1,00|0,00|",
            "|E311|DF010001|Estorno de crédito|1,00|",
            "|E300|GO|01032024|31032024|",
            // 100 - 40; null FCP values
            "|E310|1|0,00|100,00|0,00|40,00|0,00|60,00|0,00|60,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
            "0,00|0,00|0,00|0,00|",
            "|E311|GO000001|Ajuste DIFAL|7,50|",
            // both obligations of the state, by due date and code
            "|E316|006|4,00|15042024|1314|||||032024|",
            "|E316|090|60,00|15042024|1314|||||032024|",
        }));
    // The 23 lines listed above, E001 included.
    EXPECT_EQ(g.qtdLinBloco('E'), 23);
    EXPECT_EQ(g.qtdReg("E110"), 1);
    EXPECT_EQ(g.qtdReg("E112"), 1);
    EXPECT_EQ(g.qtdReg("E316"), 2);
    // The value is GO's, the last state written; BA came out as 0,00 before it.
    EXPECT_EQ(g.mVlDifalUf, Decimal(60));
}

TEST_F(BlocoE, NegativeBalanceAndNoApuracao)
{
    // a negative balance is owed as 0,00 (a credit month); the ICMS to collect is written as saved, with
    // its sign (the check refuses it)
    Linhas l = blocoE("8");
    // Stops the test here if the block is too short, since the next check indexes the third line.
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[2], "|E110|12,50|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|20,00|-40,00|0,00|1,50|");

    // Without a saved apuração the block is still opened as having data, and E110 is written with
    // bare zeros, "0" and not "0,00".
    EXPECT_EQ(blocoE("9"),
              (Linhas{"|E001|0|", "|E100|01032024|31032024|", "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"}));
}

TEST_F(BlocoE, CnpjGroupSumsEachStateOnce)
{
    Linhas l = blocoE("7,8");
    // Picks the lines of one register and keeps their file order, so index 1 below means the
    // second state, SP for E210 and GO for E310.
    auto de = [&](const char* reg) {
        Linhas r;
        for (const std::string& x : l)
            if (x.rfind(std::string("|") + reg + "|", 0) == 0) r.push_back(x);
        return r;
    };
    // the branches' saved fields summed: 100 - 50, 30 + 20, 70 - 40
    EXPECT_EQ(de("E110"),
              Linhas{"|E110|1012,50|0,00|3,00|2,00|400,00|0,00|4,00|1,00|6,00|50,00|50,00|30,00|5,00|1,50|"});
    // Four from branch 7 and one from branch 8; the February adjustment of branch 7 is not among
    // them.
    EXPECT_EQ(de("E111").size(), 5u); // branch 8's adjustment after branch 7's
    EXPECT_EQ(de("E111").back(), "|E111|DF010001|Estorno de crédito|5,00|");
    // SP is saved for both branches but gets a single group.
    EXPECT_EQ(de("E200"), (Linhas{"|E200|RJ|01032024|31032024|", "|E200|SP|01032024|31032024|"}));
    // SP's retention is 80 + 20, and the amount to collect is summed the same way; the other
    // fields come from branch 7 alone, as branch 8 saved zeros.
    EXPECT_EQ(de("E210")[1],
              "|E210|1|1,00|2,00|3,00|4,00|5,00|100,00|6,00|7,00|8,00|9,00|100,00|10,00|0,00|");
    // one due date: code "001" of branch 8 before "006" of branch 7, each written as saved
    EXPECT_EQ(de("E250"), (Linhas{"|E250|001|20,00|09042024|1314|||||032024|",
                                  "|E250|006|80,00|09042024|1314|||||032024|"}));
    // BA and GO; the row saved without a UF opens no group.
    EXPECT_EQ(de("E300").size(), 2u);
    // GO: debits 110 - credits 40; FCP 1 from branch 8
    EXPECT_EQ(de("E310")[1], "|E310|1|0,00|110,00|0,00|40,00|0,00|70,00|0,00|70,00|0,00|0,00|0,00|1,00|0,00|"
                             "0,00|0,00|1,00|0,00|1,00|0,00|0,00|");
}

// Until 2016 the FCP values enter the state's balance: 100 + 2 + 3 less 1 + 40 + 4 + 5 gives 55,
// and the deductions of 6 leave 49. From 2017 they are kept apart: 100 + 2 less 1 + 40 + 5 gives
// 56, leaving 50, while FCP 3 less 4 becomes a credit of 1,00 to carry forward.
TEST_F(BlocoE, DifalLayoutFollowsThePeriodsFirstDate)
{
    struct Caso {
        const char *ini, *fim, *e310;
    } casos[] = {
        {"31/12/2016", "31/12/2016",
         "|E310|1|1,00|100,00|2,00|3,00|40,00|4,00|5,00|55,00|6,00|49,00|7,00|0,00|"},
        // the saved deductions (6,00) in field 9 from 2017 too, taken from what is to be collected
        {"01/01/2017", "31/01/2017",
         "|E310|1|1,00|100,00|2,00|40,00|5,00|56,00|6,00|50,00|7,00|0,00|0,00|3,00|0,00|4,00|0,00|0,00|0,00|"
         "0,00|1,00|0,00|"},
    };
    for (const Caso& c : casos) {
        // The saved rows of the two months are equal and the version stays "018", so the
        // difference between the expected lines comes from the dates alone.
        o.MSK_DT1 = c.ini;
        o.MSK_DT2 = c.fim;
        Linhas l = gera([&] { GeraReg_Sped_E300_Difal(g, o, "7"); }, false);
        // Just E300 and E310: no adjustment or obligation is saved for these months, and E001 is
        // not written by this call.
        ASSERT_EQ(l.size(), 2u) << c.ini;
        EXPECT_EQ(l[1], c.e310) << c.ini;
    }
}

// Both conditions have to hold, the code RO020003 and a non-empty number; RO020002 with a number
// gets no register.
TEST_F(BlocoE, E112OnlyForItsCodeWithACollectionNumber)
{
    struct Caso {
        const char *codigo, *arrecadacao;
        bool e112;
    } casos[] = {{"RO020003", "", false}, {"RO020003", "77", true}, {"RO020002", "77", false}};
    for (const Caso& c : casos) {
        AjusteApuracao a{c.codigo, "x", Decimal(1), c.arrecadacao};
        auto r = RegistroE112(a);
        EXPECT_EQ(r.has_value(), c.e112) << c.codigo << " " << c.arrecadacao;
        if (r) {
            EXPECT_EQ(r->linha(), "|E112|77||0|||");
        }
    }
}

TEST_F(BlocoE, AFailingAdjustmentQueryStopsTheFile)
{
    // The E111 lines take code and description from this table, so their query fails, while E100
    // before it still runs.
    ExecutaComando("DROP TABLE TBL_ICMS_AJUSTES");
    auto destino = pasta.caminho() / "SPED.txt";
    // An earlier good file at the destination, which a run that fails halfway must leave as it
    // was.
    teste::gravaBytes(destino, "bom");
    {
        ArquivoFiscal arquivo(destino);
        // The context only borrows the file, so the pointer is cleared before the scope ends and
        // arquivo is destroyed.
        g.mNumArquivo = &arquivo;
        GeraReg_Sped_E100_Apuracao(g, o, "7");
        EXPECT_THROW(GeraReg_Sped_E111_Ajustes_Apuracao(g, o, "7"), ErroSistema);
        g.mNumArquivo = nullptr;
    }
    // Read after the scope, once arquivo is gone: the lines E100 had written did not reach the
    // destination.
    EXPECT_EQ(teste::leBytes(destino), "bom");
}

// A saved obligation without its code stops naming the table, the branch, the state and the month (not
// a bare "valor nulo lido como número").
TEST_F(BlocoE, AnObligationWithoutItsCodeNamesTableBranchStateAndMonth)
{
    struct Caso {
        const char* sql;
        const char* desfaz;
        const char* texto;
    };
    // The ST row has to be repaired before the second case, because E200 is written before E300
    // and would stop the block first. The last case needs no undoing, as the database ends with
    // the test.
    const Caso casos[] = {
        {"UPDATE CTB_APURA_ICMS_RECOLHER_ST SET COD_OBRIGACAO = NULL WHERE CD_FILIAL = 8",
         "UPDATE CTB_APURA_ICMS_RECOLHER_ST SET COD_OBRIGACAO = '001' WHERE CD_FILIAL = 8",
         "Valor nulo na coluna COD_OBRIGACAO (CTB_APURA_ICMS_RECOLHER_ST) da filial 8, UF SP, apuração de 03/2024"},
        {"UPDATE CTB_APURA_ICMS_DIFAL_RECOLHER SET COD_OBRIGACAO = NULL WHERE CD_FILIAL = 7 AND UF = 'GO'", "",
         "Valor nulo na coluna COD_OBRIGACAO (CTB_APURA_ICMS_DIFAL_RECOLHER) da filial 7, UF GO, apuração de "
         "03/2024"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        ExecutaComando(c.sql);
        try {
            blocoE("7,8");
            // Reached only when no error was thrown; it records the failure and lets the remaining
            // case run.
            ADD_FAILURE() << "an obligation without its code was written";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroValorNulo);
            EXPECT_NE(e.descricao().find(c.texto), std::string::npos) << e.descricao();
        }
        if (*c.desfaz) ExecutaComando(c.desfaz);
    }
}

// The ICMS-ST apuração of a file: the writer's groups for every state with a saved row, in Minas Gerais
// too (the assembler's own MG group only stands in for a missing saved MG row; here the file has no DARE
// entries, so there is none).
TEST(BlocoEArquivo, EveryStateWithASavedStApuracaoHasItsGroup)
{
    auto fixture = [](const char* nome) {
        return teste::leBytes(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/sped" / nome);
    };
    // Only the branch's own state changes between the runs; the saved ST row is SP's in both.
    for (const char* uf : {"SP", "MG"}) {
        teste::BancoTeste banco(
            fixture("filial_exemplo.sql") + fixture("geracao.sql") + "UPDATE V_GLB_PESSOA SET UF = '" + uf +
            "' WHERE CD_PESSOA = 2 AND DEST_ORIG = 2; UPDATE GLB_CID SET UF = '" + uf +
            "' WHERE CD_CID = (SELECT CD_CID FROM PRC_FILIAL WHERE CD_EMP = 1 AND CD_FILIAL = 2);"
            "INSERT INTO CTB_APURA_ICMS_ST (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, "
            "VLR_RETENCAO_ST, VLR_ICMS_RECOL_ST) VALUES (1, 2, 3, 2024, 'SP', 10, 10);");
        // A plain TEST has no fixture, so company and period are set here.
        gCodEmpresa = 1;
        ContextoGeracao g;
        // Becomes the start of the file name read below.
        g.mNomeGrupoEconomico = "GRUPO";
        OpcoesGeracao o;
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
        teste::TelaGravada tela;
        teste::UIRoteirizada ui;
        ASSERT_TRUE(GeraArquivos(g, o, {2}, tela)) << uf;
        const Linhas l = teste::leLinhasFiscais(MapeiaCaminhoWindows("C:\\SPED_FISCAL") /
                                                "GRUPO_Filial_002_01-03-2024_a_31-03-2024.txt");
        // Exactly one group, so with the branch in MG no second group for MG appears beside SP's.
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("|E200|", 0) == 0; }),
                  1)
            << uf;
        EXPECT_NE(std::find(l.begin(), l.end(), "|E200|SP|01032024|31032024|"), l.end()) << uf;
    }
}
