// The collation LATIN1_CI_AS and the scalar functions that translated T-SQL calls on SQLite (see
// sqlite_funcoes.h and tsql.h). Text is UTF-8; bytes that are not valid UTF-8 are read as
// Windows-1252 characters, as everywhere else in the program. The functions follow SQL Server's
// rules where they differ from SQLite's (lengths in characters, LEN ignoring trailing blanks,
// CHARINDEX and LIKE case-insensitive, dates as ISO text), and report a value they cannot convert
// as an error instead of a silent null or zero.
#include "platform/db/sqlite_funcoes.h"

#include "platform/decimal.h"
#include "platform/encoding.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

namespace ambrel::db {

namespace {

// ---- characters ---------------------------------------------------------------------------------

// Next code point of a UTF-8 text; an invalid byte is one Windows-1252 character.
char32_t proximo(const unsigned char*& p, const unsigned char* f)
{
    unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    int n = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
    if (n > 0 && f - p > n) {
        char32_t cp = c & (0x3F >> n);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (ok && !(n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
            !(n == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            p += n + 1;
            return cp;
        }
    }
    ++p;
    return enc::charCp1252(c);
}

std::u32string codigos(std::string_view s)
{
    std::u32string r;
    auto p = reinterpret_cast<const unsigned char*>(s.data());
    auto f = p + s.size();
    while (p < f)
        r += proximo(p, f);
    return r;
}

char32_t maiuscula(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xE0) return c;
    if (c <= 0xFE) return c == 0xF7 ? c : c - 32;
    switch (c) {
    case 0xFF:
        return 0x178;
    case 0x161:
        return 0x160;
    case 0x153:
        return 0x152;
    case 0x17E:
        return 0x17D;
    default:
        return c;
    }
}

char32_t minuscula(char32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
    case 0x178:
        return 0xFF;
    case 0x160:
        return 0x161;
    case 0x152:
        return 0x153;
    case 0x17D:
        return 0x17E;
    default:
        return c;
    }
}

// The letter without its accent, upper case: the first key of the collation's order.
char32_t base(char32_t c)
{
    c = maiuscula(c);
    static constexpr char32_t tabela[] = {
        'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I', // C0-CF
        'D', 'N', 'O', 'O', 'O', 'O', 'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0};       // D0-DE
    if (c >= 0xC0 && c <= 0xDE) return tabela[c - 0xC0] ? tabela[c - 0xC0] : c;
    switch (c) {
    case 0x178:
        return 'Y';
    case 0x160:
        return 'S';
    case 0x17D:
        return 'Z';
    case 0x152:
        return 'O';
    default:
        return c;
    }
}

std::string_view semBrancosFinais(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

int comparaPor(std::string_view a, std::string_view b, char32_t (*chave)(char32_t))
{
    auto p = reinterpret_cast<const unsigned char*>(a.data());
    auto pf = p + a.size();
    auto q = reinterpret_cast<const unsigned char*>(b.data());
    auto qf = q + b.size();
    while (p < pf && q < qf) {
        char32_t x = chave(proximo(p, pf));
        char32_t y = chave(proximo(q, qf));
        if (x != y) return x < y ? -1 : 1;
    }
    if (p < pf) return 1;
    if (q < qf) return -1;
    return 0;
}

bool ascii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char maiusculaAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string caixa(std::string_view s, char32_t (*f)(char32_t))
{
    // Plain ASCII (codes, names of columns) changes byte by byte, without decoding.
    if (ascii(s)) {
        std::string r(s);
        for (char& c : r)
            c = static_cast<char>(f(static_cast<unsigned char>(c)));
        return r;
    }
    std::u32string c = codigos(s);
    for (auto& x : c)
        x = f(x);
    return enc::utf8(c);
}

// ---- values -------------------------------------------------------------------------------------

std::string_view texto(sqlite3_value* v)
{
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

bool nulo(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

void resultado(sqlite3_context* ctx, const std::string& s)
{
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void erro(sqlite3_context* ctx, const std::string& msg)
{
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

// Byte offsets of each character of s, plus s.size() at the end.
std::vector<size_t> inicios(std::string_view s)
{
    std::vector<size_t> r;
    auto b = reinterpret_cast<const unsigned char*>(s.data());
    auto p = b;
    auto f = b + s.size();
    while (p < f) {
        r.push_back(static_cast<size_t>(p - b));
        proximo(p, f);
    }
    r.push_back(s.size());
    return r;
}

// Characters [de, ate) of s (0-based, clamped).
std::string_view fatia(std::string_view s, long long de, long long ate)
{
    std::vector<size_t> ix = inicios(s);
    long long n = static_cast<long long>(ix.size()) - 1;
    de = std::clamp(de, 0LL, n);
    ate = std::clamp(ate, de, n);
    return s.substr(ix[static_cast<size_t>(de)], ix[static_cast<size_t>(ate)] - ix[static_cast<size_t>(de)]);
}

long long caracteres(std::string_view s)
{
    long long n = 0;
    auto p = reinterpret_cast<const unsigned char*>(s.data());
    auto f = p + s.size();
    while (p < f) {
        proximo(p, f);
        ++n;
    }
    return n;
}

// A date or date-time as the embedded database stores it ('yyyy-mm-dd[ hh:mm:ss]'), or SQL Server's
// unambiguous 'yyyymmdd'.
std::optional<DataHora> leData(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    s = semBrancosFinais(s);
    if (s.size() == 8 && s.find_first_not_of("0123456789") == std::string_view::npos) {
        DataHora d;
        std::from_chars(s.data(), s.data() + 4, d.ano);
        std::from_chars(s.data() + 4, s.data() + 6, d.mes);
        std::from_chars(s.data() + 6, s.data() + 8, d.dia);
        if (d.valida()) return d;
        return std::nullopt;
    }
    return DataHora::deIso(s);
}

std::optional<DataHora> argData(sqlite3_context* ctx, sqlite3_value* v)
{
    auto d = leData(texto(v));
    if (!d) erro(ctx, "Valor não é uma data: '" + std::string(texto(v)) + "'");
    return d;
}

// Day, month and year in the order and with the separator of a CONVERT style.
std::optional<DataHora> leDataOrdenada(std::string_view s, char sep, bool mesPrimeiro)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    s = semBrancosFinais(s);
    std::string t(s);
    for (auto& c : t)
        if (c == sep) c = '/';
    if (mesPrimeiro) {
        size_t a = t.find('/');
        size_t b = a == std::string::npos ? a : t.find('/', a + 1);
        if (b == std::string::npos) return std::nullopt;
        t = t.substr(a + 1, b - a - 1) + "/" + t.substr(0, a) + t.substr(b);
    }
    return DataHora::deTextoBr(t);
}

// ---- clock --------------------------------------------------------------------------------------

std::mutex gRelogioMutex;
RelogioSql gRelogio;

DataHora agora()
{
    {
        std::lock_guard<std::mutex> l(gRelogioMutex);
        if (gRelogio) return gRelogio();
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DataHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// ---- date parts ---------------------------------------------------------------------------------

long long divPiso(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Weeks start on Sunday (SQL Server's default DATEFIRST 7); 1970-01-01 was a Thursday.
long long semanaEpoca(long dias)
{
    return divPiso(dias + 4, 7);
}
int diaSemana(const DataHora& d)
{
    long long x = (d.diasEpoca() + 4) % 7;
    return static_cast<int>(x < 0 ? x + 7 : x) + 1;
}

long long segundosEpoca(const DataHora& d)
{
    return static_cast<long long>(d.diasEpoca()) * 86400 + d.hora * 3600 + d.minuto * 60 + d.segundo;
}

DataHora deSegundosEpoca(long long s)
{
    long long dias = divPiso(s, 86400);
    long long resto = s - dias * 86400;
    DataHora d = DataHora::deDiasEpoca(static_cast<long>(dias));
    d.hora = static_cast<int>(resto / 3600);
    d.minuto = static_cast<int>(resto / 60 % 60);
    d.segundo = static_cast<int>(resto % 60);
    return d;
}

std::optional<long long> parteData(std::string_view parte, const DataHora& d)
{
    if (parte == "YEAR") return d.ano;
    if (parte == "QUARTER") return (d.mes - 1) / 3 + 1;
    if (parte == "MONTH") return d.mes;
    if (parte == "DAYOFYEAR") return d.diasEpoca() - DataHora{d.ano, 1, 1}.diasEpoca() + 1;
    if (parte == "DAY") return d.dia;
    if (parte == "WEEK")
        return semanaEpoca(d.diasEpoca()) - semanaEpoca(DataHora{d.ano, 1, 1}.diasEpoca()) + 1;
    if (parte == "WEEKDAY") return diaSemana(d);
    if (parte == "HOUR") return d.hora;
    if (parte == "MINUTE") return d.minuto;
    if (parte == "SECOND") return d.segundo;
    return std::nullopt;
}

void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    auto d = argData(ctx, argv[1]);
    if (!d) return;
    auto v = parteData(texto(argv[0]), *d);
    if (!v) return erro(ctx, "DATEPART: parte de data desconhecida " + std::string(texto(argv[0])));
    sqlite3_result_int64(ctx, *v);
}

void fnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    auto d = argData(ctx, argv[2]);
    if (!d) return;
    std::string_view p = texto(argv[0]);
    // SQL Server truncates a fractional number towards zero.
    long long n = sqlite3_value_type(argv[1]) == SQLITE_INTEGER
                      ? sqlite3_value_int64(argv[1])
                      : static_cast<long long>(std::trunc(sqlite3_value_double(argv[1])));
    DataHora r;
    if (p == "YEAR")
        r = d->maisMeses(static_cast<int>(n * 12));
    else if (p == "QUARTER")
        r = d->maisMeses(static_cast<int>(n * 3));
    else if (p == "MONTH")
        r = d->maisMeses(static_cast<int>(n));
    else if (p == "DAY" || p == "DAYOFYEAR" || p == "WEEKDAY")
        r = d->maisDias(static_cast<long>(n));
    else if (p == "WEEK")
        r = d->maisDias(static_cast<long>(n * 7));
    else if (p == "HOUR")
        r = deSegundosEpoca(segundosEpoca(*d) + n * 3600);
    else if (p == "MINUTE")
        r = deSegundosEpoca(segundosEpoca(*d) + n * 60);
    else if (p == "SECOND")
        r = deSegundosEpoca(segundosEpoca(*d) + n);
    else
        return erro(ctx, "DATEADD: parte de data desconhecida " + std::string(p));
    if (!r.valida()) return erro(ctx, "DATEADD: data fora do intervalo");
    resultado(ctx, r.iso());
}

// Counts the boundaries of the part crossed between the two dates, as SQL Server does.
void fnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    auto a = argData(ctx, argv[1]);
    if (!a) return;
    auto b = argData(ctx, argv[2]);
    if (!b) return;
    std::string_view p = texto(argv[0]);
    long long da = a->diasEpoca(), db = b->diasEpoca();
    long long r;
    if (p == "YEAR")
        r = b->ano - a->ano;
    else if (p == "QUARTER")
        r = (b->ano * 4LL + (b->mes - 1) / 3) - (a->ano * 4LL + (a->mes - 1) / 3);
    else if (p == "MONTH")
        r = (b->ano * 12LL + b->mes) - (a->ano * 12LL + a->mes);
    else if (p == "DAY" || p == "DAYOFYEAR" || p == "WEEKDAY")
        r = db - da;
    else if (p == "WEEK")
        r = semanaEpoca(static_cast<long>(db)) - semanaEpoca(static_cast<long>(da));
    else if (p == "HOUR")
        r = (db * 24 + b->hora) - (da * 24 + a->hora);
    else if (p == "MINUTE")
        r = (db * 1440 + b->hora * 60 + b->minuto) - (da * 1440 + a->hora * 60 + a->minuto);
    else if (p == "SECOND")
        r = segundosEpoca(*b) - segundosEpoca(*a);
    else
        return erro(ctx, "DATEDIFF: parte de data desconhecida " + std::string(p));
    sqlite3_result_int64(ctx, r);
}

template <int Parte> void fnParte(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    auto d = argData(ctx, argv[0]);
    if (!d) return;
    sqlite3_result_int(ctx, Parte == 0 ? d->ano : Parte == 1 ? d->mes : d->dia);
}

// ISDATE: 1 for a text that reads as a date, 0 for anything else (NULL too).
void fnIsDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, leData(texto(argv[0])) ? 1 : 0);
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultado(ctx, agora().formata("yyyy-mm-dd hh:nn:ss"));
}

// ---- text ---------------------------------------------------------------------------------------

bool argInteiro(sqlite3_context* ctx, sqlite3_value* v, const char* funcao, long long& n)
{
    n = sqlite3_value_int64(v);
    if (n < 0) {
        erro(ctx, std::string("Tamanho inválido passado para a função ") + funcao);
        return false;
    }
    return true;
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    long long n;
    if (!argInteiro(ctx, argv[1], "LEFT", n)) return;
    resultado(ctx, std::string(fatia(texto(argv[0]), 0, n)));
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    long long n;
    if (!argInteiro(ctx, argv[1], "RIGHT", n)) return;
    std::string_view s = texto(argv[0]);
    long long t = caracteres(s);
    resultado(ctx, std::string(fatia(s, t - n, t)));
}

// SUBSTRING(x, start, length): characters start .. start+length-1 that exist (start may be < 1).
void fnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    long long ini = sqlite3_value_int64(argv[1]);
    long long n;
    if (!argInteiro(ctx, argv[2], "SUBSTRING", n)) return;
    resultado(ctx, std::string(fatia(texto(argv[0]), ini - 1, ini - 1 + n)));
}

void fnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, caracteres(semBrancosFinais(texto(argv[0]))));
}

// CHARINDEX(what, where [, start]): 1-based position, 0 when absent; compares as the collation.
void fnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    std::u32string agulha = codigos(texto(argv[0]));
    std::u32string palheiro = codigos(texto(argv[1]));
    for (auto& c : agulha)
        c = maiuscula(c);
    for (auto& c : palheiro)
        c = maiuscula(c);
    long long ini = argc > 2 ? std::max<long long>(sqlite3_value_int64(argv[2]), 1) : 1;
    if (agulha.empty() || ini > static_cast<long long>(palheiro.size())) return sqlite3_result_int(ctx, 0);
    size_t pos = palheiro.find(agulha, static_cast<size_t>(ini - 1));
    sqlite3_result_int64(ctx, pos == std::u32string::npos ? 0 : static_cast<long long>(pos) + 1);
}

// REPLACE(x, what, by): finds `what` as the collation compares (case-insensitively).
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    std::u32string s = codigos(texto(argv[0]));
    std::u32string de = codigos(texto(argv[1]));
    std::u32string por = codigos(texto(argv[2]));
    if (de.empty()) return resultado(ctx, std::string(texto(argv[0])));
    std::u32string dobrado = s;
    for (auto& c : dobrado)
        c = maiuscula(c);
    for (auto& c : de)
        c = maiuscula(c);
    std::u32string r;
    size_t i = 0;
    for (size_t p; (p = dobrado.find(de, i)) != std::u32string::npos; i = p + de.size())
        r += s.substr(i, p - i) + por;
    r += s.substr(i);
    resultado(ctx, enc::utf8(r));
}

void fnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    long long n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_null(ctx);
    std::string_view s = texto(argv[0]);
    if (!s.empty() && n > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1) /
                              static_cast<long long>(s.size()))
        return sqlite3_result_error_toobig(ctx);
    std::string r;
    r.reserve(s.size() * static_cast<size_t>(n));
    for (long long i = 0; i < n; ++i)
        r += s;
    resultado(ctx, r);
}

void fnUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    resultado(ctx, MaiusculasLatin1(texto(argv[0])));
}

void fnLower(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    resultado(ctx, MinusculasLatin1(texto(argv[0])));
}

// F_PAD_STRING(text, pad, length, side): pads the text with the pad character up to the length, on
// the left when side is 0 (codes with leading zeros), on the right otherwise. A longer text is
// returned whole.
void fnPadString(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    std::string_view s = texto(argv[0]);
    std::string_view pad = fatia(texto(argv[1]), 0, 1);
    if (pad.empty()) pad = " ";
    long long falta = sqlite3_value_int64(argv[2]) - caracteres(s);
    if (falta > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        return sqlite3_result_error_toobig(ctx);
    std::string enchimento;
    for (long long i = 0; i < falta; ++i)
        enchimento += pad;
    resultado(ctx,
              sqlite3_value_int64(argv[3]) == 0 ? enchimento + std::string(s) : std::string(s) + enchimento);
}

// T-SQL LIKE: % and _ wildcards, [abc], [a-z] and [^abc] sets, optional escape character; letters
// compare as the collation does (case-insensitive, accent-sensitive).
bool casaLike(const std::u32string& pad, const std::u32string& s, char32_t esc)
{
    size_t i = 0, j = 0, estrela = std::u32string::npos, volta = 0;
    // Matches one character of s at pattern position pi; sets prox to the next pattern position.
    auto umCaractere = [&](size_t pi, char32_t c, size_t& prox) -> bool {
        char32_t p = pad[pi];
        if (esc && p == esc && pi + 1 < pad.size()) {
            prox = pi + 2;
            return pad[pi + 1] == c;
        }
        if (p == '_') {
            prox = pi + 1;
            return true;
        }
        if (p == '[') {
            size_t k = pi + 1;
            bool nega = k < pad.size() && pad[k] == '^';
            if (nega) ++k;
            size_t fim = pad.find(']', k + (k < pad.size() && pad[k] == ']' ? 1 : 0));
            if (fim != std::u32string::npos) {
                bool achou = false;
                for (size_t q = k; q < fim; ++q) {
                    if (q + 2 < fim && pad[q + 1] == '-') {
                        if (c >= pad[q] && c <= pad[q + 2]) achou = true;
                        q += 2;
                    } else if (pad[q] == c) {
                        achou = true;
                    }
                }
                prox = fim + 1;
                return achou != nega;
            }
        }
        prox = pi + 1;
        return p == c;
    };
    while (j < s.size()) {
        size_t prox;
        if (i < pad.size() && pad[i] == '%' && !(esc && esc == '%')) {
            estrela = i++;
            volta = j;
        } else if (i < pad.size() && umCaractere(i, s[j], prox)) {
            i = prox;
            ++j;
        } else if (estrela != std::u32string::npos) {
            i = estrela + 1;
            j = ++volta;
        } else {
            return false;
        }
    }
    while (i < pad.size() && pad[i] == '%')
        ++i;
    return i == pad.size();
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    std::u32string pad = codigos(texto(argv[0]));
    std::u32string s = codigos(texto(argv[1]));
    char32_t esc = 0;
    if (argc > 2) {
        std::u32string e = codigos(texto(argv[2]));
        if (e.size() != 1) return erro(ctx, "ESCAPE deve ser um único caractere");
        esc = maiuscula(e[0]);
    }
    for (auto& c : pad)
        c = maiuscula(c);
    for (auto& c : s)
        c = maiuscula(c);
    sqlite3_result_int(ctx, casaLike(pad, s, esc) ? 1 : 0);
}

// ---- CONVERT / CAST -----------------------------------------------------------------------------

struct TipoSql {
    std::string nome;
    int a = -1, b = -1; // length, or precision and scale
    bool max = false;
};

TipoSql leTipo(std::string_view s)
{
    TipoSql t;
    size_t p = s.find('(');
    t.nome = std::string(s.substr(0, p));
    if (p == std::string_view::npos) return t;
    std::string_view args = s.substr(p + 1);
    if (!args.empty() && args.back() == ')') args.remove_suffix(1);
    if (args == "MAX") {
        t.max = true;
        return t;
    }
    size_t v = args.find(',');
    std::from_chars(args.data(), args.data() + std::min(v, args.size()), t.a);
    if (v != std::string_view::npos) std::from_chars(args.data() + v + 1, args.data() + args.size(), t.b);
    return t;
}

bool em(std::string_view n, std::initializer_list<std::string_view> l)
{
    for (auto x : l)
        if (x == n) return true;
    return false;
}

std::optional<std::string> formataEstilo(const DataHora& d, long long estilo)
{
    switch (estilo) {
    case 1:
        return d.formata("mm/dd/yy");
    case 101:
        return d.formata("mm/dd/yyyy");
    case 3:
        return d.formata("dd/mm/yy");
    case 103:
        return d.formata("dd/mm/yyyy");
    case 4:
        return d.formata("dd.mm.yy");
    case 104:
        return d.formata("dd.mm.yyyy");
    case 5:
        return d.formata("dd-mm-yy");
    case 105:
        return d.formata("dd-mm-yyyy");
    case 8:
    case 108:
        return d.formata("hh:nn:ss");
    case 10:
        return d.formata("mm-dd-yy");
    case 110:
        return d.formata("mm-dd-yyyy");
    case 11:
        return d.formata("yy/mm/dd");
    case 111:
        return d.formata("yyyy/mm/dd");
    case 12:
        return d.formata("yymmdd");
    case 112:
        return d.formata("yyyymmdd");
    case 20:
    case 120:
        return d.formata("yyyy-mm-dd hh:nn:ss");
    case 21:
    case 121:
        return d.formata("yyyy-mm-dd hh:nn:ss.000");
    case 23:
        return d.formata("yyyy-mm-dd");
    case 126:
        return d.formata("yyyy-mm-ddThh:nn:ss");
    default:
        return std::nullopt;
    }
}

std::optional<DataHora> leDataEstilo(std::string_view s, long long estilo)
{
    switch (estilo) {
    case 1:
    case 101:
        return leDataOrdenada(s, '/', true);
    case 3:
    case 103:
        return leDataOrdenada(s, '/', false);
    case 4:
    case 104:
        return leDataOrdenada(s, '.', false);
    case 5:
    case 105:
        return leDataOrdenada(s, '-', false);
    case 10:
    case 110:
        return leDataOrdenada(s, '-', true);
    default:
        return leData(s);
    }
}

// Number text for a double: its shortest round-trip form, without exponent.
std::string textoReal(double v)
{
    return Decimal::deDouble(v).texto();
}

// The target of a CONVERT, read from its type text: what the conversion does with a value.
struct Conversao {
    enum class Familia { Inteiro, Numero, Data, Texto, Desconhecida } familia = Familia::Desconhecida;
    bool bit = false;    // Inteiro: any value but 0 is 1
    int casas = -1;      // Numero: decimals the value is rounded to (-1: none, a float)
    bool soData = false; // Data: DATE drops the time
    long long tamanho = -1; // Texto: characters kept (-1: no limit)
    bool fixo = false;      // Texto: CHAR and NCHAR pad to their length
};

Conversao leConversao(std::string_view tipo)
{
    const TipoSql t = leTipo(tipo);
    const std::string& n = t.nome;
    Conversao c;
    using F = Conversao::Familia;
    if (em(n, {"BIGINT", "INT", "INTEGER", "SMALLINT", "TINYINT", "BIT"})) {
        c.familia = F::Inteiro;
        c.bit = n == "BIT";
    } else if (em(n, {"FLOAT", "REAL", "MONEY", "SMALLMONEY", "DECIMAL", "NUMERIC"})) {
        c.familia = F::Numero;
        c.casas = n == "MONEY" || n == "SMALLMONEY" ? 4 : (n == "DECIMAL" || n == "NUMERIC") ? std::max(t.b, 0) : -1;
    } else if (em(n, {"DATETIME", "SMALLDATETIME", "DATETIME2", "DATE"})) {
        c.familia = F::Data;
        c.soData = n == "DATE";
    } else if (em(n, {"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "TEXT", "NTEXT"})) {
        c.familia = F::Texto;
        c.tamanho = t.max || em(n, {"TEXT", "NTEXT"}) ? -1 : t.a >= 0 ? t.a : 30;
        c.fixo = em(n, {"CHAR", "NCHAR"});
    }
    return c;
}

// TSQL_CONVERT(type, value [, style]): CONVERT(type, value, style) and CAST(value AS type); the
// type is its T-SQL text, upper case ('VARCHAR(10)', 'DECIMAL(19,10)', 'MONEY'). The type is a
// constant of the statement: it is read on the first row and kept with the statement for the others.
void fnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    Conversao lida;
    const Conversao* c = static_cast<const Conversao*>(sqlite3_get_auxdata(ctx, 0));
    if (!c) {
        lida = leConversao(texto(argv[0]));
        c = &lida;
        sqlite3_set_auxdata(ctx, 0, new Conversao(lida), [](void* p) { delete static_cast<Conversao*>(p); });
    }
    sqlite3_value* v = argv[1];
    int tv = sqlite3_value_type(v);
    bool temEstilo = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    long long estilo = temEstilo ? sqlite3_value_int64(argv[2]) : 0;
    // The value's text only where it is used: asking SQLite for a number's text makes it convert.
    auto valorTexto = [&] { return std::string(texto(v)); };
    auto falha = [&] {
        erro(ctx, "Falha ao converter '" + valorTexto() + "' para " + std::string(texto(argv[0])));
    };

    switch (c->familia) {
    case Conversao::Familia::Inteiro: {
        long long r;
        if (tv == SQLITE_INTEGER) {
            r = sqlite3_value_int64(v);
        } else if (tv == SQLITE_FLOAT) {
            r = static_cast<long long>(std::trunc(sqlite3_value_double(v)));
        } else {
            std::string_view s = texto(v);
            while (!s.empty() && s.front() == ' ')
                s.remove_prefix(1);
            s = semBrancosFinais(s);
            if (!s.empty() && s.front() == '+') s.remove_prefix(1);
            if (s.empty()) {
                r = 0; // SQL Server converts '' to 0
            } else {
                auto res = std::from_chars(s.data(), s.data() + s.size(), r);
                if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return falha();
            }
        }
        if (c->bit) r = r != 0;
        return sqlite3_result_int64(ctx, r);
    }
    case Conversao::Familia::Numero: {
        double r;
        if (tv == SQLITE_INTEGER || tv == SQLITE_FLOAT) {
            r = sqlite3_value_double(v);
        } else {
            std::string_view s = texto(v);
            while (!s.empty() && s.front() == ' ')
                s.remove_prefix(1);
            auto d = Decimal::deTexto(semBrancosFinais(s));
            if (!d) return falha();
            r = d->paraDouble();
        }
        const int casas = c->casas;
        if (casas >= 0) r = Decimal::deDouble(r).arredondado(std::min(casas, Decimal::kEscala)).paraDouble();
        if (casas == 0 && std::fabs(r) < 9e18) return sqlite3_result_int64(ctx, static_cast<long long>(r));
        return sqlite3_result_double(ctx, r);
    }
    case Conversao::Familia::Data: {
        if (tv != SQLITE_TEXT) return falha();
        auto d = leDataEstilo(valorTexto(), estilo);
        if (!d) return falha();
        return resultado(ctx, c->soData ? d->soData().iso() : d->iso());
    }
    case Conversao::Familia::Texto: {
        std::string r;
        if (tv == SQLITE_INTEGER) {
            r = std::to_string(sqlite3_value_int64(v));
        } else if (tv == SQLITE_FLOAT) {
            r = textoReal(sqlite3_value_double(v));
        } else {
            r = valorTexto();
            // Dates are ISO text in the embedded database: a date style formats a text that reads
            // as a date and leaves any other text alone, as SQL Server does for character data.
            if (temEstilo && estilo != 0) {
                if (auto d = leData(r)) {
                    auto f = formataEstilo(*d, estilo);
                    if (!f)
                        return erro(ctx, "CONVERT: estilo de data não suportado " + std::to_string(estilo));
                    r = *f;
                }
            }
        }
        const long long tam = c->tamanho;
        // no more characters than bytes: a text that fits in bytes needs no count unless it is padded
        if (tam >= 0 && (c->fixo || static_cast<long long>(r.size()) > tam)) {
            long long n = caracteres(r);
            if (n > tam)
                r = std::string(fatia(r, 0, tam));
            else if (c->fixo)
                r.append(static_cast<size_t>(tam - n), ' ');
        }
        return resultado(ctx, r);
    }
    case Conversao::Familia::Desconhecida:
        break;
    }
    erro(ctx, "CONVERT: tipo não suportado " + std::string(texto(argv[0])));
}

// ---- numbers ------------------------------------------------------------------------------------

// A numeric argument as an exact decimal: doubles by their shortest round-trip text, as the engine
// reads money; a text must be a number.
std::optional<Decimal> argDecimal(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Decimal::deDouble(sqlite3_value_double(v));
    default: {
        std::string_view s = texto(v);
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        return Decimal::deTexto(semBrancosFinais(s));
    }
    }
}

// ROUND(x, n [, truncate]): half away from zero on the decimal value, negative n rounding to tens,
// hundreds...; a whole number stays whole, as on the server.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (nulo(argc, argv)) return sqlite3_result_null(ctx);
    long long n = argc > 1 ? sqlite3_value_int64(argv[1]) : 0;
    bool trunca = argc > 2 && sqlite3_value_int64(argv[2]) != 0;
    bool inteiro = sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
    if (inteiro && n >= 0) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    auto d = argDecimal(argv[0]);
    if (!d) return erro(ctx, "ROUND: valor não numérico '" + std::string(texto(argv[0])) + "'");
    Decimal r;
    try {
        if (n >= 0) {
            int casas = static_cast<int>(std::min<long long>(n, Decimal::kEscala));
            r = trunca ? d->truncado(casas) : d->arredondado(casas);
        } else if (n > -28) {
            Decimal p = 1;
            for (long long k = 0; k < -n; ++k)
                p *= 10;
            Decimal q = *d / p;
            r = (trunca ? q.truncado(0) : q.arredondado(0)) * p;
        }
    } catch (const std::exception&) {
        return erro(ctx, "ROUND: estouro aritmético");
    }
    if (inteiro) return sqlite3_result_int64(ctx, r.paraInteiro());
    sqlite3_result_double(ctx, r.paraDouble());
}

