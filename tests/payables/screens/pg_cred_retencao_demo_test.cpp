// The withheld taxes of a title typed on the demo's title screen for supplier 12 (IRRF at its own
// 1,5 %, ISS at a flat 2 %): a withheld value the program computed follows the title's value while
// one the user typed stays, and a title not yet saved counts its taxes in "Imposto" and "Valor
// Líquido", so that a slip of that net value saves without a question. A stored title keeps its
// stored taxes in its net value.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "data/consultas.h"
#include "fixture_pg_cred.h"
#include "payables/screens/pg_cred.h"
#include "shell/controles.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "titulo_demo.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

class RetencaoDemo : public ::testing::Test {
  protected:
    // The demo's month: the tax payables fall due in it.
    void SetUp() override
    {
        gRelogioServidor = [] { return DataHora{2025, 3, 15}; };
        tela.Form_Load();
    }
    QString texto(const char* nome) { return tela.controle<QLineEdit>(nome)->text(); }
    // Title 9001 typed, its supplier changed to 12 and left (its two taxes come), then its value.
    void digitaTituloFornecedor12(const char* valor)
    {
        tela.Acao_momento();
        ASSERT_EQ(tela.mEstado, 2);
        DigitaTituloDemo(tela, valor);
        tela.controle<QLineEdit>("TxtCd_Forn")->setText("0012");
        tela.TxtCd_Forn_LostFocus();
        valorDuplicata(valor);
    }
    void valorDuplicata(const char* valor)
    {
        tela.controle<QLineEdit>("Txt_Valor")->setText(valor);
        tela.ValorSaiu("Txt_Valor");
    }
    // Base, rate and withheld value of a tax row.
    V imposto(int linha)
    {
        V l;
        for (int c = 3; c <= 5; ++c)
            l.push_back(tela.mArrayImpostos.Value(linha, c).textoOu(""));
        return l;
    }
    // Typed key by key into a cell of the tax grid and committed with Enter.
    void digitaImposto(int linha, int coluna, const char* valor)
    {
        tela.show();
        tela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
        DigitaCelula(tela.controle<GradeDados>("DBG_IMPOSTO"), linha, coluna, valor);
        tela.hide();
    }
    // The save, the title as a provision, and the tax payables the panel proposes.
    void grava()
    {
        tela.mArrayDespesas.SetValue(1, 4, texto("Txt_Valor").toStdString());
        ui.respostasCaixa = {vbYes, vbYes};
        tela.Acao_momento();
        ASSERT_FALSE(tela.controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden())
            << testing::PrintToString(ui.textos());
        tela.CMD_EFETUAR_GRAVACAO_Click();
        ASSERT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    }
    // The taxes stored for a title (9001 unless named), and the payables written for them.
    V impostosGravados(const std::string& titulo = "9001")
    {
        return linhas("PG_CRED_IMPOSTO INNER JOIN PG_CRED ON PG_CRED.CD_EMP = PG_CRED_IMPOSTO.CD_EMP AND "
                      "PG_CRED.CD_FILIAL = PG_CRED_IMPOSTO.CD_FILIAL AND PG_CRED.CD_PG_CRED = "
                      "PG_CRED_IMPOSTO.CD_PG_CRED",
                      "CD_IMP, VLR_IMP", "CD_IMP", "PG_CRED.NR_TIT = '" + titulo + "'");
    }
    // The tax payables of a title as "tax|value".
    V pagasDoTitulo(const std::string& titulo)
    {
        V pagas;
        for (const std::string& l :
             linhas("PG_CRED", "NR_TIT, VLR_DP", "NR_TIT", "NR_TIT LIKE '" + titulo + " - %'"))
            pagas.push_back(l.substr(titulo.size() + 3));
        return pagas;
    }
    V duplicatasImpostos()
    {
        return linhas("PG_CRED", "NR_TIT, CD_FORN, VLR_DP", "NR_TIT", "NR_TIT LIKE '9001 - %'");
    }

