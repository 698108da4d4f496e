// A recursive-descent reader of the cube's formula language.
#include "platform/cubo/formula.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "platform/db/valor.h"

namespace ambrel::cubo {

namespace {

// `falha` throws this and `Analisa` catches only this type, turning it into `Analise::erro`;
// anything else, such as std::bad_alloc, passes on to the caller.
struct FalhaLeitura : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Bytes from 0x80 up count as name letters, so accented letters pass whatever the encoding. The
// parameter must stay unsigned: with a signed char std::isalnum would get negative values and the
// 0x80 test would never hold.
bool letraNome(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c >= 0x80;
}

// How deep parentheses, unary signs and powers may nest: each level is a few frames of the reader
// and of every walk of the tree, and a cube file or a saved layout may carry any text.
constexpr int kNivelMaximo = 1000;

class Leitor {
  public:
    explicit Leitor(std::string_view t) : t_(t) {}

    std::unique_ptr<No> le()
    {
        auto raiz = expressao();
        pulaBrancos();
        // A complete expression must use up the text: "2 3" reads the 2, skips the blank and fails
        // at position 3.
        if (p_ < t_.size()) falha("unexpected '" + std::string(1, t_[p_]) + "'");
        return raiz;
    }

  private:
    [[noreturn]] void falha(const std::string& motivo) const
    {
        throw FalhaLeitura(motivo + " at position " + std::to_string(p_ + 1));
    }
    void pulaBrancos()
    {
        while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_])))
            ++p_;
    }
    // A false result may still have moved p_ past blanks, but never past another character.
    bool aceita(char c)
    {
        pulaBrancos();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    static std::unique_ptr<No> binario(No::Tipo tipo, std::unique_ptr<No> a, std::unique_ptr<No> b)
    {
        auto n = std::make_unique<No>();
        n->tipo = tipo;
        n->esq = std::move(a);
        n->dir = std::move(b);
        return n;
    }

    // Each turn of the loop makes the tree so far the left child, so "8-3-2" groups as (8-3)-2.
    // The loop adds no nesting level, so a long sum is limited only by the text's length.
    std::unique_ptr<No> expressao()
    {
        auto a = termo();
        for (;;) {
            if (aceita('+'))
                a = binario(No::Tipo::Soma, std::move(a), termo());
            else if (aceita('-'))
                a = binario(No::Tipo::Subtracao, std::move(a), termo());
            else
                return a;
        }
    }
    std::unique_ptr<No> termo()
    {
        auto a = fator();
        for (;;) {
            if (aceita('*'))
                a = binario(No::Tipo::Produto, std::move(a), fator());
            else if (aceita('/'))
                a = binario(No::Tipo::Divisao, std::move(a), fator());
            else
                return a;
        }
    }
    // Counts one level of nesting while it lives.
    struct Nivel {
        Leitor& l;
        explicit Nivel(Leitor& leitor) : l(leitor)
        {
            // If this throws, ~Nivel does not run and nivel_ stays one too high. The exception
            // ends the whole reading and `Analisa` builds a new reader for each text, so the count
            // is not used again.
            if (++l.nivel_ > kNivelMaximo) l.falha("nested too deep");
        }
        ~Nivel() { --l.nivel_; }
    };

    // The sign takes a whole factor, power included, so "-2^2" is -(2^2). The exponent is read by
    // fator too, which groups "2^3^2" as 2^(3^2) and lets "2^-1" be read.
    std::unique_ptr<No> fator()
    {
        Nivel nivel(*this);
        if (aceita('-')) {
            auto n = std::make_unique<No>();
            n->tipo = No::Tipo::Negativo;
            n->esq = fator();
            return n;
        }
        if (aceita('+')) return fator();
        auto base = primario();
        if (aceita('^')) return binario(No::Tipo::Potencia, std::move(base), fator());
        return base;
    }
    // Expects p_ just past the '{' and leaves it just past the '}'. The name keeps its outer
    // blanks; only an empty or all-blank one is refused.
    std::string nomeEntreChaves()
    {
        size_t fim = t_.find('}', p_);
        if (fim == std::string_view::npos) falha("'}' missing");
        std::string nome(t_.substr(p_, fim - p_));
        p_ = fim + 1;
        if (nome.find_first_not_of(' ') == std::string::npos) falha("empty name");
        return nome;
    }
    std::unique_ptr<No> primario()
    {
        pulaBrancos();
        if (p_ >= t_.size()) falha("expression ends too soon");
        char c = t_[p_];
        if (c == '(') {
            ++p_;
            // A pair of parentheses costs two levels, this one and the one in fator. With the
            // innermost operand's own level, 499 pairs around a name reach 999, while 500 would
            // need 1001 and are refused.
            Nivel nivel(*this);
            auto e = expressao();
            if (!aceita(')')) falha("')' missing");
            return e;
        }
        auto n = std::make_unique<No>();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t ini = p_;
            // The whole run of digits and dots is taken first, so "1.2.3" fails as one bad number:
            // from_chars stops at the second dot, short of the end.
            while (p_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[p_])) || t_[p_] == '.'))
                ++p_;
            std::string_view num = t_.substr(ini, p_ - ini);
            auto r = std::from_chars(num.data(), num.data() + num.size(), n->numero);
            if (r.ec != std::errc() || r.ptr != num.data() + num.size()) {
                // Goes back so that the error gives the position where the number starts.
                p_ = ini;
                falha("bad number");
            }
            // Refuses "12abc", and exponents as well: "1e5" stops at the 'e'.
            if (p_ < t_.size() && letraNome(static_cast<unsigned char>(t_[p_]))) falha("bad number");
            return n;
        }
        if (c == '{') {
            ++p_;
            n->tipo = No::Tipo::Nome;
            n->nome = nomeEntreChaves();
            return n;
        }
        if (!letraNome(static_cast<unsigned char>(c))) falha("unexpected '" + std::string(1, c) + "'");
        size_t ini = p_;
        while (p_ < t_.size() && letraNome(static_cast<unsigned char>(t_[p_])))
            ++p_;
        n->tipo = No::Tipo::Nome;
        n->nome = std::string(t_.substr(ini, p_ - ini));
        // Without a '(' after it, the function's name is an ordinary fact name, since the type
        // changes only inside this branch.
        if (db::maiusculasCi(n->nome) == "PERCENTSTOTOTAL" && aceita('(')) {
            n->tipo = No::Tipo::PercentualTotal;
            pulaBrancos();
            if (p_ < t_.size() && t_[p_] == '{') {
                ++p_;
                n->nome = nomeEntreChaves();
                if (!aceita(')')) falha("')' missing");
            } else {
                // A bare argument runs to the first ')', so "Valor venda )" gives "Valor venda"
                // once the trailing blanks are cut. p_ stays at the argument's start until it is
                // accepted, and errors point there.
                size_t fim = t_.find(')', p_);
                if (fim == std::string_view::npos) falha("')' missing");
                std::string arg(t_.substr(p_, fim - p_));
                while (!arg.empty() && arg.back() == ' ')
                    arg.pop_back();
                for (unsigned char ch : arg)
                    if (!letraNome(ch) && ch != ' ') falha("a fact name expected");
                if (arg.empty()) falha("a fact name expected");
                n->nome = arg;
                p_ = fim + 1;
            }
        }
        return n;
    }

    std::string_view t_;
    size_t p_ = 0;
    int nivel_ = 0;
};

} // namespace

