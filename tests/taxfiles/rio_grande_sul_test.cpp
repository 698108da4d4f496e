// Rio Grande do Sul ICMS-ST: the C180/C181/C185/C186 line rules, the entry item rules (paths A and B)
// on the RS fixture, the 1250/1255 totals, the layout versions that have the registers, and whole
// files through the generation driver with the structural and block C reference checks.
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/referencias_bloco_c.h"
#include "support/referencias_sped.h"
#include "support/tela_gravada.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/block0/naturezas.h"
#include "taxfiles/sped/entradas_c100.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

Decimal d(const char* t)
{
    return *Decimal::deTexto(t);
}

std::vector<std::string> so(const std::vector<std::string>& linhas, std::initializer_list<const char*> regs)
{
    std::vector<std::string> r;
    for (const std::string& l : linhas)
        for (const char* reg : regs)
            if (l.rfind("|" + std::string(reg) + "|", 0) == 0) r.push_back(l);
    return r;
}

class RioGrandeDoSul : public ::testing::Test {
  protected:
    RioGrandeDoSul() : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("rs.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
        g.mCodVersao = "018";
        g.mUfFilial = "RS";
        g.mFilialNaoOptanteRotRS = 1;
    }

    // The entry and block 1 lines of branch 4, its C181 source opened as the assembler opens it.
    std::vector<std::string> gera()
    {
        fs::path destino = pasta.caminho() / "SPED.txt";
        ZeraContadores(g);
        CriaTabela_Entradas_C100(g, o, "4", tela);
        g.mExisteC181 = 0;
        if (RegistroNoLeiaute(g, "C181")) {
            Monta_Sql_C181(g, o, "4");
            g.mRsC181 = AbreConsulta(g.mSqlC181, true);
            g.mExisteC181 = g.mRsC181.eof() ? 0 : 1;
        }
        {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            GeraReg_Sped_C100_MovimentoFiscal_Entrada(g, o, "4", 0);
            if (g.mFilialNaoOptanteRotRS == 1)
                GeraReg_Sped_1250_1255_Saldo_Restituicao_Ressarc_Compl_Icms(g, o, "4");
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        return teste::leLinhasFiscais(destino);
    }

    void executa(const std::string& sql) { ExecutaComando(sql); }

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    teste::TelaGravada tela;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST(RioGrandeDoSulLinhas, QuantitiesAndResponsibility)
{
    for (auto [v, n] : {std::pair{"2.5", 2LL},
                        {"3.5", 4LL},
                        {"40000", 40000LL},
                        {"1.4", 1LL},
                        {"-2.5", -2LL},
                        {"0.5", 0LL},
                        {"7", 7LL}})
        EXPECT_EQ(InteiroPar(d(v)), n) << v;
}

// COD_RESP_RET as the entry writer's query computes it, the same expression that block 0 declares by.
TEST_F(RioGrandeDoSul, ResponsibleForTheRetention)
{
    struct Caso {
        const char* cst;
        long long micro, dare;
        const char* base;
        int r;
    };
    for (const Caso& c : {Caso{"010", 0, 0, "0", 1}, Caso{"30", 0, 0, "0", 1}, Caso{"270", 0, 0, "0", 1},
                          Caso{"201", 0, 0, "0", 1}, Caso{" 060 ", 0, 0, "0", 2}, Caso{"500", 1, 0, "0", 2},
                          Caso{"500", 0, 0, "0", 0}, Caso{"000", 0, 1, "50", 3}, Caso{"000", 0, 1, "0", 0},
                          Caso{"0", 0, 0, "0", 0}, Caso{"0202", 0, 0, "0", 1}, Caso{"0500", 1, 0, "0", 2}}) {
        db::Recordset rs = AbreConsulta("SELECT " + ResponsavelRetencaoSql("T.") +
                                            " AS R FROM (SELECT '" + c.cst + "' AS CST_ICMS, " +
                                            std::to_string(c.micro) + " AS PART_FLAG_MICRO_EMPRESA, " +
                                            std::to_string(c.dare) + " AS POSSUI_DARE, " + c.base +
                                            " AS VLR_BASE_SUBS) T",
                                        true);
        EXPECT_EQ(rs["R"].inteiro(), c.r) << c.cst;
    }
}

TEST(RioGrandeDoSulLinhas, C180C185C186)
{
    EXPECT_EQ(RegistroC180(2, 3, Decimal(10), d("1.7"), Decimal(14), d("2.5"), Decimal(0), "D1").linha(),
              "|C180|2|3|01|3,33|1,70|14,00|2,50|0,00|1|D1|");
    // a whole quantity of 0: no division, unit value 0,00
    EXPECT_EQ(RegistroC180(0, 0, Decimal(10), Decimal(0), Decimal(0), Decimal(0), Decimal(0), "").linha(),
              "|C180|0|0|01|0,00|0,00|0,00|0,00|0,00|1||");
    // a fractional quantity as held (2,5 kg, once written "2"), the unit value over it
    EXPECT_EQ(RegistroC180(1, d("2.5"), Decimal(10), Decimal(0), Decimal(0), Decimal(0), Decimal(0), "").linha(),
              "|C180|1|2,5|01|4,00|0,00|0,00|0,00|0,00|1||");

    ValoresC185 v;
    v.item = 1;
    v.produto = 500;
    v.cst = "060";
    v.cfop = "5405";
    v.quantidade = 4;
    v.unitConv = d("12.3456");
    v.icmsNaOperacao = d("-1");
    v.icmsOperacao = d("2");
    v.icmsOpEstoque = d("3");
    v.icmsStEstoque = d("4");
    v.fecopStEstoque = d("-5");
    v.icmsStRest = d("-6");
    v.fecopStRest = d("-7");
    v.icmsStCompl = d("8");
    v.fecopStCompl = d("9");
    struct Caso {
        const char* motivo;
        const char* valores; // fields 9 to 18
    };
    for (const Caso& c :
         {Caso{"RS000", "12,3456|||3,00|4,00|5,00|||||"}, Caso{"RS100", "12,3456|1,00||3,00|4,00|5,00|0,00|7,00|||"},
          Caso{"RS200", "12,3456||2,00|3,00|4,00|5,00|0,00|7,00|||"},
          Caso{"RS300", "12,3456|1,00||3,00|4,00|5,00|||8,00|9,00|"}, Caso{"RS400", "12,3456||||||||||"}}) {
        v.motivo = c.motivo;
        EXPECT_EQ(RegistroC185(v).linha(),
                  std::string("|C185|1|500|060|5405|") + c.motivo + "|4|01|" + c.valores)
            << c.motivo;
    }
    v.motivo = "RS000";
    v.unitConv = d("3.3333333333");
    EXPECT_EQ(teste::camposLinha(RegistroC185(v).linha())[8], "3,333333");

    ValoresC186 e;
    e.itemSaida = 2;
    e.produtoSaida = 501;
    e.quantidadeSaida = 3;
    e.itemEntrada = 1;
    e.cstSaida = "060";
    e.cfopSaida = "5411";
    e.motivo = "RS800";
    e.chaveEntrada = "K";
    e.dataEntrada = DataHora{2024, 2, 9};
    e.unitConv = Decimal(10);
    e.icmsOp = d("1.7");
    e.baseIcmsSt = Decimal(14);
    e.icmsSt = d("-2.5");
    e.fecopSt = Decimal(0);
    EXPECT_EQ(RegistroC186(e).linha(),
              "|C186|2|501|060|5411|RS800|3|01|55|||K|09022024|1|10,00|1,70|14,00|-2,50|0,00|");
    // 0,4 kg is 0,4 (once "0", which stopped the month); six decimals at most
    e.quantidadeSaida = d("0.4");
    EXPECT_EQ(teste::camposLinha(RegistroC186(e).linha())[6], "0,4");
    e.quantidadeSaida = d("1.23456789");
    EXPECT_EQ(teste::camposLinha(RegistroC186(e).linha())[6], "1,234568");
}

TEST(RioGrandeDoSulLinhas, C181ByMotiveAndModel)
{
    std::vector<db::DefinicaoCampo> campos;
    std::vector<db::Valor> linha;
    auto col = [&](const char* nome, db::Valor v) {
        campos.push_back({nome});
        linha.push_back(std::move(v));
    };
    col("COD_MOT_REST_COMPL", std::string("RS500"));
    col("QUANT_CONV", d("2.5"));
    col("NR_NF_SAI", 701LL);
    col("CHV_DFE_SAIDA", std::string("K"));
    col("DT_DOC_SAIDA", DataHora{2024, 2, 10});
    col("CD_IT_SAI", 3LL);
    col("VLR_UNIT_CONV_SAIDA", d("-10"));
    col("VLR_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA", d("-1"));
    col("VLR_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA", d("2"));
    col("VLR_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA", d("0.1"));
    col("VLR_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA", d("-3"));
    col("VL_UNIT_ICMS_OP_CONV_SAIDA", d("4"));
    col("VL_UNIT_ICMS_ST_CONV_REST", d("-5"));
    col("VL_UNIT_FCP_ST_CONV_REST", d("-6"));
    col("VL_UNIT_ICMS_ST_CONV_COMPL", d("7"));
    col("VL_UNIT_FCP_ST_CONV_COMPL", d("-8"));
    struct Caso {
        const char* digito;
        const char* modelo;
        const char* fim; // fields 16 to 21
    };
    for (const Caso& c : {Caso{"5", "55", "||||||"}, Caso{"6", "55", "3,00||||7,00|8,00|"},
                          Caso{"7", "55", "3,00|4,00|||7,00|8,00|"}, Caso{"8", "55", "3,00||0,00|6,00|||"},
                          Caso{"9", "01", "3,00|4,00|0,00|6,00|7,00|8,00|"},
                          Caso{"9", "1B", "3,00|4,00|0,00|6,00|7,00|8,00|"}, Caso{"5", "65", "||||||"},
                          Caso{"5", "02", "||||||"}}) {
        linha[0] = std::string("RS") + c.digito + "00";
        db::Recordset rs(campos, {linha});
        // the number only for the paper and fiscal-printer models; the quantity as held (2,5)
        const std::string numero = std::string(c.modelo) == "55" || std::string(c.modelo) == "65" ? "" : "701";
        EXPECT_EQ(RegistroC181(rs, c.modelo).linha(), std::string("|C181|RS") + c.digito + "00|2,5|01|" +
                                                          c.modelo + "|||" + numero +
                                                          "|K|10022024|3|-10,00|1,00|2,00|0,10|" + c.fim)
            << c.digito << " " << c.modelo;
    }
}

TEST_F(RioGrandeDoSul, EntryItemPathsAandBAndTheTotals)
{
    std::vector<std::string> linhas = gera();
    const std::string k1 = "43240211222333000424550010000007011000007012",
                      k2 = "43240211222333000424550010000007021000007028",
                      k3 = "43240211222333000424550010000007031000007033",
                      k4 = "43240211222333000424550010000007041000007049";
    EXPECT_EQ(so(linhas, {"C170", "C180", "C181", "1250", "1255"}),
              (std::vector<std::string>{
                  // path A: R 2 from the retained values over the quantity; the other item has no C180
                  "|C170|1|500|DIPIRONA "
                  "500MG|4|UN|100,00|0,00|0|060|1403|001|0,00|0,00|0,00|0|0|0||||0|0|0||0,00|0|||0,"
                  "00||0,00|0,00|||0,00||0|",
                  "|C180|2|4|01|25,00|17,00|25,00|4,50|0,00|1||",
                  "|C170|2|501|PARACETAMOL "
                  "750MG|1|UN|10,00|0,00|0|000|1102|001|0,00|0,00|0,00|0|0|0||||0|0|0||0,00|0|||"
                  "0,00||0,00|0,00|||0,00||0|",
                  // path B: the item's C170 first, then C180 with the average values of the reference date
                  "|C170|1|500|DIPIRONA "
                  "500MG|3|UN|12,00|2,00|0|060|1409|001|0,00|0,00|0,00|0|0|0||||0|0|0||0,00|0|||0,"
                  "00||0,00|0,00|||0,00||0|",
                  "|C180|2|3|01|3,33|3,40|14,00|2,50|0,00|1||",
                  // path B return: C170 and every C181 row of the item, the separated one too
                  "|C170|1|501|PARACETAMOL "
                  "750MG|2|UN|20,00|0,00|0|060|1411|001|0,00|0,00|0,00|0|0|0||||0|0|0||0,00|0|||"
                  "0,00||0,00|0,00|||0,00||0|",
                  "|C181|RS800|1|01|55||||" + k1 + "|10022024|1|10,00|1,70|2,50|0,00|1,80||2,50|0,20|||",
                  "|C181|RS800|0,5|01|55||||" + k2 + "|11022024|2|10,00|1,70|2,50|0,00|1,80||0,00|0,20|||",
                  "|C181|RS900|1|01|55||||" + k4 +
                      "|13022024|3|10,00|1,70|2,50|0,00|1,80|1,70|1,00|0,00|0,00|0,00|",
                  // path A return
                  "|C170|1|500|DIPIRONA "
                  "500MG|1|UN|10,00|0,00|0|060|1411|001|0,00|0,00|0,00|0|0|0||||0|0|0||0,00|0|||0,"
                  "00||0,00|0,00|||0,00||0|",
                  "|C181|RS600|1|01|55||||" + k3 + "|12022024|1|10,00|1,70|2,50|0,00|1,80||||3,00|0,50|",
                  // totals: a C181 row never adds credit; the all-negative motive still gets its 1255; the
                  // FCP as the lines write it (the second RS800 row's -0,20 written 0,20, times 0,5)
                  "|1250|6,00|5,50|0,30|3,00|0,50|",
                  "|1255|RS100|6,00|2,00|0,00|0,00|0,00|",
                  "|1255|RS600|0,00|0,00|0,00|3,00|0,50|",
                  "|1255|RS800|0,00|2,50|0,30|0,00|0,00|",
                  "|1255|RS900|0,00|1,00|0,00|0,00|0,00|",
                  "|1255|RS999|0,00|0,00|0,00|0,00|0,00|",
              }));

    // the item of path B's return without C181 rows gets nothing, not even its C170
    EXPECT_EQ(so(linhas, {"C170"}).size(), 5u);

    // a restituted amount that the motive (6: complement) does not write stays out of its 1255
    executa("UPDATE V_SPED_FISCAL_REG_C181 SET VL_UNIT_ICMS_ST_CONV_REST = 4 WHERE COD_MOT_REST_COMPL = 'RS600'");
    const std::vector<std::string> rs600 = so(gera(), {"1255"});
    EXPECT_NE(std::find(rs600.begin(), rs600.end(), "|1255|RS600|0,00|0,00|0,00|3,00|0,50|"), rs600.end());
}

TEST_F(RioGrandeDoSul, AReturnedNfeWithoutItsKeyStopsNamingDocumentAndBranch)
{
    executa("UPDATE V_SPED_FISCAL_REG_C181 SET CHV_DFE_SAIDA = NULL WHERE NR_NF_SAI = 702");
    try {
        gera();
        ADD_FAILURE() << "a C181 of model 55 without its key was written";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("CHV_DFE_SAIDA"), std::string::npos) << e.descricao();
        EXPECT_NE(e.descricao().find("modelo 55, na NF 8300 da filial 4"), std::string::npos) << e.descricao();
    }
}

TEST_F(RioGrandeDoSul, InventoryDateDoesNotChangeTheAverages)
{
    const std::vector<std::string> antes = so(gera(), {"C180"});
    o.CHK_INVENT = true;
    o.MSK_DT_INVENT = "01/2024";
    g.mDataInventario = "31/01/2024";
    EXPECT_EQ(so(gera(), {"C180"}), antes);
}

TEST_F(RioGrandeDoSul, R2WithZeroQuantityFallsBackToConvertedValues)
{
    executa("UPDATE EST_NF_ENT_IT_SPED SET QT_IT = 0, VLR_BASE_SUBS_CONV_IT = 7, VLR_ICMS_SUBS_CONV_IT = 1.26"
            " WHERE CD_DOC = 81 AND NUM_ITEM = 1");
    EXPECT_EQ(so(gera(), {"C180"}).at(0), "|C180|2|0|01|0,00|0,00|7,00|1,26|0,00|1||");
}

// An entry item of operation 0 whose CST gives no party responsible for the retention is no ST entry: it
// gets no C180 (COD_RESP_RET has no "0").
TEST_F(RioGrandeDoSul, AnItemWithoutAResponsibleForTheRetentionHasNoC180)
{
    const std::vector<std::string> antes = so(gera(), {"C180"});
    executa("UPDATE EST_NF_ENT_IT_SPED SET CD_MOV_OP = 0 WHERE CD_DOC = 81 AND NUM_ITEM = 2");
    EXPECT_EQ(so(gera(), {"C180"}), antes);
}

TEST_F(RioGrandeDoSul, TotalsOfZeroWriteNeitherLine)
{
    executa("DELETE FROM V_SPED_FISCAL_REG_C185 WHERE COD_MOT_REST_COMPL = 'RS100'");
    executa("UPDATE V_SPED_FISCAL_REG_C181 SET VL_UNIT_ICMS_ST_CONV_REST = -1, VL_UNIT_FCP_ST_CONV_REST = 0,"
            " VL_UNIT_ICMS_ST_CONV_COMPL = 0, VL_UNIT_FCP_ST_CONV_COMPL = 0");
    EXPECT_TRUE(so(gera(), {"1250", "1255"}).empty());
}

TEST_F(RioGrandeDoSul, OnlyTheRegistersOfTheFilesLayout)
{
    g.mCodVersao = "014"; // C180 and the totals, no C181
    std::vector<std::string> linhas = gera();
    EXPECT_EQ(so(linhas, {"C180"}).size(), 2u);
    EXPECT_TRUE(so(linhas, {"C181"}).empty());
    EXPECT_TRUE(g.mSqlC181.empty());
    EXPECT_EQ(so(linhas, {"1250"}).size(), 1u);
    // block 0 reads no view whose register the layout lacks
    EXPECT_EQ(Sql0400(g, o, "4", 0).find("V_SPED_FISCAL_REG_C181"), std::string::npos);
    EXPECT_EQ(Sql0200Produtos(g, o, "4", 0, 0).find("V_SPED_FISCAL_REG_C186"), std::string::npos);
    EXPECT_NE(Sql0200Produtos(g, o, "4", 0, 0).find("V_SPED_FISCAL_REG_C185"), std::string::npos);
    g.mCodVersao = "013";
    linhas = gera();
    EXPECT_TRUE(so(linhas, {"C180", "C181", "1250", "1255"}).empty());
    // the setting off: none of these lines
    g.mCodVersao = "018";
    g.mFilialNaoOptanteRotRS = 0;
    EXPECT_TRUE(so(gera(), {"C180", "C181", "1250", "1255"}).empty());
}

// An own purchase NF-e (movement 5) that is no return and has no C180 is written in C100 and C190
// only: block 0 declares its nature by the writer's own C180 condition, so the month publishes without
// an unused 0400.
TEST_F(RioGrandeDoSul, AnOwnPurchaseWithoutC180DeclaresNoCodeOfItsOwn)
{
    teste::UIRoteirizada ui;
    executa("UPDATE EST_NF_ENT_IT_SPED SET TP_MOV = 5, CD_MOV_OP = 5, CST_ICMS = '000', CFOP = '1102',"
            " CD_NT_OP = 3, DS_NT_OP = 'COMPRA PROPRIA', VLR_ICMS_OP_IT = 0 WHERE CD_DOC = 82");
    executa("DELETE FROM V_SPED_FISCAL_REG_C185");
    g = ContextoGeracao();
    g.mNomeGrupoEconomico = "GRUPO";
    ASSERT_TRUE(GeraArquivos(g, o, {4}, tela));
    const std::vector<std::string> linhas = teste::leLinhasFiscais(
        MapeiaCaminhoWindows("C:\\SPED_FISCAL") / "GRUPO_Filial_004_01-03-2024_a_31-03-2024.txt");
    EXPECT_EQ(so(linhas, {"C180"}).size(), 1u);
    const std::vector<std::string> c100 = so(linhas, {"C100"});
    EXPECT_EQ(std::count_if(c100.begin(), c100.end(),
                            [](const std::string& l) { return l.find("|8200|") != std::string::npos; }),
              1);
    for (const std::string& l : so(linhas, {"0400"}))
        EXPECT_NE(l.rfind("|0400|003|", 0), 0u) << l;
    for (const std::string& p : teste::confereReferenciasBloco0(linhas))
        ADD_FAILURE() << p;
}

TEST_F(RioGrandeDoSul, WholeFilesPassTheStructuralAndBlockCChecks)
{
    teste::UIRoteirizada ui;
    // a C181 motive's third character is 5 to 8: the row of the writer's other motives is refused
    executa("UPDATE V_SPED_FISCAL_REG_C181 SET COD_MOT_REST_COMPL = 'RS700' WHERE COD_MOT_REST_COMPL = 'RS900'");
    // a 1255 sums its motive's restitution lines of the file: the C185 rows of outputs the file does not
    // carry go (the renamed row's restituted ICMS-ST, which motive 7 does not write, is left out of its 1255)
    executa("DELETE FROM V_SPED_FISCAL_REG_C185");
    g = ContextoGeracao();
    g.mNomeGrupoEconomico = "GRUPO";
    ASSERT_TRUE(GeraArquivos(g, o, {4}, tela));
    const fs::path arquivo =
        MapeiaCaminhoWindows("C:\\SPED_FISCAL") / "GRUPO_Filial_004_01-03-2024_a_31-03-2024.txt";
    std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo);
    EXPECT_EQ(so(linhas, {"C180"}).size(), 2u);
    EXPECT_EQ(so(linhas, {"C181"}).size(), 4u);
    EXPECT_EQ(so(linhas, {"1255"}).size(), 3u); // RS600, RS800 and RS999
    EXPECT_EQ(so(linhas, {"0190"}).at(0), "|0190|01|01|");
    for (const std::string& p : teste::confereArquivoSped(arquivo)) {
        bool pendente = false; // the openers and lines of blocks still written by stand-ins
        for (const char* r : {"D001", "E001", "E100", "1001", "1010"})
            pendente = pendente || p.find(r) != std::string::npos;
        EXPECT_TRUE(pendente) << p;
    }
    for (const std::string& p : teste::confereReferenciasBloco0(linhas))
        ADD_FAILURE() << p;
    for (const std::string& p : teste::confereReferenciasBlocoC(linhas))
        ADD_FAILURE() << p;
}