    BancoTeste banco{sqlDemo()};
    UIRoteirizada ui;
    PG_CRED tela;
};

} // namespace

// Typed 100,00 and corrected to 1.000,00: ISS follows its base as IRRF does, and is saved and paid so.
TEST_F(RetencaoDemo, AWithheldValueTheProgramComputedFollowsTheTitlesValue)
{
    digitaTituloFornecedor12("100,00");
    EXPECT_EQ(imposto(1), (V{"100,00", "1,50", "1,50"}));
    EXPECT_EQ(imposto(2), (V{"100,00", "2,00", "2,00"}));
    valorDuplicata("1000,00");
    EXPECT_EQ(imposto(1), (V{"1.000,00", "1,50", "15,00"}));
    EXPECT_EQ(imposto(2), (V{"1.000,00", "2,00", "20,00"}));
    EXPECT_EQ(tela.controle<QLabel>("LBL_TOT_IMP")->text(), "35,00");
    grava();
    EXPECT_EQ(impostosGravados(), (V{"3|15", "4|20"}));
    EXPECT_EQ(duplicatasImpostos(), (V{"9001 - IRRF|12|15", "9001 - ISS|12|20"}));
}

// 25,00 typed as ISS on 1.000,00 (a rate of 2,50, whose product with the base is that same 25,00)
// stays when the value becomes 1.200,00; its base follows and its rate stays. A rate typed afterwards
// gives a value of the program's again, which follows the next base.
TEST_F(RetencaoDemo, AWithheldValueTheUserTypedStays)
{
    digitaTituloFornecedor12("1000,00");
    digitaImposto(2, 4, "25");
    ASSERT_EQ(imposto(2), (V{"1.000,00", "2,50", "25,00"}));
    valorDuplicata("1200,00");
    EXPECT_EQ(imposto(1), (V{"1.200,00", "1,50", "18,00"}));
    EXPECT_EQ(imposto(2), (V{"1.200,00", "2,50", "25,00"}));
    grava();
    EXPECT_EQ(impostosGravados(), (V{"3|18", "4|25"}));

    digitaTituloFornecedor12("1000,00");
    digitaImposto(2, 4, "25");
    digitaImposto(2, 3, "3");
    ASSERT_EQ(imposto(2), (V{"1.000,00", "3,00", "30,00"}));
    valorDuplicata("1200,00");
    EXPECT_EQ(imposto(2), (V{"1.200,00", "3,00", "36,00"}));
}

