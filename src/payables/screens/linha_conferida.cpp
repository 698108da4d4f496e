// The check that a row is still as loaded (see linha_conferida.h).
#include "payables/screens/linha_conferida.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "payables/engines/comum.h"

namespace ambrel {

namespace {

// The date as a literal of its own precision: a plain date, or the date with its time.
std::string literalData(const DataHora& d)
{
    return FormataDataSql(std::optional<DataHora>(d), false, d.hora != 0 || d.minuto != 0 || d.segundo != 0);
}

} // namespace

std::string CondicaoConferida(const std::string& col, Conferencia modo, const db::Valor& v)
{
    if (v.nulo()) return " AND " + col + " IS NULL";
    switch (modo) {
    case Conferencia::Inteiro:
        return " AND " + col + " = " + Sql(v.inteiro());
    case Conferencia::Texto:
        return " AND " + col + " = " + TextoSql(v.texto());
    case Conferencia::Valor:
        return " AND ABS(" + col + " - (" + NumeroSql(v.decimal()) + ")) < 0.005";
    case Conferencia::Data: {
        const std::string d = literalData(v.dataHora());
        return " AND " + col + " >= " + d + " AND " + col + " < DATEADD(SECOND, 1, " + d + ")";
    }
    }
    return {};
}

} // namespace ambrel
