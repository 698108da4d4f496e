// Addresses read through libcurl's URL API (see endereco.h).
#include "platform/http/endereco.h"

#include "platform/http/curl_comum.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace ambrel::http {

namespace {

struct LiberaUrl {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct LiberaTexto {
    void operator()(char* t) const { curl_free(t); }
};

std::optional<std::string> parte(CURLU* u, CURLUPart qual, unsigned int opcoes = 0)
{
    char* bruto = nullptr;
    if (curl_url_get(u, qual, &bruto, opcoes) != CURLUE_OK || !bruto) return std::nullopt;
    // libcurl allocates the text, so curl_free must release it; the owner does so even if building
    // the string throws.
    std::unique_ptr<char, LiberaTexto> dono(bruto);
    return std::string(bruto);
}

std::string minusculas(std::string s)
{
    // The lambda takes unsigned char because tolower is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

std::optional<PartesEndereco> AnalisaEndereco(const std::string& endereco)
{
    curl::inicia();
    std::unique_ptr<CURLU, LiberaUrl> u(curl_url());
    // No flag asks libcurl to guess a scheme, so text without one, such as "example.com/x", gives
    // nullopt.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, endereco.c_str(), 0) != CURLUE_OK) return std::nullopt;
    const auto esquema = parte(u.get(), CURLUPART_SCHEME);
    const auto host = parte(u.get(), CURLUPART_HOST);
    // With this flag libcurl fills in the scheme's usual port: 443 for an https address that names
    // none.
    const auto porta = parte(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!esquema || !host || host->empty()) return std::nullopt;
    PartesEndereco r;
    r.esquema = minusculas(*esquema);
    r.host = minusculas(*host);
    // The port stays 0 when libcurl knows no default for the scheme.
    r.porta = porta ? std::stol(*porta) : 0;
    r.temUsuario =
        parte(u.get(), CURLUPART_USER).has_value() || parte(u.get(), CURLUPART_PASSWORD).has_value();
    return r;
}

bool HostLoopback(const std::string& host)
{
    // The comparison is exact, so the host must come in the form AnalisaEndereco gives: lower
    // case, IPv6 in brackets.
    if (host == "localhost" || host == "[::1]") return true;
    // libcurl writes every IPv4 form (127.1, 0x7f.1, 2130706433) as four decimal numbers
    if (host.rfind("127.", 0) != 0) return false;
    // The prefix alone would accept a name like "127.0.0.1.example.com"; its letters fail the
    // digit test here.
    return host.find_first_not_of("0123456789.") == std::string::npos &&
           std::count(host.begin(), host.end(), '.') == 3;
}

} // namespace ambrel::http
