// The embedded engine: a SQLite database file that carries what a server database carries.
//
// Every statement goes through TraduzTsql and its instructions run in order on one sqlite3
// connection, so temporary tables live as long as the connection. Values come back by the declared
// type of their column: INT... -> integer; DATE/TIME... -> date-time (ISO text); CHAR/TEXT/CLOB ->
// text; REAL/FLOAT/DOUBLE/NUMERIC/DECIMAL/MONEY -> exact decimal by the shortest round-trip text of
// the double; computed columns by each value's storage class.
//
// Stored procedures live in the table SYS_PROCEDIMENTOS (NOME, PARAMETROS, CORPO): PARAMETROS lists
// the parameter names ("@CD_EMP,@TABELA"), bound by position from the call's arguments; CORPO is a
// T-SQL batch whose statements use the parameters by name. A procedure that SQL cannot express is a
// C++ body registered with RegistraProcedimentoNativo, which is looked up first.
#pragma once

#include "platform/db/conexao.h"
#include "platform/db/tsql.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ambrel::db {

inline constexpr const char* kDdlProcedimentos =
    "CREATE TABLE IF NOT EXISTS SYS_PROCEDIMENTOS (NOME TEXT PRIMARY KEY, PARAMETROS TEXT, CORPO TEXT)";

// A procedure body in C++: receives the connection it runs on and the call's arguments, returns its
// result set (a closed Recordset when it returns none).
using ProcedimentoNativo = std::function<Recordset(Conexao&, const std::vector<Valor>&)>;

// Registers (or replaces) a C++ procedure under its name, matched without regard to case.
void RegistraProcedimentoNativo(const std::string& nome, ProcedimentoNativo corpo);
void RemoveProcedimentoNativo(const std::string& nome);

struct TabelasContagem; // the work tables of the counted cursors

class MotorSqlite : public Motor {
  public:
    MotorSqlite(Conexao& conexao, const std::filesystem::path& arquivo, bool criaSeFaltar);
    ~MotorSqlite() override;

    std::string nome() const override { return "sqlite"; }
    ResultadoLote executaLote(std::string_view sql) override;
    std::unique_ptr<CursorMotor> abreCursor(std::string_view sql) override;
    // A single SELECT runs whole into a work table of the connection first, so its row count is known
    // without running it twice.
    std::unique_ptr<CursorMotor> abreCursorContado(std::string_view sql) override;
    void iniciaTransacao() override;
    void confirmaTransacao() override;
    void desfazTransacao() override;
    void defineTempoLimite(int segundos) override;

    // Runs already translated instructions (what executaLote does after TraduzTsql).
    ResultadoLote executaInstrucoes(const std::vector<InstrucaoSql>& instrucoes);

    // Runs SQLite's own SQL as written, without translation (the database's own scripts).
    void executaNativo(const std::string& sql);

    sqlite3* handle() const { return db_; }

    // How long a statement (and the opening) waits for another station's lock before it fails with
    // kErroBancoEmUso, in ms: a few seconds, so a window never freezes for the statement's whole
    // time limit. Process-wide; tests shorten it.
    static void defineEsperaBloqueio(int ms);
    static int esperaBloqueio();

  private:
    using Parametros = std::vector<std::pair<std::string, Valor>>; // "@NAME" upper case -> value

    ResultadoLote executaInstrucoes(const std::vector<InstrucaoSql>& instrucoes, const Parametros* p,
                                    int nivel);
    ResultadoLote executaInstrucoes(const std::vector<InstrucaoSql>& instrucoes, const Parametros* p,
                                    int nivel, std::vector<std::string>& abertos, bool& iniciouTransacao);
    ResultadoLote executaSql(std::string_view sql, const Parametros* p);
    // With `destinoInsercao`, the caller is an INSERT ... EXEC into that table.
    std::optional<Recordset> executaProcedimento(const InstrucaoSql& i, const Parametros* p, int nivel,
                                                 long long& afetadas,
                                                 const std::string* destinoInsercao = nullptr);
    std::vector<Valor> avaliaArgumentos(const std::vector<std::string>& args, const Parametros* p);
    long long insereLinhas(const std::string& destino, Recordset& rs);
    void liga(sqlite3_stmt* st, const Parametros* p, std::string_view sql);
    std::unique_ptr<CursorMotor> cursor(std::string_view sql, bool contado);
    std::unique_ptr<CursorMotor> cursorContado(sqlite3_stmt* st, const std::string& texto);
    [[noreturn]] void falha(int rc, const std::string& contexto = {});
    void comando(const char* sql);

    static int progresso(void* motor);

    Conexao& conexao_;
    sqlite3* db_ = nullptr;
    int tempoLimite_ = 0;
    int emExecucao_ = 0;  // nesting of executaLote (C++ bodies re-enter)
    long long prazo_ = 0; // steady-clock deadline in ms; 0 = none
    std::shared_ptr<TabelasContagem> tabelas_;
};

// Creates a fresh database file (an existing one is replaced) with the procedure table, then runs
// the given SQL scripts of `pasta` in order, each split into batches at lines holding only "GO".
// The scripts are SQLite's own SQL (the database's definition), run without translation.
// On failure the partial file is removed and the error names the script.
void CriaBancoSqlite(const std::filesystem::path& arquivo, const std::filesystem::path& pasta,
                     const std::vector<std::string>& scripts);

} // namespace ambrel::db
