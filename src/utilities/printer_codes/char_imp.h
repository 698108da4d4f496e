// CharImp: the control sequences that switch print modes on a printer written to directly, for two
// printer languages chosen by Impressora: 1 ESC/P-style dot-matrix codes, 2 PCL sequences. Each
// property returns its sequence as a byte string (a NUL byte kept); any other language raises
// error 94 on every property.
#pragma once

#include <cstdint>
#include <string>

namespace ambrel {

class CharImp {
  public:
    int32_t Impressora() const { return impressora_; }
    void Impressora(int32_t vData) { impressora_ = vData; }

    std::string Comp17Lig() const;
    std::string Comp17Desl() const;
    std::string Comp20Lig() const;
    std::string Comp20Desl() const;
    std::string Comp12Lig() const;
    std::string Comp12Desl() const;
    std::string EnfLig() const;
    std::string EnfDesl() const;
    std::string ExpLig() const;
    std::string ExpDesl() const;
    std::string Lin8Lig() const;
    std::string Lin8Desl() const;
    std::string LandsLig() const;
    std::string LandsDesl() const;

  private:
    // The candidate of the chosen language; error 94 when Impressora is neither 1 nor 2.
    std::string escolhe(std::string linguagem1, std::string linguagem2) const;
    int32_t impressora_ = 0;
};

} // namespace ambrel
