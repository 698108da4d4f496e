// Validation and record sets of a payable title before its save, as plain functions.
#include <gtest/gtest.h>

#include "../engines/fixture_pagar.h"
#include "payables/screens/pg_cred_gravacao.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

// The tests call the validation, bar code and record set functions directly, with no screen. SetUp
// fills a title that passes every check, and each test departs from it and reads the returned
// result together with the message boxes collected in ui.caixas. The title d holds pointers to the
// three grids, so a change to a grid member reaches the function without touching d, and a copy of
// d still reads the same grids until its pointers are redirected. Answers to questions must be
// queued in ui.respostasCaixa before the call that asks them.
class ValidacaoPgCred : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        notas.ReDim(1, 10, 1, 5);
        const char* docs[][3] = {{"000001", "10/03/2024", "100,10"},
                                 {"000002", "10/03/2024", "200,20"},
                                 {"000003", "10/03/2024", "300,30"}};
        // The array counts from 0 and the grid from 1, as ReDim(1, 10, 1, 5) set it, hence the + 1
        // on both indexes. The three values add up to 600,60, the amount the title and the expense
        // line repeat.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                notas.SetValue(r + 1, c + 1, docs[r][c]);
        despesas.ReDim(1, 200, 1, 6);
        // One line carries the whole split: 100,00 per cent in column 3 and 600,60 in column 4.
        // Changing either one alone breaks the agreement with the documents.
        for (auto [c, v] :
             {std::pair{1, "0300"}, {2, "ALUGUEL"}, {3, "100,00"}, {4, "600,60"}, {5, "03/2024"}})
            despesas.SetValue(1, c, v);
        impostos.ReDim(1, 10, 1, 7);
        // With provisao true the validation asks a question, so a test that sets it must queue an
        // answer first.
        d.provisao = false;
        d.ano = "2024";
        d.filial = "001";
        d.dup = "0000";
        d.parcLanc = "000";
        d.fornecedor = "00010";
        d.titulo = "NF 9";
        d.valor = "600,60";
        d.desconto = d.devolucao = d.despOutr = d.juros = "0,00";
        // Equal to valor because discount, returns, fees and interest are all 0,00. The amount
        // read from a bar code is compared with this field.
        d.liquido = "600,60";
        d.banco = db::Valor(341LL);
        d.historico = "007";
        d.emissao = "10/03/2024";
        d.vencimento = "10/04/2024";
        // These are addresses of the fixture's own members, so the title owns none of the grids
        // and must not be used after them.
        d.notas = &notas;
        d.despesas = &despesas;
        d.impostos = &impostos;
    }
    ArrayGrade notas, despesas, impostos;
    DadosDuplicata d;
};

} // namespace

