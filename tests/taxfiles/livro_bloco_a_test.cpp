// The electronic book's service invoices of block A (A020/A200) on the Federal District fixture: a
// document whose first item has no base, one code in both views, a cancelled invoice and one of
// another status, the series forms, item amounts; and the whole book with its structural check.
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/livro.h"

#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/tela_teste_livro.h"
#include "support/ui_roteirizada.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

// Service invoices of April 2025 (columns: view, CD_DOC, STS_NF, SERIE, NR_DOC, item, product,
// quantity, value, item base, TP_SR_NFE, CHAVE_NFE).
const char* kServicos = R"(
INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_PART, COD_MOD, STS_NF, SERIE,
  NR_DOC, DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_DESC, VLR_MERC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, CD_NT_OP,
  POSSUI_DUPL, TP_SR_NFE, CHAVE_NFE, TP_MOV, NUM_ITEM, COD_ITEM, QT_IT, VLR_DESC_IT, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT,
  VLR_ITEM, CFOP) VALUES
 (1, 1, 10, 1, 0, 'CLI', 10, 10, '1', 0, 'U1', 501, '2025-04-02', '2025-04-02', 31, NULL, 30, 1, 21, 1.05, 933, 1, 0, '', 32, 1, 20, 1, NULL, 0, 0, 0, 10, '5.933'),
 (1, 1, 10, 1, 0, 'CLI', 10, 10, '1', 0, 'U1', 501, '2025-04-02', '2025-04-02', 31, NULL, 30, 1, 21, 1.05, 933, 1, 0, '', 32, 2, 21, 2, 0.5, 21, 5, 1.05, 10.5, '5.933'),
 (1, 1, 11, 1, 0, 'CLI', 2, 2, '1', 1, 'u1', 502, '2025-04-03', '2025-04-03', 50, 0, 50, 0, 50, 2.5, 933, 0, 0, '', 32, 1, 20, 1, 0, 50, 5, 2.5, 50, '5.933'),
 (1, 1, 12, 1, 0, 'CLI', 2, 2, '1', 2, 'A-12 B', 503, '2025-04-04', '2025-04-04', 9, 0, 9, 0, 9, 0.45, 933, 0, 0, '', 32, 1, 20, 3, 0, 9, 5, 0.45, -3, '5.933');
INSERT INTO V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_PART, COD_MOD, STS_NF, SERIE,
  NR_DOC, DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_DESC, VLR_MERC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, CD_NT_OP,
  POSSUI_DUPL, TP_SR_NFE, CHAVE_NFE, TP_MOV, NUM_ITEM, COD_ITEM, QT_IT, VLR_DESC_IT, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT,
  VLR_ITEM, CFOP) VALUES
 (1, 1, 10, 0, 1, 'FOR', 50, 50, '1', 0, 'S-123', 9001, '2025-04-05', '2025-04-06', 100, 2, 98, 0, 100, 2, 1933, 0, 1, 'K', 32, 1, 13, 1, 0, 100, 2, 2, 100, '1.933');
)";

class LivroBlocoA : public ::testing::Test {
  protected:
    LivroBlocoA() : banco_(teste::fixtureLivro("livro_df.sql") + kServicos)
    {
        gCodEmpresa = 1;
        g.mFilialAtual = 1;
        o.MSK_DT1 = "01/04/2025";
        o.MSK_DT2 = "30/04/2025";
        o.CHK_GERAR_ISS = false;
    }

    Linhas escreve()
    {
        fs::path destino = pasta_ / "a.txt";
        {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            GeraReg_Livro_A020_NotaFiscalServico(g, o, "1", "5300108", tela);
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        return teste::leLinhasFiscais(destino);
    }

    teste::BancoTeste banco_;
    teste::PastaTemporaria pasta_;
    ContextoGeracao g;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
};

} // namespace

