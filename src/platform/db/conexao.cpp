// The connection: engine-independent state (transaction depth, time-out, provider errors).
#include "platform/db/conexao.h"

#include "platform/db/motor_odbc.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/resultados_pendentes.h"

#include <atomic>
#include <list>
#include <unordered_map>

namespace ambrel::db {

namespace {
std::string descricaoDe(const std::vector<ErroProvedor>& erros)
{
    return erros.empty() ? std::string("Falha não especificada do provedor.") : erros.front().descricao;
}

// Wraps failures found by the connection itself as provider errors, so that comErros lists them
// like the engine's own.
ErroBanco erroSimples(int numero, std::string descricao)
{
    ErroProvedor e;
    e.numero = numero;
    e.descricao = std::move(descricao);
    e.origem = "Conexao";
    return ErroBanco({e});
}

// While off, exigeSemPendentes returns at once and cursor() hands out the engine's cursor
// unwrapped.
std::atomic<bool> gRegraPendentes{false};

// A local static is built on first use, so a factory may be set even during another file's static
// initialisation. While it is empty, abreOdbc builds a MotorOdbc.
FabricaMotorOdbc& fabricaOdbc()
{
    static FabricaMotorOdbc f;
    return f;
}
} // namespace

void DefineFabricaMotorOdbc(FabricaMotorOdbc fabrica)
{
    fabricaOdbc() = std::move(fabrica);
}

namespace {

// Shared by the connection's state and its cursors, so a cursor that outlives the connection can
// still remove its entry. A list keeps each cursor's iterator valid while others are erased.
struct LeitoresPendentes {
    std::list<std::string> textos; // one per reader that has not reached EOF nor been closed
};

// Each connection's side of the rule: whether it allows several result sets, and its pending readers.
struct EstadoPendentes {
    // Survives closing and reopening: liga() clears only the pending readers.
    bool variosResultados = false;
    std::shared_ptr<LeitoresPendentes> pendentes;
};

// Keyed by address, so ~Conexao must erase its entry, or a later connection at the same address
// would inherit it.
std::unordered_map<const Conexao*, EstadoPendentes>& estados()
{
    static std::unordered_map<const Conexao*, EstadoPendentes> e;
    return e;
}

// Runs before the engine sees the statement. The message quotes the oldest pending one, since new
// texts go to the end of the list.
void exigeSemPendentes(const Conexao* c, std::string_view sql)
{
    if (!gRegraPendentes) return;
    const auto e = estados().find(c);
    if (e == estados().end() || e->second.variosResultados || !e->second.pendentes ||
        e->second.pendentes->textos.empty())
        return;
    ErroProvedor erro;
    erro.numero = kErroComando;
    erro.descricao = "A conexão está ocupada com os resultados de outra instrução (linhas ainda não lidas): " +
                     e->second.pendentes->textos.front() + "\nInstrução: " + std::string(sql);
    erro.estadoSql = "HY000";
    erro.origem = "Conexao";
    throw ErroBanco({erro});
}

// A reader's cursor that keeps its statement's text in the connection's list while rows remain.
class CursorVigiado : public CursorMotor {
  public:
    // Relies on the members' declaration order: p_ must be set before item_ inserts through it,
    // because the parameter p has been moved from by then.
    CursorVigiado(std::unique_ptr<CursorMotor> c, std::shared_ptr<LeitoresPendentes> p, std::string_view sql)
        : c_(std::move(c)), p_(std::move(p)), item_(p_->textos.insert(p_->textos.end(), std::string(sql)))
    {
    }
    ~CursorVigiado() override { solta(); }
    CursorVigiado(const CursorVigiado&) = delete;
    CursorVigiado& operator=(const CursorVigiado&) = delete;
    const std::vector<DefinicaoCampo>& campos() const override { return c_->campos(); }
    std::optional<long long> totalLinhas() const override { return c_->totalLinhas(); }
    bool proxima(std::vector<Valor>& linha) override
    {
        // After the last row p_ is null, so further calls return false without touching the
        // engine's cursor. If the engine throws instead, the entry stays until this cursor is
        // destroyed.
        if (!p_) return false;
        if (c_->proxima(linha)) return true;
        solta();
        return false;
    }

