// The database connection: open/close/state, statements with their affected-row count, queries into
// record sets, transactions owned by the caller, the command time-out and the provider-error list.
// Two engines stand behind it: the embedded SQLite engine (statements translated from T-SQL, stored
// procedures kept in the database) and ODBC (SQL sent exactly as written).
//
// Errors: every failure the engine or the database reports is raised as ErroBanco, an ErroSistema
// whose number is the provider's error code (kErroFalhaGeral for a lost or unusable connection,
// kErroComando for a rejected statement, kErroTempoEsgotado, ...) and whose description is the first
// provider error's text; it carries the whole provider-error list, which the connection also keeps
// until the next statement (errosProvedor()). The data helpers turn it into error 9999 "Erro banco de
// dados" or reconnect on kErroFalhaGeral.
//
// Transactions: iniciaTransacao/confirma/desfaz nest by depth. Only the outermost level begins and
// ends the engine's transaction, so a helper that begins and confirms inside a caller's transaction
// never ends it. A desfaz at an inner level undoes the whole transaction at once and dooms it: the
// statements until the outermost level ends run in a fresh transaction that is undone too, and the
// outermost confirma raises kErroTransacaoAbortada instead of committing.
//
//     Conexao con;
//     con.abreSqlite("/dados/loja.db");                   // or con.abreOdbc("DSN=loja;UID=...")
//     con.defineTempoLimite(500);
//     con.iniciaTransacao();
//     try {
//         long long n = con.executa("UPDATE PG_CRED SET STS_DP = 1 WHERE CD_PG_CRED = 10");
//         Recordset rs = con.consulta("SELECT CD_PROD, DS_PROD FROM EST_PROD ORDER BY CD_PROD");
//         for (; !rs.eof(); rs.moveNext())
//             usa(rs["CD_PROD"].inteiro(), rs["DS_PROD"].textoOu(""));
//         con.confirma();
//     } catch (const ErroBanco& e) {
//         con.desfaz();
//         if (e.numero() == kErroFalhaGeral) { /* reconnect */ }
//         throw ErroSistema(kErroBancoDados, e.descricao(), "Erro banco de dados");
//     }
#pragma once

#include "platform/db/leitor.h"
#include "platform/db/recordset.h"
#include "platform/erro.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::db {

// Error codes of the provider, as the error dialog and the helpers tell them apart.
constexpr int kErroFalhaGeral = -2147467259;        // unspecified failure: connection lost or unusable
constexpr int kErroComando = -2147217900;           // errors in the command text (syntax, unknown object)
constexpr int kErroForaDeFaixa = -2147217833;       // a value out of range
constexpr int kErroIntegridade = -2147217873;       // a key or constraint violated
constexpr int kErroTempoEsgotado = -2147217871;     // the command time-out expired
constexpr int kErroSemTransacao = -2147168242;      // confirma/desfaz without a transaction
constexpr int kErroTransacaoAbortada = -2147168231; // the transaction was undone by an inner level
constexpr int kErroConexaoFechada = 3704;           // a statement on a closed connection
constexpr int kErroBancoEmUso = 1222;               // another station's lock outlasted the wait

// What a statement that met another station's lock says (the description starts with it, so it
// survives the helpers' turning of provider errors into error 9999).
inline constexpr const char* kMsgBancoEmUso = "O banco de dados está em uso por outra estação.";
// What a statement on a closed connection says (kErroConexaoFechada).
inline constexpr const char* kMsgConexaoFechada = "A conexão com o banco de dados está fechada.";

struct ErroProvedor {
    int numero = 0;        // one of the codes above
    std::string descricao; // the provider's text
    long nativo = 0;       // the engine's own code (SQLite extended result code, ODBC native error)
    std::string estadoSql; // SQLSTATE ("42000", "23000", "HYT00", "08S01", ...)
    std::string origem;    // "SQLite" or the ODBC driver's text prefix
};

class ErroBanco : public ErroSistema {
  public:
    explicit ErroBanco(std::vector<ErroProvedor> erros);
    const std::vector<ErroProvedor>& erros() const { return erros_; }

  private:
    std::vector<ErroProvedor> erros_;
};

