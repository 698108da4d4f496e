#include "platform/cubo/cubo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace ambrel;
using namespace ambrel::cubo;

namespace {

// Six sales of two branches and two products across a year.
db::Recordset vendas()
{
    using db::Valor;
    return db::Recordset({{"FILIAL", db::TipoCampo::Inteiro},
                          {"PROD", db::TipoCampo::Texto},
                          {"DT", db::TipoCampo::Texto},
                          {"VLR", db::TipoCampo::Decimal},
                          {"QTD", db::TipoCampo::Inteiro}},
                         {{1, "A", "2025-01-05", Valor(Decimal(10)), 1},
                          {1, "B", "2025-02-10", Valor(Decimal(20)), 2},
                          {1, "A", "2025-04-15", Valor(Decimal(30)), 3},
                          {2, "A", "2025-07-04", Valor(Decimal(5)), 1},
                          {2, "B", "2025-12-31", Valor(Decimal(15)), Valor()},
                          {2, "B", "2025-10-11", Valor(Decimal(50)), 4}});
}

// The grid as lines: the row's labels joined by "/", ":", then the cells' texts.
std::vector<std::string> linhas(const Cubo& c)
{
    const Grade& g = c.grade();
    std::vector<std::string> r;
    for (int l = 0; l < g.numLinhas(); ++l) {
        const ItemEixo& item = g.linhas[static_cast<size_t>(l)];
        std::string s;
        for (size_t n = 0; n < std::max<size_t>(g.dimLinhas.size(), 1); ++n) {
            std::string rot = c.rotuloMembro(0, item, n);
            if (rot.empty()) continue;
            s += (s.empty() ? "" : "/") + rot;
        }
        s += ":";
        for (int col = 0; col < g.numColunas(); ++col)
            s += " " + c.textoCelula(l, col);
        r.push_back(s);
    }
    return r;
}

std::vector<std::string> rotulosColunas(const Cubo& c)
{
    std::vector<std::string> r;
    for (const ItemEixo& item : c.grade().colunas)
        r.push_back(c.rotuloMembro(1, item, 0));
    return r;
}

// Facts start hidden: shows them all.
void mostraTodos(Cubo& c)
{
    for (size_t i = 0; i < c.fatos().size(); ++i)
        c.fato(i).visivel = true;
    c.alterado();
}

// Branch on rows (opened, with totals), product on no axis, the value summed.
void define(Cubo& c)
{
    Dimensao& f = c.adicionaDimensao("Filial", "FILIAL", 0, kDimLinhas);
    f.aberta = f.mostraTotais = true;
    Dimensao& p = c.adicionaDimensao("Produto", "PROD", 0, kDimSemEixo);
    p.aberta = p.mostraTotais = true;
    c.adicionaCampo("VLR", "");
    c.adicionaFato("Valor", "VLR", 1);
    mostraTodos(c);
}

} // namespace

