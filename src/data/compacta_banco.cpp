// Compaction of the embedded database file.
#include "data/compacta_banco.h"

#include <sqlite3.h>

#include <string>
#include <system_error>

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
    }
    ~Banco() { sqlite3_close(db_); }
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    std::string erro() const { return db_ ? sqlite3_errmsg(db_) : "sem memória"; }

    // Runs a statement with an optional text argument; returns the first column of its first row.
    std::string executa(const char* sql, const std::string* argumento = nullptr)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) falha(erro());
        if (argumento) sqlite3_bind_text(st, 1, argumento->c_str(), -1, SQLITE_TRANSIENT);
        std::string primeiro;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
            primeiro = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) falha(erro());
        return primeiro;
    }

  private:
    sqlite3* db_ = nullptr;
};

void removeSeExiste(const fs::path& p)
{
    std::error_code ec;
    fs::remove(p, ec);
}

} // namespace

void CompactaBancoEmbutido(const fs::path& arquivo, const fs::path& pastaTrabalho)
{
    const fs::path copia = pastaTrabalho / kArquivoCompactado;
    fs::path provisorio = arquivo;
    provisorio += ".compactado";
    try {
        if (!fs::is_regular_file(arquivo))
            falha("Arquivo do banco de dados não encontrado: " + arquivo.string());
        std::error_code ec;
        if (fs::exists(copia, ec) && !fs::remove(copia, ec))
            falha("Não foi possível excluir " + copia.string());
        {
            Banco origem(arquivo, SQLITE_OPEN_READWRITE);
            const std::string destino = copia.string();
            origem.executa("VACUUM INTO ?", &destino);
        }
        {
            Banco conferida(copia, SQLITE_OPEN_READONLY);
            std::string r = conferida.executa("PRAGMA integrity_check");
            if (r != "ok") falha("A cópia compactada do banco de dados está danificada: " + r);
        }
        // The copy may be on another file system: it is first copied beside the original, where the
        // rename that replaces the original is atomic.
        fs::copy_file(copia, provisorio, fs::copy_options::overwrite_existing);
        fs::rename(provisorio, arquivo);
        removeSeExiste(copia);
    } catch (const ErroSistema&) {
        removeSeExiste(provisorio);
        removeSeExiste(copia);
        throw;
    } catch (const std::exception& e) {
        removeSeExiste(provisorio);
        removeSeExiste(copia);
        falha(e.what());
    }
}

} // namespace ambrel
