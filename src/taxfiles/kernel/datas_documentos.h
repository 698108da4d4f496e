// The issue and entry or exit dates of the book's C020 documents, by each document's key, for the E020
// lines that name the same document. A month's book has a C020 per document, so this is the one table
// of the book's check that grows with the month: a key and its two dates are kept exactly, packed in a
// few dozen bytes (each field with its length; a field of digits two digits a byte) in blocks of 64 KB,
// and found through an open-addressing table of 32-bit places. A look-up compares the whole packed key,
// never its hash alone.
//
//     DatasDocumentos d;
//     d.insere({"0", "1", "F1", "55", "1", "123"}, "01032025", "02032025");
//     if (auto datas = d.busca({"0", "1", "F1", "55", "1", "123"})) ... datas->first, datas->second
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ambrel::fiscal {

class DatasDocumentos {
  public:
    // The document's key: IND_OPER, IND_EMIT, COD_PART, COD_MOD, SER, NUM_DOC.
    using Chave = std::array<std::string_view, 6>;

    // Keeps a document's dates; a key kept already keeps its first dates.
    void insere(const Chave& chave, std::string_view dtDoc, std::string_view dtES);
    // The dates kept for a key (DT_DOC, DT_E_S), as they were given.
    std::optional<std::pair<std::string, std::string>> busca(const Chave& chave) const;
    std::size_t tamanho() const { return quantos_; }

  private:
    static constexpr std::size_t kBloco = 1 << 16;
    static constexpr std::uint32_t kVazio = 0xFFFFFFFFu;

    const unsigned char* registro(std::uint32_t endereco) const;
    std::string_view chaveDe(std::uint32_t endereco) const;
    // The place of a packed key in the table: the key's own, or the empty one where it goes.
    std::size_t lugar(std::string_view chave, std::size_t hash) const;
    void cresce();

    std::vector<std::unique_ptr<unsigned char[]>> blocos_;
    std::size_t usadoNoBloco_ = kBloco; // bytes used in the last block
    std::vector<std::uint32_t> lugares_; // block << 16 | offset, kVazio when free
    std::size_t quantos_ = 0;
    mutable std::string chave_; // the packed key of the last call, kept to spare an allocation per line
};

} // namespace ambrel::fiscal