TEST_F(LivroBlocoA, DocumentsAndItems)
{
    EXPECT_EQ(
        escreve(),
        (Linhas{
            // the first item has no base: the A020 comes from the second, which is item 1
            "|A020|1|0|CLI10|01|00|U||501|02042025|9101|5300108|933|31,00|1|0,00|0,00|0,00|0,00|0,00|1,00|21,"
            "00|"
            "1,05|30,00|0,00||",
            "|A200|1|0000000021|10,500|2,000|UN|21,00|0,50|00|21,00|5,00|1,05|",
            // cancelled: no participant, "02", amounts empty, no item
            "|A020|1|0||01|02|1||502|03042025|9101|5300108|933||0||||||||||||",
            // another status: its amounts, no item; a value of -3 is never written
            "|A020|1|0|CLI2|01|00|12||503|04042025|9101|5300108|933|9,00|0|0,00|0,00|0,00|0,00|0,00|0,00|9,"
            "00|"
            "0,45|9,00|0,00||",
            // the received invoice of the same CD_DOC 10 is a document of its own; its series "S-123" is
            // written as its digits
            "|A020|0|1|FOR50|55|00|123||9001|05042025|8001|5300108|1933|100,00|0|0,00|2,00|0,00|0,00|0,00|"
            "0,00|100,00|2,00|100,00|0,00||",
            "|A200|1|0000000013|100,000|1,000|UN|100,00|0,00|00|100,00|2,00|2,00|",
        }));
}

TEST_F(LivroBlocoA, ValuesOfTheItemAndIssuedInvoicesWithoutAKey)
{
    gConexao.executa("UPDATE V_SPED_EST_NF_SAI SET STS_NF = 0 WHERE CD_DOC = 12");
    // a negative unit value has no sign in the book's layout: the file stops instead of losing it
    EXPECT_THROW(escreve(), ErroSistema);
    gConexao.executa("UPDATE V_SPED_EST_NF_SAI SET VLR_ITEM = 3 WHERE CD_DOC = 12");
    Linhas l = escreve();
    EXPECT_NE(std::find(l.begin(), l.end(), "|A200|1|0000000020|3,000|3,000|UN|9,00|0,00|00|9,00|5,00|0,45|"),
              l.end());
    // with the setting, issued electronic invoices need their key; received ones are not filtered
    gConexao.executa("UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = 1 WHERE CD_DOC = 12");
    g.mBloqueiaNfSaiSemChave = "0";
    l = escreve();
    EXPECT_EQ(std::count_if(l.begin(), l.end(),
                            [](const std::string& s) { return s.find("|503|") != std::string::npos; }),
              0);
    EXPECT_EQ(
        std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("|A020|0|", 0) == 0; }),
        1);
}

