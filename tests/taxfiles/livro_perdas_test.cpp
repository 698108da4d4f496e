// The electronic book of the Federal District run by `gerar` on a copy of the demo database (branch 1,
// March 2025) in which one change would make the book say less than the database or more than a book
// can hold: a row its inner joins, filters or CASEs would drop, recode or count twice, a value below 0
// or out of its range, a code of another state. The run stops naming branch, document and column, or
// the book's check refuses it naming the line's own document; the earlier file stays. A month the
// check used to refuse publishes, and what the check cannot settle is listed beside the published file.
#include "support/gerar_casos.h"
#include "support/gerar_processo.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/kernel/conferencia.h"

#include <gtest/gtest.h>

#include <set>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

class GerarLivroDemo : public ::testing::Test {
  protected:
    std::vector<std::string> args(std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> a = {"--root",    raiz_.caminho().string(),
                                      "--tipo",    "livro",
                                      "--grupo",   "1",
                                      "--filiais", "1",
                                      "--inicio",  "01/03/2025",
                                      "--fim",     "31/03/2025"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    fs::path arquivo() const
    {
        return raiz_.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt";
    }
    // A first run makes the demo database; later runs put it back and apply `sql` before running.
    Saida gerarCom(const std::string& sql, std::vector<std::string> extra = {})
    {
        const fs::path banco = raiz_.caminho() / "dados" / "demo.db";
        const fs::path original = raiz_.caminho() / "demo_original.db";
        if (!fs::exists(original)) {
            Saida s = gerar(args());
            EXPECT_EQ(s.codigo, 0) << s.texto;
            fs::copy_file(banco, original);
        }
        alteraBanco(original, banco, sql);
        return gerar(args(std::move(extra)));
    }
    std::string avisos() const { return leBytes(fiscal::CaminhoInconsistencias(arquivo())); }

    PastaTemporaria raiz_;
};

const std::string saida = "do documento NF de saída ";
const std::string entrada = "do documento NF de entrada ";

} // namespace

// A NULL or missing row that the book would read through an inner join, a filter or a CASE: only the
// rows its queries select count (the demo's items of entries without an apuração row, and of its energy
// bill, hold NULL codes and stop nothing).
TEST_F(GerarLivroDemo, ARowTheBookWouldDropRecodeOrCountTwiceStopsItNamingBranchDocumentAndColumn)
{
    const std::vector<CasoGerar> recusas = {
        // the items E020 sums, and the registers their joins and CASEs reach
        {"UPDATE EST_NF_SAI_IT SET CD_TRIB = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501",
         "coluna CD_TRIB " + saida + "1501 série 1 da filial 1"},
        {"UPDATE EST_NF_SAI_IT SET CD_NT_OP = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1503 AND CD_PROD = 1003",
         "coluna CD_NT_OP " + saida + "1503 série 1 da filial 1"},
        {"UPDATE EST_NF_SAI_IT SET CD_PROD = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501",
         "coluna CD_PROD " + saida + "1501 série 1 da filial 1"},
        {"UPDATE EST_NF_SAI_IT SET CD_TRIB = 999 WHERE CD_FILIAL = 1 AND CD_NF = 1503 AND CD_PROD = 1002",
         "Código 999 na coluna CD_TRIB " + saida + "1503 série 1 da filial 1 sem cadastro em EST_TRIB"},
        {"UPDATE EST_NF_ENT_IT SET CD_NT_OP = NULL WHERE CD_FILIAL = 1 AND CD_NF = 101 AND CD_PROD = 1002",
         "coluna CD_NT_OP " + entrada + "5501 série 1 da filial 1"},
        {"UPDATE EST_NF_ENT_IT SET CD_TRIB = NULL WHERE CD_FILIAL = 1 AND CD_NF = 102",
         "coluna CD_TRIB " + entrada + "7710 série 1 da filial 1"},
        // without its product the DAR entry's item would miss its DAR row and count twice
        {"UPDATE EST_NF_ENT_IT SET CD_PROD = NULL WHERE CD_FILIAL = 1 AND CD_NF = 106 AND CD_PROD = 1002",
         "coluna CD_PROD " + entrada + "5620 série 1 da filial 1"},
        // a cancelled entry whose items all went would lose its E020 line
        {"UPDATE EST_NF_ENT_IT SET CD_NT_OP = NULL WHERE CD_FILIAL = 1 AND CD_NF = 105",
         "coluna CD_NT_OP " + entrada + "7800 série U da filial 1"},
        {"UPDATE EST_TRIB SET ICMS = NULL WHERE CD_TRIB = 901",
         "coluna ICMS de EST_TRIB (CD_TRIB 901) " + entrada + "5501 série 1 da filial 1"},
        {"UPDATE EST_TRIB SET ISENTO = NULL WHERE CD_TRIB = 902",
         "coluna ISENTO de EST_TRIB (CD_TRIB 902) " + saida + "1503 série 1 da filial 1"},
        {"UPDATE EST_NF_SERIE SET TP_SR_NFE = NULL WHERE CD_NF_SERIE = 1",
         "coluna TP_SR_NFE de EST_NF_SERIE (CD_NF_SERIE 1) " + saida + "1501 série 1 da filial 1"},
        // the document views of C020 and C300
        {"UPDATE V_SPED_EST_NF_ENT SET TP_MOV = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 102",
         "coluna TP_MOV do documento NF 7710 da filial 1"},
        {"UPDATE V_SPED_EST_NF_SAI SET IND_OPER = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "coluna IND_OPER do documento NF de saída 1501 da filial 1"},
        {"UPDATE V_SPED_EST_NF_ENT SET IND_EMIT = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 102",
         "coluna IND_EMIT do documento NF 7710 da filial 1"},
        {"UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "coluna TP_SR_NFE do documento NF de saída 1501 da filial 1"},
        {"UPDATE V_SPED_EST_NF_SAI SET CD_ORIG = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1502",
         "coluna CD_ORIG do documento NF de saída 1502 da filial 1"},
        {"UPDATE V_SPED_EST_NF_ENT SET TP_FRETE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 103",
         "coluna TP_FRETE do documento NF 7790 da filial 1"},
        {"UPDATE V_SPED_EST_NF_SAI SET CST_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1502 AND COD_ITEM = "
         "1003",
         "coluna CST_ICMS do documento NF de saída 1502 da filial 1"},
        // the energy bill's product without its complement leaves E100, E105 and E310 1253
        {"DELETE FROM EST_PROD_CPL WHERE CD_FILIAL = 1 AND CD_PROD = 1090",
         "Código 1090 na coluna CD_PROD do documento NF de energia 88120 série U da filial 1 sem cadastro "
         "em "
         "EST_PROD_CPL"},
        // the accountant's city, joined by an inner join: 0100 and 0125 would be left out
        {"UPDATE FP_CONTABILISTA SET CD_CID = NULL WHERE CD_EMP = 1",
         "Valor nulo na coluna CD_CID do contabilista Conceição Contabilidade (CPF/CNPJ 123.456.789-09, "
         "FP_CONTABILISTA) da filial 1"},
        {"UPDATE FP_CONTABILISTA SET CD_CID = 999 WHERE CD_EMP = 1",
         "Código 999 na coluna CD_CID do contabilista Conceição Contabilidade"},
        // a reduction Z without its counter is named by its day, till and control
        {"UPDATE PDV_MAPA_RESUMO SET CONT_RED_Z = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         "coluna CONT_RED_Z do documento redução Z do dia 12/03/2025, caixa 1, controle 2 da filial 1"},
        // a coupon item's code that names no tax situation
        {"UPDATE PDV_VD_IT SET CD_TRIB_FC = 'TXX' WHERE CD_FILIAL = 1 AND CD_VD = 1",
         "Código \"TXX\" na coluna CD_TRIB_FC do item 1 (produto 1001) do cupom 1001 do caixa 1 de "
         "05/03/2025 "
         "(venda 1 da filial 1)"},
    };
    // sound months: the codes of an item valued from its DAR row, which the DAR part reads from that row,
    // and the freight of a service document, which C020 does not write
    const std::vector<const char*> aceitos = {
        "UPDATE EST_NF_ENT_IT SET CD_NT_OP = NULL, CD_TRIB = NULL WHERE CD_FILIAL = 1 AND CD_NF = 106 AND "
        "CD_PROD = "
        "1002",
        "UPDATE V_SPED_EST_NF_ENT SET TP_FRETE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 107",
    };
    ConfereCasosGerar(args(), arquivo(), recusas, aceitos, raiz_.caminho());
}

// Values no book holds: the writer stops on what it reads, the check refuses what the lines say; each
// names its own document (a coupon, a bill, a map, an inventory item, an adjustment).
TEST_F(GerarLivroDemo, AValueNoBookCanHoldIsRefusedNamingItsOwnDocumentAndColumn)
{
    const std::string mapa41 = "da redução Z 41 do caixa 1 de 05/03/2025 (mapa resumo 1 da filial 1)";
    const std::vector<CasoGerar> recusas = {
        {"UPDATE PDV_MAPA_RESUMO SET VLR_ICMS = -10.85 WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "Valor negativo -10,85 na coluna VLR_ICMS " + mapa41},
        {"UPDATE PDV_MAPA_RESUMO SET VLR_CANC = -1 WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "Valor negativo -1,00 na coluna VLR_CANC " + mapa41},
        {"UPDATE PDV_MAPA_RESUMO SET VLR_DESC = -2.5 WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "Valor negativo -2,50 na coluna VLR_DESC " + mapa41},
        {"UPDATE PDV_MAPA_RESUMO SET VLR_ISENTAS = -3 WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         "Valor negativo -3,00 na coluna VLR_ISENTAS da redução Z 42 do caixa 1 de 12/03/2025"},
        {"UPDATE PDV_MAPA_RESUMO SET VLR_N_TRIB = -3 WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         "Valor negativo -3,00 na coluna VLR_N_TRIB da redução Z 42"},
        {"UPDATE PDV_MAPA_RESUMO SET VLR_BASE_ICMS_SUBS = -3 WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         "Valor negativo -3,00 na coluna VLR_BASE_ICMS_SUBS da redução Z 42"},
        {"UPDATE PDV_MAPA_RESUMO_CPL SET BASE_CALC = -60.3 WHERE CD_FILIAL = 1 AND CD_CTR = 1 AND "
         "TIPO_IMPOSTO = 0",
         "Valor negativo -60,30 na coluna BASE_CALC da taxa " + mapa41},
        {"UPDATE CTB_APURA_ICMS_AJUSTES SET VALOR = -100 WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "Valor negativo -100,00 na coluna VALOR do ajuste da apuração do ICMS DF020001-0001/1"},
        {"UPDATE PDV_VD_IT SET TX_ICMS_IT = 150 WHERE CD_FILIAL = 1 AND CD_VD = 1",
         "Alíquota 150 na coluna TX_ICMS_IT do documento item 1 (produto 1001) do cupom 1001 do caixa 1 de "
         "05/03/2025"},
        // the check's refusals, each naming the line's own document
        {"UPDATE TBL_ICMS_AJUSTES SET COD_AJUSTE = 'GO020001' WHERE CD_CTR = 901",
         "código de ajuste \"GO020001\" de outra UF (o livro é de DF) (filial 1, ajuste GO020001-0001/1)"},
        {"UPDATE V_EST_ANALISE_CFOP SET CFOP = '5.253' WHERE CD_FILIAL = 1 AND NR_DOC = 88120",
         "registro E105, campo CFOP: CFOP \"5253\" numa nota de energia, que é de entrada (deve começar por "
         "1, 2 "
         "ou 3) (filial 1, nota de energia 88120 série U)"},
        {"UPDATE PDV_VD_IT SET TX_DESC = -10 WHERE CD_FILIAL = 1 AND CD_VD = 2",
         "registro C605, campo 9: valor negativo \"-4,99\", que o leiaute não admite (filial 1, cupom 1002 "
         "do caixa 1 "
         "de 05032025)"},
    };
    ConfereCasosGerar(args(), arquivo(), recusas, {}, raiz_.caminho());
}

// What the lines of a sound book would say with one field changed: the check refuses an empty
// indicator, model or CST and a CST out of its table, and names the line's own document (an invoice,
// a coupon, an inventory item), never the last invoice it read.
TEST_F(GerarLivroDemo, TheCheckRefusesEmptyCodesNamingTheLinesOwnDocument)
{
    const Saida s = gerar(args({"--inventario", "03/2025"}));
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string bom = leBytes(arquivo());
    // sound as written, its cancelled documents (7800, 1504) keeping only their keys
    ASSERT_TRUE(fiscal::ConfereBytesFiscais(bom, fiscal::TipoArquivoFiscal::Livro).aprovado());
    ASSERT_TRUE(contem(bom, "|E020|0|1||01|02|U|7800|"));
    struct Bytes {
        std::string arquivo, achado;
    };
    const Bytes casos[] = {
        {trocaCampo(bom, "|C020|", 3, ""), "registro C020, campo IND_EMIT: campo vazio num documento de "
                                           "situação \"00\" (documento 5501 série 1)"},
        {trocaCampo(bom, "|E020|", 2, ""), "registro E020, campo IND_OPER: campo vazio"},
        {trocaCampo(bom, "|E020|", 5, ""), "registro E020, campo COD_MOD: campo vazio"},
        {trocaCampo(bom, "|C300|", 13, ""), "registro C300, campo CST: CST vazio (documento 5501 série 1)"},
        {trocaCampo(bom, "|C605|", 13, "T1800"), "registro C605, campo CST: CST \"T1800\" fora da tabela de "
                                                 "CST do ICMS (três dígitos) (cupom 1001 do caixa "
                                                 "1 de 05032025)"},
        {trocaCampo(bom, "|C605|", 13, ""), "registro C605, campo CST: CST vazio (cupom 1001"},
        {trocaCampo(bom, "|H025|", 6, "0000009999"), "registro H025, campo COD_ITEM: código \"0000009999\" "
                                                     "sem registro 0200 (item 0000009999 do inventário de "
                                                     "31032025)"},
    };
    for (const Bytes& c : casos) {
        SCOPED_TRACE(c.achado);
        ASSERT_FALSE(c.arquivo.empty());
        const fiscal::ResultadoConferencia r =
            fiscal::ConfereBytesFiscais(c.arquivo, fiscal::TipoArquivoFiscal::Livro);
        bool achou = false;
        for (const fiscal::Inconsistencia& i : r.inconsistencias)
            achou = achou || (!i.aviso && contem(i.texto(), c.achado));
        EXPECT_TRUE(achou) << (r.inconsistencias.empty() ? std::string() : r.inconsistencias.front().texto());
    }
}

// An ICMS complement invoice received (no goods, base 100,00, ICMS 18,00): its exempt value would be
// below 0 by the formula, and the book publishes it with its credit and an exempt value of 0,00.
TEST_F(GerarLivroDemo, AnIcmsComplementInvoiceIsPublishedWithItsCredit)
{
    const Saida s =
        gerarCom("UPDATE EST_NF_ENT_IT SET QT_IT = 0, VLR_IT = 0, VLR_TOT_IT = 0, VLR_BASE_ICMS = 100,"
                 " VLR_ICMS_IT = 18 WHERE CD_FILIAL = 1 AND CD_NF = 103");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string livro = leBytes(arquivo());
    EXPECT_TRUE(contem(livro,
                       "|7790|26032025||27032025|0,00|100,00|18,00|0,00|0,00|00|0,00|0,00|0,00|0,00|0,00|"
                       "0||\r\n|E025|1202|0,00|100,00|18,00|18,00|0|0|0,00|0,00|0|0|0|0|\r\n"))
        << livro;
    EXPECT_TRUE(contem(livro, "|E310|1202|0,00|100,00|18,00|0,00|0|0,00|0,00|\r\n")) << livro;
}

// B045 and B055 carry one line per service-tax rate of the map, adding up to its B040 and B050.
TEST_F(GerarLivroDemo, AMapWithTwoServiceTaxRatesHasALinePerRate)
{
    // the demo's first map of branch 1 has service tax at 2 % (base 20,00) and 5 % (base 10,00)
    const Saida s = gerar(args({"--opcao", "CHK_GERAR_ISS=0"}));
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string livro = leBytes(arquivo());
    EXPECT_TRUE(contem(livro, "|0,00|0,00|0,00|30,00|0,90|0,00|0,00|0,90|60,30||\r\n"
                              "|B045|0,00|0,00|0,00|2,50|0,00|0,00|20,00|2,00|0,40|0,00|0,00|0,40|\r\n"
                              "|B045|0,00|0,00|0,00|0,00|0,00|0,00|10,00|5,00|0,50|0,00|0,00|0,50|\r\n"))
        << livro;
    EXPECT_TRUE(contem(livro,
                       "|B055|0,00|0,00|0,00|2,50|0,00|0,00|20,00|20,00|2,00|0,40|0,00|0,00|0,40|\r\n"
                       "|B055|0,00|0,00|0,00|0,00|0,00|0,00|10,00|10,00|5,00|0,50|0,00|0,00|0,50|\r\n"))
        << livro;
}

// What the check cannot settle is listed beside the published book: a document block C lists that the
// apuração leaves out of block E, a book with movement without its apuração, an inventory asked for
// a date without rows.
TEST_F(GerarLivroDemo, WhatTheCheckCannotSettleIsWarnedBesideThePublishedBook)
{
    struct Aviso {
        std::string sql;
        std::vector<std::string> extra;
        std::string texto;
    };
    const std::vector<Aviso> casos = {
        {"DELETE FROM V_APURA_ICMS WHERE CD_FILIAL = 1 AND CD_NF = 102",
         {},
         "registro E020: documento de entrada listado no C020 sem lançamento no E020: falta a sua linha na "
         "apuração (V_APURA_ICMS); confira se o documento entra na apuração do mês (filial 1, NF 7710 "
         "(CD_DOC "
         "102) da filial 1)"},
        {"DELETE FROM CTB_APURA_ICMS WHERE CD_FILIAL = 1",
         {},
         "registro E360: livro com movimento sem a apuração do ICMS (E360) do mês 03/2025: confira se a "
         "apuração "
         "do mês foi gravada para a filial (filial 1)"},
        {"DELETE FROM EST_PROD_INVENTARIO WHERE CD_FILIAL = 1 AND DT_REF = '2025-03-31'",
         {"--inventario", "03/2025"},
         "registro H020, campo VL_INV: inventário de 31032025 sem nenhum item: o H020 traz 0; confira se o "
         "inventário da data foi gravado (filial 1, inventário de 31032025)"},
    };
    for (const Aviso& c : casos) {
        SCOPED_TRACE(c.sql);
        const Saida s = gerarCom(c.sql, c.extra);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(s.texto, "concluída com 1 advertência(s)")) << s.texto;
        EXPECT_TRUE(contem(avisos(), c.texto)) << avisos();
    }
}

// The demo month publishes for both branches of the Federal District. The coupons' tills keep their
// totalizer codes (T1800, F0060): C605 reads them as the CSTs 000 and 060, so its taxed items carry
// their ICMS (12,90 at 18 % gives 2,32) and its substitution items their value; E360 carries the saved
// apuração.
TEST_F(GerarLivroDemo, TheDemoMonthPublishesForBothBranchesWithTheCouponsIcms)
{
    std::vector<std::string> a = args();
    a[7] = "1,2"; // --filiais
    const Saida s = gerar(a);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_TRUE(contem(s.texto, "Exportação concluída com sucesso.")) << s.texto;
    const std::string livro1 = leBytes(arquivo());
    EXPECT_TRUE(contem(livro1,
                       "|C605|1|0000001001|12,900|1,000|0,000|UN|12,90|0,00|0,00||0,00|000|5102|12,90|18,00|"
                       "2,32||||\r\n"))
        << livro1;
    EXPECT_TRUE(contem(livro1,
                       "|C605|1|0000001003|49,900|1,000|0,000|UN|49,90|0,00|0,00||0,00|000|5102|47,40|18,00|"
                       "8,53||||\r\n"))
        << livro1;
    EXPECT_TRUE(contem(livro1,
                       "|C605|1|0000001002|8,500|1,000|0,000|UN|8,50|0,00|0,00||0,00|060|5403|0,00|0,00|0,00|"
                       "||8,50|\r\n"))
        << livro1;
    EXPECT_TRUE(contem(livro1,
                       "|E360|70,85|0,00|0,00|70,85|288,24|100,00|0,00|388,24|0,00|388,24|317,39|0,00|0,00|"
                       "0,00|35,20|0,00|45,00|0,00|0,00|0,00|0,00|\r\n"))
        << livro1;
    const std::string livro2 =
        leBytes(raiz_.caminho() / "C" / "LIVRO_FISCAL" / "Filial_002_01-03-2025_a_31-03-2025.txt");
    EXPECT_TRUE(contem(livro2, "|000|5102|12,90|18,00|2,32||||\r\n")) << livro2;
    EXPECT_TRUE(contem(livro2, "|E360|22,32|0,00|20,00|42,32|115,02|0,00|0,00|115,02|0,00|115,02|72,70|"))
        << livro2;
}

namespace {

// The documents of a file's lines of `registro` (model, situation, number), of entries (IND_OPER "0") or
// outputs ("1"); with `serie` the series too.
std::set<std::vector<std::string>> documentos(const std::vector<std::string>& linhas, const std::string& registro,
                                              const std::string& indOper, bool serie)
{
    std::set<std::vector<std::string>> r;
    for (const std::string& l : linhas) {
        const std::vector<std::string> c = camposLinha(l);
        if (c.size() < 8 || c[0] != registro || c[1] != indOper) continue;
        r.insert(serie ? std::vector<std::string>{c[4], c[5], c[6], c[7]}
                       : std::vector<std::string>{c[4], c[5], c[7]});
    }
    return r;
}

std::vector<std::string> linhaDe(const std::vector<std::string>& linhas, const std::string& registro)
{
    for (const std::string& l : linhas) {
        std::vector<std::string> c = camposLinha(l);
        if (!c.empty() && c[0] == registro) return c;
    }
    return {};
}

} // namespace

// The demo month of branch 1: the SPED file and the book name the same outputs (the book's C020 from the
// document views, its E020 from the invoice tables, with the same series), the book's C020 and E020 the
// same entries, and both files carry the saved apuração (debits 70,85, credit to carry 317,39).
TEST_F(GerarLivroDemo, TheDemoMonthsSpedFileAndBookNameTheSameOutputsAndCarryTheSavedBalance)
{
    std::vector<std::string> a = args();
    ASSERT_EQ(gerar(a).codigo, 0);
    a[3] = "sped";
    const Saida s = gerar(a);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::vector<std::string> livro = leLinhasFiscais(arquivo());
    const std::vector<std::string> sped = leLinhasFiscais(
        raiz_.caminho() / "C" / "SPED_FISCAL" / "AMBRELCENTROOESTE_Filial_001_01-03-2025_a_31-03-2025.txt");

    const std::set<std::vector<std::string>> saidas = documentos(livro, "E020", "1", false);
    EXPECT_EQ(saidas, (std::set<std::vector<std::string>>{
                          {"55", "00", "1501"}, {"55", "00", "1502"}, {"01", "00", "1503"}, {"01", "02", "1504"}}));
    EXPECT_EQ(documentos(livro, "C020", "1", false), saidas);
    EXPECT_EQ(documentos(sped, "C100", "1", false), saidas);
    for (const char* indOper : {"0", "1"})
        EXPECT_EQ(documentos(livro, "C020", indOper, true), documentos(livro, "E020", indOper, true)) << indOper;

    const std::vector<std::string> e110 = linhaDe(sped, "E110"), e360 = linhaDe(livro, "E360");
    ASSERT_GE(e110.size(), 14u);
    ASSERT_GE(e360.size(), 12u);
    EXPECT_EQ(e110[1], "70,85");
    EXPECT_EQ(e360[1], "70,85");
    EXPECT_EQ(e110[13], "317,39");
    EXPECT_EQ(e360[11], "317,39");
}
