// The electronic book's block C on the Federal District fixtures: invoices with their instalments,
// retained taxes and items (C020 to C305), fiscal-printer coupons (C600/C605) and their totals per
// CFOP, electricity invoices (C700), and the whole book with its structural check.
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
#include "support/tela_teste_livro.h"
#include "support/ui_roteirizada.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

// Electricity invoices of April 2025 (TP_MOV 45) and a water invoice (46) that C700 does not read.
const char* kEnergia = R"(
INSERT INTO V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DOC, IND_OPER, TIPO_PART, CD_ORIG, COD_PART, STS_NF, SERIE, NR_DOC,
  DT_EMI_NF, DT_ENT_SAI, CFOP, VLR_NF, VLR_DESC, VLR_MERC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, TP_MOV,
  NUM_ITEM) VALUES
 (1, 1, 40, 0, 'FOR', 60, 60, 0, 'UNI', 7001, '2025-04-01', '2025-04-03', '1.253', 250.5, NULL, 250.5, 1, 200, 50, 45, 1),
 (1, 1, 40, 0, 'FOR', 60, 60, 0, 'UNI', 7001, '2025-04-01', '2025-04-03', '1.253', 250.5, NULL, 250.5, 1, 200, 50, 45, 2),
 (1, 1, 40, 0, 'FOR', 60, 60, 0, 'UNI', 7001, '2025-04-01', '2025-04-03', '1.253', 250.5, NULL, 250.5, 1, 200, 50, 45, 3),
 (1, 1, 41, 0, 'FOR', 60, 60, 1, 'A1B2C3D4', 7002, '2025-04-02', '2025-04-04', '1253', 90, 0, 90, 0, 90, 22.5, 45, 1),
 (1, 1, 42, 0, 'FOR', 60, 60, 2, '', 7003, '2025-04-02', '2025-04-05', '1.253', 10, 1, 11, 0, 0, 0, 45, 1),
 (1, 1, 43, 0, 'FOR', 61, 61, 0, '1', 7004, '2025-04-02', '2025-04-05', '1.253', 10, 0, 10, 0, 10, 1, 46, 1);
)";

} // namespace

