// The check a write makes, inside its own transaction, that a row is still as the screen loaded it:
// each column compared by its kind, with the value kept at the load (nulls kept: a null loaded must
// still be null). The screens read the row with an update lock and these conditions, so that a row
// changed elsewhere since the load matches nothing and the write is refused instead of done over it.
#pragma once

#include <map>
#include <string>

#include "platform/db/recordset.h"
#include "platform/db/valor.h"

namespace ambrel {

// A write refused because the rows it acts on were changed or removed elsewhere since the screen
// loaded them.
inline constexpr const char* kTituloAlterado = "O título foi alterado por outro usuário. Localize-o novamente.";

// How a column is compared with its value as loaded.
enum class Conferencia {
    Inteiro,
    Texto,
    // Money in a REAL column, read back through a double: equal within half a hundredth.
    Valor,
    // Equal to the second: a date-time is read to the second (a server's milliseconds are dropped).
    Data,
};

// A column of a row kept as loaded. `nome` is its key among the kept values (and the column of the
// table when `expressao` is null); `carregada` the name the load gives it (`nome` when null);
// `expressao` what the re-read compares (the table's column when null).
struct ColunaConferida {
    const char* nome;
    Conferencia modo;
    const char* carregada = nullptr;
    const char* expressao = nullptr;
};

// " AND <expression holds the value loaded>".
std::string CondicaoConferida(const std::string& expressao, Conferencia modo, const db::Valor& v);

// The same for each column of the list, on `tabela`'s columns, with the values kept in `linha` (a
// column missing from it must be null).
template <size_t N>
std::string CondicaoLinhaConferida(const std::string& tabela, const ColunaConferida (&colunas)[N],
                                   const std::map<std::string, db::Valor>& linha)
{
    std::string r;
    for (const ColunaConferida& c : colunas) {
        auto v = linha.find(c.nome);
        r += CondicaoConferida(c.expressao ? c.expressao : tabela + "." + c.nome, c.modo,
                               v == linha.end() ? db::Valor() : v->second);
    }
    return r;
}

// The columns of the record set's current row, by the names of the list.
template <size_t N>
std::map<std::string, db::Valor> GuardaLinhaConferida(const db::Recordset& r, const ColunaConferida (&colunas)[N])
{
    std::map<std::string, db::Valor> linha;
    for (const ColunaConferida& c : colunas)
        linha[c.nome] = r[c.carregada ? c.carregada : c.nome].valor();
    return linha;
}

} // namespace ambrel
