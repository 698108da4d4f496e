// SPED items 0200 with their children 0205, 0220 and 0221, and the coupons-only 0200, written from a
// fixture branch: golden lines per rule, one 0200 per item code, every item of the sources declared,
// every unit named declared for 0190, field counts of the official layout.
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/block0/itens_cupom.h"
#include "taxfiles/sped/block0/itens_filhos.h"

#include "data/conexao.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/tela_gravada.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

// Branch 7 (DF, city 10) with its products, point-of-sale sales, description audits, bar codes,
// internal rates and inventory.
const char* kFixture = R"SQL(
INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_PAIS) VALUES (10, 'BRASILIA', 'DF', 1);
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, CD_CID) VALUES (1, 7, 'FILIAL SETE', 10);
INSERT INTO EST_PROD (CD_EMP, CD_PROD, DS_PROD, NR_NCM, NR_CEST) VALUES
 (1, 100, 'DIPIRONA 500MG', '3004.90.99', '1234'),
 (1, 200, 'PROTETOR SOLAR FPS 50', '9999.99.99', '0'),
 (1, 300, 'FRALDA INFANTIL M', NULL, ''),
 (1, 400, 'ESCOVA DENTAL', '9603.21.00', NULL),
 (1, 500, 'ALCOOL GEL 70', NULL, NULL),
 (1, 510, 'SORO FISIOLOGICO ', NULL, NULL),
 (1, 600, 'NOME ATUAL', NULL, NULL),
 (1, 700, 'X4', NULL, NULL),
 (1, 800, 'LUVA NITRILICA', NULL, NULL),
 (1, 950, 'DEVOLVIDO', NULL, NULL),
 (1, 951, 'CANCELADA', NULL, NULL),
 (1, 952, 'EMISSAO PROPRIA', NULL, NULL),
 (1, 960, 'ULTIMO DIA', NULL, NULL),
 (1, 970, '  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA', NULL, NULL),
 (1, 980, 'SABONETE', '3401.11.90', '2000600'),
 (1, 990, 'TERMOMETRO', '9025.19.90', NULL),
 (1, 991, 'VENDA NFCE', NULL, NULL);
INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES
 (1, 7, 100, 0), (1, 7, 200, 7), (1, 7, 980, 0), (1, 7, 990, 0), (1, 7, 991, 0);
INSERT INTO EST_PROD_CD_BARRA (CD_EMP, CD_PROD, CD_BARRA) VALUES
 (1, 100, '7891-000 1'), (1, 100, '7890000'), (1, 200, ' 789 123-4');
INSERT INTO UFD_TRIB_PROD_ALIQ_INTERNA (CD_EMP, CD_PROD, UF, PERC_ICMS) VALUES
 (1, 980, 'DF', 17.5), (1, 980, 'SP', 18), (1, 200, 'DF', 12);
INSERT INTO EST_PROD_AUDIT (CD_EMP, CD_PROD, DT_ULT_ATU, DT_CAD_AUDIT, DS_PROD_ANT, DS_PROD) VALUES
 (1, 500, '2024-03-05', '2024-03-05', 'ÁLCOOL 70% - 1L', 'ALCOOL GEL 70'),
 (1, 500, '2024-03-06', '2024-03-06', ' ALCOOL GEL 70', 'alcool gel 70 '),
 (1, 510, '2024-03-06', '2024-03-06', 'SORO FISIOLOGICO', 'SORO FISIOL.'),
 (1, 600, '2024-01-02', '2024-01-02', 'NOME A', 'NOME B'),
 (1, 600, '2024-03-07', '2024-03-07', 'NOME B', 'NOME ATUAL'),
 (1, 600, '2024-04-02', '2024-04-02', 'NOME ATUAL', 'NOME FUTURO'),
 (1, 700, '2023-12-01', '2023-12-01', 'X1', 'X2'),
 (1, 700, '2024-02-01', '2024-02-01', 'X2', 'X3'),
 (1, 700, '2024-03-09', '2024-03-09', 'X3', 'X4');