TEST_F(ValidacaoPgCred, RefusalsInTheirOrderWithMessageAndFocus)
{
    // The untouched title has to pass first; otherwise a refusal below could come from the fixture
    // and not from the change in the case.
    ASSERT_TRUE(ValidaDuplicata(d).ok); // documents 100,10 + 200,20 + 300,30 against 600,60
    ASSERT_TRUE(ui.caixas.empty());

    struct Caso {
        const char* nome;
        // Receives the title, the documents grid and the expenses grid, in that order, all of them
        // copies made for the case.
        std::function<void(DadosDuplicata&, ArrayGrade&, ArrayGrade&)> muda;
        const char* mensagem;
        const char* foco;
    };
    // Where a case breaks two rules, the expected message shows which is checked first. The late
    // emission also sets the due date to 16/03/2074, yet the emission message is expected; a
    // principal of 0,00 also disagrees with the documents, yet the missing principal is reported.
    // The documents case is off by a single cent, 600,61 against 600,60, so the comparison has no
    // tolerance.
    const Caso casos[] = {
        {"supplier", [](auto& x, auto&, auto&) { x.fornecedor = "0000"; }, "Informe o codigo do fornecedor.",
         "TxtCd_Forn"},
        {"identifier", [](auto& x, auto&, auto&) { x.titulo = "  "; }, "Informe o Identificador do Titulo.",
         "Txt_Titulo"},
        {"principal", [](auto& x, auto&, auto&) { x.valor = "0,00"; }, "Informe o valor da principal.",
         "Txt_Valor"},
        {"bearer", [](auto& x, auto&, auto&) { x.banco = db::Valor(); }, "Escolha um portador do titulo.",
         "Cbo_Banc"},
        {"history", [](auto& x, auto&, auto&) { x.historico = ""; }, "Informe um histórico.", "TXT_CD_HIST"},
        {"history 000, which the company lacks", [](auto& x, auto&, auto&) { x.historico = "000"; },
         "Informe um histórico.", "TXT_CD_HIST"},
        {"history 012, which the company lacks", [](auto& x, auto&, auto&) { x.historico = "012"; },
         "Informe um histórico.", "TXT_CD_HIST"},
        {"no documents", [](auto&, auto& n, auto&) { n.SetValue(1, 1, db::Valor()); },
         "Informe a relação de documentos referente a duplicata.", "TDBGridNotasFiscais"},
        {"document not a number", [](auto&, auto& n, auto&) { n.SetValue(1, 1, "A1"); },
         "Informe somente números na relação de documentos referente à duplicata.", "TDBGridNotasFiscais"},
        {"no expense line", [](auto&, auto&, auto& e) { e.SetValue(1, 1, ""); },
         "Informe o rateio de despesas.", "TDBGridDespesas"},
        {"documents against the principal", [](auto& x, auto&, auto&) { x.valor = "600,61"; },
         "Valor da duplicata + Taxa(s) Diversa(s) não confere com o valor total dos documentos.",
         "TDBGridNotasFiscais"},
        {"expenses against the documents", [](auto&, auto&, auto& e) { e.SetValue(1, 4, "600,00"); },
         "Valor do rateio de despesa não confere com o valor total dos documentos.", "TDBGridDespesas"},
        {"emission past 600 months", [](auto& x, auto&, auto&) { x.emissao = x.vencimento = "16/03/2074"; },
         "Data de emissão inválida. Intervalo de data muito Grande.", "MSK_DTEMISSAO"},
        {"no due date", [](auto& x, auto&, auto&) { x.vencimento = "__/__/____"; },
         "Informe a data de vencimento.", "MSK_DTVENCTO"},
        {"due date past 600 months", [](auto& x, auto&, auto&) { x.vencimento = "16/03/2074"; },
         "Data de vencimento inválida. Intervalo de data muito Grande.", "MSK_DTVENCTO"},
        {"split neither in value nor in percentage",
         [](auto&, auto&, auto& e) {
             // Row 3 gets no expense code. Over all rows the values still reach 300,30 + 300,30 =
             // 600,60, but the row with a code holds just 50,00 per cent and 300,30, so the
             // divergence message is expected and not the one about the documents total.
             e.SetValue(1, 3, "50,00");
             e.SetValue(1, 4, "300,30");
             e.SetValue(3, 3, "50,00");
             e.SetValue(3, 4, "300,30");
         },
         "O rateio da despesa está divergente, Verifique!", ""},
        {"a line below 0, the totals right",
         [](auto&, auto&, auto& e) {
             // 150,00 - 50,00 = 100,00 per cent and 900,90 - 300,30 = 600,60, so both sums agree
             // and the negative line itself is what must be refused.
             e.SetValue(1, 3, "150,00");
             e.SetValue(1, 4, "900,90");
             for (auto [c, v] :
                  {std::pair{1, "0301"}, {2, "ENERGIA"}, {3, "-50,00"}, {4, "-300,30"}, {5, "03/2024"}})
                 e.SetValue(2, c, v);
         },
         "O rateio da despesa está divergente, Verifique!", ""},
    };
    for (const Caso& c : casos) {
        DadosDuplicata x = d;
        // The grids are copied and the pointers of x moved to the copies. Without that, the
        // validation would read the fixture's unchanged grids and miss the grid changes made by
        // the case.
        ArrayGrade n = notas, e = despesas;
        x.notas = &n;
        x.despesas = &e;
        c.muda(x, n, e);
        // Emptied for each case so that the count of one below means this call stopped at its
        // first refusal and did not go on to report others.
        ui.caixas.clear();
        ResultadoValidacao r = ValidaDuplicata(x);
        EXPECT_FALSE(r.ok) << c.nome;
        ASSERT_EQ(ui.caixas.size(), 1u) << c.nome;
        EXPECT_EQ(ui.caixas[0].texto, c.mensagem) << c.nome;
        EXPECT_EQ(r.foco, c.foco) << c.nome;
    }

    // Exactly 600 months ahead passes.
    DadosDuplicata limite = d;
    // 600 months are 50 years, counted from 15/03/2024 as the current day. The cases above use
    // 16/03/2074, one day later, and are refused.
    limite.emissao = limite.vencimento = "15/03/2074";
    EXPECT_TRUE(ValidaDuplicata(limite).ok);

    // A new title of another year: the message, the current year, and the save goes on.
    DadosDuplicata outroAno = d;
    outroAno.ano = "2023";
    ui.caixas.clear();
    ResultadoValidacao r = ValidaDuplicata(outroAno);
    EXPECT_TRUE(r.ok);
    // The corrected year comes back in the result while ok stays true, so the caller has to take
    // it from there.
    EXPECT_EQ(r.anoCorrigido, "2024");
    EXPECT_EQ(ui.caixas.at(0).texto, "O Ano da duplicata não pode ser diferente do Ano atual!");
    // The year is still 2023 here, so an empty anoCorrigido comes from the stored title's number
    // and not from a year that matches.
    outroAno.cdPgCredLocalizado = 7; // a stored title keeps its year
    EXPECT_TRUE(ValidaDuplicata(outroAno).anoCorrigido.empty());

    // Declining the provision question clears the screen.
    DadosDuplicata provisao = d;
    provisao.provisao = true;
    // The No answers the provision question; the box checked below is the notice that follows it,
    // hence back().
    ui.respostasCaixa.push_back(vbNo);
    r = ValidaDuplicata(provisao);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.limpa);
    EXPECT_EQ(ui.caixas.back().texto, "Lançamento não gravado!");
}

