/*
 * Drives the cube window's saved layouts end to end, from the toolbar's save and open buttons
 * through the table GLB_CONSULTA_DINAMICA_CENARIOS to the layouts grid and back into the cube. The
 * fixture gives every test a database with two users and a scripted user interface. A test queues
 * its answers in ui before the click that consumes them, then reads back the boxes, prompts and
 * menus that were shown. The window's mCenarioAtual links the steps: it decides whether a save
 * replaces or asks for a name, and whether a double click loads or just closes the panel.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "reports/cube/cubo_teste.h"
#include "reports/cube/cuboapresentacao.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
using namespace ambrel::cubo;

namespace {

// Saves made in these tests are listed under MASTER, user 1, so rows inserted for user 2 stand for
// somebody else's layouts.
const char* const kUsuarios = "INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'MASTER'), (2, 'OUTRO')";

class Cenarios : public ::testing::Test {
  protected:
    Cenarios() : banco(kUsuarios) {}
    // The descriptors go into the global gCamposCubo before CarregaApresentacao is called. The
    // recordset is local and dies on return, while the tests go on using the cube, so the window
    // must have taken its rows by then.
    void abre(CUBOAPRESENTACAO& j, const std::string& form = "REL_VENDAS")
    {
        gCamposCubo = teste::DescritoresVendas();
        db::Recordset rs = teste::VendasCubo();
        j.CarregaApresentacao(form, &rs, "Vendas", "Março");
    }
    // Starts at row 1 because row 0 of the grid holds no layout. Each entry joins the first three
    // columns, for instance "MEU CENÁRIO|MASTER|" followed by date and time.
    std::vector<std::string> lista(const CUBOAPRESENTACAO& j)
    {
        std::vector<std::string> r;
        for (int l = 1; l < j.Grid_Cenarios->rowCount(); ++l) {
            std::string s;
            for (int c = 0; c < 3; ++c)
                s += (c ? "|" : "") + j.Grid_Cenarios->item(l, c)->text().toStdString();
            r.push_back(s);
        }
        return r;
    }
    std::vector<std::string> nomes(const CUBOAPRESENTACAO& j)
    {
        std::vector<std::string> r;
        for (const auto& s : lista(j))
            r.push_back(s.substr(0, s.find('|')));
        // Sorting makes the comparisons depend on which names are listed, not on the order the
        // grid shows them in.
        std::sort(r.begin(), r.end()); // the server's order
        return r;
    }
    // Only moves the grid's current cell; loading or deleting needs the separate DblClick or
    // MouseDown call. An unknown name records a failure but does not stop the test, and the
    // previous selection stays.
    void escolhe(CUBOAPRESENTACAO& j, const std::string& nome)
    {
        for (int l = 1; l < j.Grid_Cenarios->rowCount(); ++l)
            if (j.Grid_Cenarios->item(l, 0)->text().toStdString() == nome) {
                j.Grid_Cenarios->setCurrentCell(l, 0);
                return;
            }
        ADD_FAILURE() << "no layout " << nome;
    }
    // Flattens the visible grid row by row into its displayed texts, so two snapshots compare with
    // ==. The grid's shape is not recorded, just the sequence of texts.
    std::vector<std::string> celulas(CUBOAPRESENTACAO& j)
    {
        const Cubo& c = j.ContourCubeX1->cubo();
        std::vector<std::string> r;
        for (int l = 0; l < c.grade().numLinhas(); ++l)
            for (int k = 0; k < c.grade().numColunas(); ++k)
                r.push_back(c.textoCelula(l, k));
        return r;
    }
    // Reads the table itself, across reports and users, where lista() sees what one window shows.
    db::Recordset linhas(const std::string& condicao = "1 = 1")
    {
        return gConexao.consulta(
            "SELECT NM_FRM, NM_CENARIO, CD_USU, DT_CAD FROM GLB_CONSULTA_DINAMICA_CENARIOS WHERE " +
            condicao + " ORDER BY NM_CENARIO");
    }
    // Plants a row without going through the window. The bytes argument is spliced in unquoted, so
    // it must be an SQL literal such as 0x00, and the names must hold no apostrophe. The fixed old
    // date lets a test tell a kept date from a new one.
    void insere(const std::string& form, const std::string& nome, int usuario, const std::string& bytes)
    {
        gConexao.executa("INSERT INTO GLB_CONSULTA_DINAMICA_CENARIOS VALUES ('" + form + "', '" + nome +
                         "', " + std::to_string(usuario) + ", '2020-01-02 03:04:05', " + bytes + ")");
    }

    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
};

} // namespace

TEST_F(Cenarios, SavedNamesAreTrimmedUpperCaseUniquePerReportAndListed)
{
    CUBOAPRESENTACAO j;
    abre(j);
    EXPECT_FALSE(j.Botao("cmd_abre_cenario")->isEnabled());
    ui.respostasEntrada = {" meu cenário "};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    EXPECT_EQ(j.mCenarioAtual, "MEU CENÁRIO");
    EXPECT_TRUE(j.isEnabled());
    EXPECT_TRUE(j.Botao("cmd_abre_cenario")->isEnabled());
    ASSERT_EQ(lista(j).size(), 1u);
    const std::string agora = DataServidor().formata("dd/mm/yyyy");
    // The cut is at the last blank, the one between date and time, because the name has a blank of
    // its own. The time is left out here and just its length is checked next.
    EXPECT_EQ(lista(j)[0].substr(0, lista(j)[0].rfind(' ')), "MEU CENÁRIO|MASTER|" + agora);
    EXPECT_EQ(lista(j)[0].size() - lista(j)[0].rfind(' '), 6u); // " hh:mm"
    EXPECT_EQ(ui.entradas[0].prompt, "Digite um nome para o novo cenário");
    EXPECT_EQ(ui.entradas[0].titulo, "Cenário");

    // A new name in any letter case is refused, then the prompt asked again; an empty answer ends.
    ui.respostasCaixa = {vbNo};
    // The current layout is still MEU CENÁRIO, so the save first offers to replace it; No leads to
    // the name prompt, which takes these two answers in turn.
    ui.respostasEntrada = {"Meu Cenário", ""};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    ASSERT_GE(ui.caixas.size(), 2u);
    EXPECT_EQ(ui.caixas[0].texto, "Deseja substituir o cenário atual?");
    EXPECT_EQ(ui.caixas[1].texto, "Cenário já existente. Por favor, escolha outro nome.");
    EXPECT_EQ(nomes(j), std::vector<std::string>{"MEU CENÁRIO"});

    // An apostrophe goes through; the same name for another report; another report's are not listed.
    j.mCenarioAtual.clear();
    // With no current layout there is nothing to replace, so the save goes straight to the prompt.
    ui.respostasEntrada = {"d'avila"};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    EXPECT_EQ(j.mCenarioAtual, "D'AVILA");
    CUBOAPRESENTACAO outro;
    abre(outro, "REL_OUTRO");
    EXPECT_TRUE(lista(outro).empty());
    ui.respostasEntrada = {"meu cenário"};
    outro.GridToolBar_ButtonClick("cmd_salva_cenario");
    EXPECT_EQ(nomes(outro), std::vector<std::string>{"MEU CENÁRIO"});
    // Two rows for REL_VENDAS and one for REL_OUTRO: the same name may exist once in each report.
    EXPECT_EQ(linhas().recordCount(), 3);
    j.ListaCenarios();
    EXPECT_EQ(lista(j).size(), 2u);
}

TEST_F(Cenarios, LoadRestoresTheArrangementAndRebuildsWhatTheLayoutLacks)
{
    CUBOAPRESENTACAO j;
    abre(j);
    Cubo& c = j.ContourCubeX1->cubo();
    // The arrangement to keep: the month on the columns, the percent shown, rows sorted descending.
    c.moveDimensao("MesData", kDimColunas);
    c.defineNivelAberto(kEixoColunas, 1);
    c.fato("PERCENTTOTOTALVLR_VENDA").visivel = true;
    c.fato("Dobro").visivel = false;
    c.descendente = true;
    c.ordenaPorValores(kEixoLinhas, 0, 0);
    // The visibility flags are plain fields written from outside, so the cube is told of the
    // change before its cells are read.
    c.alterado();
    const auto salvas = celulas(j);
    ui.respostasEntrada = {"mensal"};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");

    // Something else, then the layout again.
    c.defineNivelAberto(kEixoColunas, 0);
    c.moveDimensao("Filial", kDimSemEixo);
    c.excluiFato("Dobro");
    j.mCenarioAtual.clear();
    // Guards the test itself: if the changes above had left the cells alike, the later equality
    // would prove nothing. The current name was cleared because double-clicking the current layout
    // would not load it.
    ASSERT_NE(celulas(j), salvas);
    j.GridToolBar_ButtonClick("cmd_abre_cenario");
    // This window is never shown, so isVisible() would be false whatever the panel's state;
    // isVisibleTo asks whether it would appear if the window did.
    EXPECT_TRUE(j.FRM_CENARIOS->isVisibleTo(&j));
    // A false result for the whole "or" requires all three to be disabled while the panel is open.
    EXPECT_FALSE(j.ContourCubeX1->isEnabled() || j.GridToolBar->isEnabled() || j.Frame1->isEnabled());
    escolhe(j, "MENSAL");
    j.Grid_Cenarios_DblClick();
    EXPECT_EQ(celulas(j), salvas);
    EXPECT_EQ(j.mCenarioAtual, "MENSAL");
    EXPECT_EQ(j.LBL_CENARIO->text().toStdString(), "Cenário: MENSAL");
    EXPECT_FALSE(j.FRM_CENARIOS->isVisibleTo(&j));
    EXPECT_TRUE(j.ContourCubeX1->isEnabled() && j.GridToolBar->isEnabled());
    EXPECT_TRUE(c.ordenado(kEixoLinhas));
    EXPECT_NE(c.procuraFato("Dobro"), nullptr);
    // The static facts are the cube's own facts that are not calculated.
    EXPECT_TRUE(j.IsStaticFact("Valor"));
    EXPECT_FALSE(j.IsStaticFact("Dobro"));

    // A layout that lacks a descriptor's fact: it is built again from the pristine descriptors.
    c.excluiFato("Media Qtde");
    ui.respostasCaixa = {vbYes};
    j.GridToolBar_ButtonClick("cmd_salva_cenario"); // replaces MENSAL
    // Drops the replace question, so that the check for no boxes below covers the load alone.
    ui.caixas.clear();
    j.mCenarioAtual.clear();
    escolhe(j, "MENSAL");
    j.Grid_Cenarios_DblClick();
    EXPECT_TRUE(ui.caixas.empty());
    ASSERT_NE(c.procuraFato("Media Qtde"), nullptr);
    EXPECT_EQ(c.fato("Media Qtde").expressao, "(QTDE/ CBQTDE_COUNT )");
    EXPECT_TRUE(c.verificaCampos(c.fato("Media Qtde").expressao));

    // The current layout only closes the panel.
    j.GridToolBar_ButtonClick("cmd_abre_cenario");
    // The stored layout has this level open. Were it loaded again, the level would reopen and the
    // cells would differ from the snapshot taken next.
    c.defineNivelAberto(kEixoColunas, 0);
    const auto agora = celulas(j);
    escolhe(j, "MENSAL");
    j.Grid_Cenarios_DblClick();
    EXPECT_EQ(celulas(j), agora);
    EXPECT_FALSE(j.FRM_CENARIOS->isVisibleTo(&j));
}

TEST_F(Cenarios, ReplacingOwnershipAndDeleting)
{
    CUBOAPRESENTACAO j;
    abre(j);
    // A single byte is enough for a row to be listed, and lets the size check below show that a
    // replacement stored a real layout.
    const std::string bytes = "0x00";
    insere("REL_VENDAS", "DELE", 2, bytes);
    insere("REL_VENDAS", "MEU", 1, bytes);
    // The rows were inserted behind the window's back, so the grid must be filled again.
    j.ListaCenarios();

    // Replacing one's own keeps owner and date.
    j.mCenarioAtual = "MEU";
    ui.respostasCaixa = {vbYes};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    db::Recordset r = linhas("NM_CENARIO = 'MEU'");
    EXPECT_EQ(r["CD_USU"].inteiro(), 1);
    EXPECT_EQ(r["DT_CAD"].dataHora().formata("dd/mm/yyyy hh:nn:ss"), "02/01/2020 03:04:05");
    EXPECT_GT(gConexao.consulta("SELECT ARQUIVO_CENARIO FROM GLB_CONSULTA_DINAMICA_CENARIOS WHERE "
                                "NM_CENARIO = 'MEU'")["ARQUIVO_CENARIO"]
                  .valor()
                  .binario()
                  .size(),
              1u);

    // Another user's: No does nothing; Yes stores a copy under a new name and makes it current.
    j.mCenarioAtual = "DELE";
    ui.respostasCaixa = {vbNo};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    EXPECT_EQ(ui.caixas.back().texto, "Este cenário não pode ser alterado porque pertence a outro "
                                      "usuário.\r\nDeseja Criar um cenário novo?");
    ui.respostasCaixa = {vbYes};
    ui.respostasEntrada = {"copia"};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    EXPECT_EQ(j.mCenarioAtual, "COPIA");
    EXPECT_EQ(nomes(j), (std::vector<std::string>{"COPIA", "DELE", "MEU"}));

    // Deleting: a blank line shows no menu; a dismissed menu deletes nothing; another's stays.
    j.Grid_Cenarios->setCurrentCell(0, 0);
    j.Grid_Cenarios_MouseDown(2);
    EXPECT_TRUE(ui.menus.empty());
    escolhe(j, "MEU");
    j.Grid_Cenarios_MouseDown(1);
    // One answer for each menu: 0 dismisses the first, 1 picks the delete command in the second.
    // The click with button 1 just before consumed none, as the single menu counted below
    // confirms.
    ui.respostasMenu = {0, 1};
    j.Grid_Cenarios_MouseDown(2);
    ASSERT_EQ(ui.menus.size(), 1u);
    EXPECT_EQ(ui.menus[0][0].texto, "Apagar cenário: MEU");
    EXPECT_EQ(ui.menus[0][0].comando, 1);
    EXPECT_EQ(linhas().recordCount(), 3);
    j.Grid_Cenarios_MouseDown(2);
    EXPECT_EQ(nomes(j), (std::vector<std::string>{"COPIA", "DELE"}));
    escolhe(j, "DELE");
    // The command is chosen this time, yet the row survives because it belongs to user 2.
    ui.respostasMenu = {1};
    j.Grid_Cenarios_MouseDown(2);
    EXPECT_EQ(nomes(j), (std::vector<std::string>{"COPIA", "DELE"}));
    EXPECT_EQ(j.mCenarioAtual, "COPIA");

    // Saving when the current layout's row is gone asks for a name as for a new one.
    escolhe(j, "COPIA");
    ui.respostasMenu = {1};
    j.Grid_Cenarios_MouseDown(2);
    ui.respostasEntrada = {"nova"};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    EXPECT_EQ(nomes(j), (std::vector<std::string>{"DELE", "NOVA"}));
}

TEST_F(Cenarios, AFailedLoadSaysSoAndHidesTheWindow)
{
    CUBOAPRESENTACAO j;
    abre(j);
    j.show();
    // A layout of a report with other columns, and bytes that are no layout.
    Cubo outro;
    // A genuine layout, but on a column the sales report does not have, so it fails for another
    // reason than the meaningless bytes of LIXO.
    outro.adicionaDimensao("Loja", "CD_LOJA", 0, kDimLinhas);
    std::string hex = "0x";
    // Writes each byte as two digits, high half first: 0x4F gives '4' and then 'F'. The unsigned
    // type matters, since a negative value shifted right would index before the table.
    for (unsigned char b : outro.salvaLayout()) {
        static const char* h = "0123456789ABCDEF";
        hex += h[b >> 4];
        hex += h[b & 0xF];
    }
    insere("REL_VENDAS", "OUTRO", 1, hex);
    insere("REL_VENDAS", "LIXO", 1, "0x0102030405060708090A0B0C0D0E0F");
    j.ListaCenarios();
    for (const char* nome : {"OUTRO", "LIXO"}) {
        ui.caixas.clear();
        // The previous pass left the window hidden; it is shown again so that the check below
        // proves this load hid it.
        j.show();
        escolhe(j, nome);
        j.Grid_Cenarios_DblClick();
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto,
                  "Não foi possível carregar o cenário.\r\n"
                  "O cenário selecionado não foi criado para este relatório ou houve mudanças no layout.\r\n"
                  "Tente novamente no relatório correto ou exclua e recrie o cenário.");
        EXPECT_FALSE(j.isVisible());
        EXPECT_EQ(j.LBL_CENARIO->text().toStdString(), std::string("Cenário: ") + nome);
    }
}

TEST_F(Cenarios, RebuildSkipsThePurchaseGroupOfTheBranchSummaryAndUsesTheFirstDescriptors)
{
    CUBOAPRESENTACAO j;
    gCamposCubo = teste::DescritoresVendas();
    // The group's descriptor goes first and the recordset carries its column, which is why this
    // test does not use abre().
    gCamposCubo.insert(gCamposCubo.begin(), teste::Descritor(1, "DS_ARV_MERC_GRP_COMPRA", "GrupoDeCompras"));
    db::Recordset rs({{"CD_FILIAL", db::TipoCampo::Inteiro},
                      {"DT_VD", db::TipoCampo::Texto},
                      {"VLR_VENDA", db::TipoCampo::Decimal},
                      {"QTDE", db::TipoCampo::Inteiro},
                      {"DS_ARV_MERC_GRP_COMPRA", db::TipoCampo::Texto}},
                     {{1, "2025-03-01", db::Valor(Decimal(10)), 1, "G1"}});
    j.CarregaApresentacao("PDV_RESUMO_FILIAL_X", &rs, "", "");
    Cubo& c = j.ContourCubeX1->cubo();
    c.excluiDimensao("GrupoDeCompras");
    // The saved layout thus lacks two described dimensions, of which loading must bring back
    // Filial and leave the group out.
    c.excluiDimensao("Filial");
    ui.respostasEntrada = {"sem grupo"};
    j.GridToolBar_ButtonClick("cmd_salva_cenario");
    // A later call with a layout name starts from the first call's descriptors, whatever it is given.
    gCamposCubo = {teste::Descritor(1, "CD_FILIAL", "Outra"), CampoCubo{}};
    j.mCenarioAtual.clear();
    // No recordset is passed, just the layout's name. The descriptor for "Outra" set above is a
    // decoy: it must not reach the cube, though the global list is still emptied.
    j.CarregaApresentacao("PDV_RESUMO_FILIAL_X", nullptr, "", "", "", "SEM GRUPO");
    EXPECT_TRUE(gCamposCubo.empty());
    std::vector<std::string> dims;
    for (const Dimensao& d : c.dimensoes())
        dims.push_back(d.nome);
    EXPECT_EQ(std::count(dims.begin(), dims.end(), "GrupoDeCompras"), 0);
    EXPECT_EQ(std::count(dims.begin(), dims.end(), "Filial"), 1); // rebuilt
    EXPECT_EQ(std::count(dims.begin(), dims.end(), "Outra"), 0);
    EXPECT_TRUE(ui.caixas.empty());
}
