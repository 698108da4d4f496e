// Conversions of field values and the text and value ordering shared by Find and Sort.
#include "platform/db/valor.h"

#include "platform/db/sqlite_funcoes.h"
#include "platform/erro.h"

#include <charconv>
#include <cmath>

namespace ambrel::db {

namespace {

// Marked noreturn so that the switches in the accessors can call it in a case without a return or
// break after it.
[[noreturn]] void erroNulo(std::string_view como)
{
    throw ErroSistema(kErroUsoNulo, "Uso inválido de Null: valor nulo lido como " + std::string(como) + ".");
}

// A text that the decimals did not read but that is a finite number: one beyond their range ("1e+300",
// a REAL beyond the range).
bool numeroForaDoLimite(std::string_view s)
{
    // std::from_chars takes a minus sign but no leading plus, so "+1e+300" would fail without
    // this.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text must be consumed. "1e999" counts through the out-of-range result, while "inf"
    // and "nan" parse without error and are turned down by isfinite.
    return !s.empty() && p == s.data() + s.size() &&
           (ec == std::errc::result_out_of_range || (ec == std::errc() && std::isfinite(d)));
}

// A stored text as a message shows it: a long one is cut (at a character boundary) with "...".
std::string paraMensagem(const std::string& valor)
{
    constexpr std::size_t kMaximo = 40;
    if (valor.size() <= kMaximo) return valor;
    std::size_t n = kMaximo;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If "ã" (C3 A3) takes bytes 39 and 40,
    // the cut moves back from 40 to 39 and drops the letter whole.
    while (n > 0 && (static_cast<unsigned char>(valor[n]) & 0xC0) == 0x80)
        --n;
    return valor.substr(0, n) + "...";
}

[[noreturn]] void erroEstouro(const std::string& valor)
{
    // Number 6 is also what Decimal raises on overflow, so callers see one error number for both.
    throw ErroSistema(6, "Estouro: o valor " + paraMensagem(valor) + " excede o limite dos números.");
}

[[noreturn]] void erroTipo(const std::string& valor, std::string_view como)
{
    throw ErroSistema(kErroTipoIncompativel, "Tipo incompatível: \"" + paraMensagem(valor) +
                                                 "\" não pode ser lido como " + std::string(como) + ".");
}

// Returns a view into the caller's text, which must outlive it. Only spaces and tabs are cut; a
// line break stays.
std::string_view aparado(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<DataHora> dataDeTexto(std::string_view s)
{
    s = aparado(s);
    if (auto d = DataHora::deIso(s)) return d;
    return DataHora::deTextoBr(s);
}

template <class T> int sinal(const T& a, const T& b)
{
    // Needs only operator<, so it serves decimals, dates and byte vectors alike.
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

std::string Valor::texto() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("texto");
    case TipoValor::Inteiro:
        return std::to_string(std::get<long long>(v_));
    case TipoValor::Decimal:
        return std::get<Decimal>(v_).texto();
    case TipoValor::Texto:
        return std::get<std::string>(v_);
    case TipoValor::DataHora: {
        const auto& d = std::get<DataHora>(v_);
        // A date-time at exactly midnight comes out as the date alone.
        return d.formata(d.hora || d.minuto || d.segundo ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy");
    }
    case TipoValor::Binario: {
        const auto& b = std::get<Bytes>(v_);
        return std::string(b.begin(), b.end());
    }
    }
    return {};
}

long long Valor::inteiro() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("número");
    case TipoValor::Inteiro:
        return std::get<long long>(v_);
    case TipoValor::Decimal: {
        const auto& d = std::get<Decimal>(v_);
        // 12.5 truncates to 12, differs and raises error 13. Past this test paraInteiro has
        // nothing to round and can only fail by exceeding 64 bits.
        if (d.truncado(0) != d) erroTipo(d.texto(), "número inteiro");
        return d.paraInteiro();
    }
    case TipoValor::Texto: {
        auto s = aparado(std::get<std::string>(v_));
        long long r = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), r);
        // Plain digits end here. "12.0", "1e3" and "+5" leave characters unread and go on to the
        // decimal reading.
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return r;
        if (auto d = Decimal::deTexto(s); d && d->truncado(0) == *d) return d->paraInteiro();
        if (numeroForaDoLimite(s)) erroEstouro(std::string(s));
        erroTipo(std::string(s), "número inteiro");
    }
    default:
        erroTipo(texto(), "número inteiro");
    }
}