// Whether an error (an ErroBanco, or the data helpers' error 9999 made from one) is another
// station's lock that outlasted the engine's wait.
bool ErroBancoEmUso(const ErroSistema& e);
// Whether an error (an ErroBanco, or error 9999 made from one) is a statement on a closed connection.
bool ErroConexaoFechada(const ErroSistema& e);

// What a batch produced: the affected rows of its INSERT, UPDATE and DELETE statements (summed) and
// the last result set it returned, if any.
struct ResultadoLote {
    long long linhasAfetadas = 0;
    std::optional<Recordset> recordset;
};

// An engine behind the connection. Failures are raised as ErroBanco.
class Motor {
  public:
    virtual ~Motor() = default;
    virtual std::string nome() const = 0; // "sqlite", "odbc"
    virtual ResultadoLote executaLote(std::string_view sql) = 0;
    // The result of a query for the forward-only reader; nullptr when it returns no result set. By
    // default the batch runs whole and its last result set is read from memory.
    virtual std::unique_ptr<CursorMotor> abreCursor(std::string_view sql);
    // The same, with the row count known before the walk where the engine can give it cheaply
    // (CursorMotor::totalLinhas); by default as abreCursor.
    virtual std::unique_ptr<CursorMotor> abreCursorContado(std::string_view sql) { return abreCursor(sql); }
    virtual void iniciaTransacao() = 0;
    virtual void confirmaTransacao() = 0;
    virtual void desfazTransacao() = 0;
    virtual void defineTempoLimite(int segundos) = 0; // 0 = none
};

enum class EstadoConexao { Fechada = 0, Aberta = 1 }; // adStateClosed, adStateOpen

class Conexao {
  public:
    Conexao() = default;
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Opens the embedded engine on a database file; a missing file is an error unless criaSeFaltar.
    void abreSqlite(const std::filesystem::path& arquivo, bool criaSeFaltar = false);
    // Opens an ODBC connection ("DSN=...;UID=...;PWD=..." or "DRIVER=...;...").
    void abreOdbc(const std::string& stringConexao);
    // Closes the connection, undoing an open transaction; the temporary tables go with it.
    void fecha();
    EstadoConexao estado() const { return motor_ ? EstadoConexao::Aberta : EstadoConexao::Fechada; }
    bool aberta() const { return motor_ != nullptr; }
    std::string nomeMotor() const { return motor_ ? motor_->nome() : std::string(); }

    // The database type of the profile ("SQL SERVER", "SQLITE", ...), kept for the data layer.
    void defineTipoBanco(std::string tipo) { tipoBanco_ = std::move(tipo); }
    const std::string& tipoBanco() const { return tipoBanco_; }

    // Runs a statement or batch; returns the rows its INSERT, UPDATE and DELETE statements touched.
    long long executa(std::string_view sql);
    // Runs a statement or batch and returns its last result set, open even without rows (its fields
    // are those of the query). A batch that returns no result set gives a closed record set.
    Recordset consulta(std::string_view sql);
    // The same query through a forward-only, read-only reader that holds one row at a time: for
    // walking results whose size grows with the data. A statement that returns no result set gives
    // a closed reader.
    Leitor leitor(std::string_view sql);
    // The engine's cursor behind leitor(); nullptr when the statement returns no result set. With
    // `contado`, the engine's abreCursorContado: the walk that wants its row count first.
    std::unique_ptr<CursorMotor> cursor(std::string_view sql, bool contado = false);

    // Returns the new depth (1 for the outermost level).
    int iniciaTransacao();
    void confirma();
    void desfaz();
    int profundidadeTransacao() const { return profundidade_; }

    // Command time-out in seconds for the next statements; 0 = none. ADO's default is 30.
    void defineTempoLimite(int segundos);
    int tempoLimite() const { return tempoLimite_; }

    // Provider errors of the last failed operation; emptied when the next one starts.
    const std::vector<ErroProvedor>& errosProvedor() const { return erros_; }

    // The engine, for engine-specific entry points (the SQLite engine's executaInstrucoes in tests).
    Motor* motor() const { return motor_.get(); }

  private:
    template <class F> auto comErros(F f) -> decltype(f());
    void liga(std::unique_ptr<Motor> m);

    std::unique_ptr<Motor> motor_;
    std::string tipoBanco_;
    int tempoLimite_ = 30;
    int profundidade_ = 0;
    bool condenada_ = false;
    std::vector<ErroProvedor> erros_;
};

} // namespace ambrel::db
