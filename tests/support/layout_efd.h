// Test support: the program's own EFD ICMS/IPI layout tables (kernel/leiaute_efd.h), so that the tests
// of every writer can check that each line they write has its register's field count, and a reader of
// written tax files.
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
    // The folder of the project's copy of the tables (built into the program from there).
    static std::filesystem::path pasta();
    // The program's built-in tables; never null (a missing or unreadable table raises the kernel's
    // error, which fails the test).
    static const LayoutEfd* carrega();

    // Number of fields after REG of a register in the current layout, or nullopt when the layout has
    // no such register.
    std::optional<int> numCampos(std::string_view registro) const;

    // One message per line whose field count differs from the layout (or whose register it lacks);
    // empty when every line fits. With a layout version ("019"), counts are those of that version.
    std::vector<std::string> confere(const std::vector<std::string>& linhas,
                                     std::string_view codVer = {}) const;
};

// A register of the program's register tables (kernel/leiaute_efd.h): its level (0000 is 0, the
// openers 1) and its card ("1", "1:1", "1:N", "V", ...).
struct RegistroLeiauteEfd {
    int nivel = 0;
    std::string ocorrencia;
};
// Every register of the register tables and their supplement, by code.
const std::map<std::string, RegistroLeiauteEfd>& registrosLeiauteEfd();
// The parent of each register of level 3 or more: the nearest preceding code of its block with the
// level above (none when a code of a higher level comes first).
const std::map<std::string, std::string>& paisRegistrosEfd();

// Register id and number of fields (after REG) of a line "|REG|f1|...|fn|"; nullopt when the line is
// not framed by bars.
struct LinhaFiscal {
    std::string registro;
    int numCampos = 0;
};
std::optional<LinhaFiscal> analisaLinha(std::string_view linha);
// The fields of a line "|REG|f1|...|fn|", REG first; empty when the line is not in that form.
std::vector<std::string> camposLinha(const std::string& linha);

// A line of a partial example with empty fields added up to its register's field count in the current
// layout (unchanged when it has them already, or the register is unknown).
std::string completaLinha(const std::string& linha);

// The lines of a written tax file, decoded from Windows-1252, split at CR LF (the last line's CR LF
// does not make an empty line).
std::vector<std::string> leLinhasFiscais(const std::filesystem::path& arquivo);

} // namespace ambrel::teste
