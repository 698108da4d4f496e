// The electronic book's service invoices of block B (B020/B025) and the service-tax totals they fill:
// two documents of one number, a cancelled invoice, a two-rate document, received invoices only.
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/livro.h"

#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/layout_efd.h"
#include "support/tela_teste_livro.h"

#include <gtest/gtest.h>

#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

// Item rows of April 2025's service invoices (TP_MOV 32).
const char* kNotas = R"(
INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_MOD, STS_NF,
  SERIE, DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, ALIQ_ICMS, VLR_ITEM, VLR_ICMS_IT, VLR_BASE_ICMS,
  TP_MOV) VALUES
 (1, 1, 20, 600, 1, 0, 'CLI', 10, '01', 0, 'U', '2025-04-02', '2025-04-02', 150, 150, 4.5, 2, 100, 2, 100, 32),
 (1, 1, 20, 600, 1, 0, 'CLI', 10, '01', 0, 'U', '2025-04-02', '2025-04-02', 150, 150, 4.5, 5, 50, 2.5, 50, 32),
 (1, 1, 21, 600, 1, 0, 'CLI', 2, '01', 0, 'U', '2025-04-03', '2025-04-03', 30, 30, 0.6, 2, 30, 0.6, 30, 32),
 (1, 1, 22, 601, 1, 0, 'CLI', 2, '01', 1, 'U', '2025-04-04', '2025-04-04', 10, 10, 0.5, 5, 10, 0.5, 10, 32);
UPDATE V_SPED_EST_NF_SAI SET ALIQ_ISSQN = ALIQ_ICMS;
INSERT INTO V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_MOD, STS_NF,
  SERIE, DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, ALIQ_ICMS, VLR_ITEM, VLR_ICMS_IT, VLR_BASE_ICMS,
  TP_MOV) VALUES
 (1, 1, 20, 9002, 0, 1, 'FOR', 50, '01', 0, '1', '2025-04-05', '2025-04-06', 200, 200, 6, 3, 200, 6, 200, 32);
)";

class LivroBlocoB : public ::testing::Test {
  protected:
    LivroBlocoB() : banco_(teste::fixtureLivro("livro_df.sql") + kNotas)
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/04/2025";
        o.MSK_DT2 = "30/04/2025";
        g.mRsIssAliquota = NovoTotaisIssAliquota();
        g.mRsIssCfps = NovoTotaisIssCfps();
    }

    Linhas escreve()
    {
        {
            ArquivoFiscal arquivo(pasta_ / "b.txt");
            g.mNumArquivo = &arquivo;
            GeraReg_Livro_B020_MovimentoFiscal_Entrada(g, o, "1", "5300108", tela);
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        return teste::leLinhasFiscais(pasta_ / "b.txt");
    }

    // "key: contábil base iss" of each totals row, in creation order.
    static Linhas totais(const TotaisLivro& t)
    {
        Linhas r;
        for (const auto& l : t.linhas()) {
            std::string s = l.chave + ":";
            for (std::size_t i = 0; i < 3; ++i)
                s += " " + formataValor(l.valores[i]);
            r.push_back(s);
        }
        return r;
    }

    teste::BancoTeste banco_;
    teste::PastaTemporaria pasta_;
    ContextoGeracao g;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
};

} // namespace

TEST_F(LivroBlocoB, DocumentsRatesAndTotals)
{
    EXPECT_EQ(
        escreve(),
        (Linhas{
            "|B020|0|1|FOR50|01|00|1||9002|05042025|8001||5300108|200,00|0,00|0,00|0|0,00|0,00|200,00|6,00|0,"
            "00||",
            "|B025|200,00|0|0|0|0|",
            // two rates: one B020, a B025 per rate
            "|B020|1|0|CLI10|01|00|U||600|02042025|9101||5300108|150,00|0,00|0,00|0|0,00|0,00|150,00|4,50|0,"
            "00||",
            "|B025|100,00|0|0|0|0|",
            "|B025|50,00|0|0|0|0|",
            // another document of the same number has its own B020
            "|B020|1|0|CLI2|01|00|U||600|03042025|9101||5300108|30,00|0,00|0,00|0|0,00|0,00|30,00|0,60|0,00|"
            "|",
            "|B025|30,00|0|0|0|0|",
            // cancelled: no participant, its amounts and lines
            "|B020|1|0||01|02|U||601|04042025|9101||5300108|10,00|0,00|0,00|0|0,00|0,00|10,00|0,50|0,00||",
            "|B025|10,00|0|0|0|0|",
        }));
    // each rate takes its own base: the two-rate document's header base is not counted twice
    // the cancelled document 601 adds to no total
    EXPECT_EQ(totais(g.mRsIssAliquota), (Linhas{"2: 130,00 130,00 2,60", "5: 50,00 50,00 2,50"}));
    EXPECT_EQ(totais(g.mRsIssCfps), (Linhas{"8001: 200,00 200,00 6,00", "9101: 180,00 180,00 5,10"}));
    EXPECT_EQ(g.mRsIssAliquota.valor(*g.mRsIssAliquota.busca("5"), "TX_ISS"), Decimal(5));
}