// A stored ISS equal to its stored base x rate is the program's and follows a new value; one that
// differs was typed and stays. The stored title's tax and net value stay those of its stored taxes.
TEST_F(RetencaoDemo, AStoredWithheldValueFollowsOnlyWhenItIsBaseTimesRate)
{
    AbreConsulta("UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = "
                 "'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO'");
    const struct {
        const char* armazenado;
        V iss;
    } casos[] = {{"20", {"1.500,00", "2,00", "30,00"}}, {"25", {"1.500,00", "2,00", "25,00"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.armazenado);
        AbreConsulta(std::string("UPDATE PG_CRED_IMPOSTO SET VLR_IMP = ") + c.armazenado +
                     " WHERE CD_EMP = 1 AND CD_PG_CRED = 12 AND CD_IMP = 4");
        tela.BuscaPgCred(12);
        ASSERT_EQ(tela.mEstado, 4);
        const std::string retido = c.armazenado == std::string("20") ? "35,00" : "40,00";
        // 1.000,00 + 2,50 of fees - (5,00 of discount net of returns + the stored taxes)
        EXPECT_EQ(texto("TxtImposto").toStdString(), retido);
        EXPECT_EQ(texto("Txt_Vl_Liq").toStdString(), retido == "35,00" ? "962,50" : "957,50");
        valorDuplicata("1500,00");
        EXPECT_EQ(imposto(1), (V{"1.500,00", "1,50", "22,50"}));
        EXPECT_EQ(imposto(2), c.iss);
        EXPECT_EQ(texto("TxtImposto").toStdString(), retido);
        EXPECT_EQ(texto("Txt_Vl_Liq").toStdString(), retido == "35,00" ? "1.462,50" : "1.457,50");
        tela.Limpar();
    }
}

// A new title's "Imposto" and "Valor Líquido" count what its grid withholds, after the recalculation
// and after an edit of the grid; a slip of that net value (955,00) saves without the question.
TEST_F(RetencaoDemo, ANewTitlesNetCountsItsWithheldTaxesAndItsSlipMatches)
{
    digitaTituloFornecedor12("1000,00");
    EXPECT_EQ(texto("TxtImposto"), "35,00");
    EXPECT_EQ(texto("Txt_Vl_Liq"), "965,00");
    digitaImposto(2, 4, "30");
    EXPECT_EQ(texto("TxtImposto"), "45,00");
    EXPECT_EQ(texto("Txt_Vl_Liq"), "955,00");
    EXPECT_EQ(texto("Txt_Saldo"), "955,00");
    const std::string slip = "237900000" "0000095500" "1234567890123456789012345";
    tela.controle<QLineEdit>("TXT_CD_BARRAS")->setText(QString::fromStdString(slip));
    grava();
    for (const auto& t : ui.textos())
        EXPECT_EQ(t.find("Valor do código de barras"), std::string::npos) << t;
    EXPECT_EQ(impostosGravados(), (V{"3|15", "4|30"}));
    EXPECT_EQ(linhas("PG_CRED INNER JOIN PG_CRED_CD_BARRAS ON PG_CRED_CD_BARRAS.CD_EMP = PG_CRED.CD_EMP AND "
                     "PG_CRED_CD_BARRAS.CD_FILIAL = PG_CRED.CD_FILIAL AND PG_CRED_CD_BARRAS.CD_PG_CRED = "
                     "PG_CRED.CD_PG_CRED",
                     "PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA", "PG_CRED.CD_PG_CRED", "PG_CRED.NR_TIT = '9001'"),
              V{slip});
}

// Supplier 12's IRRF has a bracket table but no deduction ("Não"): it is a flat rate of 1,5 %. A value
// typed for it (0, as for an IRRF under the minimum, or 10,00), or a rate typed in "% cobrado", stays
// when the title's value is corrected and the documents and expense lines are left; the title's
// tax, its stored rows and the IRRF payable are what was typed.
TEST_F(RetencaoDemo, AValueTypedForATaxWithoutDeductionStays)
{
    const struct {
        const char* titulo;
        int coluna;
        const char* digitado;
        V digitadoFica; // IRRF's base, rate and value once typed
        V corrigido;    // and after the value becomes 1.200,00
        V gravados;
        V duplicatas;
    } casos[] = {
        {"9101", 4, "0", {"0,00", "0,00", "0,00"}, {"1.200,00", "0,00", "0,00"}, {"4|24"}, {"ISS|24"}},
        {"9102",
         4,
         "10",
         {"1.000,00", "1,00", "10,00"},
         {"1.200,00", "1,00", "10,00"},
         {"3|10", "4|24"},
         {"IRRF|10", "ISS|24"}},
        {"9103",
         3,
         "1",
         {"1.000,00", "1,00", "10,00"},
         {"1.200,00", "1,00", "12,00"},
         {"3|12", "4|24"},
         {"IRRF|12", "ISS|24"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        digitaTituloFornecedor12("1000,00");
        tela.controle<QLineEdit>("Txt_Titulo")->setText(c.titulo);
        valorDuplicata("1000,00");
        ASSERT_EQ(imposto(1), (V{"1.000,00", "1,50", "15,00"}));
        digitaImposto(1, c.coluna, c.digitado);
        EXPECT_EQ(imposto(1), c.digitadoFica);
        valorDuplicata("1200,00");
        tela.CalculaImpostos(); // the documents or the expense lines left
        EXPECT_EQ(imposto(1), c.corrigido);
        EXPECT_EQ(imposto(2), (V{"1.200,00", "2,00", "24,00"}));
        grava();
        EXPECT_EQ(impostosGravados(c.titulo), c.gravados);
        EXPECT_EQ(pagasDoTitulo(c.titulo), c.duplicatas);
    }
}

// On a row without the deduction the tax's own rate ("Imposto original") is the rate withheld: typed
// there, it becomes "% cobrado" and the value follows the base (a value typed before gives way to it).
// A rate typed in "% cobrado" afterwards, or a value typed afterwards, stays as the last round kept
// them, beside the own rate. IRRF chosen from the tax list on supplier 10's title, and supplier 12's
// own IRRF at 1,5 %; the documents left recalculate, the save stores the tax and its payable.
TEST_F(RetencaoDemo, ARateTypedAsTheTaxsOwnRateIsWithheldWithoutDeduction)
{
    using Celula = std::pair<int, const char*>; // grid column (3 rate, 4 value, 6 own rate), text
    const struct {
        const char* titulo;
        bool daLista;
        std::vector<Celula> digitados;
        V irrf; // base, rate, value and own rate once the documents are left
        V gravados;
        V duplicatas;
    } casos[] = {
        {"9201", true, {{6, "1,5"}}, {"1.000,00", "1,50", "15,00", "1,50"}, {"3|15"}, {"IRRF|15"}},
        {"9202", true, {{6, "1,5"}, {4, "12"}}, {"1.000,00", "1,20", "12,00", "1,50"}, {"3|12"}, {"IRRF|12"}},
        {"9203",
         false,
         {{6, "3"}},
         {"1.000,00", "3,00", "30,00", "3,00"},
         {"3|30", "4|20"},
         {"IRRF|30", "ISS|20"}},
        {"9204",
         false,
         {{4, "10"}, {6, "3"}},
         {"1.000,00", "3,00", "30,00", "3,00"},
         {"3|30", "4|20"},
         {"IRRF|30", "ISS|20"}},
        {"9205",
         false,
         {{6, "3"}, {3, "2"}},
         {"1.000,00", "2,00", "20,00", "3,00"},
         {"3|20", "4|20"},
         {"IRRF|20", "ISS|20"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        if (c.daLista) {
            tela.Acao_momento();
            ASSERT_EQ(tela.mEstado, 2);
            DigitaTituloDemo(tela, "1000,00");
            const auto exibe = gExibePesquisa;
            gExibePesquisa = [](FRM_PESQUISA&) {
                gContasSelecionadas.ReDim(0, 1, 0, 0);
                gContasSelecionadas.SetValue(1, 0, db::Valor(3LL));
            };
            tela.DBG_IMPOSTO_ButtonClick();
            gExibePesquisa = exibe;
            ASSERT_EQ(tela.mArrayImpostos.Value(1, 1).textoOu(""), "00003");
        } else {
            digitaTituloFornecedor12("1000,00");
        }
        // The title's own text, and its document under it.
        tela.controle<QLineEdit>("Txt_Titulo")->setText(c.titulo);
        valorDuplicata("1000,00");
        ASSERT_EQ(imposto(1), c.daLista ? (V{"1.000,00", "0,00", "0,00"}) : (V{"1.000,00", "1,50", "15,00"}));
        for (const auto& [coluna, texto] : c.digitados)
            digitaImposto(1, coluna, texto);
        tela.CalculaImpostos(); // the documents left
        V irrf = imposto(1);
        irrf.push_back(tela.mArrayImpostos.Value(1, 7).textoOu(""));
        EXPECT_EQ(irrf, c.irrf);
        grava();
        EXPECT_EQ(impostosGravados(c.titulo), c.gravados);
        EXPECT_EQ(pagasDoTitulo(c.titulo), c.duplicatas);
    }
}