// SUM and AVG add exactly: money is REAL here, and ten 0.1 must add up to 1 as MONEY does on the
// server. Whole numbers give a whole sum and a whole average cut towards zero (the server's AVG of
// an integer column); any fractional value makes the result a decimal one. A sum beyond either
// half's range is an error, never a wrapped number.
struct Soma {
    long long n;
    long long inteiro;
    __int128 decimal; // Decimal::bruto() of the fractional values' sum
    bool temReal;
    bool estouro;
};

// SQLite aligns an aggregate's memory to 8 bytes only, less than the 128-bit sum needs: the state
// is kept there as bytes and copied in and out of an aligned local.
bool leSoma(sqlite3_context* ctx, int tamanho, Soma& s)
{
    void* p = sqlite3_aggregate_context(ctx, tamanho);
    if (!p) return false;
    std::memcpy(&s, p, sizeof s);
    return true;
}
void gravaSoma(sqlite3_context* ctx, const Soma& s)
{
    std::memcpy(sqlite3_aggregate_context(ctx, sizeof s), &s, sizeof s);
}

void somaPasso(sqlite3_context* ctx, sqlite3_value* v, int sinal)
{
    Soma a;
    if (!leSoma(ctx, sizeof(Soma), a)) return sqlite3_result_error_nomem(ctx);
    if (sqlite3_value_type(v) == SQLITE_NULL) return;
    a.n += sinal;
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        long long x = sqlite3_value_int64(v);
        if (sinal < 0 ? __builtin_sub_overflow(a.inteiro, x, &a.inteiro)
                      : __builtin_add_overflow(a.inteiro, x, &a.inteiro))
            a.estouro = true;
    } else {
        std::optional<Decimal> d;
        try {
            d = argDecimal(v);
        } catch (const std::exception&) {
            a.estouro = true; // a double beyond the decimals' range
        }
        if (!a.estouro) {
            if (!d) return erro(ctx, "SUM/AVG de valor não numérico '" + std::string(texto(v)) + "'");
            a.temReal = true;
            const __int128 x = d->bruto();
            if (sinal < 0 ? __builtin_sub_overflow(a.decimal, x, &a.decimal)
                          : __builtin_add_overflow(a.decimal, x, &a.decimal))
                a.estouro = true;
        }
    }
    gravaSoma(ctx, a);
}