TEST_F(LivroBlocoB, ReceivedInvoicesOnlyLeaveTheZeroRateRow)
{
    gConexao.executa("DELETE FROM V_SPED_EST_NF_SAI WHERE TP_MOV = 32");
    EXPECT_EQ(escreve().size(), 2u);
    EXPECT_EQ(totais(g.mRsIssAliquota), Linhas{"0: 0,00 0,00 0,00"});
    EXPECT_EQ(totais(g.mRsIssCfps), Linhas{"8001: 200,00 200,00 6,00"});
}

TEST_F(LivroBlocoB, RateAndServiceCodeTotalLines)
{
    escreve();
    {
        ArquivoFiscal arquivo(pasta_ / "b4.txt");
        g.mNumArquivo = &arquivo;
        g.mRsIssAliquota.acumula("7", {0, 0, 0, 0}, "7"); // a rate without value writes nothing
        GeraReg_Livro_B420_Valores_Aliquota(g);
        GeraReg_Livro_B430_Valores_CFPS(g);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    const Linhas l = teste::leLinhasFiscais(pasta_ / "b4.txt");
    EXPECT_EQ(l, (Linhas{"|B420|130,00|130,00|2,00|0,00|0,00|0,00|2,60|",
                         "|B420|50,00|50,00|5,00|0,00|0,00|0,00|2,50|",
                         "|B430|9101|180,00|180,00|0,00|0,00|0,00|0,00|5,10|0,00|5,10|"}));
    // the rate lines add up to the service code's tax
    Decimal soma;
    for (const std::string& s : l)
        if (s.rfind("|B420|", 0) == 0) soma += *Decimal::deTextoBr(teste::camposLinha(s)[7]);
    EXPECT_EQ(soma, *Decimal::deTextoBr(teste::camposLinha(l.back())[8]));
}

// Each document counts once: a one-rate document its header, a two-rate document each rate's items;
// cancelled documents stay out.
TEST_F(LivroBlocoB, RetainedTaxPerParticipantAndRate)
{
    {
        ArquivoFiscal arquivo(pasta_ / "b440.txt");
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_B440_Valores_Retidos(g, o, "1", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(teste::leLinhasFiscais(pasta_ / "b440.txt"),
              (Linhas{"|B440|0|FOR50|200,00|200,00|3,00|6,00|", "|B440|1|CLI2|30,00|30,00|2,00|0,60|",
                      "|B440|1|CLI10|100,00|100,00|2,00|2,00|", "|B440|1|CLI10|50,00|50,00|5,00|2,50|"}));
}

// Invoices once per document (cancelled ones left out), the company's reductions Z with each row's tax to
// the cent; the rendered tax is kept for B490.
TEST_F(LivroBlocoB, BalanceOfRenderedAndAcquiredServices)
{
    gConexao.executa("INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, CD_CTR) VALUES "
                     "(1, 1, 1, '2025-04-10', 9), (2, 1, 1, '2025-04-10', 9)");
    gConexao.executa(
        "INSERT INTO PDV_MAPA_RESUMO_CPL (CD_EMP, CD_FILIAL, CD_CTR, TIPO_IMPOSTO, TX_ICMS, BASE_CALC) "
        "VALUES (1, 1, 9, 1, 2, 100.25), (1, 1, 9, 1, 5, 50), (1, 1, 9, 0, 18, 70), (2, 1, 9, 1, 5, 1000)");
    {
        ArquivoFiscal arquivo(pasta_ / "b470.txt");
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_B470_Saldos(g, o, "1", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(
        teste::leLinhasFiscais(pasta_ / "b470.txt"),
        Linhas{"|B470|330,25|0,00|0,00|0,00|0,00|0,00|330,25|200,00|9,61|0,00|0,00|9,61|6,00|0,00|6,00|"});
    EXPECT_EQ(g.mVlIssPrestado, *Decimal::deTexto("9.61"));
}

namespace {

// A whole book of December 2025 on the block B fixture, with "Não Gerar Bloco ISS" unticked.
class LivroBlocoBDezembro : public ::testing::Test {
  protected:
    LivroBlocoBDezembro()
        : banco_(teste::fixtureLivro("livro_df.sql") + teste::fixtureLivro("bloco_b_df.sql"))
    {
        gCodEmpresa = 1;
        o.OPT_SPED = false;
        o.OPT_LIVRO = true;
        o.CHK_GERAR_ISS = false;
        o.MSK_DT1 = "01/12/2025";
        o.MSK_DT2 = "31/12/2025";
    }

    Linhas gera(int filial)
    {
        ContextoGeracao g;
        g.mFilialAtual = static_cast<int16_t>(filial);
        GeraArquivo_Livro(g, o, std::to_string(filial), 0, tela);
        const fs::path f = MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o));
        for (const std::string& p : teste::confereArquivoLivro(f))
            ADD_FAILURE() << f.filename() << ": " << p;
        return teste::leLinhasFiscais(f);
    }

    teste::BancoTeste banco_;
    OpcoesGeracao o;
    teste::TelaRegistro tela;
};

// Block B and its 9900 lines.
Linhas blocoB(const Linhas& livro)
{
    Linhas r;
    for (const std::string& l : livro)
        if (l.rfind("|B", 0) == 0 || l.rfind("|9900|B", 0) == 0) r.push_back(l);
    return r;
}

Linhas comPrefixo(const Linhas& livro, const std::string& prefixo)
{
    Linhas r;
    for (const std::string& l : livro)
        if (l.rfind(prefixo, 0) == 0) r.push_back(l);
    return r;
}

Decimal valorCampo(const std::string& linha, std::size_t i)
{
    return *Decimal::deTextoBr(teste::camposLinha(linha).at(i));
}

// What every book with service-tax content must hold: the B420 rates add up to the B430 tax, B490's
// rendered tax is B470's, the acquired services' tax of B470 is that of B440, B480 and B490 (no
// cancelled document counts in any of them), and the participants declared in 0150 are exactly those
// the lines name.
void confereCoerencia(const Linhas& livro)
{
    Decimal somaB420;
    for (const std::string& l : comPrefixo(livro, "|B420|"))
        somaB420 += valorCampo(l, 7);
    const Linhas b430 = comPrefixo(livro, "|B430|");
    EXPECT_EQ(somaB420, b430.empty() ? Decimal() : valorCampo(b430[0], 8));
    const Linhas b470 = comPrefixo(livro, "|B470|");
    ASSERT_EQ(b470.size(), 1u);
    for (const std::string& l : comPrefixo(livro, "|B490|00|"))
        EXPECT_EQ(valorCampo(l, 2), valorCampo(b470[0], 9));
    Decimal adquiridoB440, adquiridoB480;
    for (const std::string& l : comPrefixo(livro, "|B440|0|"))
        adquiridoB440 += valorCampo(l, 6);
    for (const std::string& l : comPrefixo(livro, "|B480|"))
        adquiridoB480 += valorCampo(l, 2);
    EXPECT_EQ(valorCampo(b470[0], 13), adquiridoB440);
    EXPECT_EQ(adquiridoB480, adquiridoB440);
    for (const std::string& l : comPrefixo(livro, "|B490|01|"))
        EXPECT_EQ(valorCampo(l, 2), adquiridoB440);
    std::set<std::string> declarados, nomeados;
    for (const std::string& l : comPrefixo(livro, "|0150|"))
        declarados.insert(teste::camposLinha(l)[1]);
    for (const char* reg : {"|A020|", "|B020|", "|C020|", "|C700|", "|E020|", "|E100|"})
        for (const std::string& l : comPrefixo(livro, reg)) {
            const std::string p = teste::camposLinha(l)[3];
            EXPECT_TRUE(p.empty() || declarados.count(p)) << l;
            if (!p.empty()) nomeados.insert(p);
        }
    for (const std::string& l : comPrefixo(livro, "|B440|")) {
        EXPECT_TRUE(declarados.count(teste::camposLinha(l)[2])) << l;
        nomeados.insert(teste::camposLinha(l)[2]);
    }
    for (const std::string& p : declarados)
        EXPECT_TRUE(nomeados.count(p)) << "0150 " << p << " sem linha que o nomeie";
}

} // namespace

TEST_F(LivroBlocoBDezembro, BlockBMatchesGolden)
{
    const Linhas livro = gera(1);
    const std::string esperado = teste::fixtureLivro("bloco_b_df.txt");
    std::string obtido;
    for (const std::string& l : blocoB(livro))
        obtido += l + "\n";
    EXPECT_EQ(obtido, esperado);
    confereCoerencia(livro);
    EXPECT_EQ(comPrefixo(livro, "|9900|B030|"), Linhas{"|9900|B030|0|"});
    EXPECT_EQ(comPrefixo(livro, "|9900|B035|"), Linhas{"|9900|B035|0|"});
}

// A cancelled received invoice counts in no total. With the box "Não Gerar Bloco ISS" unticked, a
// supplier is declared when its invoice's header carries a tax base (B020 names it) or an item does
// (A020 names it), and not when neither does.
TEST_F(LivroBlocoBDezembro, CancelledAndBaselessServiceInvoicesKeepTheBookCoherent)
{
    gConexao.executa(
        "INSERT INTO V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, TIPO_PART, COD_PART,"
        " CD_ORIG, NOME_PART, CGC_CPF, UF, COD_IBGE, ENDERECO, COD_MOD, STS_NF, SERIE, DT_EMI_NF, DT_ENT_SAI,"
        " VLR_NF, VLR_MERC, VLR_DESC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, CD_NT_OP, TP_SR_NFE,"
        " NUM_ITEM, COD_ITEM, TP_PROD, DS_PROD, QT_IT, VLR_ITEM, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT, CFOP,"
        " DS_NT_OP, TP_MOV) VALUES"
        " (1, 1, 32, 3102, 0, 1, 'FOR', 51, 51, 'Cancelada', '', 'DF', '5300108', '', '01', 1, '1',"
        " '2025-12-12', '2025-12-12', 120, 120, 0, 0, 120, 2.4, 933, 0, 1, 13, 10, 'LIMPEZA', 1, 120, 120, 2,"
        " 2.4, '1.933', 'AQUISICAO DE SERVICO', 32),"
        " (1, 1, 33, 9020, 0, 1, 'FOR', 902, 902, 'Sem Base', '33.444.555/0001-81', 'DF', '5300108', 'Q 9', '01',"
        " 0, '1', '2025-12-15', '2025-12-15', 100, 100, 0, 0, 100, 2, 933, 0, 1, 13, 10, 'LIMPEZA', 1, 100, 0,"
        " 2, 0, '1.933', 'AQUISICAO DE SERVICO', 32),"
        " (1, 1, 34, 9030, 0, 1, 'FOR', 903, 903, 'Base no Item', '44.555.666/0001-81', 'DF', '5300108', 'Q 9',"
        " '01', 0, '1', '2025-12-16', '2025-12-16', 70, 70, 0, 0, 0, 0, 933, 0, 1, 13, 10, 'LIMPEZA', 1, 70, 70,"
        " 2, 1.4, '1.933', 'AQUISICAO DE SERVICO', 32),"
        " (1, 1, 35, 9040, 0, 1, 'FOR', 904, 904, 'Nenhuma Base', '55.666.777/0001-81', 'DF', '5300108', 'Q 9',"
        " '01', 0, '1', '2025-12-17', '2025-12-17', 60, 60, 0, 0, 0, 0, 933, 0, 1, 13, 10, 'LIMPEZA', 1, 60, 0,"
        " 0, 0, '1.933', 'AQUISICAO DE SERVICO', 32)");
    const Linhas livro = gera(1);
    confereCoerencia(livro);
    EXPECT_EQ(comPrefixo(livro, "|0150|FOR902|").size(), 1u); // header base only: B020
    EXPECT_EQ(comPrefixo(livro, "|0150|FOR903|").size(), 1u); // item base only: A020
    EXPECT_EQ(comPrefixo(livro, "|A020|0|1|FOR903|").size(), 1u);
    EXPECT_TRUE(comPrefixo(livro, "|B020|0|1|FOR903|").empty());
    EXPECT_TRUE(comPrefixo(livro, "|0150|FOR904|").empty()); // no base: no line names it
    EXPECT_TRUE(comPrefixo(livro, "|0150|FOR51|").empty());
    // the cancelled invoice is listed, without its participant
    EXPECT_EQ(comPrefixo(livro, "|B020|0|1||01|02|1||3102|").size(), 1u);
}

// A received invoice of two rates whose items of one rate carry its tax but no base (the document's
// header carries both): B440 lists that rate as B470, B480 and B490 count it.
TEST_F(LivroBlocoBDezembro, ARateWhoseItemsCarryNoBaseIsInB440AsInTheTotals)
{
    gConexao.executa(
        "INSERT INTO V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, TIPO_PART, "
        "COD_PART,"
        " CD_ORIG, NOME_PART, CGC_CPF, UF, COD_IBGE, ENDERECO, COD_MOD, STS_NF, SERIE, DT_EMI_NF, DT_ENT_SAI,"
        " VLR_NF, VLR_MERC, VLR_DESC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, CD_NT_OP, "
        "TP_SR_NFE,"
        " NUM_ITEM, COD_ITEM, TP_PROD, DS_PROD, QT_IT, VLR_ITEM, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT, CFOP,"
        " DS_NT_OP, TP_MOV) VALUES"
        " (1, 1, 34, 9030, 0, 1, 'FOR', 902, 902, 'Duas Taxas', '33.444.555/0001-81', 'DF', '5300108', 'Q "
        "9', '01',"
        " 0, '1', '2025-12-16', '2025-12-16', 100, 100, 0, 0, 100, 3.5, 933, 0, 1, 13, 10, 'LIMPEZA', 1, 50, "
        "50,"
        " 2, 1, '1.933', 'AQUISICAO DE SERVICO', 32),"
        " (1, 1, 34, 9030, 0, 1, 'FOR', 902, 902, 'Duas Taxas', '33.444.555/0001-81', 'DF', '5300108', 'Q "
        "9', '01',"
        " 0, '1', '2025-12-16', '2025-12-16', 100, 100, 0, 0, 100, 3.5, 933, 0, 2, 13, 10, 'LIMPEZA', 1, 50, "
        "0,"
        " 5, 2.5, '1.933', 'AQUISICAO DE SERVICO', 32)");
    const Linhas livro = gera(1);
    confereCoerencia(livro);
    EXPECT_EQ(comPrefixo(livro, "|B440|0|FOR902|"),
              (Linhas{"|B440|0|FOR902|50,00|50,00|2,00|1,00|", "|B440|0|FOR902|50,00|0,00|5,00|2,50|"}));
}

// Received invoices only: the totals hold the zero rate row, so no B420 and no B430 line; no tax on
// services rendered, so no B490.
TEST_F(LivroBlocoBDezembro, ReceivedInvoicesOnly)
{
    const Linhas livro = gera(2);
    confereCoerencia(livro);
    EXPECT_EQ(comPrefixo(livro, "|B4"),
              (Linhas{"|B400|01122025|31122025|0|", "|B440|0|FOR50|80,00|80,00|2,00|1,60|",
                      "|B470|0,00|0,00|0,00|0,00|0,00|0,00|0,00|80,00|0,00|0,00|0,00|0,00|1,60|0,00|1,60|",
                      "|B480|2,00|1,60|0|"})); // branch 2 has no municipality code
    EXPECT_TRUE(comPrefixo(livro, "|B04").empty());
    EXPECT_TRUE(comPrefixo(livro, "|9900|B490|").empty());
}

// A NULL amount of a map stops the file naming the column and the map; NULL discounts read 0.
TEST_F(LivroBlocoBDezembro, ANullMapAmountStopsTheFile)
{
    gConexao.executa("UPDATE PDV_MAPA_RESUMO SET VLR_CANC = NULL WHERE CD_CTR = 52");
    try {
        gera(1);
        ADD_FAILURE() << "sem exceção";
    } catch (const ErroSistema& e) {
        EXPECT_NE(std::string(e.what()).find("VLR_CANC"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("redução Z 102"), std::string::npos) << e.what();
    }
}

// B450, which the book does not write: the services acquired per issuer and rate, each document once.
TEST_F(LivroBlocoBDezembro, RetainedTaxPerIssuerAndRate)
{
    teste::PastaTemporaria pasta;
    ContextoGeracao g;
    {
        ArquivoFiscal arquivo(pasta.caminho() / "b450.txt");
        g.mNumArquivo = &arquivo;
        GeraReg_Livro_B450_Valores_Retidos_Municipios(g, o, "1", "5300108", tela);
        arquivo.conclui();
        g.mNumArquivo = nullptr;
    }
    EXPECT_EQ(teste::leLinhasFiscais(pasta.caminho() / "b450.txt"),
              (Linhas{"|B450|1|5300108|200,00|200,00|3,00|6,00|", "|B450|1|5300108|50,00|50,00|5,00|2,50|"}));
}
