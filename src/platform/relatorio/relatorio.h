// The banded report engine that stands in for the report component: a layout is an ordered list of
// sections (report, page and group headers and footers, the detail) holding labels, bound fields,
// summaries, shapes and lines; a run walks the rows, breaks groups on their columns, raises each
// section's Format callback once per occurrence (per page, per group, per row) before the section is
// placed, and lays the visible sections out page by page. Each page keeps its text items and what it
// laid out (compactly: see Paginas), so it can be painted (QPainter on a printer, a PDF writer or an
// image), searched, copied and exported. A run can be asked to stop between two sections; the pages
// made so far stay.
#pragma once

#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/recordset.h"

class QPainter;
class QPagedPaintDevice;

namespace ambrel::relatorio {

enum class TipoControle { Rotulo, Campo, Forma, Linha, Dados };
// A field that is a summary: the total of its column over a group or over the report, or the
// report's page count.
enum class Resumo { Nenhum, Grupo, Relatorio, ContagemPaginas };

struct Controle {
    std::string nome;
    TipoControle tipo = TipoControle::Rotulo;
    // What the control shows: a label's caption, an unbound field's text, a bound field's value as
    // formatted for the occurrence being laid out. Rules change it; it stays until changed again.
    std::string texto;
    std::string coluna;  // a bound field's column
    std::string formato; // output format ("000000", "dd/mm/yy", "standard", "#,##0.00")
    Resumo resumo = Resumo::Nenhum;
    std::string grupoResumo; // a group total: the group header it runs over
    // A total of a column that repeats on every row of an inner group counts each occurrence of that
    // group once (the group header's name); empty: every row counts.
    std::string somaPorGrupo;
    QRectF caixa; // millimetres within the section
    bool visivel = true;
    bool negrito = false;
    double tamanhoFonte = 8; // points
    std::string fonte = "Tahoma";
    bool aDireita = false;
    db::Valor valor; // a bound or summary field's value for the occurrence being laid out
};

enum class TipoSecao {
    CabecalhoRelatorio,
    CabecalhoPagina,
    CabecalhoGrupo,
    Detalhe,
    RodapeGrupo,
    RodapePagina,
    RodapeRelatorio
};

class Relatorio;

struct Secao {
    std::string nome;
    TipoSecao tipo = TipoSecao::Detalhe;
    std::string quebra;    // a group header: the column whose change starts a new group
    std::string cabecalho; // a group footer: its group header's name
    double altura = 0;     // millimetres
    bool visivel = true;
    std::vector<Controle> controles;
    std::function<void()> aoFormatar; // the section's Format callback
};

struct Leiaute {
    std::string nome;                                // the layout's code ("EST100")
    double largura = 210, altura = 297, margem = 10; // the page, in millimetres (A4)
    std::vector<Secao> secoes;                       // in the order of the layout (see above)
};

// What a page holds, in millimetres from the page's top-left corner.
struct Item {
    enum class Tipo { Texto, Forma, Linha } tipo = Tipo::Texto;
    std::string secao, controle;
    QRectF caixa;
    std::string texto;
    bool negrito = false;
    double tamanhoFonte = 8;
    std::string fonte;
    bool aDireita = false;
};

struct Pagina {
    int numero = 0;
    std::vector<Item> itens;
    // The page's text as lines: the text items of one height, left to right.
    std::vector<std::vector<const Item*>> linhas() const;
    std::vector<std::string> linhasTexto() const;
};

// The pages of a run. A long report makes tens of thousands of them, so they are kept compactly: an
// item is a row of the run's table of forms (section, control, kind, box within its section, font,
// bold, alignment), the top of its section on the page and its text; a page is unpacked into a
// Pagina when read, and the fields that show the page count get their text then, once the run
// knows it. Reading a page costs a copy of its items: read the ones needed.
class Paginas {
  public:
    size_t size() const { return paginas_.size(); }
    bool empty() const { return paginas_.empty(); }
    Pagina operator[](size_t k) const;
    Pagina front() const { return (*this)[0]; }
    Pagina back() const { return (*this)[size() - 1]; }

    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Pagina;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Pagina;
        const_iterator() = default;
        const_iterator(const Paginas* paginas, size_t k) : paginas_(paginas), k_(k) {}
        Pagina operator*() const { return (*paginas_)[k_]; }
        const_iterator& operator++()
        {
            ++k_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator a = *this;
            ++k_;
            return a;
        }
        bool operator==(const const_iterator& o) const { return k_ == o.k_; }

      private:
        const Paginas* paginas_ = nullptr;
        size_t k_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    friend class Relatorio;
    struct Forma {
        Item modelo;           // the item without its text, its box at the top of the page
        bool contagem = false; // shows the page count, in `formato`
        std::string formato;
    };
    struct Registro {
        uint32_t forma;
        uint32_t fimTexto; // where its text ends in the page's texts (it starts where the last ended)
        double topo;       // the top of its section on the page
    };
    struct Compacta {
        int numero = 0;
        std::vector<Registro> itens;
        std::string textos;
    };
    std::vector<Forma> formas_;
    std::vector<Compacta> paginas_;
    std::optional<long long> total_; // the page count, once the run has ended
};

// One Format call: the section, the page and the row (from 0; -1 when none) it was raised for,
// whether the section was printed, and the state the rule left on the controls it touched.
struct Ocorrencia {
    struct Estado {
        bool visivel = true, negrito = false;
        std::string texto;
    };
    std::string secao;
    int pagina = 0;
    long linha = -1;
    bool impressa = false;
    std::map<std::string, Estado> controles;
};

class Relatorio {
  public:
    explicit Relatorio(Leiaute leiaute);
    virtual ~Relatorio() = default;
    Relatorio(const Relatorio&) = delete;
    Relatorio& operator=(const Relatorio&) = delete;

