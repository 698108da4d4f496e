// Block 0 master data of a SPED file with movement - participants 0150, units 0190, natures 0400 and
// observation rules 0460 - written from a fixture branch on the embedded engine, with the staging
// tables created as a generation creates them (connection temporary tables, T-SQL).
#include "taxfiles/sped/block0/naturezas.h"
#include "taxfiles/sped/block0/observacoes.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/block0/unidades.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;

namespace {

// Suite tables: output invoices, card and point-of-sale sales of branch 7, their clients and cities.
const char* kBase = R"SQL(
INSERT INTO GLB_MUNICIPIO VALUES (1, 5300108);
INSERT INTO GLB_MUNICIPIO VALUES (2, 3550308);
INSERT INTO GLB_CID (CD_CID, DS_CID, UF) VALUES (10, 'BRASILIA', 'DF');
INSERT INTO GLB_CID (CD_CID, DS_CID, UF) VALUES (20, 'SAO PAULO', 'SP');
INSERT INTO GLB_CID_GLB_MUNICIPIO VALUES (10, 1);
INSERT INTO GLB_CID_GLB_MUNICIPIO VALUES (20, 2);
INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, DT_ENT_SAI, STS_NF, TP_MOV, TP_SR_NFE, CHAVE_NFE, TIPO_PART,
  COD_PART, NOME_PART, CGC_CPF, INSC_EST, COD_IBGE, ENDERECO, BAIRRO, CD_CID_DESTINATARIO,
  COD_IBGE_MUNICIPIO_DESTINATARIO, END_DESTINATARIO, BAIRRO_DESTINATARIO, CD_NT_OP, DS_NT_OP, NOTA_DENEGADA,
  INUTILIZADO) VALUES
 (1, 7, '2023-03-10', 0, 1, 1, 'K1', 'CLI', 10, 'Maria Souza', '123.456.789-09', NULL, '5300108',
  'Rua do Cliente 1', 'Asa Norte', 20, '3550308', 'Av. da Entrega, 900', 'Jardim & Entrega', 5, 'VENDA', 0, 0),
 (1, 7, '2023-03-31 18:30:00', 0, 1, 1, 'K2', 'CLI', 2, 'Mercado Dois Ltda', '98.765.432/0001-98', 'ISENTO',
  '5300108', 'Quadra 2', 'Guará', 0, NULL, '', NULL, 102, 'VENDA MERCADORIA', 0, 0),
 (1, 7, '2023-03-12', 1, 1, 1, 'K3', 'CLI', 3, 'Cancelada', '', NULL, '5300108', 'X', 'Y', 0, NULL, '', '',
  103, 'CANCELADA', 0, 0);
INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 7, 1);
INSERT INTO RC_CLI VALUES (1, 500, 'Administradora Cartões SA', '11.111.111/0001-11', '', 'Rua Cartão', 'Centro',
  '123', 10, 0, 0);
INSERT INTO RC_CLI VALUES (1, 600, 'Consumidor sem CPF', NULL, NULL, NULL, 'Centro', NULL, 10, 1, 0);
INSERT INTO RC_CLI VALUES (1, 601, 'Consumidor com CPF', NULL, NULL, 'Rua Três', 'Centro', '7', 20, 1, 0);
INSERT INTO RC_CLI VALUES (1, 10, 'Maria Souza (cadastro)', '123.456.789-09', NULL, 'Rua Outra', 'Lago', '1', 10, 0, 0);
INSERT INTO RC_ADM_CARTAO (CD_EMP, CD_ADM_CARTAO, TP_ADM) VALUES (1, 3, 1);
INSERT INTO RC_ADM_CARTAO_RC_CLI VALUES (1, 3, 500);
INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, CD_CLI, CGC_CPF) VALUES
 (1, 7, 1, 1, '2023-03-05', 0, 0, 600, NULL),
 (1, 7, 2, 1, '2023-03-06', 0, 0, 601, '321.654.987-00'),
 (1, 7, 3, 1, '2023-03-07', 0, 0, 10, NULL);
