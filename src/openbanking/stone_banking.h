// MDL_StoneBanking: the client of the Stone bank's open-banking API. Every use of the bank costs a
// login at the suite's authentication proxy and an authorization there (StoneBanking_GetToken), then
// one request to the bank built by GetResponse (GET) or PostRequest (POST). Nothing is kept between
// calls. The routines show nothing to the user: a failure writes one line to the system log
// (GravaLog, never an address, a header, a body or a token) and the routine returns its empty
// result (the empty text or no answer). The exchanges are synchronous.
#pragma once

#include "openbanking/conta_digital.h"
#include "platform/http/http.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

// True when the last reading of CONTA_DIGITAL_AMBIENTE chose production.
extern bool gStoneProducao;

// The request object after sending: its status and answer text. No object is the empty result.
using RespostaStone = std::optional<http::Resposta>;

// Header rows (name, value) from row 0; the last row stays empty and is never sent.
using TabelaCabecalhos = std::vector<std::array<std::string, 2>>;

// GetResponse waits up to 120 s for the connection (name resolution included) and ends when no
// byte has moved for 120 s; the other exchanges use the platform client's defaults.
inline const http::Limites kLimitesGetResponse{std::chrono::seconds(120), std::chrono::seconds(120),
                                               std::chrono::seconds(120)};

// The proxy token for a user name and password, or "".
std::string StoneBanking_Autenticacao(const std::string& usuario, const std::string& senha);
// The bank API access token for the company's proxy user name, or "".
std::string StoneBanking_GetToken(const std::string& usuario);
// GET of API base + "api/v1/" + the kind's segment + the identifier (one path segment,
// percent-encoded) + suffix. No object for an empty token or on failure.
RespostaStone GetResponse(const std::string& token, const std::string& tipo, const std::string& identificador,
                          const std::string& sufixo, const http::Limites& limites = kLimitesGetResponse);
// POST of `corpo` to API base + "api/v1/" + the kind's segment + suffix with the table's headers.
RespostaStone PostRequest(const std::string& token, const std::string& tipo,
                          const TabelaCabecalhos& cabecalhos, const std::string& corpo,
                          const std::string& sufixo, const http::Limites& limites = {});

// The 44-digit bar code of a typed line of 47 (bank slip) or 48 characters (utility or tax slip);
// any other text unchanged. Positions only: no blank or punctuation is removed, no check digit tested.
std::string ConverteLinhaDigitavel(const std::string& linha);
// The dry-run payment of a bar code from the account `idConta` (BC_CONTAS.ID_CONTA_STONE).
RespostaStone StoneBanking_SimulaPagamento(const std::string& token, const std::string& idConta,
                                           const std::string& codigoBarras);

// The segments that the kinds of request add to the address ("" for an unknown kind).
std::string SegmentoGet(std::string_view tipo);
std::string SegmentoPost(std::string_view tipo);
// A text as a JSON string, quotes included: '"', '\' and control characters escaped, the rest as it is.
std::string TextoJson(std::string_view texto);
// The identifier as one path segment: unreserved characters as they are, every other byte as %XX.
// Raises ErroSistema for "", "." and "..".
std::string SegmentoCaminho(std::string_view identificador);

} // namespace ambrel
