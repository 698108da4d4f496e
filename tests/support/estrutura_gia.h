// Test support: the program's check of a written GIA file (taxfiles/kernel/confere_gia.h): every record
// ends with CR LF (the last one too) and passes the field-table check, CR01 comes first and counts the
// CR05 records, each CR05 and CR10 count matches the records that follow it, each CR05 CNPJ has 14 digits
// and its check digits.
#pragma once

#include <string>
#include <vector>

namespace ambrel::teste {

// The problems found, each naming its line; empty for a sound file.
std::vector<std::string> ConfereArquivoGia(const std::string& bytes);

} // namespace ambrel::teste