Decimal Valor::decimal() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("número");
    case TipoValor::Inteiro:
        return Decimal(std::get<long long>(v_));
    case TipoValor::Decimal:
        return std::get<Decimal>(v_);
    case TipoValor::Texto: {
        auto s = aparado(std::get<std::string>(v_));
        if (auto d = Decimal::deTexto(s)) return *d;
        // The decimal reading has already failed here, so "1e+300" raises error 6 and "abc" error
        // 13.
        if (numeroForaDoLimite(s)) erroEstouro(std::string(s));
        erroTipo(std::string(s), "número");
    }
    default:
        erroTipo(texto(), "número");
    }
}

DataHora Valor::dataHora() const
{
    switch (tipo()) {
    case TipoValor::Nulo:
        erroNulo("data");
    case TipoValor::DataHora:
        return std::get<DataHora>(v_);
    case TipoValor::Texto:
        // A text that is no date shares the type error of the other kinds.
        if (auto d = dataDeTexto(std::get<std::string>(v_))) return *d;
        [[fallthrough]];
    default:
        erroTipo(texto(), "data");
    }
}

const Bytes& Valor::binario() const
{
    // Tested first because texto(), called for the type error, would itself raise the null error
    // and name the wrong kind.
    if (nulo()) erroNulo("binário");
    if (tipo() != TipoValor::Binario) erroTipo(texto(), "binário");
    // The reference points into this value and lasts only while it is neither changed nor
    // destroyed.
    return std::get<Bytes>(v_);
}

// The database's collation, so a record set finds and sorts as the server compares.
int comparaTextoCi(std::string_view a, std::string_view b)
{
    return ComparaLatin1CiAs(a, b);
}

std::string maiusculasCi(std::string_view s)
{
    return MaiusculasLatin1(s);
}

int comparaValores(const Valor& a, const Valor& b)
{
    // Two nulls compare equal. Past this line the accessors below cannot raise the null error.
    if (a.nulo() || b.nulo()) return a.nulo() == b.nulo() ? 0 : a.nulo() ? -1 : 1;
    auto ta = a.tipo(), tb = b.tipo();
    // Integer 1 and decimal 1 compare equal here, unlike with operator==.
    if (a.numerico() && b.numerico()) return sinal(a.decimal(), b.decimal());
    if (a.numerico() && tb == TipoValor::Texto) {
        if (auto d = Decimal::deTexto(aparado(b.texto()))) return sinal(a.decimal(), *d);
    }
    if (ta == TipoValor::Texto && b.numerico()) {
        // "10" against 9 gives 1, though as texts "10" sorts before "9". A text that is no number,
        // such as "abc", falls through to the text comparison.
        if (auto d = Decimal::deTexto(aparado(a.texto()))) return sinal(*d, b.decimal());
    }
    if (ta == TipoValor::DataHora || tb == TipoValor::DataHora) {
        // A number or binary facing a date yields no date, so that pair is also compared as text.
        auto da = ta == TipoValor::DataHora ? std::optional(a.dataHora())
                  : ta == TipoValor::Texto  ? dataDeTexto(a.texto())
                                            : std::nullopt;
        auto db = tb == TipoValor::DataHora ? std::optional(b.dataHora())
                  : tb == TipoValor::Texto  ? dataDeTexto(b.texto())
                                            : std::nullopt;
        if (da && db) return sinal(*da, *db);
    }
    // Bytes compare in order as unsigned values, and a shorter run that begins a longer one sorts
    // first.
    if (ta == TipoValor::Binario && tb == TipoValor::Binario) return sinal(a.binario(), b.binario());
    return comparaTextoCi(a.texto(), b.texto());
}

} // namespace ambrel::db
