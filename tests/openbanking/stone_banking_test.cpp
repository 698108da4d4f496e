// The open-banking client against the fake bank on 127.0.0.1.
#include "openbanking/json/json.h"
#include "openbanking/stone_banking.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/log_sql.h"
#include "platform/caminhos.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "support/banco_falso.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"
#include "support/porta_fechada.h"
#include "support/ui_roteirizada.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace ambrel;
using teste::BancoFalso;

namespace {

// Each fake bank's configura receives this text, and TheLogNeverHoldsSecrets searches the log for
// it, so it has to be one that no log line holds by chance.
constexpr const char* kSenha = "ABCDEFGH123456";

// GoogleTest builds a new fixture for each test, so the bank's list of requests starts empty and a
// test may count from index 0. The client is steered through INI keys and one database row, and
// its failures are read back from the log files, which is why SetUp turns the log on before it
// points the client at the bank.
class StoneBanking : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The path comes first because the next line writes to this file, and the switch has to be
        // in it before ReleSwitchLog reads it again.
        gCaminhoIni = banco_.ini();
        GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
        ReleSwitchLog(); // as the next opening of the connection would
        banco.configura(kSenha);
    }
    // The global outlives the fixture, while the path came from banco_, which is destroyed after
    // this; clearing it keeps the old path out of the next test.
    void TearDown() override { gCaminhoIni.clear(); }

    // Leaves at most one row for the key. A null pointer stops after the DELETE, so there is no
    // row, while "" inserts a row with an empty value; the environment test needs both cases.
    static void ambiente(const char* valor)
    {
        ExecutaComando("DELETE FROM PRC_EMP_CONFIG WHERE CD_CHAVE = 'CONTA_DIGITAL_AMBIENTE'");
        if (valor)
            ExecutaComando("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, "
                           "'CONTA_DIGITAL_AMBIENTE', " +
                           TextoSql(valor) + ")");
    }
    // Writes to AMBREL.INI in the Windows directory, not to the file in gCaminhoIni. Tests call it
    // between two requests and expect the next request to use the new value.
    static void configura(const char* chave, const std::string& valor)
    {
        GravaIni("ContaDigital", chave, valor,
                 std::filesystem::path(RetornaDiretorioWindows()) / "AMBREL.INI");
    }
    // Every log entry's text (after "yyyy-mm-dd hh:mm:ss - ") that is not a statement of the data
    // helpers.
    std::vector<std::string> linhasLog() const
    {
        // Tests compare the result in order and look at back() for the newest entry. That order
        // holds within one log file; directory_iterator promises none between several.
        std::vector<std::string> r;
        const auto pasta = DiretorioPrograma() / "Logs";
        if (!std::filesystem::exists(pasta)) return r;
        for (const auto& f : std::filesystem::directory_iterator(pasta)) {
            const std::string bytes = enc::deCp1252(teste::leBytes(f.path()));
            size_t p = 0;
            // The dashes of the date have no spaces around them, so the first " - " of a line ends
            // its timestamp. If the last line has no "\r\n", fim is npos: substr then takes the
            // rest and the next find ends the loop.
            while ((p = bytes.find(" - ", p)) != std::string::npos) {
                const size_t fim = bytes.find("\r\n", p);
                std::string linha = bytes.substr(p + 3, fim - p - 3);
                // rfind with position 0 is a starts-with test and is case-sensitive, hence both
                // spellings of select.
                if (linha.rfind("Select", 0) != 0 && linha.rfind("SELECT", 0) != 0 &&
                    linha.rfind("INSERT", 0) != 0)
                    r.push_back(linha);
                // Going on from the line's end keeps a " - " inside an entry's own text from being
                // taken for another entry.
                p = fim;
            }
        }
        return r;
    }
    // Unlike linhasLog, this keeps the SQL statements and the timestamps, so a secret written by
    // the data helpers would be found too.
    std::string logInteiro() const
    {
        std::string r;
        const auto pasta = DiretorioPrograma() / "Logs";
        if (std::filesystem::exists(pasta))
            for (const auto& f : std::filesystem::directory_iterator(pasta))
                r += enc::deCp1252(teste::leBytes(f.path()));
        return r;
    }

    // Declared before banco, so it is built first and destroyed last; SetUp takes the INI path
    // from it. Mind the underscore: banco_ is the database, banco the fake bank.
    teste::BancoTeste banco_;
    BancoFalso banco;
    teste::UIRoteirizada ui_;
};

} // namespace

