// Record set: shared row storage, cursors, Find, Sort and fabricated sets.
#include "platform/db/recordset.h"

#include "platform/erro.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ambrel::db {

// Buffers rows in storage that record sets and their clones share, while each cursor walks them
// through ordem_, its own list of row indices, and pos_, an index into that list. Public
// operations first check that the set is open and call sincroniza, which takes in rows appended
// through another cursor. Deletion only sets a flag, so row indices stay valid in each cursor and
// moves step over flagged rows. Reads and writes through a Campo come back to linhaAtual, which
// turns the cursor into a live row or raises; find and sort share the small text parser below.
struct Recordset::Dados {
    std::vector<DefinicaoCampo> campos;
    IndiceNomesCampos indice; // folded name -> first field of that name
    std::vector<std::vector<Valor>> linhas;
    // Runs parallel to linhas, one flag per row: whatever appends a row must append a flag too, or
    // excluida(linha) reads out of range.
    std::vector<char> excluida;
    // Count of the set flags. While it is zero the cursors skip the flag checks, so it must change
    // together with excluida.
    size_t numExcluidas = 0;

    // The index entry is made before the push, when campos.size() is still the position the new
    // field will take and c.nome has not yet been moved away.
    void acrescenta(DefinicaoCampo c)
    {
        indice.emplace(maiusculasCi(c.nome), campos.size()); // keeps the first of equal names
        campos.push_back(std::move(c));
    }
};

