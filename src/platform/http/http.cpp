// The HTTP exchange over libcurl (see http.h).
#include "platform/http/http.h"

#include "platform/encoding.h"
#include "platform/erro.h"

#include "platform/http/curl_comum.h"
#include "platform/http/endereco.h"

#include <algorithm>
#include <cctype>

namespace ambrel::http {

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int kMaximoRedirecoes = 10;

struct Estado {
    CURL* handle = nullptr;
    const Limites* limites = nullptr;
    std::string corpo;
    bool conectado = false;
    curl_off_t enviados = -1, recebidos = -1;
    Relogio::time_point ultimoMovimento;
    bool ociosoDemais = false;
    bool grandeDemais = false;
};

size_t recebe(char* dados, size_t, size_t n, void* usuario)
{
    auto* e = static_cast<Estado*>(usuario);
    if (n > e->limites->tamanhoResposta - std::min(e->corpo.size(), e->limites->tamanhoResposta)) {
        e->grandeDemais = true;
        return 0; // ends the transfer
    }
    e->corpo.append(dados, n);
    return n;
}

// Ends the exchange once no byte has moved for the phase's limit. The connection's own limit
// covers the time before the connection stands.
int progresso(void* usuario, curl_off_t, curl_off_t recebidos, curl_off_t aEnviar, curl_off_t enviados)
{
    auto* e = static_cast<Estado*>(usuario);
    const auto agora = Relogio::now();
    if (!e->conectado) {
        curl_off_t preparado = 0; // microseconds until the request could start (TLS done)
        curl_easy_getinfo(e->handle, CURLINFO_PRETRANSFER_TIME_T, &preparado);
        e->ultimoMovimento = agora;
        if (preparado <= 0) return 0;
        e->conectado = true;
    }
    if (enviados != e->enviados || recebidos != e->recebidos) {
        e->enviados = enviados;
        e->recebidos = recebidos;
        e->ultimoMovimento = agora;
        return 0;
    }
    const bool enviando = aEnviar > 0 && enviados < aEnviar;
    const auto limite = enviando ? e->limites->envio : e->limites->recepcao;
    if (agora - e->ultimoMovimento >= limite) {
        e->ociosoDemais = true;
        return 1;
    }
    return 0;
}

// A description of the failure that names no host, port or path (curl's own buffer would).
std::string descricao(CURLcode codigo, const Estado& e)
{
    if (e.ociosoDemais) return "A operação excedeu o tempo limite";
    if (e.grandeDemais) return "A resposta do servidor excede o tamanho permitido";
    switch (codigo) {
    case CURLE_FILESIZE_EXCEEDED:
        return "A resposta do servidor excede o tamanho permitido";
    case CURLE_OPERATION_TIMEDOUT:
        return "A operação excedeu o tempo limite";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "O nome ou o endereço do servidor não pôde ser resolvido";
    case CURLE_COULDNT_CONNECT:
        return "Não foi possível estabelecer uma conexão com o servidor";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "A autoridade de certificação é inválida ou incorreta";
    case CURLE_SSL_CONNECT_ERROR:
        return "Ocorreu um erro na comunicação segura com o servidor";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return "A URL é inválida";
    case CURLE_TOO_MANY_REDIRECTS:
        return "O redirecionamento falhou porque excedeu o limite";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return "A conexão com o servidor foi encerrada de forma anormal";
    default:
        return curl_easy_strerror(codigo);
    }
}

bool comecaCom(const std::string& texto, const char* prefixo)
{
    const std::string p(prefixo);
    if (texto.size() < p.size()) return false;
    return std::equal(p.begin(), p.end(), texto.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The answer as UTF-8: a body declared as ISO-8859-1 or Windows-1252 is converted, any other is
// taken as UTF-8.
std::string textoResposta(std::string corpo, const char* tipo)
{
    if (!tipo) return corpo;
    std::string t(tipo);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t.find("charset=iso-8859-1") != std::string::npos ||
        t.find("charset=windows-1252") != std::string::npos)
        return enc::deCp1252(corpo);
    return corpo;
}

} // namespace

Resposta Envia(const Pedido& pedido)
{
    curl::inicia();
    curl::Easy h(curl_easy_init());
    if (!h) throw ErroSistema(kErroHttp, "Não foi possível criar o objeto de requisição");
    CURL* c = h.get();

    Estado estado;
    estado.handle = c;
    estado.limites = &pedido.limites;

    curl::Lista lista;
    auto acrescenta = [&](const std::string& linha) { curl::acrescenta(lista, linha); };
    bool temTipo = false;
    for (const auto& [nome, valor] : pedido.cabecalhos) {
        if (nome.find_first_of("\r\n:") != std::string::npos ||
            valor.find_first_of("\r\n") != std::string::npos)
            throw ErroSistema(kErroHttp, "O cabeçalho da requisição é inválido");
        if (comecaCom(nome, "content-type") && nome.size() == 12) temTipo = true;
        // "Name;" sends a header whose value is empty; "Name:" would remove it
        acrescenta(valor.empty() ? nome + ";" : nome + ": " + valor);
    }
    if (!temTipo) acrescenta("Content-Type:"); // no type of curl's own
    acrescenta("Expect:");                     // the body goes at once

    curl_easy_setopt(c, CURLOPT_URL, pedido.endereco.c_str());
    // A clear-text exchange with this machine's loopback goes straight to it, whatever proxy the
    // environment names: it would read the exchange, secrets included. https follows the environment.
    if (const auto partes = AnalisaEndereco(pedido.endereco); partes && partes->esquema == "http" && HostLoopback(partes->host))
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L); // redirects are judged below, one by one
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!pedido.certificadosCA.empty()) {
        // CAINFO replaces the built-in bundle; the system's folder keeps the usual authorities
        char* pasta = nullptr;
        curl_easy_getinfo(c, CURLINFO_CAPATH, &pasta);
        curl_easy_setopt(c, CURLOPT_CAPATH, pasta ? pasta : "/etc/ssl/certs");
        curl_easy_setopt(c, CURLOPT_CAINFO, pedido.certificadosCA.c_str());
    }
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    const Limites& l = pedido.limites;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(l.conexao.count()));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.tamanhoResposta));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progresso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &estado);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recebe);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &estado);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());

    if (pedido.metodo == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (pedido.metodo == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, pedido.corpo.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, pedido.metodo.c_str());
        if (!pedido.corpo.empty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, pedido.corpo.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
        }
    }

    // The whole exchange, redirects included, ends at one deadline.
    const auto prazo = Relogio::now() + l.conexao + l.envio + l.recepcao;
    const bool semCorpo = pedido.metodo == "GET" && pedido.corpo.empty();
    for (int redirecoes = 0;; ++redirecoes) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, resta.count())));
        estado.ultimoMovimento = Relogio::now();
        const CURLcode r = curl_easy_perform(c);
        if (r != CURLE_OK) throw ErroSistema(kErroHttp, descricao(r, estado));

        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        const char* destino = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &destino);
        if (!destino) {
            const char* tipo = nullptr;
            curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
            return Resposta{static_cast<int>(status), textoResposta(std::move(estado.corpo), tipo)};
        }
        // A redirect is followed only where it cannot carry the request anywhere else: a GET without
        // a body, to the same scheme, host and port. Anything else would re-send a body or the
        // headers (tokens, passwords) to a place the settings never named.
        const std::string proximo(destino);
        const auto de = AnalisaEndereco(pedido.endereco);
        const auto para = AnalisaEndereco(proximo);
        if (de && para && de->esquema == "https" && para->esquema != "https")
            throw ErroSistema(kErroHttp, "O redirecionamento para um endereço não seguro foi recusado");
        if (!semCorpo || !de || !para || para->temUsuario || de->esquema != para->esquema ||
            de->host != para->host || de->porta != para->porta)
            throw ErroSistema(kErroHttp, "O redirecionamento para outro endereço foi recusado");
        if (redirecoes >= kMaximoRedirecoes)
            throw ErroSistema(kErroHttp, descricao(CURLE_TOO_MANY_REDIRECTS, estado));
        curl_easy_setopt(c, CURLOPT_URL, proximo.c_str());
        estado.corpo.clear();
        estado.conectado = false;
        estado.enviados = estado.recebidos = -1;
    }
}

} // namespace ambrel::http