TEST_F(StoneBanking, TokenThenRequestsByteForByte)
{
    // Replaces kSenha by a short password so that the login body can be compared whole below.
    configura("CONTA_DIGITAL_SENHA_PROXY", "P");
    // One call makes two requests: a POST of user and password that yields PROXY-TOKEN-1, then a
    // GET that presents it as bearer and yields ACCESS-TOKEN-1. They are p[0] and p[1] below.
    EXPECT_EQ(StoneBanking_GetToken("U"), "ACCESS-TOKEN-1");
    EXPECT_FALSE(gStoneProducao);

    banco.pagamentos["X"] = {200, R"({"status":"FINISHED"})"};
    // Unescaped, the slash would split the identifier into two segments and the question mark
    // would start a query; the bank finds this entry only if it arrives as a%2Fb%3Fc%20d.
    banco.pagamentos["a/b?c d"] = {200, R"({"status":"SCHEDULED"})"};
    const RespostaStone ordem = GetResponse("TK", "ORDEM PAGAMENTO", "X", "");
    ASSERT_TRUE(ordem);
    EXPECT_EQ(ordem->status, 200);
    EXPECT_EQ(JsonParse(ordem->texto).Item("status").comoTexto(), "FINISHED");
    const RespostaStone segmento = GetResponse("TK", "ORDEM PAGAMENTO", "a/b?c d", "");
    ASSERT_TRUE(segmento);
    EXPECT_EQ(segmento->status, 200) << "the identifier arrives as one segment";
    // The kind is matched case-sensitively. In lower case it is unknown, so the path is just base,
    // identifier and suffix, "X/fim". The bank's 404 still comes back as an answer, since a status
    // is not a failure of the exchange.
    const RespostaStone semSegmento = GetResponse("TK", "ordem pagamento", "X", "/fim");
    ASSERT_TRUE(semSegmento);
    EXPECT_EQ(semSegmento->status, 404);

    // Of the three header rows X-Dois is the last and is dropped, so a caller without extra
    // headers passes a dummy row, as {{"", ""}} in other tests. The suffix "?x=1" is appended as
    // it stands, without the escaping an identifier gets.
    const RespostaStone post =
        PostRequest("TK", "COMPROVANTE", {{"Content-Type", "text/plain"}, {"X-Um", "1"}, {"X-Dois", "2"}},
                    "corpo", "?x=1");
    ASSERT_TRUE(post);
    const RespostaStone simulacao = StoneBanking_SimulaPagamento("TK", "A", "B");
    ASSERT_TRUE(simulacao);
    EXPECT_EQ(simulacao->status, 201);
    EXPECT_EQ(simulacao->texto, banco.corpoSimulacao);

    const auto p = banco.pedidos();
    // ASSERT rather than EXPECT, because the lines below index up to p[6]: two requests for the
    // token, three GETs, one POST and the simulation.
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].metodo, "POST");
    EXPECT_EQ(p[0].alvo, "/proxy-dev/api/v1/Auth/Authenticate");
    EXPECT_EQ(p[0].corpo, R"({"userName": "U","password": "P"})");
    EXPECT_EQ(p[0].cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(p[1].metodo, "GET");
    EXPECT_EQ(p[1].alvo, "/proxy-dev/api/v1/AuthOpenBanking/Authorize");
    EXPECT_EQ(p[1].cabecalho("Content-Type"), "text/plain");
    EXPECT_EQ(p[1].cabecalho("Authorization"), "Bearer PROXY-TOKEN-1");
    EXPECT_EQ(p[1].corpo, "");
    EXPECT_EQ(p[2].metodo, "GET");
    EXPECT_EQ(p[2].alvo, "/api-sandbox/api/v1/payments/X");
    EXPECT_EQ(p[2].cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(p[2].cabecalho("Authorization"), "Bearer TK");
    EXPECT_EQ(p[3].alvo, "/api-sandbox/api/v1/payments/a%2Fb%3Fc%20d");
    EXPECT_EQ(p[4].alvo, "/api-sandbox/api/v1/X/fim") << "an unknown kind adds no segment";
    EXPECT_EQ(p[5].metodo, "POST");
    EXPECT_EQ(p[5].alvo, "/api-sandbox/api/v1/receipts?x=1");
    EXPECT_EQ(p[5].corpo, "corpo");
    EXPECT_EQ(p[5].cabecalho("Content-Type"), "text/plain");
    EXPECT_EQ(p[5].cabecalho("X-Um"), "1");
    EXPECT_EQ(p[5].quantos("X-Dois"), 0u) << "the table's last row is never sent";
    EXPECT_EQ(p[6].alvo, "/api-sandbox/api/v1/dry_run/payments");
    EXPECT_EQ(p[6].corpo, R"({"barcode": "B","account_id": "A"})");
    EXPECT_EQ(p[6].cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(p[6].cabecalho("Authorization"), "Bearer TK");
    // A header given both by default and by a table could go out twice; cabecalho alone would not
    // show that.
    EXPECT_EQ(p[6].quantos("Content-Type"), 1u);
    // The 404 above leaves no entry either; the log is for exchanges that gave no answer.
    EXPECT_TRUE(linhasLog().empty());
}

TEST_F(StoneBanking, ValuesAreEscapedInRequestBodies)
{
    // a pasted bar code with quotes cannot add members to the payment request
    const std::string codigo = R"(123", "amount": 1, "x": "\)";
    // Holds a backslash, a quote, a line feed, a control character and a non-ASCII letter. The
    // first four may not stand raw inside a JSON string, and the last has to survive the round
    // trip unchanged.
    const std::string conta = "conta\\\"\n\x01ç";
    ASSERT_TRUE(StoneBanking_SimulaPagamento("TK", conta, codigo));
    configura("CONTA_DIGITAL_SENHA_PROXY", R"(p"w\d)");
    StoneBanking_GetToken(R"(us"er)");
    const auto p = banco.pedidos();
    // The simulation is p[0], the login p[1] and the authorization p[2].
    ASSERT_EQ(p.size(), 3u);
    const ValorJson simulacao = JsonParse(p[0].corpo);
    EXPECT_EQ(gJsonErro, "");
    // Two members, not three or more: the quotes in codigo did not close the string and let
    // "amount" in.
    EXPECT_EQ(simulacao.Count(), 2);
    EXPECT_EQ(simulacao.Item("barcode").comoTexto(), codigo);
    EXPECT_EQ(simulacao.Item("account_id").comoTexto(), conta);
    const ValorJson login = JsonParse(p[1].corpo);
    EXPECT_EQ(login.Count(), 2);
    EXPECT_EQ(login.Item("userName").comoTexto(), R"(us"er)");
    EXPECT_EQ(login.Item("password").comoTexto(), R"(p"w\d)");
}

TEST_F(StoneBanking, ProxyRefusalsGiveTheEmptyToken)
{
    struct Caso {
        BancoFalso::Login login;
        bool recusaAutorizacao;
        // Requests expected from this one call: 1 when the login already fails, 2 when the login
        // gives a token and the authorization is refused.
        size_t pedidos;
        // Start of the expected log line, or nullptr for a refusal that leaves none. Of these
        // cases only the login answer that is not JSON is logged.
        const char* log;
    };
    const Caso casos[] = {
        {BancoFalso::Login::Recusa401, false, 1, nullptr},
        {BancoFalso::Login::SemToken, false, 1, nullptr},
        {BancoFalso::Login::NaoJson, false, 1, "Erro na rotina StoneBanking_Autenticacao(): "},
        {BancoFalso::Login::Token, true, 2, nullptr},
    };
    // The bank's requests and the log both grow over the whole loop, so these totals let each case
    // look at its own share.
    size_t antes = 0, linhas = 0;
    for (const auto& c : casos) {
        banco.login = c.login;
        banco.recusaAutorizacao = c.recusaAutorizacao;
        EXPECT_EQ(StoneBanking_GetToken("U"), "");
        EXPECT_EQ(banco.pedidos().size() - antes, c.pedidos);
        antes = banco.pedidos().size();
        auto log = linhasLog();
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(linhas));
        linhas += log.size();
        if (c.log) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].rfind(c.log, 0), 0u) << log[0];
        } else {
            // GoogleTest evaluates the streamed message only when the check fails, and then log
            // has an element, so log[0] does not read an empty vector.
            EXPECT_TRUE(log.empty()) << log[0];
        }
    }
    // an empty token sends nothing and logs nothing
    EXPECT_FALSE(GetResponse("", "ORDEM PAGAMENTO", "X", ""));
    EXPECT_FALSE(PostRequest("", "SIMULA PAGAMENTO", {{"", ""}}, "{}", ""));
    EXPECT_FALSE(StoneBanking_SimulaPagamento("", "A", "B"));
    EXPECT_EQ(banco.pedidos().size(), antes);
    // The one line is that of the NaoJson case; the three calls with an empty token added none.
    EXPECT_EQ(linhasLog().size(), 1u);
}