No::~No()
{
    // A long sum is a long chain of left children: taken apart one link at a time, not by recursion.
    while (esq && esq->esq) {
        std::unique_ptr<No> elo = std::move(esq);
        // The detached link now has no left child, so its destruction goes only into its right
        // child. That recursion is bounded by the reader's nesting limit, while the left chain may
        // have thousands of links.
        esq = std::move(elo->esq);
    }
}

Analise Analisa(std::string_view texto)
{
    Analise a;
    if (texto.size() > kTamanhoMaximoFormula) {
        a.erro = "longer than " + std::to_string(kTamanhoMaximoFormula) + " characters";
        return a;
    }
    try {
        // When le() throws, the assignment never happens and raiz stays null, which is what ok()
        // tests.
        a.raiz = Leitor(texto).le();
    } catch (const FalhaLeitura& f) {
        a.erro = f.what();
    }
    return a;
}

// Walks with its own stack because a long sum is too deep on the left for recursion. For "a+b*c"
// the product waits below a, giving a, b, c.
std::vector<std::string> NomesUsados(const No& raiz)
{
    std::vector<std::string> nomes;
    std::vector<const No*> pendentes{&raiz}; // in order: the right child waits below the left
    while (!pendentes.empty()) {
        const No* n = pendentes.back();
        pendentes.pop_back();
        if (n->tipo == No::Tipo::Nome || n->tipo == No::Tipo::PercentualTotal) nomes.push_back(n->nome);
        if (n->dir) pendentes.push_back(n->dir.get());
        if (n->esq) pendentes.push_back(n->esq.get());
    }
    return nomes;
}

} // namespace ambrel::cubo
