// What a title's order events keep of a finish the payables could not settle, and the title's
// settlements as the payment orders weigh them.
//
// When the bank finishes an order whose settlement cannot be written (the amount above what the title
// could take, the payment day under a lock, a cancelled title) or need not be (a settlement of the
// debit stood on the title), the refresh records, in the finish's transaction and once, the event
// "... FINALIZADA SEM BAIXA - <why, with the figures that stood>", the account the bank paid from
// (its CD_CNT at the finish), an event with the bank's interest and discount when it applied any,
// events that list the title's settlements of the payment day and later that stood at the finish,
// and, when one of them is taken as the record of the payment, which one. The title screen, the
// settlement screen and the cancel read them back: the user's tables gain no column and no table,
// and every text stays within 157 characters for a bank id of 36 and amounts up to 1.000.000,00.
// A finish recorded without its account was written by the release before this one.
//
// LeOrdensDoTitulo weighs every order of a title against the title's settlements at once, so that a
// settlement counts for one order only (see there). The settlements of a title are a stack (only the
// last one is reversed), so a settlement is told from one that stood by its number, day and amount.
#pragma once

#include "platform/data_hora.h"
#include "platform/decimal.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

// "T.CD_EMP = e AND T.CD_FILIAL = f AND T.CD_PG_CRED = t".
std::string CondicaoTituloOrdem(const std::string& tabela, long long empresa, long filial, long cdPgCred);
// Money as the screens and the events show it: 1.234,56.
std::string ValorBr(const Decimal& d);
// Two amounts equal at cents (a fraction of a cent in a settlement is not told from its listed figure).
bool MesmoValor(const Decimal& a, const Decimal& b);

// A settlement of the title as the orders weigh it: its number, its day, and the amount that left the
// account (the settled amount with the interest, less the discount, taxes and returns), as the
// settlement of an order writes it for the bank's amount; the settled amount (VL_PGTO) and the bank
// account it was paid from (0 when unknown, as in the events' lists).
struct BaixaLida {
    BaixaLida() = default;
    BaixaLida(long long lanc_, const DataHora& dia_, const Decimal& pago_, long long conta_ = 0,
              const Decimal& valor_ = Decimal(0))
        : lanc(lanc_), dia(dia_), pago(pago_), conta(conta_), valor(valor_)
    {
    }
    long long lanc = 0;
    DataHora dia;
    Decimal pago;
    long long conta = 0;
    Decimal valor;
};

// The title's settlements in CD_DP_LANC order (those without a payment day are left out).
std::vector<BaixaLida> BaixasTitulo(long long empresa, long filial, long cdPgCred);
// The title's order events, in upper case as they are stored.
std::vector<std::string> EventosTitulo(long long empresa, long filial, long cdPgCred);

enum class MotivoSemBaixa {
    AcimaDoSaldo,           // the amount paid is above what the title could take (or it had nothing left)
    ConciliacaoBloqueada,   // the payment day is under the bank-reconciliation lock
    ContabilidadeBloqueada, // the payment day is under the branch's accounting lock
    TituloCancelado,        // the title was cancelled
    JaRegistrado,           // a settlement of the payment day, amount and paying account stood: no second one
    Outro,                  // an event this program cannot read back: the amount paid is asked for
};

struct FinalizacaoSemBaixa {
    MotivoSemBaixa motivo = MotivoSemBaixa::Outro;
    Decimal pago;
    // AcimaDoSaldo: the title's balance at the finish (0 when nothing was left), and what it could take
    // of the payment: the balance less the withheld taxes and returns the settlement would carry and the
    // bank's discount, plus the bank's interest. Equal without those.
    Decimal saldo, liquido;
    // The bank's interest (with the fine) and discount, as its own settlement would have written them.
    Decimal juros, desconto;
    // The settlements of the payment day and later that the title held at the finish.
    std::vector<BaixaLida> anteriores;
    // The account the bank paid from (CD_CNT at the finish); none in a finish of the release before.
    std::optional<long long> conta;
    // The settlement that stood and was taken as the record of the payment (its number, day and amount
    // left the account), when one was.
    std::optional<BaixaLida> tomada;
    // A list of those that could not be read whole (cut short, a number beyond its type): every number
    // it names counts as one that stood, and so does every settlement of its day for an amount it names.
    bool listaInteira = true;
    std::set<long long> numerosAnteriores;
    std::vector<BaixaLida> valoresAnteriores;

    // What the title could take was nothing: settled in full (or its net at 0) before the bank paid.
    bool semSaldo() const;
    // The sum of the user's later settlements of the payment day that ends the warning: what the
    // title could take when the payment was above it, the amount paid otherwise. None for a cancelled
    // title: nothing ends it.
    std::optional<Decimal> pedido() const;
    // The settlement `b` was on the title when the finish came in.
    bool estava(const BaixaLida& b) const;
};

// The start of the finish event of an order whose settlement was not written, as stored (upper case).
std::string InicioEventoSemBaixa(const std::string& idOrdem);
// The events that record such a finish: the finish itself, the bank's interest and discount when there
// are any, the settlements that stood, by day (as many events as their list needs), the paying account
// when known, then the settlement taken as the record of the payment when there is one.
std::vector<std::string> EventosFinalizadaSemBaixa(const std::string& idOrdem, const DataHora& dia,
                                                   const FinalizacaoSemBaixa& f);
