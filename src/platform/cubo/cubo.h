// The cube: a small pivot engine of our own, the stand-in for the report window's OLAP component.
// It reads the rows of a record set into dimensions (a source column each, or a part of a date
// column) and facts (aggregates of a column, or calculated from other facts by a formula), and lays
// them out as a grid: dimensions on a row axis and a column axis, each opened to a level, with
// totals; the visible facts innermost on the column axis.
//
// The codes the report window passes (one table, so the window's numbers mean one thing here):
//
//   dimension code      0 row axis, 1 column axis, 2 listed on no axis, 3 hidden
//   date part code      1 year ("2025"), 2 quarter ("1º Trimestre"), 3 month ("Janeiro"),
//                       6 weekday ("Domingo"); members in calendar order
//   dimension switches  first: its totals are shown; second: its members are opened
//   view dimension      its switch selects it
//   field code          0 sum, 1 count, 2 minimum, 3 maximum
//   sort axis code      0 order the rows by a column's values, 1 the columns by a row's values
//   title layout        2 centred (others: left)
//   view option         0 no scale
//
// Calculated facts read other facts of the same cell; `PercentsToTotal(X)` is X in the cell over X
// in the total of all rows of the cell's column (empty when that total is zero). A name
// `Cbqtde_count` that no fact holds is the cell's count of rows. Any operand of an empty cell, a
// division by zero or an unknown name leaves the cell empty.
//
// Changes made while the active switch is off are not computed until it is turned on again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cubo/colunas_cubo.h"
#include "platform/cubo/formula.h"
#include "platform/db/recordset.h"
#include "platform/erro.h"

namespace ambrel::cubo {

// The error every refusal of the cube raises (a name in use, an expression it cannot read, a
// column the rows lack, an item that does not exist).
inline constexpr int kErroCubo = 5;

inline constexpr int kDimLinhas = 0, kDimColunas = 1, kDimSemEixo = 2, kDimOculta = 3;
inline constexpr int kParteAno = 1, kParteTrimestre = 2, kParteMes = 3, kParteDiaSemana = 6;
inline constexpr int kCampoSoma = 0, kCampoContagem = 1, kCampoMinimo = 2, kCampoMaximo = 3;
inline constexpr int kEixoLinhas = 0, kEixoColunas = 1;
inline constexpr int kTituloCentralizado = 2;

struct Dimensao {
    std::string nome;
    std::string campoFonte;    // the record-set column (for a date part, its date dimension's)
    std::string dimensaoData;  // date parts: the date dimension's name
    int parteData = 0;         // date parts: the part code; 0 for a plain dimension
    bool mostraTotais = false; // first switch
    bool aberta = false;       // second switch
    bool selecionada = false;  // the view dimension's switch
};

struct CampoDados {
    std::string nome, fonte; // an empty source reads the column of the field's own name
    int codigo = kCampoSoma;
};

struct Fato {
    std::string nome;
    std::string campo; // static facts: the field (empty: the field of the fact's own name)
    bool calculado = false;
    std::string expressao;
    bool atributo = false; // switched on by the window for each calculated fact it adds
    // The view's side of the fact. A fact starts hidden: whoever adds it shows it.
    std::string caption; // shown in the grid; the name when empty
    bool visivel = false;
    std::string formato;
    bool negrito = false;
    std::optional<long> cor; // colour as blue-green-red

