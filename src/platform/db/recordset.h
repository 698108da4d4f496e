// The record set: a client-side, fully buffered, static set of rows with named, typed fields and a
// cursor, as the suite's code uses ADO's: EOF/BOF, MoveFirst/MoveNext/MovePrevious/MoveLast/Move,
// AbsolutePosition, RecordCount, Find by a one-column criterion, Sort, Clone, and sets fabricated in
// memory (the finance engines' "matrices": Fields.Append, AddNew, Update, Delete).
//
// Rows live in storage shared by a record set and its clones (and C++ copies): each has its own
// cursor and order, a value written through one is seen by all, a row added through one appears at
// the end of the others, a deleted row disappears from all. Field names are looked up without regard
// to case (ASCII and accented Latin-1 letters); of two equal names the first wins.
//
//     Recordset m;                                   // a matrix
//     m.acrescentaCampo("CFOP", TipoCampo::Inteiro);
//     m.acrescentaCampo("VLR", TipoCampo::Decimal);
//     m.abre();
//     m.addNew(); m["CFOP"] = 5102; m["Vlr"] = Decimal(10); m.update();
//     m.moveFirst();
//     if (m.find("CFOP = 5102")) m["VLR"] = m["VLR"].decimal() + Decimal(5);
//     for (m.moveFirst(); !m.eof(); m.moveNext()) use(m["vlr"].decimal());
#pragma once

#include "platform/db/valor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ambrel::db {

// Field names to positions, looked up by a string_view without building a string for each read.
struct HashNomeCampo {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using IndiceNomesCampos = std::unordered_map<std::string, size_t, HashNomeCampo, std::equal_to<>>;

constexpr int kErroCriterio = 3001;          // a Find or Sort text that cannot be read
constexpr int kErroSemRegistroAtual = 3021;  // BOF or EOF, or the current row was deleted
constexpr int kErroCampoInexistente = 3265;  // no field of that name
constexpr int kErroObjetoFechado = 3704;     // operation on a closed record set
constexpr int kErroObjetoAberto = 3705;      // fields appended to an open record set
constexpr int kErroValorCampo = -2147217887; // a value the field's type or size cannot hold

// Kind of a field. Variante (a computed column whose type the engine does not declare) keeps each
// value's own kind; the others convert what is written into them and say what the engine reads.
enum class TipoCampo { Variante, Inteiro, Decimal, Texto, DataHora, Binario };

// Whether the column a field reads is declared to take NULL, as the engine describes the result: a
// column read straight from a table (or through a view) carries its table's declaration; a computed
// column, a fabricated field or an engine that does not say is Desconhecida.
enum class Anulavel { Desconhecida, Sim, Nao };

struct DefinicaoCampo {
    std::string nome;
    TipoCampo tipo = TipoCampo::Variante;
    int tamanho = 0; // texts: maximum length in characters, 0 = unlimited
    Anulavel anulavel = Anulavel::Desconhecida;
};

enum class DirecaoBusca { Adiante, Atras };

constexpr long kPosDesconhecida = -1, kPosBof = -2, kPosEof = -3; // AbsolutePosition off a row

class Recordset;
class Campo;

// The key by which a field name is looked up: upper case (accented letters too), without the blanks
// around it.
std::string chaveNomeCampo(std::string_view nome);

// The current row of a record set or of a forward-only reader, as a Campo reads and writes it.
class LinhaCampos {
  protected:
    ~LinhaCampos() = default;

  private:
    friend class Campo;
    virtual const DefinicaoCampo& definicaoCampo(size_t coluna) const = 0;
    virtual const Valor& valorCampo(size_t coluna) const = 0;
    virtual void defineValorCampo(size_t coluna, const Valor& v) = 0;
};

// A field of the current row: rs["CD_PROD"] or rs.campo("CD_PROD"). Reads convert as Valor does
// (errors name the field); assigning converts to the field's type.
class Campo {
  public:
    const std::string& nome() const;
    TipoCampo tipo() const;
    int tamanho() const;
    // The declaration of the column the field reads (see Anulavel).
    Anulavel anulavel() const;
    const Valor& valor() const;
    operator const Valor&() const { return valor(); }

    Campo& operator=(const Valor& v);
    Campo& operator=(const Campo& o) { return *this = o.valor(); }

    bool nulo() const { return valor().nulo(); }
    std::string texto() const;
    std::string textoOu(std::string_view padrao) const;
    long long inteiro() const;
    long long inteiroOu(long long padrao) const;
    Decimal decimal() const;
    Decimal decimalOu(const Decimal& padrao) const;
    DataHora dataHora() const;
    DataHora dataHoraOu(const DataHora& padrao) const;

