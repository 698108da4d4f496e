// The national code tables the checks of the tax files read, from the copies built into the program
// with the layout tables (kernel/layouts/efd_icms_ipi/cfop.csv and cst-icms.csv; SOURCE.md there says
// where they come from). Read once, on first use.
#pragma once

#include <string_view>

namespace ambrel::fiscal {

// 'E' for a CFOP of entries (1xxx, 2xxx, 3xxx), 'S' for one of outputs; '\0' when the four digits are
// not in the CFOP table.
char DirecaoCfop(std::string_view cfop);

// Whether `codigo` is in table `tabela` of the ICMS tax situation: "A" the origin (one digit), "B" the
// situation (two digits), "SN" the Simples Nacional codes (three digits).
bool CodigoCstIcms(std::string_view tabela, std::string_view codigo);

} // namespace ambrel::fiscal
