// MDL_StoneBanking (see stone_banking.h). Each routine catches its own failures, writes its fixed
// text and the failure's description to the log and returns its empty result.
#include "openbanking/stone_banking.h"

#include "openbanking/falhas.h"
#include "openbanking/json/json.h"
#include "platform/encoding.h"
#include "platform/erro.h"

#include <cstdio>

namespace ambrel {

using stone::protegido;

// Shared state of this client: leAmbiente rewrites it from AmbienteProducao() in
// StoneBanking_Autenticacao, GetResponse and PostRequest, before the base address is chosen.
// StoneBanking_GetToken does not refresh it itself and relies on the login it makes first.
bool gStoneProducao = false;

namespace {

const char* const kApi = "api/v1/";

void leAmbiente()
{
    gStoneProducao = AmbienteProducao();
}

} // namespace

// Each segment ends in '/' because GetResponse appends the identifier straight after it: "BOLETO"
// with "abc" gives "barcode_payment_invoices/abc". The match is exact, case included.
std::string SegmentoGet(std::string_view tipo)
{
    if (tipo == "BOLETO") return "barcode_payment_invoices/";
    if (tipo == "ENTRADA EXTRATO") return "statement/entries/";
    if (tipo == "EXTRATO") return "accounts/";
    if (tipo == "ORDEM PAGAMENTO") return "payments/";
    if (tipo == "LIMITES BOLETO") return "barcode_payment_invoices/limits/";
    if (tipo == "PDF BOLETO") return "exports/barcode_payment_invoices/";
    if (tipo == "TITULO") return "dda/electronic_payers/";
    return "";
}

// No '/' at the end here: PostRequest appends only the suffix, which has to bring its own
// separator.
std::string SegmentoPost(std::string_view tipo)
{
    if (tipo == "BOLETO") return "barcode_payment_invoices";
    if (tipo == "COMPROVANTE") return "receipts";
    if (tipo == "ORDEM PAGAMENTO") return "payments";
    if (tipo == "SIMULA PAGAMENTO") return "dry_run/payments";
    return "";
}

std::string TextoJson(std::string_view texto)
{
    std::string r = "\"";
    for (char ch : texto) {
        // Where char is signed, a UTF-8 byte from 0x80 up would be negative and pass the "< 0x20"
        // test below; the cast lets such bytes through unescaped.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            r += "\\\"";
            break;
        case '\\':
            r += "\\\\";
            break;
        case '\b':
            r += "\\b";
            break;
        case '\f':
            r += "\\f";
            break;
        case '\n':
            r += "\\n";
            break;
        case '\r':
            r += "\\r";
            break;
        case '\t':
            r += "\\t";
            break;
        default:
            if (c < 0x20) {
                char u[8];
                std::snprintf(u, sizeof u, "\\u%04x", c);
                r += u;
            } else {
                r += ch;
            }
        }
    }
    return r + "\"";
}

