// The entry documents of block C: the C100/C101 header of each document, its C190 lines from the one
// pre-aggregated result of the file, the document break, the NULL rule, the pre-aggregation builders
// on the embedded engine, and whole files through the generation driver with the structural and
// block C reference checks.
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/entradas_registros.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/referencias_bloco_c.h"
#include "support/referencias_sped.h"
#include "support/tela_gravada.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/driver/tela_geracao.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/sped/entradas_c100.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

struct TelaMuda : TelaGeracao {
    void LBL_STATUS(const std::string&) override {}
    void LBL_CAMINHO(const std::string&) override {}
    void mostraMapas(const std::string&, const std::string&, const std::string&) override {}
    void escondeMapas() override {}
    void CHK_SAT_INCLUI(bool) override {}
    void LBL_CPF_REG_C460(bool) override {}
    void zeraProgresso() override {}
    void Frame1(bool) override {}
    void Limpar() override {}
};

class Entradas : public ::testing::Test {
  protected:
    Entradas() : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("entradas.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/02/2024";
        o.MSK_DT2 = "31/03/2024";
        g.mCodVersao = "018";
        g.mUfFilial = "DF";
    }

    // The block C entry lines of the branches for the context and options as they stand.
    std::vector<std::string> gera(const std::string& filiais = "1", int16_t exportacao = 0)
    {
        g.mGeraExportacao = exportacao;
        fs::path destino = pasta.caminho() / "SPED.txt";
        ZeraContadores(g);
        g.mObs0460Fixas = fixas;
        CriaTabela_Entradas_C100(g, o, filiais, tela);
        {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            GeraReg_Sped_C100_MovimentoFiscal_Entrada(g, o, filiais, exportacao);
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        std::vector<std::string> linhas = teste::leLinhasFiscais(destino);
        for (const std::string& l : linhas) {
            auto a = teste::analisaLinha(l);
            if (!a) {
                ADD_FAILURE() << l;
                continue;
            }
            EXPECT_EQ(a->numCampos, LeiauteEfd::efd().numCampos(a->registro, g.mCodVersao).value_or(-1)) << l;
        }
        return linhas;
    }

    // Only the lines of the given registers.
    static std::vector<std::string> so(const std::vector<std::string>& linhas,
                                       std::initializer_list<const char*> regs)
    {
        std::vector<std::string> r;
        for (const std::string& l : linhas)
            for (const char* reg : regs)
                if (l.rfind("|" + std::string(reg) + "|", 0) == 0) r.push_back(l);
        return r;
    }

    std::vector<std::string> doc(const std::vector<std::string>& linhas, const std::string& numero)
    {
        // the lines of one document: its C100 and what follows up to the next C100
        std::vector<std::string> r;
        bool dentro = false;
        for (const std::string& l : linhas) {
            if (l.rfind("|C100|", 0) == 0) dentro = teste::camposLinha(l)[7] == numero;
            if (dentro) r.push_back(l);
        }
        return r;
    }

    void executa(const std::string& sql) { ExecutaComando(sql); }

    // A change of the source rows that stops branch 1's file, naming the column and the document;
    // the change is undone after the case.
    struct Parada {
        const char* muda;
        const char* desfaz;
        const char* coluna;
        const char* documento;
    };
    void confereParadas(std::initializer_list<Parada> casos, int numeroErro = 0)
    {
        for (const Parada& c : casos) {
            executa(c.muda);
            try {
                gera("1");
                ADD_FAILURE() << c.muda << ": the file must stop";
            } catch (const ErroSistema& e) {
                if (numeroErro != 0) {
                    EXPECT_EQ(e.numero(), numeroErro) << e.descricao();
                }
                EXPECT_NE(e.descricao().find(c.coluna), std::string::npos) << e.descricao();
                EXPECT_NE(e.descricao().find(std::string(c.documento) + " da filial 1"), std::string::npos)
                    << e.descricao();
            }
            executa(c.desfaz);
        }
    }

    teste::BancoTeste banco;
    std::set<std::string, std::less<>> fixas; // the fixed 0460 lines of the file
    teste::PastaTemporaria pasta;
    TelaMuda tela;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(Entradas, GoldenLinesVersion016WithTheBranchesOfOneCnpj)
{
    executa(
        "DELETE FROM EST_NF_ENT_IT_SPED WHERE CD_DOC BETWEEN 14 AND 17 OR CD_DOC = 21"); // later documents
    g.mCodVersao = "016";
    g.mExisteApuracaoDifal = 1;
    const std::string k1 = "53240333444555000181550010000010011000010013";
    const std::vector<std::string> esperado = {
        // a regular NF-e: key trimmed, series from the key, its two groups ordered by CST
        "|C100|0|1|FOR-900|55|00|001|1001|" + k1 +
            "|01032024|02032024|70,00|0|0,00|0,00|70,00|9|0,00|0|0,00|50,00|9,00|0|0|0|0,00|0,00|0|0|",
        "|C190|000|1102|18|50,00|50,00|9,00|0|0|0|0||",
        "|C190|060|1403|0|20,00|0,00|0,00|0|0|0|0||",
        // cancelled without a key: 05, short, no participant, no C190
        "|C100|0|1||55|05|001|1002||||||||||||||||||||||",
        // denied: 04, short, and no child line though its status is 0
        "|C100|0|1||55|04|001|1003|53240333444555000181550010000010161000010164|||||||||||||||||||||",
        // model 1B: 08, no key, series from SERIE
        "|C100|0|1|FOR-900|1B|08|7|1004||04032024|05032024|20,00|0|0,00|0,00|20,00|9|0,00|0|0,00|20,00|3,60|"
        "0|0|0|0,00|"
        "0,00|0|0|",
        "|C190|000|1102|18|20,00|20,00|3,60|0|0|0|0||",
        // series U2, A-1, S-123, u2; IND_PAGTO 2 from July 2012 on
        "|C100|0|1|FOR-900|01|00|U|1005||05032024|06032024|10,00|2|0,00|0,00|10,00|9|0,00|0|0,00|10,00|1,80|"
        "0|0|0|0,00|"
        "0,00|0|0|",
        "|C190|000|1102|18|10,00|10,00|1,80|0|0|0|0||",
        "|C100|0|1|FOR-900|01|00|1|1006||05032024|06032024|10,00|0|0,00|0,00|10,00|9|0,00|0|0,00|10,00|1,80|"
        "0|0|0|0,00|"
        "0,00|0|0|",
        "|C190|000|1102|18|10,00|10,00|1,80|0|0|0|0||",
        "|C100|0|1|FOR-900|01|00|123|1007||05032024|06032024|10,00|0|0,00|0,00|10,00|9|0,00|0|0,00|10,00|1,"
        "80|0|0|0|0,"
        "00|0,00|0|0|",
        "|C190|000|1102|18|10,00|10,00|1,80|0|0|0|0||",
        "|C100|0|1|FOR-900|01|00|2|1008||05032024|06032024|10,00|0|0,00|0,00|10,00|9|0,00|0|0,00|10,00|1,80|"
        "0|0|0|0,00|"
        "0,00|0|0|",
        "|C190|000|1102|18|10,00|10,00|1,80|0|0|0|0||",
        // movement type 58: VLR_NF unmasked; CST 010 with the flag joins 060 and VLR_NF counts once
        "|C100|0|1|FOR-900|55|00|001|1009|53240333444555000181550010000010401000010402|06032024|07032024|150|"
        "0|0,00|0,"
        "00|150|9|0,00|0|0,00|80,00|14,40|0|0|0|0,00|0,00|0|0|",
        "|C190|060|1403|0|150,00|0,00|0,00|0|0|0|0||",
        "|C100|0|1|FOR-900|55|00|001|1010|53240333444555000181550010000011001000011000|06032024|07032024|99,"
        "9|0|0,00|0,"
        "00|99,9|9|0,00|0|0,00|99,90|17,98|0|0|0|0,00|0,00|0|0|",
        "|C190|000|1102|18|99,90|99,90|17,98|0|0|0|0||",
        // extemporaneous 00 -> 01 keeps its C101: the two DAR rows to the destination once each, though
        // two entries return the output invoice
        "|C100|0|1|FOR-900|55|01|001|1011|53240333444555000181550010000012001000012001|05012024|08032024|100,"
        "00|0|0,00|"
        "0,00|100,00|9|0,00|0|0,00|100,00|18,00|0|0|0|0,00|0,00|0|0|",
        "|C101|1,50|0,00|12,50|",
        "|C190|000|1202|18|100,00|100,00|18,00|0|0|0|0||",
        // a cancelled document written late: 02 -> 03 (cancelled extemporaneous); no C101
        "|C100|0|1||01|03|1|1012||||||||||||||||||||||",
        // ICMS-ST and IPI: "0" in a normal file, counted in VL_DOC and VL_OPR; the DARE ICMS leaves VL_OPR
        "|C100|0|1|FOR-900|55|00|001|1013|53240333444555000181550010000013001000013003|09032024|10032024|224,"
        "00|0|2,00|"
        "0,00|202,00|9|0,00|0|0,00|200,00|36,00|0|0|0|0,00|0,00|0|0|",
        "|C190|010|1403|18|220,00|200,00|36,00|0|0|0|0||",
        // code 20 in both branches: two documents, each with its own C190
        "|C100|0|1|FOR-900|55|00|001|1020|53240333444555000181550010000013101000013107|10032024|11032024|12,"
        "00|0|0,00|0,"
        "00|12,00|9|0,00|0|0,00|12,00|2,16|0|0|0|0,00|0,00|0|0|",
        "|C190|000|1102|18|12,00|12,00|2,16|0|0|0|0||",
        "|C100|0|1|FOR-900|55|00|001|2020|53240333444555000181550010000013201000013200|12032024|13032024|25,"
        "00|0|0,00|0,"
        "00|25,00|9|0,00|0|0,00|25,00|5,00|0|0|0|0,00|0,00|0|0|",
        "|C190|000|1102|20|25,00|25,00|5,00|0|0|0|0||",
    };
    std::vector<std::string> linhas = gera("1,2");
    EXPECT_EQ(so(linhas, {"C100", "C101", "C190"}), esperado);
    EXPECT_EQ(g.qtdReg("C100"), 15);
    EXPECT_EQ(g.qtdReg("C101"), 1);
    EXPECT_EQ(g.qtdLinBloco('C'), static_cast<int>(linhas.size()));
}

TEST_F(Entradas, DarOfAProductCountsOncePerDocument)
{
    // Document 13 (DAR of 4,00 on product 501) gets a second line of the product, equal to its first:
    // in the same group, or under another CFOP. Each line adds 224,00; the DAR leaves 4,00 once.
    struct Caso {
        const char* cfop;
        std::vector<std::string> vlOpr; // VL_OPR of the document's C190 lines, in order
    };
    const std::vector<Caso> casos = {{"1.403", {"444,00"}}, {"1.409", {"220,00", "224,00"}}};
    for (const Caso& c : casos) {
        executa("DELETE FROM EST_NF_ENT_IT_SPED WHERE CD_DOC = 13 AND NUM_ITEM = 2");
        executa(std::string("INSERT INTO EST_NF_ENT_IT_SPED (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, NUM_ITEM, "
                            "COD_ITEM, QT_IT, VLR_IT, CST_ICMS, CFOP) VALUES (1, 1, 13, 1013, 2, 501, 20, 10, "
                            "'010', '") +
                c.cfop + "')");
        executa("UPDATE EST_NF_ENT_IT_SPED SET IND_OPER = 0, IND_EMIT = 1, TIPO_PART = 'FOR', CD_ORIG = 900, "
                "COD_PART = 900, NOME_PART = 'DISTRIBUIDORA CENTRAL LTDA', CGC_CPF = '33.444.555/0001-81', "
                "UF = 'DF', CD_PAIS = 1058, COD_IBGE = '5300108', COD_MOD = '55', TP_SR_NFE = 1, SERIE = '1', "
                "CHAVE_NFE = '53240333444555000181550010000013001000013003', DT_EMI_NF = '2024-03-09', "
                "DT_ENT_SAI = '2024-03-10', STS_NF = 0, TP_MOV = 1, VLR_NF = 223, VLR_MERC = 200, "
                "VLR_BASE_ICMS = 200, ALIQ_ICMS = 18, VLR_ICMS_IT = 36, IND_PAGTO = 0, TP_FRETE = 9, "
                "NOTA_DENEGADA = 0, INUTILIZADO = 0, FLAG_MOV_OP_NFE_CPL = 0, PART_FLAG_MICRO_EMPRESA = 0, "
                "CD_NF_SAI = 0, VLR_ITEM = 200, UN_MED = 'UN', TP_PROD = 0, CD_NT_OP = 1, "
                "DS_NT_OP = 'COMPRA PARA COMERCIALIZACAO', DS_PROD = 'PARACETAMOL 750MG', COD_NCM = '30049099', "
                "VLR_BASE_ICMS_SUBS_CAB = 100, VLR_ICMS_SUBS_CAB = 18, VLR_IPI_CAB = 5, VLR_DESC = 2, "
                "VLR_BASE_SUBS = 100, VLR_ICMS_SUBS = 18, VLR_IPI_IT = 5, VLR_FECOP_ST = 1, VLR_FECOP_ST_IT = 1 "
                "WHERE CD_DOC = 13 AND NUM_ITEM = 2");
        std::vector<std::string> vlOpr;
        for (const std::string& l : so(doc(gera("1"), "1013"), {"C190"})) vlOpr.push_back(teste::camposLinha(l)[4]);
        EXPECT_EQ(vlOpr, c.vlOpr) << c.cfop;
    }
}

TEST_F(Entradas, Version017LeavesOutDeniedAndShortensOnlyCancelled)
{
    g.mCodVersao = "017";
    std::vector<std::string> linhas = gera("1,2");
    EXPECT_EQ(so(doc(linhas, "1002"), {"C100"}),
              std::vector<std::string>{"|C100|0|1||55|02|001|1002||||||||||||||||||||||"});
    EXPECT_TRUE(doc(linhas, "1003").empty());
    // from 017 on VL_MERC holds the discount, IPI and ST of the document
    EXPECT_EQ(teste::camposLinha(doc(linhas, "1013").at(0))[15], "225,00");
    // no DIFAL apuração: the linked invoice's DIFAL is written all the same (the file's check then
    // refuses the month for the E300 it lacks)
    EXPECT_EQ(g.qtdReg("C101"), 1);

    // a cancelled complementary document is written short as cancelled, never as an empty "06"
    executa("UPDATE EST_NF_ENT_IT_SPED SET FLAG_MOV_OP_NFE_CPL = 1 WHERE NR_DOC = 1002");
    for (const char* versao : {"017", "016"}) {
        g.mCodVersao = versao;
        EXPECT_EQ(so(doc(gera("1"), "1002"), {"C100"}),
                  std::vector<std::string>{"|C100|0|1||55|" + std::string(versao == std::string("017") ? "02" : "05") +
                                           "|001|1002||||||||||||||||||||||"})
            << versao;
    }

    // blocking denied and voided documents works on version 016 too
    g.mCodVersao = "016";
    g.mBloqueiaDenegadaInutilizada = 1;
    EXPECT_TRUE(doc(gera("1"), "1003").empty());
}

TEST_F(Entradas, ExportFileWritesFullLinesWithStAndIpi)
{
    g.mCodVersao = "018";
    std::vector<std::string> linhas = gera("1", 1);
    // a cancelled document gets the full line, without participant
    EXPECT_EQ(so(doc(linhas, "1002"), {"C100"}),
              std::vector<std::string>{
                  "|C100|0|1||55|05|001|1002||02032024|03032024|40,00|0|0,00|0,00|40,00|9|0,00|0|0,"
                  "00|40,00|7,20|0,00|0,00|0,00|0,00|0,00|0|0|"});
    EXPECT_EQ(so(doc(linhas, "1013"), {"C100", "C190"}),
              (std::vector<std::string>{
                  "|C100|0|1|FOR-900|55|00|001|1013|53240333444555000181550010000013001000013003|"
                  "09032024|10032024|224,00|0|2,00|0,00|202,00|9|0,00|0|0,00|200,00|36,00|100,00|"
                  "19,00|5,00|0,00|0,00|0|0|",
                  "|C190|010|1403|18|220,00|200,00|36,00|100,00|19,00|0|5,00||"}));

    // with "Não gerar documentos cancelados quando Exportação" the cancelled ones are not read
    o.CHK_REG_CANC_EXP = true;
    linhas = gera("1", 1);
    EXPECT_TRUE(doc(linhas, "1002").empty());
    EXPECT_TRUE(doc(linhas, "1012").empty());
    EXPECT_FALSE(doc(linhas, "1013").empty());
}

TEST_F(Entradas, MicroEnterpriseSupplierInRondoniaGivesOneLineWithRateZero)
{
    g.mUfFilial = "RO";
    std::vector<std::string> linhas = so(gera("4"), {"C100", "C190"});
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(teste::camposLinha(linhas[0])[20], "0,00");
    EXPECT_EQ(teste::camposLinha(linhas[0])[21], "0,00");
    // rates 12 and 7 under CST 000 and CFOP 1102 are both written "0": one line, amounts summed
    EXPECT_EQ(linhas[1], "|C190|000|1102|0|300,00|0|0|0|0|0|0||");
}

TEST_F(Entradas, ItemCodeThatIsNotAnIntegerStopsNamingBranchDocumentAndCode)
{
    struct Caso {
        std::string codigo; // the SQL literal stored as document 13's item code
        std::string naMensagem;
    } casos[] = {
        {"'ABC'", "\"ABC\""},
        {"'12.5'", "\"12.5\""},
        {"2147483648", "\"2147483648\""},
        {"'" + std::string(300, '7') + "X'", "\"" + std::string(20, '7') + "...\""},
    };
    for (const Caso& c : casos) {
        executa("UPDATE EST_NF_ENT_IT_SPED SET COD_ITEM = " + c.codigo + " WHERE CD_DOC = 13");
        try {
            gera("1");
            ADD_FAILURE() << c.codigo;
        } catch (const ErroSistema& e) {
            EXPECT_NE(e.descricao().find("Código de item " + c.naMensagem + " da NF 1013 (documento 13) da filial 1"),
                      std::string::npos)
                << e.descricao();
            EXPECT_LT(e.descricao().size(), 200u);
        }
    }
    // the largest code of the column is a code
    executa("UPDATE EST_NF_ENT_IT_SPED SET COD_ITEM = 2147483647 WHERE CD_DOC = 13");
    EXPECT_EQ(teste::camposLinha(so(doc(gera("1"), "1013"), {"C170"}).at(0))[2], "2147483647");
}

TEST_F(Entradas, IndPgtoBeforeAndFromJuly2012)
{
    executa("INSERT INTO EST_NF_ENT_IT_SPED (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, "
            "TIPO_PART, CD_ORIG,"
            " COD_MOD, TP_SR_NFE, SERIE, DT_EMI_NF, DT_ENT_SAI, STS_NF, TP_MOV, IND_PAGTO, NUM_ITEM, "
            "COD_ITEM, QT_IT,"
            " VLR_IT, CST_ICMS, CFOP, ALIQ_ICMS) VALUES"
            " (1, 1, 901, 901, 0, 1, 'FOR', 900, '1', 0, '1', '2012-06-30', '2012-06-30', 0, 1, 2, 1, 500, "
            "1, 1, '000',"
            " '1102', 0),"
            " (1, 1, 902, 902, 0, 1, 'FOR', 900, '1', 0, '1', '2012-07-01', '2012-07-01', 0, 1, 2, 1, 500, "
            "1, 1, '000',"
            " '1102', 0)");
    o.MSK_DT1 = "30/06/2012";
    o.MSK_DT2 = "01/07/2012";
    g.mCodVersao = "006";
    std::vector<std::string> linhas = gera("1");
    EXPECT_EQ(teste::camposLinha(doc(linhas, "901").at(0))[12], "9");
    EXPECT_EQ(teste::camposLinha(doc(linhas, "902").at(0))[12], "2");
    // a period across two months: neither is extemporaneous (issue and entry in the same month)
    EXPECT_EQ(teste::camposLinha(doc(linhas, "902").at(0))[5], "00");
}

TEST_F(Entradas, NullAmountOfANullableColumnReadsZeroOtherNullsStopNamingColumnAndDocument)
{
    // the staging table declares these amounts NULL: the document is written with 0
    executa("UPDATE EST_NF_ENT_IT_SPED SET VLR_MERC = NULL, VLR_FECOP = NULL, VLR_FECOP_ST = NULL,"
            " VLR_FECOP_ST_IT = NULL WHERE CD_DOC = 6");
    const std::vector<std::string> c100 = so(doc(gera("1"), "1006"), {"C100"});
    ASSERT_EQ(c100.size(), 1u);
    EXPECT_EQ(teste::camposLinha(c100[0])[15], "0,00"); // VL_MERC

    // the flags the suite leaves NULL read 0
    executa("UPDATE EST_NF_ENT_IT_SPED SET INUTILIZADO = NULL, FLAG_VLR_ICMS_DESONERADO_DESCONTO = NULL,"
            " FLAG_CST_60_PARA_SPED = NULL");
    EXPECT_EQ(so(doc(gera("1"), "1001"), {"C100", "C190"}).size(), 3u);

    // a NULL key, date or amount declared without NULL of a document of the run stops the file, also
    // where the writers only sum it (VLR_IT, VLR_ISENTO_IT)
    confereParadas({
        {"UPDATE EST_NF_ENT_IT_SPED SET VLR_FRETE = NULL WHERE CD_DOC = 6",
         "UPDATE EST_NF_ENT_IT_SPED SET VLR_FRETE = 0 WHERE CD_DOC = 6", "VLR_FRETE", "NF 1006"},
        {"UPDATE EST_NF_ENT_IT_SPED SET VLR_IT = NULL WHERE CD_DOC = 6",
         "UPDATE EST_NF_ENT_IT_SPED SET VLR_IT = 10 WHERE CD_DOC = 6", "VLR_IT", "NF 1006"},
        {"UPDATE EST_NF_ENT_IT_SPED SET VLR_ISENTO_IT = NULL WHERE CD_DOC = 6",
         "UPDATE EST_NF_ENT_IT_SPED SET VLR_ISENTO_IT = 0 WHERE CD_DOC = 6", "VLR_ISENTO_IT", "NF 1006"},
        {"UPDATE EST_NF_ENT_IT_SPED SET DT_EMI_NF = NULL WHERE CD_DOC = 6",
         "UPDATE EST_NF_ENT_IT_SPED SET DT_EMI_NF = '2024-03-05' WHERE CD_DOC = 6", "DT_EMI_NF", "NF 1006"},
        // the entry date places the document in the period: NULL or not a date, the issue date keeps
        // it in the run
        {"UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = NULL WHERE CD_DOC = 7",
         "UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = '2024-03-06' WHERE CD_DOC = 7", "DT_ENT_SAI", "NF 1007"},
        {"UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = 'não é data' WHERE CD_DOC = 7",
         "UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = '2024-03-06' WHERE CD_DOC = 7", "DT_ENT_SAI", "NF 1007"},
        {"UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = '2024-03-45' WHERE CD_DOC = 7",
         "UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = '2024-03-06' WHERE CD_DOC = 7", "DT_ENT_SAI", "NF 1007"},
        {"UPDATE EST_NF_ENT_IT_SPED SET CD_DOC = NULL WHERE CD_DOC = 8",
         "UPDATE EST_NF_ENT_IT_SPED SET CD_DOC = 8 WHERE NR_DOC = 1008", "CD_DOC", "NF 1008"},
    });
    // an old document outside the period blocks nothing, whatever its dates
    executa("UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = NULL WHERE CD_DOC = 11"); // issued 05/01/2024
    EXPECT_TRUE(doc(gera("1"), "1011").empty());
}

// An entry's status reads one way for every writer: C100 would take a NULL STS_NF for a regular
// document, 0150, block B and the bills' COD_SIT for a cancelled one. A staged row that a writer reads
// without it stops naming column and document; a service entry (movement 32) stops only where the file
// reads services (block B, the branch's setting, the export file), for no writer reads it elsewhere.
TEST_F(Entradas, AStagedEntryWithoutItsStatusStopsWhereAWriterReadsIt)
{
    confereParadas({{"UPDATE EST_NF_ENT_IT_SPED SET STS_NF = NULL WHERE CD_DOC = 6",
                     "UPDATE EST_NF_ENT_IT_SPED SET STS_NF = 0 WHERE CD_DOC = 6", "coluna STS_NF",
                     "NF de entrada 1006 série A-1"}},
                   kErroValorNulo);
    executa("UPDATE EST_NF_ENT_IT_SPED SET STS_NF = NULL, TP_MOV = 32 WHERE CD_DOC = 6");
    struct Caso {
        const char* nome;
        int16_t blocoB, enviaServicos, exportacao;
        bool para;
    };
    const Caso casos[] = {
        {"services read nowhere", 0, 0, 0, false},
        {"block B", 1, 0, 0, true},
        {"services in C100", 0, 1, 0, true},
        {"export file", 0, 0, 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        g.mGeraBlocoB = c.blocoB;
        g.mEnviaNfeServicosEntC100 = c.enviaServicos;
        if (!c.para) {
            EXPECT_TRUE(doc(gera("1", c.exportacao), "1006").empty());
            continue;
        }
        try {
            gera("1", c.exportacao);
            ADD_FAILURE() << "the file must stop";
        } catch (const ErroSistema& e) {
            EXPECT_NE(
                e.descricao().find("coluna STS_NF do documento NF de entrada 1006 série A-1 da filial 1"),
                std::string::npos)
                << e.descricao();
        }
    }
}

// A denied or voided entry's status stops only where a writer reads it: not where the file leaves the
// entry out (layout 018, or the blocking setting) or writes its short line from the flag (016); it does
// in an export file that keeps the entry (its C190 follows the status), in a bill (which reads no flag),
// under a flag other than 1 up to 016 (written with the situation its status gives), and, up to 016 with
// block B, in a voided service note (B020 and B440 read its status); from 018 or under the blocking
// setting a flag other than 0 leaves the entry out. With block B, the branch's own simplified note (3A),
// which B030 reads whatever its flags, stops.
TEST_F(Entradas, ADeniedOrVoidedEntrysStatusStopsOnlyWhereAWriterReadsIt)
{
    struct Caso {
        const char* muda; // entry 6 without its STS_NF
        const char* versao;
        int16_t exportacao, bloqueia, blocoB;
        bool para;
    };
    const Caso casos[] = {
        {"NOTA_DENEGADA = 1", "018", 0, 0, 0, false},
        {"INUTILIZADO = 1", "018", 0, 0, 0, false},
        {"NOTA_DENEGADA = 1", "016", 0, 0, 0, false},
        {"INUTILIZADO = 1", "016", 0, 0, 0, false},
        {"INUTILIZADO = 2", "016", 0, 0, 0, true},
        {"NOTA_DENEGADA = 1", "018", 1, 0, 0, true},
        {"NOTA_DENEGADA = 1", "018", 1, 1, 0, false},
        {"NOTA_DENEGADA = 1", "018", 0, 1, 0, false},
        {"NOTA_DENEGADA = 1, TP_MOV = 45", "018", 0, 0, 0, true},
        {"INUTILIZADO = 1, TP_MOV = 32", "016", 0, 0, 1, true},
        {"INUTILIZADO = 1, TP_MOV = 32", "016", 0, 1, 1, true},
        {"NOTA_DENEGADA = 1, TP_MOV = 32", "016", 0, 0, 1, false},
        {"INUTILIZADO = 1, TP_MOV = 32", "018", 0, 0, 1, false},
        // from 018, or under the blocking setting, any flag other than 0 leaves the entry out
        {"NOTA_DENEGADA = 2", "018", 0, 0, 0, false},
        {"INUTILIZADO = 2", "018", 0, 0, 0, false},
        {"NOTA_DENEGADA = 2", "016", 0, 1, 0, false},
        {"NOTA_DENEGADA = 2", "016", 0, 0, 0, true},
        {"NOTA_DENEGADA = 2", "018", 1, 0, 0, true},
        // the branch's own simplified service note, which B030 reads whatever its flags
        {"NOTA_DENEGADA = 1, TP_MOV = 32, IND_OPER = 1, COD_MOD = '3A'", "018", 0, 1, 1, true},
        {"NOTA_DENEGADA = 1, TP_MOV = 32, IND_OPER = 1, COD_MOD = '3A'", "018", 1, 1, 1, true},
        {"NOTA_DENEGADA = 1, TP_MOV = 32, IND_OPER = 1, COD_MOD = '3A'", "018", 0, 1, 0, false},
        {"NOTA_DENEGADA = 1, TP_MOV = 32, COD_MOD = '3A'", "018", 0, 1, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.muda) + ", " + c.versao + ", export " + std::to_string(c.exportacao) +
                     ", blocking " + std::to_string(c.bloqueia) + ", block B " + std::to_string(c.blocoB));
        executa(std::string("UPDATE EST_NF_ENT_IT_SPED SET STS_NF = NULL, ") + c.muda + " WHERE CD_DOC = 6");
        g.mCodVersao = c.versao;
        g.mBloqueiaDenegadaInutilizada = c.bloqueia;
        g.mGeraBlocoB = c.blocoB;
        try {
            gera("1", c.exportacao);
            EXPECT_FALSE(c.para) << "the file must stop";
        } catch (const ErroSistema& e) {
            EXPECT_TRUE(c.para) << e.descricao();
            EXPECT_NE(
                e.descricao().find("coluna STS_NF do documento NF de entrada 1006 série A-1 da filial 1"),
                std::string::npos)
                << e.descricao();
        }
        executa("UPDATE EST_NF_ENT_IT_SPED SET STS_NF = 0, NOTA_DENEGADA = 0, INUTILIZADO = 0, TP_MOV = 1,"
                " IND_OPER = 0, COD_MOD = '1' WHERE CD_DOC = 6");
    }
}

// The DAR check reads the amounts of the rows C101 sums, those paid to the destination (UF_DESTINO 1): a
// row paid to the origin without its amount leaves C101 as it is; one paid to the destination without
// it, and one without UF_DESTINO whatever its amount, stop naming the column and the output invoice.
TEST_F(Entradas, TheDarCheckReadsTheAmountsOfTheRowsC101Sums)
{
    auto c101 = [&] { return so(doc(gera("1"), "1011"), {"C101"}); };
    const std::vector<std::string> antes = c101();
    ASSERT_EQ(antes, std::vector<std::string>{"|C101|1,50|0,00|12,50|"});
    executa("UPDATE EST_NF_SAI_DAR SET VLR_DAR_RECOLHER = NULL WHERE CD_NF = 500 AND CD_DAR = 3");
    EXPECT_EQ(c101(), antes);
    confereParadas({
        {"UPDATE EST_NF_SAI_DAR SET VLR_DAR_RECOLHER = NULL WHERE CD_NF = 500 AND CD_DAR = 2",
         "UPDATE EST_NF_SAI_DAR SET VLR_DAR_RECOLHER = 2.5 WHERE CD_NF = 500 AND CD_DAR = 2",
         "coluna VLR_DAR_RECOLHER", "documento 500"},
        {"UPDATE EST_NF_SAI_DAR SET UF_DESTINO = NULL WHERE CD_NF = 500 AND CD_DAR = 3",
         "UPDATE EST_NF_SAI_DAR SET UF_DESTINO = 0 WHERE CD_NF = 500 AND CD_DAR = 3", "coluna UF_DESTINO",
         "documento 500"},
        {"UPDATE EST_NF_SAI_DAR SET UF_DESTINO = NULL, VLR_DAR_RECOLHER = 7 WHERE CD_NF = 500 AND CD_DAR = 3",
         "UPDATE EST_NF_SAI_DAR SET UF_DESTINO = 0 WHERE CD_NF = 500 AND CD_DAR = 3", "coluna UF_DESTINO",
         "documento 500"},
    });
}

// A REAL beyond MONEY's range in an amount that the server would refuse stops the run naming branch,
// document and column, also where no register reads that amount (VLR_NF of a document that is not of
// movement type 58).
TEST_F(Entradas, AmountBeyondTheRangeStopsNamingBranchDocumentAndColumn)
{
    const std::vector<std::string> antes = gera("1");
    confereParadas(
        {
            {"UPDATE EST_NF_ENT_IT_SPED SET VLR_NF = 1e300 WHERE CD_DOC = 7",
             "UPDATE EST_NF_ENT_IT_SPED SET VLR_NF = 10 WHERE CD_DOC = 7", "coluna VLR_NF", "NF 1007"},
            {"UPDATE EST_NF_ENT_IT_SPED SET VLR_ICMS_IT = -1e300 WHERE CD_DOC = 6",
             "UPDATE EST_NF_ENT_IT_SPED SET VLR_ICMS_IT = 1.8 WHERE CD_DOC = 6", "coluna VLR_ICMS_IT",
             "NF 1006"},
            // within the program's numbers, beyond MONEY
            {"UPDATE EST_NF_ENT_IT_SPED SET QT_IT = 1e20 WHERE CD_DOC = 6",
             "UPDATE EST_NF_ENT_IT_SPED SET QT_IT = 1 WHERE CD_DOC = 6", "coluna QT_IT", "NF 1006"},
        },
        kErroEstouro);
    EXPECT_EQ(gera("1"), antes); // the cases leave the fixture as it was
}

TEST_F(Entradas, FileWithoutEntriesWritesNothingAndResetsTheDareTotal)
{
    g.mVlIcmsStDare = Decimal(5);
    EXPECT_TRUE(gera("9").empty());
    EXPECT_EQ(g.mVlIcmsStDare, Decimal(0));
}

TEST_F(Entradas, C101NeedsTheVersionAndAPositiveDar)
{
    g.mExisteApuracaoDifal = 1;
    auto c101 = [&] { return so(doc(gera("1"), "1011"), {"C101"}); };
    g.mCodVersao = "009";
    EXPECT_TRUE(c101().empty());
    g.mCodVersao = "010";
    EXPECT_EQ(c101(), std::vector<std::string>{"|C101|1,50|0,00|12,50|"});
    // a month without its DIFAL apuração still writes the document's DIFAL
    g.mExisteApuracaoDifal = 0;
    EXPECT_EQ(c101(), std::vector<std::string>{"|C101|1,50|0,00|12,50|"});
    executa("UPDATE EST_NF_SAI_DAR SET UF_DESTINO = 0");
    EXPECT_TRUE(c101().empty());
}

TEST_F(Entradas, PreAggregationOnTheEmbeddedEngine)
{
    CriaTabela_Entradas_C100(g, o, "1", tela);
    auto linhasDe = [&](const std::string& sql, const std::string& chave) {
        db::Recordset rs = AbreConsulta(sql);
        std::vector<std::string> r;
        for (; !rs.eof(); rs.moveNext())
            if (rs["COD_CONTROLE"].texto() == chave)
                r.push_back(rs["CST_ICMS"].texto() + " " + rs["CFOP"].texto() + " " +
                            rs["ALIQ_ICMS"].decimal().texto() + " " + rs["VLR_OPERACAO"].decimal().texto() +
                            " " + rs["VLR_BASE_ICMS"].decimal().texto());
        return r;
    };
    Monta_Sql_C190_Entrada(g, o, "1");
    // CST 010 with the flag becomes 060 with base and rate 0; movement type 58 takes VLR_NF once
    EXPECT_EQ(linhasDe(g.mSqlC190, "1-1-9"), std::vector<std::string>{"060 1403 0 150 0"});
    executa("UPDATE #ENTRADAS_C100 SET FLAG_CST_60_PARA_SPED = 0");
    EXPECT_EQ(linhasDe(g.mSqlC190, "1-1-9"),
              (std::vector<std::string>{"010 1403 18 150 80", "060 1403 0 150 0"}));
    // every staging row of the period has its groups, cancelled ones too
    EXPECT_EQ(linhasDe(g.mSqlC190, "1-1-2"), std::vector<std::string>{"000 1102 18 40 40"});

    // the electricity and water builder keeps movement types 45 and 46 only
    executa("UPDATE #ENTRADAS_C100 SET TP_MOV = 45 WHERE CD_DOC = 5");
    executa("UPDATE #ENTRADAS_C100 SET TP_MOV = 46 WHERE CD_DOC = 6");
    Monta_Sql_C190_Energia_Agua(g, o, "1");
    db::Recordset rs = AbreConsulta(g.mSqlC590);
    std::vector<std::string> chaves;
    for (; !rs.eof(); rs.moveNext())
        chaves.push_back(rs["COD_CONTROLE"].texto());
    EXPECT_EQ(chaves, (std::vector<std::string>{"1-1-5", "1-1-6"}));
}

TEST_F(Entradas, NfceBuilderOnTheEmbeddedEngine)
{
    executa(
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES (1, 1, 7, 1, "
        "'2024-03-05', 0, 1)");
    executa("INSERT INTO PDV_VD_PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_VD, CD_NFCE) VALUES (1, 1, 7, 70)");
    executa("INSERT INTO PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_NFCE) VALUES (1, 1, 70)");
    executa("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
            "VLR_DESC_TOT_RAT,"
            " CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT) VALUES"
            " (1, 1, 7, 1, '2024-03-05', 500, 1, 100, 0, 'T20', 18, 60),"
            " (1, 1, 7, 2, '2024-03-05', 501, 1, 30, 0, 'F60', 0, 0),"
            " (1, 1, 7, 3, '2024-03-05', 501, 1, 50, 0, 'T00', 18, 0),"
            " (1, 1, 7, 4, '2024-03-05', 501, 0, 999, 0, 'T00', 18, 0)");
    Monta_Sql_C190_NFCe(g, o, "1");
    db::Recordset rs = AbreConsulta(g.mSqlC190);
    std::vector<std::string> r;
    for (; !rs.eof(); rs.moveNext())
        r.push_back(rs["COD_CONTROLE"].texto() + " " + rs["CST_ICMS"].texto() + " " + rs["CFOP"].texto() +
                    " " + rs["TX_ICMS_IT"].decimal().texto() + " " + rs["VLR_CONT"].decimal().texto() + " " +
                    rs["VLR_TOT_BASE"].decimal().texto() + " " + rs["Vlr_Imposto"].decimal().texto());
    EXPECT_EQ(r, (std::vector<std::string>{"1-1-7 00 5.102 18 50 50 9", "1-1-7 20 5.102 10.8 100 100 10.8",
                                           "1-1-7 60 5.405 0 30 0 0"}));
}

TEST(EntradaC190, LineRules)
{
    ContextoGeracao g;
    g.mUfFilial = "DF";
    auto grupo = [](const char* cst, int op, int base) {
        EntradaC190 e;
        e.cst = cst;
        e.cfop = "1.102";
        e.aliquota = Decimal(18);
        e.vlrOperacao = Decimal(op);
        e.vlrBaseIcms = Decimal(base);
        e.vlrIcms = Decimal(base) * Decimal(18) / Decimal(100);
        return e;
    };
    struct Caso {
        const char* nome;
        EntradaC190 e;
        std::string uf;
        int16_t exportacao;
        std::string linha;
    };
    EntradaC190 st = grupo("010", 100, 100);
    st.vlrIcmsSubs = Decimal(18);
    st.vlrBaseSubs = Decimal(120);
    st.vlrIpi = Decimal(5);
    st.vlrFrete = Decimal(3);
    st.vlrFecopSt = Decimal(1);
    st.vlrOutrasDespesas = Decimal(2);
    EntradaC190 dare = grupo("000", 100, 100);
    dare.icmsDare = Decimal(5);
    dare.vlrIcmsDesonerado = Decimal(3);
    EntradaC190 dareDesconto = dare;
    dareDesconto.flagDesoneradoDesconto = 1;
    EntradaC190 saida = dareDesconto;
    saida.indOper = 1;
    EntradaC190 micro = grupo("000", 100, 100);
    micro.flagMicroEmpresa = 1;
    EntradaC190 fracao = grupo("020", 100, 80);
    fracao.aliquota = *Decimal::deTexto("12.345");
    const std::vector<Caso> casos = {
        {"CST 020 with a base above the value", grupo("020", 100, 120), "DF", 0,
         "|C190|020|1102|18|100,00|120,00|21,60|0|0|0|0||"},
        {"CST 020 with a reduced base", grupo("020", 100, 80), "DF", 0,
         "|C190|020|1102|18|100,00|80,00|14,40|0|0|20,00|0||"},
        {"CST 070 with a reduced base", grupo("070", 100, 80), "DF", 0,
         "|C190|070|1102|18|100,00|80,00|14,40|0|0|20,00|0||"},
        {"ST and IPI in a normal file", st, "DF", 0, "|C190|010|1102|18|129,00|100,00|18,00|0|0|0|0||"},
        {"ST and IPI in an export file", st, "DF", 1,
         "|C190|010|1102|18|129,00|100,00|18,00|120,00|19,00|0|5,00||"},
        {"DARE on a received invoice", dare, "DF", 0, "|C190|000|1102|18|95,00|100,00|18,00|0|0|0|0||"},
        {"DARE and desonerated as discount", dareDesconto, "DF", 0,
         "|C190|000|1102|18|92,00|100,00|18,00|0|0|0|0||"},
        {"an output operation ignores both", saida, "DF", 0,
         "|C190|000|1102|18|100,00|100,00|18,00|0|0|0|0||"},
        {"micro-enterprise in RO", micro, "RO", 0, "|C190|000|1102|0|100,00|0|0|0|0|0|0||"},
        {"micro-enterprise elsewhere", micro, "DF", 0, "|C190|000|1102|18|100,00|100,00|18,00|0|0|0|0||"},
        {"a rate with three decimals", fracao, "DF", 0,
         "|C190|020|1102|12,35|100,00|80,00|14,40|0|0|20,00|0||"},
    };
    for (const Caso& c : casos) {
        g.mUfFilial = c.uf;
        g.mGeraExportacao = c.exportacao;
        EXPECT_EQ(RegistroC190(LinhaC190Entrada(c.e, g)).linha(), c.linha) << c.nome;
    }
}

TEST(EntradaC190, GeraLogErroAppendsNumberAndValue)
{
    teste::RaizTemporaria raiz;
    Gera_LogErro("123", *Decimal::deTexto("45.5"));
    Gera_LogErro("12345678", Decimal(7));
    std::ifstream in(MapeiaCaminhoWindows("c:\\LogDIFAL.txt"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "0000123;45,5\r\n12345678;7\r\n");
}

TEST_F(Entradas, WholeFilesPassTheStructuralAndBlockCChecks)
{
    teste::UIRoteirizada ui;
    o.MSK_DT1 = "01/03/2024";
    o.MSK_DT2 = "31/03/2024";
    g.mNomeGrupoEconomico = "GRUPO";
    executa("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, "
            "'GERAR_SPED_FISCAL_EXPORTACAO', '1')");
    o.CHK_NF_COMPL_DARE = true;
    ASSERT_TRUE(GeraArquivos(g, o, {1, 2, 3, 4, 5, 6}, tela));
    int arquivos = 0;
    std::set<std::string> vistas; // lines whose presence somewhere the scenario needs
    for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL"))) {
        ++arquivos;
        std::vector<std::string> linhas = teste::leLinhasFiscais(e.path());
        for (const std::string& l : linhas)
            if (l.rfind("|C195|", 0) == 0 || l.rfind("|0450|", 0) == 0 || l.rfind("|0460|", 0) == 0 ||
                l.rfind("|C173|", 0) == 0)
                vistas.insert(l.substr(0, 11));
        EXPECT_GT(std::count_if(linhas.begin(), linhas.end(),
                                [](const std::string& l) { return l.rfind("|C190|", 0) == 0; }),
                  0)
            << e.path();
        for (const std::string& p : teste::confereArquivoSped(e.path())) {
            bool pendente = false; // the openers and lines of blocks still written by stand-ins
            for (const char* r : {"D001", "E001", "E100", "1001", "1010"})
                pendente = pendente || p.find(r) != std::string::npos;
            EXPECT_TRUE(pendente) << e.path() << ": " << p;
        }
        for (const std::string& p : teste::confereReferenciasBloco0(linhas))
            ADD_FAILURE() << e.path() << ": " << p;
        for (const std::string& p : teste::confereReferenciasBlocoC(linhas))
            ADD_FAILURE() << e.path() << ": " << p;
        // movement type 58, the CST-60 flag and the DARE documents differ by design
        for (const std::string& p : teste::confereSomasC190(linhas, {"1009", "1013", "1016", "6000"}))
            ADD_FAILURE() << e.path() << ": " << p;
    }
    EXPECT_EQ(arquivos, 6);
    for (const char* l : {"|0450|DARE|", "|0450|CANNF", "|0460|994|I", "|0460|993|I", "|C195|994|I",
                          "|C195|993|I", "|C173|AB12|"})
        EXPECT_TRUE(vistas.count(l)) << l;
}

TEST_F(Entradas, ComplementsGroupsInOrderAndOnlyWhereTheyApply)
{
    // no C111 without a process (the late cancellation without its protocol, the DARE); an unpaid
    // DARE's payment date is its due date
    const std::vector<std::string> ambos = {
        "|C110|CANNFE|CANCELAMENTO EXTEMPORANEO DE NOTA FISCAL ELETRONICA|",
        "|C110|DARE|ICMS SUBSTITUICAO OPERACAO POSTERIOR|", "|C112|1|DF|123||1234,50|10032024|10032024|"};
    o.CHK_NF_COMPL_DARE = true;
    EXPECT_EQ(so(doc(gera("1"), "1014"), {"C110", "C111", "C112"}), ambos);
    // in MG the DARE goes to the adjustments; without the box there is no DARE group
    g.mUfFilial = "MG";
    EXPECT_EQ(so(doc(gera("1"), "1014"), {"C110", "C111", "C112"}),
              std::vector<std::string>(ambos.begin(), ambos.begin() + 1));
    g.mUfFilial = "DF";
    o.CHK_NF_COMPL_DARE = false;
    EXPECT_EQ(so(doc(gera("1"), "1014"), {"C110", "C111", "C112"}).size(), 1u);
    // the cancellation's protocol is the process of its C111
    executa("UPDATE EST_NF_ENT_IT_SPED SET PROTOCOLO_CANCEL = '353240000012345' WHERE CD_DOC = 14");
    EXPECT_EQ(so(doc(gera("1"), "1014"), {"C111"}), std::vector<std::string>{"|C111|353240000012345|0|"});
    executa("UPDATE EST_NF_ENT_IT_SPED SET PROTOCOLO_CANCEL = NULL WHERE CD_DOC = 14");

    // VALOR_DARE is a Brazilian number; anything else stops the file naming the document
    o.CHK_NF_COMPL_DARE = true;
    executa("UPDATE EST_NF_ENT_IT_SPED SET VALOR_DARE = '12,3x' WHERE CD_DOC = 14");
    try {
        gera("1");
        FAIL();
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("NF 1014"), std::string::npos) << e.descricao();
    }
}

TEST_F(Entradas, ItemLinesNormalAndExport)
{
    g.mCodVersao = "013";
    std::vector<std::string> linhas = gera("1");
    const std::string fim = "0|0|0||||0|0|0||0,00|0|||0,00||0,00|0,00|||0,00||0|";
    // DARE: the item's ICMS-ST leaves VL_ITEM; without DARE it is in it
    EXPECT_EQ(so(doc(linhas, "1014"), {"C170"}),
              std::vector<std::string>{
                  "|C170|1|501|PARACETAMOL 750MG|5|UN|50,00|0,00|0|060|1403|001|0,00|0,00|0,00|" + fim});
    EXPECT_EQ(so(doc(linhas, "1013"), {"C170"}).at(0),
              "|C170|1|501|PARACETAMOL 750MG|20|UN|223,00|0,00|0|010|1403|001|200,00|18,00|36,00|" + fim);
    // a complementary NF-e with quantity 0: empty QTD
    EXPECT_EQ(so(doc(linhas, "1015"), {"C170"}).at(0),
              "|C170|1|500|DIPIRONA 500MG||UN|0,00|0,00|0|000|1102|001|8,00|18,00|1,44|" + fim);
    // CST 110 with the flag: 160 and no ICMS
    EXPECT_EQ(so(doc(linhas, "1016"), {"C170"}).at(0),
              "|C170|1|501|PARACETAMOL 750MG|3|UN|30,00|0,00|0|160|1403|001|0,00|0,00|0,00|" + fim);
    // the cancelled document has no item lines in a normal file
    EXPECT_TRUE(so(doc(linhas, "1002"), {"C170"}).empty());

    // 012: 37 fields, the last the empty COD_CTA
    g.mCodVersao = "012";
    EXPECT_EQ(so(doc(gera("1"), "1015"), {"C170"}).at(0),
              "|C170|1|500|DIPIRONA 500MG||UN|0,00|0,00|0|000|1102|001|8,00|18,00|1,44|"
              "0|0|0||||0|0|0||0,00|0|||0,00||0,00|0,00|||0,00||");

    // export: every document's items, QTD 0 written, ST and IPI fields, no CST-60 rule
    g.mCodVersao = "013";
    linhas = gera("1", 1);
    const std::string fimX = "||||0,00|0,00|0,00|00|0,00|0|||0,00|00|0,00|0,00|||0,00||0|";
    EXPECT_EQ(so(doc(linhas, "1013"), {"C170"}).at(0),
              "|C170|1|501|PARACETAMOL "
              "750MG|20|UN|205,00|0,00|0|010|1403|001|200,00|18,00|36,00|100,00|18,00|19,00||||"
              "200,00|2,50|5,00|00|0,00|0|||0,00|00|0,00|0,00|||0,00||0|");
    EXPECT_EQ(so(doc(linhas, "1015"), {"C170"}).at(0),
              "|C170|1|500|DIPIRONA 500MG|0|UN|0,00|0,00|0|000|1102|001|8,00|18,00|1,44|0,00|0,00|0,00" +
                  fimX);
    EXPECT_EQ(so(doc(linhas, "1016"), {"C170"}).at(0),
              "|C170|1|501|PARACETAMOL 750MG|3|UN|30,00|0,00|0|110|1403|001|30,00|18,00|5,40|0,00|0,00|0,00" +
                  fimX);
    EXPECT_EQ(so(doc(linhas, "1002"), {"C170"}).size(), 1u);

    // a micro-enterprise supplier in RO: no ICMS values, the CST kept
    g.mUfFilial = "RO";
    EXPECT_EQ(so(gera("4"), {"C170"}).at(1),
              "|C170|2|501|PARACETAMOL 750MG|20|UN|200,00|0,00|0|000|1102|001|0,00|0,00|0,00|" + fim);
}

TEST_F(Entradas, LotLines)
{
    const std::vector<std::string> lote = {"|C173|AB12|0||31052026|0|2|12,50|"};
    EXPECT_EQ(so(doc(gera("1"), "1017"), {"C173"}), lote); // "0" and NULL give none
    EXPECT_EQ(so(doc(gera("1", 1), "1017"), {"C173"}), lote);
    o.CHK_NAO_GERAR_CONTROLE_LOTE = true;
    EXPECT_TRUE(so(gera("1"), {"C173"}).empty());

    struct Caso {
        db::Valor lote;
        bool informado;
    };
    for (const Caso& c :
         {Caso{std::string("AB12"), true}, Caso{std::string(" 7 "), true}, Caso{std::string("0"), false},
          Caso{std::string("-3"), false}, Caso{std::string("  "), false}, Caso{db::Valor(), false}})
        EXPECT_EQ(LoteInformado(c.lote), c.informado) << c.lote.textoOu("NULL");
}

TEST_F(Entradas, ParanaDifalAndSimplesAdjustments)
{
    g.mUfFilial = "PR";
    g.mObsDifalAtivo = {997, "DIFAL ativo", "PR020001"};
    g.mObsDifalUsoConsumo = {996, "DIFAL uso", "PR020002"};
    g.mObsIcmsSimples = {995, "Simples", "PR020003"};
    std::vector<std::string> linhas = gera("5");
    EXPECT_EQ(so(doc(linhas, "5000"), {"C195", "C197"}),
              (std::vector<std::string>{"|C195|000997|DIFAL ativo|",
                                        "|C197|PR020001|DIFAL ativo||500,00|12,00|43,21|19,00|"}));
    EXPECT_EQ(so(doc(linhas, "5100"), {"C195", "C197"}),
              (std::vector<std::string>{"|C195|000996|DIFAL uso|",
                                        "|C197|PR020002|DIFAL uso||500,00|12,00|43,21|19,00|"}));
    for (const char* semDifal : {"5200", "5300", "5400"}) // movement 5; from PR; item rate = branch rate
        EXPECT_TRUE(so(doc(linhas, semDifal), {"C195", "C197"}).empty()) << semDifal;
    EXPECT_EQ(
        so(doc(linhas, "5500"), {"C195", "C197"}),
        (std::vector<std::string>{"|C195|000995|Simples|", "|C197|PR020003|Simples||100,00|3,50|3,50||"}));

    // a rule without its 0460 line writes nothing for it
    g.mObsDifalAtivo = {};
    EXPECT_TRUE(so(doc(gera("5"), "5000"), {"C195", "C197"}).empty());
    EXPECT_EQ(DifalEntrada(Decimal(500), Decimal(19), Decimal(0)).arredondado(2),
              *Decimal::deTexto("117.28"));
}

TEST_F(Entradas, MissingRateStopsTheFileAndLeavesNoFile)
{
    g.mUfFilial = "PR";
    g.mObsDifalAtivo = {997, "DIFAL ativo", "PR020001"};
    executa("DELETE FROM EST_TRIB_ALIQ_ICMS WHERE UF_ORIG = 'SP' AND UF_DEST = 'PR'");
    try {
        gera("5");
        FAIL() << "a missing interstate rate must stop the file";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("NF 5000"), std::string::npos) << e.descricao();
        EXPECT_NE(e.descricao().find("origem SP, destino PR"), std::string::npos) << e.descricao();
    }
    // a branch rate of 100 stops it too
    executa("INSERT INTO EST_TRIB_ALIQ_ICMS (UF_ORIG, UF_DEST, ALIQ_ICMS) VALUES ('SP', 'PR', 12)");
    executa("UPDATE EST_TRIB_ALIQ_ICMS SET ALIQ_ICMS = 100 WHERE UF_ORIG = 'PR' AND UF_DEST = 'PR'");
    EXPECT_THROW(gera("5"), ErroSistema);
}

TEST_F(Entradas, MinasGeraisDareAdjustments)
{
    g.mUfFilial = "MG";
    g.mCodAjC197 = "MG70000001";
    fixas = {"994"};
    std::vector<std::string> linhas = gera("6");
    EXPECT_EQ(so(linhas, {"C195", "C197"}),
              (std::vector<std::string>{"|C195|994|ICMS ST Interna - Recolhimento por operação|",
                                        "|C197|MG70000001||500|100,00||18,00|0|"}));
    EXPECT_EQ(g.mVlIcmsStDare, Decimal(18));
    // without the 0460 994 line of the file there is no C195 994
    fixas.clear();
    EXPECT_TRUE(so(gera("6"), {"C195", "C197"}).empty());
    EXPECT_EQ(g.mVlIcmsStDare, Decimal(0));
}

TEST_F(Entradas, SaoPauloRetainedAndSubstitutedByCfop)
{
    g.mUfFilial = "SP";
    g.mInfIsentosOutrosSt = 1;
    g.mCodAjusteStRetidoEnt = "SP10090719";
    g.mCodAjusteIsentoEnt = "SP10090721";
    fixas = {"993"};
    EXPECT_EQ(
        so(gera("3"), {"C195", "C197"}),
        (std::vector<std::string>{"|C195|993|Isentos/Não Tributados,Outros e de ICMS ST|",
                                  "|C197|SP10090719|1403||||10,00||", "|C197|SP10090721|1403|||||90,00|"}));
    fixas.clear();
    EXPECT_TRUE(so(gera("3"), {"C195", "C197"}).empty());
}

TEST_F(Entradas, StatusTextsAndProgressThroughTheWindowDoor)
{
    teste::TelaGravada t;
    TelaDaExecucao porta(g, t);
    o.CHK_NF_COMPL_DARE = true;
    std::vector<std::string> linhas = gera("1,2");
    std::vector<std::string> registros;
    for (const std::string& s : t.status)
        if (s.rfind("Registro:", 0) == 0) registros.push_back(s);
    const std::string complemento = "Registro: Informação complementar - Gerando... Filial  1,2";
    EXPECT_EQ(registros,
              (std::vector<std::string>{"Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) 1,2",
                                        "Registro: Notas Fiscais de Entrada - Gerando... Filial 001",
                                        complemento, complemento}));
    // one step per item row the writer reads (denied ones are left out from 017 on), then the bar back to 0
    EXPECT_EQ(t.passos,
              static_cast<long>(
                  AbreConsulta("SELECT CD_DOC FROM #ENTRADAS_C100 WHERE NOTA_DENEGADA = 0").recordCount()));
    EXPECT_EQ(t.barra.back(), "zera");
}