TEST(Cubo, DimensionsOnBothAxesAtEachOpenLevelWithTotalsAndSwap)
{
    Cubo c;
    define(c);
    c.abre(vendas(), true);
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"1: 60", "2: 70", "Total: 130"}));

    c.moveDimensao("Produto", kDimLinhas);
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"1/A: 40", "1/B: 20", "1/Total: 60", "2/A: 5", "2/B: 65",
                                                   "2/Total: 70", "Total: 130"}));
    c.dimensao("Produto").mostraTotais = false;
    c.dimensao("Filial").mostraTotais = false;
    c.alterado();
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"1/A: 40", "1/B: 20", "2/A: 5", "2/B: 65"}));
    c.dimensao("Filial").mostraTotais = true;
    c.defineNivelAberto(kEixoLinhas, 1);
    EXPECT_EQ(c.nivelAberto(kEixoLinhas), 1);
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"1: 60", "2: 70", "Total: 130"}));
    c.defineNivelAberto(kEixoLinhas, 0);
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"Total: 130"}));

    c.defineNivelAberto(kEixoLinhas, 1);
    c.moveDimensao("Produto", kDimColunas);
    c.dimensao("Produto").mostraTotais = true;
    c.defineNivelAberto(kEixoColunas, 1);
    EXPECT_EQ(rotulosColunas(c), (std::vector<std::string>{"A", "B", "Total"}));
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"1: 40 20 60", "2: 5 65 70", "Total: 45 85 130"}));

    c.troca();
    EXPECT_EQ(c.eixo(kEixoLinhas), std::vector<std::string>{"Produto"});
    EXPECT_EQ(rotulosColunas(c), (std::vector<std::string>{"1", "2", "Total"}));
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"A: 40 5 45", "B: 20 65 85", "Total: 60 70 130"}));

    // Tree mode: a group's row carries its total, before its members.
    c.troca();
    c.moveDimensao("Produto", kDimLinhas);
    c.defineNivelAberto(kEixoLinhas, 2);
    c.defineModoArvore(true);
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"1: 60", "1/A: 40", "1/B: 20", "2: 70", "2/A: 5",
                                                   "2/B: 65", "Total: 130"}));
}

TEST(Cubo, DatePartsInCalendarOrder)
{
    Cubo c;
    define(c);
    c.moveDimensao("Filial", kDimSemEixo);
    c.adicionaDimensao("Data", "DT", 0, kDimSemEixo);
    for (auto [nome, parte] : {std::pair{"DiaSemanaData", kParteDiaSemana},
                               {"TrimestreData", kParteTrimestre},
                               {"MesData", kParteMes},
                               {"AnoData", kParteAno}})
        c.adicionaParteData(nome, "Data", parte, kDimSemEixo);
    c.abre(vendas(), true);
    EXPECT_EQ(c.semEixo().size(), 7u);

    auto mostra = [&](const char* parte) {
        for (const Dimensao& d : c.dimensoes())
            if (!d.nome.empty()) c.moveDimensao(d.nome, kDimSemEixo);
        c.moveDimensao(parte, kDimLinhas);
        c.defineNivelAberto(kEixoLinhas, 1);
        return linhas(c);
    };
    EXPECT_EQ(mostra("MesData"), (std::vector<std::string>{"Janeiro: 10", "Fevereiro: 20", "Abril: 30",
                                                           "Julho: 5", "Outubro: 50", "Dezembro: 15"}));
    EXPECT_EQ(mostra("TrimestreData"), (std::vector<std::string>{"1º Trimestre: 30", "2º Trimestre: 30",
                                                                 "3º Trimestre: 5", "4º Trimestre: 65"}));
    EXPECT_EQ(mostra("DiaSemanaData"),
              (std::vector<std::string>{"Domingo: 10", "Segunda-feira: 20", "Terça-feira: 30",
                                        "Quarta-feira: 15", "Sexta-feira: 5", "Sábado: 50"}));
    EXPECT_EQ(mostra("AnoData"), (std::vector<std::string>{"2025: 130"}));
    EXPECT_EQ(mostra("Data").front(), "05/01/2025: 10");
}

TEST(Cubo, FieldCodesAverageAndPercentOfTotal)
{
    Cubo c;
    define(c);
    struct {
        const char* nome;
        int codigo;
    } campos[] = {{"Soma", kCampoSoma},
                  {"Contagem", kCampoContagem},
                  {"Minimo", kCampoMinimo},
                  {"Maximo", kCampoMaximo}};
    for (auto [nome, codigo] : campos) {
        c.adicionaCampo(nome, "QTD").codigo = codigo;
        c.adicionaFato(nome, "", 1);
    }
    c.adicionaFatoCalculado("Media", "(VLR/ Cbqtde_count )"); // the field's name: not a fact here
    c.adicionaFatoCalculado("MediaValor", "(Valor/ Cbqtde_count )");
    c.adicionaFatoCalculado("PERCENTTOTOTALVLR", "PercentsToTotal(Valor)");
    c.fato("PERCENTTOTOTALVLR").formato = "##0.00%";
    mostraTodos(c);
    c.abre(vendas(), true);
    // QTD: branch 1 has 1, 2, 3; branch 2 has 1, null, 4.
    EXPECT_EQ(linhas(c),
              (std::vector<std::string>{"1: 60 6 3 1 3  20 46,15%", "2: 70 5 2 1 4  23,3333333333333 53,85%",
                                        "Total: 130 11 5 1 4  21,6666666666667 100,00%"}));

    // A fact named Cbqtde_count replaces the row count.
    c.adicionaCampo("UM", "QTD").codigo = kCampoMaximo;
    c.adicionaFato("cbqtde_count", "UM", 1); // hidden
    EXPECT_EQ(c.textoCelula(0, 6), "20");    // 60 / max 3
}