TEST_F(ValidacaoPgCred, BarCodeAmountsAndTheirOwner)
{
    // The amount is the ten digits after the first nine for 44 digits, and the last ten for 47.
    // For 48 it is split: six digits after the first five, one digit skipped, then four more, here
    // 000001 and 0000.
    EXPECT_EQ(ValorCodigoBarras("23790000090000000000000000000000100000018000"), "9000000000");     // 44
    EXPECT_EQ(ValorCodigoBarras("23790000000000000000000000000000000000000060060"), "0000060060");  // 47
    EXPECT_EQ(ValorCodigoBarras("836200000011000000060060000000000000000000000001"), "0000010000"); // 48
    // Separators are dropped and the cents padded with zeros to ten digits, the same form the bar
    // code amount has, so the two can be compared as text.
    EXPECT_EQ(ValorLiquidoDezDigitos("1.234,56"), "0000123456");

    // The typed line of title 1, whose amount matches the net value 600,60.
    const std::string linha = "23790000000000000000000000000000000000000060060";
    // Two titles of the same supplier and value; the code is stored for title 1 alone, and title 2
    // plays the one being saved with a repeated code.
    AbreConsulta(
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, VLR_DP, STS_DP, "
        "TP_DP) VALUES (1, 1, 1, 2024, 1, 1, 10, 600.6, 0, 2), (1, 1, 2, 2024, 2, 1, 10, 600.6, 3, 2)");
    AbreConsulta(
        "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (1, 1, 1, '" +
        linha + "')");
    d.codigoBarras = linha;
    // cdPgCred tells the validation which title is being saved, so a stored code found under that
    // same number is no duplicate.
    d.cdPgCred = 1;
    EXPECT_TRUE(ValidaDuplicata(d).ok); // its own code
    d.cdPgCred = 2;
    ResultadoValidacao r = ValidaDuplicata(d);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.foco, "TXT_CD_BARRAS");
    EXPECT_EQ(
        ui.caixas.back().texto,
        "Código de barras já informado anteriormente.\r\nNão é permitido lançar código de barras duplicado.");
    // A code of a cancelled title is free; an amount that differs asks first.
    AbreConsulta("UPDATE PG_CRED SET STS_DP = 3 WHERE CD_PG_CRED = 1");
    // The code says 0000060060 and the net value now gives 0000060000, which raises the question.
    // The principal and the grids keep 600,60, so the checks on totals still pass.
    d.liquido = "600,00";
    ui.respostasCaixa.push_back(vbNo);
    r = ValidaDuplicata(d);
    EXPECT_FALSE(r.ok);
    // The question is expected to have No as its default button, so pressing Enter by habit does
    // not accept an amount that differs.
    EXPECT_TRUE(ui.caixas.back().padraoNao);
    ui.respostasCaixa.push_back(vbYes);
    EXPECT_TRUE(ValidaDuplicata(d).ok);
}

