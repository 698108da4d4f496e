// Payment orders of payable titles at the Stone bank. The orders are created at the bank and
// recorded in PG_CRED_ORDEM_PGTO_STONE by a process outside this system; the refresh here reads an
// order at the bank and applies a changed status to the order row, the title's event history
// (PG_CRED_OCORR_STONE) and, when the bank reports the order finished or refunded, the title's
// settlement or its reversal.
//
// Every status change is one transaction that begins by claiming the order row: its CD_STATUS is set
// only where it still holds the status the refresh read before asking the bank, so a status read
// twice, an answer the bank gave before another workstation's change, or a second workstation finds
// nothing to claim and writes nothing. Inside that transaction come the settlement (finished, once
// per order: an order whose amount or finish time is written is not settled again), the reversal of
// that settlement (refunded, while it is the title's last), the order's columns and the event; any
// failure undoes it all and the next refresh tries again. A finished order whose answer can be no
// payment (no amount, a negative one, a fraction of a cent, beyond the money columns) writes nothing
// and is read again. A finished order whose settlement cannot be written (the amount above what the
// title could take, the payment day under the bank-reconciliation or the accounting lock, a cancelled
// title) settles nothing: its status, amount and finish time are recorded with events that say why and
// keep what stood (finalizacao_sem_baixa.h), so no later refresh settles it, and the title screen tells
// the user what to settle by hand each time it shows the title, until the user's own later settlements
// match it; when a settlement of the payment day for the amount paid, from the paying account, stood
// on the title at the finish and is no other order's, it is taken as the record of the payment (also
// within the balance on an open day: no second settlement is written), recorded with the finish and
// said once by the display of the title. A refund whose reversal is refused is recorded alone (status and
// event), logged and said by the title screen, for the user to reverse by hand; a refund with nothing to take
// back (the order settled nothing that the title still holds) reopens the title by what it holds: open
// without settlements, else as its balance says.
#pragma once

#include "platform/data_hora.h"
#include "platform/db/valor.h"
#include "platform/decimal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

class ValorJson;

// An amount of the bank (integer cents) in currency units; a null or absent value counts as 0.
Decimal ValorCentavos(const ValorJson& v);

// The bank's order status: the code kept in CD_STATUS and the text of the event line.
struct StatusOrdemPagamento {
    int16_t codigo;
    const char* texto;
};
// The status of a bank word ("FINISHED" -> 8, "FINALIZADO"), compared exactly; none for other words.
std::optional<StatusOrdemPagamento> StatusOrdemStone(std::string_view status);

inline constexpr int16_t kOrdemFinalizada = 8;
inline constexpr int16_t kOrdemDevolvida = 9;

// The event text of a CD_STATUS ("FINALIZADO" for 8); "" for a code outside the table.
std::string TextoStatusOrdem(int codigo);
// An order the bank ended without paying: rejected, expired, failed or cancelled (3, 4, 6, 7). It
// holds nothing of its title.
bool OrdemEncerradaSemPagamento(int codigo);
// The condition that an order row (of the table or alias given) may hold its title: it is the active
// one and the bank has not ended it without paying. A null status holds. A refunded order (9) holds it
// only while BaixasRetidasPelaOrdem names a settlement.
std::string CondicaoOrdemRetemTitulo(const std::string& tabela);

// Reads the order at the bank and applies a status that differs from `statusAtual`, the CD_STATUS the
// caller read (0 for null); when the row no longer holds it, nothing is written. Returns 200 when
// the refresh ended normally (changed or not), the HTTP status when the bank did not answer 200, 400
// for a status word outside the table or a settlement that failed, 0 for an empty token or any other
// failure (logged). The caller needs nothing of the result: everything is in the tables.
// `avisoUnico`, when given, receives what the display that records a finish says once
// (AvisoBaixaTomada): "" otherwise.
int StoneBanking_AtualizaStatusOrdemPagamento(const std::string& token, const std::string& idOrdemStone,
                                              int16_t empresa, int16_t filial, long cdPgCred, int16_t cdOrdem,
                                              int16_t statusAtual, std::string* avisoUnico = nullptr);

