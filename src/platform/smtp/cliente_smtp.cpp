// The SMTP component over libcurl (see cliente_smtp.h).
#include "platform/smtp/cliente_smtp.h"

#include "platform/encoding.h"
#include "platform/erro.h"

#include "platform/http/curl_comum.h"
#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ambrel {

namespace {

constexpr int kErroSmtp = -2147220973; // the number raised for a send that could not start

std::string apara(const std::string& s)
{
    const auto i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

std::vector<std::string> divide(const std::string& lista, const std::string& delimitador)
{
    std::vector<std::string> r;
    const std::string d = delimitador.empty() ? ";" : delimitador;
    size_t p = 0;
    for (;;) {
        const size_t q = lista.find(d, p);
        std::string item = apara(lista.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (!item.empty()) r.push_back(item);
        if (q == std::string::npos) break;
        p = q + d.size();
    }
    return r;
}

constexpr size_t kLinhaCabecalho = 998; // the most a header line may hold (RFC 5322)
constexpr size_t kLinhaPreferida = 78;  // where a header line is folded when it can be

bool textoSimples(const std::string& texto)
{
    for (unsigned char c : texto)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// A header value as RFC 2047 encoded words, one per line, each well within a line's length.
std::string palavrasCodificadas(const std::string& texto)
{
    std::string r;
    size_t p = 0;
    while (p < texto.size()) {
        size_t n = std::min<size_t>(45, texto.size() - p);
        // never split a UTF-8 sequence between two words
        while (n > 1 && p + n < texto.size() && (static_cast<unsigned char>(texto[p + n]) & 0xC0) == 0x80)
            --n;
        const QByteArray pedaco = QByteArray::fromStdString(texto.substr(p, n)).toBase64();
        r += (r.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") + pedaco.toStdString() + "?=";
        p += n;
    }
    return r;
}

// Text that a mail reader would take for an encoded word of its own ("=?charset?B?...?=") if it went
// as it is.
bool pareceCodificado(const std::string& texto)
{
    return texto.find("=?") != std::string::npos;
}

// "Name: text" for an unstructured header (the subject): plain printable ASCII is folded at its
// blanks, so that it unfolds to the same text; text with other characters, with "=?" (which a reader
// would decode), or with a run too long for one line, goes as encoded words. No line passes 998
// characters and no control character reaches the header.
std::string cabecalhoTexto(const std::string& nome, const std::string& texto)
{
    const std::string inicio = nome + ": ";
    if (!textoSimples(texto) || pareceCodificado(texto)) return inicio + palavrasCodificadas(texto);
    std::string r = inicio;
    size_t linha = inicio.size(), p = 0;
    bool linhaComTexto = false; // the current line holds some of the text already
    while (p < texto.size()) {
        // the next piece: the blanks before a word and the word; a fold goes before the blanks
        size_t fim = texto.find_first_not_of(' ', p);
        if (fim == std::string::npos) { // trailing blanks stay on the line they follow
            r += texto.substr(p);
            linha += texto.size() - p;
            break;
        }
        fim = std::min(texto.find(' ', fim), texto.size());
        const std::string pedaco = texto.substr(p, fim - p);
        if (linhaComTexto && linha + pedaco.size() > kLinhaPreferida) {
            r += "\r\n";
            linha = 0;
        }
        r += pedaco;
        linha += pedaco.size();
        linhaComTexto = true;
        if (linha > kLinhaCabecalho) return inicio + palavrasCodificadas(texto);
        p = fim;
    }
    return linha > kLinhaCabecalho ? inicio + palavrasCodificadas(texto) : r;
}

// An address that could change the dialogue or the headers: a line break, an angle bracket, a blank
// or another control character, or a length no path may have; or one that a mail reader would show
// as another address, "=?" starting an encoded word ("=?utf-8?B?ZXZpbA==?=@y.com" read as
// "evil@y.com"), although "=" and "?" may stand in a local part.
bool enderecoPerigoso(const std::string& e)
{
    constexpr size_t kMaximo = 254;
    if (e.size() > kMaximo || pareceCodificado(e)) return true;
    for (unsigned char c : e)
        if (c < 0x20 || c == 0x7F || c == ' ' || c == '<' || c == '>') return true;
    return false;
}

bool caractereLocal(unsigned char c)
{
    return std::isalnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) !=
                                  std::string_view::npos;
}

// The address's form, as EmailAddressValidation = 1 asks: local@domain, the local part of dot-separated
// words of the allowed characters, the domain of dot-separated labels of letters, digits and inner
// hyphens (an intranet name without a dot is a domain too).
bool formaValida(const std::string& e)
{
    const size_t arroba = e.rfind('@');
    if (arroba == std::string::npos || arroba == 0 || arroba + 1 == e.size()) return false;
    const std::string local = e.substr(0, arroba), dominio = e.substr(arroba + 1);
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string::npos) return false;
    for (unsigned char c : local)
        if (c != '.' && !caractereLocal(c)) return false;
    size_t p = 0;
    for (;;) {
        const size_t q = dominio.find('.', p);
        const std::string rotulo = dominio.substr(p, q == std::string::npos ? std::string::npos : q - p);
        if (rotulo.empty() || rotulo.size() > 63 || rotulo.front() == '-' || rotulo.back() == '-') return false;
        for (unsigned char c : rotulo)
            if (!std::isalnum(c) && c != '-') return false;
        if (q == std::string::npos) return true;
        p = q + 1;
    }
}

// A text as a message may show it: control characters as "?", a long one cut.
std::string textoVisivel(const std::string& e)
{
    std::string r;
    for (unsigned char c : e.substr(0, 80))
        r += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    return e.size() > 80 ? r + "..." : r;
}

// "To: a, b, c" folded so that no line passes the 998 characters a header line may have.
std::string cabecalhoDobrado(const std::string& nome, const std::vector<std::string>& enderecos)
{
    constexpr size_t kLinha = kLinhaCabecalho;
    std::string r = nome + ":";
    size_t linha = r.size();
    for (size_t i = 0; i < enderecos.size(); ++i) {
        const std::string item = enderecos[i] + (i + 1 < enderecos.size() ? "," : "");
        if (i > 0 && linha + 1 + item.size() > kLinha) {
            r += "\r\n";
            linha = 0;
        }
        r += " " + item;
        linha += 1 + item.size();
    }
    return r;
}

// "Content-Disposition: attachment; filename=..." for an attachment's file name (UTF-8). A name of
// plain characters goes quoted as it is (on a line of its own when long); any other (a control
// character, a quote, "=?", a non-ASCII letter) goes as RFC 2231 percent-encoded UTF-8, in
// continuations of short lines, so the name can never add a header line or pass a line's length.
std::string cabecalhoAnexo(const std::string& nome)
{
    const std::string inicio = "Content-Disposition: attachment;";
    if (textoSimples(nome) && nome.find_first_of("\"\\") == std::string::npos && !pareceCodificado(nome) &&
        nome.size() < 900) {
        const std::string parametro = "filename=\"" + nome + "\"";
        return inicio + (inicio.size() + 1 + parametro.size() <= kLinhaPreferida ? " " : "\r\n ") + parametro;
    }
    static const char* const kHex = "0123456789ABCDEF";
    std::vector<std::string> pedacos{""};
    for (unsigned char c : nome) {
        std::string item(1, static_cast<char>(c));
        if (!std::isalnum(c) &&
            std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) == std::string_view::npos)
            item = std::string{'%', kHex[c >> 4], kHex[c & 0xF]};
        if (pedacos.back().size() + item.size() > 54) pedacos.emplace_back();
        pedacos.back() += item;
    }
    if (pedacos.size() == 1) return inicio + "\r\n filename*=UTF-8''" + pedacos[0];
    std::string r = inicio;
    for (size_t i = 0; i < pedacos.size(); ++i)
        r += "\r\n filename*" + std::to_string(i) + "*=" + (i == 0 ? "UTF-8''" : "") + pedacos[i] +
             (i + 1 < pedacos.size() ? ";" : "");
    return r;
}

// The name an attachment goes under: its file name as UTF-8; a name of other bytes (a file named on a
// Windows machine) is read as Windows-1252.
std::string nomeAnexo(const std::string& caminho)
{
    const std::string nome = std::filesystem::path(caminho).filename().string();
    return enc::utf8Valido(nome) ? nome : enc::deCp1252(nome);
}

// The message's text as quoted-printable (RFC 2045), encoded here so that the message's size is known
// before it goes (the progress event counts on it): each line break of the text (CR LF, LF or CR) ends
// a line, a line runs to 76 characters at most with soft breaks, and "=", bytes outside printable
// ASCII and blanks at a line's end are encoded.
std::string quotedPrintable(const std::string& texto)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string r, linha;
    auto quebraSuave = [&](size_t proximo) {
        if (linha.size() + proximo > 75) {
            r += linha + "=\r\n";
            linha.clear();
        }
    };
    auto fechaLinha = [&] {
        // a blank at the end of a line would be lost on the way
        if (!linha.empty() && (linha.back() == ' ' || linha.back() == '\t')) {
            const unsigned char b = static_cast<unsigned char>(linha.back());
            linha.pop_back();
            quebraSuave(3);
            linha += std::string{'=', kHex[b >> 4], kHex[b & 0xF]};
        }
        r += linha + "\r\n";
        linha.clear();
    };
    for (size_t i = 0; i < texto.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            fechaLinha();
            continue;
        }
        const bool literal = (c >= 0x21 && c <= 0x7E && c != '=') || c == ' ' || c == '\t';
        const std::string item = literal ? std::string(1, static_cast<char>(c))
                                         : std::string{'=', kHex[c >> 4], kHex[c & 0xF]};
        quebraSuave(item.size());
        linha += item;
    }
    if (!linha.empty()) fechaLinha();
    return r;
}