  private:
    // Runs at the end of the rows and again on destruction; resetting p_ makes the second call do
    // nothing, as item_ is no longer valid.
    void solta()
    {
        if (!p_) return;
        p_->textos.erase(item_);
        p_.reset();
    }
    std::unique_ptr<CursorMotor> c_;
    std::shared_ptr<LeitoresPendentes> p_;
    std::list<std::string>::iterator item_;
};
} // namespace

void DefineRegraResultadosPendentes(bool ligada)
{
    gRegraPendentes = ligada;
}

bool RegraResultadosPendentesLigada()
{
    return gRegraPendentes;
}

void PermiteVariosResultados(Conexao& conexao, bool permite)
{
    // Creates the entry when missing, so the permission can be given before the connection is
    // opened.
    estados()[&conexao].variosResultados = permite;
}

// The base class is initialised before erros_, so the list is read for number, text and origin
// before it is moved.
ErroBanco::ErroBanco(std::vector<ErroProvedor> erros)
    : ErroSistema(erros.empty() ? kErroFalhaGeral : erros.front().numero, descricaoDe(erros),
                  erros.empty() ? std::string() : erros.front().origem),
      erros_(std::move(erros))
{
}

bool ErroBancoEmUso(const ErroSistema& e)
{
    // rfind from position 0 is a prefix test, so more text may follow the message.
    // ErroConexaoFechada compares the whole description.
    return e.numero() == kErroBancoEmUso || e.descricao().rfind(kMsgBancoEmUso, 0) == 0;
}

bool ErroConexaoFechada(const ErroSistema& e)
{
    return e.numero() == kErroConexaoFechada || e.descricao() == kMsgConexaoFechada;
}

Conexao::~Conexao()
{
    fecha();
    estados().erase(this);
}

// Each operation starts with an empty list, so after a success there are no old errors. Exceptions
// other than ErroBanco pass through unrecorded.
template <class F> auto Conexao::comErros(F f) -> decltype(f())
{
    erros_.clear();
    try {
        return f();
    } catch (const ErroBanco& e) {
        erros_ = e.erros();
        throw;
    }
}

// Receives an engine already built: if its constructor throws, this never runs and the connection
// stays closed. The time-out is passed on here because it may have been set while closed.
void Conexao::liga(std::unique_ptr<Motor> m)
{
    motor_ = std::move(m);
    if (auto e = estados().find(this); e != estados().end())
        e->second.pendentes.reset(); // the readers of an earlier opening hold nothing on this one
    motor_->defineTempoLimite(tempoLimite_);
    profundidade_ = 0;
    condenada_ = false;
}

void Conexao::abreSqlite(const std::filesystem::path& arquivo, bool criaSeFaltar)
{
    // The old connection goes first, so it is lost even when the new one fails to open.
    fecha();
    comErros([&] { liga(std::make_unique<MotorSqlite>(*this, arquivo, criaSeFaltar)); });
}

void Conexao::abreOdbc(const std::string& stringConexao)
{
    fecha();
    comErros([&] {
        liga(fabricaOdbc() ? fabricaOdbc()(stringConexao) : std::make_unique<MotorOdbc>(stringConexao));
    });
}

// Also runs from the destructor, hence the swallowed rollback error. It does not go through
// comErros, so errosProvedor() still shows the last failure after closing.
void Conexao::fecha()
{
    if (motor_ && profundidade_ > 0) {
        try {
            motor_->desfazTransacao();
        } catch (const ErroBanco&) {
            // the connection is going away; its transaction ends with it
        }
    }
    motor_.reset();
    profundidade_ = 0;
    condenada_ = false;
}

long long Conexao::executa(std::string_view sql)
{
    return comErros([&] {
        if (!motor_) throw erroSimples(kErroConexaoFechada, kMsgConexaoFechada);
        exigeSemPendentes(this, sql);
        return motor_->executaLote(sql).linhasAfetadas;
    });
}

Recordset Conexao::consulta(std::string_view sql)
{
    return comErros([&] {
        if (!motor_) throw erroSimples(kErroConexaoFechada, kMsgConexaoFechada);
        exigeSemPendentes(this, sql);
        auto r = motor_->executaLote(sql);
        return r.recordset ? std::move(*r.recordset) : Recordset();
    });
}

std::unique_ptr<CursorMotor> Conexao::cursor(std::string_view sql, bool contado)
{
    return comErros([&] {
        if (!motor_) throw erroSimples(kErroConexaoFechada, kMsgConexaoFechada);
        exigeSemPendentes(this, sql);
        auto c = contado ? motor_->abreCursorContado(sql) : motor_->abreCursor(sql);
        // A cursor opened while the rule is off is never listed, even if the rule is turned on
        // before its last row.
        if (!c || !gRegraPendentes) return c;
        auto& pendentes = estados()[this].pendentes;
        if (!pendentes) pendentes = std::make_shared<LeitoresPendentes>();
        return std::unique_ptr<CursorMotor>(std::make_unique<CursorVigiado>(std::move(c), pendentes, sql));
    });
}

Leitor Conexao::leitor(std::string_view sql)
{
    std::unique_ptr<CursorMotor> c = cursor(sql);
    return c ? Leitor(std::move(c)) : Leitor();
}

std::unique_ptr<CursorMotor> Motor::abreCursor(std::string_view sql)
{
    ResultadoLote r = executaLote(sql);
    return r.recordset ? CursorDeRecordset(std::move(*r.recordset)) : nullptr;
}

int Conexao::iniciaTransacao()
{
    return comErros([&] {
        if (!motor_) throw erroSimples(kErroConexaoFechada, kMsgConexaoFechada);
        if (profundidade_ == 0) {
            motor_->iniciaTransacao();
            condenada_ = false;
        }
        // The depth rises only after the engine has begun, so a failed start leaves it at 0.
        return ++profundidade_;
    });
}

void Conexao::confirma()
{
    comErros([&] {
        if (!motor_ || profundidade_ == 0)
            throw erroSimples(kErroSemTransacao, "Nenhuma transação ativa para confirmar.");
        // An inner level only lowers the count; nothing reaches the engine.
        if (profundidade_ > 1) {
            --profundidade_;
            return;
        }
        // Example: two iniciaTransacao, then desfaz, bring the depth to 1 and doom the
        // transaction; confirma then rolls back and raises. The state is cleared first, so it
        // stays consistent even if the rollback throws.
        if (condenada_) {
            profundidade_ = 0;
            condenada_ = false;
            motor_->desfazTransacao();
            throw erroSimples(kErroTransacaoAbortada,
                              "A transação foi desfeita por um nível interno e não pôde ser confirmada.");
        }
        profundidade_ = 0;
        try {
            motor_->confirmaTransacao();
        } catch (const ErroBanco&) {
            // a failed commit must not leave the transaction open behind a depth of 0
            try {
                motor_->desfazTransacao();
            } catch (const ErroBanco&) {
            }
            // The inner handler has ended by now, so this rethrows the commit's error, not the
            // rollback's.
            throw;
        }
    });
}

void Conexao::desfaz()
{
    comErros([&] {
        if (!motor_ || profundidade_ == 0)
            throw erroSimples(kErroSemTransacao, "Nenhuma transação ativa para desfazer.");
        if (profundidade_ > 1) {
            // Undo everything now; what runs until the outermost level ends is undone with it.
            --profundidade_;
            // A new engine transaction starts at once; without it, the outer levels' later
            // statements would run outside one and be kept.
            motor_->desfazTransacao();
            motor_->iniciaTransacao();
            condenada_ = true;
            return;
        }
        profundidade_ = 0;
        condenada_ = false;
        motor_->desfazTransacao();
    });
}

void Conexao::defineTempoLimite(int segundos)
{
    // A negative value means no limit, like 0. The value is kept even while closed, for liga() to
    // apply on opening.
    tempoLimite_ = segundos < 0 ? 0 : segundos;
    if (motor_) motor_->defineTempoLimite(tempoLimite_);
}

} // namespace ambrel::db
