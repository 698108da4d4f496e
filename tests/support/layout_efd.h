// Test support: the EFD ICMS/IPI layout tables kept beside the project (fields.csv), read so that the
// tests of every writer can check that each line they write has its register's field count, and a
// reader of written tax files.
#pragma once

#include "support/pasta_temporaria.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::teste {

class LayoutEfd {
  public:
    // The folder of the tables: the shared layouts beside the source tree.
    static std::filesystem::path pasta();
    // The tables, read once; nullptr when they are missing (the caller then skips with GTEST_SKIP).
    static const LayoutEfd* carrega();

    // Number of fields after REG of a register, or nullopt when the layout has no such register.
    std::optional<int> numCampos(std::string_view registro) const;
    // Registers whose extracted table lacks trailing fields: a line may have more fields than listed.
    static bool incompleto(std::string_view registro);

    // One message per line whose field count differs from the layout (or whose register it lacks);
    // empty when every line fits.
    std::vector<std::string> confere(const std::vector<std::string>& linhas) const;

  private:
    std::map<std::string, int, std::less<>> campos_;
};

// Register id and number of fields (after REG) of a line "|REG|f1|...|fn|"; nullopt when the line is
// not framed by bars.
struct LinhaFiscal {
    std::string registro;
    int numCampos = 0;
};
std::optional<LinhaFiscal> analisaLinha(std::string_view linha);
// The fields of a line "|REG|f1|...|fn|", REG first; empty when the line is not in that form.
std::vector<std::string> camposLinha(const std::string& linha);

// The lines of a written tax file, decoded from Windows-1252, split at CR LF (the last line's CR LF
// does not make an empty line).
std::vector<std::string> leLinhasFiscais(const std::filesystem::path& arquivo);

} // namespace ambrel::teste
