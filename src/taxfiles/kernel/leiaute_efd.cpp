// The EFD ICMS/IPI layout tables: reading the built-in CSV text and combining the tables.
#include "taxfiles/kernel/leiaute_efd.h"

#include "platform/encoding.h"
#include "platform/erro.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ambrel::fiscal {

namespace {

// One step of the version table: `codigo` holds for final dates up to and including `ate`.
// CodVersaoLeiaute returns the first row that fits, so the rows of kCortes must stay in ascending
// date order.
struct Corte {
    DataHora ate;
    const char* codigo;
};

// The first row whose cut-off is on or after the final date gives the code. The first cut-off is
// 30 June, not 31 December.
const std::array<Corte, 15> kCortes = {{
    {{2012, 6, 30}, "005"},
    {{2012, 12, 31}, "006"},
    {{2013, 12, 31}, "007"},
    {{2014, 12, 31}, "008"},
    {{2015, 12, 31}, "009"},
    {{2016, 12, 31}, "010"},
    {{2017, 12, 31}, "011"},
    {{2018, 12, 31}, "012"},
    {{2019, 12, 31}, "013"},
    {{2020, 12, 31}, "014"},
    {{2021, 12, 31}, "015"},
    {{2022, 12, 31}, "016"},
    {{2023, 12, 31}, "017"},
    {{2024, 12, 31}, "018"},
    {{2025, 12, 31}, "019"},
}};

// Returned when the date is past every cut-off. A new row in kCortes needs this code moved on with
// it.
constexpr const char* kUltimaVersao = "020";

constexpr int kErroLeiaute = 5;

// It never returns, which lets a function with a result, such as tabela, end in a call to it.
[[noreturn]] void falha(const std::string& texto)
{
    throw ErroSistema(kErroLeiaute, "Tabelas do leiaute EFD ICMS/IPI: " + texto, "LeiauteEfd");
}

using Linha = std::vector<std::string>;

// RFC 4180 rows: commas separate, quotes enclose (line breaks included), a doubled quote is a quote;
// CR is dropped outside quotes.
std::vector<Linha> leCsv(std::string_view texto)
{
    std::vector<Linha> linhas;
    // A row starts with one empty cell, so `atual.back()` is valid before any character is read.
    Linha atual(1);
    // `algo` tells a row with content from a blank line: a row holding only `""` or a comma has an
    // empty last cell but still counts.
    bool aspas = false, algo = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char c = texto[i];
        if (aspas) {
            // The doubled quote has to be tested before the closing one. `"a""b"` gives a"b; in
            // the other order the cell would close after the a.
            if (c == '"' && i + 1 < texto.size() && texto[i + 1] == '"')
                atual.back() += texto[++i];
            else if (c == '"')
                aspas = false;
            else
                atual.back() += c;
        } else if (c == '"') {
            aspas = algo = true;
        } else if (c == ',') {
            atual.emplace_back();
            algo = true;
        } else if (c == '\n') {
            // Blank lines add no row, so they cannot turn into records with every cell empty.
            if (algo || !atual.back().empty()) linhas.push_back(std::move(atual));
            atual = Linha(1);
            algo = false;
        } else if (c != '\r') {
            atual.back() += c;
            algo = true;
        }
    }
    // An unclosed quote would have swallowed all the following rows into one cell, so the table is
    // refused.
    if (aspas) falha("aspas sem fim");
    // The last row may lack its line break.
    if (algo || !atual.back().empty()) linhas.push_back(std::move(atual));
    return linhas;
}

// A table as rows of named cells; the first row names the columns.
class Tabela {
  public:
    Tabela(const std::string& nome, std::string_view texto) : nome_(nome)
    {
        linhas_ = leCsv(texto);
        if (linhas_.empty()) falha(nome + " vazia");
        // The header leaves the list, so linhas() holds data rows only and a table with just a
        // header is accepted as empty.
        cabecalho_ = std::move(linhas_.front());
        linhas_.erase(linhas_.begin());
    }
    // Cells are found by column name, so the order of columns in a file is free; a missing column
    // stops the load with an error.
    std::size_t coluna(std::string_view c) const
    {
        auto it = std::find(cabecalho_.begin(), cabecalho_.end(), c);
        if (it == cabecalho_.end()) falha(nome_ + " sem a coluna " + std::string(c));
        return static_cast<std::size_t>(it - cabecalho_.begin());
    }
    const std::vector<Linha>& linhas() const { return linhas_; }
    const std::string& nome() const { return nome_; }

  private:
    std::string nome_;
    Linha cabecalho_;
    std::vector<Linha> linhas_;
};

