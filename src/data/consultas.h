// The query and write helpers: every statement the program sends through the shared connection is
// assembled and run here. Callers fill the shared texts and arrays (or pass their own) and call a
// helper; the helpers decide the statement's shape, the command time-out, the SQL log entry, how a
// provider failure becomes error 9999 "Erro banco de dados", and when the error dialog is shown.
//
// Values handed to the helpers are already SQL text: callers quote text that comes from outside
// (user input, files, INI values, database values fed back) with TextoSql, and build code lists
// from integers with ListaCodigosSql.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/leitor.h"
#include "platform/db/recordset.h"
#include "platform/db/valor.h"

namespace ambrel {

extern db::Recordset gRecordset;
extern db::Recordset gRecordsetAux;
extern std::string gSqlCampos;
extern std::string gSqlTabela;
extern std::string gSqlCondicao;
extern std::string gSqlOrdem;
extern std::vector<std::string> gNomesCampos;
extern std::vector<std::string> gValoresCampos;

inline constexpr int kTempoLimiteHelpers = 500; // seconds, for the statements the helpers build
inline constexpr int kTempoLimiteDepois = 60;   // left on the connection after a SELECT/UPDATE/DELETE
inline constexpr const char* kOrigemErroBanco = "Erro banco de dados";

// 'text' with its apostrophes doubled.
std::string TextoSql(std::string_view texto);
// "1,5,7" from integers; never empty when `codigos` is not (callers check for the empty list).
std::string ListaCodigosSql(const std::vector<long long>& codigos);

// SELECT into `rs`; True when a row came back. Failures show the error dialog and give False.
bool AbreRecordset(db::Recordset& rs, const std::string& tabela, const std::string& campos,
                   const std::string& condicao = "", const std::string& ordem = "",
                   bool semTempoLimite = false, const std::string& sqlInteiro = "", bool top1 = false);

// INSERT from the two arrays (or the whole text given). A failure is raised (ErroSistema).
bool IncluiRegistro(const std::string& tabela, const std::vector<std::string>& nomes,
                    const std::vector<std::string>& valores, bool manterCaixa = false,
                    bool semTempoLimite = false, const std::string& sqlInteiro = "");

// UPDATE from the two arrays; `afetadas` receives the rows touched. A failure is raised.
bool AtualizaRegistro(const std::string& tabela, const std::vector<std::string>& nomes,
                      const std::vector<std::string>& valores, const std::string& condicao,
                      long long& afetadas, bool semTempoLimite = false, bool manterCaixa = false);

// DELETE. A failure is raised.
bool ExcluiRegistro(const std::string& tabela, const std::string& condicao, bool semTempoLimite = false);

// The first column of the first row, or a null value. Failures show the error dialog (with Retry).
db::Valor BuscaValorCampo(const std::string& tabela, const std::string& campo, const std::string& condicao,
                          bool textoInteiro = false, bool trava = false);

// The same lookup as text ("" for no row or null). Failures show a warning box and give "".
std::string RetornaValorCampo(const std::string& tabela, const std::string& campo,
                              const std::string& condicao);

// The next key of a column through the database's P_CONTROLE_SEQUENCIA; "1" when it returns nothing.
// A failure is raised.
std::string GeraSequencia(const std::string& tabela, const std::string& campo, const std::string& condicao);

// True when "SELECT TOP 1 1 FROM <tabela>" runs.
bool ExisteTabela(const std::string& tabela);

// A query whose failure must stop the caller (a tax-file generation): logged, kept in gUltimoSql,
// run with the helpers' time-out, and raised as ErroSistema 9999 when it fails, never read as
// "no rows". A general failure reconnects first, but still raises: the temporary tables of the
// connection are gone with it.
db::Recordset AbreConsulta(const std::string& sql, bool semTempoLimite = false);
// The same through a forward-only, read-only reader (one row in memory at a time), for the writers
// that walk a query whose size grows with the month. A failure while stepping is raised as 9999 too.
db::Leitor AbreLeitor(const std::string& sql, bool semTempoLimite = false);
// The same for a walk that shows its row count first (a progress bar's maximum): where the engine can
// set the result apart, the reader's totalLinhas() has it and TotalLinhas needs no second query.
db::Leitor AbreLeitorContado(const std::string& sql, bool semTempoLimite = false);
// The same read to the end at once and kept in a temporary file, then walked from there: for a result
// whose size grows with the month and that is walked beside another query (no statement may go while
// a reader's rows are pending), with one row in memory.
db::Leitor AbreLeitorGuardado(const std::string& sql, bool semTempoLimite = false);
// A statement of a generation (temporary tables, flags), with the same failure rule.
long long ExecutaComando(const std::string& sql, bool semTempoLimite = false);

// Upper case as the suite stores text (accented letters too); quoted values included.
std::string MaiusculasSql(std::string_view sql);

} // namespace ambrel
