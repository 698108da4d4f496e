// The embedded SQLite engine: statements, value mapping, procedures, time-out and errors.
#include "platform/db/motor_sqlite.h"

#include "platform/db/cache_sqlite.h"
#include "platform/db/leitor.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/encoding.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <utility>

namespace ambrel::db {

namespace {

constexpr int kNivelMaximo = 32; // procedures calling procedures

int gEsperaBloqueioMs = 5000; // MotorSqlite::esperaBloqueio

std::map<std::string, ProcedimentoNativo>& procedimentosNativos()
{
    static std::map<std::string, ProcedimentoNativo> registro;
    return registro;
}

long long agoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ErroBanco erroMotor(int numero, std::string descricao, long nativo = 0, std::string estado = "42000")
{
    ErroProvedor e;
    e.numero = numero;
    e.descricao = std::move(descricao);
    e.nativo = nativo;
    e.estadoSql = std::move(estado);
    e.origem = "SQLite";
    return ErroBanco({e});
}

struct Finaliza {
    sqlite3_stmt* st;
    ~Finaliza() { sqlite3_finalize(st); }
};

bool contem(const std::string& s, const char* p)
{
    return s.find(p) != std::string::npos;
}

TipoCampo tipoDeclarado(const char* decl)
{
    if (!decl || !*decl) return TipoCampo::Variante;
    std::string d = maiusculasCi(decl);
    if (contem(d, "DATE") || contem(d, "TIME")) return TipoCampo::DataHora;
    if (contem(d, "INT") || d == "BIT") return TipoCampo::Inteiro;
    if (contem(d, "CHAR") || contem(d, "CLOB") || contem(d, "TEXT")) return TipoCampo::Texto;
    if (contem(d, "BLOB") || contem(d, "BINARY") || contem(d, "IMAGE")) return TipoCampo::Binario;
    if (contem(d, "REAL") || contem(d, "FLOA") || contem(d, "DOUB") || contem(d, "NUM") || contem(d, "DEC") ||
        contem(d, "MONEY"))
        return TipoCampo::Decimal;
    return TipoCampo::Variante;
}

// Whether a result column read straight from a table (through views too) is declared to take NULL;
// a computed column has no declaration.
Anulavel anulavelDeclarado(sqlite3_stmt* st, int c)
{
    const char* banco = sqlite3_column_database_name(st, c);
    const char* tabela = sqlite3_column_table_name(st, c);
    const char* coluna = sqlite3_column_origin_name(st, c);
    if (!banco || !tabela || !coluna) return Anulavel::Desconhecida;
    int naoNulo = 0;
    if (sqlite3_table_column_metadata(sqlite3_db_handle(st), banco, tabela, coluna, nullptr, nullptr,
                                      &naoNulo, nullptr, nullptr) != SQLITE_OK)
        return Anulavel::Desconhecida;
    return naoNulo ? Anulavel::Nao : Anulavel::Sim;
}

DefinicaoCampo defineColuna(sqlite3_stmt* st, int c)
{
    DefinicaoCampo d{sqlite3_column_name(st, c), tipoDeclarado(sqlite3_column_decltype(st, c))};
    d.anulavel = anulavelDeclarado(st, c);
    return d;
}

Valor leValor(sqlite3_stmt* st, int i, TipoCampo tipo)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: {
        long long v = sqlite3_column_int64(st, i);
        return tipo == TipoCampo::Decimal ? Valor(Decimal(v)) : Valor(v);
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(st, i);
        try {
            return Valor::deDouble(v);
        } catch (const std::exception&) {
            // Beyond the decimals' range: kept as its text, whose reading as a number raises the
            // overflow naming the field.
            char t[32];
            return Valor(std::string(t, std::to_chars(t, t + sizeof t, v).ptr));
        }
    }
    case SQLITE_TEXT: {
        std::string s =
            enc::textoDoBanco(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                               static_cast<size_t>(sqlite3_column_bytes(st, i))));
        if (tipo == TipoCampo::DataHora) {
            if (auto d = DataHora::deIso(s)) return Valor(*d);
        } else if (tipo == TipoCampo::Decimal) {
            if (auto d = Decimal::deTexto(s)) return Valor(*d);
        }
        return Valor(std::move(s)); // a text the column's type cannot read stays as stored
    }
    case SQLITE_BLOB: {
        auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
        return Valor(Bytes(p, p + sqlite3_column_bytes(st, i)));
    }
    default:
        return Valor();
    }
}

