// The rows of a cube, kept by column and compactly: each column holds each of its distinct values
// once, in the order they first appear, and for each row the index of its value (four bytes a row and
// column, whatever the value's kind). The cube's members and facts are worked out on the distinct
// values and reached through the indexes, so a large period costs its indexes and little more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/leitor.h"
#include "platform/db/recordset.h"

namespace ambrel::cubo {

// A value's hash, by its kind and its content (the exact equality of db::Valor).
struct HashValor {
    size_t operator()(const db::Valor& v) const;
};

class ColunasCubo {
  public:
    ColunasCubo() = default;
    explicit ColunasCubo(std::vector<std::string> nomes);

    const std::vector<std::string>& nomes() const { return nomes_; }
    size_t numColunas() const { return nomes_.size(); }
    size_t numLinhas() const { return colunas_.empty() ? 0 : colunas_[0].indices.size(); }
    // The column of a name, letter case ignored.
    std::optional<size_t> coluna(std::string_view nome) const;
    // A column's distinct values, and each row's index among them.
    const std::vector<db::Valor>& valores(size_t coluna) const { return colunas_[coluna].valores; }
    const std::vector<uint32_t>& indices(size_t coluna) const { return colunas_[coluna].indices; }
    const db::Valor& valor(size_t coluna, size_t linha) const
    {
        const Coluna& c = colunas_[coluna];
        return c.valores[c.indices[linha]];
    }

    // Appends one value to a column (the columns of a row are appended one after the other).
    void acrescenta(size_t coluna, const db::Valor& v);
    // Ends the reading: what served only to find a value among the distinct ones is given back.
    void encerra();
    // The memory the columns hold, about (while reading, with what the reading needs).
    size_t bytes() const;

  private:
    struct Coluna {
        std::vector<db::Valor> valores;
        std::vector<uint32_t> indices;
        std::unordered_map<db::Valor, uint32_t, HashValor> busca; // while reading
    };
    std::vector<std::string> nomes_;
    std::vector<Coluna> colunas_;
};

// The rows of a record set (all of them, from the first), as the cube keeps them.
ColunasCubo ColunasDe(const db::Recordset& rs);

// How a reading goes: called every few thousand rows with the rows read so far and the memory the
// columns hold; false stops the reading.
using AvancoLeitura = std::function<bool(size_t linhas, size_t bytes)>;
// The reader's rows, from where it stands to its end, appended to `colunas` (whose names are the
// reader's fields); false when `avanco` stopped it (the columns then hold what was read so far).
bool LeColunas(db::Leitor& leitor, ColunasCubo& colunas, const AvancoLeitura& avanco);

} // namespace ambrel::cubo
