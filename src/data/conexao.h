// The process's one database connection `gConexao` and `AbreConexao`, which makes sure it is open:
// on its first call it resolves the connection profile from VEMO2.INI (letting the user pick one when
// the file holds several); on every call that finds the connection closed it builds the connection
// for the configured database type, sets the SQL dialect values, pings a PostgreSQL server, opens the
// connection, and applies the company settings that may replace the stored credentials and the
// environment label of the INI file.
//
// Database types: "SQLITE" opens the embedded database file named by "Arquivo Dados" (its T-SQL is
// translated); "SQL SERVER", "MSDE", "ORACLE", "POSTGRESQL" and "DB2" are reached through ODBC and
// receive SQL exactly as written. Any other type (the Access types included: there is no Jet engine
// here) is refused with "Tipo de Banco de Dados não compatível!".
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "data/perfis_conexao.h"
#include "platform/db/conexao.h"

namespace ambrel {

extern db::Conexao gConexao;

// The kept connection profile (gTipoBanco, gServidor, gBancoDados, gUsuarioBD, gSenhaBD,
// gConexaoOdbc, gAutenticaWindows, gIndiceBanco, gAmbiente), resolved on the first connection.
extern PerfilConexao gPerfil;
extern std::string gStringConexao; // the connection string last built (never logged or shown)

// Dialect values set by type whenever the connection is opened.
extern std::string gDelimitadorDataIni;
extern std::string gDelimitadorDataFim;
extern std::string gFormatoDataSql;
extern std::string gOperadorConcat;
extern std::string gFormatoDataBaseLocal;

inline constexpr const char* kMsgTipoBancoIncompativel = "Tipo de Banco de Dados não compatível!";
inline constexpr const char* kMsgServidorNaoResponde = "Servidor nao responde.";
inline constexpr const char* kMsgCredenciaisEmpresaNaoGravadas =
    "As credenciais de acesso das configurações da empresa não puderam ser gravadas no arquivo de "
    "configuração do sistema. Favor contate o suporte técnico.";

// What the connection needs of the screens: the parameters screen (shown modally), and the
// database picker. The program installs its windows; tests install scripted ones.
extern std::function<void()> gMostraParametros;
extern SeletorBanco* gSeletorBanco;
// The ping of PostgreSQL servers (replaceable in tests).
extern std::function<bool(const std::string&)> gPingaServidor;

// The error handler's rollback (gDesfazTransacaoAberta, installed with the connection): undoes
// gConexao's open transaction, every level of it, so that no later statement joins it. With no
// transaction open it raises the provider's "no transaction" error, which the handler passes over.
void DesfazTransacaoAberta();

inline constexpr const char* kMsgBancoEmUsoNoInicio =
    "O banco de dados não pôde ser aberto: está em uso por outra estação.";

// The program's start-up (its first window loading, before the user acts). While one lives,
// "Cancelar" on the error dialog of another station's lock (met by the opening or by a read) ends the
// start-up's connection: kMsgBancoEmUsoNoInicio is shown once, and the reads that follow in the same
// start-up find the connection closed without asking again and without the error dialog. Once it
// ends, the next action that needs the database asks again.
class InicioPrograma {
  public:
    InicioPrograma();
    ~InicioPrograma();
    InicioPrograma(const InicioPrograma&) = delete;
    InicioPrograma& operator=(const InicioPrograma&) = delete;
};
// True inside a start-up whose connection the user cancelled.
bool InicioSemConexao();
// The error handler's part after "Cancelar" on another station's lock: inside a start-up, closes its
// connection and shows kMsgBancoEmUsoNoInicio (once); outside one it does nothing.
void DesisteConexaoInicio();

// Makes sure `con` is open. False when the type is not recognised or the user cancelled the error
// dialog; True otherwise (also after "P&ar.Conexão", with the connection maybe still closed).
bool AbreConexao(db::Conexao& con);

// The connection string for a type and profile; empty when the type is not recognised.
// `dialeto` receives the type's dialect values (delimiter, date format, concatenation).
struct Dialeto {
    std::string delimitadorIni, delimitadorFim, formatoData, operadorConcat;
};
struct DestinoConexao {
    bool reconhecido = false;
    bool embutido = false;     // the SQLite engine on a file
    std::string stringConexao; // ODBC connection string, or the database file for the embedded engine
    Dialeto dialeto;
};
DestinoConexao MontaConexao(const PerfilConexao& perfil);

// The file of the embedded database named by "Arquivo Dados": a Windows path maps under the root; a
// relative path is taken from the Windows folder, where VEMO2.INI lives.
std::filesystem::path ArquivoBancoEmbutido(const std::string& banco);

// Forgets the kept profile and the dialect (a new run; for tests).
void ReiniciaConexaoGlobal();

} // namespace ambrel
