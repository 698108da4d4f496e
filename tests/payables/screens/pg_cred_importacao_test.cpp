// The payable-title import file: its reading, critique and the database lookups.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "data/consultas.h"
#include "data/globais.h"
#include "payables/screens/pg_cred_importacao.h"
#include "support/banco_teste.h"

using namespace ambrel;

namespace {

// Expected amounts are written with a decimal point, so they don't pass through the comma handling
// that LeValorImportacao is tested for.
Decimal d(const char* t)
{
    return Decimal::deTexto(t).value();
}

// Suppliers and branches by lookup form; stored titles as "branch/number/supplier".
struct Cadastro {
    // Keys have the slash and dash but no dots, so "11.222.333/0001-81" from the file finds
    // supplier 7 only after the reader has turned it into "11222333/0001-81".
    std::map<std::string, int> fornecedores{{"11222333/0001-81", 7}, {"123456789-09", 8}};
    std::map<std::string, int> filiais{{"44555666/0001-72", 1}};
    std::set<std::string> titulos;
    // Second argument of each supplier lookup, in call order; branch lookups are not recorded
    // here.
    std::vector<std::string> digitosConsultados;

    // The lambdas capture this, so the Cadastro must outlive the returned lookups and every copy
    // of them. In return, a title inserted after the call is still seen.
    ConsultasImportacao consultas()
    {
        ConsultasImportacao c;
        c.fornecedor = [this](const std::string& forma, const std::string& digitos, std::string& nome) {
            // Recorded before the search, so a supplier that is not found leaves its digits here
            // too.
            digitosConsultados.push_back(digitos);
            auto i = fornecedores.find(forma);
            // A code of 0 means not found, and nome is then left untouched.
            if (i == fornecedores.end()) return 0;
            // The blanks around the name are deliberate: the reading test expects "FORNECEDOR 7",
            // which holds only if the reader trims what the lookup gives.
            nome = "  FORNECEDOR " + std::to_string(i->second) + " ";
            return i->second;
        };
        c.filial = [this](const std::string& forma, const std::string&) {
            auto i = filiais.find(forma);
            return i == filiais.end() ? 0 : i->second;
        };
        c.existeTitulo = [this](int filial, const std::string& numero, int fornecedor) {
            // The number is compared as text. With "1/12/7" stored, a search for "0012" would
            // miss, so the reader has to ask with the number stripped of its leading zeros.
            return titulos.count(std::to_string(filial) + "/" + numero + "/" + std::to_string(fornecedor)) >
                   0;
        };
        return c;
    }
};

const char* kFilial = "44.555.666/0001-72";

// Builds a line that passes the rules when given a good number and value. The fields run supplier,
// number, issue date, due date, value, fee, discount and branch, with the fee fixed at 1,50 and
// the discount at 0. A ninth field goes in resto, which must bring its own leading ";".
std::string Linha(const std::string& titulo, const std::string& valor, const std::string& resto = "")
{
    return "11.222.333/0001-81;" + titulo + ";05/03/2024;05/04/2024;" + valor + ";1,50;0;" + kFilial + resto;
}

} // namespace