INSERT INTO PDV_CX (CD_EMP, CD_FILIAL, CD_CX, FLAG_NFCE, CX_IMPORTACAO) VALUES (1, 7, 1, 0, 0);
INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES
 (1, 7, 1, 1, '2024-03-10', 0, 0), (1, 7, 2, 1, '2024-03-11', 0, 1);
INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, CD_PROD, ST_IT, TIPO_IMPOSTO) VALUES
 (1, 7, 1, 1, 200, 1, 0), (1, 7, 1, 2, 980, 1, 0), (1, 7, 1, 3, 100, 1, 0), (1, 7, 2, 1, 991, 1, 0);
INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST) VALUES
 (1, 7, 990, '2024-02-29', 5), (1, 7, 100, '2024-02-29', 0);
INSERT INTO EST_PROD_EST_ARV_MERCADOLOGICA (CD_EMP, CD_PROD, CD_ARV_MERC_LINHA) VALUES (1, 990, 3), (1, 100, 3);
INSERT INTO V_SPED_PDV_VD (CD_EMP, CD_FILIAL, DT_ENT_SAI, TP_PROD, COD_ITEM, DS_PROD, COD_BARRA, COD_NCM, NR_CEST,
                           TIPO_IMPOSTO, FLAG_NFCE, STS_NF, ST_IT) VALUES
 (1, 7, '2024-03-10', 0, 980, 'SABONETE', '789-1', '3401.11.90', NULL, 0, 0, 0, 1),
 (1, 7, '2024-03-10', 0, 980, 'SABONETE', '7892', '3401.11.90', NULL, 0, 0, 0, 1),
 (1, 7, '2024-03-12', 7, 200, 'PROTETOR SOLAR FPS 50', NULL, '9999.99.99', '1234', 0, 0, 0, 1),
 (1, 7, '2024-03-12', 0, 991, 'VENDA NFCE', NULL, NULL, NULL, 0, 1, 0, 1),
 (1, 7, '2024-03-12', 0, 992, 'SERVICO', NULL, NULL, NULL, 1, 0, 0, 1)
)SQL";

// The staging table of entries as the assembler creates it (the columns the item list reads), with
// its rows: entries of the period in and out of the list's conditions.
const char* kEntradas = R"SQL(
CREATE TABLE #ENTRADAS_C100 (CD_EMP INT, CD_FILIAL INT, CD_DOC INT, COD_ITEM INT, DT_ENT_SAI DATETIME NULL,
  STS_NF INT, TP_SR_NFE INT, IND_EMIT INT, TP_MOV INT, NOTA_DENEGADA INT, INUTILIZADO INT NULL, TP_PROD INT,
  COD_NCM VARCHAR(50), NR_CEST VARCHAR(20), ALIQ_INTERNA_PROD MONEY NULL, UN_MED VARCHAR(10));
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 1, 100, '2024-03-02', 0, 1, 1, 1, 0, NULL, 0, '3004.90.99', '1234', 18, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 2, 100, '2024-03-03', 0, 0, 0, 1, 0, NULL, 0, '3004 90 10', '1234', 18, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 1, 200, '2024-03-02', 0, 1, 1, 1, 0, NULL, 7, '1234.56.78.90', '0', 12, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 1, 300, '2024-03-02', 0, 1, 1, 1, 0, NULL, 6, NULL, '', NULL, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 1, 400, '2024-03-02', 0, 1, 1, 1, 0, NULL, 10, '9603.21.00', NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 2, 500, '2024-03-03', 0, 0, 0, 1, 0, NULL, 1, NULL, NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 2, 510, '2024-03-03', 0, 0, 0, 1, 0, NULL, 1, NULL, NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 2, 600, '2024-03-03', 0, 0, 0, 1, 0, NULL, 1, NULL, NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 2, 700, '2024-03-03', 0, 0, 0, 1, 0, NULL, 1, NULL, NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 1, 800, '2024-03-02', 0, 1, 1, 1, 0, NULL, 7, '11111111', NULL, 0, 'CX');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 1, 800, '2024-03-02', 0, 1, 1, 1, 0, NULL, 7, '22222222', NULL, 0, 'FD');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 2, 800, '2024-03-03', 0, 0, 0, 1, 0, NULL, 7, '11111111', NULL, 0, 'CX');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 2, 800, '2024-03-03', 0, 0, 0, 1, 0, NULL, 7, '33333333', NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 3, 950, '2024-03-04', 0, 0, 0, 45, 0, NULL, 1, NULL, NULL, 0, 'PC');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 4, 951, '2024-03-04', 1, 0, 0, 1, 0, NULL, 1, NULL, NULL, 0, 'PC');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 5, 952, '2024-03-04', 0, 1, 0, 1, 0, NULL, 1, NULL, NULL, 0, 'PC');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 6, 960, '2024-03-31 15:00:00', 0, 0, 0, 1, 0, NULL, 7, NULL, NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 7, 6, 970, '2024-03-31', 0, 0, 0, 1, 0, NULL, 7, NULL, NULL, 0, 'UN');
INSERT INTO #ENTRADAS_C100 VALUES (1, 8, 7, 999, '2024-03-05', 0, 0, 0, 1, 0, NULL, 7, NULL, NULL, 0, 'UN')
)SQL";