// A slip typed or changed in this edit must be a whole bar code or typed line (44, 47 or 48 digits,
// whatever separators it was typed with); a stored one left as it is passes as it is. Each case's
// amount matches the net value 600,60.
TEST_F(ValidacaoPgCred, ASlipTypedNowIsWhole)
{
    const std::string valor = "0000060060";
    // 9 + 10 + 25 = 44 digits, with the amount where the 44-digit reading looks for it.
    const std::string d44 = "123456789" + valor + std::string(25, '1');
    const std::string d47 = std::string(37, '2') + valor;
    // 5 + 6 + 1 + 4 + 32 = 48 digits. The 9 sits between the two parts of the amount and must be
    // skipped; read as part of it, it would give another amount and raise a question.
    const std::string d48 = "12345" + valor.substr(0, 6) + "9" + valor.substr(6) + std::string(32, '3');
    const std::string d41 = "123456789" + valor + std::string(22, '4');
    // Same length and same amount as d41, with a different tail, so a refusal can come from the
    // code having changed and from nothing else.
    const std::string outro41 = "123456789" + valor + std::string(22, '5');
    // The 47 digits regrouped as 5.5, 5.6, 5.6, 1 and 14 with dots and spaces; no digit is added
    // or lost.
    const std::string impressa = d47.substr(0, 5) + "." + d47.substr(5, 5) + " " + d47.substr(10, 5) + "." +
                                 d47.substr(15, 6) + " " + d47.substr(21, 5) + "." + d47.substr(26, 6) + " " +
                                 d47.substr(32, 1) + " " + d47.substr(33);
    const struct {
        const char* nome;
        // carregado is the code as it was when the title was loaded, empty for a slip that is new.
        // The case with one added separator passes, so the two are compared by their digits.
        std::string codigo, carregado;
        int digitosRecusados; // 0: passes
    } casos[] = {
        {"bar code", d44, "", 0},
        {"typed line", d47, "", 0},
        {"collection slip", d48, "", 0},
        {"typed line as printed", impressa, "", 0},
        {"41 digits", d41, "", 41},
        {"45 digits", std::string(35, '6') + valor, "", 45},
        {"49 digits", d48 + "7", "", 49},
        {"a typed line pasted twice", d47 + d47, "", 94},
        {"stored 41 left as it is", d41, d41, 0},
        {"stored 41 shown with a separator, left", d41, d41.substr(0, 5) + "." + d41.substr(5), 0},
        {"stored 41 changed", outro41, d41, 41},
        {"stored code taken out", "", d41, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        DadosDuplicata x = d;
        x.codigoBarras = c.codigo;
        x.codigoBarrasCarregado = c.carregado;
        ui.caixas.clear();
        const ResultadoValidacao r = ValidaDuplicata(x);
        EXPECT_EQ(r.ok, c.digitosRecusados == 0);
        if (c.digitosRecusados == 0) {
            EXPECT_TRUE(ui.caixas.empty()) << "no question: the amount is read on the digits";
            continue;
        }
        ASSERT_EQ(ui.caixas.size(), 1u);
        const std::string n = std::to_string(c.digitosRecusados);
        // The wording changes above 48 digits: 49 and 94 are called invalid, while 45, though
        // longer than a bar code, is still called incomplete.
        EXPECT_EQ(ui.caixas[0].texto,
                  c.digitosRecusados > 48
                      ? "Código de barras inválido: " + n + " dígitos (informe 44, 47 ou 48)."
                      : "Código de barras incompleto: " + n + " dígitos.");
        EXPECT_EQ(r.foco, "TXT_CD_BARRAS");
    }
}

// The net value, (value + interest + fees) - (discount + returns + withheld taxes), below 0 is refused;
// exactly 0 passes. The taxes are those the save withholds.
TEST_F(ValidacaoPgCred, TheNetValueIsNeverBelowZero)
{
    // Leaves 600,60 - 200,60 = 400,00 for discount and taxes to use up. A discount of 300,00 with
    // 100,00 of tax gives exactly 0; 300,01 gives -0,01 unless a cent of interest or fees makes up
    // for it. Were the row without a code counted, its 50,00 would bring the last case to -50,00.
    d.devolucao = "200,60";
    const struct {
        const char* nome;
        const char *desconto, *juros, *despOutr;
        std::vector<std::vector<const char*>> impostos; // code, value
        bool ok;
    } casos[] = {
        {"exactly 0", "300,00", "0,00", "0,00", {{"0001", "100,00"}}, true},
        {"a cent below", "300,01", "0,00", "0,00", {{"0001", "100,00"}}, false},
        {"a cent of tax below", "300,00", "0,00", "0,00", {{"0001", "99,99"}, {"0004", "0,02"}}, false},
        {"interest brings it to 0", "300,01", "0,01", "0,00", {{"0001", "100,00"}}, true},
        {"fees bring it to 0", "300,01", "0,00", "0,01", {{"0001", "100,00"}}, true},
        {"no code, no tax", "300,00", "0,00", "0,00", {{"0001", "100,00"}, {"", "50,00"}}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // liquido stays at 600,60 in every case, so the refusal has to come from the separate
        // amounts and not from that field.
        DadosDuplicata x = d;
        x.desconto = c.desconto;
        x.juros = c.juros;
        x.despOutr = c.despOutr;
        // A fresh grid for each case, so a second tax row from one case cannot count in the next.
        // d.impostos points at this member, so the copy x sees the new rows without being
        // redirected.
        impostos.Clear();
        impostos.ReDim(1, 10, 1, 7);
        for (size_t l = 0; l < c.impostos.size(); ++l) {
            impostos.SetValue(static_cast<int>(l) + 1, 1, c.impostos[l][0]);
            impostos.SetValue(static_cast<int>(l) + 1, 5, c.impostos[l][1]);
        }
        ui.caixas.clear();
        const ResultadoValidacao r = ValidaDuplicata(x);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) continue;
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto, "O valor líquido da duplicata não pode ser negativo.");
        // The focus goes to the discount even when a tax is what pushed the value below 0.
        EXPECT_EQ(r.foco, "TXT_VLR_DESC");
    }
}