    const std::string& titulo() const { return caption.empty() ? nome : caption; }
};

// One item of an axis: a member per opened dimension down to its level (0 = the axis total).
struct ItemEixo {
    std::vector<int> membros;
    bool total = false; // a total line of its level (the members above it are those of the group)
};

// One coordinate of a cell: a dimension of an axis and the cell's member on it.
struct Coordenada {
    std::string dimensao, campoFonte;
    db::Valor membro;
    std::string rotulo;
};

// The current cell of the grid.
struct CursorCelula {
    int coluna = 0, linha = 0; // positions among the data columns and rows (from 0)
    std::string fato;          // the current fact's name (the first visible fact when none)
    std::vector<Coordenada> coordenadas;
};

struct Titulo {
    std::string texto;
    int tamanhoFonte = 10;
    int layout = 0;
};
struct Cabecalho {
    std::string texto;
    int altura = 0;
};

// The computed grid as the view and the exports show it.
struct Grade {
    std::vector<ItemEixo> linhas, colunas;          // data rows; column groups (each times the visible facts)
    std::vector<int> fatos;                         // indices of the visible facts, in order
    std::vector<std::string> dimLinhas, dimColunas; // dimension names on the axes, down to their levels
    std::vector<double> valores;                    // row-major; NaN = empty cell
    int numColunas() const { return static_cast<int>(colunas.size() * fatos.size()); }
    int numLinhas() const { return static_cast<int>(linhas.size()); }
    double valor(int linha, int coluna) const
    {
        return valores[static_cast<size_t>(linha) * static_cast<size_t>(numColunas()) +
                       static_cast<size_t>(coluna)];
    }
};

class Cubo {
  public:
    Cubo();
    ~Cubo();
    Cubo(const Cubo&) = delete;
    Cubo& operator=(const Cubo&) = delete;

    // Definition.
    Dimensao& adicionaDimensao(const std::string& nome, const std::string& campoFonte, int reservado,
                               int codigo);
    Dimensao& adicionaParteData(const std::string& nome, const std::string& dimensaoData, int parte,
                                int codigo);
    CampoDados& adicionaCampo(const std::string& nome, const std::string& fonte);
    Fato& adicionaFato(const std::string& nome, const std::string& campo, int reservado);
    // Refuses a name in use and an expression that cannot be read, saying why.
    Fato& adicionaFatoCalculado(const std::string& nome, const std::string& expressao);
    // Replaces a calculated fact's expression; a text that cannot be read is refused and the fact kept.
    void defineExpressao(const std::string& fato, const std::string& expressao);
    void excluiFato(const std::string& nome);
    void excluiDimensao(const std::string& nome);
    // Deletes a field that no fact reads (a field in use is refused).
    void excluiCampo(const std::string& nome);

    const std::vector<Dimensao>& dimensoes() const { return dims_; }
    Dimensao& dimensao(const std::string& nome);
    Dimensao& dimensao(size_t posicao); // the view's dimension list, from 0
    const std::vector<CampoDados>& campos() const { return campos_; }
    const std::vector<Fato>& fatos() const { return fatos_; }
    Fato& fato(const std::string& nome); // by name, letter case ignored
    Fato& fato(size_t posicao);
    const Fato* procuraFato(const std::string& nome) const;
    // Changes to a dimension's switches or a fact's view made through the references above take
    // effect at the next recalculation; call this after them.
    void alterado();

    // The formula parser's two checks: syntax alone, then also the fact names.
    bool verificaSintaxe(const std::string& expressao) const;
    bool verificaCampos(const std::string& expressao) const;

    // Reads the record set's rows into the dimensions and facts defined so far; a column that the
    // rows lack raises the cube's error naming it.
    void abre(const db::Recordset& rs, bool ativar = true);
    // The same with rows already read by column (a large period read once, see LeColunas): the cube
    // takes them over.
    void abre(ColunasCubo linhas, bool ativar = true);
    bool temDados() const;
    void defineTemDados(bool v);
    size_t numRegistros() const;

    // Axes.
    const std::vector<std::string>& eixo(int eixo) const { return eixos_[eixo]; }
    const std::vector<std::string>& semEixo() const { return semEixo_; }
    // Places a dimension on an axis (at the end, or at `posicao`), or on no axis (kDimSemEixo).
    void moveDimensao(const std::string& nome, int codigo, int posicao = -1);
    // The number of leading opened dimensions of an axis; defining it opens those and closes the rest.
    int nivelAberto(int eixo) const;
    void defineNivelAberto(int eixo, int nivel);
    void troca(); // swaps the row and column axes (and clears the sort)
    // The swap switch: on, the axes stand exchanged from where they were with it off.
    bool trocado() const { return trocado_; }
    void defineTroca(bool v)
    {
        if (v != trocado_) troca();
    }