class Itens : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gConexao.executa(kEntradas);
        g.mCodVersao = "018"; // the period's
        g.mUfFilial = "DF";
        g.mGeraReg0221 = 1;
        op.MSK_DT1 = "01/03/2024";
        op.MSK_DT2 = "31/03/2024";
    }

    // The lines that the writer gives for the context and options as they stand.
    std::vector<std::string> gera(int16_t flagExport = 0, int16_t servico = 0)
    {
        return escreve([&] { GeraReg_Sped_0200_Produtos(g, op, "7", flagExport, servico); });
    }

    template <class F> std::vector<std::string> escreve(F writer)
    {
        fs::path destino = pasta.caminho() / "SPED.txt";
        ZeraContadores(g);
        {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            writer();
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        return teste::leLinhasFiscais(destino);
    }

    teste::BancoTeste banco{kFixture};
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    OpcoesGeracao op;
};

std::vector<std::string> doRegistro(const std::vector<std::string>& linhas, std::string_view reg)
{
    std::vector<std::string> r;
    for (const std::string& l : linhas)
        if (l.rfind("|" + std::string(reg) + "|", 0) == 0) r.push_back(l);
    return r;
}

// COD_ITEM of every 0200 line, in file order.
std::vector<long long> codigosItem(const std::vector<std::string>& linhas)
{
    std::vector<long long> r;
    for (const std::string& l : doRegistro(linhas, "0200"))
        r.push_back(std::stoll(l.substr(6, l.find('|', 6) - 6)));
    return r;
}

// Field 6 of 0200 (UNID_INV) and field 2 of 0220 (UNID_CONV): every unit the item lines name.
std::set<std::string> unidadesNomeadas(const std::vector<std::string>& linhas)
{
    std::set<std::string> r;
    for (const std::string& l : linhas) {
        std::vector<std::string> c;
        for (std::size_t i = 1, j; (j = l.find('|', i)) != std::string::npos; i = j + 1)
            c.push_back(l.substr(i, j - i));
        if (c[0] == "0200") r.insert(c[5]);
        if (c[0] == "0220") r.insert(c[1]);
    }
    return r;
}

void confereLeiaute(const std::vector<std::string>& linhas, std::string_view codVer = {})
{
    for (const std::string& p : teste::LayoutEfd::carrega()->confere(linhas, codVer))
        ADD_FAILURE() << p;
}

} // namespace