TEST(PgCredImportacao, LookupFormsAmountsAndStoredNumbers)
{
    // Fourteen digits are regrouped as 8/4-2 and eleven as 9-2, whatever punctuation came in. The
    // five digits of "12.345" fit neither, so that text comes back as it was, dot included.
    EXPECT_EQ(FormaConsultaCnpj("11.222.333/0001-81"), "11222333/0001-81");
    EXPECT_EQ(FormaConsultaCnpj("11222333000181"), "11222333/0001-81");
    EXPECT_EQ(FormaConsultaCnpj("123.456.789-09"), "123456789-09");
    EXPECT_EQ(FormaConsultaCnpj("12.345"), "12.345");

    // An empty field is 0; a text that is no number is none (a critique), never 0.
    struct Caso {
        const char* texto;
        std::optional<Decimal> valor;
    } valores[] = {{"1234.5", d("1234.5")},
                   {"1234,5", d("1234.5")},
                   {" -2,25 ", d("-2.25")},
                   {"+3", d("3")},
                   {",5", d("0.5")},
                   {"7.", d("7")},
                   {"", Decimal()},
                   {"  ", Decimal()},
                   {"abc", {}},
                   {"1.234,5", {}},
                   {"-", {}},
                   {"12a", {}}};
    // The comparison is between optionals, so an unreadable text (no value) and an empty field (a
    // value of 0) cannot pass for each other.
    for (const auto& c : valores)
        EXPECT_EQ(LeValorImportacao(c.texto), c.valor) << c.texto;

    EXPECT_EQ(NumeroTituloGravado("0012"), "12");
    EXPECT_EQ(NumeroTituloGravado("000"), "0");
    // The limit is the largest signed 32-bit integer: 2147483647 is kept and one more is refused.
    EXPECT_EQ(NumeroTituloGravado("2147483647"), "2147483647");
    EXPECT_FALSE(NumeroTituloGravado("2147483648").has_value());
    // Length is not what refuses this one: without its leading zeros it is 12345678901, still
    // above the limit.
    EXPECT_FALSE(NumeroTituloGravado("00000000000000000000012345678901").has_value());
    // No digits at all gives no number, unlike "000", which gives "0".
    EXPECT_FALSE(NumeroTituloGravado("").has_value());
}

TEST(PgCredImportacao, ReadsTakenLinesWithEitherLineEnd)
{
    Cadastro cad;
    // CR LF, a blank line, a line without ";", a lone CR, a line with ten fields, a last line without
    // an end; "NF-001/2" is read as 0012 and a CNPJ in bare digits finds the same supplier.
    std::string arquivo = Linha("NF-001/2", "1234.5", ";obs um") + "\r\n\r\n  \r\nsem separador\r" +
                          Linha("55", "0,50", ";nota;x;y") + "\r\n" +
                          "11222333000181;77;1/2/2024;28/02/2024;10;;0;" + kFilial;
    int chamadas = 0;
    // Progress is reported once per line, in order from 1, and covers the passed-over lines too:
    // six calls for six lines, although only three titles are taken.
    auto r = LeArquivoTitulos(arquivo, cad.consultas(), [&](int linha, int total) {
        ++chamadas;
        EXPECT_EQ(total, 6);
        EXPECT_EQ(linha, chamadas);
    });
    ASSERT_TRUE(r.completa()) << r.erro;
    EXPECT_EQ(r.linhas, 6);
    EXPECT_TRUE(r.criticas.empty());
    // An ASSERT, because the checks below index the three rows.
    ASSERT_EQ(r.aceitos.size(), 3u);
    const auto& a = r.aceitos[0];
    EXPECT_EQ(a.linha, 1);
    EXPECT_EQ(a.filial, 1);
    EXPECT_EQ(a.fornecedor, 7);
    EXPECT_EQ(a.nomeFornecedor, "FORNECEDOR 7");
    // The digits of "NF-001/2" give "0012". The title keeps those zeros, while tituloGravado, the
    // form used against stored titles, drops them to "12".
    EXPECT_EQ(a.titulo, "0012");
    EXPECT_EQ(a.tituloGravado, "12");
    EXPECT_EQ(a.emissao.textoBr(), "05/03/2024");
    EXPECT_EQ(a.vencimento.textoBr(), "05/04/2024");
    EXPECT_EQ(a.valor, d("1234.5"));
    EXPECT_EQ(a.tarifa, d("1.5"));
    EXPECT_EQ(a.observacao, "obs um");
    EXPECT_EQ(r.aceitos[1].linha, 5);
    EXPECT_EQ(r.aceitos[1].valor, d("0.5"));
    // Only the ninth field becomes the note; the x and y after it are ignored.
    EXPECT_EQ(r.aceitos[1].observacao, "nota");
    EXPECT_EQ(r.aceitos[2].emissao.textoBr(), "01/02/2024");
    EXPECT_EQ(r.aceitos[2].tarifa, Decimal());
    EXPECT_EQ(r.aceitos[2].observacao, "");
    EXPECT_EQ(cad.digitosConsultados.back(), "11222333000181");

    // A lone LF ends a line as CR LF and CR do.
    EXPECT_EQ(LinhasArquivoImportacao("a;b\nc;d\r\ne;f\rg"),
              (std::vector<std::string_view>{"a;b", "c;d", "e;f", "g"}));
    auto lf = LeArquivoTitulos(Linha("1", "10") + "\n" + Linha("2", "20") + "\n", cad.consultas());
    ASSERT_EQ(lf.aceitos.size(), 2u);
    EXPECT_EQ(lf.aceitos[0].observacao, "");
    EXPECT_EQ(lf.aceitos[1].linha, 2);
}

