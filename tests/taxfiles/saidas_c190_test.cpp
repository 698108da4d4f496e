// The analytic lines of the output invoices (C190 and their C195/C197): the line rules of a query group
// and of the summed values, the query variants on the outputs fixture, the closing steps of SP, PR and
// MG, and whole files of the outputs fixture through the driver.
#include "taxfiles/sped/blockC/saidas.h"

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
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/sped/blockC/entradas_registros.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

std::string texto(const LinhaAnalitica& l)
{
    return RegistroC190(l).linha();
}

class SaidasC190 : public ::testing::Test {
  protected:
    SaidasC190() : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("saidas.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/04/2025";
        o.MSK_DT2 = "30/04/2025";
        g.mCodVersao = "018";
        g.mUfFilial = "DF";
    }

    // The analytic lines (and what follows them) of the April invoices of branch 7 (or `filiais`),
    // invoice by invoice.
    std::vector<std::string> gera(int16_t exportacao = 0, const std::string& filiais = "7")
    {
        g.mGeraExportacao = exportacao;
        fs::path destino = pasta.caminho() / "SPED.txt";
        ZeraContadores(g);
        g.mObs0460Fixas = fixas;
        g.mCodObs0460Escritos = declaradas;
        {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            GeraReg_Sped_C100_MovimentoFiscal_Saida(g, o, filiais, exportacao);
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        std::vector<std::string> linhas = teste::leLinhasFiscais(destino);
        // one C190 per CST, CFOP and rate (block 0 and the openers are not written here)
        for (const std::string& p : teste::confereReferenciasBlocoC(linhas))
            if (p.find("C190 repetido") != std::string::npos) ADD_FAILURE() << p;
        return linhas;
    }

    // The lines after a document's C100 and C170s: its analytic block.
    static std::vector<std::string> analiticas(const std::vector<std::string>& linhas,
                                               const std::string& numero)
    {
        std::vector<std::string> r;
        bool dentro = false;
        for (const std::string& l : linhas) {
            if (l.rfind("|C100|", 0) == 0) dentro = teste::camposLinha(l)[7] == numero;
            const std::string reg = l.substr(1, 4);
            if (dentro && (reg == "C190" || reg == "C195" || reg == "C197")) r.push_back(l);
        }
        return r;
    }

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    std::set<std::string, std::less<>> fixas; // the fixed 0460 lines of the file
    std::set<int32_t> declaradas;             // the rule codes of the file's 0460 lines
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

TEST_F(SaidasC190, GroupLineRules)
{
    // CST, value, base, freight, ST base, ST, IPI, operation, coupon, export, box -> line
    struct Caso {
        const char* cst;
        int valor, base, frete, baseSt, st, ipi;
        int16_t indOper, cupom, exportacao;
        bool caixa;
        const char* uf;
        const char* esperado;
    } casos[] = {
        // ordinary: freight with a reduced base, with a full base; a base above the value
        {"020", 100, 80, 10, 0, 0, 0, 1, 0, 0, false, "DF",
         "|C190|020|5102|18|110,00|80,00|1,00|0,00|0,00|30,00|0,00||"},
        {"000", 100, 80, 10, 0, 0, 0, 1, 0, 0, false, "DF",
         "|C190|000|5102|18|110,00|80,00|1,00|0,00|0,00|10,00|0,00||"},
        {"070", 100, 120, 0, 0, 0, 0, 1, 0, 0, false, "DF",
         "|C190|070|5102|18|100,00|120,00|1,00|0,00|0,00|0,00|0,00||"},
        // ST and IPI in VL_OPR; an entry invoice issued by the branch declares its ST as an output does,
        // and writes the plain "0" where it has none
        {"010", 100, 100, 0, 50, 9, 5, 1, 0, 0, false, "DF",
         "|C190|010|5102|18|114,00|100,00|1,00|50,00|9,00|0|5,00||"},
        {"010", 100, 100, 0, 50, 9, 5, 0, 0, 0, false, "DF",
         "|C190|010|5102|18|114,00|100,00|1,00|50,00|9,00|0|5,00||"},
        {"000", 100, 100, 0, 0, 0, 5, 0, 0, 0, false, "DF",
         "|C190|000|5102|18|105,00|100,00|1,00|0|0|0|5,00||"},
        // coupon invoices: CST 090 outside PR (freight in VL_OPR), own values in PR and in an export file
        {"000", 30, 30, 5, 0, 0, 0, 1, 1, 0, false, "DF", "|C190|090|5102|0|35,00|0|0|0,00|0,00|0|0,00||"},
        {"000", 30, 30, 5, 0, 0, 0, 1, 1, 0, true, "DF", "|C190|090|5102|0|0|0|0|0,00|0,00|0|0,00||"},
        {"000", 30, 30, 5, 0, 0, 0, 1, 1, 0, false, "PR",
         "|C190|000|5102|18|30,00|30,00|1,00|0,00|0,00|0|0,00||"},
        {"000", 30, 30, 5, 0, 0, 0, 1, 1, 1, true, "DF", "|C190|000|5102|18|0|30,00|1,00|0,00|0,00|0|0,00||"},
    };
    for (const Caso& c : casos) {
        g.mUfFilial = c.uf;
        o.CHK_REG_NOTA_CUPOM = c.caixa;
        GrupoC190Saida grupo{c.cst,           "5.102",    Decimal(18),       Decimal(c.valor),
                             Decimal(c.base), Decimal(1), Decimal(c.baseSt), Decimal(c.st),
                             Decimal(c.ipi),  Decimal(0), Decimal(c.frete),  Decimal(0)};
        EXPECT_EQ(texto(LinhaC190Saida(g, o, grupo, c.indOper, c.cupom, c.exportacao)), c.esperado)
            << c.esperado;
    }
}

TEST_F(SaidasC190, SummedValuesLineRules)
{
    AcumuladorSaida a;
    a.cfop = "5102";
    a.cstIcms = "000";
    a.aliqIcms = Decimal(18);
    a.vlrItem = Decimal(100);
    a.vlrBaseIcms = Decimal(100);
    a.vlrIcmsIt = Decimal(18);
    a.vlrIpiIt = Decimal(5);
    a.vlrProdFrete = Decimal(2);
    AcumuladorSaida b = a;
    EXPECT_EQ(texto(LinhaC190SaidaSemPesquisa(g, o, b, 0)),
              "|C190|000|5102|18|107,00|100,00|18,00|0,00|0,00|2,00|5,00||");

    // a purchase return: CST 030 becomes 060 without ICMS, its ST kept and counted, only with the setting 1
    AcumuladorSaida r;
    r.cfop = "5411";
    r.tpMov = 11;
    r.cstIcms = "030";
    r.aliqIcms = Decimal(18);
    r.vlrItem = Decimal(100);
    r.vlrBaseIcms = Decimal(100);
    r.vlrIcmsIt = Decimal(18);
    r.vlrBaseSubs = Decimal(50);
    r.vlrIcmsSubs = Decimal(9);
    g.mZeraIcmsDevCompras = 1;
    b = r;
    EXPECT_EQ(texto(LinhaC190SaidaSemPesquisa(g, o, b, 0)),
              "|C190|060|5411|0|109,00|0,00|0,00|50,00|9,00|0|0,00||");
    g.mZeraIcmsDevCompras = 2;
    b = r;
    EXPECT_EQ(texto(LinhaC190SaidaSemPesquisa(g, o, b, 0)),
              "|C190|030|5411|18|109,00|100,00|18,00|50,00|9,00|0|0,00||");

    // a coupon invoice outside PR: CST 090, no ICMS, no ST, no IPI
    AcumuladorSaida c = a;
    c.notaCupom = 1;
    EXPECT_EQ(texto(LinhaC190SaidaSemPesquisa(g, o, c, 0)), "|C190|090|5102|0|102,00|0|0|0,00|0,00|0|0,00||");
}

TEST_F(SaidasC190, QueryVariantsMergeEqualCodesAndOrderTheirLines)
{
    const auto linhas = gera();
    // two groups of equal codes (one with a DAR item) merge; freight and reduced base
    EXPECT_EQ(analiticas(linhas, "6020"),
              (std::vector<std::string>{"|C190|000|5102|18|100,00|100,00|18,00|0,00|0,00|0|0,00||",
                                        "|C190|000|6102|12|110,00|100,00|12,00|0,00|0,00|10,00|0,00||",
                                        "|C190|020|5102|18|110,00|80,00|14,40|0,00|0,00|30,00|0,00||"}));
    // without the return rule the ST item keeps its CST and values
    EXPECT_EQ(analiticas(linhas, "6021")[1], "|C190|010|5411|18|109,00|100,00|18,00|50,00|9,00|0|0,00||");
    // a coupon invoice outside PR: one line per CFOP, CST 090
    EXPECT_EQ(analiticas(linhas, "6022"),
              (std::vector<std::string>{"|C190|090|5929|0|30,00|0|0|0,00|0,00|0|0,00||",
                                        "|C190|090|6929|0|35,00|0|0|0,00|0,00|0|0,00||"}));
    o.CHK_REG_NOTA_CUPOM = true;
    EXPECT_EQ(analiticas(gera(), "6022"),
              (std::vector<std::string>{"|C190|090|5929|0|0|0|0|0,00|0,00|0|0,00||"}));

    // the return rule, with the setting 1 or 2
    for (int16_t zera : {1, 2}) {
        g.mZeraIcmsDevCompras = zera;
        EXPECT_EQ(analiticas(gera(), "6021"),
                  (std::vector<std::string>{"|C190|000|5202|18|50,00|50,00|9,00|0,00|0,00|0|0,00||",
                                            "|C190|060|5411|0|100,00|0,00|0,00|0,00|0,00|0|0,00||"}))
            << zera;
    }
    EXPECT_EQ(VarianteC190Saida(g, 0, 0), 'D');
    EXPECT_EQ(VarianteC190Saida(g, 1, 2), 'A');
}

TEST_F(SaidasC190, ParanaCouponInvoiceObservationAndOneAdjustmentPerProduct)
{
    g.mUfFilial = "PR";
    g.mObsVincCupom = {5, "CUPONS VINCULADOS", "PR50000001"};
    declaradas = {5};
    auto linhas = analiticas(gera(), "6022");
    ASSERT_EQ(linhas.size(), 7u);
    EXPECT_EQ(linhas[0], "|C190|000|5929|18|20,00|20,00|3,60|0,00|0,00|0|0,00||");
    EXPECT_EQ(linhas[2], "|C190|060|5929|0|10,00|0,00|0,00|0,00|0,00|0|0,00||");
    EXPECT_EQ(linhas[3], "|C195|000005|CUPONS VINCULADOS|");
    EXPECT_EQ(linhas[4], "|C197|PR50000001|DEVOLUCAO CUPOM FISCAL|500|20,00|18,00|3,60|0,00|");
    EXPECT_EQ(linhas[6], "|C197|PR50000001|DEVOLUCAO CUPOM FISCAL|502|30,00|12,00|3,60|0,00|");
    EXPECT_EQ(g.mAjustesDocumentos.debitos.textoFixo(2, ','), "7,20"); // kind 5: a debit

    // an export file: own values, the same closing once
    linhas = analiticas(gera(1), "6022");
    EXPECT_EQ(linhas.size(), 7u);
    // a rule the file's 0460 does not declare, or without a code: neither observation nor adjustments
    declaradas.clear();
    EXPECT_EQ(analiticas(gera(), "6022").size(), 3u);
    g.mObsVincCupom = {};
    EXPECT_EQ(analiticas(gera(), "6022").size(), 3u);
    EXPECT_EQ(g.mAjustesDocumentos.debitos.textoFixo(2, ','), "0,00");
}

TEST_F(SaidasC190, MinasGeraisDifalPairWhicheverGroupCarriesTheDar)
{
    g.mUfFilial = "MG";
    g.mExisteObsDifal = 1;
    g.mObsDifal = {7, "DIFAL", "MG10000001"};
    declaradas = {7};
    const auto linhas = analiticas(gera(), "6023");
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[2], "|C195|000007|DIFAL|");
    EXPECT_EQ(
        linhas[3],
        "|C197|MG10000001|Debito da diferença entre as alíquotas Operações interestaduais|500|100,00|18,00|"
        "6,00|0,00|");
    EXPECT_EQ(teste::camposLinha(linhas[4])[3], "501");
    EXPECT_EQ(g.mAjustesDocumentos.creditos.textoFixo(2, ','), "25,20"); // kind 1: every adjustment of the file
    // an invoice without DAR items gets no pair
    EXPECT_EQ(analiticas(gera(), "6021").size(), 2u);
}

TEST_F(SaidasC190, SaoPauloTotalsFromTheGroupsAndFromTheSummedValues)
{
    g.mUfFilial = "SP";
    g.mInfIsentosOutrosSt = 1;
    g.mCodAjusteStRetidoSai = "SP10090719";
    g.mCodAjusteIsentoSai = "SP10090721";
    const std::vector<std::string> esperado{"|C190|060|5405|0|300,00|0,00|0,00|0,00|0,00|0|0,00||",
                                            "|C195|993|Isentos/Não Tributados,Outros e de ICMS ST|",
                                            "|C197|SP10090719|5405||||30,00||",
                                            "|C197|SP10090721|5405|||||270,00|"};
    // only where the file's 0460 declares 993
    EXPECT_EQ(analiticas(gera(), "6024").size(), 1u);
    fixas.insert("993");
    EXPECT_EQ(analiticas(gera(), "6024"), esperado);
    ExecutaComando("UPDATE V_SPED_EST_NF_SAI SET BUSCAR_C190 = 1 WHERE CD_DOC = 24");
    EXPECT_EQ(analiticas(gera(), "6024"), esperado);
    // SP10090719 (kind 1, use 0) is a credit of E110; SP10090721 carries no ICMS
    EXPECT_EQ(g.mAjustesDocumentos.creditos.textoFixo(2, ','), "30,00");
}

// A purchase return whose groups the branch's return rule rewrites (an ICMS-ST item as CST 060 without
// ICMS) carries in its C100 the sums of the C190 lines written for it, whether they are read by group
// (the rule clears their ICMS-ST too) or written from the summed values (which keep it); a return the rule
// leaves as it is, and every return without the rule, keeps its C100.
TEST_F(SaidasC190, AReturnTheRuleRewritesCarriesItsAnalyticSumsInItsC100)
{
    // C100 fields 21 to 24 (VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST) against the sums of its C190s
    auto somas = [](const std::vector<std::string>& linhas) {
        std::map<std::string, std::pair<std::string, std::array<Decimal, 4>>> r; // by NUM_DOC
        std::string numero;
        for (const std::string& l : linhas) {
            const std::vector<std::string> c = teste::camposLinha(l);
            if (c[0] == "C100") {
                numero = c[7];
                r[numero].first = c[20] + "|" + c[21] + "|" + c[22] + "|" + c[23];
            } else if (c[0] == "C190") {
                for (std::size_t i = 0; i < 4; ++i)
                    r[numero].second[i] += Decimal::deTextoBr(c[5 + i]).value_or(Decimal(0));
            }
        }
        return r;
    };
    struct Caso {
        const char* nome;
        int16_t regra;   // ZERAR_ICMS_NORMAL_ST_DEV_COMPRAS_SPED_FISCAL
        std::string sql; // on the fixture
        const char *c3615, *c3616, *c3617;
    } casos[] = {
        {"regra", 1, "", "0,00|0,00|0,00|0,00", "120,00|21,60|0,00|0,00", "120,00|21,60|0,00|0,00"},
        {"3615 lida por grupo", 1,
         "UPDATE V_SPED_EST_NF_SAI SET BUSCAR_C190 = 1 WHERE CD_FILIAL = 3 AND CD_DOC = 3615",
         "0,00|0,00|0,00|0,00", "120,00|21,60|0,00|0,00", "120,00|21,60|0,00|0,00"},
        {"itens 010 com ST", 1,
         "UPDATE V_SPED_EST_NF_SAI SET VLR_BASE_SUBS = 150, VLR_ICMS_SUBS = 5.4, VLR_BASE_ICMS_SUBS_CAB = "
         "150,"
         " VLR_ICMS_SUBS_CAB = 5.4 WHERE CD_FILIAL = 3 AND CST_ICMS = '010';"
         "UPDATE V_EST_NF_SAI SET VLR_BASE_SUBS = 150, VLR_ICMS_SUBS = 5.4, SUBS_TRIB = 1"
         " WHERE CD_FILIAL = 3 AND CD_TRIB_FC = '010'",
         "0,00|0,00|150,00|5,40", "120,00|21,60|0,00|0,00", "120,00|21,60|0,00|0,00"},
        // the summed values take the rule with the setting 1 only
        {"regra 2", 2, "", "120,00|21,60|0,00|0,00", "120,00|21,60|0,00|0,00", "120,00|21,60|0,00|0,00"},
        {"sem regra", 0, "", "120,00|21,60|0,00|0,00", "240,00|43,20|0,00|0,00", "120,00|21,60|0,00|0,00"},
    };
    // branch 3's returns as the fixture has them
    const std::string comoNoFixture =
        "UPDATE V_SPED_EST_NF_SAI SET BUSCAR_C190 = CASE CD_DOC WHEN 3616 THEN 1 ELSE 0 END, VLR_BASE_SUBS = "
        "0,"
        " VLR_ICMS_SUBS = 0, VLR_BASE_ICMS_SUBS_CAB = 0, VLR_ICMS_SUBS_CAB = 0 WHERE CD_FILIAL = 3;"
        "UPDATE V_EST_NF_SAI SET VLR_BASE_SUBS = 0, VLR_ICMS_SUBS = 0, SUBS_TRIB = 0 WHERE CD_FILIAL = 3";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaComando(comoNoFixture);
        if (!c.sql.empty()) ExecutaComando(c.sql);
        g.mZeraIcmsDevCompras = c.regra;
        const auto linhas = gera(0, "3");
        const auto s = somas(linhas);
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s.at("3615").first, c.c3615);
        EXPECT_EQ(s.at("3616").first, c.c3616);
        EXPECT_EQ(s.at("3617").first, c.c3617);
        for (const auto& [numero, d] : s) {
            std::string c190;
            for (const Decimal& v : d.second)
                c190 += (c190.empty() ? "" : "|") + v.textoFixo(2, ',');
            EXPECT_EQ(d.first, c190) << numero;
        }
    }
    // the lines of the three returns under the rule: only the C100 of those it rewrote differs
    g.mZeraIcmsDevCompras = 1;
    const std::string c100 = "|C100|1|0|CLI-300|55|00|001|";
    const std::string resto = "|10042025|10042025|";
    EXPECT_EQ(gera(0, "3"),
              (std::vector<std::string>{
                  c100 + "3615|35250411222333000343550010000036151000036152" + resto +
                      "120,00|0|0,00|0,00|120,00|9|0,00|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0|0|",
                  "|C190|060|5411|0|120,00|0,00|0,00|0,00|0,00|0|0,00||",
                  c100 + "3616|35250411222333000343550010000036161000036168" + resto +
                      "240,00|0|0,00|0,00|240,00|9|0,00|0|0,00|120,00|21,60|0,00|0,00|0,00|0,00|0,00|0|0|",
                  "|C190|000|5202|18|120,00|120,00|21,60|0,00|0,00|0|0,00||",
                  "|C190|060|5411|0|120,00|0,00|0,00|0,00|0,00|0|0,00||",
                  c100 + "3617|35250411222333000343550010000036171000036173" + resto +
                      "120,00|0|0,00|0,00|120,00|9|0,00|0|0,00|120,00|21,60|0,00|0,00|0,00|0,00|0,00|0|0|",
                  "|C190|000|5202|18|120,00|120,00|21,60|0,00|0,00|0|0,00||"}));
}

