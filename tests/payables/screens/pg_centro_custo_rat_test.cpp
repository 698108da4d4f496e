// The cost-centre apportionment screen offscreen: a caller's list, the filters, selecting a line, the
// grid's rules, the save and the closing rules; the grid's arithmetic as plain functions.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

#include "../engines/fixture_pagar.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/mdi_menu.h"
#include "shell/pesquisa.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;

const char* kRateios = R"SQL(
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_RATEIO_CENTRO_CUSTO', '1');
UPDATE GLB_DESP_REC SET NR_CNT = '3.1.' || CD_DESP_REC;
INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_LANCTO) VALUES
  (1, 40, 4, 'LOJA', 1), (1, 41, 5, 'ADMINISTRACAO', 1), (1, 42, 6, 'SINTETICO', 0), (1, 43, 7, 'DEPOSITO', 1);
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 10, 'FORNECEDOR DEZ', 'DEZ');
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, VLR_DP, SLD_DP, STS_DP, DT_EMIS,
                     CD_HIST, TP_DP) VALUES
  (1, 1, 1, 2400001, 2024, 1, 10, 900, 900, 0, '2024-03-01', 7, 2),
  (1, 1, 2, 2400001, 2024, 2, 10, 884.56, 884.56, 0, '2024-03-05', 7, 2),
  (1, 1, 3, 2400002, 2024, 1, 10, 300, 300, 0, '2024-03-10', 7, 2);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF) VALUES
  (1, 1, 10, 300, 100, 1234.56, '2024-03-01'), (1, 1, 11, 301, 100, 50, '2024-03-01'),
  (1, 1, 12, 300, 50, 200, '2024-03-01'), (1, 1, 13, 300, 50, 100, '2024-02-01');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES
  (1, 1, 2400001, 2024, 10), (1, 1, 2400001, 2024, 11), (1, 1, 2400002, 2024, 12), (1, 1, 2400002, 2024, 13);
INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP) VALUES
  (1, 40, 12, 150), (1, 40, 13, 60), (1, 41, 13, 40);
)SQL";

class TelaCentroCusto : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        executaNativo(kRateios);
        tela = std::make_unique<PG_CENTRO_CUSTO_RAT>();
        tela->Form_Load();
    }
    void TearDown() override
    {
        gExibePesquisa = anterior;
        tela.reset();
    }
    QTableWidget* lista() { return tela->controle<QTableWidget>("MSHFlexGridRelacaoDespesas"); }
    GradeDados* grade() { return tela->controle<GradeDados>("TDBGridCentroCusto"); }
    // The first-column texts of the list's rows.
    V codigos()
    {
        V r;
        for (int l = 1; l < lista()->rowCount(); ++l)
            r.push_back(CelulaFlex(lista(), l, 0).toStdString());
        return r;
    }
    void seleciona(long cdRatDesp)
    {
        for (int l = 1; l < lista()->rowCount(); ++l)
            if (numeroTexto(CelulaFlex(lista(), l, 0)) == cdRatDesp) lista()->setCurrentCell(l, 3);
        tela->SelecionaLinha();
    }
    void filtra(const char* marcar = nullptr)
    {
        for (const char* c : {"ChkSemLancCentro", "chkDespVinc", "ChkRateioDif"})
            tela->controle<QCheckBox>(c)->setChecked(marcar && std::string(marcar) == c);
        tela->controle<CaixaMascara>("MSK_DTINI")->defineText("01/03/2024");
        tela->controle<CaixaMascara>("MSK_DTFIM")->defineText("31/03/2024");
        tela->Pesquisar();
    }
    std::unique_ptr<PG_CENTRO_CUSTO_RAT> tela;
    std::function<void(FRM_PESQUISA&)> anterior = gExibePesquisa;
};
} // namespace

