// Texts written to CSV files: a spreadsheet program reads a field that begins with "=", "+", "-" or
// "@" (or a TAB or CR before one) as a formula, even in quotes. Such a text gets a leading
// apostrophe, which those programs read as "this is text"; numbers and dates are never passed here.
#pragma once

#include <string>
#include <string_view>

namespace ambrel {

inline bool ComecaComoFormula(std::string_view s)
{
    if (s.empty()) return false;
    switch (s.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

inline std::string TextoCsvSeguro(std::string s)
{
    if (ComecaComoFormula(s)) s.insert(s.begin(), '\'');
    return s;
}

} // namespace ambrel