TEST_F(Itens, GoldenLinesVersion018)
{
    std::vector<std::string> linhas = gera();
    const std::string a98(98, 'A');
    std::vector<std::string> esperado = {
        // entry rows of two documents and a sale: the first source's row, once
        "|0200|100|DIPIRONA 500MG|7890000||UN|00|30049099|||||0001234|",
        "|0221|100|1|",
        // entry and point of sale, sources apart: once; CEST 0 is empty; NCM cut to 8 digits
        "|0200|200|PROTETOR SOLAR FPS 50|7891234||UN|07|12345678||||||",
        "|0200|300|FRALDA INFANTIL M|||UN|08|||||||",
        "|0200|400|ESCOVA DENTAL|||UN|09|96032100||||||",
        "|0200|500|ALCOOL GEL 70|||UN|99|||||||",
        // the later audit row changes only the letter case: no change, so one row and its line
        "|0205|ALCOOL 70%   1L|05032024|05032024||",
        // one audit row equal to the item's description once cut and trimmed: no 0205
        "|0200|510|SORO FISIOLOGICO|||UN|99|||||||",
        // two audit rows up to the final date: the second; the row after the final date is not read
        "|0200|600|NOME ATUAL|||UN|99|||||||",
        "|0205|NOME B|07032024|07032024||",
        // three audit rows: the middle one, dated before the period
        "|0200|700|X4|||UN|99|||||||",
        "|0205|X2|01022024|01022024||",
        "|0200|800|LUVA NITRILICA|||UN|07|11111111||||||",
        // the units its entry lines write, each once (the entry C170 writes them whatever the setting)
        "|0220|CX|1||",
        "|0220|FD|1||",
        // a document with a time on the final day belongs to the period
        "|0200|960|ULTIMO DIA|||UN|07|||||||",
        "|0200|970|" + a98 + "|||UN|07|||||||",
        "|0200|980|SABONETE|||UN|00|34011190|||||2000600|",
        "|0221|980|1|",
    };
    EXPECT_EQ(linhas, esperado);
    EXPECT_EQ(g.qtdReg("0200"), 12);
    EXPECT_EQ(g.qtdReg("0205"), 3);
    EXPECT_EQ(g.qtdReg("0221"), 2);
    EXPECT_EQ(g.qtdReg("0220"), 2);
    EXPECT_EQ(g.qtdLinBloco('0'), 19);
    confereLeiaute(linhas);

    // a month of an older layout: 0220 without COD_BARRA before 016, no 0221 before 017
    for (const char* versao : {"015", "016"}) {
        SCOPED_TRACE(versao);
        g = ContextoGeracao();
        g.mCodVersao = versao;
        g.mUfFilial = "DF";
        g.mGeraReg0221 = 1;
        linhas = gera();
        const bool comCodBarra = std::string(versao) == "016";
        EXPECT_EQ(doRegistro(linhas, "0220"), (comCodBarra ? std::vector<std::string>{"|0220|CX|1||", "|0220|FD|1||"}
                                                          : std::vector<std::string>{"|0220|CX|1|", "|0220|FD|1|"}));
        EXPECT_TRUE(doRegistro(linhas, "0221").empty());
        EXPECT_EQ(g.qtdLinBloco('0'), 17);
        confereLeiaute(linhas, versao);
    }
}

TEST_F(Itens, Version010HasNoCest)
{
    g.mCodVersao = "010";
    std::vector<std::string> linhas = gera();
    std::vector<std::string> l0200 = doRegistro(linhas, "0200");
    EXPECT_EQ(l0200.front(), "|0200|100|DIPIRONA 500MG|7890000||UN|00|30049099|||||");
    EXPECT_EQ(l0200[1], "|0200|200|PROTETOR SOLAR FPS 50|7891234||UN|07|12345678|||||");
    for (const std::string& l : l0200)
        EXPECT_EQ(teste::analisaLinha(l)->numCampos, 11) << l;
}