namespace {

// Returns a view into the caller's text, so that text must outlive the result. The casts matter
// for accented letters: isspace is undefined for the negative values a plain char can give.
std::string_view aparado(std::string_view s)
{
    while (!s.empty() && isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Throws without exception; leNome and leCriterio count on it not returning, as the code after a
// call assumes that the check passed.
[[noreturn]] void erroCriterio(std::string_view texto, std::string_view motivo)
{
    throw ErroSistema(kErroCriterio,
                      "Critério inválido \"" + std::string(texto) + "\": " + std::string(motivo));
}

// Counts characters by leaving out UTF-8 continuation bytes (10xxxxxx): "São" has 4 bytes but
// gives 3.
size_t tamanhoUtf8(std::string_view s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Reads a field name at the start of s: [NAME] or a run of characters up to a blank or operator.
std::string leNome(std::string_view& s, std::string_view texto)
{
    s = aparado(s);
    std::string nome;
    // Brackets let a name hold blanks or operators. For "[VL TOTAL]=5", fim is 9, the name is the
    // 8 characters from position 1, and s is left at "=5" for the caller to go on reading.
    if (!s.empty() && s.front() == '[') {
        auto fim = s.find(']');
        if (fim == std::string_view::npos) erroCriterio(texto, "falta \"]\"");
        nome = s.substr(1, fim - 1);
        s.remove_prefix(fim + 1);
    } else {
        size_t i = 0;
        while (i < s.size() && !isspace(static_cast<unsigned char>(s[i])) && !strchr("=<>!,", s[i]))
            ++i;
        nome = s.substr(0, i);
        s.remove_prefix(i);
    }
    if (nome.empty()) erroCriterio(texto, "falta o nome do campo");
    return nome;
}

// LIKE with % or * for any run of characters and _ for one, on folded texts.
bool casaPadrao(std::string_view t, std::string_view p)
{
    // estrela is the pattern position of the last wildcard and volta the text position where its
    // run currently ends; both serve the retry below.
    size_t i = 0, j = 0, estrela = std::string_view::npos, volta = 0;
    while (i < t.size()) {
        if (j < p.size() && (p[j] == '%' || p[j] == '*')) {
            estrela = j++;
            volta = i;
        } else if (j < p.size() && (p[j] == '_' || p[j] == t[i])) {
            ++i;
            ++j;
        } else if (estrela != std::string_view::npos) {
            // On a mismatch the last wildcard takes one more byte and matching resumes after it.
            // With "ABCB" against "A%B", the first B matches too early, so the run grows to "BC"
            // and the final B then ends both texts. Earlier wildcards need no retry, since the
            // last one can absorb whatever they would.
            j = estrela + 1;
            i = ++volta;
        } else {
            return false;
        }
    }
    // Wildcards left at the end match an empty run, so "AB" meets "AB%".
    while (j < p.size() && (p[j] == '%' || p[j] == '*'))
        ++j;
    return j == p.size();
}

enum class Operador { Igual, Diferente, Menor, Maior, MenorIgual, MaiorIgual, Como };

// op has no default value: leCriterio either sets it or throws. A null literal stands for the word
// NULL in the criterion.
struct Criterio {
    std::string campo;
    Operador op;
    Valor literal;
};

// Reads name, operator and value in that order, each step cutting its part off the front of s,
// while texto stays whole for the error messages.
Criterio leCriterio(std::string_view texto)
{
    std::string_view s = texto;
    Criterio c;
    c.campo = leNome(s, texto);
    s = aparado(s);
    auto comeca = [&](std::string_view p) {
        if (s.substr(0, p.size()) != p) return false;
        s.remove_prefix(p.size());
        return true;
    };
    // Two-character operators are tried before their one-character prefixes; otherwise "<= 5"
    // would be read as "<" with the value "= 5".
    if (comeca("<>") || comeca("!="))
        c.op = Operador::Diferente;
    else if (comeca("<="))
        c.op = Operador::MenorIgual;
    else if (comeca(">="))
        c.op = Operador::MaiorIgual;
    else if (comeca("="))
        c.op = Operador::Igual;
    else if (comeca("<"))
        c.op = Operador::Menor;
    else if (comeca(">"))
        c.op = Operador::Maior;
    else if (s.size() > 4 && comparaTextoCi(s.substr(0, 4), "LIKE") == 0 &&
             (isspace(static_cast<unsigned char>(s[4])) || s[4] == '\'')) {
        // LIKE counts as an operator only when a blank or an apostrophe follows, so "NOME
        // LIKE'AB%'" is read but "NOME LIKEAB" is refused.
        s.remove_prefix(4);
        c.op = Operador::Como;
    } else
        erroCriterio(texto, "operador desconhecido");

    s = aparado(s);
    if (s.empty()) erroCriterio(texto, "falta o valor");
    if (s.front() == '\'') {
        std::string t;
        size_t i = 1;
        for (;; ++i) {
            if (i >= s.size()) erroCriterio(texto, "texto sem apóstrofo final");
            if (s[i] == '\'') {
                // A doubled apostrophe is one apostrophe of the text: 'D''AVILA' gives D'AVILA. A
                // single one closes the literal.
                if (i + 1 < s.size() && s[i + 1] == '\'') {
                    t += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            t += s[i];
        }
        // Anything but blanks after the closing apostrophe is refused, so a second condition
        // joined with AND raises an error instead of being ignored.
        if (!aparado(s.substr(i + 1)).empty()) erroCriterio(texto, "texto após o valor");
        c.literal = Valor(std::move(t));
    } else if (s.front() == '#') {
        auto fim = s.find('#', 1);
        auto d =
            fim == std::string_view::npos ? std::nullopt : DataHora::deIso(aparado(s.substr(1, fim - 1)));
        // Testing d first also covers a missing closing #: d is then empty and fim + 1, which
        // would wrap to zero, is not used.
        if (!d || !aparado(s.substr(fim + 1)).empty())
            erroCriterio(texto, "data inválida (use #aaaa-mm-dd#)");
        c.literal = Valor(*d);
    } else if (comparaTextoCi(s, "NULL") == 0) {
        // The literal is left in its default null state, which atende recognises; an ordering or
        // LIKE against NULL stops here.
        if (c.op != Operador::Igual && c.op != Operador::Diferente)
            erroCriterio(texto, "NULL só se compara com = ou <>");
    } else if (auto d = Decimal::deTexto(s)) {
        c.literal = Valor(*d);
    } else {
        erroCriterio(texto, "valor inválido");
    }
    if (c.op == Operador::Como && c.literal.tipo() != TipoValor::Texto)
        erroCriterio(texto, "LIKE pede um texto entre apóstrofos");
    return c;
}

bool atende(const Valor& v, const Criterio& c)
{
    // True for "= NULL" on a null value and for "<> NULL" on a value present: the two tests must
    // agree.
    if (c.literal.nulo()) return (c.op == Operador::Igual) == v.nulo();
    // A null value meets no other criterion, not even "<>": "CFOP <> 5102" passes over rows whose
    // CFOP is null.
    if (v.nulo()) return false;
    if (c.op == Operador::Como) return casaPadrao(maiusculasCi(v.texto()), maiusculasCi(c.literal.texto()));
    int r = comparaValores(v, c.literal);
    switch (c.op) {
    case Operador::Igual:
        return r == 0;
    case Operador::Diferente:
        return r != 0;
    case Operador::Menor:
        return r < 0;
    case Operador::Maior:
        return r > 0;
    case Operador::MenorIgual:
        return r <= 0;
    case Operador::MaiorIgual:
        return r >= 0;
    case Operador::Como:
        break;
    }
    return false;
}

// Gives the value as the field's type stores it; nulls pass for every type. Failures leave with
// kErroValorCampo and the field's name, whatever number the conversion itself raised.
Valor converte(const Valor& v, const DefinicaoCampo& c)
{
    if (v.nulo()) return v;
    try {
        switch (c.tipo) {
        case TipoCampo::Variante:
            return v;
        case TipoCampo::Inteiro:
            return Valor(v.inteiro());
        case TipoCampo::Decimal:
            return Valor(v.decimal());
        case TipoCampo::DataHora:
            return Valor(v.dataHora());
        case TipoCampo::Binario:
            if (v.tipo() == TipoValor::Binario) return v;
            {
                auto t = v.texto();
                return Valor(Bytes(t.begin(), t.end()));
            }
        case TipoCampo::Texto: {
            auto t = v.tipo() == TipoValor::Texto ? v : Valor(v.texto());
            // The limit is in characters, not bytes: "São" fits a field of size 3. A longer text
            // is an error and is not cut.
            if (c.tamanho > 0 && tamanhoUtf8(t.texto()) > static_cast<size_t>(c.tamanho))
                throw ErroSistema(kErroValorCampo, "O texto \"" + t.texto() +
                                                       "\" excede o tamanho do campo " + c.nome + " (" +
                                                       std::to_string(c.tamanho) + " caracteres).");
            return t;
        }
        }
    } catch (const ErroSistema& e) {
        // The size error above already names the field, so it goes on unchanged; wrapping it would
        // name the field twice.
        if (e.numero() == kErroValorCampo) throw;
        throw ErroSistema(kErroValorCampo, "Campo " + c.nome + ": " + e.descricao());
    }
    return v;
}

} // namespace

// ---- Campo ----

const std::string& Campo::nome() const
{
    return rs_->definicaoCampo(coluna_).nome;
}
TipoCampo Campo::tipo() const
{
    return rs_->definicaoCampo(coluna_).tipo;
}
int Campo::tamanho() const
{
    return rs_->definicaoCampo(coluna_).tamanho;
}
Anulavel Campo::anulavel() const
{
    return rs_->definicaoCampo(coluna_).anulavel;
}
// Looked up afresh on each call: a Campo holds only its source and a column number, so one kept
// across moveNext reads the new row. It must not outlive the record set it came from.
const Valor& Campo::valor() const
{
    return rs_->valorCampo(coluna_);
}

Campo& Campo::operator=(const Valor& v)
{
    rs_->defineValorCampo(coluna_, v);
    return *this;
}

namespace {
// Runs a read of a field's value, adding the field's name to a conversion error.
template <class F> auto comNome(const Campo& c, F f) -> decltype(f(c.valor()))
{
    // Read outside the try, so an error about the cursor itself, such as standing at EOF, passes
    // through without the field's name added.
    const Valor& v = c.valor();
    try {
        return f(v);
    } catch (const ErroSistema& e) {
        throw ErroSistema(e.numero(), e.descricao() + " (campo " + c.nome() + ")", e.origem());
    }
}
} // namespace

std::string Campo::texto() const
{
    return comNome(*this, [](const Valor& v) { return v.texto(); });
}
std::string Campo::textoOu(std::string_view p) const
{
    return comNome(*this, [p](const Valor& v) { return v.textoOu(p); });
}
long long Campo::inteiro() const
{
    return comNome(*this, [](const Valor& v) { return v.inteiro(); });
}
long long Campo::inteiroOu(long long p) const
{
    return comNome(*this, [p](const Valor& v) { return v.inteiroOu(p); });
}
Decimal Campo::decimal() const
{
    return comNome(*this, [](const Valor& v) { return v.decimal(); });
}
Decimal Campo::decimalOu(const Decimal& p) const
{
    return comNome(*this, [&p](const Valor& v) { return v.decimalOu(p); });
}
DataHora Campo::dataHora() const
{
    return comNome(*this, [](const Valor& v) { return v.dataHora(); });
}
DataHora Campo::dataHoraOu(const DataHora& p) const
{
    return comNome(*this, [&p](const Valor& v) { return v.dataHoraOu(p); });
}

std::string chaveNomeCampo(std::string_view nome)
{
    return maiusculasCi(aparado(nome));
}

// ---- Recordset ----

Recordset::Recordset() : d_(std::make_shared<Dados>()) {}

Recordset::Recordset(std::vector<DefinicaoCampo> campos, std::vector<std::vector<Valor>> linhas)
    : d_(std::make_shared<Dados>()), aberto_(true)
{
    for (auto& c : campos)
        d_->acrescenta(std::move(c));
    // Each row is brought to one value per field, short ones padded with nulls and long ones cut,
    // because valor indexes the row by column without a check.
    for (auto& l : linhas)
        l.resize(d_->campos.size());
    d_->linhas = std::move(linhas);
    d_->excluida.assign(d_->linhas.size(), 0);
    sincroniza();
    pos_ = 0;
}

void Recordset::acrescentaCampo(std::string nome, TipoCampo tipo, int tamanho)
{
    // Rows present bar new fields even on a closed set, since the stored rows already have their
    // width fixed by the fields that existed when they were added.
    if (aberto_ || !d_->linhas.empty())
        throw ErroSistema(kErroObjetoAberto, "Campo " + nome + " acrescentado a um record set já aberto.");
    d_->acrescenta({std::move(nome), tipo, tamanho});
}

void Recordset::abre()
{
    aberto_ = true;
    sincroniza();
    pos_ = ordem_.empty() ? static_cast<long>(ordem_.size()) : 0;
    pulaExcluidas(1);
}

// Keeps ordem_ and the sort text, so a later abre stands on the first live row of the same order.
void Recordset::fecha()
{
    aberto_ = false;
    pos_ = -1;
}

void Recordset::verificaAberto() const
{
    if (!aberto_) throw ErroSistema(kErroObjetoFechado, "Operação não permitida: o record set está fechado.");
}

// Appends the indices of rows this cursor has not seen, at the end even when the set is sorted. It
// relies on rows never leaving the shared storage, so comparing the two counts is enough to detect
// news.
void Recordset::sincroniza() const
{
    if (vistas_ == d_->linhas.size()) return;
    // Must be taken before ordem_ grows. A cursor at EOF over 3 rows has pos_ 3; when a clone adds
    // a fourth, pos_ becomes 4, so it stays at EOF instead of landing on the new row.
    bool naEof = pos_ == static_cast<long>(ordem_.size());
    for (; vistas_ < d_->linhas.size(); ++vistas_)
        ordem_.push_back(vistas_);
    if (naEof && pos_ >= 0) pos_ = static_cast<long>(ordem_.size());
}

size_t Recordset::numCampos() const
{
    return d_->campos.size();
}

const DefinicaoCampo& Recordset::definicao(size_t i) const
{
    if (i >= d_->campos.size())
        throw ErroSistema(kErroCampoInexistente, "Campo " + std::to_string(i) + " inexistente.");
    return d_->campos[i];
}

std::optional<size_t> Recordset::indiceCampo(std::string_view nome) const
{
    // A name written as its key (trimmed, upper case, as the writers spell them) is found without
    // folding; any other spelling is folded first.
    auto it = d_->indice.find(nome);
    if (it == d_->indice.end()) it = d_->indice.find(chaveNomeCampo(nome));
    if (it == d_->indice.end()) return std::nullopt;
    return it->second;
}

size_t Recordset::indiceObrigatorio(std::string_view nome) const
{
    if (auto i = indiceCampo(nome)) return *i;
    throw ErroSistema(kErroCampoInexistente, "Campo " + std::string(nome) + " não encontrado no record set.");
}

Campo Recordset::campo(size_t i) const
{
    // Called for its range check alone: a bad position raises here, not later when the field is
    // read.
    definicao(i);
    return Campo(this, i);
}

bool Recordset::excluida(size_t linha) const
{
    return d_->numExcluidas && d_->excluida[linha];
}

// Walks on from pos_ in the direction of passo (1 or -1) until a live row or an end is reached.
// Without a live row that way, the cursor stops at EOF or BOF.
void Recordset::pulaExcluidas(int passo) const
{
    if (!d_->numExcluidas) return;
    long n = static_cast<long>(ordem_.size());
    while (pos_ >= 0 && pos_ < n && excluida(ordem_[pos_]))
        pos_ += passo;
}

bool Recordset::eof() const
{
    verificaAberto();
    sincroniza();
    // With no live rows both eof and bof are true, even while pos_ still rests on a row just
    // deleted.
    return pos_ >= static_cast<long>(ordem_.size()) || recordCount() == 0;
}

bool Recordset::bof() const
{
    verificaAberto();
    sincroniza();
    return pos_ < 0 || recordCount() == 0;
}

void Recordset::moveFirst()
{
    verificaAberto();
    sincroniza();
    if (recordCount() == 0) return;
    pos_ = 0;
    pulaExcluidas(1);
}

void Recordset::moveLast()
{
    verificaAberto();
    sincroniza();
    if (recordCount() == 0) return;
    pos_ = static_cast<long>(ordem_.size()) - 1;
    pulaExcluidas(-1);
}

void Recordset::moveNext()
{
    verificaAberto();
    sincroniza();
    // Standing on a row just deleted (the last live one, say) still allows the move.
    if (pos_ >= static_cast<long>(ordem_.size()))
        throw ErroSistema(kErroSemRegistroAtual, "MoveNext além do fim do record set (EOF).");
    ++pos_;
    pulaExcluidas(1);
}

void Recordset::movePrevious()
{
    verificaAberto();
    sincroniza();
    if (pos_ < 0)
        throw ErroSistema(kErroSemRegistroAtual, "MovePrevious antes do início do record set (BOF).");
    // From EOF, where pos_ equals the number of rows, this step lands on the last row.
    --pos_;
    pulaExcluidas(-1);
}

// Each step counts one live row. Unlike moveNext and movePrevious, it stops quietly at the ends.
void Recordset::move(long n)
{
    verificaAberto();
    sincroniza();
    long total = static_cast<long>(ordem_.size());
    for (; n > 0 && pos_ < total; --n) {
        ++pos_;
        pulaExcluidas(1);
    }
    for (; n < 0 && pos_ >= 0; ++n) {
        --pos_;
        pulaExcluidas(-1);
    }
}

long Recordset::recordCount() const
{
    verificaAberto();
    sincroniza();
    return static_cast<long>(d_->linhas.size() - d_->numExcluidas); // every cursor holds every row
}

long Recordset::absolutePosition() const
{
    if (bof()) return kPosBof;
    if (eof()) return kPosEof;
    // Deleted rows ahead of the cursor do not count: with index 1 deleted and pos_ 3, the position
    // is 4 - 1 = 3.
    long p = pos_ + 1;
    if (d_->numExcluidas)
        p -= std::count_if(ordem_.begin(), ordem_.begin() + pos_,
                           [this](size_t l) { return d_->excluida[l] != 0; });
    return p;
}

void Recordset::defineAbsolutePosition(long posicao)
{
    if (posicao < 1 || posicao > recordCount())
        throw ErroSistema(kErroSemRegistroAtual,
                          "Posição " + std::to_string(posicao) + " fora do record set.");
    // Without deleted rows the position is the index in this cursor's order: no walk from the start,
    // so a look-up by position costs the same at the end of a large set as at its start.
    if (!d_->numExcluidas) {
        pos_ = posicao - 1;
        return;
    }
    // Starting from BOF, each step reaches the next live row. With index 1 deleted, position 3
    // goes through indices 0 and 2 to 3, the inverse of absolutePosition.
    pos_ = -1;
    move(posicao);
}

// The gate for reading, writing, confirming and deleting: it returns only the index of a live row.
size_t Recordset::linhaAtual() const
{
    verificaAberto();
    sincroniza();
    if (pos_ < 0 || pos_ >= static_cast<long>(ordem_.size()))
        throw ErroSistema(kErroSemRegistroAtual, "Não há registro atual: o record set está em BOF ou EOF.");
    size_t l = ordem_[pos_];
    if (excluida(l)) throw ErroSistema(kErroSemRegistroAtual, "O registro atual foi excluído.");
    return l;
}

const Valor& Recordset::valor(size_t coluna) const
{
    return d_->linhas[linhaAtual()][coluna];
}

void Recordset::defineValor(size_t coluna, const Valor& v)
{
    size_t l = linhaAtual();
    // The conversion finishes before the assignment, so a value the field refuses leaves the old
    // one in place.
    d_->linhas[l][coluna] = converte(v, d_->campos[coluna]);
}

bool Recordset::find(std::string_view criterio, long pular, DirecaoBusca direcao)
{
    verificaAberto();
    sincroniza();
    // Criterion and field are resolved before the cursor is touched, so an error in either leaves
    // it where it was.
    Criterio c = leCriterio(criterio);
    size_t coluna = indiceObrigatorio(c.campo);
    long n = static_cast<long>(ordem_.size());
    long passo = direcao == DirecaoBusca::Adiante ? 1 : -1;
    long i = std::clamp(pos_, -1L, n);
    if (i == -1 && passo > 0)
        i = 0; // from BOF a forward search starts at the first row
    else if (i == n && passo < 0)
        i = n - 1;
    // The search begins on the current row itself, so a loop over successive matches must pass
    // pular = 1 or it finds the same row again.
    i += passo * pular;
    for (; i >= 0 && i < n; i += passo) {
        size_t l = ordem_[i];
        if (!excluida(l) && atende(d_->linhas[l][coluna], c)) {
            pos_ = i;
            return true;
        }
    }
    pos_ = passo > 0 ? n : -1;
    return false;
}

void Recordset::sort(std::string_view colunas)
{
    verificaAberto();
    sincroniza();
    struct Chave {
        size_t coluna;
        bool desc;
    };
    // All keys are read before ordem_ changes: a bad name or direction raises with the previous
    // order and cursor intact.
    std::vector<Chave> chaves;
    std::string_view s = colunas;
    while (!aparado(s).empty()) {
        auto fim = s.find(',');
        std::string_view item = s.substr(0, fim);
        s = fim == std::string_view::npos ? std::string_view() : s.substr(fim + 1);
        std::string_view resto = item;
        std::string nome = leNome(resto, colunas);
        resto = aparado(resto);
        bool desc = false;
        if (comparaTextoCi(resto, "DESC") == 0)
            desc = true;
        else if (!resto.empty() && comparaTextoCi(resto, "ASC") != 0)
            erroCriterio(colunas, "ordem desconhecida \"" + std::string(resto) + "\"");
        chaves.push_back({indiceObrigatorio(nome), desc});
    }
    // Each Sort replaces the previous one: it starts from the order of arrival.
    for (size_t i = 0; i < ordem_.size(); ++i)
        ordem_[i] = i;
    if (!chaves.empty()) {
        // Keys are compared in the order written and the first difference decides. Rows equal on
        // all of them keep their order of arrival, because the sort is stable and starts from it.
        std::stable_sort(ordem_.begin(), ordem_.end(), [&](size_t a, size_t b) {
            for (const auto& k : chaves) {
                int r = comparaValores(d_->linhas[a][k.coluna], d_->linhas[b][k.coluna]);
                if (r != 0) return k.desc ? r > 0 : r < 0;
            }
            return false;
        });
    }
    sort_ = std::string(aparado(colunas));
    pos_ = 0;
    pulaExcluidas(1);
}

Recordset Recordset::clone() const
{
    verificaAberto();
    sincroniza();
    // The copy shares the storage through d_ but has its own ordem_ and pos_, so moving or sorting
    // one cursor leaves the other alone.
    Recordset r = *this;
    r.pos_ = 0;
    r.pulaExcluidas(1);
    return r;
}

void Recordset::addNew()
{
    verificaAberto();
    sincroniza();
    d_->linhas.emplace_back(d_->campos.size());
    d_->excluida.push_back(0);
    // Brings the new row's index into ordem_, which makes its last entry the row to stand on.
    sincroniza();
    pos_ = static_cast<long>(ordem_.size()) - 1;
}

void Recordset::update()
{
    linhaAtual();
}

void Recordset::excluiAtual()
{
    // linhaAtual raises on a row already deleted, so no row is counted twice in numExcluidas.
    size_t l = linhaAtual();
    d_->excluida[l] = 1;
    ++d_->numExcluidas;
}

} // namespace ambrel::db
