// The forward-only, read-only record set: it steps through the engine's result (SQLite step, ODBC
// fetch) and holds only the current row, as ADO's forward-only cursor does, so that walking a query
// whose size grows with the month keeps memory flat. Fields read exactly as a Recordset's (Campo);
// there is no moving back, Find, Sort or Clone: use the buffered Recordset where those are needed.
//
//     db::Leitor rs = gConexao.leitor("SELECT CD_PROD, DS_PROD FROM EST_PROD ORDER BY CD_PROD");
//     for (; !rs.eof(); rs.moveNext())
//         usa(rs["CD_PROD"].inteiro(), rs["DS_PROD"].textoOu(""));
//
// A failure while stepping raises the engine's ErroBanco from moveNext (never a silent end of rows).
// The engine's statement stays open until the reader reaches EOF or is closed or destroyed; other
// statements may run on the same connection meanwhile (on SQL Server through ODBC this needs Multiple
// Active Result Sets, "MARS_Connection=yes" in the connection string, as ADO's hidden second
// connection did for the original program).
#pragma once

#include "platform/db/recordset.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ambrel::db {

constexpr int kErroSomenteLeitura = 3251; // the operation is not supported by a forward-only reader

// The engine's side of a reader: the result's fields and a step to its next row.
class CursorMotor {
  public:
    virtual ~CursorMotor() = default;
    virtual const std::vector<DefinicaoCampo>& campos() const = 0;
    // Reads the next row into `linha` (one value per field); false after the last row.
    virtual bool proxima(std::vector<Valor>& linha) = 0;
    // The number of rows of the whole result, when the engine knows it before the walk (a result
    // already in memory or set apart by the engine); empty otherwise.
    virtual std::optional<long long> totalLinhas() const { return std::nullopt; }
};

// A cursor over rows already in memory: the engines' results that cannot be stepped (a batch of
// several statements, a stored procedure) and the tests' fabricated rows.
std::unique_ptr<CursorMotor> CursorDeRecordset(Recordset rs);

// A cursor that reads its source to the end at once, keeping the rows in a temporary file, and gives
// them back one at a time: the source's statement is over before the walk starts (so others may run
// while it is walked, on any engine), and memory holds one row however many the result has. For a
// month-sized result walked beside another query. Raises ErroSistema when the temporary file cannot
// be written or read.
std::unique_ptr<CursorMotor> CursorGuardado(std::unique_ptr<CursorMotor> origem);

class Leitor : private LinhaCampos {
  public:
    // A closed reader (a statement that returned no result set).
    Leitor() = default;
    // An open reader standing on the cursor's first row (EOF when it has none).
    explicit Leitor(std::unique_ptr<CursorMotor> cursor);
    Leitor(Leitor&&) noexcept = default;
    Leitor& operator=(Leitor&&) noexcept = default;
    ~Leitor() = default;

    bool aberto() const { return cursor_ != nullptr || fimLido_; }
    // Releases the engine's statement; the reader then stands at EOF.
    void fecha();

    size_t numCampos() const { return campos_.size(); }
    const DefinicaoCampo& definicao(size_t i) const;
    std::optional<size_t> indiceCampo(std::string_view nome) const;
    bool temCampo(std::string_view nome) const { return indiceCampo(nome).has_value(); }
    // Unknown names raise error 3265 naming the field; reading at EOF raises 3021.
    Campo campo(std::string_view nome) const;
    Campo campo(size_t i) const;
    Campo operator[](std::string_view nome) const { return campo(nome); }

    bool eof() const { return eof_; }
    // The result's row count when the engine gave it with the cursor (see CursorMotor::totalLinhas).
    std::optional<long long> totalLinhas() const { return total_; }
    // Steps to the next row; at EOF raises error 3021.
    void moveNext();

  private:
    void le();
    const DefinicaoCampo& definicaoCampo(size_t coluna) const override { return definicao(coluna); }
    const Valor& valorCampo(size_t coluna) const override;
    void defineValorCampo(size_t coluna, const Valor& v) override;

    // A name's index remembered by where the caller's text lies: the writers read the same fields
    // through the same literals on every row, and a hit costs a comparison instead of a hash. The
    // text is compared with the field's key on every hit, so a reused buffer never gets the index of
    // another field (and a reader moved from, whose keys are gone, never hits).
    struct Atalho {
        const char* texto = nullptr;
        size_t indice = 0;
    };
    static constexpr unsigned kBitsAtalhos = 8;
    static constexpr size_t kAtalhos = size_t{1} << kBitsAtalhos;

    std::unique_ptr<CursorMotor> cursor_;
    std::vector<DefinicaoCampo> campos_;
    IndiceNomesCampos indice_;
    std::vector<std::string> chaves_; // each field's key in indice_, by position
    mutable std::array<Atalho, kAtalhos> atalhos_{};
    std::vector<Valor> linha_;
    bool eof_ = true;
    bool fimLido_ = false; // opened, and the cursor was released at its end
    std::optional<long long> total_;
};

} // namespace ambrel::db
