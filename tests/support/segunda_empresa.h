// Test support: a second company beside company 1 in a database (the demo's, as gerar makes it), for
// the tests that company 1's files, screens and postings read nothing of another company.
#pragma once

#include <filesystem>

namespace ambrel::teste {

// Copies every company-1 row of every table with CD_EMP to company 2, with other amounts (REAL columns
// times 3) and other names (RZ_, NM_ and DS_ columns), then adds fixtures/sped/segunda_empresa.sql (the
// company's own settings, links, audits and movement), and at last stores company 1's rows behind
// company 2's, so that a statement that takes the first row of any company takes company 2's.
// A table whose key leaves out CD_EMP gets no copy (a key of its own, an integer, is moved past
// company 1's instead).
void AcrescentaSegundaEmpresa(const std::filesystem::path& banco);

} // namespace ambrel::teste
