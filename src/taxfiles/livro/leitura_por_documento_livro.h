// The book's writers that read a document's rows more than once (its line carries their sums) walk a
// forward-only reader one document at a time: its rows are held as a small record set of their own, so
// the writer's memory stays that of its largest document, whatever the month's size.
#pragma once

#include "platform/db/leitor.h"
#include "platform/db/recordset.h"

#include <optional>
#include <tuple>
#include <vector>

namespace ambrel::fiscal {

// An integer column of a reader's current row, nullopt for NULL.
inline std::optional<long long> InteiroLido(const db::Leitor& rs, const char* coluna)
{
    const db::Campo c = rs[coluna];
    return c.nulo() ? std::nullopt : std::optional<long long>(c.inteiro());
}

// The service document of a reader's row (the source, the branch and CD_DOC of the A020 and B020
// queries) as read, NULL parts as such.
inline std::tuple<std::optional<long long>, std::optional<long long>, std::optional<long long>>
DocumentoServicoLido(const db::Leitor& rs)
{
    return {InteiroLido(rs, "ORIGEM"), InteiroLido(rs, "CD_FILIAL"), InteiroLido(rs, "CD_DOC")};
}

// Walks the reader in runs of consecutive rows of the same document (`documento` of the reader's current
// row), each run handed to `escreve` as a record set of its own, with the reader's fields.
template <class Documento, class Escreve>
void PorDocumentoLivro(db::Leitor& rs, Documento documento, Escreve escreve)
{
    std::vector<db::DefinicaoCampo> campos;
    for (std::size_t i = 0; i < rs.numCampos(); ++i)
        campos.push_back(rs.definicao(i));
    while (!rs.eof()) {
        const auto atual = documento(rs);
        std::vector<std::vector<db::Valor>> linhas;
        for (; !rs.eof() && documento(rs) == atual; rs.moveNext()) {
            std::vector<db::Valor> linha;
            linha.reserve(campos.size());
            for (std::size_t i = 0; i < campos.size(); ++i)
                linha.push_back(rs.campo(i).valor());
            linhas.push_back(std::move(linha));
        }
        db::Recordset doDocumento(campos, std::move(linhas));
        escreve(doDocumento);
    }
}

} // namespace ambrel::fiscal
