// Calls of the search dialog: the eight configurations.
#include "shell/pesquisas.h"

#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "shell/pesquisa.h"
#include "shell/mdi_menu.h"

namespace ambrel {

namespace {

// Each lookup first fills the shared arrays gPesqCampos and gPesqFormatos, then writes its column
// list, table text and condition to the gSql globals, and last calls abre, which copies those
// texts into a ConfiguracaoPesquisa and hands it to AbrePesquisa. That order is needed because the
// dialog takes arrays and texts as they stand at that moment. The globals keep their contents
// after the call, so a lookup must overwrite whatever it relies on. Conditions are built by
// joining text, each added piece bringing its own leading " AND ".
struct CampoPesq {
    const char* titulo;
    const char* coluna;
    const char* operador;
};
// The column is a position in the lookup's gSqlCampos counted from 0, so reordering that list
// means renumbering its formats.
struct FormatoPesq {
    int coluna;
    const char* formato;
};

// The upper bounds are inclusive and the second one equals the number of entries, so one empty
// column stays at the end. With a single field, the field sits in column 0 and column 1 is left
// empty.
void preencheArrays(std::initializer_list<CampoPesq> campos, std::initializer_list<FormatoPesq> formatos)
{
    gPesqCampos.Clear();
    gPesqCampos.ReDim(0, 2, 0, static_cast<int>(campos.size()));
    int i = 0;
    for (const auto& c : campos) {
        gPesqCampos.SetValue(0, i, db::Valor(c.titulo));
        gPesqCampos.SetValue(1, i, db::Valor(c.coluna));
        gPesqCampos.SetValue(2, i, db::Valor(c.operador));
        ++i;
    }
    gPesqFormatos.Clear();
    gPesqFormatos.ReDim(0, 1, 0, static_cast<int>(formatos.size()));
    i = 0;
    for (const auto& f : formatos) {
        gPesqFormatos.SetValue(0, i, db::Valor(f.coluna));
        gPesqFormatos.SetValue(1, i, db::Valor(f.formato));
        ++i;
    }
}

// The return column is fixed at 0, so every lookup has to put the code it returns first in
// gSqlCampos.
void abre(const char* titulo, const char* layout, int modo, std::optional<int> coluna2 = std::nullopt,
          bool semCondicao = false)
{
    ConfiguracaoPesquisa c;
    c.titulo = titulo;
    c.layout = layout;
    c.colunaRetorno = 0;
    c.colunaRetorno2 = coluna2;
    c.campos = gSqlCampos;
    // A lookup that sets no condition must ask for none here, because gSqlCondicao may still hold
    // another lookup's text. After PesquisaFilial, for example, it would name PRC_FILIAL, which a
    // query on GLB_IMPOSTOS does not have.
    c.condicao = semCondicao ? "" : gSqlCondicao;
    c.modo = modo;
    c.tabela = gSqlTabela;
    AbrePesquisa(c);
}

std::string emp()
{
    return std::to_string(gCodEmpresa);
}

} // namespace

// The only lookup here that is not limited to the current company: it never writes gSqlCondicao
// and passes true for semCondicao.
void PesquisaImposto(int16_t modo)
{
    preencheArrays({{"Imposto", "GLB_IMPOSTOS.DS_IMP", "LIKE"}}, {{0, "0000"}});
    gSqlCampos = "GLB_IMPOSTOS.CD_CTR, GLB_IMPOSTOS.DS_IMP";
    gSqlTabela = "GLB_IMPOSTOS";
    abre("Consulta Impostos", "> Código(10),< Imposto(60)", modo, std::nullopt, true);
}

void PesquisaCentroCusto(int16_t modo)
{
    preencheArrays({{"Descrição do Centro", "DS_CENTRO_CTB", "LIKE"}}, {{0, "0000"}});
    gSqlCampos = "CD_CENTRO_CTB,CD_CENTRO_CTB_REDU,CNT_CENTRO_CTB, DS_CENTRO_CTB";
    gSqlTabela = "CTB_CENTRO_CUSTO";
    gSqlCondicao = "CD_EMP=" + emp();
    // Choosing several rows offers only the centres with CNT_LANCTO=1, while mode 0 lists every
    // centre of the company.
    if (modo == 1) gSqlCondicao += " AND CNT_LANCTO=1";
    abre("Consulta do Centro de Custo", ">Código(6),>Reduzido(4),<Número conta(20),< Descrição(45)", modo);
}

void PesquisaFilial(int16_t modo)
{
    preencheArrays({{"Razão Social", "RZ_FILIAL", "LIKE"},
                    {"Nome Fantasia", "NM_FANT", "LIKE"},
                    {"CGC", "CGC", "LIKE"},
                    {"Sigla", "DS_SIGLA_FILIAL_CP", "LIKE"}},
                   {{0, "0000"}});
    gSqlCampos = "PRC_FILIAL.CD_FILIAL, PRC_FILIAL.NM_FANT, GLB_CID.DS_CID,DS_SIGLA_FILIAL_CP";
    gSqlTabela = "PRC_FILIAL, GLB_CID";
    // The two tables are joined only by this first clause. Without it each branch would be paired
    // with every city, and because of it a branch with no matching city is not listed.
    gSqlCondicao = "PRC_FILIAL.CD_CID = GLB_CID.CD_CID AND PRC_FILIAL.CD_EMP=" + emp();
    abre("Consulta filiais", "> Código(10),< Nome(55),< Cidade(20),< Sigla(10)", modo);
}

void PesquisaDespesaReceita(int16_t modo, int16_t tipoConta)
{
    preencheArrays({{"Descrição conta", "GLB_DESP_REC.DS_DESP_REC", "LIKE"}}, {{0, "0000"}});
    gSqlCampos = "GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_DESP_REC";
    gSqlTabela = "GLB_DESP_REC";
    gSqlCondicao = "GLB_DESP_REC.CD_EMP =" + emp() + " AND GLB_DESP_REC.STS_CNT=0";
    // Any kind other than 1 counts as expense here, including 2, which
    // PesquisaDespesaReceitaUsuario treats differently.
    gSqlCondicao += tipoConta == 1 ? " AND TP_DESP_REC = 1" : " AND TP_DESP_REC = 0";
    abre(tipoConta == 1 ? "Consulta receita" : "Consulta despesa",
         ">Código(8),<Nº Conta(14),<Descrição Conta(60)", modo);
}

void PesquisaDespesaReceitaUsuario(int16_t modo, int16_t tipoConta)
{
    preencheArrays({{"Descrição da conta", "GLB_DESP_REC.DS_DESP_REC", "LIKE"},
                    {"Código contabil", "GLB_DESP_REC.Nr_Cnt", "LIKE"},
                    {"Histórico", "GLB_DESP_REC.DS_HIST", "LIKE"},
                    {"Codigo reduzido", "GLB_DESP_REC.CD_CNT_CTB_RED", "LIKE"}},
                   {{4, "standard"}, {0, "0000"}, {4, "standard"}});
    // The join gives one row for each group that is linked to the account. If two of the user's
    // groups have the same account, DISTINCT folds the two equal rows into one.
    gSqlCampos = "DISTINCT GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_DESP_REC, "
                 "GLB_DESP_REC.DS_HIST, GLB_DESP_REC.CD_CNT_CTB_RED";
    gSqlTabela = "GLB_DESP_REC INNER JOIN GLB_GRP_USU_GLB_DESP_REC ON "
                 " GLB_GRP_USU_GLB_DESP_REC.CD_EMP = GLB_DESP_REC.CD_EMP AND "
                 " GLB_GRP_USU_GLB_DESP_REC.CD_DESP_REC = GLB_DESP_REC.CD_DESP_REC  ";
    // An account is listed only when at least one of the groups of gCodUsuario is linked to it.
    gSqlCondicao = "GLB_DESP_REC.CD_EMP =" + emp() +
                   " AND GLB_GRP_USU_GLB_DESP_REC.CD_GRP IN (SELECT CD_GRP FROM GLB_USU_GRP WHERE CD_USU = " +
                   std::to_string(gCodUsuario) + ")  AND GLB_DESP_REC.STS_CNT=0";
    const char* titulo;
    // Kind 1 keeps revenue, kind 2 adds no TP_DESP_REC test and so lists both, and any other value
    // keeps expenses.
    if (tipoConta == 1) {
        gSqlCondicao += " AND TP_DESP_REC = 1";
        titulo = "Consulta receita - Verifique permissoes de usuario para lancamento de receitas";
    } else if (tipoConta == 2) {
        titulo = "";
    } else {
        gSqlCondicao += " AND TP_DESP_REC = 0";
        titulo = "Consulta despesa - Verifique permissões de usuário para lançamento de despesas";
    }
    abre(titulo, ">Código(8),<Nº Conta(14),<Descrição da conta(60),<Histórico(60)", modo);
}

// The text in condicaoExtra is appended unchanged to the condition, so a non-empty one must start
// with its own " AND ".
void PesquisaFornecedor(int16_t modo, int16_t incluiInativos, const std::string& condicaoExtra)
{
    std::string sap = BuscaConfiguracao(MDI_MENU::kNome, "GLB_PESQUISA_CODIGO_SAP");
    bool codigoExterno = false;
    // A setting of "0" or an empty one leaves the external code off and "1" turns it on. A value
    // that raises ErroSistema when read as a number also leaves it off, so the lookup still opens.
    try {
        codigoExterno = !sap.empty() && db::Valor(sap).decimal() != Decimal(0);
    } catch (const ErroSistema&) {
    }
    if (codigoExterno)
        preencheArrays({{"Nome Razão Social", "RZ_FORN", "LIKE"},
                        {"Nome Fantasia", "NM_FANT", "LIKE"},
                        {"CGC/CPF ", "CGC_CPF", "LIKE"},
                        {"Cód. Forn. SAP", "D_P.FK_REG", "LIKE"}},
                       {{0, "0000"}});
    else
        preencheArrays({{"Nome Razão Social", "RZ_FORN", "LIKE"},
                        {"Nome Fantasia", "NM_FANT", "LIKE"},
                        {"CGC/CPF ", "CGC_CPF", "LIKE"}},
                       {{0, "0000"}});
    gSqlCampos = "PG_FORN.CD_FORN,PG_FORN.RZ_FORN,PG_FORN.CGC_CPF,PG_FORN.NM_FANT,GLB_CID.DS_CID,"
                 "CASE WHEN PG_FORN.STS_FORN =0 THEN 'ATIVO' ELSE 'INATIVO' END AS STS_FORN";
    gSqlTabela = "GLB_CID INNER JOIN PG_FORN ON GLB_CID.CD_CID = PG_FORN.CD_CID ";
    // The D_P.FK_REG search field depends on this join, so both hang on the same flag. TP_REG is
    // tested in the ON clause because a test in the condition would drop the suppliers that have
    // no matching row.
    if (codigoExterno)
        gSqlTabela += " LEFT JOIN GLB_DEPARA d_p ON PG_FORN.CD_FORN = d_p.PK_REG AND d_p.TP_REG = 'SAP_FOR'";
    gSqlCondicao = "PG_FORN.CD_EMP=" + emp();
    // A null status is never equal to 0 in SQL, so it needs its own test for those suppliers to be
    // listed.
    if (incluiInativos == 0) gSqlCondicao += " AND (PG_FORN.STS_FORN = 0 OR PG_FORN.STS_FORN IS NULL)";
    if (!condicaoExtra.empty()) gSqlCondicao += condicaoExtra;
    abre("Consulta Fornecedores", "> Código(8),< Nome(35),<CGC/CPF(18),< Fantasia(35),Cidade(20),Status(10)",
         modo == 0 ? 0 : 1);
}

void PesquisaHistorico()
{
    preencheArrays({{"Histórico", "CTB_HIST.DS_HIST", "LIKE"}}, {{0, "0000"}});
    gSqlCampos = "CTB_HIST.CD_HIST, CTB_HIST.DS_HIST";
    gSqlTabela = "CTB_HIST";
    gSqlCondicao = "CTB_HIST.CD_EMP=" + emp();
    abre("Consulta Históricos", "> Código(10),< Histórico(60)", 0);
}

// One parameter steers three things: the layout, the filter and the dialog's mode. Kind 0 lists
// everything for one choice, 1 only the given supplier's titles with status 0 or 2, and 2 the same
// statuses for any supplier.
void PesquisaContasPagar(int16_t& tipoLayout, float fornecedor)
{
    preencheArrays({{"Titulo", "PG_CRED.NR_TIT", "LIKE"},
                    {"Nome Fantasia Fornecedor", "PG_FORN.NM_FANT", "LIKE"},
                    {"CGC/CPF", " PG_FORN.CGC_CPF", "LIKE"},
                    {"Data Vencto", "DT_VENCTO", "BETWEEN"},
                    {"Data Digitação", "PG_CRED.DT_CAD", "BETWEEN"},
                    {"Nota Fiscal", "PG_CRED_NF.NR_NF", "LIKE"}},
                   {{0, "0000000"},
                    {1, "00"},
                    {2, "0000000"},
                    {3, "00"},
                    {6, "dd/mm/yyyy"},
                    {7, "standard"},
                    {8, "standard"},
                    {9, "dd/mm/yyyy"}});
    // Style 103 turns a date into dd/mm/yyyy text, so 5 March 2024 becomes 05/03/2024. As NR_NF is
    // in the list, DISTINCT does not fold a title that has two different note numbers: it shows
    // twice.
    gSqlCampos =
        " DISTINCT PG_CRED.CD_PG_CRED,PG_CRED.CD_FILIAL, PG_CRED.NR_DP, PG_CRED.PARC, PG_CRED.NR_TIT, "
        "PG_FORN.NM_FANT,  convert(varchar(10),PG_CRED.DT_VENCTO, 103) AS DT_VENCTO, PG_CRED.VLR_DP, "
        "PG_CRED.SLD_DP,  convert(varchar(10),PG_CRED.DT_CAD, 103) AS DT_CAD, PG_CRED.DT_CAD, "
        "PG_CRED_NF.NR_NF, PG_FORN.CGC_CPF";
    gSqlTabela = "PG_FORN, PG_CRED,PG_CRED_NF";
    gSqlCondicao = "PG_FORN.CD_FORN = PG_CRED.CD_FORN AND PG_FORN.CD_EMP = PG_CRED.CD_EMP AND"
                   " PG_CRED.CD_FILIAL=PG_CRED_NF.CD_FILIAL AND PG_CRED.NR_DP = PG_CRED_NF.NR_DP AND"
                   " PG_CRED.CD_EMP =" +
                   emp();
    const char* layout =
        tipoLayout == 0
            ? ">Cod.Ctr(3),>Fil(3),>Nº Dupl(9),>Parc(2),<Titulo(13),<Fornecedor(15),Dt Vencto(10),"
              "Valor Dupl(10),Saldo Dupl(10),Data Emissão(10)"
            : ">Cod. Ctr(3),>Fil(3),>Nº Dupl(5),>Parc(2),<Titulo(15),<Fornecedor(19),Dt Vencto(10),"
              "Valor Dupl(10),Saldo Dupl(10),Data Emissão(12)";
    if (tipoLayout == 1) {
        gSqlCondicao +=
            " AND PG_FORN.CD_FORN =" + Decimal::deDouble(fornecedor).texto() + " AND PG_CRED.STS_DP In (0,2)";
    } else if (tipoLayout == 2) {
        gSqlCondicao += " AND PG_CRED.STS_DP In (0,2)";
        // The variable is also passed on as the dialog's mode, which knows only 0 and 1, so 2 has
        // to be changed after its filter is chosen.
        tipoLayout = 1;
    }
    // The last argument asks for result column 1 as well, so CD_PG_CRED comes back in
    // gRetornoPesquisa and CD_FILIAL in gRetornoPesquisa2.
    abre("Consulta contas a pagar", layout, tipoLayout, 1);
}

} // namespace ambrel