TEST_F(StoneBanking, FailuresEndInTheLogLineAndNoAnswer)
{
    banco.pagamentos["LENTO"] = {200, "{}"};
    // The bank answers after 4 s and the limits add up to 3 s. Ending before 3.5 s therefore shows
    // that the client gave up by itself and did not wait for the answer.
    banco.atrasoPagamentos = std::chrono::milliseconds(4000);
    const http::Limites curtos{std::chrono::seconds(1), std::chrono::seconds(1), std::chrono::seconds(1)};
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "LENTO", "", curtos));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(3500));

    // URL rules resolve a ".." segment by dropping the one before it, and percent-encoding leaves
    // dots alone, so this identifier is refused before anything is sent. The empty one, which
    // would address the whole collection, is refused likewise.
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "..", ""));
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "", ""));

    const teste::PortaFechada fechada;
    configura("CONTA_DIGITAL_URL_API_SANDBOX",
              "http://127.0.0.1:" + std::to_string(fechada.porta()) + "/api/");
    EXPECT_FALSE(PostRequest("TK", "SIMULA PAGAMENTO", {{"", ""}}, "{}", "", curtos));
    configura("CONTA_DIGITAL_URL_API_SANDBOX", "http://bank.example/api/");
    EXPECT_FALSE(StoneBanking_SimulaPagamento("TK", "A", "B"));
    // The same working address without its final slash. The client appends "api/v1/..." directly
    // to the base, so the slash is required.
    configura("CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO",
              banco.base("proxy-dev").substr(0, banco.base("proxy-dev").size() - 1));
    EXPECT_EQ(StoneBanking_GetToken("U"), "");
    // Both bases and the delay are put back so that the next order reaches the bank and the 500 is
    // what gets tested.
    configura("CONTA_DIGITAL_URL_PROXY_DESENVOLVIMENTO", banco.base("proxy-dev"));
    configura("CONTA_DIGITAL_URL_API_SANDBOX", banco.base("api-sandbox"));
    banco.atrasoPagamentos = std::chrono::milliseconds(0);
    banco.pagamentos["RUIM"] = {500, "<html>erro</html>"};
    const RespostaStone ruim = GetResponse("TK", "ORDEM PAGAMENTO", "RUIM", "");
    ASSERT_TRUE(ruim) << "the status is the caller's to judge";
    EXPECT_EQ(ruim->status, 500);

    const std::string base = "A configuração CONTA_DIGITAL_URL_";
    const std::string fim = " (seção ContaDigital de AMBREL.INI) não é um endereço https terminado em \"/\"";
    // In order of the calls: slow answer, "..", empty identifier, closed port, http host, missing
    // slash. The simulation is logged as PostRequest because it goes through it, and the 500 has
    // no line.
    const std::vector<std::string> esperado = {
        "Erro na rotina GetResponse: A operação excedeu o tempo limite",
        "Erro na rotina GetResponse: Identificador inválido para o endereço da requisição",
        "Erro na rotina GetResponse: Identificador inválido para o endereço da requisição",
        "Erro na rotina PostRequest: Não foi possível estabelecer uma conexão com o servidor",
        "Erro na rotina PostRequest: " + base + "API_SANDBOX" + fim,
        "Erro na rotina StoneBanking_Autenticacao(): " + base + "PROXY_DESENVOLVIMENTO" + fim,
    };
    EXPECT_EQ(linhasLog(), esperado);
    const auto p = banco.pedidos();
    EXPECT_EQ(p.size(), 2u) << "only the slow order and the failing one reached the bank";
}