INSERT INTO PDV_VD_TEF (CD_EMP, CD_FILIAL, CD_VD, CD_ADM_CARTAO, VL_CARTAO, CANCEL_TEF) VALUES (1, 7, 1, 3, 50.0, 0);
INSERT INTO EST_NF_ENT_EF_NF_CTR_NF VALUES (1, 7, 7);
)SQL";

// The staging tables as the generation creates them, and the fixture's entry items.
const char* kStaging = R"SQL(
CREATE TABLE #ENTRADAS_C100 (CD_EMP INT, CD_FILIAL INT, CD_DOC INT, IND_EMIT INT, TP_SR_NFE INT,
  DT_ENT_SAI DATETIME NULL, CGC_CPF VARCHAR(30), STS_NF INT, TP_MOV INT, TIPO_PART VARCHAR(30),
  COD_PART INT NULL, CD_NT_OP INT, NOME_PART VARCHAR(200), ENDERECO VARCHAR(300), BAIRRO VARCHAR(300),
  INSC_EST VARCHAR(50), COD_IBGE VARCHAR(150), DS_NT_OP VARCHAR(300), CANCEL_FORA_PRAZO INT,
  NOTA_DENEGADA INT, UF_DESTINATARIO VARCHAR(10), PART_FLAG_MICRO_EMPRESA INT, BASE_ICMS_SIMPLES MONEY NULL,
  ALIQ_SIMPLES MONEY NULL, VLR_ICMS_SIMPLES MONEY NULL, INUTILIZADO INT NULL, UN_MED VARCHAR(10),
  COD_ITEM INT NULL, TP_PROD INT NULL, COD_NCM VARCHAR(50) NULL, NR_CEST VARCHAR(20) NULL,
  ALIQ_INTERNA_PROD MONEY NULL, CD_PAIS INT NULL, UF VARCHAR(10) NULL, ALIQ_ICMS_INTERNO MONEY NULL,
  NUM_ITEM INT NULL);
CREATE TABLE #REG_0460 (CD_OBS INT, DS_OBS VARCHAR(240), REGISTRO VARCHAR(4), COD_AJUSTE VARCHAR(15),
  VINC_CUPOM INT, DIFAL INT, DARE INT, DIFAL_ATIVO_PERMANENTE INT, DIFAL_USO_CONSUMO INT, ICMS_EMIT_SIMPLES INT);
)SQL";

// One staging item: document, emission, movement, participant, unit and nature.
struct Item {
    int doc, tpSr, indEmit, tpMov;
    const char* dt;
    const char* part; // "FOR", number
    int cod;
    const char* nome;
    const char* cgc;
    const char* end;
    const char* un;
    int nat;
    const char* dsNat;
    int denegada = 0;
};

std::string insereItem(const Item& i)
{
    return "INSERT INTO #ENTRADAS_C100 (CD_EMP, CD_FILIAL, CD_DOC, IND_EMIT, TP_SR_NFE, DT_ENT_SAI, CGC_CPF,"
           " STS_NF, TP_MOV, TIPO_PART, COD_PART, CD_NT_OP, NOME_PART, ENDERECO, BAIRRO, INSC_EST, COD_IBGE,"
           " DS_NT_OP, CANCEL_FORA_PRAZO, NOTA_DENEGADA, UF_DESTINATARIO, PART_FLAG_MICRO_EMPRESA, "
           "INUTILIZADO,"
           " UN_MED) VALUES (1, 7, " +
           std::to_string(i.doc) + ", " + std::to_string(i.indEmit) + ", " + std::to_string(i.tpSr) + ", '" +
           i.dt + "', '" + i.cgc + "', 0, " + std::to_string(i.tpMov) + ", '" + i.part + "', " +
           std::to_string(i.cod) + ", " + std::to_string(i.nat) + ", '" + i.nome + "', '" + i.end +
           "', 'Setor Industrial', '07.345.678/001-90', '5300108', '" + i.dsNat + "', 0, " +
           std::to_string(i.denegada) + ", 'DF', 0, 0, '" + i.un + "')";
}

