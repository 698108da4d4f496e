// Date literals by engine.
#include "data/data_sql.h"

#include <cctype>
#include <ctime>

#include "data/conexao.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// Turns a date, or the lack of one, into a literal for the connected engine. The FormataDataSql
// overloads reduce their input to an Argumento that is absent, null or a date, and formata picks
// the branch by the profile's database type. An absent date is filled from gRelogioServidor or,
// for the remaining engines, from gRelogioMaquina; a null one gives an empty text. The server
// clock sends a query on the shared connection, so formatting without a date may reach the
// database.
DataHora agoraMaquina()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Upper-cased so that the comparisons hold however the profile spells the type; it is read again
// at each call.
std::string tipo()
{
    std::string t = gPerfil.gTipoBanco;
    for (char& c : t)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// Midnight cannot be told from a date without a time: 00:00:00 gives false.
bool temHora(const DataHora& d)
{
    return d.hora != 0 || d.minuto != 0 || d.segundo != 0;
}

// The platform's text of a date-time: the short date, and the time when it has one.
std::string textoPlataforma(const DataHora& d)
{
    return temHora(d) ? d.formata("dd/mm/yyyy hh:nn:ss") : d.formata("dd/mm/yyyy");
}

// The engine's pattern in DataHora::formata's notation ("mm" after "hh" is minutes there: "nn").
std::string padrao(const std::string& formatoSql)
{
    std::string p = formatoSql;
    // Only the "mm" right after "hh:" changes, so the month keeps its own: "dd/mm/yyyy hh:mm:ss"
    // becomes "dd/mm/yyyy hh:nn:ss".
    size_t h = p.find("hh:mm");
    if (h != std::string::npos) p.replace(h, 5, "hh:nn");
    return p;
}

// Ausente, the default, means "use the clock", while Nulo yields an empty text; mixing them up
// would turn a null date into today.
struct Argumento {
    enum class Tipo { Ausente, Nulo, Data } tipo = Tipo::Ausente;
    DataHora data;
    bool comHoraPropria = false; // the given text already carried a time
};

std::string formata(const Argumento& a, bool bare, bool comHora, bool fimDia)
{
    const std::string t = tipo();
    const std::string& D = gDelimitadorDataIni;
    const std::string F = padrao(gFormatoDataSql);

    if (t == "ORACLE") {
        if (a.tipo == Argumento::Tipo::Nulo) return {};
        // The server's date comes as TO_CHAR(SYSDATE) in the engine's pattern: a date without a time.
        DataHora d = a.tipo == Argumento::Tipo::Data ? a.data : gRelogioServidor().soData();
        if (bare) return textoPlataforma(d);
        // The value is written with the converted pattern but the server receives the original
        // one. With "dd/mm/yyyy" and an apostrophe as delimiter, 5 March 2024 gives
        // TO_DATE('05/03/2024','dd/mm/yyyy').
        return "TO_DATE(" + D + d.formata(F) + D + "," + D + gFormatoDataSql + D + ")";
    }
    if (t == "SQL SERVER" || t == "SQLITE") {
        const bool iso = t == "SQLITE";
        const std::string dia = iso ? "yyyy-mm-dd" : "mm/dd/yyyy";
        if (a.tipo == Argumento::Tipo::Nulo) return {};
        if (a.tipo == Argumento::Tipo::Ausente) {
            DataHora d = gRelogioServidor();
            if (bare) {
                std::string s = textoPlataforma(d) + " ";
                // textoPlataforma drops a midnight time, so it is added back when the time was
                // asked for: "05/03/2024 " becomes "05/03/2024 00:00:00".
                if (!temHora(d) && comHora) s += d.formata("hh:nn:ss");
                return s;
            }
            // Without a date, comHora wins over fimDia; with a given date, the later test makes
            // fimDia win.
            if (comHora) return D + d.formata(dia + " hh:nn:ss") + D;
            if (fimDia) return D + d.formata(dia + " 23:59:59") + D;
            return D + d.formata(dia) + D;
        }
        DataHora d = a.data;
        std::string p = iso ? "yyyy-mm-dd" : F;
        if (comHora) {
            // A date without its own time takes the server's current time; one that came with a
            // time keeps it.
            if (!a.comHoraPropria) {
                DataHora s = gRelogioServidor();
                d.hora = s.hora;
                d.minuto = s.minuto;
                d.segundo = s.segundo;
            }
            p = dia + " hh:nn:ss";
        }
        if (fimDia) p = dia + " 23:59:59";
        return D + d.formata(p) + D;
    }
    if (t == "POSTGRESQL") {
        if (a.tipo == Argumento::Tipo::Nulo) return {};
        if (a.tipo == Argumento::Tipo::Ausente) {
            DataHora d = gRelogioServidor().soData();
            if (bare) return textoPlataforma(d);
            return D + d.formata(F) + D;
        }
        return D + a.data.formata(F) + D;
    }
    // MSDE, the Access types, DB2: the machine's date.
    if (a.tipo == Argumento::Tipo::Nulo) return {};
    DataHora d = a.tipo == Argumento::Tipo::Data ? a.data : gRelogioMaquina().soData();
    if (bare) return textoPlataforma(d);
    return D + d.formata(F) + D;
}

} // namespace