TEST_F(StoneBanking, ATricklingOrHugeAnswerEndsTheExchange)
{
    // one byte every 100 ms keeps every phase alive: only the whole exchange's deadline (1+1+1 s) ends it
    banco.pagamentos["GOTAS"] = {200, std::string(100, ' ')};
    banco.gotejamento = std::chrono::milliseconds(100);
    const http::Limites curtos{std::chrono::seconds(1), std::chrono::seconds(1), std::chrono::seconds(1)};
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "GOTAS", "", curtos));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(8000));
    // Without this reset the large bodies below would trickle too and run into the deadline
    // instead of the size cap.
    banco.gotejamento = std::chrono::milliseconds(0);

    // an answer beyond the cap is not read whole; one just within it is
    const http::Limites padrao;
    // The two sizes lie on either side of the boundary: tamanhoResposta itself is still accepted,
    // one byte more is refused.
    banco.pagamentos["GRANDE"] = {200, std::string(padrao.tamanhoResposta + 1, 'x')};
    banco.pagamentos["CABE"] = {200, std::string(padrao.tamanhoResposta, 'x')};
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "GRANDE", ""));
    const RespostaStone cabe = GetResponse("TK", "ORDEM PAGAMENTO", "CABE", "");
    ASSERT_TRUE(cabe);
    EXPECT_EQ(cabe->texto.size(), padrao.tamanhoResposta);

    EXPECT_EQ(linhasLog(), (std::vector<std::string>{
                               "Erro na rotina GetResponse: A operação excedeu o tempo limite",
                               "Erro na rotina GetResponse: A resposta do servidor excede o tamanho permitido",
                           }));
}