TEST_F(Itens, InvoiceUnitsGiveConversionsAndTheCorrelationFollowsItsSetting)
{
    g.mEntradasDadosDanfe = 1;
    g.mGeraReg0221 = 0;
    std::vector<std::string> linhas = gera();
    auto i = std::find(linhas.begin(), linhas.end(), "|0200|800|LUVA NITRILICA|||UN|07|11111111||||||");
    ASSERT_NE(i, linhas.end());
    // CX, FD and CX again: each unit once under its item; "UN" never
    EXPECT_EQ(std::vector<std::string>(i + 1, i + 3),
              (std::vector<std::string>{"|0220|CX|1||", "|0220|FD|1||"}));
    EXPECT_EQ(doRegistro(linhas, "0220").size(), 2u);
    EXPECT_TRUE(doRegistro(linhas, "0221").empty());
    EXPECT_EQ(codigosItem(linhas).size(), 12u);
    confereLeiaute(linhas);

    // A file whose 0190 declares "01" (the unit the output and coupon lines write) converts it for
    // every item, first after its 0205.
    linhas = escreve([&] {
        g.mUnidades0190 = {"01", "CX", "FD", "UN"};
        GeraReg_Sped_0200_Produtos(g, op, "7", 0, 0);
    });
    for (auto l = linhas.begin(); l != linhas.end(); ++l)
        if (l->rfind("|0200|", 0) == 0) {
            auto filho = l + 1;
            if (filho != linhas.end() && filho->rfind("|0205|", 0) == 0) ++filho;
            ASSERT_NE(filho, linhas.end());
            EXPECT_EQ(*filho, "|0220|01|1||") << *l;
        }
    i = std::find(linhas.begin(), linhas.end(), "|0200|800|LUVA NITRILICA|||UN|07|11111111||||||");
    ASSERT_NE(i, linhas.end());
    EXPECT_EQ(std::vector<std::string>(i + 1, i + 4),
              (std::vector<std::string>{"|0220|01|1||", "|0220|CX|1||", "|0220|FD|1||"}));
    EXPECT_EQ(doRegistro(linhas, "0220").size(), 14u);
}

TEST_F(Itens, RatesOfTheRioGrandeDoSulRule)
{
    op.MSK_DT1 = "01/01/2024";
    op.MSK_DT2 = "31/03/2024";
    g.mFilialNaoOptanteRotRS = 1;
    g.mCodVersao = "011"; // before the restitution registers, whose views the fixture lacks
    std::vector<std::string> l = doRegistro(gera(), "0200");
    EXPECT_EQ(l[0], "|0200|100|DIPIRONA 500MG|7890000||UN|00|30049099||||18|0001234|"); // staging rate
    EXPECT_EQ(l[1], "|0200|200|PROTETOR SOLAR FPS 50|7891234||UN|07|12345678||||12||"); // staging rate
    EXPECT_EQ(l[2], "|0200|300|FRALDA INFANTIL M|||UN|08|||||0||");                     // none: 0
    EXPECT_EQ(l.back(), "|0200|980|SABONETE|||UN|00|34011190||||17,5|2000600|"); // the branch state's rate
    EXPECT_EQ(g.mMesInventario, "2");
    EXPECT_EQ(g.mDataInventario, "29/02/2024");
}

TEST_F(Itens, InventoryReferenceDates)
{
    struct Caso {
        const char* fim;
        bool rs, inventario, blocoK;
        const char* mes;
        const char* data;
    } casos[] = {
        {"31/01/2024", true, false, false, "12", "31/12/2023"}, // the month before January
        {"31/03/2023", true, false, false, "2", "28/02/2023"},
        {"31/03/2024", false, true, false, "02", "29/02/2024"}, // MSK_DT_INVENT, its own year
        {"31/03/2024", true, true, true, "03", "31/03/2024"},   // block K is computed last
    };
    for (const Caso& c : casos) {
        ContextoGeracao g2;
        g2.mFilialNaoOptanteRotRS = c.rs ? 1 : 0;
        OpcoesGeracao o;
        o.MSK_DT2 = c.fim;
        o.MSK_DT_INVENT = "02/2024";
        o.CHK_INVENT = c.inventario;
        o.CHK_BLOCO_K = c.blocoK;
        CalculaInventario0200(g2, o, 0);
        EXPECT_EQ(g2.mMesInventario, c.mes) << c.fim;
        EXPECT_EQ(g2.mDataInventario, c.data) << c.fim;
    }
}

