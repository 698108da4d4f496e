// SPED block C (this folder): the entry documents, the output invoices, the consumer-final summaries,
// the fiscal printers, the electricity and water bills and the Rio Grande do Sul ICMS-ST lines.
//
// What every block C (and block D) document writer shares: the key of a document in the pre-aggregated
// analytic rows and the index that finds its rows, the document break of an item loop, the merger of
// analytic lines, and the rule for NULL values in the columns a line formats or adds.
//
// A writer walks its month-sized source forward once; the only results it holds are those it looks up
// by key (the pre-aggregated analytic rows, the Rio Grande do Sul sources), each indexed once after
// its open.
#pragma once

#include "platform/data_hora.h"
#include "platform/db/leitor.h"
#include "platform/db/recordset.h"
#include "platform/db/valor.h"
#include "platform/decimal.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ambrel::fiscal {

// "company-branch-document" as the pre-aggregation queries build COD_CONTROLE: plain decimal numbers.
std::string ChaveDocumento(long long empresa, long long filial, long long documento);

// Key index: a key text (compared exactly, as text) to the 1-based positions of its rows in the
// record set's order, whether they are contiguous or not. Built once after the open; the record set
// is left on its first row.
class IndiceChaves {
  public:
    IndiceChaves() = default;
    IndiceChaves(db::Recordset& rs, std::string_view coluna);

    // The positions of the key's rows in source order; empty when the key has none.
    const std::vector<long>& posicoes(std::string_view chave) const;
    bool vazio() const { return posicoes_.empty(); }

  private:
    std::unordered_map<std::string, std::vector<long>> posicoes_;
};

// Calls `f` with the record set standing on each row of the key, in source order.
template <class F>
void ParaCadaLinhaDaChave(db::Recordset& rs, const IndiceChaves& indice, std::string_view chave, F f)
{
    for (long p : indice.posicoes(chave)) {
        rs.defineAbsolutePosition(p);
        f(rs);
    }
}

// The rows of a pre-aggregated result walked forward beside an item loop, document by document: the
// result comes ordered by branch and document code (as the items do), so each document's rows are
// reached by stepping on, never looked up, and only the current row is held however long the month.
// Documents must be asked for in ascending order; rows of documents never asked for are skipped.
class LinhasPorDocumento {
  public:
    LinhasPorDocumento() = default;
    LinhasPorDocumento(db::Leitor rs, std::string colunaFilial, std::string colunaDocumento)
        : rs_(std::move(rs)), filial_(indice(colunaFilial)), documento_(indice(colunaDocumento))
    {
    }
    bool vazio() const { return rs_.eof(); }

    // Calls `f` with the reader standing on each row of the document.
    template <class F> void paraCada(long long filial, long long documento, F f)
    {
        for (; !rs_.eof(); rs_.moveNext()) {
            const std::pair<long long, long long> k{rs_.campo(filial_).inteiro(), rs_.campo(documento_).inteiro()};
            if (k > std::pair<long long, long long>{filial, documento}) return;
            if (k.first == filial && k.second == documento) f(static_cast<const db::Leitor&>(rs_));
        }
    }

  private:
    size_t indice(const std::string& coluna) const
    {
        if (auto i = rs_.indiceCampo(coluna)) return *i;
        rs_.campo(coluna); // raises error 3265 naming the field
        return 0;
    }

    db::Leitor rs_;
    size_t filial_ = 0, documento_ = 0;
};

// Document break of an item loop whose rows come ordered by branch and document: a new document
// starts when the branch or the document code changes (equal codes of two branches of one CNPJ file
// are two documents).
class QuebraDocumento {
  public:
    bool novo(long long filial, long long documento) const
    {
        return !anterior_ || anterior_->first != filial || anterior_->second != documento;
    }
    void avanca(long long filial, long long documento) { anterior_.emplace(filial, documento); }
    bool temAnterior() const { return anterior_.has_value(); }
    long long filial() const { return anterior_ ? anterior_->first : 0; }
    long long documento() const { return anterior_ ? anterior_->second : 0; }

  private:
    std::optional<std::pair<long long, long long>> anterior_;
};