// A row shorter than the header reads as empty in its missing last cells.
std::string celula(const Linha& l, std::size_t i)
{
    return i < l.size() ? l[i] : std::string();
}

// The leading digits of a cell ("060" -> 60, "003*" -> 3, "008 *" -> 8); -1 without digits.
int numero(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    // from_chars stops at the first character that is no digit, so "003*" gives 3. A number too
    // large for an int is an error there and comes back as -1, like a cell without digits.
    int v = -1;
    auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    return ec == std::errc() ? v : -1;
}

// For cells the tables cannot do without: indices, version limits and field counts. Elsewhere a -1
// from numero just means "not given".
int inteiroObrigatorio(const Tabela& t, const std::string& s)
{
    int v = numero(s);
    if (v < 0) falha(t.nome() + ": número ilegível \"" + s + "\"");
    return v;
}

// substr shortens to what `s` has, so a text shorter than the prefix compares as different: "VL"
// does not start with "VL_".
bool comeca(std::string_view s, std::string_view prefixo)
{
    return s.substr(0, prefixo.size()) == prefixo;
}

std::string_view semBrancos(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// "060" -> 60, "003*" -> 3 exact (blanks ignored); anything else -> no size.
void tamanhoDe(std::string_view celula, int& tamanho, bool& exato)
{
    std::string s;
    for (char ch : celula)
        if (ch != ' ') s += ch;
    // The star is looked for after the blanks are gone, so "008 *" becomes "008*" and gives 8,
    // exact.
    exato = !s.empty() && s.back() == '*';
    if (exato) s.pop_back();
    // Only plain digits reach stoi. An empty or worded cell means no limit, and a star without a
    // number is dropped with it.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) {
        tamanho = 0;
        exato = false;
        return;
    }
    tamanho = std::stoi(s);
}

// The checker's rule for a filled value. Amounts may be negative unless they are rates, quantities,
// factors, percentages or indicators; an integer without declared decimals has none.
void regraDoValor(CampoLeiaute& c, std::string_view tipo, std::string_view tamanho, std::string_view tipoGuia,
                  std::string_view decimais)
{
    tipo = semBrancos(tipo);
    tipoGuia = semBrancos(tipoGuia);
    const std::string_view codigo = c.codigo;
    // With an empty type cell the row's cells stand one place to the left, so the size is found in
    // the guide's type column.
    tamanhoDe(tipo.empty() ? tipoGuia : tamanho, c.tamanhoValor, c.tamanhoValorExato);
    // Dates are decided first: a field DT_DOC typed "int" must become 'D', not a number.
    if (tipo == "date" || comeca(codigo, "DT_"))
        c.natureza = 'D';
    else if (tipo == "float" || tipo == "int" || comeca(tipoGuia, "N") || (tipo.empty() && comeca(codigo, "VL_")))
        c.natureza = 'N';
    else
        c.natureza = 'C';
    decimais = semBrancos(decimais);
    c.casasValor = !decimais.empty() && decimais.find_first_not_of("0123456789") == std::string_view::npos
                       ? std::stoi(std::string(decimais))
                       : -1;
    // A "float" without declared decimals keeps -1, no limit. Other numbers get 2 decimals when
    // the code starts with VL_ and 0 otherwise.
    if (c.natureza == 'N' && c.casasValor < 0 && tipo != "float") c.casasValor = comeca(codigo, "VL_") ? 2 : 0;
    bool quantidade = false;
    for (std::string_view p : {"ALIQ", "ALQ", "QTD", "QUANT", "QT_", "FAT_", "PERC", "IND_"})
        quantidade = quantidade || comeca(codigo, p);
    // A float ALIQ_ICMS is refused a sign by its prefix, while VL_ICMS may be negative even when
    // its type is "int".
    c.negativoPermitido = c.natureza == 'N' && (tipo == "float" || comeca(codigo, "VL_")) && !quantidade;
}

