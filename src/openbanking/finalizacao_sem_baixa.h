// What a title's order events keep of a finish the payables could not settle, and the title's
// settlements as the payment orders weigh them.
//
// When the bank finishes an order whose settlement cannot be written (the amount above what the title
// could take, the payment day under a lock, a cancelled title), the refresh records, in the finish's
// transaction and once, the event "... FINALIZADA SEM BAIXA - <why, with the figures that stood>"
// and, when the title already held settlements of the payment day, events that list them. The title
// screen, the settlement screen and the cancel read them back: the user's tables gain no column and
// no table, and every text stays within 157 characters for a bank id of 36 and amounts up to
// 1.000.000,00.
//
// The warning of such a finish ends when the settlements of the payment day that the user made after
// the finish reach the amount it asked for; those of that day that stood at the finish never count.
// The settlements of a title are a stack (only the last one is reversed), so a settlement is told
// from one that stood by its number and amount.
#pragma once

#include "platform/data_hora.h"
#include "platform/decimal.h"

#include <optional>
#include <string>
#include <vector>

namespace ambrel {

// "T.CD_EMP = e AND T.CD_FILIAL = f AND T.CD_PG_CRED = t".
std::string CondicaoTituloOrdem(const std::string& tabela, long long empresa, long filial, long cdPgCred);
// Money as the screens and the events show it: 1.234,56.
std::string ValorBr(const Decimal& d);

// A settlement of the title as the orders weigh it: its number, its day, and the amount that left the
// account (the settled amount with the interest, less the discount, taxes and returns), as the
// settlement of an order writes it for the bank's amount.
struct BaixaLida {
    long long lanc = 0;
    DataHora dia;
    Decimal pago;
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
    Outro,                  // an event this program cannot read back: the amount paid is asked for
};

struct FinalizacaoSemBaixa {
    MotivoSemBaixa motivo = MotivoSemBaixa::Outro;
    Decimal pago;
    // AcimaDoSaldo: the title's balance at the finish (0 when nothing was left), and what it could take
    // of the payment: the balance less the withheld taxes and returns the settlement would carry and the
    // bank's discount, plus the bank's interest. Equal without those.
    Decimal saldo, liquido;
    // The settlements of the payment day that the title held at the finish.
    std::vector<BaixaLida> anteriores;

    // What the title could take was nothing: settled in full (or its net at 0) before the bank paid.
    bool semSaldo() const;
    // The sum of the user's later settlements of the payment day that ends the warning: what the
    // title could take when the payment was above it, the amount paid otherwise. None for a cancelled
    // title: nothing ends it.
    std::optional<Decimal> pedido() const;
};

// The start of the finish event of an order whose settlement was not written, as stored (upper case).
std::string InicioEventoSemBaixa(const std::string& idOrdem);
// The events that record such a finish: the finish itself, then the settlements of the payment day
// that stood (as many events as their list needs).
std::vector<std::string> EventosFinalizadaSemBaixa(const std::string& idOrdem, const DataHora& dia,
                                                   const FinalizacaoSemBaixa& f);
// The order finished and its settlement was not written (its finish event says so).
bool FinalizadaSemBaixa(const std::vector<std::string>& eventos, const std::string& idOrdem);
// The finish of the order recorded without settlement, read back from the title's events; none when
// the order settled (or never finished).
std::optional<FinalizacaoSemBaixa> LeFinalizacaoSemBaixa(const std::vector<std::string>& eventos,
                                                         const std::string& idOrdem);

// The settlements of the payment day that are not among those that stood at the finish: the user's,
// made after it.
std::vector<BaixaLida> BaixasDepoisDaFinalizacao(const FinalizacaoSemBaixa& f, const DataHora& dia,
                                                 const std::vector<BaixaLida>& baixas);

// The settlements a refunded order still holds on its title: for an order finished without its
// settlement, those the user made for it after the finish; otherwise the order's own (the last of
// the payment day for the amount paid). Empty when it holds none.
std::vector<BaixaLida> BaixasDaOrdemDevolvida(const std::optional<FinalizacaoSemBaixa>& f,
                                              const DataHora& dia, const Decimal& pago,
                                              const std::vector<BaixaLida>& baixas);

// "a baixa nº 1 de 10/05/2024, de 50,00" or "as baixas nº 2 e nº 3 de 10/05/2024, de 100,00 e 50,00".
std::string DescreveBaixas(const std::vector<BaixaLida>& baixas);

} // namespace ambrel
