// The connection: engine-independent state (transaction depth, time-out, provider errors).
#include "platform/db/conexao.h"

#include "platform/db/motor_odbc.h"
#include "platform/db/motor_sqlite.h"

namespace ambrel::db {

namespace {
std::string descricaoDe(const std::vector<ErroProvedor>& erros)
{
    return erros.empty() ? std::string("Falha não especificada do provedor.") : erros.front().descricao;
}

ErroBanco erroSimples(int numero, std::string descricao)
{
    ErroProvedor e;
    e.numero = numero;
    e.descricao = std::move(descricao);
    e.origem = "Conexao";
    return ErroBanco({e});
}
} // namespace

ErroBanco::ErroBanco(std::vector<ErroProvedor> erros)
    : ErroSistema(erros.empty() ? kErroFalhaGeral : erros.front().numero, descricaoDe(erros),
                  erros.empty() ? std::string() : erros.front().origem),
      erros_(std::move(erros))
{
}

Conexao::~Conexao()
{
    fecha();
}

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

void Conexao::liga(std::unique_ptr<Motor> m)
{
    motor_ = std::move(m);
    motor_->defineTempoLimite(tempoLimite_);
    profundidade_ = 0;
    condenada_ = false;
}

void Conexao::abreSqlite(const std::filesystem::path& arquivo, bool criaSeFaltar)
{
    fecha();
    comErros([&] { liga(std::make_unique<MotorSqlite>(*this, arquivo, criaSeFaltar)); });
}

void Conexao::abreOdbc(const std::string& stringConexao)
{
    fecha();
    comErros([&] { liga(std::make_unique<MotorOdbc>(stringConexao)); });
}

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
        if (!motor_) throw erroSimples(kErroConexaoFechada, "A conexão com o banco de dados está fechada.");
        return motor_->executaLote(sql).linhasAfetadas;
    });
}

Recordset Conexao::consulta(std::string_view sql)
{
    return comErros([&] {
        if (!motor_) throw erroSimples(kErroConexaoFechada, "A conexão com o banco de dados está fechada.");
        auto r = motor_->executaLote(sql);
        return r.recordset ? std::move(*r.recordset) : Recordset();
    });
}

std::unique_ptr<CursorMotor> Conexao::cursor(std::string_view sql, bool contado)
{
    return comErros([&] {
        if (!motor_) throw erroSimples(kErroConexaoFechada, "A conexão com o banco de dados está fechada.");
        return contado ? motor_->abreCursorContado(sql) : motor_->abreCursor(sql);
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
        if (!motor_) throw erroSimples(kErroConexaoFechada, "A conexão com o banco de dados está fechada.");
        if (profundidade_ == 0) {
            motor_->iniciaTransacao();
            condenada_ = false;
        }
        return ++profundidade_;
    });
}

void Conexao::confirma()
{
    comErros([&] {
        if (!motor_ || profundidade_ == 0)
            throw erroSimples(kErroSemTransacao, "Nenhuma transação ativa para confirmar.");
        if (profundidade_ > 1) {
            --profundidade_;
            return;
        }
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
    tempoLimite_ = segundos < 0 ? 0 : segundos;
    if (motor_) motor_->defineTempoLimite(tempoLimite_);
}

} // namespace ambrel::db