TEST_F(StoneBanking, EnvironmentChoosesTheBasesAtEachRequest)
{
    struct Caso {
        const char* valor; // nullptr: no row
        bool producao;
    };
    // The results fit a reading of the leading number, where anything but zero means production:
    // "1abc" counts as 1 and " 2" as 2, while "", "x" and a missing row count as 0.
    const Caso casos[] = {{nullptr, false}, {"", false},    {"0", false}, {"x", false},
                          {"1", true},      {"1abc", true}, {" 2", true}};
    for (const auto& c : casos) {
        ambiente(c.valor);
        const size_t antes = banco.pedidos().size();
        EXPECT_EQ(StoneBanking_GetToken("U"), "ACCESS-TOKEN-1");
        EXPECT_EQ(gStoneProducao, c.producao) << (c.valor ? c.valor : "(none)");
        EXPECT_TRUE(GetResponse("TK", "BOLETO", "1", ""));
        const auto p = banco.pedidos();
        // Two requests for the token and one for the slip. The count before the call is the
        // offset, as the list keeps the requests of earlier cases.
        ASSERT_EQ(p.size(), antes + 3);
        const std::string proxy = c.producao ? "/proxy-prod/" : "/proxy-dev/";
        const std::string api = c.producao ? "/api-prod/" : "/api-sandbox/";
        EXPECT_EQ(p[antes].alvo.rfind(proxy, 0), 0u) << p[antes].alvo;
        EXPECT_EQ(p[antes + 1].alvo.rfind(proxy, 0), 0u) << p[antes + 1].alvo;
        EXPECT_EQ(p[antes + 2].alvo, api + "api/v1/barcode_payment_invoices/1");
    }
}

TEST_F(StoneBanking, TheLogNeverHoldsSecrets)
{
    StoneBanking_GetToken("U");
    // Three kinds of exchange feed the log: a good login, a login answer that cannot be parsed,
    // and further down a connection that fails with a telling base address.
    banco.login = BancoFalso::Login::NaoJson;
    StoneBanking_GetToken("U");
    banco.login = BancoFalso::Login::Token;
    banco.pagamentos["X"] = {200, R"({"status":"X-BODY-MARK"})"};
    GetResponse("ACCESS-TOKEN-1", "ORDEM PAGAMENTO", "X", "");
    const teste::PortaFechada fechada;
    configura("CONTA_DIGITAL_URL_API_SANDBOX",
              "http://127.0.0.1:" + std::to_string(fechada.porta()) + "/secret-base/");
    GetResponse("ACCESS-TOKEN-1", "ORDEM PAGAMENTO", "X", "");
    const std::string log = logInteiro();
    // Both failures must have been logged first; against an empty log the search below would pass
    // without proving anything.
    ASSERT_NE(log.find("Erro na rotina StoneBanking_Autenticacao(): "), std::string::npos);
    ASSERT_NE(log.find("Erro na rotina GetResponse: "), std::string::npos);
    for (const std::string& segredo :
         {std::string(kSenha), std::string("PROXY-TOKEN-1"), std::string("ACCESS-TOKEN-1"),
          std::string("X-BODY-MARK"), std::string("Service Unavailable"), std::string("userName"),
          std::string("127.0.0.1"), std::string("secret-base"), std::string("proxy-dev")})
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo;
}