// Turns one row of any of the three field tables into a field, so all three need the same column
// names. Only the index must be readable; the other cells fall back to "not given".
CampoLeiaute campoDe(const Tabela& t, const Linha& l)
{
    CampoLeiaute c;
    c.indice = inteiroObrigatorio(t, celula(l, t.coluna("index")));
    c.codigo = celula(l, t.coluna("code"));
    std::string tipo = celula(l, t.coluna("type"));
    // An empty or unknown type counts as text.
    c.tipo = tipo == "float"  ? TipoCampoLeiaute::Numero
             : tipo == "int"  ? TipoCampoLeiaute::Inteiro
             : tipo == "date" ? TipoCampoLeiaute::Data
                              : TipoCampoLeiaute::Texto;
    std::string tamanho = celula(l, t.coluna("length"));
    // The -1 of an unreadable size becomes 0, which the callers take as no limit.
    c.tamanho = std::max(0, numero(tamanho));
    c.exato = tamanho.find('*') != std::string::npos;
    c.decimais = numero(celula(l, t.coluna("decimal")));
    c.obrigatorio = celula(l, t.coluna("spec_required")) == "O" || celula(l, t.coluna("spec_in")) == "O" ||
                    celula(l, t.coluna("spec_out")) == "O";
    regraDoValor(c, tipo, tamanho, celula(l, t.coluna("spec_type")), celula(l, t.coluna("decimal")));
    const bool todas = semBrancos(celula(l, t.coluna("spec_required"))) == "O";
    c.exigidoEntrada = todas || semBrancos(celula(l, t.coluna("spec_in"))) == "O";
    c.exigidoSaida = todas || semBrancos(celula(l, t.coluna("spec_out"))) == "O";
    c.exigidoSempre = c.exigidoEntrada && c.exigidoSaida;
    return c;
}

// Parses the text anew on each call and returns its own copy of the cells.
Tabela tabela(const std::vector<TabelaEmbutida>& tabelas, const std::string& nome)
{
    for (const TabelaEmbutida& t : tabelas)
        if (nome == t.nome) return Tabela(nome, t.texto);
    falha(nome + " ausente");
}

} // namespace

