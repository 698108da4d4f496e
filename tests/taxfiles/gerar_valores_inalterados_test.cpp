// A value of the database is written as it is held or the run stops: never cut, rounded or shared out
// into another value to make it fit. Each case puts one value into a copy of the demo database and
// runs `gerar` as a person does. Refused: the run exits non-zero, nothing is published under the final
// name, the earlier file stays byte for byte, and the message names the branch, the document or
// product, and the field or column. Published: the file holds the value as the database holds it and
// passes the whole check.
#include "support/arquivo_sped_completo.h"
#include "support/gerar_processo.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

using Linhas = std::vector<std::string>;

struct Recusa {
    std::string sql;
    std::vector<std::string> textos; // parts of the message
};

struct Publicacao {
    std::string sql;
    std::function<void(const Linhas&)> confere; // what the published file's lines must show
};

struct Execucao {
    std::string nome;
    std::vector<std::string> args; // without --root
    std::string pasta;             // under <root>/C
    std::vector<Recusa> recusas;
    std::vector<Publicacao> publicados;
};

// The fields of the lines of a register.
std::vector<Linhas> linhasDe(const Linhas& linhas, const std::string& registro)
{
    std::vector<Linhas> r;
    for (const std::string& l : linhas)
        if (l.rfind("|" + registro + "|", 0) == 0) r.push_back(camposLinha(l));
    return r;
}

// The one file of a run's folder (beside it, at most the list of its warnings).
fs::path unicoArquivo(const fs::path& pasta)
{
    const std::vector<std::string> nomes = publicados(pasta);
    EXPECT_EQ(nomes.size(), 1u) << ::testing::PrintToString(nomes);
    return nomes.empty() ? fs::path() : pasta / nomes.front();
}

