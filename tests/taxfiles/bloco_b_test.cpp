// SPED block B of a Federal District branch: the service entries of the staging table and an NFC-e sale
// of services (B020/B025), the simplified notes (B030/B035) and the retained totals (B440), with the
// participants 0150 declares for them (none for the NFC-e, whose B020 names no participant).
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/blockB/bloco_b.h"
#include "taxfiles/sped/entradas_c100.h"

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

#include <gtest/gtest.h>

#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;

namespace {

const char* kK10 = "53240311222333000181550010000001011000000100";
const char* kK5 = "53240311222333000181650020000003211000003210";

// The NFC-e sale 50 of branch 7: two items of service 0101 (tax code 000, rate 2), one exempt item and
// one at rate 5 of service 0102; its first NFC-e (5) gives the key.
const char* kPdv = R"SQL(
INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES (1, 5300108);
INSERT INTO GLB_CID (CD_CID, DS_CID, UF) VALUES (10, 'BRASILIA', 'DF');
INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES (10, 1);
INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CGC_CPF, END_CLI, BAIRRO, NUMERO, CD_CID, CONS_FINAL, STS_CLI) VALUES
 (1, 10, 'Paciente Dez', '123.456.789-09', 'Rua A', 'Asa Sul', '1', 10, 1, 0);
INSERT INTO EST_PROD (CD_EMP, CD_PROD, DS_PROD, NR_SERV) VALUES (1, 100, 'APLICACAO', '0101'), (1, 101, 'EXAME', '0102');
INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 7, 100, 10), (1, 7, 101, 11);
INSERT INTO PDV_CX (CD_EMP, CD_FILIAL, CD_CX, FLAG_NFCE) VALUES (1, 7, 1, 1);
INSERT INTO EST_NF_SERIE (CD_EMP, CD_NF_SERIE, CD_CTR, SERIE) VALUES (1, 9, 9, '2');
INSERT INTO PDV_CX_EST_NF_SERIE (CD_EMP, CD_FILIAL, CD_CX, CD_CTR_SERIE) VALUES (1, 7, 1, 9);
INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, CD_CLI, NR_ECF, CHV_NFCE, ST_IMPORT)
 VALUES (1, 7, 50, 1, '2024-03-09', 0, 1, 10, 321, NULL, 0),
        (1, 7, 51, 1, '2024-03-09', 0, 1, 10, 322, 'X', 1);
INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT, CD_TRIB_FC,
  TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO) VALUES
 (1, 7, 50, 1, '2024-03-09', 100, 1, 50, 0, '000', 2, NULL, 0),
 (1, 7, 50, 2, '2024-03-09', 100, 1, 30, 5, '000', 2, 0, NULL),
 (1, 7, 50, 3, '2024-03-09', 101, 1, 20, 0, '040', 0, 0, 0),
 (1, 7, 50, 4, '2024-03-09', 101, 1, 10, 0, '000', 5, 0, 0),
 (1, 7, 51, 1, '2024-03-09', 100, 1, 99, 0, '000', 2, 0, 0);
INSERT INTO PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_NFCE, CH_NFE) VALUES
 (1, 7, 5, '53240311222333000181650020000003211000003210'), (1, 7, 6, 'OUTRA');
INSERT INTO PDV_VD_PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_VD, CD_NFCE) VALUES (1, 7, 50, 6), (1, 7, 50, 5);
)SQL";

struct Entrada {
    int doc, item, indOper;
    const char *part, *mod;
    int sts, tpSr;
    const char *serie, *chave, *emissao, *entrada;
    double vlrNf, isentas, baseCab, icmsCab;
    const char* servico; // nullptr: NULL
    double valor, base, aliq, iss;
    int tpMov = 32;
};