TEST(LivroEnergia, OneLinePerDocument)
{
    teste::BancoTeste banco(teste::fixtureLivro("livro_df.sql") + kEnergia);
    gCodEmpresa = 1;
    OpcoesGeracao o;
    o.MSK_DT1 = "01/04/2025";
    o.MSK_DT2 = "30/04/2025";
    ContextoGeracao g;
    teste::TelaRegistro tela;
    teste::PastaTemporaria pasta;
    {
        ArquivoFiscal arquivo(pasta / "c700.txt");
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_C700_NF_EnergiaEletrica(g, o, "1", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(
        teste::leLinhasFiscais(pasta / "c700.txt"),
        (Linhas{
            // three items, one line; a NULL discount reads 0
            "|C700|0|1|FOR60|06|00|U||99|7001|01042025|03042025|1253|250,50|0,00|250,50|50,50|0|1,00|200,00|"
            "50,00||",
            // cancelled: no participant, "02", every amount "0"; the series its digits, the four the field
            // takes
            "|C700|0|1||06|02|1234||99|7002|02042025|04042025|1253|0|0|0|0|0|0|0|0||",
            // another status: no participant, "00" and its amounts; a series without digits is empty
            "|C700|0|1||06|00|||99|7003|02042025|05042025|1253|10,00|1,00|11,00|11,00|0|0,00|0,00|0,00||",
        }));
}

namespace {

class LivroBlocoC : public ::testing::Test {
  protected:
    LivroBlocoC() : banco_(teste::fixtureLivro("livro_df.sql") + teste::fixtureLivro("bloco_c_df.sql"))
    {
        gCodEmpresa = 1;
        g.mFilialAtual = 1;
        o.MSK_DT1 = "01/04/2025";
        o.MSK_DT2 = "30/04/2025";
    }

    // the book's registers are not the EFD's: no layout check
    Linhas escreve(const std::function<void()>& escritor)
    {
        return teste::linhasEscritas(g, pasta_ / "c.txt", escritor, false);
    }

    Linhas documentos()
    {
        return escreve([&] {
            GeraReg_Livro_C020_DocumentoFiscal(g, o, "1,2", 0, tela);
            GeraReg_Livro_C020_DocumentoFiscal(g, o, "1,2", 1, tela);
        });
    }

    Linhas cupons()
    {
        return escreve([&] { GeraReg_Livro_C600_CuponsFiscais_Icms(g, o, "1,2", tela); });
    }

    teste::BancoTeste banco_;
    teste::PastaTemporaria pasta_;
    ContextoGeracao g;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
};

} // namespace

TEST_F(LivroBlocoC, InvoicesWithInstalmentsAndItems)
{
    EXPECT_EQ(
        documentos(),
        (Linhas{
            // NF-e: series U1 is "U", CFOP 1.102 is 1102, a NULL discount reads 0
            "|C020|0|1|FOR60|55|00|U|8001|01042025|02042025|1102|3706,80|1|0,00|3706,50|9|0,00|0|0,00|3703,"
            "50|"
            "666,63|3,00|0,54|0,30||",
            // one C035 per instalment however often the title's tax and invoice rows repeat it; PIS, and
            // COFINS with the retained CSLL added at COFINS's rate; IR is not retained. Neither the
            // title of company 2 nor the PIS of branch 2's title 72 belongs to this invoice.
            "|C030|1|00||900|1|3706,80|",
            "|C035|1|10052025|1853,40|",
            "|C050|0,65|12,05|3|74,13|",
            "|C035|2|10062025|1853,40|",
            // item numbers follow NUM_ITEM; "|" stays out of the description
            "|C300|1|0000000007|1234,500|3,000|UN|3703,50|0,00|0|30049099|||000|1102|3703,50|18,00|666,63|0,"
            "00|"
            "0,00|0,00|03|0,00|0,00|0,00|",
            "|C305|DIPIRONA 500MG|",
            "|C300|2|0000000008|2,000|1,500|UN|3,00|0,00|0|30049099|||060|1102|0,00|0,00|0,00|3,00|0,00|0,54|"
            "03|3,00|10,00|0,30|",
            "|C305|SORO   FISIOLOGICO|",
            // cancelled, model 22, series A-12: no participant, no values, no instalments, no items
            "|C020|0|1||22|02|12|8002|03042025|04042025|1102||0|||0||||||||||",
            // status 2, model 01, series 12345: situation 00, its values, no participant, nothing else
            "|C020|0|1||01|00|123|8003|05042025|05042025|1102|20,00|0|1,00|21,00|9|0,00|0|0,00|20,00|3,60|0,"
            "00|"
            "0,00|0,00||",
            // the exit of code 50 flags its instalments but the payables hold entry titles only
            "|C020|1|0|CLI10|01|00||9001|06042025|06042025|5102|10,00|1|0,00|10,00|0|0,00|0|0,00|10,00|1,80|"
            "0,00|0,00|0,00||",
            "|C300|1|0000000007|10,000|1,000|UN|10,00|0,00|0|30049099|||000|5102|10,00|18,00|1,80|0,00|0,00|"
            "0,00|03|0,00|0,00|0,00|",
            "|C305|DIPIRONA 500MG|",
            // branch 2's invoice of the same code is a document of its own, its items from 1
            "|C020|1|0|CLI10|01|00|1|9002|07042025|07042025|5102|4,00|0|0,00|4,00|0|0,00|0|0,00|4,00|0,72|0,"
            "00|"
            "0,00|0,00||",
            "|C300|1|0000000007|2,000|2,000|UN|4,00|0,00|0|30049099|||000|5102|4,00|18,00|0,72|0,00|0,00|0,"
            "00|"
            "03|0,00|0,00|0,00|",
            "|C305|DIPIRONA 500MG|",
        }));
    EXPECT_EQ(tela.status, (std::vector<std::string>{
                               "Registro: C020 -Documento Fiscal de Entrada - Pesquisando... Filial(is) 1,2",
                               "Registro: C020 -Documento Fiscal de Saída - Pesquisando... Filial(is) 1,2",
                           }));
}

TEST_F(LivroBlocoC, CouponsOfEachDay)
{
    teste::UIRoteirizada ui;
    EXPECT_EQ(
        cupons(),
        (Linhas{
            // a valid CPF; item 3 (status 2) writes nothing and the numbers skip it
            "|C600|12345678909||2D|00|1|SER1|1|50|200|10042025|3529,65|0,00|10,00|10,00||370,35|373,85||||5,"
            "00|"
            "3700,00|666,00|4,00|3,00|8,00|",
            "|C605|1|0000000030|1234,500|3,000|0,000|UN|3703,50|370,35|0,00||0,00|000|5102|3700,00|18,00|666,"
            "00|"
            "|||",
            "|C605|2|0000000031|2,000|1,500|0,000|UN|3,00|0,00|0,00||0,00|040|5102|0,00|0,00|0,00|3,00|||",
            "|C605|3|0000000033|4,000|2,000|0,000|UN|8,00|0,00|0,00||0,00|060|5403|0,00|0,00|0,00|||8,00|",
            // a service item: ISS, neither ICMS base nor ICMS
            "|C605|4|0000000034|100,000|1,000|0,000|UN|100,00|0,00|0,00||5,00|000|5102|0,00|5,00|0,00||||",
            "|C605|5|0000000035|4,000|1,000|0,000|UN|4,00|0,00|0,00||0,00|041|5102|0,00|0,00|0,00||4,00||",
            // branch 2's sale 100 is a coupon of its own; a valid CNPJ
            "|C600||11222333000181|2D|00|2|SER2|2|80|500|10042025|12,00|0,00|0,00|0,00||0,00|0,00||||0,00|12,"
            "00|"
            "2,16|0,00|0,00|0,00|",
            "|C605|1|0000000030|12,000|1,000|0,000|UN|12,00|0,00|0,00||0,00|020|5102|12,00|18,00|2,16||||",
            // a cancelled sale: its item of status 0 only; the invalid CNPJ is left out after its box
            "|C600|||2D|02|1|SER1|1|50|201|10042025|||||||||||||||||",
            "|C605|1|0000000030|7,000|1,000|0,000|UN|7,00|0,00|0,00||0,00|000|5102|7,00|18,00|1,26||||",
            // an invalid CPF is left out silently
            "|C600|||2D|00|1|SER1|1|50|202|10042025|2,00|0,00|0,00|0,00||0,00|0,00||||0,00|0,00|0,00|0,00|0,"
            "00|"
            "2,00|",
            "|C605|1|0000000036|2,000|1,000|0,000|UN|2,00|0,00|0,00||0,00|010|5403|0,00|0,00|0,00|||2,00|",
            // the next day
            "|C600|||2D|00|1|SER1|1|51|203|11042025|5,00|0,00|0,00|0,00||0,00|0,00||||0,00|5,00|0,90|0,00|0,"
            "00|"
            "0,00|",
            "|C605|1|0000000030|5,000|1,000|0,000|UN|5,00|0,00|0,00||0,00|000|5102|5,00|18,00|0,90||||",
        }));
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "CGC ou CPF Incorreto, Por favor Verifique!");
    // the company's days in date order: 12/04 (another company's sale only) is not one of them
    EXPECT_EQ(tela.status, (std::vector<std::string>{
                               "Registro: C600 - Cupom Fiscal - Gerando... Filial(is) 1,2 - Dia 10/04/2025",
                               "Registro: C600 - Cupom Fiscal - Gerando... Filial(is) 1,2 - Dia 11/04/2025",
                           }));
}

TEST_F(LivroBlocoC, CouponTotalsPerCfopAndRate)
{
    Monta_Sql_Cupons_Cfop(g, 1, "10/04/2025", 1);
    struct Total {
        std::string cfop;
        std::string aliquota, cancelados, base, icms, descRateio, descItem, isentas, naoTrib, subst, contab;
        bool operator==(const Total&) const = default;
    };
    std::vector<Total> lidos;
    for (db::Recordset rs = AbreConsulta(g.mSqlAuxiliar, true); !rs.eof(); rs.moveNext()) {
        auto v = [&](const char* c) { return formataValor(rs[c].decimal()); };
        lidos.push_back({rs["CFOP"].texto(), v("TX_ICMS"), v("CANCELADOS_CFOP"), v("VLR_BASE_ICMS_CFOP"),
                         v("VLR_ICMS_CFOP"), v("VLR_DESC_RATEIO_CFOP"), v("VLR_DESC_IT_CFOP"),
                         v("VLR_ISENTAS_CFOP"), v("VLR_N_TRIB_CFOP"), v("VLR_SUBST_TRIB_CFOP"),
                         v("VLR_CONTAB_CFOP")});
    }
    // branch 1, till 1: the cancelled sale 101 and the cancelled item of sale 100 as cancellations;
    // the ISS of the service item is not summed
    EXPECT_EQ(
        lidos,
        (std::vector<Total>{
            {"5.102", "18,00", "17,00", "3700,00", "666,00", "3,50", "370,35", "0,00", "0,00", "0,00",
             "3700,00"},
            {"5.102", "5,00", "0,00", "100,00", "5,00", "0,00", "0,00", "0,00", "0,00", "0,00", "100,00"},
            {"5.102", "0,00", "3,00", "0,00", "0,00", "0,00", "0,00", "3,00", "4,00", "0,00", "7,00"},
            {"5.405", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "10,00", "10,00"},
        }));
    // the sale of company 2 on 12/04 is not the company's
    Monta_Sql_Cupons_Cfop(g, 1, "12/04/2025", 1);
    EXPECT_TRUE(AbreConsulta(g.mSqlAuxiliar, true).eof());
}

TEST_F(LivroBlocoC, ANullAmountOrDateStopsNamingTheColumnAndTheDocument)
{
    struct Caso {
        const char* sql;
        bool cupons;
        const char* coluna;
        const char* documento;
    };
    const Caso casos[] = {
        {"UPDATE V_SPED_EST_NF_ENT SET VLR_NF = NULL WHERE CD_DOC = 50", false, "VLR_NF", "8001"},
        {"UPDATE V_SPED_EST_NF_SAI SET DT_EMI_NF = NULL WHERE CD_FILIAL = 2", false, "DT_EMI_NF", "9002"},
        {"UPDATE PG_CRED SET DT_VENCTO = NULL WHERE CD_EMP = 1 AND CD_PG_CRED = 72", false, "DT_VENCTO",
         "8001"},
        {"UPDATE PG_CRED_IMPOSTO SET VLR_IMP = NULL WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_IMP = 3", false,
         "VLR_IMP", "8001"},
        {"UPDATE V_PDV_VD_CAB SET VLR_ICMS = NULL WHERE CD_VD = 102", true, "VLR_ICMS_CAB", "202"},
        {"UPDATE PDV_VD_IT SET TOT_IT = NULL WHERE CD_VD = 103", true, "TOT_IT", "203"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        gConexao.iniciaTransacao();
        gConexao.executa(c.sql);
        teste::UIRoteirizada ui;
        try {
            c.cupons ? cupons() : documentos();
            ADD_FAILURE() << "sem exceção";
        } catch (const ErroSistema& e) {
            EXPECT_NE(std::string(e.what()).find(c.coluna), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.documento), std::string::npos) << e.what();
        }
        gConexao.desfaz();
    }
}

TEST_F(LivroBlocoC, TheWholeBookPassesTheStructuralCheck)
{
    // the electricity invoices with their item; the water invoice (no items) is left out
    gConexao.executa(kEnergia);
    gConexao.executa("UPDATE V_SPED_EST_NF_ENT SET COD_ITEM = 90, DS_PROD = 'ENERGIA' WHERE TP_MOV = 45");
    gConexao.executa("DELETE FROM V_SPED_EST_NF_ENT WHERE TP_MOV = 46");
    teste::UIRoteirizada ui;
    GeraArquivo_Livro(g, o, "1,2", 0, tela);
    fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
    for (const std::string& p : teste::confereArquivoLivro(f))
        ADD_FAILURE() << p;
    Linhas l = teste::leLinhasFiscais(f);
    std::vector<std::string> registros;
    for (const std::string& s : l)
        if (s.rfind("|C", 0) == 0)
            registros.push_back(s.substr(1, 4) + (s.rfind("|C020|", 0) == 0 ? s.substr(5, 2) : ""));
    // entries, then exits, then the coupons and the electricity invoices
    auto pos = [&](const std::string& r) {
        return std::find(registros.begin(), registros.end(), r) - registros.begin();
    };
    EXPECT_LT(pos("C305"), pos("C020|1"));
    EXPECT_LT(pos("C020|1"), pos("C600"));
    EXPECT_LT(pos("C600"), pos("C700"));
    EXPECT_EQ(registros.back(), "C990");
    EXPECT_NE(std::find(l.begin(), l.end(), "|9900|C035|2|"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "|9900|C605|9|"), l.end());
}

// The demo month's book of branch 1: its block C holds every kind of line the demo data gives it.
TEST(LivroBlocoCDemo, TheDemoMonthsBlockC)
{
    teste::BancoTeste banco(teste::sqlDemo());
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    ContextoGeracao g;
    g.mFilialAtual = 1;
    OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    teste::TelaRegistro tela;
    GeraArquivo_Livro(g, o, "1", 0, tela);
    fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
    for (const std::string& p : teste::confereArquivoLivro(f))
        ADD_FAILURE() << p;
    std::set<std::string> registros;
    for (const std::string& s : teste::leLinhasFiscais(f))
        if (s.rfind("|C", 0) == 0) registros.insert(s.substr(1, 4));
    EXPECT_EQ(registros, (std::set<std::string>{"C001", "C020", "C030", "C035", "C050", "C300", "C305",
                                                "C600", "C605", "C700", "C990"}));
}
