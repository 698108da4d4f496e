// A100 service invoices and the NF-e situation lookup (no step of the generation calls them), on a
// small fixture of branch 7.
#include "taxfiles/sped/blockA/servicos_a100.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;

namespace {

// Output invoices 1 to 6 and entry invoices 11 to 13 in the status tables; entry invoice 20 (three
// items, electronic series) and 21 (not electronic) are services of March 2024, 22 is a purchase.
const char* kServicos = R"SQL(
INSERT INTO EST_NF_SAI_NFE (CD_EMP, CD_FILIAL, CD_NF, NR_AUTORIZADOR) VALUES
 (1, 7, 1, 'K1'), (1, 7, 2, 'K2'), (1, 7, 3, 'K3'), (1, 7, 5, 'K5');
INSERT INTO EST_NF_SAI_NFE_CONTG (CD_EMP, CD_FILIAL, CD_NF, NR_AUTORIZADOR) VALUES (1, 7, 1, 'C1');
INSERT INTO EST_NF_SAI_NFE_CANCEL (CD_EMP, CD_FILIAL, CD_NF, NR_AUTORIZADOR) VALUES (1, 7, 1, 'X1'), (1, 7, 2, 'X2');
INSERT INTO EST_NF_SAI_NFE_PEND (CD_EMP, CD_FILIAL, CD_NF, PEND_SOLUC) VALUES (1, 7, 3, 0), (1, 7, 4, 1);
INSERT INTO EST_NF_ENT_NFE (CD_EMP, CD_FILIAL, CD_NF, NR_AUTORIZADOR) VALUES (1, 7, 11, 'E11'), (1, 7, 20, 'E20');
INSERT INTO EST_NF_ENT_NFE_PEND (CD_EMP, CD_FILIAL, CD_NF, PEND_SOLUC) VALUES (1, 7, 12, 0);
INSERT INTO EST_NF_ENT_NFE_FORN_VALID (CD_EMP, CD_FILIAL, CD_CTR, NR_AUTORIZADOR) VALUES (1, 7, 1, 'V13');
INSERT INTO EST_NF_ENT_EST_NF_ENT_NFE_FORN_VALID (CD_EMP, CD_FILIAL, CD_NF, CD_CTR) VALUES (1, 7, 13, 1);

INSERT INTO GLB_MOV_OP (CD_MOV_OP, POSSUI_PROD, TP_MOV) VALUES (32, 1, 32), (1, 1, 1);
INSERT INTO EST_NF_SERIE (CD_EMP, CD_NF_SERIE, SERIE, TP_SR_NFE) VALUES (1, 1, '1', 1), (1, 2, 'U', 0);
INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, CD_NF_SERIE, CD_NT_MOV, DT_EMI_NF, DT_ENT, STS_NF, NR_NF, VLR_NF,
  CD_FORN, VLR_DESC_CAB) VALUES
 (1, 7, 20, 1, 32, '2024-03-01', '2024-03-02', 0, 2020, 1500.5, 900, 0),
 (1, 7, 21, 2, 32, '2024-03-03', '2024-03-03', 1, 2121, 80, 901, 2.5),
 (1, 7, 22, 1, 1, '2024-03-04', '2024-03-04', 0, 2222, 10, 900, 0);
INSERT INTO EST_NF_ENT_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, CD_PROD) VALUES
 (1, 7, 20, 1, 3), (1, 7, 20, 2, 1), (1, 7, 20, 3, 2), (1, 7, 21, 1, 1), (1, 7, 22, 1, 1);
INSERT INTO V_EST_NF_ENT_IMPOSTOS_PIS_COFINS (CD_EMP, CD_FILIAL, CD_NF, BASE_PIS_NF, PIS_NF, BASE_COFINS_NF, COFINS_NF)
 VALUES (1, 7, 20, 1500.5, 9.75, 1500.5, 45.02);
)SQL";

// Each TEST_F gets a fixture object of its own, so the dates and the context one test changes
// don't reach the other.
class Servicos : public ::testing::Test {
  protected:
    Servicos()
    {
        // Every row of kServicos that carries CD_EMP has 1 there. BuscaSituacaoNfe takes the
        // branch, the invoice and the direction but no company, so the company is set here, in a
        // global.
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
    }
    // Built before the constructor's body runs, from the rows of kServicos.
    teste::BancoTeste banco{kServicos};
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

// Each case pairs an invoice with its direction (1 output, 0 entry) and expects the situation and
// the key together. Invoice 3 also has an authorisation row, K3, yet gives "0" with no key: the
// pending row outweighs it. Invoice 13 has no key in its own row and reaches V13 through the link
// to CD_CTR 1. Invoice 6 has no row at all and gives two empty strings.
TEST_F(Servicos, SituationLookup)
{
    struct Caso {
        int32_t nf;
        int16_t saida;
        const char *situacao, *chave;
    } casos[] = {
        {1, 1, "A", "C1"}, // contingency excludes every other part
        {2, 1, "5", "X2"}, // authorised but cancelled: no "3"
        {3, 1, "0", ""},   // pending, not solved
        {4, 1, "2", ""},   // pending, solved
        {5, 1, "3", "K5"}, {6, 1, "", ""},      {11, 0, "3", "E11"},
        {12, 0, "0", ""},  {13, 0, "3", "V13"}, // the supplier validation
        {1, 0, "", ""},                         // an output invoice's rows say nothing of an entry invoice
    };
    for (const Caso& c : casos) {
        auto [situacao, chave] = BuscaSituacaoNfe(7, c.nf, c.saida);
        // The message carries the direction as well, since invoice 1 is looked up both ways.
        EXPECT_EQ(situacao, c.situacao) << c.nf << "/" << c.saida;
        EXPECT_EQ(chave, c.chave) << c.nf << "/" << c.saida;
    }
}

TEST_F(Servicos, OneA100PerServiceInvoice)
{
    teste::PastaTemporaria pasta;
    // Captures by reference, so a second call sees the dates changed in between; it writes to the
    // same path with the same context.
    auto escreve = [&] {
        auto destino = pasta.caminho() / "A.txt";
        ArquivoFiscal arquivo(destino);
        g.mNumArquivo = &arquivo;
        GeraReg_Sped_A100_NF_Servico(g, o, "7");
        arquivo.conclui();
        // The context holds a plain pointer to a local of this lambda, so it is cleared before
        // that local goes away.
        g.mNumArquivo = nullptr;
        return teste::leLinhasFiscais(destino);
    };
    // Invoice 20 has three items but gives one line. Invoice 21 has no row in the PIS/COFINS view,
    // so its bases and taxes come out as 0, while its discount of 2.5 is kept. Invoice 22, of
    // movement 1, is left out.
    EXPECT_EQ(
        escreve(),
        (Linhas{"|A001|0|",
                "|A100|0|1|900|00|1||2020|E20|01032024|02032024|1500,5|0|0|1500,5|9,75|1500,5|45,02||||",
                "|A100|0|1|901|02|U||2121||03032024|03032024|80|0|2,5|0|0|0|0||||"}));
    // The A001 line and two A100 lines, counted before the second run reuses the context.
    EXPECT_EQ(g.qtdLinBloco('A'), 3);
    // No entry of the fixture falls in April, so only the opening line is left, with indicator 1
    // instead of 0.
    o.MSK_DT1 = "01/04/2024";
    o.MSK_DT2 = "30/04/2024";
    EXPECT_EQ(escreve(), Linhas{"|A001|1|"});
}