const Entrada kEntradas[] = {
    {10,           1,   0, "20", "55", 0,      1,   "1", kK10, "2024-03-02",
     "2024-03-03", 300, 0, 300,  6,    "0702", 100, 100, 2,    2},
    {10, 2, 0, "20", "55", 0, 1, "1", kK10, "2024-03-02", "2024-03-03", 300, 0, 300, 6, "", 100, 100, 2, 2},
    {10,           3,   0, "20", "55", 0,       1,   "1", kK10, "2024-03-02",
     "2024-03-03", 300, 0, 300,  6,    nullptr, 100, 100, 2,    2},
    // a note with two rates
    {11,           1,   0,  "20", "1B", 0,      0,   "A-12 3", "", "2024-03-05",
     "2024-03-05", 150, 10, 140,  4,    "0702", 100, 100,      2,  2},
    {11,           2,   0,  "20", "1B", 0,      0,  "A-12 3", "", "2024-03-05",
     "2024-03-05", 150, 10, 140,  4,    "0702", 40, 40,       5,  2},
    {11,           3,   0,  "20", "1B", 0,      0,  "A-12 3", "", "2024-03-05",
     "2024-03-05", 150, 10, 140,  4,    "0702", 10, 0,        5,  0},
    // cancelled, electronic without a key
    {12, 1, 0, "21", "55", 1, 1, "1", "", "2024-03-06", "2024-03-06", 80, 0, 80, 1.6, "0702", 80, 80, 2, 1.6},
    // goods
    {13, 1,  0,    "22", "55", 0,  0,  "1",  "", "2024-03-06", "2024-03-06", 70,
     0,  70, 12.6, "",   70,   70, 18, 12.6, 1},
    // issued in March, entered in April
    {14, 1, 1, "20", "01", 0, 0, "3", "", "2024-03-28", "2024-04-02", 30, 0, 30, 0.6, "0702", 30, 30, 2, 0.6},
    // another operation indicator; a series beginning with U
    {15, 1, 1, "20", "1", 0, 0, "U1", "", "2024-03-15", "2024-03-15", 20, 0, 20, 0.4, "0702", 20, 20, 2, 0.4},
    // issued in February, entered in March
    {16, 1, 0, "20", "55", 0, 0, "2", "", "2024-02-25", "2024-03-01", 50, 0, 50, 1, "0702", 50, 50, 2, 1},
};

std::string insere(const Entrada& e)
{
    auto n = [](double v) { return std::to_string(v); };
    auto t = [](const char* s) { return s ? "'" + std::string(s) + "'" : std::string("NULL"); };
    return "INSERT INTO #ENTRADAS_C100 (CD_EMP, CD_FILIAL, CD_DOC, NUM_ITEM, IND_OPER, IND_EMIT, COD_PART, "
           "TIPO_PART,"
           " COD_MOD, STS_NF, SERIE, TP_SR_NFE, NR_DOC, NOTA_DENEGADA, INUTILIZADO, CHAVE_NFE, DT_EMI_NF, "
           "DT_ENT_SAI,"
           " COD_IBGE, VLR_NF, VLR_ISENTAS_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, NR_SERV, VLR_ITEM, "
           "VLR_BASE_ICMS,"
           " ALIQ_ICMS, VLR_ICMS_IT, FLAG_MOV_OP_NFE_CPL, TP_MOV) VALUES (1, 7, " +
           std::to_string(e.doc) + ", " + std::to_string(e.item) + ", " + std::to_string(e.indOper) +
           ", 1, " + e.part + ", 'FOR', " + t(e.mod) + ", " + std::to_string(e.sts) + ", " + t(e.serie) +
           ", " + std::to_string(e.tpSr) + ", " + std::to_string(e.doc + 91) + ", 0, 0, " + t(e.chave) +
           ", " + t(e.emissao) + ", " + t(e.entrada) + ", '5300108', " + n(e.vlrNf) + ", " + n(e.isentas) +
           ", " + n(e.baseCab) + ", " + n(e.icmsCab) + ", " + t(e.servico) + ", " + n(e.valor) + ", " +
           n(e.base) + ", " + n(e.aliq) + ", " + n(e.iss) + ", 0, " + std::to_string(e.tpMov) + ")";
}