TEST(Cubo, SortsByAColumnOrARowAscendingDescendingClearedRemoved)
{
    Cubo c;
    define(c);
    c.moveDimensao("Produto", kDimLinhas);
    c.dimensao("Produto").mostraTotais = false;
    c.abre(vendas(), true);
    const std::vector<std::string> porMembro{"1/A: 40", "1/B: 20",     "1/Total: 60", "2/A: 5",
                                             "2/B: 65", "2/Total: 70", "Total: 130"};
    c.dimensao("Filial").mostraTotais = true;
    c.dimensao("Produto").mostraTotais = true;
    c.alterado();
    ASSERT_EQ(linhas(c), porMembro);

    c.ordenaPorValores(kEixoLinhas, 0, 0);
    EXPECT_TRUE(c.ordenado(kEixoLinhas));
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"1/B: 20", "1/A: 40", "1/Total: 60", "2/A: 5", "2/B: 65",
                                                   "2/Total: 70", "Total: 130"}));
    c.descendente = true;
    c.ordenaPorValores(kEixoLinhas, 0, 0);
    EXPECT_EQ(linhas(c), (std::vector<std::string>{"2/B: 65", "2/A: 5", "2/Total: 70", "1/A: 40", "1/B: 20",
                                                   "1/Total: 60", "Total: 130"}));
    c.limpaOrdenacao(kEixoLinhas);
    EXPECT_FALSE(c.ordenado(kEixoLinhas));
    EXPECT_EQ(linhas(c), porMembro);

    // Columns ordered by the values of branch 1's row: B (20) before A (40), the total last.
    c.descendente = false;
    c.moveDimensao("Produto", kDimColunas);
    c.defineNivelAberto(kEixoColunas, 1);
    c.ordenaPorValores(kEixoColunas, 0, 0);
    EXPECT_EQ(rotulosColunas(c), (std::vector<std::string>{"B", "A", "Total"}));
    c.descendente = true;
    c.ordenaPorValores(kEixoLinhas, 0, 0); // rows by column B, descending: 2 (65), 1 (20)
    // One descending switch for both axes: the columns now run A (40), B (20).
    EXPECT_EQ(rotulosColunas(c), (std::vector<std::string>{"A", "B", "Total"}));
    EXPECT_EQ(linhas(c).front(), "2: 5 65 70");
    c.removeOrdenacao(0);
    EXPECT_FALSE(c.ordenado(kEixoLinhas) || c.ordenado(kEixoColunas));
    EXPECT_EQ(rotulosColunas(c), (std::vector<std::string>{"A", "B", "Total"}));
    EXPECT_EQ(linhas(c).front(), "1: 40 20 60");
}