TEST(RateioCentroCusto, SharesCapsAndTheSaveCheck)
{
    struct Caso {
        ParteRateio obtido;
        std::string percentual, valor;
    };
    const Decimal linha = *Decimal::deTexto("1234.56");
    for (const Caso& c :
         {Caso{RateioPorPercentual(Decimal(150), Decimal(200)), "100", "200"},
          Caso{RateioPorPercentual(Decimal(25), linha), "25", "308.64"},
          Caso{RateioPorValor(Decimal(300), Decimal(200)), "100", "200"},
          Caso{RateioPorValor(Decimal(50), Decimal(200)), "25", "50"},
          Caso{RateioIgual(Decimal(100), 3), "33.33", "33.33"}, Caso{RateioIgual(Decimal(0), 3), "0", "0"}}) {
        EXPECT_EQ(c.obtido.percentual.texto(), c.percentual);
        EXPECT_EQ(c.obtido.valor.texto(), c.valor);
    }
    const Decimal tres = *Decimal::deTexto("99.99");
    EXPECT_EQ(ValidaRateioCentroCusto(0, true, Decimal(100), Decimal(100)), "Escolha um rateio de despesa.");
    EXPECT_EQ(ValidaRateioCentroCusto(5, false, Decimal(100), Decimal(100)),
              "Informe o rateio do centro de custo.");
    EXPECT_EQ(ValidaRateioCentroCusto(5, true, Decimal(100), tres),
              "Valor do rateio de centro de custo não confere com o valor total da despesa.");
    EXPECT_EQ(ValidaRateioCentroCusto(5, true, Decimal(100), Decimal(100)), std::nullopt);
}

TEST_F(TelaCentroCusto, ACallersListIsPendingUntilItsLastLineIsSaved)
{
    PG_CRED cred;
    tela->boolObrigaCentroCusto = true;
    tela->CentroCustoPrimeiroPlano = true;
    EXPECT_FALSE(tela->InicializaVariaveis("10, x", 0)); // no SQL text crosses: a bad item refuses all
    EXPECT_TRUE(tela->InicializaVariaveis("10,11,12", 0));
    EXPECT_FALSE(cred.isEnabled());
    EXPECT_EQ(codigos(), (V{"10", "12"})); // account 301 needs no cost centre
    EXPECT_EQ(CelulaFlex(lista(), 1, 6), "PAGAR");
    EXPECT_EQ(CelulaFlex(lista(), 1, 7), "1 - 2400001");
    EXPECT_EQ(CelulaFlex(lista(), 1, 2), "01/03/2024"); // the lowest instalment's date, one row per line
    EXPECT_EQ(CelulaFlex(lista(), 1, 5), "1.234,56");

    // A second caller, or a search, is refused while the list is pending.
    tela->InicializaVariaveis("13", 0);
    EXPECT_EQ(ui.caixas.back().texto, "Favor Finalizar o fechamento do rateio!");
    EXPECT_EQ(codigos(), (V{"10", "12"}));

    // Closing is refused while lines remain.
    tela->close();
    EXPECT_EQ(ui.caixas.back().texto, "Centro de custos não foi informado!");
    EXPECT_EQ(tela->mEstado, 1);

    // Line 10: nothing can be typed before it is selected; then the cells' rules.
    EXPECT_FALSE(grade()->editaCelula(1, 2, "25"));
    seleciona(10);
    EXPECT_EQ(tela->mEstado, 2);
    EXPECT_EQ(tela->mCdRatDesp, 10);
    EXPECT_TRUE(grade()->editaCelula(1, 0, "4"));
    EXPECT_EQ(grade()->celula(1, 1), "LOJA");
    EXPECT_EQ(grade()->celula(1, 4), "40");
    EXPECT_TRUE(grade()->editaCelula(1, 2, "25"));
    EXPECT_EQ(grade()->celula(1, 2), "25,00");
    EXPECT_EQ(grade()->celula(1, 3), "308,64");
    EXPECT_EQ(tela->controle<QLabel>("LBL_TOT_RATEIO")->text(), "308,64");
    EXPECT_FALSE(grade()->editaCelula(2, 0, "4"));
    EXPECT_EQ(ui.caixas.back().texto, "Centro de custo já informado.");
    EXPECT_FALSE(grade()->editaCelula(2, 0, "6"));
    EXPECT_EQ(ui.caixas.back().texto, "Centro de custo não permite lançamento.");
    EXPECT_FALSE(grade()->editaCelula(2, 0, "99")); // no such cost centre: silently refused
    EXPECT_TRUE(grade()->editaCelula(1, 2, "150"));
    EXPECT_EQ(grade()->celula(1, 2), "100,00");
    EXPECT_EQ(grade()->celula(1, 3), "1.234,56");

    // Saved: the split replaces what was stored, the line leaves the list, the obligation stays.
    ui.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, VLR_RAT_DESP, CD_USU", "CD_CENTRO_CTB",
                     "CD_RAT_DESP = 10"),
              V{"40|1234.56|1"});
    EXPECT_EQ(codigos(), V{"12"});
    EXPECT_TRUE(tela->mRateioPendente);
    EXPECT_EQ(grade()->celula(1, 0), "");

    // Line 12: its saved split loads; a second save replaces it; the list empties.
    seleciona(12);
    EXPECT_EQ(grade()->celula(1, 0), "000004");
    EXPECT_EQ(grade()->celula(1, 2), "75,00");
    EXPECT_TRUE(grade()->editaCelula(1, 3, "200"));
    ui.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, VLR_RAT_DESP", "CD_CENTRO_CTB",
                     "CD_RAT_DESP = 12"),
              V{"40|200"});
    EXPECT_EQ(codigos(), V{""});
    EXPECT_FALSE(tela->mRateioPendente);

    // Closing now asks (mode 2) and gives the title screen back.
    ui.respostasCaixa.push_back(vbYes);
    EXPECT_TRUE(tela->close());
    EXPECT_TRUE(cred.isEnabled());
}

