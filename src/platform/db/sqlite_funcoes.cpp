// Placeholder: registers nothing yet.
#include "platform/db/sqlite_funcoes.h"

#include <sqlite3.h>

namespace ambrel::db {

int RegistraFuncoesSqlite(sqlite3*)
{
    return SQLITE_OK;
}

} // namespace ambrel::db
