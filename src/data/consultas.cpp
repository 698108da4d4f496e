// Query and write helpers on the shared connection.
#include "data/consultas.h"

#include "platform/db/sqlite_funcoes.h"

#include "data/conexao.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/log_sql.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"

namespace ambrel {

// Builds SQL statements from text pieces, runs them on the shared gConexao and settles what a
// failure turns into. AbreRecordset and BuscaValorCampo hand a failure to TrataErro and loop when
// it asks for another try, while the write helpers and the generation calls raise it through
// lancaErroBanco. AbreConsulta, ExecutaComando and the AbreLeitor family share daGeracao, which
// opens the connection, sets the time-out, logs, and reconnects after a general failure.
// GeraSequencia spreads one operation over several statements that must all run on the same
// connection.
db::Recordset gRecordset;
db::Recordset gRecordsetAux;
std::string gSqlCampos;
std::string gSqlTabela;
std::string gSqlCondicao;
std::string gSqlOrdem;
std::vector<std::string> gNomesCampos;
std::vector<std::string> gValoresCampos;

namespace {

// Blanks count as empty, so "   " is treated like ""; a tab or line break counts as content.
bool vazio(std::string_view s)
{
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The program's error 9999 from a provider failure.
ErroSistema erroBanco(const ErroSistema& e)
{
    // An error that already carries this number keeps its own description and origin instead of
    // being wrapped a second time.
    if (e.numero() == kErroBancoDados) return e;
    return ErroSistema(kErroBancoDados, e.descricao(), kOrigemErroBanco);
}

// Raises a failure met by a helper's statement as error 9999; an error already shown (a helper the
// statement reached met another station's lock inside the transaction, and the dialog undid it) goes
// on as it is, so that its owner ends the operation without a second dialog.
[[noreturn]] void lancaErroBanco(const ErroSistema& e)
{
    // Throwing the cast object keeps its type, so handlers for ErroJaMostrado further up still
    // match; throwing e itself would copy only the ErroSistema part.
    if (const auto* mostrado = dynamic_cast<const ErroJaMostrado*>(&e)) throw *mostrado;
    throw erroBanco(e);
}

// Every helper's statement is logged with secrets masked; "S&ql" shows the same masked text.
void guardaUltimo(const std::string& sql)
{
    gUltimoSql = MascaraSegredos(sql);
}

// Columns whose values never reach the log or the error dialog.
bool campoSecreto(const std::string& nome)
{
    std::string n = MaiusculasSql(nome);
    // Drops a table or alias prefix before comparing: "u.Senha" becomes "U.SENHA", then "SENHA".
    size_t p = n.rfind('.');
    if (p != std::string::npos) n = n.substr(p + 1);
    return n == "SENHA" || n == "PASSWORD" || n == "PWD";
}

// A value list shorter than the name list reads as "" for the missing entries, which the write
// helpers take as "leave this column out" from the second column on.
std::string valorOuVazio(const std::vector<std::string>& v, size_t i)
{
    return i < v.size() ? v[i] : std::string();
}

} // namespace

// Adds the surrounding apostrophes as well as doubling the inner ones: D'Avila becomes 'D''Avila',
// and an empty text becomes ''. The result goes into a statement as it is, with no further quotes.
std::string TextoSql(std::string_view t)
{
    std::string r = "'";
    for (char c : t) {
        r += c;
        if (c == '\'') r += '\'';
    }
    return r + "'";
}

std::string ListaCodigosSql(const std::vector<long long>& codigos)
{
    std::string r;
    for (long long c : codigos) {
        if (!r.empty()) r += ',';
        r += std::to_string(c);
    }
    return r;
}

std::string MaiusculasSql(std::string_view sql)
{
    return db::MaiusculasLatin1(sql);
}

bool AbreRecordset(db::Recordset& rs, const std::string& tabela, const std::string& campos,
                   const std::string& condicao, const std::string& ordem, bool semTempoLimite,
                   const std::string& sqlInteiro, bool top1)
{
    // Each turn is one complete attempt, from opening the connection to reading the first row. The
    // loop ends by a return or an exception; only a true answer from TrataErro starts another
    // turn.
    for (;;) {
        try {
            AbreConexao(gConexao);
            gUltimoSql.clear();
            std::string sql;
            // A non-blank sqlInteiro replaces the whole statement: table, fields, condition, order
            // and top1 are then ignored.
            if (vazio(sqlInteiro)) {
                sql = (top1 ? "Select top 1 " : "Select ") + campos + " From " + tabela;
                if (!condicao.empty()) sql += " Where " + condicao;
                if (!ordem.empty()) sql += " Order By " + ordem;
            } else {
                sql = sqlInteiro;
            }
            guardaUltimo(sql);
            gConexao.defineTempoLimite(semTempoLimite ? 0 : kTempoLimiteHelpers);
            // Drops the rows of an earlier query before the new one runs, so a failure leaves rs
            // without stale rows that a caller could mistake for the answer.
            rs = db::Recordset();
            GravaLog(sql);
            rs = gConexao.consulta(sql);
            gConexao.defineTempoLimite(kTempoLimiteDepois);
            return rs.aberto() && !rs.eof();
        } catch (const ProgramaEncerrado&) {
            // This handler and the next come before the general one so that the end of the program
            // and an error already shown leave at once, without a retry or another dialog.
            throw;
        } catch (const ErroJaMostrado&) {
            throw;
        } catch (const ErroSistema& e) {
            if (e.numero() == db::kErroFalhaGeral) {
                // The connection is unusable: reopen it, and say so instead of reading "no rows".
                if (gConexao.aberta()) gConexao.fecha();
                // A failure to reopen leaves the function as an exception, because the surrounding
                // try does not cover its own handlers.
                AbreConexao(gConexao);
            }
            bool conexao = false;
            // "Repetir" for another station's lock: the reading runs again (inside a transaction
            // the handler ends the operation instead).
            if (!TrataErro(erroBanco(e), true, db::ErroBancoEmUso(e), false, conexao, false, ""))
                return false;
        }
    }
}

bool IncluiRegistro(const std::string& tabela, const std::vector<std::string>& nomes,
                    const std::vector<std::string>& valores, bool manterCaixa, bool semTempoLimite,
                    const std::string& sqlInteiro)
{
    AbreConexao(gConexao);
    try {
        // A whole statement is sent as given: the table, the arrays and manterCaixa play no part,
        // so the caller settles its letter case and quoting.
        if (!sqlInteiro.empty()) {
            guardaUltimo(sqlInteiro);
            gConexao.executa(sqlInteiro);
            return true;
        }
        // The first name starts both the column list and the value list below, so an empty array
        // has no statement to give.
        if (nomes.empty())
            throw ErroSistema(kErroBancoDados, "Nenhum campo informado para inclusão", kOrigemErroBanco);
        // Runs twice over the same arrays, once for the text that is executed and once for the
        // text that is shown. Sharing the code keeps both alike in columns and order, differing
        // only in the masked values.
        auto monta = [&](bool mascara) {
            auto valor = [&](size_t i) {
                std::string v = valorOuVazio(valores, i);
                // NULL stays visible even for a secret column, since it tells that no value was
                // set without revealing one.
                return mascara && campoSecreto(nomes[i]) && v != "NULL" ? std::string("'***'") : v;
            };
            // The first pair is written whatever its value, as the omission rule starts at the
            // second; callers must put a column with a real value first.
            std::string colunas = nomes[0], vals = valor(0);
            for (size_t i = 1; i < nomes.size(); ++i) {
                std::string v = valorOuVazio(valores, i);
                // Omitted columns are left to the table's defaults. Names A, B, C, D with values
                // 1, "", ##, 4 give "(A,D) Values (1,4)". NULL is omitted here too, unlike in
                // AtualizaRegistro.
                if (v.empty() || v == "##" || v == "NULL") continue;
                colunas += "," + nomes[i];
                vals += "," + valor(i);
            }
            std::string sql = "Insert Into " + tabela + "(" + colunas + ") Values (" + vals + ")";
            // The conversion covers the quoted values as well, so 'abc' is stored as 'ABC' unless
            // manterCaixa is set.
            return manterCaixa ? sql : MaiusculasSql(sql);
        };
        std::string sql = monta(false);
        gConexao.defineTempoLimite(semTempoLimite ? 0 : kTempoLimiteHelpers);
        // Only this masked text reaches gUltimoSql and the log; the real one goes to executa
        // alone.
        std::string visivel = monta(true);
        guardaUltimo(visivel);
        GravaLog(visivel);
        gConexao.executa(sql);
        return true;
    } catch (const ErroSistema& e) {
        lancaErroBanco(e);
    }
}

bool AtualizaRegistro(const std::string& tabela, const std::vector<std::string>& nomes,
                      const std::vector<std::string>& valores, const std::string& condicao,
                      long long& afetadas, bool semTempoLimite, bool manterCaixa)
{
    // Opening happens outside the try, so a failure to connect leaves as it was raised instead of
    // passing through lancaErroBanco.
    AbreConexao(gConexao);
    try {
        if (nomes.empty())
            throw ErroSistema(kErroBancoDados, "Nenhum campo informado para alteração", kOrigemErroBanco);
        std::string sql = "UPDATE " + tabela + " SET " + nomes[0] + " = " + valorOuVazio(valores, 0);
        for (size_t i = 1; i < nomes.size(); ++i) {
            std::string v = valorOuVazio(valores, i);
            // An empty value or "##" leaves the column untouched, while NULL is written and clears
            // it. Names A, B, C with values 1, ##, NULL give "SET A = 1,C = NULL". The first
            // column is outside this rule.
            if (v.empty() || v == "##") continue;
            sql += "," + nomes[i] + " = " + v;
        }
        // With an empty condition there is no Where and the update reaches every row of the table.
        if (!condicao.empty()) sql += " Where " + condicao;
        gConexao.defineTempoLimite(semTempoLimite ? 0 : kTempoLimiteHelpers);
        // Upper-casing comes after the condition is added, so quoted text compared in the Where
        // changes case too, not just the new values.
        if (!manterCaixa) sql = MaiusculasSql(sql);
        guardaUltimo(sql);
        GravaLog(sql);
        // Assigned only when the statement succeeds; after an exception the caller's variable
        // still holds its earlier value.
        afetadas = gConexao.executa(sql);
        gConexao.defineTempoLimite(kTempoLimiteDepois);
        return true;
    } catch (const ErroSistema& e) {
        lancaErroBanco(e);
    }
}

bool ExcluiRegistro(const std::string& tabela, const std::string& condicao, bool semTempoLimite)
{
    AbreConexao(gConexao);
    try {
        std::string sql = "DELETE FROM " + tabela;
        // An empty condition deletes every row of the table. The text keeps its case, so quoted
        // values are compared exactly as the caller wrote them.
        if (!condicao.empty()) sql += " WHERE " + condicao;
        gConexao.defineTempoLimite(semTempoLimite ? 0 : kTempoLimiteHelpers);
        guardaUltimo(sql);
        GravaLog(sql);
        gConexao.executa(sql);
        gConexao.defineTempoLimite(kTempoLimiteDepois);
        return true;
    } catch (const ErroSistema& e) {
        lancaErroBanco(e);
    }
}

db::Valor BuscaValorCampo(const std::string& tabela, const std::string& campo, const std::string& condicao,
                          bool textoInteiro, bool trava)
{
    // SQL Server hints: TABLOCKX takes an exclusive lock on the table and HOLDLOCK keeps it until
    // the transaction ends. A caller that reads a value and then writes from it needs an open
    // transaction, or the lock goes with the statement.
    const std::string dica = " WITH (TABLOCKX, HOLDLOCK) ";
    for (;;) {
        try {
            AbreConexao(gConexao);
            std::string sql;
            if (textoInteiro) {
                // Here tabela holds everything after Select, such as "Max(COD) From PEDIDO"; campo
                // and condicao are ignored, and the lock hint lands at the very end of the text.
                sql = "Select " + tabela + (trava ? dica : "");
            } else {
                sql = "Select " + campo + " From " + tabela + (trava ? dica : "");
                if (!condicao.empty()) sql += " Where " + condicao;
            }
            guardaUltimo(sql);
            GravaLog(sql);
            db::Recordset rs = gConexao.consulta(sql);
            if (rs.aberto() && !rs.eof() && rs.numCampos() > 0) return rs.campo(size_t{0}).valor();
            return db::Valor();
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroJaMostrado&) {
            throw;
        } catch (const ErroSistema& e) {
            bool conexao = false;
            // Another try is offered for every provider failure here, whereas AbreRecordset offers
            // it only for a lock. Giving up returns the same null value as finding no row.
            if (!TrataErro(erroBanco(e), true, true, false, conexao, false, "")) return db::Valor();
        }
    }
}

std::string RetornaValorCampo(const std::string& tabela, const std::string& campo,
                              const std::string& condicao)
{
    // A single attempt with no retry loop: outside the lock case below, a failure ends in a
    // warning box.
    try {
        AbreConexao(gConexao);
        std::string sql = "Select " + campo + " From " + tabela;
        if (!condicao.empty()) sql += " Where " + condicao;
        guardaUltimo(sql);
        db::Recordset rs = gConexao.consulta(sql);
        if (rs.aberto() && !rs.eof() && rs.numCampos() > 0) return rs.campo(size_t{0}).textoOu("");
        return {};
    } catch (const ErroJaMostrado&) {
        throw;
    } catch (const ErroSistema& e) {
        // Another station's lock inside the caller's transaction: as the other readings, the handler
        // undoes the transaction before its dialog and ends the caller's operation; an empty text
        // would let the caller write on outside it.
        if (db::ErroBancoEmUso(e) && gConexao.profundidadeTransacao() > 0) {
            bool conexao = false;
            TrataErro(erroBanco(e), true, false, false, conexao, false, "");
            // Raised after TrataErro has dealt with the error, so an enclosing lancaErroBanco
            // passes it on unchanged and the caller's operation ends.
            throw ErroJaMostrado(e);
        }
        MostraAdvertencia("Erro ao buscar valor do campo " + campo + " na tabela " + tabela + ".\r\nErro " +
                          std::to_string(e.numero()) + " - " + e.descricao());
        InterrompeExecucaoSeHouver(e); // a tax-file run stops here, never goes on with ""
        return {};
    }
}

namespace {
// SQL Server's default level, put back after the sequence batch on both the success and the
// failure path.
constexpr const char* kLeituraConfirmada = "SET TRANSACTION ISOLATION LEVEL READ COMMITTED";

void restauraIsolamento()
{
    try {
        gConexao.executa(kLeituraConfirmada);
    } catch (const ErroSistema&) {
        // the batch's own failure is the one reported
    }
}
} // namespace

// The procedure answers with a row set, which Insert ... Exec catches in a temporary table that is
// then read and dropped. A # table belongs to its session, so every step must use the same
// connection.
std::string GeraSequencia(const std::string& tabela, const std::string& campo, const std::string& condicao)
{
    const std::string descarta =
        "IF OBJECT_ID('tempdb..#TmpRetornoSeq') IS NOT NULL DROP TABLE #TmpRetornoSeq";
    try {
        // A table left behind by an earlier call that failed midway would make the CREATE below
        // fail.
        gConexao.executa(descarta);
        std::string cria = "CREATE TABLE #TmpRetornoSeq(RetValor BIGINT) ";
        GravaLog(cria);
        gConexao.executa(cria);
        std::string cond = condicao;
        // The condition travels inside a quoted argument, where an apostrophe would end the
        // literal early, so each becomes '>': COD='A' is sent as COD=>A>.
        for (char& c : cond)
            if (c == '\'') c = '>';
        std::string lote = "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED BEGIN TRAN;"
                           "INSERT INTO #TmpRetornoSeq(RetValor) "
                           " EXEC P_CONTROLE_SEQUENCIA " +
                           std::to_string(gCodEmpresa) + ",'" + tabela + "','" + campo + "','" + cond + "'" +
                           " ;COMMIT;";
        GravaLog(lote);
        try {
            gConexao.executa(lote);
        } catch (const ErroSistema&) {
            // The isolation level belongs to the session and outlives the failed batch. The bare
            // throw then passes on the original error with its type.
            restauraIsolamento();
            throw;
        }
        // The batch leaves the session reading uncommitted rows: a later generation on this
        // connection must not.
        gConexao.executa(kLeituraConfirmada);
    } catch (const ErroSistema& e) {
        lancaErroBanco(e);
    }
    // A failed read raises: answering "1" after a failure would hand out a key already in use.
    std::string r = "1";
    db::Recordset rs = AbreConsulta("Select RetValor From #TmpRetornoSeq", true);
    // No row, a null or an empty text keeps the initial "1".
    if (rs.aberto() && !rs.eof()) {
        std::string v = rs.campo("RetValor").textoOu("");
        if (!v.empty()) r = v;
    }
    try {
        GravaLog(descarta);
        gConexao.executa(descarta);
    } catch (const ErroSistema& e) {
        lancaErroBanco(e);
    }
    return r;
}

// The rows are not looked at, so an empty table still gives true. Any exception gives false,
// whatever its cause.
bool ExisteTabela(const std::string& tabela)
{
    try {
        gConexao.consulta("SELECT TOP 1 1 FROM " + tabela);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Runs a statement of a generation: logged, kept in gUltimoSql, with the helpers' time-out; a failure
// is raised as error 9999 after reconnecting on a general failure.
template <class F> auto daGeracao(const std::string& sql, bool semTempoLimite, F f) -> decltype(f())
{
    AbreConexao(gConexao);
    guardaUltimo(sql);
    try {
        gConexao.defineTempoLimite(semTempoLimite ? 0 : kTempoLimiteHelpers);
        GravaLog(sql);
        // The result is held so that the time-out can be lowered before returning; for a reader,
        // the rows are stepped after this point.
        auto r = f();
        gConexao.defineTempoLimite(kTempoLimiteDepois);
        return r;
    } catch (const ErroSistema& e) {
        if (e.numero() == db::kErroFalhaGeral) {
            if (gConexao.aberta()) gConexao.fecha();
            AbreConexao(gConexao);
        }
        lancaErroBanco(e);
    }
}

// A reader's rows as a generation reads them: a failure while stepping is raised as error 9999 too.
class CursorDaGeracao : public db::CursorMotor {
  public:
    // Takes ownership of the wrapped cursor. It is needed because rows are stepped after daGeracao
    // has returned, out of reach of its try, so the conversion to error 9999 must travel with the
    // cursor.
    explicit CursorDaGeracao(std::unique_ptr<db::CursorMotor> c) : c_(std::move(c)) {}
    const std::vector<db::DefinicaoCampo>& campos() const override { return c_->campos(); }
    std::optional<long long> totalLinhas() const override { return c_->totalLinhas(); }
    bool proxima(std::vector<db::Valor>& linha) override
    {
        try {
            return c_->proxima(linha);
        } catch (const ErroSistema& e) {
            lancaErroBanco(e);
        }
    }

  private:
    std::unique_ptr<db::CursorMotor> c_;
};

} // namespace

db::Recordset AbreConsulta(const std::string& sql, bool semTempoLimite)
{
    return daGeracao(sql, semTempoLimite, [&] { return gConexao.consulta(sql); });
}

namespace {

db::Leitor abreLeitor(const std::string& sql, bool semTempoLimite, bool contado, bool guardado = false)
{
    return daGeracao(sql, semTempoLimite, [&] {
        std::unique_ptr<db::CursorMotor> c = gConexao.cursor(sql, contado);
        if (!c) return db::Leitor();
        // Wrapped before CursorGuardado takes it, so that a failure while the rows are being
        // copied to the temporary file is converted as well.
        c = std::make_unique<CursorDaGeracao>(std::move(c));
        return db::Leitor(guardado ? db::CursorGuardado(std::move(c)) : std::move(c));
    });
}

} // namespace

db::Leitor AbreLeitor(const std::string& sql, bool semTempoLimite)
{
    return abreLeitor(sql, semTempoLimite, false);
}

db::Leitor AbreLeitorContado(const std::string& sql, bool semTempoLimite)
{
    return abreLeitor(sql, semTempoLimite, true);
}

db::Leitor AbreLeitorGuardado(const std::string& sql, bool semTempoLimite)
{
    return abreLeitor(sql, semTempoLimite, false, true);
}

long long ExecutaComando(const std::string& sql, bool semTempoLimite)
{
    return daGeracao(sql, semTempoLimite, [&] { return gConexao.executa(sql); });
}

} // namespace ambrel