// The order matters: the corrections decide which rows of fields.csv are used, the index check
// needs all three field tables merged, and the version ranges can be extended only after both
// count tables are read.
LeiauteEfd LeiauteEfd::combina(const std::vector<TabelaEmbutida>& tabelas)
{
    LeiauteEfd l;
    Tabela fields = tabela(tabelas, "fields.csv");
    Tabela correcoes = tabela(tabelas, "fields-corrections.csv");
    Tabela suplemento = tabela(tabelas, "fields-supplement.csv");

    // Replacement is by whole register: a single row in the corrections drops all of that
    // register's rows from fields.csv, so the corrections must list its full set of fields.
    std::map<std::string, std::vector<CampoLeiaute>, std::less<>> corrigidos;
    for (const Linha& r : correcoes.linhas())
        corrigidos[celula(r, correcoes.coluna("register"))].push_back(campoDe(correcoes, r));
    for (const Linha& r : fields.linhas()) {
        std::string reg = celula(r, fields.coluna("register"));
        if (!corrigidos.count(reg)) l.campos_[reg].push_back(campoDe(fields, r));
    }
    for (auto& [reg, cs] : corrigidos)
        l.campos_[reg].insert(l.campos_[reg].end(), cs.begin(), cs.end());
    // The supplement adds to what is there, so it can complete a known register or bring a new
    // one.
    for (const Linha& r : suplemento.linhas())
        l.campos_[celula(r, suplemento.coluna("register"))].push_back(campoDe(suplemento, r));

    // A register is known by its row in the register tables too.
    for (const char* nome : {"registers.csv", "registers-supplement.csv"}) {
        Tabela regs = tabela(tabelas, nome);
        for (const Linha& r : regs.linhas()) {
            const std::string codigo = celula(r, regs.coluna("code"));
            // The bare access creates the entry, so temRegistro knows a register that has no field
            // rows; its field list is then empty.
            l.campos_[codigo];
            // The supplement is read second, so its row overwrites the level and card of a code
            // listed in both.
            RegistroLeiaute& info = l.registros_[codigo];
            const std::string nivel = celula(r, regs.coluna("level"));
            info.nivel = numero(nivel);
            info.ocorrencia = std::string(semBrancos(celula(r, regs.coluna("card"))));
        }
    }
    // The parent of a register of level 3 or deeper: the nearest preceding code of its block one level
    // up (none when a code of a higher level comes first).
    for (auto it = l.registros_.begin(); it != l.registros_.end(); ++it) {
        if (it->second.nivel < 3) continue;
        // The map is ordered by code, so walking back from `it` visits the preceding codes,
        // nearest first.
        for (auto ant = std::make_reverse_iterator(it); ant != l.registros_.rend(); ++ant) {
            // Siblings, deeper registers and those without a level are passed over. With C100 at
            // level 2, C110 at 3, C111 at 4 and C120 at 3, the walk from C120 skips C111 and C110
            // and stops at C100.
            if (ant->first[0] != it->first[0] || ant->second.nivel < 0 ||
                ant->second.nivel >= it->second.nivel)
                continue;
            // The first shallower register ends the search either way: if it is two levels up,
            // `pai` stays empty.
            if (ant->second.nivel == it->second.nivel - 1) it->second.pai = ant->first;
            break;
        }
    }

    for (auto& [reg, cs] : l.campos_) {
        std::stable_sort(cs.begin(), cs.end(),
                         [](const CampoLeiaute& a, const CampoLeiaute& b) { return a.indice < b.indice; });
        // campo() finds a field by position, as index minus 2, so the indices must run 2, 3, 4
        // without gap or repeat. Indices 2, 3, 5 fail with field 5 at position 4.
        for (std::size_t i = 0; i < cs.size(); ++i)
            if (cs[i].indice != static_cast<int>(i) + 2)
                falha("o registro " + reg + " tem o campo " + std::to_string(cs[i].indice) + " na posição " +
                      std::to_string(i + 2));
    }

    Tabela versoes = tabela(tabelas, "field-counts-by-version.csv");
    for (const Linha& r : versoes.linhas()) {
        // The table counts REG and Faixa does not: a field_count of 9 is kept as 8.
        Faixa f{inteiroObrigatorio(versoes, celula(r, versoes.coluna("cod_ver_from"))),
                inteiroObrigatorio(versoes, celula(r, versoes.coluna("cod_ver_to"))),
                inteiroObrigatorio(versoes, celula(r, versoes.coluna("field_count"))) - 1};
        l.porVersao_[celula(r, versoes.coluna("register"))].push_back(f);
        l.ultimaVersao_ = std::max(l.ultimaVersao_, f.ate);
    }
    // The counts of the versions after the table's last one that changed: a register they do not list
    // keeps in them the count of the table's last version.
    const int ultimaDaTabela = l.ultimaVersao_;
    Tabela depois = tabela(tabelas, "field-counts-supplement.csv");
    std::map<std::string, std::vector<Faixa>> novas;
    for (const Linha& r : depois.linhas()) {
        Faixa f{inteiroObrigatorio(depois, celula(r, depois.coluna("cod_ver_from"))),
                inteiroObrigatorio(depois, celula(r, depois.coluna("cod_ver_to"))),
                inteiroObrigatorio(depois, celula(r, depois.coluna("field_count"))) - 1};
        novas[celula(r, depois.coluna("register"))].push_back(f);
        l.ultimaVersao_ = std::max(l.ultimaVersao_, f.ate);
    }
    // Only ranges that reach the table's last version are extended. If that is 17 and the
    // supplement goes to 20, an unlisted register's 10 to 17 becomes 10 to 20, while one that
    // ended at 9 stays ended. Listed registers keep their ranges and get the new ones below.
    for (auto& [reg, faixas] : l.porVersao_) {
        const auto n = novas.find(reg);
        for (Faixa& f : faixas)
            if (f.ate == ultimaDaTabela && n == novas.end()) f.ate = l.ultimaVersao_;
    }
    for (auto& [reg, faixas] : novas)
        for (const Faixa& f : faixas)
            l.porVersao_[reg].push_back(f);
    return l;
}

const LeiauteEfd& LeiauteEfd::efd()
{
    // The language makes this initialization run once even with several threads. If combina
    // throws, nothing is kept and the next call tries again.
    static const LeiauteEfd l = combina(TabelasLeiauteEfd());
    return l;
}

bool LeiauteEfd::temRegistro(std::string_view registro) const
{
    return campos_.find(registro) != campos_.end();
}

std::vector<std::string> LeiauteEfd::registros() const
{
    std::vector<std::string> r;
    for (const auto& [reg, cs] : campos_)
        r.push_back(reg);
    return r;
}

const std::vector<CampoLeiaute>& LeiauteEfd::campos(std::string_view registro) const
{
    // A lasting empty list, so the reference returned for an unknown register stays valid.
    static const std::vector<CampoLeiaute> nenhum;
    auto it = campos_.find(registro);
    return it == campos_.end() ? nenhum : it->second;
}

const CampoLeiaute* LeiauteEfd::campo(std::string_view registro, int indice) const
{
    const std::vector<CampoLeiaute>& cs = campos(registro);
    // REG itself, index 1, has no entry and gives nullptr, as does an index past the last field.
    if (indice < 2 || indice - 2 >= static_cast<int>(cs.size())) return nullptr;
    return &cs[static_cast<std::size_t>(indice - 2)];
}

const RegistroLeiaute* LeiauteEfd::registro(std::string_view registro) const
{
    auto it = registros_.find(registro);
    return it == registros_.end() ? nullptr : &it->second;
}

