// The demo database seeds what the parameters screen seeds on a new database (the master user in the
// privileged group 1 "CPD"), and that group may post to the demo's analytic expense account: a title
// typed on the demo finds the account, and its expense lines accept it.
#include <gtest/gtest.h>

#include <QTableView>

#include <filesystem>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "shell/registro_forms.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

namespace fs = std::filesystem;
using namespace ambrel;

TEST(DemoUsuarioMaster, TheMasterUsersGroupFindsAndPostsToTheAnalyticExpenseAccount)
{
    teste::BancoTeste banco("", false);
    fs::remove(banco.ini());
    PreparaBancoDemo();
    teste::UIRoteirizada ui;
    AbreConexao(gConexao);
    ASSERT_TRUE(BancoDemoAberto());
    gCodEmpresa = 1;
    gCodUsuario = 1;

    EXPECT_EQ(BuscaValorCampo("GLB_GRP_USU", "DS_GRP", "CD_GRP = 1").textoOu(""), "CPD");
    EXPECT_EQ(BuscaValorCampo("GLB_GRP_USU", "TD_PRIV", "CD_GRP = 1").inteiroOu(-1), 1);
    EXPECT_EQ(BuscaValorCampo("GLB_GRP_USU", "STS_GRP", "CD_GRP = 1").inteiroOu(-1), 0);
    EXPECT_EQ(BuscaValorCampo("GLB_USU_GRP", "CD_GRP", "CD_USU = 1").inteiroOu(-1), 1);
    EXPECT_TRUE(ValidaAcessoConta(402, 1));

    // the expense search of a title lists the accounts the user's groups may post to
    int linhas = -1;
    std::string codigo;
    auto anterior = gExibePesquisa;
    gExibePesquisa = [&](FRM_PESQUISA& f) {
        ASSERT_TRUE(f.Pesquisa());
        const QAbstractItemModel* grade = f.findChild<QTableView*>("GRD_RESULTADO")->model();
        linhas = grade->rowCount();
        if (linhas > 0) codigo = grade->index(0, 0).data().toString().toStdString();
        f.reject();
    };
    PesquisaDespesaReceitaUsuario(0, 0);
    gExibePesquisa = anterior;
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(codigo, "0402");
}