TEST_F(Itens, InventorySourceDeclaresItsItemsAndNeedsASection)
{
    op.CHK_INVENT = true;
    op.MSK_DT_INVENT = "02/2024";
    EXPECT_THROW(gera(), ErroSistema); // no section ticked
    op.LST_TP_RELA = {3};
    std::vector<long long> codigos = codigosItem(gera());
    EXPECT_TRUE(std::find(codigos.begin(), codigos.end(), 990) != codigos.end());
    EXPECT_EQ(std::count(codigos.begin(), codigos.end(), 100), 1); // stock 0 adds no row
    EXPECT_EQ(g.mDataInventario, "29/02/2024");
}

TEST_F(Itens, EveryItemOnceAndEveryUnitDeclared)
{
    // Each variant of the file: plain, invoice units, export, Rio Grande do Sul.
    struct Caso {
        int16_t danfe, export_, rs;
    } casos[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}};
    g.mCodVersao = "011"; // before the restitution registers, whose views the fixture lacks
    for (Caso c : casos) {
        SCOPED_TRACE(std::to_string(c.danfe) + std::to_string(c.export_) + std::to_string(c.rs));
        g.mEntradasDadosDanfe = c.danfe;
        g.mFilialNaoOptanteRotRS = c.rs;
        std::vector<std::string> linhas = gera(c.export_);
        std::vector<long long> codigos = codigosItem(linhas);
        std::set<long long> unicos(codigos.begin(), codigos.end());
        EXPECT_EQ(unicos.size(), codigos.size()) << "COD_ITEM declarado duas vezes";
        // The items that the entry and point-of-sale registers of this file name.
        std::set<long long> nomeados = {100, 200, 300, 400, 500, 510, 600, 700, 800, 960, 970, 980};
        if (c.export_) nomeados.insert({950, 951, 952, 991});
        for (long long cod : nomeados)
            EXPECT_TRUE(unicos.count(cod)) << "item sem 0200: " << cod;
        EXPECT_FALSE(unicos.count(999)) << "item de outra filial";
        // What 0190 must declare covers every unit that the item lines name.
        std::vector<std::string> un = UnidadesItens0200(g, op, "7", c.export_, 0);
        for (const std::string& u : unidadesNomeadas(linhas))
            EXPECT_TRUE(std::find(un.begin(), un.end(), u) != un.end()) << "unidade fora do 0190: " << u;
        confereLeiaute(linhas, g.mCodVersao);
    }
}

TEST_F(Itens, BranchListThatIsNotCodesIsRefused)
{
    EXPECT_THROW(Sql0200Produtos(g, op, "7) OR (1=1", 0, 0), ErroSistema);
    EXPECT_THROW(Sql0200Produtos(g, op, "", 0, 0), ErroSistema);
    EXPECT_NO_THROW(Sql0200Produtos(g, op, "7, 8", 0, 0));
}

TEST_F(Itens, CouponsOnlyFile)
{
    g.mPerfilSped = "A";
    g.mFilialNaoOptanteRotRS = 1;
    std::vector<std::string> linhas =
        escreve([&] { GeraReg_Sped_0200_Produtos_Reducao(g, op, "7", 1, 0, 0); });
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "|0200|200|PROTETOR SOLAR FPS 50|||01|07|99999999||||12|0001234|",
                          // two bar codes: one line, the bar code as stored; no CEST: empty
                          "|0200|980|SABONETE|789-1||01|00|34011190||||17,5||",
                      }));
    EXPECT_EQ(g.qtdReg("0200"), 2);
    confereLeiaute(linhas);
    // The export file lists NFC-e sales; service items only when asked.
    EXPECT_EQ(codigosItem(escreve([&] { GeraReg_Sped_0200_Produtos_Reducao(g, op, "7", 1, 1, 1); })),
              (std::vector<long long>{200, 980, 991, 992}));
    EXPECT_TRUE(escreve([&] { GeraReg_Sped_0200_Produtos_Reducao(g, op, "7", 0, 0, 0); }).empty());
}