// The withheld taxes against the documents total they are based on: what the save would withhold (rows
// with a code and a value above 0) may reach that total, not pass it.
TEST_F(ValidacaoPgCred, TheWithheldTaxesStayWithinTheDocuments)
{
    // A cent above also makes the net value 600,60 - 600,61 = -0,01, yet the tax message is the
    // one expected, so this check has to come before the one on the net value.
    const struct {
        const char* nome;
        std::vector<std::vector<const char*>> linhas; // code, value
        bool ok;
    } casos[] = {
        {"equal to the documents", {{"0001", "600,60"}}, true},
        {"a cent above", {{"0001", "600,61"}}, false},
        {"two rows above together", {{"0001", "600,00"}, {"0004", "0,61"}}, false},
        {"a value without a code", {{"", "700,00"}, {"0001", "1,00"}}, true},
        {"a negative row counts nothing", {{"0001", "-50,00"}, {"0004", "600,60"}}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        impostos.Clear();
        impostos.ReDim(1, 10, 1, 7);
        for (size_t l = 0; l < c.linhas.size(); ++l) {
            impostos.SetValue(static_cast<int>(l) + 1, 1, c.linhas[l][0]);
            impostos.SetValue(static_cast<int>(l) + 1, 5, c.linhas[l][1]);
        }
        ui.caixas.clear();
        const ResultadoValidacao r = ValidaDuplicata(d);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) continue;
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto,
                  "O total dos impostos retidos não pode ser maior que o valor da duplicata.");
        EXPECT_EQ(r.foco, "DBG_IMPOSTO");
        // The result also gives the tab to select, index 1, along with the control to focus.
        EXPECT_EQ(r.abaSSTab2, 1);
    }
}

