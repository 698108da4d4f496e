// Calendar dates and date-times without time zones, as the database and the tax files see them.
// A DataHora with hour, minute and second zero is a plain date.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

struct DataHora {
    int ano = 1900, mes = 1, dia = 1;
    int hora = 0, minuto = 0, segundo = 0;

    static bool bissexto(int ano);
    static int diasNoMes(int mes, int ano);
    bool valida() const;

    // "dd/mm/yyyy" (also "d/m/yyyy") or "mm/yyyy" (the first day of that month), with an optional
    // " hh:mm[:ss]"; nullopt when the text is not a valid date.
    static std::optional<DataHora> deTextoBr(std::string_view s);
    // ISO "yyyy-mm-dd[ hh:mm:ss]" (also with 'T' and fractional seconds), as the embedded database stores it.
    static std::optional<DataHora> deIso(std::string_view s);

    DataHora soData() const { return {ano, mes, dia}; }
    DataHora maisDias(long n) const;
    // Adds months; a day the target month lacks becomes its last day.
    DataHora maisMeses(int n) const;
    DataHora primeiroDiaMes() const { return {ano, mes, 1}; }
    DataHora ultimoDiaMes() const { return {ano, mes, diasNoMes(mes, ano)}; }
    // Days since 1970-01-01.
    long diasEpoca() const;
    static DataHora deDiasEpoca(long dias);

    // Format by pattern: dd, mm, yyyy, yy, hh, nn (minutes), ss; other characters are copied.
    std::string formata(std::string_view padrao) const;
    std::string iso() const; // yyyy-mm-dd or yyyy-mm-dd hh:mm:ss when it has a time
    std::string textoBr() const { return formata("dd/mm/yyyy"); } // dd/mm/yyyy

    friend constexpr auto operator<=>(const DataHora&, const DataHora&) = default;
};

} // namespace ambrel