// The event that records the settlement taken as the record of the order's payment.
std::string EventoBaixaTomada(const std::string& idOrdem, const BaixaLida& b);
// The order finished and its settlement was not written (its finish event says so).
bool FinalizadaSemBaixa(const std::vector<std::string>& eventos, const std::string& idOrdem);
// The finish of the order recorded without settlement, read back from the title's events; none when
// the order settled (or never finished). A figure that cannot be read (an event cut short, an accent
// lost, a number beyond its type) never throws: the finish reads as Outro with the amount paid 0,
// which the caller takes from the order row.
std::optional<FinalizacaoSemBaixa> LeFinalizacaoSemBaixa(const std::vector<std::string>& eventos,
                                                         const std::string& idOrdem);

// An order of the title that the bank finished (8) or refunded (9) after paying, as the orders are
// weighed: its number, the bank's id, the amount and day paid, the paying account (the one recorded
// with a finish without settlement; for an order the bank settled, the account whose id is its
// ACCOUNT_ID now; 0 when none is known, and then a settlement from any account counts for it), the
// day the refund was recorded, and its finish without settlement when one was recorded.
struct OrdemDoTitulo {
    long long cd = 0;
    std::string id;
    int status = 0;
    Decimal pago;
    DataHora dia;
    long long conta = 0;
    std::string nomeConta; // "2 - BANCO", as the settlement screen lists the accounts
    std::optional<DataHora> devolvidaEm;
    std::optional<FinalizacaoSemBaixa> f;
};

// What an order holds of the title's settlements.
struct OrdemPesada {
    OrdemDoTitulo ordem;
    // The settlements made for it: the bank's own; a settlement that stood at the finish, of the
    // payment day, for the amount paid and from the paying account (`tomada`: the record of the
    // payment); or those the user made after the finish.
    std::vector<BaixaLida> baixas;
    bool tomada = false;
    // The amount of those settlements that counts for the order (a settlement shared by two orders
    // counts for each up to what it asked).
    Decimal feito;
    // A finished order whose payment no settlement records yet: the title screen says it.
    bool pendente = false;
    // A finish of the release before (no account recorded) that takes a settlement that stood as its
    // record: the next display says it once and records it.
    bool tomadaPorRegistrar = false;
    // The settlements made after the finish (of the payment day or later) that no order took: while
    // any is left, the title's balance at 0 does not end the warning.
    std::vector<BaixaLida> sobras;
};

// Weighs the title's orders against its settlements, `saldo` being the title's balance now: the
// finished orders first, then the refunded ones (each in CD_PG_CRED_ORDEM order), so a refunded order
// takes only what the live ones left. Within each, first each order the bank settled takes its own
// settlement (the last of its day, amount and account that no other took; of its day and amount when
// the title holds no settlement of its account). Then, order by order, a finish without settlement
// takes the settlement its events record as taken; a finish of the release before, a settlement that
// stood at the finish of its day and amount; otherwise the user's settlements made after the finish
// from the paying account (any account when none is recorded, and for a refund), of the payment day
// (for a refund, up to the day the refund was recorded; of the payment day only for a finish of the
// release before), each order up to what it asked. A finished order stays pending until those reach
// what it asked, or leave the title nothing to settle while no settlement made after the finish is
// left over; a cancelled title's finish stays pending as long as the order is recorded.
std::vector<OrdemPesada> LeOrdensDoTitulo(const std::vector<OrdemDoTitulo>& ordens,
                                          const std::vector<BaixaLida>& baixas, const Decimal& saldo);

// A title's orders weighed against its settlements, as every screen reads them.
struct Pesagem {
    bool titulo = false; // the title was found
    Decimal saldo;
    std::vector<BaixaLida> baixas;
    std::vector<OrdemPesada> ordens;
};
// The title's orders, events and settlements read and weighed (LeOrdensDoTitulo).
Pesagem PesaOrdensDoTitulo(long long empresa, long filial, long cdPgCred);

// The finishes of the release before (no paying account recorded) that now take a settlement that
// stood as the record of their payment, not yet recorded: for each, the event that records it and
// what the display says once.
std::vector<std::pair<std::string, std::string>> BaixasTomadasPorRegistrar(long long empresa, long filial,
                                                                           long cdPgCred);

// The settlement on the title that records a debit of the bank already: the last of the payment day,
// the amount paid (at cents) and the paying account that no order of the title takes. None when there
// is none.
std::optional<BaixaLida> BaixaQueRegistraODebito(long long empresa, long filial, long cdPgCred,
                                                 const DataHora& dia, const Decimal& pago, long long conta);

// "a baixa nº 1 de 10/05/2024, de 50,00", "as baixas nº 2 e nº 3 de 10/05/2024, de 100,00 e 50,00", or
// with several days "as baixas nº 2 de 10/05/2024 e nº 3 de 12/05/2024, de 100,00 e 50,00".
std::string DescreveBaixas(const std::vector<BaixaLida>& baixas);

} // namespace ambrel
