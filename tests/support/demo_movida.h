// Test support: a copy of the demo database moved to another year, as a user's database of that month
// would hold it.
#pragma once

#include <filesystem>

namespace ambrel::teste {

// Moves every date of the database at `banco` by `anos` years: the dates ("yyyy-mm-dd..." texts, a
// month's last day staying the last day of its month), the "ddmmyyyy" texts of the DT_ columns, the
// year columns (ANO, ANO_APURAC, ...) and the AAMM of every 44-digit access key, with its check digit.
void moveDemoAnos(const std::filesystem::path& banco, int anos);

} // namespace ambrel::teste