TEST(Cubo, CalculatedFactsRefusalsAndTheTwoChecks)
{
    Cubo c;
    define(c);
    c.abre(vendas(), true);
    c.adicionaFatoCalculado("Dobro", "Valor * 2 + {Valor}");
    mostraTodos(c);
    EXPECT_EQ(linhas(c).front(), "1: 60 180");

    auto erro = [&](auto&& f) {
        try {
            f();
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroCubo);
            return e.descricao();
        }
        return std::string("no error");
    };
    EXPECT_NE(erro([&] { c.adicionaFatoCalculado("dobro", "1"); }).find("already used"), std::string::npos);
    EXPECT_NE(erro([&] { c.adicionaFatoCalculado("Novo", "Valor *"); }).find("Syntax error"),
              std::string::npos);
    EXPECT_NE(erro([&] { c.defineExpressao("Dobro", "(Valor"); }).find("Syntax error"), std::string::npos);
    EXPECT_EQ(c.fato("Dobro").expressao, "Valor * 2 + {Valor}");
    EXPECT_NE(erro([&] { c.defineExpressao("Valor", "1"); }).find("not a calculated"), std::string::npos);
    EXPECT_EQ(c.fatos().size(), 2u);

    EXPECT_TRUE(c.verificaSintaxe("Desconhecido + 1"));
    EXPECT_FALSE(c.verificaCampos("Desconhecido + 1"));
    EXPECT_FALSE(c.verificaSintaxe("Valor +"));
    EXPECT_TRUE(c.verificaCampos("PercentsToTotal(dobro) / cbqtde_count"));

    // Empty cells: division by zero, a name nobody holds, a fact that reads itself.
    c.adicionaFatoCalculado("Zero", "Valor / (Valor - Valor)");
    c.adicionaFatoCalculado("Outro", "Desconhecido + 1");
    c.adicionaFatoCalculado("Laco", "Laco + 1");
    mostraTodos(c);
    EXPECT_EQ(linhas(c).front(), "1: 60 180   ");

    c.defineExpressao("Dobro", "Valor*3");
    EXPECT_EQ(c.textoCelula(0, 1), "180");
    c.excluiFato("DOBRO");
    EXPECT_EQ(c.procuraFato("Dobro"), nullptr);
    EXPECT_NE(erro([&] { c.fato("Dobro"); }).find("does not exist"), std::string::npos);
}

// Every operator whose result overflows gives the empty value, as an overflowing power does: no
// infinity (shown "inf") reaches a cell, and a later operator on it cannot turn it into a number.
TEST(Cubo, AnOverflowingOperatorGivesTheEmptyValue)
{
    Cubo c;
    define(c);
    c.abre(vendas(), true);
    const char* formulas[] = {
        "Valor*10^300*10^300",       // product
        "10^308+10^308+Valor",       // sum
        "-(10^308)-10^308",          // difference
        "Valor/(10^-300)/(10^-300)", // quotient
        "10^400",                    // power
        "0*(Valor*10^300*10^300)",   // an overflow inside stays empty
        "-(Valor*10^300*10^300)",    // and so does its negation
        "PercentsToTotal(Valor)/(10^-308)/(10^-308)",
    };
    for (size_t i = 0; i < std::size(formulas); ++i)
        c.adicionaFatoCalculado("F" + std::to_string(i), formulas[i]);
    c.adicionaFatoCalculado("Grande", "Valor*10^300");
    mostraTodos(c);
    const Grade& g = c.grade();
    for (int l = 0; l < g.numLinhas(); ++l)
        for (size_t i = 0; i < std::size(formulas); ++i) {
            SCOPED_TRACE(formulas[i]);
            EXPECT_TRUE(std::isnan(g.valor(l, static_cast<int>(i) + 1)));
            EXPECT_EQ(c.textoCelula(l, static_cast<int>(i) + 1), "");
        }
    // A large but finite result is still a number.
    EXPECT_EQ(g.valor(0, static_cast<int>(std::size(formulas)) + 1), 60e300);
}