const Item kItens[] = {
    // supplier 20: two documents, two addresses; units in three spellings of two units
    {1, 1, 1, 1, "2023-03-01", "FOR", 20, "Distribuidora Alfa", "12.345.678/0001-95", "Rua B, 2", "UN", 5,
     "COMPRA"},
    {1, 1, 1, 1, "2023-03-01", "FOR", 20, "Distribuidora Alfa", "12.345.678/0001-95", "Rua B, 2", "cx", 5,
     "COMPRA"},
    {2, 1, 1, 1, "2023-03-02", "FOR", 20, "Distribuidora Alfa", "12.345.678/0001-95", "Rua A, 1", "CX", 5,
     "COMPRA DE MERCADORIA"},
    // a 13-digit document, non-electronic
    {3, 0, 1, 1, "2023-03-03", "FOR", 3, "Fornecedor Treze", "1234567890123", "Rua C", "un", 12, "DEVOLUCAO"},
    // a service entry: left out unless the file carries services
    {4, 1, 1, 32, "2023-03-04", "FOR", 100, "Serviços Ltda", "111.222.333-44", "Rua S", "SRV", 32, "SERVICO"},
    // a denied document: out of layout 017's participants and natures, not of the units
    {5, 1, 1, 1, "2023-03-05", "FOR", 55, "Denegado", "55.555.555/0001-55", "Rua D", "FD", 55, "DENEGADA", 1},
    // outside the period
    {6, 1, 1, 1, "2023-04-01", "FOR", 66, "Abril", "66.666.666/0001-66", "Rua E", "PCT", 66, "ABRIL"},
    // own-issued electronic entry with its control row: no unit, no nature
    {7, 1, 0, 1, "2023-03-07", "FIL", 7, "Filial Sete", "11.222.333/0001-81", "Rua F", "KG", 9, "PROPRIA"},
};

class Bloco0Cadastros : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gCodEmpresa = 1;
        gConexao.executa(kStaging);
        for (const Item& i : kItens)
            gConexao.executa(insereItem(i));
        g.mCodVersao = "017";
        g.mUfFilial = "DF";
        o.MSK_DT1 = "01/03/2023";
        o.MSK_DT2 = "31/03/2023";
        o.LST_GRP_ECON = {1};
    }

    // The lines that `escreve` writes into a fresh file.
    Linhas gera(const std::function<void()>& escreve)
    {
        auto destino = pasta / "SPED.txt";
        ArquivoFiscal arquivo(destino);
        g.mNumArquivo = &arquivo;
        escreve();
        arquivo.conclui();
        g.mNumArquivo = nullptr;
        Linhas linhas = teste::leLinhasFiscais(destino);
        EXPECT_EQ(teste::LayoutEfd::carrega()->confere(linhas), Linhas{});
        // the keys the layout allows once per file
        std::set<std::string> chaves;
        for (const std::string& l : linhas) {
            std::string chave = l.substr(0, l.find('|', 6));
            EXPECT_TRUE(chaves.insert(chave).second) << "duplicate key " << chave;
        }
        return linhas;
    }

    teste::BancoTeste banco{kBase};
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    OpcoesGeracao o;
};

TEST_F(Bloco0Cadastros, ParticipantsOfANormalFile)
{
    Linhas l = gera([&] { GeraReg_Sped_0150_Participantes(g, o, "7"); });
    EXPECT_EQ(
        l,
        (Linhas{
            "|0150|CLI-10|Maria Souza|01058||12345678909||3550308|000000000|Av. da Entrega, 900|||Jardim   "
            "Entrega|",
            "|0150|CLI-2|Mercado Dois Ltda|01058|98765432000198|||5300108|000000000|Quadra 2|||Guara|",
            "|0150|CLI-500|Administradora Cartões SA|01058|11111111000111|||5300108|000000000|Rua "
            "Cartão|123||Centro|",
            "|0150|FIL-7|Filial Sete|01058|11222333000181||0734567800190|5300108|000000000|Rua F|||Setor "
            "Industrial|",
            "|0150|FOR-20|Distribuidora Alfa|01058|12345678000195||0734567800190|5300108|000000000|Rua A, "
            "1|||Setor Industrial|",
            "|0150|FOR-3|Fornecedor Treze|01058|||0734567800190|5300108|000000000|Rua C|||Setor Industrial|",
        }));
    EXPECT_EQ(g.qtdReg("0150"), 6);
    EXPECT_EQ(g.qtdLinBloco('0'), 6);
}

