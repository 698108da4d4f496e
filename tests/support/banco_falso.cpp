// The fake open-banking proxy and bank (see banco_falso.h).
#include "support/banco_falso.h"

#include "openbanking/conta_digital.h"
#include "platform/caminhos.h"
#include "platform/ini.h"

#include <httplib.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace ambrel::teste {

namespace {

// Plays the proxy and the bank on one local server. A single handler serves GET and POST: it
// records the request under mutex_, then picks the answer from the path and the public fields the
// test has set. Impl holds the server, its listening thread and the stop flag that delayed answers
// wait on. The destructor raises that flag before it stops the server and joins the thread.
bool mesmoNome(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The size test comes first: for a text shorter than the ending the unsigned subtraction would
// wrap and compare would throw.
bool terminaCom(const std::string& s, const std::string& fim)
{
    return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

// A self-signed certificate for 127.0.0.1 and localhost, valid for a day, with a fresh P-256 key.
struct Certificado {
    EVP_PKEY* chave = nullptr;
    X509* x509 = nullptr;
    Certificado()
    {
        chave = EVP_EC_gen("P-256");
        x509 = X509_new();
        if (!chave || !x509) throw std::runtime_error("certificate");
        // Versions count from zero, so 2 means X.509 v3, the version that allows the extensions
        // added below.
        X509_set_version(x509, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        // Validity starts a minute in the past, so a clock slightly behind still accepts the
        // certificate.
        X509_gmtime_adj(X509_getm_notBefore(x509), -60);
        X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
        X509_set_pubkey(x509, chave);
        X509_NAME* nome = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // The issuer is the subject's own name, as a self-signed certificate needs.
        X509_set_issuer_name(x509, nome);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x509, x509, nullptr, nullptr, 0);
        for (auto [nid, valor] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                  std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
            // The certificate stores a copy of the extension, so ours is freed right after.
            X509_add_ext(x509, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers every field set above; a later change
        // would invalidate it.
        if (!X509_sign(x509, chave, EVP_sha256())) throw std::runtime_error("certificate signature");
    }
    ~Certificado()
    {
        X509_free(x509);
        EVP_PKEY_free(chave);
    }
    std::string pem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, x509);
        char* dados = nullptr;
        // dados points into the BIO's own buffer, so the text is copied out before BIO_free.
        const long n = BIO_get_mem_data(bio, &dados);
        std::string r(dados, static_cast<size_t>(n));
        BIO_free(bio);
        return r;
    }
};

} // namespace

// Returns the first match in recorded order; an absent header and an empty one both give "", and
// quantos tells them apart.
std::string PedidoRecebido::cabecalho(const std::string& nome) const
{
    for (const auto& [n, v] : cabecalhos)
        if (mesmoNome(n, nome)) return v;
    return "";
}

size_t PedidoRecebido::quantos(const std::string& nome) const
{
    return static_cast<size_t>(std::count_if(cabecalhos.begin(), cabecalhos.end(),
                                             [&](const auto& c) { return mesmoNome(c.first, nome); }));
}

// This mutex guards only parando and is released while a handler waits on parar; the request list
// has its own lock, so pedidos() is not held up by a delayed answer.
struct BancoFalso::Impl {
    std::unique_ptr<httplib::Server> servidor;
    std::thread linha;
    std::mutex mutex;
    std::condition_variable parar;
    bool parando = false;
};

BancoFalso::BancoFalso(bool tls) : impl_(std::make_unique<Impl>()), tls_(tls)
{
    if (tls) {
        Certificado c;
        pem_ = c.pem();
        // The server's TLS context keeps its own references to the certificate and key, so c may
        // be destroyed at the end of this block.
        impl_->servidor = std::make_unique<httplib::SSLServer>(c.x509, c.chave);
    } else {
        impl_->servidor = std::make_unique<httplib::Server>();
    }
    auto& s = *impl_->servidor;
    // One request per connection, so no idle kept-alive connection holds a server thread.
    s.set_keep_alive_max_count(1);
    auto atende = [this](const httplib::Request& req, httplib::Response& res) {
        PedidoRecebido p{req.method, req.target, req.body, {}};
        for (const auto& [n, v] : req.headers)
            p.cabecalhos.emplace_back(n, v);
        {
            std::lock_guard trava(mutex_);
            pedidos_.push_back(p);
        }
        const std::string& caminho = req.path; // decoded
        const std::string json = "application/json";
        // Tested before the login path, so a scripted redirect catches the authentication POST as
        // well.
        if (req.method == "POST" && !redirecionaPosts.empty()) {
            res.set_redirect(redirecionaPosts, statusRedirecao);
        } else if (req.method == "POST" && terminaCom(caminho, "/api/v1/Auth/Authenticate")) {
            switch (login) {
            case Login::Token:
                res.set_content(R"({"token": ")" + tokenProxy + R"(", "expires_in": 3600})", json);
                break;
            case Login::Recusa401:
                res.status = 401;
                res.set_content(R"({"message":"Unauthorized"})", json);
                break;
            case Login::SemToken:
                res.set_content(R"({"message":"ok"})", json);
                break;
            case Login::NaoJson:
                res.set_content("<html>Service Unavailable</html>", "text/html");
                break;
            }
        } else if (req.method == "GET" && terminaCom(caminho, "/api/v1/AuthOpenBanking/Authorize")) {
            if (recusaAutorizacao || p.cabecalho("Authorization") != "Bearer " + tokenProxy) {
                res.status = 403;
                res.set_content(R"({"message":"Forbidden"})", json);
            } else {
                res.set_content(R"({"access_token": ")" + accessToken + R"(", "token_type": "Bearer"})",
                                json);
            }
        } else if (req.method == "GET" && req.target.find("/api/v1/payments/") != std::string::npos) {
            if (atrasoPagamentos.count() > 0) {
                std::unique_lock trava(impl_->mutex);
                // A wait on the condition rather than a sleep, so the destructor can cut a long
                // delay short.
                impl_->parar.wait_for(trava, atrasoPagamentos, [this] { return impl_->parando; });
            }
            // 17 is the length of "/api/v1/payments/". The id is cut from the raw target and
            // decoded afterwards, so "a%2Fb" arrives as "a/b"; the false leaves a "+" as it is.
            const std::string bruto = req.target.substr(req.target.find("/api/v1/payments/") + 17);
            const std::string id = httplib::detail::decode_url(bruto, false);
            // Runs before the lookup, so what the callback changes in pagamentos or redirecoes
            // already shapes this answer.
            if (antesDoPagamento) antesDoPagamento(id);
            const auto it = pagamentos.find(id);
            // A redirect wins over a scripted payment and needs no entry in pagamentos.
            if (redirecoes.count(id)) {
                res.set_redirect(redirecoes.at(id), statusRedirecao);
            } else if (it == pagamentos.end()) {
                res.status = 404;
                res.set_content(R"({"type":"srn:error:not_found"})", json);
            } else if (gotejamento.count() > 0) {
                res.status = it->second.first;
                // The provider runs after this handler has returned, so it shares ownership of a
                // copy of the body instead of referring to a local.
                auto corpo = std::make_shared<std::string>(it->second.second);
                res.set_chunked_content_provider(json, [this, corpo](size_t feito, httplib::DataSink& sink) {
                    std::unique_lock trava(impl_->mutex);
                    // Returning false abandons the transfer when the server is being destroyed.
                    if (impl_->parar.wait_for(trava, gotejamento, [this] { return impl_->parando; })) return false;
                    // feito is the number of bytes already sent: a 3-byte body is written at 0, 1
                    // and 2, and a fourth call, after one more wait, ends it.
                    if (feito >= corpo->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(corpo->data() + feito, 1);
                });
            } else {
                res.status = it->second.first;
                res.set_content(it->second.second, json);
            }
        } else if (req.method == "POST" && terminaCom(caminho, "/api/v1/dry_run/payments")) {
            res.status = statusSimulacao;
            res.set_content(corpoSimulacao, json);
        } else {
            res.status = 404;
        }
    };
    s.Get(".*", atende);
    s.Post(".*", atende);
    // Binding happens here, before the thread starts, so the port is known to base() and a failure
    // throws in the test's own thread.
    porta_ = s.bind_to_any_port("127.0.0.1");
    if (porta_ <= 0) throw std::runtime_error("fake bank: no port on 127.0.0.1");
    impl_->linha = std::thread([&s] { s.listen_after_bind(); });
    // stop() does nothing to a server not yet running, so the destructor must find it running
    for (int i = 0; i < 5000 && !s.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

BancoFalso::~BancoFalso()
{
    {
        // The flag changes under the lock so that a handler between testing it and going to sleep
        // cannot miss the notification. Handlers must be woken before stop() and join(), which
        // would otherwise last as long as the scripted delay.
        std::lock_guard trava(impl_->mutex);
        impl_->parando = true;
    }
    impl_->parar.notify_all();
    impl_->servidor->stop();
    impl_->linha.join();
}

std::string BancoFalso::base(const std::string& prefixo) const
{
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta_) + "/" + prefixo +
           "/";
}

void BancoFalso::configura(const std::string& senhaProxy) const
{
    const auto ini = std::filesystem::path(RetornaDiretorioWindows()) / "AMBREL.INI";
    GravaIni(kSecaoContaDigital,
             {{"CONTA_DIGITAL_URL_PROXY_PRODUCAO", base("proxy-prod")},
              {"CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO", base("proxy-dev")},
              {"CONTA_DIGITAL_URL_API_PRODUCAO", base("api-prod")},
              {"CONTA_DIGITAL_URL_API_SANDBOX", base("api-sandbox")},
              {"CONTA_DIGITAL_SENHA_PROXY", senhaProxy}},
             ini);
}

// Returns a copy made under the lock, so the test can walk it while further requests arrive.
std::vector<PedidoRecebido> BancoFalso::pedidos() const
{
    std::lock_guard trava(mutex_);
    return pedidos_;
}

} // namespace ambrel::teste
