#include "platform/db/cache_sqlite.h"

#include <sqlite3.h>

namespace ambrel::db {

namespace {

sqlite3_pcache_methods2 gCachePadrao{}; // the library's page cache, which does all the work

void tamanhoLimitado(sqlite3_pcache* cache, int paginas)
{
    gCachePadrao.xCachesize(cache, paginas > kPaginasCacheSqlite ? kPaginasCacheSqlite : paginas);
}

} // namespace

bool LimitaCachesSqlite()
{
    // Both calls fail once the library is initialised (its first open), leaving it as it was.
    static const bool instalado = [] {
        if (sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &gCachePadrao) != SQLITE_OK || !gCachePadrao.xCachesize)
            return false;
        sqlite3_pcache_methods2 limitado = gCachePadrao;
        limitado.xCachesize = tamanhoLimitado;
        return sqlite3_config(SQLITE_CONFIG_PCACHE2, &limitado) == SQLITE_OK;
    }();
    return instalado;
}

} // namespace ambrel::db