class BlocoB : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gCodEmpresa = 1;
        ExecutaComando(SqlCriaEntradasC100());
        for (const Entrada& e : kEntradas)
            ExecutaComando(insere(e));
        g.mCodVersao = "017";
        g.mUfFilial = "DF";
        g.mGeraBlocoB = 1;
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
    }
    Linhas gera(const std::function<void()>& escreve)
    {
        return teste::linhasEscritas(g, pasta.caminho() / "SPED.txt", escreve);
    }
    Linhas b020()
    {
        return gera([&] { GeraReg_Sped_B020_Nota_Fiscal_Servico(g, o, "7", g.mGeraExportacao); });
    }
    Linhas b030()
    {
        return gera([&] { GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(g, o, "7"); });
    }
    // The service rows as the branch's own simplified notes (model 3A, services it rendered), which
    // B030 declares.
    static void marcaNotasSimplificadas()
    {
        ExecutaComando("UPDATE #ENTRADAS_C100 SET IND_OPER = 1, COD_MOD = '3A' WHERE TP_MOV = 32");
    }

    teste::BancoTeste banco{kPdv};
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(BlocoB, ServiceDocumentsAtEachLayout)
{
    const Linhas esperado = {
        "|B020|0|1|FOR-20|55|00|001|101|" + std::string(kK10) +
            "|03032024|5300108|300,00|0,00|0,00|0,00|0|300,00|300,00|6,00|6,00||",
        "|B025|100|100|2|2|0|0702|",
        // two rows of the same rate and (default) service: one B025 with their sum
        "|B025|200|200|2|4|0|0407|",
        "|B020|0|1|FOR-20|1B|00|123|102||05032024|5300108|150,00|0,00|0,00|0,00|0|140,00|140,00|4,00|4,00||",
        "|B025|100|100|2|2|0|0702|",
        "|B025|50|40|5|2|0|0702|",
        // cancelled: no amount for a B025 to add up to
        "|B020|0|1||55|02|1|103||||||||||||||",
        "|B020|1|1|FOR-20|01|00|U|106||15032024|5300108|20,00|0,00|0,00|0,00|0|20,00|20,00|0,40|0,40||",
        "|B025|20|20|2|0,4|0|0702|",
        "|B020|0|1|FOR-20|55|00|2|107||01032024|5300108|50,00|0,00|0,00|0,00|0|50,00|50,00|1,00|1,00||",
        "|B025|50|50|2|1|0|0702|",
        // the NFC-e sale, a service the branch renders (IND_OPER 1): no participant (model 65); each item
        // once, one row per service code and rate
        "|B020|1|0||65|00|002|321|" + std::string(kK5) +
            "|09032024|5300108|105,00|0,00|0,00|20,00|0|85,00|0|0|2,00||",
        "|B025|75|75|2|1,5|0|0101|",
        "|B025|20|0|0|0|20|0102|",
        "|B025|10|10|5|0,5|0|0102|",
    };
    for (const char* versao : {"015", "016", "017"}) {
        g = ContextoGeracao();
        g.mCodVersao = versao;
        EXPECT_EQ(b020(), esperado) << versao;
        EXPECT_EQ(g.qtdReg("B020"), 6);
        EXPECT_EQ(g.qtdReg("B025"), 9);
    }
}

// One search for the entries and the NFC-e sales: "Pesquisando" once with the branch list, "Gerando"
// with the first row's branch in three digits, and the bar from 0 to the rows of both parts.
TEST_F(BlocoB, StatusTextsAndProgressOfTheServiceDocuments)
{
    teste::TelaGravada tela;
    {
        TelaDaExecucao porta(g, tela);
        b020();
    }
    EXPECT_EQ(tela.status,
              (Linhas{"Registro: Notas Fiscais de Serviço - Pesquisando... Filial(is) 7",
                      "Registro: Notas Fiscais de Serviço - Gerando... Filial 007"}));
    ASSERT_GE(tela.barra.size(), 2u);
    EXPECT_EQ(tela.barra.front(), "inicia 12"); // one step per B025 row
    EXPECT_EQ(tela.passos, 12);
    EXPECT_EQ(tela.barra.back(), "zera");
}