TEST_F(Bloco0Cadastros, ParticipantsFollowTheFileOptions)
{
    auto codigos = [&] {
        Linhas c;
        for (const std::string& l : gera([&] { GeraReg_Sped_0150_Participantes(g, o, "7"); }))
            c.push_back(l.substr(6, l.find('|', 6) - 6));
        return c;
    };
    // no card clients in 016; a denied document's C100 names no participant, in any layout
    g.mCodVersao = "016";
    EXPECT_EQ(codigos(), (Linhas{"CLI-10", "CLI-2", "FIL-7", "FOR-20", "FOR-3"}));
    g.mCodVersao = "017";
    g.mGeraBlocoB = 1; // services come in
    o.OPT_IND_CART_SIM = false;
    EXPECT_EQ(codigos(), (Linhas{"CLI-10", "CLI-2", "FIL-7", "FOR-100", "FOR-20", "FOR-3"}));
    g.mGeraBlocoB = 0;
    o.OPT_IND_CART_SIM = true;
    o.LST_GRP_ECON.clear(); // no group selected: no card clients, and no invalid IN ()
    EXPECT_EQ(codigos(), (Linhas{"CLI-10", "CLI-2", "FIL-7", "FOR-20", "FOR-3"}));
}

TEST_F(Bloco0Cadastros, ParticipantsOfAnExportFile)
{
    g.mGeraExportacao = 1;
    g.mCliConsFinalExport = "1";
    g.mCodVersao = "016"; // the export variant lists card clients whatever the version
    Linhas l = gera([&] { GeraReg_Sped_0150_Participantes_Export(g, o, "7"); });
    Linhas codigos;
    for (const std::string& x : l)
        codigos.push_back(x.substr(6, x.find('|', 6) - 6));
    // CLI-600: final consumer without a CPF, left out; CLI-10 once, from its invoice (first source);
    // the denied document stays (the setting is off); the service entry stays out.
    EXPECT_EQ(codigos,
              (Linhas{"CLI-10", "CLI-2", "CLI-500", "CLI-601", "FIL-7", "FOR-20", "FOR-3", "FOR-55"}));
    EXPECT_EQ(l[3],
              "|0150|CLI-601|Consumidor com CPF|01058||32165498700||3550308|000000000|Rua Três|7||Centro|");
    EXPECT_EQ(l[0],
              "|0150|CLI-10|Maria Souza|01058||12345678909||3550308|000000000|Av. da Entrega, 900|||Jardim   "
              "Entrega|");

    g.mBloqueiaDenegadaInutilizada = 1;
    codigos.clear();
    for (const std::string& x : gera([&] { GeraReg_Sped_0150_Participantes_Export(g, o, "7"); }))
        codigos.push_back(x.substr(6, x.find('|', 6) - 6));
    EXPECT_EQ(codigos, (Linhas{"CLI-10", "CLI-2", "CLI-500", "CLI-601", "FIL-7", "FOR-20", "FOR-3"}));
}

TEST_F(Bloco0Cadastros, UnitsOnceUnderTheDatabaseComparison)
{
    Linhas l = gera([&] { GeraReg_Sped_0190_Unidade_medida(g, o, "7"); });
    // "UN"/"un" and "cx"/"CX" collapse; the denied document's unit does not count (from layout 017 the
    // entry writer leaves the document out), nor do service, own-issued and April units; "UN" is the
    // form every 0200 line names.
    EXPECT_EQ(l, (Linhas{"|0190|CX|CX|", "|0190|UN|UN|"}));
    EXPECT_EQ(g.mUltimaLinha, "|0190|UN|UN|");
    // the unit fields of the other lines take the declared form of their unit
    EXPECT_EQ(UnidadeDeclarada(g, "cx"), "CX");
    EXPECT_EQ(UnidadeDeclarada(g, "Un "), "UN");
    EXPECT_EQ(UnidadeDeclarada(g, "KG"), "KG");

    g.mEnviaNfeServicosEntC100 = 1;
    EXPECT_EQ(gera([&] { GeraReg_Sped_0190_Unidade_medida(g, o, "7"); }),
              (Linhas{"|0190|CX|CX|", "|0190|SRV|SRV|", "|0190|UN|UN|"}));

    // a month without items has no 0200 line, so no "UN" either (and here no 0190 line at all)
    o.MSK_DT1 = "01/01/2001";
    o.MSK_DT2 = "31/01/2001";
    EXPECT_TRUE(gera([&] { GeraReg_Sped_0190_Unidade_medida(g, o, "7"); }).empty());
}