// The settlement of a finished order: payment from the bank account whose ID_CONTA_STONE is the
// order's ACCOUNT_ID, through GeraBaixaDuplicatas, and the amounts the bank applied copied to the
// title. The title's withheld taxes and returns are added to the paid amount only as far as its
// settlements have not carried them yet. Amounts in currency units. True when written; it joins a
// transaction the caller has open.
bool GravaBaixaOrdemPgto(long filial, long cdPgCred, int16_t cdOrdem, const DataHora& dtPagamento,
                         const Decimal& valorPago, const Decimal& desconto, const Decimal& juros);

// Copies the discount, interest and other expenses to the title's VLR_DESC, VLR_JUROS and
// VLR_DESP_OUTR where those are still 0 (or null). False when a write failed.
bool AtualizaOutrosVlrPg_Cred(long filial, long cdPgCred, const Decimal& desconto, const Decimal& juros,
                              const Decimal& outrasDespesas);

// What the title's payment orders leave for the user to do, as the title screen says it each time it
// shows the title; the orders are weighed together against the title's settlements, so that a
// settlement counts for one order only (LeOrdensDoTitulo). A finished order whose payment no
// settlement records: the amount paid, what the title could take at the finish and why (its balance,
// its net, the locked day, a cancelled title), the settlement to make by hand (one the title can take
// now, with the bank's interest and discount), with the payment day, and the amount to settle with the
// supplier; said until the user's settlements of the payment day made after the finish from the
// paying account reach what it asked, or leave the title nothing to settle while no settlement made
// after the finish is left over (a cancelled title is said for as long as the order is recorded). A
// refunded order whose settlements stay on the title (the bank's own, the one taken as the record of
// its payment, or those made for it after its finish, up to the day the refund was recorded): why, and
// the reversal to make, or what is left to the user where the settlement screen refuses it. One
// paragraph per order; "" when nothing is left.
std::string AvisoOrdensPagamento(long filial, long cdPgCred);

// The settlements that the title's refunded order `cdOrdem` still holds ("a baixa nº 1 de 10/05/2024,
// de 50,00"), as AvisoOrdensPagamento names them. "" when it holds none (or the order is not
// refunded): the title may then be cancelled.
std::string BaixasRetidasPelaOrdem(long filial, long cdPgCred, int16_t cdOrdem);

// True while a finished order of the title has a payment that no settlement records: the title screen
// says it (AvisoOrdensPagamento) and the settlement screen names it.
bool PagamentoDoBancoSemBaixa(long filial, long cdPgCred);

// The finish of order `cdOrdem` took a settlement that stood on the title, of the payment day, for the
// amount paid and from the paying account, as the record of the payment: what the display of the
// title says once, naming the title, the settlement, its day and its account. "" otherwise.
std::string AvisoBaixaTomada(long long empresa, long filial, long cdPgCred, int16_t cdOrdem);

// A finish recorded by the release before (without its paying account) that now takes a settlement
// that stood as the record of its payment: the display records it (the same event a finish of this
// release writes) and says it, once, by one workstation only. What to say ("" for nothing).
std::string RegistraBaixasTomadas(long filial, long cdPgCred);

// True when an order of the title settled it: the bank finished it (status 8) and its settlement was
// written. The settlement screen does not reverse such a settlement. An order finished without its
// settlement holds none, so the settlement the user makes for it may be reversed.
bool ExisteBaixaOrdemPagamento(long filial, long cdPgCred);

// True when the title's active order is finished (8) and its settlement was not written: the title
// holds no settlement through the bank.
bool OrdemAtivaFinalizadaSemBaixa(long filial, long cdPgCred);

// The date-time text converted by the database server: with `textoSql` as "yyyy-mm-dd hh:mm:ss",
// otherwise the converted value itself; the empty text when the server gives no row.
db::Valor ConverteDataServidor(const std::string& dataHora, bool textoSql);

// The bank's "finished_at": an ISO 8601 timestamp with "Z" or an offset becomes the machine's local
// time as "yyyy-mm-dd hh:mm:ss"; any other text is returned as it is.
std::string HoraLocalDoBanco(const std::string& finishedAt);

} // namespace ambrel