TEST(PgCredImportacao, EveryBrokenRuleGivesACritiqueRow)
{
    Cadastro cad;
    // Branch 1, number 12, supplier 7: the third line below brings "0012" and must collide with
    // it.
    cad.titulos.insert("1/12/7");
    std::string arquivo = "99.999.999/0001-91;ABC;31/02/2024;05/04/2024;0;0;-1;" + std::string(kFilial) +
                          ";sem fornecedor\r\n" +
                          "123.456.789-09;9;05/03/2024;03/2024;-5;0;0;00.000.000/0000-00\r\n" +
                          Linha("0012", "10") + "\r\n" + Linha("99999999999", "10") + "\r\n";
    auto r = LeArquivoTitulos(arquivo, cad.consultas());
    ASSERT_TRUE(r.completa());
    EXPECT_TRUE(r.aceitos.empty());
    std::vector<std::pair<int, std::string>> vistas;
    for (const auto& c : r.criticas)
        vistas.emplace_back(c.linha, c.critica);
    // The order is part of the check: rows follow the file's lines and, within a line, supplier,
    // branch, number, dates and then amounts.
    EXPECT_EQ(vistas, (std::vector<std::pair<int, std::string>>{
                          {1, "Fornecedor não identificado"},
                          {1, "Número do título inválido"},
                          {1, "Data de emissão inválida"},
                          {1, "Valor do título inválido"},
                          {1, "Valor do desconto inválido"},
                          {2, "Filial destino não identificada"},
                          {2, "Data de vencimento inválida"},
                          {2, "Valor do título inválido"},
                          {3, "Titulo já existente para este fornecedor"},
                          {4, "Número do título inválido"},
                      }));
    EXPECT_EQ(r.criticas[0].cnpjOrigem, "99999999/0001-91");
    // A date that does not exist is shown in the row as it was typed, so the user can find it in
    // the file.
    EXPECT_EQ(r.criticas[0].emissao, "31/02/2024");
    EXPECT_EQ(r.criticas[0].observacao, "sem fornecedor");
    EXPECT_EQ(r.criticas[0].cnpjFilial, kFilial); // as read in the supplier rule's row
    EXPECT_EQ(r.criticas[1].cnpjFilial, "44555666/0001-72");
    EXPECT_EQ(r.criticas[5].cnpjOrigem, "123456789-09");
}

