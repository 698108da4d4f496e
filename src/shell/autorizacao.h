// Stand-in for the suite's supervisor-authorisation screens (outside components in the original).
// The rights check hands them the act to authorise and reads their answer from gAutorizacaoAcao
// (simple authorisation) or gAutorizacaoProcedimento (procedure or discount). This module has no
// supervisor credentials to check, so the stand-in refuses: it says so and leaves 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ambrel {

extern int16_t gAutorizacaoAcao;
extern int16_t gAutorizacaoProcedimento;

struct PedidoAutorizacao {
    bool simples = false;       // InicializaVariaveis(7) = 15
    int codigoProcedimento = 0; // IniciaVariaveis(...) = 7
    std::string descricao;
    int modo = 0;
    std::string nomeTela;
    int vendedor = 0;
    double desconto = 0;
};

// Shows the authorisation screen modally; it sets gAutorizacaoAcao or gAutorizacaoProcedimento.
// Replaceable (tests, or a real screen of the suite).
extern std::function<void(const PedidoAutorizacao&)> gTelaAutorizacao;

inline constexpr const char* kMsgAutorizacaoIndisponivel =
    "Autorização de supervisor não disponível neste módulo.";

} // namespace ambrel