TEST_F(TelaCentroCusto, EqualSharesFromTheSearchAndTheSaveCheck)
{
    gExibePesquisa = [](FRM_PESQUISA&) {
        gContasSelecionadas.ReDim(1, 4, 0, 0);
        for (int i = 1; i <= 4; ++i)
            gContasSelecionadas.SetValue(
                i, 0, db::Valor(static_cast<long long>(std::vector{40, 41, 40, 43}[i - 1])));
    };
    tela->InicializaVariaveis("13", 0);
    tela->CarregaCentrosSelecionados();
    EXPECT_EQ(ui.caixas.back().texto, "Escolha uma despesa para iniciar rateio.");
    seleciona(13);
    ASSERT_EQ(grade()->celula(1, 0), "000005"); // the saved split, smallest value first
    ui.respostasCaixa.push_back(vbYes);         // replace it
    tela->CarregaCentrosSelecionados();
    // Four picks (one repeated) share 100,00 in quarters, no remainder taken: three lines, 75,00.
    EXPECT_EQ(grade()->celula(1, 0), "0004");
    EXPECT_EQ(grade()->celula(2, 1), "ADMINISTRACAO");
    EXPECT_EQ(grade()->celula(3, 1), "DEPOSITO");
    EXPECT_EQ(grade()->celula(3, 3), "25,00");
    EXPECT_EQ(grade()->celula(4, 0), "");
    EXPECT_EQ(tela->controle<QLabel>("LBL_TOT_RATEIO")->text(), "75,00");
    ui.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    EXPECT_EQ(ui.caixas.back().texto,
              "Valor do rateio de centro de custo não confere com o valor total da despesa.");
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB", "CD_CENTRO_CTB", "CD_RAT_DESP = 13"),
              (V{"40", "41"}));
    // A database failure rolls the whole split back.
    EXPECT_TRUE(grade()->editaCelula(3, 3, "50"));
    executaNativo(
        "CREATE TRIGGER falha BEFORE INSERT ON PG_DESP_RAT_CTB_CENTRO_CUSTO WHEN NEW.CD_CENTRO_CTB = 43 "
        "BEGIN SELECT RAISE(ABORT, 'falha'); END;");
    ui.respostasCaixa.push_back(vbYes);
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->Gravar();
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, VLR_RAT_DESP", "CD_CENTRO_CTB",
                     "CD_RAT_DESP = 13"),
              (V{"40|60", "41|40"}));
    EXPECT_EQ(codigos(), V{"13"});
}