int ligaValor(sqlite3_stmt* st, int i, const Valor& v)
{
    switch (v.tipo()) {
    case TipoValor::Nulo:
        return sqlite3_bind_null(st, i);
    case TipoValor::Inteiro:
        return sqlite3_bind_int64(st, i, v.inteiro());
    case TipoValor::Decimal: {
        // Money is REAL in this database: whole values go as integers, the others as doubles.
        Decimal d = v.decimal();
        if (d.truncado(0) == d) return sqlite3_bind_int64(st, i, d.paraInteiro());
        return sqlite3_bind_double(st, i, d.paraDouble());
    }
    case TipoValor::DataHora: {
        std::string s = v.dataHora().iso();
        return sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    case TipoValor::Binario: {
        const auto& b = v.binario();
        return sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    case TipoValor::Texto:
        break;
    }
    std::string s = v.texto();
    return sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

std::string aparado(std::string_view s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

// The provider error of a failed SQLite call on `db`.
ErroBanco erroSqlite(sqlite3* db, int rc, const std::string& contexto)
{
    std::string msg = contexto + sqlite3_errmsg(db);
    int numero = kErroComando;
    std::string estado = "42000";
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        numero = kErroIntegridade;
        estado = "23000";
        break;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
        numero = kErroForaDeFaixa;
        estado = "22003";
        break;
    case SQLITE_BUSY:
        // Another station holds the database: its wait ran out, or SQLite refused at once to raise
        // a read into a write inside a transaction (waiting there could deadlock).
        numero = kErroBancoEmUso;
        estado = "HYT00";
        msg = std::string(kMsgBancoEmUso) + " (" + msg + ")";
        break;
    case SQLITE_INTERRUPT:
    case SQLITE_LOCKED:
        numero = kErroTempoEsgotado;
        estado = "HYT00";
        if ((rc & 0xFF) == SQLITE_INTERRUPT) msg = contexto + "Tempo limite da consulta esgotado.";
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
        // The connection itself is unusable: what the helpers reconnect on.
        numero = kErroFalhaGeral;
        estado = "08S01";
        break;
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        estado = "HY000"; // reconnecting would not help: reported as a failed command
        break;
    default:
        break;
    }
    return erroMotor(numero, msg, rc, estado);
}

// A single SELECT stepped row by row: the forward-only reader's engine side.
class CursorSqlite : public CursorMotor {
  public:
    explicit CursorSqlite(sqlite3_stmt* st) : st_(st)
    {
        int ncol = sqlite3_column_count(st_);
        for (int c = 0; c < ncol; ++c)
            campos_.push_back(defineColuna(st_, c));
    }
    // The rows of a result set apart in a work table: the fields as the query declared them, its row
    // count, and what gives the work table back once the walk ends.
    CursorSqlite(sqlite3_stmt* st, std::vector<DefinicaoCampo> campos, long long total,
                 std::function<void()> aoFechar)
        : st_(st), campos_(std::move(campos)), total_(total), aoFechar_(std::move(aoFechar))
    {
    }
    ~CursorSqlite() override
    {
        sqlite3_finalize(st_);
        if (aoFechar_) aoFechar_();
    }
    const std::vector<DefinicaoCampo>& campos() const override { return campos_; }
    std::optional<long long> totalLinhas() const override { return total_; }
    bool proxima(std::vector<Valor>& linha) override
    {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) throw erroSqlite(sqlite3_db_handle(st_), rc, {});
        linha.clear();
        for (size_t c = 0; c < campos_.size(); ++c)
            linha.push_back(leValor(st_, static_cast<int>(c), campos_[c].tipo));
        return true;
    }

  private:
    sqlite3_stmt* st_;
    std::vector<DefinicaoCampo> campos_;
    std::optional<long long> total_;
    std::function<void()> aoFechar_;
};

} // namespace

// The work tables of the counted cursors, by column count: which of them a cursor still walks. Shared
// with the cursors, which may outlive the engine (db is then null).
struct TabelasContagem {
    sqlite3* db = nullptr;
    std::map<int, std::vector<bool>> emUso;

    static std::string nome(int colunas, size_t k)
    {
        return "temp.AMBREL_LEITURA_" + std::to_string(colunas) + "_" + std::to_string(k);
    }
    size_t reserva(int colunas)
    {
        std::vector<bool>& v = emUso[colunas];
        size_t k = 0;
        while (k < v.size() && v[k])
            ++k;
        if (k == v.size()) v.push_back(false);
        v[k] = true;
        return k;
    }
    void devolve(int colunas, size_t k)
    {
        if (db) sqlite3_exec(db, ("DELETE FROM " + nome(colunas, k)).c_str(), nullptr, nullptr, nullptr);
        emUso[colunas][k] = false;
    }
};

void RegistraProcedimentoNativo(const std::string& nome, ProcedimentoNativo corpo)
{
    procedimentosNativos()[maiusculasCi(aparado(nome))] = std::move(corpo);
}

void RemoveProcedimentoNativo(const std::string& nome)
{
    procedimentosNativos().erase(maiusculasCi(aparado(nome)));
}

MotorSqlite::MotorSqlite(Conexao& conexao, const std::filesystem::path& arquivo, bool criaSeFaltar)
    : conexao_(conexao)
{
    // The program reaches its connection from one thread at a time (the window's): SQLite's own
    // locks around every call and every allocation are pure cost here. Memory statistics are set off
    // before the library starts, as they can only be then (sqlite3_memory_used and
    // sqlite3_memory_highwater then read 0).
    static const int semEstatisticas = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)semEstatisticas;
    LimitaCachesSqlite(); // also before the library starts
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (criaSeFaltar ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(arquivo.string().c_str(), &db_, flags, nullptr);
    if (rc == SQLITE_OK) {
        // The probe reads the schema: it waits for a station that is writing, as any statement does.
        sqlite3_busy_timeout(db_, gEsperaBloqueioMs);
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        const bool emUso = (rc & 0xFF) == SQLITE_BUSY;
        throw erroMotor(emUso ? kErroBancoEmUso : kErroFalhaGeral,
                        (emUso ? std::string(kMsgBancoEmUso) + " " : std::string()) +
                            "Não foi possível abrir o banco de dados " + arquivo.string() + ": " + msg,
                        rc, emUso ? "HYT00" : "08001");
    }
    sqlite3_extended_result_codes(db_, 1);
    rc = RegistraFuncoesSqlite(db_);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw erroMotor(kErroFalhaGeral, "Falha ao registrar as funções do banco de dados: " + msg, rc,
                        "HY000");
    }
    sqlite3_progress_handler(db_, 1000, &MotorSqlite::progresso, this);
    // The database's page cache as small as the others (LimitaCachesSqlite). A sort keeps in memory
    // up to the larger of this cache and 1 MB of its rows before it writes a run to a temporary
    // file (the default cache, 2 MB per sort and cache, grew the peak with the month).
    sqlite3_exec(db_, ("PRAGMA cache_size = " + std::to_string(kPaginasCacheSqlite)).c_str(), nullptr,
                 nullptr, nullptr);
    tabelas_ = std::make_shared<TabelasContagem>();
    tabelas_->db = db_;
    defineTempoLimite(0);
}

