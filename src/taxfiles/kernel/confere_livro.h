// The check of an electronic fiscal book (layout LFPD), line by line: the line form and its field
// count by the book's field table, the blocks in their order (0, A, B, C, D, E, H, 8, 9) each opened
// by its opener (0000 for block 0) and closed by X990 with its line count, the 9900 counts, 9990 and
// 9999, no 0150, 0200 or 0400 key declared twice, and the book's own totals: each E020's amounts are
// the sums of its E025 lines (a cancelled document has them empty), the E310 and E320 lines of each
// direction add up to its E330 total, E360 at most once with VL_01 the exits' ICMS, each E340 names a
// 0450 line.
#pragma once

#include "taxfiles/kernel/conferencia.h"
#include "platform/decimal.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// The book's registers and the number of fields after the register id.
const std::map<std::string, int, std::less<>>& CamposRegistrosLivro();

class ConferenciaLivro : public Conferencia {
  public:
    void linha(long numero, std::string_view bytes) override;
    void fim() override;

  private:
    using Valores = std::array<long long, 7>; // the seven amounts of E310, E320, E330, in cents
    void apuracao(long n, const std::string& reg);
    void lancamentos(long n, const std::string& reg);
    void fechaE020();
    Valores valores(long n, const std::string& reg, std::size_t primeiro);

    std::vector<std::string> f_; // the fields of the current line, REG first (Windows-1252)
    long total_ = 0;
    std::map<std::string, long, std::less<>> porRegistro_;
    std::map<char, long> porBloco_;
    std::map<std::string, std::pair<long, long>, std::less<>> listados_; // 9900: register -> line, count
    std::set<std::string, std::less<>> chaves_[3];                       // 0150, 0200, 0400
    std::string ordem_;
    long linha9999_ = 0;
    std::string q9999_;
    std::string ultimoReg_;
    // apuração
    std::map<std::string, std::pair<long, Valores>> totais_; // E330 "4" and "8": line, values
    std::map<std::string, Valores> porUf_, porCfop_;
    std::set<std::string> codigos0450_;
    std::vector<std::pair<long, std::string>> codigosE340_;
    long e360_ = 0;
    std::pair<long, std::string> vl01_;
    // fiscal entries
    std::vector<std::string> e020_;
    long linhaE020_ = 0;
    std::vector<Decimal> somasE025_;
};

} // namespace ambrel::fiscal
