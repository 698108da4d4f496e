// Translation of the suite's SQL (SQL Server's dialect, T-SQL) for the embedded SQLite engine.
//
// A T-SQL batch becomes a list of instructions that the SQLite engine runs in order: plain SQLite
// statements, and calls of the stored procedures that the embedded database keeps as SQL bodies
// (a bare EXEC, or INSERT INTO ... EXEC whose rows go into a table). Temporary tables "#x" keep
// their name, quoted, in SQLite's temp schema. A construct the translator does not know raises
// ErroTraducao naming it; it never guesses.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ambrel::db {

class ErroTraducao : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct InstrucaoSql {
    enum class Tipo {
        Sql,        // `sql` is one SQLite statement
        Exec,       // run procedure `procedimento` with `argumentos`; its last result set is the result
        InsertExec, // run the procedure and insert its rows into `destino`
    };
    Tipo tipo = Tipo::Sql;
    std::string sql;
    std::string procedimento;            // upper case, without owner prefix
    std::vector<std::string> argumentos; // each a SQLite literal or expression text: 'abc', 12, NULL
    std::string destino;                 // table (SQLite name, quoted when temporary) and optional "(cols)"
    // The savepoint of a BEGIN TRAN that this statement opens (SAVEPOINT) or ends (RELEASE), so that
    // the engine undoes those still open when the batch fails half-way.
    std::string abrePonto;
    std::string fechaPonto;
};

// Translates one T-SQL batch (one or more statements separated by ';' or by statement keywords).
std::vector<InstrucaoSql> TraduzTsql(std::string_view tsql);

// The range of texts that a LIKE pattern (with its ESCAPE character, "" for none) can take under the
// collation LATIN1_CI_AS: from the plain ASCII text it begins with up to, not including, the first
// text that sorts after every text with that beginning. None when the pattern begins with a wildcard
// or with text that could begin a number's as SQLite writes it ("12", "-1.5e", "Inf"; not "9001-" nor
// "000123"). The translation adds it to a LIKE on a column so that SQLite seeks the column's index.
std::optional<std::pair<std::string, std::string>> FaixaPadraoLike(std::string_view padrao,
                                                                   std::string_view escape);

// Whether a T-SQL batch opens a transaction of its own (BEGIN TRAN / BEGIN TRANSACTION).
bool AbreTransacaoPropria(std::string_view tsql);

// The dialect check at the embedded engine's door. SQLite runs much that SQL Server refuses, so a
// statement written in SQLite's dialect would pass on the embedded database and fail at a site with
// a server. With the check on, the engine refuses before translating any batch that uses a construct
// only SQLite has (IFNULL, SUBSTR, INSTR, GROUP_CONCAT, STRFTIME, JULIANDAY, DATE(), DATETIME(),
// PRINTF, TOTAL, LIMIT, TRUE/FALSE, INSERT OR ..., REPLACE INTO, ON CONFLICT, RETURNING, PRAGMA,
// AUTOINCREMENT, ...) or a form SQL Server does not take (TOP n DISTINCT, ROUND with one argument,
// SUBSTRING with two, MAX/MIN with several, CREATE TABLE IF NOT EXISTS, CAST(... AS BLOB), and "||"
// unless the dialect the statements are built under joins texts with it). Names in brackets or
// quotes, qualified names, texts and comments are not constructs. Off by default: the tests turn it
// on for the whole run.
class ErroDialeto : public ErroTraducao {
  public:
    ErroDialeto(const std::string& construcao, std::string_view instrucao);
    const std::string& construcao() const { return construcao_; }

  private:
    std::string construcao_;
};

// The construct of `tsql` that only SQLite has (the first one), or empty when there is none.
std::string ConstrucaoSoDoSqlite(std::string_view tsql);
// Throws ErroDialeto naming the construct and the statement when `tsql` has one.
void VerificaTsql(std::string_view tsql);

void DefineVerificacaoTsql(bool ligada);
// The text operator of the dialect the program builds its statements under (the data layer's
// profile): "||" passes the check only while it reads "||". Null (no profile layer): "||" is refused.
void DefineOperadorConcatDialeto(const std::string* operador);
bool VerificacaoTsqlLigada();

// Turns the check off while it lives (a fixture written in SQLite's own SQL), then restores it.
class SemVerificacaoTsql {
  public:
    SemVerificacaoTsql() : antes_(VerificacaoTsqlLigada()) { DefineVerificacaoTsql(false); }
    ~SemVerificacaoTsql() { DefineVerificacaoTsql(antes_); }
    SemVerificacaoTsql(const SemVerificacaoTsql&) = delete;
    SemVerificacaoTsql& operator=(const SemVerificacaoTsql&) = delete;

  private:
    bool antes_;
};

} // namespace ambrel::db
