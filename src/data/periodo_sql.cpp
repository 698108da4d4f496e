// Period conditions by engine.
#include "data/periodo_sql.h"

#include "data/conexao.h"
#include "data/data_sql.h"
#include "platform/db/sqlite_funcoes.h"

#include <optional>

namespace ambrel {

// Writes the SQL conditions that limit a date column to whole days, in one of two shapes chosen by
// MotorEmbutidoSql from the database type in gPerfil. The text overloads build the server's
// condition first, because that step refuses a text that is no date, and return it unless the
// embedded engine is in use.
bool MotorEmbutidoSql()
{
    return db::MaiusculasLatin1(gPerfil.gTipoBanco) == "SQLITE";
}

std::string PeriodoDiasSql(const std::string& coluna, const DataHora& inicio, const DataHora& fim)
{
    // On the embedded engine, 1 to 31 March becomes >= 1 March and < 1 April.
    const DataHora primeiro = inicio.soData(), ultimo = fim.soData();
    if (MotorEmbutidoSql())
        return "(" + coluna + " >= " + FormataDataSql(std::optional<DataHora>(primeiro)) + " AND " + coluna +
               " < " + FormataDataSql(std::optional<DataHora>(ultimo.maisDias(1))) + ")";
    return coluna + " BETWEEN " + FormataDataSql(std::optional<DataHora>(primeiro)) + " AND " +
           FormataDataSql(std::optional<DataHora>(ultimo), false, false, true);
}

std::string PeriodoDiasSql(const std::string& coluna, std::string_view inicio, std::string_view fim)
{
    // on a server the literals of FormataDataSql as they always were; they refuse a text that is no date
    const std::string servidor =
        coluna + " BETWEEN " + FormataDataSql(inicio) + " AND " + FormataDataSql(fim, false, false, true);
    if (!MotorEmbutidoSql()) return servidor;
    auto dia = [](std::string_view texto) {
        // A blank text stands for the server's date; the overload called below removes its time.
        if (texto.find_first_not_of(' ') == std::string_view::npos) return gRelogioServidor();
        // Dereferenced without a test, because FormataDataSql has already refused a text that is
        // no date.
        return *DataHora::deTextoBr(texto);
    };
    return PeriodoDiasSql(coluna, dia(inicio), dia(fim));
}

std::string AteODiaSql(const std::string& coluna, std::string_view fim)
{
    // the server's literal first: it refuses a text that is no date
    const std::string servidor = coluna + " <= " + FormataDataSql(fim, false, false, true);
    if (!MotorEmbutidoSql()) return servidor;
    const DataHora ultimo = fim.find_first_not_of(' ') == std::string_view::npos ? gRelogioServidor()
                                                                                  : *DataHora::deTextoBr(fim);
    // An upper day of 31 March gives "< 1 April", which takes in every time of the 31st.
    return coluna + " < " + FormataDataSql(std::optional<DataHora>(ultimo.soData().maisDias(1)));
}

} // namespace ambrel
