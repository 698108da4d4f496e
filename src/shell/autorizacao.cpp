// The refusing authorisation stand-in.
#include "shell/autorizacao.h"

#include "data/mensagens.h"

namespace ambrel {

// Keeps the two answers of an authorisation request and a default handler that zeroes the one
// concerned and warns the user.
int16_t gAutorizacaoAcao = 0;
int16_t gAutorizacaoProcedimento = 0;

std::function<void(const PedidoAutorizacao&)> gTelaAutorizacao = [](const PedidoAutorizacao& p) {
    if (p.simples)
        gAutorizacaoAcao = 0;
    else
        gAutorizacaoProcedimento = 0;
    MostraAdvertencia(kMsgAutorizacaoIndisponivel);
};

} // namespace ambrel
