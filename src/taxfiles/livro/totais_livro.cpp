// The electronic book's keyed totals.
#include "taxfiles/livro/totais_livro.h"

#include "platform/erro.h"

#include <algorithm>

namespace ambrel::fiscal {

namespace {
constexpr int kErroUsoInvalido = 5;

// The order is part of the contract: acumula matches values to columns by position, so reordering
// here silently shifts amounts for its callers.
const std::vector<std::string> kColunasIcms = {"VL_CONTABIL", "VL_BC_ICMS",   "VL_ICMS",    "VL_ST",
                                               "VL_COMPL",    "VL_ISNT_ICMS", "VL_OUT_ICMS"};
} // namespace

TotaisLivro::TotaisLivro(std::vector<std::string> colunas) : colunas_(std::move(colunas)) {}

void TotaisLivro::acumula(std::string_view chave, const std::vector<Decimal>& valores,
                          std::string_view rotulo)
{
    // Checked before the row is looked up, so a call with the wrong count creates no row and
    // changes no amount.
    if (valores.size() != colunas_.size())
        throw ErroSistema(kErroUsoInvalido, "Totais do livro: quantidade de valores diferente das colunas",
                          "TotaisLivro::acumula");
    auto it = indice_.find(chave);
    if (it == indice_.end()) {
        // The index holds a position, not a pointer, because linhas_ may move its rows as it
        // grows; the size before the push is the new row's position.
        it = indice_.emplace(std::string(chave), linhas_.size()).first;
        // The label is taken only here; a later call with another label for the same key leaves it
        // unchanged.
        linhas_.push_back({std::string(chave), std::string(rotulo), std::vector<Decimal>(colunas_.size())});
    }
    Linha& l = linhas_[it->second];
    for (std::size_t i = 0; i < valores.size(); ++i)
        l.valores[i] = l.valores[i] + valores[i];
}

// Overwrites where acumula adds: after 10 and 5 are accumulated the column holds 15, and define
// with 7 leaves 7.
void TotaisLivro::define(std::string_view chave, std::string_view coluna, const Decimal& valor)
{
    auto it = indice_.find(chave);
    if (it == indice_.end())
        throw ErroSistema(kErroUsoInvalido, "Totais do livro: chave inexistente " + std::string(chave),
                          "TotaisLivro::define");
    linhas_[it->second].valores[this->coluna(coluna)] = valor;
}

// The pointer is good only until acumula creates another row, which may reallocate linhas_.
const TotaisLivro::Linha* TotaisLivro::busca(std::string_view chave) const
{
    auto it = indice_.find(chave);
    return it == indice_.end() ? nullptr : &linhas_[it->second];
}

std::size_t TotaisLivro::coluna(std::string_view nome) const
{
    auto it = std::find(colunas_.begin(), colunas_.end(), nome);
    if (it == colunas_.end())
        throw ErroSistema(kErroUsoInvalido, "Totais do livro: coluna inexistente " + std::string(nome),
                          "TotaisLivro::coluna");
    return static_cast<std::size_t>(it - colunas_.begin());
}

std::vector<TotaisLivro::Linha>
TotaisLivro::ordenadas(const std::function<bool(const Linha&, const Linha&)>& antes) const
{
    // Sorts a copy, since reordering linhas_ itself would break the positions kept in indice_.
    std::vector<Linha> v = linhas_;
    std::stable_sort(v.begin(), v.end(), antes);
    return v;
}

TotaisLivro NovoTotaisCfop()
{
    return TotaisLivro(kColunasIcms);
}

TotaisLivro NovoTotaisUf()
{
    return TotaisLivro(kColunasIcms);
}

TotaisLivro NovoTotaisIssAliquota()
{
    // TX_ISS is a column like the others, so acumula sums it too: 5 passed twice reads 10, while
    // define keeps it at 5.
    return TotaisLivro({"VL_CONTABIL", "VL_BC_ISS", "VL_ISS", "TX_ISS"});
}

TotaisLivro NovoTotaisIssCfps()
{
    return TotaisLivro({"VL_CONTABIL", "VL_BC_ISS", "VL_ISS"});
}

TotaisLivro NovoTotaisCfopAliquota()
{
    return TotaisLivro({"CFOP", "TxIcms", "Valor", "VlBaseConsRs"});
}

} // namespace ambrel::fiscal