TEST_F(StoneBanking, HttpsNeedsTheInstallationsAuthority)
{
    BancoFalso seguro(true);
    // Points the client's settings at the https bank; from here on banco should receive nothing.
    seguro.configura(kSenha);
    EXPECT_EQ(StoneBanking_GetToken("U"), "");
    ASSERT_EQ(linhasLog().size(), 1u);
    EXPECT_EQ(
        linhasLog()[0],
        "Erro na rotina StoneBanking_Autenticacao(): A autoridade de certificação é inválida ou incorreta");
    // The certificate is rejected during the TLS handshake, so the password in the login body has
    // not left the client.
    EXPECT_TRUE(seguro.pedidos().empty());

    teste::PastaTemporaria pasta;
    teste::gravaBytes(pasta / "ca.pem", seguro.certificadoPem());
    // The authority is picked up at the next request, without restarting anything: the same call
    // that failed above now succeeds.
    configura("CertificadosCA", (pasta / "ca.pem").string());
    EXPECT_EQ(StoneBanking_GetToken("U"), "ACCESS-TOKEN-1");
    EXPECT_EQ(seguro.pedidos().size(), 2u);

    // a redirect never leads from https to http
    banco.pagamentos["X"] = {200, "{}"};
    // The target exists and would answer 200, so a client that followed the redirect would return
    // an answer and fail the next check.
    seguro.redirecoes["X"] = banco.base("api-sandbox") + "api/v1/payments/X";
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "X", ""));
    EXPECT_TRUE(banco.pedidos().empty());
    EXPECT_EQ(linhasLog().back(),
              "Erro na rotina GetResponse: O redirecionamento para um endereço não seguro foi recusado");
}