TEST_F(SaidasC190, SummedValuesInvoiceThroughTheWriter)
{
    EXPECT_EQ(analiticas(gera(), "6025"),
              (std::vector<std::string>{"|C190|000|5102|18|107,00|100,00|18,00|0,00|0,00|2,00|5,00||"}));
}

// Whole files of the outputs fixture through the driver: branch 7 alone and branches 7 and 8 in an
// export file.
TEST_F(SaidasC190, WholeFilesPassTheStructuralAndReferenceChecks)
{
    teste::UIRoteirizada ui;
    teste::TelaGravada tela;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    g.mNomeGrupoEconomico = "GRUPO";
    // the coupons of the Paraná rules are printer sales without their day's summary map
    ExecutaComando("DELETE FROM PDV_VD");
    ExecutaComando("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 8, "
                   "'GERAR_SPED_FISCAL_EXPORTACAO', '1')");
    // branch 8's state (its city's), which the assembler reads for the file
    ExecutaComando("INSERT INTO V_GLB_PESSOA (CD_PESSOA, DEST_ORIG, UF) VALUES (8, 2, 'GO')");
    const bool gerou = GeraArquivos(g, o, {7, 8}, tela);
    for (const auto& c : ui.caixas)
        ADD_FAILURE() << c.texto;
    for (const auto& e : ui.erros)
        ADD_FAILURE() << e.detalhes << " " << e.ultimoSql;
    ASSERT_TRUE(gerou) << (tela.status.empty() ? std::string() : tela.status.back());
    int arquivos = 0;
    bool c170 = false;
    for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL"))) {
        ++arquivos;
        std::vector<std::string> linhas = teste::leLinhasFiscais(e.path());
        for (const std::string& l : linhas)
            c170 = c170 || l.rfind("|C170|", 0) == 0;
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
        for (const std::string& p : teste::confereSomasC190(linhas))
            ADD_FAILURE() << e.path() << ": " << p;
    }
    EXPECT_EQ(arquivos, 2);
    EXPECT_TRUE(c170);
}

