// The cube's rows by column (see colunas_cubo.h).
#include "platform/cubo/colunas_cubo.h"

#include <functional>
#include <limits>

namespace ambrel::cubo {

namespace {

size_t junta(size_t h, size_t v)
{
    // The result depends on the order of the calls, so day 1 of month 2 and day 2 of month 1 do
    // not simply cancel into the same hash.
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Rows read between two calls of the reading's progress.
constexpr size_t kLinhasPorAvanco = 4096;

} // namespace

size_t HashValor::operator()(const db::Valor& v) const
{
    const size_t tipo = static_cast<size_t>(v.tipo());
    switch (v.tipo()) {
    case db::TipoValor::Inteiro:
        return junta(tipo, std::hash<long long>{}(v.inteiro()));
    case db::TipoValor::Decimal: {
        // The raw number has 128 bits and std::hash is used on 64, so the low and high halves are
        // mixed in one after the other.
        const auto bruto = static_cast<unsigned __int128>(v.decimal().bruto());
        return junta(junta(tipo, std::hash<uint64_t>{}(static_cast<uint64_t>(bruto))),
                     std::hash<uint64_t>{}(static_cast<uint64_t>(bruto >> 64)));
    }
    case db::TipoValor::Texto:
        return junta(tipo, std::hash<std::string>{}(v.texto()));
    case db::TipoValor::DataHora: {
        const DataHora d = v.dataHora();
        size_t h = tipo;
        for (int x : {d.ano, d.mes, d.dia, d.hora, d.minuto, d.segundo})
            h = junta(h, std::hash<int>{}(x));
        return h;
    }
    case db::TipoValor::Binario: {
        const db::Bytes& b = v.binario();
        return junta(tipo, std::hash<std::string_view>{}(
                               std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
    }
    // The remaining kinds, null among them, hash by kind alone.
    default:
        return tipo;
    }
}

// colunas_ takes its size from nomes_, which works because nomes_ is declared first in the class
// and so is built first.
ColunasCubo::ColunasCubo(std::vector<std::string> nomes) : nomes_(std::move(nomes)), colunas_(nomes_.size())
{
}

std::optional<size_t> ColunasCubo::coluna(std::string_view nome) const
{
    for (size_t i = 0; i < nomes_.size(); ++i)
        if (db::comparaTextoCi(nomes_[i], nome) == 0) return i;
    return std::nullopt;
}

void ColunasCubo::acrescenta(size_t coluna, const db::Valor& v)
{
    Coluna& c = colunas_[coluna];
    // The next free index is offered, and kept only if the value is new. A, B, A leaves the values
    // {A, B} and the indexes {0, 1, 0}. It relies on the lookup, so appending belongs before
    // encerra().
    auto [it, novo] = c.busca.try_emplace(v, static_cast<uint32_t>(c.valores.size()));
    if (novo) {
        if (c.valores.size() == std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
        c.valores.push_back(v);
    }
    c.indices.push_back(it->second);
}

void ColunasCubo::encerra()
{
    // The indexes keep their spare room: copied to fit, a large period's indexes would cost new pages
    // as large as themselves, in one step, without an event let through.
    for (Coluna& c : colunas_) {
        // Swapping with an empty map also gives back the bucket table, which clear() may keep.
        std::unordered_map<db::Valor, uint32_t, HashValor>().swap(c.busca);
        c.valores.shrink_to_fit();
    }
}

size_t ColunasCubo::bytes() const
{
    size_t n = 0;
    for (const Coluna& c : colunas_) {
        // Capacities are counted rather than sizes, since the spare room is held as well.
        n += c.indices.capacity() * sizeof(uint32_t) + c.valores.capacity() * sizeof(db::Valor);
        // a node of the lookup holds a value and its index; the table a pointer a bucket
        n +=
            c.busca.size() * (sizeof(db::Valor) + 2 * sizeof(void*)) + c.busca.bucket_count() * sizeof(void*);
    }
    return n;
}

ColunasCubo ColunasDe(const db::Recordset& rs)
{
    // The record set is const and reading moves the position, so the rows are walked on a clone.
    db::Recordset cursor = rs.clone();
    const size_t nc = cursor.numCampos();
    std::vector<std::string> nomes;
    for (size_t i = 0; i < nc; ++i)
        nomes.push_back(cursor.definicao(i).nome);
    ColunasCubo colunas(std::move(nomes));
    for (cursor.moveFirst(); !cursor.eof(); cursor.moveNext())
        for (size_t i = 0; i < nc; ++i)
            colunas.acrescenta(i, cursor.campo(i).valor());
    colunas.encerra();
    return colunas;
}

bool LeColunas(db::Leitor& leitor, ColunasCubo& colunas, const AvancoLeitura& avanco)
{
    const size_t nc = colunas.numColunas();
    size_t desdeAvanco = 0;
    for (; !leitor.eof(); leitor.moveNext()) {
        for (size_t i = 0; i < nc; ++i)
            colunas.acrescenta(i, leitor.campo(i).valor());
        if (++desdeAvanco == kLinhasPorAvanco) {
            desdeAvanco = 0;
            // The rows and bytes passed already include this batch. Stopping leaves whole rows
            // only, since the test comes after the last column.
            if (avanco && !avanco(colunas.numLinhas(), colunas.bytes())) return false;
        }
    }
    // The last call reports the rows after the final full batch, and its answer counts too. The
    // lookup is still there on return; Cubo::abre ends it.
    return !avanco || avanco(colunas.numLinhas(), colunas.bytes());
}

} // namespace ambrel::cubo
