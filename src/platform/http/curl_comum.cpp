// Shared libcurl helpers (see curl_comum.h).
#include "platform/http/curl_comum.h"

#include "platform/erro.h"

#include <mutex>

namespace ambrel::curl {

void inicia()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void acrescenta(Lista& lista, const std::string& linha)
{
    curl_slist* nova = curl_slist_append(lista.get(), linha.c_str());
    if (!nova) throw ErroSistema(7, "Memória insuficiente");
    // Appending to a non-empty list returns the same head, so ownership is released first; reset
    // alone would free the nodes it is about to hold.
    lista.release();
    lista.reset(nova);
}

} // namespace ambrel::curl