void executa(const Execucao& e)
{
    SCOPED_TRACE(e.nome);
    PastaTemporaria raiz;
    std::vector<std::string> args = {"--root", raiz.caminho().string()};
    args.insert(args.end(), e.args.begin(), e.args.end());
    Saida boa = gerar(args);
    ASSERT_EQ(boa.codigo, 0) << boa.texto;
    const fs::path pasta = raiz.caminho() / "C" / e.pasta;
    const fs::path arquivo = unicoArquivo(pasta);
    const std::string anterior = leBytes(arquivo);
    ASSERT_FALSE(anterior.empty());
    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_original.db";
    fs::copy_file(banco, original);

    for (const Recusa& c : e.recusas) {
        SCOPED_TRACE(c.sql);
        alteraBanco(original, banco, c.sql);
        Saida s = gerar(args);
        EXPECT_NE(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
        EXPECT_FALSE(contem(s.texto, "concluída com sucesso")) << s.texto;
        for (const std::string& t : c.textos)
            EXPECT_TRUE(contem(s.texto, t)) << t << "\n" << s.texto;
        EXPECT_EQ(leBytes(arquivo), anterior);
        for (const std::string& n : arquivos(pasta))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    }
    for (const Publicacao& p : e.publicados) {
        SCOPED_TRACE(p.sql);
        alteraBanco(original, banco, p.sql);
        Saida s = gerar(args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        p.confere(leLinhasFiscais(arquivo));
        if (e.pasta == "SPED_FISCAL") {
            EXPECT_EQ(confereArquivoSpedCompleto(arquivo), Linhas{});
        }
    }
}

const std::vector<std::string> kPeriodo = {"--inicio", "01/03/2025", "--fim", "31/03/2025"};

std::vector<std::string> argumentos(std::vector<std::string> a, const std::vector<std::string>& extras = {})
{
    a.insert(a.end(), kPeriodo.begin(), kPeriodo.end());
    a.insert(a.end(), extras.begin(), extras.end());
    return a;
}

} // namespace

// Series and document numbers: the cleaning stays (digits only), the cut is gone. A series of C500
// (field of four) is written whole up to four; one longer than its field stops naming the register,
// the field, the branch and the document by its number and series, as does an entry's series beyond C100's three, a
// communication bill's eleven-digit number and a series beyond the book's three.
TEST(GerarValoresInalterados, SeriesAndNumbersAreWrittenWholeOrStop)
{
    const std::string bill = " WHERE CD_FILIAL = 1 AND CD_DOC = ";
    executa({"SPED",
             argumentos({"--tipo", "sped", "--grupo", "1", "--filiais", "1"}),
             "SPED_FISCAL",
             {
                 {"UPDATE EST_NF_ENT_IT_SPED SET SERIE = 'A-12345'" + bill + "112",
                  {"Registro C500", "(SER)", "filial 1", "conta 77321 série A-12345", "\"12345\""}},
                 {"UPDATE EST_NF_ENT_IT_SPED SET SERIE = '1234', CHAVE_NFE = '', COD_MOD = '01'" + bill + "101",
                  {"Registro C100", "(SER)", "NF de entrada 5501 série 1234 da filial 1", "\"1234\""}},
                 {"UPDATE EST_NF_ENT_IT_SPED SET NR_DOC = 12345678901" + bill + "111 AND TP_MOV = 47",
                  {"Registro D500", "(NUM_DOC)", "NF de serviço de comunicação 12345678901 da filial 1",
                   "\"12345678901\""}},
                 // a bill's ICMS-ST that its D590 lines cannot share without a part below zero
                 {"UPDATE EST_NF_ENT_IT_SPED SET VLR_BASE_ICMS_SUBS_CAB = 50, VLR_ICMS_SUBS_CAB = -5" + bill +
                      "111 AND TP_MOV = 47",
                  {"NF de serviço de comunicação 88123 da filial 1", "VLR_ICMS_SUBS_CAB", "D590"}},
             },
             {{"UPDATE EST_NF_ENT_IT_SPED SET SERIE = '1234'" + bill + "112",
               [](const Linhas& l) {
                   const auto c500 = linhasDe(l, "C500");
                   ASSERT_EQ(c500.size(), 1u);
                   EXPECT_EQ(c500[0].at(6), "1234");
               }}}});
    executa({"book",
             argumentos({"--tipo", "livro", "--grupo", "1", "--filiais", "1"}),
             "LIVRO_FISCAL",
             {{"UPDATE V_SPED_EST_NF_ENT SET SERIE = '1234'" + bill + "101",
               {"campo SER", "\"1234\"", "CD_DOC 101 da filial 1"}}},
             {}});
}

// A stock below zero stops naming branch, product and QT_EST, in block H, in block K and in the book's
// H025; a stock of zero is left out of the inventory without a word.
TEST(GerarValoresInalterados, ANegativeStockStopsAndAZeroStockIsLeftOut)
{
    const std::string produto1003 = " WHERE CD_FILIAL = 1 AND CD_PROD = 1003 AND DT_REF = '2025-02-28'";
    executa({"block H",
             argumentos({"--tipo", "sped", "--grupo", "1", "--filiais", "1"}, {"--inventario", "02/2025"}),
             "SPED_FISCAL",
             {{"UPDATE EST_PROD_INVENTARIO SET QT_EST = -15" + produto1003,
               {"filial 1", "produto 1003", "QT_EST -15"}}},
             {{"UPDATE EST_PROD_INVENTARIO SET QT_EST = 0" + produto1003, [](const Linhas& l) {
                   const auto h010 = linhasDe(l, "H010");
                   EXPECT_EQ(h010.size(), 2u);
                   for (const Linhas& c : h010)
                       EXPECT_NE(c.at(1), "1003");
               }}}});
    executa({"block K",
             argumentos({"--tipo", "sped", "--grupo", "1", "--filiais", "2"},
                        {"--inventario", "02/2025", "--opcao", "CHK_BLOCO_K=1"}),
             "SPED_FISCAL",
             {{"UPDATE EST_PROD_INVENTARIO SET QT_EST = -5 WHERE CD_FILIAL = 2 AND DT_REF = '2025-03-31'",
               {"filial 2", "produto 1001", "QT_EST -5"}}},
             {}});
    executa({"book",
             argumentos({"--tipo", "livro", "--grupo", "1", "--filiais", "1"}, {"--inventario", "02/2025"}),
             "LIVRO_FISCAL",
             {{"UPDATE EST_PROD_INVENTARIO SET QT_EST = -15" + produto1003,
               {"filial 1", "produto 1003", "QT_EST -15"}}},
             {}});
}

// An ICMS rate above 100 is no rate: the writer stops naming the document (with its branch) and the
// column, on an entry item (C170) and on a communication bill's item (D590).
TEST(GerarValoresInalterados, AnIcmsRateAboveOneHundredStops)
{
    executa({"SPED",
             argumentos({"--tipo", "sped", "--grupo", "1", "--filiais", "1"}),
             "SPED_FISCAL",
             {
                 {"UPDATE EST_NF_ENT_IT_SPED SET ALIQ_ICMS = 150 WHERE CD_FILIAL = 1 AND CD_DOC = 101 AND NUM_ITEM = 1",
                  {"Alíquota 150", "coluna ALIQ_ICMS", "NF 5501 da filial 1"}},
                 {"UPDATE EST_NF_ENT_IT_SPED SET ALIQ_ICMS = 125 WHERE CD_FILIAL = 1 AND CD_DOC = 111 AND TP_MOV = 47",
                  {"Alíquota 125", "coluna ALIQ_ICMS", "NF de serviço de comunicação 88123 da filial 1"}},
             },
             {}});
}

// A restitution motive or an adjustment code of another state than the branch's is no code of the file's
// tables: the run stops, naming the register, the field, the branch and the document (a Rio Grande do Sul
// sale's C185 and 1255 with Santa Catarina's motive, a Minas Gerais entry's C197 with Paraná's code).
TEST(GerarValoresInalterados, ACodeOfAnotherStateIsRefused)
{
    executa({"RS",
             argumentos({"--tipo", "sped", "--grupo", "2", "--filiais", "4"}),
             "SPED_FISCAL",
             {{"UPDATE V_SPED_FISCAL_REG_C185 SET COD_MOT_REST_COMPL = 'SC100' WHERE CD_FILIAL = 4",
               {"registro C185, campo COD_MOT_REST_COMPL: \"SC100\": código de motivo da UF SC, o informante do "
                "arquivo é da UF RS",
                "registro 1255, campo COD_MOT_REST_COMPL", "(filial 4, documento "}}},
             {}});
    executa({"MG",
             argumentos({"--tipo", "sped", "--grupo", "2", "--filiais", "5"}),
             "SPED_FISCAL",
             {{"UPDATE PRC_FILIAL SET CD_CTR_ST_SPED_F_C197 = 904 WHERE CD_FILIAL = 5",
               {"registro C197, campo COD_AJ: \"PR70000001\": código de ajuste da UF PR", "(filial 5, documento "}}},
             {}});
}

// Rio Grande do Sul: C180 writes the entry's quantity as held (2,5), as C181 and C185 do.
TEST(GerarValoresInalterados, C180WritesAFractionalQuantityAsHeld)
{
    executa({"RS",
             argumentos({"--tipo", "sped", "--grupo", "2", "--filiais", "4"}),
             "SPED_FISCAL",
             {},
             {{"UPDATE EST_NF_ENT_IT_SPED SET QT_IT = 2.5, VLR_IT = 240 WHERE CD_FILIAL = 4 AND CD_DOC = 401",
               [](const Linhas& l) {
                   const auto c180 = linhasDe(l, "C180");
                   ASSERT_EQ(c180.size(), 1u);
                   EXPECT_EQ(c180[0].at(2), "2,5");
                   EXPECT_EQ(c180[0].at(4), "240,00"); // the unit value over the quantity held
               }}}});
}

// A C170 whose ICMS is not its base times its rate is published with a warning of the check, naming
// the line, the field and the document: the guide has no rule that refuses it.
TEST(GerarValoresInalterados, AnItemsTaxThatIsNotItsBaseTimesItsRateIsAWarning)
{
    PastaTemporaria raiz;
    Saida s = gerar({"--root", raiz.caminho().string(), "--tipo", "sped", "--grupo", "1", "--filiais", "1",
                     "--inicio", "01/03/2025", "--fim", "31/03/2025"});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const fs::path arquivo = unicoArquivo(raiz.caminho() / "C" / "SPED_FISCAL");
    // invoice 7710's one item and its analytic line at 17 % instead of 18 %: the sums still agree
    const std::string bytes = leBytes(arquivo); // Windows-1252: changed as bytes, line by line
    std::string texto;
    bool doc = false;
    for (std::size_t i = 0, fim; i < bytes.size(); i = fim + 2) {
        fim = bytes.find("\r\n", i);
        ASSERT_NE(fim, std::string::npos);
        std::string l = bytes.substr(i, fim - i);
        if (l.rfind("|C100|", 0) == 0) doc = contem(l, "|7710|");
        auto troca = [&](const std::string& de, const std::string& para) {
            const std::size_t p = l.find(de);
            ASSERT_NE(p, std::string::npos) << l;
            l.replace(p, de.size(), para);
        };
        if (doc && l.rfind("|C170|", 0) == 0) troca("|318,90|18,00|57,40|", "|318,90|17,00|57,40|");
        if (doc && l.rfind("|C190|", 0) == 0) troca("|000|1102|18|", "|000|1102|17|");
        texto += l + "\r\n";
    }
    const fs::path alterado = raiz.caminho() / "aliquota.txt";
    gravaBytes(alterado, texto);
    Saida c = gerar({"--conferir", alterado.string(), "--tipo", "sped"});
    EXPECT_EQ(c.codigo, 0) << c.texto;
    EXPECT_TRUE(contem(c.texto, "0 erro(s)")) << c.texto;
    EXPECT_TRUE(contem(c.texto, "aviso: linha ") && contem(c.texto, "registro C170, campo VL_ICMS: \"57,40\"") &&
                contem(c.texto, "dá 54,21 (documento 7710"))
        << c.texto;
}