namespace {

// Proxy variables of the environment, set for a test's life and put back after it.
class AmbienteProxy {
  public:
    explicit AmbienteProxy(const std::string& endereco)
    {
        for (const char* nome : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"}) {
            const char* v = std::getenv(nome);
            // Keeps a copy, as setenv may invalidate the pointer from getenv. The optional tells
            // an unset variable from an empty one, so the destructor can unset the first and
            // restore the second.
            antes_.emplace_back(nome, v ? std::optional<std::string>(v) : std::nullopt);
            if (std::string(nome).find("no_") == 0 || std::string(nome).find("NO_") == 0)
                unsetenv(nome);
            else
                setenv(nome, endereco.c_str(), 1);
        }
    }
    ~AmbienteProxy()
    {
        for (const auto& [nome, valor] : antes_)
            valor ? setenv(nome.c_str(), valor->c_str(), 1) : unsetenv(nome.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> antes_;
};

} // namespace

// The http exchange on this machine's loopback goes straight to it: a proxy named in the environment
// receives nothing (the login's body holds the proxy password). https follows the environment.
TEST_F(StoneBanking, ALoopbackHttpExchangeNeverGoesThroughAProxy)
{
    BancoFalso proxy; // stands in for the environment's proxy
    {
        // Its scope ends with the block, which restores the variables before the https part
        // begins.
        AmbienteProxy ambiente("http://127.0.0.1:" + std::to_string(proxy.porta()));
        EXPECT_EQ(StoneBanking_GetToken("U"), "ACCESS-TOKEN-1");
        banco.pagamentos["X"] = {200, R"({"status":"FINISHED"})"};
        EXPECT_TRUE(GetResponse("TK", "ORDEM PAGAMENTO", "X", ""));
        EXPECT_EQ(banco.pedidos().size(), 3u);
        EXPECT_TRUE(proxy.pedidos().empty()) << proxy.pedidos().front().alvo;
    }
    // https goes through the proxy the environment names (here a port that refuses connections)
    BancoFalso seguro(true);
    seguro.configura(kSenha);
    teste::PastaTemporaria pasta;
    teste::gravaBytes(pasta / "ca.pem", seguro.certificadoPem());
    configura("CertificadosCA", (pasta / "ca.pem").string());
    const teste::PortaFechada fechada;
    {
        AmbienteProxy ambiente("http://127.0.0.1:" + std::to_string(fechada.porta()));
        EXPECT_EQ(StoneBanking_GetToken("U"), "");
        // With the proxy's port closed, the client does not fall back to a direct connection.
        EXPECT_TRUE(seguro.pedidos().empty());
    }
    // The settings are unchanged and only the environment was restored, so the failure above was
    // due to the proxy.
    EXPECT_EQ(StoneBanking_GetToken("U"), "ACCESS-TOKEN-1");
    EXPECT_EQ(seguro.pedidos().size(), 2u);
    EXPECT_TRUE(proxy.pedidos().empty());
}

TEST_F(StoneBanking, RedirectsNeverCarryABodyOrATokenElsewhere)
{
    BancoFalso outro; // another server: the same loopback, another port
    const std::string recusa = "O redirecionamento para outro endereço foi recusado";
    // every POST, whatever the redirect's kind, to the other server or back to the same one
    for (int status : {301, 302, 303, 307, 308})
        for (const std::string& destino : {outro.base("api-sandbox") + "api/v1/dry_run/payments",
                                           banco.base("api-sandbox") + "api/v1/dry_run/payments"}) {
            SCOPED_TRACE(std::to_string(status) + " " + destino);
            // The pair of destinations separates two rules: for a POST even a redirect back to the
            // same server is refused, which the GET part below allows.
            banco.redirecionaPosts = destino;
            banco.statusRedirecao = status;
            const size_t antes = banco.pedidos().size();
            EXPECT_FALSE(StoneBanking_SimulaPagamento("TK", "CONTA", "BODY-MARK"));
            EXPECT_EQ(banco.pedidos().size(), antes + 1) << "the redirect is not followed";
            EXPECT_EQ(linhasLog().back(), "Erro na rotina PostRequest: " + recusa);
        }
    // the login's body holds the proxy password
    banco.redirecionaPosts = outro.base("proxy-dev") + "api/v1/Auth/Authenticate";
    // A 307 asks the client to repeat the same method and body, so following it would hand the
    // password to the other server.
    banco.statusRedirecao = 307;
    EXPECT_EQ(StoneBanking_GetToken("U"), "");
    EXPECT_EQ(linhasLog().back(), "Erro na rotina StoneBanking_Autenticacao(): " + recusa);
    banco.redirecionaPosts.clear();

    // a GET carries the access token: followed on the same server only
    banco.statusRedirecao = 302;
    banco.pagamentos["Y"] = {200, R"({"status":"FOLLOWED"})"};
    // Gives the other server a good answer for Y, so that a followed redirect would show up as a
    // success.
    outro.pagamentos["Y"] = {200, "{}"};
    banco.redirecoes["FORA"] = outro.base("api-sandbox") + "api/v1/payments/Y";
    // Same host and port as the bank, but with user information in the address; that alone is
    // enough for a refusal.
    banco.redirecoes["USUARIO"] =
        "http://u:p@127.0.0.1:" + std::to_string(banco.porta()) + "/api-sandbox/api/v1/payments/Y";
    banco.redirecoes["AQUI"] = banco.base("api-sandbox") + "api/v1/payments/Y";
    // A relative target replaces the last segment of the request's path: payments/RELATIVO becomes
    // payments/Y.
    banco.redirecoes["RELATIVO"] = "Y";
    // Points to itself, so it passes the same-server rule at each step and has to be ended by the
    // limit on redirects.
    banco.redirecoes["LACO"] = banco.base("api-sandbox") + "api/v1/payments/LACO";
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "FORA", ""));
    EXPECT_EQ(linhasLog().back(), "Erro na rotina GetResponse: " + recusa);
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "USUARIO", ""));
    EXPECT_EQ(linhasLog().back(), "Erro na rotina GetResponse: " + recusa);
    for (const char* id : {"AQUI", "RELATIVO"}) {
        const size_t antes = banco.pedidos().size();
        const RespostaStone r = GetResponse("TK", "ORDEM PAGAMENTO", id, "");
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->texto, R"({"status":"FOLLOWED"})");
        const auto p = banco.pedidos();
        // The redirected request and its target. The second must still carry the token, which is
        // checked on p.back().
        ASSERT_EQ(p.size(), antes + 2);
        EXPECT_EQ(p.back().alvo, "/api-sandbox/api/v1/payments/Y");
        EXPECT_EQ(p.back().cabecalho("Authorization"), "Bearer TK");
    }
    EXPECT_FALSE(GetResponse("TK", "ORDEM PAGAMENTO", "LACO", ""));
    EXPECT_EQ(linhasLog().back(),
              "Erro na rotina GetResponse: O redirecionamento falhou porque excedeu o limite");
    EXPECT_TRUE(outro.pedidos().empty()) << "nothing reached the other server";
}

