// The ODBC engine: connection, statements, typed fetch, transactions and diagnostics.
#include "platform/db/motor_odbc.h"

#include "platform/db/contagem_sql.h"
#include "platform/db/tsql.h"
#include "platform/encoding.h"

#include <charconv>
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>

namespace ambrel::db {

namespace {

bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

int numeroDoEstado(const std::string& estado)
{
    if (estado.rfind("08", 0) == 0) return kErroFalhaGeral;
    if (estado == "HYT00" || estado == "HYT01" || estado == "HY008") return kErroTempoEsgotado;
    if (estado.rfind("23", 0) == 0) return kErroIntegridade;
    if (estado == "22003") return kErroForaDeFaixa;
    return kErroComando;
}

// Every diagnostic record of the last call on the handle. `geral` forces the general-failure code
// (a failed connect is reported as such whatever the driver's SQLSTATE).
ErroBanco erroDiagnostico(SQLSMALLINT tipo, SQLHANDLE h, bool geral = false)
{
    std::vector<ErroProvedor> erros;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLCHAR estado[6] = {};
        SQLINTEGER nativo = 0;
        std::vector<SQLCHAR> msg(1024);
        SQLSMALLINT tam = 0;
        SQLRETURN rc = SQLGetDiagRec(tipo, h, rec, estado, &nativo, msg.data(),
                                     static_cast<SQLSMALLINT>(msg.size()), &tam);
        if (rc == SQL_SUCCESS_WITH_INFO && tam >= static_cast<SQLSMALLINT>(msg.size())) {
            msg.resize(static_cast<size_t>(tam) + 1);
            rc = SQLGetDiagRec(tipo, h, rec, estado, &nativo, msg.data(),
                               static_cast<SQLSMALLINT>(msg.size()), &tam);
        }
        if (!ok(rc)) break;
        ErroProvedor e;
        e.estadoSql = reinterpret_cast<const char*>(estado);
        e.numero = geral ? kErroFalhaGeral : numeroDoEstado(e.estadoSql);
        e.descricao = reinterpret_cast<const char*>(msg.data());
        e.nativo = nativo;
        e.origem = "ODBC";
        erros.push_back(std::move(e));
    }
    if (erros.empty()) {
        ErroProvedor e;
        e.numero = kErroFalhaGeral;
        e.descricao = "Falha do driver ODBC sem diagnóstico.";
        e.estadoSql = "HY000";
        e.origem = "ODBC";
        erros.push_back(std::move(e));
    }
    return ErroBanco(std::move(erros));
}

} // namespace

struct Comando {
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~Comando()
    {
        if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
    [[noreturn]] void falha() const { throw erroDiagnostico(SQL_HANDLE_STMT, h); }
};

namespace {

TipoCampo tipoOdbc(SQLSMALLINT t)
{
    switch (t) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return TipoCampo::Inteiro;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return TipoCampo::Decimal;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
        return TipoCampo::DataHora;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return TipoCampo::Binario;
    default:
        return TipoCampo::Texto;
    }
}

// Reads a character or binary column in pieces; nullopt for NULL.
std::optional<std::string> leLongo(const Comando& c, SQLUSMALLINT col, SQLSMALLINT tipoC)
{
    std::string r;
    char buf[4096];
    const SQLLEN terminador = tipoC == SQL_C_CHAR ? 1 : 0;
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(c.h, col, tipoC, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!ok(rc)) c.falha();
        if (ind == SQL_NULL_DATA) return std::nullopt;
        if (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf) - terminador) {
            r.append(buf, sizeof buf - terminador); // truncated piece: more follows
            continue;
        }
        r.append(buf, static_cast<size_t>(ind));
        break;
    }
    return r;
}

Valor leValor(const Comando& c, SQLUSMALLINT col, SQLSMALLINT tipoSql)
{
    SQLLEN ind = 0;
    switch (tipoSql) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT: {
        SQLBIGINT v = 0;
        if (!ok(SQLGetData(c.h, col, SQL_C_SBIGINT, &v, sizeof v, &ind))) c.falha();
        return ind == SQL_NULL_DATA ? Valor() : Valor(static_cast<long long>(v));
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        SQLDOUBLE v = 0;
        if (!ok(SQLGetData(c.h, col, SQL_C_DOUBLE, &v, sizeof v, &ind))) c.falha();
        if (ind == SQL_NULL_DATA) return Valor();
        try {
            return Valor::deDouble(v);
        } catch (const std::exception&) {
            char t[32]; // beyond the decimals' range: its reading as a number raises the overflow
            return Valor(std::string(t, std::to_chars(t, t + sizeof t, v).ptr));
        }
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        auto t = leLongo(c, col, SQL_C_CHAR);
        if (!t) return Valor();
        if (auto d = Decimal::deTexto(*t)) return Valor(*d);
        return Valor(std::move(*t));
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!ok(SQLGetData(c.h, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind))) c.falha();
        if (ind == SQL_NULL_DATA) return Valor();
        return Valor(DataHora{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second});
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        auto t = leLongo(c, col, SQL_C_BINARY);
        return t ? Valor(Bytes(t->begin(), t->end())) : Valor();
    }
    default: {
        auto t = leLongo(c, col, SQL_C_CHAR);
        return t ? Valor(enc::textoDoBanco(*t)) : Valor();
    }
    }
}

