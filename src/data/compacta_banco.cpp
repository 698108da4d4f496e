// Compaction of the embedded database file.
#include "data/compacta_banco.h"

#include <sqlite3.h>

#include <string>

#include "platform/db/conexao.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/erro.h"

namespace ambrel {

namespace fs = std::filesystem;

namespace {

constexpr int kErroCompactacao = 9999;

[[noreturn]] void falha(const std::string& texto)
{
    throw ErroSistema(kErroCompactacao, texto, "CompactaBancoEmbutido");
}

// An open database handle, closed on every way out.
class Banco {
  public:
    Banco(const fs::path& arquivo, int modo)
    {
        if (sqlite3_open_v2(arquivo.c_str(), &db_, modo, nullptr) != SQLITE_OK)
            falha("Não foi possível abrir " + arquivo.string() + ": " + erro());
        db::RegistraFuncoesSqlite(db_);
        sqlite3_busy_timeout(db_, db::MotorSqlite::esperaBloqueio());
    }
    ~Banco() { sqlite3_close(db_); }
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    std::string erro() const { return db_ ? sqlite3_errmsg(db_) : "sem memória"; }

    // Runs a statement with an optional text argument; returns the first column of its first row.
    std::string executa(const char* sql, const std::string* argumento = nullptr)
    {
        sqlite3_stmt* st = nullptr;
        const int preparo = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (preparo != SQLITE_OK) recusa(preparo);
        if (argumento) sqlite3_bind_text(st, 1, argumento->c_str(), -1, SQLITE_TRANSIENT);
        std::string primeiro;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
            primeiro = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) recusa(rc);
        return primeiro;
    }

  private:
    [[noreturn]] void recusa(int rc) const
    {
        if ((rc & 0xFF) == SQLITE_BUSY) falha(std::string(db::kMsgBancoEmUso) + " (" + erro() + ")");
        falha(erro());
    }

    sqlite3* db_ = nullptr;
};

} // namespace

void CompactaBancoEmbutido(const fs::path& arquivo)
{
    try {
        if (!fs::is_regular_file(arquivo))
            falha("Arquivo do banco de dados não encontrado: " + arquivo.string());
        // Never created: a missing file must not become an empty database.
        Banco banco(arquivo, SQLITE_OPEN_READWRITE);
        std::string r = banco.executa("PRAGMA integrity_check");
        if (r != "ok") falha("O banco de dados está danificado: " + r);
        // The engine takes its exclusive lock for the whole compaction: a station inside a
        // transaction makes it answer busy (after the wait every statement allows), and it then
        // changes nothing.
        banco.executa("VACUUM");
        r = banco.executa("PRAGMA integrity_check");
        if (r != "ok") falha("O banco de dados compactado está danificado: " + r);
    } catch (const ErroSistema&) {
        throw;
    } catch (const std::exception& e) {
        falha(e.what());
    }
}

} // namespace ambrel
