// The electronic book's block 0: golden lines of each rule on the Federal District fixture (one
// 0150/0175 pair, 0200 and 0400 per key), the pure mappings' edge cases, and the state table.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/tela_gravada.h"
#include "support/tela_teste_livro.h"
#include "taxfiles/livro/totais_livro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

// GoogleTest builds a new fixture for each TEST_F, so options and context changed in one test do
// not reach the next. Within a test they persist, and a second escreve call sees what the first
// left in g and o.
class LivroBloco0 : public ::testing::Test {
  protected:
    LivroBloco0() : banco_(teste::fixtureLivro("livro_df.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
        // Despite its name, true here is the box "Não Gerar Bloco ISS" ticked: CFOP 1933 shows up
        // in 0400 only after a test sets it to false.
        o.CHK_GERAR_ISS = true;
    }

    // The writers take no file argument; they find the open file through g.mNumArquivo, so they
    // have to run inside this helper. Each call reuses the same path, and the returned lines are
    // those of the latest call alone.
    template <class F> Linhas escreve(F&& escritor)
    {
        fs::path destino = pasta_ / "livro.txt";
        {
            // The inner block ends the file object's life before leLinhasFiscais opens the same
            // path for reading.
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            escritor();
            arquivo.conclui();
            // Cleared while arquivo still exists; otherwise g would keep a dangling pointer after
            // the block.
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

TEST_F(LivroBloco0, OpeningRegisters)
{
    // This option drives the fifth field of 0000: false gives "01" here, true gives "00" in the
    // second run below.
    o.OPT_ORIGINAL = false;
    Linhas l = escreve([&] { GeraReg_Livro_0000_Abertura(g, o, 1); });
    // The blank after "LTDA" belongs to the expected line, as the company name is not trimmed. The
    // fantasy name keeps exactly 60 characters with "í" counted as one, so the cut goes by
    // characters and not by UTF-8 bytes.
    EXPECT_EQ(
        l, (Linhas{"|0000|LFPD|003|004|01|01032025|31032025|1|0|DROGARIA LIVRO LTDA |11222333000181|||DF|"
                   "0712345600108|5300108|||",
                   "|0001|0|",
                   // the fantasy name cut to 60 characters, then trimmed
                   "|0005|Drogaria Livro - Unidade Asa Sul do Plano Piloto de Brasília|70390100|SHCS QUADRA "
                   "102 BLOCO A LOJA 15|||ASA SUL|||6133224455||fiscal@livro.com.br|"}));
    // Besides printing them, the writer stores the branch's UF and municipality code in g, which
    // outlives the file.
    EXPECT_EQ(g.mUfFilial, "DF");
    EXPECT_EQ(g.mCodMunicipioFilial, "5300108");

    // a city without a municipality link: "0"; NULLs of texts written as stored are empty fields
    o.OPT_ORIGINAL = true;
    l = escreve([&] { GeraReg_Livro_0000_Abertura(g, o, 2); });
    EXPECT_EQ(l[0], "|0000|LFPD|003|004|00|01032025|31032025|1|0|DROGARIA LIVRO LTDA|44555666000110|||DF|"
                    "0776543200102|0|1234||");
    EXPECT_EQ(l[2], "|0005|Livro Gama|72405000|SETOR CENTRAL||||||6133330000|6133330001||");
    // The "0" must also replace the "5300108" left in g by the first run, or the second branch
    // would carry the first one's municipality.
    EXPECT_EQ(g.mCodMunicipioFilial, "0");
}

TEST_F(LivroBloco0, AccountantDocumentsAndLines)
{
    Linhas l = escreve([&] { GeraReg_Livro_0100_Contabilista(g); });
    EXPECT_EQ(
        l, (Linhas{"|0100|Escritório Contábil Central|11444777000161||DF-9876/O-1|DF|70000000|SCS QUADRA 2|||"
                   "ASA SUL CENTRO|||6132245566||contas@central.com.br|",
                   "|0125|Escritório Contábil Central|11444777000161||6132245566||contas@central.com.br|"}));
    // The number of digits decides the field once punctuation is dropped: 14 or 12 digits go to
    // CNPJ, 11 or 10 to CPF, and an empty text fills neither. Check digits are not verified, so
    // 123.456.789-01 is accepted as it stands.
    const struct {
        const char* documento;
        const char* cnpj;
        const char* cpf;
    } casos[] = {{"12.345.678/0001-95", "12345678000195", ""},
                 {"123.456.789-09", "", "12345678909"},
                 {"123.456.789.012", "123456789012", ""},
                 {"123.456.789-01", "", "12345678901"},
                 {"1234567890", "", "1234567890"},
                 {"", "", ""}};
    for (const auto& c : casos) {
        DocumentoContabilista d = DocumentoDoContabilista(c.documento);
        EXPECT_EQ(d.cnpj, c.cnpj) << c.documento;
        EXPECT_EQ(d.cpf, c.cpf) << c.documento;
    }
    // With the flag NULL no accountant is selected, and the writer must leave out both 0100 and
    // 0125 instead of writing them with blank fields.
    gConexao.executa("UPDATE FP_CONTABILISTA SET FLAG_SPED = NULL");
    EXPECT_TRUE(escreve([&] { GeraReg_Livro_0100_Contabilista(g); }).empty());
}

TEST_F(LivroBloco0, OneParticipantPairPerCodeInTextOrder)
{
    Linhas l = escreve([&] { GeraReg_Livro_0150_Participantes(g, o, "1", tela); });
    // Codes are the participant type followed by its number and are sorted as text: at the fourth
    // character "1" comes before "2", so CLI10 precedes CLI2.
    EXPECT_EQ(l,
              (Linhas{"|0150|CLI10|Maria da Silva|01058||12345678909|||DF||||||",
                      "|0175|70355030|SQS 308 BLOCO C|201||ASA SUL|||61999990000||",
                      "|0150|CLI2|Empresa Treze|01058|||||DF|||X|||", "|0175|70000000|RUA 2|||Centro|||||",
                      // the entry's row wins over the exit's other address; IE padded to 14 digits
                      "|0150|FOR2|Distribuidora Norte|01058|11444777000161||||DF|01234567890123||5300108|||",
                      "|0175|70000000|RUA DAS FLORES 10|10||Centro|||6130001000||"}));
    // The writer also leaves its participants in g, one per code: the six lines above are three
    // pairs, hence three entries.
    EXPECT_EQ(g.mRsParticipantesLivro.tamanho(), 3u);
    EXPECT_EQ(g.mRsParticipantesLivro.uf("FOR2"), std::optional<std::string>("DF"));
    EXPECT_FALSE(g.mRsParticipantesLivro.contem("CLI99")); // cancelled invoices give no participant
    EXPECT_FALSE(g.mRsParticipantesLivro.contem("FOR50")); // service without tax base
    EXPECT_EQ(tela.status.front(), "Registro: Participantes - Pesquisando... Filial  1");
}

// A participant abroad: its country, and neither CNPJ, CPF, IE nor municipality (the UF as stored).
TEST_F(LivroBloco0, AParticipantAbroadHasItsCountryAndNoBrazilianCodes)
{
    // Changing the entry view is enough, because for FOR2 the entry's row wins over the exit's.
    // The country comes out padded to five digits, 230 as 00230.
    gConexao.executa("UPDATE V_SPED_EST_NF_ENT SET CD_PAIS = 230 WHERE TIPO_PART = 'FOR' AND COD_PART = 2");
    Linhas l = escreve([&] { GeraReg_Livro_0150_Participantes(g, o, "1", tela); });
    EXPECT_NE(std::find(l.begin(), l.end(), "|0150|FOR2|Distribuidora Norte|00230|||||DF||||||"), l.end());
    // A participant without the change keeps 01058 and its IE, so the blanking applies per
    // participant and not to the whole register.
    EXPECT_NE(std::find(l.begin(), l.end(), "|0150|CLI2|Empresa Treze|01058|||||DF|||X|||"), l.end());
}

TEST_F(LivroBloco0, OneItemPerCodeWithItsGenre)
{
    Linhas l = escreve([&] { GeraReg_Livro_0200_Produtos(g, o, "1", tela); });
    EXPECT_EQ(
        l, (Linhas{
               // the entry's description, cut to 100 characters then trimmed; NCM 21... gives 21
               "|0200|0000000007|DIPIRONA 500MG COM 10 COMPRIMIDOS - CAIXA COM BLISTER ALUMINIO E BULA PARA "
               "USO ADULTO E PEDIATRICO|21||",
               "|0200|0000000008|SERVICO DE APLICACAO|00||", // type 10
               "|0200|0000000009|LUVA DESCARTAVEL|30||",     // no NCM
               "|0200|0000000011|A|30||",                    // one-character NCM
               "|0200|0000000016|PROTETOR SOLAR|33||",       // a sale
           }));
    // the inventory's products only with "Gerar inventário"
    o.CHK_INVENT = true;
    g.mDataInventario = "28/02/2025";
    l = escreve([&] { GeraReg_Livro_0200_Produtos(g, o, "1", tela); });
    // Stops the test before l[4] is read if the inventory product is missing. It lands at index 4
    // because the list is ordered by code, with 0000000012 between 11 and 16.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[4], "|0200|0000000012|ALCOOL 70|30||");
}

TEST_F(LivroBloco0, OneNaturePerCfopAndTheMonthsAdjustments)
{
    // Both writers run inside one escreve call, so they share a file and the 0450 line follows the
    // 0400 ones.
    Linhas l = escreve([&] {
        GeraReg_Livro_0400_NaturezaOp(g, o, "1", tela);
        GeraReg_Livro_0450_Informacao_Complementar(g, o, "1", tela);
    });
    EXPECT_EQ(l, (Linhas{"|0400|1102|COMPRA PARA COMERCIALIZACAO|", "|0400|5102|VENDA DE MERCADORIA|",
                         "|0400|5202|DEVOLUCAO DE COMPRA|",
                         "|0400|5405|VENDA ST|", // a cancelled invoice's CFOP is listed
                         "|0450|DF01-0001/17|Estorno de credito|"}));
    // services listed only without "Não Gerar Bloco ISS"; a period into April takes March's adjustments
    o.CHK_GERAR_ISS = false;
    o.MSK_DT1 = "10/03/2025";
    o.MSK_DT2 = "09/04/2025";
    // This row falls in the month of MSK_DT2. The adjustments' month comes from MSK_DT1, so the
    // last line below must still be March's.
    gConexao.executa(
        "INSERT INTO CTB_APURA_ICMS_AJUSTES (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, CD_CTR_AJUSTE, OBS) "
        "VALUES (1, 1, 19, 4, 2025, 3, 'abril')");
    l = escreve([&] {
        GeraReg_Livro_0400_NaturezaOp(g, o, "1", tela);
        GeraReg_Livro_0450_Informacao_Complementar(g, o, "1", tela);
    });
    EXPECT_NE(std::find(l.begin(), l.end(), "|0400|1933|AQUISICAO DE SERVICO|"), l.end());
    EXPECT_EQ(l.back(), "|0450|DF01-0001/17|Estorno de credito|");
}

// Each writer with rows moves the bar as the SPED writers do: from 0 with its query's row count as the
// maximum, one step per row, back to 0 at the end.
TEST_F(LivroBloco0, WritersMoveTheProgressBarOverTheirRows)
{
    struct Caso {
        const char* nome;
        // The screen is a parameter, not a capture, so the loop can give each writer its own
        // recorder.
        std::function<void(TelaGeracao&)> escreve;
    };
    const Caso casos[] = {
        {"0150", [&](TelaGeracao& t) { GeraReg_Livro_0150_Participantes(g, o, "1", t); }},
        {"0200", [&](TelaGeracao& t) { GeraReg_Livro_0200_Produtos(g, o, "1", t); }},
        {"0400", [&](TelaGeracao& t) { GeraReg_Livro_0400_NaturezaOp(g, o, "1", t); }},
        {"0450", [&](TelaGeracao& t) { GeraReg_Livro_0450_Informacao_Complementar(g, o, "1", t); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::TelaGravada t;
        escreve([&] { c.escreve(t); });
        ASSERT_GE(t.barra.size(), 2u);
        // Without this check a writer that found no rows would pass, since "inicia 0" would agree
        // with zero steps.
        EXPECT_GT(t.passos, 0);
        // The maximum is compared with the steps taken and not with the lines written, because
        // several rows may give one line: five steps require "inicia 5".
        EXPECT_NE(std::find(t.barra.begin(), t.barra.end(), "inicia " + std::to_string(t.passos)), t.barra.end());
        EXPECT_EQ(t.barra.back(), "zera");
    }
}

// Selection 0 returns the municipality code and 1 the state's name. The UF must match exactly:
// lower case, a trailing blank or an unknown code gives an empty string, not an exception.
TEST(LivroEstados, BuscaDadosIBGE)
{
    const struct {
        const char* uf;
        int16_t selecao;
        const char* esperado;
    } casos[] = {{"DF", 0, "5300108"},  {"DF", 1, "DISTRITO FEDERAL"},
                 {"TO", 2, "TOCANTIS"}, {"PE", 1, "PERNANBUCO"},
                 {"RO", 0, "1100205"},  {"df", 0, ""},
                 {"DF ", 1, ""},        {"XX", 0, ""}};
    for (const auto& c : casos)
        EXPECT_EQ(BuscaDadosIBGE(c.uf, c.selecao), c.esperado) << c.uf << " " << c.selecao;
}

TEST_F(LivroBloco0, Register0140OfTheCompany)
{
    // A wrong UF is planted first, so the final check proves that the 0140 writer itself sets
    // mUfFilial from the database.
    g.mUfFilial = "SP";
    Linhas l = escreve([&] { GeraReg0140_Cad_Estabelecimento(g); });
    // the company's city has no municipality link: "0"; the line ends with two bars
    EXPECT_EQ(l, Linhas{"|0140|1|DROGARIA LIVRO LTDA|11222333000181|DF|0712345600108|0|||"});
    EXPECT_EQ(g.mUfFilial, "DF");
}

TEST(LivroTotais, KeyedRowsKeepOrderAndAddExactly)
{
    TotaisLivro t = NovoTotaisUf();
    // One value per column of the UF totals, seven in all. The first is VL_CONTABIL, which is read
    // back by name below.
    const std::vector<Decimal> um = {Decimal::deDouble(0.1), 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i)
        t.acumula("1DF", um, "DF");
    t.acumula("0DF", um, "DF");
    t.acumula("0GO", um, "GO");
    ASSERT_EQ(t.tamanho(), 3u);
    EXPECT_EQ(t.linhas()[0].chave, "1DF");
    // Ten additions of 0.1 must give exactly 1; summed as doubles they would give
    // 0.9999999999999999.
    EXPECT_EQ(t.valor(*t.busca("1DF"), "VL_CONTABIL"), Decimal(1));
    // Looking up a missing key returns null and adds no row, so callers must check the pointer
    // before using it.
    EXPECT_EQ(t.busca("1GO"), nullptr);
    // Sorts by label first and key second, giving 0DF, 1DF, 0GO. By key alone 0GO would come
    // second and 1DF last, which the check on index 2 would catch.
    auto ordenadas = t.ordenadas([](const auto& a, const auto& b) {
        return std::tie(a.rotulo, a.chave) < std::tie(b.rotulo, b.chave);
    });
    EXPECT_EQ(ordenadas[0].chave, "0DF");
    EXPECT_EQ(ordenadas[2].chave, "0GO");
    // A row whose number of values differs from the number of columns is refused, even for a new
    // key.
    EXPECT_THROW(t.acumula("X", {1}), ErroSistema);
}