// The fields of the statement's current result and the SQL type of each column.
std::vector<DefinicaoCampo> descreveColunas(const Comando& c, SQLSMALLINT ncol,
                                            std::vector<SQLSMALLINT>& tipos)
{
    std::vector<DefinicaoCampo> campos;
    for (SQLUSMALLINT col = 1; col <= ncol; ++col) {
        SQLCHAR nome[256] = {};
        SQLSMALLINT tamNome = 0, tipo = 0, decimais = 0, anulavel = 0;
        SQLULEN tamanho = 0;
        if (!ok(SQLDescribeCol(c.h, col, nome, sizeof nome, &tamNome, &tipo, &tamanho, &decimais, &anulavel)))
            c.falha();
        DefinicaoCampo d{reinterpret_cast<const char*>(nome), tipoOdbc(tipo)};
        // The driver describes every column's nullability, a computed one's as the server derives it:
        // only a column read from a base table counts as declared nullable (a driver that does not name
        // the base table leaves it Desconhecida).
        if (anulavel == SQL_NO_NULLS) {
            d.anulavel = Anulavel::Nao;
        } else if (anulavel == SQL_NULLABLE) {
            SQLCHAR base[256] = {};
            SQLSMALLINT tamBase = 0;
            if (ok(SQLColAttribute(c.h, col, SQL_DESC_BASE_TABLE_NAME, base, sizeof base, &tamBase,
                                   nullptr)) &&
                tamBase > 0)
                d.anulavel = Anulavel::Sim;
        }
        campos.push_back(std::move(d));
        tipos.push_back(tipo);
    }
    return campos;
}

// Fetches the next row of the current result into `linha`; false after the last.
bool buscaLinha(const Comando& c, const std::vector<SQLSMALLINT>& tipos, std::vector<Valor>& linha)
{
    SQLRETURN rc = SQLFetch(c.h);
    if (rc == SQL_NO_DATA) return false;
    if (!ok(rc)) c.falha();
    linha.clear();
    linha.reserve(tipos.size());
    for (SQLUSMALLINT col = 1; col <= tipos.size(); ++col)
        linha.push_back(leValor(c, col, tipos[col - 1]));
    return true;
}

Recordset leResultado(const Comando& c, SQLSMALLINT ncol)
{
    std::vector<SQLSMALLINT> tipos;
    std::vector<DefinicaoCampo> campos = descreveColunas(c, ncol, tipos);
    std::vector<std::vector<Valor>> linhas;
    for (std::vector<Valor> linha; buscaLinha(c, tipos, linha);)
        linhas.push_back(std::move(linha));
    return Recordset(std::move(campos), std::move(linhas));
}

// The forward-only reader's engine side: the statement's first result set, fetched row by row. The
// statement handle is freed with the cursor, unless the connection went first (its handles went
// with it).
class CursorOdbc : public CursorMotor {
  public:
    CursorOdbc(std::unique_ptr<Comando> c, SQLSMALLINT ncol, std::weak_ptr<void> conexao,
               std::optional<long long> total)
        : c_(std::move(c)), conexao_(std::move(conexao)), total_(total)
    {
        campos_ = descreveColunas(*c_, ncol, tipos_);
    }
    ~CursorOdbc() override
    {
        if (conexao_.expired()) c_->h = SQL_NULL_HSTMT;
    }
    const std::vector<DefinicaoCampo>& campos() const override { return campos_; }
    std::optional<long long> totalLinhas() const override { return total_; }
    bool proxima(std::vector<Valor>& linha) override
    {
        if (conexao_.expired())
            throw ErroBanco(
                {{kErroFalhaGeral, "A conexão com o banco de dados foi fechada.", 0, "08003", "ODBC"}});
        return buscaLinha(*c_, tipos_, linha);
    }

  private:
    std::unique_ptr<Comando> c_;
    std::weak_ptr<void> conexao_;
    std::vector<DefinicaoCampo> campos_;
    std::vector<SQLSMALLINT> tipos_;
    std::optional<long long> total_;
};

} // namespace

MotorOdbc::MotorOdbc(const std::string& stringConexao)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw ErroBanco({{kErroFalhaGeral, "Não foi possível iniciar o ODBC.", 0, "HY000", "ODBC"}});
    env_ = env;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        auto e = erroDiagnostico(SQL_HANDLE_ENV, env, true);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw e;
    }
    SQLCHAR saida[1024];
    SQLSMALLINT tamSaida = 0;
    SQLRETURN rc = SQLDriverConnect(
        dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(stringConexao.c_str())),
        static_cast<SQLSMALLINT>(stringConexao.size()), saida, sizeof saida, &tamSaida, SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        auto e = erroDiagnostico(SQL_HANDLE_DBC, dbc, true);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw e;
    }
    dbc_ = dbc;
}