    const Leiaute& leiaute() const { return leiaute_; }
    // The rows: the report moves this record set as it lays them out (rules may read its current
    // row). Not owned.
    void defineLinhas(db::Recordset* linhas) { linhas_ = linhas; }
    db::Recordset* linhas() const { return linhas_; }

    // Lays the report out from the first row. Returns true when it ran to the end; false when it was
    // stopped or a rule failed (erro() says where); the pages made so far stay either way.
    bool Run();
    // Asks a running report to stop after the section being laid out.
    void Stop() { parar_ = true; }
    bool emExecucao() const { return emExecucao_; }
    bool parado() const { return parado_; }
    const std::string& erro() const { return erro_; }

    const Paginas& paginas() const { return paginas_; }
    // The record of every Format call is kept only when asked for (it costs a few hundred bytes a
    // row): tests and diagnostics switch it on before Run.
    void registraOcorrencias(bool registrar) { registraOcorrencias_ = registrar; }
    const std::vector<Ocorrencia>& ocorrencias() const { return ocorrencias_; }
    // Called after each finished page (the preview shows it and lets the window's events run).
    std::function<void(const Pagina&)> aoTerminarPagina;

    // Paints a page on a painter whose device has `pontosPorMm` device pixels per millimetre.
    void pinta(QPainter& p, const Pagina& pagina, double pontosPorMm) const;
    // Paints every page on a paged device (a printer, a PDF writer), one page per sheet; given
    // `pintar`, only the pages it selects (by index from 0), the others left as blank sheets.
    void imprime(QPagedPaintDevice& dispositivo, const std::function<bool(size_t)>& pintar = {}) const;
    void exportaPdf(const std::string& caminho) const;

    // For the rules: the page being laid out, and the controls and sections by name. A rule that
    // reads or changes a control through `controle` has its state recorded with the occurrence.
    int pageNumber() const { return paginaAtual_; }
    Controle& controle(const std::string& nome);
    Secao& secao(const std::string& nome);

  private:
    struct Parada {};
    void coloca(Secao& s, long linha);
    void abrePagina();
    void fechaPagina();
    void preencheCampos(Secao& s, long linha);
    void formata(Secao& s, long linha);
    double rodapePagina() const;
    Secao* secaoDoTipo(TipoSecao t);
    const db::Valor& dado(long linha, size_t coluna) const;
    uint32_t forma(const Secao& s, const Controle& c);

    Leiaute leiaute_;
    db::Recordset* linhas_ = nullptr;
    // The rows are read where the record set holds them (it is not changed while the report runs):
    // per row, a pointer to each of its `colunas_` values, in the record set's order of rows.
    std::vector<const db::Valor*> dados_;
    size_t colunas_ = 0, numLinhas_ = 0;
    std::vector<Secao*> cabecalhosGrupo_; // outermost first
    std::vector<int> nivelQuebra_;        // per row: the outermost group level that starts at it
    std::vector<long> inicioGrupo_;       // per level: the first row of the current group
    size_t cabecalhoPagina_ = 0; // the items the page header put on the current page
    long linhaAtual_ = -1;
    Paginas paginas_;
    std::unordered_map<const Controle*, std::vector<uint32_t>> formasDoControle_;
    bool registraOcorrencias_ = false;
    std::vector<Ocorrencia> ocorrencias_;
    std::map<std::string, bool> tocados_;
    std::string secaoAtual_, controleAtual_;
    int paginaAtual_ = 0;
    double y_ = 0;
    bool parar_ = false, parado_ = false, emExecucao_ = false;
    std::string erro_;
};

// Controls as layouts declare them; places and sizes in millimetres within the section.
Controle Rotulo(std::string nome, std::string legenda, double x, double largura, double y = 0,
                double altura = 4.5);
Controle Campo(std::string nome, std::string coluna, std::string formato, double x, double largura,
               double y = 0, double altura = 4.5);
Controle Total(std::string nome, std::string coluna, std::string formato, std::string grupo, double x,
               double largura, double y = 0, double altura = 4.5); // an empty group: over the whole report
Controle ContagemDePaginas(std::string nome, double x, double largura, double y = 0, double altura = 4.5);
Controle Forma(std::string nome, double x, double y, double largura, double altura);
Controle Linha(std::string nome, double x, double y, double largura);
Controle DadosDeProjeto(std::string nome);
Controle Negrito(Controle c, double tamanho = 0);
Controle ADireita(Controle c);
Controle Oculto(Controle c);

// A value as a report field shows it by its output format (Brazilian numbers and dates).
std::string FormataCampo(const db::Valor& valor, const std::string& formato);

} // namespace ambrel::relatorio
