// How the open-banking routines end on a failure: one log line "Erro na rotina " + the routine's
// fixed text + the failure's description, and the routine's empty result. Nothing is shown.
#pragma once

#include "data/log_sql.h"
#include "platform/erro.h"

#include <exception>
#include <string>

namespace ambrel::stone {

inline void registraFalha(const char* rotina, const std::string& descricao)
{
    GravaLog(std::string("Erro na rotina ") + rotina + descricao);
}

// Runs one routine's body; any failure is logged under the routine's fixed text.
template <typename Resultado, typename Corpo> Resultado protegido(const char* rotina, Corpo&& corpo)
{
    try {
        return corpo();
    } catch (const ErroSistema& e) {
        registraFalha(rotina, e.descricao());
    } catch (const std::exception& e) {
        registraFalha(rotina, e.what());
    }
    return Resultado{};
}

} // namespace ambrel::stone
