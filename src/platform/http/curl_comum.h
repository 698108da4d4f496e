// What the HTTP and SMTP stand-ins share over libcurl: the one global start of the library, owners
// of its handles and lists, and appending to a list.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace ambrel::curl {

// Starts libcurl once for the process.
void inicia();

struct LiberaEasy {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, LiberaEasy>;
using Lista = std::unique_ptr<curl_slist, LiberaLista>;

// Appends a line to the list; raises ErroSistema (7) when memory runs out.
void acrescenta(Lista& lista, const std::string& linha);

} // namespace ambrel::curl