TEST_F(ValidacaoPgCred, RecordSetsOfTheWriter)
{
    // A blank instalment becomes 1, both in the title and in its documents.
    d.parcLanc = "";
    // VLR_DESC is stored as discount plus returns, 10,00 + 5,00 = 15, while VLR_DEVOLUCAO keeps
    // the 5 on its own. Adding the two columns would count the returns twice.
    d.desconto = "10,00";
    d.devolucao = "5,00";
    // Stored trimmed and with the cedilla replaced by a plain C.
    d.histTexto = "  SERVIÇO  ";
    impostos.SetValue(1, 1, "0001");
    impostos.SetValue(1, 5, "0,00");
    impostos.SetValue(2, 1, "0002");
    impostos.SetValue(2, 3, "600,60");
    impostos.SetValue(2, 4, "1,50");
    impostos.SetValue(2, 5, "9,01");
    despesas.SetValue(2, 1, "");
    despesas.SetValue(3, 1, "0301"); // rows after an empty code are still read
    // The coded lines now total 601,60 against documents of 600,60 and the record sets are still
    // built: agreement of totals is left to ValidaDuplicata.
    despesas.SetValue(3, 4, "1,00");
    despesas.SetValue(3, 5, "03/2024");
    RecordsetsDuplicata r = MontaRecordsetsDuplicata(d, "", true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.titulos["PARC"].decimal(), Decimal(1));
    EXPECT_EQ(r.titulos["VLR_DESC"].decimal(), Decimal(15));
    EXPECT_EQ(r.titulos["VLR_DEVOLUCAO"].decimal(), Decimal(5));
    EXPECT_EQ(r.titulos["HIST"].texto(), "SERVICO");
    EXPECT_EQ(r.despesas.recordCount(), 2);
    EXPECT_EQ(r.documentos.recordCount(), 3);
    EXPECT_EQ(r.documentos["PARC"].decimal(), Decimal(1));
    ASSERT_EQ(r.impostos.recordCount(), 1); // a tax of 0,00 is left out
    EXPECT_EQ(r.impostos["CD_IMP"].decimal(), Decimal(2));

    // Several instalments: no expense lines nor documents; the company's date overrides a bad one.
    d.emissao = "  /  /    ";
    // The last argument false stands for several instalments. The date passed here replaces the
    // blank emission, which is why the call succeeds; the same title without it is refused below.
    r = MontaRecordsetsDuplicata(d, "15/03/2024", false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.despesas.recordCount(), 0);
    EXPECT_EQ(r.documentos.recordCount(), 0);
    EXPECT_EQ(r.titulos["DT_EMIS"].dataHora(), (DataHora{2024, 3, 15}));

    r = MontaRecordsetsDuplicata(d, "", true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.foco, "MSK_DTEMISSAO");
    EXPECT_EQ(ui.caixas.back().texto, "Data de emissão inválida");
    // A valid date again, so that the next refusal can come just from the reference month 13 of
    // the expense line.
    d.emissao = "10/03/2024";
    despesas.SetValue(1, 5, "13/2024");
    EXPECT_FALSE(MontaRecordsetsDuplicata(d, "", true).ok);
    EXPECT_EQ(ui.caixas.back().texto, "Mês/Ano referência inválidos.");
}