    // Switches and options.
    bool ativo() const { return ativo_; }
    void defineAtivo(bool v);
    bool descendente = false;
    bool quebraLinha = false;
    bool modoArvore() const { return arvore_; }
    void defineModoArvore(bool v);
    int opcaoVisao = 0;
    Titulo titulo;
    Cabecalho cabecalho;

    // Sorting: orders an axis's items, within each group, by the values of one line of the other
    // axis (the data column `coluna` for the rows, the data row `linha` for the columns), ascending
    // or by the descending switch; totals stay at the end of their group.
    void ordenaPorValores(int eixo, int coluna, int linha);
    void limpaOrdenacao(int eixo);
    void removeOrdenacao(int reservado);
    bool ordenado(int eixo) const;

    // The computed grid (recomputed when something changed and the cube is active).
    const Grade& grade() const;
    // Display text of a data cell by its fact's format.
    std::string textoCelula(int linha, int coluna) const;
    // Caption of an axis item at one level: a member's label, "Total" for a total line.
    std::string rotuloMembro(int eixo, const ItemEixo& item, size_t nivel) const;
    const Fato& fatoDaColuna(int coluna) const;

    // The cell cursor.
    void defineCelulaAtual(int linha, int coluna);
    CursorCelula cursor() const;

    // Called after every recalculation (the view refreshes itself).
    std::function<void()> aoRecalcular;

    // Files (in formats of our own, with a magic and a version; cubo_arquivo.cpp). The whole cube:
    // definition, arrangement and rows. A layout: definition and arrangement, without rows. Bytes
    // that are no such file raise the cube's error and change nothing.
    std::vector<unsigned char> salva() const;
    void carrega(const std::vector<unsigned char>& bytes);
    std::vector<unsigned char> salvaLayout() const;
    // Replaces definition and arrangement by the layout's; a layout naming columns that the rows
    // lack is refused and changes nothing.
    void aplicaLayout(const std::vector<unsigned char>& bytes);
    // Takes the rows of a whole-cube file, keeping definition and arrangement.
    void recarregaDados(const std::vector<unsigned char>& cuboInteiro);
    // The same to and from a file; a file is written under a temporary name and renamed when complete.
    void salvaArquivo(const std::string& caminho) const;
    void carregaArquivo(const std::string& caminho);
    struct Leitor; // reads the files' bytes

  private:
    struct Dados;
    void recalcula() const;
    // The rows as read, by source column, and their replacement (which drops what was derived).
    const std::vector<std::string>& nomesColunas() const;
    const ColunasCubo& linhas() const;
    void trocaDados(ColunasCubo linhas, bool temDados);
    void descartaDerivados(); // the same rows, nothing derived from them
    // Refuses a definition that names a column the rows lack.
    void exigeColunas(const std::function<bool(const std::string&)>& temColuna) const;
    void leDefinicao(Leitor& l);
    void leArranjo(Leitor& l);
    void adota(Cubo& novo); // takes another cube's definition and arrangement
    std::vector<db::Valor> valoresDoItem(int eixo, const ItemEixo& item) const;
    void invalida();
    size_t indiceFato(const std::string& nome) const;
    bool nomeEmUso(const std::string& nome) const;

    std::vector<Dimensao> dims_;
    std::vector<CampoDados> campos_;
    std::vector<Fato> fatos_;
    std::vector<std::string> eixos_[2];
    std::vector<std::string> semEixo_;
    bool ativo_ = true, arvore_ = false, trocado_ = false;
    struct Ordenacao {
        std::vector<db::Valor> membros; // the item of the other axis: its members' values
        bool total = false;
        std::string fato; // for a row sort: the fact of the column
        bool ativa = false;
    };
    Ordenacao ordem_[2];
    int linhaAtual_ = 0, colunaAtual_ = 0;
    std::unique_ptr<Dados> d_;
};

} // namespace ambrel::cubo