TEST_F(TelaCentroCusto, FiltersFindTheLinesOfThePeriod)
{
    filtra();
    EXPECT_EQ(codigos(), (V{"10", "12", "13"}));
    EXPECT_EQ(CelulaFlex(lista(), 2, 7), "1 - 2400002-2024");
    filtra("ChkSemLancCentro");
    EXPECT_EQ(codigos(), V{"10"});
    filtra("chkDespVinc");
    EXPECT_EQ(codigos(), (V{"12", "13"}));
    EXPECT_FALSE(tela->controle<QCheckBox>("ChkSemLancCentro")->isChecked());
    // A line without any split counts as split for 0, so it differs from its value.
    filtra("ChkRateioDif");
    EXPECT_EQ(codigos(), (V{"10", "12"}));
    tela->controle<QLineEdit>("txtCdCentro")->setText("5");
    filtra();
    EXPECT_EQ(codigos(), V{"13"});
    EXPECT_EQ(tela->controle<QLabel>("lblDsCentro")->text(), "ADMINISTRACAO");
    tela->controle<QCheckBox>("ChkSemLancCentro")->setChecked(true);
    EXPECT_EQ(tela->controle<QLineEdit>("txtCdCentro")->text(), "");

    // By reference month, and a reversed period.
    tela->controle<QCheckBox>("ChkMesReferencia")->setChecked(true);
    tela->controle<CaixaMascara>("MSK_DTINI")->defineText("01/02/2024");
    tela->controle<CaixaMascara>("MSK_DTFIM")->defineText("29/02/2024");
    tela->controle<QCheckBox>("ChkSemLancCentro")->setChecked(false);
    tela->Pesquisar();
    EXPECT_EQ(codigos(), V{"13"});
    tela->controle<CaixaMascara>("MSK_DTINI")->defineText("31/03/2024");
    tela->Pesquisar();
    EXPECT_EQ(ui.caixas.back().texto, "Data final menor que a data final.");
    EXPECT_EQ(codigos(), V{""});

    // A double-click on the selected line unselects it.
    filtra();
    seleciona(12);
    EXPECT_EQ(tela->mLinhaSelecionada, 2);
    seleciona(12);
    EXPECT_EQ(tela->mLinhaSelecionada, 0);
    EXPECT_EQ(grade()->celula(1, 0), "");
}

TEST_F(TelaCentroCusto, ViewingAPayableLineShowsItsTitle)
{
    PG_CRED cred;
    cred.Form_Load();
    filtra();
    lista()->setCurrentCell(2, 3);
    ui.respostasMenu.push_back(1);
    tela->MenuLista();
    EXPECT_EQ(ui.menus.back().front().texto, "Visualizar dados da duplicata");
    EXPECT_EQ(cred.controle<QLineEdit>("TxtDUP")->text(), "2400002");
    EXPECT_EQ(cred.mCdPgCred, 3);
}

// Two workstations: a split is saved only on the line selected, still stored under its key with the
// account and value it was selected with. A line re-saved elsewhere (a new line under the same key),
// changed or removed refuses the save after its transaction was rolled back, with no row changed; no
// box opens while the transaction is held. A change to another line leaves the save to go through.
namespace {
struct MudancaLinha {
    const char* nome;
    std::vector<std::string> outra;
    bool recusa;
};
} // namespace

class CentroCustoDuasEstacoes : public TelaCentroCusto, public ::testing::WithParamInterface<MudancaLinha> {};