// Both item writers show their status texts and move the progress bar from 0 to the row count of
// their query, once per row;
// a period without rows shows only the search and leaves the bar alone.
TEST_F(Itens, StatusTextsAndProgressBar)
{
    struct Caso {
        const char* nome;
        std::function<void()> escreve;
    };
    for (const Caso& c :
         {Caso{"0200", [&] { GeraReg_Sped_0200_Produtos(g, op, "7", 0, 0); }},
          Caso{"0200 cupons", [&] { GeraReg_Sped_0200_Produtos_Reducao(g, op, "7", 1, 0, 0); }}}) {
        teste::TelaGravada tela;
        TelaDaExecucao porta(g, tela);
        std::vector<std::string> linhas = escreve(c.escreve);
        EXPECT_EQ(tela.status, (std::vector<std::string>{"Registro: Produtos - Pesquisando...",
                                                         "Registro: Produtos - Gerando..."}))
            << c.nome;
        ASSERT_GE(tela.barra.size(), 3u) << c.nome;
        // the bar counts: its maximum is the query's row count, which the steps reach
        EXPECT_EQ(tela.barra.front(), "inicia " + std::to_string(tela.passos)) << c.nome;
        EXPECT_EQ(tela.barra.back(), "zera") << c.nome;
        EXPECT_GE(tela.passos, static_cast<long>(doRegistro(linhas, "0200").size())) << c.nome;
        EXPECT_EQ(tela.passos, static_cast<long>(tela.barra.size()) - 2) << c.nome;
    }
    teste::TelaGravada tela;
    {
        TelaDaExecucao porta(g, tela);
        op.MSK_DT1 = "01/01/2001";
        op.MSK_DT2 = "31/01/2001";
        op.CHK_INVENT = false;
        EXPECT_TRUE(gera().empty());
    }
    EXPECT_EQ(g.mTela, nullptr); // the door is the run's only
    EXPECT_EQ(tela.status, (std::vector<std::string>{"Registro: Produtos - Pesquisando..."}));
    EXPECT_TRUE(tela.barra.empty());
}

TEST(Itens0200, FieldRules)
{
    EXPECT_EQ(TipoItem0200(0), "00");
    EXPECT_EQ(TipoItem0200(1), "99");
    EXPECT_EQ(TipoItem0200(6), "08");
    EXPECT_EQ(TipoItem0200(7), "07");
    EXPECT_EQ(TipoItem0200(10), "09");
    EXPECT_EQ(Ncm0200(std::string("3004.90 99")), "30049099");
    EXPECT_EQ(Ncm0200(std::nullopt), "");
    EXPECT_EQ(Ncm0200(std::string("00")), ""); // a service's
    EXPECT_EQ(Ncm0200(std::string("0000.00.00")), "");
    EXPECT_EQ(Cest0200(""), "");
    EXPECT_EQ(Cest0200("0"), "");
    EXPECT_EQ(Cest0200("1234"), "0001234");
    EXPECT_EQ(Aliquota0200(Decimal::deTexto("17.5").value(), 1), "17,5");
    EXPECT_EQ(Aliquota0200(Decimal(), 1), "0");
    EXPECT_EQ(Aliquota0200(Decimal::deTexto("17.5").value(), 0), "");
    ItemProduto0200 i;
    i.CD_PROD = 12;
    i.BARRA_PROD = "789-12 3";
    EXPECT_EQ(Registro0200(i, "011", 0).linha(), "|0200|12||789123||UN|00|||||||");
}