TEST_F(Bloco0Cadastros, NaturesOfANormalAndAnExportFile)
{
    // number 5 with two descriptions gives one line; denied and own-issued entries bring none
    EXPECT_EQ(gera([&] { GeraReg_Sped_0400_NaturezaOp(g, o, "7", 0); }),
              (Linhas{"|0400|005|COMPRA|", "|0400|012|DEVOLUCAO|"}));
    // export: every entry row the entry writer reads has its C170 (own-issued, non-electronic and
    // service entries too), then the invoices' natures, the entry's description first; a cancelled
    // invoice's items get their C170 in an export file too
    g.mCodVersao = "016";
    EXPECT_EQ(gera([&] { GeraReg_Sped_0400_NaturezaOp(g, o, "7", 1); }),
              (Linhas{"|0400|005|COMPRA|", "|0400|009|PROPRIA|", "|0400|012|DEVOLUCAO|", "|0400|032|SERVICO|",
                      "|0400|055|DENEGADA|", "|0400|102|VENDA MERCADORIA|", "|0400|103|CANCELADA|"}));
}

// A denied or unused entry is written short without items up to layout 016 and left out from 017: in
// both, block 0 declares none of its units and natures, which no other line would name.
TEST_F(Bloco0Cadastros, DeniedAndUnusedEntriesDeclareNoCodeInAnyLayout)
{
    struct Caso {
        const char* versao;
        const char* sql; // document 5 as the case has it
    };
    const Caso casos[] = {
        {"016", "UPDATE #ENTRADAS_C100 SET NOTA_DENEGADA = 1, INUTILIZADO = 0 WHERE CD_DOC = 5"},
        {"017", "UPDATE #ENTRADAS_C100 SET NOTA_DENEGADA = 1, INUTILIZADO = 0 WHERE CD_DOC = 5"},
        {"016", "UPDATE #ENTRADAS_C100 SET NOTA_DENEGADA = 0, INUTILIZADO = 1 WHERE CD_DOC = 5"},
        {"017", "UPDATE #ENTRADAS_C100 SET NOTA_DENEGADA = 0, INUTILIZADO = 1 WHERE CD_DOC = 5"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.versao) + ": " + c.sql);
        g = ContextoGeracao();
        g.mCodVersao = c.versao;
        g.mUfFilial = "DF";
        gConexao.executa(c.sql);
        EXPECT_EQ(gera([&] { GeraReg_Sped_0190_Unidade_medida(g, o, "7"); }),
                  (Linhas{"|0190|CX|CX|", "|0190|UN|UN|"}));
        EXPECT_EQ(gera([&] { GeraReg_Sped_0400_NaturezaOp(g, o, "7", 0); }),
                  (Linhas{"|0400|005|COMPRA|", "|0400|012|DEVOLUCAO|"}));
    }
    // a regular document 5 names its unit and nature
    gConexao.executa("UPDATE #ENTRADAS_C100 SET NOTA_DENEGADA = 0, INUTILIZADO = 0 WHERE CD_DOC = 5");
    EXPECT_EQ(gera([&] { GeraReg_Sped_0400_NaturezaOp(g, o, "7", 0); }),
              (Linhas{"|0400|005|COMPRA|", "|0400|012|DEVOLUCAO|", "|0400|055|DENEGADA|"}));
}

TEST_F(Bloco0Cadastros, ComplementaryInformationProbes)
{
    EXPECT_EQ(gera([&] {
                  GeraReg_Sped_0450_Informacao_Complementar(g, o, "7", "999");
                  GeraReg_Sped_0450_Informacao_Complementar(g, o, "7", "CANNFE");
                  GeraReg_Sped_0450_Informacao_Complementar(g, o, "7", "DARE");
                  GeraReg_Sped_0450_Informacao_Complementar(g, o, "7", "XYZ");
              }),
              Linhas{});
    gConexao.executa("UPDATE #ENTRADAS_C100 SET CANCEL_FORA_PRAZO = 1 WHERE CD_DOC = 3");
    EXPECT_EQ(gera([&] { GeraReg_Sped_0450_Informacao_Complementar(g, o, "7", "CANNFE"); }),
              Linhas{"|0450|CANNFE|CANCELAMENTO EXTEMPORANEO DE NFE-E|"});
}