TEST_P(CentroCustoDuasEstacoes, ASplitLandsOnlyOnTheLineSelected)
{
    const MudancaLinha& c = GetParam();
    tela->InicializaVariaveis("12", 0);
    seleciona(12);
    ASSERT_TRUE(grade()->editaCelula(1, 3, "200"));
    OutraEstacao(banco.arquivo()).executa(c.outra);
    const V depois = linhasPagarBanco();
    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    for (int p : uiA.profundidades)
        EXPECT_EQ(p, 0);
    if (c.recusa) {
        EXPECT_EQ(linhasPagarBanco(), depois);
        EXPECT_EQ(uiA.textos(),
                  (V{"Deseja gravar a duplicata atual?", kTituloAlterado, "Transação não efetuada."}));
        EXPECT_EQ(codigos(), V{"12"});
    } else {
        EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_RAT_DESP, CD_CENTRO_CTB, VLR_RAT_DESP",
                         "CD_RAT_DESP, CD_CENTRO_CTB"),
                  (V{"12|40|200", "13|40|60", "13|41|40"}));
        EXPECT_EQ(linhas("PG_DESP_RAT", "CD_RAT_DESP, VLR_DESP", "CD_RAT_DESP", "CD_RAT_DESP IN (12, 13)"),
                  (V{"12|200", "13|90"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CentroCustoDuasEstacoes,
    ::testing::Values(
        // Title 2400002 re-saved there: its lines drawn again, a 400,00 line under key 12.
        MudancaLinha{"nova_linha_com_a_mesma_chave",
                     {"DELETE FROM PG_DESP_RAT_CTB_CENTRO_CUSTO WHERE CD_RAT_DESP = 12",
                      "DELETE FROM PG_DESP_RAT WHERE CD_RAT_DESP = 12",
                      "INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, "
                      "MES_ANO_REF) VALUES (1, 1, 12, 300, 100, 400, '2024-03-01')"},
                     true},
        MudancaLinha{"valor_alterado", {"UPDATE PG_DESP_RAT SET VLR_DESP = 210 WHERE CD_RAT_DESP = 12"}, true},
        MudancaLinha{"conta_alterada", {"UPDATE PG_DESP_RAT SET CD_DESP_REC = 302 WHERE CD_RAT_DESP = 12"}, true},
        MudancaLinha{"linha_removida",
                     {"DELETE FROM PG_DESP_RAT_PG_CRED WHERE CD_RAT_DESP = 12",
                      "DELETE FROM PG_DESP_RAT WHERE CD_RAT_DESP = 12"},
                     true},
        MudancaLinha{"outra_linha_alterada", {"UPDATE PG_DESP_RAT SET VLR_DESP = 90 WHERE CD_RAT_DESP = 13"},
                     false}),
    [](const ::testing::TestParamInfo<MudancaLinha>& i) { return std::string(i.param.nome); });

// Line 12 (200,00, stored split 40|150) typed and saved: each case ends whole or refused with nothing
// written. The total and the save count only the rows with a reduced code (the rows written); the
// description and the internal code are the program's; a share against the line's sign, or a number
// no cell can hold, is refused in its cell; the save re-checks what it writes.
namespace {
struct Digitado {
    int linha, coluna;
    std::string texto;
    bool aceito;
    const char* mensagem; // the cell's message, nullptr for none
};
struct CasoDivisao {
    const char* nome;
    // Rows put in the grid as a load would (code, description, %, value, internal code), or none.
    std::vector<std::array<const char*, 5>> grade;
    std::vector<Digitado> digitado;
    const char* total;
    V gravado;      // line 12's split after the save; empty: refused, nothing written
    V mensagensGravar; // the boxes after the save's question
};
const char* kNaoConfere = "Valor do rateio de centro de custo não confere com o valor total da despesa.";
const char* kDigitos = "O valor informado tem mais de 15 dígitos significativos.";
const char* kValorNaoNumero =
    "O valor digitado em \"Valor Rateio\" (linha 1) não é um número: 1,000,00\r\n\r\n"
    "Digite o valor sem separador de milhar, como 1000,00.";
} // namespace

class DivisaoCentroCusto : public TelaCentroCusto, public ::testing::WithParamInterface<CasoDivisao> {};

TEST_P(DivisaoCentroCusto, EndsWholeOrRefusedWithNothingWritten)
{
    const CasoDivisao& c = GetParam();
    tela->InicializaVariaveis("12", 0);
    seleciona(12);
    ASSERT_EQ(grade()->celula(1, 3), "150,00");
    for (size_t r = 0; r < c.grade.size(); ++r)
        for (int k = 0; k < 5; ++k)
            grade()->defineCelula(static_cast<int>(r) + 1, k, c.grade[r][static_cast<size_t>(k)]);
    for (const Digitado& d : c.digitado) {
        const size_t caixas = ui.caixas.size();
        EXPECT_EQ(grade()->editaCelula(d.linha, d.coluna, u(d.texto)), d.aceito) << d.texto;
        if (d.mensagem) {
            ASSERT_EQ(ui.caixas.size(), caixas + 1) << d.texto;
            EXPECT_EQ(ui.caixas.back().texto, d.mensagem);
        } else {
            EXPECT_EQ(ui.caixas.size(), caixas) << d.texto;
        }
    }
    if (c.grade.empty()) {
        EXPECT_EQ(tela->controle<QLabel>("LBL_TOT_RATEIO")->text(), c.total);
    }
    const V antes = linhasPagarBanco();
    UiProfundidade uiA;
    uiA.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    for (int p : uiA.profundidades)
        EXPECT_EQ(p, 0);
    V esperadas{"Deseja gravar a duplicata atual?"};
    esperadas.insert(esperadas.end(), c.mensagensGravar.begin(), c.mensagensGravar.end());
    EXPECT_EQ(uiA.textos(), esperadas);
    if (c.gravado.empty()) {
        EXPECT_EQ(linhasPagarBanco(), antes);
        EXPECT_EQ(codigos(), V{"12"});
    } else {
        EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, VLR_RAT_DESP", "CD_CENTRO_CTB",
                         "CD_RAT_DESP = 12"),
                  c.gravado);
        EXPECT_EQ(codigos(), V{""});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DivisaoCentroCusto,
    ::testing::Values(
        // 150,00 on centre 4 and 50,00 on a row without a code: the total reads 150,00, not 200,00.
        CasoDivisao{
            "linha_sem_codigo_nao_conta", {}, {{2, 3, "50", true, nullptr}}, "150,00", {}, {kNaoConfere}},
        // "Código interno" is not typed: 42 (no postings), 999 (none) and "abc" are refused; an amount
        // that is no number is refused naming its cell.
        CasoDivisao{"codigo_interno_e_do_programa",
                    {},
                    {{1, 4, "42", false, nullptr},
                     {1, 4, "999", false, nullptr},
                     {1, 4, "abc", false, nullptr},
                     {1, 1, "OUTRO", false, nullptr},
                     {1, 3, "1,000,00", false, kValorNaoNumero},
                     {1, 3, "200", true, nullptr}},
                    "200,00",
                    {"40|200"},
                    {}},
        // -50,00 or -25 % beside 200,00 + 50,00 is refused in the cell; the total stays 250,00.
        CasoDivisao{"parte_contra_a_linha",
                    {},
                    {{1, 3, "200", true, nullptr},
                     {2, 0, "5", true, nullptr},
                     {2, 3, "50", true, nullptr},
                     {3, 0, "7", true, nullptr},
                     {3, 3, "-50", false, kParteContraLinha},
                     {3, 2, "-25", false, kParteContraLinha}},
                    "250,00",
                    {},
                    {kNaoConfere}},
        CasoDivisao{"numero_que_a_celula_nao_guarda",
                    {},
                    {{1, 2, "99999999999999999999999999,99", false, kDigitos},
                     {1, 3, "1234567890123456", false, kDigitos},
                     {1, 3, std::string(40, '9'), false, kDigitos},
                     {1, 3, "199,996", true, nullptr},
                     {1, 3, "200", true, nullptr}},
                    "200,00",
                    {"40|200"},
                    {}},
        CasoDivisao{"divisao_inteira",
                    {},
                    {{1, 3, "100", true, nullptr}, {2, 0, "5", true, nullptr}, {2, 2, "50", true, nullptr}},
                    "200,00",
                    {"40|100", "41|100"},
                    {}},
        // Rows that reach the save without the cells' checks (a split stored before) are checked again.
        CasoDivisao{"parte_contra_a_linha_guardada",
                    {{"000004", "LOJA", "125,00", "250,00", "000040"},
                     {"000005", "ADMINISTRACAO", "-25,00", "-50,00", "000041"}},
                    {},
                    "",
                    {},
                    {kParteContraLinha}},
        CasoDivisao{"centro_sem_lancamentos",
                    {{"000006", "SINTETICO", "100,00", "200,00", "000042"}},
                    {},
                    "",
                    {},
                    {"Centro de custo não permite lançamento.", "Transação não efetuada."}},
        CasoDivisao{"codigo_interno_de_outro_centro",
                    {{"000004", "LOJA", "100,00", "200,00", "000999"}},
                    {},
                    "",
                    {},
                    {"Centro de custo não permite lançamento.", "Transação não efetuada."}}),
    [](const ::testing::TestParamInfo<CasoDivisao>& i) { return std::string(i.param.nome); });

// The accounting lock of the line's branch covering its month (MES_ANO_REF) keeps its stored split;
// a released lock, or one of another branch or company, does not count.
TEST_F(TelaCentroCusto, ALineOfAMonthClosedByTheAccountingKeepsItsSplit)
{
    executaNativo("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                  "(1, 1, '2024-02-29', 'N'), (1, 1, '2024-03-31', 'S'), (1, 2, '2024-03-31', 'N'), "
                  "(2, 1, '2024-03-31', 'N');");
    tela->InicializaVariaveis("12,13", 0);
    const V antes = linhasPagarBanco();
    seleciona(13); // 02/2024, split 40|60 + 41|40 as stored
    {
        UiProfundidade uiA;
        uiA.respostasCaixa.push_back(vbYes);
        tela->Gravar();
        EXPECT_EQ(uiA.textos(), (V{"Deseja gravar a duplicata atual?",
                                   "Esta data está bloqueada pela contabilidade\r\nFilial.: 001\r\nNão é "
                                   "possível gerar/alterar movimentos para esta data"}));
        EXPECT_EQ(uiA.profundidades, (std::vector<int>{0, 0}));
    }
    EXPECT_EQ(linhasPagarBanco(), antes);
    EXPECT_EQ(codigos(), (V{"12", "13"}));

    seleciona(12); // 03/2024
    ASSERT_TRUE(grade()->editaCelula(1, 3, "200"));
    ui.respostasCaixa.push_back(vbYes);
    tela->Gravar();
    EXPECT_EQ(linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_RAT_DESP, CD_CENTRO_CTB, VLR_RAT_DESP",
                     "CD_RAT_DESP, CD_CENTRO_CTB"),
              (V{"12|40|200", "13|40|60", "13|41|40"}));
    EXPECT_EQ(codigos(), V{"13"});
}

