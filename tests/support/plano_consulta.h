// Test support: the embedded engine's plan of a statement, to see that a query seeks by an index
// instead of scanning a table whose rows grow with the months.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ambrel::teste {

// Each step of the plan of `tsql` (translated as the program sends it) on the shared connection's
// embedded engine, one a line ("SEARCH T USING INDEX ..."); a statement that does not prepare fails the
// test.
std::vector<std::string> planoConsulta(const std::string& tsql);
// The same of a statement already in the engine's own SQL (one the engine ran, as a trace gives it).
std::vector<std::string> planoExecutado(const std::string& sql);
// The statements the shared connection's embedded engine runs while `f` runs, in its own SQL, in order.
std::vector<std::string> instrucoesExecutadas(const std::function<void()>& f);

// A statement the engine ran and its plan, taken as it started (a temporary table it reads is there).
struct PlanoExecutado {
    std::string sql;
    std::vector<std::string> passos;
};
// The statements the shared connection's embedded engine runs while `f` runs whose text `escolhe`
// takes, each once, with its plan.
std::vector<PlanoExecutado> planosExecutados(const std::function<void()>& f,
                                             const std::function<bool(const std::string&)>& escolhe);

} // namespace ambrel::teste
