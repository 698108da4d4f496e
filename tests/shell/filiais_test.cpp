/*
 * Fills branch and group lists from the fixture database, then checks the codes, their order and
 * what stands selected. A case describes its filter in a FiltrosFiliais; CarregaFiliais turns it
 * into list items that carry the branch code as item data, which codigos and
 * MontaListaSelecionados read back. The database and the scripted UI are created first, then the
 * session globals such as gCodEmpresa that the checks depend on.
 */
#include "shell/filiais.h"

#include <gtest/gtest.h>

#include "data/consultas.h"
#include "data/globais.h"
#include "shell/controles.h"
#include "shell/fixture_shell.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

namespace {

std::vector<int> codigos(const QListWidget& l)
{
    std::vector<int> c;
    for (int i = 0; i < l.count(); ++i)
        c.push_back(ItemData(l.item(i)));
    return c;
}

} // namespace

TEST(CarregaFiliais, FilterKindsListTheExpectedBranchesInOrder)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    gCodUsuario = 1;
    struct Caso {
        const char* nome;
        FiltrosFiliais f;
        std::vector<int> esperado;
    };
    std::vector<Caso> casos;
    casos.push_back({"no filter: active branches of the company by list order", {}, {12, 40, 1}});
    FiltrosFiliais g1;
    g1.grupo = 1;
    casos.push_back({"group 1", g1, {12, 1}});
    // Groups 1 and 2 hold {12, 1} and {40}; the union comes back in the branches' own order, 12,
    // 40, 1, and not group by group.
    FiltrosFiliais gl;
    gl.listaGrupos = {1, 2};
    casos.push_back({"group list", gl, {12, 40, 1}});
    FiltrosFiliais gw;
    gw.grupo = 2;
    gw.listaGrupos = {1};
    casos.push_back({"group code wins over the list", gw, {40}});
    // Branch 40 is outside group 1, which lists 12 and 1, so {40} can come only from the banner.
    FiltrosFiliais b;
    b.bandeira = 5;
    b.grupo = 1;
    casos.push_back({"banner replaces group", b, {40}});
    FiltrosFiliais ina;
    ina.incluiInativas = true;
    casos.push_back({"inactive included", ina, {12, 40, 1, 55}});
    FiltrosFiliais esp;
    esp.somenteEspecie1 = true;
    casos.push_back({"species 1", esp, {40, 1}});
    // Left without expected codes: code 1 exists in two companies, so the loop compares just the
    // count.
    FiltrosFiliais todas;
    todas.todasFiliais = true;
    todas.somenteEspecie1 = true;
    casos.push_back({"all branches of every company, species 1", todas, {}});
    for (auto& c : casos) {
        QListWidget lista;
        c.f.selecionaTodos = true;
        CarregaFiliais(&lista, c.f);
        // The case is recognised by the start of its name; renaming it would send it to the
        // comparison with its empty list.
        if (std::string(c.nome).starts_with("all branches")) {
            // Every company and status, species 1 only: 1 and 40 and 55 of company 1, 1 and 7 of company 2.
            EXPECT_EQ(lista.count(), 5) << c.nome;
            continue;
        }
        EXPECT_EQ(codigos(lista), c.esperado) << c.nome << "\n" << gSqlCondicao;
        for (int i = 0; i < lista.count(); ++i)
            EXPECT_TRUE(ItemSelecionado(lista.item(i)));
    }
    QListWidget lista;
    FiltrosFiliais rotulo;
    rotulo.modoRotulo = 1;
    rotulo.grupo = 2;
    CarregaFiliais(&lista, rotulo);
    ASSERT_EQ(lista.count(), 1);
    EXPECT_EQ(lista.item(0)->text().toStdString(), "0040 / 40404040000140");
    // selecionaTodos was not set for this load, so nothing is selected and the result is an empty
    // text, without parentheses.
    EXPECT_EQ(MontaListaSelecionados(&lista, false), "");
}

TEST(CarregaGruposEconomicos, OnlyActiveGroupsOfTheUser)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    QListWidget lista;
    CarregaGruposEconomicos(&lista, 1, false, "", false);
    ASSERT_EQ(lista.count(), 2);
    EXPECT_EQ(lista.item(0)->text().toStdString(), "GRUPO NORTE");
    EXPECT_EQ(codigos(lista), (std::vector<int>{2, 1}));
    CarregaGruposEconomicos(&lista, 99, false, "", false);
    EXPECT_EQ(lista.count(), 0);
}

TEST(SelecionaFiliais, SelectsByCodeAndByAcronymAndKeepsSelectionOnEmpty)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    QListWidget lista;
    FiltrosFiliais f;
    f.selecionaTodos = true;
    CarregaFiliais(&lista, f);
    // An empty vector changes nothing, while 40 with the unknown 999 replaces the whole selection
    // by 40.
    SelecionaFiliais(&lista, std::vector<long long>{});
    EXPECT_EQ(MontaListaSelecionados(&lista, true), "12,40,1");
    SelecionaFiliais(&lista, std::vector<long long>{40, 999});
    EXPECT_EQ(MontaListaSelecionados(&lista, true), "40");
    SelecionaFiliais(&lista, std::vector<std::string>{"AVI", "x') OR 1=1 --"});
    EXPECT_EQ(MontaListaSelecionados(&lista, false), "(12)");
    // Blanks and empty pieces are skipped, but a piece that is no number voids the whole text.
    EXPECT_EQ(CodigosDeTexto("1, 12,,40"), (std::vector<long long>{1, 12, 40}));
    EXPECT_FALSE(CodigosDeTexto("1,2) OR (1=1").has_value());
}

TEST(ValidaFilialUsuario, NeedsTheLinkEvenForTheMasterUser)
{
    teste::BancoTeste banco(kFixtureShell);
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    gCodFilial = 1;
    EXPECT_TRUE(ValidaFilialUsuario(1, 0));
    EXPECT_FALSE(ValidaFilialUsuario(1, 7));
    EXPECT_FALSE(ValidaFilialUsuario(2, 0));
    // The first refusal has a second argument of 7, the second has 0, and the message differs
    // accordingly.
    EXPECT_EQ(ui.textos(),
              (std::vector<std::string>{"Usuário não autorizado a efetuar lançamentos na filial solicitada!",
                                        "Usuário não autorizado a entrar na filial solicitada!"}));
}
