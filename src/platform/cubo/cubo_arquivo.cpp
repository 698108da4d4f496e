// The cube's files: the whole cube (definition, arrangement and rows) and its layout (definition and
// arrangement only), in byte formats of our own.
//
//   file    := magic (8 bytes: "AMBCUBO" or "AMBLAYT" and a zero) version (u32 = 1)
//              definition arrangement [rows, whole cube only]
//   text    := u32 length, UTF-8 bytes;  numbers little-endian; flags one byte (0/1)
//   value   := u8 kind (0 null, 1 integer i64, 2 decimal i128 in 10^-10 units, 3 text,
//              4 date-time 6 x i32, 5 binary u32 length + bytes)
//
// Reading checks every length against what is left, so bytes that are no such file raise the
// cube's error instead of reading past their end; nothing changes in the cube until the whole file
// has been read.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/cubo/cubo.h"

namespace ambrel::cubo {

namespace {

using Bytes = std::vector<unsigned char>;
// Each magic is seven letters and a zero, so it fills exactly eight bytes. Whole cube and layout
// begin with the same definition and arrangement, so only the magic keeps one from being read as
// the other.
constexpr char kMagicCubo[8] = {'A', 'M', 'B', 'C', 'U', 'B', 'O', 0};
constexpr char kMagicLayout[8] = {'A', 'M', 'B', 'L', 'A', 'Y', 'T', 0};
// Readers accept this number and no other. Fields have no tags and are found by position alone, so
// adding, dropping or reordering one needs a new number, after which files with the old number are
// refused.
constexpr uint32_t kVersao = 1;

// Being noreturn lets callers use it where a value is due, as in the default case of
// Leitor::valor.
[[noreturn]] void invalido(const std::string& motivo)
{
    throw ErroSistema(kErroCubo, motivo, "Cubo");
}

class Escritor {
  public:
    Bytes b;
    void bruto(const void* p, size_t n)
    {
        auto* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
    }
    // Writes the lowest byte first by shifting, so the bytes do not depend on the machine's byte
    // order. Widening to 128 bits extends the sign, and the cut to sizeof(T) bytes keeps two's
    // complement: int32 -2 becomes FE FF FF FF, and 258 becomes 02 01 00 00. Callers name T
    // explicitly because it fixes the width in the file.
    template <typename T> void num(T v)
    {
        unsigned char x[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            x[i] = static_cast<unsigned char>((static_cast<unsigned __int128>(v) >> (8 * i)) & 0xFF);
        bruto(x, sizeof(T));
    }
    void flag(bool v) { num<uint8_t>(v ? 1 : 0); }
    // The length counts bytes, not characters: "Março" in UTF-8 is 6 bytes, so it takes 4 + 6 = 10
    // in the file. An empty text is just four zero bytes.
    void texto(const std::string& s)
    {
        num<uint32_t>(static_cast<uint32_t>(s.size()));
        bruto(s.data(), s.size());
    }
    void valor(const db::Valor& v)
    {
        // The enumerator's own number goes into the file as the kind byte, and Leitor::valor
        // switches on the literals 0 to 5. Renumbering or reordering db::TipoValor would therefore
        // change the format and make existing files read wrongly.
        num<uint8_t>(static_cast<uint8_t>(v.tipo()));
        switch (v.tipo()) {
        case db::TipoValor::Nulo:
            break;
        case db::TipoValor::Inteiro:
            num<int64_t>(v.inteiro());
            break;
        case db::TipoValor::Decimal:
            num<__int128>(v.decimal().bruto());
            break;
        case db::TipoValor::Texto:
            texto(v.texto());
            break;
        case db::TipoValor::DataHora: {
            DataHora d = v.dataHora();
            for (int x : {d.ano, d.mes, d.dia, d.hora, d.minuto, d.segundo})
                num<int32_t>(x);
            break;
        }
        case db::TipoValor::Binario:
            num<uint32_t>(static_cast<uint32_t>(v.binario().size()));
            bruto(v.binario().data(), v.binario().size());
            break;
        }
    }
};

} // namespace

// A forward-only position over bytes it merely refers to, so the buffer must outlive the reader.
// All reads advance through pega, which keeps p at or below b.size().
struct Cubo::Leitor {
    const Bytes& b;
    size_t p = 0;
    const unsigned char* pega(size_t n)
    {
        // Comparing with what is left, instead of testing p + n against the size, cannot wrap
        // around for a huge n; the subtraction is safe because p never passes the end.
        if (n > b.size() - p) invalido("The file ends too soon: it is no cube file or it is damaged");
        const unsigned char* r = b.data() + p;
        p += n;
        return r;
    }
    template <typename T> T num()
    {
        const unsigned char* x = pega(sizeof(T));
        unsigned __int128 v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<unsigned __int128>(x[i]) << (8 * i);
        // The cast down to T brings negative numbers back: FE FF FF FF collects to 4294967294,
        // which as int32 is -2.
        return static_cast<T>(v);
    }
    bool flag()
    {
        uint8_t v = num<uint8_t>();
        // A byte other than 0 or 1 shows that the position has slipped or the data is damaged, so
        // it is refused and not taken as true.
        if (v > 1) invalido("A damaged cube file");
        return v == 1;
    }
    std::string texto()
    {
        auto n = num<uint32_t>();
        const unsigned char* x = pega(n);
        return std::string(reinterpret_cast<const char*>(x), n);
    }
    // Reads a list's count and refuses it if even the smallest possible items would not fit in the
    // remaining bytes. Callers size vectors by the result, so a damaged count is caught before it
    // can demand a huge allocation. For example, 1000 dimensions at 19 bytes need at least 19000
    // bytes to be left.
    size_t contagem(size_t minimoPorItem)
    {
        auto n = num<uint32_t>();
        if (static_cast<size_t>(n) * minimoPorItem > b.size() - p) invalido("A damaged cube file");
        return n;
    }
    db::Valor valor()
    {
        switch (num<uint8_t>()) {
        case 0:
            return {};
        case 1:
            return db::Valor(static_cast<long long>(num<int64_t>()));
        case 2:
            return db::Valor(Decimal::bruto(num<__int128>()));
        case 3:
            return db::Valor(texto());
        case 4: {
            DataHora d;
            for (int* x : {&d.ano, &d.mes, &d.dia, &d.hora, &d.minuto, &d.segundo})
                *x = num<int32_t>();
            // Six integers can be read from nearly any bytes, so the date is checked here before
            // it becomes a value.
            if (!d.valida()) invalido("A damaged cube file");
            return db::Valor(d);
        }
        case 5: {
            auto n = num<uint32_t>();
            const unsigned char* x = pega(n);
            return db::Valor(Bytes(x, x + n));
        }
        default:
            invalido("A damaged cube file");
        }
    }
    void cabecalho(const char (&magic)[8], const char* oQue)
    {
        // Twelve bytes are the magic and the version. The size is tested first because memcmp
        // reads eight bytes directly, without going through pega.
        if (b.size() < 12 || std::memcmp(b.data(), magic, 8) != 0)
            invalido(std::string("This is no ") + oQue);
        p = 8;
        if (num<uint32_t>() != kVersao) invalido("A cube file of another version");
    }
};

namespace {

// Cubo::leDefinicao reads these fields back in exactly this order and width, so the two must
// change together, along with the minimum item sizes the reader passes to contagem.
void escreveDefinicao(Escritor& e, const std::vector<Dimensao>& dims, const std::vector<CampoDados>& campos,
                      const std::vector<Fato>& fatos)
{
    e.num<uint32_t>(static_cast<uint32_t>(dims.size()));
    for (const Dimensao& d : dims) {
        e.texto(d.nome);
        e.texto(d.campoFonte);
        e.texto(d.dimensaoData);
        e.num<int32_t>(d.parteData);
        e.flag(d.mostraTotais);
        e.flag(d.aberta);
        e.flag(d.selecionada);
    }
    e.num<uint32_t>(static_cast<uint32_t>(campos.size()));
    for (const CampoDados& c : campos) {
        e.texto(c.nome);
        e.texto(c.fonte);
        e.num<int32_t>(c.codigo);
    }
    e.num<uint32_t>(static_cast<uint32_t>(fatos.size()));
    for (const Fato& f : fatos) {
        e.texto(f.nome);
        e.texto(f.campo);
        e.flag(f.calculado);
        e.texto(f.expressao);
        e.flag(f.atributo);
        e.texto(f.caption);
        e.flag(f.visivel);
        e.texto(f.formato);
        e.flag(f.negrito);
        // The flag tells no colour from colour 0 (black). The number is written in both cases, so
        // a fact has the same fields whether or not it has a colour.
        e.flag(f.cor.has_value());
        e.num<int64_t>(f.cor.value_or(0));
    }
}

void escreveNomes(Escritor& e, const std::vector<std::string>& nomes)
{
    e.num<uint32_t>(static_cast<uint32_t>(nomes.size()));
    for (const auto& n : nomes)
        e.texto(n);
}

} // namespace

namespace {
std::vector<std::string> leNomes(Cubo::Leitor& l)
{
    // An empty name still takes its four length bytes, hence the minimum of 4.
    std::vector<std::string> v(l.contagem(4));
    for (auto& n : v)
        n = l.texto();
    return v;
}
} // namespace

// Reads a definition and an arrangement into a scratch cube, so that the cube itself changes only
// when the whole file has been read.
void Cubo::leDefinicao(Leitor& l)
{
    // The smallest dimension is 19 bytes: three empty texts of 4, a part code of 4 and three
    // flags. A new field in the file raises this number.
    dims_.resize(l.contagem(19));
    for (Dimensao& d : dims_) {
        d.nome = l.texto();
        d.campoFonte = l.texto();
        d.dimensaoData = l.texto();
        d.parteData = l.num<int32_t>();
        d.mostraTotais = l.flag();
        d.aberta = l.flag();
        d.selecionada = l.flag();
    }
    // Two empty texts and a code make 12 bytes.
    campos_.resize(l.contagem(12));
    for (CampoDados& c : campos_) {
        c.nome = l.texto();
        c.fonte = l.texto();
        c.codigo = l.num<int32_t>();
    }
    fatos_.resize(l.contagem(35));
    for (Fato& f : fatos_) {
        f.nome = l.texto();
        f.campo = l.texto();
        f.calculado = l.flag();
        f.expressao = l.texto();
        f.atributo = l.flag();
        f.caption = l.texto();
        f.visivel = l.flag();
        f.formato = l.texto();
        f.negrito = l.flag();
        bool temCor = l.flag();
        auto cor = l.num<int64_t>();
        if (temCor) f.cor = static_cast<long>(cor);
        // The expression is parsed again on loading, since it enters the fact directly and not
        // through adicionaFatoCalculado, which would refuse an unreadable one. Only syntax is
        // tested here, not whether the facts it names exist.
        if (f.calculado && !Analisa(f.expressao).ok()) invalido("A damaged cube file");
    }
}

void Cubo::leArranjo(Leitor& l)
{
    for (auto& e : eixos_)
        e = leNomes(l);
    semEixo_ = leNomes(l);
    // Each name on an axis or in the off-axis list must be that of a dimension, compared exactly,
    // letter case included. This needs dims_ already filled, so leDefinicao has to run first on
    // the same cube.
    for (const auto* lista : {&eixos_[0], &eixos_[1], &semEixo_})
        for (const auto& n : *lista)
            if (std::none_of(dims_.begin(), dims_.end(), [&](const Dimensao& d) { return d.nome == n; }))
                invalido("A damaged cube file");
    descendente = l.flag();
    quebraLinha = l.flag();
    arvore_ = l.flag();
    opcaoVisao = l.num<int32_t>();
    titulo.texto = l.texto();
    titulo.tamanhoFonte = l.num<int32_t>();
    titulo.layout = l.num<int32_t>();
    cabecalho.texto = l.texto();
    cabecalho.altura = l.num<int32_t>();
    for (auto& o : ordem_) {
        o.ativa = l.flag();
        // A null value is its kind byte alone, so one byte is the least a member can take.
        o.membros.resize(l.contagem(1));
        for (auto& v : o.membros)
            v = l.valor();
        o.total = l.flag();
        o.fato = l.texto();
    }
}

namespace {

// Writes what Cubo::leArranjo reads, in the same order: row axis, column axis, then the off-axis
// names. The sort orders come in as a parameter of deduced type because Cubo::Ordenacao is private
// and this free function cannot name it or reach ordem_.
template <typename CuboT> void escreveArranjo(Escritor& e, const CuboT& c, const auto& ordem, bool arvore)
{
    escreveNomes(e, c.eixo(kEixoLinhas));
    escreveNomes(e, c.eixo(kEixoColunas));
    escreveNomes(e, c.semEixo());
    e.flag(c.descendente);
    e.flag(c.quebraLinha);
    e.flag(arvore);
    e.template num<int32_t>(c.opcaoVisao);
    e.texto(c.titulo.texto);
    e.template num<int32_t>(c.titulo.tamanhoFonte);
    e.template num<int32_t>(c.titulo.layout);
    e.texto(c.cabecalho.texto);
    e.template num<int32_t>(c.cabecalho.altura);
    for (const auto& o : ordem) {
        e.flag(o.ativa);
        e.template num<uint32_t>(static_cast<uint32_t>(o.membros.size()));
        for (const auto& v : o.membros)
            e.valor(v);
        e.flag(o.total);
        e.texto(o.fato);
    }
}

} // namespace

std::vector<unsigned char> Cubo::salvaLayout() const
{
    Escritor e;
    e.bruto(kMagicLayout, 8);
    e.num<uint32_t>(kVersao);
    escreveDefinicao(e, dims_, campos_, fatos_);
    escreveArranjo(e, *this, ordem_, arvore_);
    return e.b;
}

std::vector<unsigned char> Cubo::salva() const
{
    Escritor e;
    e.bruto(kMagicCubo, 8);
    e.num<uint32_t>(kVersao);
    escreveDefinicao(e, dims_, campos_, fatos_);
    escreveArranjo(e, *this, ordem_, arvore_);
    // Stored separately from the row count, so a cube marked as having data but holding zero rows
    // comes back in that same state.
    e.flag(temDados());
    const ColunasCubo& dados = linhas();
    escreveNomes(e, dados.nomes());
    e.num<uint64_t>(dados.numColunas() ? dados.numLinhas() : 0);
    // Values go column by column: with columns A and B and two rows the order is A0, A1, B0, B1.
    // leDados appends in this order, so both loops must keep the column outermost.
    for (size_t c = 0; c < dados.numColunas(); ++c)
        for (size_t r = 0; r < dados.numLinhas(); ++r)
            e.valor(dados.valor(c, r));
    return e.b;
}

namespace {

// A scratch cube read from bytes; its parts are moved into the real one when all went well.
struct Lido {
    ColunasCubo linhas;
    bool temDados = false;
};

Lido leDados(Cubo::Leitor& l)
{
    Lido r;
    r.temDados = l.flag();
    std::vector<std::string> nomes = leNomes(l);
    auto linhas = l.num<uint64_t>();
    if (!nomes.empty() && linhas * nomes.size() > l.b.size() - l.p) invalido("A damaged cube file");
    // Taken before the names are moved into the ColunasCubo, after which the size of nomes can no
    // longer be relied on.
    const size_t colunas = nomes.size();
    r.linhas = ColunasCubo(std::move(nomes));
    for (size_t c = 0; c < colunas; ++c)
        for (uint64_t i = 0; i < linhas; ++i)
            r.linhas.acrescenta(c, l.valor());
    // The rows are the last part, so leftover bytes mean that the counts and the content disagree.
    if (l.p != l.b.size()) invalido("A damaged cube file");
    return r;
}

} // namespace

// Moves the lists out of novo, which is left fit only for destruction. The rows and the active
// switch are not touched, and nothing derived is dropped here, so callers must follow with
// trocaDados or descartaDerivados.
void Cubo::adota(Cubo& novo)
{
    dims_ = std::move(novo.dims_);
    campos_ = std::move(novo.campos_);
    fatos_ = std::move(novo.fatos_);
    for (int e = 0; e < 2; ++e) {
        eixos_[e] = std::move(novo.eixos_[e]);
        ordem_[e] = std::move(novo.ordem_[e]);
    }
    semEixo_ = std::move(novo.semEixo_);
    descendente = novo.descendente;
    quebraLinha = novo.quebraLinha;
    arvore_ = novo.arvore_;
    opcaoVisao = novo.opcaoVisao;
    titulo = novo.titulo;
    cabecalho = novo.cabecalho;
}

void Cubo::carrega(const std::vector<unsigned char>& bytes)
{
    Leitor l{bytes};
    l.cabecalho(kMagicCubo, "cube file");
    // Every read that can refuse the file works on this local cube or on dados; an error thrown
    // there leaves before adota and the real cube stays as it was.
    Cubo novo;
    novo.leDefinicao(l);
    novo.leArranjo(l);
    Lido dados = leDados(l);
    adota(novo);
    trocaDados(std::move(dados.linhas), dados.temDados);
}

void Cubo::aplicaLayout(const std::vector<unsigned char>& bytes)
{
    Leitor l{bytes};
    l.cabecalho(kMagicLayout, "cube layout");
    Cubo novo;
    novo.leDefinicao(l);
    novo.leArranjo(l);
    // A layout ends with its arrangement, so anything after it is refused before the cube is
    // changed.
    if (l.p != bytes.size()) invalido("A damaged cube layout");
    // The layout must fit the rows this cube holds.
    const auto& nomes = nomesColunas();
    // With no column names there is nothing to check against and any layout fits. Otherwise the
    // match ignores letter case, unlike the exact match of dimension names in leArranjo.
    auto existe = [&](const std::string& coluna) {
        return nomes.empty() || std::any_of(nomes.begin(), nomes.end(), [&](const std::string& n) {
                   return db::comparaTextoCi(n, coluna) == 0;
               });
    };
    for (const Dimensao& d : novo.dims_)
        if (!existe(d.campoFonte)) invalido("The layout's column '" + d.campoFonte + "' is not in the rows");
    for (const CampoDados& c : novo.campos_) {
        // A field without a source reads the column of its own name, so that name is what must be
        // among the rows.
        const std::string& coluna = c.fonte.empty() ? c.nome : c.fonte;
        if (!existe(coluna)) invalido("The layout's column '" + coluna + "' is not in the rows");
    }
    adota(novo);
    // What was derived from the rows belongs to the old definition.
    descartaDerivados();
}

void Cubo::recarregaDados(const std::vector<unsigned char>& cuboInteiro)
{
    Leitor l{cuboInteiro};
    l.cabecalho(kMagicCubo, "cube file");
    // The definition and arrangement are parsed only to bring the reader to the rows, since their
    // length is not stored, and are then thrown away. They are still checked, so damage in them
    // refuses the file.
    Cubo descarte;
    descarte.leDefinicao(l);
    descarte.leArranjo(l);
    Lido dados = leDados(l);
    trocaDados(std::move(dados.linhas), dados.temDados);
}

void Cubo::salvaArquivo(const std::string& caminho) const
{
    namespace fs = std::filesystem;
    const Bytes b = salva();
    fs::path destino(caminho), temporario = destino;
    // Appends to the whole name, so "a.cubo" gives "a.cubo.tmp" in the same folder, where the
    // rename need not cross file systems. Until then an existing file at the destination is
    // untouched.
    temporario += ".tmp";
    {
        std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        // Closing flushes the buffer, so a full disk may show only now. The stream's state is
        // tested after it, and that one test also covers a failed open or write.
        f.close();
        if (!f) {
            std::error_code ec;
            // The overload with an error code does not throw, so a failed clean-up cannot replace
            // the error reported next.
            fs::remove(temporario, ec);
            throw ErroSistema(75, "Path/File access error: " + caminho, "Cubo");
        }
    }
    std::error_code ec;
    fs::rename(temporario, destino, ec);
    if (ec) {
        fs::remove(temporario, ec);
        throw ErroSistema(75, "Path/File access error: " + caminho, "Cubo");
    }
}

void Cubo::carregaArquivo(const std::string& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw ErroSistema(53, "File not found: " + caminho, "Cubo");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives no bytes, which carrega refuses at the header.
    Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    carrega(b);
}

} // namespace ambrel::cubo