// What the title screen would refuse, or the save would lose, is a critique of its line: amounts that
// are no number, a negative fee, a year before 1900, a due date before the issue, a blank supplier or
// number, a line repeating an earlier one, and the screen's own rules on the dates and the branch.
TEST(PgCredImportacao, WhatTheTitleScreenRefusesIsACritique)
{
    Cadastro cad;
    ConsultasImportacao c = cad.consultas();
    // This hook is optional: the other tests leave it unset and the reading still works. Here an
    // issue date on day 1 returns two messages, and each must become its own row.
    c.regrasTitulo = [](int, const DataHora& emissao, const DataHora&) {
        return emissao.dia == 1 ? std::vector<std::string>{"Data com exportação fiscal já realizada.",
                                                           "Usuário não autorizado a efetuar lançamentos na "
                                                           "filial solicitada!"}
                                : std::vector<std::string>{};
    };
    // A std::string, because a literal and a const char* cannot be joined with +.
    const std::string f = kFilial;
    const struct {
        std::string linha;
        std::vector<std::string> criticas;
    } casos[] = {
        {Linha("1", "1.234,56"), {"Valor do título inválido"}},
        {"11222333000181;2;05/03/2024;05/04/2024;10;1.234,56;0;" + f, {"Valor da tarifa inválido"}},
        {"11222333000181;3;05/03/2024;05/04/2024;10;0;1.234,56;" + f, {"Valor do desconto inválido"}},
        {"11222333000181;4;05/03/2024;05/04/2024;100;-5;0;" + f, {"Valor da tarifa inválido"}},
        {"11222333000181;5;05/03/0025;05/04/2024;10;0;0;" + f, {"Data de emissão inválida"}},
        {"11222333000181;6;05/03/2024;05/04/25;10;0;0;" + f, {"Data de vencimento inválida"}},
        {"11222333000181;7;05/03/2024;04/03/2024;10;0;0;" + f,
         {"Data de vencimento da duplicata menor que a data de emissão da mesma."}},
        {" ;8;05/03/2024;05/04/2024;10;0;0;" + f, {"Fornecedor não identificado"}},
        {"11222333000181; ;05/03/2024;05/04/2024;10;0;0;" + f, {"Número do título inválido"}},
        {"11222333000181;09;05/03/2024;05/04/2024;10;0;0;" + f, {}},
        {"11.222.333/0001-81;9;06/03/2024;05/04/2024;20;0;0;" + f,
         {"Título repetido no arquivo: o mesmo da linha 10"}},
        {"11222333000181;10;01/03/2024;05/04/2024;10;0;0;" + f,
         {"Data com exportação fiscal já realizada.",
          "Usuário não autorizado a efetuar lançamentos na filial solicitada!"}},
        {";;;;;;;", {}}, // nothing filled: passed over
    };
    std::string arquivo;
    for (const auto& k : casos)
        arquivo += k.linha + "\r\n";
    auto r = LeArquivoTitulos(arquivo, c);
    ASSERT_TRUE(r.completa()) << r.erro;
    for (size_t i = 0; i < std::size(casos); ++i) {
        std::vector<std::string> vistas;
        for (const auto& k : r.criticas)
            if (k.linha == static_cast<int>(i) + 1) vistas.push_back(k.critica);
        EXPECT_EQ(vistas, casos[i].criticas) << casos[i].linha;
    }
    ASSERT_EQ(r.aceitos.size(), 1u);
    EXPECT_EQ(r.aceitos[0].linha, 10);
    EXPECT_EQ(r.linhas, static_cast<int>(std::size(casos)));
}

TEST(PgCredImportacao, AShortLineStopsTheReadingAndNamesIt)
{
    Cadastro cad;
    // The second line has seven fields, its branch missing. That is an error of the whole reading
    // and not a critique, so the valid third line is not taken.
    std::string arquivo =
        Linha("1", "10") + "\r\n" + "11222333000181;2;05/03/2024;05/04/2024;10;0;0\r\n" + Linha("3", "10");
    auto r = LeArquivoTitulos(arquivo, cad.consultas());
    EXPECT_FALSE(r.completa());
    EXPECT_NE(r.erro.find("Linha 2"), std::string::npos) << r.erro;
    EXPECT_EQ(r.aceitos.size(), 1u);
}

TEST(PgCredImportacao, AFailingLookupStopsTheReadingAndKeepsTheRowsBeforeIt)
{
    Cadastro cad;
    ConsultasImportacao c = cad.consultas();
    // Copied before the member is replaced, so the wrapper below calls the original lookup and not
    // itself.
    const auto fornecedor = c.fornecedor;
    int chamadas = 0;
    c.fornecedor = [&](const std::string& forma, const std::string& digitos, std::string& nome) {
        if (++chamadas == 3) throw ErroSistema(kErroBancoDados, "conexão perdida");
        return fornecedor(forma, digitos, nome);
    };
    const std::string arquivo =
        Linha("1", "10") + "\r\n" + Linha("2", "0") + "\r\n" + Linha("3", "10") + "\r\n" + Linha("4", "10");
    auto r = LeArquivoTitulos(arquivo, c);
    EXPECT_FALSE(r.completa());
    EXPECT_EQ(r.erro, "Linha 3: conexão perdida");
    EXPECT_EQ(r.numeroErro, kErroBancoDados);
    ASSERT_EQ(r.aceitos.size(), 1u);
    EXPECT_EQ(r.aceitos[0].titulo, "1");
    ASSERT_EQ(r.criticas.size(), 1u);
    EXPECT_EQ(r.criticas[0].linha, 2);
}

