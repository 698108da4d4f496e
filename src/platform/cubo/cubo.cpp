// The cube's definition, its rows and the computation of its grid.
//
// Computing a grid: every row of data is read once into the group of its members on the opened
// dimensions of both axes (the leaf groups); the groups of every shorter prefix of members (the
// totals and subtotals) are rolled up from the leaf groups. A cell's static facts come from its
// group; calculated facts evaluate their expression on the cell's group and, for PercentsToTotal,
// on the group of the cell's column over all rows.
#include "platform/cubo/cubo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/formato_exibicao.h"

namespace ambrel::cubo {

namespace {

// As a NaN, the empty value carries through sums and products by itself. It equals nothing, itself
// included, so it has to be tested with std::isnan or std::isfinite.
constexpr double kVazio = std::numeric_limits<double>::quiet_NaN();

// What an operator of a calculated fact gives: an overflow (or any other non-number) is the empty
// value, never an infinity that a cell would show as "inf" or an export write as a number.
double finito(double v)
{
    return std::isfinite(v) ? v : kVazio;
}

// An expression as a message quotes it: a long one cut, so the message stays readable.
std::string resumoExpressao(const std::string& e)
{
    if (e.size() <= 80) return e;
    size_t n = 80;
    // e[n] is the first byte left out. While it is a UTF-8 continuation byte the cut moves back,
    // so a character that straddles byte 80 is dropped whole.
    while (n > 0 && (static_cast<unsigned char>(e[n]) & 0xC0) == 0x80) // not inside a character
        --n;
    return e.substr(0, n) + "...";
}

// Being noreturn, it can end functions such as dimensao() and indiceFato() that have no value to
// give when a name is not found.
[[noreturn]] void recusa(const std::string& motivo)
{
    throw ErroSistema(kErroCubo, motivo, "Cubo");
}

bool mesmoNome(const std::string& a, const std::string& b)
{
    return db::comparaTextoCi(a, b) == 0;
}

const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                              "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
const char* const kDiasSemana[] = {"Domingo",      "Segunda-feira", "Terça-feira", "Quarta-feira",
                                   "Quinta-feira", "Sexta-feira",   "Sábado"};

// A member of a dimension: its value, the label the grid shows.
struct Membro {
    db::Valor valor;
    std::string rotulo;
};

// A dimension's members, worked out on its column's distinct values: a row's member is the member of
// its value.
struct MembrosDimensao {
    // Points into the rows held by Dados, so it lasts only as long as they do. New rows arrive
    // with a new Dados, which drops these members along with the old rows.
    const std::vector<uint32_t>* indices = nullptr; // the column's value of each row
    // With distinct values read as {SP, RJ} and members ordered {RJ, SP}, this holds {1, 0}: a row
    // whose value index is 0 belongs to member 1.
    std::vector<int> doValor;                       // member id of each distinct value
    std::vector<Membro> membros;
    int deLinha(size_t linha) const { return doValor[(*indices)[linha]]; }
};

// A field's numbers, by its column's distinct values.
struct ValoresCampo {
    const std::vector<uint32_t>* indices = nullptr; // null: the rows lack the column
    // The number at a place means something only where `presente` is set at the same place.
    std::vector<Decimal> valor;
    std::vector<char> presente;
};

// minimo and maximo are meaningful only when n is above 0, so readers test n first.
struct AcumCampo {
    Decimal soma, minimo, maximo;
    long long n = 0;
    void junta(const AcumCampo& o)
    {
        // An empty side must not take part: its default minimum and maximum would otherwise be
        // compared with real values. When this side is the empty one, the other is copied whole
        // for the same reason.
        if (o.n == 0) return;
        if (n == 0) {
            *this = o;
            return;
        }
        soma += o.soma;
        minimo = std::min(minimo, o.minimo);
        maximo = std::max(maximo, o.maximo);
        n += o.n;
    }
};

// `linhas` counts every row of the group, also those whose fields are null, while each field's own
// n counts only the values present.
struct Acum {
    long long linhas = 0;
    std::vector<AcumCampo> campos;
};

// A text read from the database that holds a date ("2025-03-01", "2025-03-01 10:00:00").
std::optional<DataHora> dataDeTexto(const db::Valor& v)
{
    if (v.tipo() == db::TipoValor::DataHora) return v.dataHora();
    if (v.tipo() != db::TipoValor::Texto) return std::nullopt;
    const std::string& t = v.texto();
    // The length is tested before places 4 and 7 are read. A text of this shape still has to pass
    // deIso to count as a date.
    if ((t.size() != 10 && t.size() != 19) || t[4] != '-' || t[7] != '-') return std::nullopt;
    return DataHora::deIso(t);
}

std::string rotuloValor(const db::Valor& v)
{
    switch (v.tipo()) {
    case db::TipoValor::Nulo:
        return {};
    case db::TipoValor::Decimal:
        return FormataExibicao(v.decimal().paraDouble(), "");
    case db::TipoValor::DataHora: {
        DataHora d = v.dataHora();
        // A date at midnight shows the day alone, the same as a date without a time.
        return d.hora || d.minuto || d.segundo ? d.formata("dd/mm/yyyy hh:nn:ss") : d.textoBr();
    }
    default:
        return v.texto();
    }
}

// Each member takes exactly sizeof(int) bytes, so a key can be cut back to its first members by
// length, and 1 followed by 12 cannot be mistaken for 11 followed by 2.
void acrescentaChave(std::string& chave, int id)
{
    char b[sizeof id];
    std::memcpy(b, &id, sizeof id);
    chave.append(b, sizeof id);
}

// No members give the empty key, which is the key of the total over the whole axis.
std::string chaveDe(const std::vector<int>& membros)
{
    std::string k;
    for (int m : membros)
        acrescentaChave(k, m);
    return k;
}

} // namespace

struct Cubo::Dados {
    // The rows as read, by source column.
    ColunasCubo linhas;
    bool temDados = false;
    size_t numLinhas() const { return linhas.numLinhas(); }

    // Derived from the rows, kept until the rows change.
    std::map<std::string, MembrosDimensao> membros;    // by dimension name (upper case)
    std::map<std::string, ValoresCampo> valoresCampos; // by field name (upper case)

    // The grid and what it was computed from.
    bool valida = false;
    Grade grade;
    std::vector<std::string> chavesLinhas, chavesColunas;
    // Number of opened row members times the stride, plus number of opened column members; the
    // last map holds the leaf groups.
    std::vector<std::unordered_map<std::string, Acum>> grupos; // by [kr * (depthC + 1) + kc]
    int profC = 0;
    std::vector<std::string> camposUsados;       // field names in Acum::campos order
    // The leaf groups of the last computation and what they were grouped by (the opened dimensions of
    // both axes, the facts' fields): a change that keeps these (a sort, a fact shown or hidden, a
    // formula, the titles) computes the grid without a pass over the rows.
    std::optional<std::string> assinaturaFolhas;
    std::unordered_map<std::string, Acum> folhas;
    std::vector<std::unique_ptr<No>> expressoes; // per fact, null for static facts

