// The keys of the guide's duplicate-key rules ("não podem ser informados dois ou mais registros com a
// mesma combinação de valores dos campos ..."), one register's under its current parent line, in a
// memory that does not grow with the file.
//
// A set keeps its keys whole while they are few (a document's items, a day's reductions): each line
// knows at once whether its key repeats and which line it repeats. A set that grows past the limit (a
// register whose parent is its block's opening: every document of the file) keeps only a filter of
// its keys' 64-bit hashes, of fixed size and shared by all the sets of the check, which tells a new key
// from one maybe seen. A key maybe seen is noted with its line, and the file's end settles it by a
// second reading of the lines under that parent, key against key: the problems are exactly those the
// whole set finds (a hash that only collides is no problem), named with the first line of the key.
//
//     ChavesDoRegistro& c = ...;                       // per register, with the check's FiltroChaves
//     ChaveRepetida p = c.linha(n, pai, chave, aviso, proprio, documento);
//     if (p.anterior) ...                              // repeats the key of line p.anterior
//     ...
//     c.fim();  if (c.emDuvida()) { second reading: c.relida(n, chave, aviso) for the register's lines }
//     for (const ChaveRepetida& p : c.resolvidas()) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ambrel::fiscal {

// The filter of key hashes the large sets share: a blocked Bloom filter of 4 MB, allocated at its first
// key; a key sets 7 bits of one 512-bit block, so that one look-up reads one cache line. With the
// keys of a million-line file it answers "maybe seen" for a new key about once in 10^7.
class FiltroChaves {
  public:
    // A number that tells a set's keys from those of every other set (and of the set's earlier parents).
    std::uint64_t novoConjunto() { return ++conjuntos_; }
    // Adds a set's key; true when it may have been added before (each of its bits was already set).
    bool insere(std::uint64_t conjunto, std::string_view chave);

  private:
    std::vector<std::uint64_t> bits_;
    std::uint64_t conjuntos_ = 0;
};

// How many keys a set keeps whole before it keeps only their hashes (4096); tests lower it to see the
// second reading settle what the whole sets would find. 0 restores the default.
void DefineLimiteChavesInteiras(std::size_t limite);

// A repeated key: the line, the earlier line with the same key (0: none), whether it is the warning key,
// and what the line said of itself (own issue, its document) for the message.
struct ChaveRepetida {
    long linha = 0, anterior = 0;
    bool aviso = false, proprio = false;
    std::string documento;
};

// One register's keys under its current parent: the key, and a warning key that counts only the lines
// whose key is new (C100's issuer, situation, participant, series and number).
class ChavesDoRegistro {
  public:
    ChavesDoRegistro() = default;
    explicit ChavesDoRegistro(FiltroChaves& filtro) : filtro_(&filtro) {}

    // A line: its parent's line, its key, its warning key (null: none for this line). The problem known
    // now (anterior 0: none, or not yet known): with the keys whole, every problem is known at once.
    ChaveRepetida linha(long n, long pai, const std::string& chave, const std::string* aviso, bool proprio,
                        const std::string& documento);
    // After the file's last line.
    void fim();
    // True when some key can only be settled by a second reading of the register's lines.
    bool emDuvida() const { return !duvidas_.empty(); }
    // The second reading: every line of the register again, in order, with its keys as in the first.
    void relida(long n, const std::string& chave, const std::string* aviso);
    // The problems the second reading found, in line order.
    std::vector<ChaveRepetida> resolvidas();

  private:
    // A parent's lines whose keys were only maybe seen, to settle: the parent's span of lines, the
    // lines in doubt, the keys they name with the first line found for each in the second reading, and
    // the lines whose key the whole set had found repeated before it was left.
    struct Duvida {
        bool chave = false, aviso = false, proprio = false;
        std::string documento;
    };
    struct Escopo {
        long ini = 0, fim = 0; // the parent's line; the line after the parent's last child
        std::unordered_map<long, Duvida> linhas;
        std::unordered_map<std::string, long> chaves, avisos; // key -> its first line (0 before it is seen)
        std::unordered_set<long> repetidasInteiras;
    };
    void resume(); // keeps the hashes only, from now on, for the current parent
    void encerraEscopo(long fim);

    FiltroChaves* filtro_ = nullptr;
    long pai_ = -1;
    bool resumido_ = false;
    std::uint64_t idChave_ = 0, idAviso_ = 0;
    std::unordered_map<std::string, long> chaves_, avisos_; // key -> line, while the set is whole
    Escopo atual_;
    std::vector<Escopo> duvidas_; // the parents with lines in doubt, in line order
    std::size_t proximo_ = 0;     // the parent the second reading is in
    std::vector<ChaveRepetida> resolvidas_;
};

} // namespace ambrel::fiscal
