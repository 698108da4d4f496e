// The structural check of a written GIA file: every record ends with CR LF (the last one too) and
// passes the field-table check, CR01 comes first and counts the CR05 records, and each CR05, CR10
// count matches the records that follow it (CR07 and CR10 after a CR05, CR14 after a CR10).
#pragma once

#include <string>
#include <vector>

namespace ambrel::teste {

// The problems found, each naming its line; empty for a sound file.
std::vector<std::string> ConfereArquivoGia(const std::string& bytes);

} // namespace ambrel::teste
