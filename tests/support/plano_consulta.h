// Test support: the embedded engine's plan of a statement, to see that a query seeks by an index
// instead of scanning a table whose rows grow with the months.
#pragma once

#include <string>
#include <vector>

namespace ambrel::teste {

// Each step of the plan of `tsql` (translated as the program sends it) on the shared connection's
// embedded engine, one a line ("SEARCH T USING INDEX ..."); a statement that does not prepare fails the
// test.
std::vector<std::string> planoConsulta(const std::string& tsql);

} // namespace ambrel::teste
