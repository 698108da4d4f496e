// The banded report engine (see relatorio.h).
#include "platform/relatorio/relatorio.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "platform/arquivo_gravado.h"
#include "platform/erro.h"
#include "platform/formato_exibicao.h"

namespace ambrel::relatorio {

namespace {

// The layouts ask for Tahoma, which a Linux desktop seldom has.
void substituiFontes()
{
    // The static's initialiser runs once per process, however many reports are built, so the
    // substitution is not added again for each one.
    static const bool feito = [] {
        QFont::insertSubstitution("Tahoma", "DejaVu Sans");
        return true;
    }();
    (void)feito;
}

// Reads a value as a number for sums and number formats. The Brazilian reading of a text is tried
// only where the plain one fails; null, dates and unreadable texts give nothing, so a total passes
// over them.
std::optional<Decimal> numeroDe(const db::Valor& v)
{
    if (v.numerico()) return v.decimal();
    if (v.tipo() == db::TipoValor::Texto) {
        const std::string t = v.texto();
        if (auto d = Decimal::deTexto(t)) return d;
        return Decimal::deTextoBr(t);
    }
    return std::nullopt;
}

} // namespace

// The display text of a value. The format decides first: one with "dd" or "yy" is a date format,
// whatever the value's type. A value that cannot be read as its format asks is shown as its own
// text instead of raising an error.
std::string FormataCampo(const db::Valor& valor, const std::string& formato)
{
    if (valor.nulo()) return {};
    if (formato.find("dd") != std::string::npos || formato.find("yy") != std::string::npos) {
        std::optional<DataHora> d;
        if (valor.tipo() == db::TipoValor::DataHora)
            d = valor.dataHora();
        else if (valor.tipo() == db::TipoValor::Texto) {
            // ISO is tried first, the Brazilian form only when that fails.
            d = DataHora::deIso(valor.texto());
            if (!d) d = DataHora::deTextoBr(valor.texto());
        }
        return d ? d->formata(formato) : valor.texto();
    }
    // Reached when the format is empty or is a number format; a date then ignores it. The time
    // appears only when it is not midnight: 00:00:00 gives the date alone.
    if (valor.tipo() == db::TipoValor::DataHora) {
        const DataHora d = valor.dataHora();
        return d.formata(d.hora || d.minuto || d.segundo ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy");
    }
    // "standard" is a named format and is spelled out here, so 1234.5 is formatted with
    // "#,##0.00".
    const std::string padrao = formato == "standard" ? "#,##0.00" : formato;
    if (padrao.empty())
        return valor.numerico() ? FormataExibicao(valor.decimal().paraDouble(), "") : valor.texto();
    const auto n = numeroDe(valor);
    return n ? FormataExibicao(n->paraDouble(), padrao) : valor.texto();
}

// The base of the other positioned builders. Mind the argument order: x and width come first, then
// y and height, while `Forma` and `Linha` take x and y first. The places are in millimetres, x
// from the left margin and y from the top of the section.
Controle Rotulo(std::string nome, std::string legenda, double x, double largura, double y, double altura)
{
    Controle c;
    c.nome = std::move(nome);
    c.texto = std::move(legenda);
    c.caixa = QRectF(x, y, largura, altura);
    return c;
}

Controle Campo(std::string nome, std::string coluna, std::string formato, double x, double largura, double y,
               double altura)
{
    Controle c = Rotulo(std::move(nome), "", x, largura, y, altura);
    c.tipo = TipoControle::Campo;
    c.coluna = std::move(coluna);
    c.formato = std::move(formato);
    return c;
}

Controle Total(std::string nome, std::string coluna, std::string formato, std::string grupo, double x,
               double largura, double y, double altura)
{
    // An empty `grupo` asks for the sum over the whole report; otherwise it must be the name of a
    // group header section, which `preencheCampos` looks up.
    Controle c = Campo(std::move(nome), std::move(coluna), std::move(formato), x, largura, y, altura);
    c.resumo = grupo.empty() ? Resumo::Relatorio : Resumo::Grupo;
    c.grupoResumo = std::move(grupo);
    c.aDireita = true;
    return c;
}

Controle ContagemDePaginas(std::string nome, double x, double largura, double y, double altura)
{
    // No column is read for this field: its text is put in by `Paginas::operator[]` once the run
    // has set the total.
    Controle c = Campo(std::move(nome), "", "", x, largura, y, altura);
    c.resumo = Resumo::ContagemPaginas;
    return c;
}

Controle Forma(std::string nome, double x, double y, double largura, double altura)
{
    Controle c = Rotulo(std::move(nome), "", x, largura, y, altura);
    c.tipo = TipoControle::Forma;
    return c;
}

Controle Linha(std::string nome, double x, double y, double largura)
{
    // With height 0 the box's top-left and bottom-right corners share one y, so the painter draws
    // a horizontal line.
    Controle c = Rotulo(std::move(nome), "", x, largura, y, 0);
    c.tipo = TipoControle::Linha;
    return c;
}

// A control that is never placed: `coloca` skips this type even if a rule makes it visible, but
// `controle` still finds it by name.
Controle DadosDeProjeto(std::string nome)
{
    Controle c;
    c.nome = std::move(nome);
    c.tipo = TipoControle::Dados;
    c.visivel = false;
    return c;
}

Controle Negrito(Controle c, double tamanho)
{
    c.negrito = true;
    // A size of 0 or less keeps the size the control already had.
    if (tamanho > 0) c.tamanhoFonte = tamanho;
    return c;
}

Controle ADireita(Controle c)
{
    c.aDireita = true;
    return c;
}

Controle Oculto(Controle c)
{
    c.visivel = false;
    return c;
}

// Groups the page's non-empty texts into visual lines, top to bottom and left to right. The
// pointers go to this page's own items, so the page must outlive the result; `Paginas::operator[]`
// returns a page by value, so keep it in a variable first.
std::vector<std::vector<const Item*>> Pagina::linhas() const
{
    std::vector<const Item*> textos;
    for (const Item& i : itens)
        if (i.tipo == Item::Tipo::Texto && !i.texto.empty()) textos.push_back(&i);
    std::stable_sort(textos.begin(), textos.end(), [](const Item* a, const Item* b) {
        if (std::abs(a->caixa.top() - b->caixa.top()) > 0.5) return a->caixa.top() < b->caixa.top();
        return a->caixa.left() < b->caixa.left();
    });
    std::vector<std::vector<const Item*>> r;
    for (const Item* i : textos) {
        // The distance is taken from the line's first item, not from the last one added, so small
        // differences do not add up along a line.
        if (r.empty() || std::abs(r.back().front()->caixa.top() - i->caixa.top()) > 0.5) r.emplace_back();
        r.back().push_back(i);
    }
    return r;
}

std::vector<std::string> Pagina::linhasTexto() const
{
    std::vector<std::string> r;
    for (const auto& l : linhas()) {
        std::string s;
        for (const Item* i : l)
            s += (s.empty() ? "" : " ") + i->texto;
        r.push_back(s);
    }
    return r;
}

// Rebuilds a full page from its compact form: each record names a form (the look that many items
// share), its top on the page and the end of its text in the page's single string. Throws
// std::out_of_range for a page that does not exist.
Pagina Paginas::operator[](size_t k) const
{
    const Compacta& c = paginas_.at(k);
    Pagina p;
    p.numero = c.numero;
    p.itens.reserve(c.itens.size());
    uint32_t inicio = 0;
    for (const Registro& r : c.itens) {
        const Forma& f = formas_[r.forma];
        // The form's box has y relative to its section, so the record's top moves it to its place
        // on the page.
        Item i = f.modelo;
        i.caixa.translate(0, r.topo);
        // Until the run sets the total, a page handed to `aoTerminarPagina` shows the text stored
        // for this field, not the count.
        if (f.contagem && total_)
            i.texto = FormataCampo(db::Valor(*total_), f.formato);
        else
            i.texto.assign(c.textos, inicio, r.fimTexto - inicio);
        // Texts lie end to end, so the next one starts where this one ends: ends of 5, 5 and 9
        // mean characters 0-4, an empty text, then 5-8. It must move on for count fields too.
        inicio = r.fimTexto;
        p.itens.push_back(std::move(i));
    }
    return p;
}

Relatorio::Relatorio(Leiaute leiaute) : leiaute_(std::move(leiaute))
{
    substituiFontes();
}

Secao& Relatorio::secao(const std::string& nome)
{
    for (Secao& s : leiaute_.secoes)
        if (s.nome == nome) return s;
    throw ErroSistema(db::kErroCampoInexistente, "Seção " + nome + " não existe no relatório.");
}

Controle& Relatorio::controle(const std::string& nome)
{
    // Noted before the search, so that if the name does not exist the message of a failed run
    // still tells which control was asked for.
    controleAtual_ = nome;
    for (Secao& s : leiaute_.secoes)
        for (Controle& c : s.controles)
            if (c.nome == nome) {
                // Lets `formata` record the state of just the controls that the rule asked for.
                if (registraOcorrencias_) tocados_[nome] = true;
                return c;
            }
    throw ErroSistema(db::kErroCampoInexistente, "Controle " + nome + " não existe no relatório.");
}

// Gives the first section of the type, or null when the layout has none; callers take null as
// "nothing to print".
Secao* Relatorio::secaoDoTipo(TipoSecao t)
{
    for (Secao& s : leiaute_.secoes)
        if (s.tipo == t) return &s;
    return nullptr;
}

double Relatorio::rodapePagina() const
{
    for (const Secao& s : leiaute_.secoes)
        if (s.tipo == TipoSecao::RodapePagina) return s.altura;
    return 0;
}

const db::Valor& Relatorio::dado(long linha, size_t coluna) const
{
    // The table is flat, row after row: with 5 columns, row 2 column 3 is entry 13. Nothing is
    // checked here, so the caller must pass a row from 0 to numLinhas_ - 1.
    return *dados_[static_cast<size_t>(linha) * colunas_ + coluna];
}

// Gives each field of the section its value and text for row `linha`; -1 means there is no row. It
// runs before the section's rule, so a rule can read these values and replace them.
void Relatorio::preencheCampos(Secao& s, long linha)
{
    const long n = static_cast<long>(numLinhas_);
    auto indice = [&](const std::string& coluna) -> size_t {
        if (!linhas_) throw ErroSistema(db::kErroCampoInexistente, "Relatório sem linhas.");
        const auto i = linhas_->indiceCampo(coluna);
        if (!i)
            throw ErroSistema(db::kErroCampoInexistente, "Campo " + coluna + " não encontrado nas linhas.");
        return *i;
    };
    // The position of a group header in layout order, 0 being the outermost. The numbers in
    // `nivelQuebra_` count the same way.
    auto nivel = [&](const std::string& cabecalho) -> size_t {
        for (size_t g = 0; g < cabecalhosGrupo_.size(); ++g)
            if (cabecalhosGrupo_[g]->nome == cabecalho) return g;
        throw ErroSistema(db::kErroCampoInexistente, "Grupo " + cabecalho + " não existe no relatório.");
    };
    for (Controle& c : s.controles) {
        if (c.tipo != TipoControle::Campo) continue;
        controleAtual_ = c.nome;
        switch (c.resumo) {
        case Resumo::ContagemPaginas:
            c.texto.clear(); // written when the run knows its pages
            break;
        case Resumo::Grupo:
        case Resumo::Relatorio: {
            const size_t coluna = indice(c.coluna);
            long de = 0, ate = n - 1;
            if (c.resumo == Resumo::Grupo && linha >= 0) {
                const size_t g = nivel(c.grupoResumo);
                de = inicioGrupo_[g];
                // Looks ahead to the group's last row, so a group total is complete in the header
                // as well as in the footer. With g = 1 and break levels 0, 2, 2, 1, a group
                // starting at row 0 ends at row 2, because row 3 breaks at level 1.
                for (ate = linha;
                     ate + 1 < n && nivelQuebra_[static_cast<size_t>(ate + 1)] > static_cast<int>(g);)
                    ++ate;
            } else if (c.resumo == Resumo::Grupo) {
                // No row means an empty range, so the loop below does not run and the sum is 0. A
                // report total over no rows gets there by itself, as n - 1 is -1.
                ate = -1;
            }
            const int por = c.somaPorGrupo.empty() ? -1 : static_cast<int>(nivel(c.somaPorGrupo));
            Decimal soma;
            for (long j = de; j <= ate; ++j) {
                // With `somaPorGrupo` a value that repeats on every row of that group is added
                // once, on the group's first row. For por = 1 and break levels 0, 2, 1, 2, rows 0
                // and 2 are added and rows 1 and 3 skipped. The first row of the range counts
                // whatever its level.
                if (por >= 0 && j > de && nivelQuebra_[static_cast<size_t>(j)] > por) continue;
                if (auto v = numeroDe(dado(j, coluna))) soma += *v;
            }
            c.valor = db::Valor(soma);
            c.texto = FormataCampo(c.valor, c.formato);
            break;
        }
        case Resumo::Nenhum:
            // A field without a column keeps the text it has, which leaves it to the section's
            // rule.
            if (c.coluna.empty()) break;
            c.valor = linha >= 0 && linha < n ? dado(linha, indice(c.coluna)) : db::Valor();
            c.texto = FormataCampo(c.valor, c.formato);
            break;
        }
    }
    // Reached only when nothing failed; after an exception the name stays for the message built in
    // `Run`.
    controleAtual_.clear();
}

// Runs the section's rule and, when occurrences are recorded, notes what the rule left behind:
// whether the section is visible and the state of each control it asked for.
void Relatorio::formata(Secao& s, long linha)
{
    // Cleared before the rule, so that the list holds only what this rule touches.
    tocados_.clear();
    if (s.aoFormatar) s.aoFormatar();
    controleAtual_.clear();
    if (!registraOcorrencias_) return;
    Ocorrencia o;
    o.secao = s.nome;
    o.pagina = paginaAtual_;
    o.linha = linha;
    o.impressa = s.visivel;
    // Read after the rule has ended, so the final state is noted even if a control was changed
    // several times.
    for (const auto& [nome, _] : tocados_) {
        for (const Secao& t : leiaute_.secoes)
            for (const Controle& c : t.controles)
                if (c.nome == nome) o.controles[nome] = {c.visivel, c.negrito, c.texto};
    }
    ocorrencias_.push_back(std::move(o));
}

// Puts one section at the current height: breaks the page if needed, fills the fields, runs the
// rule, then stores the visible controls and moves `y_` down. Page headers and footers come
// through here too, called from `abrePagina` and `fechaPagina`; they skip the room check, or a
// break would call itself without end.
void Relatorio::coloca(Secao& s, long linha)
{
    if (parar_) throw Parada{};
    secaoAtual_ = s.nome;
    const bool dePagina = s.tipo == TipoSecao::CabecalhoPagina || s.tipo == TipoSecao::RodapePagina;
    // Room is checked before the rule runs, by the section's height, so that the rule sees the page
    // the section goes to.
    if (!dePagina && s.altura > 0 &&
        y_ + s.altura > leiaute_.altura - leiaute_.margem - rodapePagina() + 1e-6 &&
        paginas_.paginas_.back().itens.size() > cabecalhoPagina_) {
        // Breaks only if the page already has something beyond its header. A section taller than a
        // whole page is thus placed on a fresh page and runs over, instead of opening new pages
        // forever. Example: height 297, margin 10 and footer 8 leave room down to 279, so a
        // section of 6 at 274 moves to the next page. The 1e-6 absorbs rounding in the summed
        // heights.
        fechaPagina();
        abrePagina();
        // Closing and opening the page placed other sections, which changed the name kept for
        // error messages.
        secaoAtual_ = s.nome;
    }
    preencheCampos(s, linha);
    formata(s, linha);
    // Tested after the rule because the rule may hide the section; a hidden one takes up no
    // height.
    if (!s.visivel || s.altura <= 0) return;
    Paginas::Compacta& p = paginas_.paginas_.back();
    for (const Controle& c : s.controles) {
        if (!c.visivel || c.tipo == TipoControle::Dados) continue;
        const uint32_t f = forma(s, c);
        p.textos += c.texto;
        // Records hold text ends in 32 bits, so a longer string could not be addressed.
        if (p.textos.size() > UINT32_MAX) throw ErroSistema(6, "Overflow: textos demais numa página.");
        p.itens.push_back({f, static_cast<uint32_t>(p.textos.size()), y_});
    }
    y_ += s.altura;
}

namespace {

Item::Tipo tipoItem(const Controle& c)
{
    return c.tipo == TipoControle::Forma   ? Item::Tipo::Forma
           : c.tipo == TipoControle::Linha ? Item::Tipo::Linha
                                           : Item::Tipo::Texto;
}

} // namespace

// The row of the table of forms for a control as it is now: most controls keep one form for the whole
// run (a rule that marks rows in bold gives them two), so each control keeps the forms it had.
uint32_t Relatorio::forma(const Secao& s, const Controle& c)
{
    // The left margin goes into the form, since it is the same on every page. The top does not: it
    // differs at each placing and is kept in the record.
    const QRectF caixa = c.caixa.translated(leiaute_.margem, 0);
    const bool contagem = c.resumo == Resumo::ContagemPaginas;
    // Compares everything that `Paginas::operator[]` takes from a form. The format matters only
    // for count fields, because the other texts are stored already formatted.
    auto igual = [&](const Paginas::Forma& f) {
        const Item& m = f.modelo;
        return m.tipo == tipoItem(c) && m.negrito == c.negrito && m.aDireita == c.aDireita &&
               m.tamanhoFonte == c.tamanhoFonte && m.caixa.x() == caixa.x() && m.caixa.y() == caixa.y() &&
               m.caixa.width() == caixa.width() && m.caixa.height() == caixa.height() && m.fonte == c.fonte &&
               m.controle == c.nome && m.secao == s.nome && f.contagem == contagem &&
               (!contagem || f.formato == c.formato);
    };
    // Keyed by the control's address, so the layout's controls must stay where they are during a
    // run; `Run` empties the map at its start.
    std::vector<uint32_t>& conhecidas = formasDoControle_[&c];
    for (uint32_t k : conhecidas)
        if (igual(paginas_.formas_[k])) return k;
    Paginas::Forma f;
    f.modelo.tipo = tipoItem(c);
    f.modelo.secao = s.nome;
    f.modelo.controle = c.nome;
    f.modelo.caixa = caixa;
    f.modelo.negrito = c.negrito;
    f.modelo.tamanhoFonte = c.tamanhoFonte;
    f.modelo.fonte = c.fonte;
    f.modelo.aDireita = c.aDireita;
    f.contagem = contagem;
    if (contagem) f.formato = c.formato;
    paginas_.formas_.push_back(std::move(f));
    conhecidas.push_back(static_cast<uint32_t>(paginas_.formas_.size() - 1));
    return conhecidas.back();
}

// Starts a page at the top margin and places its header for the current row. `cabecalhoPagina_`
// then holds the number of items the header left, which `coloca` uses to tell a fresh page from a
// used one.
void Relatorio::abrePagina()
{
    if (parar_) throw Parada{};
    paginas_.paginas_.emplace_back();
    paginas_.paginas_.back().numero = ++paginaAtual_;
    y_ = leiaute_.margem;
    // The header is placed before its size is known, so the count of the page before must not
    // linger.
    cabecalhoPagina_ = 0;
    if (Secao* s = secaoDoTipo(TipoSecao::CabecalhoPagina)) coloca(*s, linhaAtual_);
    cabecalhoPagina_ = paginas_.paginas_.back().itens.size();
}

void Relatorio::fechaPagina()
{
    if (Secao* s = secaoDoTipo(TipoSecao::RodapePagina)) {
        // The footer sits against the bottom margin, however far down the page is filled.
        y_ = leiaute_.altura - leiaute_.margem - s->altura;
        coloca(*s, linhaAtual_);
    }
    Paginas::Compacta& p = paginas_.paginas_.back();
    p.itens.shrink_to_fit();
    p.textos.shrink_to_fit();
    // Called after the footer is in, with a page that will not change any more except for its page
    // count fields.
    if (aoTerminarPagina) aoTerminarPagina(paginas_.back());
}

// Runs the whole report. A first pass over the record set notes the values and the group breaks; a
// second places the sections row by row. Returns true only when the last page was closed. A stop
// or an error returns false and keeps the pages placed so far, the last one perhaps without its
// footer; `parado_` or `erro_` tells which it was.
bool Relatorio::Run()
{
    paginas_ = Paginas();
    formasDoControle_.clear();
    ocorrencias_.clear();
    dados_.clear();
    colunas_ = numLinhas_ = 0;
    nivelQuebra_.clear();
    erro_.clear();
    // A stop asked for before this point is forgotten; later ones are seen at the next section or
    // page.
    parar_ = parado_ = false;
    emExecucao_ = true;
    paginaAtual_ = 0;
    linhaAtual_ = -1;
    cabecalhosGrupo_.clear();
    std::vector<Secao*> rodapes;
    // Layout order gives the nesting: the first group header is the outermost. These are pointers
    // into the layout, so its list of sections must not change during the run.
    for (Secao& s : leiaute_.secoes)
        if (s.tipo == TipoSecao::CabecalhoGrupo) cabecalhosGrupo_.push_back(&s);
    for (Secao* c : cabecalhosGrupo_) {
        Secao* rodape = nullptr;
        // Pairs each header with the footer that names it. A group without one keeps a null, so
        // that both lists share the same index.
        for (Secao& s : leiaute_.secoes)
            if (s.tipo == TipoSecao::RodapeGrupo && s.cabecalho == c->nome) rodape = &s;
        rodapes.push_back(rodape);
    }
    const int niveis = static_cast<int>(cabecalhosGrupo_.size());
    inicioGrupo_.assign(cabecalhosGrupo_.size(), 0);
    bool concluido = false;
    try {
        secaoAtual_.clear();
        if (linhas_ && linhas_->aberto()) {
            // The rows in the order the record set gives them, and where each group starts.
            std::vector<size_t> quebras;
            for (Secao* c : cabecalhosGrupo_) {
                // Set so that an error about a missing break column names the group's header
                // section.
                secaoAtual_ = c->nome;
                const auto i = linhas_->indiceCampo(c->quebra);
                if (!i)
                    throw ErroSistema(db::kErroCampoInexistente,
                                      "Campo " + c->quebra + " não encontrado nas linhas.");
                quebras.push_back(*i);
            }
            secaoAtual_.clear();
            colunas_ = linhas_->numCampos();
            if (const long total = linhas_->recordCount(); total > 0) {
                dados_.reserve(static_cast<size_t>(total) * colunas_);
                nivelQuebra_.reserve(static_cast<size_t>(total));
            }
            for (linhas_->moveFirst(); !linhas_->eof(); linhas_->moveNext()) {
                // Stores the addresses of the values, not copies, so the record set must keep them
                // in place until the run ends.
                for (size_t k = 0; k < colunas_; ++k)
                    dados_.push_back(&linhas_->campo(k).valor());
                const long linha = static_cast<long>(numLinhas_++);
                // The break level is the outermost group whose value changes at this row, or
                // `niveis` when none does. With two groups and rows (A,1), (A,1), (A,2), (B,2) the
                // levels are 0, 2, 1, 0: the last row reopens the inner group as well, although
                // its value stayed 2.
                int nivel = niveis;
                if (linha == 0)
                    nivel = 0;
                else
                    for (int g = 0; g < niveis; ++g) {
                        const size_t q = quebras[static_cast<size_t>(g)];
                        if (!(dado(linha, q) == dado(linha - 1, q))) {
                            nivel = g;
                            break;
                        }
                    }
                nivelQuebra_.push_back(nivel);
            }
            // Back to the start: the second pass moves the record set along with the rows, so a
            // rule that reads it finds the row being printed.
            if (numLinhas_) linhas_->moveFirst();
        }
        const long n = static_cast<long>(numLinhas_);
        // Set before the first page opens, so that its header can show values of the first row; -1
        // leaves such fields empty.
        linhaAtual_ = n ? 0 : -1;
        abrePagina();
        if (Secao* s = secaoDoTipo(TipoSecao::CabecalhoRelatorio)) coloca(*s, linhaAtual_);
        Secao* detalhe = secaoDoTipo(TipoSecao::Detalhe);
        for (long i = 0; i < n; ++i) {
            linhaAtual_ = i;
            // Opens the groups from the one that broke inwards. A level equal to `niveis` opens
            // none.
            for (int g = nivelQuebra_[static_cast<size_t>(i)]; g < niveis; ++g) {
                // Must precede the header's placing, as a group total in that header starts its
                // sum at this row.
                inicioGrupo_[static_cast<size_t>(g)] = i;
                coloca(*cabecalhosGrupo_[static_cast<size_t>(g)], i);
            }
            if (detalhe) coloca(*detalhe, i);
            // Moves on before the footers: a rule there that reads the record set finds the next
            // row, while the footer's fields are still filled from row i.
            linhas_->moveNext();
            // The next row's level tells which groups end here, closed from the innermost
            // outwards. After the last row the level is 0, which closes them all.
            const int proxima = i + 1 < n ? nivelQuebra_[static_cast<size_t>(i + 1)] : 0;
            for (int g = niveis - 1; g >= proxima; --g)
                if (rodapes[static_cast<size_t>(g)]) coloca(*rodapes[static_cast<size_t>(g)], i);
        }
        if (Secao* s = secaoDoTipo(TipoSecao::RodapeRelatorio)) coloca(*s, n ? n - 1 : -1);
        fechaPagina();
        concluido = true;
    } catch (const Parada&) {
        parado_ = true;
    } catch (const std::exception& e) {
        // `secaoAtual_` and `controleAtual_` still hold what was in progress when the exception
        // was thrown.
        erro_ = "Relatório " + leiaute_.nome + ", seção " + secaoAtual_ +
                (controleAtual_.empty() ? "" : ", controle " + controleAtual_) + ": " + e.what();
    }
    // The page count is known now: the fields that show it get their text when a page is read.
    paginas_.total_ = static_cast<long long>(paginas_.size());
    // The rows are not read after the run (the record set may go).
    dados_ = {};
    // Done on each of the three ways out, since the catches above swallow the exception.
    emExecucao_ = false;
    return concluido;
}

namespace {

// The fonts of one painting (a page, or every page of a printing), built once for the painter's device:
// a font built, matched to its face and measured anew for each text cost far more than drawing it
// (a long report's preview paints every page).
class Fontes {
  public:
    explicit Fontes(const QPaintDevice* dispositivo) : dispositivo_(dispositivo) {}

    struct Fonte {
        QFont fonte;
        QFontMetricsF medidas;
        std::array<double, 256> avancos; // per Latin-1 character; < 0: not measured yet
    };

    // Finds or builds the font for this family, pixel size and weight. Each entry is held by its
    // own pointer, so the reference stays valid while others are added; `pintaPagina` relies on
    // this when it compares addresses.
    Fonte& fonte(const std::string& familia, int pixels, bool negrito)
    {
        auto [i, nova] = fontes_.try_emplace(std::make_tuple(familia, pixels, negrito), nullptr);
        if (nova) {
            QFont f(QString::fromStdString(familia));
            f.setPixelSize(pixels);
            f.setBold(negrito);
            i->second.reset(new Fonte{f, QFontMetricsF(f, dispositivo_), {}});
            // -1 marks a width as not measured, since 0 can be a real one.
            i->second->avancos.fill(-1);
        }
        return *i->second;
    }

    // Whether `texto` surely fits in `largura` without shaping it: the sum of its characters' own
    // advances, with room to spare for kerning, is narrower. False when unsure (or not Latin-1).
    static bool cabeCertamente(Fonte& f, const QString& texto, double largura)
    {
        double soma = 0;
        for (QChar c : texto) {
            const char16_t u = c.unicode();
            // Control characters have no plain width and the table ends at 0xff, so such texts go
            // to the full measurement.
            if (u < 0x20 || u > 0xff || (u >= 0x7f && u < 0xa0)) return false;
            double& a = f.avancos[u];
            if (a < 0) a = f.medidas.horizontalAdvance(c);
            soma += a;
        }
        // Example in a box 100 wide: widths adding up to 80 give 89, which surely fits; 95 gives
        // 105.5, so the text is measured properly even though it may fit.
        return soma * 1.1 + 1 < largura;
    }

  private:
    const QPaintDevice* dispositivo_;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<Fonte>> fontes_;
};

// Draws one page; `ppm` is the number of device units per millimetre and scales places, pen and
// fonts alike. Save and restore leave the caller's painter as it was.
void pintaPagina(QPainter& p, const Pagina& pagina, double ppm, Fontes& fontes)
{
    p.save();
    // Lines are 0.2 mm thick but at least one unit, so they do not vanish on a coarse screen.
    p.setPen(QPen(Qt::black, std::max(1.0, 0.2 * ppm)));
    p.setBrush(Qt::NoBrush);
    const QFont* atual = nullptr; // the font last set on the painter (setting one costs a font match)
    for (const Item& i : pagina.itens) {
        const QRectF r(i.caixa.left() * ppm, i.caixa.top() * ppm, i.caixa.width() * ppm,
                       i.caixa.height() * ppm);
        switch (i.tipo) {
        case Item::Tipo::Texto: {
            // Sized in device pixels from the same scale as the places, whatever resolution the
            // device reports for its fonts.
            const int px = std::max(1, static_cast<int>(std::lround(i.tamanhoFonte / 72.0 * 25.4 * ppm)));
            Fontes::Fonte* f = &fontes.fonte(i.fonte, px, i.negrito);
            const QString texto = QString::fromStdString(i.texto);
            // The layouts were drawn for narrower fonts than the ones found here: a text wider than its
            // box is drawn smaller to fit it and never runs over the next column.
            bool larga = false;
            if (r.width() > 0 && !Fontes::cabeCertamente(*f, texto, r.width())) {
                const double largura = f->medidas.horizontalAdvance(texto);
                larga = largura > r.width();
                // The font shrinks in proportion, but not below 7/10 of its size. For 42 pixels
                // and a box of 300, a text of 400 gets 31 pixels; one of 600 would need 21, gets
                // 29 and is cut by the clip below.
                if (larga)
                    f = &fontes.fonte(i.fonte,
                                      std::max({1, px * 7 / 10, static_cast<int>(px * r.width() / largura)}),
                                      i.negrito);
            }
            // The font is set before the save below, so the restore that drops the clip does not
            // undo it and `atual` stays true.
            if (atual != &f->fonte) {
                p.setFont(f->fonte);
                atual = &f->fonte;
            }
            if (larga) {
                p.save();
                // Cuts at the box's sides only: 20 mm are left free above and below, so letters
                // taller than the box stay whole. Intersecting keeps a clip the caller had set.
                p.setClipRect(QRectF(r.left(), r.top() - 20 * ppm, r.width(), r.height() + 40 * ppm), Qt::IntersectClip);
            }
            p.drawText(r, Qt::AlignVCenter | Qt::TextDontClip | (i.aDireita ? Qt::AlignRight : Qt::AlignLeft),
                       texto);
            if (larga) p.restore();
            break;
        }
        case Item::Tipo::Forma:
            p.drawRect(r);
            break;
        case Item::Tipo::Linha:
            // Corner to corner: a box with height 0 gives a horizontal line.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
    }
    p.restore();
}

} // namespace

void Relatorio::pinta(QPainter& p, const Pagina& pagina, double ppm) const
{
    Fontes fontes(p.device());
    pintaPagina(p, pagina, ppm, fontes);
}

// Paints the report's pages on a paged device; an empty `pintar` paints them all. Pages are
// rebuilt one at a time, so only one is held in full, and the fonts are shared by the whole
// printing.
void Relatorio::imprime(QPagedPaintDevice& d, const std::function<bool(size_t)>& pintar) const
{
    QPainter p(&d);
    if (!p.isActive())
        throw ErroSistema(75, "Path/File access error: não foi possível abrir o destino da impressão");
    const double ppm = d.logicalDpiX() / 25.4;
    Fontes fontes(&d);
    for (size_t k = 0; k < paginas_.size(); ++k) {
        // A new device starts on its first page, so only the later ones ask for another.
        if (k > 0) d.newPage();
        if (!pintar || pintar(k)) pintaPagina(p, paginas_[k], ppm, fontes);
    }
}

void Relatorio::exportaPdf(const std::string& caminho) const
{
    // The writer paints into a file the export owns: QPdfWriter reports no failed write, and a cut
    // file must never reach the name.
    ArquivoGravado arquivo(caminho, "Relatório");
    {
        QPdfWriter pdf(&arquivo);
        pdf.setPageSize(QPageSize(QSizeF(leiaute_.largura, leiaute_.altura), QPageSize::Millimeter));
        // The layout's own margin is already in the item places, so a margin of the writer would
        // shift everything a second time.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        pdf.setTitle(QString::fromStdString(leiaute_.nome));
        imprime(pdf); // the trailer is written when its painter ends
    }
    // The inner block must have ended first, so that the writer is gone and all its output is in
    // the file. An exception while painting skips this call.
    arquivo.publica();
}

} // namespace ambrel::relatorio
