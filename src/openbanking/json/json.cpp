// JsonParse and its readers (see json.h). Each reader starts by skipping blanks, parentheses and
// comments and leaves the position on the first character after what it consumed.
#include "openbanking/json/json.h"

#include "openbanking/json/string_builder.h"
#include "platform/erro.h"

#include <QString>

namespace ambrel {

// Turns JSON text into a tree of values and offers typed access to that tree. JsonParse clears
// gJsonErro and hands the UTF-16 text to Leitor, whose object and list readers call each other
// through LeValorJson and share one position, one depth count and one error text. Numbers are cut
// out of the text and converted by NumeroJson::deTexto to a mantissa and a scale. Faults met
// inside an object or list become lines of the error text, which is copied to gJsonErro once
// reading ends, so a caller must look at it before the next parse.
std::string gJsonErro;

std::u16string ParaUtf16(std::string_view utf8)
{
    const QString q = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

std::string DeUtf16(std::u16string_view utf16)
{
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size())).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

constexpr int kDigitos = 28;
constexpr int kEscalaMaxima = 28;

__int128 potencia10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

const __int128 kLimiteMantissa = static_cast<__int128>(1) << 96;

[[noreturn]] void tiposIncompativeis()
{
    throw ErroSistema(13, "Tipos incompatíveis");
}
[[noreturn]] void estouro()
{
    throw ErroSistema(6, "Estouro");
}

bool digito(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Quotient rounded half away from zero.
__int128 divideArredondando(__int128 a, __int128 b)
{
    // b must be positive. The remainder takes the sign of a, so its magnitude is compared and the
    // correction follows a: -25 / 10 gives q = -2 and r = -5, and since 2 x 5 >= 10 the result is
    // -3.
    __int128 q = a / b, r = a % b;
    if (2 * (r < 0 ? -r : r) >= b) q += a < 0 ? -1 : 1;
    return q;
}

} // namespace

// Collects the digits as if there were no point and keeps the effect of point and exponent in
// expoente: "12.50e1" gives digits 1250 and expoente -2 + 1 = -1, hence mantissa 1250 and scale 1.
// Rounding works on the magnitude; the sign is applied last.
NumeroJson NumeroJson::deTexto(std::u16string_view t)
{
    size_t i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negativo = t[i++] == u'-';
    std::string digitos;    // significant digits, without leading zeros
    long long expoente = 0; // value = digitos x 10^expoente
    bool algum = false, ponto = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (c == u'.') {
            if (ponto) tiposIncompativeis();
            ponto = true;
        } else if (digito(c)) {
            algum = true;
            // A leading zero adds no digit but still moves the exponent when it follows the point:
            // "0.05" leaves digits "5" and expoente -2.
            if (!digitos.empty() || c != u'0') digitos += static_cast<char>(c);
            if (ponto) --expoente;
        } else {
            break;
        }
    }
    if (!algum) tiposIncompativeis();
    if (i < t.size()) {
        if (t[i] != u'e' && t[i] != u'E') tiposIncompativeis();
        ++i;
        bool expNegativo = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) expNegativo = t[i++] == u'-';
        if (i == t.size()) tiposIncompativeis();
        long long e = 0;
        for (; i < t.size(); ++i) {
            if (!digito(t[i])) tiposIncompativeis();
            // Stops growing e once it reaches a million, so a very long exponent cannot overflow;
            // the remaining characters are still checked to be digits.
            if (e < 1000000) e = e * 10 + (t[i] - u'0');
        }
        expoente += expNegativo ? -e : e;
    }

    NumeroJson n;
    if (digitos.empty()) return n; // zero
    // 28 significant digits at most, the rest rounded half away from zero
    if (static_cast<int>(digitos.size()) > kDigitos) {
        const bool sobe = digitos[kDigitos] >= '5';
        expoente += static_cast<long long>(digitos.size()) - kDigitos;
        digitos.resize(kDigitos);
        if (sobe) {
            int k = kDigitos - 1;
            while (k >= 0 && digitos[k] == '9')
                digitos[k--] = '0';
            // When all 28 digits were nines they are zeros by now, and the carry becomes a new
            // first digit, leaving 29 digits that stand for 10^28.
            if (k < 0)
                digitos.insert(digitos.begin(), '1');
            else
                ++digitos[k];
        }
    }
    __int128 m = 0;
    for (char c : digitos)
        m = m * 10 + (c - '0');
    if (expoente > 0) {
        // This test comes before the multiplication: with at most 29 digits in total the product
        // stays below 10^29 and fits 128 bits, so the exact comparison with 2^96, itself a
        // 29-digit number, can follow.
        if (static_cast<long long>(digitos.size()) + expoente > kDigitos + 1) estouro();
        m *= potencia10(static_cast<int>(expoente));
        if (m >= kLimiteMantissa) estouro();
        expoente = 0;
    } else if (-expoente > kEscalaMaxima) {
        const long long corte = -expoente - kEscalaMaxima;
        // Digits past the 28th decimal place are rounded off: 15 x 10^-29 has corte 1 and becomes
        // 2 x 10^-28. With corte above 29 the quotient would be under one half, because m is at
        // most 10^28, so zero is taken without computing the power.
        m = corte > kDigitos + 1 ? 0 : divideArredondando(m, potencia10(static_cast<int>(corte)));
        expoente = -kEscalaMaxima;
    }
    if (m >= kLimiteMantissa) estouro();
    n.mantissa_ = negativo ? -m : m;
    n.escala_ = static_cast<int>(-expoente);
    return n;
}