    std::optional<size_t> coluna(const std::string& nome) const { return linhas.coluna(nome); }
};

Cubo::Cubo() : d_(std::make_unique<Dados>()) {}
Cubo::~Cubo() = default;

void Cubo::invalida()
{
    // Only marks the grid as out of date; grade() computes it when next asked.
    d_->valida = false;
}

void Cubo::alterado()
{
    invalida();
    // An active cube computes at once, so several changes in a row cost less if the cube is made
    // active after them. An inactive one waits for grade().
    if (ativo_) recalcula();
}

bool Cubo::nomeEmUso(const std::string& nome) const
{
    return procuraFato(nome) != nullptr;
}

// --- definition --------------------------------------------------------------------------------

Dimensao& Cubo::adicionaDimensao(const std::string& nome, const std::string& campoFonte, int, int codigo)
{
    for (const Dimensao& d : dims_)
        if (mesmoNome(d.nome, nome)) recusa("Dimension '" + nome + "' already exists");
    if (nome.empty()) recusa("A dimension needs a name");
    // Added before moveDimensao, which looks the name up among the dimensions. That call also runs
    // alterado(), so it is not repeated here.
    dims_.push_back({nome, campoFonte, {}, 0});
    moveDimensao(nome, codigo);
    return dims_.back();
}

Dimensao& Cubo::adicionaParteData(const std::string& nome, const std::string& dimensaoData, int parte,
                                  int codigo)
{
    // Checked here because calculaMembros treats any part code it does not name as the weekday.
    if (parte != kParteAno && parte != kParteTrimestre && parte != kParteMes && parte != kParteDiaSemana)
        recusa("Unknown date part code " + std::to_string(parte));
    const Dimensao& base = dimensao(dimensaoData);
    // Copied first: `base` refers to an element of dims_, and adicionaDimensao adds to dims_,
    // which may move its elements.
    std::string fonte = base.campoFonte;
    std::string nomeBase = base.nome;
    Dimensao& d = adicionaDimensao(nome, fonte, 0, codigo);
    d.dimensaoData = nomeBase;
    d.parteData = parte;
    return d;
}

CampoDados& Cubo::adicionaCampo(const std::string& nome, const std::string& fonte)
{
    for (const CampoDados& c : campos_)
        if (mesmoNome(c.nome, nome)) recusa("Field '" + nome + "' already exists");
    if (nome.empty()) recusa("A field needs a name");
    campos_.push_back({nome, fonte, kCampoSoma});
    // Marking is enough, since a new field shows nothing until a fact reads it.
    invalida();
    return campos_.back();
}

Fato& Cubo::adicionaFato(const std::string& nome, const std::string& campo, int)
{
    if (nome.empty()) recusa("A fact needs a name");
    if (nomeEmUso(nome)) recusa("The name '" + nome + "' is already used by a fact");
    // An empty field name means the field called like the fact. recalcula and excluiCampo apply
    // the same rule.
    const std::string& nomeCampo = campo.empty() ? nome : campo;
    bool existe = std::any_of(campos_.begin(), campos_.end(),
                              [&](const CampoDados& c) { return mesmoNome(c.nome, nomeCampo); });
    if (!existe) recusa("Field '" + nomeCampo + "' does not exist");
    Fato f;
    f.nome = nome;
    f.campo = campo;
    fatos_.push_back(std::move(f));
    alterado();
    return fatos_.back();
}

Fato& Cubo::adicionaFatoCalculado(const std::string& nome, const std::string& expressao)
{
    if (nome.find_first_not_of(' ') == std::string::npos) recusa("A fact needs a name");
    if (nomeEmUso(nome)) recusa("The name '" + nome + "' is already used by a fact");
    // Parsed before anything is stored, so a bad expression leaves the facts as they were. Only
    // the syntax counts here: names that match no fact are accepted, and verificaCampos is the
    // test for those.
    Analise a = Analisa(expressao);
    if (!a.ok()) recusa("Syntax error in '" + resumoExpressao(expressao) + "': " + a.erro);
    Fato f;
    f.nome = nome;
    f.calculado = true;
    f.expressao = expressao;
    fatos_.push_back(std::move(f));
    alterado();
    return fatos_.back();
}

void Cubo::defineExpressao(const std::string& nome, const std::string& expressao)
{
    Fato& f = fato(nome);
    if (!f.calculado) recusa("'" + nome + "' is not a calculated fact");
    Analise a = Analisa(expressao);
    if (!a.ok()) recusa("Syntax error in '" + resumoExpressao(expressao) + "': " + a.erro);
    // Reached only after a good parse, so a refused expression leaves the earlier one in force.
    f.expressao = expressao;
    alterado();
}

void Cubo::excluiFato(const std::string& nome)
{
    // Formulas that name the fact are kept as they are; recalcula looks names up afresh each time.
    fatos_.erase(fatos_.begin() + static_cast<long>(indiceFato(nome)));
    alterado();
}

void Cubo::excluiDimensao(const std::string& nome)
{
    Dimensao& d = dimensao(nome);
    // The stored spelling is copied because the axes are searched by exact text, and because `d`
    // goes away with the erase below.
    std::string n = d.nome;
    for (auto& e : eixos_)
        std::erase(e, n);
    std::erase(semEixo_, n);
    // The members are kept by name, so a later dimension of this name, perhaps on another column,
    // would otherwise receive the old ones.
    d_->membros.erase(db::maiusculasCi(n));
    std::erase_if(dims_, [&](const Dimensao& x) { return x.nome == n; });
    alterado();
}

void Cubo::excluiCampo(const std::string& nome)
{
    auto it = std::find_if(campos_.begin(), campos_.end(),
                           [&](const CampoDados& c) { return mesmoNome(c.nome, nome); });
    if (it == campos_.end()) recusa("Field '" + nome + "' does not exist");
    // Only facts that are not calculated read fields directly; formulas reach them through those
    // facts and need no check.
    for (const Fato& f : fatos_)
        if (!f.calculado && mesmoNome(f.campo.empty() ? f.nome : f.campo, it->nome))
            recusa("Field '" + nome + "' is used by fact '" + f.nome + "'");
    campos_.erase(it);
    alterado();
}

Dimensao& Cubo::dimensao(const std::string& nome)
{
    for (Dimensao& d : dims_)
        if (mesmoNome(d.nome, nome)) return d;
    recusa("Dimension '" + nome + "' does not exist");
}

Dimensao& Cubo::dimensao(size_t posicao)
{
    if (posicao >= dims_.size()) recusa("Dimension index out of range");
    return dims_[posicao];
}

size_t Cubo::indiceFato(const std::string& nome) const
{
    for (size_t i = 0; i < fatos_.size(); ++i)
        if (mesmoNome(fatos_[i].nome, nome)) return i;
    recusa("Fact '" + nome + "' does not exist");
}

Fato& Cubo::fato(const std::string& nome)
{
    return fatos_[indiceFato(nome)];
}

Fato& Cubo::fato(size_t posicao)
{
    if (posicao >= fatos_.size()) recusa("Fact index out of range");
    return fatos_[posicao];
}

const Fato* Cubo::procuraFato(const std::string& nome) const
{
    for (const Fato& f : fatos_)
        if (mesmoNome(f.nome, nome)) return &f;
    return nullptr;
}

bool Cubo::verificaSintaxe(const std::string& expressao) const
{
    return Analisa(expressao).ok();
}

bool Cubo::verificaCampos(const std::string& expressao) const
{
    Analise a = Analisa(expressao);
    if (!a.ok()) return false;
    // Every name must be a fact, apart from CBQTDE_COUNT, which recalcula answers with the number
    // of rows in the cell's group.
    for (const std::string& nome : NomesUsados(*a.raiz))
        if (!nomeEmUso(nome) && db::maiusculasCi(nome) != "CBQTDE_COUNT") return false;
    return true;
}

// --- rows --------------------------------------------------------------------------------------

void Cubo::abre(const db::Recordset& rs, bool ativar)
{
    // Checked on the record set before its rows are copied into columns, so a missing column is
    // refused without reading them all.
    exigeColunas([&](const std::string& coluna) { return rs.temCampo(coluna); });
    abre(ColunasDe(rs), ativar);
}

void Cubo::abre(ColunasCubo linhas, bool ativar)
{
    // Done before anything is replaced: a refusal leaves the cube with its earlier rows and grid.
    exigeColunas([&](const std::string& coluna) { return linhas.coluna(coluna).has_value(); });
    linhas.encerra();
    auto d = std::make_unique<Dados>();
    d->linhas = std::move(linhas);
    d->temDados = ativar;
    // Replacing the whole object drops the members, field values, leaf groups and signature of the
    // old rows together. The signature names only columns and fields, so it could not tell new
    // rows from old.
    d_ = std::move(d);
    if (ativo_) recalcula();
}

void Cubo::exigeColunas(const std::function<bool(const std::string&)>& temColuna) const
{
    // Every source the definition names must be a column of the rows.
    auto exige = [&](const std::string& coluna) {
        if (!temColuna(coluna)) recusa("Column '" + coluna + "' is not in the rows");
    };
    for (const Dimensao& d : dims_)
        exige(d.campoFonte);
    for (const CampoDados& c : campos_)
        exige(c.fonte.empty() ? c.nome : c.fonte);
}

const std::vector<std::string>& Cubo::nomesColunas() const
{
    return d_->linhas.nomes();
}

const ColunasCubo& Cubo::linhas() const
{
    return d_->linhas;
}

void Cubo::trocaDados(ColunasCubo linhas, bool temDados)
{
    auto d = std::make_unique<Dados>();
    linhas.encerra();
    d->linhas = std::move(linhas);
    d->temDados = temDados;
    d_ = std::move(d);
    // The columns are not checked on this way in; recalcula does it for the dimensions that are
    // open.
    alterado();
}

void Cubo::descartaDerivados()
{
    // The rows are moved into a fresh Dados, so everything worked out from them is computed again
    // without reading them from their source.
    trocaDados(std::move(d_->linhas), d_->temDados);
}

bool Cubo::temDados() const
{
    return d_->temDados;
}

void Cubo::defineTemDados(bool v)
{
    d_->temDados = v;
}

size_t Cubo::numRegistros() const
{
    return d_->numLinhas();
}

// --- axes --------------------------------------------------------------------------------------

void Cubo::moveDimensao(const std::string& nome, int codigo, int posicao)
{
    // Copied because `nome` may be a reference into one of the lists that are about to lose this
    // very entry.
    std::string n = dimensao(nome).nome;
    // Taken out of every list first, so a dimension stands in one place at most. A code that
    // matches none of the three leaves it in no list.
    for (auto& e : eixos_)
        std::erase(e, n);
    std::erase(semEixo_, n);
    std::vector<std::string>* destino = nullptr;
    if (codigo == kDimLinhas || codigo == kDimColunas)
        destino = &eixos_[codigo];
    else if (codigo == kDimSemEixo)
        destino = &semEixo_;
    if (destino) {
        // The position counts after the removal: moving A to 2 in {A, B, C} works on {B, C} and
        // gives {B, C, A}. A negative position or one past the end appends.
        if (posicao < 0 || posicao > static_cast<int>(destino->size()))
            destino->push_back(n);
        else
            destino->insert(destino->begin() + posicao, n);
    }
    alterado();
}

// Counting stops at the first closed dimension, so what comes after it stays out of the grid even
// if open: open, closed, open gives 1.
int Cubo::nivelAberto(int e) const
{
    int n = 0;
    for (const std::string& nome : eixos_[e]) {
        auto it = std::find_if(dims_.begin(), dims_.end(), [&](const Dimensao& d) { return d.nome == nome; });
        if (it == dims_.end() || !it->aberta) break;
        ++n;
    }
    return n;
}

void Cubo::defineNivelAberto(int e, int nivel)
{
    // Sets every dimension of the axis: level 1 on {A, B, C} opens A and closes B and C.
    for (size_t i = 0; i < eixos_[e].size(); ++i)
        dimensao(eixos_[e][i]).aberta = static_cast<int>(i) < nivel;
    alterado();
}

void Cubo::troca()
{
    std::swap(eixos_[0], eixos_[1]);
    trocado_ = !trocado_;
    // A sort is stored as members of the opposite axis, so after the swap it would point at
    // dimensions that now stand on its own side.
    ordem_[0] = ordem_[1] = Ordenacao{};
    alterado();
}

void Cubo::defineAtivo(bool v)
{
    ativo_ = v;
    // Switching on computes only when something changed since the last grid; switching off keeps
    // the grid.
    if (ativo_ && !d_->valida) recalcula();
}

void Cubo::defineModoArvore(bool v)
{
    arvore_ = v;
    alterado();
}

// --- sorting -----------------------------------------------------------------------------------

void Cubo::ordenaPorValores(int eixo, int coluna, int linha)
{
    if (eixo != kEixoLinhas && eixo != kEixoColunas) recusa("Unknown axis code " + std::to_string(eixo));
    // The column and row received are positions in the grid, so an up-to-date grid is needed to
    // turn them into a fact and members.
    const Grade& g = grade();
    if (coluna < 0 || coluna >= g.numColunas()) recusa("Column out of range");
    Ordenacao o;
    o.ativa = true;
    // Grid columns run over the facts inside each column item: with 3 facts, column 7 is fact 1 (7
    // % 3) of item 2 (7 / 3).
    o.fato = fatos_[static_cast<size_t>(g.fatos[static_cast<size_t>(coluna) % g.fatos.size()])].nome;
    if (eixo == kEixoLinhas) {
        const ItemEixo& c = g.colunas[static_cast<size_t>(coluna) / g.fatos.size()];
        // Kept as values and not as member numbers, which are handed out anew when the members are
        // computed again. montaEixo looks the values up each time.
        o.membros = valoresDoItem(kEixoColunas, c);
        o.total = c.total;
    } else {
        // The row matters only when the columns are sorted; a sort of the rows takes no notice of
        // it.
        if (linha < 0 || linha >= g.numLinhas()) recusa("Row out of range");
        const ItemEixo& l = g.linhas[static_cast<size_t>(linha)];
        o.membros = valoresDoItem(kEixoLinhas, l);
        o.total = l.total;
    }
    ordem_[eixo] = o;
    alterado();
}

std::vector<db::Valor> Cubo::valoresDoItem(int eixo, const ItemEixo& item) const
{
    const auto& nomes = eixo == kEixoLinhas ? d_->grade.dimLinhas : d_->grade.dimColunas;
    std::vector<db::Valor> v;
    // The item may have fewer members than the axis has open dimensions, as totals do, so the loop
    // follows the item.
    for (size_t i = 0; i < item.membros.size(); ++i)
        v.push_back(
            d_->membros.at(db::maiusculasCi(nomes[i])).membros[static_cast<size_t>(item.membros[i])].valor);
    return v;
}

void Cubo::limpaOrdenacao(int eixo)
{
    if (eixo == kEixoLinhas || eixo == kEixoColunas) ordem_[eixo] = Ordenacao{};
    alterado();
}

void Cubo::removeOrdenacao(int)
{
    // The argument is ignored and both axes lose their sort, unlike limpaOrdenacao, which clears
    // one.
    ordem_[0] = ordem_[1] = Ordenacao{};
    alterado();
}

bool Cubo::ordenado(int eixo) const
{
    return (eixo == kEixoLinhas || eixo == kEixoColunas) && ordem_[eixo].ativa;
}

// --- computation -------------------------------------------------------------------------------

namespace {

// The members of a dimension over a column's distinct values (`valores`, in the order they first appear
// in the rows, so that of values that compare equal the first read names the member).
MembrosDimensao calculaMembros(const Dimensao& dim, const std::vector<db::Valor>& valores,
                               const std::vector<uint32_t>* indices)
{
    MembrosDimensao r;
    r.indices = indices;
    r.doValor.resize(valores.size());
    if (dim.parteData) {
        // Members are the part's numbers; ids follow calendar order.
        std::map<int, int> ids; // part value -> id
        // -1 marks a value without a date, nulls included.
        std::vector<int> partes(valores.size(), -1);
        for (size_t i = 0; i < valores.size(); ++i) {
            auto data = dataDeTexto(valores[i]);
            if (!data) continue;
            int v = 0;
            switch (dim.parteData) {
            case kParteAno:
                v = data->ano;
                break;
            case kParteTrimestre:
                // Whole division groups the months by three: month 5 gives (5 - 1) / 3 + 1 = 2.
                v = (data->mes - 1) / 3 + 1;
                break;
            case kParteMes:
                v = data->mes;
                break;
            default: {                         // weekday, Sunday first
                long dias = data->diasEpoca(); // 1970-01-01 was a Thursday
                // The added 7 keeps the remainder from going negative before 1970. Day 0 gives 11
                // % 7 = 4, Thursday in kDiasSemana, and day -1 gives 10 % 7 = 3, Wednesday.
                v = static_cast<int>(((dias % 7) + 7 + 4) % 7);
                break;
            }
            }
            partes[i] = v;
            // Only the key matters yet; the map sorts the parts and the loop further down gives
            // the numbers.
            ids[v] = 0;
        }
        bool temNulo = std::find(partes.begin(), partes.end(), -1) != partes.end();
        // The member for values without a date goes in first and so has number 0, which the last
        // loop counts on. Years 2023 and 2024 then become 1 and 2; without undated values they are
        // 0 and 1.
        if (temNulo) r.membros.push_back({db::Valor(), ""});
        for (auto& [v, id] : ids) {
            id = static_cast<int>(r.membros.size());
            std::string rotulo;
            switch (dim.parteData) {
            case kParteAno:
                rotulo = std::to_string(v);
                break;
            case kParteTrimestre:
                rotulo = std::to_string(v) + "º Trimestre";
                break;
            case kParteMes:
                rotulo = kMeses[v - 1];
                break;
            default:
                rotulo = kDiasSemana[v];
                break;
            }
            r.membros.push_back({db::Valor(v), rotulo});
        }
        for (size_t i = 0; i < valores.size(); ++i)
            r.doValor[i] = partes[i] < 0 ? 0 : ids[partes[i]];
        return r;
    }
    auto menor = [](const db::Valor& a, const db::Valor& b) {
        // Nulls sort before everything else and are equal among themselves, as the map needs from
        // a consistent order.
        if (a.nulo() || b.nulo()) return a.nulo() && !b.nulo();
        return db::comparaValores(a, b) < 0;
    };
    std::map<db::Valor, int, decltype(menor)> ids(menor);
    std::vector<db::Valor> lidos(valores.size());
    for (size_t i = 0; i < valores.size(); ++i) {
        auto data = dataDeTexto(valores[i]);
        // A text that holds a date becomes a date, so it is ordered and labelled as one.
        lidos[i] = data ? db::Valor(*data) : valores[i];
        // emplace keeps the entry already there, which is why the first value read names the
        // member when a later one compares equal.
        ids.emplace(lidos[i], 0);
    }
    for (auto& [v, id] : ids) {
        // Numbers follow the order of the values, so the rest of the computation can put members
        // in order by comparing integers alone.
        id = static_cast<int>(r.membros.size());
        r.membros.push_back({v, rotuloValor(v)});
    }
    for (size_t i = 0; i < valores.size(); ++i)
        r.doValor[i] = ids.find(lidos[i])->second;
    return r;
}

ValoresCampo calculaValores(const std::vector<db::Valor>& valores, const std::vector<uint32_t>* indices)
{
    ValoresCampo r;
    r.indices = indices;
    r.valor.resize(valores.size());
    r.presente.resize(valores.size());
    for (size_t i = 0; i < valores.size(); ++i) {
        const db::Valor& v = valores[i];
        if (v.nulo()) continue;
        // Set before the kind is looked at, so a text that is no number still counts as present,
        // as a field that counts needs.
        r.presente[i] = 1;
        if (v.numerico()) {
            r.valor[i] = v.decimal();
        } else if (v.tipo() == db::TipoValor::Texto) {
            if (auto d = Decimal::deTexto(v.texto())) r.valor[i] = *d;
        }
    }
    return r;
}

// The leaf groups: one pass over the rows, each row into the group of its members on `dims` (the
// opened dimensions of both axes), summing the facts' fields. A row's group is first found by a
// number made of its members (a digit a dimension, its base the dimension's count of members), in a
// table where the numbers are few and in a hash otherwise; beyond 64 bits, by the members' key itself.
std::unordered_map<std::string, Acum> agrupaFolhas(const std::vector<const MembrosDimensao*>& dimsFolha,
                                                   const std::vector<const ValoresCampo*>& valores,
                                                   size_t numLinhas)
{
    const size_t nCampos = valores.size();
    unsigned __int128 numeros = 1;
    // The product stops at 2^64, and that times another size still fits in 128 bits, so it cannot
    // overflow however many dimensions are open. A dimension without members counts as 1 and does
    // not bring the product to zero.
    for (const MembrosDimensao* m : dimsFolha)
        numeros = std::min<unsigned __int128>(numeros * std::max<size_t>(m->membros.size(), 1),
                                              static_cast<unsigned __int128>(1) << 64);
    const bool porNumero = numeros < (static_cast<unsigned __int128>(1) << 64);
    constexpr uint64_t kTabelaMaxima = uint64_t{1} << 20;
    // The table holds the group number plus one, so 0 means a place not yet used. At its limit of
    // 2^20 places it takes 4 MB.
    std::vector<uint32_t> tabela(porNumero && numeros <= kTabelaMaxima ? static_cast<size_t>(numeros) : 0);
    std::unordered_map<uint64_t, uint32_t> porHash;
    std::unordered_map<std::string, uint32_t> porChave;
    std::vector<Acum> acumulados;
    std::vector<std::string> chaves; // each group's members' key
    std::string chave;
    // Writes the key of row r into the shared `chave`, reusing its memory from row to row.
    auto chaveDaLinha = [&](size_t r) {
        chave.clear();
        for (const MembrosDimensao* m : dimsFolha)
            acrescentaChave(chave, m->deLinha(r));
    };
    auto novoGrupo = [&](size_t r) {
        chaveDaLinha(r);
        chaves.push_back(chave);
        acumulados.emplace_back().campos.resize(nCampos);
        return static_cast<uint32_t>(acumulados.size() - 1);
    };
    for (size_t r = 0; r < numLinhas; ++r) {
        uint32_t grupo = 0;
        if (porNumero) {
            uint64_t n = 0;
            // With dimensions of 3 and 4 members, members (2, 1) give 2 * 4 + 1 = 9, below the 12
            // possible numbers. With no dimension open, every row gets 0 and falls into one group.
            for (const MembrosDimensao* m : dimsFolha)
                n = n * std::max<uint64_t>(m->membros.size(), 1) + static_cast<uint64_t>(m->deLinha(r));
            if (!tabela.empty()) {
                uint32_t& t = tabela[n];
                if (!t) t = novoGrupo(r) + 1;
                grupo = t - 1;
            } else {
                auto it = porHash.find(n);
                grupo = it != porHash.end() ? it->second : porHash.emplace(n, novoGrupo(r)).first->second;
            }
        } else {
            chaveDaLinha(r);
            auto it = porChave.find(chave);
            // novoGrupo builds the key of the same row again, so `chave` holds the same text
            // whichever argument is worked out first.
            grupo = it != porChave.end() ? it->second : porChave.emplace(chave, novoGrupo(r)).first->second;
        }
        // The reference is taken only now because novoGrupo may have moved the groups by adding
        // one.
        Acum& a = acumulados[grupo];
        ++a.linhas;
        for (size_t c = 0; c < nCampos; ++c) {
            const ValoresCampo& vc = *valores[c];
            // A field whose column is missing keeps n at 0 in every group.
            if (!vc.indices) continue;
            const uint32_t i = (*vc.indices)[r];
            if (!vc.presente[i]) continue;
            const Decimal& v = vc.valor[i];
            AcumCampo& ac = a.campos[c];
            // The first value sets both limits; comparing with their defaults would let a value in
            // that no row has.
            if (ac.n == 0) {
                ac.minimo = ac.maximo = v;
            } else {
                if (v < ac.minimo) ac.minimo = v;
                if (ac.maximo < v) ac.maximo = v;
            }
            ac.soma += v;
            ++ac.n;
        }
    }
    std::unordered_map<std::string, Acum> folhas;
    // Each key stands for one group, so no emplace meets an existing key and the groups can be
    // moved.
    for (size_t i = 0; i < acumulados.size(); ++i)
        folhas.emplace(std::move(chaves[i]), std::move(acumulados[i]));
    return folhas;
}

} // namespace

void Cubo::recalcula() const
{
    Dados& d = *d_;
    // The new grid is built apart and takes the place of the old one only at the end, so a refusal
    // on the way does not leave a half-filled one.
    Grade g;
    auto* self = const_cast<Cubo*>(this);

    // The opened dimensions of each axis and their members.
    std::vector<const Dimensao*> dimsEixo[2];
    std::vector<const MembrosDimensao*> membrosEixo[2];
    for (int e = 0; e < 2; ++e) {
        int nivel = nivelAberto(e);
        for (int i = 0; i < nivel; ++i) {
            const Dimensao& dim = self->dimensao(eixos_[e][static_cast<size_t>(i)]);
            std::string chave = db::maiusculasCi(dim.nome);
            // The members are worked out once per dimension and kept until the rows change. The
            // pointers stored below stay valid as others are added, because a std::map does not
            // move its elements.
            auto it = d.membros.find(chave);
            if (it == d.membros.end()) {
                static const std::vector<db::Valor> vazia;
                const auto col = d.coluna(dim.campoFonte);
                // A missing column is refused only when there are rows; an empty cube computes
                // with a dimension that has no members.
                if (!col && d.numLinhas()) recusa("Column '" + dim.campoFonte + "' is not in the rows");
                it = d.membros
                         .emplace(chave,
                                  col ? calculaMembros(dim, d.linhas.valores(*col), &d.linhas.indices(*col))
                                      : calculaMembros(dim, vazia, nullptr))
                         .first;
            }
            dimsEixo[e].push_back(&dim);
            membrosEixo[e].push_back(&it->second);
            (e == 0 ? g.dimLinhas : g.dimColunas).push_back(dim.nome);
        }
    }
    const int profL = static_cast<int>(dimsEixo[0].size()), profC = static_cast<int>(dimsEixo[1].size());

    // The fields the facts read, and their values.
    d.camposUsados.clear();
    std::vector<const ValoresCampo*> valores;
    std::vector<int> codigos;
    // The place of each fact in `valores`, or -1 for calculated facts and for facts whose field is
    // not found. avalia gives the latter an empty value.
    std::vector<int> campoDoFato(fatos_.size(), -1);
    d.expressoes.clear();
    for (size_t f = 0; f < fatos_.size(); ++f) {
        const Fato& fato = fatos_[f];
        if (fato.calculado) {
            Analise a = Analisa(fato.expressao);
            d.expressoes.push_back(std::move(a.raiz));
            continue;
        }
        // A null keeps `expressoes` in step with fatos_, so both are read with the same index.
        d.expressoes.push_back(nullptr);
        const std::string& nomeCampo = fato.campo.empty() ? fato.nome : fato.campo;
        auto campo = std::find_if(campos_.begin(), campos_.end(),
                                  [&](const CampoDados& c) { return mesmoNome(c.nome, nomeCampo); });
        if (campo == campos_.end()) continue;
        std::string chave = db::maiusculasCi(campo->nome);
        auto it = d.valoresCampos.find(chave);
        if (it == d.valoresCampos.end()) {
            static const std::vector<db::Valor> vazia;
            // A field without a column is not refused here, unlike a dimension: its values simply
            // have no indexes and its groups stay without values.
            const auto col = d.coluna(campo->fonte.empty() ? campo->nome : campo->fonte);
            it = d.valoresCampos
                     .emplace(chave, col ? calculaValores(d.linhas.valores(*col), &d.linhas.indices(*col))
                                         : calculaValores(vazia, nullptr))
                     .first;
        }
        // Each static fact gets a place of its own, even when two read the same field, so a place
        // also stands for one aggregation code.
        campoDoFato[f] = static_cast<int>(valores.size());
        valores.push_back(&it->second);
        codigos.push_back(campo->codigo);
    }

    // Leaf groups, unless the last computation grouped the rows by the same.
    const size_t nCampos = valores.size();
    std::string assinatura;
    for (int e = 0; e < 2; ++e) {
        // The separators keep neighbouring names apart, so "AB" with "C" differs from "A" with
        // "BC". The mark that closes each axis makes a dimension moved from rows to columns change
        // the signature.
        for (const Dimensao* dim : dimsEixo[e])
            assinatura += db::maiusculasCi(dim->nome) + '\x1f' + dim->campoFonte + '\x1f' +
                          std::to_string(dim->parteData) + '\x1e';
        assinatura += '\x1d';
    }
    // The aggregation code is left out on purpose: AcumCampo holds sum, minimum, maximum and count
    // together, so going from sum to maximum needs no new pass. The order of the facts does count,
    // since it is the order of Acum::campos.
    for (size_t f = 0; f < fatos_.size(); ++f) {
        if (campoDoFato[f] < 0) continue;
        const Fato& fato = fatos_[f];
        const std::string& nomeCampo = fato.campo.empty() ? fato.nome : fato.campo;
        for (const CampoDados& c : campos_)
            if (mesmoNome(c.nome, nomeCampo)) {
                assinatura += db::maiusculasCi(c.nome) + '\x1f' + c.fonte + '\x1e';
                break;
            }
    }
    if (d.assinaturaFolhas != assinatura) {
        // Cleared first: if the grouping throws, the next computation must not take a half-made
        // result for a good one.
        d.assinaturaFolhas.reset();
        std::vector<const MembrosDimensao*> dimsFolha(membrosEixo[0]);
        dimsFolha.insert(dimsFolha.end(), membrosEixo[1].begin(), membrosEixo[1].end());
        d.folhas = agrupaFolhas(dimsFolha, valores, d.numLinhas());
        d.assinaturaFolhas = std::move(assinatura);
    }
    const std::unordered_map<std::string, Acum>& folhas = d.folhas;

    // Groups of every shorter prefix, rolled up from the leaves.
    d.profC = profC;
    // With 2 row and 1 column dimensions there are 3 * 2 = 6 maps: number 0 holds the grand total,
    // 4 the rows over all columns, 1 the columns over all rows, and 5 the leaves.
    d.grupos.assign(static_cast<size_t>((profL + 1) * (profC + 1)), {});
    const size_t t = sizeof(int);
    for (int kl = 0; kl <= profL; ++kl)
        for (int kc = 0; kc <= profC; ++kc) {
            auto& mapa = d.grupos[static_cast<size_t>(kl * (profC + 1) + kc)];
            if (kl == profL && kc == profC) {
                // Copied and not moved, because the leaves serve the next computation as long as
                // the signature stays the same.
                mapa = folhas;
                continue;
            }
            for (const auto& [k, a] : folhas) {
                // Cuts the key on both sides: with profL = 2, kl = 1, kc = 1 and 4-byte members,
                // it joins bytes 0 to 3 (first row member) and 8 to 11 (first column member).
                std::string p = k.substr(0, static_cast<size_t>(kl) * t) +
                                k.substr(static_cast<size_t>(profL) * t, static_cast<size_t>(kc) * t);
                Acum& destino = mapa[p];
                // A group just created by the lookup has no fields yet and needs them before the
                // sums.
                if (destino.campos.empty()) destino.campos.resize(nCampos);
                destino.linhas += a.linhas;
                for (size_t c = 0; c < nCampos; ++c)
                    destino.campos[c].junta(a.campos[c]);
            }
        }

    // Evaluation of a fact on a group (and the group of its column over all rows).
    auto grupo = [&](const std::vector<int>& linha, const std::vector<int>& coluna) -> const Acum* {
        if (static_cast<int>(linha.size()) > profL || static_cast<int>(coluna.size()) > profC) return nullptr;
        auto& mapa = d.grupos[linha.size() * static_cast<size_t>(profC + 1) + coluna.size()];
        auto it = mapa.find(chaveDe(linha) + chaveDe(coluna));
        return it == mapa.end() ? nullptr : &it->second;
    };
    struct Contexto {
        const Acum* celula;
        const Acum* totalColuna;
    };
    // Declared before they are given a body, because each calls the other.
    std::function<double(size_t, const Contexto&, int)> avalia;
    std::function<double(const No&, const Contexto&, int)> avaliaNo;
    // The calculated facts being computed for the cell at hand: one met again reads itself (directly or
    // through others) and gives an empty value at once.
    std::vector<int> emCalculo(fatos_.size(), 0);
    // Each calculated fact is computed once per cell and context (a fact read twice by the next one,
    // along a chain, would otherwise cost 2^n). A value is kept only when its computation cut no fact
    // begun before it nor itself, that is when the fact lies on no cycle: the value of a fact on a cycle
    // depends on where the cell's computation entered the cycle, so it is computed each time as before.
    struct Memo {
        const Acum* celula = nullptr;
        const Acum* totalColuna = nullptr;
        std::vector<double> valor;
        std::vector<char> pronto;
    };
    std::vector<Memo> memos;
    size_t memosUsados = 0;
    auto novaCelula = [&] { memosUsados = 0; };
    auto memoDe = [&](const Contexto& ctx) -> Memo& {
        // A cell needs two contexts at most: its own, and the one where the column total stands
        // for the cell, used by PercentualTotal. A linear search is therefore enough. Entries past
        // memosUsados keep their memory for the next cell.
        for (size_t i = 0; i < memosUsados; ++i)
            if (memos[i].celula == ctx.celula && memos[i].totalColuna == ctx.totalColuna) return memos[i];
        if (memosUsados == memos.size()) memos.emplace_back();
        Memo& m = memos[memosUsados++];
        m.celula = ctx.celula;
        m.totalColuna = ctx.totalColuna;
        m.valor.assign(fatos_.size(), kVazio);
        m.pronto.assign(fatos_.size(), 0);
        return m;
    };
    // emCalculo holds the depth of each fact under computation (1 = outermost); the smallest depth cut.
    constexpr int kSemCorte = std::numeric_limits<int>::max();
    int emCurso = 0;
    int menorCorte = kSemCorte;
    avalia = [&](size_t f, const Contexto& ctx, int profundidade) -> double {
        const Fato& fato = fatos_[f];
        if (fato.calculado) {
            const No* raiz = d.expressoes[f].get();
            if (!raiz) return kVazio;
            // With A = B + 1 and B = A * 2, computing A starts B at depth 2, which meets A again
            // and records a cut at depth 1. Neither 1 > 2 nor 1 > 1 holds below, so neither value
            // is kept.
            if (emCalculo[f]) {
                menorCorte = std::min(menorCorte, emCalculo[f]);
                return kVazio;
            }
            {
                const Memo& m = memoDe(ctx);
                if (m.pronto[f]) return m.valor[f];
            }
            const int nivel = ++emCurso;
            const int corteAntes = menorCorte;
            // Starts afresh so that only the cuts made inside this fact decide whether its value
            // is kept. The earlier minimum is joined again afterwards, so the facts outside still
            // see both.
            menorCorte = kSemCorte;
            // Clears the mark and the depth on every way out, an exception included; a mark left
            // behind would make the fact read as empty from then on.
            struct Fim {
                int& c;
                int& emCurso;
                ~Fim()
                {
                    c = 0;
                    --emCurso;
                }
            } fim{emCalculo[f], emCurso};
            emCalculo[f] = nivel;
            const double v = avaliaNo(*raiz, ctx, profundidade + 1);
            if (menorCorte > nivel) {
                // Asked for again, because the evaluation may have added a context and moved the
                // one found before.
                Memo& m = memoDe(ctx);
                m.valor[f] = v;
                m.pronto[f] = 1;
            }
            menorCorte = std::min(corteAntes, menorCorte);
            return v;
        }
        if (!ctx.celula || campoDoFato[f] < 0) return kVazio;
        const auto c = static_cast<size_t>(campoDoFato[f]);
        const AcumCampo& a = ctx.celula->campos[c];
        switch (codigos[c]) {
        // A count of nothing is 0, whereas the sum, the minimum and the maximum of nothing are
        // empty.
        case kCampoContagem:
            return static_cast<double>(a.n);
        case kCampoMinimo:
            return a.n ? a.minimo.paraDouble() : kVazio;
        case kCampoMaximo:
            return a.n ? a.maximo.paraDouble() : kVazio;
        default:
            return a.n ? a.soma.paraDouble() : kVazio;
        }
    };
    auto indiceDoNome = [&](const std::string& nome) -> long {
        for (size_t i = 0; i < fatos_.size(); ++i)
            if (mesmoNome(fatos_[i].nome, nome)) return static_cast<long>(i);
        return -1;
    };
    avaliaNo = [&](const No& n, const Contexto& ctx, int prof) -> double {
        switch (n.tipo) {
        case No::Tipo::Numero:
            return n.numero;
        case No::Tipo::Nome: {
            long i = indiceDoNome(n.nome);
            // A fact is looked for first, so one named CBQTDE_COUNT takes precedence over the row
            // count.
            if (i >= 0) return avalia(static_cast<size_t>(i), ctx, prof);
            if (db::maiusculasCi(n.nome) == "CBQTDE_COUNT" && ctx.celula)
                return static_cast<double>(ctx.celula->linhas);
            return kVazio;
        }
        case No::Tipo::PercentualTotal: {
            long i = indiceDoNome(n.nome);
            if (i < 0) return kVazio;
            double parte = avalia(static_cast<size_t>(i), ctx, prof);
            // The total stands on both sides of the context, so a percentage nested inside
            // compares the column total with itself. A part of 25 in a total of 200 gives 0.125; a
            // total that is zero or empty gives an empty value.
            double todo = avalia(static_cast<size_t>(i), {ctx.totalColuna, ctx.totalColuna}, prof);
            return todo == 0 || std::isnan(todo) ? kVazio : finito(parte / todo);
        }
        case No::Tipo::Negativo:
            return finito(-avaliaNo(*n.esq, ctx, prof));
        default:
            break;
        }
        // A long sum or product is a chain of left children: walked in a loop, left to right as
        // written, so its length costs no stack.
        std::vector<const No*> cadeia{&n};
        auto operador = [](const No* x) {
            return x->tipo == No::Tipo::Soma || x->tipo == No::Tipo::Subtracao ||
                   x->tipo == No::Tipo::Produto || x->tipo == No::Tipo::Divisao ||
                   x->tipo == No::Tipo::Potencia;
        };
        // For a + b - c the chain is {-, +}. The innermost left operand a is evaluated first, then
        // the list is walked backwards: + b, then - c.
        while (operador(cadeia.back()->esq.get()))
            cadeia.push_back(cadeia.back()->esq.get());
        double a = avaliaNo(*cadeia.back()->esq, ctx, prof);
        for (auto it = cadeia.rbegin(); it != cadeia.rend(); ++it) {
            const No& op = **it;
            const double b = avaliaNo(*op.dir, ctx, prof);
            switch (op.tipo) {
            case No::Tipo::Soma:
                a = finito(a + b);
                break;
            case No::Tipo::Subtracao:
                a = finito(a - b);
                break;
            case No::Tipo::Produto:
                a = finito(a * b);
                break;
            case No::Tipo::Divisao:
                // A zero divisor gives the empty value directly; an empty divisor does so through
                // finito.
                a = b == 0 ? kVazio : finito(a / b);
                break;
            default:
                // Only the power is left here. A negative base with a fractional exponent gives no
                // number and becomes empty, while an exponent of 0 gives 1 even for an empty base.
                a = finito(std::pow(a, b));
            }
        }
        return a;
    };
    // Values for a sort are computed outside the pass over the cells, so each call begins by
    // forgetting the results of the one before.
    auto valorEm = [&](size_t f, const std::vector<int>& linha, const std::vector<int>& coluna) {
        novaCelula();
        return avalia(f, {grupo(linha, coluna), grupo({}, coluna)}, 0);
    };

    // The visible facts.
    for (size_t f = 0; f < fatos_.size(); ++f)
        if (fatos_[f].visivel) g.fatos.push_back(static_cast<int>(f));

    // An axis's items: the members present under each group, in member order or by the sort.
    auto montaEixo = [&](int e) {
        const int prof = e == 0 ? profL : profC;
        // Distinct prefixes present: the groups of this axis alone.
        const auto& mapa =
            d.grupos[e == 0 ? static_cast<size_t>(profL * (profC + 1)) : static_cast<size_t>(profC)];
        std::map<std::vector<int>, bool> presentes;
        for (const auto& [k, a] : mapa) {
            // Turns the key's bytes back into member numbers. The ordered map then puts the groups
            // in member order, which the hash map does not have.
            std::vector<int> m(static_cast<size_t>(prof));
            if (prof > 0) std::memcpy(m.data(), k.data(), static_cast<size_t>(prof) * t); // no key: no bytes
            presentes[m] = true;
        }
        // The sort's line of the other axis, by its members' values (it may be gone).
        const Ordenacao& o = ordem_[e];
        // A sort that cannot be applied now (fact gone, dimension closed, member absent) is passed
        // over with -1, but stays in ordem_ and works again once its line is back.
        long fatoOrdem = o.ativa ? indiceDoNome(o.fato) : -1;
        std::vector<int> linhaOrdem;
        const auto& outros = membrosEixo[1 - e];
        if (o.membros.size() > outros.size()) fatoOrdem = -1;
        for (size_t i = 0; fatoOrdem >= 0 && i < o.membros.size(); ++i) {
            const auto& ms = outros[i]->membros;
            auto it =
                std::find_if(ms.begin(), ms.end(), [&](const Membro& m) { return m.valor == o.membros[i]; });
            if (it == ms.end())
                fatoOrdem = -1;
            else
                linhaOrdem.push_back(static_cast<int>(it - ms.begin()));
        }
        std::vector<ItemEixo> itens;
        std::function<void(const std::vector<int>&)> desce = [&](const std::vector<int>& prefixo) {
            const size_t k = prefixo.size();
            std::vector<int> filhos;
            // Groups that begin with the prefix lie side by side, from lower_bound on. With {0,1},
            // {0,3} and {2,0}, the prefix {0} gives the children 1 and 3 and stops at {2,0}. Equal
            // children are neighbours, so comparing with the last one is enough.
            for (auto it = presentes.lower_bound(prefixo); it != presentes.end(); ++it) {
                if (!std::equal(prefixo.begin(), prefixo.end(), it->first.begin())) break;
                int m = it->first[k];
                if (filhos.empty() || filhos.back() != m) filhos.push_back(m);
            }
            if (fatoOrdem >= 0) {
                std::vector<std::pair<double, int>> chaves;
                for (int m : filhos) {
                    std::vector<int> p = prefixo;
                    p.push_back(m);
                    // Each child is weighed by its own group, a subtotal when deeper levels are
                    // open. The sort therefore works within each parent and does not mix the
                    // children of different ones.
                    double v = e == 0 ? valorEm(static_cast<size_t>(fatoOrdem), p, linhaOrdem)
                                      : valorEm(static_cast<size_t>(fatoOrdem), linhaOrdem, p);
                    chaves.emplace_back(v, m);
                }
                // Empty cells last whatever the direction; ties keep member order.
                std::stable_sort(chaves.begin(), chaves.end(), [&](const auto& a, const auto& b) {
                    // A NaN makes every plain comparison false, which would not be a consistent
                    // order for the sort, so empties are set apart before the values are compared.
                    if (std::isnan(a.first) || std::isnan(b.first))
                        return !std::isnan(a.first) && std::isnan(b.first);
                    return descendente ? a.first > b.first : a.first < b.first;
                });
                for (size_t i = 0; i < filhos.size(); ++i)
                    filhos[i] = chaves[i].second;
            }
            for (int m : filhos) {
                std::vector<int> p = prefixo;
                p.push_back(m);
                if (static_cast<int>(p.size()) == prof) {
                    itens.push_back({p, false});
                } else {
                    // In tree mode a row group comes before its children and carries its subtotal:
                    // {0}, {0,1}, {0,3}. Otherwise the subtotal follows them: {0,1}, {0,3}, {0} as
                    // a total.
                    if (arvore_ && e == 0) itens.push_back({p, false});
                    desce(p);
                }
            }
            const Dimensao* dim = (e == 0 ? dimsEixo[0] : dimsEixo[1])[k];
            // The dimension at level k decides on the total over its own members. In tree mode
            // only the grand total of the rows (k = 0) is left, as the group lines already show
            // the others.
            if (dim->mostraTotais && !(arvore_ && e == 0 && k > 0)) itens.push_back({prefixo, true});
        };
        // An axis with nothing open still needs one line for the values to stand on, whatever its
        // dimensions say about totals.
        if (prof == 0)
            itens.push_back({{}, true});
        else
            desce({});
        return itens;
    };
    g.linhas = montaEixo(0);
    g.colunas = montaEixo(1);

    // The cells.
    const size_t nf = g.fatos.size();
    // Laid out by row, then column item, then fact; the loops below fill it in that very order
    // through `pos`, so a change to one needs the other.
    g.valores.assign(g.linhas.size() * g.colunas.size() * nf, kVazio);
    d.chavesLinhas.clear();
    d.chavesColunas.clear();
    // Looked up once per column, since the column's total is the same for every row.
    std::vector<const Acum*> totaisColuna;
    for (const ItemEixo& c : g.colunas)
        totaisColuna.push_back(grupo({}, c.membros));
    size_t pos = 0;
    for (const ItemEixo& l : g.linhas)
        for (size_t ci = 0; ci < g.colunas.size(); ++ci) {
            Contexto ctx{grupo(l.membros, g.colunas[ci].membros), totaisColuna[ci]};
            // Called once per cell and not per fact, so the facts of a cell share the calculated
            // values they have in common.
            novaCelula();
            for (size_t fi = 0; fi < nf; ++fi)
                g.valores[pos++] = ctx.celula ? avalia(static_cast<size_t>(g.fatos[fi]), ctx, 0) : kVazio;
        }

    d.grade = std::move(g);
    // Set before the callback, so that a call to grade() from inside it reads the new grid instead
    // of computing again.
    d.valida = true;
    if (aoRecalcular) aoRecalcular();
}

const Grade& Cubo::grade() const
{
    // Computes only when something changed. The reference is to the cube's own grid, which a later
    // computation or new rows replace.
    if (!d_->valida) recalcula();
    return d_->grade;
}

const Fato& Cubo::fatoDaColuna(int coluna) const
{
    const Grade& g = grade();
    if (g.fatos.empty() || coluna < 0) recusa("No fact in this column");
    return fatos_[static_cast<size_t>(g.fatos[static_cast<size_t>(coluna) % g.fatos.size()])];
}

std::string Cubo::textoCelula(int linha, int coluna) const
{
    const Grade& g = grade();
    double v = g.valor(linha, coluna);
    // Empty cells become an empty text before a format is applied.
    if (!std::isfinite(v)) return {};
    return FormataExibicao(v, fatoDaColuna(coluna).formato);
}

std::string Cubo::rotuloMembro(int eixo, const ItemEixo& item, size_t nivel) const
{
    const Grade& g = grade();
    const auto& nomes = eixo == 0 ? g.dimLinhas : g.dimColunas;
    // "Total" stands just after the item's last member: an item {2} that is a total gives the
    // label of member 2 at level 0, "Total" at level 1 and nothing beyond.
    if (nivel >= item.membros.size()) return item.total && nivel == item.membros.size() ? "Total" : "";
    auto it = d_->membros.find(db::maiusculasCi(nomes[nivel]));
    if (it == d_->membros.end()) return {};
    return it->second.membros[static_cast<size_t>(item.membros[nivel])].rotulo;
}

// --- cursor ------------------------------------------------------------------------------------

void Cubo::defineCelulaAtual(int linha, int coluna)
{
    // Stored unchecked, since the grid may change size afterwards; cursor() compares both
    // positions with the grid of the moment.
    linhaAtual_ = linha;
    colunaAtual_ = coluna;
}

CursorCelula Cubo::cursor() const
{
    const Grade& g = grade();
    CursorCelula c;
    c.linha = linhaAtual_;
    c.coluna = colunaAtual_;
    // Outside the grid's columns the first visible fact is used, and with none visible the first
    // one defined, so the name is empty only when the cube has no facts.
    if (!g.fatos.empty() && colunaAtual_ >= 0 && colunaAtual_ < g.numColunas())
        c.fato = fatoDaColuna(colunaAtual_).nome;
    else if (!g.fatos.empty())
        c.fato = fatos_[static_cast<size_t>(g.fatos[0])].nome;
    else if (!fatos_.empty())
        c.fato = fatos_[0].nome;
    auto acrescenta = [&](int eixo, const ItemEixo& item) {
        const auto& nomes = eixo == 0 ? g.dimLinhas : g.dimColunas;
        // A total fixes fewer members, so it gives fewer coordinates, and the grand total of an
        // axis gives none for it.
        for (size_t i = 0; i < item.membros.size(); ++i) {
            const Dimensao* dim = nullptr;
            for (const Dimensao& x : dims_)
                if (x.nome == nomes[i]) dim = &x;
            auto it = d_->membros.find(db::maiusculasCi(nomes[i]));
            if (!dim || it == d_->membros.end()) continue;
            const Membro& m = it->second.membros[static_cast<size_t>(item.membros[i])];
            c.coordenadas.push_back({dim->nome, dim->campoFonte, m.valor, m.rotulo});
        }
    };
    if (linhaAtual_ >= 0 && linhaAtual_ < g.numLinhas())
        acrescenta(0, g.linhas[static_cast<size_t>(linhaAtual_)]);
    // Divided by the number of facts, because each column item spans one grid column per visible
    // fact.
    if (!g.fatos.empty() && colunaAtual_ >= 0 && colunaAtual_ < g.numColunas())
        acrescenta(1, g.colunas[static_cast<size_t>(colunaAtual_) / g.fatos.size()]);
    return c;
}

} // namespace ambrel::cubo