struct Sessao {
    ClienteSmtp* cliente = nullptr;
    std::chrono::steady_clock::time_point prazo; // the send's deadline
    std::optional<std::chrono::steady_clock::time_point> quitEnviado;
    bool emAutenticacao = false;
    std::string ultimaRecusa; // the last refusal (4xx or 5xx) of the server
    std::string pendente;
    int32_t percentual = -1;
};

bool comando(const std::string& linha, const char* verbo)
{
    const std::string v(verbo);
    if (linha.size() < v.size()) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(linha[i])) != v[i]) return false;
    return linha.size() == v.size() || linha[v.size()] == ' ' || linha[v.size()] == '\r';
}

int depura(CURL*, curl_infotype tipo, char* dados, size_t n, void* usuario)
{
    auto* s = static_cast<Sessao*>(usuario);
    const std::string texto(dados, n);
    if (tipo == CURLINFO_HEADER_OUT) {
        if (comando(texto, "QUIT") && !s->quitEnviado) s->quitEnviado = std::chrono::steady_clock::now();
        if (comando(texto, "AUTH"))
            s->emAutenticacao = true;
        else
            for (const char* v : {"MAIL", "RCPT", "DATA", "QUIT", "EHLO", "HELO", "RSET", "NOOP", "STARTTLS"})
                if (comando(texto, v)) s->emAutenticacao = false;
        return 0;
    }
    if (tipo != CURLINFO_HEADER_IN) return 0;
    s->pendente += texto;
    size_t fim;
    while ((fim = s->pendente.find('\n')) != std::string::npos) {
        std::string linha = s->pendente.substr(0, fim);
        s->pendente.erase(0, fim + 1);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (s->emAutenticacao) continue; // the authentication exchange is never shown
        if (!linha.empty() && (linha[0] == '4' || linha[0] == '5')) s->ultimaRecusa = linha;
        if (s->cliente->Status) s->cliente->Status(linha);
    }
    return 0;
}

