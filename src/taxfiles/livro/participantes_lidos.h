// The electronic book's participants as block 0 wrote them (one row per participant code), where the
// block E writers look up a participant's state by its code.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

class ParticipantesLivro {
  public:
    // Records a participant written in 0150; a code already recorded keeps its first row.
    void acrescenta(const std::string& codPartLivro, const std::string& uf) { uf_.emplace(codPartLivro, uf); }
    // The UF of a participant code, or nullopt when block 0 did not write it.
    std::optional<std::string> uf(std::string_view codPartLivro) const
    {
        auto it = uf_.find(codPartLivro);
        if (it == uf_.end()) return std::nullopt;
        return it->second;
    }
    bool contem(std::string_view codPartLivro) const { return uf_.find(codPartLivro) != uf_.end(); }
    std::size_t tamanho() const { return uf_.size(); }
    bool vazio() const { return uf_.empty(); }
    void limpa() { uf_.clear(); }

  private:
    std::map<std::string, std::string, std::less<>> uf_;
};

} // namespace ambrel::fiscal