MotorSqlite::~MotorSqlite()
{
    if (tabelas_) tabelas_->db = nullptr;
    sqlite3_close_v2(db_);
}

int MotorSqlite::progresso(void* p)
{
    auto* m = static_cast<MotorSqlite*>(p);
    return m->prazo_ != 0 && agoraMs() > m->prazo_;
}

void MotorSqlite::defineEsperaBloqueio(int ms)
{
    gEsperaBloqueioMs = ms;
}

int MotorSqlite::esperaBloqueio()
{
    return gEsperaBloqueioMs;
}

void MotorSqlite::defineTempoLimite(int segundos)
{
    tempoLimite_ = segundos;
    // The wait for another station's lock is short whatever the statement's limit (the progress
    // handler does not run while SQLite waits), and never longer than that limit.
    const long long limite = segundos > 0 ? segundos * 1000LL : gEsperaBloqueioMs;
    sqlite3_busy_timeout(db_, static_cast<int>(std::min<long long>(limite, gEsperaBloqueioMs)));
}

void MotorSqlite::falha(int rc, const std::string& contexto)
{
    throw erroSqlite(db_, rc, contexto);
}

void MotorSqlite::comando(const char* sql)
{
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) falha(rc);
}

void MotorSqlite::iniciaTransacao()
{
    comando("BEGIN");
}
void MotorSqlite::confirmaTransacao()
{
    comando("COMMIT");
}
void MotorSqlite::desfazTransacao()
{
    if (!sqlite3_get_autocommit(db_)) // SQLite may already have undone it after an error
        comando("ROLLBACK");
}