// "Visualizar dados da duplicata" on a mandatory split: the title comes to the front with the keyboard
// and nothing is asked; the split stays typed behind it. A later move away from this screen still
// warns and brings it back.
TEST_F(TelaCentroCusto, ViewingTheTitleOfAMandatorySplitAsksNothingAndALaterMoveStillWarns)
{
    auto ativa = [](QWidget* w) { return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }); };
    MDI_MENU& menu = MdiMenu();
    menu.show();
    QPointer<PG_CENTRO_CUSTO_RAT> centro = &AbrePgCentroCustoRat(&menu);
    QPointer<PG_CRED> titulo = &AbrePgCred(&menu);
    centro->boolObrigaCentroCusto = true;
    centro->CentroCustoPrimeiroPlano = true;
    ASSERT_TRUE(centro->InicializaVariaveis("10,12", 0));
    TrazParaFrente(*centro);
    ASSERT_TRUE(ativa(centro));
    auto* listaCentro = centro->controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    listaCentro->setCurrentCell(2, 3);
    centro->SelecionaLinha();
    auto* gradeCentro = centro->controle<GradeDados>("TDBGridCentroCusto");
    ASSERT_TRUE(gradeCentro->editaCelula(1, 3, "120"));

    const size_t caixas = ui.caixas.size();
    ui.respostasMenu.push_back(1);
    centro->MenuLista();
    EXPECT_TRUE(ativa(titulo));
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_EQ(ui.caixas.size(), caixas);
    EXPECT_EQ(QApplication::activeWindow(), titulo.data());
    EXPECT_TRUE(titulo->isEnabled());
    EXPECT_EQ(titulo->controle<QLineEdit>("TxtDUP")->text(), "2400002");
    ASSERT_FALSE(centro.isNull());
    EXPECT_TRUE(centro->isVisible());
    EXPECT_EQ(gradeCentro->celula(1, 3), "120,00");

    // Back on the split, then away to the title again: the mandatory split warns and stays in front.
    TrazParaFrente(*centro);
    ASSERT_TRUE(ativa(centro));
    TrazParaFrente(*titulo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.caixas.size() > caixas; }));
    ASSERT_GT(ui.caixas.size(), caixas);
    EXPECT_EQ(ui.caixas.back().texto, "Centro de custos não foi informado!");
    EXPECT_TRUE(ativa(centro));
    ASSERT_FALSE(centro.isNull());
    EXPECT_TRUE(centro->isVisible());

    gFechandoSistema = true;
    DescarregaMdiMenu();
    gFechandoSistema = false;
}