// The simplified notes name the first row's branch in three digits and leave the bar at its last value;
// the retained totals name the branch list in three digits and set the bar back to 0.
TEST_F(BlocoB, StatusTextsOfTheSimplifiedNotesAndRetainedTotals)
{
    marcaNotasSimplificadas();
    struct Caso {
        const char* nome;
        std::function<void()> escreve;
        Linhas status;
        const char* fimDaBarra;
    };
    const Caso casos[] = {
        {"B030", [&] { GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(g, o, "7"); },
         {"Registro: Notas Fiscais de Serviço Simplificada - Pesquisando... Filial(is) 7",
          "Registro: Notas Fiscais de Serviço Simplificada - Gerando... Filial 007"},
         "avanca"},
        {"B440", [&] { GeraReg_Sped_B440_TotaisValoresRetidos(g, o, "7"); },
         {"Registro: Totalização dos valores retidos - Pesquisando... Filial(is) 7",
          "Registro: Totalização dos valores retidos - Gerando... Filial 007"},
         "zera"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::TelaGravada tela;
        {
            TelaDaExecucao porta(g, tela);
            gera(c.escreve);
        }
        EXPECT_EQ(tela.status, c.status);
        ASSERT_GE(tela.barra.size(), 2u);
        EXPECT_GT(tela.passos, 0);
        EXPECT_EQ(tela.barra.front(), "inicia " + std::to_string(tela.passos)); // one step per row
        EXPECT_EQ(tela.barra.back(), c.fimDaBarra);
    }
}

// An NFC-e sale of services needs no identified client: B020 names no participant for model 65, and
// the service's municipality is the client's city's, or the branch's (as 0000 gives it) when the sale
// has no client, its client no row or no city. A city without its municipal code stays "0", which the
// check refuses.
TEST_F(BlocoB, ServiceSaleWithoutAnIdentifiedClient)
{
    ExecutaComando("INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES (2, 5300109);"
                   "INSERT INTO GLB_CID (CD_CID, DS_CID, UF) VALUES (12, 'SEDE', 'DF'), (13, 'SEM CODIGO', 'DF');"
                   "INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES (12, 2);"
                   "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, CD_CID) VALUES (1, 7, 'FILIAL SETE', 12);"
                   "INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CD_CID) VALUES (1, 11, 'Sem cidade', NULL),"
                   " (1, 12, 'Cidade sem codigo', 13)");
    struct Caso {
        const char* cliente;
        const char* municipio;
    };
    const Caso casos[] = {
        {"10", "5300108"},   // the client's city
        {"NULL", "5300109"}, // no client: the branch's
        {"99", "5300109"},   // a client without its row
        {"11", "5300109"},   // a client without a city
        {"12", "0"},         // a city without its municipal code
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cliente);
        ExecutaComando(std::string("UPDATE PDV_VD SET CD_CLI = ") + c.cliente + " WHERE CD_VD = 50");
        const Linhas l = b020();
        auto venda = std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("|B020|1|0||65|", 0) == 0; });
        ASSERT_NE(venda, l.end()) << ::testing::PrintToString(l);
        EXPECT_EQ(*venda, "|B020|1|0||65|00|002|321|" + std::string(kK5) + "|09032024|" + c.municipio +
                              "|105,00|0,00|0,00|20,00|0|85,00|0|0|2,00||");
        EXPECT_EQ(g.qtdReg("B025"), 9);
    }
}