ResultadoLote MotorSqlite::executaLote(std::string_view sql)
{
    std::vector<InstrucaoSql> instrucoes;
    try {
        if (VerificacaoTsqlLigada()) VerificaTsql(sql);
        instrucoes = TraduzTsql(sql);
    } catch (const ErroTraducao& e) {
        throw erroMotor(kErroComando, e.what());
    }
    return executaInstrucoes(instrucoes);
}

std::unique_ptr<CursorMotor> MotorSqlite::abreCursor(std::string_view sql)
{
    return cursor(sql, false);
}

std::unique_ptr<CursorMotor> MotorSqlite::abreCursorContado(std::string_view sql)
{
    return cursor(sql, true);
}

std::unique_ptr<CursorMotor> MotorSqlite::cursor(std::string_view sql, bool contado)
{
    std::vector<InstrucaoSql> instrucoes;
    try {
        if (VerificacaoTsqlLigada()) VerificaTsql(sql);
        instrucoes = TraduzTsql(sql);
    } catch (const ErroTraducao& e) {
        throw erroMotor(kErroComando, e.what());
    }
    // One SELECT is stepped; a batch or a procedure runs whole and its last result set is read from
    // memory.
    if (instrucoes.size() == 1 && instrucoes[0].tipo == InstrucaoSql::Tipo::Sql) {
        const std::string& texto = instrucoes[0].sql;
        sqlite3_stmt* st = nullptr;
        const char* resto = nullptr;
        int rc = sqlite3_prepare_v2(db_, texto.c_str(), static_cast<int>(texto.size()), &st, &resto);
        if (rc != SQLITE_OK) falha(rc);
        bool sozinha = st && std::string_view(resto).find_first_not_of(" \t\r\n;") == std::string_view::npos;
        if (sozinha && sqlite3_column_count(st) > 0 && sqlite3_stmt_readonly(st)) {
            if (contado) {
                if (auto c = cursorContado(st, texto)) return c;
            }
            auto cursor = std::make_unique<CursorSqlite>(st);
            liga(st, nullptr, texto);
            return cursor;
        }
        sqlite3_finalize(st);
    }
    ResultadoLote r = executaInstrucoes(instrucoes);
    return r.recordset ? CursorDeRecordset(std::move(*r.recordset)) : nullptr;
}

// The query runs once into a work table of untyped columns (values kept as the query gave them, rows
// in its order), whose insert count is the row count; the walk then reads the work table. Counting by
// a second run of the query would cost the query again. Returns null, with `st` untouched, when the
// query cannot be set apart that way; otherwise `st` is finalized.
std::unique_ptr<CursorMotor> MotorSqlite::cursorContado(sqlite3_stmt* st, const std::string& texto)
{
    const int colunas = sqlite3_column_count(st);
    const size_t k = tabelas_->reserva(colunas);
    // The work table goes back when this fails; the cursor takes the duty over when it opens.
    struct Devolucao {
        std::function<void()> f;
        ~Devolucao()
        {
            if (f) f();
        }
    } devolucao{[t = tabelas_, colunas, k] { t->devolve(colunas, k); }};
    const std::string tabela = TabelasContagem::nome(colunas, k);
    std::string ddl = "CREATE TABLE IF NOT EXISTS " + tabela + " (";
    for (int c = 0; c < colunas; ++c)
        ddl += (c ? ", C" : "C") + std::to_string(c);
    ddl += ")";
    sqlite3_stmt* insere = nullptr;
    if (sqlite3_exec(db_, ddl.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, ("DELETE FROM " + tabela).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, ("INSERT INTO " + tabela + " " + texto).c_str(), -1, &insere, nullptr) !=
            SQLITE_OK ||
        !insere) {
        sqlite3_finalize(insere);
        return nullptr;
    }
    std::vector<DefinicaoCampo> campos;
    for (int c = 0; c < colunas; ++c)
        campos.push_back(defineColuna(st, c));
    sqlite3_finalize(st);
    {
        Finaliza f{insere};
        liga(insere, nullptr, texto);
        if (int rc = sqlite3_step(insere); rc != SQLITE_DONE) throw erroSqlite(db_, rc, {});
    }
    const long long total = sqlite3_changes64(db_);
    sqlite3_stmt* leitura = nullptr;
    const int rc = sqlite3_prepare_v2(db_, ("SELECT * FROM " + tabela).c_str(), -1, &leitura, nullptr);
    if (rc != SQLITE_OK) throw erroSqlite(db_, rc, {});
    return std::make_unique<CursorSqlite>(leitura, std::move(campos), total,
                                          std::exchange(devolucao.f, nullptr));
}