// The longest libcurl goes between two calls of the progress callback while it awaits a reply.
constexpr std::chrono::seconds kIntervaloProgresso{1};

int progresso(void* usuario, curl_off_t, curl_off_t, curl_off_t total, curl_off_t enviados)
{
    auto* s = static_cast<Sessao*>(usuario);
    if (s->quitEnviado) {
        // The closing QUIT that libcurl sends itself after a refusal awaits its reply under the
        // send's own limits: it ends within kEsperaQuit, and never past the deadline plus
        // kEsperaQuit, whether the reply comes or not (the refusal is the send's outcome already).
        const auto limite = std::min(*s->quitEnviado, s->prazo) + ClienteSmtp::kEsperaQuit;
        return std::chrono::steady_clock::now() + kIntervaloProgresso >= limite ? 1 : 0;
    }
    if (total <= 0) return 0;
    // the dots doubled at line starts go beyond the message's size
    const auto p = static_cast<int32_t>(std::min<curl_off_t>(100, enviados * 100 / total));
    if (p != s->percentual) {
        s->percentual = p;
        if (s->cliente->Progresso) s->cliente->Progresso(p);
    }
    return 0;
}

// A limit in whole seconds, rounded up and at least one (libcurl reads 0 as its own default).
long segundosInteiros(std::chrono::milliseconds ms)
{
    return static_cast<long>(std::max<long long>(1, (ms.count() + 999) / 1000));
}

// The server and port a send tries for SMTPHost ("host" or "host:port"; 25 when no port is given),
// as messages name them.
struct ServidorTentado {
    std::string nome, porta;
};

ServidorTentado servidorTentado(const std::string& host)
{
    ServidorTentado r{apara(host), "25"};
    if (CURLU* u = curl_url()) {
        if (curl_url_set(u, CURLUPART_URL, ("smtp://" + r.nome).c_str(), 0) == CURLUE_OK) {
            char* h = nullptr;
            char* p = nullptr;
            if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) r.nome = h;
            if (curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK && p) r.porta = p;
            curl_free(h);
            curl_free(p);
        }
        curl_url_cleanup(u);
    }
    r.nome = textoVisivel(r.nome);
    return r;
}