// How a label of the line writer or a stop names a document to the user: its kind, its number and
// series as the file writes them, and its branch ("NF de entrada 77321 série 1 da filial 1"); the
// internal key (CD_DOC, CD_VD) means nothing to the user. An empty number reads "sem número", an empty
// series is left out.
std::string NomeDocumentoNumerado(std::string_view tipo, std::string_view numero, std::string_view serie,
                                  std::string_view filial);
// The same from a document row's NR_DOC, SERIE (trimmed; none when the row has no such column) and
// CD_FILIAL.
std::string NomeDocumentoNumerado(std::string_view tipo, const db::Leitor& rs);

// A staged model code (COD_MOD) as a register writes it: trimmed, in capitals, a number of two digits
// ("6" is "06", "8b" is "8B"); empty for a NULL or blank one.
std::string ModeloDocumento(std::string_view codMod);

// NULL rule of the document writers: the declarations of the sources the writers read decide, not
// the database's. An amount declared NULL reads 0: the staged entries' optional amounts are set to 0
// in the table (SqlZeraMontantesNulosEntradasC100), the other writers' optional amounts are listed
// with the columns they read (colunas_lidas.h) or read through ISNULL. Every other NULL amount, and a
// NULL date, code or text that a field formats, stops the file (ErroSistema kErroValorNulo naming the
// column and the document); a value that cannot be read as the kind asked for stops it naming them
// too. Flags that the suite stores as NULL for "no" read 0.
constexpr int kErroValorNulo = 94;
// The amount as the rule reads it: the value as it is, whatever the database declares (an optional
// amount has been set to 0 before, or is read through its writer's list).
db::Valor MontanteLido(const db::Campo& c);
Decimal ValorExigido(const db::Campo& c, std::string_view coluna, std::string_view documento);
Decimal ValorExigido(const db::Valor& v, std::string_view coluna, std::string_view documento);
DataHora DataExigida(const db::Valor& v, std::string_view coluna, std::string_view documento);
std::string TextoExigido(const db::Valor& v, std::string_view coluna, std::string_view documento);
long long FlagNuloZero(const db::Valor& v);

// An ICMS or ICMS-ST rate (a percentage) as a line writes it: below 0 or above 100 it is no rate the
// database can mean, and the file stops naming the document and the column (`coluna`: the column
// read, or the field and the columns it is computed from) instead of publishing it. The IPI's rates
// are not tested: the TIPI has rates above 100 %.
const Decimal& ExigeAliquota(const Decimal& aliquota, std::string_view coluna, std::string_view documento);
Decimal AliquotaExigida(const db::Valor& v, std::string_view coluna, std::string_view documento);

// The date that places a document of the run in the period, NULL or not a date: the document would
// leave the file without a word, so the file stops naming the column, the document and the value read.
// Returns normally when the value reads as a date.
void ExigeDataPeriodo(const db::Valor& v, std::string_view coluna, std::string_view documento);

// One amount of an analytic line: a value, or the literal "0" that some rules write instead of an
// amount. Merged with an amount, the literal counts as 0.
struct ValorAnalitico {
    Decimal valor;
    bool zeroLiteral = false;

    static ValorAnalitico zero() { return {Decimal(0), true}; }
    std::string texto() const; // "0" or the amount with two decimals
};

// One analytic line (C190, C590, D190, D590 ...): the codes that identify it and its amounts in the
// order of the layout.
struct LinhaAnalitica {
    std::string cst;
    std::string cfop;
    Decimal aliquota;
    std::vector<ValorAnalitico> valores;
};

// The layout allows one analytic line per CST, CFOP and rate of a document: lines whose written codes
// are equal merge, each amount the sum of theirs. The rate is written with at most two decimals
// (rounded half away from zero), so rates that differ beyond them merge too. The merged lines come
// out ordered by CST, CFOP and rate.
class MescladorAnalitico {
  public:
    void acrescenta(LinhaAnalitica linha);
    // The merged lines, ordered; the merger is empty afterwards.
    std::vector<LinhaAnalitica> retira();
    bool vazio() const { return linhas_.empty(); }

  private:
    std::vector<LinhaAnalitica> linhas_;
};

// The rate of an analytic line as written: at most two decimals, no mask ("18", "10,8", "0").
std::string TextoAliquota(const Decimal& aliquota);

} // namespace ambrel::fiscal