TEST_F(BlocoB, CancelledDocumentsOfAnExportFile)
{
    g.mGeraExportacao = 1;
    Linhas l = b020();
    // the export file keeps its own form: the cancelled document's items follow it
    auto cancelada = std::find(l.begin(), l.end(), "|B020|0|1||55|05|1|103||||||||||||||");
    ASSERT_NE(cancelada, l.end());
    ASSERT_NE(cancelada + 1, l.end());
    EXPECT_EQ(*(cancelada + 1), "|B025|80|80|2|1,6|0|0702|");
    o.CHK_REG_CANC_EXP = true;
    l = b020();
    EXPECT_EQ(std::count_if(l.begin(), l.end(),
                            [](const std::string& x) { return x.find("|103|") != std::string::npos; }),
              0);
    marcaNotasSimplificadas();
    Linhas notas = b030();
    ASSERT_FALSE(notas.empty());
    EXPECT_EQ(std::count_if(notas.begin(), notas.end(),
                            [](const std::string& x) { return x.rfind("|B030|3A|1|12|", 0) == 0; }),
              0);
}

TEST_F(BlocoB, SimplifiedNotesOnePerRate)
{
    marcaNotasSimplificadas();
    EXPECT_EQ(b030(),
              (Linhas{
                  "|B030|3A|1|10|10|02032024|0|300|0|300|6||",
                  "|B035|300|300|2|6|0|0407|",
                  // two rates adding up to the note; the exempt value on the first
                  "|B030|3A|A-12 3|11|11|05032024|0|150|10|140|4||",
                  "|B035|100|100|2|2|10|0407|",
                  "|B035|50|40|5|2|0|0407|",
                  "|B030|3A|1|12|12|06032024|1|80|0|80|1,6||",
                  "|B035|80|80|2|1,6|0|0407|",
                  "|B030|3A|3|14|14|28032024|0|30|0|30|0,6||",
                  "|B035|30|30|2|0,6|0|0407|",
                  "|B030|3A|U1|15|15|15032024|0|20|0|20|0,4||",
                  "|B035|20|20|2|0,4|0|0407|",
              }));
    EXPECT_EQ(g.qtdReg("B030"), 5);
    EXPECT_EQ(g.qtdReg("B035"), 6);
}

// Each service document is declared once: a B030 only for the branch's own simplified note (IND_OPER 1,
// model 3A), a B020 for any other, an entry above all (a 3A note among the entries, a service the branch
// took, is no service it rendered). A NULL operation goes to B020 with its field empty, which the check
// refuses, never to neither.
TEST_F(BlocoB, EachServiceDocumentIsDeclaredOnce)
{
    struct Caso {
        const char *indOper, *modelo;
        bool b030;
    };
    const Caso casos[] = {
        {"0", "'01'", false}, {"0", "'3A'", false}, {"1", "'01'", false},
        {"1", "'3A'", true},  {"NULL", "'3A'", false}, {"1", "NULL", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.indOper) + " " + c.modelo);
        // note 15 (number 106, one row of 20,00 at rate 2)
        ExecutaComando(std::string("UPDATE #ENTRADAS_C100 SET IND_OPER = ") + c.indOper +
                       ", COD_MOD = " + c.modelo + " WHERE CD_DOC = 15");
        const Linhas servicos = b020(), notas = b030();
        auto conta = [](const Linhas& l, const std::string& parte) {
            return std::count_if(l.begin(), l.end(),
                                 [&](const std::string& x) { return x.find(parte) != std::string::npos; });
        };
        EXPECT_EQ(conta(servicos, "|106||15032024|"), c.b030 ? 0 : 1) << ::testing::PrintToString(servicos);
        EXPECT_EQ(conta(servicos, "|B025|20|20|2|0,4|0|0702|"), c.b030 ? 0 : 1);
        const Linhas nota = {"|B030|3A|U1|15|15|15032024|0|20|0|20|0,4||", "|B035|20|20|2|0,4|0|0407|"};
        EXPECT_EQ(notas, c.b030 ? nota : Linhas{});
        EXPECT_EQ(g.qtdReg("B030"), c.b030 ? 1 : 0);
    }
}

TEST_F(BlocoB, RetainedTotalsLeaveCancelledDocumentsOut)
{
    EXPECT_EQ(gera([&] { GeraReg_Sped_B440_TotaisValoresRetidos(g, o, "7"); }),
              (Linhas{"|B440|0|FOR-20|500,00|490,00|11,00|", "|B440|1|FOR-20|20,00|20,00|0,40|"}));
}

