// Calendar arithmetic and date text forms (see data_hora.h).
#include "platform/data_hora.h"

#include <charconv>
#include <cstdio>

namespace ambrel {

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool DataHora::bissexto(int a)
{
    return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
}

int DataHora::diasNoMes(int m, int a)
{
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the index inside the table; with 0 days, no day of such a month can be valid.
    if (m < 1 || m > 12) return 0;
    return m == 2 && bissexto(a) ? 29 : dias[m - 1];
}

// The text readers store whatever integers they find, so this is where ranges are enforced. The
// month is tested before its length is looked up.
bool DataHora::valida() const
{
    return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= diasNoMes(mes, ano) &&
           hora >= 0 && hora < 24 && minuto >= 0 && minuto < 60 && segundo >= 0 && segundo < 60;
}

namespace {
// The whole text must be one integer: from_chars skips no blanks, accepts no '+', and reports
// overflow as an error. A '-' does pass, so negative values are left for valida() to refuse.
bool numero(std::string_view s, int& v)
{
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits "a<sep>b<sep>c" into at most n parts.
int partes(std::string_view s, char sep, std::string_view* out, int n)
{
    // Empty parts count: "1//2" gives three, and numero then refuses the middle one. The parts are
    // views into the caller's text. A text without the separator gives 1.
    int k = 0;
    while (k < n) {
        size_t p = s.find(sep);
        out[k++] = s.substr(0, p);
        if (p == std::string_view::npos) return k;
        s.remove_prefix(p + 1);
    }
    return -1; // too many parts
}

// May leave d partly filled on failure, so callers drop it. Ranges are left to valida().
bool leHora(std::string_view s, DataHora& d)
{
    std::string_view p[3];
    int n = partes(s, ':', p, 3);
    if (n < 2) return false;
    std::string_view seg = n == 3 ? p[2] : "0";
    size_t ponto = seg.find('.');
    // Fractions are cut, not rounded: "59.9" stays 59 and cannot spill into the next minute.
    if (ponto != std::string_view::npos) seg = seg.substr(0, ponto);
    return numero(p[0], d.hora) && numero(p[1], d.minuto) && numero(seg, d.segundo);
}
} // namespace

std::optional<DataHora> DataHora::deTextoBr(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    DataHora d;
    // The first blank splits date from time, so a second blank would stay at the front of the hour
    // and make numero fail.
    size_t esp = s.find(' ');
    if (esp != std::string_view::npos) {
        if (!leHora(s.substr(esp + 1), d)) return std::nullopt;
        s = s.substr(0, esp);
    }
    std::string_view p[3];
    int n = partes(s, '/', p, 3);
    if (n == 3) {
        if (p[2].size() != 4 && p[2].size() != 2) return std::nullopt;
        if (!numero(p[0], d.dia) || !numero(p[1], d.mes) || !numero(p[2], d.ano)) return std::nullopt;
        // For example, 29 becomes 2029 and 30 becomes 1930.
        if (p[2].size() == 2) d.ano += d.ano < 30 ? 2000 : 1900; // the Windows two-digit year window
    } else if (n == 2) {
        // "03/2024" becomes 1 March 2024. The year needs four characters here, so "03/24" is
        // refused.
        if (p[1].size() != 4 || !numero(p[0], d.mes) || !numero(p[1], d.ano)) return std::nullopt;
        d.dia = 1;
    } else {
        return std::nullopt;
    }
    if (!d.valida()) return std::nullopt;
    return d;
}

// Unlike deTextoBr, it trims no blanks. Widths are not checked, so "2024-1-5" reads like
// "2024-01-05".
std::optional<DataHora> DataHora::deIso(std::string_view s)
{
    DataHora d;
    size_t esp = s.find_first_of(" T");
    if (esp != std::string_view::npos) {
        if (!leHora(s.substr(esp + 1), d)) return std::nullopt;
        s = s.substr(0, esp);
    }
    std::string_view p[3];
    if (partes(s, '-', p, 3) != 3 || !numero(p[0], d.ano) || !numero(p[1], d.mes) || !numero(p[2], d.dia))
        return std::nullopt;
    if (!d.valida()) return std::nullopt;
    return d;
}

long DataHora::diasEpoca() const
{
    // Howard Hinnant's days_from_civil
    int y = ano - (mes <= 2 ? 1 : 0);
    // Years run from March here, which puts the leap day last. Subtracting 399 makes the division
    // round down for negative years. For 2000-03-01, era is 5 and doe is 0, so the result is 5 *
    // 146097 - 719468 = 11017.
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned mp = static_cast<unsigned>(mes > 2 ? mes - 3 : mes + 9);
    // (153 * mp + 2) / 5 is the number of days before month mp, counted from March: 0 for March,
    // 31 for April, 61 for May.
    unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(dia) - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of diasEpoca: 11017 gives era 5 and doe 0, hence 2000-03-01. The time is left at
// midnight.
DataHora DataHora::deDiasEpoca(long z)
{
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that 365 divides evenly. The last term matters only on the era's
    // final day, 146096, which would otherwise land in year 400 instead of 399.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = static_cast<long>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DataHora r;
    // January and February close the March-based year, so they belong to the next calendar year.
    r.ano = static_cast<int>(y + (m <= 2 ? 1 : 0));
    r.mes = static_cast<int>(m);
    r.dia = static_cast<int>(d);
    return r;
}

DataHora DataHora::maisDias(long n) const
{
    DataHora r = deDiasEpoca(diasEpoca() + n);
    r.hora = hora;
    r.minuto = minuto;
    r.segundo = segundo;
    return r;
}

DataHora DataHora::maisMeses(int n) const
{
    DataHora r = *this;
    // Counts months from year 0, so year ends need no special case: January 2024 minus 1 is 24287,
    // which splits into 2023 and December.
    int total = ano * 12 + (mes - 1) + n;
    r.ano = total / 12;
    r.mes = total % 12 + 1;
    // 31 January 2024 plus one month becomes 29 February. The lost days do not come back: one
    // month less then gives 29 January.
    if (r.dia > diasNoMes(r.mes, r.ano)) r.dia = diasNoMes(r.mes, r.ano);
    return r;
}

std::string DataHora::formata(std::string_view p) const
{
    std::string r;
    char buf[8];
    auto dois = [&](int v) {
        std::snprintf(buf, sizeof buf, "%02d", v);
        r += buf;
    };
    for (size_t i = 0; i < p.size();) {
        auto em = [&](std::string_view t) { return p.substr(i, t.size()) == t; };
        // Must be tested before "yy", or "yyyy" would print the two-digit year twice. Literal text
        // in a pattern is not protected: a "dd" or "ss" inside a word is replaced too.
        if (em("yyyy")) {
            std::snprintf(buf, sizeof buf, "%04d", ano);
            r += buf;
            i += 4;
        } else if (em("yy")) {
            dois(ano % 100);
            i += 2;
        } else if (em("dd")) {
            dois(dia);
            i += 2;
        } else if (em("mm")) {
            dois(mes);
            i += 2;
        } else if (em("hh")) {
            dois(hora);
            i += 2;
        } else if (em("nn")) {
            dois(minuto);
            i += 2;
        } else if (em("ss")) {
            dois(segundo);
            i += 2;
        } else {
            r += p[i++];
        }
    }
    return r;
}

std::string DataHora::iso() const
{
    // A time of exactly midnight cannot be told from a plain date, so it is written without the
    // time; deIso reads both forms.
    if (hora == 0 && minuto == 0 && segundo == 0) return formata("yyyy-mm-dd");
    return formata("yyyy-mm-dd hh:nn:ss");
}

} // namespace ambrel