// UTF-8 when the bytes are valid UTF-8 holding accents; else Windows-1252.
TEST(PgCredImportacao, TheFileIsReadAsWindows1252OrUtf8)
{
    Cadastro cad;
    // The first text holds Windows-1252 bytes. E7 would open a three-byte UTF-8 sequence, but E3
    // is no continuation byte, so the text is not valid UTF-8 and falls to the other reading.
    for (const char* nota : {";Observa\xE7\xE3o", ";Observação"}) {
        auto r = LeArquivoTitulos(Linha("1", "10", nota), cad.consultas());
        ASSERT_EQ(r.aceitos.size(), 1u);
        EXPECT_EQ(r.aceitos[0].observacao, "Observação");
    }
}

TEST(PgCredImportacao, DatabaseLookupsStayInTheCompany)
{
    // Company 2 holds the same supplier and branch numbers as company 1, so a lookup that forgot
    // the company could return 3 or 9 in place of 5 or 4.
    teste::BancoTeste banco(
        "INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CGC_CPF) VALUES (2, 3, 'OUTRA', '11222333/0001-81');"
        "INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CGC_CPF) VALUES (1, 5, 'D''AVILA ', "
        "'11222333000181');"
        "INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CGC_CPF) VALUES (1, 6, 'PONTOS', "
        "'12.345.678/0001-95');"
        "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC) VALUES (2, 9, '44555666/0001-72');"
        "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC) VALUES (1, 4, '44555666/0001-72');"
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_TIT, CD_FORN) VALUES (1, 4, 1, '12', 5);");
    auto c = ConsultasImportacaoBanco(1);
    std::string nome;
    // Supplier 5 is stored as bare digits, so the match comes from the second argument, not from
    // the punctuated form.
    EXPECT_EQ(c.fornecedor("11222333/0001-81", "11222333000181", nome), 5);
    // The name comes back as stored, trailing blank included; trimming is left to the reader.
    EXPECT_EQ(nome, "D'AVILA ");
    EXPECT_EQ(c.fornecedor("12345678/0001-95", "12345678000195", nome), 0); // stored with dots
    // The quotes are compared as plain text. Were they read as SQL, the OR would be true for every
    // row and a supplier would come back.
    EXPECT_EQ(c.fornecedor("x' OR '1'='1", "", nome), 0);
    EXPECT_EQ(c.filial("44555666/0001-72", "44555666000172"), 4);
    EXPECT_TRUE(c.existeTitulo(4, "12", 5));
    // Stored numbers are matched as text, so the caller must pass the form without leading zeros.
    EXPECT_FALSE(c.existeTitulo(4, "0012", 5));
    EXPECT_EQ(ConsultasImportacaoBanco(3).filial("44555666/0001-72", "44555666000172"), 0);

    // A branch stored with full punctuation is found by its digits; a text without digits finds no
    // register whose number is blank.
    AbreConsulta(
        "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC) VALUES (1, 6, '12.345.678/0001-95'), (1, 7, '')");
    AbreConsulta("INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CGC_CPF) VALUES (1, 8, 'SEM CNPJ', '')");
    // The lookups query the database at each call, so c finds a branch inserted after it was
    // created. The supplier stored with the same dots was not found above: only the branch search
    // ignores the stored punctuation.
    EXPECT_EQ(c.filial("12345678/0001-95", "12345678000195"), 6);
    EXPECT_EQ(c.filial("", ""), 0);
    EXPECT_EQ(c.fornecedor("", "", nome), 0);
}