// "O servidor SMTP host:porta" for the failures of a dialogue under way.
std::string oServidor(const std::string& host)
{
    const ServidorTentado s = servidorTentado(host);
    return "O servidor SMTP " + s.nome + ":" + s.porta;
}

struct LiberaMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

struct LiberaMulti {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// Runs the send on a multi handle of its own and closes its connection, with the closing QUIT,
// before returning. libcurl sends QUIT when the connection cache closes the connection, and awaits
// its reply under the server-response limit alone (not the send's overall limit); the cache takes
// that limit from the last handle added to it, so the handle is added once more, with the QUIT's
// limit (`esperaQuit()` seconds), before the cache is closed.
CURLcode transfere(CURL* c, const std::function<long()>& esperaQuit)
{
    std::unique_ptr<CURLM, LiberaMulti> m(curl_multi_init());
    if (!m || curl_multi_add_handle(m.get(), c) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    int ativos = 1;
    CURLMcode mc = CURLM_OK;
    while (mc == CURLM_OK && ativos > 0) {
        mc = curl_multi_perform(m.get(), &ativos);
        if (mc == CURLM_OK && ativos > 0) mc = curl_multi_poll(m.get(), nullptr, 0, 100, nullptr);
    }
    CURLcode r = mc == CURLM_OK ? CURLE_FAILED_INIT : CURLE_OUT_OF_MEMORY;
    int restantes = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.get(), &restantes))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) r = msg->data.result;
    curl_multi_remove_handle(m.get(), c);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, esperaQuit());
    if (curl_multi_add_handle(m.get(), c) == CURLM_OK) curl_multi_remove_handle(m.get(), c);
    m.reset(); // QUIT, on a connection the send left open
    return r;
}

} // namespace

std::string ClienteSmtp::servidorEPorta(const std::string& host)
{
    const ServidorTentado s = servidorTentado(host);
    return s.nome + ", porta " + s.porta;
}