std::string NumeroJson::texto() const
{
    __int128 m = mantissa_ < 0 ? -mantissa_ : mantissa_;
    std::string d; // digits from the last one
    do {
        d += static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    // Pads until a digit stands before the point: mantissa -1 with scale 2 has d = "1", padded to
    // "100" and written as "-0.01".
    while (static_cast<int>(d.size()) <= escala_)
        d += '0';
    std::string r = mantissa_ < 0 ? "-" : "";
    for (size_t i = d.size(); i-- > 0;) {
        r += d[i];
        if (escala_ > 0 && i == static_cast<size_t>(escala_)) r += '.';
    }
    if (escala_ > 0) {
        while (r.back() == '0')
            r.pop_back();
        if (r.back() == '.') r.pop_back();
    }
    return r == "-0" ? "0" : r;
}

Decimal NumeroJson::paraDecimal() const
{
    if (escala_ > Decimal::kEscala)
        return Decimal::bruto(divideArredondando(mantissa_, potencia10(escala_ - Decimal::kEscala)));
    const __int128 fator = potencia10(Decimal::kEscala - escala_);
    // The largest signed 128-bit value divided by fator. The range is tested before multiplying
    // because signed overflow is undefined, and a mantissa near 2^96 times 10^10 would exceed 127
    // bits.
    const __int128 maximo = (~static_cast<unsigned __int128>(0) >> 1) / static_cast<unsigned __int128>(fator);
    if (mantissa_ > maximo || -mantissa_ > maximo) estouro();
    return Decimal::bruto(mantissa_ * fator);
}

// ---------------------------------------------------------------------------------------------
// Values

ValorJson ValorJson::nulo()
{
    ValorJson v;
    // Null is a state of its own, apart from the empty value that marks an absent member: Exists
    // is true for a null member, and comoTexto raises an error on it.
    v.v_ = Nulo{};
    return v;
}
ValorJson ValorJson::logico(bool b)
{
    ValorJson v;
    v.v_ = b;
    return v;
}
ValorJson ValorJson::numero(NumeroJson n)
{
    ValorJson v;
    v.v_ = n;
    return v;
}
ValorJson ValorJson::texto(std::u16string s)
{
    ValorJson v;
    v.v_ = std::move(s);
    return v;
}
ValorJson ValorJson::objeto()
{
    ValorJson v;
    // Copies of this value share the one object through the pointer, so an Add made through one
    // copy is seen by the others. Lists behave the same way.
    v.v_ = std::make_shared<Objeto>();
    return v;
}
ValorJson ValorJson::lista()
{
    ValorJson v;
    v.v_ = std::make_shared<ElementosJson>();
    return v;
}

ValorJson::Tipo ValorJson::tipo() const
{
    // Relies on the alternatives of v_ standing in the same order as Tipo, from monostate for
    // Vazio to the list pointer for Lista; a kind added to one must be added at the same place in
    // the other.
    return static_cast<Tipo>(v_.index());
}

namespace {
// Shared result for absent members, so that Item can return a reference. Being empty, it makes a
// further Item call chained on it raise error 91.
const ValorJson kVazio;

[[noreturn]] void semObjeto()
{
    throw ErroSistema(91, "Variável de objeto ou variável do bloco With não definida");
}
} // namespace

// Finds the position in the index and takes the member there. The reference points into the member
// vector, so a later Add to the same object can invalidate it.
const ValorJson& ValorJson::Item(std::string_view nome) const
{
    if (vazio()) semObjeto();
    if (tipo() != Tipo::Objeto) tiposIncompativeis();
    const auto& o = *std::get<std::shared_ptr<Objeto>>(v_);
    const auto it = o.indice.find(ParaUtf16(nome));
    return it == o.indice.end() ? kVazio : o.membros[it->second].second;
}

bool ValorJson::Exists(std::string_view nome) const
{
    if (tipo() != Tipo::Objeto) return false;
    return std::get<std::shared_ptr<Objeto>>(v_)->indice.count(ParaUtf16(nome)) > 0;
}

const MembrosJson& ValorJson::membros() const
{
    if (tipo() != Tipo::Objeto) tiposIncompativeis();
    return std::get<std::shared_ptr<Objeto>>(v_)->membros;
}

void ValorJson::Add(std::u16string nome, ValorJson valor)
{
    if (tipo() != Tipo::Objeto) tiposIncompativeis();
    auto& o = *std::get<std::shared_ptr<Objeto>>(v_);
    if (o.indice.count(nome))
        throw ErroSistema(457, "Esta chave já está associada a um elemento desta coleção");
    // The index stores the position the member is about to take, so it is filled before the vector
    // grows, and nome is moved only after the map has its own copy.
    o.indice.emplace(nome, o.membros.size());
    o.membros.emplace_back(std::move(nome), std::move(valor));
}

const ValorJson& ValorJson::Item(int i) const
{
    if (vazio()) semObjeto();
    const auto& l = elementos();
    if (i < 1 || i > static_cast<int>(l.size())) throw ErroSistema(9, "Subscrito fora do intervalo");
    return l[static_cast<size_t>(i - 1)];
}

const ElementosJson& ValorJson::elementos() const
{
    if (tipo() != Tipo::Lista) tiposIncompativeis();
    return *std::get<std::shared_ptr<ElementosJson>>(v_);
}

void ValorJson::Add(ValorJson valor)
{
    if (tipo() != Tipo::Lista) tiposIncompativeis();
    std::get<std::shared_ptr<ElementosJson>>(v_)->push_back(std::move(valor));
}

int ValorJson::Count() const
{
    if (tipo() == Tipo::Objeto) return static_cast<int>(membros().size());
    if (tipo() == Tipo::Lista) return static_cast<int>(elementos().size());
    return 0;
}

std::string ValorJson::comoTexto() const
{
    switch (tipo()) {
    case Tipo::Vazio:
        return {};
    case Tipo::Nulo:
        throw ErroSistema(94, "Uso inválido de Nulo");
    case Tipo::Logico:
        return logico() ? "True" : "False";
    case Tipo::Numero:
        return numero().texto();
    case Tipo::Texto:
        return DeUtf16(textoUtf16());
    default:
        tiposIncompativeis();
    }
}

// ---------------------------------------------------------------------------------------------
// The readers

namespace {

// Deeper nesting than this ends the reading with a message instead of exhausting the stack.
constexpr int kProfundidadeMaxima = 512;

// Recursive-descent reader over a view it does not own, so the text must outlive it. p_ is the
// 1-based position of the next unit; past n_ the text is finished, and c() may only be called
// while dentro() holds. Text after the root's closing bracket is not looked at.
class Leitor {
  public:
    explicit Leitor(std::u16string_view t) : t_(t), n_(static_cast<int32_t>(t.size())) {}

    ValorJson raiz()
    {
        PulaBrancosJson();
        if (dentro() && c() == u'{') return LeObjetoJson();
        if (dentro() && c() == u'[') return LeListaJson();
        erro_ = u"Invalid JSON";
        return {};
    }
    const std::u16string& erro() const { return erro_; }

  private:
    bool dentro() const { return p_ <= n_; }
    char16_t c() const { return t_[static_cast<size_t>(p_ - 1)]; }
    std::u16string_view resto() const { return dentro() ? t_.substr(static_cast<size_t>(p_ - 1)) : u""; }
    std::u16string_view proximos(size_t k) const { return resto().substr(0, k); }
    std::u16string_view ultimos(size_t k) const { return t_.size() <= k ? t_ : t_.substr(t_.size() - k); }
    std::u16string posicao() const { return ParaUtf16(std::to_string(p_)); }
    void linha(std::u16string_view texto)
    {
        erro_ += texto;
        erro_ += u"\r\n";
    }

    void PulaBrancosJson()
    {
        bool s = false, coment = false, bloco = false;
        for (; dentro(); ++p_) {
            switch (c()) {
            case u'\r':
            case u'\n':
                if (!bloco) s = coment = false;
                break;
            case u'\t':
            case u' ':
            case u'(':
            case u')':
                break;
            case u'/':
                if (!bloco) {
                    if (s) {
                        s = false;
                        coment = true;
                    } else {
                        s = true;
                        coment = bloco = false;
                    }
                } else if (s) {
                    bloco = s = coment = false;
                }
                break;
            case u'*':
                if (s) {
                    s = false;
                    coment = bloco = true;
                } else {
                    s = true;
                }
                break;
            default:
                if (!coment) return;
            }
        }
    }

    ValorJson LeValorJson()
    {
        PulaBrancosJson();
        // The root is read without counting, so the root and 512 levels below it can open, while a
        // value inside the last of them, even a plain number, is refused. abortado_ then makes the
        // enclosing readers return at once instead of reading on from the middle.
        if (profundidade_ >= kProfundidadeMaxima) {
            linha(u"Nesting deeper than " + ParaUtf16(std::to_string(kProfundidadeMaxima)) +
                  u" levels at position " + posicao());
            abortado_ = true;
            return {};
        }
        if (!dentro()) return LeNumeroJson();
        switch (c()) {
        case u'{': {
            ++profundidade_;
            ValorJson v = LeObjetoJson();
            --profundidade_;
            return v;
        }
        case u'[': {
            ++profundidade_;
            ValorJson v = LeListaJson();
            --profundidade_;
            return v;
        }
        case u'"':
        case u'\'':
            return ValorJson::texto(LeTextoJson());
        case u't':
        case u'f':
            return LeLogicoJson();
        case u'n':
            return LeNuloJson();
        default:
            return LeNumeroJson();
        }
    }

    ValorJson LeObjetoJson()
    {
        ValorJson obj = ValorJson::objeto();
        PulaBrancosJson();
        if (!dentro() || c() != u'{') {
            linha(u"Invalid Object at position " + posicao() + u" : " + std::u16string(resto()));
            return obj;
        }
        ++p_;
        for (;;) {
            PulaBrancosJson();
            if (dentro() && c() == u'}') {
                ++p_;
                return obj;
            }
            if (dentro() && c() == u',') {
                ++p_;
                PulaBrancosJson();
            } else if (!dentro()) {
                linha(u"Missing '}': " + std::u16string(ultimos(20)));
                return obj;
            }
            std::u16string nome = LeChaveJson();
            try {
                ValorJson valor = LeValorJson();
                if (abortado_) return obj;
                // nome is passed as a copy because the handler below still needs it. That handler
                // receives the errors of Add and deTexto: for "{a:1,a:2}" it writes the message of
                // error 457 and the object is returned with a = 1.
                obj.Add(nome, std::move(valor));
            } catch (const ErroSistema& e) {
                linha(ParaUtf16(e.descricao()) + u": " + nome);
                return obj;
            }
        }
    }

    ValorJson LeListaJson()
    {
        ValorJson lista = ValorJson::lista();
        PulaBrancosJson();
        if (!dentro() || c() != u'[') {
            linha(u"Invalid Array at position " + posicao() + u" : " + std::u16string(proximos(20)));
            return lista;
        }
        ++p_;
        for (;;) {
            PulaBrancosJson();
            if (dentro() && c() == u']') {
                ++p_;
                return lista;
            }
            if (dentro() && c() == u',') {
                ++p_;
                PulaBrancosJson();
            } else if (!dentro()) {
                linha(u"Missing ']': " + std::u16string(ultimos(20)));
                return lista;
            }
            const int32_t antes = p_;
            try {
                ValorJson valor = LeValorJson();
                if (abortado_) return lista;
                // The element is stored before the progress check below, so "[tru]" gives a
                // message and a list holding one false value.
                lista.Add(std::move(valor));
            } catch (const ErroSistema& e) {
                linha(ParaUtf16(e.descricao()) + u": " + std::u16string(proximos(20)));
                return lista;
            }
            // an element that consumed nothing (an invalid literal) would be read again for ever
            if (p_ == antes) return lista;
        }
    }

    // Reads a name and the colon after it. Each kind of quote toggles its own flag, and a colon
    // ends the name only when both are off: a quoted "a:b" keeps its colon, while a bare a:1 ends
    // at the first. Blanks are dropped even inside quotes.
    std::u16string LeChaveJson()
    {
        PulaBrancosJson();
        std::u16string nome;
        bool aspas = false, apostrofo = false;
        while (dentro()) {
            const char16_t ch = c();
            if (ch == u'"' || ch == u'\'') {
                ++p_;
                bool& marca = ch == u'"' ? aspas : apostrofo;
                if (!marca) {
                    marca = true;
                    continue;
                }
                marca = false;
                PulaBrancosJson();
                if (!dentro() || c() != u':') {
                    // The position stays on the character found instead of the colon, so for {"a"
                    // 1} the caller still reads 1 and adds it under a.
                    linha(u"Invalid Key at position " + posicao() + u" : " + nome);
                    return nome;
                }
            } else if (ch == u':') {
                ++p_;
                if (!aspas && !apostrofo) return nome;
                nome += ch;
            } else if (ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == u' ') {
                ++p_;
            } else {
                nome += ch;
                ++p_;
            }
        }
        return nome;
    }

    // Expects the position on the opening quote. Only the same kind of quote ends the string, so
    // the other kind is ordinary text; a string cut short by the end of the text returns what was
    // gathered.
    std::u16string LeTextoJson()
    {
        PulaBrancosJson();
        const char16_t marca = c();
        ++p_;
        cStringBuilder sb;
        while (dentro()) {
            const char16_t ch = c();
            if (ch == u'\\') {
                ++p_;
                if (!dentro()) break;
                const char16_t e = c();
                switch (e) {
                case u'"':
                case u'\\':
                case u'/':
                case u'\'':
                    sb.Append(std::u16string_view(&e, 1));
                    ++p_;
                    break;
                case u'b':
                case u'f':
                case u'n':
                case u'r':
                case u't': {
                    const char16_t ctl = e == u'b' ? 8 : e == u'f' ? 12 : e == u'n' ? 10 : e == u'r' ? 13 : 9;
                    sb.Append(std::u16string_view(&ctl, 1));
                    ++p_;
                    break;
                }
                case u'u': {
                    ++p_;
                    char16_t unidade = 0;
                    for (int k = 0; k < 4 && p_ + k <= n_; ++k) {
                        const char16_t h = t_[static_cast<size_t>(p_ - 1 + k)];
                        int v = h >= u'0' && h <= u'9'   ? h - u'0'
                                : h >= u'a' && h <= u'f' ? h - u'a' + 10
                                : h >= u'A' && h <= u'F' ? h - u'A' + 10
                                                         : -1;
                        if (v < 0) break;
                        // Each hex digit shifts the unit by four bits: "00e9" goes 0, 0, 14, 233.
                        // A character beyond the 16-bit range comes as two escapes, whose units
                        // are appended one after the other and form the surrogate pair.
                        unidade = static_cast<char16_t>(unidade * 16 + v);
                    }
                    sb.Append(std::u16string_view(&unidade, 1));
                    p_ += 4;
                    break;
                }
                default:
                    break; // the backslash is dropped; the character is read as an ordinary one
                }
            } else if (ch == marca) {
                ++p_;
                break;
            } else {
                sb.Append(std::u16string_view(&ch, 1));
                ++p_;
            }
        }
        return sb.toString();
    }

    ValorJson LeNumeroJson()
    {
        PulaBrancosJson();
        const int32_t inicio = p_;
        // Takes in the characters that can occur in a number and leaves the judgement to deTexto,
        // which raises error 13 for a run such as "1-2" or an empty one; the enclosing object or
        // list turns that into a message.
        while (dentro() && std::u16string_view(u"+-0123456789.eE").find(c()) != std::u16string_view::npos)
            ++p_;
        if (!dentro()) return {};
        return ValorJson::numero(NumeroJson::deTexto(
            t_.substr(static_cast<size_t>(inicio - 1), static_cast<size_t>(p_ - inicio))));
    }

    ValorJson LeLogicoJson()
    {
        PulaBrancosJson();
        // The position moves only on a match; LeListaJson depends on this to notice an element
        // that consumed nothing.
        if (proximos(4) == u"true") {
            p_ += 4;
            return ValorJson::logico(true);
        }
        if (proximos(5) == u"false") {
            p_ += 5;
            return ValorJson::logico(false);
        }
        linha(u"Invalid Boolean at position " + posicao() + u" : " + std::u16string(resto()));
        return ValorJson::logico(false);
    }

    ValorJson LeNuloJson()
    {
        PulaBrancosJson();
        if (proximos(4) == u"null") {
            p_ += 4;
            return ValorJson::nulo();
        }
        linha(u"Invalid null value at position " + posicao() + u" : " + std::u16string(resto()));
        return {};
    }

    std::u16string_view t_;
    int32_t n_;
    int32_t p_ = 1;
    int profundidade_ = 0;
    bool abortado_ = false;
    std::u16string erro_;
};

} // namespace

ValorJson JsonParse(std::u16string_view texto)
{
    gJsonErro.clear();
    ValorJson raiz;
    try {
        Leitor leitor(texto);
        raiz = leitor.raiz();
        gJsonErro = DeUtf16(leitor.erro());
    } catch (...) {
        raiz = ValorJson();
    }
    return raiz;
}

ValorJson JsonParse(std::string_view textoUtf8)
{
    // The converted text lives until this statement ends, which is enough because the tree holds
    // its own copies of names and strings.
    return JsonParse(std::u16string_view(ParaUtf16(textoUtf8)));
}

} // namespace ambrel