TEST_F(Bloco0Cadastros, BranchListNeverReachesTheSqlUnchecked)
{
    for (const char* lista : {"", "7) OR (1=1", "7,", "a"})
        EXPECT_THROW(Sql0190(g, o, lista), ErroSistema) << lista;
    EXPECT_NE(Sql0190(g, o, " 7, 8 ").find("IN (7,8)"), std::string::npos);
}

} // namespace

namespace {

// Observation candidates of the branch's state (the generation fills #REG_0460 per state).
const char* kCandidatos = R"SQL(
INSERT INTO #REG_0460 VALUES (997, 'DIFAL ativo imobilizado', '0460', 'PR020001', 0, 0, 0, 1, 0, 0);
INSERT INTO #REG_0460 VALUES (996, 'DIFAL uso e consumo', '0460', 'PR020002', 0, 0, 0, 0, 1, 0);
INSERT INTO #REG_0460 VALUES (995, 'Crédito de ICMS do Simples Nacional', '0460', 'PR020003', 0, 0, 0, 0, 0, 1);
INSERT INTO #REG_0460 VALUES (7, 'Devolução de cupom fiscal', '0460', 'PR010005', 1, 0, 0, 0, 0, 0);
INSERT INTO #REG_0460 VALUES (999, 'DIFAL saídas (segunda)', '0460', 'MG000002', 0, 1, 0, 0, 0, 0);
INSERT INTO #REG_0460 VALUES (998, 'DIFAL saídas', '0460', 'MG000001', 0, 1, 0, 0, 0, 0);
INSERT INTO #REG_0460 VALUES (5, 'Outro registro', 'C197', 'XX', 0, 1, 0, 0, 0, 0);
)SQL";

// An entry item for the probes: movement, sender's state, Simples values, status, date, the item's
// internal rate and its number.
std::string entradaObs(int tpMov, const char* uf, int micro, const char* simples, int sts = 0,
                       const char* dt = "2023-03-15", const char* interna = "12", int item = 1)
{
    return std::string("INSERT INTO #ENTRADAS_C100 (CD_EMP, CD_FILIAL, CD_DOC, STS_NF, TP_MOV, DT_ENT_SAI,"
                       " UF_DESTINATARIO, UF, PART_FLAG_MICRO_EMPRESA, BASE_ICMS_SIMPLES, ALIQ_SIMPLES,"
                       " VLR_ICMS_SIMPLES, ALIQ_ICMS_INTERNO, NUM_ITEM, NOTA_DENEGADA, INUTILIZADO) VALUES (1, 7, 90, ") +
           std::to_string(sts) + ", " + std::to_string(tpMov) + ", '" + dt + "', '" + uf + "', '" + uf + "', " +
           std::to_string(micro) + ", " + simples + ", " + interna + ", " + std::to_string(item) + ", 0, 0)";
}

class Bloco0Observacoes : public Bloco0Cadastros {
  protected:
    void SetUp() override
    {
        Bloco0Cadastros::SetUp();
        gConexao.executa("DELETE FROM #ENTRADAS_C100");
        gConexao.executa(kCandidatos);
    }
};