DataHora DataServidor()
{
    const std::string t = tipo();
    std::string sql;
    if (t == "ORACLE")
        sql = "Select TO_CHAR(SYSDATE, " + gDelimitadorDataIni + gFormatoDataSql + gDelimitadorDataIni +
              ") FROM DUAL";
    else if (t == "POSTGRESQL")
        sql = "SELECT Current_Date";
    else
        sql = "SELECT GETDATE()";
    // Runs straight on gConexao without opening it, so the connection must already be open.
    db::Recordset rs = gConexao.consulta(sql);
    if (rs.aberto() && !rs.eof() && rs.numCampos() > 0 && !rs.campo(size_t{0}).nulo()) {
        const db::Valor& v = rs.campo(size_t{0}).valor();
        // A native date is returned directly; a value that came as text is tried as ISO first,
        // then as dd/mm/yyyy.
        if (v.tipo() == db::TipoValor::DataHora) return v.dataHora();
        std::string s = v.texto();
        if (auto d = DataHora::deIso(s)) return *d;
        if (auto d = DataHora::deTextoBr(s)) return *d;
    }
    // No row, a null or an unreadable text raises instead of falling back on the machine's clock.
    throw ErroSistema(13, "Data do servidor não pôde ser lida");
}

// The lambda puts the query off until a date is needed, so nothing is sent at start-up.
std::function<DataHora()> gRelogioServidor = [] { return DataServidor(); };
std::function<DataHora()> gRelogioMaquina = [] { return agoraMaquina(); };

std::string FormataDataSql(bool bare, bool comHora, bool fimDia)
{
    return formata({}, bare, comHora, fimDia);
}

std::string FormataDataSql(const std::optional<DataHora>& data, bool bare, bool comHora, bool fimDia)
{
    Argumento a;
    if (!data) {
        a.tipo = Argumento::Tipo::Nulo;
    } else {
        a.tipo = Argumento::Tipo::Data;
        a.data = *data;
        // A value at exactly midnight counts as having no time, so comHora will fill in the
        // server's.
        a.comHoraPropria = temHora(*data);
    }
    return formata(a, bare, comHora, fimDia);
}

std::string FormataDataSql(std::string_view texto, bool bare, bool comHora, bool fimDia)
{
    if (texto.find_first_not_of(' ') == std::string_view::npos) return formata({}, bare, comHora, fimDia);
    auto d = DataHora::deTextoBr(texto);
    if (!d) throw ErroSistema(13, "Tipos incompatíveis: \"" + std::string(texto) + "\" não é uma data");
    Argumento a;
    a.tipo = Argumento::Tipo::Data;
    a.data = *d;
    std::string_view t = texto;
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    // "dd/mm/yyyy" is 10 characters, so a longer text is taken to carry a time, even 00:00:00,
    // which temHora would miss.
    a.comHoraPropria = t.size() > 10;
    return formata(a, bare, comHora, fimDia);
}

} // namespace ambrel