TEST_F(BlocoB, EveryParticipantIsDeclaredIn0150)
{
    std::set<std::string> declarados;
    for (db::Recordset p = AbreConsulta(Sql0150(g, o, "7")); !p.eof(); p.moveNext())
        declarados.insert(p["ID_PARTICIPANTE"].texto());
    Linhas linhas = b020();
    Linhas b440 = gera([&] { GeraReg_Sped_B440_TotaisValoresRetidos(g, o, "7"); });
    linhas.insert(linhas.end(), b440.begin(), b440.end());
    for (const std::string& l : linhas) {
        Linhas c = teste::camposLinha(l);
        const std::string part = c[0] == "B020" ? c[3] : c[0] == "B440" ? c[2] : "";
        if (!part.empty()) {
            EXPECT_TRUE(declarados.count(part)) << part;
        }
    }
    // the NFC-e sale's customer is named by no register, so 0150 leaves it out
    EXPECT_FALSE(declarados.count("CLI-10"));
}

// A null amount and a number too long for its field stop the file naming the document as the user knows
// it: its number and series (not its internal code) and its branch.
TEST_F(BlocoB, ANullAmountOrALongNumberStopsTheFileNamingTheDocument)
{
    struct Caso {
        const char* sql;
        Linhas nomeia;
    };
    const Caso casos[] = {
        {"UPDATE #ENTRADAS_C100 SET VLR_ITEM = NULL WHERE CD_DOC = 11 AND NUM_ITEM = 2",
         {"NF de serviço 102 série A-12 3 da filial 7", "VL_CONT_P"}},
        {"UPDATE #ENTRADAS_C100 SET NR_DOC = 1234567890 WHERE CD_DOC = 11",
         {"NF de serviço 1234567890 série A-12 3 da filial 7"}},
    };
    g.mTamanhosLeiauteEfd = true; // the field sizes of the layout, as a SPED file has them
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        ExecutaComando("DELETE FROM #ENTRADAS_C100");
        for (const Entrada& e : kEntradas)
            ExecutaComando(insere(e));
        ExecutaComando(c.sql);
        try {
            b020();
            ADD_FAILURE() << "no error";
        } catch (const ErroSistema& e) {
            for (const std::string& n : c.nomeia)
                EXPECT_NE(e.descricao().find(n), std::string::npos) << n << "\n" << e.descricao();
            EXPECT_EQ(e.descricao().find("documento 11"), std::string::npos) << e.descricao();
        }
    }
}

// A Federal District file whose only service documents are output invoices: the probe opens block B,
// no writer has a line for it, and the opener says so.
TEST(BlocoBArquivo, OnlyOutputServiceInvoicesLeaveTheBlockEmpty)
{
    auto fixture = [](const char* nome) {
        return teste::leBytes(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/sped" / nome);
    };
    teste::BancoTeste banco(fixture("filial_exemplo.sql") + fixture("geracao.sql") +
                            "INSERT INTO V_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_NF, DT_EMI_NF, TP_MOV) VALUES "
                            "(1, 2, 1, '2024-03-10', 32);");
    gCodEmpresa = 1;
    ContextoGeracao g;
    g.mNomeGrupoEconomico = "GRUPO";
    OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2024";
    o.MSK_DT2 = "31/03/2024";
    teste::TelaGravada tela;
    teste::UIRoteirizada ui;
    ASSERT_TRUE(GeraArquivos(g, o, {2}, tela));
    EXPECT_EQ(g.mGeraBlocoB, 1);
    const Linhas l = teste::leLinhasFiscais(MapeiaCaminhoWindows("C:\\SPED_FISCAL") /
                                            "GRUPO_Filial_002_01-03-2024_a_31-03-2024.txt");
    auto b001 = std::find(l.begin(), l.end(), "|B001|1|");
    ASSERT_NE(b001, l.end());
    EXPECT_EQ(*(b001 + 1), "|B990|2|");
}