std::optional<int> LeiauteEfd::numCampos(std::string_view registro) const
{
    auto it = campos_.find(registro);
    if (it == campos_.end()) return std::nullopt;
    return static_cast<int>(it->second.size());
}

std::optional<int> LeiauteEfd::numCampos(std::string_view registro, std::string_view codVer) const
{
    // A register absent from the version table has the same count in every version.
    auto it = porVersao_.find(registro);
    if (it == porVersao_.end()) return numCampos(registro);
    // With a last version of 20, "021" is looked up as 20. An unreadable `codVer` gives -1, which
    // falls in no range, so a listed register returns nullopt.
    int versao = std::min(numero(codVer), ultimaVersao_);
    for (const Faixa& f : it->second)
        if (f.de <= versao && versao <= f.ate) return f.campos;
    return std::nullopt;
}

int TamanhoCampoEfd(std::string_view registro, int indice)
{
    const CampoLeiaute* c = LeiauteEfd::efd().campo(registro, indice);
    return c ? c->tamanho : 0;
}

namespace {

// The layout's fields of the register when its sizes apply to version `codVer`; null otherwise.
const std::vector<CampoLeiaute>* camposComTamanho(const Registro& r, std::string_view codVer)
{
    const LeiauteEfd& l = LeiauteEfd::efd();
    const std::vector<CampoLeiaute>& campos = l.campos(r.id());
    // The lists are compared by their number of fields. A register that did not exist in `codVer`
    // gives nullopt, which differs from any count, so its sizes are not applied. An empty `codVer`
    // skips the comparison and takes the current layout.
    if (campos.empty() || (!codVer.empty() && l.numCampos(r.id(), codVer) != l.numCampos(r.id()))) return nullptr;
    return &campos;
}

} // namespace

bool CabeNoLeiaute(const Registro& r, std::string_view codVer)
{
    const std::vector<CampoLeiaute>* campos = camposComTamanho(r, codVer);
    if (!campos) return true;
    for (std::size_t i = 0; i < r.campos().size() && i < campos->size(); ++i) {
        const int tamanho = (*campos)[i].tamanho;
        // Bytes are never fewer than characters, so true can be relied on. False may still be a
        // value that fits: "ção" has 5 bytes but 3 characters, and AplicaTamanhosLeiaute does the
        // exact count.
        if (tamanho > 0 && r.campos()[i].size() > static_cast<std::size_t>(tamanho)) return false;
    }
    return true;
}

void AplicaTamanhosLeiaute(Registro& r, std::string_view codVer, int filial, std::string_view documento)
{
    const std::vector<CampoLeiaute>* lista = camposComTamanho(r, codVer);
    if (!lista) return;
    const std::vector<CampoLeiaute>& campos = *lista;
    for (std::size_t i = 0; i < r.campos().size() && i < campos.size(); ++i) {
        const CampoLeiaute& c = campos[i];
        if (c.tamanho <= 0) continue;
        const std::string& valor = r.campos()[i];
        if (valor.size() <= static_cast<std::size_t>(c.tamanho)) continue; // no more characters than bytes
        const std::size_t tamanho = enc::codepoints(valor).size(); // characters, not bytes
        if (tamanho <= static_cast<std::size_t>(c.tamanho)) continue;
        if (r.textoLivre(i)) {
            // `valor` refers to the field being replaced, so the loop moves on without reading it
            // again.
            r.trocaCampo(i, Texto(valor).cortado(static_cast<std::size_t>(c.tamanho)).str());
            continue;
        }
        // Free texts earlier in the line may already have been cut when this is thrown.
        throw ErroSistema(kErroBancoDados,
                          "Registro " + r.id() + ", campo " + std::to_string(c.indice) + " (" + c.codigo +
                              ") da filial " + std::to_string(filial) +
                              (documento.empty() ? std::string() : " (" + std::string(documento) + ")") +
                              ": o valor \"" + valor + "\" tem " + std::to_string(tamanho) +
                              " caracteres e o leiaute admite " + std::to_string(c.tamanho) +
                              ". O arquivo não foi gerado.",
                          "AplicaTamanhosLeiaute");
    }
}

std::string CodVersaoLeiaute(const DataHora& dataFinal)
{
    // The time is dropped so that any hour of 31/12/2024 still meets that day's cut-off and gives
    // "018"; 01/01/2025 gives "019".
    DataHora d = dataFinal.soData();
    for (const Corte& c : kCortes)
        if (d <= c.ate) return c.codigo;
    return kUltimaVersao;
}

} // namespace ambrel::fiscal
