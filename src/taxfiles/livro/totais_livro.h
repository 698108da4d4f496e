// The electronic book's in-memory totals and its field array.
//
// A totals table is keyed: one row per key value, found by that value (never by a criterion text
// built from data), rows kept in the order they were created, every amount an exact Decimal. The
// block B writers fill the service-tax tables before B420/B430 read them; the block E writers fill
// the CFOP and UF tables before E310/E320/E330 read them.
#pragma once

#include "platform/decimal.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

class TotaisLivro {
  public:
    struct Linha {
        std::string chave;
        std::string rotulo; // UF of a per-UF row, rate text of a per-rate row; empty elsewhere
        std::vector<Decimal> valores;
    };

    TotaisLivro() = default;
    // The names of the value columns, in order.
    explicit TotaisLivro(std::vector<std::string> colunas);

    // Adds `valores` (one per column, in order) to the row of `chave`, creating it (with `rotulo`)
    // when it does not exist yet.
    void acumula(std::string_view chave, const std::vector<Decimal>& valores, std::string_view rotulo = {});
    // Sets one column of the row of `chave` (which must exist).
    void define(std::string_view chave, std::string_view coluna, const Decimal& valor);

    // The row of a key, or null.
    const Linha* busca(std::string_view chave) const;
    // Index of a column by name (exact); ErroSistema 5 when unknown.
    std::size_t coluna(std::string_view nome) const;
    Decimal valor(const Linha& linha, std::string_view coluna) const
    {
        return linha.valores[this->coluna(coluna)];
    }

    // The rows in creation order, or sorted stably by `antes`.
    const std::vector<Linha>& linhas() const { return linhas_; }
    std::vector<Linha> ordenadas(const std::function<bool(const Linha&, const Linha&)>& antes) const;

    std::size_t tamanho() const { return linhas_.size(); }
    bool vazio() const { return linhas_.empty(); }

  private:
    std::vector<std::string> colunas_;
    std::vector<Linha> linhas_;
    std::map<std::string, std::size_t, std::less<>> indice_;
};

// The four totals of a file, empty, with their columns: mRsTotaisCfop (key the CFOP),
// mRsTotaisUf (key CH = indicator + UF, label UF), mRsIssAliquota (key and label the rate text),
// mRsIssCfps (key CTPS "8001"/"9101").
TotaisLivro NovoTotaisCfop();
TotaisLivro NovoTotaisUf();
TotaisLivro NovoTotaisIssAliquota();
TotaisLivro NovoTotaisIssCfps();
// The per-CFOP-and-rate table that nothing fills (key Chave; columns TxIcms, Valor, VlBaseConsRs).
TotaisLivro NovoTotaisCfopAliquota();

} // namespace ambrel::fiscal