// A NULL series kind is paper where the invoice has no key: block A keeps it under the branch's filter
// of invoices without a key, with its own model; with a key the book stops naming it.
TEST_F(LivroBlocoA, ANullKindWithoutAKeyIsAPaperInvoice)
{
    gConexao.executa("UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = NULL WHERE CD_DOC = 10");
    g.mBloqueiaNfSaiSemChave = "1";
    const Linhas l = escreve();
    EXPECT_NE(std::find_if(l.begin(), l.end(),
                           [](const std::string& s) { return s.rfind("|A020|1|0|CLI10|01|00|U||501|", 0) == 0; }),
              l.end())
        << ::testing::PrintToString(l);
    gConexao.executa("UPDATE V_SPED_EST_NF_SAI SET CHAVE_NFE = '53250411222333000181550010000005011000005014'"
                     " WHERE CD_DOC = 10");
    try {
        GeraArquivo_Livro(g, o, "1", 0, tela);
        ADD_FAILURE() << "sem exceção";
    } catch (const ErroSistema& e) {
        EXPECT_NE(std::string(e.what()).find("coluna TP_SR_NFE do documento NF de saída 501 da filial 1"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(LivroBlocoA, ANullAmountStopsNamingTheDocument)
{
    gConexao.executa("UPDATE V_SPED_EST_NF_ENT SET VLR_NF = NULL WHERE CD_DOC = 10");
    try {
        escreve();
        ADD_FAILURE() << "sem exceção";
    } catch (const ErroSistema& e) {
        EXPECT_NE(std::string(e.what()).find("9001"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("VLR_NF"), std::string::npos) << e.what();
    }
}

TEST_F(LivroBlocoA, TheBookWithBlockAPassesTheStructuralCheck)
{
    GeraArquivo_Livro(g, o, "1", 0, tela);
    fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
    for (const std::string& p : teste::confereArquivoLivro(f))
        ADD_FAILURE() << p;
    Linhas l = teste::leLinhasFiscais(f);
    EXPECT_NE(std::find(l.begin(), l.end(), "|9900|A020|4|"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "|9900|A200|2|"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "|A990|8|"), l.end());
}

namespace {

// Coupons of 10/04/2025: till 1 with two reductions Z that day, till 2 without one.
const char* kCupons = R"(
INSERT INTO PDV_CX (CD_EMP, CD_FILIAL, CD_CX, FLAG_NFCE, NR_SERIE_IMP) VALUES (1, 1, 1, 0, 'SER1'), (1, 1, 2, 0, 'SER2');
INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, CD_CTR, CONT_REINICIO, CONT_RED_Z) VALUES
 (1, 1, 1, '2025-04-10', 8, 1, 51), (1, 1, 1, '2025-04-10', 7, 1, 50);
INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, CGC_CPF, NR_ECF, VLR_LIQ_VD) VALUES
 (1, 1, 100, 1, '2025-04-10', 0, 0, '123.456.789-09', 200, 118),
 (1, 1, 101, 2, '2025-04-10', 0, 0, NULL, 300, 10),
 (1, 1, 102, 1, '2025-04-10', 1, 0, '11.222.333/0001-80', 201, 10);
INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, TX_ICMS_IT, TIPO_IMPOSTO, QT_IT, VLR_IT) VALUES
 (1, 1, 100, 1, '2025-04-10', 30, 1, 18, 18, 0, 1, 20),
 (1, 1, 100, 2, '2025-04-10', 31, 1, 100, 5, 1, 2, 50),
 (1, 1, 100, 3, '2025-04-10', 33, 2, 30, 5, 1, 1, 30),
 (1, 1, 101, 1, '2025-04-10', 31, 1, 10, 5, 1, 1, 10),
 (1, 1, 102, 1, '2025-04-10', 32, 0, 10, 2, 1, 1, 10);
)";

class LivroCuponsServico : public LivroBlocoA {};

} // namespace

TEST_F(LivroCuponsServico, CouponsWithServiceItems)
{
    gConexao.executa(kCupons);
    teste::UIRoteirizada ui;
    fs::path destino = pasta_ / "cupons.txt";
    {
        ArquivoFiscal arquivo(destino);
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_A350_CuponsServico(g, o, "1", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(
        teste::leLinhasFiscais(destino),
        (Linhas{
            // one map of the day (the lowest CD_CTR); the goods item and the cancelled service item
            // count in the header only
            "|A350|12345678909||2D|00|1|SER1|1|50|200|10042025|9101|118,00|30,00|0,00|30,00|0,00|2,00|2,00|"
            "0,00|0,00|0,00|100,00|5,00|0,00|0,00|0,00|",
            "|A360|1|0000000031|50,000|2,000|0|UN|100,00|0,00|0,00|0,00|00|100,00|5,00|5,00|0,00|0,00|0,00|",
            // a cancelled sale: situation 02, no amounts; the invalid CNPJ is left out after its box
            "|A350|||2D|02|1|SER1|1|50|201|10042025|||||||||||||||||",
            "|A360|1|0000000032|10,000|1,000|0|UN|10,00|0,00|0,00|0,00|00|10,00|2,00|0,20|0,00|0,00|0,00|",
        }));
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "CGC ou CPF Incorreto, Por favor Verifique!");
}