  private:
    friend class Recordset;
    friend class Leitor;
    Campo(const LinhaCampos* rs, size_t coluna) : rs_(const_cast<LinhaCampos*>(rs)), coluna_(coluna) {}
    LinhaCampos* rs_;
    size_t coluna_;
};

class Recordset : private LinhaCampos {
  public:
    // A closed record set without fields: append fields and open it to fabricate a matrix.
    Recordset();
    // An open record set holding these rows (each with one value per field), standing on the first
    // row. This is how the engines and C++ procedure bodies deliver results.
    Recordset(std::vector<DefinicaoCampo> campos, std::vector<std::vector<Valor>> linhas);

    // Fields.Append: only while the record set is closed.
    void acrescentaCampo(std::string nome, TipoCampo tipo, int tamanho = 0);
    // Opens a fabricated set (without rows); closes drop the cursor, the rows stay for the clones.
    void abre();
    void fecha();
    bool aberto() const { return aberto_; }

    size_t numCampos() const;
    const DefinicaoCampo& definicao(size_t i) const;
    std::optional<size_t> indiceCampo(std::string_view nome) const;
    bool temCampo(std::string_view nome) const { return indiceCampo(nome).has_value(); }
    // Unknown names raise error 3265 naming the field.
    Campo campo(std::string_view nome) const { return Campo(this, indiceObrigatorio(nome)); }
    Campo campo(size_t i) const;
    Campo operator[](std::string_view nome) const { return campo(nome); }

    bool eof() const;
    bool bof() const;
    // Moving past EOF or before BOF raises error 3021; MoveFirst and MoveLast on an empty set do nothing.
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Relative move from the current row; beyond the ends the set stands at BOF or EOF.
    void move(long n);
    long recordCount() const;
    // 1-based position of the current row; kPosBof or kPosEof off the rows.
    long absolutePosition() const;
    void defineAbsolutePosition(long posicao);

    // Searches from the current row (after skipping `pular` rows) for the first row meeting a
    // one-column criterion: "CFOP = 5102", "COD_PART_LIVRO='FOR-12'", "DT > #2024-01-31#",
    // "NOME LIKE 'AB%'", "X = NULL"; operators = <> < > <= >= LIKE. Texts compare without regard to
    // case. Found: the set stands on the row and true is returned; otherwise it stands at EOF
    // (forward) or BOF (backward). A criterion that cannot be read raises error 3001.
    bool find(std::string_view criterio, long pular = 0, DirecaoBusca direcao = DirecaoBusca::Adiante);

    // Orders the rows by "A, B DESC" (ASC by default), stably from the order of arrival (a Sort
    // replaces the previous one); nulls first; "" restores the order of arrival. The set then
    // stands on its first row.
    void sort(std::string_view colunas);
    const std::string& sortAtual() const { return sort_; }

    // Another cursor over the same rows, in this set's order, standing on the first row.
    Recordset clone() const;

    // AddNew appends a row of nulls and stands on it; values are written through the fields;
    // Update confirms it (rows are stored as they are written, so Update only checks the cursor).
    void addNew();
    void update();
    // Delete of the current row: the set keeps standing on it (its fields can no longer be read)
    // until the next move, as ADO does.
    void excluiAtual();

  private:
    friend class Campo;
    struct Dados;

    size_t indiceObrigatorio(std::string_view nome) const;
    void sincroniza() const;
    void verificaAberto() const;
    size_t linhaAtual() const; // index in the shared rows; raises 3021 off a live row
    bool excluida(size_t linha) const;
    void pulaExcluidas(int passo) const;
    const Valor& valor(size_t coluna) const;
    void defineValor(size_t coluna, const Valor& v);
    const DefinicaoCampo& definicaoCampo(size_t coluna) const override { return definicao(coluna); }
    const Valor& valorCampo(size_t coluna) const override { return valor(coluna); }
    void defineValorCampo(size_t coluna, const Valor& v) override { defineValor(coluna, v); }

    std::shared_ptr<Dados> d_;
    mutable std::vector<size_t> ordem_; // row indices in this cursor's order
    mutable size_t vistas_ = 0;         // rows of the shared storage already in ordem_
    mutable long pos_ = -1;             // index in ordem_; -1 = BOF, ordem_.size() = EOF
    bool aberto_ = false;
    std::string sort_;
};

} // namespace ambrel::db