namespace {

// The FEBRABAN modulo-10 check digit of a field of the typed line.
char modulo10(const std::string& campo)
{
    // Weights run 2, 1, 2... from the right, and a product above 9 counts as the sum of its
    // digits. For "237933812" the sum is 42, so the digit is 10 - 2 = 8. The outer % 10 turns the
    // 10 of a sum ending in 0 into 0.
    int soma = 0, peso = 2;
    for (size_t i = campo.size(); i-- > 0;) {
        int p = (campo[i] - '0') * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return static_cast<char>('0' + (10 - soma % 10) % 10);
}

// The typed line of a bank slip's bar code: three fields of the free field with their check digits,
// the general check digit, then the due-date factor and the amount.
std::string linhaDeBoleto(const std::string& cb)
{
    // The free field is positions 19 to 43, counted from 0. It is split 5 + 10 + 10, and the first
    // part shares its field with the first four digits of the code.
    const std::string c1 = cb.substr(0, 4) + cb.substr(19, 5), c2 = cb.substr(24, 10), c3 = cb.substr(34, 10);
    // 9+1, 10+1, 10+1, 1 and 14 characters make 47. The chain starts with a string, so each char
    // is appended and not added as a number.
    return c1 + modulo10(c1) + c2 + modulo10(c2) + c3 + modulo10(c3) + cb[4] + cb.substr(5, 14);
}

// The typed line of a collection slip: four blocks of eleven digits, each with its check digit.
std::string linhaDeArrecadacao(const std::string& cb)
{
    std::string r;
    // Needs 44 characters and gives 4 x 12 = 48.
    for (size_t i = 0; i < 44; i += 11)
        r += cb.substr(i, 11) + modulo10(cb.substr(i, 11));
    return r;
}

} // namespace

TEST(ConverteLinhaDigitavel, PositionsByLength)
{
    // characters numbered by letters: position i holds the i-th letter of this alphabet
    const std::string letras = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string l47 = letras.substr(0, 47), l48 = letras.substr(0, 48);
    // Positions are counted from 1 and both ends are included: pos(l47, 1, 4) is "ABCD".
    auto pos = [](const std::string& s, int de, int ate) { return s.substr(de - 1, ate - de + 1); };
    const std::string boleto = "23796884300000123453381260000000000300000000";
    const std::string arrecadacao = "83640000001234501380074119002551000000000017";
    struct Caso {
        std::string entrada, saida;
    };
    // At 47 characters the check digits at 10, 21 and 32 drop out and 33 to 47 move behind the
    // first four; at 48 the positions 12, 24, 36 and 48 drop out. Other lengths come back
    // unchanged, so a line typed with dots and spaces, 54 characters, is not converted. Letters
    // pass too: length decides, not content.
    const Caso casos[] = {
        {l47, pos(l47, 1, 4) + pos(l47, 33, 47) + pos(l47, 5, 9) + pos(l47, 11, 20) + pos(l47, 22, 31)},
        {l48, pos(l48, 1, 11) + pos(l48, 13, 23) + pos(l48, 25, 35) + pos(l48, 37, 47)},
        {linhaDeBoleto(boleto), boleto},
        {linhaDeArrecadacao(arrecadacao), arrecadacao},
        {boleto, boleto},
        {"", ""},
        {"23793.38128 60000.000003 00000.000400 1 88430000012345",
         "23793.38128 60000.000003 00000.000400 1 88430000012345"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConverteLinhaDigitavel(c.entrada), c.saida) << c.entrada;
    EXPECT_EQ(ConverteLinhaDigitavel(l47).size(), 44u);
    EXPECT_EQ(linhaDeBoleto(boleto).size(), 47u);
}