ResultadoLote MotorSqlite::executaInstrucoes(const std::vector<InstrucaoSql>& instrucoes)
{
    // The time-out covers the whole batch, C++ procedure bodies that re-enter the connection included.
    bool externo = emExecucao_++ == 0;
    if (externo) prazo_ = tempoLimite_ > 0 ? agoraMs() + tempoLimite_ * 1000LL : 0;
    struct Saida {
        MotorSqlite* m;
        bool externo;
        ~Saida()
        {
            if (--m->emExecucao_ == 0 && externo) m->prazo_ = 0;
        }
    } saida{this, externo};
    return executaInstrucoes(instrucoes, nullptr, 0);
}

ResultadoLote MotorSqlite::executaInstrucoes(const std::vector<InstrucaoSql>& instrucoes, const Parametros* p,
                                             int nivel)
{
    // The savepoints of the batch's BEGIN TRAN still open, outermost first; whether the outermost began
    // the engine's transaction (no caller's transaction was open).
    std::vector<std::string> abertos;
    bool iniciouTransacao = false;
    try {
        return executaInstrucoes(instrucoes, p, nivel, abertos, iniciouTransacao);
    } catch (...) {
        // A batch that fails after its own BEGIN TRAN undoes what it did since and ends its
        // savepoints, so the connection is never left inside a transaction nobody counts (every
        // later BEGIN would fail). The caller's own transaction, if any, goes on.
        if (!abertos.empty()) {
            const std::string ponto = abertos.front();
            sqlite3_exec(db_, ("ROLLBACK TO " + ponto).c_str(), nullptr, nullptr, nullptr);
            sqlite3_exec(db_, ("RELEASE " + ponto).c_str(), nullptr, nullptr, nullptr);
            if (iniciouTransacao && !sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

ResultadoLote MotorSqlite::executaInstrucoes(const std::vector<InstrucaoSql>& instrucoes, const Parametros* p,
                                             int nivel, std::vector<std::string>& abertos,
                                             bool& iniciouTransacao)
{
    ResultadoLote r;
    for (const auto& i : instrucoes) {
        if (!i.abrePonto.empty() && abertos.empty()) iniciouTransacao = sqlite3_get_autocommit(db_) != 0;
        switch (i.tipo) {
        case InstrucaoSql::Tipo::Sql: {
            auto parcial = executaSql(i.sql, p);
            r.linhasAfetadas += parcial.linhasAfetadas;
            if (parcial.recordset) r.recordset = std::move(parcial.recordset);
            break;
        }
        case InstrucaoSql::Tipo::Exec: {
            auto rs = executaProcedimento(i, p, nivel, r.linhasAfetadas);
            if (rs) r.recordset = std::move(rs);
            break;
        }
        case InstrucaoSql::Tipo::InsertExec: {
            auto rs = executaProcedimento(i, p, nivel, r.linhasAfetadas, &i.destino);
            if (rs && rs->aberto()) r.linhasAfetadas += insereLinhas(i.destino, *rs);
            break;
        }
        }
        if (!i.abrePonto.empty()) abertos.push_back(i.abrePonto);
        if (!i.fechaPonto.empty())
            if (auto it = std::find(abertos.begin(), abertos.end(), i.fechaPonto); it != abertos.end())
                abertos.erase(it, abertos.end());
    }
    return r;
}

void MotorSqlite::liga(sqlite3_stmt* st, const Parametros* p, std::string_view sql)
{
    int n = sqlite3_bind_parameter_count(st);
    for (int k = 1; k <= n; ++k) {
        const char* nome = sqlite3_bind_parameter_name(st, k);
        std::string chave = maiusculasCi(nome ? nome : "?");
        const Valor* v = nullptr;
        if (p) {
            for (const auto& [nomeParam, valor] : *p)
                if (nomeParam == chave) v = &valor;
        }
        // An unbound parameter would silently read as NULL: refuse it instead.
        if (!v)
            throw erroMotor(kErroComando, "A variável " + std::string(nome ? nome : "?") +
                                              " não foi declarada na instrução: " + std::string(sql));
        int rc = ligaValor(st, k, *v);
        if (rc != SQLITE_OK) falha(rc);
    }
}

ResultadoLote MotorSqlite::executaSql(std::string_view sql, const Parametros* p)
{
    ResultadoLote r;
    const char* inicio = sql.data();
    const char* fim = sql.data() + sql.size();
    while (inicio < fim) {
        sqlite3_stmt* st = nullptr;
        const char* resto = nullptr;
        int rc = sqlite3_prepare_v2(db_, inicio, static_cast<int>(fim - inicio), &st, &resto);
        if (rc != SQLITE_OK) falha(rc);
        inicio = resto;
        if (!st) continue; // blanks or a comment
        Finaliza f{st};
        liga(st, p, std::string_view(sqlite3_sql(st)));

        int ncol = sqlite3_column_count(st);
        std::vector<DefinicaoCampo> campos;
        for (int c = 0; c < ncol; ++c)
            campos.push_back(defineColuna(st, c));
        std::vector<std::vector<Valor>> linhas;
        long long antes = sqlite3_total_changes64(db_);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<Valor> linha;
            linha.reserve(ncol);
            for (int c = 0; c < ncol; ++c)
                linha.push_back(leValor(st, c, campos[c].tipo));
            linhas.push_back(std::move(linha));
        }
        if (rc != SQLITE_DONE) falha(rc);
        if (sqlite3_total_changes64(db_) != antes) r.linhasAfetadas += sqlite3_changes64(db_);
        if (ncol > 0) r.recordset = Recordset(std::move(campos), std::move(linhas));
    }
    return r;
}

std::vector<Valor> MotorSqlite::avaliaArgumentos(const std::vector<std::string>& args, const Parametros* p)
{
    if (args.empty()) return {};
    std::string sql = "SELECT ";
    for (size_t k = 0; k < args.size(); ++k)
        sql += (k ? ", " : "") + args[k];
    auto r = executaSql(sql, p);
    std::vector<Valor> valores;
    if (!r.recordset || r.recordset->eof() || r.recordset->numCampos() != args.size())
        throw erroMotor(kErroComando, "Argumentos inválidos: " + sql);
    for (size_t k = 0; k < args.size(); ++k)
        valores.push_back(r.recordset->campo(k).valor());
    return valores;
}

std::optional<Recordset> MotorSqlite::executaProcedimento(const InstrucaoSql& i, const Parametros* p,
                                                          int nivel, long long& afetadas,
                                                          const std::string* destinoInsercao)
{
    std::string nome = maiusculasCi(aparado(i.procedimento));
    if (nivel >= kNivelMaximo)
        throw erroMotor(kErroComando, "Procedimento " + nome + ": chamadas aninhadas demais.");
    std::vector<Valor> argumentos = avaliaArgumentos(i.argumentos, p);

    if (auto it = procedimentosNativos().find(nome); it != procedimentosNativos().end()) {
        auto corpo = it->second; // the body may (un)register procedures while it runs
        return corpo(conexao_, argumentos);
    }

    sqlite3_stmt* st = nullptr;
    const char* busca = "SELECT PARAMETROS, CORPO FROM SYS_PROCEDIMENTOS WHERE UPPER(NOME) = ?";
    if (sqlite3_prepare_v2(db_, busca, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw erroMotor(kErroComando, "Não foi possível encontrar o procedimento armazenado '" + nome +
                                          "': o banco de dados não tem a tabela SYS_PROCEDIMENTOS.");
    }
    Finaliza f{st};
    sqlite3_bind_text(st, 1, nome.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        throw erroMotor(kErroComando, "Não foi possível encontrar o procedimento armazenado '" + nome + "'.");
    if (rc != SQLITE_ROW) falha(rc, "Procedimento " + nome + ": ");
    auto texto = [&](int c) {
        auto t = sqlite3_column_text(st, c);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    std::string listaParametros = texto(0), corpo = texto(1);

    Parametros parametros;
    std::stringstream ss(listaParametros);
    for (std::string item; std::getline(ss, item, ',');) {
        item = aparado(item);
        if (item.empty()) continue;
        if (item.front() != '@') item.insert(0, "@");
        parametros.emplace_back(maiusculasCi(item), Valor());
    }
    if (parametros.size() != argumentos.size())
        throw erroMotor(kErroComando, "O procedimento " + nome + " espera " +
                                          std::to_string(parametros.size()) + " parâmetro(s) e recebeu " +
                                          std::to_string(argumentos.size()) + ".");
    for (size_t k = 0; k < argumentos.size(); ++k)
        parametros[k].second = argumentos[k];

    std::vector<InstrucaoSql> instrucoes;
    try {
        instrucoes = TraduzTsql(corpo);
    } catch (const ErroTraducao& e) {
        throw erroMotor(kErroComando, "Procedimento " + nome + ": " + e.what());
    }
    // INSERT ... EXEC of a body that ends in a SELECT: its rows go straight into the table, so a
    // large result is never held in memory.
    if (destinoInsercao && !instrucoes.empty() && instrucoes.back().tipo == InstrucaoSql::Tipo::Sql &&
        maiusculasCi(aparado(instrucoes.back().sql).substr(0, 7)) == "SELECT ") {
        std::string ultima = "INSERT INTO " + *destinoInsercao + " " + instrucoes.back().sql;
        instrucoes.pop_back();
        auto r = executaInstrucoes(instrucoes, &parametros, nivel + 1);
        afetadas += r.linhasAfetadas + executaSql(ultima, &parametros).linhasAfetadas;
        return std::nullopt;
    }
    auto r = executaInstrucoes(instrucoes, &parametros, nivel + 1);
    afetadas += r.linhasAfetadas;
    return std::move(r.recordset);
}

long long MotorSqlite::insereLinhas(const std::string& destino, Recordset& rs)
{
    if (rs.numCampos() == 0 || rs.recordCount() == 0) return 0;
    std::string sql = "INSERT INTO " + destino + " VALUES (";
    for (size_t c = 0; c < rs.numCampos(); ++c)
        sql += c ? ",?" : "?";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        falha(rc);
    }
    Finaliza f{st};
    long long n = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        sqlite3_reset(st);
        for (size_t c = 0; c < rs.numCampos(); ++c) {
            rc = ligaValor(st, static_cast<int>(c) + 1, rs.campo(c).valor());
            if (rc != SQLITE_OK) falha(rc);
        }
        rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) falha(rc);
        ++n;
    }
    return n;
}

void MotorSqlite::executaNativo(const std::string& sql)
{
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string texto = msg ? msg : "";
        sqlite3_free(msg);
        falha(rc, texto);
    }
}

void CriaBancoSqlite(const std::filesystem::path& arquivo, const std::filesystem::path& pasta,
                     const std::vector<std::string>& scripts)
{
    std::error_code ec;
    std::filesystem::remove(arquivo, ec);
    try {
        Conexao con;
        con.abreSqlite(arquivo, true);
        con.iniciaTransacao();
        static_cast<MotorSqlite*>(con.motor())->executaNativo(kDdlProcedimentos); // the database's own SQL
        for (const auto& nome : scripts) {
            std::ifstream in(pasta / nome, std::ios::binary);
            if (!in) throw ErroSistema(kErroBancoDados, "Script não encontrado: " + (pasta / nome).string());
            std::string lote, linha;
            auto roda = [&] {
                if (!aparado(lote).empty()) {
                    try {
                        static_cast<MotorSqlite*>(con.motor())->executaNativo(lote);
                    } catch (const ErroSistema& e) {
                        throw ErroSistema(e.numero(), "Script " + nome + ": " + e.descricao(), e.origem());
                    }
                }
                lote.clear();
            };
            for (bool primeira = true; std::getline(in, linha); primeira = false) {
                if (primeira && linha.rfind("\xEF\xBB\xBF", 0) == 0)
                    linha.erase(0, 3); // a BOM left by an editor
                if (!linha.empty() && linha.back() == '\r') linha.pop_back();
                if (maiusculasCi(aparado(linha)) == "GO")
                    roda();
                else
                    lote += linha + "\n";
            }
            roda();
        }
        con.confirma();
    } catch (...) {
        std::filesystem::remove(arquivo, ec);
        throw;
    }
}

} // namespace ambrel::db