std::string SegmentoCaminho(std::string_view id)
{
    // Tested before the encoding because dots are unreserved and would pass unchanged: "." and
    // ".." are resolved as path steps, and an empty id would address the bare segment.
    if (id.empty() || id == "." || id == "..")
        throw ErroSistema(kErroBancoDados, "Identificador inválido para o endereço da requisição");
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    for (char ch : id) {
        const auto c = static_cast<unsigned char>(ch);
        // Spelled-out ranges keep the test independent of the locale. Other bytes are encoded one
        // at a time: "a/b" becomes "a%2Fb", and a two-byte UTF-8 letter becomes two %XX groups.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            r += ch;
        } else {
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    return r;
}

std::string StoneBanking_Autenticacao(const std::string& usuario, const std::string& senha)
{
    return protegido<std::string>("StoneBanking_Autenticacao(): ", [&]() -> std::string {
        leAmbiente();
        const auto cfg = LeConfiguracaoContaDigital();
        http::Pedido p;
        p.metodo = "POST";
        p.endereco = BaseProxy(cfg, gStoneProducao) + kApi + "Auth/Authenticate";
        p.cabecalhos = {{"Content-Type", "application/json"}};
        // TextoJson supplies the surrounding quotes, so the literals here have none; adding them
        // would break the body.
        p.corpo = "{\"userName\": " + TextoJson(usuario) + ",\"password\": " + TextoJson(senha) + "}";
        p.certificadosCA = cfg.certificadosCA;
        const http::Resposta r = http::Envia(p);
        if (r.status != 200) return "";
        return JsonParse(r.texto).Item("token").comoTexto();
    });
}

std::string StoneBanking_GetToken(const std::string& usuario)
{
    return protegido<std::string>("StoneBanking_GetToken(): ", [&]() -> std::string {
        const auto cfg = LeConfiguracaoContaDigital();
        // The login comes first for two reasons: its token authorizes the request below, and it
        // refreshes gStoneProducao, which BaseProxy needs for the address.
        const std::string tokenProxy = StoneBanking_Autenticacao(usuario, cfg.senhaProxy);
        if (tokenProxy.empty()) return "";
        http::Pedido p;
        p.metodo = "GET";
        p.endereco = BaseProxy(cfg, gStoneProducao) + kApi + "AuthOpenBanking/Authorize";
        p.cabecalhos = {{"Content-Type", "text/plain"}, {"Authorization", "Bearer " + tokenProxy}};
        p.certificadosCA = cfg.certificadosCA;
        const http::Resposta r = http::Envia(p);
        if (r.status != 200) return "";
        return JsonParse(r.texto).Item("access_token").comoTexto();
    });
}

RespostaStone GetResponse(const std::string& token, const std::string& tipo, const std::string& identificador,
                          const std::string& sufixo, const http::Limites& limites)
{
    // No object means that no answer was obtained. An answer with an error status is still
    // returned as an object, so callers have to test both the object and its status.
    if (token.empty()) return std::nullopt;
    return protegido<RespostaStone>("GetResponse: ", [&]() -> RespostaStone {
        leAmbiente();
        const auto cfg = LeConfiguracaoContaDigital();
        http::Pedido p;
        p.metodo = "GET";
        // Only the identifier is percent-encoded. The suffix goes in as given, so its caller must
        // encode it.
        p.endereco =
            BaseApi(cfg, gStoneProducao) + kApi + SegmentoGet(tipo) + SegmentoCaminho(identificador) + sufixo;
        p.cabecalhos = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}};
        p.limites = limites;
        p.certificadosCA = cfg.certificadosCA;
        return http::Envia(p);
    });
}

RespostaStone PostRequest(const std::string& token, const std::string& tipo,
                          const TabelaCabecalhos& cabecalhos, const std::string& corpo,
                          const std::string& sufixo, const http::Limites& limites)
{
    if (token.empty()) return std::nullopt;
    return protegido<RespostaStone>("PostRequest: ", [&]() -> RespostaStone {
        leAmbiente();
        const auto cfg = LeConfiguracaoContaDigital();
        http::Pedido p;
        p.metodo = "POST";
        p.endereco = BaseApi(cfg, gStoneProducao) + kApi + SegmentoPost(tipo) + sufixo;
        // Leaves out the last row, whatever it holds: three rows send rows 0 and 1. Writing i + 1
        // < size() instead of i < size() - 1 keeps an empty table from wrapping the unsigned size.
        // The Authorization header has to be in the table, as the token parameter is only tested
        // for being empty.
        for (size_t i = 0; i + 1 < cabecalhos.size(); ++i)
            p.cabecalhos.emplace_back(cabecalhos[i][0], cabecalhos[i][1]);
        p.corpo = corpo;
        p.limites = limites;
        p.certificadosCA = cfg.certificadosCA;
        return http::Envia(p);
    });
}

std::string ConverteLinhaDigitavel(const std::string& linha)
{
    // Code points, so that the lengths 47 and 48 count characters and not UTF-8 bytes.
    const std::u32string t = enc::codepoints(linha);
    // Positions count from 1 and include both ends: trecho(5, 9) is substr(4, 5).
    auto trecho = [&](size_t de, size_t ate) { return t.substr(de - 1, ate - de + 1); };
    if (t.size() == 47)
        return enc::utf8(trecho(1, 4) + trecho(33, 47) + trecho(5, 9) + trecho(11, 20) + trecho(22, 31));
    // Four blocks of 12, each losing its last digit (12, 24, 36 and 48): 4 x 11 = 44.
    if (t.size() == 48) return enc::utf8(trecho(1, 11) + trecho(13, 23) + trecho(25, 35) + trecho(37, 47));
    return linha;
}

RespostaStone StoneBanking_SimulaPagamento(const std::string& token, const std::string& idConta,
                                           const std::string& codigoBarras)
{
    if (token.empty()) return std::nullopt;
    return protegido<RespostaStone>("StoneBanking_SimulaPagamento: ", [&]() -> RespostaStone {
        // The empty third row is needed: PostRequest drops the last row, which would otherwise be
        // the Authorization header.
        const TabelaCabecalhos cabecalhos = {
            {"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}, {"", ""}};
        const std::string corpo =
            "{\"barcode\": " + TextoJson(codigoBarras) + ",\"account_id\": " + TextoJson(idConta) + "}";
        return PostRequest(token, "SIMULA PAGAMENTO", cabecalhos, corpo, "");
    });
}

} // namespace ambrel