MotorOdbc::~MotorOdbc()
{
    vivo_.reset(); // open readers' statements go with the connection
    if (dbc_) {
        SQLDisconnect(static_cast<SQLHDBC>(dbc_));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

SQLRETURN MotorOdbc::executaDireto(Comando& c, std::string_view sql)
{
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &c.h)))
        throw erroDiagnostico(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
    // A driver without time-outs refuses the attribute; the statement then runs without one.
    SQLSetStmtAttr(c.h, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(tempoLimite_)), 0);
    std::string texto(sql);
    SQLRETURN rc =
        SQLExecDirect(c.h, reinterpret_cast<SQLCHAR*>(texto.data()), static_cast<SQLINTEGER>(texto.size()));
    if (!ok(rc) && rc != SQL_NO_DATA) c.falha();
    return rc;
}

std::unique_ptr<CursorMotor> MotorOdbc::abreCursor(std::string_view sql)
{
    return cursor(sql, std::nullopt);
}

std::unique_ptr<CursorMotor> MotorOdbc::abreCursorContado(std::string_view sql)
{
    // The count is a statement of its own, sent before the cursor opens: while the cursor's rows are
    // unread a server connection without several active result sets takes no other statement. A
    // statement the server will not count (a derived table wants every column named, once; a batch
    // or a procedure is no derived table) is walked without a count: the bar's busy form.
    std::optional<long long> total;
    try {
        ResultadoLote r = executaLote(SqlContagem(std::string(sql)));
        if (r.recordset && !r.recordset->eof()) total = (*r.recordset)["QTD_LINHAS"].inteiroOu(0);
    } catch (const ErroBanco&) {
        total.reset();
    }
    return cursor(sql, total);
}

std::unique_ptr<CursorMotor> MotorOdbc::cursor(std::string_view sql, std::optional<long long> total)
{
    auto c = std::make_unique<Comando>();
    SQLRETURN rc = executaDireto(*c, sql);
    // The first result set of the batch is stepped (the counts of statements before it are passed).
    if (rc == SQL_NO_DATA && !ok(SQLMoreResults(c->h))) return nullptr;
    for (;;) {
        SQLSMALLINT ncol = 0;
        if (!ok(SQLNumResultCols(c->h, &ncol))) c->falha();
        if (ncol > 0) return std::make_unique<CursorOdbc>(std::move(c), ncol, vivo_, total);
        rc = SQLMoreResults(c->h);
        if (rc == SQL_NO_DATA) return nullptr;
        if (!ok(rc)) c->falha();
    }
}

ResultadoLote MotorOdbc::executaLote(std::string_view sql)
{
    try {
        return executaLoteInteiro(sql);
    } catch (...) {
        // A T-SQL batch that failed after its own BEGIN TRAN may leave the server's transaction open
        // (an aborted batch never reaches its COMMIT): outside the program's transaction it is undone,
        // so the connection is not left inside one nobody counts. A server that does not speak T-SQL
        // never ran the batch; its refusal of this statement is passed over.
        if (!emTransacao_ && AbreTransacaoPropria(sql)) {
            Comando desfaz;
            try {
                executaDireto(desfaz, "IF @@TRANCOUNT > 0 ROLLBACK TRAN");
            } catch (const ErroBanco&) {
            }
        }
        throw;
    }
}

ResultadoLote MotorOdbc::executaLoteInteiro(std::string_view sql)
{
    Comando c;
    SQLRETURN rc = executaDireto(c, sql);
    ResultadoLote r;
    // A first statement that touched no row answers SQL_NO_DATA; a batch may still have results after it.
    if (rc == SQL_NO_DATA && !ok(SQLMoreResults(c.h))) return r;
    for (;;) {
        SQLSMALLINT ncol = 0;
        if (!ok(SQLNumResultCols(c.h, &ncol))) c.falha();
        if (ncol > 0) {
            r.recordset = leResultado(c, ncol);
        } else {
            SQLLEN n = 0;
            if (ok(SQLRowCount(c.h, &n)) && n > 0) r.linhasAfetadas += n;
        }
        rc = SQLMoreResults(c.h);
        if (rc == SQL_NO_DATA) break;
        if (!ok(rc)) c.falha();
    }
    return r;
}

void MotorOdbc::iniciaTransacao()
{
    auto dbc = static_cast<SQLHDBC>(dbc_);
    if (!ok(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        throw erroDiagnostico(SQL_HANDLE_DBC, dbc);
    emTransacao_ = true;
}

void MotorOdbc::fimTransacao(bool confirma)
{
    auto dbc = static_cast<SQLHDBC>(dbc_);
    // Turning autocommit back on commits whatever is pending, so it happens only after a good end.
    if (!ok(SQLEndTran(SQL_HANDLE_DBC, dbc, confirma ? SQL_COMMIT : SQL_ROLLBACK)))
        throw erroDiagnostico(SQL_HANDLE_DBC, dbc);
    if (!ok(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
        throw erroDiagnostico(SQL_HANDLE_DBC, dbc);
    emTransacao_ = false;
}

void MotorOdbc::confirmaTransacao()
{
    fimTransacao(true);
}
void MotorOdbc::desfazTransacao()
{
    fimTransacao(false);
}

} // namespace ambrel::db