TEST(Cubo, CursorCoordinatesActiveSwitchAndMissingColumns)
{
    Cubo c;
    define(c);
    c.moveDimensao("Produto", kDimColunas);
    c.defineNivelAberto(kEixoColunas, 1);
    c.adicionaFatoCalculado("Dobro", "Valor*2");
    mostraTodos(c);
    c.abre(vendas(), true);
    c.defineCelulaAtual(1, 3); // branch 2, product B, Dobro
    CursorCelula k = c.cursor();
    EXPECT_EQ(k.fato, "Dobro");
    ASSERT_EQ(k.coordenadas.size(), 2u);
    EXPECT_EQ(k.coordenadas[0].dimensao, "Filial");
    EXPECT_EQ(k.coordenadas[0].campoFonte, "FILIAL");
    EXPECT_EQ(k.coordenadas[0].membro, db::Valor(2));
    EXPECT_EQ(k.coordenadas[1].campoFonte, "PROD");
    EXPECT_EQ(k.coordenadas[1].rotulo, "B");
    c.defineCelulaAtual(2, 0); // the total row: only the column's member
    k = c.cursor();
    ASSERT_EQ(k.coordenadas.size(), 1u);
    EXPECT_EQ(k.coordenadas[0].dimensao, "Produto");

    int calculos = 0;
    c.aoRecalcular = [&] { ++calculos; };
    c.defineAtivo(false);
    c.adicionaFatoCalculado("Triplo", "Valor*3");
    c.alterado();
    EXPECT_EQ(calculos, 0);
    c.defineAtivo(true);
    EXPECT_EQ(calculos, 1);
    EXPECT_EQ(c.grade().fatos.size(), 2u);

    Cubo outro;
    outro.adicionaDimensao("Loja", "LOJA", 0, kDimLinhas);
    try {
        outro.abre(vendas(), true);
        ADD_FAILURE() << "opened on rows without LOJA";
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find("LOJA"), std::string::npos);
    }
    EXPECT_FALSE(outro.temDados());
}

TEST(CuboArquivo, WholeCubeAndLayoutRoundTripsAndDefensiveReading)
{
    Cubo a;
    define(a);
    a.moveDimensao("Produto", kDimColunas);
    a.adicionaFatoCalculado("Dobro", "Valor*2");
    a.fato("Dobro").cor = 255;
    mostraTodos(a);
    a.abre(vendas(), true);
    a.descendente = true;
    a.ordenaPorValores(kEixoLinhas, 2, 0); // rows by product B's value, descending
    a.titulo.texto = "Vendas";
    const auto esperado = linhas(a);
    ASSERT_EQ(esperado.front(), "2: 5 10 65 130 70 140");

    Cubo b;
    b.carrega(a.salva());
    EXPECT_EQ(linhas(b), esperado);
    EXPECT_TRUE(b.temDados());
    EXPECT_EQ(b.fato("Dobro").cor, 255);
    EXPECT_EQ(b.titulo.texto, "Vendas");

    // A layout carries the arrangement to a cube of the same rows, not the rows.
    Cubo c;
    define(c);
    c.abre(vendas(), true);
    const auto antes = linhas(c);
    c.aplicaLayout(a.salvaLayout());
    EXPECT_EQ(linhas(c), esperado);
    EXPECT_TRUE(c.ordenado(kEixoLinhas));

    // Bytes that are no such file, a layout where a cube is expected, a truncated file, a layout
    // of other columns: refused, nothing changed.
    Cubo d;
    define(d);
    d.abre(vendas(), true);
    std::vector<unsigned char> aleatorio(200);
    for (size_t i = 0; i < aleatorio.size(); ++i)
        aleatorio[i] = static_cast<unsigned char>(i * 37 + 11);
    auto inteiro = a.salva();
    auto truncado =
        std::vector<unsigned char>(inteiro.begin(), inteiro.begin() + static_cast<long>(inteiro.size() / 2));
    auto estragado = inteiro;
    estragado[60] ^= 0xFF;
    Cubo outro;
    outro.adicionaDimensao("Loja", "LOJA", 0, kDimLinhas);
    for (const auto& bytes :
         {aleatorio, std::vector<unsigned char>{}, a.salvaLayout(), truncado, estragado}) {
        try {
            d.carrega(bytes);
            ADD_FAILURE() << "read " << bytes.size() << " bytes as a cube";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroCubo);
        }
        EXPECT_EQ(linhas(d), antes);
    }
    for (const auto& bytes : {aleatorio, inteiro, outro.salvaLayout()}) {
        EXPECT_THROW(d.aplicaLayout(bytes), ErroSistema);
        EXPECT_EQ(linhas(d), antes);
    }

    // The rows of a whole-cube copy come back under the arrangement in force.
    Cubo e;
    define(e);
    e.recarregaDados(a.salva());
    EXPECT_EQ(linhas(e), antes);
}