// A Goiás file with a DIFAL rule: the invoice with a DAR item gets its observation and one adjustment per
// product, each product declared in 0200 and the observation in 0460.
TEST_F(SaidasC190, GoiasFileDeclaresTheDifalObservationAndEveryAdjustedItem)
{
    teste::UIRoteirizada ui;
    teste::TelaGravada tela;
    g.mNomeGrupoEconomico = "GRUPO";
    ExecutaComando("DELETE FROM PDV_VD");
    ExecutaComando("INSERT INTO V_GLB_PESSOA (CD_PESSOA, DEST_ORIG, UF) VALUES (8, 2, 'GO')");
    ExecutaComando(
        "INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF, DS_AJUSTE) VALUES (60, 'GO40000001', "
        "'GO', 'DIFAL')");
    ExecutaComando(
        "INSERT INTO TBL_ICMS_AJUSTES_OBS (CD_CTR, CD_OBS, DS_OBS, REGISTRO, VINC_CUPOM, DIFAL, DARE, "
        "DIFAL_ATIVO_PERMANENTE, DIFAL_USO_CONSUMO, ICMS_EMIT_SIMPLES) VALUES (60, 12, "
        "'DIFAL DE VENDA A NAO CONTRIBUINTE', '0460', 0, 1, 0, 0, 0, 0)");
    const bool gerou = GeraArquivos(g, o, {7, 8}, tela);
    for (const auto& e : ui.erros)
        ADD_FAILURE() << e.detalhes << " " << e.ultimoSql;
    ASSERT_TRUE(gerou);
    std::vector<std::string> goias;
    for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL"))) {
        std::vector<std::string> linhas = teste::leLinhasFiscais(e.path());
        if (e.path().filename().string().find("_008_") != std::string::npos) goias = linhas;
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
        for (const std::string& p : teste::confereSomasC190(linhas))
            ADD_FAILURE() << e.path() << ": " << p;
    }
    std::vector<std::string> ajustes;
    for (const std::string& l : goias)
        if (l.rfind("|C195|", 0) == 0 || l.rfind("|C197|", 0) == 0 || l.rfind("|0460|", 0) == 0)
            ajustes.push_back(l);
    EXPECT_EQ(ajustes, (std::vector<std::string>{"|0460|000012|DIFAL DE VENDA A NAO CONTRIBUINTE|",
                                                 "|C195|000012|DIFAL DE VENDA A NAO CONTRIBUINTE|",
                                                 "|C197|GO40000001|Debito da diferença entre as alíquotas "
                                                 "Operações interestaduais|500|80,00|18,00|"
                                                 "4,80|0,00|",
                                                 "|C197|GO40000001|Debito da diferença entre as alíquotas "
                                                 "Operações interestaduais|502|20,00|18,00|"
                                                 "1,20|0,00|"}));
}