TEST_F(Bloco0Observacoes, ParanaEntryRulesFollowTheirProbes)
{
    struct Caso {
        std::string entrada;
        Linhas linhas;
    };
    const Caso casos[] = {
        {entradaObs(27, "SP", 0, "0, 0, 0"), {"|0460|000997|DIFAL ativo imobilizado|"}},
        {entradaObs(27, "PR", 0, "0, 0, 0"), {}},                  // same state
        {entradaObs(27, "SP", 0, "0, 0, 0", 1), {}},               // cancelled
        {entradaObs(27, "SP", 0, "0, 0, 0", 0, "2023-04-01"), {}}, // out of the period
        {entradaObs(21, "sc", 0, "0, 0, 0"), {"|0460|000996|DIFAL uso e consumo|"}},
        {entradaObs(1, "PR", 1, "100, 4, 4"), {"|0460|000995|Crédito de ICMS do Simples Nacional|"}},
        {entradaObs(1, "PR", 1, "100, 0, 4"), {}}, // no Simples rate
        {entradaObs(1, "PR", 0, "100, 4, 4"), {}}, // not a micro-enterprise
        // the DIFAL rules only where an entry's C195 names them: not at the branch's internal rate (its
        // last item's), nor for an entry the file writes short
        {entradaObs(21, "SP", 0, "0, 0, 0", 0, "2023-03-15", "19.5"), {}},
        {entradaObs(27, "SP", 0, "0, 0, 0", 0, "2023-03-15", "12", 1) + "; " +
             entradaObs(27, "SP", 0, "0, 0, 0", 0, "2023-03-15", "19.5", 2),
         {}},
        {entradaObs(27, "SP", 0, "0, 0, 0", 0, "2023-03-15", "19.5", 1) + "; " +
             entradaObs(27, "SP", 0, "0, 0, 0", 0, "2023-03-15", "12", 2),
         {"|0460|000997|DIFAL ativo imobilizado|"}},
        {entradaObs(21, "SP", 0, "0, 0, 0") + "; UPDATE #ENTRADAS_C100 SET NOTA_DENEGADA = 1", {}},
    };
    gConexao.executa("INSERT INTO EST_TRIB_ALIQ_ICMS (UF_ORIG, UF_DEST, ALIQ_ICMS) VALUES ('PR', 'PR', 19.5)");
    g.mUfFilial = "PR";
    for (const Caso& c : casos) {
        gConexao.executa("DELETE FROM #ENTRADAS_C100");
        gConexao.executa(c.entrada);
        ZeraContadores(g);
        EXPECT_EQ(gera([&] { GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", GrupoObs0460::Entradas); }), c.linhas)
            << c.entrada;
    }
    // the last case wrote nothing and left every entry rule cleared
    EXPECT_EQ(g.mObsDifalAtivo.Cod, 0);
    EXPECT_EQ(g.mObsIcmsSimples.Cod, 0);
    EXPECT_EQ(g.mObsIcmsSimples.Ajuste, "");
}

TEST_F(Bloco0Observacoes, ParanaFileWithEntryRulesAndCouponLink)
{
    gConexao.executa(entradaObs(27, "SP", 1, "100, 4, 4"));
    g.mUfFilial = "PR";
    Linhas l = gera([&] {
        GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", GrupoObs0460::Entradas);
        GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", GrupoObs0460::VincCupom);
    });
    EXPECT_EQ(l, (Linhas{"|0460|000997|DIFAL ativo imobilizado|",
                         "|0460|000995|Crédito de ICMS do Simples Nacional|",
                         "|0460|000007|Devolução de cupom fiscal|"}));
    EXPECT_EQ(g.mObsDifalAtivo.Cod, 997);
    EXPECT_EQ(g.mObsDifalAtivo.Ajuste, "PR020001");
    EXPECT_EQ(g.mObsDifalUsoConsumo.Cod, 0);
    EXPECT_EQ(g.mObsDifalUsoConsumo.Texto, "");
    EXPECT_EQ(g.mObsVincCupom.Cod, 7);
    EXPECT_EQ(g.mObsVincCupom.Texto, "Devolução de cupom fiscal");
    EXPECT_EQ(g.qtdReg("0460"), 3);
}

TEST_F(Bloco0Observacoes, RondoniaWritesEntryRulesOnlyAndACodeOnce)
{
    // one candidate row marks both DIFAL entry rules: one line, both rules set
    gConexao.executa("DELETE FROM #REG_0460");
    gConexao.executa(
        "INSERT INTO #REG_0460 VALUES (990, 'DIFAL de entradas', '0460', 'RO020001', 1, 0, 0, 1, 1, 0)");
    gConexao.executa(entradaObs(27, "SP", 0, "0, 0, 0"));
    gConexao.executa(entradaObs(21, "SP", 0, "0, 0, 0"));
    g.mUfFilial = "RO";
    Linhas l = gera([&] {
        GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", GrupoObs0460::Entradas);
        GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", GrupoObs0460::VincCupom); // PR only
    });
    EXPECT_EQ(l, Linhas{"|0460|000990|DIFAL de entradas|"});
    EXPECT_EQ(g.mObsDifalAtivo.Cod, 990);
    EXPECT_EQ(g.mObsDifalUsoConsumo.Cod, 990);
    EXPECT_EQ(g.mObsVincCupom.Cod, 0);
}

TEST_F(Bloco0Observacoes, OutputDifalOfMinasAndGoiasAndNothingForSaoPaulo)
{
    for (const char* uf : {"MG", "GO"}) {
        g.mUfFilial = uf;
        ZeraContadores(g);
        // the lowest code of the 0460 candidates wins; the C197 row is not a candidate
        EXPECT_EQ(gera([&] { GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", GrupoObs0460::DifalSaidas); }),
                  Linhas{"|0460|000998|DIFAL saídas|"})
            << uf;
        EXPECT_EQ(g.mObsDifal.Ajuste, "MG000001");
    }
    g.mUfFilial = "SP";
    ZeraContadores(g);
    EXPECT_EQ(gera([&] {
                  for (GrupoObs0460 grupo :
                       {GrupoObs0460::Entradas, GrupoObs0460::DifalSaidas, GrupoObs0460::VincCupom})
                      GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", grupo);
              }),
              Linhas{});
    EXPECT_EQ(g.mObsDifal.Cod, 998); // a group that does not run keeps the earlier file's fields
}

TEST_F(Bloco0Observacoes, BranchStateIsQuotedAndCodesFitSixteenBits)
{
    g.mUfFilial = "P'R";
    EXPECT_NE(SqlEntradaDifalAtivo0460(g, o, "7").find("UF_DESTINATARIO <> 'P''R'"), std::string::npos);
    EXPECT_NO_THROW(AbreConsulta(SqlEntradaDifalAtivo0460(g, o, "7")));

    gConexao.executa("UPDATE #REG_0460 SET CD_OBS = 40000 WHERE CD_OBS = 7");
    g.mUfFilial = "PR";
    EXPECT_THROW(gera([&] { GeraReg_Sped_0460_OBS_Ajustes(g, o, "7", GrupoObs0460::VincCupom); }),
                 ErroSistema);
}

} // namespace

namespace {

TEST(Participante0150, FieldRules)
{
    DadosParticipante0150 d;
    d.ID_PARTICIPANTE = "FOR-1";
    // trimmed, then the layout's 100 characters
    d.NOME_PART = "  " + std::string(99, 'N') + " Z e mais";
    d.CGC_CPF = "1234567890123"; // 13 digits: neither CNPJ nor CPF
    d.COD_IBGE = "530010";
    d.ENDERECO = " Rua A ";
    d.BAIRRO = "Centro";
    EXPECT_EQ(Registro0150(d).linha(),
              "|0150|FOR-1|" + std::string(99, 'N') + " |01058||||0530010|000000000|Rua A|||Centro|");

    // a participant abroad: its country, no CNPJ, CPF, IE or municipality; an unrecorded country is Brazil
    DadosParticipante0150 f;
    f.ID_PARTICIPANTE = "FOR-2";
    f.NOME_PART = "Pharma GmbH";
    f.CGC_CPF = "11.222.333/0001-81";
    f.INSC_EST = "123";
    f.COD_IBGE = "9999999";
    f.CD_PAIS = PaisParticipante(230);
    EXPECT_EQ(Registro0150(f).linha(), "|0150|FOR-2|Pharma GmbH|00230|||||000000000|||||");
    f.CD_PAIS = PaisParticipante(0);
    EXPECT_EQ(Registro0150(f).linha(),
              "|0150|FOR-2|Pharma GmbH|01058|11222333000181||123|9999999|000000000|||||");
    // a São Paulo rural producer's registration keeps its "P"
    f.INSC_EST = " p-01100424.3/002";
    EXPECT_EQ(teste::camposLinha(Registro0150(f).linha()).at(6), "P011004243002");
}

} // namespace
