// Translation of T-SQL batches for the embedded SQLite engine (see tsql.h).
//
// The batch is cut into tokens (names, [bracketed] and "quoted" names, #temp names, @variables,
// 'strings', numbers, operators; comments dropped), then statement by statement: transaction
// control and the forms the suite sends whole (SET ..., IF OBJECT_ID(...) DROP TABLE, TRUNCATE,
// EXEC, INSERT ... EXEC) by their own rules; every other statement token by token (ISNULL, LEFT,
// RIGHT, CONVERT, CAST, date parts, COLLATE, table hints, owner prefixes, DDL types) and then by
// its SELECT structure (TOP n becomes LIMIT n at the end of the SELECT it belongs to). What
// SQLite would run with another meaning is refused with ErroTraducao naming the construct.
#include "platform/db/tsql.h"

#include "platform/db/sqlite_funcoes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <initializer_list>
#include <map>
#include <optional>

namespace ambrel::db {

namespace {

enum class Tk { Palavra, Nome, Temp, Param, Texto, Numero, Op };

struct Token {
    Tk tipo;
    std::string texto;  // Nome and Texto: the content, unquoted; Temp: "#x" as written
    std::string maiusc; // ASCII upper case of texto (names only)
};

[[noreturn]] void falha(const std::string& construcao)
{
    throw ErroTraducao("Construção T-SQL sem tradução para o SQLite: " + construcao);
}

std::string maiusculas(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool em(std::string_view w, std::initializer_list<std::string_view> l)
{
    return std::find(l.begin(), l.end(), w) != l.end();
}

Token palavra(std::string t)
{
    std::string m = maiusculas(t);
    return {Tk::Palavra, std::move(t), std::move(m)};
}
Token op(std::string t)
{
    return {Tk::Op, std::move(t), {}};
}
Token textoSql(std::string t)
{
    return {Tk::Texto, std::move(t), {}};
}

bool caractereNome(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '@' || c == '#' || c == '$' || c >= 0x80;
}
bool inicioNome(unsigned char c)
{
    return std::isalpha(c) || c == '_' || c >= 0x80;
}

std::vector<Token> Tokeniza(std::string_view s)
{
    std::vector<Token> r;
    size_t i = 0;
    const size_t n = s.size();
    auto em_ = [&](size_t k) -> unsigned char { return k < n ? static_cast<unsigned char>(s[k]) : 0; };
    auto nome = [&](Tk tipo, size_t b) {
        std::string t(s.substr(b, i - b));
        std::string m = maiusculas(t);
        r.push_back({tipo, std::move(t), std::move(m)});
    };
    while (i < n) {
        unsigned char c = em_(i);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && em_(i + 1) == '-') {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && em_(i + 1) == '*') {
            int prof = 0; // T-SQL block comments nest
            do {
                if (i >= n) falha("comentário /* sem */");
                if (s[i] == '/' && em_(i + 1) == '*') {
                    ++prof;
                    i += 2;
                } else if (s[i] == '*' && em_(i + 1) == '/') {
                    --prof;
                    i += 2;
                } else {
                    ++i;
                }
            } while (prof > 0);
        } else if (c == '\'' || ((c == 'N' || c == 'n') && em_(i + 1) == '\'') || c == '[' || c == '"') {
            if (c == 'N' || c == 'n') c = static_cast<unsigned char>(s[++i]);
            char fecha = c == '[' ? ']' : static_cast<char>(c);
            std::string t;
            for (++i;;) {
                if (i >= n)
                    falha(c == '\'' ? "texto sem apóstrofo de fecho" : "nome sem delimitador de fecho");
                if (s[i] == fecha) {
                    if (em_(i + 1) == static_cast<unsigned char>(fecha)) {
                        t += fecha;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i++];
            }
            if (c == '\'') {
                r.push_back(textoSql(std::move(t)));
            } else {
                std::string m = maiusculas(t);
                r.push_back({Tk::Nome, std::move(t), std::move(m)});
            }
        } else if (c == '#' && caractereNome(em_(i + 1))) {
            size_t b = i++;
            while (i < n && caractereNome(em_(i)))
                ++i;
            nome(Tk::Temp, b);
        } else if (c == '@') {
            size_t b = i++;
            while (i < n && caractereNome(em_(i)))
                ++i;
            nome(Tk::Param, b);
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(em_(i + 1)))) {
            size_t b = i;
            if (c == '0' && (em_(i + 1) == 'x' || em_(i + 1) == 'X')) {
                i += 2;
                while (std::isxdigit(em_(i)))
                    ++i;
            } else {
                while (std::isdigit(em_(i)))
                    ++i;
                if (em_(i) == '.') {
                    ++i;
                    while (std::isdigit(em_(i)))
                        ++i;
                }
                if ((em_(i) == 'e' || em_(i) == 'E') &&
                    (std::isdigit(em_(i + 1)) ||
                     ((em_(i + 1) == '+' || em_(i + 1) == '-') && std::isdigit(em_(i + 2))))) {
                    i += 2;
                    while (std::isdigit(em_(i)))
                        ++i;
                }
            }
            std::string num(s.substr(b, i - b));
            if (num.size() > 2 && (num[1] == 'x' || num[1] == 'X'))
                num =
                    "x'" + std::string(num.size() % 2, '0') + num.substr(2) + "'"; // binary 0x0FF -> x'00FF'
            r.push_back({Tk::Numero, num, {}});
        } else if (inicioNome(c)) {
            size_t b = i;
            while (i < n && caractereNome(em_(i)))
                ++i;
            nome(Tk::Palavra, b);
        } else {
            std::string_view dois = s.substr(i, 2);
            if (em(dois, {"<=", ">=", "<>", "!=", "!<", "!>", "||", "::"})) {
                r.push_back(op(std::string(dois)));
                i += 2;
            } else {
                r.push_back(op(std::string(1, static_cast<char>(c))));
                ++i;
            }
        }
    }
    return r;
}

std::string aspas(const std::string& s, char q)
{
    std::string r(1, q);
    for (char c : s) {
        if (c == q) r += q;
        r += c;
    }
    return r + q;
}

std::string Renderiza(const Token& t)
{
    switch (t.tipo) {
    case Tk::Nome:
    case Tk::Temp:
        return aspas(t.texto, '"');
    case Tk::Texto:
        return aspas(t.texto, '\'');
    default:
        return t.texto;
    }
}

bool ehOp(const Token& t, std::string_view o)
{
    return t.tipo == Tk::Op && t.texto == o;
}

// One blank between tokens, none inside "a.b", "f(x)" and before "," or ")".
std::string Junta(const std::vector<Token>& v)
{
    std::string r;
    for (size_t i = 0; i < v.size(); ++i) {
        const Token& t = v[i];
        if (i > 0) {
            const Token& a = v[i - 1];
            bool espaco = !(ehOp(t, ")") || ehOp(t, ",") || ehOp(t, ".") || ehOp(a, "(") || ehOp(a, "."));
            if (ehOp(t, "(") &&
                (a.tipo == Tk::Nome || a.tipo == Tk::Temp ||
                 (a.tipo == Tk::Palavra &&
                  !em(a.maiusc, {"AND",  "OR",    "NOT",    "IN",       "FROM",   "JOIN",  "AS",
                                 "ON",   "WHERE", "VALUES", "EXISTS",   "SELECT", "UNION", "ALL",
                                 "BY",   "THEN",  "ELSE",   "WHEN",     "IS",     "LIKE",  "BETWEEN",
                                 "INTO", "SET",   "HAVING", "DISTINCT", "LIMIT",  "CASE",  "END"}))))
                espaco = false;
            if (espaco) r += ' ';
        }
        r += Renderiza(t);
    }
    return r;
}

size_t fechaParen(const std::vector<Token>& v, size_t i)
{
    int prof = 0;
    for (size_t k = i; k < v.size(); ++k) {
        if (ehOp(v[k], "("))
            ++prof;
        else if (ehOp(v[k], ")") && --prof == 0)
            return k;
    }
    falha("parêntese sem fecho");
}

// Words that begin a statement wherever they stand outside parentheses.
bool iniciaInstrucao(std::string_view w)
{
    return em(w, {"INSERT",  "UPDATE",  "DELETE", "TRUNCATE", "CREATE",    "DROP",     "ALTER", "EXEC",
                  "EXECUTE", "DECLARE", "IF",     "BEGIN",    "COMMIT",    "ROLLBACK", "PRINT", "MERGE",
                  "WHILE",   "RETURN",  "USE",    "GO",       "RAISERROR", "SET",      "SELECT"});
}

bool ehDica(const std::vector<Token>& v, size_t i)
{
    return i < v.size() && v[i].tipo == Tk::Palavra &&
           em(v[i].maiusc, {"NOLOCK", "HOLDLOCK", "TABLOCK", "TABLOCKX", "ROWLOCK", "PAGLOCK", "UPDLOCK",
                            "XLOCK", "READUNCOMMITTED", "READCOMMITTED", "READPAST", "NOWAIT",
                            "REPEATABLEREAD", "SERIALIZABLE", "NOEXPAND", "INDEX"});
}

std::string parteCanonica(const std::string& p)
{
    if (em(p, {"YEAR", "YY", "YYYY"})) return "YEAR";
    if (em(p, {"QUARTER", "QQ", "Q"})) return "QUARTER";
    if (em(p, {"MONTH", "MM", "M"})) return "MONTH";
    if (em(p, {"DAYOFYEAR", "DY", "Y"})) return "DAYOFYEAR";
    if (em(p, {"DAY", "DD", "D"})) return "DAY";
    if (em(p, {"WEEK", "WK", "WW"})) return "WEEK";
    if (em(p, {"WEEKDAY", "DW", "W"})) return "WEEKDAY";
    if (em(p, {"HOUR", "HH"})) return "HOUR";
    if (em(p, {"MINUTE", "MI", "N"})) return "MINUTE";
    if (em(p, {"SECOND", "SS", "S"})) return "SECOND";
    falha("parte de data " + p);
}

// The SQLite column type of a T-SQL type. Money and every decimal type are REAL: SQLite keeps
// 180.00 in a NUMERIC column as the integer 180, and integer division would then cut amounts.
// Dates are ISO text; text compares through the collation that behaves like the server's.
std::string tipoSqlite(const std::string& n)
{
    if (em(n, {"BIGINT", "INT", "INTEGER", "SMALLINT", "TINYINT", "BIT"})) return "INTEGER";
    if (em(n, {"FLOAT", "REAL", "MONEY", "SMALLMONEY", "DECIMAL", "NUMERIC"})) return "REAL";
    // date types keep their name: the engine reads a column declared with DATE or TIME as a date
    if (em(n, {"DATETIME", "SMALLDATETIME", "DATETIME2", "DATE", "TIME"})) return n;
    if (em(n, {"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "TEXT", "NTEXT"}))
        return std::string("TEXT COLLATE ") + kCollation;
    if (em(n, {"VARBINARY", "BINARY", "IMAGE", "BLOB"})) return "BLOB";
    falha("tipo " + n);
}

// Whether a text could begin the text of a number as the LIKE reads it: SQLite writes an INTEGER as
// "-123" and a REAL as "-1.5", "1.0e+20" or "Inf"; the LIKE ignores case.
bool podeIniciarNumero(std::string_view texto)
{
    const std::string m = maiusculas(texto);
    size_t i = !m.empty() && (m[0] == '-' || m[0] == '+') ? 1 : 0;
    // (it never holds a NaN)
    if (std::string_view("INFINITY").substr(0, m.size() - i) == std::string_view(m).substr(i)) return true;
    // neither writes a digit after a leading zero
    if (i + 1 < m.size() && m[i] == '0' && m[i + 1] >= '0' && m[i + 1] <= '9') return false;
    bool ponto = false, expoente = false;
    for (; i < m.size(); ++i) {
        const char c = m[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && !ponto && !expoente) {
            ponto = true;
        } else if (c == 'E' && !expoente) {
            expoente = true;
            if (i + 1 < m.size() && (m[i + 1] == '+' || m[i + 1] == '-')) ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A BLOB literal of an ASCII text's bytes, its letters in the case of `letra` ('A' or 'a'); with
// `seguinte` its last byte one higher. The BLOBs whose first bytes are the text's, in any case, lie
// between the upper-case bytes and the lower-case ones made next.
Token bytesSql(std::string_view texto, char letra, bool seguinte = false)
{
    static const char digitos[] = "0123456789ABCDEF";
    std::string r = "x'";
    for (size_t i = 0; i < texto.size(); ++i) {
        auto b = static_cast<unsigned char>(texto[i]);
        if (letra == 'A' && b >= 'a' && b <= 'z') b -= 32;
        if (letra == 'a' && b >= 'A' && b <= 'Z') b += 32;
        if (seguinte && i + 1 == texto.size()) ++b;
        r += digitos[b >> 4];
        r += digitos[b & 15];
    }
    return {Tk::Numero, r + "'", {}};
}

// Whether a column of numbers reads a text compared with it as a number: SQLite does where the text is
// a decimal number, blanks around it allowed (never hex); infinity and NaN are counted too, as a later
// engine might read them. Such a bound no longer compares as a text there.
bool lidoComoNumero(std::string_view texto)
{
    const auto branco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!texto.empty() && branco(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back()))
        texto.remove_suffix(1);
    if (texto.empty()) return false;
    if (texto.find_first_not_of("+-.0123456789eE") == std::string_view::npos) return true;
    if (texto.front() == '-' || texto.front() == '+') texto.remove_prefix(1);
    return em(maiusculas(texto), {"INF", "INFINITY", "NAN"});
}

} // namespace

std::optional<std::pair<std::string, std::string>> FaixaPadraoLike(std::string_view padrao,
                                                                   std::string_view escape)
{
    auto maiuscula = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : int(c); };
    if (escape.size() > 1 || (escape.size() == 1 &&
                              (static_cast<unsigned char>(escape[0]) >= 0x80 || em(escape, {"%", "_", "["}))))
        return std::nullopt;
    // The plain text the pattern begins with, up to its first wildcard or set; a letter beyond ASCII
    // ends it too (only ASCII letters are told apart from the others by their upper case alone).
    std::string prefixo;
    for (size_t i = 0; i < padrao.size(); ++i) {
        auto c = static_cast<unsigned char>(padrao[i]);
        if (!escape.empty() && maiuscula(c) == maiuscula(static_cast<unsigned char>(escape[0])) &&
            i + 1 < padrao.size()) {
            c = static_cast<unsigned char>(padrao[++i]);
        } else if (c == '%' || c == '_' || c == '[') {
            break;
        }
        if (c >= 0x80) break;
        prefixo += static_cast<char>(c);
    }
    // A number sorts below every text: no range of texts holds the numbers whose text the LIKE takes.
    if (prefixo.empty() || podeIniciarNumero(prefixo)) return std::nullopt;
    // The collation compares ASCII by upper case: the upper bound is the prefix with its last
    // character replaced by the first one that sorts after it (never a blank, which the collation
    // would drop at the end).
    const int ultimo = maiuscula(static_cast<unsigned char>(prefixo.back()));
    for (int c = std::max(ultimo + 1, 0x21); c < 0x80; ++c)
        if (maiuscula(static_cast<unsigned char>(c)) > ultimo)
            return std::pair{prefixo, prefixo.substr(0, prefixo.size() - 1) + static_cast<char>(c)};
    return std::nullopt;
}

namespace {

struct NomeTabela {
    Token nome;
    size_t fim;
};

class Tradutor {
  public:
    explicit Tradutor(std::string_view sql) : t_(Tokeniza(sql)) {}

    std::vector<InstrucaoSql> traduz()
    {
        while (p_ < t_.size()) {
            if (ehOp(t_[p_], ";")) {
                ++p_;
                continue;
            }
            const Token& a = t_[p_];
            if (ehOp(a, "(")) { // a parenthesised query, perhaps the first operand of a UNION
                instrucaoGenerica();
                continue;
            }
            if (a.tipo != Tk::Palavra) falha("início de instrução " + Renderiza(a));
            const std::string& w = a.maiusc;
            if (w == "SET")
                instrucaoSet();
            else if (w == "BEGIN")
                inicioTransacao();
            else if (w == "COMMIT")
                fimTransacao(false);
            else if (w == "ROLLBACK")
                fimTransacao(true);
            else if (w == "IF")
                instrucaoIf();
            else if (w == "TRUNCATE")
                instrucaoTruncate();
            else if (w == "EXEC" || w == "EXECUTE")
                instrucaoExec(nullptr);
            else if (w == "INSERT" && insertExec())
                continue;
            else if (em(w, {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "WITH"}))
                instrucaoGenerica();
            else
                falha(w);
        }
        if (!pontos_.empty()) falha("BEGIN TRAN sem COMMIT no mesmo lote");
        return std::move(r_);
    }

  private:
    std::vector<Token> t_;
    size_t p_ = 0;
    std::vector<InstrucaoSql> r_;
    std::vector<std::string> pontos_; // savepoints opened by this batch's BEGIN TRAN, innermost last
    int nPontos_ = 0;

    bool eh(size_t i, std::string_view w) const
    {
        return i < t_.size() && t_[i].tipo == Tk::Palavra && t_[i].maiusc == w;
    }
    bool ehO(size_t i, std::string_view o) const { return i < t_.size() && ehOp(t_[i], o); }
    bool tipo(size_t i, Tk k) const { return i < t_.size() && t_[i].tipo == k; }
    std::string textoEm(size_t i) const
    {
        return i < t_.size() ? Renderiza(t_[i]) : std::string("fim do texto");
    }

    void sql(std::string s)
    {
        InstrucaoSql i;
        i.sql = std::move(s);
        r_.push_back(std::move(i));
    }

    // Where a statement may end: the end, ';' or a word that begins the next statement.
    bool fimEm(size_t i) const
    {
        return i >= t_.size() || ehO(i, ";") || (tipo(i, Tk::Palavra) && iniciaInstrucao(t_[i].maiusc));
    }

    void exigeFim(size_t i, const std::string& construcao) const
    {
        if (!fimEm(i)) falha(construcao + " seguido de " + textoEm(i));
    }

    // [dbo.]name, [dbo].[name] or #name.
    std::optional<NomeTabela> leNome(size_t i) const
    {
        std::vector<Token> partes;
        for (;;) {
            if (!(tipo(i, Tk::Palavra) || tipo(i, Tk::Nome) || tipo(i, Tk::Temp))) return std::nullopt;
            partes.push_back(t_[i++]);
            if (!ehO(i, ".")) break;
            ++i;
        }
        if (partes.size() == 2 && partes[0].maiusc == "DBO") partes.erase(partes.begin());
        if (partes.size() != 1) return std::nullopt;
        return NomeTabela{partes[0], i};
    }

    NomeTabela exigeNome(size_t i, const std::string& construcao) const
    {
        auto n = leNome(i);
        if (!n) falha(construcao + " " + textoEm(i));
        return *n;
    }

    // SET TRANSACTION ISOLATION LEVEL ... and SET NOCOUNT: SQLite's transactions are serializable
    // and it counts no rows by message, so neither changes a result here.
    void instrucaoSet()
    {
        size_t i = p_ + 1;
        if (eh(i, "TRANSACTION") && eh(i + 1, "ISOLATION") && eh(i + 2, "LEVEL")) {
            i += 3;
            if (eh(i, "READ") && (eh(i + 1, "UNCOMMITTED") || eh(i + 1, "COMMITTED")))
                i += 2;
            else if (eh(i, "REPEATABLE") && eh(i + 1, "READ"))
                i += 2;
            else if (eh(i, "SERIALIZABLE") || eh(i, "SNAPSHOT"))
                i += 1;
            else
                falha("SET TRANSACTION ISOLATION LEVEL " + textoEm(i));
        } else if (eh(i, "NOCOUNT") && (eh(i + 1, "ON") || eh(i + 1, "OFF"))) {
            i += 2;
        } else {
            falha("SET " + textoEm(i));
        }
        exigeFim(i, "SET");
        p_ = i;
    }

    void nomeTransacaoOpcional(size_t& i) const
    {
        if (tipo(i, Tk::Param)) falha("transação com nome em variável " + t_[i].texto);
        if ((tipo(i, Tk::Palavra) && !iniciaInstrucao(t_[i].maiusc)) || tipo(i, Tk::Nome)) ++i;
    }

    // BEGIN TRAN opens a savepoint, so that a transaction the caller holds is not ended by the
    // batch's COMMIT; without one, the savepoint is a transaction of its own.
    void inicioTransacao()
    {
        size_t i = p_ + 1;
        if (!(eh(i, "TRAN") || eh(i, "TRANSACTION"))) falha("BEGIN " + textoEm(i));
        ++i;
        nomeTransacaoOpcional(i);
        exigeFim(i, "BEGIN TRAN");
        std::string nome = "tsql_" + std::to_string(++nPontos_);
        pontos_.push_back(nome);
        sql("SAVEPOINT " + nome);
        r_.back().abrePonto = nome;
        p_ = i;
    }

    // COMMIT releases the innermost savepoint (an inner COMMIT only lowers the nesting level, as
    // on the server); ROLLBACK undoes everything since the batch's first BEGIN TRAN.
    void fimTransacao(bool desfaz)
    {
        size_t i = p_ + 1;
        if (eh(i, "TRAN") || eh(i, "TRANSACTION") || eh(i, "WORK")) ++i;
        nomeTransacaoOpcional(i);
        exigeFim(i, desfaz ? "ROLLBACK" : "COMMIT");
        if (pontos_.empty())
            falha(std::string(desfaz ? "ROLLBACK" : "COMMIT") + " sem BEGIN TRAN no mesmo lote");
        if (desfaz) {
            sql("ROLLBACK TO " + pontos_.front());
            sql("RELEASE " + pontos_.front());
            r_.back().fechaPonto = pontos_.front();
            pontos_.clear();
        } else {
            sql("RELEASE " + pontos_.back());
            r_.back().fechaPonto = pontos_.back();
            pontos_.pop_back();
        }
        p_ = i;
    }

    // IF OBJECT_ID('tempdb..#x') IS NOT NULL DROP TABLE #x, the one IF the suite sends.
    void instrucaoIf()
    {
        size_t i = p_ + 1;
        if (!(eh(i, "OBJECT_ID") && ehO(i + 1, "(") && tipo(i + 2, Tk::Texto))) falha("IF");
        std::string alvo = t_[i + 2].texto;
        i += 3;
        if (ehO(i, ",") && tipo(i + 1, Tk::Texto)) i += 2;
        if (!(ehO(i, ")") && eh(i + 1, "IS") && eh(i + 2, "NOT") && eh(i + 3, "NULL") && eh(i + 4, "DROP") &&
              eh(i + 5, "TABLE")))
            falha("IF");
        NomeTabela n = exigeNome(i + 6, "DROP TABLE");
        std::string a = maiusculas(alvo);
        for (std::string_view prefixo : {"TEMPDB..", "TEMPDB.DBO.", "DBO."})
            if (a.rfind(prefixo, 0) == 0) a.erase(0, prefixo.size());
        if (a != n.nome.maiusc) falha("IF OBJECT_ID('" + alvo + "') seguido de DROP TABLE " + n.nome.texto);
        exigeFim(n.fim, "DROP TABLE");
        bool temp = n.nome.tipo == Tk::Temp;
        sql(std::string("DROP TABLE IF EXISTS ") + (temp ? "temp." : "") + aspas(n.nome.texto, '"'));
        p_ = n.fim;
    }

    void instrucaoTruncate()
    {
        if (!eh(p_ + 1, "TABLE")) falha("TRUNCATE " + textoEm(p_ + 1));
        NomeTabela n = exigeNome(p_ + 2, "TRUNCATE TABLE");
        exigeFim(n.fim, "TRUNCATE TABLE");
        sql("DELETE FROM " + Renderiza(n.nome));
        p_ = n.fim;
    }

    std::string argumentoExec(size_t& i) const
    {
        if (tipo(i, Tk::Texto) || tipo(i, Tk::Numero)) return Renderiza(t_[i++]);
        if ((ehO(i, "-") || ehO(i, "+")) && tipo(i + 1, Tk::Numero)) {
            i += 2;
            return (t_[i - 2].texto == "-" ? "-" : "") + t_[i - 1].texto;
        }
        if (eh(i, "NULL")) {
            ++i;
            return "NULL";
        }
        if (tipo(i, Tk::Param)) falha("EXEC com variável ou parâmetro nomeado " + t_[i].texto);
        falha("argumento de EXEC " + textoEm(i));
    }

    // EXEC proc 'a', 1, NULL: the procedure runs in the engine; its arguments stay SQLite literals.
    void instrucaoExec(const std::string* destino)
    {
        size_t i = p_ + 1;
        if (ehO(i, "(")) falha("EXEC de texto dinâmico");
        if (tipo(i, Tk::Param)) falha("EXEC " + t_[i].texto);
        NomeTabela n = exigeNome(i, "EXEC");
        if (n.nome.tipo == Tk::Temp) falha("EXEC de procedimento temporário " + n.nome.texto);
        i = n.fim;
        InstrucaoSql ins;
        ins.tipo = destino ? InstrucaoSql::Tipo::InsertExec : InstrucaoSql::Tipo::Exec;
        ins.procedimento = n.nome.maiusc;
        if (destino) ins.destino = *destino;
        if (!fimEm(i) || eh(i, "NULL")) {
            ins.argumentos.push_back(argumentoExec(i));
            while (ehO(i, ","))
                ins.argumentos.push_back(argumentoExec(++i));
        }
        exigeFim(i, "EXEC " + ins.procedimento);
        r_.push_back(std::move(ins));
        p_ = i;
    }

    // INSERT [INTO] t [(cols)] EXEC ...; false for any other INSERT.
    bool insertExec()
    {
        size_t i = p_ + 1;
        if (eh(i, "INTO")) ++i;
        auto n = leNome(i);
        if (!n) return false;
        i = n->fim;
        std::string colunas;
        if (ehO(i, "(")) {
            for (++i; !ehO(i, ")"); ++i) {
                if (tipo(i, Tk::Palavra) || tipo(i, Tk::Nome))
                    colunas += Renderiza(t_[i]);
                else if (ehO(i, ","))
                    colunas += ",";
                else
                    return false;
            }
            colunas = "(" + colunas + ")";
            ++i;
        }
        if (!(eh(i, "EXEC") || eh(i, "EXECUTE"))) return false;
        std::string destino = Renderiza(n->nome) + colunas;
        p_ = i;
        instrucaoExec(&destino);
        return true;
    }

    // End of a statement that runs to ';', the end or the next statement's first word.
    size_t fimGenerico(size_t b) const
    {
        const std::string& f = t_[b].maiusc;
        bool viuSelect = f == "SELECT" || ehO(b, "("), viuSet = false, viuValues = false;
        bool aceitaSelect = f == "INSERT" || f == "WITH" || (f == "CREATE" && eh(b + 1, "VIEW"));
        int prof = ehO(b, "(") ? 1 : 0;
        for (size_t i = b + 1; i < t_.size(); ++i) {
            if (ehO(i, "("))
                ++prof;
            else if (ehO(i, ")") && --prof < 0)
                falha("parêntese ) sem abertura");
            if (prof > 0) continue;
            if (ehO(i, ";")) return i;
            if (eh(i, "VALUES")) viuValues = true;
            if (!tipo(i, Tk::Palavra) || !iniciaInstrucao(t_[i].maiusc)) continue;
            const std::string& w = t_[i].maiusc;
            if (w == "IF" && (eh(i - 1, "TABLE") || eh(i - 1, "VIEW") || eh(i - 1, "INDEX"))) continue;
            if (w == "SET" && f == "UPDATE" && !viuSet) {
                viuSet = true;
                continue;
            }
            if (w == "SELECT") {
                if (eh(i - 1, "UNION") || eh(i - 1, "ALL") || eh(i - 1, "EXCEPT") || eh(i - 1, "INTERSECT"))
                    continue;
                if (!viuSelect && !viuValues && aceitaSelect) {
                    viuSelect = true;
                    continue;
                }
            }
            return i;
        }
        if (prof > 0) falha("parêntese sem fecho");
        return t_.size();
    }

    void instrucaoGenerica()
    {
        size_t b = p_, e = fimGenerico(p_);
        std::vector<Token> saida;
        if (eh(b, "CREATE") && eh(b + 1, "TABLE"))
            criaTabela(b, e, saida);
        else
            traduzFaixa(b, e, saida);
        acrescentaFaixasLike(saida);
        reescreveTop(saida);
        sql(Junta(saida));
        p_ = e;
    }

    // A type as written in CONVERT, CAST or a column definition: "VARCHAR(10)", "DECIMAL(19,4)".
    std::string leTipo(size_t& i) const
    {
        if (!(tipo(i, Tk::Palavra) || tipo(i, Tk::Nome))) falha("tipo " + textoEm(i));
        std::string t = t_[i].maiusc;
        tipoSqlite(t); // refuses an unknown type
        ++i;
        if (ehO(i, "(")) {
            t += "(";
            for (++i; !ehO(i, ")"); ++i) {
                if (tipo(i, Tk::Numero) || eh(i, "MAX"))
                    t += maiusculas(t_[i].texto);
                else if (ehO(i, ","))
                    t += ",";
                else
                    falha("tamanho de tipo " + textoEm(i));
            }
            t += ")";
            ++i;
        }
        return t;
    }

    void criaTabela(size_t b, size_t e, std::vector<Token>& out) const
    {
        // "IF NOT EXISTS": the embedded database's own scripts use it
        const bool seNaoExiste = eh(b + 2, "IF") && eh(b + 3, "NOT") && eh(b + 4, "EXISTS");
        NomeTabela n = exigeNome(b + (seNaoExiste ? 5 : 2), "CREATE TABLE");
        out.push_back(palavra("CREATE"));
        if (n.nome.tipo == Tk::Temp) out.push_back(palavra("TEMP"));
        out.push_back(palavra("TABLE"));
        if (seNaoExiste) out.insert(out.end(), {palavra("IF"), palavra("NOT"), palavra("EXISTS")});
        out.push_back(n.nome);
        size_t i = n.fim;
        if (!ehO(i, "(")) falha("CREATE TABLE sem lista de colunas");
        size_t fecha = fechaParen(t_, i);
        if (fecha + 1 != e) falha("CREATE TABLE ... " + textoEm(fecha + 1));
        out.push_back(op("("));
        for (size_t d = i + 1; d < fecha;) {
            size_t f = d;
            for (int prof = 0; f < fecha && !(prof == 0 && ehO(f, ",")); ++f) {
                if (ehO(f, "("))
                    ++prof;
                else if (ehO(f, ")"))
                    --prof;
            }
            if (d > i + 1) out.push_back(op(","));
            defineColuna(d, f, out);
            d = f + 1;
        }
        out.push_back(op(")"));
    }

    void defineColuna(size_t d, size_t f, std::vector<Token>& out) const
    {
        if (tipo(d, Tk::Palavra) && em(t_[d].maiusc, {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK"}))
            return traduzFaixa(d, f, out);
        if (!(tipo(d, Tk::Palavra) || tipo(d, Tk::Nome))) falha("coluna " + textoEm(d));
        out.push_back(t_[d]);
        size_t j = d + 1;
        std::string t = leTipo(j);
        std::string tipoLite = tipoSqlite(t.substr(0, t.find('(')));
        bool temCollate = false;
        for (size_t k = j; k < f; ++k)
            temCollate = temCollate || eh(k, "COLLATE");
        if (temCollate) tipoLite = tipoLite.substr(0, tipoLite.find(' '));
        out.push_back(palavra(tipoLite));
        traduzFaixa(j, f, out);
    }

    // Token-level rewriting of t_[b, e).
    void traduzFaixa(size_t b, size_t e, std::vector<Token>& out) const
    {
        for (size_t i = b; i < e;) {
            const Token& k = t_[i];
            // @NAME is a parameter the engine binds (a procedure's); @@globals have no counterpart
            if (k.tipo == Tk::Param && k.texto.rfind("@@", 0) == 0) falha(k.maiusc);
            if ((k.tipo == Tk::Palavra || k.tipo == Tk::Nome) && k.maiusc == "DBO" && ehO(i + 1, ".")) {
                i += 2; // owner prefix: the embedded database has one owner
                continue;
            }
            if (ehOp(k, "(") && i > b &&
                (tipo(i - 1, Tk::Palavra) || tipo(i - 1, Tk::Nome) || tipo(i - 1, Tk::Temp)) &&
                ehDica(t_, i + 1) && (ehO(i + 2, ")") || ehO(i + 2, ","))) {
                i = fechaParen(t_, i) + 1; // old-style table hint: T (NOLOCK)
                continue;
            }
            // '+' next to a text literal joins text on the server and adds numbers on SQLite: the
            // program writes concatenation through the dialect's operator
            if (ehOp(k, "+") && ((i > b && tipo(i - 1, Tk::Texto)) || tipo(i + 1, Tk::Texto)))
                falha("operador + com texto (concatenação é || no SQLite)");
            if (k.tipo != Tk::Palavra) {
                out.push_back(k);
                ++i;
                continue;
            }
            const std::string& w = k.maiusc;
            bool chamada = ehO(i + 1, "(");
            if (w == "ISNULL" && chamada) {
                out.push_back(palavra("IFNULL")); // ISNULL is an operator in SQLite
                ++i;
            } else if ((w == "LEFT" || w == "RIGHT") && chamada) {
                out.push_back(palavra("TSQL_" + w)); // join keywords in SQLite
                ++i;
            } else if (w == "CURRENT_TIMESTAMP") {
                out.insert(out.end(), {palavra("GETDATE"), op("("), op(")")}); // SQLite's is UTC
                ++i;
            } else if (w == "COLLATE") {
                // only a case-insensitive, accent-sensitive collation is the one the engine has
                const std::string c = i + 1 < e ? t_[i + 1].maiusc : std::string();
                if (!(tipo(i + 1, Tk::Palavra) || tipo(i + 1, Tk::Nome)) || c.size() < 6 ||
                    c.compare(c.size() - 6, 6, "_CI_AS") != 0)
                    falha("COLLATE " + textoEm(i + 1));
                out.insert(out.end(), {k, palavra(kCollation)});
                i += 2;
            } else if (w == "WITH" && chamada && ehDica(t_, i + 2)) {
                i = fechaParen(t_, i + 1) + 1; // table hints: SQLite locks the whole database
            } else if (w == "CONVERT" && chamada) {
                size_t j = i + 2;
                std::string t = leTipo(j);
                if (!ehO(j, ",")) falha("CONVERT sem valor");
                out.insert(out.end(), {palavra("TSQL_CONVERT"), op("("), textoSql(t), op(",")});
                i = j + 1; // the value, the style and ')' follow as written
            } else if (w == "CAST" && chamada) {
                size_t fecha = fechaParen(t_, i + 1), as = 0;
                int prof = 0;
                for (size_t q = i + 2; q < fecha; ++q) {
                    if (ehO(q, "("))
                        ++prof;
                    else if (ehO(q, ")"))
                        --prof;
                    else if (prof == 0 && eh(q, "AS"))
                        as = q;
                }
                if (as == 0) falha("CAST sem AS");
                size_t j = as + 1;
                std::string t = leTipo(j);
                if (j != fecha) falha("CAST ... " + textoEm(j));
                out.insert(out.end(), {palavra("TSQL_CONVERT"), op("("), textoSql(t), op(",")});
                traduzFaixa(i + 2, as, out);
                out.push_back(op(")"));
                i = fecha + 1;
            } else if (em(w, {"DATEADD", "DATEDIFF", "DATEPART"}) && chamada) {
                if (!tipo(i + 2, Tk::Palavra)) falha(w + " com parte de data " + textoEm(i + 2));
                out.insert(out.end(), {k, op("("), textoSql(parteCanonica(t_[i + 2].maiusc))});
                i += 3;
            } else if (w == "INTO" && !(i > b && eh(i - 1, "INSERT"))) {
                falha("SELECT ... INTO");
            } else if (w == "APPLY") {
                falha((i > b ? t_[i - 1].maiusc + " " : "") + "APPLY");
            } else if (w == "FOR" && (eh(i + 1, "XML") || eh(i + 1, "JSON") || eh(i + 1, "BROWSE"))) {
                falha("FOR " + t_[i + 1].maiusc);
            } else if (em(w, {"PIVOT", "UNPIVOT", "MERGE", "OUTPUT", "IDENTITY", "SCOPE_IDENTITY",
                              "IDENT_CURRENT", "OPENQUERY", "OPENROWSET", "OPENXML", "CONTAINS", "FREETEXT",
                              "DATENAME"})) {
                falha(w);
            } else if (w == "CLUSTERED" || w == "NONCLUSTERED") {
                ++i; // index storage: SQLite has its own
            } else {
                out.push_back(k);
                ++i;
            }
        }
    }

    // A column compared by LIKE with a pattern that begins with plain text: the LIKE that the engine
    // registers is a function, which SQLite never seeks through an index, so the comparison becomes
    // "(c LIKE p AND (c >= low AND c < high OR c >= x'LOW' AND c < x'HIGH'))": the range of texts the
    // pattern can take under the collation, or the range of BLOBs whose bytes begin as the pattern
    // does (a BLOB sorts after every text, and the LIKE reads its bytes as a text). SQLite seeks both
    // ranges through the column's index. A text bound that a column of numbers or dates would read as
    // a number ("9001.", " 2") gets CHAR(1) after it there, which keeps it a text: a number sorts below
    // every text, and the range would leave the column's texts out. Every value the LIKE takes lies in
    // a range, so the group is true exactly when the LIKE is, wherever it stands (under NOT, in an OR);
    // the server gets the LIKE alone and seeks it. Only the plain form is given ranges: a bare column
    // name after WHERE, ON, HAVING, AND, OR, NOT or "(", one text as the pattern, a one-character
    // ESCAPE text, and the condition ending there.
    static void acrescentaFaixasLike(std::vector<Token>& v)
    {
        const size_t n = v.size();
        auto palavraEm = [&](size_t i, std::initializer_list<std::string_view> l) {
            return i < n && v[i].tipo == Tk::Palavra && em(v[i].maiusc, l);
        };
        auto nomeEm = [&](size_t i) {
            return i < n && (v[i].tipo == Tk::Nome ||
                             (v[i].tipo == Tk::Palavra && !palavraEm(i, {"NOT", "NULL", "END", "ESCAPE"})));
        };
        std::vector<Token> r;
        size_t copiado = 0;
        for (size_t l = 1; l + 1 < n; ++l) {
            if (!palavraEm(l, {"LIKE"}) || !nomeEm(l - 1) || v[l + 1].tipo != Tk::Texto) continue;
            size_t c = l - 1;
            while (c >= 2 && ehOp(v[c - 1], ".") && nomeEm(c - 2))
                c -= 2;
            if (c < copiado || c == 0 ||
                !(palavraEm(c - 1, {"WHERE", "ON", "HAVING", "AND", "OR", "NOT"}) || ehOp(v[c - 1], "(")))
                continue;
            size_t fim = l + 2;
            std::string escape;
            if (palavraEm(fim, {"ESCAPE"})) {
                if (fim + 1 >= n || v[fim + 1].tipo != Tk::Texto) continue;
                escape = v[fim + 1].texto;
                fim += 2;
            }
            if (!(fim == n || ehOp(v[fim], ")") || ehOp(v[fim], ";") ||
                  palavraEm(fim, {"AND", "OR", "ORDER", "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT",
                                  "WHERE", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "JOIN"})))
                continue;
            const auto faixa = FaixaPadraoLike(v[l + 1].texto, escape);
            if (!faixa) continue;
            const auto& [baixo, alto] = *faixa;
            auto compara = [&](const char* operador, std::vector<Token> limite) {
                r.insert(r.end(), v.begin() + static_cast<long>(c), v.begin() + static_cast<long>(l));
                r.push_back(op(operador));
                r.insert(r.end(), limite.begin(), limite.end());
                r.insert(r.end(), {palavra("COLLATE"), palavra(kCollation)});
            };
            r.insert(r.end(), v.begin() + static_cast<long>(copiado), v.begin() + static_cast<long>(c));
            r.insert(r.end(), op("("));
            r.insert(r.end(), v.begin() + static_cast<long>(c), v.begin() + static_cast<long>(fim));
            r.insert(r.end(), {palavra("AND"), op("(")});
            compara(">=", {textoSql(baixo)});
            r.push_back(palavra("AND"));
            if (lidoComoNumero(alto))
                compara("<", {op("("),
                              textoSql(alto),
                              op("||"),
                              palavra("CHAR"),
                              op("("),
                              {Tk::Numero, "1", {}},
                              op(")"),
                              op(")")});
            else
                compara("<", {textoSql(alto)});
            r.push_back(palavra("OR"));
            compara(">=", {bytesSql(baixo, 'A')});
            r.push_back(palavra("AND"));
            compara("<", {bytesSql(baixo, 'a', true)});
            r.insert(r.end(), {op(")"), op(")")});
            copiado = fim;
            l = fim - 1;
        }
        if (copiado == 0) return;
        r.insert(r.end(), v.begin() + static_cast<long>(copiado), v.end());
        v = std::move(r);
    }

    // TOP n of each SELECT becomes LIMIT n at the end of that SELECT: before the ')' that closes a
    // subquery, the UNION that ends a branch (the branch wrapped so that LIMIT is its own), or the
    // ORDER BY that orders a whole union. A parenthesised union operand is wrapped likewise.
    static void reescreveTop(std::vector<Token>& v)
    {
        const size_t n = v.size();
        auto ehP = [&](size_t i, std::string_view w) {
            return i < n && v[i].tipo == Tk::Palavra && v[i].maiusc == w;
        };
        auto ehO = [&](size_t i, std::string_view o) { return i < n && ehOp(v[i], o); };
        auto uniao = [&](size_t i) { return ehP(i, "UNION") || ehP(i, "EXCEPT") || ehP(i, "INTERSECT"); };
        auto depoisDeUniao = [&](size_t i) {
            return i > 0 && (uniao(i - 1) || (i > 1 && ehP(i - 1, "ALL") && uniao(i - 2)));
        };
        const std::vector<Token> abre = {palavra("SELECT"), op("*"), palavra("FROM"), op("(")};
        std::vector<bool> apaga(n, false);
        std::map<size_t, std::vector<Token>> antes;
        for (size_t i = 0; i < n; ++i) {
            if (!ehP(i, "TOP")) continue;
            size_t s = i;
            if (s > 0 && (ehP(s - 1, "DISTINCT") || ehP(s - 1, "ALL"))) --s;
            if (!(s > 0 && ehP(s - 1, "SELECT"))) falha("TOP fora de SELECT");
            size_t sel = s - 1;
            std::vector<Token> limite = {palavra("LIMIT")};
            size_t k;
            if (i + 1 < n && v[i + 1].tipo == Tk::Numero) {
                limite.push_back(v[i + 1]);
                k = i + 2;
            } else if (ehO(i + 1, "(")) {
                k = fechaParen(v, i + 1) + 1;
                limite.insert(limite.end(), v.begin() + static_cast<long>(i + 1),
                              v.begin() + static_cast<long>(k));
            } else {
                falha("TOP sem quantidade");
            }
            if (ehP(k, "PERCENT")) falha("TOP ... PERCENT");
            if (ehP(k, "WITH") && ehP(k + 1, "TIES")) falha("TOP ... WITH TIES");
            std::fill(apaga.begin() + static_cast<long>(i), apaga.begin() + static_cast<long>(k), true);
            size_t fim = k;
            bool uniaoDepois = false;
            for (int prof = 0; fim < n; ++fim) {
                if (ehO(fim, "("))
                    ++prof;
                else if (ehO(fim, ")") && prof-- == 0)
                    break;
                else if (prof == 0 && uniao(fim)) {
                    uniaoDepois = true;
                    break;
                }
            }
            bool uniaoAntes = depoisDeUniao(sel);
            if (uniaoAntes && !uniaoDepois) {
                int prof = 0;
                for (size_t q = k; q < fim; ++q) {
                    if (ehO(q, "("))
                        ++prof;
                    else if (ehO(q, ")"))
                        --prof;
                    else if (prof == 0 && ehP(q, "ORDER") && ehP(q + 1, "BY")) {
                        fim = q;
                        break;
                    }
                }
            }
            if (uniaoAntes || uniaoDepois) {
                antes[sel].insert(antes[sel].end(), abre.begin(), abre.end());
                limite.push_back(op(")"));
            }
            antes[fim].insert(antes[fim].end(), limite.begin(), limite.end());
        }
        for (size_t i = 0; i < n; ++i) {
            if (!(ehO(i, "(") && ehP(i + 1, "SELECT"))) continue;
            size_t f = fechaParen(v, i);
            if (depoisDeUniao(i) || ((i == 0 || ehO(i - 1, "(")) && uniao(f + 1)))
                antes[i].insert(antes[i].begin(), abre.begin(), abre.end() - 1);
        }
        if (antes.empty()) return;
        std::vector<Token> r;
        for (size_t i = 0; i <= n; ++i) {
            if (auto a = antes.find(i); a != antes.end())
                r.insert(r.end(), a->second.begin(), a->second.end());
            if (i < n && !apaga[i]) r.push_back(v[i]);
        }
        v = std::move(r);
    }
};

} // namespace

std::vector<InstrucaoSql> TraduzTsql(std::string_view tsql)
{
    return Tradutor(tsql).traduz();
}

// ---- the dialect check -------------------------------------------------------------------------

namespace {

std::atomic<bool> gVerificaTsql{false};

// SQLite's functions that SQL Server does not have (a word followed by "(").
bool funcaoSoDoSqlite(std::string_view w)
{
    return em(w, {"IFNULL", "SUBSTR", "INSTR", "GROUP_CONCAT", "STRFTIME", "JULIANDAY", "DATE", "DATETIME",
                  "PRINTF", "TOTAL", "LENGTH", "RANDOM", "TYPEOF", "UNIXEPOCH", "LIKELIHOOD", "ZEROBLOB",
                  "HEX", "SQLITE_VERSION"});
}

// Words that are SQLite's own wherever they stand as keywords.
bool palavraSoDoSqlite(std::string_view w)
{
    return em(w, {"LIMIT", "TRUE", "FALSE", "RETURNING", "PRAGMA", "AUTOINCREMENT", "GLOB", "CURRENT_DATE",
                  "VACUUM"});
}

const std::string* gOperadorConcatDialeto = nullptr;

// The arguments of the call whose "(" stands at `i`: the commas outside inner parentheses, plus one
// (0 for an empty list or a "(" without its ")").
size_t argumentos(const std::vector<Token>& t, size_t i)
{
    size_t virgulas = 0;
    int prof = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (ehOp(t[k], "(")) {
            ++prof;
        } else if (ehOp(t[k], ")")) {
            if (--prof == 0) return k == i + 1 ? 0 : virgulas + 1;
        } else if (prof == 1 && ehOp(t[k], ",")) {
            ++virgulas;
        }
    }
    return 0;
}

std::string construcaoSoDoSqlite(const std::vector<Token>& t)
{
    const size_t n = t.size();
    auto palavraEm = [&](size_t i, std::string_view w) {
        return i < n && t[i].tipo == Tk::Palavra && t[i].maiusc == w;
    };
    // "||" joins texts only where the dialect's operator is "||" (the embedded profile); a statement
    // built for SQL Server joins them with "+"
    const bool duplaBarra = gOperadorConcatDialeto && *gOperadorConcatDialeto == "||";
    for (size_t i = 0; i < n; ++i) {
        const Token& k = t[i];
        if (k.tipo == Tk::Op) {
            if (k.texto == "`") return "nome entre crases";
            if (k.texto == "=" && i + 1 < n && ehOp(t[i + 1], "=")) return "operador ==";
            if (k.texto == "||" && !duplaBarra) return "operador || no dialeto do SQL Server";
            continue;
        }
        if (k.tipo != Tk::Palavra) continue;        // [names], "names", texts, numbers, #temp, @variables
        if (i > 0 && ehOp(t[i - 1], ".")) continue; // T.TOTAL, dbo.FUNCAO(...)
        const std::string& w = k.maiusc;
        const bool chamada = i + 1 < n && ehOp(t[i + 1], "(");
        // a table of that name followed by its column list or hint: INSERT INTO TOTAL (A, B)
        const bool tabela = i > 0 && t[i - 1].tipo == Tk::Palavra &&
                            em(t[i - 1].maiusc, {"INTO", "TABLE", "FROM", "JOIN", "UPDATE", "VIEW"});
        if (chamada && !tabela && funcaoSoDoSqlite(w)) return w + "()";
        if (palavraSoDoSqlite(w)) return w;
        // forms SQL Server does not take, though SQLite runs them
        if (chamada && !tabela) {
            const size_t args = argumentos(t, i + 1);
            if (w == "ROUND" && args == 1) return "ROUND() com um argumento";
            if (w == "SUBSTRING" && args == 2) return "SUBSTRING() com dois argumentos";
            if ((w == "MAX" || w == "MIN") && args > 1) return w + "() com vários argumentos";
        }
        if (w == "TOP") {
            size_t j = i + 1;
            if (j < n && ehOp(t[j], "(")) {
                int prof = 0;
                for (; j < n; ++j) {
                    if (ehOp(t[j], "(")) ++prof;
                    if (ehOp(t[j], ")") && --prof == 0) break;
                }
            }
            if (palavraEm(j + 1, "DISTINCT")) return "TOP n DISTINCT";
        }
        if (w == "CREATE" && palavraEm(i + 1, "TABLE") && palavraEm(i + 2, "IF"))
            return "CREATE TABLE IF NOT EXISTS";
        if (w == "BLOB" && palavraEm(i - 1, "AS")) return "CAST(... AS BLOB)";
        if (w == "INSERT" && palavraEm(i + 1, "OR"))
            return "INSERT OR" + (i + 2 < n ? " " + t[i + 2].maiusc : std::string());
        if (w == "REPLACE" && palavraEm(i + 1, "INTO")) return "REPLACE INTO";
        if (w == "ON" && palavraEm(i + 1, "CONFLICT")) return "ON CONFLICT";
    }
    return {};
}

} // namespace

ErroDialeto::ErroDialeto(const std::string& construcao, std::string_view instrucao)
    : ErroTraducao("Construção do SQLite que o SQL Server não aceita: " + construcao +
                   "\nInstrução: " + std::string(instrucao)),
      construcao_(construcao)
{
}

bool AbreTransacaoPropria(std::string_view tsql)
{
    try {
        const std::vector<Token> t = Tokeniza(tsql);
        for (size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i].tipo == Tk::Palavra && t[i].maiusc == "BEGIN" && t[i + 1].tipo == Tk::Palavra &&
                (t[i + 1].maiusc == "TRAN" || t[i + 1].maiusc == "TRANSACTION"))
                return true;
    } catch (const ErroTraducao&) {
        // text the tokenizer cannot read opens nothing it could tell
    }
    return false;
}

std::string ConstrucaoSoDoSqlite(std::string_view tsql)
{
    return construcaoSoDoSqlite(Tokeniza(tsql));
}

void VerificaTsql(std::string_view tsql)
{
    std::string c = ConstrucaoSoDoSqlite(tsql);
    if (!c.empty()) throw ErroDialeto(c, tsql);
}

void DefineOperadorConcatDialeto(const std::string* operador)
{
    gOperadorConcatDialeto = operador;
}

void DefineVerificacaoTsql(bool ligada)
{
    gVerificaTsql = ligada;
}

bool VerificacaoTsqlLigada()
{
    return gVerificaTsql;
}

} // namespace ambrel::db