void ClienteSmtp::send()
{
    curl::inicia();
    if (apara(SMTPHost).empty()) throw ErroSistema(kErroServidor, "Servidor SMTP não informado");
    const std::vector<std::string> destinatarios = divide(Recipient, Delimiter);
    if (destinatarios.empty()) throw ErroSistema(kErroSmtp, "Nenhum destinatário informado");
    // Addresses go into the dialogue and the headers as they are: one that could add a command or a
    // header is refused before anything is sent, as the server refuses an address.
    const std::string emitente = apara(from);
    std::vector<std::string> enderecos = destinatarios;
    if (!emitente.empty()) enderecos.insert(enderecos.begin(), emitente);
    for (const auto& e : enderecos)
        if (enderecoPerigoso(e) || (EmailAddressValidation == 1 && !formaValida(e))) {
            if (Falha) Falha("Endereço de email inválido: " + textoVisivel(e));
            return;
        }
    const std::vector<std::string> anexos = divide(Attachment, Delimiter);
    for (const auto& a : anexos) {
        // a NUL would cut the path where the system reads it: another file would go
        std::ifstream f;
        if (a.find('\0') == std::string::npos) f.open(std::filesystem::path(a), std::ios::binary);
        std::error_code ec;
        if (!f.is_open() || !f || std::filesystem::is_directory(a, ec))
            throw ErroSistema(kErroSmtp, "Não foi possível ler o anexo " +
                                             textoVisivel(std::filesystem::path(a).filename().string()));
    }

    // With a user name: first with TLS required and the credentials; a server without STARTTLS
    // gets the mail again in plain SMTP without them.
    const bool autentica = !UserName.empty();
    // One deadline for the whole send, both attempts included, however slowly the server answers.
    const auto prazo = std::chrono::steady_clock::now() + limiteTotal;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
        if (resta.count() <= 0) {
            if (Falha) Falha(oServidor(SMTPHost) + " não respondeu em " + std::to_string(segundosInteiros(limiteTotal)) + " s.");
            return;
        }
        const bool comTls = autentica && tentativa == 0;
        curl::Easy h(curl_easy_init());
        if (!h) throw ErroSistema(kErroSmtp, "Não foi possível iniciar o envio");
        CURL* c = h.get();
        Sessao sessao;
        sessao.cliente = this;
        sessao.prazo = prazo;

        const std::string url = "smtp://" + SMTPHost;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limiteConexao.count()));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(resta.count()));
        // each reply is awaited within the time left (whole seconds, at least one)
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, segundosInteiros(resta));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        const long ocioso = static_cast<long>(std::max<long long>(1, limiteOcioso.count() / 1000));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, ocioso);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(comTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
        if (comTls) {
            curl_easy_setopt(c, CURLOPT_USERNAME, UserName.c_str());
            curl_easy_setopt(c, CURLOPT_PASSWORD, Password.c_str());
        }
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // feeds the status callback only, nothing printed
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, depura);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &sessao);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progresso);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sessao);

        const std::string remetente = "<" + emitente + ">";
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.c_str());
        curl::Lista rcpt;
        for (const auto& d : destinatarios)
            curl::acrescenta(rcpt, "<" + d + ">");
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

        curl::Lista cabecalhos;
        curl::acrescenta(cabecalhos,
                         "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString());
        curl::acrescenta(cabecalhos, "From: " + emitente);
        curl::acrescenta(cabecalhos, cabecalhoDobrado("To", destinatarios));
        curl::acrescenta(cabecalhos, cabecalhoTexto("Subject", Subject));
        curl::acrescenta(cabecalhos, "MIME-Version: 1.0");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());

        std::unique_ptr<curl_mime, LiberaMime> mime(curl_mime_init(c));
        curl_mimepart* texto = curl_mime_addpart(mime.get());
        const std::string corpo = quotedPrintable(Message);
        curl_mime_data(texto, corpo.data(), corpo.size());
        curl_mime_type(texto, "text/plain; charset=UTF-8");
        curl::Lista codificacao;
        curl::acrescenta(codificacao, "Content-Transfer-Encoding: quoted-printable");
        curl_mime_headers(texto, codificacao.release(), 1);
        for (const auto& a : anexos) {
            curl_mimepart* parte = curl_mime_addpart(mime.get());
            curl_mime_filedata(parte, a.c_str());
            curl_mime_filename(parte, nullptr); // the name goes in the header below, encoded
            curl_mime_type(parte, "application/octet-stream");
            curl_mime_encoder(parte, "base64");
            curl::Lista disposicao;
            curl::acrescenta(disposicao, cabecalhoAnexo(nomeAnexo(a)));
            curl_mime_headers(parte, disposicao.release(), 1);
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

        const CURLcode r = transfere(c, [&] {
            // within the time left, and kEsperaQuit at most after it
            const auto resto =
                std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
            return std::min(segundosInteiros(resto), static_cast<long>(kEsperaQuit.count()));
        });
        // microseconds to the end of the connection's phase (the greeting and EHLO included, under
        // the connection's limit); 0 when it never ended
        curl_off_t conectado = 0;
        curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &conectado);
        mime.reset();
        h.reset();
        if (r == CURLE_USE_SSL_FAILED && comTls) continue; // no STARTTLS: send without the credentials
        switch (r) {
        case CURLE_OK:
            if (sessao.percentual != 100 && Progresso) Progresso(100); // the whole message went
            if (Sucesso) Sucesso();
            return;
        case CURLE_COULDNT_RESOLVE_HOST:
            throw ErroSistema(kErroServidor, "O servidor SMTP não foi encontrado: " + servidorEPorta(SMTPHost));
        case CURLE_COULDNT_CONNECT:
            throw ErroSistema(kErroServidor,
                              "Não foi possível conectar ao servidor SMTP " + servidorEPorta(SMTPHost));
        case CURLE_URL_MALFORMAT:
            throw ErroSistema(kErroServidor, "O nome do servidor SMTP é inválido: " + textoVisivel(SMTPHost));
        case CURLE_OPERATION_TIMEDOUT: {
            // the limit that ran out: the whole send's, the connection's, or the silence's
            const long segundos = std::chrono::steady_clock::now() >= prazo ? segundosInteiros(limiteTotal)
                                  : conectado == 0                        ? segundosInteiros(limiteConexao)
                                                                          : ocioso;
            if (Falha) Falha(oServidor(SMTPHost) + " não respondeu em " + std::to_string(segundos) + " s.");
            return;
        }
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            // a server that said why before it closed the connection is quoted
            if (Falha)
                Falha(sessao.ultimaRecusa.empty() ? oServidor(SMTPHost) + " encerrou a conexão." : sessao.ultimaRecusa);
            return;
        default: {
            // the server's refusal when it gave one, otherwise the client's explanation
            const std::string explicacao =
                sessao.ultimaRecusa.empty() ? std::string(curl_easy_strerror(r)) : sessao.ultimaRecusa;
            if (Falha) Falha(explicacao);
            return;
        }
        }
    }
}

} // namespace ambrel