void somaAdiciona(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    somaPasso(ctx, argv[0], 1);
}
void somaRetira(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    somaPasso(ctx, argv[0], -1);
}

template <bool Media> void somaValor(sqlite3_context* ctx)
{
    Soma a;
    if (!leSoma(ctx, 0, a) || a.n == 0) return sqlite3_result_null(ctx);
    if (a.estouro) return erro(ctx, "Estouro aritmético em SUM/AVG");
    if (!a.temReal && a.decimal == 0) return sqlite3_result_int64(ctx, Media ? a.inteiro / a.n : a.inteiro);
    try {
        __int128 total;
        if (__builtin_add_overflow(Decimal(a.inteiro).bruto(), a.decimal, &total))
            return erro(ctx, "Estouro aritmético em SUM/AVG");
        Decimal t = Decimal::bruto(total);
        if (Media) t /= Decimal(a.n);
        sqlite3_result_double(ctx, t.paraDouble());
    } catch (const std::exception&) {
        erro(ctx, "Estouro aritmético em SUM/AVG");
    }
}

// ---- registration -------------------------------------------------------------------------------

int colacao(void*, int na, const void* a, int nb, const void* b)
{
    return ComparaLatin1CiAs(std::string_view(static_cast<const char*>(a), static_cast<size_t>(na)),
                             std::string_view(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

using Funcao = void (*)(sqlite3_context*, int, sqlite3_value**);

// No exception may cross SQLite's frames: one raised by a function (a value beyond the decimals'
// range) becomes the statement's error.
template <Funcao F> void protegida(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        F(ctx, argc, argv);
    } catch (const std::exception& e) {
        erro(ctx, e.what());
    } catch (...) {
        erro(ctx, "Erro interno na função");
    }
}

struct Registro {
    const char* nome;
    int args;
    Funcao f;
    bool deterministica;
};

} // namespace

int ComparaLatin1CiAs(std::string_view a, std::string_view b)
{
    a = semBrancosFinais(a);
    b = semBrancosFinais(b);
    auto completa = [&] {
        if (int r = comparaPor(a, b, base)) return r;
        return comparaPor(a, b, maiuscula);
    };
    // While both texts are ASCII both keys are the upper-case letter: one pass byte by byte, without
    // decoding (the texts that sorts and groups compare most: codes, CSTs, CFOPs, names). The first
    // difference between two ASCII characters decides; a non-ASCII character before it goes to the
    // full comparison.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80) return completa();
        if (x == y) continue;
        const char mx = maiusculaAscii(static_cast<char>(x)), my = maiusculaAscii(static_cast<char>(y));
        if (mx != my) return static_cast<unsigned char>(mx) < static_cast<unsigned char>(my) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    if (!ascii(a.size() > b.size() ? a.substr(n) : b.substr(n))) return completa();
    return a.size() < b.size() ? -1 : 1;
}

std::string MaiusculasLatin1(std::string_view s)
{
    return caixa(s, maiuscula);
}
std::string MinusculasLatin1(std::string_view s)
{
    return caixa(s, minuscula);
}

void DefineRelogioSql(RelogioSql relogio)
{
    std::lock_guard<std::mutex> l(gRelogioMutex);
    gRelogio = std::move(relogio);
}

int RegistraFuncoesSqlite(sqlite3* db)
{
    // "x" is always a name, as on the server with QUOTED_IDENTIFIER ON: a misspelt [column] must
    // fail instead of becoming the text 'column'.
    int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, colacao, nullptr);
    if (rc != SQLITE_OK) return rc;
    static const Registro funcoes[] = {
        {"TSQL_LEFT", 2, protegida<fnLeft>, true},
        {"TSQL_RIGHT", 2, protegida<fnRight>, true},
        {"SUBSTRING", 3, protegida<fnSubstring>, true},
        {"LEN", 1, protegida<fnLen>, true},
        {"CHARINDEX", 2, protegida<fnCharIndex>, true},
        {"CHARINDEX", 3, protegida<fnCharIndex>, true},
        {"REPLICATE", 2, protegida<fnReplicate>, true},
        {"REPLACE", 3, protegida<fnReplace>, true},
        {"UPPER", 1, protegida<fnUpper>, true},
        {"LOWER", 1, protegida<fnLower>, true},
        {"GETDATE", 0, protegida<fnGetDate>, false},
        {"ISDATE", 1, protegida<fnIsDate>, true},
        {"YEAR", 1, protegida<fnParte<0>>, true},
        {"MONTH", 1, protegida<fnParte<1>>, true},
        {"DAY", 1, protegida<fnParte<2>>, true},
        {"DATEADD", 3, protegida<fnDateAdd>, true},
        {"DATEDIFF", 3, protegida<fnDateDiff>, true},
        {"DATEPART", 2, protegida<fnDatePart>, true},
        {"TSQL_CONVERT", 2, protegida<fnConvert>, true},
        {"TSQL_CONVERT", 3, protegida<fnConvert>, true},
        {"F_PAD_STRING", 4, protegida<fnPadString>, true},
        {"LIKE", 2, protegida<fnLike>, true},
        {"LIKE", 3, protegida<fnLike>, true},
    };
    for (int n : {1, 2, 3}) {
        rc = sqlite3_create_function_v2(db, "ROUND", n, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, protegida<fnRound>,
                                        nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    rc =
        sqlite3_create_window_function(db, "SUM", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       protegida<somaAdiciona>, somaValor<false>, somaValor<false>,
                                       protegida<somaRetira>, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_window_function(db, "AVG", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                            protegida<somaAdiciona>, somaValor<true>, somaValor<true>,
                                            protegida<somaRetira>, nullptr);
    if (rc != SQLITE_OK) return rc;
    for (const auto& f : funcoes) {
        int flags = SQLITE_UTF8 | (f.deterministica ? SQLITE_DETERMINISTIC : 0);
        rc = sqlite3_create_function_v2(db, f.nome, f.args, flags, nullptr, f.f, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

} // namespace ambrel::db