// A calculated fact met again while it is computed gives an empty cell at once (itself twice, or
// through another fact), and a long flat sum is computed in the order written.
TEST(Cubo, FactsReadingThemselvesEndAtOnceAndLongSumsCompute)
{
    Cubo c;
    define(c);
    c.abre(vendas(), true);
    c.adicionaFatoCalculado("NovoFato", "NovoFato+NovoFato");
    c.adicionaFatoCalculado("Ida", "Volta*2+Volta*2");
    c.adicionaFatoCalculado("Volta", "Ida+Ida+Ida");
    std::string soma = "Valor";
    for (int i = 0; i < 5000; ++i) // within the formula line
        soma += "+Valor";
    c.adicionaFatoCalculado("Soma", soma);
    mostraTodos(c);
    EXPECT_EQ(linhas(c).front(), "1: 60    300060");
}

// Each calculated fact is computed once per cell: a 40-long chain of facts that each read the
// previous one twice (2^40 readings of the first without that) gives 2^40 times its value, here and
// through the total column. Facts on a cycle keep their values, which depend on where the cycle is
// entered: "A" read first sees "B" cut (1^empty = 1), while "B" read first sees "A" as 1.
TEST(Cubo, ChainOfFactsReadingThePreviousTwiceIsComputedOncePerCell)
{
    Cubo c;
    define(c);
    c.abre(vendas(), true);
    c.adicionaFatoCalculado("F0", "Valor");
    for (int i = 1; i <= 40; ++i)
        c.adicionaFatoCalculado("F" + std::to_string(i),
                                "F" + std::to_string(i - 1) + "+F" + std::to_string(i - 1));
    c.adicionaFatoCalculado("Parte", "PercentsToTotal(F40)+PercentsToTotal(F40)");
    c.adicionaFatoCalculado("A", "1^B");
    c.adicionaFatoCalculado("B", "A+1");
    c.adicionaFatoCalculado("Ciclo", "Ciclo+Ciclo");
    mostraTodos(c);
    const Grade& g = c.grade();
    ASSERT_EQ(g.numLinhas(), 3);
    ASSERT_EQ(g.numColunas(), 46);
    const double valor[] = {60, 70, 130};
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(g.valor(l, 41), valor[l] * 1099511627776.0); // F40
        EXPECT_DOUBLE_EQ(g.valor(l, 42), 2 * valor[l] / 130);  // Parte
        EXPECT_EQ(g.valor(l, 43), 1);                          // A
        EXPECT_EQ(g.valor(l, 44), 2);                          // B
        EXPECT_TRUE(std::isnan(g.valor(l, 45)));               // Ciclo
    }
}

// A cube file whose calculated fact is nested too deep for the reader is refused as damaged.
TEST(Cubo, CubeFileWithAFormulaTooDeepFailsToLoad)
{
    Cubo c;
    define(c);
    c.adicionaFatoCalculado("Fundo", "1");
    c.fato("Fundo").expressao = std::string(20000, '(') + "1" + std::string(20000, ')');
    const auto pasta =
        std::filesystem::temp_directory_path() / ("ambrel_cubo_fundo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const std::string arquivo = (pasta / "fundo.cub").string();
    c.salvaArquivo(arquivo);
    Cubo outro;
    EXPECT_THROW(outro.carregaArquivo(arquivo), ErroSistema);
    std::filesystem::remove_all(pasta);
}
