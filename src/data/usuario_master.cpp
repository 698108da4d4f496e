// Seeding of the master user.
#include "data/usuario_master.h"

#include <filesystem>

#include "data/codifica.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "platform/ini.h"

namespace ambrel {

namespace {

// The read goes through AbreConsulta, so a failure is raised instead of looking like an empty table
// (an empty PRC_EMP is what triggers the seeding).
long contaLinhas(db::Recordset& rs)
{
    rs = AbreConsulta("SELECT " + gSqlCampos + " FROM " + gSqlTabela +
                      (gSqlCondicao.empty() ? "" : " WHERE " + gSqlCondicao));
    return rs.recordCount();
}

} // namespace

std::string SenhaMasterInstalacao()
{
    const auto arquivo = std::filesystem::path(RetornaDiretorioWindows()) / "AMBREL.INI";
    std::string senha = LeIni(kSecaoInstalacao, kChaveSenhaMaster, arquivo);
    // Never a built-in password: without the setting the master user is not created.
    if (senha.find_first_not_of(' ') == std::string::npos)
        throw ErroSistema(9999, kMsgSemSenhaMaster, "CriaUsuarioMaster");
    return senha;
}

bool ExistemVariasFiliais()
{
    db::Recordset rs;
    gSqlCampos = "PRC_FILIAL.CD_EMP";
    gSqlTabela = "PRC_FILIAL";
    gSqlCondicao.clear();
    return contaLinhas(rs) > 1;
}

bool CriaUsuarioMaster()
{
    gSqlCampos = "PRC_EMP.CD_EMP";
    gSqlTabela = "PRC_EMP";
    gSqlCondicao.clear();
    const long empresas = contaLinhas(gRecordset);
    if (empresas > 1) return true;
    if (empresas == 1) return ExistemVariasFiliais();

    gSqlCampos = "CD_USU";
    gSqlTabela = "GLB_USU";
    gSqlCondicao = "CD_USU = 1";
    if (contaLinhas(gRecordset) > 0) return false;

    // The scrambled password is kept exactly (quoted, case kept): upper-casing it would store a
    // password that no longer unscrambles to the configured one. The other values are upper case.
    const std::string senha = TextoSql(CodificaTexto(SenhaMasterInstalacao()));
    gConexao.iniciaTransacao();
    try {
        gNomesCampos = {"CD_USU", "CD_CARGO", "NM_USU", "SENHA", "DBA", "SIT", "USU_TELE", "MASTER"};
        gValoresCampos = {"1", "0", "'VEMO'", senha, "0", "0", "0", "0"};
        IncluiRegistro("GLB_USU", gNomesCampos, gValoresCampos, true);
        gNomesCampos = {"CD_GRP", "DS_GRP", "TD_PRIV", "STS_GRP"};
        gValoresCampos = {"1", "'CPD'", "1", "0"};
        IncluiRegistro("GLB_GRP_USU", gNomesCampos, gValoresCampos);
        gNomesCampos = {"CD_USU", "CD_GRP"};
        gValoresCampos = {"1", "1"};
        IncluiRegistro("GLB_USU_GRP", gNomesCampos, gValoresCampos);
        gConexao.confirma();
    } catch (...) {
        gConexao.desfaz();
        throw;
    }
    return false;
}

} // namespace ambrel
