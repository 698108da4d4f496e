// The ODBC engine (unixODBC), for the server databases: SQL is sent exactly as written. Each column
// is fetched by the type the driver describes: integers, exact numerics as text into a Decimal,
// floating point by the shortest round-trip text of the double, date-times, texts (UTF-8, as the
// driver's client character set delivers them) and binaries. Errors carry every diagnostic record of
// the failing call (SQLGetDiagRec). Transactions switch autocommit off until commit or rollback.
#pragma once

#include "platform/db/conexao.h"

#include <memory>
#include <optional>
#include <string>

namespace ambrel::db {

struct Comando;

class MotorOdbc : public Motor {
  public:
    explicit MotorOdbc(const std::string& stringConexao);
    ~MotorOdbc() override;

    std::string nome() const override { return "odbc"; }
    ResultadoLote executaLote(std::string_view sql) override;
    std::unique_ptr<CursorMotor> abreCursor(std::string_view sql) override;
    // Counts the statement's rows first (a statement of its own); no count when the server will not.
    std::unique_ptr<CursorMotor> abreCursorContado(std::string_view sql) override;
    void iniciaTransacao() override;
    void confirmaTransacao() override;
    void desfazTransacao() override;
    void defineTempoLimite(int segundos) override { tempoLimite_ = segundos; }

  private:
    ResultadoLote executaLoteInteiro(std::string_view sql);
    void fimTransacao(bool confirma);
    std::unique_ptr<CursorMotor> cursor(std::string_view sql, std::optional<long long> total);
    // Allocates the statement and runs the text; raises on failure.
    short executaDireto(Comando& c, std::string_view sql);

    void* env_ = nullptr; // SQLHENV
    void* dbc_ = nullptr; // SQLHDBC
    int tempoLimite_ = 0;
    bool emTransacao_ = false; // autocommit off: the program's transaction is open
    std::shared_ptr<void> vivo_ = std::make_shared<int>(0); // expires when the connection closes
};

} // namespace ambrel::db
