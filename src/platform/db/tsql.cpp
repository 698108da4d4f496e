// Placeholder translation: the text passes through as one statement.
#include "platform/db/tsql.h"

namespace ambrel::db {

std::vector<InstrucaoSql> TraduzTsql(std::string_view tsql)
{
    InstrucaoSql i;
    i.sql = std::string(tsql);
    return {i};
}

} // namespace ambrel::db
